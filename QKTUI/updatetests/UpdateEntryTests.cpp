// The start of an update run: what Execute does with the documents it collects below an update
// root, before any upload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgUtility.h"
#include "QKTGlobVarsUtil.h"
#include "TSTShownBoxes.h"
#include "TSTUpdateUISeam.h"
#include "UpdateTestSupport.h"

namespace {

class UpdateEntryTest : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    UseSystem("Aras");
    TSTPsnWorld::Part("ASM").m_Type = "CATProduct";
  }
  // The part's document changed; its CATIA-file node is in the PDM, editable or read-only.
  void Changed(const char* iPartNumber, const char* iEditAllowed) {
    TSTPsnWorld::Part(iPartNumber).m_bDirty = true;
    if (iEditAllowed)
      TSTPsnWorld::Part(iPartNumber).m_spFile =
          TSTGraphObj::Create(std::string("K-") + iPartNumber, "PartDoc", {{"QktIsEditAllowed", iEditAllowed}});
  }
};

// Nothing to write back, only read-only documents, or the user declines the read-only question:
// one box or question, no dialog, the run ends and the duplicate of a duplicate command is
// forgotten. Otherwise the update-parameters dialog opens for the run (titled by the update
// type) and the run waits for it.
TEST_F(UpdateEntryTest, ExecuteEndsTheRunOrHandsItToTheDialog) {
  struct Row {
    const char* name;
    const char* bolt;  // BOLT changed: "true" editable, "false" read-only, "" unchanged
    const char* nut;
    int type;
    std::vector<int> answers;
    std::vector<std::string> boxes;
    std::vector<std::string> seamCalls;
    std::string title;
    bool ended;
  };
  const Row rows[] = {
      {"nothing changed", "", "", 1, {}, {"1022"}, {}, "", true},
      {"only read-only documents", "false", "", 1, {}, {"1069"}, {}, "", true},
      {"writable document, Update PDM", "true", "", 1, {}, {}, {"ShowUpdateParamsDialog"}, "Update PDM", false},
      {"writable document, Synchronize", "true", "", 3, {}, {}, {"ShowUpdateParamsDialog"}, "Synchronize", false},
      {"read-only question declined", "true", "false", 1, {CATDlgNfyAnswerNo}, {"Question"}, {}, "", true},
      {"read-only question accepted", "true", "false", 1, {CATDlgNfyAnswerYes}, {"Question"},
       {"ShowUpdateParamsDialog"}, "Update PDM", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSTPsnWorld::Reset();
    TSTPsnWorld::Part("ASM").m_Type = "CATProduct";
    if (*row.bolt) Changed("BOLT", row.bolt);
    if (*row.nut) Changed("NUT", row.nut);
    CATDialogDriver::Reset();
    for (int answer : row.answers) CATDialogDriver::QueueAnswer(answer);
    TSTUpdateUISeamScope seam;
    const QKTIPdmNode_var spSource = TSTGraphObj::Create("K-SRC", "Part");
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(spSource, spSource, TRUE));

    QKTUpdatePdmArgument argument;
    argument.m_UpdateType = row.type;
    QKTUpdateRunHandle spRun;
    const HRESULT hr = QKTUpdateRun::Start(&argument, m_spAsm, TRUE, TRUE, &spRun);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_TRUE(spRun != nullptr);
    EXPECT_EQ(TSTShownBoxIds(), row.boxes);
    EXPECT_EQ(tstupdateui::g_Calls, row.seamCalls);
    EXPECT_EQ(tstupdateui::g_Title.StdString(), row.title);
    EXPECT_EQ(bool(spRun->IsEnded()), row.ended);
    if (!row.ended) {
      EXPECT_TRUE(tstupdateui::g_Run == spRun);
    }
    QKTIPdmNode_var spPart, spFile, spTarget;
    unsigned char bDelete = FALSE;
    QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spPart, &spFile, &spTarget, &bDelete);
    EXPECT_EQ(!spPart, row.ended);
  }
}

// The run handed to the dialog refuses the dialog's update once it has ended meanwhile (another
// way out of the run), with one message and nothing sent.
TEST_F(UpdateEntryTest, DialogOfAnEndedRunIsRefused) {
  Changed("BOLT", "true");
  TSTUpdateUISeamScope seam;
  QKTUpdateRunHandle spRun;
  ASSERT_EQ(S_OK, QKTUpdateRun::Start(NULL, m_spAsm, TRUE, TRUE, &spRun));
  ASSERT_EQ(tstupdateui::g_Calls, std::vector<std::string>{"ShowUpdateParamsDialog"});
  spRun->End();
  spRun.reset();
  EXPECT_THAT(tstupdateui::PressUpdate(), FailsWithMessageId("QKTUpdateRun.RunEnded_1350"));
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
}

}  // namespace
