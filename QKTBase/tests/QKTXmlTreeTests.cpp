// The compact copy of an XML element that nodes keep: what it reads, writes and changes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CATIDOMElement.h"
#include "CATUnicodeString.h"
#include "QKTHashTableAttribute.h"
#include "QKTXmlTree.h"
#include "XmlDocTestSupport.h"

namespace {

class QKTXmlTreeTest : public qkt_xml_test::XmlDocFixture {
 protected:
  std::unique_ptr<QKTXmlTree> TreeOf(const std::string& iXml) {
    std::unique_ptr<QKTXmlTree> pTree;
    EXPECT_TRUE(SUCCEEDED(QKTXmlTree::Read(Parse(iXml), &pTree))) << iXml;
    return pTree;
  }
  static std::string WrittenTree(const QKTXmlTree& iTree, QKTXmlTree::Id iElement = QKTXmlTree::kRoot) {
    CATUnicodeString usXml;
    EXPECT_TRUE(SUCCEEDED(iTree.Write(iElement, &usXml)));
    return usXml.StdString();
  }
};

TEST_F(QKTXmlTreeTest, WritesWhatTheElementWrites) {
  const std::string longText(20000, 'x');  // a length of three bytes
  const std::string longName(100, 'n');    // too long to be held as a name
  const std::vector<std::string> rows = {
      "<o/>",
      "<o><a name=\"Key\">K1</a><a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"A\">1</v><v name=\"B\"/>"
      "</a></o>",
      "<o x=\"1\" y=\"&quot;&lt;&amp;\">text &amp; more<b>in</b>tail<![CDATA[<raw> & ]]></o>",
      "<o><a name=\"D\">" + std::string(200, 'd') + "</a><a name=\"E\">" + longText + "</a></o>",
      "<o><a name=\"" + longName + "\" type=\"" + longName + "\">v</a></o>",
      "<o><a name=\"U\">\xC3\xA4\xE2\x82\xAC</a><deep><er><est k=\"v\">1</est></er></deep></o>",
      "<o><a name=\"T\" type=\"GenericTable\"><v row=\"0\">h</v><v row=\"1\">c</v></a></o>",
  };
  for (const std::string& xml : rows) {
    SCOPED_TRACE(xml.substr(0, 120));
    CATIDOMElement_var spElement = Parse(xml);
    std::unique_ptr<QKTXmlTree> pTree;
    ASSERT_TRUE(SUCCEEDED(QKTXmlTree::Read(spElement, &pTree)));
    EXPECT_EQ(Written(spElement), WrittenTree(*pTree));
  }
}

TEST_F(QKTXmlTreeTest, ObjectsAndRelationsOutsideAttributesAreLeftOut) {
  std::unique_ptr<QKTXmlTree> pTree =
      TreeOf("<o><a name=\"K\">1</a><o><a name=\"K\">2</a></o><r/><a name=\"O\"><o><a name=\"K\">3</a></o></a></o>");
  EXPECT_EQ("<o><a name=\"K\">1</a><a name=\"O\"><o><a name=\"K\">3</a></o></a></o>", WrittenTree(*pTree));
}

TEST_F(QKTXmlTreeTest, ReadsAttributesTextsAndChildren) {
  std::unique_ptr<QKTXmlTree> pTree = TreeOf(
      "<o><a name=\"N\" type=\"GenericNameValueList\"><v name=\"x\" unit=\"mm\">1</v><w/><v name=\"y\"/>"
      "<v name=\"x\">2</v></a><a name=\"S\"><![CDATA[c]]>t</a></o>");
  const QKTXmlName a = QKTXmlNameOf("a"), v = QKTXmlNameOf("v"), name = QKTXmlNameOf("name");
  const std::vector<QKTXmlTree::Id> attrs = pTree->ChildElements(QKTXmlTree::kRoot, a);
  ASSERT_EQ(2u, attrs.size());
  std::string_view value;
  ASSERT_TRUE(pTree->FindAttr(attrs[0], name, &value));
  EXPECT_EQ("N", value);
  ASSERT_TRUE(pTree->FindAttr(attrs[0], std::string_view("type"), &value));
  EXPECT_EQ("GenericNameValueList", value);
  EXPECT_FALSE(pTree->FindAttr(attrs[0], std::string_view("no such attribute name anywhere"), &value));

  EXPECT_EQ(3u, pTree->ChildElements(attrs[0], v).size());
  const std::vector<QKTXmlTree::Id> xs = pTree->ChildElements(attrs[0], v, name, "x");
  ASSERT_EQ(2u, xs.size());
  std::string data;
  EXPECT_TRUE(pTree->GetCharData(xs[1], &data));
  EXPECT_EQ("2", data);
  ASSERT_TRUE(pTree->FindAttr(xs[0], std::string_view("unit"), &value));
  EXPECT_EQ("mm", value);
  const std::vector<QKTXmlTree::Id> ys = pTree->ChildElements(attrs[0], v, name, "y");
  ASSERT_EQ(1u, ys.size());
  EXPECT_FALSE(pTree->GetCharData(ys[0], &data));
  EXPECT_EQ("", data);
  // The first character data is the CDATA section.
  EXPECT_TRUE(pTree->GetCharData(attrs[1], &data));
  EXPECT_EQ("c", data);

  std::vector<QKTXmlTree::Id> found;
  pTree->Descendants(QKTXmlTree::kRoot, v, &found);
  EXPECT_EQ(xs[0], found.front());
  EXPECT_EQ(3u, found.size());
}

// Every edit leaves the other elements where they were: the indexes a caller holds keep
// reading the same elements.
TEST_F(QKTXmlTreeTest, EditsKeepTheIndexesOfTheOtherElements) {
  std::unique_ptr<QKTXmlTree> pTree =
      TreeOf("<o><a name=\"L\" type=\"GenericSimpleList\"><v>1</v><x>keep</x><v>2</v></a><a name=\"S\"/></o>");
  const QKTXmlName a = QKTXmlNameOf("a"), v = QKTXmlNameOf("v"), name = QKTXmlNameOf("name");
  const std::vector<QKTXmlTree::Id> attrs = pTree->ChildElements(QKTXmlTree::kRoot, a);
  ASSERT_EQ(2u, attrs.size());
  const QKTXmlTree::Id list = attrs[0], string = attrs[1];

  pTree->SetCharData(string, "first text");
  pTree->SetAttr(string, QKTXmlNameOf("unit"), "mm");
  pTree->SetAttr(string, name, "S2");
  pTree->RemoveChildElements(list, v);
  pTree->AppendTextElement(list, v, 0, "", "3");
  pTree->AppendTextElement(list, v, 0, "", "");
  pTree->SetCharData(list, "tail");
  const QKTXmlTree::Id added = pTree->AppendTextElement(QKTXmlTree::kRoot, a, name, "New", "n");

  EXPECT_EQ(
      "<o><a name=\"L\" type=\"GenericSimpleList\"><x>keep</x><v>3</v><v/>tail</a>"
      "<a name=\"S2\" unit=\"mm\">first text</a><a name=\"New\">n</a></o>",
      WrittenTree(*pTree));
  EXPECT_EQ("<a name=\"S2\" unit=\"mm\">first text</a>", WrittenTree(*pTree, string));
  EXPECT_EQ("<a name=\"New\">n</a>", WrittenTree(*pTree, added));
  EXPECT_EQ((std::vector<QKTXmlTree::Id>{list, string, added}), pTree->ChildElements(QKTXmlTree::kRoot, a));
}

// Values set again and again, lists filled again and again: the tree keeps the size of what it
// holds, not of its history.
TEST_F(QKTXmlTreeTest, RepeatedEditsDoNotGrowTheTree) {
  std::unique_ptr<QKTXmlTree> pTree =
      TreeOf("<o><a name=\"S\">0</a><a name=\"L\" type=\"GenericSimpleList\"><v>1</v><v>2</v></a></o>");
  const QKTXmlName a = QKTXmlNameOf("a"), v = QKTXmlNameOf("v");
  const std::vector<QKTXmlTree::Id> attrs = pTree->ChildElements(QKTXmlTree::kRoot, a);
  ASSERT_EQ(2u, attrs.size());
  const auto Round = [&](int iRound) {
    pTree->SetCharData(attrs[0], std::to_string(iRound % 10));
    pTree->RemoveChildElements(attrs[1], v);
    pTree->AppendTextElement(attrs[1], v, 0, "", "x" + std::to_string(iRound % 10));
    pTree->AppendTextElement(attrs[1], v, 0, "", "y");
  };
  Round(1);
  const size_t bytes = pTree->HeapBytes();
  for (int round = 2; round <= 500; ++round) Round(round);
  EXPECT_EQ(bytes, pTree->HeapBytes());
  EXPECT_EQ("<o><a name=\"S\">0</a><a name=\"L\" type=\"GenericSimpleList\"><v>x0</v><v>y</v></a></o>",
            WrittenTree(*pTree));
}

TEST_F(QKTXmlTreeTest, AppendsACopyOfAnotherTree) {
  std::unique_ptr<QKTXmlTree> pNode = TreeOf("<o><a name=\"K\">1</a></o>");
  std::unique_ptr<QKTXmlTree> pAttr = TreeOf("<a name=\"Q\" type=\"GenericNameValueList\"><v name=\"x\">1</v></a>");
  const QKTXmlTree::Id id = pNode->AppendTree(QKTXmlTree::kRoot, *pAttr);
  pAttr.reset();  // the copy keeps nothing of the other tree
  EXPECT_EQ("<o><a name=\"K\">1</a><a name=\"Q\" type=\"GenericNameValueList\"><v name=\"x\">1</v></a></o>",
            WrittenTree(*pNode));
  EXPECT_EQ("<a name=\"Q\" type=\"GenericNameValueList\"><v name=\"x\">1</v></a>", WrittenTree(*pNode, id));
}

TEST_F(QKTXmlTreeTest, AFailedReadLeavesAnEmptyTree) {
  std::unique_ptr<QKTXmlTree> pTree = TreeOf("<o><a name=\"K\">1</a></o>");
  EXPECT_FALSE(SUCCEEDED(pTree->Assign(CATIDOMElement_var())));
  EXPECT_TRUE(pTree->IsEmpty());
  EXPECT_EQ(0u, pTree->HeapBytes());
}

TEST_F(QKTXmlTreeTest, NamesAreHeldOnceAndLookedUpWithoutEntering) {
  const QKTXmlName id = QKTXmlNameOf("QktIsEditAllowed");
  EXPECT_NE(0u, id);
  EXPECT_EQ(id, QKTXmlNameOf(std::string("QktIsEditAllowed")));
  EXPECT_EQ(id, QKTXmlNameFind("QktIsEditAllowed"));
  EXPECT_EQ("QktIsEditAllowed", QKTXmlNameText(id));
  unsigned int hash = 0;
  hash %= CATUnicodeString("QktIsEditAllowed");
  EXPECT_EQ(hash, QKTXmlNameHash(id));
  // Names only asked for are not entered.
  EXPECT_EQ(0u, QKTXmlNameFind("a name nobody entered, asked twice"));
  EXPECT_EQ(0u, QKTXmlNameFind("a name nobody entered, asked twice"));
}

}  // namespace

