// The availability rules of the command headers.
#include "QKTCmdHdrRules.h"

#include "CATCommandHeader.h"
#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTLoginDialog.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSchema.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"

namespace {

// The built look-up of a window's PDM counterpart.
HRESULT BuiltCounterpart(CATFrmWindow* ipWindow, QKTIPdmObjNode_var* pspFileObject) {
  // Success means a counterpart exists. Callers also tell two failures apart: Register takes a
  // failure that left no last error as a plain "no counterpart", and one with an error as no
  // answer.
  QKT_ASSERT(ipWindow != NULL);
  CATUnicodeString usFileName, usFileType;
  QKT_CHECK_HR(QKTFileUtil::GetRootDocFileName(ipWindow, &usFileName, &usFileType), "QKTFileUtil::GetRootDocFileName");
  if (usFileType == "CATDrawing") {
    // For a drawing the file object is the only thing looked up, so a caller that gives no place
    // for it gets a failure.
    if (!pspFileObject) QKT_RETURN_FAIL;
    CATFrmEditor* pEditor = ipWindow->GetEditor();
    CATDocument* pDocument = pEditor ? pEditor->GetDocument() : NULL;
    QKT_ASSERT(pDocument != NULL);
    // A drawing is found by the PDM object information of its document, through the load manager,
    // and not through a root product as parts and products are.
    CATUnicodeString usObjInfo;
    QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(pDocument, &usObjInfo), "QKTInfoUtil::GetPdmFileObjInfo");
    QKTIPdmNode_var spNode;
    // A failed call and a null node both count as no counterpart here.
    if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usObjInfo, &spNode, 0)) || !spNode) QKT_RETURN_FAIL;
    *pspFileObject = spNode;
    QKT_RETURN_OK;
  }
  // Other window types end here, the PDM window's own "QKTDoc" among them.
  if (usFileType != "CATProduct" && usFileType != "CATPart") QKT_RETURN_FAIL;
  CATFrmEditor* pEditor = ipWindow->GetEditor();
  QKT_ASSERT(pEditor != NULL);
  CATDocument* pDocument = pEditor->GetDocument();
  QKT_ASSERT(pDocument != NULL);
  CATIProduct_var spRoot;
  QKT_CHECK_HR(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spRoot), "QKTDocUtil::GetDocumentRootProduct");
  QKTILinkToQkt_var spILinkToQkt(spRoot);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bFound = 0;
  QKTIPdmRelNode_var spPartRelation;
  QKTIPdmObjNode_var spPartObject, spFileObject;
  QKT_CHECK_HR(spILinkToQkt->CorrespondingPdmNodesExist(&bFound, &spPartRelation, &spPartObject, &spFileObject),
               "spILinkToQkt->CorrespondingPdmNodesExist");
  // The flag or any one of the three nodes is enough. With only spPartObject set the look-up
  // succeeds and hands out a null file object, so callers that need the file must test the handle.
  if (!bFound && !spPartRelation && !spPartObject && !spFileObject) QKT_RETURN_FAIL;
  if (pspFileObject) *pspFileObject = spFileObject;
  QKT_RETURN_OK;
}

// A static inside a function is ready whenever it is first asked for, even while other statics are
// being built. Null stands for the built look-up.
QKTCmdHdrRules::CounterpartLookup& Lookup() {
  static QKTCmdHdrRules::CounterpartLookup s_lookup = nullptr;
  return s_lookup;
}
void ForgetLookup() { Lookup() = nullptr; }
// Hands over the function that drops a look-up set by SetCounterpartLookup, so that GetCounterpart
// goes back to the built one.
const QKTProcessStateRegistration s_LookupRegistration(&ForgetLookup);

void Set(CATCommandHeader& ioHeader, bool ibAvailable) {
  if (ibAvailable)
    ioHeader.BecomeAvailable();
  else
    ioHeader.BecomeUnavailable();
}

// The document type of the current window; false (nothing traced) when there is none.
bool CurrentWindowType(CATFrmWindow** oppWindow, CATUnicodeString* opusType) {
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* pWindow = pLayout ? pLayout->GetCurrentWindow() : NULL;
  if (!pWindow) return false;
  if (FAILED(QKTFileUtil::GetFileType(pWindow, opusType))) {
    // Having no type is an ordinary answer here. Its error is cleared because Register later reads
    // the last error to judge its own look-up.
    CATError::CATCleanLastError();
    return false;
  }
  *oppWindow = pWindow;
  // The window is written only on success, so callers may use it, and the type, only after a true
  // result.
  return true;
}

