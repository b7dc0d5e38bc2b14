// The compact copy of an XML element that nodes keep: what it reads, writes and changes.
#include <gtest/gtest.h>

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
