// The interactive session: documents created or opened in windows of their own and closed
// with their windows. Implemented on the session (CATSession).
#ifndef CATIIniInteractiveSession_h
#define CATIIniInteractiveSession_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATIEditor;

CATDeclareHandler(CATIIniInteractiveSession, CATBaseUnknown)

class CATIIniInteractiveSession : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // A new document of the type (as CATDocumentServices::New takes it) in a new current
  // window; oEditor receives its editor with one reference.
  virtual HRESULT New(const CATUnicodeString& iType, CATIEditor** oEditor) = 0;
  // Opens a file in a new current window (see CATDocumentServices::OpenDocument).
  virtual HRESULT Open(const CATUnicodeString& iPath, CATBoolean iReadOnly, CATIEditor** oEditor) = 0;
  // Closes a document and its windows; a null editor closes the document of the current
  // window. The lock the host took when it showed the document goes with the close; a document
  // locked by anyone else is not closed (the failure of the removal) and keeps its locks.
  virtual HRESULT Close(CATIEditor* iEditor) = 0;
};

#endif
