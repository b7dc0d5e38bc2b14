// Linking rep nodes with the CATIA products that stand for them, attaching products for PDM
// children that CATIA lacks, and the CATIA children that the PDM does not know.
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATDocument.h"
#include "CATError.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTArchiveUtil.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDesignTableUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncUtil.h"
#include "QKTSyncUtilFailure.h"
#include "QKTTraceUtil.h"
#include "QKTWarning.h"

namespace {

// Shows or hides, activates or deactivates the product as the user's options allow. These are
// states of the view that the document holding the instance keeps, no edit: a document without
// changes stays without them.
HRESULT ShowAndActivate(const unsigned char bOn, CATIProduct_var* pspIProduct) {
  CATDocument* pHoldingDocument = NULL;
  const CATIProduct_var spIProductOnFather = !!*pspIProduct ? (*pspIProduct)->GetFatherProduct() : CATIProduct_var();
  QKTIPsnNode_var spIPsnNodeOnFather(spIProductOnFather);
  if (!spIPsnNodeOnFather || FAILED(spIPsnNodeOnFather->GetReferenceDocumentPtr(&pHoldingDocument, 0)))
    pHoldingDocument = NULL;
  CATError::CATCleanLastError();  // without its document the state is left as it comes
  const bool bHoldingWasClean = pHoldingDocument && !pHoldingDocument->IsDirty();
  unsigned char bHideShow = 0, bActivate = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetHideShowEnabled(&bHideShow), "QKTGlobVarsUtil::GetHideShowEnabled");
  if (bHideShow) QKT_CHECK_HR(QKTPsnTreeUtil::SetShowFlag(bOn, pspIProduct), "QKTPsnTreeUtil::SetShowFlag");
  QKT_CHECK_HR(QKTGlobVarsUtil::GetActivateDeactivateEnabled(&bActivate),
               "QKTGlobVarsUtil::GetActivateDeactivateEnabled");
  if (bActivate) QKT_CHECK_HR(QKTPsnTreeUtil::SetActivateFlag(bOn, pspIProduct), "QKTPsnTreeUtil::SetActivateFlag");
  if (bHoldingWasClean) pHoldingDocument->SetDirty(FALSE);
  QKT_RETURN_OK;
}

// Whether the PDM window offers to expand a node of the class along the relation class: the
// schema lists the class among the relation's left objects and allows its single or its
// multiple expand from the left.
bool ExpandOffered(QKTSchema* pSchema, const CATUnicodeString& usRelationClass, const CATUnicodeString& usNodeClass) {
  QKTSchemaRelation* pRelation = NULL;
  if (FAILED(pSchema->GetRelationPtr(usRelationClass, &pRelation)) || pRelation == NULL) {
    CATError::CATCleanLastError();  // a class the schema does not know offers nothing
    return false;
  }
  const QKTSchemaRelationship* pLeftToRight = pRelation->GetLeftToRightRelationshipPtr();
  if (pRelation->GetExpandAllowed() != "true" && (!pLeftToRight || pLeftToRight->GetMultipleExpand() != "true"))
    return false;
  for (int i = 1; i <= pRelation->GetLeftObjectNamesCount(); ++i) {
    CATUnicodeString usLeft;
    if (SUCCEEDED(pRelation->GetLeftObjectName(i, &usLeft)) && usLeft == usNodeClass) return true;
  }
  return false;
}

// How much of the structure below a rep node a structure load took.
enum class StructureTaken {
  kAll,        // the node shows a structure relation class, or the window offers no expand of it
  kNotRead,    // the window was not asked to expand the node: the PDM's children of it are unknown
  kPastLimit,  // the PDM's structure relations of the node were read, but the window left the node
               // unexpanded (the expansion stopped at its maximum level above it)
};

// Whether a structure load took the structure below the rep node without its instances: the
// node, where the load took it from, shows none of the structure relation classes of the
// session. When the PDM graph holds a structure relation of the node all the same, an expansion
// read it and stopped at its maximum level; otherwise the node was not expanded, though the PDM
// window offers to. Its CATIA instances are then not missing from the PDM, only from what was
// loaded. Where the window offers no such expand, or an expand read the node and the PDM answered
// none of those relations, what the load took is all the PDM's structure of the node. A node the
// load's answer brought that the window did not show before (synchronized as a new node within the
// load) was not expanded: the answer names it as a child, not its own children, and what the PDM
// graph holds of it came from no expansion (an update of the session made it, say).
HRESULT StructureLeftUnexpanded(const QKTIRepNode_var& spIRepNode, StructureTaken* pTaken) {
  *pTaken = StructureTaken::kAll;
  CATUnicodeString usSynchronizeContext;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetSynchronizeContext(&usSynchronizeContext), "QKTGlobVarsUtil::GetSynchronizeContext");
  if (usSynchronizeContext != usLOAD_STRUCTURE && usSynchronizeContext != usNEW_QKT_NODE &&
      usSynchronizeContext != usOPEN_SELECTED_BNDBOX)
    return S_OK;
  CATListValCATUnicodeString StructureClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetStructureRelationClassNames(&StructureClasses),
               "QKTPdmSessionUtil::GetStructureRelationClassNames");
  if (StructureClasses.Size() == 0) return S_OK;
  CATListValQKTNodeRelationInfo Displayed;
  QKT_CHECK_HR(spIRepNode->GetPdmRelationsToBeDisplayed(&Displayed), "spIRepNode->GetPdmRelationsToBeDisplayed");
  // Without the node's class or the schema the window's offer is not known: the node counts as
  // one the user could have expanded.
  CATUnicodeString usNodeClass;
  QKTSchema* pSchema = NULL;
  const bool bKnown = SUCCEEDED(spIRepNode->GetPdmNodeClassName(&usNodeClass)) &&
                      SUCCEEDED(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema)) && pSchema != NULL;
  if (!bKnown) CATError::CATCleanLastError();
  bool bOffered = !bKnown, bRead = false, bExpanded = false;
  for (int i = 1; i <= StructureClasses.Size(); ++i) {
    const QKTNodeRelationInfo Structure(StructureClasses[i], usLEFT_TO_RIGHT);
    if (Displayed.Locate(Structure) != 0) return S_OK;
    // Not shown: whether the PDM graph holds such a relation of the node all the same.
    unsigned char bHeldNotShown = 0;
    QKT_CHECK_HR(spIRepNode->CheckPdmRelationToBeDisplayed(Structure, &bHeldNotShown),
                 "spIRepNode->CheckPdmRelationToBeDisplayed");
    bRead = bRead || bHeldNotShown;
    // An expand read the node and the PDM answered no such relation: the node has none.
    unsigned char bReadWithout = 0;
    QKT_CHECK_HR(QKTRepTreeUtil::WasReadByExpand(spIRepNode, Structure, &bReadWithout), "QKTRepTreeUtil::WasReadByExpand");
    bExpanded = bExpanded || bReadWithout;
    bOffered = bOffered || ExpandOffered(pSchema, StructureClasses[i], usNodeClass);
  }
  if (bRead && usSynchronizeContext != usNEW_QKT_NODE) *pTaken = StructureTaken::kPastLimit;
  else if (bOffered && !bExpanded) *pTaken = StructureTaken::kNotRead;
  return S_OK;
}

