// One link of a document to another file.
#ifndef CATIExternalLink_h
#define CATIExternalLink_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIExternalLink, CATBaseUnknown)

class CATIExternalLink : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The kind of the link ("Downstream", "Context", "Product", "Design", "DesignTable", ...).
  virtual HRESULT GetLinkType(CATUnicodeString& oType) = 0;
  // The full path of the file the link points to (a relative target is taken from the
  // folder of the document that holds the link).
  virtual HRESULT GetTargetPath(CATUnicodeString& oPath) = 0;
  virtual HRESULT SetTargetPath(const CATUnicodeString& iPath) = 0;
};

#endif
