// Fixture of the tree synchronization: a PDM graph merged from a response fixture and handed out
// by the application frame's double, rep trees built over it as the rep node container builds
// them (a rep node per shown PDM node, "PdmToRep" from the node, "RepToRep" from the parent, a
// relation rep node between two object rep nodes), and stand-in product files in the exchange
// map opened in the session, with the add-in's real product extensions (reached through the
// dictionary).
//
// The result of a synchronization is read as text: the product structure, one line per
// instance with its session-index records, and the messages of the information list.
#ifndef TSTSyncFixture_h
#define TSTSyncFixture_h

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TSTPdmSession.h"
#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDocRoots.h"
#include "CATILinkableObject.h"
#include "CATIProduct.h"
#include "CATIProductInSession.h"
#include "CATIVisProperties.h"
#include "CATListOfCATUnicodeString.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATSession.h"
#include "CATSettingRepository.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPlaceToAdd.h"
#include "QKTProcessTest.h"
#include "QKTSyncUtil.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTPdmGraph.h"
#include "TSTSchema.h"

namespace synctest {

using tst::A;
using tst::O;
using tst::R;
using tst::Resp;
using tst::V;

// Parts hold parts by "PartStruct"; a part is described by its main file (a model or an
// assembly) by "PartDoc" and by auxiliary files by "PartAux"; outside BOM mode files hold files
// by "DocStruct".
inline std::string Schema(const std::string& iStandardPartDir) {
  return tst::TestSchema(tst::StdSchemaHead(), "\n    <standardPartFiles download=\"false\" localDir=\"" + iStandardPartDir + "\"/>" + R"(
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <pdmTree name="PartFiles">
      <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Model|Assembly">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Model|Assembly" fileType="Main"/>
        </pdmTreeObj>
      </pdmTreeRel>
      <pdmTreeRel class="PartAux" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Model|Drawing">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Model|Drawing" fileType="Auxiliary"/>
        </pdmTreeObj>
      </pdmTreeRel>
    </pdmTree>
    <object name="Part" displayName="Part" icon="part.bmp">
      <description><descAttribute name="Key"/></description>
      <getFilteredModelsForPart><pdmTreeRef name="PartFiles"/></getFilteredModelsForPart>
    </object>
    <object name="Model" displayName="Model" icon="model.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Assembly" displayName="Assembly" icon="asm.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Drawing" displayName="Drawing" icon="drw.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Archive" displayName="Archive" icon="arc.bmp"><description><descAttribute name="Key"/></description></object>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="uses"/>
    </relation>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="described by"/>
    </relation>
    <relation name="PartAux" displayName="PA" icon="pa.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="drawn by"/>
    </relation>
    <relation name="DocStruct" displayName="DS" icon="ds.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="contains"/>
    </relation>
)");
}

// A relation of the fixture's rep tree: its key, class and the keys of its two objects.
struct Rel {
  std::string key, cls, left, right;
};

class SyncTest : public QKTProcessTest {
 protected:
  void SetUp() override { Begin(); }
  void TearDown() override { End(); }
  // What a test (or each row of a table) starts from: after Begin, the fixture's own Prepare.
  virtual void Prepare() {}
  // A fresh session for the next row of a table: the products, graph and rep trees go, the
  // process state is reset, and the fixture is prepared again.
  void Restart() {
    End();
    ResetProcessState();
    Begin();
  }
  void Begin() {
    ASSERT_TRUE(m_Folder.Ok());
    m_ExMap = m_Folder.Path() + "/xmap" + std::to_string(++m_Sessions);
    ASSERT_EQ(mkdir(m_ExMap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMap);
    // The options a row writes stay in this test's folder: never the user's settings, never
    // another test program's running beside this one.
    const std::string settings = m_Folder.Path() + "/settings" + std::to_string(m_Sessions);
    ASSERT_EQ(mkdir(settings.c_str(), 0700), 0);
    SetEnv("CAT_SETTINGS_PATH", settings);
    const std::string schema = m_Folder.File("schema.xml");
    m_StandardParts = m_Folder.Path() + "/std" + std::to_string(m_Sessions);
    ASSERT_EQ(mkdir(m_StandardParts.c_str(), 0700), 0);
    ASSERT_TRUE(WriteTextFile(schema, Schema(m_StandardParts)));
    SetEnv("QKT_SCHEMA_FILE", schema);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    CATApplicationFrame::CreateFrame();
    TSTMakePdmGraph(&m_spGraph);
    if (HasFatalFailure()) return;
    Prepare();
  }
  void End() {
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty()) << "unexpected message box";
    EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0) << "a scripted answer was not used";
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    TSTReleasePdmGraph(&m_Reps, &m_spGraph);
    CATApplicationFrame::DeleteFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }

