// Part-to-part relation instances, the create-relation request body, part instance infos, node
// relation infos and context-menu infos.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CATError.h"
#include "CATMathTransformation.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCatiaProperties.h"
#include "QKTContextMenuInfo.h"
#include "QKTCreateRelationInfo.h"
#include "QKTDebugUtil.h"
#include "QKTDialogAttributeList.h"
#include "QKTGlobVarsUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPartInstanceInfo.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTTestSupport.h"
#include "SchemaTestSupport.h"
#include "TSTContainerNodes.h"

namespace {
namespace data_container_info_tests {

// Holds only if the call failed and no message id is attached to the result. A call that fails
// with an error object is therefore not plain, and tests check it through AttachedParameter
// instead.
bool IsPlainFailure(HRESULT iRC) { return FAILED(iRC) && AttachedMessageId(iRC).empty(); }

// Non-ASCII text for keys: o umlaut, sharp s, euro sign.
std::string kUtf8Key() { return "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"; }

// Coefficients 0 to 8 are the identity rotation and 9 to 11 the translation. Moved(100, 0, 0)
// therefore shows up in the written matrix as 100 in element 41, with 0 in 42 and 43.
CATMathTransformation Moved(double iX, double iY, double iZ) {
  const double coef[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, iX, iY, iZ};
  return CATMathTransformation(coef);
}

// "<catiaMatrix>" with the sixteen given element texts, in the order 11 ... 44.
std::string MatrixXml(const std::vector<std::string>& iElements) {
  // The element texts go in as they are, so the caller supplies them with braces. The vector must
  // hold at least sixteen entries, because the loop indexes it without a check.
  std::string xml = "<catiaMatrix>";
  // k / 4 + 1 gives the first digit of the name and k % 4 + 1 the second: k = 1 makes
  // CatiaMatrix12 and k = 12 makes CatiaMatrix41, where the translation starts.
  for (int k = 0; k < 16; ++k)
    xml += "<a name=\"CatiaMatrix" + std::to_string(k / 4 + 1) + std::to_string(k % 4 + 1) + "\">" + iElements[k] +
           "</a>";
  return xml + "</catiaMatrix>";
}

// Neither argument is escaped here, so an expected instance name must already be in its escaped
// form, as in "{A&amp;B&lt;C&gt;}". The unit is the same 1.0 in each expected text.
std::string PropertiesXml(const std::string& iNames, const std::string& iIndices) {
  return "<catiaProperties><a name=\"CatiaUnit\">1.0</a><a name=\"CatiaInstanceNames\">" + iNames +
         "</a><a name=\"CatiaMatrixIndices\">" + iIndices + "</a></catiaProperties>";
}

// The tests provoke failures on purpose. Clearing the last error and the error pool after each
// test keeps one test's error objects from reaching the next.
class InfoTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CATError::CATCleanLastError();
    CATReleaseErrorPool();
  }
};

// ---- Part-to-part relation instances ------------------------------------------------------

