// PDM windows from end to end: responses shown through the session script's window statements
// against the registered window extensions, with the PDM graph of the application frame's
// double, and printed with `print window`.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDlgScriptRunner.h"
#include "CATCSO.h"
#include "CATCommand.h"
#include "CATDialogDriver.h"
#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATIDocumentEdit.h"
#include "CATIEditor.h"
#include "CATNavigBox.h"
#include "CATISO.h"
#include "CATDictionary.h"
#include "CATFrmWindow.h"
#include "QKTIBndBox.h"
#include "CATVisManager.h"
#include "CATIAlias.h"
#include "CATPSO.h"
#include "CATPathElement.h"
#include "CATSession.h"
#include "QKTDocUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphResponses.h"
#include "TSTPdmSession.h"
#include "TSTShownBoxes.h"

namespace {
namespace pdm_window_tests {

// Parts in a BOM structure, documents below them, and notes; display names from the demo
// schema's catalog. Further schema text (iMore) goes in front.
std::string Schema(const std::string& iMore = "") {
  tst::SchemaHead head = tst::StdSchemaHead();
  head.customization = "Demo";
  return tst::TestSchema(head, iMore + R"(
    <maximumDescriptionAttributeLength value="40"/>
    <sessionSettings><passwordEncryption name='none'/></sessionSettings>
    <partClasses><partClassName name="Part" canHaveSubParts="true"/></partClasses>
    <form name="Login"/>
    <object name="Part" displayName="NLS_Part" icon="part.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Model" displayName="NLS_CadDocument" icon="model.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Assembly" displayName="NLS_Assembly" icon="asm.bmp"><description><descAttribute name="Key"/></description></object>
    <object name="Note" displayName="NLS_Comment" icon="note.bmp"><description><descAttribute name="Key"/></description></object>
    <relation name="PartStruct" displayName="PS" icon="ps.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="uses"/><rightToLeftRelationship name="used in"/>
      <leftObject name="Part"/><rightObject name="Part"/>
    </relation>
    <relation name="PartDoc" displayName="PD" icon="pd.bmp" createAllowed="true" expandAllowed="true">
      <description><descAttribute name="Key"/></description>
      <leftToRightRelationship name="described by"/>
      <leftObject name="Part"/><rightObject name="Model|Assembly|Note"/>
    </relation>
)");
}

using tst::O;
using tst::R;
using tst::Resp;
using tst::V;

const std::string kEdit = V("QktIsEditAllowed", "true");
// A part whose CATIA part number is its key.
std::string P(const std::string& iKey) {
  return O(iKey, "Part", kEdit + V("CatiaPartNumber", iKey), tst::A("PartNo", iKey));
}

class PdmWindowTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_ExMap.Ok());
    SetEnv("QKT_XMAP", m_ExMap.Path());
    if (getenv("TST_TRACE")) SetEnv("QKT_DEBUG", getenv("TST_TRACE"));
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), Schema(m_SchemaMore)));
    SetEnv("QKT_SCHEMA_FILE", m_Folder.File("schema.xml"));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Demo");
    QKTDocUtil::s_DocIndex = 0;  // the PDM window documents of each test are numbered from 1
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    pGraph->Release();
    ASSERT_FALSE(!m_spGraph);
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
    CATSession* pSession = nullptr;
    ASSERT_EQ(Create_Session("test", pSession), S_OK);
    const std::vector<std::pair<std::string, std::string>> attrs = {{"UseBomPartStructure", "true"},
                                                                    {"BomPartStructRelType", "PartStruct"},
                                                                    {"CatiaDocStructRelType", "DocStruct"},
                                                                    {"CATProductType", "Assembly"},
                                                                    {"CATPartType", "Model"},
                                                                    {"catiaPartNumberAttribute", "PartNo"}};
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));
  }
  void TearDown() override {
    TSTGlobalOnFrame::s_Windows.clear();
    CATFrmLayout::DeleteLayout();
    (void)Delete_Session("test");  // always succeeds
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    m_spGraph = NULL_var;
  }
  // Writes a response file into the test's folder.
  void Response(const std::string& iName, const std::string& iBody) {
    ASSERT_TRUE(WriteTextFile(m_Folder.File(iName), Resp(iBody)));
  }
  // Runs the script in the test's folder; the transcript.
  std::string Run(const std::string& iScript, int iExpectedResult = 0) {
    std::ostringstream transcript;
    EXPECT_EQ(CATDlgScriptRunner::Run(iScript, m_Folder.Path(), true, transcript), iExpectedResult) << transcript.str();
    return transcript.str();
  }

  // The first root of the current PDM window.
  static QKTIRepNode_var FirstRoot() {
    CATFrmNavigGraphicWindow* pWindow =
        dynamic_cast<CATFrmNavigGraphicWindow*>(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow());
    EXPECT_NE(pWindow, nullptr);
    if (!pWindow) return NULL_var;
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(pWindow->GetNavigBox()->GetAllRoots());
    EXPECT_TRUE(pRoots && pRoots->Size() >= 1);
    if (!pRoots || pRoots->Size() < 1) return NULL_var;
    return QKTIRepNode_var((*pRoots)[1]);
  }
  static CATIDOMDocument_var Parsed(const std::string& iBody) {
    CATUnicodeString usXml(Resp(iBody).c_str());
    CATIDOMDocument_var spDoc;
    EXPECT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK) << iBody;
    return spDoc;
  }
  // The titles of the message boxes shown so far, taken away.
  static std::vector<std::string> TakeBoxTitles() {
    std::vector<std::string> titles = TSTShownBoxTitles();
    CATDialogDriver::Reset();
    return titles;
  }

  std::string m_SchemaMore;  // set by a derived fixture's constructor
  TempFolder m_ExMap;
  TempFolder m_Folder;
  TSTFrameScope m_Frame;
  QKTIPdmNodeCont_var m_spGraph;
  CATIDOMDocument_var m_spSessionDoc;
};

