// The link of a product to its PDM nodes: the part number for the link and the existence tests.
// Not found is never an error: lookups that fail end the tests with the flag FALSE.
#include "QKTELinkToQktOnASMPRODUCT.h"

#include "CATIProduct.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTEPsnNodeOnASMPRODUCT.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTraceUtil.h"

// Both kept part numbers start as null strings. GetCatiaPartNumberForLink takes a null as "not
// known yet" and moves on to its next source.
QKTELinkToQktOnASMPRODUCT::QKTELinkToQktOnASMPRODUCT() = default;
QKTELinkToQktOnASMPRODUCT::~QKTELinkToQktOnASMPRODUCT() = default;

namespace {
// The text goes into trace lines and has no part in any lookup.
CATUnicodeString LinkNodeText(const CATBaseUnknown_var& spNode) {
  const unsigned char bBracket = 0;
  return QKTTraceUtil::GetNodeString(spNode, bBracket);
}
}  // namespace

// Keeps the number as the PDM's side of the link, then brings the live product into line with it.
// The member is assigned before the product is asked for, so it holds the new number even when the
// host refuses the change. m_usLastPsnPartNumber is left alone here; it follows at the next
// GetCatiaPartNumberForLink call that can read a number from the product.
HRESULT QKTELinkToQktOnASMPRODUCT::SetCatiaPartNumberForLink(const CATUnicodeString& usCatiaPartNumber) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::SetCatiaPartNumberForLink", 0);
  QKT_ASSERT(usCatiaPartNumber != "");
  m_usCatiaPartNumberForLink = usCatiaPartNumber;
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  const CATUnicodeString usCurrent = spIProductOnThis->GetPartNumber();
  // A product that already carries the number is not written to, so repeating the call with the
  // same number does not change it again.
  if (usCurrent != usCatiaPartNumber) {
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::SetCatiaPartNumberForLink -> current PSN part number:[" + usCurrent +
              "], new part number:[" + usCatiaPartNumber + "]");
    QKT_CHECK_HR(spIProductOnThis->SetPartNumber(usCatiaPartNumber), "spIProductOnThis->SetPartNumber");
  }
  QKT_RETURN_OK;
}

