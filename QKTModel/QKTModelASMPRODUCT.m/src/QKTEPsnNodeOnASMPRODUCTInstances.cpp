// Child instance tracking (the child instances a product had when it was loaded against the
// ones it has now) and the node-type command headers of a product's context sub-menu.
#include <unordered_set>

#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTEPsnNodeOnASMPRODUCT.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncUtil.h"

// Remembers which child instances each product had at load and later tells which were added or
// removed, and also builds the command headers for choosing a PDM node type. A child is
// represented by a text made of parent part number and instance name. The save methods walk down
// the tree and store these texts per part number in g_QKTLoadManager;
// CheckCurrentChildInstanceInfoLists fetches them and has them compared with the present children.
// Saving must therefore come before checking. The command header part shares no state with this
// and depends on the PDM system, the file type and the PDM nodes around the product.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetCurrentDirectChildInstanceInfoStrings(
    CATListValCATUnicodeString* pDirectChildInstanceInfoStrings, CATListValCATBaseUnknown_var* pDirectChildNodes,
    const unsigned char& bBomChildrenOnly) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetCurrentDirectChildInstanceInfoStrings", 0);
  QKT_ASSERT(pDirectChildInstanceInfoStrings != NULL);
  pDirectChildInstanceInfoStrings->RemoveAll();
  if (pDirectChildNodes) pDirectChildNodes->RemoveAll();
  CATListValCATBaseUnknown_var Children;
  const unsigned char bNo = 0, bYes = 1;
  // The caller chooses between BOM children and all children. The save methods ask for all of
  // them, the check passes on the choice of its own caller.
  const QKTBomType BomType = bBomChildrenOnly ? QKT_BOM_TYPE_BOM : QKT_BOM_TYPE_ALL;
  QKT_CHECK_HR(GetDirectChildren(&Children, bNo, bYes, BomType, bNo), "GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    CATIProduct_var spIProductOnChildNode(Children[i]);
    QKT_CHECK_VAR(spIProductOnChildNode);
    // The text joins both parts with a slash: instance "Wheel.2" under part number "ASM-1" becomes
    // "ASM-1/Wheel.2". The record, the comparison and the relation lookup in the load manager all
    // use this form, so it must stay the same in all three.
    CATUnicodeString usParentPartNumber, usInstanceName;
    QKT_CHECK_HR(QKTPsnInstanceAttributes(spIProductOnChildNode, &usParentPartNumber, &usInstanceName),
                 "QKTPsnTreeUtil::GetInstanceAttributes");
    pDirectChildInstanceInfoStrings->Append(usParentPartNumber + "/" + usInstanceName);
    if (pDirectChildNodes) pDirectChildNodes->Append(Children[i]);
  }
  // Both lists run in parallel, and CompareChildInstanceInfoStrings relies on entry i of one
  // belonging to entry i of the other.
  if (pDirectChildNodes) QKT_ASSERT(pDirectChildNodes->Size() == pDirectChildInstanceInfoStrings->Size());
  QKT_RETURN_OK;
}

// Leaves the record of a part number alone once the load manager reports its child names as
// processed.
HRESULT QKTEPsnNodeOnASMPRODUCT::SaveCurrentChildInstanceInfoStrings() {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::SaveCurrentChildInstanceInfoStrings", 0);
  return SaveChildInstanceInfoStrings(ChildRecordMode::UnlessProcessed);
}

// Rewrites the record of this product in any case. Products below it are then recorded only if
// they have no record and are not yet processed, so their earlier state is not lost.
HRESULT QKTEPsnNodeOnASMPRODUCT::ReplaceCurrentChildInstanceInfoStrings() {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::ReplaceCurrentChildInstanceInfoStrings", 0);
  return SaveChildInstanceInfoStrings(ChildRecordMode::Always);
}

