#ifndef CATDictionaryInternal_h
#define CATDictionaryInternal_h

#include "CATBaseUnknown.h"

namespace CATDictionaryInternal {
// The extension of the late type (or one of its bases) for the interface, created on iImpl
// and carrying one reference; null when none is registered or can be loaded.
CATBaseUnknown* CreateExtension(CATBaseUnknown* iImpl, const char* iLateType, const IID& iIID);
}  // namespace CATDictionaryInternal

#endif
