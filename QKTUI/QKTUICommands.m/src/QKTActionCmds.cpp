// The shared shape of the PDM action commands and the four list commands: check-in, check-out,
// promote and delete the newest file of a business object.
#include "QKTActionCmds.h"

#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "CATDlgUtility.h"
#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIProduct.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTLoadManager.h"
#include "QKTLogoutCmd.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPsnChildrenPass.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSelectedNodeInfo.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUpdateUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"
#include "QKTXmlUtil.h"

// ---- The shared shape -------------------------------------------------------------------------

QKTActionCmd::QKTActionCmd(const char* iCommandName, const CATListValCATBaseUnknown_var* ipTargetNodes,
                           unsigned char ibEmptyInfoList)
    : QKTCmd(iCommandName, 0, ibEmptyInfoList) {
  RequestStatusChange(CATCommandMsgRequestExclusiveMode, NULL);
  if (ipTargetNodes) m_TargetNodes.Append(*ipTargetNodes);
}

QKTActionCmd::~QKTActionCmd() { m_TargetNodes.RemoveAll(); }

HRESULT QKTActionCmd::Confirm(const char* iTitleKey, const char* iMessageKey, const CATListValCATUnicodeString& iTexts,
                              unsigned char* obYes) {
  QKTDebugUtil debug("QKTActionCmd::Confirm", 0);
  QKT_ASSERT(obYes != NULL);
  *obYes = 0;
  // The question names what it acts on: without a name there is nothing to ask about.
  QKT_ASSERT(iTexts.Size() > 0);
  int Answer = 0;
  QKT_CHECK_HR(QKTPromptUtil::ConfirmActionOnObjectList(iTitleKey, iMessageKey, iTexts, &Answer),
               "QKTPromptUtil::ConfirmActionOnObjectList");
  *obYes = (Answer == CATDlgNfyAnswerYes) ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTActionCmd::GetSelectedPdmObjNodes(CATListValCATBaseUnknown_var* oPdmObjNodes) {
  QKTDebugUtil debug("QKTActionCmd::GetSelectedPdmObjNodes", 0);
  QKT_ASSERT(oPdmObjNodes != NULL);
  CATListValCATBaseUnknown_var SelectedRepNodes;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNodes(&SelectedRepNodes, 1),
               "QKTUserInterfaceUtil::GetSelectedRepNodes");
  oPdmObjNodes->RemoveAll();
  QKT_CHECK_HR_THROW(QKTRepTreeUtil::FilterForUniquePdmNodes2(SelectedRepNodes, oPdmObjNodes, NULL, NULL, NULL),
                     "QKTRepTreeUtil::FilterForUniquePdmNodes2");
  QKT_RETURN_OK;
}

HRESULT QKTActionCmd::ReleaseRepNodeContainer(const QKTIRepNodeCont_var& ispIRepNodeCont) {
  QKTDebugUtil debug("QKTActionCmd::ReleaseRepNodeContainer", 0);
  QKTIRepNodeCont_var spIRepNodeCont(ispIRepNodeCont);
  QKT_CHECK_VAR(spIRepNodeCont);
  QKT_CHECK_HR(spIRepNodeCont->Cleanup(), "spIRepNodeCont->Cleanup");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATBaseUnknown_var spBaseUnknownOnRepNodeCont(spIRepNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->RemoveRepNodeContainer(&spBaseUnknownOnRepNodeCont),
               "spIPdmNodeCont->RemoveRepNodeContainer");
  QKT_RETURN_OK;
}

HRESULT QKTActionCmd::ShowMessage(CATError* ipError) {
  QKTDebugUtil debug("QKTActionCmd::ShowMessage", 0);
  QKT_ASSERT(ipError != NULL);
  const HRESULT hr = QKTPromptUtil::PromptQktMessage(ipError);
  ipError->Release();
  QKT_CHECK_HR(hr, "QKTPromptUtil::PromptQktMessage");
  QKT_RETURN_OK;
}

