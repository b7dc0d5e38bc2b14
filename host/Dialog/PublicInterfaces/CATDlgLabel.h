// A label: shows its title, or its identifier when it has no title (GetDisplayedTitle).
#ifndef CATDlgLabel_h
#define CATDlgLabel_h

#include "CATDialog.h"
#include "CATString.h"

class CATDlgLabel : public CATDialog {
  CATDeclareClass
 public:
  CATDlgLabel(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgLabel() override;

  CATUnicodeString GetPrintedContent() const override;

  // The icon the label shows (normal, selected, focused, disabled); only the normal one is kept.
  void SetIconName(const CATString& iNormal, const CATString& iSelected = "", const CATString& iFocused = "",
                   const CATString& iDisabled = "");
  const CATString& GetIconName() const { return m_iconName; }

 private:
  CATString m_iconName;
};

#endif
