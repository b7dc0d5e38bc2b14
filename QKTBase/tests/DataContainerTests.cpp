// The request data containers: attribute values and the dialog attribute list, the dialog
// object container, the create-relation info, part-to-part relation instances, part instance
// infos, node relation infos and context-menu infos. The request fragments are compared whole.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATMathTransformation.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCatiaProperties.h"
#include "QKTContextMenuInfo.h"
#include "QKTCreateRelationInfo.h"
#include "QKTDebugUtil.h"
#include "QKTDialogAttributeList.h"
#include "QKTDialogObjContainer.h"
#include "QKTGlobVarsUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPartInstanceInfo.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "SchemaTestSupport.h"
#include "TSTContainerNodes.h"
#include "TSTTexts.h"

namespace {
namespace data_container_tests {

// Non-ASCII text used in names and values: o umlaut, sharp s, euro sign, a four-byte character.
const char* const kUtf8 = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x94\xA9";

// A plain failure: failed, and no error object attached.
bool IsPlainFailure(HRESULT iRC) { return FAILED(iRC) && AttachedMessageId(iRC).empty(); }

// Containers of a test, owned here; the lists under test only refer to them.
struct Values {
  // Each container is allocated on its own, so its address stays the same when the vector grows.
  // The raw pointers in m_Containers rely on that.
  std::vector<std::unique_ptr<QKTAttributeValuesContainer>> m_Owned;
  // Parallel to m_Containers: entry i names container i. Add appends to both; a test that appends
  // by hand has to keep the lengths equal itself.
  CATListValCATUnicodeString m_Names;
  CATListPtrQKTAttributeValuesContainer m_Containers;

  // The new container has no kind flag yet, and an attribute left in that state is skipped when
  // written. The returned reference is valid as long as this object lives.
  QKTAttributeValuesContainer& Add(const CATUnicodeString& iName) {
    m_Owned.push_back(std::make_unique<QKTAttributeValuesContainer>());
    m_Names.Append(iName);
    m_Containers.Append(m_Owned.back().get());
    return *m_Owned.back();
  }
  // Returns the container so that a case can go on in the same expression, for example with
  // SetEmbeddedInformation.
  QKTAttributeValuesContainer& Single(const CATUnicodeString& iName, const CATUnicodeString& iValue,
                                     unsigned char iBoolean = 0) {
    QKTAttributeValuesContainer& c = Add(iName);
    c.SetIsSingleAttributeValue(1, iBoolean);
    c.SetAttributeValue(iValue);
    return c;
  }
  QKTAttributeValuesContainer& List(const CATUnicodeString& iName, const CATListValCATUnicodeString& iValues) {
    QKTAttributeValuesContainer& c = Add(iName);
    c.SetIsAttributeValueSet(1);
    c.SetAttributeValueSet(iValues);
    return c;
  }
  // The values go into the same value set that a simple list uses; only the flag and the name set
  // tell the two kinds apart. The two lists may differ in length.
  QKTAttributeValuesContainer& NameValues(const CATUnicodeString& iName, const CATListValCATUnicodeString& iNames,
                                          const CATListValCATUnicodeString& iValues) {
    QKTAttributeValuesContainer& c = Add(iName);
    c.SetIsAttributeNameValueSet(1);
    c.SetAttributeNameSet(iNames);
    c.SetAttributeValueSet(iValues);
    return c;
  }
  // The result holds pointers into this object, so it must not be used after this object is gone.
  QKTDialogAttributeList AsList() const {
    QKTDialogAttributeList list;
    // EXPECT and not ASSERT, because a fatal GoogleTest check can stand only in a function that
    // returns void.
    EXPECT_EQ(list.SetList(m_Names, m_Containers), S_OK);
    return list;
  }
};

// The prefix becomes the starting content of the text, which lets a caller show that writing
// appends to it.
std::string ListXml(const Values& iValues, unsigned char iWrap, const std::string& iPrefix = "") {
  CATUnicodeString xml(iPrefix.c_str());
  EXPECT_EQ(iValues.AsList().ToXml(&xml, iWrap), S_OK);
  return xml.StdString();
}

// The parsed request fragment: (name, text) of each child of the root, and its "v" children.
struct Parsed {
  // The text is filled only when the child has no "v" items, so for a parsed attribute either the
  // text or the items carry the values.
  std::string m_Name, m_Text;
  std::vector<std::pair<std::string, std::string>> m_Items;  // "v": name attribute, text
};
// Walks the children of the root and, within each, its element children. If the text does not
// parse, the result is empty, and the caller's check of the size fails instead of a null document
// being used.
std::vector<Parsed> ParseChildren(const std::string& iXml) {
  std::vector<Parsed> out;
  CATUnicodeString text(iXml.c_str());
  CATIDOMDocument_var spDoc;
  EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&text, &spDoc, 0))) << iXml;
  if (!spDoc) return out;
  CATIDOMElement_var spRoot;
  spDoc->GetDocumentElement(spRoot);
  CATIDOMNode_var spChild;
  // The loop has no step of its own: the last lines of the body move on to the next sibling, so a
  // continue added in between would loop forever.
  for (spRoot->GetFirstChild(spChild); !!spChild;) {
    CATIDOMElement_var spElement(spChild);
    Parsed p;
    CATUnicodeString value;
    spElement->GetAttribute("name", value);
    p.m_Name = value.StdString();
    CATIDOMNode_var spItem;
    for (spChild->GetFirstChild(spItem); !!spItem;) {
      CATIDOMElement_var spV(spItem);
      // Converting to an element gives a null handle for other nodes such as character data, which
      // are passed over here.
      if (!!spV) {
        CATUnicodeString n, t;
        spV->GetAttribute("name", n);
        QKTXmlUtil::GetCharData(spItem, &t);
        p.m_Items.push_back({n.StdString(), t.StdString()});
      }
      // The sibling is received in a separate handle, so that the call does not write to the very
      // handle it is made on.
      CATIDOMNode_var spNext;
      spItem->GetNextSibling(spNext);
      spItem = spNext;
    }
    // Without items the content is plain text. The variable held the name until now and is reused,
    // which is why the name was stored first. An empty list ends up here as well, with an empty
    // text.
    if (p.m_Items.empty()) {
      QKTXmlUtil::GetCharData(spChild, &value);
      p.m_Text = value.StdString();
    }
    out.push_back(p);
    CATIDOMNode_var spNext;
    spChild->GetNextSibling(spNext);
    spChild = spNext;
  }
  return out;
}

