// The class attributes dialog bound to a waiting part synchronization: its binding to the run's
// current transaction, its replacement by a successor for another corresponding part, the
// hand-over of the user's answer and the cancellation of the transaction.
//
// The dialog holds the run's handle, never the synchronize part manager: an ended run refuses
// every call with its message, and the transaction's records stay alive while the dialog does.
#include "CATError.h"
#include "CATIProduct.h"
#include "CATMsgCatalog.h"
#include "QKTCatiaNodeForSync.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPsnNode.h"
#include "QKTMainPsnNodeForSync.h"
#include "QKTMessageUtil.h"
#include "QKTPartPicker.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSynchronizePartState.h"
#include "QKTUserInterfaceUtil.h"

namespace {

const char kClassAttrsSyncCatalog[] = "QKTCreateClassAttrsDialog";

// The dialog of a waiting synchronization opens through the update-UI seam.
HRESULT ClassAttrsOpenForSync(const QKTSyncClassAttrsRequest& iRequest, const QKTUpdateRunHandle& iRun) {
  return QKTCreateClassAttrsDialog::OpenForSynchronization(iRequest, iRun);
}

// Registered when the library loads (registration only); the other callbacks of the seam
// belong to other dialogs and stay as they are.
const bool s_bClassAttrsSyncDialogRegistered = [] {
  QKTUpdateUICallbacks callbacks = QKTUpdateUISeam::GetCallbacks();
  callbacks.OpenSyncClassAttrsDialog = &ClassAttrsOpenForSync;
  (void)QKTUpdateUISeam::SetCallbacks(callbacks);  // the previous ones are the same but this one
  return true;
}();

// The names and values a form shows now, read from its widgets; false when a field cannot be read
// (a date typed wrong, say), which the checks at OK then tell the user.
bool ShownFormValues(QKTFormAttrListCont* ipForm, CATListValCATUnicodeString* opNames,
                     CATListValCATUnicodeString* opValues) {
  CATListPtrQKTDialogElementContainer Fields;
  unsigned char bRequiredAttrsFilled = 1;
  CATUnicodeString usMissingAttrName;
  if (FAILED(ipForm->GetAllDialogAttributes(&Fields, &bRequiredAttrsFilled, &usMissingAttrName)) ||
      FAILED(ipForm->GetDialogAttributeValues(opNames, opValues))) {
    CATError::CATCleanLastError();  // the form's own check reports it
    return false;
  }
  return true;
}

}  // namespace

bool QKTCreateClassAttrsDialog::InSynchronization() const { return m_spRun != nullptr; }

