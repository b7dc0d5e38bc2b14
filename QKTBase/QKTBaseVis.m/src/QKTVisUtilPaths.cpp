// Instance-name paths between CATIA file rep nodes of PDM windows and products of CATIA
// windows: the walks up to an anchor on the other side, and the walk back down.
#include "CATBaseUnknown.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTArchiveUtil.h"
#include "QKTBomType.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTRepTreeUtil.h"
#include "QKTStringUtil.h"
#include "QKTTraceUtil.h"
#include "QKTVisUtil.h"

namespace {
// The "CatiaPartNumber" of the right object of the relation that a PDM node shows.
HRESULT RightObjectPartNumber(const QKTIPdmNode_var& spIPdmNodeOnRelation, CATUnicodeString* pusPartNumber,
                              bool ibChildRelation) {
  // The flag does not change the result: both branches test this same handler, just under a
  // different name for the child and the parent relation.
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnRelation);
  if (ibChildRelation) {
    QKTIPdmRelNode_var& spIPdmRelNodeOnChildRel = spIPdmRelNode;
    QKT_CHECK_VAR(spIPdmRelNodeOnChildRel);
  } else {
    QKTIPdmRelNode_var& spIPdmRelNodeOnParentRel = spIPdmRelNode;
    QKT_CHECK_VAR(spIPdmRelNodeOnParentRel);
  }
  // The part number belongs to the object and not to the relation, so the way leads from the
  // relation to its right object and from there to that object's PDM node.
  QKTIPdmObjNode_var spIPdmObjNodeOnRight;
  QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "GetRightObject");
  QKTIPdmNode_var spIPdmNodeOnRightObject(spIPdmObjNodeOnRight);
  QKT_CHECK_VAR(spIPdmNodeOnRightObject);
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnRightObject, pusPartNumber, 0, 0),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  QKT_RETURN_OK;
}

HRESULT PdmNodeOf(const QKTIRepNode_var& spIRepNode, QKTIPdmNode_var* pspIPdmNode) {
  // The found flag is required by the call but not evaluated; the check of the handler decides
  // whether there is a node.
  unsigned char bFound = 0;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(pspIPdmNode, 0, &bFound), "GetPdmNode");
  QKTIPdmNode_var& spIPdmNode = *pspIPdmNode;
  QKT_CHECK_VAR(spIPdmNode);
  QKT_RETURN_OK;
}

// Whether the part numbers of a wanted and a found child agree (either empty: they do), with the
// trace of the side.
bool PartNumbersAgree(const CATUnicodeString& iusWanted, const CATUnicodeString& iusFound, const char* iSide) {
  // With one side empty the instance name alone decides the match, and no trace line is written.
  if (iusWanted.IsNull() || iusFound.IsNull()) return true;
  const CATUnicodeString usPrefix =
      CATUnicodeString("QKTVisUtil::GetDirectChildNodesHavingInstanceName(") + iSide + ") -> ";
  if (iusWanted != iusFound) {
    QKT_TRACE(usPrefix + "different part numbers (" + iusWanted + ") and (" + iusFound + "), not adding child node.");
    return false;
  }
  QKT_TRACE(usPrefix + "same part number (" + iusWanted + ")");
  return true;
}

// The level a walk down an instance-name path stands on must lie on the path; the part numbers
// run parallel to the instance names, so a shorter list is a broken path.
HRESULT CheckPathLevel(const CATListValCATUnicodeString& iPathToRootInstanceNames,
                       const CATListValCATUnicodeString& iPathToRootPartNumbers, int CurrentIndex) {
  // Levels count from 1, the target, up to the size of the list. For a path of three names the
  // levels 1 to 3 pass, and 0 or 4 fail. The checks stand before the trace because it already
  // reads the entry at this level.
  QKT_ASSERT(CurrentIndex > 0);
  QKT_ASSERT(CurrentIndex <= iPathToRootInstanceNames.Size());
  QKT_ASSERT(iPathToRootPartNumbers.Size() >= CurrentIndex);
  QKT_TRACE("QKTVisUtil::GetTargetChildFileNodes -> CurrentIndex:" + QKTStringUtil::IntText(CurrentIndex) +
            ", current instance name:[" + iPathToRootInstanceNames[CurrentIndex] + "]");
  QKT_RETURN_OK;
}

