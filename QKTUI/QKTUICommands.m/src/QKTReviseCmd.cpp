// The revise command: a new revision of one PDM object, the old revision's file copied to it
// when the PDM gave it none, the result in a PDM window or a results-only query window.
#include <new>
#include <vector>

#include "CATDlgUtility.h"
#include "CATMsgCatalog.h"
#include "CATIDOMDocument.h"
#include "QKTActionCmds.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmMessage.h"
#include "QKTQueryExpandDialog.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUpdateUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"
#include "QKTXmlUtil.h"

extern "C" CATBaseUnknown* fctCreateQKTReviseCmd(void* ipArgument) {
  // A command header passes nothing: the selected rep node, the result in a PDM window. The
  // query dialog passes its result row's rep node: the result in a results-only query window.
  QKTIRepNode_var spRepNode(static_cast<QKTIRepNode*>(ipArgument));
  const unsigned char bShowResultInDialog = ipArgument ? 1 : 0;
  return new (std::nothrow) QKTReviseCmd(spRepNode, bShowResultInDialog);
}

QKTReviseCmd::QKTReviseCmd(const QKTIRepNode_var& ispTargetRepNode, const unsigned char& ibShowResultInDialog)
    : QKTActionCmd("QKTReviseCmd", nullptr),
      m_spTargetRepNode(ispTargetRepNode),
      m_bShowResultInDialog(ibShowResultInDialog) {}

QKTReviseCmd::~QKTReviseCmd() {}

HRESULT QKTReviseCmd::Execute() {
  QKTDebugUtil debug("QKTReviseCmd::Execute", 0);
  QKTIRepNode_var spIRepNodeOfOldRev = m_spTargetRepNode;
  if (!spIRepNodeOfOldRev)
    QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNode(&spIRepNodeOfOldRev), "QKTUserInterfaceUtil::GetSelectedRepNode");
  QKT_CHECK_VAR(spIRepNodeOfOldRev);
  QKTIPdmNode_var spIPdmNodeOnOldRev;
  QKT_CHECK_HR(spIRepNodeOfOldRev->GetPdmNode(&spIPdmNodeOnOldRev, 1, NULL), "spIRepNodeOfOldRev->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNodeOnOldRev);

  CATListValCATUnicodeString NodeStrings;
  NodeStrings.Append(QKTTraceUtil::GetNodeString(spIPdmNodeOnOldRev, 0));
  unsigned char bYes = 0;
  QKT_CHECK_HR(Confirm("ConfirmReviseTitle", "ConfirmReviseMessage", NodeStrings, &bYes),
               "QKTPromptUtil::ConfirmActionOnObjectList");
  if (!bYes) return EndCommand();

  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  CATListValCATBaseUnknown_var OldRevision;
  OldRevision.Append(spIPdmNodeOnOldRev);
  CATIDOMDocument_var spResponse;
  // Through the change gate: a revision that is no longer current, deleted or changed in the PDM
  // since it was loaded is not revised; the information list says why.
  bool bSent = false;
  const HRESULT hrRevise = QKTChangeGate::Send(
      QKTChangeGate::Revise, OldRevision, [&]() { return spICommunicationServices->Revise(OldRevision, &spResponse); },
      &bSent);
  if (FAILED(hrRevise)) {
    CATError* pError = CATError::CATGetLastError(hrRevise);
    if (QKTMessageUtil::HasCause(pError, QKTMessage::kCauseAnswerLost))
      QKT_CHECK_HR_TRACE(TellRevisedAfterLostAnswer(spIPdmNodeOnOldRev, NodeStrings[1]), "TellRevisedAfterLostAnswer");
    // The reads above may have cleaned the failure values: the failure goes back as it came.
    if (pError) return CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
    return QKTReturnFailedCall(hrRevise, "m_spICommunicationServices->Revise", __LINE__, __FILE__);
  }
  if (!bSent) return EndCommand();

  // A server error stops the command quietly: the communication already put the messages into
  // the information list, which the command frame shows.
  CATListValQKTPdmMessage MessagesFromPdm;
  QKT_CHECK_HR(QKTXmlUtil::GetMessagesFromPdm(spResponse, &MessagesFromPdm), "QKTXmlUtil::GetMessagesFromPdm");
  for (int i = 1; i <= MessagesFromPdm.Size(); i++) {
    CATUnicodeString usMessage;
    QKTPdmMessageType Type = QKT_PDM_MESSAGE_TYPE_ERROR;
    if (FAILED(MessagesFromPdm[i].GetMessage(&usMessage, &Type))) continue;
    if (Type == QKT_PDM_MESSAGE_TYPE_ERROR) return EndCommand();
  }
  CATUnicodeString usReturn;
  QKT_CHECK_HR(QKTXmlUtil::GetPdmResponseReturnString(spResponse, &usReturn), "QKTXmlUtil::GetPdmResponseReturnString");

  const HRESULT hrCopy = CopyFileToNewRevisionIfNecessary(spICommunicationServices, spIPdmNodeOnOldRev, &spResponse);
  if (FAILED(hrCopy)) {
    QKT_TRACE("QKTReviseCmd::Execute -> CopyFileToNewRevisionIfNecessary FAILED !");
    // The new revision is shown all the same; the information list tells that it has no file
    // and why (a user message as it reads, an internal error only as such).
    CATError* pCause = CATError::CATGetLastError(hrCopy);
    CATUnicodeString usCause;
    if (pCause && !QKTUserInterfaceUtil::IsInternalError(pCause)) usCause = pCause->GetNLSMessage();
    if (usCause == "") usCause = CATMsgCatalog::BuildMessage("QKTUserMessages", "QKTReviseCmd.CopyInternalError_1640", NULL, 0, "");
    QKTWarning* pNotCopied = new (std::nothrow) QKTWarning("QKTReviseCmd.FileNotCopied_1580", "QKTUserMessages");
    if (pNotCopied) {
      pNotCopied->SetNLSParameters(std::vector<CATUnicodeString>{NodeStrings[1], usCause});
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNotCopied),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    }
    CATError::CATCleanLastError();
  }
  if (m_bShowResultInDialog)
    QKT_CHECK_HR(ShowResultInDialog(spResponse), "ShowResultInDialog");
  else
    QKT_CHECK_HR(ShowResultInPdmWindow(spResponse), "ShowResultInPdmWindow");
  return EndCommand();
}

