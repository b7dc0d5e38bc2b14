// The information list dialog: 17 lists of texts, shown in sections with a result picture.
#include "QKTInfoListDialog.h"

#include "CATApplicationFrame.h"
#include "CATDlgEditor.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmMessage.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSynchronizePartState.h"
#include "QKTTraceUtil.h"
#include "QKTUIDialogSeams.h"

namespace {

const char* const kCatalog = "QKTInfoListDialog";

CATUnicodeString CatalogText(const char* iCatalog, const std::string& iKey) {
  return CATMsgCatalog::BuildMessage(iCatalog, iKey.c_str(), NULL, 0, "");
}

// What the editor shows of an entry: on one line, without the markers of the server's texts.
CATUnicodeString DisplayLine(const CATUnicodeString& iusEntry) {
  const std::string& text = iusEntry.StdString();
  // Most entries hold no marker: they are shown as they are, without a copy being rebuilt.
  if (text.find_first_of("\n@<") == std::string::npos) return iusEntry;
  // A newline or an "@EOL@" becomes one blank; the two detail tags are dropped and the text
  // between them stays. For example, "a@EOL@b<qmex:detail>c</qmex:detail>" gives "a bc". The
  // stored entry is not changed, so the duplicate tests keep working on the raw text.
  std::string out;
  out.reserve(text.size());
  static const std::string kEol = "@EOL@", kOpen = "<qmex:detail>", kClose = "</qmex:detail>";
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      out += ' ';
      ++i;
    } else if (text.compare(i, kEol.size(), kEol) == 0) {
      out += ' ';
      i += kEol.size();
    } else if (text.compare(i, kOpen.size(), kOpen) == 0) {
      i += kOpen.size();
    } else if (text.compare(i, kClose.size(), kClose) == 0) {
      i += kClose.size();
    } else {
      // An '@' or '<' that starts none of the markers is copied like other characters. Each branch
      // moves i forward by at least one, so the loop ends.
      out += text[i++];
    }
  }
  return CATUnicodeString(out.c_str());
}

}  // namespace

// m_Index maps the hash of a text to its position in m_Texts, counted from 1, which spares a walk
// through the list. Different texts can share a hash, so each candidate is still compared in full.
bool QKTInfoListSection::Contains(const CATUnicodeString& iusText) const {
  const auto range = m_Index.equal_range(std::hash<std::string>()(iusText.StdString()));
  for (auto it = range.first; it != range.second; ++it)
    if (m_Texts[it->second].StdString() == iusText.StdString()) return true;
  return false;
}

void QKTInfoListSection::Append(const CATUnicodeString& iusText) {
  m_Texts.Append(iusText);
  // Taken after the text has been appended, when Size() is the position of the new text itself:
  // the first text gets 1.
  m_Index.emplace(std::hash<std::string>()(iusText.StdString()), m_Texts.Size());
}

// An empty text skips the duplicate test, so blank lines may repeat. Other texts are kept once, at
// the place where they first came in; the comparison is exact, including case.
void QKTInfoListSection::AppendOnce(const CATUnicodeString& iusText) {
  if (iusText.GetLengthInChar() == 0 || !Contains(iusText)) Append(iusText);
}

// Removes each entry equal to the text and keeps the order of the rest. Removal shifts the
// positions behind it, so the section is rebuilt: without b, the list a, b, c has c at position 2
// where it was 3. An unknown text returns early and changes nothing.
void QKTInfoListSection::Remove(const CATUnicodeString& iusText) {
  if (!Contains(iusText)) return;
  CATListValCATUnicodeString Kept;
  for (int i = 1; i <= m_Texts.Size(); ++i)
    if (m_Texts[i].StdString() != iusText.StdString()) Kept.Append(m_Texts[i]);
  Clear();
  for (int i = 1; i <= Kept.Size(); ++i) Append(Kept[i]);
}

// The texts and the index have to be cleared together, as a left-over index entry would point to a
// position that no longer exists.
void QKTInfoListSection::Clear() {
  m_Texts.RemoveAll();
  m_Index.clear();
}

// Adding texts touches only the sections, so they can be filled before Build has made the widgets.
// Show is what needs the editor and the labels.
QKTInfoListDialog::QKTInfoListDialog()
    : QKTDialog(CATApplicationFrame::GetFrame() ? CATApplicationFrame::GetFrame()->GetApplicationDocument() : NULL,
                "QKTInfoListDialog", 0x10000201),
      m_pInformationListEditor(NULL),
      m_pStatusPictureLabel(NULL),
      m_pStatusEmptyLabel(NULL),
      m_pStatusMessageLabel(NULL),
      m_bHasWarnings(0),
      m_bHasErrors(0),
      m_bShowDialogDisabled(0) {}

