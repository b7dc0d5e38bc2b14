// The search of the products that correspond to a rep node in the BOM part structure: the path
// of part numbers and instance names from the root part of the rep tree, the loaded document to
// search in, and the walk down the product structure.
#include "QKTELinkToPsnOnRepNode.h"

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTBomType.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTArchiveUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTPartInstanceInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnChildrenPass.h"
#include "QKTRepTreeUtil.h"
#include "QKTTraceUtil.h"

QKTELinkToPsnOnRepNode::QKTELinkToPsnOnRepNode() = default;
QKTELinkToPsnOnRepNode::~QKTELinkToPsnOnRepNode() = default;

namespace {
// BuildFromNum fills an existing string and gives nothing back to chain, so the number is wrapped
// here to fit into a trace expression.
CATUnicodeString LinkNum(int iValue) {
  CATUnicodeString usText;
  usText.BuildFromNum(iValue);
  return usText;
}
}  // namespace

// Climbs two levels per round, from a part over the relation node above it to the parent part.
// Each entry pairs the parent's part number with the instance names on the relation below it. For
// a root part A holding B as B.1, and B holding C as C.1, a start at C collects (B, C.1) and then
// (A, B.1), and the caller gets A before B. The start part has no entry of its own, so a start at
// the root part succeeds with nothing appended.
HRESULT QKTELinkToPsnOnRepNode::GetPathToRootPartInstanceInfo(
    const QKTILinkToPsn_var& spILinkToPsnOnPartNode, CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList,
    CATUnicodeString* pusPartNumber) {
  QKTDebugUtil debug("QKTELinkToPsnOnRepNode::GetPathToRootPartInstanceInfo", 0);
  QKT_CHECK_VAR(spILinkToPsnOnPartNode);
  QKT_ASSERT(pPathToRootPartInstanceInfoList);
  QKTIRepNode_var spIRepNodeOnCurrentObjNode(spILinkToPsnOnPartNode);
  QKT_CHECK_VAR(spIRepNodeOnCurrentObjNode);

  // The name of the attribute is itself a session setting and has to be read first. A failure to
  // read the setting ends the method, while a failure to read the attribute does not.
  if (pusPartNumber) {
    CATUnicodeString usAttrName;
    QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER, &usAttrName, 1),
                 "QKTPdmSessionUtil::GetPdmSessionStringAttrValue");
    // The own part number is only informative: a node without it still has its path.
    QKT_CHECK_HR_TRACE(spIRepNodeOnCurrentObjNode->GetPdmNodeAttributeValue(usAttrName, pusPartNumber),
                       "spIRepNodeOnCurrentObjNode->GetPdmNodeAttributeValue");
    const unsigned char bBracket = 0;
    QKT_TRACE("QKTELinkToPsnOnRepNode::GetPathToRootPartInstanceInfo -> " +
              QKTTraceUtil::GetNodeString(CATBaseUnknown_var(spIRepNodeOnCurrentObjNode), bBracket) +
              ": part number attribute:[" + usAttrName + "] -> [" + *pusPartNumber + "]");
  }

  // Collected bottom-up; the caller receives nothing unless the whole path is found.
  CATListValQKTPartInstanceInfo BottomUp;
  // Stands on a part node at the start of each round; the relation node in between is only passed
  // through.
  QKTIRepNode_var spIRepNodeOnCurrent = spIRepNodeOnCurrentObjNode;
  for (;;) {
    QKTIRepNode_var spIRepNodeOnParentRelNode;
    // A failing GetParent and an empty parent both count as the top of the tree, which is the
    // normal end of the climb.
    if (FAILED(spIRepNodeOnCurrent->GetParent(&spIRepNodeOnParentRelNode)) || !spIRepNodeOnParentRelNode) break;
    unsigned char bIsPartPartRelation = 0;
    QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartPartRelationNode(spIRepNodeOnParentRelNode, &bIsPartPartRelation),
                 "QKTRepTreeUtil::RepresentsPdmPartPartRelationNode");
    // A parent of another kind fails the whole path instead of ending it. A path cut off here
    // would look to the caller like one that begins at the root part.
    if (!bIsPartPartRelation) QKT_RETURN_FAIL;
    QKTIRepNode_var spIRepNodeOnParentPartObjNode;
    QKT_CHECK_HR(spIRepNodeOnParentRelNode->GetParent(&spIRepNodeOnParentPartObjNode),
                 "spIRepNodeOnParentRelNode->GetParent");
    unsigned char bIsPart = 0;
    QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartNode(spIRepNodeOnParentPartObjNode, &bIsPart),
                 "QKTRepTreeUtil::RepresentsPdmPartNode");
    // Relations and parts have to alternate on the way up, because an entry needs the relation's
    // instance names and the part number above it.
    if (!bIsPart) QKT_RETURN_FAIL;

    QKTIPdmNode_var spIPdmNodeOnRelation;
    QKT_CHECK_HR(spIRepNodeOnParentRelNode->GetPdmNode(&spIPdmNodeOnRelation, 1, NULL),
                 "spIRepNodeOnParentRelNode->GetPdmNode");
    unsigned char bDefined = 0;
    QKT_CHECK_HR(QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(spIPdmNodeOnRelation, &bDefined),
                 "QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined");
    // Without instance names the walk down in GetTargetPsnNodes could not tell which children to
    // follow, so the path is given up.
    if (!bDefined) QKT_RETURN_FAIL;
    // One relation can carry several instance names. They stay together in one entry, and the walk
    // down then follows every child that bears one of them.
    CATListValCATUnicodeString InstanceNames;
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spIPdmNodeOnRelation, &InstanceNames),
                 "QKTInfoUtil::GetCatiaInstanceNameListFromPdm");

    QKTIPdmNode_var spIPdmNodeOnParentPart;
    QKT_CHECK_HR(spIRepNodeOnParentPartObjNode->GetPdmNode(&spIPdmNodeOnParentPart, 1, NULL),
                 "spIRepNodeOnParentPartObjNode->GetPdmNode");
    bDefined = 0;
    QKT_CHECK_HR(QKTInfoUtil::CatiaPartNumberFromPdmIsDefined(spIPdmNodeOnParentPart, &bDefined),
                 "QKTInfoUtil::CatiaPartNumberFromPdmIsDefined");
    // The part number is compared with the loaded products later on, so a parent without one makes
    // the path useless.
    if (!bDefined) QKT_RETURN_FAIL;
    CATUnicodeString usParentPartNumber;
    const unsigned char bFallBack = 0, bReport = 1;
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnParentPart, &usParentPartNumber, bFallBack, bReport),
                 "QKTInfoUtil::GetCatiaPartNumberFromPdm");

    // The two halves come from different nodes: the number belongs to the parent part, the names
    // to its children on the path.
    QKTPartInstanceInfo Entry;
    Entry.SetInstanceInfo(usParentPartNumber, InstanceNames);
    BottomUp.Append(Entry);
    spIRepNodeOnCurrent = spIRepNodeOnParentPartObjNode;
  }
  // The lists count from 1, so the reversal runs from Size() down to 1 and does nothing for an
  // empty list. It comes after the last possible failure, which keeps half a path out of the
  // caller's list.
  for (int i = BottomUp.Size(); i >= 1; --i) pPathToRootPartInstanceInfoList->Append(BottomUp[i]);
  QKT_RETURN_OK;
}

