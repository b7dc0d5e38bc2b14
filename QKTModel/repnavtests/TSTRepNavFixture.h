// Fixture of the rep node's host-side extensions: a PDM graph merged from a response fixture
// (parts, part-to-part relations, CATIA files, documents), handed out by a double of the
// application frame's services, and rep trees built over it by hand, as the rep node container
// builds them: a rep node per shown PDM node, linked to it under "PdmToRep" and to its parent
// under "RepToRep", a relation rep node showing its one relation.
#ifndef TSTRepNavFixture_h
#define TSTRepNavFixture_h

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TSTPdmSession.h"
#include "CATApplicationFrame.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPlaceToAdd.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTPdmGraph.h"
#include "TSTInterfaceStubs.h"
#include "TSTSchema.h"

namespace repnav {

using tst::O;
using tst::R;
using tst::Resp;
using tst::V;

inline std::string Schema() {
  return tst::TestSchema(tst::StdSchemaHead(), R"(
    <maximumDescriptionAttributeLength value="40"/>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <object name="Part" displayName="Part" icon="part.bmp">
      <description><descAttribute name="Key"/></description>
      <tooltipAttribute name="Title"/>
      <form name="Properties"/><form name="UpdateItem"/>
    </object>
    <object name="Model" displayName="Model" icon="model.bmp">
      <description><descAttribute name="Key"/></description><form name="properties"/>
    </object>
    <object name="Assembly" displayName="Assembly" icon="asm.bmp"/>
    <object name="Note" displayName="Note" icon="note.bmp"><description><descAttribute name="Key"/></description></object>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="uses"/><rightToLeftRelationship name="used in"/>
      <leftObject name="Part"/><rightObject name="Part"/>
    </relation>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="described by"/>
      <leftObject name="Part"/><rightObject name="Model|Assembly"/>
    </relation>
    <relation name="DocStruct" displayName="DS" icon="ds.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="contains"/>
      <leftObject name="Assembly"/><rightObject name="Model|Assembly"/>
    </relation>
)");
}


class RepNavTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    m_ExMap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(m_ExMap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMap);
    const std::string schema = m_Folder.File("schema.xml");
    ASSERT_TRUE(WriteTextFile(schema, Schema()));
    SetEnv("QKT_SCHEMA_FILE", schema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATApplicationFrame::CreateFrame();
    TSTMakePdmGraph(&m_spGraph);
    if (HasFatalFailure()) return;
    Session(true);
  }
  void TearDown() override {
    TSTReleasePdmGraph(&m_Reps, &m_spGraph);
    CATApplicationFrame::DeleteFrame();
  }

  // The session attributes of a login: BOM part structure or file-to-file structure.
  void Session(bool iBom) {
    const std::map<std::string, std::string> attrs = {{"UseBomPartStructure", iBom ? "true" : "false"},
                                                      {"BomPartStructRelType", "PartStruct"},
                                                      {"CatiaDocStructRelType", "DocStruct"},
                                                      {"CATProductType", "Assembly"},
                                                      {"CATPartType", "Model"},
                                                      {"catiaPartNumberAttribute", "PartNo"}};
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
    m_Docs.push_back(spDoc);
  }

  void Merge(const std::string& iXml) { TSTMergeIntoPdmGraph(m_spGraph, iXml); }

  QKTIPdmNode_var Pdm(const std::string& iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, m_spGraph->GetPdmNodeByKey(iKey.c_str(), &spNode, &bFound)) << iKey;
    return spNode;
  }

  // A rep node showing the PDM node of the key (a rep node of nothing when the key is unknown
  // to the graph), as a root or as the right node of its parent.
  QKTIRepNode_var Rep(const std::string& iPdmKey, const QKTIRepNode_var& iParent = QKTIRepNode_var()) {
    CATBaseUnknown* pRep = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRep)));
    if (!pRep) return QKTIRepNode_var();
    CATBaseUnknown_var spRep(pRep);
    pRep->Release();
    m_Reps.push_back(spRep);
    EXPECT_EQ(S_OK, QKTINodeAttributes_var(spRep)->SetKey((iPdmKey + "-Rep-" + std::to_string(m_Reps.size())).c_str()));
    QKTIRepNode_var spIRepNode(spRep);
    QKTIPdmNode_var spPdm;
    unsigned char bFound = 0;
    if (SUCCEEDED(m_spGraph->GetPdmNodeByKey(iPdmKey.c_str(), &spPdm, &bFound)) && bFound && !!spPdm) {
      EXPECT_EQ(S_OK, QKTINodeRelations_var(spPdm)->AddRightNode("PdmToRep", spRep, QKT_ADD_AT_END, 1));
      QKTIPdmRelNode_var spRel(spPdm);
      if (!!spRel) {
        const QKTNodeRelationInfo Info(QKTGetClass(spPdm), "LEFT_TO_RIGHT");
        EXPECT_EQ(S_OK, spIRepNode->SetSinglePdmRelationToBeDisplayed(Info));
        EXPECT_EQ(S_OK, spIRepNode->SetPdmRelationToLeftNode(Info));
      }
    }
    if (!!iParent) {
      EXPECT_EQ(S_OK, QKTINodeRelations_var(iParent)->AddRightNode("RepToRep", spRep, QKT_ADD_AT_END, 1));
    }
    return spIRepNode;
  }
  // A relation rep node below the parent and the object rep node below it.
  QKTIRepNode_var Via(const QKTIRepNode_var& iParent, const std::string& iRelKey, const std::string& iObjKey) {
    return Rep(iObjKey, Rep(iRelKey, iParent));
  }

  static CATUnicodeString QKTGetClass(const QKTIPdmNode_var& iNode) {
    CATUnicodeString usClass;
    EXPECT_EQ(S_OK, iNode->GetClassName(&usClass));
    return usClass;
  }

  TempFolder m_Folder;
  std::string m_ExMap;
  QKTIPdmNodeCont_var m_spGraph;
  std::vector<CATBaseUnknown_var> m_Reps;
  std::vector<CATIDOMDocument_var> m_Docs;
};

}  // namespace repnav

#endif
