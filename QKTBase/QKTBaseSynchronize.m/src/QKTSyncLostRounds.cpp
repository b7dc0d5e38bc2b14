#include "QKTSyncLostRounds.h"

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTCatiaNodeForSync.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTLoadManager.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmNodeForSync.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSynchronizePartState.h"
#include "QKTTraceUtil.h"

namespace {

// One product of a lost round: the product, its part number and file name as the round sent
// them, and the items the PDM had made for it in the transaction (null where none).
struct QKTLostRoundEntry {
  CATIProduct_var spProduct;
  CATUnicodeString usPartNumber;
  CATUnicodeString usFileName;
  QKTIPdmNode_var spPart;
  QKTIPdmNode_var spFile;
};
struct QKTLostRound {
  std::vector<QKTLostRoundEntry> entries;
  bool bTell = true;  // the user is told what the products take
};

std::vector<QKTLostRound>& LostRounds() {
  static std::vector<QKTLostRound> rounds;
  return rounds;
}

void ForgetLostRounds() { LostRounds().clear(); }
const QKTProcessStateRegistration s_LostRoundsRegistration(&ForgetLostRounds);

std::string LostRoundKeyText(const CATUnicodeString& iusKey) {
  return std::string(iusKey.ConvertToChar(), static_cast<size_t>(iusKey.GetLengthInByte()));
}

// The item of the record when the transaction made it: new in it, with its node.
QKTIPdmNode_var LostRoundNewItem(const QKTPdmNodeForSync* ipRecord) {
  QKTIPdmNode_var spIPdmNode;
  if (!ipRecord || ipRecord->GetPdmStatus() != QKT_PDM_STATUS_NEW_IN_TRANSACTION ||
      FAILED(ipRecord->GetPdmNode(&spIPdmNode))) {
    CATError::CATCleanLastError();  // not new, or no node: nothing of the record to keep
    return QKTIPdmNode_var();
  }
  return spIPdmNode;
}

// The product's part number and file name now; false when it has none of them.
bool LostRoundProductNames(const CATIProduct_var& ispProduct, CATUnicodeString* pusPartNumber,
                           CATUnicodeString* pusFileName) {
  if (!ispProduct) return false;
  *pusPartNumber = ispProduct->GetPartNumber();
  if (FAILED(QKTFileUtil::GetReferenceFileName(ispProduct, pusFileName))) {
    CATError::CATCleanLastError();  // a product without a file of its own: nothing to compare
    return false;
  }
  return !pusPartNumber->IsNull() && !pusFileName->IsNull();
}

void AppendLostRoundEntry(QKTCatiaNodeForSync& iRecord, std::vector<QKTLostRoundEntry>* ioRound) {
  QKTPdmNodeForSync* pPart = NULL;
  QKTPdmNodeForSync* pFile = NULL;
  if (FAILED(iRecord.GetPdmNodesForSync(&pPart, &pFile, NULL))) {
    CATError::CATCleanLastError();  // the record's entries are members: this does not fail
    return;
  }
  QKTLostRoundEntry Entry;
  Entry.spProduct = iRecord.GetPsnNode();
  Entry.spPart = LostRoundNewItem(pPart);
  Entry.spFile = LostRoundNewItem(pFile);
  if (!Entry.spPart && !Entry.spFile) return;
  if (!LostRoundProductNames(Entry.spProduct, &Entry.usPartNumber, &Entry.usFileName)) return;
  ioRound->push_back(Entry);
}

// The node of the session's index for the part number (part or CATIA file), null without one.
QKTIPdmNode_var LostRoundIndexed(bool ibPart, const CATUnicodeString& iusPartNumber) {
  QKTIPdmNode_var spIPdmNode;
  const HRESULT hr = ibPart ? g_QKTLoadManager.GetPdmPartForPartNumber(iusPartNumber, &spIPdmNode)
                            : g_QKTLoadManager.GetPdmFileForPartNumber(iusPartNumber, &spIPdmNode);
  if (FAILED(hr)) {
    CATError::CATCleanLastError();  // the index has none: a plain answer
    return QKTIPdmNode_var();
  }
  return spIPdmNode;
}

// Takes the round's items that the PDM holds (iHeld, by key) for the entry's product, when the
// product and the PDM's items still carry the part number and the file name the round sent;
// an item the index already gives the product is left as it is, and one the index gives another
// item for is not taken. The descriptions of the items taken are appended.
HRESULT TakeOverLostRoundEntry(const QKTLostRoundEntry& iEntry,
                               const std::unordered_map<std::string, QKTIPdmNode_var>& iHeld,
                               CATListValCATUnicodeString* ioTaken) {
  QKTDebugUtil debug("QKTSyncLostRounds::TakeOverEntry", 0);
  CATUnicodeString usPartNumber, usFileName;
  if (!LostRoundProductNames(iEntry.spProduct, &usPartNumber, &usFileName) || usPartNumber != iEntry.usPartNumber ||
      usFileName != iEntry.usFileName) {
    QKT_TRACE("QKTSyncLostRounds::TakeOverEntry -> the product of \"" + iEntry.usFileName + "\" changed: nothing taken");
    QKT_RETURN_OK;
  }
  auto Held = [&](const QKTIPdmNode_var& ispItem) -> QKTIPdmNode_var {
    if (!ispItem) return QKTIPdmNode_var();
    auto found = iHeld.find(LostRoundKeyText(ispItem->GetPdmKey()));
    return found == iHeld.end() ? QKTIPdmNode_var() : found->second;
  };
  const QKTIPdmNode_var spPart = Held(iEntry.spPart), spFile = Held(iEntry.spFile);
  if ((!!iEntry.spPart && !spPart) || (!!iEntry.spFile && !spFile)) QKT_RETURN_OK;  // not all of it in the PDM
  CATUnicodeString usPdmPartNumber, usPdmFileName;
  if (!!spPart && (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spPart, &usPdmPartNumber, 0, 0)) ||
                   usPdmPartNumber != usPartNumber)) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTSyncLostRounds::TakeOverEntry -> the part of \"" + usFileName + "\" has another number: nothing taken");
    QKT_RETURN_OK;
  }
  if (!!spFile && (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spFile, &usPdmFileName)) || usPdmFileName != usFileName)) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTSyncLostRounds::TakeOverEntry -> the file item of \"" + usFileName + "\" has another name: nothing taken");
    QKT_RETURN_OK;
  }
  for (const bool bPart : {true, false}) {
    const QKTIPdmNode_var& spItem = bPart ? spPart : spFile;
    if (!spItem) continue;
    const QKTIPdmNode_var spIndexed = LostRoundIndexed(bPart, usPartNumber);
    if (!!spIndexed && spIndexed->GetPdmKey() != spItem->GetPdmKey()) {
      QKT_TRACE("QKTSyncLostRounds::TakeOverEntry -> \"" + usPartNumber + "\" has another item in this session: not taken");
      continue;
    }
    if (!spIndexed) {
      if (bPart)
        QKT_CHECK_HR(QKTSynchronizePartState::RecordNewPartOfProduct(spItem, iEntry.spProduct),
                     "QKTSynchronizePartState::RecordNewPartOfProduct");
      else
        QKT_CHECK_HR(QKTSynchronizePartState::RecordNewFileOfProduct(spItem, iEntry.spProduct, usPartNumber),
                     "QKTSynchronizePartState::RecordNewFileOfProduct");
    }
    CATUnicodeString usDescription;
    if (FAILED(spItem->GetDescriptionString(&usDescription)) || usDescription.IsNull()) {
      CATError::CATCleanLastError();  // a node without description is named by its key
      usDescription = spItem->GetPdmKey();
    }
    ioTaken->Append(usDescription);
  }
  QKT_RETURN_OK;
}

