// Style bits of the dialog widgets, their states and the answer codes of notification boxes.
// Style bits mean something only for the class that is given them: the same bit can be the
// password style of an editor and the multiple selection of a list.
#ifndef CATDlgUtility_h
#define CATDlgUtility_h

#include "CATDlgWindowState.h"

typedef unsigned long CATDlgStyle;

// Layout of a container: its children are placed by grid constraints.
const CATDlgStyle CATDlgGridLayout = 0x1;

// Window style: the box is modal.
const CATDlgStyle CATDlgWndModal = 0x200;

// Buttons of a dialog window (CATDlgDialog).
const CATDlgStyle CATDlgWndBtnOKCancel = 0x2000000;
const CATDlgStyle CATDlgWndBtnOKApplyClose = 0x8000000;
const CATDlgStyle CATDlgWndBtnClose = 0x10000000;

// Buttons of a notification box.
const CATDlgStyle CATDlgNfyOK = 0x100000;
const CATDlgStyle CATDlgNfyYesNo = 0x800000;
const CATDlgStyle CATDlgNfyYesNoCancel = 0x1000000;
// Icons of a notification box.
const CATDlgStyle CATDlgNfyQuestion = 0x2000000;
const CATDlgStyle CATDlgNfyInformation = 0x4000000;
const CATDlgStyle CATDlgNfyWarning = 0x8000000;
const CATDlgStyle CATDlgNfyError = 0x10000000;

// Editor (CATDlgEditor): password (the editor shows asterisks), several lines, read-only.
const CATDlgStyle CATDlgEdtPassword = 0x40000;
const CATDlgStyle CATDlgEdtMultiline = 0x80000;
const CATDlgStyle CATDlgEdtReadOnly = 0x4000000;

// Combo box (CATDlgCombo): a drop-down list; with entry, the user may also type a text.
const CATDlgStyle CATDlgCmbDropDown = 0x40000;
const CATDlgStyle CATDlgCmbEntry = 0x100000;

// Selector list and multi-column list: several rows may be selected.
const CATDlgStyle CATDlgLstMultisel = 0x40000;
// Multi-column list: the column titles are shown.
const CATDlgStyle CATDlgLstTitle = 0x80000;

// Separator: horizontal or vertical line.
const CATDlgStyle CATDlgSepHorizontal = 0x40000;
const CATDlgStyle CATDlgSepVertical = 0x80000;

// Frame: no title line.
const CATDlgStyle CATDlgFraNoTitle = 0x40000;

// Justification in a grid cell: the edges of the cell that the widget is attached to.
typedef unsigned long CATDlgJustification;
const CATDlgJustification CATDlgLeft = 2;
const CATDlgJustification CATDlgRight = 4;
const CATDlgJustification CATDlgTop = 8;
const CATDlgJustification CATDlgBottom = 16;
const CATDlgJustification CATDlgAllSides = 30;

// Sensitivity of a widget.
const CATULong CATDlgEnable = 8;
const CATULong CATDlgDisable = 16;

// States of check buttons and radio buttons.
const CATULong CATDlgCheck = 0x40000;
const CATULong CATDlgUncheck = 0x80000;

// What a line operation of a list does at its position: add a line, or replace the line.
typedef unsigned long CATDlgDataModifier;
const CATDlgDataModifier CATDlgDataAdd = 64;
const CATDlgDataModifier CATDlgDataModify = 128;

// Answer codes of CATDlgNotify::DisplayBlocked: the button pressed.
const int CATDlgNfyAnswerOK = 1;
const int CATDlgNfyAnswerCancel = 2;
const int CATDlgNfyAnswerYes = 3;
const int CATDlgNfyAnswerNo = 4;
const int CATDlgNfyAnswerRetry = 5;

// A grid cell: row and column from 0, the columns and rows spanned, the justification.
struct CATDlgGridConstraints {
  int row = 0;
  int column = 0;
  int columnSpan = 1;
  int rowSpan = 1;
  CATDlgJustification justification = 0;
};

#endif
