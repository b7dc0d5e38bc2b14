// The CATIA files of a part along its filtered-models PDM tree, the main-file marks, and the
// product sub-structure below a part, on rep node doubles over PDM node doubles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmTree.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaUtil.h"
#include "RepTreeTestSupport.h"

namespace {
namespace rep_tree_files_tests {

using reptreetest::Info;
using reptreetest::List;
using reptreetest::PdmKeys;
using reptreetest::RepKeys;
using reptreetest::RepTreeTest;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

typedef std::vector<std::string> Keys;

// An entry that was never written reads as "<missing>", so a test can tell it from one that is
// present but empty. The lookup uses find because operator[] would insert the key into the very
// node whose marks are being checked.
std::string InfoOf(const CATBaseUnknown_var& iNode, const std::string& iEntry) {
  auto& info = TSTGraph(iNode).info;
  auto it = info.find(iEntry);
  return it == info.end() ? "<missing>" : it->second;
}

// Fixture for the file queries on a part. The tests change the info of the nodes kept in the
// members, or remove children below them, to bring about special cases. m_spModelRep is written
// just when a model is asked for, so after a second BuildPart without one it still holds the node
// of the earlier build.
class PartFilesTest : public RepTreeTest {
 protected:
  // Part P with, as asked, the model M and the assembly A below "PartDoc", the drawing W below a
  // document D below "PartDoc" and the drawing W2 below "PartDrw" shown right to left.
  void BuildPart(bool ibWithModel, bool ibWithAssembly) {
    m_spPart = Part("P");
    m_spPartRep = Root(m_spPart);
    // M goes in before D, and RelatedRightNodesByDirection expects the objects below "PartDoc" in
    // that same order, so moving these calls changes expected lists.
    if (ibWithModel) m_spModelRep = Below(m_spPartRep, "PartDoc", File("M", "Model", "m.CATPart", {{"CatiaPartNumber", "M-PN"}}));
    if (ibWithAssembly) Below(m_spPartRep, "PartDoc", File("A", "Assembly", "a.CATProduct"));
    CATBaseUnknown_var spDocRep = Below(m_spPartRep, "PartDoc", Obj("D", "Doc"));
    // W hangs one level deeper than the other files: a query reaches it only by going through the
    // document D and on along "DocDrw". It has a part number of its own, which
    // PartNumberAndFileName reads back.
    m_spDrawingRep = Below(spDocRep, "DocDrw", File("W", "Drawing", "w.CATDrawing", {{"CatiaPartNumber", "W-PN"}}));
    // The empty braces give the relation no info, nullptr declines its rep node, and true turns
    // the direction round. A query must ask for "PartDrw" as RIGHT_TO_LEFT to see W2.
    Below(m_spPartRep, "PartDrw", File("W2", "Drawing", "w2.CATDrawing"), {}, nullptr, true);
  }
  CATBaseUnknown_var m_spPart, m_spPartRep, m_spModelRep, m_spDrawingRep;
};

// The main-file query with one, no and two main file candidates, its marks, and the auxiliary
// and all-files queries that follow it.
TEST_F(PartFilesTest, MainAndAuxiliaryFilesWithTheirMarks) {
  struct Row {
    const char* name;
    bool model, assembly;
    int mainExists;        // -1: the main query fails without error
    const char* marked;    // the main file's key, "" when nothing is marked
    Keys auxiliary, all;
  };
  // The lists are in the order the queries must return. A marked main file moves to the end of the
  // full list: W, W2, M in the first row. With two candidates nothing is marked, so M keeps its
  // place in the walk and counts as auxiliary, while the assembly A is expected in neither list.
  const std::vector<Row> rows = {
      {"one main file", true, false, 1, "M", {"W", "W2"}, {"W", "W2", "M"}},
      {"no main file", false, false, 0, "", {"W", "W2"}, {"W", "W2"}},
      {"two main files", true, true, -1, "", {"M", "W", "W2"}, {"M", "W", "W2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows build P, D, W and W2 again under the same keys, so the rep nodes, the graph and the
    // container's node list are emptied first. The mark that the first row leaves on P must not
    // reach the second row, which expects it to be missing.
    TSTRepClear();
    TSTGraphClear();
    TSTGraphContOf(m_spCont)->m_Nodes.clear();
    BuildPart(row.model, row.assembly);

    // 7 is neither of the two answers, so the flag shows whether the query wrote it: a successful
    // query must replace it by 0 or 1, a failing one must leave it as it is.
    unsigned char bExists = 7;
    QKTIRepNode_var spMain;
    const HRESULT hr = QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(m_spPartRep, &bExists, &spMain);
    if (row.mainExists < 0) {
      EXPECT_THAT(hr, IsPlainFailure());
      EXPECT_EQ(bExists, 7);
    } else {
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(bExists, row.mainExists);
      // Without a main file spMain stays null and PdmKeys gives "<null>" for it, so one comparison
      // covers both outcomes.
      EXPECT_EQ(PdmKeys(List({spMain})), Keys{row.mainExists ? row.marked : "<null>"});
    }
    // The dereference reads the first character of the string, so "" stands for no mark. The
    // part's entry is checked in all rows, also after the failed query. The file's entry can be
    // read only where a file was marked, because spMain is null in the other rows.
    EXPECT_EQ(InfoOf(m_spPart, "QktMainCatiaFileIsMarked"), *row.marked ? "true" : "<missing>");
    if (*row.marked) {
      EXPECT_EQ(InfoOf(TSTRep(spMain).pdm, "QktIsMainCatiaFile"), "true");
    }

    unsigned char bExist = 7;
    CATListValCATBaseUnknown_var aux, parents;
    // The main query has already run here, so in the first row M carries its mark before the
    // auxiliary files are collected. AuxiliaryQueryLeavesOutTheMarkedMainFile covers the call
    // without a main query before it.
    ASSERT_EQ(QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist(m_spPartRep, &bExist, &aux, &parents), S_OK);
    EXPECT_EQ(bExist, 1);
    EXPECT_THAT(PdmKeys(aux), ElementsAreArray(row.auxiliary));
    ASSERT_EQ(parents.Size(), aux.Size());
    // The lists count from 1 and run in parallel: parents[i] is the node directly above aux[i].
    // The implementation pointers are compared because two handles to one object need not be equal
    // as handles of different interfaces.
    for (int i = 1; i <= aux.Size(); ++i) EXPECT_EQ(TSTRep(aux[i]).parent->GetImpl(), parents[i]->GetImpl());

    CATListValCATBaseUnknown_var all;
    ASSERT_EQ(QKTRepTreeUtil::RelatedCatiaFileNodesExist(m_spPartRep, &bExist, &all), S_OK);
    EXPECT_THAT(PdmKeys(all), ElementsAreArray(row.all));
  }
}

// The auxiliary query marks the main file on its own before it leaves it out; a foreign mark
// counts only when it reads "true" exactly.
TEST_F(PartFilesTest, AuxiliaryQueryLeavesOutTheMarkedMainFile) {
  BuildPart(true, false);
  // The mark is read from the PDM node, not from the rep node, so it is set on the node behind the
  // drawing. In capitals it has no effect and W stays in the list.
  TSTGraph(TSTRep(m_spDrawingRep).pdm).info["QktIsMainCatiaFile"] = "TRUE";
  unsigned char bExist = 0;
  CATListValCATBaseUnknown_var aux;
  ASSERT_EQ(QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist(m_spPartRep, &bExist, &aux, NULL), S_OK);
  EXPECT_THAT(PdmKeys(aux), ElementsAre("W", "W2"));
  EXPECT_EQ(InfoOf(m_spPart, "QktMainCatiaFileIsMarked"), "true");

  // Now W drops out as well, and M stays out through the mark that the first call set. The reused
  // list ends with W2 alone, which shows that the query replaces its contents instead of adding to
  // them.
  TSTGraph(TSTRep(m_spDrawingRep).pdm).info["QktIsMainCatiaFile"] = "true";
  ASSERT_EQ(QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist(m_spPartRep, &bExist, &aux, NULL), S_OK);
  EXPECT_THAT(PdmKeys(aux), ElementsAre("W2"));
}

TEST_F(PartFilesTest, WalkFailuresAndEmptyTrees) {
  BuildPart(true, false);
  QKTPdmTree* pTree = NULL;
  QKTSchemaObject* pPartClass = TSTGraph(m_spPart).schemaObject;
  ASSERT_NE(pPartClass, nullptr);
  // The walk below needs the PDM tree that belongs to the part's schema class. It is fetched here
  // because GetCatiaFileNodesFromPartNode takes the tree as an argument, whereas the other queries
  // are called with the rep node alone.
  ASSERT_EQ(pPartClass->GetFilteredModelsForPartPdmTreePtr(1, &pTree), S_OK);

  // A file type other than the two fails before the lists are touched.
  CATListValCATBaseUnknown_var files = List({m_spPartRep});
  // The list starts with one element, so emptying it before the check of the file type would show
  // as size 0.
  EXPECT_THAT(TSTRepTreeUtilAccess::GetCatiaFileNodesFromPartNode(m_spPartRep, pTree, "main", &files, NULL),
              IsPreconditionFailure());
  EXPECT_EQ(files.Size(), 1);

  // A part type without fitting tree, and a tree without relations.
  unsigned char bExists = 0;
  CATBaseUnknown_var spOdd = Root(Part("Odd", {{"QktPartType", "Odd"}}));
  // No tree fits the part type "Odd", and that is an error with its own message, not the answer
  // that no main file exists.
  EXPECT_THAT(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(spOdd, &bExists, NULL),
              FailsWithMessageId("QKTMessageUtil.CouldNotFindFittingPdmTree_1067"));
  CATBaseUnknown_var spBare = Root(Part("Bare", {{"QktPartType", "Bare"}}));
  // The model really lies below the part. It is still not found, because the walk follows the
  // relations of the PDM tree and not whatever children the rep node has; the tree for "Bare"
  // names none. The outcome is success with the answer 0.
  Below(spBare, "PartDoc", File("BM", "Model", "bm.CATPart"));
  bExists = 7;
  EXPECT_EQ(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(spBare, &bExists, NULL), S_OK);
  EXPECT_EQ(bExists, 0);

  // A relation rep node of the walk without its object below fails the whole walk.
  CATBaseUnknown_var spRelRep;
  // The relation rep node is handed out through the fourth argument so that its child can be taken
  // away below. What remains is a relation that leads to no object.
  Below(m_spPartRep, "PartDrw", File("W3", "Drawing", "w3.CATDrawing"), {}, &spRelRep, true);
  TSTRep(spRelRep).children.RemoveAll();
  CATListValCATBaseUnknown_var aux;
  unsigned char bExist = 0;
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist(m_spPartRep, &bExist, &aux, NULL)));
  // W and W2 could still be reached, yet nothing is handed out: a broken relation gives no partial
  // list.
  EXPECT_EQ(aux.Size(), 0);
}

TEST_F(PartFilesTest, RelatedRightNodesByDirection) {
  BuildPart(true, false);
  CATBaseUnknown_var spBackRel;
  // This puts a second direction under the class "PartDoc", so the rows show that class and
  // direction must both match: M and D come back for one direction, Back for the other.
  Below(m_spPartRep, "PartDoc", File("Back", "Model", "back.CATPart"), {}, &spBackRel, true);
  struct Row {
    const char* cls;
    const char* direction;
    Keys objects;
  };
  // An empty direction matches neither of the two. The query then succeeds with empty lists, so a
  // caller can't recognise a wrong direction by the return code.
  for (const Row& row : std::vector<Row>{{"PartDoc", "LEFT_TO_RIGHT", {"M", "D"}},
                                         {"PartDoc", "RIGHT_TO_LEFT", {"Back"}},
                                         {"PartDrw", "RIGHT_TO_LEFT", {"W2"}},
                                         {"PartDoc", "", {}}}) {
    SCOPED_TRACE(std::string(row.cls) + " " + row.direction);
    CATListValCATBaseUnknown_var rels, objs;
    ASSERT_EQ(QKTRepTreeUtil::GetRelatedRightNodes(m_spPartRep, row.cls, row.direction, &rels, &objs), S_OK);
    EXPECT_THAT(PdmKeys(objs), ElementsAreArray(row.objects));
    ASSERT_EQ(rels.Size(), objs.Size());
    for (int i = 1; i <= rels.Size(); ++i) EXPECT_EQ(TSTRep(objs[i]).parent->GetImpl(), rels[i]->GetImpl());
  }
  CATListValCATBaseUnknown_var rels, objs;
  // The start node must stand for an object. A relation rep node is refused, even one of the class
  // asked for.
  EXPECT_THAT(QKTRepTreeUtil::GetRelatedRightNodes(spBackRel, "PartDoc", "LEFT_TO_RIGHT", &rels, &objs),
              IsPreconditionFailure("bRepresentsPdmObjNode"));
}

// Expanding the part's tree asks the container for every relation of the PDM tree at every
// depth; what the expansion adds is found by the next query.
TEST_F(PartFilesTest, ExpandToRelatedFilesGrowsTheTreeAlongThePdmTree) {
  // BuildPart is not used here: the tree must begin with the part alone, so that whatever is found
  // later can come only from the expansion.
  m_spPart = Part("P");
  m_spPartRep = Root(m_spPart);
  CATBaseUnknown_var spModel = File("M", "Model", "m.CATPart");
  // The hook runs when the container is asked to update the tree and plays the part of the loaded
  // data by adding M below the part. It captures spModel by reference, so it must not be called
  // after this test has ended.
  TSTRepContOf(m_spRepCont)->m_OnUpdate = [&](const TSTRepTreeUpdate&) {
    Below(m_spPartRep, "PartDoc", spModel);
    return S_OK;
  };
  unsigned char bExists = 7;
  ASSERT_EQ(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(m_spPartRep, &bExists, NULL), S_OK);
  EXPECT_EQ(bExists, 0);

  QKTIRepNode_var spPartRep(m_spPartRep);
  ASSERT_EQ(QKTRepTreeUtil::ExpandToRelatedFiles(&spPartRep), S_OK);
  const std::vector<TSTRepTreeUpdate>& updates = TSTRepContOf(m_spRepCont)->m_Updates;
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].start->GetImpl(), m_spPartRep->GetImpl());
  // The relations come from the PDM tree and not from what is shown: "DocDrw" is requested
  // although no document lies below P yet. Their order is left open, their directions are not.
  EXPECT_THAT(updates[0].relations, testing::UnorderedElementsAre(testing::Pair("PartDoc", "LEFT_TO_RIGHT"),
                                                                   testing::Pair("DocDrw", "LEFT_TO_RIGHT"),
                                                                   testing::Pair("PartDrw", "RIGHT_TO_LEFT")));
  // "DocDrw" starts at a document, one level below the part, so the update must not stop at the
  // first level. The request also has to add the children it finds; otherwise the query further
  // down would have nothing new to see.
  EXPECT_EQ(updates[0].firstLevelOnly, 0);
  EXPECT_EQ(updates[0].addNewChildren, 1);
  EXPECT_EQ(updates[0].updateWindow, 1);
  EXPECT_EQ(updates[0].listExisting, 0);

