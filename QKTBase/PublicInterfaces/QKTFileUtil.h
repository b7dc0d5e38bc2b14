// File names, paths, file operations and file times of the add-in.
//
// Path texts: a path's file name is the text after its last separator, its directory the text
// before it, a name's extension the text after its last ".". Taking a path apart accepts "/"
// and "\" alike, because PDM data may carry Windows paths; joining uses the platform's
// separator (usSEPARATOR, "/" on Linux) and puts exactly one separator between directory and
// file name. Path comparisons are exact except on Windows.
//
// Every file name that comes from outside the client (the PDM server, an archive, the schema,
// a form) goes through JoinExternalFileName before it is joined to the exchange map or any
// other folder of the client.
//
// Files are written safely: into a temporary file in the target's folder, flushed and synced,
// then renamed over the target; a target is never deleted or truncated before its new content
// is on disk, and every failed write is reported as a failure.
//
// The class is static only and keeps no state.
#ifndef QKTFileUtil_h
#define QKTFileUtil_h

#include <string>

#include "CATDataType.h"
#include "CATUnicodeString.h"

class CATBaseUnknown_var;
class CATDocument;
class CATError;
class CATFrmEditor;
class CATFrmWindow;
class CATIEditor_var;
class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class QKTINodeAttributes_var;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIRepNode_var;

class QKTFileUtil {
 public:
  // ---- Names and paths ----
  // The text after the last "." (E_FAIL without "."; the out text is left unchanged).
  static HRESULT GetFileExtensionFromFileName(const CATUnicodeString& usFileName, CATUnicodeString* pusExtension);
  // 1 when the name's extension equals usExtension exactly.
  static unsigned char FileHasExtension(const CATUnicodeString& usFileName, const CATUnicodeString& usExtension);
  // The text before the last "." (E_FAIL without "."; the out text is left unchanged).
  static HRESULT GetFileNameWithoutExtension(const CATUnicodeString& usFileName,
                                             CATUnicodeString* pusFileNameWithoutExtension);
  // The text after the last "/" or "\", or the whole path when it has none.
  static HRESULT GetFileNameFromPathString(const CATUnicodeString& usPath, CATUnicodeString* pusFileName);
  // The text before the last "/" or "\", or the empty text when there is none.
  static HRESULT GetDirPathFromPathString(const CATUnicodeString& usPath, CATUnicodeString* pusDirPath);
  // Joins a directory and a file name with exactly one separator between them. For names that
  // come from outside the client use JoinExternalFileName.
  static HRESULT MakePath(const CATUnicodeString& usDirPath, const CATUnicodeString& usFileName,
                          CATUnicodeString* pusFilePath);
  // 1 when the path ends with a separator, "/" or "\".
  static unsigned char EndsWithSeparator(const CATUnicodeString& usPath);

  // ---- Names from outside the client ----
  // The one check of a file name that comes from outside the client (PDM server, archive,
  // schema, form) before it is used as a file of a client folder. The name must be a plain
  // name: not empty, not "." or "..", no separator ("/" or "\"), so not absolute either, and
  // no control character. A name that fails gives the user error
  // "QKTMessageUtil.UnsafeFileName_1150" attached to the failure.
  static HRESULT CheckExternalFileName(const CATUnicodeString& usFileName);
  // Checks an outside file name (CheckExternalFileName), joins it to the folder (MakePath) and
  // makes sure the joined path lies inside the folder, also when the name is an existing link
  // that leads elsewhere. Every join of an outside name to the exchange map (or another client
  // folder) goes through here. An empty folder is a broken precondition.
  static HRESULT JoinExternalFileName(const CATUnicodeString& usDirPath, const CATUnicodeString& usFileName,
                                      CATUnicodeString* pusFilePath);

  // The exchange-map folder joined with the file-name part of the input (a directory part of
  // the input is dropped); the file-name part is checked as an outside name.
  static HRESULT CreateExMapFilePath(const CATUnicodeString& usPathOrFileName, CATUnicodeString* pusExMapFilePath);