HRESULT QKTActionCmd::EndCommand() {
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

// ---- The list commands ------------------------------------------------------------------------

typedef HRESULT (QKTICommunicationServices::*QKTListActionOperation)(const CATListValCATBaseUnknown_var&,
                                                                     CATIDOMDocument_var*);

struct QKTListActionKind {
  const char* name;             // command name, its class name
  const char* executeName;      // trace scope of Execute
  enum Gate { NoGate, CheckInRight, CheckOutRight } gate;
  const char* titleKey;         // "QKTUserPrompts"
  const char* messageKey;
  QKTListActionOperation operation;
  const char* operationText;
  const char* lengthCheckText;  // the two lists of a gated command must match
  CATError* (*noTargetError)();  // a gated command without an allowed target
  unsigned char bCatiaFollowUp;  // read-only flags of the merged documents, the part toolbar
  unsigned char bReturnText;     // shows the response's "return" text
  unsigned char bKeepUnsentWork;  // leaves out targets whose documents hold changes the PDM lacks
  // What a carried-out request changes in a target (a "QktInfo" entry), and the information that
  // tells it after a lost answer (its parameters: the target, the entry as read again). The user
  // learns at once what the PDM did, rather than from a retry that is refused (a check-in or
  // check-out of a target done already sends nothing and says why).
  const char* changedInfo;
  const char* carriedOutMessageId;
};

namespace {

// Whether the node says, as the PDM wrote it at its last read, that nobody holds its lock (a
// node without the entry says nothing about its lock).
bool HeldByNobody(const QKTIPdmNode_var& ispIPdmNode) {
  CATUnicodeString usHolder;
  if (FAILED(ispIPdmNode->GetQktInfoAttr("QktIsCheckedOutBy", &usHolder, 0, NULL, 1))) {
    CATError::CATCleanLastError();
    return false;
  }
  return usHolder == "";
}

const QKTListActionKind kCheckIn = {
    "QKTCheckInCmd", "QKTCheckInCmd::Execute", QKTListActionKind::CheckInRight, "ConfirmCheckInTitle",
    "ConfirmCheckInMessage", &QKTICommunicationServices::CheckIn, "m_spICommunicationServices->CheckIn",
    "(pFilteredObjectsToBeCheckedIn.Size()) == (NodeStrings.Size())", &QKTMessageUtil::UnlockNotAllowedError, 1, 0, 1,
    "QktIsCheckedOutBy", "QKTListActionCmd.CheckedInBeforeAnswerLost_1890"};
const QKTListActionKind kCheckOut = {
    "QKTCheckOutCmd", "QKTCheckOutCmd::Execute", QKTListActionKind::CheckOutRight, "ConfirmCheckOutTitle",
    "ConfirmCheckOutMessage", &QKTICommunicationServices::CheckOut, "m_spICommunicationServices->CheckOut",
    "(FilteredObjectsToBeCheckedOut.Size()) == (NodeStrings.Size())", &QKTMessageUtil::LockNotAllowedError, 1, 0, 0,
    "QktIsCheckedOutBy", "QKTListActionCmd.CheckedOutBeforeAnswerLost_1891"};
const QKTListActionKind kPromote = {
    "QKTPromoteCmd", "QKTPromoteCmd::Execute", QKTListActionKind::NoGate, "ConfirmPromoteTitle",
    "ConfirmPromoteMessage", &QKTICommunicationServices::Promote, "m_spICommunicationServices->Promote", "", nullptr,
    0, 0, 0, "QktLifecycleState", "QKTListActionCmd.PromotedBeforeAnswerLost_1822"};
const QKTListActionKind kDelNewest = {"QKTDelNewestFileOfBusObjCmd",
                                      "QKTDelNewestFileOfBusObjCmd::Execute",
                                      QKTListActionKind::NoGate,
                                      "ConfirmDeleteNewestFileOfBusinessObjectTitle",
                                      "ConfirmDeleteNewestFileOfBusinessObjectMessage",
                                      &QKTICommunicationServices::DeleteNewestFileOfBusinessObject,
                                      "m_spICommunicationServices->DeleteNewestFileOfBusinessObject",
                                      "",
                                      nullptr,
                                      0,
                                      1,
                                      0,
                                      "QktLastUpdate",
                                      "QKTListActionCmd.NewestFileDeletedBeforeAnswerLost_1823"};

// The CATIA file object of a node: the node itself when it is one, the file object of a part's
// part number in the session when it is a part; none otherwise.
QKTIPdmNode_var CatiaFileObjectOf(const CATBaseUnknown_var& ispNode) {
  QKTIPdmObjNode_var spIPdmObjNode(ispNode);
  if (!spIPdmObjNode) return NULL_var;
  QKTIPdmNode_var spIPdmNodeOnFile;
  unsigned char bIsCatiaFile = 0, bIsPart = 0;
  CATUnicodeString usPartNumber;
  if (SUCCEEDED(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFile)) && bIsCatiaFile)
    spIPdmNodeOnFile = spIPdmObjNode;
  else if (SUCCEEDED(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bIsPart, &usPartNumber)) && bIsPart &&
           usPartNumber != "" && FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(usPartNumber, &spIPdmNodeOnFile)))
    spIPdmNodeOnFile = NULL_var;
  CATError::CATCleanLastError();  // neither a file object nor a part with one in the session: no document
  return spIPdmNodeOnFile;
}

// The targets of a factory's argument: the query dialog's result objects; none from a command
// header (no argument).
const CATListValCATBaseUnknown_var* TargetsOf(void* ipArgument) {
  return static_cast<const CATListValCATBaseUnknown_var*>(ipArgument);
}

}  // namespace

extern "C" CATBaseUnknown* fctCreateQKTCheckInCmd(void* ipArgument) {
  return new (std::nothrow) QKTCheckInCmd(TargetsOf(ipArgument));
}
extern "C" CATBaseUnknown* fctCreateQKTCheckOutCmd(void* ipArgument) {
  return new (std::nothrow) QKTCheckOutCmd(TargetsOf(ipArgument));
}
extern "C" CATBaseUnknown* fctCreateQKTPromoteCmd(void* ipArgument) {
  return new (std::nothrow) QKTPromoteCmd(TargetsOf(ipArgument));
}
extern "C" CATBaseUnknown* fctCreateQKTDelNewestFileOfBusObjCmd(void* ipArgument) {
  return new (std::nothrow) QKTDelNewestFileOfBusObjCmd(TargetsOf(ipArgument));
}

QKTCheckInCmd::QKTCheckInCmd(const CATListValCATBaseUnknown_var* ipTargetNodes)
    : QKTListActionCmd(kCheckIn, ipTargetNodes) {}
QKTCheckOutCmd::QKTCheckOutCmd(const CATListValCATBaseUnknown_var* ipTargetNodes)
    : QKTListActionCmd(kCheckOut, ipTargetNodes) {}
QKTPromoteCmd::QKTPromoteCmd(const CATListValCATBaseUnknown_var* ipTargetNodes)
    : QKTListActionCmd(kPromote, ipTargetNodes) {}
