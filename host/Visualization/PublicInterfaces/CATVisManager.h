// The visualization manager of the process: builds and keeps the representation of each
// visualized object (from its CATI3DGeoVisu) and hands out the representations along a path
// element. A model notification about an object (CATIModelEvents) drops its representation,
// so that the next request builds it anew.
#ifndef CATVisManager_h
#define CATVisManager_h

#include <map>

#include "CATDataType.h"

class CATBaseUnknown;
class CATPathElement;
class CATRep;
class CATRepPath;
class CATViewpoint;

class CATVisManager {
 public:
  static CATVisManager* GetVisManager();
  // Drops every representation (test fixtures, the shell at its end).
  static void Reset();
  // A viewpoint that goes away: the reps shown in it are no longer removed from it.
  static void ViewpointGone(CATViewpoint* iViewpoint);

  // Fills oRepPath (emptied first) with the representation of each object of the path that has
  // one, from the root down, and shows the last one in the viewpoint when one is given. The
  // path stays empty when the last object has no representation. The numeric arguments are
  // the host's interactive context, generative attribute and mode (kept, not interpreted).
  HRESULT GenerateRepPathFromPathElement(const CATPathElement& iPathElement, CATViewpoint* iViewpoint,
                                         CATRepPath& oRepPath, int iInteractiveContext, int iGenerativeAttribute,
                                         int iMode);
  // The representation of the object, built on first request; null when it has none.
  CATRep* GetRep(CATBaseUnknown* iObject);
  // The object changed: its representation is dropped (and taken out of the viewpoints it was
  // shown in).
  void ObjectModified(CATBaseUnknown* iObject);
  // How many model notifications arrived (for the shell and tests).
  int GetModifyCount() const { return m_modifyCount; }

  CATVisManager() = default;
  CATVisManager(const CATVisManager&) = delete;
  CATVisManager& operator=(const CATVisManager&) = delete;
  ~CATVisManager();

 private:
  struct Entry {
    CATRep* rep = nullptr;  // owned
    CATViewpoint* shownIn = nullptr;
  };
  void Drop(Entry& ioEntry);
  std::map<CATBaseUnknown*, Entry> m_reps;  // keyed by the object's CATBaseUnknown identity
  int m_modifyCount = 0;
};

#endif