// Logs the user in (the session's login information), or out for "".
void Login(const char* iUser) {
  if (!*iUser) {
    ASSERT_EQ(QKTPdmSessionUtil::ClearSessionLoginInformation(), S_OK);
    return;
  }
  const HRESULT hr = QKTPdmSessionUtil::SetSessionLoginInformation(iUser, "pw", "<login/>", "Aras", "en");
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
}

// The windows of the layout by title, current one marked "*".
std::string Titles() {
  std::string text;
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  if (!pLayout) return text;
  const CATListPtrCATFrmWindow windows = pLayout->GetWindowList();
  for (int i = 1; i <= windows.Size(); ++i)
    text += (i > 1 ? "|" : "") + windows[i]->GetBaseName().StdString() + (windows[i] == pLayout->GetCurrentWindow() ? "*" : "");
  return text;
}

// The printouts of a transcript (what follows each "> print" line up to the next statement).
std::string Printouts(const std::string& iTranscript) {
  std::istringstream in(iTranscript);
  std::string line, text;
  bool printing = false;
  while (std::getline(in, line)) {
    if (line.compare(0, 2, "> ") == 0) {
      printing = line.compare(0, 8, "> print ") == 0;
      continue;
    }
    if (printing) text += line + "\n";
  }
  return text;
}

TEST_F(PdmWindowTest, AResponseOpensAPdmWindowDocumentWhenNoWindowIsOpen) {
  Response("r1.xml", P("T") + P("M") + R("TM", "PartStruct", "T", "M", kEdit));
  const std::string transcript = Run("show-response r1.xml\nprint window\n");
  EXPECT_EQ(Printouts(transcript),
            "window \"T\" document \"1.QKTDoc\" current visible background 0.00 0.01 0.01\n"
            "T\n");
  // The document's first window was made and closed again: one PDM window is open and listed.
  EXPECT_EQ(Titles(), "T*");
  ASSERT_EQ(TSTGlobalOnFrame::s_Windows.size(), 1u);
  CATFrmWindow* pListed = nullptr;
  ASSERT_EQ(TSTGlobalOnFrame::s_Windows[0]->GetFrmWindowPtr(&pListed), S_OK);
  EXPECT_EQ(pListed, CATFrmLayout::GetCurrentLayout()->GetCurrentWindow());
  EXPECT_EQ(TSTGlobalOnFrame::Count("AddQktFrmWindowToList"), 1);
}

