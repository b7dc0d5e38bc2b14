// Relations between rep nodes: the paste of one rep node onto another reaches the
// create-relation dialog, which checks the pair, validates the chosen relation class, may ask
// for a free instance name and creates the relation, after which the rep trees show it.
// Roles: left is the parent of the new relation (the rep node pasted onto), right the child
// (the rep node that was copied).
#include <new>
#include <vector>

#include "CATCommand.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTCommUtil.h"
#include "QKTCreateRelationNotif.h"
#include "QKTDialogObjContainer.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUpdateQktWindowNotif.h"

CATCommand QKTRepTreeUtil::s_Command;

namespace {
const char* const kPairAlreadyRelatedId = "QKTRepTreeUtil.PairAlreadyRelated_2161";

// The registered delivery of the create-relation notification (a registration, not state).
QKTRepTreeUtil::CreateRelationDelivery& CreateRelationDeliverySlot() {
  static QKTRepTreeUtil::CreateRelationDelivery s_Delivery = NULL;
  return s_Delivery;
}

// The class names of a left and a right PDM node and the relation classes the schema allows
// between them.
HRESULT GetApplicableRelationsOf(const QKTIPdmNode_var& spIPdmNodeOnLeft, const QKTIPdmNode_var& spIPdmNodeOnRight,
                                 CATUnicodeString* pusLeftClassName, CATUnicodeString* pusRightClassName,
                                 CATListValCATUnicodeString* pRelationNames) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetApplicableRelationsOf", 0);
  QKT_CHECK_HR(spIPdmNodeOnLeft->GetClassName(pusLeftClassName), "GetClassName");
  QKT_CHECK_HR(spIPdmNodeOnRight->GetClassName(pusRightClassName), "GetClassName");
  CATListValCATUnicodeString RelationDisplayNames;
  QKT_CHECK_HR(QKTSchemaUtil::GetApplicableRelations(*pusLeftClassName, *pusRightClassName, pRelationNames,
                                                     &RelationDisplayNames),
               "GetApplicableRelations");
  QKT_RETURN_OK;
}
}  // namespace
QKTUpdateQktWindowNotif QKTRepTreeUtil::s_UpdateQktWindowNotif;
QKTCreateRelationNotif QKTRepTreeUtil::s_CreateRelationNotif;

HRESULT QKTRepTreeUtil::SendCreateRelationNotification(const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                                       const QKTIRepNode_var& spIRepNodeOnRightObject,
                                                       const CATIProduct_var& spIProductOnPsnInstanceNode) {
  QKTDebugUtil debug("QKTRepTreeUtil::SendCreateRelationNotification", 0);
  QKT_CHECK_VAR(spIRepNodeOnLeftObject);
  QKT_CHECK_VAR(spIRepNodeOnRightObject);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "GetGlobalInterface");
  QKT_CHECK_VAR(spIGlobal);
  QKTCreateRelationDialog* pCreateRelationDialog = NULL;
  QKT_CHECK_HR(spIGlobal->GetCreateRelationDialogPtr(&pCreateRelationDialog), "GetCreateRelationDialogPtr");
  QKT_ASSERT(pCreateRelationDialog != NULL);

  QKT_CHECK_HR(s_CreateRelationNotif.SetLeftAndRightObject(spIRepNodeOnLeftObject, spIRepNodeOnRightObject),
               "SetLeftAndRightObject");
  QKT_CHECK_HR(s_CreateRelationNotif.SetPsnInstanceNode(spIProductOnPsnInstanceNode), "SetPsnInstanceNode");

  const CreateRelationDelivery Deliver = CreateRelationDeliverySlot();
  if (Deliver == NULL) return QKTReturnFailedCall(E_FAIL, "QKTRepTreeUtil::CreateRelationDelivery", __LINE__, __FILE__);
  QKT_CHECK_HR(Deliver(pCreateRelationDialog, &s_Command, &s_CreateRelationNotif), "CreateRelationDelivery");
  QKT_RETURN_OK;
}

QKTRepTreeUtil::CreateRelationDelivery QKTRepTreeUtil::SetCreateRelationDelivery(CreateRelationDelivery iDelivery) {
  const CreateRelationDelivery Previous = CreateRelationDeliverySlot();
  CreateRelationDeliverySlot() = iDelivery;
  return Previous;
}