// Records this product if the mode permits, then calls itself for each child. The walk ends at
// nodes that are not a CATProduct and at products without a part number, since records are stored
// by part number.
HRESULT QKTEPsnNodeOnASMPRODUCT::SaveChildInstanceInfoStrings(ChildRecordMode iMode) {
  CATUnicodeString usNodeType;
  QKT_CHECK_HR(GetPsnNodeType(&usNodeType, NULL), "GetPsnNodeType");
  if (usNodeType != usCATPRODUCT) QKT_RETURN_OK;
  CATListValCATUnicodeString Infos;
  CATListValCATBaseUnknown_var Nodes;
  const unsigned char bAll = 0;
  QKT_CHECK_HR(GetCurrentDirectChildInstanceInfoStrings(&Infos, &Nodes, bAll), "GetCurrentDirectChildInstanceInfoStrings");
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  const CATUnicodeString usPartNumber = spIProductOnThis->GetPartNumber();
  if (usPartNumber.IsNull()) QKT_RETURN_OK;
  // bKeep set to 1 means that the existing record stays. Always skips both queries,
  // UnlessProcessed asks the first, and UnlessRecorded asks the second as well if the first did
  // not already say keep.
  unsigned char bKeep = 0;
  if (iMode != ChildRecordMode::Always)
    QKT_CHECK_HR(g_QKTLoadManager.ChildInstanceNamesAreProcessed(usPartNumber, &bKeep),
                 "g_QKTLoadManager.ChildInstanceNamesAreProcessed");
  if (!bKeep && iMode == ChildRecordMode::UnlessRecorded)
    QKT_CHECK_HR(g_QKTLoadManager.ChildInstanceInfosAreRecorded(usPartNumber, &bKeep),
                 "g_QKTLoadManager.ChildInstanceInfosAreRecorded");
  if (!bKeep) {
    // A document that a structure load keeps with unsaved changes holds the user's work: its
    // children without a PDM relation are the user's additions, which the next update is to
    // send, so the record holds only the children the PDM knows.
    unsigned char bKeptByLoad = 0;
    // A product without a reference cannot be asked about remembered changes; bKeptByLoad stays 0
    // and all its children are recorded.
    const CATIProduct_var spIProductOnReference = spIProductOnThis->GetReferenceProduct();
    if (!!spIProductOnReference)
      QKT_CHECK_HR(QKTSyncUtil::HoldsRememberedUnsavedChanges(spIProductOnReference, 0, &bKeptByLoad),
                   "QKTSyncUtil::HoldsRememberedUnsavedChanges");
    if (bKeptByLoad) {
      // With children "A/W.1" and "A/W.2" and a PDM relation only for the first, the record
      // becomes "A/W.1". The later comparison does not find "A/W.2" in the record and reports it
      // as additional, which is how the user's new child gets noticed.
      CATListValCATUnicodeString Known;
      for (int i = 1; i <= Infos.Size(); ++i) {
        QKTIPdmRelNode_var spIPdmRelNode;
        if (SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(Infos[i], &spIPdmRelNode)) && !!spIPdmRelNode)
          Known.Append(Infos[i]);
        CATError::CATCleanLastError();  // no relation: the user's own child, left out of the record
      }
      // Only the texts are narrowed. Nodes still holds every child, so the walk below also goes
      // into the children the user added.
      Infos = Known;
    }
    // The record belongs to the part number, not to the instance, so several instances of one
    // product share it.
    QKT_CHECK_HR(g_QKTLoadManager.SetChildInstanceInfosAtLoad(usPartNumber, Infos),
                 "g_QKTLoadManager.SetChildInstanceInfosAtLoad");
  }
  // Always applies to the starting product alone and turns into UnlessRecorded for its children;
  // the two other modes are handed down unchanged.
  const ChildRecordMode ChildMode =
      iMode == ChildRecordMode::UnlessProcessed ? ChildRecordMode::UnlessProcessed : ChildRecordMode::UnlessRecorded;
  // The walk goes on even when this product's own record was kept, because a product further down
  // may not have one yet.
  for (int i = 1; i <= Nodes.Size(); ++i) {
    QKTIPsnNode_var spIPsnNodeOnDirectChildNode(Nodes[i]);
    QKT_CHECK_VAR(spIPsnNodeOnDirectChildNode);
    // Products are this extension; any other view of one only offers the ordinary save.
    QKTEPsnNodeOnASMPRODUCT* pChild =
        dynamic_cast<QKTEPsnNodeOnASMPRODUCT*>(static_cast<QKTIPsnNode*>(spIPsnNodeOnDirectChildNode));
    // Only this branch can pass ChildMode on. The interface method takes no mode, so a child
    // reached through it works by its own rule.
    if (pChild)
      QKT_CHECK_HR(pChild->SaveChildInstanceInfoStrings(ChildMode),
                   "spIPsnNodeOnDirectChildNode->SaveCurrentChildInstanceInfoStrings");
    else
      QKT_CHECK_HR(spIPsnNodeOnDirectChildNode->SaveCurrentChildInstanceInfoStrings(),
                   "spIPsnNodeOnDirectChildNode->SaveCurrentChildInstanceInfoStrings");
  }
  QKT_RETURN_OK;
}

