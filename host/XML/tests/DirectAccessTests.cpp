// Direct reads of child elements and character data: the same results as the interfaces give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDOMDirectAccess.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATUnicodeString.h"
#include "TSTTexts.h"
#include "XMLTestSupport.h"

namespace {

std::vector<std::string> Names(const CATListValCATBaseUnknown_var& iNodes) {
  std::vector<std::string> names;
  for (int i = 1; i <= iNodes.Size(); ++i) {
    CATIDOMElement_var spElement(iNodes[i]);
    CATUnicodeString usTag, usId;
    if (!!spElement) {
      spElement->GetTagName(usTag);
      spElement->GetAttribute("id", usId);
    }
    names.push_back(usTag.StdString() + "#" + usId.StdString());
  }
  return names;
}

const char* const kDoc =
    "<r xmlns:p=\"urn:p\">text<v id=\"1\" name=\"a&amp;b\">one</v><!--c--><V id=\"2\" name=\"x\"/>"
    "<v id=\"3\" name=\"\"><!--c--><![CDATA[c<d]]>tail</v><p:v id=\"4\" name=\"x\">pre</p:v>"
    "<w><v id=\"5\" name=\"x\"/></w><v id=\"6\">six</v></r>";

TEST_F(XMLTest, ChildElementsAreSelectedByTagAndAttributeWithoutWalkingComponents) {
  CATIDOMDocument_var spDoc = ParseText(kDoc);
  CATIDOMElement_var spRoot;
  ASSERT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
  struct Case {
    const char* tag;
    const char* attrName;
    const char* attrValue;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"v", "", "", {"v#1", "v#3", "v#6"}},
      {"v", "name", "", {"v#1", "v#3"}},
      {"v", "name", "a&b", {"v#1"}},
      {"p:v", "name", "x", {"p:v#4"}},
      {"V", "", "", {"V#2"}},
      {"none", "", "", {}},
  };
  CATListValCATBaseUnknown_var found;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.attrName + "=" + c.attrValue);
    found.Append(spRoot);
    ASSERT_EQ(CATDOMGetChildElements(spRoot, c.tag, c.attrName, c.attrValue, found), S_OK);
    EXPECT_EQ(Names(found), c.names);
  }
  // The same node gives the same component as the interfaces do.
  CATIDOMNode_var spFirst;
  ASSERT_EQ(spRoot->GetFirstChild(spFirst), S_OK);
  CATIDOMNode_var spSecond;
  ASSERT_EQ(spFirst->GetNextSibling(spSecond), S_OK);
  ASSERT_EQ(CATDOMGetChildElements(spRoot, "v", "", "", found), S_OK);
  EXPECT_TRUE(CATBaseUnknown_var(spSecond) == found[1]);
}

TEST_F(XMLTest, CharacterDataAndChildElementDataAreReadInPlace) {
  CATIDOMDocument_var spDoc = ParseText(kDoc);
  CATIDOMElement_var spRoot;
  ASSERT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
  CATUnicodeString usData("stale");
  CATBoolean bFound = FALSE;
  ASSERT_EQ(CATDOMGetCharacterData(spRoot, usData, bFound), S_OK);
  EXPECT_TRUE(bFound);
  EXPECT_EQ(usData.StdString(), "text");

  CATListValCATUnicodeString names, data;
  names.Append("stale");
  ASSERT_EQ(CATDOMGetChildElementData(spRoot, "v", "name", &names, &data), S_OK);
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"a&b", "", ""}));
  EXPECT_EQ(TSTTexts(data), (std::vector<std::string>{"one", "c<d", "six"}));
  ASSERT_EQ(CATDOMGetChildElementData(spRoot, "V", "", nullptr, &data), S_OK);
  EXPECT_EQ(TSTTexts(data), (std::vector<std::string>{""}));

  CATListValCATBaseUnknown_var found;
  ASSERT_EQ(CATDOMGetChildElements(spRoot, "V", "", "", found), S_OK);
  ASSERT_EQ(found.Size(), 1);
  ASSERT_EQ(CATDOMGetCharacterData(CATIDOMNode_var(found[1]), usData, bFound), S_OK);
  EXPECT_FALSE(bFound);
  EXPECT_EQ(usData.StdString(), "");
}