TEST_F(PdmWindowTest, TitlesFollowTheRootsAndTheLoggedInUser) {
  struct Row {
    const char* what;
    std::string response;
    const char* user;
    const char* title;
  } rows[] = {
      {"one root: its display string", P("T"), "", "T"},
      {"one root, logged in", P("T"), "alice", "T (logged in as alice)"},
      {"roots of one class: the class once", P("T") + P("U"), "", "Part"},
      {"classes beyond three are cut", P("T") + O("A", "Assembly", kEdit) + O("N", "Note", kEdit) + O("D", "Model", kEdit),
       "bob", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Login(row.user);
    Response("r.xml", row.response);
    const std::string printout = Printouts(Run("show-response r.xml new\nprint window\n"));
    const std::string header = printout.substr(0, printout.find('\n'));
    if (*row.title) {
      EXPECT_EQ(header, "window \"" + std::string(row.title) + "\" document \"" +
                            CATFrmLayout::GetCurrentLayout()->GetCurrentWindow()->GetEditor()->GetDocument()->DisplayName().StdString() +
                            "\" current visible background 0.00 0.01 0.01");
    } else {
      // Four classes in the box's order: three of them, then ", ...".
      const std::string title = CATFrmLayout::GetCurrentLayout()->GetCurrentWindow()->GetBaseName().StdString();
      EXPECT_EQ(std::count(title.begin(), title.end(), ','), 3) << title;
      EXPECT_NE(title.find(", ... (logged in as bob)"), std::string::npos) << title;
    }
  }
}

TEST_F(PdmWindowTest, ActivationRenewsEveryPdmWindowAndClosingCleansUpOnlyItsOwn) {
  Response("r1.xml", P("T"));
  Response("r2.xml", P("U"));
  Run("show-response r1.xml\nshow-response r2.xml new\n");
  EXPECT_EQ(Titles(), "T|U*");
  ASSERT_EQ(TSTGlobalOnFrame::s_Windows.size(), 2u);
  // A login changes no title until a window is activated: then every PDM window renews it.
  Login("alice");
  EXPECT_EQ(Titles(), "T|U*");
  Run("switch-window T\n");
  EXPECT_EQ(Titles(), "T (logged in as alice)*|U (logged in as alice)");

  // Closing U: its window leaves the list and its container is emptied; T stays as it was.
  QKTIQktFrmWindow_var spU = TSTGlobalOnFrame::s_Windows[1];
  QKTIRepNodeCont_var spUCont;
  ASSERT_EQ(spU->GetRepNodeContainer(&spUCont), S_OK);
  Run("close-window \"U (logged in as alice)\"\n");
  EXPECT_EQ(Titles(), "T (logged in as alice)*");
  ASSERT_EQ(TSTGlobalOnFrame::s_Windows.size(), 1u);
  CATFrmWindow* pT = nullptr;
  ASSERT_EQ(TSTGlobalOnFrame::s_Windows[0]->GetFrmWindowPtr(&pT), S_OK);
  EXPECT_EQ(pT->GetBaseName().StdString(), "T (logged in as alice)");
  EXPECT_GE(TSTGlobalOnFrame::Count("RemoveQktFrmWindowFromList"), 1);
  QKTIRepNodeCont_var spGone;
  EXPECT_TRUE(FAILED(spU->GetRepNodeContainer(&spGone)));
  CATListValCATBaseUnknown_var UReps;
  ASSERT_EQ(spUCont->GetAllRepNodes(&UReps), S_OK);
  EXPECT_EQ(UReps.Size(), 0);
  // The inert extension keeps its last title and follows no activation any more.
  CATUnicodeString usTitle;
  ASSERT_EQ(spU->GetWindowTitle(&usTitle), S_OK);
  EXPECT_EQ(usTitle.StdString(), "U (logged in as alice)");
  EXPECT_EQ(Printouts(Run("print window\n")),
            "window \"T (logged in as alice)\" document \"1.QKTDoc\" current visible background 0.00 0.01 0.01\nT\n");
}

TEST_F(PdmWindowTest, AHiddenCurrentWindowIsShownAndReusedAMinimizedOneIsLeftAlone) {
  Response("r1.xml", P("T"));
  Response("r2.xml", P("U"));
  Response("r3.xml", P("V"));
  Run("show-response r1.xml\n");
  CATFrmWindow* pFirst = CATFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  pFirst->SetVisibility(CATDlgHide);
  EXPECT_EQ(Printouts(Run("print window\n")),
            "window \"T\" document \"1.QKTDoc\" current hidden background 0.00 0.01 0.01\nT\n");
  // The response goes into the hidden window, which is shown: U joins T as a root.
  Run("show-response r2.xml\n");
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow(), pFirst);
  EXPECT_EQ(pFirst->GetVisibility(), CATDlgShow);
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetWindowList().Size(), 1);
  EXPECT_EQ(Printouts(Run("print window\n")),
            "window \"Part\" document \"1.QKTDoc\" current visible background 0.00 0.01 0.01\nT\nU\n");

  // Minimized: a new window shows the result; the minimized one keeps its roots.
  pFirst->SetRectDimensions(0, 0, 0, 0);
  EXPECT_NE(Printouts(Run("print window\n")).find(" current minimized "), std::string::npos);
  Run("show-response r3.xml\n");
  EXPECT_EQ(Titles(), "Part|V*");
  EXPECT_EQ(Printouts(Run("print window Part\n")),
            "window \"Part\" document \"1.QKTDoc\" not-current minimized background 0.00 0.01 0.01\nT\nU\n");
}

