// Typed views over the attribute elements of a node's XML.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "QKTHashTableAttribute.h"
#include "QKTINodeAttributes.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTXmlTree.h"
#include "TSTTexts.h"
#include "XmlDocTestSupport.h"


// A stand-in node of the node model: it accepts an object element unless told to refuse it.
class TSTObjectNode : public CATBaseUnknown {
  // Declares the run-time type data that the object modeler needs; the matching CATImplementClass
  // after the two classes defines it, and the class cannot be used as a component without both
  // halves.
  CATDeclareClass
 public:
  // A new CATBaseUnknown object starts with one reference held by its creator. The handler adds a
  // second one, and Release gives the first back, so the returned handler is the sole owner.
  // Without the Release the node would leak; with a Release before the handler exists it would be
  // destroyed too early.
  static CATBaseUnknown_var Create(bool iRefuse) {
    TSTObjectNode* pNode = new TSTObjectNode();
    pNode->m_bRefuse = iRefuse;
    CATBaseUnknown_var spNode(pNode);
    pNode->Release();
    return spNode;
  }
  // Read by the extension's SetXmlElement on each call, so it has to be set before a view is built
  // over the node.
  bool m_bRefuse = false;
  // Filled by the extension's SetXmlElement and handed out by GetXmlElement. It stays a null
  // handler while no element has been accepted.
  CATIDOMElement_var m_spElement;
};

