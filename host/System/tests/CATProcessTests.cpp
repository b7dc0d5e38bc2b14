#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CATProcess.h"
#include "QKTTestSupport.h"

namespace {

CATProcessResult RunProgram(std::vector<std::string> args, bool capture = true, long long limitMs = 0,
                     const std::string& folder = std::string(), HRESULT* oRc = nullptr) {
  CATProcessRequest req;
  req.arguments = std::move(args);
  req.captureOutput = capture;
  req.timeLimitMs = limitMs;
  req.workingFolder = folder;
  CATProcessResult res;
  HRESULT rc = CATRunProcess(req, &res);
  if (oRc) *oRc = rc;
  return res;
}

TEST(ProcessTest, ArgumentsArriveUnchanged) {
  const std::vector<std::string> args = {"a b",      "\"quoted\"", "it's",    "x;rm -rf /tmp/nothing",
                                         "$HOME",    "`id`",       "*",       "",
                                         "back\\sl", "|&<>",       "é ünïcode"};
  std::vector<std::string> argv = {"printf", "%s\\n"};
  argv.insert(argv.end(), args.begin(), args.end());
  HRESULT rc;
  CATProcessResult res = RunProgram(argv, true, 0, "", &rc);
  ASSERT_EQ(S_OK, rc) << res.error;
  EXPECT_EQ(CATProcessExited, res.status);
  EXPECT_EQ(0, res.exitCode);
  std::string expected;
  for (const auto& a : args) expected += a + "\n";
  EXPECT_EQ(expected, res.stdoutText);
}

TEST(ProcessTest, ExitStatusAndStandardErrorAreReported) {
  HRESULT rc;
  CATProcessResult res = RunProgram({"sh", "-c", "echo out; echo err >&2; exit 3"}, true, 0, "", &rc);
  EXPECT_EQ(S_OK, rc);  // the program ran; its exit status says how it went
  EXPECT_EQ(CATProcessExited, res.status);
  EXPECT_EQ(3, res.exitCode);
  EXPECT_EQ("out\n", res.stdoutText);
  EXPECT_EQ("err\n", res.stderrText);
  EXPECT_TRUE(res.error.empty());
}

TEST(ProcessTest, LargeOutputDoesNotBlockTheProgram) {
  // More than a pipe buffer holds: the runner must read while it waits.
  CATProcessResult res = RunProgram({"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x"});
  EXPECT_EQ(CATProcessExited, res.status) << res.error;
  EXPECT_EQ(300000u, res.stdoutText.size());
}

TEST(ProcessTest, ProgramPastItsTimeLimitIsKilledAndReported) {
  HRESULT rc;
  CATProcessResult res = RunProgram({"sleep", "30"}, false, 200, "", &rc);
  EXPECT_EQ(E_FAIL, rc);
  EXPECT_EQ(CATProcessTimedOut, res.status);
  EXPECT_NE(std::string::npos, res.error.find("did not end within 200 ms")) << res.error;
}

TEST(ProcessTest, TimeLimitKillsTheWholeProcessGroup) {
  // A child of the program keeps the output pipe open; the run still ends at the limit.
  HRESULT rc;
  CATProcessResult res = RunProgram({"sh", "-c", "sleep 30 & echo started; exec sleep 30"}, true, 300, "", &rc);
  EXPECT_EQ(E_FAIL, rc);
  EXPECT_EQ(CATProcessTimedOut, res.status);
  EXPECT_EQ("started\n", res.stdoutText);
}

TEST(ProcessTest, TimeLimitsNearTheTopOfTheirTypeAreCapped) {
  // Such a limit used to overflow the deadline and kill the program at once.
  for (long long limitMs : {LLONG_MAX, LLONG_MAX / 1000, 9223372036855LL, CATProcessMaxTimeLimitMs + 1}) {
    HRESULT rc;
    CATProcessResult res = RunProgram({"sh", "-c", "sleep 0.1; echo done"}, true, limitMs, "", &rc);
    EXPECT_EQ(S_OK, rc) << limitMs << ": " << res.error;
    EXPECT_EQ(CATProcessExited, res.status) << limitMs;
    EXPECT_EQ("done\n", res.stdoutText) << limitMs;
  }
}

TEST(ProcessTest, CapturedOutputIsCappedAndTheProgramStillEnds) {
  CATProcessRequest req;
  req.arguments = {"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x; echo err >&2; echo tail"};
  req.captureOutput = true;
  req.captureLimitBytes = 1000;
  CATProcessResult res;
  ASSERT_EQ(S_OK, CATRunProcess(req, &res)) << res.error;
  EXPECT_EQ(CATProcessExited, res.status);
  EXPECT_EQ(std::string(1000, 'x'), res.stdoutText);
  EXPECT_TRUE(res.stdoutTruncated);
  EXPECT_EQ("err\n", res.stderrText);
  EXPECT_FALSE(res.stderrTruncated);

  // Keeping the end: the last bytes of each stream, the last line whole.
  req.arguments = {"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x >&2; echo; echo 'last line' >&2"};
  req.captureKeepsEnd = true;
  res = CATProcessResult();
  ASSERT_EQ(S_OK, CATRunProcess(req, &res)) << res.error;
  EXPECT_EQ(CATProcessExited, res.status);
  ASSERT_EQ(1000u, res.stderrText.size());
  EXPECT_EQ(std::string(990, 'x') + "last line\n", res.stderrText);
  EXPECT_TRUE(res.stderrTruncated);
  EXPECT_EQ("\n", res.stdoutText);
  EXPECT_FALSE(res.stdoutTruncated);

  // Without a limit of its own a run keeps the default.
  res = RunProgram({"head", "-c", std::to_string(CATProcessDefaultCaptureLimit + 100000), "/dev/zero"});
  EXPECT_EQ(CATProcessExited, res.status) << res.error;
  EXPECT_EQ(CATProcessDefaultCaptureLimit, res.stdoutText.size());
  EXPECT_TRUE(res.stdoutTruncated);
}

TEST(ProcessTest, DiscardedOutputGoesNowhere) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  const std::string report = folder.File("fds.txt");
  // The shell tells where its own standard output and error lead.
  CATProcessRequest req;
  req.arguments = {"sh", "-c", "a=$(readlink /proc/$$/fd/1); b=$(readlink /proc/$$/fd/2); echo \"$a $b\" > \"$0\"; echo lost; echo lost >&2", report};
  req.discardOutput = true;
  CATProcessResult res;
  ASSERT_EQ(S_OK, CATRunProcess(req, &res)) << res.error;
  EXPECT_EQ(0, res.exitCode);
  EXPECT_EQ("/dev/null /dev/null\n", ReadTextFile(report));
  EXPECT_TRUE(res.stdoutText.empty());
  EXPECT_TRUE(res.stderrText.empty());
}

