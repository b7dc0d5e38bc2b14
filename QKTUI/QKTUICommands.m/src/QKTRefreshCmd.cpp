// The refresh of the PDM window in front.
#include "QKTRefreshCmd.h"

#include <new>

#include "CATError.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIDOMDocument.h"
#include "QKTBaseConstants.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmMessage.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPromptUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"

CATImplementClass(QKTRefreshCmd, Implementation, CATCommand, CATNull)

namespace {
const unsigned char kRefreshKeepWindows = 0;
const unsigned char kRefreshEmptyInfoList = 1;

// A failure the PDM answered with (a fault, such as an item that is gone): the refresh tells it
// and goes on with the rest of the window. Any other failure (no answer, an expired session, an
// internal error) ends the refresh.
bool IsPdmRefusal(HRESULT iRC) { return QKTMessageUtil::FailedWithCause(iRC, QKTMessage::kCausePdmRefused); }

// Puts the PDM's fault into the information list, where the refresh names what it concerns.
HRESULT ListRefusal(HRESULT iRC) {
  CATError* pRefusal = CATError::CATGetLastError(iRC, NULL);
  if (!pRefusal) QKT_RETURN_OK;
  pRefusal->AddRef();
  CATError::CATCleanLastError();
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pRefusal),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_RETURN_OK;
}

// Whether the PDM's answer carries an error message (its messages are in the information list
// already, as those of every answer): the PDM refused the request, and what the answer holds
// besides is not the state of the PDM.
HRESULT AnswerRefused(const CATIDOMDocument_var& ispResponse, bool* pbRefused) {
  QKTDebugUtil debug("QKTRefreshCmd::AnswerRefused", 0);
  QKT_ASSERT(pbRefused != NULL);
  *pbRefused = false;
  if (!ispResponse) QKT_RETURN_OK;
  CATListValQKTPdmMessage Messages;
  QKT_CHECK_HR(QKTXmlUtil::GetMessagesFromPdm(ispResponse, &Messages), "QKTXmlUtil::GetMessagesFromPdm");
  for (int i = 1; i <= Messages.Size(); ++i) {
    CATUnicodeString usText;
    QKTPdmMessageType Type = QKT_PDM_MESSAGE_TYPE_INVALID;
    QKT_CHECK_HR(Messages[i].GetMessage(&usText, &Type), "GetMessage");
    // As the information list reads them: a message of no known type is an error.
    if (Type != QKT_PDM_MESSAGE_TYPE_INFORMATION && Type != QKT_PDM_MESSAGE_TYPE_WARNING) *pbRefused = true;
  }
  QKT_RETURN_OK;
}

// The relations of one class that the object has in the graph in one direction.
HRESULT RelationsInGraph(const QKTIPdmObjNode_var& ispObject, const QKTNodeRelationInfo& iInfo,
                         CATListValCATBaseUnknown_var* pRelations) {
  QKTDebugUtil debug("QKTRefreshCmd::RelationsInGraph", 0);
  QKT_ASSERT(pRelations != NULL);
  CATListValCATBaseUnknown_var FarObjects;
  const CATListValCATUnicodeString NoClassFilter;
  if (iInfo.GetRelationDirection() == usLEFT_TO_RIGHT)
    QKT_CHECK_HR(ispObject->GetRightNodes(iInfo.GetRelationName(), &FarObjects, pRelations, ALL_NODES, FALSE,
                                          NoClassFilter, FALSE),
                 "GetRightNodes");
  else
    QKT_CHECK_HR(ispObject->GetLeftNodes(iInfo.GetRelationName(), &FarObjects, pRelations, ALL_NODES, FALSE,
                                         NoClassFilter, FALSE),
                 "GetLeftNodes");
  QKT_RETURN_OK;
}

