// The initialisation interface of a document: building its content when the session takes it
// in (New and Open call Init), and its root container.
#ifndef CATInit_h
#define CATInit_h

#include "CATBaseUnknown.h"


CATDeclareHandler(CATInit, CATBaseUnknown)

class CATInit : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The root container of the document (its root object) as the interface named, with one
  // reference; null when it does not have that interface.
  virtual CATBaseUnknown* GetRootContainer(const char* iInterfaceName) = 0;
  // Builds what the document holds beyond its file; the stand-in documents need nothing.
  virtual void Init(CATBoolean iDestroyExistingData) = 0;
};

#endif
