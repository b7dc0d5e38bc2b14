// The information list and the selection records: both must cost the same per entry or node
// whatever their number. Each half measures its baseline (the smallest size) in the same run, in
// alternation with the larger sizes, and prints one target line.
#include <algorithm>
#include <cstdio>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATFrmLayout.h"
#include "InfoListBench.h"
#include "QKTGlobVarsUtil.h"
#include "SelectionRecordsBench.h"

namespace {

// Alternations of the sizes: each times every size (the best of its runs in the alternation)
// and gives the ratio of the largest to the smallest; the target takes the median, the best of
// all runs of each size is printed.
const int kAlternations = 5;

// A list of 10^2, 10^3 and 10^4 entries, then Show.
bool InfoListHalf() {
  const int sizes[3] = {100, 1000, 10000};
  double perEntry[3] = {1e30, 1e30, 1e30};
  BenchAlternations flat;
  for (int round = 0; round < kAlternations; ++round) {
    double roundPerEntry[3] = {0, 0, 0};
    for (int s = 0; s < 3; ++s) {
      if (!infolistbench::Run(sizes[s], s == 0 ? 40 : (s == 1 ? 12 : 8), &roundPerEntry[s])) {
        std::printf("the information list did not show every entry\n");
        return false;
      }
      perEntry[s] = std::min(perEntry[s], roundPerEntry[s]);
    }
    flat.Add(roundPerEntry[0], roundPerEntry[2]);
  }
  for (int s = 0; s < 3; ++s)
    std::printf("information list of %d entries, then Show: %.3f us per entry\n", sizes[s], perEntry[s] * 1e6);
  Target("infolist_flat", flat, 1.5);
  return true;
}

// Records of 10^2 and 10^3 selected rep nodes, half of them duplicates.
bool SelectionHalf() {
  CATFrmLayout::CreateLayout();
  CATFrmWindow* pWindow = selbench::OpenWindow();
  double perNode[2] = {1e30, 1e30};
  const int sizes[2] = {100, 1000};
  bool ok = pWindow != nullptr;
  BenchAlternations flat;
  for (int round = 0; round < kAlternations && ok; ++round) {
    double roundPerNode[2] = {0, 0};
    for (int s = 0; s < 2 && ok; ++s) {
      ok = selbench::Run(pWindow, sizes[s], s == 0 ? 50 : 10, &roundPerNode[s]);
      perNode[s] = std::min(perNode[s], roundPerNode[s]);
    }
    flat.Add(roundPerNode[0], roundPerNode[1]);
  }
  CATFrmLayout::DeleteLayout();
  (void)Delete_Session("bench");  // always succeeds
  if (!ok) {
    std::printf("the selection records are not as selected\n");
    return false;
  }
  for (int s = 0; s < 2; ++s) std::printf("records of %d selected rep nodes: %.2f us per node\n", sizes[s], perNode[s] * 1e6);
  Target("selection_records_flat", flat, 1.5);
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
