// Copy, paste and delete on a rep-node container (its CATICutAndPastable), with the add-in's own
// application services, logged in through the communication component against the loopback PDM
// service: the graph is merged from a response, the container shows it as the rep-node
// containers do, the create-relation dialog is the recording double, and the service records
// every delete request it receives.
#include <map>
#include <regex>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "CATDlgDialog.h"
#include "CATDlgSelectorList.h"
#include "CATDocument.h"
#include "CATError.h"
#include "CATDocumentServices.h"
#include "CATDlgScriptRunner.h"
#include "CATFormat.h"
#include "CATFrmEditCommands.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATICutAndPastable.h"
#include "CATInit.h"
#include "CATNavigBox.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "FrameTestSupport.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTCreateRelationDialog.h"
#include "QKTCreateRelationNotif.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTLoginDialog.h"
#include "QKTNodeRelationInfo.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTTestSupport.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"
#include "TSTGraphResponses.h"
#include "TSTInterfaceStubs.h"
#include "TSTPdmSession.h"
#include "TSTShownBoxes.h"

// The current window of a paste into a window: a PDM window whose container is the test's.
class TSTEditPdmWindow : public CATFrmNavigGraphicWindow {
  CATDeclareClass
 public:
  TSTEditPdmWindow(CATFrmEditor* iEditor, const CATUnicodeString& iName) : CATFrmNavigGraphicWindow(iEditor, iName) {}
  static QKTIRepNodeCont_var s_spCont;
};
QKTIRepNodeCont_var TSTEditPdmWindow::s_spCont;
CATImplementClass(TSTEditPdmWindow, Implementation, CATFrmNavigGraphicWindow, CATNull)

class TSTEditQktSideOnWindow : public TSTStubQktFrmWindow {
  CATDeclareClass
 public:
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override {
    *pspIRepNodeCont = TSTEditPdmWindow::s_spCont;
    return !TSTEditPdmWindow::s_spCont ? E_FAIL : S_OK;
  }
};
CATImplementClass(TSTEditQktSideOnWindow, DataExtension, CATBaseUnknown, TSTEditPdmWindow)
CATImplementTIE(QKTIQktFrmWindow, TSTEditQktSideOnWindow)

