// Navigation and writing of single elements: removal of children, single elements, attribute
// presence and types, character data of descendants, attribute elements, new children and value
// nodes, the parser's read options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTXmlUtil.h"
#include "TSTTexts.h"
#include "XmlDocTestSupport.h"

namespace {
namespace xml_navigation_tests {


// Adds one helper to the shared XML fixture. The parsing, writing and trace helpers used below
// (Parse, Written, Children, TraceLines) are inherited from it.
class XmlNavigationTest : public qkt_xml_test::XmlDocFixture {
 protected:
  // Returns an empty string for a null handle, so a caller that expects empty text cannot tell a
  // missing element from an empty attribute. Compare against non-empty text when the element
  // itself matters.
  static std::string Attr(const CATIDOMElement_var& spElement, const char* iName) {
    CATUnicodeString usValue;
    if (spElement != NULL_var) spElement->GetAttribute(iName, usValue);
    return usValue.StdString();
  }
};

// The input holds near misses for the tag "v": a comment, an upper-case V, a v nested in w, and
// v2. They must survive every case, which shows that only direct children with exactly this name
// are taken.
TEST_F(XmlNavigationTest, RemoveElementsTakesOutExactlyWhatGetElementsSelects) {
  struct Case {
    const char* attrName;
    const char* attrValue;
    std::string remaining;
  };
  // An empty attribute name selects by tag alone, so the first case removes three v elements. With
  // "name" and an empty value only the v whose attribute is present and empty goes; the v without
  // the attribute stays. A value that matches nothing still succeeds and changes nothing.
  const std::vector<Case> cases = {
      {"", "", "<a><!--c--><V name=\"x\"/><w><v/></w><v2/></a>"},
      {"name", "", "<a><v/><!--c--><V name=\"x\"/><w><v/></w><v2/></a>"},
      {"name", "x", "<a><v/><!--c--><v name=\"\"/><V name=\"x\"/><w><v/></w><v2/></a>"},
      {"name", "none", "<a><v/><!--c--><v name=\"x\"/><v name=\"\"/><V name=\"x\"/><w><v/></w><v2/></a>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attrName) + "=" + c.attrValue);
    // Removal changes the tree, so each case needs a freshly parsed one.
    CATIDOMElement_var spRoot =
        Parse("<a><v/><!--c--><v name=\"x\"/><v name=\"\"/><V name=\"x\"/><w><v/></w><v2/></a>");
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::RemoveElements(spRoot, "v", c.attrName, c.attrValue)));
    EXPECT_EQ(Written(spRoot), c.remaining);
  }
  // An empty tag name is refused as an error, even on a root without children where there would be
  // nothing to remove.
  CATIDOMElement_var spRoot = Parse("<a/>");
  EXPECT_THAT(QKTXmlUtil::RemoveElements(spRoot, "", "", ""), FailsWithMessageId("AssertionFailedERR_1003"));
}

// The last argument picks the search: 1 looks at direct children only, 0 at all descendants. In
// both modes the call succeeds only when exactly one element matches.
TEST_F(XmlNavigationTest, SingleChildElementOfAnElementInBothModes) {
  CATIDOMElement_var spRoot = Parse(
      "<root>"
      "<deep><x>deep-first</x></deep><x>direct</x>"  // x: deeper one first, then a direct child
      "<y><z>two-down</z></y>"                        // z: only two levels down
      "<q>child</q><p><q>grandchild</q></p>"          // q: once as child, once as grandchild
      "<s><s>inner</s></s>"                           // s: a direct child holding another s
      "</root>");
  struct Case {
    const char* tag;
    unsigned char direct;
    bool found;
    std::string text;
  };
  // For q, mode 0 meets the child and the grandchild, two matches, and fails, while mode 1 sees
  // only the child. For z it is the reverse, as it lies two levels down. The last row shows that
  // tag names are case-sensitive.
  const std::vector<Case> cases = {
      {"x", 1, true, "direct"},  {"x", 0, false, ""}, {"z", 0, true, "two-down"}, {"z", 1, false, ""},
      {"q", 0, false, ""},       {"q", 1, true, "child"}, {"s", 1, true, ""},     {"s", 0, false, ""},
      {"missing", 0, false, ""}, {"X", 1, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.direct ? " direct" : " all"));
    // Starts as the root rather than empty, so that a failing call which cleared or replaced the
    // handle would be noticed below.
    CATIDOMElement_var spFound = spRoot;
    const HRESULT hr = QKTXmlUtil::GetSingleChildElement(spRoot, c.tag, &spFound, c.direct);
    EXPECT_EQ(SUCCEEDED(hr), c.found);
    if (!c.found) {
      EXPECT_EQ(AttachedMessageId(hr), "");  // a plain failure
      EXPECT_TRUE(spFound == spRoot);        // the handle is unchanged
    } else {
      // The text tells which of several equally named elements was returned. For s it is empty,
      // because the text of the nested s does not count as text of the outer one.
      CATUnicodeString usText;
      QKTXmlUtil::GetCharData(spFound, &usText);
      EXPECT_EQ(usText.StdString(), c.text);
    }
  }
  // Unlike "not found" or "not unique", a null parent and an empty tag name are caller errors and
  // carry a message id.
  CATIDOMElement_var spFound;
  EXPECT_THAT(QKTXmlUtil::GetSingleChildElement(CATIDOMElement_var(), "x", &spFound, 0),
            FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTXmlUtil::GetSingleChildElement(spRoot, "", &spFound, 0), FailsWithMessageId("AssertionFailedERR_1003"));
}