// Steps to the parent before the first test, so the given node itself is never the answer.
// Reaching the top without meeting a part is a failure, and the output is written only when a part
// is found.
HRESULT QKTELinkToPsnOnRepNode::GetCorrespondingPdmPartNode(const QKTILinkToPsn_var& spILinkToPsnOnCatiaFileNode,
                                                            QKTILinkToPsn_var* pspILinkToPsnOnPdmPartNode) {
  QKTDebugUtil debug("QKTELinkToPsnOnRepNode::GetCorrespondingPdmPartNode", 0);
  QKT_CHECK_VAR(spILinkToPsnOnCatiaFileNode);
  QKT_ASSERT(pspILinkToPsnOnPdmPartNode);
  QKTIRepNode_var spIRepNodeOnCurrentNode(spILinkToPsnOnCatiaFileNode);
  QKT_CHECK_VAR(spIRepNodeOnCurrentNode);
  for (;;) {
    QKTIRepNode_var spIRepNodeOnParent;
    if (FAILED(spIRepNodeOnCurrentNode->GetParent(&spIRepNodeOnParent)) || !spIRepNodeOnParent) QKT_RETURN_FAIL;
    spIRepNodeOnCurrentNode = spIRepNodeOnParent;
    unsigned char bIsPart = 0;
    QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartNode(spIRepNodeOnCurrentNode, &bIsPart),
                 "QKTRepTreeUtil::RepresentsPdmPartNode");
    if (bIsPart) {
      *pspILinkToPsnOnPdmPartNode = spIRepNodeOnCurrentNode;
      // The assignment converts from one interface to another and leaves an empty handler when the
      // node does not offer QKTILinkToPsn, hence the check after it.
      QKT_CHECK_VAR(*pspILinkToPsnOnPdmPartNode);
      QKT_RETURN_OK;
    }
  }
}

