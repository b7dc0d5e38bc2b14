// The objects an object publishes: its parameters, design tables and other features below it.
// Implemented on every object of a stand-in document.
#ifndef CATIParmPublisher_h
#define CATIParmPublisher_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

CATDeclareHandler(CATIParmPublisher, CATBaseUnknown)

class CATIParmPublisher : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The direct children that answer the interface named, in order (the list is replaced).
  virtual void GetDirectChildren(const char* iInterfaceName, CATListValCATBaseUnknown_var& oChildren) = 0;
  // Every object below (depth first) that answers the interface named.
  virtual void GetAllChildren(const char* iInterfaceName, CATListValCATBaseUnknown_var& oChildren) = 0;
  // Publishes an object that belongs to no object yet (made by CATICkeParmFactory). The
  // root container of a drawing document publishes into its drawing. E_FAIL for an object
  // of a tree already.
  virtual HRESULT Append(const CATBaseUnknown_var& iObject) = 0;
  virtual HRESULT RemoveChild(const CATBaseUnknown_var& iObject) = 0;
};

#endif