TEST(ProcessTest, MissingProgramGivesClearError) {
  struct Case {
    std::string program;
    std::string expected;
  } cases[] = {{"qkt-no-such-program-here", "program not found"},
               {"/nonexistent/folder/prog", "program not found"},
               {"/dev/null", "Permission denied"}};
  for (const auto& c : cases) {
    HRESULT rc;
    CATProcessResult res = RunProgram({c.program, "x"}, true, 0, "", &rc);
    EXPECT_EQ(E_FAIL, rc) << c.program;
    EXPECT_EQ(CATProcessNotStarted, res.status) << c.program;
    EXPECT_NE(std::string::npos, res.error.find(c.program)) << res.error;
    EXPECT_NE(std::string::npos, res.error.find(c.expected)) << res.error;
  }
}

TEST(ProcessTest, EmptyArgumentVectorOrResultIsRefused) {
  CATProcessRequest req;
  CATProcessResult res;
  EXPECT_EQ(E_INVALIDARG, CATRunProcess(req, &res));
  req.arguments = {"true"};
  EXPECT_EQ(E_INVALIDARG, CATRunProcess(req, nullptr));
}

TEST(ProcessTest, WorkingFolderIsUsed) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  const std::string& dir = folder.Path();
  CATProcessResult res = RunProgram({"pwd"}, true, 0, dir);
  EXPECT_EQ(CATProcessExited, res.status) << res.error;
  EXPECT_EQ(std::filesystem::canonical(dir).string() + "\n", res.stdoutText);

  res = RunProgram({"pwd"}, true, 0, dir + "/missing");
  EXPECT_EQ(CATProcessNotStarted, res.status);
  EXPECT_NE(std::string::npos, res.error.find("working folder")) << res.error;
}

TEST(ProcessTest, SignalledProgramIsAFailure) {
  HRESULT rc;
  CATProcessResult res = RunProgram({"sh", "-c", "kill -TERM $$"}, true, 0, "", &rc);
  EXPECT_EQ(E_FAIL, rc);
  EXPECT_EQ(CATProcessSignalled, res.status);
  EXPECT_EQ(15, res.signal);
}