// The structure relations of the rep node's PDM object that the PDM graph holds and the rep tree
// does not show below the rep node: the PDM holds the instances they name below the part, though
// the load did not take them.
HRESULT StructureRelationsNotShown(const QKTIRepNode_var& spIRepNode, std::vector<QKTIPdmNode_var>* pRelations) {
  pRelations->clear();
  CATListValCATUnicodeString StructureClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetStructureRelationClassNames(&StructureClasses),
               "QKTPdmSessionUtil::GetStructureRelationClassNames");
  // The PDM keys of the relations the rep tree shows below the node: those were paired already.
  CATListValCATBaseUnknown_var Shown;
  QKT_CHECK_HR(spIRepNode->GetDirectChildren(&Shown), "spIRepNode->GetDirectChildren");
  std::unordered_set<std::string> ShownKeys;
  for (int i = 1; i <= Shown.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnChild(Shown[i]);
    QKTIPdmNode_var spIPdmNodeOnChild;
    if (!spIRepNodeOnChild || FAILED(spIRepNodeOnChild->GetPdmNode(&spIPdmNodeOnChild, 0, NULL)) || !spIPdmNodeOnChild) {
      CATError::CATCleanLastError();  // a child without its PDM node shows no relation
      continue;
    }
    ShownKeys.insert(spIPdmNodeOnChild->GetPdmKey().StdString());
  }
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
  QKTINodeRelations_var spRelations(spIPdmNode);
  QKT_CHECK_VAR(spRelations);
  CATListValCATUnicodeString Names;
  QKT_CHECK_HR(spRelations->GetRightRelationNames(&Names, TRUE), "GetRightRelationNames");
  for (int i = 1; i <= Names.Size(); ++i) {
    CATListValCATBaseUnknown_var Named;
    QKT_CHECK_HR(spRelations->GetRightNodeList(Names[i], &Named, ALL_NODES), "GetRightNodeList");
    for (int j = 1; j <= Named.Size(); ++j) {
      QKTIPdmRelNode_var spIPdmRelNode(Named[j]);
      if (!spIPdmRelNode || ShownKeys.count(QKTIPdmNode_var(spIPdmRelNode)->GetPdmKey().StdString()) > 0) continue;
      bool bStructure = false;
      for (int k = 1; k <= StructureClasses.Size() && !bStructure; ++k) {
        unsigned char bIsA = 0;
        QKT_CHECK_HR(spIPdmRelNode->IsA(StructureClasses[k], &bIsA), "spIPdmRelNode->IsA");
        bStructure = bIsA != 0;
      }
      if (bStructure) pRelations->push_back(QKTIPdmNode_var(spIPdmRelNode));
    }
  }
  return S_OK;
}

// Whether one of the relations names the instance.
HRESULT RelationNamesInstance(const std::vector<QKTIPdmNode_var>& iRelations, const CATUnicodeString& usInstanceName,
                              unsigned char* pbNamed) {
  *pbNamed = 0;
  if (usInstanceName == "") return S_OK;
  for (const QKTIPdmNode_var& spIPdmNodeOnRelation : iRelations) {
    QKT_CHECK_HR(QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(spIPdmNodeOnRelation, usInstanceName, pbNamed),
                 "QKTInfoUtil::CatiaInstanceNameIsUsedInRelation");
    if (*pbNamed) return S_OK;
  }
  return S_OK;
}

// Puts a warning of the user messages with its parameters into the information list.
HRESULT TellUser(const char* pMessageId, const std::vector<CATUnicodeString>& iParameters) {
  QKTWarning* pWarning = new (std::nothrow) QKTWarning(pMessageId, "QKTUserMessages");
  QKT_ASSERT(pWarning != NULL);
  pWarning->SetNLSParameters(iParameters);
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pWarning),
               "QKTGlobVarsUtil::AddMessageToInfoListDialog");
  return S_OK;
}

// Whether the PDM deleted the part of a surplus instance: the PDM holds no part of its part
// number any more, and its document came from the PDM (recorded as downloaded) or is not in the
// exchange map at all (named by a model of the PDM); a part the user made and saved in the
// exchange map is not asked about. Read once per part number; only in the BOM part structure.
HRESULT InstancePartDeletedInPdm(const CATIProduct_var& spIProduct, std::unordered_map<std::string, unsigned char>* pRead,
                                 unsigned char* pbDeleted) {
  const CATUnicodeString usPartNumber = spIProduct->GetPartNumber();
  auto known = pRead->find(usPartNumber.StdString());
  if (known != pRead->end()) {
    *pbDeleted = known->second;
    return S_OK;
  }
  *pbDeleted = 0;
  // A document that did not come with the model (no reference file) is not in the exchange map.
  CATUnicodeString usFileName, usDocType;
  unsigned char bRecorded = 0, bInExMap = 0;
  if (SUCCEEDED(QKTFileUtil::GetReferenceFileName(spIProduct, &usFileName, &usDocType)) && usFileName != "" &&
      SUCCEEDED(QKTGlobVarsUtil::FindDownloadedFileInformation(usFileName, &bRecorded, NULL, NULL, NULL)) && !bRecorded &&
      FAILED(QKTFileUtil::FileExistsInExMap(usFileName, &bInExMap)))
    bInExMap = 1;  // not known whether it is there: taken for the user's own
  CATError::CATCleanLastError();
  if (QKTPdmSessionUtil::UseBomPartStructure() && (bRecorded || !bInExMap)) {
    bool bDeleted = false;
    QKT_CHECK_HR(QKTPdmGraphUtil::PartDeletedInPdm(usPartNumber, &bDeleted), "QKTPdmGraphUtil::PartDeletedInPdm");
    *pbDeleted = bDeleted ? 1 : 0;
  }
  pRead->emplace(usPartNumber.StdString(), *pbDeleted);
  return S_OK;
}

}  // namespace

