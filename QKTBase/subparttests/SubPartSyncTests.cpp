// The synchronization of a product's sub-parts against the loopback PDM service, through the
// external SOAP client program: the request for what the product gained and lost since its
// children were recorded (compared with golden files), the answer's renames and records, the
// record that follows a completed exchange (a removal held back for lack of the edit right stays
// in it), and the refusal without the external client.
//
// The product, loaded from the PDM and recorded:
//   Asm.CATProduct  ASM   (part P-ASM)
//     Bolt.1, Bolt.2  -> Bolt.CATPart BOLT   single relations R-B1, R-B2
//     Nut.1, Nut.2    -> Nut.CATPart NUT     one multi-quantity relation R-N (indices 1, 2)
//     Pin.1           -> Pin.CATPart PIN     single relation R-P
// and the part P-WASHER (WASHER, Washer.CATPart) that no child uses yet.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QKTChangeGate.h"
#include "TSTPdmSession.h"
#include "TSTBuildPaths.h"
#include "CATApplicationFrame.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDocRoots.h"
#include "CATILinkableObject.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaManager.h"
#include "QKTSyncSubPartsMgr.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTLoopbackLogin.h"
#include "TSTSchema.h"

namespace {

using tst::A;
using tst::O;
using tst::V;

std::string Schema(int iPort, bool ibExternalClient) {
  std::string text = tst::TestSchema(tst::StdSchemaHead(), R"(
    <sessionSettings><queryMode name="listViewWindow"/><relationDisplayMode name="relDisplay"/></sessionSettings>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <object name="Part" displayName="Part" icon="part.bmp"/>
    <object name="Model" displayName="Model" icon="model.bmp"/>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="uses"/><leftObject name="Part"/><rightObject name="Part"/>
    </relation>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <leftToRightRelationship name="described by"/><leftObject name="Part"/><rightObject name="Model"/>
    </relation>
)");
  return tst::PointSchemaAt(text, iPort, ibExternalClient);
}

// A part of the response with its CATIA part number.
std::string Part(const std::string& iKey, const std::string& iPartNumber, const std::string& iMore = "") {
  return O(iKey, "Part", V("CatiaPartNumber", iPartNumber) + iMore);
}
// A relation of the response, with the attributes that a deletion names.
std::string Rel(const std::string& iKey, const std::string& iClass, const std::string& iLeft, const std::string& iRight,
                const std::string& iInfo) {
  return "<r>" + A("Key", iKey) + A("Class", iClass) + A("Left", iLeft) + A("Right", iRight) + A("LeftClass", "Part") +
         A("Class1", "Part") + A("Class2", iClass == "PartDoc" ? "Model" : "Part") +
         tst::Info(iInfo) + "</r>";
}
std::string Single(const std::string& iKey, const std::string& iRight, const std::string& iOrig,
                   const std::string& iTarget) {
  return Rel(iKey, "PartStruct", "P-ASM", iRight,
             V("CatiaInstanceName", iTarget) + V("OrigCatiaInstanceName", iOrig) + V("CatiaMatrix11", "1"));
}
std::string Multi(const std::string& iKey, const std::string& iOrigs, const std::string& iTargets,
                  const std::string& iIndices) {
  return Rel(iKey, "PartStruct", "P-ASM", "P-NUT",
             V("CatiaInstanceNames", iTargets) + V("OrigCatiaInstanceNames", iOrigs) + V("CatiaMatrixIndices", iIndices));
}
std::string Answer(const std::string& iBody) {
  return "<response><function name=\"synchronizeSubParts\">" + iBody + "</function></response>";
}

class SubPartSyncTest : public QKTProcessTest {
 protected:
  // The synchronization runs here as an update runs it once it read what it sends: it holds the
  // proof of that read.
  QKTChangeGate::ReadMade m_UpdateRead{QKTChangeGate::UpdateFunctions()};
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    m_ExMap = m_Folder.Path() + "/xmap";
    ASSERT_EQ(mkdir(m_ExMap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMap);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    UseSchema(true);
    SetEnv("QKT_TEST_SOAP_CLIENT", QKT_SOAPCLIENT_PROGRAM);
    CATApplicationFrame::CreateFrame();
    TSTGlobalOnFrame::s_Entries.clear();
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    pGraph->Release();
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;

    ASSERT_EQ(QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en"), S_OK);
    LogIn();
    Session(false);
    Load();
  }
  void TearDown() override {
    m_Server.Stop();
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
    ResetProcessState();  // the bound communication component goes before the frame
    CATApplicationFrame::DeleteFrame();
  }

  void UseSchema(bool ibExternalClient) {
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema(m_Server.Port(), ibExternalClient)));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    GlobalSchemaManager.Empty();
  }
  void LogIn() {
    ASSERT_TRUE(TSTLogInAtLoopback(m_Server));
    m_Server.ClearReceived();
  }
  // The session attributes of a login in BOM mode.
  void Session(bool ibMultiAllowed) {
    const std::pair<const char*, const char*> attrs[] = {
        {"UseBomPartStructure", "true"}, {"BomPartStructRelType", "PartStruct"}, {"CATProductType", "Assembly"},
        {"CATPartType", "Model"}, {"MultiQuantityRelationAllowed", ibMultiAllowed ? "true" : "false"}};
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &spDoc));
    m_Docs.push_back(spDoc);
  }
  void Write(const std::string& iName, const std::string& iXml) {
    ASSERT_TRUE(WriteTextFile(m_ExMap + "/" + iName, iXml));
  }
  CATIProduct_var Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument((m_ExMap + "/" + iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (!pDoc) return CATIProduct_var();
    CATIDocRoots_var spRoots(pDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
    return pRoots && pRoots->Size() ? CATIProduct_var((*pRoots)[1]) : CATIProduct_var();
  }
  void Merge(const std::string& iXml) {
    CATUnicodeString usXml(iXml.c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) << iXml;
    const HRESULT hr = m_spGraph->UpdatePdmGraph(spDoc, NULL, NULL);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  }
  QKTIPdmNode_var Pdm(const std::string& iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_EQ(S_OK, m_spGraph->GetPdmNodeByKey(iKey.c_str(), &spNode, &bFound)) << iKey;
    return spNode;
  }
  CATIProduct_var Child(const std::string& iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(m_Root->GetChildren());
    for (int i = 1; pChildren && i <= pChildren->Size(); ++i) {
      CATIProduct_var spChild((*pChildren)[i]);
      CATUnicodeString usName;
      if (!!spChild && SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName.StdString() == iName) return spChild;
    }
    return CATIProduct_var();
  }
  std::string ChildNames() {
    std::string text;
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(m_Root->GetChildren());
    for (int i = 1; pChildren && i <= pChildren->Size(); ++i) {
      CATUnicodeString usName;
      (void)CATIProduct_var((*pChildren)[i])->GetPrdInstanceName(usName);  // every child has a name
      text += (i > 1 ? " " : "") + usName.StdString();
    }
    return text;
  }
  std::string Record() {
    CATListValCATUnicodeString Infos;
    EXPECT_EQ(S_OK, g_QKTLoadManager.GetChildInstanceInfosAtLoad("ASM", &Infos));
    std::string text;
    for (int i = 1; i <= Infos.Size(); ++i) text += (i > 1 ? " " : "") + Infos[i].StdString();
    return text;
  }
  // The key of the relation the session index holds for the child of that name, or "".
  std::string RelationOf(const std::string& iName) {
    QKTIPdmRelNode_var spRel;
    if (FAILED(g_QKTLoadManager.GetPdmRelationForInstance("ASM", iName.c_str(), &spRel))) {
      CATError::CATCleanLastError();
      return "";
    }
    return QKTIPdmNode_var(spRel)->GetPdmKey().StdString();
  }

  // The stand-in product and its PDM data as a load leaves them: the graph, the session index
  // and the record of the children.
  void Load() {
    Write("Asm.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
          "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
          "<Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
          "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
          "<Instance name=\"Nut.2\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
          "<Instance name=\"Pin.1\" partNumber=\"PIN\" file=\"Pin.CATPart\"/>"
          "</Product></Document>");
    const char* const parts[][2] = {{"Bolt", "BOLT"}, {"Nut", "NUT"}, {"Pin", "PIN"}, {"Washer", "WASHER"}};
    for (const auto& part : parts)
      Write(std::string(part[0]) + ".CATPart",
            std::string("<Document type=\"CATPart\"><Product partNumber=\"") + part[1] + "\"/></Document>");
    m_Root = Open("Asm.CATProduct");
    ASSERT_TRUE(!!m_Root);
    Merge("<response><function name=\"expand\">" + Part("P-ASM", "ASM", V("QktIsEditAllowed", m_EditAllowed)) +
          Part("P-BOLT", "BOLT") + Part("P-NUT", "NUT") + Part("P-PIN", "PIN") + Part("P-WASHER", "WASHER") +
          Single("R-B1", "P-BOLT", "Bolt.1", "Bolt.1") + Single("R-B2", "P-BOLT", "Bolt.2", "Bolt.2") +
          Multi("R-N", "{Nut.1}{Nut.2}", "{Nut.1}{Nut.2}", m_NutIndices) + Single("R-P", m_PinPart, "Pin.1", "Pin.1") +
          "</function></response>");
    for (const char* key : {"P-ASM", "P-BOLT", "P-NUT", "P-PIN", "P-WASHER"}) {
      const HRESULT hr = g_QKTLoadManager.AddPartPdmItem(Pdm(key));
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << key;
    }
    const char* const links[][2] = {{"R-B1", "Bolt.1"}, {"R-B2", "Bolt.2"}, {"R-N", "Nut.1"}, {"R-N", "Nut.2"},
                                    {"R-P", "Pin.1"}};
    for (const auto& link : links) {
      const HRESULT hr = g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(Pdm(link[0])), Child(link[1]));
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << link[1];
    }
    const HRESULT hr = QKTIPsnNode_var(m_Root)->SaveCurrentChildInstanceInfoStrings();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // The reference product of a part: that of a child using it, else its file opened.
  CATIProduct_var Reference(const std::string& iPart) {
    if (iPart == "Washer") return Open("Washer.CATPart");
    return Child(iPart + ".1")->GetReferenceProduct();
  }
  // The one synchronizeSubParts request the service received, or "" (and a failure) without one.
  std::string SentRequest() {
    const auto received = m_Server.Received();
    EXPECT_EQ(received.size(), 1u);
    if (received.empty()) return "";
    EXPECT_EQ(received[0].operation, "invoke");
    EXPECT_EQ(received[0].Part("functionName").value_or(""), "SynchronizeSubParts");
    return received[0].Part("request").value_or("");
  }
  // The service's one answer to the request (any earlier answer dropped).
  void AnswerWith(const std::string& iReturn) {
    m_Server.SetScript(pdmserver::PdmScript());
    pdmserver::PdmRule rule;
    rule.operation = "invoke";
    rule.function = "synchronizeSubParts";
    rule.returnText = iReturn;
    m_Server.AddRule(rule);
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Folder;
  std::string m_ExMap;
  QKTIPdmNodeCont_var m_spGraph;
  CATIProduct_var m_Root;
  std::vector<CATIDOMDocument_var> m_Docs;
  // What the load finds in the PDM: the edit right of the product's part, the matrix indices of
  // the nuts' relation.
  std::string m_EditAllowed = "true";
  std::string m_NutIndices = "{1}{2}";
  std::string m_PinPart = "P-PIN";  // the part the pin's relation leads to
};

// The text between the first iOpen and the iClose after it, or "<none>".
std::string Between(const std::string& iText, const std::string& iOpen, const std::string& iClose) {
  const size_t start = iText.find(iOpen);
  if (start == std::string::npos) return "<none>";
  const size_t end = iText.find(iClose, start + iOpen.size());
  return end == std::string::npos ? "<none>" : iText.substr(start + iOpen.size(), end - start - iOpen.size());
}

std::string Golden(const std::string& iName) {
  return ReadTextFile(std::string(QKT_SOURCE_DIR) + "/QKTBase/subparttests/golden/" + iName + ".xml");
}

// The request for each kind of change since the load, against its golden file.
TEST_F(SubPartSyncTest, TheRequestSendsWhatChangedSinceTheRecord) {
  struct Case {
    const char* golden;
    std::function<void()> change;
  } cases[] = {
      // A new instance of a part another child uses through a single relation.
      {"single", [&] { ASSERT_TRUE(!!m_Root->AddProduct(Reference("Bolt"))); }},
      // ... through a multi-quantity relation.
      {"multi", [&] { ASSERT_TRUE(!!m_Root->AddProduct(Reference("Nut"))); }},
      // A part no child uses yet, with and without multi-quantity relations allowed.
      {"newSingle", [&] { ASSERT_TRUE(!!m_Root->AddProduct(Reference("Washer"))); }},
      {"newMulti",
       [&] {
         Session(true);
         ASSERT_TRUE(!!m_Root->AddProduct(Reference("Washer")));
       }},
      // Removed: one instance of a single relation, both of the multi-quantity one (one entry).
      {"missing",
       [&] {
         for (const char* name : {"Bolt.2", "Nut.1", "Nut.2"}) ASSERT_EQ(S_OK, m_Root->RemoveProduct(Child(name)));
       }},
      // A renamed instance: the new name is sent once escaped, the old one deleted.
      {"escaped", [&] { ASSERT_EQ(S_OK, Child("Pin.1")->SetPrdInstanceName("Pin & <\"\xC3\xBC'>")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    [&] {
      c.change();
      CATUnicodeString usRequest;
      QKTSyncSubPartsMgr Mgr;
      const HRESULT hr = Mgr.GetSynchronizeSubPartRequestString(m_Root, &usRequest);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      if (std::getenv("QKT_WRITE_GOLDEN"))
        WriteTextFile(std::string(QKT_SOURCE_DIR) + "/QKTBase/subparttests/golden/" + c.golden + ".xml",
                      usRequest.StdString());
      EXPECT_EQ(usRequest.StdString(), Golden(c.golden));
    }();
    // The next row starts from the loaded product again.
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    g_QKTLoadManager.Init();
    Session(false);
    Load();
  }
}

// Kept children whose relation no longer fits are sent as new; children the PDM session does not
// know are neither sent nor taken as using a part. A child the load left out of the update (held
// as the PDM has it) sends nothing while it is so; once its part was replaced, its line is
// replaced like any other's: the relation goes and the child's new line comes in one request.
TEST_F(SubPartSyncTest, TheRequestFollowsTheRelationsOfKeptChildren) {
  struct Case {
    const char* what;
    const char* pinPart;   // the part the pin's relation leads to
    bool looseChild;       // a child of a part the session does not know is added
    bool pinLeftOut;       // the load left the pin out of the update
    const char* sentName;  // the one child sent for creation, or nothing sent
    const char* deleted;   // the key of the one relation sent for deletion, or none
    bool dirty;            // the product's document marked changed
  } cases[] = {
      {"unchanged", "P-PIN", false, false, nullptr, "", false},
      {"a part outside the session", "P-PIN", true, false, nullptr, "", false},
      // The pin's relation leads to the bolt: the pin is sent anew and the wrong relation goes;
      // the product is marked changed.
      {"a relation to another part number", "P-BOLT", false, false, "Pin.1", "R-P", true},
      {"left out of the update, unchanged", "P-PIN", false, true, nullptr, "", false},
      {"left out of the update, its part replaced", "P-BOLT", false, true, "Pin.1", "R-P", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    [&] {
      m_Root = NULL_var;
      (void)Delete_Session("test");  // always succeeds
      ASSERT_EQ(S_OK, m_spGraph->Cleanup());
      g_QKTLoadManager.Init();
      m_PinPart = c.pinPart;
      Load();
      if (c.pinLeftOut) ASSERT_EQ(S_OK, g_QKTLoadManager.SetIgnoreAtUpdateInst(Child("Pin.1"), 1));
      if (c.looseChild) {
        Write("Loose.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"LOOSE\"/></Document>");
        ASSERT_TRUE(!!m_Root->AddProduct(Open("Loose.CATPart")));
      }
      CATDocument* pDoc = CATILinkableObject_var(m_Root->GetReferenceProduct())->GetDocument();
      ASSERT_TRUE(pDoc != nullptr);
      pDoc->SetDirty(FALSE);
      QKTSyncSubPartsMgr Mgr;
      CATUnicodeString usRequest;
      const HRESULT hr = Mgr.GetSynchronizeSubPartRequestString(m_Root, &usRequest);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      const std::string request = usRequest.StdString();
      if (!c.sentName) {
        EXPECT_EQ(request, "");
      } else {
        EXPECT_NE(request.find(std::string("<a name=\"CatiaInstanceName\">") + c.sentName + "</a>"), std::string::npos)
            << request;
        EXPECT_EQ(request.find("action=\"create\""), request.rfind("action=\"create\"")) << "one child created";
        const size_t deletion = request.find("<r action=\"delete\"");
        EXPECT_EQ(deletion, request.rfind("<r action=\"delete\"")) << "at most one relation deleted";
        const std::string deleted =
            deletion == std::string::npos ? "" : Between(request.substr(deletion), "<a name=\"Key\">", "</a>");
        EXPECT_EQ(deleted, c.deleted);
      }
      EXPECT_EQ(pDoc->IsDirty() != FALSE, c.dirty);
    }();
  }
}

// Nothing changed: no request, and nothing reaches the service.
TEST_F(SubPartSyncTest, NothingChangedSendsNothing) {
  QKTSyncSubPartsMgr Mgr;
  CATUnicodeString usRequest("kept");
  ASSERT_EQ(Mgr.GetSynchronizeSubPartRequestString(m_Root, &usRequest), S_OK);
  EXPECT_EQ(usRequest, "kept");
  const std::string before = Record();
  const HRESULT hr = Mgr.SynchronizeSubParts(m_Root);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_TRUE(m_Server.Received().empty());
  EXPECT_EQ(Record(), before);
}

// The answer's relations rename and record the children; afterwards the product's record is its
// children as they now are, and a second exchange finds nothing to send.
TEST_F(SubPartSyncTest, TheAnswerRenamesAndRecordsTheChildren) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string answer;
    const char* names;                                      // the children afterwards
    std::vector<std::pair<const char*, const char*>> records;  // child name -> relation key
  } cases[] = {
      {"a plain rename",
       [&] { ASSERT_TRUE(!!m_Root->AddProduct(Reference("Bolt"))); },
       Single("R-B3", "P-BOLT", "BOLT.1", "Bolt.3"),
       "Bolt.1 Bolt.2 Nut.1 Nut.2 Pin.1 Bolt.3",
       {{"Bolt.3", "R-B3"}, {"Bolt.1", "R-B1"}}},
      // The wanted name is held: the holder moves aside, and the later relation that places it
      // finds it under its new name.
      {"a clash fixed in a later relation",
       [&] { ASSERT_TRUE(!!m_Root->AddProduct(Reference("Bolt"))); },
       Single("R-B3", "P-BOLT", "BOLT.1", "Bolt.2") + Single("R-B2", "P-BOLT", "Bolt.2", "Bolt.4"),
       "Bolt.1 Bolt.4 Nut.1 Nut.2 Pin.1 Bolt.2",
       {{"Bolt.2", "R-B3"}, {"Bolt.4", "R-B2"}}},
      // An empty new name of a multi-quantity relation: "#" and the instance's matrix index.
      {"a multi-quantity name from its index",
       [&] { ASSERT_TRUE(!!m_Root->AddProduct(Reference("Nut"))); },
       Multi("R-N", "{Nut.1}{Nut.2}{NUT.1}", "{Nut.1}{Nut.2}{}", "{1}{2}{3}"),
       "Bolt.1 Bolt.2 Nut.1 Nut.2 Pin.1 #3",
       {{"#3", "R-N"}, {"Nut.2", "R-N"}}},
      // A relation between a part and a file, with instance names, renames nothing.
      {"a relation that is not part-to-part",
       [&] { ASSERT_TRUE(!!m_Root->AddProduct(Reference("Bolt"))); },
       O("M-1", "Model") + Rel("D-1", "PartDoc", "P-ASM", "M-1",
                               V("CatiaInstanceName", "Doc.1") + V("OrigCatiaInstanceName", "BOLT.1")),
       "Bolt.1 Bolt.2 Nut.1 Nut.2 Pin.1 BOLT.1",
       {{"BOLT.1", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    [&] {
      c.change();
      m_Server.ClearReceived();
      AnswerWith(Answer(Part("P-ASM", "ASM", V("QktIsEditAllowed", "true")) + Part("P-BOLT", "BOLT") +
                        Part("P-NUT", "NUT") + c.answer));
      QKTSyncSubPartsMgr Mgr;
      HRESULT hr = Mgr.SynchronizeSubParts(m_Root);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_NE(SentRequest().find("<function name=\"synchronizeSubParts\""), std::string::npos);
      EXPECT_EQ(ChildNames(), c.names);
      for (const auto& record : c.records) EXPECT_EQ(RelationOf(record.first), record.second) << record.first;
      // The record now holds the children as they are.
      std::string expected;
      std::istringstream names(c.names);
      for (std::string name; names >> name;) expected += (expected.empty() ? "" : " ") + ("ASM/" + name);
      EXPECT_EQ(Record(), expected);
      // The unchanged product: nothing more to send.
      m_Server.ClearReceived();
      hr = Mgr.SynchronizeSubParts(m_Root);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      EXPECT_TRUE(m_Server.Received().empty()) << "a second exchange sent a request";
    }();
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    ASSERT_EQ(S_OK, m_spGraph->Cleanup());
    g_QKTLoadManager.Init();
    Load();
  }
}

// What cannot be sent or renamed is left out, and the information list names it.
TEST_F(SubPartSyncTest, WhatIsLeftOutIsNamedInTheInformationList) {
  struct Case {
    const char* what;
    const char* editAllowed;
    bool modelNotSent;  // the update does not send the product's model
    const char* nutIndices;
    std::function<void()> change;
    std::string answer;        // none: only the request is built
    const char* requestHolds;  // a text the request holds
    const char* requestLacks;  // a text it must not hold
    const char* names;         // the children afterwards
    const char* warning;       // the text of the one warning listed
  } cases[] = {
      // The user may not edit the product in the PDM: no deletion goes out, the creations do.
      {"no edit right", "false", false, "{1}{2}",
       [&] {
         ASSERT_EQ(S_OK, m_Root->RemoveProduct(Child("Bolt.2")));
         ASSERT_TRUE(!!m_Root->AddProduct(Reference("Washer")));
       },
       "", "action=\"create\"", "action=\"delete\"", "Bolt.1 Nut.1 Nut.2 Pin.1 WASHER.1",
       "You may not edit \"ASM\" in the PDM system: its removed instances were not sent for deletion: Bolt.2"},
      // The user may edit it, but the update does not send its model: the same, told so.
      {"model not sent", "true", true, "{1}{2}",
       [&] {
         ASSERT_EQ(S_OK, m_Root->RemoveProduct(Child("Bolt.2")));
         ASSERT_TRUE(!!m_Root->AddProduct(Reference("Washer")));
       },
       "", "action=\"create\"", "action=\"delete\"", "Bolt.1 Nut.1 Nut.2 Pin.1 WASHER.1",
       "The model of \"ASM\" is not sent by this update (its document was read-only in the PDM system when the update "
       "began), so its bill of material in the PDM system keeps the lines of its removed instances: Bolt.2. They are "
       "deleted by the update that sends the model."},
      // The answer lists the new nut at a position its new names do not reach.
      {"no new name", "true", false, "{1}{2}", [&] { ASSERT_TRUE(!!m_Root->AddProduct(Reference("Nut"))); },
       Multi("R-N", "{Nut.1}{Nut.2}{NUT.1}", "{Nut.1}{Nut.2}", "{1}{2}"), "NUT.1", "", "Bolt.1 Bolt.2 Nut.1 Nut.2 Pin.1 NUT.1",
       "The instance \"NUT.1\" of \"ASM\" was not renamed: its PDM relation names no instance name for it."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    [&] {
      m_Root = NULL_var;
      (void)Delete_Session("test");  // always succeeds
      ASSERT_EQ(S_OK, m_spGraph->Cleanup());
      g_QKTLoadManager.Init();
      m_EditAllowed = c.editAllowed;
      m_NutIndices = c.nutIndices;
      Load();
      c.change();
      TSTGlobalOnFrame::s_Entries.clear();
      QKTSyncSubPartsMgr Mgr(c.modelNotSent);
      std::string request;
      if (c.answer.empty()) {
        CATUnicodeString usRequest;
        const HRESULT hr = Mgr.GetSynchronizeSubPartRequestString(m_Root, &usRequest);
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
        request = usRequest.StdString();
      } else {
        m_Server.ClearReceived();
        AnswerWith(Answer(Part("P-ASM", "ASM") + Part("P-NUT", "NUT") + c.answer));
        const HRESULT hr = Mgr.SynchronizeSubParts(m_Root);
        ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
        request = SentRequest();
      }
      EXPECT_NE(request.find(c.requestHolds), std::string::npos) << request;
      if (*c.requestLacks) {
        EXPECT_EQ(request.find(c.requestLacks), std::string::npos) << request;
      }
      EXPECT_EQ(ChildNames(), c.names);
      EXPECT_THAT(TSTGlobalOnFrame::Texts("AddMessageToInfoListDialog"), ::testing::ElementsAre(c.warning));
    }();
  }
}

// A product the user may not edit: the exchange sends the new child and not the removal, and the
// record taken after it keeps the removed instance, so that the exchange after the right is
// granted sends the removal.
TEST_F(SubPartSyncTest, AHeldBackRemovalStaysInTheRecordUntilItIsSent) {
  m_Root = NULL_var;
  (void)Delete_Session("test");  // always succeeds
  ASSERT_EQ(S_OK, m_spGraph->Cleanup());
  g_QKTLoadManager.Init();
  m_EditAllowed = "false";
  Load();
  ASSERT_EQ(S_OK, m_Root->RemoveProduct(Child("Bolt.2")));
  ASSERT_TRUE(!!m_Root->AddProduct(Reference("Washer")));
  m_Server.ClearReceived();
  AnswerWith(Answer(Part("P-WASHER", "WASHER") + Single("R-W1", "P-WASHER", "WASHER.1", "WASHER.1")));
  QKTSyncSubPartsMgr Mgr;
  HRESULT hr = Mgr.SynchronizeSubParts(m_Root);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  std::string request = SentRequest();
  EXPECT_NE(request.find("action=\"create\""), std::string::npos) << request;
  EXPECT_EQ(request.find("action=\"delete\""), std::string::npos) << request;
  EXPECT_EQ(Record(), "ASM/Bolt.1 ASM/Nut.1 ASM/Nut.2 ASM/Pin.1 ASM/WASHER.1 ASM/Bolt.2");

  Merge("<response><function name=\"expand\">" + Part("P-ASM", "ASM", V("QktIsEditAllowed", "true")) +
        "</function></response>");
  m_Server.ClearReceived();
  AnswerWith(Answer(Part("P-ASM", "ASM", V("QktIsEditAllowed", "true"))));
  hr = Mgr.SynchronizeSubParts(m_Root);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  request = SentRequest();
  const std::string children = Between(request, "<children>", "</children>");
  EXPECT_NE(children.find("<r action=\"delete\" relationType=\"single\"><a name=\"Key\">R-B2</a>"), std::string::npos)
      << children;
  EXPECT_EQ(children.find("action=\"create\""), std::string::npos) << children;
  EXPECT_EQ(Record(), "ASM/Bolt.1 ASM/Nut.1 ASM/Nut.2 ASM/Pin.1 ASM/WASHER.1");
}

// Only the external client sends the request: without it, the refusal comes before anything is
// renamed, and the record stays.
TEST_F(SubPartSyncTest, WithoutTheExternalClientNothingIsRenamed) {
  UseSchema(false);
  ASSERT_TRUE(!!m_Root->AddProduct(Reference("Bolt")));
  AnswerWith(Answer(Single("R-B3", "P-BOLT", "BOLT.1", "Bolt.3")));
  const std::string before = Record();
  QKTSyncSubPartsMgr Mgr;
  EXPECT_THAT(Mgr.SynchronizeSubParts(m_Root), FailsWithMessageId("QKTMessageUtil.ActionNeedsExternalSoapClient_1171"));
  EXPECT_EQ(ChildNames(), "Bolt.1 Bolt.2 Nut.1 Nut.2 Pin.1 BOLT.1");
  EXPECT_EQ(Record(), before);
  EXPECT_TRUE(m_Server.Received().empty());
}

}  // namespace
