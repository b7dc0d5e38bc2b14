/*
 * Implements the global interface on the application frame for tests, without showing anything.
 * Messages and notices go through Record, which stores operation, kind and text and answers with
 * s_Result, so a test can make them fail. Containers, the clipboard and the PDM message handler
 * are supplied by the test. All of it is static, shared by every instance, and lasts until Reset.
 */
#include "TSTGlobalOnFrame.h"

#include <algorithm>

#include "QKTProcessStateRegistration.h"
#include "QKTTraceUtil.h"

#include "CATError.h"

// Declares the class a data extension of CATApplicationFrame, so that QKTIGlobal can be queried
// from the frame.
CATImplementClass(TSTGlobalOnFrame, DataExtension, CATBaseUnknown, CATApplicationFrame)
CATImplementTIE(QKTIGlobal, TSTGlobalOnFrame)

std::vector<TSTInfoListEntry> TSTGlobalOnFrame::s_Entries;
// Message id and parameters, kept beside the entries so a test can check them without relying on
// the translated text.
std::vector<std::string> TSTGlobalOnFrame::s_MessageLines;
int TSTGlobalOnFrame::s_DeleteInfoListCount = 0;
// The answer of every recorded operation; a test sets it to a failure to see how callers react.
HRESULT TSTGlobalOnFrame::s_Result = S_OK;
QKTIPdmNodeCont_var TSTGlobalOnFrame::s_spPdmNodeCont;
QKTIRepNodeCont_var TSTGlobalOnFrame::s_spRepNodeClipboard;
// Optional handler for PDM responses; when empty, the call is only recorded.
std::function<HRESULT(const CATIDOMDocument_var&)> TSTGlobalOnFrame::s_OnAddMessagesFromPdm;
std::vector<QKTIQktFrmWindow_var> TSTGlobalOnFrame::s_Windows;

// The double's records are process state of the test program: the fixtures' reset empties them.
const QKTProcessStateRegistration s_TSTGlobalOnFrameRegistration(&TSTGlobalOnFrame::Reset);

// Each static member needs its line here, or its value carries over into the next test.
void TSTGlobalOnFrame::Reset() {
  s_Entries.clear();
  s_MessageLines.clear();
  s_DeleteInfoListCount = 0;
  s_Result = S_OK;
  // Assigning an empty handler drops the reference held on the test's container.
  s_spPdmNodeCont = QKTIPdmNodeCont_var();
  s_spRepNodeClipboard = QKTIRepNodeCont_var();
  s_OnAddMessagesFromPdm = nullptr;
  s_Windows.clear();
}

// The entry is stored even when s_Result is a failure, so a test sees the attempt as well as the
// caller's reaction.
HRESULT TSTGlobalOnFrame::Record(const char* iOperation, const std::string& iKind, const CATUnicodeString& iText) {
  s_Entries.push_back({iOperation, iKind, iText.ConvertToChar()});
  return s_Result;
}

// Compares by operation name, which must be spelled as the recording method passes it, and keeps
// the order of the calls.
std::vector<std::string> TSTGlobalOnFrame::Texts(const char* iOperation) {
  std::vector<std::string> texts;
  for (const TSTInfoListEntry& entry : s_Entries)
    if (entry.operation == iOperation) texts.push_back(entry.text);
  return texts;
}

int TSTGlobalOnFrame::Count(const char* iOperation) { return static_cast<int>(Texts(iOperation).size()); }

// Fails until a test has supplied a container. s_Result plays no part here, so a failure set for
// messages does not affect this lookup.
HRESULT TSTGlobalOnFrame::GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) {
  if (!pspIPdmNodeCont || !s_spPdmNodeCont) return E_FAIL;
  *pspIPdmNodeCont = s_spPdmNodeCont;
  return S_OK;
}

