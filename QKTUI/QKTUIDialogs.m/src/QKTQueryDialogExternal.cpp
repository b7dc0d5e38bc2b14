// The query dialog hands results on: to a new PDM window, to the class attributes dialog that
// opened it as part picker, or to the external program.
//
// The external program gets seven arguments, each its own (no shell, no quoting): the program
// (its absolute path), the service URL, the user, the password, the class, the key ("-" for
// none) and the login XML. Neither secret goes on the command line, where every user of the
// machine can read it, nor into a file: the password and the login XML reach the program as a
// credentials document (elements "password" and "loginXml") through its standard input, a pipe
// it inherits, and their arguments carry the marker "@/dev/fd/0" (as for the external SOAP
// client and the file transceiver). Nothing of them is stored on disk or has a name in the
// exchange map, which may be a volume that holds no pipes and no permissions, or a folder other
// users may write. Earlier versions wrote them into a private folder of the exchange map
// ("QktExternal-<pid>.XXXXXX"); a login removes such a folder of a host that has ended.
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "CATDlgFrame.h"
#include "CATDlgMultiList.h"
#include "CATError.h"
#include "CATProcess.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListCont.h"
#include "QKTIPdmNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTQueryDialog.h"
#include "QKTSchemaUtil.h"
#include "QKTSystemUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlWriter.h"

namespace {

// The credentials document the program reads from its standard input.
CATUnicodeString CredentialsDocument(const CATUnicodeString& iusPassword, const CATUnicodeString& iusLoginXml) {
  CATUnicodeString usText;
  QKTXmlWriter xml(usText);
  xml.Markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
      .Start("credentials")
      .Element("password", {}, iusPassword)
      .Element("loginXml", {}, iusLoginXml)
      .End("credentials");
  return usText;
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
      QKT_CHECK_HR_THROW(BuildExternalArguments(RepNodes, QKTSystemUtil::kCredentialsFromInput,
                                                &Arguments),
                         "BuildExternalArguments");
      const std::string program = ResolveExternalProgram(Arguments[0]);
      if (program.empty()) {
        QKT_TRACE(CATUnicodeString("SYSTEM CreateProcess failed: the program was not found: ") + Arguments[0].c_str());
        CATThrow(QKTMessageUtil::ProcessCreationFailed());
      }
      Arguments[0] = program;
      CATUnicodeString usPassword, usLoginXml;
      QKT_CHECK_HR_THROW(QKTPdmSessionUtil::GetSessionLoginInformation(NULL, &usPassword, &usLoginXml, NULL, NULL),
                         "QKTPdmSessionUtil::GetSessionLoginInformation");
      const std::string credentials = CredentialsDocument(usPassword, usLoginXml).StdString();
      int pid = 0;
      std::string error;
      if (FAILED(CATStartProcess(Arguments, nullptr, &pid, &error, &credentials))) {
        QKT_TRACE(CATUnicodeString("SYSTEM CreateProcess failed: ") + error.c_str());
        CATThrow(QKTMessageUtil::ProcessCreationFailed());
      }
    }
  }
  CATCatch(CATError, pError) { ShowCallbackFailure(pError, __FILE__, __LINE__); }
  CATEndTry;
}
