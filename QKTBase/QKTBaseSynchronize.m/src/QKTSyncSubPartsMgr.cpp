// The sub-part request: what a product gained and lost among its direct children since they
// were last recorded.
#include "QKTSyncSubPartsMgr.h"

#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATIMovable.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMathTransformation.h"
#include "QKTAdditionalChildren.h"
#include "QKTCatiaProperties.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTMissingChildren.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTSyncSubPartsMgrWarning.h"
#include "QKTWarning.h"
#include "QKTXmlUtil.h"

namespace {

// The flags of every children read here: node behaviours honoured, nothing below an archive
// root, all BOM types, invalid nodes kept.
HRESULT DirectChildren(const QKTIPsnNode_var& spIPsnNode, CATListValCATBaseUnknown_var* pChildren) {
  const unsigned char bYes = 1, bNo = 0;
  return spIPsnNode->GetDirectChildren(pChildren, bYes, bYes, QKT_BOM_TYPE_ALL, bNo);
}

// A failed read leaves the name empty, unreported.
CATUnicodeString InstanceNameOf(const CATIProduct_var& spIProduct) {
  CATUnicodeString usName;
  if (FAILED(spIProduct->GetPrdInstanceName(usName))) {
    CATError::CATCleanLastError();
    usName = "";
  }
  return usName;
}

// One relation looked up per part number: the first child of list E with that part number whose
// relation exists, and whether that relation is multi-quantity.
struct ExistingChildren {
  std::unordered_map<std::string, std::vector<CATUnicodeString>> NamesByPartNumber;  // in list order
  struct Found {
    bool bRelation = false;
    unsigned char bMulti = 0;
  };
  std::unordered_map<std::string, Found> Memo;
};

// A child whose part the session does not know (its line deleted in the PDM since the load, or
// its document put in from a file) can have no line sent: the user learns by name that it was
// left out, and why. One whose line the session knows, or one the update leaves out and tells of
// itself, is not named here.
void TellNewChildOfUnknownPart(const CATIProduct_var& spIProductOnChild, const CATUnicodeString& iusPartNumber,
                               const CATUnicodeString& iusName, const CATUnicodeString& iusChildPartNumber) {
  if (iusName.IsNull()) return;
  QKTIPdmRelNode_var spIPdmRelNode;
  if (SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(iusPartNumber, iusName, &spIPdmRelNode)) && !!spIPdmRelNode)
    return;  // its line is known
  CATError::CATCleanLastError();  // no line: recorded at the load or not, the child has none
  // One the update leaves out and tells of itself: its document is not loaded (the split of the
  // structure names it), or a load hid it (the upload names it as it takes it out of the model).
  // A load's flag alone tells nothing: a child whose document was missing at the load (the file
  // of another session's new sub-assembly, saved since) is loaded and shown now, and its
  // parent's model goes to the PDM showing it.
  unsigned char bIgnored = 0;
  if (SUCCEEDED(g_QKTLoadManager.GetIgnoreAtUpdateInst(spIProductOnChild, &bIgnored)) && bIgnored &&
      (spIProductOnChild->GetReferenceProduct() == NULL_var || QKTPsnTreeUtil::IsHidden(spIProductOnChild)))
    return;
  CATError::CATCleanLastError();  // an unreadable flag: the child is named
  QKTWarning* pWarning = new (std::nothrow) QKTWarning("QKTSyncSubPartsMgr.PartNotInSessionLeftOut_2590", "QKTUserMessages");
  if (!pWarning) {
    QKT_TRACE("QKTSyncSubPartsMgr -> no warning could be made for " + iusPartNumber + "/" + iusName);
    return;
  }
  pWarning->SetNLSParameters(std::vector<CATUnicodeString>{iusPartNumber + "/" + iusName, iusChildPartNumber, iusPartNumber});
  QKTSyncSubPartsMgrListWarning(pWarning);
}

// Whether the removals below the product of that part are held back: the update does not send the
// product's model (its lines go with the model, or not at all), or the user may not edit the part
// in the PDM (the PDM would refuse the deletions).
HRESULT RemovalsHeldBack(const QKTIPdmNode_var& spIPdmNodeOnPart, bool ibModelNotSent, unsigned char* pbHeldBack) {
  *pbHeldBack = 1;
  if (ibModelNotSent) QKT_RETURN_OK;
  unsigned char bEditAllowed = 1;
  QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsEditAllowed(spIPdmNodeOnPart, &bEditAllowed), "QKTInfoUtil::PdmObjectIsEditAllowed");
  *pbHeldBack = bEditAllowed ? 0 : 1;
  QKT_RETURN_OK;
}

}  // namespace

