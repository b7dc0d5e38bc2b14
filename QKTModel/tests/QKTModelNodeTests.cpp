// The node late types as the add-in sees them: created by name, reached through interfaces, the
// library loaded through the dictionary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTIInfoNode.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTLoadManager.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"

namespace {

CATBaseUnknown_var Create(const char* iLateType) {
  CATBaseUnknown* pNode = nullptr;
  EXPECT_EQ(S_OK, CATInstantiateComponent(iLateType, IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
  CATBaseUnknown_var spNode(pNode);
  if (pNode) pNode->Release();
  return spNode;
}

class NodeTest : public QKTProcessTest {
 protected:
  // A node with the key, bound to the document element of the XML text.
  QKTINodeAttributes_var Bind(const char* iKey, const char* iXml) {
    QKTINodeAttributes_var spAttrs(Create("QKTNode"));
    EXPECT_FALSE(!spAttrs);
    EXPECT_EQ(S_OK, spAttrs->SetKey(iKey));
    CATUnicodeString usXml(iXml);
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &m_spDoc, 0)));
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED(m_spDoc->GetDocumentElement(spRoot)));
    m_hrBind = spAttrs->SetXmlElement(spRoot);
    return spAttrs;
  }
  CATIDOMDocument_var m_spDoc;
  HRESULT m_hrBind = E_FAIL;
};

TEST_F(NodeTest, LateTypesAnswerTheirInterfacesAndNodesAreDistinct) {
  CATBaseUnknown_var spNode = Create("QKTNode");
  CATBaseUnknown_var spInfo = Create("QKTInfoNode");
  for (const CATBaseUnknown_var& sp : {spNode, spInfo}) {
    EXPECT_FALSE(!QKTINode_var(sp));
    EXPECT_FALSE(!QKTINodeAttributes_var(sp));
    EXPECT_FALSE(!QKTINodeRelations_var(sp));
  }
  EXPECT_TRUE(!QKTIInfoNode_var(spNode));
  EXPECT_FALSE(!QKTIInfoNode_var(spInfo));

  QKTINodeAttributes_var spA(spNode), spB(Create("QKTNode"));
  ASSERT_EQ(S_OK, spA->SetKey("K1"));
  CATUnicodeString usKeyB;
  ASSERT_EQ(S_OK, spB->GetKey(&usKeyB));
  EXPECT_EQ(CATUnicodeString(""), usKeyB);
  // The same node through two interfaces is the same data extension.
  CATUnicodeString usKeyA;
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(QKTINode_var(spNode))->GetKey(&usKeyA));
  EXPECT_EQ(CATUnicodeString("K1"), usKeyA);

  CATUnicodeString usText("x");
  EXPECT_TRUE(SUCCEEDED(QKTINode_var(spInfo)->GetNodeDescriptionString(&usText)));
  EXPECT_EQ(CATUnicodeString("?"), usText);
  EXPECT_TRUE(SUCCEEDED(QKTINode_var(spNode)->GetPdmClass(&usText)));
  EXPECT_EQ(CATUnicodeString("?"), usText);
  EXPECT_THAT(QKTINode_var(spNode)->GetPdmClass(nullptr), IsPreconditionFailure("pusPdmClass != NULL"));
}

TEST_F(NodeTest, BindingRegistersTheKindsInDocumentOrder) {
  QKTINodeAttributes_var spAttrs = Bind("K",
      "<o><a name=\"R\">r-value</a><a name=\"U\" type=\"GenericSimpleList\"><v>u1</v><v>u2</v></a>"
      "<a name=\"skip\" type=\"GenericObjectList\"/><x name=\"notAnAttr\"/>"
      "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"n\">1</v></a>"
      "<a name=\"r\">lower</a></o>");
  ASSERT_EQ(S_OK, m_hrBind);
  CATListValCATUnicodeString names;
  ASSERT_EQ(S_OK, spAttrs->GetAllAttributeNames(&names));
  EXPECT_EQ((std::vector<CATUnicodeString>{"R", "U", "QktInfo", "r"}), names.Vector());
  CATUnicodeString usType;
  EXPECT_EQ(S_OK, spAttrs->GetAttributeDataType("U", &usType));
  EXPECT_EQ(CATUnicodeString("GenericSimpleList"), usType);
  EXPECT_THAT(spAttrs->GetAttributeDataType("skip", &usType), IsPlainFailure());
  unsigned char bDefined = 1;
  EXPECT_EQ(S_OK, spAttrs->AttributeIsDefined("skip", &bDefined));
  EXPECT_EQ(0, bDefined);

  ASSERT_EQ(S_OK, spAttrs->GetStringAttributeNames(&names));
  EXPECT_EQ((std::vector<CATUnicodeString>{"R", "r"}), names.Vector());
  CATListValCATUnicodeString values;
  ASSERT_EQ(S_OK, spAttrs->GetStringAttributeValues(&values));
  EXPECT_EQ((std::vector<CATUnicodeString>{"r-value", "lower"}), values.Vector());

  // A simple list is found by the general lookup, not by the string lookup.
  QKTNodeAttr* pAttr = nullptr;
  EXPECT_EQ(S_OK, spAttrs->GetAttribute("U", &pAttr));
  QKTStringAttr* pString = nullptr;
  EXPECT_THAT(spAttrs->GetStringAttributePtr("U", &pString),
              FailsWithMessageId("QKTMessageUtil.AttributeNotDefined_1007"));
  EXPECT_EQ(nullptr, pString);
  QKTNameValueListAttr* pNv = nullptr;
  HRESULT hr = spAttrs->GetNameValueListAttributePtr("missing", &pNv);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.AttributeNotDefined_1007"));
  EXPECT_EQ("missing", AttachedParameter(hr, 0));
  EXPECT_EQ("K", AttachedParameter(hr, 1));  // a node without a class: its key

  // Fallback to the first simple-list value.
  CATUnicodeString usValue("unchanged");
  EXPECT_EQ(S_OK, spAttrs->GetStringAttributeValue("U", &usValue, 1, 0));
  EXPECT_EQ(CATUnicodeString("u1"), usValue);
}

