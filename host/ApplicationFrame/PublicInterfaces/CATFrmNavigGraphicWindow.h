// A window that shows a navigation tree (its navigation box) instead of a 3D view.
#ifndef CATFrmNavigGraphicWindow_h
#define CATFrmNavigGraphicWindow_h

#include <memory>

#include "CATFrmWindow.h"

class CATNavigBox;

class CATFrmNavigGraphicWindow : public CATFrmWindow {
  CATDeclareClass
 public:
  CATFrmNavigGraphicWindow(CATFrmEditor* iEditor, const CATUnicodeString& iBaseName);
  ~CATFrmNavigGraphicWindow() override;

  // The navigation box of the window (borrowed; lives as long as the window).
  CATNavigBox* GetNavigBox() const { return m_navigBox.get(); }

 private:
  std::unique_ptr<CATNavigBox> m_navigBox;
};

#endif