TEST(ProcessTest, AFileSizeLimitBoundsEveryFileTheProgramWrites) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  struct Case {
    const char* what;
    long long limit;
    int bytes;  // written by the program
  } cases[] = {
      {"no limit", -1, 100000},
      {"under the limit", 5000, 4000},
      {"at the limit", 4096, 4096},
      {"over the limit", 1000, 100000},
      {"a limit of nothing", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)std::remove(folder.File("out.bin").c_str());  // may not exist
    CATProcessRequest req;
    req.arguments = {"sh", "-c", "head -c " + std::to_string(c.bytes) + " /dev/zero > out.bin; echo went on"};
    req.workingFolder = folder.Path();
    req.captureOutput = true;
    req.fileSizeLimitBytes = c.limit;
    CATProcessResult res;
    EXPECT_EQ(CATRunProcess(req, &res), S_OK) << res.error;
    EXPECT_EQ(res.stdoutText, "went on\n");  // output and working folder as without a limit
    const long long written = static_cast<long long>(ReadTextFile(folder.File("out.bin")).size());
    if (c.limit < 0 || c.bytes <= c.limit) {
      EXPECT_EQ(written, c.bytes);
    } else {
      EXPECT_LE(written, c.limit);
    }
  }
  CATProcessRequest req;
  req.arguments = {"qkt-no-such-program"};
  req.fileSizeLimitBytes = 10;
  CATProcessResult res;
  EXPECT_EQ(CATRunProcess(req, &res), E_FAIL);
  EXPECT_EQ(res.status, CATProcessNotStarted);
  EXPECT_NE(res.error.find("program not found"), std::string::npos) << res.error;
}

// A text handed over through the program's standard input: a pipe it inherits, with no name in
// any folder. The program reads it whole, as its input or as the file "/dev/fd/0", however long
// (more than a pipe holds at once), whether it was started by spawn or forked for a file-size
// limit; the pipe is the user's only; a program that never reads it, or reads only a part and
// goes, ends its run as usual (no wait, no broken-pipe signal for this process). Without the
// hand-over the program reads nothing.
TEST(ProcessTest, ATextHandedOverThroughTheProgramsInputIsReadWholeAndHasNoName) {
  std::string longText;
  for (int i = 0; longText.size() < 200000; ++i) longText += "line " + std::to_string(i) + "\n";
  const std::string xml = "<credentials><password>p&lt;</password></credentials>";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string text;
    std::string output;  // what the program writes
    bool handOver;
  } cases[] = {
      {"read whole as its input", {"cat"}, xml, xml, true},
      {"read whole as /dev/fd/0", {"cat", "/dev/fd/0"}, xml, xml, true},
      {"longer than the pipe holds", {"cat", "/dev/fd/0"}, longText, longText, true},
      {"a pipe of the user's only", {"sh", "-c", "stat -L -c '%F %a' /dev/fd/0"}, xml, "fifo 600\n", true},
      {"never read", {"sh", "-c", "echo ran"}, longText, "ran\n", true},
      {"read in part", {"sh", "-c", "head -c 3; echo"}, longText, "lin\n", true},
      {"an empty text", {"cat"}, "", "", true},
      {"no hand-over", {"cat"}, "secret", "", false},
  };
  for (long long limit : {-1LL, 1LL << 30}) {  // spawned, and forked for the file-size limit
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (limit < 0 ? " (spawned)" : " (forked)"));
      CATProcessRequest req;
      req.arguments = c.arguments;
      req.captureOutput = true;
      req.captureLimitBytes = 1 << 20;
      req.timeLimitMs = 60000;
      req.fileSizeLimitBytes = limit;
      req.handOverInput = c.handOver;
      req.handOverText = c.text;
      CATProcessResult res;
      EXPECT_EQ(CATRunProcess(req, &res), S_OK) << res.error;
      EXPECT_EQ(res.status, CATProcessExited);
      EXPECT_EQ(res.exitCode, 0) << res.stderrText;
      EXPECT_TRUE(res.stdoutText == c.output) << res.stdoutText.substr(0, 100);
    }
  }
}

