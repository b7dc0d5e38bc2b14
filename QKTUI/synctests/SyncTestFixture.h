// Fixture of the synchronization's tests in the UI library: the application frame with the
// add-in's own services (the information list is the real dialog), stand-in product files in a
// temporary exchange map whose products carry the real product extensions, a PDM graph, and the
// PDM session's attributes of BOM or file mode.
#ifndef SyncTestFixture_h
#define SyncTestFixture_h

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDlgEditor.h"
#include "QKTChangeGate.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTDocUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNodeCont.h"
#include "QKTInfoListDialog.h"
#include "QKTProcessTest.h"
#include "QKTXmlUtil.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTTestSupport.h"
#include "TSTDialogSeams.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"

namespace synctest {

// Builds the PDM schema and the process state that the synchronization tests run on. SetUp lays
// out a temporary folder with the exchange map and the schema file, points the environment at
// them, creates the frame and ends in a session in BOM mode. A test then usually writes document
// files, opens one to get its root product, merges a PDM response into the frame's graph and
// fetches the merged items by key to link them to products. Write, Open, Merge and Pdm all work on
// the map and frame that SetUp made, so none of them can be used before it. What the code under
// test told the user is read back through InfoList.
inline std::string SyncSchema() {
  // The classes split by role: a Part can have sub-parts and has an Assembly as its main file, a
  // Leaf can have none and has a Model. An assembly ASM holding a BOLT is thus a Part with an
  // Assembly file, a PartStruct relation to a Leaf, and a PartDoc relation from each item to its
  // file. Test responses must use these class names and directions.
  return tst::TestSchema(tst::StdSchemaHead(), R"(
    <externalSoapClientCallPathEnvVar value="QKT_TEST_SOAP_CLIENT"/>
    <sessionSettings><queryMode name="listViewWindow"/><relationDisplayMode name="relDisplay"/></sessionSettings>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/><partClassName name="Leaf" canHaveSubParts="false"/></partClasses>
    <form name="Login"/>
    <object name="Part" displayName="Part" icon="part.bmp"><description><descAttribute name="Key"/></description>
      <getFilteredModelsForPart><pdmTreeRef name="PartFiles"/></getFilteredModelsForPart></object>
    <object name="Leaf" displayName="Leaf" icon="leaf.bmp"><description><descAttribute name="Key"/></description>
      <getFilteredModelsForPart><pdmTreeRef name="PartFiles"/></getFilteredModelsForPart></object>
    <object name="Model" displayName="Model" icon="model.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Assembly" displayName="Assembly" icon="asm.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Drawing" displayName="Drawing" icon="drw.bmp"><description><descAttribute name="Key"/></description></object>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="uses"/><rightToLeftRelationship name="used in"/>
      <leftObject name="Part"/><rightObject name="Part|Leaf"/>
    </relation>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="has"/><rightToLeftRelationship name="of"/>
      <leftObject name="Part|Leaf"/><rightObject name="Model|Assembly|Drawing"/>
    </relation>
    <pdmTree name="PartFiles" displayName="PF">
      <pdmTreeRel class="PartStruct" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Part|Leaf">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Assembly" fileType="Main"/>
          <pdmTreeObjPartToFileInfo partClass="Leaf" fileClass="Model" fileType="Main"/>
          <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT"><pdmTreeObj class="Model|Assembly"/></pdmTreeRel>
        </pdmTreeObj>
      </pdmTreeRel>
      <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Model|Assembly">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Assembly" fileType="Main"/>
          <pdmTreeObjPartToFileInfo partClass="Leaf" fileClass="Model" fileType="Main"/>
        </pdmTreeObj>
      </pdmTreeRel>
    </pdmTree>
)");
}

// The members, m_UpdateRead among them, are constructed before SetUp and destroyed after TearDown,
// so the proof of the read is held during both.
class SyncTest : public QKTProcessTest {
 protected:
  // The steps here run as an update runs them once it read what it sends: they hold the proof of
  // that read.
  QKTChangeGate::ReadMade m_UpdateRead{QKTChangeGate::UpdateFunctions()};
  void SetUp() override {
    // A failed ASSERT leaves only this function. A derived SetUp that calls this one has to check
    // HasFatalFailure() before it goes on.
    ASSERT_TRUE(m_Folder.Ok());
    // The map is a subfolder, not the temporary folder itself, so a name that climbs out of it
    // still lands inside the temporary folder: "../Evil.CATPart" would become Evil.CATPart
    // directly under m_Folder, where a test can look for it.
    m_ExMap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(m_ExMap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMap);
    // SyncServiceTest writes this same file again once its server's port is known, and then
    // empties the schema manager.
    const std::string schema = m_Folder.File("schema.xml");
    ASSERT_TRUE(WriteTextFile(schema, SyncSchema()));
    SetEnv("QKT_SCHEMA_FILE", schema);
    // Changed sub-parts need the external SOAP client; none is started here.
    SetEnv("QKT_TEST_SOAP_CLIENT", "/bin/false");
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    // BOM mode is the default; a test for file mode calls Session(false) itself.
    Session(true);
  }
  // Undoes SetUp from the inside out: the session goes while the frame still exists, then the
  // frame, and the process state is reset last.
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    CATDialogDriver::EndEvent();
    CATApplicationFrame::DeleteFrame();
    CATDialogDriver::EndEvent();
    ResetProcessState();
  }