HRESULT QKTReviseCmd::TellRevisedAfterLostAnswer(const QKTIPdmNode_var& ispIPdmNodeOnOldRevision,
                                                 const CATUnicodeString& iusNodeString) {
  QKTDebugUtil debug("QKTReviseCmd::TellRevisedAfterLostAnswer", 0);
  // The PDM may have made the new revision before its answer was lost: what it holds as current
  // of the item tells, so that the user neither revises it a second time unawares nor believes it
  // unrevised.
  CATListValCATBaseUnknown_var OldRevision;
  OldRevision.Append(CATBaseUnknown_var(ispIPdmNodeOnOldRevision));
  std::vector<QKTUpdateUtil::PdmChangeFound> Changes;
  QKT_CHECK_HR(QKTUpdateUtil::ReadPdmChanges(OldRevision, &Changes, QKTUpdateUtil::PdmReadItems),
               "QKTUpdateUtil::ReadPdmChanges");
  CATUnicodeString usNewRevision;
  for (const QKTUpdateUtil::PdmChangeFound& Change : Changes)
    if (Change.change == QKTUpdateUtil::PdmNewerRevision) usNewRevision = Change.revision;
  QKTInformation* pTold = new (std::nothrow) QKTInformation(
      usNewRevision != "" ? "QKTReviseCmd.RevisedBeforeAnswerLost_2091" : "QKTReviseCmd.NotRevisedAnswerLost_2092",
      "QKTUserMessages");
  if (!pTold) return QKTReturnAssertionFailed("pTold != NULL", __LINE__, __FILE__);
  pTold->SetNLSParameters(std::vector<CATUnicodeString>{iusNodeString, usNewRevision});
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pTold),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_RETURN_OK;
}

