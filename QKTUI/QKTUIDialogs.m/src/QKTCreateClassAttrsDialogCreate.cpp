// The class attributes dialog creates its item: a PDM object, an object below the selected one, a
// relation; OK, Apply and Cancel around it.
#include <new>

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATNotification.h"
#include "QKTCacheModeUtil.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTCreateUtil.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDebugUtil.h"
#include "QKTDialogAttributeList.h"
#include "QKTDialogObjContainer.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTFormAttrListCont.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTMessage.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The value containers that reading a form hands to its caller, freed at the end of the scope.
class ClassAttrsOwnedValues {
 public:
  ClassAttrsOwnedValues() = default;
  ClassAttrsOwnedValues(const ClassAttrsOwnedValues&) = delete;
  ClassAttrsOwnedValues& operator=(const ClassAttrsOwnedValues&) = delete;
  ~ClassAttrsOwnedValues() {
    for (int i = 1; i <= m_Values.Size(); i++) delete m_Values[i];
  }
  CATListPtrQKTAttributeValuesContainer m_Values;
};

// A user message shown at once in its box, the caller going on.
void ClassAttrsShowMessageBox(CATError* pError) {
  if (pError == NULL) return;  // its factory traced why it could not be made
  CATErrorPoolAdopt(pError);   // nobody keeps it after the box
  QKTPromptUtil::ShowCaughtError(pError, __FILE__, __LINE__);
}

}  // namespace

