// A window of the layout showing a document through its editor. Its base name is the title
// (the document's display name when made). Every window has a viewer (its background colour).
//
// When a window ends it dispatches WINDOW_DELETED ("CATFrmWindow::WINDOW_DELETED", publisher
// the window) on its default callback manager, so that whoever keeps a pointer on it can drop
// it, and then releases that manager.
#ifndef CATFrmWindow_h
#define CATFrmWindow_h

#include <memory>

#include "CATBaseUnknown.h"
#include "CATCallbackManager.h"
#include "CATCollec.h"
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

  CATDeclareCBEvent(WINDOW_DELETED)

  // Used by the layout when the window leaves it.
  void Detach();

 private:
  CATFrmEditor* m_editor;  // counted
  CATUnicodeString m_baseName;
  std::unique_ptr<CATViewer> m_viewer;
};

CATLISTP_DECLARE(CATFrmWindow)

#endif
