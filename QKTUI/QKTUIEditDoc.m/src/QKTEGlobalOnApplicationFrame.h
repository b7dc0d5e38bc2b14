// The session-wide services on the host's application frame (QKTIGlobal): the global PDM graph,
// the rep-node clipboard, the create-relation dialog, the list of open PDM windows and the
// information list dialog with the operations that add to it. One instance per frame, made by
// the host on the first query for QKTIGlobal.
//
// The frame's teardown logs out (Teardown, run by the frame's shutdown hook while everything
// is still whole); the destructor only releases what the extension holds.
#ifndef QKTEGlobalOnApplicationFrame_h
#define QKTEGlobalOnApplicationFrame_h

#include "CATListOfCATBaseUnknown.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNodeCont.h"

class QKTEGlobalOnApplicationFrame : public QKTIGlobal {
  CATDeclareClass
 public:
  QKTEGlobalOnApplicationFrame();
  ~QKTEGlobalOnApplicationFrame() override;

  HRESULT GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override;
  HRESULT GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) override;
  HRESULT GetCreateRelationDialogPtr(QKTCreateRelationDialog** ppCreateRelationDialog) override;
  HRESULT SetCreateRelationDialogPtrToNull() override;
  HRESULT AddQktFrmWindowToList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override;
  HRESULT RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override;
  HRESULT DeleteAllQktFrmWindowsInList() override;
  HRESULT SetLoginExpired() override;
  HRESULT AddMessageToInfoListDialog(CATError* pMessage) override;
  HRESULT AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) override;
  HRESULT AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) override;
  HRESULT AddErrorToInfoListDialog(const CATUnicodeString& iusError) override;
  HRESULT AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& ispIDOMDocumentOnResponse) override;
  HRESULT AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) override;
  HRESULT AddDownloadedFileInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddDownloadedFilesInfo(const CATListValCATUnicodeString& iFileNames) override;
  HRESULT AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName,
                                      const CATUnicodeString& iusErrorMessage) override;
  HRESULT AddCouldNotDownloadFilesInfo(const CATListValCATUnicodeString& FileNames,
                                       const CATListValCATUnicodeString& CorrespondingErrorMessages) override;
  HRESULT AddFileAlreadyInLocalDirInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) override;
  HRESULT RemoveFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddDocumentCouldNotBeSavedInfo(const CATUnicodeString& iusDocumentName) override;
  HRESULT AddUpdatedPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode) override;
  HRESULT AddPdmNodeUpdateFailedInfo(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusReason) override;
  HRESULT AddUploadedFileInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddUploadedFileInfo(const QKTIPdmNode_var& ispIPdmNodeOnFile) override;
  HRESULT AddUploadedFilesInfo(const CATListValCATUnicodeString& iFileNames) override;
  HRESULT AddFileUploadFailedInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddFileUploadFailedInfo(const QKTIPdmObjNode_var& ispIPdmObjNodeOnFile) override;
  HRESULT AddFileUploadsFailedInfo(const CATListValCATUnicodeString& FileNames,
                                   const CATListValCATUnicodeString& CorrespondingErrorMessages) override;
  HRESULT AddDeletedNodeInfo(const CATUnicodeString& iusNode) override;
  HRESULT AddCouldNotDeleteNodeInfo(const CATUnicodeString& iusNode, const CATUnicodeString& iusReason) override;
  HRESULT GetInfoListDialogPtr(QKTInfoListDialog** ppInfoListDialog, unsigned char ibCreate) override;
  HRESULT DeleteInfoListDialog() override;

  // The end of the session when the frame goes: the clipboard container leaves the PDM graph,
  // the session view forgets its list collection,
  // and a logged-in user (not on "Aras") is logged out with short time-outs, after which the
  // command headers hear LoginEXPIRED. Nothing is reported.
  void Teardown();

  // The extension of the process's frame, when the host made one (null otherwise).
  static QKTEGlobalOnApplicationFrame* GetExisting();
  // A dialog is being destroyed: the holder forgets it when it is the one it holds.
  void ForgetDialog(const void* ipDialog);

 private:
  QKTEGlobalOnApplicationFrame(const QKTEGlobalOnApplicationFrame&) = delete;
  QKTEGlobalOnApplicationFrame& operator=(const QKTEGlobalOnApplicationFrame&) = delete;
  HRESULT GetDialog(QKTInfoListDialog** ppInfoListDialog);

  QKTIPdmNodeCont_var m_spIPdmNodeCont;
  QKTIRepNodeCont_var m_spIRepNodeContOnClipboard;
  QKTCreateRelationDialog* m_pCreateRelationDialog;
  CATListValCATBaseUnknown_var m_QktFrmWindowList;
  QKTInfoListDialog* m_pInfoListDialog;
};

#endif
