// A separator line, horizontal (CATDlgSepHorizontal) or vertical (CATDlgSepVertical).
#ifndef CATDlgSeparator_h
#define CATDlgSeparator_h

#include "CATDialog.h"

class CATDlgSeparator : public CATDialog {
  CATDeclareClass
 public:
  CATDlgSeparator(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgSeparator() override;
};

#endif
