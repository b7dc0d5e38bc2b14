/*
 * Runs an operation repeatedly, failing one guarded call later each round, until a round ends with
 * no failure injected. State and folder listings are taken before the fault is armed and compared
 * after it is disarmed, so the checks themselves are not hit by it. Findings are reported as test
 * failures and the rounds go on, except where the operation fails by itself.
 */
#include "TSTFaultLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>

#include "CATError.h"
#include "QKTTestSupport.h"

namespace fs = std::filesystem;

bool TSTFaultLoopResult::Met(CATFaultPoint iPoint) const {
  return std::find(faultPoints.begin(), faultPoints.end(), iPoint) != faultPoints.end();
}

std::vector<std::string> TSTListFolderTree(const std::string& iFolder) {
  std::vector<std::string> entries;
  std::error_code ec;
  // Errors go into ec rather than being thrown; a folder that cannot be opened gives an empty
  // list.
  for (fs::recursive_directory_iterator it(iFolder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = fs::relative(it->path(), iFolder, ec).generic_string();
    // The records' lock file, and a host process's ("QKTHost-<host>.lock", taken at a login).
    const std::string file = it->path().filename().string();
    if (file == "QKTRecords.lock" || (file.rfind("QKTHost-", 0) == 0 && it->path().extension() == ".lock")) continue;
    if (it->is_directory(ec)) name += "/";
    entries.push_back(name);
  }
  // Directory order is unspecified; sorting makes lists comparable and is required by
  // set_difference below.
  std::sort(entries.begin(), entries.end());
  return entries;
}

namespace {

std::vector<std::vector<std::string>> ListAll(const std::vector<std::string>& iFolders) {
  std::vector<std::vector<std::string>> all;
  for (const std::string& folder : iFolders) all.push_back(TSTListFolderTree(folder));
  return all;
}

// One-sided: for {a, b} against {a} it gives "b", and the other way round an empty text. Callers
// ask in both directions to tell leftovers from losses.
std::string Difference(const std::vector<std::string>& iA, const std::vector<std::string>& iB) {
  std::vector<std::string> only;
  std::set_difference(iA.begin(), iA.end(), iB.begin(), iB.end(), std::back_inserter(only));
  std::string text;
  for (const std::string& name : only) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

TSTFaultLoopResult TSTRunFaultLoop(const TSTFaultLoop& iLoop) {
  TSTFaultLoopResult result;
  if (!iLoop.operation) {
    ADD_FAILURE() << "fault loop without an operation";
    return result;
  }
  auto errorText = iLoop.errorText ? iLoop.errorText : [](HRESULT iRC) { return AttachedMessage(iRC); };
  for (int nth = 1; nth <= iLoop.maxFaults; ++nth) {
    if (iLoop.prepare) iLoop.prepare();
    // Clears any earlier error, so that a message read after this round is not a stale one.
    CATError::CATCleanLastError();
    const std::string before = iLoop.visibleState ? iLoop.visibleState() : std::string();
    const auto listedBefore = ListAll(iLoop.watchedFolders);
    HRESULT rc = S_OK;
    bool fired = false;
    CATFaultPoint point = CATFaultWriteFile;
    int seen = 0;
    {
      // Armed for this block only; the outcome is read before the scope ends.
      CATFaultScope armed(nth);
      rc = iLoop.operation();
      fired = CATFaultFired();
      point = CATFaultFiredPoint();
      seen = CATFaultCallsSeen();
    }
    // An operation with three guarded calls that stops at each failure is failed in rounds 1 to 3,
    // and round 4 ends here with three calls seen.
    if (!fired) {
      // The run made fewer guarded calls than the round's number: every one has been failed.
      if (FAILED(rc)) {
        ADD_FAILURE() << "the operation fails without an injected failure (round " << nth << "): "
                      << errorText(rc);
        return result;
      }
      result.succeeded = true;
      result.guardedCalls = seen;
      return result;
    }
    result.faultPoints.push_back(point);
    if (SUCCEEDED(rc)) {
      // The operation coped with the failure and did its work, so its state may rightly differ and
      // the checks below do not apply.
      result.absorbed.push_back(nth);
      continue;
    }
    SCOPED_TRACE(::testing::Message() << "failure injected at guarded call " << nth << " ("
                                      << CATFaultPointName(point) << ")");
    EXPECT_FALSE(errorText(rc).empty()) << "no error a user can read";
    if (iLoop.visibleState) {
      EXPECT_EQ(iLoop.visibleState(), before) << "the visible state changed";
    }
    const auto listedAfter = ListAll(iLoop.watchedFolders);
    // Both listings follow the order of watchedFolders, so one index serves all three.
    for (size_t i = 0; i < listedAfter.size(); ++i) {
      EXPECT_EQ(Difference(listedAfter[i], listedBefore[i]), "")
          << "left behind in " << iLoop.watchedFolders[i];
      EXPECT_EQ(Difference(listedBefore[i], listedAfter[i]), "") << "gone from " << iLoop.watchedFolders[i];
    }
  }
  // Reached when a fault fired in every permitted round; succeeded stays false.
  ADD_FAILURE() << "the operation still meets guarded calls after " << iLoop.maxFaults << " injected failures";
  return result;
}
