// The standard CATIA properties and the user-defined properties of a new part or product
// document, written from the PDM file node that the document is made for.
#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTSyncUtil.h"

namespace {

typedef HRESULT (*IsDefinedFn)(const QKTIPdmNode_var&, unsigned char*);
typedef HRESULT (*GetValueFn)(const QKTIPdmNode_var&, CATUnicodeString*);

// The PDM entries that become standard properties, with the property kind of the product.
struct StdProperty {
  const char* usName;
  int iKind;
  IsDefinedFn IsDefined;
  GetValueFn GetValue;
};

const StdProperty s_StdProperties[] = {
    {"CatiaNomenclature", 2, &QKTInfoUtil::CatiaNomenclatureFromPdmIsDefined, &QKTInfoUtil::GetCatiaNomenclatureFromPdm},
    {"CatiaDescriptionReference", 3, &QKTInfoUtil::CatiaReferenceDescriptionFromPdmIsDefined,
     &QKTInfoUtil::GetCatiaReferenceDescriptionFromPdm},
    {"CatiaDefinition", 4, &QKTInfoUtil::CatiaDefinitionFromPdmIsDefined, &QKTInfoUtil::GetCatiaDefinitionFromPdm},
    {"CatiaRevision", 5, &QKTInfoUtil::CatiaRevisionFromPdmIsDefined, &QKTInfoUtil::GetCatiaRevisionFromPdm},
};

}  // namespace

HRESULT QKTDocUtil::SetCatiaPropertiesFromPdm(const QKTIPdmObjNode_var& spIPdmObjNode,
                                              CATIProduct_var* pspIProductOnRootProduct,
                                              const unsigned char& ibSetPartNumber) {
  QKTDebugUtil debug("QKTDocUtil::SetCatiaPropertiesFromPdm", 0);
  QKT_ASSERT(pspIProductOnRootProduct != NULL);
  CATIProduct_var spIProduct(*pspIProductOnRootProduct);
  QKT_CHECK_VAR(spIProduct);
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  QKTIPdmNode_var spIPdmNode(spIPdmObjNode);
  QKT_CHECK_VAR(spIPdmNode);
  unsigned char bReferenceLookup = 0;

  if (ibSetPartNumber) {
    unsigned char bDefined = 0;
    QKT_CHECK_HR(QKTInfoUtil::CatiaPartNumberFromPdmIsDefined(spIPdmNode, &bDefined),
                 "QKTInfoUtil::CatiaPartNumberFromPdmIsDefined");
    if (bDefined) {
      CATUnicodeString usPartNumber;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usPartNumber, 0, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
      // The product keeps an existing part number; it only traces a different one.
      QKT_CHECK_HR(spIPsnNode->SetStdCatiaAttribute(1, usPartNumber, NULL, &bReferenceLookup),
                   "spIPsnNode->SetStdCatiaAttribute");
    }
  }

  for (const StdProperty& Property : s_StdProperties) {
    unsigned char bDefined = 0;
    QKT_CHECK_HR(Property.IsDefined(spIPdmNode, &bDefined), "IsDefined");
    if (!bDefined) continue;
    // Only values that the PDM hands to CATIA: no direction, or "PdmToCad".
    CATUnicodeString usDirection;
    QKT_CHECK_HR(spIPdmNode->GetQktInfoAttrXmlAttrVal(Property.usName, "direction", &usDirection),
                 "spIPdmNode->GetQktInfoAttrXmlAttrVal");
    if (usDirection != "" && usDirection != "PdmToCad") continue;
    CATUnicodeString usValue;
    QKT_CHECK_HR(Property.GetValue(spIPdmNode, &usValue), "GetValue");
    QKT_CHECK_HR(spIPsnNode->SetStdCatiaAttribute(Property.iKind, usValue, NULL, &bReferenceLookup),
                 "spIPsnNode->SetStdCatiaAttribute");
  }
  QKT_CHECK_HR(QKTSyncUtil::SetUserDefinedProperties(spIPdmNode, &spIProduct, NULL),
               "QKTSyncUtil::SetUserDefinedProperties");
  QKT_RETURN_OK;
}
