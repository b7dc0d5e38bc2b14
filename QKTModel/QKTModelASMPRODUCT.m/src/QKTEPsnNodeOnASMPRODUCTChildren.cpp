// The children of a product-structure node: direct and all children with the special behaviour
// of CATIA nodes, the archive-root stop, the BOM filter and the removal of invalid nodes, and
// one child per distinct reference document.
#include <memory>
#include <unordered_set>

#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMsgCatalog.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTEPsnNodeOnASMPRODUCT.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPsnChildrenPass.h"
#include "QKTTraceUtil.h"

namespace {
// Collects the children of a node, either one level or the whole tree, as product nodes or as one
// node per distinct reference file. GetDirectChildren does the real work: it takes the host's
// children, applies the special behaviours, then the BOM filter, then the removal of invalid
// nodes. The recursive methods call it, or GetDirectReferenceChildNodes built on it, through each
// node's own interface and append to one shared list, which only the public entry methods empty.
// Results that involve no removal are kept in QKTPsnChildrenPass and looked up there first.
CATUnicodeString ChildNodeText(const CATBaseUnknown_var& spNode) {
  const unsigned char bBracket = 0;
  return QKTTraceUtil::GetNodeString(spNode, bBracket);
}
}  // namespace

HRESULT QKTEPsnNodeOnASMPRODUCT::GetDirectChildren(CATListValCATBaseUnknown_var* pDirectChildNodes,
                                                   const unsigned char& bConsiderSpecialBehavior,
                                                   const unsigned char& bStopAtArchiveRoot,
                                                   const QKTBomType& WantedBomType,
                                                   const unsigned char& bRemoveInvalidNodes) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetDirectChildren", 0);
  QKT_ASSERT(pDirectChildNodes != NULL);
  QKT_ASSERT(WantedBomType != QKT_BOM_TYPE_INVALID);
  // The list is emptied before the first early exit, so a successful return without further work
  // means that there are no children.
  pDirectChildNodes->RemoveAll();
  // Within a pass the children are worked out once per way of asking; an ask that removes invalid
  // nodes tells the user about them and is never kept.
  const CATBaseUnknown_var spThis(this);
  const int way = QKTPsnChildrenPass::Way(bConsiderSpecialBehavior, bStopAtArchiveRoot, static_cast<int>(WantedBomType));
  if (!bRemoveInvalidNodes) {
    if (const CATListValCATBaseUnknown_var* pKept = QKTPsnChildrenPass::Find(spThis, way)) {
      *pDirectChildNodes = *pKept;
      QKT_RETURN_OK;
    }
  }
  // An archive root is still listed as a child of its father, but with this flag it shows no
  // children of its own. A node whose root state cannot be determined is treated the same way: the
  // error is cleared and the empty list returned.
  if (bStopAtArchiveRoot) {
    unsigned char bIsRoot = 0;
    if (FAILED(IsDvzArchiveRoot(&bIsRoot, NULL))) {
      CATError::CATCleanLastError();
      QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetDirectChildren -> IsDvzArchiveRoot !");
      QKT_RETURN_OK;
    }
    if (bIsRoot) QKT_RETURN_OK;
  }
  unsigned char bIsOn = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState(&bIsOn),
               "QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState");
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  // The host hands over a list that the caller must delete. The unique_ptr does this on each way
  // out, including the returns inside the check macros.
  std::unique_ptr<CATListValCATBaseUnknown_var> pHostChildren(spIProductOnThis->GetChildren("CATIProduct"));
  if (!pHostChildren) QKT_RETURN_OK;
  // Both the global switch and the caller's flag must be on; otherwise the host's children are
  // taken over unfiltered.
  if (bIsOn && bConsiderSpecialBehavior) {
    for (int i = 1; i <= pHostChildren->Size(); ++i) {
      QKTIPsnNode_var spIPsnNodeOnChildNode((*pHostChildren)[i]);
      QKT_CHECK_VAR(spIPsnNodeOnChildNode);
      unsigned char bNeeds = 0;
      CATUnicodeString usBehavior;
      QKT_CHECK_HR(spIPsnNodeOnChildNode->NeedsSpecialBehavior(&bNeeds, &usBehavior),
                   "spIPsnNodeOnChildNode->NeedsSpecialBehavior");
      if (!bNeeds) {
        CATIProduct_var spIProductOnChildNode((*pHostChildren)[i]);
        QKT_CHECK_VAR(spIProductOnChildNode);
        pDirectChildNodes->Append(CATBaseUnknown_var(spIProductOnChildNode));
      } else if (usBehavior == usSKIP_NODE) {
        CATListValCATBaseUnknown_var GrandChildren;
        const unsigned char bYes = 1, bNo = 0;
        const QKTBomType All = QKT_BOM_TYPE_ALL;
        // A skipped child is replaced, at its own position, by its children. With host children A,
        // B and C, where B is skipped and has B1 and B2, the result is A, B1, B2, C. The nested
        // call considers special behaviour too, so a skipped node below B is dissolved in the same
        // way. It asks for all BOM types and no removal, because both filters run further down
        // over the combined list.
        QKT_CHECK_HR(spIPsnNodeOnChildNode->GetDirectChildren(&GrandChildren, bYes, bYes, All, bNo),
                     "spIPsnNodeOnChildNode->GetDirectChildren");
        pDirectChildNodes->Append(GrandChildren);
      }
      // "IgnoreNode": the child and everything below it are left out.
    }
  } else {
    for (int i = 1; i <= pHostChildren->Size(); ++i) pDirectChildNodes->Append((*pHostChildren)[i]);
  }
  if (WantedBomType != QKT_BOM_TYPE_ALL) {
    // Runs from the end because RemovePosition moves the later entries up by one. Removing entry 3
    // of 4 turns entry 4 into 3, which has already been checked; a forward loop would miss it.
    for (int i = pDirectChildNodes->Size(); i >= 1; --i) {
      QKTIPsnNode_var spIPsnNodeOnDirectChild((*pDirectChildNodes)[i]);
      QKT_CHECK_VAR(spIPsnNodeOnDirectChild);
      QKTBomType BomType = QKT_BOM_TYPE_INVALID;
      QKT_CHECK_HR(spIPsnNodeOnDirectChild->GetPdmBomInfo(&BomType), "spIPsnNodeOnDirectChild->GetPdmBomInfo");
      // Only the opposite type is removed. A child that reports neither BOM nor NONBOM passes both
      // filters.
      if ((WantedBomType == QKT_BOM_TYPE_BOM && BomType == QKT_BOM_TYPE_NONBOM) ||
          (WantedBomType == QKT_BOM_TYPE_NONBOM && BomType == QKT_BOM_TYPE_BOM))
        pDirectChildNodes->RemovePosition(i);
    }
  }
  // Kept after the BOM filter, which is possible because the wanted BOM type is part of the way
  // under which the list is stored.
  if (!bRemoveInvalidNodes) QKTPsnChildrenPass::Keep(spThis, way, *pDirectChildNodes);
  if (bRemoveInvalidNodes) {
    for (int i = pDirectChildNodes->Size(); i >= 1; --i) {
      QKTIPsnNode_var spIPsnNodeOnDirectChild((*pDirectChildNodes)[i]);
      CATUnicodeString usNodeType;
      // A node without the interface, or one whose type cannot be read, counts as invalid just
      // like the two listed types.
      const bool bKnown = !!spIPsnNodeOnDirectChild && SUCCEEDED(spIPsnNodeOnDirectChild->GetPsnNodeType(&usNodeType, NULL));
      if (bKnown && usNodeType != usEMBCOMP && usNodeType != usBROKENLINK) continue;
      // Clears what a failed GetPsnNodeType may have left, so that it does not surface later as
      // the error of another step.
      CATError::CATCleanLastError();
      // The node type serves as the message key, so the user sees the catalog's text for it; the
      // last argument is the default when the key is not found.
      const CATUnicodeString usDisplay =
          CATMsgCatalog::BuildMessage("QKTUserMessages", usNodeType.ConvertToChar(), NULL, 0, "");
      CATError* pWarning = QKTMessageUtil::IgnoredInvalidNodeWarning(ChildNodeText((*pDirectChildNodes)[i]), usDisplay);
      const HRESULT hr = QKTGlobVarsUtil::AddMessageToInfoListDialog(pWarning);
      if (pWarning) pWarning->Release();
      // Failing to show the warning does not save the node: the failure is traced and cleared, and
      // the node is removed all the same.
      if (FAILED(hr)) {
        QKT_CHECK_HR_TRACE(hr, "QKTGlobVarsUtil::AddMessageToInfoListDialog");
        CATError::CATCleanLastError();
      }
      QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetDirectChildren -> node type is [" + usNodeType +
                "] -> invalid -> ignoring it !");
      pDirectChildNodes->RemovePosition(i);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTEPsnNodeOnASMPRODUCT::GetAllChildren(CATListValCATBaseUnknown_var* pAllChildNodes,
                                                const unsigned char& bConsiderSpecialBehavior,
                                                const unsigned char& bStopAtArchiveRoot,
                                                const QKTBomType& WantedBomType,
                                                const unsigned char& bRemoveInvalidNodes,
                                                const unsigned char& bCheckInstanceNames) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetAllChildren", 0);
  QKT_ASSERT(pAllChildNodes != NULL);
  // Emptied here and not in the recursion, which appends to this same list at each level. The node
  // itself is not part of the result, only what lies below it.
  pAllChildNodes->RemoveAll();
  QKTIPsnNode_var spIPsnNodeOnThis(this);
  QKT_CHECK_VAR(spIPsnNodeOnThis);
  QKT_CHECK_HR(RecursiveGetAllChildren(spIPsnNodeOnThis, pAllChildNodes, bConsiderSpecialBehavior, bStopAtArchiveRoot,
                                       WantedBomType, bRemoveInvalidNodes, bCheckInstanceNames),
               "RecursiveGetAllChildren");
  QKT_RETURN_OK;
}

HRESULT QKTEPsnNodeOnASMPRODUCT::RecursiveGetAllChildren(const QKTIPsnNode_var& spIPsnNode,
                                                         CATListValCATBaseUnknown_var* pAllChildNodes,
                                                         const unsigned char& bConsiderSpecialBehavior,
                                                         const unsigned char& bStopAtArchiveRoot,
                                                         const QKTBomType& WantedBomType,
                                                         const unsigned char& bRemoveInvalidNodes,
                                                         const unsigned char& bCheckInstanceNames) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::RecursiveGetAllChildren", 0);
  QKT_CHECK_VAR(spIPsnNode);
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR(spIPsnNode->GetDirectChildren(&DirectChildren, bConsiderSpecialBehavior, bStopAtArchiveRoot,
                                             WantedBomType, bRemoveInvalidNodes),
               "spIPsnNode->GetDirectChildren");
  // Names are compared among the children of one father only, so the same instance name under two
  // different fathers is accepted. The check comes before the descent, so a duplicate at this
  // level is found before anything below it is visited.
  if (bCheckInstanceNames) {
    std::unordered_set<std::string> Seen;
    for (int i = 1; i <= DirectChildren.Size(); ++i) {
      CATIProduct_var spIProductOnChildNode(DirectChildren[i]);
      QKT_CHECK_VAR(spIProductOnChildNode);
      CATUnicodeString usName;
      if (FAILED(spIProductOnChildNode->GetPrdInstanceName(usName))) {
        CATError::CATCleanLastError();
        QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::RecursiveGetAllChildren -> spIProductOnChildNode->GetPrdInstanceName !");
        // A child whose name cannot be read takes no part in the comparison but stays among the
        // children.
        continue;
      }
      // The second member of the insert result is false when the name was already in the set. For
      // "Bolt.1", "Bolt.2", "Bolt.1" the first two are new and the third goes on to the error
      // below.
      if (Seen.insert(usName.StdString()).second) continue;
      CATError* pError = QKTMessageUtil::InstanceNameOccursMoreThanOnce(ChildNodeText(CATBaseUnknown_var(spIPsnNode)), usName);
      QKT_ASSERT(pError != NULL);
      const HRESULT hr = QKTGlobVarsUtil::AddErrorToInfoListDialog(pError->GetNLSMessage());
      if (FAILED(hr)) {
        // The error object is still held here, so it is released before leaving with the dialog's
        // failure; otherwise it goes to QKT_RETURN_ERROR.
        pError->Release();
        QKT_CHECK_HR(hr, "QKTGlobVarsUtil::AddErrorToInfoListDialog");
      }
      QKT_RETURN_ERROR(pError);
    }
  }
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    QKTIPsnNode_var spIPsnNodeOnDirectChild(DirectChildren[i]);
    QKT_CHECK_VAR(spIPsnNodeOnDirectChild);
    QKT_CHECK_HR(RecursiveGetAllChildren(spIPsnNodeOnDirectChild, pAllChildNodes, bConsiderSpecialBehavior,
                                         bStopAtArchiveRoot, WantedBomType, bRemoveInvalidNodes, bCheckInstanceNames),
                 "RecursiveGetAllChildren");
  }
  // Appending after the descent puts children ahead of their fathers. If this node has A and B,
  // and A has A1, the call for A adds A1, the call for B adds nothing, and then A and B follow:
  // A1, A, B. Callers that rely on this order would break if the append moved above the loop.
  pAllChildNodes->Append(DirectChildren);
  QKT_RETURN_OK;
}

