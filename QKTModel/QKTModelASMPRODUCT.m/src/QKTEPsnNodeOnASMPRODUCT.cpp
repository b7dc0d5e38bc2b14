// The product-structure node: its messages, the reference-attributes flag, the special
// behaviour of CATIA nodes and the father product.
#include "QKTEPsnNodeOnASMPRODUCT.h"

#include "CATIProduct.h"
#include "QKTBaseConstants.h"
#include "QKTCatiaNodeBehavior.h"
#include "QKTCatiaNodeBehaviorDefinitions.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTSchemaUtil.h"

// Keeps a node's PDM messages and a checked flag, decides whether the node has a special
// behaviour, and finds its father product. The behaviour answer is cached under the part number:
// the public NeedsSpecialBehavior asks PartNumberHasChanged and runs the static overload over the
// schema's definitions only after a change. GetFatherProduct asks each father on the way up for
// that answer and steps over those that have a special behaviour. QKTPsnInstanceAttributes builds
// on this to identify an instance by its father's part number and its own instance name.
QKTEPsnNodeOnASMPRODUCT::QKTEPsnNodeOnASMPRODUCT() = default;
QKTEPsnNodeOnASMPRODUCT::~QKTEPsnNodeOnASMPRODUCT() = default;

// ---- Messages from the PDM ----

HRESULT QKTEPsnNodeOnASMPRODUCT::AddMessagesFromPdm(const CATListValQKTPdmMessage& MessagesFromPdm) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::AddMessagesFromPdm", 0);
  // Messages accumulate over calls; the list is emptied only by DeleteMessagesFromPdm.
  m_MessagesFromPdm.Append(MessagesFromPdm);
  QKT_RETURN_OK;
}

HRESULT QKTEPsnNodeOnASMPRODUCT::GetMessagesFromPdm(CATListValQKTPdmMessage* pMessagesFromPdm) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetMessagesFromPdm", 0);
  QKT_ASSERT(pMessagesFromPdm != NULL);
  *pMessagesFromPdm = m_MessagesFromPdm;
  QKT_RETURN_OK;
}

HRESULT QKTEPsnNodeOnASMPRODUCT::DeleteMessagesFromPdm() {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::DeleteMessagesFromPdm", 0);
  m_MessagesFromPdm = CATListValQKTPdmMessage();  // empties and gives the storage back
  QKT_RETURN_OK;
}

// ---- Reference attributes checked ----

HRESULT QKTEPsnNodeOnASMPRODUCT::SetReferenceCatiaAttrsChecked(unsigned char bChecked) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::SetReferenceCatiaAttrsChecked", 0);
  m_bReferenceCatiaAttrsChecked = bChecked;
  QKT_RETURN_OK;
}

HRESULT QKTEPsnNodeOnASMPRODUCT::GetReferenceCatiaAttrsChecked(unsigned char* pbChecked) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetReferenceCatiaAttrsChecked", 0);
  QKT_ASSERT(pbChecked != NULL);
  *pbChecked = m_bReferenceCatiaAttrsChecked;
  QKT_RETURN_OK;
}

// ---- Special behaviour ----

HRESULT QKTEPsnNodeOnASMPRODUCT::NeedsSpecialBehavior(unsigned char* pbNeedsSpecialBehavior,
                                                      CATUnicodeString* pusBehavior) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::NeedsSpecialBehavior", 0);
  QKT_ASSERT(pbNeedsSpecialBehavior != NULL);
  QKT_ASSERT(pusBehavior != NULL);
  unsigned char bIsOn = 0;
  // The switch is read on each call, ahead of the cache, so turning it off takes effect at once.
  // The cached answer stays and serves again when the switch comes back on with the same part
  // number.
  QKT_CHECK_HR(QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState(&bIsOn),
               "QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState");
  // This exit and the next one leave *pusBehavior as the caller passed it, so a caller must look
  // at the flag before using the text.
  if (!bIsOn) {
    *pbNeedsSpecialBehavior = 0;
    QKT_RETURN_OK;
  }
  CATUnicodeString usNodeType;
  QKT_CHECK_HR(GetPsnNodeType(&usNodeType, NULL), "GetPsnNodeType");
  // Only these two node types reach the definitions; a definition for another type has no effect
  // through this method.
  if (usNodeType != usEMBCOMP && usNodeType != usCATPRODUCT) {
    *pbNeedsSpecialBehavior = 0;
    QKT_RETURN_OK;
  }
  unsigned char bChanged = 0;
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(PartNumberHasChanged(&bChanged, &usPartNumber), "PartNumberHasChanged");
  if (bChanged) {
    // The key is stored first: a failing evaluation keeps the old answer under the new key.
    m_usBehaviorPartNumber = usPartNumber;
    unsigned char bNeeds = 0;
    CATUnicodeString usBehavior;
    QKT_CHECK_HR(NeedsSpecialBehavior(usNodeType, usPartNumber, &bNeeds, &usBehavior), "NeedsSpecialBehavior");
    // Flag and text are replaced together. When no definition matches, usBehavior is still empty,
    // so no text from the earlier part number stays behind.
    m_bNeedsSpecialBehavior = bNeeds;
    m_usSpecialBehavior = usBehavior;
  }
  *pbNeedsSpecialBehavior = m_bNeedsSpecialBehavior;
  *pusBehavior = m_usSpecialBehavior;
  QKT_RETURN_OK;
}