// Makes TSTObjectNode answer to QKTINodeAttributes. The extension keeps its state on the node,
// apart from the hash, and supports just the element calls and the hash. The remaining overrides
// exist because the interface requires them, and they return E_NOTIMPL so that a view that
// depended on one would see a failure instead of a made-up result.
class TSTENodeAttributesOnObjectNode : public QKTINodeAttributes {
  CATDeclareClass
 public:
  // GetImpl returns the object this extension is attached to. The cast holds because the class is
  // registered below as an extension of TSTObjectNode and of no other class.
  TSTObjectNode* Node() { return static_cast<TSTObjectNode*>(GetImpl()); }
  HRESULT SetXmlElement(const CATIDOMElement_var& ispIDOMElement) override {
    // The refusal comes before the assignment, so a refusing node keeps whatever element it held.
    // The failed HRESULT is what makes an object view over this node invalid.
    if (Node()->m_bRefuse) return E_FAIL;
    Node()->m_spElement = ispIDOMElement;
    return S_OK;
  }
  // Succeeds even when no element was ever set; the caller then gets a null handler and has to
  // test it.
  HRESULT GetXmlElement(CATIDOMElement_var* pspIDOMElement) override {
    *pspIDOMElement = Node()->m_spElement;
    return S_OK;
  }
  // The interface returns the hash by reference, so it needs storage that outlives the call. That
  // is why there is a member for a value that stays 0.
  const unsigned int& GetKeyHash() override { return m_Hash; }
  HRESULT SetKey(const CATUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetKey(CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT SetAttributeAsXmlNode(const CATIDOMElement_var&) override { return E_NOTIMPL; }
  HRESULT GetAllAttributeNames(CATListValCATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT AttributeIsDefined(const CATUnicodeString&, unsigned char*) override { return E_NOTIMPL; }
  HRESULT GetAttribute(const CATUnicodeString&, QKTNodeAttr**) override { return E_NOTIMPL; }
  HRESULT GetAttributeDataType(const CATUnicodeString&, CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetStringAttributeNames(CATListValCATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT SetStringAttributeValue(const CATUnicodeString&, const CATUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetStringAttributeValue(const CATUnicodeString&, CATUnicodeString*, unsigned char, unsigned char) override {
    return E_NOTIMPL;
  }
  HRESULT GetStringAttributeValues(CATListValCATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetStringAttributePtr(const CATUnicodeString&, QKTStringAttr**) override { return E_NOTIMPL; }
  HRESULT GetStringAttributes(CATListPtrQKTStringAttr*) override { return E_NOTIMPL; }
  HRESULT GetSimpleListAttributeNames(CATListValCATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetSimpleListAttributePtr(const CATUnicodeString&, QKTSimpleListAttr**) override { return E_NOTIMPL; }
  HRESULT GetSimpleListAttributes(CATListPtrQKTSimpleListAttr*) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributeNames(CATListValCATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributePtr(const CATUnicodeString&, QKTNameValueListAttr**) override { return E_NOTIMPL; }
  HRESULT GetNameValueListAttributes(CATListPtrQKTNameValueListAttr*) override { return E_NOTIMPL; }
  HRESULT GetTableAttributeNames(CATListValCATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetTableAttributePtr(const CATUnicodeString&, QKTTableAttr**) override { return E_NOTIMPL; }
  HRESULT GetTableAttributes(CATListPtrQKTTableAttr*) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributeNames(CATListValCATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributePtr(const CATUnicodeString&, QKTObjectAttr**) override { return E_NOTIMPL; }
  HRESULT GetObjectAttributes(CATListPtrQKTObjectAttr*) override { return E_NOTIMPL; }
  HRESULT AddStringAttributeValue(const CATUnicodeString&, const CATUnicodeString&) override { return E_NOTIMPL; }
  HRESULT ToXmlString(const CATListValCATUnicodeString&, CATUnicodeString*, const CATUnicodeString&,
                      const CATUnicodeString&, const CATUnicodeString&) override {
    return E_NOTIMPL;
  }
  HRESULT ToXmlString(CATUnicodeString*, const CATUnicodeString&, const CATUnicodeString&,
                      const CATUnicodeString&) override {
    return E_NOTIMPL;
  }
  HRESULT SetCatiaAttribute(const CATUnicodeString&, const CATUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetCatiaAttribute(const CATUnicodeString&, CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT SetCatiaAttributes(const CATListValCATUnicodeString&, const CATListValCATUnicodeString&) override {
    return E_NOTIMPL;
  }
  HRESULT GetCatiaAttributes(CATListValCATUnicodeString*, CATListValCATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT PrintCatiaAttributes() override { return E_NOTIMPL; }

 private:
  unsigned int m_Hash = 0;
};

// Registers the node as a component, then the extension as a data extension of it, and finally the
// TIE through which a query for QKTINodeAttributes on the node reaches the extension. The class
// named last in the extension's line must be the class that Node() casts to.
CATImplementClass(TSTObjectNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTENodeAttributesOnObjectNode, DataExtension, CATBaseUnknown, TSTObjectNode)
CATImplementTIE(QKTINodeAttributes, TSTENodeAttributesOnObjectNode)

namespace {

// The text starts as "unset", so a GetValue that reports success without writing its output shows
// up as a wrong value and is not mistaken for an empty attribute.
std::string Value(const QKTStringAttr& iAttr) {
  CATUnicodeString usValue("unset");
  EXPECT_TRUE(SUCCEEDED(iAttr.GetValue(&usValue)));
  return usValue.StdString();
}

// Reads the text straight from the DOM element without going through a view. Tests use it to prove
// that an edit made through a view really reached the element.
std::string CharData(const CATIDOMElement_var& spElement) {
  CATUnicodeString usText;
  EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetCharData(spElement, &usText)));
  return usText.StdString();
}

class NodeAttributeViewTest : public qkt_xml_test::XmlDocFixture {
 protected:
  // The failure is a broken precondition with this text.
  static void ExpectAssertion(HRESULT hr, const std::string& iText) {
    EXPECT_TRUE(FAILED(hr));
    // Two things are checked beyond the failure itself: the message id that marks a broken
    // precondition, and the attached text of the condition. The text is compared in full, so
    // rewording a condition or renaming a variable in it means changing the expected strings in
    // these tests.
    EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
    EXPECT_EQ(AttachedParameter(hr), iText);
  }
  // Builds the CAA list in the order given. Such lists count from 1, so the first text ends up at
  // index 1.
  static CATListValCATUnicodeString List(const std::vector<std::string>& iTexts) {
    CATListValCATUnicodeString list;
    for (const std::string& text : iTexts) list.Append(CATUnicodeString(text));
    return list;
  }
};

// ---- Base: validity, names, hashes, equality, copies, writing ----

TEST_F(NodeAttributeViewTest, ValidityNameHashAndEqualityFollowTheNameAttribute) {
  // The literal is split after \x9F on purpose. A hex escape swallows every hex digit that
  // follows, and "e" is one, so an unsplit "\x9Fe" would be read as a single character code too
  // large for a char. The same split appears in the expected names further down.
  CATIDOMElement_var spNode = Parse(
      "<o><a name=\"Part\">1</a><a name=\"Part\">2</a><a name=\"part\">3</a><a name=\"Gr\xC3\xB6\xC3\x9F"
      "e\"/><a/></o>");
  std::vector<CATIDOMElement_var> elements = Children(spNode, "a");
  ASSERT_EQ(elements.size(), 5u);
  QKTStringAttr first(&elements[0]), second(&elements[1]), otherCase(&elements[2]), umlaut(&elements[3]),
      noName(&elements[4]);
  for (QKTStringAttr* pView : {&first, &second, &otherCase, &umlaut}) EXPECT_TRUE(pView->IsValid());

  // The %= operator puts the hash of a text into an unsigned int. The second use starts from the
  // hash of "Part" and not from 0, so the umlaut check also relies on the operator replacing the
  // old number instead of mixing it in.
  unsigned int expected = 0;
  expected %= CATUnicodeString("Part");
  EXPECT_EQ(first.GetHashKey(), expected);
  expected %= CATUnicodeString("Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(umlaut.GetHashKey(), expected);
  CATUnicodeString usName;
  ASSERT_TRUE(SUCCEEDED(umlaut.GetName(&usName)));
  EXPECT_EQ(usName.StdString(), "Gr\xC3\xB6\xC3\x9F" "e");

  // The first two elements share the name "Part" but hold the texts 1 and 2, so equality looks at
  // the name alone. The third differs just in the case of one letter and is already unequal.
  EXPECT_TRUE(first == second);
  EXPECT_FALSE(first != second);
  EXPECT_FALSE(first == otherCase);
  EXPECT_TRUE(first != otherCase);

  // A bare base view and a view over no element are invalid and equal to nothing.
  QKTNodeAttr bare(&elements[0]);
  QKTStringAttr none(nullptr);
  // This covers a second way of having no element: the pointer is valid but the handler it points
  // to is null. The view before it gets a null pointer. Both have to end up invalid without being
  // dereferenced.
  CATIDOMElement_var spNull;
  QKTSimpleListAttr nullElement(&spNull);
  const std::vector<QKTNodeAttr*> invalidViews = {&bare, &none, &nullElement};
  for (QKTNodeAttr* pView : invalidViews) {
    EXPECT_FALSE(pView->IsValid());
    EXPECT_EQ(pView->GetHashKey(), 0u);
    // An invalid view does not even equal itself, so == is not reflexive here. Code that searches
    // for a view by comparison cannot find an invalid one.
    EXPECT_FALSE(*pView == *pView);
    EXPECT_TRUE(*pView != *pView);
    ExpectAssertion(pView->GetName(&usName), "m_bIsValid");
  }
  // The host reads a missing "name" as the empty name.
  EXPECT_TRUE(noName.IsValid());
  // An element without a "name" is still a valid view when it is read from the DOM. A view over a
  // store behaves differently: the last test expects a nameless "a" element to be invalid there.
  ASSERT_TRUE(SUCCEEDED(noName.GetName(&usName)));
  EXPECT_EQ(usName.StdString(), "");

  CATUnicodeString usValue;
  ExpectAssertion(none.GetValue(&usValue), "m_bIsValid");
  ExpectAssertion(none.SetValue("x"), "m_bIsValid");
  // ToString has no HRESULT to report a failure with, and the two classes answer differently when
  // invalid: a string view gives an empty text, a simple list view gives the marker "<invalid>".
  EXPECT_EQ(none.ToString().StdString(), "");
  EXPECT_EQ(nullElement.ToString().StdString(), "<invalid>");
}

TEST_F(NodeAttributeViewTest, CopiesViewTheSameElement) {
  CATIDOMElement_var spNode = Parse("<o><a name=\"Description\">old</a></o>");
  CATIDOMElement_var spElement = Child(spNode, "a");
  QKTStringAttr view(&spElement);
  QKTStringAttr copy(view);
  QKTStringAttr assigned(nullptr);
  // The target starts out invalid and takes over both the validity and the element of the source,
  // so assignment must copy more than the element.
  assigned = view;
  EXPECT_TRUE(copy == view);
  EXPECT_TRUE(assigned.IsValid());
  ASSERT_TRUE(SUCCEEDED(view.SetValue("new")));
  // The edit went through the first view after both copies were made. They see "new" because the
  // views hold no snapshot of the value; each read goes back to the shared element.
  EXPECT_EQ(Value(copy), "new");
  EXPECT_EQ(Value(assigned), "new");
  EXPECT_EQ(CharData(spElement), "new");
  CATIDOMElement_var spFromView;
  ASSERT_TRUE(SUCCEEDED(copy.GetXmlElement(&spFromView)));
  // Both sides are turned into CATBaseUnknown handlers first, so the check asks whether they are
  // the same object and not whether two element handlers hold equal content.
  EXPECT_TRUE(CATBaseUnknown_var(spFromView) == CATBaseUnknown_var(spElement));
}

TEST_F(NodeAttributeViewTest, WriteXmlToStringPutsTheDeclarationInFrontOnlyWhenAsked) {
  CATIDOMElement_var spNode = Parse("<o><a name=\"key\">K&amp;1</a></o>");
  CATIDOMElement_var spElement = Child(spNode, "a");
  QKTStringAttr view(&spElement);
  CATUnicodeString usAlone, usWithDeclaration;
  ASSERT_TRUE(SUCCEEDED(view.WriteXmlToString(&usAlone, 0)));
  ASSERT_TRUE(SUCCEEDED(view.WriteXmlToString(&usWithDeclaration, 1)));
  EXPECT_EQ(usAlone.StdString(), "<a name=\"key\">K&amp;1</a>");
  // The declaration is followed by exactly one line feed and then by the same text as without it.
  // The entity &amp; in the source comes back as &amp; in both forms, so parsing and writing
  // together neither drop nor double the escape.
  EXPECT_EQ(usWithDeclaration.StdString(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + usAlone.StdString());
}

// ---- String ----

TEST_F(NodeAttributeViewTest, StringValuesArePlainTextInTheDomAndEscapedOnceWhenWritten) {
  // Four kinds of content are covered: no child at all, one text node, a CDATA section, and a
  // comment followed by text. The comment's own words must not become part of the value, which is
  // why the last one reads as "after".
  CATIDOMElement_var spNode = Parse(
      "<o><a name=\"empty\"/><a name=\"text\">old</a><a name=\"cdata\"><![CDATA[x<y]]></a>"
      "<a name=\"commented\"><!-- c -->after</a></o>");
  std::vector<CATIDOMElement_var> elements = Children(spNode, "a");
  ASSERT_EQ(elements.size(), 4u);
  QKTStringAttr empty(&elements[0]), text(&elements[1]), cdata(&elements[2]), commented(&elements[3]);
  EXPECT_EQ(Value(empty), "");
  EXPECT_EQ(Value(text), "old");
  EXPECT_EQ(Value(cdata), "x<y");
  EXPECT_EQ(Value(commented), "after");
  EXPECT_EQ(commented.ToString().StdString(), "after");

  // Markup characters and characters beyond Latin-1 go in and come out unchanged.
  const std::string value = "A&B <C> \"D\" &amp; \xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD";
  // The value contains the five characters &amp; as plain text. They must come back as they are; a
  // setter that escaped or a getter that unescaped would change them. The loop covers an element
  // without a text node as well as one that already has text to be replaced.
  for (QKTStringAttr* pView : {&empty, &text}) {
    ASSERT_TRUE(SUCCEEDED(pView->SetValue(CATUnicodeString(value))));
    EXPECT_EQ(Value(*pView), value);
  }
  EXPECT_EQ(CharData(elements[0]), value);
  // The empty element got one text node; the other kept its single text node.
  std::string written = Written(spNode);
  // Writing escapes each markup character once: & becomes &amp;, < becomes &lt;, > becomes &gt;,
  // and the literal &amp; becomes &amp;amp;. Double quotes stay as they are inside element text,
  // and the characters beyond ASCII are written as their UTF-8 bytes.
  EXPECT_NE(written.find("<a name=\"empty\">A&amp;B &lt;C&gt; \"D\" &amp;amp; \xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD</a>"),
            std::string::npos)
      << written;

  // The written document parses back to the same values.
  CATIDOMElement_var spAgain = Parse(written);
  std::vector<CATIDOMElement_var> again = Children(spAgain, "a");
  ASSERT_EQ(again.size(), 4u);
  EXPECT_EQ(Value(QKTStringAttr(&again[0])), value);
  EXPECT_EQ(Value(QKTStringAttr(&again[1])), value);
}

// ---- Simple list ----

TEST_F(NodeAttributeViewTest, SimpleListReplacesItsValueChildrenAndKeepsOtherChildren) {
  CATIDOMElement_var spNode =
      Parse("<o><a name=\"Materials\" type=\"GenericSimpleList\"><v>old1</v><x>keep</x><v>old2</v></a></o>");
  CATIDOMElement_var spElement = Child(spNode, "a");
  QKTSimpleListAttr list(&spElement);
  ASSERT_TRUE(list.IsValid());
  CATListValCATUnicodeString values;
  ASSERT_TRUE(SUCCEEDED(list.GetValues(&values)));
  EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"old1", "old2"}));

  ASSERT_TRUE(SUCCEEDED(list.SetValues(List({"a&b", "", "c<d"}))));
  // The two old "v" children are removed and the new ones are appended at the end, so "x", which
  // used to stand between them, is now first. The empty text still gets its own "v" element,
  // because dropping it would shift the index of "c<d".
  EXPECT_EQ(Written(spElement),
            "<a name=\"Materials\" type=\"GenericSimpleList\"><x>keep</x><v>a&amp;b</v><v/><v>c&lt;d</v></a>");
  int size = 0;
  ASSERT_TRUE(SUCCEEDED(list.GetSize(&size)));
  EXPECT_EQ(size, 3);
  CATUnicodeString usValue;
  // Indexes count from 1, as in the CAA lists. Index 2 is the empty "v" written above, so setting
  // it also shows that a value without a text node can be filled in.
  ASSERT_TRUE(SUCCEEDED(list.GetValue(1, &usValue)));
  EXPECT_EQ(usValue.StdString(), "a&b");
  ASSERT_TRUE(SUCCEEDED(list.SetValue(2, "filled")));
  ASSERT_TRUE(SUCCEEDED(list.GetValue(2, &usValue)));
  EXPECT_EQ(usValue.StdString(), "filled");

  // Both bounds are checked and nothing changes.
  const std::string before = Written(spElement);
  // The list holds three values, so 0 and 4 are the nearest indexes outside the range. Getter and
  // setter are both tried, and the element's text is compared afterwards to show that a refused
  // SetValue left it alone.
  ExpectAssertion(list.GetValue(0, &usValue), "Index >= 1");
  ExpectAssertion(list.GetValue(4, &usValue), "Index <= ValueNodes.Size()");
  ExpectAssertion(list.SetValue(0, "x"), "Index >= 1");
  ExpectAssertion(list.SetValue(4, "x"), "Index <= ValueNodes.Size()");
  EXPECT_EQ(Written(spElement), before);

  ASSERT_TRUE(SUCCEEDED(list.SetValues(CATListValCATUnicodeString())));
  ASSERT_TRUE(SUCCEEDED(list.GetSize(&size)));
  EXPECT_EQ(size, 0);
  // The list still holds "old1" and "old2" from the first read, and "stale" is added to it. A size
  // of 0 after the call shows that GetValues empties the caller's list before filling it, even
  // when there is nothing to fill in.
  values.Append("stale");
  ASSERT_TRUE(SUCCEEDED(list.GetValues(&values)));
  EXPECT_EQ(values.Size(), 0);
}

TEST_F(NodeAttributeViewTest, SimpleListToStringPutsABlankOnlyBeforeNonEmptyLaterValues) {
  CATIDOMElement_var spNode = Parse("<o><a name=\"l\" type=\"GenericSimpleList\"/></o>");
  CATIDOMElement_var spElement = Child(spNode, "a");
  QKTSimpleListAttr list(&spElement);
  // The blank depends on the position and on the value itself, not on what was written before. For
  // "a", "", "b" the middle value adds nothing and "b" adds " b", giving "a b". For "", "b" the
  // result is " b" with a leading blank. The text therefore cannot be split back into the original
  // values.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"a", "", "b"}, "a b"}, {{"", "b"}, " b"}, {{"a", ""}, "a"}, {{}, ""}};
  for (const auto& c : cases) {
    ASSERT_TRUE(SUCCEEDED(list.SetValues(List(c.first))));
    EXPECT_EQ(list.ToString().StdString(), c.second);
  }
}

// ---- Name/value list ----

TEST_F(NodeAttributeViewTest, NameValueEntriesAreFoundByTheirPlainNames) {
  CATIDOMElement_var spNode = Parse(
      "<o><a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsEditAllowed\">true</v>"
      "<v name=\"R&amp;D\" unit=\"mm\">x</v><v name=\"Empty\"/></a></o>");
  CATIDOMElement_var spElement = Child(spNode, "a");
  QKTNameValueListAttr info(&spElement);
  ASSERT_TRUE(info.IsValid());

  CATListValCATUnicodeString names, values;
  ASSERT_TRUE(SUCCEEDED(info.GetNamesAndValues(&names, &values)));
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"QktIsEditAllowed", "R&D", "Empty"}));
  EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"true", "x", ""}));
  // The list already holds three names from the call before and is passed in again uncleared.
  // Three names afterwards, not six, show that GetNvNames replaces the content.
  ASSERT_TRUE(SUCCEEDED(info.GetNvNames(&names)));
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"QktIsEditAllowed", "R&D", "Empty"}));

  // The starting value 9 is neither of the two answers, so a call that forgot to write its output
  // would be noticed. The second question differs just in case and gets 0 with a successful
  // HRESULT: a missing name is an answer here, not a failure.
  unsigned char bDefined = 9;
  ASSERT_TRUE(SUCCEEDED(info.NvValueIsDefined("R&D", &bDefined)));
  EXPECT_EQ(bDefined, 1);
  ASSERT_TRUE(SUCCEEDED(info.NvValueIsDefined("r&d", &bDefined)));
  EXPECT_EQ(bDefined, 0);

  CATUnicodeString usValue;
  ASSERT_TRUE(SUCCEEDED(info.GetNvValue("R&D", &usValue)));
  EXPECT_EQ(usValue.StdString(), "x");
  // An entry that exists without text succeeds with an empty value. This has to stay distinct from
  // a missing entry, which fails.
  ASSERT_TRUE(SUCCEEDED(info.GetNvValue("Empty", &usValue)));
  EXPECT_EQ(usValue.StdString(), "");
  // A name without an entry fails; NvValueIsDefined is the way to ask.
  EXPECT_TRUE(FAILED(info.GetNvValue("Missing", &usValue)));

  // Further XML attributes of an entry: present, absent (plain failure), missing entry (error).
  CATUnicodeString usUnit("untouched");
  ASSERT_TRUE(SUCCEEDED(info.GetNvEntryXmlAttrVal("R&D", "unit", &usUnit)));
  EXPECT_EQ(usUnit.StdString(), "mm");
  usUnit = "untouched";
  // The entry exists but has no "unit" attribute. That is a failed HRESULT without any attached
  // message, so callers can treat it as an ordinary "not there". A missing entry, checked next,
  // does carry a message id. Neither case may touch the output text, which is why it is reset
  // after it held "mm".
  HRESULT hr = info.GetNvEntryXmlAttrVal("Empty", "unit", &usUnit);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(AttachedMessageId(hr), "");
  EXPECT_EQ(usUnit.StdString(), "untouched");
  hr = info.GetNvEntryXmlAttrVal("Missing", "unit", &usUnit);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_EQ(usUnit.StdString(), "untouched");
}

TEST_F(NodeAttributeViewTest, SetNvValueAppendsOnceThenReplaces) {
  CATIDOMElement_var spNode = Parse("<o><a name=\"QktInfo\" type=\"GenericNameValueList\"><x/></a></o>");
  CATIDOMElement_var spElement = Child(spNode, "a");
  QKTNameValueListAttr info(&spElement);
  // The first call finds no entry named "A<B" and appends one after the existing "x" child. The
  // second finds it and replaces its text, so one entry remains. Names are matched in their plain
  // form, although the file holds A&lt;B.
  ASSERT_TRUE(SUCCEEDED(info.SetNvValue("A<B", "1&2")));
  ASSERT_TRUE(SUCCEEDED(info.SetNvValue("A<B", "3\"4")));
  ASSERT_TRUE(SUCCEEDED(info.SetNvValue("CatiaPartNumber", "")));
  EXPECT_EQ(Written(spElement),
            "<a name=\"QktInfo\" type=\"GenericNameValueList\"><x/><v name=\"A&lt;B\">3\"4</v>"
            "<v name=\"CatiaPartNumber\"/></a>");
  CATUnicodeString usValue;
  ASSERT_TRUE(SUCCEEDED(info.GetNvValue("A<B", &usValue)));
  EXPECT_EQ(usValue.StdString(), "3\"4");
}

TEST_F(NodeAttributeViewTest, DuplicateNamesAreWrittenButRefusedBySetNvValue) {
  // The trace level has to be raised before the calls, since the end of the test looks in the
  // output for what GetNvValue reports about the duplicate.
  StartLevel("ON");
  CATIDOMElement_var spNode = Parse("<o><a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"old\">o</v></a></o>");
  CATIDOMElement_var spElement = Child(spNode, "a");
  QKTNameValueListAttr info(&spElement);

  // Lists of different sizes change nothing.
  ExpectAssertion(info.SetNamesAndValues(List({"a", "b"}), List({"1"})), "Names.Size() == Values.Size()");
  CATListValCATUnicodeString names, values;
  ASSERT_TRUE(SUCCEEDED(info.GetNamesAndValues(&names, &values)));
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"old"}));

