// A new PDM window with the PDM counterpart of the current CATIA window's structure.
#include "QKTShowPdmStructureCmd.h"

#include <new>

#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPdmTree.h"
#include "QKTPdmTreeObj.h"
#include "QKTPdmTreeRel.h"
#include "QKTSchemaObject.h"

// Opens a new PDM window and fills it with the PDM nodes that match the document in the current
// CATIA window. Execute chooses between the part structure, the file structure and, without a root
// product, a single part or file. Mostly it works by stamping PDM nodes with the current action
// index and then letting the window's rep node container update its trees, so stamping has to come
// before the update. The structure walk starts a new action index and returns products and PDM
// nodes as parallel lists. For parts, a search guided by the schema tree then stamps the path from
// each part to its files.
extern "C" CATBaseUnknown* fctCreateQKTShowPdmStructureCmd(void*) {
  QKTShowPdmStructureCmd* pCmd = new (std::nothrow) QKTShowPdmStructureCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kShowRemoveInvalidWindows = 0;
const unsigned char kShowEmptyInfoList = 1;

// Marks one node as belonging to the current action. It takes the general handle so that object
// and relation nodes can both be passed; a handle without the QKTIPdmNode interface is stopped by
// the check. The index used is the one current at the moment of the call, so a stamp set before
// IncActionIndex belongs to the earlier action.
HRESULT Stamp(const CATBaseUnknown_var& spNode) {
  QKTIPdmNode_var spIPdmNode(spNode);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_CHECK_HR(QKTPdmGraphUtil::SetCurrentActionIndex(&spIPdmNode), "QKTPdmGraphUtil::SetCurrentActionIndex");
  QKT_RETURN_OK;
}

// One relation info per class, read left to right.
void LeftToRight(const CATListValCATUnicodeString& iClasses, CATListValQKTNodeRelationInfo* pInfos) {
  // CATIA lists count from 1. The order of the classes is kept, so classes A and B give the infos
  // (A, left to right) and (B, left to right); an empty class list adds nothing.
  for (int i = 1; i <= iClasses.Size(); ++i) pInfos->Append(QKTNodeRelationInfo(iClasses[i], usLEFT_TO_RIGHT));
}

// The single rep root node of the container, then the rep nodes of the stamped part-to-file paths below it.
HRESULT UpdateSingleRootAfterFilteredModels(const QKTIRepNodeCont_var& spIRepNodeCont) {
  // Callers must have stamped and updated the single root before this, otherwise the size check
  // fails. The paths below the root have to be stamped by then as well, since the update takes its
  // nodes from them.
  CATListValCATBaseUnknown_var ListOfRepRootNodes;
  QKT_CHECK_HR(spIRepNodeCont->GetRepRootNodes(&ListOfRepRootNodes, 0, 0), "QKTIRepNodeCont::GetRepRootNodes");
  QKT_ASSERT(ListOfRepRootNodes.Size() == 1);
  QKTIRepNode_var spIRepNodeOnRootQktNode(ListOfRepRootNodes[1]);
  QKT_CHECK_VAR(spIRepNodeOnRootQktNode);
  QKT_CHECK_HR(spIRepNodeCont->UpdateRepTreeAfterGetFilteredModels(&spIRepNodeOnRootQktNode),
               "QKTIRepNodeCont::UpdateRepTreeAfterGetFilteredModels");
  QKT_RETURN_OK;
}
}  // namespace

QKTShowPdmStructureCmd::QKTShowPdmStructureCmd()
    : QKTCmd("QKTShowPdmStructureCmd", kShowRemoveInvalidWindows, kShowEmptyInfoList) {}

QKTShowPdmStructureCmd::~QKTShowPdmStructureCmd() {}

