// The PDM graph utilities over graph doubles: handing responses to the PDM graph, node
// classification driven by the session attributes and the schema, keys, instance attributes,
// the version filter, relation ends and the part structure.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATListOfCATUnicodeString.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTPdmGraphUtil.h"
#include "PdmGraphTestSupport.h"
#include "TSTNodeDoubles.h"

using graphtest::GraphTest;
using graphtest::Keys;
// Checks the static functions of QKTPdmGraphUtil against graph doubles whose keys, info entries
// and links the tests set directly. Most tests walk a table of rows: they build nodes, store a
// session where the answer depends on one, call the function and compare the flags or the keys
// left in a list. Output flags often start at 9, a value no answer has, so an untouched output can
// be told from a written 0. Failures are checked for their kind as well as for what they leave in
// the outputs. The session and the frame's graph are shared state, so a row that depends on a
// session stores its own first.
typedef QKTPdmGraphUtil G;

namespace {

// ---- Graph update ------------------------------------------------------------------------------

TEST_F(GraphTest, ResponsesGoToTheGlobalGraphAndTheFileIsTakenFromTheExchangeMap) {
  // The double hands out whatever stands in its two return lists and records the file names and
  // documents it receives, so the test sees both directions of the call.
  TSTGraphCont* pCont = TSTGraphContOf(m_spCont);
  pCont->m_ObjsToReturn.Append(TSTGraphObj::Create("O1", "Part"));
  pCont->m_RelsToReturn.Append(TSTGraphRel::Create("R1", "PartStruct"));
  // The names cover a slash path, a backslash path and a bare name. All three must come down to
  // "resp.xml", whatever directory the caller named.
  for (const char* name : {"/elsewhere/dir/resp.xml", "C:\\tmp\\resp.xml", "resp.xml"}) {
    CATListValCATBaseUnknown_var Objs, Rels;
    const HRESULT hr = G::UpdatePdmGraph(CATUnicodeString(name), &Objs, &Rels);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Keys(Objs), std::vector<std::string>({"O1"}));
    EXPECT_EQ(Keys(Rels), std::vector<std::string>({"R1"}));
    EXPECT_EQ(pCont->m_Files.back(), m_ExMap + "/resp.xml") << name;
  }
  CATIDOMDocument_var spDoc;
  CATUnicodeString usXml("<response/>");
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
  CATListValCATBaseUnknown_var Objs;
  // The overload for a parsed document accepts NULL for a list the caller does not want.
  EXPECT_EQ(G::UpdatePdmGraph(spDoc, &Objs, NULL), S_OK);
  // The count is 1 although three updates ran before, because those were handed over as files.
  EXPECT_EQ(pCont->m_Documents, 1);
  EXPECT_EQ(Objs.Size(), 1);
}

// The part numbers one query asks for: sorted, grouped while their common beginning stays at
// least four characters and two thirds of the group's longest number; a pattern never asks for
// a short beginning that would match far more items than asked for.
TEST(PartNumberQueryGroups, GroupNumbersByALongCommonBeginning) {
  struct Case {
    std::vector<const char*> numbers;
    std::vector<std::string> groups;  // "PATTERN: NUMBER NUMBER ..."
  };
  // With "P-300" and "P-301" the common "P-30" has four characters, and two thirds of five is
  // about 3.3, so they share a pattern. "A-7001-P0001" and "A-7002-P0001" share only "A-700": five
  // characters where twelve would need eight. "ABCDEFGHIJ" shares four with "ABCD1" but would need
  // nearly seven, so it stays alone. Duplicates collapse, and a group of one asks for the full
  // number without a star.
  const std::vector<Case> cases = {
      {{"P-301"}, {"P-301: P-301"}},
      {{"P-301", "P-300", "P-301"}, {"P-30*: P-300 P-301"}},
      {{"A-200", "A-100"}, {"A-100: A-100", "A-200: A-200"}},
      {{"A-7001-P0002", "A-7001-P0100", "A-7001-P0001"}, {"A-7001-P0*: A-7001-P0001 A-7001-P0002 A-7001-P0100"}},
      {{"A-7001-P0001", "A-7002-P0001", "B-7001"}, {"A-7001-P0001: A-7001-P0001", "A-7002-P0001: A-7002-P0001", "B-7001: B-7001"}},
      {{"ABCD1", "ABCD2", "ABCDEFGHIJ"}, {"ABCD*: ABCD1 ABCD2", "ABCDEFGHIJ: ABCDEFGHIJ"}},
      {{"P-30", "P-300"}, {"P-30*: P-30 P-300"}},
      // The beginning ends between characters: "AB-" and the first byte of a two-byte character is none.
      {{"AB-\xc3\xa4" "1", "AB-\xc3\xa4" "2", "AB-\xc3\xa5"},
       {"AB-\xc3\xa4" "*: " "AB-\xc3\xa4" "1 " "AB-\xc3\xa4" "2", "AB-\xc3\xa5: AB-\xc3\xa5"}},
  };
  for (const Case& c : cases) {
    std::vector<CATUnicodeString> numbers;
    for (const char* number : c.numbers) numbers.push_back(CATUnicodeString(number));
    std::vector<std::string> groups;
    // Each group is flattened to one line of text, so a mismatch shows the pattern and its members
    // together. The order of groups and members is part of the expectation.
    for (const auto& [usPattern, members] : G::PartNumberQueryGroups(numbers)) {
      std::string group = usPattern.StdString() + ":";
      for (const CATUnicodeString& usNumber : members) group += " " + usNumber.StdString();
      groups.push_back(group);
    }
    EXPECT_EQ(groups, c.groups) << c.numbers.front();
  }
}