HRESULT QKTRepTreeUtil::CheckForCreateRelation(const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                               const QKTIRepNode_var& spIRepNodeOnRightObject) {
  QKTDebugUtil debug("QKTRepTreeUtil::CheckForCreateRelation", 0);
  QKT_CHECK_VAR(spIRepNodeOnLeftObject);
  QKT_CHECK_VAR(spIRepNodeOnRightObject);
  QKTIPdmNode_var spIPdmNodeOnLeft, spIPdmNodeOnRight;
  QKT_CHECK_HR(spIRepNodeOnLeftObject->GetPdmNode(&spIPdmNodeOnLeft, 1, NULL), "GetPdmNode");
  QKT_CHECK_HR(spIRepNodeOnRightObject->GetPdmNode(&spIPdmNodeOnRight, 1, NULL), "GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNodeOnLeft = spIPdmNodeOnLeft, spIPdmObjNodeOnRight = spIPdmNodeOnRight;
  if (!spIPdmObjNodeOnLeft || !spIPdmObjNodeOnRight) QKT_RETURN_ERROR(QKTMessageUtil::RelCreateObjectsNotValidError());

  CATUnicodeString usLeftClassName, usRightClassName;
  CATListValCATUnicodeString RelationNames;
  QKT_CHECK_HR(GetApplicableRelationsOf(spIPdmNodeOnLeft, spIPdmNodeOnRight, &usLeftClassName, &usRightClassName,
                                        &RelationNames),
               "GetApplicableRelationsOf");
  if (RelationNames.Size() == 0)
    QKT_RETURN_ERROR(QKTMessageUtil::NoApplicableRelationsError(usLeftClassName, usRightClassName));
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::ValidateForCreateRelation(const CATUnicodeString& usRelationClassName,
                                                  const QKTIRepNode_var& spIRepNodeOnTargetNode,
                                                  const QKTIRepNode_var& spIRepNodeOnSourceNode,
                                                  unsigned char* pbCreateRelationAllowed, CATError** ppMessageToUser) {
  QKTDebugUtil debug("QKTRepTreeUtil::ValidateForCreateRelation", 0);
  QKT_ASSERT(usRelationClassName.GetLengthInChar() > 0);
  QKT_CHECK_VAR(spIRepNodeOnTargetNode);
  QKT_CHECK_VAR(spIRepNodeOnSourceNode);
  QKT_ASSERT(pbCreateRelationAllowed != NULL);
  QKT_ASSERT(ppMessageToUser != NULL);
  *pbCreateRelationAllowed = 1;

  QKTIPdmNode_var spIPdmNodeOnSource, spIPdmNodeOnTarget;
  QKT_CHECK_HR(spIRepNodeOnSourceNode->GetPdmNode(&spIPdmNodeOnSource, 1, NULL), "GetPdmNode");
  QKT_CHECK_HR(spIRepNodeOnTargetNode->GetPdmNode(&spIPdmNodeOnTarget, 1, NULL), "GetPdmNode");
  QKT_CHECK_VAR(spIPdmNodeOnSource);
  QKT_CHECK_VAR(spIPdmNodeOnTarget);

  // No relation class relates a node to itself.
  unsigned char bKeysAreEqual = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::KeysAreEqual(spIPdmNodeOnSource, spIPdmNodeOnTarget, &bKeysAreEqual), "KeysAreEqual");
  if (bKeysAreEqual) {
    *pbCreateRelationAllowed = 0;
    *ppMessageToUser = QKTMessageUtil::CanNotRelateNodeToItselfError();
    QKT_RETURN_OK;
  }

  // The class must be one the schema allows between the target's class (left) and the source's
  // class (right), whatever list it was chosen from.
  CATUnicodeString usLeftClassName, usRightClassName;
  CATListValCATUnicodeString ApplicableNames;
  QKT_CHECK_HR(GetApplicableRelationsOf(spIPdmNodeOnTarget, spIPdmNodeOnSource, &usLeftClassName, &usRightClassName,
                                        &ApplicableNames),
               "GetApplicableRelationsOf");
  if (!ApplicableNames.Locate(usRelationClassName)) {
    *pbCreateRelationAllowed = 0;
    *ppMessageToUser = QKTMessageUtil::NoApplicableRelationsError(usLeftClassName, usRightClassName);
    QKT_RETURN_OK;
  }

  CATListValCATUnicodeString PartToPartClassNames;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&PartToPartClassNames),
               "GetPartToPartRelationClassNames");
  if (!PartToPartClassNames.Locate(usRelationClassName)) QKT_RETURN_OK;

  // A part that already lies below the source cannot become its parent: that would close a
  // cycle in the part structure.
  unsigned char bIsSubPart = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsSubPartOf(spIPdmNodeOnTarget, spIPdmNodeOnSource, &bIsSubPart), "IsSubPartOf");
  if (bIsSubPart) {
    *pbCreateRelationAllowed = 0;
    *ppMessageToUser = QKTMessageUtil::SubPartRelationNotPossible(QKTTraceUtil::GetNodeString(spIPdmNodeOnSource, 0),
                                                                  QKTTraceUtil::GetNodeString(spIPdmNodeOnTarget, 0));
  }
  QKT_RETURN_OK;
}

