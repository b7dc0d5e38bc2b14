// The expand command: one relation below a rep node, one level or all levels, as a progress task.
#include "QKTExpandCmd.h"

#include <new>

#include "CATError.h"
#include "CATIProgressTask.h"
#include "CATIProgressTaskUI.h"
#include "CATMsgCatalog.h"
#include "CATString.h"
#include "CATTaskController.h"
#include "QKTBaseConstants.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTExpDlgRelExpandInfo.h"
#include "QKTExpandSeam.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"

// Expands one relation of a start node by asking the communication component and merging its XML
// response into the rep tree. A constructor fixes the relation settings and perhaps a start node;
// Execute settles the node, then schedules the command itself as a progress task. PerformTask
// picks the one-level or the multi-level expand, and both end in RunExpand. The component, the
// start node and the lists of new nodes pass between these steps as members, so Execute must fill
// the first two before the task runs and can read the lists only after it.
CATImplementClass(QKTExpandCmd, Implementation, CATCommand, CATNull)
CATImplementProgressTaskTIE(QKTExpandCmd)

extern "C" CATBaseUnknown* fctCreateQKTExpandCmd(void* ipArgument) {
  // The argument is cast without a check, so it must really point to a QKTExpDlgRelExpandInfo. A
  // failed allocation gives null instead of an exception.
  return new (std::nothrow) QKTExpandCmd(static_cast<QKTExpDlgRelExpandInfo*>(ipArgument), 1);
}

namespace {
const unsigned char kExpandRemoveInvalidWindows = 0;
const unsigned char kExpandEmptyInfoList = 1;

// The stored expand source node serves the one command made after it was stored: it is taken
// and cleared here, so no way out of the command (a failure, a diverted or cancelled run)
// leaves it for a later command.
QKTIRepNode_var TakeExpandSourceRepNode() {
  // The handle is copied before the global is cleared, so the copy keeps the node for the caller.
  QKTIRepNode_var spStored = QKTGlobVarsUtil::GetExpandSourceRepNode();
  QKTGlobVarsUtil::SetExpandSourceRepNode(QKTIRepNode_var());
  return spStored;
}
}  // namespace

// Keeps only the pointer to the expand information: the caller still owns it and must keep it
// alive until the command has finished. Initialising the start node also empties the global store.
QKTExpandCmd::QKTExpandCmd(QKTExpDlgRelExpandInfo* ipExpandInfo, const unsigned char& ibStart)
    : QKTCmd("QKTExpandCmd", kExpandRemoveInvalidWindows, kExpandEmptyInfoList),
      m_pExpandInfo(ipExpandInfo),
      m_spIRepNodeOnStartNode(TakeExpandSourceRepNode()) {
  // With ibStart 0 the object is only built, and asking for the exclusive mode is left to the
  // caller.
  if (ibStart) RequestStatusChange(CATCommandMsgRequestExclusiveMode);
}

// Works on its own copy of the expand information, so the caller's object may go away at once.
// m_pExpandInfo is read from m_OwnExpandInfo, and members are initialised in the order of their
// declaration, so m_OwnExpandInfo has to be declared first.
QKTExpandCmd::QKTExpandCmd(const QKTExpDlgRelExpandInfo& iExpandInfo, const QKTIRepNode_var& ispStartRepNode,
                           const unsigned char& ibStart)
    : QKTCmd("QKTExpandCmd", kExpandRemoveInvalidWindows, kExpandEmptyInfoList),
      m_OwnExpandInfo(new QKTExpDlgRelExpandInfo(iExpandInfo)),
      m_pExpandInfo(m_OwnExpandInfo.get()),
      m_spIRepNodeOnStartNode(ispStartRepNode) {
  // An explicit start node wins; a stored one is cleared all the same.
  (void)TakeExpandSourceRepNode();
  if (ibStart) RequestStatusChange(CATCommandMsgRequestExclusiveMode);
}

QKTExpandCmd::~QKTExpandCmd() {}