// Asks the PDM once more for the relations of the class that the rep node is expanded along,
// one level, as the expand command asks, and brings the graph and the rep node's children to
// the answer: new relations come, and the relations of that class from the object that the
// graph holds and the answer no longer carries leave the graph (with their rep nodes in every
// container). A node the merge read again is a fresh node object: a relation whose node is still
// the one held before the answer was not in it. An answer the PDM refused (a fault, or an error
// message) changes nothing: *pbRefused is set, the refusal is in the information list.
HRESULT ExpandAgain(QKTICommunicationServices_var* pspComm, QKTIRepNode_var* pspIRepNode,
                    const QKTNodeRelationInfo& iInfo, bool* pbRefused) {
  QKTDebugUtil debug("QKTRefreshCmd::ExpandAgain", 0);
  QKT_ASSERT(pspComm != NULL);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_ASSERT(pbRefused != NULL);
  *pbRefused = false;
  QKT_CHECK_VAR(*pspIRepNode);
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  QKTSchemaNode* pSchemaNode = NULL;
  QKT_CHECK_HR(pSchema->GetNodePtr(iInfo.GetRelationName(), &pSchemaNode), "pSchema->GetNodePtr");
  QKTSchemaRelation* pRelation = dynamic_cast<QKTSchemaRelation*>(pSchemaNode);
  QKT_ASSERT(pRelation != NULL);
  const bool bLeftToRight = iInfo.GetRelationDirection() == usLEFT_TO_RIGHT;
  QKTSchemaRelationship* pRelationship =
      bLeftToRight ? pRelation->GetLeftToRightRelationshipPtr() : pRelation->GetRightToLeftRelationshipPtr();
  QKT_ASSERT(pRelationship != NULL);
  CATUnicodeString usExpectedObjectClass;
  if (!bLeftToRight && pRelation->GetLeftObjectNamesCount() >= 1)
    QKT_CHECK_HR(pRelation->GetLeftObjectName(1, &usExpectedObjectClass), "GetLeftObjectName");
  QKTDialogObjContainer DialogObjContainer;
  QKT_CHECK_HR(DialogObjContainer.SetExpandRelationInformation(pRelation->GetName(), pRelationship->GetName(),
                                                              usExpectedObjectClass, pRelation->GetInfo()),
               "SetExpandRelationInformation");

  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR((*pspIRepNode)->GetPdmNode(&spIPdmNode, 0, NULL), "GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  CATListValCATBaseUnknown_var Before;
  QKT_CHECK_HR(RelationsInGraph(spIPdmObjNode, iInfo, &Before), "RelationsInGraph");

  QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  // The communication component is taken at the first expand: a window without an expanded
  // object asks for none.
  if (!*pspComm) QKT_CHECK_HR(QKTCommUtil::GetCommComponent(pspComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(*pspComm);
  CATIDOMDocument_var spResponse;
  const HRESULT rcExpand = (*pspComm)->Expand(spINodeAttributes, DialogObjContainer, &spResponse);
  if (FAILED(rcExpand) && IsPdmRefusal(rcExpand)) {
    *pbRefused = true;
    return ListRefusal(rcExpand);
  }
  QKT_CHECK_HR(rcExpand, "QKTICommunicationServices::Expand");
  QKT_CHECK_HR(AnswerRefused(spResponse, pbRefused), "AnswerRefused");
  if (*pbRefused) QKT_RETURN_OK;
  QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(spResponse, pRelation->GetName(),
                                                              iInfo.GetRelationDirection(), pspIRepNode, 1, NULL, NULL,
                                                              0),
               "QKTUserInterfaceUtil::UpdateQktNodeAfterExpand");
  QKT_CHECK_HR(QKTFileUtil::DeleteResponseXmlIfNecessary("QKTExpandResponse.xml"),
               "QKTFileUtil::DeleteResponseXmlIfNecessary");

  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  for (int i = 1; i <= Before.Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnOld(Before[i]);
    QKT_CHECK_VAR(spIPdmNodeOnOld);
    QKTIPdmNode_var spIPdmNodeNow;
    unsigned char bFound = FALSE;
    QKT_CHECK_HR(spIPdmNodeCont->GetPdmNodeByKey(spIPdmNodeOnOld->GetPdmKey(), &spIPdmNodeNow, &bFound),
                 "GetPdmNodeByKey");
    if (!bFound || spIPdmNodeNow.Impl() != spIPdmNodeOnOld.Impl()) continue;  // gone already, or read again
    QKT_TRACE("QKTRefreshCmd::ExpandAgain -> the PDM no longer holds the relation " + spIPdmNodeOnOld->GetPdmKey());
    QKT_CHECK_HR(spIPdmNodeCont->RemoveNodeFromPdmGraph(&spIPdmNodeNow, FALSE, FALSE, TRUE, NULL),
                 "RemoveNodeFromPdmGraph");
  }
  QKT_RETURN_OK;
}

// Refreshes the expansions of the rep node and of every rep node below it, from the top down: an
// object rep node is expanded again along each relation it shows, then its children (as the
// answer left them) are taken. An object the PDM refuses to expand is named in the information
// list with its refusal and keeps what it showed; its children are not taken.
HRESULT RefreshExpansions(const QKTIRepNodeCont_var& ispIRepNodeCont, QKTICommunicationServices_var* pspComm,
                          QKTIRepNode_var* pspIRepNode, int* pNotRefreshed) {
  QKTDebugUtil debug("QKTRefreshCmd::RefreshExpansions", 0);
  QKT_CHECK_VAR(*pspIRepNode);
  // A rep node that an earlier step of this refresh took out of the window (below a relation
  // the PDM no longer holds, shown in another place too) is passed over.
  QKTINodeAttributes_var spINodeAttributesOnRepNode(*pspIRepNode);
  QKT_CHECK_VAR(spINodeAttributesOnRepNode);
  CATUnicodeString usRepKey;
  QKT_CHECK_HR(spINodeAttributesOnRepNode->GetKey(&usRepKey), "GetKey");
  QKTIRepNode_var spIRepNodeInWindow;
  unsigned char bInWindow = FALSE;
  QKT_CHECK_HR(ispIRepNodeCont->GetRepNodeByKey(usRepKey, &spIRepNodeInWindow, &bInWindow), "GetRepNodeByKey");
  if (!bInWindow || spIRepNodeInWindow.Impl() != pspIRepNode->Impl()) QKT_RETURN_OK;
  unsigned char bIsObject = FALSE;
  QKT_CHECK_HR((*pspIRepNode)->RepresentsPdmObjNode(&bIsObject), "RepresentsPdmObjNode");
  if (bIsObject) {
    CATListValQKTNodeRelationInfo Relations;
    QKT_CHECK_HR((*pspIRepNode)->GetPdmRelationsToBeDisplayed(&Relations), "GetPdmRelationsToBeDisplayed");
    for (int i = 1; i <= Relations.Size(); ++i) {
      bool bRefused = false;
      QKT_CHECK_HR(ExpandAgain(pspComm, pspIRepNode, Relations[i], &bRefused), "ExpandAgain");
      if (!bRefused) continue;
      // The refusal is the user's to read; the object is named beside it.
      CATUnicodeString usDisplayString;
      QKT_CHECK_HR((*pspIRepNode)->GetDisplayString(&usDisplayString), "GetDisplayString");
      QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                       QKTMessageUtil::PdmWindowNodeNotRefreshed(usDisplayString)),
                   "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      ++*pNotRefreshed;
      QKT_RETURN_OK;
    }
  }
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR((*pspIRepNode)->GetDirectChildren(&Children), "GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnChild(Children[i]);
    QKT_CHECK_HR(RefreshExpansions(ispIRepNodeCont, pspComm, &spIRepNodeOnChild, pNotRefreshed), "RefreshExpansions");
  }
  QKT_RETURN_OK;
}
}  // namespace

