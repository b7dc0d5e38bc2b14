// Fixture of the writers that carry PDM values into CATIA: a PDM graph merged from responses
// (the real PDM nodes), rep nodes built over it by hand as the rep node container builds them,
// and a small assembly of stand-in product files opened in the session, whose products carry
// the real product extensions:
//
//   Asm.CATProduct  ASM
//     Bolt.1  -> Bolt.CATPart  BOLT   (at x = 10, instance description "old")
//     Bolt.2  -> Bolt.CATPart  BOLT
//     Sub.1   -> Sub.CATProduct SUB   Nut.1 -> Nut.CATPart NUT
//     Gone.1  -> Gone.CATPart (missing: a reference that is not loaded)
//
// The PDM knows the CATIA files of the bolt and the sub-assembly, so their documents count as
// changed only when the session changed them.
#ifndef TSTSyncWriterFixture_h
#define TSTSyncWriterFixture_h

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TSTPdmSession.h"
#include "CATApplicationFrame.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDocRoots.h"
#include "CATILinkableObject.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATSession.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPlaceToAdd.h"
#include "QKTProcessTest.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTPdmGraph.h"
#include "TSTSchema.h"

namespace syncwriter {

using tst::A;
using tst::O;
using tst::R;
using tst::Resp;
using tst::V;

// A "QktInfo" entry with the XML attribute "direction".
inline std::string VD(const std::string& iName, const std::string& iValue, const std::string& iDirection) {
  return "<v name=\"" + iName + "\" direction=\"" + iDirection + "\">" + iValue + "</v>";
}

inline std::string Schema(bool iSetReadOnly) {
  return tst::TestSchema(tst::StdSchemaHead(), std::string(R"(
    <maximumDescriptionAttributeLength value="40"/>
    <standardPartUserDefPropAttribute name="IsStd"/>)") +
                                                   (iSetReadOnly ? "\n    <setReadOnly value=\"true\"/>" : "") + R"(
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <object name="Part" displayName="Part" icon="part.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Model" displayName="Model" icon="model.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Assembly" displayName="Assembly" icon="asm.bmp"><description><descAttribute name="Key"/></description></object>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="uses"/><rightToLeftRelationship name="used in"/>
      <leftObject name="Part"/><rightObject name="Part"/>
    </relation>
)");
}

class SyncWriterTest : public QKTProcessTest {
 protected:
  // Whether the schema asks for read-only documents ("setReadOnly"); a fixture may override it.
  virtual bool SetReadOnly() const { return false; }

  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    m_ExMap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(m_ExMap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMap);
    const std::string schema = m_Folder.File("schema.xml");
    ASSERT_TRUE(WriteTextFile(schema, Schema(SetReadOnly())));
    SetEnv("QKT_SCHEMA_FILE", schema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATApplicationFrame::CreateFrame();
    TSTMakePdmGraph(&m_spGraph);
    if (HasFatalFailure()) return;
    Session(true);

    Write("Asm.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
          "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" descriptionInst=\"old\""
          " position=\"1 0 0 0 1 0 0 0 1 10 0 0\"/>"
          "<Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
          "<Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
          "<Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
          "</Product></Document>");
    Write("Sub.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"SUB\" nomenclature=\"Sub\">"
          "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>");
    Write("Bolt.CATPart",
          "<Document type=\"CATPart\"><Product partNumber=\"BOLT\" nomenclature=\"Bolt\">"
          "<Property name=\"Material\" value=\"Steel\"/></Product></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    m_Root = Open("Asm.CATProduct");
    ASSERT_FALSE(!m_Root);
    m_Bolt = Child(m_Root, "Bolt.1");
    m_Sub = Child(m_Root, "Sub.1");
    m_Gone = Child(m_Root, "Gone.1");
    ASSERT_FALSE(!m_Bolt || !m_Sub || !m_Gone);

    Merge(Resp(O("FB", "Model",
                 V("CatiaFileName", "Bolt.CATPart") + V("CatiaPartNumber", "BOLT") + V("QktHasFile", "true") +
                     V("QktPdmFileObjInfo", "Bolt/Model")) +
               O("FS", "Assembly",
                 V("CatiaFileName", "Sub.CATProduct") + V("CatiaPartNumber", "SUB") + V("QktHasFile", "true") +
                     V("QktPdmFileObjInfo", "Sub/Assembly"))));
    KnownFile("FB", m_Bolt->GetReferenceProduct());
    KnownFile("FS", m_Sub->GetReferenceProduct());
  }

  void TearDown() override {
    m_Root = m_Bolt = m_Sub = m_Gone = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    TSTReleasePdmGraph(&m_Reps, &m_spGraph);
    CATApplicationFrame::DeleteFrame();
  }

  // The session attributes of a login: BOM part structure or file-to-file structure.
  void Session(bool iBom) {
    const std::map<std::string, std::string> attrs = {{"UseBomPartStructure", iBom ? "true" : "false"},
                                                      {"BomPartStructRelType", "PartStruct"},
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
    EXPECT_TRUE(bFound && !!spNode) << iKey;
    return spNode;
  }

  // The CATIA file of the product is known to the session index as the PDM node of the key.
  void KnownFile(const std::string& iKey, CATIProduct_var iProduct) {
    const HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(Pdm(iKey), &iProduct, "", QKTIPdmNode_var());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }

  // A rep node showing the PDM node of the key, as a root or as the right node of its parent.
  QKTIRepNode_var Rep(const std::string& iPdmKey, const QKTIRepNode_var& iParent = QKTIRepNode_var()) {
    CATBaseUnknown* pRep = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTRepNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRep)));
    if (!pRep) return QKTIRepNode_var();
    CATBaseUnknown_var spRep(pRep);
    pRep->Release();
    m_Reps.push_back(spRep);
    EXPECT_EQ(S_OK, QKTINodeAttributes_var(spRep)->SetKey((iPdmKey + "-Rep-" + std::to_string(m_Reps.size())).c_str()));
    QKTIRepNode_var spIRepNode(spRep);
    QKTIPdmNode_var spPdm = Pdm(iPdmKey);
    if (!!spPdm) {
      EXPECT_EQ(S_OK, QKTINodeRelations_var(spPdm)->AddRightNode("PdmToRep", spRep, QKT_ADD_AT_END, 1));
      QKTIPdmRelNode_var spRel(spPdm);
      if (!!spRel) {
        CATUnicodeString usClass;
        EXPECT_EQ(S_OK, spPdm->GetClassName(&usClass));
        const QKTNodeRelationInfo Info(usClass, "LEFT_TO_RIGHT");
        EXPECT_EQ(S_OK, spIRepNode->SetSinglePdmRelationToBeDisplayed(Info));
        EXPECT_EQ(S_OK, spIRepNode->SetPdmRelationToLeftNode(Info));
      }
    }
    if (!!iParent) {
      EXPECT_EQ(S_OK, QKTINodeRelations_var(iParent)->AddRightNode("RepToRep", spRep, QKT_ADD_AT_END, 1));
    }
    return spIRepNode;
  }

