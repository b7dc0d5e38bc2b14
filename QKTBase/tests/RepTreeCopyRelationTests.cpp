// Copying the expansion of one rep tree into another container, stamping the action index on
// the PDM nodes behind rep nodes, and the relations between rep nodes (check, validation,
// instance-name proposals, creation with the trees brought up to date), over the PDM graph
// doubles and rep tree doubles.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATListOfCATUnicodeString.h"
#include "QKTDialogAttributeList.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include <memory>

#include "CATINavigElement.h"
#include "CATNavigBox.h"
#include "CATNavigController.h"
#include "QKTCreateRelationNotif.h"
#include "QKTRepTreeUtil.h"
#include "QKTTraceUtil.h"
#include "PdmGraphTestSupport.h"
#include "TSTRepTreeDoubles.h"

typedef QKTRepTreeUtil U;

namespace {

// PartStruct is the class name that the creation and validation tests also pass. The copy tests
// store this value in the source rep nodes A and B, or hand it over as the explicit relation list.
const QKTNodeRelationInfo kUses("PartStruct", "LEFT_TO_RIGHT");

// A node that was never stamped yields "-", which no index converted to text can equal, so a
// missing stamp cannot pass for the current one.
std::string Stamp(const CATBaseUnknown_var& iPdmNode) {
  auto& info = TSTGraph(iPdmNode).info;
  auto it = info.find("QktActionIndex");
  return it == info.end() ? "-" : it->second;
}

class RepTreeTest : public graphtest::GraphTest {
 public:
  // The two object names are spliced in directly behind the "uses" element. That exact text must
  // occur in the base schema: otherwise find returns npos and replace throws std::out_of_range
  // before a test starts.
  void SetUp() override {
    // The part-to-part relation joins parts to parts.
    std::string schema = graphtest::BaseSchema();
    const std::string anchor = "<leftToRightRelationship name=\"uses\"/>";
    schema.replace(schema.find(anchor), anchor.size(), anchor + "<leftObject name=\"Part\"/><rightObject name=\"Part\"/>");
    SetUpWithSchema(schema);
  }
  CATBaseUnknown_var Obj(const std::string& iKey, const std::string& iClass = "Part",
                         const std::map<std::string, std::string>& iInfo = {}) {
    // The node is both stored and returned. Reusing a key replaces the map's entry, so later
    // lookups through m_Pdm see only the newest node of that key.
    return m_Pdm[iKey] = TSTGraphObj::Create(iKey, iClass, iInfo);
  }
  CATBaseUnknown_var Rel(const std::string& iKey, const std::string& iClass = "PartStruct",
                         const std::map<std::string, std::string>& iInfo = {}) {
    return m_Pdm[iKey] = TSTGraphRel::Create(iKey, iClass, iInfo);
  }
  std::map<std::string, CATBaseUnknown_var> m_Pdm;
};

// ---- Copying rep tree information --------------------------------------------------------------

class CopyTest : public RepTreeTest {
 public:
  void SetUp() override {
    RepTreeTest::SetUp();
    Build();
  }
  // Besides SetUp, the failure table calls this before each of its rows, so everything it fills
  // has to be replaced and not added to. That gives each row unstamped PDM nodes and containers
  // with no recorded updates.
  void Build() {
    m_Pdm.clear();
    // The PDM structure: A uses B (R1) and D (R3) and E (R5); B uses C (R2).
    for (const char* k : {"A", "B", "C", "D", "E"}) Obj(k);
    for (const char* k : {"R1", "R2", "R3", "R5"}) Rel(k);
    m_spSourceCont = TSTTreeRepCont::Create();
    m_spTargetCont = TSTTreeRepCont::Create();
    TSTTreeRepCont* pTarget = TSTTreeCont(m_spTargetCont);
    // The keys are objects and relations alike, because a relation has a rep node level of its own
    // between two objects. C, D and E have no entry and so end their branches.
    pTarget->m_Structure = {{"A", {m_Pdm["R1"], m_Pdm["R3"], m_Pdm["R5"]}}, {"R1", {m_Pdm["B"]}}, {"R2", {m_Pdm["C"]}},
                            {"R3", {m_Pdm["D"]}},  {"R5", {m_Pdm["E"]}},  {"B", {m_Pdm["R2"]}}};
    for (auto& p : m_Pdm) pTarget->m_Watched.push_back(p.second);
    // The source tree shows A with B below R1 expanded to C, and D below R3; not R5.
    m_spA = Add("A");
    // D's branch is added before B's, so the source holds R3 ahead of R1 while the structure above
    // lists R1 first. The copy therefore has to pair children by key and not by position.
    Add("D", Add("R3", m_spA));
    m_spB = Add("B", Add("R1", m_spA));
    Add("C", Add("R2", m_spB));
    // Only A and B store relations. The comparison of the copied root with A below relies on A's
    // list not being empty.
    TSTTreeNode(m_spA)->m_Relations.Append(kUses);
    TSTTreeNode(m_spB)->m_Relations.Append(kUses);
  }
  // Without a parent the rep node becomes a root. Nested calls build a branch from the outside in:
  // the inner call returns the relation rep node that the outer one hangs its object under.
  CATBaseUnknown_var Add(const std::string& iKey, const CATBaseUnknown_var& iParent = NULL_var) {
    return TSTTreeAdd(m_spSourceCont, m_Pdm[iKey], iParent);
  }
  // The target tree as text: key, then the children in brackets.
  static std::string Tree(const CATBaseUnknown_var& iNode) {
    // The text is built depth first, and the child list counts from 1. A node without children is
    // written without brackets, so "R3(D) R5" says that R3 shows D while R5 is collapsed. The
    // recursion needs a tree without cycles.
    std::string s = TSTTreeKey(iNode);
    const TSTTreeRepNode* p = TSTTreeNode(iNode);
    if (p->m_Children.Size() == 0) return s;
    s += "(";
    for (int i = 1; i <= p->m_Children.Size(); ++i) s += (i > 1 ? " " : "") + Tree(p->m_Children[i]);
    return s + ")";
  }
  CATBaseUnknown_var m_spSourceCont, m_spTargetCont, m_spA, m_spB;
};

TEST_F(CopyTest, TheSourceTreeIsRebuiltInASecondContainerAndExtraChildrenAreCollapsed) {
  QKTIRepNodeCont_var spTarget = m_spTargetCont;
  const HRESULT hr = U::CopyRepTreeInfoToRepNodeCont(QKTIRepNode_var(m_spA), &spTarget, CATListValQKTNodeRelationInfo());
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  TSTTreeRepCont* pTarget = TSTTreeCont(m_spTargetCont);
  ASSERT_FALSE(pTarget->m_AllRepNodes.empty());
  // The root is the first rep node the copy creates in the target, so the front of the list is the
  // top of the new tree.
  const CATBaseUnknown_var spRoot = pTarget->m_AllRepNodes.front();
  // The order is that of the target's structure, not of the source. R5 remains because A's update
  // brings it in, but E below it is missing since the source tree does not show R5.
  EXPECT_EQ(Tree(spRoot), "A(R1(B(R2(C))) R3(D) R5)");
  EXPECT_EQ(pTarget->m_DeExpanded, std::vector<std::string>({"R5"}));
  EXPECT_TRUE(TSTTreeNode(spRoot)->m_Relations == TSTTreeNode(m_spA)->m_Relations);

  // One update per copied level, in tree order; only the top one refreshes the window. With no
  // relation list the update follows the relations copied into the node.
  std::vector<std::string> keys;
  for (const TSTTreeUpdateCall& c : pTarget->m_Updates) {
    keys.push_back(c.key);
    EXPECT_EQ(c.nodesToConsider, MOST_RECENTLY_UPDATED_NODES) << c.key;
    EXPECT_EQ(c.childRelationsToUpdate, ALL_RELATIONS_STORED_IN_REP_NODE) << c.key;
    EXPECT_EQ(c.updateWindow, c.key == "A" ? 1 : 0) << c.key;
  }
  // This is a walk from parent to child: the branch of R1 is finished down to C before R3 begins.
  // R5 is absent because it has no counterpart in the source, and so is only collapsed.
  EXPECT_EQ(keys, std::vector<std::string>({"A", "R1", "B", "R2", "C", "R3", "D"}));
  // Every update sees the source subtree below the node it copies carrying the current action
  // index, although each update moves the index on.
  const std::map<std::string, std::set<std::string>> expected = {
      {"A", {"A", "R1", "B", "R2", "C", "R3", "D"}}, {"R1", {"R1", "B", "R2", "C"}}, {"B", {"B", "R2", "C"}},
      {"R2", {"R2", "C"}}, {"C", {"C"}}, {"R3", {"R3", "D"}}, {"D", {"D"}}};
  // The stamps have to be renewed before each update. At B, for example, only B, R2 and C may
  // carry the current index; A and R1 still hold an older one, from before the updates of A and R1
  // moved it on.
  for (const TSTTreeUpdateCall& c : pTarget->m_Updates) EXPECT_EQ(c.stamped, expected.at(c.key)) << c.key;
  // The container is back at its defaults.
  EXPECT_EQ(pTarget->m_NodesToConsider, ONLY_CURRENT_NODES);
  EXPECT_EQ(pTarget->m_ChildRelationsToUpdate, ONLY_NEW_RELATIONS);
}

TEST_F(CopyTest, AGivenRelationListLeavesTheChildRelationModeAlone) {
  // With a relation list given, the container keeps ONLY_NEW_RELATIONS, the value it also has
  // after a finished copy. Just the empty list of the test above switches it to the relations
  // stored in the rep node.
  QKTIRepNodeCont_var spTarget = m_spTargetCont;
  CATListValQKTNodeRelationInfo relations;
  relations.Append(kUses);
  ASSERT_EQ(U::CopyRepTreeInfoToRepNodeCont(QKTIRepNode_var(m_spA), &spTarget, relations), S_OK);
  for (const TSTTreeUpdateCall& c : TSTTreeCont(m_spTargetCont)->m_Updates) {
    EXPECT_EQ(c.relationCount, 1) << c.key;
    EXPECT_EQ(c.childRelationsToUpdate, ONLY_NEW_RELATIONS) << c.key;
  }
}

TEST_F(CopyTest, FailuresEndTheCopy) {
  // Each action takes the fixture as a parameter instead of capturing nodes. The table is built
  // once, but Build replaces the containers and nodes before each row, so the members must be read
  // when the action runs.
  struct Row {
    const char* what;
    std::function<HRESULT(CopyTest&)> run;
    std::string failure;  // message id, "" for a broken precondition, "*" for any failure
    size_t updates;       // updates made before the failure
  };
  const Row rows[] = {
      {"keys differ in letter case",
       [](CopyTest& t) {
         // The target's key "a" differs from the source's "A" only in case. That counts as a
         // different node and breaks the precondition before any update is made.
         QKTIRepNode_var spTarget(TSTTreeAdd(t.m_spTargetCont, TSTGraphObj::Create("a", "Part")));
         return U::CopyRepTreeInformation(QKTIRepNode_var(t.m_spA), &spTarget, CATListValQKTNodeRelationInfo(), 1);
       },
       "", 0},
      {"null target",
       [](CopyTest& t) {
         return U::CopyRepTreeInformation(QKTIRepNode_var(t.m_spA), NULL, CATListValQKTNodeRelationInfo(), 1);
       },
       "", 0},
      {"source subtree with a rep node without PDM node",
       [](CopyTest& t) {
         // The bad rep node sits below B, two levels under the root, yet no update is expected.
         // The whole source subtree is stamped before the first update, so the error appears
         // before the target changes.
         TSTTreeAdd(t.m_spSourceCont, NULL_var, t.m_spB);
         QKTIRepNode_var spTarget(TSTTreeAdd(t.m_spTargetCont, t.m_Pdm["A"]));
         return U::CopyRepTreeInformation(QKTIRepNode_var(t.m_spA), &spTarget, CATListValQKTNodeRelationInfo(), 1);
       },
       "*", 0},
      {"maximum expansion level reached below the top",
       [](CopyTest& t) {
         // The walk goes A, R1, B, so the expected count of 3 includes the update that fails. R2,
         // C and the branch of R3 are not reached.
         TSTTreeCont(t.m_spTargetCont)->m_FailUpdateAt = "B";
         QKTIRepNodeCont_var spCont = t.m_spTargetCont;
         return U::CopyRepTreeInfoToRepNodeCont(QKTIRepNode_var(t.m_spA), &spCont, CATListValQKTNodeRelationInfo());
       },
       "QKTMessageUtil.MaxExpansionLevelReached_1014", 3},
      {"empty source list",
       [](CopyTest& t) {
         QKTIRepNodeCont_var spCont = t.m_spTargetCont;
         return U::CopyRepTreeInfoToRepNodeCont(CATListValCATBaseUnknown_var(), &spCont, CATListValQKTNodeRelationInfo());
       },
       "", 0},
  };
  for (const Row& r : rows) {
    // The previous row may have added rep nodes or set a failing key. Rebuilding removes both and
    // sets the update count back to zero.
    Build();
    const HRESULT hr = r.run(*this);
    if (r.failure.empty())
      EXPECT_THAT(hr, IsPreconditionFailure()) << r.what;
    else if (r.failure == "*")
      EXPECT_TRUE(FAILED(hr)) << r.what;
    else
      EXPECT_THAT(hr, FailsWithMessageId(r.failure)) << r.what << ": " << AttachedMessage(hr);
    EXPECT_EQ(TSTTreeCont(m_spTargetCont)->m_Updates.size(), r.updates) << r.what;
  }
}

TEST_F(CopyTest, MaximumLevelLeavesTheUpdateSettingsInPlace) {
  // The very first update fails here. The copy returns before the step that restores the defaults,
  // so the container keeps the modes chosen for this copy, unlike after a successful one.
  TSTTreeCont(m_spTargetCont)->m_FailUpdateAt = "A";
  QKTIRepNodeCont_var spCont = m_spTargetCont;
  EXPECT_THAT(U::CopyRepTreeInfoToRepNodeCont(QKTIRepNode_var(m_spA), &spCont, CATListValQKTNodeRelationInfo()),
              FailsWithMessageId("QKTMessageUtil.MaxExpansionLevelReached_1014"));
  EXPECT_EQ(TSTTreeCont(m_spTargetCont)->m_NodesToConsider, MOST_RECENTLY_UPDATED_NODES);
  EXPECT_EQ(TSTTreeCont(m_spTargetCont)->m_ChildRelationsToUpdate, ALL_RELATIONS_STORED_IN_REP_NODE);
}

TEST_F(CopyTest, RelationRepNodesGetNoRootAndAppropriateNodesAreThoseOfTheSameKey) {
  QKTIRepNodeCont_var spCont = m_spTargetCont;
  CATListValCATBaseUnknown_var relationsOnly;
  // The first child of A is R3, a relation rep node. A list holding only such nodes is valid
  // input, unlike an empty list: the call succeeds and creates nothing.
  relationsOnly.Append(TSTTreeNode(m_spA)->m_Children[1]);
  EXPECT_EQ(U::CopyRepTreeInfoToRepNodeCont(relationsOnly, &spCont, CATListValQKTNodeRelationInfo()), S_OK);
  EXPECT_TRUE(TSTTreeCont(m_spTargetCont)->m_AllRepNodes.empty());

  // Two targets of B get B's tree, one of D is left unchanged.
  CATListValCATBaseUnknown_var targets;
  // All three are roots in the same target container, and B occurs twice. The copy must go on
  // after the first match and must pass over D without an error.
  targets.Append(TSTTreeAdd(m_spTargetCont, m_Pdm["B"]));
  targets.Append(TSTTreeAdd(m_spTargetCont, m_Pdm["D"]));
  targets.Append(TSTTreeAdd(m_spTargetCont, m_Pdm["B"]));
  ASSERT_EQ(U::CopyRepTreeInformationToAppropriateNodes(QKTIRepNode_var(m_spB), &targets), S_OK);
  EXPECT_EQ(Tree(targets[1]), "B(R2(C))");
  EXPECT_EQ(Tree(targets[2]), "D");
  EXPECT_EQ(Tree(targets[3]), "B(R2(C))");
  // A target without PDM node fails.
  targets.Append(TSTTreeAdd(m_spTargetCont, NULL_var));
  // Another key means the target is skipped, but a missing PDM node means there is no key to
  // compare, and that ends the call with a failure.
  EXPECT_TRUE(FAILED(U::CopyRepTreeInformationToAppropriateNodes(QKTIRepNode_var(m_spB), &targets)));
}

// ---- Action stamping ---------------------------------------------------------------------------

TEST_F(RepTreeTest, StampingReachesTheChildrenAsAsked) {
  struct Row {
    int children;
    const char* stamped;  // keys stamped, in the order A R B R2 C
  };
  // The value 0 stamps just the node, 1 adds its direct child R, and 2 takes the whole subtree.
  // The value 3 gives the same result as 0.
  for (const Row& r : {Row{0, "A"}, Row{1, "A R"}, Row{2, "A R B R2 C"}, Row{3, "A"}}) {
    // The PDM nodes are made anew for each row, so a stamp left by the row before cannot be
    // counted.
    for (const char* k : {"A", "B", "C"}) Obj(k);
    for (const char* k : {"R", "R2"}) Rel(k);
    CATBaseUnknown_var spCont = TSTTreeRepCont::Create();
    CATBaseUnknown_var spA = TSTTreeAdd(spCont, m_Pdm["A"]);
    CATBaseUnknown_var spB = TSTTreeAdd(spCont, m_Pdm["B"], TSTTreeAdd(spCont, m_Pdm["R"], spA));
    TSTTreeAdd(spCont, m_Pdm["C"], TSTTreeAdd(spCont, m_Pdm["R2"], spB));
    // The index is moved on first and then read back, so the comparison below uses the same value
    // that the stamping call is to write.
    ASSERT_EQ(QKTGlobVarsUtil::IncActionIndex(), S_OK);
    int index = 0;
    QKTGlobVarsUtil::GetCurrentActionIndex(&index);
    QKTIRepNode_var spIRepNode(spA);
    ASSERT_EQ(U::SetCurrentActionIndexToPdmNode(&spIRepNode, static_cast<QKTRepChildren>(r.children)), S_OK);
    std::string stamped;
    for (const char* k : {"A", "R", "B", "R2", "C"})
      if (Stamp(m_Pdm[k]) == std::to_string(index)) stamped += std::string(stamped.empty() ? "" : " ") + k;
    EXPECT_EQ(stamped, r.stamped) << r.children;
  }
  // A subtree with a rep node without PDM node fails; what was stamped before stays stamped.
  CATBaseUnknown_var spCont = TSTTreeRepCont::Create();
  CATBaseUnknown_var spA = TSTTreeAdd(spCont, Obj("A"));
  // B comes before the rep node without PDM node, so the walk stamps A and B before it meets the
  // error. The check on B's stamp depends on this order of children.
  TSTTreeAdd(spCont, Obj("B"), spA);
  TSTTreeAdd(spCont, NULL_var, spA);
  QKTGlobVarsUtil::IncActionIndex();
  QKTIRepNode_var spIRepNode(spA);
  EXPECT_TRUE(FAILED(U::SetCurrentActionIndexToPdmNode(&spIRepNode, ALL_REP_CHILDREN)));
  EXPECT_EQ(Stamp(m_Pdm["B"]), Stamp(m_Pdm["A"]));
  EXPECT_THAT(U::SetCurrentActionIndexToPdmNode(NULL, REP_NODE_ONLY), IsPreconditionFailure("pspIRepNode != NULL"));
}

TEST_F(RepTreeTest, ReplacingAPdmNodeByItselfOrByANodeWithoutRelationsIsRefused) {
  CATBaseUnknown_var spCont = TSTTreeRepCont::Create();
  CATBaseUnknown_var spA = Obj("A");
  QKTIRepNode_var spRep(TSTTreeAdd(spCont, spA));
  // Two separate refusals follow: old and new being the same node breaks a precondition, while a
  // different new node gets past that test and fails on its missing node relations.
  QKTIPdmNode_var spOld(spA), spNew(Obj("B"));
  EXPECT_THAT(U::ReplacePdmNodeOfRepNode(spRep, spOld, spOld), IsPreconditionFailure("spOld != spNew"));
  // The graph doubles carry no node relations: refused before anything changes.
  EXPECT_EQ(AttachedParameter(U::ReplacePdmNodeOfRepNode(spRep, spOld, spNew), 0), "spINodeRelationsOnNewPdmNode");
}

TEST_F(RepTreeTest, APasteReachesNoDialogWhereTheFrameHasNone) {
  Obj("A");
  Obj("B");
  CATBaseUnknown_var spCont = TSTTreeRepCont::Create();
  QKTIRepNode_var spLeft(TSTTreeAdd(spCont, m_Pdm["A"])), spRight(TSTTreeAdd(spCont, m_Pdm["B"]));
  EXPECT_TRUE(FAILED(U::SendCreateRelationNotification(spLeft, spRight, NULL_var)));
  // The notification is a static object shared by all pastes. A failed send must leave both sides
  // empty, or it would keep holding the rep nodes of the abandoned paste.
  QKTIRepNode_var spL, spR;
  ASSERT_EQ(U::s_CreateRelationNotif.GetLeftAndRightObject(&spL, &spR), S_OK);
  EXPECT_TRUE(!spL && !spR);
}

// ---- Relations between rep nodes ---------------------------------------------------------------

class RelationTest : public RepTreeTest {
 protected:
  // The part numbers come out as PA, PB and PC, and the existing instance name "PB.1" is B's part
  // number with a running number. M is of a class that PartStruct does not join to a part. Tests
  // add their own links on top of this chain.
  void SetUp() override {
    RepTreeTest::SetUp();
    BomSession();
    m_spCont = TSTTreeRepCont::Create();
    // A uses B, B uses C.
    for (const char* k : {"A", "B", "C"}) Obj(k, "Part", {{"CatiaPartNumber", std::string("P") + k}});
    Obj("M", "Model");
    Link(m_Pdm["A"], Rel("AB", "PartStruct", {{"CatiaInstanceName", "PB.1"}}), m_Pdm["B"]);
    Link(m_Pdm["B"], Rel("BC"), m_Pdm["C"]);
  }
  // Each call adds another root rep node, even for a key used before. Two calls with "A" give two
  // rep nodes that share one PDM node.
  QKTIRepNode_var Rep(const std::string& iKey) { return QKTIRepNode_var(TSTTreeAdd(m_spCont, m_Pdm[iKey])); }
  CATBaseUnknown_var m_spCont;
};

TEST_F(RelationTest, ValidationRefusesSelfCyclesAndClassesTheSchemaDoesNotAllowWhateverTheServerWouldSay) {
  // The target is the left side, the one that would use the source. A row "B", "A" therefore asks
  // whether B may use A.
  struct Row {
    const char* cls;
    const char* target;  // left
    const char* source;  // right
    bool bom;
    int allowed;
    const char* message;
  };
  // A uses B and B uses C, so putting A below B or below C would close a cycle, the second one
  // through an intermediate part. A may use C, as C leads nowhere. With the BOM setting off, B may
  // use A too. The self test comes before the schema test: DocStruct between A and A reports 1101,
  // between B and A 1012.
  const Row rows[] = {
      {"PartStruct", "A", "A", true, 0, "QKTMessageUtil.CanNotRelateNodeToItself_1101"},
      {"DocStruct", "A", "A", true, 0, "QKTMessageUtil.CanNotRelateNodeToItself_1101"},
      {"PartStruct", "B", "A", true, 0, "QKTMessageUtil.SubPartRelationNotPossible_1102"},
      {"PartStruct", "C", "A", true, 0, "QKTMessageUtil.SubPartRelationNotPossible_1102"},
      {"PartStruct", "A", "C", true, 1, ""},
      {"PartStruct", "B", "A", false, 1, ""},
      // A class the schema does not allow between the two classes, whatever list it came from.
      {"DocStruct", "B", "A", true, 0, "QKTMessageUtil.NoApplicableRelations_1012"},
      {"PartStruct", "M", "A", true, 0, "QKTMessageUtil.NoApplicableRelations_1012"},
      {"PartStruct", "A", "M", false, 0, "QKTMessageUtil.NoApplicableRelations_1012"},
  };
  for (const Row& r : rows) {
    if (r.bom)
      BomSession();
    else
      Session({{"UseBomPartStructure", "false"}, {"BomPartStructRelType", "PartStruct"}});
    // A second rep node of the same PDM node is the same node.
    QKTIRepNode_var spTarget = Rep(r.target), spSource = Rep(r.source);
    // The start value 9 is neither of the two expected answers, so a call that forgets to write
    // the flag fails the comparison.
    unsigned char allowed = 9;
    CATError* pMessage = NULL;
    const HRESULT hr = U::ValidateForCreateRelation(r.cls, spTarget, spSource, &allowed, &pMessage);
    // A refused relation is not an error of the call. It returns S_OK with the flag at 0 and the
    // reason in the message; failing results are kept for unusable input, as in the last two
    // checks.
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(allowed, r.allowed) << r.cls << " " << r.target << "<-" << r.source;
    EXPECT_EQ(pMessage ? std::string(pMessage->GetMsgId()) : std::string(), r.message) << r.target << "<-" << r.source;
    if (pMessage && std::string(r.message).find("SubPart") != std::string::npos) {
      // The source's text first, then the target's.
      EXPECT_EQ(pMessage->GetNLSParameters()[0], QKTTraceUtil::GetNodeString(m_Pdm[r.source], 0));
      EXPECT_EQ(pMessage->GetNLSParameters()[1], QKTTraceUtil::GetNodeString(m_Pdm[r.target], 0));
    }
    // The message is handed over with a reference that the caller must release. It stays null when
    // the relation is allowed.
    if (pMessage) pMessage->Release();
  }
  unsigned char allowed = 0;
  CATError* pMessage = NULL;
  // An empty class name breaks a precondition, and a null right side is a failure. Neither is
  // reported as a mere refusal through the flag.
  EXPECT_THAT(U::ValidateForCreateRelation("", Rep("A"), Rep("B"), &allowed, &pMessage), IsPreconditionFailure());
  EXPECT_TRUE(FAILED(U::ValidateForCreateRelation("PartStruct", Rep("A"), NULL_var, &allowed, &pMessage)));
}

TEST_F(RelationTest, CheckNeedsTwoObjectsThatARelationClassJoins) {
  struct Row {
    const char* left;
    const char* right;
    const char* failure;
  };
  // R is a relation and not an object, so it cannot be an end of a new relation on either side.
  // This is told apart from M and A, which are both objects but have no class joining them.
  Rel("R");
  for (const Row& r : {Row{"A", "B", ""}, Row{"R", "B", "QKTMessageUtil.RelCreateObjectsNotValid_1011"},
                       Row{"A", "R", "QKTMessageUtil.RelCreateObjectsNotValid_1011"},
                       Row{"M", "A", "QKTMessageUtil.NoApplicableRelations_1012"}}) {
    const HRESULT hr = U::CheckForCreateRelation(Rep(r.left), Rep(r.right));
    if (*r.failure)
      EXPECT_THAT(hr, FailsWithMessageId(r.failure)) << r.left << "-" << r.right;
    else
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
}

TEST_F(RelationTest, SuggestedInstanceNamesTakeTheLowestFreeNumber) {
  struct Row {
    std::vector<std::string> used;
    const char* expected;
  };
  // The names are those already present on the left part's relations. With 1 and 3 taken the gap 2
  // is filled before 4 is considered, no names at all give 1, and nine names in a row lead on to
  // the two-digit 10.
  const Row rows[] = {
      {{"PB.1", "PB.3"}, "PB.2"},
      {{}, "PB.1"},
      {{"PB.1", "PB.2", "PB.3", "PB.4", "PB.5", "PB.6", "PB.7", "PB.8", "PB.9"}, "PB.10"},
  };
  int n = 0;
  for (const Row& r : rows) {
    // Each row has its own left part, L1, L2 and so on, so names used in one row do not block
    // numbers in the next. The left part number is PL, which shows that the suggested prefix PB
    // comes from the right side.
    const std::string left = "L" + std::to_string(++n);
    Obj(left, "Part", {{"CatiaPartNumber", "PL"}});
    int i = 0;
    for (const std::string& name : r.used)
      Link(m_Pdm[left], Rel(left + "-" + std::to_string(++i), "PartStruct", {{"CatiaInstanceName", name}}), m_Pdm["B"]);
    CATUnicodeString usName;
    const HRESULT hr = U::SuggestInstanceName(Rep(left), Rep("B"), &usName);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(usName, CATUnicodeString(r.expected));
  }
  // The preset text shows that a refused suggestion does not write to the output. A model on
  // either side is enough for the refusal.
  CATUnicodeString usName("untouched");
  EXPECT_THAT(U::SuggestInstanceName(Rep("M"), Rep("B"), &usName), IsPlainFailure());
  EXPECT_THAT(U::SuggestInstanceName(Rep("A"), Rep("M"), &usName), IsPlainFailure());
  EXPECT_EQ(usName, CATUnicodeString("untouched"));
  // The part number is the stem of the name, so without one there is nothing to put the running
  // number behind, and the call fails.
  Obj("N", "Part");  // no part number
  EXPECT_TRUE(FAILED(U::SuggestInstanceName(Rep("A"), Rep("N"), &usName)));
}

TEST_F(RelationTest, CreatingARelationReportsTheServersAnswerAndThenShowsIt) {
  struct Row {
    const char* what;
    HRESULT server;
    int extraRelRepNodes;
    bool succeeds;
    bool created;
    int infoEntries;  // entries in the information list
    int updateAll;
  };
  // In the last row the relation is created, but an additional relation rep node spoils the first
  // display. The call still succeeds because the relation exists; it leaves two information
  // entries and falls back to one update of everything.
  const Row rows[] = {
      {"server says yes", S_OK, 0, true, true, 0, 0},
      {"server says no", E_FAIL, 0, false, false, 0, 0},
      {"created, first update shows it badly", S_OK, 1, true, true, 2, 1},
  };
  for (const Row& r : rows) {
    // The entries are static and outlive a row, so they have to be emptied for the counts below to
    // belong to this row alone.
    TSTGlobalOnFrame::s_Entries.clear();
    // Rep reads m_spCont, so the container must be replaced before the rep nodes of the row are
    // made. A new one also starts with no created relations and no full updates.
    m_spCont = TSTTreeRepCont::Create();
    TSTTreeRepCont* pCont = TSTTreeCont(m_spCont);
    pCont->m_CreateResult = r.server;
    pCont->m_spNewRel = Rel("AC");
    pCont->m_spNewObj = m_Pdm["C"];
    pCont->m_ExtraRelRepNodes = r.extraRelRepNodes;
    QKTIRepNode_var spLeft = Rep("A");
    // The right rep node shows C expanded along its relation to a model.
    CATBaseUnknown_var spRight = TSTTreeAdd(m_spCont, m_Pdm["C"]);
    TSTTreeNode(spRight)->m_Relations.Append(QKTNodeRelationInfo("PartDoc", "LEFT_TO_RIGHT"));
    // C has an entry with no children, so the new rep node of C ends the branch.
    pCont->m_Structure = {{"C", {}}};
    const HRESULT hr =
        U::CreateRelationAndUpdateRep("PartStruct", spLeft, QKTIRepNode_var(spRight), NULL, QKTDialogAttributeList());
    EXPECT_EQ(SUCCEEDED(hr), r.succeeds) << r.what << ": " << AttachedMessage(hr);
    EXPECT_EQ(pCont->m_Created.size(), r.created ? 1u : 0u) << r.what;
    if (r.created) {
      EXPECT_EQ(pCont->m_Created[0], "PartStruct:A->C");
    } else {
      // The server's plain E_FAIL reaches the caller as a failure with its own message id, and
      // nothing is recorded as created.
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.ExternalSoapClientError_1130")) << r.what;
    }
    EXPECT_EQ(static_cast<int>(TSTGlobalOnFrame::s_Entries.size()), r.infoEntries) << r.what;
    if (r.infoEntries > 0) {
      EXPECT_NE(TSTGlobalOnFrame::s_Entries[0].text.find("PartStruct"), std::string::npos) << r.what;
    }
    EXPECT_EQ(pCont->m_UpdateAllCount, r.updateAll) << r.what;
    if (r.created && r.extraRelRepNodes == 0) {
      // The new object rep node below A got the right rep node's relations.
      const TSTTreeRepNode* pLeft = TSTTreeNode(CATBaseUnknown_var(spLeft));
      // The path goes through two levels: the only child of the left rep node is the new relation,
      // and that one's first child is the new object. An additional relation rep node would break
      // the count of 1, hence the condition above.
      ASSERT_EQ(pLeft->m_Children.Size(), 1);
      const TSTTreeRepNode* pNewObj = TSTTreeNode(TSTTreeNode(pLeft->m_Children[1])->m_Children[1]);
      EXPECT_TRUE(pNewObj->m_Relations == TSTTreeNode(spRight)->m_Relations);
    }
  }
}

}  // namespace

// ---- PDM window refresh ------------------------------------------------------------------------

namespace {

// Refreshes a navigation window from its container. The five rep nodes exist from the start, but
// they count as roots only once ContainerRoots has listed them, so a test can add, drop and
// reorder roots without creating nodes.
class WindowTest : public RepTreeTest {
 public:
  void SetUp() override {
    RepTreeTest::SetUp();
    m_pWindow = new TSTQktWindow();
    m_spCont = TSTTreeRepCont::Create();
    m_pWindow->m_spCont = m_spCont;
    for (const char* k : {"a", "b", "c", "d", "n"}) m_Roots[k] = Root(k);
  }
  void TearDown() override {
    // The window is a plain pointer, so its reference has to be released by hand. The fixture lets
    // go of the rep nodes first, because they point back to the window.
    m_Roots.clear();
    m_spCont = NULL_var;
    m_pWindow->Release();
    RepTreeTest::TearDown();
  }
  // The rep node's pointer to the window is set here by hand. A test clears it to get a rep node
  // that is shown but has no window to refresh.
  CATBaseUnknown_var Root(const std::string& iKey) {
    CATBaseUnknown_var sp = TSTTreeAdd(m_spCont, Obj(iKey));
    TSTTreeNode(sp)->m_pWindow = m_pWindow;
    return sp;
  }
  // Each character is one key, so "bcd" stands for the roots b, c and d in that order. Only the
  // five prepared keys may be used: for another one the map lookup would insert an empty entry and
  // append a null root.
  void ContainerRoots(const std::string& iKeys) {
    TSTTreeCont(m_spCont)->m_Roots.RemoveAll();
    for (char k : iKeys) TSTTreeCont(m_spCont)->m_Roots.Append(m_Roots[std::string(1, k)]);
  }
  // The box returns a list that the caller owns, held here by a unique_ptr. A null list gives the
  // same empty text as a box without roots.
  std::string BoxRoots() {
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(m_pWindow->GetNavigBox()->GetAllRoots());
    std::string s;
    for (int i = 1; pRoots && i <= pRoots->Size(); ++i) s += TSTTreeKey((*pRoots)[i]);
    return s;
  }
  HRESULT Refresh(unsigned char iRootList, unsigned char iResort) {
    return U::UpdateQktWindow(m_pWindow, iRootList, iResort);
  }
  TSTQktWindow* m_pWindow = nullptr;
  CATBaseUnknown_var m_spCont;
  std::map<std::string, CATBaseUnknown_var> m_Roots;
};

TEST_F(WindowTest, TheBoxRootsFollowTheContainerAndAResortKeepsItsOrder) {
  struct Step {
    const char* containerRoots;
    unsigned char rootList, resort;
    const char* affected;
    const char* box;
  };
  // The steps build on one another, as each starts with the box the previous one left. Before the
  // last step the box shows d, b, c: n is new and goes first, c is affected and follows, and d and
  // b come last in the container's order, giving "ncdb".
  const Step steps[] = {
      {"abc", 1, 0, "", "abc"},     // an empty box receives every root in the container's order
      {"bcd", 0, 0, "", "abc"},     // without the root list the box is not touched
      {"bcd", 1, 0, "", "bcd"},     // a removed root goes, a new one is appended
      {"dbc", 1, 0, "", "bcd"},     // roots on both sides keep their places
      {"dbc", 1, 1, "", "dbc"},     // a resort shows the container's order
      {"dbc", 1, 1, "", "dbc"},     // ... every time alike
      {"dbcn", 1, 1, "c", "ncdb"},  // new roots first, then the affected, then the rest
  };
  int titles = 0;
  for (const Step& s : steps) {
    ContainerRoots(s.containerRoots);
    // The flag is written for all nodes in each step, so none remains from an earlier one. An
    // empty text matches no key and clears them all.
    for (auto& r : m_Roots) TSTTreeNode(r.second)->m_bAffected = std::string(s.affected).find(r.first) != std::string::npos;
    const HRESULT hr = Refresh(s.rootList, s.resort);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(BoxRoots(), s.box) << s.containerRoots << " " << int(s.rootList) << int(s.resort);
    // The title is updated once per refresh, including the step that leaves the box untouched.
    EXPECT_EQ(m_pWindow->m_TitleUpdates, ++titles);
  }
}

TEST_F(WindowTest, EveryShownRepNodeIsRefreshedAndOneWithoutWindowDoesNotStopIt) {
  ContainerRoots("abc");
  TSTTreeNode(m_Roots["b"])->m_pWindow = nullptr;
  ASSERT_EQ(Refresh(1, 0), S_OK);
  // The count is read from the first navigation element of the rep node. The value -1 marks a rep
  // node for which the controller returns no list of elements.
  auto updates = [this](const char* iKey) {
    std::unique_ptr<CATListValCATBaseUnknown_var> pElements(
        m_pWindow->GetNavigBox()->GetController()->GetAssociatedElements(m_Roots[iKey]));
    return pElements ? CATINavigElement_var((*pElements)[1])->GetUpdateCount() : -1;
  };
  // The first refresh also put the roots into the box, so its counts serve only as a starting
  // point. The second call leaves the root list alone, so the differences come from refreshing
  // what is already shown.
  const int a = updates("a"), b = updates("b"), c = updates("c");
  ASSERT_EQ(Refresh(0, 0), S_OK);
  EXPECT_EQ(updates("a"), a + 1);
  EXPECT_EQ(updates("b"), b);  // no window: nothing to refresh for it
  EXPECT_EQ(updates("c"), c + 1);
}

TEST_F(WindowTest, OnlyANavigationWindowIsRefreshed) {
  EXPECT_THAT(U::UpdateQktWindow(NULL, 1, 1), IsPreconditionFailure("pFrmWindow != NULL"));
  // A window that exists but is of the general frame class is turned down by a precondition, just
  // like a null one.
  CATFrmWindow* pPlain = new CATFrmWindow(nullptr, "plain");
  EXPECT_THAT(U::UpdateQktWindow(pPlain, 1, 1), IsPreconditionFailure());
  pPlain->Release();
  // A root that is no rep node is an error of the refresh.
  ContainerRoots("a");
  ASSERT_EQ(Refresh(1, 0), S_OK);
  // The PDM object goes straight into the box, past the container. The following refresh must run
  // without the root list, so that the foreign root is still there when the shown elements are
  // gone through.
  m_pWindow->GetNavigBox()->AddRoot(TSTGraphObj::Create("x", "Part"));
  EXPECT_TRUE(FAILED(Refresh(0, 0)));
}

}  // namespace