TEST_F(XmlNavigationTest, MoreThanOneSingleChildElementIsTraced) {
  StartLevel("ON");
  CATIDOMElement_var spRoot = Parse("<r><x/><x/><d><x/></d></r>");
  CATIDOMElement_var spFound;
  // Mode 0 counts the two direct x and the one inside d, hence "3 times" in the trace. Mode 1
  // reports only that there is more than one, without a number.
  EXPECT_TRUE(FAILED(QKTXmlUtil::GetSingleChildElement(spRoot, "x", &spFound, 0)));
  EXPECT_TRUE(FAILED(QKTXmlUtil::GetSingleChildElement(spRoot, "x", &spFound, 1)));
  // The whole trace is compared, so neither parsing nor the two calls may write any further line.
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{
                              "QKTXmlUtil::GetSingleChildElement (all children) -> usTagName:'x' occurs 3 times, "
                              "which is more than once !",
                              "QKTXmlUtil::GetSingleChildElement (only direct children) -> usTagName:'x' occurs "
                              "more than once !"}));
}

TEST_F(XmlNavigationTest, AttributeTypesAndPresence) {
  CATIDOMElement_var spRoot = Parse(
      "<o><a name=\"s\">x</a><a name=\"e\" type=\"\"/><a name=\"l\" type=\"GenericSimpleList\"/></o>");
  std::vector<CATIDOMElement_var> elements = Children(spRoot, "a");
  ASSERT_EQ(elements.size(), 3u);
  // A missing type attribute falls back to "GenericString", but a type that is present and empty
  // is handed out as empty. The two must not be merged.
  const std::vector<std::string> types = {"GenericString", "", "GenericSimpleList"};
  for (size_t i = 0; i < elements.size(); ++i) {
    // The old content makes sure that the empty type of the second element is really written and
    // not just left over.
    CATUnicodeString usType("stale");
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetNodeAttributeDataType(elements[i], &usType)));
    EXPECT_EQ(usType.StdString(), types[i]);
  }

  // 9 is neither of the two valid answers, so a call that does not set the flag is noticed.
  unsigned char bHas = 9;
  CATUnicodeString usValue("untouched");
  // Presence is decided by the attribute and not by its value: type="" counts as present and
  // overwrites the value with empty text. If the attribute is absent, the call still succeeds,
  // sets 0 and leaves the value alone.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::XmlNodeHasAttribute(elements[1], "type", &bHas, &usValue)));
  EXPECT_EQ(bHas, 1);
  EXPECT_EQ(usValue.StdString(), "");
  usValue = "untouched";
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::XmlNodeHasAttribute(elements[0], "type", &bHas, &usValue)));
  EXPECT_EQ(bHas, 0);
  EXPECT_EQ(usValue.StdString(), "untouched");
  // The value pointer is optional; null asks for presence only.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::XmlNodeHasAttribute(elements[2], "name", &bHas, nullptr)));
  EXPECT_EQ(bHas, 1);
  EXPECT_EQ(AttachedParameter(QKTXmlUtil::XmlNodeHasAttribute(elements[0], "", &bHas, nullptr)),
            "usXmlAttrName != \"\"");
}

