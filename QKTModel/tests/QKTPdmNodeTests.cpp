// PDM object and relation nodes created by late-type name: one state behind all their PDM
// interfaces, "QktInfo" entries, key, class and object links.
#include <sys/stat.h>

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"

namespace {

const char* const kSchema = R"(<?xml version="1.0" encoding="UTF-8"?>
<QKTSchemata>
  <QKTSchema system="Aras" customization="Std" displayName="Std">
    <soapTargetUrl value="http://127.0.0.1:1/"/>
    <externalFileClientCallPathEnvVar value="QKT_CFT"/>
    <keyAttribute name="Key"/>
    <classAttribute name="Class"/>
    <relationAttribute name="RelClass"/>
    <relationshipAttribute name="Relationship"/>
    <leftRelationshipAttribute name="LeftShip"/>
    <rightRelationshipAttribute name="RightShip"/>
    <leftRelationClassAttribute name="LeftClass"/>
    <rightRelationClassAttribute name="RightClass"/>
    <qktWindowColor red="1" green="2" blue="3"/>
    <form name="Login"/>
  </QKTSchema>
</QKTSchemata>
)";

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
    return spNode;
  }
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

}  // namespace