  // This call replaces the whole content, so "old" disappears, and it does not check for repeated
  // names: "dup" is written twice and the order is kept.
  ASSERT_TRUE(SUCCEEDED(info.SetNamesAndValues(List({"dup", "other", "dup"}), List({"first", "o", "second"}))));
  ASSERT_TRUE(SUCCEEDED(info.GetNamesAndValues(&names, &values)));
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"dup", "other", "dup"}));
  EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"first", "o", "second"}));

  const std::string before = Written(spElement);
  // With two entries named "dup" the setter cannot tell which one is meant, so it refuses the call
  // before changing anything.
  ExpectAssertion(info.SetNvValue("dup", "x"), "NameValueNodes.Size() <= 1");
  EXPECT_EQ(Written(spElement), before);
  Clear();
  CATUnicodeString usValue;
  // Reading is more tolerant than writing: with two matches GetNvValue succeeds, returns the first
  // in document order and reports the count of 2 in the trace output.
  ASSERT_TRUE(SUCCEEDED(info.GetNvValue("dup", &usValue)));
  EXPECT_EQ(usValue.StdString(), "first");
  EXPECT_NE(Output().find("QKTNameValueListAttr::GetNvValue -> NameValueNodes.Size() == 2"), std::string::npos);
}

// ---- Table ----

