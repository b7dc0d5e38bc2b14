// CATIA files opened in windows and new PDM windows, on real stand-in files in a temporary
// exchange map, with the interactive session of the host and scripted answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgNotify.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATIEditor.h"
#include "CATSession.h"
#include "FileTestSupport.h"
#include "QKTDocUtil.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTInfoUtil.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTProcessTest.h"
#include "QKTLoadManager.h"
#include "RepTreeTestSupport.h"
#include "TSTLoadManagerDoubles.h"
#include "TSTGlobalOnFrame.h"

namespace {
namespace doc_util_window_tests {

using qkt_file_test::Exists;
using qkt_file_test::ExchangeMap;

const char* const kPart = "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"A\"/></Document>";

class DocWindowTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    ASSERT_TRUE(WriteTextFile(X("A.CATPart"), kPart));
    // The PDM graph that PDM window documents show.
    CATBaseUnknown* pGraph = nullptr;
    ASSERT_EQ(S_OK, CATInstantiateComponent("QKTPdmNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pGraph)));
    m_spGraph = pGraph;
    pGraph->Release();
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spGraph;
  }
  void TearDown() override {
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty()) << "unexpected message box";
    EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0) << "a scripted answer was not used";
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    TSTGlobalOnFrame::s_Windows.clear();
    CATFrmLayout::DeleteLayout();
    (void)Delete_Session("test");  // always succeeds
    if (!!m_spGraph) {
      EXPECT_EQ(S_OK, m_spGraph->Cleanup());
    }
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
  }
  std::string X(const std::string& iName) const { return m_xmap.File(iName); }
  static CATFrmWindow* Current() {
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    return pLayout ? pLayout->GetCurrentWindow() : nullptr;
  }
  static int WindowCount() {
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    return pLayout ? pLayout->GetWindowList().Size() : 0;
  }
  // Opens the file in a window; the host locks a document it shows, once.
  CATDocument* OpenShown(const std::string& iPath) {
    CATIEditor_var spEditor;
    QKTIPsnFrmWindow_var spWindow;
    const HRESULT hr = QKTDocUtil::OpenDocumentInNewWindow(iPath.c_str(), &spEditor, &spWindow, 0);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (FAILED(hr)) return nullptr;
    CATDocument* pDoc = spEditor->GetEditor()->GetDocument();
    EXPECT_EQ(pDoc->GetLockCount(), 1);
    return pDoc;
  }

  ExchangeMap m_xmap;
  TempFolder m_other;
  TSTFrameScope m_frame;
  QKTIPdmNodeCont_var m_spGraph;
};

TEST_F(DocWindowTest, AFileOpensInANewCurrentWindow) {
  for (const unsigned char bReadOnly : {0, 1}) {
    SCOPED_TRACE(int(bReadOnly));
    CATIEditor_var spEditor;
    QKTIPsnFrmWindow_var spWindow;
    const HRESULT hr = QKTDocUtil::OpenDocumentInNewWindow(X("A.CATPart").c_str(), &spEditor, &spWindow, bReadOnly);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_TRUE(!!spEditor && !!spWindow);
    CATDocument* pDoc = spEditor->GetEditor()->GetDocument();
    EXPECT_EQ(pDoc->StorageName().StdString(), X("A.CATPart"));
    EXPECT_EQ(bool(pDoc->IsReadOnly()), bReadOnly == 1);
    CATFrmWindow* pWindow = nullptr;
    ASSERT_EQ(spWindow->GetFrmWindowPtr(&pWindow), S_OK);
    EXPECT_EQ(pWindow, Current());
    EXPECT_EQ(pWindow->GetEditor(), spEditor->GetEditor());
    // Taking the shown document out gives the host's lock back first.
    ASSERT_EQ(QKTDocUtil::RemoveDocumentFromSession(pDoc), S_OK);
  }
  // Outputs are optional.
  EXPECT_EQ(QKTDocUtil::OpenDocumentInNewWindow(X("A.CATPart").c_str(), nullptr, nullptr, 0), S_OK);
}

TEST_F(DocWindowTest, AFileThatCannotBeOpenedNamesItsFile) {
  ASSERT_TRUE(WriteTextFile(X("Broken.CATPart"), "<Document type=\"CATPart\"><Product"));
  for (const char* name : {"Missing.CATPart", "Broken.CATPart"}) {
    SCOPED_TRACE(name);
    CATIEditor_var spEditor;
    const HRESULT hr = QKTDocUtil::OpenDocumentInNewWindow(X(name).c_str(), &spEditor, nullptr, 0);
    EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileCannotBeOpened_1018"));
    EXPECT_EQ(AttachedParameter(hr), name);
    EXPECT_FALSE(!!spEditor);
  }
  EXPECT_EQ(WindowCount(), 0);
}

