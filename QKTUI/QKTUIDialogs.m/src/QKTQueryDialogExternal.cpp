// The query dialog hands results on: to a new PDM window, to the class attributes dialog that
// opened it as part picker, or to the external program.
//
// The external program gets seven arguments, each its own (no shell, no quoting): the program
// (its absolute path), the service URL, the user, the password, the class, the key ("-" for
// none) and the login XML. Neither secret goes on the command line, where every user of the
// machine can read it: the password and the login XML are written to "QktCredentials.xml" in a
// fresh folder of the exchange map that only the user may enter (file mode 0600), and their
// arguments carry "@" followed by that file's absolute path. The folder goes when the program
// has ended (the host reaps it), at logout or when the process exits, whichever comes first.
// Its name carries the host process's id ("QktExternal-<pid>.XXXXXX"): the folder of a host
// that was killed while its program ran goes at the next login of any host on the exchange map.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CATDlgFrame.h"
#include "CATLib.h"
#include "CATDlgMultiList.h"
#include "CATError.h"
#include "CATProcess.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTFormAttrListCont.h"
#include "QKTIPdmNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTPromptUtil.h"
#include "QKTQueryDialog.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlWriter.h"

namespace {

const char* const kQueryCredentialsFile = "QktCredentials.xml";

// The credentials folders of started programs that have not ended yet.
std::vector<std::string>& PendingCredentialFolders() {
  static std::vector<std::string> s_Folders;
  return s_Folders;
}

void RemoveCredentialFolder(const std::string& iFolder) {
  (void)::unlink((iFolder + "/" + kQueryCredentialsFile).c_str());  // may be gone already
  (void)::rmdir(iFolder.c_str());
  std::vector<std::string>& folders = PendingCredentialFolders();
  for (auto it = folders.begin(); it != folders.end(); ++it)
    if (*it == iFolder) {
      folders.erase(it);
      break;
    }
}

void RemoveAllCredentialFolders() {
  const std::vector<std::string> folders = PendingCredentialFolders();
  for (const std::string& folder : folders) RemoveCredentialFolder(folder);
}

// The logout's reset and the end of the process remove what a running program still has.
const QKTProcessStateRegistration s_CredentialFoldersRegistration(&RemoveAllCredentialFolders);
struct QKTCredentialFoldersAtExit {
  ~QKTCredentialFoldersAtExit() { RemoveAllCredentialFolders(); }
} s_CredentialFoldersAtExit;

// A new folder that only the user may enter, with the credentials file in it.
HRESULT WriteCredentialsFile(const CATUnicodeString& iusPassword, const CATUnicodeString& iusLoginXml,
                             std::string* oFolder, std::string* oFile) {
  QKTDebugUtil debug("QKTQueryDialog::WriteCredentialsFile", 0);
  CATUnicodeString usExMap;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  std::string exMap = usExMap.StdString();
  if (!exMap.empty() && exMap[0] != '/') {
    char* pCwd = ::getcwd(nullptr, 0);
    if (pCwd) exMap = std::string(pCwd) + "/" + exMap;
    std::free(pCwd);
  }
  std::string folderTemplate = exMap + "/" + QKTFileUtil::ProcessFileName("QktExternal", ".XXXXXX").StdString();
  std::vector<char> buffer(folderTemplate.begin(), folderTemplate.end());
  buffer.push_back('\0');
  if (!::mkdtemp(buffer.data()))  // mode 0700
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Creating the folder", folderTemplate.c_str(), std::strerror(errno)));
  const std::string folder(buffer.data());
  const std::string file = folder + "/" + kQueryCredentialsFile;
  CATUnicodeString usText;
  {
    QKTXmlWriter xml(usText);
    xml.Markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
        .Start("credentials")
        .Element("password", {}, iusPassword)
        .Element("loginXml", {}, iusLoginXml)
        .End("credentials");
  }
  const std::string text = usText.StdString();
  if (CATWritePrivateFile(file.c_str(), text.data(), text.size()) != CATLibSuccess) {
    const int err = errno;
    (void)::rmdir(folder.c_str());
    QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Writing the file", file.c_str(), std::strerror(err)));
  }
  *oFolder = folder;
  *oFile = file;
  QKT_RETURN_OK;
}

bool IsRunnableFile(const std::string& iPath) {
  struct stat st;
  return ::stat(iPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(iPath.c_str(), X_OK) == 0;
}

// The program's absolute path: a name with "/" as it stands (made absolute), else the first
// runnable file of that name along PATH; empty when there is none.
std::string ResolveExternalProgram(const std::string& iProgram) {
  if (iProgram.empty()) return "";
  if (iProgram.find('/') != std::string::npos) {
    std::string path = iProgram;
    if (path[0] != '/') {
      char* pCwd = ::getcwd(nullptr, 0);
      if (pCwd) path = std::string(pCwd) + "/" + path;
      std::free(pCwd);
    }
    return IsRunnableFile(path) ? path : "";
  }
  const char* pPath = std::getenv("PATH");
  std::string rest = pPath ? pPath : "";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    const std::string folder = rest.substr(start, end - start);
    if (!folder.empty() && folder[0] == '/' && IsRunnableFile(folder + "/" + iProgram)) return folder + "/" + iProgram;
    start = end + 1;
  }
  return "";
}

}  // namespace