namespace {

// The create-relation dialog's side of a paste: every notification delivered, as "LEFT>RIGHT"
// (PDM keys), with the dialog it went to.
std::vector<std::string> g_Delivered;
QKTCreateRelationDialog* g_pDeliveredTo = nullptr;

std::string KeyOf(const QKTIRepNode_var& iRep) {
  CATUnicodeString usKey;
  if (!iRep || FAILED(iRep->GetPdmNodeKey(&usKey))) return "?";
  return usKey.StdString();
}

HRESULT RecordDelivery(QKTCreateRelationDialog* ipDialog, CATCommand*, QKTCreateRelationNotif* ipNotification) {
  QKTIRepNode_var spLeft, spRight;
  CATIProduct_var spInstance;
  if (FAILED(ipNotification->GetLeftAndRightObject(&spLeft, &spRight)) ||
      FAILED(ipNotification->GetPsnInstanceNode(&spInstance)))
    return E_FAIL;
  g_Delivered.push_back(KeyOf(spLeft) + ">" + KeyOf(spRight) + (!spInstance ? "" : " with instance"));
  g_pDeliveredTo = ipDialog;
  return S_OK;
}

using tst::A;
using tst::O;
using tst::V;

// A part-to-part relation of the response, with the classes of its ends.
std::string R(const std::string& iKey, const std::string& iLeft, const std::string& iRight, const std::string& iInfo) {
  return "<r>" + A("Key", iKey) + A("Class", "PartStruct") + A("Left", iLeft) + A("Right", iRight) +
         A("Class1", "Part") + A("Class2", "Part") + tst::Info(iInfo) + "</r>";
}

// Assembly A uses parts B and C (part-to-part "PartStruct"); A and B carry CATIA part numbers,
// C does not.
std::string Schema(const char* iSystem, int iPort, const std::string& iMore = "") {
  return std::string("<QKTSchemata><QKTSchema system=\"") + iSystem +
         "\" customization=\"Demo\" displayName=\"Demo\">"
         "<soapTargetUrl value=\"127.0.0.1:" +
         std::to_string(iPort) +
         "\"/><externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
         "<keyAttribute name=\"Key\"/><classAttribute name=\"Class\"/>"
         "<relationAttribute name=\"Class\"/><relationshipAttribute name=\"Relationship\"/>"
         "<leftRelationshipAttribute name=\"Left\"/><rightRelationshipAttribute name=\"Right\"/>"
         "<leftRelationClassAttribute name=\"LeftClass\"/><rightRelationClassAttribute name=\"RightClass\"/>"
         "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
         "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
         "</sessionSettings>"
         "<partClasses><partClassName name=\"Part\" canHaveSubParts=\"true\"/></partClasses>"
         "<object name=\"Part\" displayName=\"Part\" icon=\"p.bmp\"><description><descAttribute name=\"Key\"/>"
         "</description></object>"
         "<object name=\"Model\" displayName=\"Model\" icon=\"m.bmp\"><description><descAttribute name=\"Key\"/>"
         "</description></object>"
         "<relation name=\"PartStruct\" displayName=\"NLS_PartBom\" icon=\"ps.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
         "<description><descAttribute name=\"Key\"/></description>"
         "<leftToRightRelationship name=\"uses\"/><leftObject name=\"Part\"/><rightObject name=\"Part\"/></relation>"
         "<relation name=\"PartDoc\" displayName=\"PD\" icon=\"pd.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
         "<description><descAttribute name=\"Key\"/></description>"
         "<leftToRightRelationship name=\"described by\"/><leftObject name=\"Part\"/><rightObject name=\"Model\"/>"
         "</relation>" +
         iMore + "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
}

class EditDocTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_Folder.Ok());
    SetEnv("QKT_XMAP", m_Folder.Path());
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    g_Delivered.clear();
    g_pDeliveredTo = nullptr;
    m_PreviousDelivery = QKTRepTreeUtil::SetCreateRelationDelivery(&RecordDelivery);
  }
  void TearDown() override {
    QKTRepTreeUtil::SetCreateRelationDelivery(m_PreviousDelivery);
    TSTEditPdmWindow::s_spCont = NULL_var;
    CATFrmLayout::DeleteLayout();
    if (!!m_spCont) (void)m_spCont->Cleanup();  // the graph goes with the frame
    // The clipboard's rep trees hold each other; the frame's services only release it.
    QKTIRepNodeCont_var spClipboard;
    if (SUCCEEDED(QKTGlobVarsUtil::GetRepNodeClipboard(&spClipboard)) && !!spClipboard) (void)spClipboard->Cleanup();
    CATFrmClearClipboard();
    m_spCont = NULL_var;
    m_spComm = QKTICommunicationServices_var();
    m_Server.Stop();
    (void)Delete_Session("test");  // always succeeds
    FrameTest::TearDown();
  }

  // Logs in to a PDM of the system; the session may delete unless told otherwise.
  void Start(const char* iSystem = "Aras", const char* iDeleteAllowed = nullptr) {
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema(iSystem, m_Server.Port(), m_SchemaMore)));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem(iSystem);
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
    QKTGlobVarsUtil::SetLanguageId("en");
    pdmserver::PdmRule login;
    login.operation = "login";
    login.returnText = "<response><status success=\"true\"/></response>";
    login.sessionId = "S-1";
    m_Server.AddRule(login);
    const HRESULT hrInfo = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", iSystem, "en");
    ASSERT_EQ(hrInfo, S_OK) << AttachedMessage(hrInfo);
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
    HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    QKTLoginDialog::SetLoginOk(1);
    std::map<std::string, std::string> attrs = {{"UseBomPartStructure", "true"}, {"BomPartStructRelType", "PartStruct"}};
    if (iDeleteAllowed) attrs["deleteAllowed"] = iDeleteAllowed;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));

    QKTIGlobal_var spIGlobal = Global();
    ASSERT_TRUE(!!spIGlobal);
    ASSERT_EQ(spIGlobal->GetGlobalPdmNodeContainer(&m_spGraph), S_OK);
    const std::string edit = V("QktIsEditAllowed", "true");
    Merge(tst::Resp(O("A", "Part", edit + V("CatiaPartNumber", "PN-A")) +
                    O("B", "Part", edit + V("CatiaPartNumber", "PN-B")) + O("C", "Part", edit) +
                    R("AB", "A", "B", edit) + R("AC", "A", "C", V("QktIsEditAllowed", "false"))));
    CATBaseUnknown* pCont = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTRepNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pCont)));
    m_spCont = pCont;
    pCont->Release();
    ASSERT_TRUE(!!m_spCont);
    hr = m_spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"), nullptr, nullptr,
                                     TRUE);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    m_spCP = m_spCont;
    ASSERT_TRUE(!!m_spCP);
    m_Server.ClearReceived();
  }
  void Merge(const std::string& iXml) {
    CATUnicodeString usXml(iXml.c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0))) << iXml;
    const HRESULT hr = m_spGraph->UpdatePdmGraph(spDoc, NULL, NULL);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  }
  // The read of the lines a delete removes, before it is sent: the service answers none of them
  // (nothing to compare).
  void AnswerLinesRead() {
    pdmserver::PdmRule lines;
    lines.operation = "getFilteredModelsForPartSet";
    lines.returnText = "<response><function name=\"getFilteredModelsForPartSet\"></function></response>";
    m_Server.AddRule(lines);
  }
  // The service answers a delete with the deletions of the given keys.
  void AnswerDelete(const std::string& iDeletions) {
    AnswerLinesRead();
    pdmserver::PdmRule rule;
    rule.operation = "invoke";
    rule.function = "delete";
    rule.returnText = "<response><function name=\"delete\"></function>" + iDeletions + "</response>";
    m_Server.AddRule(rule);
  }
  // The keys of every delete request the service received, "K1,K2" each.
  std::vector<std::string> DeleteRequests() const {
    std::vector<std::string> requests;
    static const std::regex key("<a name=\"Key\">([^<]*)</a>");
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received()) {
      const std::string body = request.Part("request").value_or("");
      if (body.find("<function name=\"delete\"") == std::string::npos) continue;
      std::string keys;
      // The top-level nodes only: a node's neighbours are nested inside it.
      std::string flat = std::regex_replace(body, std::regex("<(left|right)Object>.*?</\\1Object>"), "");
      flat = std::regex_replace(flat, std::regex("<(left|right)Relations>.*?</\\1Relations>"), "");
      for (std::sregex_iterator it(flat.begin(), flat.end(), key), end; it != end; ++it)
        keys += (keys.empty() ? "" : ",") + (*it)[1].str();
      requests.push_back(keys);
    }
    return requests;
  }
  // The rep node that shows the PDM key along the path of keys from a root ("A/AB/B").
  QKTIRepNode_var Rep(const std::string& iPath) {
    CATListValCATBaseUnknown_var level;
    EXPECT_EQ(S_OK, m_spCont->GetRepRootNodes(&level, FALSE, TRUE));
    QKTIRepNode_var found;
    size_t start = 0;
    for (;;) {
      const size_t slash = iPath.find('/', start);
      const std::string key = iPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      found = NULL_var;
      for (int i = 1; i <= level.Size() && !found; i++) {
        QKTIRepNode_var spRep(level[i]);
        CATUnicodeString usKey;
        if (!!spRep && SUCCEEDED(spRep->GetPdmNodeKey(&usKey)) && usKey.StdString() == key) found = spRep;
      }
      EXPECT_TRUE(!!found) << key << " in " << iPath;
      if (!found || slash == std::string::npos) return found;
      level.RemoveAll();
      EXPECT_EQ(S_OK, found->GetDirectChildren(&level));
      start = slash + 1;
    }
  }
  bool InGraph(const char* iKey) {
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    return SUCCEEDED(m_spGraph->GetPdmNodeByKey(iKey, &spNode, &bFound)) && bFound && !!spNode;
  }
  // The PDM keys of the clipboard's roots.
  std::string Clipboard() {
    CATListValCATBaseUnknown_var Extracted;
    const HRESULT hr = QKTGlobVarsUtil::GetExtractedRepNodes(&Extracted);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    std::string keys;
    for (int i = 1; i <= Extracted.Size(); i++) {
      CATUnicodeString usKey;
      EXPECT_EQ(QKTIRepNode_var(Extracted[i])->GetPdmNodeKey(&usKey), S_OK);
      keys += (i > 1 ? "," : "") + usKey.StdString();
    }
    return keys;
  }
  static std::vector<std::string> TakeBoxes() {
    std::vector<std::string> titles = TSTShownBoxTitles();
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    return titles;
  }
  static CATListValCATBaseUnknown_var List(std::initializer_list<CATBaseUnknown_var> iItems) {
    CATListValCATBaseUnknown_var list;
    for (const CATBaseUnknown_var& item : iItems) list.Append(item);
    return list;
  }

  TempFolder m_Folder;
  std::string m_SchemaMore;  // further schema classes of a derived fixture
  pdmserver::PdmServer m_Server;
  QKTICommunicationServices_var m_spComm;
  CATIDOMDocument_var m_spSessionDoc;
  QKTIPdmNodeCont_var m_spGraph;
  QKTIRepNodeCont_var m_spCont;
  CATICutAndPastable_var m_spCP;
  QKTRepTreeUtil::CreateRelationDelivery m_PreviousDelivery = nullptr;
};

}  // namespace

