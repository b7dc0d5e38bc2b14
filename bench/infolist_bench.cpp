// The information list and the selection records: both must cost the same per entry or node
// whatever their number. Each half measures its baseline (the smallest size) in the same run and
// prints one target line.
#include <cstdio>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATFrmLayout.h"
#include "InfoListBench.h"
#include "QKTGlobVarsUtil.h"
#include "SelectionRecordsBench.h"

namespace {

// A list of 10^2, 10^3 and 10^4 entries, then Show.
bool InfoListHalf() {
  const int sizes[3] = {100, 1000, 10000};
  double perEntry[3] = {0, 0, 0};
  for (int s = 0; s < 3; ++s) {
    if (!infolistbench::Run(sizes[s], s == 0 ? 200 : (s == 1 ? 60 : 40), &perEntry[s])) {
      std::printf("the information list did not show every entry\n");
      return false;
    }
    std::printf("information list of %d entries, then Show: %.3f us per entry\n", sizes[s], perEntry[s] * 1e6);
  }
  Target("infolist_flat", perEntry[2] / perEntry[0], 1.5);
  return true;
}

// Records of 10^2 and 10^3 selected rep nodes, half of them duplicates.
bool SelectionHalf() {
  CATFrmLayout::CreateLayout();
  CATFrmWindow* pWindow = selbench::OpenWindow();
  double perNode[2] = {0, 0};
  const int sizes[2] = {100, 1000};
  bool ok = pWindow != nullptr;
  for (int s = 0; s < 2 && ok; ++s) ok = selbench::Run(pWindow, sizes[s], s == 0 ? 50 : 10, &perNode[s]);
  CATFrmLayout::DeleteLayout();
  (void)Delete_Session("bench");  // always succeeds
  if (!ok) {
    std::printf("the selection records are not as selected\n");
    return false;
  }
  for (int s = 0; s < 2; ++s) std::printf("records of %d selected rep nodes: %.2f us per node\n", sizes[s], perNode[s] * 1e6);
  Target("selection_records_flat", perNode[1] / perNode[0], 1.5);
  return true;
}

}  // namespace

int main() {
  CATApplicationFrame::CreateFrame();
  bool ok = InfoListHalf();
  QKTGlobVarsUtil::ResetProcessState();
  ok = SelectionHalf() && ok;
  QKTGlobVarsUtil::ResetProcessState();
  CATApplicationFrame::DeleteFrame();
  return ok ? 0 : 1;
}