QKTSyncSubPartsMgr::QKTSyncSubPartsMgr(bool ibModelNotSent) : m_bModelNotSent(ibModelNotSent) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::QKTSyncSubPartsMgr", 0);
}

QKTSyncSubPartsMgr::~QKTSyncSubPartsMgr() { QKTDebugUtil debug("QKTSyncSubPartsMgr::~QKTSyncSubPartsMgr", 0); }

HRESULT QKTSyncSubPartsMgr::GetSynchronizeSubPartRequestString(const CATIProduct_var& ispRootProduct,
                                                               CATUnicodeString* pusSynchronizeSubPartsRequest) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::GetSynchronizeSubPartRequestString", 0);
  QKT_CHECK_VAR(ispRootProduct);
  QKT_ASSERT(pusSynchronizeSubPartsRequest != NULL);
  // The lists and everything made for them are released on every way out.
  QKTDialogObjContainer Container;
  QKTMissingChildren MissingChildren;
  QKTAdditionalChildren AdditionalChildren;
  QKT_CHECK_HR(GetMissingChildrenOfProductForRequest(ispRootProduct, &MissingChildren, &Container),
               "GetMissingChildrenOfProductForRequest");
  QKT_CHECK_HR(GetAdditionalChildrenOfProductForRequest(ispRootProduct, &AdditionalChildren, &Container),
               "GetAdditionalChildrenOfProductForRequest");
  if (MissingChildren.Size() == 0 && AdditionalChildren.Size() == 0) QKT_RETURN_OK;
  QKT_CHECK_HR(GetSynchronizeSubPartRequestString(ispRootProduct, Container, pusSynchronizeSubPartsRequest),
               "GetSynchronizeSubPartRequestString");
  QKT_RETURN_OK;
}

HRESULT QKTSyncSubPartsMgr::GetSynchronizeSubPartRequestString(const CATIProduct_var& ispRootProduct,
                                                               const QKTDialogObjContainer& iDialogObjContainer,
                                                               CATUnicodeString* pusSynchronizeSubPartsRequest) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::GetSynchronizeSubPartRequestString", 0);
  QKT_CHECK_VAR(ispRootProduct);
  QKT_ASSERT(pusSynchronizeSubPartsRequest != NULL);
  CATIProduct_var spIProductOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIProductOnRoot);
  QKTIPsnNode_var spIPsnNodeOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIPsnNodeOnRoot);
  QKTIPdmNode_var spIPdmNodeOnPart;
  QKT_CHECK_HR(g_QKTLoadManager.GetPdmPartForPartNumber(spIProductOnRoot->GetPartNumber(), &spIPdmNodeOnPart),
               "g_QKTLoadManager.GetPdmPartForPartNumber");
  QKT_CHECK_HR(QKTXmlUtil::CreateSynchronizeSubPartRequestXml("synchronizeSubParts", QKTINodeAttributes_var(spIPdmNodeOnPart),
                                                              iDialogObjContainer, pusSynchronizeSubPartsRequest),
               "QKTXmlUtil::CreateSynchronizeSubPartRequestXml");
  QKT_RETURN_OK;
}

HRESULT QKTSyncSubPartsMgr::CheckIfSynchronizeSubPartIsRequired(const CATIProduct_var& ispRootProduct,
                                                                unsigned char* pbRequired,
                                                                CATListValCATUnicodeString* pAdditionalInstanceInfos,
                                                                CATListValCATUnicodeString* pMissingInstanceInfos) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::CheckIfSynchronizeSubPartIsRequired", 0);
  QKT_ASSERT(pbRequired != NULL);
  *pbRequired = 0;
  QKTIPsnNode_var spIPsnNodeOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIPsnNodeOnRoot);
  const unsigned char bAllChildren = 0;
  QKT_CHECK_HR(spIPsnNodeOnRoot->CheckCurrentChildInstanceInfoLists(pAdditionalInstanceInfos, pMissingInstanceInfos,
                                                                    bAllChildren),
               "spIPsnNodeOnRoot->CheckCurrentChildInstanceInfoLists");
  if ((pAdditionalInstanceInfos && pAdditionalInstanceInfos->Size() > 0) ||
      (pMissingInstanceInfos && pMissingInstanceInfos->Size() > 0))
    *pbRequired = 1;
  QKT_RETURN_OK;
}

