// The pruning of a load's work tree by the marks of the bounding boxes: a part stays when its own
// box or a box of a part below it is marked; every other part goes with what is below it.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATISO.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTCmd.h"
#include "QKTDocUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIBndBox.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTOpenSelectedBndBoxCmd.h"
#include "QKTProcessTest.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTPdmSession.h"

namespace {

using tst::O;
using tst::R;
using tst::V;

// The part number equals the key, so each part can be followed by one letter through the graph,
// the tree and the boxes.
std::string P(const std::string& iKey) { return O(iKey, "Part", V("CatiaPartNumber", iKey)); }

// A uses B and D, B uses C; A is described by the model M (no part).
const std::string kStructure = P("A") + P("B") + P("C") + P("D") + O("M", "Model") +
                               R("S1", "PartStruct", "A", "B") + R("S2", "PartStruct", "A", "D") +
                               R("S3", "PartStruct", "B", "C") + R("MD", "PartDoc", "A", "M");

class BndBoxPruning : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    // Only what the tree needs is declared: the two object classes and the two relations, each
    // read from left to right, from the part to what it uses or is described by.
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), tst::TestSchema(tst::StdSchemaHead(), R"(
    <form name="Login"/>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <object name="Part" displayName="Part" icon="p.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Model" displayName="Model" icon="m.bmp"><description><descAttribute name="Key"/></description></object>
    <relation name="PartStruct" displayName="PS" icon="r.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="uses"/><leftObject name="Part"/><rightObject name="Part"/></relation>
    <relation name="PartDoc" displayName="PD" icon="r.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="described by"/><leftObject name="Part"/><rightObject name="Model"/></relation>
)")));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    // The session names PartStruct as the relation that builds the part structure; the test passes
    // the same relation to the pruning.
    const std::vector<std::pair<std::string, std::string>> attrs = {{"UseBomPartStructure", "true"},
                                                                    {"BomPartStructRelType", "PartStruct"},
                                                                    {"catiaPartNumberAttribute", "Key"}};
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    // The smart pointer takes its own reference, so the one that came with the instantiation is
    // released right after. Without that Release the container would outlive the test.
    m_spGraph = pGraph;
    pGraph->Release();
    // The graph is also set as the frame's global container, where code that is not handed a graph
    // can find it. TearDown has to clear it again.
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    CATUnicodeString usXml(tst::Resp(kStructure).c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
    ASSERT_EQ(m_spGraph->UpdatePdmGraph(spDoc, nullptr, nullptr), S_OK);
    // The command's activation is diverted: only its pruning runs here.
    m_PreviousHook = QKTCmd::SetPreExecuteHook([](QKTCmd*, unsigned char* obDiverted) -> HRESULT {
      *obDiverted = 1;
      // With the diverted flag set, a new command does nothing on its own, and the test can call
      // the pruning method directly. The previous hook is kept for TearDown.
      return S_OK;
    });
  }
  void TearDown() override {
    // The end of the event is processed first, while the hook and the graph are still in place for
    // whatever the commands left pending.
    CATCommand::ProcessEndOfEvent();
    QKTCmd::SetPreExecuteHook(m_PreviousHook);
    // TearDown also runs when an ASSERT ended SetUp early, and then there may be no graph yet.
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  }
  // A window-less work tree of A along both relations, every level.
  QKTIRepNode_var WorkTree(QKTIRepNodeCont_var* pspCont) {
    EXPECT_EQ(QKTDocUtil::CreateRepNodeContainer(pspCont), S_OK);
    EXPECT_EQ((*pspCont)->SetPdmNodesToConsider(ALL_NODES), S_OK);
    QKTIPdmNode_var spA;
    unsigned char bFound = 0;
    EXPECT_EQ(m_spGraph->GetPdmNodeByKey("A", &spA, &bFound), S_OK);
    CATListValQKTNodeRelationInfo relations;
    // Both relations are followed from left to right, so the tree runs downwards from A. The
    // relations become nodes of their own, which is why S1 stands between A and B in the lists of
    // keys.
    relations.Append(QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"));
    relations.Append(QKTNodeRelationInfo("PartDoc", "LEFT_TO_RIGHT"));
    EXPECT_EQ((*pspCont)->UpdateRepTrees(spA, relations, 0, nullptr, nullptr, 1), S_OK);
    CATListValCATBaseUnknown_var roots;
    EXPECT_EQ((*pspCont)->GetRepRootNodes(&roots, 0, 0), S_OK);
    EXPECT_EQ(roots.Size(), 1);
    // These lists count from 1. Anything other than one root gives an empty pointer, which the
    // test catches before it goes on.
    return roots.Size() == 1 ? QKTIRepNode_var(roots[1]) : QKTIRepNode_var();
  }
  // Visits every rep node of the tree with its parent, depth first.
  static void Walk(const QKTIRepNode_var& spParent, const QKTIRepNode_var& spNode,
                   const std::function<void(const QKTIRepNode_var&, const QKTIRepNode_var&)>& iVisit) {
    // The node is visited before its children, which gives the depth-first order of the expected
    // lists. For the root the parent passed in is empty.
    iVisit(spParent, spNode);
    CATListValCATBaseUnknown_var children;
    if (FAILED(spNode->GetDirectChildren(&children))) return;
    for (int i = 1; i <= children.Size(); ++i) Walk(spNode, QKTIRepNode_var(children[i]), iVisit);
  }
  // The PDM keys of the container's trees, depth first.
  static std::vector<std::string> Shown(const QKTIRepNodeCont_var& spCont) {
    std::vector<std::string> shown;
    CATListValCATBaseUnknown_var roots;
    EXPECT_EQ(spCont->GetRepRootNodes(&roots, 0, 0), S_OK);
    for (int i = 1; i <= roots.Size(); ++i)
      Walk(NULL_var, QKTIRepNode_var(roots[i]), [&](const QKTIRepNode_var&, const QKTIRepNode_var& spNode) {
        QKTIPdmNode_var spPdm;
        EXPECT_EQ(spNode->GetPdmNode(&spPdm, 0, nullptr), S_OK);
        // A node without a PDM node shows as "?", so it appears in a failed comparison instead of
        // being dropped silently. A container without roots gives an empty list.
        shown.push_back(!spPdm ? "?" : spPdm->GetPdmKey().ConvertToChar());
      });
    return shown;
  }
  // One box per part of the tree, marked for the keys in iMarked (a second, unmarked box for the
  // keys in iTwice), and one element that is no box.
  void Boxes(const QKTIRepNode_var& spRoot, const std::set<std::string>& iMarked, const std::set<std::string>& iTwice,
             CATISO* pISO) {
    m_NoBox = TSTGlobalOnFrame::s_spPdmNodeCont;  // any object that is no box
    // The element that is no box goes in first, so the pruning has to pass over it before it
    // reaches any real box.
    pISO->AddElement(m_NoBox);
    Walk(NULL_var, spRoot, [&](const QKTIRepNode_var& spParent, const QKTIRepNode_var& spNode) {
      QKTIPdmNode_var spPdm, spParentPdm;
      ASSERT_EQ(spNode->GetPdmNode(&spPdm, 0, nullptr), S_OK);
      // Nodes whose PDM node does not offer the object interface get no box. As with the ASSERTs
      // in this lambda, the return ends only the visit of this one node; the walk goes on.
      if (!QKTIPdmObjNode_var(spPdm)) return;
      // The parent is the node directly above in the tree, so for B it is the relation S1 and not
      // the part A. For the root the parent's PDM node stays empty.
      if (!!spParent) {
        ASSERT_EQ(spParent->GetPdmNode(&spParentPdm, 0, nullptr), S_OK);
      }
      CATUnicodeString usId;
      // This identifier is the only link between a box and its tree node, so it has to be built
      // from the very node the pruning will meet.
      ASSERT_EQ(QKTInfoUtil::GetBndBoxIdentifierFromRepNode(spParentPdm, spPdm, spNode, usId), S_OK);
      const std::string key = spPdm->GetPdmKey().ConvertToChar();
      for (int copy = 0; copy < (iTwice.count(key) ? 2 : 1); ++copy) {
        QKTIBndBox* pBox = nullptr;
        ASSERT_EQ(CATInstantiateComponent("QKTBndBox", IID_QKTIBndBox, reinterpret_cast<void**>(&pBox)), S_OK);
        pBox->SetRepNodeId(usId);
        // Only the first copy can carry the mark. A key in both sets gets a marked box followed by
        // an unmarked one, and the second must not cancel the first.
        const unsigned char bMark = copy == 0 && iMarked.count(key) ? 1 : 0;
        pBox->SetMarked(bMark);
        pISO->AddElement(pBox);
        // The local reference is given up once the box is in the set; keeping it would leak one
        // box per pass.
        pBox->Release();
      }
    });
  }

  TempFolder m_Folder;
  TSTFrameScope m_Frame;
  CATIDOMDocument_var m_spSessionDoc;
  QKTIPdmNodeCont_var m_spGraph;
  CATBaseUnknown_var m_NoBox;
  QKTCmdPreExecuteHook m_PreviousHook = nullptr;
};

