// A source of XML input for the parsers (see CATIXMLSAXFactory).
#ifndef CATISAXInputSource_h
#define CATISAXInputSource_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATISAXInputSource, CATBaseUnknown)

class CATISAXInputSource : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The name the source goes by in error messages.
  virtual HRESULT GetSystemId(CATUnicodeString& oSystemId) = 0;
};

#endif
