// The feature-attribute dump shared by QKTTraceUtil and QKTSpecObjectTraceUtil: one algorithm,
// run with each class's names, indentation, recursion and list of printed features.
#ifndef QKTFeatureAttributeDump_h
#define QKTFeatureAttributeDump_h

#include <vector>

#include "CATBaseUnknown.h"
#include "CATISpecObject.h"

namespace QKTFeatureAttributeDump {

struct Context {
  const char* file;  // source file named in the failure texts
  std::vector<CATISpecObject_var>& processed;
  void (*printTabs)(int);
  HRESULT (*printAttributes)(const CATISpecObject_var&, unsigned char, int);
  HRESULT (*printAttribute)(const CATISpecObject_var&, int);
};

HRESULT PrintAttributes(const Context& iContext, const CATISpecObject_var& ispISpecObject, unsigned char ibAttributes,
                        int iDepth);
HRESULT PrintAttribute(const Context& iContext, const CATISpecObject_var& ispISpecObject, int iDepth);

}  // namespace QKTFeatureAttributeDump

#endif
