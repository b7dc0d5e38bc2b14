// Fixture of whole synchronization transactions: the loopback PDM service in scripted mode, the
// communication component and the external SOAP client program reached as the add-in reaches
// them, the real PDM graph and product extensions (through the dictionary), a logged-in session
// in BOM or non-BOM mode and a stand-in assembly in the exchange map:
//
//   Asm.CATProduct  ASM
//     Bolt.1 -> Bolt.CATPart BOLT
//
// PDM nodes are merged into the graph from response texts; what a finalization leaves behind is
// read back from the session index and the products as text.
#ifndef TransactionFixture_h
#define TransactionFixture_h

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "TSTBuildPaths.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIDocRoots.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaManager.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTLoopbackLogin.h"
#include "TSTPdmSession.h"
#include "TSTSchema.h"

namespace transactiontest {

using tst::A;
using tst::O;
using tst::V;

// The class and relation names declared here have to match the ones that PdmNodes(), PartRel() and
// Session() use. R-BOLT, for example, is a DocStruct from an Assembly to a Model, just as the
// relation is defined below.
inline std::string Schema(int iPort, bool ibExternalClient) {
  std::string text = tst::TestSchema(tst::StdSchemaHead(), R"(
    <sessionSettings><queryMode name="listViewWindow"/><relationDisplayMode name="relDisplay"/></sessionSettings>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <pdmTree name="Docs">
      <pdmTreeRel class="PartDoc" direction="LEFT_TO_RIGHT">
        <pdmTreeObj class="Assembly|Model">
          <pdmTreeObjPartToFileInfo partClass="Part" fileClass="Assembly" fileType="Main"/>
        </pdmTreeObj>
      </pdmTreeRel>
    </pdmTree>
    <object name="Part" displayName="Part" icon="part.bmp">
      <getFilteredModelsForPart><pdmTreeRef name="Docs"/></getFilteredModelsForPart>
    </object>
    <object name="Model" displayName="Model" icon="model.bmp"/>
    <object name="Assembly" displayName="Assembly" icon="asm.bmp"/>
    <object name="Drawing" displayName="Drawing" icon="drw.bmp"/>
    <object name="DesignTable" displayName="Table" icon="tab.bmp"/>
    <relation name="DesTab" displayName="DT" icon="dt.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="driven by"/><leftObject name="Assembly"/><rightObject name="DesignTable"/>
    </relation>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="uses"/><leftObject name="Part"/><rightObject name="Part"/>
    </relation>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="described by"/><leftObject name="Part"/><rightObject name="Model"/>
    </relation>
    <relation name="DocStruct" displayName="DS" icon="ds.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="contains"/><leftObject name="Assembly"/><rightObject name="Model"/>
    </relation>
)");
  return tst::PointSchemaAt(text, iPort, ibExternalClient);
}

// The PDM nodes of the assembly, its bolt and its drawing as a transaction creates them.
inline std::string PdmNodes(const std::string& iMore = "") {
  // The result is a body for Merge(). F-NOPN repeats the file name and object info of F-BOLT but
  // has no part number, so "Bolt/Model" alone does not tell the two apart. The relation follows
  // the nodes it links, and iMore comes last so that it can refer to any of them. The object infos
  // are the names Recorded() looks up.
  return O("P-ASM", "Part",
           V("CatiaPartNumber", "ASM") + V("CatiaNomenclature", "asm from PDM") + V("QktIsEditAllowed", "true")) +
         O("P-BOLT", "Part", V("CatiaPartNumber", "BOLT")) +
         O("F-ASM", "Assembly",
           V("CatiaFileName", "Asm.CATProduct") + V("CatiaPartNumber", "ASM") + V("QktPdmFileObjInfo", "Asm/Assembly") +
               V("CatiaNomenclature", "asm file from PDM")) +
         O("F-BOLT", "Model",
           V("CatiaFileName", "Bolt.CATPart") + V("CatiaPartNumber", "BOLT") + V("QktPdmFileObjInfo", "Bolt/Model") +
               V("CatiaNomenclature", "bolt from PDM")) +
         O("F-NOPN", "Model", V("CatiaFileName", "Bolt.CATPart") + V("QktPdmFileObjInfo", "Bolt/Model")) +
         O("D-ASM", "Drawing", V("CatiaFileName", "Asm.CATDrawing") + V("QktPdmFileObjInfo", "Asm/Drawing")) +
         tst::R("R-BOLT", "DocStruct", "F-ASM", "F-BOLT", V("CatiaInstanceName", "Bolt.1")) + iMore;
}

// Each test gets its own server, folder, graph and session. A test typically calls OpenAssembly()
// and Merge(PdmNodes()), runs its transaction and compares Recorded() with the expected text. The
// graph is shared with the code under test through TSTGlobalOnFrame, so m_spGraph shows what that
// code changed.
class TransactionTest : public QKTProcessTest {
 protected:
  // The order matters: the server runs before the schema is written because the schema carries its
  // port, and the environment, frame and graph are in place before the login. The session starts
  // in BOM mode; a test wanting the other mode calls Session(false) itself.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    m_ExMap = m_Folder.Path() + "/xmap";
    // The exchange map must not exist yet, since mkdir would then return -1; m_Folder is new for
    // each test.
    ASSERT_EQ(mkdir(m_ExMap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMap);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema(m_Server.Port(), true)));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    // The schema manager is global to the process, so a schema held from an earlier test, with
    // another port, has to go before the new file is used.
    GlobalSchemaManager.Empty();
    SetEnv("QKT_TEST_SOAP_CLIENT", QKT_SOAPCLIENT_PROGRAM);
    CATApplicationFrame::CreateFrame();
    // The entries are static and would otherwise carry over from the previous test.
    TSTGlobalOnFrame::s_Entries.clear();
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    // Instantiation hands over one reference and the handler has taken its own, so the first is
    // given back here; without this the graph would never be freed.
    pGraph->Release();
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    ASSERT_EQ(QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en"), S_OK);
    LogIn();
    Session(true);
  }
  // Runs even when SetUp() stopped at a failed assertion, so members may still be null. Product
  // references go before the session that owns the documents, and the graph is cleaned up while it
  // is still referenced.
  void TearDown() override {
    m_Server.Stop();
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    // The static handler and the member both hold the graph, so both are cleared to let it go.
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
    ResetProcessState();  // the bound communication component goes before the frame
    CATApplicationFrame::DeleteFrame();
  }

