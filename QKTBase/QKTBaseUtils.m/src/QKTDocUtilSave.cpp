// Saving documents of the session into the exchange map.
//
// The decision of the one routine that saves (SaveDocumentInExMap), for the target path in the
// exchange map:
// - the document lives at the target: Save; when the file there was changed by someone else
//   since the document read or wrote it (another size, or another content; an unchanged size
//   and sub-second time count as unchanged), the user is asked first and "no" leaves the file;
// - the target is another session document's file, or a file on disk that holds another
//   document (another type, or another root part number): refused, the file is left alone, and
//   the information list says which of the two; a save that must make a new file (a duplicate's
//   copy) refuses any file on disk at the target, whatever it holds;
// - a target with no file on disk: the document is written under a temporary name beside it
//   and renamed to the target without replacing, so that a file another program wrote there
//   since the check is never overwritten (the save is then refused as for a file found there);
// - otherwise SaveAs to the target (tried twice), Save As New when asked for.
// A derived format ("cgm", "pdf") is an export that may replace an earlier export, but it is
// refused as well when its target is a session document's file or a file that holds a document.
// A refused or failed save goes to the information list and is a plain failure. The document's
// read-only state is the same afterwards as before, and its lock is released on every path.
#include "QKTDocUtil.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATLib.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "CATSession.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocIdentity.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTIPsnNode.h"
#include "QKTMessageUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTPromptUtil.h"
#include "QKTWarning.h"
#include "QKTXmlUtil.h"

namespace {

// Holds the document locked against removal and gives it back its read-only state, whichever
// way the save ends.
class SaveScope {
 public:
  explicit SaveScope(CATDocument& Document) : m_document(Document), m_bReadOnly(Document.IsReadOnly()) {}
  SaveScope(const SaveScope&) = delete;
  SaveScope& operator=(const SaveScope&) = delete;
  ~SaveScope() {
    if (m_bLocked) (void)CATUnLockDocument(m_document);  // only fails for a document not locked
    m_document.SetReadOnly(m_bReadOnly);
  }
  HRESULT Lock() {
    HRESULT hr = CATLockDocument(m_document);
    m_bLocked = SUCCEEDED(hr);
    return hr;
  }
  // Releases the lock now; the result of the unlock.
  HRESULT Unlock() {
    m_bLocked = false;
    return CATUnLockDocument(m_document);
  }

 private:
  CATDocument& m_document;
  const bool m_bReadOnly;
  bool m_bLocked = false;
};

// The root part number of the document, empty when it has no root product.
CATUnicodeString RootPartNumber(CATDocument* pDocument) {
  CATIProduct_var spIProductOnRoot;
  if (FAILED(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spIProductOnRoot)) || !spIProductOnRoot) {
    CATError::CATCleanLastError();
    return CATUnicodeString();
  }
  return spIProductOnRoot->GetPartNumber();
}

// What a file on disk holds as a document: its type and, where it has one, the part number of
// its first product. Read once for each version of the file (its inode, size and modification
// time to the nanosecond): the update compares each document that claims no file of the PDM with
// every file of the exchange map's record.
struct FileDocument {
  bool readable = false, hasPartNumber = false;
  CATUnicodeString type, partNumber;
};
struct FileVersion {
  long long inode = 0, size = 0, seconds = 0, nanoseconds = 0;
  bool operator==(const FileVersion& iOther) const {
    return inode == iOther.inode && size == iOther.size && seconds == iOther.seconds && nanoseconds == iOther.nanoseconds;
  }
};
std::mutex g_FileDocumentsMutex;
std::unordered_map<std::string, std::pair<FileVersion, FileDocument>>& FileDocuments() {
  static std::unordered_map<std::string, std::pair<FileVersion, FileDocument>> s_Read;
  return s_Read;
}
void ForgetFileDocuments() {
  std::lock_guard<std::mutex> lock(g_FileDocumentsMutex);
  FileDocuments().clear();
}
const QKTProcessStateRegistration s_FileDocumentsRegistration(&ForgetFileDocuments);