// Levels 2 and above of the walk down, alike for products and rep nodes: the direct children
// with the next level's instance name and part number are the targets at level 2; above it the
// walk goes on in each of them.
template <class NodeVar>
HRESULT WalkDownBelow(const NodeVar& spNode, const CATListValCATUnicodeString& iPathToRootInstanceNames,
                      const CATListValCATUnicodeString& iPathToRootPartNumbers, int CurrentIndex,
                      CATListValCATBaseUnknown_var* pTargetChildNodes) {
  // spNode stands on level CurrentIndex, so its children are matched against the entry one below.
  // With the names [Bolt.1, Sub.1, Root] and a start at level 3, the children called Sub.1 are
  // sought first; from each of them the walk continues at level 2 and collects the children called
  // Bolt.1.
  CATListValCATBaseUnknown_var ChildNodes;
  QKT_CHECK_HR(QKTVisUtil::GetDirectChildNodesHavingInstanceName(spNode, iPathToRootInstanceNames[CurrentIndex - 1],
                                                                 iPathToRootPartNumbers[CurrentIndex - 1], &ChildNodes),
               "QKTVisUtil::GetDirectChildNodesHavingInstanceName");
  // The walk ends here and does not step down to level 1, since that level is meant for a path
  // with a single entry: for rep nodes it compares a part number, while the entry of a child holds
  // an instance name.
  if (CurrentIndex == 2) {
    pTargetChildNodes->Append(ChildNodes);
    QKT_TRACE("-> Index == 2, adding child nodes and returning.");
    QKT_RETURN_OK;
  }
  // More than one child can match, so every matching branch is followed and all targets gather in
  // the same list. If none matches, the walk succeeds and adds nothing.
  for (int i = 1; i <= ChildNodes.Size(); ++i) {
    NodeVar spChildNode(ChildNodes[i]);
    QKT_CHECK_VAR(spChildNode);
    // The type of the handler selects the overload for products or for rep nodes, which comes back
    // to this template while the level is above 1.
    QKT_CHECK_HR(QKTVisUtil::GetTargetChildFileNodes(spChildNode, iPathToRootInstanceNames, iPathToRootPartNumbers,
                                                     CurrentIndex - 1, pTargetChildNodes),
                 "QKTVisUtil::GetTargetChildFileNodes");
  }
  QKT_RETURN_OK;
}
}  // namespace

