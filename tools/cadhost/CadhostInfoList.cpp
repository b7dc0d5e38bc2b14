/*
 * Answers the add-in's calls on the application frame with lines on standard output and one cached
 * PDM graph. Text reports go through Print, which puts their kind in brackets before the text;
 * messages taken out of a PDM response show their own type instead. No report is stored, so the
 * lines appear in call order and cannot be read back from this object. The graph is the only
 * state, shared by its callers. The remaining methods answer E_NOTIMPL without looking at their
 * arguments.
 */
#include "CadhostInfoList.h"

#include <cstdio>

#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATIDOMDocument.h"
#include "QKTPdmMessage.h"
#include "QKTXmlUtil.h"

// A data extension, unlike a code extension, may hold members for the object it extends. The
// cached graph needs this, and so belongs to one frame object.
CATImplementClass(CadhostInfoList, DataExtension, CATBaseUnknown, CATApplicationFrame)
CATImplementTIE(QKTIGlobal, CadhostInfoList)

namespace {

// The result is S_OK whatever printf returns, so callers do not learn of failed output.
// Print("warning", "x") gives "  [warning] x"; after a line break inside the text the next line
// has no tag.
HRESULT Print(const char* iKind, const CATUnicodeString& iusText) {
  std::printf("  [%s] %s\n", iKind, iusText.ConvertToChar());
  return S_OK;
}

}  // namespace

CadhostInfoList::CadhostInfoList() = default;
CadhostInfoList::~CadhostInfoList() = default;

// The one PDM graph of the shell's session, made by its late type on first use.
HRESULT CadhostInfoList::GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) {
  if (!pspIPdmNodeCont) return E_POINTER;
  // A failed creation leaves the member null, so the next call tries again instead of repeating a
  // stored error.
  if (!m_spIPdmNodeCont) {
    CATBaseUnknown* pGraph = NULL;
    const HRESULT hr = CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph));
    if (FAILED(hr)) return hr;
    // The assignment queries the component for the interface and takes a reference of its own. It
    // yields null when the component lacks the interface, which the test below turns into
    // E_NOINTERFACE.
    m_spIPdmNodeCont = pGraph;
    // Gives back the reference that the creation returned. This must follow the assignment: done
    // earlier, it could destroy the graph before the member holds it.
    pGraph->Release();
    if (!m_spIPdmNodeCont) return E_NOINTERFACE;
  }
  *pspIPdmNodeCont = m_spIPdmNodeCont;
  return S_OK;
}

HRESULT CadhostInfoList::SetLoginExpired() { return Print("information", "The PDM session has expired."); }

// A null message prints nothing and gives E_INVALIDARG. The error object is only read and not
// released here, so its reference stays with the caller.
HRESULT CadhostInfoList::AddMessageToInfoListDialog(CATError* pMessage) {
  return pMessage ? Print("message", pMessage->GetNLSMessage()) : E_INVALIDARG;
}
HRESULT CadhostInfoList::AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) {
  return Print("information", iusInformation);
}
HRESULT CadhostInfoList::AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) {
  return Print("warning", iusWarning);
}
HRESULT CadhostInfoList::AddErrorToInfoListDialog(const CATUnicodeString& iusError) { return Print("error", iusError); }

HRESULT CadhostInfoList::AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& ispIDOMDocumentOnResponse) {
  CATListValQKTPdmMessage Messages;
  HRESULT hr = QKTXmlUtil::GetMessagesFromPdm(ispIDOMDocumentOnResponse, &Messages);
  if (FAILED(hr)) return hr;
  // These lists count from 1: with two messages the loop reads Messages[1] and Messages[2]. An
  // empty list prints nothing and still ends in S_OK.
  for (int i = 1; i <= Messages.Size(); ++i) {
    CATUnicodeString usText;
    hr = Messages[i].GetMessage(&usText, NULL);
    // Stops at the first message without a readable text; the lines already printed stay, so a
    // failure can follow partial output.
    if (FAILED(hr)) return hr;
    std::printf("  [PDM %s] %s\n", Messages[i].GetTypeString().ConvertToChar(), usText.ConvertToChar());
  }
  return S_OK;
}

HRESULT CadhostInfoList::AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) {
  return Print("error", iusSoapResponseError);
}

// What a session of the shell does not use: windows, dialogs and the file and node reports of
// the commands that come with the UI library.
HRESULT CadhostInfoList::GetRepNodeClipboard(QKTIRepNodeCont_var*) { return E_NOTIMPL; }
// The output pointer is not written, so a caller must test the result before using it.
HRESULT CadhostInfoList::GetCreateRelationDialogPtr(QKTCreateRelationDialog**) { return E_NOTIMPL; }
HRESULT CadhostInfoList::SetCreateRelationDialogPtrToNull() { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddQktFrmWindowToList(const QKTIQktFrmWindow_var&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::DeleteAllQktFrmWindowsInList() { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddDownloadedFileInfo(const CATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddDownloadedFilesInfo(const CATListValCATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddCouldNotDownloadFileInfo(const CATUnicodeString&, const CATUnicodeString&) {
  return E_NOTIMPL;
}
HRESULT CadhostInfoList::AddCouldNotDownloadFilesInfo(const CATListValCATUnicodeString&,
                                                      const CATListValCATUnicodeString&) {
  return E_NOTIMPL;
}
HRESULT CadhostInfoList::AddFileAlreadyInLocalDirInfo(const CATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddFileOpenedInCatiaInfo(const CATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddDocumentCouldNotBeSavedInfo(const CATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddUpdatedPdmNodeInfo(const QKTIPdmNode_var&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddPdmNodeUpdateFailedInfo(const QKTIPdmNode_var&, const CATUnicodeString&) {
  return E_NOTIMPL;
}
HRESULT CadhostInfoList::AddUploadedFileInfo(const CATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddUploadedFileInfo(const QKTIPdmNode_var&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddUploadedFilesInfo(const CATListValCATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddFileUploadFailedInfo(const CATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddFileUploadFailedInfo(const QKTIPdmObjNode_var&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddFileUploadsFailedInfo(const CATListValCATUnicodeString&,
                                                  const CATListValCATUnicodeString&) {
  return E_NOTIMPL;
}
HRESULT CadhostInfoList::AddDeletedNodeInfo(const CATUnicodeString&) { return E_NOTIMPL; }
HRESULT CadhostInfoList::AddCouldNotDeleteNodeInfo(const CATUnicodeString&, const CATUnicodeString&) {
  return E_NOTIMPL;
}
HRESULT CadhostInfoList::GetInfoListDialogPtr(QKTInfoListDialog**, unsigned char) { return E_NOTIMPL; }
HRESULT CadhostInfoList::DeleteInfoListDialog() { return E_NOTIMPL; }
