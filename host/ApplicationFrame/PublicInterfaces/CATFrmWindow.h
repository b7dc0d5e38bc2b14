// A window of the layout showing a document through its editor. Its base name is the title
// (the document's display name when made). Every window has a viewer (its background colour).
//
// When a window ends it dispatches WINDOW_DELETED ("CATFrmWindow::WINDOW_DELETED", publisher
// the window) on its default callback manager, so that whoever keeps a pointer on it can drop
// it, and then releases that manager.
//
// The layout publishes the windows' events to whoever watches every window (publisher the
// layout, on its default callback manager): WINDOW_ACTIVATED when a window becomes current and
// WINDOW_DELETED when a window has left it (the window still exists then).
//
// A window keeps a visibility (CATDlgShow or CATDlgHide; shown when made) and a rectangle (the
// layout's default size when made); a window whose rectangle is neither wide nor high is
// minimized.
#ifndef CATFrmWindow_h
#define CATFrmWindow_h

#include <memory>

#include "CATBaseUnknown.h"
#include "CATCallbackManager.h"
#include "CATCollec.h"
#include "CATDlgWindowState.h"
#include "CATUnicodeString.h"

class CATFrmEditor;
class CATViewer;

class CATFrmWindow : public CATBaseUnknown {
  CATDeclareClass
 public:
  CATFrmWindow(CATFrmEditor* iEditor, const CATUnicodeString& iBaseName);
  CATFrmWindow(const CATFrmWindow&) = delete;
  CATFrmWindow& operator=(const CATFrmWindow&) = delete;
  ~CATFrmWindow() override;

  // The editor shown (borrowed), null for a window that was deleted.
  CATFrmEditor* GetEditor() const { return m_editor; }
  const CATUnicodeString& GetBaseName() const { return m_baseName; }
  void SetBaseName(const CATUnicodeString& iName) { m_baseName = iName; }
  // Closes the window: it leaves the layout (another window becomes current).
  void DeleteWindow();

  // The window's viewer (borrowed; lives as long as the window).
  CATViewer* GetViewer() const { return m_viewer.get(); }

  void SetVisibility(CATULong iState) { m_visibility = iState; }
  CATULong GetVisibility() const { return m_visibility; }
  void SetRectDimensions(int iX, int iY, int iDX, int iDY) { m_rect = CATDlgRect{iX, iY, iDX, iDY}; }
  void SetRectDimensions(const CATDlgRect& iRect) { m_rect = iRect; }
  void GetRectDimensions(CATDlgRect* oRect) const {
    if (oRect) *oRect = m_rect;
  }
  // Neither side of the rectangle is positive.
  bool IsMinimized() const { return m_rect.dx <= 0 && m_rect.dy <= 0; }

  CATDeclareCBEvent(WINDOW_DELETED)
  CATDeclareCBEvent(WINDOW_ACTIVATED)

  // Used by the layout when the window leaves it.
  void Detach();

 private:
  CATFrmEditor* m_editor;  // counted
  CATUnicodeString m_baseName;
  std::unique_ptr<CATViewer> m_viewer;
  CATULong m_visibility = CATDlgShow;
  CATDlgRect m_rect{0, 0, 800, 600};
};

CATLISTP_DECLARE(CATFrmWindow)

#endif