// The holder must never hand out a dialog that is gone, however it went.
QKTInfoListDialog::~QKTInfoListDialog() { QKTUIDialogSeams::InfoListDialogDestroyed(this); }

// Levels from 1 on go to QKTDialog with one taken off: level 1 arrives there as 0 and gives
// "QKTDialog", level 2 arrives as 1 and moves on to level 0 of CATDlgDialog.
CATString QKTInfoListDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTInfoListDialog";
  return QKTDialog::GetResourceFilename(iLevel - 1);
}

// Places the editor above a result area with a picture, an empty label and a message. Show later
// sets the picture and the message to match the outcome and changes their visibility. A failure is
// prompted and not returned, so the widget pointers may still be null afterwards; Show checks
// those it uses.
void QKTInfoListDialog::Build() {
  QKTDebugUtil debug("QKTInfoListDialog::Build", 0);
  CATTry {
    CATDlgFrame* pOuterFrame = new CATDlgFrame(this, CatalogText(kCatalog, "QKTInfoListDialog.FrameTitle").StdString(), 1);
    pOuterFrame->SetGridConstraints(0, 0, 1, 1, 30);

    m_pInformationListEditor = new CATDlgEditor(pOuterFrame, "InformationList", 0x4080000);
    m_pInformationListEditor->SetGridConstraints(0, 0, 1, 1, 30);
    m_pInformationListEditor->SetVisibleTextHeight(10);
    m_pInformationListEditor->SetVisibleTextWidth(80);
    m_pInformationListEditor->SetSensitivity(8);

    CATDlgFrame* pResultFrame = new CATDlgFrame(pOuterFrame, "ResultFrame", 0xC0001);
    pResultFrame->SetGridConstraints(1, 0, 1, 1, 98);
    CATDlgFrame* pPictureFrame = new CATDlgFrame(pResultFrame, "ResultPictureFrame", 0xC0001);
    pPictureFrame->SetGridConstraints(0, 0, 1, 2, 126);
    m_pStatusPictureLabel = new CATDlgLabel(pPictureFrame, "ActionResultPicture", 0x80000);
    m_pStatusPictureLabel->SetGridConstraints(0, 0, 1, 1, 98);
    m_pStatusPictureLabel->SetIconName("ActionResult_Success", "", "", "");
    m_pStatusPictureLabel->SetVisibility(4);

    CATDlgFrame* pEmptyFrame = new CATDlgFrame(pResultFrame, "ActionResultEmptyFrame", 0xC0001);
    pEmptyFrame->SetGridConstraints(0, 1, 1, 1, 98);
    m_pStatusEmptyLabel = new CATDlgLabel(pEmptyFrame, "ActionResultEmpty", 0x80000);
    m_pStatusEmptyLabel->SetGridConstraints(0, 0, 1, 1, 98);
    m_pStatusEmptyLabel->SetVisibility(4);

    CATDlgFrame* pMessageFrame = new CATDlgFrame(pResultFrame, "ActionResultMessageFrame", 0xC0001);
    pMessageFrame->SetGridConstraints(1, 1, 1, 1, 98);
    m_pStatusMessageLabel = new CATDlgLabel(pMessageFrame, "ActionResultMessage", 0x80000);
    m_pStatusMessageLabel->SetGridConstraints(0, 0, 1, 1, 98);
    m_pStatusMessageLabel->SetVisibility(4);

    for (CATNotification* pClose : {GetDiaCLOSENotification(), GetWindCloseNotification()})
      AddCallbackId(AddAnalyseNotificationCB(this, pClose, (CATCommandMethod)&QKTInfoListDialog::OnWindowCloseCallback, NULL));
  }
  CATCatch(CATError, pError) { QKT_PROMPT_CAUGHT_ERROR(pError); }
  CATEndTry;
}

// Leaves the removal to the global object, through DeleteInfoListDialog, instead of requesting its
// own destruction as the other dialogs do. The editor is emptied beforehand, and it may be null
// here if Build failed.
void QKTInfoListDialog::OnWindowCloseCallback(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTInfoListDialog::OnWindowCloseCallback", 0);
  if (m_pInformationListEditor) m_pInformationListEditor->ClearLine(-1);
  CATTry {
    QKTIGlobal_var spIGlobal;
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
    QKT_CHECK_HR_THROW(spIGlobal->DeleteInfoListDialog(), "spIGlobal->DeleteInfoListDialog");
  }
  // The list itself is what failed here: the error goes to a box of its own.
  CATCatch(CATError, pError) { QKT_PROMPT_CAUGHT_ERROR(pError); }
  CATEndTry;
}