HRESULT QKTSyncUtil::LinkQktAndPsnNodes(unsigned char bIgnoreAtUpdate, QKTIRepNode_var* pspIRepNodeOnQktNode,
                                        CATIProduct_var* pspIProductOnPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::LinkQktAndPsnNodes", 0);
  QKT_ASSERT(pspIRepNodeOnQktNode != NULL);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKTIRepNode_var spIRepNode(*pspIRepNodeOnQktNode);
  QKT_CHECK_VAR(spIRepNode);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);

  // Marks for the update of the PDM.
  if (FAILED(g_QKTLoadManager.SetIgnoreAtUpdateInst(*pspIProductOnPsnNode, bIgnoreAtUpdate)))
    QKT_TRACE("QKTSyncUtil::LinkQktAndPsnNodes -> g_QKTLoadManager.SetIgnoreAtUpdateInst !");
  if (FAILED(g_QKTLoadManager.SetIgnoreAtUpdateRef(*pspIProductOnPsnNode, bIgnoreAtUpdate, 0)))
    QKT_TRACE("QKTSyncUtil::LinkQktAndPsnNodes -> g_QKTLoadManager.SetIgnoreAtUpdateRef !");
  QKT_CHECK_HR(ShowAndActivate(1, pspIProductOnPsnNode), "ShowAndActivate");

  // The part rep node; a relation is recorded for the instance first.
  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(spIRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "spIRepNode->RepresentsPdmObjNode");
  QKTIRepNode_var spIRepNodeOnPart(spIRepNode);
  if (!bRepresentsPdmObjNode) {
    QKTIPdmNode_var spIPdmNodeOnRel;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNodeOnRel, 1, NULL), "spIRepNode->GetPdmNode");
    QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnRel);
    QKT_CHECK_VAR(spIPdmRelNode);
    const HRESULT hr = g_QKTLoadManager.AddStructurePdmRelation(spIPdmRelNode, *pspIProductOnPsnNode);
    if (FAILED(hr))
      QKT_TRACE("QKTSyncUtil::LinkQktAndPsnNodes -> g_QKTLoadManager.AddStructurePdmRelation ! :[" +
                QKTSyncUtilFailureMessage(hr, "g_QKTLoadManager.AddStructurePdmRelation") + "]");
    CATListValCATBaseUnknown_var DirectChildren;
    QKT_CHECK_HR(spIRepNode->GetDirectChildren(&DirectChildren), "spIRepNode->GetDirectChildren");
    QKT_ASSERT(DirectChildren.Size() == 1);
    spIRepNodeOnPart = DirectChildren[1];
    QKT_CHECK_VAR(spIRepNodeOnPart);
  }
  QKTIPdmNode_var spIPdmNodeOnPart;
  QKT_CHECK_HR(spIRepNodeOnPart->GetPdmNode(&spIPdmNodeOnPart, 1, NULL), "spIRepNodeOnPart->GetPdmNode");

  if (!bIgnoreAtUpdate) {
    CATUnicodeString usPartNumber;
    if (QKTPdmSessionUtil::UseBomPartStructure()) {
      // Its result is not needed: a part without key or part number is simply not registered.
      (void)g_QKTLoadManager.AddPartPdmItem(spIPdmNodeOnPart);
      unsigned char bExists = 0;
      QKTIRepNode_var spIRepNodeOnFile;
      if (SUCCEEDED(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(spIRepNodeOnPart, &bExists, &spIRepNodeOnFile)) &&
          bExists && !!spIRepNodeOnFile) {
        QKTIPdmNode_var spIPdmNodeOnFile;
        QKT_CHECK_HR(spIRepNodeOnFile->GetPdmNode(&spIPdmNodeOnFile, 1, NULL), "spIRepNodeOnFile->GetPdmNode");
        QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnPart, &usPartNumber, 0, 1),
                     "QKTInfoUtil::GetCatiaPartNumberFromPdm");
        QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnFile, pspIProductOnPsnNode, usPartNumber,
                                                          QKTIPdmNode_var()),
                     "g_QKTLoadManager.AddCatiaFilePdmItem");
        QKT_CHECK_HR(g_QKTLoadManager.SetPsnReferenceIsAuxFile(*pspIProductOnPsnNode, 0),
                     "g_QKTLoadManager.SetPsnReferenceIsAuxFile");
      }
    } else {
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnPart, &usPartNumber, 0, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
      QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnPart, pspIProductOnPsnNode, usPartNumber,
                                                        QKTIPdmNode_var()),
                   "g_QKTLoadManager.AddCatiaFilePdmItem");
      QKT_CHECK_HR(g_QKTLoadManager.SetPsnReferenceIsAuxFile(*pspIProductOnPsnNode, 0),
                   "g_QKTLoadManager.SetPsnReferenceIsAuxFile");
    }
    QKT_CHECK_HR(QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr(spIPdmNodeOnPart),
                 "QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr");

    // A broken link is repaired before anything is written into the product.
    QKTIPsnNode_var spIPsnNode(*pspIProductOnPsnNode);
    QKT_CHECK_VAR(spIPsnNode);
    CATUnicodeString usPsnNodeType;
    HRESULT hr = spIPsnNode->GetPsnNodeType(&usPsnNodeType, NULL);
    if (FAILED(hr) || usPsnNodeType == usBROKENLINK) {
      unsigned char bResetBrokenLinksCalled = 0;
      hr = RepairBrokenLink(spIRepNodeOnPart, pspIProductOnPsnNode, &usPsnNodeType, &bResetBrokenLinksCalled);
      if (FAILED(hr) || usPsnNodeType == usBROKENLINK) {
        QKT_CHECK_HR(ShowAndActivate(0, pspIProductOnPsnNode), "ShowAndActivate");
        QKT_TRACE("QKTSyncUtil::LinkQktAndPsnNodes -> RepairBrokenLink not successful, returning");
        QKT_RETURN_OK;
      }
    }
  }

  QKT_CHECK_HR(SetInstCatiaPropsFromPdm(spIRepNodeOnPart, pspIProductOnPsnNode), "QKTSyncUtil::SetInstCatiaPropsFromPdm");
  CATListValCATUnicodeString Names, CatiaValues, PdmValues;
  QKT_CHECK_HR(SetRefCatiaPropsFromPdm(spIRepNodeOnPart, pspIProductOnPsnNode, &Names, &CatiaValues, &PdmValues, NULL, 0),
               "QKTSyncUtil::SetRefCatiaPropsFromPdm");
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::LinkCorrespondingProdStrucNodes(const CATListValCATBaseUnknown_var& QktNodes,
                                                     const CATListValCATBaseUnknown_var& PsnNodes,
                                                     unsigned char bIgnoreAtUpdate) {
  QKTDebugUtil debug("QKTSyncUtil::LinkCorrespondingProdStrucNodes", 0);
  for (int i = 1; i <= QktNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(QktNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    CATIProduct_var spIProduct(i <= PsnNodes.Size() ? PsnNodes[i] : CATBaseUnknown_var());
    QKT_CHECK_VAR(spIProduct);
    const HRESULT hr = LinkQktAndPsnNodes(bIgnoreAtUpdate, &spIRepNode, &spIProduct);
    if (FAILED(hr)) {
      // One pair that cannot be linked does not keep the others from being linked.
      QKT_TRACE("QKTSyncUtil::LinkCorrespondingProdStrucNodes -> LinkQktAndPsnNodes !");
      QKT_TRACE("-> usNlsMsg:[" + QKTSyncUtilFailureMessage(hr, "QKTSyncUtil::LinkQktAndPsnNodes") + "]");
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::LinkCorrespondingCatiaFileNodes(const CATListValCATBaseUnknown_var& FileNodes,
                                                     const CATListValCATBaseUnknown_var& /*FileRelationNodes*/,
                                                     const CATListValCATBaseUnknown_var& PsnNodes) {
  QKTDebugUtil debug("QKTSyncUtil::LinkCorrespondingCatiaFileNodes", 0);
  unsigned char bHideShow = 0, bActivate = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetHideShowEnabled(&bHideShow), "QKTGlobVarsUtil::GetHideShowEnabled");
  QKT_CHECK_HR(QKTGlobVarsUtil::GetActivateDeactivateEnabled(&bActivate),
               "QKTGlobVarsUtil::GetActivateDeactivateEnabled");
  QKT_ASSERT(FileNodes.Size() == PsnNodes.Size());
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  for (int i = 1; i <= FileNodes.Size(); ++i) {
    CATIProduct_var spIProduct(PsnNodes[i]);
    QKT_CHECK_VAR(spIProduct);
    QKTIRepNode_var spIRepNodeOnFile(FileNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnFile);
    QKTIPdmNode_var spIPdmNodeOnFile;
    QKT_CHECK_HR(spIRepNodeOnFile->GetPdmNode(&spIPdmNodeOnFile, 1, NULL), "spIRepNodeOnFile->GetPdmNode");
    CATUnicodeString usPartNumber;
    if (!bBom)
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnFile, &usPartNumber, 1, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
    QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnFile, &spIProduct, usPartNumber, QKTIPdmNode_var()),
                 "g_QKTLoadManager.AddCatiaFilePdmItem");
    QKT_CHECK_HR(g_QKTLoadManager.SetPsnReferenceIsAuxFile(spIProduct, 1), "g_QKTLoadManager.SetPsnReferenceIsAuxFile");
    CATListValCATUnicodeString Names, CatiaValues, PdmValues;
    QKT_CHECK_HR(SetRefCatiaPropsFromPdm(spIRepNodeOnFile, &spIProduct, &Names, &CatiaValues, &PdmValues, NULL, 0),
                 "QKTSyncUtil::SetRefCatiaPropsFromPdm");
    if (bHideShow) QKT_CHECK_HR(QKTPsnTreeUtil::SetShowFlag(1, &spIProduct), "QKTPsnTreeUtil::SetShowFlag");
    if (bActivate) QKT_CHECK_HR(QKTPsnTreeUtil::SetActivateFlag(1, &spIProduct), "QKTPsnTreeUtil::SetActivateFlag");
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::GetPartQktNode(const QKTIRepNode_var& spIRepNode, QKTIRepNode_var* pspIRepNodeOnPart) {
  QKTDebugUtil debug("QKTSyncUtil::GetPartQktNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(pspIRepNodeOnPart != NULL);
  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(spIRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "spIRepNode->RepresentsPdmObjNode");
  if (bRepresentsPdmObjNode) {
    *pspIRepNodeOnPart = spIRepNode;
    QKT_RETURN_OK;
  }
  CATListValCATBaseUnknown_var DirectChildren;
  QKT_CHECK_HR(spIRepNode->GetDirectChildren(&DirectChildren), "spIRepNode->GetDirectChildren");
  QKT_ASSERT(DirectChildren.Size() == 1);
  QKTIRepNode_var spIRepNodeOnChild(DirectChildren[1]);
  QKT_CHECK_VAR(spIRepNodeOnChild);
  *pspIRepNodeOnPart = spIRepNodeOnChild;
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::AttachV5Node(const QKTIRepNode_var& spIRepNodeOnChildFile, const unsigned char& bTemporaryLoad,
                                  const CATUnicodeString& usFilePrefix, CATIProduct_var* pspIProductOnParentPsnNode,
                                  CATIProduct_var* pspIProductOnNewChildPsnNode) {
  QKTDebugUtil debug("QKTSyncUtil::AttachV5Node", 0);
  QKT_CHECK_VAR(spIRepNodeOnChildFile);
  QKT_ASSERT(pspIProductOnParentPsnNode != NULL);
  QKT_ASSERT(pspIProductOnNewChildPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnParentPsnNode);

  CATUnicodeString usPartNumber, usFileName;
  QKT_CHECK_HR(QKTRepTreeUtil::GetPartNumberAndFileName(spIRepNodeOnChildFile, &usPartNumber, &usFileName),
               "QKTRepTreeUtil::GetPartNumberAndFileName");
  if (usPartNumber == (*pspIProductOnParentPsnNode)->GetPartNumber())
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::PartNumberEqualToParentPartNumberWarning(
                     usPartNumber, QKTTraceUtil::GetNodeString(spIRepNodeOnChildFile, 0))),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialog");

  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNodeOnChildFile->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnChildFile->GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  CATUnicodeString usPdmFileName, usCatiaDocType;
  QKT_CHECK_HR(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spIPdmObjNode, &usPdmFileName, &usCatiaDocType, NULL, NULL,
                                                            NULL),
               "QKTPdmGraphUtil::GetCatiaFileNodeInformation");
  CATUnicodeString usBaseName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usPdmFileName, &usBaseName),
               "QKTFileUtil::GetFileNameWithoutExtension");
  if (usBaseName != usPartNumber)
    QKT_TRACE("QKTSyncUtil::AttachV5Node -> file name [" + usPdmFileName + "] differs from the part number [" +
              usPartNumber + "]");

  if (usCatiaDocType == usDVZARCHIVE) {
    // An archive is attached as the product of its root file, which must carry the part number.
    CATUnicodeString usRootFileName, usRootBaseName;
    QKT_CHECK_HR(QKTArchiveUtil::GetRootFileName(spIPdmNode, &usRootFileName), "QKTArchiveUtil::GetRootFileName");
    QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(usRootFileName), "QKTFileUtil::CheckExternalFileName");
    QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usRootFileName, &usRootBaseName),
                 "QKTFileUtil::GetFileNameWithoutExtension");
    QKT_ASSERT(usRootBaseName == usPartNumber);
    usCatiaDocType = usCATPRODUCT;
  }

  if (bTemporaryLoad) {
    usFileName = usFilePrefix + usFileName;
    usPartNumber = usFilePrefix + usPartNumber;
  }
  // Only a plain file name of the exchange map is attached; an empty one would name a file of
  // the part number instead.
  QKT_ASSERT(usFileName != "");
  QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(usFileName), "QKTFileUtil::CheckExternalFileName");

  const HRESULT hr = QKTPsnTreeUtil::AttachPsnNode(usCatiaDocType, usPartNumber, usFileName, bTemporaryLoad,
                                                   pspIProductOnParentPsnNode, pspIProductOnNewChildPsnNode, 0, "");
  if (FAILED(hr)) {
    const CATUnicodeString usParentText = QKTTraceUtil::GetNodeString(*pspIProductOnParentPsnNode, 0);
    QKT_TRACE("QKTSyncUtil::AttachV5Node -> QKTPsnTreeUtil::AttachPsnNode (" + usPartNumber + " to " + usParentText +
              ") FAILED !");
    // The attach's own error stays the one returned; the warning is listed beside it.
    const HRESULT hrFailure = QKTReturnFailedCall(hr, "QKTPsnTreeUtil::AttachPsnNode", __LINE__, __FILE__);
    (void)QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::CouldNotAttachPsnNodeFromFile(usPdmFileName, usParentText));
    return hrFailure;
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::ProcessSurplusMainPsnNodes(QKTIRepNode_var* pspIRepNodeOnParentQktNode,
                                                CATIProduct_var* pspIProductOnParentPsnNode,
                                                CATListValCATBaseUnknown_var* pSurplusPsnNodes) {
  QKTDebugUtil debug("QKTSyncUtil::ProcessSurplusMainPsnNodes", 0);
  QKT_ASSERT(pspIRepNodeOnParentQktNode != NULL);
  QKT_ASSERT(pspIProductOnParentPsnNode != NULL);
  QKT_ASSERT(pSurplusPsnNodes != NULL);
  QKT_CHECK_VAR(*pspIRepNodeOnParentQktNode);
  QKT_CHECK_VAR(*pspIProductOnParentPsnNode);
  unsigned char bHideShow = 0, bActivate = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetHideShowEnabled(&bHideShow), "QKTGlobVarsUtil::GetHideShowEnabled");
  QKT_CHECK_HR(QKTGlobVarsUtil::GetActivateDeactivateEnabled(&bActivate),
               "QKTGlobVarsUtil::GetActivateDeactivateEnabled");
  // Hiding and deactivating are states of the view that the parent's document keeps: they are
  // no edit, so a document without changes stays without them; except where an instance is
  // hidden because the PDM's bill of material no longer holds it (moved to another assembly,
  // its line deleted): the PDM's model of the parent still shows it, so the parent's model
  // follows its bill of material and is offered for the update. (Without the BOM part
  // structure, an instance the loaded file structure lacks says nothing about the model.)
  CATDocument* pParentDocument = NULL;
  QKTIPsnNode_var spIPsnNodeOnParent(*pspIProductOnParentPsnNode);
  if (!spIPsnNodeOnParent || FAILED(spIPsnNodeOnParent->GetReferenceDocumentPtr(&pParentDocument, 0)))
    pParentDocument = NULL;
  CATError::CATCleanLastError();  // without its document the parent's state is left as it comes
  const bool bParentWasClean = pParentDocument && !pParentDocument->IsDirty();
  bool bModelShowsWhatBomLacks = false;
  const bool bBom = QKTPdmSessionUtil::UseBomPartStructure() ? true : false;
  // A document that the load kept with unsaved changes holds the user's own work: what the user
  // put there and the PDM does not know yet stays as the user left it, shown and sent by the
  // next update, never hidden behind the user's back.
  unsigned char bKeptByLoad = 0;
  const CATIProduct_var spIProductOnParentReference = (*pspIProductOnParentPsnNode)->GetReferenceProduct();
  if (!!spIProductOnParentReference)
    QKT_CHECK_HR(HoldsRememberedUnsavedChanges(spIProductOnParentReference, 0, &bKeptByLoad),
                 "QKTSyncUtil::HoldsRememberedUnsavedChanges");
  if (bKeptByLoad) {
    QKT_TRACE("QKTSyncUtil::ProcessSurplusMainPsnNodes -> [" + (*pspIProductOnParentPsnNode)->GetPartNumber() +
              "] holds unsaved changes: its instances that the PDM lacks stay as they are");
    QKT_RETURN_OK;
  }
  const CATUnicodeString usParentPartNumber = (*pspIProductOnParentPsnNode)->GetPartNumber();
  // Instances below a part whose structure the load did not take are not missing from the PDM:
  // they keep the state the PDM holds (shown, active, in their place), so the parent's model
  // sends them as they are; they are only left out of the update, and the user is told that and
  // how to load them. Past the expansion limit the PDM's structure of the part was read: the
  // instances it names are kept so. Where the window was not asked to expand the part, the PDM's
  // children of it are unknown: every instance whose part the PDM still holds is kept so.
  StructureTaken Taken = StructureTaken::kAll;
  if (pSurplusPsnNodes->Size() > 0)
    QKT_CHECK_HR(StructureLeftUnexpanded(*pspIRepNodeOnParentQktNode, &Taken), "StructureLeftUnexpanded");
  const bool bParentUnexpanded = Taken == StructureTaken::kNotRead;
  const bool bKeepState = Taken != StructureTaken::kAll;
  std::unordered_map<std::string, unsigned char> DeletedByPartNumber;  // each part read once
  // Past the expansion limit: the relations the PDM answered that the window does not show.
  std::vector<QKTIPdmNode_var> NotShown;
  if (Taken == StructureTaken::kPastLimit)
    QKT_CHECK_HR(StructureRelationsNotShown(*pspIRepNodeOnParentQktNode, &NotShown), "StructureRelationsNotShown");
  for (int i = 1; i <= pSurplusPsnNodes->Size(); ++i) {
    CATIProduct_var spIProduct((*pSurplusPsnNodes)[i]);
    QKT_CHECK_VAR(spIProduct);
    QKT_CHECK_HR_TRACE(g_QKTLoadManager.SetIgnoreAtUpdateInst(spIProduct, 1), "g_QKTLoadManager.SetIgnoreAtUpdateInst");
    QKT_CHECK_HR_TRACE(g_QKTLoadManager.SetIgnoreAtUpdateRef(spIProduct, 1, 0), "g_QKTLoadManager.SetIgnoreAtUpdateRef");
    CATUnicodeString usInstanceName;
    if ((bHideShow || bKeepState) && FAILED(spIProduct->GetPrdInstanceName(usInstanceName)))
      CATError::CATCleanLastError();  // named without it
    // An instance whose part the PDM deleted is told so: neither an expand nor a load brings it
    // back.
    unsigned char bDeleted = 0;
    if (bHideShow || bKeepState)
      QKT_CHECK_HR(InstancePartDeletedInPdm(spIProduct, &DeletedByPartNumber, &bDeleted), "InstancePartDeletedInPdm");
    // Held by the PDM as it is: below a part left unexpanded, an instance whose part the PDM still
    // holds; past the expansion limit, one that a relation the PDM answered names (any other is
    // missing from the PDM like below a part the load took whole).
    unsigned char bHeldByPdm = 0;
    if (bKeepState && !bDeleted) {
      if (bParentUnexpanded) {
        bHeldByPdm = 1;
      } else {
        QKT_CHECK_HR(RelationNamesInstance(NotShown, usInstanceName, &bHeldByPdm), "RelationNamesInstance");
      }
    }
    if (bHeldByPdm) {
      QKT_CHECK_HR(TellUser(bParentUnexpanded ? "QKTSyncUtil.InstanceKeptNotExpanded_1800"
                                              : "QKTSyncUtil.InstanceKeptPastExpansionLimit_2050",
                            {usInstanceName, usParentPartNumber}),
                   "TellUser");
      continue;
    }
    if (bHideShow) {
      const bool bWasDirty = pParentDocument && pParentDocument->IsDirty();
      QKT_CHECK_HR(QKTPsnTreeUtil::SetShowFlag(0, &spIProduct), "QKTPsnTreeUtil::SetShowFlag");
      if (bBom && !bDeleted && pParentDocument && !bWasDirty && pParentDocument->IsDirty()) bModelShowsWhatBomLacks = true;
      // The user learns what is hidden and why.
      QKT_CHECK_HR(TellUser(bDeleted ? "QKTSyncUtil.InstanceHiddenDeletedInPdm_1917" : "QKTSyncUtil.InstanceHiddenNotInPdm_1641",
                            {usInstanceName, usParentPartNumber}),
                   "TellUser");
    }
    if (bActivate) QKT_CHECK_HR(QKTPsnTreeUtil::SetActivateFlag(0, &spIProduct), "QKTPsnTreeUtil::SetActivateFlag");
  }
  if (bModelShowsWhatBomLacks)
    QKT_TRACE("QKTSyncUtil::ProcessSurplusMainPsnNodes -> [" + usParentPartNumber +
              "] shows instances its bill of material lacks: its model is offered for the update");
  else if (bParentWasClean)
    pParentDocument->SetDirty(FALSE);
  QKT_RETURN_OK;
}

