// The PDM graph as an indented text, one line per object or relation, for the host shell and for
// tests that compare a graph before and after an operation:
//   o KEY (CLASS) #ACTION_INDEX
// Root objects (without left relations, sorted by key) start at the left; below an object come
// its right relations (sorted by key), two blanks further in, each followed by its right object
// two blanks further still. An object met again on its own path is marked " (cycle)" and not
// entered; objects that no root reaches follow at the left, sorted by key. A node without an
// action index shows "#-".
#ifndef QKTPdmGraphText_h
#define QKTPdmGraphText_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class QKTIPdmNodeCont_var;

HRESULT QKTPdmGraphText(const QKTIPdmNodeCont_var& ispIPdmNodeCont, CATUnicodeString* pusText);

#endif
