// Reading the server's answer to a "synchronizePart" request into the state.
//
// The caller has merged the answer into the PDM graph before, so the records find their PDM
// nodes by key. Every section is sought anywhere in the document and read only when it occurs
// exactly once; the sections are read in a fixed order and the first reader that fails ends the
// reading (what the earlier sections changed stays). An entry that the answer marks as created
// in the transaction or as existing but whose key the PDM graph lacks is kept without its node
// (the record does so itself): the answer is read to its status, and the finalization, which
// checks every entry it needs before it changes anything, refuses a state that lacks one.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSynchronizePartState.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"

namespace {

// The sections of an answer, in the order they are read.
enum Section : int {
  kCatiaFileToUpload,
  kMainPsnNodeForSync,
  kAuxPsnNodesForSync,
  kAuxDrwNodesForSync,
  kRefCatiaFileNodesForSync,
  kAdditionalPdmObjsForSync,
  kAdditionalPdmRelsForSync,
  kDialogToUser,
  kTransactionStatus,
  kSectionCount
};
const char* const kSectionTags[kSectionCount] = {
    "catiaFileToUpload",        "mainPsnNodeForSync",       "auxPsnNodesForSync",
    "auxDrwNodesForSync",       "refCatiaFileNodesForSync", "additionalPdmObjsForSync",
    "additionalPdmRelsForSync", "dialogToUser",             "transactionStatus"};

// Every section that the document holds exactly once, anywhere (its document element
// included); a section absent or repeated stays a null handle and is passed over. One walk over
// the document finds them all: an answer of many items is walked once, not once per section.
HRESULT FindSections(const CATIDOMDocument_var& spIDOMDocument, CATIDOMElement_var* pSections) {
  int Counts[kSectionCount] = {};
  for (int k = 0; k < kSectionCount; ++k) pSections[k] = NULL_var;
  CATIDOMElement_var spIDOMElementOnRoot;
  QKT_CHECK_HR(spIDOMDocument->GetDocumentElement(spIDOMElementOnRoot), "spIDOMDocument->GetDocumentElement");
  if (!spIDOMElementOnRoot) QKT_RETURN_OK;
  auto Note = [&](const CATIDOMElement_var& spIDOMElement) -> HRESULT {
    CATUnicodeString usTag;
    QKT_CHECK_HR(spIDOMElement->GetTagName(usTag), "spIDOMElement->GetTagName");
    for (int k = 0; k < kSectionCount; ++k) {
      if (usTag != kSectionTags[k]) continue;
      ++Counts[k];
      pSections[k] = spIDOMElement;
    }
    QKT_RETURN_OK;
  };
  QKT_CHECK_HR(Note(spIDOMElementOnRoot), "Note");
  CATListValCATUnicodeString Tags;
  for (int k = 0; k < kSectionCount; ++k) Tags.Append(kSectionTags[k]);
  CATIDOMNodeList_var spIDOMNodeList;
  QKT_CHECK_HR(spIDOMElementOnRoot->GetElementsByTagNames(Tags, FALSE, spIDOMNodeList),
               "spIDOMElementOnRoot->GetElementsByTagNames");
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int length = 0;
  QKT_CHECK_HR(spIDOMNodeList->GetLength(length), "spIDOMNodeList->GetLength");
  for (unsigned int i = 0; i < length; ++i) {
    CATIDOMNode_var spIDOMNode;
    QKT_CHECK_HR(spIDOMNodeList->Item(i, spIDOMNode), "spIDOMNodeList->Item");
    CATIDOMElement_var spIDOMElementOnSection(spIDOMNode);
    QKT_CHECK_VAR(spIDOMElementOnSection);
    QKT_CHECK_HR(Note(spIDOMElementOnSection), "Note");
  }
  for (int k = 0; k < kSectionCount; ++k)
    if (Counts[k] != 1) pSections[k] = NULL_var;
  QKT_RETURN_OK;
}

// The status of the element "transactionStatus" (exact text; any other text is INVALID). No
// element: a failure without error.
HRESULT ReadTransactionStatus(const CATIDOMElement_var& spIDOMElementOnTransactionStatus,
                              QKTTransactionStatus* pTransactionStatus) {
  if (!spIDOMElementOnTransactionStatus) QKT_RETURN_FAIL;
  CATUnicodeString usStatus;
  QKT_CHECK_HR(QKTXmlUtil::GetCharData(spIDOMElementOnTransactionStatus, &usStatus), "QKTXmlUtil::GetCharData");
  *pTransactionStatus = QKTSynchronizePartState::TransactionStatusFromText(usStatus);
  QKT_RETURN_OK;
}

// The text of the only direct child "a" of the element whose attribute "name" is usName, the
// element being the only usHolderTag below the item. Fails when either element is missing or
// repeated, or when the "a" is.
HRESULT ReadNamedProperty(const CATIDOMElement_var& spIDOMElementOnItem, const CATUnicodeString& usHolderTag,
                          const CATUnicodeString& usName, CATUnicodeString* pusValue) {
  CATIDOMElement_var spIDOMElementOnHolder;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElementOnItem, usHolderTag, &spIDOMElementOnHolder, 0),
               "QKTXmlUtil::GetSingleChildElement");
  CATIDOMElement_var spIDOMElementOnCatiaProperties;
  QKT_CHECK_HR(
      QKTXmlUtil::GetSingleChildElement(spIDOMElementOnHolder, "catiaProperties", &spIDOMElementOnCatiaProperties, 0),
      "QKTXmlUtil::GetSingleChildElement");
  CATListValCATBaseUnknown_var CatiaAttributeNodeList;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spIDOMElementOnCatiaProperties, "a", "name", usName, &CatiaAttributeNodeList),
               "QKTXmlUtil::GetElements");
  QKT_ASSERT(CatiaAttributeNodeList.Size() == 1);
  CATIDOMElement_var spIDOMElementOnCatiaIdAttrAttr(CatiaAttributeNodeList[1]);
  QKT_CHECK_VAR(spIDOMElementOnCatiaIdAttrAttr);
  QKT_CHECK_HR(QKTXmlUtil::GetCharData(spIDOMElementOnCatiaIdAttrAttr, pusValue), "QKTXmlUtil::GetCharData");
  QKT_RETURN_OK;
}

