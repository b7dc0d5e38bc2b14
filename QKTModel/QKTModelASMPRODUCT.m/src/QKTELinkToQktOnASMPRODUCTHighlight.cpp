// Highlighting a product's rep nodes in a PDM window: the rep node of the product's place in
// the product structure, found along the product's path of part numbers and instance names
// below the root rep nodes that show its root part, and the rep nodes of its CATIA document.
// Every call searches the rep trees as they are; nothing is kept.
#include "CATError.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTELinkToQktOnASMPRODUCT.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTPartInstanceInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTVisUtil.h"

namespace {
// Gives the number as a string, so that it can be joined into a trace text with +.
CATUnicodeString HighlightNum(int iValue) {
  CATUnicodeString usText;
  usText.BuildFromNum(iValue);
  return usText;
}

// Makes the window the current one of the layout; without a window only a trace line says so.
HRESULT MakeCurrent(CATFrmWindow* pFrmWindow, const char* iTraceWithoutWindow) {
  // A missing window counts as success, so the callers go on to highlight the rep nodes.
  if (!pFrmWindow) {
    QKT_TRACE(iTraceWithoutWindow);
    QKT_RETURN_OK;
  }
  CATFrmLayout* pFrmLayout = CATFrmLayout::GetCurrentLayout();
  QKT_ASSERT(pFrmLayout != NULL);
  // A window the layout does not hold stays where it is; the highlight goes on regardless.
  (void)pFrmLayout->SetCurrentWindow(pFrmWindow);
  QKT_RETURN_OK;
}
}  // namespace

// Goes from a part's rep node to the one child part that the instance name places. The entry holds
// the part number of the parent, not of the child, and it must fit the node given. Wrong parent,
// unknown name and ambiguous name are failures, which GetTargetProdStrucRepNode takes as "the path
// leaves this tree".
HRESULT QKTELinkToQktOnASMPRODUCT::ExpandToChildPart(const QKTIRepNode_var& spIRepNodeOnPartNode,
                                                     const QKTPartInstanceInfo& PartInstanceInfo,
                                                     QKTIRepNode_var* pspIRepNodeOnChildPart) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::ExpandToChildPart", 0);
  QKT_CHECK_VAR(spIRepNodeOnPartNode);
  QKT_ASSERT(pspIRepNodeOnChildPart != NULL);
  CATUnicodeString usPartNumber, usInstanceName;
  (void)PartInstanceInfo.GetInstanceInfo(&usPartNumber, &usInstanceName);  // a given pointer never fails

  unsigned char bIsPart = 0;
  CATUnicodeString usParentPartNumber;
  QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartNode(spIRepNodeOnPartNode, &bIsPart, &usParentPartNumber),
               "QKTRepTreeUtil::RepresentsPdmPartNode");
  // A rep node that is no part gets a null number, so it cannot fit an entry that carries a part
  // number.
  if (!bIsPart) usParentPartNumber = CATUnicodeString();
  // Checking the parent first keeps the same instance name below another part from being followed.
  // An entry "SUB-1" with "BOLT.2" is refused at a node that shows "SUB-9".
  if (usPartNumber != usParentPartNumber) {
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::ExpandToChildPart -> usPartNumber != usParentPartNumber -> returning");
    QKT_RETURN_FAIL;
  }
  CATListValCATBaseUnknown_var RelationRepNodes;
  QKT_CHECK_HR(QKTRepTreeUtil::GetAllDirectSubStructureNodes(spIRepNodeOnPartNode, &RelationRepNodes, NULL),
               "QKTRepTreeUtil::GetAllDirectSubStructureNodes");
  CATListValCATBaseUnknown_var Kept;
  // CATIA lists count from 1, so the loop runs up to and including Size().
  for (int i = 1; i <= RelationRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnPartRelation(RelationRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnPartRelation);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNodeOnPartRelation->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnPartRelation->GetPdmNode");
    unsigned char bUsed = 0;
    // The PDM relation is asked whether it uses the name; the rep node's display text is not
    // compared.
    QKT_CHECK_HR(QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(spIPdmNode, usInstanceName, &bUsed),
                 "QKTInfoUtil::CatiaInstanceNameIsUsedInRelation");
    if (bUsed) Kept.Append(RelationRepNodes[i]);
  }
  // Exactly one relation must remain. With relations for "BOLT.1" and "BOLT.2", the name "BOLT.2"
  // keeps one and the step goes on; two relations that use the same name leave no way to choose,
  // so the step fails.
  if (Kept.Size() != 1) {
    QKT_TRACE("QKTELinkToQktOnASMPRODUCT::ExpandToChildPart -> instance name [" + usInstanceName +
              (Kept.Size() == 0 ? "] not found, returning" : "] found more than once, returning"));
    QKT_RETURN_FAIL;
  }
  QKTIRepNode_var spIRepNodeOnPartRelation(Kept[1]);
  QKT_CHECK_VAR(spIRepNodeOnPartRelation);
  CATListValCATBaseUnknown_var ChildObjNodeList;
  QKT_CHECK_HR(spIRepNodeOnPartRelation->GetDirectChildren(&ChildObjNodeList),
               "spIRepNodeOnPartRelation->GetDirectChildren");
  // A relation places one part, so its rep node is expected to have one child; that child is the
  // starting point for the next entry of the path.
  QKT_ASSERT(ChildObjNodeList.Size() == 1);
  *pspIRepNodeOnChildPart = ChildObjNodeList[1];
  QKT_CHECK_VAR(*pspIRepNodeOnChildPart);
  QKT_RETURN_OK;
}

