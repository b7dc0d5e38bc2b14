// PDM object and relation nodes created by late-type name: one state behind all their PDM
// interfaces, "QktInfo" entries, key, class and object links.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATApplicationFrame.h"
#include "CATFrmEditor.h"
#include "CATHSO.h"
#include "CATPSO.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableAttribute.h"
#include "QKTIGlobal.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSchemaObject.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "TSTInterfaceStubs.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPlaceToAdd.h"
#include "TSTGlobalOnFrame.h"
#include "TSTSchema.h"

// A rep node as a PDM window shows it: in a rep node container, maybe in a window; it records
// what it is asked to do. Its relations only acknowledge the reverse link of "PdmToRep".
class TSTRepNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create(const std::string& iName, const CATBaseUnknown_var& iCont, bool iInWindow = false,
                                   bool iRedrawFails = false, CATFrmEditor* iEditor = nullptr) {
    TSTRepNode* p = new TSTRepNode;
    p->m_Name = iName;
    p->m_spCont = iCont;
    p->m_bInWindow = iInWindow;
    p->m_bRedrawFails = iRedrawFails;
    p->m_pEditor = iEditor;
    CATBaseUnknown_var sp(p);
    p->Release();
    return sp;
  }
  // A rep node in the window of that editor (borrowed: the test keeps it).
  static CATBaseUnknown_var InWindow(const std::string& iName, const CATBaseUnknown_var& iCont, CATFrmEditor* iEditor) {
    return Create(iName, iCont, true, false, iEditor);
  }
  std::string m_Name;
  CATBaseUnknown_var m_spCont;
  bool m_bInWindow = false;
  bool m_bRedrawFails = false;
  CATFrmEditor* m_pEditor = nullptr;
  static std::vector<std::string> s_Calls;
};
std::vector<std::string> TSTRepNode::s_Calls;

class TSTERepNodeOnRepNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  TSTRepNode* Node() { return static_cast<TSTRepNode*>(GetImpl()); }
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* p) override {
    *p = Node()->m_spCont;
    return S_OK;
  }
  HRESULT Redraw(const unsigned char& b) override {
    TSTRepNode::s_Calls.push_back(Node()->m_Name + " redraw " + std::to_string(b));
    return Node()->m_bRedrawFails ? E_FAIL : S_OK;
  }
  HRESULT FrmWindowPtrExists(unsigned char* p) override {
    *p = Node()->m_bInWindow ? 1 : 0;
    return S_OK;
  }
  HRESULT GetFrmEditorPtr(CATFrmEditor** pp) override {
    if (Node()->m_pEditor == nullptr) return E_FAIL;
    *pp = Node()->m_pEditor;
    return S_OK;
  }
  // As the rep nodes of a window do: the node goes into its editor's set.
  HRESULT Preselect(const unsigned char& b) override {
    TSTRepNode::s_Calls.push_back(Node()->m_Name + " preselect " + std::to_string(b));
    if (Node()->m_pEditor) Node()->m_pEditor->GetPSO()->AddElement(Node());
    return S_OK;
  }
  HRESULT Highlight(const unsigned char& b1, const unsigned char& b2) override {
    TSTRepNode::s_Calls.push_back(Node()->m_Name + " highlight " + std::to_string(b1) + std::to_string(b2));
    if (Node()->m_pEditor) Node()->m_pEditor->GetHSO()->AddElement(Node());
    return S_OK;
  }
};

class TSTENodeRelationsOnRepNode : public TSTStubNodeRelations {
  CATDeclareClass
 public:
  HRESULT LeftNodeExists(const CATUnicodeString&, const CATBaseUnknown_var&, unsigned char* p) override {
    *p = 0;
    return S_OK;
  }
  HRESULT AddLeftNode(const CATUnicodeString&, const CATBaseUnknown_var&, QKTPlaceToAdd, const unsigned char&) override {
    return S_OK;
  }
};

class TSTRepCont : public CATBaseUnknown {
  CATDeclareClass
};
class TSTERepNodeContOnRepCont : public TSTStubRepNodeCont {
  CATDeclareClass
};

CATImplementClass(TSTRepNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTERepNodeOnRepNode, DataExtension, CATBaseUnknown, TSTRepNode)
CATImplementTIE(QKTIRepNode, TSTERepNodeOnRepNode)
CATImplementClass(TSTENodeRelationsOnRepNode, DataExtension, CATBaseUnknown, TSTRepNode)
CATImplementTIE(QKTINodeRelations, TSTENodeRelationsOnRepNode)
CATImplementClass(TSTRepCont, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTERepNodeContOnRepCont, DataExtension, CATBaseUnknown, TSTRepCont)
CATImplementTIE(QKTIRepNodeCont, TSTERepNodeContOnRepCont)

// The session's PDM graph as far as nested object attributes need it: it creates PDM object
// nodes by late type and keys them, without keeping them. The application frame hands it out
// while a test has set it.
class TSTNestedGraph : public CATBaseUnknown {
  CATDeclareClass
};
class TSTEPdmNodeContOnNestedGraph : public TSTStubPdmNodeCont {
  CATDeclareClass
 public:
  HRESULT CreatePdmObjNode(const CATUnicodeString& iusKey, QKTIPdmObjNode_var* pspNode, const unsigned char&) override {
    CATBaseUnknown* pNode = NULL;
    if (FAILED(CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode))) || !pNode)
      return E_FAIL;
    CATBaseUnknown_var spNode(pNode);
    pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    if (!spAttrs || FAILED(spAttrs->SetKey(iusKey))) return E_FAIL;
    *pspNode = spNode;
    return S_OK;
  }
};

CATImplementClass(TSTNestedGraph, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTEPdmNodeContOnNestedGraph, DataExtension, CATBaseUnknown, TSTNestedGraph)
CATImplementTIE(QKTIPdmNodeCont, TSTEPdmNodeContOnNestedGraph)

namespace {

const std::string kSchema = tst::TestSchema(tst::StdRelClassSchemaHead(), R"(
    <maximumDescriptionAttributeLength value="5"/>
    <form name="Login"/>
    <object name="Described" displayName="NLS_Described" icon="d.bmp">
      <description><descAttribute name="id"/><descAttribute name="name"/></description>
    </object>
    <object name="OneAttr" displayName="NLS_OneAttr" icon="o.bmp"><description><descAttribute name="id"/></description></object>
    <object name="WithMaker" displayName="NLS_WithMaker" icon="m.bmp">
      <description><descAttribute name="id"/><descAttribute name="maker" embeddedObjAttr="Emb" embeddedAttribute="s"/></description>
    </object>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
)");

CATBaseUnknown_var Create(const char* iLateType) {
  CATBaseUnknown* pNode = nullptr;
  EXPECT_EQ(S_OK, CATInstantiateComponent(iLateType, IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
  CATBaseUnknown_var spNode(pNode);
  if (pNode) pNode->Release();
  return spNode;
}

class PdmNodeTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    const std::string xmap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(xmap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", xmap);
    const std::string schema = m_Folder.Path() + "/schema.xml";
    WriteTextFile(schema, kSchema);
    SetEnv("QKT_SCHEMA_FILE", schema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
  }
  // A node of the late type with the node key, bound to the element of the XML text.
  CATBaseUnknown_var Make(const char* iLateType, const char* iKey, const char* iXml) {
    CATBaseUnknown_var spNode = Create(iLateType);
    QKTINodeAttributes_var spAttrs(spNode);
    EXPECT_FALSE(!spAttrs);
    EXPECT_EQ(S_OK, spAttrs->SetKey(iKey));
    CATUnicodeString usXml(iXml);
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    EXPECT_EQ(S_OK, spAttrs->SetXmlElement(spRoot));
    m_Docs.push_back(spDoc);
    m_Nodes.push_back(spNode);
    return spNode;
  }
  // Relations hold handles both ways: dropped here so the nodes of a test go with it.
  void TearDown() override {
    for (const CATBaseUnknown_var& spNode : m_Nodes) (void)QKTINodeRelations_var(spNode)->RemoveAllRels(NULL);
    m_Nodes.clear();
    QKTProcessTest::TearDown();
  }
  std::vector<CATBaseUnknown_var> m_Nodes;
  TempFolder m_Folder;
  std::vector<CATIDOMDocument_var> m_Docs;
};

const char* const kPart =
    "<o><a name=\"Key\">P-1</a><a name=\"Class\">Part</a>"
    "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktActionIndex\">7</v>"
    "<v name=\"QktLocked\" by=\"anna\">TRUE</v><v name=\"Files\">{a.CATPart}{b &amp; c}</v></a></o>";

TEST_F(PdmNodeTest, OneStateBehindEveryInterface) {
  for (const char* lateType : {"QKTPdmObjNode", "QKTPdmRelNode"}) {
    CATBaseUnknown_var spNode = Make(lateType, "N", "<o><a name=\"Key\">K&amp;1</a><a name=\"RelClass\">R</a></o>");
    QKTIPdmNode_var spPdm(spNode);
    ASSERT_FALSE(!spPdm) << lateType;
    // The key is set through the object or relation interface, read through the others.
    QKTIPdmObjNode_var spObj(spNode);
    QKTIPdmRelNode_var spRel(spNode);
    ASSERT_TRUE(!spObj != !spRel) << lateType;
    const HRESULT hr = !!spObj ? spObj->SetPdmKey() : spRel->SetPdmKey();
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_STREQ("K&1", spPdm->GetPdmKey().ConvertToChar());
    const CATUnicodeString& usOther = !!spObj ? spObj->GetPdmKey() : spRel->GetPdmKey();
    EXPECT_STREQ("K&1", usOther.ConvertToChar());
    EXPECT_NE(0u, spPdm->GetPdmKeyHash());
    EXPECT_EQ(spPdm->GetPdmKeyHash(), !!spObj ? spObj->GetPdmKeyHash() : spRel->GetPdmKeyHash());
  }
}

TEST_F(PdmNodeTest, KeyAttributeMissingLeavesKeyEmpty) {
  QKTIPdmNode_var spPdm(Make("QKTPdmObjNode", "N", "<o><a name=\"Class\">Part</a></o>"));
  EXPECT_TRUE(FAILED(spPdm->SetPdmKey()));
  EXPECT_STREQ("", spPdm->GetPdmKey().ConvertToChar());
  EXPECT_EQ(0u, spPdm->GetPdmKeyHash());
}

TEST_F(PdmNodeTest, QktInfoEntries) {
  QKTIPdmNode_var spPdm(Make("QKTPdmObjNode", "P", kPart));
  CATUnicodeString usValue("old");
  unsigned char bFound = 9;
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("QktActionIndex", &usValue, 0, &bFound, 0));
  EXPECT_STREQ("7", usValue.ConvertToChar());
  EXPECT_EQ(1, bFound);
  // Missing with a found flag: success, flag cleared; without: a plain failure.
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("Nope", &usValue, 0, &bFound, 0));
  EXPECT_EQ(0, bFound);
  EXPECT_THAT(spPdm->GetQktInfoAttr("Nope", &usValue, 1, NULL, 0), IsPlainFailure());

  unsigned char bLocked = 0;
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("QktLocked", &bLocked, 0, NULL, 0));
  EXPECT_EQ(1, bLocked);
  EXPECT_THAT(spPdm->GetQktInfoAttr("QktActionIndex", &bLocked, 0, NULL, 0), IsPlainFailure());