class DataContainerTest : public ::testing::Test {
 protected:
  // Failing calls leave error objects behind. They are cleared after each test so that the next
  // one starts without them.
  void TearDown() override {
    CATError::CATCleanLastError();
    CATReleaseErrorPool();
  }
};

// ---- Attribute values and the dialog attribute list --------------------------------------

TEST_F(DataContainerTest, AttributeFragmentsAreWrittenExactly) {
  struct Case {
    const char* m_Label;
    // A plain function pointer, so the lambdas in the table must not capture anything. They can
    // still use kUtf8, which has namespace scope.
    void (*m_Fill)(Values&);
    unsigned char m_Wrap;
    // A null pointer marks the non-ASCII case, whose expected text is put together from kUtf8 in
    // the loop.
    const char* m_Expected;
  };
  // Whether the "d" element is written depends on the list being empty, not on what is written for
  // its entries: an empty list gives nothing even with wrap, while a list with one attribute of no
  // kind gives "<d></d>".
  const Case cases[] = {
      {"empty list with wrap writes nothing", [](Values&) {}, 1, ""},
      {"form of a text field and a simple list",
       [](Values& v) {
         // The trailing blank is there to be stripped: single values lose blanks at both ends, and
         // a value of blanks only becomes empty. Entries of lists keep theirs, as the case with "
         // a " shows.
         v.Single("Description", "Bolt & Nut ");
         v.List("Colours", {"red", "blue"});
       },
       1,
       "<d><a name=\"Description\">Bolt &amp; Nut</a>"
       "<a name=\"Colours\" type=\"GenericSimpleList\"><v>red</v><v>blue</v></a></d>"},
      {"unwrapped", [](Values& v) { v.Single("Key", "K1"); }, 0, "<a name=\"Key\">K1</a>"},
      {"boolean with embedded information",
       [](Values& v) { v.Single("Flag", "true", 1).SetEmbeddedInformation("Obj", ""); }, 0,
       "<a name=\"Flag\" type=\"GenericBoolean\" embeddedObjAttr=\"Obj\" embeddedAttribute=\"\">true</a>"},
      {"embedded information without boolean",
       [](Values& v) { v.Single("Weight", " 12 ").SetEmbeddedInformation("Mass", "value"); }, 0,
       "<a name=\"Weight\" embeddedObjAttr=\"Mass\" embeddedAttribute=\"value\">12</a>"},
      {"embedded attribute alone is not written",
       [](Values& v) { v.Single("W", "1").SetEmbeddedInformation("", "value"); }, 0, "<a name=\"W\">1</a>"},
      {"blanks only", [](Values& v) { v.Single("Blank", "   "); }, 0, "<a name=\"Blank\"></a>"},
      {"list entries are not stripped", [](Values& v) { v.List("L", {" a ", ""}); }, 0,
       "<a name=\"L\" type=\"GenericSimpleList\"><v> a </v><v></v></a>"},
      {"empty lists", [](Values& v) { v.List("L", {}); v.NameValues("N", {}, {}); }, 0,
       "<a name=\"L\" type=\"GenericSimpleList\"></a><a name=\"N\" type=\"GenericNameValueList\"></a>"},
      {"name/value list",
       [](Values& v) { v.NameValues("QktInfo", {"IsLocked", "Owner"}, {"true", "Smith & Co"}); }, 0,
       "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"IsLocked\">true</v>"
       "<v name=\"Owner\">Smith &amp; Co</v></a>"},
      {"value set shorter than the name set",
       [](Values& v) { v.NameValues("N", {"a", "b"}, {"1"}); }, 0,
       "<a name=\"N\" type=\"GenericNameValueList\"><v name=\"a\">1</v><v name=\"b\"></v></a>"},
      {"no kind flag: skipped", [](Values& v) { v.Add("Nothing").SetAttributeValue("x"); v.Single("K", "1"); }, 1,
       "<d><a name=\"K\">1</a></d>"},
      {"only unkinded attributes with wrap", [](Values& v) { v.Add("Nothing"); }, 1, "<d></d>"},
      {"single wins over the other kinds",
       [](Values& v) {
         // All three kind flags are set and the value set is filled, yet just the single value
         // "one" appears. The next case sets the two list flags and gets a simple list, so the
         // order is single value, value set, name/value set.
         QKTAttributeValuesContainer& c = v.Single("S", "one");
         c.SetIsAttributeValueSet(1);
         c.SetIsAttributeNameValueSet(1);
         c.SetAttributeValueSet({"x"});
       },
       0, "<a name=\"S\">one</a>"},
      {"value set wins over name/value set",
       [](Values& v) { v.List("S", {"x"}).SetIsAttributeNameValueSet(1); }, 0,
       "<a name=\"S\" type=\"GenericSimpleList\"><v>x</v></a>"},
      {"names, values and embedded names are escaped",
       [](Values& v) {
         // Attribute name, value, both embedded names and the name in a "v" item are separate
         // places in the XML, and each gets characters that need escaping.
         v.Single("A&B \"q\" <x>", "1 < 2 & \"3\"").SetEmbeddedInformation("O&", "<e>");
         v.NameValues("N\"", {"n&<"}, {"v>\""});
       },
       0,
       "<a name=\"A&amp;B &quot;q&quot; &lt;x&gt;\" embeddedObjAttr=\"O&amp;\" embeddedAttribute=\"&lt;e&gt;\">"
       "1 &lt; 2 &amp; &quot;3&quot;</a>"
       "<a name=\"N&quot;\" type=\"GenericNameValueList\"><v name=\"n&amp;&lt;\">v&gt;&quot;</v></a>"},
      {"non-ASCII text stays as it is", [](Values& v) { v.Single(kUtf8, kUtf8); }, 0, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, since the fill functions only append.
    Values v;
    c.m_Fill(v);
    const std::string expected =
        c.m_Expected ? c.m_Expected : std::string("<a name=\"") + kUtf8 + "\">" + kUtf8 + "</a>";
    EXPECT_EQ(ListXml(v, c.m_Wrap), expected) << c.m_Label;
    // Appends to what the text held.
    EXPECT_EQ(ListXml(v, c.m_Wrap, "<x/>"), "<x/>" + expected) << c.m_Label;
  }
}

TEST_F(DataContainerTest, WrittenAttributesParseBackToTheirValues) {
  // Starts and ends with a character that is not a blank. Single values are stripped when written,
  // so a blank at either end would be lost and the comparison would fail.
  const std::string tricky = std::string("a & b <c> \"d\" 'e' ") + kUtf8;
  Values v;
  v.Single(tricky.c_str(), tricky.c_str());
  // The value "&amp;" is literal text of five characters. It has to be escaped again when written,
  // so that parsing, which undoes one level, gives back the same five characters and not a lone
  // ampersand.
  v.List("L&", {tricky.c_str(), "&amp;"});
  v.NameValues("N<", {tricky.c_str()}, {tricky.c_str()});
  // Written with wrap, because three attributes side by side would have no single root element and
  // could not be parsed as a document.
  std::vector<Parsed> parsed = ParseChildren(ListXml(v, 1));
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0].m_Name, tricky);
  EXPECT_EQ(parsed[0].m_Text, tricky.substr(0, tricky.size()));  // no blank at either end to strip
  EXPECT_EQ(parsed[1].m_Name, "L&");
  // Items of a simple list carry no name attribute, which reads back as an empty name. In the
  // name/value list below, both halves of the pair are filled.
  EXPECT_EQ(parsed[1].m_Items, (std::vector<std::pair<std::string, std::string>>{{"", tricky}, {"", "&amp;"}}));
  EXPECT_EQ(parsed[2].m_Name, "N<");
  EXPECT_EQ(parsed[2].m_Items, (std::vector<std::pair<std::string, std::string>>{{tricky, tricky}}));
}