TEST_F(InfoTest, InstanceFragmentsAreWrittenExactly) {
  QKTPartToPartRelInstanceInfo empty;
  QKTPartToPartRelInstanceInfo two;
  // The second placement is default-constructed, and the expected texts show it as the identity: 1
  // on the diagonal and 0 elsewhere.
  const CATMathTransformation first = Moved(100, 0, 0), second;
  ASSERT_EQ(two.AppendTrafoMatrixInfo(&first, 1, "Bolt.1"), S_OK);
  ASSERT_EQ(two.AppendTrafoMatrixInfo(&second, 2, "Bolt.2"), S_OK);
  QKTPartToPartRelInstanceInfo rotated;
  // A quarter turn with 1 and -1 off the diagonal, so that swapping rows and columns would change
  // the text: coefficient 1 is -1 and must appear in element 12. The translation covers a
  // fraction, a negative number and a value written with an exponent, 1e-7 as {1e-07}.
  const double coef[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 0.1, -2.5, 1e-7};
  const CATMathTransformation turn(coef);
  ASSERT_EQ(rotated.AppendTrafoMatrixInfo(&turn, 7, "A&B<C>"), S_OK);

  struct Case {
    const char* m_Label;
    const QKTPartToPartRelInstanceInfo* m_Info;
    std::string m_Expected;
  };
  // Each matrix element gathers one braced value per instance in the order of appending, so
  // element 41 of the two instances reads {100}{0}. The names and indices in the properties follow
  // the same order, which is what ties a name to its placement. Without instances, the sixteen
  // elements are still written, with empty texts.
  const Case cases[] = {
      {"no instances", &empty,
       MatrixXml(std::vector<std::string>(16, "")) + PropertiesXml("", "")},
      {"two instances", &two,
       MatrixXml({"{1}{1}", "{0}{0}", "{0}{0}", "{0}{0}", "{0}{0}", "{1}{1}", "{0}{0}", "{0}{0}", "{0}{0}", "{0}{0}",
                  "{1}{1}", "{0}{0}", "{100}{0}", "{0}{0}", "{0}{0}", "{1}{1}"}) +
           PropertiesXml("{Bolt.1}{Bolt.2}", "{1}{2}")},
      {"rotation, fractions and escaped instance names", &rotated,
       MatrixXml({"{0}", "{-1}", "{0}", "{0}", "{1}", "{0}", "{0}", "{0}", "{0}", "{0}", "{1}", "{0}", "{0.1}", "{-2.5}",
                  "{1e-07}", "{1}"}) +
           PropertiesXml("{A&amp;B&lt;C&gt;}", "{7}")},
  };
  for (const Case& c : cases) {
    // The text starts with content of its own, which shows that ToXml appends and does not
    // overwrite.
    CATUnicodeString xml("<x/>");
    ASSERT_EQ(c.m_Info->ToXml(&xml, 0), S_OK) << c.m_Label;
    EXPECT_EQ(xml.StdString(), "<x/>" + c.m_Expected) << c.m_Label;
  }
}

TEST_F(InfoTest, InstanceFragmentInsideTheRelationsOwnXml) {
  QKTPartToPartRelInstanceInfo info;
  const CATMathTransformation trafo;
  ASSERT_EQ(info.AppendTrafoMatrixInfo(&trafo, 1, "I.1"), S_OK);
  // The fragment written with flag 0 serves below as the expected inner part of the relation's
  // XML, so the two forms are compared with each other and not with a second literal.
  CATUnicodeString alone;
  ASSERT_EQ(info.ToXml(&alone, 0), S_OK);

  // Without a relation node: the error names the relation, nothing is appended.
  CATUnicodeString xml("<x/>");
  EXPECT_EQ(AttachedParameter(info.ToXml(&xml, 1)), "m_spIPdmRelNodeOnPartToPartPdmRelation");
  EXPECT_EQ(xml, "<x/>");
  // Flag 0 needs no relation, so the null output pointer is the one thing left to refuse.
  EXPECT_EQ(AttachedParameter(info.ToXml(nullptr, 0)), "pusXmlString != NULL");

  CATBaseUnknown_var rel = TSTCntRel::Create("PartToPart", "R&1");
  ASSERT_EQ(info.SetPartToPartPdmRelation(QKTIPdmRelNode_var(rel)), S_OK);
  ASSERT_EQ(info.ToXml(&xml, 1), S_OK);
  // With flag 1 the instance fragment sits inside the relation's own element. The key R&1 has to
  // come out escaped in the opening tag, while the fragment inside must not be escaped a second
  // time.
  EXPECT_EQ(xml, CATUnicodeString("<x/><r k=\"R&amp;1\">") + alone + "</r>");
  // The test node records the arguments of its last ToXml call. They show that the info hands over
  // its fragment as inner XML, no extra text for the opening tag, and the adjacent flag set to 1.
  TSTCntNodeState& state = TSTCntState(rel);
  EXPECT_EQ(state.m_LastInnerXml, alone);
  EXPECT_EQ(state.m_LastOpeningTagText, "");
  EXPECT_EQ(state.m_LastAdjacentFlag, 1);

  // The relation's XML fails: nothing is appended.
  state.m_bToXmlFails = true;
  xml = "<x/>";
  EXPECT_TRUE(FAILED(info.ToXml(&xml, 1)));
  EXPECT_EQ(xml, "<x/>");
}