HRESULT QKTCreateClassAttrsDialog::SetSynchronizeInformation(const QKTUpdateRunHandle& ispRun,
                                                             const QKTIPdmNode_var& spIPdmNodeOnPart) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::SetSynchronizeInformation", 0);
  m_spRun = ispRun;
  m_spIPdmNodeOnPart = spIPdmNodeOnPart;
  m_pCurrentSynchronizePartState = nullptr;
  if (!m_spRun) QKT_RETURN_OK;
  QKT_CHECK_HR(m_spRun->GetCurrentSynchronizePartStatePtr(&m_pCurrentSynchronizePartState),
               "m_spRun->GetCurrentSynchronizePartStatePtr");
  QKT_ASSERT(m_pCurrentSynchronizePartState != NULL);
  QKT_CHECK_HR(m_pCurrentSynchronizePartState->GetMainPsnNodeForSyncPtr(&m_pMainPsnNodeForSync),
               "m_pCurrentSynchronizePartState->GetMainPsnNodeForSyncPtr");
  QKT_CHECK_HR(m_pCurrentSynchronizePartState->GetAuxPsnNodesForSyncPtr(&m_pAuxPsnNodesForSync),
               "m_pCurrentSynchronizePartState->GetAuxPsnNodesForSyncPtr");
  QKT_CHECK_HR(m_pCurrentSynchronizePartState->GetAuxDrwNodesForSyncPtr(&m_pAuxDrwNodesForSync),
               "m_pCurrentSynchronizePartState->GetAuxDrwNodesForSyncPtr");
  QKT_ASSERT(m_pMainPsnNodeForSync != NULL);

  // The class of the CATIA file: the first auxiliary product's, else the first drawing's, else
  // the main record's.
  QKTCatiaNodeForSync* pFileRecord = m_pMainPsnNodeForSync;
  if (m_pAuxPsnNodesForSync && m_pAuxPsnNodesForSync->Size() > 0)
    pFileRecord = (*m_pAuxPsnNodesForSync)[1];
  else if (m_pAuxDrwNodesForSync && m_pAuxDrwNodesForSync->Size() > 0)
    pFileRecord = (*m_pAuxDrwNodesForSync)[1];
  QKT_ASSERT(pFileRecord != NULL);
  QKT_CHECK_HR(pFileRecord->GetCatiaFilePdmClassName(&m_usInternalClassName), "pFileRecord->GetCatiaFilePdmClassName");

  if (!QKTPdmSessionUtil::UseBomPartStructure()) QKT_RETURN_OK;
  if (spIPdmNodeOnPart != NULL_var) {
    QKT_CHECK_HR(spIPdmNodeOnPart->GetClassName(&m_usCorrespondingPartPdmClassName), "spIPdmNodeOnPart->GetClassName");
    QKT_CHECK_HR(m_pMainPsnNodeForSync->UpdatePartPdmNodeStatus(spIPdmNodeOnPart),
                 "m_pMainPsnNodeForSync->UpdatePartPdmNodeStatus");
  } else if (m_usCorrespondingPartPdmClassName.IsNull()) {
    // The part class the run planned for the product (the PDM node type the user set, or the one
    // derived for it) is the class of the new part; the file type's default only when the record
    // names no part class of the schema.
    CATUnicodeString usPlanned;
    QKT_CHECK_HR(m_pMainPsnNodeForSync->GetCorrespondingPartPdmClassName(&usPlanned),
                 "m_pMainPsnNodeForSync->GetCorrespondingPartPdmClassName");
    CATListValCATUnicodeString PartClassNames;
    QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&PartClassNames), "QKTSchemaUtil::GetPartClassNames");
    if (usPlanned.IsNull() || !PartClassNames.Locate(usPlanned))
      QKT_CHECK_HR(m_pMainPsnNodeForSync->SetCorrespondingPartPdmClassNameToDefault(),
                   "m_pMainPsnNodeForSync->SetCorrespondingPartPdmClassNameToDefault");
    QKT_CHECK_HR(m_pMainPsnNodeForSync->GetCorrespondingPartPdmClassName(&m_usCorrespondingPartPdmClassName),
                 "m_pMainPsnNodeForSync->GetCorrespondingPartPdmClassName");
  } else {
    QKT_CHECK_HR(m_pMainPsnNodeForSync->SetCorrespondingPartPdmClassName(m_usCorrespondingPartPdmClassName),
                 "m_pMainPsnNodeForSync->SetCorrespondingPartPdmClassName");
  }
  QKT_RETURN_OK;
}

void QKTCreateClassAttrsDialog::BuildTitle() {
  if (m_pCurrentSynchronizePartState && m_CreationType != REGISTER_OBJECT) {
    const CATUnicodeString usPartNumber = m_pCurrentSynchronizePartState->GetPartNumber();
    SetTitle(CATMsgCatalog::BuildMessage(kClassAttrsSyncCatalog, "QKTCreateClassAttrsDialog.PartNumberTitle", &usPartNumber, 1,
                                         "QKTCreateClassAttrsDialog.PartNumberTitle"));
    unsigned char bDialogToUserNeeded = 0;
    CATUnicodeString usClassNeedingCreateDialog;
    CATListValCATUnicodeString AttrNames, AttrValues;
    QKT_CHECK_HR_THROW(m_pCurrentSynchronizePartState->GetDialogToUserInfo(&bDialogToUserNeeded,
                                                                          &usClassNeedingCreateDialog, &AttrNames,
                                                                          &AttrValues),
                       "m_pCurrentSynchronizePartState->GetDialogToUserInfo");
    QKT_ASSERT_THROW(usClassNeedingCreateDialog == m_usInternalClassName);
    QKT_CHECK_HR_THROW(m_pFormAttrListCont->SetDialogAttributeValues(AttrNames, AttrValues),
                       "m_pFormAttrListCont->SetDialogAttributeValues");
    return;
  }
  SetTitle(CATMsgCatalog::BuildMessage(kClassAttrsSyncCatalog, "QKTCreateClassAttrsDialog.DefaultTitle", nullptr, 0,
                                       "QKTCreateClassAttrsDialog.DefaultTitle"));
}