  // The session attributes of a login: BOM part structure or file-to-file structure.
  void Session(bool iBom) {
    // Only UseBomPartStructure depends on the mode. PartStruct, Assembly, Model and Drawing must
    // match the names in SyncSchema(), so rename them in both places.
    const std::map<std::string, std::string> attrs = {{"UseBomPartStructure", iBom ? "true" : "false"},
                                                      {"BomPartStructRelType", "PartStruct"},
                                                      {"CATProductType", "Assembly"},
                                                      {"CATPartType", "Model"},
                                                      {"CATDrawingType", "Drawing"},
                                                      {"CatiaDocStructRelType", "DocStruct"},
                                                      {"CatiaDocToDrwRelType", "DocToDrw"},
                                                      {"CatiaModelLinkRelType", "ModelLink"}};
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
    // Holds a reference to the attribute document until the fixture is destroyed. A test that
    // switches modes adds one per call, and the earlier ones stay referenced too.
    m_Docs.push_back(spDoc);
  }

  std::string File(const std::string& iName) const { return m_ExMap + "/" + iName; }
  // A failed write marks the test as failed but returns only from this helper, so the test body
  // runs on.
  void Write(const std::string& iName, const std::string& iText) { ASSERT_TRUE(WriteTextFile(File(iName), iText)); }
  // Yields a null handle when no document was opened; callers assert on the handle before using
  // it. Tests that loop over several structures give their files new names each round, because the
  // session keeps what it opened.
  CATIProduct_var Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument(File(iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    CATIProduct_var spRoot;
    if (pDoc) {
      EXPECT_EQ(S_OK, QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot));
    }
    return spRoot;
  }

  // The response merged into the PDM graph of the frame.
  void Merge(const std::string& iBody) {
    QKTIPdmNodeCont_var spGraph;
    ASSERT_EQ(S_OK, QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph));
    // The body is only the objects and relations; the response envelope is added here, so a
    // complete response must not be passed in.
    CATUnicodeString usXml(("<response><function name=\"query\">" + iBody + "</function></response>").c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_EQ(S_OK, QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0));
    const HRESULT hr = spGraph->UpdatePdmGraph(spDoc, NULL, NULL);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // Only the status of the lookup is checked. bFound is not passed on, so a caller that depends on
  // the item has to test the returned handle.
  QKTIPdmNode_var Pdm(const std::string& iKey) {
    QKTIPdmNodeCont_var spGraph;
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph));
    // EXPECT_EQ does not stop the function, so a missing graph has to be caught before it is
    // dereferenced.
    if (!!spGraph) {
      EXPECT_EQ(S_OK, spGraph->GetPdmNodeByKey(iKey.c_str(), &spNode, &bFound));
    }
    return spNode;
  }
  // The reference product of the first instance of that part number below the product.
  static CATIProduct_var Find(const CATIProduct_var& spTop, const std::string& iPartNumber) {
    // The caller owns the returned list, hence the unique_ptr; a null list ends the loop at once.
    std::unique_ptr<CATListValCATBaseUnknown_var> all(spTop->GetAllChildren());
    // CATIA lists count from 1 to Size() inclusive.
    for (int i = 1; all && i <= all->Size(); ++i) {
      CATIProduct_var spChild((*all)[i]);
      // The first match wins. With "SHARED" placed under two sub-assemblies, the instance met
      // first supplies the reference product.
      if (!!spChild && spChild->GetPartNumber().StdString() == iPartNumber) return spChild->GetReferenceProduct();
    }
    return CATIProduct_var();
  }

  // The texts of the information list: errors, warnings and informations (empty without a list).
  static std::vector<std::string> InfoList() {
    std::vector<std::string> lines;
    QKTIGlobal_var spIGlobal;
    QKTInfoListDialog* pDialog = nullptr;
    // The conditions are evaluated in order, so the global interface is tested before the dialog
    // is requested from it.
    if (FAILED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) || !spIGlobal ||
        FAILED(spIGlobal->GetInfoListDialogPtr(&pDialog, 0)) || !pDialog)
      return lines;
    CATListValCATUnicodeString Errors, Warnings, Informations;
    EXPECT_EQ(S_OK, pDialog->GetMessages(&Errors, &Warnings, &Informations));
    // Lines are grouped by severity, not by the time they were reported: two errors and one
    // warning give the errors at 0 and 1 and the warning at 2. Tests that look at the line after a
    // title rely on both having the same severity.
    for (const CATListValCATUnicodeString* pList : {&Errors, &Warnings, &Informations})
      for (int i = 1; i <= pList->Size(); ++i) lines.push_back((*pList)[i].StdString());
    return lines;
  }

  // Declared ahead of the three members below and therefore destroyed after them.
  TempFolder m_Folder;
  std::string m_ExMap;
  std::vector<CATIDOMDocument_var> m_Docs;
  TSTDialogSeamsScope m_Seams;
};

}  // namespace synctest

#endif
