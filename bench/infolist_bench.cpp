// The information list: it must cost the same per entry whatever the number of entries. Each
// half of the program measures its baseline (the smallest size) in the same run and prints one
// target line.
#include <cstdio>

#include "CATApplicationFrame.h"
#include "InfoListBench.h"
#include "QKTGlobVarsUtil.h"
#include "TSTGlobalOnFrame.h"

namespace {

void Target(const char* iName, double iRatio, double iGoal) {
  std::printf("target %s: %.3f (goal <= %g) %s\n", iName, iRatio, iGoal, iRatio <= iGoal ? "ok" : "MISS");
}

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

}  // namespace

int main() {
  TSTGlobalOnFrame::Reset();
  CATApplicationFrame::CreateFrame();
  const bool ok = InfoListHalf();
  QKTGlobVarsUtil::ResetProcessState();
  CATApplicationFrame::DeleteFrame();
  return ok ? 0 : 1;
}
