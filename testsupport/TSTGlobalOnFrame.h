// The test stand-in for the session-wide services of the application frame: a data extension
// of QKTIGlobal on the late type "CATApplicationFrame" (library TSTGlobalOnFrame, which a test
// program or benchmark links). It is the one such extension of the program (a second one would
// replace it), so every test that needs the frame's services uses this one and resets it; a
// test that needs one more service records it here.
//
// It records every text and message that reaches the information list and every expiry of the
// login, hands out the PDM graph and the rep-node clipboard that a test gives it, and answers
// s_Result from every recording operation. TSTFrameScope creates the application frame for a
// test and deletes it after.
#ifndef TSTGlobalOnFrame_h
#define TSTGlobalOnFrame_h

#include <functional>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "TSTInterfaceStubs.h"

// One call that reached the information list: the QKTIGlobal operation, the kind of a message
// object ("error", "warning", "information", "other"; empty for texts) and the text.
struct TSTInfoListEntry {
  std::string operation;
  std::string kind;
  std::string text;
};

class TSTGlobalOnFrame : public TSTStubGlobal {
  CATDeclareClass
 public:
  HRESULT GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override;
  HRESULT GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) override;
  HRESULT AddMessageToInfoListDialog(CATError* pMessage) override;
  HRESULT AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) override;
  HRESULT AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) override;
  HRESULT AddErrorToInfoListDialog(const CATUnicodeString& iusError) override;
  HRESULT AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& ispIDOMDocumentOnResponse) override;
  HRESULT AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) override;
  HRESULT AddDownloadedFileInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName,
                                      const CATUnicodeString& iusErrorMessage) override;
  HRESULT AddCouldNotDownloadFilesInfo(const CATListValCATUnicodeString& FileNames,
                                       const CATListValCATUnicodeString& CorrespondingErrorMessages) override;
  HRESULT AddFileAlreadyInLocalDirInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) override;
  HRESULT RemoveFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddDocumentCouldNotBeSavedInfo(const CATUnicodeString& iusDocumentName) override;
  // One entry per file: "name" uploaded, "name: reason" failed.
  HRESULT AddUploadedFilesInfo(const CATListValCATUnicodeString& iFileNames) override;
  HRESULT AddFileUploadsFailedInfo(const CATListValCATUnicodeString& FileNames,
                                   const CATListValCATUnicodeString& CorrespondingErrorMessages) override;
  HRESULT AddQktFrmWindowToList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override;
  HRESULT RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override;
  HRESULT DeleteInfoListDialog() override;
  HRESULT AddUpdatedPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode) override;
  HRESULT SetLoginExpired() override;

  // ---- State of the double, shared by the frame's one extension ----
  static std::vector<TSTInfoListEntry> s_Entries;
  // Each message object that reached the information list: its message id, then each of its
  // parameters after a blank.
  static std::vector<std::string> s_MessageLines;
  static int s_DeleteInfoListCount;
  // What the recording operations answer (S_OK unless a test wants them to fail).
  static HRESULT s_Result;
  // What GetGlobalPdmNodeContainer and GetRepNodeClipboard hand out (E_FAIL while null).
  static QKTIPdmNodeCont_var s_spPdmNodeCont;
  static QKTIRepNodeCont_var s_spRepNodeClipboard;
  // The PDM windows listed (each once), in the order they were added.
  static std::vector<QKTIQktFrmWindow_var> s_Windows;
  // Run by AddMessagesFromPdmToInfoListDialog when set (after recording the call).
  static std::function<HRESULT(const CATIDOMDocument_var&)> s_OnAddMessagesFromPdm;
  static void Reset();

  // The texts of the recorded calls of iOperation, in their order; how many there were.
  static std::vector<std::string> Texts(const char* iOperation);
  static int Count(const char* iOperation);

 private:
  HRESULT Record(const char* iOperation, const std::string& iKind, const CATUnicodeString& iText);
};

// Creates the application frame and resets the double for one test; deletes the frame after.
class TSTFrameScope {
 public:
  TSTFrameScope() {
    TSTGlobalOnFrame::Reset();
    CATApplicationFrame::CreateFrame();
  }
  ~TSTFrameScope() {
    CATApplicationFrame::DeleteFrame();
    TSTGlobalOnFrame::Reset();
  }
  TSTFrameScope(const TSTFrameScope&) = delete;
  TSTFrameScope& operator=(const TSTFrameScope&) = delete;
};

#endif