TEST_F(InfoTest, InstanceInfoKeepsCopiesAndRefusesMisuse) {
  QKTPartToPartRelInstanceInfo info;
  QKTIPdmRelNode_var out;
  // On a fresh info, four misuses fail without an error object: setting a null relation, reading a
  // relation that was not set, reading into a null pointer and appending a null placement.
  EXPECT_TRUE(IsPlainFailure(info.SetPartToPartPdmRelation(QKTIPdmRelNode_var())));
  EXPECT_TRUE(IsPlainFailure(info.GetPartToPartPdmRelation(&out)));
  EXPECT_TRUE(IsPlainFailure(info.GetPartToPartPdmRelation(nullptr)));
  EXPECT_TRUE(IsPlainFailure(info.AppendTrafoMatrixInfo(nullptr, 1, "I")));

  CATBaseUnknown_var rel = TSTCntRel::Create("PartToPart", "R1");
  ASSERT_EQ(info.SetPartToPartPdmRelation(QKTIPdmRelNode_var(rel)), S_OK);
  ASSERT_EQ(info.GetPartToPartPdmRelation(&out), S_OK);
  EXPECT_TRUE(out == rel);
  CATMathTransformation trafo = Moved(1, 2, 3);
  ASSERT_EQ(info.AppendTrafoMatrixInfo(&trafo, 4, "I.4"), S_OK);
  // The copy is taken while the info holds one instance, and it is this copy that is read back
  // after the caller's placement has changed.
  QKTPartToPartRelInstanceInfo copy(info);
  EXPECT_TRUE(copy == info);
  // The info holds its own placement: changing or destroying the caller's does not reach it.
  trafo = Moved(9, 9, 9);
  CATListValCATMathTransformation trafos;
  CATRawCollint indices;
  CATListValCATUnicodeString names;
  // The three lists are parallel: entry i of each describes the same instance. They count from 1,
  // so trafos[1] is the first placement.
  ASSERT_EQ(copy.GetTrafoMatrixInfos(&trafos, &indices, &names), S_OK);
  ASSERT_EQ(trafos.Size(), 1);
  EXPECT_EQ(trafos[1], Moved(1, 2, 3));
  EXPECT_EQ(indices, (CATRawCollint{4}));
  EXPECT_EQ(names, (CATListValCATUnicodeString{"I.4"}));
  EXPECT_TRUE(IsPlainFailure(copy.GetTrafoMatrixInfos(&trafos, nullptr, &names)));

  QKTPartToPartRelInstanceInfo other;
  other = info;
  // Appending after the assignment must change just the assigned object. If the two shared their
  // lists, both would grow and still compare equal.
  ASSERT_EQ(other.AppendTrafoMatrixInfo(&trafo, 5, "I.5"), S_OK);
  EXPECT_TRUE(other != info);
  QKTPartToPartRelInstanceInfo otherRelation(info);
  ASSERT_EQ(otherRelation.SetPartToPartPdmRelation(QKTIPdmRelNode_var(TSTCntRel::Create("PartToPart", "R1"))), S_OK);
  EXPECT_TRUE(otherRelation != info);  // another node with the same key
}