// Both output lists are emptied first, so a node that is not a CATProduct or has no part number
// yields two empty lists and OK, meaning no differences.
HRESULT QKTEPsnNodeOnASMPRODUCT::CheckCurrentChildInstanceInfoLists(CATListValCATUnicodeString* pAdditionalPsnNodes,
                                                                    CATListValCATUnicodeString* pMissingPsnNodes,
                                                                    const unsigned char& bBomChildrenOnly) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::CheckCurrentChildInstanceInfoLists", 0);
  QKT_ASSERT(pAdditionalPsnNodes != NULL);
  QKT_ASSERT(pMissingPsnNodes != NULL);
  pAdditionalPsnNodes->RemoveAll();
  pMissingPsnNodes->RemoveAll();
  CATUnicodeString usNodeType;
  QKT_CHECK_HR(GetPsnNodeType(&usNodeType, NULL), "GetPsnNodeType");
  if (usNodeType != usCATPRODUCT) QKT_RETURN_OK;
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  const CATUnicodeString usPartNumber = spIProductOnThis->GetPartNumber();
  if (usPartNumber.IsNull()) QKT_RETURN_OK;
  CATListValCATUnicodeString InfosAtLoad;
  // A product without a record is not an error. If InfosAtLoad stays empty, every present child is
  // reported as additional and none as missing.
  if (FAILED(g_QKTLoadManager.GetChildInstanceInfosAtLoad(usPartNumber, &InfosAtLoad))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::CheckCurrentChildInstanceInfoLists -> part number [" + usPartNumber +
              "] was not saved.");
  }
  CATListValCATUnicodeString CurrentInfos;
  CATListValCATBaseUnknown_var CurrentNodes;
  QKT_CHECK_HR(GetCurrentDirectChildInstanceInfoStrings(&CurrentInfos, &CurrentNodes, bBomChildrenOnly),
               "GetCurrentDirectChildInstanceInfoStrings");
  QKT_CHECK_HR(CompareChildInstanceInfoStrings(CurrentInfos, CurrentNodes, InfosAtLoad, pAdditionalPsnNodes,
                                               pMissingPsnNodes),
               "CompareChildInstanceInfoStrings");
  QKT_RETURN_OK;
}