TEST_F(DataContainerTest, AttributeListFailuresAndMisuse) {
  Values v;
  v.Single("K", "1");
  QKTDialogAttributeList list = v.AsList();
  EXPECT_EQ(AttachedParameter(list.ToXml(nullptr, 1)), "pusXmlString != NULL");

  // A null container fails; what was appended before stays.
  Values withNull;
  withNull.Single("First", "1");
  // Added by hand and not through Add, which would create a container. Name and null pointer are
  // appended together, so the lengths match and SetList still accepts the lists.
  withNull.m_Names.Append("Second");
  withNull.m_Containers.Append(nullptr);
  CATUnicodeString xml;
  EXPECT_EQ(AttachedParameter(withNull.AsList().ToXml(&xml, 1)), "pAttributeValuesContainer != NULL");
  // The end tag is missing, since writing stopped at the second attribute. After a failure the
  // text is not complete XML.
  EXPECT_EQ(xml, "<d><a name=\"First\">1</a>");

  // Lists of different lengths are refused and leave the list as it was.
  CATListValCATUnicodeString names = {"A", "B"};
  // Two names against one container. The list read back below still has the one name and one
  // container it was made with.
  EXPECT_TRUE(IsPlainFailure(list.SetList(names, v.m_Containers)));
  CATListValCATUnicodeString outNames;
  CATListPtrQKTAttributeValuesContainer outContainers;
  ASSERT_EQ(list.GetList(&outNames, &outContainers), S_OK);
  EXPECT_EQ(outNames, v.m_Names);
  EXPECT_EQ(outContainers, v.m_Containers);
  EXPECT_TRUE(IsPlainFailure(list.GetList(nullptr, &outContainers)));
  EXPECT_TRUE(IsPlainFailure(list.GetList(&outNames, nullptr)));
  EXPECT_TRUE(list.ContainsAttributes());
  EXPECT_FALSE(QKTDialogAttributeList().ContainsAttributes());
}

