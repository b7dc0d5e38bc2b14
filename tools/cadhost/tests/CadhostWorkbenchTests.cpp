// The shell's workbench: built when a script starts, with the statements `command HEADERID`,
// `print toolbars` and `print headers`, run through `cadhost --script FILE`.
#include <gtest/gtest.h>

#include <string>

#include "CATProcess.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"
#include "TSTSchema.h"

namespace {

// Runs the host program as a child process on short scripts and compares its printout and exit
// code with a table of expectations. SetUp puts a small schema in a temporary folder and points
// environment variables at it. This has to come before Run, whose request carries only arguments,
// an output flag and a time limit. Run writes the script into the same folder, starts the program
// and hands back what it printed. The test goes through its rows with one fixture, so they share
// the folder and the schema.
class CadhostWorkbenchTest : public QKTHostTest {
 protected:
  void SetUp() override {
    // A fatal failure here makes googletest skip the test body, so no script runs without its
    // folder.
    ASSERT_TRUE(m_dir.Ok());
    // The removed icons show up in the "toolbars" row: the Synchronize starter must be missing
    // there, while the dynamic actions starter is still expected.
    const std::string schema = tst::TestSchema(tst::StdSchemaHead(), R"(<form name="Login"/>
    <object name="Doc" displayName="D" icon="d"><action name="Create"/></object>
    <removeToolbarIcons><icon name="Synchronize"/><icon name="dynamicactions"/></removeToolbarIcons>
)");
    ASSERT_TRUE(WriteTextFile(m_dir.File("schema.xml"), schema));
    SetEnv("QKT_SCHEMA_FILE", m_dir.File("schema.xml"));
    SetEnv("QKT_XMAP", m_dir.Path());
  }
  // The checks inside are EXPECT because ASSERT cannot return from a function with a result. After
  // a failed start the transcript and exit code are therefore still handed back, and the caller's
  // checks run too.
  int Run(const std::string& iScript, std::string* oTranscript) {
    EXPECT_TRUE(WriteTextFile(m_dir.File("session.cadscript"), iScript));
    CATProcessRequest request;
    request.arguments = {CADHOST_PATH, "--script", m_dir.File("session.cadscript")};
    request.captureOutput = true;
    // One minute for each script, so that a shell that hangs ends as a failure.
    request.timeLimitMs = 60000;
    CATProcessResult result;
    EXPECT_EQ(CATRunProcess(request, &result), S_OK) << result.error;
    *oTranscript = result.stdoutText;
    return result.exitCode;
  }
  TempFolder m_dir;
};

TEST_F(CadhostWorkbenchTest, StatementsOfTheWorkbench) {
  struct Row {
    const char* name;
    const char* debug;  // QKT_DEBUG, null: unset
    const char* script;
    int exitCode;
    // Each text is searched for on its own, so the order between entries is not checked. Lines
    // that must follow each other stand in one string, as the whole toolbar printout does.
    std::vector<std::string> present;
    // "unknown header" lists the echo of its second statement here, which proves that the script
    // stops at the first failure.
    std::vector<std::string> absent;
  };
  const Row rows[] = {
      {"toolbars",
       nullptr,
       "print toolbars\n",
       0,
       {"container QKTGeneralWksTlb\n"
        "  starter QKTLoginCmdStr QKTGenWksLoginCmdHdr available\n"
        "  starter QKTLogoutCmdStr QKTGenWksLogoutCmdHdr unavailable\n"
        "  starter QKTTQueryCmdStr QKTGenWksQueryCmdHdr unavailable\n"
        "  starter QKTTCreateCmdStr QKTGenWksCreateCmdHdr unavailable\n"
        "  starter QKTTRegisterCmdStr QKTGenWksRegisterCmdHdr unavailable\n"
        "  starter QKTTUpdatePdmCmdStr QKTGenWksUpdatePdmCmdHdr unavailable\n"
        "  starter QKTTRefreshCmdStr QKTGenWksRefreshCmdHdr unavailable\n"
        "  starter QKTTShowPdmStructureCmdStr QKTGenWksShowPdmStructureCmdHdr unavailable\n"
        "  starter QKTTSetSessionConfigCmdStr QKTGenWksSetSessionConfigCmdHdr unavailable\n"
        "  starter QKTTNewWindowCmdStr QKTGenWksNewWindowCmdHdr unavailable\n"
        "  starter QKTTDynamicActionsCmdStr QKTGenWksDynamicActionsCmdHdr unavailable\n"
        "  starter QKTTAboutCmdStr QKTGenWksAboutCmdHdr available\n"
        "container QKTModelWksTlb\n"
        "  starter QKTModelPropertiesCmdStr QKTModWksPropertiesCmdHdr unavailable\n"},
       {"QKTTSynchronizeCmdStr"}},
      {"headers", nullptr, "print headers\n", 0,
       {"header QKTGenWksLoginCmdHdr available\n", "header QKTGenWksCtxDuplicateDeleteCmdHdr unavailable\n",
        "header QKTModWksCheckOutCmdHdr unavailable\n"},
       {"QKTSuperDebugOnCmdHdr"}},
      {"unknown header", nullptr, "command QKTNoSuchCmdHdr\nprint headers\n", 1,
       {"line 1: no command header 'QKTNoSuchCmdHdr'\n"}, {"> print headers"}},
      {"unavailable header", nullptr, "command QKTGenWksQueryCmdHdr\n", 1,
       {"line 1: command header 'QKTGenWksQueryCmdHdr' is unavailable\n"}, {}},
      // About runs with nobody logged in: its box shows the texts of its resource file only, and
      // Close ends it; each start opens a box of its own.
      {"about", nullptr,
       "command QKTGenWksAboutCmdHdr\nprint dialog QKTAboutDialog\nin QKTAboutDialog\nclose\n"
       "print dialog QKTAboutDialog\n",
       1,
       {"CATDlgDialog \"QKTAboutDialog\" style 0x10040201 enabled shown buttons [Close]\n"
        "  CATDlgLabel \"PictureLabelId\" cell 0,0 style 0x0 enabled shown \"[PDM]\"\n"
        "  CATDlgSeparator \"SeparatorId\" cell 1,0 style 0x0 enabled shown\n"
        "  CATDlgLabel \"TextLine1LabelId\" cell 2,0 style 0x0 enabled shown \"PDM add-in for the CAD host\"\n",
        "line 5: no dialog \"QKTAboutDialog\"\n"},
       {}},
      {"two about boxes", nullptr,
       "command QKTGenWksAboutCmdHdr\ncommand QKTGenWksAboutCmdHdr\nin QKTAboutDialog\nclose\n"
       "print dialog QKTAboutDialog\n",
       0, {"> print dialog QKTAboutDialog\nCATDlgDialog \"QKTAboutDialog\""}, {}},
      // The command is found by its exported factory and activated: the headers swap.
      {"super-debug on", "ON", "command QKTSuperDebugOnCmdHdr\nprint headers\n", 0,
       {"header QKTSuperDebugOnCmdHdr unavailable\n", "header QKTSuperDebugOffCmdHdr available\n"}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Set for every row, also with null, so that a value from an earlier row or from the caller's
    // environment does not reach the next run.
    SetEnv("QKT_DEBUG", r.debug);
    std::string transcript;
    EXPECT_EQ(Run(r.script, &transcript), r.exitCode) << transcript;
    for (const std::string& text : r.present) EXPECT_NE(transcript.find(text), std::string::npos) << transcript;
    for (const std::string& text : r.absent) EXPECT_EQ(transcript.find(text), std::string::npos) << transcript;
  }
}

}  // namespace
