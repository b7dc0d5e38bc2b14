// External command runner and UTC time conversion.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QKTProcessTest.h"
#include "QKTSystemUtil.h"
#include "QKTTimeUtil.h"

namespace {

// Starts real programs through QKTSystemUtil and checks the exit code, the result, the error
// message and the output, then checks the conversion of broken-down UTC time to seconds. The tests
// that write files do so in the fixture's temporary folder and read or look for them after the
// call. Exit codes start with values the programs do not return, such as 77, which shows whether a
// call has written them. The time tests need no folder and use no fixture.
class SystemUtilTest : public QKTProcessTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }
  TempFolder m_folder;
  // Members are initialized in the order of their declaration, so this one must stay below
  // m_folder, whose path it reads.
  const std::string m_dir = m_folder.Path();
};

// A nonzero exit code makes the result a failure, yet the code still reaches the caller. A program
// ended by a signal reports 128 plus the signal number, so SIGTERM gives 143.
TEST_F(SystemUtilTest, ExitCodes) {
  struct Case {
    const char* commandLine;
    unsigned int exitCode;
  } cases[] = {
      {"true", 0},
      {"sh -c 'exit 3'", 3},
      {"sh -c \"exit 5\"", 5},
      {"sh -c 'exit\n 4'", 4},  // the line feed is removed: "exit 4"
      {"sh -c 'kill -TERM $$'", 128 + 15},
  };
  for (const Case& c : cases) {
    unsigned int exitCode = 999;
    HRESULT hr = QKTSystemUtil::SystemCall(c.commandLine, &exitCode, 0);
    EXPECT_EQ(c.exitCode, exitCode) << c.commandLine;
    if (c.exitCode == 0)
      EXPECT_EQ(S_OK, hr);
    else
      EXPECT_THAT(hr, IsPlainFailure()) << c.commandLine;
  }
}

TEST_F(SystemUtilTest, ArgumentsArriveUnchanged) {
  const std::string out = m_dir + "/out file.txt";
  const std::string data = "a b; rm -rf x | y 'q' \"dq\" $HOME `id` \\ *";
  CATListValCATUnicodeString args;
  // After the script, the second "sh" becomes $0, data becomes $1 and the output path $2. The
  // script writes $1 without a line feed, so the file must equal data exactly; any further shell
  // reading on the way would change the quotes, $HOME or the backquotes.
  for (const std::string& a : {std::string("sh"), std::string("-c"), std::string("printf '%s' \"$1\" > \"$2\""),
                               std::string("sh"), data, out})
    args.Append(CATUnicodeString(a));
  unsigned int exitCode = 999;
  EXPECT_EQ(S_OK, QKTSystemUtil::SystemCall(args, &exitCode, 0));
  EXPECT_EQ(0u, exitCode);
  EXPECT_EQ(data, ReadTextFile(out));
}

TEST_F(SystemUtilTest, ProgramsThatCannotStart) {
  // An empty or blank command line and an unclosed quote give the same message as an unknown
  // program, and the exit code stays untouched.
  for (const char* commandLine : {"qkt-no-such-program --flag", "", "   ", "prog 'unclosed"}) {
    unsigned int exitCode = 77;
    HRESULT hr = QKTSystemUtil::SystemCall(commandLine, &exitCode, 0);
    EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.ProcessCreationFailed_1105")) << commandLine;
    EXPECT_EQ(77u, exitCode);
  }
}

TEST_F(SystemUtilTest, TimeLimitStopsTheProgram) {
  unsigned int exitCode = 77;
  HRESULT hr = QKTSystemUtil::SystemCall("sleep 30", &exitCode, 0, 1);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.ProcessTimeLimitReached_1151"));
  // The message names the program without its arguments, followed by the limit.
  EXPECT_EQ("sleep", AttachedParameter(hr, 0));
  EXPECT_EQ("1", AttachedParameter(hr, 1));
  EXPECT_EQ(77u, exitCode);
}