HRESULT QKTReviseCmd::ShowResultInPdmWindow(const CATIDOMDocument_var& ispResponse) {
  QKTDebugUtil debug("QKTReviseCmd::ShowResultInPdmWindow", 0);
  unsigned char bUpdateRepTrees = 0, bUpdateRootNodeList = 0, bReorderRootNodes = 0, bOpenNewWindow = 0;
  CATListValCATBaseUnknown_var NewRelationRepNodes, NewObjectRepNodes;
  QKTIQktFrmWindow_var spIQktFrmWindow;
  QKT_CHECK_HR(QKTUserInterfaceUtil::ShowResultInWindow(ispResponse, bUpdateRepTrees, bUpdateRootNodeList,
                                                        bReorderRootNodes, bOpenNewWindow, &NewRelationRepNodes,
                                                        &NewObjectRepNodes, &spIQktFrmWindow),
               "QKTUserInterfaceUtil::ShowResultInWindow");
  QKT_ASSERT(NewRelationRepNodes.Size() == 0);
  QKT_CHECK_VAR(spIQktFrmWindow);
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(spIQktFrmWindow->GetRepNodeContainer(&spIRepNodeCont), "spIQktFrmWindow->GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  QKT_CHECK_HR(spIRepNodeCont->UpdateAllRepTrees(1, 1, QKTNodeRelationInfo(), NULL, NULL, 1),
               "spIRepNodeCont->UpdateAllRepTrees");
  QKT_RETURN_OK;
}

HRESULT QKTReviseCmd::ShowResultInDialog(const CATIDOMDocument_var& ispResponse) {
  QKTDebugUtil debug("QKTReviseCmd::ShowResultInDialog", 0);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var MergedObjNodes, MergedRelNodes;
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(ispResponse, &MergedObjNodes, &MergedRelNodes),
               "spIPdmNodeCont->UpdatePdmGraph");
  CATUnicodeString usClassName;
  for (int i = 1; i <= MergedObjNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(MergedObjNodes[i]);
    QKT_CHECK_VAR(spIPdmNode);
    QKT_CHECK_HR(spIPdmNode->RedrawRepNodes(0), "spIPdmNode->RedrawRepNodes");
    if (i == 1) QKT_CHECK_HR(spIPdmNode->GetClassName(&usClassName), "spIPdmNode->GetClassName");
  }
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(QKTDocUtil::CreateRepNodeContainer(&spIRepNodeCont), "QKTDocUtil::CreateRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  CATListValCATBaseUnknown_var NewRelationRepNodes, NewObjectRepNodes;
  HRESULT hr = spIRepNodeCont->UpdateAllRepTrees(1, 0, QKTNodeRelationInfo(), &NewRelationRepNodes, &NewObjectRepNodes, 1);
  if (FAILED(hr)) {
    // Nobody will own the container: it leaves the PDM graph at once.
    QKT_CHECK_HR_TRACE(QKTActionCmd::ReleaseRepNodeContainer(spIRepNodeCont),
                       "QKTActionCmd::ReleaseRepNodeContainer");
    return QKTReturnFailedCall(hr, "spIRepNodeCont->UpdateAllRepTrees", __LINE__, __FILE__);
  }
  // The title: the new revision's class and its display text, when it has a rep node.
  CATUnicodeString usTitle;
  if (FAILED(QKTSchemaUtil::GetNlsClassName(usClassName, &usTitle)) || usTitle == "") usTitle = usClassName;
  if (NewObjectRepNodes.Size() > 0) {
    QKTIRepNode_var spRepNode(NewObjectRepNodes[1]);
    QKT_CHECK_VAR(spRepNode);
    CATUnicodeString usDisplay;
    if (SUCCEEDED(spRepNode->GetDisplayString(&usDisplay)) && usDisplay != "") usTitle += "  -  " + usDisplay;
  }
  CATError::CATCleanLastError();
  QKTQueryExpandDialog* pListViewWindow = new (std::nothrow) QKTQueryExpandDialog();
  if (pListViewWindow == NULL) {
    QKT_CHECK_HR_TRACE(QKTActionCmd::ReleaseRepNodeContainer(spIRepNodeCont),
                       "QKTActionCmd::ReleaseRepNodeContainer");
  }
  QKT_ASSERT(pListViewWindow != NULL);
  // The window-less container lives and leaves the PDM graph with the dialog.
  pListViewWindow->AdoptRepNodeContainer(spIRepNodeCont);
  pListViewWindow->Build(usClassName, NewObjectRepNodes, usTitle);
  pListViewWindow->SetVisibility(CATDlgShow);
  QKT_RETURN_OK;
}