TEST_F(NodeTest, BindingFailuresNameTheBrokenRule) {
  struct Case {
    const char* xml;
    const char* condition;
  } cases[] = {
      {"<o><a name=\"A\">1</a><a name=\"A\">2</a></o>", "bAttributeIsAlreadyDefined == FALSE"},
      {"<o><a>1</a></o>", "bHasNameAttribute"},
      {"<o><a name=\"A\" type=\"genericstring\">1</a></o>", "FALSE"},
  };
  for (const Case& c : cases) {
    QKTINodeAttributes_var spAttrs = Bind("K", c.xml);
    EXPECT_THAT(m_hrBind, IsPreconditionFailure(c.condition)) << c.xml;
  }
  // The attributes before the duplicate stay registered.
  QKTINodeAttributes_var spAttrs = Bind("K", cases[0].xml);
  unsigned char bDefined = 0;
  EXPECT_EQ(S_OK, spAttrs->AttributeIsDefined("A", &bDefined));
  EXPECT_EQ(1, bDefined);
}

// A binding refused at one "a" child keeps the attributes before it and none from it on, also
// once attributes are added after it; an object list shares its name with an attribute.
TEST_F(NodeTest, ARefusedBindingKeepsTheAttributesBeforeTheRefusedOne) {
  struct Case {
    const char* xml;
    std::vector<CATUnicodeString> names;  // after "New" is added
    std::vector<CATUnicodeString> values;
    const char* notDefined;
  } cases[] = {
      {"<o><a name=\"A\">1</a><a name=\"B\">2</a><a name=\"A\">3</a><a name=\"C\">4</a></o>",
       {"A", "B", "New"}, {"1", "2", "n"}, "C"},
      {"<o><a name=\"A\">1</a><a>2</a><a name=\"C\">3</a></o>", {"A", "New"}, {"1", "n"}, "C"},
      {"<o><a name=\"A\" type=\"GenericSimpleList\"><v>1</v></a><a name=\"B\" type=\"bad\">2</a>"
       "<a name=\"C\">3</a></o>",
       {"A", "New"}, {"n"}, "B"},
      {"<o><a name=\"L\" type=\"GenericObjectList\"/><a name=\"L\">1</a><a name=\"L\">2</a></o>",
       {"L", "New"}, {"1", "n"}, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    QKTINodeAttributes_var spAttrs = Bind("K", c.xml);
    EXPECT_TRUE(FAILED(m_hrBind));
    ASSERT_EQ(S_OK, spAttrs->AddStringAttributeValue("New", "n"));
    CATListValCATUnicodeString Names, Values;
    ASSERT_EQ(S_OK, spAttrs->GetAllAttributeNames(&Names));
    EXPECT_EQ(c.names, Names.Vector());
    ASSERT_EQ(S_OK, spAttrs->GetStringAttributeValues(&Values));
    EXPECT_EQ(c.values, Values.Vector());
    unsigned char bDefined = 1;
    ASSERT_EQ(S_OK, spAttrs->AttributeIsDefined(c.notDefined, &bDefined));
    EXPECT_EQ(0, bDefined);
    // The first of the name is the attribute; a refused one of the same name is not.
    CATUnicodeString usValue;
    ASSERT_EQ(S_OK, spAttrs->GetStringAttributeValue(c.names[0], &usValue, 1, 0));
    EXPECT_EQ(CATUnicodeString("1"), usValue);
  }
}

TEST_F(NodeTest, ObjectAttributeWithoutPdmGraphFailsCleanly) {
  QKTINodeAttributes_var spAttrs =
      Bind("K", "<o><a name=\"A\">1</a><a name=\"O\" type=\"GenericObject\"><o><a name=\"x\">1</a></o></a></o>");
  EXPECT_TRUE(FAILED(m_hrBind));
  EXPECT_NE(nullptr, CATError::CATGetLastError(m_hrBind));
}

TEST_F(NodeTest, ValuesArePlainTextThroughSetGetAddAndRebinding) {
  QKTINodeAttributes_var spAttrs = Bind("K", "<o><a name=\"S\">old</a></o>");
  ASSERT_EQ(S_OK, m_hrBind);
  for (const char* text : {"A&B", "1<2", "&amp;", "\"q\" > 'p'"}) {
    ASSERT_EQ(S_OK, spAttrs->SetStringAttributeValue("S", text));
    CATUnicodeString usValue;
    ASSERT_EQ(S_OK, spAttrs->GetStringAttributeValue("S", &usValue, 0, 0));
    EXPECT_EQ(CATUnicodeString(text), usValue);
  }
  ASSERT_EQ(S_OK, spAttrs->AddStringAttributeValue("New", "&amp; and A&B"));
  EXPECT_THAT(spAttrs->AddStringAttributeValue("New", "x"), IsPreconditionFailure("bAttributeIsDefined == FALSE"));

  // Written out and parsed again, the values come back unchanged.
  CATIDOMElement_var spElement;
  ASSERT_EQ(S_OK, spAttrs->GetXmlElement(&spElement));
  CATUnicodeString usXml;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::WriteElementToString(spElement, &usXml)));
  QKTINodeAttributes_var spCopy = Bind("K2", usXml.ConvertToChar());
  ASSERT_EQ(S_OK, m_hrBind);
  CATListValCATUnicodeString values;
  ASSERT_EQ(S_OK, spCopy->GetStringAttributeValues(&values));
  EXPECT_EQ((std::vector<CATUnicodeString>{"\"q\" > 'p'", "&amp; and A&B"}), values.Vector());

  // Writing a non-PDM node as request XML is refused.
  CATUnicodeString usOut("keep");
  EXPECT_TRUE(FAILED(spCopy->ToXmlString(&usOut, "", "", "o")));
  EXPECT_EQ(CATUnicodeString("keep"), usOut);
}

