// The external SOAP client: a program of the site that sends each request to the PDM web
// service in place of the in-process client.
//
// Command line (one argument each, no shell): the program, the action, the service URL, the
// user, the password, the login XML, the request file's name, the exchange map, "true"/"false"
// for the debug flag. The files through which the program and the add-in talk are this host
// process's own, named with its host name (QKTFileUtil::HostName), so that two host processes
// of the user on one exchange map, on one machine or several, neither overwrite nor read each
// other's: the request "QktRequest-<host>.xml", the answer "QKT" + action + "Response-<host>.xml"
// (the program forms it from the request file's name) and the session
// "QktSoapClientSession-<host>.txt". The program holds this host's lock while it runs (it
// inherits the descriptor), so that a host killed while its program logs in still shows as
// running until the program has written the session where a later login finds it and ends it.
// No credential is put on the command line, where every user of the machine could read it: the
// password and the login XML go into the credentials document, and their arguments hold the
// marker "@/dev/fd/0": the program reads the document from its standard input, a pipe it
// inherits from this process. So the password is never stored on disk and has no name in the
// exchange map (which may be a volume that holds no pipes, or a folder other users may write),
// and a host killed while its program runs leaves nothing of it behind.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CATIDOMDocument.h"
#include "CATLib.h"
#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTChangeGate.h"
#include "QKTCommSessionData.h"
#include "QKTDebugUtil.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTMessageUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSoapComm.h"
#include "QKTSystemUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

// What the names of this process's files of the program begin with.
const char* const kRequestStem = "QktRequest";
const char* const kCredentialsStem = "QktCredentials";
const char* const kSessionStem = "QktSoapClientSession";
// The names of the files of all host processes that earlier versions used. Such a host holds no
// lock that shows it runs, so nothing proves it ended: its session file stays (its session times
// out in the PDM), and a login here neither ends that session nor removes the file. The
// credentials file, which held a password, goes at a login.
const char* const kSharedCredentialsFileName = "QktCredentials.xml";

// The files in the exchange map of host processes that have ended: the credentials and
// session ids of their external programs are as good as passwords (until the sessions time
// out), their requests and answers are nobody's any more, and so are the private folders that
// earlier versions made for their query dialogs' programs with the credentials in them. Only a
// host proven ended counts (QKTFileUtil::IsEndedHost: a host of this machine whose lock is
// free), never one judged by its process id, which means nothing on another machine or in
// another container; its lock file comes last, once the rest is gone.
std::vector<std::string> ClientFilesOfEndedProcesses(const std::string& iExMapPath) {
  std::vector<std::string> names, lockFiles;
  DIR* pDir = ::opendir(iExMapPath.c_str());
  if (!pDir) return names;  // nothing can be listed, nothing is removed
  std::map<std::string, bool> ended;  // per host, judged once
  while (const dirent* pEntry = ::readdir(pDir)) {
    const std::string host = QKTFileUtil::HostOfProcessFile(pEntry->d_name);
    if (host.empty()) continue;
    const auto judged = ended.find(host);
    const bool bEnded =
        judged != ended.end() ? judged->second : (ended[host] = QKTFileUtil::IsEndedHost(iExMapPath, host));
    if (bEnded) (QKTFileUtil::IsHostLockFile(pEntry->d_name) ? lockFiles : names).push_back(pEntry->d_name);
  }
  (void)::closedir(pDir);  // a directory read to its end
  names.insert(names.end(), lockFiles.begin(), lockFiles.end());
  return names;
}

// Whether the file (or folder) at the path belongs to another user: such a file is left alone,
// whatever it is (on an exchange map users share, only its owner may remove it).
bool IsAnotherUsersFile(const std::string& iPath) {
  struct stat st;
  return ::lstat(iPath.c_str(), &st) == 0 && st.st_uid != ::getuid();
}

// The external client's exit code for a request that went out whole and got no answer.
const unsigned int kExternalSoapClientAnswerLost = 4;