TEST_F(XMLTest, DirectReadsRefuseANullNode) {
  CATListValCATBaseUnknown_var found;
  CATListValCATUnicodeString data;
  CATUnicodeString usData;
  CATBoolean bFound = TRUE;
  HRESULT hr = CATDOMGetChildElements(CATIDOMNode_var(), "v", "", "", found);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr), "");
  hr = CATDOMGetCharacterData(CATIDOMNode_var(), usData, bFound);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr), "");
  EXPECT_FALSE(bFound);
  EXPECT_TRUE(FAILED(CATDOMGetChildElementData(CATIDOMNode_var(), "v", "", nullptr, &data)));
}

// An element appended in place is the element that the component calls make: the same text when
// written, at the end of its parent, with markup in its texts escaped once when written.
TEST_F(XMLTest, AnElementAppendedInPlaceIsTheOneTheComponentCallsMake) {
  struct Case {
    const char* name;
    const char* attrName;
    const char* attrValue;
    const char* text;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"attribute and text", "name", "QktActionIndex", "3", "<v name=\"QktActionIndex\">3</v>"},
      {"markup in both", "name", "a<b&\"c\"", "x<y&z", "<v name=\"a&lt;b&amp;&quot;c&quot;\">x&lt;y&amp;z</v>"},
      {"no text", "name", "n", "", "<v name=\"n\"/>"},
      {"no attribute", "", "", "t", "<v>t</v>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CATIDOMDocument_var spDoc = ParseText("<r><a/>tail</r>");
    CATIDOMElement_var spRoot;
    ASSERT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
    EXPECT_EQ(CATDOMAppendTextElement(spRoot, "v", c.attrName, c.attrValue, c.text), S_OK);
    EXPECT_EQ(WriteText(spRoot), "<r><a/>tail" + c.written + "</r>");
    // The components of the document see the new element like any other.
    CATListValCATBaseUnknown_var found;
    EXPECT_EQ(CATDOMGetChildElements(spRoot, "v", "", "", found), S_OK);
    EXPECT_EQ(found.Size(), 1);
  }
}

