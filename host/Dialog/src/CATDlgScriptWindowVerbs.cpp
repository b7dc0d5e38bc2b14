// The statements on the windows of the current layout:
//   pick [WINDOW] PATH...   selects the objects the paths name (CATFrmPickPaths) in the window
//                           of that base name, else in the current window; the selection is
//                           replaced by all of them.
#include <string>
#include <vector>

#include "CATDlgScriptRunner.h"
#include "CATFrmLayout.h"
#include "CATFrmPick.h"

namespace {

bool Pick(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArguments, std::string* oError) {
  size_t first = 0;
  CATFrmWindow* window = nullptr;
  if (iArguments.size() >= 2) window = CATFrmFindWindow(iArguments[0]);
  if (window) {
    first = 1;
  } else {
    CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
    window = layout ? layout->GetCurrentWindow() : nullptr;
    if (!window) {
      *oError = "no current window";
      return false;
    }
  }
  const std::vector<CATUnicodeString> paths(iArguments.begin() + static_cast<long>(first), iArguments.end());
  return CATFrmPickPaths(window, paths, oError);
}

struct Registration {
  Registration() { CATDlgScriptRunner::RegisterVerb("pick", 1, -1, &Pick); }
};
const Registration s_Registration;

}  // namespace
