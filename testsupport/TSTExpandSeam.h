// Recording double of the expand's result-list hook (QKTExpandSeam). A test holds a
// TSTExpandSeamScope: it fills the hook with the double, starts with an empty record and puts
// the previous hook back at its end.
#ifndef TSTExpandSeam_h
#define TSTExpandSeam_h

#include <string>
#include <vector>

#include "QKTExpandSeam.h"

namespace tstexpand {

// One list handed to the hook: the class, the display strings of the rep nodes in order, the title.
struct ShownList {
  std::string className;
  std::vector<std::string> nodes;
  std::string title;
};

extern std::vector<ShownList> g_ShownLists;
extern HRESULT g_HookResult;  // what the hook answers (S_OK unless a test changes it)

}  // namespace tstexpand

class TSTExpandSeamScope {
 public:
  TSTExpandSeamScope();
  ~TSTExpandSeamScope();
  TSTExpandSeamScope(const TSTExpandSeamScope&) = delete;
  TSTExpandSeamScope& operator=(const TSTExpandSeamScope&) = delete;

 private:
  QKTExpandResultListHook m_Previous;
};

#endif