// A node keeps its own element, not the objects and relations written inside it (they are nodes
// of their own; copying them into each enclosing node would grow with the depth of a response):
// the element it hands out has everything else, an object attribute's object included.
TEST_F(NodeTest, ANodeKeepsItsElementWithoutTheNodesWrittenInsideIt) {
  QKTINodeAttributes_var spAttrs =
      Bind("K", "<o><a name=\"S\">1</a><rightRelations><r><a name=\"Key\">R</a><o><a name=\"Key\">P</a></o></r>"
                "</rightRelations><o><a name=\"Key\">Q</a></o><a name=\"L\" type=\"GenericObjectList\"><o>"
                "<a name=\"Key\">D</a></o></a><parentClasses><class>X</class></parentClasses></o>");
  ASSERT_EQ(S_OK, m_hrBind);
  m_spDoc = NULL_var;
  CATIDOMElement_var spElement;
  ASSERT_EQ(S_OK, spAttrs->GetXmlElement(&spElement));
  CATUnicodeString usXml;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::WriteElementToString(spElement, &usXml)));
  EXPECT_EQ("<o><a name=\"S\">1</a><rightRelations/><a name=\"L\" type=\"GenericObjectList\"><o><a name=\"Key\">D</a>"
            "</o></a><parentClasses><class>X</class></parentClasses></o>",
            usXml.StdString());
  CATListValCATUnicodeString Names;
  ASSERT_EQ(S_OK, spAttrs->GetAllAttributeNames(&Names));
  EXPECT_EQ((std::vector<CATUnicodeString>{"S"}), Names.Vector());
}

// An attribute element given on its own joins the node's element as its last child; a node
// without an element keeps such attributes by themselves. Views already handed out keep reading
// and writing their own attribute, and a refused attribute leaves the node as it was.
TEST_F(NodeTest, AttributesGivenOnTheirOwnJoinTheElementOrStandAlone) {
  const auto Element = [](const char* iXml, CATIDOMDocument_var* pspDoc) {
    CATUnicodeString usXml(iXml);
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, pspDoc, 0)));
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED((*pspDoc)->GetDocumentElement(spRoot)));
    return spRoot;
  };
  const auto Written = [](const QKTINodeAttributes_var& ispAttrs) {
    CATIDOMElement_var spElement;
    EXPECT_EQ(S_OK, ispAttrs->GetXmlElement(&spElement));
    CATUnicodeString usXml;
    if (!!spElement) {
      EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::WriteElementToString(spElement, &usXml)));
    }
    return usXml.StdString();
  };
  struct Case {
    const char* name;
    const char* element;  // null: a node without an element
    const char* written;  // after both attributes are given
  } cases[] = {
      {"with an element", "<o><a name=\"S\">old</a><x>kept</x></o>",
       "<o><a name=\"S\">new</a><x>kept</x><a name=\"L\" type=\"GenericSimpleList\"><v>1</v><v>2</v></a>"
       "<a name=\"N\">n</a></o>"},
      {"without an element", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTINodeAttributes_var spAttrs;
    if (c.element) {
      spAttrs = Bind("K", c.element);
      ASSERT_EQ(S_OK, m_hrBind);
    } else {
      spAttrs = QKTINodeAttributes_var(Create("QKTNode"));
      ASSERT_FALSE(!spAttrs);
    }
    CATIDOMDocument_var spDoc1, spDoc2, spDoc3;
    QKTStringAttr* pS = NULL;
    if (c.element) {
      ASSERT_EQ(S_OK, spAttrs->GetStringAttributePtr("S", &pS));
    }
    ASSERT_EQ(S_OK, spAttrs->SetAttributeAsXmlNode(
                        Element("<a name=\"L\" type=\"GenericSimpleList\"><v>1</v><v>2</v></a>", &spDoc1)));
    const std::string before = Written(spAttrs);
    EXPECT_THAT(spAttrs->SetAttributeAsXmlNode(Element("<a name=\"L\">again</a>", &spDoc2)),
                IsPreconditionFailure("bAttributeIsAlreadyDefined == FALSE"));
    EXPECT_EQ(before, Written(spAttrs));
    ASSERT_EQ(S_OK, spAttrs->SetAttributeAsXmlNode(Element("<a name=\"N\">n</a>", &spDoc3)));
    spDoc1 = spDoc2 = spDoc3 = NULL_var;
    if (pS) {
      ASSERT_EQ(S_OK, pS->SetValue("new"));
      CATUnicodeString usValue;
      ASSERT_EQ(S_OK, spAttrs->GetStringAttributeValue("S", &usValue, 0, 0));
      EXPECT_EQ(CATUnicodeString("new"), usValue);
    }

    CATListValCATUnicodeString Names, Values;
    ASSERT_EQ(S_OK, spAttrs->GetAllAttributeNames(&Names));
    const std::vector<CATUnicodeString> expectedNames =
        c.element ? std::vector<CATUnicodeString>{"S", "L", "N"} : std::vector<CATUnicodeString>{"L", "N"};
    EXPECT_EQ(expectedNames, Names.Vector());
    QKTSimpleListAttr* pL = NULL;
    ASSERT_EQ(S_OK, spAttrs->GetSimpleListAttributePtr("L", &pL));
    ASSERT_EQ(S_OK, pL->GetValues(&Values));
    EXPECT_EQ((std::vector<CATUnicodeString>{"1", "2"}), Values.Vector());
    CATUnicodeString usN;
    ASSERT_EQ(S_OK, spAttrs->GetStringAttributeValue("N", &usN, 0, 0));
    EXPECT_EQ(CATUnicodeString("n"), usN);
    EXPECT_EQ(c.written, Written(spAttrs));
  }
}

