// The context menus of rep nodes, reached through the dictionary as the host reaches them: the
// PDM window's contextual menu (entries, sub-menus and the availability of the PDM command
// headers), the query dialog's entries, the contextual sub-menu and the selection filter. The rep
// nodes show PDM nodes of a real PDM graph merged from responses, on a schema whose classes list
// context actions.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATAfrCommandHeaderServices.h"
#include "CATApplicationFrame.h"
#include "CATCSO.h"
#include "CATCmdAccess.h"
#include "CATCmdContainer.h"
#include "CATCommandHeader.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATExtIContextualMenu.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATICSOFilter.h"
#include "CATIContextualMenu.h"
#include "CATIContextualSubMenu.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATPathElement.h"
#include "QKTContextMenuInfo.h"
#include "CATIDOMElement.h"
#include "QKTGlobVarsUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTIGlobal.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPlaceToAdd.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTInterfaceStubs.h"
#include "TSTSchema.h"

namespace {

using tst::A;
using tst::Info;
using tst::O;
using tst::R;
using tst::Resp;
using tst::V;

// Assemblies offer every kind of entry, parts a few; "BOM" allows expansion both ways and
// creation, "DocLink" only multiple expansion and creation.
const std::string kSchema = tst::TestSchema(tst::StdSchemaHead(), R"(
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <pdmTree name="Docs"><pdmTreeRel class="DocLink" direction="LEFT_TO_RIGHT"/></pdmTree>
    <object name="Assembly" displayName="Assembly" icon="a.bmp">
      <contextAction name="Expand"/>
      <contextAction name="MultipleExpand" usedIn="PdmWindow"/>
      <contextAction name="CustomExpand" usedIn="PdmWindow"/>
      <contextAction name="OpenInNewPdmWindow" usedIn="PdmWindow,QueryDialog"/>
      <contextAction name="CheckIn" usedIn="PdmWindow,QueryDialog"/>
      <contextAction name="CheckOut" usedIn="PdmWindow,QueryDialog"/>
      <contextAction name="Promote" usedIn="PdmWindow,QueryDialog"/>
      <contextAction name="Revise" usedIn="PdmWindow,QueryDialog"/>
      <contextAction name="UpdateParentCmpRel"/>
      <contextAction name="Highlight" usedIn="pdmwindow,QUERYDIALOG"/>
      <contextAction name="UpdateItem" usedIn="PdmWindow,QueryDialog"/>
      <contextAction name="ContextCreate"/>
      <contextAction name="DeleteItem" usedIn="QueryDialog"/>
      <contextAction name="DeleteNewestVersion" usedIn="PdmWindow"/>
      <customExpand><pdmTreeRef name="Docs"/></customExpand>
    </object>
    <object name="Part" displayName="Part" icon="p.bmp">
      <contextAction name="Expand" usedIn="QueryDialog"/>
      <contextAction name="CheckIn"/>
      <contextAction name="UpdateParentCmpRel"/>
      <contextAction name="Highlight"/>
      <form name="Create"/>
    </object>
    <object name="Doc" displayName="Doc" icon="d.bmp"><form name="ContextCreate"/></object>
    <object name="Note" displayName="Note" icon="n.bmp"><form name="Create"/></object>
    <object name="Kit" displayName="Kit" icon="k.bmp">
      <contextAction name="Expand"/><contextAction name="MultipleExpand"/>
    </object>
    <relation name="Alt" displayName="Alt" icon="t.bmp" createAllowed="false" expandAllowed="false">
      <rightToLeftRelationship name="alternative of" multipleExpand="true"/>
      <leftObject name="Kit"/><rightObject name="Kit"/>
    </relation>
    <relation name="BOM" displayName="BOM" icon="b.bmp" createAllowed="true" expandAllowed="true" info="Qty">
      <leftToRightRelationship name="uses" displayName="NLS_uses" multipleExpand="true"/>
      <rightToLeftRelationship name="used in" multipleExpand="true"/>
      <leftObject name="Assembly"/><leftObject name="Kit"/>
      <rightObject name="Part"/><rightObject name="Assembly"/><rightObject name="Kit"/>
      <contextAction name="CheckIn"/>
      <contextAction name="OpenInNewPdmWindow"/>
      <contextAction name="ContextCreate"/>
    </relation>
    <relation name="DocLink" displayName="DocLink" icon="l.bmp" createAllowed="true" expandAllowed="false">
      <leftToRightRelationship name="documented by" multipleExpand="true"/>
      <rightToLeftRelationship name="documents"/>
      <leftObject name="Assembly"/><leftObject name="Part"/>
      <rightObject name="Doc"/><rightObject name="Note"/><rightObject name="Part"/>
    </relation>
)");

// The PDM rights of a node ("QktInfo" entries), true or false each.
std::string Rights(bool iCheckIn, bool iCheckOut, bool iEdit, bool iUpdateSub, const char* iPromote = nullptr) {
  auto b = [](bool iFlag) { return std::string(iFlag ? "true" : "false"); };
  std::string s = V("QktIsCheckInAllowed", b(iCheckIn)) + V("QktIsCheckOutAllowed", b(iCheckOut)) +
                  V("QktIsEditAllowed", b(iEdit)) + V("QktIsUpdateSubCmpRelsAllowed", b(iUpdateSub));
  if (iPromote != nullptr) s += V("QktIsPromoteAllowed", iPromote);
  return s;
}

// The ids of the context headers the PDM workshop and the general add-in register.
const char* const kContextHeaderIds[] = {
    "QKTPdmWksCtxCheckInCmdHdr",          "QKTPdmWksCtxCheckOutCmdHdr",     "QKTPdmWksCtxUpdateSubCmpRelsCmdHdr",
    "QKTPdmWksCtxUpdateParentCmpRelCmdHdr", "QKTPdmWksCtxPromoteCmdHdr",      "QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr",
    "QKTPdmWksCtxReviseCmdHdr",           "QKTGenWksCtxUpdateItemCmdHdr",   "QKTPdmWksCtxHighlightCmdHdr",
    "QKTPdmWksCtxOpenInNewWndCmdHdr",
};

// A menu as text, one access per line: two spaces per level, the kind, the name, and for a
// starter its header id and "+" (header available) or "-" (unavailable or not registered).
std::string Print(const std::vector<CATCmdAccessRow>& iRows) {
  std::string s;
  for (const CATCmdAccessRow& row : iRows) {
    s += std::string(2 * row.depth, ' ') + row.kind + " " + row.name;
    if (row.kind == "starter") s += " " + row.headerID + (row.available ? " +" : " -");
    s += "\n";
  }
  return s;
}

// The PDM part of a menu: from the separator "NULL" that heads the rep node's entries.
std::string PdmPart(const std::string& iMenu) {
  const size_t pos = iMenu.find("separator NULL\n");
  return pos == std::string::npos ? std::string() : iMenu.substr(pos);
}

std::string PrintInfos(const CATListValQKTContextMenuInfo& iInfos) {
  std::string s;
  for (int i = 1; i <= iInfos.Size(); ++i) {
    const QKTContextMenuInfo& e = iInfos[i];
    s += std::to_string(static_cast<int>(e.m_Type)) + " " + e.m_usName.StdString() + " \"" + e.m_usTitle.StdString() +
         "\" " + e.m_usIconName.StdString() + (e.m_bEnabled ? " on" : " off");
    if (e.m_Type == QKT_CTX_MNU_EXPAND)
      s += e.m_ExpandInfo.UseAsLeftToRightExpand() ? " ->" : " <-";
    s += "\n";
  }
  return s;
}

class RepNodeMenuTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    const std::string xmap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(xmap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", xmap);
    const std::string schema = m_Folder.File("schema.xml");
    ASSERT_TRUE(WriteTextFile(schema, kSchema));
    SetEnv("QKT_SCHEMA_FILE", schema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATApplicationFrame::CreateFrame();
    CATExtIContextualMenu::SetDefaultMenuHeaderIDs({"Copy"});
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    pGraph->Release();
    ASSERT_FALSE(!m_spGraph);
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    // A BOM session: "BOM" joins parts, "Doc" is the CATIA product file class.
    Session({{"UseBomPartStructure", "true"}, {"BomPartStructRelType", "BOM"}, {"CatiaDocStructRelType", "DocLink"},
             {"CATProductType", "Doc"}});
    for (const char* id : kContextHeaderIds) m_Headers.push_back(std::make_unique<CATCommandHeader>(id));

    // A window of a document in session: its editor is the current one.
    CATDocument* pDoc = nullptr;
    ASSERT_EQ(S_OK, CATDocumentServices::New("CATPart", pDoc));
    m_pDoc = pDoc;
    ASSERT_NE(nullptr, CATFrmEditor::GetEditorOf(pDoc)->CreateDefaultWindow());

    // Assembly A uses part P through R; A is the latest version unless a test says otherwise.
    ASSERT_EQ(S_OK, Merge(Resp(O("A", "Assembly", Rights(true, false, true, false, "true")) +
                               O("P", "Part", Rights(false, true, false, true)) +
                               R("R", "BOM", "A", "P", Rights(true, true, true, true)) +
                               O("D", "Doc", Rights(true, true, true, true)))));
    m_spA = RepNode("A");
    m_spR = RepNode("R", m_spA, QKTNodeRelationInfo("BOM", "LEFT_TO_RIGHT"));
    m_spP = RepNode("P", m_spR, QKTNodeRelationInfo("BOM", "LEFT_TO_RIGHT"));
    m_spD = RepNode("D");
  }
  void TearDown() override {
    m_spA = m_spR = m_spP = m_spD = NULL_var;
    // Rep nodes built by hand hold each other through their relations: untie them, or they
    // keep each other alive after the test.
    for (const CATBaseUnknown_var& spRep : m_RepNodes) {
      QKTINodeRelations_var spRels(spRep);
      if (!!spRels) {
        EXPECT_EQ(S_OK, spRels->RemoveAllRels(NULL));
      }
    }
    m_RepNodes.clear();
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
    m_Headers.clear();
    CATExtIContextualMenu::ResetDefaultMenuHeaderIDs();
    // The document's leaving takes its editor with it, and the editor's sets with their paths.
    if (m_pDoc) {
      // The host locked the document it shows; whoever takes it out unlocks it first.
      EXPECT_EQ(S_OK, CATUnLockDocument(*m_pDoc));
      EXPECT_EQ(S_OK, CATDocumentServices::Remove(*m_pDoc, TRUE));
    }
    m_pDoc = nullptr;
    CATApplicationFrame::DeleteFrame();
  }
  CATDocument* m_pDoc = nullptr;

  // Stores the string attributes as the session information of a login.
  void Session(const std::vector<std::pair<std::string, std::string>>& iAttrs) {
    std::string text = "<response><function name=\"getQktSessionInformation\"><o>";
    for (const auto& a : iAttrs) text += A(a.first, a.second);
    text += "</o></function></response>";
    CATUnicodeString usXml(text.c_str());
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &m_spSessionDoc, 0)));
    CATIDOMElement_var spObject;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(m_spSessionDoc, &spObject)));
    const HRESULT hr = QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }

  HRESULT Merge(const std::string& iXml) {
    CATUnicodeString usXml(iXml.c_str());
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) << iXml;
    return m_spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr);
  }

  // A rep node showing the PDM node of the key (none when the key is unknown), below a parent
  // through the relation when one is given; a relation rep node displays that relation.
  QKTIRepNode_var RepNode(const char* iKey, const QKTIRepNode_var& ispParent = NULL_var,
                          const QKTNodeRelationInfo& iRelation = QKTNodeRelationInfo()) {
    CATBaseUnknown* pRep = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRep)));
    CATBaseUnknown_var spRep(pRep);
    pRep->Release();
    m_RepNodes.push_back(spRep);
    QKTIRepNode_var spIRepNode(spRep);
    EXPECT_EQ(S_OK, QKTINodeAttributes_var(spRep)->SetKey(std::string(iKey) + "-Rep-" + std::to_string(m_RepNodes.size())));
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = 0;
    if (SUCCEEDED(m_spGraph->GetPdmNodeByKey(iKey, &spIPdmNode, &bFound)) && bFound) {
      EXPECT_EQ(S_OK, QKTINodeRelations_var(spIPdmNode)->AddRightNode("PdmToRep", spRep, QKT_ADD_AT_END, 1));
      EXPECT_EQ(S_OK, spIRepNode->AddPdmNodeKeyForDebug(iKey));
    }
    if (!!ispParent) {
      EXPECT_EQ(S_OK, QKTINodeRelations_var(ispParent)->AddRightNode("RepToRep", spRep, QKT_ADD_AT_END, 1));
      EXPECT_EQ(S_OK, spIRepNode->SetPdmRelationToLeftNode(iRelation));
      unsigned char bRel = 0;
      if (SUCCEEDED(spIRepNode->RepresentsPdmRelNode(&bRel, nullptr)) && bRel) {
        EXPECT_EQ(S_OK, spIRepNode->SetSinglePdmRelationToBeDisplayed(iRelation));
      }
    }
    return spIRepNode;
  }

  // The menu the host shows for the rep node, after the host asked for it.
  std::string ShowMenu(const QKTIRepNode_var& ispRepNode, HRESULT* pHR = nullptr) {
    CATIContextualMenu_var spMenu(ispRepNode);
    EXPECT_FALSE(!spMenu);
    if (!spMenu) return "";
    CATCmdContainer* pMenu = nullptr;
    const HRESULT hr = spMenu->GetContextualMenu(&pMenu);
    if (pHR != nullptr)
      *pHR = hr;
    else
      EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_NE(nullptr, pMenu);
    return Print(CATCmdListContainer(pMenu));
  }

  static void SetAllHeaders(bool iAvailable) {
    for (const char* id : kContextHeaderIds) {
      CATCommandHeader* pHeader = nullptr;
      ASSERT_TRUE(CATAfrGetCommandHeader(id, pHeader));
      if (iAvailable)
        pHeader->BecomeAvailable();
      else
        pHeader->BecomeUnavailable();
    }
  }
  static bool Available(const char* iId) {
    CATCommandHeader* pHeader = nullptr;
    return CATAfrGetCommandHeader(iId, pHeader) && pHeader->GetState() == CATFrmAvailable;
  }

  TempFolder m_Folder;
  CATIDOMDocument_var m_spSessionDoc;
  QKTIPdmNodeCont_var m_spGraph;
  std::vector<std::unique_ptr<CATCommandHeader>> m_Headers;
  std::vector<CATBaseUnknown_var> m_RepNodes;
  QKTIRepNode_var m_spA, m_spR, m_spP, m_spD;

  // The rep node of the fixture named by its PDM key.
  const QKTIRepNode_var& Node(const char* iKey) const {
    const std::string key = iKey;
    return key == "A" ? m_spA : key == "R" ? m_spR : key == "P" ? m_spP : m_spD;
  }
};

