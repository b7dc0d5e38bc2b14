// Resolver of external entities. The host's parsers never load external entities, so a
// resolver given to them is never called; the type exists for the parse signatures.
#ifndef CATISAXEntityResolver_h
#define CATISAXEntityResolver_h

#include "CATISAXInputSource.h"

CATDeclareHandler(CATISAXEntityResolver, CATBaseUnknown)

class CATISAXEntityResolver : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT ResolveEntity(const CATUnicodeString& iPublicId, const CATUnicodeString& iSystemId,
                                CATISAXInputSource_var& oSource) = 0;
};

#endif
