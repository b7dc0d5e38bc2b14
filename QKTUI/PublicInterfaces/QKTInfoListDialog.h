// The session's result and message list. While a command runs, every part of the add-in reports
// into it what was done and what went wrong; at the end of the command it shows the texts in one
// editor, grouped into titled sections, with a result picture and text (success, success with
// warnings, failure). The application-frame services (QKTIGlobal) create, hold and delete the
// one instance; other parts reach it through QKTIGlobal::GetInfoListDialogPtr.
#ifndef QKTInfoListDialog_h
#define QKTInfoListDialog_h

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"

class CATDlgEditor;
class CATError;
class CATDlgLabel;
class CATListValQKTPdmMessage;
class QKTPdmMessage;
class QKTSynchronizePartState;

// The kind of a text given to AddMessage; every other value files the text as an internal error.
enum QKTInfoListMessageKind : int {
  QKTInfoListMessageKind_Information = 0,
  QKTInfoListMessageKind_Warning = 1,
  QKTInfoListMessageKind_Error = 2
};

// One list of texts of the dialog, in the order they were added, with an index of its entries
// beside it (their hashes and positions, no second copy of the texts) so that the test for an
// entry does not walk the list.
class QKTInfoListSection {
 public:
  const CATListValCATUnicodeString& Texts() const { return m_Texts; }
  int Size() const { return m_Texts.Size(); }
  bool Contains(const CATUnicodeString& iusText) const;
  // Appends the text whatever it holds already.
  void Append(const CATUnicodeString& iusText);
  // Appends the text when it is empty or not yet an entry.
  void AppendOnce(const CATUnicodeString& iusText);
  // Removes every entry of the text.
  void Remove(const CATUnicodeString& iusText);
  void Clear();

 private:
  CATListValCATUnicodeString m_Texts;
  std::unordered_multimap<size_t, int> m_Index;  // hash of an entry -> its position
};

class QKTInfoListDialog : public QKTDialog {
 public:
  QKTInfoListDialog();
  ~QKTInfoListDialog() override;
  CATString GetResourceFilename(int iLevel = 0) const override;

  // Creates the widgets and registers the close callback; called once, right after construction.
  void Build();
  // The user closed the dialog: the holder deletes it.
  void OnWindowCloseCallback(CATCommand* iCommand, CATNotification* iNotification, CATCommandClientData iData);

  // ---- Adding texts ----
  HRESULT AddSoapResponseError(const CATUnicodeString& iusText);
  HRESULT AddDownloadedFile(const CATUnicodeString& iusFileName);
  HRESULT AddFileAlreadyInLocalDir(const CATUnicodeString& iusFileName);
  HRESULT AddFileOpenedInCatia(const CATUnicodeString& iusFileName);
  HRESULT RemoveFileOpenedInCatia(const CATUnicodeString& iusFileName);
  HRESULT AddDocumentCouldNotBeSaved(const CATUnicodeString& iusDocumentName);
  HRESULT AddUploadedFile(const CATUnicodeString& iusFileName);
  HRESULT AddUploadedFile(const CATBaseUnknown_var& ispBaseUnknownOnCatiaFileNode);
  HRESULT AddDeletedNode(const CATUnicodeString& iusNode);
  HRESULT AddCouldNotDownloadFile(const CATUnicodeString& iusFileName, const CATUnicodeString& iusReason);
  HRESULT AddFileUploadFailed(const CATUnicodeString& iusFileName, const CATUnicodeString& iusReason);
  HRESULT AddFileUploadFailed(const QKTIPdmObjNode_var& ispIPdmObjNodeOnCatiaFile);
  HRESULT AddCouldNotDeleteNode(const CATUnicodeString& iusNode, const CATUnicodeString& iusReason);
  HRESULT AddUpdatedPdmNode(const QKTIPdmNode_var& ispIPdmNode);
  HRESULT AddPdmNodeUpdateFailed(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusReason);