HRESULT QKTShowPdmStructureCmd::Execute() {
  QKTDebugUtil debug("QKTShowPdmStructureCmd::Execute", 0);
  CATFrmWindow* pFrmWindow = NULL;
  QKT_CHECK_HR(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
  // A missing window and a window without an editor end in the same assertion. The editor is
  // fetched before the new PDM document is created, so it belongs to the window that was current
  // when the command started.
  CATFrmEditor* pFrmEditor = pFrmWindow ? pFrmWindow->GetEditor() : NULL;
  QKT_ASSERT(pFrmEditor != NULL);
  // From here on the new window stays open in every outcome.
  QKTIQktFrmWindow_var spIQktFrmWindow;
  QKT_CHECK_HR(QKTDocUtil::CreateNewQktDocument(&spIQktFrmWindow, NULL), "QKTDocUtil::CreateNewQktDocument");
  QKT_CHECK_VAR(spIQktFrmWindow);
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(spIQktFrmWindow->GetRepNodeContainer(&spIRepNodeCont), "QKTIQktFrmWindow::GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  const QKTNodeRelationInfo NoRelation;
  const CATListValQKTNodeRelationInfo NoRelations;

  CATIProduct_var spIProductOnRoot;
  // A failed call and an empty handle both count as "no root product". This is a normal case, so
  // the error is cleaned instead of returned.
  if (FAILED(QKTDocUtil::GetRootProductFromEditor(pFrmEditor, &spIProductOnRoot)) || !spIProductOnRoot) {
    // A document without root product: the part its file belongs to, or the file node alone.
    CATError::CATCleanLastError();
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetRootDocFileName(pFrmEditor, &usFileName), "QKTFileUtil::GetRootDocFileName");
    CATUnicodeString usPdmObjName;
    // The file name is turned into a PDM object name, which then serves as the search key for both
    // the part and the file below.
    QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmObjName), "QKTInfoUtil::GetPdmFileObjInfo");
    QKTIPdmNode_var spIPdmNodeOnPart, spIPdmNodeOnCatiaFile;
    // The part is preferred. A failed lookup and an empty handle both lead on to the file-only
    // display further down.
    if (SUCCEEDED(g_QKTLoadManager.GetPdmPartForPdmObjName(usPdmObjName, &spIPdmNodeOnPart, 0)) && !!spIPdmNodeOnPart) {
      QKT_CHECK_HR(Stamp(spIPdmNodeOnPart), "SetCurrentActionIndex");
      // The part is put into the window first, because UpdateSingleRootAfterFilteredModels needs
      // exactly one root to hang the file path under.
      QKT_CHECK_HR(spIRepNodeCont->UpdateAllRepTrees(1, 0, NoRelation, NULL, NULL, 1), "UpdateAllRepTrees");
      // A file that can't be found is no failure here: the window then shows the part without its
      // file.
      if (SUCCEEDED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmObjName, &spIPdmNodeOnCatiaFile, 0)) &&
          !!spIPdmNodeOnCatiaFile) {
        CATBaseUnknown_var spPart(spIPdmNodeOnPart), spFile(spIPdmNodeOnCatiaFile);
        QKT_CHECK_HR(UpdateActionIndexOnPartToFilePdmPath(spPart, &spFile), "UpdateActionIndexOnPartToFilePdmPath");
        QKT_CHECK_HR(UpdateSingleRootAfterFilteredModels(spIRepNodeCont), "UpdateRepTreeAfterGetFilteredModels");
      }
      // The file lookup may have failed without stopping the command, so its error must not linger
      // after a successful display.
      CATError::CATCleanLastError();
      QKT_CHECK_HR(spIRepNodeCont->UpdateQktWindow(1, 0), "UpdateQktWindow");
      QKT_RETURN_OK;
    }
    CATError::CATCleanLastError();
    // When neither part nor file is found, the new window stays as it was created and the command
    // still succeeds. A lookup that reports success but delivers no node is an error and is caught
    // by the check below.
    if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmObjName, &spIPdmNodeOnCatiaFile, 0))) {
      CATError::CATCleanLastError();
      QKT_RETURN_OK;
    }
    QKT_CHECK_VAR(spIPdmNodeOnCatiaFile);
    // This branch doesn't stamp the file node. It switches the container's node filter for one
    // update instead.
    QKT_CHECK_HR(spIRepNodeCont->SetPdmNodesToConsider(MOST_RECENTLY_UPDATED_NODES), "SetPdmNodesToConsider");
    // Both results are kept rather than checked at once, because an early return would skip the
    // reset of the filter. If the trees fail, the window update is left out and hrWindow takes
    // over the same failure.
    const HRESULT hrTrees = spIRepNodeCont->UpdateRepTrees(spIPdmNodeOnCatiaFile, NoRelations, 1, NULL, NULL, 1);
    const HRESULT hrWindow = SUCCEEDED(hrTrees) ? spIRepNodeCont->UpdateQktWindow(1, 0) : hrTrees;
    // Later updates of the window use the default filter again, whatever happened above.
    QKT_CHECK_HR(spIRepNodeCont->SetPdmNodesToConsider(ONLY_CURRENT_NODES), "SetPdmNodesToConsider");
    // The tree result is checked first, so that a tree failure copied into hrWindow is reported
    // under the step where it happened.
    QKT_CHECK_HR(hrTrees, "UpdateRepTrees");
    QKT_CHECK_HR(hrWindow, "UpdateQktWindow");
    QKT_RETURN_OK;
  }

  QKTILinkToQkt_var spILinkToQktOnRootPsnNode(spIProductOnRoot);
  QKT_CHECK_VAR(spILinkToQktOnRootPsnNode);
  unsigned char bPartExists = 0;
  QKTIPdmNode_var spIPdmNodeOnRootPart;
  QKT_CHECK_HR(spILinkToQktOnRootPsnNode->ProdStrucPdmNodeExists(&bPartExists, &spIPdmNodeOnRootPart, NULL),
               "ProdStrucPdmNodeExists");
  CATBaseUnknown_var spRoot(spIProductOnRoot);
  // All three conditions are needed for the part structure. If the root part exists but the
  // session doesn't use the part structure, for example, the file structure below is shown.
  if (bPartExists && !!spIPdmNodeOnRootPart && QKTPdmSessionUtil::UseBomPartStructure()) {
    // The root is stamped and displayed before the walk. UpdateActionIndexOnStructure raises the
    // action index and stamps the root again, so this stamp only serves the first update.
    QKT_CHECK_HR(Stamp(spIPdmNodeOnRootPart), "SetCurrentActionIndex");
    QKT_CHECK_HR(spIRepNodeCont->UpdateAllRepTrees(1, 0, NoRelation, NULL, NULL, 1), "UpdateAllRepTrees");
    QKT_CHECK_HR(spIRepNodeCont->UpdateQktWindow(1, 0), "UpdateQktWindow");
    CATListValCATBaseUnknown_var MainPsnNodes, CorrespondingPartPdmNodes;
    // Mode 1 makes the walk collect part nodes, mode 2 file nodes. It is passed by pointer, but
    // the walk only reads it.
    int mode = 1;
    QKT_CHECK_HR(UpdateActionIndexOnStructure(spRoot, &MainPsnNodes, &CorrespondingPartPdmNodes, &mode),
                 "UpdateActionIndexOnStructure");
    // Entry i of one list belongs to entry i of the other; UpdateActionIndexOnPartToFileStructure
    // pairs them by position.
    QKT_ASSERT(MainPsnNodes.Size() == CorrespondingPartPdmNodes.Size());
    CATListValCATUnicodeString RelationClasses;
    QKT_CHECK_HR(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&RelationClasses),
                 "QKTPdmSessionUtil::GetPartToPartRelationClassNames");
    CATListValQKTNodeRelationInfo Relations;
    LeftToRight(RelationClasses, &Relations);
    // The part tree is expanded along the part-to-part relations first. The files come afterwards,
    // once their paths are stamped.
    QKT_CHECK_HR(spIRepNodeCont->UpdateRepTrees(spIPdmNodeOnRootPart, Relations, 0, NULL, NULL, 1), "UpdateRepTrees");
    QKT_CHECK_HR(UpdateActionIndexOnPartToFileStructure(MainPsnNodes, CorrespondingPartPdmNodes),
                 "UpdateActionIndexOnPartToFileStructure");
    QKT_CHECK_HR(UpdateSingleRootAfterFilteredModels(spIRepNodeCont), "UpdateRepTreeAfterGetFilteredModels");
    RequestDelayedDestruction();
    QKT_RETURN_OK;
  }
  CATError::CATCleanLastError();
  unsigned char bFileExists = 0;
  QKTIPdmNode_var spIPdmNodeOnRootFile;
  // In this way the nodes of the structure are files themselves, so the part-to-file search isn't
  // needed.
  QKT_CHECK_HR(spILinkToQktOnRootPsnNode->CatiaFilePdmNodeExists(&bFileExists, &spIPdmNodeOnRootFile),
               "CatiaFilePdmNodeExists");
  // Nothing of the root in the PDM graph: the new window keeps its default root.
  if (!bFileExists || !spIPdmNodeOnRootFile) QKT_RETURN_OK;
  QKT_CHECK_HR(Stamp(spIPdmNodeOnRootFile), "SetCurrentActionIndex");
  QKT_CHECK_HR(spIRepNodeCont->UpdateAllRepTrees(1, 0, NoRelation, NULL, NULL, 1), "UpdateAllRepTrees");
  QKT_CHECK_HR(spIRepNodeCont->UpdateQktWindow(1, 0), "UpdateQktWindow");
  CATListValCATBaseUnknown_var PsnNodes, CorrespondingFilePdmNodes;
  int mode = 2;
  QKT_CHECK_HR(UpdateActionIndexOnStructure(spRoot, &PsnNodes, &CorrespondingFilePdmNodes, &mode),
               "UpdateActionIndexOnStructure");
  // The lists are only checked for agreement here; the display relies on the stamps the walk has
  // left.
  QKT_ASSERT(PsnNodes.Size() == CorrespondingFilePdmNodes.Size());
  CATListValCATUnicodeString RelationClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetFileToFileRelationClassNames(&RelationClasses),
               "QKTPdmSessionUtil::GetFileToFileRelationClassNames");
  CATListValQKTNodeRelationInfo Relations;
  LeftToRight(RelationClasses, &Relations);
  QKT_CHECK_HR(spIRepNodeCont->UpdateRepTrees(spIPdmNodeOnRootFile, Relations, 0, NULL, NULL, 1), "UpdateRepTrees");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

