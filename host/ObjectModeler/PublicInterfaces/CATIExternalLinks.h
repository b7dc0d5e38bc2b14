// The links of a document to other documents.
#ifndef CATIExternalLinks_h
#define CATIExternalLinks_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

CATDeclareHandler(CATIExternalLinks, CATBaseUnknown)

class CATIExternalLinks : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The links of the document to other files, as objects with CATIExternalLink, in order.
  virtual HRESULT ListLinks(CATListValCATBaseUnknown_var& oLinks) = 0;
};

#endif
