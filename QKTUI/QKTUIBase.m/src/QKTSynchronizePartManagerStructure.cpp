// The groups of a synchronization and the check of its structure before anything is sent:
// gathering the groups of the root product or of the current window, the group rules, and the
// auxiliary nodes that several groups claim (found through an index by part number).
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATIEditor.h"
#include "QKTAuxPsnNodeInfo.h"
#include "QKTCatiaNodeForSync.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTILinkToQkt.h"
#include "QKTInfoListDialog.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSyncLostRounds.h"
#include "QKTIPsnNode.h"
#include "QKTSynchronizePartManager.h"
#include "QKTUpdateUtil.h"

// ---- QKTAuxPsnNodeInfo ----

QKTAuxPsnNodeInfo::QKTAuxPsnNodeInfo(const CATIProduct_var& spIProductOnAuxPsnNode)
    : m_spIProductOnAuxPsnNode(spIProductOnAuxPsnNode) {
  QKTDebugUtil debug("QKTAuxPsnNodeInfo::QKTAuxPsnNodeInfo", 0);
  QKT_CHECK_VAR_THROW(m_spIProductOnAuxPsnNode);
  QKTILinkToQkt_var spILinkToQktOnAuxPsnNode(m_spIProductOnAuxPsnNode);
  QKT_CHECK_VAR_THROW(spILinkToQktOnAuxPsnNode);
  QKT_CHECK_HR_THROW(spILinkToQktOnAuxPsnNode->GetCatiaPartNumberForLink(&m_usAuxPsnNodePartNumber, 0),
                     "spILinkToQktOnAuxPsnNode->GetCatiaPartNumberForLink");
}

void QKTAuxPsnNodeInfo::AppendBomParentPartNumber(const CATUnicodeString& usBomParentPartNumber) {
  m_BomParentPartNumbers.Append(usBomParentPartNumber);
}

int QKTAuxPsnNodeInfo::GetBomParentPartNumberListSize() const { return m_BomParentPartNumbers.Size(); }

HRESULT QKTAuxPsnNodeInfo::GetInfo(CATUnicodeString* pusAuxPartNumber, CATUnicodeString* pusAuxFileName,
                                   CATListValCATUnicodeString* pBomParentPartNumbers) const {
  QKTDebugUtil debug("QKTAuxPsnNodeInfo::GetInfo", 0);
  QKT_ASSERT(pusAuxPartNumber != NULL);
  QKT_ASSERT(pusAuxFileName != NULL);
  QKT_ASSERT(pBomParentPartNumbers != NULL);
  *pusAuxPartNumber = m_usAuxPsnNodePartNumber;
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(m_spIProductOnAuxPsnNode, pusAuxFileName, NULL),
               "QKTFileUtil::GetReferenceFileName");
  *pBomParentPartNumbers = m_BomParentPartNumbers;
  QKT_RETURN_OK;
}

int QKTAuxPsnNodeInfo::operator==(const QKTAuxPsnNodeInfo& iOther) const {
  QKT_ASSERT_THROW(m_usAuxPsnNodePartNumber != "");
  return m_usAuxPsnNodePartNumber == iOther.m_usAuxPsnNodePartNumber ? 1 : 0;
}

int QKTAuxPsnNodeInfo::operator!=(const QKTAuxPsnNodeInfo& iOther) const { return *this == iOther ? 0 : 1; }

// ---- The groups ----