// The one clipboard format, the operations that do nothing, and the boundaries.
TEST_F(EditDocTest, FormatsAndBoundaries) {
  Start();
  const CATFormat* pRepNode = CATFormat::GetRegisteredFormat("QKTRepNode");
  for (const CATListPtrCATFormat& formats :
       {m_spCP->ListExtractFormats(nullptr), m_spCP->ListPasteFormats(NULL_var), m_spCP->ListLinkFormats(NULL_var),
        m_spCP->ListRemoveFormats(nullptr)}) {
    ASSERT_EQ(formats.Size(), 1);
    EXPECT_EQ(formats[1], pRepNode);
  }
  EXPECT_EQ(m_spCP->Create(NULL_var, pRepNode), 0);
  EXPECT_EQ(m_spCP->Update(NULL_var, pRepNode), 0);
  EXPECT_EQ(m_spCP->Link(NULL_var, nullptr, pRepNode).Size(), 0);

  CATListValCATBaseUnknown_var boundary;
  EXPECT_EQ(m_spCP->BoundaryExtract(boundary, nullptr, pRepNode), 0);
  const CATListValCATBaseUnknown_var objects = List({Rep("A"), CATBaseUnknown_var(m_spGraph), Rep("A/AB/B")});
  EXPECT_EQ(m_spCP->BoundaryExtract(boundary, &objects, pRepNode), 2);  // the graph copies nothing
  ASSERT_EQ(boundary.Size(), 2);
  EXPECT_TRUE(boundary[2] == objects[3]);
  boundary.RemoveAll();
  EXPECT_EQ(m_spCP->BoundaryRemove(boundary, nullptr, pRepNode), 0);
  EXPECT_EQ(m_spCP->BoundaryRemove(boundary, &objects, pRepNode), 3);
  EXPECT_EQ(boundary.Size(), 3);
}

