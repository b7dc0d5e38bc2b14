// The countdown fault switch: the armed call of each guarded function fails as the real one
// would (errno, untouched target), the calls before it run, and nothing fails when it is off.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "CATFaultSwitch.h"
#include "CATLib.h"
#include "CATProcess.h"
#include "QKTTestSupport.h"
#include "TSTFaultLoop.h"

namespace {

struct GuardedCall {
  const char* name;
  CATFaultPoint point;
  int reason;  // errno of the injected failure
  // Runs the call in the folder (which holds "a" with "old"); true when it succeeded.
  std::function<bool(const TempFolder&, std::string*)> run;
};

const GuardedCall kGuardedCalls[] = {
    {"write", CATFaultWriteFile, ENOSPC,
     [](const TempFolder& d, std::string*) { return CATWriteFileSafely(d.File("a").c_str(), "new", 3) == CATLibSuccess; }},
    {"rename", CATFaultRenameFile, EACCES,
     [](const TempFolder& d, std::string*) { return CATRenameFile(d.File("a").c_str(), d.File("b").c_str()) == CATLibSuccess; }},
    {"copy", CATFaultCopyFile, ENOSPC,
     [](const TempFolder& d, std::string*) { return CATFCopy(d.File("a").c_str(), d.File("b").c_str(), 1) == S_OK; }},
    {"delete", CATFaultDeleteFile, EACCES,
     [](const TempFolder& d, std::string*) { return CATDeleteFile(d.File("a").c_str()) == CATLibSuccess; }},
    {"process", CATFaultRunProcess, EAGAIN,
     [](const TempFolder& d, std::string* oError) {
       CATProcessRequest request;
       request.arguments = {"touch", d.File("b")};
       CATProcessResult result;
       const HRESULT rc = CATRunProcess(request, &result);
       *oError = result.error;
       return rc == S_OK && result.exitCode == 0;
     }},
};

class FaultSwitch : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_TRUE(WriteTextFile(m_dir.File("a"), "old"));
  }
  void TearDown() override { CATFaultDisarm(); }
  // The folder's entries and the content of "a".
  std::string State() const {
    std::string state;
    for (const std::string& e : TSTListFolderTree(m_dir.Path())) state += e + ";";
    return state + ReadTextFile(m_dir.File("a"));
  }
  TempFolder m_dir;
};

TEST_F(FaultSwitch, ArmedCallFailsAsTheRealOneAndLeavesTheFolderAlone) {
  for (const GuardedCall& call : kGuardedCalls) {
    SCOPED_TRACE(call.name);
    const std::string before = State();
    std::string error;
    errno = 0;
    bool ok = true;
    {
      CATFaultScope armed(1);
      ok = call.run(m_dir, &error);
      EXPECT_EQ(errno, call.reason);
      EXPECT_TRUE(CATFaultFired());
      EXPECT_EQ(CATFaultFiredPoint(), call.point);
      EXPECT_EQ(CATFaultCallsSeen(), 1);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(State(), before);
    if (call.point == CATFaultRunProcess) {
      EXPECT_EQ(error, "cannot start program 'touch': " + std::string(std::strerror(EAGAIN)));
    }
  }
}

TEST_F(FaultSwitch, OffOrNotYetDueTheCallsRun) {
  for (const GuardedCall& call : kGuardedCalls) {
    for (int nth : {0, 2}) {
      SCOPED_TRACE(std::string(call.name) + " armed with " + std::to_string(nth));
      ASSERT_TRUE(WriteTextFile(m_dir.File("a"), "old"));
      std::string error;
      CATFaultScope armed(nth);
      EXPECT_TRUE(call.run(m_dir, &error)) << error;
      EXPECT_FALSE(CATFaultFired());
      EXPECT_EQ(CATFaultCallsSeen(), nth == 0 ? 0 : 1);
    }
  }
}

TEST_F(FaultSwitch, CountsAcrossPointsFailsOnceAndTakesAGivenReason) {
  CATFaultScope armed(2, EROFS);
  EXPECT_EQ(CATWriteFileSafely(m_dir.File("a").c_str(), "one", 3), CATLibSuccess);
  errno = 0;
  EXPECT_EQ(CATFCopy(m_dir.File("a").c_str(), m_dir.File("b").c_str(), 1), E_FAIL);
  EXPECT_EQ(errno, EROFS);
  EXPECT_EQ(CATFaultFiredPoint(), CATFaultCopyFile);
  // Only the armed call fails; the ones after it run.
  EXPECT_EQ(CATFCopy(m_dir.File("a").c_str(), m_dir.File("b").c_str(), 1), S_OK);
  EXPECT_EQ(ReadTextFile(m_dir.File("b")), "one");
  EXPECT_EQ(CATFaultCallsSeen(), 3);
}

// A full disk: every write and copy fails with ENOSPC until the switch is disarmed, and leaves
// the folder as it was; the other calls run.
TEST_F(FaultSwitch, AFilledDiskFailsEveryWriteAndCopyUntilDisarmed) {
  CATFaultFillDisk();
  for (int round = 0; round < 2; ++round) {
    for (const GuardedCall& call : kGuardedCalls) {
      if (call.point == CATFaultRunProcess) continue;  // starts a program; see the loop below
      SCOPED_TRACE(std::string(call.name) + " round " + std::to_string(round));
      ASSERT_TRUE(WriteTextFile(m_dir.File("a"), "old"));
      const std::string before = State();
      std::string error;
      errno = 0;
      const bool full = call.point == CATFaultWriteFile || call.point == CATFaultCopyFile;
      EXPECT_EQ(call.run(m_dir, &error), !full) << error;
      if (full) {
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_EQ(State(), before);
      }
      std::remove(m_dir.File("b").c_str());
    }
  }
  EXPECT_TRUE(CATFaultFired());
  CATFaultDisarm();
  EXPECT_EQ(CATWriteFileSafely(m_dir.File("a").c_str(), "new", 3), CATLibSuccess);
  EXPECT_EQ(ReadTextFile(m_dir.File("a")), "new");
}

}  // namespace
