/*
 * Abstract base for interface queries and reference counting; its protected destructor bars delete
 * through an IUnknown pointer.
 */
#ifndef CAT_IUnknown_h
#define CAT_IUnknown_h

#include "CATDataType.h"
#include "GUID.h"

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& iIID, void** oPPV) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

#endif
