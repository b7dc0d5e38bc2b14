// File download and upload: through the SOAP service with the file as a DIME attachment, or
// through the external client file transceiver when the login switched it on.
//
// Neither road holds a whole file in memory: the SOAP client streams attachments between the
// connection and the file, and the transceiver moves the files itself. A download lands where
// the caller said (never where the server names it), and a transfer that breaks leaves no
// partial file behind.
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "QKTCftResultMessage.h"
#include "QKTCommSessionData.h"
#include "QKTChangeGate.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTError.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTInfoUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSystemUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

const char* const QKTECommunicationServicesOnComm::kCredentialsFromInput = QKTSystemUtil::kCredentialsFromInput;

namespace {

const char* const kFilesToTransfer = "FilesToTransfer.txt";
const char* const kCftLog = "cft.log";

// A "QktInfo" value of a PDM node; the empty text when the node has none.
CATUnicodeString QktInfo(const QKTIPdmNode_var& ispIPdmNode, const char* iName) {
  CATUnicodeString usValue;
  unsigned char bFound = 0;
  // A missing entry reads as the empty text; the callers decide what that means.
  (void)ispIPdmNode->GetQktInfoAttr(iName, &usValue, 0, &bFound, 1);
  return bFound ? usValue : CATUnicodeString();
}

// The vault text of a "Matrix" login: the value of the login field "qktLoginVault", or empty.
CATUnicodeString MatrixVault(const CATUnicodeString& iusLoginXml) {
  const std::string xml = iusLoginXml.ConvertToChar();
  const std::string open = "<a name=\"qktLoginVault\"";
  const size_t at = xml.find(open);
  if (at == std::string::npos) return CATUnicodeString();
  const size_t start = at + open.size() + 1;
  if (start > xml.size()) return CATUnicodeString();
  const size_t end = xml.find("</a>", start);
  if (end == std::string::npos || end <= start) return CATUnicodeString();
  return CATUnicodeString(xml.substr(start, end - start).c_str());
}

// The credentials of a run as the transceiver reads them from its pipe.
CATUnicodeString CredentialsXml(const CATUnicodeString& iusPassword, const CATUnicodeString& iusLoginXml) {
  CATUnicodeString usXml;
  QKTXmlWriter(usXml)
      .Markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
      .Start("credentials")
      .Element("password", {}, iusPassword)
      .Element("loginXml", {}, iusLoginXml)
      .End("credentials");
  return usXml;
}

CATUnicodeString PromptText(const char* iKey) {
  return CATMsgCatalog::BuildMessage("QKTUserPrompts", iKey, NULL, 0, iKey);
}

}  // namespace

// ---- SOAP ----

HRESULT QKTECommunicationServicesOnComm::PrepareSoapSession() {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::PrepareSoapSession", 0);
  CATUnicodeString usExtClientVar;
  QKT_CHECK_HR(QKTSchemaUtil::GetExtSoapClientCallPathEnvVar(&usExtClientVar),
               "QKTSchemaUtil::GetExtSoapClientCallPathEnvVar");
  // With in-process logins the call runs in the login's session; an empty endpoint means that
  // no session runs, which the call reports.
  if (usExtClientVar == "") QKT_RETURN_OK;
  // The session a login through the program opened is the program's own, and its contract
  // hands no session id back: the in-process client needs a session of its own.
  if (m_SoapComm.GetSessionId() != "") QKT_RETURN_OK;
  QKT_TRACE("QKTECommunicationServicesOnComm::PrepareSoapSession -> logging in for a session of its own");
  QKT_CHECK_HR(InitSoapCommunication(), "InitSoapCommunication");
  CATUnicodeString usUser, usPassword, usLoginXml, usLoginSystem, usLanguageId;
  QKTCommSessionData::GetSessionLoginInformation(&usUser, &usPassword, &usLoginXml, &usLoginSystem, &usLanguageId);
  CATUnicodeString usReturn, usFaultCode, usFaultString, usFaultDetail;
  const int rc = m_SoapComm.Login(usUser.ConvertToChar(), usPassword.ConvertToChar(), usLoginSystem.ConvertToChar(),
                                  usLanguageId.ConvertToChar(), usLoginXml.ConvertToChar(), &usReturn, &usFaultCode,
                                  &usFaultString, &usFaultDetail);
  if (rc != 0) {
    m_SoapComm.EndSession();
    return HandleSoapError(usFaultCode, usFaultString, usFaultDetail);
  }
  CATIDOMDocument_var spResponse;
  HRESULT hr = QKTXmlUtil::GetDomDocumentFromXmlString(&usReturn, &spResponse, 0);
  if (SUCCEEDED(hr)) hr = CheckStatusAnswer(spResponse, &QKTMessageUtil::LoginFailedError);
  // A call without a session would go out anonymously: a login that gave none is refused.
  if (SUCCEEDED(hr) && m_SoapComm.GetSessionId() == "")
    hr = CATError::GetReturn(2, QKTMessageUtil::LoginFailedError(), NULL, __FILE__, __LINE__);
  if (FAILED(hr)) {
    m_SoapComm.EndSession();
    QKT_CHECK_HR(hr, "CheckStatusAnswer");
  }
  QKT_RETURN_OK;
}

void QKTECommunicationServicesOnComm::EndTransferSession(unsigned char ibShortTimeOuts) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::EndTransferSession", 0);
  if (m_SoapComm.GetSessionId() == "") return;
  CATUnicodeString usSystem;
  if (FAILED(QKTGlobVarsUtil::GetPdmSystem(&usSystem))) usSystem = "";
  // Always succeeds on a context that exists.
  if (ibShortTimeOuts) (void)m_SoapComm.InitSoap(10, 10, 10);
  CATUnicodeString usReturn, usFaultCode, usFaultString, usFaultDetail;
  if (m_SoapComm.Logout(usSystem.ConvertToChar(), &usReturn, &usFaultCode, &usFaultString, &usFaultDetail) != 0) {
    QKT_TRACE("QKTECommunicationServicesOnComm::EndTransferSession -> logout failed: " + usFaultString);
  }
  // Whatever the server said, this session is over for the client.
  m_SoapComm.EndSession();
}

