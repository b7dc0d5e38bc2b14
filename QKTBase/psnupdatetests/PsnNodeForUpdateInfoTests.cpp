// The update collection: one entry per changed reference with all its changed instances, the
// root entry last, unloaded references apart, and the split into writable, read-only and
// isolated entries.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "CATFrmLayout.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "QKTLoadManager.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTPsnNodeForUpdateInfo.h"
#include "QKTTraceUtil.h"
#include "TSTPsnUpdateFixture.h"

namespace {
namespace psn_node_for_update_info_tests {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ASM holds two BOLT instances, the sub-assembly SUB (holding NUT and a third BOLT), a cgr
// SHAPE, and GONE, whose file does not exist.
const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
    " <Instance name=\"Shape.1\" partNumber=\"SHAPE\" file=\"Shape.cgr\"/>"
    " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
    "</Product></Document>";
const char* const kSub =
    "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    "</Product></Document>";

class PsnNodeForUpdateInfoTest : public TSTPsnUpdateTest {
 protected:
  void SetUp() override {
    TSTPsnUpdateTest::SetUp();
    Write("Asm.CATProduct", kAsm);
    Write("Sub.CATProduct", kSub);
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    Write("Shape.cgr", "<Document type=\"cgr\"><Product partNumber=\"SHAPE\"/></Document>");
    TSTPsnWorld::Part("ASM").m_Type = "CATProduct";
    TSTPsnWorld::Part("SUB").m_Type = "CATProduct";
    TSTPsnWorld::Part("SHAPE").m_Type = "cgr";
  }
  void TearDown() override {
    CATFrmLayout::DeleteLayout();
    TSTPsnUpdateTest::TearDown();
  }
  CATIProduct_var Asm() {
    if (!m_spAsm) m_spAsm = Root(Open("Asm.CATProduct"));
    return m_spAsm;
  }
  static void Dirty(std::initializer_list<const char*> iPartNumbers) {
    for (const char* pn : iPartNumbers) TSTPsnWorld::Part(pn).m_bDirty = true;
  }

  // One line per entry: the reference's part number and the node texts of its instances.
  static std::vector<std::string> Entries(const CATListValQKTPsnNodeForUpdate& iEntries) {
    std::vector<std::string> lines;
    for (int i = 1; i <= iEntries.Size(); ++i) {
      CATIProduct_var spReference;
      std::string line = SUCCEEDED(iEntries[i].GetReferenceNode(&spReference)) ? spReference->GetPartNumber().StdString()
                                                                                 : std::string("<drawing>");
      CATListValCATBaseUnknown_var instances;
      iEntries[i].GetInstanceNodeList(&instances);
      for (int j = 1; j <= instances.Size(); ++j)
        line += " " + QKTTraceUtil::GetNodeString(instances[j], 0).StdString();
      lines.push_back(line);
    }
    return lines;
  }
  static std::vector<std::string> Texts(const CATListValCATBaseUnknown_var& iNodes) {
    std::vector<std::string> texts;
    for (int i = 1; i <= iNodes.Size(); ++i) texts.push_back(QKTTraceUtil::GetNodeString(iNodes[i], 0).StdString());
    return texts;
  }

  struct Split {
    CATListValQKTPsnNodeForUpdate writable, readOnly, isolated;
    CATListValCATBaseUnknown_var visMode;
    CATListValCATUnicodeString writableNames, readOnlyNames, isolatedNames;
  };
  Split SplitOf(QKTPsnNodeForUpdateInfo& ioInfo) {
    Split s;
    const HRESULT hr = ioInfo.GetPsnNodeUpdateInformation(&s.writable, &s.readOnly, &s.isolated, &s.visMode,
                                                          &s.writableNames, &s.readOnlyNames, &s.isolatedNames);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    return s;
  }

