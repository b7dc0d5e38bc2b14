// The layout of the application's windows: the windows in the order they were made and the
// current one. One layout per process, made with the first window (or CreateLayout).
#ifndef CATFrmLayout_h
#define CATFrmLayout_h

#include <memory>

#include "CATFrmWindow.h"

class CATFrmLayout {
 public:
  // The layout of the process, null while none was made.
  static CATFrmLayout* GetCurrentLayout();
  static CATFrmLayout* CreateLayout();
  // Closes every window and drops the layout (the shell at its end, test fixtures).
  static void DeleteLayout();

  CATFrmWindow* GetCurrentWindow() const;
  // Makes a window of the layout the current one; false for a window that is not in it.
  bool SetCurrentWindow(CATFrmWindow* iWindow);
  // The windows in order (a copy; the windows are borrowed).
  CATListPtrCATFrmWindow GetWindowList() const;

  // Used by the windows: a window joins (the layout takes a reference and makes it current)
  // or leaves (the last window before it, else the first, becomes current).
  void AddWindow(CATFrmWindow* iWindow);
  void RemoveWindow(CATFrmWindow* iWindow);

  CATFrmLayout();
  CATFrmLayout(const CATFrmLayout&) = delete;
  CATFrmLayout& operator=(const CATFrmLayout&) = delete;
  ~CATFrmLayout();

 private:
  CATListPtrCATFrmWindow m_windows;
  CATFrmWindow* m_current = nullptr;
};

#endif