// Follows the same rule as the node container: E_FAIL until the test supplies a clipboard.
HRESULT TSTGlobalOnFrame::GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) {
  if (!pspIRepNodeContOnClipboard || !s_spRepNodeClipboard) return E_FAIL;
  *pspIRepNodeContOnClipboard = s_spRepNodeClipboard;
  return S_OK;
}

// A null message is refused before anything is recorded.
HRESULT TSTGlobalOnFrame::AddMessageToInfoListDialog(CATError* pMessage) {
  if (!pMessage) return E_FAIL;
  // Stays "other" for a message that is none of the three classes tested below.
  std::string kind = "other";
  if (pMessage->IsAKindOf("QKTError"))
    kind = "error";
  else if (pMessage->IsAKindOf("QKTWarning"))
    kind = "warning";
  else if (pMessage->IsAKindOf("QKTInformation"))
    kind = "information";
  std::string line = pMessage->GetMsgId();
  // Parameters follow the id, separated by spaces: an id "Saved" with parameters "a" and "b" gives
  // "Saved a b".
  for (const CATUnicodeString& usParam : pMessage->GetNLSParameters()) line += " " + usParam.StdString();
  s_MessageLines.push_back(line);
  // The line above is already stored, so it remains even when Record answers with a failure.
  return Record("AddMessageToInfoListDialog", kind, pMessage->GetNLSMessage());
}

HRESULT TSTGlobalOnFrame::AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) {
  return Record("AddInformationToInfoListDialog", "", iusInformation);
}

// The node's trace text stands for it.
HRESULT TSTGlobalOnFrame::AddUpdatedPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode) {
  return Record("AddUpdatedPdmNodeInfo", "", QKTTraceUtil::GetNodeString(ispIPdmNode, 0));
}

HRESULT TSTGlobalOnFrame::AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) {
  return Record("AddWarningToInfoListDialog", "", iusWarning);
}

HRESULT TSTGlobalOnFrame::AddErrorToInfoListDialog(const CATUnicodeString& iusError) {
  return Record("AddErrorToInfoListDialog", "", iusError);
}

HRESULT TSTGlobalOnFrame::AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& ispIDOMDocumentOnResponse) {
  HRESULT hr = Record("AddMessagesFromPdmToInfoListDialog", "", CATUnicodeString());
  // The handler runs only if recording succeeded; a failure set in s_Result wins over it.
  if (FAILED(hr) || !s_OnAddMessagesFromPdm) return hr;
  return s_OnAddMessagesFromPdm(ispIDOMDocumentOnResponse);
}

HRESULT TSTGlobalOnFrame::AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) {
  return Record("AddSoapResponseErrorInfo", "", iusSoapResponseError);
}

HRESULT TSTGlobalOnFrame::AddDownloadedFileInfo(const CATUnicodeString& iusFileName) {
  return Record("AddDownloadedFileInfo", "", iusFileName);
}

HRESULT TSTGlobalOnFrame::AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName,
                                                      const CATUnicodeString& iusErrorMessage) {
  // File and message are joined into one text, so "a.txt" with "no access" is recorded as "a.txt:
  // no access".
  CATUnicodeString text = iusFileName;
  text.Append(": ");
  text.Append(iusErrorMessage);
  return Record("AddCouldNotDownloadFileInfo", "", text);
}

HRESULT TSTGlobalOnFrame::AddCouldNotDownloadFilesInfo(const CATListValCATUnicodeString& FileNames,
                                                       const CATListValCATUnicodeString& CorrespondingErrorMessages) {
  // One entry per file, as the single form records it.
  HRESULT hr = s_Result;
  // Goes on after a failure, so every file is recorded whatever s_Result is. For an empty list
  // s_Result is returned with no entry made.
  for (int i = 1; i <= FileNames.Size(); ++i) {
    CATUnicodeString text = FileNames[i];
    text.Append(": ");
    // The message list may be shorter than the file list; a file without a message is recorded as
    // its name and ": ".
    if (i <= CorrespondingErrorMessages.Size()) text.Append(CorrespondingErrorMessages[i]);
    hr = Record("AddCouldNotDownloadFilesInfo", "", text);
  }
  return hr;
}

