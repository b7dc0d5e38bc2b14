// Where the SAX parser is in its input while it reports an event.
#ifndef CATISAXLocator_h
#define CATISAXLocator_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATISAXLocator, CATBaseUnknown)

class CATISAXLocator : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT GetSystemId(CATUnicodeString& oSystemId) = 0;
  // The line of the current event (from 1); 0 when unknown.
  virtual HRESULT GetLineNumber(int& oLine) = 0;
};

#endif