  CATListValCATUnicodeString Files;
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("Files", &Files, 0, NULL, 0));
  ASSERT_EQ(2, Files.Size());
  EXPECT_STREQ("b & c", Files[2].ConvertToChar());

  // Set replaces an entry or adds one; the value is plain text.
  EXPECT_EQ(S_OK, spPdm->SetQktInfoAttr("QktActionIndex", "8"));
  EXPECT_EQ(S_OK, spPdm->SetQktInfoAttr("New", "1<2 &amp;"));
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("New", &usValue, 0, NULL, 0));
  EXPECT_STREQ("1<2 &amp;", usValue.ConvertToChar());
  EXPECT_THAT(spPdm->SetQktInfoAttr("", "x"), IsPreconditionFailure("usAttrName != \"\""));

  // XML attributes of an entry.
  CATUnicodeString usBy("keep");
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttrXmlAttrVal("QktLocked", "by", &usBy));
  EXPECT_STREQ("anna", usBy.ConvertToChar());
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttrXmlAttrVal("QktLocked", "other", &usBy));
  EXPECT_STREQ("", usBy.ConvertToChar());
  usBy = "keep";
  EXPECT_THAT(spPdm->GetQktInfoAttrXmlAttrVal("Nope", "by", &usBy), IsPlainFailure());
  EXPECT_STREQ("keep", usBy.ConvertToChar());

  // A node without "QktInfo" cannot take an entry.
  QKTIPdmNode_var spBare(Make("QKTPdmObjNode", "B", "<o><a name=\"Key\">B</a></o>"));
  EXPECT_TRUE(FAILED(spBare->SetQktInfoAttr("X", "1")));
}

TEST_F(PdmNodeTest, GenericQktAttrAlwaysFails) {
  QKTIPdmNode_var spPdm(Make("QKTPdmObjNode", "P", kPart));
  unsigned char b = 0;
  CATListValCATUnicodeString l;
  CATUnicodeString s;
  EXPECT_THAT(spPdm->GetQktAttr("QktLocked", &b, 0, NULL, 0), IsPlainFailure());
  EXPECT_THAT(spPdm->GetQktAttr("Files", &l, 0, NULL, 0), IsPlainFailure());
  EXPECT_THAT(spPdm->GetQktAttr("QktActionIndex", &s, 0, NULL, 0), IsPlainFailure());
  EXPECT_THAT(spPdm->GetQktAttr("x", static_cast<CATUnicodeString*>(NULL), 0, NULL, 0),
              IsPreconditionFailure("pusAttrValue != NULL"));
}

TEST_F(PdmNodeTest, ClassSchemaContainerAndAction) {
  QKTIPdmNode_var spPdm(Make("QKTPdmObjNode", "P", kPart));
  CATUnicodeString usClass;
  EXPECT_EQ(S_OK, spPdm->GetClassName(&usClass));
  EXPECT_STREQ("Part", usClass.ConvertToChar());
  QKTSchemaNode* pSchemaNode = NULL;
  EXPECT_THAT(spPdm->GetSchemaNodePtr(&pSchemaNode), IsPreconditionFailure("m_pSchemaObject != NULL"));
  QKTIPdmNodeCont_var spCont;
  EXPECT_TRUE(FAILED(spPdm->GetPdmNodeContainer(&spCont)));
  EXPECT_TRUE(FAILED(spPdm->SetPdmNodeContainer(NULL_var)));

  // The default root node has a class and no schema node.
  QKTIPdmNode_var spRoot(Make("QKTPdmObjNode", "DEFAULT_ROOT_NODE", "<o/>"));
  EXPECT_EQ(S_OK, spRoot->GetClassName(&usClass));
  EXPECT_STREQ("DEFAULT_ROOT_NODE", usClass.ConvertToChar());
  pSchemaNode = reinterpret_cast<QKTSchemaNode*>(&usClass);
  EXPECT_EQ(S_OK, spRoot->GetSchemaNodePtr(&pSchemaNode));
  EXPECT_EQ(nullptr, pSchemaNode);
  CATUnicodeString usDescription;
  EXPECT_EQ(S_OK, spRoot->GetDescriptionString(&usDescription));
  EXPECT_STREQ("DEFAULT_ROOT_NODE", usDescription.ConvertToChar());

  // Stamped 7: affected exactly while the current action is 7.
  unsigned char bAffected = 9;
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::IncActionIndex()));
  int iCurrent = 0;
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::GetCurrentActionIndex(&iCurrent)));
  EXPECT_EQ(S_OK, spPdm->IsAffectedByCurrentAction(&bAffected));
  EXPECT_EQ(iCurrent == 7 ? 1 : 0, bAffected);
  EXPECT_TRUE(FAILED(QKTIPdmNode_var(Make("QKTPdmObjNode", "B", "<o/>"))->IsAffectedByCurrentAction(&bAffected)));
}

TEST_F(PdmNodeTest, RelationLinksItsObjects) {
  CATBaseUnknown_var spLeft = Make("QKTPdmObjNode", "L", "<o><a name=\"Key\">L</a><a name=\"Class\">Part</a></o>");
  CATBaseUnknown_var spRight = Make("QKTPdmObjNode", "R", "<o><a name=\"Key\">R</a><a name=\"Class\">Doc</a></o>");
  QKTIPdmRelNode_var spRel(Make("QKTPdmRelNode", "LR", "<r><a name=\"Key\">LR</a><a name=\"RelClass\">PartDoc</a></r>"));
  ASSERT_FALSE(!spRel);
  EXPECT_EQ(S_OK, spRel->SetLeftObject(QKTIPdmObjNode_var(spLeft)));
  EXPECT_EQ(S_OK, spRel->SetRightObject(QKTIPdmObjNode_var(spRight)));
  CATUnicodeString usLeft, usRight;
  EXPECT_EQ(S_OK, spRel->GetObjectKeys(&usLeft, &usRight));
  EXPECT_STREQ("L", usLeft.ConvertToChar());
  EXPECT_STREQ("R", usRight.ConvertToChar());
  CATUnicodeString usClass;
  EXPECT_EQ(S_OK, QKTIPdmNode_var(spRel)->GetClassName(&usClass));
  EXPECT_STREQ("PartDoc", usClass.ConvertToChar());
  // Replacing the left object: the relation keeps one.
  EXPECT_EQ(S_OK, spRel->SetLeftObject(QKTIPdmObjNode_var(spRight)));
  QKTIPdmObjNode_var spGot;
  EXPECT_EQ(S_OK, spRel->GetLeftObject(&spGot));
  EXPECT_TRUE(spGot == spRight);
  // Relations are dropped so the nodes do not keep each other alive.
  EXPECT_EQ(S_OK, QKTINodeRelations_var(spRel)->RemoveAllRels(NULL));
}