extern "C" CATBaseUnknown* fctCreateQKTRefreshCmd(void*) {
  QKTRefreshCmd* pCmd = new (std::nothrow) QKTRefreshCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

QKTRefreshCmd::QKTRefreshCmd() : QKTCmd("QKTRefreshCmd", kRefreshKeepWindows, kRefreshEmptyInfoList) {}

QKTRefreshCmd::~QKTRefreshCmd() {}

HRESULT QKTRefreshCmd::PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void*) {
  QKTDebugUtil debug("QKTRefreshCmd::PerformTask", 0);
  QKT_ASSERT(pIProgressTaskUI != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTRefreshCmd::GetCatalogName(CATString* oCatalogName) {
  if (!oCatalogName) QKT_RETURN_FAIL;
  *oCatalogName = "QKTRefreshCmd";
  return S_OK;
}

HRESULT QKTRefreshCmd::GetIcon(CATString* oIconName) {
  if (!oIconName) QKT_RETURN_FAIL;
  *oIconName = "QKT_Tlb_Refresh";
  return S_OK;
}

HRESULT QKTRefreshCmd::Execute() {
  QKTDebugUtil debug("QKTRefreshCmd::Execute", 0);
  CATFrmLayout* pFrmLayout = CATFrmLayout::GetCurrentLayout();
  if (!pFrmLayout) {
    QKT_TRACE("QKTRefreshCmd::Execute: pFrmLayout not found!");
    QKT_RETURN_OK;
  }
  CATFrmWindow* pFrmWindow = pFrmLayout->GetCurrentWindow();
  if (!pFrmWindow) {
    QKT_TRACE("QKTRefreshCmd::Execute: pFrmWindow not found!");
    QKT_RETURN_OK;
  }
  QKTIQktFrmWindow_var spIQktFrmWindow(pFrmWindow);
  QKT_CHECK_VAR(spIQktFrmWindow);
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(spIQktFrmWindow->GetRepNodeContainer(&spIRepNodeCont), "spIQktFrmWindow->GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);

  // The structure first: every expanded object of the window is expanded again, so that the
  // window shows the relations the PDM holds now, also those another window or user changed.
  int NotRefreshed = 0;
  CATListValCATBaseUnknown_var RootRepNodes;
  QKT_CHECK_HR(spIRepNodeCont->GetRepRootNodes(&RootRepNodes, FALSE, TRUE), "spIRepNodeCont->GetRepRootNodes");
  QKTICommunicationServices_var spICommunicationServices;
  for (int i = 1; i <= RootRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnRoot(RootRepNodes[i]);
    QKT_CHECK_HR(RefreshExpansions(spIRepNodeCont, &spICommunicationServices, &spIRepNodeOnRoot, &NotRefreshed),
                 "RefreshExpansions");
  }

  // Then the file data of what the window shows now.
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(spIRepNodeCont->GetAllRepNodes(&RepNodes), "spIRepNodeCont->GetAllRepNodes");
  CATListValCATBaseUnknown_var PdmNodes;
  QKT_CHECK_HR(QKTRepTreeUtil::FilterForUniquePdmNodes(RepNodes, &PdmNodes, NULL, 0), "QKTRepTreeUtil::FilterForUniquePdmNodes");
  CATIDOMDocument_var spFileDataResponse;
  const HRESULT rcFileData = QKTPdmGraphUtil::UpdatePdmFileData(&PdmNodes, CATListValCATUnicodeString(),
                                                                CATListValCATBaseUnknown_var(),
                                                                CATListValCATUnicodeString(), 0, 0, 0,
                                                                &spFileDataResponse, "", NULL);
  bool bFileDataRefused = false;
  if (FAILED(rcFileData)) {
    if (!IsPdmRefusal(rcFileData)) QKT_CHECK_HR(rcFileData, "QKTPdmGraphUtil::UpdatePdmFileData");
    QKT_CHECK_HR(ListRefusal(rcFileData), "ListRefusal");
    bFileDataRefused = true;
  } else {
    QKT_CHECK_HR(AnswerRefused(spFileDataResponse, &bFileDataRefused), "AnswerRefused");
  }
  if (bFileDataRefused) {
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::PdmWindowFileDataNotRefreshed()),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    ++NotRefreshed;
  }
  QKT_CHECK_HR(spIQktFrmWindow->Update(1, 0, ""), "spIQktFrmWindow->Update");
  // What was not refreshed is in the information list, which the command shows at its end; the
  // window is said to be refreshed only when all of it was.
  if (NotRefreshed == 0) {
    const QKTPromptResult Answer = QKTPromptUtil::PromptMessage("RefreshedPdmWindow", QKT_PROMPT_STYLE_OK, "", "");
    if (Answer != QKT_PROMPT_RESULT_OK) QKT_TRACE("QKTRefreshCmd::Execute -> the refresh message was not answered with OK");
  }
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}