// ---- Adding texts ---------------------------------------------------------------------------

HRESULT QKTInfoListDialog::AddMessageToList(const CATUnicodeString& iusText, QKTInfoListSection* pListOfMessages) {
  // The section is the caller's choice; AppendOnce then decides whether the text is new to it.
  QKT_ASSERT(pListOfMessages != NULL);
  pListOfMessages->AppendOnce(iusText);
  return S_OK;
}

// AddMessage looks into this section before it lists an error, so a text that is to appear as a
// SOAP response error alone has to be added here first. Like the other adders, this changes the
// section and not the editor; the window follows at the next Show.
HRESULT QKTInfoListDialog::AddSoapResponseError(const CATUnicodeString& iusText) {
  m_SoapResponseErrorNlsMessages.AppendOnce(iusText);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddDownloadedFile(const CATUnicodeString& iusFileName) {
  m_DownloadedFiles.AppendOnce(iusFileName);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddFileAlreadyInLocalDir(const CATUnicodeString& iusFileName) {
  m_FilesAlreadyInLocalDir.AppendOnce(iusFileName);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddFileOpenedInCatia(const CATUnicodeString& iusFileName) {
  m_FilesOpenedInCatia.AppendOnce(iusFileName);
  return S_OK;
}

// The name has to equal the added one exactly. A name that is not listed is no failure and also
// answers S_OK.
HRESULT QKTInfoListDialog::RemoveFileOpenedInCatia(const CATUnicodeString& iusFileName) {
  m_FilesOpenedInCatia.Remove(iusFileName);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddDocumentCouldNotBeSaved(const CATUnicodeString& iusDocumentName) {
  m_DocumentsThatCouldNotBeSaved.AppendOnce(iusDocumentName);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddUploadedFile(const CATUnicodeString& iusFileName) {
  m_UploadedFiles.AppendOnce(iusFileName);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddDeletedNode(const CATUnicodeString& iusNode) {
  m_DeletedNodes.AppendOnce(iusNode);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddCouldNotDownloadFile(const CATUnicodeString& iusFileName,
                                                   const CATUnicodeString& iusReason) {
  // The duplicate test covers the name together with the reason. The entries "a ( x )" and "a ( y
  // )" are therefore both listed, while a second "a ( x )" is dropped.
  CATUnicodeString usEntry = iusFileName;
  if (iusReason.GetLengthInChar() > 0) usEntry = iusFileName + " ( " + iusReason + " )";
  if (!m_NotDownloadedFiles.Contains(usEntry)) m_NotDownloadedFiles.Append(usEntry);
  return S_OK;
}

// The test looks for the bare name: a file listed once stays listed with its first reason.
HRESULT QKTInfoListDialog::AddFileUploadFailed(const CATUnicodeString& iusFileName,
                                               const CATUnicodeString& iusReason) {
  if (m_UploadFailedFiles.Contains(iusFileName)) return S_OK;
  CATUnicodeString usEntry = iusFileName;
  if (iusReason.GetLengthInChar() > 0) usEntry = iusFileName + " (" + iusReason + ")";
  m_UploadFailedFiles.Append(usEntry);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddCouldNotDeleteNode(const CATUnicodeString& iusNode, const CATUnicodeString& iusReason) {
  if (m_NodesNotDeleted.Contains(iusNode)) return S_OK;
  m_NodesNotDeleted.Append(iusNode + " " + iusReason);
  return S_OK;
}

HRESULT QKTInfoListDialog::AddUpdatedPdmNode(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTInfoListDialog::AddUpdatedPdmNode", 0);
  QKTIPdmNode_var spIPdmNode = ispIPdmNode;
  QKT_CHECK_VAR(spIPdmNode);
  CATUnicodeString usDescription, usClass;
  QKT_CHECK_HR(spIPdmNode->GetDescriptionString(&usDescription), "spIPdmNode->GetDescriptionString");
  QKT_CHECK_HR(QKTSchemaUtil::GetNlsClassName(spIPdmNode, &usClass), "QKTSchemaUtil::GetNlsClassName");
  // The class name is part of the entry, so two nodes with the same description but different
  // classes are both listed.
  m_UpdatedPdmNodes.AppendOnce(usDescription + "  (" + usClass + ")");
  QKT_RETURN_OK;
}

HRESULT QKTInfoListDialog::AddPdmNodeUpdateFailed(const QKTIPdmNode_var& ispIPdmNode,
                                                  const CATUnicodeString& iusReason) {
  QKTDebugUtil debug("QKTInfoListDialog::AddPdmNodeUpdateFailed", 0);
  QKTIPdmNode_var spIPdmNode = ispIPdmNode;
  QKT_CHECK_VAR(spIPdmNode);
  CATUnicodeString usDescription;
  QKT_CHECK_HR(spIPdmNode->GetDescriptionString(&usDescription), "spIPdmNode->GetDescriptionString");
  // The reason is part of the entry: a node that fails for two reasons is listed twice, and a
  // repeated reason adds nothing.
  m_FailedPdmNodeUpdates.AppendOnce(usDescription + ": " + iusReason);
  QKT_RETURN_OK;
}

HRESULT QKTInfoListDialog::AddUploadedFile(const CATBaseUnknown_var& ispBaseUnknownOnCatiaFileNode) {
  QKTDebugUtil debug("QKTInfoListDialog::AddUploadedFile", 0);
  // The assignment asks the object for its QKTIPdmNode interface. An object without it leaves the
  // pointer null, which the next line turns into a failure.
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode = ispBaseUnknownOnCatiaFileNode;
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  CATUnicodeString usInfo, usName;
  HRESULT hr = QKTInfoUtil::GetPdmFileObjInfo(spIPdmNodeOnCatiaFileNode, &usInfo, &usName);
  // The name is cut at the first "/", so a text without one is treated as a failure; its negative
  // search result would be no usable length.
  if (SUCCEEDED(hr) && usInfo.SearchSubString("/") < 0) hr = E_FAIL;
  QKT_CHECK_HR(hr, "QKTInfoUtil::GetPdmFileObjInfo");
  // The position of the "/" equals the number of characters before it: "doc1/x" has it at 4, and
  // SubString(0, 4) gives "doc1".
  const CATUnicodeString usObjName = usInfo.SubString(0, usInfo.SearchSubString("/"));
  QKT_CHECK_HR(AddUploadedFile(usObjName), "AddUploadedFile");
  QKT_RETURN_OK;
}

HRESULT QKTInfoListDialog::AddFileUploadFailed(const QKTIPdmObjNode_var& ispIPdmObjNodeOnCatiaFile) {
  QKTDebugUtil debug("QKTInfoListDialog::AddFileUploadFailed", 0);
  CATUnicodeString usFileName;
  // The file name is the one output wanted here; the others are declined with NULL.
  QKT_CHECK_HR(QKTPdmGraphUtil::GetCatiaFileNodeInformation(ispIPdmObjNodeOnCatiaFile, &usFileName, NULL, NULL, NULL,
                                                            NULL),
               "QKTPdmGraphUtil::GetCatiaFileNodeInformation");
  // With no reason given, the entry is the bare file name, which the test in the text version
  // finds when the same file is reported again.
  QKT_CHECK_HR(AddFileUploadFailed(usFileName, CATUnicodeString()), "AddFileUploadFailed");
  QKT_RETURN_OK;
}

// ---- Adding messages ------------------------------------------------------------------------

HRESULT QKTInfoListDialog::AddMessage(CATError* pMessage) {
  QKTDebugUtil debug("QKTInfoListDialog::AddMessage", 0);
  QKT_ASSERT(pMessage != NULL);
  // The kind of the error chooses the section. One that is none of the three QKT kinds stays with
  // the internal errors. Just the text is kept, and pMessage is not released here, so the caller's
  // reference remains the caller's.
  QKTInfoListSection* pList = &m_InternalErrorMessages;
  if (pMessage->IsAKindOf("QKTError")) {
    // Reported already as a SOAP response error: listed once, in that section, as a text error.
    if (m_SoapResponseErrorNlsMessages.Contains(pMessage->GetNLSMessage())) QKT_RETURN_OK;
    pList = &m_UserErrorNlsMessages;
  } else if (pMessage->IsAKindOf("QKTWarning"))
    pList = &m_UserWarningNlsMessages;
  else if (pMessage->IsAKindOf("QKTInformation"))
    pList = &m_UserInformationNlsMessages;
  QKT_CHECK_HR(AddMessageToList(pMessage->GetNLSMessage(), pList), "AddMessageToList");
  QKT_RETURN_OK;
}

HRESULT QKTInfoListDialog::AddMessage(const CATUnicodeString& iusText, const QKTInfoListMessageKind& iKind) {
  QKTDebugUtil debug("QKTInfoListDialog::AddMessage", 0);
  QKTInfoListSection* pList = &m_InternalErrorMessages;
  // A value outside the three kinds reaches the default branch and keeps the internal error
  // section set above, so an unknown kind is still listed.
  switch (static_cast<int>(iKind)) {
    case QKTInfoListMessageKind_Error:
      // Reported already as a SOAP response error: listed once, in that section.
      if (m_SoapResponseErrorNlsMessages.Contains(iusText)) QKT_RETURN_OK;
      pList = &m_UserErrorNlsMessages;
      break;
    case QKTInfoListMessageKind_Warning:
      pList = &m_UserWarningNlsMessages;
      break;
    case QKTInfoListMessageKind_Information:
      pList = &m_UserInformationNlsMessages;
      break;
    default:
      break;
  }
  QKT_CHECK_HR(AddMessageToList(iusText, pList), "AddMessageToList");
  QKT_RETURN_OK;
}

HRESULT QKTInfoListDialog::AddMessageFromPdm(const QKTPdmMessage& iPdmMessage) {
  QKTDebugUtil debug("QKTInfoListDialog::AddMessageFromPdm", 0);
  CATError* pMessage = QKTMessageUtil::MessageFromPdm(iPdmMessage);
  // No message object means that there is nothing to list, which is not a failure.
  if (!pMessage) QKT_RETURN_OK;
  // The severity is recorded in the flags because all these texts share one section, from which
  // Show could not tell an error from an information. This happens before the duplicate test, so a
  // repeated text still counts.
  if (pMessage->IsAKindOf("QKTWarning")) m_bHasWarnings = 1;
  if (pMessage->IsAKindOf("QKTError")) m_bHasErrors = 1;
  const CATUnicodeString usText = pMessage->GetNLSMessage();
  // The text has been copied out by now; pMessage must not be used after this line.
  pMessage->Release();
  if (!m_MessagesFromPdm.Contains(usText)) m_MessagesFromPdm.Append(usText);
  QKT_RETURN_OK;
}

HRESULT QKTInfoListDialog::AddMessagesFromPdm(const CATListValQKTPdmMessage& iPdmMessages) {
  QKTDebugUtil debug("QKTInfoListDialog::AddMessagesFromPdm", 0);
  if (iPdmMessages.Size() == 0) QKT_RETURN_OK;
  // A blank line sets this batch apart from the messages before it. An empty batch has already
  // returned and leaves none.
  m_MessagesFromPdm.Append(CATUnicodeString());
  // The first message that fails ends the loop, and those before it stay listed.
  for (int i = 1; i <= iPdmMessages.Size(); i++)
    QKT_CHECK_HR(AddMessageFromPdm(iPdmMessages[i]), "AddMessageFromPdm");
  QKT_RETURN_OK;
}

HRESULT QKTInfoListDialog::AddInvalidAuxPsnNodeForSync(const CATUnicodeString& iusAuxPartNumber,
                                                       const CATUnicodeString& iusFileName,
                                                       const CATListValCATUnicodeString& iParentPartNumbers) {
  QKTDebugUtil debug("QKTInfoListDialog::AddInvalidAuxPsnNodeForSync", 0);
  CATError* pInformation = QKTMessageUtil::AddInvalidAuxPsnNodeForSync(iusAuxPartNumber, iusFileName, iParentPartNumbers);
  if (!pInformation) QKT_RETURN_OK;
  // Appended without a duplicate test, unlike in AddMessage, so a second report of the same node
  // is listed again.
  m_UserInformationNlsMessages.Append(pInformation->GetNLSMessage());
  pInformation->Release();
  QKT_RETURN_OK;
}

HRESULT QKTInfoListDialog::AddNecessaryPdmActions(QKTSynchronizePartState* pSynchronizePartState,
                                                  const unsigned char& ibWithAuxNodes) {
  QKTDebugUtil debug("QKTInfoListDialog::AddNecessaryPdmActions", 0);
  QKT_ASSERT(pSynchronizePartState != NULL);
  unsigned char bNeedsPdmUpdate = 0;
  CATListValCATUnicodeString ActionTexts;
  // A state that throws (one whose structure was never built) fails like one that answers a failure.
  HRESULT hr = E_FAIL;
  CATTry { hr = pSynchronizePartState->NeedsPdmUpdate(ibWithAuxNodes, &bNeedsPdmUpdate, &ActionTexts, NULL); }
  // Turns the caught error into an HRESULT, so that the check below deals with a throw and a
  // returned failure in the same way.
  CATCatch(CATError, pError) { hr = CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__); }
  CATEndTry;
  QKT_CHECK_HR(hr, "SynchronizePartState.NeedsPdmUpdate");
  // Nothing has been added up to here, so neither a failure nor a part without need of an update
  // leaves a heading behind.
  if (!bNeedsPdmUpdate) QKT_RETURN_OK;
  m_UserInformationNlsMessages.Append(CATUnicodeString());
  m_UserInformationNlsMessages.Append(CatalogText(kCatalog, "PartNumber") + " \"" +
                                      pSynchronizePartState->GetPartNumber() + "\":");
  // Append and not AppendOnce: the same action may be needed for several parts and has to appear
  // under the heading of each. AppendOnce would leave the later headings without it.
  for (int i = 1; i <= ActionTexts.Size(); i++) m_UserInformationNlsMessages.Append(ActionTexts[i]);
  QKT_RETURN_OK;
}

// ---- Reading, showing, clearing -------------------------------------------------------------

void QKTInfoListDialog::IsEmpty(unsigned char* pbIsEmpty) const {
  QKTDebugUtil debug("QKTInfoListDialog::IsEmpty", 0);
  if (!pbIsEmpty) return;
  // A section has to be entered here, in SectionsInShowOrder and in Empty. One missing here could
  // hold texts while the dialog still reports itself as empty.
  const QKTInfoListSection* const lists[] = {
      &m_InternalErrorMessages,  &m_UserErrorNlsMessages,         &m_UserWarningNlsMessages, &m_UserInformationNlsMessages,
      &m_MessagesFromPdm,        &m_SoapResponseErrorNlsMessages, &m_NotDownloadedFiles,     &m_DownloadedFiles,
      &m_FilesAlreadyInLocalDir, &m_FilesOpenedInCatia,           &m_DocumentsThatCouldNotBeSaved,
      &m_UpdatedPdmNodes,        &m_FailedPdmNodeUpdates,         &m_UploadedFiles,          &m_UploadFailedFiles,
      &m_DeletedNodes,           &m_NodesNotDeleted};
  *pbIsEmpty = 1;
  for (const QKTInfoListSection* pList : lists)
    if (pList->Size() > 0) *pbIsEmpty = 0;
  // With debugging on, the contents of the sections are written out as well, to show which of them
  // made the answer false.
  if (!*pbIsEmpty && QKTDebugUtil::GetDebugStatus()) {
    QKTDebugUtil::OutputString("QKTInfoListDialog::IsEmpty -> *pbIsEmpty = FALSE:");
    for (const QKTInfoListSection* pList : lists) QKTTraceUtil::PrintStringList(pList->Texts());
  }
}

// Writes a section as heading, entries, optional trailer and a closing blank line: two entries
// without a trailer take four lines. An empty section writes nothing, not even its heading. A null
// or an empty trailer key both mean that there is no trailer.
HRESULT QKTInfoListDialog::AddDialogLines(const QKTInfoListSection& iList, const char* iSectionKey,
                                          const char* iTrailerKey) {
  if (iList.Size() == 0) return S_OK;
  QKT_ASSERT(m_pInformationListEditor != NULL);
  m_pInformationListEditor->SetLine(CatalogText(kCatalog, std::string("QKTInfoListDialog.") + iSectionKey), -1);
  const CATListValCATUnicodeString& Texts = iList.Texts();
  // Markers and line breaks are replaced for the display only, so that an entry stays on one
  // editor line.
  for (int i = 1; i <= Texts.Size(); i++) m_pInformationListEditor->SetLine(DisplayLine(Texts[i]), -1);
  if (iTrailerKey && *iTrailerKey)
    m_pInformationListEditor->SetLine(CatalogText(kCatalog, std::string("QKTInfoListDialog.") + iTrailerKey), -1);
  m_pInformationListEditor->SetLine(CATUnicodeString(), -1);
  return S_OK;
}

// The order given here is the order in the window and in GetEntries, with the errors last. The key
// has two uses, as the end of the heading's catalog key and as the section name that GetEntries
// hands out, so changing one affects both. The references point to members of this dialog, and the
// result must not outlive it.
std::vector<QKTInfoListDialog::SectionRef> QKTInfoListDialog::SectionsInShowOrder() const {
  return {
      {&m_UserInformationNlsMessages, "UserInformations", "", "m_UserInformationNlsMessages"},
      {&m_MessagesFromPdm, "MessagesFromPdm", "", "m_MessagesFromPdm"},
      {&m_DownloadedFiles, "DownloadedFiles", "", "m_DownloadedFiles"},
      {&m_FilesAlreadyInLocalDir, "FilesAlreadyInLocalDir", "", "m_FilesAlreadyInLocalDir"},
      {&m_UpdatedPdmNodes, "UpdatedPdmNodes", "", "m_UpdatedPdmNodes"},
      {&m_UploadedFiles, "UploadedFiles", "", "m_UploadedFiles"},
      {&m_DeletedNodes, "DeletedNodes", "", "m_DeletedNodes"},
      {&m_UserWarningNlsMessages, "UserWarnings", "", "m_UserWarningNlsMessages"},
      {&m_FilesOpenedInCatia, "FilesOpenedInCatia", "", "m_FilesOpenedInCatia"},
      {&m_NotDownloadedFiles, "CouldNotDownloadFiles", "", "m_NotDownloadedFiles"},
      {&m_DocumentsThatCouldNotBeSaved, "DocumentsCouldNotBeSaved", "ContactYourAdministrator",
       "m_DocumentsThatCouldNotBeSaved"},
      {&m_FailedPdmNodeUpdates, "FailedPdmNodeUpdates", "", "m_FailedPdmNodeUpdates"},
      {&m_UploadFailedFiles, "UploadFailedFiles", "", "m_UploadFailedFiles"},
      {&m_NodesNotDeleted, "NodesNotDeleted", "", "m_NodesNotDeleted"},
      {&m_InternalErrorMessages, "InternalErrors", "", "m_InternalErrorMessages"},
      {&m_UserErrorNlsMessages, "UserErrors", "", "m_UserErrorNlsMessages"},
      {&m_SoapResponseErrorNlsMessages, "SoapResponseErrors", "", "m_SoapResponseErrorNlsMessages"},
  };
}

// Gives the stored texts with their section keys, in the order of the window. The texts are raw,
// with markers that DisplayLine would remove, and blank separator lines are left out. Earlier
// contents of *oEntries are dropped, and no widget is needed.
void QKTInfoListDialog::GetEntries(std::vector<std::pair<std::string, CATUnicodeString>>* oEntries) const {
  if (!oEntries) return;
  oEntries->clear();
  for (const SectionRef& section : SectionsInShowOrder()) {
    const CATListValCATUnicodeString& Texts = section.list->Texts();
    for (int i = 1; i <= Texts.Size(); i++)
      if (Texts[i].GetLengthInChar() > 0) oEntries->emplace_back(section.key, Texts[i]);
  }
}

void QKTInfoListDialog::Show() {
  QKTDebugUtil debug("QKTInfoListDialog::Show", 0);
  // The sections keep their texts when showing is disabled, so GetEntries and GetMessages still
  // find them.
  if (m_bShowDialogDisabled) return;
  CATTry {
    QKT_ASSERT_THROW(m_pInformationListEditor != NULL);
    m_pInformationListEditor->ClearLine(-1);
    SetVisibility(2);
    for (const SectionRef& section : SectionsInShowOrder()) {
      // A section that fails is traced under its member name, and the remaining ones are still
      // written.
      if (FAILED(AddDialogLines(*section.list, section.key, section.trailer)))
        QKT_TRACE(CATUnicodeString("QKTInfoListDialog::Show -> AddDialogLines(") + section.member + ") !");
    }
    if (m_InternalErrorMessages.Size() || m_UserErrorNlsMessages.Size() || m_SoapResponseErrorNlsMessages.Size())
      m_bHasErrors = 1;
    if (m_UserWarningNlsMessages.Size() || m_FailedPdmNodeUpdates.Size() || m_UploadFailedFiles.Size() ||
        m_NodesNotDeleted.Size() || m_NotDownloadedFiles.Size() || m_DocumentsThatCouldNotBeSaved.Size() ||
        m_FilesOpenedInCatia.Size())
      m_bHasWarnings = 1;
    QKT_ASSERT_THROW(m_pStatusPictureLabel != NULL);
    QKT_ASSERT_THROW(m_pStatusMessageLabel != NULL);
    const char* pIcon = "ActionResult_Success";
    const char* pKey = "QKTUI.ActionResult_Success";
    if (m_bHasErrors) {
      // An error outranks a warning: with both flags set the failure picture is shown. The flags
      // combine what the sections hold with what AddMessageFromPdm recorded. Show raises them and
      // does not lower them; that is left to Empty.
      pIcon = "ActionResult_Failure";
      pKey = "QKTUI.ActionResult_Failure";
    } else if (m_bHasWarnings) {
      pIcon = "ActionResult_SuccessWithWarnings";
      pKey = "QKTUI.ActionResult_SuccessWithWarnings";
    }
    m_pStatusPictureLabel->SetIconName(pIcon, "", "", "");
    m_pStatusMessageLabel->SetTitle(CatalogText("QKTUI", pKey));
    m_pStatusPictureLabel->SetVisibility(2);
    m_pStatusMessageLabel->SetVisibility(2);
  }
  CATCatch(CATError, pError) { QKT_PROMPT_CAUGHT_ERROR(pError); }
  CATEndTry;
}

// Prepares the dialog for a new run of messages. The editor is not touched, so a window that is
// open keeps its lines until the next Show clears and refills it.
void QKTInfoListDialog::Empty() {
  QKTDebugUtil debug("QKTInfoListDialog::Empty", 0);
  for (QKTInfoListSection* pList :
       {&m_InternalErrorMessages, &m_UserErrorNlsMessages, &m_UserWarningNlsMessages, &m_UserInformationNlsMessages,
        &m_MessagesFromPdm, &m_SoapResponseErrorNlsMessages, &m_NotDownloadedFiles, &m_DownloadedFiles,
        &m_FilesAlreadyInLocalDir, &m_FilesOpenedInCatia, &m_DocumentsThatCouldNotBeSaved, &m_UpdatedPdmNodes,
        &m_FailedPdmNodeUpdates, &m_UploadedFiles, &m_UploadFailedFiles, &m_DeletedNodes, &m_NodesNotDeleted})
    pList->Clear();
  // The flags have to go with the texts, or an error of the previous run would still decide the
  // next result picture.
  m_bHasWarnings = 0;
  m_bHasErrors = 0;
}

// Hands the texts out in three groups, added behind whatever the caller's lists already hold. The
// sections on downloaded, local, not downloaded and opened files are not part of them. Failed
// updates, uploads and deletions go to the error list here, while Show counts them as warnings for
// its picture.
HRESULT QKTInfoListDialog::GetMessages(CATListValCATUnicodeString* pUserErrorNlsMessages,
                                       CATListValCATUnicodeString* pUserWarningNlsMessages,
                                       CATListValCATUnicodeString* pUserInformationNlsMessages,
                                       unsigned char* pbHasWarnings, unsigned char* pbHasErrors) const {
  QKTDebugUtil debug("QKTInfoListDialog::GetMessages", 0);
  QKT_ASSERT(pUserErrorNlsMessages != NULL);
  QKT_ASSERT(pUserWarningNlsMessages != NULL);
  QKT_ASSERT(pUserInformationNlsMessages != NULL);
  auto hand = [](CATListValCATUnicodeString* pOut, const QKTInfoListSection& iList, const char* iKey,
                 const char* iTrailer) {
    // An empty section adds neither heading nor separator, so a group without texts leaves the
    // caller's list as it was.
    if (iList.Size() == 0) return;
    pOut->Append(CatalogText(kCatalog, std::string("QKTInfoListDialog.") + iKey));
    const CATListValCATUnicodeString& Texts = iList.Texts();
    // The texts are handed over raw, without DisplayLine, so line breaks and markers are still in
    // them.
    for (int i = 1; i <= Texts.Size(); i++) pOut->Append(Texts[i]);
    if (iTrailer) pOut->Append(CatalogText(kCatalog, std::string("QKTInfoListDialog.") + iTrailer));
    pOut->Append(CATUnicodeString());
  };
  hand(pUserWarningNlsMessages, m_UserWarningNlsMessages, "UserWarnings", NULL);
  hand(pUserInformationNlsMessages, m_UserInformationNlsMessages, "UserInformations", NULL);
  hand(pUserInformationNlsMessages, m_MessagesFromPdm, "MessagesFromPdm", NULL);
  hand(pUserInformationNlsMessages, m_UpdatedPdmNodes, "UpdatedPdmNodes", NULL);
  hand(pUserInformationNlsMessages, m_UploadedFiles, "UploadedFiles", NULL);
  hand(pUserInformationNlsMessages, m_DeletedNodes, "DeletedNodes", NULL);
  hand(pUserErrorNlsMessages, m_FailedPdmNodeUpdates, "FailedPdmNodeUpdates", NULL);
  hand(pUserErrorNlsMessages, m_UploadFailedFiles, "UploadFailedFiles", NULL);
  hand(pUserErrorNlsMessages, m_NodesNotDeleted, "NodesNotDeleted", NULL);
  hand(pUserErrorNlsMessages, m_UserErrorNlsMessages, "UserErrors", NULL);
  hand(pUserErrorNlsMessages, m_SoapResponseErrorNlsMessages, "SoapResponseErrors", NULL);
  hand(pUserErrorNlsMessages, m_DocumentsThatCouldNotBeSaved, "DocumentsCouldNotBeSaved", "ContactYourAdministrator");
  hand(pUserErrorNlsMessages, m_InternalErrorMessages, "InternalErrors", NULL);
  // The flags are passed on as they stand. Show is what counts the sections into them; before a
  // Show they hold just what AddMessageFromPdm has recorded. Both pointers may be null if the
  // caller does not need them.
  if (pbHasWarnings) *pbHasWarnings = m_bHasWarnings;
  if (pbHasErrors) *pbHasErrors = m_bHasErrors;
  QKT_RETURN_OK;
}
