// The session script language through the host shell: `cadhost --script FILE [--strict]` run
// on scripts of a temporary folder, with the demo dialogs of TSTScriptDialogs loaded through a
// dictionary file of the test; each transcript is compared whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "CATProcess.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

// Runs cadhost as a child process on small scripts and compares what comes back: the exit code,
// the transcript on standard output and, for task progress and usage text, standard error. The
// fixture first sets up a folder and the environment the child inherits; a test then hands script
// text to Run, which stores it there and passes the path to RunFile. Most cases sit in tables
// whose rows are run one after another. Exit code 0 means the script ran to its end, 1 that a
// statement stopped it and 2 that the command line was refused before any statement ran.
struct ScriptRun {
  // Starts at a value none of the tests expect (they expect 0, 1 or 2), so a ScriptRun that was
  // never filled cannot pass for a real result.
  int exitCode = -1;
  std::string transcript;
  // Kept apart from the transcript because task progress is written here: mixed into standard
  // output it would break the whole-text comparisons.
  std::string errors;
};

// Each run is a new cadhost process, so open dialogs, a pending answer or an armed interrupt
// cannot reach the next run. What does last from one run to the next within a test is the files in
// m_dir and the environment variables.
class CadhostScriptTest : public QKTHostTest {
 protected:
  // Has to finish before the first run, because the child reads both variables from the
  // environment it inherits. The assertions are fatal: when the folder or the dictionary cannot be
  // made, the test body is skipped instead of failing later on every `tst-` statement.
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    std::filesystem::create_directories(m_dir.File("dico"));
    ASSERT_TRUE(WriteTextFile(m_dir.File("dico/tst.dico"), "TSTScriptDialogs CATIScriptVerbs TSTScriptDialogs\n"));
    SetEnv("CAT_DICTIONARY_PATH", m_dir.File("dico"));
    SetEnv("CAT_LIBRARY_PATH", QKT_TEST_LIBRARY_DIR);
  }

  // Writes the script into m_dir, the same folder the tests put their expected printouts in, since
  // `expect` takes plain file names of the script's folder. A second call with the same name
  // overwrites the first script, which is fine as RunFile has returned by then. The write is
  // checked with EXPECT because a fatal assertion needs a function that returns void.
  ScriptRun Run(const std::string& iScript, bool iStrict, const std::string& iName = "session.cadscript") {
    EXPECT_TRUE(WriteTextFile(m_dir.File(iName), iScript));
    return RunFile(m_dir.File(iName), iStrict);
  }

  // Takes the path as it is and writes nothing, so a test can also name a file that is absent, a
  // folder or a device, which Run could not produce.
  ScriptRun RunFile(const std::string& iPath, bool iStrict) {
    CATProcessRequest request;
    request.arguments = {CADHOST_PATH, "--script", iPath};
    if (iStrict) request.arguments.push_back("--strict");
    request.captureOutput = true;
    // One minute for the whole run; a script that waits for something that never comes should end
    // as a failed test and not hold up the suite.
    request.timeLimitMs = 60000;
    CATProcessResult result;
    EXPECT_EQ(CATRunProcess(request, &result), S_OK) << result.error;
    return ScriptRun{result.exitCode, result.stdoutText, result.stderrText};
  }

  // Holds the scripts, the dictionary and the expected printouts. The test framework builds a new
  // fixture object for each test, so files of one test are not seen by another.
  TempFolder m_dir;
};