// CATIA attributes belong to the node's key in the session index: nodes of one key share them,
// they outlive the node, and logout empties them.
TEST_F(NodeTest, CatiaAttributesBelongToTheKeyInTheSessionIndex) {
  QKTINodeAttributes_var spA(Create("QKTNode")), spB(Create("QKTNode"));
  ASSERT_EQ(S_OK, spA->SetKey("K1"));
  ASSERT_EQ(S_OK, spB->SetKey("K1"));
  CATUnicodeString usValue("unchanged");
  EXPECT_TRUE(FAILED(spA->GetCatiaAttribute("Material", &usValue)));
  EXPECT_EQ(CATUnicodeString("unchanged"), usValue);
  CATListValCATUnicodeString names, values;
  ASSERT_EQ(S_OK, spA->GetCatiaAttributes(&names, &values));
  EXPECT_EQ(0, names.Size());

  ASSERT_EQ(S_OK, spA->SetCatiaAttribute("Material", "Steel"));
  ASSERT_EQ(S_OK, spA->SetCatiaAttribute("Material", "A&B <1>"));
  ASSERT_EQ(S_OK, spB->GetCatiaAttribute("Material", &usValue));
  EXPECT_EQ(CATUnicodeString("A&B <1>"), usValue);

  CATListValCATUnicodeString setNames, setValues;
  setNames.Append("Mass");
  setNames.Append("Color");
  setValues.Append("2.5");
  setValues.Append("red");
  ASSERT_EQ(S_OK, spB->SetCatiaAttributes(setNames, setValues));
  setNames.Append("Extra");  // three names, two values: nothing stored
  EXPECT_TRUE(FAILED(spB->SetCatiaAttributes(setNames, setValues)));
  EXPECT_TRUE(FAILED(spA->GetCatiaAttribute("Extra", &usValue)));

  ASSERT_EQ(S_OK, spA->GetCatiaAttributes(&names, &values));
  ASSERT_EQ(3, names.Size());
  ASSERT_EQ(3, values.Size());
  for (int i = 1; i <= names.Size(); ++i) {
    CATUnicodeString usOne;
    ASSERT_EQ(S_OK, spB->GetCatiaAttribute(names[i], &usOne));
    EXPECT_EQ(values[i], usOne) << names[i].ConvertToChar();
  }

  // A node made again for the key (after a response) finds them; logout empties them.
  spA = QKTINodeAttributes_var();
  QKTINodeAttributes_var spC(Create("QKTNode"));
  ASSERT_EQ(S_OK, spC->SetKey("K1"));
  ASSERT_EQ(S_OK, spC->GetCatiaAttribute("Mass", &usValue));
  EXPECT_EQ(CATUnicodeString("2.5"), usValue);
  EXPECT_EQ(S_OK, spC->PrintCatiaAttributes());
  ASSERT_EQ(S_OK, g_QKTLoadManager.CleanAllHashtables());
  EXPECT_TRUE(FAILED(spC->GetCatiaAttribute("Mass", &usValue)));
  EXPECT_THAT(spC->GetCatiaAttribute("", &usValue), IsPreconditionFailure("iusAttrName != \"\""));
  EXPECT_THAT(spC->GetCatiaAttribute("Mass", nullptr), IsPreconditionFailure("pusValue != NULL"));
}