QKTDelNewestFileOfBusObjCmd::QKTDelNewestFileOfBusObjCmd(const CATListValCATBaseUnknown_var* ipTargetNodes)
    : QKTListActionCmd(kDelNewest, ipTargetNodes) {}

QKTListActionCmd::QKTListActionCmd(const QKTListActionKind& iKind, const CATListValCATBaseUnknown_var* ipTargetNodes)
    : QKTActionCmd(iKind.name, ipTargetNodes), m_Kind(iKind) {}

HRESULT QKTListActionCmd::AppendNodeIfAllowed(const QKTIPdmNode_var& ispIPdmNode,
                                              CATListValCATBaseUnknown_var* pFilteredObjects,
                                              CATListValCATUnicodeString* pNodeStrings) {
  QKTDebugUtil debug("QKTListActionCmd::AppendNodeIfAllowed", 0);
  QKT_ASSERT(pFilteredObjects != NULL && pNodeStrings != NULL);
  if (!ispIPdmNode) QKT_RETURN_OK;
  // Only a right that says "true" (in any case) grants; anything else leaves the node out.
  unsigned char bAllowed = 0;
  if (m_Kind.gate == QKTListActionKind::CheckInRight)
    QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsCheckInAllowed(ispIPdmNode, &bAllowed), "QKTInfoUtil::PdmObjectIsCheckInAllowed");
  else
    QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsCheckOutAllowed(ispIPdmNode, &bAllowed),
                 "QKTInfoUtil::PdmObjectIsCheckOutAllowed");
  QKTIPdmNode_var spIPdmNode(ispIPdmNode);
  if (!bAllowed && m_Kind.gate == QKTListActionKind::CheckInRight && HeldByNobody(ispIPdmNode)) {
    // The session's view of the lock dates from the node's last read: another user may have
    // checked the item out since (or this user on another workstation). A check-in refused
    // because nobody holds the item is weighed again on the lock the PDM holds now, so that the
    // user learns who holds it rather than that nobody does, and a check-in the PDM takes goes.
    spIPdmNode = ReadNodeAgain(ispIPdmNode);
    QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsCheckInAllowed(spIPdmNode, &bAllowed), "QKTInfoUtil::PdmObjectIsCheckInAllowed");
  }
  if (!bAllowed) {
    m_Refused++;
    unsigned char bTold = 0;
    QKT_CHECK_HR(TellLockRefusal(spIPdmNode, &bTold), "TellLockRefusal");
    if (bTold) m_Told++;
    QKT_RETURN_OK;
  }
  pFilteredObjects->Append(spIPdmNode);
  CATUnicodeString usDescription;
  QKT_CHECK_HR(spIPdmNode->GetDescriptionString(&usDescription), "spIPdmNode->GetDescriptionString");
  pNodeStrings->Append(usDescription);
  QKT_RETURN_OK;
}

HRESULT QKTListActionCmd::TellLockRefusal(const QKTIPdmNode_var& ispIPdmNode, unsigned char* obTold) {
  QKTDebugUtil debug("QKTListActionCmd::TellLockRefusal", 0);
  QKT_ASSERT(obTold != NULL);
  *obTold = 0;
  // The holder as the PDM wrote it; a node without the entry tells nothing about its lock.
  CATUnicodeString usHolder;
  if (FAILED(ispIPdmNode->GetQktInfoAttr("QktIsCheckedOutBy", &usHolder, 0, NULL, 1))) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  CATUnicodeString usUser;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL),
               "QKTPdmSessionUtil::GetSessionLoginInformation");
  const char* pMsgId = NULL;
  if (m_Kind.gate == QKTListActionKind::CheckOutRight) {
    if (usUser != "" && usHolder == usUser) pMsgId = "QKTListActionCmd.AlreadyCheckedOutToYou_1805";
    // Nobody holds it, yet it may not be checked out: the PDM may hold a newer revision of it.
    if (usHolder == "") {
      CATListValCATBaseUnknown_var Target;
      Target.Append(CATBaseUnknown_var(ispIPdmNode));
      CATListValCATUnicodeString Description;
      Description.Append(CATUnicodeString());
      QKT_CHECK_HR(ispIPdmNode->GetDescriptionString(&Description[1]), "spIPdmNode->GetDescriptionString");
      QKT_CHECK_HR(LeaveOutSupersededTargets(&Target, &Description), "LeaveOutSupersededTargets");
      *obTold = Target.Size() == 0 ? 1 : 0;
      QKT_RETURN_OK;
    }
  } else if (usHolder == "") {
    // Nobody holds the revision the session loaded: the reason the PDM gives now may be a newer
    // revision another user made (which the check-out path tells too) or a delete, not a check-in
    // made already.
    unsigned char bTold = 0;
    QKT_CHECK_HR(TellCheckInOfOldRevision(ispIPdmNode, &bTold), "TellCheckInOfOldRevision");
    if (bTold) {
      *obTold = 1;
      QKT_RETURN_OK;
    }
    pMsgId = "QKTListActionCmd.NotCheckedOut_1801";
  } else if (usHolder != usUser) {
    pMsgId = "QKTListActionCmd.CheckedOutByOther_1802";
  }
  if (!pMsgId) QKT_RETURN_OK;
  CATUnicodeString usDescription;
  QKT_CHECK_HR(ispIPdmNode->GetDescriptionString(&usDescription), "spIPdmNode->GetDescriptionString");
  QKTWarning* pTold = new QKTWarning(pMsgId, "QKTUserMessages");
  pTold->SetNLSParameters(std::vector<CATUnicodeString>{usDescription, usHolder});
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pTold),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  *obTold = 1;
  QKT_RETURN_OK;
}

