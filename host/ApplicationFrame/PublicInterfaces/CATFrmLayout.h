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
  // Makes a window of the layout the current one; false for a window that is not in it. The
  // layout then publishes WINDOW_ACTIVATED (also for the window current already), and when the
  // window shows another document than the one current before, that document's editing
  // (CATIDocumentEdit) is deactivated and the new one's activated, before the event.
  bool SetCurrentWindow(CATFrmWindow* iWindow);
  // The windows in order (a copy; the windows are borrowed).
  CATListPtrCATFrmWindow GetWindowList() const;

  // Used by the windows: a window joins (the layout takes a reference and makes it current)
  // or leaves (the last window before it, else the first, becomes current; WINDOW_DELETED is
  // published once it is out of the list, before the layout lets it go).
  void AddWindow(CATFrmWindow* iWindow);
  // A window joins at the end without becoming current (windows made for an editor by a
  // document's editing, which makes them current itself); nothing for one already in it.
  void JoinWindow(CATFrmWindow* iWindow);
  void RemoveWindow(CATFrmWindow* iWindow);

  CATFrmLayout();
  CATFrmLayout(const CATFrmLayout&) = delete;
  CATFrmLayout& operator=(const CATFrmLayout&) = delete;
  ~CATFrmLayout();

 private:
  // Makes the window current: editing of the documents switched, WINDOW_ACTIVATED published.
  void Activate(CATFrmWindow* iWindow);

  CATListPtrCATFrmWindow m_windows;
  CATFrmWindow* m_current = nullptr;
};

#endif