// Copy: the clipboard holds each copied PDM object once; a relation alone is refused (1010).
TEST_F(EditDocTest, CopyPutsTheObjectsOnTheClipboard) {
  Start();
  struct Case {
    const char* name;
    std::vector<const char*> paths;
    const char* result;  // the path of the rep node returned, "" for none
    const char* clipboard;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"one object", {"A/AB/B"}, "A/AB/B", "B", {}},
      {"one relation", {"A/AB"}, "", "", {"Error 1010"}},
      {"three with a relation", {"A", "A/AB", "A/AB/B"}, "A", "A,B", {}},
      {"two rep nodes of one object", {"A/AB/B", "A/AB/B"}, "A/AB/B", "B", {}},
      {"nothing", {}, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CATListValCATBaseUnknown_var objects;
    for (const char* path : c.paths) objects.Append(Rep(path));
    TakeBoxes();
    const CATBaseUnknown_var spResult = m_spCP->Extract(objects, nullptr);
    if (*c.result) {
      EXPECT_TRUE(spResult == CATBaseUnknown_var(Rep(c.result)));
    } else {
      EXPECT_TRUE(!spResult);
    }
    EXPECT_EQ(Clipboard(), c.clipboard);
    EXPECT_EQ(TakeBoxes(), c.boxes);
  }
}

// Paste onto one rep node asks the create-relation dialog once, the target on the left; two
// targets or two copied objects are refused (1028); into a PDM window the clipboard's objects
// become further roots.
TEST_F(EditDocTest, PasteAsksForOneRelationOrAddsRoots) {
  Start();
  CATListValCATBaseUnknown_var copied = List({Rep("A/AB/B")});
  const CATBaseUnknown_var spCopy = m_spCP->Extract(copied, nullptr);
  ASSERT_TRUE(!!spCopy);
  const CATListValCATBaseUnknown_var onC = List({Rep("A/AC/C")});
  EXPECT_EQ(m_spCP->Paste(spCopy, &onC, nullptr).Size(), 0);
  EXPECT_EQ(tstseams::Count("CreateRelationDialog"), 1);
  EXPECT_EQ(g_Delivered, std::vector<std::string>{"C>B"});
  QKTCreateRelationDialog* pHeld = nullptr;
  ASSERT_EQ(Global()->GetCreateRelationDialogPtr(&pHeld), S_OK);
  EXPECT_EQ(g_pDeliveredTo, pHeld);
  EXPECT_TRUE(TakeBoxes().empty());

  const CATListValCATBaseUnknown_var two = List({Rep("A/AC/C"), Rep("A")});
  EXPECT_EQ(m_spCP->Paste(spCopy, &two, nullptr).Size(), 0);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Error 1028"});
  CATListValCATBaseUnknown_var both = List({Rep("A/AB/B"), Rep("A/AC/C")});
  (void)m_spCP->Extract(both, nullptr);
  EXPECT_EQ(m_spCP->Paste(spCopy, &onC, nullptr).Size(), 0);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"Error 1028"});
  EXPECT_EQ(g_Delivered.size(), 1u);
  EXPECT_EQ(m_spCP->Paste(spCopy, nullptr, nullptr).Size(), 0);  // an internal error: no box
  EXPECT_TRUE(TakeBoxes().empty());

  // Into the current PDM window: B and C join A as roots.
  CATFrmLayout::CreateLayout();
  CATFrmEditor* pEditor = new CATFrmEditor(nullptr);
  TSTEditPdmWindow* pWindow = new TSTEditPdmWindow(pEditor, "PDM 1");
  CATFrmLayout::GetCurrentLayout()->AddWindow(pWindow);
  pWindow->Release();
  pEditor->Release();
  TSTEditPdmWindow::s_spCont = m_spCont;
  const CATListValCATBaseUnknown_var none;
  EXPECT_EQ(m_spCP->Paste(spCopy, &none, nullptr).Size(), 0);
  CATListValCATBaseUnknown_var roots;
  ASSERT_EQ(m_spCont->GetRepRootNodes(&roots, FALSE, TRUE), S_OK);
  std::vector<std::string> keys;
  for (int i = 1; i <= roots.Size(); i++) {
    CATUnicodeString usKey;
    EXPECT_EQ(QKTIRepNode_var(roots[i])->GetPdmNodeKey(&usKey), S_OK);
    keys.push_back(usKey.StdString());
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(TakeBoxes().empty());
}