// The demo dialog as `print dialog` shows it when it has just been opened.
const char* const kDemoPrintout =
    "CATDlgDialog \"Demo\" style 0x8000001 enabled shown buttons [OK, Apply, Close]\n"
    "  CATDlgFrame \"Fields\" cell 0,0 style 0x40001 enabled shown\n"
    "    CATDlgLabel \"User\" cell 0,0 style 0x40000 enabled shown \"User\"\n"
    "    CATDlgEditor \"user\" cell 0,1 style 0x0 enabled shown \"\"\n"
    "    CATDlgLabel \"Password\" cell 1,0 style 0x40000 enabled shown \"Password\"\n"
    "    CATDlgEditor \"password\" cell 1,1 style 0x40000 enabled shown \"****\"\n"
    "    CATDlgLabel \"State\" cell 2,0 style 0x40000 enabled shown \"State\"\n"
    "    CATDlgCombo \"state\" cell 2,1 style 0x40000 enabled shown \"\" lines [\"\", \"open\", \"closed\"] selected 0\n"
    "    CATDlgLabel \"Parts\" cell 3,0 style 0x40000 enabled shown \"Parts\"\n"
    "    CATDlgSelectorList \"parts\" cell 3,1 style 0x40000 enabled shown lines [\"bolt\", \"nut\", \"washer\"]\n"
    "    CATDlgCheckButton \"urgent\" cell 4,1 style 0x0 enabled shown \"urgent\" off\n"
    "    CATDlgFrame \"kind\" cell 5,1 style 0x40001 enabled shown\n"
    "      CATDlgRadioButton \"part\" cell 1,0 style 0x0 enabled shown \"part\" on\n"
    "      CATDlgRadioButton \"assembly\" cell 2,0 style 0x0 enabled shown \"assembly\" off\n"
    "    CATDlgMultiList \"props\" cell 6,1 style 0x80000 enabled shown columns [\"Name\", \"Value\"] rows "
    "[\"color | red\", \"mass | 2 kg\"]\n"
    "    CATDlgEditor \"locked\" cell 7,1 style 0x0 disabled shown \"\"\n"
    "  CATDlgPushButton \"Warn\" cell 1,0 style 0x0 enabled shown \"Warn\"\n"
    "  CATDlgPushButton \"Ask\" cell 2,0 style 0x0 enabled shown \"Ask\"\n";

}  // namespace

