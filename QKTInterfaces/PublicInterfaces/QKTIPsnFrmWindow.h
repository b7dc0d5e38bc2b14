// A CATIA window as the add-in sees it: the host window it stands for.
//
// Interface identifier: IID_QKTIPsnFrmWindow; handle: QKTIPsnFrmWindow_var.
#ifndef QKTIPsnFrmWindow_h
#define QKTIPsnFrmWindow_h

#include "CATBaseUnknown.h"

class CATFrmWindow;

CATDeclareHandler(QKTIPsnFrmWindow, CATBaseUnknown)

class QKTIPsnFrmWindow : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIPsnFrmWindow();
  QKTIPsnFrmWindow(const QKTIPsnFrmWindow& iOther);
  QKTIPsnFrmWindow& operator=(const QKTIPsnFrmWindow& iOther);
  ~QKTIPsnFrmWindow() override;

  virtual HRESULT SetFrmWindowPtr(CATFrmWindow* pFrmWindow) = 0;
  virtual HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) = 0;
  virtual HRESULT SetAsCurrentWindow() = 0;
};

#endif