// Stamps the PDM counterparts of the root and its children under a new action index and returns
// them as parallel lists. A child without a counterpart enters neither list, so positions still
// match. With a known root and three children, one of them unknown to the PDM, both lists end up
// with three entries.
HRESULT QKTShowPdmStructureCmd::UpdateActionIndexOnStructure(CATBaseUnknown_var& spIProductOnRootNode,
                                                             CATListValCATBaseUnknown_var* pMainPsnNodes,
                                                             CATListValCATBaseUnknown_var* pCorrespondingPdmNodes,
                                                             int* pMode) {
  QKTDebugUtil debug("QKTShowPdmStructureCmd::UpdateActionIndexOnStructure", 0);
  QKT_CHECK_VAR(spIProductOnRootNode);
  QKT_ASSERT(pMainPsnNodes != NULL);
  pMainPsnNodes->RemoveAll();
  QKT_ASSERT(pCorrespondingPdmNodes != NULL);
  pCorrespondingPdmNodes->RemoveAll();
  QKT_ASSERT(pMode != NULL);
  // A new index separates the nodes of this walk from those stamped earlier. It has to be raised
  // before the first Stamp below, and the later IsAffectedByCurrentAction checks depend on it.
  QKT_CHECK_HR(QKTGlobVarsUtil::IncActionIndex(), "QKTGlobVarsUtil::IncActionIndex");
  CATIProduct_var spIProductOnRoot(spIProductOnRootNode);
  QKT_CHECK_VAR(spIProductOnRoot);
  const HRESULT RootNodeIsRef = spIProductOnRoot->IsReference();
  // The walk starts at a product reference, while the children below must be instances.
  // IsReference answers S_OK for the one and E_FAIL for the other, so E_FAIL is the expected
  // answer there and not an error.
  QKT_ASSERT(RootNodeIsRef == S_OK);
  QKTILinkToQkt_var spILinkToQktOnRootPsnNode(spIProductOnRootNode);
  QKT_CHECK_VAR(spILinkToQktOnRootPsnNode);
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnRoot;
  // The root has no relation above it, so its object node is asked for directly. With a mode other
  // than 1 or 2, bExists stays 0 and nothing is stamped.
  if (*pMode == 1)
    QKT_CHECK_HR(spILinkToQktOnRootPsnNode->ProdStrucPdmNodeExists(&bExists, &spIPdmNodeOnRoot, NULL),
                 "ProdStrucPdmNodeExists");
  else if (*pMode == 2)
    QKT_CHECK_HR(spILinkToQktOnRootPsnNode->CatiaFilePdmNodeExists(&bExists, &spIPdmNodeOnRoot),
                 "CatiaFilePdmNodeExists");
  // A root without a counterpart is simply left out of both lists; its children are still visited.
  if (bExists && !!spIPdmNodeOnRoot) {
    QKT_CHECK_HR(Stamp(spIPdmNodeOnRoot), "SetCurrentActionIndex");
    pMainPsnNodes->Append(spIProductOnRootNode);
    pCorrespondingPdmNodes->Append(spIPdmNodeOnRoot);
  }
  QKTIPsnNode_var spIPsnNodeOnRootNode(spIProductOnRootNode);
  QKT_CHECK_VAR(spIPsnNodeOnRootNode);
  CATListValCATBaseUnknown_var AllChildren;
  QKT_CHECK_HR(spIPsnNodeOnRootNode->GetAllChildren(&AllChildren, 1, 1, QKT_BOM_TYPE_ALL, 0, 0), "GetAllChildren");
  for (int i = 1; i <= AllChildren.Size(); ++i) {
    CATIProduct_var spIProductOnChildNode(AllChildren[i]);
    QKT_CHECK_VAR(spIProductOnChildNode);
    const HRESULT ChildNodeIsRef = spIProductOnChildNode->IsReference();
    QKT_ASSERT(ChildNodeIsRef == E_FAIL);
    QKTILinkToQkt_var spILinkToQktOnInstPsnNode(AllChildren[i]);
    QKT_CHECK_VAR(spILinkToQktOnInstPsnNode);
    unsigned char bRelExists = 0;
    QKTIPdmNode_var spIPdmNodeOnRel;
    // Both modes look for the relation that stands for this instance. In mode 1 it comes through
    // the third argument and the part node is not used; in mode 2 it comes through the second.
    // Storing it in one variable lets the rest of the loop serve both.
    if (*pMode == 1) {
      QKTIPdmNode_var spPart;
      QKTIPdmRelNode_var spRel;
      QKT_CHECK_HR(spILinkToQktOnInstPsnNode->ProdStrucPdmNodeExists(&bRelExists, &spPart, &spRel),
                   "ProdStrucPdmNodeExists");
      spIPdmNodeOnRel = spRel;
    } else if (*pMode == 2) {
      QKT_CHECK_HR(spILinkToQktOnInstPsnNode->FileStrucPdmNodeExists(&bRelExists, &spIPdmNodeOnRel, NULL),
                   "FileStrucPdmNodeExists");
    }
    if (!bRelExists || !spIPdmNodeOnRel) continue;
    QKT_CHECK_HR(Stamp(spIPdmNodeOnRel), "SetCurrentActionIndex");
    QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnRel);
    if (!spIPdmRelNode) continue;
    QKTIPdmObjNode_var spRight;
    // The relation's right end is the child, which matches the left-to-right reading Execute uses
    // to expand the trees. Relation and child are both stamped, so that the link is marked along
    // with the object.
    QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spRight), "QKTIPdmRelNode::GetRightObject");
    QKTIPdmNode_var spIPdmNodeOnChildNode(spRight);
    QKT_CHECK_VAR(spIPdmNodeOnChildNode);
    QKT_CHECK_HR(Stamp(spIPdmNodeOnChildNode), "SetCurrentActionIndex");
    // Entries are made per child without a check for duplicates, so two instances leading to the
    // same part give two entries.
    pMainPsnNodes->Append(AllChildren[i]);
    pCorrespondingPdmNodes->Append(spIPdmNodeOnChildNode);
  }
  QKT_RETURN_OK;
}

