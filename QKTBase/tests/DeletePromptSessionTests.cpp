// The deletion prompts follow the PDM session: the sentence on related CATIA files is added only
// while the session uses the BOM part structure (a missing or malformed attribute keeps it on).
#include <string>

#include <gtest/gtest.h>

#include "CATDialogDriver.h"
#include "CATListOfCATUnicodeString.h"
#include "PdmGraphTestSupport.h"
#include "QKTPromptUtil.h"

using graphtest::GraphTest;

namespace {

TEST_F(GraphTest, DeletionPromptsNameTheRelatedFilesOnlyInBomMode) {
  const std::string sentence = "\n\nThe CATIA files related to it will be deleted as well.";
  struct Case {
    const char* bom;  // nullptr: attribute missing
    bool sentence;
  } cases[] = {{"true", true}, {nullptr, true}, {"no", true}, {"false", false}};
  CATDialogDriver::SetMode(CATDialogDriver::Strict);
  for (const Case& c : cases) {
    graphtest::Attrs attrs;
    if (c.bom) attrs.push_back({"UseBomPartStructure", c.bom});
    Session(attrs);
    CATDialogDriver::Reset();
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    int answer = 0;
    ASSERT_EQ(QKTPromptUtil::ConfirmDeleteItem("Bolt", &answer, TRUE), S_OK);
    ASSERT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
    EXPECT_EQ(CATDialogDriver::GetShownBoxes()[0].message.StdString(),
              "Do you really want to delete \"Bolt\"?" + (c.sentence ? sentence : std::string()))
        << (c.bom ? c.bom : "-");
    CATDialogDriver::EndEvent();
  }
  CATDialogDriver::Reset();
  CATDialogDriver::SetMode(CATDialogDriver::Default);
}

}  // namespace