HRESULT QKTListActionCmd::TellCheckInOfOldRevision(const QKTIPdmNode_var& ispIPdmNode, unsigned char* obTold) {
  QKTDebugUtil debug("QKTListActionCmd::TellCheckInOfOldRevision", 0);
  QKT_ASSERT(obTold != NULL);
  *obTold = 0;
  CATListValCATBaseUnknown_var Target, Current;
  Target.Append(CATBaseUnknown_var(ispIPdmNode));
  std::vector<bool> Deleted;
  QKT_CHECK_HR(QKTPdmGraphUtil::ReadCurrentRevisions(Target, &Deleted, &Current),
               "QKTPdmGraphUtil::ReadCurrentRevisions");
  const QKTIPdmNode_var spIPdmNodeOnCurrent(Current.Size() >= 1 ? Current[1] : CATBaseUnknown_var());
  if (!Deleted[1] && !spIPdmNodeOnCurrent) QKT_RETURN_OK;  // the loaded revision is current
  CATUnicodeString usDescription;
  QKT_CHECK_HR(ispIPdmNode->GetDescriptionString(&usDescription), "spIPdmNode->GetDescriptionString");
  std::vector<CATUnicodeString> Params{usDescription};
  const char* pMsgId = "QKTListActionCmd.DeletedNotCheckedIn_2303";
  if (!!spIPdmNodeOnCurrent) {
    // Who holds the newer revision: a revise checks the new revision out to the user who made it.
    CATUnicodeString usHolder;
    if (FAILED(spIPdmNodeOnCurrent->GetQktInfoAttr("QktIsCheckedOutBy", &usHolder, 0, NULL, 1))) {
      CATError::CATCleanLastError();  // the PDM does not say who holds it
      usHolder = "";
    }
    Params.push_back(QKTUpdateUtil::RevisionOf(spIPdmNodeOnCurrent));
    if (usHolder != "") Params.push_back(usHolder);
    Params.push_back(QKTUpdateUtil::RevisionOf(ispIPdmNode));
    pMsgId = usHolder != "" ? "QKTListActionCmd.NewerRevisionHeldNotCheckedIn_2301"
                            : "QKTListActionCmd.NewerRevisionNotCheckedIn_2302";
  }
  QKTWarning* pTold = new (std::nothrow) QKTWarning(pMsgId, "QKTUserMessages");
  if (!pTold) return QKTReturnAssertionFailed("pTold != NULL", __LINE__, __FILE__);
  pTold->SetNLSParameters(Params);
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pTold),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  *obTold = 1;
  QKT_RETURN_OK;
}

HRESULT QKTListActionCmd::CollectAllowedTargets(CATListValCATBaseUnknown_var* pFilteredObjects,
                                                CATListValCATUnicodeString* pNodeStrings) {
  QKTDebugUtil debug("QKTListActionCmd::CollectAllowedTargets", 0);
  if (m_TargetNodes.Size() > 0) {
    for (int i = 1; i <= m_TargetNodes.Size(); i++) {
      QKTIPdmNode_var spIPdmNode(m_TargetNodes[i]);
      QKT_CHECK_VAR(spIPdmNode);
      // A node whose rights cannot be read is left out; the others go on.
      QKT_CHECK_HR_TRACE(AppendNodeIfAllowed(spIPdmNode, pFilteredObjects, pNodeStrings), "AppendNodeIfAllowed");
    }
    QKT_RETURN_OK;
  }
  CATListValQKTSelectedNodeInfo SelectedNodes;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedNodes(&SelectedNodes, 0), "QKTUserInterfaceUtil::GetSelectedNodes");
  for (int i = 1; i <= SelectedNodes.Size(); i++) {
    unsigned char bInQktWindow = 0;
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(SelectedNodes[i].WasSelectedInQktWindow(&bInQktWindow, &spIPdmNode),
                 "QKTSelectedNodeInfo::WasSelectedInQktWindow");
    if (!bInQktWindow) {
      // In a CATIA window the action is on the document's file object, not on the part.
      unsigned char bInCatiaWindow = 0;
      CATIProduct_var spIProduct;
      QKTIPdmObjNode_var spIPdmObjNodeOnFileObj;
      QKT_CHECK_HR(SelectedNodes[i].WasSelectedInCatiaWindow(&bInCatiaWindow, &spIProduct, NULL, NULL,
                                                             &spIPdmObjNodeOnFileObj),
                   "QKTSelectedNodeInfo::WasSelectedInCatiaWindow");
      spIPdmNode = spIPdmObjNodeOnFileObj;
      if (bInCatiaWindow && !spIPdmNode && !!spIProduct) {
        // A document that this login does not know (opened before the last logout, or never
        // in the PDM): the user is told which, rather than of an internal error.
        CATUnicodeString usFileName;
        if (FAILED(QKTFileUtil::GetReferenceFileName(spIProduct, &usFileName, NULL))) {
          CATError::CATCleanLastError();  // the message goes without the name rather than not at all
          usFileName = "";
        }
        QKTError* pUnknown = new QKTError("QKTListActionCmd.DocumentNotInSession_1662", "QKTUserMessages");
        pUnknown->SetNLSParameters(std::vector<CATUnicodeString>{usFileName});
        QKT_RETURN_ERROR(pUnknown);
      }
      QKT_CHECK_VAR(spIPdmNode);
    }
    QKT_CHECK_HR_TRACE(AppendNodeIfAllowed(spIPdmNode, pFilteredObjects, pNodeStrings), "AppendNodeIfAllowed");
  }
  QKT_RETURN_OK;
}

