// The trace dump of a feature with all of its attributes, following every feature an
// attribute refers to. It prints as QKTTraceUtil::PrintSpecObjectAttributes does, with trace
// scopes, failure texts and a list of the features already printed of its own, so that a dump
// of either class leaves the other's list alone.
#ifndef QKTSpecObjectTraceUtil_h
#define QKTSpecObjectTraceUtil_h

#include "CATBaseUnknown.h"

class CATISpecObject_var;

class QKTSpecObjectTraceUtil {
 public:
  // The feature and, with the attributes flag, each of its attributes; a feature an attribute
  // refers to is printed once per top-level dump (depth 0), later references print the index
  // it was given.
  static HRESULT PrintSpecObjectAttributes(const CATISpecObject_var& ispISpecObject, unsigned char ibAttributes,
                                           int iDepth);

 private:
  friend class QKTSpecObjectTraceUtilAccess;
  QKTSpecObjectTraceUtil() = delete;
  static void PrintTabs(int iCount);
  static HRESULT PrintSpecObjectAttribute(const CATISpecObject_var& ispISpecObject, int iDepth);
};

#endif