  // Clearing the received requests and setting an empty script after the login means a test sees
  // its own traffic and not that of the login. The helper is void because the ASSERT macros return
  // without a value, and they leave this function, not its caller.
  void LogIn() {
    ASSERT_TRUE(TSTLogInAtLoopback(m_Server));
    m_Server.ClearReceived();
    m_Server.SetScript(pdmserver::PdmScript());
  }
  // The session attributes of a login in BOM or non-BOM mode.
  void Session(bool ibBom, bool ibDesignTables = false) {
    // Only UseBomPartStructure depends on the mode; the types and relation names stay the same in
    // both.
    std::vector<std::pair<const char*, const char*>> attrs = {
        {"UseBomPartStructure", ibBom ? "true" : "false"},
        {"BomPartStructRelType", "PartStruct"},
        {"CATProductType", "Assembly"},
        {"CATPartType", "Model"},
        {"CATDrawingType", "Drawing"},
        {"CatiaDocStructRelType", "DocStruct"},
        {"DefaultPdmPartClass", "Part"},
        {"MultiQuantityRelationAllowed", "false"},
        // A create dialog only where the server asks for one.
        {"showCreateDialogsDuringUpdate", "false"}};
    // Without design tables the three attributes are left out altogether, not sent as "false" or
    // empty.
    if (ibDesignTables) {
      attrs.emplace_back("UseDesignTables", "true");
      attrs.emplace_back("CatiaDesignTableRelType", "DesTab");
      attrs.emplace_back("CATDesignTableType", "DesignTable");
    }
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
    // The attribute documents, one for each call, stay referenced until the fixture object is
    // destroyed, after TearDown().
    m_Docs.push_back(spDoc);
  }
  void Write(const std::string& iName, const std::string& iXml) {
    ASSERT_TRUE(WriteTextFile(m_ExMap + "/" + iName, iXml));
  }
  // Gives the first root product of a file in the exchange map, or a null handler if the document
  // does not open or has no roots.
  CATIProduct_var Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument((m_ExMap + "/" + iName).c_str(), pDoc);
    // EXPECT is used because ASSERT cannot return from a function with a result; the null check
    // below handles the failure.
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (!pDoc) return CATIProduct_var();
    CATIDocRoots_var spRoots(pDoc);
    // The caller owns the returned list, hence the unique_ptr. CATIA lists count from 1, so the
    // first root is element 1.
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
    return pRoots && pRoots->Size() ? CATIProduct_var((*pRoots)[1]) : CATIProduct_var();
  }
  // The assembly with its bolt, opened in the session.
  void OpenAssembly() {
    // The files are all written before the assembly is opened, so that the link to Bolt.CATPart
    // resolves. No instance names Nut.CATPart; it lies ready for tests that need a second part.
    Write("Asm.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
          "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
          "</Product></Document>");
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    m_Root = Open("Asm.CATProduct");
    ASSERT_TRUE(!!m_Root);
  }
  // Positions count from 1 and one past the end gives a null handler. OpenAssembly() must have set
  // m_Root.
  CATIProduct_var Child(int iPos) {
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(m_Root->GetChildren());
    return pChildren && iPos <= pChildren->Size() ? CATIProduct_var((*pChildren)[iPos]) : CATIProduct_var();
  }
  // The body is wrapped as the answer to an "expand" function, so a test supplies just the objects
  // and relations. It can be called repeatedly to add to the same graph.
  void Merge(const std::string& iBody) {
    CATUnicodeString usXml(("<response><function name=\"expand\">" + iBody + "</function></response>").c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) << iBody;
    const HRESULT hr = m_spGraph->UpdatePdmGraph(spDoc, NULL, NULL);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  }
  // The part structure of a BOM load: the bolt's part and the relation that places Bolt.1,
  // merged and indexed.
  void LoadPartStructure() {
    // Needs PdmNodes() merged and OpenAssembly() called before, because P-BOLT is looked up in the
    // graph and Child(1) is read from the open assembly.
    Merge(PartRel("R-PB1", "P-ASM", "P-BOLT", "Bolt.1"));
    HRESULT hr = g_QKTLoadManager.AddPartPdmItem(Pdm("P-BOLT"));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // Ties relation R-PB1 to the product Bolt.1, the pair that Recorded() asks for as
    // "ASM/Bolt.1".
    hr = g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(Pdm("R-PB1")), Child(1));
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // A part-to-part relation of a response placing one instance.
  static std::string PartRel(const std::string& iKey, const std::string& iLeft, const std::string& iRight,
                             const std::string& iInstance) {
    // The instance name is given both as the current and as the original one, so the relation does
    // not look renamed.
    return "<r>" + A("Key", iKey) + A("Class", "PartStruct") + A("Left", iLeft) + A("Right", iRight) +
           A("LeftClass", "Part") + A("Class1", "Part") + A("Class2", "Part") +
           tst::Info(V("CatiaInstanceName", iInstance) + V("OrigCatiaInstanceName", iInstance) +
                     V("CatiaMatrix11", "1")) +
           "</r>";
  }
  // An unknown key fails the test but still returns, with whatever handler the look-up left, so
  // callers go on.
  QKTIPdmNode_var Pdm(const std::string& iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, m_spGraph->GetPdmNodeByKey(iKey.c_str(), &spNode, &bFound)) << iKey;
    EXPECT_TRUE(bFound) << iKey;
    return spNode;
  }
  // The key of a node, or "-" for none (a failed look-up leaves no error behind).
  static std::string KeyOf(HRESULT iHr, const QKTIPdmNode_var& spNode) {
    if (FAILED(iHr) || !spNode) {
      CATError::CATCleanLastError();
      return "-";
    }
    return spNode->GetPdmKey().StdString();
  }
  // Entries are separated by one blank: "A" and "B" give "A B", and an empty list gives an empty
  // text.
  static std::string Joined(const CATListValCATUnicodeString& iList) {
    std::string text;
    for (int i = 1; i <= iList.Size(); ++i) text += (i > 1 ? " " : "") + iList[i].StdString();
    return text;
  }
  static std::string Nomenclature(const CATIProduct_var& spProduct) {
    // The nomenclature is read from the reference product, not the instance. A null product leads
    // to a null handler and so to "?", while an empty nomenclature gives an empty text.
    CATIPrdProperties_var spProps(!spProduct ? CATIProduct_var() : spProduct->GetReferenceProduct());
    CATUnicodeString usValue;
    if (!spProps || FAILED(spProps->GetNomenclature(usValue))) return "?";
    return usValue.StdString();
  }
  // What the session index and the products hold of the assembly, one fact a line.
  std::string Recorded() {
    std::string text;
    QKTIPdmNode_var spNode;
    HRESULT hr = g_QKTLoadManager.GetPdmPartForPartNumber("ASM", &spNode);
    text += "part ASM: " + KeyOf(hr, spNode) + "\n";
    // Reset before each look-up, so that one which finds nothing cannot print the key of the
    // previous one.
    spNode = NULL_var;
    hr = g_QKTLoadManager.GetPdmFileForPartNumber("ASM", &spNode);
    text += "file ASM: " + KeyOf(hr, spNode) + "\n";
    spNode = NULL_var;
    hr = g_QKTLoadManager.GetPdmFileForPartNumber("BOLT", &spNode);
    text += "file BOLT: " + KeyOf(hr, spNode) + "\n";
    // Each name is asked for as a file and as a part on one line, for instance "object
    // Asm/Drawing: D-ASM part -" when just the file is known.
    for (const char* name : {"Asm/Assembly", "Bolt/Model", "Asm/Drawing"}) {
      spNode = NULL_var;
      hr = g_QKTLoadManager.GetPdmFileForPdmObjName(name, &spNode, 0);
      text += std::string("object ") + name + ": " + KeyOf(hr, spNode);
      spNode = NULL_var;
      hr = g_QKTLoadManager.GetPdmPartForPdmObjName(name, &spNode, 0);
      text += " part " + KeyOf(hr, spNode) + "\n";
    }
    QKTIPdmRelNode_var spRel;
    hr = g_QKTLoadManager.GetPdmRelationForInstance("ASM/Bolt.1", &spRel);
    text += "instance ASM/Bolt.1: " + KeyOf(hr, QKTIPdmNode_var(spRel)) + "\n";
    for (const char* key : {"F-ASM", "F-BOLT", "D-ASM"}) {
      CATUnicodeString usValue;
      // These nodes must have been merged, or Pdm() fails the test. PdmNodes() gives D-ASM no part
      // number, so a value other than "-" there was added later.
      QKTINodeAttributes_var spAttrs(Pdm(key));
      if (!spAttrs || FAILED(spAttrs->GetCatiaAttribute("CatiaPartNumber", &usValue))) CATError::CATCleanLastError();
      if (usValue.IsNull()) usValue = "-";
      text += std::string("attribute ") + key + ": " + usValue.StdString() + "\n";
    }
    text += "nomenclature ASM: " + Nomenclature(m_Root) + "\n";
    text += "nomenclature BOLT: " + Nomenclature(Child(1)) + "\n";
    CATListValCATUnicodeString List;
    if (FAILED(g_QKTLoadManager.GetNonBomRefChildPartNumbersAtLoad("ASM", &List))) CATError::CATCleanLastError();
    text += "non-BOM children: " + Joined(List) + "\n";
    // The list is reused, so it is emptied to keep the non-BOM children out of the next line.
    List.RemoveAll();
    if (FAILED(g_QKTLoadManager.GetChildInstanceInfosAtLoad("ASM", &List))) CATError::CATCleanLastError();
    text += "children: " + Joined(List) + "\n";
    return text;
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Folder;
  std::string m_ExMap;
  // The same graph as TSTGlobalOnFrame::s_spPdmNodeCont.
  QKTIPdmNodeCont_var m_spGraph;
  // Null until OpenAssembly() has run.
  CATIProduct_var m_Root;
  std::vector<CATIDOMDocument_var> m_Docs;
};

}  // namespace transactiontest

#endif
