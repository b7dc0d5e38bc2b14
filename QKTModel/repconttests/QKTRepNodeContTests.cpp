// The rep node container ("QKTRepNodeCont", reached through the dictionary as the add-in
// reaches it) on small PDM graphs merged from responses: building and rebuilding rep trees,
// cycles, the expansion level limit, the node filters, relations that lead elsewhere, collapse,
// several containers on one graph, and the container's lifecycle. Every scenario asserts the
// printed rep tree.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATApplicationFrame.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATICreateInstance.h"
#include "CATIContainer.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeContainer.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmSessionUtil.h"
#include "QKTCommUtil.h"
#include "QKTDialogAttributeList.h"
#include "QKTIPdmObjNode.h"
#include "QKTRepTreeUtil.h"
#include "QKTProcessTest.h"
#include "QKTRepChildRelationsToUpdate.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTChangeGate.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTInterfaceStubs.h"

// The communication component of the relation tests: a relation created on the server comes
// back as a response with the new relation; the calls are recorded.
class TSTRelComm : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTRelComm, Implementation, CATBaseUnknown, CATNull)

class TSTERelCommServices : public TSTStubCommunicationServices {
  CATDeclareClass
 public:
  HRESULT CreateRelation(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                         const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight, const QKTDialogAttributeList&,
                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) override {
    QKTIPdmNode_var spLeft(ispIPdmObjNodeOnLeft), spRight(ispIPdmObjNodeOnRight);
    if (!spLeft || !spRight) return E_FAIL;
    s_Calls.push_back(iusRelationClass.StdString() + " " + spLeft->GetPdmKey().StdString() + ">" +
                      spRight->GetPdmKey().StdString());
    CATUnicodeString usXml(s_Response.c_str());
    return QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, pspIDOMDocumentOnResponse, 0);
  }
  // The read of the left object's relations before a creation: the PDM holds none of them.
  HRESULT Expand(const QKTINodeAttributes_var&, const QKTDialogObjContainer&,
                 CATIDOMDocument_var* pspIDOMDocumentOnResponse) override {
    CATUnicodeString usXml("<response><function name=\"expand\"></function></response>");
    return QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, pspIDOMDocumentOnResponse, 0);
  }
  static std::string s_Response;
  static std::vector<std::string> s_Calls;
};
std::string TSTERelCommServices::s_Response;
std::vector<std::string> TSTERelCommServices::s_Calls;
CATImplementClass(TSTERelCommServices, DataExtension, CATBaseUnknown, TSTRelComm)
CATImplementTIE(QKTICommunicationServices, TSTERelCommServices)