TEST_F(XmlNavigationTest, CharacterDataOfDescendants) {
  StartLevel("ON");
  // The root bears the searched name itself, but only descendants are collected, at any depth, so
  // "self" is missing from the result. The empty fileName adds no entry, and CDATA arrives as
  // plain text.
  CATIDOMElement_var spRoot = Parse(
      "<fileName>self<f>one</f><g><fileName>two</fileName><fileName/></g><fileName><![CDATA[th<ree]]></fileName>"
      "<single> lead <x/>tail</single></fileName>");
  CATListValCATUnicodeString texts;
  // The list is emptied before it is filled; otherwise this entry would come first in the result.
  texts.Append("stale");
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetRecurringElementCharData(spRoot, "fileName", &texts)));
  EXPECT_EQ(TSTTexts(texts), (std::vector<std::string>{"two", "th<ree"}));

  CATUnicodeString usText("stale");
  // Only the text before the first child element is returned, with its blanks kept: "tail" after x
  // is left out.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetElementCharData(spRoot, "single", &usText)));
  EXPECT_EQ(usText.StdString(), " lead ");
  // No matching element is a success with empty text, and it also wipes the " lead " of the call
  // before.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetElementCharData(spRoot, "none", &usText)));
  EXPECT_EQ(usText.StdString(), "");
  // The trace is compared as a whole below, so it must hold only what the next call writes.
  Clear();
  // Several matches are a failure without a message id; the reason goes to the trace only.
  const HRESULT hr = QKTXmlUtil::GetElementCharData(spRoot, "fileName", &usText);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(AttachedMessageId(hr), "");
  const std::vector<std::string> lines = TraceLines();
  // The blanks at the line ends and the empty lines belong to the expected text.
  const std::vector<std::string> expected = {" ",
                                             "********************************* ",
                                             "Element parsing failed. ",
                                             "********************************* ",
                                             "Reason: ",
                                             "More than one element of this type found",
                                             " ",
                                             "Path to failed element:",
                                             "<fileName> ",
                                             "",
                                             " "};
  EXPECT_EQ(lines, expected);
}

TEST_F(XmlNavigationTest, SingleAttributeElementIsTheOnlyDirectChildANamedSo) {
  StartLevel("ON");
  CATIDOMElement_var spRoot = Parse(
      "<o><a name=\"key\">K</a><a name=\"Key\">k</a><a name=\"dup\"/><a name=\"dup\"/>"
      "<b name=\"class\"/><x><a name=\"deep\"/></x></o>");
  CATIDOMElement_var spAttr;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleAttributeElement(spRoot, "key", &spAttr)));
  CATUnicodeString usText;
  QKTXmlUtil::GetCharData(spAttr, &usText);
  EXPECT_EQ(usText.StdString(), "K");
  // Each name fails for its own reason: dup occurs twice, deep is not a direct child, class
  // belongs to a b element, and KEY differs in case from both key and Key.
  for (const char* name : {"dup", "deep", "class", "KEY"}) {
    CATIDOMElement_var spUnchanged = spAttr;
    const HRESULT hr = QKTXmlUtil::GetSingleAttributeElement(spRoot, name, &spUnchanged);
    EXPECT_TRUE(FAILED(hr)) << name;
    EXPECT_EQ(AttachedMessageId(hr), "");
    EXPECT_TRUE(spUnchanged == spAttr);
  }
  const std::vector<std::string> lines = TraceLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "WARNING: QKTXmlUtil::GetElements returned more than one attribute");
  EXPECT_EQ(lines[1], "         with name dup");
  EXPECT_EQ(lines[2], "WARNING: QKTXmlUtil::GetElements returned no attribute");
}

