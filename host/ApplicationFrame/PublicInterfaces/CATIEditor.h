// The editor interface of a document: gives the frame editor that shows it.
#ifndef CATIEditor_h
#define CATIEditor_h

#include "CATBaseUnknown.h"

class CATFrmEditor;

CATDeclareHandler(CATIEditor, CATBaseUnknown)

class CATIEditor : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The document's frame editor (borrowed), null for a document outside the session.
  virtual CATFrmEditor* GetEditor() = 0;
};

#endif