TEST_F(PdmWindowTest, WindowStatementsRefuseWhatTheyCannotDo) {
  Response("r1.xml", P("T"));
  ASSERT_TRUE(WriteTextFile(m_Folder.File("broken.xml"), "<response><function"));
  struct Row {
    const char* script;
    const char* reason;
  } rows[] = {
      {"print window\n", "there is no current window"},
      {"switch-window Nowhere\n", "no window is open"},
      {"show-response missing.xml\n", "cannot be read"},
      {"show-response broken.xml\n", "cannot be read"},
      {"show-response r1.xml again\n", "takes \"new\""},
      {"show-response r1.xml\nclose-window Nowhere\n", "no window is titled \"Nowhere\""},
      {"print window Nowhere\n", "no window is titled \"Nowhere\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    const std::string transcript = Run(row.script, 1);
    EXPECT_NE(transcript.find(row.reason), std::string::npos) << transcript;
  }
}

TEST_F(PdmWindowTest, DocumentsOpenThroughTheRegisteredWindowSides) {
  // A CATIA file: the window it opens in answers QKTIPsnFrmWindow with itself.
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("A.CATPart"),
                            "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"A\"/></Document>"));
  CATIEditor_var spEditor;
  QKTIPsnFrmWindow_var spPsnWindow;
  HRESULT hr = QKTDocUtil::OpenDocumentInNewWindow(m_ExMap.File("A.CATPart").c_str(), &spEditor, &spPsnWindow, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_TRUE(!!spPsnWindow);
  CATFrmWindow* pCatiaWindow = nullptr;
  ASSERT_EQ(spPsnWindow->GetFrmWindowPtr(&pCatiaWindow), S_OK);
  EXPECT_EQ(pCatiaWindow, CATFrmLayout::GetCurrentLayout()->GetCurrentWindow());
  // The same window asked again reaches the same extension.
  EXPECT_EQ(QKTIPsnFrmWindow_var(pCatiaWindow).GetPointer(), spPsnWindow.GetPointer());

  // A new PDM window document: the window made by the document's editing side is the current
  // one, bound, initialised and listed once; the CATIA window is made current again through
  // its PDM side.
  QKTIQktFrmWindow_var spQktWindow;
  hr = QKTDocUtil::CreateNewQktDocument(&spQktWindow, nullptr);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_TRUE(!!spQktWindow);
  CATFrmWindow* pPdmWindow = nullptr;
  ASSERT_EQ(spQktWindow->GetFrmWindowPtr(&pPdmWindow), S_OK);
  EXPECT_EQ(pPdmWindow, CATFrmLayout::GetCurrentLayout()->GetCurrentWindow());
  EXPECT_NE(dynamic_cast<CATFrmNavigGraphicWindow*>(pPdmWindow), nullptr);
  EXPECT_EQ(TSTGlobalOnFrame::s_Windows.size(), 1u);
  QKTIRepNodeCont_var spCont;
  EXPECT_EQ(spQktWindow->GetRepNodeContainer(&spCont), S_OK);
  EXPECT_EQ(spPsnWindow->SetAsCurrentWindow(), S_OK);
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow(), pCatiaWindow);
  // The new document's window has no root: its title is empty.
  EXPECT_EQ(Titles(), "A.CATPart*|");
}

// The PDM window document's editing side: the selection sets emptied when its editor becomes
// active (the interactive set kept while bounding boxes are supported), its active object, and
// a default window made on an editor without compass.
TEST_F(PdmWindowTest, TheDocumentsEditingSideEmptiesSelectionsAndMakesItsWindow) {
  Response("r1.xml", P("T"));
  Run("show-response r1.xml\n");
  CATFrmWindow* pPdmWindow = CATFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  CATFrmEditor* pEditor = pPdmWindow->GetEditor();
  CATDocument* pDoc = pEditor->GetDocument();
  CATIDocumentEdit_var spEdit(pDoc);
  ASSERT_TRUE(!!spEdit);
  // A CATIA window beside it.
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("A.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"A\"/></Document>"));
  ASSERT_EQ(QKTDocUtil::OpenDocumentInNewWindow(m_ExMap.File("A.CATPart").c_str(), nullptr, nullptr, 0), S_OK);
  CATFrmWindow* pCatiaWindow = CATFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  ASSERT_NE(pCatiaWindow, pPdmWindow);

  struct Row {
    const char* value;  // of QKT_BNDBOX_SUPPORT, null: unset
    bool viaLayout;     // the layout activates the editor, else the test calls Activate
    int iso;            // what stays in the interactive set
  } rows[] = {{"ON", true, 1}, {"ON", false, 1}, {"on", true, 0}, {"YES", false, 0}, {nullptr, true, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.value ? row.value : "unset") + (row.viaLayout ? " layout" : " direct"));
    SetEnv("QKT_BNDBOX_SUPPORT", row.value);
    ASSERT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(row.viaLayout ? pCatiaWindow : pPdmWindow));
    CATPathElement* pMark = new CATPathElement(pDoc);
    pEditor->GetCSO()->AddElement(pMark);
    pEditor->GetISO()->AddElement(pMark);
    pEditor->GetPSO()->AddElement(pMark);
    pMark->Release();
    if (row.viaLayout) {
      ASSERT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pPdmWindow));
    } else {
      spEdit->Activate();
    }
    EXPECT_EQ(pEditor->GetCSO()->GetSize(), 0);
    EXPECT_EQ(pEditor->GetISO()->GetSize(), row.iso);
    EXPECT_EQ(pEditor->GetPSO()->GetSize(), 0);
    pEditor->GetISO()->Empty();
  }
  // With a CATIA window current the PDM document's activation empties nothing.
  ASSERT_TRUE(CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pCatiaWindow));
  CATPathElement* pMark = new CATPathElement(pDoc);
  pEditor->GetCSO()->AddElement(pMark);
  pMark->Release();
  spEdit->Activate();
  EXPECT_EQ(pEditor->GetCSO()->GetSize(), 1);
  spEdit->Deactivate();
  EXPECT_EQ(spEdit->MemoryDraw(), 0);

  // The active object is the first root alone, however often it is asked for.
  const CATPathElement first = spEdit->GetActiveObject();
  const CATPathElement second = spEdit->GetActiveObject();
  ASSERT_EQ(first.GetSize(), 1);
  ASSERT_EQ(second.GetSize(), 1);
  EXPECT_EQ(first[0], second[0]);

  // An editor without compass: the window is made but neither current nor bound; no box.
  EXPECT_EQ(spEdit->CreateDefaultWindow(nullptr), nullptr);
  pEditor->RemoveCompass();
  CATFrmWindow* pMade = spEdit->CreateDefaultWindow(pEditor);
  ASSERT_NE(pMade, nullptr);
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow(), pCatiaWindow);
  QKTIRepNodeCont_var spCont;
  EXPECT_THAT(QKTIQktFrmWindow_var(pMade)->GetRepNodeContainer(&spCont), IsPlainFailure());
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
  pMade->Release();  // the layout holds it
}

