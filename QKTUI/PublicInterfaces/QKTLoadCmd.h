// The base of the commands that bring CATIA files of PDM file nodes into the exchange map (the
// structure loads and the open commands). It holds the download state of one run:
//   DownloadFile         one file, with a bounded number of attempts; the outcome is recorded
//   WriteDownloadResult  the downloaded files stamped with their PDM date and recorded in
//                        "QKTDownloadedFiles.xml"; when the record cannot be written, a warning
//                        in the information list, and the entries kept until it can be
//   CheckFileIdentity    before a CATIA file is loaded: another PDM version of it already in the
//                        session is replaced only when the user says yes
//
// A temporary run (add-temp load, temporary open) downloads into a numbered staging folder of
// the exchange map, created exclusively by SetUpTemporaryRun, and moves each file to
// <exchange map>/<prefix><file name>; the plain copy of the file in the exchange map is never
// touched. The staging folder goes with the command (unless tracing is on), and with it only
// the files the command put there.
#ifndef QKTLoadCmd_h
#define QKTLoadCmd_h

#include <set>
#include <string>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTCmd.h"

class CATDocument;
class CATError;
class QKTIPdmNode_var;

class QKTLoadCmd : public QKTCmd {
 public:
  explicit QKTLoadCmd(const char* iCommandName);
  ~QKTLoadCmd() override;

  // Success also when the download failed after all attempts (the file name goes to the list of
  // files not downloaded) and when the node's file name is refused as a path (a could-not-
  // download entry of the information list). A session time-out fails at once.
  HRESULT DownloadFile(const CATBaseUnknown_var& ispFileNode);
  HRESULT WriteDownloadResult();
  // Success: go on loading; when another version was loaded, its document has left the session
  // on the user's yes. A failure without error object: the user declined. A failure with an
  // error ends the run with it: information 1552 when the other version's document stays (the
  // user kept its unsaved changes, or the host does not let it go).
  HRESULT CheckFileIdentity(const CATBaseUnknown_var& ispFileNode);
  // The same for a part of a load over the bill of material: another revision of the part
  // loaded under the same part number, its document open in the session, is replaced only when
  // the user says yes and the host lets the document go.
  HRESULT CheckPartIdentity(const QKTIPdmNode_var& ispIPdmNodeOnPart, const CATUnicodeString& iusPartNumber);

  // Attempts of one SOAP download (one through the client file transceiver).
  static const int kDownloadAttempts = 5;

  // The download state, read by tests and by the derived commands.
  const CATListValCATBaseUnknown_var& GetFilesToDownload() const { return m_ListOfFilesToDownload; }
  const CATListValCATUnicodeString& GetNotDownloadedFiles() const { return m_ListOfNotDownloadedFiles; }
  const CATListValCATBaseUnknown_var& GetDownloadedFiles() const { return m_ListOfDownloadedFiles; }
  unsigned char IsTemporaryRun() const { return m_bAddTemp; }
  const CATUnicodeString& GetFilePrefix() const { return m_usFilePrefix; }
  const CATUnicodeString& GetAddTempDir() const { return m_usAddTempDir; }

 protected:
  // The temporary set-up: the prefix (the add-temp prefix, letters, digits, "_" and "-" only), a
  // number drawn from the process-wide counter and "_", and the staging folder of that name
  // created exclusively in the exchange map (an existing one takes the next number). A failure
  // is kept and returned by CheckTemporaryRun, which the commands call before any work.
  void SetUpTemporaryRun();
  // The question whether to load the given version in place of the one loaded (its document
  // ipDocument, the file path the given one would take), and the loaded document's release on
  // yes; results as for CheckFileIdentity. iFileClass is a QKTCatiaFileClass.
  HRESULT AskToReplaceOtherVersion(const QKTIPdmNode_var& ispIPdmNodeOnLoaded, const QKTIPdmNode_var& ispIPdmNodeOnGiven,
                                   int iFileClass, CATDocument* ipDocument, const CATUnicodeString& iusFilePath);
  HRESULT CheckTemporaryRun() const;
  // The PDM window shows the file data of its last query or expand, and someone may have saved a
  // newer file in the PDM since (another user, or this user on another workstation). Asks the
  // PDM once for the current file data of all the file nodes (a read: the record of downloads
  // stays) and puts in each node's place the graph's node of its key as the answer left it; a node
  // the answer left out stays. The list keeps its order and length.
  static HRESULT ReadCurrentFileData(CATListValCATBaseUnknown_var* ioFileNodes);
  // Leaves out of the list the PDM file nodes whose CATIA file name is no plain file name (each
  // becomes a could-not-download entry of the information list).
  HRESULT RemoveUnsafeFileNames(CATListValCATBaseUnknown_var* ioFileNodes);
  // The error "FileListDownloadFailed_1016" naming the files not downloaded, each with the reason
  // its download failed.
  CATError* NotDownloadedFilesError() const;
  // The files not downloaded, each with the reason its download failed, as could-not-download
  // entries of the information list: the load's one report of them, shown when it ends.
  HRESULT ListNotDownloadedFiles();
  // The CATIA file names of the files the run did not get: those whose names were refused as
  // paths, then those it set out to download and did not get (told apart by their PDM keys), in
  // the order they were to come, then those kept that are not their items' documents.
  CATListValCATUnicodeString FilesNotBrought() const;
  // Records a name the command will put into the staging folder (removed with the folder).
  void NoteStagingFile(const CATUnicodeString& iusFileName);
  // Records the exchange files of the client file transceiver, before it runs in the staging
  // folder. Only then are files of those names the command's to remove.
  void NoteTransceiverRunInStagingFolder();
  // The names stay with the folder: files the user opened from it (an unpacked archive copy),
  // even where the command had staged a file of the same name before.
  void KeepInStagingFolder(const CATListValCATUnicodeString& iFileNames);

  unsigned char m_bAddTemp;
  CATUnicodeString m_usFilePrefix;
  CATUnicodeString m_usAddTempDir;
  CATListValCATBaseUnknown_var m_ListOfFilesToDownload;
  // The file nodes whose exchange-map files are not their items' documents and were kept on the
  // user's answer (the information list names each): nothing of them is loaded.
  CATListValCATBaseUnknown_var m_ListOfFilesNotTheItems;
  CATListValCATUnicodeString m_ListOfNotDownloadedFiles;
  CATListValCATBaseUnknown_var m_ListOfDownloadedFiles;

 private:
  // Beside the files not downloaded: why, in the user's words (empty when nothing tells).
  CATListValCATUnicodeString m_ListOfDownloadFailureReasons;
  // The file names RemoveUnsafeFileNames refused.
  CATListValCATUnicodeString m_ListOfRefusedFileNames;

  QKTLoadCmd(const QKTLoadCmd&) = delete;
  QKTLoadCmd& operator=(const QKTLoadCmd&) = delete;
  void RemoveStagingFolder();

  // Why the temporary set-up failed: empty when it did not.
  CATUnicodeString m_usSetUpSetting, m_usSetUpValue, m_usSetUpPath, m_usSetUpReason;
  std::set<std::string> m_StagingFiles;
};

#endif
