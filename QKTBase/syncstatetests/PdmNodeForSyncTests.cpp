// The PDM side of one item of a synchronization: its status texts, the rules of SetStatus,
// copies and equality, its request element (escaped once, parsing back to the same texts) and
// the reading of its response element against the PDM graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTPdmNodeForSync.h"
#include "SyncTestSupport.h"

namespace {

using synctest::SyncTest;

// Works on records held by the tests themselves. Only the PDM nodes come from the base fixture,
// made from a key, a class and optional entries.
class PdmNodeForSyncTest : public SyncTest {
 protected:
  // Uses EXPECT, not ASSERT, because gtest's fatal assertions need a function returning void.
  // After a failed ToXml the test therefore goes on with whatever text usXml holds.
  static std::string Xml(const QKTPdmNodeForSync& Record) {
    CATUnicodeString usXml;
    const HRESULT hr = Record.ToXml(&usXml);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return usXml.StdString();
  }
  // The key comes before the class here, while the request writes the class ("type") before the
  // key ("id").
  QKTIPdmNode_var Node(const std::string& iKey, const std::string& iClass,
                       const std::map<std::string, std::string>& iInfo = {}) {
    return QKTIPdmNode_var(Obj(iKey, iClass, iInfo));
  }
};

TEST_F(PdmNodeForSyncTest, StatusTextsAndTheTextsThatAreRead) {
  const std::vector<std::pair<int, std::string>> texts = {
      {0, "INVALID"}, {1, "NOT_IN_PDM"}, {2, "NEW_IN_TRANSACTION"}, {3, "EXISTING"},
      {4, "TO_BE_DELETED"}, {5, "TO_BE_MOVED"}, {6, "???"}, {-1, "???"}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.first);
    EXPECT_EQ(QKTPdmNodeForSync::PdmStatusText(t.first).StdString(), t.second);
  }
  // Only three texts are read, exactly as written; the statuses the client sends are not.
  const std::vector<std::pair<std::string, QKTPdmStatus>> read = {
      {"NOT_IN_PDM", QKT_PDM_STATUS_NOT_IN_PDM},       {"NEW_IN_TRANSACTION", QKT_PDM_STATUS_NEW_IN_TRANSACTION},
      {"EXISTING", QKT_PDM_STATUS_EXISTING},           {"TO_BE_DELETED", QKT_PDM_STATUS_INVALID},
      {"TO_BE_MOVED", QKT_PDM_STATUS_INVALID},         {"existing", QKT_PDM_STATUS_INVALID},
      {" EXISTING", QKT_PDM_STATUS_INVALID},           {"", QKT_PDM_STATUS_INVALID}};
  // The match is case-sensitive and untrimmed. An unreadable text and an empty one both come back
  // as INVALID, so the result does not tell them apart. Text and status are no round trip either:
  // 4 is written as "TO_BE_DELETED", which reads back as INVALID.
  for (const auto& r : read) {
    SCOPED_TRACE(r.first);
    EXPECT_EQ(QKTPdmNodeForSync::PdmStatusFromText(r.first.c_str()), r.second);
  }
}