HRESULT QKTECommunicationServicesOnComm::Download(const CATUnicodeString& iusFileName,
                                                  const CATBaseUnknown_var& ispPdmObjFileNode,
                                                  const unsigned char& ibUseClientFileTransceiver,
                                                  CATUnicodeString iusNamePart, CATUnicodeString iusTargetDirectory) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Download", 0);
  CATUnicodeString usSystem;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmSystem(&usSystem), "QKTGlobVarsUtil::GetPdmSystem");
  unsigned char bUseCft = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetClientFileTransceiverUse(&bUseCft), "QKTGlobVarsUtil::GetClientFileTransceiverUse");

  if (bUseCft) {
    // The third argument asks for the temporary folder of the add-under-temporary-names
    // command: the file is fetched there and moved into the exchange map under the prefix.
    const unsigned char bTempFolder = ibUseClientFileTransceiver;
    CATListValCATBaseUnknown_var Nodes;
    Nodes.Append(ispPdmObjFileNode);
    CATListValQKTCftResultMessage Results;
    const HRESULT hrRun =
        DownloadWithClientFileTransceiver(&Nodes, &Results, bTempFolder ? &iusTargetDirectory : NULL);
    QKT_CHECK_HR(ReportFailedDownloadEntry(Results), "ReportFailedDownloadEntry");
    // A failed run is a failed download, whatever entries it left.
    QKT_CHECK_HR(hrRun, "DownloadWithClientFileTransceiver");
    if (bTempFolder) {
      for (int i = Nodes.Size(); i >= 1; --i) {
        QKTIPdmNode_var spIPdmNodeOnDownloadedFileObj(Nodes[i]);
        QKT_CHECK_VAR(spIPdmNodeOnDownloadedFileObj);
        const CATUnicodeString usName = QktInfo(spIPdmNodeOnDownloadedFileObj, "CatiaFileName");
        if (usName == "") continue;  // nothing was fetched for a node without a file name
        CATUnicodeString usSource, usTarget;
        QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(iusTargetDirectory, usName, &usSource),
                     "QKTFileUtil::JoinExternalFileName");
        QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(iusNamePart + usName, &usTarget),
                     "QKTFileUtil::CreateExMapFilePath");
        unsigned char bExists = 0;
        QKT_CHECK_HR(QKTFileUtil::FileExists(usSource, &bExists), "QKTFileUtil::FileExists");
        // The transceiver did not produce this one: its result entry tells.
        if (!bExists) continue;
        // Replaces an older file of that name in one step.
        QKT_CHECK_HR(QKTFileUtil::MoveFile(usSource, usTarget), "QKTFileUtil::MoveFile");
      }
    }
    for (int i = 1; i <= Results.Size(); ++i)
      if (Results[i].m_usResult != "OK") QKT_RETURN_FAIL;  // reported above
    QKT_RETURN_OK;
  }

  QKT_ASSERT(iusFileName != "");
  QKT_CHECK_HR(PrepareSoapSession(), "PrepareSoapSession");
  const std::string target = iusFileName.ConvertToChar();
  const int rc = m_SoapComm.SetDownloadFileNameWithPath(target.c_str());
  QKT_ASSERT(rc == 0);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml("download", QKTINodeAttributes_var(ispPdmObjFileNode),
                                            QKTDialogObjContainer(), &usRequest),
               "QKTXmlUtil::CreateRequestXml");
  if (m_DebugFlag) QKT_CHECK_HR(WriteDebugCopy(usRequest, "QKTDownloadRequest.xml"), "QKTFileUtil::WriteToExMap");

  const std::string system = usSystem.ConvertToChar();
  const std::string request = usRequest.ConvertToChar();
  CATUnicodeString usReturn, usFaultCode, usFaultString, usFaultDetail;
  if (m_SoapComm.Download(system.c_str(), request.c_str(), &usReturn, &usFaultCode, &usFaultString,
                          &usFaultDetail) != 0) {
    if (m_SoapComm.GetTransferProblem() != "") {
      // The file did not arrive whole; nothing of it was kept.
      QKT_TRACE("QKTECommunicationServicesOnComm::Download -> " + m_SoapComm.GetTransferProblem());
      // The file with the reason: the system's words when the local file failed (a full or
      // read-only folder), the time-out or limit that stopped the call, or a broken connection.
      CATListValCATUnicodeString FileNames;
      FileNames.Append(iusFileName + " (" + m_SoapComm.GetTransferProblem() + ")");
      CATError* pError = QKTMessageUtil::FileDownloadError(FileNames);
      QKT_RETURN_ERROR(pError);
    }
    if (usFaultString == QKTSoapComm::kNoEndpointFault) QKT_RETURN_ERROR(QKTMessageUtil::InitCommError());
    return HandleSoapError(usFaultCode, usFaultString, usFaultDetail);
  }
  QKT_CHECK_HR(QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usReturn),
               "QKTMessageUtil::AddMessagesFromPdmToInfoListDialog");
  QKTIPdmObjNode_var spIPdmObjNode(ispPdmObjFileNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  QKT_CHECK_HR(QKTInfoUtil::SetDownloadedAttribute(1, &spIPdmObjNode), "QKTInfoUtil::SetDownloadedAttribute");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::Upload(const CATUnicodeString& iusFilePath,
                                                const CATBaseUnknown_var& ispPdmObjFileNode) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Upload", 0);
  CATUnicodeString usSystem;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmSystem(&usSystem), "QKTGlobVarsUtil::GetPdmSystem");
  unsigned char bUseCft = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetClientFileTransceiverUse(&bUseCft), "QKTGlobVarsUtil::GetClientFileTransceiverUse");

  if (bUseCft) {
    QKTIPdmNode_var spIPdmNode(ispPdmObjFileNode);
    QKT_CHECK_VAR(spIPdmNode);
    CATUnicodeString usExMap;
    QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
    CATUnicodeString usKey, usFileObjectId, usPath, usCreateNewVersion, usVersioning;
    usPath = "";  // a node without a file name gets no path
    QKT_CHECK_HR(QKTFileUtil::GetFileClientData(spIPdmNode, &usKey, &usFileObjectId, &usPath, &usCreateNewVersion,
                                                &usVersioning, &usExMap),
                 "QKTFileUtil::GetFileClientData");
    CATListValCATUnicodeString Keys, Ids, Paths, NewVersions, Versionings;
    Keys.Append(usKey);
    Ids.Append("");  // the transceiver looks the file object up itself
    Paths.Append(usPath);
    NewVersions.Append(usCreateNewVersion);
    Versionings.Append(usVersioning);
    QKT_CHECK_HR(UploadWithClientFileTransceiver(Keys, Ids, Paths, NewVersions, Versionings, NULL),
                 "UploadWithClientFileTransceiver");
    QKT_RETURN_OK;
  }

  QKT_ASSERT(iusFilePath != "");
  // An upload goes out after the read of its action, which holds its proof.
  QKT_ASSERT(QKTChangeGate::IsReadBeforeSent("upload"));
  QKT_CHECK_HR(PrepareSoapSession(), "PrepareSoapSession");
  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml("upload", QKTINodeAttributes_var(ispPdmObjFileNode),
                                            QKTDialogObjContainer(), &usRequest),
               "QKTXmlUtil::CreateRequestXml");
  if (m_DebugFlag) QKT_CHECK_HR(WriteDebugCopy(usRequest, "QKTUploadRequest.xml"), "QKTFileUtil::WriteToExMap");

  const std::string system = usSystem.ConvertToChar();
  const std::string path = iusFilePath.ConvertToChar();
  const std::string request = usRequest.ConvertToChar();
  CATUnicodeString usReturn, usFaultCode, usFaultString, usFaultDetail;
  if (m_SoapComm.Upload(system.c_str(), path.c_str(), request.c_str(), &usReturn, &usFaultCode, &usFaultString,
                        &usFaultDetail) != 0) {
    if (m_SoapComm.GetTransferProblem() != "") {
      QKT_TRACE("QKTECommunicationServicesOnComm::Upload -> " + m_SoapComm.GetTransferProblem());
      QKT_RETURN_ERROR(QKTMessageUtil::FileUploadError(iusFilePath + " (" + m_SoapComm.GetTransferProblem() + ")"));
    }
    if (usFaultString == QKTSoapComm::kNoEndpointFault) QKT_RETURN_ERROR(QKTMessageUtil::InitCommError());
    return HandleSoapError(usFaultCode, usFaultString, usFaultDetail);
  }
  QKT_CHECK_HR(QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usReturn),
               "QKTMessageUtil::AddMessagesFromPdmToInfoListDialog");
  // Like every other copy of an exchange, the answer's copy is for debugging only: nobody reads
  // it afterwards, and writing it safely (two syncs) would cost every upload.
  if (m_DebugFlag) QKT_CHECK_HR(WriteDebugCopy(usReturn, "QKTUploadResponse.xml"), "QKTFileUtil::WriteToExMap");
  QKT_RETURN_OK;
}

