/*
 * Puts questions and messages to the user in blocking boxes and hands back the answer. The public
 * methods take finished texts or build them from the prompt catalog, then go through CreateBox and
 * ShowBox, which make one box per call, wait for the answer and give the box up. Error objects
 * take a further step first: KindOfError chooses title word and icon, TitleAndText the wording.
 * Nothing is kept between calls. Some methods return the raw answer of the box and others a
 * QKTPromptResult, so callers must compare with the right set of constants.
 */
#include "QKTPromptUtil.h"

#include <new>

#include "CATApplicationFrame.h"
#include "CATDlgNotify.h"
#include "CATError.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTStringUtil.h"
#include "QKTPdmSessionUtil.h"

namespace {

// Two catalogs are in use: this one holds the questions, their titles and the PDM return values,
// while the next one supplies the title words for error objects.
const char* const kUserPrompts = "QKTUserPrompts";
const char* const kUserMessages = "QKTUserMessages";
// The limit that both questions about lists pass to ConvertListToString when they turn the names
// into one text.
const int kMaxNamesShown = 20;

// Styles of the boxes.
const CATDlgStyle kStyleYesNo = CATDlgNfyQuestion | CATDlgNfyYesNo | CATDlgWndModal;              // 0x2800200
// A style joins the icon, the buttons and the modality by bits. Here 0x2000000 for the question,
// 0x1000000 for the three buttons and 0x200 for modal add up to 0x3000200.
const CATDlgStyle kStyleYesNoCancel = CATDlgNfyQuestion | CATDlgNfyYesNoCancel | CATDlgWndModal;  // 0x3000200
const CATDlgStyle kStyleInformationOK = CATDlgNfyInformation | CATDlgNfyOK | CATDlgWndModal;      // 0x4100200
// The one style of this group without CATDlgWndModal, so the 0x200 bit is absent from its value.
const CATDlgStyle kStyleConfirmOK = CATDlgNfyQuestion | CATDlgNfyOK;                              // 0x2100000
const CATDlgStyle kStylePlainOK = CATDlgNfyOK | CATDlgWndModal;                                   // 0x100200

// An unknown key gives the empty text and not an error, because the default is "".
// PromptPdmResponseReturnValue relies on this to tell keys from plain texts. When iCount is not 0,
// iParams must point to that many strings.
CATUnicodeString Prompt(const CATUnicodeString& iusKey, const CATUnicodeString* iParams = NULL, int iCount = 0) {
  return CATMsgCatalog::BuildMessage(kUserPrompts, iusKey.ConvertToChar(), iParams, iCount, "");
}

CATUnicodeString WithExtra(const CATUnicodeString& iusMessage, const CATUnicodeString& iusExtra) {
  // Without this exit a message that has no extra text would end in a line break and show an empty
  // line.
  if (iusExtra == "") return iusMessage;
  return iusMessage + "\n" + iusExtra;
}

// A new box on the application's document window (a top-level box without a frame).
CATDlgNotify* CreateBox(const CATString& iName, CATDlgStyle iStyle) {
  CATDialog* pParent = NULL;
  if (CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame()) pParent = pFrame->GetApplicationDocument();
  // The nothrow form gives NULL when memory runs out, which ShowBox tests for, so callers can nest
  // the two calls.
  return new (std::nothrow) CATDlgNotify(pParent, iName, iStyle);
}

// Shows the box, waits for the answer and releases the box; 0 when no box could be made.
int ShowBox(CATDlgNotify* pDlgNotify, const CATUnicodeString& iusMessage, const CATUnicodeString& iusTitle) {
  if (!pDlgNotify) return 0;
  const int answer = pDlgNotify->DisplayBlocked(iusMessage, iusTitle);
  // A dialog object is not deleted directly; this request lets the framework destroy it once it
  // has finished with it. The answer is therefore taken before, and the pointer must not be used
  // afterwards.
  pDlgNotify->RequestDelayedDestruction();
  return answer;
}

// Questions carry the name "Question": a session script answers them by that id.
int AskQuestion(CATDlgStyle iStyle, const CATUnicodeString& iusMessage, const CATUnicodeString& iusTitle) {
  return ShowBox(CreateBox("Question", iStyle), iusMessage, iusTitle);
}

// The sentence on related CATIA files applies only while parts carry their files (BOM part
// structure).
bool UseBomPartStructure() { return QKTPdmSessionUtil::UseBomPartStructure() ? true : false; }

void AppendRelatedFilesSentence(CATUnicodeString* pusMessage, const CATBoolean& ibRelatedCatiaFiles) {
  // The flag is tested first, so the session is asked only when the caller reports related files.
  // The sentence is set off from the question by an empty line.
  if (ibRelatedCatiaFiles && UseBomPartStructure()) *pusMessage += "\n\n" + Prompt("RelatedCatiaFilesWillBeDeleted");
}

// Title word and box style of an error object by its kind.
void KindOfError(const CATError* ipError, const char** oTitleKey, CATDlgStyle* oStyle) {
  // Classes are compared by name through IsAKindOf, so derived classes count as well. Anything
  // outside the three kinds is treated as an error. The pointer must not be NULL, which both
  // callers make sure of.
  if (ipError->IsAKindOf("QKTError")) {
    *oTitleKey = "Error";
    *oStyle = CATDlgNfyError;
  } else if (ipError->IsAKindOf("QKTWarning")) {
    *oTitleKey = "Warning";
    *oStyle = CATDlgNfyWarning;
  } else if (ipError->IsAKindOf("QKTInformation")) {
    *oTitleKey = "Information";
    *oStyle = CATDlgNfyInformation;
  } else {
    *oTitleKey = "Error";
    *oStyle = CATDlgNfyError;
  }
}

// "<Error|Warning|Information> <numeric id>" and the message text with entities resolved.
void TitleAndText(const CATError* ipError, const char* iTitleKey, CATUnicodeString* pusTitle, CATUnicodeString* pusText) {
  CATUnicodeString usId;
  // An error object with the id 1083 that is a warning gets the title word for "Warning" followed
  // by " 1083".
  usId.BuildFromNum(static_cast<int>(ipError->GetId()), "%d");
  *pusTitle = CATMsgCatalog::BuildMessage(kUserMessages, iTitleKey, NULL, 0, "") + " " + usId;
  *pusText = ipError->GetNLSMessage();
  // Fails only without its text, which is given.
  (void)QKTStringUtil::ConvertXmlStringToDisplayString(pusText);
}

// Errors that reach the user's end of a command but must not be shown in a box: the internal
// errors of the failure checks, and the session time-out, which leads to a new login.
bool IsHiddenFromUser(const CATError* ipError) {
  // Internal errors are known by either of two marks, their class or the catalog of their text,
  // and one is enough.
  if (ipError->IsAKindOf("CATInternalError") || CATUnicodeString(ipError->GetMsgCatalog()) == "QKTDebugErrors")
    return true;
  // Covers the message from QKTMessageUtil::TimeoutInformation, which carries the matching cause.
  return QKTMessageUtil::IsSessionTimeout(ipError);
}

}  // namespace