// Removes the private folder that an earlier version made for the query dialog's external program
// of a host process that has ended, with the credentials file in it (the only thing a folder only
// the user can enter holds).
HRESULT RemoveExternalProgramFolder(const std::string& iFolder) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::RemoveExternalProgramFolder", 0);
  struct stat st;
  if (::lstat(iFolder.c_str(), &st) != 0) QKT_RETURN_OK;  // gone already
  // Only a folder of its own is emptied, never one a link of that name leads to.
  if (!S_ISDIR(st.st_mode)) {
    if (::unlink(iFolder.c_str()) != 0 && errno != ENOENT)
      QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Removing the file", iFolder.c_str(), std::strerror(errno)));
    QKT_RETURN_OK;
  }
  if (DIR* pDir = ::opendir(iFolder.c_str())) {
    std::vector<std::string> entries;
    while (const dirent* pEntry = ::readdir(pDir))
      if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0)
        entries.push_back(iFolder + "/" + pEntry->d_name);
    (void)::closedir(pDir);  // a directory read to its end
    for (const std::string& entry : entries)
      if (::unlink(entry.c_str()) != 0 && errno != ENOENT)
        QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Removing the file", entry.c_str(), std::strerror(errno)));
  }
  if (::rmdir(iFolder.c_str()) != 0 && errno != ENOENT)
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Removing the folder", iFolder.c_str(), std::strerror(errno)));
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTECommunicationServicesOnComm::RemoveCredentialsFile(const CATUnicodeString& iusPath) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::RemoveCredentialsFile", 0);
  // A program of an earlier version still waiting at its pipe (its host ended before it handed
  // the credentials over) reads an empty file and ends with its reason, rather than waiting.
  struct stat st;
  if (::lstat(iusPath.ConvertToChar(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    const int fd = ::open(iusPath.ConvertToChar(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) (void)::close(fd);  // nothing written: only the end of the pipe
  }
  if (::unlink(iusPath.ConvertToChar()) != 0 && errno != ENOENT)
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Removing the file", iusPath, std::strerror(errno)));
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::RemoveLeftCredentials() {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::RemoveLeftCredentials", 0);
  CATUnicodeString usExMapPath;
  // Without an exchange map no program ever had a credentials file; the error of a missing one
  // is the concern of the steps that need it.
  if (FAILED(QKTSchemaUtil::GetExMapPath(&usExMapPath)) || usExMapPath == "") {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  // The session id of a process that died logged in is as good as a password until the session
  // times out; a login, refused or not, leaves none of this process's (a successful one writes
  // its own), no file of the program's of a host process that has ended and no credentials in
  // the file of all. The files of the other host processes of the user stay theirs.
  std::vector<std::string> names = ClientFilesOfEndedProcesses(usExMapPath.StdString());
  for (const CATUnicodeString& usName : {QKTFileUtil::ProcessFileName(kCredentialsStem, ".xml"),
                                         QKTFileUtil::ProcessFileName(kSessionStem, ".txt"),
                                         CATUnicodeString(kSharedCredentialsFileName)})
    names.push_back(usName.StdString());
  for (const std::string& name : names) {
    CATUnicodeString usPath;
    if (FAILED(QKTFileUtil::MakePath(usExMapPath, CATUnicodeString(name.c_str()), &usPath))) {
      CATError::CATCleanLastError();
      continue;
    }
    if (IsAnotherUsersFile(usPath.StdString())) continue;
    if (QKTFileUtil::IsExternalProgramFolder(name.c_str()))
      QKT_CHECK_HR(RemoveExternalProgramFolder(usPath.StdString()), "RemoveExternalProgramFolder");
    else
      QKT_CHECK_HR(RemoveCredentialsFile(usPath), "RemoveCredentialsFile");
  }
  QKT_RETURN_OK;
}

void QKTECommunicationServicesOnComm::EndSessionsOfEndedProcesses() {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::EndSessionsOfEndedProcesses", 0);
  CATUnicodeString usVariable, usExMapPath;
  // Only the external client keeps sessions in files: without it, or without an exchange map,
  // there is none to end.
  if (FAILED(QKTSchemaUtil::GetExtSoapClientCallPathEnvVar(&usVariable)) || usVariable == "" ||
      FAILED(QKTSchemaUtil::GetExMapPath(&usExMapPath)) || usExMapPath == "") {
    CATError::CATCleanLastError();
    return;
  }
  const std::string stem = std::string(kSessionStem) + "-";
  for (const std::string& name : ClientFilesOfEndedProcesses(usExMapPath.StdString())) {
    if (name.compare(0, stem.size(), stem) != 0) continue;
    CATUnicodeString usPath;
    if (FAILED(QKTFileUtil::MakePath(usExMapPath, CATUnicodeString(name.c_str()), &usPath))) {
      CATError::CATCleanLastError();
      continue;
    }
    struct stat st;
    if (::lstat(usPath.ConvertToChar(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
    CATUnicodeString usResponse, usFaultCode, usFaultString, usFaultDetail;
    int SoapRc = -1;
    const HRESULT hr = CallExternalSoapClient("Logout", "<request><function name=\"logout\"></function></request>",
                                              &usResponse, &usFaultCode, &usFaultString, &usFaultDetail, &SoapRc,
                                              CATUnicodeString(name.c_str()));
    if (FAILED(hr) || SoapRc != 0) {
      // The PDM ends the session when it times out; the file goes with the others all the same.
      CATError::CATCleanLastError();
      QKT_TRACE("QKTECommunicationServicesOnComm::EndSessionsOfEndedProcesses -> the session of " +
                CATUnicodeString(name.c_str()) + " was not ended: " + usFaultString);
    }
  }
}

void QKTECommunicationServicesOnComm::RemoveExMapFileUnlessDebug(const CATUnicodeString& iusPath) {
  if (m_DebugFlag) return;
  // A file that is already gone needs no removal; any other failure only leaves a file behind.
  (void)std::remove(iusPath.ConvertToChar());
}

HRESULT QKTECommunicationServicesOnComm::GetExternalSoapCallArguments(
    CATUnicodeString* pusSoapTargetUrl, CATUnicodeString* pusUser, CATUnicodeString* pusPassword,
    CATUnicodeString* pusLoginXml, CATUnicodeString* pusExMapPath, CATUnicodeString* pusDebug) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::GetExternalSoapCallArguments", 0);
  QKT_ASSERT(pusSoapTargetUrl != NULL && pusUser != NULL && pusPassword != NULL && pusLoginXml != NULL &&
             pusExMapPath != NULL && pusDebug != NULL);
  QKT_CHECK_HR(QKTSchemaUtil::GetSoapTargetUrl(pusSoapTargetUrl), "QKTSchemaUtil::GetSoapTargetUrl");
  if (*pusSoapTargetUrl == "") QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError("soapTargetUrl"));
  QKTCommSessionData::GetSessionLoginInformation(pusUser, pusPassword, pusLoginXml, NULL, NULL);
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(pusExMapPath), "QKTSchemaUtil::GetExMapPath");
  *pusDebug = m_DebugFlag ? "true" : "false";
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::GetExternalSoapClientErrorStrings(CATUnicodeString usFilePath,
                                                                           CATUnicodeString* pusErrorText,
                                                                           CATUnicodeString* pusFaultCode,
                                                                           CATUnicodeString* pusFaultString,
                                                                           CATUnicodeString* pusFaultDetail) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::GetExternalSoapClientErrorStrings", 0);
  QKT_ASSERT(pusErrorText != NULL);
  QKT_ASSERT(pusFaultCode != NULL);
  QKT_ASSERT(pusFaultString != NULL);
  QKT_ASSERT(pusFaultDetail != NULL);
  CATIDOMDocument_var spDocument;
  QKT_CHECK_HR(QKTXmlUtil::GetDomDocument(usFilePath, &spDocument), "GetDomDocument");
  CATIDOMElement_var spError;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spDocument, "error", &spError, 1),
               "QKTXmlUtil::GetSingleChildElement");
  QKT_CHECK_HR(QKTXmlUtil::GetCharData(spError, pusErrorText), "QKTXmlUtil::GetCharData");
  CATIDOMElement_var spFault;
  if (FAILED(QKTXmlUtil::GetSingleChildElement(spError, "soapFault", &spFault, 1))) QKT_RETURN_OK;
  struct {
    const char* tag;
    CATUnicodeString* pText;
  } const kParts[] = {{"soapFaultCode", pusFaultCode},
                      {"soapFaultString", pusFaultString},
                      {"soapFaultDetail", pusFaultDetail}};
  for (const auto& part : kParts) {
    CATIDOMElement_var spPart;
    if (FAILED(QKTXmlUtil::GetSingleChildElement(spFault, part.tag, &spPart, 1))) {
      QKT_TRACE("QKTECommunicationServicesOnComm::GetExternalSoapClientErrorStrings -> "
                "QKTXmlUtil::GetSingleChildElement !");
      continue;
    }
    QKT_CHECK_HR(QKTXmlUtil::GetCharData(spPart, part.pText), "QKTXmlUtil::GetCharData");
  }
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::CallExternalSoapClient(const CATUnicodeString& iusAction,
                                                                const CATUnicodeString& iusRequestXml,
                                                                CATUnicodeString* pusResponse,
                                                                CATUnicodeString* pusFaultCode,
                                                                CATUnicodeString* pusFaultString,
                                                                CATUnicodeString* pusFaultDetail, int* pSoapRc,
                                                                const CATUnicodeString& iusSessionFileName) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CallExternalSoapClient", 0);
  QKT_ASSERT(pusResponse != NULL && pSoapRc != NULL);
  *pSoapRc = -1;
  CATUnicodeString usVariable;
  QKT_CHECK_HR(QKTSchemaUtil::GetExtSoapClientCallPathEnvVar(&usVariable),
               "QKTSchemaUtil::GetExtSoapClientCallPathEnvVar");
  QKT_ASSERT(usVariable != "");
  CATUnicodeString usProgram;
  QKT_CHECK_HR(QKTEnvVarUtil::GetEnvVarValue(usVariable, &usProgram), "QKTEnvVarUtil::GetEnvVarValue");
  QKT_ASSERT(usProgram != "");

  CATUnicodeString usUrl, usUser, usPassword, usLoginXml, usExMapPath, usDebug;
  QKT_CHECK_HR(GetExternalSoapCallArguments(&usUrl, &usUser, &usPassword, &usLoginXml, &usExMapPath, &usDebug),
               "GetExternalSoapCallArguments");
  if (m_DebugFlag) {
    QKT_CHECK_HR(WriteDebugCopy(MaskPasswords(iusRequestXml), "QKT" + iusAction + "Request.xml"),
                 "QKTXmlUtil::WriteXmlStringToExMapFile");
  }
  // This process's own files: another host process of the user on the exchange map has its own.
  const CATUnicodeString usRequestName = QKTFileUtil::ProcessFileName(kRequestStem, ".xml");
  CATUnicodeString usResponsePath, usRequestPath;
  QKT_CHECK_HR(QKTFileUtil::MakePath(usExMapPath, QKTFileUtil::ProcessFileName("QKT" + iusAction + "Response", ".xml"),
                                     &usResponsePath),
               "QKTFileUtil::MakePath");
  QKT_CHECK_HR(QKTFileUtil::MakePath(usExMapPath, usRequestName, &usRequestPath), "QKTFileUtil::MakePath");

  // The hand-off files are for the user's eyes only. A request that cannot be written (a full
  // disk, say) leaves no empty file where there was none.
  const bool bMadeRequestFile = PrepareUserOnlyFile(usRequestPath);
  const HRESULT hrRequest = QKTXmlUtil::WriteXmlStringToExMapFile(iusRequestXml, usRequestName);
  if (FAILED(hrRequest) && bMadeRequestFile) (void)::unlink(usRequestPath.ConvertToChar());  // as above
  QKT_CHECK_HR(hrRequest, "QKTXmlUtil::WriteXmlStringToExMapFile");
  // A stale answer of an earlier run must not pass for this run's.
  (void)std::remove(usResponsePath.ConvertToChar());  // usually there is none

  CATUnicodeString usPdmSystem, usLanguageId;
  QKTCommSessionData::GetSessionLoginInformation(NULL, NULL, NULL, &usPdmSystem, &usLanguageId);
  if (usPdmSystem == "") QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmSystem(&usPdmSystem), "QKTGlobVarsUtil::GetPdmSystem");
  CATUnicodeString usCredentials;
  {
    QKTXmlWriter xml(usCredentials);
    xml.Markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
        .Start("credentials")
        .Element("password", {}, usPassword)
        .Element("loginXml", {}, usLoginXml)
        .Element("system", {}, usPdmSystem)
        .Element("languageID", {}, usLanguageId)
        .Element("sessionFile", {},
                 iusSessionFileName != "" ? iusSessionFileName : QKTFileUtil::ProcessFileName(kSessionStem, ".txt"))
        .End("credentials");
  }

  CATListValCATUnicodeString Arguments;
  Arguments.Append(usProgram);
  Arguments.Append(iusAction);
  Arguments.Append(usUrl);
  Arguments.Append(usUser);
  Arguments.Append(kCredentialsFromInput);
  Arguments.Append(kCredentialsFromInput);
  Arguments.Append(usRequestName);
  Arguments.Append(usExMapPath);
  Arguments.Append(usDebug);

  const unsigned char bConsole = m_DebugTraceLevel >= 2 ? 1 : 0;
  CATUnicodeString usLevel;
  usLevel.BuildFromNum(m_DebugTraceLevel);
  QKT_TRACE("QKTECommunicationServicesOnComm::StartExternalSoapClientRequest -> m_DebugTraceLevel:'" + usLevel +
            "' / '" + (bConsole ? "true" : "false") + "'");
  unsigned int ExitCode = 0;
  CATUnicodeString usLastErrorLine;  // the program's reason when it can leave no document
  // The program holds this host's lock while it runs: should the host be killed meanwhile, no
  // other host takes it for ended before the program has left its session in the session file,
  // where the next login after the program ends finds it and ends it.
  const HRESULT hrRun = QKTSystemUtil::SystemCall(Arguments, &ExitCode, bConsole, 0, &usLastErrorLine, &usCredentials,
                                                  QKTFileUtil::HostLockDescriptor());
  if (m_DebugFlag) {
    // The request file stays for a look; like every kept copy of a request it holds no password.
    const CATUnicodeString usMasked = MaskPasswords(iusRequestXml);
    if (usMasked != iusRequestXml)
      QKT_CHECK_HR(WriteDebugCopy(usMasked, usRequestName), "QKTFileUtil::WriteToExMap");
  }

  if (SUCCEEDED(hrRun)) {
    HRESULT hrRead = QKTFileUtil::ReadStringFromFile(usResponsePath, pusResponse);
    if (FAILED(hrRead)) {
      // The caller sees no answer and reports the missing document.
      QKT_TRACE("QKTECommunicationServicesOnComm::StartExternalSoapClientRequest -> QKTXmlUtil::GetDomDocument !");
      *pusResponse = "";
      // The program has sent the request: an answer that cannot be read is lost.
      if (!IsReadingAction(iusAction)) {
        CATError* pReadError = CATError::CATGetLastError(hrRead);
        RemoveExMapFileUnlessDebug(usRequestPath);
        QKT_RETURN_ERROR(QKTMessageUtil::NoAnswerFromPdmError(
            iusAction, pReadError ? pReadError->GetNLSMessage() : CATUnicodeString(usResponsePath)));
      }
    }
    RemoveExMapFileUnlessDebug(usResponsePath);
    RemoveExMapFileUnlessDebug(usRequestPath);
    *pSoapRc = 0;
    QKT_RETURN_OK;
  }

  CATUnicodeString usExitCode;
  usExitCode.BuildFromNum(static_cast<int>(ExitCode));
  QKT_TRACE("QKTECommunicationServicesOnComm::StartExternalSoapClientRequest -> ReturnCode:'" + usExitCode + "'.");
  CATUnicodeString usErrorText, usFaultCode, usFaultString, usFaultDetail;
  HRESULT hrError =
      GetExternalSoapClientErrorStrings(usResponsePath, &usErrorText, &usFaultCode, &usFaultString, &usFaultDetail);
  if (FAILED(hrError)) {
    // No error document: a program that could not be started or was stopped says so itself;
    // otherwise the unreadable document is the reason. Both files stay for a look, the request
    // without a password.
    const CATUnicodeString usMasked = MaskPasswords(iusRequestXml);
    if (usMasked != iusRequestXml) {
      // A request file that cannot be masked goes instead.
      if (FAILED(WriteDebugCopy(usMasked, usRequestName))) (void)std::remove(usRequestPath.ConvertToChar());
    }
    if (CATError::CATGetLastError(hrRun) != NULL) return hrRun;
    if (!IsReadingAction(iusAction)) {
      // The program ran and ended without leaving any document (it could not write one): its
      // answer is lost, and the PDM may have carried the request out.
      CATUnicodeString usReason = "the external SOAP client ended with the exit code " + usExitCode + " and left no answer";
      if (usLastErrorLine != "") usReason += ": " + usLastErrorLine;
      QKT_RETURN_ERROR(QKTMessageUtil::NoAnswerFromPdmError(iusAction, usReason));
    }
    return hrError;
  }
  RemoveExMapFileUnlessDebug(usResponsePath);
  RemoveExMapFileUnlessDebug(usRequestPath);
  // The program sent the whole request and no answer came back: the PDM may have carried it
  // out, as with a lost answer of the in-process client.
  if (ExitCode == kExternalSoapClientAnswerLost) {
    const CATUnicodeString& usReason = usFaultString != "" ? usFaultString : usErrorText;
    if (!IsReadingAction(iusAction)) QKT_RETURN_ERROR(QKTMessageUtil::NoAnswerFromPdmError(iusAction, usReason));
    // A request that only reads: no error of the PDM's, nothing changed.
    QKT_RETURN_ERROR(NoAnswerToReadingError(iusAction, usReason));
  }
  if (usFaultCode != "" || usFaultString != "" || usFaultDetail != "") {
    if (usFaultString == "Session timeout") usFaultString = "SESSION_TIMEOUT";
    if (pusFaultCode) *pusFaultCode = usFaultCode;
    if (pusFaultString) *pusFaultString = usFaultString;
    if (pusFaultDetail) *pusFaultDetail = usFaultDetail;
    QKT_RETURN_OK;  // *pSoapRc stays -1: the service's fault
  }
  QKT_RETURN_ERROR(QKTMessageUtil::ExternalSoapClientError(usErrorText, static_cast<int>(ExitCode)));
}

HRESULT QKTECommunicationServicesOnComm::StartExternalSoapClientRequest(const CATUnicodeString& iusAction,
                                                                        const CATUnicodeString& iusRequestXml,
                                                                        CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                                                        unsigned char ibShortTimeOuts) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::StartExternalSoapClientRequest", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  // The program keeps its own time-outs.
  (void)ibShortTimeOuts;
  CATUnicodeString usResponse, usFaultCode, usFaultString, usFaultDetail;
  int SoapRc = -1;
  QKT_CHECK_HR(CallExternalSoapClient(iusAction, iusRequestXml, &usResponse, &usFaultCode, &usFaultString,
                                      &usFaultDetail, &SoapRc),
               "CallExternalSoapClient");
  if (SoapRc != 0) return HandleSoapError(usFaultCode, usFaultString, usFaultDetail);
  if (usResponse == "") QKT_RETURN_OK;  // no answer: the frame reports the missing document
  CATIDOMDocument_var spResponse;
  HRESULT hr = QKTXmlUtil::GetDomDocumentFromXmlString(&usResponse, &spResponse, 0);
  if (FAILED(hr)) {
    QKT_TRACE("QKTECommunicationServicesOnComm::StartExternalSoapClientRequest -> QKTXmlUtil::GetDomDocument !");
    QKT_RETURN_OK;
  }
  if (m_DebugFlag) {
    QKT_CHECK_HR(WriteDebugCopy(MaskPasswords(usResponse), "QKT" + iusAction + "Response.xml"),
                 "QKTFileUtil::WriteToExMap");
  }
  *pspIDOMDocumentOnResponse = spResponse;
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::CallInvoke(const CATUnicodeString& iusAction,
                                                    const CATUnicodeString& iusRequestXml,
                                                    CATUnicodeString* pusResponse, CATUnicodeString* pusFaultCode,
                                                    CATUnicodeString* pusFaultString,
                                                    CATUnicodeString* pusFaultDetail, int* pSoapRc) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CallInvoke", 0);
  QKT_ASSERT(pSoapRc != NULL);
  QKT_TRACE("QKTECommunicationServicesOnComm::CallInvoke -> " + iusAction);
  // As every other request: one that changes loaded items goes out only through the change gate.
  QKT_ASSERT(QKTChangeGate::IsKnownRequest(iusRequestXml));
  if (QKTChangeGate::IsGatedRequest(iusRequestXml)) QKT_ASSERT(QKTChangeGate::IsOpen());
  // A function read before it is written elsewhere goes out only with the proof of that read.
  QKT_ASSERT(QKTChangeGate::IsReadBeforeSent(iusRequestXml));
  QKT_CHECK_HR(PrepareSoapSession(), "PrepareSoapSession");
  CATUnicodeString usSystem;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmSystem(&usSystem), "QKTGlobVarsUtil::GetPdmSystem");
  *pSoapRc = m_SoapComm.Invoke(usSystem.ConvertToChar(), "invoke", iusRequestXml.ConvertToChar(), pusResponse,
                               pusFaultCode, pusFaultString, pusFaultDetail);
  if (*pSoapRc != 0 && pusFaultString && *pusFaultString == QKTSoapComm::kNoEndpointFault) {
    // No login set the service up, or the session has ended.
    QKT_RETURN_ERROR(QKTMessageUtil::InitCommError());
  }
  // The request went out and no answer came back: the PDM may have carried it out (a context
  // create made the item), which the user learns instead of a fault of the PDM's.
  if (*pSoapRc != 0 && m_SoapComm.AnswerLost())
    QKT_RETURN_ERROR(QKTMessageUtil::NoAnswerFromPdmError(iusAction, pusFaultString ? *pusFaultString : CATUnicodeString()));
  QKT_RETURN_OK;
}
