// Windows as the layout publishes them (activation, deletion), their visibility and rectangle,
// a document type that makes its own window and is activated with it, the editor's compass,
// and the navigation window made on a root object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATCSO.h"
#include "CATCallbackManager.h"
#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATI3DCompass.h"
#include "CATIDocumentEdit.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "CATNavigBox.h"
#include "CATNavigInstance.h"
#include "CATPathElement.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {

// What happened, in order: "activated <current base name>", "deleted <count of windows>",
// "activate <document>", "deactivate <document>", "default window <document>".
std::vector<std::string> g_Events;
bool g_bPartsEdit = false;  // part documents answer CATIDocumentEdit while a test of this file wants it

std::string NameOf(CATFrmWindow* iWindow) { return iWindow ? iWindow->GetBaseName().StdString() : "-"; }

struct LayoutWatch {
  void OnActivated(CATCallbackEvent, void* iPublisher, CATNotification*, CATSubscriberData, CATCallback) {
    g_Events.push_back("activated " + NameOf(static_cast<CATFrmLayout*>(iPublisher)->GetCurrentWindow()));
  }
  void OnDeleted(CATCallbackEvent, void* iPublisher, CATNotification*, CATSubscriberData, CATCallback) {
    g_Events.push_back("deleted " + std::to_string(static_cast<CATFrmLayout*>(iPublisher)->GetWindowList().Size()));
  }
};

}  // namespace

// The editing side of part documents: a navigation window on the document itself, made
// current by the document.
class TSTPartEdit : public CATIDocumentEdit {
  CATDeclareClass
 public:
  void Activate() override { g_Events.push_back("activate " + Name()); }
  void Deactivate() override { g_Events.push_back("deactivate " + Name()); }
  CATFrmWindow* CreateDefaultWindow(CATFrmEditor* iEditor) override {
    g_Events.push_back("default window " + Name());
    CATFrmNavigGraphicWindow* window =
        new CATFrmNavigGraphicWindow("CATFrmNavigGraphicWindow", GetImpl(), iEditor, 0, 0, -1);
    if (s_bMakeCurrent) CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(window);
    return window;
  }
  int MemoryDraw() override { return 0; }
  CATPathElement GetActiveObject() override { return CATPathElement(); }
  static bool s_bMakeCurrent;

 private:
  std::string Name() { return static_cast<CATDocument*>(GetImpl())->DisplayName().StdString(); }
};
bool TSTPartEdit::s_bMakeCurrent = true;
CATImplementClass(TSTPartEdit, DataExtension, CATBaseUnknown, CATDocument)
static const bool s_bPartEditRegistered = CATRegisterExtension(
    TSTPartEdit::MetaObject(), CATIDocumentEdit::MetaObject(), [](CATBaseUnknown* iImpl) -> CATBaseUnknown* {
      CATDocument* doc = dynamic_cast<CATDocument*>(iImpl);
      if (!g_bPartsEdit || !doc || doc->GetType() != "CATPart") return nullptr;
      return CATCreateExtension<TSTPartEdit, CATIDocumentEdit>(iImpl);
    });

namespace {

class WindowEventTest : public QKTHostTest {
 protected:
  void SetUp() override {
    g_Events.clear();
    g_bPartsEdit = true;
    TSTPartEdit::s_bMakeCurrent = true;
    CATSession* session = nullptr;
    ASSERT_EQ(Create_Session("test", session), S_OK);
    m_session = session;
    ASSERT_TRUE(!!m_session);
  }
  void TearDown() override {
    m_session = CATIIniInteractiveSession_var();
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
    g_bPartsEdit = false;
    g_Events.clear();
  }
  // A new document of the type in a new window; the window.
  CATFrmWindow* Show(const char* iType) {
    CATIEditor* editor = nullptr;
    EXPECT_EQ(m_session->New(iType, &editor), S_OK);
    if (!editor) return nullptr;
    editor->Release();
    return CATFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  }
  CATIIniInteractiveSession_var m_session;
};

TEST_F(WindowEventTest, TheLayoutPublishesActivationsAndDeletions) {
  CATFrmWindow* first = Show("Product");
  CATFrmWindow* second = Show("Product");
  ASSERT_TRUE(first && second);
  first->SetBaseName("first");
  second->SetBaseName("second");
  CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
  LayoutWatch watch;
  ASSERT_NE(AddCallback(&watch, layout, CATFrmWindow::WINDOW_ACTIVATED(), &LayoutWatch::OnActivated), 0);
  ASSERT_NE(AddCallback(&watch, layout, CATFrmWindow::WINDOW_DELETED(), &LayoutWatch::OnDeleted), 0);

  EXPECT_TRUE(layout->SetCurrentWindow(first));
  EXPECT_TRUE(layout->SetCurrentWindow(first));  // current already: published again
  CATFrmWindow stranger(nullptr, "stranger");
  EXPECT_FALSE(layout->SetCurrentWindow(&stranger));
  EXPECT_FALSE(layout->SetCurrentWindow(nullptr));
  // A window leaving: the event comes once it is out of the list.
  first->DeleteWindow();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"activated first", "activated first", "deleted 1"}));
  EXPECT_EQ(layout->GetCurrentWindow(), second);
  EXPECT_EQ(RemoveSubscriberCallbacks(&watch, layout), 2);
}