CATBoolean QKTPromptUtil::ConfirmBoxYesNo(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                                          const CATUnicodeString& iusExtraMessage) {
  QKTDebugUtil debug("QKTPromptUtil::ConfirmBoxYesNo", 0);
  const int answer = AskQuestion(kStyleYesNo, WithExtra(iusMessage, iusExtraMessage), iusTitle);
  // Only an explicit Yes counts as consent; every other outcome of the box becomes FALSE.
  return (answer == CATDlgNfyAnswerYes) ? TRUE : FALSE;
}

// The return code carries the answer itself: success for OK, failure for anything else. A caller
// must not read the failure as a technical error. Without a box name the box is called "Question",
// as the other questions are.
HRESULT QKTPromptUtil::ConfirmBoxOK(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                                    const char* iBoxName) {
  QKTDebugUtil debug("QKTPromptUtil::ConfirmBoxOK", 0);
  const int answer = iBoxName ? ShowBox(CreateBox(iBoxName, kStyleConfirmOK), iusMessage, iusTitle)
                              : AskQuestion(kStyleConfirmOK, iusMessage, iusTitle);
  if (answer != CATDlgNfyAnswerOK) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// Asks before one item is deleted. The return code tells only that the question was put; the
// decision is in *pResult, as the raw answer of the box, to be compared with CATDlgNfyAnswerYes
// and not with a QKTPromptResult.
HRESULT QKTPromptUtil::ConfirmDeleteItem(const CATUnicodeString& iusItemName, int* pResult,
                                         const CATBoolean& ibRelatedCatiaFiles) {
  QKTDebugUtil debug("QKTPromptUtil::ConfirmDeleteItem", 0);
  QKT_ASSERT(pResult != NULL);
  CATUnicodeString usMessage = Prompt("ConfirmDeleteItemMessage", &iusItemName, 1);
  AppendRelatedFilesSentence(&usMessage, ibRelatedCatiaFiles);
  *pResult = AskQuestion(kStyleYesNo, usMessage, Prompt("ConfirmDeleteItemTitle"));
  QKT_RETURN_OK;
}

// The relation name is a parameter of the message and of the title, so both catalog texts may
// mention it. As in ConfirmDeleteItem, a No is still a successful return.
HRESULT QKTPromptUtil::ConfirmDeleteRelation(const CATUnicodeString& iusRelationName, int* pResult) {
  QKTDebugUtil debug("QKTPromptUtil::ConfirmDeleteRelation", 0);
  QKT_ASSERT(pResult != NULL);
  *pResult = AskQuestion(kStyleYesNo, Prompt("ConfirmDeleteRelationMessage", &iusRelationName, 1),
                         Prompt("ConfirmDeleteRelationTitle", &iusRelationName, 1));
  QKT_RETURN_OK;
}

HRESULT QKTPromptUtil::ConfirmDeleteList(const CATListValCATUnicodeString& iRelationNames,
                                         const CATListValCATUnicodeString& iObjectNames, int* pResult,
                                         const CATBoolean& ibRelatedCatiaFiles) {
  QKTDebugUtil debug("QKTPromptUtil::ConfirmDeleteList", 0);
  QKT_ASSERT(pResult != NULL);
  // With nothing to delete no question is asked and the call succeeds, but *pResult is not
  // written. The caller should set it to a known value beforehand.
  if (iRelationNames.Size() == 0 && iObjectNames.Size() == 0) {
    QKT_TRACE("QKTPromptUtil::ConfirmDeleteList -> both string lists empty, returning");
    QKT_RETURN_OK;
  }
  // Joins copies, so the caller's lists stay as they are. Relations come first, and the limit on
  // the names applies to the joined list, not to each part.
  CATListValCATUnicodeString Names(iRelationNames);
  Names.Append(iObjectNames);
  CATUnicodeString usNames;
  HRESULT hr = QKTStringUtil::ConvertListToString(Names, kMaxNamesShown, &usNames);
  QKT_CHECK_HR(hr, "QKTStringUtil::ConvertListToString");
  // The title for the mixed case is the default. Three objects and no relation, for example, lead
  // to the title for objects alone. Both lists cannot be empty here, as that case has already
  // returned.
  const char* pTitleKey = "ConfirmDeleteRelAndObjListTitle";
  if (iObjectNames.Size() == 0)
    pTitleKey = "ConfirmDeleteRelListTitle";
  else if (iRelationNames.Size() == 0)
    pTitleKey = "ConfirmDeleteObjListTitle";
  CATUnicodeString usMessage = Prompt("ConfirmDeleteListMessage", &usNames, 1);
  AppendRelatedFilesSentence(&usMessage, ibRelatedCatiaFiles);
  *pResult = AskQuestion(kStyleYesNo, usMessage, Prompt(pTitleKey, &usNames, 1));
  QKT_RETURN_OK;
}

// Title and message arrive as keys of the prompt catalog, not as finished texts. The joined names
// are a parameter of the message only. An empty list is not turned away here, unlike in
// ConfirmDeleteList.
HRESULT QKTPromptUtil::ConfirmActionOnObjectList(const CATUnicodeString& iusTitleKey,
                                                 const CATUnicodeString& iusMessageKey,
                                                 const CATListValCATUnicodeString& iObjectNames, int* pResult) {
  QKTDebugUtil debug("QKTPromptUtil::ConfirmActionOnObjectList", 0);
  QKT_ASSERT(pResult != NULL);
  CATUnicodeString usNames;
  HRESULT hr = QKTStringUtil::ConvertListToString(iObjectNames, kMaxNamesShown, &usNames);
  QKT_CHECK_HR(hr, "QKTStringUtil::ConvertListToString");
  *pResult = AskQuestion(kStyleYesNo, Prompt(iusMessageKey, &usNames, 1), Prompt(iusTitleKey));
  QKT_RETURN_OK;
}

// All three strings are catalog keys. The message key is required; without a title key the message
// text also serves as title, and without an extra key nothing is appended. Any style other than
// the two question styles gives an information box with OK.
QKTPromptResult QKTPromptUtil::PromptMessage(const CATUnicodeString& usInternalMessageString,
                                             const QKTPromptStyle& iStyle,
                                             const CATUnicodeString& usInternalTitleString,
                                             const CATUnicodeString& usInternalExtraString) {
  QKTDebugUtil debug("QKTPromptUtil::PromptMessage", 0);
  QKTPromptResult Result = QKT_PROMPT_RESULT_NONE;
  CATTry {
    QKT_ASSERT_THROW(usInternalMessageString != "");
    CATDlgStyle style = kStyleInformationOK;
    if (iStyle == QKT_PROMPT_STYLE_YES_NO)
      style = kStyleYesNo;
    else if (iStyle == QKT_PROMPT_STYLE_YES_NO_CANCEL)
      style = kStyleYesNoCancel;
    const CATUnicodeString usMessage = Prompt(usInternalMessageString);
    const CATUnicodeString usTitle = (usInternalTitleString != "") ? Prompt(usInternalTitleString) : usMessage;
    CATUnicodeString usExtra;
    if (usInternalExtraString != "") usExtra = Prompt(usInternalExtraString);
    // A question is named "Question"; a message with OK alone is an information box and named so.
    const char* pBoxName = style == kStyleInformationOK ? "Information" : "Question";
    switch (ShowBox(CreateBox(pBoxName, style), WithExtra(usMessage, usExtra), usTitle)) {
      case CATDlgNfyAnswerOK: Result = QKT_PROMPT_RESULT_OK; break;
      case CATDlgNfyAnswerCancel: Result = QKT_PROMPT_RESULT_CANCEL; break;
      case CATDlgNfyAnswerYes: Result = QKT_PROMPT_RESULT_YES; break;
      case CATDlgNfyAnswerNo: Result = QKT_PROMPT_RESULT_NO; break;
      // An answer outside the four, for instance because no box could be made, keeps the initial
      // QKT_PROMPT_RESULT_NONE.
      default: break;
    }
  }
  // There is no return code to carry a failure, so an error, such as one from an empty message
  // key, is traced and the caller sees QKT_PROMPT_RESULT_NONE.
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTPromptUtil::PromptMessage -> [" + pError->GetNLSMessage() + "] !");
    Result = QKT_PROMPT_RESULT_NONE;
  }
  CATEndTry
  return Result;
}