// Only compares and does not store the new number: the caller has to put it into
// m_usBehaviorPartNumber, otherwise each later call reports a change again.
HRESULT QKTEPsnNodeOnASMPRODUCT::PartNumberHasChanged(unsigned char* pbPartNumberHasChanged,
                                                      CATUnicodeString* pusNewPartNumber) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::PartNumberHasChanged", 0);
  QKT_ASSERT(pbPartNumberHasChanged != NULL);
  QKT_ASSERT(pusNewPartNumber != NULL);
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  CATIProduct_var spIProductOnReference;
  // The part number is read from the reference; when that is not loaded, the instance itself is
  // asked, so the comparison can still be made.
  if (FAILED(QKTPsnReferenceOf(spIProductOnThis, &spIProductOnReference)) || !spIProductOnReference)
    spIProductOnReference = spIProductOnThis;
  *pusNewPartNumber = spIProductOnReference->GetPartNumber();
  *pbPartNumberHasChanged = (*pusNewPartNumber != m_usBehaviorPartNumber) ? 1 : 0;
  QKT_RETURN_OK;
}

// Definitions are tried in schema order and the first usable match wins. Say definition 1 has type
// CATProduct, prefix "STD" and usSKIP_NODE, and definition 2 has type CATProduct, no prefix and
// usIGNORE_NODE: part number "STD-10" gets usSKIP_NODE from 1, while "A-10" fails the prefix of 1
// and gets usIGNORE_NODE from 2.
HRESULT QKTEPsnNodeOnASMPRODUCT::NeedsSpecialBehavior(const CATUnicodeString& usNodeType,
                                                      const CATUnicodeString& usPartNumber,
                                                      unsigned char* pbNeedsSpecialBehavior,
                                                      CATUnicodeString* pusBehavior) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::NeedsSpecialBehavior", 0);
  QKT_ASSERT(pbNeedsSpecialBehavior != NULL);
  QKT_ASSERT(pusBehavior != NULL);
  *pbNeedsSpecialBehavior = 0;
  QKTCatiaNodeBehaviorDefinitions* pCatiaNodeBehaviorDefinitions = NULL;
  if (FAILED(QKTSchemaUtil::GetCatiaNodeBehaviorDefinitionsPtr(&pCatiaNodeBehaviorDefinitions)) ||
      !pCatiaNodeBehaviorDefinitions) {
    CATError::CATCleanLastError();  // no definitions: no special behaviour
    QKT_RETURN_OK;
  }
  const int count = pCatiaNodeBehaviorDefinitions->GetCatiaNodeBehaviorCount();
  // The definitions are numbered from 1 to count, inclusive.
  for (int i = 1; i <= count; ++i) {
    QKTCatiaNodeBehavior* pBehavior = NULL;
    QKT_CHECK_HR(pCatiaNodeBehaviorDefinitions->GetCatiaNodeBehaviorPtr(i, &pBehavior),
                 "pCatiaNodeBehaviorDefinitions->GetCatiaNodeBehaviorPtr");
    if (!pBehavior || pBehavior->GetCatiaNodeType() != usNodeType) continue;
    const CATUnicodeString& usPrefix = pBehavior->GetPartNumberPrefix();
    // SearchSubString gives the position of the first hit, so 0 means that the part number begins
    // with the prefix. For prefix "AX", "AX-1" gives 0 and matches, "BAX" gives 1 and does not. A
    // null prefix matches every part number.
    if (!usPrefix.IsNull() && usPartNumber.SearchSubString(usPrefix) != 0) continue;
    const CATUnicodeString& usValue = pBehavior->GetBehavior();
    if (usValue == usIGNORE_NODE || usValue == usSKIP_NODE) {
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(i);
      QKT_TRACE("node type:[" + usNodeType + "], part number[" + usPartNumber + "] -> index:[" + usIndex +
                "], prefix[" + usPrefix + "] -> behavior:[" + usValue + "]");
      *pbNeedsSpecialBehavior = 1;
      *pusBehavior = usValue;
      QKT_RETURN_OK;
    }
    // An unknown behaviour word is only traced; the loop goes on, and a later definition can still
    // match.
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::NeedsSpecialBehavior -> illegal behavior string:[" + usValue + "]");
  }
  QKT_RETURN_OK;
}

