// The class attributes dialog of a relation to create between two parts shown in a rep tree: the
// instance name it suggests, and the name it refuses because a structure relation of the parent
// in the PDM graph carries it already (nothing is created then).
#include <map>
#include <string>
#include <vector>

#include "CATIProduct.h"
#include "FrameTestSupport.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDialogElementContainer.h"
#include "QKTFormAttrListCont.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTXmlUtil.h"
#include "TSTGraphResponses.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"
#include "TSTShownBoxes.h"

namespace {

using tst::A;
using tst::O;
using tst::V;

std::string Rel(const std::string& iKey, const std::string& iLeft, const std::string& iRight, const std::string& iInfo) {
  return "<r>" + A("Key", iKey) + A("Class", "PartStruct") + A("Left", iLeft) + A("Right", iRight) +
         A("Class1", "Part") + A("Class2", "Part") + tst::Info(iInfo) + "</r>";
}

const std::string kSchema = tst::TestSchema(tst::StdSchemaHead(),
    "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
    "</sessionSettings>"
    "<partClasses><partClassName name=\"Part\" canHaveSubParts=\"true\"/></partClasses>"
    "<object name=\"Part\" displayName=\"Part\" icon=\"p.bmp\"><description><descAttribute name=\"Key\"/>"
    "</description></object>"
    "<relation name=\"PartStruct\" displayName=\"PS\" icon=\"ps.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
    "<description><descAttribute name=\"Key\"/></description>"
    "<leftToRightRelationship name=\"uses\"/><leftObject name=\"Part\"/><rightObject name=\"Part\"/>"
    "<form name=\"Create\"><formAttribute name=\"inst\" widgetType=\"SingleLineEditor\" mode=\"update\"/></form>"
    "</relation><attribute name=\"inst\" displayName=\"Instance\"/><form name=\"Login\"/>");

// Assembly A uses B as "B.1" and E as "PN-E.1"; C is not used yet; D has no CATIA part number.
class ClassAttrsRelationTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), kSchema));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    ASSERT_TRUE(TSTSetPdmSessionAttributes(
        std::map<std::string, std::string>{{"UseBomPartStructure", "true"},
                                           {"BomPartStructRelType", "PartStruct"},
                                           {"CatiaInstanceNameAttribute", "inst"}},
        &m_spSessionDoc));
    QKTIGlobal_var spIGlobal = Global();
    ASSERT_TRUE(!!spIGlobal);
    ASSERT_EQ(spIGlobal->GetGlobalPdmNodeContainer(&m_spGraph), S_OK);
    const std::string edit = V("QktIsEditAllowed", "true") + V("QktIsCheckOutAllowed", "true");
    CATUnicodeString usXml(tst::Resp(O("A", "Part", edit + V("CatiaPartNumber", "PN-A")) +
                                     O("B", "Part", edit + V("CatiaPartNumber", "PN-B")) +
                                     O("C", "Part", edit + V("CatiaPartNumber", "PN-C")) +
                                     O("D", "Part", edit) + O("E", "Part", edit + V("CatiaPartNumber", "PN-E")) +
                                     Rel("AE", "A", "E", edit + V("CatiaInstanceName", "PN-E.1")) +
                                     Rel("AB", "A", "B", edit + V("CatiaInstanceName", "B.1")))
                               .c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    ASSERT_EQ(m_spGraph->UpdatePdmGraph(spDoc, NULL, NULL), S_OK);
    CATBaseUnknown* pCont = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTRepNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pCont)));
    m_spCont = pCont;
    pCont->Release();
    ASSERT_TRUE(!!m_spCont);
    const HRESULT hr = m_spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"),
                                                   nullptr, nullptr, TRUE);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    if (!!m_spCont) (void)m_spCont->Cleanup();
    m_spCont = NULL_var;
    m_spGraph = NULL_var;
    FrameTest::TearDown();
  }
  // The root rep node of the key.
  QKTIRepNode_var Root(const char* iKey) {
    CATListValCATBaseUnknown_var roots;
    EXPECT_EQ(S_OK, m_spCont->GetRepRootNodes(&roots, FALSE, TRUE));
    for (int i = 1; i <= roots.Size(); i++) {
      QKTIRepNode_var spRep(roots[i]);
      CATUnicodeString usKey;
      if (!!spRep && SUCCEEDED(spRep->GetPdmNodeKey(&usKey)) && usKey.StdString() == iKey) return spRep;
    }
    ADD_FAILURE() << iKey;
    return QKTIRepNode_var();
  }
  // A rep node of the key: a root, or one of the nodes below the roots.
  QKTIRepNode_var Shown(const char* iKey) {
    CATListValCATBaseUnknown_var roots;
    EXPECT_EQ(S_OK, m_spCont->GetRepRootNodes(&roots, FALSE, TRUE));
    for (int i = 1; i <= roots.Size(); i++) {
      QKTIRepNode_var spRoot(roots[i]);
      CATListValCATBaseUnknown_var nodes;
      nodes.Append(roots[i]);
      if (!!spRoot) (void)spRoot->GetAllChildren(&nodes);  // a root without children has none
      for (int j = 1; j <= nodes.Size(); j++) {
        QKTIRepNode_var spRep(nodes[j]);
        CATUnicodeString usKey;
        if (!!spRep && SUCCEEDED(spRep->GetPdmNodeKey(&usKey)) && usKey.StdString() == iKey) return spRep;
      }
    }
    ADD_FAILURE() << iKey;
    return QKTIRepNode_var();
  }
  static QKTDialogElementContainer* Field(QKTCreateClassAttrsDialog* ipDialog) {
    QKTDialogElementContainer* pField = nullptr;
    EXPECT_EQ(ipDialog->GetFormAttrListCont()->GetSingleValueDialogElementPtr("inst", &pField), S_OK);
    return pField;
  }

  TempFolder m_Folder;
  CATIDOMDocument_var m_spSessionDoc;
  QKTIPdmNodeCont_var m_spGraph;
  QKTIRepNodeCont_var m_spCont;
};