HRESULT QKTSyncSubPartsMgr::GetHeldBackMissingChildren(const CATIProduct_var& ispRootProduct, bool ibModelNotSent,
                                                       CATListValCATUnicodeString* pHeldBackInstanceInfos) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::GetHeldBackMissingChildren", 0);
  QKT_ASSERT(pHeldBackInstanceInfos != NULL);
  pHeldBackInstanceInfos->RemoveAll();
  CATIProduct_var spIProductOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIProductOnRoot);
  const CATUnicodeString usPartNumber = spIProductOnRoot->GetPartNumber();
  unsigned char bRequired = 0;
  CATListValCATUnicodeString AdditionalInfos, MissingInfos;
  QKT_CHECK_HR(CheckIfSynchronizeSubPartIsRequired(ispRootProduct, &bRequired, &AdditionalInfos, &MissingInfos),
               "CheckIfSynchronizeSubPartIsRequired");
  if (MissingInfos.Size() == 0) QKT_RETURN_OK;
  QKTIPdmNode_var spIPdmNodeOnPart;
  if (FAILED(g_QKTLoadManager.GetPdmPartForPartNumber(usPartNumber, &spIPdmNodeOnPart)) || !spIPdmNodeOnPart) {
    // A part the session does not know yet (new in this transaction): the request, which needs
    // it, reports that itself; nothing is held back here.
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  unsigned char bHeldBack = 0;
  QKT_CHECK_HR(RemovalsHeldBack(spIPdmNodeOnPart, ibModelNotSent, &bHeldBack), "RemovalsHeldBack");
  if (!bHeldBack) QKT_RETURN_OK;
  CATListValCATUnicodeString MissingNames;
  QKT_CHECK_HR(QKTStringUtil::GetInstanceNamesFromInstanceInfos(MissingInfos, &MissingNames),
               "QKTStringUtil::GetInstanceNamesFromInstanceInfos");
  for (int i = 1; i <= MissingNames.Size() && i <= MissingInfos.Size(); ++i) {
    if (MissingNames[i].IsNull()) continue;
    QKTIPdmRelNode_var spIPdmRelNode;
    if (FAILED(g_QKTLoadManager.GetPdmRelationForInstance(usPartNumber, MissingNames[i], &spIPdmRelNode)) ||
        !spIPdmRelNode) {
      CATError::CATCleanLastError();  // no relation: nothing the PDM would have to delete
      continue;
    }
    pHeldBackInstanceInfos->Append(MissingInfos[i]);
  }
  QKT_RETURN_OK;
}

HRESULT QKTSyncSubPartsMgr::ReplaceChildRecordKeepingHeldBack(const CATIProduct_var& ispRootProduct,
                                                              const CATListValCATUnicodeString& iHeldBackInstanceInfos) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::ReplaceChildRecordKeepingHeldBack", 0);
  CATIProduct_var spIProductOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIProductOnRoot);
  QKTIPsnNode_var spIPsnNodeOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIPsnNodeOnRoot);
  QKT_CHECK_HR(spIPsnNodeOnRoot->ReplaceCurrentChildInstanceInfoStrings(),
               "spIPsnNodeOnRoot->ReplaceCurrentChildInstanceInfoStrings");
  const CATUnicodeString usPartNumber = spIProductOnRoot->GetPartNumber();
  CATListValCATUnicodeString Record;
  if (iHeldBackInstanceInfos.Size() == 0) {
    // The children the PDM now holds: a line deleted earlier whose instance is gone is forgotten.
    if (SUCCEEDED(g_QKTLoadManager.GetChildInstanceInfosAtLoad(usPartNumber, &Record)))
      g_QKTLoadManager.ForgetLinesDeletedInPdm(usPartNumber, Record);
    CATError::CATCleanLastError();  // no record: nothing is forgotten
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(g_QKTLoadManager.GetChildInstanceInfosAtLoad(usPartNumber, &Record),
               "g_QKTLoadManager.GetChildInstanceInfosAtLoad");
  g_QKTLoadManager.ForgetLinesDeletedInPdm(usPartNumber, Record);
  std::unordered_set<std::string> Recorded;
  for (int i = 1; i <= Record.Size(); ++i) Recorded.insert(Record[i].StdString());
  for (int i = 1; i <= iHeldBackInstanceInfos.Size(); ++i)
    if (Recorded.insert(iHeldBackInstanceInfos[i].StdString()).second) Record.Append(iHeldBackInstanceInfos[i]);
  QKT_CHECK_HR(g_QKTLoadManager.SetChildInstanceInfosAtLoad(usPartNumber, Record),
               "g_QKTLoadManager.SetChildInstanceInfosAtLoad");
  QKT_RETURN_OK;
}