TEST_F(DataContainerTest, CopiedListsShareTheCallersContainers) {
  Values v;
  QKTAttributeValuesContainer& c = v.Single("K", "before");
  QKTDialogAttributeList first = v.AsList();
  QKTDialogAttributeList second(first);
  QKTDialogAttributeList third;
  third = second;
  // Changed after the copy and the assignment. The three lists all write the new value, so they
  // hold pointers to one container and not copies of its value.
  c.SetAttributeValue("after");
  for (const QKTDialogAttributeList* p : {&first, &second, &third}) {
    CATUnicodeString xml;
    ASSERT_EQ(p->ToXml(&xml, 0), S_OK);
    EXPECT_EQ(xml, "<a name=\"K\">after</a>");
  }
  // The lists are gone before the containers, and no list frees a container (ASan checks).
}

TEST_F(DataContainerTest, AttributeValuesContainerKeepsWhatItIsGiven) {
  QKTAttributeValuesContainer c;
  // Starts at 9, a value the call would not give, so the 0 afterwards shows that the flag is
  // written even when the answer is no.
  unsigned char isBoolean = 9;
  EXPECT_FALSE(c.IsSingleAttributeValue(&isBoolean));
  EXPECT_EQ(isBoolean, 0);
  EXPECT_FALSE(c.IsAttributeValueSet());
  EXPECT_FALSE(c.IsAttributeNameValueSet());
  EXPECT_FALSE(c.HasEmbeddedAttribute());
  // The kind flags do not limit what is stored: the container is a single value here, yet it also
  // keeps a name set and a value set, and the copy has to carry them all.
  c.SetIsSingleAttributeValue(1, 1);
  c.SetAttributeValue("v");
  c.SetAttributeNameSet({"n"});
  c.SetAttributeValueSet({"a", "b"});
  c.SetEmbeddedInformation("Obj", "Attr");
  QKTAttributeValuesContainer copy(c);
  // Changed after copying. The copy must still say "v": a container owns its values, unlike the
  // lists, which share containers.
  c.SetAttributeValue("changed");
  EXPECT_TRUE(copy.IsSingleAttributeValue(&isBoolean));
  EXPECT_EQ(isBoolean, 1);
  EXPECT_TRUE(copy.IsSingleAttributeValue());  // the boolean flag is optional
  CATUnicodeString value, obj, attr;
  CATListValCATUnicodeString list;
  ASSERT_EQ(copy.GetAttributeValue(&value), S_OK);
  EXPECT_EQ(value, "v");
  ASSERT_EQ(copy.GetAttributeValueSet(&list), S_OK);
  EXPECT_EQ(list, (CATListValCATUnicodeString{"a", "b"}));
  // Reads into the list that still holds "a" and "b". Getting just "n" back shows that the getter
  // replaces the content and does not append.
  ASSERT_EQ(copy.GetAttributeNameSet(&list), S_OK);
  EXPECT_EQ(list, (CATListValCATUnicodeString{"n"}));
  ASSERT_EQ(copy.GetEmbeddedInformation(&obj, &attr), S_OK);
  EXPECT_EQ(obj + "/" + attr, "Obj/Attr");
  EXPECT_TRUE(copy.HasEmbeddedAttribute());
  EXPECT_TRUE(IsPlainFailure(copy.GetAttributeValue(nullptr)));
  EXPECT_TRUE(IsPlainFailure(copy.GetEmbeddedInformation(&obj, nullptr)));
}