TEST_F(ClassAttrsRelationTest, TheFreeRepTreeNameIsSuggestedAndANameInUseIsRefused) {
  const CATIProduct_var noInstance;
  QKTCreateClassAttrsDialog* pDialog =
      new QKTCreateClassAttrsDialog("PartStruct", CREATE_RELATION, Root("A"), Root("C"), &noInstance);
  pDialog->Build();
  ASSERT_FALSE(pDialog->IsDestructionRequested());
  QKTDialogElementContainer* pField = Field(pDialog);
  ASSERT_NE(pField, nullptr);
  EXPECT_EQ(pField->GetValue().StdString(), "PN-C.1");

  // The name that A's relation to B carries: refused, the dialog stays, nothing created.
  ASSERT_EQ(pField->SetValue("B.1", TRUE), S_OK);
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
  EXPECT_EQ(TSTShownBoxTitles(), std::vector<std::string>{"Warning 1040"});
  EXPECT_FALSE(pDialog->IsDestructionRequested());
  EXPECT_EQ(pDialog->GetButtonSensitivity(CATDlgDialog::OK), CATDlgEnable);
  CATDialog::Destroy(pDialog);
}

// Without a CATIA instance the rep tree suggests the right part's part number and the first
// running number free below the left part in the PDM; nothing is suggested when the session
// names no instance-name attribute or the right part has no part number.
TEST_F(ClassAttrsRelationTest, TheSuggestedInstanceNameFollowsTheSessionAndThePdm) {
  struct Row {
    const char* name;
    const char* right;
    const char* attribute;  // the session's "CatiaInstanceNameAttribute"; nullptr: not set
    const char* suggested;  // the field's value after Build
  } rows[] = {
      {"a part not used yet", "C", "inst", "PN-C.1"},
      {"a part used under another name", "B", "inst", "PN-B.1"},
      {"a part whose first name is taken", "E", "inst", "PN-E.2"},
      {"a part without part number", "D", "inst", ""},
      {"the session names an empty attribute", "C", "", ""},
      {"the session names no attribute", "C", nullptr, ""},
  };
  const CATIProduct_var noInstance;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::map<std::string, std::string> attributes{{"UseBomPartStructure", "true"}, {"BomPartStructRelType", "PartStruct"}};
    if (row.attribute) attributes["CatiaInstanceNameAttribute"] = row.attribute;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attributes, &m_spSessionDoc));
    QKTCreateClassAttrsDialog* pDialog =
        new QKTCreateClassAttrsDialog("PartStruct", CREATE_RELATION, Root("A"), Shown(row.right), &noInstance);
    pDialog->Build();
    ASSERT_FALSE(pDialog->IsDestructionRequested());
    QKTDialogElementContainer* pField = Field(pDialog);
    ASSERT_NE(pField, nullptr);
    EXPECT_EQ(pField->GetValue().StdString(), row.suggested);
    EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
    CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
  }
}

}  // namespace