// ---- Late types ---------------------------------------------------------------------------------

TEST(PdmNodeLateTypes, EachAnswersTheInterfacesOfItsChain) {
  struct Row {
    const char* lateType;
    bool pdm, obj, rel;
  };
  for (const Row& row : {Row{"QKTNode", false, false, false}, Row{"QKTPdmNode", true, false, false},
                         Row{"QKTPdmObjNode", true, true, false}, Row{"QKTPdmRelNode", true, false, true}}) {
    CATBaseUnknown_var spNode = Create(row.lateType);
    ASSERT_FALSE(!spNode) << row.lateType;
    EXPECT_FALSE(!QKTINode_var(spNode)) << row.lateType;
    EXPECT_FALSE(!QKTINodeAttributes_var(spNode)) << row.lateType;
    EXPECT_FALSE(!QKTINodeRelations_var(spNode)) << row.lateType;
    EXPECT_EQ(row.pdm, !!QKTIPdmNode_var(spNode)) << row.lateType;
    EXPECT_EQ(row.obj, !!QKTIPdmObjNode_var(spNode)) << row.lateType;
    EXPECT_EQ(row.rel, !!QKTIPdmRelNode_var(spNode)) << row.lateType;
  }
}

// ---- "QktInfo" readers: defined, empty, missing -------------------------------------------------

TEST_F(PdmNodeTest, QktInfoTellsMissingFromEmpty) {
  QKTIPdmNode_var spPdm(Make("QKTPdmObjNode", "P",
                             "<o><a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"Empty\"></v>"
                             "<v name=\"Flag\">yes</v><v name=\"List\">{a}{b}{c}</v></a></o>"));
  CATUnicodeString usValue("keep");
  unsigned char bFound = 9;
  // An empty entry counts only when the caller says so.
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("Empty", &usValue, 0, NULL, 1));
  EXPECT_STREQ("", usValue.ConvertToChar());
  usValue = "keep";
  EXPECT_THAT(spPdm->GetQktInfoAttr("Empty", &usValue, 1, NULL, 0), IsPlainFailure());
  EXPECT_STREQ("keep", usValue.ConvertToChar());
  // Only whether it is defined: no value wanted.
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("List", static_cast<CATUnicodeString*>(NULL), 0, &bFound, 0));
  EXPECT_EQ(1, bFound);
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("Nope", static_cast<CATUnicodeString*>(NULL), 0, &bFound, 0));
  EXPECT_EQ(0, bFound);
  EXPECT_THAT(spPdm->GetQktInfoAttr("", &usValue, 0, NULL, 0), IsPreconditionFailure("usAttrName != \"\""));

  // Lists: braces split; an empty value is one empty entry.
  CATListValCATUnicodeString Values;
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("List", &Values, 0, NULL, 0));
  EXPECT_EQ(3, Values.Size());
  EXPECT_EQ(S_OK, spPdm->GetQktInfoAttr("Empty", &Values, 0, NULL, 1));
  ASSERT_EQ(1, Values.Size());
  EXPECT_STREQ("", Values[1].ConvertToChar());
  EXPECT_TRUE(FAILED(spPdm->GetQktInfoAttr("Nope", &Values, 0, NULL, 0)));

  // Booleans: only a spelling of true or false; anything else leaves the flag as it was.
  unsigned char bFlag = 7;
  EXPECT_TRUE(FAILED(spPdm->GetQktInfoAttr("Flag", &bFlag, 1, NULL, 0)));
  EXPECT_EQ(7, bFlag);
  bFound = 9;
  EXPECT_TRUE(FAILED(spPdm->GetQktInfoAttr("Nope", &bFlag, 0, &bFound, 0)));
  EXPECT_EQ(0, bFound);
  EXPECT_EQ(7, bFlag);
  EXPECT_THAT(spPdm->GetQktInfoAttr("Flag", static_cast<unsigned char*>(NULL), 0, NULL, 0),
              IsPreconditionFailure("pbAttrValue != NULL"));
}

// ---- Relation nodes: schema-named attributes and class test -------------------------------------

TEST_F(PdmNodeTest, RelationAttributesNamedByTheSchema) {
  QKTIPdmRelNode_var spRel(Make("QKTPdmRelNode", "R",
                                "<r><a name=\"RelClass\">BOM</a><a name=\"LeftShip\">uses</a>"
                                "<a name=\"RightShip\">used by</a><a name=\"LeftClass\">Part</a>"
                                "<a name=\"RightClass\">A&amp;B</a></r>"));
  typedef HRESULT (QKTIPdmRelNode::*Getter)(CATUnicodeString*, CATUnicodeString*);
  struct Row {
    Getter getter;
    const char* name;
    const char* value;
  };
  const Row rows[] = {{&QKTIPdmRelNode::GetRelationAttr, "RelClass", "BOM"},
                      {&QKTIPdmRelNode::GetLeftRelationshipAttr, "LeftShip", "uses"},
                      {&QKTIPdmRelNode::GetRightRelationshipAttr, "RightShip", "used by"},
                      {&QKTIPdmRelNode::GetLeftRelationClassAttr, "LeftClass", "Part"},
                      {&QKTIPdmRelNode::GetRightRelationClassAttr, "RightClass", "A&B"}};
  QKTIPdmRelNode_var spBare(Make("QKTPdmRelNode", "B", "<r/>"));
  for (const Row& row : rows) {
    CATUnicodeString usValue, usName;
    EXPECT_EQ(S_OK, (static_cast<QKTIPdmRelNode*>(spRel)->*row.getter)(&usValue, &usName)) << row.name;
    EXPECT_STREQ(row.value, usValue.ConvertToChar());
    EXPECT_STREQ(row.name, usName.ConvertToChar());
    // Missing on the node: the name is known, the value untouched.
    usValue = "keep";
    usName = "";
    EXPECT_THAT((static_cast<QKTIPdmRelNode*>(spBare)->*row.getter)(&usValue, &usName),
                FailsWithMessageId("QKTMessageUtil.AttributeNotDefined_1007"));
    EXPECT_STREQ(row.name, usName.ConvertToChar());
    EXPECT_STREQ("keep", usValue.ConvertToChar());
    EXPECT_THAT((static_cast<QKTIPdmRelNode*>(spRel)->*row.getter)(NULL, &usName), IsPreconditionFailure("pusAttrValue != NULL"));
  }
}

// An attribute a node lacks is told with the node's class, whichever lookup missed it: for a
// relation the relation's class, never its key; a node without a class is named by its key.
TEST_F(PdmNodeTest, AMissingAttributeIsToldWithTheNodesClass) {
  QKTINodeAttributes_var spRel(Make("QKTPdmRelNode", "R-2", "<r><a name=\"Key\">R-2</a><a name=\"RelClass\">Part BOM</a></r>"));
  QKTINodeAttributes_var spObj(Make("QKTPdmObjNode", "P-300", "<o><a name=\"Key\">P-300</a><a name=\"Class\">Part</a></o>"));
  QKTINodeAttributes_var spBare(Make("QKTPdmRelNode", "R-9", "<r><a name=\"Key\">R-9</a></r>"));
  ASSERT_FALSE(!spRel);
  ASSERT_FALSE(!spObj);
  ASSERT_FALSE(!spBare);
  const std::vector<std::pair<const char*, std::function<HRESULT(const QKTINodeAttributes_var&)>>> lookups = {
      {"GetAttribute", [](const QKTINodeAttributes_var& p) { QKTNodeAttr* a = nullptr; return p->GetAttribute("x", &a); }},
      {"GetStringAttributePtr", [](const QKTINodeAttributes_var& p) { QKTStringAttr* a = nullptr; return p->GetStringAttributePtr("x", &a); }},
      {"GetSimpleListAttributePtr",
       [](const QKTINodeAttributes_var& p) { QKTSimpleListAttr* a = nullptr; return p->GetSimpleListAttributePtr("x", &a); }},
      {"GetNameValueListAttributePtr",
       [](const QKTINodeAttributes_var& p) { QKTNameValueListAttr* a = nullptr; return p->GetNameValueListAttributePtr("x", &a); }},
      {"GetTableAttributePtr", [](const QKTINodeAttributes_var& p) { QKTTableAttr* a = nullptr; return p->GetTableAttributePtr("x", &a); }},
      {"GetObjectAttributePtr", [](const QKTINodeAttributes_var& p) { QKTObjectAttr* a = nullptr; return p->GetObjectAttributePtr("x", &a); }}};
  for (const auto& [name, lookup] : lookups) {
    for (const auto& [spNode, named] : {std::pair<QKTINodeAttributes_var, const char*>{spRel, "Part BOM"},
                                        {spObj, "Part"}, {spBare, "R-9"}}) {
      const HRESULT hr = lookup(spNode);
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.AttributeNotDefined_1007")) << name;
      EXPECT_EQ("x", AttachedParameter(hr, 0)) << name;
      EXPECT_EQ(named, AttachedParameter(hr, 1)) << name;
    }
  }
  // The relation's left class, as the update of a structure asks for it.
  CATUnicodeString usValue, usName;
  const HRESULT hr = QKTIPdmRelNode_var(spRel)->GetLeftRelationClassAttr(&usValue, &usName);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.AttributeNotDefined_1007"));
  EXPECT_EQ("LeftClass", AttachedParameter(hr, 0));
  EXPECT_EQ("Part BOM", AttachedParameter(hr, 1));
}