HRESULT QKTCreateClassAttrsDialog::OpenForSynchronization(const QKTSyncClassAttrsRequest& iRequest,
                                                          const QKTUpdateRunHandle& iRun,
                                                          QKTCreateClassAttrsDialog** oppDialog) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::OpenForSynchronization", 0);
  QKT_ASSERT(iRun != nullptr);
  QKT_CHECK_HR(iRun->CheckNotEnded(), "iRun->CheckNotEnded");
  // A part that already exists (not a duplicate's source) gets at once the register dialog that
  // choosing it would put in place of the first one; it is built here directly, so that nothing
  // is replaced while the synchronization is still opening its dialog.
  const bool bExistingPart = iRequest.m_spIPdmNodeOnPart != NULL_var && !iRequest.m_bFromDuplicateSource;
  const QKTCreationType Type =
      bExistingPart || iRequest.m_usPdmClassName.IsNull() ? REGISTER_OBJECT : CREATE_OBJECT;
  QKTCreateClassAttrsDialog* pDialog =
      new QKTCreateClassAttrsDialog(bExistingPart ? CATUnicodeString() : iRequest.m_usPdmClassName, Type,
                                    QKTIRepNode_var(), QKTIRepNode_var(), nullptr);
  HRESULT hr = pDialog->SetSynchronizeInformation(iRun, bExistingPart ? iRequest.m_spIPdmNodeOnPart : QKTIPdmNode_var());
  if (FAILED(hr)) {
    CATDialog::Destroy(pDialog);
    return QKTReturnFailedCall(hr, "pDialog->SetSynchronizeInformation", __LINE__, __FILE__);
  }
  pDialog->Build();
  if (pDialog->IsDestructionRequested()) {
    // Build showed why (the one report of this failure); the transaction waits for nobody now.
    // S_FALSE tells the synchronization that no dialog opened and that the user knows why.
    pDialog->RetireFromSynchronization();
    QKT_CHECK_HR(iRun->CancelCurrentTransaction(), "iRun->CancelCurrentTransaction");
    return S_FALSE;
  }
  if (bExistingPart && iRequest.m_spIPdmNodeOnValues != NULL_var) {
    // The register form takes the values node's values; the dialog stays as built without them.
    QKT_CHECK_HR_TRACE(pDialog->UpdateFromPdmNodes(iRequest.m_spIPdmNodeOnValues, QKTIPdmNode_var()),
                       "pDialog->UpdateFromPdmNodes");
  } else if (iRequest.m_bFromDuplicateSource) {
    // A duplicate: the source's file fills the register form, its part the part form; what the
    // two forms share is the duplicate's and follows the part form.
    QKT_CHECK_HR_TRACE(pDialog->UpdateFromPdmNodes(iRequest.m_spIPdmNodeOnValues, iRequest.m_spIPdmNodeOnPart),
                       "pDialog->UpdateFromPdmNodes");
    QKT_CHECK_HR_TRACE(pDialog->ProposeDuplicatePartValuesForFile(), "pDialog->ProposeDuplicatePartValuesForFile");
  } else if (bExistingPart) {
    // The part is in the PDM already (a new drawing's, say): its form shows the part's values,
    // which nobody has to type again.
    QKT_CHECK_HR_TRACE(pDialog->UpdateFromPdmNodes(QKTIPdmNode_var(), iRequest.m_spIPdmNodeOnPart),
                       "pDialog->UpdateFromPdmNodes");
  }
  pDialog->SetVisibility(CATDlgShow);
  if (oppDialog) *oppDialog = pDialog;
  QKT_RETURN_OK;
}

QKTCreateClassAttrsDialog* QKTCreateClassAttrsDialog::UpdateFromPdmNodeAtSync(const QKTIPdmNode_var& ispIPdmNodeOnPart,
                                                                             const QKTIPdmNode_var& ispIPdmNodeForValues) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::UpdateFromPdmNodeAtSync", 0);
  return ReplaceForSynchronization(CATUnicodeString(), ispIPdmNodeOnPart, ispIPdmNodeForValues);
}

QKTCreateClassAttrsDialog* QKTCreateClassAttrsDialog::UpdatePartClassAttributes(const CATUnicodeString& usPartPdmClassName) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::UpdatePartClassAttributes", 0);
  return ReplaceForSynchronization(usPartPdmClassName, QKTIPdmNode_var(), QKTIPdmNode_var());
}