// Works in two passes. The first goes through the present children and finds new ones as well as
// those whose PDM counterpart no longer fits; the second goes through the record and finds the
// ones that are gone. A text can end up in both lists, which stands for a child that was replaced
// under the same name.
HRESULT QKTEPsnNodeOnASMPRODUCT::CompareChildInstanceInfoStrings(const CATListValCATUnicodeString& CurrentInfos,
                                                                 const CATListValCATBaseUnknown_var& CurrentNodes,
                                                                 const CATListValCATUnicodeString& InfosAtLoad,
                                                                 CATListValCATUnicodeString* pAdditionalPsnNodes,
                                                                 CATListValCATUnicodeString* pMissingPsnNodes) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::CompareChildInstanceInfoStrings", 0);
  QKT_ASSERT(pAdditionalPsnNodes != NULL);
  QKT_ASSERT(pMissingPsnNodes != NULL);
  QKT_ASSERT(CurrentNodes.Size() == CurrentInfos.Size());
  // Membership through sets, so that a product with many children is compared in linear time.
  std::unordered_set<std::string> AtLoad, Current, Additional, Missing;
  // The CATIA lists count from 1, hence the loop bounds used here. Texts already present in the
  // two output lists are loaded into the sets as well, so that they count as reported.
  for (int i = 1; i <= InfosAtLoad.Size(); ++i) AtLoad.insert(InfosAtLoad[i].StdString());
  for (int i = 1; i <= CurrentInfos.Size(); ++i) Current.insert(CurrentInfos[i].StdString());
  for (int i = 1; i <= pAdditionalPsnNodes->Size(); ++i) Additional.insert((*pAdditionalPsnNodes)[i].StdString());
  for (int i = 1; i <= pMissingPsnNodes->Size(); ++i) Missing.insert((*pMissingPsnNodes)[i].StdString());
  // List and set must grow together. The second pass reads Missing to avoid reporting a text again
  // that the first pass has already added.
  auto addAdditional = [&](const CATUnicodeString& usInfo) {
    pAdditionalPsnNodes->Append(usInfo);
    Additional.insert(usInfo.StdString());
  };
  auto addMissing = [&](const CATUnicodeString& usInfo) {
    pMissingPsnNodes->Append(usInfo);
    Missing.insert(usInfo.StdString());
  };
  for (int i = 1; i <= CurrentInfos.Size(); ++i) {
    const CATUnicodeString& usInfo = CurrentInfos[i];
    // Not in the record means new since the load. With "A/W.1" recorded and "A/W.1" and "A/W.2"
    // present, only "A/W.2" is added here, and no PDM lookup is made for it.
    if (!AtLoad.count(usInfo.StdString())) {
      if (!Additional.count(usInfo.StdString())) addAdditional(usInfo);
      continue;
    }
    // From here on the name is known from the load, and what remains open is whether the PDM still
    // has a matching part and relation for it.
    QKTILinkToQkt_var spILinkToQktOnCurrentChildNode(CurrentNodes[i]);
    QKT_CHECK_VAR(spILinkToQktOnCurrentChildNode);
    unsigned char bExist = 0;
    QKTIPdmRelNode_var spIPdmRelNode;
    QKTIPdmObjNode_var spIPdmObjNodeOnPart;
    QKT_CHECK_HR(spILinkToQktOnCurrentChildNode->CorrespondingPdmNodesExist(&bExist, &spIPdmRelNode,
                                                                            &spIPdmObjNodeOnPart, NULL),
                 "spILinkToQktOnCurrentChildNode->CorrespondingPdmNodesExist");
    if (!spIPdmObjNodeOnPart) {
      // An instance that the load took from a PDM relation and whose reference is not loaded (its
      // file did not come with the load) keeps the part number it was loaded with, and one that
      // the load kept as the PDM holds it, left out of the update, is not sent: either is neither
      // a new child nor a removed one, and the PDM keeps its line as it is.
      CATIProduct_var spIProductOnCurrentChild(CurrentNodes[i]);
      unsigned char bLeftOut = 0;
      if (!!spIProductOnCurrentChild &&
          FAILED(g_QKTLoadManager.GetIgnoreAtUpdateInst(spIProductOnCurrentChild, &bLeftOut))) {
        CATError::CATCleanLastError();  // an unreadable flag: the instance is compared as it is
        bLeftOut = 0;
      }
      // All conditions must hold to skip the child: it is an instance, it is left out of the
      // update or has no loaded reference, and the load knows a PDM relation for its text. Without
      // that relation it counts as replaced.
      QKTIPdmRelNode_var spIPdmRelNodeAtLoad;
      if (!!spIProductOnCurrentChild && spIProductOnCurrentChild->IsReference() != S_OK &&
          (bLeftOut || !spIProductOnCurrentChild->GetReferenceProduct()) &&
          SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(usInfo, &spIPdmRelNodeAtLoad)) && !!spIPdmRelNodeAtLoad)
        continue;
      CATError::CATCleanLastError();  // no relation of the load: told apart below
      QKT_TRACE(CATUnicodeString("QKTEPsnNodeOnASMPRODUCT::CompareChildInstanceInfoStrings -> Instance name found, ") +
                "but no PDM object node -> probably different part number -> adding to both additional and missing "
                "nodes");
      // Entering the text in both lists treats the child as removed and added again, which fits an
      // instance that kept its name but now points to a different part.
      addAdditional(usInfo);
      addMissing(usInfo);
      continue;
    }
    // The part is known to the PDM but no relation leads to it from here, so the child is again
    // treated as removed and added.
    if (!spIPdmRelNode) {
      addAdditional(usInfo);
      addMissing(usInfo);
      continue;
    }
    unsigned char bEmptyName = 0;
    QKT_CHECK_HR(QKTInfoUtil::RelationHasEmptyInstanceName(spIPdmRelNode, &bEmptyName),
                 "QKTInfoUtil::RelationHasEmptyInstanceName");
    // The relation exists but carries no instance name. The child goes only to the additional
    // list, because the relation itself has not gone.
    if (bEmptyName) {
      addAdditional(usInfo);
      continue;
    }
    // Last test for a child that has both part and relation: the part on the right side of the
    // relation must have the same part number as the part found for the child. If the relation
    // leads to "P-1" and the child to "P-2", the child is additional.
    QKTIPdmObjNode_var spIPdmObjNodeOnRight;
    CATUnicodeString usPartPartNumber, usRightPartNumber;
    const unsigned char bFallBack = 0, bReport = 0;
    if (SUCCEEDED(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight)) &&
        SUCCEEDED(QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmNode_var(spIPdmObjNodeOnPart), &usPartPartNumber,
                                                         bFallBack, bReport)) &&
        SUCCEEDED(QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmNode_var(spIPdmObjNodeOnRight), &usRightPartNumber,
                                                         bFallBack, bReport))) {
      if (usPartPartNumber != usRightPartNumber) addAdditional(usInfo);
    }
    CATError::CATCleanLastError();  // a part number that cannot be read adds nothing
  }
  // Second pass: a recorded child that is no longer present is missing only if the load knows a
  // PDM relation for it. Without one the PDM has no line that would have to be removed.
  for (int i = 1; i <= InfosAtLoad.Size(); ++i) {
    const CATUnicodeString& usInfo = InfosAtLoad[i];
    if (Current.count(usInfo.StdString()) || Missing.count(usInfo.StdString())) continue;
    QKTIPdmRelNode_var spIPdmRelNode;
    if (SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(usInfo, &spIPdmRelNode)) && !!spIPdmRelNode) {
      addMissing(usInfo);
    } else {
      CATError::CATCleanLastError();
      QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::CompareChildInstanceInfoStrings -> <" + usInfo +
                "> does not have a PDM node, not adding it to pMissingPsnNodes.");
    }
  }
  QKT_RETURN_OK;
}