  // ---- Comparison and existence ----
  // Directories are compared with a separator at their end; always S_OK unless the out flag
  // is missing (a failure without error object).
  static HRESULT CompareDirPath(const CATUnicodeString& usDirPath1, const CATUnicodeString& usDirPath2,
                                unsigned char* pbEqual);
  static HRESULT CompareFullPath(const CATUnicodeString& usPath1, const CATUnicodeString& usPath2,
                                 unsigned char* pbEqual);
  // Whether the file exists. A missing file in an existing directory is 0 with S_OK; a path
  // that cannot be resolved (its directory does not exist) fails with the flag 0 and the
  // error "FileOperationFailed_1160" (the system's reason); a missing out flag is a failure
  // without error object.
  static HRESULT FileExists(const CATUnicodeString& usFilePath, unsigned char* pbFileExists);
  // 1 when the path names an existing directory (a link to one included); 0 for an empty path.
  static unsigned char DirectoryExists(const CATUnicodeString& usDirPath);

  // ---- File kinds ----
  // 1 for the read-only formats: the extensions "cgr" and "model" (exact case).
  static HRESULT IsReadOnlyFile(const CATUnicodeString& usFileName, unsigned char* pbIsReadOnlyFile);
  // The name of the geometry document that a cgr file shows: the cgr name up to and including
  // its last ".CATPart", else its last ".model"; a failure without error object otherwise.
  // The PDM class of the file's CATIA document type (its extension), as the PDM session names it.
  static HRESULT GetPdmFileClass(const CATUnicodeString& usFileName, CATUnicodeString* pusPdmFileClass);
  static HRESULT GetCatGeomDocFileNameFromCgrFileName(const CATUnicodeString& usCgrFileName,
                                                      CATUnicodeString* pusCatGeomDocFileName);

  // ---- Schema file folder and command-line limit ----
  // The directory of the file named by "QKT_SCHEMA_FILE".
  static HRESULT GetSchemaFileDirPath(CATUnicodeString* pusSchemaFileDirPath);
  // A file name joined to the schema file's directory.
  static HRESULT CreateSchemaFileDirFilePath(const CATUnicodeString& usFileName,
                                             CATUnicodeString* pusSchemaFileDirFilePath);
  // The maximum length in bytes of the command line of an external command: 8092.
  static int GetSysCallLimit();

  // ---- Text files, copy and move ----
  // Writes the text, a line feed and one more line feed (no carriage returns) safely over the
  // file. When any step fails the old file stays intact and the failure carries the error
  // "FileOperationFailed_1160" with the system's reason, as for every file operation below.
  static HRESULT WriteStringToFile(const CATUnicodeString& usString, const CATUnicodeString& usFilePath);
  // Reads the whole file as text (up to its first zero byte).
  static HRESULT ReadStringFromFile(const CATUnicodeString& usFilePath, CATUnicodeString* pusString);
  // Copies the (resolved) source safely over the target; nothing to do when both are the same
  // file; a failure when the source does not exist or any step fails (the target then
  // unchanged).
  static HRESULT CopyFile(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetPath);
  // Moves the source over the target, replacing it in one step (across file systems: a safe
  // copy with the source's modification time, then the source is removed); nothing to do when
  // both are the same file.
  static HRESULT MoveFile(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetPath);
  // Renames without ever replacing an existing file: false (errno EEXIST) when the new name is
  // taken, or with the system's reason in errno.
  static bool RenameNoReplace(const CATUnicodeString& usOldPath, const CATUnicodeString& usNewPath);