QKTCreateClassAttrsDialog* QKTCreateClassAttrsDialog::ReplaceForSynchronization(
    const CATUnicodeString& usPartPdmClassName, const QKTIPdmNode_var& spIPdmNodeOnPart,
    const QKTIPdmNode_var& spIPdmNodeForValues) {
  QKTCreateClassAttrsDialog* pNew = nullptr;
  CATTry {
    QKT_ASSERT_THROW(m_spRun != nullptr);
    QKT_CHECK_HR_THROW(m_spRun->CheckNotEnded(), "m_spRun->CheckNotEnded");
    pNew = new QKTCreateClassAttrsDialog("", REGISTER_OBJECT, QKTIRepNode_var(), QKTIRepNode_var(), nullptr);
    pNew->m_usCorrespondingPartPdmClassName = usPartPdmClassName;
    QKT_CHECK_HR_THROW(pNew->SetSynchronizeInformation(m_spRun, spIPdmNodeOnPart),
                       "pCreateClassAttrsDialog->SetSynchronizeInformation");
    pNew->m_SelectedIndex = m_SelectedIndex;
    pNew->Build();
    QKT_ASSERT_THROW(!pNew->IsDestructionRequested());
    pNew->SetVisibility(CATDlgShow);
    if (spIPdmNodeForValues != NULL_var) {
      // The new dialog stays as built when its register form cannot take the values.
      QKT_CHECK_HR_TRACE(pNew->UpdateFromPdmNodes(spIPdmNodeForValues, QKTIPdmNode_var()),
                         "pCreateClassAttrsDialog->UpdateFromPdmNodes");
    }
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    // No dialog answers the transaction any more: it is cancelled as Cancel does, so that the
    // synchronization does not wait for ever.
    if (pNew) {
      pNew->m_spRun.reset();
      pNew->RetireFromSynchronization();
      pNew->RequestDelayedDestruction();
      pNew = nullptr;
    }
    HRESULT hr = CancelSynchronization();
    if (FAILED(hr)) {
      CATError* pCancelError = CATError::CATGetLastError(hr);
      if (pCancelError) QKT_SHOW_FAILURE(pCancelError);
    }
  }
  CATEndTry;
  // This dialog retires either way; its pickers serve the successor, or close.
  QKTPartPickerSeam::OpenerReplaced(this, pNew);
  m_spRun.reset();
  RequestDelayedDestruction();
  return pNew;
}

HRESULT QKTCreateClassAttrsDialog::ProposeDuplicatePartValuesForFile() {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::ProposeDuplicatePartValuesForFile", 0);
  m_DuplicateFileNames.RemoveAll();
  m_DuplicateFileProposals.RemoveAll();
  if (!m_pFormAttrListCont || !m_pCorrespondingPartFormAttrListCont) QKT_RETURN_OK;
  CATListValCATUnicodeString PartNames, PartValues, FileNames, FileValues, SharedNames, SharedValues;
  QKT_CHECK_HR(m_pCorrespondingPartFormAttrListCont->GetDialogAttributeValues(&PartNames, &PartValues),
               "m_pCorrespondingPartFormAttrListCont->GetDialogAttributeValues");
  QKT_CHECK_HR(m_pFormAttrListCont->GetDialogAttributeValues(&FileNames, &FileValues),
               "m_pFormAttrListCont->GetDialogAttributeValues");
  for (int i = 1; i <= FileNames.Size(); i++) {
    const int Part = PartNames.Locate(FileNames[i]);
    if (Part <= 0 || Part > PartValues.Size()) continue;
    SharedNames.Append(FileNames[i]);
    SharedValues.Append(PartValues[Part]);
  }
  // A value the file form cannot take leaves its field as the source's file filled it.
  QKT_CHECK_HR_TRACE(m_pFormAttrListCont->SetDialogAttributeValues(SharedNames, SharedValues),
                     "m_pFormAttrListCont->SetDialogAttributeValues");
  QKT_CHECK_HR(m_pFormAttrListCont->GetDialogAttributeValues(&m_DuplicateFileNames, &m_DuplicateFileProposals),
               "m_pFormAttrListCont->GetDialogAttributeValues");
  QKT_RETURN_OK;
}