// Stamps, for each product and its part, the paths to the product's own file and to the auxiliary
// files among its direct children. Both lists must come from the same mode 1 walk, as they are
// paired by index.
HRESULT QKTShowPdmStructureCmd::UpdateActionIndexOnPartToFileStructure(
    CATListValCATBaseUnknown_var& MainPsnNodes, CATListValCATBaseUnknown_var& CorrespondingPartPdmNodes) {
  QKTDebugUtil debug("QKTShowPdmStructureCmd::UpdateActionIndexOnPartToFileStructure", 0);
  for (int i = 1; i <= MainPsnNodes.Size() && i <= CorrespondingPartPdmNodes.Size(); ++i) {
    QKTILinkToQkt_var spILinkToQktOnMainPsnRefNode(MainPsnNodes[i]);
    QKT_CHECK_VAR(spILinkToQktOnMainPsnRefNode);
    unsigned char bExists = 0;
    QKTIPdmNode_var spIPdmNodeOnMainFile;
    QKT_CHECK_HR(spILinkToQktOnMainPsnRefNode->CatiaFilePdmNodeExists(&bExists, &spIPdmNodeOnMainFile),
                 "CatiaFilePdmNodeExists");
    CATBaseUnknown_var spPart(CorrespondingPartPdmNodes[i]);
    if (bExists && !!spIPdmNodeOnMainFile) {
      unsigned char bAffected = 0;
      QKT_CHECK_HR(spIPdmNodeOnMainFile->IsAffectedByCurrentAction(&bAffected), "IsAffectedByCurrentAction");
      // A file already stamped in this action is passed over. A part that appears twice in the
      // lists therefore doesn't cause a second search once its file has been found.
      if (!bAffected) {
        QKTIPdmNode_var spIPdmNodeOnPartObjNode(spPart);
        QKT_CHECK_VAR(spIPdmNodeOnPartObjNode);
        CATBaseUnknown_var spFile(spIPdmNodeOnMainFile);
        QKT_CHECK_HR(UpdateActionIndexOnPartToFilePdmPath(spPart, &spFile), "UpdateActionIndexOnPartToFilePdmPath");
      }
    }
    // The direct children are examined even when the product's own file has no PDM node.
    QKTIPsnNode_var spIPsnNodeOnMainPsnRefNode(MainPsnNodes[i]);
    QKT_CHECK_VAR(spIPsnNodeOnMainPsnRefNode);
    CATListValCATBaseUnknown_var DirectChildren;
    if (FAILED(spIPsnNodeOnMainPsnRefNode->GetDirectChildren(&DirectChildren, 1, 0, QKT_BOM_TYPE_ALL, 0))) {
      // The product contributes no auxiliary files.
      CATError::CATCleanLastError();
      // The list is emptied in case the failed call had already filled some of it, so the loop
      // below doesn't run.
      DirectChildren.RemoveAll();
    }
    for (int j = 1; j <= DirectChildren.Size(); ++j) {
      QKTIPsnNode_var spIPsnNodeOnDirectChildNode(DirectChildren[j]);
      QKT_CHECK_VAR(spIPsnNodeOnDirectChildNode);
      CATUnicodeString usType, usReferenceFileName;
      QKT_CHECK_HR(spIPsnNodeOnDirectChildNode->GetPsnNodeType(&usType, &usReferenceFileName), "GetPsnNodeType");
      // Only these document types count as auxiliary files. A child of type "CATProduct" differs
      // from all four and is skipped.
      if (usType != "CATPart" && usType != "CATDrawing" && usType != "model" && usType != "DVZArchive") continue;
      QKTILinkToQkt_var spILinkToQktOnDirectChildNode(DirectChildren[j]);
      QKT_CHECK_VAR(spILinkToQktOnDirectChildNode);
      unsigned char bAuxExists = 0;
      QKTIPdmNode_var spIPdmNodeOnAuxCatiaFileNode;
      QKT_CHECK_HR(spILinkToQktOnDirectChildNode->CatiaFilePdmNodeExists(&bAuxExists, &spIPdmNodeOnAuxCatiaFileNode),
                   "CatiaFilePdmNodeExists");
      if (!bAuxExists || !spIPdmNodeOnAuxCatiaFileNode) continue;
      unsigned char bAffected = 0;
      QKT_CHECK_HR(spIPdmNodeOnAuxCatiaFileNode->IsAffectedByCurrentAction(&bAffected),
                   "spIPdmNodeOnAuxCatiaFileNode->IsAffectedByCurrentAction");
      if (bAffected) continue;
      CATBaseUnknown_var spFile(spIPdmNodeOnAuxCatiaFileNode);
      // The search starts at the part of the enclosing product, not at the child, because the
      // auxiliary file is looked for below that part.
      QKT_CHECK_HR(UpdateActionIndexOnPartToFilePdmPath(spPart, &spFile), "UpdateActionIndexOnPartToFilePdmPath");
    }
  }
  QKT_RETURN_OK;
}