TEST_F(NodeAttributeViewTest, TableCellsAreAddressedByColumnThenRow) {
  // The column count is the number of cells with row "0", here 3, and the row count is all cells
  // divided by it, 6 / 3 = 2. The fifth cell is escaped twice in the source, so its parsed text is
  // the five characters &amp;.
  CATIDOMElement_var spNode = Parse(
      "<o><a name=\"Bom\" type=\"GenericTable\"><v row=\"0\">a</v><v row=\"0\">b</v><v row=\"0\">c</v>"
      "<v row=\"1\">d</v><v row=\"1\">&amp;amp;</v><v row=\"1\">f</v></a></o>");
  CATIDOMElement_var spElement = Child(spNode, "a");
  QKTTableAttr table(&spElement);
  int columns = 0, rows = 0;
  ASSERT_TRUE(SUCCEEDED(table.GetNumberOfColumns(&columns)));
  ASSERT_TRUE(SUCCEEDED(table.GetNumberOfRows(&rows)));
  EXPECT_EQ(columns, 3);
  EXPECT_EQ(rows, 2);
  CATUnicodeString usCell;
  // Both indexes count from 0, unlike those of the simple list, and the column comes first. Column
  // 2 of row 1 is the last cell, "f". Swapped arguments would ask for row 2, which this table does
  // not have.
  ASSERT_TRUE(SUCCEEDED(table.GetValue(2, 1, &usCell)));
  EXPECT_EQ(usCell.StdString(), "f");
  // Cell texts are read unchanged.
  ASSERT_TRUE(SUCCEEDED(table.GetValue(1, 1, &usCell)));
  EXPECT_EQ(usCell.StdString(), "&amp;");
  ASSERT_TRUE(SUCCEEDED(table.SetValue(0, 1, "D<")));
  ASSERT_TRUE(SUCCEEDED(table.GetValue(0, 1, &usCell)));
  EXPECT_EQ(usCell.StdString(), "D<");

  // Each call breaks exactly one bound, so the reported condition shows which check caught it.
  // Column 3 and row 2 are the first indexes past the end of a table with 3 columns and 2 rows.
  ExpectAssertion(table.GetValue(3, 0, &usCell), "Column < NumberOfColumns");
  ExpectAssertion(table.GetValue(-1, 0, &usCell), "Column >= 0");
  ExpectAssertion(table.GetValue(0, 2, &usCell), "Row < NumberOfRows");
  ExpectAssertion(table.SetValue(0, -1, "x"), "Row >= 0");

  // Copies carry the counts.
  QKTTableAttr copy(table);
  ASSERT_TRUE(SUCCEEDED(copy.GetValue(0, 0, &usCell)));
  EXPECT_EQ(usCell.StdString(), "a");
}