// A node given at construction wins over the current selection. Success does not promise a node:
// with neither source the result is a null handle, which Execute checks for.
HRESULT QKTExpandCmd::GetStartRepNode(QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTExpandCmd::GetStartRepNode", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  *pspIRepNode = m_spIRepNodeOnStartNode;
  if (!!*pspIRepNode) QKT_RETURN_OK;
  QKTIRepNode_var spSelected;
  if (FAILED(QKTUserInterfaceUtil::GetSelectedRepNode(&spSelected))) {
    // No single selected rep node: the caller reports the missing node.
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  *pspIRepNode = spSelected;
  QKT_RETURN_OK;
}

HRESULT QKTExpandCmd::Execute() {
  QKTDebugUtil debug("QKTExpandCmd::Execute", 0);
  // Held in a member because RunExpand needs it later, inside the task, where no parameter carries
  // it.
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&m_spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_HR(GetStartRepNode(&m_spIRepNodeOnSelectedNode), "GetStartRepNode");
  QKT_CHECK_VAR(m_spIRepNodeOnSelectedNode);
  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(m_spIRepNodeOnSelectedNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "RepresentsPdmObjNode");
  // Only a node that stands for a PDM object can be expanded, since RunExpand reads the PDM node
  // behind it.
  QKT_ASSERT(bRepresentsPdmObjNode);

  // PerformTask runs under this call and leaves the new nodes in the member lists that the result
  // list below reads.
  QKT_CHECK_HR(RunTask(), "Task.Schedule");

  QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                     "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
  if (m_pExpandInfo && m_pExpandInfo->ShowResultInListView())
    QKT_CHECK_HR(ShowResultInListView(), "ShowResultInListView");
  // The destruction is delayed because this method is still running on the object.
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

// Shows the objects found by the expand as a list, through the hook kept by QKTExpandSeam. An
// expand that found no objects succeeds without a list.
HRESULT QKTExpandCmd::ShowResultInListView() {
  QKTDebugUtil debug("QKTExpandCmd::ShowResultInListView", 0);
  if (m_NewObjectRepNodes.Size() == 0) QKT_RETURN_OK;
  // CATIA lists count from 1, so this is the first object; its class name is passed on for the
  // whole list.
  QKTIRepNode_var spIRepNode(m_NewObjectRepNodes[1]);
  QKT_CHECK_VAR(spIRepNode);
  CATUnicodeString usClassName;
  QKT_CHECK_HR(spIRepNode->GetPdmNodeClassName(&usClassName), "spIRepNode->GetPdmNodeClassName");

  CATUnicodeString usDisplayString;
  QKT_CHECK_HR(m_spIRepNodeOnSelectedNode->GetDisplayString(&usDisplayString), "GetDisplayString");
  CATUnicodeString usRelationshipKey;
  // Picks the relationship by direction as GetRelationInfo does, but accepts a missing relation or
  // relationship and leaves the key empty.
  if (QKTSchemaRelation* pRelation = m_pExpandInfo->GetRelationPtr()) {
    QKTSchemaRelationship* pRelationship = m_pExpandInfo->UseAsLeftToRightExpand()
                                               ? pRelation->GetLeftToRightRelationshipPtr()
                                               : pRelation->GetRightToLeftRelationshipPtr();
    if (pRelationship) usRelationshipKey = pRelationship->GetDisplayName();
  }
  CATUnicodeString usCatalogName;
  // The relationship's display name serves as a message key, and the text for it is looked up in
  // the catalog of the current schema.
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaCatalogName(&usCatalogName), "QKTSchemaUtil::GetCurrentSchemaCatalogName");
  const CATUnicodeString usRelationshipText =
      CATMsgCatalog::BuildMessage(usCatalogName.ConvertToChar(), usRelationshipKey.ConvertToChar(), NULL, 0, "");
  // For a node shown as "A" and a relationship text "B" the title is "A", five spaces, then "(B)".
  const CATUnicodeString usTitle = usDisplayString + "     (" + usRelationshipText + ")";
  QKT_CHECK_HR(QKTExpandSeam::ShowResultList(usClassName, m_NewObjectRepNodes, usTitle), "QKTExpandSeam::ShowResultList");
  QKT_RETURN_OK;
}

HRESULT QKTExpandCmd::RunTask() {
  QKTDebugUtil debug("QKTExpandCmd::RunTask", 0);
  // The handle asks this command for its own task interface, which the TIE macro above binds to
  // the class.
  CATIProgressTask_var spTask(this);
  // Without its task binding the command goes on as after its task.
  if (!spTask) QKT_RETURN_OK;
  CATTaskController* pController = new CATTaskController();
  // The result is kept and checked only after the Release, so a failed run gives up the controller
  // too.
  const HRESULT hr = pController->Schedule(spTask, TRUE, NULL, TRUE, FALSE, 0.0, CATTaskInterruptByUser);
  pController->Release();
  QKT_CHECK_HR(hr, "Task.Schedule");
  QKT_RETURN_OK;
}

// Called back by the task controller while RunTask waits in Schedule. The range 1 to 3 stands for
// preparing, expanding and done; a failed expand does not reach step 3.
HRESULT QKTExpandCmd::PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void*) {
  QKTDebugUtil debug("QKTExpandCmd::PerformTask", 0);
  QKT_ASSERT(pIProgressTaskUI != NULL);
  // The display only shows the steps; its answers change nothing.
  (void)pIProgressTaskUI->SetRange(1, 3);
  (void)pIProgressTaskUI->SetComment("Preparing ...");
  (void)pIProgressTaskUI->SetProgress(1);
  (void)pIProgressTaskUI->SetComment("Expanding ...");
  (void)pIProgressTaskUI->SetProgress(2);
  QKT_ASSERT(m_pExpandInfo != NULL);
  // The settings alone decide the depth; both branches start from the node that Execute stored.
  if (m_pExpandInfo->IsMultiExpand())
    QKT_CHECK_HR(MultiExpandRelationOnNode(m_spIRepNodeOnSelectedNode, m_pExpandInfo),
                 "pExpandDialog->MultiExpandRelationOnNode");
  else
    QKT_CHECK_HR(ExpandRelationOnNode(m_spIRepNodeOnSelectedNode, m_pExpandInfo), "ExpandRelationOnNode");
  // Done is the end of the range: the last line shows the expand complete.
  (void)pIProgressTaskUI->SetProgress(3);
  (void)pIProgressTaskUI->SetComment("Done");
  QKT_RETURN_OK;
}