// Looks for the file below the part along the routes the schema allows and stamps the nodes and
// relations on the path found. The part itself isn't stamped here; the callers have done that
// already. A file that isn't reachable leaves everything unstamped and still returns success.
HRESULT QKTShowPdmStructureCmd::UpdateActionIndexOnPartToFilePdmPath(CATBaseUnknown_var& spIPdmNodeOnPartObjNode,
                                                                     CATBaseUnknown_var* pspIPdmNodeOnCatiaFileNode) {
  QKTDebugUtil debug("QKTShowPdmStructureCmd::UpdateActionIndexOnPartToFilePdmPath", 0);
  QKT_CHECK_VAR(spIPdmNodeOnPartObjNode);
  QKT_ASSERT(pspIPdmNodeOnCatiaFileNode != NULL);
  QKT_CHECK_VAR(*pspIPdmNodeOnCatiaFileNode);
  QKTIPdmNode_var spIPdmNodeOnFile(*pspIPdmNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spIPdmNodeOnFile);
  // The target is recognised by its PDM key rather than by comparing handles.
  const CATUnicodeString usKeyToFind = spIPdmNodeOnFile->GetPdmKey();
  QKTIPdmObjNode_var spIPdmObjNodeOnPartNode(spIPdmNodeOnPartObjNode);
  QKT_CHECK_VAR(spIPdmObjNodeOnPartNode);
  QKTSchemaObject* pSchemaObject = NULL;
  QKT_CHECK_HR(spIPdmObjNodeOnPartNode->GetSchemaObjectPtr(&pSchemaObject), "GetSchemaObjectPtr");
  QKT_ASSERT(pSchemaObject != NULL);
  QKTPdmTree* pPdmTree = NULL;
  QKT_CHECK_HR(pSchemaObject->GetFilteredModelsForPartPdmTreePtr(&pPdmTree, spIPdmObjNodeOnPartNode),
               "QKTSchemaObject::GetFilteredModelsForPartPdmTreePtr");
  QKT_ASSERT(pPdmTree != NULL);
  // The same relations are fetched in two forms: the pointers lead deeper into the schema tree,
  // the infos give relation name and direction. SearchStep uses one index for both, hence the
  // check on equal sizes.
  CATListPtrQKTPdmTreeRel TreeRels;
  QKT_CHECK_HR(pPdmTree->GetAllPdmTreeRelPtrs(&TreeRels, 0), "QKTPdmTree::GetAllPdmTreeRelPtrs");
  CATListValQKTNodeRelationInfo Infos;
  QKT_CHECK_HR(pPdmTree->GetAllPdmTreeRels(&Infos, 0), "QKTPdmTree::GetAllPdmTreeRels");
  const int Size1 = TreeRels.Size(), Size2 = Infos.Size();
  QKT_ASSERT(Size1 == Size2);
  for (int i = 1; i <= Size1; ++i) {
    unsigned char bFound = 0;
    QKT_CHECK_HR(SearchStep(spIPdmNodeOnPartObjNode, TreeRels[i], Infos, i, usKeyToFind, &bFound), "SearchStep");
    // The first route that reaches the file ends the search. If a second route leads there too, it
    // stays unstamped.
    if (bFound) QKT_RETURN_OK;
  }
  QKT_RETURN_OK;
}

