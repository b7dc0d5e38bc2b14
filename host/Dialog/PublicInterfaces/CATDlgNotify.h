// A notification box: a message with a title, an icon and buttons given by the style bits
// (CATDlgUtility.h). DisplayBlocked does not block: the dialog driver (CATDialogDriver) takes
// the next scripted answer and records the box.
#ifndef CATDlgNotify_h
#define CATDlgNotify_h

#include "CATDialog.h"
#include "CATUnicodeString.h"

class CATDlgNotify : public CATDialog {
  CATDeclareClass
 public:
  CATDlgNotify(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgNotify() override;

  // Shows the box with the message and the title; returns the answer code (CATDlgNfyAnswer*).
  int DisplayBlocked(const CATUnicodeString& iMessage, const CATUnicodeString& iTitle);

  // The answer a user gets by closing the box without choosing: OK for a box with only an OK
  // button or no buttons, No for a Yes/No question, Cancel for a Yes/No/Cancel question.
  static int DefaultAnswer(CATDlgStyle iStyle);

  const CATUnicodeString& GetMessage() const { return m_usMessage; }
  const CATUnicodeString& GetTitle() const { return m_usTitle; }

 private:
  CATUnicodeString m_usMessage;
  CATUnicodeString m_usTitle;
};

#endif
