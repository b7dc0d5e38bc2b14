// The representations along a path element, from its root down (borrowed from the
// visualization manager, which owns them).
#ifndef CATRepPath_h
#define CATRepPath_h

#include "CATRep.h"

class CATRepPath {
 public:
  int Size() const { return m_reps.Size(); }
  // The representation at a 0-based position, null outside the path.
  CATRep* operator[](int iIndex) const { return iIndex >= 0 && iIndex < Size() ? m_reps[iIndex + 1] : nullptr; }
  // Appends below the last one; a null representation is not added.
  void AddChildRep(CATRep* iRep) {
    if (iRep) m_reps.Append(iRep);
  }
  void RemoveAll() { m_reps.RemoveAll(); }

 private:
  CATListPtrCATRep m_reps;
};

#endif
