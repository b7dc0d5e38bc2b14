// A window that shows rep trees in a navigation box of its own, for other components (nothing
// in the add-in makes one; its PDM windows are the host's navigation windows). It refreshes its
// box when the notification "QKTUpdateQktWindowNotif" reaches it: it either replaces the roots
// by the root rep nodes of its rep node container, or has every shown node redraw itself.
#ifndef QKTFrmWindow_h
#define QKTFrmWindow_h

#include <memory>

#include "CATCommand.h"
#include "CATFrmWindow.h"
#include "CATUnicodeString.h"
#include "QKTIRepNode.h"

class CATDlgDocument;
class CATFrmEditor;
class CATIGraphNode_var;
class CATListValCATBaseUnknown_var;
class CATNavigBox;
class CATNotification;
class CATViewer;

class QKTFrmWindow : public CATFrmWindow {
 public:
  // The navigation box ("NavigBox") and its viewer ("2D Viewer") are made here and live as long
  // as the window; the editor and the dialog document (may be null) are not owned.
  QKTFrmWindow(const CATUnicodeString& iusName, CATFrmEditor* ipFrmEditor, CATDlgDocument* ipDlgDocument);
  ~QKTFrmWindow() override;
  QKTFrmWindow(const QKTFrmWindow&) = delete;
  QKTFrmWindow& operator=(const QKTFrmWindow&) = delete;

  // "QKTUpdateQktWindowNotif" updates the window (a failure is thrown) and is consumed; any
  // other notification goes on to the parent.
  virtual CATNotifPropagationMode AnalyseNotification(CATCommand* ipFromCommand, CATNotification* ipNotification);
  // No duplicate is made: null.
  virtual CATFrmWindow* DuplicateWindow();
  // The window is not deleted this way: deletion happens as for any window of the layout.
  virtual void DeleteWindow();
  virtual CATFrmEditor* GetEditor();

  virtual HRESULT UpdateWindow(unsigned char ibRecreateRootNodes);
  // Null: the window has no graphic viewer.
  virtual CATViewer* GetGraphicViewer();
  virtual CATNavigBox* GetNavigBox();
  virtual CATViewer* GetNavigViewer();

  const CATUnicodeString& GetWindowName() const { return m_usWindowName; }
  CATDlgDocument* GetDlgDocument() const { return m_pDlgDocument; }

 private:
  HRESULT GetNodeComponentFromRepNode(const QKTIRepNode_var& ispIRepNode, CATIGraphNode_var* pspIGraphNode);
  HRESULT UpdateRepNodes(const CATListValCATBaseUnknown_var& iRepNodes);
  HRESULT UpdateNavigBox(unsigned char ibRecreateRootNodes);

  CATUnicodeString m_usWindowName;
  CATFrmEditor* m_pFrmEditor;       // not owned
  CATDlgDocument* m_pDlgDocument;   // not owned
  std::unique_ptr<CATViewer> m_pNavigViewer;
  std::unique_ptr<CATNavigBox> m_pNavigBox;
};

#endif