// A document of the same file name in the session: one row per case, with the answer to the
// question (0: none asked), whether the file is opened anew, and whether a window is added.
TEST_F(DocWindowTest, ADocumentOfTheSameNameInTheSession) {
  struct Row {
    const char* what;
    bool fromOtherFolder;
    bool changed;
    bool removable;   // the host lets the document go
    bool shown;       // it is shown in a window
    int answer;
    bool reopened;
    int newWindows;  // net: a document taken out of the session closes its window
  } rows[] = {
      {"unchanged, same file: opened anew", false, false, true, true, 0, true, 0},
      {"changed, the user lets it go", false, true, true, true, CATDlgNfyAnswerYes, true, 0},
      {"changed, the user keeps it: its window is shown", false, true, true, true, CATDlgNfyAnswerNo, false, 0},
      {"from another folder, the user keeps it", true, false, true, true, CATDlgNfyAnswerNo, false, 0},
      {"from another folder, the user lets it go", true, false, true, true, CATDlgNfyAnswerYes, true, 0},
      {"the host keeps it, shown: its window", false, false, false, true, 0, false, 0},
      // A document in no window holds no lock and, when no shown document uses it, leaves the
      // session like a shown one: the file is opened anew, in a window of its own.
      {"in no window and used by none: opened anew in a window", false, false, false, false, 0, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string path = row.fromOtherFolder ? m_other.File("A.CATPart") : X("A.CATPart");
    ASSERT_TRUE(WriteTextFile(path, kPart));
    CATDocument* pOld = nullptr;
    if (row.shown) {
      pOld = OpenShown(path);
    } else {
      ASSERT_EQ(CATDocumentServices::OpenDocument(path.c_str(), pOld), S_OK);
    }
    ASSERT_NE(pOld, nullptr);
    if (!row.removable && row.shown) {
      // Taking a document out of the session releases the host's lock of the shown document
      // first; a second lock is someone else's, so the host keeps the document. A document in
      // no window holds no lock of the host.
      ASSERT_EQ(CATLockDocument(*pOld), S_OK);
    }
    pOld->SetDirty(row.changed ? TRUE : FALSE);
    CATFrmWindow* pOldWindow = Current();
    // Another document becomes current, so that showing the old window is a change.
    ASSERT_TRUE(WriteTextFile(m_other.File("B.CATPart"), kPart));
    ASSERT_EQ(QKTDocUtil::OpenDocumentInNewWindow(m_other.File("B.CATPart").c_str(), nullptr, nullptr, 0), S_OK);
    const int windowsBefore = WindowCount();
    if (row.answer) CATDialogDriver::QueueAnswer(row.answer);
    const size_t boxes = CATDialogDriver::GetShownBoxes().size();

    CATIEditor_var spEditor;
    QKTIPsnFrmWindow_var spWindow;
    const HRESULT hr = QKTDocUtil::OpenDocumentInNewWindow(X("A.CATPart").c_str(), &spEditor, &spWindow, 0);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(row.answer ? 1u : 0u, CATDialogDriver::GetShownBoxes().size() - boxes);
    CATDocument* pNow = spEditor->GetEditor()->GetDocument();
    if (row.reopened) {
      EXPECT_EQ(pNow->StorageName().StdString(), X("A.CATPart"));
      EXPECT_FALSE(pNow->IsDirty());
    } else {
      EXPECT_EQ(pNow, pOld);
      EXPECT_EQ(bool(pNow->IsDirty()), row.changed);
    }
    EXPECT_EQ(WindowCount() - windowsBefore, row.newWindows);
    CATFrmWindow* pWindow = nullptr;
    ASSERT_EQ(spWindow->GetFrmWindowPtr(&pWindow), S_OK);
    EXPECT_EQ(pWindow, Current());
    EXPECT_EQ(pWindow->GetEditor()->GetDocument(), pNow);
    if (!row.reopened && row.shown) {
      EXPECT_EQ(pWindow, pOldWindow);
    }
    // One document of that name, whichever way.
    EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 2);
    (void)Delete_Session("test");  // the next row starts with an empty session
    CATFrmLayout::DeleteLayout();
  }
}