FileDocument ParseFileDocument(const CATUnicodeString& usPath) {
  FileDocument Read;
  CATIDOMDocument_var spIDOMDocument;
  CATIDOMElement_var spIDOMElementOnRoot;
  if (FAILED(QKTXmlUtil::GetDomDocument(usPath, &spIDOMDocument)) || !spIDOMDocument ||
      FAILED(spIDOMDocument->GetDocumentElement(spIDOMElementOnRoot)) || !spIDOMElementOnRoot) {
    CATError::CATCleanLastError();
    return Read;
  }
  if (FAILED(spIDOMElementOnRoot->GetAttribute("type", Read.type))) return Read;
  Read.readable = true;
  CATIDOMNodeList_var spProducts;
  unsigned int count = 0;
  CATIDOMNode_var spIDOMNodeOnProduct;
  if (FAILED(spIDOMElementOnRoot->GetChildElementsByTagName("Product", spProducts)) || !spProducts ||
      FAILED(spProducts->GetLength(count)) || count < 1 || FAILED(spProducts->Item(0, spIDOMNodeOnProduct)))
    return Read;
  CATIDOMElement_var spIDOMElementOnProduct(spIDOMNodeOnProduct);
  Read.hasPartNumber =
      !!spIDOMElementOnProduct && SUCCEEDED(spIDOMElementOnProduct->GetAttribute("partNumber", Read.partNumber));
  return Read;
}

FileDocument ReadFileDocument(const CATUnicodeString& usPath) {
  struct stat st;
  if (::stat(usPath.ConvertToChar(), &st) != 0 || !S_ISREG(st.st_mode)) return FileDocument();
  FileVersion Version;
  Version.inode = static_cast<long long>(st.st_ino);
  Version.size = static_cast<long long>(st.st_size);
  Version.seconds = static_cast<long long>(st.st_mtim.tv_sec);
  Version.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
  const std::string key = usPath.StdString();
  {
    std::lock_guard<std::mutex> lock(g_FileDocumentsMutex);
    auto found = FileDocuments().find(key);
    if (found != FileDocuments().end() && found->second.first == Version) return found->second.second;
  }
  FileDocument Read = ParseFileDocument(usPath);
  std::lock_guard<std::mutex> lock(g_FileDocumentsMutex);
  FileDocuments()[key] = {Version, Read};
  return Read;
}

// Whether the file on disk holds this document: the same type and, for product-structure
// documents, the same root part number. A file that cannot be read as a document is not.
bool FileHoldsDocument(const CATUnicodeString& usPath, CATDocument* pDocument) {
  const FileDocument Read = ReadFileDocument(usPath);
  if (!Read.readable || Read.type != pDocument->GetType()) return false;
  if (Read.type != usCATPRODUCT && Read.type != usCATPART && Read.type != usCGR) return true;
  if (!Read.hasPartNumber) return false;
  // One file: it holds the document when it carries the document's part number.
  const QKTDocIdentity::Of File{usPath, Read.partNumber, ""}, Document{usPath, RootPartNumber(pDocument), ""};
  return Read.partNumber == Document.usPartNumber && QKTDocIdentity::Compare(File, Document) == QKTDocIdentity::Tie::kOne;
}

// Whether the file on disk can be read as a document of the host (of any type).
bool FileIsADocument(const CATUnicodeString& usPath) {
  CATIDOMDocument_var spIDOMDocument;
  CATIDOMElement_var spIDOMElementOnRoot;
  if (FAILED(QKTXmlUtil::GetDomDocument(usPath, &spIDOMDocument)) || !spIDOMDocument ||
      FAILED(spIDOMDocument->GetDocumentElement(spIDOMElementOnRoot)) || !spIDOMElementOnRoot) {
    CATError::CATCleanLastError();
    return false;
  }
  CATUnicodeString usType;
  return SUCCEEDED(spIDOMElementOnRoot->GetAttribute("type", usType)) && usType != "";
}

// kSaveAsNewFile: the target has no file yet, and none may be replaced when it is written.
// kKeptByUser: the user chose to keep the document's file, changed on disk, over the document.
enum class SaveChoice { kSave, kSaveAs, kSaveAsNewFile, kRefuse, kKeptByUser };

// Why a save to a file that is not the document's own was refused, as the user reads it after
// "Saving the document ... failed:".
CATUnicodeString SaveRefusal(const char* iKey, const CATUnicodeString& iusParameter = CATUnicodeString()) {
  return CATMsgCatalog::BuildMessage("QKTUserMessages", iKey, &iusParameter, 1, "");
}