HRESULT QKTSyncSubPartsMgr::GetMissingChildrenOfProductForRequest(const CATIProduct_var& ispRootProduct,
                                                                  QKTMissingChildren* pMissingChildren,
                                                                  QKTDialogObjContainer* pDialogObjectContainer) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::GetMissingChildrenOfProductForRequest", 0);
  QKT_ASSERT(pMissingChildren != NULL);
  CATIProduct_var spIProductOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIProductOnRoot);
  const CATUnicodeString usPartNumber = spIProductOnRoot->GetPartNumber();

  unsigned char bRequired = 0;
  CATListValCATUnicodeString AdditionalInfos, MissingInfos;
  QKT_CHECK_HR(CheckIfSynchronizeSubPartIsRequired(ispRootProduct, &bRequired, &AdditionalInfos, &MissingInfos),
               "CheckIfSynchronizeSubPartIsRequired");
  unsigned char bHeldBack = 0;
  if (bRequired) {
    QKTIPdmNode_var spIPdmNodeOnPart;
    QKT_CHECK_HR(g_QKTLoadManager.GetPdmPartForPartNumber(usPartNumber, &spIPdmNodeOnPart),
                 "g_QKTLoadManager.GetPdmPartForPartNumber");
    QKT_CHECK_HR(RemovalsHeldBack(spIPdmNodeOnPart, m_bModelNotSent, &bHeldBack), "RemovalsHeldBack");
  }
  CATListValCATUnicodeString MissingNames;
  QKT_CHECK_HR(QKTStringUtil::GetInstanceNamesFromInstanceInfos(MissingInfos, &MissingNames),
               "QKTStringUtil::GetInstanceNamesFromInstanceInfos");

  if (bHeldBack) {
    // No deletion is sent (the model stays as the PDM holds it, or the PDM would refuse them), and
    // the user learns which, and why.
    CATUnicodeString usNames;
    for (int i = 1; i <= MissingNames.Size(); ++i)
      if (!MissingNames[i].IsNull()) usNames += (usNames.IsNull() ? "" : ", ") + MissingNames[i];
    if (!usNames.IsNull() && m_bModelNotSent) {
      QKTWarning* pWarning =
          new (std::nothrow) QKTWarning("QKTSyncSubPartsMgr.DeletionsBelowModelNotSent_2750", "QKTUserMessages");
      if (pWarning) pWarning->SetNLSParameters(std::vector<CATUnicodeString>{usPartNumber, usNames});
      QKTSyncSubPartsMgrListWarning(pWarning);
    } else if (!usNames.IsNull()) {
      QKTSyncSubPartsMgrListWarning(QKTMessageUtil::SubPartDeletionsNotAllowedWarning(usPartNumber, usNames));
    }
    MissingNames.RemoveAll();
  }

  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);

  for (int i = 1; i <= MissingNames.Size(); ++i) {
    const CATUnicodeString& usName = MissingNames[i];
    if (usName.IsNull()) continue;
    QKTIPdmRelNode_var spIPdmRelNode;
    if (FAILED(g_QKTLoadManager.GetPdmRelationForInstance(usPartNumber, usName, &spIPdmRelNode)) || !spIPdmRelNode) {
      CATError::CATCleanLastError();
      continue;
    }
    unsigned char bMulti = 0;
    CATListValCATUnicodeString TargetNames, OrigNames;
    CATListOfInt MatrixIndices;
    QKT_CHECK_HR(QKTInfoUtil::IsMultiQuantityRelation(spIPdmRelNode, &bMulti, &TargetNames, &OrigNames, &MatrixIndices),
                 "QKTInfoUtil::IsMultiQuantityRelation");
    CATUnicodeString usType = "single";
    int MatrixIndex = -1;
    if (bMulti) {
      usType = "multi";
      const int Position = TargetNames.Locate(usName);
      if (Position == 0) {
        QKT_TRACE("QKTSyncSubPartsMgr::GetMissingChildrenOfProductForRequest -> instance for name '" + usName +
                  "' not found -> continuing");
        continue;
      }
      if (Position > MatrixIndices.Size()) {
        QKTSyncSubPartsMgrListWarning(QKTMessageUtil::SubPartWithoutMatrixIndexWarning(usName, usPartNumber));
        continue;
      }
      MatrixIndex = MatrixIndices[Position];
    }

    QKTINodeAttributes_var spINodeAttributesOnRel(spIPdmRelNode);
    QKT_CHECK_VAR(spINodeAttributesOnRel);
    const unsigned char bNoListFallBack = 0, bDisplayValue = 1;
    CATUnicodeString usClass, usKey, usLeftRelationship, usLeftRelationClass;
    const struct {
      const CATUnicodeString& usAttr;
      CATUnicodeString* pusValue;
    } Reads[] = {{pSchema->GetRelationAttr(), &usClass},
                 {pSchema->GetKeyAttr(), &usKey},
                 {pSchema->GetLeftRelationshipAttr(), &usLeftRelationship},
                 {pSchema->GetLeftRelationClassAttribute(), &usLeftRelationClass}};
    for (const auto& Read : Reads) {
      QKT_CHECK_HR(spINodeAttributesOnRel->GetStringAttributeValue(Read.usAttr, Read.pusValue, bNoListFallBack,
                                                                   bDisplayValue),
                   "spINodeAttributesOnRel->GetStringAttributeValue");
      QKT_ASSERT(!Read.pusValue->IsNull());
    }

    auto pProperties = std::make_shared<QKTCatiaProperties>();
    if (bMulti) {
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(MatrixIndex);
      pProperties->AppendCatiaProperty("CatiaInstanceNames", "{" + usName + "}");
      pProperties->AppendCatiaProperty("CatiaMatrixIndices", "{" + usIndex + "}");
    } else {
      pProperties->AppendCatiaProperty("CatiaInstanceName", usName);
    }
    QKT_CHECK_HR(pMissingChildren->AppendMissingChild(usClass, usKey, usLeftRelationClass, usLeftRelationship, usType,
                                                      usName, std::move(pProperties)),
                 "pMissingChildren->AppendMissingChild");
    QKT_TRACE("Delete " + usType + " relation for instance " + usName);
  }

  QKT_ASSERT(pDialogObjectContainer != NULL);
  QKT_CHECK_HR(pDialogObjectContainer->SetMissingChildrenList(pMissingChildren),
               "pDialogObjectContainer->SetMissingChildrenList");
  QKT_RETURN_OK;
}