TEST_F(NodeTest, RelationsStaySymmetricAndTransfer) {
  QKTINodeRelations_var spA(Create("QKTNode")), spB(Create("QKTNode")), spC(Create("QKTNode")),
      spT(Create("QKTNode"));
  ASSERT_EQ(S_OK, spA->AddRightNode("Rel", spB, QKT_ADD_AT_END, 1));
  ASSERT_EQ(S_OK, spA->AddRightNode("Rel", spC, QKT_ADD_AT_FRONT, 1));
  EXPECT_TRUE(FAILED(spA->AddRightNode("Rel", QKTINode_var(spB), QKT_ADD_AT_END, 1)));  // same node, other interface
  EXPECT_EQ(S_OK, spA->AddRightNode("Rel", spB, QKT_ADD_AT_END, 0));

  CATListValCATBaseUnknown_var nodes;
  ASSERT_EQ(S_OK, spA->GetRightNodeList("Rel", &nodes, ALL_NODES));
  ASSERT_EQ(2, nodes.Size());
  EXPECT_TRUE(nodes[1] == CATBaseUnknown_var(spC));
  EXPECT_TRUE(nodes[2] == CATBaseUnknown_var(spB));
  unsigned char bExists = 0;
  ASSERT_EQ(S_OK, spB->LeftNodeExists("Rel", spA, &bExists));
  EXPECT_EQ(1, bExists);

  // Everything of A goes over to T, on both ends.
  ASSERT_EQ(S_OK, spA->RemoveAllRels(&spT));
  int count = -1;
  ASSERT_EQ(S_OK, spA->GetRightRelationsCount(&count, 0));
  EXPECT_EQ(0, count);
  CATListValCATUnicodeString relNames;
  ASSERT_EQ(S_OK, spA->GetRightRelationNames(&relNames, 0));
  EXPECT_EQ(1, relNames.Size());  // the relation stays, empty
  ASSERT_EQ(S_OK, spT->GetRightRelationsCount(&count, 0));
  EXPECT_EQ(2, count);
  ASSERT_EQ(S_OK, spB->LeftNodeExists("Rel", spT, &bExists));
  EXPECT_EQ(1, bExists);
  ASSERT_EQ(S_OK, spB->LeftNodeExists("Rel", spA, &bExists));
  EXPECT_EQ(0, bExists);

  EXPECT_THAT(spA->RemoveRightNode("Nope", spB), IsPreconditionFailure("pRelationList != NULL"));
  QKTINodeRelations_var spNull;
  EXPECT_TRUE(FAILED(spA->RemoveAllRels(&spNull)));

  // The relations hold counted handles: dropping them frees the nodes.
  ASSERT_EQ(S_OK, spT->RemoveAllRels(nullptr));
}

// A node that has no relations of its own can be related, one-sided: the change on this node
// stays and the caller hears that the other end could not answer.
TEST_F(NodeTest, ARelationToANodeWithoutRelationsIsOneSided) {
  for (bool bRight : {true, false}) {
    SCOPED_TRACE(bRight ? "right" : "left");
    QKTINodeRelations_var spA(Create("QKTNode"));
    CATBaseUnknown* pPlain = new CATBaseUnknown;
    CATBaseUnknown_var spPlain(pPlain);
    pPlain->Release();
    ASSERT_TRUE(!QKTINodeRelations_var(spPlain));
    const auto Listed = [&]() {
      CATListValCATBaseUnknown_var nodes;
      EXPECT_EQ(S_OK, bRight ? spA->GetRightNodeList("Rel", &nodes, ALL_NODES)
                             : spA->GetLeftNodeList("Rel", &nodes, ALL_NODES));
      return nodes.Size() == 1 && nodes[1] == spPlain;
    };
    const HRESULT hrAdd = bRight ? spA->AddRightNode("Rel", spPlain, QKT_ADD_AT_END, 1)
                                 : spA->AddLeftNode("Rel", spPlain, QKT_ADD_AT_END, 1);
    EXPECT_EQ(E_NOINTERFACE, hrAdd);
    EXPECT_THAT(hrAdd, IsPlainFailure());
    EXPECT_TRUE(Listed());
    const HRESULT hrRemove = bRight ? spA->RemoveRightNode("Rel", spPlain) : spA->RemoveLeftNode("Rel", spPlain);
    EXPECT_EQ(E_NOINTERFACE, hrRemove);
    EXPECT_THAT(hrRemove, IsPlainFailure());
    EXPECT_FALSE(Listed());
    int count = -1;
    EXPECT_EQ(S_OK, bRight ? spA->GetRightRelationsCount(&count, 0) : spA->GetLeftRelationsCount(&count, 0));
    EXPECT_EQ(0, count);
  }
}

