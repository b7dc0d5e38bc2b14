// The id of a document: its type and its identifier.
#ifndef CATIDocId_h
#define CATIDocId_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIDocId, CATBaseUnknown)

class CATIDocId : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The document type ("CATProduct", "CATPart", ...).
  virtual HRESULT GetType(CATUnicodeString& oType) = 0;
  // The identifier of the document within the process.
  virtual HRESULT GetIdentifier(CATUnicodeString& oIdentifier) = 0;
};

#endif
