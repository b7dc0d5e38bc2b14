// sync_bench: the synchronization of the CATIA product structure with the PDM, per child.
// Each half measures its baseline (the smallest size) in the same run and prints its target
// line at the end of its output.
#include <cstdio>

#include "CATApplicationFrame.h"
#include "SubPartRequestBench.h"
#include "SyncTreesBench.h"

int main() {
  int rc = RunSyncTreesBench();
  std::fflush(stdout);
  // The sub-part request runs on a frame of its own, as the tree half does.
  CATApplicationFrame::CreateFrame();
  if (!RunSubPartRequestBench()) rc = 1;
  CATApplicationFrame::DeleteFrame();
  std::fflush(stdout);
  return rc;
}