// Short and long relations alike keep their order, refuse a node twice and find every node
// they hold, through additions at both ends and removals in the middle.
TEST_F(NodeTest, RelationsOfAnyLengthKeepOrderAndMembership) {
  for (int size : {3, 40}) {
    SCOPED_TRACE(size);
    QKTINodeRelations_var spA(Create("QKTNode"));
    std::vector<CATBaseUnknown_var> expected;
    for (int i = 0; i < size; ++i) {
      CATBaseUnknown_var spNode = Create("QKTNode");
      const bool bFront = i % 3 == 0;
      ASSERT_EQ(S_OK, spA->AddRightNode("Rel", spNode, bFront ? QKT_ADD_AT_FRONT : QKT_ADD_AT_END, 1));
      if (bFront)
        expected.insert(expected.begin(), spNode);
      else
        expected.push_back(spNode);
    }
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(FAILED(spA->AddRightNode("Rel", expected[i], QKT_ADD_AT_END, 1))) << i;
      EXPECT_TRUE(FAILED(spA->AddRightNode("Rel", expected[i], QKT_ADD_AT_FRONT, 1))) << i;
    }
    // Every second node goes, from both ends.
    std::vector<CATBaseUnknown_var> removed;
    for (size_t i = 0; i < expected.size(); i += 2) removed.push_back(expected[i]);
    for (const CATBaseUnknown_var& sp : removed) ASSERT_EQ(S_OK, spA->RemoveRightNode("Rel", sp));
    std::vector<CATBaseUnknown_var> kept;
    for (size_t i = 1; i < expected.size(); i += 2) kept.push_back(expected[i]);
    CATListValCATBaseUnknown_var nodes;
    ASSERT_EQ(S_OK, spA->GetRightNodeList("Rel", &nodes, ALL_NODES));
    ASSERT_EQ(static_cast<int>(kept.size()), nodes.Size());
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_TRUE(nodes[static_cast<int>(i) + 1] == kept[i]) << i;
    for (const CATBaseUnknown_var& sp : removed) {
      unsigned char bExists = 1;
      EXPECT_EQ(S_OK, spA->RightNodeExists("Rel", sp, &bExists));
      EXPECT_EQ(0, bExists);
      EXPECT_TRUE(FAILED(spA->RemoveRightNode("Rel", sp)));
      EXPECT_EQ(S_OK, QKTINodeRelations_var(sp)->LeftNodeExists("Rel", spA, &bExists));
      EXPECT_EQ(0, bExists);
    }
    for (const CATBaseUnknown_var& sp : kept) {
      unsigned char bExists = 0;
      EXPECT_EQ(S_OK, spA->RightNodeExists("Rel", sp, &bExists));
      EXPECT_EQ(1, bExists);
    }
    // Removed nodes come back at the end.
    for (const CATBaseUnknown_var& sp : removed) ASSERT_EQ(S_OK, spA->AddRightNode("Rel", sp, QKT_ADD_AT_END, 1));
    ASSERT_EQ(S_OK, spA->GetRightNodeList("Rel", &nodes, ALL_NODES));
    ASSERT_EQ(size, nodes.Size());
    EXPECT_TRUE(nodes[size] == removed.back());
    ASSERT_EQ(S_OK, spA->RemoveAllRels(nullptr));
  }
}

// A long relation worked by a mixed run of additions at both ends, removals anywhere and nodes
// coming back, in sizes below and past the point where the relation indexes its nodes and where
// removals leave room to close up: after every step the relation lists what a plain array would,
// and knows exactly its members.
TEST_F(NodeTest, MixedRunsOfChangesMatchAPlainArray) {
  for (int pool : {6, 12, 60}) {
    SCOPED_TRACE(pool);
    QKTINodeRelations_var spA(Create("QKTNode"));
    std::vector<CATBaseUnknown_var> nodes;
    for (int i = 0; i < pool; ++i) nodes.push_back(Create("QKTNode"));
    std::vector<CATBaseUnknown_var> model;
    unsigned int seed = 12345u + static_cast<unsigned int>(pool);
    const auto Next = [&seed](unsigned int iRange) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % iRange;
    };
    for (int step = 0; step < pool * 12; ++step) {
      const CATBaseUnknown_var& spNode = nodes[Next(static_cast<unsigned int>(pool))];
      const auto it = std::find(model.begin(), model.end(), spNode);
      const unsigned int op = Next(4);
      if (it != model.end() && op < 2) {
        ASSERT_EQ(S_OK, spA->RemoveRightNode("Rel", spNode)) << step;
        model.erase(it);
      } else if (it == model.end()) {
        const bool bFront = op == 3;
        ASSERT_EQ(S_OK, spA->AddRightNode("Rel", spNode, bFront ? QKT_ADD_AT_FRONT : QKT_ADD_AT_END, 1)) << step;
        model.insert(bFront ? model.begin() : model.end(), spNode);
      } else {
        EXPECT_TRUE(FAILED(spA->AddRightNode("Rel", spNode, op == 3 ? QKT_ADD_AT_FRONT : QKT_ADD_AT_END, 1))) << step;
      }
      CATListValCATBaseUnknown_var listed;
      ASSERT_EQ(S_OK, spA->GetRightNodeList("Rel", &listed, ALL_NODES));
      ASSERT_EQ(static_cast<int>(model.size()), listed.Size()) << step;
      for (size_t i = 0; i < model.size(); ++i)
        ASSERT_TRUE(listed[static_cast<int>(i) + 1] == model[i]) << step << " at " << i;
      int count = -1;
      ASSERT_EQ(S_OK, spA->GetRightRelationsCount(&count, 0));
      EXPECT_EQ(static_cast<int>(model.size()), count) << step;
      for (const CATBaseUnknown_var& sp : nodes) {
        const bool bIn = std::find(model.begin(), model.end(), sp) != model.end();
        unsigned char bExists = 2, bBack = 2;
        EXPECT_EQ(S_OK, spA->RightNodeExists("Rel", sp, &bExists));
        EXPECT_EQ(bIn ? 1 : 0, bExists) << step;
        EXPECT_EQ(S_OK, QKTINodeRelations_var(sp)->LeftNodeExists("Rel", spA, &bBack));
        EXPECT_EQ(bIn ? 1 : 0, bBack) << step;
      }
    }
    ASSERT_EQ(S_OK, spA->RemoveAllRels(nullptr));
  }
}