HRESULT QKTEPsnNodeOnASMPRODUCT::GetDirectReferenceChildNodes(CATListValCATBaseUnknown_var* pDirectReferenceChildNodes,
                                                              const QKTBomType& WantedBomType,
                                                              CATListValCATUnicodeString* pReferenceFileNames) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetDirectReferenceChildNodes", 0);
  QKT_ASSERT(pDirectReferenceChildNodes != NULL);
  pDirectReferenceChildNodes->RemoveAll();
  if (pReferenceFileNames) pReferenceFileNames->RemoveAll();
  CATListValCATBaseUnknown_var DirectChildren;
  const unsigned char bYes = 1, bNo = 0;
  // Special behaviour and the archive stop are always on here. Invalid nodes are not removed, so
  // no warnings appear and the list kept in the pass can be used.
  QKT_CHECK_HR(GetDirectChildren(&DirectChildren, bYes, bYes, WantedBomType, bNo), "GetDirectChildren");
  CATListValCATUnicodeString Names;
  std::unordered_set<std::string> Seen;
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    CATIProduct_var spIProductOnCurrentChildNode(DirectChildren[i]);
    QKT_CHECK_VAR(spIProductOnCurrentChildNode);
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductOnCurrentChildNode, &usFileName),
                 "QKTFileUtil::GetReferenceFileName");
    // The first child with a given reference file stands for all later ones. Children on
    // a.CATPart, b.CATPart and a.CATPart give two nodes, the first and the second.
    if (!Seen.insert(usFileName.StdString()).second) continue;
    // Name and node are appended in the same step, so position i of both lists belongs to the same
    // child.
    Names.Append(usFileName);
    pDirectReferenceChildNodes->Append(DirectChildren[i]);
  }
  if (pReferenceFileNames) pReferenceFileNames->Append(Names);
  QKT_RETURN_OK;
}