// The node rule depends on the status. NOT_IN_PDM refuses a node, EXISTING and NEW_IN_TRANSACTION
// need one, and TO_BE_DELETED and INVALID pass without one.
TEST_F(PdmNodeForSyncTest, SetStatusRefusesANodeThatDoesNotFitTheStatusAndChangesNothing) {
  QKTIPdmNode_var spNode = Node("K1", "Model");
  struct Case {
    QKTPdmStatus status;
    bool withNode;
    bool ok;
  };
  const std::vector<Case> cases = {
      {QKT_PDM_STATUS_NOT_IN_PDM, true, false},         {QKT_PDM_STATUS_NOT_IN_PDM, false, true},
      {QKT_PDM_STATUS_EXISTING, false, false},          {QKT_PDM_STATUS_EXISTING, true, true},
      {QKT_PDM_STATUS_NEW_IN_TRANSACTION, false, false}, {QKT_PDM_STATUS_NEW_IN_TRANSACTION, true, true},
      {QKT_PDM_STATUS_TO_BE_DELETED, false, true},      {QKT_PDM_STATUS_TO_BE_MOVED, true, true},
      {QKT_PDM_STATUS_INVALID, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QKTPdmNodeForSync::PdmStatusText(c.status).StdString() + (c.withNode ? " with node" : " without"));
    QKTPdmNodeForSync Record("filePdmNodeForSync");
    // The record first gets a status, class and info of its own, since a refused call on a fresh
    // record could not show that the former values survive. TO_BE_DELETED serves for this because
    // it is accepted without a node.
    ASSERT_EQ(Record.SetStatus(QKT_PDM_STATUS_TO_BE_DELETED, "Before", "info", NULL_var), S_OK);
    const HRESULT hr = Record.SetStatus(c.status, "After", "", c.withNode ? spNode : QKTIPdmNode_var());
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << AttachedMessage(hr);
    if (c.ok) {
      EXPECT_EQ(Record.GetPdmStatus(), c.status);
      EXPECT_EQ(Record.GetPdmClassString().StdString(), "After");
      EXPECT_EQ(Record.PdmNodeExists(), c.withNode ? 1 : 0);
    } else {
      // A refused call must leave no half-changed record: status, class and node are all still
      // those of the first SetStatus.
      EXPECT_EQ(Record.GetPdmStatus(), QKT_PDM_STATUS_TO_BE_DELETED);
      EXPECT_EQ(Record.GetPdmClassString().StdString(), "Before");
      EXPECT_EQ(Record.PdmNodeExists(), 0);
    }
    // An empty info keeps the former one.
    EXPECT_EQ(Record.GetPdmInfoString().StdString(), "info");
  }
  QKTPdmNodeForSync Record("x");
  // The two refusals are of different kinds. An unwanted node breaks a precondition, a missing one
  // is reported as a null handle. The matchers are given the condition and the handle name as
  // text, so renaming the parameter of SetStatus affects these lines.
  EXPECT_THAT(Record.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, "", "", spNode), IsPreconditionFailure("spIPdmNode == NULL_var"));
  EXPECT_THAT(Record.SetStatus(QKT_PDM_STATUS_EXISTING, "", "", NULL_var), IsNullHandleFailure("spIPdmNode"));
  ASSERT_EQ(Record.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, "-", "", NULL_var), S_OK);
  EXPECT_EQ(Record.GetPdmClassString().StdString(), "-");
}

// Assignment takes over status, info and node but not the XML tag, as the tag says which place of
// the request the record fills. The copy constructor does take the tag. Part == File holds
// although their tags differ, so equality ignores the tag.
TEST_F(PdmNodeForSyncTest, AssignmentKeepsTheTargetsTagAndEqualityNeedsTheSameNode) {
  QKTIPdmNode_var spNode = Node("K1", "Model");
  QKTPdmNodeForSync File("filePdmNodeForSync"), Part("partPdmNodeForSync");
  ASSERT_EQ(File.SetStatus(QKT_PDM_STATUS_EXISTING, "Model", "RELATED_TO_PART", spNode), S_OK);
  Part = File;
  EXPECT_EQ(Part.GetXmlTag().StdString(), "partPdmNodeForSync");
  EXPECT_EQ(Part.GetPdmStatus(), QKT_PDM_STATUS_EXISTING);
  EXPECT_EQ(Part.GetPdmInfoString().StdString(), "RELATED_TO_PART");
  EXPECT_TRUE(Part == File);
  const QKTPdmNodeForSync Copy(File);
  EXPECT_EQ(Copy.GetXmlTag().StdString(), "filePdmNodeForSync");
  // Through this reference the next line assigns Part to itself. An assignment that cleared the
  // target before copying would lose the status here.
  const QKTPdmNodeForSync& Self = Part;
  Part = Self;  // self-assignment changes nothing
  EXPECT_EQ(Part.GetPdmStatus(), QKT_PDM_STATUS_EXISTING);

  // Neither record has a node yet, and two records without a node are unequal. This goes as far as
  // A == A being false, so equality cannot be used to find a record that has no node.
  QKTPdmNodeForSync A("a"), B("b");
  EXPECT_FALSE(A == B);
  EXPECT_FALSE(A == A);
  EXPECT_TRUE(A != A);
  // B and File now both have the status EXISTING and a node, but the keys K2 and K1 belong to
  // different nodes, so they stay unequal.
  ASSERT_EQ(B.SetStatus(QKT_PDM_STATUS_EXISTING, "", "", Node("K2", "Model")), S_OK);
  EXPECT_FALSE(B == File);
}

