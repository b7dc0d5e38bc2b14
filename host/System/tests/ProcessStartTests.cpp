// Programs started without waiting: the arguments reach the program as given, the end is
// reaped and reported once, a program that cannot start fails at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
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

// A text handed over to a program that is not waited for: its standard input is a pipe of its
// own (no name in any folder, the user's only) that holds the whole text, however long, read as
// its input or as the file "/dev/fd/0", also once the program reads it only after this process
// has gone on; without a hand-over the program reads nothing.
TEST_F(ProcessStart, AHandedOverTextReachesTheProgramThroughItsInputOnly) {
  TempFolder dir;
  ASSERT_TRUE(dir.Ok());
  const std::string out = dir.File("read.txt");
  std::string longText;
  for (int i = 0; longText.size() < 200000; ++i) longText += "line " + std::to_string(i) + "\n";
  const std::string xml = "<credentials><password>p&lt;w</password></credentials>";
  struct Row {
    const char* name;
    std::string script;  // run by sh with the output file as $0
    const std::string* text;
    std::string read;
  };
  const Row rows[] = {
      {"as its input", "cat > \"$0\"", &xml, xml},
      {"as /dev/fd/0, read late", "sleep 1; cat /dev/fd/0 > \"$0\"", &xml, xml},
      {"longer than a pipe holds at first", "cat /dev/fd/0 > \"$0\"", &longText, longText},
      {"a pipe of the user's only", "stat -L -c '%F %a %u' /dev/fd/0 > \"$0\"", &xml,
       "fifo 600 " + std::to_string(::getuid()) + "\n"},
      {"no hand-over", "cat > \"$0\"", nullptr, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    (void)std::remove(out.c_str());
    int pid = -1;
    std::string error;
    ASSERT_EQ(CATStartProcess({"/bin/sh", "-c", row.script, out}, nullptr, &pid, &error, row.text), S_OK) << error;
    ASSERT_TRUE(CATWaitStartedProcess(pid, 30000));
    const std::string read = ReadTextFile(out);
    EXPECT_TRUE(read == row.read) << read.substr(0, 100);
  }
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
