// Style bits of the dialog widgets and the answer codes of notification boxes.
#ifndef CATDlgUtility_h
#define CATDlgUtility_h

typedef unsigned long CATDlgStyle;

// Window style: the box is modal.
const CATDlgStyle CATDlgWndModal = 0x200;

// Buttons of a notification box.
const CATDlgStyle CATDlgNfyOK = 0x100000;
const CATDlgStyle CATDlgNfyYesNo = 0x800000;
const CATDlgStyle CATDlgNfyYesNoCancel = 0x1000000;
// Icons of a notification box.
const CATDlgStyle CATDlgNfyQuestion = 0x2000000;
const CATDlgStyle CATDlgNfyInformation = 0x4000000;
const CATDlgStyle CATDlgNfyWarning = 0x8000000;
const CATDlgStyle CATDlgNfyError = 0x10000000;

// Answer codes of CATDlgNotify::DisplayBlocked: the button pressed.
const int CATDlgNfyAnswerOK = 1;
const int CATDlgNfyAnswerCancel = 2;
const int CATDlgNfyAnswerYes = 3;
const int CATDlgNfyAnswerNo = 4;

#endif