TEST_F(DataContainerTest, StrippedSingleValuesAreTraced) {
  std::ostringstream out;
  std::ostream* previous = QKTDebugUtil::SetOutputStream(&out);
  QKTDebugUtil::ResetForTest();
  {
    ScopedEnv debug("QKT_DEBUG", "ON");
    Values v;
    // Blanks at both ends, so the trace must show the value before and after: [ Bolt ] and [Bolt].
    v.Single("Description", " Bolt ");
    // The blank inside the text is not at an end, so nothing is stripped and no trace line may
    // appear for this attribute.
    v.Single("Kept", "as is");
    CATUnicodeString xml;
    ASSERT_EQ(v.AsList().ToXml(&xml, 0), S_OK);
    QKTDialogObjContainer container;
    // The string attributes of an object container are traced under the same function name as the
    // form attributes, so both kinds take the same route to the XML.
    container.AddStringAttribute("Folder", "F1 ");
    ASSERT_EQ(container.ToXml(&xml, 0), S_OK);
  }
  QKTDebugUtil::ResetForTest();
  QKTDebugUtil::SetOutputStream(previous);
  const std::string text = out.str();
  EXPECT_NE(text.find("QKTXmlUtil::AddDialogAttributesToXml -> stripped attribute \"Description\": [ Bolt ] -> [Bolt]"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("QKTXmlUtil::AddDialogAttributesToXml -> stripped attribute \"Folder\": [F1 ] -> [F1]"),
            std::string::npos);
  EXPECT_EQ(text.find("stripped attribute \"Kept\""), std::string::npos);
}

// ---- Dialog object container ------------------------------------------------------------

TEST_F(DataContainerTest, ObjectContainerWritesFormThenStringAttributes) {
  struct Case {
    const char* m_Label;
    // Gets the container and the value owner apart, since the object container takes names and
    // values as two lists and only points to the value containers.
    void (*m_Fill)(QKTDialogObjContainer&, Values&);
    unsigned char m_Wrap;
    const char* m_Expected;
  };
  // An empty container with wrap gives "<d></d>", where an empty attribute list gives nothing.
  const Case cases[] = {
      {"empty, wrapped", [](QKTDialogObjContainer&, Values&) {}, 1, "<d></d>"},
      {"empty, unwrapped", [](QKTDialogObjContainer&, Values&) {}, 0, ""},
      {"form attributes first, string attributes after, in the order added",
       [](QKTDialogObjContainer& c, Values& v) {
         v.Single("Description", " Bolt ");
         c.SetAttributeNamesList(v.m_Names);
         c.SetAttributeValuesList(v.m_Containers);
         // The value is stripped like a form value. Adding the same name again below makes a
         // second attribute and does not replace the first, so the output has Versioning twice
         // with the link keys in between.
         c.AddStringAttribute("Versioning", " true ");
         c.AddStringAttribute("QktLinkTargetKeys", "{K1}{K2}");
         c.AddStringAttribute("Versioning", "false");
       },
       1,
       "<d><a name=\"Description\">Bolt</a><a name=\"Versioning\">true</a>"
       "<a name=\"QktLinkTargetKeys\">{K1}{K2}</a><a name=\"Versioning\">false</a></d>"},
      {"string attributes are escaped, never typed",
       [](QKTDialogObjContainer& c, Values&) { c.AddStringAttribute("Folder<&>", "A & \"B\" <C>"); }, 0,
       "<a name=\"Folder&lt;&amp;&gt;\">A &amp; &quot;B&quot; &lt;C&gt;</a>"},
      {"non-ASCII string attributes survive whole",
       [](QKTDialogObjContainer& c, Values&) { c.AddStringAttribute(kUtf8, kUtf8); }, 0, nullptr},
  };
  for (const Case& c : cases) {
    QKTDialogObjContainer container;
    Values v;
    c.m_Fill(container, v);
    const std::string expected =
        c.m_Expected ? c.m_Expected : std::string("<a name=\"") + kUtf8 + "\">" + kUtf8 + "</a>";
    CATUnicodeString xml("<x/>");
    ASSERT_EQ(container.ToXml(&xml, c.m_Wrap), S_OK) << c.m_Label;
    EXPECT_EQ(xml.StdString(), "<x/>" + expected) << c.m_Label;
  }
}

TEST_F(DataContainerTest, ObjectContainerFailures) {
  QKTDialogObjContainer container;
  EXPECT_EQ(AttachedParameter(container.ToXml(nullptr, 1)), "pusDlgAttrXmlString != NULL");
  // Form attribute lists of different lengths: the start tag stays, the failure names the step.
  Values v;
  v.Single("A", "1");
  // The two setters do not compare lengths, as either may be called first. Two names with one
  // container are thus accepted here and refused when the XML is written.
  container.SetAttributeNamesList({"A", "B"});
  container.SetAttributeValuesList(v.m_Containers);
  CATUnicodeString xml;
  EXPECT_EQ(AttachedParameter(container.ToXml(&xml, 1)), "DialogAttributeList.SetList");
  EXPECT_EQ(xml, "<d>");
  // A null value container is reported from the list's writer.
  container.SetAttributeNamesList({"A"});
  // One name and one null pointer: the lengths match, so this gets past the step that failed above
  // and reaches the writer.
  container.SetAttributeValuesList(CATListPtrQKTAttributeValuesContainer{nullptr});
  EXPECT_EQ(AttachedParameter(container.ToXml(&xml, 0)), "pAttributeValuesContainer != NULL");

  // The old entry must be gone after a successful read, which shows that the getter replaces the
  // list.
  CATListValCATUnicodeString names = {"stale"}, values;
  EXPECT_EQ(AttachedParameter(container.GetStringAttributes(nullptr, &values)), "pAttrNames != NULL");
  EXPECT_EQ(AttachedParameter(container.GetStringAttributes(&names, nullptr)), "pAttrValues != NULL");
  container.AddStringAttribute("n", "v");
  ASSERT_EQ(container.GetStringAttributes(&names, &values), S_OK);
  // The form attribute name "A" set above is not among the results: form attributes and string
  // attributes are kept apart.
  EXPECT_EQ(names, (CATListValCATUnicodeString{"n"}));
  EXPECT_EQ(values, (CATListValCATUnicodeString{"v"}));
}

TEST_F(DataContainerTest, ObjectContainerGettersCopyOutAndRefuseNullPointers) {
  QKTDialogObjContainer c;
  c.SetClass("Part");
  c.SetExpandRelationInformation("Rel", "Ship", "Doc", "more");
  c.SetFileObjDestination("dest");
  c.SetInstanceNamesList({"Bolt.1"});
  c.SetRelationTypesList({"multi"});
  CATListValCATMathTransformation trafos;
  trafos.Append(CATMathTransformation());
  c.SetTrafoList(trafos);
  QKTCatiaProperties props;
  props.AppendCatiaProperty("CatiaUnit", "1.0");
  CATListValQKTCatiaProperties propList;
  propList.Append(props);
  c.SetCatiaPropertiesList(propList);

  CATUnicodeString a, b, d, e;
  ASSERT_EQ(c.GetClass(&a), S_OK);
  EXPECT_EQ(a, "Part");
  // Four different values joined with a separator, so that two outputs filled in the wrong order
  // would show.
  ASSERT_EQ(c.GetExpandRelationInformation(&a, &b, &d, &e), S_OK);
  EXPECT_EQ(a + "|" + b + "|" + d + "|" + e, "Rel|Ship|Doc|more");
  ASSERT_EQ(c.GetFileObjDestination(&a), S_OK);
  EXPECT_EQ(a, "dest");
  CATListValCATUnicodeString texts;
  // The same list is used for both getters, so the second result also shows that the instance
  // names were replaced.
  ASSERT_EQ(c.GetInstanceNamesList(&texts), S_OK);
  EXPECT_EQ(texts, (CATListValCATUnicodeString{"Bolt.1"}));
  ASSERT_EQ(c.GetRelationTypesList(&texts), S_OK);
  EXPECT_EQ(texts, (CATListValCATUnicodeString{"multi"}));
  CATListValCATMathTransformation outTrafos;
  ASSERT_EQ(c.GetTrafoList(&outTrafos), S_OK);
  EXPECT_EQ(outTrafos, trafos);
  CATListValQKTCatiaProperties outProps;
  ASSERT_EQ(c.GetCatiaPropertiesList(&outProps), S_OK);
  EXPECT_EQ(outProps, propList);

  EXPECT_TRUE(IsPlainFailure(c.GetClass(nullptr)));
  // One null among four outputs is enough to refuse the call, whatever the others are.
  EXPECT_TRUE(IsPlainFailure(c.GetExpandRelationInformation(&a, &b, &d, nullptr)));
  EXPECT_TRUE(IsPlainFailure(c.GetTrafoList(nullptr)));
  EXPECT_TRUE(IsPlainFailure(c.GetCatiaPropertiesList(nullptr)));
  EXPECT_TRUE(IsPlainFailure(c.GetMultiQuantityRelationInfo(nullptr)));
  EXPECT_TRUE(IsPlainFailure(c.GetQktNodeList(nullptr)));
  EXPECT_TRUE(IsPlainFailure(c.GetCustomExpandPdmTreePtr(nullptr)));

  // One empty text: none of the four relation values is stored.
  ASSERT_EQ(c.SetCreateRelationInfo("L", "LS", "R", "RS"), S_OK);
  EXPECT_TRUE(IsPlainFailure(c.SetCreateRelationInfo("L2", "", "R2", "RS2")));
  CATUnicodeString o[8];
  // Only the last of the eight output pointers is null, so the check has to cover them all and not
  // just the first.
  EXPECT_TRUE(IsPlainFailure(c.GetCreateRelationInfo(&o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], nullptr)));
}

