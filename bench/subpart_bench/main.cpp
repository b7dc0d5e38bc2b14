// The sub-part request benchmark on its own: the application frame that the run expects, then
// the run and its target line.
#include <cstdio>

#include "CATApplicationFrame.h"
#include "SubPartRequestBench.h"

int main() {
  CATApplicationFrame::CreateFrame();
  const bool bDone = RunSubPartRequestBench();
  CATApplicationFrame::DeleteFrame();
  return bDone ? 0 : 1;
}