// The text is compared character by character, so the attribute order and the blank before ">"
// count. Class and info that were never set are written as "-", and without a node there is no
// "pdmNode" element.
TEST_F(PdmNodeForSyncTest, ANewRecordWritesItsStatusAndDashesOnly) {
  EXPECT_EQ(Xml(QKTPdmNodeForSync("partPdmNodeForSync")),
            "<partPdmNodeForSync pdmStatus=\"INVALID\" pdmClass=\"-\" pdmInfo=\"-\" ></partPdmNodeForSync>");
}

TEST_F(PdmNodeForSyncTest, ObjectsWriteClassAndKeyRelationsAlsoTheirEnds) {
  QKTIPdmNode_var spLeft = Node("L1", "Assembly"), spRight = Node("R1", "Model");
  CATBaseUnknown_var spRel = Rel("REL1", "DocStruct", spLeft, spRight);
  QKTPdmNodeForSync Obj("filePdmNodeForSync"), Relation("structRelPdmNodeForSync");
  ASSERT_EQ(Obj.SetStatus(QKT_PDM_STATUS_EXISTING, "Model", "RELATED_TO_PART", spRight), S_OK);
  // A relation goes through the same SetStatus as an object. The difference shows in ToXml, which
  // adds the keys of the two ends, L1 and R1, after type and id.
  ASSERT_EQ(Relation.SetStatus(QKT_PDM_STATUS_TO_BE_MOVED, "DocStruct", "-", QKTIPdmNode_var(spRel)), S_OK);
  EXPECT_EQ(Xml(Obj),
            "<filePdmNodeForSync pdmStatus=\"EXISTING\" pdmClass=\"Model\" pdmInfo=\"RELATED_TO_PART\" >"
            "<pdmNode><a name=\"type\">Model</a><a name=\"id\">R1</a></pdmNode></filePdmNodeForSync>");
  EXPECT_EQ(Xml(Relation),
            "<structRelPdmNodeForSync pdmStatus=\"TO_BE_MOVED\" pdmClass=\"DocStruct\" pdmInfo=\"-\" >"
            "<pdmNode><a name=\"type\">DocStruct</a><a name=\"id\">REL1</a><a name=\"Left\">L1</a>"
            "<a name=\"Right\">R1</a></pdmNode></structRelPdmNodeForSync>");
}

// The entry is compared without regard to case, so "TRUE" and "true" both ask for a new version,
// and "yes" does not. The attribute repeats the entry's own spelling. An empty entry counts as a
// missing one and writes no attribute.
TEST_F(PdmNodeForSyncTest, TheNewVersionEntryOfTheNodeIsWrittenAsItStandsAndDecidesTheNewVersion) {
  struct Case {
    const char* entry;  // nullptr: none
    unsigned char needed;
    const char* attribute;  // nullptr: not written
  };
  const std::vector<Case> cases = {{"TRUE", 1, "TRUE"}, {"true", 1, "true"}, {"False", 0, "False"},
                                   {"", 0, nullptr},     {"yes", 0, "yes"},   {nullptr, 0, nullptr}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry ? c.entry : "<none>");
    std::map<std::string, std::string> info;
    if (c.entry) info["QktCreateNewVersion"] = c.entry;
    QKTPdmNodeForSync Record("filePdmNodeForSync");
    // The counter gives the nodes the keys V1, V2 and so on, so no case meets a node that still
    // has the entry of the case before.
    ASSERT_EQ(Record.SetStatus(QKT_PDM_STATUS_EXISTING, "Model", "", Node("V" + std::to_string(++n), "Model", info)),
              S_OK);
    EXPECT_EQ(Record.CreateNewVersionNeeded(), c.needed);
    CATIDOMElement_var spElement = Element(Xml(Record));
    CATUnicodeString usValue;
    // The raw text is searched as well, so the result does not depend on what GetAttribute returns
    // for an attribute that is not there.
    const bool bHas = !!spElement && SUCCEEDED(spElement->GetAttribute("createNewVersion", usValue)) &&
                      Xml(Record).find("createNewVersion") != std::string::npos;
    EXPECT_EQ(bHas, c.attribute != nullptr);
    if (c.attribute) {
      EXPECT_EQ(usValue.StdString(), c.attribute);
    }
  }
  EXPECT_EQ(QKTPdmNodeForSync("x").CreateNewVersionNeeded(), 0);
}

