// A PDM window: a navigation graphic window of the host that shows one rep node container.
//
// Interface identifier: IID_QKTIQktFrmWindow; handle: QKTIQktFrmWindow_var.
#ifndef QKTIQktFrmWindow_h
#define QKTIQktFrmWindow_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

// Abstract interface to an object that pairs a host window with the rep node container it shows.
// SetNecessaryData hands over both; Initialize takes no arguments and can only work with what the
// object already holds, so SetNecessaryData belongs before it.
class CATFrmNavigGraphicWindow;
class CATFrmWindow;
class QKTIRepNodeCont_var;

CATDeclareHandler(QKTIQktFrmWindow, CATBaseUnknown)

class QKTIQktFrmWindow : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIQktFrmWindow();
  QKTIQktFrmWindow(const QKTIQktFrmWindow& iOther);
  QKTIQktFrmWindow& operator=(const QKTIQktFrmWindow& iOther);
  ~QKTIQktFrmWindow() override;

  virtual HRESULT SetNecessaryData(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                                   QKTIRepNodeCont_var* pspIRepNodeCont) = 0;
  virtual HRESULT Initialize() = 0;
  virtual HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) = 0;
  virtual HRESULT GetWindowTitle(CATUnicodeString* pusWindowTitle) = 0;
  virtual HRESULT SetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) = 0;
  virtual HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) = 0;
  // The two flags come in the same order as in the container's UpdateQktWindow. There is no
  // default for the path, so a caller without one still has to pass a string.
  virtual HRESULT Update(const unsigned char& ibRebuildRootNodeList, const unsigned char& ibRebuildFlag,
                         CATUnicodeString usFilePath) = 0;
  virtual HRESULT UpdateWindowTitle() = 0;
  virtual HRESULT Cleanup() = 0;
};

#endif
