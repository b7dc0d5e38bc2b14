// The model box of a product shown in a product window: the host shows each product's recorded
// box placed where the product sits, and the visualization utilities measure that.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIMovable.h"
#include "CATMathBox.h"
#include "CATMathTransformation.h"
#include "CATVisManager.h"
#include "QKTVisUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTPsnUpdateFixture.h"

namespace {

class ModelBoxInProductWindowTest : public TSTPsnUpdateTest {
 protected:
  void TearDown() override {
    CATFrmLayout::DeleteLayout();
    CATVisManager::Reset();
    TSTPsnUpdateTest::TearDown();
  }
  TSTFrameScope m_frame;
};

TEST_F(ModelBoxInProductWindowTest, MeasuresTheShownBoxOfAnInstanceWherePlaced) {
  Write("Asm.CATProduct",
        "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
        " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\""
        "           position=\"0 -1 0 1 0 0 0 0 1 10 20 30\"/>"
        " <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
        " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
        "</Product></Document>");
  Write("Bolt.CATPart",
        "<Document type=\"CATPart\"><Product partNumber=\"BOLT\" box=\"-1 1 -2 2 0 40\"/></Document>");
  Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
  CATDocument* pDoc = Open("Asm.CATProduct");
  ASSERT_NE(nullptr, pDoc);
  CATFrmEditor* pEditor = CATFrmEditor::GetEditorOf(pDoc);
  ASSERT_NE(nullptr, pEditor);
  CATFrmWindow* pWindow = pEditor->CreateDefaultWindow();
  ASSERT_NE(nullptr, pWindow);
  CATIProduct_var spRoot = Root(pDoc);

  struct Row {
    const char* instance;
    CATMathBox expected;
  } rows[] = {
      // Turned a quarter about z, then moved: x spans the turned y range.
      {"Bolt.1", CATMathBox(8, 12, 19, 21, 30, 70)},
      {"Bolt.2", CATMathBox(-1, 1, -2, 2, 0, 40)},
  };
  for (const Row& r : rows) {
    CATMathBox box(9, 9, 9, 9, 9, 9);
    const HRESULT hr = QKTVisUtil::GetModelBoundingBox(Child(spRoot, r.instance), pWindow, pEditor, &box);
    ASSERT_EQ(S_OK, hr) << r.instance << AttachedMessage(hr);
    EXPECT_EQ(r.expected, box) << r.instance;
  }

  // A product moved after it was shown is measured where it now sits.
  CATIMovable_var spMovable(Child(spRoot, "Bolt.2"));
  ASSERT_TRUE(!!spMovable);
  const double coef[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0};
  int mode = 0;
  ASSERT_EQ(S_OK, spMovable->SetPosition(CATMathTransformation(coef), NULL_var, mode));
  CATMathBox moved;
  HRESULT hr = QKTVisUtil::GetModelBoundingBox(Child(spRoot, "Bolt.2"), pWindow, pEditor, &moved);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(CATMathBox(99, 101, -2, 2, 0, 40), moved);

  // Nothing recorded to show, and the window's root product: no box.
  CATMathBox box;
  EXPECT_THAT(QKTVisUtil::GetModelBoundingBox(Child(spRoot, "Nut.1"), pWindow, pEditor, &box), IsPlainFailure());
  EXPECT_THAT(QKTVisUtil::GetModelBoundingBox(spRoot, pWindow, pEditor, &box), IsPlainFailure());
}

}  // namespace