// ---- Client file transceiver ----

HRESULT QKTECommunicationServicesOnComm::GetCheckInOutFormatString(CATUnicodeString* pusCheckInOutFormat) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::GetCheckInOutFormatString", 0);
  QKT_ASSERT(pusCheckInOutFormat != NULL);
  *pusCheckInOutFormat = "";
  const QKTCatiaFileClass kClasses[] = {QKT_CATIAFILECLASS_CATPRODUCT, QKT_CATIAFILECLASS_CATPART,
                                        QKT_CATIAFILECLASS_CATDRAWING, QKT_CATIAFILECLASS_ARCHIVE,
                                        QKT_CATIAFILECLASS_CGR,        QKT_CATIAFILECLASS_DESIGNTABLE};
  for (QKTCatiaFileClass FileClass : kClasses) {
    CATUnicodeString usClass, usFormat;
    const HRESULT hr = QKTPdmSessionUtil::GetCatiaPdmDocumentInformation(FileClass, &usClass, &usFormat);
    if (FileClass == QKT_CATIAFILECLASS_CGR) {
      if (FAILED(hr) || usFormat == "") usFormat = "<none>";
    } else {
      QKT_CHECK_HR(hr, "QKTPdmSessionUtil::GetCatiaPdmDocumentInformation");
    }
    if (FileClass != QKT_CATIAFILECLASS_CATPRODUCT) *pusCheckInOutFormat += "|";
    *pusCheckInOutFormat += usFormat;
  }
  CATUnicodeString usCgm, usPdf;
  if (FAILED(QKTPdmSessionUtil::GetCatCgmFileFormat(&usCgm)) || usCgm == "") usCgm = "<none>";
  if (FAILED(QKTPdmSessionUtil::GetPdfFileFormat(&usPdf)) || usPdf == "") usPdf = "<none>";
  *pusCheckInOutFormat += "|" + usCgm + "|" + usPdf;
  QKT_RETURN_OK;
}