namespace {

using tst::O;
using tst::R;
using tst::Resp;

// Assemblies hold parts by "BOM"; items link to items by "Link" (cycles and self-links).
// Further schema text (iMore) goes in front of the fixed part.
std::string Schema(const std::string& iMaxExpansionLevel, const std::string& iMore = "") {
  std::string schema = tst::GraphSchema();
  const std::string more = iMore +
      (iMaxExpansionLevel.empty() ? std::string() : "<maxExpansionLevel value=\"" + iMaxExpansionLevel + "\"/>") +
      "<object name=\"Item\" displayName=\"Item\" icon=\"i.bmp\"/>"
      "<relation name=\"Link\" displayName=\"Link\" icon=\"l.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
      "<leftObject name=\"Item\"/><rightObject name=\"Item\"/></relation>";
  schema.insert(schema.find("</QKTSchema>"), more);
  return schema;
}

const QKTNodeRelationInfo kBom("BOM", "LEFT_TO_RIGHT");
const QKTNodeRelationInfo kLink("Link", "LEFT_TO_RIGHT");

CATListValQKTNodeRelationInfo Rels(const QKTNodeRelationInfo& iInfo) {
  CATListValQKTNodeRelationInfo list;
  list.Append(iInfo);
  return list;
}

class RepContTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    StartSession("");
  }
  void TearDown() override { EndSession(); }

  // A new graph on a schema with the given maximum expansion level ("" for none) and further
  // schema text.
  void StartSession(const std::string& iMaxExpansionLevel, const std::string& iMoreSchema = "") {
    const std::string schema = m_Folder.File("schema" + std::to_string(m_Sessions++) + ".xml");
    ASSERT_TRUE(WriteTextFile(schema, Schema(iMaxExpansionLevel, iMoreSchema)));
    SetEnv("QKT_SCHEMA_FILE", schema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATApplicationFrame::CreateFrame();
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    pGraph->Release();
    ASSERT_FALSE(!m_spGraph);
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    TSTGlobalOnFrame::s_MessageLines.clear();
  }
  void EndSession() {
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());  // cleans up every registered container
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
    CATApplicationFrame::DeleteFrame();
    ResetProcessState();
  }
  void Restart(const std::string& iMaxExpansionLevel, const std::string& iMoreSchema = "") {
    EndSession();
    StartSession(iMaxExpansionLevel, iMoreSchema);
  }
  // The session attributes of a login.
  void SessionAttributes(const std::vector<std::pair<std::string, std::string>>& iAttrs) {
    QKTPdmSessionUtil::RemoveAllPdmSessionAttributes();
    std::string text = "<response><function name=\"getQktSessionInformation\"><o>";
    for (const auto& a : iAttrs) text += "<a name=\"" + a.first + "\">" + a.second + "</a>";
    text += "</o></function></response>";
    CATUnicodeString usXml(text.c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    m_SessionDocs.push_back(spDoc);
    CATIDOMElement_var spObject;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)));
    const HRESULT hr = QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }

  void Merge(const std::string& iXml) {
    CATUnicodeString usXml(iXml.c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) << iXml;
    const HRESULT hr = m_spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  }
  QKTIPdmNode_var Pdm(const char* iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, m_spGraph->GetPdmNodeByKey(iKey, &spNode, &bFound));
    EXPECT_TRUE(bFound) << iKey;
    return spNode;
  }
  QKTIRepNodeCont_var NewCont(QKTNodesToRetrieve iFilter = ONLY_CURRENT_NODES) {
    QKTIRepNodeCont* pCont = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTRepNodeCont", IID_QKTIRepNodeCont, reinterpret_cast<void**>(&pCont)));
    QKTIRepNodeCont_var spCont(pCont);
    if (pCont) pCont->Release();
    EXPECT_FALSE(!spCont);
    if (!!spCont) {
      EXPECT_EQ(S_OK, spCont->SetPdmNodesToConsider(iFilter));
    }
    return spCont;
  }
  // The rep node of the container that shows the PDM node at the given path of PDM keys below
  // a root ("A/R1/P1").
  QKTIRepNode_var Rep(const QKTIRepNodeCont_var& iCont, const std::string& iPath) {
    std::vector<std::string> keys;
    for (size_t b = 0, e; b <= iPath.size(); b = e + 1) {
      e = iPath.find('/', b);
      if (e == std::string::npos) e = iPath.size();
      keys.push_back(iPath.substr(b, e - b));
    }
    CATListValCATBaseUnknown_var level;
    EXPECT_EQ(S_OK, iCont->GetRepRootNodes(&level, FALSE, TRUE));
    QKTIRepNode_var spFound;
    for (const std::string& key : keys) {
      spFound = NULL_var;
      for (int i = 1; i <= level.Size() && !spFound; ++i)
        if (PdmKey(QKTIRepNode_var(level[i])) == key) spFound = level[i];
      if (!spFound) {
        ADD_FAILURE() << "no rep node at " << iPath;
        return spFound;
      }
      level.RemoveAll();
      EXPECT_EQ(S_OK, spFound->GetDirectChildren(&level));
    }
    return spFound;
  }
  static std::string PdmKey(const QKTIRepNode_var& iRep) {
    CATUnicodeString usKey;
    if (!iRep || FAILED(iRep->GetPdmNodeKey(&usKey))) return "?";
    return usKey.StdString();
  }
  // One line per rep node, two spaces deeper per level: "o" for an object, "r" for a relation,
  // and the PDM key; siblings and root trees in the order of their keys (the order of relations
  // is the graph's).
  static std::string Print(const QKTIRepNode_var& iRep, int iDepth) {
    unsigned char bObject = 0;
    const bool bKnown = SUCCEEDED(iRep->RepresentsPdmObjNode(&bObject));
    std::string text = std::string(2 * iDepth, ' ') + (bKnown ? (bObject ? "o " : "r ") : "? ") + PdmKey(iRep) + "\n";
    CATListValCATBaseUnknown_var children;
    EXPECT_EQ(S_OK, iRep->GetDirectChildren(&children));
    std::vector<std::string> blocks;
    for (int i = 1; i <= children.Size(); ++i) blocks.push_back(Print(QKTIRepNode_var(children[i]), iDepth + 1));
    std::sort(blocks.begin(), blocks.end());
    for (const std::string& block : blocks) text += block;
    return text;
  }
  static std::string Tree(const QKTIRepNodeCont_var& iCont) {
    CATListValCATBaseUnknown_var roots;
    EXPECT_EQ(S_OK, iCont->GetRepRootNodes(&roots, FALSE, TRUE));
    std::vector<std::string> blocks;
    for (int i = 1; i <= roots.Size(); ++i) blocks.push_back(Print(QKTIRepNode_var(roots[i]), 0));
    std::sort(blocks.begin(), blocks.end());
    std::string text;
    for (const std::string& block : blocks) text += block;
    return text;
  }
  static int Count(const QKTIRepNodeCont_var& iCont) {
    CATListValCATBaseUnknown_var all;
    EXPECT_EQ(S_OK, iCont->GetAllRepNodes(&all));
    return all.Size();
  }
  static HRESULT UpdateAll(const QKTIRepNodeCont_var& iCont, const QKTNodeRelationInfo& iRel) {
    return iCont->UpdateAllRepTrees(TRUE, FALSE, iRel, nullptr, nullptr, TRUE);
  }
  static HRESULT Expand(const QKTIRepNodeCont_var& iCont, const QKTIPdmNode_var& iStart,
                        const QKTNodeRelationInfo& iRel, unsigned char iOnlyFirstLevel = FALSE) {
    return iCont->UpdateRepTrees(iStart, Rels(iRel), iOnlyFirstLevel, nullptr, nullptr, TRUE);
  }
  int ActionIndex() {
    int i = -1;
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::GetCurrentActionIndex(&i));
    return i;
  }
  TempFolder m_Folder;
  QKTIPdmNodeCont_var m_spGraph;
  int m_Sessions = 0;
  std::vector<CATIDOMDocument_var> m_SessionDocs;
};

const std::string kAssembly = Resp(O("A", "Assembly") + O("P1", "Part") + O("P2", "Part") +
                                   R("R1", "BOM", "A", "P1") + R("R2", "BOM", "A", "P2"));
const char* const kAssemblyTree =
    "o A\n"
    "  r R1\n"
    "    o P1\n"
    "  r R2\n"
    "    o P2\n";

// ---- Building ----------------------------------------------------------------------------------------

TEST_F(RepContTest, BuildsTheTreeOfTheGraphAndRebuildsItWithoutDuplicates) {
  Merge(kAssembly);
  QKTIRepNodeCont_var spCont = NewCont();
  const int before = ActionIndex();
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  EXPECT_EQ(kAssemblyTree, Tree(spCont));
  EXPECT_EQ(5, Count(spCont));
  EXPECT_EQ(before + 1, ActionIndex()) << "a batch advances the action index once";

  // Every node considered again, nothing new to show: the same rep nodes.
  ASSERT_EQ(S_OK, spCont->SetPdmNodesToConsider(ALL_NODES));
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  ASSERT_EQ(S_OK, Expand(spCont, Pdm("A"), kBom));
  EXPECT_EQ(kAssemblyTree, Tree(spCont));
  EXPECT_EQ(5, Count(spCont));

  // A merged part shows up below the tree it belongs to.
  Merge(Resp(O("P3", "Part") + R("R3", "BOM", "A", "P3")));
  ASSERT_EQ(S_OK, spCont->SetPdmNodesToConsider(ONLY_CURRENT_NODES));
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  EXPECT_EQ(std::string(kAssemblyTree) + "  r R3\n    o P3\n", Tree(spCont));
  EXPECT_EQ(7, Count(spCont));
}