TEST_F(DocWindowTest, NewPdmWindowsComeFromNumberedPlaceholderFiles) {
  const int first = QKTDocUtil::s_DocIndex + 1;
  const std::string leftOver = X(std::to_string(first + 1) + ".QKTDoc");
  ASSERT_TRUE(WriteTextFile(leftOver, "old content of an earlier process"));
  QKTIQktFrmWindow_var spWindow;
  CATIEditor_var spEditor;
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const HRESULT hr = QKTDocUtil::CreateNewQktDocument(&spWindow, &spEditor);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    ASSERT_TRUE(!!spWindow && !!spEditor);
    EXPECT_EQ(QKTDocUtil::s_DocIndex, first + n);
    EXPECT_EQ(spEditor->GetEditor()->GetDocument()->GetType(), "QKTDoc");
    EXPECT_FALSE(Exists(X(std::to_string(first + n) + ".QKTDoc")));
    // The window the document's editing side made, bound to the document's container.
    CATFrmWindow* pWindow = nullptr;
    ASSERT_EQ(spWindow->GetFrmWindowPtr(&pWindow), S_OK);
    EXPECT_EQ(pWindow, Current());
    EXPECT_NE(dynamic_cast<CATFrmNavigGraphicWindow*>(pWindow), nullptr);
    QKTIRepNodeCont_var spCont;
    EXPECT_EQ(spWindow->GetRepNodeContainer(&spCont), S_OK);
    EXPECT_EQ(CATFrmEditor::GetCurrentEditor(), spEditor->GetEditor());
  }
  EXPECT_TRUE(QKTDocUtil::s_bFirstQktDocOpened);
  EXPECT_EQ(TSTGlobalOnFrame::Texts("AddQktFrmWindowToList").size(), 2u);
  ASSERT_EQ(TSTGlobalOnFrame::s_Windows.size(), 2u);
  // Only the two PDM window documents stay; the first one made and closed is gone.
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 2);

  // A failure after the number was taken still uses it up; its file stays.
  TSTGlobalOnFrame::s_Result = E_FAIL;
  EXPECT_TRUE(FAILED(QKTDocUtil::CreateNewQktDocument(nullptr, nullptr)));
  EXPECT_EQ(QKTDocUtil::s_DocIndex, first + 2);
  TSTGlobalOnFrame::s_Result = S_OK;
  EXPECT_EQ(QKTDocUtil::CreateNewQktDocument(nullptr, nullptr), S_OK);
  EXPECT_EQ(QKTDocUtil::s_DocIndex, first + 3);

  // A new session numbers from 1 again.
  QKTGlobVarsUtil::ResetProcessState();
  EXPECT_EQ(QKTDocUtil::s_DocIndex, 0);
  EXPECT_FALSE(QKTDocUtil::s_bFirstQktDocOpened);
}

TEST_F(DocWindowTest, WindowsAreToldApartByTheirDocuments) {
  ASSERT_TRUE(WriteTextFile(X("D.CATDrawing"), "<Document type=\"CATDrawing\"><Drawing/></Document>"));
  ASSERT_TRUE(WriteTextFile(X("M.model"), "<Document type=\"model\"/>"));
  ASSERT_TRUE(WriteTextFile(X("R.CATProduct"), "<Document type=\"CATProduct\"><Product partNumber=\"R\"/></Document>"));
  struct Row {
    const char* file;  // null: a new PDM window
    unsigned char qkt, part, product, drawing, model;
  } rows[] = {
      {"A.CATPart", 0, 1, 0, 0, 0},    {"R.CATProduct", 0, 0, 1, 0, 0}, {"D.CATDrawing", 0, 0, 0, 1, 0},
      {"M.model", 0, 0, 0, 0, 1},      {nullptr, 1, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file ? row.file : "PDM window");
    if (row.file) {
      ASSERT_EQ(QKTDocUtil::OpenDocumentInNewWindow(X(row.file).c_str(), nullptr, nullptr, 0), S_OK);
    } else {
      ASSERT_EQ(QKTDocUtil::CreateNewQktDocument(nullptr, nullptr), S_OK);
    }
    CATFrmWindow* pWindow = Current();
    unsigned char qkt = 2, part = 2, product = 2, drawing = 2, model = 2;
    ASSERT_EQ(QKTInfoUtil::IsQktWindow(pWindow, &qkt), S_OK);
    ASSERT_EQ(QKTInfoUtil::IsCatPartWindow(pWindow, &part), S_OK);
    ASSERT_EQ(QKTInfoUtil::IsCatProductWindow(pWindow, &product), S_OK);
    ASSERT_EQ(QKTInfoUtil::IsCatDrwWindow(pWindow, &drawing), S_OK);
    ASSERT_EQ(QKTInfoUtil::IsV4ModelWindow(pWindow, &model), S_OK);
    EXPECT_EQ(row.qkt, qkt);
    EXPECT_EQ(row.part, part);
    EXPECT_EQ(row.product, product);
    EXPECT_EQ(row.drawing, drawing);
    EXPECT_EQ(row.model, model);
  }
  unsigned char flag = 2;
  EXPECT_THAT(QKTInfoUtil::IsQktWindow(nullptr, &flag), IsPreconditionFailure("pFrmWindow != NULL"));
  EXPECT_THAT(QKTInfoUtil::IsCatPartWindow(Current(), nullptr), IsPreconditionFailure("pbIsCatPartWindow != NULL"));
  // A window whose document left the session: the type cannot be read, the flag stays.
  CATFrmWindow* pWindow = Current();
  pWindow->AddRef();
  ASSERT_EQ(QKTDocUtil::RemoveDocumentFromSession(pWindow->GetEditor()->GetDocument()), S_OK);
  EXPECT_TRUE(FAILED(QKTInfoUtil::IsCatPartWindow(pWindow, &flag)));
  EXPECT_EQ(flag, 2);
  pWindow->Release();
}

}  // namespace doc_util_window_tests
}  // namespace