// A PDM window updated from a response file of the exchange map: only the file's name counts,
// and a name that is no plain file name is refused before anything is merged.
TEST_F(PdmWindowTest, AnUpdateMergesAResponseFileOfTheExchangeMap) {
  Response("r1.xml", P("T"));
  Run("show-response r1.xml\n");
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("answer.xml"), Resp(P("U"))));
  QKTIQktFrmWindow_var spSide(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow());
  ASSERT_TRUE(!!spSide);
  struct Row {
    const char* name;
    bool merged;
  } rows[] = {{"..", false}, {"", true}, {"elsewhere/answer.xml", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const HRESULT hr = spSide->Update(1, 0, row.name);
    EXPECT_EQ(SUCCEEDED(hr), row.merged) << AttachedMessage(hr);
    CATError::CATCleanLastError();
  }
  // The empty name merged nothing; the path's file name was taken from the exchange map.
  EXPECT_EQ(Printouts(Run("print window\n")),
            "window \"Part\" document \"1.QKTDoc\" current visible background 0.00 0.01 0.01\nT\nU\n");
}

// An expand of a shown node as the window prints it: children the new answer no longer holds
// go, the kept ones stay where they are and new ones follow them in the order of the answer.
TEST_F(PdmWindowTest, AnExpandDropsOldChildrenAndAddsNewOnesAfterTheKeptOnes) {
  Response("r1.xml", P("T"));
  Run("show-response r1.xml\n");
  CATFrmNavigGraphicWindow* pWindow =
      dynamic_cast<CATFrmNavigGraphicWindow*>(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow());
  ASSERT_NE(pWindow, nullptr);
  std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(pWindow->GetNavigBox()->GetAllRoots());
  ASSERT_TRUE(pRoots && pRoots->Size() == 1);
  QKTIRepNode_var spT((*pRoots)[1]);
  ASSERT_TRUE(!!spT);
  const auto Expand = [&](const std::string& iBody) {
    CATUnicodeString usXml(Resp(iBody).c_str());
    CATIDOMDocument_var spDoc;
    ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0), S_OK);
    const HRESULT hr =
        QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(spDoc, "PartStruct", "LEFT_TO_RIGHT", &spT, 0, nullptr, nullptr, 0);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  };
  Expand(P("T") + P("M") + P("O") + R("TM", "PartStruct", "T", "M", kEdit) + R("TO", "PartStruct", "T", "O", kEdit));
  const std::string first = Printouts(Run("print window\n"));
  Expand(P("T") + P("O") + P("N") + R("TO", "PartStruct", "T", "O", kEdit) + R("TN", "PartStruct", "T", "N", kEdit));
  const std::string second = Printouts(Run("print window\n"));
  const std::string header = "window \"T\" document \"1.QKTDoc\" current visible background 0.00 0.01 0.01\n";
  EXPECT_EQ(first, header + "T\n  uses (TM)\n    M\n  uses (TO)\n    O\n");
  EXPECT_EQ(second, header + "T\n  uses (TO)\n    O\n  uses (TN)\n    N\n");
}

// A failed expand leaves new node relations going to the end again: a later update of the
// node appends its new child behind the ones shown.
TEST_F(PdmWindowTest, AFailedExpandLeavesNewChildrenGoingToTheEnd) {
  Response("r1.xml", P("T"));
  Run("show-response r1.xml\n");
  QKTIRepNode_var spT = FirstRoot();
  ASSERT_TRUE(!!spT);
  HRESULT hr = QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(Parsed(P("T") + P("M") + R("TM", "PartStruct", "T", "M", kEdit)),
                                                              "PartStruct", "LEFT_TO_RIGHT", &spT, 0, nullptr, nullptr, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // A response of two functions: the merge fails within the expand.
  CATUnicodeString usTwoFunctions("<response><function name=\"a\"/><function name=\"b\"/></response>");
  CATIDOMDocument_var spTwoFunctions;
  ASSERT_EQ(QKTXmlUtil::GetDomDocumentFromXmlString(&usTwoFunctions, &spTwoFunctions, 0), S_OK);
  hr = QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(spTwoFunctions, "PartStruct", "LEFT_TO_RIGHT", &spT, 0, nullptr,
                                                      nullptr, 0);
  EXPECT_TRUE(FAILED(hr));
  CATError::CATCleanLastError();
  CATListValQKTNodeRelationInfo Relations;
  Relations.Append(QKTNodeRelationInfo("PartStruct", "LEFT_TO_RIGHT"));
  hr = QKTUserInterfaceUtil::UpdateQktNode(Parsed(P("T") + P("N") + R("TN", "PartStruct", "T", "N", kEdit)), &spT,
                                           Relations, 0, nullptr, nullptr, 0);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Printouts(Run("print window\n")),
            "window \"T\" document \"1.QKTDoc\" current visible background 0.00 0.01 0.01\n"
            "T\n  uses (TM)\n    M\n  uses (TN)\n    N\n");
}