void QKTQueryDialog::OnOpenInNewPdmWindow(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::OnOpenInNewPdmWindow", 0);
  CATTry {
    CATListValCATBaseUnknown_var RepNodes;
    QKT_CHECK_HR_THROW(GetSelectedRepNodes(&RepNodes, 1), "GetSelectedRepNodes");
    if (m_pPickerOpener) {
      if (RepNodes.Size() == 0) {
        QKT_TRACE("QKTQueryDialog::OnOpenInNewPdmWindow -> RepNodes.Size() == 0");
      } else if (RepNodes.Size() > 1) {
        CATError* pOnlyOne = QKTMessageUtil::OnlyOneObjectInformation();
        (void)QKTPromptUtil::PromptQktMessage(pOnlyOne);  // the box is the whole report
        if (pOnlyOne) pOnlyOne->Release();
      } else {
        QKTIRepNode_var spIRepNodeOnSelectedNode(RepNodes[1]);
        QKT_CHECK_VAR_THROW(spIRepNodeOnSelectedNode);
        QKTIPdmNode_var spIPdmNode;
        unsigned char bFound = 0;
        QKT_CHECK_HR_THROW(spIRepNodeOnSelectedNode->GetPdmNode(&spIPdmNode, 1, &bFound), "spIRepNode->GetPdmNode");
        QKT_CHECK_VAR_THROW(spIPdmNode);
        // The opener of the moment gets the part (the seam knows which one); it replaces itself.
        QKT_CHECK_HR_THROW(QKTPartPickerSeam::PartPicked(this, spIPdmNode), "QKTPartPickerSeam::PartPicked");
        SetVisibility(CATDlgHide);
        RequestDelayedDestruction();
      }
    } else {
      QKTIQktFrmWindow_var spIQktFrmWindow;
      QKT_CHECK_HR_THROW(QKTDocUtil::CreateNewQktDocument(&spIQktFrmWindow, NULL), "QKTDocUtil::CreateNewQktDocument");
      QKT_CHECK_VAR_THROW(spIQktFrmWindow);
      QKTIRepNodeCont_var spIRepNodeCont;
      QKT_CHECK_HR_THROW(spIQktFrmWindow->GetRepNodeContainer(&spIRepNodeCont), "spIQktFrmWindow->GetRepNodeContainer");
      QKT_CHECK_VAR_THROW(spIRepNodeCont);
      QKT_CHECK_HR_THROW(spIRepNodeCont->AddAsRepRootNodes(RepNodes, 0, 1, NULL, NULL), "spIRepNodeCont->AddAsRepRootNodes");
      const QKTNodeRelationInfo NoRelations;
      QKT_CHECK_HR_THROW(spIRepNodeCont->UpdateAllRepTrees(1, 1, NoRelations, NULL, NULL, 1),
                         "spIRepNodeCont->UpdateAllRepTrees");
    }
  }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}