// Walks the path one entry at a time, each step starting at the child part the last one found. For
// the path ("ROOT", "SUB.1"), ("SUB", "BOLT.2") it goes from ROOT to SUB and on to the bolt's
// part, then returns the parent of that last node, the relation for "BOLT.2".
HRESULT QKTELinkToQktOnASMPRODUCT::GetTargetProdStrucRepNode(
    const CATBaseUnknown_var& spRootRepNode, const CATListValQKTPartInstanceInfo& PathToRootPartInstanceInfoList,
    QKTIRepNode_var* pspIRepNodeOnTargetProdStrucNode) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::GetTargetProdStrucRepNode", 0);
  QKT_ASSERT(pspIRepNodeOnTargetProdStrucNode != NULL);
  // An empty path means that the product is the root part itself. No relation places it, so the
  // root rep node is the target.
  if (PathToRootPartInstanceInfoList.Size() == 0) {
    *pspIRepNodeOnTargetProdStrucNode = spRootRepNode;
    QKT_CHECK_VAR(*pspIRepNodeOnTargetProdStrucNode);
    QKT_RETURN_OK;
  }
  QKTIRepNode_var spIRepNodeOnCurrentPartNode(spRootRepNode);
  for (int i = 1; i <= PathToRootPartInstanceInfoList.Size(); ++i) {
    QKT_CHECK_VAR(spIRepNodeOnCurrentPartNode);
    QKTIRepNode_var spIRepNodeOnChildPart;
    if (FAILED(ExpandToChildPart(spIRepNodeOnCurrentPartNode, PathToRootPartInstanceInfoList[i],
                                 &spIRepNodeOnChildPart))) {
      // The path leaves this rep tree: nothing below this root, whatever the reason.
      QKT_RETURN_FAIL;
    }
    // The child found must show the part number that the next entry names as its parent;
    // ExpandToChildPart checks this at the start of the next step.
    spIRepNodeOnCurrentPartNode = spIRepNodeOnChildPart;
  }
  QKT_CHECK_VAR(spIRepNodeOnCurrentPartNode);
  // The relation rep node that places the product's part into its parent part.
  QKT_CHECK_HR(spIRepNodeOnCurrentPartNode->GetParent(pspIRepNodeOnTargetProdStrucNode),
               "spIRepNodeOnCurrentPartNode->GetParent");
  QKT_RETURN_OK;
}