HRESULT QKTRepTreeUtil::SuggestInstanceName(const QKTIRepNode_var& spIRepNodeOnLeftPart,
                                            const QKTIRepNode_var& spIRepNodeOnRightPart,
                                            CATUnicodeString* pusSuggestedInstanceName) {
  QKTDebugUtil debug("QKTRepTreeUtil::SuggestInstanceName", 0);
  QKT_CHECK_VAR(spIRepNodeOnLeftPart);
  QKT_CHECK_VAR(spIRepNodeOnRightPart);
  QKT_ASSERT(pusSuggestedInstanceName != NULL);

  // The relations below the left part are those of the latest action when names are compared.
  QKTIRepNode_var spIRepNodeOnLeft = spIRepNodeOnLeftPart;
  QKT_CHECK_HR(SetCurrentActionIndexToPdmNode(&spIRepNodeOnLeft, DIRECT_REP_CHILDREN), "SetCurrentActionIndexToPdmNode");

  QKTIPdmNode_var spIPdmNodeOnLeft, spIPdmNodeOnRight;
  QKT_CHECK_HR(spIRepNodeOnLeftPart->GetPdmNode(&spIPdmNodeOnLeft, 1, NULL), "GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNodeOnLeft = spIPdmNodeOnLeft;
  QKT_CHECK_VAR(spIPdmObjNodeOnLeft);
  unsigned char bIsPart = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNodeOnLeft, &bIsPart), "IsPartNode");
  if (!bIsPart) QKT_RETURN_FAIL;

  QKT_CHECK_HR(spIRepNodeOnRightPart->GetPdmNode(&spIPdmNodeOnRight, 1, NULL), "GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNodeOnRight = spIPdmNodeOnRight;
  QKT_CHECK_VAR(spIPdmObjNodeOnRight);
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNodeOnRight, &bIsPart, &usPartNumber), "IsPartNode");
  if (!bIsPart) QKT_RETURN_FAIL;

  // Finitely many relations carry names, so a free number is found.
  for (int n = 1;; n++) {
    CATUnicodeString usNumber;
    usNumber.BuildFromNum(n);
    const CATUnicodeString usCandidate = usPartNumber + "." + usNumber;
    unsigned char bInUse = 0;
    QKT_CHECK_HR(QKTPdmGraphUtil::InstanceNameInUse(spIPdmObjNodeOnLeft, usCandidate, &bInUse), "InstanceNameInUse");
    if (!bInUse) {
      *pusSuggestedInstanceName = usCandidate;
      QKT_RETURN_OK;
    }
  }
}

