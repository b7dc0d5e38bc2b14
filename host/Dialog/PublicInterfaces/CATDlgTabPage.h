// A page of a tab container (see CATDlgTabContainer); its parent must be the container.
#ifndef CATDlgTabPage_h
#define CATDlgTabPage_h

#include "CATDialog.h"

class CATDlgTabPage : public CATDialog {
  CATDeclareClass
 public:
  CATDlgTabPage(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgTabPage() override;
};

#endif