// Takes the first number it can get, in a fixed order: the live product, the last number read from
// it, the number set for the link, the reference after loading (only with bLoad), and last the
// document's file name. The out string is emptied first, so a caller that ignores a failure sees a
// null string rather than an old value.
HRESULT QKTELinkToQktOnASMPRODUCT::GetCatiaPartNumberForLink(CATUnicodeString* pusCatiaPartNumber,
                                                             const unsigned char& bLoad) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::GetCatiaPartNumberForLink", 0);
  QKT_ASSERT(pusCatiaPartNumber != NULL);
  *pusCatiaPartNumber = CATUnicodeString();
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  CATIProduct_var spIProductWorkedOn;
  // The part number is read from the reference when there is one; otherwise the product itself
  // serves, so spIProductWorkedOn is set for the steps below.
  if (FAILED(QKTPsnReferenceOf(spIProductOnThis, &spIProductWorkedOn))) spIProductWorkedOn = spIProductOnThis;
  const CATUnicodeString usPartNumber = spIProductWorkedOn->GetPartNumber();
  CATUnicodeString usResult;
  // The lambda reads m_usLastPsnPartNumber when it is called, not here, so in the first branch it
  // has to run after that member is updated. It reports a difference and does not settle it: the
  // number from the product stays the result.
  auto traceDifference = [this]() {
    if (!m_usCatiaPartNumberForLink.IsNull() && m_usCatiaPartNumberForLink != m_usLastPsnPartNumber)
      QKT_TRACE("QKTELinkToQktOnASMPRODUCT::GetCatiaPartNumberForLink -> part number (PDM):[" +
                m_usCatiaPartNumberForLink + "], part number (PSN):[" + m_usLastPsnPartNumber + "]");
  };
  // A number that can be read from the live product wins over the one set for the link. With "A-1"
  // set and "A-2" read, the difference is traced and "A-2" is returned.
  if (!usPartNumber.IsNull()) {
    // This comparison must come before the assignment below, which overwrites the earlier number.
    if (!m_usLastPsnPartNumber.IsNull() && m_usLastPsnPartNumber != usPartNumber)
      QKT_TRACE("QKTELinkToQktOnASMPRODUCT::GetCatiaPartNumberForLink -> part number (PSN) has changed from [" +
                m_usLastPsnPartNumber + "] to [" + usPartNumber + "]");
    m_usLastPsnPartNumber = usPartNumber;
    traceDifference();
    usResult = m_usLastPsnPartNumber;
  } else {
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::GetCatiaPartNumberForLink -> CATPart in visualization mode");
    // Without a readable number the last one seen comes before the one set for the link, so the
    // answer stays the same when a product changes from loaded to visualization mode.
    if (!m_usLastPsnPartNumber.IsNull()) {
      traceDifference();
      usResult = m_usLastPsnPartNumber;
    } else if (!m_usCatiaPartNumberForLink.IsNull()) {
      usResult = m_usCatiaPartNumberForLink;
    } else if (bLoad) {
      QKT_TRACE("QKTELinkToQktOnASMPRODUCT::GetCatiaPartNumberForLink -> loading the CATIA document");
      // The host loads an instance's reference with its document; asking for the shape
      // representation with loading on brings it into the session.
      int answer = 0;
      CATILinkableObject_var spRep;
      int type = 0;
      if (SUCCEEDED(spIProductOnThis->IsAssociatedToShape("Default", &answer, 1)) && answer)
        (void)spIProductOnThis->GetShapeRep(spRep, "Default", &type, 1);  // a failure leaves it unloaded
      CATIProduct_var spIProductOnLoaded;
      // The reference is fetched anew, because spIProductWorkedOn was chosen before the load. If
      // the number is still null, the file name step below takes over.
      if (SUCCEEDED(QKTPsnReferenceOf(spIProductOnThis, &spIProductOnLoaded)))
        usResult = spIProductOnLoaded->GetPartNumber();
    }
  }
  // The last resort. The number gained from the file name is not kept in a member, so the next
  // call goes through the sources again and takes a real part number as soon as there is one.
  if (usResult.IsNull()) {
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductWorkedOn, &usFileName),
                 "QKTFileUtil::GetReferenceFileName");
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::GetCatiaPartNumberForLink -> getting the part number from the file name [" +
              usFileName + "]");
    // With no file name either, there is nothing to look up. The existence tests take this failure
    // as "not found" and clear the error.
    if (usFileName.IsNull()) {
      QKT_TRACE("QKTELinkToQktOnASMPRODUCT::GetCatiaPartNumberForLink -> the file name is empty");
      QKT_RETURN_FAIL;
    }
    QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usResult),
                 "QKTFileUtil::GetFileNameWithoutExtension");
  }
  *pusCatiaPartNumber = usResult;
  QKT_RETURN_OK;
}

