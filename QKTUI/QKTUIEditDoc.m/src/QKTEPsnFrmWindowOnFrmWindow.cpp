// A CATIA window as the add-in sees it: every host frame window answers QKTIPsnFrmWindow and
// hands back the window stored in it, which it can make the current window of the layout.
// The stored pointer is not owned: a holder uses the handle only while the window is open.
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPsnFrmWindow.h"

class QKTEPsnFrmWindowOnFrmWindow : public QKTIPsnFrmWindow {
  CATDeclareClass
 public:
  QKTEPsnFrmWindowOnFrmWindow() : m_pFrmWindow(NULL) {}
  ~QKTEPsnFrmWindowOnFrmWindow() override { m_pFrmWindow = NULL; }
  QKTEPsnFrmWindowOnFrmWindow(const QKTEPsnFrmWindowOnFrmWindow&) = delete;
  QKTEPsnFrmWindowOnFrmWindow& operator=(const QKTEPsnFrmWindowOnFrmWindow&) = delete;

  HRESULT SetFrmWindowPtr(CATFrmWindow* pFrmWindow) override {
    QKTDebugUtil debug("QKTEPsnFrmWindowOnFrmWindow::SetFrmWindowPtr", 0);
    QKT_ASSERT(pFrmWindow != NULL);
    m_pFrmWindow = pFrmWindow;
    QKT_RETURN_OK;
  }

  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override {
    QKTDebugUtil debug("QKTEPsnFrmWindowOnFrmWindow::GetFrmWindowPtr", 0);
    QKT_ASSERT(ppFrmWindow != NULL);
    *ppFrmWindow = m_pFrmWindow;
    QKT_ASSERT(*ppFrmWindow != NULL);
    QKT_RETURN_OK;
  }

  HRESULT SetAsCurrentWindow() override {
    QKTDebugUtil debug("QKTEPsnFrmWindowOnFrmWindow::SetAsCurrentWindow", 0);
    QKT_ASSERT(m_pFrmWindow != NULL);
    CATFrmLayout* pFrmLayout = CATFrmLayout::GetCurrentLayout();
    QKT_ASSERT(pFrmLayout != NULL);
    // The layout decides what to do with a window it does not hold.
    (void)pFrmLayout->SetCurrentWindow(m_pFrmWindow);
    QKT_RETURN_OK;
  }

 private:
  CATFrmWindow* m_pFrmWindow;
};

CATImplementClass(QKTEPsnFrmWindowOnFrmWindow, DataExtension, CATBaseUnknown, CATFrmWindow)
CATImplementTIE(QKTIPsnFrmWindow, QKTEPsnFrmWindowOnFrmWindow)