  // ---- File times ----
  // Client time: signed 64-bit seconds since 1970-01-01 00:00:00 UTC; its text is plain decimal
  // digits (a minus sign for times before 1970).
  // The UTC time of a PDM timestamp text of 19 characters ("YYYY-MM-DDThh:mm:ss") or 23
  // characters (the same and four more that are not read), in either or both forms.
  static HRESULT ConvertTimestampPdmToClient(const CATUnicodeString& usPdmTimeStamp, CATLONG64* pClientTimeStamp,
                                             CATUnicodeString* pusClientTimeStamp);
  // The modification time of the file as client time text.
  static HRESULT GetLastModificationFromFile(const CATUnicodeString& usExternalLocation,
                                             CATUnicodeString* pusLastModDate);
  // The file's modification time as the download record keeps it: client time, a point and the
  // nanoseconds in nine digits ("1797499191.182000000"), so that a change saved within the second
  // in which the record took the file for the PDM's is still told from it.
  static HRESULT GetRecordStampOfFile(const CATUnicodeString& usPath, CATUnicodeString* pusStamp);
  // Whether a file's stamp (GetRecordStampOfFile) is the one a record holds. A record an earlier
  // version wrote holds whole seconds only: it is compared by the seconds.
  static bool SameRecordStamp(const CATUnicodeString& iusFileStamp, const CATUnicodeString& iusRecorded);
  // The SHA-256 digest of the file's bytes in 64 hexadecimal digits (OpenSSL's EVP); the failure
  // with the system's reason when the file cannot be read.
  static HRESULT GetDigestOfFile(const CATUnicodeString& usPath, CATUnicodeString* pusDigest);
  // What a record keeps of the bytes of a file: its time (GetRecordStampOfFile) and "TIME SIZE
  // DIGEST" (that time, the size in bytes, the SHA-256 digest). Time and size are read before and
  // after the digest: a file written while it is read is not described (the plain failure, no
  // error object); a file that cannot be read fails with the system's reason.
  static HRESULT GetBytesStampOfFile(const CATUnicodeString& usPath, CATUnicodeString* pusTime,
                                     CATUnicodeString* pusBytes);
  // Whether the file at usPath is the file a record took with that time and bytes stamp (the
  // bytes stamp may be empty: a record without one, or one whose time is not the record's, which
  // an earlier version left when it wrote the time alone). Another time is another file, and so
  // is another size than the bytes stamp's on every volume (a program may give a file it changed
  // its earlier time back). Equal times and sizes prove nothing where the exchange map's volume
  // keeps coarse times (FAT keeps two seconds; QKTDocIdentity::ExMapKeepsCoarseTimes): there the
  // digest decides as well. A
  // record without bytes stamp is compared by its time alone (whole seconds for a record of an
  // earlier version). A missing or unreadable file is another.
  static bool FileIsAsRecorded(const CATUnicodeString& usPath, const CATUnicodeString& iusRecordedTime,
                               const CATUnicodeString& iusRecordedBytes);
  // Whether the file at usPath still is the bytes a bytes stamp (GetBytesStampOfFile) describes:
  // the same time, size and digest.
  static bool FileIsStampedBytes(const CATUnicodeString& usPath, const CATUnicodeString& iusBytes);
  // Sets access and modification time of the exchange-map file of that name to the PDM time.
  // A PDM text of the wrong length is a failure without error object (ConvertTimestampPdmToClient).
  static HRESULT SetTimestampOnFile(const CATUnicodeString& usFileName, const CATUnicodeString& usPdmTimeStamp);

