// A feature of a document: an object of a stand-in document seen as a feature.
#ifndef CATISpecObject_h
#define CATISpecObject_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATISpecObject, CATBaseUnknown)

class CATISpecObject : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The feature's name (its "name" attribute, else its part number, else its kind).
  virtual CATUnicodeString GetName() = 0;
  // The name shown to the user (its "displayName" attribute, else its name).
  virtual CATUnicodeString GetDisplayName() = 0;
  // The feature above it, NULL_var for the root container.
  virtual CATISpecObject_var GetFather() = 0;
  // The container that holds the feature: the root object of its tree (its CATILinkableObject
  // gives the document).
  virtual CATBaseUnknown_var GetFeatContainer() = 0;
};

#endif