// Decides how the document goes to the target path (see the top of this file); a save refused
// for the target's sake gives the reason in *opusRefusal.
SaveChoice DecideSave(CATDocument* pDocument, const CATUnicodeString& usTargetPath, bool bNewFileOnly,
                      CATUnicodeString* opusRefusal) {
  // The document's own file, its name as the exchange map's file system compares names.
  if (QKTDocIdentity::SameExMapPath(pDocument->StorageName(), usTargetPath)) {
    if (!pDocument->FileChangedOnDisk()) return SaveChoice::kSave;
    QKT_TRACE("QKTDocUtil::SaveDocumentInExMap -> '" + usTargetPath + "' changed on disk -> asking the user");
    const CATBoolean bOverwrite = QKTPromptUtil::ConfirmBoxYesNo(
        CATMsgCatalog::BuildMessage("QKTUserPrompts", "OverwriteFileChangedOnDiskTitle", NULL, 0, ""),
        CATMsgCatalog::BuildMessage("QKTUserPrompts", "OverwriteFileChangedOnDiskMessage", NULL, 0, ""),
        usTargetPath);
    return bOverwrite ? SaveChoice::kSave : SaveChoice::kKeptByUser;
  }
  CATSession* pSession = GetPtrSession();
  CATDocument* pOther = pSession != NULL ? pSession->FindByStorageName(usTargetPath) : NULL;
  if (pOther != NULL && pOther != pDocument) {
    QKT_TRACE("QKTDocUtil::SaveDocumentInExMap -> '" + usTargetPath + "' is the file of another document -> refused");
    *opusRefusal = SaveRefusal("QKTDocUtil.SaveRefusedFileOfOpenDocument_1832", pOther->DisplayName());
    return SaveChoice::kRefuse;
  }
  unsigned char bExists = 0;
  if (FAILED(QKTFileUtil::FileExists(usTargetPath, &bExists))) {
    CATError::CATCleanLastError();
    return SaveChoice::kSaveAs;  // the save itself reports an unusable folder
  }
  if (bExists && (bNewFileOnly || !FileHoldsDocument(usTargetPath, pDocument))) {
    QKT_TRACE("QKTDocUtil::SaveDocumentInExMap -> '" + usTargetPath + "' holds another document -> refused");
    *opusRefusal = SaveRefusal("QKTDocUtil.SaveRefusedFileHoldsOtherDocument_1833");
    return SaveChoice::kRefuse;
  }
  return bExists ? SaveChoice::kSaveAs : SaveChoice::kSaveAsNewFile;
}

// Writes the document as the new file usTargetPath: under a temporary name beside it (the same
// type), then renamed to it without replacing. A file that appeared at the target meanwhile
// stays as it is: the save is refused with the reason in *opusRefusal, the temporary file goes,
// and the document lives where it lived before, as after any failed SaveAs. *opErrno: the
// system's reason of a failed write or rename.
HRESULT SaveAsNewFileNoReplace(CATDocument& ioDocument, const CATUnicodeString& usTargetPath, unsigned char bSaveAsNew,
                               int* opErrno, CATUnicodeString* opusRefusal) {
  CATUnicodeString usDirPath, usFileName, usStem, usExtension, usTempPath;
  QKT_CHECK_HR(QKTFileUtil::GetDirPathFromPathString(usTargetPath, &usDirPath), "QKTFileUtil::GetDirPathFromPathString");
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usTargetPath, &usFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usStem), "QKTFileUtil::GetFileNameWithoutExtension");
  QKT_CHECK_HR(QKTFileUtil::GetFileExtensionFromFileName(usFileName, &usExtension),
               "QKTFileUtil::GetFileExtensionFromFileName");
  // Hidden and of the document's type; a leftover of an earlier save is written over.
  QKT_CHECK_HR(QKTFileUtil::MakePath(usDirPath, "." + usStem + ".saving." + usExtension, &usTempPath),
               "QKTFileUtil::MakePath");
  const CATUnicodeString usOldStorage = ioDocument.IsSaved() ? ioDocument.StorageName() : CATUnicodeString();
  const CATDocFileStamp OldStamp = ioDocument.GetFileStamp();
  const CATBoolean bOldDirty = ioDocument.IsDirty();
  HRESULT hrSave = E_FAIL;
  for (int attempt = 1; attempt <= 2 && FAILED(hrSave); ++attempt) {
    errno = 0;
    hrSave = CATDocumentServices::SaveAs(ioDocument, usTempPath, "", FALSE);
    *opErrno = errno;
  }
  if (FAILED(hrSave)) {
    (void)CATDeleteFile(usTempPath.ConvertToChar());  // a write that failed may leave nothing to delete
    return hrSave;
  }
  if (QKTFileUtil::RenameNoReplace(usTempPath, usTargetPath)) {
    ioDocument.SetStorage(usTargetPath);
    ioDocument.SetFileStamp(CATDocFileStamp::Of(usTargetPath.StdString()));
    if (bSaveAsNew) ioDocument.NewIdentifier();
    return S_OK;
  }
  const int RenameErrno = errno;
  (void)CATDeleteFile(usTempPath.ConvertToChar());  // the document goes back to its own file below
  ioDocument.SetStorage(usOldStorage);
  ioDocument.SetFileStamp(OldStamp);
  ioDocument.SetDirty(bOldDirty);
  struct stat Target;
  if (RenameErrno == EEXIST && ::stat(usTargetPath.ConvertToChar(), &Target) == 0 && S_ISDIR(Target.st_mode)) {
    *opErrno = EISDIR;  // a folder stands at the target
  } else if (RenameErrno == EEXIST) {
    QKT_TRACE("QKTDocUtil::SaveDocumentInExMap -> '" + usTargetPath + "' was written by another program -> refused");
    *opErrno = 0;
    *opusRefusal = SaveRefusal("QKTDocUtil.SaveRefusedFileHoldsOtherDocument_1833");
  } else {
    *opErrno = RenameErrno;
  }
  QKT_RETURN_FAIL;
}