HRESULT QKTCreateClassAttrsDialog::PerformCreate(const CATListValCATUnicodeString& AttrNames,
                                                 const CATListPtrQKTAttributeValuesContainer& AttrValues) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::PerformCreate", 0);
  if (InSynchronization()) return HandOverToSynchronization();

  // N1, N2. The request and the service. A new item's empty field chooses nothing: the request
  // of an object leaves it out rather than give the PDM an empty value (over its own default, or
  // for an attribute it no longer knows) that nobody chose.
  CATListValCATUnicodeString SentNames;
  CATListPtrQKTAttributeValuesContainer SentValues;
  for (int i = 1; i <= AttrNames.Size() && i <= AttrValues.Size(); i++) {
    if (m_CreationType != CREATE_RELATION && AttrValues[i] && AttrValues[i]->IsEmptySingleValue()) continue;
    SentNames.Append(AttrNames[i]);
    SentValues.Append(AttrValues[i]);
  }
  QKTDialogObjContainer DialogObjContainer;
  (void)DialogObjContainer.SetAttributeNamesList(SentNames);   // always succeeds
  (void)DialogObjContainer.SetAttributeValuesList(SentValues);  // always succeeds
  QKT_CHECK_HR(DialogObjContainer.SetClass(m_usInternalClassName), "DialogObjContainer.SetClass");
  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_ASSERT((m_CreationType == CREATE_OBJECT) || (m_CreationType == CONTEXT_CREATE_OBJECT) ||
             (m_CreationType == CREATE_RELATION));

  if (m_CreationType == CREATE_OBJECT) {
    // C1. A CATIA-file class becomes a CATIA document first, the first matching kind winning.
    const QKTCatiaFileClass Kinds[] = {QKT_CATIAFILECLASS_CATPART, QKT_CATIAFILECLASS_CATPRODUCT,
                                       QKT_CATIAFILECLASS_CATDRAWING};
    for (QKTCatiaFileClass Kind : Kinds) {
      unsigned char bIsKind = 0;
      QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(Kind, m_usInternalClassName, &bIsKind),
                   "QKTPdmSessionUtil::IsCatiaFileClass");
      if (bIsKind) return CreateCatiaFileItem(Kind);
    }
    // C2, C3. The request (without product), the result in a PDM window.
    CATIDOMDocument_var spIDOMDocumentOnResponse;
    // A new item on its own: the session loaded nothing it rests on, there is nothing to read.
    QKTChangeGate::ReadMade read({"createItem"});
    QKT_CHECK_HR(spICommunicationServices->CreateItem(DialogObjContainer, &spIDOMDocumentOnResponse, CATIProduct_var()),
                 "spICommunicationServices->CreateItem");
    unsigned char bUpdateRepTrees = 1, bUpdateRootNodeList = 1, bReorderRootNodes = 1, bOpenNewWindow = 0;
    CATListValCATBaseUnknown_var NewRelationRepNodes, NewObjectRepNodes;
    QKT_CHECK_HR(QKTUserInterfaceUtil::ShowResultInWindow(spIDOMDocumentOnResponse, bUpdateRepTrees, bUpdateRootNodeList,
                                                          bReorderRootNodes, bOpenNewWindow, &NewRelationRepNodes,
                                                          &NewObjectRepNodes, NULL),
                 "QKTUserInterfaceUtil::ShowResultInWindow");
    // C4. Exactly one new object.
    if (NewObjectRepNodes.Size() == 0) QKT_RETURN_ERROR(QKTMessageUtil::CouldNotCreatePdmObject(m_usInternalClassName));
    QKT_ASSERT(NewObjectRepNodes.Size() == 1);
    QKTIRepNode_var spIRepNodeOnNewObject = NewObjectRepNodes[1];
    QKT_CHECK_VAR(spIRepNodeOnNewObject);
    QKTIPdmNode_var spIPdmNodeOnNewObject;
    QKT_CHECK_HR(spIRepNodeOnNewObject->GetPdmNode(&spIPdmNodeOnNewObject, TRUE, FALSE),
                 "spIRepNodeOnNewObject->GetPdmNode");
    QKTIPdmObjNode_var spIPdmObjNodeOnNewObject = spIPdmNodeOnNewObject;
    QKT_CHECK_VAR(spIPdmObjNodeOnNewObject);
    // C5.
    return CreateCatiaFileOfNewObject(spIPdmObjNodeOnNewObject);
  }

  if (m_CreationType == CONTEXT_CREATE_OBJECT) {
    // X1, X2. Below the selected node; the response is left in the exchange map.
    QKT_CHECK_VAR(m_spISelectedRepNode);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(m_spISelectedRepNode->GetPdmNode(&spIPdmNode, TRUE, FALSE), "m_spISelectedRepNode->GetPdmNode");
    QKT_ASSERT(spIPdmNode != NULL_var);
    QKTINodeAttributes_var spINodeAttributes = spIPdmNode;
    QKT_CHECK_VAR(spINodeAttributes);
    // Through the change gate: the new item's relation goes into the parent's structure, which
    // must be as the session loaded it (its revision current, not deleted, its state and lock
    // unchanged); otherwise nothing is made and the information list says why.
    CATListValCATBaseUnknown_var Parent;
    Parent.Append(CATBaseUnknown_var(spIPdmNode));
    bool bSent = false;
    QKT_CHECK_HR(QKTChangeGate::Send(
                     QKTChangeGate::AddRelation, Parent,
                     [&]() { return spICommunicationServices->ContextCreateItem(spINodeAttributes, DialogObjContainer); },
                     &bSent),
                 "spICommunicationServices->ContextCreateItem");
    if (!bSent) {
      QKTError* pNotSent = new (std::nothrow) QKTError("QKTChangeGate.NotSent_2076", "QKTUserMessages");
      if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
      QKT_RETURN_ERROR(pNotSent);
    }
    // X3, X4.
    // The answer is in this host process's own file, which no other host process touches.
    const CATUnicodeString usResponseName = QKTFileUtil::ContextCreateItemResponseFileName();
    CATListValCATBaseUnknown_var NewObjectNodes, NewRelationNodes;
    const HRESULT hrMerge = QKTUserInterfaceUtil::UpdateQktNodeAfterCtxCreation(
        usResponseName, FALSE, &m_spISelectedRepNode, &NewObjectNodes, &NewRelationNodes);
    QKT_CHECK_HR_TRACE(QKTFileUtil::DeleteResponseXmlIfNecessary(usResponseName),
                       "QKTFileUtil::DeleteResponseXmlIfNecessary");
    // The PDM made the object whatever the merge met: a failed merge is reported as itself, so
    // that nobody creates the object a second time.
    QKT_CHECK_HR(hrMerge, "QKTUserInterfaceUtil::UpdateQktNodeAfterCtxCreation");
    // X5. An answer without object is reported as the create path reports it.
    if (NewObjectNodes.Size() == 0) QKT_RETURN_ERROR(QKTMessageUtil::CouldNotCreatePdmObject(m_usInternalClassName));
    QKTIPdmObjNode_var spIPdmObjNodeOnNewObject = NewObjectNodes[1];
    QKT_CHECK_VAR(spIPdmObjNodeOnNewObject);
    return CreateCatiaFileOfNewObject(spIPdmObjNodeOnNewObject);
  }

  // R1 to R5. A relation between the two selected objects.
  QKT_CHECK_HR(CheckInstanceNameIfPossible(AttrNames, AttrValues), "CheckInstanceNameIfPossible");
  CATListValCATUnicodeString RelationAttrNames = AttrNames;
  QKT_CHECK_HR(CheckForEmbeddedAttributes(AttrValues, &RelationAttrNames), "CheckForEmbeddedAttributes");
  QKTDialogAttributeList RelationAttributes;
  QKT_CHECK_HR(RelationAttributes.SetList(RelationAttrNames, AttrValues), "RelationAttributes.SetList");
  QKT_CHECK_HR(QKTRepTreeUtil::CreateRelationAndUpdateRep(m_usInternalClassName, m_spIRepNodeOnLeftObject,
                                                         m_spIRepNodeOnRightObject, &m_spIProductOnPsnInstanceNode,
                                                         RelationAttributes),
               "QKTRepTreeUtil::CreateRelationAndUpdateRep");
  return CheckCatiaPropertiesAfterCreate();
}

