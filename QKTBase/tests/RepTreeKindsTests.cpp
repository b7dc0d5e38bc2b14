// What a rep node shows, the filters over rep node lists and the resolution of selected rep
// nodes, on rep node doubles over PDM node doubles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIRepNode.h"
#include "RepTreeTestSupport.h"

namespace {
namespace rep_tree_kinds_tests {

using reptreetest::Info;
using reptreetest::List;
using reptreetest::PdmKeys;
using reptreetest::RepKeys;
using reptreetest::RepTreeTest;
using testing::ElementsAre;
using testing::ElementsAreArray;

typedef RepTreeTest RepNodeKindTest;

// Every test on one rep node of each kind: the answers and whether the call fails.
TEST_F(RepNodeKindTest, EachKindAnswersItsTests) {
  CATBaseUnknown_var spPart = Part("P", {{"CatiaPartNumber", "P-100"}});
  CATBaseUnknown_var spPartRep = Root(spPart);
  CATBaseUnknown_var spStructRel, spDocRel;
  CATBaseUnknown_var spSubRep = Below(spPartRep, "PartStruct", Part("S"), {}, &spStructRel);
  CATBaseUnknown_var spModelRep = Below(spPartRep, "PartDoc", File("M", "Model", "m.CATPart"), {}, &spDocRel);
  CATBaseUnknown_var spAsmRep = Below(spPartRep, "PartDoc", File("A", "Assembly", "a.CATProduct"));
  CATBaseUnknown_var spDocRep = Below(spPartRep, "PartDoc", Obj("D", "Doc"));
  (void)spSubRep;

  struct Row {
    const char* name;
    CATBaseUnknown_var rep;
    int part, partPart, file, product;  // -1: the test fails
    const char* partNumber;
    const char* fileName;
    const char* docType;
  };
  // A relation has no answer to the CATProduct test and makes it fail, whereas a part and a plain
  // object get the answer 0. Callers must therefore sort out relations before they ask. Number,
  // file name and type stay empty wherever the kind doesn't fit.
  const std::vector<Row> rows = {
      {"part", spPartRep, 1, 0, 0, 0, "P-100", "", ""},
      {"part-to-part relation", spStructRel, 0, 1, 0, -1, "", "", ""},
      {"other relation", spDocRel, 0, 0, 0, -1, "", "", ""},
      {"CATPart file", spModelRep, 0, 0, 1, 0, "", "m.CATPart", "CATPart"},
      {"CATProduct file", spAsmRep, 0, 0, 1, 1, "", "a.CATProduct", "CATProduct"},
      {"plain object", spDocRep, 0, 0, 0, 0, "", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    unsigned char b = 7;
    CATUnicodeString usPartNumber, usFileName, usDocType;
    // The number, file name and type are optional outputs of the same calls that answer the yes or
    // no question. The tests for relations and for CATProduct have just the flag.
    EXPECT_EQ(QKTRepTreeUtil::RepresentsPdmPartNode(row.rep, &b, &usPartNumber), S_OK);
    EXPECT_EQ(b, row.part);
    EXPECT_EQ(usPartNumber.StdString(), row.partNumber);
    EXPECT_EQ(QKTRepTreeUtil::RepresentsPdmPartPartRelationNode(row.rep, &b), S_OK);
    EXPECT_EQ(b, row.partPart);
    EXPECT_EQ(QKTRepTreeUtil::RepresentsCatiaFileNode(row.rep, &b, &usFileName, &usDocType), S_OK);
    EXPECT_EQ(b, row.file);
    EXPECT_EQ(usFileName.StdString(), row.fileName);
    EXPECT_EQ(usDocType.StdString(), row.docType);
    const HRESULT hr = QKTRepTreeUtil::RepresentsCatProductNode(row.rep, &b);
    if (row.product < 0) {
      EXPECT_THAT(hr, FailsWithMessageId("NoInterfaceERR_1002"));
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(b, row.product);
    }
  }
}

TEST_F(RepNodeKindTest, FailuresOfTheTests) {
  CATBaseUnknown_var spLost = Root(CATBaseUnknown_var());  // shows no PDM node
  unsigned char b = 0;
  // A rep node without PDM node is an error for all four tests and not a "no", so a caller must
  // look at the return code before it uses the flag.
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::RepresentsPdmPartNode(spLost, &b)));
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::RepresentsPdmPartPartRelationNode(spLost, &b)));
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::RepresentsCatiaFileNode(spLost, &b)));
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::RepresentsCatProductNode(spLost, &b)));
  EXPECT_THAT(QKTRepTreeUtil::RepresentsPdmPartNode(QKTIRepNode_var(), &b), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTRepTreeUtil::RepresentsPdmPartNode(Root(Part("P")), NULL),
              IsPreconditionFailure("pbRepresentsPdmPartNode != NULL"));
  EXPECT_THAT(QKTRepTreeUtil::RepresentsCatiaFileNode(QKTIRepNode_var(), &b), FailsWithMessageId("NoInterfaceERR_1002"));

  // A part without part number is a part; only asking for the number fails.
  CATBaseUnknown_var spNoNumber = Root(Part("Q", {{"CatiaPartNumber", ""}}));
  CATUnicodeString usPartNumber;
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::RepresentsPdmPartNode(spNoNumber, &b, &usPartNumber)));
  // The flag is reset so that the 1 checked below must come from the call without part number.
  b = 0;
  EXPECT_EQ(QKTRepTreeUtil::RepresentsPdmPartNode(spNoNumber, &b), S_OK);
  EXPECT_EQ(b, 1);
}

