// What windows and dialog widgets share: their visibility and their rectangle. Frame windows
// keep them as dialogs do (headless: nothing is drawn, the values are only kept).
#ifndef CATDlgWindowState_h
#define CATDlgWindowState_h

typedef unsigned long CATULong;

// Visibility of a window, a widget or a list column: the host's values, which callers also
// pass as plain numbers (4 hides, 2 shows).
const CATULong CATDlgHide = 4;
const CATULong CATDlgShow = 2;

// A rectangle in the dialog's units.
struct CATDlgRect {
  int x = 0;
  int y = 0;
  int dx = 0;
  int dy = 0;
};

#endif
