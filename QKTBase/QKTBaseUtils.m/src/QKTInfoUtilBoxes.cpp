// Bounding boxes from the "QktInfo" list and the identifier of a box's occurrence.
#include "CATMathBox.h"
#include "QKTBoundingBoxAttributes.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTInfoUtilChecks.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"

namespace {

const double kBoxTolerance = 1e-7;

}  // namespace

HRESULT QKTInfoUtil::GetBoundingBoxFromPdm(const QKTIPdmNode_var& spIPdmNode, CATMathBox* pMathBox,
                                           unsigned char* pbBoxIsValid) {
  QKTDebugUtil debug("QKTInfoUtil::GetBoundingBoxFromPdm", 0);
  QKT_ASSERT(pMathBox != NULL);
  QKT_ASSERT(pbBoxIsValid != NULL);
  *pbBoxIsValid = 0;
  pMathBox->SetToEmpty();
  // Numbers are read with a decimal point whatever the process locale (CATUnicodeString's
  // conversion does not touch it).
  // Boxes not enabled: the plain failure of the names' read, passed on as it is.
  std::vector<CATUnicodeString> names;
  const HRESULT hrNames = GetBoundingBoxLimitNames(&names);
  if (FAILED(hrNames)) return hrNames;
  QKTINodeAttributes_var spIAttributes(spIPdmNode);
  QKT_CHECK_VAR(spIAttributes);
  double limits[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) {
    const CATUnicodeString& usAttrName = names[static_cast<size_t>(i)];
    QKT_ASSERT_INFO_TEXT(usAttrName != "", "usAttrName != \"\"");
    CATUnicodeString usValue;
    // A missing or empty entry: the PDM has no box for the node.
    if (FAILED(spIPdmNode->GetQktInfoAttr(usAttrName, &usValue, 1, NULL, 1)) || usValue == "") QKT_RETURN_OK;
    if (usValue.ConvertToNum(&limits[i], "%le") != 1) QKT_RETURN_FAIL;
  }
  pMathBox->SetExtremities(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
  *pbBoxIsValid = 1;
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetBoundingBoxLimitNames(std::vector<CATUnicodeString>* oNames) {
  QKT_ASSERT(oNames != NULL);
  oNames->clear();
  unsigned char bEnabled = 0;
  QKT_CHECK_HR(QKTSchemaUtil::IsBoundingBoxEnabled(&bEnabled), "QKTSchemaUtil::IsBoundingBoxEnabled");
  if (!bEnabled) QKT_RETURN_FAIL;
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  QKTBoundingBoxAttributes* pAttributes = NULL;
  QKT_CHECK_HR(pSchema->GetBoundingBoxAttributesPtr(&pAttributes), "pSchema->GetBoundingBoxAttributesPtr");
  QKT_ASSERT(pAttributes != NULL);
  *oNames = {pAttributes->GetXMinAttr(), pAttributes->GetXMaxAttr(), pAttributes->GetYMinAttr(),
             pAttributes->GetYMaxAttr(), pAttributes->GetZMinAttr(), pAttributes->GetZMaxAttr()};
  QKT_RETURN_OK;
}

bool QKTInfoUtil::BoundingBoxLimitsEqual(double iLimit1, double iLimit2) {
  return iLimit2 - kBoxTolerance <= iLimit1 && iLimit1 <= iLimit2 + kBoxTolerance;
}

HRESULT QKTInfoUtil::CompareBoundingBoxInfo(const CATMathBox& iBox1, const CATMathBox& iBox2, unsigned char* pbEqual) {
  QKTDebugUtil debug("QKTInfoUtil::CompareBoundingBoxInfo", 0);
  QKT_ASSERT(pbEqual != NULL);
  *pbEqual = 0;
  double a[6], b[6];
  const bool bHas1 = SUCCEEDED(iBox1.GetLimits(a[0], a[1], a[2], a[3], a[4], a[5]));
  const bool bHas2 = SUCCEEDED(iBox2.GetLimits(b[0], b[1], b[2], b[3], b[4], b[5]));
  if (!bHas1) {
    *pbEqual = bHas2 ? 0 : 1;
    QKT_RETURN_OK;
  }
  if (!bHas2) QKT_RETURN_OK;
  bool bEqual = true;
  for (int i = 0; i < 6 && bEqual; ++i) bEqual = BoundingBoxLimitsEqual(a[i], b[i]);
  *pbEqual = bEqual ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTInfoUtil::GetBndBoxIdentifierFromRepNode(const QKTIPdmNode_var& spRelPdmNode,
                                                    const QKTIPdmNode_var& spObjPdmNode,
                                                    const QKTIRepNode_var& spRepNode, CATUnicodeString& usIdentifier,
                                                    const CATUnicodeString* ipusPathAbove) {
  QKTDebugUtil debug("QKTInfoUtil::GetBndBoxIdentifierFromRepNode", 0);
  if (!spObjPdmNode) {
    QKT_TRACE("(spObjPdmNode == NULL_var)");
    QKT_RETURN_FAIL;
  }
  // The lookups' failures leave their parts empty: an identifier is always built.
  CATUnicodeString usInstance("ROOT");
  if (!!spRelPdmNode) {
    usInstance = "";
    (void)GetCatiaInstanceNameFromPdm(spRelPdmNode, &usInstance, 1);
  }
  CATUnicodeString usPartNumber;
  if (FAILED(GetCatiaPartNumberFromPdm(spObjPdmNode, &usPartNumber, 1, 1))) usPartNumber = "";
  usIdentifier = usPartNumber + "(" + usInstance + ")" + (ipusPathAbove ? *ipusPathAbove : CATUnicodeString()) +
                 GetBndBoxPathOfRepNode(spRepNode);
  QKT_RETURN_OK;
}

CATUnicodeString QKTInfoUtil::GetBndBoxPathOfRepNode(const QKTIRepNode_var& spRepNode) {
  CATUnicodeString usPath;
  QKTIRepNode_var spNode = spRepNode;
  // A rep tree has no cycles; the bound only keeps a corrupted one from hanging the session.
  for (int depth = 0; !!spNode && depth < 100000; ++depth) {
    CATUnicodeString usDisplay;
    (void)spNode->GetDisplayString(&usDisplay);  // a node without a text adds "/" alone
    usPath = "/" + usDisplay + usPath;
    QKTIRepNode_var spParent;
    if (FAILED(spNode->GetParent(&spParent))) break;
    spNode = spParent;
  }
  // The root's missing parent is no failure of the caller's.
  CATError::CATCleanLastError();
  return usPath;
}