// Each statement carried out and refused, comments, variables, boxes with and without strict
// mode: the whole transcript and the exit code.
TEST_F(CadhostScriptTest, GrammarTable) {
  // A row is one complete script with the full output it must give. The transcript is a
  // std::string, unlike the other texts, because the last row joins kDemoPrintout into it at run
  // time.
  struct Row {
    const char* name;
    const char* script;
    bool strict;
    int exitCode;
    std::string transcript;
  };
  const Row rows[] = {
      {"comments and blank lines", "# a comment\n\n   # indented\n", false, 0,
       "> # a comment\n>    # indented\n"},
      {"unknown verb stops the script", "frobnicate x\ntst-open Demo\n", false, 1,
       "> frobnicate x\nline 1: unknown verb \"frobnicate\"\n"},
      {"missing argument", "in\n", false, 1, "> in\nline 1: missing argument: in takes 1\n"},
      {"too many arguments", "tst-open Demo\nin Demo\nok now\n", false, 1,
       "> tst-open Demo\n> in Demo\n> ok now\nline 3: too many arguments: ok takes at most 0\n"},
      {"unknown dialog", "in Nowhere\n", false, 1, "> in Nowhere\nline 1: no dialog \"Nowhere\"\n"},
      {"a dialog statement before any in", "ok\n", false, 1,
       "> ok\nline 1: no dialog: name one with `in DIALOG` first\n"},
      {"set, choose, select, activate and ok",
       "tst-open Demo\nin Demo\nset user \"Jane Doe\"\nchoose state open\nselect parts bolt washer\n"
       "select props \"mass | 2 kg\"\nactivate urgent\nactivate assembly\nok\n",
       false, 0,
       "> tst-open Demo\n> in Demo\n> set user \"Jane Doe\"\n> choose state open\n[Demo] state open\n"
       "> select parts bolt washer\n> select props \"mass | 2 kg\"\n> activate urgent\n> activate assembly\n> ok\n"
       "[Demo] OK user \"Jane Doe\" password wrong state \"open\" parts \"bolt,washer\" urgent yes kind assembly "
       "props 1\n[Demo] closed\n"},
      {"a path through the frames", "tst-open Demo\nin Demo\nset Demo/Fields/user x\nactivate kind/part\n", false, 0,
       "> tst-open Demo\n> in Demo\n> set Demo/Fields/user x\n> activate kind/part\n"},
      {"set an unknown field", "tst-open Demo\nin Demo\nset nobody x\n", false, 1,
       "> tst-open Demo\n> in Demo\n> set nobody x\nline 3: no editor \"nobody\" in dialog \"Demo\"\n"},
      {"set a disabled field", "tst-open Demo\nin Demo\nset locked x\n", false, 1,
       "> tst-open Demo\n> in Demo\n> set locked x\nline 3: editor \"locked\" is disabled\n"},
      {"set a field of another kind", "tst-open Demo\nin Demo\nset state open\n", false, 1,
       "> tst-open Demo\n> in Demo\n> set state open\nline 3: no editor \"state\" in dialog \"Demo\"\n"},
      {"choose an unknown line", "tst-open Demo\nin Demo\nchoose state ajar\n", false, 1,
       "> tst-open Demo\n> in Demo\n> choose state ajar\nline 3: no line \"ajar\" in combo box \"state\"\n"},
      {"select an unknown row", "tst-open Demo\nin Demo\nselect parts bolt screw\n", false, 1,
       "> tst-open Demo\n> in Demo\n> select parts bolt screw\nline 3: no row \"screw\" in list \"parts\"\n"},
      {"activate an unknown button", "tst-open Demo\nin Demo\nactivate nothing\n", false, 1,
       "> tst-open Demo\n> in Demo\n> activate nothing\n"
       "line 3: no check or radio button \"nothing\" in dialog \"Demo\"\n"},
      {"press an unknown button", "tst-open Demo\nin Demo\npress Nope\n", false, 1,
       "> tst-open Demo\n> in Demo\n> press Nope\nline 3: no button \"Nope\" in dialog \"Demo\"\n"},
      {"apply and close", "tst-open Demo\nin Demo\napply\nclose\nset user x\n", false, 1,
       "> tst-open Demo\n> in Demo\n> apply\n[Demo] applied\n> close\n[Demo] closed\n> set user x\n"
       "line 5: no dialog \"Demo\"\n"},
      {"a dialog without that button", "tst-open Demo\nin Demo\ncancel\n", false, 1,
       "> tst-open Demo\n> in Demo\n> cancel\nline 3: dialog \"Demo\" has no Cancel button\n"},
      {"apply without an Apply button", "tst-open Box okcancel\nin Box\napply\n", false, 1,
       "> tst-open Box okcancel\n> in Box\n> apply\nline 3: dialog \"Box\" has no Apply button\n"},
      {"select without rows clears the selection", "tst-open Demo\nin Demo\nselect parts bolt\nselect parts\nok\n",
       false, 0,
       "> tst-open Demo\n> in Demo\n> select parts bolt\n> select parts\n> ok\n"
       "[Demo] OK user \"\" password wrong state \"\" parts \"\" urgent no kind part props 0\n[Demo] closed\n"},
      {"select without a list", "tst-open Demo\nin Demo\nselect\n", false, 1,
       "> tst-open Demo\n> in Demo\n> select\nline 3: missing argument: select takes 1 or more\n"},
      {"cancel", "tst-open Box okcancel\nin Box\ncancel\n", false, 0,
       "> tst-open Box okcancel\n> in Box\n> cancel\n[Box] closed\n"},
      {"close without a Close button takes the close box", "tst-open Bare none\nin Bare\nclose\n", false, 0,
       "> tst-open Bare none\n> in Bare\n> close\n[Bare] closed\n"},
      {"a box answered", "tst-open Demo\nin Demo\nanswer 1030 ok\npress Warn\n", true, 0,
       "> tst-open Demo\n> in Demo\n> answer 1030 ok\n> press Warn\n[Message box] Warning 1030\nCheck the values.\n"
       "[Answer] OK\n[Demo] the warning was answered 1\n"},
      {"a box without number answered by name", "tst-open Demo\nin Demo\nanswer Ask yes\npress Ask\n", true, 0,
       "> tst-open Demo\n> in Demo\n> answer Ask yes\n> press Ask\n[Message box] Question\nGo on?\n[Answer] Yes\n"
       "[Demo] going on\n"},
      {"a box unanswered takes its default", "tst-open Demo\nin Demo\npress Ask\n", false, 0,
       "> tst-open Demo\n> in Demo\n> press Ask\n[Message box] Question\nGo on?\n[Answer] No (default)\n"
       "[Demo] stopping\n"},
      {"a box unanswered in strict mode", "tst-open Demo\nin Demo\npress Ask\nok\n", true, 1,
       "> tst-open Demo\n> in Demo\n> press Ask\n[Message box] Question\nGo on?\n[Answer] No (default)\n"
       "[Demo] stopping\nline 3: unexpected message box \"Ask\"\n"},
      {"a box of another id", "tst-open Demo\nin Demo\nanswer 9999 ok\npress Ask\n", false, 0,
       "> tst-open Demo\n> in Demo\n> answer 9999 ok\n> press Ask\n[Message box] Question\nGo on?\n"
       "[Answer] No (default) (box Ask, the answer waits for box 9999)\n[Demo] stopping\n"},
      {"a box of another id in strict mode", "tst-open Demo\nin Demo\nanswer 9999 ok\npress Ask\n", true, 1,
       "> tst-open Demo\n> in Demo\n> answer 9999 ok\n> press Ask\n[Message box] Question\nGo on?\n"
       "[Answer] No (default) (box Ask, the answer waits for box 9999)\n[Demo] stopping\n"
       "line 4: unexpected message box \"Ask\" (the answer waits for box \"9999\")\n"},
      {"an unknown answer", "answer 1030 maybe\n", false, 1,
       "> answer 1030 maybe\nline 1: unknown answer \"maybe\" (yes, no, ok, cancel or retry)\n"},
      {"variables are used and never shown",
       "tst-open Demo\nin Demo\nset password $TST_PASSWORD\nset user \"$TST_USER and $$5\"\nok\n", false, 0,
       "> tst-open Demo\n> in Demo\n> set password $TST_PASSWORD\n> set user \"$TST_USER and $$5\"\n> ok\n"
       "[Demo] OK user \"Jane and $5\" password right state \"\" parts \"\" urgent no kind part props 0\n"
       "[Demo] closed\n"},
      {"a variable not set", "tst-open Demo\nin Demo\nset user $TST_NOT_SET\n", false, 1,
       "> tst-open Demo\n> in Demo\n> set user $TST_NOT_SET\nline 3: $TST_NOT_SET is not set\n"},
      {"a lone dollar", "in $\n", false, 1, "> in $\nline 1: a lone $ (write $$ for a dollar sign)\n"},
      {"an open quote", "in \"Demo\n", false, 1, "> in \"Demo\nline 1: a quote is not closed\n"},
      {"print an unknown kind", "print pictures\n", false, 1,
       "> print pictures\nline 1: unknown statement \"print pictures\" (print dialog, headers, toolbars, tree)\n"},
      {"print without a kind", "print\n", false, 1, "> print\nline 1: missing argument: print dialog, headers, toolbars, tree\n"},
      {"print an unknown dialog", "print dialog Nowhere\n", false, 1,
       "> print dialog Nowhere\nline 1: no dialog \"Nowhere\"\n"},
      {"expect before any printout", "expect demo.txt\n", false, 1,
       "> expect demo.txt\nline 1: nothing has been printed\n"},
      {"expect a file outside the folder", "expect ../demo.txt\n", false, 1,
       "> expect ../demo.txt\nline 1: \"../demo.txt\" is not a plain file name of the script's folder\n"},
      {"expect a missing file", "tst-open Demo\nprint dialog Demo\nexpect missing.txt\n", false, 1,
       (std::string("> tst-open Demo\n> print dialog Demo\n") + kDemoPrintout +
        "> expect missing.txt\nline 3: cannot read \"missing.txt\"\n")},
  };
  // The value holds a space and a dollar sign on purpose. It is used unquoted in `set password
  // $TST_PASSWORD`, so the row passes only if the value arrives as one argument and is not
  // searched for variables again.
  SetEnv("TST_PASSWORD", "s3 cr$t");
  SetEnv("TST_USER", "Jane");
  // Removes the variable in case the environment the tests were started from has it; otherwise the
  // row that expects "$TST_NOT_SET is not set" would depend on the machine.
  SetEnv("TST_NOT_SET", nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ScriptRun run = Run(r.script, r.strict);
    EXPECT_EQ(run.exitCode, r.exitCode) << run.transcript << run.errors;
    EXPECT_EQ(r.transcript, run.transcript);
    // Checked for every row, not only the one that uses the password, so that no message or echo
    // can give away the value of a variable.
    EXPECT_EQ(run.transcript.find("s3 cr$t"), std::string::npos);
  }
}