// Handing a node's relations over: each node on the other end swaps the old node for the target
// at the end of its own list, and the target's list keeps the old order, whether the target
// starts without that relation or already holds it.
TEST_F(NodeTest, HandingRelationsOverKeepsTheOrderOnBothEnds) {
  for (bool bTargetHoldsRelation : {false, true}) {
    SCOPED_TRACE(bTargetHoldsRelation ? "target holds the relation" : "fresh target");
    QKTINodeRelations_var spA(Create("QKTNode")), spT(Create("QKTNode")), spX(Create("QKTNode")),
        spB(Create("QKTNode")), spP1(Create("QKTNode")), spP2(Create("QKTNode")), spZ(Create("QKTNode"));
    ASSERT_EQ(S_OK, spX->AddLeftNode("Rel", spP1, QKT_ADD_AT_END, 1));
    ASSERT_EQ(S_OK, spA->AddRightNode("Rel", spX, QKT_ADD_AT_END, 1));
    ASSERT_EQ(S_OK, spX->AddLeftNode("Rel", spP2, QKT_ADD_AT_END, 1));
    ASSERT_EQ(S_OK, spA->AddRightNode("Rel", spB, QKT_ADD_AT_END, 1));
    ASSERT_EQ(S_OK, spA->AddLeftNode("Up", spP1, QKT_ADD_AT_END, 1));
    if (bTargetHoldsRelation) {
      ASSERT_EQ(S_OK, spT->AddRightNode("Rel", spZ, QKT_ADD_AT_END, 1));
    }

    ASSERT_EQ(S_OK, spA->RemoveAllRels(&spT));

    const auto Same = [](const CATListValCATBaseUnknown_var& iListed, std::vector<CATBaseUnknown_var> iExpected) {
      if (iListed.Size() != static_cast<int>(iExpected.size())) return false;
      for (size_t i = 0; i < iExpected.size(); ++i)
        if (!(iListed[static_cast<int>(i) + 1] == iExpected[i])) return false;
      return true;
    };
    CATListValCATBaseUnknown_var listed;
    ASSERT_EQ(S_OK, spT->GetRightNodeList("Rel", &listed, ALL_NODES));
    if (bTargetHoldsRelation)
      EXPECT_TRUE(Same(listed, {spZ, spX, spB}));
    else
      EXPECT_TRUE(Same(listed, {spX, spB}));
    ASSERT_EQ(S_OK, spT->GetLeftNodeList("Up", &listed, ALL_NODES));
    EXPECT_TRUE(Same(listed, {spP1}));
    ASSERT_EQ(S_OK, spX->GetLeftNodeList("Rel", &listed, ALL_NODES));
    EXPECT_TRUE(Same(listed, {spP1, spP2, spT}));
    ASSERT_EQ(S_OK, spB->GetLeftNodeList("Rel", &listed, ALL_NODES));
    EXPECT_TRUE(Same(listed, {spT}));
    ASSERT_EQ(S_OK, spP1->GetRightNodeList("Up", &listed, ALL_NODES));
    EXPECT_TRUE(Same(listed, {spT}));
    // The old node keeps its relations, empty, in their order.
    CATListValCATUnicodeString names;
    ASSERT_EQ(S_OK, spA->GetRightRelationNames(&names, 0));
    ASSERT_EQ(1, names.Size());
    EXPECT_TRUE(names[1] == "Rel");
    ASSERT_EQ(S_OK, spA->GetRightNodeList("Rel", &listed, ALL_NODES));
    EXPECT_EQ(0, listed.Size());
    ASSERT_EQ(S_OK, spA->GetLeftNodeList("Up", &listed, ALL_NODES));
    EXPECT_EQ(0, listed.Size());
    // The target's relation names: the one it held first, then the ones handed over.
    ASSERT_EQ(S_OK, spT->GetRightRelationNames(&names, 0));
    EXPECT_EQ(1, names.Size());
    for (QKTINodeRelations_var* p : {&spT, &spX, &spB, &spP1, &spP2, &spZ}) ASSERT_EQ(S_OK, (*p)->RemoveAllRels(nullptr));
  }
}