namespace {

// An element appended under any parent of a tree read from the DOM: the tree writes what the
// DOM with the same element appended writes, the new element reads back at its index, and the
// tree holds exactly what a tree read from the result holds.
struct QKTXmlTreeAppendCase {
  std::string xml;
  std::string parentTag;  // the tag of the parent (the root's, or of the first element below it)
  std::string attrName;   // none when empty
  std::string attrValue;
  std::string text;
  std::string expected;
};

}  // namespace

TEST_F(QKTXmlTreeTest, AppendedElementsLandUnderTheirParentWhereverItIs) {
  const std::string longValue(300, 'w');  // a length of two bytes
  const std::vector<QKTXmlTreeAppendCase> cases = {
      {"<o/>", "o", "name", "QktActionIndex", "7", "<o><v name=\"QktActionIndex\">7</v></o>"},
      {"<o><a name=\"K\">1</a></o>", "o", "", "", "", "<o><a name=\"K\">1</a><v/></o>"},
      // The parent lies before elements that have children of their own.
      {"<o><a name=\"Q\" type=\"GenericNameValueList\"><v name=\"x\">1</v></a><a name=\"K\">k</a><b><c>t</c></b></o>",
       "a", "name", "y", "2",
       "<o><a name=\"Q\" type=\"GenericNameValueList\"><v name=\"x\">1</v><v name=\"y\">2</v></a><a name=\"K\">k</a>"
       "<b><c>t</c></b></o>"},
      // The parent is the last element, deep down; the value is a text, not a name.
      {"<o x=\"1\">t<b><c>u</c></b>tail</o>", "c", "unit", longValue, "",
       "<o x=\"1\">t<b><c>u<v unit=\"" + longValue + "\"/></c></b>tail</o>"},
      // A parent without children between elements with children; escaped texts.
      {"<o><p>1</p><e/><q k=\"&amp;\">2</q></o>", "e", "name", "a<b", "x & y",
       "<o><p>1</p><e><v name=\"a&lt;b\">x &amp; y</v></e><q k=\"&amp;\">2</q></o>"},
  };
  const QKTXmlName v = QKTXmlNameOf("v");
  for (const QKTXmlTreeAppendCase& c : cases) {
    SCOPED_TRACE(c.xml + " under " + c.parentTag);
    std::unique_ptr<QKTXmlTree> pTree = TreeOf(c.xml);
    QKTXmlTree::Id parent = QKTXmlTree::kRoot;
    if (QKTXmlNameText(pTree->Tag(QKTXmlTree::kRoot)) != c.parentTag) {
      std::vector<QKTXmlTree::Id> found;
      pTree->Descendants(QKTXmlTree::kRoot, QKTXmlNameOf(c.parentTag), &found);
      ASSERT_FALSE(found.empty());
      parent = found.front();
    }
    const QKTXmlName attrName = c.attrName.empty() ? 0 : QKTXmlNameOf(c.attrName);
    const QKTXmlTree::Id added = pTree->AppendTextElement(parent, v, attrName, c.attrValue, c.text);
    EXPECT_EQ(c.expected, WrittenTree(*pTree));

    std::unique_ptr<QKTXmlTree> pFresh = TreeOf(c.expected);
    EXPECT_EQ(pFresh->HeapBytes(), pTree->HeapBytes());
    std::string data;
    EXPECT_EQ(!c.text.empty(), pTree->GetCharData(added, &data));
    EXPECT_EQ(c.text, data);
    std::string_view value;
    EXPECT_EQ(attrName != 0, attrName != 0 && pTree->FindAttr(added, attrName, &value));
    EXPECT_EQ(c.attrValue, std::string(value));
    EXPECT_EQ(added, pTree->ChildElements(parent, v).back());
    // A later edit that repacks the tree keeps the appended element.
    pTree->SetAttr(QKTXmlTree::kRoot, QKTXmlNameOf("z"), "1");
    EXPECT_EQ(c.text, (pTree->GetCharData(added, &data), data));
  }
}