namespace {
// Shows a relation just created in the rep trees of the left rep node's container: the right
// subtree is stamped, the trees of the left PDM node are updated along the new relation and the
// right rep node's expansion is copied into the object rep nodes made for it.
HRESULT ShowCreatedRelation(const QKTIRepNodeCont_var& spIRepNodeCont, const CATUnicodeString& usRelationClassName,
                            const QKTIRepNode_var& spIRepNodeOnLeftObject,
                            const QKTIRepNode_var& spIRepNodeOnRightObject) {
  QKTDebugUtil debug("QKTRepTreeUtil::ShowCreatedRelation", 0);
  QKTIRepNode_var spIRepNodeOnRight = spIRepNodeOnRightObject;
  QKT_CHECK_HR(QKTRepTreeUtil::SetCurrentActionIndexToPdmNode(&spIRepNodeOnRight, ALL_REP_CHILDREN),
               "SetCurrentActionIndexToPdmNode");
  CATListValQKTNodeRelationInfo Relations;
  Relations.Append(QKTNodeRelationInfo(usRelationClassName, usLEFT_TO_RIGHT));
  QKTIPdmNode_var spIPdmNodeOnLeft;
  QKT_CHECK_HR(spIRepNodeOnLeftObject->GetPdmNode(&spIPdmNodeOnLeft, 1, NULL), "GetPdmNode");
  // The left rep node shows all the relations of that class from now on, not the new one alone:
  // the relations of the class the graph holds from the left object (the read before the
  // creation brought those the PDM holds, another user's too) and their right objects are stamped
  // with the current action index, as the new relation is, so that the tree takes them with it.
  QKTIPdmObjNode_var spIPdmObjNodeOnLeft(spIPdmNodeOnLeft);
  if (!!spIPdmObjNodeOnLeft) {
    CATListValCATBaseUnknown_var FarObjects, RelNodes;
    const CATListValCATUnicodeString NoClassFilter;
    QKT_CHECK_HR(spIPdmObjNodeOnLeft->GetRightNodes(usRelationClassName, &FarObjects, &RelNodes, ALL_NODES, FALSE,
                                                    NoClassFilter, FALSE),
                 "GetRightNodes");
    for (int i = 1; i <= RelNodes.Size() && i <= FarObjects.Size(); ++i) {
      QKTIPdmNode_var spIPdmNodeOnRelation(RelNodes[i]), spIPdmNodeOnFarObject(FarObjects[i]);
      QKT_CHECK_HR(QKTPdmGraphUtil::SetCurrentActionIndex(&spIPdmNodeOnRelation), "QKTPdmGraphUtil::SetCurrentActionIndex");
      QKT_CHECK_HR(QKTPdmGraphUtil::SetCurrentActionIndex(&spIPdmNodeOnFarObject), "QKTPdmGraphUtil::SetCurrentActionIndex");
    }
  }

  CATListValCATBaseUnknown_var NewlyCreatedRelRepNodes, NewlyCreatedObjRepNodes;
  const unsigned char bOnlyFirstLevel = 0, bUpdateChildren = 1;
  QKT_CHECK_HR(spIRepNodeCont->UpdateRepTrees(spIPdmNodeOnLeft, Relations, bOnlyFirstLevel, &NewlyCreatedRelRepNodes,
                                              &NewlyCreatedObjRepNodes, bUpdateChildren),
               "UpdateRepTrees");
  if (NewlyCreatedRelRepNodes.Size() != NewlyCreatedObjRepNodes.Size()) {
    if (QKTDebugUtil::GetDebugStatus()) {
      CATUnicodeString usRel, usObj;
      usRel.BuildFromNum(NewlyCreatedRelRepNodes.Size());
      usObj.BuildFromNum(NewlyCreatedObjRepNodes.Size());
      QKTDebugUtil::OutputString("QKTRepTreeUtil::CreateRelationAndUpdateRep -> NewlyCreatedRelRepNodes.Size():" + usRel +
                                 ", NewlyCreatedObjRepNodes.Size():" + usObj);
    }
    QKT_ASSERT(NewlyCreatedRelRepNodes.Size() == NewlyCreatedObjRepNodes.Size());
  }
  QKT_CHECK_HR(QKTRepTreeUtil::CopyRepTreeInformationToAppropriateNodes(spIRepNodeOnRightObject,
                                                                        &NewlyCreatedObjRepNodes),
               "CopyRepTreeInformationToAppropriateNodes");
  QKT_RETURN_OK;
}

// Shows a relation just created in the other containers too, below every rep node of the left
// PDM node that shows the left object's relations of that class: such a rep node shows all of
// them, so it shows the new one as well. The new relations (of the class, from the left to the
// right object) are stamped with the current action index before each tree takes them, as a
// merge stamps what it reads: a container that shows only the nodes of the current action finds
// them too.
// The relations of the class that the PDM holds from the left object, read again into the graph
// (one expand along the relation): after a creation whose answer was lost the windows show
// whether the PDM made the relation, and nobody makes it a second time unawares.
HRESULT ReadRelationsOfLeftAgain(const CATUnicodeString& usRelationClassName, const QKTIRepNode_var& spIRepNodeOnLeft) {
  QKTDebugUtil debug("QKTRepTreeUtil::ReadRelationsOfLeftAgain", 0);
  QKTIPdmNode_var spIPdmNodeOnLeft;
  QKT_CHECK_HR(spIRepNodeOnLeft->GetPdmNode(&spIPdmNodeOnLeft, 1, NULL), "GetPdmNode");
  QKT_CHECK_HR(QKTRepTreeUtil::ReadPdmRelationsFrom(usRelationClassName, spIPdmNodeOnLeft, NULL),
               "QKTRepTreeUtil::ReadPdmRelationsFrom");
  QKT_RETURN_OK;
}

HRESULT ShowCreatedRelationElsewhere(const QKTIRepNodeCont_var& spIRepNodeCont, const CATUnicodeString& usRelationClassName,
                                     const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                     const QKTIRepNode_var& spIRepNodeOnRightObject) {
  QKTDebugUtil debug("QKTRepTreeUtil::ShowCreatedRelationElsewhere", 0);
  QKTIPdmNode_var spIPdmNodeOnLeft, spIPdmNodeOnRight;
  QKT_CHECK_HR(spIRepNodeOnLeftObject->GetPdmNode(&spIPdmNodeOnLeft, 1, NULL), "GetPdmNode");
  QKT_CHECK_HR(spIRepNodeOnRightObject->GetPdmNode(&spIPdmNodeOnRight, 1, NULL), "GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNodeOnLeft(spIPdmNodeOnLeft);
  QKT_CHECK_VAR(spIPdmObjNodeOnLeft);
  QKT_CHECK_VAR(spIPdmNodeOnRight);
  const QKTNodeRelationInfo Shown(usRelationClassName, usLEFT_TO_RIGHT);
  CATListValQKTNodeRelationInfo Relations;
  Relations.Append(Shown);

  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(spIPdmNodeOnLeft->GetRepNodes(&RepNodes, NULL_var), "GetRepNodes");
  CATListValCATBaseUnknown_var Targets;
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIRepNodeCont_var spIRepNodeContOfNode;
    QKT_CHECK_HR(spIRepNode->GetRepNodeContainer(&spIRepNodeContOfNode), "GetRepNodeContainer");
    if (!spIRepNodeContOfNode || spIRepNodeContOfNode.Impl() == spIRepNodeCont.Impl()) continue;
    CATListValQKTNodeRelationInfo Displayed;
    QKT_CHECK_HR(spIRepNode->GetPdmRelationsToBeDisplayed(&Displayed), "GetPdmRelationsToBeDisplayed");
    for (int j = 1; j <= Displayed.Size(); ++j)
      if (Displayed[j] == Shown) {
        Targets.Append(RepNodes[i]);
        break;
      }
  }
  if (Targets.Size() == 0) QKT_RETURN_OK;

  CATListValCATBaseUnknown_var FarObjects, RelNodes;
  const CATListValCATUnicodeString NoClassFilter;
  QKT_CHECK_HR(spIPdmObjNodeOnLeft->GetRightNodes(usRelationClassName, &FarObjects, &RelNodes, ALL_NODES, FALSE,
                                                  NoClassFilter, FALSE),
               "GetRightNodes");
  for (int i = 1; i <= Targets.Size(); ++i) {
    for (int j = 1; j <= RelNodes.Size() && j <= FarObjects.Size(); ++j) {
      if (FarObjects[j].Impl() != spIPdmNodeOnRight.Impl()) continue;
      QKTIPdmNode_var spIPdmNodeOnRelation(RelNodes[j]);
      QKT_CHECK_HR(QKTPdmGraphUtil::SetCurrentActionIndex(&spIPdmNodeOnRelation), "QKTPdmGraphUtil::SetCurrentActionIndex");
    }
    QKTIRepNode_var spIRepNode(Targets[i]);
    QKTIRepNodeCont_var spIRepNodeContOfNode;
    QKT_CHECK_HR(spIRepNode->GetRepNodeContainer(&spIRepNodeContOfNode), "GetRepNodeContainer");
    QKT_CHECK_VAR(spIRepNodeContOfNode);
    const unsigned char bOnlyFirstLevel = 1, bUpdateChildren = 1, bUpdateWindow = 1, bCollectExisting = 0;
    QKT_CHECK_HR(spIRepNodeContOfNode->UpdateRepTree(spIRepNode, Relations, bOnlyFirstLevel, NULL, NULL, bUpdateChildren,
                                                     bUpdateWindow, bCollectExisting),
                 "UpdateRepTree");
  }
  QKT_RETURN_OK;
}
}  // namespace