TEST_F(RepContTest, CyclesAreShownOnceAndReported) {
  struct Row {
    const char* name;
    std::string response;
    std::string tree;
    std::string warning;
  };
  const std::vector<Row> rows = {
      {"self-link", Resp(O("A", "Item") + R("L1", "Link", "A", "A")), "o A\n  r L1\n    o A\n",
       "CircleInRecursiveExpandWarning_1096"},
      {"A to X to A", Resp(O("A", "Item") + O("X", "Item") + R("L1", "Link", "A", "X") + R("L2", "Link", "X", "A")),
       "o A\n  r L1\n    o X\n", "CircleInRecursiveExpandWarning_1096"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart("");
    Merge(row.response);
    QKTIRepNodeCont_var spCont = NewCont(ALL_NODES);
    const HRESULT hr = Expand(spCont, Pdm("A"), kLink);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(row.tree, Tree(spCont));
    ASSERT_EQ(1u, TSTGlobalOnFrame::s_MessageLines.size());
    EXPECT_NE(std::string::npos, TSTGlobalOnFrame::s_MessageLines[0].find(row.warning))
        << TSTGlobalOnFrame::s_MessageLines[0];
    // A second build over the same cycle adds nothing.
    ASSERT_EQ(S_OK, Expand(spCont, Pdm("A"), kLink));
    EXPECT_EQ(row.tree, Tree(spCont));
  }
}

TEST_F(RepContTest, TheMaximumExpansionLevelStopsTheBuildAndIsReportedOnce) {
  const std::string chain = Resp(O("A", "Item") + O("B", "Item") + O("C", "Item") + R("L1", "Link", "A", "B") +
                                 R("L2", "Link", "B", "C"));
  struct Row {
    std::string level;
    std::string tree;
    bool reported;
  };
  const std::vector<Row> rows = {
      {"0", "o A\n", true},
      {"1", "o A\n  r L1\n    o B\n", true},
      // C, two levels down, is left unexpanded by the limit although it has nothing to show.
      {"2", "o A\n  r L1\n    o B\n      r L2\n        o C\n", true},
      {"3", "o A\n  r L1\n    o B\n      r L2\n        o C\n", false},
      {"", "o A\n  r L1\n    o B\n      r L2\n        o C\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("maxExpansionLevel \"" + row.level + "\"");
    Restart(row.level);
    Merge(chain);
    QKTIRepNodeCont_var spCont = NewCont(ALL_NODES);
    const int before = ActionIndex();
    const HRESULT hr = Expand(spCont, Pdm("A"), kLink);
    if (row.reported) {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.MaxExpansionLevelReached_1014"));
      EXPECT_EQ(row.level, AttachedParameter(hr));
    } else {
      EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    }
    EXPECT_EQ(row.tree, Tree(spCont));
    EXPECT_EQ(before + 1, ActionIndex()) << "the tree was updated all the same";
    // The information is given once: a build that stops nowhere reports nothing.
    ASSERT_EQ(S_OK, spCont->UpdateRepTrees(Pdm("A"), Rels(kLink), FALSE, nullptr, nullptr, FALSE));
  }
}

// The numbering of rep nodes is process state: after the reset a new tree is numbered as the
// first one of the process was.
TEST_F(RepContTest, TheProcessStateResetStartsTheRepNodeNumberingAfresh) {
  const std::string chain = Resp(O("A", "Item") + O("B", "Item") + R("L1", "Link", "A", "B"));
  const auto RootKey = [this]() {
    QKTIRepNodeCont_var spCont = NewCont(ALL_NODES);
    const HRESULT hr = Expand(spCont, Pdm("A"), kLink);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    CATUnicodeString usKey;
    QKTINodeAttributes_var spAttributes(Rep(spCont, "A"));
    EXPECT_TRUE(!!spAttributes && SUCCEEDED(spAttributes->GetKey(&usKey)));
    return usKey.StdString();
  };
  Restart("");
  Merge(chain);
  const std::string first = RootKey();
  const std::string second = RootKey();
  EXPECT_NE(first, second) << "each rep node has a key of its own";
  Restart("");  // ends the session with the reset of the process state
  Merge(chain);
  EXPECT_EQ(first, RootKey());
}

TEST_F(RepContTest, TheLevelLimitOfOneTreeDoesNotStopTheOtherTreesOfABatch) {
  Restart("1");
  Merge(Resp(O("A", "Assembly") + O("B", "Assembly") + O("P1", "Part") + O("P2", "Part") + R("R1", "BOM", "A", "P1") +
             R("R2", "BOM", "B", "P2")));
  QKTIRepNodeCont_var spCont = NewCont();
  const int before = ActionIndex();
  const HRESULT hr = UpdateAll(spCont, kBom);
  // Each root is expanded one level: the limit is reached below both, reported once, after both.
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.MaxExpansionLevelReached_1014"));
  EXPECT_EQ("o A\n  r R1\n    o P1\no B\n  r R2\n    o P2\n", Tree(spCont));
  EXPECT_EQ(before + 1, ActionIndex());
}

// ---- Node filters ------------------------------------------------------------------------------------

TEST_F(RepContTest, TheNodeFiltersChooseTheChildrenByActionIndex) {
  // First merge: A with P1; second merge: A again with P2. A carries the second index.
  struct Row {
    QKTNodesToRetrieve filter;
    std::string tree;
  };
  const std::vector<Row> rows = {
      {ALL_NODES, "o A\n  r R1\n    o P1\n  r R2\n    o P2\n"},
      {MOST_RECENTLY_UPDATED_NODES, "o A\n  r R2\n    o P2\n"},
      {ONLY_CURRENT_NODES, "o A\n  r R2\n    o P2\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    Restart("");
    Merge(Resp(O("A", "Assembly") + O("P1", "Part") + R("R1", "BOM", "A", "P1")));
    Merge(Resp(O("A", "Assembly") + O("P2", "Part") + R("R2", "BOM", "A", "P2")));
    QKTIRepNodeCont_var spCont = NewCont(row.filter);
    ASSERT_EQ(S_OK, Expand(spCont, Pdm("A"), kBom));
    EXPECT_EQ(row.tree, Tree(spCont));
  }
  // Under the current-node filter a node the current action did not touch gets no root.
  Restart("");
  Merge(Resp(O("A", "Assembly")));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  QKTIRepNodeCont_var spCont = NewCont(ONLY_CURRENT_NODES);
  ASSERT_EQ(S_OK, Expand(spCont, Pdm("A"), kBom));
  EXPECT_EQ("", Tree(spCont));
  ASSERT_EQ(S_OK, spCont->SetPdmNodesToConsider(ALL_NODES));
  ASSERT_EQ(S_OK, Expand(spCont, Pdm("A"), kBom));
  EXPECT_EQ("o A\n", Tree(spCont));
}

TEST_F(RepContTest, ARelationThatNowLeadsElsewhereShowsOnlyItsNewObject) {
  struct Row {
    const char* name;
    std::string update;
    std::string tree;
    int repNodes;
  };
  const std::vector<Row> rows = {
      // The new object is newer than the old one: the action index and the relation agree.
      {"to a new object", Resp(O("P3", "Part") + R("R1", "BOM", "A", "P3")),
       "o A\n  r R1\n    o P3\n  r R2\n    o P2\n", 5},
      // Both objects are of the first merge: the relation's own far end decides.
      {"to an object of the same age", Resp(R("R1", "BOM", "A", "P2")), "o A\n  r R1\n    o P2\n  r R2\n    o P2\n", 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart("");
    Merge(kAssembly);
    QKTIRepNodeCont_var spCont = NewCont();
    ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
    ASSERT_EQ(kAssemblyTree, Tree(spCont));
    Merge(row.update);
    ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
    EXPECT_EQ(row.tree, Tree(spCont));
    EXPECT_EQ(row.repNodes, Count(spCont));
  }
}

// ---- Marking and clean-up by age -----------------------------------------------------------------

TEST_F(RepContTest, ChildrenMarkedBeforeAnUpdateAndNotRenewedByItAreCleanedUp) {
  struct Row {
    const char* name;
    std::string update;  // merged between the marking and the clean-up
    std::string tree;
  };
  const std::vector<Row> rows = {
      {"older relation goes", Resp(O("P2", "Part") + R("R2", "BOM", "A", "P2")), "o A\n  r R2\n    o P2\n"},
      {"renewed relation stays", Resp(O("P2", "Part") + R("R2", "BOM", "A", "P2") + R("R1", "BOM", "A", "P1")),
       "o A\n  r R1\n    o P1\n  r R2\n    o P2\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart("");
    Merge(Resp(O("A", "Assembly") + O("P1", "Part") + R("R1", "BOM", "A", "P1")));
    QKTIRepNodeCont_var spCont = NewCont();
    ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
    ASSERT_EQ("o A\n  r R1\n    o P1\n", Tree(spCont));
    ASSERT_EQ(S_OK, Rep(spCont, "A")->MarkChildrenForRemoval(kBom, FALSE));
    Merge(row.update);
    ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
    ASSERT_EQ(S_OK, Rep(spCont, "A")->CleanUpChildren(FALSE));
    EXPECT_EQ(row.tree, Tree(spCont));
  }
}

// ---- Removal ---------------------------------------------------------------------------------------

TEST_F(RepContTest, ARepNodeWhosePdmNodeLeftTheGraphIsRemoved) {
  Merge(kAssembly);
  QKTIRepNodeCont_var spCont = NewCont();
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  // The graph drops P1 with its relation; the rep nodes of both go.
  ASSERT_EQ(S_OK, m_spGraph->RemoveNodeFromPdmGraph(CATUnicodeString("P1"), FALSE, FALSE, FALSE, nullptr));
  EXPECT_EQ("o A\n  r R2\n    o P2\n", Tree(spCont));
  EXPECT_EQ(3, Count(spCont));
  EXPECT_TRUE(TSTGlobalOnFrame::s_MessageLines.empty()) << "a container without window reports nothing";
}

// ---- Collapse ----------------------------------------------------------------------------------------

TEST_F(RepContTest, CollapseRemovesTheRightPartOfTheTree) {
  const std::string response = Resp(O("A", "Assembly") + O("P1", "Part") + O("P2", "Part") + O("P3", "Part") +
                                    R("R1", "BOM", "A", "P1") + R("R2", "BOM", "A", "P2") + R("R3", "BOM", "A", "P3"));
  struct Row {
    const char* name;
    std::string collapse;  // path of the rep node collapsed
    std::string tree;
    bool bomStillDisplayed;  // A keeps BOM among its relations to display
  };
  const std::vector<Row> rows = {
      {"root", "A", "", false},
      {"relation", "A/R1", "o A\n  r R2\n    o P2\n  r R3\n    o P3\n", true},
      {"object below a relation", "A/R3/P3", "o A\n  r R1\n    o P1\n  r R2\n    o P2\n", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Restart("");
    Merge(response);
    QKTIRepNodeCont_var spCont = NewCont();
    ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
    QKTIRepNode_var spRep = Rep(spCont, row.collapse);
    ASSERT_FALSE(!spRep);
    ASSERT_EQ(S_OK, spCont->DeExpand(&spRep));
    EXPECT_EQ(row.tree, Tree(spCont));
    if (row.tree.empty()) continue;
    CATListValQKTNodeRelationInfo displayed;
    ASSERT_EQ(S_OK, Rep(spCont, "A")->GetPdmRelationsToBeDisplayed(&displayed));
    EXPECT_EQ(row.bomStillDisplayed, displayed.Locate(kBom) > 0);
  }
  // Collapsing the last relation of a class takes it from the relations its parent displays.
  Restart("");
  Merge(kAssembly);
  QKTIRepNodeCont_var spCont = NewCont();
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  for (const char* path : {"A/R1", "A/R2/P2"}) {
    QKTIRepNode_var spRep = Rep(spCont, path);
    ASSERT_EQ(S_OK, spCont->DeExpand(&spRep)) << path;
  }
  EXPECT_EQ("o A\n", Tree(spCont));
  CATListValQKTNodeRelationInfo displayed;
  ASSERT_EQ(S_OK, Rep(spCont, "A")->GetPdmRelationsToBeDisplayed(&displayed));
  EXPECT_EQ(0, displayed.Size());
  EXPECT_THAT(spCont->DeExpand(nullptr), IsPreconditionFailure("pspIRepNode != NULL"));
}

// The nodes of the container's own document: a rep node keeps a copy of its element, so
// the document holds nothing for the rep nodes made, whether they stay or go.
unsigned int NodesInDocument(const QKTIRepNodeCont_var& iCont) {
  QKTNodeContainer* pBase = dynamic_cast<QKTNodeContainer*>(static_cast<QKTIRepNodeCont*>(iCont));
  CATIDOMElement_var spRoot;
  CATIDOMNodeList_var spChildren;
  unsigned int length = 0;
  EXPECT_NE(nullptr, pBase);
  if (!pBase || FAILED(pBase->GetXmlDocumentRootElement(&spRoot)) ||
      FAILED(CATIDOMNode_var(spRoot)->GetChildNodes(spChildren)) || FAILED(spChildren->GetLength(length)))
    ADD_FAILURE() << "the container's document";
  return length;
}

TEST_F(RepContTest, RepNodesMadeAndRemovedLeaveNothingInTheContainersDocument) {
  Merge(kAssembly);
  QKTIRepNodeCont_var spCont = NewCont(ALL_NODES);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(S_OK, Expand(spCont, Pdm("A"), kBom));
    EXPECT_EQ(kAssemblyTree, Tree(spCont));
    EXPECT_EQ(0u, NodesInDocument(spCont));
    // Each rep node still answers with its element.
    QKTINodeAttributes_var spAttributes(Rep(spCont, "A/R1/P1"));
    CATIDOMElement_var spElement;
    ASSERT_EQ(S_OK, spAttributes->GetXmlElement(&spElement));
    CATUnicodeString usTag;
    ASSERT_TRUE(!!spElement && SUCCEEDED(CATIDOMNode_var(spElement)->GetNodeName(usTag)));
    EXPECT_EQ("o", usTag.StdString());
    // Collapsed from the root: every rep node leaves the container.
    QKTIRepNode_var spRoot = Rep(spCont, "A");
    ASSERT_EQ(S_OK, spCont->DeExpand(&spRoot));
    EXPECT_EQ(0, Count(spCont));
    EXPECT_EQ(0u, NodesInDocument(spCont));
  }
}

// ---- Several containers, lifecycle -------------------------------------------------------------------

TEST_F(RepContTest, TwoContainersOnOneGraphKeepTheirOwnTrees) {
  Merge(kAssembly);
  QKTIRepNodeCont_var spFirst = NewCont(ALL_NODES);
  QKTIRepNodeCont_var spSecond = NewCont(ALL_NODES);
  ASSERT_EQ(S_OK, UpdateAll(spFirst, kBom));
  ASSERT_EQ(S_OK, Expand(spSecond, Pdm("A"), kBom, TRUE));
  EXPECT_EQ(kAssemblyTree, Tree(spFirst));
  EXPECT_EQ(kAssemblyTree, Tree(spSecond));
  CATListValCATBaseUnknown_var shown;
  ASSERT_EQ(S_OK, Pdm("P1")->GetRepNodes(&shown, NULL_var));
  EXPECT_EQ(2, shown.Size());
  ASSERT_EQ(S_OK, Pdm("P1")->GetRepNodes(&shown, spSecond));
  EXPECT_EQ(1, shown.Size());

  // The graph's update of all containers reaches both; a cleaned-up container lets go of its
  // trees and of the graph, the other keeps its own.
  ASSERT_EQ(S_OK, m_spGraph->UpdateAllRepNodeContainers(TRUE));
  EXPECT_EQ(5, Count(spFirst));
  EXPECT_EQ(5, Count(spSecond));
  ASSERT_EQ(S_OK, spFirst->Cleanup());
  ASSERT_EQ(S_OK, spFirst->Cleanup()) << "a second cleanup finds nothing to do";
  EXPECT_EQ("", Tree(spFirst));
  EXPECT_EQ(kAssemblyTree, Tree(spSecond));
  ASSERT_EQ(S_OK, Pdm("P1")->GetRepNodes(&shown, NULL_var));
  EXPECT_EQ(1, shown.Size());
  // A graph check cleans up window-less containers: the second loses its trees too.
  ASSERT_EQ(S_OK, m_spGraph->CheckRepNodeContainers());
  EXPECT_EQ("", Tree(spSecond));
}

TEST_F(RepContTest, IdsSettingsAndKeys) {
  QKTIRepNodeCont_var spFirst = NewCont();
  QKTIRepNodeCont_var spSecond = NewCont();
  int first = -1, second = -1;
  ASSERT_EQ(S_OK, spFirst->GetId(&first));
  ASSERT_EQ(S_OK, spSecond->GetId(&second));
  EXPECT_EQ(first + 1, second);
  EXPECT_THAT(spFirst->GetId(nullptr), IsPreconditionFailure("pId != NULL"));

  // Out-of-range settings are refused and change nothing: the current-node filter stays.
  EXPECT_THAT(spFirst->SetPdmNodesToConsider(static_cast<QKTNodesToRetrieve>(3)), IsPreconditionFailure());
  EXPECT_THAT(spFirst->SetPdmNodesToConsider(static_cast<QKTNodesToRetrieve>(-1)), IsPreconditionFailure());
  EXPECT_THAT(spFirst->SetRepChildRelationsToUpdate(static_cast<QKTRepChildRelationsToUpdate>(2)),
              IsPreconditionFailure());
  Merge(Resp(O("A", "Assembly")));
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  ASSERT_EQ(S_OK, Expand(spFirst, Pdm("A"), kBom));
  EXPECT_EQ("", Tree(spFirst));

  // Rep keys: the PDM key, "-Rep-" and a running number; lookups are exact.
  ASSERT_EQ(S_OK, spSecond->SetPdmNodesToConsider(ALL_NODES));
  ASSERT_EQ(S_OK, Expand(spSecond, Pdm("A"), kBom));
  QKTIRepNode_var spRoot = Rep(spSecond, "A");
  CATUnicodeString usKey;
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(spRoot)->GetKey(&usKey));
  EXPECT_EQ(0u, usKey.StdString().find("A-Rep-"));
  struct Row {
    std::string key;
    bool found;
  };
  for (const Row& row : std::vector<Row>{{usKey.StdString(), true}, {"A", false}, {"a" + usKey.StdString().substr(1), false}}) {
    QKTIRepNode_var spFound = spRoot;
    unsigned char bFound = 2;
    ASSERT_EQ(S_OK, spSecond->GetRepNodeByKey(row.key.c_str(), &spFound, &bFound));
    EXPECT_EQ(row.found, bFound == 1) << row.key;
    EXPECT_EQ(row.found, !!spFound) << row.key;
  }
}

TEST_F(RepContTest, TheHostInterfacesOfTheComponent) {
  QKTIRepNodeCont_var spCont = NewCont();
  Merge(kAssembly);
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  // The host's container interface holds no features whatever rep nodes the container has.
  CATIContainer_var spIContainer(spCont);
  ASSERT_FALSE(!spIContainer);
  EXPECT_EQ(nullptr, spIContainer->GetContainerDocument());
  // Creation through the host's instance creation gives a new, registered container.
  CATICreateInstance_var spICreateInstance(spCont);
  ASSERT_FALSE(!spICreateInstance);
  void* pNew = nullptr;
  ASSERT_EQ(S_OK, spICreateInstance->CreateInstance(&pNew));
  ASSERT_NE(nullptr, pNew);
  QKTIRepNodeCont_var spNew(static_cast<CATBaseUnknown*>(pNew));
  static_cast<CATBaseUnknown*>(pNew)->Release();
  ASSERT_FALSE(!spNew);
  int first = -1, second = -1;
  ASSERT_EQ(S_OK, spCont->GetId(&first));
  ASSERT_EQ(S_OK, spNew->GetId(&second));
  EXPECT_LT(first, second);
  ASSERT_EQ(S_OK, spNew->SetPdmNodesToConsider(ALL_NODES));
  ASSERT_EQ(S_OK, UpdateAll(spNew, kBom));
  EXPECT_EQ(kAssemblyTree, Tree(spNew));
}

TEST_F(RepContTest, AContainerWithoutGraphFailsCleanly) {
  TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  QKTIRepNodeCont_var spCont = NewCont();
  EXPECT_TRUE(FAILED(UpdateAll(spCont, kBom)));
  EXPECT_TRUE(FAILED(spCont->CreateDefaultRootNode()));
  EXPECT_EQ(S_OK, spCont->Cleanup());
  TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
}

TEST_F(RepContTest, RootsMadeForTheObjectsOfOtherRepNodes) {
  Merge(kAssembly);
  QKTIRepNodeCont_var spSource = NewCont();
  ASSERT_EQ(S_OK, UpdateAll(spSource, kBom));
  // Two rep nodes of objects (A, P1), one of a relation (R2), one more of P1 in another tree.
  QKTIRepNodeCont_var spOther = NewCont(ALL_NODES);
  ASSERT_EQ(S_OK, Expand(spOther, Pdm("P1"), kBom));
  CATListValCATBaseUnknown_var given;
  given.Append(Rep(spSource, "A"));
  given.Append(Rep(spSource, "A/R1/P1"));
  given.Append(Rep(spSource, "A/R2"));
  given.Append(Rep(spOther, "P1"));

  QKTIRepNodeCont_var spTarget = NewCont();
  CATListValCATBaseUnknown_var newRoots, sources;
  newRoots.Append(Rep(spSource, "A"));
  ASSERT_EQ(S_OK, spTarget->AddAsRepRootNodes(given, FALSE, TRUE, &newRoots, &sources));
  EXPECT_EQ("o A\no P1\n", Tree(spTarget));
  EXPECT_EQ(0, newRoots.Size());
  EXPECT_EQ(0, sources.Size());

  ASSERT_EQ(S_OK, spTarget->AddAsRepRootNodes(given, TRUE, FALSE, &newRoots, &sources));
  EXPECT_EQ("o A\no P1\no P1\n", Tree(spTarget));
  ASSERT_EQ(3, newRoots.Size());
  ASSERT_EQ(3, sources.Size());
  EXPECT_EQ("P1", PdmKey(QKTIRepNode_var(newRoots[2])));
  EXPECT_EQ(given[2].Impl(), sources[2].Impl());
  EXPECT_EQ(given[4].Impl(), sources[3].Impl());

  ASSERT_EQ(S_OK, spTarget->AddAsRepRootNodes(CATListValCATBaseUnknown_var(), TRUE, FALSE, nullptr, nullptr));
  EXPECT_EQ("", Tree(spTarget));
}


TEST_F(RepContTest, TheDefaultRootNodeGetsOneRepNodeWhenTheGraphHasIt) {
  QKTIRepNodeCont_var spCont = NewCont();
  ASSERT_EQ(S_OK, spCont->CreateDefaultRootNode());
  EXPECT_EQ(0, Count(spCont)) << "no default root node in the graph yet";
  ASSERT_EQ(S_OK, m_spGraph->CreateDefaultRootNode());
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(S_OK, spCont->CreateDefaultRootNode());
    ASSERT_EQ(1, Count(spCont));
  }
  CATListValCATBaseUnknown_var roots;
  ASSERT_EQ(S_OK, spCont->GetRepRootNodes(&roots, FALSE, FALSE));
  ASSERT_EQ(1, roots.Size());
  unsigned char bDefault = 0;
  ASSERT_EQ(S_OK, QKTIRepNode_var(roots[1])->IsRepDefaultNode(&bDefault));
  EXPECT_EQ(1, bDefault);
  // Only the roots the current action touched, when asked for.
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  Merge(Resp(O("A", "Assembly")));
  QKTIRepNodeCont_var spOther = NewCont(ALL_NODES);
  ASSERT_EQ(S_OK, Expand(spOther, Pdm("A"), kBom));  // the update itself ends the action
  ASSERT_EQ(S_OK, spOther->GetRepRootNodes(&roots, TRUE, FALSE));
  EXPECT_EQ(0, roots.Size());
  Merge(Resp(O("A", "Assembly")));
  ASSERT_EQ(S_OK, spOther->GetRepRootNodes(&roots, TRUE, FALSE));
  EXPECT_EQ(1, roots.Size());
  ASSERT_EQ(S_OK, QKTGlobVarsUtil::IncActionIndex());
  ASSERT_EQ(S_OK, spOther->GetRepRootNodes(&roots, TRUE, FALSE));
  EXPECT_EQ(0, roots.Size());
}

// ---- The window ----------------------------------------------------------------------------------------

TEST_F(RepContTest, AWindowClosedUnderAContainerLeavesNoPointerBehind) {
  Merge(kAssembly);
  QKTIRepNodeCont_var spCont = NewCont();
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  unsigned char bSet = 2;
  ASSERT_EQ(S_OK, spCont->QktFrmWindowPtrIsSet(&bSet));
  EXPECT_EQ(0, bSet);
  CATFrmNavigGraphicWindow* pNoWindow = reinterpret_cast<CATFrmNavigGraphicWindow*>(1);
  EXPECT_THAT(spCont->GetQktFrmWindowPtr(&pNoWindow), IsPreconditionFailure("*ppFrmNavigGraphicWindow != NULL"));
  EXPECT_EQ(nullptr, pNoWindow);
  EXPECT_THAT(spCont->SetQktFrmWindowPtr(nullptr), IsPreconditionFailure("pFrmNavigGraphicWindow != NULL"));

  CATFrmNavigGraphicWindow* pWindow = new CATFrmNavigGraphicWindow(nullptr, "PDM");
  ASSERT_EQ(S_OK, spCont->SetQktFrmWindowPtr(pWindow));
  ASSERT_EQ(S_OK, spCont->QktFrmWindowPtrIsSet(&bSet));
  EXPECT_EQ(1, bSet);
  // Every rep node, old or new, knows the window.
  for (const char* path : {"A", "A/R1", "A/R2/P2"}) {
    unsigned char bExists = 0;
    ASSERT_EQ(S_OK, Rep(spCont, path)->FrmWindowPtrExists(&bExists));
    EXPECT_EQ(1, bExists) << path;
  }
  // The window closes while the container lives on: both forget it.
  pWindow->Release();
  ASSERT_EQ(S_OK, spCont->QktFrmWindowPtrIsSet(&bSet));
  EXPECT_EQ(0, bSet);
  for (const char* path : {"A", "A/R1/P1"}) {
    unsigned char bExists = 1;
    ASSERT_EQ(S_OK, Rep(spCont, path)->FrmWindowPtrExists(&bExists));
    EXPECT_EQ(0, bExists) << path;
  }
  ASSERT_EQ(S_OK, spCont->SetPdmNodesToConsider(ALL_NODES));
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  EXPECT_EQ(kAssemblyTree, Tree(spCont));
  EXPECT_EQ(S_OK, spCont->Cleanup());
}

TEST_F(RepContTest, ACleanedUpContainerUnbindsItsWindow) {
  Merge(kAssembly);
  QKTIRepNodeCont_var spCont = NewCont();
  ASSERT_EQ(S_OK, UpdateAll(spCont, kBom));
  CATFrmNavigGraphicWindow* pWindow = new CATFrmNavigGraphicWindow(nullptr, "PDM");
  ASSERT_EQ(S_OK, spCont->SetQktFrmWindowPtr(pWindow));
  ASSERT_EQ(S_OK, spCont->Cleanup());
  unsigned char bSet = 2;
  ASSERT_EQ(S_OK, spCont->QktFrmWindowPtrIsSet(&bSet));
  EXPECT_EQ(0, bSet);
  EXPECT_EQ("", Tree(spCont));
  pWindow->Release();  // no one is told any more
  ASSERT_EQ(S_OK, spCont->SetQktFrmWindowPtrToNull());
}

// ---- Files along the filtered-models PDM tree ----------------------------------------------------

// Parts ("Piece") whose filtered models follow "PieceDoc" to their models; drawings hang by a
// relation the tree does not name.
const char* const kFilteredModelsSchema =
    "<partClasses><partClassName name=\"Piece\" canHaveSubParts=\"true\"/></partClasses>"
    "<pdmTree name=\"PieceFiles\"><pdmTreeRel class=\"PieceDoc\" direction=\"LEFT_TO_RIGHT\">"
    "<pdmTreeObj class=\"Model\"><pdmTreeObjPartToFileInfo partClass=\"Piece\" fileClass=\"Model\" fileType=\"Main\"/>"
    "</pdmTreeObj></pdmTreeRel></pdmTree>"
    "<object name=\"Piece\" displayName=\"Piece\" icon=\"pc.bmp\">"
    "<getFilteredModelsForPart><pdmTreeRef name=\"PieceFiles\"/></getFilteredModelsForPart></object>"
    "<object name=\"Model\" displayName=\"Model\" icon=\"m.bmp\"/>"
    "<object name=\"Drawing\" displayName=\"Drawing\" icon=\"d.bmp\"/>"
    "<relation name=\"PieceBom\" displayName=\"PB\" icon=\"pb.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
    "<leftObject name=\"Piece\"/><rightObject name=\"Piece\"/></relation>"
    "<relation name=\"PieceDoc\" displayName=\"PD\" icon=\"pd.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
    "<leftObject name=\"Piece\"/><rightObject name=\"Model\"/></relation>"
    "<relation name=\"PieceDrw\" displayName=\"PW\" icon=\"pw.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
    "<leftObject name=\"Piece\"/><rightObject name=\"Drawing\"/></relation>";

// After the filtered models of a structure are in the graph, the rep tree of its root part gains
// the files of every part along the PDM tree, in one action; relations outside the tree stay
// hidden.
TEST_F(RepContTest, FilteredModelsGrowEveryPartOfTheStructureAlongThePdmTree) {
  Restart("", kFilteredModelsSchema);
  SessionAttributes({{"UseBomPartStructure", "true"}, {"BomPartStructRelType", "PieceBom"},
                     {"CATPartType", "Model"}, {"CATDrawingType", "Drawing"}});
  const QKTNodeRelationInfo kPieceBom("PieceBom", "LEFT_TO_RIGHT");
  Merge(Resp(O("P0", "Piece", tst::V("CatiaPartNumber", "PN0")) + O("P1", "Piece", tst::V("CatiaPartNumber", "PN1")) +
             R("B1", "PieceBom", "P0", "P1")));
  QKTIRepNodeCont_var spCont = NewCont();
  ASSERT_EQ(S_OK, Expand(spCont, Pdm("P0"), kPieceBom));
  ASSERT_EQ("o P0\n  r B1\n    o P1\n", Tree(spCont));

  // The filtered models arrive: a model for each part, and a drawing of P1.
  Merge(Resp(O("M0", "Model", tst::V("CatiaFileName", "m0.CATPart")) +
             O("M1", "Model", tst::V("CatiaFileName", "m1.CATPart")) +
             O("W1", "Drawing", tst::V("CatiaFileName", "w1.CATDrawing")) + R("D0", "PieceDoc", "P0", "M0") +
             R("D1", "PieceDoc", "P1", "M1") + R("X1", "PieceDrw", "P1", "W1")));
  QKTIRepNode_var spRoot = Rep(spCont, "P0");
  const int before = ActionIndex();
  const HRESULT hr = spCont->UpdateRepTreeAfterGetFilteredModels(&spRoot);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(before + 1, ActionIndex());
  EXPECT_EQ("o P0\n"
            "  r B1\n"
            "    o P1\n"
            "      r D1\n"
            "        o M1\n"
            "  r D0\n"
            "    o M0\n",
            Tree(spCont));
  // Once more: nothing doubles.
  ASSERT_EQ(S_OK, spCont->UpdateRepTreeAfterGetFilteredModels(&spRoot));
  EXPECT_EQ(7, Count(spCont));

  QKTIRepNode_var spNone;
  EXPECT_TRUE(FAILED(spCont->UpdateRepTreeAfterGetFilteredModels(&spNone)));
}

// ---- Relations created from the rep trees ----------------------------------------------------------

// A relation created between two rep nodes reaches the server, lands in the PDM graph and shows
// at once below the left rep node, with the right rep node's expansion copied to the new object.
TEST_F(RepContTest, ARelationCreatedBetweenRepNodesShowsBelowTheLeftOne) {
  Merge(kAssembly);
  Merge(Resp(O("B", "Assembly") + O("P3", "Part") + R("R3", "BOM", "B", "P3")));
  QKTIRepNodeCont_var spCont = NewCont(ALL_NODES);
  ASSERT_EQ(S_OK, Expand(spCont, Pdm("A"), kBom));
  ASSERT_EQ(S_OK, Expand(spCont, Pdm("B"), kBom));
  CATBaseUnknown* pComm = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("TSTRelComm", IID_CATBaseUnknown, reinterpret_cast<void**>(&pComm)));
  QKTCommUtil::s_spICommunicationServicesOnComm = pComm;
  pComm->Release();
  TSTERelCommServices::s_Calls.clear();
  TSTERelCommServices::s_Response = Resp(R("R9", "BOM", "A", "P3"));
  // The change gate reads the left object, whose structure changes, and the right one it names.
  QKTChangeGateTestAccess::NothingChanged gateRead;

  const HRESULT hr = QKTRepTreeUtil::CreateRelationAndUpdateRep("BOM", Rep(spCont, "A"), Rep(spCont, "B/R3/P3"), NULL,
                                                                QKTDialogAttributeList());
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(std::vector<std::string>{"A"}, QKTChangeGateTestAccess::NothingChanged::Items());
  EXPECT_EQ(std::vector<std::string>{"P3"}, QKTChangeGateTestAccess::NothingChanged::Named());
  EXPECT_EQ(std::vector<std::string>{"BOM A>P3"}, TSTERelCommServices::s_Calls);
  EXPECT_EQ(std::string(kAssemblyTree) + "  r R9\n    o P3\n" + "o B\n  r R3\n    o P3\n", Tree(spCont));

  // A server that refuses: nothing changes in the trees.
  TSTERelCommServices::s_Response = "<no response";
  const std::string before = Tree(spCont);
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::CreateRelationAndUpdateRep("BOM", Rep(spCont, "A"), Rep(spCont, "A/R1/P1"),
                                                                NULL, QKTDialogAttributeList())));
  EXPECT_EQ(before, Tree(spCont));
  QKTCommUtil::Reset();
}

}  // namespace