namespace {

// The refreshed list of a transceiver download holds the files asked about, each once: the
// answer's nodes of those keys, in the answer's order, then the files the answer left out as they
// were. Whatever else the answer held (the files' parts, relations) is merged into the graph but
// not fetched.
// The transceiver writes into the folder itself: a file it wrote and did not report downloaded
// (its entry says otherwise, or the run failed as a whole, when no entry counts) is no download.
// Left there without a record of its download, it would pass for the user's own work at the next
// load or open, which would ask to overwrite it or open it unrecorded. Only the files the folder
// did not hold before the run are removed: nothing of the user's goes.
void RemoveFilesNotReportedDownloaded(const CATListValCATUnicodeString& iKeys, const CATListValCATUnicodeString& iPaths,
                                      const std::unordered_set<std::string>& iDownloaded) {
  for (int i = 1; i <= iKeys.Size(); ++i)
    if (iDownloaded.count(iKeys[i].StdString()) == 0)
      (void)::unlink(iPaths[i].ConvertToChar());  // none written: nothing to remove
}

// The keys of the entries reported "OK" (none when the run failed as a whole).
std::unordered_set<std::string> KeysReportedDownloaded(const CATListValQKTCftResultMessage* ipResults) {
  std::unordered_set<std::string> Downloaded;
  for (int r = 1; ipResults && r <= ipResults->Size(); ++r)
    if ((*ipResults)[r].m_usResult == "OK") Downloaded.insert((*ipResults)[r].m_usId.StdString());
  return Downloaded;
}

// A copy of the exchange map that a download may write over: its file as it was before the run
// (another inode, time or size afterwards: the transceiver put a file of its own in its place).
struct CopyBeforeDownload {
  CATBaseUnknown_var node;
  CATUnicodeString key, path;
  struct stat before;
  bool Replaced() const {
    struct stat now;
    if (::stat(path.ConvertToChar(), &now) != 0) return false;  // gone: nothing to record
    return now.st_ino != before.st_ino || now.st_dev != before.st_dev || now.st_size != before.st_size ||
           now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
  }
};

// A copy of the exchange map the transceiver wrote over without reporting the download holds the
// PDM's file all the same (the transceiver renames only a whole file into place): it is recorded
// as the PDM's copy of the node's file, so that the next load does not take it for local work;
// when it cannot be, it is removed, and the next load fetches it again.
void RecordCopiesReplacedUnreported(const std::vector<CopyBeforeDownload>& iCopies,
                                    const std::unordered_set<std::string>& iDownloaded) {
  bool bRecorded = false;
  for (const CopyBeforeDownload& Copy : iCopies) {
    if (iDownloaded.count(Copy.key.StdString()) > 0 || !Copy.Replaced()) continue;
    QKTIPdmNode_var spIPdmNode(Copy.node);
    CATUnicodeString usLocalTime;
    bool bKnown = false;
    if (!!spIPdmNode && SUCCEEDED(QKTFileUtil::GetLastModificationFromFile(Copy.path, &usLocalTime)) &&
        FAILED(QKTPdmGraphUtil::RecordFileHeldByPdm(spIPdmNode, QKTPdmGraphUtil::kPdmFileDownloaded, Copy.path, &bKnown,
                                                    NULL)))
      bKnown = false;
    if (bKnown) {
      bRecorded = true;
      continue;
    }
    CATError::CATCleanLastError();  // not recorded: removed
    (void)::unlink(Copy.path.ConvertToChar());
  }
  if (bRecorded && FAILED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile("QKTDownloadedFiles.xml"))) {
    // The record stays what its file holds: the copies it could not take go.
    CATError::CATCleanLastError();
    for (const CopyBeforeDownload& Copy : iCopies)
      if (iDownloaded.count(Copy.key.StdString()) == 0 && Copy.Replaced()) (void)::unlink(Copy.path.ConvertToChar());
  }
}

HRESULT KeepTheFilesAsked(const CATListValCATBaseUnknown_var& iAsked, CATListValCATBaseUnknown_var* ioMerged) {
  CATListValCATUnicodeString AskedKeys, MergedKeys;
  QKT_CHECK_HR(QKTPdmGraphUtil::GetKeyStrings(iAsked, &AskedKeys), "QKTPdmGraphUtil::GetKeyStrings");
  QKT_CHECK_HR(QKTPdmGraphUtil::GetKeyStrings(*ioMerged, &MergedKeys), "QKTPdmGraphUtil::GetKeyStrings");
  QKT_ASSERT(AskedKeys.Size() == iAsked.Size() && MergedKeys.Size() == ioMerged->Size());
  std::unordered_set<std::string> pending;
  for (int i = 1; i <= AskedKeys.Size(); ++i) pending.insert(AskedKeys[i].StdString());
  CATListValCATBaseUnknown_var Kept;
  for (int i = 1; i <= MergedKeys.Size(); ++i)
    if (pending.erase(MergedKeys[i].StdString()) > 0) Kept.Append((*ioMerged)[i]);
  for (int i = 1; i <= AskedKeys.Size(); ++i)
    if (pending.erase(AskedKeys[i].StdString()) > 0) Kept.Append(iAsked[i]);
  *ioMerged = Kept;
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTECommunicationServicesOnComm::DownloadWithClientFileTransceiver(
    CATListValCATBaseUnknown_var* pPdmObjFileNodesToDownload, CATListValQKTCftResultMessage* pCftResultMessages,
    CATUnicodeString* pusTransferText) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::DownloadWithClientFileTransceiver", 0);
  QKT_ASSERT(pPdmObjFileNodesToDownload != NULL);
  if (QKTPdmSessionUtil::UpdatePdmFileDataBeforeDownload()) {
    // The transceiver fetches by the nodes' file data: they are asked anew first, and the list
    // then holds the nodes of the PDM graph that the answer updated. A failed refresh fails the
    // download.
    const CATListValCATBaseUnknown_var Asked = *pPdmObjFileNodesToDownload;
    QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(pPdmObjFileNodesToDownload, CATListValCATUnicodeString(),
                                                    CATListValCATBaseUnknown_var(), CATListValCATUnicodeString(), 0, 0, 1,
                                                    NULL, "", NULL),
                 "QKTPdmGraphUtil::UpdatePdmFileData");
    QKT_CHECK_HR(KeepTheFilesAsked(Asked, pPdmObjFileNodesToDownload), "KeepTheFilesAsked");
  }
  CATUnicodeString usFolder;
  if (pusTransferText != NULL) {
    usFolder = *pusTransferText;
  } else {
    QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usFolder), "QKTSchemaUtil::GetExMapPath");
  }
  CATUnicodeString usRecords;
  CATListValCATUnicodeString NewKeys, NewPaths;  // the listed files the folder does not hold yet
  std::vector<CopyBeforeDownload> Copies;        // the exchange map's copies of the listed files
  for (int i = 1; i <= pPdmObjFileNodesToDownload->Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnDownloadFileObj((*pPdmObjFileNodesToDownload)[i]);
    QKT_CHECK_VAR(spIPdmNodeOnDownloadFileObj);
    CATUnicodeString usKey, usFileObjectId, usPath;
    usPath = "";  // a node without a file name gets no path
    QKT_CHECK_HR(QKTFileUtil::GetFileClientData(spIPdmNodeOnDownloadFileObj, &usKey, &usFileObjectId, &usPath, NULL,
                                                NULL, &usFolder),
                 "QKTFileUtil::GetFileClientData");
    usRecords += usKey + "|" + usFileObjectId + "|" + usPath + "||\n";
    unsigned char bExists = 1;
    if (usPath != "" && SUCCEEDED(QKTFileUtil::FileExists(usPath, &bExists)) && !bExists) {
      NewKeys.Append(usKey);
      NewPaths.Append(usPath);
    }
    CATError::CATCleanLastError();  // a file that cannot be looked at is left alone below
    CopyBeforeDownload Copy;
    if (pusTransferText == NULL && usPath != "" && bExists && ::stat(usPath.ConvertToChar(), &Copy.before) == 0) {
      Copy.node = (*pPdmObjFileNodesToDownload)[i];
      Copy.key = usKey;
      Copy.path = usPath;
      Copies.push_back(Copy);
    }
  }
  const HRESULT hrRun = RunClientFileTransceiver("download", usFolder, usRecords, pPdmObjFileNodesToDownload->Size(),
                                                 pCftResultMessages);
  const std::unordered_set<std::string> Downloaded = KeysReportedDownloaded(SUCCEEDED(hrRun) ? pCftResultMessages : NULL);
  RemoveFilesNotReportedDownloaded(NewKeys, NewPaths, Downloaded);
  // The run's failure is the one to report: its error goes back after the copies are looked at.
  CATError* pRunError = FAILED(hrRun) ? CATError::CATGetLastError(hrRun) : NULL;
  RecordCopiesReplacedUnreported(Copies, Downloaded);
  const HRESULT hrRunAgain = pRunError ? CATError::GetReturn(2, pRunError, NULL, __FILE__, __LINE__) : hrRun;
  QKT_CHECK_HR(hrRunAgain, "RunClientFileTransceiver");
  QKT_RETURN_OK;
}

