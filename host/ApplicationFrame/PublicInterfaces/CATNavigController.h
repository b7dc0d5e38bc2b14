// The controller of a navigation tree: finds the tree elements that show an object.
#ifndef CATNavigController_h
#define CATNavigController_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

class CATNavigBox;

class CATNavigController {
 public:
  explicit CATNavigController(CATNavigBox* iBox) : m_box(iBox) {}
  CATNavigController(const CATNavigController&) = delete;
  CATNavigController& operator=(const CATNavigController&) = delete;

  // The elements (tree nodes answering CATIGraphNode and CATINavigElement) that show the object,
  // in the order they were made: a new list the caller deletes, null when none does.
  CATListValCATBaseUnknown_var* GetAssociatedElements(const CATBaseUnknown_var& iObject) const;
  CATNavigBox* GetNavigBox() const { return m_box; }
  // How many levels below the roots the box's ExpandAll opens when asked for no limit of its
  // own; negative (the start) means no limit but the box's.
  void SetDepth(int iDepth) { m_depth = iDepth; }
  int GetDepth() const { return m_depth; }

 private:
  CATNavigBox* m_box;
  int m_depth = -1;
};

#endif
