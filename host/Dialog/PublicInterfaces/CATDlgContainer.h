// A container: a plain parent of widgets, laid out by its children's grid cells.
#ifndef CATDlgContainer_h
#define CATDlgContainer_h

#include "CATDialog.h"

class CATDlgContainer : public CATDialog {
  CATDeclareClass
 public:
  CATDlgContainer(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgContainer() override;
};

#endif