TEST_F(RepNodeKindTest, ParentFileDocumentInSession) {
  // The document is really written and opened, so the session holds open.CATPart. closed.CATPart
  // below is never opened, which makes the file name the difference between F1 and F2.
  ASSERT_TRUE(WriteTextFile(m_ExMap + "/open.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"O\"/></Document>"));
  CATDocument* pDoc = NULL;
  ASSERT_EQ(CATDocumentServices::OpenDocument((m_ExMap + "/open.CATPart").c_str(), pDoc), S_OK);

  CATBaseUnknown_var spPartRep = Root(Part("P"));
  CATBaseUnknown_var spOpenRep = Root(File("F1", "Model", "open.CATPart"));
  CATBaseUnknown_var spClosedRep = Root(File("F2", "Model", "closed.CATPart"));
  CATBaseUnknown_var spBelowOpen = Below(spOpenRep, "DocDrw", File("W1", "Drawing", "w1.CATDrawing"));
  CATBaseUnknown_var spBelowClosed = Below(spClosedRep, "DocDrw", File("W2", "Drawing", "w2.CATDrawing"));
  // W3 has the name of the open document itself but lies below a part. The expected 0 shows that
  // the question is about the file above and not about the node's own file.
  CATBaseUnknown_var spBelowPart = Below(spPartRep, "PartDoc", File("W3", "Model", "open.CATPart"));

  struct Row {
    const char* name;
    CATBaseUnknown_var rep;
    int inSession;
  };
  // The object above is what counts, reached across the relation between the two. A root has
  // nothing above it and gets 0, although its own file is open. None of these cases is an error.
  for (const Row& row : std::vector<Row>{{"file above is open", spBelowOpen, 1},
                                         {"file above is closed", spBelowClosed, 0},
                                         {"a part above", spBelowPart, 0},
                                         {"a root", spOpenRep, 0}}) {
    SCOPED_TRACE(row.name);
    unsigned char b = 7;
    EXPECT_EQ(QKTRepTreeUtil::ParentCatDocObjIsInSession(row.rep, &b), S_OK);
    EXPECT_EQ(b, row.inSession);
  }
}

TEST_F(RepNodeKindTest, LatestVersionComparesNumbersByValue) {
  struct Row {
    std::vector<std::string> revisions;
    int winner;  // 1-based; 0: the call fails
  };
  // "9" loses to "10" because numbers are compared by value; as text it would win. With equal
  // revisions the first one stays: B of B and B, and in the fifth row 3 before 03, which have the
  // same value. Empty revisions are passed over, and if nothing else is left, or the list is
  // empty, the call fails.
  const std::vector<Row> rows = {
      {{"A", "D", "B"}, 2}, {{"9", "10"}, 2}, {{"B", "B"}, 1}, {{"", ""}, 0}, {{"", "3", "03"}, 2}, {{}, 0}};
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.revisions));
    CATListValCATBaseUnknown_var reps;
    for (const std::string& rev : row.revisions)
      reps.Append(Root(Part("V" + std::to_string(++n), {{"CatiaRevision", rev}})));
    QKTIRepNode_var spWinner;
    const HRESULT hr = QKTRepTreeUtil::FilterForLatestVersion(reps, &spWinner);
    if (row.winner == 0) {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_TRUE(!spWinner);
    } else {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(TSTRep(spWinner).key, TSTRep(reps[row.winner]).key);
    }
  }
  // No revision is given to this part at all, and with it as the sole candidate the call fails as
  // it does for empty revisions.
  CATListValCATBaseUnknown_var missing = List({Root(Part("NoRev"))});
  QKTIRepNode_var spWinner;
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::FilterForLatestVersion(missing, &spWinner)));
}

