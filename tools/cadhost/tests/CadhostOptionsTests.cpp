// The add-in's options page in the host's Tools/Options dialog, driven by a session script
// with a golden printout (QKTUI/scripttests/options).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "CATProcess.h"
#include "TSTBuildPaths.h"
#include "CATSettingRepository.h"
#include "QKTTestSupport.h"

namespace {

class CadhostOptionsTest : public QKTHostTest {};

TEST_F(CadhostOptionsTest, ThePageIsShownChangedAndCommittedFromAScript) {
  CATProcessRequest request;
  request.arguments = {CADHOST_PATH, "--script", std::string(QKT_OPTIONS_SCRIPTS) + "/options.cadscript", "--strict"};
  request.captureOutput = true;
  request.timeLimitMs = 60000;
  CATProcessResult result;
  ASSERT_EQ(CATRunProcess(request, &result), S_OK) << result.error;
  EXPECT_EQ(result.exitCode, 0) << result.stdoutText << result.stderrText;
  // OK saved the option the click wrote.
  CATSettingRepository::ResetAll();
  int showRelations = -1;
  EXPECT_EQ(CATSettingRepository::GetRepository("QKTOptions")->ReadSetting("UseShowRelations", &showRelations, 1), 1);
  EXPECT_EQ(showRelations, 1);
}

// The settings file is damaged (a line no version writes in it) and holds an option the page does
// not show. OK on the page saves the option its click changed over what the file holds now: every
// value that can be read stays in the file, and the user reads which line could not be read and
// is gone from it (warning 2340 in the information list).
TEST_F(CadhostOptionsTest, OkOverADamagedSettingsFileKeepsTheOtherOptionsAndNamesTheLineLeftOut) {
  TempFolder folder;
  ASSERT_TRUE(folder.Ok());
  const std::string settings = folder.File("settings"), file = settings + "/QKTOptions.CATSettings";
  ASSERT_EQ(::mkdir(settings.c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(file, "CATSettings 1\nint\tBroken\t1x\nCATUnicodeString\tOtherOption\tkept\n"));
  const std::string script = folder.File("options.cadscript");
  ASSERT_TRUE(WriteTextFile(script, "options QKTPropertyPageEdt\nactivate \"Show relations\"\nok\nprint infolist\n"));
  const TSTProgramRun run = TSTRunProgram(CADHOST_PATH, {"--script", script, "--strict"}, "",
                                          {"CAT_SETTINGS_PATH=" + settings}, folder.Path(), 60);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, ::testing::HasSubstr("  Warnings:\n  The options were saved, but these lines of the settings "
                                               "file could not be read and are no longer in it: \"" + file +
                                               "\", line 2 \"int Broken 1x\"."))
      << run.output;
  EXPECT_EQ(ReadTextFile(file), "CATSettings 1\nCATUnicodeString\tOtherOption\tkept\nint\tUseShowRelations\t1\n");
}

}  // namespace