  // ---- Adding messages ----
  // Files the message's text by its class (QKTError, QKTWarning, QKTInformation, other).
  HRESULT AddMessage(CATError* pMessage);
  HRESULT AddMessage(const CATUnicodeString& iusText, const QKTInfoListMessageKind& iKind);
  HRESULT AddMessageFromPdm(const QKTPdmMessage& iPdmMessage);
  HRESULT AddMessagesFromPdm(const CATListValQKTPdmMessage& iPdmMessages);
  HRESULT AddInvalidAuxPsnNodeForSync(const CATUnicodeString& iusAuxPartNumber, const CATUnicodeString& iusFileName,
                                      const CATListValCATUnicodeString& iParentPartNumbers);
  HRESULT AddNecessaryPdmActions(QKTSynchronizePartState* pSynchronizePartState, const unsigned char& ibWithAuxNodes);

  // ---- Reading, showing, clearing ----
  void IsEmpty(unsigned char* pbIsEmpty) const;
  // Shows the dialog with every section and the result; returns at once.
  void Show();
  void DisableShowDialog() { m_bShowDialogDisabled = 1; }
  // Show works again (the update dialog that showed the messages instead is gone).
  void EnableShowDialog() { m_bShowDialogDisabled = 0; }
  // Whether an update dialog shows the messages instead (Show does nothing meanwhile).
  unsigned char IsShowDialogDisabled() const { return m_bShowDialogDisabled; }
  // Removes every entry and resets the two result flags, so that a clean run after a failure
  // shows success.
  void Empty();
  HRESULT GetMessages(CATListValCATUnicodeString* pUserErrorNlsMessages,
                      CATListValCATUnicodeString* pUserWarningNlsMessages,
                      CATListValCATUnicodeString* pUserInformationNlsMessages, unsigned char* pbHasWarnings = NULL,
                      unsigned char* pbHasErrors = NULL) const;

  // Every entry that is not empty with the key of its section ("MessagesFromPdm" ...), the
  // sections in the order Show writes them, each entry as stored (for printouts).
  void GetEntries(std::vector<std::pair<std::string, CATUnicodeString>>* oEntries) const;

  // ---- What the widgets show (for printouts) ----
  CATDlgEditor* GetInformationListEditor() const { return m_pInformationListEditor; }
  CATDlgLabel* GetStatusPictureLabel() const { return m_pStatusPictureLabel; }
  CATDlgLabel* GetStatusMessageLabel() const { return m_pStatusMessageLabel; }

 private:
  QKTInfoListDialog(const QKTInfoListDialog&) = delete;
  QKTInfoListDialog& operator=(const QKTInfoListDialog&) = delete;

  HRESULT AddMessageToList(const CATUnicodeString& iusText, QKTInfoListSection* pListOfMessages);
  HRESULT AddDialogLines(const QKTInfoListSection& iList, const char* iSectionKey, const char* iTrailerKey);
  struct SectionRef {
    const QKTInfoListSection* list;
    const char* key;
    const char* trailer;
    const char* member;
  };
  // The 17 sections in the order Show writes them.
  std::vector<SectionRef> SectionsInShowOrder() const;

  CATDlgEditor* m_pInformationListEditor;
  CATDlgLabel* m_pStatusPictureLabel;
  CATDlgLabel* m_pStatusEmptyLabel;
  CATDlgLabel* m_pStatusMessageLabel;
  unsigned char m_bHasWarnings;
  unsigned char m_bHasErrors;
  unsigned char m_bShowDialogDisabled;

  QKTInfoListSection m_InternalErrorMessages;
  QKTInfoListSection m_UserErrorNlsMessages;
  QKTInfoListSection m_UserWarningNlsMessages;
  QKTInfoListSection m_UserInformationNlsMessages;
  QKTInfoListSection m_MessagesFromPdm;
  QKTInfoListSection m_SoapResponseErrorNlsMessages;
  QKTInfoListSection m_NotDownloadedFiles;
  QKTInfoListSection m_DownloadedFiles;
  QKTInfoListSection m_FilesAlreadyInLocalDir;
  QKTInfoListSection m_FilesOpenedInCatia;
  QKTInfoListSection m_DocumentsThatCouldNotBeSaved;
  QKTInfoListSection m_UpdatedPdmNodes;
  QKTInfoListSection m_FailedPdmNodeUpdates;
  QKTInfoListSection m_UploadedFiles;
  QKTInfoListSection m_UploadFailedFiles;
  QKTInfoListSection m_DeletedNodes;
  QKTInfoListSection m_NodesNotDeleted;
};

#endif