// Turns a relation found by its instance key into the pair of relation and part, after checking
// that it leads to the same part as the live instance. When the relation has no part or the part
// numbers differ, both outs are set to NULL_var and the call fails, so a caller never gets one
// half of the pair from those cases.
HRESULT QKTELinkToQktOnASMPRODUCT::GetQktStructureNodes(const CATIProduct_var& spIProductOnPsnInstance,
                                                        const QKTIPdmRelNode_var& spIPdmRelNodeOnCorrespondingPdmNode,
                                                        QKTIPdmRelNode_var* pspIPdmRelNode,
                                                        QKTIPdmObjNode_var* pspIPdmObjNode) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::GetQktStructureNodes", 0);
  QKT_CHECK_VAR(spIProductOnPsnInstance);
  QKT_CHECK_VAR(spIPdmRelNodeOnCorrespondingPdmNode);
  QKT_ASSERT(pspIPdmRelNode != NULL);
  QKT_ASSERT(pspIPdmObjNode != NULL);
  QKTIPdmObjNode_var spIPdmObjNodeOnRight;
  // The call may succeed and still give no object, so the pointer is tested as well as the result.
  if (FAILED(spIPdmRelNodeOnCorrespondingPdmNode->GetRightObject(&spIPdmObjNodeOnRight)) || !spIPdmObjNodeOnRight) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::GetQktStructureNodes -> spIPdmRelNodeOnCorrespondingPdmNode->GetRightObject !");
    QKT_TRACE("PSN node:" + LinkNodeText(CATBaseUnknown_var(spIProductOnPsnInstance)) +
              ", PDM relation:" + LinkNodeText(CATBaseUnknown_var(spIPdmRelNodeOnCorrespondingPdmNode)) + ".");
    *pspIPdmRelNode = NULL_var;
    *pspIPdmObjNode = NULL_var;
    QKT_RETURN_FAIL;
  }
  CATIProduct_var spIProductOnReference;
  // If the instance has no reference to read a part number from, the comparison is skipped and the
  // relation is accepted on its key alone.
  if (SUCCEEDED(QKTPsnReferenceOf(spIProductOnPsnInstance, &spIProductOnReference))) {
    const CATUnicodeString usPsnPartNumber = spIProductOnReference->GetPartNumber();
    CATUnicodeString usPdmPartNumber;
    const unsigned char bFallBack = 0, bReport = 0;
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmObjNodeOnRight, &usPdmPartNumber, bFallBack, bReport),
                 "QKTInfoUtil::GetCatiaPartNumberFromPdm");
    // The key is made of the parent's part number and the instance name, so it can also fit an
    // instance that now holds another part. If "BOLT.1" holds "B-7" in the session and "B-8" in
    // the PDM, the pair is refused, and ProdStrucPdmNodeAndPart goes on to search by part number.
    if (usPsnPartNumber != usPdmPartNumber) {
      QKT_TRACE(CATUnicodeString("QKTELinkToQktOnASMPRODUCT::GetQktStructureNodes -> ") +
                "Wrong part number (same instance name, different part numbers -> different nodes) " +
                "part numbers:'" + usPsnPartNumber + "'(PSN) / ' " + usPdmPartNumber + "'(PDM)");
      *pspIPdmRelNode = NULL_var;
      *pspIPdmObjNode = NULL_var;
      QKT_RETURN_FAIL;
    }
  }
  *pspIPdmRelNode = spIPdmRelNodeOnCorrespondingPdmNode;
  *pspIPdmObjNode = spIPdmObjNodeOnRight;
  QKT_RETURN_OK;
}