// The files of a part in its rep tree opened in windows: the part's auxiliary drawings, and a
// file rep node opened under a prefixed name.
namespace {
namespace doc_util_window_tests {

const char* const kDrawing = "<Document type=\"CATDrawing\" format=\"1\"><Drawing><Sheet name=\"S.1\"/></Drawing></Document>";

class PartFileWindowTest : public reptreetest::RepTreeTest {
 protected:
  void SetUp() override {
    reptreetest::RepTreeTest::SetUp();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    for (const char* name : {"start.CATPart", "m.CATPart", "a.CATProduct", "w.CATDrawing", "w2.CATDrawing",
                             "tmp_w.CATDrawing", "tmp_w2.CATDrawing"})
      ASSERT_TRUE(WriteTextFile(m_ExMap + "/" + name, std::string(name).find("Drawing") != std::string::npos ? kDrawing : kPart));
    // Part P: model M and assembly A (two main candidates, so both stay auxiliary files), the
    // drawing W below a document, the drawing W2 drawn right to left.
    m_spPartRep = Root(Part("P"));
    TSTRep(m_spPartRep).display = "Part P";
    Below(m_spPartRep, "PartDoc", File("M", "Model", "m.CATPart", {{"QktPdmFileObjInfo", "M/Doc"}}));
    Below(m_spPartRep, "PartDoc", File("A", "Assembly", "a.CATProduct", {{"QktPdmFileObjInfo", "A/Doc"}}));
    CATBaseUnknown_var spDocRep = Below(m_spPartRep, "PartDoc", Obj("D", "Doc"));
    m_spDrawingRep = Below(spDocRep, "DocDrw",
                           File("W", "Drawing", "w.CATDrawing", {{"QktPdmFileObjInfo", "W/Doc"}, {"CatiaPartNumber", "W-PN"}}));
    Below(m_spPartRep, "PartDrw",
          File("W2", "Drawing", "w2.CATDrawing", {{"QktPdmFileObjInfo", "W2/Doc"}, {"CatiaPartNumber", "W2-PN"}}), {},
          nullptr, true);
  }
  void TearDown() override {
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty()) << "unexpected message box";
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
    reptreetest::RepTreeTest::TearDown();
  }
  static CATFrmWindow* Current() {
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    return pLayout ? pLayout->GetCurrentWindow() : nullptr;
  }
  // "<file name of the window's document>|<window base name>" of every window but the one given.
  static std::vector<std::string> OtherWindows(CATFrmWindow* pExcept) {
    std::vector<std::string> out;
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    if (!pLayout) return out;
    CATListPtrCATFrmWindow windows = pLayout->GetWindowList();
    for (int i = 1; i <= windows.Size(); ++i) {
      if (windows[i] == pExcept) continue;
      CATDocument* pDoc = windows[i]->GetEditor()->GetDocument();
      CATUnicodeString usName;
      EXPECT_EQ(QKTFileUtil::GetFileNameFromPathString(pDoc->StorageName(), &usName), S_OK);
      out.push_back(usName.StdString() + "|" + windows[i]->GetBaseName().StdString());
    }
    return out;
  }
  static std::optional<std::string> PartOfFileInfo(const std::string& iInfo) {
    return QKTLoadManagerTestAccess::LinkOf(g_QKTLoadManager, QKTLoadManagerTestAccess::PdmObjNameToPart, iInfo);
  }