HRESULT QKTVisUtil::GetPathToRootInstanceNames(QKTIRepNode_var& spIRepNodeOnFileObj,
                                               CATListValCATUnicodeString* pPathToRootInstanceNames,
                                               CATListValCATUnicodeString* pPathToRootPartNumbers,
                                               CATIProduct_var* pspIProductOnRootNode) {
  QKTDebugUtil debug("QKTVisUtil::GetPathToRootInstanceNames", 0);
  QKT_CHECK_VAR(spIRepNodeOnFileObj);
  QKT_ASSERT(pPathToRootInstanceNames != NULL);
  QKT_ASSERT(pPathToRootPartNumbers != NULL);
  QKT_ASSERT(pspIProductOnRootNode != NULL);
  pPathToRootInstanceNames->RemoveAll();
  pPathToRootPartNumbers->RemoveAll();
  // Runs parallel to the two output lists and stays local; it serves to look up the documents in
  // the second half.
  CATListValCATUnicodeString PathToRootFileNames;

  // Up through the relation rep nodes: each level gives its file name, the instance name of the
  // relation above it and the part number of that relation's right object.
  QKTIRepNode_var spIRepNodeOnParentRel;
  // A start node without a parent is itself the top: the loop is skipped and the path consists of
  // its part number alone.
  HRESULT hrParent = spIRepNodeOnFileObj->GetParent(&spIRepNodeOnParentRel);
  while (SUCCEEDED(hrParent) && !!spIRepNodeOnParentRel) {
    unsigned char bRepresentsCatiaFileNode = 0;
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNodeOnFileObj, &bRepresentsCatiaFileNode, &usFileName),
                 "QKTRepTreeUtil::RepresentsCatiaFileNode");
    QKT_ASSERT(bRepresentsCatiaFileNode);
    // The file name is recorded before the instance name is known. If the climb breaks off below,
    // this list is one entry longer than the other two, and that is how the size check notices it.
    PathToRootFileNames.Append(usFileName);

    QKTIPdmNode_var spIPdmNodeOnParentRel;
    QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnParentRel, &spIPdmNodeOnParentRel), "GetPdmNode");
    CATUnicodeString usInstanceName;
    // A relation without instance name ends the climb; the size check below then fails the walk.
    if (FAILED(QKTInfoUtil::GetCatiaInstanceNameFromPdm(spIPdmNodeOnParentRel, &usInstanceName, 0))) break;
    pPathToRootInstanceNames->Append(usInstanceName);
    CATUnicodeString usPartNumber;
    QKT_CHECK_HR(RightObjectPartNumber(spIPdmNodeOnParentRel, &usPartNumber, false), "GetRightObject");
    pPathToRootPartNumbers->Append(usPartNumber);

    // Object and relation nodes alternate in the tree, so each level takes two steps up: to the
    // relation, and from there to the object above it.
    QKTIRepNode_var spIRepNodeAbove;
    QKT_CHECK_HR(spIRepNodeOnParentRel->GetParent(&spIRepNodeAbove), "GetParent");
    spIRepNodeOnFileObj = spIRepNodeAbove;
    QKT_CHECK_VAR(spIRepNodeOnFileObj);
    // Cleared so that the loop condition judges what the next GetParent delivers and not the
    // relation of the level just finished.
    spIRepNodeOnParentRel = NULL_var;
    hrParent = spIRepNodeOnFileObj->GetParent(&spIRepNodeOnParentRel);
  }
  // After a break at the second level there are two file names but one instance name. The output
  // lists are emptied first so that the caller gets no partial path; the repeated comparison then
  // fails for certain, because at least one file name is present.
  if (pPathToRootInstanceNames->Size() != PathToRootFileNames.Size()) {
    QKT_TRACE("QKTVisUtil::GetPathToRootInstanceNames -> pPathToRootInstanceNames->Size():[" +
              QKTStringUtil::IntText(pPathToRootInstanceNames->Size()) + "], PathToRootFileNames.Size():[" +
              QKTStringUtil::IntText(PathToRootFileNames.Size()) + "]");
    pPathToRootInstanceNames->RemoveAll();
    pPathToRootPartNumbers->RemoveAll();
    QKT_ASSERT(pPathToRootInstanceNames->Size() == PathToRootFileNames.Size());
  }

  // The top of the walk: its part number stands in both lists.
  unsigned char bRepresentsCatiaFileNode = 0;
  // The top has no relation above it and so no instance name to read, which is why it is handled
  // after the loop.
  CATUnicodeString usTopFileName;
  QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNodeOnFileObj, &bRepresentsCatiaFileNode, &usTopFileName),
               "QKTRepTreeUtil::RepresentsCatiaFileNode");
  QKT_ASSERT(bRepresentsCatiaFileNode);
  PathToRootFileNames.Append(usTopFileName);
  QKTIPdmNode_var spIPdmNodeOnTop;
  QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnFileObj, &spIPdmNodeOnTop), "GetPdmNode");
  CATUnicodeString usTopPartNumber;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnTop, &usTopPartNumber, 0, 0),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  pPathToRootInstanceNames->Append(usTopPartNumber);
  pPathToRootPartNumbers->Append(usTopPartNumber);

  // Below an archive top every level looks for the archive's root document.
  unsigned char bIsArchive = 0;
  QKT_CHECK_HR(QKTArchiveUtil::IsArchiveNode(spIPdmNodeOnTop, &bIsArchive), "QKTArchiveUtil::IsArchiveNode");
  CATUnicodeString usArchiveRootFileName;
  if (bIsArchive)
    QKT_CHECK_HR(QKTArchiveUtil::GetRootFileName(spIPdmNodeOnTop, &usArchiveRootFileName),
                 "QKTArchiveUtil::GetRootFileName");

  // From the top down: the first level whose document is open is the anchor.
  for (int k = pPathToRootInstanceNames->Size(); k >= 1; --k) {
    // Counting down keeps the indexes valid: entry k is the last one whenever it is removed.
    QKT_TRACE("QKTVisUtil::GetPathToRootInstanceNames -> trying filename [" + PathToRootFileNames[k] + "]");
    CATUnicodeString usExMapFilePath;
    // With an archive top the path does not depend on k. If the archive's root document is open,
    // the first try already finds it and the path keeps its full length.
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(bIsArchive ? usArchiveRootFileName : PathToRootFileNames[k],
                                                  &usExMapFilePath),
                 "QKTFileUtil::CreateExMapFilePath");
    CATDocument* pDoc = NULL;
    if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(usExMapFilePath, pDoc)) && pDoc != NULL) {
      CATIProduct_var spIProductOnRoot;
      // A document without a root product counts as a miss, and the search goes on one level
      // further down.
      if (SUCCEEDED(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spIProductOnRoot))) {
        QKT_TRACE("QKTVisUtil::GetPathToRootInstanceNames -> found root product, returning");
        *pspIProductOnRootNode = spIProductOnRoot;
        QKT_CHECK_VAR(*pspIProductOnRootNode);
        QKT_RETURN_OK;
      }
      QKT_TRACE("QKTVisUtil::GetPathToRootInstanceNames -> no root product");
    } else {
      QKT_TRACE("QKTVisUtil::GetPathToRootInstanceNames -> no document");
    }
    // The three lists are cut together, or names, part numbers and files would no longer belong to
    // the same level.
    pPathToRootInstanceNames->RemovePosition(k);
    pPathToRootPartNumbers->RemovePosition(k);
    PathToRootFileNames.RemovePosition(k);
  }
  // No level has an open document. Both output lists are empty by now and the product handler has
  // not been set.
  QKT_RETURN_FAIL;
}