HRESULT QKTListActionCmd::CollectTargetsWithTexts(CATListValCATUnicodeString* pNodeStrings) {
  QKTDebugUtil debug("QKTListActionCmd::CollectTargetsWithTexts", 0);
  if (m_TargetNodes.Size() == 0) QKT_CHECK_HR(GetSelectedPdmObjNodes(&m_TargetNodes), "GetSelectedPdmObjNodes");
  for (int i = 1; i <= m_TargetNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(m_TargetNodes[i]);
    QKT_CHECK_VAR_THROW(spIPdmNode);
    pNodeStrings->Append(QKTTraceUtil::GetNodeString(spIPdmNode, 0));
  }
  QKT_RETURN_OK;
}

HRESULT QKTListActionCmd::Execute() {
  QKTDebugUtil debug(m_Kind.executeName, 0);
  CATListValCATBaseUnknown_var FilteredObjects;
  CATListValCATUnicodeString NodeStrings;
  if (m_Kind.gate != QKTListActionKind::NoGate) {
    QKT_CHECK_HR(CollectAllowedTargets(&FilteredObjects, &NodeStrings), "CollectAllowedTargets");
    // Lists of different lengths: a description could not be read.
    if (FilteredObjects.Size() != NodeStrings.Size())
      return QKTReturnAssertionFailed(m_Kind.lengthCheckText, __LINE__, __FILE__);
    if (FilteredObjects.Size() == 0) {
      // Every target refused for its lock: the information list says why; nothing is asked or sent.
      if (m_Refused > 0 && m_Told == m_Refused) return EndCommand();
      QKT_RETURN_ERROR(m_Kind.noTargetError());
    }
    if (m_Kind.bKeepUnsentWork) {
      QKT_CHECK_HR(LeaveOutUnsentWork(&FilteredObjects, &NodeStrings), "LeaveOutUnsentWork");
      // Everything left out: the information list says why; nothing is asked or sent.
      if (FilteredObjects.Size() == 0) return EndCommand();
    }
    // A check-out reads the current revision of its targets before it sends anything: a target
    // of which the PDM holds a newer revision is left out, and the information list says which.
    if (&m_Kind == &kCheckOut) {
      QKT_CHECK_HR(LeaveOutSupersededTargets(&FilteredObjects, &NodeStrings), "LeaveOutSupersededTargets");
      if (FilteredObjects.Size() == 0) return EndCommand();
    }
  } else {
    QKT_CHECK_HR(CollectTargetsWithTexts(&NodeStrings), "CollectTargetsWithTexts");
    FilteredObjects = m_TargetNodes;
  }

  unsigned char bYes = 0;
  QKT_CHECK_HR(Confirm(m_Kind.titleKey, m_Kind.messageKey, NodeStrings, &bYes), "QKTPromptUtil::ConfirmActionOnObjectList");
  if (!bYes) {
    if (m_Kind.bCatiaFollowUp) QKT_CHECK_HR_TRACE(QKTCmd::UpdateCatPartToolbar(), "QKTCmd::UpdateCatPartToolbar");
    return EndCommand();
  }

  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  CATIDOMDocument_var spResponse;
  QKTICommunicationServices* pICommunicationServices = spICommunicationServices;
  // What a carried-out request changes in each target, as the session knows it before.
  std::vector<CATUnicodeString> Before;
  for (int i = 1; m_Kind.changedInfo && i <= FilteredObjects.Size(); i++)
    Before.push_back(ChangedInfoOf(QKTIPdmNode_var(FilteredObjects[i])));
  const auto Operation = [&]() { return (pICommunicationServices->*(m_Kind.operation))(FilteredObjects, &spResponse); };
  HRESULT hrOperation = S_OK;
  if (&m_Kind == &kPromote || &m_Kind == &kDelNewest) {
    // Through the change gate: a target changed in the PDM since it was loaded (another revision
    // current, deleted, its state or lock changed) stops the command before anything is sent;
    // the information list says which.
    bool bSent = false;
    hrOperation = QKTChangeGate::Send(&m_Kind == &kPromote ? QKTChangeGate::Promote : QKTChangeGate::DeleteNewestFile,
                                      FilteredObjects, Operation, &bSent);
    if (SUCCEEDED(hrOperation) && !bSent) return EndCommand();
  } else if (&m_Kind == &kCheckIn) {
    // Through the change gate, item by item: a target changed in the PDM since it was loaded
    // (another revision current, deleted, its state changed, checked out by another user or no
    // longer to this one) stays out of the request, with its reason in the information list; the
    // others are checked in.
    CATListValCATBaseUnknown_var Sent;
    hrOperation = QKTChangeGate::SendUnchanged(
        QKTChangeGate::CheckIn, FilteredObjects,
        [&](const CATListValCATBaseUnknown_var& iGoing) {
          return (pICommunicationServices->*(m_Kind.operation))(iGoing, &spResponse);
        },
        &Sent);
    if (Sent.Size() == 0) {
      QKT_CHECK_HR(hrOperation, "QKTChangeGate::SendUnchanged");
      return EndCommand();
    }
    if (Sent.Size() < FilteredObjects.Size()) {
      std::vector<CATUnicodeString> SentBefore;
      CATListValCATBaseUnknown_var Left;
      std::unordered_set<std::string> SentKeys;
      for (int i = 1; i <= Sent.Size(); i++) SentKeys.insert(QKTIPdmNode_var(Sent[i])->GetPdmKey().StdString());
      for (int i = 1; i <= FilteredObjects.Size(); i++) {
        QKTIPdmNode_var spIPdmNode(FilteredObjects[i]);
        if (!SentKeys.count(spIPdmNode->GetPdmKey().StdString())) {
          Left.Append(FilteredObjects[i]);
          continue;
        }
        if (m_Kind.changedInfo) SentBefore.push_back(Before[static_cast<size_t>(i - 1)]);
      }
      Before = SentBefore;
      FilteredObjects = Sent;
      if (SUCCEEDED(hrOperation) && Left.Size() > 0)
        QKT_CHECK_HR(TellPartlyCheckedIn(Sent, Left), "TellPartlyCheckedIn");
    }
  } else {
    // The check-out read the current revisions of its targets before it asked (the superseded
    // ones are left out above).
    QKTChangeGate::ReadMade read({"checkOut"});
    hrOperation = Operation();
  }
  if (FAILED(hrOperation)) {
    // A lost answer leaves the nodes as the PDM may have changed them: they are read again
    // before the windows show them, and the user learns which the PDM changed, so that the
    // request is not repeated unawares; the failure is reported as it came.
    CATError* pError = CATError::CATGetLastError(hrOperation);
    if (QKTMessageUtil::HasCause(pError, QKTMessage::kCauseAnswerLost)) {
      QKT_CHECK_HR_TRACE(ReadAgain(FilteredObjects), "ReadAgain");
      QKTIPdmNodeCont_var spIPdmNodeCont;
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                         "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
      for (int i = 1; m_Kind.changedInfo && !!spIPdmNodeCont && i <= FilteredObjects.Size(); i++) {
        // The graph's node of the key as read again.
        QKTIPdmNode_var spIPdmNode(FilteredObjects[i]);
        unsigned char bFound = 0;
        if (!spIPdmNode || FAILED(spIPdmNodeCont->GetPdmNodeByKey(spIPdmNode->GetPdmKey(), &spIPdmNode, &bFound)) ||
            !bFound) {
          CATError::CATCleanLastError();  // not in the graph any more: nothing to compare
          continue;
        }
        const CATUnicodeString usNow = ChangedInfoOf(spIPdmNode);
        if (usNow == Before[static_cast<size_t>(i - 1)]) continue;
        QKTInformation* pDone = new (std::nothrow) QKTInformation(m_Kind.carriedOutMessageId, "QKTUserMessages");
        if (!pDone) break;
        pDone->SetNLSParameters(std::vector<CATUnicodeString>{QKTTraceUtil::GetNodeString(spIPdmNode, 0), usNow});
        QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pDone),
                           "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      }
      // The reads above may have cleaned the failure values: the lost answer's error goes back
      // with its failure, as it came.
      return CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
    }
  }
  QKT_CHECK_HR(hrOperation, m_Kind.operationText);
  QKT_CHECK_HR(FollowUp(spResponse), "FollowUp");
  // The check-out is done: a look at the files that cannot be made does not undo it (the update
  // checks the files again before it sends anything).
  if (&m_Kind == &kCheckOut && FAILED(TellNewerPdmFiles(FilteredObjects))) {
    QKT_TRACE("QKTCheckOutCmd::Execute -> TellNewerPdmFiles !");
    CATError::CATCleanLastError();
  }
  return EndCommand();
}