HRESULT QKTSyncSubPartsMgr::GetAdditionalChildrenOfProductForRequest(const CATIProduct_var& ispRootProduct,
                                                                     QKTAdditionalChildren* pAdditionalChildren,
                                                                     QKTDialogObjContainer* pDialogObjectContainer) {
  QKTDebugUtil debug("QKTSyncSubPartsMgr::GetAdditionalChildrenOfProductForRequest", 0);
  QKT_ASSERT(pAdditionalChildren != NULL);
  CATIProduct_var spIProductOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIProductOnRoot);
  const CATUnicodeString usPartNumber = spIProductOnRoot->GetPartNumber();

  // The names recorded for the product, as a set: membership without a walk of the list.
  CATListValCATUnicodeString InfosAtLoad, NamesAtLoad;
  if (FAILED(g_QKTLoadManager.GetChildInstanceInfosAtLoad(usPartNumber, &InfosAtLoad))) {
    CATError::CATCleanLastError();  // nothing recorded reads as an empty list
    InfosAtLoad.RemoveAll();
  }
  QKT_CHECK_HR(QKTStringUtil::GetInstanceNamesFromInstanceInfos(InfosAtLoad, &NamesAtLoad),
               "QKTStringUtil::GetInstanceNamesFromInstanceInfos");
  std::unordered_set<std::string> AtLoad;
  for (int i = 1; i <= NamesAtLoad.Size(); ++i) AtLoad.insert(NamesAtLoad[i].StdString());

  CATIProduct_var spIProductOnRootReference = spIProductOnRoot->GetReferenceProduct();
  QKT_CHECK_VAR(spIProductOnRootReference);
  QKTIPsnNode_var spIPsnNodeOnRoot(ispRootProduct);
  QKT_CHECK_VAR(spIPsnNodeOnRoot);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(DirectChildren(spIPsnNodeOnRoot, &Children), "spIPsnNodeOnRoot->GetDirectChildren");

  // First pass: new children (N) and children that keep their relation (E).
  struct NewChild {
    CATIProduct_var spIProduct;
    CATUnicodeString usPartNumber;
    CATUnicodeString usInstanceName;
  };
  std::vector<NewChild> New;
  ExistingChildren Existing;
  for (int i = 1; i <= Children.Size(); ++i) {
    CATIProduct_var spIProductOnChild(Children[i]);
    QKT_CHECK_VAR(spIProductOnChild);
    const CATUnicodeString usChildPartNumber = spIProductOnChild->GetPartNumber();
    if (usChildPartNumber.IsNull()) continue;
    const CATUnicodeString usName = InstanceNameOf(spIProductOnChild);
    QKTIPdmNode_var spIPdmNodeOnChildPart;
    if (FAILED(g_QKTLoadManager.GetPdmPartForPartNumber(usChildPartNumber, &spIPdmNodeOnChildPart)) ||
        !spIPdmNodeOnChildPart) {
      CATError::CATCleanLastError();  // its part is not in the PDM session: no line can name it
      TellNewChildOfUnknownPart(spIProductOnChild, usPartNumber, usName, usChildPartNumber);
      continue;
    }
    bool bNew = !AtLoad.count(usName.StdString());
    bool bReplaced = false;  // its line leads to another part than the child shows
    if (!bNew) {
      QKTIPdmRelNode_var spIPdmRelNode;
      if (FAILED(g_QKTLoadManager.GetPdmRelationForInstance(usPartNumber, usName, &spIPdmRelNode)) ||
          !spIPdmRelNode) {
        CATError::CATCleanLastError();
      } else {
        unsigned char bEmptyName = 0;
        QKT_CHECK_HR(QKTInfoUtil::RelationHasEmptyInstanceName(spIPdmRelNode, &bEmptyName),
                     "QKTInfoUtil::RelationHasEmptyInstanceName");
        if (bEmptyName) {
          bNew = true;
        } else {
          QKTIPdmObjNode_var spIPdmObjNodeOnRight;
          CATUnicodeString usRelatedPartNumber;
          const unsigned char bNoFallBack = 0, bReport = 1;
          if (SUCCEEDED(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight)) &&
              SUCCEEDED(QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmNode_var(spIPdmObjNodeOnRight),
                                                               &usRelatedPartNumber, bNoFallBack, bReport)) &&
              usRelatedPartNumber != usChildPartNumber) {
            // The child no longer shows the relation's part: it was replaced.
            const unsigned char bDirty = 1, bNoFathers = 0;
            QKT_CHECK_HR(QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument(bDirty, &spIProductOnRootReference, bNoFathers),
                         "QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument");
            bNew = bReplaced = true;
          }
          CATError::CATCleanLastError();
        }
      }
    }
    // An instance the load left out of the update (hidden because the PDM's structure has no
    // line for it, or held as the PDM has it) gets no line made for it: the update sends nothing
    // of it, as the user was told at the load. One whose part was replaced since (a duplicate of
    // its part) is no longer as the PDM holds it: the request deletes its old line, as for any
    // replaced child, so the line of the part it shows now is made with it, and the model sent and
    // its lines agree.
    unsigned char bIgnored = 0;
    if (bNew && !bReplaced && SUCCEEDED(g_QKTLoadManager.GetIgnoreAtUpdateInst(spIProductOnChild, &bIgnored)) &&
        bIgnored) {
      QKT_TRACE("QKTSyncSubPartsMgr -> " + usPartNumber + "/" + usName + " is left out of the update: no line made");
      continue;
    }
    CATError::CATCleanLastError();  // an unreadable flag: the child is sent as it is
    if (bNew)
      New.push_back(NewChild{spIProductOnChild, usChildPartNumber, usName});
    else
      Existing.NamesByPartNumber[usChildPartNumber.StdString()].push_back(usName);
  }

  // Second pass: one entry per new child.
  unsigned char bMultiAllowed = 0;
  bool bMultiAllowedRead = false;
  for (const NewChild& Child : New) {
    QKT_CHECK_VAR(Child.spIProduct);
    QKTIPdmNode_var spIPdmNodeOnChildPart;
    QKT_CHECK_HR(g_QKTLoadManager.GetPdmPartForPartNumber(Child.usPartNumber, &spIPdmNodeOnChildPart),
                 "g_QKTLoadManager.GetPdmPartForPartNumber");

    // The relation another child of the same part keeps, found once per part number.
    auto Memo = Existing.Memo.find(Child.usPartNumber.StdString());
    if (Memo == Existing.Memo.end()) {
      ExistingChildren::Found Found;
      const auto Names = Existing.NamesByPartNumber.find(Child.usPartNumber.StdString());
      if (Names != Existing.NamesByPartNumber.end()) {
        for (const CATUnicodeString& usName : Names->second) {
          QKTIPdmRelNode_var spIPdmRelNode;
          if (FAILED(g_QKTLoadManager.GetPdmRelationForInstance(usPartNumber, usName, &spIPdmRelNode)) ||
              !spIPdmRelNode) {
            CATError::CATCleanLastError();
            continue;
          }
          QKT_CHECK_HR(QKTInfoUtil::IsMultiQuantityRelation(spIPdmRelNode, &Found.bMulti),
                       "QKTInfoUtil::IsMultiQuantityRelation");
          Found.bRelation = true;
          break;
        }
      }
      Memo = Existing.Memo.emplace(Child.usPartNumber.StdString(), Found).first;
    }

    // The child's position in the root's reference.
    CATIProduct_var spIProductOnInstance = Child.spIProduct->FindInstance(spIProductOnRootReference);
    QKT_CHECK_VAR(spIProductOnInstance);
    CATIMovable_var spIMovableOnInstance(spIProductOnInstance);
    if (!spIMovableOnInstance) QKT_RETURN_FAIL;  // the callers report it with their call text
    CATMathTransformation Position;
    int Mode = 0;
    QKT_CHECK_HR(spIMovableOnInstance->GetPosition(Position, CATIMovable_var(), Mode, TRUE),
                 "spIMovableOnInstance->GetPosition");

    QKTPartToPartRelInstanceInfo InstanceInfo;
    (void)InstanceInfo.AppendTrafoMatrixInfo(&Position, -1, Child.usInstanceName);  // a position is given: no failure
    QKTCatiaProperties Properties;
    Properties.AppendCatiaProperty("CatiaUnit", "1.0");
    Properties.AppendCatiaProperty("CatiaInstanceName", Child.usInstanceName);

    if (!spIPdmNodeOnChildPart) continue;
    CATUnicodeString usType;
    if (Memo->second.bRelation) {
      usType = Memo->second.bMulti ? "multi" : "single";
    } else {
      if (!bMultiAllowedRead) {
        const unsigned char bNoReport = 0;
        QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionBooleanAttrValue(
                         PDMSESSION_BOOLATTR_MULTI_QUANTITY_RELATION_ALLOWED, &bMultiAllowed, bNoReport),
                     "QKTPdmSessionUtil::GetPdmSessionBooleanAttrValue");
        bMultiAllowedRead = true;
      }
      usType = bMultiAllowed ? "newMulti" : "newSingle";
    }
    QKT_CHECK_HR(pAdditionalChildren->AppendAdditionalChild(spIPdmNodeOnChildPart, &Position, usType,
                                                            Child.usInstanceName, InstanceInfo, &Properties),
                 "pAdditionalChildren->AppendAdditionalChild");
    QKT_TRACE("Append " + usType + " relation for instance " + Child.usInstanceName + " of child with part number " +
              Child.usPartNumber);
  }

  QKT_ASSERT(pDialogObjectContainer != NULL);
  QKT_CHECK_HR(pDialogObjectContainer->SetAdditionalChildrenList(pAdditionalChildren),
               "pDialogObjectContainer->SetAdditionalChildrenList");
  QKT_RETURN_OK;
}