void QKTCreateClassAttrsDialog::CreateOKAndApply(CATCommand* ipFrom, CATNotification* ipNotification,
                                                 CATCommandClientData iData) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::CreateOKAndApply", 0);
  CATTry {
    // 1.
    SetButtonsSensitivity(CATDlgDisable);
    // A duplicate's file form takes the part form's values where the user left it as proposed.
    if (InSynchronization()) QKT_CHECK_HR_THROW(TakeDuplicatePartValuesForFile(), "TakeDuplicatePartValuesForFile");
    // 2, 3. Both forms read and checked; the checks tell the user of a wrong value themselves.
    CATListValCATUnicodeString AttrNames;
    ClassAttrsOwnedValues AttrValues;
    CATUnicodeString usMissingAttrName;
    unsigned char bRequiredAttrsFilled = TRUE, bPassedAllChecks = TRUE;
    QKT_CHECK_HR_THROW(CheckAttributes(m_pFormAttrListCont, &AttrNames, &AttrValues.m_Values, &usMissingAttrName,
                                       &bRequiredAttrsFilled, &bPassedAllChecks),
                       "CheckAttributes");
    if (m_pCorrespondingPartFormAttrListCont && bRequiredAttrsFilled && bPassedAllChecks)
      QKT_CHECK_HR_THROW(CheckAttributes(m_pCorrespondingPartFormAttrListCont, &AttrNames, &AttrValues.m_Values,
                                         &usMissingAttrName, &bRequiredAttrsFilled, &bPassedAllChecks),
                         "CheckAttributes");
    if (!bRequiredAttrsFilled) {
      // 6.
      ClassAttrsShowMessageBox(QKTMessageUtil::RequiredAttributeNotSetWarning(usMissingAttrName));
      SetButtonsSensitivity(CATDlgEnable);
    } else if (!bPassedAllChecks) {
      // 5.
      SetButtonsSensitivity(CATDlgEnable);
    } else {
      // 4.
      QKT_CHECK_HR_THROW(PerformCreate(AttrNames, AttrValues.m_Values), "PerformCreate");
      CATListValCATUnicodeString CatiaFileClasses;
      QKT_CHECK_HR_THROW(QKTPdmSessionUtil::GetAllCatiaFileClasses(&CatiaFileClasses),
                         "QKTPdmSessionUtil::GetAllCatiaFileClasses");
      // A call without notification (a form without attributes) counts as OK.
      const bool bOK = ipNotification == nullptr || ipNotification == GetDiaOKNotification();
      if (bOK || InSynchronization() || CatiaFileClasses.Locate(m_usInternalClassName) > 0) {
        RetireFromSynchronization();
        RequestDelayedDestruction();
      }
      SetButtonsSensitivity(CATDlgEnable);
    }
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    if (QKTMessageUtil::IsSessionTimeout(pError)) {
      // The communication ran the login-expired handling where it met the time-out (the
      // question to log in again is asked once); the dialog only ends.
      RetireFromSynchronization();
      RequestDelayedDestruction();
    } else if (InSynchronization() && m_spRun->IsEnded()) {
      // The synchronization this dialog answered is over: nothing can be handed to it any more.
      RetireFromSynchronization();
      RequestDelayedDestruction();
    } else {
      SetButtonsSensitivity(CATDlgEnable);
    }
  }
  CATEndTry;
}

void QKTCreateClassAttrsDialog::Cancel(CATCommand* ipFrom, CATNotification* ipNotification, CATCommandClientData iData) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::Cancel", 0);
  CATTry {
    if (InSynchronization()) QKT_CHECK_HR_THROW(CancelSynchronization(), "CancelSynchronization");
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
  RetireFromSynchronization();
  RequestDelayedDestruction();
  SendNotification(GetFather(), ipNotification);
}

HRESULT QKTCreateClassAttrsDialog::CreateCatiaFileOfNewObject(const QKTIPdmObjNode_var& spIPdmObjNodeOnNewObject) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::CreateCatiaFileOfNewObject", 0);
  unsigned char bIsCatiaFileNode = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNodeOnNewObject, &bIsCatiaFileNode),
               "QKTPdmGraphUtil::IsCatiaFileNode");
  if (!bIsCatiaFileNode) QKT_RETURN_OK;
  QKT_CHECK_HR(QKTCreateUtil::CreateAndUploadCatiaFile(spIPdmObjNodeOnNewObject), "QKTCreateUtil::CreateAndUploadCatiaFile");
  QKT_RETURN_OK;
}

HRESULT QKTCreateClassAttrsDialog::CheckCatiaPropertiesAfterCreate() {
  QKT_CHECK_HR(QKTCacheModeUtil::CheckCatiaPropertiesAfterSync(), "QKTCacheModeUtil::CheckCatiaPropertiesAfterSync");
  QKT_RETURN_OK;
}
