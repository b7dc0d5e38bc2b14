// The automation view of a document of the session.
//
// Interface identifier: IID_CATIADocument; handle: CATIADocument_var.
#ifndef CATIADocument_h
#define CATIADocument_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIADocument, CATBaseUnknown)

class CATIADocument : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The full path of the document's file (empty for a document never saved).
  virtual HRESULT get_FullName(CATUnicodeString& oFullName) = 0;
};

#endif
