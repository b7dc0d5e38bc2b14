// sync_bench: the synchronization of the CATIA product structure with the PDM, per child.
// Each half measures its baseline (the smallest size) in the same run and prints its target
// line at the end of its output.
#include <cstdio>

#include "SyncTreesBench.h"

int main() {
  const int rc = RunSyncTreesBench();
  std::fflush(stdout);
  return rc;
}