HRESULT QKTCreateClassAttrsDialog::TakeDuplicatePartValuesForFile() {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::TakeDuplicatePartValuesForFile", 0);
  if (m_DuplicateFileNames.Size() == 0 || !m_pFormAttrListCont || !m_pCorrespondingPartFormAttrListCont) QKT_RETURN_OK;
  CATListValCATUnicodeString PartNames, PartValues, FileNames, FileValues, TakenNames, TakenValues;
  if (!ShownFormValues(m_pCorrespondingPartFormAttrListCont, &PartNames, &PartValues) ||
      !ShownFormValues(m_pFormAttrListCont, &FileNames, &FileValues))
    QKT_RETURN_OK;
  for (int i = 1; i <= FileNames.Size() && i <= FileValues.Size(); i++) {
    const int Proposed = m_DuplicateFileNames.Locate(FileNames[i]);
    const int Part = PartNames.Locate(FileNames[i]);
    // A field the user typed in keeps what was typed.
    if (Proposed <= 0 || Proposed > m_DuplicateFileProposals.Size() || m_DuplicateFileProposals[Proposed] != FileValues[i])
      continue;
    if (Part <= 0 || Part > PartValues.Size() || PartValues[Part] == FileValues[i]) continue;
    TakenNames.Append(FileNames[i]);
    TakenValues.Append(PartValues[Part]);
  }
  if (TakenNames.Size() == 0) QKT_RETURN_OK;
  QKT_CHECK_HR(m_pFormAttrListCont->SetDialogAttributeValues(TakenNames, TakenValues),
               "m_pFormAttrListCont->SetDialogAttributeValues");
  // What the file form shows now is what the user sees handed over: a second OK (after a check
  // refused the first) treats it as proposed.
  QKT_CHECK_HR(m_pFormAttrListCont->GetDialogAttributeValues(&m_DuplicateFileNames, &m_DuplicateFileProposals),
               "m_pFormAttrListCont->GetDialogAttributeValues");
  QKT_RETURN_OK;
}

HRESULT QKTCreateClassAttrsDialog::WriteDialogXmlStringsToSynchronizePartState() {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::WriteDialogXmlStringsToSynchronizePartState", 0);
  CATUnicodeString usDialog1, usDialog2;
  QKT_CHECK_HR(ToXml(&usDialog1, &usDialog2), "ToXml");
  bool bDialog1Stored = false;
  if (m_pAuxPsnNodesForSync && m_pAuxPsnNodesForSync->Size() > 0) {
    QKT_CHECK_HR((*m_pAuxPsnNodesForSync)[1]->SetDialogXmlString(usDialog1), "SetDialogXmlString");
    bDialog1Stored = true;
  } else if (m_pAuxDrwNodesForSync && m_pAuxDrwNodesForSync->Size() > 0) {
    QKT_CHECK_HR((*m_pAuxDrwNodesForSync)[1]->SetDialogXmlString(usDialog1), "SetDialogXmlString");
    bDialog1Stored = true;
  }
  if (m_pMainPsnNodeForSync) {
    CATUnicodeString usMain = usDialog2;
    if (!bDialog1Stored) usMain.Append(usDialog1);
    QKT_CHECK_HR(m_pMainPsnNodeForSync->SetDialogXmlString(usMain), "m_pMainPsnNodeForSync->SetDialogXmlString");
  }
  QKT_RETURN_OK;
}

