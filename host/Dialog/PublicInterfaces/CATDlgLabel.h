// A label: shows its title, or its identifier when it has no title (GetDisplayedTitle).
#ifndef CATDlgLabel_h
#define CATDlgLabel_h

#include "CATDialog.h"

class CATDlgLabel : public CATDialog {
  CATDeclareClass
 public:
  CATDlgLabel(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgLabel() override;

  CATUnicodeString GetPrintedContent() const override;
};

#endif