TEST_F(NodeAttributeViewTest, MalformedTablesFailInsteadOfReadingWrongCells) {
  // The three tables break the rectangular shape in different ways: a total that does not divide
  // evenly, a total that divides although the rows differ in length, and no row "0" to take the
  // column count from.
  CATIDOMElement_var spNode = Parse(
      "<o>"
      "<a name=\"uneven\" type=\"GenericTable\"><v row=\"0\">a</v><v row=\"0\">b</v><v row=\"1\">c</v>"
      "<v row=\"1\">d</v><v row=\"1\">e</v></a>"
      "<a name=\"short\" type=\"GenericTable\"><v row=\"0\">a</v><v row=\"0\">b</v><v row=\"1\">c</v>"
      "<v row=\"2\">d</v><v row=\"2\">e</v><v row=\"2\">f</v></a>"
      "<a name=\"headless\" type=\"GenericTable\"><v row=\"1\">a</v></a>"
      "</o>");
  std::vector<CATIDOMElement_var> elements = Children(spNode, "a");
  ASSERT_EQ(elements.size(), 3u);
  QKTTableAttr uneven(&elements[0]), shortRow(&elements[1]), headless(&elements[2]);

  // Five cells over two columns: no row count, and it is counted again on the next call.
  int rows = -5;
  ExpectAssertion(uneven.GetNumberOfRows(&rows), "Remainder == 0");
  ExpectAssertion(uneven.GetNumberOfRows(&rows), "Remainder == 0");
  CATUnicodeString usCell("untouched");
  // Cell (0, 0) exists in the XML, but a read needs the row count for its bounds check, so a table
  // whose count fails refuses its good cells too.
  EXPECT_TRUE(FAILED(uneven.GetValue(0, 0, &usCell)));

  // Six cells, two columns, three rows, but row 1 has one cell: its second column fails.
  ASSERT_TRUE(SUCCEEDED(shortRow.GetNumberOfRows(&rows)));
  // The rows hold 2, 1 and 3 cells. Their sum of 6 divides by the 2 columns without remainder, so
  // the count alone does not reveal the uneven shape.
  EXPECT_EQ(rows, 3);
  ASSERT_TRUE(SUCCEEDED(shortRow.GetValue(0, 1, &usCell)));
  EXPECT_EQ(usCell.StdString(), "c");
  usCell = "untouched";
  // Row 1 holds just "c". Counting cells from the start would give 1 * 2 + 1 = 3 and return "d",
  // which belongs to row 2. Looking only at the cells marked with that row makes the gap visible,
  // and the call fails with the output unchanged.
  ExpectAssertion(shortRow.GetValue(1, 1, &usCell), "Column < CellsOfRow.Size()");
  EXPECT_EQ(usCell.StdString(), "untouched");
  ExpectAssertion(shortRow.SetValue(1, 1, "x"), "Column < CellsOfRow.Size()");

  // No cell of row "0": no columns, no rows, no cell.
  int columns = -5;
  ASSERT_TRUE(SUCCEEDED(headless.GetNumberOfColumns(&columns)));
  // There is one cell but no column, so the division by the column count cannot be made. The
  // answer is a successful 0, unlike the uneven table, where the call fails.
  ASSERT_TRUE(SUCCEEDED(headless.GetNumberOfRows(&rows)));
  EXPECT_EQ(columns, 0);
  EXPECT_EQ(rows, 0);
  // Column 0 and row 0 are both out of range in an empty table. The message names the column,
  // which shows that it is checked before the row.
  ExpectAssertion(headless.GetValue(0, 0, &usCell), "Column < NumberOfColumns");
}