HRESULT QKTSyncUtil::ProcessSurplusProdStrucQktNodes(QKTIRepNode_var* pspIRepNodeOnParentQktNode,
                                                     CATIProduct_var* pspIProductOnParentPsnNode,
                                                     CATListValCATBaseUnknown_var* pSurplusQktNodes,
                                                     unsigned char bSynchronizeNewQktNodes,
                                                     unsigned char* pbResetBrokenLinksCalled,
                                                     const unsigned char& bTemporaryLoad,
                                                     const CATUnicodeString& usFilePrefix) {
  QKTDebugUtil debug("QKTSyncUtil::ProcessSurplusProdStrucQktNodes", 0);
  QKT_ASSERT(pspIRepNodeOnParentQktNode != NULL);
  QKT_ASSERT(pspIProductOnParentPsnNode != NULL);
  QKT_ASSERT(pSurplusQktNodes != NULL);
  QKT_ASSERT(pbResetBrokenLinksCalled != NULL);
  QKT_CHECK_VAR(*pspIRepNodeOnParentQktNode);
  QKT_CHECK_VAR(*pspIProductOnParentPsnNode);
  for (int i = 1; i <= pSurplusQktNodes->Size(); ++i) {
    QKTIRepNode_var spIRepNode((*pSurplusQktNodes)[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
    QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
    QKT_CHECK_VAR(spIPdmRelNode);
    QKTIPdmObjNode_var spIPdmObjNodeOnRight;
    QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "spIPdmRelNode->GetRightObject");
    if (!bSynchronizeNewQktNodes) continue;
    CATListValCATUnicodeString ExistingInstanceNames, NewInstanceNames;
    const HRESULT hr = SynchronizeNewQktNode(&spIRepNode, pspIProductOnParentPsnNode, pbResetBrokenLinksCalled,
                                             &ExistingInstanceNames, &NewInstanceNames, bTemporaryLoad, usFilePrefix);
    if (FAILED(hr)) {
      // The other children still come in; the user learns which one did not, and why.
      const CATUnicodeString usReason = QKTSyncUtilFailureMessage(hr, "QKTSyncUtil::SynchronizeNewQktNode");
      QKT_TRACE("QKTSyncUtil::ProcessSurplusProdStrucQktNodes -> SynchronizeNewQktNode: " + usReason);
      QKT_CHECK_HR(TellUser("QKTSyncUtil.ChildLeftOutOfLoad_1780", {QKTTraceUtil::GetNodeString(spIPdmObjNodeOnRight, 0),
                                                                     (*pspIProductOnParentPsnNode)->GetPartNumber(), usReason}),
                   "TellUser");
      continue;
    }
    if (NewInstanceNames.Size() > 0) {
      CATUnicodeString usNames;
      for (int j = 1; j <= NewInstanceNames.Size(); ++j) usNames += (j > 1 ? " " : "") + NewInstanceNames[j];
      QKT_TRACE("QKTGlobVarsUtil::SetReOpenAfterUpdateFlag(TRUE) because of newly added instances: " + usNames);
      QKT_CHECK_HR(QKTGlobVarsUtil::SetReOpenAfterUpdateFlag(1), "QKTGlobVarsUtil::SetReOpenAfterUpdateFlag");
    }
  }
  QKT_RETURN_OK;
}

namespace {

// Attaches a new child for a part that has no main CATIA file in the PDM: a standard part from
// its file, any other part as a new empty component of its main file class.
HRESULT AttachPartWithoutFile(const QKTIRepNode_var& spIRepNodeOnRel, const QKTIPdmObjNode_var& spIPdmObjNodeOnPart,
                              const unsigned char& bTemporaryLoad, CATIProduct_var* pspIProductOnParentPsnNode,
                              CATIProduct_var* pspIProductOnNewChildPsnNode) {
  CATUnicodeString usMainCatiaFileClass;
  QKT_CHECK_HR(QKTSchemaUtil::GetMainCatiaFileClassForPart(spIPdmObjNodeOnPart, &usMainCatiaFileClass),
               "QKTSchemaUtil::GetMainCatiaFileClassForPart");
  QKT_ASSERT(usMainCatiaFileClass == usCATPRODUCT || usMainCatiaFileClass == usCATPART);
  CATUnicodeString usPartNumber, usFileName;
  QKT_CHECK_HR(QKTRepTreeUtil::GetPartNumberAndFileName(spIRepNodeOnRel, &usPartNumber, &usFileName),
               "QKTRepTreeUtil::GetPartNumberAndFileName");
  if (usPartNumber == (*pspIProductOnParentPsnNode)->GetPartNumber())
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::PartNumberEqualToParentPartNumberWarning(
                     usPartNumber, QKTTraceUtil::GetNodeString(spIPdmObjNodeOnPart, 0))),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialog");
  if (QKTPdmGraphUtil::IsStandardPart(QKTIPdmNode_var(spIPdmObjNodeOnPart))) {
    unsigned char bDownload = 0;
    CATUnicodeString usDirectory;
    QKT_CHECK_HR(QKTSchemaUtil::GetStandardPartFileInfo(&bDownload, &usDirectory),
                 "QKTSchemaUtil::GetStandardPartFileInfo");
    if (bDownload) usDirectory = "";
    // The file of the standard part is opened by name: a plain name only.
    QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(usFileName != "" ? usFileName
                                                                     : usPartNumber + "." + usMainCatiaFileClass),
                 "QKTFileUtil::CheckExternalFileName");
    QKT_CHECK_HR(QKTPsnTreeUtil::AttachPsnNode(usMainCatiaFileClass, usPartNumber, usFileName, bTemporaryLoad,
                                               pspIProductOnParentPsnNode, pspIProductOnNewChildPsnNode, 0, usDirectory),
                 "QKTPsnTreeUtil::AttachPsnNode");
  } else {
    QKT_CHECK_HR(QKTPsnTreeUtil::AttachPsnNode(usMainCatiaFileClass, usPartNumber, usFileName, bTemporaryLoad,
                                               pspIProductOnParentPsnNode, pspIProductOnNewChildPsnNode, 1, ""),
                 "QKTPsnTreeUtil::AttachPsnNode");
  }
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTSyncUtil::SynchronizeNewQktNode(QKTIRepNode_var* pspIRepNodeOnQktRelationNode,
                                           CATIProduct_var* pspIProductOnParentPsnNode,
                                           unsigned char* pbResetBrokenLinksCalled,
                                           CATListValCATUnicodeString* pExistingInstanceNames,
                                           CATListValCATUnicodeString* pNewInstanceNames,
                                           const unsigned char& bTemporaryLoad, const CATUnicodeString& usFilePrefix) {
  QKTDebugUtil debug("QKTSyncUtil::SynchronizeNewQktNode", 0);
  QKT_ASSERT(pspIRepNodeOnQktRelationNode != NULL);
  QKT_ASSERT(pspIProductOnParentPsnNode != NULL);
  QKT_ASSERT(pbResetBrokenLinksCalled != NULL);
  QKTIRepNode_var spIRepNodeOnRel(*pspIRepNodeOnQktRelationNode);
  QKT_CHECK_VAR(spIRepNodeOnRel);
  CATIProduct_var spIProductOnParent(*pspIProductOnParentPsnNode);
  QKT_CHECK_VAR(spIProductOnParent);
  if (pExistingInstanceNames) pExistingInstanceNames->RemoveAll();
  if (pNewInstanceNames) pNewInstanceNames->RemoveAll();

  QKTIPdmNode_var spIPdmNodeOnRel;
  QKT_CHECK_HR(spIRepNodeOnRel->GetPdmNode(&spIPdmNodeOnRel, 1, NULL), "spIRepNodeOnRel->GetPdmNode");
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnRel);
  QKT_CHECK_VAR(spIPdmRelNode);
  QKTIPdmObjNode_var spIPdmObjNodeOnRight;
  QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "spIPdmRelNode->GetRightObject");
  QKT_CHECK_VAR(spIPdmObjNodeOnRight);

  // The names below the parent and the relation's names, each read once.
  CATListValCATUnicodeString DirectChildInstanceNames, PdmInstanceNames;
  QKT_CHECK_HR(GetDirectChildInstanceNames(spIProductOnParent, &DirectChildInstanceNames),
               "QKTSyncUtil::GetDirectChildInstanceNames");
  std::unordered_set<std::string> ExistingNames;
  for (int i = 1; i <= DirectChildInstanceNames.Size(); ++i) ExistingNames.insert(DirectChildInstanceNames[i].StdString());
  // A relation made in the PDM (a paste, a new relation) carries no instance name yet: its child
  // comes in once, under the name CATIA gives it.
  unsigned char bNamed = 0;
  QKT_CHECK_HR(QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(spIPdmNodeOnRel, &bNamed),
               "QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined");
  if (bNamed)
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spIPdmNodeOnRel, &PdmInstanceNames),
                 "QKTInfoUtil::GetCatiaInstanceNameListFromPdm");
  if (PdmInstanceNames.Size() == 0) PdmInstanceNames.Append(CATUnicodeString());

  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  for (int i = 1; i <= PdmInstanceNames.Size(); ++i) {
    const CATUnicodeString usPdmInstanceName = PdmInstanceNames[i];
    if (ExistingNames.count(usPdmInstanceName.StdString())) {
      if (pExistingInstanceNames) pExistingInstanceNames->Append(usPdmInstanceName);
      continue;
    }
    CATListValCATBaseUnknown_var DirectRepChildren;
    QKT_CHECK_HR(spIRepNodeOnRel->GetDirectChildren(&DirectRepChildren), "spIRepNodeOnRel->GetDirectChildren");
    QKT_ASSERT(DirectRepChildren.Size() == 1);
    QKTIRepNode_var spIRepNodeOnChild(DirectRepChildren[1]);
    QKT_CHECK_VAR(spIRepNodeOnChild);

    // Attach the child: from its CATIA file when the PDM has one, else from the part alone.
    CATIProduct_var spIProductOnNewChild;
    QKTIRepNode_var spIRepNodeOnFile;
    if (bBom) {
      unsigned char bExists = 0;
      QKT_CHECK_HR(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(spIRepNodeOnChild, &bExists, &spIRepNodeOnFile),
                   "QKTRepTreeUtil::RelatedMainCatiaFileNodeExists");
      if (!bExists) spIRepNodeOnFile = NULL_var;
    } else {
      spIRepNodeOnFile = spIRepNodeOnChild;
    }
    if (!!spIRepNodeOnFile) {
      CATUnicodeString usPartNumber;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmNode_var(spIPdmObjNodeOnRight), &usPartNumber, 0, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
      QKT_CHECK_HR(AttachV5Node(spIRepNodeOnFile, bTemporaryLoad, usFilePrefix, &spIProductOnParent,
                                &spIProductOnNewChild),
                   "QKTSyncUtil::AttachV5Node");
    } else {
      QKT_CHECK_HR(AttachPartWithoutFile(spIRepNodeOnRel, spIPdmObjNodeOnRight, bTemporaryLoad, &spIProductOnParent,
                                         &spIProductOnNewChild),
                   "AttachPartWithoutFile");
    }
    QKT_CHECK_VAR(spIProductOnNewChild);

    // Name it as the PDM says, or keep the name CATIA gave it.
    CATUnicodeString usNewInstanceName = usPdmInstanceName;
    if (usPdmInstanceName != "")
      QKT_CHECK_HR(QKTPsnTreeUtil::SetInstanceName(usPdmInstanceName, &spIProductOnNewChild),
                   "QKTPsnTreeUtil::SetInstanceName");
    else
      QKT_CHECK_HR(spIProductOnNewChild->GetPrdInstanceName(usNewInstanceName), "spIProductOnNewChild->GetPrdInstanceName");
    if (pNewInstanceNames) pNewInstanceNames->Append(usNewInstanceName);
    // In a document the load keeps with the user's changes, the instances there keep their
    // placements; one that comes in from the PDM's line now is the PDM's and takes its placement.
    unsigned char bKeptByLoad = 0;
    QKT_CHECK_HR(HoldsRememberedUnsavedChanges(spIProductOnNewChild, 1, &bKeptByLoad),
                 "QKTSyncUtil::HoldsRememberedUnsavedChanges");
    if (bKeptByLoad)
      QKT_CHECK_HR(SetTransformationMatrix(spIPdmNodeOnRel, &spIProductOnNewChild), "QKTSyncUtil::SetTransformationMatrix");

    // Link the instance as seen from the root product, then synchronize below it.
    CATIProduct_var spIProductToLink = spIProductOnNewChild;
    if (!bTemporaryLoad) {
      CATIProduct_var spIProductOnRoot;
      QKT_CHECK_HR(QKTPsnTreeUtil::GetPsnRootNode(spIProductOnParent, &spIProductOnRoot), "QKTPsnTreeUtil::GetPsnRootNode");
      QKT_CHECK_VAR(spIProductOnRoot);
      QKT_ASSERT(spIProductOnRoot->IsReference() == S_OK);
      CATIProduct_var spIProductInstanceInRootContext = spIProductOnNewChild->FindInstance(spIProductOnRoot);
      QKT_CHECK_VAR(spIProductInstanceInRootContext);
      spIProductToLink = spIProductInstanceInRootContext;
    }
    QKTIRepNode_var spIRepNodeToLink(spIRepNodeOnRel);
    QKT_CHECK_HR(LinkQktAndPsnNodes(bTemporaryLoad, &spIRepNodeToLink, &spIProductToLink),
                 "QKTSyncUtil::LinkQktAndPsnNodes");

    QKT_CHECK_HR(QKTGlobVarsUtil::PushSynchronizeContext(usNEW_QKT_NODE), "QKTGlobVarsUtil::PushSynchronizeContext");
    QKTIRepNode_var spIRepNodeToSync(spIRepNodeOnRel);
    const HRESULT hrSync = SynchronizeTrees(&spIRepNodeToSync, &spIProductToLink, pbResetBrokenLinksCalled, 0, 1,
                                            bTemporaryLoad, usFilePrefix);
    // The failure of the walk below is kept while the context is popped.
    const HRESULT hrFailure = FAILED(hrSync) ? QKTReturnFailedCall(hrSync, "QKTSyncUtil::SynchronizeTrees", __LINE__,
                                                                   __FILE__)
                                             : S_OK;
    CATUnicodeString usPoppedSyncContext;
    QKT_CHECK_HR(QKTGlobVarsUtil::PopSynchronizeContext(&usPoppedSyncContext), "QKTGlobVarsUtil::PopSynchronizeContext");
    QKT_ASSERT(usPoppedSyncContext == usNEW_QKT_NODE);
    if (FAILED(hrFailure)) return hrFailure;
  }
  QKT_RETURN_OK;
}