TEST_F(InfoTest, InstanceInfoPrintsItsInstances) {
  std::ostringstream out;
  // The debug output goes to a local stream for the length of the test. The previous stream is
  // kept so that it can be put back before the local one is destroyed.
  std::ostream* previous = QKTDebugUtil::SetOutputStream(&out);
  QKTDebugUtil::ResetForTest();
  {
    // The variable is set inside a block of its own, so that its scope has ended before the second
    // reset of the debug state.
    ScopedEnv debug("QKT_DEBUG", "ON");
    QKTPartToPartRelInstanceInfo info;
    const CATMathTransformation trafo;
    // The index 3 differs from the position 1 on purpose: the printed line must show i:[1] and
    // trafo index:[3], so mixing up the two would be noticed.
    info.AppendTrafoMatrixInfo(&trafo, 3, "Nut.1");
    info.Print();
    CATBaseUnknown_var rel = TSTCntRel::Create("PartToPart", "R1", "relation R1");
    info.SetPartToPartPdmRelation(QKTIPdmRelNode_var(rel));
    info.Print();
    // The third print covers a relation that is set but cannot describe itself. It must give a
    // placeholder of its own, different from the one for a missing relation.
    TSTCntState(rel).m_bDescriptionFails = true;
    info.Print();
  }
  QKTDebugUtil::ResetForTest();
  QKTDebugUtil::SetOutputStream(previous);
  const std::string text = out.str();
  EXPECT_NE(text.find("QKTPartToPartRelInstanceInfo -> part-to-part relation:[<NULL_var>]"), std::string::npos);
  EXPECT_NE(text.find("QKTPartToPartRelInstanceInfo -> part-to-part relation:[relation R1]"), std::string::npos);
  EXPECT_NE(text.find("QKTPartToPartRelInstanceInfo -> part-to-part relation:[<no description string>]"),
            std::string::npos);
  EXPECT_NE(text.find("i:[1], trafo index:[3], instance name:[Nut.1]"), std::string::npos);
}

TEST_F(InfoTest, CatiaPropertiesWriteNothingWhenEmptyAndEscapeOnce) {
  QKTCatiaProperties props;
  CATUnicodeString xml("<x/>");
  ASSERT_EQ(props.ToXml(&xml), S_OK);
  EXPECT_EQ(xml, "<x/>");
  // The same name is appended twice, the second time with an empty value. Both entries are written
  // in order, so properties are not keyed by name, and an empty value still gives an element.
  props.AppendCatiaProperty("Name<&>", "\"v\" & w");
  props.AppendCatiaProperty("Name<&>", "");
  ASSERT_EQ(props.ToXml(&xml), S_OK);
  EXPECT_EQ(xml, "<x/><catiaProperties><a name=\"Name&lt;&amp;&gt;\">&quot;v&quot; &amp; w</a>"
                 "<a name=\"Name&lt;&amp;&gt;\"></a></catiaProperties>");
  EXPECT_EQ(AttachedParameter(props.ToXml(nullptr)), "pusXmlString != NULL");
  QKTCatiaProperties copy(props);
  EXPECT_TRUE(copy == props);
  // Appending to the copy must leave the source alone; with shared storage the two would still be
  // equal.
  copy.AppendCatiaProperty("X", "1");
  EXPECT_TRUE(copy != props);
}

// ---- Create-relation info -----------------------------------------------------------------

class CreateRelationTest : public schematest::SchemaFileTest {
 protected:
  // The schema must be in place because the requests depend on it: the expected texts have a
  // leftObject when the left object's class is Part, and none for a Document or the odd class.
  void SetUp() override {
    schematest::SchemaFileTest::SetUp();
    UseFixture("two-systems.xml");  // part class "Part"
    // Reading the file leaves the last schema read current; then "Aras" is chosen.
    ASSERT_NE(GlobalSchemaManager.GetSchemataPtr(), nullptr);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
  }
};

