// A download, an upload and a server's answer merged into the PDM graph, against the loopback
// PDM service, walked through every failure of the SOAP send and receive and of the file
// layer: a failed step leaves a readable error, the exchange map, the node and the graph as
// they were, and no temporary file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "QKTChangeGate.h"
#include "CATApplicationFrame.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIProduct.h"
#include "PdmServer.h"
#include "QKTCommSessionData.h"
#include "QKTCommUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmGraphText.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTSchemaManager.h"
#include "QKTXmlUtil.h"
#include "TSTCommGlobal.h"
#include "TSTFaultLoop.h"

namespace {

using pdmserver::PdmAttachment;
using pdmserver::PdmRule;

// Each test gets its own loopback server, schema file, exchange map folder and logged-in session.
// A test then hands a TSTFaultLoop the operation to run and a text of the visible state. The
// folder under m_Root is the one the loops watch, so whatever an operation leaves in the exchange
// map lies within it.
class CommFaultLoop : public QKTProcessTest {
 protected:
  void SetUp() override {
    std::string error;
    // The server starts first because the schema text takes its port from m_Server.Port(). An
    // ASSERT that fails in SetUp skips the test body, but TearDown still runs.
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    // Uploaded files go to a temporary folder of their own, apart from m_Root, so that files the
    // server stores do not count as leftovers of the client in the watched folder.
    m_Server.SetUploadFolder(m_Uploads.Path());
    // With the classes of a small assembly structure, for the graph (they follow the forms).
    std::string schema = CommTestSchema(m_Server.Port());
    // The classes go in just before the closing tag. The text from CommTestSchema must contain
    // that tag: without it find returns npos and insert throws std::out_of_range.
    schema.insert(schema.find("</QKTSchema>"),
                  "<object name=\"Part\" displayName=\"Part\" icon=\"p.bmp\"/>"
                  "<object name=\"Assembly\" displayName=\"Assembly\" icon=\"a.bmp\"/>"
                  "<relation name=\"BOM\" displayName=\"BOM\" icon=\"b.bmp\" createAllowed=\"true\" expandAllowed=\"true\">"
                  "<leftObject name=\"Assembly\"/><rightObject name=\"Part\"/></relation>");
    WriteTextFile(m_SchemaFolder.File("QKTSchema.xml"), schema);
    SetEnv("QKT_SCHEMA_FILE", m_SchemaFolder.File("QKTSchema.xml"));
    // The exchange map lies below m_Root, so watching m_Root covers it as well.
    m_ExMap = m_Root.Path() + "/exmap";
    ASSERT_EQ(::mkdir(m_ExMap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMap);
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    const HRESULT hrLogin = QKTCommSessionData::SetSessionLoginInformation(
        "anna", "secret", "<request><a name=\"Password\">secret</a></request>", "Aras", "en");
    ASSERT_EQ(hrLogin, S_OK) << AttachedMessage(hrLogin);
    CATApplicationFrame::CreateFrame();
    ASSERT_EQ(QKTCommUtil::GetCommComponent(&m_spComm), S_OK);
    // The rule must be known to the server before Login() is called below, since the login is
    // answered from it.
    PdmRule login;
    login.operation = "login";
    login.returnText = "<response><status success=\"true\"/></response>";
    login.sessionId = "S-1";
    m_Server.AddRule(login);
    const HRESULT hr = m_spComm->Login();
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  // This also runs after a SetUp that stopped halfway, when m_spComm may still be null and the
  // lists empty. The handles are dropped before the process state is reset and the frame deleted.
  void TearDown() override {
    m_Server.Stop();
    m_spComm = QKTICommunicationServices_var();
    m_Nodes.clear();
    m_Docs.clear();
    // The bound component goes before the frame.
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }

  // A PDM file node of the model library with its CATIA file name.
  CATBaseUnknown_var FileNode(const std::string& iKey, const std::string& iFileName) {
    CATBaseUnknown_var spNode;
    CATIDOMDocument_var spDoc;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    const HRESULT hr = TSTMakeCommFileNode(iKey, iFileName, "", &spNode, &spDoc);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    // The fixture holds the document and the node until TearDown, so both outlive the test body. A
    // second call with the same key adds another pair and replaces nothing.
    m_Docs.push_back(spDoc);
    m_Nodes.push_back(spNode);
    return spNode;
  }
  // The result and bFound are ignored: an attribute that is missing is not told apart from one
  // with an empty value, which is enough for comparing states.
  static std::string Downloaded(const CATBaseUnknown_var& ispNode) {
    QKTIPdmNode_var spPdm(ispNode);
    CATUnicodeString usValue;
    unsigned char bFound = 0;
    (void)spPdm->GetQktInfoAttr("QktDownloaded", &usValue, 0, &bFound, 1);
    return usValue.ConvertToChar();
  }
  std::string ExMap() const {
    // One line per entry: a folder as its name with the trailing slash, a file as name=content,
    // for example "part.CATPart=the version the user has". With the content in the text, a file
    // that was cut short or overwritten shows up as well as one added or removed.
    std::string text;
    for (const std::string& name : TSTListFolderTree(m_ExMap))
      text += name + (name.back() == '/' ? std::string() : "=" + ReadTextFile(m_ExMap + "/" + name)) + "\n";
    return text;
  }

  pdmserver::PdmServer m_Server;
  TempFolder m_Root;
  TempFolder m_SchemaFolder;
  TempFolder m_Uploads;
  std::string m_ExMap;
  QKTICommunicationServices_var m_spComm;
  std::vector<CATBaseUnknown_var> m_Nodes;
  std::vector<CATIDOMDocument_var> m_Docs;
};

// The target already holds a file of the user, so a failed download has something to destroy: its
// old content is part of the visible state. Only the run that succeeds may replace it with the
// 200000 bytes of the server.
TEST_F(CommFaultLoop, DownloadOverTheUsersFile) {
  const std::string source = m_Root.Path() + "/server-file.bin";
  // The source also lies in the watched folder, but outside the exchange map, so ExMap() does not
  // list it.
  ASSERT_TRUE(WriteTextFile(source, std::string(200000, 'n')));
  PdmRule rule;
  rule.operation = "download";
  rule.returnText = "<response><function name=\"download\"/></response>";
  PdmAttachment attachment;
  attachment.file = source;
  rule.attachments.push_back(attachment);
  m_Server.AddRule(rule);
  const std::string target = m_ExMap + "/part.CATPart";
  ASSERT_TRUE(WriteTextFile(target, "the version the user has"));
  CATBaseUnknown_var spNode;
  TSTFaultLoop loop;
  // A fresh node from prepare carries no download mark of an earlier run. The lambdas capture
  // spNode by reference, so operation and visibleState use the node made last.
  loop.prepare = [&] { spNode = FileNode("F-1", "part.CATPart"); };
  loop.operation = [&] { return m_spComm->Download(target.c_str(), spNode, 0, "", ""); };
  loop.visibleState = [&] { return "downloaded=" + Downloaded(spNode) + "\n" + ExMap(); };
  loop.watchedFolders = {m_Root.Path()};
  const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
  EXPECT_TRUE(result.succeeded);
  // Without these two checks the test could pass although the loop never reached a fault of the
  // send or the receive.
  EXPECT_TRUE(result.Met(CATFaultSoapSend));
  EXPECT_TRUE(result.Met(CATFaultSoapReceive));
  EXPECT_EQ(ReadTextFile(target), std::string(200000, 'n'));
  EXPECT_EQ(Downloaded(spNode), "true");
}

TEST_F(CommFaultLoop, UploadOfAFile) {
  PdmRule rule;
  rule.operation = "upload";
  rule.returnText = "<response><function name=\"upload\"/></response>";
  m_Server.AddRule(rule);
  const std::string local = m_ExMap + "/drawing.CATDrawing";
  ASSERT_TRUE(WriteTextFile(local, std::string(20000, 'u')));
  CATBaseUnknown_var spNode = FileNode("F-2", "drawing.CATDrawing");
  TSTFaultLoop loop;
  // A named object lives to the end of the test and so spans the whole loop; a temporary would be
  // gone at the semicolon.
  QKTChangeGate::ReadMade read({"upload"});  // as after the read of an update
  loop.operation = [&] { return m_spComm->Upload(local.c_str(), spNode); };
  loop.visibleState = [&] { return ExMap(); };
  loop.watchedFolders = {m_Root.Path()};
  const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
  EXPECT_TRUE(result.succeeded);
  EXPECT_TRUE(result.Met(CATFaultSoapSend));
  EXPECT_TRUE(result.Met(CATFaultSoapReceive));
  // The server may have recorded several requests, some without data or cut short by a fault. One
  // with the full 20000 bytes proves that the file arrived, which the result of the call alone
  // does not.
  bool arrived = false;
  for (const auto& r : m_Server.Received())
    if (r.data.has_value() && r.data->size == 20000u) arrived = true;
  EXPECT_TRUE(arrived);
}

// An object or a relation of an answer, in the attributes of the schema above.
std::string O(const std::string& iKey, const std::string& iClass, const std::string& iInfo = "") {
  // The parts are joined without escaping, since iInfo is itself markup made by V. Keys and
  // classes must therefore be free of XML special characters.
  return "<o><a name=\"key\">" + iKey + "</a><a name=\"class\">" + iClass +
         "</a><a name=\"QktInfo\" type=\"GenericNameValueList\">" + iInfo + "</a></o>";
}
std::string V(const std::string& iName, const std::string& iValue) {
  return "<v name=\"" + iName + "\">" + iValue + "</v>";
}
std::string R(const std::string& iKey, const std::string& iLeft, const std::string& iRight) {
  return "<r><a name=\"key\">" + iKey + "</a><a name=\"class\">BOM</a><a name=\"relation\">BOM</a><a name=\"left\">" + iLeft +
         "</a><a name=\"right\">" + iRight + "</a><a name=\"QktInfo\" type=\"GenericNameValueList\"/></r>";
}
std::string Answer(const std::string& iBody) {
  return "<response><function name=\"updatePdmFileData\">" + iBody + "</function></response>";
}

// The graph starts as A with P1 below it through R1. The answer adds P2 and R2, and the operation
// counts as done only when both the call and the merge succeed.
TEST_F(CommFaultLoop, AServersAnswerMergedIntoTheGraph) {
  CATBaseUnknown* pGraph = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
  QKTIPdmNodeCont_var spGraph(pGraph);
  // The handle holds a reference of its own, so the one from the instantiation is given back here.
  pGraph->Release();
  ASSERT_FALSE(!spGraph);
  CATUnicodeString usBase(Answer(O("A", "Assembly") + O("P1", "Part") + R("R1", "A", "P1")).c_str());
  CATIDOMDocument_var spBase;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usBase, &spBase, 0)));
  ASSERT_EQ(S_OK, spGraph->UpdatePdmGraph(spBase, nullptr, nullptr));
  PdmRule rule;
  rule.operation = "invoke";
  // R2 starts at A, which this answer does not contain: the relation can only be joined to the A
  // already in the graph.
  rule.returnText = Answer(O("P2", "Part") + R("R2", "A", "P2"));
  m_Server.AddRule(rule);
  CATListValCATBaseUnknown_var files, noNodes;
  files.Append(FileNode("F-3", "P2.CATPart"));
  auto Dump = [&] {
    CATUnicodeString usText;
    EXPECT_EQ(S_OK, QKTPdmGraphText(spGraph, &usText));
    return usText.StdString();
  };
  TSTFaultLoop loop;
  loop.operation = [&] {
    CATIDOMDocument_var spAnswer;
    HRESULT hr = m_spComm->UpdatePdmFileData(&files, CATListValCATUnicodeString(), noNodes,
                                             CATListValCATUnicodeString(), &spAnswer, "info", nullptr);
    // The result of the merge is returned too, so a failure there counts as a failed operation
    // just like one of the call.
    if (SUCCEEDED(hr)) hr = spGraph->UpdatePdmGraph(spAnswer, nullptr, nullptr);
    return hr;
  };
  loop.visibleState = [&] { return Dump() + ExMap(); };
  loop.watchedFolders = {m_Root.Path()};
  const std::string before = Dump();
  const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
  EXPECT_TRUE(result.succeeded);
  EXPECT_TRUE(result.Met(CATFaultSoapSend));
  EXPECT_TRUE(result.Met(CATFaultSoapReceive));
  // The loop looks at the failed runs; this shows that the successful one really changed the
  // graph.
  EXPECT_NE(Dump(), before);
  EXPECT_NE(Dump().find("r R2 (BOM)"), std::string::npos) << Dump();
  EXPECT_EQ(S_OK, spGraph->Cleanup());
}