HRESULT QKTListActionCmd::TellPartlyCheckedIn(const CATListValCATBaseUnknown_var& iSent,
                                              const CATListValCATBaseUnknown_var& iLeft) {
  QKTDebugUtil debug("QKTListActionCmd::TellPartlyCheckedIn", 0);
  const auto Names = [](const CATListValCATBaseUnknown_var& iNodes) {
    CATUnicodeString usNames;
    for (int i = 1; i <= iNodes.Size(); i++) {
      if (i > 1) usNames += ", ";
      usNames += "\"" + QKTTraceUtil::GetNodeString(QKTIPdmNode_var(iNodes[i]), 0) + "\"";
    }
    return usNames;
  };
  QKTInformation* pPartly = new (std::nothrow) QKTInformation("QKTListActionCmd.PartlyCheckedIn_2160", "QKTUserMessages");
  if (!pPartly) return QKTReturnAssertionFailed("pPartly != NULL", __LINE__, __FILE__);
  pPartly->SetNLSParameters(std::vector<CATUnicodeString>{Names(iSent), Names(iLeft)});
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pPartly),
               "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_RETURN_OK;
}

HRESULT QKTListActionCmd::LeaveOutUnsentWork(CATListValCATBaseUnknown_var* pFilteredObjects,
                                             CATListValCATUnicodeString* pNodeStrings) {
  QKTDebugUtil debug("QKTListActionCmd::LeaveOutUnsentWork", 0);
  QKT_ASSERT(pFilteredObjects != NULL && pNodeStrings != NULL);
  CATListValCATUnicodeString FileNames, FileKeys;
  QKT_CHECK_HR(QKTLogoutCmd::DirtyCATIAFilesInSession(&FileNames, &FileKeys), "QKTLogoutCmd::DirtyCATIAFilesInSession");
  for (int i = pFilteredObjects->Size(); i >= 1 && FileNames.Size() > 0; i--) {
    QKTIPdmNode_var spIPdmNode((*pFilteredObjects)[i]);
    if (!spIPdmNode) continue;
    // The node's own document; for a part also that of the file object of its part number: a
    // part's check-in takes its file objects along.
    CATUnicodeString usFileKey;
    unsigned char bIsPart = 0;
    CATUnicodeString usPartNumber;
    QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
    if (!!spIPdmObjNode && SUCCEEDED(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bIsPart, &usPartNumber)) && bIsPart &&
        usPartNumber != "") {
      QKTIPdmNode_var spIPdmNodeOnFile;
      if (SUCCEEDED(g_QKTLoadManager.GetPdmFileForPartNumber(usPartNumber, &spIPdmNodeOnFile)) && !!spIPdmNodeOnFile)
        usFileKey = spIPdmNodeOnFile->GetPdmKey();
    }
    CATError::CATCleanLastError();  // no part or no file object in the session: the node's own key only
    const CATUnicodeString usKey = spIPdmNode->GetPdmKey();
    CATUnicodeString usChanged;
    for (int j = 1; j <= FileNames.Size(); j++) {
      if (FileKeys[j] == "" || (FileKeys[j] != usKey && FileKeys[j] != usFileKey)) continue;
      if (usChanged != "") usChanged += ", ";
      usChanged += FileNames[j];
    }
    if (usChanged == "") continue;
    QKTError* pKept = new QKTError("QKTListActionCmd.ChangesNotInPdm_1710", "QKTUserMessages");
    pKept->SetNLSParameters(std::vector<CATUnicodeString>{(*pNodeStrings)[i], usChanged});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pKept),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    pFilteredObjects->RemovePosition(i);
    pNodeStrings->RemovePosition(i);
  }
  QKT_RETURN_OK;
}

