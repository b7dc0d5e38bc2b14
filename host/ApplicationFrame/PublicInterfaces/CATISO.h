// The interactive set of objects of an editor: temporary objects a command shows beside the
// document (bounding boxes, previews), which the editor's owner empties when it becomes active.
#ifndef CATISO_h
#define CATISO_h

#include "CATSO.h"

class CATISO : public CATSO {};

#endif