// A tree read from elements of many distinct names, prefixed names, namespace declarations and
// values beyond ASCII writes what the element writes, and its names are found by their texts.
TEST_F(QKTXmlTreeTest, ReadsManyDistinctAndPrefixedNames) {
  std::string xml = "<p:o xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:k=\"\xC3\xA4\" name=\"n\xE2\x82\xAC\">";
  for (int i = 0; i < 300; ++i)
    xml += "<t" + std::to_string(i) + " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\" type=\"T" +
           std::to_string(i) + "\">" + std::to_string(i) + "</t" + std::to_string(i) + ">";
  xml += "<p:e p:x=\"1\"/></p:o>";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    CATIDOMElement_var spElement = Parse(xml);
    std::unique_ptr<QKTXmlTree> pTree;
    ASSERT_TRUE(SUCCEEDED(QKTXmlTree::Read(spElement, &pTree)));
    EXPECT_EQ(Written(spElement), WrittenTree(*pTree));
    EXPECT_EQ("p:o", QKTXmlNameText(pTree->Tag(QKTXmlTree::kRoot)));
    std::string_view value;
    ASSERT_TRUE(pTree->FindAttr(QKTXmlTree::kRoot, std::string_view("p:k"), &value));
    EXPECT_EQ("\xC3\xA4", value);
    ASSERT_TRUE(pTree->FindAttr(QKTXmlTree::kRoot, std::string_view("xmlns:p"), &value));
    EXPECT_EQ("urn:p", value);
    for (int i : {0, 150, 299}) {
      const std::vector<QKTXmlTree::Id> found =
          pTree->ChildElements(QKTXmlTree::kRoot, QKTXmlNameOf("t" + std::to_string(i)));
      ASSERT_EQ(1u, found.size()) << i;
      ASSERT_TRUE(pTree->FindAttr(found[0], std::string_view("a" + std::to_string(i)), &value));
      EXPECT_EQ(std::to_string(i), value);
      ASSERT_TRUE(pTree->FindAttr(found[0], std::string_view("type"), &value));
      EXPECT_EQ("T" + std::to_string(i), value);
    }
  }
}