// A node of the answer supersedes one that the session index links to its file: the link
// moves to the new node only when the answer is merged.
TEST_F(CommFaultLoop, AnAnswerThatReplacesAnItemOfTheSessionIndex) {
  CATUnicodeString usSession(
      "<response><function name=\"getQktSessionInformation\"><o><a name=\"CATPartType\">Part</a>"
      "<a name=\"CATProductType\">Assembly</a></o></function></response>");
  CATIDOMDocument_var spSessionDoc;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usSession, &spSessionDoc, 0)));
  CATIDOMElement_var spSessionObject;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spSessionDoc, &spSessionObject)));
  ASSERT_EQ(S_OK, QKTPdmSessionUtil::SetPdmSessionInfoNode(spSessionObject));
  CATUnicodeString usInfo;
  ASSERT_EQ(S_OK, QKTInfoUtil::GetPdmFileObjInfo(CATUnicodeString("P1.CATPart"), &usInfo));
  // P1 and later P1b carry this same file information, so both stand for one file, and usInfo is
  // also the key by which Visible looks up the link.
  const std::string fileInfo = V("CatiaFileName", "P1.CATPart") + V("QktPdmFileObjInfo", usInfo.StdString());

  CATBaseUnknown* pGraph = nullptr;
  ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
  QKTIPdmNodeCont_var spGraph(pGraph);
  pGraph->Release();
  ASSERT_FALSE(!spGraph);
  // The session's graph while the test runs.
  struct SessionGraph {
    // The destructor clears the static handle even when an ASSERT leaves the test early, so the
    // graph does not stay registered for the next test.
    explicit SessionGraph(const QKTIPdmNodeCont_var& ispGraph) { TSTGlobalOnFrame::s_spPdmNodeCont = ispGraph; }
    ~SessionGraph() { TSTGlobalOnFrame::s_spPdmNodeCont = QKTIPdmNodeCont_var(); }
  } sessionGraph(spGraph);
  CATUnicodeString usBase(Answer(O("A", "Assembly") + O("P1", "Part", fileInfo) + R("R1", "A", "P1")).c_str());
  CATIDOMDocument_var spBase;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usBase, &spBase, 0)));
  ASSERT_EQ(S_OK, spGraph->UpdatePdmGraph(spBase, nullptr, nullptr));
  QKTIPdmNode_var spP1;
  unsigned char bFound = 0;
  ASSERT_EQ(S_OK, spGraph->GetPdmNodeByKey("P1", &spP1, &bFound));
  CATIProduct_var spNoProduct;
  // P1 must already be in the graph, as the item is added to the session index through its node.
  HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(spP1, &spNoProduct, "", QKTIPdmNode_var());
  ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);

  PdmRule rule;
  rule.operation = "invoke";
  rule.returnText = Answer(O("P1b", "Part", fileInfo + V("QktSupersedes", "P1")));
  m_Server.AddRule(rule);
  CATListValCATBaseUnknown_var files, noNodes;
  files.Append(FileNode("F-4", "P1.CATPart"));
  // The graph and the key the session index links the file to.
  auto Visible = [&] {
    CATUnicodeString usText;
    EXPECT_EQ(S_OK, QKTPdmGraphText(spGraph, &usText));
    unsigned char bLinked = 0, bInGraph = 0;
    QKTIPdmNode_var spLinked;
    EXPECT_EQ(S_OK, g_QKTLoadManager.CheckPdmObjNameToFileLink(usInfo, &bLinked, &bInGraph, &spLinked));
    CATUnicodeString usKey;
    // With no linked node the key stays empty and the text reads "linked to " with nothing after
    // it, so a lost link changes the state too.
    if (!!spLinked) (void)QKTINodeAttributes_var(spLinked)->GetKey(&usKey);
    return usText.StdString() + "linked to " + usKey.StdString() + (bInGraph ? " in the graph" : "");
  };
  TSTFaultLoop loop;
  loop.operation = [&] {
    CATIDOMDocument_var spAnswer;
    HRESULT hrCall = m_spComm->UpdatePdmFileData(&files, CATListValCATUnicodeString(), noNodes,
                                                 CATListValCATUnicodeString(), &spAnswer, "info", nullptr);
    if (SUCCEEDED(hrCall)) hrCall = spGraph->UpdatePdmGraph(spAnswer, nullptr, nullptr);
    return hrCall;
  };
  loop.visibleState = Visible;
  loop.watchedFolders = {m_Root.Path()};
  // The link has to start at P1, or the move would prove nothing. The blank after the key keeps
  // this search from matching "linked to P1b in the graph".
  EXPECT_NE(Visible().find("linked to P1 in the graph"), std::string::npos) << Visible();
  const TSTFaultLoopResult result = TSTRunFaultLoop(loop);
  EXPECT_TRUE(result.succeeded);
  EXPECT_TRUE(result.Met(CATFaultSoapReceive));
  EXPECT_NE(Visible().find("linked to P1b in the graph"), std::string::npos) << Visible();
  EXPECT_EQ(S_OK, spGraph->Cleanup());
}

}  // namespace