// Crosses one schema relation from one start node and, if the target isn't directly behind it,
// hands each object reached to RecursiveSearchTree, which calls back here for the next level. For
// a path part, document, file, the inner call stamps the file and its relation, then the outer
// call stamps the document and its relation. pbFound is only ever set to 1, so the caller must
// start it at 0.
HRESULT QKTShowPdmStructureCmd::SearchStep(const CATBaseUnknown_var& spStartNode, QKTPdmTreeRel* pPdmTreeRel,
                                           const CATListValQKTNodeRelationInfo& iInfos, int iIndex,
                                           const CATUnicodeString& usKeyToFind, unsigned char* pbFound) {
  QKT_ASSERT(pPdmTreeRel != NULL);
  CATListValCATUnicodeString AllowedClasses;
  QKT_CHECK_HR(pPdmTreeRel->GetAllPdmTreeObjsClassNames(&AllowedClasses), "GetAllPdmTreeObjsClassNames");
  const CATUnicodeString usRelationClass = iInfos[iIndex].GetRelationName();
  const CATUnicodeString usDirection = iInfos[iIndex].GetRelationDirection();
  QKTIPdmObjNode_var spIPdmObjNodeOnStart(spStartNode);
  QKT_CHECK_VAR(spIPdmObjNodeOnStart);
  CATListValCATBaseUnknown_var ObjNodes, RelNodes;
  // Any direction other than left to right is followed from right to left. In both cases ObjNodes
  // and RelNodes belong together by position.
  if (usDirection == usLEFT_TO_RIGHT)
    QKT_CHECK_HR(spIPdmObjNodeOnStart->GetRightNodes(usRelationClass, &ObjNodes, &RelNodes, ALL_NODES, 1,
                                                     AllowedClasses, 1),
                 "QKTIPdmObjNode::GetRightNodes");
  else
    QKT_CHECK_HR(spIPdmObjNodeOnStart->GetLeftNodes(usRelationClass, &ObjNodes, &RelNodes, ALL_NODES, 1,
                                                    AllowedClasses, 1),
                 "QKTIPdmObjNode::GetLeftNodes");
  CATListPtrQKTPdmTreeObj TreeObjs;
  QKT_CHECK_HR(pPdmTreeRel->GetAllPdmTreeObjPtrs(&TreeObjs), "GetAllPdmTreeObjPtrs");
  for (int j = 1; j <= ObjNodes.Size() && j <= RelNodes.Size(); ++j) {
    QKTIPdmNode_var spIPdmNodeOnObjNode(ObjNodes[j]);
    QKT_CHECK_VAR(spIPdmNodeOnObjNode);
    QKTIPdmNode_var spIPdmNodeOnRelNode(RelNodes[j]);
    QKT_CHECK_VAR(spIPdmNodeOnRelNode);
    // The key is compared before the schema lookup, so the target needs no tree object of its own.
    if (spIPdmNodeOnObjNode->GetPdmKey() == usKeyToFind) {
      QKT_CHECK_HR(Stamp(spIPdmNodeOnObjNode), "SetCurrentActionIndex");
      QKT_CHECK_HR(Stamp(spIPdmNodeOnRelNode), "SetCurrentActionIndex");
      *pbFound = 1;
      QKT_RETURN_OK;
    }
    QKTIPdmObjNode_var spIPdmObjNode(ObjNodes[j]);
    QKT_CHECK_VAR(spIPdmObjNode);
    CATUnicodeString usClass;
    QKT_CHECK_HR(spIPdmObjNode->GetClassAttr(&usClass, NULL), "QKTIPdmObjNode::GetClassAttr");
    QKTPdmTreeObj* pTreeObjForClass = NULL;
    // Finds the schema tree object that lists this node's class; it decides which relations may be
    // followed next. The loop stops at the first match. Locate gives a position counted from 1, so
    // 0 means the class isn't listed.
    for (int k = 1; k <= TreeObjs.Size() && !pTreeObjForClass; ++k) {
      QKTPdmTreeObj* pPdmTreeObj = TreeObjs[k];
      QKT_ASSERT(pPdmTreeObj != NULL);
      CATListValCATUnicodeString* pClassNames = NULL;
      QKT_CHECK_HR(pPdmTreeObj->GetClassNameListPtr(&pClassNames), "GetClassNameListPtr");
      if (pClassNames && pClassNames->Locate(usClass) > 0) pTreeObjForClass = pPdmTreeObj;
    }
    // Without a tree object there is no permitted way further down from this node, but its
    // siblings are still tried.
    if (!pTreeObjForClass) {
      QKT_TRACE("QKTShowPdmStructureCmd::RecursiveSearchTree -> no corresponding PDM tree object for class [" + usClass +
                "]");
      continue;
    }
    unsigned char bFoundBelow = 0;
    // RecursiveSearchTree takes the start node and the key by non-const reference, while the key
    // is const here, so it is given local copies.
    CATBaseUnknown_var spObj(ObjNodes[j]);
    CATUnicodeString usKey = usKeyToFind;
    QKT_CHECK_HR(RecursiveSearchTree(spObj, pTreeObjForClass, usKey, &bFoundBelow), "RecursiveSearchTree");
    if (bFoundBelow) {
      // Stamps are set only on the way back from a successful search. Branches that were tried in
      // vain stay unmarked and so don't count as part of the path.
      QKT_CHECK_HR(Stamp(spIPdmNodeOnObjNode), "SetCurrentActionIndex");
      QKT_CHECK_HR(Stamp(spIPdmNodeOnRelNode), "SetCurrentActionIndex");
      *pbFound = 1;
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_OK;
}

// Continues the search from a node already reached, using the relations of its schema tree object.
// That object must fit the node's class, which SearchStep ensures before calling. The descent ends
// when the tree object has no more relations or the graph offers no more nodes; the found flag is
// then left untouched.
HRESULT QKTShowPdmStructureCmd::RecursiveSearchTree(CATBaseUnknown_var& spIPdmObjNodeOnStartNode,
                                                    QKTPdmTreeObj* pCorrespondingPdmTreeObj,
                                                    CATUnicodeString& usKeyOfPdmObjToFind,
                                                    unsigned char* pbFoundPdmObject) {
  QKTDebugUtil debug("QKTShowPdmStructureCmd::RecursiveSearchTree", 0);
  QKT_CHECK_VAR(spIPdmObjNodeOnStartNode);
  QKT_ASSERT(pCorrespondingPdmTreeObj != NULL);
  // An empty key would match the first node whose own key is empty, and a wrong path would be
  // stamped.
  QKT_ASSERT(usKeyOfPdmObjToFind != "");
  QKT_ASSERT(pbFoundPdmObject != NULL);
  QKTIPdmNode_var spIPdmNodeOnStartNode(spIPdmObjNodeOnStartNode);
  QKT_CHECK_VAR(spIPdmNodeOnStartNode);
  CATListPtrQKTPdmTreeRel TreeRels;
  QKT_CHECK_HR(pCorrespondingPdmTreeObj->GetAllPdmTreeRelPtrs(&TreeRels), "QKTPdmTreeObj::GetAllPdmTreeRelPtrs");
  CATListValQKTNodeRelationInfo Infos;
  QKT_CHECK_HR(pCorrespondingPdmTreeObj->GetAllPdmTreeRels(&Infos), "QKTPdmTreeObj::GetAllPdmTreeRels");
  const int Size1 = TreeRels.Size(), Size2 = Infos.Size();
  // As at the top level, position i must mean the same relation in both lists.
  QKT_ASSERT(Size1 == Size2);
  for (int i = 1; i <= Size1; ++i) {
    unsigned char bFound = 0;
    QKT_CHECK_HR(SearchStep(spIPdmObjNodeOnStartNode, TreeRels[i], Infos, i, usKeyOfPdmObjToFind, &bFound),
                 "SearchStep");
    // The hit is passed up at once, so that each calling SearchStep can stamp its own node and
    // relation.
    if (bFound) {
      *pbFoundPdmObject = 1;
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_OK;
}