// A node related to itself hands that relation over like any other: the target ends up related
// to the old node's other ends and the old node holds nothing.
TEST_F(NodeTest, HandingOverANodeRelatedToItselfLeavesItEmpty) {
  QKTINodeRelations_var spA(Create("QKTNode")), spT(Create("QKTNode")), spB(Create("QKTNode"));
  ASSERT_EQ(S_OK, spA->AddRightNode("Rel", spA, QKT_ADD_AT_END, 1));
  ASSERT_EQ(S_OK, spA->AddRightNode("Rel", spB, QKT_ADD_AT_END, 1));
  ASSERT_EQ(S_OK, spA->RemoveAllRels(&spT));
  int count = -1;
  for (bool bRight : {true, false}) {
    ASSERT_EQ(S_OK, bRight ? spA->GetRightRelationsCount(&count, 0) : spA->GetLeftRelationsCount(&count, 0));
    EXPECT_EQ(0, count) << bRight;
  }
  unsigned char bExists = 0;
  ASSERT_EQ(S_OK, spB->LeftNodeExists("Rel", spT, &bExists));
  EXPECT_EQ(1, bExists);
  ASSERT_EQ(S_OK, spB->LeftNodeExists("Rel", spA, &bExists));
  EXPECT_EQ(0, bExists);
  for (QKTINodeRelations_var* p : {&spA, &spT, &spB}) ASSERT_EQ(S_OK, (*p)->RemoveAllRels(nullptr));
}

}  // namespace

// Relations made on both sides in turn, one name on both: each side answers only its own
// relations, in the order they were made, and keeps that order when handed over.
TEST_F(NodeTest, EachSideKeepsItsOwnRelationsInOrderWhenMadeInTurn) {
  QKTINodeRelations_var spA(Create("QKTNode")), spT(Create("QKTNode"));
  std::vector<QKTINodeRelations_var> others;
  struct Step {
    bool bRight;
    const char* name;
  };
  const Step steps[] = {{false, "Up"}, {true, "Rel"}, {false, "Rel"}, {true, "Doc"},
                        {false, "Up"}, {true, "Rel"}, {false, "Via"}, {true, "Last"}};
  for (const Step& s : steps) {
    others.push_back(QKTINodeRelations_var(Create("QKTNode")));
    if (s.bRight)
      ASSERT_EQ(S_OK, spA->AddRightNode(s.name, others.back(), QKT_ADD_AT_END, 1));
    else
      ASSERT_EQ(S_OK, spA->AddLeftNode(s.name, others.back(), QKT_ADD_AT_END, 1));
  }
  struct Expected {
    bool bRight;
    std::vector<std::string> names;
    std::vector<int> counts;  // nodes per name, in the order of the names
  };
  const Expected sides[] = {{true, {"Rel", "Doc", "Last"}, {2, 1, 1}}, {false, {"Up", "Rel", "Via"}, {2, 1, 1}}};
  const auto CheckSides = [&](const QKTINodeRelations_var& ispNode, const char* iWhich) {
    for (const Expected& e : sides) {
      SCOPED_TRACE(std::string(iWhich) + (e.bRight ? " right" : " left"));
      CATListValCATUnicodeString names;
      ASSERT_EQ(S_OK, e.bRight ? ispNode->GetRightRelationNames(&names, 0) : ispNode->GetLeftRelationNames(&names, 0));
      ASSERT_EQ(static_cast<int>(e.names.size()), names.Size());
      int total = 0;
      for (size_t i = 0; i < e.names.size(); ++i) {
        EXPECT_STREQ(e.names[i].c_str(), names[static_cast<int>(i) + 1].ConvertToChar());
        CATListValCATBaseUnknown_var nodes;
        ASSERT_EQ(S_OK, e.bRight ? ispNode->GetRightNodeList(e.names[i].c_str(), &nodes, ALL_NODES)
                                 : ispNode->GetLeftNodeList(e.names[i].c_str(), &nodes, ALL_NODES));
        EXPECT_EQ(e.counts[i], nodes.Size()) << e.names[i];
        total += e.counts[i];
      }
      int count = -1;
      ASSERT_EQ(S_OK, e.bRight ? ispNode->GetRightRelationsCount(&count, 0) : ispNode->GetLeftRelationsCount(&count, 0));
      EXPECT_EQ(total, count);
    }
  };
  CheckSides(spA, "made");
  // "Rel" on the left holds the third node, on the right the second and the sixth.
  CATListValCATBaseUnknown_var nodes;
  ASSERT_EQ(S_OK, spA->GetLeftNodeList("Rel", &nodes, ALL_NODES));
  ASSERT_EQ(1, nodes.Size());
  EXPECT_TRUE(nodes[1] == CATBaseUnknown_var(others[2]));
  ASSERT_EQ(S_OK, spA->GetRightNodeList("Rel", &nodes, ALL_NODES));
  ASSERT_EQ(2, nodes.Size());
  EXPECT_TRUE(nodes[1] == CATBaseUnknown_var(others[1]));
  EXPECT_TRUE(nodes[2] == CATBaseUnknown_var(others[5]));
  // The other ends hold the reverse entry on the opposite side only.
  unsigned char bExists = 2;
  ASSERT_EQ(S_OK, others[2]->RightNodeExists("Rel", spA, &bExists));
  EXPECT_EQ(1, bExists);
  ASSERT_EQ(S_OK, others[2]->LeftNodeExists("Rel", spA, &bExists));
  EXPECT_EQ(0, bExists);

  ASSERT_EQ(S_OK, spA->RemoveAllRels(&spT));
  CheckSides(spT, "handed over");
  for (QKTINodeRelations_var& spOther : others) ASSERT_EQ(S_OK, spOther->RemoveAllRels(nullptr));
  ASSERT_EQ(S_OK, spT->RemoveAllRels(nullptr));
}