// Like GetIcon, it fails on a null output pointer before writing anything.
HRESULT QKTExpandCmd::GetCatalogName(CATString* oCatalogName) {
  if (!oCatalogName) QKT_RETURN_FAIL;
  *oCatalogName = "QKTCtxExpandCmdHdr";
  QKT_RETURN_OK;
}

HRESULT QKTExpandCmd::GetIcon(CATString* oIconName) {
  if (!oIconName) QKT_RETURN_FAIL;
  *oIconName = "QKT_Ctx_Expand";
  QKT_RETURN_OK;
}

// The shared body of both expands. ibMulti changes the request sent, the depth of the tree update,
// the response file removed and the trace name; all other steps are the same.
HRESULT QKTExpandCmd::RunExpand(const unsigned char& ibMulti, const QKTIRepNode_var& spIRepNode,
                                QKTExpDlgRelExpandInfo* pExpandInfo) {
  QKTDebugUtil debug(ibMulti ? "QKTExpandCmd::MultiExpandRelationOnNode" : "QKTExpandCmd::ExpandRelationOnNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_CHECK_VAR(m_spICommunicationServicesOnComm);
  CATUnicodeString usRelationClass, usRelationship, usDirection, usExpectedObjectClass, usRelationInfo;
  // The direction is not part of the request: it is used only when the tree is updated. The
  // expected object class stays empty for a left-to-right expand.
  QKT_CHECK_HR(GetRelationInfo(pExpandInfo, &usRelationClass, &usRelationship, &usDirection, &usExpectedObjectClass,
                               &usRelationInfo),
               "GetRelationInfo");
  QKTDialogObjContainer DialogObjContainer;
  QKT_CHECK_HR(DialogObjContainer.SetExpandRelationInformation(usRelationClass, usRelationship, usExpectedObjectClass,
                                                              usRelationInfo),
               "SetExpandRelationInformation");
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 0, NULL), "spIRepNode->GetPdmNode");
  // Asks the PDM node for its attribute interface; the handle is null if the node does not offer
  // it, hence the check.
  QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATIDOMDocument_var spIDOMDocumentResponse;
  if (ibMulti)
    QKT_CHECK_HR(m_spICommunicationServicesOnComm->MultiExpand(spINodeAttributes, DialogObjContainer,
                                                               &spIDOMDocumentResponse),
                 "QKTICommunicationServices::MultiExpand");
  else
    QKT_CHECK_HR(
        m_spICommunicationServicesOnComm->Expand(spINodeAttributes, DialogObjContainer, &spIDOMDocumentResponse),
        "QKTICommunicationServices::Expand");
  CATUnicodeString usReturn;
  QKT_CHECK_HR(QKTXmlUtil::GetPdmResponseReturnString(spIDOMDocumentResponse, &usReturn),
               "QKTXmlUtil::GetPdmResponseReturnString");
  // A non-empty return string is shown to the user and does not by itself stop the expand: the
  // response is still merged into the tree.
  if (usReturn != "")
    QKT_CHECK_HR(QKTPromptUtil::PromptPdmResponseReturnValue(usReturn), "QKTPromptUtil::PromptPdmResponseReturnValue");
  // The update takes a pointer to the handle and may change it. The copy protects the caller's
  // handle, which is the member whose display string ShowResultInListView later puts in the title.
  QKTIRepNode_var spIRepNodeToUpdate = spIRepNode;
  const unsigned char bFirstLevelOnly = ibMulti ? 0 : 1;
  const unsigned char bListExistingChildren = 1;
  // Merges the response into the tree and receives the two member lists; m_NewObjectRepNodes is
  // what the result list shows.
  QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(spIDOMDocumentResponse, usRelationClass, usDirection,
                                                              &spIRepNodeToUpdate, bFirstLevelOnly,
                                                              &m_NewRelationRepNodes, &m_NewObjectRepNodes,
                                                              bListExistingChildren),
               "QKTUserInterfaceUtil::UpdateQktNodeAfterExpand");
  QKT_CHECK_HR(QKTFileUtil::DeleteResponseXmlIfNecessary(ibMulti ? "QKTMultiExpandResponse.xml" : "QKTExpandResponse.xml"),
               "QKTFileUtil::DeleteResponseXmlIfNecessary");
  QKT_RETURN_OK;
}