  // The session attributes of a login: BOM part structure or file-to-file structure.
  void Session(bool iBom) {
    const std::map<std::string, std::string> attrs = {{"UseBomPartStructure", iBom ? "true" : "false"},
                                                      {"BomPartStructRelType", "PartStruct"},
                                                      {"CatiaDocStructRelType", "DocStruct"},
                                                      {"CATProductType", "Assembly"},
                                                      {"CATPartType", "Model"},
                                                      {"CATDrawingType", "Drawing"},
                                                      {"DVZArchiveType", "Archive"},
                                                      {"catiaPartNumberAttribute", "PartNo"}};
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
    m_Docs.push_back(spDoc);
  }

  // The options of "QKTOptions": hide/show and activate/deactivate.
  static void Options(bool iHideShow, bool iActivate) {
    CATSettingRepository* pRepository = CATSettingRepository::GetRepository("QKTOptions");
    ASSERT_NE(pRepository, nullptr);
    int hide = iHideShow ? 1 : 0, activate = iActivate ? 1 : 0;
    pRepository->WriteSetting("UseHideShow", &hide, 1);
    pRepository->WriteSetting("UseActivateDeactivate", &activate, 1);
    ASSERT_EQ(pRepository->SaveRepository(), S_OK);
    CATSettingRepository::ResetAll();
  }

  void Merge(const std::string& iXml) { TSTMergeIntoPdmGraph(m_spGraph, iXml); }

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
    QKTIPdmNode_var spPdm;
    unsigned char bFound = 0;
    if (SUCCEEDED(m_spGraph->GetPdmNodeByKey(iPdmKey.c_str(), &spPdm, &bFound)) && bFound && !!spPdm) {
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
    m_RepByKey[iPdmKey] = spIRepNode;
    return spIRepNode;
  }
  // The rep tree below the object of the key: for each relation whose left object it is, in
  // the given order, a relation rep node and the rep node of its right object, and so on down.
  QKTIRepNode_var Tree(const std::string& iRootKey, const std::vector<Rel>& iRels,
                       const QKTIRepNode_var& iParent = QKTIRepNode_var()) {
    QKTIRepNode_var spRoot = Rep(iRootKey, iParent);
    for (const Rel& rel : iRels)
      if (rel.left == iRootKey) Tree(rel.right, iRels, Rep(rel.key, spRoot));
    return spRoot;
  }
  // The merged response of the objects and relations, and the rep tree from the root object.
  QKTIRepNode_var Structure(const std::string& iObjects, const std::vector<std::pair<Rel, std::string>>& iRels,
                            const std::string& iRootKey) {
    std::string body = iObjects;
    std::vector<Rel> rels;
    for (const auto& r : iRels) {
      body += R(r.first.key, r.first.cls, r.first.left, r.first.right, r.second);
      rels.push_back(r.first);
    }
    Merge(Resp(body));
    return Tree(iRootKey, rels);
  }