  QKTIRepNode_var spMain;
  ASSERT_EQ(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(m_spPartRep, &bExists, &spMain), S_OK);
  EXPECT_EQ(bExists, 1);
  EXPECT_EQ(PdmKeys(List({spMain})), Keys{"M"});

  // The container's failure comes back unchanged; a file node is no part to expand.
  TSTRepContOf(m_spRepCont)->m_OnUpdate = [](const TSTRepTreeUpdate&) {
    return CATError::GetReturn(2, QKTMessageUtil::MaxExpansionLevelReached(3), NULL, __FILE__, __LINE__);
  };
  EXPECT_THAT(QKTRepTreeUtil::ExpandToRelatedFiles(&spPartRep), FailsWithMessageId("QKTMessageUtil.MaxExpansionLevelReached_1014"));
  QKTIRepNode_var spFileRep(spMain);
  // The file found by the query before serves as the counterexample: expansion starts from a part
  // and refuses any other kind, here a file.
  EXPECT_THAT(QKTRepTreeUtil::ExpandToRelatedFiles(&spFileRep), IsPreconditionFailure("bRepresentsPdmPartNode"));
}

TEST_F(PartFilesTest, PartNumberAndFileName) {
  BuildPart(true, false);
  // The parent of a file's rep node is the relation rep node, not the part; the part comes one
  // step further up.
  CATBaseUnknown_var spModelRel = TSTRep(m_spModelRep).parent;
  CATBaseUnknown_var spNoMainRep = Root(Part("N"));
  CATBaseUnknown_var spEmptyRel;
  Below(Root(Obj("Z", "Doc")), "DocDrw", File("ZW", "Drawing", "zw.CATDrawing"), {}, &spEmptyRel);
  TSTRep(spEmptyRel).children.RemoveAll();

  struct Row {
    const char* name;
    CATBaseUnknown_var rep;
    bool ok;
    const char* partNumber;
    const char* fileName;
  };
  // A part gives its own number but the file name of its main file: P-PN with m.CATPart, not M-PN.
  // A file gives both from itself, and a relation passes the question on to the object below it. A
  // part without main file is still a success, with an empty file name.
  const std::vector<Row> rows = {
      {"part with main file", m_spPartRep, true, "P-PN", "m.CATPart"},
      {"part without main file", spNoMainRep, true, "N-PN", ""},
      {"file", m_spDrawingRep, true, "W-PN", "w.CATDrawing"},
      {"relation above a file", spModelRel, true, "M-PN", "m.CATPart"},
      {"relation without child", spEmptyRel, false, "", ""},
      {"plain object", TSTRep(TSTRep(m_spDrawingRep).parent).parent, false, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // "old" shows that the file name is emptied when a part has no main file, as in the row for N.
    // After a failure the outputs aren't checked, so callers can't rely on what they hold.
    CATUnicodeString usPartNumber, usFileName = "old";
    const HRESULT hr = QKTRepTreeUtil::GetPartNumberAndFileName(row.rep, &usPartNumber, &usFileName);
    if (!row.ok) {
      EXPECT_TRUE(FAILED(hr));
      continue;
    }
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(usPartNumber.StdString(), row.partNumber);
    EXPECT_EQ(usFileName.StdString(), row.fileName);
  }
}

// ---- Sub-structure ---------------------------------------------------------------------------------

typedef RepTreeTest SubStructureTest;

// A: B ("b.1") and C ("c.1", a component with E below); B: D ("d.1").
TEST_F(SubStructureTest, WholeDepthInPreOrderAndUniqueNodes) {
  CATBaseUnknown_var spARep = Root(Part("A"));
  CATBaseUnknown_var spBRep = Below(spARep, "PartStruct", Part("B"), {{"CatiaInstanceName", "b.1"}});
  CATBaseUnknown_var spCRep = Below(spARep, "PartStruct", Part("C", {{"QktPartType", "Component"}}),
                                    {{"CatiaInstanceName", "c.1"}});
  // E is there to be left out. C has the part type "Component", and the walk lists C itself but
  // does not go below it.
  Below(spCRep, "PartStruct", Part("E"), {{"CatiaInstanceName", "e.1"}});
  Below(spBRep, "PartStruct", Part("D"), {{"CatiaInstanceName", "d.1"}});
  Below(spARep, "PartDoc", File("AM", "Model", "am.CATPart"));  // no structure relation

  CATListValCATBaseUnknown_var rels = List({spARep}), objs;  // what the lists hold stays
  // Both children of A come before D, which lies below B, so the direct children of a part are
  // listed before the walk goes further down. The relation list keeps the A it already held and
  // then runs in step with the objects.
  ASSERT_EQ(QKTRepTreeUtil::GetAllSubStructureNodes(spARep, &rels, &objs), S_OK);
  EXPECT_THAT(PdmKeys(rels), ElementsAre("A", "A>PartStruct>B", "A>PartStruct>C", "B>PartStruct>D"));
  EXPECT_THAT(PdmKeys(objs), ElementsAre("B", "C", "D"));

  CATListValCATBaseUnknown_var direct;
  // Asking the component directly gives an empty list and success, not an error. NULL for the
  // relations is accepted.
  ASSERT_EQ(QKTRepTreeUtil::GetAllDirectSubStructureNodes(spCRep, NULL, &direct), S_OK);
  EXPECT_EQ(direct.Size(), 0);
  // The part type is compared with its letter case: "component" is an ordinary part type, so L1 is
  // found.
  CATBaseUnknown_var spLowerCase = Root(Part("L", {{"QktPartType", "component"}}));
  Below(spLowerCase, "PartStruct", Part("L1"), {{"CatiaInstanceName", "l.1"}});
  ASSERT_EQ(QKTRepTreeUtil::GetAllDirectSubStructureNodes(spLowerCase, NULL, &direct), S_OK);
  EXPECT_THAT(PdmKeys(direct), ElementsAre("L1"));

  // B shown twice below A (a second rep node of B): unique PDM nodes, the first rep node wins.
  CATBaseUnknown_var spB2Rep = Below(spARep, "PartStruct", TSTRep(spBRep).pdm, {{"CatiaInstanceName", "b.2"}});
  CATListValCATBaseUnknown_var pdmObjs, pdmRels, repObjs, repRels;
  ASSERT_EQ(QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes(spARep, &pdmObjs, &pdmRels), S_OK);
  // In contrast to GetAllSubStructureNodes, the start part is in the result. B appears once
  // although two rep nodes show it.
  EXPECT_THAT(graphtest::Keys(pdmObjs), ElementsAre("A", "B", "C", "D"));
  // The four relations are A to B as b.1, A to B as b.2, A to C and B to D. The second use of B
  // counts as a relation of its own, while B itself is not repeated.
  EXPECT_EQ(pdmRels.Size(), 4);
  ASSERT_EQ(QKTRepTreeUtil::GetAllExpandedSubStrucRepNodes(spARep, &repObjs, &repRels), S_OK);
  // The last key is that of D. Objects and relations alternate in the tree, so the first
  // children[1] gives the relation below B and the second the object below that relation.
  EXPECT_THAT(RepKeys(repObjs), ElementsAre(TSTRep(spARep).key, TSTRep(spBRep).key, TSTRep(spCRep).key,
                                            TSTRep(TSTRep(TSTRep(spBRep).children[1]).children[1]).key));
  EXPECT_EQ(repRels.Size(), 4);
  (void)spB2Rep;

  CATBaseUnknown_var spLeaf = Root(Part("Leaf"));
  // A part without sub-structure yields itself and no relation. The lists still hold the four
  // entries from before, so this also shows that they are emptied first.
  ASSERT_EQ(QKTRepTreeUtil::GetAllExpandedSubStrucRepNodes(spLeaf, &repObjs, &repRels), S_OK);
  EXPECT_THAT(RepKeys(repObjs), ElementsAre(TSTRep(spLeaf).key));
  EXPECT_EQ(repRels.Size(), 0);
  EXPECT_THAT(QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes(spLeaf, NULL, &pdmRels),
              IsPreconditionFailure("pSubStrucPdmObjNodes != NULL"));
}

TEST_F(SubStructureTest, DuplicateInstanceNames) {
  struct Row {
    const char* name;
    std::vector<Info> relations;  // the "QktInfo" of each structure relation below the part
    const char* duplicate;        // "" when none
  };
  // In the third row the last relation stands for two instances, {y} and {x}, and the x clashes
  // with the first relation. Its single name y also occurs in its own list and must not count as a
  // duplicate. The last row keeps x and X apart.
  const std::vector<Row> rows = {
      {"distinct", {{{"CatiaInstanceName", "x"}}, {{"CatiaInstanceName", "y"}}}, ""},
      {"same name twice", {{{"CatiaInstanceName", "x"}}, {{"CatiaInstanceName", "y"}}, {{"CatiaInstanceName", "x"}}},
       "x"},
      {"in a multi-quantity relation",
       {{{"CatiaInstanceName", "x"}},
        {{"CatiaMatrixIndices", "{1}{2}"}, {"CatiaInstanceNames", "{y}{x}"}, {"CatiaInstanceName", "y"}}},
       "x"},
      {"other letter case", {{{"CatiaInstanceName", "x"}}, {{"CatiaInstanceName", "X"}}}, ""},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The graph is not cleared between the rows, so the running number keeps the keys distinct:
    // Top1 with Sub1_1 and Sub1_2, then Top2 and so on.
    CATBaseUnknown_var spPartRep = Root(Part("Top" + std::to_string(++n)));
    // The display string of the part is the first parameter of the error message, checked further
    // down.
    TSTRep(spPartRep).display = "Top part";
    CATListValCATBaseUnknown_var relReps;
    int k = 0;
    for (const Info& info : row.relations) {
      CATBaseUnknown_var spRelRep;
      Below(spPartRep, "PartStruct", Part("Sub" + std::to_string(n) + "_" + std::to_string(++k)), info, &spRelRep);
      relReps.Append(spRelRep);
    }
    unsigned char bDuplicate = 7;
    CATUnicodeString usName = "unchanged";
    // Finding a duplicate is an answer here and not a failure. The flag is written in either case,
    // the name just when there is one, which is why it starts as "unchanged".
    ASSERT_EQ(TSTRepTreeUtilAccess::CheckForDuplicateInstanceName(relReps, &bDuplicate, &usName), S_OK);
    EXPECT_EQ(bDuplicate, *row.duplicate ? 1 : 0);
    EXPECT_EQ(usName.StdString(), *row.duplicate ? row.duplicate : "unchanged");

    CATListValCATBaseUnknown_var rels, objs;
    // The same relations go through the public walk, where a duplicate is an error that names the
    // part and the instance. The check comes before anything is stored, so the relation list stays
    // empty.
    const HRESULT hr = QKTRepTreeUtil::GetAllSubStructureNodes(spPartRep, &rels, &objs);
    if (*row.duplicate) {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.InstanceNameOccursMoreThanOnce_1023"));
      EXPECT_EQ(AttachedParameter(hr, 0), "Top part");
      EXPECT_EQ(AttachedParameter(hr, 1), row.duplicate);
      EXPECT_EQ(rels.Size(), 0);
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(objs.Size(), static_cast<int>(row.relations.size()));
    }
  }
}

// A duplicate deeper down ends the whole-depth walk with what was collected before it; the tree
// query hands no files out then.
TEST_F(SubStructureTest, DuplicateBelowEndsTheWalk) {
  CATBaseUnknown_var spARep = Root(Part("A"));
  CATBaseUnknown_var spBRep = Below(spARep, "PartStruct", Part("B"), {{"CatiaInstanceName", "b.1"}});
  Below(spBRep, "PartStruct", Part("D1"), {{"CatiaInstanceName", "d"}});
  Below(spBRep, "PartStruct", Part("D2"), {{"CatiaInstanceName", "d"}});
  CATListValCATBaseUnknown_var rels, objs;
  // The names below A are distinct, so B is already in the list when the clash of the two "d"
  // below B is found. Neither D1 nor D2 is added. A caller that ignores the error would work with
  // an incomplete list.
  EXPECT_THAT(QKTRepTreeUtil::GetAllSubStructureNodes(spARep, &rels, &objs),
              FailsWithMessageId("QKTMessageUtil.InstanceNameOccursMoreThanOnce_1023"));
  EXPECT_THAT(PdmKeys(objs), ElementsAre("B"));

  CATListValCATBaseUnknown_var files = List({spARep});
  EXPECT_THAT(QKTRepTreeUtil::GetAllCatiaFileNodesOfTree(spARep, &files),
              FailsWithMessageId("QKTMessageUtil.InstanceNameOccursMoreThanOnce_1023"));
  // The list began with A, so size 0 shows that it is emptied even though the query fails.
  EXPECT_EQ(files.Size(), 0);
}

// The files of a tree of three parts: those of the sub-structure parts in walk order, those of
// the top part last; a part whose query fails is reported and passed over.
TEST_F(SubStructureTest, CatiaFilesOfATree) {
  CATBaseUnknown_var spARep = Root(Part("A"));
  CATBaseUnknown_var spBRep = Below(spARep, "PartStruct", Part("B"), {{"CatiaInstanceName", "b.1"}});
  CATBaseUnknown_var spCRep = Below(spBRep, "PartStruct", Part("C"), {{"CatiaInstanceName", "c.1"}});
  CATBaseUnknown_var spOddRep = Below(spARep, "PartStruct", Part("Odd", {{"QktPartType", "Odd"}}),
                                      {{"CatiaInstanceName", "o.1"}});
  Below(spARep, "PartDoc", File("AM", "Model", "am.CATPart"));
  Below(spBRep, "PartDoc", File("BM", "Model", "bm.CATPart"));
  // BW is added after BM but is expected before it: BM is the main file of B, and a part's main
  // file comes behind its auxiliary files.
  Below(spBRep, "PartDrw", File("BW", "Drawing", "bw.CATDrawing"), {}, nullptr, true);
  Below(spCRep, "PartDoc", File("CM", "Model", "cm.CATPart"));
  (void)spOddRep;

  CATListValCATBaseUnknown_var files;
  ASSERT_EQ(QKTRepTreeUtil::GetAllCatiaFileNodesOfTree(spARep, &files), S_OK);
  // B gives BW and BM, C gives CM, Odd gives nothing, and the top part A adds AM at the end.
  EXPECT_THAT(PdmKeys(files), ElementsAre("BW", "BM", "CM", "AM"));
  // The failure for Odd doesn't change the return code; the single entry in the info list is what
  // tells the user that files may be lacking.
  ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), 1u);
  EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].operation, "AddMessageToInfoListDialog");

  // A list element without the rep node interface is handled differently from a part whose query
  // fails: it ends the call with an error instead of being reported and passed over.
  EXPECT_THAT(QKTRepTreeUtil::GetAllRelatedCatiaFileNodes(List({spBRep, Part("NoRep")}), &files),
              FailsWithMessageId("NoInterfaceERR_1002"));
}

}  // namespace rep_tree_files_tests
}  // namespace