// A saved context-create response shows its one new relation below the rep node; with none or
// two relations the response is merged all the same and the tree stays as it was.
TEST_F(PdmWindowTest, AContextCreationShowsItsOneNewRelationBelowTheNode) {
  Response("r1.xml", P("T"));
  Run("show-response r1.xml\n");
  QKTIRepNode_var spT = FirstRoot();
  ASSERT_TRUE(!!spT);
  struct Row {
    const char* what;
    std::string response;
    bool ok;
    const char* inGraph;  // a key the response brought
    const char* tree;
  } rows[] = {
      {"no relation", P("A"), false, "A", "T\n"},
      {"two relations", P("T") + P("B") + P("C") + R("TB", "PartStruct", "T", "B", kEdit) + R("TC", "PartStruct", "T", "C", kEdit),
       false, "TC", "T\n"},
      {"one relation", P("T") + P("N") + R("TN", "PartStruct", "T", "N", kEdit), true, "TN",
       // TB and TC came with an earlier answer: the window shows what the latest one brought.
       "T\n  uses (TN)\n    N\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(WriteTextFile(m_ExMap.File("QKTContextCreateItemResponse.xml"), Resp(row.response)));
    CATListValCATBaseUnknown_var Objects, Relations;
    const HRESULT hr = QKTUserInterfaceUtil::UpdateQktNodeAfterCtxCreation("QKTContextCreateItemResponse.xml", 0, &spT,
                                                                           &Objects, &Relations);
    EXPECT_EQ(SUCCEEDED(hr), row.ok) << AttachedMessage(hr);
    CATError::CATCleanLastError();
    QKTIPdmNode_var spNode;
    unsigned char bFound = 0;
    EXPECT_TRUE(SUCCEEDED(m_spGraph->GetPdmNodeByKey(row.inGraph, &spNode, &bFound)) && bFound) << "merged";
    const std::string printout = Printouts(Run("print window\n"));
    EXPECT_EQ(printout.substr(printout.find('\n') + 1), row.tree);
    EXPECT_EQ(access(m_ExMap.File("QKTContextCreateItemResponse.xml").c_str(), F_OK), 0) << "the caller removes the file";
  }
}

// Expanding the structure relation from left to right also shows the design-table relation
// when the server uses design tables; only the structure relation's old children can go.
TEST_F(PdmWindowTest, AnExpandOfTheStructureAddsTheDesignTableRelationWhenTheServerUsesIt) {
  struct Row {
    const char* use;  // "UseDesignTables"
    const char* direction;
    const char* afterFirst;  // "#" stands for the row's number, which every key ends with
    const char* afterSecond;
  } rows[] = {
      // New children follow the ones shown, relation after relation: the design-table relation,
      // updated last, comes after the structure; its child stays when the structure's is replaced.
      {"true", "LEFT_TO_RIGHT", "T#\n  uses (TM#)\n    M#\n  described by (TD#)\n    D#\n",
       "T#\n  described by (TD#)\n    D#\n  uses (TN#)\n    N#\n"},
      {"false", "LEFT_TO_RIGHT", "T#\n  uses (TM#)\n    M#\n", "T#\n  uses (TN#)\n    N#\n"},
      // From right to left T uses nothing: neither relation reaches a child.
      {"true", "RIGHT_TO_LEFT", "T#\n", "T#\n"},
  };
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.use) + " " + row.direction);
    const std::string n = std::to_string(++number);
    const auto Numbered = [&n](std::string iText) {
      for (size_t at = iText.find('#'); at != std::string::npos; at = iText.find('#', at)) iText.replace(at, 1, n);
      return iText;
    };
    const std::vector<std::pair<std::string, std::string>> attrs = {
        {"UseBomPartStructure", "true"}, {"BomPartStructRelType", "PartStruct"}, {"CatiaDocStructRelType", "DocStruct"},
        {"CATProductType", "Assembly"},  {"CATPartType", "Model"},               {"catiaPartNumberAttribute", "PartNo"},
        {"UseDesignTables", row.use},    {"CatiaDesignTableRelType", "PartDoc"}};
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));
    Response("r.xml", P("T" + n));
    Run("show-response r.xml new\n");
    QKTIRepNode_var spT = FirstRoot();
    ASSERT_TRUE(!!spT);
    const std::string first = P("T" + n) + P("M" + n) + O("D" + n, "Model", kEdit) +
                              R("TM" + n, "PartStruct", "T" + n, "M" + n, kEdit) +
                              R("TD" + n, "PartDoc", "T" + n, "D" + n, kEdit);
    const std::string second = P("T" + n) + P("N" + n) + R("TN" + n, "PartStruct", "T" + n, "N" + n, kEdit);
    std::vector<std::string> trees;
    for (const std::string& body : {first, second}) {
      const HRESULT hr = QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(Parsed(body), "PartStruct", row.direction, &spT,
                                                                        0, nullptr, nullptr, 0);
      EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
      const std::string printout = Printouts(Run("print window\n"));
      trees.push_back(printout.substr(printout.find('\n') + 1));
    }
    EXPECT_EQ(trees[0], Numbered(row.afterFirst));
    EXPECT_EQ(trees[1], Numbered(row.afterSecond));
  }
}

