// The document window of the application: the main window of the application frame and the
// parent of the application's boxes and dialogs. The dialog library registers with the frame
// how to make and destroy it.
#ifndef CATDlgDocument_h
#define CATDlgDocument_h

#include "CATDialog.h"

class CATDlgDocument : public CATDialog {
  CATDeclareClass
 public:
  CATDlgDocument(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle = 0);
  ~CATDlgDocument() override;
};

#endif
