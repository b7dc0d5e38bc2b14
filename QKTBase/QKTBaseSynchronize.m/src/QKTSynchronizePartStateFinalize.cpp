// Recording a succeeded transaction in the session: the new PDM items and relations go into the
// session index, their PDM values into the products they belong to, the design tables of the
// referenced files are registered, the sub-parts of the main product are synchronized (BOM mode)
// and the main product's children are recorded as the new state to compare with.
//
// Everything the steps need from the records (the PDM nodes of the new entries, the BOM part
// entry's node, the referenced files' nodes, the "CatiaPartNumber" values read) is checked
// before the first step changes anything, so a state the server answered inconsistently leaves
// the session index, the products and the PDM as they were.
#include "QKTSynchronizePartState.h"

#include "QKTDebugUtil.h"
#include "QKTDesignTableUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTStringUtil.h"
#include "QKTSyncSubPartsMgr.h"

namespace {

bool IsNew(const QKTPdmNodeForSync* pEntry) {
  return pEntry && pEntry->GetPdmStatus() == QKT_PDM_STATUS_NEW_IN_TRANSACTION;
}

// The "CatiaPartNumber" of the node as finalizing reads it: no file-name fallback, a miss reported.
HRESULT ReadCatiaPartNumber(const QKTIPdmNode_var& spIPdmNode, CATUnicodeString* pusPartNumber) {
  const unsigned char bFallBack = 0, bReport = 1;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, pusPartNumber, bFallBack, bReport),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  QKT_RETURN_OK;
}

