// The interactive set of objects of an editor: temporary objects a command shows beside the
// document (bounding boxes, previews), which the editor's owner empties when it becomes active.
// Each element is an object (or a path element whose last object is the object) that the
// visualization manager shows through its CATI3DGeoVisu.
#ifndef CATISO_h
#define CATISO_h

#include "CATSO.h"

class CATISO : public CATSO {
 public:
  // The next element of the walk started with InitElementList (borrowed), null at the end.
  CATBaseUnknown* GetNextElement() { return NextElement(); }
  // The element's object changed: its representation is built anew at once (and logged as
  // "update <text>"). False when the element is not in the set.
  bool UpdateElement(CATBaseUnknown* iElement);
  // The object an element stands for: the last object of a path element, else the element.
  static CATBaseUnknown* ObjectOf(CATBaseUnknown* iElement);
};

#endif