CATUnicodeString QKTListActionCmd::ChangedInfoOf(const QKTIPdmNode_var& ispIPdmNode) const {
  CATUnicodeString usValue;
  unsigned char bFound = 0;
  if (!ispIPdmNode || !m_Kind.changedInfo ||
      FAILED(ispIPdmNode->GetQktInfoAttr(m_Kind.changedInfo, &usValue, 0, &bFound, 1)) || !bFound) {
    CATError::CATCleanLastError();  // a node without the entry reads as empty
    return CATUnicodeString();
  }
  return usValue;
}

HRESULT QKTListActionCmd::ReadAgain(const CATListValCATBaseUnknown_var& iNodes) {
  QKTDebugUtil debug("QKTListActionCmd::ReadAgain", 0);
  CATListValCATBaseUnknown_var Nodes = iNodes;
  if (m_Kind.bCatiaFollowUp) {
    // The PDM locks and unlocks a part's CATIA file object with the part: it is read again too,
    // so that its document is writable or read-only as the PDM now holds it.
    std::unordered_set<std::string> Keys;  // each node once
    const auto first = [&Keys](const QKTIPdmNode_var& ispIPdmNode) {
      const CATUnicodeString& usKey = ispIPdmNode->GetPdmKey();
      return Keys.emplace(usKey.ConvertToChar(), static_cast<size_t>(usKey.GetLengthInByte())).second;
    };
    for (int i = 1; i <= iNodes.Size(); i++) {
      QKTIPdmNode_var spIPdmNode(iNodes[i]);
      if (!!spIPdmNode) first(spIPdmNode);
    }
    for (int i = 1; i <= iNodes.Size(); i++) {
      const QKTIPdmNode_var spIPdmNodeOnFile = CatiaFileObjectOf(iNodes[i]);
      if (!!spIPdmNodeOnFile && first(spIPdmNodeOnFile)) Nodes.Append(CATBaseUnknown_var(spIPdmNodeOnFile));
    }
  }
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(&Nodes, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                                  CATListValCATUnicodeString(), 0, 0, 1, NULL, "", NULL),
               "QKTPdmGraphUtil::UpdatePdmFileData");
  if (m_Kind.bCatiaFollowUp) {
    // The documents of the nodes read become read-only or writable from their rights as read.
    QKTPsnChildrenPass pass;
    for (int i = 1; i <= Nodes.Size(); i++) {
      QKTIPdmObjNode_var spIPdmObjNode(Nodes[i]);
      if (!spIPdmObjNode) continue;
      QKT_CHECK_HR_TRACE(QKTSyncUtil::UpdateCatDocReadOnlyFlag(spIPdmObjNode, NULL), "QKTSyncUtil::UpdateCatDocReadOnlyFlag");
    }
  }
  QKT_CHECK_HR(QKTUserInterfaceUtil::UpdateAllQktWindows(1, 0, ""), "QKTUserInterfaceUtil::UpdateAllQktWindows");
  if (m_Kind.bCatiaFollowUp) QKT_CHECK_HR_TRACE(QKTCmd::UpdateCatPartToolbar(), "QKTCmd::UpdateCatPartToolbar");
  QKT_RETURN_OK;
}

QKTIPdmNode_var QKTListActionCmd::ReadNodeAgain(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTListActionCmd::ReadNodeAgain", 0);
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(CATBaseUnknown_var(ispIPdmNode));
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKTIPdmNode_var spIPdmNodeRead;
  unsigned char bFound = 0;
  if (FAILED(ReadAgain(Nodes)) || FAILED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont)) ||
      !spIPdmNodeCont || FAILED(spIPdmNodeCont->GetPdmNodeByKey(ispIPdmNode->GetPdmKey(), &spIPdmNodeRead, &bFound)) ||
      !bFound || !spIPdmNodeRead) {
    // Not read (the PDM not reached, the item gone): the session's view stands.
    CATError::CATCleanLastError();
    return ispIPdmNode;
  }
  return spIPdmNodeRead;
}

