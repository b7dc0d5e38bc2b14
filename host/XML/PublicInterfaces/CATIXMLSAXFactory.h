// Factory of SAX parsers and of input sources held in memory.
#ifndef CATIXMLSAXFactory_h
#define CATIXMLSAXFactory_h

#include "CATBaseUnknown.h"
#include "CATISAXInputSource.h"
#include "CATISAXParser.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

extern const CLSID CLSID_XML4C_SAX;

CATDeclareHandler(CATIXMLSAXFactory, CATBaseUnknown)

class CATIXMLSAXFactory : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // An input source holding a copy of iBuffer (an XML text, read as UTF-8 whatever its
  // declaration says), known as iSystemId in messages.
  virtual HRESULT CreateInputSourceFromMemoryBuffer(const CATUnicodeString& iBuffer, const CATUnicodeString& iSystemId,
                                                    CATISAXInputSource_var& oSource) = 0;
  // A new parser. No features are known: the lists must be empty.
  virtual HRESULT CreateParser(CATISAXParser_var& oParser, const CATListOfCATUnicodeString& iFeatureNames,
                               const CATListOfCATUnicodeString& iFeatureValues) = 0;
};

// A new factory of the implementation iImplementation (CLSID_XML4C_SAX).
HRESULT CreateCATIXMLSAXFactory(const CLSID& iImplementation, CATIXMLSAXFactory_var& oFactory);

#endif