TEST_F(PdmNodeForSyncTest, MarkupCharactersAreEscapedOnceAndParseBackToTheSameTexts) {
  const std::string cls = "A&B \"C\" <D>";
  const std::string info = "x&amp;y";  // already looks like an entity: still escaped once
  // The two escaped bytes are the UTF-8 form of one non-ASCII letter, so the key mixes markup
  // characters, quotes and a multi-byte character.
  const std::string key = "K<1>&\"\xC3\xBC\"";
  QKTPdmNodeForSync Record("filePdmNodeForSync");
  ASSERT_EQ(Record.SetStatus(QKT_PDM_STATUS_EXISTING, cls.c_str(), info.c_str(), Node(key, "Mo&del")), S_OK);
  const std::string xml = Xml(Record);
  // The ampersand of "x&amp;y" is escaped like any other and becomes "x&amp;amp;y", which parses
  // back to "x&amp;y". Leaving it alone because it looks escaped would give "x&y" after parsing.
  EXPECT_NE(xml.find("pdmInfo=\"x&amp;amp;y\""), std::string::npos) << xml;
  CATIDOMElement_var spRoot = Element(xml);
  EXPECT_EQ(Attr(spRoot, "pdmClass"), cls);
  EXPECT_EQ(Attr(spRoot, "pdmInfo"), info);
  CATIDOMElement_var spPdmNode = Find(xml, "pdmNode");
  EXPECT_EQ(Entry(spPdmNode, "id"), key);
  EXPECT_EQ(Entry(spPdmNode, "type"), "Mo&del");
  // Read back, the key finds the same node.
  QKTPdmNodeForSync Read("filePdmNodeForSync");
  ASSERT_EQ(Read.UpdateFromXml(spRoot), S_OK);
  // UpdateFromXml does not take over class and info, so Read still has "-" where Record has its
  // own texts. That they are equal shows that equality does not compare these texts.
  EXPECT_TRUE(Read == Record);
}