TEST_F(BndBoxPruning, MarkedPartsAndThePartsAboveThemStay) {
  struct Row {
    const char* name;
    std::set<std::string> marked, twice;
    std::vector<std::string> shown;
    // Whether the pruning reports a marked box at or below the root; false goes together with an
    // empty tree.
    bool found;
  };
  // The container lists the relations in the order of the response.
  const std::vector<std::string> all = {"A", "S1", "B", "S3", "C", "S2", "D", "MD", "M"};
  // With C marked, B stays although its own box is not marked, because it lies on the path to C,
  // while D goes together with its relation S2. With B marked, C goes with S3, since a mark keeps
  // the parts above it but not those below. M and MD stay as long as A does: they belong to
  // neither the relation nor the class passed to the pruning.
  const Row rows[] = {
      {"only the root part marked", {"A"}, {}, {"A", "MD", "M"}, true},
      {"only a leaf marked: the path to it stays", {"C"}, {}, {"A", "S1", "B", "S3", "C", "MD", "M"}, true},
      {"a marked part whose child is not", {"B"}, {}, {"A", "S1", "B", "MD", "M"}, true},
      {"a part directly below the root", {"D"}, {}, {"A", "S2", "D", "MD", "M"}, true},
      {"every part marked", {"A", "B", "C", "D"}, {}, all, true},
      {"two boxes of one part, one marked", {"D"}, {"D"}, {"A", "S2", "D", "MD", "M"}, true},
      {"nothing marked: the root goes too", {}, {}, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The pruning changes the tree, so each row builds its own from the shared graph.
    QKTIRepNodeCont_var spCont;
    QKTIRepNode_var spRoot = WorkTree(&spCont);
    ASSERT_FALSE(!spRoot);
    // Checking the full tree first makes sure that what is missing afterwards was removed by the
    // pruning and not absent from the start.
    ASSERT_EQ(Shown(spCont), all);
    CATISO iso;
    Boxes(spRoot, row.marked, row.twice, &iso);
    QKTOpenSelectedBndBoxCmd* pCmd = new QKTOpenSelectedBndBoxCmd("QKTOpenSelectedBndBoxCmd");
    CATListValCATUnicodeString relations, parts;
    // Only parts reached through this relation are candidates for removal, which is why the
    // document branch is left alone.
    relations.Append("PartStruct");
    parts.Append("Part");
    unsigned char bFound = 0;
    EXPECT_EQ(pCmd->ProcessPartsForRemoveMarked(NULL_var, spRoot, &iso, relations, parts, &bFound), S_OK);
    EXPECT_EQ(bFound != 0, row.found);
    EXPECT_EQ(Shown(spCont), row.shown);
    pCmd->Release();
    iso.Empty();
  }
}

}  // namespace