// The key a record is matched by: with the BOM part structure its identifying CATIA value,
// otherwise its product's instance name. A record without one (no product, or no identifying
// value) gives bHasKey false and is passed over.
HRESULT RecordKey(QKTCatiaNodeForSync& Record, bool bUseBomPartStructure, CATUnicodeString* pusKey, bool* pbHasKey) {
  *pbHasKey = false;
  if (bUseBomPartStructure) {
    const HRESULT hr = Record.GetIdentifyingCatiaAttributeValue(pusKey);
    if (FAILED(hr)) {
      if (CATError::CATGetLastError(hr) == NULL) QKT_RETURN_OK;  // no identifying value
      QKT_CHECK_HR(hr, "(*pChildCatNodesForSync)[j]->GetIdentifyingCatiaAttributeValue");
    }
    *pbHasKey = true;
    QKT_RETURN_OK;
  }
  CATIProduct_var spIProductOnChildPsnNode = Record.GetPsnNode();
  if (!spIProductOnChildPsnNode) QKT_RETURN_OK;
  QKT_CHECK_HR(spIProductOnChildPsnNode->GetPrdInstanceName(*pusKey), "spIProductOnChildPsnNode->GetPrdInstanceName");
  QKT_ASSERT(*pusKey != "");
  *pbHasKey = true;
  QKT_RETURN_OK;
}