// Gets the product's path, looks for a window that shows the root part, and follows the path below
// each of its root rep nodes. Hits are appended and the list is not emptied. Success may come with
// no hit at all, when every root leads elsewhere, so callers have to look at the size of the list.
HRESULT QKTELinkToQktOnASMPRODUCT::GetCorrespondingProdStrucRepNodes(CATListValCATBaseUnknown_var* pProdStrucRepNodes,
                                                                     CATFrmWindow** ppFrmWindow) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::GetCorrespondingProdStrucRepNodes", 0);
  QKT_ASSERT(pProdStrucRepNodes != NULL);
  QKTIPsnNode_var spIPsnNodeOnThis(this);
  QKT_CHECK_VAR(spIPsnNodeOnThis);
  CATListValQKTPartInstanceInfo Path;
  CATIProduct_var spIProductOnMainNode;
  const HRESULT hrPath = spIPsnNodeOnThis->GetPathToRootPartInstanceInfo(&Path, &spIProductOnMainNode);
  // The result is passed on unchanged. GetCorrespondingCatiaFileRepNodes takes this failure as the
  // sign to search for the file as a window root.
  if (FAILED(hrPath)) return hrPath;

  CATUnicodeString usRootPartNumber;
  // The window is searched by the root's part number. With an empty path that is the number of the
  // main node the path call gave; otherwise the first entry holds it, since each entry names the
  // parent part of its step.
  if (Path.Size() == 0) {
    CATIProduct_var spIProductOnThis(spIProductOnMainNode);
    QKT_CHECK_VAR(spIProductOnThis);
    usRootPartNumber = spIProductOnThis->GetPartNumber();
  } else {
    CATUnicodeString usInstanceName;
    (void)Path[1].GetInstanceInfo(&usRootPartNumber, &usInstanceName);  // a given pointer never fails
  }
  QKTRootRepNodeType RootKind = QKT_ROOT_REP_NODE_TYPE_PART;
  CATFrmWindow* pFrmWindow = NULL;
  CATListValCATBaseUnknown_var RootRepNodes;
  QKT_CHECK_HR(QKTVisUtil::GetQktWindowForHighlight(RootKind, usRootPartNumber, &pFrmWindow, &RootRepNodes),
               "QKTVisUtil::GetQktWindowForHighlight");
  for (int i = 1; i <= RootRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnCurrentRootNode(RootRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnCurrentRootNode);
    QKTIRepNode_var spIRepNodeOnTarget;
    // One window can hold several root rep nodes for the part, and each one that leads to the
    // product adds its own target, so the product can be highlighted in more than one place.
    if (SUCCEEDED(GetTargetProdStrucRepNode(CATBaseUnknown_var(spIRepNodeOnCurrentRootNode), Path,
                                            &spIRepNodeOnTarget)))
      pProdStrucRepNodes->Append(CATBaseUnknown_var(spIRepNodeOnTarget));
    // A root that does not lead to the product is skipped.
  }
  // The window is given out only into a pointer that holds NULL. A caller that wants it must
  // therefore set its variable to NULL before the call.
  if (ppFrmWindow && *ppFrmWindow == NULL) *ppFrmWindow = pFrmWindow;
  QKT_RETURN_OK;
}