// The schema stops expansions one level down.
class PdmWindowLevelTest : public PdmWindowTest {
 protected:
  PdmWindowLevelTest() { m_SchemaMore = "<maxExpansionLevel value=\"1\"/>"; }
};

// An expand or a context creation that reaches the maximum level tells the user once, in one
// box, and succeeds with the tree built up to that level.
TEST_F(PdmWindowLevelTest, TheMaximumExpansionLevelIsShownOnceAndTheTreeStands) {
  Response("r1.xml", P("T"));
  Run("show-response r1.xml\n");
  QKTIRepNode_var spT = FirstRoot();
  ASSERT_TRUE(!!spT);
  TakeBoxTitles();
  const std::string header = "window \"T\" document \"1.QKTDoc\" current visible background 0.00 0.01 0.01\n";
  HRESULT hr = QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(
      Parsed(P("T") + P("M") + P("S") + R("TM", "PartStruct", "T", "M", kEdit) + R("MS", "PartStruct", "M", "S", kEdit)),
      "PartStruct", "LEFT_TO_RIGHT", &spT, 0, nullptr, nullptr, 0);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(TakeBoxTitles(), std::vector<std::string>{"Information 1014"});
  EXPECT_EQ(Printouts(Run("print window\n")), header + "T\n  uses (TM)\n    M\n");

  // A saved context-create response with the one new relation below T.
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("QKTContextCreateItemResponse.xml"),
                            Resp(P("T") + P("N") + R("TN", "PartStruct", "T", "N", kEdit))));
  CATListValCATBaseUnknown_var Objects, Relations;
  hr = QKTUserInterfaceUtil::UpdateQktNodeAfterCtxCreation("QKTContextCreateItemResponse.xml", 0, &spT, &Objects,
                                                           &Relations);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Relations.Size(), 1);
  EXPECT_EQ(TakeBoxTitles(), std::vector<std::string>{"Information 1014"});
  const std::string printout = Printouts(Run("print window\n"));
  EXPECT_NE(printout.find("  uses (TN)\n    N\n"), std::string::npos) << printout;
  EXPECT_TRUE(TakeBoxTitles().empty()) << "printing shows nothing again";
}

// `print graph` prints the session's PDM graph; `print exmap` the exchange map's files (sorted,
// folders indented, links not followed) and the download records with the local times masked.
TEST_F(PdmWindowTest, PrintsTheGraphAndTheExchangeMap) {
  Response("r1.xml", P("T") + P("M") + R("TM", "PartStruct", "T", "M", kEdit));
  const std::string graph = Printouts(Run("show-response r1.xml\nprint graph\n"));
  // The action indexes are the show command's; the structure is the response's.
  EXPECT_EQ(std::regex_replace(graph, std::regex(" #[0-9]+"), " #N"),
            "o T (Part) #N\n  r TM (PartStruct) #N\n    o M (Part) #N\n");

  const std::string records =
      "<root><file name=\"A-100.CATProduct\" lastModificationDate=\"2026-01-02 10:00\" "
      "localTimeStampAtDownload=\"1765700000\" localTimeStampAtLastPdmUpdate=\"1765700001\"/>"
      "<file name=\"P-300.CATPart\"/></root>";
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("QKTDownloadedFiles.xml"), records));
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("P-300.CATPart"), "12345"));
  ASSERT_EQ(::mkdir(m_ExMap.File("add-temp-1").c_str(), 0700), 0);
  ASSERT_TRUE(WriteTextFile(m_ExMap.File("add-temp-1/x.CATPart"), "abc"));
  ASSERT_EQ(::symlink("..", m_ExMap.File("outside").c_str()), 0);
  EXPECT_EQ(Printouts(Run("print exmap\n")),
            "exmap\n"
            "  P-300.CATPart 5\n"
            "  QKTDownloadedFiles.xml " + std::to_string(records.size()) + "\n"
            "  add-temp-1/\n"
            "    x.CATPart 3\n"
            "  outside (link)\n"
            "records\n"
            "  A-100.CATProduct pdm 2026-01-02 10:00 downloaded <time> updated <time>\n"
            "  P-300.CATPart pdm - downloaded - updated -\n");
}