// Deleting one node: confirmed by its display string; no sends nothing, yes a one-node delete;
// a part used in a structure is kept with 1146 and nothing is asked. Only what the PDM deleted
// counts as removed.
TEST_F(EditDocTest, DeleteOneNode) {
  Start();
  AnswerDelete("<objectToDelete>A</objectToDelete>");
  struct Case {
    const char* name;
    const char* path;
    int answer;  // 0: no question expected
    std::vector<std::string> requests;
    std::vector<std::string> boxes;  // a part of each box's title, in order
    int removed;                     // what the container answers: what the PDM deleted
  };
  const Case cases[] = {
      {"declined", "A", 4, {}, {"Delete"}, 0},
      {"a part used in a structure", "A/AB/B", 0, {}, {"1146"}, 0},
      {"a relation", "A/AB", 4, {}, {"Delete relation uses (AB)"}, 0},
      {"confirmed", "A", 3, {"A"}, {"Delete"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeBoxes();
    m_Server.ClearReceived();
    if (c.answer) CATDialogDriver::QueueAnswer(c.answer);
    CATListValCATBaseUnknown_var boundary = List({Rep(c.path)});
    EXPECT_EQ(m_spCP->Remove(boundary, nullptr), c.removed);
    EXPECT_EQ(DeleteRequests(), c.requests);
    // A used part is kept because a structure of the PDM holds it, whatever is open in CATIA.
    if (c.answer == 0) {
      ASSERT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
      EXPECT_EQ(CATDialogDriver::GetShownBoxes()[0].message.StdString(),
                "\"PN-B\" is used as a part in a structure of the PDM and was not deleted.");
    }
    std::vector<std::string> boxes = TakeBoxes();
    ASSERT_EQ(boxes.size(), c.boxes.size());
    for (size_t i = 0; i < boxes.size(); i++) EXPECT_NE(boxes[i].find(c.boxes[i]), std::string::npos) << boxes[i];
  }
  EXPECT_FALSE(InGraph("A"));
  EXPECT_TRUE(InGraph("B"));
}

// Deleting several nodes: one confirmation for the list, relations before objects; used parts
// stay out with 1146 each in the information list (C by its description: it has no part
// number); the count is what was sent.
TEST_F(EditDocTest, DeleteSeveralNodes) {
  Start();
  AnswerDelete("<relationToDelete>AB</relationToDelete><objectToDelete>A</objectToDelete>");
  CATDialogDriver::QueueAnswer(3);
  CATListValCATBaseUnknown_var boundary =
      List({Rep("A"), Rep("A/AB/B"), Rep("A/AB"), Rep("A/AC/C"), Rep("A")});
  EXPECT_EQ(m_spCP->Remove(boundary, nullptr), 2);
  EXPECT_EQ(DeleteRequests(), std::vector<std::string>{"AB,A"});
  EXPECT_FALSE(InGraph("A"));
  EXPECT_FALSE(InGraph("AB"));
  EXPECT_TRUE(InGraph("B"));
  std::string all;
  for (const std::string& line : Printout(HeldDialog())) all += line + "\n";
  EXPECT_NE(all.find("PN-B"), std::string::npos) << all;
  EXPECT_NE(all.find("\"C\""), std::string::npos) << all;
  const std::vector<std::string> boxes = TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Delete relations and objects");
}

// A confirmed delete that the service refuses: one node or a list, the graph and the rep trees
// stay as they were, nothing counts as removed, and the service's reason is shown once, in the
// information list.
TEST_F(EditDocTest, ADeleteTheServiceRefusesChangesNothing) {
  Start();
  AnswerLinesRead();
  pdmserver::PdmRule refused;
  refused.operation = "invoke";
  refused.function = "delete";
  refused.faultString = "locked by someone else";
  m_Server.AddRule(refused);
  struct Case {
    const char* name;
    std::vector<const char*> paths;
    std::string request;
  };
  const Case cases[] = {
      {"one relation", {"A/AB"}, "AB"},
      {"two relations", {"A/AB", "A/AC"}, "AB,AC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TakeBoxes();
    m_Server.ClearReceived();
    CATDialogDriver::QueueAnswer(3);
    CATListValCATBaseUnknown_var boundary;
    for (const char* path : c.paths) boundary.Append(CATBaseUnknown_var(Rep(path)));
    EXPECT_EQ(m_spCP->Remove(boundary, nullptr), 0);
    EXPECT_EQ(DeleteRequests(), std::vector<std::string>{c.request});
    for (const char* key : {"A", "AB", "B", "AC", "C"}) EXPECT_TRUE(InGraph(key)) << key;
    CATListValCATBaseUnknown_var Children;
    ASSERT_EQ(Rep("A")->GetDirectChildren(&Children), S_OK);
    std::string keys;
    for (int i = 1; i <= Children.Size(); i++) keys += (i > 1 ? "," : "") + KeyOf(QKTIRepNode_var(Children[i]));
    EXPECT_EQ(keys, "AB,AC");
    // The question is the only box: the refusal is reported in the information list, shown.
    EXPECT_EQ(TakeBoxes().size(), 1u);
    ASSERT_NE(HeldDialog(), nullptr);
    EXPECT_EQ(HeldDialog()->GetVisibility(), 2UL);
    std::string all;
    for (const std::string& line : Printout(HeldDialog())) all += line + "\n";
    EXPECT_NE(all.find("locked by someone else"), std::string::npos) << all;
    (void)QKTUserInterfaceUtil::EmptyInfoListDialog();
  }
}

// Matrix: relations without edit right stay out of the confirmation and the request and are
// named in the information list; nothing left: no box, nothing sent.
TEST_F(EditDocTest, MatrixLeavesOutRelationsWithoutEditRight) {
  Start("Matrix");
  AnswerDelete("<relationToDelete>AB</relationToDelete>");
  CATDialogDriver::QueueAnswer(3);
  CATListValCATBaseUnknown_var boundary = List({Rep("A/AB"), Rep("A/AC")});
  EXPECT_EQ(m_spCP->Remove(boundary, nullptr), 1);
  EXPECT_EQ(DeleteRequests(), std::vector<std::string>{"AB"});
  const std::vector<std::string> lines = Printout(HeldDialog());
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_NE(all.find("AC"), std::string::npos) << all;
  TakeBoxes();
  m_Server.ClearReceived();
  CATListValCATBaseUnknown_var onlyLocked = List({Rep("A/AC"), Rep("A/AC")});
  EXPECT_EQ(m_spCP->Remove(onlyLocked, nullptr), 0);
  EXPECT_TRUE(DeleteRequests().empty());
}

// Without the delete right nothing is asked or sent, and 1122 is in the information list.
TEST_F(EditDocTest, NoDeleteRight) {
  Start("Aras", "false");
  CATListValCATBaseUnknown_var boundary = List({Rep("A")});
  EXPECT_EQ(m_spCP->Remove(boundary, nullptr), 0);
  EXPECT_TRUE(DeleteRequests().empty());
  const std::vector<std::string> lines = Printout(HeldDialog());
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_NE(all.find("not allowed to delete"), std::string::npos) << all;
}

// The Edit statements of a session script on a PDM window of a PDM document: the host reaches
// the document's root rep-node container and picks nodes by their display strings.
TEST_F(EditDocTest, EditStatementsOnAPdmWindow) {
  Start();
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(CATDocumentServices::New("QKTDoc", pDoc), S_OK);
  CATInit_var spInit(pDoc);
  ASSERT_TRUE(!!spInit);
  CATBaseUnknown* pRoot = spInit->GetRootContainer("QKTIRepNodeCont");
  ASSERT_NE(pRoot, nullptr);
  (void)m_spCont->Cleanup();
  m_spCont = pRoot;
  pRoot->Release();
  m_spCP = m_spCont;
  Merge(tst::Resp(""));  // the next answer takes the new document's placeholder root out
  ASSERT_EQ(m_spCont->SetPdmNodesToConsider(ALL_NODES), S_OK);  // A came with an earlier answer
  HRESULT hr = m_spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"), nullptr,
                                           nullptr, TRUE);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATFrmLayout::CreateLayout();
  TSTEditPdmWindow* pWindow = new TSTEditPdmWindow(CATFrmEditor::GetEditorOf(pDoc), "PDM 1");
  CATFrmLayout::GetCurrentLayout()->AddWindow(pWindow);
  pWindow->Release();
  TSTEditPdmWindow::s_spCont = m_spCont;
  pWindow->GetNavigBox()->AddRoot(CATBaseUnknown_var(Rep("A")));
  AnswerDelete("<objectToDelete>A</objectToDelete>");

  std::ostringstream transcript;
  CATDialogDriver::QueueAnswer(3);  // yes to the confirmation of the delete
  const int result = CATDlgScriptRunner::Run(
      "pick \"A/uses (AB)/B\"\ncopy\npaste \"A/uses (AC)/C\"\npick A\ndelete\n", ".", false, transcript);
  EXPECT_EQ(result, 0) << transcript.str();
  EXPECT_EQ(g_Delivered, std::vector<std::string>{"C>B"});
  EXPECT_EQ(DeleteRequests(), std::vector<std::string>{"A"});
  EXPECT_NE(transcript.str().find("removed 1"), std::string::npos) << transcript.str();
  EXPECT_FALSE(InGraph("A"));
  CATFrmClearClipboard();
}

// Removing one PDM node through the PDM: a refused request merges nothing; an answered one
// takes the node out of the graph and the rep trees, and the information list is shown when
// it holds anything.
TEST_F(EditDocTest, RemovePdmNodeDeletesOnTheServerAndRefreshesTheTrees) {
  Start();
  pdmserver::PdmRule refused;
  refused.operation = "invoke";
  refused.function = "delete";
  refused.times = 1;
  refused.faultString = "locked by someone else";
  m_Server.AddRule(refused);
  AnswerDelete("<relationToDelete>AC</relationToDelete><objectToDelete>C</objectToDelete>");
  QKTIPdmNode_var spC;
  unsigned char bFound = 0;
  ASSERT_EQ(m_spGraph->GetPdmNodeByKey("C", &spC, &bFound), S_OK);
  ASSERT_TRUE(bFound && !!spC);
  struct Case {
    const char* name;
    bool removed;
    const char* children;  // of A's rep node after the call
  };
  for (const Case& c : {Case{"refused by the server", false, "AB,AC"}, Case{"answered", true, "AB"}}) {
    SCOPED_TRACE(c.name);
    m_Server.ClearReceived();
    TakeBoxes();
    ASSERT_EQ(Global()->AddInformationToInfoListDialog("asked to delete C"), S_OK);
    HRESULT hr = QKTUserInterfaceUtil::RemovePdmNode(&spC);
    EXPECT_EQ(SUCCEEDED(hr), c.removed) << AttachedMessage(hr);
    CATError::CATCleanLastError();
    EXPECT_EQ(DeleteRequests(), std::vector<std::string>{"C"});
    EXPECT_EQ(InGraph("C"), !c.removed);
    EXPECT_EQ(InGraph("AC"), !c.removed);
    CATListValCATBaseUnknown_var Children;
    ASSERT_EQ(Rep("A")->GetDirectChildren(&Children), S_OK);
    std::string keys;
    for (int i = 1; i <= Children.Size(); i++) keys += (i > 1 ? "," : "") + KeyOf(QKTIRepNode_var(Children[i]));
    EXPECT_EQ(keys, c.children);
    if (c.removed) {
      ASSERT_NE(HeldDialog(), nullptr);
      EXPECT_EQ(HeldDialog()->GetVisibility(), 2UL) << "what the delete reported is shown";
    }
    (void)QKTUserInterfaceUtil::EmptyInfoListDialog();
  }
  m_Server.ClearReceived();
  EXPECT_TRUE(FAILED(QKTUserInterfaceUtil::RemovePdmNode(nullptr)));
  CATError::CATCleanLastError();
  EXPECT_TRUE(DeleteRequests().empty());
}

namespace {

// The create-relation dialog itself behind the paste: a second part-to-part class makes two
// classes apply between parts; notes take no relation from a model.
class CreateRelationDialogTest : public EditDocTest {
 protected:
  CreateRelationDialogTest() {
    m_SchemaMore =
        "<relation name=\"PartAlt\" displayName=\"NLS_Uses\" icon=\"pa.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
        "<description><descAttribute name=\"Key\"/></description>"
        "<leftToRightRelationship name=\"alternative\"/><leftObject name=\"Part\"/><rightObject name=\"Part\"/>"
        "</relation>";
  }
  void SetUp() override {
    EditDocTest::SetUp();
    QKTCreateRelationDialog::RegisterWithApplicationServices();
  }
  // Logs in with or without the second part-to-part class; a model M joins the graph.
  void StartWith(bool ibTwoPartClasses) {
    if (!ibTwoPartClasses) m_SchemaMore.clear();
    Start();
    Merge(tst::Resp(O("M", "Model", V("QktIsEditAllowed", "true"))));
    // The paste reads the target's relations of the class first: the PDM holds none.
    pdmserver::PdmRule lines;
    lines.operation = "expand";
    lines.returnText = "<response><function name=\"expand\"></function></response>";
    m_Server.AddRule(lines);
    const HRESULT hr = m_spCont->UpdateAllRepTrees(TRUE, FALSE, QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"),
                                                   nullptr, nullptr, TRUE);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // The service answers a createRelation with this relation between the keys.
  void AnswerCreate(const std::string& iClass, const std::string& iKey, const std::string& iLeft,
                    const std::string& iRight) {
    pdmserver::PdmRule rule;
    rule.operation = "invoke";
    rule.function = "createRelation";
    rule.returnText = "<response><function name=\"createRelation\">" + tst::R(iKey, iClass, iLeft, iRight) +
                      "</function></response>";
    m_Server.AddRule(rule);
  }
  // "CLASS LEFT>RIGHT" of every createRelation the service received.
  std::vector<std::string> CreateRequests() const {
    std::vector<std::string> requests;
    static const std::regex fields(
        "<a name=\"Class\">([^<]*)</a>.*?<a name=\"Left\">([^<]*)</a>.*?<a name=\"Right\">([^<]*)</a>");
    for (const pdmserver::PdmReceivedRequest& request : m_Server.Received()) {
      const std::string body = request.Part("request").value_or("");
      if (body.find("createRelation") == std::string::npos) continue;
      std::smatch match;
      requests.push_back(std::regex_search(body, match, fields)
                             ? match[1].str() + " " + match[2].str() + ">" + match[3].str()
                             : std::string("?"));
    }
    return requests;
  }
  // Pastes the rep node at iSource onto the one at iTarget, as the paste of a PDM window does.
  void Paste(const std::string& iTarget, const std::string& iSource) {
    const HRESULT hr = QKTRepTreeUtil::SendCreateRelationNotification(Rep(iTarget), Rep(iSource), NULL_var);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // The create-relation dialog alive, shown or not (null when there is none).
  static QKTCreateRelationDialog* Alive() {
    for (CATDlgDialog* pDialog : CATDlgDialog::GetDialogs())
      if (pDialog->GetName() == "QKTCreateRelationDialog") return dynamic_cast<QKTCreateRelationDialog*>(pDialog);
    return nullptr;
  }
  static std::string ListLines(QKTCreateRelationDialog* ipDialog) {
    CATDlgSelectorList* pList =
        ipDialog ? dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(ipDialog, "QKTCreateRelationDialog"))
                 : nullptr;
    std::string lines;
    for (int i = 0; pList && i < pList->GetLineCount(); i++) {
      CATUnicodeString usLine;
      pList->GetLine(usLine, i);
      lines += (i ? "|" : "") + usLine.StdString();
    }
    return lines;
  }
};

}  // namespace

namespace {

struct PasteRow {
  const char* name;
  bool twoPartClasses;
  const char* target;
  const char* source;
  std::vector<std::string> boxes;
  std::vector<std::string> requests;
  const char* listShown;  // the lines of the dialog left open, "" when none is shown
};

// A row is named by its name in test output (its raw bytes hold padding).
void PrintTo(const PasteRow& iRow, std::ostream* ioStream) { *ioStream << iRow.name; }

class CreateRelationPasteTest : public CreateRelationDialogTest, public ::testing::WithParamInterface<PasteRow> {};

}  // namespace

// A paste reaches the dialog: no applicable class (1012), exactly one (created without the list),
// several (the list, nothing sent until a line is chosen), a part onto itself (1101).
TEST_P(CreateRelationPasteTest, PasteCreatesTheRelationThatApplies) {
  const PasteRow& r = GetParam();
  StartWith(r.twoPartClasses);
  AnswerCreate("PartStruct", "CB", "C", "B");
  Paste(r.target, r.source);
  CATDialogDriver::EndEvent();
  EXPECT_EQ(TakeBoxes(), r.boxes);
  EXPECT_EQ(CreateRequests(), r.requests);
  QKTCreateRelationDialog* pShown =
      dynamic_cast<QKTCreateRelationDialog*>(CATDialogDriver::FindDialog("QKTCreateRelationDialog"));
  EXPECT_EQ(ListLines(pShown), r.listShown);
  // A created relation and a refused choice end the dialog; a refused pair keeps it, hidden.
  EXPECT_EQ(Alive() != nullptr, r.listShown[0] != 0 || r.boxes == std::vector<std::string>{"Error 1012"});
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, CreateRelationPasteTest,
    ::testing::Values(PasteRow{"NoClassFromAModel", true, "M", "A/AB/B", {"Error 1012"}, {}, ""},
                      PasteRow{"OneClass", false, "A/AC/C", "A/AB/B", {}, {"PartStruct C>B"}, ""},
                      PasteRow{"TwoClasses", true, "A/AC/C", "A/AB/B", {}, {}, "Part BOM|Uses"},
                      PasteRow{"OntoItself", false, "A/AB/B", "A/AB/B", {"Error 1101"}, {}, ""}),
    [](const ::testing::TestParamInfo<PasteRow>& iInfo) { return std::string(iInfo.param.name); });

// With the list shown: a deselection does nothing; the chosen line creates its class, after
// which the dialog is gone and the next paste makes a new one.
TEST_F(CreateRelationDialogTest, TheChosenLineIsCreatedAndADeselectionDoesNothing) {
  StartWith(true);
  AnswerCreate("PartAlt", "CB2", "C", "B");
  Paste("A/AC/C", "A/AB/B");
  CATDialogDriver::EndEvent();
  CATDialog* pDialog = CATDialogDriver::FindDialog("QKTCreateRelationDialog");
  ASSERT_NE(pDialog, nullptr);
  CATDlgSelectorList* pList =
      dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(pDialog, "QKTCreateRelationDialog"));
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->SelectRows({}), 1);
  CATDialogDriver::EndEvent();
  EXPECT_TRUE(CreateRequests().empty());
  EXPECT_NE(CATDialogDriver::FindDialog("QKTCreateRelationDialog"), nullptr);

  EXPECT_EQ(pList->SelectRows({1}), 1);
  CATDialogDriver::EndEvent();
  EXPECT_EQ(CreateRequests(), std::vector<std::string>{"PartAlt C>B"});
  EXPECT_EQ(Alive(), nullptr);
  EXPECT_TRUE(TakeBoxes().empty());
  QKTCreateRelationDialog* pNew = nullptr;
  ASSERT_EQ(Global()->GetCreateRelationDialogPtr(&pNew), S_OK);
  EXPECT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->GetVisibility(), CATDlgHide);  // built, not shown before a paste
}

