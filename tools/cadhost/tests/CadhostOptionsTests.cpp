// The add-in's options page in the host's Tools/Options dialog, driven by a session script
// with a golden printout (QKTUI/scripttests/options).
#include <gtest/gtest.h>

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

}  // namespace