HRESULT QKTRepTreeUtil::ReadPdmRelationsFrom(const CATUnicodeString& usRelationClassName,
                                             const QKTIPdmNode_var& spIPdmNodeOnLeft,
                                             CATListValCATBaseUnknown_var* oRelNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::ReadPdmRelationsFrom", 0);
  QKT_CHECK_VAR(spIPdmNodeOnLeft);
  QKTSchemaRelation* pRelation = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetSchemaRelationPtr(usRelationClassName, &pRelation), "QKTSchemaUtil::GetSchemaRelationPtr");
  QKT_ASSERT(pRelation != NULL);
  // A relation the schema names no left-to-right relationship for is expanded by its name alone.
  QKTSchemaRelationship* pRelationship = pRelation->GetLeftToRightRelationshipPtr();
  QKTDialogObjContainer DialogObjContainer;
  QKT_CHECK_HR(DialogObjContainer.SetExpandRelationInformation(pRelation->GetName(),
                                                              pRelationship ? pRelationship->GetName() : CATUnicodeString(),
                                                              "", pRelation->GetInfo()),
               "SetExpandRelationInformation");
  QKTINodeAttributes_var spINodeAttributesOnLeft(spIPdmNodeOnLeft);
  QKT_CHECK_VAR(spINodeAttributesOnLeft);
  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(spICommunicationServices->Expand(spINodeAttributesOnLeft, DialogObjContainer, &spResponse),
               "QKTICommunicationServices::Expand");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var Objs, Rels;
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spResponse, &Objs, &Rels), "spIPdmNodeCont->UpdatePdmGraph");
  if (oRelNodes) *oRelNodes = Rels;
  QKT_RETURN_OK;
}