// Collects the rep nodes of one file that belong to one part. It accepts the relation or the part
// as the starting node, moves from a relation down to its part, and searches everything below the
// part except the branches of child parts. A file that is not shown there gives an empty list and
// success.
HRESULT QKTELinkToQktOnASMPRODUCT::GetRelatedCatiaFileNodes(const QKTIRepNode_var& spIRepNodeOnProdStrucNode,
                                                            const CATUnicodeString& usFileName,
                                                            CATListValCATBaseUnknown_var* pCatiaFileRepNodes) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::GetRelatedCatiaFileNodes", 0);
  QKT_CHECK_VAR(spIRepNodeOnProdStrucNode);
  QKT_ASSERT(pCatiaFileRepNodes != NULL);
  pCatiaFileRepNodes->RemoveAll();
  unsigned char bIsPartPartRelation = 0;
  QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartPartRelationNode(spIRepNodeOnProdStrucNode, &bIsPartPartRelation),
               "QKTRepTreeUtil::RepresentsPdmPartPartRelationNode");
  QKTIRepNode_var spIRepNodeOnPartNode = spIRepNodeOnProdStrucNode;
  // GetTargetProdStrucRepNode returns a relation for a placed part and the part itself for the
  // root, so both kinds arrive here.
  if (bIsPartPartRelation) {
    CATListValCATBaseUnknown_var ChildObjNodeList;
    QKT_CHECK_HR(spIRepNodeOnProdStrucNode->GetDirectChildren(&ChildObjNodeList),
                 "spIRepNodeOnProdStrucNode->GetDirectChildren");
    QKT_ASSERT(ChildObjNodeList.Size() == 1);
    spIRepNodeOnPartNode = ChildObjNodeList[1];
    QKT_CHECK_VAR(spIRepNodeOnPartNode);
  }
  unsigned char bRepresentsPdmPartNode = 0;
  QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartNode(spIRepNodeOnPartNode, &bRepresentsPdmPartNode),
               "QKTRepTreeUtil::RepresentsPdmPartNode");
  // The search below relies on a part node: it tells the part's own branches from those of child
  // parts by looking at direct children.
  QKT_ASSERT(bRepresentsPdmPartNode);
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR(spIRepNodeOnPartNode->GetDirectChildren(&DirectChildren), "spIRepNodeOnPartNode->GetDirectChildren");
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnDirectChildNode(DirectChildren[i]);
    QKT_CHECK_VAR(spIRepNodeOnDirectChildNode);
    unsigned char bChildIsPartPartRelation = 0;
    QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartPartRelationNode(spIRepNodeOnDirectChildNode,
                                                                   &bChildIsPartPartRelation),
                 "QKTRepTreeUtil::RepresentsPdmPartPartRelationNode");
    // The files of child parts hang below the part-to-part relations; they are not this part's.
    if (bChildIsPartPartRelation) continue;
    CATListValCATBaseUnknown_var SubChildren;
    // The whole branch below the child is searched, so a file is found at whatever depth it hangs.
    // The direct child itself is not tested by the loop.
    QKT_CHECK_HR(spIRepNodeOnDirectChildNode->GetAllChildren(&SubChildren),
                 "spIRepNodeOnDirectChildNode->GetAllChildren");
    for (int j = 1; j <= SubChildren.Size(); ++j) {
      QKTIRepNode_var spIRepNodeOnSubChildNode(SubChildren[j]);
      QKT_CHECK_VAR(spIRepNodeOnSubChildNode);
      unsigned char bIsCatiaFile = 0;
      CATUnicodeString usSubChildFileName;
      QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNodeOnSubChildNode, &bIsCatiaFile,
                                                           &usSubChildFileName),
                   "QKTRepTreeUtil::RepresentsCatiaFileNode");
      // The names must be equal as strings. The same file can appear more than once, and each rep
      // node that shows it is kept.
      if (bIsCatiaFile && usSubChildFileName == usFileName) pCatiaFileRepNodes->Append(SubChildren[j]);
    }
  }
  QKT_RETURN_OK;
}

// Searches for the file below the product's places in the product structure. If these cannot be
// determined, it looks for a window that has the file as its root. A broken link or a product
// without a file name gives an empty list and success.
HRESULT QKTELinkToQktOnASMPRODUCT::GetCorrespondingCatiaFileRepNodes(CATListValCATBaseUnknown_var* pCatiaFileRepNodes) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::GetCorrespondingCatiaFileRepNodes", 0);
  QKT_ASSERT(pCatiaFileRepNodes != NULL);
  pCatiaFileRepNodes->RemoveAll();
  QKTIPsnNode_var spIPsnNodeOnThis(this);
  QKT_CHECK_VAR(spIPsnNodeOnThis);
  CATUnicodeString usNodeType, usFileName;
  QKT_CHECK_HR(spIPsnNodeOnThis->GetPsnNodeType(&usNodeType, &usFileName), "spIPsnNodeOnThis->GetPsnNodeType");
  if (usNodeType == usBROKENLINK || usFileName.IsNull()) QKT_RETURN_OK;

  CATListValCATBaseUnknown_var ProdStrucRepNodes;
  // The search for a file window depends on a failure, not on an empty result. If a window shows
  // the root part but the path leads nowhere in it, the list stays empty and no other window is
  // tried.
  if (FAILED(GetCorrespondingProdStrucRepNodes(&ProdStrucRepNodes, NULL))) {
    // No path or no window that shows the root part: the file may be the root of a PDM window.
    QKTRootRepNodeType RootKind = QKT_ROOT_REP_NODE_TYPE_CATIA_FILE;
    CATFrmWindow* pFrmWindow = NULL;
    CATListValCATBaseUnknown_var RootRepNodes;
    QKT_CHECK_HR(QKTVisUtil::GetQktWindowForHighlight(RootKind, usFileName, &pFrmWindow, &RootRepNodes),
                 "QKTVisUtil::GetQktWindowForHighlight");
    for (int i = 1; i <= RootRepNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNodeOnCurrentRootNode(RootRepNodes[i]);
      QKT_CHECK_VAR(spIRepNodeOnCurrentRootNode);
      pCatiaFileRepNodes->Append(RootRepNodes[i]);
    }
    QKT_RETURN_OK;
  }
  for (int i = 1; i <= ProdStrucRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnProdStrucNode(ProdStrucRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnProdStrucNode);
    CATListValCATBaseUnknown_var Related;
    // GetRelatedCatiaFileNodes empties the list it is given, so each place gets a list of its own.
    // Passing the result list directly would lose the files of the places before.
    QKT_CHECK_HR(GetRelatedCatiaFileNodes(spIRepNodeOnProdStrucNode, usFileName, &Related), "GetRelatedCatiaFileNodes");
    pCatiaFileRepNodes->Append(Related);
  }
  QKT_RETURN_OK;
}

