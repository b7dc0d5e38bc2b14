// Rep tree doubles for the tests of the rep tree utilities.
//
// A TSTRepNode component answers QKTIRepNode and QKTINodeAttributes (its own key). It shows one
// PDM node double of TSTGraphNodes.h (or none), knows its parent and children and, as a relation
// rep node, the one relation it displays. TSTRepCont answers QKTIRepNodeCont: it records the
// tree updates asked of it and runs a test's hook for each. Rep trees hold their nodes in both
// directions; TSTRepClear drops those links so the doubles go with the test.
#ifndef TSTRepNodes_h
#define TSTRepNodes_h

#include <functional>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTNodeRelationInfo.h"

class QKTIRepNode_var;

struct TSTRepState {
  std::string key;
  CATBaseUnknown_var pdm;      // the PDM node shown; none makes every PDM read fail
  CATBaseUnknown_var parent;   // none for a root
  CATListValCATBaseUnknown_var children;
  QKTNodeRelationInfo shown;   // of a relation rep node: the relation it displays
  bool singleRelationFails = false;
  std::string display;         // the display string; the key when empty
  CATBaseUnknown_var cont;     // the container
};

class TSTRepNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTRepState m_State;
  // A rep node showing the PDM node; its key is the PDM key, "-Rep-" and a running number.
  static CATBaseUnknown_var Create(const CATBaseUnknown_var& iPdmNode);
};

TSTRepState& TSTRep(const CATBaseUnknown_var& iRepNode);

// Hangs below the object rep node iParent a relation rep node showing iRel in the direction and,
// below that, an object rep node showing iObj; hands back the object rep node and, when asked,
// the relation rep node.
CATBaseUnknown_var TSTHang(const CATBaseUnknown_var& iParent, const CATBaseUnknown_var& iRel,
                           const CATBaseUnknown_var& iObj, const char* iDirection = "LEFT_TO_RIGHT",
                           CATBaseUnknown_var* pRelRepNode = nullptr);

// One UpdateRepTree call that reached a TSTRepCont.
struct TSTRepTreeUpdate {
  CATBaseUnknown_var start;
  std::vector<std::pair<std::string, std::string>> relations;  // class, direction
  int firstLevelOnly = -1;
  int addNewChildren = -1;
  int updateWindow = -1;
  int listExisting = -1;
};

class TSTRepCont : public CATBaseUnknown {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create();
  std::vector<TSTRepTreeUpdate> m_Updates;
  // Run for each UpdateRepTree after recording it; its answer is the update's.
  std::function<HRESULT(const TSTRepTreeUpdate&)> m_OnUpdate;
};

TSTRepCont* TSTRepContOf(const CATBaseUnknown_var& iCont);

void TSTRepClear();

#endif