TEST_F(RepNodeKindTest, UniquePdmNodesPartsFirstFirstRepNodeWins) {
  CATBaseUnknown_var spP = Part("P"), spO1 = Obj("O1", "Doc");
  CATBaseUnknown_var spPRep = Root(spP);
  CATBaseUnknown_var spRelRep;
  CATBaseUnknown_var spO1Rep = Below(spPRep, "PartDoc", spO1, {}, &spRelRep);
  CATBaseUnknown_var spPRep2 = Root(spP), spO1Rep2 = Root(spO1);
  // The order is mixed on purpose: the relation and O1 stand before the part, and P and O1 each
  // have a second rep node at the end.
  CATListValCATBaseUnknown_var input = List({spRelRep, spO1Rep, spPRep, spPRep2, spO1Rep2});

  CATListValCATBaseUnknown_var pdm, reps;
  pdm.Append(spP);  // emptied first
  // P moves to the front, and the relation and O1 follow in the order of the input. The two result
  // lists run in parallel, and each PDM node is paired with the rep node that came first: spPRep,
  // not spPRep2. The last argument 0 leaves the file names out of account.
  ASSERT_EQ(QKTRepTreeUtil::FilterForUniquePdmNodes(input, &pdm, &reps, 0), S_OK);
  EXPECT_THAT(graphtest::Keys(pdm), ElementsAre("P", "P>PartDoc>O1", "O1"));
  EXPECT_THAT(RepKeys(reps), ElementsAre(TSTRep(spPRep).key, TSTRep(spRelRep).key, TSTRep(spO1Rep).key));

  // Split into objects and relations; only the relation list asked for.
  CATListValCATBaseUnknown_var rels;
  // Each of the four outputs may be NULL; here three are.
  ASSERT_EQ(QKTRepTreeUtil::FilterForUniquePdmNodes2(input, NULL, &rels, NULL, NULL), S_OK);
  EXPECT_THAT(graphtest::Keys(rels), ElementsAre("P>PartDoc>O1"));
  CATListValCATBaseUnknown_var objs, objReps, relReps;
  ASSERT_EQ(QKTRepTreeUtil::FilterForUniquePdmNodes2(input, &objs, NULL, &objReps, &relReps), S_OK);
  EXPECT_THAT(graphtest::Keys(objs), ElementsAre("P", "O1"));
  EXPECT_THAT(RepKeys(objReps), ElementsAre(TSTRep(spPRep).key, TSTRep(spO1Rep).key));
  EXPECT_THAT(RepKeys(relReps), ElementsAre(TSTRep(spRelRep).key));

  // A rep node without PDM node ends the filter with nothing handed out.
  input.Append(Root(CATBaseUnknown_var()));
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::FilterForUniquePdmNodes(input, &pdm, &reps, 0)));
  EXPECT_EQ(pdm.Size(), 0);
  EXPECT_EQ(reps.Size(), 0);
}