HRESULT QKTSynchronizePartManager::GetCurrentWindowBomNodeGroupInfo(unsigned char bWithSubGroups) {
  QKTDebugUtil debug("QKTSynchronizePartManager::GetCurrentWindowBomNodeGroupInfo", 0);
  CATIEditor_var spIEditorOnCatDrw;
  if (m_spIProductOnRootNode == NULL_var) {
    CATFrmWindow* pFrmWindow = NULL;
    QKT_CHECK_HR(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
    CATFrmEditor* pFrmEditor = pFrmWindow ? pFrmWindow->GetEditor() : NULL;
    QKT_ASSERT(pFrmEditor != NULL);
    CATDocument* pDocument = pFrmEditor->GetDocument();
    QKT_ASSERT(pDocument != NULL);
    CATUnicodeString usDocType;
    usDocType = pDocument->GetType();
    if (usDocType == "CATDrawing") {
      // The document answers CATIEditor; its frame editor does not.
      spIEditorOnCatDrw = CATIEditor_var(pDocument);
      QKT_CHECK_VAR(spIEditorOnCatDrw);
    } else {
      CATIProduct_var spIProductOnRoot;
      if (FAILED(QKTDocUtil::GetRootProductFromEditor(pFrmEditor, &spIProductOnRoot)) || spIProductOnRoot == NULL_var)
        QKT_RETURN_ERROR(QKTMessageUtil::ActivateCatiaNodeInformation());
      m_spIProductOnRootNode = spIProductOnRoot;
    }
  }
  // The items a lost answer of this session left the PDM holding for its products are taken
  // before the groups are built from the products' links (a PDM that could not be asked then
  // is asked again by the next update).
  if (QKTSyncLostRounds::HasRounds()) QKT_CHECK_HR_TRACE(QKTSyncLostRounds::TakeOver(), "QKTSyncLostRounds::TakeOver");
  if (m_spIProductOnRootNode != NULL_var) {
    QKT_CHECK_HR(::GetBomPsnNodeGroupInformation(m_spIProductOnRootNode, &m_BomPsnNodeGroups,
                                                 &m_SynchronizePartStateList, bWithSubGroups ? 1 : 0),
                 "::GetBomPsnNodeGroupInformation");
  } else {
    QKT_CHECK_HR(::GetBomPsnNodeGroupInformation(spIEditorOnCatDrw, &m_BomPsnNodeGroups, &m_SynchronizePartStateList),
                 "::GetBomPsnNodeGroupInformation");
  }
  QKT_ASSERT(m_BomPsnNodeGroups.Size() == m_SynchronizePartStateList.Size());
  m_bBomPsnNodeGroupInfoAvailable = 1;
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::GetPsnRootNode(CATIProduct_var* pspIProductOnRootNode) {
  QKTDebugUtil debug("QKTSynchronizePartManager::GetPsnRootNode", 0);
  QKT_ASSERT(pspIProductOnRootNode != NULL);
  if (m_spIProductOnRootNode == NULL_var) QKT_RETURN_FAIL;  // a drawing or nothing gathered yet
  *pspIProductOnRootNode = m_spIProductOnRootNode;
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::GetPsnRootNode(CATBaseUnknown_var* pspRootNode) {
  QKTDebugUtil debug("QKTSynchronizePartManager::GetPsnRootNode", 0);
  QKT_ASSERT(pspRootNode != NULL);
  *pspRootNode = CATBaseUnknown_var(m_spIProductOnRootNode);
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::GetCurrentMainPsnNode(CATIProduct_var* pspIProductOnCurrentMainPsnNode) {
  QKTDebugUtil debug("QKTSynchronizePartManager::GetCurrentMainPsnNode", 0);
  QKT_ASSERT(pspIProductOnCurrentMainPsnNode != NULL);
  QKTSynchronizePartState* pCurrentSynchronizePartState = NULL;
  QKT_CHECK_HR(GetCurrentSynchronizePartStatePtr(&pCurrentSynchronizePartState), "GetCurrentSynchronizePartStatePtr");
  QKTMainPsnNodeForSync* pMainPsnNodeForSync = NULL;
  QKT_CHECK_HR(pCurrentSynchronizePartState->GetMainPsnNodeForSyncPtr(&pMainPsnNodeForSync),
               "pCurrentSynchronizePartState->GetMainPsnNodeForSyncPtr");
  QKT_ASSERT(pMainPsnNodeForSync != NULL);
  *pspIProductOnCurrentMainPsnNode = pMainPsnNodeForSync->GetPsnNode();
  QKT_RETURN_OK;
}

// ---- The checks ----

HRESULT QKTSynchronizePartManager::CheckIfPsnStructureIsValidForSynchronize(CATBoolean* pbIsValidForSynchronize,
                                                                            CATBoolean bWithSubGroups) {
  QKTDebugUtil debug("QKTSynchronizePartManager::CheckIfPsnStructureIsValidForSynchronize", 0);
  QKT_ASSERT(pbIsValidForSynchronize != NULL);
  *pbIsValidForSynchronize = 1;
  if (!m_bBomPsnNodeGroupInfoAvailable)
    QKT_CHECK_HR(GetCurrentWindowBomNodeGroupInfo(bWithSubGroups ? 1 : 0), "GetCurrentWindowBomNodeGroupInfo");
  HRESULT hr = E_FAIL;
  CATTry { hr = CheckGroupsForSynchronize(pbIsValidForSynchronize); }
  CATCatch(CATError, pError) {
    // A structure that cannot be checked to its end cannot be synchronized either.
    // The caught error belongs to the process's error pool: it is not released here.
    QKT_TRACE("QKTSynchronizePartManager::CheckIfPsnStructureIsValidForSynchronize !");
    if (pError) QKT_TRACE(pError->GetNLSMessage());
    *pbIsValidForSynchronize = 0;
    QKT_RETURN_OK;
  }
  CATEndTry;
  return hr;
}

HRESULT QKTSynchronizePartManager::CheckGroupsForSynchronize(CATBoolean* pbIsValidForSynchronize) {
  QKTDebugUtil debug("QKTSynchronizePartManager::CheckGroupsForSynchronize", 0);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_VAR(spIGlobal);
  QKTInfoListDialog* pInfoListDialog = NULL;
  QKT_CHECK_HR(spIGlobal->GetInfoListDialogPtr(&pInfoListDialog, 1), "spIGlobal->GetInfoListDialogPtr");
  QKT_ASSERT(pInfoListDialog != NULL);

  // The auxiliary nodes in the order first met, found again by their part number.
  std::vector<QKTAuxPsnNodeInfo> AuxPsnNodeInfoList;
  std::unordered_map<std::string, size_t> AuxIndexByPartNumber;
  for (int i = 1; i <= m_SynchronizePartStateList.Size(); ++i) {
    QKTSynchronizePartState* pState = m_SynchronizePartStateList[i];
    QKT_ASSERT(pState != NULL);
    unsigned char bValid = 1;
    CATListValCATUnicodeString MessageTexts, FindingTexts;
    QKT_CHECK_HR(pState->IsValidForSync(&bValid, &MessageTexts, &FindingTexts),
                 "m_SynchronizePartStateList[i]->IsValidForSync");
    if (!bValid) {
      *pbIsValidForSynchronize = 0;
      for (int t = 1; t <= MessageTexts.Size(); ++t)
        QKT_CHECK_HR(pInfoListDialog->AddMessage(MessageTexts[t], QKTInfoListMessageKind_Error),
                     "pInfoListDialog->AddMessage");
    }
    CATListPtrQKTCatiaNodeForSync* pAuxPsnNodesForSync = NULL;
    QKT_CHECK_HR(pState->GetAuxPsnNodesForSyncPtr(&pAuxPsnNodesForSync),
                 "m_SynchronizePartStateList[i]->GetAuxPsnNodesForSyncPtr");
    QKT_ASSERT(pAuxPsnNodesForSync);
    if (pAuxPsnNodesForSync->Size() == 0) continue;
    const CATUnicodeString usGroupPartNumber = pState->GetPartNumber();
    for (int a = 1; a <= pAuxPsnNodesForSync->Size(); ++a) {
      QKTCatiaNodeForSync* pRecord = (*pAuxPsnNodesForSync)[a];
      if (pRecord == NULL) continue;
      const CATIProduct_var spIProductOnAux = pRecord->GetPsnNode();
      if (spIProductOnAux == NULL_var) continue;  // a record without product is passed over
      QKTAuxPsnNodeInfo Info(spIProductOnAux);
      QKT_ASSERT_THROW(Info.GetPartNumber() != "");
      const std::string key = Info.GetPartNumber().StdString();
      auto it = AuxIndexByPartNumber.find(key);
      if (it != AuxIndexByPartNumber.end()) {
        AuxPsnNodeInfoList[it->second].AppendBomParentPartNumber(usGroupPartNumber);
      } else {
        Info.AppendBomParentPartNumber(usGroupPartNumber);
        AuxIndexByPartNumber.emplace(key, AuxPsnNodeInfoList.size());
        AuxPsnNodeInfoList.push_back(Info);
      }
    }
  }
  QKT_CHECK_HR(CheckGroupsOfDocumentsWithNewerPdmFile(pInfoListDialog, pbIsValidForSynchronize),
               "CheckGroupsOfDocumentsWithNewerPdmFile");
  // In BOM mode an auxiliary node belongs to one group only; in file mode groups may share it.
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    for (const QKTAuxPsnNodeInfo& Info : AuxPsnNodeInfoList) {
      if (Info.GetBomParentPartNumberListSize() <= 1) continue;
      *pbIsValidForSynchronize = 0;
      CATUnicodeString usPartNumber, usFileName;
      CATListValCATUnicodeString Parents;
      QKT_CHECK_HR(Info.GetInfo(&usPartNumber, &usFileName, &Parents), "AuxPsnNodeInfoList[i].GetInfo");
      QKT_CHECK_HR(pInfoListDialog->AddInvalidAuxPsnNodeForSync(usPartNumber, usFileName, Parents),
                   "pInfoListDialog->AddInvalidAuxPsnNodeForSync");
    }
  }
  QKT_RETURN_OK;
}

namespace {

// The instances below the product (its own, those the update leaves alone passed over) that
// stood for a line this session deleted in the PDM: their names, separated by ", " ("" for none).
HRESULT InstancesOfDeletedLines(const CATIProduct_var& ispIProduct, CATUnicodeString* pusInstances) {
  QKTDebugUtil debug("InstancesOfDeletedLines", 0);
  *pusInstances = "";
  QKTIPsnNode_var spIPsnNode(ispIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  const CATUnicodeString usPartNumber = ispIProduct->GetPartNumber();
  // A line whose instance the user has removed since is forgotten: an instance added later under
  // its name is a new line.
  const CATIProduct_var spIProductOnReference = ispIProduct->GetReferenceProduct();
  if (!!spIProductOnReference) {
    std::unique_ptr<CATListValCATBaseUnknown_var> pAll(spIProductOnReference->GetChildren());
    CATListValCATUnicodeString Present;
    for (int i = 1; pAll && i <= pAll->Size(); ++i) {
      CATIProduct_var spIProductOnChild((*pAll)[i]);
      CATUnicodeString usName;
      if (!!spIProductOnChild && SUCCEEDED(spIProductOnChild->GetPrdInstanceName(usName)))
        Present.Append(usPartNumber + "/" + usName);
      CATError::CATCleanLastError();  // an instance without a name stands for no line
    }
    g_QKTLoadManager.ForgetLinesDeletedInPdm(usPartNumber, Present);
  }
  CATListValCATBaseUnknown_var Children;
  const unsigned char bYes = 1, bNo = 0;
  QKT_CHECK_HR(spIPsnNode->GetDirectChildren(&Children, bYes, bYes, QKT_BOM_TYPE_ALL, bNo), "spIPsnNode->GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    CATIProduct_var spIProductOnChild(Children[i]);
    CATUnicodeString usName;
    unsigned char bIgnored = 0;
    if (!spIProductOnChild || FAILED(spIProductOnChild->GetPrdInstanceName(usName)) ||
        !g_QKTLoadManager.IsLineDeletedInPdm(usPartNumber + "/" + usName) ||
        (SUCCEEDED(g_QKTLoadManager.GetIgnoreAtUpdateInst(spIProductOnChild, &bIgnored)) && bIgnored)) {
      CATError::CATCleanLastError();  // not such an instance
      continue;
    }
    *pusInstances += (*pusInstances == "" ? "" : ", ") + usName;
  }
  QKT_RETURN_OK;
}

// What moved in the PDM below the main products whose structure is sent (iFileNodes: their
// CATIA-file nodes; iPartNumbers: their part numbers; iChildDeleted: the positions of those told
// already that they name a part the PDM deleted), one message text for each: a line another
// session added since this session loaded the product, which the model does not show (sent, the
// model would disagree with the PDM's bill of material, and deleting the line would undo the
// other session's work), instances another session added to a known line, and instances that
// stand for a line another session deleted (sent, the structure would name a line that is gone).
// The lines of all products are read in one request (the open read answers those it read).
HRESULT ReadLinesMovedInPdm(const CATListValCATBaseUnknown_var& iProducts, const CATListValCATBaseUnknown_var& iFileNodes,
                            const CATListValCATUnicodeString& iPartNumbers, const std::set<int>& iChildDeleted,
                            std::vector<CATUnicodeString>* oTexts) {
  QKTDebugUtil debug("ReadLinesMovedInPdm", 0);
  oTexts->clear();
  const auto FileNameAt = [&](int iPosition) {
    CATUnicodeString usFileName;
    if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(QKTIPdmNode_var(iFileNodes[iPosition]), &usFileName)) ||
        usFileName == "") {
      CATError::CATCleanLastError();  // named by its part number
      usFileName = iPartNumbers[iPosition];
    }
    return usFileName;
  };
  const auto Tell = [&](const char* iId, const std::vector<CATUnicodeString>& iParameters) {
    QKTError* pMessage = new (std::nothrow) QKTError(iId, "QKTUserMessages");
    if (!pMessage) return false;
    pMessage->SetNLSParameters(iParameters);
    oTexts->push_back(pMessage->GetNLSMessage());
    pMessage->Release();
    return true;
  };
  std::vector<QKTUpdateUtil::LineAddedInPdm> AddedLines;
  std::vector<QKTUpdateUtil::LinesDeletedInPdm> GoneLines;
  QKT_CHECK_HR(QKTUpdateUtil::ReadLinesAddedInPdm(iProducts, &AddedLines, &GoneLines),
               "QKTUpdateUtil::ReadLinesAddedInPdm");
  for (const QKTUpdateUtil::AddedBelowProduct& Added : QKTUpdateUtil::TellLinesAddedInPdm(AddedLines)) {
    const int position = Added.position;
    const CATUnicodeString usFileName = FileNameAt(position);
    // New lines and instances added to known lines, each told by its message.
    const std::pair<const char*, CATUnicodeString> Told[] = {
        {"QKTSynchronizePartManager.LineAddedInPdm_2200", Added.children},
        {"QKTSynchronizePartManager.InstanceAddedInPdm_2202", Added.instances}};
    for (const auto& [pId, usAdded] : Told) {
      if (usAdded == "") continue;
      if (!Tell(pId, {usFileName, iPartNumbers[position], usAdded}))
        return QKTReturnAssertionFailed("pMessage != NULL", __LINE__, __FILE__);
    }
  }
  for (const QKTUpdateUtil::LinesDeletedInPdm& Gone : GoneLines) {
    if (iChildDeleted.count(Gone.position)) continue;  // its deleted part is named already
    if (!Tell("QKTSynchronizePartManager.LineDeletedInPdm_2140",
              {FileNameAt(Gone.position), Gone.instanceNames, iPartNumbers[Gone.position]}))
      return QKTReturnAssertionFailed("pMessage != NULL", __LINE__, __FILE__);
  }
  QKT_RETURN_OK;
}

// The group's main product and the PDM node of its CATIA file, when it has a main product the
// PDM holds a file of (its lines in the PDM can then be compared); false otherwise.
bool MainProductHeldByPdm(QKTSynchronizePartState* pState, QKTMainPsnNodeForSync** oMain,
                          QKTIPdmNode_var* oFileNode) {
  QKTMainPsnNodeForSync* pMain = NULL;
  if (FAILED(pState->GetMainPsnNodeForSyncPtr(&pMain)) || pMain == NULL) {
    CATError::CATCleanLastError();  // no main product
    return false;
  }
  QKTILinkToQkt_var spILinkToQkt(pMain->GetPsnNode());
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  if (!spILinkToQkt || FAILED(spILinkToQkt->CatiaFilePdmNodeExists(&bExists, &spIPdmNodeOnFile)) || !bExists ||
      !spIPdmNodeOnFile) {
    CATError::CATCleanLastError();  // a product new to the PDM: no file of the PDM
    return false;
  }
  *oMain = pMain;
  *oFileNode = spIPdmNodeOnFile;
  return true;
}

}  // namespace

HRESULT QKTSynchronizePartManager::GroupNeedsSend(QKTSynchronizePartState* pState, unsigned char* pbNeeded,
                                                  CATListValCATUnicodeString* pActionTexts) {
  QKTDebugUtil debug("QKTSynchronizePartManager::GroupNeedsSend", 0);
  QKT_ASSERT(pState != NULL && pbNeeded != NULL);
  QKT_CHECK_HR(pState->NeedsPdmUpdate(1, pbNeeded, pActionTexts, NULL), "pState->NeedsPdmUpdate");
  QKTMainPsnNodeForSync* pMain = NULL;
  QKTIPdmNode_var spIPdmNodeOnFile;
  if (!*pbNeeded || (m_LeftOutFileKeys.Size() == 0 && m_ModelNotSentFileKeys.Size() == 0) ||
      !MainProductHeldByPdm(pState, &pMain, &spIPdmNodeOnFile))
    QKT_RETURN_OK;
  // A read-only document the update goes on without: its structure is sent (the lines of new
  // children are made), the removals of children are not, as their lines go with the model.
  if (m_ModelNotSentFileKeys.Locate(spIPdmNodeOnFile->GetPdmKey()) > 0) pState->NoteModelNotSent();
  if (m_LeftOutFileKeys.Locate(spIPdmNodeOnFile->GetPdmKey()) <= 0) QKT_RETURN_OK;
  // The update found the document not to be sent (the user told why): its lines are the
  // model's, and go with it or not at all.
  QKT_TRACE("QKTSynchronizePartManager::GroupNeedsSend -> " + pState->GetPartNumber() +
            ": its document is left out, its structure is not sent");
  *pbNeeded = 0;
  QKT_RETURN_OK;
}

void QKTSynchronizePartManager::CommittedDocuments(CATListValCATUnicodeString* ioFileKeys) const {
  if (!ioFileKeys) return;
  // The groups before the current one are through (their transaction and its finalization, which
  // makes the lines); the current one is through only when the run went past the last group.
  const int Through = m_bAllTransactionsSuccessful ? m_SynchronizePartStateList.Size() : m_CurrentPsnNodeGroupsIndex - 1;
  for (int i = 1; i <= Through && i <= m_SynchronizePartStateList.Size(); ++i) {
    QKTSynchronizePartState* pState = m_SynchronizePartStateList[i];
    QKTTransactionStatus Status = QKT_TRANSACTION_STATUS_INVALID;
    if (!pState || !pState->IsInitialized() || FAILED(pState->GetTransactionStatus(&Status, NULL)) ||
        Status != QKT_TRANSACTION_STATUS_SUCCEEDED) {
      CATError::CATCleanLastError();  // a group not built or not committed
      continue;
    }
    QKTMainPsnNodeForSync* pMain = NULL;
    QKTIPdmNode_var spIPdmNodeOnFile;
    if (!MainProductHeldByPdm(pState, &pMain, &spIPdmNodeOnFile)) continue;
    const CATUnicodeString usKey = spIPdmNodeOnFile->GetPdmKey();
    if (ioFileKeys->Locate(usKey) <= 0) ioFileKeys->Append(usKey);
  }
}

HRESULT QKTSynchronizePartManager::CheckGroupsOfDocumentsWithNewerPdmFile(QKTInfoListDialog* pInfoListDialog,
                                                                          CATBoolean* pbIsValidForSynchronize) {
  QKTDebugUtil debug("QKTSynchronizePartManager::CheckGroupsOfDocumentsWithNewerPdmFile", 0);
  QKT_ASSERT(pInfoListDialog != NULL && pbIsValidForSynchronize != NULL);
  // The CATIA-file PDM nodes of the main products of the groups that need PDM actions; a group
  // whose product holds a part the PDM deleted sends nothing either.
  CATListValCATBaseUnknown_var FileNodes;
  // The main products whose structure is sent, with their file nodes and part numbers: the lines
  // the PDM holds below them now are read for all of them at once.
  CATListValCATBaseUnknown_var Products;
  CATListValCATUnicodeString ProductPartNumbers;
  std::set<int> ChildDeleted;  // the positions of those that name a part the PDM deleted (told so)
  for (int i = 1; i <= m_SynchronizePartStateList.Size(); ++i) {
    QKTSynchronizePartState* pState = m_SynchronizePartStateList[i];
    QKT_ASSERT(pState != NULL);
    unsigned char bNeeded = 0;
    QKT_CHECK_HR(pState->NeedsPdmUpdate(1, &bNeeded, NULL, NULL), "m_SynchronizePartStateList[i]->NeedsPdmUpdate");
    QKTMainPsnNodeForSync* pMain = NULL;
    QKTIPdmNode_var spIPdmNodeOnFile;
    // Nothing to send for the group, no main product, or a product new to the PDM: nothing to compare.
    if (!bNeeded || !MainProductHeldByPdm(pState, &pMain, &spIPdmNodeOnFile)) continue;
    FileNodes.Append(CATBaseUnknown_var(spIPdmNodeOnFile));
    Products.Append(CATBaseUnknown_var(pMain->GetPsnNode()));
    ProductPartNumbers.Append(pState->GetPartNumber());
    CATListValCATUnicodeString ChildFileNames, ChildInstances;
    QKT_CHECK_HR(QKTUpdateUtil::ReadChildrenDeletedInPdm(pMain->GetPsnNode(), &ChildFileNames, &ChildInstances),
                 "QKTUpdateUtil::ReadChildrenDeletedInPdm");
    CATUnicodeString usFileName;
    if (ChildFileNames.Size() > 0 && (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFile, &usFileName)) ||
                                      usFileName == "")) {
      CATError::CATCleanLastError();  // named by its part number
      usFileName = pState->GetPartNumber();
    }
    if (ChildFileNames.Size() > 0) ChildDeleted.insert(Products.Size());
    for (int c = 1; c <= ChildFileNames.Size(); ++c) {
      *pbIsValidForSynchronize = 0;
      QKTError* pMessage =
          new (std::nothrow) QKTError("QKTSynchronizePartManager.ChildDeletedInPdmStructure_1919", "QKTUserMessages");
      if (!pMessage) return QKTReturnAssertionFailed("pMessage != NULL", __LINE__, __FILE__);
      pMessage->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, ChildFileNames[c], ChildInstances[c]});
      const CATUnicodeString usText = pMessage->GetNLSMessage();
      pMessage->Release();
      QKT_CHECK_HR(pInfoListDialog->AddMessage(usText, QKTInfoListMessageKind_Error), "pInfoListDialog->AddMessage");
    }
    // An instance that stood for a line this session deleted in the PDM reads as a new child:
    // sent, it would make the deleted line again. The group sends nothing and the line is named.
    CATUnicodeString usDeletedLines;
    QKT_CHECK_HR(InstancesOfDeletedLines(pMain->GetPsnNode(), &usDeletedLines), "InstancesOfDeletedLines");
    if (usDeletedLines != "") {
      *pbIsValidForSynchronize = 0;
      if (usFileName == "" && (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFile, &usFileName)) ||
                               usFileName == "")) {
        CATError::CATCleanLastError();  // named by its part number
        usFileName = pState->GetPartNumber();
      }
      QKTError* pMessage = new (std::nothrow) QKTError("QKTSynchronizePartManager.LineDeletedInPdm_2140", "QKTUserMessages");
      if (!pMessage) return QKTReturnAssertionFailed("pMessage != NULL", __LINE__, __FILE__);
      pMessage->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, usDeletedLines, pState->GetPartNumber()});
      const CATUnicodeString usText = pMessage->GetNLSMessage();
      pMessage->Release();
      QKT_CHECK_HR(pInfoListDialog->AddMessage(usText, QKTInfoListMessageKind_Error), "pInfoListDialog->AddMessage");
    }
  }
  std::vector<CATUnicodeString> Moved;
  QKT_CHECK_HR(ReadLinesMovedInPdm(Products, FileNodes, ProductPartNumbers, ChildDeleted, &Moved), "ReadLinesMovedInPdm");
  for (const CATUnicodeString& usText : Moved) {
    *pbIsValidForSynchronize = 0;
    QKT_CHECK_HR(pInfoListDialog->AddMessage(usText, QKTInfoListMessageKind_Error), "pInfoListDialog->AddMessage");
  }
  std::vector<QKTUpdateUtil::PdmChangeFound> Changes;
  QKT_CHECK_HR(QKTUpdateUtil::ReadPdmChanges(FileNodes, &Changes), "QKTUpdateUtil::ReadPdmChanges");
  for (const QKTUpdateUtil::PdmChangeFound& Change : Changes) {
    *pbIsValidForSynchronize = 0;
    CATError* pMessage = QKTUpdateUtil::PdmChangeMessage(QKTUpdateUtil::PdmChangeAtStructure, Change);
    if (!pMessage) return QKTReturnAssertionFailed("pMessage != NULL", __LINE__, __FILE__);
    const CATUnicodeString usText = pMessage->GetNLSMessage();
    pMessage->Release();
    QKT_CHECK_HR(pInfoListDialog->AddMessage(usText, QKTInfoListMessageKind_Error), "pInfoListDialog->AddMessage");
  }
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::ReadLinesJustBeforeSend(QKTSynchronizePartState* pState, bool* pbMoved) {
  QKTDebugUtil debug("QKTSynchronizePartManager::ReadLinesJustBeforeSend", 0);
  QKT_ASSERT(pState != NULL && pbMoved != NULL);
  *pbMoved = false;
  QKTMainPsnNodeForSync* pMain = NULL;
  QKTIPdmNode_var spIPdmNodeOnFile;
  // No main product, or one new to the PDM: no lines of the PDM below it.
  if (!MainProductHeldByPdm(pState, &pMain, &spIPdmNodeOnFile)) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var Products, FileNodes;
  CATListValCATUnicodeString PartNumbers;
  Products.Append(CATBaseUnknown_var(pMain->GetPsnNode()));
  FileNodes.Append(CATBaseUnknown_var(spIPdmNodeOnFile));
  PartNumbers.Append(pState->GetPartNumber());
  std::vector<CATUnicodeString> Moved;
  QKT_CHECK_HR(ReadLinesMovedInPdm(Products, FileNodes, PartNumbers, std::set<int>(), &Moved), "ReadLinesMovedInPdm");
  if (Moved.empty()) QKT_RETURN_OK;
  *pbMoved = true;
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_VAR(spIGlobal);
  QKTInfoListDialog* pInfoListDialog = NULL;
  QKT_CHECK_HR(spIGlobal->GetInfoListDialogPtr(&pInfoListDialog, 1), "spIGlobal->GetInfoListDialogPtr");
  QKT_ASSERT(pInfoListDialog != NULL);
  for (const CATUnicodeString& usText : Moved)
    QKT_CHECK_HR(pInfoListDialog->AddMessage(usText, QKTInfoListMessageKind_Error), "pInfoListDialog->AddMessage");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::CheckForNecessaryPdmActions(const unsigned char& bCheckAuxNodes,
                                                               unsigned char* pbNeedsPdmUpdate,
                                                               const unsigned char& bAddToInfoList) {
  QKTDebugUtil debug("QKTSynchronizePartManager::CheckForNecessaryPdmActions", 0);
  QKT_ASSERT(pbNeedsPdmUpdate != NULL);
  *pbNeedsPdmUpdate = 0;
  if (!m_bBomPsnNodeGroupInfoAvailable)
    QKT_CHECK_HR(GetCurrentWindowBomNodeGroupInfo(1), "GetCurrentWindowBomNodeGroupInfo");
  QKTInfoListDialog* pInfoListDialog = NULL;
  if (bAddToInfoList) {
    QKTIGlobal_var spIGlobal;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
    QKT_CHECK_VAR(spIGlobal);
    QKT_CHECK_HR(spIGlobal->GetInfoListDialogPtr(&pInfoListDialog, 1), "spIGlobal->GetInfoListDialogPtr");
    QKT_ASSERT(pInfoListDialog != NULL);
  }
  for (int i = 1; i <= m_SynchronizePartStateList.Size(); ++i) {
    unsigned char bNeeded = 0;
    QKT_CHECK_HR(m_SynchronizePartStateList[i]->NeedsPdmUpdate(bCheckAuxNodes, &bNeeded, NULL, NULL),
                 "m_SynchronizePartStateList[i]->NeedsPdmUpdate");
    if (!bNeeded) continue;
    *pbNeedsPdmUpdate = 1;
    if (pInfoListDialog)
      QKT_CHECK_HR(pInfoListDialog->AddNecessaryPdmActions(m_SynchronizePartStateList[i], bCheckAuxNodes),
                   "pInfoListDialog->AddNecessaryPdmActions");
  }
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartManager::BomRelevantSyncActionsNeeded(
    unsigned char* bNeeded, CATListPtrQKTSynchronizePartState* pPartsNeedingBomRelevantSyncActions,
    CATListValCATUnicodeString* pSyncSubPartActionsNeeded) {
  QKTDebugUtil debug("QKTSynchronizePartManager::BomRelevantSyncActionsNeeded", 0);
  QKT_ASSERT(bNeeded != NULL);
  QKT_ASSERT(pPartsNeedingBomRelevantSyncActions != NULL);
  QKT_ASSERT(pSyncSubPartActionsNeeded != NULL);
  QKT_RETURN_OK;
}
