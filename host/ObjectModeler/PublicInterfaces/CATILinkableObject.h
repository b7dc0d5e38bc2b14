// An object that belongs to a document.
#ifndef CATILinkableObject_h
#define CATILinkableObject_h

#include "CATBaseUnknown.h"
class CATDocument;

CATDeclareHandler(CATILinkableObject, CATBaseUnknown)

class CATILinkableObject : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The document that holds the object (borrowed); for a shape representation, the document
  // of the file it names when that is loaded. Null when there is none.
  virtual CATDocument* GetDocument() = 0;
};

#endif