// Reduces this node to a part node and leaves the climb to the overload above. A relation node is
// replaced by its child, a part is used directly, and a CATIA file goes through its nearest part
// ancestor; other nodes fail. The file name is filled before the ancestor is looked for, so it can
// be set even when the method fails. GetMostAppropriatePsnDocumentInSession relies on that.
HRESULT QKTELinkToPsnOnRepNode::GetPathToRootPartInstanceInfo(
    CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList, CATUnicodeString* pusPartNumber,
    CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTELinkToPsnOnRepNode::GetPathToRootPartInstanceInfo", 0);
  QKT_ASSERT(pPathToRootPartInstanceInfoList != NULL);
  QKTIRepNode_var spIRepNodeOnThis(this);
  QKT_CHECK_VAR(spIRepNodeOnThis);

  // The rep node of a part-to-part relation stands for its child part.
  QKTIRepNode_var spIRepNodeConsidered = spIRepNodeOnThis;
  unsigned char bIsPartPartRelation = 0;
  QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartPartRelationNode(spIRepNodeOnThis, &bIsPartPartRelation),
               "QKTRepTreeUtil::RepresentsPdmPartPartRelationNode");
  if (bIsPartPartRelation) {
    CATListValCATBaseUnknown_var Children;
    QKT_CHECK_HR(spIRepNodeOnThis->GetDirectChildren(&Children), "spIRepNodeOnThis->GetDirectChildren");
    // With no child or with several there is no single part the relation could stand for.
    if (Children.Size() != 1) QKT_RETURN_FAIL;
    spIRepNodeConsidered = Children[1];
    QKT_CHECK_VAR(spIRepNodeConsidered);
  }

  unsigned char bIsPart = 0;
  QKT_CHECK_HR(QKTRepTreeUtil::RepresentsPdmPartNode(spIRepNodeConsidered, &bIsPart),
               "QKTRepTreeUtil::RepresentsPdmPartNode");
  // For a part the file name is left untouched. A caller that passed an empty string thus keeps it
  // empty, and GetTargetPsnNodes then accepts the product at the end of the path without comparing
  // files.
  if (bIsPart) {
    QKTILinkToPsn_var spILinkToPsnOnThis(spIRepNodeConsidered);
    QKT_CHECK_VAR(spILinkToPsnOnThis);
    return GetPathToRootPartInstanceInfo(spILinkToPsnOnThis, pPathToRootPartInstanceInfoList, pusPartNumber);
  }

  unsigned char bIsCatiaFile = 0;
  QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNodeConsidered, &bIsCatiaFile),
               "QKTRepTreeUtil::RepresentsCatiaFileNode");
  if (!bIsCatiaFile) QKT_RETURN_FAIL;

  QKTIRepNode_var spIRepNodeOnCatiaFileNode = spIRepNodeConsidered;
  QKT_CHECK_VAR(spIRepNodeOnCatiaFileNode);
  // Keep this ahead of the search for the part: the file name is what remains to work with when no
  // path can be found.
  if (pusFileName) {
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNodeOnCatiaFileNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnCatiaFileNode->GetPdmNode");
    QKTIPdmObjNode_var spIPdmObjNodeOnCatiaFileNode(spIPdmNode);
    QKT_CHECK_VAR(spIPdmObjNodeOnCatiaFileNode);
    CATUnicodeString usCatiaDocType;
    QKT_CHECK_HR(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spIPdmObjNodeOnCatiaFileNode, NULL, &usCatiaDocType, NULL,
                                                              NULL, NULL),
                 "QKTPdmGraphUtil::GetCatiaFileNodeInformation");
    // The document type decides where the name comes from, so it has to be known before either of
    // the two calls.
    if (usCatiaDocType == usDVZARCHIVE) {
      // An archive is matched by the document at its root.
      QKT_CHECK_HR(QKTArchiveUtil::GetRootFileName(spIPdmNode, pusFileName), "QKTArchiveUtil::GetRootFileName");
    } else {
      QKT_CHECK_HR(QKTFileUtil::GetFileName(spIRepNodeOnCatiaFileNode, pusFileName), "QKTFileUtil::GetFileName");
    }
  }
  QKTILinkToPsn_var spILinkToPsnOnCatiaFileNode(spIRepNodeOnCatiaFileNode);
  QKTILinkToPsn_var spILinkToPsnOnPartNode;
  // The handler is passed on unchecked because GetCorrespondingPdmPartNode checks it on entry.
  if (FAILED(GetCorrespondingPdmPartNode(spILinkToPsnOnCatiaFileNode, &spILinkToPsnOnPartNode))) QKT_RETURN_FAIL;
  return GetPathToRootPartInstanceInfo(spILinkToPsnOnPartNode, pPathToRootPartInstanceInfoList, pusPartNumber);
}

