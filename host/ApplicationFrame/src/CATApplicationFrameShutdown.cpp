// The shutdown hooks of the application frame.
#include <algorithm>
#include <vector>

#include "CATApplicationFrame.h"

namespace {

std::vector<CATApplicationFrame::ShutdownHook>& Hooks() {
  static std::vector<CATApplicationFrame::ShutdownHook> s_hooks;
  return s_hooks;
}

}  // namespace

void CATApplicationFrame::AddShutdownHook(ShutdownHook iHook) {
  std::vector<ShutdownHook>& hooks = Hooks();
  if (iHook && std::find(hooks.begin(), hooks.end(), iHook) == hooks.end()) hooks.push_back(iHook);
}

void CATApplicationFrame::RemoveShutdownHook(ShutdownHook iHook) {
  std::vector<ShutdownHook>& hooks = Hooks();
  hooks.erase(std::remove(hooks.begin(), hooks.end(), iHook), hooks.end());
}

// On a copy: a hook may remove itself or another one while it runs.
void CATApplicationFrame::RunShutdownHooks(CATApplicationFrame* iFrame) {
  const std::vector<ShutdownHook> hooks = Hooks();
  for (ShutdownHook hook : hooks) hook(iFrame);
}