// Answers through the flag whether the relation leads to the same part number and version as the
// linked file. The flag starts as equal, and missing data leaves it so: only a difference that was
// really read sets it to 0. GetQktStructureNodes, in contrast, reports a different part number as
// a failure.
HRESULT QKTELinkToQktOnASMPRODUCT::CheckNameAndVersion(const CATIProduct_var& spIProduct,
                                                       const QKTIPdmRelNode_var& spIPdmRelNodeOnFileToFileRelation,
                                                       unsigned char* pbIsEqual) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::CheckNameAndVersion", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_CHECK_VAR(spIPdmRelNodeOnFileToFileRelation);
  QKT_ASSERT(pbIsEqual != NULL);
  *pbIsEqual = 1;
  const CATUnicodeString usPsnPartNumber = spIProduct->GetPartNumber();
  // A product without a readable part number cannot be compared and counts as equal.
  if (usPsnPartNumber.IsNull()) QKT_RETURN_OK;
  QKTIPdmObjNode_var spIPdmObjNodeOnRight;
  QKT_CHECK_HR(spIPdmRelNodeOnFileToFileRelation->GetRightObject(&spIPdmObjNodeOnRight),
               "spIPdmRelNodeOnFileToFileRelation->GetRightObject");
  QKTIPdmNode_var spIPdmNodeOnRightObject(spIPdmObjNodeOnRight);
  QKT_CHECK_VAR(spIPdmNodeOnRightObject);
  CATUnicodeString usPdmPartNumber;
  const unsigned char bFallBack = 0, bReport = 0;
  if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnRightObject, &usPdmPartNumber, bFallBack, bReport)) ||
      usPdmPartNumber.IsNull()) {
    CATError::CATCleanLastError();  // nothing to compare
    QKT_RETURN_OK;
  }
  // Different part numbers decide the answer, so the versions are not read.
  if (usPdmPartNumber != usPsnPartNumber) {
    *pbIsEqual = 0;
    QKT_RETURN_OK;
  }
  // Same part number: the relation must lead to the version whose file is linked.
  CATUnicodeString usVersion1, usVersion2;
  // The first version belongs to the part at the relation's right end. The second, further down,
  // belongs to the file the load manager has for the same part number. With "02" against "03" the
  // flag becomes 0.
  HRESULT hr = QKTInfoUtil::GetQktVersion(spIPdmNodeOnRightObject, &usVersion1);
  if (FAILED(hr)) {
    QKT_CHECK_HR_TRACE(hr, "QKTInfoUtil::GetQktVersion");
    QKT_RETURN_OK;
  }
  QKTIPdmNode_var spIPdmNodeOnFile;
  hr = g_QKTLoadManager.GetPdmFileForPartNumber(usPdmPartNumber, &spIPdmNodeOnFile);
  if (FAILED(hr) || !spIPdmNodeOnFile) {
    // A successful call that gave no node is traced as E_FAIL, since its own result would not show
    // a failure.
    QKT_CHECK_HR_TRACE(FAILED(hr) ? hr : E_FAIL, "g_QKTLoadManager.GetPdmFileForPartNumber");
    QKT_RETURN_OK;
  }
  hr = QKTInfoUtil::GetQktVersion(spIPdmNodeOnFile, &usVersion2);
  if (FAILED(hr)) {
    QKT_CHECK_HR_TRACE(hr, "QKTInfoUtil::GetQktVersion");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTELinkToQktOnASMPRODUCT::CheckNameAndVersion -> '" + usVersion1 + "' / '" + usVersion2 + "'");
  if (usVersion1 != usVersion2) *pbIsEqual = 0;
  QKT_RETURN_OK;
}

// Finds the PDM part through the link's part number alone, without regard to where the product is
// placed. This is the way for references, and for instances whose relation is missing or leads to
// another part.
HRESULT QKTELinkToQktOnASMPRODUCT::GetCorrespondingPartPdmObjNode(const CATIProduct_var& spIProductOnReference,
                                                                  QKTIPdmObjNode_var* pspIPdmObjNodeOnPart) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::GetCorrespondingPartPdmObjNode", 0);
  QKT_CHECK_VAR(spIProductOnReference);
  QKT_ASSERT(pspIPdmObjNodeOnPart != NULL);
  CATUnicodeString usPartNumber;
  // Loading is off, so an existence test does not bring a document into the session as a side
  // effect.
  const unsigned char bLoad = 0;
  if (FAILED(GetCatiaPartNumberForLink(&usPartNumber, bLoad)) || usPartNumber.IsNull()) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::GetCorrespondingPartPdmObjNode -> the part number is empty");
    QKT_RETURN_FAIL;
  }
  QKTIPdmNode_var spIPdmNode;
  // The result is handed on as it is, and a success may come with a null node. That is why the
  // caller tests both the result and the pointer.
  const HRESULT hr = g_QKTLoadManager.GetPdmPartForPartNumber(usPartNumber, &spIPdmNode);
  *pspIPdmObjNodeOnPart = spIPdmNode;
  return hr;
}