// ---- Father ----

HRESULT QKTEPsnNodeOnASMPRODUCT::GetFatherProduct(CATIProduct_var* pspIProductOnFatherNode,
                                                  const unsigned char& bConsiderSpecialBehavior) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetFatherProduct", 0);
  QKT_ASSERT(pspIProductOnFatherNode != NULL);
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  CATIProduct_var spIProductOnFather = spIProductOnThis->GetFatherProduct();
  while (true) {
    // Reached for a node without a father and also when every father up to the top was stepped
    // over. The output is reset so that the caller does not go on with an old product.
    if (!spIProductOnFather) {
      *pspIProductOnFatherNode = NULL_var;
      QKT_RETURN_FAIL;  // no (remaining) father
    }
    if (!bConsiderSpecialBehavior) break;
    QKTIPsnNode_var spIPsnNodeOnFatherNode(spIProductOnFather);
    QKT_CHECK_VAR(spIPsnNodeOnFatherNode);
    unsigned char bNeeds = 0;
    CATUnicodeString usFatherNodeBehavior;
    // The father is asked through its own interface, so its own cached answer is used and not the
    // one of this node.
    QKT_CHECK_HR(spIPsnNodeOnFatherNode->NeedsSpecialBehavior(&bNeeds, &usFatherNodeBehavior),
                 "spIPsnNodeOnFatherNode->NeedsSpecialBehavior");
    if (!bNeeds) break;
    QKT_ASSERT((usFatherNodeBehavior == usIGNORE_NODE) || (usFatherNodeBehavior == usSKIP_NODE));
    // Both behaviours are treated alike on the way up. With A above B (skipped) above C (ignored)
    // above this node, the loop leaves C, then B, and returns A.
    spIProductOnFather = spIProductOnFather->GetFatherProduct();
  }
  *pspIProductOnFatherNode = spIProductOnFather;
  QKT_RETURN_OK;
}

// ---- Shared helpers of the product extensions ----

HRESULT QKTPsnReferenceOf(const CATIProduct_var& spIProduct, CATIProduct_var* pspIProductOnReference) {
  if (!spIProduct || !pspIProductOnReference) QKT_RETURN_FAIL;
  *pspIProductOnReference = spIProduct->GetReferenceProduct();
  if (!*pspIProductOnReference) QKT_RETURN_FAIL;  // an instance whose reference is not loaded
  return S_OK;
}

HRESULT QKTPsnInstanceAttributes(const CATIProduct_var& spIProduct, CATUnicodeString* pusParentPartNumber,
                                 CATUnicodeString* pusInstanceName) {
  if (!spIProduct || !pusParentPartNumber || !pusInstanceName) QKT_RETURN_FAIL;
  // A reference has no place under a father, so the pair exists for instances only.
  if (spIProduct->IsReference() == S_OK) QKT_RETURN_FAIL;
  // The PDM knows no product that the schema skips or ignores: an instance belongs to the
  // nearest father without special behaviour, for registering its relation and for finding it;
  // when every father above it has a special behaviour, to its direct father.
  QKTIPsnNode_var spIPsnNode(spIProduct);
  CATIProduct_var spIProductOnFather;
  if (!spIPsnNode || FAILED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) {
    // The failed search may have left an error behind; it is cleared because the direct father is
    // tried next.
    CATError::CATCleanLastError();
    spIProductOnFather = spIProduct->GetFatherProduct();
    if (!spIProductOnFather) QKT_RETURN_FAIL;
  }
  CATIProduct_var spIProductOnFatherReference;
  // The father can itself be an instance, and its part number is taken from its reference.
  if (FAILED(QKTPsnReferenceOf(spIProductOnFather, &spIProductOnFatherReference))) QKT_RETURN_FAIL;
  CATUnicodeString usName;
  // This is the last step that can fail. The outputs are written after it, so a failure leaves
  // both as the caller passed them.
  if (FAILED(spIProduct->GetPrdInstanceName(usName))) QKT_RETURN_FAIL;
  *pusParentPartNumber = spIProductOnFatherReference->GetPartNumber();
  *pusInstanceName = usName;
  return S_OK;
}