namespace {
// Marks the extension's transfers as reported by their caller while it lives, on every way out.
class CallerReportsProblem {
 public:
  explicit CallerReportsProblem(bool& ioFlag) : m_Flag(ioFlag), m_Before(ioFlag) { m_Flag = true; }
  ~CallerReportsProblem() { m_Flag = m_Before; }
  CallerReportsProblem(const CallerReportsProblem&) = delete;
  CallerReportsProblem& operator=(const CallerReportsProblem&) = delete;

 private:
  bool& m_Flag;
  const bool m_Before;
};
}  // namespace

HRESULT QKTECommunicationServicesOnComm::DownloadWithClientFileTransceiver(const CATBaseUnknown_var& ispPdmObjFileNode) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::DownloadWithClientFileTransceiver", 0);
  QKTIPdmNode_var spIPdmNodeOnFileObj(ispPdmObjFileNode);
  QKT_CHECK_VAR(spIPdmNodeOnFileObj);
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(ispPdmObjFileNode);
  CATListValQKTCftResultMessage Results;
  // The caller reports the failure (and its attached user message) once.
  HRESULT hrRun = S_OK;
  {
    const CallerReportsProblem reports(m_bCallerReportsProblem);
    hrRun = DownloadWithClientFileTransceiver(&Nodes, &Results, NULL);
  }
  QKT_CHECK_HR(ReportFailedDownloadEntry(Results), "ReportFailedDownloadEntry");
  // A failed run is a failed download, whatever entries it left.
  QKT_CHECK_HR(hrRun, "DownloadWithClientFileTransceiver");
  for (int i = 1; i <= Results.Size(); ++i)
    if (Results[i].m_usResult != "OK") QKT_RETURN_FAIL;  // reported above
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::ReportFailedDownloadEntry(const CATListValQKTCftResultMessage& iResults) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::ReportFailedDownloadEntry", 0);
  // The first entry that is not exactly "OK" goes to the information list; the later ones
  // are not looked at.
  for (int i = 1; i <= iResults.Size(); ++i) {
    if (iResults[i].m_usResult == "OK") continue;
    QKTIGlobal_var spIGlobal;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
    QKT_CHECK_HR_TRACE(spIGlobal->AddCouldNotDownloadFileInfo(iResults[i].m_usFileName, iResults[i].m_usMessage),
                       "spIGlobal->AddCouldNotDownloadFileInfo");
    break;
  }
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::UploadWithClientFileTransceiver(
    const CATListValCATUnicodeString& iList1, const CATListValCATUnicodeString& iList2,
    const CATListValCATUnicodeString& iList3, const CATListValCATUnicodeString& iList4,
    const CATListValCATUnicodeString& iList5, CATListValQKTCftResultMessage* pCftResultMessages) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::UploadWithClientFileTransceiver", 0);
  const int Count = iList1.Size();
  QKT_ASSERT(iList2.Size() == Count && iList3.Size() == Count && iList4.Size() == Count && iList5.Size() == Count);
  QKT_ASSERT(QKTChangeGate::IsReadBeforeSent("upload"));
  CATUnicodeString usExMap;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  CATUnicodeString usRecords;
  for (int i = 1; i <= Count; ++i)
    usRecords += iList1[i] + "|" + iList2[i] + "|" + iList3[i] + "|" + iList4[i] + "|" + iList5[i] + "\n";
  QKT_CHECK_HR(RunClientFileTransceiver("upload", usExMap, usRecords, Count, pCftResultMessages),
               "RunClientFileTransceiver");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::UploadWithClientFileTransceiver(const QKTIPdmNode_var& ispIPdmNodeOnFileObj,
                                                                         const CATUnicodeString& usExMapFilePath) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::UploadWithClientFileTransceiver", 0);
  QKT_CHECK_VAR(ispIPdmNodeOnFileObj);
  QKT_ASSERT(usExMapFilePath != "");
  CATUnicodeString usExMap;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  CATUnicodeString usKey, usFileObjectId, usNodePath, usCreateNewVersion, usVersioning;
  QKT_CHECK_HR(QKTFileUtil::GetFileClientData(ispIPdmNodeOnFileObj, &usKey, &usFileObjectId, &usNodePath,
                                              &usCreateNewVersion, &usVersioning, &usExMap),
               "QKTFileUtil::GetFileClientData");
  CATListValCATUnicodeString Keys, Ids, Paths, NewVersions, Versionings;
  Keys.Append(usKey);
  Ids.Append(usFileObjectId);
  // The file sent is the caller's (a new revision gets its old revision's file), whatever name
  // the node's own file would have in the exchange map.
  Paths.Append(usExMapFilePath);
  NewVersions.Append(usCreateNewVersion);
  Versionings.Append(usVersioning);
  CATListValQKTCftResultMessage Results;
  // The caller reports the failure (and its attached user message) once.
  HRESULT hrUpload = S_OK;
  {
    const CallerReportsProblem reports(m_bCallerReportsProblem);
    hrUpload = UploadWithClientFileTransceiver(Keys, Ids, Paths, NewVersions, Versionings, &Results);
  }
  QKT_CHECK_HR(hrUpload, "UploadWithClientFileTransceiver");
  for (int i = 1; i <= Results.Size(); ++i) {
    if (Results[i].m_usResult == "OK") continue;
    QKT_TRACE("QKTECommunicationServicesOnComm::UploadWithClientFileTransceiver -> '" + Results[i].m_usFileName +
              "' -> '" + Results[i].m_usMessage + "' !");
    QKT_RETURN_ERROR(QKTMessageUtil::FileUploadError(
        Results[i].m_usMessage != "" ? usExMapFilePath + " (" + Results[i].m_usMessage + ")" : usExMapFilePath));
  }
  QKT_RETURN_OK;
}