TEST_F(PdmNodeTest, RelationIsOfItsClassAndOfTheParentClassesItsElementLists) {
  CATBaseUnknown_var spNode = Make("QKTPdmRelNode", "R",
                                   "<r><a name=\"RelClass\">X</a><parentClasses><class>Y</class><class/>"
                                   "<class>Z</class></parentClasses></r>");
  QKTIPdmRelNode_var spRel(spNode);
  unsigned char bIsA = 9;
  struct Row {
    const char* name;
    unsigned char expected;
  };
  for (const Row& row : {Row{"X", 1}, Row{"Y", 1}, Row{"Z", 1}, Row{"x", 0}, Row{"", 0}, Row{"W", 0}}) {
    EXPECT_EQ(S_OK, spRel->IsA(row.name, &bIsA)) << row.name;
    EXPECT_EQ(row.expected, bIsA) << row.name;
  }
  EXPECT_THAT(spRel->IsA("X", NULL), IsPreconditionFailure("pbIsA != NULL"));

  // Without a list the element is asked again at every call: a list added later counts.
  QKTIPdmRelNode_var spBom(Make("QKTPdmRelNode", "B", "<r><a name=\"RelClass\">BOM</a></r>"));
  EXPECT_EQ(S_OK, spBom->IsA("Bom", &bIsA));
  EXPECT_EQ(0, bIsA);
  CATIDOMElement_var spElement, spList, spClass;
  ASSERT_EQ(S_OK, QKTINodeAttributes_var(spBom)->GetXmlElement(&spElement));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::CreateChildNode("parentClasses", "", &spElement, &spList)));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::CreateChildNode("class", "Bom", &spList, &spClass)));
  EXPECT_EQ(S_OK, spBom->IsA("Bom", &bIsA));
  EXPECT_EQ(1, bIsA);

  // Two lists are a broken element; the own class still answers.
  QKTIPdmRelNode_var spTwo(Make("QKTPdmRelNode", "T",
                                "<r><a name=\"RelClass\">X</a><parentClasses/><parentClasses/></r>"));
  EXPECT_THAT(spTwo->IsA("Y", &bIsA), IsPreconditionFailure("ChildXmlNodeSize <= 1"));
  EXPECT_EQ(S_OK, spTwo->IsA("X", &bIsA));
  EXPECT_EQ(1, bIsA);
}

// ---- Navigation between objects through relation nodes -----------------------------------------

class PdmGraphTest : public PdmNodeTest {
 protected:
  void SetUp() override {
    PdmNodeTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::GetCurrentActionIndex(&m_iCurrent)));
    m_A = Obj("A", "Part");
    m_B = Obj("B", "Doc");
    m_C = Obj("C", "Part");
    m_D = Obj("D", "Part");
    m_R1 = Rel("r1", "BOM", m_A, m_B);
    m_R2 = Rel("r2", "BOM", m_A, m_C);
    m_R3 = Rel("r3", "SubBOM", m_A, m_D, "<parentClasses><class>BOM</class></parentClasses>");
  }
  CATBaseUnknown_var Obj(const std::string& iKey, const std::string& iClass) {
    const std::string xml = "<o><a name=\"Key\">" + iKey + "</a><a name=\"Class\">" + iClass + "</a></o>";
    return Make("QKTPdmObjNode", iKey.c_str(), xml.c_str());
  }
  // A relation node stamped with the current action, linked to its two objects.
  CATBaseUnknown_var Rel(const std::string& iKey, const std::string& iClass, const CATBaseUnknown_var& iLeft,
                         const CATBaseUnknown_var& iRight, const std::string& iMore = "") {
    const std::string xml = "<r><a name=\"Key\">" + iKey + "</a><a name=\"RelClass\">" + iClass +
                            "</a><a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktActionIndex\">" +
                            std::to_string(m_iCurrent) + "</v></a>" + iMore + "</r>";
    CATBaseUnknown_var spRel = Make("QKTPdmRelNode", iKey.c_str(), xml.c_str());
    QKTIPdmRelNode_var spIPdmRelNode(spRel);
    EXPECT_EQ(S_OK, spIPdmRelNode->SetLeftObject(QKTIPdmObjNode_var(iLeft)));
    EXPECT_EQ(S_OK, spIPdmRelNode->SetRightObject(QKTIPdmObjNode_var(iRight)));
    return spRel;
  }
  static std::vector<std::string> Keys(const CATListValCATBaseUnknown_var& iNodes) {
    std::vector<std::string> keys;
    for (int i = 1; i <= iNodes.Size(); ++i) {
      CATUnicodeString usKey;
      EXPECT_EQ(S_OK, QKTINodeAttributes_var(iNodes[i])->GetKey(&usKey));
      keys.push_back(usKey.ConvertToChar());
    }
    return keys;
  }
  typedef std::vector<std::string> K;
  int m_iCurrent = 0;
  CATBaseUnknown_var m_A, m_B, m_C, m_D, m_R1, m_R2, m_R3;
};

TEST_F(PdmGraphTest, RightAndLeftNodesByRelationClassObjectClassAndDerivedRelations) {
  QKTIPdmObjNode_var spA(m_A);
  CATListValCATBaseUnknown_var Objs, Rels;
  const CATListValCATUnicodeString All;
  CATListValCATUnicodeString Parts;
  Parts.Append("Part");
  struct Row {
    const char* relation;
    unsigned char derived;
    const CATListValCATUnicodeString* classes;
    K rels, objs;
  };
  const Row rows[] = {
      {"BOM", 0, &All, {"r1", "r2"}, {"B", "C"}},
      {"BOM", 0, &Parts, {"r2"}, {"C"}},
      {"BOM", 1, &All, {"r1", "r2", "r3"}, {"B", "C", "D"}},
      {"BOM", 1, &Parts, {"r2", "r3"}, {"C", "D"}},
      {"SubBOM", 1, &All, {"r3"}, {"D"}},
      {"Other", 0, &All, {}, {}},
  };
  for (const Row& row : rows) {
    Objs.Append(m_B);  // emptied first
    EXPECT_EQ(S_OK, spA->GetRightNodes(row.relation, &Objs, &Rels, ALL_NODES, row.derived, *row.classes, 0))
        << row.relation;
    EXPECT_EQ(row.rels, Keys(Rels)) << row.relation << " derived " << int(row.derived);
    EXPECT_EQ(row.objs, Keys(Objs)) << row.relation << " derived " << int(row.derived);
  }
  // The relation list may be left out.
  EXPECT_EQ(S_OK, spA->GetRightNodes("BOM", &Objs, NULL, ALL_NODES, 0, Parts, 0));
  EXPECT_EQ(K{"C"}, Keys(Objs));
  EXPECT_THAT(spA->GetRightNodes("BOM", NULL, &Rels, ALL_NODES, 0, All, 0), IsPreconditionFailure("pPdmObjs != NULL"));

  // Towards the left.
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(m_D)->GetLeftNodes("BOM", &Objs, &Rels, ALL_NODES, 1, All, 0));
  EXPECT_EQ(K{"r3"}, Keys(Rels));
  EXPECT_EQ(K{"A"}, Keys(Objs));
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(m_D)->GetLeftNodes("BOM", &Objs, &Rels, ALL_NODES, 0, All, 0));
  EXPECT_EQ(K{}, Keys(Objs));
}