HRESULT QKTExpandCmd::ExpandRelationOnNode(const QKTIRepNode_var& spIRepNode, QKTExpDlgRelExpandInfo* pExpandInfo) {
  return RunExpand(0, spIRepNode, pExpandInfo);
}

HRESULT QKTExpandCmd::MultiExpandRelationOnNode(const QKTIRepNode_var& spIRepNode,
                                                QKTExpDlgRelExpandInfo* pExpandInfo) {
  return RunExpand(1, spIRepNode, pExpandInfo);
}

// Reads the names for the request from the schema relation and the chosen direction. Each output
// pointer may be null and is then skipped, but the relation and the relationship for the direction
// must exist.
HRESULT QKTExpandCmd::GetRelationInfo(QKTExpDlgRelExpandInfo* pExpandInfo, CATUnicodeString* pusRelationClass,
                                      CATUnicodeString* pusRelationship, CATUnicodeString* pusDirection,
                                      CATUnicodeString* pusExpectedObjectClass, CATUnicodeString* pusRelationInfo) {
  QKTDebugUtil debug("QKTExpandCmd::GetRelationInfo", 0);
  QKT_ASSERT(pExpandInfo != NULL);
  QKTSchemaRelation* pSchemaRelation = pExpandInfo->GetRelationPtr();
  QKT_ASSERT(pSchemaRelation != NULL);
  const bool bLeftToRight = pExpandInfo->UseAsLeftToRightExpand();
  QKTSchemaRelationship* pSchemaRelationship = bLeftToRight ? pSchemaRelation->GetLeftToRightRelationshipPtr()
                                                            : pSchemaRelation->GetRightToLeftRelationshipPtr();
  QKT_ASSERT(pSchemaRelationship != NULL);
  if (pusRelationClass) *pusRelationClass = pSchemaRelation->GetName();
  if (pusRelationship) *pusRelationship = pSchemaRelationship->GetName();
  if (pusDirection) *pusDirection = bLeftToRight ? usLEFT_TO_RIGHT : usRIGHT_TO_LEFT;
  if (pusRelationInfo) *pusRelationInfo = pSchemaRelation->GetInfo();
  // Written only for right to left, where the expand leads to the left side; otherwise the
  // caller's value stays untouched.
  if (!bLeftToRight && pusExpectedObjectClass) {
    // With no left class the output is left as it was and the call still succeeds. With two
    // classes only the first, index 1, is returned.
    if (pSchemaRelation->GetLeftObjectNamesCount() < 1)
      QKT_TRACE(
          "QKTExpandCmd::GetRelationInfo -> LeftObjectClassSize < 1 -> can not return a value for "
          "*pusExpectedObjectClass !");
    else
      QKT_CHECK_HR(pSchemaRelation->GetLeftObjectName(1, pusExpectedObjectClass), "GetLeftObjectName");
  }
  QKT_RETURN_OK;
}