// `print window` of a product window lists the bounding boxes of its interactive set: alias,
// marked or not, and the colour of the representation shown, which follows a change of the mark
// once the element is updated.
TEST_F(PdmWindowTest, PrintWindowListsTheBoxesOfAProductWindow) {
  CATFrmLayout* pLayout = CATFrmLayout::CreateLayout();
  CATFrmEditor* pEditor = new CATFrmEditor(nullptr);
  CATFrmWindow* pWindow = new CATFrmWindow(pEditor, "Product1");
  pLayout->AddWindow(pWindow);
  CATBaseUnknown_var boxes[2];
  const char* const aliases[2] = {"P-100", "P-200"};
  for (int i = 0; i < 2; ++i) {
    CATBaseUnknown* pBox = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTBndBox", IID_CATBaseUnknown, reinterpret_cast<void**>(&pBox)));
    boxes[i] = pBox;
    pBox->Release();
    CATIAlias_var(boxes[i])->SetAlias(aliases[i]);
    pEditor->GetISO()->AddElement(boxes[i]);
  }
  ASSERT_EQ(S_OK, QKTIBndBox_var(boxes[1])->SetMarked(1));
  const std::string header = "window \"Product1\" document \"\" current visible background 0.20 0.20 0.40\n";
  EXPECT_EQ(Printouts(Run("print window\n")),
            header + "box \"P-100\" unmarked colour 244\nbox \"P-200\" marked colour 245\n");
  // A changed mark shows once its element is updated.
  ASSERT_EQ(S_OK, QKTIBndBox_var(boxes[0])->SetMarked(1));
  EXPECT_EQ(Printouts(Run("print window\n")),
            header + "box \"P-100\" marked colour 244\nbox \"P-200\" marked colour 245\n");
  EXPECT_TRUE(pEditor->GetISO()->UpdateElement(boxes[0]));
  EXPECT_EQ(Printouts(Run("print window\n")),
            header + "box \"P-100\" marked colour 245\nbox \"P-200\" marked colour 245\n");
  CATVisManager::Reset();
  pEditor->GetISO()->Empty();
  pWindow->DeleteWindow();
  pWindow->Release();
  pEditor->Release();
}

// Mark and UnMark of the selected boxes: a box selected alone or at the end of a path changes its
// mark and is shown in its new colour; a selected object that is no box, and a box not selected,
// stay as they are.
TEST_F(PdmWindowTest, MarkAndUnMarkChangeTheSelectedBoxes) {
  CATFrmLayout* pLayout = CATFrmLayout::CreateLayout();
  CATFrmEditor* pEditor = new CATFrmEditor(nullptr);
  CATFrmWindow* pWindow = new CATFrmWindow(pEditor, "Product1");
  pLayout->AddWindow(pWindow);
  CATBaseUnknown_var boxes[3];
  const char* const aliases[3] = {"P-100", "P-200", "P-300"};
  for (int i = 0; i < 3; ++i) {
    CATBaseUnknown* pBox = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTBndBox", IID_CATBaseUnknown, reinterpret_cast<void**>(&pBox)));
    boxes[i] = pBox;
    pBox->Release();
    CATIAlias_var(boxes[i])->SetAlias(aliases[i]);
    pEditor->GetISO()->AddElement(boxes[i]);
  }
  CATPathElement* pPath = new CATPathElement(boxes[1]);
  // Runs the command of the class on the selection: P-100 alone, P-200 at the end of a path, and
  // an object that is no box.
  auto run = [&](const char* iCommandClass) {
    CATCSO* pCSO = pEditor->GetCSO();
    pCSO->Empty();
    pCSO->AddElement(boxes[0]);
    pCSO->AddElement(pPath);
    pCSO->AddElement(m_spGraph);
    CATBaseUnknown* pCmd = CATCreateCommandByName(iCommandClass, nullptr);
    ASSERT_NE(pCmd, nullptr) << iCommandClass;
    CATCommand::ProcessEndOfEvent();
    pCSO->Empty();
  };
  const std::string header = "window \"Product1\" document \"\" current visible background 0.20 0.20 0.40\n";
  run("QKTMarkBndBoxCmd");
  EXPECT_EQ(Printouts(Run("print window\n")), header + "box \"P-100\" marked colour 245\nbox \"P-200\" marked colour 245\n"
                                                          "box \"P-300\" unmarked colour 244\n");
  run("QKTMarkBndBoxCmd");  // marked again: stays marked
  run("QKTUnMarkBndBoxCmd");
  EXPECT_EQ(Printouts(Run("print window\n")), header + "box \"P-100\" unmarked colour 244\nbox \"P-200\" unmarked colour 244\n"
                                                          "box \"P-300\" unmarked colour 244\n");
  pPath->Release();
  CATVisManager::Reset();
  pEditor->GetISO()->Empty();
  pWindow->DeleteWindow();
  pWindow->Release();
  pEditor->Release();
}

}  // namespace pdm_window_tests
}  // namespace
