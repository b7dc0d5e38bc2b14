// Instance-name paths from CATIA file rep nodes up to the highest level whose document is open
// in the session, on rep trees of file objects and their relations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "QKTIRepNode.h"
#include "QKTVisUtil.h"
#include "RepTreeTestSupport.h"
#include "TSTTexts.h"

namespace {
namespace vis_util_path_tests {

using Texts = std::vector<std::string>;

// A file tree A (product) -> B (product) -> C (part), each relation with its instance name.
class InstancePathTest : public reptreetest::RepTreeTest {
 protected:
  void SetUp() override {
    reptreetest::RepTreeTest::SetUp();
    m_spA = Root(File("A", "Assembly", "A.CATProduct", {{"CatiaPartNumber", "A-PN"}}));
    m_spB = Below(m_spA, "PartDoc", File("B", "Assembly", "B.CATProduct", {{"CatiaPartNumber", "B-PN"}}),
                  {{"CatiaInstanceName", "B.1"}});
    m_spC = Below(m_spB, "PartDoc", File("C", "Model", "C.CATPart", {{"CatiaPartNumber", "C-PN"}}),
                  {{"CatiaInstanceName", "C.1"}});
  }
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    reptreetest::RepTreeTest::TearDown();
  }
  // Opens a stand-in document of the exchange map whose root product has the part number.
  void Open(const std::string& iFile, const std::string& iType, const std::string& iPartNumber) {
    const std::string path = m_ExMap + "/" + iFile;
    ASSERT_TRUE(WriteTextFile(path, "<Document type=\"" + iType + "\"><Product partNumber=\"" + iPartNumber +
                                        "\"/></Document>"));
    CATDocument* pDoc = nullptr;
    ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(path.c_str(), pDoc));
  }
  CATBaseUnknown_var m_spA, m_spB, m_spC;
};

TEST_F(InstancePathTest, RepSideWalkAnchorsOnTheHighestOpenDocument) {
  struct Row {
    const char* what;
    std::vector<const char*> open;  // file names of the exchange map opened first
    const char* start;              // "A", "B" or "C"
    Texts names, numbers;
    const char* anchorPartNumber;  // null: no anchor
    const char* top;               // the node the handle ends on
  } rows[] = {
      {"nothing open", {}, "C", {}, {}, nullptr, "A"},
      {"top open", {"A.CATProduct"}, "C", {"C.1", "B.1", "A-PN"}, {"C-PN", "B-PN", "A-PN"}, "A-PN", "A"},
      {"middle open, top closed: the middle keeps its instance name", {"B.CATProduct"}, "C", {"C.1", "B.1"},
       {"C-PN", "B-PN"}, "B-PN", "A"},
      {"both open: the highest wins", {"B.CATProduct", "A.CATProduct"}, "C", {"C.1", "B.1", "A-PN"},
       {"C-PN", "B-PN", "A-PN"}, "A-PN", "A"},
      {"the root itself", {"A.CATProduct"}, "A", {"A-PN"}, {"A-PN"}, "A-PN", "A"},
      {"only the start open", {"C.CATPart"}, "B", {}, {}, nullptr, "A"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    (void)Delete_Session("test");  // each row starts with an empty session
    for (const char* f : r.open) {
      const std::string file(f);
      const bool product = file.find(".CATProduct") != std::string::npos;
      Open(file, product ? "CATProduct" : "CATPart", file.substr(0, 1) + "-PN");
    }
    QKTIRepNode_var spNode = std::string(r.start) == "A" ? m_spA : std::string(r.start) == "B" ? m_spB : m_spC;
    CATListValCATUnicodeString names, numbers;
    names.Append("stale");
    CATIProduct_var spAnchor;
    const HRESULT hr = QKTVisUtil::GetPathToRootInstanceNames(spNode, &names, &numbers, &spAnchor);
    EXPECT_EQ(r.names, TSTTexts(names));
    EXPECT_EQ(r.numbers, TSTTexts(numbers));
    if (r.anchorPartNumber) {
      ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
      ASSERT_TRUE(!!spAnchor);
      EXPECT_EQ(r.anchorPartNumber, spAnchor->GetPartNumber().StdString());
    } else {
      EXPECT_THAT(hr, IsPlainFailure());
    }
    EXPECT_EQ(QKTIRepNode_var(r.top == std::string("A") ? m_spA : m_spB)->GetImpl(), spNode->GetImpl());
  }
}

TEST_F(InstancePathTest, RepSideWalkRefusesWhatIsNoFilePath) {
  CATListValCATUnicodeString names, numbers;
  CATIProduct_var spAnchor;
  // A relation without instance name breaks the path.
  CATBaseUnknown_var spD = Below(m_spC, "PartDoc", File("D", "Model", "D.CATPart", {{"CatiaPartNumber", "D-PN"}}));
  QKTIRepNode_var spNode = spD;
  EXPECT_THAT(QKTVisUtil::GetPathToRootInstanceNames(spNode, &names, &numbers, &spAnchor),
              IsPreconditionFailure("pPathToRootInstanceNames->Size() == PathToRootFileNames.Size()"));
  EXPECT_EQ(0, names.Size());
  // A level that is no CATIA file node.
  CATBaseUnknown_var spDoc = Below(m_spA, "PartDoc", Obj("X", "Doc"), {{"CatiaInstanceName", "X.1"}});
  spNode = spDoc;
  EXPECT_THAT(QKTVisUtil::GetPathToRootInstanceNames(spNode, &names, &numbers, &spAnchor),
              IsPreconditionFailure("bRepresentsCatiaFileNode"));
  spNode = NULL_var;
  EXPECT_THAT(QKTVisUtil::GetPathToRootInstanceNames(spNode, &names, &numbers, &spAnchor),
              FailsWithMessageId("NoInterfaceERR_1002"));
  spNode = m_spC;
  EXPECT_THAT(QKTVisUtil::GetPathToRootInstanceNames(spNode, &names, nullptr, &spAnchor),
              IsPreconditionFailure("pPathToRootPartNumbers != NULL"));
}

}  // namespace vis_util_path_tests
}  // namespace