bool IsCatiaDocumentType(const CATUnicodeString& iusType) {
  return iusType == "CATProduct" || iusType == "CATPart" || iusType == "CATDrawing";
}

// Runs a rule inside the host's exception frame: a host error makes the header unavailable.
template <class Rule>
void Guarded(CATCommandHeader& ioHeader, Rule iRule) {
  // A rule may throw through the QKT_..._THROW checks; the CATError ends in the catch below and
  // the header is greyed, so the rules need no handling of their own for it.
  CATTry { Set(ioHeader, iRule()); }
  CATCatch(CATError, pError) {
    // The error pool owns the caught error.
    if (QKTDebugUtil::GetDebugStatus()) QKTDebugUtil::OutputString(pError->GetNLSMessage());
    ioHeader.BecomeUnavailable();
  }
  CATEndTry;
}

}  // namespace

// This rule and the three after it read the login flag at most, so a change of window does not
// alter their answer.
void QKTCmdHdrRules::LoggedIn(CATCommandHeader& ioHeader) { Set(ioHeader, QKTLoginDialog::GetLoginOk() != 0); }
void QKTCmdHdrRules::LoggedOut(CATCommandHeader& ioHeader) { Set(ioHeader, QKTLoginDialog::GetLoginOk() == 0); }
void QKTCmdHdrRules::Always(CATCommandHeader& ioHeader) { ioHeader.BecomeAvailable(); }
void QKTCmdHdrRules::Never(CATCommandHeader& ioHeader) { ioHeader.BecomeUnavailable(); }

void QKTCmdHdrRules::CatiaDocument(CATCommandHeader& ioHeader) {
  Guarded(ioHeader, [] {
    CATFrmWindow* pWindow = NULL;
    CATUnicodeString usType;
    // The order matters: logged out, the window is not asked at all, and usType is compared only
    // once it has been filled.
    return QKTLoginDialog::GetLoginOk() && CurrentWindowType(&pWindow, &usType) && IsCatiaDocumentType(usType);
  });
}

void QKTCmdHdrRules::PdmWindow(CATCommandHeader& ioHeader) {
  Guarded(ioHeader, [] {
    CATFrmWindow* pWindow = NULL;
    CATUnicodeString usType;
    return QKTLoginDialog::GetLoginOk() && CurrentWindowType(&pWindow, &usType) && usType == "QKTDoc";
  });
}

// Available for a CATIA document whose PDM class defines the "Register" action and which has no
// counterpart yet. The login and window tests come first, the schema next and the counterpart
// look-up last.
void QKTCmdHdrRules::Register(CATCommandHeader& ioHeader) {
  Guarded(ioHeader, [] {
    CATFrmWindow* pWindow = NULL;
    CATUnicodeString usType;
    if (!QKTLoginDialog::GetLoginOk() || !CurrentWindowType(&pWindow, &usType) || !IsCatiaDocumentType(usType))
      return false;
    CATUnicodeString usPdmClass;
    // The schema is searched by PDM class, so the CATIA type has to be translated before
    // RegisterActionIsDefined can use it.
    QKT_CHECK_HR_THROW(QKTPdmSessionUtil::CatDocTypeCatToPdm(usType, &usPdmClass, 0),
                       "QKTPdmSessionUtil::CatDocTypeCatToPdm");
    unsigned char bDefined = 0;
    QKT_CHECK_HR_THROW(RegisterActionIsDefined(usPdmClass, &bDefined), "RegisterActionIsDefined");
    if (!bDefined) return false;
    QKTIPdmObjNode_var spFileObject;
    const HRESULT hr = GetCounterpart(pWindow, &spFileObject);
    // A success means the document already has a counterpart, so there is nothing left to
    // register.
    if (SUCCEEDED(hr)) return false;
    // Only the quiet "no counterpart" answer: a look-up that went wrong is no answer.
    CATError* pError = CATError::CATGetLastError(hr);
    // An error behind the failure leaves it open whether a counterpart exists. The header is
    // greyed, and the error is cleared so that it does not colour a later check.
    if (pError) {
      if (QKTDebugUtil::GetDebugStatus()) QKTDebugUtil::OutputString(pError->GetNLSMessage());
      CATError::CATCleanLastError();
      return false;
    }
    return true;
  });
}

void QKTCmdHdrRules::ModelDocument(CATCommandHeader& ioHeader) { CatiaDocument(ioHeader); }