// Highlights every place of the product that was found and makes the window current first if
// asked. Unlike the file variant in the file structure, it treats an empty result as a failure.
// The window is handed out only once a rep node has been highlighted.
HRESULT QKTELinkToQktOnASMPRODUCT::HighlightProdStrucNode(unsigned char bEmptyFirst, unsigned char bMakeCurrent,
                                                          CATFrmWindow** ppFrmWindowWhereHighlighted) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::HighlightProdStrucNode", 0);
  CATListValCATBaseUnknown_var ProdStrucRepNodes;
  // Must start as NULL, because GetCorrespondingProdStrucRepNodes fills in the window only then.
  CATFrmWindow* pFrmWindowWhereHighlighted = NULL;
  QKT_CHECK_HR(GetCorrespondingProdStrucRepNodes(&ProdStrucRepNodes, &pFrmWindowWhereHighlighted),
               "GetCorrespondingProdStrucRepNodes");
  // The search succeeds even when no root led to the product, so the empty list has to be caught
  // here.
  QKT_ASSERT(ProdStrucRepNodes.Size() > 0);
  if (bMakeCurrent)
    QKT_CHECK_HR(MakeCurrent(pFrmWindowWhereHighlighted,
                             "QKTELinkToQktOnASMPRODUCT::HighlightProdStrucNode -> pFrmWindowWhereHighlighted == NULL !"),
                 "CATFrmLayout::SetCurrentWindow");
  for (int i = 1; i <= ProdStrucRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnProdStrucNode(ProdStrucRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnProdStrucNode);
    unsigned char bIsRelation = 0;
    // A placed part comes as a relation and the root part as a part node. The answer decides
    // whether Highlight is told to go to the child.
    QKT_CHECK_HR(spIRepNodeOnProdStrucNode->RepresentsPdmRelNode(&bIsRelation, NULL),
                 "spIRepNodeOnProdStrucNode->RepresentsPdmRelNode");
    // The set is emptied at most once; a relation rep node highlights the child part below it.
    const unsigned char bEmpty = i == 1 ? bEmptyFirst : 0;
    const unsigned char bRelationChild = bIsRelation ? 1 : 0;
    QKT_CHECK_HR(spIRepNodeOnProdStrucNode->Highlight(bEmpty, bRelationChild), "spIRepNodeOnProdStrucNode->Highlight");
    if (ppFrmWindowWhereHighlighted) {
      *ppFrmWindowWhereHighlighted = pFrmWindowWhereHighlighted;
      if (!pFrmWindowWhereHighlighted)
        QKT_TRACE("QKTELinkToQktOnASMPRODUCT::HighlightProdStrucNode -> *ppFrmWindowWhereHighlighted == NULL !");
    }
    int containerId = 0;
    QKT_CHECK_HR(spIRepNodeOnProdStrucNode->GetContainerId(&containerId), "spIRepNodeOnProdStrucNode->GetContainerId");
    CATUnicodeString usDisplayString;
    QKT_CHECK_HR(spIRepNodeOnProdStrucNode->GetDisplayString(&usDisplayString),
                 "spIRepNodeOnProdStrucNode->GetDisplayString");
    QKT_TRACE("product structure node:[" + usDisplayString + "]: rep node container id:[" + HighlightNum(containerId) + "]");
  }
  QKT_RETURN_OK;
}