  CATBaseUnknown_var m_spPartRep, m_spDrawingRep;
  TSTFrameScope m_frame;
};

// Only the drawings open, each in a window titled after the part, the former window is current
// again; the flag switches between the recorded names and prefixed names left out of the index.
TEST_F(PartFileWindowTest, AuxiliaryDrawingsOpenInWindowsTitledAfterThePart) {
  struct Row {
    const char* name;
    unsigned char flag;
    std::vector<std::string> windows;
    bool recorded;
  };
  const std::vector<Row> rows = {
      {"recorded names", 0, {"w.CATDrawing|w.CATDrawing (Part P)", "w2.CATDrawing|w2.CATDrawing (Part P)"}, true},
      {"prefixed names", 1, {"tmp_w.CATDrawing|tmp_w.CATDrawing (Part P)", "tmp_w2.CATDrawing|tmp_w2.CATDrawing (Part P)"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
    g_QKTLoadManager.Init();
    CATIEditor_var spStart;
    ASSERT_EQ(QKTDocUtil::OpenDocumentInNewWindow((m_ExMap + "/start.CATPart").c_str(), &spStart, NULL, 0), S_OK);
    CATFrmWindow* pStart = Current();
    ASSERT_NE(pStart, nullptr);

    const HRESULT hr = QKTDocUtil::OpenCorrespondingAuxDrawingDocsInNewWindows(m_spPartRep, row.flag, "tmp_");
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Current(), pStart);
    std::vector<std::string> windows = OtherWindows(pStart);
    EXPECT_EQ(windows, row.windows);
    for (const char* info : {"W/Doc", "W2/Doc"})
      EXPECT_EQ(PartOfFileInfo(info), row.recorded ? std::optional<std::string>("P") : std::nullopt) << info;
    EXPECT_EQ(PartOfFileInfo("M/Doc"), std::nullopt);
  }
}

TEST_F(PartFileWindowTest, APartWithoutFilesOpensNothing) {
  CATIEditor_var spStart;
  ASSERT_EQ(QKTDocUtil::OpenDocumentInNewWindow((m_ExMap + "/start.CATPart").c_str(), &spStart, NULL, 0), S_OK);
  CATFrmWindow* pStart = Current();
  const HRESULT hr = QKTDocUtil::OpenCorrespondingAuxDrawingDocsInNewWindows(Root(Part("Lone")), 0, "tmp_");
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Current(), pStart);
  EXPECT_TRUE(OtherWindows(pStart).empty());
  EXPECT_TRUE(FAILED(QKTDocUtil::OpenCorrespondingAuxDrawingDocsInNewWindows(QKTIRepNode_var(), 0, "")));
}

// A drawing that is missing on disk stops the walk with the user's message for that file.
TEST_F(PartFileWindowTest, AMissingDrawingNamesItsFile) {
  ASSERT_EQ(std::remove((m_ExMap + "/w2.CATDrawing").c_str()), 0);
  EXPECT_THAT(QKTDocUtil::OpenCorrespondingAuxDrawingDocsInNewWindows(m_spPartRep, 0, ""),
              FailsWithMessageId("QKTMessageUtil.FileCannotBeOpened_1018"));
}

// The rep node form opens the recorded file, or with a prefix the prefixed file name the rep
// tree gives.
TEST_F(PartFileWindowTest, AFileRepNodeOpensUnderItsRecordedOrPrefixedName) {
  const CATUnicodeString usPrefix("tmp_");
  for (const CATUnicodeString* pPrefix : {static_cast<const CATUnicodeString*>(nullptr), &usPrefix}) {
    SCOPED_TRACE(pPrefix ? "prefixed" : "recorded");
    CATIEditor_var spEditor;
    const HRESULT hr = QKTDocUtil::OpenDocumentInNewWindow(m_spDrawingRep, &spEditor, pPrefix, NULL);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    CATUnicodeString usName;
    ASSERT_EQ(QKTFileUtil::GetFileNameFromPathString(spEditor->GetEditor()->GetDocument()->StorageName(), &usName),
              S_OK);
    EXPECT_EQ(usName.StdString(), pPrefix ? "tmp_w.CATDrawing" : "w.CATDrawing");
  }
  // The prefixed name is the one opened: without its file the open fails for that name.
  const CATUnicodeString usMissing("none_");
  EXPECT_THAT(QKTDocUtil::OpenDocumentInNewWindow(m_spDrawingRep, NULL, &usMissing, NULL),
              FailsWithMessageId("QKTMessageUtil.FileCannotBeOpened_1018"));
}

}  // namespace doc_util_window_tests
}  // namespace
