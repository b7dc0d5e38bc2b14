// A viewpoint of a viewer: the representations it shows (borrowed; their owner removes them
// before ending them). A 3D viewpoint may be the viewer's main one.
#ifndef CATViewpoint_h
#define CATViewpoint_h

#include "CATCollec.h"
#include "CATRep.h"

class CATViewpoint {
 public:
  CATViewpoint() = default;
  CATViewpoint(const CATViewpoint&) = delete;
  CATViewpoint& operator=(const CATViewpoint&) = delete;
  virtual ~CATViewpoint();

  // "CATViewpoint", and the class names of derived viewpoints.
  virtual int IsAKindOf(const char* iClassName) const;
  // A representation is shown once; null and repeated ones are not added.
  void AddRep(CATRep* iRep);
  void RemoveRep(CATRep* iRep);
  const CATListPtrCATRep& GetRepList() const { return m_reps; }

 private:
  CATListPtrCATRep m_reps;
};

class CAT3DViewpoint : public CATViewpoint {
 public:
  explicit CAT3DViewpoint(int iMain3DViewpoint = 0) : m_main(iMain3DViewpoint != 0) {}
  int IsAKindOf(const char* iClassName) const override;
  int IsMain3DViewpoint() const { return m_main ? 1 : 0; }

 private:
  bool m_main;
};

CATLISTP_DECLARE(CATViewpoint)

#endif