TEST_F(CreateRelationTest, RequestBodiesAreWrittenExactly) {
  CATBaseUnknown_var part = TSTCntObj::Create("Part", "P1");
  CATBaseUnknown_var doc = TSTCntObj::Create("Document", "D1");
  // The temporary string lives until the end of the full expression, so the pointer from c_str()
  // is valid during the call to Create.
  CATBaseUnknown_var odd = TSTCntObj::Create("Doc&<\"x\">", std::string("K&1 ").append(kUtf8Key()).c_str());
  // The attribute list keeps a pointer to this container, so it must outlive the list and the
  // cases built from it.
  QKTAttributeValuesContainer value;
  value.SetIsSingleAttributeValue(1);
  value.SetAttributeValue("3");
  QKTDialogAttributeList attributes;
  ASSERT_EQ(attributes.SetList({"Quantity"}, CATListPtrQKTAttributeValuesContainer{&value}), S_OK);

  struct Case {
    const char* m_Label;
    QKTCreateRelationInfo m_Info;
    std::string m_Expected;
  };
  // The five elements shared by the first two cases, in their fixed order: relation class, then
  // class and key of the left object, then class and key of the right one. Attributes come after
  // these and ahead of leftObject.
  const std::string five = "<a name=\"Class\">PartDoc</a><a name=\"Class1\">Part</a><a name=\"Left\">P1</a>"
                           "<a name=\"Class2\">Document</a><a name=\"Right\">D1</a>";
  Case cases[] = {
      {"part on the left: its XML follows", QKTCreateRelationInfo("PartDoc", part, doc),
       "<o action=\"createRelation\">" + five + "<leftObject><o k=\"P1\"></o></leftObject></o>"},
      {"with attributes", QKTCreateRelationInfo("PartDoc", part, doc, attributes),
       "<o action=\"createRelation\">" + five +
           "<d><a name=\"Quantity\">3</a></d><leftObject><o k=\"P1\"></o></leftObject></o>"},
      {"document on the left: no leftObject, the right object's XML never",
       QKTCreateRelationInfo("DocPart", doc, part),
       "<o action=\"createRelation\"><a name=\"Class\">DocPart</a><a name=\"Class1\">Document</a>"
       "<a name=\"Left\">D1</a><a name=\"Class2\">Part</a><a name=\"Right\">P1</a></o>"},
      {"classes and keys are escaped", QKTCreateRelationInfo("R&<>", odd, doc),
       "<o action=\"createRelation\"><a name=\"Class\">R&amp;&lt;&gt;</a>"
       "<a name=\"Class1\">Doc&amp;&lt;&quot;x&quot;&gt;</a><a name=\"Left\">K&amp;1 " +
           kUtf8Key() + "</a><a name=\"Class2\">Document</a><a name=\"Right\">D1</a></o>"},
  };
  for (const Case& c : cases) {
    CATUnicodeString xml("<x/>");
    ASSERT_EQ(c.m_Info.ToXml(&xml), S_OK) << c.m_Label;
    EXPECT_EQ(xml.StdString(), "<x/>" + c.m_Expected) << c.m_Label;
  }
  // The left object wrote itself with two empty texts and the relations flag.
  TSTCntNodeState& state = TSTCntState(part);
  EXPECT_EQ(state.m_LastInnerXml, "");
  EXPECT_EQ(state.m_LastOpeningTagText, "");
  EXPECT_EQ(state.m_LastAdjacentFlag, 1);
  // The document was on the left in one case and on the right in the others, yet its XML was not
  // asked for once: it is neither of the part class nor written when it stands on the right.
  EXPECT_EQ(TSTCntState(doc).m_ToXmlCalls, 0);
}

TEST_F(CreateRelationTest, FailuresNameTheirStep) {
  CATBaseUnknown_var part = TSTCntObj::Create("Part", "P1");
  CATBaseUnknown_var doc = TSTCntObj::Create("Document", "D1");
  QKTCreateRelationInfo info("PartDoc", part, doc);
  EXPECT_EQ(AttachedParameter(info.ToXml(nullptr)), "pusXmlString != NULL");
  CATUnicodeString xml;
  TSTCntState(doc).m_bClassNameFails = true;
  EXPECT_EQ(AttachedParameter(info.ToXml(&xml)), "spIPdmNodeOnRightObject->GetClassName");
  // The class names come ahead of the left object's XML, so this failure has to be switched off
  // before the next one can be reached.
  TSTCntState(doc).m_bClassNameFails = false;
  TSTCntState(part).m_bToXmlFails = true;
  EXPECT_EQ(AttachedParameter(info.ToXml(&xml)), "m_spIPdmObjNodeOnLeftObject->ToXml");
  // A default info has no objects to write.
  EXPECT_EQ(AttachedParameter(QKTCreateRelationInfo().ToXml(&xml)), "spIPdmNodeOnLeftObject");
  // A null relation attribute container is reported from the attribute list.
  QKTDialogAttributeList withNull;
  // SetList compares lengths and accepts a null entry. The null is found when the list is written.
  ASSERT_EQ(withNull.SetList({"A"}, CATListPtrQKTAttributeValuesContainer{nullptr}), S_OK);
  TSTCntState(part).m_bToXmlFails = false;
  EXPECT_EQ(AttachedParameter(QKTCreateRelationInfo("PartDoc", part, doc, withNull).ToXml(&xml)),
            "pAttributeValuesContainer != NULL");
}

