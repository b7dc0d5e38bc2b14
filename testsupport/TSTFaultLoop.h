// Walks an operation through every failure of the host's guarded calls (CATFaultSwitch.h):
// the operation is run with the 1st guarded call failing, then the 2nd, and so on, until a run
// meets no injected failure and succeeds. After each failed run it checks that the failure
// carries an error a user can read, that the visible state is what it was before the run, and
// that the watched folders hold exactly the entries they held before (no temporary file left,
// nothing removed). Each finding is a test failure naming the failing call.
#ifndef TSTFaultLoop_h
#define TSTFaultLoop_h

#include <functional>
#include <string>
#include <vector>

#include "CATDataType.h"
#include "CATFaultSwitch.h"

struct TSTFaultLoop {
  // Brings the starting state; run before every round (may be empty when a failed round leaves
  // the state as it was and the operation can simply be run again).
  std::function<void()> prepare;
  // The operation under test, run once per round.
  std::function<HRESULT()> operation;
  // A printout of everything the user can see of the operation's work (graph, index, file
  // contents ...): equal before and after a failed round.
  std::function<std::string()> visibleState;
  // Folders whose entries (recursively) must be the same after a failed round as before it.
  std::vector<std::string> watchedFolders;
  // The message a user reads for a failure; empty when there is none. By default the text of
  // the error attached to the result.
  std::function<std::string(HRESULT)> errorText;
  // The most injected failures tried before the loop gives up with a failure (an operation
  // that keeps failing, or one that makes more guarded calls than that).
  int maxFaults = 1000;
};

struct TSTFaultLoopResult {
  // True when a round without injected failure succeeded within the bound.
  bool succeeded = false;
  // Guarded calls of the run that succeeded without injected failure.
  int guardedCalls = 0;
  // The point of each injected failure, in the order of the rounds.
  std::vector<CATFaultPoint> faultPoints;
  // The rounds whose failure the operation absorbed (it succeeded all the same), by number.
  std::vector<int> absorbed;

  bool Met(CATFaultPoint iPoint) const;
};

// Runs the loop; every finding is reported as a non-fatal test failure.
TSTFaultLoopResult TSTRunFaultLoop(const TSTFaultLoop& iLoop);

// Every entry below a folder as a relative path ("/" after a folder), sorted; for the
// leftover checks. The lock file of an exchange map's records ("QKTRecords.lock", empty, made by
// the first write of a record and kept for good) and a host process's ("QKTHost-<host>.lock",
// made at a login) are no state and not listed.
std::vector<std::string> TSTListFolderTree(const std::string& iFolder);

#endif