  // ---- CATIA files of documents, products and PDM nodes ----
  // The "CatiaFileName" of the node's "QktInfo" (the node must be a PDM node; a node without
  // the entry fails, an empty entry gives the empty name).
  static HRESULT GetFileName(const QKTINodeAttributes_var& spINodeAttributesOnCatiaFileNode,
                             CATUnicodeString* pusFileName);
  // The same for the PDM node a rep node shows, and for a PDM object node.
  static HRESULT GetFileName(const QKTIRepNode_var& spIRepNodeOnCatiaFileNode, CATUnicodeString* pusFileName);
  static HRESULT GetFileName(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode, CATUnicodeString* pusFileName);
  // The file name of the document's storage name and, when asked, its document type.
  static HRESULT GetFileName(CATDocument* pDocument, CATUnicodeString* pusFileName,
                             CATUnicodeString* pusFileType = NULL);
  static HRESULT GetFileName(const CATIEditor_var& spIEditor, CATUnicodeString* pusFileName,
                             CATUnicodeString* pusFileType = NULL);
  // The document that holds the product object itself (not the document of its reference).
  static HRESULT GetFileName(const CATIProduct_var& spIProduct, CATUnicodeString* pusFileName,
                             CATUnicodeString* pusFileType = NULL);
  // File name and type of the product's reference: the reference's document; for an embedded
  // component or an unloaded reference the document of its "Default" shape representation
  // (the geometry document's name for a cgr); without one, the reference's file name with the
  // type usEMBCOMP, or the empty name with usBROKENLINK when there is no reference either.
  static HRESULT GetReferenceFileName(const CATIProduct_var& spIProduct, CATUnicodeString* pusFileName,
                                      CATUnicodeString* pusFileType = NULL);
  // A frame editor without document: a failure without error object, nothing written.
  static HRESULT GetRootDocFileName(CATFrmEditor* pFrmEditor, CATUnicodeString* pusFileName,
                                    CATUnicodeString* pusFileType = NULL);
  // Any failure of the editor's form is reported as the failed call "GetRootDocFileName".
  static HRESULT GetRootDocFileName(CATFrmWindow* pFrmWindow, CATUnicodeString* pusFileName,
                                    CATUnicodeString* pusFileType = NULL);
  static HRESULT GetFileType(CATDocument* pDocument, CATUnicodeString* pusFileType);
  // An editor without document: a failure without error object.
  static HRESULT GetFileType(CATFrmWindow* pFrmWindow, CATUnicodeString* pusFileType);
  // The first session document (in session order) whose file name equals the path's file name
  // exactly, or null. When its storage name differs from the path (even ignoring case), the
  // information "DocumentInSessionNotInExMap_1148" goes to the information list.
  static HRESULT FindDocumentInSession(const CATUnicodeString& usPath, CATDocument** ppDocument);
  // The exchange-map path of the CATIA file of a rep node or a PDM node: E_FAIL for any other
  // object and a failure without error object for an empty file name (no failure line either).
  static HRESULT GetCatiaFileExMapPath(const CATBaseUnknown_var& spCatiaFileNode, CATUnicodeString* pusFullFilePath);
  // Transfer data of a PDM file node: key, "QktFileObjectId" ("-" when missing), the file's
  // path in the base directory (the exchange map without one; left unwritten for an empty file
  // name) and, when asked, "QktCreateNewVersion" ("-" when missing) and the versioning flag
  // ("true" when the update parameter "Versioning" is true and the node does not ask for a
  // new version itself).
  static HRESULT GetFileClientData(const QKTIPdmNode_var& spIPdmNodeOnCatiaFileNode, CATUnicodeString* pusPdmKey,
                                   CATUnicodeString* pusInfo, CATUnicodeString* pusExMapFilePath,
                                   CATUnicodeString* pusCreateNewVersion = NULL,
                                   CATUnicodeString* pusVersioning = NULL,
                                   const CATUnicodeString* pusBaseDirectory = NULL);
  // Makes the path end with "." + the document type (the document's own type when usDocType is
  // empty), unless it already does; a path whose file name equals the part number of the
  // document's root product gets the extension once more.
  static HRESULT AddFileExtensionIfNecessary(CATDocument* pDocument, CATUnicodeString* pusFilePath,
                                             const CATUnicodeString& usDocType);