// Rearranges what ProdStrucPdmNodeAndPart finds: the caller gets the part as the node and the
// relation separately. Both outs may be NULL, and both stay untouched when nothing exists.
HRESULT QKTELinkToQktOnASMPRODUCT::ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode,
                                                          QKTIPdmRelNode_var* pspIPdmRelNodeOnInstance) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::ProdStrucPdmNodeExists", 0);
  QKTIPdmNode_var spIPdmNode;
  QKTIPdmObjNode_var spIPdmObjNodeOnPart;
  QKT_CHECK_HR(ProdStrucPdmNodeAndPart(pbExists, &spIPdmNode, &spIPdmObjNodeOnPart), "ProdStrucPdmNodeAndPart");
  if (*pbExists) {
    if (pspIPdmNode) *pspIPdmNode = spIPdmObjNodeOnPart;
    // The node is either a relation or a part. Assigning it to a relation pointer asks for that
    // interface, which gives NULL_var when the part itself was found.
    if (pspIPdmRelNodeOnInstance) *pspIPdmRelNodeOnInstance = spIPdmNode;  // NULL_var for a part
  }
  QKT_RETURN_OK;
}

// Tries the structure relation first for an instance and falls back to the part number. The node
// returned is the relation in the first case and the part in the second, while the part out is
// filled in both. A product that is not found gives a success with the flag 0.
HRESULT QKTELinkToQktOnASMPRODUCT::ProdStrucPdmNodeAndPart(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode,
                                                           QKTIPdmObjNode_var* pspIPdmObjNodeOnPart) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::ProdStrucPdmNodeExists", 0);
  QKT_ASSERT(pbExists != NULL);
  *pbExists = 0;
  QKTIPsnNode_var spIPsnNodeOnThis(this);
  QKT_CHECK_VAR(spIPsnNodeOnThis);
  CATUnicodeString usNodeType;
  // An unreadable type does not end the test. It closes the short way for references further down,
  // so the product is then handled as an instance.
  const bool bTypeKnown = SUCCEEDED(spIPsnNodeOnThis->GetPsnNodeType(&usNodeType, NULL));
  if (!bTypeKnown) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::ProdStrucPdmNodeExists -> spIPsnNodeOnThis->GetPsnNodeType !");
  }
  // A broken link is reported as not existing before any key is built.
  if (bTypeKnown && usNodeType == usBROKENLINK) QKT_RETURN_OK;
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  auto givePart = [&](const QKTIPdmObjNode_var& spPart) -> HRESULT {
    *pbExists = 1;
    if (pspIPdmNode) {
      *pspIPdmNode = spPart;
      QKT_CHECK_VAR(*pspIPdmNode);
    }
    if (pspIPdmObjNodeOnPart) {
      *pspIPdmObjNodeOnPart = spPart;
      QKT_CHECK_VAR(*pspIPdmObjNodeOnPart);
    }
    QKT_RETURN_OK;
  };
  // Lookup by part number. A miss returns success and leaves *pbExists at the 0 set at the start.
  auto byPart = [&]() -> HRESULT {
    QKTIPdmObjNode_var spPart;
    if (FAILED(GetCorrespondingPartPdmObjNode(spIProductOnThis, &spPart)) || !spPart) {
      CATError::CATCleanLastError();  // the lookup's errors are dropped: not found
      QKT_RETURN_OK;
    }
    return givePart(spPart);
  };
  // A reference has no place below a father and so no instance key; the part number is all there
  // is to search by.
  if (bTypeKnown && spIProductOnThis->IsReference() == S_OK) return byPart();
  CATIProduct_var spIProductOnFather;
  QKT_CHECK_HR(spIPsnNodeOnThis->GetFatherProduct(&spIProductOnFather, 1), "spIPsnNodeOnThis->GetFatherProduct");
  CATIProduct_var spIProductOnFatherReference;
  // Without the father's reference there is no parent part number for the key. The test ends here
  // as "not found" and does not try the product's own part number.
  if (FAILED(QKTPsnReferenceOf(spIProductOnFather, &spIProductOnFatherReference))) {
    CATUnicodeString usParent, usName;
    if (SUCCEEDED(QKTPsnInstanceAttributes(spIProductOnFather, &usParent, &usName)))
      QKT_TRACE("QKTELinkToQktOnASMPRODUCT::ProdStrucPdmNodeExists -> no father reference node, instance info:[" +
                usParent + "/" + usName + "]");
    else
      QKT_TRACE("QKTELinkToQktOnASMPRODUCT::ProdStrucPdmNodeExists -> no father reference node, part number:[" +
                spIProductOnFather->GetPartNumber() + "]");
    QKT_RETURN_OK;
  }
  CATUnicodeString usInstanceName;
  QKT_CHECK_HR(spIProductOnThis->GetPrdInstanceName(usInstanceName), "spIProductOnThis->GetPrdInstanceName");
  const CATUnicodeString usParentPartNumber = spIProductOnFatherReference->GetPartNumber();
  QKTIPdmRelNode_var spIPdmRelNode;
  // The key has the form parent part number, slash, instance name: "ASM-1" and "BOLT.2" give
  // "ASM-1/BOLT.2". Both halves must be present, since a key with an empty half names no instance.
  if (!usParentPartNumber.IsNull() && !usInstanceName.IsNull() &&
      SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(usParentPartNumber + "/" + usInstanceName, &spIPdmRelNode)) &&
      !!spIPdmRelNode) {
    QKTIPdmRelNode_var spRel;
    QKTIPdmObjNode_var spPart;
    // When the relation leads to another part, the outs are still untouched here, and control
    // drops through to the search by part number.
    if (SUCCEEDED(GetQktStructureNodes(spIProductOnThis, spIPdmRelNode, &spRel, &spPart))) {
      *pbExists = 1;
      if (pspIPdmNode) {
        *pspIPdmNode = spRel;
        QKT_CHECK_VAR(*pspIPdmNode);
      }
      if (pspIPdmObjNodeOnPart) {
        *pspIPdmObjNodeOnPart = spPart;
        QKT_CHECK_VAR(*pspIPdmObjNodeOnPart);
      }
      QKT_RETURN_OK;
    }
  }
  CATError::CATCleanLastError();  // no relation, or one that leads to another part: the part
  return byPart();
}