// The items of a section: its direct child elements of the tag, in document order.
HRESULT ReadAdditionalPdmNodes(const CATIDOMElement_var& spIDOMElementOnSection, const CATUnicodeString& usItemTag,
                               const char* pcReadCallText, CATListValQKTPdmNodeForSync* pAdditionalPdmNodesForSync) {
  pAdditionalPdmNodesForSync->RemoveAll();
  CATListValCATBaseUnknown_var Items;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spIDOMElementOnSection, usItemTag, "", "", &Items), "QKTXmlUtil::GetElements");
  for (int i = 1; i <= Items.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnItem(Items[i]);
    QKTPdmNodeForSync AdditionalPdmNode(usItemTag);  // INVALID, no class, information or node
    QKT_CHECK_HR(AdditionalPdmNode.UpdateFromXml(spIDOMElementOnItem), pcReadCallText);
    pAdditionalPdmNodesForSync->Append(AdditionalPdmNode);
  }
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTSynchronizePartState::GetTransactionStatusFromXml(const CATIDOMDocument_var& spIDOMDocument,
                                                             QKTTransactionStatus* pTransactionStatus) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetTransactionStatusFromXml", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  QKT_ASSERT(pTransactionStatus != NULL);
  CATIDOMElement_var spIDOMElementOnTransactionStatus;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMDocument, "transactionStatus", &spIDOMElementOnTransactionStatus, 0),
               "QKTXmlUtil::GetSingleChildElement");
  QKT_CHECK_HR(ReadTransactionStatus(spIDOMElementOnTransactionStatus, pTransactionStatus), "ReadTransactionStatus");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::UpdateStructureFromXml(const CATIDOMDocument_var& spIDOMDocument) {
  QKTDebugUtil debug("QKTSynchronizePartState::UpdateStructureFromXml", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  // The main record may give its product the part number of the PDM part.
  InvalidatePartNumberIndex();
  CATIDOMElement_var Sections[kSectionCount];
  QKT_CHECK_HR(FindSections(spIDOMDocument, Sections), "FindSections");
  // The answer names the referenced files by the part numbers the request was written with,
  // also where its own main section renames the product.
  CATListValCATUnicodeString SentPartNumbers;
  for (int j = 1; j <= m_RefCatiaFileNodesForSync.Size(); ++j) {
    CATIProduct_var spIProduct = m_RefCatiaFileNodesForSync[j].GetPsnNode();
    SentPartNumbers.Append(!spIProduct ? CATUnicodeString() : spIProduct->GetPartNumber());
  }

  m_usCatiaFileToUpload = "";
  if (!!Sections[kCatiaFileToUpload])
    QKT_CHECK_HR(QKTXmlUtil::GetCharData(Sections[kCatiaFileToUpload], &m_usCatiaFileToUpload), "QKTXmlUtil::GetCharData");

  if (!!Sections[kMainPsnNodeForSync]) {
    QKT_CHECK_HR(m_MainPsnNodeForSync.UpdateFromXml(Sections[kMainPsnNodeForSync], &m_usCatiaFileToUpload),
                 "m_MainPsnNodeForSync.UpdateFromXml");
  }

  const unsigned char bUseBomPartStructure = QKTPdmSessionUtil::UseBomPartStructure() ? 1 : 0;
  if (!!Sections[kAuxPsnNodesForSync])
    QKT_CHECK_HR(GetChildNodeInfoFromXml(Sections[kAuxPsnNodesForSync], "auxPsnNodeForSync", bUseBomPartStructure,
                                         &m_AuxPsnNodesForSync),
                 "GetChildNodeInfoFromXml");
  if (!!Sections[kAuxDrwNodesForSync])
    QKT_CHECK_HR(GetChildNodeInfoFromXml(Sections[kAuxDrwNodesForSync], "auxDrwNodeForSync", bUseBomPartStructure,
                                         &m_AuxDrwNodesForSync),
                 "GetChildNodeInfoFromXml");

  if (!!Sections[kRefCatiaFileNodesForSync])
    QKT_CHECK_HR(GetRefCatiaFileNodeInfoFromXml(Sections[kRefCatiaFileNodesForSync], &m_RefCatiaFileNodesForSync,
                                                &SentPartNumbers),
                 "GetRefCatiaFileNodeInfoFromXml");

  if (!!Sections[kAdditionalPdmObjsForSync])
    QKT_CHECK_HR(GetAdditionalPdmObjInfoFromXml(Sections[kAdditionalPdmObjsForSync], &m_AdditionalPdmObjsForSync),
                 "GetAdditionalPdmObjInfoFromXml");
  if (!!Sections[kAdditionalPdmRelsForSync])
    QKT_CHECK_HR(GetAdditionalPdmRelInfoFromXml(Sections[kAdditionalPdmRelsForSync], &m_AdditionalPdmRelsForSync),
                 "GetAdditionalPdmRelInfoFromXml");

  // Without the section only the flag goes: the class and defaults of an earlier answer stay.
  if (!!Sections[kDialogToUser]) {
    QKT_CHECK_HR(GetDialogToUserInfoFromXml(Sections[kDialogToUser], &m_usClassNeedingCreateDialog,
                                            &m_DialogDefaultFromPdmAttrNames, &m_DialogDefaultFromPdmAttrValues),
                 "GetDialogToUserInfoFromXml");
    m_bDialogToUserNeeded = 1;
  } else {
    m_bDialogToUserNeeded = 0;
  }

  // The status is required: absent or repeated, the reading fails and the status stays.
  QKT_CHECK_HR(ReadTransactionStatus(Sections[kTransactionStatus], &m_TransactionStatus),
               "QKTSynchronizePartState::GetTransactionStatusFromXml");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::GetChildNodeInfoFromXml(const CATIDOMElement_var& spIDOMElementOnChildPsnNodesForSync,
                                                         const CATUnicodeString& usItemTag,
                                                         const unsigned char& bUseBomPartStructure,
                                                         CATListPtrQKTCatiaNodeForSync* pChildCatNodesForSync) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetChildNodeInfoFromXml", 0);
  QKT_CHECK_VAR(spIDOMElementOnChildPsnNodesForSync);
  QKT_ASSERT(pChildCatNodesForSync != NULL);
  CATListPtrQKTCatiaNodeForSync& Records = *pChildCatNodesForSync;
  if (Records.Size() == 0) QKT_RETURN_OK;
  const bool bBom = bUseBomPartStructure != 0;
  // All records of a list are of one class.
  const CATUnicodeString usHolderTag = bBom ? Records[1]->GetCatiaNodeXmlTag() : CATUnicodeString("psnInstanceInformation");
  const CATUnicodeString usKeyName =
      bBom ? Records[1]->GetIdentifyingCatiaAttributeXmlTag() : CATUnicodeString("CatiaInstanceName");

  CATListValCATBaseUnknown_var Items;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spIDOMElementOnChildPsnNodesForSync, usItemTag, "", "", &Items),
               "QKTXmlUtil::GetElements");
  if (Items.Size() == 0) QKT_RETURN_OK;
  std::vector<CATIDOMElement_var> ItemElements(static_cast<size_t>(Items.Size()));
  std::vector<CATUnicodeString> ItemKeys(ItemElements.size());
  for (int i = 1; i <= Items.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnChildPsnNode(Items[i]);
    QKT_CHECK_VAR(spIDOMElementOnChildPsnNode);
    QKT_CHECK_HR(ReadNamedProperty(spIDOMElementOnChildPsnNode, usHolderTag, usKeyName, &ItemKeys[i - 1]),
                 "ReadNamedProperty");
    ItemElements[i - 1] = spIDOMElementOnChildPsnNode;
  }

  // Key -> the records that have it, in list order. A record that an item renames (a drawing
  // saved under the PDM's name) moves to its new key, so each item meets the records as they are
  // when it is read.
  std::vector<std::string> RecordKeys(static_cast<size_t>(Records.Size()));
  std::vector<bool> RecordHasKey(RecordKeys.size(), false);
  std::unordered_map<std::string, std::vector<int>> RecordsByKey;
  RecordsByKey.reserve(RecordKeys.size());
  for (int j = 1; j <= Records.Size(); ++j) {
    CATUnicodeString usKey;
    bool bHasKey = false;
    QKT_CHECK_HR(RecordKey(*Records[j], bBom, &usKey, &bHasKey), "RecordKey");
    if (!bHasKey) continue;
    RecordHasKey[j - 1] = true;
    RecordKeys[j - 1] = usKey.StdString();
    RecordsByKey[RecordKeys[j - 1]].push_back(j);
  }

  // From the last item to the first: of several items with one key the first in the document is
  // applied last.
  std::vector<bool> ItemMatched(ItemElements.size(), false);
  for (int i = static_cast<int>(ItemElements.size()); i >= 1; --i) {
    const std::string key = ItemKeys[i - 1].StdString();
    auto it = RecordsByKey.find(key);
    if (it == RecordsByKey.end()) continue;
    const std::vector<int> Candidates = it->second;  // a copy: the index may change below
    for (int j : Candidates) {
      if (!RecordHasKey[j - 1] || RecordKeys[j - 1] != key) continue;
      QKT_CHECK_HR(Records[j]->UpdateFromXml(ItemElements[i - 1]), "(*pChildCatNodesForSync)[j]->UpdateFromXml");
      ItemMatched[i - 1] = true;
      if (!bBom) continue;  // an instance name does not change with the answer
      CATUnicodeString usNewKey;
      bool bHasKey = false;
      QKT_CHECK_HR(RecordKey(*Records[j], bBom, &usNewKey, &bHasKey), "RecordKey");
      if (bHasKey && usNewKey.StdString() == key) continue;
      std::vector<int>& Old = RecordsByKey[key];
      Old.erase(std::remove(Old.begin(), Old.end(), j), Old.end());
      RecordHasKey[j - 1] = bHasKey;
      RecordKeys[j - 1] = bHasKey ? usNewKey.StdString() : std::string();
      if (bHasKey) {
        std::vector<int>& New = RecordsByKey[RecordKeys[j - 1]];
        New.insert(std::upper_bound(New.begin(), New.end(), j), j);
      }
    }
  }

  if (bBom && QKTDebugUtil::GetDebugStatus()) {
    CATListValCATUnicodeString CatiaIdAttrsFromXmlNodes;
    for (size_t i = 0; i < ItemKeys.size(); ++i)
      if (!ItemMatched[i]) CatiaIdAttrsFromXmlNodes.Append(ItemKeys[i]);
    if (CatiaIdAttrsFromXmlNodes.Size() > 0) {
      CATUnicodeString usCount;
      usCount.BuildFromNum(CatiaIdAttrsFromXmlNodes.Size());
      QKTDebugUtil::OutputString("QKTSynchronizePartState::GetChildNodeInfoFromXml -> CatiaIdAttrsFromXmlNodes.Size():[" +
                                 usCount + "]:");
      QKTTraceUtil::PrintStringList(CatiaIdAttrsFromXmlNodes);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::GetRefCatiaFileNodeInfoFromXml(
    const CATIDOMElement_var& spIDOMElementOnRefCatiaFileNodesForSync,
    CATListValQKTRefCatiaFileNodeForSync* pRefCatiaFileNodesForSync, const CATListValCATUnicodeString* pSentPartNumbers) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetRefCatiaFileNodeInfoFromXml", 0);
  QKT_CHECK_VAR(spIDOMElementOnRefCatiaFileNodesForSync);
  QKT_ASSERT(pRefCatiaFileNodesForSync != NULL);
  CATListValQKTRefCatiaFileNodeForSync& Records = *pRefCatiaFileNodesForSync;
  QKT_ASSERT(!pSentPartNumbers || pSentPartNumbers->Size() == Records.Size());
  // Each item is merged into the record of the file it names (by the part number of its
  // "psnNode"), which keeps its product, so the next request can still be written. Records the
  // answer does not name stay as they are.
  std::unordered_map<std::string, int> RecordsByPartNumber;
  RecordsByPartNumber.reserve(static_cast<size_t>(Records.Size()));
  for (int j = 1; j <= Records.Size(); ++j) {
    CATIProduct_var spIProduct = Records[j].GetPsnNode();
    if (!spIProduct) continue;
    const CATUnicodeString usPartNumber = pSentPartNumbers ? (*pSentPartNumbers)[j] : spIProduct->GetPartNumber();
    RecordsByPartNumber.emplace(usPartNumber.StdString(), j);  // the first wins
  }
  CATListValCATBaseUnknown_var Items;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spIDOMElementOnRefCatiaFileNodesForSync, "refCatiaFileNodeForSync", "", "", &Items),
               "QKTXmlUtil::GetElements");
  for (int i = 1; i <= Items.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnRefCatiaFileNodeXmlNode(Items[i]);
    QKT_CHECK_VAR(spIDOMElementOnRefCatiaFileNodeXmlNode);
    CATUnicodeString usPartNumber;
    QKT_CHECK_HR(ReadNamedProperty(spIDOMElementOnRefCatiaFileNodeXmlNode, "psnNode", "CatiaPartNumber", &usPartNumber),
                 "ReadNamedProperty");
    auto it = RecordsByPartNumber.find(usPartNumber.StdString());
    if (it == RecordsByPartNumber.end())
      QKT_RETURN_ERROR(QKTMessageUtil::SyncResponseFileWithoutRecordError(m_usPartNumber, usPartNumber));
    QKTRefCatiaFileNodeForSync RefCatiaFileNodeForSync = Records[it->second];
    QKT_CHECK_HR(RefCatiaFileNodeForSync.UpdateFromXml(spIDOMElementOnRefCatiaFileNodeXmlNode),
                 "RefCatiaFileNodeForSync.UpdateFromXml");
    Records[it->second] = RefCatiaFileNodeForSync;
  }
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::GetAdditionalPdmObjInfoFromXml(
    const CATIDOMElement_var& spIDOMElementOnAdditionalPdmObjsForSync,
    CATListValQKTPdmNodeForSync* pAdditionalPdmObjsForSync) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetAdditionalPdmObjInfoFromXml", 0);
  QKT_CHECK_VAR(spIDOMElementOnAdditionalPdmObjsForSync);
  QKT_ASSERT(pAdditionalPdmObjsForSync != NULL);
  QKT_CHECK_HR(ReadAdditionalPdmNodes(spIDOMElementOnAdditionalPdmObjsForSync, "additionalPdmObjForSync",
                                      "AdditionalPdmObjPdmNode.UpdateFromXml", pAdditionalPdmObjsForSync),
               "ReadAdditionalPdmNodes");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::GetAdditionalPdmRelInfoFromXml(
    const CATIDOMElement_var& spIDOMElementOnAdditionalPdmRelsForSync,
    CATListValQKTPdmNodeForSync* pAdditionalPdmRelsForSync) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetAdditionalPdmRelInfoFromXml", 0);
  QKT_CHECK_VAR(spIDOMElementOnAdditionalPdmRelsForSync);
  QKT_ASSERT(pAdditionalPdmRelsForSync != NULL);
  QKT_CHECK_HR(ReadAdditionalPdmNodes(spIDOMElementOnAdditionalPdmRelsForSync, "additionalPdmRelForSync",
                                      "AdditionalPdmRelPdmNode.UpdateFromXml", pAdditionalPdmRelsForSync),
               "ReadAdditionalPdmNodes");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::GetDialogToUserInfoFromXml(const CATIDOMElement_var& spIDOMElementOnDialogToUser,
                                                            CATUnicodeString* pusClassNeedingCreateDialog,
                                                            CATListValCATUnicodeString* pDialogDefaultFromPdmAttrNames,
                                                            CATListValCATUnicodeString* pDialogDefaultFromPdmAttrValues) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetDialogToUserInfoFromXml", 0);
  QKT_CHECK_VAR(spIDOMElementOnDialogToUser);
  QKT_ASSERT(pusClassNeedingCreateDialog != NULL);
  QKT_ASSERT(pDialogDefaultFromPdmAttrNames != NULL);
  QKT_ASSERT(pDialogDefaultFromPdmAttrValues != NULL);
  pDialogDefaultFromPdmAttrNames->RemoveAll();
  pDialogDefaultFromPdmAttrValues->RemoveAll();
  QKT_CHECK_HR(spIDOMElementOnDialogToUser->GetAttribute("pdmClass", *pusClassNeedingCreateDialog),
               "spIDOMElementOnDialogToUser->GetAttribute");
  CATIDOMElement_var spIDOMElementOnDialog;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElementOnDialogToUser, "d", &spIDOMElementOnDialog, 0),
               "QKTXmlUtil::GetSingleChildElement");
  CATListValCATBaseUnknown_var DialogAttributes;
  QKT_CHECK_HR(QKTXmlUtil::GetElements(spIDOMElementOnDialog, "a", "", "", &DialogAttributes), "QKTXmlUtil::GetElements");
  for (int i = 1; i <= DialogAttributes.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnDialogAttributeXmlNode(DialogAttributes[i]);
    QKT_CHECK_VAR(spIDOMElementOnDialogAttributeXmlNode);
    CATUnicodeString usName, usValue;
    QKT_CHECK_HR(spIDOMElementOnDialogAttributeXmlNode->GetAttribute("name", usName),
                 "spIDOMElementOnDialogAttributeXmlNode->GetAttribute");
    QKT_CHECK_HR(QKTXmlUtil::GetCharData(spIDOMElementOnDialogAttributeXmlNode, &usValue), "QKTXmlUtil::GetCharData");
    pDialogDefaultFromPdmAttrNames->Append(usName);
    pDialogDefaultFromPdmAttrValues->Append(usValue);
  }
  QKT_RETURN_OK;
}