// The counterpart for products: climbs through the father products and then looks from the top
// down for a level that a PDM window shows. The order of the lists is the same, with the start
// product first and the anchor last. Here too the caller's handler is moved and ends on the
// topmost product.
HRESULT QKTVisUtil::GetPathToRootInstanceNames(CATIProduct_var& spIProduct,
                                               CATListValCATUnicodeString* pPathToRootInstanceNames,
                                               CATListValCATUnicodeString* pPathToRootPartNumbers,
                                               QKTIRepNode_var* pspIRepNodeOnRootNode) {
  QKTDebugUtil debug("QKTVisUtil::GetPathToRootInstanceNames", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pPathToRootInstanceNames != NULL);
  QKT_ASSERT(pPathToRootPartNumbers != NULL);
  QKT_ASSERT(pspIRepNodeOnRootNode != NULL);
  pPathToRootInstanceNames->RemoveAll();
  pPathToRootPartNumbers->RemoveAll();
  CATListValCATUnicodeString PathToRootFileNames;

  // The loop records a product before it asks for the father, so the path has at least one entry.
  for (;;) {
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProduct, &usFileName), "QKTFileUtil::GetReferenceFileName");
    PathToRootFileNames.Append(usFileName);
    const CATUnicodeString usPartNumber = spIProduct->GetPartNumber();
    CATUnicodeString usInstanceName;
    // A product without an instance name, such as a root, is entered with its part number. This
    // fits the walk down on the PDM side, which at level 1 compares the part number of the rep
    // node with this entry.
    if (FAILED(spIProduct->GetPrdInstanceName(usInstanceName)) || usInstanceName.IsNull()) usInstanceName = usPartNumber;
    pPathToRootInstanceNames->Append(usInstanceName);
    pPathToRootPartNumbers->Append(usPartNumber);

    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    CATIProduct_var spIProductOnFather;
    // A failed call and an empty father both mean that the top is reached; neither is reported as
    // an error.
    if (FAILED(spIPsnNode->GetFatherProduct(&spIProductOnFather, 1)) || !spIProductOnFather) break;
    spIProduct = spIProductOnFather;
  }
  QKT_ASSERT(pPathToRootInstanceNames->Size() == PathToRootFileNames.Size());

  for (int k = pPathToRootInstanceNames->Size(); k >= 1; --k) {
    QKT_TRACE("QKTVisUtil::GetPathToRootInstanceNames -> trying filename [" + PathToRootFileNames[k] + "]");
    CATFrmWindow* pQktFrmWindow = NULL;
    CATListValCATBaseUnknown_var RootRepNodes;
    const QKTRootRepNodeType RootType = QKT_ROOT_REP_NODE_TYPE_CATIA_FILE;
    // Any failure means that no PDM window shows this level: the next level down is tried.
    const HRESULT hr = GetQktWindowForHighlight(RootType, PathToRootFileNames[k], &pQktFrmWindow, &RootRepNodes);
    // All three conditions are needed, since the call may succeed without delivering a window or a
    // root node. Of several root nodes the first is taken as the anchor.
    if (SUCCEEDED(hr) && pQktFrmWindow != NULL && RootRepNodes.Size() > 0) {
      QKT_TRACE("QKTVisUtil::GetPathToRootInstanceNames -> found root product, returning");
      *pspIRepNodeOnRootNode = RootRepNodes[1];
      // The list holds general handlers, so the assignment yields null if the node does not offer
      // the QKTIRepNode interface.
      QKT_CHECK_VAR(*pspIRepNodeOnRootNode);
      QKT_RETURN_OK;
    }
    QKT_TRACE("QKTVisUtil::GetPathToRootInstanceNames -> no QKT window");
    pPathToRootInstanceNames->RemovePosition(k);
    pPathToRootPartNumbers->RemovePosition(k);
    PathToRootFileNames.RemovePosition(k);
  }
  // No window shows any level of the path; both output lists have been emptied entry by entry.
  QKT_RETURN_FAIL;
}