TEST_F(GraphTest, AResponseFileNameThatIsNoPlainNameIsRefused) {
  TSTGraphCont* pCont = TSTGraphContOf(m_spCont);
  // What counts is the part after the last separator: ".." in the first two names, and nothing at
  // all in the last two.
  for (const char* name : {"..", "dir/..", "", "x\\"}) {
    CATListValCATBaseUnknown_var Objs;
    EXPECT_TRUE(FAILED(G::UpdatePdmGraph(CATUnicodeString(name), &Objs, NULL))) << name;
  }
  // The refusal carries its own message, and it comes even when no result list is passed.
  EXPECT_THAT(G::UpdatePdmGraph(CATUnicodeString("dir/.."), NULL, NULL),
              FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
  // No name reached the graph, so the check takes place before the file is handed over.
  EXPECT_TRUE(pCont->m_Files.empty());
}

TEST_F(GraphTest, WithoutAGraphTheUpdateFails) {
  // The fixture has already put a graph on the frame; taking it away leaves the update without a
  // receiver.
  TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  CATListValCATBaseUnknown_var Objs;
  EXPECT_TRUE(FAILED(G::UpdatePdmGraph(CATUnicodeString("resp.xml"), &Objs, NULL)));
}

TEST_F(GraphTest, CurrentActionIndexMarksANodeWithoutRaisingTheCounter) {
  ASSERT_EQ(QKTGlobVarsUtil::IncActionIndex(), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::IncActionIndex(), S_OK);
  int current = 0;
  // The expected index is read from the counter rather than written down, so the test does not
  // depend on how often it was raised before.
  ASSERT_EQ(QKTGlobVarsUtil::GetCurrentActionIndex(&current), S_OK);
  QKTIPdmNode_var spNode(TSTGraphObj::Create("K", "Part", {{"QktActionIndex", "0"}}));
  ASSERT_EQ(G::SetCurrentActionIndex(&spNode), S_OK);
  // The second call would store a higher index if marking a node also raised the counter. The
  // stored "0" has to be replaced by the current value.
  ASSERT_EQ(G::SetCurrentActionIndex(&spNode), S_OK);
  EXPECT_EQ(TSTGraph(spNode).info["QktActionIndex"], std::to_string(current));
  int after = 0;
  ASSERT_EQ(QKTGlobVarsUtil::GetCurrentActionIndex(&after), S_OK);
  EXPECT_EQ(after, current);
}

TEST_F(GraphTest, NewestActionIndexFilterKeepsTheHighestInOrder) {
  // In the first row the highest index is 5, so the second and fourth nodes stay in their order.
  // Two zeros are both kept, but with -1 and -4 nothing is: a negative index is not accepted as
  // the highest. An empty list is a success.
  struct Case {
    std::vector<const char*> indices;  // nullptr: no entry
    std::vector<std::string> kept;     // empty with ok false: failure, list unchanged
    bool ok;
  } cases[] = {{{"3", "5", "2", "5"}, {"N2", "N4"}, true},
               {{"0", "0"}, {"N1", "N2"}, true},
               {{"-1", "-4"}, {}, true},
               {{}, {}, true},
               {{"3", nullptr, "5"}, {}, false},
               {{"3", "x"}, {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      CATListValCATBaseUnknown_var List;
      std::vector<std::string> all;
      for (size_t i = 0; i < c.indices.size(); ++i) {
        std::map<std::string, std::string> info;
        // A null pointer in the row leaves the entry out altogether, which is a failure and not an
        // index of zero.
        if (c.indices[i]) info["QktActionIndex"] = c.indices[i];
        all.push_back("N" + std::to_string(i + 1));
        List.Append(TSTGraphObj::Create(all.back(), "Part", info));
      }
      const HRESULT hr = G::FilterForNewestActionIndex(&List);
      if (c.ok) {
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
        EXPECT_EQ(Keys(List), c.kept);
      } else {
        EXPECT_TRUE(FAILED(hr));
        // The indices are all read before anything is removed, so a bad entry at any position
        // leaves the list complete. The filter for downloaded nodes behaves differently.
        EXPECT_EQ(Keys(List), all);
      }
    }();
  }
}

TEST_F(GraphTest, DownloadedFilterKeepsTheDownloadedNodes) {
  CATListValCATBaseUnknown_var List;
  List.Append(TSTGraphObj::Create("A", "Model", {{"QktDownloaded", "true"}}));
  List.Append(TSTGraphObj::Create("B", "Model", {{"QktDownloaded", "false"}}));
  // A node without the entry is treated like one marked "false" and leaves the list.
  List.Append(TSTGraphObj::Create("C", "Model"));
  List.Append(TSTGraphObj::Create("D", "Model", {{"QktDownloaded", "true"}}));
  ASSERT_EQ(G::FilterForDownloadedAttribute(&List), S_OK);
  EXPECT_EQ(Keys(List), std::vector<std::string>({"A", "D"}));
  // A value that is no flag stops the walk there: the nodes after it are filtered already.
  List.RemoveAll();
  List.Append(TSTGraphObj::Create("A", "Model", {{"QktDownloaded", "false"}}));
  List.Append(TSTGraphObj::Create("B", "Model", {{"QktDownloaded", "maybe"}}));
  List.Append(TSTGraphObj::Create("C", "Model"));
  EXPECT_TRUE(FAILED(G::FilterForDownloadedAttribute(&List)));
  // The walk runs from the end to the front. C has no entry and is removed, B fails, and A is
  // never reached, so it stays although it is marked "false". After a failure the list is
  // therefore partly filtered.
  EXPECT_EQ(Keys(List), std::vector<std::string>({"A", "B"}));
  // A relation node is no file node.
  List.RemoveAll();
  List.Append(TSTGraphRel::Create("R", "DocStruct", {{"QktDownloaded", "true"}}));
  EXPECT_TRUE(FAILED(G::FilterForDownloadedAttribute(&List)));
}

// ---- Classification ----------------------------------------------------------------------------

TEST_F(GraphTest, StandardPartReadsTheSixBooleanTexts) {
  // The text must match a known spelling. "yes", "1" and an empty text all count as no, just like
  // a missing entry.
  struct Case {
    const char* value;  // nullptr: no entry
    unsigned char expected;
  } cases[] = {{"true", 1}, {"True", 1}, {"TRUE", 1}, {"false", 0}, {"FALSE", 0},
               {"", 0},     {"yes", 0},  {"1", 0},    {nullptr, 0}};
  for (const Case& c : cases) {
    std::map<std::string, std::string> info;
    if (c.value) info["QktIsStandardPart"] = c.value;
    EXPECT_EQ(G::IsStandardPart(TSTGraphObj::Create("P", "Part", info)), c.expected) << (c.value ? c.value : "-");
  }
  // A null handle gets the answer 0, since this function returns the flag itself and has no result
  // code for an error.
  EXPECT_EQ(G::IsStandardPart(QKTIPdmNode_var()), 0);
}

TEST_F(GraphTest, PartNodesAreTheSchemaPartClassesExactly) {
  // The 9 in the last column means the flag for sub-parts is not written for a node that is no
  // part. "part" shows that class names are case-sensitive, and "Odd" that the schema text "True"
  // does not grant sub-parts.
  struct Case {
    const char* cls;
    unsigned char isPart;
    unsigned char canHaveSubParts;
  } cases[] = {{"Part", 1, 1}, {"Std", 1, 0}, {"Odd", 1, 0}, {"part", 0, 9}, {"Model", 0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      QKTIPdmObjNode_var spObj(TSTGraphObj::Create("K", c.cls));
      unsigned char bIsPart = 9, bSub = 9;
      ASSERT_EQ(G::IsPartNode(spObj, &bIsPart, NULL, &bSub), S_OK) << c.cls;
      EXPECT_EQ(bIsPart, c.isPart) << c.cls;
      EXPECT_EQ(bSub, c.canHaveSubParts) << c.cls;
    }();
  }
  // The part number: a part without one fails with the flag already set; a non-part leaves it.
  CATUnicodeString usNumber("old");
  unsigned char bIsPart = 9;
  // The number is needed only when the caller asks for it. The first table passes NULL and
  // succeeds with parts that have no number, while here the missing number is a failure.
  HRESULT hr = G::IsPartNode(QKTIPdmObjNode_var(TSTGraphObj::Create("K", "Part")), &bIsPart, &usNumber);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(bIsPart, 1);
  hr = G::IsPartNode(QKTIPdmObjNode_var(TSTGraphObj::Create("K", "Part", {{"CatiaPartNumber", "PN-7"}})), &bIsPart,
                     &usNumber);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(usNumber, "PN-7");
  ASSERT_EQ(G::IsPartNode(QKTIPdmObjNode_var(TSTGraphObj::Create("K", "Model")), &bIsPart, &usNumber), S_OK);
  // The number of the previous node is still there, so a caller must look at the flag before using
  // the text.
  EXPECT_EQ(usNumber, "PN-7");
  EXPECT_THAT(G::IsPartNode(QKTIPdmObjNode_var(), &bIsPart), FailsWithMessageId(QKT_NO_INTERFACE_ERR));
}

TEST_F(GraphTest, TheSessionDecidesWhichRelationsArePartToPart) {
  CATBaseUnknown_var spDirect = TSTGraphRel::Create("R1", "PartStruct");
  CATBaseUnknown_var spDerived = TSTGraphRel::Create("R2", "SpecialStruct");
  // The double is told that its class derives from PartStruct. The classification has to follow
  // that and not only compare class names.
  TSTGraph(spDerived).isA = {"PartStruct"};
  CATBaseUnknown_var spOther = TSTGraphRel::Create("R3", "DocStruct");
  // Only a clear "false" turns the part structure off. A missing or unreadable switch behaves like
  // "true", and a document relation is no part-to-part relation in either mode.
  struct Case {
    const char* bom;  // nullptr: attribute missing
    unsigned char direct, derived, other;
  } cases[] = {{"true", 1, 1, 0}, {nullptr, 1, 1, 0}, {"garbage", 1, 1, 0}, {"false", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      // The relation classes are the same in each row, so the switch alone explains the different
      // answers.
      graphtest::Attrs attrs = {{"BomPartStructRelType", "PartStruct"}, {"CatiaDocStructRelType", "DocStruct"}};
      if (c.bom) attrs.push_back({"UseBomPartStructure", c.bom});
      Session(attrs);
      unsigned char b = 9;
      ASSERT_EQ(G::IsPartToPartRelationNode(QKTIPdmRelNode_var(spDirect), &b), S_OK);
      EXPECT_EQ(b, c.direct) << (c.bom ? c.bom : "-");
      ASSERT_EQ(G::IsPartToPartRelationNode(QKTIPdmRelNode_var(spDerived), &b), S_OK);
      EXPECT_EQ(b, c.derived);
      ASSERT_EQ(G::IsPartToPartRelationNode(QKTIPdmRelNode_var(spOther), &b), S_OK);
      EXPECT_EQ(b, c.other);
    }();
  }
}

TEST_F(GraphTest, CatiaFileNodesNeedAFileClassAndAFileName) {
  BomSession();
  // The class and the file flag are separate answers. A Drawing without a file name is no file,
  // yet its class is still reported, while an existing but empty name is enough. "assembly" fails
  // because class names are compared exactly.
  struct Case {
    const char* cls;
    const char* fileName;  // nullptr: no "CatiaFileName"
    unsigned char isFile;
    QKTCatiaFileClass fileClass;
    unsigned char isProduct;
  } cases[] = {{"Assembly", "a.CATProduct", 1, QKT_CATIAFILECLASS_CATPRODUCT, 1},
               {"Sheet", "s.CATPart", 1, QKT_CATIAFILECLASS_CATPART, 0},
               {"Drawing", "", 1, QKT_CATIAFILECLASS_CATDRAWING, 0},
               {"Drawing", nullptr, 0, QKT_CATIAFILECLASS_CATDRAWING, 0},
               {"Part", "p.CATPart", 0, QKT_CATIAFILECLASS_INVALID, 0},
               {"assembly", "a.CATProduct", 0, QKT_CATIAFILECLASS_INVALID, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      std::map<std::string, std::string> info;
      if (c.fileName) info["CatiaFileName"] = c.fileName;
      QKTIPdmObjNode_var spObj(TSTGraphObj::Create("F", c.cls, info));
      unsigned char bIsFile = 9, bIsProduct = 9;
      // The text shows whether the name was written: it is replaced only when the node is a file.
      CATUnicodeString usName("untouched");
      QKTCatiaFileClass fileClass = QKT_CATIAFILECLASS_INVALID;
      ASSERT_EQ(G::IsCatiaFileNode(spObj, &bIsFile, &usName, &fileClass), S_OK) << c.cls;
      EXPECT_EQ(bIsFile, c.isFile) << c.cls;
      EXPECT_EQ(fileClass, c.fileClass) << c.cls;
      EXPECT_EQ(usName, c.isFile ? CATUnicodeString(c.fileName) : CATUnicodeString("untouched")) << c.cls;
      ASSERT_EQ(G::IsCatProductNode(spObj, &bIsProduct), S_OK);
      EXPECT_EQ(bIsProduct, c.isProduct) << c.cls;
    }();
  }
  // A session without a CATProduct class compares with the empty text.
  Session({{"CATPartType", "Model"}});
  unsigned char b = 9;
  ASSERT_EQ(G::IsCatProductNode(QKTIPdmObjNode_var(TSTGraphObj::Create("F", "Assembly")), &b), S_OK);
  EXPECT_EQ(b, 0);
}

TEST_F(GraphTest, DefaultRootIsTheExactKey) {
  // Neither another case nor a trailing blank is forgiven, so an ordinary object with a similar
  // key is not taken for the root.
  for (const auto& c : std::vector<std::pair<const char*, unsigned char>>{
           {"DEFAULT_ROOT_NODE", 1}, {"default_root_node", 0}, {"DEFAULT_ROOT_NODE ", 0}}) {
    unsigned char b = 9;
    ASSERT_EQ(G::IsDefaultRootNode(QKTIPdmNode_var(TSTGraphObj::Create(c.first, "Part")), &b), S_OK);
    EXPECT_EQ(b, c.second) << c.first;
  }
}

TEST_F(GraphTest, ContextActionsCountOnlyFromTheirSources) {
  CATBaseUnknown_var spRel = TSTGraphRel::Create("R", "PartStruct");
  // The double does not find its schema entry by class name here; the test attaches it, and the
  // actions are read from there.
  TSTGraph(spRel).schemaRelation = SchemaRelation("PartStruct");  // CheckIn, DuplicateDelete
  CATBaseUnknown_var spPart = TSTGraphObj::Create("P", "Part");
  TSTGraph(spPart).schemaObject = SchemaObject("Part");  // Properties, Duplicate
  CATBaseUnknown_var spFile = TSTGraphObj::Create("F", "Assembly");
  TSTGraph(spFile).schemaObject = SchemaObject("Assembly");  // CheckOut
  struct Case {
    bool rel, part, file;
    // Each source contributes only to its own flags. The relation alone sets CheckIn, the part
    // Properties and Duplicate, and the file CheckOut. With all three given, the flags are the
    // union of the single rows.
    std::vector<int> flags;  // Properties, CheckIn, CheckOut, Duplicate, DuplicateDelete
  } cases[] = {{false, false, false, {0, 0, 0, 0, 0}},
               {true, false, false, {0, 1, 0, 0, 0}},  // DuplicateDelete of the relation counts not
               {false, true, false, {1, 0, 0, 1, 0}},
               {false, false, true, {0, 0, 1, 0, 0}},
               {true, true, true, {1, 1, 1, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      // Starting at 9 proves that all five flags are written, also when no source is given and the
      // answer is 0 throughout.
      unsigned char f[5] = {9, 9, 9, 9, 9};
      // An absent source is passed as a null handle, which is valid input and simply adds no
      // actions.
      const HRESULT hr = G::GetContextActionState(c.rel ? QKTIPdmRelNode_var(spRel) : QKTIPdmRelNode_var(),
                                                  c.part ? QKTIPdmObjNode_var(spPart) : QKTIPdmObjNode_var(),
                                                  c.file ? QKTIPdmObjNode_var(spFile) : QKTIPdmObjNode_var(), &f[0],
                                                  &f[1], &f[2], &f[3], &f[4]);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      // The flags are widened to int so that a failure prints numbers instead of unprintable
      // characters.
      EXPECT_EQ(std::vector<int>(f, f + 5), c.flags) << c.rel << c.part << c.file;
    }();
  }
}

// ---- Keys and instances ---------------------------------------------------------------------------

TEST_F(GraphTest, KeysCompareExactly) {
  CATBaseUnknown_var spA = TSTGraphObj::Create("K-1", "Part");
  // The same key as the first node but another class: identity is decided by the key alone. The
  // third node differs only in case and counts as a different one.
  CATBaseUnknown_var spB = TSTGraphObj::Create("K-1", "Model");
  CATBaseUnknown_var spC = TSTGraphObj::Create("k-1", "Part");
  unsigned char b = 9;
  ASSERT_EQ(G::KeysAreEqual(spA, spB, &b), S_OK);
  EXPECT_EQ(b, 1);
  ASSERT_EQ(G::KeysAreEqual(spA, spC, &b), S_OK);
  EXPECT_EQ(b, 0);

  CATListValCATBaseUnknown_var List;
  // The second node is not added because its key is already in the list, and adding a duplicate
  // still succeeds.
  for (const CATBaseUnknown_var& sp : {spA, spB, spC}) ASSERT_EQ(G::SetAdd(sp, &List), S_OK);
  EXPECT_EQ(Keys(List), std::vector<std::string>({"K-1", "k-1"}));
  // The list holds the first node and not this one, so the match can only come from the equal key.
  ASSERT_EQ(G::CheckIfExistsInObjList(spB, List, &b), S_OK);
  EXPECT_EQ(b, 1);
  ASSERT_EQ(G::CheckIfExistsInObjList(spB, CATListValCATBaseUnknown_var(), &b), S_OK);
  EXPECT_EQ(b, 0);

  CATListValCATUnicodeString KeyStrings;
  // The old entry must be gone afterwards: the function fills the list anew and does not append to
  // it.
  KeyStrings.Append("stale");
  ASSERT_EQ(G::GetKeyStrings(List, &KeyStrings), S_OK);
  EXPECT_EQ(KeyStrings.Size(), 2);
  EXPECT_EQ(KeyStrings[2], "k-1");
}

TEST_F(GraphTest, FirstRepNodeNeedsOne) {
  CATBaseUnknown_var spObj = TSTGraphObj::Create("K", "Part");
  QKTIRepNode_var spRep;
  // An object without a representation is a violated precondition and not an empty answer, so
  // callers cannot expect a null handle with S_OK.
  EXPECT_THAT(G::GetFirstRepNode(spObj, &spRep), IsPreconditionFailure());
  CATBaseUnknown_var spRep1 = TSTNode::Create("one");
  TSTGraph(spObj).repNodes.Append(spRep1);
  TSTGraph(spObj).repNodes.Append(TSTNode::Create("two"));
  ASSERT_EQ(G::GetFirstRepNode(spObj, &spRep), S_OK);
  // Handles are compared, which shows that the node itself is returned and that it is the first of
  // the two.
  EXPECT_TRUE(spRep == spRep1);
}

TEST_F(GraphTest, FittingPartToPartRelationByParentNumberAndInstanceName) {
  BomSession();
  CATBaseUnknown_var spTop = TSTGraphObj::Create("TOP", "Part", {{"CatiaPartNumber", "Top"}});
  CATBaseUnknown_var spSub = TSTGraphObj::Create("SUB", "Part", {{"CatiaPartNumber", "Sub"}});
  // Same instance name and same ends as the first structure relation; only the relation class
  // tells them apart.
  CATBaseUnknown_var spDocRel = TSTGraphRel::Create("D1", "DocStruct", {{"CatiaInstanceName", "Sub.1"}});
  CATBaseUnknown_var spRel1 = TSTGraphRel::Create("R1", "PartStruct", {{"CatiaInstanceName", "Sub.1"}});
  CATBaseUnknown_var spRel2 = TSTGraphRel::Create("R2", "PartStruct", {{"CatiaInstanceName", "Sub.2"}});
  for (const CATBaseUnknown_var& sp : {spDocRel, spRel1, spRel2}) Link(spTop, sp, spSub);

  CATUnicodeString usNumber, usName;
  ASSERT_EQ(G::GetInstanceAttributes(spRel2, &usNumber, &usName), S_OK);
  // The number belongs to the part at the left end, the parent, although the call is given only
  // the relation.
  EXPECT_EQ(usNumber, "Top");
  EXPECT_EQ(usName, "Sub.2");

  CATListValCATBaseUnknown_var Rels;
  for (const CATBaseUnknown_var& sp : {spDocRel, spRel1, spRel2}) Rels.Append(sp);
  QKTIPdmRelNode_var spFound;
  ASSERT_EQ(G::GetFittingPartToPartRelationFromList(Rels, "Top", "Sub.2", &spFound), S_OK);
  EXPECT_EQ(TSTGraph(spFound).key, "R2");
  // The document relation carries "Sub.1" too but is no part-to-part relation.
  ASSERT_EQ(G::GetFittingPartToPartRelationFromList(Rels, "Top", "Sub.1", &spFound), S_OK);
  EXPECT_EQ(TSTGraph(spFound).key, "R1");
  // Emptying the handle first makes the later check meaningful, since the previous search left a
  // relation in it.
  spFound = NULL_var;
  EXPECT_THAT(G::GetFittingPartToPartRelationFromList(Rels, "Top", "Sub.3", &spFound), IsPlainFailure());
  EXPECT_TRUE(!spFound);
  // An object node in the list is an error, not an answer.
  Rels.InsertAt(1, spTop);
  EXPECT_THAT(G::GetFittingPartToPartRelationFromList(Rels, "Top", "Sub.2", &spFound),
              FailsWithMessageId(QKT_NO_INTERFACE_ERR));
}

TEST_F(GraphTest, InstanceNamesInUseBelowAPartFollowTheStructureRelationsOfTheMode) {
  CATBaseUnknown_var spTop = TSTGraphObj::Create("TOP", "Part", {{"CatiaPartNumber", "Top"}});
  CATBaseUnknown_var spSub = TSTGraphObj::Create("SUB", "Part");
  Link(spTop, TSTGraphRel::Create("R1", "PartStruct", {{"CatiaInstanceName", "Sub.1"}}), spSub);
  // One relation can stand for several instances. The braced list names Sub.2 and Sub.3, so Sub.3
  // counts as used although the single name entry does not mention it.
  Link(spTop,
       TSTGraphRel::Create("R2", "PartStruct",
                           {{"CatiaInstanceName", "Sub.2"},
                            {"CatiaMatrixIndices", "{1}{2}"},
                            {"CatiaInstanceNames", "{Sub.2}{Sub.3}"}}),
       spSub);
  Link(spTop, TSTGraphRel::Create("D1", "DocStruct", {{"CatiaInstanceName", "Doc.1"}}), spSub);
  // With the part structure on, only names on PartStruct relations are in use; with it off, only
  // those on DocStruct relations. The same graph therefore gives opposite answers for Doc.1 and
  // Sub.1. Names are compared with their case.
  struct Case {
    const char* bom;
    const char* name;
    unsigned char inUse;
  } cases[] = {{"true", "Sub.1", 1}, {"true", "Sub.3", 1}, {"true", "Doc.1", 0}, {"true", "sub.1", 0},
               {"false", "Doc.1", 1}, {"false", "Sub.1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      // Storing a new session is enough to switch the mode; the graph is not rebuilt between rows.
      Session({{"UseBomPartStructure", c.bom},
               {"BomPartStructRelType", "PartStruct"},
               {"CatiaDocStructRelType", "DocStruct"}});
      unsigned char b = 9;
      const HRESULT hr = G::InstanceNameInUse(spTop, c.name, &b);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_EQ(b, c.inUse) << c.bom << " " << c.name;
    }();
  }
  CATUnicodeString usNumber;
  CATListValCATUnicodeString Names;
  // Index 1 is the second relation linked below the part, R2, because this container counts from
  // 0. The list of names checked afterwards counts from 1.
  ASSERT_EQ(G::GetInstanceAttributes(TSTGraph(spTop).right[1].rel, &usNumber, &Names), S_OK);
  EXPECT_EQ(usNumber, "Top");
  ASSERT_EQ(Names.Size(), 2);
  EXPECT_EQ(Names[2], "Sub.3");
}

// ---- Newest versions --------------------------------------------------------------------------------

TEST_F(GraphTest, VersionsCompareByNumberWhereBothAreNumbers) {
  // Runs of digits count as numbers: "010" equals "10", "R2" is older than "R10", and "9a" is
  // older than "10" because 9 is less than 10. A digit sorts below a letter, and a text that
  // merely continues another, as "2.1a" does "2.1", is newer.
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {{"10", "9", 1}, {"9", "10", -1}, {"010", "10", 0}, {"B", "A", 1},  {"A", "B", -1},
               {"A", "9", 1},  {"", "0", -1},   {"0", "0", 0},    {"9a", "10", -1}, {"1a", "10", -1},
               {"1a", "9", -1}, {"A.10", "A.9", 1}, {"2.1", "2.1a", -1}, {"R2", "R10", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int r = G::CompareQktVersions(c.a, c.b);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    // Swapping the arguments must turn the sign round, otherwise sorting or picking a maximum
    // would depend on the order of the calls.
    const int back = G::CompareQktVersions(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
}

// Mixed versions, oldest first; the versions of one row are equal. Every pair must compare as
// the rows say, which makes the order transitive over all of them (the former order had
// "9" < "10" < "1a" < "9").
TEST_F(GraphTest, VersionsFormOneOrder) {
  // The position of a row is the rank of its versions. A new version form belongs in exactly one
  // row, between its older and newer neighbours. Some steps are easy to misplace: "10.10" comes
  // after "10.2" but before "10a", "A10" before "AB", and capitals before small letters.
  const std::vector<std::vector<const char*>> ladder = {
      {""}, {"0", "00"}, {"1"}, {"1a"}, {"1b"}, {"2"}, {"9"}, {"9a"}, {"10", "010"}, {"10.1"}, {"10.2"},
      {"10.10"}, {"10a"}, {"100"}, {"A"}, {"A1"}, {"A2"}, {"A10"}, {"AB"}, {"B"}, {"a"}};
  for (size_t i = 0; i < ladder.size(); ++i)
    for (size_t j = 0; j < ladder.size(); ++j)
      for (const char* a : ladder[i])
        for (const char* b : ladder[j]) {
          SCOPED_TRACE(std::string("'") + a + "' vs '" + b + "'");
          const int r = G::CompareQktVersions(a, b);
          // The expected sign comes from the row numbers, so each version is also compared with
          // itself and with its equals, where 0 is due.
          EXPECT_EQ((r > 0) - (r < 0), (i > j) - (i < j));
        }
}

TEST_F(GraphTest, NewestVersionFilterKeepsTheNewestOfEachFileObject) {
  struct Row {
    const char* group;
    const char* version;
  };
  // Versions compete only within one group. Equal newest versions all stay, and a letter beats any
  // number, so "A" wins over 9 and 10. A seed is a lower limit on top of that: with "5", version 3
  // is dropped although it is the newest of its group. An empty version is not kept even without a
  // seed.
  struct Case {
    const char* name;
    const char* seed;  // nullptr: no "InitialQktVersionFile"
    std::vector<Row> rows;
    std::vector<int> kept;  // positions, from 1
  } cases[] = {
      {"numbers", nullptr, {{"A", "9"}, {"A", "10"}, {"B", "2"}}, {2, 3}},
      {"letters", nullptr, {{"A", "A"}, {"A", "B"}, {"B", "A"}}, {2, 3}},
      {"ties stay", nullptr, {{"A", "10"}, {"B", "1"}, {"A", "10"}}, {1, 2, 3}},
      {"empty below seed", nullptr, {{"A", ""}}, {}},
      {"below a high seed", "5", {{"A", "3"}, {"B", "7"}}, {2}},
      {"mixed group", nullptr, {{"A", "9"}, {"A", "A"}, {"A", "10"}}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      graphtest::Attrs attrs = {{"CATPartType", "Model"}};
      if (c.seed) attrs.push_back({"InitialQktVersionFile", c.seed});
      Session(attrs);
      CATListValCATBaseUnknown_var Objs, Rels;
      for (size_t i = 0; i < c.rows.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // The class Model, named as CATPart class in the session, together with a file name makes
        // each node a CATIA file.
        Objs.Append(TSTGraphObj::Create("O" + n, "Model",
                                        {{"QktPdmFileObjInfo", c.rows[i].group}, {"QktVersion", c.rows[i].version},
                                         {"CatiaFileName", "f" + n + ".CATPart"}}));
        // Relations belong to objects by position alone; nothing links the two. Both lists must
        // have equal length when they are passed.
        Rels.Append(TSTGraphRel::Create("R" + n, "DocStruct"));
      }
      const HRESULT hr = G::FilterForNewestQktVersion(&Objs, &Rels);
      ASSERT_EQ(hr, S_OK) << c.name << AttachedMessage(hr);
      std::vector<std::string> objs, rels;
      // The same positions must survive in both lists, so that objects and relations still
      // correspond after filtering.
      for (int k : c.kept) {
        objs.push_back("O" + std::to_string(k));
        rels.push_back("R" + std::to_string(k));
      }
      EXPECT_EQ(Keys(Objs), objs) << c.name;
      EXPECT_EQ(Keys(Rels), rels) << c.name;
    }();
  }
}

// The newest version of a group is the same whichever order the list has.
TEST_F(GraphTest, NewestVersionFilterDoesNotDependOnTheListOrder) {
  Session({{"CATPartType", "Model"}});
  struct Case {
    std::vector<const char*> versions;
    std::vector<std::string> newest;
  } cases[] = {
      {{"9", "10", "1a", "2"}, {"10"}},
      {{"1a", "9", "10", "10"}, {"10", "10"}},
      {{"A", "9", "10", "B2"}, {"B2"}},
      {{"2.9", "2.10", "2.1a"}, {"2.10"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> order = c.versions;
    // Walking through all permutations requires a sorted start and the same comparison in both
    // calls. Comparing the pointers themselves would order by address, and the two equal "10"
    // entries would not be recognized as equal.
    std::sort(order.begin(), order.end(), [](const char* a, const char* b) { return std::string(a) < b; });
    do {
      std::string text;
      for (const char* v : order) text += std::string(v) + " ";
      SCOPED_TRACE(text);
      CATListValCATBaseUnknown_var Objs;
      for (size_t i = 0; i < order.size(); ++i)
        Objs.Append(TSTGraphObj::Create("O" + std::to_string(i + 1), "Model",
                                        {{"QktPdmFileObjInfo", "G"}, {"QktVersion", order[i]},
                                         {"CatiaFileName", "f.CATPart"}}));
      const HRESULT hr = G::FilterForNewestQktVersion(&Objs);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      std::vector<std::string> kept;
      // Keys are numbered by position and mean another version in each permutation, so the
      // versions themselves are read back and compared.
      for (int i = 1; i <= Objs.Size(); ++i) {
        CATUnicodeString usVersion;
        EXPECT_EQ(QKTInfoUtil::GetQktVersion(QKTIPdmNode_var(Objs[i]), &usVersion), S_OK);
        kept.push_back(usVersion.StdString());
      }
      EXPECT_EQ(kept, c.newest);
    } while (std::next_permutation(order.begin(), order.end(),
                                   [](const char* a, const char* b) { return std::string(a) < b; }));
  }
}

TEST_F(GraphTest, NewestVersionFilterFailuresLeaveTheListsWhole) {
  Session({{"CATPartType", "Model"}});
  CATListValCATBaseUnknown_var Objs, Rels;
  Objs.Append(TSTGraphObj::Create("O1", "Model", {{"QktPdmFileObjInfo", "A"}, {"QktVersion", "1"}}));
  Objs.Append(TSTGraphObj::Create("O2", "Model", {{"QktPdmFileObjInfo", "A"}, {"QktVersion", "2"}}));
  // This node has a version but no file object to group by, which makes the filter fail.
  Objs.Append(TSTGraphObj::Create("O3", "Model", {{"QktVersion", "3"}}));
  EXPECT_TRUE(FAILED(G::FilterForNewestQktVersion(&Objs)));
  // O1 is older than O2 and would have been removed, so nothing is taken out until all nodes have
  // been read.
  EXPECT_EQ(Objs.Size(), 3);
  Rels.Append(TSTGraphRel::Create("R1", "DocStruct"));
  // Three objects against one relation: the lengths are compared before any node is dropped.
  EXPECT_THAT(G::FilterForNewestQktVersion(&Objs, &Rels), IsPreconditionFailure());
  EXPECT_EQ(Objs.Size(), 3);
}

// ---- Relation ends -----------------------------------------------------------------------------------

TEST_F(GraphTest, RelationEndsAreFoundByTheKeysTheRelationCarries) {
  CATBaseUnknown_var spLeft = TSTGraphObj::Create("L", "Part");
  CATBaseUnknown_var spRight = TSTGraphObj::Create("R", "Part");
  // The ends are looked up in the graph by key. The relation is not linked to them, so an end that
  // is not registered cannot be found.
  Register(spLeft);
  Register(spRight);
  CATBaseUnknown_var spRel = TSTGraphRel::Create("X", "PartStruct");
  TSTGraph(spRel).strings["leftKey"] = "L";
  TSTGraph(spRel).strings["rightKey"] = "R";
  QKTIPdmNode_var spL, spR;
  ASSERT_EQ(G::GetCorrespondingObjNodesByPdmKey(spRel, &spL, &spR), S_OK);
  EXPECT_TRUE(spL == spLeft);
  EXPECT_TRUE(spR == spRight);

  // A missing left end: the right one is still stored, the answer is the plain failure.
  TSTGraph(spRel).strings["leftKey"] = "gone";
  // The left handle starts with a valid node to show that a failed search empties it, while the
  // right handle starts empty to show that it is still filled.
  spL = spLeft;
  spR = NULL_var;
  EXPECT_THAT(G::GetCorrespondingObjNodesByPdmKey(spRel, &spL, &spR), IsPlainFailure());
  EXPECT_TRUE(!spL);
  EXPECT_TRUE(spR == spRight);
  // A missing right end leaves the right handle untouched.
  TSTGraph(spRel).strings["leftKey"] = "L";
  TSTGraph(spRel).strings["rightKey"] = "gone";
  // The right handle deliberately holds the left node, so that an untouched handle can be
  // recognized. The two ends behave differently on failure: the left handle is emptied, the right
  // one keeps its old value.
  spR = spLeft;
  EXPECT_THAT(G::GetCorrespondingObjNodesByPdmKey(spRel, &spL, &spR), IsPlainFailure());
  EXPECT_TRUE(spR == spLeft);
  // An empty key is bad input.
  TSTGraph(spRel).strings["rightKey"] = "";
  // A key that is present but empty gives another kind of failure than a key nobody has, so
  // callers can tell bad data from an end not yet loaded.
  EXPECT_THAT(G::GetCorrespondingObjNodesByPdmKey(spRel, &spL, &spR), IsPreconditionFailure());
}

// ---- Part structure ----------------------------------------------------------------------------------

class PartStructureTest : public GraphTest {
 protected:
  CATBaseUnknown_var Part(const std::string& iKey) {
    CATBaseUnknown_var sp = TSTGraphObj::Create(iKey, "Part");
    m_Parts[iKey] = sp;
    return sp;
  }
  void Uses(const std::string& iParent, const std::string& iChild, const char* iClass = "PartStruct") {
    // Both parts must have been made with Part before. Indexing the map with an unknown name would
    // silently create an empty handle and link that.
    Link(m_Parts[iParent], TSTGraphRel::Create(iParent + ">" + iChild, iClass), m_Parts[iChild]);
  }
  // Returns the answer for tests that expect success. An error is reported here and does not end
  // the test, and a flag that was never written comes back as 9.
  unsigned char SubPartOf(const std::string& iSub, const std::string& iSuper) {
    unsigned char b = 9;
    const HRESULT hr = G::IsSubPartOf(m_Parts[iSub], m_Parts[iSuper], &b);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return b;
  }
  std::map<std::string, CATBaseUnknown_var> m_Parts;
};

TEST_F(PartStructureTest, SubPartsAreFoundTowardsTheLeftEnds) {
  BomSession();
  for (const char* k : {"A", "B", "C", "D", "E"}) Part(k);
  Uses("A", "B");
  Uses("B", "C");
  Uses("A", "D");
  Uses("D", "C");  // C is shared: its ancestors are reached over B and over D
  Uses("E", "A", "DocStruct");  // no part-to-part relation
  EXPECT_EQ(SubPartOf("B", "A"), 1);
  EXPECT_EQ(SubPartOf("C", "A"), 1);
  EXPECT_EQ(SubPartOf("C", "D"), 1);
  EXPECT_EQ(SubPartOf("A", "C"), 0);
  // A part is not below itself as long as the structure has no cycle.
  EXPECT_EQ(SubPartOf("A", "A"), 0);
  EXPECT_EQ(SubPartOf("A", "E"), 0);
  // Shared ancestors are walked once: A is read once although C reaches it twice.
  TSTGraph(m_Parts["A"]).neighbourReads = 0;
  EXPECT_EQ(SubPartOf("C", "E"), 0);
  // The search for E cannot succeed, so it has to exhaust every path: C leads to B and D, and both
  // lead to A. One read shows that visited parts are remembered, which keeps heavily shared
  // structures from being walked again for each path.
  EXPECT_EQ(TSTGraph(m_Parts["A"]).neighbourReads, 1);
  // Without the BOM part structure there are no part-to-part relations.
  Session({{"UseBomPartStructure", "false"}, {"BomPartStructRelType", "PartStruct"}});
  // The links are unchanged and C was found below A earlier; the session alone now makes the
  // answer no.
  EXPECT_EQ(SubPartOf("C", "A"), 0);
}

TEST_F(PartStructureTest, ACycleInThePartStructureEndsWithAClearError) {
  BomSession();
  for (const char* k : {"A", "B", "C", "X"}) Part(k);
  Uses("A", "B");
  Uses("B", "C");
  Uses("C", "A");
  unsigned char b = 9;
  // Going upwards from A the search meets C, then B, then A again. X is linked to nothing, so only
  // the detection of the cycle can end the search.
  const HRESULT hr = G::IsSubPartOf(m_Parts["A"], m_Parts["X"], &b);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.PartStructureCycle_1175"));
  // The flag is written even on this failure, so it must not be read as an answer without checking
  // the result code.
  EXPECT_EQ(b, 0);
  // A part that lies below itself is found before the cycle matters.
  EXPECT_EQ(SubPartOf("A", "A"), 1);
}

}  // namespace