// A node's tree is held in 16-bit words while it is small and in 32-bit words once a text or
// the element count outgrows them: edits that cross the border either way, through the repacking
// path and the in-place append, keep the content, the indexes of the elements and the size a tree
// read from the same text has.
TEST_F(QKTXmlTreeTest, EditsAcrossTheWidthOfTheWordsKeepTheContent) {
  const std::string big(20000, 'x'), bigger(17000, 'y');
  std::unique_ptr<QKTXmlTree> pTree =
      TreeOf("<o><a name=\"K\">k</a><a name=\"L\" type=\"GenericSimpleList\"><v>1</v></a></o>");
  const QKTXmlName a = QKTXmlNameOf("a"), v = QKTXmlNameOf("v");
  const std::vector<QKTXmlTree::Id> attrs = pTree->ChildElements(QKTXmlTree::kRoot, a);
  ASSERT_EQ(2u, attrs.size());
  struct Step {
    const char* what;
    std::function<void()> edit;
    std::string expected;
  };
  const std::string list = "<a name=\"L\" type=\"GenericSimpleList\">";
  const std::vector<Step> steps = {
      {"a long value", [&] { pTree->SetCharData(attrs[0], big); },
       "<o><a name=\"K\">" + big + "</a>" + list + "<v>1</v></a></o>"},
      {"appended while wide", [&] { pTree->AppendTextElement(attrs[1], v, 0, "", "2"); },
       "<o><a name=\"K\">" + big + "</a>" + list + "<v>1</v><v>2</v></a></o>"},
      {"a short value again", [&] { pTree->SetCharData(attrs[0], "k"); },
       "<o><a name=\"K\">k</a>" + list + "<v>1</v><v>2</v></a></o>"},
      {"a long text appended", [&] { pTree->AppendTextElement(attrs[1], v, 0, "", bigger); },
       "<o><a name=\"K\">k</a>" + list + "<v>1</v><v>2</v><v>" + bigger + "</v></a></o>"},
      {"the long text short again", [&] { pTree->SetCharData(pTree->ChildElements(attrs[1], v).back(), "3"); },
       "<o><a name=\"K\">k</a>" + list + "<v>1</v><v>2</v><v>3</v></a></o>"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.edit();
    EXPECT_EQ(step.expected, WrittenTree(*pTree));
    EXPECT_EQ(TreeOf(step.expected)->HeapBytes(), pTree->HeapBytes());
    EXPECT_EQ(attrs, pTree->ChildElements(QKTXmlTree::kRoot, a));
    std::string_view name;
    ASSERT_TRUE(pTree->FindAttr(attrs[1], QKTXmlNameOf("name"), &name));
    EXPECT_EQ("L", name);
  }
}

// Each kind of word in the block (counts and first indexes, names, attribute values, child
// words) takes the least width its largest value needs, on its own: a tree whose words of one
// kind grow past 1 or 2 bytes while the others stay small reads and writes what the element
// holds, edits keep its content and indexes, and an edited tree holds what a tree read from the
// result holds.
TEST_F(QKTXmlTreeTest, EachKindOfWordTakesTheWidthItsValuesNeed) {
  // Names of ids past a byte and past the values' seven bits.
  for (int i = 0; i < 300; ++i) QKTXmlNameOf("wide-name-" + std::to_string(i));
  const std::string wideName = "wide-name-299";
  std::string manyElements = "<o>", manyAttributes = "<o", manyChildren = "<o>";
  for (int i = 0; i < 300; ++i) manyElements += "<e/>";
  for (int i = 0; i < 300; ++i) manyAttributes += " x" + std::to_string(i) + "=\"\"";
  for (int i = 0; i < 300; ++i) manyChildren += "t<e/>";
  manyElements += "<a name=\"K\">k</a></o>";
  manyAttributes += "><a name=\"K\">k</a></o>";
  manyChildren += "<a name=\"K\">k</a></o>";
  struct Case {
    const char* what;
    std::string xml;
  };
  const std::vector<Case> cases = {
      {"all in single bytes", "<o><a name=\"K\">k</a></o>"},
      {"a tag of a wide name", "<" + wideName + "><a name=\"K\">k</a></" + wideName + ">"},
      {"an attribute name of a wide name", "<o " + wideName + "=\"1\"><a name=\"K\">k</a></o>"},
      {"a value that is a wide name", "<o><a name=\"" + wideName + "\">k</a><a name=\"K\">k</a></o>"},
      {"texts past 64 bytes", "<o><a name=\"L\">" + std::string(70, 'l') + "</a><a name=\"K\">k</a></o>"},
      {"texts past 128 bytes", "<o u=\"" + std::string(130, 'u') + "\" w=\"w\"><a name=\"K\">k</a></o>"},
      {"texts past 256 bytes", "<o><a name=\"L\">" + std::string(300, 'l') + "</a><a name=\"K\">k</a></o>"},
      {"texts past 16 kB", "<o><a name=\"L\">" + std::string(17000, 'l') + "</a><a name=\"K\">k</a></o>"},
      {"texts past 64 kB", "<o><a name=\"L\">" + std::string(70000, 'l') + "</a><a name=\"K\">k</a></o>"},
      {"more than 256 elements", manyElements},
      {"more than 256 attributes", manyAttributes},
      {"more than 256 children", manyChildren},
  };
  const QKTXmlName a = QKTXmlNameOf("a"), v = QKTXmlNameOf("v"), name = QKTXmlNameOf("name");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CATIDOMElement_var spElement = Parse(c.xml);
    std::unique_ptr<QKTXmlTree> pTree;
    ASSERT_TRUE(SUCCEEDED(QKTXmlTree::Read(spElement, &pTree)));
    const std::string written = Written(spElement);
    EXPECT_EQ(written, WrittenTree(*pTree));
    const std::vector<QKTXmlTree::Id> attrs = pTree->ChildElements(QKTXmlTree::kRoot, a, name, "K");
    ASSERT_EQ(1u, attrs.size());
    std::string data;
    EXPECT_TRUE(pTree->GetCharData(attrs[0], &data));
    EXPECT_EQ("k", data);

    // Appended in place, then a value set through the repacking path.
    const QKTXmlTree::Id added = pTree->AppendTextElement(attrs[0], v, name, wideName, "appended");
    pTree->SetCharData(attrs[0], "k2");
    std::string expected = written;
    expected.replace(expected.find("<a name=\"K\">k</a>"), 17,
                     "<a name=\"K\">k2<v name=\"" + wideName + "\">appended</v></a>");
    EXPECT_EQ(expected, WrittenTree(*pTree));
    EXPECT_EQ(TreeOf(expected)->HeapBytes(), pTree->HeapBytes());
    EXPECT_EQ(attrs, pTree->ChildElements(QKTXmlTree::kRoot, a, name, "K"));
    std::string_view value;
    ASSERT_TRUE(pTree->FindAttr(added, name, &value));
    EXPECT_EQ(wideName, value);
    EXPECT_TRUE(pTree->GetCharData(added, &data));
    EXPECT_EQ("appended", data);
  }
}

