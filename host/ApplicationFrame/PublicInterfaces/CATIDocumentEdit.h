// The editing side of a document type: the editor hands it the work that depends on the
// document. When the document is shown for the first time the editor asks it for its default
// window; when a window of the document becomes current (and the one current before showed
// another document) the document's editing is activated, the other one's deactivated.
#ifndef CATIDocumentEdit_h
#define CATIDocumentEdit_h

#include "CATBaseUnknown.h"
#include "CATPathElement.h"

class CATFrmEditor;
class CATFrmWindow;

CATDeclareHandler(CATIDocumentEdit, CATBaseUnknown)

class CATIDocumentEdit : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  // The document's first window on the editor, with one reference for the caller (the editor
  // puts it into the layout when it is not there yet); null when none could be made.
  virtual CATFrmWindow* CreateDefaultWindow(CATFrmEditor* iEditor) = 0;
  virtual int MemoryDraw() = 0;
  virtual CATPathElement GetActiveObject() = 0;
};

#endif