TEST_F(SystemUtilTest, MissingExitCodeStartsNothing) {
  const std::string marker = m_dir + "/marker";
  HRESULT hr = QKTSystemUtil::SystemCall(CATUnicodeString("touch " + marker), nullptr, 0);
  EXPECT_THAT(hr, IsPreconditionFailure("pExitCode != NULL"));
  CATListValCATUnicodeString args({"touch", CATUnicodeString(marker)});
  hr = QKTSystemUtil::SystemCall(args, nullptr, 1);
  EXPECT_THAT(hr, IsPreconditionFailure("pExitCode != NULL"));
  // Checked after both overloads: had either started its program before testing the pointer, the
  // marker would exist.
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The reason a program gives is the last line it wrote to its standard error, however much it
// wrote before: a short output, and one of 6000 lines (far past what is kept of it).
TEST_F(SystemUtilTest, TheLastLineOfTheErrorOutputIsTheReason) {
  // The second script writes 112890 bytes of progress lines, then the reason, an empty line and a
  // line of two blanks. Lines without visible text are skipped, so the reason still counts as the
  // last line.
  struct Case {
    const char* script;
    const char* lastLine;
  } cases[] = {
      {"echo first >&2; echo 'the reason' >&2; exit 2", "the reason"},
      {"i=0; while [ $i -lt 6000 ]; do echo \"progress line $i\" >&2; i=$((i+1)); done; "
       "echo 'cannot write the archive: disk full' >&2; printf '\\n  \\n' >&2; exit 2",
       "cannot write the archive: disk full"},
  };
  for (const Case& c : cases) {
    CATListValCATUnicodeString args({"sh", "-c", c.script});
    unsigned int exitCode = 0;
    CATUnicodeString usLastLine("stale");
    EXPECT_THAT(QKTSystemUtil::SystemCall(args, &exitCode, 0, 0, &usLastLine), IsPlainFailure()) << c.script;
    EXPECT_EQ(2u, exitCode);
    EXPECT_EQ(std::string(c.lastLine), usLastLine.StdString()) << c.script;
  }
}

TEST_F(SystemUtilTest, OutputIsShownOnlyWithAConsole) {
  unsigned int exitCode = 0;
  // The capture redirects the standard output descriptor itself, so it also catches what child
  // processes write there.
  testing::internal::CaptureStdout();
  QKTSystemUtil::SystemCall("echo hidden-output", &exitCode, 0);
  QKTSystemUtil::SystemCall("echo shown-output", &exitCode, 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string::npos, out.find("hidden-output")) << out;
  EXPECT_NE(std::string::npos, out.find("shown-output")) << out;
}

TEST_F(SystemUtilTest, SplitCommandLine) {
  CATListValCATUnicodeString words({"stale"});
  EXPECT_EQ(S_OK, QKTSystemUtil::SplitCommandLine("dvz_unzip -o -j -q -d \"C:\\My Files\"", &words));
  // The quotes hold the path together as one word and are dropped; the backslash inside them
  // stays.
  EXPECT_EQ(CATListValCATUnicodeString({"dvz_unzip", "-o", "-j", "-q", "-d", "C:\\My Files"}), words);
  EXPECT_THAT(QKTSystemUtil::SplitCommandLine("a \"b", &words),
              FailsWithMessageId("QKTMessageUtil.CommandLineUnreadable_1261"));
  EXPECT_THAT(QKTSystemUtil::SplitCommandLine("a", nullptr), IsPreconditionFailure("pWords != NULL"));
}

// Takes the fields as struct tm counts them: years from 1900, months from 0. Nothing is normalized
// here, so out-of-range values reach the conversion as given.
struct tm MakeTm(int iYear, int iMon, int iDay, int iHour = 0, int iMin = 0, int iSec = 0) {
  struct tm t = {};
  t.tm_year = iYear;
  t.tm_mon = iMon;
  t.tm_mday = iDay;
  t.tm_hour = iHour;
  t.tm_min = iMin;
  t.tm_sec = iSec;
  t.tm_wday = 6;  // never read
  t.tm_yday = 300;
  t.tm_isdst = 1;
  return t;
}

TEST(TimeUtilTest, MkgmtimeCases) {
  // The year 2100 has no 29 February, so its 1 March is day 59 counted from 0. The case of
  // 2147483648 seconds is 2^31, one more than a signed 32-bit number holds.
  struct Case {
    struct tm t;
    CATLONG64 seconds;
  } cases[] = {
      {MakeTm(70, 0, 1), 0LL},
      {MakeTm(100, 0, 1), 946684800LL},
      {MakeTm(124, 1, 29, 12), 1709208000LL},
      {MakeTm(200, 2, 1), 4107542400LL},
      {MakeTm(123, 12, 1), 1704067200LL},  // month 12: January of the next year
      {MakeTm(124, -1, 1), 1701388800LL},  // month -1: December of the year before
      {MakeTm(138, 0, 19, 3, 14, 8), 2147483648LL},
      {MakeTm(124, 2, 0), 1709164800LL},     // day 0: the last day of February
      {MakeTm(123, 11, 31, 24), 1704067200LL},  // hour 24: midnight of the next day
  };
  for (const Case& c : cases) {
    struct tm copy = c.t;
    EXPECT_EQ(c.seconds, QKTTimeUtil::mkgmtime(&copy)) << c.t.tm_year << "-" << c.t.tm_mon << "-" << c.t.tm_mday;
    EXPECT_EQ(0, std::memcmp(&copy, &c.t, sizeof copy));  // not changed
  }
}

TEST(TimeUtilTest, MkgmtimeIsTheInverseOfGmtime) {
  // The step is 114 days, 7:29:03, so date and time of day both shift each round. The range runs
  // into 2103, past the leap year 2000 and the common year 2100.
  for (time_t s = 0; s < 4200000000LL; s += 9876543) {
    struct tm broken;
    ASSERT_NE(nullptr, gmtime_r(&s, &broken));
    EXPECT_EQ(static_cast<CATLONG64>(s), QKTTimeUtil::mkgmtime(&broken));
  }
}

TEST(TimeUtilTest, NullTimeIsAnAssertion) {
  CATLONG64 result = QKTTimeUtil::mkgmtime(nullptr);
  // A failure comes back as a negative number of seconds that carries the HRESULT, which the cast
  // below recovers.
  EXPECT_LT(result, 0);
  EXPECT_THAT(static_cast<HRESULT>(result), IsPreconditionFailure("t != NULL"));
  CATReleaseErrorPool();
}

}  // namespace
