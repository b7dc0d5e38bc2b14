// Instances as seen from the root product of another document.
//
// A stand-in document holds its own instances only: the instances of a sub-assembly's document
// are held by its reference, whatever assembly uses it. Seen from the root product of an
// assembly, such an instance sits below the assembly's instance of the sub-assembly. An instance
// in context is that view: the path of instances from one that the root's reference holds down
// to the instance itself. It answers the product interfaces as the instance it stands for,
// except for its father (the instance in the same context above it), its children (in the same
// context) and FindInstance.
//
// One object stands for one path while anybody holds it, so that handles on it compare equal and
// the extensions that add-ins attach to it keep their state; it holds the instances of its path.
#ifndef CATPrdInContext_h
#define CATPrdInContext_h

#include <functional>
#include <vector>

#include "CATBaseUnknown.h"

class CATOmbObject;

// The late type of instances in context, based on "Instance".
extern const char* const CATPrdInstanceInContextType;

// The instance an instance in context stands for; any other object (or null) itself.
CATOmbObject* CATPrdPlainObject(CATOmbObject* iObject);

// The path of an instance in context (null for any other object).
const std::vector<CATOmbObject*>* CATPrdContextPath(CATOmbObject* iObject);

// The instance in context for a path of at least two instances (each held by the reference of
// the one before); the object already standing for that path when there is one.
CATBaseUnknown_var CATPrdInstanceInContextFor(const std::vector<CATOmbObject*>& iPath);

// Calls iVisit with each instance in context alive now whose path holds iInstance (each kept
// alive during the call).
void CATPrdForEachInstanceInContextThrough(CATOmbObject* iInstance, const std::function<void(CATOmbObject*)>& iVisit);

#endif