namespace {

// Why a run of the file transfer program ended before it wrote its result, from its exit code.
CATUnicodeString WhyNoTransferResult(unsigned int iExitCode, HRESULT iRun) {
  switch (iExitCode) {
    case 1: return "the program was called with arguments it does not take";
    case 2: return "it could not log in to the PDM system";
    case 3: return "it could not log out of the PDM system";
    case 7: return "it could not read its list of files or the credentials";
    default: break;
  }
  if (iExitCode == 0 && SUCCEEDED(iRun)) return "it ended as if it had succeeded";
  return CATUnicodeString(("it ended with the exit code " + std::to_string(iExitCode)).c_str());
}

// The user's message that a transfer failed because the PDM session has ended.
CATError* TransferSessionEndedError(bool ibDownload) {
  QKTError* pEnded = new (std::nothrow) QKTError("QKTECommunicationServicesOnComm.TransferSessionEnded_2490", "QKTUserMessages");
  if (pEnded) {
    const CATUnicodeString usWhat = ibDownload ? "download" : "upload";
    pEnded->SetNLSParameters(1, &usWhat);
  }
  return pEnded;
}

}  // namespace

bool QKTECommunicationServicesOnComm::PdmSessionEnded() {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::PdmSessionEnded", 0);
  CATUnicodeString usRequest;
  if (FAILED(GetRequestXmlString("GetPdmSessionInformation", QKTINodeAttributes_var(), QKTDialogObjContainer(),
                                 &usRequest))) {
    CATError::CATCleanLastError();  // not asked: the transfer's own failure is told
    return false;
  }
  CATIDOMDocument_var spResponse;
  const HRESULT hr = StartSoapRequest("GetPdmSessionInformation", usRequest, &spResponse, 0, NULL);
  const bool bEnded = FAILED(hr) && QKTMessageUtil::FailedWithCause(hr, QKTMessage::kCauseSessionExpired);
  CATError::CATCleanLastError();  // the answer is the question's only result
  return bEnded;
}

