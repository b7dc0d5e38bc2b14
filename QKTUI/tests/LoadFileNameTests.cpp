// Whether CATIA gave a document created by a load a name that lost its part number: the file
// name (without extension) is the part number, ignoring case, or begins with it; anything else
// counts as changed and is named in the information list as the name the file should have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "CATApplicationFrame.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTDocUtil.h"
#include "QKTLoadStructureCmd.h"
#include "QKTProcessTest.h"
#include "TSTGlobalOnFrame.h"

namespace {

class LoadFileNameTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    CATApplicationFrame::CreateFrame();
  }
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }
  // The root product of a part document of that file name, carrying the part number.
  CATIProduct_var Product(const std::string& iFileName, const std::string& iPartNumber) {
    const std::string path = m_Folder.File(iFileName);
    EXPECT_TRUE(WriteTextFile(path, "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"" + iPartNumber +
                                        "\"/></Document>"));
    CATDocument* pDocument = nullptr;
    EXPECT_EQ(CATDocumentServices::OpenDocument(path.c_str(), pDocument), S_OK);
    CATIProduct_var spProduct;
    if (pDocument) {
      EXPECT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spProduct), S_OK);
    }
    return spProduct;
  }
  TempFolder m_Folder;
};

TEST_F(LoadFileNameTest, ANameThatLostItsPartNumberCountsAsChanged) {
  struct Row {
    const char* file;
    const char* partNumber;
    bool changed;
  };
  const Row rows[] = {
      {"ABC-123_v2.CATPart", "ABC-123", false},  // begins with the part number
      {"ABC-123.CATPart", "ABC-123", false},     // is the part number
      {"abc-123x.CATPart", "ABC-123X", false},   // is it, but for the case
      {"X_ABC-123.CATPart", "ABC-123", true},    // holds it, not at the start
      {"Part1.CATPart", "XYZ", true},            // does not hold it
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    TSTGlobalOnFrame::Reset();
    const CATIProduct_var spProduct = Product(row.file, row.partNumber);
    ASSERT_FALSE(!spProduct);
    unsigned char bChanged = 2;
    const HRESULT hr = QKTLoadStructureCmd::CheckIfFileNameHasBeenChangedByCATIA(spProduct, &bChanged);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(bChanged, row.changed ? 1 : 0);
    if (row.changed) {
      EXPECT_EQ(QKTLoadStructureCmd::AddMessageInvalidFileNameHasBeenChangedToInfoListDialog(spProduct), S_OK);
      EXPECT_THAT(TSTGlobalOnFrame::s_MessageLines,
                  testing::ElementsAre("QKTMessageUtil.InvalidFileNameHasBeenChangedByCATIA_1084 " +
                                       std::string(row.partNumber) + ".CATPart " + row.file));
    }
  }
}

TEST_F(LoadFileNameTest, AProductWithoutPartNumberIsABrokenPrecondition) {
  const CATIProduct_var spProduct = Product("Part1.CATPart", "");
  ASSERT_FALSE(!spProduct);
  unsigned char bChanged = 0;
  EXPECT_THAT(QKTLoadStructureCmd::CheckIfFileNameHasBeenChangedByCATIA(spProduct, &bChanged),
              IsPreconditionFailure("usPsnNodePartNumber != \"\""));
}

}  // namespace