TEST_F(PdmGraphTest, ARelationLeadingToTwoObjectsFails) {
  CATBaseUnknown_var spR4 = Rel("r4", "BOM", m_A, m_B);
  ASSERT_EQ(S_OK, QKTINodeRelations_var(spR4)->AddRightNode("BOM", m_C, QKT_ADD_AT_END, 1));
  QKTIPdmObjNode_var spA(m_A);
  CATListValCATBaseUnknown_var Objs, Rels;
  const CATListValCATUnicodeString All;
  // Read as far as it went without derived relations, nothing with them.
  EXPECT_TRUE(FAILED(spA->GetRightNodes("BOM", &Objs, &Rels, ALL_NODES, 0, All, 0)));
  EXPECT_EQ((K{"B", "C"}), Keys(Objs));
  EXPECT_TRUE(FAILED(spA->GetRightNodes("BOM", &Objs, &Rels, ALL_NODES, 1, All, 0)));
  EXPECT_EQ(0, Objs.Size());
  EXPECT_EQ(0, Rels.Size());
}

TEST_F(PdmGraphTest, RootsAndAdjacentRelationNodes) {
  unsigned char bRoot = 9;
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(m_A)->IsPdmRootNode(&bRoot));
  EXPECT_EQ(1, bRoot);
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(m_B)->IsPdmRootNode(&bRoot));
  EXPECT_EQ(0, bRoot);
  // A left relation the current action did not touch does not count, nor does a link to a rep node.
  ASSERT_EQ(S_OK, QKTIPdmNode_var(m_R1)->SetQktInfoAttr("QktActionIndex", std::to_string(m_iCurrent - 1).c_str()));
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(m_B)->IsPdmRootNode(&bRoot));
  EXPECT_EQ(1, bRoot);
  CATBaseUnknown_var spRep = Create("QKTNode");
  ASSERT_EQ(S_OK, QKTINodeRelations_var(spRep)->AddRightNode("PdmToRep", m_A, QKT_ADD_AT_END, 1));
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(m_A)->IsPdmRootNode(&bRoot));
  EXPECT_EQ(1, bRoot);
  EXPECT_THAT(QKTIPdmObjNode_var(m_A)->IsPdmRootNode(NULL), IsPreconditionFailure("pbIsPdmRootNode != NULL"));
  (void)QKTINodeRelations_var(spRep)->RemoveAllRels(NULL);  // no cycle left behind

  // Adjacent relations are the most recently updated of each kind: r1, stamped older, is left
  // out until it is stamped again.
  CATListValCATBaseUnknown_var Rels;
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(m_A)->RetrieveAdjacentRelationNodes(&Rels, 1));
  EXPECT_EQ((K{"r2", "r3"}), Keys(Rels));
  ASSERT_EQ(S_OK, QKTIPdmNode_var(m_R1)->SetQktInfoAttr("QktActionIndex", std::to_string(m_iCurrent).c_str()));
  struct Row {
    CATBaseUnknown_var node;
    int direction;
    K rels;
  };
  // r3 derives from BOM: found under both names, listed once.
  for (const Row& row : {Row{m_A, 1, {"r1", "r2", "r3"}}, Row{m_A, 0, {}}, Row{m_A, 2, {"r1", "r2", "r3"}},
                         Row{m_C, 2, {"r2"}}, Row{m_A, 3, {}}}) {
    EXPECT_EQ(S_OK, QKTIPdmObjNode_var(row.node)->RetrieveAdjacentRelationNodes(&Rels, row.direction));
    EXPECT_EQ(row.rels, Keys(Rels)) << row.direction;
  }
}

TEST_F(PdmGraphTest, RemovingAdjacentRelationsNeedsThePdmGraph) {
  // Nothing to remove: no graph needed.
  CATBaseUnknown_var spLone = Obj("L", "Part");
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(spLone)->RemoveAllAdjacentPdmRelNodes(0, 0));
  // Relations to remove and no PDM graph in the session: a clean failure, nothing removed.
  EXPECT_TRUE(FAILED(QKTIPdmObjNode_var(m_A)->RemoveAllAdjacentPdmRelNodes(0, 0)));
  CATListValCATBaseUnknown_var Rels;
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(m_A)->RetrieveAdjacentRelationNodes(&Rels, 2));
  EXPECT_EQ(3, Rels.Size());
}


// ---- Rep nodes of a PDM node ----------------------------------------------------------------------

class PdmRepNodesTest : public PdmNodeTest {
 protected:
  void SetUp() override {
    PdmNodeTest::SetUp();
    TSTRepNode::s_Calls.clear();
    m_spNode = Make("QKTPdmObjNode", "P", kPart);
    m_spCont1 = NewCont();
    m_spCont2 = NewCont();
  }
  static CATBaseUnknown_var NewCont() {
    TSTRepCont* p = new TSTRepCont;
    CATBaseUnknown_var sp(p);
    p->Release();
    return sp;
  }
  void Show(const CATBaseUnknown_var& iRep) {
    ASSERT_EQ(S_OK, QKTINodeRelations_var(m_spNode)->AddRightNode("PdmToRep", iRep, QKT_ADD_AT_END, 1));
  }
  std::vector<std::string> Names(const CATListValCATBaseUnknown_var& iReps) {
    std::vector<std::string> names;
    for (int i = 1; i <= iReps.Size(); ++i) names.push_back(static_cast<TSTRepNode*>(iReps[i].Impl())->m_Name);
    return names;
  }
  CATBaseUnknown_var m_spNode, m_spCont1, m_spCont2;
};

TEST_F(PdmRepNodesTest, RepNodesAllOrOfOneContainer) {
  QKTIPdmNode_var spPdm(m_spNode);
  CATListValCATBaseUnknown_var Reps;
  Reps.Append(m_spCont1);  // emptied first
  EXPECT_EQ(S_OK, spPdm->GetRepNodes(&Reps, NULL_var));
  EXPECT_EQ(0, Reps.Size());
  Show(TSTRepNode::Create("a", m_spCont1));
  Show(TSTRepNode::Create("b", m_spCont2));
  Show(TSTRepNode::Create("c", m_spCont1));
  EXPECT_EQ(S_OK, spPdm->GetRepNodes(&Reps, NULL_var));
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Names(Reps));
  EXPECT_EQ(S_OK, spPdm->GetRepNodes(&Reps, QKTIRepNodeCont_var(m_spCont1)));
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), Names(Reps));
  EXPECT_EQ(S_OK, spPdm->GetRepNodes(&Reps, QKTIRepNodeCont_var(NewCont())));
  EXPECT_EQ(0, Reps.Size());
  EXPECT_THAT(spPdm->GetRepNodes(NULL, NULL_var), IsPreconditionFailure("pListOfRepNodes != NULL"));
}

TEST_F(PdmRepNodesTest, RedrawStopsAtTheFirstFailure) {
  Show(TSTRepNode::Create("a", m_spCont1));
  Show(TSTRepNode::Create("b", m_spCont1, false, true));
  Show(TSTRepNode::Create("c", m_spCont1));
  EXPECT_TRUE(FAILED(QKTIPdmNode_var(m_spNode)->RedrawRepNodes(1)));
  EXPECT_EQ((std::vector<std::string>{"a redraw 1", "b redraw 1"}), TSTRepNode::s_Calls);
}

TEST_F(PdmRepNodesTest, PreselectAndHighlightOfRepNodesOutsideWindows) {
  QKTIPdmNode_var spPdm(m_spNode);
  EXPECT_EQ(S_OK, spPdm->PreselectRepNodes());  // no rep node: nothing to do
  Show(TSTRepNode::Create("a", m_spCont1));
  Show(TSTRepNode::Create("b", m_spCont2));
  EXPECT_EQ(S_OK, spPdm->PreselectRepNodes());
  EXPECT_EQ(S_OK, spPdm->HighlightRepNodes(1, 1));
  EXPECT_EQ(S_OK, spPdm->HighlightRepNodes(0, 0));
  // Each rep node is added without emptying the set again.
  EXPECT_EQ((std::vector<std::string>{"a preselect 0", "b preselect 0", "a highlight 01", "b highlight 01",
                                      "a highlight 00", "b highlight 00"}),
            TSTRepNode::s_Calls);
}

// The names of the rep nodes (or "other") in a selection set, in its order.
std::vector<std::string> SetNames(const CATSO& iSet) {
  std::vector<std::string> names;
  for (int i = 0; i < iSet.GetSize(); ++i) {
    TSTRepNode* pRep = dynamic_cast<TSTRepNode*>(iSet[i]);
    names.push_back(pRep ? pRep->m_Name : "other");
  }
  return names;
}