TEST_F(PdmNodeForSyncTest, ReadingAResponseElement) {
  QKTIPdmNode_var spKnown = Node("KNOWN", "Model");
  QKTIPdmNode_var spBefore = Node("BEFORE", "Model");
  const std::string node = "<pdmNode><a name=\"type\">Model</a><a name=\"id\">KNOWN</a></pdmNode>";
  struct Case {
    std::string name;
    std::string xml;
    bool ok;
    QKTPdmStatus status;
    std::string nodeKey;  // "" none
  };
  // The status is stored before the node is looked up, so the last three cases fail with EXISTING
  // already set and the former node still there. An unknown key is no failure but clears the node.
  // Statuses other than EXISTING and NEW_IN_TRANSACTION leave the node alone, so after reading,
  // NOT_IN_PDM can stand beside a node, a pair that SetStatus refuses.
  const std::vector<Case> cases = {
      {"existing", "<r pdmStatus=\"EXISTING\">" + node + "</r>", true, QKT_PDM_STATUS_EXISTING, "KNOWN"},
      {"new, deeper", "<r pdmStatus=\"NEW_IN_TRANSACTION\"><x>" + node + "</x></r>", true,
       QKT_PDM_STATUS_NEW_IN_TRANSACTION, "KNOWN"},
      {"unknown key", "<r pdmStatus=\"EXISTING\"><pdmNode><a name=\"type\">M</a><a name=\"id\">GONE</a></pdmNode></r>",
       true, QKT_PDM_STATUS_EXISTING, ""},
      {"to be moved", "<r pdmStatus=\"TO_BE_MOVED\">" + node + "</r>", true, QKT_PDM_STATUS_INVALID, "BEFORE"},
      {"not in PDM", "<r pdmStatus=\"NOT_IN_PDM\" pdmClass=\"Other\"/>", true, QKT_PDM_STATUS_NOT_IN_PDM, "BEFORE"},
      {"two pdmNode", "<r pdmStatus=\"EXISTING\">" + node + node + "</r>", false, QKT_PDM_STATUS_EXISTING, "BEFORE"},
      {"no key", "<r pdmStatus=\"EXISTING\"><pdmNode><a name=\"type\">M</a></pdmNode></r>", false,
       QKT_PDM_STATUS_EXISTING, "BEFORE"},
      {"two keys", "<r pdmStatus=\"EXISTING\"><pdmNode><a name=\"type\">M</a><a name=\"id\">KNOWN</a>"
                   "<a name=\"id\">KNOWN</a></pdmNode></r>",
       false, QKT_PDM_STATUS_EXISTING, "BEFORE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTPdmNodeForSync Record("filePdmNodeForSync");
    // The record starts with a node of its own, so that "BEFORE" in the table means untouched and
    // "" means cleared.
    ASSERT_EQ(Record.SetStatus(QKT_PDM_STATUS_TO_BE_DELETED, "Mine", "mine", spBefore), S_OK);
    const HRESULT hr = Record.UpdateFromXml(Element(c.xml));
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << AttachedMessage(hr);
    EXPECT_EQ(Record.GetPdmStatus(), c.status);
    CATUnicodeString usKey;
    if (Record.PdmNodeExists()) {
      EXPECT_EQ(Record.GetPdmNodeKey(&usKey), S_OK);
    }
    EXPECT_EQ(usKey.StdString(), c.nodeKey);
    // Class and info are the builder's.
    EXPECT_EQ(Record.GetPdmClassString().StdString(), "Mine");
    EXPECT_EQ(Record.GetPdmInfoString().StdString(), "mine");
    if (c.nodeKey.empty()) {
      // A record may have the status EXISTING and no node; ToXml still succeeds and leaves the
      // element out.
      EXPECT_EQ(Xml(Record).find("<pdmNode>"), std::string::npos);
    }
  }
  QKTPdmNodeForSync Record("x");
  EXPECT_THAT(Record.UpdateFromXml(CATIDOMElement_var()), IsNullHandleFailure("spIDOMElement"));
}

TEST_F(PdmNodeForSyncTest, KeysInAListAndDescriptions) {
  QKTIPdmNode_var spNode = Node("K1", "Model");
  QKTPdmNodeForSync Record("x");
  CATListValCATUnicodeString Keys;
  Keys.Append("K0");
  Keys.Append("K1");
  // The start value 7 is neither answer, so a 0 after the call proves that the output is written
  // for a null node too.
  unsigned char bIn = 7;
  EXPECT_EQ(Record.PdmNodeKeyIsInList(NULL_var, Keys, &bIn), S_OK);
  EXPECT_EQ(bIn, 0);
  EXPECT_EQ(Record.PdmNodeKeyIsInList(spNode, Keys, &bIn), S_OK);
  EXPECT_EQ(bIn, 1);
  EXPECT_EQ(Record.PdmNodeKeyIsInList(spNode, CATListValCATUnicodeString(), &bIn), S_OK);
  EXPECT_EQ(bIn, 0);
  // Without a node the description falls back to a text that can be printed, while GetPdmNode
  // below fails. Only the description can be called without checking PdmNodeExists first.
  EXPECT_EQ(Record.GetPdmNodeDescriptionString().StdString(), "<NULL>");
  QKTIPdmNode_var spOut;
  EXPECT_THAT(Record.GetPdmNode(&spOut), IsNullHandleFailure("m_spIPdmNode"));
  ASSERT_EQ(Record.SetStatus(QKT_PDM_STATUS_EXISTING, "", "", spNode), S_OK);
  EXPECT_EQ(Record.GetPdmNodeDescriptionString().StdString(), "K1");
}

}  // namespace
