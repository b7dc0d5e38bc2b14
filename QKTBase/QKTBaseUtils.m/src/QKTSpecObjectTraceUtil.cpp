/*
 * Prints the attributes of a feature to the trace, indented by depth. Both print methods pass the
 * work to QKTFeatureAttributeDump with a context built for the call; it carries the tab printer
 * and the two print methods as callbacks, so that nested features can come back through this
 * class. The list of features already expanded is shared by all calls in the process.
 */
#include "QKTSpecObjectTraceUtil.h"

#include <vector>

#include "CATISpecObject.h"
#include "QKTFeatureAttributeDump.h"
#include "QKTProcessStateRegistration.h"
#include "QKTTracePrint.h"

namespace {

const char* const kFeatureTraceSourceFile = "QKTBase/QKTBaseUtils.m/src/QKTSpecObjectTraceUtil";

// The features the last top-level dump of this class has expanded; kept until the next one.
std::vector<CATISpecObject_var>& ProcessedSpecObjects() {
  // Built on first use, so the list exists whenever it is asked for, whatever the order of static
  // initialization.
  static std::vector<CATISpecObject_var> s_ProcessedSpecObjects;
  return s_ProcessedSpecObjects;
}

// Emptying the vector also drops the feature handles it holds, which otherwise outlive the dump.
void ForgetProcessedSpecObjects() { ProcessedSpecObjects().clear(); }
const QKTProcessStateRegistration s_ProcessedSpecObjectsRegistration(&ForgetProcessedSpecObjects);

}  // namespace

// The dump's recursion and indentation go through this class's own members.
class QKTSpecObjectTraceUtilAccess {
 public:
  static void PrintTabs(int iCount) { QKTSpecObjectTraceUtil::PrintTabs(iCount); }
  static HRESULT PrintAttribute(const CATISpecObject_var& ispISpecObject, int iDepth) {
    return QKTSpecObjectTraceUtil::PrintSpecObjectAttribute(ispISpecObject, iDepth);
  }
  // Calls at every depth must hand over the same list, so the context takes it from
  // ProcessedSpecObjects().
  static QKTFeatureAttributeDump::Context Context() {
    return QKTFeatureAttributeDump::Context{kFeatureTraceSourceFile, ProcessedSpecObjects(), &PrintTabs,
                                      &QKTSpecObjectTraceUtil::PrintSpecObjectAttributes, &PrintAttribute};
  }
};

void QKTSpecObjectTraceUtil::PrintTabs(int iCount) {
  QKTDebugUtil debug("QKTSpecObjectTraceUtil::PrintTabs", 0);
  for (int i = 0; i < iCount; ++i) QKTTracePrint::Text("\t");
}

HRESULT QKTSpecObjectTraceUtil::PrintSpecObjectAttributes(const CATISpecObject_var& ispISpecObject,
                                                          unsigned char ibAttributes, int iDepth) {
  QKTDebugUtil debug("QKTSpecObjectTraceUtil::PrintSpecObjectAttributes", 0);
  return QKTFeatureAttributeDump::PrintAttributes(QKTSpecObjectTraceUtilAccess::Context(), ispISpecObject, ibAttributes,
                                            iDepth);
}

HRESULT QKTSpecObjectTraceUtil::PrintSpecObjectAttribute(const CATISpecObject_var& ispISpecObject, int iDepth) {
  QKTDebugUtil debug("QKTSpecObjectTraceUtil::PrintSpecObjectAttribute", 0);
  return QKTFeatureAttributeDump::PrintAttribute(QKTSpecObjectTraceUtilAccess::Context(), ispISpecObject, iDepth);
}
