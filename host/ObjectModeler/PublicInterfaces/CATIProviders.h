// The providers of a document: objects that other code registers on the document for an
// interface (a contextual-menu provider, say) and that the host asks in turn. Every document
// answers it; the providers live (counted) as long as the document or until removed.
#ifndef CATIProviders_h
#define CATIProviders_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

CATDeclareHandler(CATIProviders, CATBaseUnknown)

class CATIProviders : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Registers the provider for the interface (E_INVALIDARG for a null provider); a provider
  // registered twice for one interface is kept once.
  virtual HRESULT AddProvider(const IID& iIID, CATBaseUnknown* iProvider) = 0;
  virtual HRESULT RemoveProvider(const IID& iIID, CATBaseUnknown* iProvider) = 0;
  // Appends the providers of the interface, in registration order (borrowed), to the list
  // (E_INVALIDARG for a null list).
  virtual HRESULT ListProviders(const IID& iIID, CATListPtrCATBaseUnknown* oProviders) = 0;
};

#endif
