// The host shell's information list: the application-wide services of the add-in (QKTIGlobal
// on the application frame) as far as a session of the shell needs them, printed on standard
// output. The add-in's own information list dialog comes with its UI library.
#ifndef CadhostInfoList_h
#define CadhostInfoList_h

#include "QKTIGlobal.h"
#include "QKTIPdmNodeCont.h"

// A caller has to expect three outcomes: S_OK after a report or a delivered graph, an error for a
// bad argument or a failed step, and E_NOTIMPL from the services left out. E_NOTIMPL is a failure
// code, so FAILED() is true for it as well.
class CadhostInfoList : public QKTIGlobal {
  // Goes with CATImplementClass in the source file, which names the component that this class
  // extends.
  CATDeclareClass
 public:
  CadhostInfoList();
  ~CadhostInfoList() override;

  // A null argument gives E_POINTER. On failure the caller's pointer stays as it was; on success
  // each call hands out the same graph, so a change made through one pointer shows through the
  // others.
  HRESULT GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override;
  HRESULT GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) override;
  HRESULT GetCreateRelationDialogPtr(QKTCreateRelationDialog** ppCreateRelationDialog) override;
  HRESULT SetCreateRelationDialogPtrToNull() override;
  HRESULT AddQktFrmWindowToList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override;
  HRESULT RemoveQktFrmWindowFromList(const QKTIQktFrmWindow_var& ispIQktFrmWindow) override;
  HRESULT DeleteAllQktFrmWindowsInList() override;
  // Only prints a notice; it neither ends a session nor clears the cached graph.
  HRESULT SetLoginExpired() override;
  HRESULT AddMessageToInfoListDialog(CATError* pMessage) override;
  HRESULT AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) override;
  HRESULT AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) override;
  HRESULT AddErrorToInfoListDialog(const CATUnicodeString& iusError) override;
  HRESULT AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var& ispIDOMDocumentOnResponse) override;
  // Prints with the same tag as AddErrorToInfoListDialog, so the output does not tell the two
  // apart.
  HRESULT AddSoapResponseErrorInfo(const CATUnicodeString& iusSoapResponseError) override;
  HRESULT AddDownloadedFileInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddDownloadedFilesInfo(const CATListValCATUnicodeString& iFileNames) override;
  HRESULT AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName,
                                      const CATUnicodeString& iusErrorMessage) override;
  HRESULT AddCouldNotDownloadFilesInfo(const CATListValCATUnicodeString& FileNames,
                                       const CATListValCATUnicodeString& CorrespondingErrorMessages) override;
  HRESULT AddFileAlreadyInLocalDirInfo(const CATUnicodeString& iusFileName) override;
  HRESULT AddFileOpenedInCatiaInfo(const CATUnicodeString& iusFileName) override;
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
  // Answers E_NOTIMPL whatever ibCreate holds, and leaves the caller's pointer unwritten.
  HRESULT GetInfoListDialogPtr(QKTInfoListDialog** ppInfoListDialog, unsigned char ibCreate) override;
  HRESULT DeleteInfoListDialog() override;

 private:
  // No method sets this back to null, so once filled it keeps its reference until this object is
  // destroyed.
  QKTIPdmNodeCont_var m_spIPdmNodeCont;  // the PDM graph, created on first use
};

#endif