// ---- Node-type command headers ----

HRESULT QKTEPsnNodeOnASMPRODUCT::SubNodesHaveCorrespondingPdmNodes(unsigned char* pbHavePdmNodes) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::SubNodesHaveCorrespondingPdmNodes", 0);
  QKT_ASSERT(pbHavePdmNodes != NULL);
  *pbHavePdmNodes = 0;
  CATListValCATBaseUnknown_var Children;
  const unsigned char bYes = 1, bNo = 0;
  QKT_CHECK_HR(GetAllChildren(&Children, bYes, bYes, QKT_BOM_TYPE_ALL, bNo, bNo), "GetAllChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTILinkToQkt_var spILinkToQktOnChildNode(Children[i]);
    QKT_CHECK_VAR(spILinkToQktOnChildNode);
    unsigned char bExist = 0;
    QKTIPdmObjNode_var spPart, spFile;
    // NULL is passed for the relation because only bExist decides here; the part and file nodes
    // are received but not looked at.
    QKT_CHECK_HR(spILinkToQktOnChildNode->CorrespondingPdmNodesExist(&bExist, NULL, &spPart, &spFile),
                 "spILinkToQktOnChildNode->CorrespondingPdmNodesExist");
    if (bExist) {
      *pbHavePdmNodes = 1;
      break;
    }
  }
  QKT_RETURN_OK;
}

