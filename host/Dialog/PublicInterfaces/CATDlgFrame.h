// A frame: a container with a title line (none with CATDlgFraNoTitle), laid out by its
// children's grid cells (CATDlgGridLayout).
#ifndef CATDlgFrame_h
#define CATDlgFrame_h

#include "CATDialog.h"

class CATDlgFrame : public CATDialog {
  CATDeclareClass
 public:
  CATDlgFrame(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgFrame() override;
};

#endif