// `interrupt-after N` interrupts the next task that reaches N units, once; the progress of every
// task goes to standard error and ends with the task's last state.
TEST_F(CadhostScriptTest, InterruptAfterAndProgressOnStandardError) {
  // The transcript comes from standard output and lastLines from standard error. An empty
  // lastLines is a claim too: the rows with a wrong count must not write a single progress line.
  struct Row {
    const char* name;
    const char* script;
    int exitCode;
    std::string transcript;
    std::vector<std::string> lastLines;  // the last progress line of each task, in order
  };
  // The second row shows that the interrupt is used up: with `interrupt-after 2` a task of 5 units
  // stops at 2/5, and after OK it goes on to 5/5 without stopping again, although it is past 2
  // units by then.
  const Row rows[] = {
      {"interrupted once, the next task runs to its end", "interrupt-after 3\ntst-task 12\ntst-task 2\n", 0,
       "> interrupt-after 3\n> tst-task 12\n[task] interrupted at 3/12\n> tst-task 2\n[task] done 2/2\n",
       {"[tst T-1] 3/12 F-3 3 KB interrupted", "[tst T-1] 2/2 F-2 2 KB"}},
      {"a waiting task resumed by its dialog's OK runs again from where it stopped",
       "interrupt-after 2\ntst-task 5 wait\nin Resume\nok\n", 0,
       "> interrupt-after 2\n> tst-task 5 wait\n[task] interrupted at 2/5\n> in Resume\n> ok\n[task] done 5/5\n",
       {"[tst T-1] 2/5 F-2 2 KB interrupted", "[tst T-1] 5/5 F-5 3 KB"}},
      {"a waiting task dropped by Cancel", "interrupt-after 1\ntst-task 3 wait\nin Resume\ncancel\n", 0,
       "> interrupt-after 1\n> tst-task 3 wait\n[task] interrupted at 1/3\n> in Resume\n> cancel\n[task] dropped at 1/3\n",
       {"[tst T-1] 1/3 F-1 1 KB interrupted"}},
      {"a task shorter than the arm is not interrupted", "interrupt-after 5\ntst-task 4\n", 0,
       "> interrupt-after 5\n> tst-task 4\n[task] done 4/4\n", {"[tst T-1] 4/4 F-4 4 KB"}},
      {"not a number", "interrupt-after two\n", 1,
       "> interrupt-after two\nline 1: interrupt-after takes a number of units (0 or more), not 'two'\n", {}},
      {"a negative count", "interrupt-after -1\n", 1,
       "> interrupt-after -1\nline 1: interrupt-after takes a number of units (0 or more), not '-1'\n", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const ScriptRun run = Run(r.script, false);
    EXPECT_EQ(run.exitCode, r.exitCode) << run.errors;
    EXPECT_EQ(r.transcript, run.transcript);
    // A task's lines run until another range or an interrupted last line: the last line of each.
    std::vector<std::string> last;
    // The range of the previous progress line, kept for the comparison that decides whether a new
    // task has begun.
    std::string lastRange;
    std::istringstream errors(run.errors);
    std::string line;
    while (std::getline(errors, line)) {
      // Leaves out whatever else the host writes to standard error, so that only progress lines
      // are grouped.
      if (line.rfind("[tst T-1] ", 0) != 0) continue;
      const size_t slash = line.find('/');
      // The part from the slash up to the next blank: "[tst T-1] 3/12 F-3 3 KB interrupted" gives
      // "/12". The count before the slash changes from line to line within a task and so cannot
      // serve to tell tasks apart.
      const std::string range = line.substr(slash, line.find(' ', slash) - slash);
      // Needed for a resumed task, which has the same range as before: "2/5 ... interrupted" and
      // the later "5/5" both give "/5". The text " interrupted" is 12 characters long, and the
      // size is tested first because size() - 12 would wrap around on a shorter line.
      const bool ended = !last.empty() && last.back().size() >= 12 &&
                         last.back().compare(last.back().size() - 12, 12, " interrupted") == 0;
      // Neighbouring tasks with equal totals and no interruption between them would fall into one
      // entry, so a new row needs different totals to see both.
      if (last.empty() || range != lastRange || ended)
        last.push_back(line);
      else
        last.back() = line;
      lastRange = range;
    }
    EXPECT_EQ(r.lastLines, last) << run.errors;
  }
}

TEST_F(CadhostScriptTest, PrintsADialogAndExpectsItsPrintout) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("demo.txt"), kDemoPrintout));
  std::string changed = kDemoPrintout;
  changed.replace(changed.find("\"urgent\" off"), 12, "\"urgent\" on");
  ASSERT_TRUE(WriteTextFile(m_dir.File("urgent.txt"), changed));

  const ScriptRun equal = Run("tst-open Demo\nprint dialog Demo\nexpect demo.txt\n", false);
  EXPECT_EQ(equal.exitCode, 0) << equal.transcript;
  // A matching `expect` adds nothing but its own echo, which is why the whole transcript is
  // compared here.
  EXPECT_EQ(std::string("> tst-open Demo\n> print dialog Demo\n") + kDemoPrintout + "> expect demo.txt\n",
            equal.transcript);

  // `print dialog` without a name prints the dialog chosen by `in`; the first run named it
  // instead. In the output "---" marks the file's line and "+++" the printout's.
  const ScriptRun different = Run("tst-open Demo\nin Demo\nprint dialog\nexpect urgent.txt\n", true);
  EXPECT_EQ(different.exitCode, 1);
  // Only the first line where they part is shown, from each side.
  EXPECT_THAT(different.transcript,
              ::testing::EndsWith("--- urgent.txt line 11:     CATDlgCheckButton \"urgent\" cell 4,1 style 0x0 enabled shown \"urgent\" on\n"
                                  "+++ printout line 11:     CATDlgCheckButton \"urgent\" cell 4,1 style 0x0 enabled shown \"urgent\" off\n"
                                  "line 4: the printout differs from \"urgent.txt\"\n"));
  // A printout longer or shorter than the file: "(none)" on the side that ended.
  ASSERT_TRUE(WriteTextFile(m_dir.File("longer.txt"), std::string(kDemoPrintout) + "one more line\n"));
  const ScriptRun shorter = Run("tst-open Demo\nprint dialog Demo\nexpect longer.txt\n", false);
  EXPECT_EQ(shorter.exitCode, 1);
  EXPECT_THAT(shorter.transcript, ::testing::EndsWith("--- longer.txt line 19: one more line\n+++ printout line 19: (none)\n"
                                                      "line 3: the printout differs from \"longer.txt\"\n"));
  EXPECT_THAT(different.transcript, ::testing::EndsWith("line 4: the printout differs from \"urgent.txt\"\n"));
}