namespace {
// The references trees hold on their embedded nodes: the count of a plain component.
ULONG QKTXmlTreeTestRefs(const CATBaseUnknown_var& ispNode) { return ispNode->GetRefCount(); }
}  // namespace

// Embedded nodes belong to their tree: they are read back at their place, travel with the
// tree's content when two trees swap, are shared by a copy appended to another tree, and are let
// go when the tree is emptied or goes.
TEST_F(QKTXmlTreeTest, EmbeddedNodesGoWithTheirTree) {
  CATBaseUnknown* pFirst = new CATBaseUnknown();
  CATBaseUnknown* pSecond = new CATBaseUnknown();
  const CATBaseUnknown_var spFirst(pFirst), spSecond(pSecond);
  pFirst->Release();
  pSecond->Release();
  const ULONG alone = QKTXmlTreeTestRefs(spFirst);
  const QKTXmlName a = QKTXmlNameOf("a");
  const auto EmbeddedOf = [&](const QKTXmlTree& iTree, QKTXmlTree::Id iElement) {
    const QKTXmlTree::Child child = iTree.ChildAt(iElement, 0);
    EXPECT_EQ(QKTXmlTree::kEmbedded, child.kind);
    return child.kind == QKTXmlTree::kEmbedded ? iTree.Embedded(child) : CATBaseUnknown_var();
  };

  std::unique_ptr<QKTXmlTree> pTree = TreeOf("<o><a name=\"O\"><o/></a><a name=\"P\"><o/></a><a name=\"K\">k</a></o>");
  std::unique_ptr<QKTXmlTree> pOther = TreeOf("<o><a name=\"Q\"><o/></a></o>");
  const std::vector<QKTXmlTree::Id> attrs = pTree->ChildElements(QKTXmlTree::kRoot, a);
  ASSERT_EQ(3u, attrs.size());
  const size_t plainBytes = pTree->HeapBytes();
  pTree->EmbedNode(attrs[0], 0, spFirst);
  pTree->EmbedNode(attrs[1], 0, spSecond);
  pOther->EmbedNode(pOther->ChildElements(QKTXmlTree::kRoot, a)[0], 0, spSecond);
  EXPECT_EQ(alone + 1, QKTXmlTreeTestRefs(spFirst));
  EXPECT_EQ(alone + 2, QKTXmlTreeTestRefs(spSecond));
  EXPECT_GT(pTree->HeapBytes(), plainBytes);  // the list of the nodes counted
  // An edit after the nodes came keeps them.
  pTree->SetCharData(attrs[2], "k2");
  EXPECT_TRUE(EmbeddedOf(*pTree, attrs[0]) == spFirst);
  EXPECT_TRUE(EmbeddedOf(*pTree, attrs[1]) == spSecond);

  // Swapped: each tree reads the other's nodes; with an empty tree, the nodes go along.
  pTree->Swap(*pOther);
  EXPECT_TRUE(EmbeddedOf(*pTree, pTree->ChildElements(QKTXmlTree::kRoot, a)[0]) == spSecond);
  EXPECT_TRUE(EmbeddedOf(*pOther, attrs[0]) == spFirst);
  QKTXmlTree empty;
  empty.Swap(*pOther);
  EXPECT_TRUE(pOther->IsEmpty());
  EXPECT_TRUE(EmbeddedOf(empty, attrs[1]) == spSecond);

  // A copy appended shares the nodes.
  const QKTXmlTree::Id copied = pTree->AppendTree(QKTXmlTree::kRoot, empty);
  EXPECT_EQ(alone + 2, QKTXmlTreeTestRefs(spFirst));
  EXPECT_TRUE(EmbeddedOf(*pTree, pTree->ChildElements(copied, a)[0]) == spFirst);

  empty.Clear();
  EXPECT_EQ(alone + 1, QKTXmlTreeTestRefs(spFirst));
  EXPECT_EQ(alone + 2, QKTXmlTreeTestRefs(spSecond));
  pTree.reset();
  EXPECT_EQ(alone, QKTXmlTreeTestRefs(spFirst));
  EXPECT_EQ(alone, QKTXmlTreeTestRefs(spSecond));
}