// The counterpart of PromptMessage for texts that are already finished. The result is set to
// QKT_PROMPT_RESULT_NONE before the question, so it has a defined value even if the box gives no
// known answer. The return code says nothing about the choice made.
HRESULT QKTPromptUtil::ConfirmBoxYesNoCancel(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                                             QKTPromptResult* pPromptResult, const CATUnicodeString& iusExtraMessage) {
  QKTDebugUtil debug("QKTPromptUtil::ConfirmBoxYesNoCancel", 0);
  QKT_ASSERT(pPromptResult != NULL);
  *pPromptResult = QKT_PROMPT_RESULT_NONE;
  switch (AskQuestion(kStyleYesNoCancel, WithExtra(iusMessage, iusExtraMessage), iusTitle)) {
    case CATDlgNfyAnswerCancel: *pPromptResult = QKT_PROMPT_RESULT_CANCEL; break;
    case CATDlgNfyAnswerYes: *pPromptResult = QKT_PROMPT_RESULT_YES; break;
    case CATDlgNfyAnswerNo: *pPromptResult = QKT_PROMPT_RESULT_NO; break;
    default: break;
  }
  QKT_RETURN_OK;
}

// Opens a box with whatever name and style bits the caller gives and returns the raw answer, or 0
// if no box could be made. A null name becomes the empty name.
int QKTPromptUtil::ShowMessageBox(const char* iBoxName, unsigned long iStyle, const CATUnicodeString& iusMessage,
                                  const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTPromptUtil::ShowMessageBox", 0);
  return ShowBox(CreateBox(iBoxName ? iBoxName : "", static_cast<CATDlgStyle>(iStyle)), iusMessage, iusTitle);
}