TEST_F(CadhostScriptTest, AScriptThatIsNotAReadableRegularFileIsAWrongArgument) {
  // A missing file, a folder (which reads as nothing) and a device that never ends: each is
  // refused at once with exit code 2, nothing run.
  std::filesystem::create_directories(m_dir.File("folder.cadscript"));
  // The folder has the usual script ending, so a check of the name alone would let it through, and
  // /dev/zero can be opened and read without end: the kind of file has to be tested before its
  // content is read.
  for (const std::string& path : {m_dir.File("absent.cadscript"), m_dir.File("folder.cadscript"), std::string("/dev/zero")}) {
    const ScriptRun run = RunFile(path, false);
    EXPECT_EQ(run.exitCode, 2) << path;
    // The whole output is compared, which also proves that no statement was echoed and so none was
    // run.
    EXPECT_EQ("cannot read the script \"" + path + "\": not a readable regular file\n", run.transcript) << path;
  }

  CATProcessRequest request;
  // Built by hand because RunFile can add no option but --strict. The absent file would give exit
  // code 2 as well, so it is the usage text on standard error that shows the unknown option was
  // what cadhost refused.
  request.arguments = {CADHOST_PATH, "--script", m_dir.File("absent.cadscript"), "--lenient"};
  request.captureOutput = true;
  request.timeLimitMs = 60000;
  CATProcessResult result;
  ASSERT_EQ(CATRunProcess(request, &result), S_OK);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_THAT(result.stderrText, ::testing::HasSubstr("--script FILE [--strict]"));
}