// Adds the direct children of a product that match in instance name and part number. The output
// list is not cleared, so hits are added to what it already holds; finding none is a success.
HRESULT QKTVisUtil::GetDirectChildNodesHavingInstanceName(const CATIProduct_var& spIProduct,
                                                          const CATUnicodeString& iusInstanceName,
                                                          const CATUnicodeString& iusPartNumber,
                                                          CATListValCATBaseUnknown_var* pDirectPsnChildNodes) {
  QKTDebugUtil debug("QKTVisUtil::GetDirectChildNodesHavingInstanceName", 0);
  QKT_CHECK_VAR(spIProduct);
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  QKT_ASSERT(pDirectPsnChildNodes != NULL);
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR(spIPsnNode->GetDirectChildren(&DirectChildren, 1, 1, QKT_BOM_TYPE_ALL, 0), "GetDirectChildren");
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    CATIProduct_var spIProductOnChildNode(DirectChildren[i]);
    QKT_CHECK_VAR(spIProductOnChildNode);
    CATUnicodeString usChildInstanceName;
    QKT_CHECK_HR(spIProductOnChildNode->GetPrdInstanceName(usChildInstanceName), "GetPrdInstanceName");
    // A child product without an instance name fails the whole call, even if other children would
    // match. The overload for rep nodes skips a child whose name cannot be read.
    QKT_ASSERT(!usChildInstanceName.IsNull());
    if (usChildInstanceName != iusInstanceName) continue;
    // The part number is asked for only after the instance name has matched, so other children
    // cost no further call and leave no trace line.
    if (PartNumbersAgree(iusPartNumber, spIProductOnChildNode->GetPartNumber(), "PSN"))
      pDirectPsnChildNodes->Append(DirectChildren[i]);
  }
  QKT_RETURN_OK;
}