HRESULT QKTECommunicationServicesOnComm::RunClientFileTransceiver(const char* iDirection,
                                                                 const CATUnicodeString& iusFolder,
                                                                 const CATUnicodeString& iusRecords, int iFileCount,
                                                                 CATListValQKTCftResultMessage* pCftResultMessages) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::RunClientFileTransceiver", 0);
  const bool bDownload = std::string(iDirection) == "download";
  CATUnicodeString usUser, usPassword, usLoginXml;
  QKTCommSessionData::GetSessionLoginInformation(&usUser, &usPassword, &usLoginXml, NULL, NULL);
  CATUnicodeString usSystem;
  QKT_CHECK_HR(QKTSchemaUtil::GetSystem(&usSystem), "QKTSchemaUtil::GetSystem");
  const bool bAras = usSystem == "Aras";
  QKT_ASSERT(bAras || usSystem == "Matrix");

  CATUnicodeString usEnvVar, usProgram;
  QKT_CHECK_HR(QKTSchemaUtil::GetExtFileClientCallPathEnvVar(&usEnvVar), "QKTSchemaUtil::GetExtFileClientCallPathEnvVar");
  QKT_CHECK_HR(QKTEnvVarUtil::GetEnvVarValue(usEnvVar, &usProgram), "QKTEnvVarUtil::GetEnvVarValue");
  QKT_ASSERT(usProgram != "");
  CATListValCATUnicodeString Arguments;
  QKT_CHECK_HR(QKTSystemUtil::SplitCommandLine(usProgram, &Arguments), "QKTSystemUtil::SplitCommandLine");
  QKT_ASSERT(Arguments.Size() > 0);

  CATUnicodeString usProtocol, usHost, usPort, usWebApp;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionInformation(&usProtocol, &usHost, &usPort, &usWebApp),
               "QKTPdmSessionUtil::GetPdmSessionInformation");
  CATUnicodeString usShowDebug, usCftMode;
  QKT_CHECK_HR(QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_SHOW_CFT_DEBUG", &usShowDebug),
               "QKTEnvVarUtil::GetOptionalEnvVarValue");
  std::string showDebug = usShowDebug.ConvertToChar();
  for (char& c : showDebug) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  QKT_CHECK_HR(QKTGlobVarsUtil::GetClientFileTransceiverMode(&usCftMode),
               "QKTGlobVarsUtil::GetClientFileTransceiverMode");
  CATUnicodeString usCheckInMode = "BOM";
  if (!QKTPdmSessionUtil::UseBomPartStructure())
    QKT_CHECK_HR(QKTPdmSessionUtil::GetVersionObjectCheckInMode(&usCheckInMode),
                 "QKTPdmSessionUtil::GetVersionObjectCheckInMode");
  CATUnicodeString usFormats, usExternalAuth, usFileType, usThumbnails, usCatiaLevel;
  QKT_CHECK_HR(GetCheckInOutFormatString(&usFormats), "GetCheckInOutFormatString");
  QKT_CHECK_HR(QKTPdmSessionUtil::GetExternalAuthenticationString(&usExternalAuth),
               "QKTPdmSessionUtil::GetExternalAuthenticationString");
  if (bAras) {
    QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionStringAttribute("CatiaFileType", &usFileType, 1),
                 "QKTPdmSessionUtil::GetPdmSessionStringAttribute");
    if (!bDownload)
      QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionStringAttribute("CreateThumbnailsFromTypes", &usThumbnails, 1),
                   "QKTPdmSessionUtil::GetPdmSessionStringAttribute");
  }
  QKTGlobVarsUtil::GetCatiaInformation(&usCatiaLevel);

  // The list of files is written once the program and its arguments are known: a run that cannot
  // start leaves nothing behind in the folder.
  CATUnicodeString usListPath;
  QKT_CHECK_HR(QKTFileUtil::MakePath(iusFolder, kFilesToTransfer, &usListPath), "QKTFileUtil::MakePath");
  QKT_CHECK_HR(QKTFileUtil::WriteStringToFile(iusRecords, usListPath), "QKTFileUtil::WriteStringToFile");

  // The password, and for "Aras" the login XML that holds it, reach the program through its
  // standard input, a pipe it inherits: they are never stored on disk and have no name in the
  // folder. Their places on the command line carry the marker.
  const CATUnicodeString usCredentials = CredentialsXml(usPassword, usLoginXml);
  Arguments.Append(iDirection);
  Arguments.Append(iusFolder);                                  // 1
  Arguments.Append(kFilesToTransfer);                           // 2
  Arguments.Append(usUser);                                     // 3
  Arguments.Append(kCredentialsFromInput);                      // 4 password
  Arguments.Append(bAras ? CATUnicodeString(kCredentialsFromInput) : MatrixVault(usLoginXml));  // 5
  Arguments.Append(usProtocol + "://" + usHost + ":" + usPort + "/" + usWebApp);  // 6
  Arguments.Append(showDebug == "YES" ? "yes" : "no");          // 7
  Arguments.Append(m_DebugFlag ? "true" : "false");             // 8
  Arguments.Append(usCftMode);                                  // 9
  Arguments.Append(QKTPdmSessionUtil::IsFcsEnabled() ? "yes" : "no");  // 10
  Arguments.Append(usCheckInMode);                              // 11
  Arguments.Append(usFormats);                                  // 12
  Arguments.Append(usExternalAuth);                             // 13
  Arguments.Append(usFileType);                                 // 14
  if (!bDownload) {
    Arguments.Append(usThumbnails);                             // 15
    Arguments.Append(usCatiaLevel);                             // 16
  }

  unsigned int ExitCode = 22;
  const unsigned char bNewConsole = m_DebugTraceLevel >= 2 ? 1 : 0;
  const HRESULT hrRun = QKTSystemUtil::SystemCall(Arguments, &ExitCode, bNewConsole, 0, NULL, &usCredentials);
  if (FAILED(hrRun)) {
    QKT_TRACE(CATUnicodeString("QKTECommunicationServicesOnComm::RunClientFileTransceiver -> ") + iDirection +
              " -> QKTSystemUtil::SystemCall failed with exit code '" + CATUnicodeString(std::to_string(ExitCode).c_str()) +
              "' !");
  }
  const char* pResultFile = bDownload ? "downloadResult.xml" : "uploadResult.xml";
  // The files of the run (the list, the result, the program's log) go on every way out from
  // here; on the ways out of a failure a removal that fails is not the failure to report.
  const auto RemoveRunFilesQuietly = [&]() {
    for (const char* pName : {kFilesToTransfer, pResultFile, kCftLog})
      QKT_CHECK_HR_TRACE(QKTFileUtil::DeleteFileInExmapIfDebugIsOff(pName, &iusFolder),
                         "QKTFileUtil::DeleteFileInExmapIfDebugIsOff");
  };
  if (bDownload) QKT_CHECK_HR(QKTFileUtil::DeleteFileInExmapIfDebugIsOff(kFilesToTransfer, &iusFolder),
                 "QKTFileUtil::DeleteFileInExmapIfDebugIsOff");

  const CATUnicodeString usTitle = PromptText("ClientFileTransceiverProblemTitle");
  const int FirstNewResult = pCftResultMessages ? pCftResultMessages->Size() + 1 : 1;
  if (pCftResultMessages != NULL) {
    CATUnicodeString usResultPath;
    unsigned char bResultWritten = 1;
    if (FAILED(QKTFileUtil::MakePath(iusFolder, pResultFile, &usResultPath)) ||
        FAILED(QKTFileUtil::FileExists(usResultPath, &bResultWritten)))
      CATError::CATCleanLastError();  // the read below tells what is wrong with the file
    if (!bResultWritten) {
      // The program ended before it wrote its result: the user reads that, and why where its
      // exit code or the PDM tells (a session the PDM ended, when it was restarted say).
      RemoveRunFilesQuietly();
      if (ExitCode != 0 && PdmSessionEnded()) {
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(TransferSessionEndedError(bDownload)),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
        QKT_RETURN_ERROR(QKTMessageUtil::TimeoutInformation());
      }
      // Listed as the transfer's problem always was, and attached to the failure for the caller.
      const auto NoResult = [&]() {
        QKTError* pNoResult = new (std::nothrow)
            QKTError("QKTECommunicationServicesOnComm.TransferWithoutResult_2491", "QKTUserMessages");
        if (pNoResult)
          pNoResult->SetNLSParameters(std::vector<CATUnicodeString>{pResultFile, WhyNoTransferResult(ExitCode, hrRun)});
        return pNoResult;
      };
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(NoResult()),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      QKT_RETURN_ERROR(NoResult());
    }
    const HRESULT hrRead = QKTXmlUtil::ReadCftResponse(pResultFile, pCftResultMessages, &iusFolder);
    if (FAILED(hrRead)) {
      CATError* pProblem = bDownload ? QKTMessageUtil::ClientFileTransceiverDownloadProblem()
                                     : QKTMessageUtil::ClientFileTransceiverUploadProblem();
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(pProblem),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      if (pProblem) pProblem->Release();
      RemoveRunFilesQuietly();
      QKT_CHECK_HR(hrRead, "QKTXmlUtil::ReadCftResponse");
    }
  }
  QKT_CHECK_HR(QKTFileUtil::DeleteFileInExmapIfDebugIsOff(pResultFile, &iusFolder),
                 "QKTFileUtil::DeleteFileInExmapIfDebugIsOff");
  if (!bDownload) QKT_CHECK_HR(QKTFileUtil::DeleteFileInExmapIfDebugIsOff(kFilesToTransfer, &iusFolder),
                 "QKTFileUtil::DeleteFileInExmapIfDebugIsOff");
  QKT_CHECK_HR(QKTFileUtil::DeleteFileInExmapIfDebugIsOff(kCftLog, &iusFolder),
                 "QKTFileUtil::DeleteFileInExmapIfDebugIsOff");

  if (ExitCode == 0 && SUCCEEDED(hrRun)) QKT_RETURN_OK;

  // Whether a file entry of this run failed, and whether any succeeded.
  bool bFailedEntry = pCftResultMessages == NULL;  // without entries nobody can tell: assume so
  bool bOkEntry = false;
  if (pCftResultMessages != NULL) {
    for (int i = FirstNewResult; i <= pCftResultMessages->Size(); ++i) {
      if ((*pCftResultMessages)[i].m_usResult == "OK")
        bOkEntry = true;
      else
        bFailedEntry = true;
    }
  }
  const char* pBoxKey = "ClientFileTransceiverUnknownProblemMessage";
  // The boxes are questions with OK alone, each problem's box with a name of its own, so that a
  // script answers the one it expects without answering every question.
  const char* pBoxName = "ClientFileTransceiverUnknownProblem";
  CATUnicodeString usBoxText;
  CATError* (*pMessage)() = &QKTMessageUtil::ClientFileTransceiverUnknownProblem;
  bool bShowBox = true;
  bool bFails = true;
  switch (ExitCode) {
    case 1:
      pBoxKey = "ClientFileTransceiverCallFailedMessage";
      pBoxName = "ClientFileTransceiverCallFailed";
      pMessage = &QKTMessageUtil::ClientFileTransceiverCallFailed;
      break;
    case 2:
      pBoxKey = "ClientFileTransceiverLoginProblemMessage";
      pBoxName = "ClientFileTransceiverLoginProblem";
      pMessage = &QKTMessageUtil::ClientFileTransceiverLoginProblem;
      break;
    case 3:
      pBoxKey = "ClientFileTransceiverLogoutProblemMessage";
      pBoxName = "ClientFileTransceiverLogoutProblem";
      pMessage = &QKTMessageUtil::ClientFileTransceiverLogoutProblem;
      break;
    case 4:
      if (!bDownload) break;
      pBoxKey = "ClientFileTransceiverDownloadProblemMessage";
      pBoxName = "ClientFileTransceiverDownloadProblem";
      pMessage = &QKTMessageUtil::ClientFileTransceiverDownloadProblem;
      // With several files the entries tell which failed; a run with a failed entry has failed.
      bFails = iFileCount < 2 || bFailedEntry;
      break;
    case 5:
      if (bDownload) break;
      pBoxKey = "ClientFileTransceiverUploadProblemMessage";
      pBoxName = "ClientFileTransceiverUploadProblem";
      pMessage = &QKTMessageUtil::ClientFileTransceiverUploadProblem;
      bShowBox = pCftResultMessages == NULL || !bOkEntry;
      bFails = iFileCount < 2 || bFailedEntry;
      break;
    case 7:
      pBoxKey = "ClientFileTransceiverInitProblemMessage";
      pBoxName = "ClientFileTransceiverInitProblem";
      pMessage = &QKTMessageUtil::ClientFileTransceiverInitProblem;
      break;
    case 11:
      pBoxKey = "ClientFileTransceiverJavaPathNotFoundProblemMessage";
      pBoxName = "ClientFileTransceiverJavaPathNotFoundProblem";
      pMessage = &QKTMessageUtil::ClientFileTransceiverJavaPathNotFoundProblem;
      break;
    case 12:
      pBoxKey = "ClientFileTransceiverCftJarPathNotFoundProblemMessage";
      pBoxName = "ClientFileTransceiverCftJarPathNotFoundProblem";
      pMessage = &QKTMessageUtil::ClientFileTransceiverCftJarPathNotFoundProblem;
      break;
    case 15:
      if (bDownload) break;
      pBoxKey = NULL;
      pBoxName = "MultipleUploadNotSupported";
      usBoxText =
          "Multiple upload not yet supported - please set environment \n"
          "variable \"QKT_USE_CFT\" to \"YES_SINGLE\" and restart Catia.";
      pMessage = &QKTMessageUtil::ClientFileTransceiverUploadProblem;
      break;
    default:
      break;
  }
  // A run cut off because the PDM ended the session (restarted, or the connection lost with it)
  // fails for that reason: the user reads it, and the failed files, instead of the program's
  // words alone, and is offered a new login.
  const bool bSessionEnded = bFails && PdmSessionEnded();
  if (bSessionEnded) {
    bShowBox = false;
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(TransferSessionEndedError(bDownload)),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
  if (pBoxKey != NULL) usBoxText = PromptText(pBoxKey);
  // A one-node transfer that fails is its caller's to report, with the message attached below.
  if (bShowBox && !(bFails && m_bCallerReportsProblem))
    QKT_CHECK_HR(QKTPromptUtil::ConfirmBoxOK(usTitle, usBoxText, pBoxName), "QKTPromptUtil::ConfirmBoxOK");
  if (!bFails) QKT_RETURN_OK;
  // The run fails as a whole, and its caller reads none of its entries: the entries that failed
  // are told here, each with the program's reason.
  if (!bDownload && pCftResultMessages != NULL && !m_bCallerReportsProblem) {
    for (int i = FirstNewResult; i <= pCftResultMessages->Size(); ++i) {
      const QKTCftResultMessage& Entry = (*pCftResultMessages)[i];
      if (Entry.m_usResult == "OK") continue;
      // The PDM's code for a session it does not know reads as what it means.
      const CATUnicodeString usWhy = bSessionEnded && Entry.m_usMessage == "SESSION_TIMEOUT"
                                         ? CATUnicodeString("the PDM session had ended")
                                         : Entry.m_usMessage;
      CATError* pEntryFailed = QKTMessageUtil::FileUploadFailedBecause(Entry.m_usFileName, usWhy);
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(pEntryFailed),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      if (pEntryFailed) pEntryFailed->Release();
    }
  }
  if (bSessionEnded) QKT_RETURN_ERROR(QKTMessageUtil::TimeoutInformation());
  QKT_RETURN_ERROR(pMessage());
}