HRESULT QKTEPsnNodeOnASMPRODUCT::GetAllReferenceChildNodes(CATListValCATBaseUnknown_var* pAllReferenceChildNodes,
                                                           const QKTBomType& WantedBomType,
                                                           CATListValCATUnicodeString* pReferenceFileNames) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetAllReferenceChildNodes", 0);
  QKT_ASSERT(pAllReferenceChildNodes != NULL);
  pAllReferenceChildNodes->RemoveAll();
  // As with the nodes, the names are emptied only at this entry, since the recursion adds to them
  // level by level.
  if (pReferenceFileNames) pReferenceFileNames->RemoveAll();
  QKTIPsnNode_var spIPsnNodeOnThis(this);
  QKT_CHECK_VAR(spIPsnNodeOnThis);
  QKT_CHECK_HR(RecursiveGetAllReferenceChildNodes(spIPsnNodeOnThis, pAllReferenceChildNodes, WantedBomType,
                                                  pReferenceFileNames),
               "RecursiveGetAllReferenceChildNodes");
  QKT_RETURN_OK;
}

HRESULT QKTEPsnNodeOnASMPRODUCT::RecursiveGetAllReferenceChildNodes(
    const QKTIPsnNode_var& spIPsnNode, CATListValCATBaseUnknown_var* pAllReferenceChildNodes,
    const QKTBomType& WantedBomType, CATListValCATUnicodeString* pReferenceFileNames) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::RecursiveGetAllReferenceChildNodes", 0);
  QKT_CHECK_VAR(spIPsnNode);
  CATListValCATBaseUnknown_var DirectChildren;
  // NULL is passed for the names because the called method empties the list it is given, which
  // would wipe the names gathered so far. They are collected again further down.
  QKT_CHECK_HR(spIPsnNode->GetDirectReferenceChildNodes(&DirectChildren, WantedBomType, NULL),
               "spIPsnNode->GetDirectReferenceChildNodes");
  // Duplicates are dropped per father only. A file used under two different fathers appears twice
  // in the result, and what lies below it is walked both times.
  for (int i = 1; i <= DirectChildren.Size(); ++i) {
    QKTIPsnNode_var spIPsnNodeOnDirectChild(DirectChildren[i]);
    QKT_CHECK_VAR(spIPsnNodeOnDirectChild);
    QKT_CHECK_HR(RecursiveGetAllReferenceChildNodes(spIPsnNodeOnDirectChild, pAllReferenceChildNodes, WantedBomType,
                                                    pReferenceFileNames),
                 "RecursiveGetAllReferenceChildNodes");
  }
  pAllReferenceChildNodes->Append(DirectChildren);
  // The names follow in the same order as the nodes just appended, and the levels below have
  // already added theirs, so both lists stay in step. With A and B here and A1 below A, the nodes
  // are A1, A, B and the names are those of A1, A, B.
  if (pReferenceFileNames) {
    for (int i = 1; i <= DirectChildren.Size(); ++i) {
      CATIProduct_var spIProductOnCurrentChildNode(DirectChildren[i]);
      QKT_CHECK_VAR(spIProductOnCurrentChildNode);
      CATUnicodeString usFileName;
      QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductOnCurrentChildNode, &usFileName),
                   "QKTFileUtil::GetReferenceFileName");
      pReferenceFileNames->Append(usFileName);
    }
  }
  QKT_RETURN_OK;
}