HRESULT QKTQueryDialog::BuildExternalArguments(const CATListValCATBaseUnknown_var& iRepNodes,
                                               const CATUnicodeString& iusCredentialsMarker,
                                               std::vector<std::string>* pArguments) {
  QKTDebugUtil debug("QKTQueryDialog::BuildExternalArguments", 0);
  QKT_ASSERT(pArguments != NULL);
  QKT_ASSERT(iRepNodes.Size() <= 1);
  pArguments->clear();
  CATUnicodeString usProgram, usUrl, usUser;
  QKT_CHECK_HR(QKTSchemaUtil::GetExternalExec(&usProgram), "QKTSchemaUtil::GetExternalExec");
  QKT_CHECK_HR(QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL),
               "QKTPdmSessionUtil::GetSessionLoginInformation");
  QKT_CHECK_HR(QKTSchemaUtil::GetSoapTargetUrl(&usUrl), "QKTSchemaUtil::GetSoapTargetUrl");
  CATUnicodeString usClass, usKey = "-";
  if (iRepNodes.Size() == 1) {
    QKTIRepNode_var spIRepNodeOnSelectedNode(iRepNodes[1]);
    QKT_CHECK_VAR(spIRepNodeOnSelectedNode);
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = 0;
    QKT_CHECK_HR(spIRepNodeOnSelectedNode->GetPdmNode(&spIPdmNode, 1, &bFound), "spIRepNode->GetPdmNode");
    QKT_CHECK_VAR(spIPdmNode);
    QKT_CHECK_HR(spIPdmNode->GetClassName(&usClass), "spIPdmNode->GetClassName");
    usKey = spIPdmNode->GetPdmKey();
    if (usKey.IsNull()) usKey = "-";
  } else {
    QKT_ASSERT(m_pActiveQueryClassInfo != NULL && m_pActiveQueryClassInfo->m_pFormFrame != NULL);
    QKTFormAttrListCont* pForm =
        dynamic_cast<QKTFormAttrListCont*>(m_pActiveQueryClassInfo->m_pFormFrame->GetChildFromChildNumber(0));
    QKT_ASSERT(pForm != NULL);
    {
      // The widgets' values reach the form's elements; the values read are not used here.
      CATListValCATUnicodeString Names;
      CATListPtrQKTAttributeValuesContainer Values;
      unsigned char bRequired = 1;
      const HRESULT hrRead =
          QKTUserInterfaceUtil::GetAllDialogContainerAttributes(pForm, &Names, &Values, &bRequired, NULL, NULL);
      for (int i = 1; i <= Values.Size(); ++i) delete Values[i];
      QKT_CHECK_HR(hrRead, "QKTUserInterfaceUtil::GetAllDialogContainerAttributes");
    }
    if (FAILED(pForm->GetQktAttrInfoDialogElementValue("PdmClassAttr", &usClass)) || usClass.IsNull())
      usClass = m_pActiveQueryClassInfo->m_usClassName;
  }
  pArguments->push_back(usProgram.StdString());
  pArguments->push_back(usUrl.StdString());
  pArguments->push_back(usUser.StdString());
  pArguments->push_back(iusCredentialsMarker.StdString());
  pArguments->push_back(usClass.StdString());
  pArguments->push_back(usKey.StdString());
  pArguments->push_back(iusCredentialsMarker.StdString());
  QKT_RETURN_OK;
}

void QKTQueryDialog::OnExecuteExternal(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTQueryDialog::OnExecuteExternal", 0);
  CATTry {
    CATListValCATBaseUnknown_var RepNodes;
    QKT_CHECK_HR_THROW(GetSelectedRepNodes(&RepNodes, 0), "GetSelectedRepNodes");
    if (RepNodes.Size() > 1) {
      CATError* pOnlyOne = QKTMessageUtil::OnlyOneObjectInformation();
      (void)QKTPromptUtil::PromptQktMessage(pOnlyOne);  // the box is the whole report
      if (pOnlyOne) pOnlyOne->Release();
    } else {
      std::vector<std::string> Arguments;
      // The marker's path is known once the file exists; the file is written only for a
      // program that can be found.
      QKT_CHECK_HR_THROW(BuildExternalArguments(RepNodes, "@", &Arguments), "BuildExternalArguments");
      const std::string program = ResolveExternalProgram(Arguments[0]);
      if (program.empty()) {
        QKT_TRACE(CATUnicodeString("SYSTEM CreateProcess failed: the program was not found: ") + Arguments[0].c_str());
        CATThrow(QKTMessageUtil::ProcessCreationFailed());
      }
      CATUnicodeString usPassword, usLoginXml;
      QKT_CHECK_HR_THROW(QKTPdmSessionUtil::GetSessionLoginInformation(NULL, &usPassword, &usLoginXml, NULL, NULL),
                         "QKTPdmSessionUtil::GetSessionLoginInformation");
      std::string folder, file;
      QKT_CHECK_HR_THROW(WriteCredentialsFile(usPassword, usLoginXml, &folder, &file), "WriteCredentialsFile");
      Arguments[0] = program;
      Arguments[3] = "@" + file;
      Arguments[6] = "@" + file;
      PendingCredentialFolders().push_back(folder);
      int pid = 0;
      std::string error;
      const HRESULT hrStart = CATStartProcess(
          Arguments, [folder](const CATProcessResult&) { RemoveCredentialFolder(folder); }, &pid, &error);
      if (FAILED(hrStart)) {
        RemoveCredentialFolder(folder);
        QKT_TRACE(CATUnicodeString("SYSTEM CreateProcess failed: ") + error.c_str());
        CATThrow(QKTMessageUtil::ProcessCreationFailed());
      }
    }
  }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}