HRESULT QKTReviseCmd::CopyFileToNewRevisionIfNecessary(const QKTICommunicationServices_var& ispComm,
                                                       const QKTIPdmNode_var& ispIPdmNodeOnOldRevision,
                                                       CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTReviseCmd::CopyFileToNewRevisionIfNecessary", 0);
  QKTIPdmNode_var spIPdmNodeOnOldRevision(ispIPdmNodeOnOldRevision);
  QKT_CHECK_VAR(spIPdmNodeOnOldRevision);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  QKT_CHECK_VAR(ispComm);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var ReadPdmObjNodes, ReadPdmRelNodes;
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(*pspIDOMDocumentOnResponse, &ReadPdmObjNodes, &ReadPdmRelNodes),
               "spIPdmNodeCont->UpdatePdmGraph");
  QKT_ASSERT(ReadPdmObjNodes.Size() == 1);
  QKTIPdmNode_var spIPdmNodeOnNewRev(ReadPdmObjNodes[1]);
  QKT_CHECK_VAR(spIPdmNodeOnNewRev);
  unsigned char bHasFile = 1;
  QKT_CHECK_HR(QKTInfoUtil::PdmDocumentHasFile(spIPdmNodeOnNewRev, &bHasFile), "QKTInfoUtil::PdmDocumentHasFile");
  if (bHasFile) QKT_RETURN_OK;

  QKT_TRACE("QKTReviseCmd::Execute -> new revision does not have file, copying file from old revision to new revision.");
  // An object that names no CATIA file (a part) has no file to give its new revision.
  CATUnicodeString usOldFileName;
  if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnOldRevision, &usOldFileName)) || usOldFileName == "") {
    CATError::CATCleanLastError();  // no name: nothing to copy, nothing to report
    QKT_TRACE("QKTReviseCmd::Execute -> the old revision names no CATIA file: nothing to copy.");
    QKT_RETURN_OK;
  }
  CATUnicodeString usExMapPath;
  QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spIPdmNodeOnOldRevision, &usExMapPath),
               "QKTFileUtil::GetCatiaFileExMapPath");
  unsigned char bDownload = 1, bNotTheItems = 0;
  QKT_CHECK_HR(QKTFileUtil::DownloadIsNecessary(spIPdmNodeOnOldRevision, &bDownload, &bNotTheItems),
               "QKTFileUtil::DownloadIsNecessary");
  // The exchange map holds a file under the old revision's name that is not its document, and the
  // user kept it: it is not sent as the new revision's file (the information list says why).
  if (bNotTheItems) QKT_RETURN_OK;
  if (bDownload)
    QKT_CHECK_HR(ispComm->DownloadWithClientFileTransceiver(CATBaseUnknown_var(spIPdmNodeOnOldRevision)),
                 "m_spICommunicationServices->DownloadWithClientFileTransceiver");
  // The new revision the revise made (read through the gate before it) gets the old one's file.
  QKTChangeGate::ReadMade read({"upload"});
  QKT_CHECK_HR(ispComm->UploadWithClientFileTransceiver(spIPdmNodeOnNewRev, usExMapPath),
               "m_spICommunicationServices->UploadWithClientFileTransceiver");
  CATListValCATBaseUnknown_var NewRevision;
  NewRevision.Append(spIPdmNodeOnNewRev);
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(&NewRevision, pspIDOMDocumentOnResponse, ""),
               "QKTPdmGraphUtil::UpdatePdmFileData");
  QKT_RETURN_OK;
}
