/*
 * Shows a message box through CATDialogDriver and returns its answer, after keeping the message
 * and title in the object.
 */
#include "CATDlgNotify.h"

#include "CATDialogDriver.h"

CATImplementClass(CATDlgNotify, Implementation, CATDialog, CATNull)

CATDlgNotify::CATDlgNotify(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATDialog(iParent, iObjectName, iStyle) {}

CATDlgNotify::~CATDlgNotify() = default;

int CATDlgNotify::DisplayBlocked(const CATUnicodeString& iMessage, const CATUnicodeString& iTitle) {
  m_usMessage = iMessage;
  m_usTitle = iTitle;
  return CATDialogDriver::AnswerBox(GetName(), GetStyle(), iTitle, iMessage, DefaultAnswer(GetStyle()));
}

// Tests run from most to fewest buttons, so a style matching both masks yields Cancel rather than
// No.
int CATDlgNotify::DefaultAnswer(CATDlgStyle iStyle) {
  if (iStyle & CATDlgNfyYesNoCancel) return CATDlgNfyAnswerCancel;
  if (iStyle & CATDlgNfyYesNo) return CATDlgNfyAnswerNo;
  return CATDlgNfyAnswerOK;
}
