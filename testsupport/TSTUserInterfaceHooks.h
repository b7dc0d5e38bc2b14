// Recording doubles of the application services that the forms call through
// QKTUserInterfaceUtil's hooks. A test holds a TSTUserInterfaceHooksScope: it fills the hooks
// with the doubles, starts with an empty record, and puts the previous hooks back at its end.
#ifndef TSTUserInterfaceHooks_h
#define TSTUserInterfaceHooks_h

#include <string>
#include <vector>

#include "QKTUserInterfaceUtil.h"

namespace tstui {

// One document handed to ShowResultInWindow: its root element's name and the flags.
struct ShownResult {
  std::string root;
  int updateTrees, flag2, flag3, newWindow;
};

extern std::vector<ShownResult> g_ShownResults;
extern HRESULT g_ShowResult;  // what ShowResultInWindow answers
extern int g_SelectedRepNodeCalls;
// What GetSelectedRepNode answers: this node when set, else a failure (nothing selected).
extern QKTIRepNode_var g_SelectedRepNode;

}  // namespace tstui

class TSTUserInterfaceHooksScope {
 public:
  TSTUserInterfaceHooksScope();
  ~TSTUserInterfaceHooksScope();
  TSTUserInterfaceHooksScope(const TSTUserInterfaceHooksScope&) = delete;
  TSTUserInterfaceHooksScope& operator=(const TSTUserInterfaceHooksScope&) = delete;

 private:
  QKTUserInterfaceHooks m_Previous;
};

#endif