HRESULT TSTGlobalOnFrame::AddFileAlreadyInLocalDirInfo(const CATUnicodeString& iusFileName) {
  return Record("AddFileAlreadyInLocalDirInfo", "", iusFileName);
}

HRESULT TSTGlobalOnFrame::AddFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) {
  return Record("AddFileOpenedInCatiaInfo", "", iusFileName);
}

HRESULT TSTGlobalOnFrame::RemoveFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) {
  return Record("RemoveFileOpenedInCatiaInfo", "", iusFileName);
}

HRESULT TSTGlobalOnFrame::AddDocumentCouldNotBeSavedInfo(const CATUnicodeString& iusDocumentName) {
  return Record("AddDocumentCouldNotBeSavedInfo", "", iusDocumentName);
}

HRESULT TSTGlobalOnFrame::AddUploadedFilesInfo(const CATListValCATUnicodeString& iFileNames) {
  HRESULT hr = S_OK;
  // Stops at the first failure, unlike AddCouldNotDownloadFilesInfo: with a failing s_Result,
  // three files leave a single entry.
  for (int i = 1; i <= iFileNames.Size() && SUCCEEDED(hr); ++i) hr = Record("AddUploadedFilesInfo", "", iFileNames[i]);
  // Also covers an empty list, which makes no entry but still answers with the result the test
  // set.
  return SUCCEEDED(hr) ? s_Result : hr;
}

HRESULT TSTGlobalOnFrame::AddFileUploadsFailedInfo(const CATListValCATUnicodeString& FileNames,
                                                   const CATListValCATUnicodeString& CorrespondingErrorMessages) {
  HRESULT hr = S_OK;
  // Also stops at the first failure, so a failing s_Result leaves one entry at most.
  for (int i = 1; i <= FileNames.Size() && SUCCEEDED(hr); ++i) {
    CATUnicodeString text = FileNames[i];
    text.Append(": ");
    if (i <= CorrespondingErrorMessages.Size()) text.Append(CorrespondingErrorMessages[i]);
    hr = Record("AddFileUploadsFailedInfo", "", text);
  }
  return SUCCEEDED(hr) ? s_Result : hr;
}

HRESULT TSTGlobalOnFrame::SetLoginExpired() { return Record("SetLoginExpired", "", ""); }

HRESULT TSTGlobalOnFrame::DeleteInfoListDialog() {
  // Only counted; no entry is made, so Count and Texts do not show this call.
  ++s_DeleteInfoListCount;
  return s_Result;
}

HRESULT TSTGlobalOnFrame::AddQktFrmWindowToList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) {
  // Windows are the same when their interface pointers are equal.
  const auto same = [&](const QKTIQktFrmWindow_var& iListed) { return iListed.GetPointer() == ispIQktFrmWindow.GetPointer(); };
  // A null or already listed window is not added again, yet the call is still recorded below, so
  // entries can outnumber the windows listed.
  if (!!ispIQktFrmWindow && std::none_of(s_Windows.begin(), s_Windows.end(), same)) s_Windows.push_back(ispIQktFrmWindow);
  return Record("AddQktFrmWindowToList", !ispIQktFrmWindow ? "null" : "window", "");
}

HRESULT TSTGlobalOnFrame::RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) {
  const auto same = [&](const QKTIQktFrmWindow_var& iListed) { return iListed.GetPointer() == ispIQktFrmWindow.GetPointer(); };
  // remove_if moves the remaining windows forward in their order and erase drops the tail. A
  // window that is not listed changes nothing and is no error.
  s_Windows.erase(std::remove_if(s_Windows.begin(), s_Windows.end(), same), s_Windows.end());
  return Record("RemoveQktFrmWindowFromList", !ispIQktFrmWindow ? "null" : "window", "");
}