// Collects the node types that may be chosen in a list of candidates and turns each into a command
// header id. Ids are appended to the caller's list, which is not emptied first. Nothing is
// appended under an archive root, for a product the PDM already knows, or when no type fits.
HRESULT QKTEPsnNodeOnASMPRODUCT::GetPdmNodeTypeCommandHeaderIds(CATListValCATUnicodeString* pCommandHeaderIdList) {
  QKTDebugUtil debug("QKTEPsnNodeOnASMPRODUCT::GetPdmNodeTypeCommandHeaderIds", 0);
  QKT_ASSERT(pCommandHeaderIdList != NULL);
  unsigned char bUnderArchive = 0;
  // If it cannot be found out whether the node lies under an archive root, it is treated as lying
  // outside, and the menu is still built.
  if (FAILED(IsUnderDvzArchiveRoot(&bUnderArchive))) {
    CATError::CATCleanLastError();
    bUnderArchive = 0;
  }
  if (bUnderArchive) QKT_RETURN_OK;
  CATIProduct_var spIProductOnThis(this);
  QKT_CHECK_VAR(spIProductOnThis);
  QKTILinkToQkt_var spILinkToQktOnThis(this);
  QKT_CHECK_VAR(spILinkToQktOnThis);
  unsigned char bExist = 0;
  QKTIPdmRelNode_var spRel;
  QKTIPdmObjNode_var spPart, spFile;
  QKT_CHECK_HR(spILinkToQktOnThis->CorrespondingPdmNodesExist(&bExist, &spRel, &spPart, &spFile),
               "spILinkToQktOnThis->CorrespondingPdmNodesExist");
  if (bExist) QKT_RETURN_OK;  // the PDM knows the product: no node type to choose
  CATUnicodeString usFileName, usReferenceType;
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductOnThis, &usFileName, &usReferenceType),
               "QKTFileUtil::GetReferenceFileName");
  CATUnicodeString usArchiveClass;
  // Without a class for archives only the archive entry is dropped; the other candidates do not
  // depend on it.
  if (FAILED(QKTPsnSessionPdmClass(QKT_CATIAFILECLASS_ARCHIVE, &usArchiveClass)) || usArchiveClass.IsNull()) {
    CATError::CATCleanLastError();
    usArchiveClass = CATUnicodeString();
    QKT_TRACE(
        "QKTEPsnNodeOnASMPRODUCT::GetPdmNodeTypeCommandHeaderIds -> QKTPdmSessionUtil::GetCatiaFileClassInfo(DVZARCHIVE) !");
  }
  // The three class lists are filled only when a BOM part structure is in use. Otherwise they stay
  // empty, and appending them further down adds nothing.
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  CATListValCATUnicodeString All, PartClassNamesWithSubParts, Without;
  if (bBom) {
    QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&All, &PartClassNamesWithSubParts, &Without),
                 "QKTSchemaUtil::GetPartClassNames");
    QKT_ASSERT(PartClassNamesWithSubParts.Size() > 0);
  }
  // True when the parent is known to the PDM but its part class may not have sub parts. A part
  // class chosen for this node could then not be placed below that parent.
  bool bRestricted = false;
  if (bBom) {
    unsigned char bParentExists = 0, bCanHaveSubParts = 0;
    QKT_CHECK_HR(GetParentPdmPartInfo(&bParentExists, &bCanHaveSubParts), "GetParentPdmPartInfo");
    bRestricted = bParentExists && !bCanHaveSubParts;
  }
  unsigned char bSubNodesHavePdmNodes = 0;
  // A failure counts as no PDM nodes below, so it does not take the archive entry away from a
  // CATProduct.
  if (FAILED(SubNodesHaveCorrespondingPdmNodes(&bSubNodesHavePdmNodes))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTEPsnNodeOnASMPRODUCT::GetPdmNodeTypeCommandHeaderIds -> SubNodesHaveCorrespondingPdmNodes !");
    bSubNodesHavePdmNodes = 0;
  }
  // The check below admits two systems, so every branch after the first one in the candidate chain
  // deals with ENOVIA Matrix.
  QKTPdmSystem PdmSystem = static_cast<QKTPdmSystem>(0);
  QKT_CHECK_HR(QKTSchemaUtil::GetSystem(&PdmSystem), "QKTSchemaUtil::GetSystem");
  QKT_ASSERT((PdmSystem == QKT_PDMSYSTEM_ARAS_INNOVATOR) || (PdmSystem == QKT_PDMSYSTEM_ENOVIA_MATRIX));
  CATListValCATUnicodeString Candidates;
  const bool bPartClassesOffered = bBom && !bRestricted;
  if (PdmSystem == QKT_PDMSYSTEM_ARAS_INNOVATOR) {
    // Aras Innovator is offered part classes only, split by whether they allow sub parts. Without
    // a BOM part structure both lists are empty and the method ends at the size check.
    if (usReferenceType == usCATPRODUCT) Candidates.Append(PartClassNamesWithSubParts);
    else if (usReferenceType == usCATPART) Candidates.Append(Without);
  } else if (usReferenceType == usCATPRODUCT) {
    if (!bBom) Candidates.Append(usCATPRODUCT);
    else if (!bRestricted) Candidates.Append(PartClassNamesWithSubParts);
    // An archive takes in the product as a whole, so it is offered only while none of the nodes
    // below has its own counterpart in the PDM.
    if (!bSubNodesHavePdmNodes && !usArchiveClass.IsNull()) Candidates.Append(usDVZARCHIVE);
  } else if (usReferenceType == usCATPART) {
    // With a BOM part structure, no restriction and the classes X and Y, a CATPart gets X, Y and
    // the CATPart type in that order. Under a restricting parent only the CATPart type is left.
    if (bPartClassesOffered) Candidates.Append(All);
    Candidates.Append(usCATPART);
  } else if (usReferenceType == usCGR || usReferenceType == usV4MODEL) {
    if (bPartClassesOffered) Candidates.Append(All);
    Candidates.Append(usReferenceType);
    if (!usArchiveClass.IsNull()) Candidates.Append(usDVZARCHIVE);
  }
  if (Candidates.Size() == 0) QKT_RETURN_OK;
  CATUnicodeString usCurrent;
  unsigned char bIsFileType = 0;
  // The current type marks the active entry. If the PDM node type is a file type, the type of the
  // CATIA node is used for the comparison instead.
  QKT_CHECK_HR(GetPdmNodeType(&usCurrent, NULL, &bIsFileType), "GetPdmNodeType");
  if (bIsFileType) QKT_CHECK_HR(GetPsnNodeType(&usCurrent, NULL), "GetPsnNodeType");
  // The ids follow the order of the candidates. An entry is active if its name equals the current
  // type; when none does, all ids are built as inactive.
  for (int i = 1; i <= Candidates.Size(); ++i) {
    const unsigned char bActive = Candidates[i] == usCurrent ? 1 : 0;
    CATUnicodeString usId;
    QKT_CHECK_HR(QKTSchemaUtil::GetPdmNodeTypeCommandHeaderIdString(bActive, Candidates[i], &usId),
                 "QKTSchemaUtil::GetPdmNodeTypeCommandHeaderIdString");
    pCommandHeaderIdList->Append(usId);
  }
  QKT_RETURN_OK;
}
