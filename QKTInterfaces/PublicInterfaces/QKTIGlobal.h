// The services that exist once per CATIA session: the PDM node container, the rep node
// clipboard, the create-relation dialog, the list of open PDM windows, the login-expired
// handling and the information list dialog. Implemented on the host's application frame.
//
// Interface identifier: IID_QKTIGlobal; handle: QKTIGlobal_var.
#ifndef QKTIGlobal_h
#define QKTIGlobal_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

// These names are used by reference or pointer alone, which keeps the dialog and node headers out
// of the files that include this one. Code that calls a method on a returned dialog needs the
// dialog's own header.
class CATError;
class CATIDOMDocument_var;
class CATListValCATUnicodeString;
class QKTCreateRelationDialog;
class QKTIPdmNodeCont_var;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIQktFrmWindow_var;
class QKTIRepNodeCont_var;
class QKTInfoListDialog;

CATDeclareHandler(QKTIGlobal, CATBaseUnknown)

class QKTIGlobal : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIGlobal();
  QKTIGlobal(const QKTIGlobal& iOther);
  QKTIGlobal& operator=(const QKTIGlobal& iOther);
  ~QKTIGlobal() override;

  // The result is written into the caller's handle, which holds a counted reference. Check the
  // HRESULT and the handle before using the container.
  virtual HRESULT GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) = 0;
  virtual HRESULT GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) = 0;
  // Hands out a raw pointer without a reference count, so a copy kept by the caller does not keep
  // the dialog alive. Fetch it again for each use instead of storing it.
  virtual HRESULT GetCreateRelationDialogPtr(QKTCreateRelationDialog** ppCreateRelationDialog) = 0;
  // Takes no argument and clears the shared pointer rather than a caller's copy; pointers fetched
  // earlier through GetCreateRelationDialogPtr stay unchanged in the callers' hands.
  virtual HRESULT SetCreateRelationDialogPtrToNull() = 0;
  virtual HRESULT AddQktFrmWindowToList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) = 0;
  // Counterpart of AddQktFrmWindowToList: pass a handle to the same window that was added, or the
  // entry to be removed cannot be matched.
  virtual HRESULT RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) = 0;
  virtual HRESULT DeleteAllQktFrmWindowsInList() = 0;
  virtual HRESULT SetLoginExpired() = 0;
  virtual HRESULT AddMessageToInfoListDialog(CATError* pMessage) = 0;
  virtual HRESULT AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) = 0;
  virtual HRESULT AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) = 0;
  virtual HRESULT AddErrorToInfoListDialog(const CATUnicodeString& iusError) = 0;
  virtual HRESULT AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& ispIDOMDocumentOnResponse) = 0;
  virtual HRESULT AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) = 0;
  virtual HRESULT AddDownloadedFileInfo(const CATUnicodeString& iusFileName) = 0;
  virtual HRESULT AddDownloadedFilesInfo(const CATListValCATUnicodeString& iFileNames) = 0;
  virtual HRESULT AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName,
                                              const CATUnicodeString& iusErrorMessage) = 0;
  // The second list corresponds to the first, so fill both in step. CATIA lists count from 1: the
  // message for the file at position 3 belongs at position 3, and a skipped message would shift
  // the later ones to the wrong file.
  virtual HRESULT AddCouldNotDownloadFilesInfo(const CATListValCATUnicodeString& FileNames,
                                               const CATListValCATUnicodeString& CorrespondingErrorMessages) = 0;
  virtual HRESULT AddFileAlreadyInLocalDirInfo(const CATUnicodeString& iusFileName) = 0;
  virtual HRESULT AddFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) = 0;
  // The file's document was given up for its file after all: it is no longer named as kept.
  virtual HRESULT RemoveFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) = 0;
  virtual HRESULT AddDocumentCouldNotBeSavedInfo(const CATUnicodeString& iusDocumentName) = 0;
  virtual HRESULT AddUpdatedPdmNodeInfo(const QKTIPdmNode_var& ispIPdmNode) = 0;
  virtual HRESULT AddPdmNodeUpdateFailedInfo(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusReason) = 0;
  virtual HRESULT AddUploadedFileInfo(const CATUnicodeString& iusFileName) = 0;
  // Overload that takes the file's PDM node instead of its name. The failure counterpart below
  // expects a QKTIPdmObjNode_var, so the two are not interchangeable without a handle conversion,
  // which can yield null.
  virtual HRESULT AddUploadedFileInfo(const QKTIPdmNode_var& ispIPdmNodeOnFile) = 0;
  virtual HRESULT AddUploadedFilesInfo(const CATListValCATUnicodeString& iFileNames) = 0;
  virtual HRESULT AddFileUploadFailedInfo(const CATUnicodeString& iusFileName) = 0;
  virtual HRESULT AddFileUploadFailedInfo(const QKTIPdmObjNode_var& ispIPdmObjNodeOnFile) = 0;
  virtual HRESULT AddFileUploadsFailedInfo(const CATListValCATUnicodeString& FileNames,
                                           const CATListValCATUnicodeString& CorrespondingErrorMessages) = 0;
  virtual HRESULT AddDeletedNodeInfo(const CATUnicodeString& iusNode) = 0;
  virtual HRESULT AddCouldNotDeleteNodeInfo(const CATUnicodeString& iusNode, const CATUnicodeString& iusReason) = 0;
  // ibCreate separates asking for the dialog from bringing it into being. Test the returned
  // pointer before use, above all when passing 0.
  virtual HRESULT GetInfoListDialogPtr(QKTInfoListDialog** ppInfoListDialog, unsigned char ibCreate) = 0;
  // Pointers obtained earlier from GetInfoListDialogPtr must not be used after this call; they are
  // raw and are not reset in the caller.
  virtual HRESULT DeleteInfoListDialog() = 0;
};

#endif