namespace {
// The counterpart's file object of the current CATIA document, or a null handle.
bool ModelCounterpart(QKTIPdmObjNode_var* pspFileObject) {
  // A true result says that a counterpart exists, not that it has a file object: the handle may
  // still be null.
  CATFrmWindow* pWindow = NULL;
  CATUnicodeString usType;
  if (!QKTLoginDialog::GetLoginOk() || !CurrentWindowType(&pWindow, &usType) || !IsCatiaDocumentType(usType))
    return false;
  const HRESULT hr = QKTCmdHdrRules::GetCounterpart(pWindow, pspFileObject);
  // Unlike Register, this makes no difference between "no counterpart" and a look-up that went
  // wrong: both give false, and the error is cleared.
  if (FAILED(hr)) {
    CATError::CATCleanLastError();
    return false;
  }
  return true;
}
}  // namespace

// Any counterpart will do here, so the file object is fetched but not tested. A document with only
// a part object in the PDM passes this rule and fails ModelAction.
void QKTCmdHdrRules::ModelPdmDocument(CATCommandHeader& ioHeader) {
  Guarded(ioHeader, [] {
    QKTIPdmObjNode_var spFileObject;
    return ModelCounterpart(&spFileObject);
  });
}

void QKTCmdHdrRules::ModelAction(CATCommandHeader& ioHeader, const char* iAction) {
  // Capturing the bare pointer is enough, as Guarded runs the rule before ModelAction returns.
  Guarded(ioHeader, [iAction] {
    QKTIPdmObjNode_var spFileObject;
    if (!ModelCounterpart(&spFileObject)) return false;
    QKTIPdmNode_var spNode(spFileObject);
    // Stops the case where a counterpart exists but its file object is null.
    if (!spNode) return false;
    const CATUnicodeString usAction(iAction);
    unsigned char bListed = 0;
    QKT_CHECK_HR_THROW(QKTSchemaUtil::IsContextActionEnabled(spNode, usAction, &bListed),
                       "QKTSchemaUtil::IsContextActionEnabled");
    // Two separate questions: the schema must list the action for this node, and then the PDM must
    // allow it on this object. The second is asked only after the first is answered yes.
    if (!bListed) return false;
    unsigned char bAllowed = 0;
    // Only "CheckIn" is told apart; any other action name gets the check-out permission.
    if (usAction == "CheckIn")
      QKT_CHECK_HR_THROW(QKTInfoUtil::PdmObjectIsCheckInAllowed(spNode, &bAllowed), "QKTInfoUtil::PdmObjectIsCheckInAllowed");
    else
      QKT_CHECK_HR_THROW(QKTInfoUtil::PdmObjectIsCheckOutAllowed(spNode, &bAllowed),
                         "QKTInfoUtil::PdmObjectIsCheckOutAllowed");
    return bAllowed != 0;
  });
}

// Looks for the "Register" action in the current schema's object for the class. The result is
// written only after the schema and the object are found, so a caller must test the HRESULT before
// reading it.
HRESULT QKTCmdHdrRules::RegisterActionIsDefined(const CATUnicodeString& usCatiaFileClass, unsigned char* pbIsDefined) {
  QKT_ASSERT(usCatiaFileClass != "");
  QKT_ASSERT(pbIsDefined != NULL);
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "GetCurrentSchemaPtr(&pSchema)");
  QKT_ASSERT(pSchema != NULL);
  QKTSchemaObject* pSchemaObject = NULL;
  QKT_CHECK_HR(pSchema->GetObjectPtr(usCatiaFileClass, &pSchemaObject), "pSchema->GetObjectPtr");
  QKT_ASSERT(pSchemaObject != NULL);
  *pbIsDefined = 0;
  const CATListValCATUnicodeString& actions = pSchemaObject->GetActions();
  // CATIA lists count from 1, so the loop runs up to and including Size().
  for (int i = 1; i <= actions.Size(); ++i)
    if (actions[i] == "Register") {
      *pbIsDefined = 1;
      break;
    }
  QKT_RETURN_OK;
}

// Passing null brings the built look-up back.
void QKTCmdHdrRules::SetCounterpartLookup(CounterpartLookup iLookup) { Lookup() = iLookup; }

// Register and the model rules both come through here, so a look-up that is set serves them all.
// It has to keep the same contract: success for a counterpart, a failure without a last error for
// none.
HRESULT QKTCmdHdrRules::GetCounterpart(CATFrmWindow* ipWindow, QKTIPdmObjNode_var* pspFileObject) {
  return Lookup() ? Lookup()(ipWindow, pspFileObject) : BuiltCounterpart(ipWindow, pspFileObject);
}