TEST_F(WindowEventTest, WindowsKeepVisibilityAndRectangle) {
  CATFrmWindow* window = Show("Product");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetVisibility(), CATDlgShow);
  EXPECT_FALSE(window->IsMinimized());
  window->SetVisibility(CATDlgHide);
  EXPECT_EQ(window->GetVisibility(), CATDlgHide);
  struct Row {
    int dx, dy;
    bool minimized;
  } rows[] = {{0, 0, true}, {-5, 0, true}, {0, 20, false}, {300, 0, false}, {300, 200, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.dx) + "x" + std::to_string(row.dy));
    window->SetRectDimensions(10, 10, row.dx, row.dy);
    CATDlgRect rect;
    window->GetRectDimensions(&rect);
    EXPECT_EQ(rect.x, 10);
    EXPECT_EQ(rect.dx, row.dx);
    EXPECT_EQ(rect.dy, row.dy);
    EXPECT_EQ(window->IsMinimized(), row.minimized);
  }
}

TEST_F(WindowEventTest, ADocumentWithEditingMakesItsWindowAndIsActivatedWithIt) {
  CATFrmWindow* product = Show("Product");
  CATFrmWindow* part = Show("Part");
  ASSERT_TRUE(product && part);
  CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
  EXPECT_EQ(layout->GetWindowList().Size(), 2);
  auto* navig = dynamic_cast<CATFrmNavigGraphicWindow*>(part);
  ASSERT_NE(navig, nullptr);
  EXPECT_EQ(navig->GetName().StdString(), "CATFrmNavigGraphicWindow");
  CATDocument* doc = part->GetEditor()->GetDocument();
  const std::string name = doc->DisplayName().StdString();
  EXPECT_EQ(part->GetBaseName().StdString(), name);
  ASSERT_EQ(navig->GetNavigBox()->GetRootCount(), 1);
  EXPECT_EQ(navig->GetNavigBox()->GetRootInstances()[0]->GetReference(), doc);
  EXPECT_EQ(g_Events, (std::vector<std::string>{"default window " + name, "activate " + name}));

  // Switching between windows of different documents deactivates and activates; a product
  // document has no editing side.
  g_Events.clear();
  EXPECT_TRUE(layout->SetCurrentWindow(product));
  EXPECT_TRUE(layout->SetCurrentWindow(product));
  EXPECT_TRUE(layout->SetCurrentWindow(part));
  EXPECT_EQ(g_Events, (std::vector<std::string>{"deactivate " + name, "activate " + name}));

  // A document that does not make its window current: the window is in the layout, the
  // current window stays; the document is locked once as shown.
  TSTPartEdit::s_bMakeCurrent = false;
  CATIEditor* editor = nullptr;
  ASSERT_EQ(m_session->New("Part", &editor), S_OK);
  ASSERT_NE(editor, nullptr);
  CATDocument* otherDoc = editor->GetEditor()->GetDocument();
  editor->Release();
  EXPECT_EQ(layout->GetCurrentWindow(), part);
  ASSERT_EQ(layout->GetWindowList().Size(), 3);
  EXPECT_EQ(layout->GetWindowList()[3]->GetEditor()->GetDocument(), otherDoc);
  EXPECT_EQ(otherDoc->GetLockCount(), 1);
}

TEST_F(WindowEventTest, AnEditorsCompassHidesAndCanBeMissing) {
  CATFrmWindow* window = Show("Product");
  ASSERT_NE(window, nullptr);
  CATFrmEditor* editor = window->GetEditor();
  CATI3DCompass_var compass(editor->GetCompass(0));
  ASSERT_TRUE(!!compass);
  EXPECT_EQ(compass->IsHidden(), 0);
  EXPECT_EQ(compass->Hide(), S_OK);
  EXPECT_EQ(CATI3DCompass_var(editor->GetCompass(0))->IsHidden(), 1);  // the same compass
  EXPECT_EQ(compass->Show(), S_OK);
  EXPECT_EQ(compass->IsHidden(), 0);
  editor->RemoveCompass();
  EXPECT_EQ(editor->GetCompass(0), nullptr);
}

}  // namespace
