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
  // A window named iName on the editor whose navigation box starts with the root object (none
  // when null); its base name is the editor's document's display name. It joins the current
  // layout (made when there is none) without becoming current. The three integers are the
  // host's window options, kept for nothing.
  CATFrmNavigGraphicWindow(const CATUnicodeString& iName, CATBaseUnknown* iRootObject, CATFrmEditor* iEditor,
                           int iOption1, int iOption2, int iOption3);
  ~CATFrmNavigGraphicWindow() override;

  // The navigation box of the window (borrowed; lives as long as the window).
  CATNavigBox* GetNavigBox() const { return m_navigBox.get(); }
  // The name given when made ("" for a window made by base name only).
  const CATUnicodeString& GetName() const { return m_name; }

 private:
  std::unique_ptr<CATNavigBox> m_navigBox;
  CATUnicodeString m_name;
};

#endif