TEST_F(DataContainerTest, ObjectContainerCopiesShareOnlyWhatTheCallerOwns) {
  Values v;
  QKTAttributeValuesContainer& value = v.Single("K", "before");
  QKTDialogObjContainer original;
  original.SetAttributeNamesList(v.m_Names);
  original.SetAttributeValuesList(v.m_Containers);
  // A stand-in for the caller's tree (only its address is kept) and the caller's children lists.
  int tree = 0;
  QKTAdditionalChildren added;
  QKTMissingChildren missing;
  // The address points to an int and not to a tree, so it may be stored and compared but not
  // dereferenced. Any code path in this test that used the tree would be undefined behaviour.
  original.SetCustomExpandPdmTreePtr(reinterpret_cast<QKTPdmTree*>(&tree));
  original.SetAdditionalChildrenList(&added);
  original.SetMissingChildrenList(&missing);
  CATListValCATMathTransformation trafos;
  trafos.Append(CATMathTransformation());
  original.SetTrafoList(trafos);
  CATListValCATBaseUnknown_var nodes;
  nodes.Append(TSTCntObj::Create("Part", "P1"));
  original.SetQktNodeList(nodes);

  // Both ways of copying are taken before the caller's data changes, so the loop below can tell
  // shared data from copied data for each.
  QKTDialogObjContainer copy(original);
  QKTDialogObjContainer assigned;
  assigned = original;
  value.SetAttributeValue("after");
  // A placement changed in the caller's list after setting it is not seen: the container holds
  // its own copy.
  const double moved[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
  // Lists count from 1, so this is the only placement. The containers must still return the
  // identity and not the translation by 5, 6 and 7.
  trafos[1].SetCoef(moved);
  for (const QKTDialogObjContainer* p : {&original, &copy, &assigned}) {
    CATUnicodeString xml;
    ASSERT_EQ(p->ToXml(&xml, 0), S_OK);
    EXPECT_EQ(xml, "<a name=\"K\">after</a>");
    // Starts as null, so a getter that reports success without writing would fail the comparison
    // below.
    QKTPdmTree* pTree = nullptr;
    ASSERT_EQ(p->GetCustomExpandPdmTreePtr(&pTree), S_OK);
    EXPECT_EQ(static_cast<void*>(pTree), static_cast<void*>(&tree));
    const QKTAdditionalChildren* pAdded = nullptr;
    const QKTMissingChildren* pMissing = nullptr;
    ASSERT_EQ(p->GetAdditionalChildrenList(pAdded), S_OK);
    ASSERT_EQ(p->GetMissingChildrenList(pMissing), S_OK);
    // Same address as the caller's list: the children are not copied, so the caller has to keep
    // both lists alive while a container refers to them.
    EXPECT_EQ(pAdded, &added);
    EXPECT_EQ(pMissing, &missing);
    CATListValCATMathTransformation out;
    ASSERT_EQ(p->GetTrafoList(&out), S_OK);
    ASSERT_EQ(out.Size(), 1);
    EXPECT_EQ(out[1], CATMathTransformation());
    CATListValCATBaseUnknown_var outNodes;
    ASSERT_EQ(p->GetQktNodeList(&outNodes), S_OK);
    EXPECT_EQ(outNodes, nodes);
  }
}

// The schema's relation attribute names come with the stored relation values.
class ObjectContainerSchemaTest : public schematest::SchemaFileTest {
 protected:
  // The attribute names expected below, such as leftType, come from the schema. Without a chosen
  // system and customization there would be no defined set to compare with.
  void SetUp() override {
    schematest::SchemaFileTest::SetUp();
    UseFixture("two-systems.xml");
    // Reading the file leaves the last schema read current; then "Aras" is chosen.
    ASSERT_NE(GlobalSchemaManager.GetSchemataPtr(), nullptr);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
  }
};

TEST_F(ObjectContainerSchemaTest, CreateRelationInfoPairsSchemaNamesWithStoredValues) {
  QKTDialogObjContainer c;
  CATUnicodeString o[8];
  // The outputs come in pairs, a schema name at an even index and the stored value after it.
  // Before anything is stored the call succeeds, with the four names filled and the four values
  // empty.
  ASSERT_EQ(c.GetCreateRelationInfo(&o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7]), S_OK);
  EXPECT_EQ(TSTTexts(o), (std::vector<std::string>{"leftType", "", "leftRelationship", "", "rightType", "",
                                                "rightRelationship", ""}));
  ASSERT_EQ(c.SetCreateRelationInfo("L", "LS", "R", "RS"), S_OK);
  // Read through the other getter, which returns the same names and the values stored by
  // SetCreateRelationInfo. The value L, for example, arrives at index 1, next to leftType.
  ASSERT_EQ(c.GetRelatePartToFileInfo(&o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7]), S_OK);
  EXPECT_EQ(TSTTexts(o), (std::vector<std::string>{"leftType", "L", "leftRelationship", "LS", "rightType", "R",
                                                "rightRelationship", "RS"}));
}

}  // namespace data_container_tests
}  // namespace