TEST_F(XmlNavigationTest, WritingCharacterDataChildrenAndValueNodes) {
  CATIDOMElement_var spRoot = Parse("<o><a name=\"t\">old<x/>more</a><a name=\"e\"/></o>");
  std::vector<CATIDOMElement_var> elements = Children(spRoot, "a");
  ASSERT_EQ(elements.size(), 2u);
  // Only the first piece of text is replaced: "old" becomes "new", while "more" after x stays. An
  // element without text gets some, and a second call replaces it instead of appending.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::SetCharDataToXmlNode("new", &elements[0])));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::SetCharDataToXmlNode("first", &elements[1])));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::SetCharDataToXmlNode("second", &elements[1])));
  EXPECT_EQ(Written(spRoot), "<o><a name=\"t\">new<x/>more</a><a name=\"e\">second</a></o>");

  // Names and values are passed unescaped and escaped on writing. The third argument, here 7, 1 or
  // 0, leaves no mark in the written element. An empty value gives an empty v.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::AppendNewNameValueNode("n&m", "x<y", 7, &elements[1])));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::AppendNewNameValueNode("empty", "", 1, &elements[1])));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::AppendNewValueNode("\xE4\xB8\xAD", 0, &elements[1])));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::AppendNewValueNode("", 0, &elements[1])));
  EXPECT_EQ(Written(elements[1]),
            "<a name=\"e\">second<v name=\"n&amp;m\">x&lt;y</v><v name=\"empty\"/><v>\xE4\xB8\xAD</v><v/></a>");
  CATUnicodeString usName;
  // Reading back gives the plain "n&m", so the escaping exists only in the written form.
  Children(elements[1], "v")[0]->GetAttribute("name", usName);
  EXPECT_EQ(usName.StdString(), "n&m");

  CATIDOMElement_var spChild;
  // The new element is placed last, after the trailing text "more", and its handle is returned
  // through the empty spChild.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::CreateChildNode("child", "c", &elements[0], &spChild)));
  EXPECT_EQ(Attr(Child(spRoot, "a"), "name"), "t");
  EXPECT_EQ(Written(elements[0]), "<a name=\"t\">new<x/>more<child>c</child></a>");
  // The new-child handle must be empty on entry; a parent is required.
  EXPECT_EQ(AttachedParameter(QKTXmlUtil::CreateChildNode("more", "", &elements[0], &spChild)),
            "*pspIDOMElementOnChild == NULL_var");
  CATIDOMElement_var spNull, spNew;
  EXPECT_THAT(QKTXmlUtil::CreateChildNode("more", "", &spNull, &spNew), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTXmlUtil::SetCharDataToXmlNode("x", &spNull), FailsWithMessageId("NoInterfaceERR_1002"));
  // Blanks are not allowed in an XML element name. The failure must leave both the parent's handle
  // usable and the new handle empty.
  EXPECT_TRUE(FAILED(QKTXmlUtil::CreateChildNode("not a name", "", &elements[0], &spNew)));
  EXPECT_EQ(spNew, NULL_var);
}

TEST_F(XmlNavigationTest, ParserReadOptionsAreValidationOffOnly) {
  CATIXMLDOMDocumentBuilder_var spBuilder;
  // The two lists run in parallel, a name and its value at the same position. They start with
  // different lengths, so the result is a proper pair only if both are emptied first.
  CATListValCATUnicodeString names, values;
  names.Append("stale");
  values.Append("stale");
  values.Append("stale");
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::CreateXmlParser(&spBuilder, &names, &values)));
  EXPECT_NE(spBuilder, NULL_var);
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"CATDoValidation"}));
  EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"false"}));
  EXPECT_THAT(QKTXmlUtil::CreateXmlParser(nullptr, &names, &values), FailsWithMessageId("AssertionFailedERR_1003"));
}

}  // namespace xml_navigation_tests
}  // namespace