// The same search among rep nodes. The instance name is read from the relation node of a child and
// the part number from that relation's right object, but what goes into the result is the child's
// object node.
HRESULT QKTVisUtil::GetDirectChildNodesHavingInstanceName(const QKTIRepNode_var& spIRepNodeOnFileObj,
                                                          const CATUnicodeString& iusInstanceName,
                                                          const CATUnicodeString& iusPartNumber,
                                                          CATListValCATBaseUnknown_var* pDirectRepChildNodes) {
  QKTDebugUtil debug("QKTVisUtil::GetDirectChildNodesHavingInstanceName", 0);
  QKT_CHECK_VAR(spIRepNodeOnFileObj);
  QKT_ASSERT(pDirectRepChildNodes != NULL);
  CATListValCATBaseUnknown_var RelRepNodes, ObjRepNodes;
  QKT_CHECK_HR(spIRepNodeOnFileObj->GetDirectChildren(&RelRepNodes, &ObjRepNodes), "GetDirectChildren");
  // Entry i of one list belongs to entry i of the other, and the loop relies on this pairing when
  // it reads the name from one and returns the node from the other.
  QKT_ASSERT(RelRepNodes.Size() == ObjRepNodes.Size());
  for (int i = 1; i <= RelRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnChildFileRel(RelRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnChildFileRel);
    QKTIRepNode_var spIRepNodeOnChildFileObj(ObjRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnChildFileObj);
    QKTIPdmNode_var spIPdmNodeOnChildRel;
    QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnChildFileRel, &spIPdmNodeOnChildRel), "GetPdmNode");
    CATUnicodeString usChildInstanceName;
    // A relation without a readable instance name cannot match and is passed over, so it does not
    // spoil the search among its siblings.
    if (FAILED(QKTInfoUtil::GetCatiaInstanceNameFromPdm(spIPdmNodeOnChildRel, &usChildInstanceName, 0))) {
      // The display string is fetched just for the trace, so this work is left out when debugging
      // is off.
      if (QKTDebugUtil::GetDebugStatus()) {
        CATUnicodeString usText;
        (void)spIRepNodeOnChildFileRel->GetDisplayString(&usText);  // the text only labels the trace line
        QKT_TRACE("QKTVisUtil::GetDirectChildNodesHavingInstanceName -> no instance name in relation " + usText +
                  ", continuing.");
      }
      continue;
    }
    if (usChildInstanceName != iusInstanceName) continue;
    CATUnicodeString usChildPartNumber;
    // This is reached for children with the right instance name alone; unlike a missing name, a
    // failure here ends the search.
    QKT_CHECK_HR(RightObjectPartNumber(spIPdmNodeOnChildRel, &usChildPartNumber, true), "GetRightObject");
    if (PartNumbersAgree(iusPartNumber, usChildPartNumber, "QKT")) pDirectRepChildNodes->Append(ObjRepNodes[i]);
  }
  QKT_RETURN_OK;
}

