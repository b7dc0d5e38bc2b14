// Questions to the user and single messages in modal boxes: the one way the add-in's libraries
// raise a message box.
//
// Every box is a notification box (CATDlgNotify) whose parent is the document window of the
// application frame; texts come from catalog "QKTUserPrompts" (questions) and "QKTUserMessages"
// (titles of message boxes). The caller decides what to do with the answer. Answer codes of the
// box: 1 OK, 2 Cancel, 3 Yes, 4 No; callers of the confirmations treat 3 (Yes) as consent.
#ifndef QKTPromptUtil_h
#define QKTPromptUtil_h

#include "CATDataType.h"
#include "CATUnicodeString.h"

class CATError;
class CATListValCATUnicodeString;

// The question PromptMessage asks; any other value asks like QKT_PROMPT_STYLE_OK. The type is
// fixed to int so that every int value is a valid style.
enum QKTPromptStyle : int { QKT_PROMPT_STYLE_OK = 1, QKT_PROMPT_STYLE_YES_NO = 2, QKT_PROMPT_STYLE_YES_NO_CANCEL = 3 };

// The answer as the system sees it.
enum QKTPromptResult {
  QKT_PROMPT_RESULT_NONE = 0,
  QKT_PROMPT_RESULT_OK = 1,
  QKT_PROMPT_RESULT_YES = 2,
  QKT_PROMPT_RESULT_NO = 3,
  QKT_PROMPT_RESULT_CANCEL = 4
};

class QKTPromptUtil {
 public:
  // Yes/No question; the extra text, when given, goes on a line of its own. True for Yes.
  static CATBoolean ConfirmBoxYesNo(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                                    const CATUnicodeString& iusExtraMessage);
  // OK box; success when OK was pressed, a failure without an error otherwise. The box is named
  // "Question" unless a name of its own is given (a script answers a box by its name).
  static HRESULT ConfirmBoxOK(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                              const char* iBoxName = NULL);
  // Deletion confirmations; the raw answer code goes to *pResult.
  static HRESULT ConfirmDeleteItem(const CATUnicodeString& iusItemName, int* pResult,
                                   const CATBoolean& ibRelatedCatiaFiles);
  static HRESULT ConfirmDeleteRelation(const CATUnicodeString& iusRelationName, int* pResult);
  // One question for relations and objects (relations first, at most 21 names shown). Both
  // lists empty: nothing is asked and *pResult is left as it is.
  static HRESULT ConfirmDeleteList(const CATListValCATUnicodeString& iRelationNames,
                                   const CATListValCATUnicodeString& iObjectNames, int* pResult,
                                   const CATBoolean& ibRelatedCatiaFiles);
  // A question about an action on the named objects, with the title and message keys given.
  static HRESULT ConfirmActionOnObjectList(const CATUnicodeString& iusTitleKey, const CATUnicodeString& iusMessageKey,
                                           const CATListValCATUnicodeString& iObjectNames, int* pResult);
  // A question or message by catalog keys; the title is the message when no title key is given.
  static QKTPromptResult PromptMessage(const CATUnicodeString& usInternalMessageString, const QKTPromptStyle& iStyle,
                                       const CATUnicodeString& usInternalTitleString,
                                       const CATUnicodeString& usInternalExtraString);
  // Yes/No/Cancel question; *pPromptResult stays QKT_PROMPT_RESULT_NONE unless Yes, No or Cancel.
  static HRESULT ConfirmBoxYesNoCancel(const CATUnicodeString& iusTitle, const CATUnicodeString& iusMessage,
                                       QKTPromptResult* pPromptResult, const CATUnicodeString& iusExtraMessage);
  // Shows the return value of a PDM response: its catalog text, or the value itself.
  static HRESULT PromptPdmResponseReturnValue(const CATUnicodeString& iusReturnValue);
  // Shows an error object: titled "Error", "Warning" or "Information" and its numeric id.
  static HRESULT PromptQktMessage(CATError* pError);
  // A box of the caller's name and style (CATDlgStyle of CATDlgUtility.h) with texts the caller
  // has made; the answer code, 0 when no box could be made.
  static int ShowMessageBox(const char* iBoxName, unsigned long iStyle, const CATUnicodeString& iusMessage,
                            const CATUnicodeString& iusTitle);

  // The end of the failure road of a command or dialog callback: shows the caught error (null:
  // an unknown error, shown only while tracing) in a message box. Errors the user cannot act on
  // get no box: the internal errors of the failure checks (catalog "QKTDebugErrors") and the
  // expired PDM session, which leads to a new login instead. iFile and iLine name the catch.
  static void ShowCaughtError(CATError* pError, const char* iFile, int iLine);
};

// In a catch frame: QKT_PROMPT_CAUGHT_ERROR(pError);
#define QKT_PROMPT_CAUGHT_ERROR(pError) QKTPromptUtil::ShowCaughtError((pError), __FILE__, __LINE__)

#endif
