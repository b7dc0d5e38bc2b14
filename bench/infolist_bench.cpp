// The information list and the selection records: both must cost the same per entry or node
// whatever their number.
#include <cstdio>

#include "CATApplicationFrame.h"
#include "CATFrmLayout.h"
#include "QKTGlobVarsUtil.h"
#include "SelectionRecordsBench.h"
#include "TSTGlobalOnFrame.h"

namespace {

void Target(const char* iName, double iRatio, double iGoal) {
  std::printf("target %s: %.3f (goal <= %g) %s\n", iName, iRatio, iGoal, iRatio <= iGoal ? "ok" : "MISS");
}

}  // namespace

int main() {
  TSTGlobalOnFrame::Reset();
  CATApplicationFrame::CreateFrame();
  CATFrmLayout::CreateLayout();
  CATFrmWindow* pWindow = selbench::OpenWindow();
  double perNode[2] = {0, 0};
  const int sizes[2] = {100, 1000};
  bool ok = pWindow != nullptr;
  for (int s = 0; s < 2 && ok; ++s) ok = selbench::Run(pWindow, sizes[s], s == 0 ? 50 : 10, &perNode[s]);
  CATFrmLayout::DeleteLayout();
  (void)Delete_Session("bench");  // always succeeds
  QKTGlobVarsUtil::ResetProcessState();
  CATApplicationFrame::DeleteFrame();
  if (!ok) {
    std::printf("the selection records are not as selected\n");
    return 1;
  }
  for (int s = 0; s < 2; ++s)
    std::printf("records of %d selected rep nodes: %.2f us per node\n", sizes[s], perNode[s] * 1e6);
  Target("selection_records_flat", perNode[1] / perNode[0], 1.5);
  return 0;
}