// Tries the ancestors from the root part downwards, then the node's own part. If A, B and C form
// the path and only B is loaded, the result is the root product of B with the entries B and C.
// When no path exists at all, the file's own document is tried instead.
HRESULT QKTELinkToPsnOnRepNode::GetMostAppropriatePsnDocumentInSession(
    CATIProduct_var* pspIProductOnDocRootProduct, CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList,
    CATUnicodeString* pusFileName) {
  QKTDebugUtil debug("QKTELinkToPsnOnRepNode::GetMostAppropriatePsnDocumentInSession", 0);
  QKT_ASSERT(pspIProductOnDocRootProduct != NULL);
  QKT_ASSERT(pPathToRootPartInstanceInfoList != NULL);
  // Two of the successful ways out append nothing, and for them the empty list is part of the
  // answer: the search then starts and ends at the root product.
  pPathToRootPartInstanceInfoList->RemoveAll();

  CATListValQKTPartInstanceInfo Path;
  CATUnicodeString usOwnPartNumber;
  // The path is collected in a local list because the caller's list may receive only a part of it.
  if (FAILED(GetPathToRootPartInstanceInfo(&Path, &usOwnPartNumber, pusFileName))) {
    // Without a path only the file's own document, open from the exchange map, can serve.
    if (!pusFileName || pusFileName->IsNull()) QKT_RETURN_FAIL;
    CATUnicodeString usExMapPath;
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(*pusFileName, &usExMapPath), "QKTFileUtil::CreateExMapFilePath");
    CATDocument* pDocument = NULL;
    // Only a document that is already in the session is accepted; nothing is loaded for the
    // search.
    if (FAILED(CATDocumentServices::GetDocumentInSession(usExMapPath, pDocument)) || !pDocument) QKT_RETURN_FAIL;
    CATIProduct_var spIProductOnRoot;
    if (FAILED(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spIProductOnRoot)) || !spIProductOnRoot)
      QKT_RETURN_FAIL;
    *pspIProductOnDocRootProduct = spIProductOnRoot;
    QKT_CHECK_VAR(*pspIProductOnDocRootProduct);
    QKT_RETURN_OK;
  }

  // The topmost ancestor whose document is loaded; the path is cut to start at its root.
  for (int i = 1; i <= Path.Size(); ++i) {
    CATUnicodeString usPartNumber;
    CATListValCATUnicodeString InstanceNames;
    (void)Path[i].GetInstanceInfo(&usPartNumber, &InstanceNames);  // a given pointer never fails
    CATIProduct_var spIProductOnRoot;
    // An ancestor that is not loaded is no error, the loop simply goes on to the next one below
    // it.
    if (SUCCEEDED(QKTDocUtil::GetPsnDocumentInSession(usPartNumber, &spIProductOnRoot)) && !!spIProductOnRoot) {
      *pspIProductOnDocRootProduct = spIProductOnRoot;
      QKT_CHECK_VAR(*pspIProductOnDocRootProduct);
      // Entries above i describe products outside this document and are dropped. Entry i itself
      // has to stay, since GetTargetPsnNodes first compares the root product's part number with
      // it.
      for (int j = i; j <= Path.Size(); ++j) pPathToRootPartInstanceInfoList->Append(Path[j]);
      QKT_RETURN_OK;
    }
  }
  CATIProduct_var spIProductOnRoot;
  // The node's own part is not an entry of the path and gets its turn last. The number may be
  // empty, because reading it is allowed to fail.
  if (usOwnPartNumber.IsNull() || FAILED(QKTDocUtil::GetPsnDocumentInSession(usOwnPartNumber, &spIProductOnRoot)) ||
      !spIProductOnRoot)
    QKT_RETURN_FAIL;
  *pspIProductOnDocRootProduct = spIProductOnRoot;
  QKT_CHECK_VAR(*pspIProductOnDocRootProduct);
  QKT_RETURN_OK;
}