// Reads the round's items from the PDM. S_OK with the items the PDM holds, by key; a failure
// when the PDM could not be asked.
HRESULT ReadLostRound(const QKTLostRound& iRound, std::unordered_map<std::string, QKTIPdmNode_var>* oHeld) {
  CATListValCATBaseUnknown_var Nodes;
  std::unordered_map<std::string, bool> Listed;
  for (const QKTLostRoundEntry& Entry : iRound.entries)
    for (const QKTIPdmNode_var& spItem : {Entry.spPart, Entry.spFile})
      if (!!spItem && Listed.emplace(LostRoundKeyText(spItem->GetPdmKey()), true).second)
        Nodes.Append(CATBaseUnknown_var(spItem));
  if (Nodes.Size() == 0) QKT_RETURN_OK;
  // A read: the record of the downloads is not touched, the list becomes the objects merged.
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(&Nodes, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                                  CATListValCATUnicodeString(), 0, 0, 1, NULL, "", NULL),
               "QKTPdmGraphUtil::UpdatePdmFileData");
  for (int i = 1; i <= Nodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(Nodes[i]);
    if (!!spIPdmNode) (*oHeld)[LostRoundKeyText(spIPdmNode->GetPdmKey())] = spIPdmNode;
  }
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTSyncLostRounds::Remember(QKTSynchronizePartState& ioState, bool ibTell) {
  QKTDebugUtil debug("QKTSyncLostRounds::Remember", 0);
  QKTLostRound Round;
  Round.bTell = ibTell;
  QKTMainPsnNodeForSync* pMain = NULL;
  QKT_CHECK_HR(ioState.GetMainPsnNodeForSyncPtr(&pMain), "ioState.GetMainPsnNodeForSyncPtr");
  if (pMain) AppendLostRoundEntry(*pMain, &Round.entries);
  CATListPtrQKTCatiaNodeForSync* pAux = NULL;
  QKT_CHECK_HR(ioState.GetAuxPsnNodesForSyncPtr(&pAux), "ioState.GetAuxPsnNodesForSyncPtr");
  for (int i = 1; pAux && i <= pAux->Size(); ++i)
    if ((*pAux)[i]) AppendLostRoundEntry(*(*pAux)[i], &Round.entries);
  if (!Round.entries.empty()) LostRounds().push_back(Round);
  QKT_RETURN_OK;
}