// Rep nodes of one node in two windows: each window's set is emptied once, before any rep node
// is added, and ends with exactly the node's rep nodes of that window; a rep node in no window
// is left out. Highlighting without replacing keeps what the windows highlighted.
TEST_F(PdmRepNodesTest, PreselectAndHighlightFillTheSelectionSetsOfTheWindows) {
  QKTIPdmNode_var spPdm(m_spNode);
  CATFrmEditor* pEditor1 = new CATFrmEditor(nullptr);
  CATBaseUnknown_var spEditor1(pEditor1);
  pEditor1->Release();
  CATFrmEditor* pEditor2 = new CATFrmEditor(nullptr);
  CATBaseUnknown_var spEditor2(pEditor2);
  pEditor2->Release();
  Show(TSTRepNode::InWindow("a", m_spCont1, pEditor1));
  Show(TSTRepNode::InWindow("b", m_spCont2, pEditor2));
  Show(TSTRepNode::Create("n", m_spCont1));
  Show(TSTRepNode::InWindow("c", m_spCont1, pEditor1));
  const CATBaseUnknown_var spOther = NewCont();

  struct Row {
    const char* what;
    bool highlight;
    unsigned char replace;
    std::vector<std::string> set1, set2;  // the editors' sets afterwards
    std::vector<std::string> log1;        // changes of the first editor's set
  };
  const Row rows[] = {
      {"preselect", false, 1, {"a", "c"}, {"b"}, {"empty", "add TSTRepNode", "add TSTRepNode"}},
      {"highlight, replacing", true, 1, {"a", "c"}, {"b"}, {"empty", "add TSTRepNode", "add TSTRepNode"}},
      {"highlight, adding", true, 0, {"other", "a", "c"}, {"other", "b"}, {"add TSTRepNode", "add TSTRepNode"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CATSO* pSet1 = row.highlight ? static_cast<CATSO*>(pEditor1->GetHSO()) : pEditor1->GetPSO();
    CATSO* pSet2 = row.highlight ? static_cast<CATSO*>(pEditor2->GetHSO()) : pEditor2->GetPSO();
    for (CATSO* pSet : {pSet1, pSet2}) {
      pSet->Empty();
      pSet->AddElement(spOther);  // what the window held before
      pSet->ClearLog();
    }
    TSTRepNode::s_Calls.clear();
    const HRESULT hr = row.highlight ? spPdm->HighlightRepNodes(row.replace, 1) : spPdm->PreselectRepNodes();
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(row.set1, SetNames(*pSet1));
    EXPECT_EQ(row.set2, SetNames(*pSet2));
    EXPECT_EQ(row.log1, pSet1->GetLog());
    // Every rep node is asked once, in order, the window-less one too, never to empty the set.
    std::vector<std::string> calls;
    for (const char* name : {"a", "b", "n", "c"})
      calls.push_back(std::string(name) + (row.highlight ? " highlight 01" : " preselect 0"));
    EXPECT_EQ(calls, TSTRepNode::s_Calls);
  }
  // The other set of each editor is left alone.
  EXPECT_EQ((std::vector<std::string>{"a", "c"}), SetNames(*pEditor1->GetPSO()));
}

// A rep node in a window whose editor cannot be had ends the operation before anything is added.
TEST_F(PdmRepNodesTest, ARepNodeInAWindowWithoutEditorFailsBeforeAnythingIsSelected) {
  QKTIPdmNode_var spPdm(m_spNode);
  Show(TSTRepNode::Create("a", m_spCont1));
  Show(TSTRepNode::Create("w", m_spCont1, true));  // in a window, but no editor
  EXPECT_TRUE(FAILED(spPdm->PreselectRepNodes()));
  EXPECT_TRUE(FAILED(spPdm->HighlightRepNodes(1, 0)));
  EXPECT_EQ(0u, TSTRepNode::s_Calls.size());
  // Adding to the highlight empties nothing, so it does not need the editor first.
  EXPECT_EQ(S_OK, spPdm->HighlightRepNodes(0, 0));
}

// The newest of related PDM nodes are those of the highest "QktActionIndex"; a node that was
// never stamped by a merge cannot be placed and fails the filter.
TEST_F(PdmNodeTest, MostRecentlyUpdatedNodesByActionIndex) {
  // A node with the index (null: a "QktInfo" list without it).
  auto Stamped = [this](const char* iKey, const char* iIndex) {
    std::string xml = std::string("<o><a name=\"Key\">") + iKey +
                      "</a><a name=\"Class\">Part</a><a name=\"QktInfo\" type=\"GenericNameValueList\">";
    xml += iIndex ? std::string("<v name=\"QktActionIndex\">") + iIndex + "</v>" : "<v name=\"Other\">x</v>";
    xml += "</a>";
    return Make("QKTPdmObjNode", iKey, (xml + "</o>").c_str());
  };
  QKTINodeRelations_var spOwner(Create("QKTNode"));
  CATBaseUnknown_var spOld = Stamped("A", "3"), spNew1 = Stamped("B", "5"), spNew2 = Stamped("C", "5");
  for (const CATBaseUnknown_var& spNode : {spOld, spNew1, spNew2})
    ASSERT_EQ(S_OK, spOwner->AddRightNode("Uses", spNode, QKT_ADD_AT_END, 1));
  CATListValCATBaseUnknown_var Nodes;
  ASSERT_EQ(S_OK, spOwner->GetRightNodeList("Uses", &Nodes, MOST_RECENTLY_UPDATED_NODES));
  ASSERT_EQ(2, Nodes.Size());
  EXPECT_TRUE(Nodes[1] == spNew1);
  EXPECT_TRUE(Nodes[2] == spNew2);

  CATBaseUnknown_var spUnstamped = Stamped("D", nullptr);
  ASSERT_EQ(S_OK, spOwner->AddRightNode("Uses", spUnstamped, QKT_ADD_AT_END, 1));
  const HRESULT hr = spOwner->GetRightNodeList("Uses", &Nodes, MOST_RECENTLY_UPDATED_NODES);
  EXPECT_EQ("spIPdmNodeOnQktNode->GetQktInfoAttr", AttachedParameter(hr)) << AttachedMessage(hr);
  EXPECT_EQ(S_OK, spOwner->RemoveAllRels(NULL));
}

// The class of an object is the relevant base class the server names, else its class attribute.
TEST_F(PdmNodeTest, ClassAttrPrefersTheRelevantBaseClass) {
  struct Case {
    const char* info;  // "QktInfo" entries; null: no list
    const char* cls;
  };
  const Case cases[] = {{"<v name=\"QktRelevantBaseClass\">Base</v>", "Base"},
                        {"<v name=\"Other\">x</v>", "Part"},
                        {nullptr, "Part"}};
  for (const Case& c : cases) {
    std::string xml = "<o><a name=\"Key\">P</a><a name=\"Class\">Part</a>";
    if (c.info) xml += std::string("<a name=\"QktInfo\" type=\"GenericNameValueList\">") + c.info + "</a>";
    QKTIPdmObjNode_var spObj(Make("QKTPdmObjNode", "P", (xml + "</o>").c_str()));
    ASSERT_FALSE(!spObj);
    CATUnicodeString usClass;
    const HRESULT hr = spObj->GetClassAttr(&usClass, NULL);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_STREQ(c.cls, usClass.ConvertToChar()) << (c.info ? c.info : "<no list>");
  }
}


// ---- Description string of a PDM object -------------------------------------------------------

TEST_F(PdmNodeTest, DescriptionFromTheSchemaAttributesAndTheObjectState) {
  // A node of the schema class with the attributes and "QktInfo" entries given.
  auto Described = [this](const char* iClass, const std::string& iAttrs, const std::string& iInfo) {
    const std::string xml = std::string("<o><a name=\"Key\">K</a><a name=\"Class\">") + iClass + "</a>" + iAttrs +
                            "<a name=\"QktInfo\" type=\"GenericNameValueList\">" + iInfo + "</a></o>";
    CATBaseUnknown_var spNode = Make("QKTPdmObjNode", "K", xml.c_str());
    QKTSchemaObject* pSchemaObject = NULL;
    EXPECT_TRUE(SUCCEEDED(QKTSchemaUtil::GetSchemaObjectPtr(iClass, &pSchemaObject)));
    EXPECT_EQ(S_OK, QKTIPdmObjNode_var(spNode)->SetSchemaObjectPtr(pSchemaObject));
    return QKTIPdmNode_var(spNode);
  };
  const std::string editable = "<v name=\"QktIsEditAllowed\">true</v>";
  const std::string byAnna = "<v name=\"QktIsEditAllowed\">false</v><v name=\"QktIsCheckOutAllowed\">false</v>"
                             "<v name=\"QktIsCheckedOutBy\">anna</v>";
  const std::string newer = "<v name=\"QktHasVersion\">A</v><v name=\"QktHasLatestVersion\">B</v>";
  const std::string twoAttrs = "<a name=\"id\">ABC-12345</a><a name=\"name\">Bolt</a>";
  CATUnicodeString usDisplayName;
  QKTSchemaObject* pOneAttr = NULL;
  ASSERT_TRUE(SUCCEEDED(QKTSchemaUtil::GetSchemaObjectPtr("OneAttr", &pOneAttr)));
  ASSERT_TRUE(SUCCEEDED(QKTSchemaUtil::GetNlsClassName(pOneAttr, &usDisplayName)));
  const CATUnicodeString usCheckedOut = "The object is checked out by anna.";
  struct Row {
    const char* cls;
    std::string attrs, info;
    CATUnicodeString expected;
  };
  const Row rows[] = {
      // Values longer than 5 characters are cut; a 5-character one stays whole.
      {"Described", twoAttrs, editable, "ABC-1..., Bolt"},
      {"Described", "<a name=\"id\">12345</a>", editable, "12345, "},
      // Two empty values keep their separator; one empty value gives the class's display name.
      {"Described", "", editable, ", "},
      {"OneAttr", "", editable, usDisplayName},
      // The object's state: newer version, checked out by someone else, both.
      {"Described", twoAttrs, editable + newer, "ABC-1..., Bolt (newest version:B)"},
      {"Described", twoAttrs, byAnna, "ABC-1..., Bolt (" + usCheckedOut + ")"},
      {"Described", twoAttrs, byAnna + newer, "ABC-1..., Bolt (newest version:B, " + usCheckedOut + ")"},
      // Check-out allowed: nobody holds it, whoever is named.
      {"Described", twoAttrs,
       "<v name=\"QktIsEditAllowed\">false</v><v name=\"QktIsCheckOutAllowed\">true</v><v name=\"QktIsCheckedOutBy\">x</v>",
       "ABC-1..., Bolt"},
  };
  for (const Row& row : rows) {
    CATUnicodeString usDescription;
    const HRESULT hr = Described(row.cls, row.attrs, row.info)->GetDescriptionString(&usDescription);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(row.expected, usDescription) << row.attrs << row.info;
  }
  // Without its edit right the object cannot be described; the node's generic description
  // still answers with a text.
  CATUnicodeString usDescription;
  QKTIPdmNode_var spNoRights = Described("Described", twoAttrs, "");
  EXPECT_TRUE(FAILED(spNoRights->GetDescriptionString(&usDescription)));
  EXPECT_EQ(S_OK, QKTINode_var(spNoRights)->GetNodeDescriptionString(&usDescription));
  EXPECT_THAT(spNoRights->GetDescriptionString(NULL), IsPreconditionFailure("pusDescriptionString != NULL"));
}

// ---- Request XML of objects and relations -------------------------------------------------------

// A part P with one right relation r1 (BOM) to the document D; the relation carries the class,
// key and both ends as a request names them. Values hold markup characters, kept as plain text
// in the nodes and escaped once when written.
class PdmXmlTest : public PdmGraphTest {
 protected:
  void SetUp() override {
    PdmGraphTest::SetUp();
    m_P = Make("QKTPdmObjNode", "P&1",
               "<o><a name=\"Key\">P&amp;1</a><a name=\"Class\">Part</a>"
               "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktCreateNewVersion\">a\"b&lt;&amp;</v>"
               "</a></o>");
    m_D = Make("QKTPdmObjNode", "D<2", "<o><a name=\"Key\">D&lt;2</a><a name=\"Class\">Doc</a></o>");
    m_R = XmlRel("r1", m_P, m_D, "<a name=\"Left\">P&amp;1</a><a name=\"Right\">D&lt;2</a>"
                 "<a name=\"Class1\">Part</a><a name=\"Class2\">Doc</a>");
  }
  CATBaseUnknown_var XmlRel(const std::string& iKey, const CATBaseUnknown_var& iLeft, const CATBaseUnknown_var& iRight,
                            const std::string& iEnds) {
    return Rel(iKey, "BOM", iLeft, iRight, "<a name=\"Class\">BOM</a>" + iEnds);
  }
  CATBaseUnknown_var m_P, m_D, m_R;
};

const char* const kRelationR1 =
    "<r><a name=\"Class\">BOM</a><a name=\"Key\">r1</a><a name=\"Left\">P&amp;1</a><a name=\"Right\">D&lt;2</a>"
    "<a name=\"Class1\">Part</a><a name=\"Class2\">Doc</a><a name=\"NodeType\">RELATION</a>";
const char* const kObjectPStart =
    "<o QktCreateNewVersion=\"a&quot;b&lt;&amp;\" ><a name=\"Class\">Part</a><a name=\"Key\">P&amp;1</a>";

TEST_F(PdmXmlTest, ObjectWritesItsIdentityAndTheRightRelationsOfAPart) {
  QKTIPdmObjNode_var spP(m_P);
  // Appended to what the text holds; the caller's inner XML goes before the node type.
  CATUnicodeString usXml("<before/>");
  HRESULT hr = spP->ToXml(&usXml, "<x>1</x>", "", 1);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(std::string("<before/>") + kObjectPStart + "<x>1</x><a name=\"NodeType\">OBJECT</a><rightRelations>" +
                kRelationR1 + "</r></rightRelations></o>",
            usXml.StdString());
  // Without its right relations; tag attributes go into the start tag.
  usXml = "";
  hr = spP->ToXml(&usXml, "", " t=\"1\"", 0);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ("<o QktCreateNewVersion=\"a&quot;b&lt;&amp;\"  t=\"1\"><a name=\"Class\">Part</a><a name=\"Key\">P&amp;1</a>"
            "<a name=\"NodeType\">OBJECT</a></o>",
            usXml.StdString());
  // A document is no part: no relations, whatever the flag says.
  usXml = "";
  hr = QKTIPdmObjNode_var(m_D)->ToXml(&usXml, "", "", 1);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ("<o><a name=\"Class\">Doc</a><a name=\"Key\">D&lt;2</a><a name=\"NodeType\">OBJECT</a></o>", usXml.StdString());
  // A part without right relations writes the empty list.
  usXml = "";
  hr = QKTIPdmObjNode_var(m_C)->ToXml(&usXml, "", "", 1);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ("<o><a name=\"Class\">Part</a><a name=\"Key\">C</a><a name=\"NodeType\">OBJECT</a><rightRelations>"
            "</rightRelations></o>",
            usXml.StdString());
  EXPECT_THAT(spP->ToXml(NULL, "", "", 0), IsPreconditionFailure("pusPdmObjectXmlString != NULL"));
}

TEST_F(PdmXmlTest, RelationWritesItsLeftPartOnlyWhenAsked) {
  QKTIPdmRelNode_var spR(m_R);
  CATUnicodeString usXml("<before/>");
  HRESULT hr = spR->ToXml(&usXml, "<x/>", "", 0);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(std::string("<before/><r><a name=\"Class\">BOM</a><a name=\"Key\">r1</a><a name=\"Left\">P&amp;1</a>"
                        "<a name=\"Right\">D&lt;2</a><a name=\"Class1\">Part</a><a name=\"Class2\">Doc</a><x/>"
                        "<a name=\"NodeType\">RELATION</a></r>"),
            usXml.StdString());
  // The left part comes with its right relations, those without their left object.
  usXml = "";
  hr = spR->ToXml(&usXml, "", "", 1);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(std::string(kRelationR1) + "<leftObject>" + kObjectPStart + "<a name=\"NodeType\">OBJECT</a><rightRelations>" +
                kRelationR1 + "</r></rightRelations></o></leftObject></r>",
            usXml.StdString());
  // A left object that is no part is left out.
  CATBaseUnknown_var spFromDoc = XmlRel("r9", m_D, m_C, "<a name=\"Left\">D</a><a name=\"Right\">C</a>"
                                        "<a name=\"Class1\">Doc</a><a name=\"Class2\">Part</a>");
  usXml = "";
  hr = QKTIPdmRelNode_var(spFromDoc)->ToXml(&usXml, "", "", 1);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ(std::string::npos, usXml.StdString().find("leftObject")) << usXml.StdString();
}

TEST_F(PdmXmlTest, AFailedElementLeavesTheTextUnchanged) {
  // A relation without its ends' attributes cannot be written, nor the part that lists it.
  CATBaseUnknown_var spBare = Rel("r8", "BOM", m_P, m_C, "<a name=\"Class\">BOM</a>");
  CATUnicodeString usXml("<before/>");
  EXPECT_TRUE(FAILED(QKTIPdmRelNode_var(spBare)->ToXml(&usXml, "", "", 0)));
  EXPECT_TRUE(FAILED(QKTIPdmObjNode_var(m_P)->ToXml(&usXml, "", "", 1)));
  EXPECT_EQ("<before/>", usXml.StdString());
  // A relation without a left object fails even when it would not write it.
  QKTIPdmRelNode_var spLoose(Make("QKTPdmRelNode", "r7",
                                  "<r><a name=\"Key\">r7</a><a name=\"RelClass\">BOM</a><a name=\"Class\">BOM</a></r>"));
  EXPECT_THAT(spLoose->ToXml(&usXml, "", "", 0), IsPreconditionFailure("LeftNodes.Size() == 1"));
  // An object without its key attribute.
  QKTIPdmObjNode_var spNoKey(Make("QKTPdmObjNode", "N", "<o><a name=\"Class\">Doc</a></o>"));
  EXPECT_TRUE(FAILED(spNoKey->ToXml(&usXml, "", "", 0)));
  EXPECT_EQ("<before/>", usXml.StdString());
}

// ---- Newest versions of the objects reached ----------------------------------------------------

TEST_F(PdmGraphTest, OnlyTheNewestVersionOfEachFileObjectWhenAsked) {
  // Versions compare as numbers: "10" is newer than "9".
  auto Version = [this](const std::string& iKey, const std::string& iFile, const std::string& iVersion) {
    const std::string xml = "<o><a name=\"Key\">" + iKey + "</a><a name=\"Class\">Doc</a>"
                            "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktPdmFileObjInfo\">" + iFile +
                            "</v>" + (iVersion.empty() ? "" : "<v name=\"QktVersion\">" + iVersion + "</v>") +
                            "</a></o>";
    return Make("QKTPdmObjNode", iKey.c_str(), xml.c_str());
  };
  CATBaseUnknown_var spOwner = Obj("O", "Part");
  (void)Rel("v9", "BOM", spOwner, Version("F9", "f/Doc", "9"));
  (void)Rel("v10", "BOM", spOwner, Version("F10", "f/Doc", "10"));
  (void)Rel("g3", "BOM", spOwner, Version("G3", "g/Doc", "3"));
  QKTIPdmObjNode_var spO(spOwner);
  const CATListValCATUnicodeString All;
  CATListValCATBaseUnknown_var Objs, Rels;
  struct Row {
    unsigned char newest, derived;
    K rels, objs;
  };
  for (const Row& row : {Row{0, 0, {"v9", "v10", "g3"}, {"F9", "F10", "G3"}}, Row{1, 0, {"v10", "g3"}, {"F10", "G3"}},
                         Row{1, 1, {"v10", "g3"}, {"F10", "G3"}}}) {
    const HRESULT hr = spO->GetRightNodes("BOM", &Objs, &Rels, ALL_NODES, row.derived, All, row.newest);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(row.rels, Keys(Rels)) << int(row.newest) << int(row.derived);
    EXPECT_EQ(row.objs, Keys(Objs)) << int(row.newest) << int(row.derived);
  }
  // Towards the left: the owner carries no version, so the filter fails and the list stays.
  EXPECT_EQ(S_OK, QKTIPdmObjNode_var(Objs[1])->GetLeftNodes("BOM", &Objs, &Rels, ALL_NODES, 0, All, 1));
  EXPECT_EQ(K{"O"}, Keys(Objs));

  // An object without a version cannot be placed: the filter fails, is only traced, and the
  // lists come back whole.
  (void)Rel("nv", "BOM", spOwner, Version("NV", "f/Doc", ""));
  const HRESULT hr = spO->GetRightNodes("BOM", &Objs, &Rels, ALL_NODES, 0, All, 1);
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  EXPECT_EQ((K{"v9", "v10", "g3", "nv"}), Keys(Rels));
  EXPECT_EQ((K{"F9", "F10", "G3", "NV"}), Keys(Objs));
}

// ---- Description attributes read in an embedded object ----------------------------------------

TEST_F(PdmNodeTest, DescriptionAttributeOfAnEmbeddedObject) {
  // The frame hands out the graph for this test only.
  struct GraphScope {
    GraphScope() {
      CATApplicationFrame::CreateFrame();
      CATBaseUnknown* pGraph = new TSTNestedGraph;
      TSTGlobalOnFrame::s_spPdmNodeCont = QKTIPdmNodeCont_var(pGraph);
      pGraph->Release();
    }
    ~GraphScope() {
      TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
      CATApplicationFrame::DeleteFrame();
    }
  } Scope;
  ASSERT_FALSE(!TSTGlobalOnFrame::s_spPdmNodeCont);
  QKTSchemaObject* pSchemaObject = NULL;
  ASSERT_TRUE(SUCCEEDED(QKTSchemaUtil::GetSchemaObjectPtr("WithMaker", &pSchemaObject)));
  struct Row {
    const char* embedded;  // the object attribute "Emb" of the node
    const char* expected;
  };
  const Row rows[] = {
      {"<a name=\"Emb\" type=\"GenericObject\"><o><a name=\"s\">A&amp;B&lt;</a></o></a>", "P1, A&B<"},
      // Values longer than the maximum are cut there too.
      {"<a name=\"Emb\" type=\"GenericObject\"><o><a name=\"s\">ACME &amp; Co</a></o></a>", "P1, ACME ..."},
      // No such attribute in the embedded object, or no embedded object: an empty value.
      {"<a name=\"Emb\" type=\"GenericObject\"><o><a name=\"t\">x</a></o></a>", "P1, "},
      {"", "P1, "},
  };
  for (const Row& row : rows) {
    const std::string xml = std::string("<o><a name=\"Key\">K</a><a name=\"Class\">WithMaker</a><a name=\"id\">P1</a>") +
                            row.embedded +
                            "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"QktIsEditAllowed\">true</v>"
                            "</a></o>";
    CATBaseUnknown_var spNode = Make("QKTPdmObjNode", "K", xml.c_str());
    ASSERT_EQ(S_OK, QKTIPdmObjNode_var(spNode)->SetSchemaObjectPtr(pSchemaObject));
    CATUnicodeString usDescription;
    const HRESULT hr = QKTIPdmNode_var(spNode)->GetDescriptionString(&usDescription);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(std::string(row.expected), usDescription.StdString()) << row.embedded;
  }
}

unsigned int PdmKeyTextHash(const char* iText) {
  unsigned int uiHash = 0;
  uiHash %= CATUnicodeString(iText);
  return uiHash;
}

// The PDM key is the key attribute's text at the moment it is set, whether or not it is the
// node's key: giving the node another key later, or another element, changes it only when it is
// set again; the node key follows SetKey alone.
TEST_F(PdmNodeTest, PdmKeyKeepsTheTextItWasSetWith) {
  struct Case {
    const char* nodeKey;
    const char* keyAttribute;
  } cases[] = {{"P-1", "P-1"}, {"N", "P-1"}, {"", "P-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nodeKey) + " / " + c.keyAttribute);
    const std::string xml = std::string("<o><a name=\"Key\">") + c.keyAttribute + "</a></o>";
    CATBaseUnknown_var spNode = Make("QKTPdmObjNode", c.nodeKey, xml.c_str());
    QKTIPdmNode_var spPdm(spNode);
    QKTINodeAttributes_var spAttrs(spNode);
    ASSERT_FALSE(!spPdm);
    ASSERT_EQ(S_OK, spPdm->SetPdmKey());
    const unsigned int uiHash = spPdm->GetPdmKeyHash();
    EXPECT_EQ(PdmKeyTextHash(c.keyAttribute), uiHash);

    ASSERT_EQ(S_OK, spAttrs->SetKey("Other"));
    CATUnicodeString usKey;
    ASSERT_EQ(S_OK, spAttrs->GetKey(&usKey));
    EXPECT_STREQ("Other", usKey.ConvertToChar());
    EXPECT_EQ(PdmKeyTextHash("Other"), spAttrs->GetKeyHash());
    EXPECT_STREQ(c.keyAttribute, spPdm->GetPdmKey().ConvertToChar());
    EXPECT_EQ(uiHash, spPdm->GetPdmKeyHash());

    // A new element changes the PDM key once it is set again, and only then.
    CATIDOMDocument_var spDoc;
    CATUnicodeString usXml("<o><a name=\"Key\">Other</a></o>");
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    CATIDOMElement_var spRoot;
    ASSERT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    ASSERT_EQ(S_OK, spAttrs->SetXmlElement(spRoot));
    EXPECT_STREQ(c.keyAttribute, spPdm->GetPdmKey().ConvertToChar());
    ASSERT_EQ(S_OK, spPdm->SetPdmKey());
    EXPECT_STREQ("Other", spPdm->GetPdmKey().ConvertToChar());
    EXPECT_EQ(PdmKeyTextHash("Other"), spPdm->GetPdmKeyHash());
    // The node key given again as the same text stays as it was.
    ASSERT_EQ(S_OK, spAttrs->SetKey("Other"));
    EXPECT_STREQ("Other", spPdm->GetPdmKey().ConvertToChar());
    ASSERT_EQ(S_OK, spAttrs->SetKey("Third"));
    EXPECT_STREQ("Other", spPdm->GetPdmKey().ConvertToChar());
  }
}

}  // namespace