// A failed creation is reported once and ends the dialog, which the holder forgets; Cancel ends
// it the same way without a word.
TEST_F(CreateRelationDialogTest, AFailureOrCancelEndsTheDialog) {
  StartWith(true);
  pdmserver::PdmRule refuse;
  refuse.operation = "invoke";
  refuse.function = "createRelation";
  refuse.returnText = "<response><status success=\"false\"/><message type=\"error\">refused</message></response>";
  m_Server.AddRule(refuse);
  Paste("A/AC/C", "A/AB/B");
  CATDialogDriver::EndEvent();
  CATDialog* pDialog = CATDialogDriver::FindDialog("QKTCreateRelationDialog");
  ASSERT_NE(pDialog, nullptr);
  CATDlgSelectorList* pList =
      dynamic_cast<CATDlgSelectorList*>(CATDialogDriver::FindWidget(pDialog, "QKTCreateRelationDialog"));
  ASSERT_NE(pList, nullptr);
  EXPECT_EQ(pList->SelectRows({0}), 1);
  CATDialogDriver::EndEvent();
  EXPECT_EQ(CreateRequests(), std::vector<std::string>{"PartStruct C>B"});
  EXPECT_EQ(Alive(), nullptr);
  const std::vector<std::string> shown = TakeBoxes();
  const bool infoListShown = HeldDialog() && HeldDialog()->GetVisibility() == CATDlgShow;
  EXPECT_EQ(shown.size() + (infoListShown ? 1u : 0u), 1u);  // one report, box or list

  Paste("A/AC/C", "A/AB/B");
  CATDialogDriver::EndEvent();
  pDialog = CATDialogDriver::FindDialog("QKTCreateRelationDialog");
  ASSERT_NE(pDialog, nullptr);
  EXPECT_EQ(static_cast<CATDlgDialog*>(pDialog)->PressButton(CATDlgDialog::Close), 1);
  CATDialogDriver::EndEvent();
  EXPECT_EQ(Alive(), nullptr);
  EXPECT_TRUE(TakeBoxes().empty());
}