HRESULT QKTSyncLostRounds::TakeOver() {
  QKTDebugUtil debug("QKTSyncLostRounds::TakeOver", 0);
  std::vector<QKTLostRound>& Rounds = LostRounds();
  std::vector<QKTLostRound> Kept;
  HRESULT hrResult = S_OK;
  for (size_t r = 0; r < Rounds.size(); ++r) {
    const QKTLostRound& Round = Rounds[r];
    std::unordered_map<std::string, QKTIPdmNode_var> Held;
    const HRESULT hrRead = ReadLostRound(Round, &Held);
    if (FAILED(hrRead)) {
      // The PDM could not be asked: the round waits for the next try.
      QKT_TRACE("QKTSyncLostRounds::TakeOver -> the PDM could not be asked: [" +
                (CATError::CATGetLastError(hrRead) ? CATError::CATGetLastError(hrRead)->GetNLSMessage()
                                                   : CATUnicodeString()) + "]");
      CATError::CATCleanLastError();
      Kept.push_back(Round);
      continue;
    }
    for (const QKTLostRoundEntry& Entry : Round.entries) {
      CATListValCATUnicodeString Taken;
      const HRESULT hr = TakeOverLostRoundEntry(Entry, Held, &Taken);
      if (FAILED(hr)) {
        hrResult = hr;  // the first failure is the caller's; the other products are taken all the same
        continue;
      }
      if (Taken.Size() == 0 || !Round.bTell) continue;
      CATUnicodeString usItems;
      for (int i = 1; i <= Taken.Size(); ++i) {
        if (i > 1) usItems += "; ";
        usItems += Taken[i];
      }
      QKTInformation* pTaken = new (std::nothrow) QKTInformation("QKTSyncLostRounds.ItemsTakenOver_1820", "QKTUserMessages");
      if (!pTaken) return QKTReturnAssertionFailed("pTaken != NULL", __LINE__, __FILE__);
      pTaken->SetNLSParameters(std::vector<CATUnicodeString>{Entry.usFileName, usItems});
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pTaken),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    }
  }
  Rounds.swap(Kept);
  return hrResult;
}

bool QKTSyncLostRounds::HasRounds() { return !LostRounds().empty(); }

void QKTSyncLostRounds::Forget() { ForgetLostRounds(); }
