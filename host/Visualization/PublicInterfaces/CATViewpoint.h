// Viewpoints: what a viewer looks at. A viewpoint lists the representations it shows (not
// owned: their holders destroy them after taking them out). A viewer has one main 3D viewpoint.
#ifndef CATViewpoint_h
#define CATViewpoint_h

#include "CATCollec.h"
#include "CATRep.h"

class CATViewpoint {
 public:
  CATViewpoint() = default;
  CATViewpoint(const CATViewpoint&) = delete;
  CATViewpoint& operator=(const CATViewpoint&) = delete;
  virtual ~CATViewpoint() = default;

  virtual const char* IsA() const { return "CATViewpoint"; }
  virtual int IsAKindOf(const char* iClassName) const;

  // Appends the representation (null and one already shown are ignored).
  void AddRep(CATRep* iRep);
  // Takes the representation out; 0 when the viewpoint does not show it.
  int RemoveRep(CATRep* iRep);
  const CATListPtrCATRep& GetRepList() const { return m_reps; }

 private:
  CATListPtrCATRep m_reps;
};

class CAT3DViewpoint : public CATViewpoint {
 public:
  explicit CAT3DViewpoint(int iMain3DViewpoint = 0) : m_main(iMain3DViewpoint != 0) {}
  const char* IsA() const override { return "CAT3DViewpoint"; }
  int IsAKindOf(const char* iClassName) const override;
  // 1 for the viewer's main 3D viewpoint.
  int IsMain3DViewpoint() const { return m_main ? 1 : 0; }
  void SetMain3DViewpoint(int iMain) { m_main = iMain != 0; }

 private:
  bool m_main;
};

class CAT2DViewpoint : public CATViewpoint {
 public:
  const char* IsA() const override { return "CAT2DViewpoint"; }
  int IsAKindOf(const char* iClassName) const override;
};

CATLISTP_DECLARE(CATViewpoint)

#endif