HRESULT QKTListActionCmd::TellNewerPdmFiles(const CATListValCATBaseUnknown_var& iNodes) {
  QKTDebugUtil debug("QKTListActionCmd::TellNewerPdmFiles", 0);
  CATListValCATBaseUnknown_var FileNodes;
  std::unordered_set<std::string> Keys;  // each file object once
  for (int i = 1; i <= iNodes.Size(); i++) {
    const QKTIPdmNode_var spIPdmNodeOnFile = CatiaFileObjectOf(iNodes[i]);
    if (!spIPdmNodeOnFile) continue;
    const CATUnicodeString& usKey = spIPdmNodeOnFile->GetPdmKey();
    if (!Keys.emplace(usKey.ConvertToChar(), static_cast<size_t>(usKey.GetLengthInByte())).second) continue;
    FileNodes.Append(CATBaseUnknown_var(spIPdmNodeOnFile));
  }
  std::vector<QKTUpdateUtil::PdmChangeFound> Changes;
  // The revisions were read before the check-out, which left the superseded targets out.
  QKT_CHECK_HR(QKTUpdateUtil::ReadPdmChanges(FileNodes, &Changes, QKTUpdateUtil::PdmReadFiles),
               "QKTUpdateUtil::ReadPdmChanges");
  for (const QKTUpdateUtil::PdmChangeFound& Change : Changes) {
    CATError* pNewer = QKTUpdateUtil::PdmChangeMessage(QKTUpdateUtil::PdmChangeAtCheckOut, Change);
    if (!pNewer) return QKTReturnAssertionFailed("pNewer != NULL", __LINE__, __FILE__);
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pNewer),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
  QKT_RETURN_OK;
}

HRESULT QKTListActionCmd::LeaveOutSupersededTargets(CATListValCATBaseUnknown_var* pFilteredObjects,
                                                    CATListValCATUnicodeString* pNodeStrings) {
  QKTDebugUtil debug("QKTListActionCmd::LeaveOutSupersededTargets", 0);
  QKT_ASSERT(pFilteredObjects != NULL && pNodeStrings != NULL);
  std::vector<QKTUpdateUtil::PdmChangeFound> Changes;
  QKT_CHECK_HR(QKTUpdateUtil::ReadPdmChanges(*pFilteredObjects, &Changes, QKTUpdateUtil::PdmReadItems),
               "QKTUpdateUtil::ReadPdmChanges");
  for (QKTUpdateUtil::PdmChangeFound& Change : Changes) {
    Change.fileName = (*pNodeStrings)[Change.position];
    CATError* pLeftOut = QKTUpdateUtil::PdmChangeMessage(QKTUpdateUtil::PdmChangeAtCheckOut, Change);
    if (!pLeftOut) return QKTReturnAssertionFailed("pLeftOut != NULL", __LINE__, __FILE__);
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pLeftOut),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
  // From the last one down, so that the earlier positions stay where they are.
  for (auto Change = Changes.rbegin(); Change != Changes.rend(); ++Change) {
    pFilteredObjects->RemovePosition(Change->position);
    pNodeStrings->RemovePosition(Change->position);
  }
  QKT_RETURN_OK;
}

HRESULT QKTListActionCmd::FollowUp(const CATIDOMDocument_var& ispResponse) {
  QKTDebugUtil debug("QKTListActionCmd::FollowUp", 0);
  if (m_Kind.bCatiaFollowUp) {
    QKTIPdmNodeCont_var spIPdmNodeCont;
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                       "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
    QKT_CHECK_VAR_THROW(spIPdmNodeCont);
    CATListValCATBaseUnknown_var MergedObjNodes;
    QKT_CHECK_HR_THROW(spIPdmNodeCont->UpdatePdmGraph(ispResponse, &MergedObjNodes, NULL),
                       "spIPdmNodeCont->UpdatePdmGraph");
    // The documents of the merged objects become read-only or writable from their new rights;
    // one document that cannot be set does not stop the others. Each object's product is found
    // from the root product of its document: the children of each product are worked out once.
    QKTPsnChildrenPass pass;
    for (int i = 1; i <= MergedObjNodes.Size(); i++) {
      QKTIPdmObjNode_var spIPdmObjNode(MergedObjNodes[i]);
      if (!spIPdmObjNode) continue;
      QKT_CHECK_HR_TRACE(QKTSyncUtil::UpdateCatDocReadOnlyFlag(spIPdmObjNode, NULL), "QKTSyncUtil::UpdateCatDocReadOnlyFlag");
    }
    QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::UpdateAllQktWindows(1, 0, ""), "QKTUserInterfaceUtil::UpdateAllQktWindows");
    QKT_CHECK_HR_TRACE(QKTCmd::UpdateCatPartToolbar(), "QKTCmd::UpdateCatPartToolbar");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmGraph(ispResponse, NULL, NULL), "QKTPdmGraphUtil::UpdatePdmGraph");
  if (m_Kind.bReturnText) {
    // A return text that cannot be read is passed over; an empty one is not shown.
    CATUnicodeString usReturn;
    if (SUCCEEDED(QKTXmlUtil::GetPdmResponseReturnString(ispResponse, &usReturn)) && usReturn != "")
      QKT_CHECK_HR(QKTPromptUtil::PromptPdmResponseReturnValue(usReturn), "QKTPromptUtil::PromptPdmResponseReturnValue");
    CATError::CATCleanLastError();
  }
  QKT_CHECK_HR_THROW(QKTUserInterfaceUtil::UpdateAllQktWindows(1, 0, ""), "QKTUserInterfaceUtil::UpdateAllQktWindows");
  QKT_RETURN_OK;
}