// Finds the PDM node of the product's CATIA file. Types other than product, part and DVZ archive
// are first searched by the PDM object info of the file; every type left after the early return
// can be searched by part number. A lookup that misses gives the flag 0, but a node type that
// cannot be read is a failure here.
HRESULT QKTELinkToQktOnASMPRODUCT::CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::CatiaFilePdmNodeExists", 0);
  QKT_ASSERT(pbExists != NULL);
  *pbExists = 0;
  QKTIPsnNode_var spIPsnNodeOnThis(this);
  QKT_CHECK_VAR(spIPsnNodeOnThis);
  CATUnicodeString usNodeType;
  QKT_CHECK_HR(spIPsnNodeOnThis->GetPsnNodeType(&usNodeType, NULL), "spIPsnNodeOnThis->GetPsnNodeType");
  // A broken link has no document, an embedded component none of its own: no CATIA file node.
  if (usNodeType == usBROKENLINK || usNodeType == usEMBCOMP) QKT_RETURN_OK;
  // A miss in this block is not final: the error is cleared and the search by part number below
  // still runs.
  if (usNodeType != usCATPRODUCT && usNodeType != usCATPART && usNodeType != usDVZARCHIVE) {
    CATUnicodeString usPdmFileObjInfo;
    QKT_CHECK_HR(spIPsnNodeOnThis->GetPdmFileObjInfo(&usPdmFileObjInfo), "spIPsnNodeOnThis->GetPdmFileObjInfo");
    QKTIPdmNode_var spIPdmNodeOnFile;
    const unsigned char bTrace = 0;
    if (SUCCEEDED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnFile, bTrace)) &&
        !!spIPdmNodeOnFile) {
      *pbExists = 1;
      if (pspIPdmNode) {
        *pspIPdmNode = spIPdmNodeOnFile;
        QKT_CHECK_VAR(*pspIPdmNode);
      }
      QKT_RETURN_OK;
    }
    CATError::CATCleanLastError();
  }
  CATUnicodeString usPartNumber;
  const unsigned char bLoad = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  // The conditions run in this order because the second needs the number from the first. A node
  // that is no object node counts as not found, as CorrespondingPdmNodesExist hands the file node
  // out through an object node pointer.
  if (FAILED(GetCatiaPartNumberForLink(&usPartNumber, bLoad)) ||
      FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(usPartNumber, &spIPdmNodeOnFile)) ||
      !QKTIPdmObjNode_var(spIPdmNodeOnFile)) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  *pbExists = 1;
  if (pspIPdmNode) {
    *pspIPdmNode = spIPdmNodeOnFile;
    QKT_CHECK_VAR(*pspIPdmNode);
  }
  QKT_RETURN_OK;
}

