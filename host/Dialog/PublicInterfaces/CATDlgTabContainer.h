// A tab container and its pages: each page is a container of widgets shown when its tab is
// selected. The first page is the selected one until another is selected (or when the selected
// page goes); the printout names the selected page.
#ifndef CATDlgTabContainer_h
#define CATDlgTabContainer_h

#include "CATDialog.h"

class CATDlgNotification;
class CATDlgTabPage;

class CATDlgTabContainer : public CATDialog {
  CATDeclareClass
 public:
  CATDlgTabContainer(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgTabContainer() override;

  // A page of this container becomes the selected one (another object is ignored); with
  // iNotify 1 the container sends its tab-select notification, as a user's click does.
  void SetSelectedPage(CATDlgTabPage* iPage, int iNotify = 0);
  // The selected page, null while the container has none.
  CATDlgTabPage* GetSelectedPage() const;
  CATNotification* GetTabSelectNotification() const;

  CATUnicodeString GetPrintedContent() const override;

 private:
  CATDlgTabPage* m_pSelected;  // compared only: it may have gone
  CATDlgNotification* m_pTabSelect;
};

#endif