  // ---- Files of the exchange map ----
  // The exchange map's files of one host process of the user: "<stem>-<host><extension>", where
  // <host> is the host's name (HostName), so that no two host processes on one exchange map share
  // one, on one machine or several. They are the external SOAP
  // client's request, answer, credentials and session ("QktRequest", "QktCredentials",
  // "QKT" + action + "Response" (".xml"), "QktSoapClientSession" (".txt")), the answers that a
  // call leaves for its caller ("QKTInvokeResponse", "QKTCreateNewMinorObjectsResponse",
  // "QKTContextCreateItemResponse" (".xml")) and the private folder that earlier versions made
  // for the credentials of the query dialog's external program ("QktExternal" with the extension
  // ".XXXXXX", made unique by mkdtemp; that program now reads them from its standard input), a
  // leftover a login removes once its host has ended.
  static CATUnicodeString ProcessFileName(const CATUnicodeString& usStem, const char* iExtension);
  // The name of this host process in its files' names: "h" and 16 hexadecimal digits drawn at
  // random, unique across machines and process-id namespaces (a process id is not: another
  // machine, a container). Fixed for the life of the process.
  static const std::string& HostName();
  // Whether the text is a host's name: this version's, or the process id by which earlier
  // versions named a host's files.
  static bool IsHostName(const std::string& iName);
  // The host whose such file or folder the name is; empty when the name is none of them. The
  // lock file of a host ("QKTHost-<host>.lock", see HoldHostLock) is one of them.
  static std::string HostOfProcessFile(const char* iName);
  // A host process shows that it runs by the lock it holds on its own file of the exchange map,
  // "QKTHost-<host>.lock" (an open file description lock), whose content names the machine and
  // the boot of its system. HoldHostLock takes it (once per exchange map, held until the process
  // ends, and by the external programs it runs while they run); on a volume that takes no locks
  // (ENOLCK, EINVAL) the file is kept without one and the login goes on. Without an exchange map
  // there is nothing to take.
  static HRESULT HoldHostLock();
  // The descriptor that holds this host's lock, for a program the host runs to hold it as long
  // as it runs (-1 when no lock is held).
  static int HostLockDescriptor();
  // Whether the host whose files lie in the exchange map has provably ended: this host holds a
  // lock there (the volume takes locks), the host's lock file is the user's, names this
  // machine's running system (a volume shared between machines may keep each machine's locks to
  // itself) and nobody holds its lock. Anything else counts as running and its files stay: a
  // host elsewhere, an earlier version's (named by process id, a file that names no machine),
  // another user's.
  static bool IsEndedHost(const std::string& iExMapPath, const std::string& iHost);
  // Whether the name is that of a host process's lock file.
  static bool IsHostLockFile(const char* iName);
  // Whether the name is that of a private folder of the query dialog's external program, as
  // earlier versions made them.
  static bool IsExternalProgramFolder(const char* iName);
  // The file that a context create of this process leaves for its caller, who merges and removes it.
  static CATUnicodeString ContextCreateItemResponseFileName();
  // Writes the text (and two line feeds) safely into that file of the exchange map.
  static HRESULT WriteToExMap(const CATUnicodeString& usString, const CATUnicodeString& usFileName);
  // Deletes the file of the directory (the exchange map without one) unless the session's
  // debug flag is set; a missing file is no failure. An empty name is a broken precondition.
  static HRESULT DeleteFileInExmapIfDebugIsOff(const CATUnicodeString& usFileName,
                                               const CATUnicodeString* pusDirectory = NULL);
  // Deletes that file of the exchange map unless the session's debug flag is set.
  static HRESULT DeleteResponseXmlIfNecessary(const CATUnicodeString& usFileName);
  // Whether the file is in the directory (the exchange map without one) and, when asked,
  // whether its exchange-map copy changed since the PDM was last updated from it (its time
  // differs from the record's; an unrecorded file counts as unchanged).
  static HRESULT FileExistsInExMap(const CATUnicodeString& usFileName, unsigned char* pbFileExistsInExMap,
                                   unsigned char* pbIsModifiedInExMap = NULL, CATUnicodeString* pusDirectory = NULL);
  // Renames a file inside the exchange map; with the replace flag a file of the new name is
  // deleted first, without it such a file is never replaced (the rename is refused). A refused
  // rename is a broken precondition.
  static HRESULT RenameFileInExMap(const CATUnicodeString& usOldFileName, const CATUnicodeString& usNewFileName,
                                   const unsigned char& ibReplace);
  // Sets the CATIA files of the exchange map aside under the prefix "QKTBACKUP_", but for those
  // of the keep list (PDM file object nodes), those of session documents and earlier backups.
  // With a temporary run's prefix, the keep list's files under that prefix stay too: they are the
  // run's own copies, which it replaces. A backup is never renamed over an existing file.
  static HRESULT AddPrefixToFilesInExMap(const CATListValCATBaseUnknown_var& KeepList,
                                         const CATUnicodeString& usTemporaryPrefix = "");
  // Gives every "QKTBACKUP_" file its name back. When a file of that name exists meanwhile, the
  // backup is deleted only when it holds no local work (same content, or unchanged since the
  // PDM was last updated from it); otherwise it stays and the information list names it.
  static HRESULT RemovePrefixFromFilesInExMap();
  // The download decision: appends the PDM file object nodes whose files must be downloaded.
  // The record of downloaded files is indexed once per call. A file changed in the exchange
  // map (or present there without a record) is overwritten only after the user said yes to the
  // call's question, which names those files; a kept file's node gets "QktDownloaded" "true". A
  // file among them that is not the item's document (CheckExMapFileIsItemsDocument: another
  // part's, empty, no CATIA document) is never taken for it: a question of its own names each
  // such file with its reason, and is replaced by the PDM's file only on yes; on no it is kept
  // under "<name>.kept" (so that no instance loads it on demand as the item's document), its node
  // goes to pFilesNotTheItems (nothing of it is loaded) and the information list names it with
  // its new name (error 1810; 1812 when it cannot be moved). A document of the file in the session is taken out
  // of it first and the file decided as above; a document that holds unsaved changes, or that the
  // host does not let go, stays and its file is not downloaded (the information list names a
  // changed one).
  static HRESULT CollectAllFilesWhereDownloadNecessary(const CATListValCATBaseUnknown_var& Nodes,
                                                       CATListValCATBaseUnknown_var* pCatiaFilesToDownload,
                                                       CATListValCATBaseUnknown_var* pFilesNotTheItems = NULL);
  // The same decision for one node; *pbNotTheItems (when given) is 1 when its file is kept and is
  // not the item's document.
  static HRESULT DownloadIsNecessary(const QKTIPdmNode_var& spIPdmNodeOnFile, unsigned char* pbDownloadIsNecessary,
                                     unsigned char* pbNotTheItems = NULL);
  // Whether the file at the path (of the exchange map) is the document of the PDM file node's
  // item, so that it may be loaded or sent as it: a CATPart or CATProduct must be a readable
  // document of its type whose root product carries the item's part number, a CATDrawing a
  // readable drawing; other files, a folder and a missing file are not looked at. *pusReason is
  // empty when it is, else why not, in the user's words ("is empty", "is not a CATIA document",
  // "holds the part X-999, not P-300").
  static HRESULT CheckExMapFileIsItemsDocument(const QKTIPdmNode_var& spIPdmNodeOnFile, const CATUnicodeString& usPath,
                                               CATUnicodeString* pusReason);
  // The error of the id (catalog "QKTUserMessages") about a file of the exchange map that is not
  // the document of the PDM file node's item; its parameters: the file, why it is not
  // (CheckExMapFileIsItemsDocument), the item (its part number) and the further text the message
  // takes. Null when it cannot be made.
  static CATError* NotTheItemsDocumentError(const char* iMessageId, const QKTIPdmNode_var& spIPdmNodeOnFile,
                                            const CATUnicodeString& usFileName, const CATUnicodeString& usReason,
                                            const CATUnicodeString& usFurther = "");
  // Takes the PDM's newest file of the CATIA file node (its data as the PDM last answered them)
  // into the record of downloaded files when the record does not hold that file yet but the
  // exchange map does: an upload whose answer never came (the host ended, the answer was lost or
  // timed out, the transfer wrote no result) stored the exchange map's file in the PDM without a
  // record of it. The PDM's file is fetched into a folder of its own in the exchange map and
  // compared byte for byte with the exchange-map file; only the same bytes are taken in (the
  // PDM's date, the file's local time), so that the file counts as this exchange map's copy of
  // the PDM's, unchanged. *pbTaken is 1 then; 0 when the record already agrees, the PDM holds no
  // file or another one, or the exchange map has none. A fetch that fails leaves the record as
  // it was and is no failure (the decision that asked goes on as before).
  static HRESULT TakeInPdmFileSameAsExMapFile(const QKTIPdmNode_var& spIPdmNodeOnFile, unsigned char* pbTaken);
  // The question whether to overwrite the files of the exchange map changed since the PDM was
  // last updated from them, naming them: true on yes.
  static bool ConfirmOverwriteChangedFiles(const CATListValCATUnicodeString& iFileNames);
  // Who saved a newer PDM file than the one a copy of the exchange map came from, as the
  // messages about it name that user: the PDM's user name; "another user" when the PDM names
  // nobody; for the logged-in user's own name, that user on another workstation or in another
  // session (this exchange map's own uploads update its record and are never newer).
  static CATUnicodeString NewerPdmFileSavedByText(const CATUnicodeString& iusSavedBy);
  // Whether the PDM date of a file version is earlier than another: the PDM gives its dates in one
  // form (ISO 8601, to the millisecond), whose text order is the order of time. A copy whose
  // recorded date is later than the PDM's newest file came from a version deleted since.
  static bool IsEarlierPdmDate(const CATUnicodeString& iusDate, const CATUnicodeString& iusThan);

  // ---- File times of documents and nodes ----
  // The modification time (client time text) of the node's CATIA file in the exchange map.
  static HRESULT GetLastModificationFromCatiaFileQktNode(const CATBaseUnknown_var& spINode,
                                                         CATUnicodeString* pusLastModDate);
  // The modification time (client time text) of the document's storage file.
  static HRESULT GetLastModificationFromDocument(CATDocument* pDocument, CATUnicodeString* pusLastModDate);

 private:
  QKTFileUtil() = delete;
  // The modification time of the file; a failure with the file's error (time 0) when the file
  // cannot be queried.
  static HRESULT GetModTimestampFromFile(const CATUnicodeString& usExternalLocation, CATLONG64* pModificationTime);
};

#endif