TEST_F(RepNodeKindTest, UniquePdmNodesWithoutProductFiles) {
  struct Row {
    const char* fileName;
    bool stays;
  };
  // The text behind the last dot decides, so c.v2.CATProduct is left out. Letter case counts, and
  // f.catproduct stays. Names with nothing behind the dot, or with no dot, are left out too,
  // although they are no product files.
  const std::vector<Row> rows = {{"a.CATPart", true},       {"b.cgr", true},  {"c.v2.CATProduct", false},
                                 {"d.CATProduct", false},   {"e.", false},    {"noext", false},
                                 {"f.catproduct", true}};
  CATListValCATBaseUnknown_var input;
  std::vector<std::string> expected;
  int n = 0;
  for (const Row& row : rows) {
    const std::string key = "F" + std::to_string(++n);
    input.Append(Root(File(key, "Model", row.fileName)));
    if (row.stays) expected.push_back(key);
  }
  CATListValCATBaseUnknown_var pdm;
  ASSERT_EQ(QKTRepTreeUtil::FilterForUniquePdmNodes(input, &pdm, NULL, 1), S_OK);
  EXPECT_THAT(graphtest::Keys(pdm), ElementsAreArray(expected));

  // With the flag set, the filter needs a file name from the nodes, and this part has none. The
  // whole call then fails and empties the list filled just before. With the flag at 0 the test
  // above passes parts through without trouble.
  input.Append(Root(Part("NoFileName")));
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::FilterForUniquePdmNodes(input, &pdm, NULL, 1)));
  EXPECT_EQ(pdm.Size(), 0);
}

TEST_F(RepNodeKindTest, DisplayStringsClassFilterAndMembership) {
  CATBaseUnknown_var spP = Part("P");
  // spA and spC are two rep nodes of the same part P, which is what separates comparison by rep
  // node from comparison by PDM node below.
  CATBaseUnknown_var spA = Root(spP), spB = Root(File("M", "Model", "m.CATPart")), spC = Root(spP);
  TSTRep(spA).display = "alpha";
  CATListValCATBaseUnknown_var abc = List({spA, spB, spC});

  CATListValCATUnicodeString strings;
  strings.Append("old");
  ASSERT_EQ(QKTRepTreeUtil::GetDisplayStrings(abc, &strings), S_OK);
  ASSERT_EQ(strings.Size(), 3);
  EXPECT_EQ(strings[1].StdString(), "alpha");
  // spB got no display string, so its rep node key is shown in its place. The "old" entry is gone,
  // as the list is emptied first.
  EXPECT_EQ(strings[2].StdString(), TSTRep(spB).key);

  CATListValCATUnicodeString classes;
  classes.Append("Model");
  classes.Append("part");  // case counts
  // The list starts with spA and still has it at the front afterwards, so matches are appended to
  // what is there. Had "part" matched the class of P, spA and spC would follow as well.
  CATListValCATBaseUnknown_var filtered = List({spA});
  ASSERT_EQ(TSTRepTreeUtilAccess::FilterRepNodesByClass(abc, classes, &filtered), S_OK);
  EXPECT_THAT(RepKeys(filtered), ElementsAre(TSTRep(spA).key, TSTRep(spB).key));

  // By rep node key a second rep node of P is added; by PDM node key it is not.
  CATListValCATBaseUnknown_var set = List({spA});
  ASSERT_EQ(QKTRepTreeUtil::SetAdd(spC, &set, 1), S_OK);
  EXPECT_EQ(set.Size(), 1);
  ASSERT_EQ(QKTRepTreeUtil::SetAdd(spC, &set, 0), S_OK);
  // The second call finds the key of spC already in the set and adds nothing, yet it succeeds.
  ASSERT_EQ(QKTRepTreeUtil::SetAdd(spC, &set, 0), S_OK);
  EXPECT_THAT(RepKeys(set), ElementsAre(TSTRep(spA).key, TSTRep(spC).key));

  // spB is not in the list, so the search goes on past spA and meets an element that is no rep
  // node. That gives an error and not the answer that spB is absent.
  CATListValCATBaseUnknown_var withStranger = List({spA, Part("NotARepNode")});
  unsigned char bExists = 0;
  EXPECT_THAT(QKTRepTreeUtil::CheckIfExistsInObjList(spB, withStranger, &bExists),
              FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTRepTreeUtil::SetAdd(QKTIRepNode_var(), &set, 0), FailsWithMessageId("NoInterfaceERR_1002"));
}

// ---- Selected-node resolution ------------------------------------------------------------------

typedef RepTreeTest SelectedNodeTest;

