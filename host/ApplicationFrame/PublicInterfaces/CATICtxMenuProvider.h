// A provider of contextual-menu entries, registered on a document (CATIProviders) for this
// interface: when the host shows the contextual menu of an object of that document it hands
// each provider the object and the menu, to which the provider may append entries.
#ifndef CATICtxMenuProvider_h
#define CATICtxMenuProvider_h

#include "CATBaseUnknown.h"

class CATCmdContainer;

CATDeclareHandler(CATICtxMenuProvider, CATBaseUnknown)

class CATICtxMenuProvider : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT GetContextualMenu(CATBaseUnknown* iObject, CATCmdContainer* iMenu) = 0;
};

#endif