// ---- Object ----

TEST_F(NodeAttributeViewTest, ObjectViewIsValidOnlyWhenTheNodeTakesTheElement) {
  CATIDOMElement_var spNode = Parse("<o><a name=\"Owner\" type=\"GenericObject\"><o><a name=\"key\">K</a></o></a></o>");
  // An object attribute is the inner "o" element, while its name sits on the "a" element around
  // it. The view is given the inner one and reads "Owner" from the parent, which is why it needs
  // an element as parent.
  CATIDOMElement_var spObjectElement = Child(Child(spNode, "a"), "o");
  ASSERT_NE(spObjectElement, NULL_var);

  CATBaseUnknown_var spObject = TSTObjectNode::Create(false);
  QKTObjectAttr view(&spObjectElement, &spObject);
  ASSERT_TRUE(view.IsValid());
  CATUnicodeString usName;
  ASSERT_TRUE(SUCCEEDED(view.GetName(&usName)));
  EXPECT_EQ(usName.StdString(), "Owner");
  EXPECT_TRUE(view.GetObject() == spObject);
  // Building this handler from the object queries it for QKTINodeAttributes, which leads to the
  // test extension. Its GetXmlElement then shows that constructing the view passed the object
  // element on to the node.
  QKTINodeAttributes_var spINodeAttributes(view.GetObject());
  CATIDOMElement_var spTaken;
  ASSERT_TRUE(SUCCEEDED(spINodeAttributes->GetXmlElement(&spTaken)));
  EXPECT_TRUE(CATBaseUnknown_var(spTaken) == CATBaseUnknown_var(spObjectElement));
  QKTObjectAttr copy(view);
  EXPECT_TRUE(copy.GetObject() == spObject);
  EXPECT_TRUE(copy == view);

  // A node that refuses the element, an object that is no node, an element without an element
  // parent: invalid views.
  CATBaseUnknown_var spRefusing = TSTObjectNode::Create(true);
  // The DOM document serves as an object that does not offer the node interface. The root "o" is
  // used for the third case because its parent is the document and not an element; its node would
  // accept elements, so the refusal has to come from the missing parent.
  CATBaseUnknown_var spNoNode = m_spDocument;
  CATIDOMElement_var spRoot = spNode;
  QKTObjectAttr refused(&spObjectElement, &spRefusing);
  QKTObjectAttr noNode(&spObjectElement, &spNoNode);
  QKTObjectAttr noParent(&spRoot, &spObject);
  for (QKTObjectAttr* pView : {&refused, &noNode, &noParent}) {
    EXPECT_FALSE(pView->IsValid());
    ExpectAssertion(pView->GetName(&usName), "m_bIsValid");
  }
  // An invalid view still hands out the object it was given, so having an object does not prove
  // that the view is usable.
  EXPECT_TRUE(refused.GetObject() == spRefusing);
}

// ---- Views over a node's store ----

// What a sequence of reads and edits through a view answered: each value read, "fail" for a
// refused call.
class StoreViewTranscript {
 public:
  // A failed call adds only "[fail]" and ignores the value passed along. A success with "3"
  // followed by a failure gives "[3][fail]".
  void Add(HRESULT hr, const std::string& iValue = "") { m_Text += SUCCEEDED(hr) ? "[" + iValue + "]" : "[fail]"; }
  void Add(HRESULT hr, const CATListValCATUnicodeString& iValues) {
    // The values are joined with "|" and empty ones keep their place, so "p", "", "<q>" becomes
    // "p||<q>". A lost or added empty value therefore changes the transcript.
    std::string joined;
    for (int i = 1; i <= iValues.Size(); ++i) joined += (i > 1 ? "|" : "") + iValues[i].StdString();
    Add(hr, joined);
  }
  const std::string& Text() const { return m_Text; }