  CATIProduct_var m_spAsm;
};

TEST_F(PsnNodeForUpdateInfoTest, ChangedDocumentsAreSplitByTheirPdmFileNode) {
  Dirty({"ASM", "BOLT", "SUB", "NUT", "GONE"});
  GiveFile("BOLT", "true");   // writable
  GiveFile("SUB", "false");   // read-only
  // NUT and ASM have no PDM file node: isolated, new to the PDM.
  QKTPsnNodeForUpdateInfo info;
  ASSERT_EQ(S_OK, info.GetUpdateInformationAboutPsnRefNode(Asm(), 0));
  Split s = SplitOf(info);

  // Every node comes after its descendants, so the entries of SUB's children come first; the
  // three BOLT instances share one entry, placed where the first of them came.
  EXPECT_THAT(Entries(s.writable), ElementsAre("BOLT SUB/Bolt.1 ASM/Bolt.1 ASM/Bolt.2"));
  EXPECT_THAT(Entries(s.readOnly), ElementsAre("SUB ASM/Sub.1"));
  EXPECT_THAT(Entries(s.isolated), ElementsAre("NUT SUB/Nut.1", "ASM"));
  EXPECT_THAT(Texts(s.visMode), ElementsAre("ASM/Gone.1"));
  EXPECT_THAT(TSTTexts(s.writableNames), ElementsAre("File of BOLT"));
  EXPECT_THAT(TSTTexts(s.readOnlyNames), ElementsAre("File of SUB"));
  EXPECT_THAT(TSTTexts(s.isolatedNames), ElementsAre("Nut.CATPart", "Asm.CATProduct"));

  // The split does not change the collection: asking again gives the same lists.
  Split again = SplitOf(info);
  EXPECT_EQ(Entries(s.writable), Entries(again.writable));
  EXPECT_EQ(Entries(s.isolated), Entries(again.isolated));
}

TEST_F(PsnNodeForUpdateInfoTest, UnchangedDocumentsAreLeftOut) {
  struct Case {
    const char* what;
    std::vector<const char*> dirty;
    std::vector<std::string> isolated;
    std::vector<std::string> visMode;
  };
  const Case cases[] = {
      {"nothing changed", {}, {}, {}},
      {"only the root changed", {"ASM"}, {"ASM"}, {}},
      {"an unchanged unloaded instance is not looked at", {"BOLT"}, {"BOLT SUB/Bolt.1 ASM/Bolt.1 ASM/Bolt.2"}, {}},
      {"a changed unloaded instance stays apart", {"GONE"}, {}, {"ASM/Gone.1"}},
  };
  for (const Case& c : cases) {
    TSTPsnWorld::Reset();
    TSTPsnWorld::Part("ASM").m_Type = "CATProduct";
    TSTPsnWorld::Part("SUB").m_Type = "CATProduct";
    for (const char* pn : c.dirty) TSTPsnWorld::Part(pn).m_bDirty = true;
    QKTPsnNodeForUpdateInfo info;
    ASSERT_EQ(S_OK, info.GetUpdateInformationAboutPsnRefNode(Asm(), 0)) << c.what;
    Split s = SplitOf(info);
    EXPECT_THAT(Entries(s.writable), IsEmpty()) << c.what;
    EXPECT_EQ(c.isolated, Entries(s.isolated)) << c.what;
    EXPECT_EQ(c.visMode, Texts(s.visMode)) << c.what;
  }
  TSTPsnWorld::Part("NUT").m_bTablesDirty = true;
  QKTPsnNodeForUpdateInfo info;
  ASSERT_EQ(S_OK, info.GetUpdateInformationAboutPsnRefNode(Asm(), 0));
  EXPECT_THAT(Entries(SplitOf(info).isolated), ElementsAre("NUT SUB/Nut.1"));
}

TEST_F(PsnNodeForUpdateInfoTest, CgrChildrenAreRemovedOnlyWhenAsked) {
  Dirty({"SHAPE"});
  GiveFile("SHAPE", "true");
  QKTPsnNodeForUpdateInfo kept;
  ASSERT_EQ(S_OK, kept.GetUpdateInformationAboutPsnRefNode(Asm(), 0));
  EXPECT_THAT(Entries(SplitOf(kept).writable), ElementsAre("SHAPE ASM/Shape.1"));
  QKTPsnNodeForUpdateInfo removed;
  ASSERT_EQ(S_OK, removed.GetUpdateInformationAboutPsnRefNode(Asm(), 1));
  Split s = SplitOf(removed);
  EXPECT_THAT(Entries(s.writable), IsEmpty());
  EXPECT_THAT(Entries(s.isolated), IsEmpty());
}

TEST_F(PsnNodeForUpdateInfoTest, ReferencesMarkedToBeIgnoredAreInNoList) {
  Dirty({"NUT", "BOLT"});
  GiveFile("BOLT", "true");
  CATIProduct_var spNut = Child(Child(Asm(), "Sub.1")->GetReferenceProduct(), "Nut.1");
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetIgnoreAtUpdateRef(spNut->GetReferenceProduct(), 1, 0));
  QKTPsnNodeForUpdateInfo info;
  ASSERT_EQ(S_OK, info.GetUpdateInformationAboutPsnRefNode(Asm(), 0));
  Split s = SplitOf(info);
  EXPECT_THAT(Entries(s.isolated), IsEmpty());
  EXPECT_THAT(Entries(s.writable), ElementsAre("BOLT SUB/Bolt.1 ASM/Bolt.1 ASM/Bolt.2"));
}

TEST_F(PsnNodeForUpdateInfoTest, StandardPartsTheUserMayNotUpdateAreLeftOut) {
  Dirty({"ASM", "BOLT", "NUT"});
  // BOLT is a standard part; the user is no standard-part administrator.
  TSTPsnWorld::Part("BOLT").m_spPartNode = TSTPsnFileNode::Create("Part BOLT", {{"QktIsStandardPart", "true"}});
  QKTPsnNodeForUpdateInfo info;
  ASSERT_EQ(S_OK, info.GetUpdateInformationAboutPsnRefNode(Asm(), 0));
  EXPECT_THAT(Entries(SplitOf(info).isolated), ElementsAre("NUT SUB/Nut.1", "ASM"));
  // A standard part as root: nothing at all.
  TSTPsnWorld::Part("ASM").m_spPartNode = TSTPsnFileNode::Create("Part ASM", {{"QktIsStandardPart", "true"}});
  QKTPsnNodeForUpdateInfo root;
  ASSERT_EQ(S_OK, root.GetUpdateInformationAboutPsnRefNode(Asm(), 0));
  EXPECT_THAT(Entries(SplitOf(root).isolated), IsEmpty());
}

TEST_F(PsnNodeForUpdateInfoTest, CollectingAgainMergesIntoTheEntriesHeld) {
  Dirty({"BOLT", "SUB"});
  QKTPsnNodeForUpdateInfo info;
  ASSERT_EQ(S_OK, info.GetUpdateInformationAboutPsnRefNode(Child(Asm(), "Sub.1")->GetReferenceProduct(), 0));
  ASSERT_EQ(S_OK, info.GetUpdateInformationAboutPsnRefNode(Asm(), 0));
  // SUB's own run gave BOLT (one instance) and SUB (the root, no instance); ASM's run adds the
  // other BOLT instances to the first entry and SUB's instance to SUB's entry.
  EXPECT_THAT(Entries(SplitOf(info).isolated),
              ElementsAre("BOLT SUB/Bolt.1 SUB/Bolt.1 ASM/Bolt.1 ASM/Bolt.2", "SUB ASM/Sub.1"));
}

TEST_F(PsnNodeForUpdateInfoTest, PreconditionsAndFailures) {
  QKTPsnNodeForUpdateInfo info;
  EXPECT_THAT(info.GetUpdateInformationAboutPsnRefNode(Child(Asm(), "Bolt.1"), 0),
              IsPreconditionFailure("IsReference == S_OK"));

  // A failing dirty test ends the walk with its error.
  TSTPsnWorld::Part("NUT").m_bDirtyFails = true;
  EXPECT_THAT(info.GetUpdateInformationAboutPsnRefNode(Asm(), 0), FailsWithMessageId("HResultFailedERR_1001"));

  // A missing node list fails before anything is emptied.
  CATListValQKTPsnNodeForUpdate writable, readOnly, isolated;
  CATListValCATBaseUnknown_var visMode;
  visMode.Append(CATBaseUnknown_var(Asm()));
  EXPECT_THAT(info.GetPsnNodeUpdateInformation(&writable, &readOnly, NULL, &visMode, NULL, NULL, NULL),
              IsPreconditionFailure("pIsolatedPsnNodes != NULL"));
  EXPECT_EQ(1, visMode.Size());
  // Without name lists only the node lists are filled.
  EXPECT_EQ(S_OK, info.GetPsnNodeUpdateInformation(&writable, &readOnly, &isolated, &visMode, NULL, NULL, NULL));
  EXPECT_EQ(0, visMode.Size());
}

TEST_F(PsnNodeForUpdateInfoTest, CurrentWindowOfAProduct) {
  Dirty({"ASM", "NUT"});
  CATSession* pSession = nullptr;
  ASSERT_EQ(S_OK, QKTDocUtil::GetSessionPtr(&pSession));
  CATIIniInteractiveSession_var spSession(pSession);
  CATIEditor* pEditor = nullptr;
  ASSERT_EQ(S_OK, spSession->Open(m_xmap.File("Asm.CATProduct").c_str(), FALSE, &pEditor));
  if (pEditor) pEditor->Release();

  QKTPsnNodeForUpdateInfo info;
  ASSERT_EQ(S_OK, info.GetUpdateInformationAboutCurrentPsnWindow(0));
  EXPECT_THAT(Entries(SplitOf(info).isolated), ElementsAre("NUT SUB/Nut.1", "ASM"));
  // A second run starts afresh.
  ASSERT_EQ(S_OK, info.GetUpdateInformationAboutCurrentPsnWindow(0));
  EXPECT_THAT(Entries(SplitOf(info).isolated), ElementsAre("NUT SUB/Nut.1", "ASM"));
}

TEST_F(PsnNodeForUpdateInfoTest, CurrentWindowOfADrawingNewToThePdm) {
  Write("Plan.CATDrawing", "<Document type=\"CATDrawing\"></Document>");
  CATSession* pSession = nullptr;
  ASSERT_EQ(S_OK, QKTDocUtil::GetSessionPtr(&pSession));
  CATIIniInteractiveSession_var spSession(pSession);
  CATIEditor* pEditor = nullptr;
  ASSERT_EQ(S_OK, spSession->Open(m_xmap.File("Plan.CATDrawing").c_str(), FALSE, &pEditor));
  if (pEditor) pEditor->Release();

  // Unknown to the session index: the drawing is one entry, filed as a new document.
  QKTPsnNodeForUpdateInfo info;
  const HRESULT hr = info.GetUpdateInformationAboutCurrentPsnWindow(0);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  Split s = SplitOf(info);
  EXPECT_EQ(0, s.writable.Size());
  EXPECT_EQ(0, s.readOnly.Size());
  ASSERT_THAT(Entries(s.isolated), ElementsAre("<drawing>"));
  CATUnicodeString usPath, usName;
  ASSERT_EQ(S_OK, s.isolated[1].GetDocumentFileInformation(&usPath, &usName));
  EXPECT_EQ("Plan.CATDrawing", usName.StdString());
  EXPECT_EQ(m_xmap.File("Plan.CATDrawing"), usPath.StdString());
}

}  // namespace psn_node_for_update_info_tests
}  // namespace