// What the steps for a list of auxiliary records will take: the nodes of their new entries, the
// part numbers of new files of products and, in non-BOM mode, new structure relations as such.
HRESULT CheckAuxRecords(CATListPtrQKTCatiaNodeForSync& AuxRecords, const unsigned char& bUseBomPartStructure) {
  for (int i = 1; i <= AuxRecords.Size(); ++i) {
    QKTCatiaNodeForSync* pRecord = AuxRecords[i];
    QKT_ASSERT(pRecord != NULL);
    QKTPdmNodeForSync* pFileEntry = NULL;
    QKTPdmNodeForSync* pStructRelEntry = NULL;
    QKT_CHECK_HR(pRecord->GetPdmNodesForSync(NULL, &pFileEntry, &pStructRelEntry), "GetPdmNodesForSync");
    const bool bHasProduct = !!pRecord->GetPsnNode();
    if (IsNew(pFileEntry)) {
      QKTIPdmNode_var spIPdmNodeOnFile;
      QKT_CHECK_HR(pFileEntry->GetPdmNode(&spIPdmNodeOnFile), "pFileEntry->GetPdmNode");
      if (bHasProduct) {
        CATUnicodeString usPartNumber;
        QKT_CHECK_HR(ReadCatiaPartNumber(spIPdmNodeOnFile, &usPartNumber), "ReadCatiaPartNumber");
      }
    }
    if (bHasProduct && !bUseBomPartStructure && IsNew(pStructRelEntry)) {
      QKTIPdmNode_var spIPdmNodeOnStructRel;
      QKT_CHECK_HR(pStructRelEntry->GetPdmNode(&spIPdmNodeOnStructRel), "pStructRelEntry->GetPdmNode");
      QKTIPdmRelNode_var spIPdmRelNodeOnStructRel(spIPdmNodeOnStructRel);
      QKT_CHECK_VAR(spIPdmRelNodeOnStructRel);
    }
  }
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTSynchronizePartState::FinalizeTransaction() {
  QKTDebugUtil debug("QKTSynchronizePartState::FinalizeTransaction", 0);
  QKT_ASSERT(m_TransactionStatus == QKT_TRANSACTION_STATUS_SUCCEEDED);
  const unsigned char bUseBomPartStructure = QKTPdmSessionUtil::UseBomPartStructure() ? 1 : 0;

  QKTMainPsnNodeForSync* pMainPsnNodeForSync = NULL;
  QKT_CHECK_HR(GetMainPsnNodeForSyncPtr(&pMainPsnNodeForSync), "GetMainPsnNodeForSyncPtr");
  CATIProduct_var spIProductOnMainPsnNode = pMainPsnNodeForSync->GetPsnNode();
  QKTPdmNodeForSync* pPartEntry = NULL;
  QKTPdmNodeForSync* pFileEntry = NULL;
  QKT_CHECK_HR(pMainPsnNodeForSync->GetPdmNodesForSync(&pPartEntry, &pFileEntry),
               "pMainPsnNodeForSync->GetPdmNodesForSync");
  QKT_ASSERT(pPartEntry != NULL);
  QKT_ASSERT(pFileEntry != NULL);

  // ---- What the steps need, before any of them runs ----
  QKTIPdmNode_var spIPdmNodeOnPart;
  if (IsNew(pPartEntry) || bUseBomPartStructure)
    QKT_CHECK_HR(pPartEntry->GetPdmNode(&spIPdmNodeOnPart), "pPartEntry->GetPdmNode");
  QKTIPdmNode_var spIPdmNodeOnFile;
  CATUnicodeString usMainFilePartNumber;
  if (IsNew(pFileEntry)) {
    QKT_CHECK_HR(pFileEntry->GetPdmNode(&spIPdmNodeOnFile), "pFileEntry->GetPdmNode");
    // In BOM mode the part item carries the CATIA part number, otherwise the file item.
    QKT_CHECK_HR(ReadCatiaPartNumber(bUseBomPartStructure ? spIPdmNodeOnPart : spIPdmNodeOnFile, &usMainFilePartNumber),
                 "ReadCatiaPartNumber");
  }
  QKT_CHECK_HR(CheckAuxRecords(m_AuxPsnNodesForSync, bUseBomPartStructure), "CheckAuxRecords");
  if (bUseBomPartStructure) QKT_CHECK_HR(CheckAuxRecords(m_AuxDrwNodesForSync, bUseBomPartStructure), "CheckAuxRecords");
  for (int i = 1; i <= m_RefCatiaFileNodesForSync.Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnRefFile;
    QKT_CHECK_HR(m_RefCatiaFileNodesForSync[i].GetPdmNode(&spIPdmNodeOnRefFile),
                 "m_RefCatiaFileNodesForSync[i].GetPdmNode");
  }
  QKTIPsnNode_var spIPsnNodeOnMainPsnNode(spIProductOnMainPsnNode);
  if (!!spIProductOnMainPsnNode) QKT_CHECK_VAR(spIPsnNodeOnMainPsnNode);
  // The removals of children that the sub-part request holds back (no edit right, or the model
  // not sent) stay recorded when the children are recorded anew, so that a later request still
  // sends them.
  CATListValCATUnicodeString HeldBack;
  if (bUseBomPartStructure && !!spIProductOnMainPsnNode)
    QKT_CHECK_HR(QKTSyncSubPartsMgr::GetHeldBackMissingChildren(spIProductOnMainPsnNode, m_bModelNotSent, &HeldBack),
                 "QKTSyncSubPartsMgr::GetHeldBackMissingChildren");

  // ---- The main record ----
  // A part the PDM held without a file, now tied to the new file, is recorded as a new one: the
  // product's parents find it by its number and make their lines to it.
  if (IsNew(pPartEntry) || !!m_spIPdmNodeOnTiedPart)
    QKT_CHECK_HR(RecordNewPartOfProduct(spIPdmNodeOnPart, spIProductOnMainPsnNode), "RecordNewPartOfProduct");
  if (IsNew(pFileEntry))
    QKT_CHECK_HR(RecordNewFileOfProduct(spIPdmNodeOnFile, spIProductOnMainPsnNode, usMainFilePartNumber),
                 "RecordNewFileOfProduct");

  // ---- Auxiliary products and drawings ----
  QKT_CHECK_HR(ProcessAuxNodesAtFinalizeTransaction(&m_AuxPsnNodesForSync, NULL_var),
               "ProcessAuxNodesAtFinalizeTransaction");
  // In non-BOM mode the drawings are not indexed here.
  if (bUseBomPartStructure)
    QKT_CHECK_HR(ProcessAuxNodesAtFinalizeTransaction(&m_AuxDrwNodesForSync, spIPdmNodeOnPart),
                 "ProcessAuxNodesAtFinalizeTransaction");

  // ---- The design tables of the referenced files ----
  for (int RefIdx = 1; RefIdx <= m_RefCatiaFileNodesForSync.Size(); ++RefIdx) {
    QKT_TRACE("QKTSynchronizePartState::FinalizeTransaction -> m_RefCatiaFileNodesForSync[" + QKTStringUtil::IntText(RefIdx) + "]:");
    if (QKTDebugUtil::GetDebugStatus()) m_RefCatiaFileNodesForSync[RefIdx].Print("");
    QKTIPdmNode_var spIPdmNodeOnRefFile;
    QKT_CHECK_HR(m_RefCatiaFileNodesForSync[RefIdx].GetPdmNode(&spIPdmNodeOnRefFile),
                 "m_RefCatiaFileNodesForSync[RefIdx].GetPdmNode");
    QKT_CHECK_HR(QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr(spIPdmNodeOnRefFile),
                 "QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr");
  }

  // ---- The sub-parts (BOM mode), then the children as the new state at load ----
  // A part this transaction made has no lines in the PDM yet: a child of its product that no
  // PDM relation stands for is new, whatever a load recorded of it (a new sub-assembly that a
  // load kept open, being changed, had its children recorded as they were).
  if (bUseBomPartStructure && !!m_spIProductOnMainPsnNode && IsNew(pPartEntry) && !m_spIPdmNodeOnTiedPart) {
    const CATUnicodeString usPartNumber = m_spIProductOnMainPsnNode->GetPartNumber();
    CATListValCATUnicodeString Recorded, Known;
    QKT_CHECK_HR(g_QKTLoadManager.GetChildInstanceInfosAtLoad(usPartNumber, &Recorded),
                 "g_QKTLoadManager.GetChildInstanceInfosAtLoad");
    for (int i = 1; i <= Recorded.Size(); ++i) {
      QKTIPdmRelNode_var spIPdmRelNode;
      if (SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(Recorded[i], &spIPdmRelNode)) && !!spIPdmRelNode)
        Known.Append(Recorded[i]);
      CATError::CATCleanLastError();  // no relation: a child the PDM does not hold, sent as new
    }
    if (Known.Size() < Recorded.Size())
      QKT_CHECK_HR(g_QKTLoadManager.SetChildInstanceInfosAtLoad(usPartNumber, Known),
                   "g_QKTLoadManager.SetChildInstanceInfosAtLoad");
  }
  if (bUseBomPartStructure && !!m_spIProductOnMainPsnNode) {
    QKTSyncSubPartsMgr SyncSubPartsMgr(m_bModelNotSent);
    QKT_CHECK_HR(SyncSubPartsMgr.SynchronizeSubParts(m_spIProductOnMainPsnNode), "QKTSyncSubPartsMgr::SynchronizeSubParts");
  }
  // The replacing save: the record is taken anew even when this load recorded it already, so
  // the next update compares with the children the PDM now has and sends none of them again;
  // a removal held back stays recorded, pending.
  if (!!spIProductOnMainPsnNode)
    QKT_CHECK_HR(QKTSyncSubPartsMgr::ReplaceChildRecordKeepingHeldBack(spIProductOnMainPsnNode, HeldBack),
                 "QKTSyncSubPartsMgr::ReplaceChildRecordKeepingHeldBack");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::ProcessAuxNodesAtFinalizeTransaction(CATListPtrQKTCatiaNodeForSync* pAuxCatiaNodesForSync,
                                                                      const QKTIPdmNode_var& spIPdmNodeOnPart) {
  QKTDebugUtil debug("QKTSynchronizePartState::ProcessAuxNodesAtFinalizeTransaction", 0);
  QKT_ASSERT(pAuxCatiaNodesForSync != NULL);
  const unsigned char bUseBomPartStructure = QKTPdmSessionUtil::UseBomPartStructure() ? 1 : 0;
  for (int AuxIdx = 1; AuxIdx <= pAuxCatiaNodesForSync->Size(); ++AuxIdx) {
    QKTCatiaNodeForSync* pRecord = (*pAuxCatiaNodesForSync)[AuxIdx];
    QKT_ASSERT(pRecord != NULL);
    CATIProduct_var spIProductOnAuxNode = pRecord->GetPsnNode();
    QKTPdmNodeForSync* pFileEntry = NULL;
    QKTPdmNodeForSync* pStructRelEntry = NULL;
    QKT_CHECK_HR(pRecord->GetPdmNodesForSync(NULL, &pFileEntry, &pStructRelEntry), "pRecord->GetPdmNodesForSync");
    if (!!spIProductOnAuxNode) {
      if (IsNew(pFileEntry)) {
        QKTIPdmNode_var spIPdmNodeOnFile;
        QKT_CHECK_HR(pFileEntry->GetPdmNode(&spIPdmNodeOnFile), "pFileEntry->GetPdmNode");
        CATUnicodeString usPartNumber;
        QKT_CHECK_HR(ReadCatiaPartNumber(spIPdmNodeOnFile, &usPartNumber), "ReadCatiaPartNumber");
        QKT_CHECK_HR(RecordNewFileOfProduct(spIPdmNodeOnFile, spIProductOnAuxNode, usPartNumber), "RecordNewFileOfProduct");
      }
      if (!bUseBomPartStructure && IsNew(pStructRelEntry)) {
        QKTIPdmNode_var spIPdmNodeOnStructRel;
        QKT_CHECK_HR(pStructRelEntry->GetPdmNode(&spIPdmNodeOnStructRel), "pStructRelEntry->GetPdmNode");
        QKTIPdmRelNode_var spIPdmRelNodeOnStructRel(spIPdmNodeOnStructRel);
        QKT_CHECK_VAR(spIPdmRelNodeOnStructRel);
        // Without an instance the relation is indexed under the instance names it carries.
        QKT_CHECK_HR(g_QKTLoadManager.AddStructurePdmRelation(spIPdmRelNodeOnStructRel, NULL_var),
                     "g_QKTLoadManager.AddStructurePdmRelation");
      }
    } else if (IsNew(pFileEntry)) {
      // A drawing, or a child only the PDM side has: linked by PDM object name, and to the part
      // item when one is given.
      QKTIPdmNode_var spIPdmNodeOnFile;
      QKT_CHECK_HR(pFileEntry->GetPdmNode(&spIPdmNodeOnFile), "pFileEntry->GetPdmNode");
      QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnFile, NULL, "", spIPdmNodeOnPart),
                   "g_QKTLoadManager.AddCatiaFilePdmItem");
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::RecordNewPartOfProduct(const QKTIPdmNode_var& spIPdmNodeOnPart,
                                                        const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTSynchronizePartState::RecordNewPartOfProduct", 0);
  QKT_CHECK_HR(g_QKTLoadManager.AddPartPdmItem(spIPdmNodeOnPart), "g_QKTLoadManager.AddPartPdmItem");
  if (!spIProduct) QKT_RETURN_OK;
  CATIProduct_var spProduct = spIProduct;
  QKT_CHECK_HR(QKTPsnTreeUtil::SetPdmPropertiesToPsnNode(spIPdmNodeOnPart, &spProduct),
               "QKTPsnTreeUtil::SetPdmPropertiesToPsnNode");
  if (QKTPdmSessionUtil::UseBomPartStructure())
    QKT_CHECK_HR(QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers(spProduct),
                 "QKTPsnTreeUtil::SetCurrentNonBomRefChildPartNumbers");
  QKT_RETURN_OK;
}

HRESULT QKTSynchronizePartState::RecordNewFileOfProduct(const QKTIPdmNode_var& spIPdmNodeOnFile,
                                                        const CATIProduct_var& spIProduct,
                                                        const CATUnicodeString& usPartNumber) {
  QKTDebugUtil debug("QKTSynchronizePartState::RecordNewFileOfProduct", 0);
  CATIProduct_var spProduct = spIProduct;
  if (!!spProduct)
    QKT_CHECK_HR(QKTPsnTreeUtil::SetPdmPropertiesToPsnNode(spIPdmNodeOnFile, &spProduct),
                 "QKTPsnTreeUtil::SetPdmPropertiesToPsnNode");
  QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnFile, &spProduct, usPartNumber, NULL_var),
               "g_QKTLoadManager.AddCatiaFilePdmItem");
  QKT_RETURN_OK;
}