CATError* QKTRepTreeUtil::PairAlreadyRelatedError(const QKTIPdmNode_var& spIPdmNodeOnLeft,
                                                  const QKTIPdmNode_var& spIPdmNodeOnRight,
                                                  const CATUnicodeString& usRelationClassName) {
  QKTError* pError = new (std::nothrow) QKTError(kPairAlreadyRelatedId, "QKTUserMessages");
  if (pError)
    pError->SetNLSParameters(std::vector<CATUnicodeString>{QKTTraceUtil::GetNodeString(spIPdmNodeOnLeft, 0),
                                                           QKTTraceUtil::GetNodeString(spIPdmNodeOnRight, 0),
                                                           usRelationClassName});
  return pError;
}

bool QKTRepTreeUtil::IsPairAlreadyRelated(HRESULT iFailure) {
  return FAILED(iFailure) && QKTMessageUtil::ErrorHasMessageId(iFailure, kPairAlreadyRelatedId);
}

HRESULT QKTRepTreeUtil::CreateRelationAndUpdateRep(const CATUnicodeString& usRelationClassName,
                                                   const QKTIRepNode_var& spIRepNodeOnLeftObject,
                                                   const QKTIRepNode_var& spIRepNodeOnRightObject,
                                                   CATIProduct_var* pspIProductOnPsnInstanceNode,
                                                   const QKTDialogAttributeList& RelationAttributes) {
  QKTDebugUtil debug("QKTRepTreeUtil::CreateRelationAndUpdateRep", 0);
  QKT_CHECK_VAR(spIRepNodeOnLeftObject);
  QKT_CHECK_VAR(spIRepNodeOnRightObject);
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(spIRepNodeOnLeftObject->GetRepNodeContainer(&spIRepNodeCont), "GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  const HRESULT hrCreate =
      spIRepNodeCont->CreateRelation(usRelationClassName, spIRepNodeOnLeftObject, spIRepNodeOnRightObject, RelationAttributes);
  if (IsPairAlreadyRelated(hrCreate)) {
    // Nothing was sent: the read before the creation found the pair related in the PDM (another
    // user's paste, or an earlier one from a window that did not show it). The window shows the
    // relations the PDM holds, and the refusal goes back as it came.
    CATError* pError = CATError::CATGetLastError(hrCreate);
    if (SUCCEEDED(ShowCreatedRelation(spIRepNodeCont, usRelationClassName, spIRepNodeOnLeftObject, spIRepNodeOnRightObject)))
      QKT_CHECK_HR_TRACE(ShowCreatedRelationElsewhere(spIRepNodeCont, usRelationClassName, spIRepNodeOnLeftObject,
                                                      spIRepNodeOnRightObject),
                         "ShowCreatedRelationElsewhere");
    else
      QKT_TRACE("QKTRepTreeUtil::CreateRelationAndUpdateRep -> the relations held were not shown");
    return CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
  }
  if (FAILED(hrCreate)) {
    if (!QKTMessageUtil::FailedWithCause(hrCreate, QKTMessage::kCauseAnswerLost)) QKT_CHECK_HR(hrCreate, "CreateRelation");
    CATError* pError = CATError::CATGetLastError(hrCreate);
    // The answer was lost after the PDM may have made the relation: the left object's relations
    // of the class are read again and shown as after a creation (a read that fails is only
    // traced); the creation is reported as failed, with the lost answer's error.
    const HRESULT hrRead = ReadRelationsOfLeftAgain(usRelationClassName, spIRepNodeOnLeftObject);
    if (SUCCEEDED(hrRead) &&
        SUCCEEDED(ShowCreatedRelation(spIRepNodeCont, usRelationClassName, spIRepNodeOnLeftObject, spIRepNodeOnRightObject)))
      QKT_CHECK_HR_TRACE(ShowCreatedRelationElsewhere(spIRepNodeCont, usRelationClassName, spIRepNodeOnLeftObject,
                                                      spIRepNodeOnRightObject),
                         "ShowCreatedRelationElsewhere");
    else
      QKT_TRACE("QKTRepTreeUtil::CreateRelationAndUpdateRep -> the relations were not read again");
    return CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
  }

  // The relation exists from here on. When the trees cannot show it at once, the user learns
  // that it was created (so that nobody creates it twice), every tree of the container is
  // rebuilt from the PDM graph, and the creation is reported as the success it is.
  const HRESULT rcShow =
      ShowCreatedRelation(spIRepNodeCont, usRelationClassName, spIRepNodeOnLeftObject, spIRepNodeOnRightObject);
  if (SUCCEEDED(rcShow)) {
    // The created relation stands: another window that cannot show it yet shows it after its
    // next refresh.
    QKT_CHECK_HR_TRACE(ShowCreatedRelationElsewhere(spIRepNodeCont, usRelationClassName, spIRepNodeOnLeftObject,
                                                    spIRepNodeOnRightObject),
                       "ShowCreatedRelationElsewhere");
    QKT_RETURN_OK;
  }

  // The list copies the texts: the new information is released here, the error of the failed
  // step stays with its failure value.
  CATError* pCreated = QKTMessageUtil::RelationCreatedTreesRefreshedInformation(usRelationClassName);
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(pCreated), "AddMessageToInfoListDialog");
  if (pCreated) pCreated->Release();
  CATError* pShowError = CATError::CATGetLastError(rcShow);
  if (pShowError) QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialog(pShowError), "AddMessageToInfoListDialog");
  const unsigned char bRebuildRootNodeList = 1, bResort = 0, bUpdateChildren = 1;
  QKT_CHECK_HR_TRACE(spIRepNodeCont->UpdateAllRepTrees(bRebuildRootNodeList, bResort,
                                                       QKTNodeRelationInfo(usRelationClassName, usLEFT_TO_RIGHT), NULL,
                                                       NULL, bUpdateChildren),
                     "UpdateAllRepTrees");
  QKT_RETURN_OK;
}