// Uses up one path entry per level of recursion and branches when several children match. With the
// path (A; B.1, B.2), (B; C.1) and a start at A with index 1, both B.1 and B.2 are entered with
// index 2 and C.1 below each with index 3. That is past the size of 2, so both C.1 products are
// candidates. With an empty path the start product is the candidate at once.
HRESULT QKTELinkToPsnOnRepNode::GetTargetPsnNodes(const CATIProduct_var& spIProductOnCurrentPsnNode,
                                                  const CATListValQKTPartInstanceInfo& PathToRootPartInstanceInfoList,
                                                  int instanceInfoIndex,
                                                  CATListValCATBaseUnknown_var* pCorrespondingPsnNodes,
                                                  const CATUnicodeString& usFileName) {
  QKTDebugUtil debug("QKTELinkToPsnOnRepNode::GetTargetPsnNodes", 0);
  QKT_CHECK_VAR(spIProductOnCurrentPsnNode);
  QKT_ASSERT(pCorrespondingPsnNodes != NULL);
  // Shared by the listing of direct children, the lookup by name and the listing of all children,
  // so that the three see the product structure in the same way.
  const unsigned char bConsiderSpecialBehavior = 1, bStopAtArchiveRoot = 1, bRemoveInvalidNodes = 0;
  const QKTBomType WantedBomType = QKT_BOM_TYPE_ALL;

  if (PathToRootPartInstanceInfoList.Size() > 0 && instanceInfoIndex <= PathToRootPartInstanceInfoList.Size()) {
    CATUnicodeString usExpectedParentPartNumber;
    CATListValCATUnicodeString InstanceNames;
    (void)PathToRootPartInstanceInfoList[instanceInfoIndex].GetInstanceInfo(&usExpectedParentPartNumber,
                                                                           &InstanceNames);  // never fails
    const CATUnicodeString usCurrentParentPartNumber = spIProductOnCurrentPsnNode->GetPartNumber();
    // Instance names are compared as plain text and say nothing about the part behind them. This
    // test confirms that the product reached is the part the entry describes.
    if (usCurrentParentPartNumber != usExpectedParentPartNumber) {
      QKT_TRACE("QKTELinkToPsnOnRepNode::GetTargetPsnNodes -> InstanceInfoIndex:" + LinkNum(instanceInfoIndex) +
                ", usCurrentParentPartNumber:[" + usCurrentParentPartNumber + "] !=  usExpectedParentPartNumber:[" +
                usExpectedParentPartNumber + "] -> returning unsuccessfully");
      QKT_RETURN_FAIL;
    }
    QKTIPsnNode_var spIPsnNodeOnCurrentPsnParentNode(spIProductOnCurrentPsnNode);
    QKT_CHECK_VAR(spIPsnNodeOnCurrentPsnParentNode);
    CATListValCATBaseUnknown_var DirectChildren;
    QKT_CHECK_HR(spIPsnNodeOnCurrentPsnParentNode->GetDirectChildren(&DirectChildren, bConsiderSpecialBehavior,
                                                                     bStopAtArchiveRoot, WantedBomType,
                                                                     bRemoveInvalidNodes),
                 "spIPsnNodeOnCurrentPsnParentNode->GetDirectChildren");
    // Within a pass the children kept are looked up by instance name; else each is looked at.
    CATListValCATBaseUnknown_var CorrectChildren;
    // Built from the same options as the GetDirectChildren call above, so a change to one has to
    // be made to the other.
    const int way = QKTPsnChildrenPass::Way(bConsiderSpecialBehavior, bStopAtArchiveRoot, static_cast<int>(WantedBomType));
    if (!QKTPsnChildrenPass::FindNamed(CATBaseUnknown_var(spIProductOnCurrentPsnNode), way, InstanceNames,
                                       &CorrectChildren)) {
      for (int i = 1; i <= DirectChildren.Size(); ++i) {
        CATIProduct_var spIProductOnDirectChild(DirectChildren[i]);
        QKT_CHECK_VAR(spIProductOnDirectChild);
        CATUnicodeString usInstanceName;
        QKT_CHECK_HR(spIProductOnDirectChild->GetPrdInstanceName(usInstanceName),
                     "spIProductOnDirectChild->GetPrdInstanceName");
        // Locate answers the position counted from 1, and 0 when the name is not in the list.
        if (InstanceNames.Locate(usInstanceName) > 0) CorrectChildren.Append(DirectChildren[i]);
      }
    }
    // A branch that breaks off before the end of the path counts as a failure, not as an empty
    // result.
    if (CorrectChildren.Size() == 0) {
      QKT_TRACE("QKTELinkToPsnOnRepNode::GetTargetPsnNodes -> no PSN child nodes found for these instance names:");
      QKTTraceUtil::PrintStringList(InstanceNames);
      QKT_RETURN_FAIL;
    }
    for (int i = 1; i <= CorrectChildren.Size(); ++i) {
      CATIProduct_var spIProductOnCorrectChild(CorrectChildren[i]);
      QKT_CHECK_VAR(spIProductOnCorrectChild);
      // A failure below ends the search here too, while products appended by earlier branches stay
      // in the list. CorrespondingPsnNodesExist therefore collects into a list of its own and
      // drops it on failure.
      QKT_CHECK_HR(GetTargetPsnNodes(spIProductOnCorrectChild, PathToRootPartInstanceInfoList, instanceInfoIndex + 1,
                                     pCorrespondingPsnNodes, usFileName),
                   "GetTargetPsnNodes");
    }
    QKT_RETURN_OK;
  }

  // The end of the path: the current product is the main product.
  if (usFileName.IsNull()) {
    // With no file to compare, the place in the structure alone decides.
    pCorrespondingPsnNodes->Append(CATBaseUnknown_var(spIProductOnCurrentPsnNode));
    QKT_RETURN_OK;
  }
  CATUnicodeString usReferenceFileName;
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductOnCurrentPsnNode, &usReferenceFileName),
               "QKTFileUtil::GetReferenceFileName");
  // An empty reference name never counts as a match. When the main product itself refers to the
  // file, the products below it are not searched.
  if (!usReferenceFileName.IsNull() && usReferenceFileName == usFileName) {
    pCorrespondingPsnNodes->Append(CATBaseUnknown_var(spIProductOnCurrentPsnNode));
    QKT_RETURN_OK;
  }
  QKTIPsnNode_var spIPsnNodeOnMainPsnNode(spIProductOnCurrentPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnMainPsnNode);
  CATListValCATBaseUnknown_var AllChildren;
  const unsigned char bCheckInstanceNames = 0;
  QKT_CHECK_HR(spIPsnNodeOnMainPsnNode->GetAllChildren(&AllChildren, bConsiderSpecialBehavior, bStopAtArchiveRoot,
                                                       WantedBomType, bRemoveInvalidNodes, bCheckInstanceNames),
               "spIPsnNodeOnMainPsnNode->GetAllChildren");
  // Several children may refer to the same file, and each of them is appended. If none does, the
  // method still succeeds, so a caller has to look at the size of the list.
  for (int i = 1; i <= AllChildren.Size(); ++i) {
    CATIProduct_var spIProductOnChildNode(AllChildren[i]);
    QKT_CHECK_VAR(spIProductOnChildNode);
    // The check inside is the throwing kind so that a failure lands in the handler below and costs
    // only this child; a returning check would end the whole loop.
    CATTry {
      CATUnicodeString usChildFileName;
      QKT_CHECK_HR_THROW(QKTFileUtil::GetReferenceFileName(spIProductOnChildNode, &usChildFileName),
                         "QKTFileUtil::GetReferenceFileName");
      if (!usChildFileName.IsNull() && usChildFileName == usFileName) pCorrespondingPsnNodes->Append(AllChildren[i]);
    }
    CATCatch(CATError, pError) {
      // A child whose document cannot be determined is passed over; the error pool owns the error.
      QKT_TRACE("QKTELinkToPsnOnRepNode::GetTargetPsnNodes -> could not process child node " + LinkNum(i) + ":" +
                pError->GetNLSMessage());
    }
    CATEndTry;
  }
  QKT_RETURN_OK;
}