// ---- The PDM window's menu ----------------------------------------------------------------------

const char* const kAssemblyMenu =
    "separator NULL\n"
    "container Expand\n"
    "  starter \"dummy\" SingleExpandArasBOM->Qty -\n"
    "  separator NULL\n"
    "  starter \"dummy\" SingleExpandArasBOM<-Qty -\n"
    "container Expand Multiple\n"
    "  starter \"dummy\" MultiExpandArasBOM->Qty -\n"
    "  starter \"dummy\" MultiExpandArasDocLink-> -\n"
    "  separator NULL\n"
    "  starter \"dummy\" MultiExpandArasBOM<-Qty -\n"
    "container Expand PDM Tree\n"
    "  starter \"dummy\" PdmTreeArasStdDocs -\n"
    "starter QKTOpenInNewWndSubMenuStr QKTPdmWksCtxOpenInNewWndCmdHdr +\n"
    "starter QKTCheckInSubMenuStr QKTPdmWksCtxCheckInCmdHdr +\n"
    "starter QKTCheckOutSubMenuStr QKTPdmWksCtxCheckOutCmdHdr -\n"
    "starter QKTPromoteSubMenuStr QKTPdmWksCtxPromoteCmdHdr +\n"
    "starter QKTReviseSubMenuStr QKTPdmWksCtxReviseCmdHdr +\n"
    "starter QKTUpdateParentCmpRelSubMenuStr QKTPdmWksCtxUpdateParentCmpRelCmdHdr -\n"
    "%BNDBOX%"
    "starter QKTUpdateItemSubMenuStr QKTGenWksCtxUpdateItemCmdHdr +\n"
    "container Create\n"
    "  starter \"dummy\" ArasPart -\n"
    "  starter \"dummy\" ArasNote -\n"
    "starter QKTDelNewestFileOfBusObjSubMenuStr QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr +\n";