TEST_F(CreateRelationTest, ObjectsAndAttributesAreKeptOrRefused) {
  CATBaseUnknown_var part = TSTCntObj::Create("Part", "P1");
  CATBaseUnknown_var doc = TSTCntObj::Create("Document", "D1");
  // Null objects: the constructors throw, the setter fails and keeps what it held.
  for (int side = 0; side < 2; ++side) {
    bool thrown = false;
    try {
      QKTCreateRelationInfo("R", side ? part : CATBaseUnknown_var(), side ? CATBaseUnknown_var() : doc);
    } catch (CATError* pError) {
      thrown = true;
      // A fatal check, because the next line reads the first parameter.
      ASSERT_FALSE(pError->GetNLSParameters().empty());
      EXPECT_EQ(pError->GetNLSParameters()[0],
                side ? "m_spIPdmObjNodeOnRightObject" : "m_spIPdmObjNodeOnLeftObject");
    } catch (...) {
      // Marked as thrown here too, so that a wrong exception type is reported once and not also as
      // a missing exception.
      thrown = true;
      ADD_FAILURE() << "not an error object";
    }
    EXPECT_TRUE(thrown);
  }
  QKTCreateRelationInfo info;
  info.SetRelationClass("DocPart");
  ASSERT_EQ(info.SetPdmObjectNodes(doc, part), S_OK);
  // One call has a null on the left, the next a null on the right, each with a valid object on the
  // other side. The request text below still has D1 on the left and P1 on the right, so neither
  // call stored its valid half.
  EXPECT_EQ(AttachedParameter(info.SetPdmObjectNodes(QKTIPdmObjNode_var(), doc)), "spIPdmObjNodeOnLeftObject");
  EXPECT_EQ(AttachedParameter(info.SetPdmObjectNodes(part, QKTIPdmObjNode_var())), "spIPdmObjNodeOnRightObject");

  QKTAttributeValuesContainer value;
  value.SetIsSingleAttributeValue(1);
  value.SetAttributeValue("3");
  QKTDialogAttributeList attributes;
  ASSERT_EQ(attributes.SetList({"Quantity"}, CATListPtrQKTAttributeValuesContainer{&value}), S_OK);
  info.SetAttributes(attributes);
  info.SetAttributes(QKTDialogAttributeList());  // an empty list keeps the attributes
  QKTCreateRelationInfo copy(info);
  // Changed after the copy was made, and the copy still writes 4: copying an info copies the
  // pointers to the value containers, not their contents.
  value.SetAttributeValue("4");  // shared with the caller
  CATUnicodeString xml;
  ASSERT_EQ(copy.ToXml(&xml), S_OK);
  EXPECT_EQ(xml, "<o action=\"createRelation\"><a name=\"Class\">DocPart</a><a name=\"Class1\">Document</a>"
                 "<a name=\"Left\">D1</a><a name=\"Class2\">Part</a><a name=\"Right\">P1</a>"
                 "<d><a name=\"Quantity\">4</a></d></o>");

  // Never equal, not even to itself; a list never finds one.
  EXPECT_FALSE(info == info);
  EXPECT_TRUE(info != info);
  CATListValQKTCreateRelationInfo list;
  list.Append(info);
  // Positions count from 1, so 0 means not found, even though the very same info was appended.
  EXPECT_EQ(list.Locate(info), 0);
}

// ---- Part instance, node relation and context-menu infos -------------------------------