HRESULT QKTPromptUtil::PromptPdmResponseReturnValue(const CATUnicodeString& iusReturnValue) {
  QKTDebugUtil debug("QKTPromptUtil::PromptPdmResponseReturnValue", 0);
  const CATUnicodeString usTitle = Prompt("PdmResponse");
  CATUnicodeString usMessage = Prompt(iusReturnValue);
  // The return value is tried as a catalog key first. If the catalog has no text for it, the value
  // itself is shown, so an unknown reply still reaches the user.
  if (usMessage == "") usMessage = iusReturnValue;
  // Named, as its title ends in no number: a session script answers it by that name.
  CATDlgNotify* pDlgNotify = CreateBox("PdmResponse", kStylePlainOK);
  // ShowBox would pass over a missing box and return 0, which is ignored below. The check here
  // turns that case into a failed call instead.
  QKT_ASSERT(pDlgNotify);
  ShowBox(pDlgNotify, usMessage, usTitle);
  QKT_RETURN_OK;
}

// Shows the given error object whatever its origin: IsHiddenFromUser is not asked here, so the
// caller decides whether the user should see it. The icon and title follow the kind of the error,
// while the box is named "Error" for all kinds.
HRESULT QKTPromptUtil::PromptQktMessage(CATError* pError) {
  QKTDebugUtil debug("QKTPromptUtil::PromptQktMessage", 0);
  QKT_ASSERT(pError != NULL);
  const char* pTitleKey = NULL;
  CATDlgStyle style = 0;
  KindOfError(pError, &pTitleKey, &style);
  CATUnicodeString usTitle, usText;
  TitleAndText(pError, pTitleKey, &usTitle, &usText);
  ShowBox(CreateBox("Error", style), usText, usTitle);
  QKT_RETURN_OK;
}

