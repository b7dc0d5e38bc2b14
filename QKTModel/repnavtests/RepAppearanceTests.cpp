// The look of a rep node's tree node in a PDM window: icon, colour code and colouring switches
// as recorded by the host's tree, and the tooltip.
#include <memory>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIGraphNode.h"
#include "CATSession.h"
#include "CATNavigBox.h"
#include "CATNavigInstance.h"
#include "TSTRepNavFixture.h"

namespace repnav {
namespace {

using tst::A;

std::string Rights(const char* iEdit, const char* iCheckOut) {
  std::string info;
  if (iEdit) info += V("QktIsEditAllowed", iEdit);
  if (iCheckOut) info += V("QktIsCheckOutAllowed", iCheckOut);
  return info;
}

const std::string kObjects = Resp(
    O("P1", "Part", Rights("true", "false"), A("Title", "Top part")) +  // editable
    O("P2", "Part", Rights("false", "false")) +                         // locked
    O("P3", "Part", Rights("false", "true")) +                          // read-only, may be checked out
    O("F1", "Model", Rights("true", "false") + V("CatiaFileName", "A.CATPart") + V("QktHasFile", "false")) +
    O("F2", "Model", Rights("true", "false") + V("CatiaFileName", "B.CATPart")) +
    O("F3", "Model", Rights("false", "true") + V("CatiaFileName", "C.CATPart")) +
    O("F4", "Model", Rights("true", "false") + V("CatiaFileName", "D.CATPart")) +
    O("N1", "Note") +                                                   // no rights
    O("N2", "Note", Rights("true", "false")));

class RepAppearanceTest : public RepNavTest {
 protected:
  void SetUp() override {
    RepNavTest::SetUp();
    Merge(kObjects);
    // B and C are open in the session and changed there.
    for (const char* name : {"B.CATPart", "C.CATPart"}) {
      ASSERT_TRUE(WriteTextFile(m_ExMap + "/" + name, "<Document type=\"CATPart\"><Product partNumber=\"X\"/></Document>"));
      CATDocument* pDoc = nullptr;
      ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument((m_ExMap + "/" + name).c_str(), pDoc));
      pDoc->SetDirty(TRUE);
      m_Dirty.push_back(pDoc);
    }
  }
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    RepNavTest::TearDown();
  }
  // The printed look of the tree node of a root rep node showing the PDM node.
  std::string Look(const std::string& iKey) {
    CATNavigBox Box;
    Box.AddRoot(CATBaseUnknown_var(Rep(iKey)));
    const std::string text = Box.Print(true);
    return text.substr(0, text.size() - 1);  // one line
  }
  std::vector<CATDocument*> m_Dirty;
};

TEST_F(RepAppearanceTest, StateColoursInTheBomPartStructure) {
  struct Row {
    const char* key;
    const char* look;
  } rows[] = {
      {"P1", "{icon=part.bmp color=246 text=1 frame=1}"},   // editable
      {"P2", "{icon=part.bmp color=249 text=1 frame=1}"},   // neither editable nor to check out
      {"P3", "{icon=part.bmp text=0 frame=0}"},             // read-only, no colour
      {"F1", "{icon=model.bmp color=248 text=1 frame=1}"},  // no file in the PDM, never "modified"
      {"F2", "{icon=model.bmp color=244 text=1 frame=1}"},  // changed in the session
      {"F3", "{icon=model.bmp color=247 text=1 frame=1}"},  // modified, read-only
      {"F4", "{icon=model.bmp color=246 text=1 frame=1}"},  // not in the session: not modified
      {"N1", "? {icon=note.bmp}"},  // no rights: no label, and the update ends after the icon
      {"N2", "{icon=note.bmp color=246 text=1 frame=1}"},
  };
  for (const Row& row : rows) {
    const std::string look = Look(row.key);
    EXPECT_NE(look.find(row.look), std::string::npos) << row.key << ": " << look;
  }
}

TEST_F(RepAppearanceTest, TheModifiedStateIsReadOncePerAction) {
  CATNavigBox Box;
  Box.AddRoot(CATBaseUnknown_var(Rep("F2")));
  Box.UpdateAll();
  EXPECT_NE(Box.Print(true).find("color=244"), std::string::npos) << Box.Print(true);
  // Saved meanwhile: redrawing within the same action keeps the state it read.
  m_Dirty[0]->SetDirty(FALSE);
  Box.UpdateAll();
  EXPECT_NE(Box.Print(true).find("color=244"), std::string::npos) << Box.Print(true);
  // The next action reads it again.
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  Box.UpdateAll();
  const std::string text = Box.Print(true);
  EXPECT_EQ(text.find("color=244"), std::string::npos) << text;
  EXPECT_NE(text.find("color=246"), std::string::npos) << text;
}

TEST_F(RepAppearanceTest, APartIsNoFileOrPartNodeOutsideTheBomPartStructure) {
  Session(false);
  EXPECT_NE(Look("P2").find("{icon=part.bmp text=0 frame=0}"), std::string::npos) << Look("P2");
}

TEST_F(RepAppearanceTest, NodesWithoutPdmNodeAndTheDefaultRootKeepTheHostsLook) {
  EXPECT_EQ(Look("GONE").find("{"), std::string::npos) << Look("GONE");
  ASSERT_EQ(S_OK, m_spGraph->CreateDefaultRootNode());
  EXPECT_EQ(Look("DEFAULT_ROOT_NODE").find("{"), std::string::npos) << Look("DEFAULT_ROOT_NODE");
}

TEST_F(RepAppearanceTest, TooltipFromTheAttributeTheSchemaNames) {
  CATNavigBox Box;
  Box.AddRoot(CATBaseUnknown_var(Rep("P1")));
  Box.AddRoot(CATBaseUnknown_var(Rep("P2")));
  Box.UpdateAll();
  ASSERT_EQ(Box.GetRootInstances().size(), 2u);
  CATIGraphNode_var spWithTitle(Box.GetRootInstances()[0]);
  CATIGraphNode_var spWithoutTitle(Box.GetRootInstances()[1]);
  ASSERT_FALSE(!spWithTitle);
  EXPECT_EQ(spWithTitle->GetShortHelp().StdString(), "Top part");
  // No value: the host's own tooltip (the label) stays.
  EXPECT_EQ(spWithoutTitle->GetShortHelp().StdString(), Box.GetRootInstances()[1]->GetLabel().StdString());
}

}  // namespace
}  // namespace repnav