TEST_F(XMLTest, AppendingInPlaceRefusesBadNamesAndNodesThatAreNoElements) {
  CATIDOMDocument_var spDoc = ParseText("<r>text</r>");
  CATIDOMElement_var spRoot;
  ASSERT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
  struct Case {
    const char* name;
    CATIDOMNode_var parent;
    const char* tag;
    const char* attrName;
  };
  const std::vector<Case> cases = {
      {"null parent", CATIDOMNode_var(), "v", "name"},
      {"the document", spDoc, "v", "name"},
      {"bad tag", spRoot, "1v", "name"},
      {"empty tag", spRoot, "", "name"},
      {"bad attribute name", spRoot, "v", "na me"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HRESULT hr = CATDOMAppendTextElement(c.parent, c.tag, c.attrName, "x", "y");
    EXPECT_TRUE(FAILED(hr));
    EXPECT_NE(AttachedMessage(hr), "");
  }
  EXPECT_EQ(WriteText(spRoot), "<r>text</r>");
}

// A subtree read without components: every element with its attributes as written (namespace
// declarations first) and the counts it announced, texts and CDATA sections in document order,
// comments passed over, and elements the reader declines left out whole. A null node, a node of
// no element, are refused.
class SubtreeTranscript : public CATDOMSubtreeReader {
 public:
  bool StartElement(const std::string& iName, size_t iAttributes, size_t iChildren) override {
    m_Text += "<" + iName + " " + std::to_string(iAttributes) + "/" + std::to_string(iChildren);
    if (iName != m_Skipped) return true;
    m_Text += " passed over>";
    return false;
  }
  void Attribute(const std::string& iName, const std::string& iValue) override {
    m_Text += " " + iName + "=" + iValue;
  }
  void Text(const std::string& iData, bool ibCData) override { m_Text += (ibCData ? "[C:" : "[T:") + iData + "]"; }
  void EndElement() override { m_Text += ">"; }
  std::string m_Text;
  std::string m_Skipped;  // the tag of elements the reader passes over
};

TEST_F(XMLTest, SubtreesAreReadInDocumentOrderWithoutComponents) {
  CATIDOMDocument_var spDoc = ParseText(kDoc);
  CATIDOMElement_var spRoot;
  ASSERT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
  SubtreeTranscript transcript;
  ASSERT_EQ(S_OK, CATDOMReadSubtree(spRoot, transcript));
  EXPECT_EQ(transcript.m_Text,
            "<r 1/7 xmlns:p=urn:p[T:text]<v 2/1 id=1 name=a&b[T:one]><V 2/0 id=2 name=x>"
            "<v 2/2 id=3 name=[C:c<d][T:tail]><p:v 2/1 id=4 name=x[T:pre]><w 0/1<v 2/0 id=5 name=x>>"
            "<v 1/1 id=6[T:six]>>");

  // An element the reader passes over is left out with all it holds.
  SubtreeTranscript skipping;
  skipping.m_Skipped = "w";
  ASSERT_EQ(S_OK, CATDOMReadSubtree(spRoot, skipping));
  EXPECT_EQ(skipping.m_Text,
            "<r 1/7 xmlns:p=urn:p[T:text]<v 2/1 id=1 name=a&b[T:one]><V 2/0 id=2 name=x>"
            "<v 2/2 id=3 name=[C:c<d][T:tail]><p:v 2/1 id=4 name=x[T:pre]><w 0/1 passed over>"
            "<v 1/1 id=6[T:six]>>");

  for (const CATIDOMNode_var& spNotAnElement : {CATIDOMNode_var(), CATIDOMNode_var(spDoc)}) {
    SubtreeTranscript none;
    const HRESULT hr = CATDOMReadSubtree(spNotAnElement, none);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_NE(AttachedMessage(hr), "");
    EXPECT_EQ(none.m_Text, "");
  }
}

// The walks a visit counter was told of: how many, and how many nodes they passed in all.
struct VisitsTold {
  int walks = 0;
  unsigned int nodes = 0;
};
VisitsTold g_Told;
void CountVisits(unsigned int iNodes) {
  ++g_Told.walks;
  g_Told.nodes += iNodes;
}

// Each kind of walk over a document with a visit counter tells it the nodes it passed, once (a
// step from node to node is a walk of one); walks over another document, or after the counter is
// taken away, tell nothing.
TEST_F(XMLTest, WalksOverACountedDocumentTellItTheNodesTheyPass) {
  CATIDOMDocument_var spDoc = ParseText(kDoc), spOther = ParseText(kDoc);
  ASSERT_EQ(CATDOMSetVisitCounter(spDoc, &CountVisits), S_OK);
  EXPECT_TRUE(FAILED(CATDOMSetVisitCounter(CATIDOMNode_var(), &CountVisits)));
  typedef void (*Walk)(const CATIDOMDocument_var&, const CATIDOMElement_var&);
  struct Case {
    const char* walk;
    Walk run;
    unsigned int nodes;
    int walks = 1;
  };
  // The document's element r holds 8 nodes (text, a comment and 6 elements) and 7 elements below it.
  const std::vector<Case> cases = {
      {"search of the document by name",
       [](const CATIDOMDocument_var& d, const CATIDOMElement_var&) {
         CATIDOMNodeList_var l;
         d->GetElementsByTagName("v", l);
       },
       8},
      {"search of an element by name",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& r) {
         CATIDOMNodeList_var l;
         r->GetElementsByTagName("v", l);
       },
       7},
      {"children by name",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& r) {
         CATIDOMNodeList_var l;
         r->GetChildElementsByTagName("v", l);
       },
       8},
      {"list of children",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& r) {
         CATIDOMNodeList_var l;
         r->GetChildNodes(l);
       },
       8},
      {"steps to a child and its sibling",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& r) {
         CATIDOMNode_var first, second;
         r->GetFirstChild(first);
         first->GetNextSibling(second);
       },
       2, 2},
      {"direct read of children",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& r) {
         CATListValCATBaseUnknown_var found;
         CATDOMGetChildElements(r, "v", "", "", found);
       },
       8},
      {"direct read of children's data",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& r) {
         CATListValCATUnicodeString values;
         CATDOMGetChildElementData(r, "v", "name", &values, nullptr);
       },
       8},
      {"read of the subtree",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& r) {
         SubtreeTranscript transcript;
         CATDOMReadSubtree(r, transcript);
       },
       8},
  };
  CATIDOMElement_var spRoot, spOtherRoot;
  ASSERT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
  ASSERT_EQ(spOther->GetDocumentElement(spOtherRoot), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walk);
    g_Told = VisitsTold();
    c.run(spDoc, spRoot);
    EXPECT_EQ(g_Told.walks, c.walks);
    EXPECT_EQ(g_Told.nodes, c.nodes);
    g_Told = VisitsTold();
    c.run(spOther, spOtherRoot);
    EXPECT_EQ(g_Told.walks, 0);
  }
  ASSERT_EQ(CATDOMSetVisitCounter(spRoot, nullptr), S_OK);
  g_Told = VisitsTold();
  for (const Case& c : cases) c.run(spDoc, spRoot);
  EXPECT_EQ(g_Told.walks, 0);
}

}  // namespace