// Walks from an anchor product down to the targets at entry 1 of the path. The product must be the
// one that level CurrentIndex stands for, because above level 1 its own name is not compared; a
// start at the anchor therefore uses the size of the path lists. The target list is not cleared,
// which lets the recursive calls gather their hits in it.
HRESULT QKTVisUtil::GetTargetChildFileNodes(const CATIProduct_var& spIProduct,
                                            const CATListValCATUnicodeString& iPathToRootInstanceNames,
                                            const CATListValCATUnicodeString& iPathToRootPartNumbers,
                                            int CurrentIndex, CATListValCATBaseUnknown_var* pTargetPsnChildNodes) {
  QKTDebugUtil debug("QKTVisUtil::GetTargetChildFileNodes", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pTargetPsnChildNodes != NULL);
  QKT_CHECK_HR(CheckPathLevel(iPathToRootInstanceNames, iPathToRootPartNumbers, CurrentIndex), "CheckPathLevel");
  if (QKTDebugUtil::GetDebugStatus()) (void)QKTTraceUtil::PrintPsnAttributes(spIProduct);  // trace only

  // The path has one entry, so the anchor itself is the target, provided that its instance name
  // agrees. A different name is no error; the list just stays as it was.
  if (CurrentIndex == 1) {
    CATUnicodeString usInstanceName;
    QKT_CHECK_HR(spIProduct->GetPrdInstanceName(usInstanceName), "GetPrdInstanceName");
    QKT_ASSERT(!usInstanceName.IsNull());
    if (usInstanceName == iPathToRootInstanceNames[1]) pTargetPsnChildNodes->Append(spIProduct);
    QKT_TRACE("-> Index == 1, adding this node and returning.");
    QKT_RETURN_OK;
  }
  return WalkDownBelow(spIProduct, iPathToRootInstanceNames, iPathToRootPartNumbers, CurrentIndex,
                       pTargetPsnChildNodes);
}

// The same walk for rep nodes, with the same conditions on the start level and the target list. It
// differs from the overload for products at level 1 alone.
HRESULT QKTVisUtil::GetTargetChildFileNodes(const QKTIRepNode_var& spIRepNodeOnFileObj,
                                            const CATListValCATUnicodeString& iPathToRootInstanceNames,
                                            const CATListValCATUnicodeString& iPathToRootPartNumbers,
                                            int CurrentIndex, CATListValCATBaseUnknown_var* pTargetQktRepChildNodes) {
  QKTDebugUtil debug("QKTVisUtil::GetTargetChildFileNodes", 0);
  QKT_CHECK_VAR(spIRepNodeOnFileObj);
  QKT_ASSERT(pTargetQktRepChildNodes != NULL);
  QKT_CHECK_HR(CheckPathLevel(iPathToRootInstanceNames, iPathToRootPartNumbers, CurrentIndex), "CheckPathLevel");
  if (QKTDebugUtil::GetDebugStatus()) (void)QKTTraceUtil::PrintDisplayString(spIRepNodeOnFileObj);  // trace only

  // An object rep node has no instance name of its own, as that belongs to the relation above it.
  // Its part number is compared with the instance name entry, which holds a part number too when
  // the path was built from a product without an instance name.
  if (CurrentIndex == 1) {
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnFileObj, &spIPdmNode), "GetPdmNode");
    CATUnicodeString usPartNumber;
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usPartNumber, 0, 0),
                 "QKTInfoUtil::GetCatiaPartNumberFromPdm");
    if (usPartNumber == iPathToRootInstanceNames[1]) pTargetQktRepChildNodes->Append(spIRepNodeOnFileObj);
    QKT_TRACE("-> Index == 1, adding this node and returning.");
    QKT_RETURN_OK;
  }
  return WalkDownBelow(spIRepNodeOnFileObj, iPathToRootInstanceNames, iPathToRootPartNumbers, CurrentIndex,
                       pTargetQktRepChildNodes);
}

// Treats the end of the list as the top of the stack, so the string appended last comes out first.
// On a path list that is the entry nearest to the root: [Bolt.1, Sub.1, Root] yields Root and
// keeps the other two.
HRESULT QKTVisUtil::PopFromStack(CATListValCATUnicodeString* pStack, CATUnicodeString* pPoppedString) {
  QKTDebugUtil debug("QKTVisUtil::PopFromStack", 0);
  QKT_ASSERT(pStack != NULL);
  QKT_ASSERT(pPoppedString != NULL);
  const int Size = pStack->Size();
  // An empty stack is a failure and not an empty result, so a loop that pops must test the size
  // first. The output string is not changed in that case.
  QKT_ASSERT(Size > 0);
  *pPoppedString = (*pStack)[Size];
  // The entry is removed after it has been copied out, since its position is no longer valid
  // afterwards.
  pStack->RemovePosition(Size);
  QKT_RETURN_OK;
}