// Finds the relation that stands for an instance in the file structure. A relation whose part
// number or version differs still counts as existing; the difference is told through its own flag,
// and the caller decides what it means.
HRESULT QKTELinkToQktOnASMPRODUCT::FileStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode,
                                                          unsigned char* pbPartNumberOrVersionDiffer) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::FileStrucPdmNodeExists", 0);
  QKT_ASSERT(pbExists != NULL);
  *pbExists = 0;
  // Cleared before the early returns, so the flag is valid on those too.
  if (pbPartNumberOrVersionDiffer) *pbPartNumberOrVersionDiffer = 0;
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  // The file structure knows instances only, and it is not consulted while the session uses the
  // BOM part structure.
  if (spIProductOnThis->IsReference() == S_OK || QKTPdmSessionUtil::UseBomPartStructure()) QKT_RETURN_OK;
  QKTIPsnNode_var spIPsnNodeOnThis(this);
  QKT_CHECK_VAR(spIPsnNodeOnThis);
  CATUnicodeString usParentPartNumber, usInstanceName;
  if (FAILED(QKTPsnInstanceAttributes(spIProductOnThis, &usParentPartNumber, &usInstanceName)) ||
      usParentPartNumber.IsNull() || usInstanceName.IsNull()) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::FileStrucPdmNodeExists -> did not find instance attributes");
    QKT_RETURN_OK;
  }
  QKTIPdmRelNode_var spIPdmRelNode;
  if (FAILED(g_QKTLoadManager.GetPdmRelationForInstance(usParentPartNumber + "/" + usInstanceName, &spIPdmRelNode)) ||
      !spIPdmRelNode) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  *pbExists = 1;
  unsigned char bIsEqual = 1;
  QKT_CHECK_HR(CheckNameAndVersion(spIProductOnThis, spIPdmRelNode, &bIsEqual), "CheckNameAndVersion");
  if (!bIsEqual && pbPartNumberOrVersionDiffer) *pbPartNumberOrVersionDiffer = 1;
  if (pspIPdmNode) {
    *pspIPdmNode = spIPdmRelNode;
    QKT_CHECK_VAR(*pspIPdmNode);
  }
  QKT_RETURN_OK;
}