HRESULT QKTCreateClassAttrsDialog::HandOverToSynchronization() {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::HandOverToSynchronization", 0);
  // A finished run refuses the answer before anything is written.
  QKT_CHECK_HR(m_spRun->CheckNotEnded(), "m_spRun->CheckNotEnded");
  // S1. The part numbers of the parents of the product whose file is to be uploaded.
  CATUnicodeString usParentPartNumber1, usParentPartNumber2;
  if (m_pCurrentSynchronizePartState) {
    unsigned char bNeedsToBeUploaded = 0;
    CATUnicodeString usPsnNodePartNumber;
    CATIProduct_var spIProductOnPsnNode;
    if (SUCCEEDED(m_pCurrentSynchronizePartState->PsnNodeFileNeedsToBeUploaded(&bNeedsToBeUploaded, &usPsnNodePartNumber,
                                                                               &spIProductOnPsnNode)) &&
        spIProductOnPsnNode != NULL_var) {
      QKTIPsnNode_var spIPsnNode = spIProductOnPsnNode;
      QKT_CHECK_VAR(spIPsnNode);
      CATIProduct_var spIProductOnFather;
      if (SUCCEEDED(spIPsnNode->GetFatherProduct(&spIProductOnFather, TRUE)) && spIProductOnFather != NULL_var)
        usParentPartNumber1 = spIProductOnFather->GetPartNumber();
      spIProductOnFather = NULL_var;
      if (SUCCEEDED(spIPsnNode->GetFatherProduct(&spIProductOnFather, FALSE)) && spIProductOnFather != NULL_var)
        usParentPartNumber2 = spIProductOnFather->GetPartNumber();
    }
  }
  // S2.
  QKT_ASSERT(m_pFormAttrListCont);
  // S3. A part number equal to a parent's that was found; a parent not found compares with
  // nothing, so an empty field is not refused for it.
  if (!usParentPartNumber1.IsNull() || !usParentPartNumber2.IsNull()) {
    CATListPtrQKTDialogElementContainer PartNumberElements;
    if (SUCCEEDED(m_pFormAttrListCont->GetSpecialDialogElements(QKTSpecialAttrPartNumber, 1, &PartNumberElements, ""))) {
      for (int i = 1; i <= PartNumberElements.Size(); i++) {
        QKTDialogElementContainer* pElement = PartNumberElements[i];
        if (!pElement) continue;
        const CATUnicodeString usValue = pElement->GetValue();
        if ((!usParentPartNumber1.IsNull() && usValue == usParentPartNumber1) ||
            (!usParentPartNumber2.IsNull() && usValue == usParentPartNumber2))
          QKT_RETURN_ERROR(QKTMessageUtil::AttributeValueEqualToParentPartNumberError(pElement->GetName(), usValue));
      }
    }
  }
  // S4.
  if (m_CreationType != REGISTER_OBJECT) {
    CATListValCATUnicodeString AttrNames, AttrValues;
    QKT_CHECK_HR(m_pFormAttrListCont->GetDialogAttributeValues(&AttrNames, &AttrValues),
                 "m_pFormAttrListCont->GetDialogAttributeValues");
    QKT_CHECK_HR(m_spRun->SetDialogFromUserAttributes(AttrNames, AttrValues), "m_spRun->SetDialogFromUserAttributes");
  } else {
    QKT_ASSERT(m_pCurrentSynchronizePartState != NULL);
    QKT_CHECK_HR(WriteDialogXmlStringsToSynchronizePartState(), "WriteDialogXmlStringsToSynchronizePartState");
    m_pCurrentSynchronizePartState->SetTransactionStatus(QKT_TRANSACTION_STATUS_WORKING);
  }
  // S5. A duplicate's post-update actions, when both its source nodes are known.
  QKTIPdmNode_var spSourcePart, spSourceFile;
  (void)QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spSourcePart, &spSourceFile, NULL, NULL);  // always succeeds
  if (spSourcePart != NULL_var && spSourceFile != NULL_var)
    QKT_CHECK_HR(QKTGlobVarsUtil::SetPerformPostUpdateActions(TRUE), "QKTGlobVarsUtil::SetPerformPostUpdateActions");
  // S6. The synchronization goes on with the transaction.
  QKT_CHECK_HR(m_spRun->ContinueProcessing(), "m_spRun->ContinueProcessing");
  QKT_RETURN_OK;
}

HRESULT QKTCreateClassAttrsDialog::CancelSynchronization() {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::CancelSynchronization", 0);
  if (!m_spRun) QKT_RETURN_OK;
  QKT_CHECK_HR(m_spRun->CancelCurrentTransaction(), "m_spRun->CancelCurrentTransaction");
  QKT_CHECK_HR(m_spRun->ContinueProcessing(), "m_spRun->ContinueProcessing");
  QKT_RETURN_OK;
}

void QKTCreateClassAttrsDialog::RetireFromSynchronization() {
  QKTPartPickerSeam::OpenerEnded(this);
  m_spRun.reset();
  m_pCurrentSynchronizePartState = nullptr;
  m_pMainPsnNodeForSync = nullptr;
  m_pAuxPsnNodesForSync = m_pAuxDrwNodesForSync = nullptr;
}
