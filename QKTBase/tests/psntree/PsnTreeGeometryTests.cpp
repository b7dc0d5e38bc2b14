// Inertia data of a product as the update of user-defined properties reads it, and the model box
// of a product shown in a window compared with the box the PDM holds.
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATVisManager.h"
#include "PsnTreeTestSupport.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTPsnTreeUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTLocale.h"

namespace {

class PsnTreeGeometryTest : public PsnTreeTest {
 protected:
  void SetUp() override {
    PsnTreeTest::SetUp();
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
  }
};

TEST_F(PsnTreeGeometryTest, InertiaIsPassedOnUnconvertedOrAsZerosWhenUnreadable) {
  Write("Heavy.CATPart",
        "<Document type=\"CATPart\"><Product partNumber=\"HEAVY\" mass=\"0.25\" volume=\"3.2e-05\" density=\"7850\""
        " area=\"0.004\"/></Document>");
  const CATIProduct_var spHeavy = Root(Open("Heavy.CATPart"));
  double mass = -1, volume = -1, density = -1, area = -1;
  ASSERT_EQ(QKTPsnTreeUtil::GetInertiaInformation(spHeavy, &mass, &volume, &density, &area), S_OK);
  EXPECT_EQ(mass, 0.25);
  EXPECT_EQ(volume, 3.2e-05);
  EXPECT_EQ(density, 7850);
  EXPECT_EQ(area, 0.004);
  ASSERT_EQ(QKTPsnTreeUtil::GetInertiaInformation(spHeavy, nullptr, &volume, nullptr, nullptr), S_OK);
  // A part without inertia data: zeros, success.
  ASSERT_EQ(QKTPsnTreeUtil::GetInertiaInformation(Root(Open("Bolt.CATPart")), &mass, &volume, &density, &area), S_OK);
  EXPECT_EQ(mass, 0);
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(density, 0);
  EXPECT_EQ(area, 0);
  EXPECT_THAT(QKTPsnTreeUtil::GetInertiaInformation(CATIProduct_var(), &mass, nullptr, nullptr, nullptr),
              IsNullHandleFailure("spIProduct"));
}


const char* const kBoxSettings =
    "    <boundingBoxAttributes><boundingBoxXMinAttr name='BxMin'/><boundingBoxXMaxAttr name='BxMax'/>"
    "<boundingBoxYMinAttr name='ByMin'/><boundingBoxYMaxAttr name='ByMax'/><boundingBoxZMinAttr name='BzMin'/>"
    "<boundingBoxZMaxAttr name='BzMax'/></boundingBoxAttributes>\n";

// An assembly shown in a product window: a bolt placed by a translation, a second one of the same
// part, and an instance whose part is not there.
class PsnTreeBoxTest : public PsnTreeTest {
 protected:
  PsnTreeBoxTest() : PsnTreeTest(kBoxSettings) {}
  void SetUp() override {
    PsnTreeTest::SetUp();
    Write("Asm.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
          " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\""
          "           position=\"1 0 0 0 1 0 0 0 1 10 20 30\"/>"
          " <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
          "</Product></Document>");
    Write("Bolt.CATPart",
          "<Document type=\"CATPart\"><Product partNumber=\"BOLT\" box=\"-1 1 -2 2 0 40\"/></Document>");
    CATDocument* pDoc = Open("Asm.CATProduct");
    ASSERT_NE(nullptr, pDoc);
    m_spAsm = Root(pDoc);
    CATFrmEditor* pEditor = CATFrmEditor::GetEditorOf(pDoc);
    ASSERT_NE(nullptr, pEditor);
    ASSERT_NE(nullptr, pEditor->CreateDefaultWindow());
  }
  void TearDown() override {
    CATFrmLayout::DeleteLayout();
    CATVisManager::Reset();
    PsnTreeTest::TearDown();
  }
  static TSTInfoEntries Box(const std::vector<std::string>& iValues) {
    const char* names[6] = {"BxMin", "BxMax", "ByMin", "ByMax", "BzMin", "BzMax"};
    TSTInfoEntries entries;
    for (size_t i = 0; i < iValues.size(); ++i) entries.push_back({names[i], iValues[i]});
    return entries;
  }
  static std::vector<std::string> Recorded(const QKTChangedCatiaPropertiesInfo& iInfo) {
    CATListValCATUnicodeString Names, Values;
    EXPECT_EQ(iInfo.GetChangedCatiaProperties(&Names, &Values), S_OK);
    std::vector<std::string> pairs;
    for (int i = 1; i <= Names.Size() && i <= Values.Size(); ++i)
      pairs.push_back(Names[i].StdString() + "=" + Values[i].StdString());
    return pairs;
  }
  TSTFrameScope m_Frame;
  CATIProduct_var m_spAsm;
};

// The bolt sits at x 9..11, y 18..22, z 30..70.
const std::vector<std::string> kMeasured = {
    "BxMin=9.0000000000000000e+00", "BxMax=1.1000000000000000e+01", "ByMin=1.8000000000000000e+01",
    "ByMax=2.2000000000000000e+01", "BzMin=3.0000000000000000e+01", "BzMax=7.0000000000000000e+01"};

TEST_F(PsnTreeBoxTest, AModelBoxThatDiffersFromThePdmsIsRecordedWithItsSixLimits) {
  const struct {
    const char* what;
    std::vector<std::string> pdmBox;  // the CATIA file node's entries
    std::vector<std::string> expected;
  } cases[] = {
      {"equal", {"9", "11", "18", "22", "30", "70"}, {}},
      {"equal within 1e-7", {"9.00000005", "11", "18", "22", "30", "69.99999995"}, {}},
      {"moved", {"-1", "1", "-2", "2", "0", "40"}, kMeasured},
      {"no box in the PDM", {"", "", "", "", "", ""}, kMeasured},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QKTIPdmNode_var spFile = Obj(Box(c.pdmBox));
    TSTPsnWorld::s_Links["Bolt.1"].spCatiaFile = spFile;
    QKTChangedCatiaPropertiesInfo Info;
    const HRESULT hr = QKTPsnTreeUtil::GetChangedBoundingBoxProperties(Find(m_spAsm, "Bolt.1"), &Info, 1);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(c.expected, Recorded(Info));
    QKTIPdmNode_var spNode;
    ASSERT_EQ(S_OK, Info.GetPdmProdStrucNode(&spNode));
    EXPECT_TRUE(spNode == spFile);
  }

  // The change detection of the part's file fills the bounding-box record; an assembly has no box
  // of its own to compare.
  TSTPsnWorld::s_Links["Bolt.1"].spCatiaFile = Obj(Box({"0", "1", "0", "1", "0", "1"}));
  TSTPsnWorld::s_Links["ASM"].spCatiaFile = Obj(Box({"0", "1", "0", "1", "0", "1"}));
  for (const char* name : {"Bolt.1", "ASM"}) {
    SCOPED_TRACE(name);
    const CATIProduct_var spProduct = std::string(name) == "ASM" ? m_spAsm : Find(m_spAsm, name);
    QKTChangedCatiaPropertiesInfo Reference, Box, UserDefined;
    CATListValQKTChangedCatiaPropertiesInfo Children;
    const HRESULT hr =
        QKTPsnTreeUtil::GetChangedCatiaProperties(spProduct, &Reference, &Children, &Box, &UserDefined, nullptr);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(std::string(name) == "ASM" ? std::vector<std::string>() : kMeasured, Recorded(Box));
  }

  // Nothing to compare: no CATIA file node, or a part that is not there.
  TSTPsnWorld::s_Links.clear();
  TSTPsnWorld::s_Links["Gone.1"].spCatiaFile = Obj(Box({"0", "1", "0", "1", "0", "1"}));
  for (const char* name : {"Bolt.1", "Gone.1"}) {
    QKTChangedCatiaPropertiesInfo Info;
    const HRESULT hr = QKTPsnTreeUtil::GetChangedBoundingBoxProperties(Find(m_spAsm, name), &Info, 0);
    ASSERT_EQ(S_OK, hr) << name << AttachedMessage(hr);
    EXPECT_TRUE(Recorded(Info).empty()) << name;
  }
  QKTChangedCatiaPropertiesInfo Info;
  EXPECT_THAT(QKTPsnTreeUtil::GetChangedBoundingBoxProperties(CATIProduct_var(), &Info, 0),
              IsNullHandleFailure("spIProduct"));
  EXPECT_THAT(QKTPsnTreeUtil::GetChangedBoundingBoxProperties(m_spAsm, nullptr, 0),
              IsPreconditionFailure("pBoundingBoxInfo != NULL"));
}

// Measured from a part's own window: the window shows the part, so its box is what is measured
// (and recorded where the PDM's differs); a part that shows nothing measures nothing, and nothing
// is recorded: the PDM's box is not overwritten with zeros.
TEST_F(PsnTreeBoxTest, FromAPartsWindowThePartShownIsMeasuredAndNothingShownRecordsNothing) {
  Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
  const std::vector<std::string> bolt = {"BxMin=-1.0000000000000000e+00", "BxMax=1.0000000000000000e+00",
                                         "ByMin=-2.0000000000000000e+00", "ByMax=2.0000000000000000e+00",
                                         "BzMin=0.0000000000000000e+00",  "BzMax=4.0000000000000000e+01"};
  const struct {
    const char* what;
    const char* file;
    const char* partNumber;
    std::vector<std::string> pdmBox, expected;
  } cases[] = {
      {"a part whose box differs from the PDM's", "Bolt.CATPart", "BOLT", {"0", "1", "0", "1", "0", "1"}, bolt},
      {"a part whose box is the PDM's", "Bolt.CATPart", "BOLT", {"-1", "1", "-2", "2", "0", "40"}, {}},
      {"a part that shows nothing", "Nut.CATPart", "NUT", {"-60", "60", "-40", "40", "0", "90"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CATDocument* pDoc = Open(c.file);
    ASSERT_NE(nullptr, pDoc);
    CATFrmEditor* pEditor = CATFrmEditor::GetEditorOf(pDoc);
    ASSERT_NE(nullptr, pEditor);
    ASSERT_NE(nullptr, pEditor->CreateDefaultWindow());  // the current window
    TSTPsnWorld::s_Links[c.partNumber].spCatiaFile = Obj(Box(c.pdmBox));
    QKTChangedCatiaPropertiesInfo Info;
    const HRESULT hr = QKTPsnTreeUtil::GetChangedBoundingBoxProperties(Root(pDoc), &Info, 1);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(c.expected, Recorded(Info));
  }
}

// The limits are written with a decimal point under a locale with a decimal comma, and the
// process's locale is neither changed nor switched on the way.
TEST_F(PsnTreeBoxTest, LimitsAreWrittenWithAPointAndTheLocaleIsLeftAlone) {
  TSTCommaLocale comma;
  if (!comma.Ok()) QKT_SKIP_OR_FAIL_IN_CI("the locale de_DE.UTF-8 is not installed");
  TSTPsnWorld::s_Links["Bolt.1"].spCatiaFile = Obj(Box({"-1", "1", "-2", "2", "0", "40.5"}));
  QKTChangedCatiaPropertiesInfo Info;
  const HRESULT hr = QKTPsnTreeUtil::GetChangedBoundingBoxProperties(Find(m_spAsm, "Bolt.1"), &Info, 1);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(kMeasured, Recorded(Info));
  EXPECT_EQ(0, comma.ProcessLocaleChanges());
  EXPECT_EQ(TSTCommaLocale::Name(), TSTCommaLocale::ProcessNumericLocale());
  EXPECT_EQ(",", TSTCommaLocale::ThreadDecimalPoint());
}

}  // namespace