std::string AssemblyMenu(const std::string& iBndBox) {
  std::string s = kAssemblyMenu;
  s.replace(s.find("%BNDBOX%"), 8, iBndBox);
  return s;
}

TEST_F(RepNodeMenuTest, PdmWindowMenuFollowsClassVersionRightsAndSetting) {
  const std::string kBndBox =
      "starter QKTExpandBndBoxSubMenuStr QKTPdmWksCtxExpandBndBoxCmdHdr -\n"
      "starter QKTOpenSelectedBndBoxSubMenuStr QKTPdmWksCtxOpenSelectedBndBoxCmdHdr -\n";
  struct Row {
    const char* name;
    const char* node;       // the PDM key: "A", "R", "P" or "D"
    const char* bndBox;     // QKT_BNDBOX_SUPPORT, null: not set
    std::string expected;   // the PDM part of the menu
  };
  const std::vector<Row> rows = {
      {"assembly root", "A", nullptr, AssemblyMenu("")},
      {"bounding boxes on a root object", "A", "ON", AssemblyMenu(kBndBox)},
      {"bounding boxes in other letters", "A", "on", AssemblyMenu("")},
      {"bounding boxes with a blank", "A", " ON", AssemblyMenu("")},
      {"relation: no object-only entries", "R", "ON",
       "separator NULL\n"
       "starter QKTCheckInSubMenuStr QKTPdmWksCtxCheckInCmdHdr +\n"},
      {"class without context actions", "D", nullptr, "separator NULL\n"},
      {"bounding boxes need no context action", "D", "ON", "separator NULL\n" + kBndBox},
      {"part below an editable relation shown left to right; no bounding boxes off the root", "P", "ON",
       "separator NULL\n"
       "starter QKTCheckInSubMenuStr QKTPdmWksCtxCheckInCmdHdr -\n"
       "starter QKTUpdateParentCmpRelSubMenuStr QKTPdmWksCtxUpdateParentCmpRelCmdHdr +\n"
       "starter QKTHighlightSubMenuStr QKTPdmWksCtxHighlightCmdHdr +\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetEnv("QKT_BNDBOX_SUPPORT", row.bndBox);
    SetAllHeaders(true);
    const QKTIRepNode_var& spNode = Node(row.node);
    const std::string menu = ShowMenu(spNode);
    EXPECT_EQ(row.expected, PdmPart(menu));
    // The host's default entries come first.
    EXPECT_EQ(0u, menu.find("starter")) << menu;
  }
}

TEST_F(RepNodeMenuTest, FirstRightToLeftMatchSpendsTheSingleExpandSeparator) {
  // The kit's first right-to-left match ("Alt") allows no single expansion: no separator
  // between the two directions of the single-expand sub-menu; the multiple-expand sub-menu has
  // starters of both passes and one separator between them.
  ASSERT_EQ(S_OK, Merge(Resp(O("K", "Kit", Rights(true, true, true, true)))));
  EXPECT_EQ(
      "separator NULL\n"
      "container Expand\n"
      "  starter \"dummy\" SingleExpandArasBOM->Qty -\n"
      "  starter \"dummy\" SingleExpandArasBOM<-Qty -\n"
      "container Expand Multiple\n"
      "  starter \"dummy\" MultiExpandArasBOM->Qty -\n"
      "  separator NULL\n"
      "  starter \"dummy\" MultiExpandArasAlt<- -\n"
      "  starter \"dummy\" MultiExpandArasBOM<-Qty -\n",
      PdmPart(ShowMenu(RepNode("K"))));
}

TEST_F(RepNodeMenuTest, MenuIsRebuiltFromTheCurrentStateEachTimeItIsShown) {
  EXPECT_EQ(AssemblyMenu(""), PdmPart(ShowMenu(m_spA)));
  // A is no longer the latest version and may not be checked in any more.
  ASSERT_EQ(S_OK, Merge(Resp(O("A", "Assembly", Rights(false, false, true, false, "true") + V("QktHasVersion", "1") +
                                                    V("QktHasLatestVersion", "2")))));
  std::string expected = AssemblyMenu("");
  for (const char* gone : {"starter QKTPromoteSubMenuStr QKTPdmWksCtxPromoteCmdHdr +\n",
                           "starter QKTReviseSubMenuStr QKTPdmWksCtxReviseCmdHdr +\n",
                           "starter QKTDelNewestFileOfBusObjSubMenuStr QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr +\n"})
    expected.erase(expected.find(gone), std::string(gone).size());
  const std::string checkIn = "QKTPdmWksCtxCheckInCmdHdr +";
  expected.replace(expected.find(checkIn), checkIn.size(), "QKTPdmWksCtxCheckInCmdHdr -");
  EXPECT_EQ(expected, PdmPart(ShowMenu(m_spA)));
}

TEST_F(RepNodeMenuTest, AvailabilityIsThatOfTheNodeShown) {
  // A may be checked in; P may not, and a rep node whose PDM node is gone has no rights at all.
  QKTIRepNode_var spLost = RepNode("GONE");
  struct Step {
    const QKTIRepNode_var* node;
    bool checkIn, checkOut, updateSub, updateParent, promote, updateItem, highlight;
  };
  const std::vector<Step> steps = {
      {&m_spA, true, false, false, false, true, true, false},
      {&m_spP, false, true, true, true, false, false, true},
      {&m_spA, true, false, false, false, true, true, false},
      {&m_spR, true, true, true, false, false, true, true},
      {&spLost, false, false, false, false, false, false, false},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Step& s = steps[i];
    const std::string menu = ShowMenu(*s.node);
    EXPECT_EQ(s.checkIn, Available("QKTPdmWksCtxCheckInCmdHdr"));
    EXPECT_EQ(s.checkOut, Available("QKTPdmWksCtxCheckOutCmdHdr"));
    EXPECT_EQ(s.updateSub, Available("QKTPdmWksCtxUpdateSubCmpRelsCmdHdr"));
    EXPECT_EQ(s.updateParent, Available("QKTPdmWksCtxUpdateParentCmpRelCmdHdr"));
    EXPECT_EQ(s.promote, Available("QKTPdmWksCtxPromoteCmdHdr"));
    EXPECT_EQ(s.updateItem, Available("QKTGenWksCtxUpdateItemCmdHdr"));
    EXPECT_EQ(s.highlight, Available("QKTPdmWksCtxHighlightCmdHdr"));
  }
  // The lost node's menu holds the default entries only.
  EXPECT_EQ("", PdmPart(ShowMenu(spLost)));
}

TEST_F(RepNodeMenuTest, MenuWithoutDefaultEntriesGetsNoPdmEntries) {
  CATExtIContextualMenu::SetDefaultMenuHeaderIDs({});
  EXPECT_EQ("", ShowMenu(RepNode("A")));
}

TEST_F(RepNodeMenuTest, UpdateParentRelationNeedsOneEditableRelationShownLeftToRight) {
  struct Row {
    const char* name;
    std::vector<QKTNodeRelationInfo> parentDisplays;  // what the parent of P displays
    bool available;
  };
  const std::vector<Row> rows = {
      {"left to right", {QKTNodeRelationInfo("BOM", "LEFT_TO_RIGHT")}, true},
      {"right to left", {QKTNodeRelationInfo("BOM", "RIGHT_TO_LEFT")}, false},
      {"several relations", {QKTNodeRelationInfo("BOM", "LEFT_TO_RIGHT"), QKTNodeRelationInfo("DocLink", "LEFT_TO_RIGHT")},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATListValQKTNodeRelationInfo Displays;
    for (const QKTNodeRelationInfo& r : row.parentDisplays) Displays.Append(r);
    ASSERT_EQ(S_OK, m_spR->SetPdmRelationsToBeDisplayed(Displays));
    SetAllHeaders(!row.available);
    ShowMenu(m_spP);
    EXPECT_EQ(row.available, Available("QKTPdmWksCtxUpdateParentCmpRelCmdHdr"));
  }
  // Not editable: the relation's rights say so.
  ASSERT_EQ(S_OK, m_spR->SetSinglePdmRelationToBeDisplayed(QKTNodeRelationInfo("BOM", "LEFT_TO_RIGHT")));
  ASSERT_EQ(S_OK, Merge(Resp(R("R", "BOM", "A", "P", Rights(true, true, false, true)))));
  ShowMenu(m_spP);
  EXPECT_FALSE(Available("QKTPdmWksCtxUpdateParentCmpRelCmdHdr"));
}

TEST_F(RepNodeMenuTest, MenuWithoutCurrentEditorFailsAndLeavesHeadersAlone) {
  CATFrmLayout::DeleteLayout();
  SetAllHeaders(true);
  HRESULT hr = S_OK;
  ShowMenu(m_spP, &hr);
  EXPECT_THAT(hr, IsPreconditionFailure("pCBManagerCurrentEditor != NULL"));
  EXPECT_TRUE(Available("QKTPdmWksCtxCheckInCmdHdr"));
}

// ---- The query dialog's entries -----------------------------------------------------------------

TEST_F(RepNodeMenuTest, QueryDialogEntriesCarryTheRights) {
  struct Row {
    const char* name;
    const char* node;
    std::string info;  // A's "QktInfo" before the call; empty: as merged
    std::string entries;
    std::string expandEntry;
    std::string expandItems;
  };
  const std::string kDefaultExpand = "0  \"\"  off\n";
  const std::vector<Row> rows = {
      {"assembly", "A", "",
       "0 OpenInNewPdmWindow \"Open in New PDM Window\" QKT_Ctx_OpenInNewWnd on\n"
       "0 CheckIn \"Check In\" QKT_Ctx_CheckIn on\n"
       "0 CheckOut \"Check Out\" QKT_Ctx_CheckOut off\n"
       "0 Promote \"Promote\" QKT_Ctx_Promote on\n"
       "0 Revise \"Revise\" QKT_Ctx_Revise on\n"
       "0 UpdateItem \"Properties\" QKT_Ctx_Properties on\n"
       "0 DeleteItem \"Delete\" QKT_Ctx_Delete on\n",
       kDefaultExpand, ""},
      {"promote entry missing", "A", Rights(true, true, false, false),
       "0 OpenInNewPdmWindow \"Open in New PDM Window\" QKT_Ctx_OpenInNewWnd on\n"
       "0 CheckIn \"Check In\" QKT_Ctx_CheckIn on\n"
       "0 CheckOut \"Check Out\" QKT_Ctx_CheckOut on\n"
       "0 Promote \"Promote\" QKT_Ctx_Promote off\n"
       "0 Revise \"Revise\" QKT_Ctx_Revise on\n"
       "0 UpdateItem \"Properties\" QKT_Ctx_Properties off\n"
       "0 DeleteItem \"Delete\" QKT_Ctx_Delete on\n",
       kDefaultExpand, ""},
      {"promote entry no flag", "A", Rights(true, true, true, false, "maybe"),
       "0 OpenInNewPdmWindow \"Open in New PDM Window\" QKT_Ctx_OpenInNewWnd on\n"
       "0 CheckIn \"Check In\" QKT_Ctx_CheckIn on\n"
       "0 CheckOut \"Check Out\" QKT_Ctx_CheckOut on\n"
       "0 Promote \"Promote\" QKT_Ctx_Promote off\n"
       "0 Revise \"Revise\" QKT_Ctx_Revise on\n"
       "0 UpdateItem \"Properties\" QKT_Ctx_Properties on\n"
       "0 DeleteItem \"Delete\" QKT_Ctx_Delete on\n",
       kDefaultExpand, ""},
      // The part's expansion is used in the query dialog only: the right-to-left "BOM" item
      // follows the separator that is always there.
      {"part", "P", "", "", "0 Expand \"Expand\" QKT_Ctx_Expand on\n", "2 Sep1 \"Sep1\"  on\n1 used in \"used in\"  on <-\n"},
      {"relation", "R", "", "", kDefaultExpand, ""},
      {"class without context actions", "D", "", "", kDefaultExpand, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.info.empty()) {
      ASSERT_EQ(S_OK, Merge(Resp(O("A", "Assembly", row.info))));
    }
    const QKTIRepNode_var& spNode = Node(row.node);
    CATListValQKTContextMenuInfo Entries, Items;
    Entries.Append(QKTContextMenuInfo(QKT_CTX_MNU_COMMAND, "stale", "", "", 1));
    Items.Append(QKTContextMenuInfo(QKT_CTX_MNU_COMMAND, "stale", "", "", 1));
    QKTContextMenuInfo Expand;
    const HRESULT hr = spNode->GetContextMenuInfo(&Entries, &Expand, &Items);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(row.entries, PrintInfos(Entries));
    CATListValQKTContextMenuInfo ExpandList;
    ExpandList.Append(Expand);
    EXPECT_EQ(row.expandEntry, PrintInfos(ExpandList));
    EXPECT_EQ(row.expandItems, PrintInfos(Items));
  }
}

TEST_F(RepNodeMenuTest, QueryDialogEntriesFailWithoutRightsOrPdmNode) {
  // The rights are needed; a node without them leaves the outputs as they were.
  ASSERT_EQ(S_OK, Merge(Resp(O("A", "Assembly", V("QktIsPromoteAllowed", "true")))));
  CATListValQKTContextMenuInfo Entries;
  Entries.Append(QKTContextMenuInfo(QKT_CTX_MNU_COMMAND, "kept", "", "", 1));
  EXPECT_TRUE(FAILED(m_spA->GetContextMenuInfo(&Entries, nullptr, nullptr)));
  ASSERT_EQ(1, Entries.Size());
  EXPECT_EQ("kept", Entries[1].m_usName.StdString());
  // A rep node that shows no PDM node fails without throwing.
  QKTIRepNode_var spLost = RepNode("GONE");
  EXPECT_TRUE(FAILED(spLost->GetContextMenuInfo(&Entries, nullptr, nullptr)));
  CATCmdAccess* pChain = nullptr;
  EXPECT_TRUE(FAILED(spLost->InitContextMenuInfo(&pChain)));
  EXPECT_EQ(nullptr, pChain);
}

// ---- Contextual sub-menu and selection filter ---------------------------------------------------

TEST_F(RepNodeMenuTest, ContextualSubMenuIsAlwaysNull) {
  for (const QKTIRepNode_var* p : {&m_spA, &m_spR}) {
    CATIContextualSubMenu_var spSubMenu(*p);
    ASSERT_FALSE(!spSubMenu);
    EXPECT_EQ(nullptr, spSubMenu->GetContextualSubMenu());
  }
  CATIContextualSubMenu_var spLost(RepNode("GONE"));
  ASSERT_FALSE(!spLost);
  EXPECT_EQ(nullptr, spLost->GetContextualSubMenu());
}

TEST_F(RepNodeMenuTest, SelectionFilterRefusesCutPasteSpecialAndLinkOnly) {
  CATICSOFilter_var spFilter(m_spA);
  ASSERT_FALSE(!spFilter);
  CATCSO Empty;
  CATCSO Selected;
  // Paths hold the rep node components, as the host's selection does.
  const CATBaseUnknown_var spA(m_spA->GetImpl()), spR(m_spR->GetImpl()), spP(m_spP->GetImpl());
  CATPathElement* pPathA = new CATPathElement(spA);
  CATPathElement* pPathP = new CATPathElement(spR);
  pPathP->AddChildElement(spP);
  CATPathElement* pEmptyPath = new CATPathElement();
  Selected.AddElement(pPathA);
  Selected.AddElement(pEmptyPath);
  Selected.AddElement(pPathP);
  pPathA->Release();
  pPathP->Release();
  pEmptyPath->Release();

  struct Row {
    const char* command;
    CATCSO* cso;
    HRESULT expected;
  };
  const std::vector<Row> rows = {
      {"Cut", &Selected, S_FALSE},    {"PasteSpecial", &Selected, S_FALSE}, {"Link", &Selected, S_FALSE},
      {"Copy", &Selected, S_OK},      {"Paste", &Selected, S_OK},           {"cut", &Selected, S_OK},
      {"LINK", &Selected, S_OK},      {"Cut", &Empty, S_FALSE},             {"Copy", &Empty, S_OK},
      {"Copy", nullptr, S_FALSE},     {"Delete", nullptr, S_FALSE},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command) + (row.cso == nullptr ? " null" : row.cso == &Empty ? " empty" : " rep nodes"));
    EXPECT_EQ(row.expected, spFilter->CommandIsAvailable(row.command, row.cso));
  }

  // Every selected object is offered, appended each time; empty paths are passed over.
  CATListValCATBaseUnknown_var Objects;
  CATListValCATBaseUnknown_var* pObjects = &Objects;
  EXPECT_EQ(S_OK, spFilter->AvailableElements("Copy", &Selected, &pObjects));
  EXPECT_EQ(S_OK, spFilter->AvailableElements("Copy", &Selected, &pObjects));
  ASSERT_EQ(4, Objects.Size());
  EXPECT_TRUE(Objects[1] == spA && Objects[3] == spA);
  EXPECT_TRUE(Objects[2] == spP && Objects[4] == spP);
  EXPECT_EQ(S_OK, spFilter->AvailableElements("Copy", &Empty, &pObjects));
  EXPECT_EQ(S_OK, spFilter->AvailableElements("Copy", nullptr, &pObjects));
  EXPECT_EQ(4, Objects.Size());
  CATListValCATBaseUnknown_var* pNone = nullptr;
  EXPECT_EQ(S_OK, spFilter->AvailableElements("Copy", &Selected, &pNone));
  EXPECT_EQ(S_OK, spFilter->AvailableElements("Copy", &Selected, nullptr));
}

}  // namespace