  void Write(const std::string& iName, const std::string& iXml) {
    ASSERT_TRUE(WriteTextFile(m_ExMap + "/" + iName, iXml));
  }
  CATIProduct_var Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument((m_ExMap + "/" + iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return RootOf(pDoc);
  }
  static CATIProduct_var RootOf(CATDocument* iDoc) {
    if (!iDoc) return CATIProduct_var();
    CATIDocRoots_var spRoots(iDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
    return pRoots && pRoots->Size() ? CATIProduct_var((*pRoots)[1]) : CATIProduct_var();
  }
  // The child of a product (its reference's instances) with that instance name.
  static CATIProduct_var Child(const CATIProduct_var& iParent, const std::string& iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(iParent->GetChildren());
    for (int i = 1; pChildren && i <= pChildren->Size(); ++i) {
      CATIProduct_var spChild((*pChildren)[i]);
      CATUnicodeString usName;
      if (!!spChild && SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName.StdString() == iName) return spChild;
    }
    return CATIProduct_var();
  }
  // The document of the product's reference.
  static CATDocument* DocOf(const CATIProduct_var& iProduct) {
    CATILinkableObject_var spLinkable(iProduct->GetReferenceProduct());
    return !spLinkable ? nullptr : spLinkable->GetDocument();
  }
  // The user-defined properties of the product's reference, "name=value" joined by blanks.
  static std::string Properties(const CATIProduct_var& iProduct) {
    CATIPrdProperties_var spProps(iProduct->GetReferenceProduct());
    CATListValCATUnicodeString names, values;
    if (!spProps || FAILED(spProps->GetUserProperties(names, values))) return "<none>";
    std::string text;
    for (int i = 1; i <= names.Size(); ++i)
      text += (i > 1 ? " " : "") + names[i].StdString() + "=" + values[i].StdString();
    return text;
  }
  // Puts the user-defined properties of the product's reference back to the one of the files.
  static void KeepOnlyMaterial(const CATIProduct_var& iProduct, const char* iValue = "Steel") {
    CATIPrdProperties_var spProps(iProduct->GetReferenceProduct());
    CATListValCATUnicodeString names, values;
    ASSERT_EQ(S_OK, spProps->GetUserProperties(names, values));
    for (int i = 1; i <= names.Size(); ++i) ASSERT_EQ(S_OK, spProps->RemoveUserProperty(names[i]));
    ASSERT_EQ(S_OK, spProps->SetUserProperty("Material", iValue));
  }
  static unsigned char WriteSwitch() {
    unsigned char bSwitch = 9;
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::GetWritePsnNodeStdProps(&bSwitch));
    return bSwitch;
  }

  TempFolder m_Folder;
  std::string m_ExMap;
  QKTIPdmNodeCont_var m_spGraph;
  std::vector<CATBaseUnknown_var> m_Reps;
  std::vector<CATIDOMDocument_var> m_Docs;
  CATIProduct_var m_Root, m_Bolt, m_Sub, m_Gone;
};

}  // namespace syncwriter

#endif