TEST_F(SelectedNodeTest, PairsByOptionAndFlag) {
  CATBaseUnknown_var spRootRep = Root(Part("P"));
  CATBaseUnknown_var spRelRep;
  CATBaseUnknown_var spChildRep = Below(spRootRep, "PartStruct", Part("C"), {}, &spRelRep);
  const CATBaseUnknown_var kNone;
  // The marker is put into both outputs before each call, so an output set to null can be told
  // from one that was not touched.
  const CATBaseUnknown_var kUnchanged = Root(Obj("Marker", "Doc"));

  struct Row {
    const char* name;
    CATBaseUnknown_var selected;
    unsigned char show, flag;
    CATBaseUnknown_var obj, rel, single;
  };
  // With relations hidden, a selected object can stand for the relation above it. With the flag
  // the relation comes along and is the single result. Without it the relation output is not even
  // written, and the object is the single result. A root has no relation above it: that output
  // becomes null, and the single result falls back to the root.
  const std::vector<Row> rows = {
      {"relation, shown", spRelRep, 1, 1, kNone, spRelRep, spRelRep},
      {"relation, hidden", spRelRep, 0, 0, kNone, spRelRep, spRelRep},
      {"object, shown", spChildRep, 1, 1, spChildRep, kNone, spChildRep},
      {"object, hidden, flag", spChildRep, 0, 1, spChildRep, spRelRep, spRelRep},
      {"object, hidden, no flag", spChildRep, 0, 0, spChildRep, kUnchanged, spChildRep},
      {"root, hidden, flag", spRootRep, 0, 1, spRootRep, kNone, spRootRep},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(QKTGlobVarsUtil::SetShowRelations(row.show), S_OK);
    QKTIRepNode_var spObj(kUnchanged), spRel(kUnchanged), spSingle;
    ASSERT_EQ(QKTRepTreeUtil::GetActualRepNodesFromSelectedNode(row.selected, &spObj, &spRel, row.flag), S_OK);
    // The pair is compared through the keys of the PDM nodes because either handle may be null,
    // which PdmKeys can express. The single result is never null here, so its rep node key can be
    // compared directly.
    EXPECT_EQ(PdmKeys(List({spObj, spRel})), PdmKeys(List({row.obj, row.rel})));
    ASSERT_EQ(QKTRepTreeUtil::GetActualRepNodeFromSelectedNode(row.selected, &spSingle, row.flag), S_OK);
    EXPECT_EQ(TSTRep(spSingle).key, TSTRep(row.single).key);
  }
}

TEST_F(SelectedNodeTest, ListKeepsDuplicatesAndStopsAtAStranger) {
  CATBaseUnknown_var spRootRep = Root(Part("P"));
  CATBaseUnknown_var spRelRep;
  CATBaseUnknown_var spChildRep = Below(spRootRep, "PartStruct", Part("C"), {}, &spRelRep);
  ASSERT_EQ(QKTGlobVarsUtil::SetShowRelations(0), S_OK);

  CATListValCATBaseUnknown_var actual;
  // With relations hidden and the flag set, a selected object adds itself and then its relation.
  // Selecting it twice gives four entries, as nothing is made unique here; callers who need that
  // must filter the list afterwards.
  ASSERT_EQ(QKTRepTreeUtil::GetActualRepNodesFromSelectedNodes(List({spChildRep, spChildRep}), &actual, 1), S_OK);
  EXPECT_THAT(RepKeys(actual), ElementsAre(TSTRep(spChildRep).key, TSTRep(spRelRep).key, TSTRep(spChildRep).key,
                                           TSTRep(spRelRep).key));

  EXPECT_THAT(QKTRepTreeUtil::GetActualRepNodesFromSelectedNodes(List({spRootRep, Part("X"), spChildRep}), &actual, 1),
              FailsWithMessageId("NoInterfaceERR_1002"));
  // The four earlier entries are gone, so the list is emptied first. The root was handled before
  // the stranger and stays in the list; the child behind the stranger is not reached. After a
  // failure the list is thus incomplete but not empty.
  EXPECT_THAT(RepKeys(actual), ElementsAre(TSTRep(spRootRep).key));

  // A selected rep node whose PDM node is gone fails all three.
  CATBaseUnknown_var spLost = Root(CATBaseUnknown_var());
  QKTIRepNode_var spObj, spRel;
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::GetActualRepNodesFromSelectedNode(spLost, &spObj, &spRel, 1)));
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::GetActualRepNodeFromSelectedNode(spLost, &spObj, 1)));
  EXPECT_TRUE(FAILED(QKTRepTreeUtil::GetActualRepNodesFromSelectedNodes(List({spLost}), &actual, 1)));
}

}  // namespace rep_tree_kinds_tests
}  // namespace
