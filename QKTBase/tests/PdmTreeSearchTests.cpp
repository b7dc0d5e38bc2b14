// The walk of the PDM graph along a schema PDM tree, over graph doubles.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmObjNode.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmTree.h"
#include "QKTPdmTreeObj.h"
#include "QKTPdmTreeRel.h"
#include "PdmGraphTestSupport.h"

using graphtest::GraphTest;
using graphtest::Keys;
typedef QKTPdmGraphUtil G;
typedef std::vector<std::string> Strings;

namespace {

class TreeSearchTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    BomSession();
    // The tree object "Assembly|Model" below the top relation "PartDoc" of the first tree.
    QKTPdmTree* pTree = NULL;
    ASSERT_EQ(QKTSchemaUtil::GetPdmTreePtr("Files & \"Docs\"", &pTree), S_OK);
    QKTPdmTreeRel* pRel = NULL;
    ASSERT_EQ(pTree->GetPdmTreeRelPtr(1, &pRel), S_OK);
    ASSERT_EQ(pRel->GetPdmTreeObjPtr(1, &m_pAsmObj), S_OK);
    // An assembly with two models over document structure relations (one reached twice), an
    // assembly that the tree does not allow there, and a drawing on its left.
    m_spAsm = TSTGraphObj::Create("ASM", "Assembly");
    m_spModel = TSTGraphObj::Create("M1", "Model");
    Link(m_spAsm, TSTGraphRel::Create("DS-a", "DocStruct"), m_spModel);
    Link(m_spAsm, TSTGraphRel::Create("DS-b", "DocStruct"), m_spModel);
    Link(m_spAsm, TSTGraphRel::Create("DS-c", "DocStruct"), TSTGraphObj::Create("M2", "Model"));
    Link(m_spAsm, TSTGraphRel::Create("DS-d", "DocStruct"), TSTGraphObj::Create("ASM2", "Assembly"));
    Link(TSTGraphObj::Create("D1", "Drawing"), TSTGraphRel::Create("DD-a", "DocDrw"), m_spAsm);
    Link(m_spAsm, TSTGraphRel::Create("DD-x", "DocDrw"), TSTGraphObj::Create("D9", "Drawing"));
  }
  QKTPdmTreeObj* m_pAsmObj = NULL;
  CATBaseUnknown_var m_spAsm;
  CATBaseUnknown_var m_spModel;
};

TEST_F(TreeSearchTest, FollowsTheTreeRelationsInTheirDirectionAndSortsByClass) {
  CATListValCATBaseUnknown_var NonFileObjs, Rels, FileObjs;
  NonFileObjs.Append(TSTGraphObj::Create("EARLIER", "Part"));
  CATListValCATUnicodeString Classes;
  Classes.Append("Model");
  const HRESULT hr = G::RecursiveSearchTree(m_spAsm, m_pAsmObj, &NonFileObjs, &Rels, &FileObjs, &Classes);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // "DocStruct" left to right keeps only models; "DocDrw" written "right_to_left" walks left.
  EXPECT_EQ(Keys(FileObjs), Strings({"M1", "M2"}));
  EXPECT_EQ(Keys(NonFileObjs), Strings({"EARLIER", "D1"}));
  EXPECT_EQ(Keys(Rels), Strings({"DS-a", "DS-b", "DS-c", "DD-a"}));
  // Each neighbour read asks for the allowed classes and the newest versions only.
  EXPECT_EQ(TSTGraph(m_spAsm).lastRelClass, "DocDrw");
  EXPECT_EQ(TSTGraph(m_spAsm).lastClassesToKeep, Strings({"Drawing"}));
  EXPECT_EQ(TSTGraph(m_spAsm).lastNewestOnly, 1);
}