// Finds the file's rep nodes in one of two ways, depending on the structure the session uses, and
// then highlights them in one common loop. In the file structure a product that cannot be found is
// no error: the method returns success with nothing highlighted. An empty list also passes, since
// the loop then does nothing.
HRESULT QKTELinkToQktOnASMPRODUCT::HighlightCatiaFileNode(unsigned char bEmptyFirst, unsigned char bMakeCurrent,
                                                          CATFrmWindow** ppFrmWindowWhereHighlighted) {
  QKTDebugUtil debug("QKTELinkToQktOnASMPRODUCT::HighlightCatiaFileNode", 0);
  CATListValCATBaseUnknown_var CatiaFileRepNodes;
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    QKT_CHECK_HR(GetCorrespondingCatiaFileRepNodes(&CatiaFileRepNodes), "GetCorrespondingCatiaFileRepNodes");
  } else {
    CATIProduct_var spIProductOnThis(this);
    QKT_CHECK_VAR(spIProductOnThis);
    // The walk gets a smart pointer of its own, so the one on this product keeps its value.
    CATIProduct_var spIProductWalked = spIProductOnThis;  // moved up by the walk
    CATListValCATUnicodeString InstanceNames, PartNumbers;
    QKTIRepNode_var spIRepNodeOnRoot;
    // The walk fills instance names and part numbers side by side on the way to the root, and both
    // lists are needed for the way back down. A missing root rep node is handled like a failed
    // walk.
    if (FAILED(QKTVisUtil::GetPathToRootInstanceNames(spIProductWalked, &InstanceNames, &PartNumbers,
                                                      &spIRepNodeOnRoot)) ||
        !spIRepNodeOnRoot) {
      QKT_RETURN_OK;
    }
    // The number of instance names is passed along with the lists and tells the search how many
    // steps the path has.
    if (FAILED(QKTVisUtil::GetTargetChildFileNodes(spIRepNodeOnRoot, InstanceNames, PartNumbers, InstanceNames.Size(),
                                                   &CatiaFileRepNodes))) {
      QKT_RETURN_OK;
    }
    if (ppFrmWindowWhereHighlighted) {
      if (CatiaFileRepNodes.Size() > 0) {
        // The window is taken from the first rep node and stands for the whole list.
        QKTIRepNode_var spIRepNode(CatiaFileRepNodes[1]);
        QKT_CHECK_VAR(spIRepNode);
        if (FAILED(spIRepNode->GetFrmWindowPtr(ppFrmWindowWhereHighlighted))) {
              QKT_RETURN_OK;
        }
      }
      if (bMakeCurrent)
        QKT_CHECK_HR(MakeCurrent(*ppFrmWindowWhereHighlighted,
                                 "QKTELinkToQktOnASMPRODUCT::HighlightCatiaFileNode -> no window to make current"),
                     "CATFrmLayout::SetCurrentWindow");
    }
  }
  for (int i = 1; i <= CatiaFileRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnCatiaFileNode(CatiaFileRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnCatiaFileNode);
    // The set is emptied before the first rep node only, so that every rep node of the file
    // stays highlighted.
    const unsigned char bEmpty = i == 1 ? bEmptyFirst : 0;
    const unsigned char bRelationChild = 1;
    // The rep nodes are highlighted in list order, and a failure ends the loop, so those before it
    // stay highlighted.
    QKT_CHECK_HR(spIRepNodeOnCatiaFileNode->Highlight(bEmpty, bRelationChild), "spIRepNodeOnCatiaFileNode->Highlight");
    int containerId = 0;
    QKT_CHECK_HR(spIRepNodeOnCatiaFileNode->GetContainerId(&containerId), "spIRepNodeOnCatiaFileNode->GetContainerId");
    CATUnicodeString usDisplayString;
    QKT_CHECK_HR(spIRepNodeOnCatiaFileNode->GetDisplayString(&usDisplayString),
                 "spIRepNodeOnCatiaFileNode->GetDisplayString");
    QKT_TRACE("CATIA file node:[" + usDisplayString + "]: rep node container id:[" + HighlightNum(containerId) + "]");
  }
  QKT_RETURN_OK;
}