 private:
  std::string m_Text;
};

// A view over the store a node keeps answers and writes exactly as a view over the element the
// store was read from, edits included: the same values, the same refusals, the same written text
// (escapes, CDATA sections, white space between children, further XML attributes in their order).
TEST_F(NodeAttributeViewTest, ViewsOverAStoreAnswerAndWriteAsViewsOverTheElement) {
  using Exercise = std::function<void(QKTNodeAttr*, StoreViewTranscript&)>;
  // Each exercise casts the base view to one concrete class without a check. That is correct only
  // while the rows below pair it with the kind letter that makes the same class.
  const Exercise onString = [](QKTNodeAttr* pView, StoreViewTranscript& oT) {
    QKTStringAttr* p = static_cast<QKTStringAttr*>(pView);
    CATUnicodeString usValue;
    oT.Add(p->GetValue(&usValue), usValue.StdString());
    oT.Add(p->SetValue("A&B <1> \"q\" 'p'\n"));
    oT.Add(p->GetValue(&usValue), usValue.StdString());
  };
  const Exercise onList = [](QKTNodeAttr* pView, StoreViewTranscript& oT) {
    QKTSimpleListAttr* p = static_cast<QKTSimpleListAttr*>(pView);
    CATListValCATUnicodeString Values;
    CATUnicodeString usValue;
    int size = -1;
    oT.Add(p->GetValues(&Values), Values);
    oT.Add(p->GetSize(&size), std::to_string(size));
    oT.Add(p->GetValue(2, &usValue), usValue.StdString());
    // Index 9 lies past the end of each list in the rows below, so this is a refusal in both. For
    // the empty list index 2 and the SetValue at index 1 are refused as well, and only the later
    // SetValues gives it content.
    oT.Add(p->GetValue(9, &usValue), usValue.StdString());
    oT.Add(p->SetValue(1, "x&y"));
    oT.Add(p->GetValue(1, &usValue), usValue.StdString());
    CATUnicodeString usShown = p->ToString();
    oT.Add(S_OK, usShown.StdString());
    oT.Add(p->SetValues(List({"p", "", "<q>"})));
    oT.Add(p->GetValues(&Values), Values);
  };
  const Exercise onNameValues = [](QKTNodeAttr* pView, StoreViewTranscript& oT) {
    QKTNameValueListAttr* p = static_cast<QKTNameValueListAttr*>(pView);
    CATListValCATUnicodeString Names, Values;
    CATUnicodeString usValue;
    unsigned char bDefined = 9;
    oT.Add(p->GetNamesAndValues(&Names, &Values), Names);
    oT.Add(S_OK, Values);
    oT.Add(p->GetNvNames(&Names), Names);
    oT.Add(p->NvValueIsDefined("b", &bDefined), std::to_string(bDefined));
    oT.Add(p->NvValueIsDefined("zz", &bDefined), std::to_string(bDefined));
    oT.Add(p->GetNvValue("a", &usValue), usValue.StdString());
    oT.Add(p->GetNvValue("zz", &usValue), usValue.StdString());
    usValue = "untouched";
    oT.Add(p->GetNvEntryXmlAttrVal("a", "unit", &usValue), usValue.StdString());
    oT.Add(p->GetNvEntryXmlAttrVal("b", "unit", &usValue), usValue.StdString());
    // A failed call leaves no value in the transcript, so the text is recorded once more by
    // itself. This shows whether the lookup of the missing "unit" on "b" changed the output.
    oT.Add(S_OK, usValue.StdString());
    oT.Add(p->SetNvValue("a", "9 & 10"));
    oT.Add(p->SetNvValue("new", "n<"));
    // The input has two entries named "d", so this is the refused edit among the three, while "a"
    // is replaced and "new" is appended.
    oT.Add(p->SetNvValue("d", "twice"));
    oT.Add(p->GetNamesAndValues(&Names, &Values), Values);
    std::string written;
    CATUnicodeString usXml;
    oT.Add(p->WriteXmlToString(&usXml, 1), usXml.StdString());
    oT.Add(p->SetNamesAndValues(List({"k1", "k\"2"}), List({"v1", ""})));
    oT.Add(p->GetNamesAndValues(&Names, &Values), Names);
  };
  const Exercise onTable = [](QKTNodeAttr* pView, StoreViewTranscript& oT) {
    QKTTableAttr* p = static_cast<QKTTableAttr*>(pView);
    int columns = -1, rows = -1;
    CATUnicodeString usCell;
    oT.Add(p->GetNumberOfColumns(&columns), std::to_string(columns));
    oT.Add(p->GetNumberOfRows(&rows), std::to_string(rows));
    oT.Add(p->GetValue(1, 1, &usCell), usCell.StdString());
    // Both tables have two columns, so column 2 is refused in each. The calls around it differ:
    // (1, 1) is "c2" in the regular table and refused in the one with a short row, while (1, 2) is
    // past the regular table's two rows but reads "d2" in the other.
    oT.Add(p->GetValue(2, 0, &usCell), usCell.StdString());
    oT.Add(p->GetValue(1, 2, &usCell), usCell.StdString());
    oT.Add(p->SetValue(0, 1, "z&"));
    oT.Add(p->GetValue(0, 1, &usCell), usCell.StdString());
  };
  // One case: the XML, the letter that tells make which view class to build, and the exercise that
  // casts to that class. The exercise is held as a pointer to one of the local functions above, so
  // those have to outlive the rows.
  struct Row {
    const char* name;
    const char* xml;  // the node with one attribute
    char kind;        // s, l, n or t
    const Exercise* exercise;
  };
  const std::vector<Row> rows = {
      {"string", "<o><a name=\"S\" extra=\"1\">old &amp; &lt;x&gt;</a></o>", 's', &onString},
      {"empty string", "<o><a name=\"S\"/></o>", 's', &onString},
      {"string in CDATA", "<o><a name=\"S\" type=\"GenericString\"><![CDATA[<raw> & ]]></a></o>", 's', &onString},
      {"list with white space",
       "<o><a type=\"GenericSimpleList\" name=\"L\">\n  <v>1</v>\n  <v>two &amp; 2</v>\n  <v/>\n</a></o>", 'l', &onList},
      {"empty list", "<o><a name=\"L\" type=\"GenericSimpleList\"></a></o>", 'l', &onList},
      {"name/value list",
       "<o><a name=\"N\" type=\"GenericNameValueList\"><v name=\"a\" unit=\"mm\" z=\"&quot;\">3</v>"
       "<v name=\"b\">x&lt;y</v><x>not an entry</x><v name=\"d\">1</v><v name=\"d\">2</v><v>nameless</v></a></o>",
       'n', &onNameValues},
      {"table", "<o><a name=\"T\" type=\"GenericTable\"><v row=\"0\">h1</v><v row=\"0\">h2</v><v row=\"1\">c1</v>"
                "<v row=\"1\">c2</v></a></o>",
       't', &onTable},
      {"table with a short row", "<o><a name=\"T\" type=\"GenericTable\"><v row=\"0\">h1</v><v row=\"0\">h2</v>"
                                 "<v row=\"1\">c1</v><v row=\"2\">d1</v><v row=\"2\">d2</v><v row=\"2\">d3</v></a></o>",
       't', &onTable},
  };
  // Builds the same view class over either source. A non-null store wins and the element pointer
  // is then not used; with a null store the element is used. Any letter other than s, l and n ends
  // up as a table view, so a new kind needs its own case.
  const auto make = [](char iKind, CATIDOMElement_var* pspElement, QKTXmlTree* pStored) -> std::unique_ptr<QKTNodeAttr> {
    switch (iKind) {
      case 's':
        return pStored ? std::unique_ptr<QKTNodeAttr>(new QKTStringAttr(QKTStoredAttr{pStored}))
                       : std::unique_ptr<QKTNodeAttr>(new QKTStringAttr(pspElement));
      case 'l':
        return pStored ? std::unique_ptr<QKTNodeAttr>(new QKTSimpleListAttr(QKTStoredAttr{pStored}))
                       : std::unique_ptr<QKTNodeAttr>(new QKTSimpleListAttr(pspElement));
      case 'n':
        return pStored ? std::unique_ptr<QKTNodeAttr>(new QKTNameValueListAttr(QKTStoredAttr{pStored}))
                       : std::unique_ptr<QKTNodeAttr>(new QKTNameValueListAttr(pspElement));
      default:
        return pStored ? std::unique_ptr<QKTNodeAttr>(new QKTTableAttr(QKTStoredAttr{pStored}))
                       : std::unique_ptr<QKTNodeAttr>(new QKTTableAttr(pspElement));
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATIDOMElement_var spAttr = Child(Parse(row.xml), "a");
    // A failed ASSERT leaves the whole test and not just this round of the loop, so the rows after
    // it are not run. The trace above names the row in the failure message.
    ASSERT_NE(spAttr, NULL_var);
    // The view over the store gets a raw pointer and the tree stays owned here. It is declared
    // before the views so that it is destroyed after them.
    std::unique_ptr<QKTXmlTree> pStored;
    // The store is read before the first edit, so both views start from the same content. From
    // here on each is edited separately with the same calls.
    ASSERT_TRUE(SUCCEEDED(QKTXmlTree::Read(spAttr, &pStored)));
    std::unique_ptr<QKTNodeAttr> pOverElement = make(row.kind, &spAttr, nullptr);
    std::unique_ptr<QKTNodeAttr> pOverStore = make(row.kind, nullptr, pStored.get());
    ASSERT_TRUE(pOverElement->IsValid());
    ASSERT_TRUE(pOverStore->IsValid());
    // Equality and hash rest on the name, so they must agree between a view over an element and
    // one over a store.
    EXPECT_TRUE(*pOverElement == *pOverStore);
    EXPECT_EQ(pOverElement->GetHashKey(), pOverStore->GetHashKey());

    CATUnicodeString usBefore, usBeforeFromStore;
    ASSERT_TRUE(SUCCEEDED(pOverElement->WriteXmlToString(&usBefore, 0)));
    ASSERT_TRUE(SUCCEEDED(pOverStore->WriteXmlToString(&usBeforeFromStore, 0)));
    EXPECT_EQ(usBefore.StdString(), usBeforeFromStore.StdString());

    // Each view gets its own transcript from the same exercise, and the two are compared as one
    // string. A differing value, a refusal on one side only or a changed order all show up in that
    // single check.
    StoreViewTranscript overElement, overStore;
    (*row.exercise)(pOverElement.get(), overElement);
    (*row.exercise)(pOverStore.get(), overStore);
    EXPECT_EQ(overElement.Text(), overStore.Text());

    CATUnicodeString usAfter, usAfterFromStore;
    ASSERT_TRUE(SUCCEEDED(pOverElement->WriteXmlToString(&usAfter, 1)));
    ASSERT_TRUE(SUCCEEDED(pOverStore->WriteXmlToString(&usAfterFromStore, 1)));
    EXPECT_EQ(usAfter.StdString(), usAfterFromStore.StdString());
    EXPECT_NE(usBefore.StdString(), usAfter.StdString());  // the edits show in the text

    // The element a store view hands out is built from the store: it writes the same text.
    CATIDOMElement_var spBuilt;
    ASSERT_TRUE(SUCCEEDED(pOverStore->GetXmlElement(&spBuilt)));
    CATUnicodeString usBuilt;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::WriteElementToString(spBuilt, &usBuilt)));
    CATUnicodeString usElement;
    // The element was edited through its own view in the exercise, so this compares the two edited
    // states and not the XML that was first parsed.
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::WriteElementToString(spAttr, &usElement)));
    EXPECT_EQ(usElement.StdString(), usBuilt.StdString());
  }

  // A store "a" element without a name gives an invalid view.
  CATIDOMElement_var spNameless = Child(Parse("<o><a>1</a></o>"), "a");
  std::unique_ptr<QKTXmlTree> pNameless;
  ASSERT_TRUE(SUCCEEDED(QKTXmlTree::Read(spNameless, &pNameless)));
  QKTStringAttr nameless{QKTStoredAttr{pNameless.get()}};
  EXPECT_FALSE(nameless.IsValid());
  CATUnicodeString usValue;
  ExpectAssertion(nameless.GetValue(&usValue), "m_bIsValid");
}

}  // namespace
