// Programs started without waiting: the arguments reach the program as given, the end is
// reaped and reported once, a program that cannot start fails at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATProcess.h"
#include "QKTTestSupport.h"

namespace {

class ProcessStart : public QKTHostTest {};

TEST_F(ProcessStart, TheEndIsReapedAndReportedOnce) {
  TempFolder dir;
  ASSERT_TRUE(dir.Ok());
  const std::string out = dir.File("args.txt");
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    CATProcessStatus status;
    int exitCode;
  };
  const Row rows[] = {
      {"exit 3", {"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0\"; exit 3", out, "a b", "'q\"", ""}, CATProcessExited, 3},
      {"killed", {"/bin/sh", "-c", "kill -9 $$"}, CATProcessSignalled, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<CATProcessResult> ends;
    int pid = -1;
    std::string error;
    ASSERT_EQ(CATStartProcess(row.arguments, [&ends](const CATProcessResult& r) { ends.push_back(r); }, &pid, &error),
              S_OK)
        << error;
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(CATWaitStartedProcess(pid, 10000));
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].status, row.status);
    EXPECT_EQ(ends[0].exitCode, row.exitCode);
    EXPECT_EQ(CATReapStartedProcesses(), 0);
    EXPECT_EQ(ends.size(), 1u);
  }
  EXPECT_EQ(ReadTextFile(out), "a b|'q\"||");
  EXPECT_EQ(CATGetStartedProcessCount(), 0);
}

TEST_F(ProcessStart, TheEndOfAnEventReapsWhatHasEnded) {
  int ended = 0;
  int pid = -1;
  ASSERT_EQ(CATStartProcess({"/bin/true"}, [&ended](const CATProcessResult&) { ++ended; }, &pid), S_OK);
  for (int i = 0; i < 2000 && ended == 0; ++i) {
    CATCommand::ProcessEndOfEvent();
    if (ended == 0) usleep(5000);
  }
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(CATGetStartedProcessCount(), 0);
}

TEST_F(ProcessStart, AProgramThatCannotStartFailsWithoutACallback) {
  int ended = 0;
  std::string error;
  EXPECT_EQ(CATStartProcess({"/no/such/program"}, [&ended](const CATProcessResult&) { ++ended; }, nullptr, &error),
            E_FAIL);
  EXPECT_NE(error.find("/no/such/program"), std::string::npos) << error;
  EXPECT_EQ(CATStartProcess({}, nullptr, nullptr, &error), E_INVALIDARG);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(CATGetStartedProcessCount(), 0);
}

}  // namespace