  void Write(const std::string& iName, const std::string& iXml, const std::string& iFolder = "") {
    ASSERT_TRUE(WriteTextFile((iFolder.empty() ? m_ExMap : iFolder) + "/" + iName, iXml));
  }
  // A stand-in product file of the part number and its instances ("name=PN:File" each; a "*"
  // at the end: its representation "Default" is active).
  void Product(const std::string& iName, const std::string& iPartNumber, const std::vector<std::string>& iInstances) {
    std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"" + iPartNumber + "\">";
    for (std::string inst : iInstances) {
      const bool active = !inst.empty() && inst.back() == '*';
      if (active) inst.pop_back();
      const size_t eq = inst.find('='), colon = inst.find(':');
      text += "<Instance name=\"" + inst.substr(0, eq) + "\" partNumber=\"" + inst.substr(eq + 1, colon - eq - 1) +
              "\" file=\"" + inst.substr(colon + 1) + "\"" + (active ? " activeShape=\"Default\"" : "") + "/>";
    }
    Write(iName, text + "</Product></Document>");
  }
  void Part(const std::string& iName, const std::string& iPartNumber, const std::string& iFolder = "") {
    Write(iName, "<Document type=\"CATPart\"><Product partNumber=\"" + iPartNumber + "\"/></Document>", iFolder);
  }
  // A part whose reference has the shape representation "Default".
  void ShapedPart(const std::string& iName, const std::string& iPartNumber) {
    Write(iName, "<Document type=\"CATPart\"><Product partNumber=\"" + iPartNumber +
                     "\"><ShapeRep name=\"Default\" file=\"" + iPartNumber + ".cgr\"/></Product></Document>");
  }
  CATIProduct_var Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument((m_ExMap + "/" + iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (!pDoc) return CATIProduct_var();
    CATIDocRoots_var spRoots(pDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
    m_Root = pRoots && pRoots->Size() ? CATIProduct_var((*pRoots)[1]) : CATIProduct_var();
    return m_Root;
  }

  // Synchronizes the rep tree with the opened root product as a structure load does.
  HRESULT Sync(const QKTIRepNode_var& iRep, const char* iContext = "loadStructure", unsigned char iTemporary = 0,
               const char* iPrefix = "") {
    if (*iContext) {
      EXPECT_EQ(S_OK, QKTGlobVarsUtil::PushSynchronizeContext(iContext));
    }
    QKTIRepNode_var spRep = iRep;
    CATIProduct_var spRoot = m_Root;
    unsigned char bReset = 0;
    const HRESULT hr = QKTSyncUtil::SynchronizeTrees(&spRep, &spRoot, &bReset, 1, 1, iTemporary, iPrefix);
    if (*iContext) {
      CATUnicodeString usPopped;
      EXPECT_EQ(S_OK, QKTGlobVarsUtil::PopSynchronizeContext(&usPopped));
      EXPECT_EQ(usPopped.StdString(), iContext);
    }
    return hr;
  }

  // The product structure below the root, two blanks per level, each instance with its part
  // number, the file of its reference, its state and its session-index records:
  //   hidden, inactive  shown no more, no representation active
  //   rel=KEY  the structure relation recorded for the instance
  //   ign      "IgnoreAtUpdateInst" / "IgnoreAtUpdateRef" true ("ign=inst,ref")
  //   aux      "IsAuxFile" true
  std::string Printed() {
    if (!m_Root) return "<no root>";
    std::string text = m_Root->GetPartNumber().StdString() + "\n";
    PrintChildren(m_Root, 1, &text);
    return text;
  }
  static void PrintChildren(const CATIProduct_var& iProduct, int iDepth, std::string* pText) {
    CATIProduct_var spReference = iProduct->GetReferenceProduct();
    if (!spReference) return;
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(spReference->GetChildren());
    for (int i = 1; pChildren && i <= pChildren->Size(); ++i) {
      CATIProduct_var spChild((*pChildren)[i]);
      if (!spChild) continue;
      CATUnicodeString usName;
      (void)spChild->GetPrdInstanceName(usName);  // every child is an instance
      std::string line = std::string(2 * iDepth, ' ') + usName.StdString() + " [" + spChild->GetPartNumber().StdString() + "]";
      CATIProduct_var spChildRef = spChild->GetReferenceProduct();
      CATILinkableObject_var spLinkable(spChildRef);
      CATDocument* pDoc = !!spLinkable ? spLinkable->GetDocument() : nullptr;
      line += pDoc ? " (" + pDoc->DisplayName().StdString() + ")" : std::string(" not loaded");
      CATIVisProperties_var spVisProperties(spChild);
      CATVisPropertiesValues Values;
      CATShowAttribut Show = CATShowAttr;
      if (!!spVisProperties && SUCCEEDED(spVisProperties->GetPropertiesAtt(Values, CATVPShow, CATVPGlobalType)) &&
          SUCCEEDED(Values.GetShowAttr(Show)) && Show == CATNoShowAttr)
        line += " hidden";
      // A product with representations none of which is active is deactivated.
      CATIProductInSession_var spInSession(spChild);
      CATListValCATUnicodeString ShapeNames;
      CATILinkableObject_var spActive;
      if (!!spInSession && SUCCEEDED(spInSession->GetShapeRepNames(ShapeNames)) && ShapeNames.Size() > 0 &&
          SUCCEEDED(spInSession->GetActiveShapeRep(spActive)) && !spActive)
        line += " inactive";
      line += Records(spReference, spChild, usName);
      *pText += line + "\n";
      PrintChildren(spChild, iDepth + 1, pText);
    }
  }
  static std::string Records(const CATIProduct_var& iParentRef, const CATIProduct_var& iChild,
                             const CATUnicodeString& iName) {
    std::string text;
    QKTIPdmRelNode_var spRel;
    if (SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(iParentRef->GetPartNumber(), iName, &spRel)) && !!spRel)
      text += " rel=" + QKTIPdmNode_var(spRel)->GetPdmKey().StdString();
    unsigned char bInst = 0, bRef = 0, bAux = 0;
    const bool inst = SUCCEEDED(g_QKTLoadManager.GetIgnoreAtUpdateInst(iChild, &bInst)) && bInst;
    const bool ref = SUCCEEDED(g_QKTLoadManager.GetIgnoreAtUpdateRef(iChild, &bRef, 0)) && bRef;
    if (inst || ref) text += std::string(" ign=") + (inst ? "inst" : "") + (inst && ref ? "," : "") + (ref ? "ref" : "");
    if (SUCCEEDED(g_QKTLoadManager.GetPsnReferenceIsAuxFile(iChild, &bAux)) && bAux) text += " aux";
    return text;
  }
  // The messages that reached the information list, one a line: id and parameters.
  static std::string InfoList() {
    std::string text;
    for (const std::string& line : TSTGlobalOnFrame::s_MessageLines) text += line + "\n";
    return text;
  }

  TempFolder m_Folder;
  int m_Sessions = 0;
  std::string m_ExMap;
  std::string m_StandardParts;  // the schema's local folder of standard parts
  QKTIPdmNodeCont_var m_spGraph;
  std::vector<CATBaseUnknown_var> m_Reps;
  std::map<std::string, QKTIRepNode_var> m_RepByKey;
  std::vector<CATIDOMDocument_var> m_Docs;
  CATIProduct_var m_Root;
};

}  // namespace synctest

#endif