TEST_F(InfoTest, PartInstanceInfoComparesPartNumberAndInstanceName) {
  QKTPartInstanceInfo a, b;
  a.SetInstanceInfo("P-1", "Bolt.1");
  // The overload for a list stores its names beside the single instance name and does not replace
  // it: both are read back below.
  a.SetInstanceInfo("P-1", CATListValCATUnicodeString{"x", "y"});
  b.SetInstanceInfo("P-1", "Bolt.1");
  EXPECT_TRUE(a == b);  // the instance names lists differ
  CATUnicodeString part, name;
  CATListValCATUnicodeString names;
  ASSERT_EQ(a.GetInstanceInfo(&part, &name), S_OK);
  EXPECT_EQ(part + "/" + name, "P-1/Bolt.1");
  ASSERT_EQ(a.GetInstanceInfo(&part, &names), S_OK);
  EXPECT_EQ(names, (CATListValCATUnicodeString{"x", "y"}));
  EXPECT_TRUE(IsPlainFailure(a.GetInstanceInfo(nullptr, &name)));
  // A difference in letter case alone makes the infos unequal.
  b.SetInstanceInfo("P-1", "bolt.1");
  EXPECT_TRUE(a != b);
}

TEST_F(InfoTest, NodeRelationInfoEqualityIsExact) {
  QKTNodeRelationInfo none, other;
  EXPECT_EQ(none.GetRelationDirection(), "UNDEFINED");
  EXPECT_EQ(none.GetRelationName(), "");
  EXPECT_TRUE(none == other);
  QKTNodeRelationInfo upper("PartDoc", "LEFT_TO_RIGHT"), lower("PartDoc", "left_to_right");
  EXPECT_TRUE(upper != lower);
  other.SetRelationName("PartDoc");
  other.SetRelationDirection("LEFT_TO_RIGHT");
  EXPECT_TRUE(other == upper);
  // The first and third entries are equal, so one is removed. Finding the lower-case entry at
  // position 2 afterwards shows that the earlier duplicate is the one kept; otherwise it would
  // have moved to 1.
  CATListValQKTNodeRelationInfo list = {upper, lower, other};
  EXPECT_EQ(list.RemoveDuplicates(), 1);
  EXPECT_EQ(list.Locate(lower), 2);
}

TEST_F(InfoTest, ContextMenuInfosWithTheSameNameCountAsOne) {
  QKTContextMenuInfo fresh;
  EXPECT_EQ(fresh.m_Type, QKT_CTX_MNU_COMMAND);
  EXPECT_EQ(fresh.m_ExpandInfo.GetRelationPtr(), nullptr);
  EXPECT_TRUE(fresh.m_ExpandInfo.UseAsLeftToRightExpand());
  QKTContextMenuInfo command(QKT_CTX_MNU_COMMAND, "CheckIn", "Check In", "I_CheckIn", 1);
  // Shares just the name with the command above. Type and texts differ, yet the two count as
  // equal.
  QKTContextMenuInfo expand(QKT_CTX_MNU_EXPAND, "CheckIn", "Other", "I_Other", 0);
  QKTContextMenuInfo separator(QKT_CTX_MNU_SEPARATOR, "Sep1", "", "", 0);
  EXPECT_TRUE(command == expand);
  EXPECT_TRUE(command != separator);
  // The second argument switches the left-to-right expansion off, the opposite of the default seen
  // above, so a copy that dropped the expand information would be noticed.
  expand.m_ExpandInfo = QKTExpDlgRelExpandInfo(nullptr, false, true, true);
  QKTContextMenuInfo copy(expand);
  EXPECT_EQ(copy.m_Type, QKT_CTX_MNU_EXPAND);
  EXPECT_EQ(copy.m_usTitle, "Other");
  EXPECT_FALSE(copy.m_ExpandInfo.UseAsLeftToRightExpand());
  EXPECT_TRUE(copy.m_ExpandInfo.IsMultiExpand());
  CATListValQKTContextMenuInfo list = {command, separator, expand};
  EXPECT_EQ(list.RemoveDuplicates(), 1);
  // The expand entry goes as a duplicate of the command. The remaining title is that of the first
  // entry, so the order in the list decides which menu entry survives.
  EXPECT_EQ(list[1].m_usTitle, "Check In");
}

}  // namespace data_container_info_tests
}  // namespace