// Names are told apart whether or not the document keeps them in a dictionary, and however many
// distinct names a search meets; lists given again are refilled from their start.
TEST_F(XMLTest, SearchesTellNamesApartInEveryKindOfDocument) {
  std::string text = "<r>";
  for (int round = 0; round < 3; ++round)
    for (int i = 0; i < 12; ++i)
      text += "<n" + std::to_string(i) + " id='" + std::to_string(round) + "'>" + std::to_string(i) + "</n" +
              std::to_string(i) + ">";
  text += "</r>";
  CATIDOMDocument_var spParsed = ParseText(text);
  CATIDOMDocument_var spBuilt;
  ASSERT_EQ(m_builder->CreateDocument("r", spBuilt), S_OK);
  {
    CATIDOMElement_var spBuiltRoot;
    ASSERT_EQ(spBuilt->GetDocumentElement(spBuiltRoot), S_OK);
    for (int round = 0; round < 3; ++round)
      for (int i = 0; i < 12; ++i)
        ASSERT_EQ(CATDOMAppendTextElement(spBuiltRoot, ("n" + std::to_string(i)).c_str(), "id",
                                          std::to_string(round).c_str(), std::to_string(i).c_str()),
                  S_OK);
  }
  for (const CATIDOMDocument_var& spDoc : {spParsed, spBuilt}) {
    SCOPED_TRACE(spDoc == spParsed ? "parsed" : "built");
    CATIDOMElement_var spRoot;
    ASSERT_EQ(spDoc->GetDocumentElement(spRoot), S_OK);
    CATListValCATBaseUnknown_var found;
    ASSERT_EQ(CATDOMGetChildElements(spRoot, "n11", "id", "1", found), S_OK);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"n11#1"}));
    ASSERT_EQ(CATDOMGetChildElements(spRoot, "n1", "", "", found), S_OK);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"n1#0", "n1#1", "n1#2"}));

    // Every name in turn among more names than a search remembers.
    CATListValCATUnicodeString tags;
    tags.Append("n3");
    tags.Append("n10");
    CATIDOMNodeList_var spList;
    ASSERT_EQ(spRoot->GetElementsByTagNames(tags, FALSE, spList), S_OK);
    std::vector<std::string> seen;
    unsigned int uiLength = 0;
    ASSERT_EQ(spList->GetLength(uiLength), S_OK);
    for (unsigned int i = 0; i < uiLength; ++i) {
      CATIDOMNode_var spNode;
      ASSERT_EQ(spList->Item(i, spNode), S_OK);
      CATUnicodeString usName;
      ASSERT_EQ(spNode->GetNodeName(usName), S_OK);
      seen.push_back(usName.StdString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"n3", "n10", "n3", "n10", "n3", "n10"}));

    // Lists given again: longer, shorter, and one list for both values and data.
    CATListValCATUnicodeString values, data;
    for (const char* stale : {"x", "y", "z", "w"}) values.Append(stale);
    ASSERT_EQ(CATDOMGetChildElementData(spRoot, "n2", "id", &values, &data), S_OK);
    EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(TSTTexts(data), (std::vector<std::string>{"2", "2", "2"}));
    ASSERT_EQ(CATDOMGetChildElementData(spRoot, "n5", "none", &values, &data), S_OK);
    EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"", "", ""}));
    ASSERT_EQ(CATDOMGetChildElementData(spRoot, "nothing", "id", &values, &data), S_OK);
    EXPECT_TRUE(TSTTexts(values).empty());
    EXPECT_TRUE(TSTTexts(data).empty());
    ASSERT_EQ(CATDOMGetChildElementData(spRoot, "n7", "id", &values, &values), S_OK);
    EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"0", "7", "1", "7", "2", "7"}));
  }
}