// Decides how a derived copy of the document goes to the target path.
SaveChoice DecideDerivedSave(const CATUnicodeString& usTargetPath) {
  CATSession* pSession = GetPtrSession();
  if (pSession != NULL && pSession->FindByStorageName(usTargetPath) != NULL) {
    QKT_TRACE("QKTDocUtil::SaveDocumentInExMap -> '" + usTargetPath + "' is the file of a document -> refused");
    return SaveChoice::kRefuse;
  }
  unsigned char bExists = 0;
  if (FAILED(QKTFileUtil::FileExists(usTargetPath, &bExists))) {
    CATError::CATCleanLastError();
    return SaveChoice::kSaveAs;  // the save itself reports an unusable folder
  }
  if (bExists && FileIsADocument(usTargetPath)) {
    QKT_TRACE("QKTDocUtil::SaveDocumentInExMap -> '" + usTargetPath + "' holds a document -> refused");
    return SaveChoice::kRefuse;
  }
  return SaveChoice::kSaveAs;
}

}  // namespace

bool QKTDocUtil::FileHoldsDocument(const CATUnicodeString& usPath, CATDocument* pDocument) {
  return pDocument != NULL && ::FileHoldsDocument(usPath, pDocument);
}

HRESULT QKTDocUtil::SaveDocumentInExMap(const CATUnicodeString& usSaveAsFileName, CATDocument* pDocument,
                                        const CATUnicodeString& usFormat, unsigned char bSaveAsNew,
                                        bool bNewFileOnly) {
  QKTDebugUtil debug("QKTDocUtil::SaveDocumentInExMap", 0);
  QKT_ASSERT(usSaveAsFileName != "");
  QKT_ASSERT(pDocument != NULL);
  SaveScope scope(*pDocument);
  pDocument->SetReadOnly(FALSE);
  QKT_CHECK_HR(scope.Lock(), "::CATLockDocument");

  CATUnicodeString usExMapFilePath;
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usSaveAsFileName, &usExMapFilePath), "QKTFileUtil::CreateExMapFilePath");
  QKT_CHECK_HR(QKTFileUtil::AddFileExtensionIfNecessary(pDocument, &usExMapFilePath, usFormat),
               "QKTFileUtil::AddFileExtensionIfNecessary");

  HRESULT hrSave = E_FAIL;
  int SaveErrno = 0;  // the system's reason of the last failed write, 0 when the host gave none
  CATUnicodeString usRefusal;
  const SaveChoice choice =
      usFormat == "" ? DecideSave(pDocument, usExMapFilePath, bNewFileOnly, &usRefusal) : DecideDerivedSave(usExMapFilePath);
  if (choice == SaveChoice::kSave) {
    QKT_TRACE("QKTDocUtil::SaveDocumentInExMap -> usExMapFilePath == usDocStorageName == '" + usExMapFilePath +
              "' -> Save, not SaveAs");
    errno = 0;
    hrSave = CATDocumentServices::Save(*pDocument, FALSE);
    SaveErrno = errno;
  } else if (choice == SaveChoice::kSaveAsNewFile) {
    hrSave = SaveAsNewFileNoReplace(*pDocument, usExMapFilePath, bSaveAsNew, &SaveErrno, &usRefusal);
  } else if (choice != SaveChoice::kRefuse && choice != SaveChoice::kKeptByUser) {
    for (int attempt = 1; attempt <= 2; ++attempt) {
      errno = 0;
      hrSave = bSaveAsNew ? CATDocumentServices::SaveAsNew(*pDocument, usExMapFilePath, FALSE)
                          : CATDocumentServices::SaveAs(*pDocument, usExMapFilePath, usFormat, FALSE);
      SaveErrno = errno;
      if (SUCCEEDED(hrSave)) break;
    }
  }
  if (FAILED(hrSave)) {
    // A save that was tried and failed tells the user why: the system's reason when the host's
    // message gives it (or the host gave no message), else the host's message. A save refused
    // for a file that is another document's tells that; one the user refused needs no reason.
    CATUnicodeString usReason = usRefusal;
    if (choice != SaveChoice::kRefuse && choice != SaveChoice::kKeptByUser && usRefusal == "") {
      const CATUnicodeString usSystemReason = SaveErrno != 0 ? CATUnicodeString(std::strerror(SaveErrno)) : "";
      const CATError* pHostError = CATError::CATGetLastError(hrSave);
      const CATUnicodeString usHostMessage = pHostError != NULL ? pHostError->GetNLSMessage() : "";
      if (usSystemReason != "" && (usHostMessage == "" || usHostMessage.SearchSubString(usSystemReason) >= 0))
        usReason = usSystemReason;
      else
        usReason = usHostMessage;
    }
    CATError::CATCleanLastError();  // the information list tells the user; the failure is plain
    if (choice == SaveChoice::kKeptByUser) {
      // The user chose to keep the file changed on disk: no failure to report to an
      // administrator, only what the user's choice left undone.
      CATError* pKept = new (std::nothrow) QKTWarning("QKTDocUtil.SaveDeclinedFileChangedOnDisk_2061", "QKTUserMessages");
      if (pKept) {
        pKept->SetNLSParameters(std::vector<CATUnicodeString>{usSaveAsFileName, usExMapFilePath});
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pKept),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      }
      QKT_RETURN_FAIL;
    }
    QKTIGlobal_var spIGlobal;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
    QKT_CHECK_HR(spIGlobal->AddDocumentCouldNotBeSavedInfo(usSaveAsFileName),
                 "spIGlobal->AddDocumentCouldNotBeSavedInfo");
    if (usReason != "")
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                       QKTMessageUtil::FileOperationError("Saving the document", usExMapFilePath, usReason)),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    QKT_RETURN_FAIL;
  }
  QKT_CHECK_HR(scope.Unlock(), "::CATUnLockDocument");
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::SaveCatDocInExMap(CATDocument* pDocument) {
  QKTDebugUtil debug("QKTDocUtil::SaveCatDocInExMap", 0);
  QKT_ASSERT(pDocument != NULL);
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(pDocument, &usFileName), "QKTFileUtil::GetFileName");
  QKT_CHECK_HR(SaveDocumentInExMap(usFileName, pDocument, "", FALSE), "QKTDocUtil::SaveDocumentInExMap");
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::SaveCatDocInExMap(const CATUnicodeString& usDocumentPath) {
  QKTDebugUtil debug("QKTDocUtil::SaveCatDocInExMap", 0);
  CATDocument* pDocument = NULL;
  if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(usDocumentPath, pDocument)) && pDocument != NULL) {
    QKT_CHECK_HR(SaveCatDocInExMap(pDocument), "QKTDocUtil::SaveCatDocInExMap");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTDocUtil::SaveCatDocInExMap -> document not in session -> can not be saved");
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usDocumentPath, &usFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  unsigned char bExists = 0;
  QKT_CHECK_HR(QKTFileUtil::FileExistsInExMap(usFileName, &bExists), "QKTFileUtil::FileExistsInExMap");
  if (!bExists) {
    QKT_TRACE("QKTDocUtil::SaveCatDocInExMap -> file does not exist in exchange map -> not okay");
    QKT_RETURN_ERROR(QKTMessageUtil::PsnNodeRefDocNotFoundError(usFileName));
  }
  QKT_TRACE("QKTDocUtil::SaveCatDocInExMap -> file exists in exchange map -> okay");
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::SaveCatDocInExMapAsNewFile(CATDocument* pDocument, const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTDocUtil::SaveCatDocInExMapAsNewFile", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(usFileName != "");
  QKT_CHECK_HR(SaveDocumentInExMap(usFileName, pDocument, "", FALSE, true), "QKTDocUtil::SaveDocumentInExMap");
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::SaveCatDocInExMapAs(CATDocument* pDocument, const CATUnicodeString& usFileName,
                                        const CATUnicodeString& usFormat, const CATUnicodeString& usSuffix,
                                        CATUnicodeString* pusSavedFileName, unsigned char bSaveAsNew) {
  QKTDebugUtil debug("QKTDocUtil::SaveCatDocInExMapAs", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(usFormat == "" || usFormat == "cgm" || usFormat == "pdf");
  CATUnicodeString usCurrentFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(pDocument, &usCurrentFileName), "QKTFileUtil::GetFileName");
  CATUnicodeString usTarget = usFileName;
  if (usTarget == "") {
    if (usFormat != "") {
      CATUnicodeString usBaseName;
      QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usCurrentFileName, &usBaseName),
                   "QKTFileUtil::GetFileNameWithoutExtension");
      usTarget = usBaseName + usSuffix + "." + usFormat;
    } else {
      usTarget = usCurrentFileName;
    }
  }
  QKT_TRACE("QKTDocUtil::SaveCatDocInExMapAs -> saving <" + usCurrentFileName + "> as <" + usTarget + ">");
  QKT_CHECK_HR(SaveDocumentInExMap(usTarget, pDocument, usFormat, bSaveAsNew), "QKTDocUtil::SaveDocumentInExMap");
  if (pusSavedFileName != NULL)
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), pusSavedFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::CreateNewCatiaDocumentInExMap(const CATUnicodeString& usDocType, const CATUnicodeString& usFileName,
                                                  const QKTIPdmObjNode_var* pspIPdmObjNode,
                                                  CATIEditor_var* pspIEditorOnNewDocument, CATDocument** ppDocument) {
  QKTDebugUtil debug("QKTDocUtil::CreateNewCatiaDocumentInExMap", 0);
  CATDocument* pNewDocument = NULL;
  QKT_CHECK_HR(CATDocumentServices::New(usDocType, pNewDocument), "CATDocumentServices::New");
  QKT_ASSERT(pNewDocument != NULL);
  if (pspIPdmObjNode != NULL && usDocType != usCATDRAWING) {
    CATIProduct_var spIProductOnRoot;
    QKT_CHECK_HR(GetDocumentRootProduct(*pNewDocument, &spIProductOnRoot), "QKTDocUtil::GetDocumentRootProduct");
    QKT_CHECK_HR(SetCatiaPropertiesFromPdm(*pspIPdmObjNode, &spIProductOnRoot, TRUE),
                 "QKTDocUtil::SetCatiaPropertiesFromPdm");
  }
  QKT_CHECK_HR(SaveDocumentInExMap(usFileName, pNewDocument, "", FALSE), "QKTDocUtil::SaveDocumentInExMap");
  if (pspIEditorOnNewDocument != NULL) {
    *pspIEditorOnNewDocument = pNewDocument;
    QKT_CHECK_VAR(*pspIEditorOnNewDocument);
  }
  if (ppDocument != NULL) *ppDocument = pNewDocument;
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetAllChildDocFileNames(const CATUnicodeString& usCatiaDocumentPath,
                                            CATListValCATUnicodeString* pFileNames) {
  QKTDebugUtil debug("QKTDocUtil::GetAllChildDocFileNames", 0);
  QKT_ASSERT(usCatiaDocumentPath != "");
  QKT_ASSERT(pFileNames != NULL);
  QKTIPsnNode_var spIPsnNodeOnRoot;
  QKT_CHECK_HR(GetPsnNodeFromPath(usCatiaDocumentPath, &spIPsnNodeOnRoot), "QKTDocUtil::GetPsnNodeFromPath");
  QKT_CHECK_VAR(spIPsnNodeOnRoot);
  // The product structure's own walk: nodes with a special behaviour are applied as everywhere
  // else. Only the file names are wanted here.
  CATListValCATBaseUnknown_var ChildNodes;
  QKT_CHECK_HR(spIPsnNodeOnRoot->GetAllReferenceChildNodes(&ChildNodes, QKT_BOM_TYPE_ALL, pFileNames),
               "spIPsnNodeOnRoot->GetAllReferenceChildNodes");
  // A child whose document is missing (a broken link) has an empty name: it names no document.
  for (int i = pFileNames->Size(); i >= 1; --i)
    if ((*pFileNames)[i] == "") pFileNames->RemovePosition(i);
  QKT_RETURN_OK;
}