// Gathers the relation, the part and the file for the product. Each out pointer may be NULL, and a
// lookup runs only for what is asked for. *pbExist becomes 1 as soon as one side is found, so a
// caller that asked for everything must still test the single nodes.
HRESULT QKTELinkToQktOnASMPRODUCT::CorrespondingPdmNodesExist(unsigned char* pbExist,
                                                              QKTIPdmRelNode_var* pspIPdmRelNodeOnPartRel,
                                                              QKTIPdmObjNode_var* pspIPdmObjNodeOnPartObj,
                                                              QKTIPdmObjNode_var* pspIPdmObjNodeOnFileObj) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::CorrespondingPdmNodesExist", 0);
  QKT_ASSERT(pbExist != NULL);
  *pbExist = 0;
  if (pspIPdmRelNodeOnPartRel || pspIPdmObjNodeOnPartObj) {
    unsigned char bFound = 0;
    QKTIPdmNode_var spIPdmNode;
    // The session setting picks the structure to search. The two tests exclude each other, since
    // FileStrucPdmNodeExists finds nothing in BOM mode.
    if (QKTPdmSessionUtil::UseBomPartStructure()) {
      QKT_CHECK_HR(ProdStrucPdmNodeAndPart(&bFound, &spIPdmNode, NULL), "ProdStrucPdmNodeExists");
    } else {
      unsigned char bDiffer = 0;
      QKT_CHECK_HR(FileStrucPdmNodeExists(&bFound, &spIPdmNode, &bDiffer), "FileStrucPdmNodeExists");
      // For this method a relation to another part number or version is no match, although
      // FileStrucPdmNodeExists reports it as existing.
      if (bDiffer) bFound = 0;
    }
    if (!bFound) {
      if (pspIPdmRelNodeOnPartRel) *pspIPdmRelNodeOnPartRel = NULL_var;
      if (pspIPdmObjNodeOnPartObj) *pspIPdmObjNodeOnPartObj = NULL_var;
    } else {
      QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
      // The node's interface tells the cases apart: a relation is split into relation and part,
      // while any other node was found by part number and is handed out as the part, with no
      // relation.
      if (!!spIPdmRelNode) {
        CATIProduct_var spIProductOnThis(this);
        QKT_CHECK_VAR(spIProductOnThis);
        if (spIProductOnThis->IsReference() == S_OK)
          QKT_TRACE(CATUnicodeString("QKTELinkToQktOnASMPRODUCT::CorrespondingPdmNodesExist -> ") +
                    "spIProductOnThis should be an instance, but it is a reference !");
        QKTIPdmRelNode_var spRel;
        QKTIPdmObjNode_var spPart;
        if (SUCCEEDED(GetQktStructureNodes(spIProductOnThis, spIPdmRelNode, &spRel, &spPart))) {
          if (pspIPdmRelNodeOnPartRel) {
            *pspIPdmRelNodeOnPartRel = spRel;
            QKT_CHECK_VAR(*pspIPdmRelNodeOnPartRel);
          }
          if (pspIPdmObjNodeOnPartObj) {
            *pspIPdmObjNodeOnPartObj = spPart;
            QKT_CHECK_VAR(*pspIPdmObjNodeOnPartObj);
          }
        } else {
          CATError::CATCleanLastError();  // the outs keep what the caller passed
        }
      } else {
        if (pspIPdmRelNodeOnPartRel) *pspIPdmRelNodeOnPartRel = NULL_var;
        if (pspIPdmObjNodeOnPartObj) {
          *pspIPdmObjNodeOnPartObj = spIPdmNode;
          QKT_CHECK_VAR(*pspIPdmObjNodeOnPartObj);
        }
      }
      *pbExist = 1;
      if (!pspIPdmObjNodeOnFileObj) QKT_RETURN_OK;
    }
  }
  // The file is searched even when the structure part found nothing, so a product can have a file
  // node without a part node.
  if (pspIPdmObjNodeOnFileObj) {
    unsigned char bFound = 0;
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(CatiaFilePdmNodeExists(&bFound, &spIPdmNode), "CatiaFilePdmNodeExists");
    if (bFound) {
      *pspIPdmObjNodeOnFileObj = spIPdmNode;
      QKT_CHECK_VAR(*pspIPdmObjNodeOnFileObj);
      *pbExist = 1;
    } else {
      *pspIPdmObjNodeOnFileObj = NULL_var;
    }
  }
  QKT_RETURN_OK;
}