// A descriptor named for the program stays open in it under its number (a lock it holds for this
// process, say), however the program is started; this process's other descriptors, opened
// close-on-exec, do not reach it.
TEST(ProcessTest, TheDescriptorNamedIsInheritedAndNoOther) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  ASSERT_TRUE(WriteTextFile(folder.File("held"), "held"));
  ASSERT_TRUE(WriteTextFile(folder.File("other"), "other"));
  const int held = ::open(folder.File("held").c_str(), O_RDONLY | O_CLOEXEC);
  const int other = ::open(folder.File("other").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 3);
  ASSERT_GE(other, 3);
  for (long long limit : {-1LL, 1LL << 30}) {  // spawned, and forked for the file-size limit
    for (const bool bNamed : {true, false}) {
      SCOPED_TRACE(std::string(bNamed ? "named" : "not named") + (limit < 0 ? " (spawned)" : " (forked)"));
      CATProcessRequest req;
      // Read through /dev/fd/N (opened anew, at its start): the descriptor's own offset is shared.
      const std::string readHeld = "cat /dev/fd/" + std::to_string(held), readOther = "cat /dev/fd/" + std::to_string(other);
      req.arguments = {"sh", "-c", readHeld + " 2>/dev/null; echo; " + readOther + " 2>/dev/null; echo"};
      req.captureOutput = true;
      req.timeLimitMs = 60000;
      req.fileSizeLimitBytes = limit;
      if (bNamed) req.inheritedDescriptor = held;
      CATProcessResult res;
      EXPECT_EQ(CATRunProcess(req, &res), S_OK) << res.error;
      EXPECT_EQ(res.stdoutText, bNamed ? "held\n\n" : "\n\n");
      // This process's descriptor keeps its flag.
      EXPECT_EQ(::fcntl(held, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    }
  }
  (void)::close(held);
  (void)::close(other);
}

// A secret this process was given through its environment reaches no program it starts, by
// whichever way the program is started; every other variable does.
class ProgramEnvironmentTest : public QKTHostTest {};

TEST_F(ProgramEnvironmentTest, WithheldVariablesReachNoStartedProgram) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  SetEnv("TST_SECRET_A", "s3cret value");
  SetEnv("TST_SECRET_B", "s3cret value");
  SetEnv("TST_OTHER", "s3cret value and more");
  SetEnv("TST_PLAIN", "plain");
  CATWithholdFromProgramEnvironment("s3cret value");
  CATWithholdFromProgramEnvironment("");  // withholds nothing
  const std::string expected = "TST_OTHER=s3cret value and more\nTST_PLAIN=plain\n";
  const std::string listVariables = "env | grep '^TST_' | sort";
  for (long long limit : {-1LL, 1000000LL}) {  // spawned, and forked for the file-size limit
    CATProcessRequest req;
    req.arguments = {"sh", "-c", listVariables};
    req.captureOutput = true;
    req.fileSizeLimitBytes = limit;
    CATProcessResult res;
    ASSERT_EQ(CATRunProcess(req, &res), S_OK) << res.error;
    EXPECT_EQ(res.stdoutText, expected) << "file-size limit " << limit;
  }
  int pid = 0;
  ASSERT_EQ(CATStartProcess({"sh", "-c", listVariables + " > '" + folder.File("env.txt") + "'"}, nullptr, &pid), S_OK);
  ASSERT_TRUE(CATWaitStartedProcess(pid, 30000));
  EXPECT_EQ(ReadTextFile(folder.File("env.txt")), expected);
  // This process keeps its own environment.
  EXPECT_STREQ(std::getenv("TST_SECRET_A"), "s3cret value");
}

TEST(SplitCommandLineTest, Cases) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"dvz_zip -0 -q -j", {"dvz_zip", "-0", "-q", "-j"}},
      {"  a   b  ", {"a", "b"}},
      {"\"C:\\Program Files\\x.exe\" -q", {"C:\\Program Files\\x.exe", "-q"}},
      {"prog 'single quoted' x", {"prog", "single quoted", "x"}},
      {"prog \"say \\\"hi\\\"\"", {"prog", "say \"hi\""}},
      {"prog \"a\\\\b\" c\\d", {"prog", "a\\b", "c\\d"}},
      {"prog \"\" ''", {"prog", "", ""}},
      {"pre\"mid dle\"post", {"premid dlepost"}},
      {"a;b | c", {"a;b", "|", "c"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"stale"};
    std::string error;
    HRESULT rc = CATSplitCommandLine(c.line, &words, &error);
    EXPECT_EQ(S_OK, rc) << c.line << " " << error;
    EXPECT_EQ(c.words, words) << c.line;
  }
}

TEST(SplitCommandLineTest, UnclosedQuoteIsAnError) {
  for (const char* line : {"prog \"open", "prog 'open", "prog \"a\\\""}) {
    std::vector<std::string> words = {"stale"};
    std::string error;
    EXPECT_EQ(E_FAIL, CATSplitCommandLine(line, &words, &error)) << line;
    EXPECT_TRUE(words.empty());
    EXPECT_NE(std::string::npos, error.find("unclosed quote")) << line;
  }
  EXPECT_EQ(E_INVALIDARG, CATSplitCommandLine("x", nullptr));
}

}  // namespace