TEST_F(TreeSearchTest, NodesAlreadyListedAreNotListedAgain) {
  CATListValCATBaseUnknown_var NonFileObjs, Rels, FileObjs;
  Rels.Append(TSTGraphRel::Create("DS-b", "DocStruct"));
  FileObjs.Append(m_spModel);
  CATListValCATUnicodeString Classes;
  Classes.Append("Model");
  ASSERT_EQ(G::RecursiveSearchTree(m_spAsm, m_pAsmObj, &NonFileObjs, &Rels, &FileObjs, &Classes), S_OK);
  EXPECT_EQ(Keys(FileObjs), Strings({"M1", "M2"}));
  EXPECT_EQ(Keys(Rels), Strings({"DS-b", "DS-a", "DS-c", "DD-a"}));
  // A second search into the same lists adds nothing.
  ASSERT_EQ(G::RecursiveSearchTree(m_spAsm, m_pAsmObj, &NonFileObjs, &Rels, &FileObjs, &Classes), S_OK);
  EXPECT_EQ(Keys(FileObjs), Strings({"M1", "M2"}));
  EXPECT_EQ(Rels.Size(), 4);
  EXPECT_EQ(NonFileObjs.Size(), 1);
}

TEST_F(TreeSearchTest, WithATreeObjectAnEmptyClassListListsEveryObjectAsNonFile) {
  CATListValCATBaseUnknown_var NonFileObjs, Rels, FileObjs;
  CATListValCATUnicodeString Classes;
  ASSERT_EQ(G::RecursiveSearchTree(m_spAsm, m_pAsmObj, &NonFileObjs, &Rels, &FileObjs, &Classes), S_OK);
  EXPECT_EQ(FileObjs.Size(), 0);
  EXPECT_EQ(Keys(NonFileObjs), Strings({"M1", "M2", "D1"}));
  ASSERT_EQ(G::RecursiveSearchTree(m_spAsm, m_pAsmObj, &NonFileObjs, &Rels, &FileObjs), S_OK);
  EXPECT_EQ(NonFileObjs.Size(), 3);
}

// From a part without a tree object: the part type's filtered-models tree from its top, with the
// session's CATIA file classes when no class list is given.
TEST_F(TreeSearchTest, AtThePartTheFilteredModelsTreeIsWalkedFromTheTop) {
  CATBaseUnknown_var spPart = TSTGraphObj::Create("P", "Part", {{"QktPartType", "Doc"}});
  TSTGraph(spPart).schemaObject = SchemaObject("Part");
  Link(spPart, TSTGraphRel::Create("PD-1", "PartDoc"), m_spAsm);
  Link(spPart, TSTGraphRel::Create("PN-1", "PartNote"), TSTGraphObj::Create("NOTE", "Note"));
  CATListValCATBaseUnknown_var NonFileObjs, Rels, FileObjs;
  const HRESULT hr = G::RecursiveSearchTree(spPart, NULL, &NonFileObjs, &Rels, &FileObjs);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // Assembly, Model and Drawing are CATIA file classes of the session; the note is not, and its
  // relation without object patterns applies no class filter and descends no further.
  EXPECT_EQ(Keys(FileObjs), Strings({"ASM", "M1", "M2", "D1"}));
  EXPECT_EQ(Keys(NonFileObjs), Strings({"NOTE"}));
  EXPECT_EQ(Keys(Rels), Strings({"PD-1", "DS-a", "DS-b", "DS-c", "DD-a", "PN-1"}));
  EXPECT_TRUE(TSTGraph(spPart).lastClassesToKeep.empty());
}

TEST_F(TreeSearchTest, StartingAtTheTopNeedsAPart) {
  CATListValCATBaseUnknown_var NonFileObjs, Rels, FileObjs;
  const HRESULT hr = G::RecursiveSearchTree(m_spAsm, NULL, &NonFileObjs, &Rels, &FileObjs);
  EXPECT_THAT(hr, IsPreconditionFailure("bIsPartNode"));
  EXPECT_EQ(NonFileObjs.Size() + Rels.Size() + FileObjs.Size(), 0);
  EXPECT_THAT(G::RecursiveSearchTree(m_spAsm, m_pAsmObj, NULL, &Rels, &FileObjs),
              IsPreconditionFailure("pNonFilePdmObjNodes != NULL"));
  EXPECT_THAT(G::RecursiveSearchTree(QKTIPdmObjNode_var(), m_pAsmObj, &NonFileObjs, &Rels, &FileObjs),
              FailsWithMessageId(QKT_NO_INTERFACE_ERR));
}

}  // namespace