// Last stop for an error caught at the end of a command. File and line are traced in every case;
// what follows depends on whether an error object was given and whether the user may see it.
void QKTPromptUtil::ShowCaughtError(CATError* pError, const char* iFile, int iLine) {
  QKTDebugUtil debug("QKTPromptUtil::ShowCaughtError", 0);
  const CATUnicodeString usFile(iFile ? iFile : "");
  CATUnicodeString usLine;
  usLine.BuildFromNum(iLine, "%d");
  QKT_TRACE("QKT_PROMPT:" + usFile + "/" + usLine);
  if (!pError) {
    // Shown only to whoever traces: a user cannot act on it.
    if (!QKTDebugUtil::GetDebugStatus()) return;
    const CATUnicodeString usText = "Unknown Error in line " + usLine + " of file " + usFile;
    // Without an error object the file and line are all that is known, so they form the text of
    // the box.
    QKT_TRACE("Unknown Error: [" + usText + "]");
    ShowBox(CreateBox("", CATDlgNfyError), usText, "Unknown Error:");
    return;
  }
  const char* pTitleKey = NULL;
  CATDlgStyle style = 0;
  KindOfError(pError, &pTitleKey, &style);
  CATUnicodeString usTitle, usText;
  TitleAndText(pError, pTitleKey, &usTitle, &usText);
  // This comes before the test for hidden errors on purpose of order: an internal error gets no
  // box, so the trace is where its text can still be found.
  if (style == CATDlgNfyError) QKT_TRACE(usTitle + ": [" + usText + "]");
  if (IsHiddenFromUser(pError)) return;
  // Reached by errors, warnings and informations alike, as long as they are not hidden; the answer
  // is not needed, since the box only informs.
  ShowBox(CreateBox("", style), usText, usTitle);
}
