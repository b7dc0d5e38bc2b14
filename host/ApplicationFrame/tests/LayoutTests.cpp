#include <gtest/gtest.h>

#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATCSO.h"
#include "CATFrmEditor.h"
#include "CATHSO.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "CATIProduct.h"
#include "CATLib.h"
#include "CATPathElement.h"
#include "CATRender.h"
#include "CATSession.h"
#include "CATViewer.h"
#include "CATViewpoint.h"
#include "QKTTestSupport.h"

namespace {

class LayoutTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    CATSession* session = nullptr;
    ASSERT_EQ(Create_Session("test", session), S_OK);
    m_session = session;
    ASSERT_TRUE(!!m_session);
  }
  void TearDown() override {
    m_session = CATIIniInteractiveSession_var();
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
  }
  CATIIniInteractiveSession_var m_session;
  TempFolder m_dir;
};

TEST_F(LayoutTest, NoLayoutBeforeTheFirstWindow) {
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout(), nullptr);
  EXPECT_EQ(CATFrmEditor::GetCurrentEditor(), nullptr);
}

TEST_F(LayoutTest, NewAndOpenShowDocumentsInNewCurrentWindows) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"B\"/></Document>"));
  CATIEditor* first = nullptr;
  CATIEditor* second = nullptr;
  ASSERT_EQ(m_session->New("Product", &first), S_OK);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(m_session->Open(m_dir.File("Bolt.CATPart").c_str(), TRUE, &second), S_OK);
  ASSERT_NE(second, nullptr);

  CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
  ASSERT_NE(layout, nullptr);
  CATListPtrCATFrmWindow windows = layout->GetWindowList();
  ASSERT_EQ(windows.Size(), 2);
  EXPECT_EQ(layout->GetCurrentWindow(), windows[2]);
  CATDocument* bolt = second->GetEditor()->GetDocument();
  ASSERT_NE(bolt, nullptr);
  EXPECT_TRUE(bolt->IsReadOnly());
  EXPECT_EQ(windows[2]->GetEditor()->GetDocument(), bolt);
  EXPECT_EQ(windows[2]->GetBaseName(), "Bolt.CATPart");
  EXPECT_EQ(CATFrmEditor::GetCurrentEditor(), second->GetEditor());
  // One editor per document, whoever asks.
  EXPECT_EQ(CATFrmEditor::GetEditorOf(bolt), second->GetEditor());

  // A second window on the first document; the first window can be made current again.
  CATFrmWindow* extra = first->GetEditor()->CreateDefaultWindow();
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(layout->GetCurrentWindow(), extra);
  extra->SetBaseName("Product1.CATProduct:2");
  EXPECT_EQ(extra->GetBaseName(), "Product1.CATProduct:2");
  EXPECT_TRUE(layout->SetCurrentWindow(windows[1]));
  EXPECT_EQ(CATFrmEditor::GetCurrentEditor(), first->GetEditor());

  // Closing the current document closes both of its windows; the other one becomes current.
  ASSERT_EQ(m_session->Close(nullptr), S_OK);
  windows = layout->GetWindowList();
  ASSERT_EQ(windows.Size(), 1);
  EXPECT_EQ(layout->GetCurrentWindow(), windows[1]);
  EXPECT_EQ(first->GetEditor(), nullptr);  // its document left the session
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 1);
  EXPECT_FALSE(layout->SetCurrentWindow(extra));
  first->Release();
  second->Release();
}

// A part's window shows the part from its opening on: its main 3D viewpoint holds the part's
// representation (the recorded box, six faces drawn). A part that records no box shows nothing,
// and neither does a product's window, whose products are shown as they are asked for.
TEST_F(LayoutTest, APartsWindowShowsThePartInItsMain3DViewpoint) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.CATPart"),
                            "<Document type=\"CATPart\"><Product partNumber=\"B\" box=\"-1 1 -2 2 0 40\"/></Document>"));
  ASSERT_TRUE(WriteTextFile(m_dir.File("Nut.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"N\"/></Document>"));
  ASSERT_TRUE(WriteTextFile(m_dir.File("Asm.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"A\" box=\"0 1 0 1 0 1\"/></Document>"));
  const struct {
    const char* file;
    int reps, faces;
  } rows[] = {{"Bolt.CATPart", 1, 6}, {"Nut.CATPart", 0, 0}, {"Asm.CATProduct", 0, 0}};
  for (const auto& r : rows) {
    CATIEditor* editor = nullptr;
    ASSERT_EQ(m_session->Open(m_dir.File(r.file).c_str(), TRUE, &editor), S_OK) << r.file;
    CATFrmWindow* window = CATFrmLayout::GetCurrentLayout()->GetCurrentWindow();
    ASSERT_NE(window, nullptr) << r.file;
    ASSERT_EQ(window->GetEditor(), editor->GetEditor()) << r.file;
    CAT3DViewpoint* viewpoint = window->GetViewer()->GetMain3DViewpoint();
    EXPECT_EQ(viewpoint->GetRepList().Size(), r.reps) << r.file;
    CATRender render(window->GetViewer()->GetSupport());
    CATListPtrCATViewpoint viewpoints;
    viewpoints.Append(viewpoint);
    render.Draw(viewpoints, 1, 0.f);
    EXPECT_EQ(render.GetDrawnFaceCount(), r.faces) << r.file;
    editor->Release();
  }
}

TEST_F(LayoutTest, FailuresOpenNoWindowAndLockedDocumentsStayOpen) {
  CATIEditor* editor = nullptr;
  EXPECT_TRUE(FAILED(m_session->Open(m_dir.File("Missing.CATPart").c_str(), FALSE, &editor)));
  EXPECT_TRUE(FAILED(m_session->New("Sketch", &editor)));
  EXPECT_EQ(editor, nullptr);
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout(), nullptr);

  ASSERT_EQ(m_session->New("Part", &editor), S_OK);
  CATDocument* doc = editor->GetEditor()->GetDocument();
  // Shown: the host holds one lock, and a second window takes no other.
  EXPECT_EQ(doc->GetLockCount(), 1);
  ASSERT_NE(editor->GetEditor()->CreateDefaultWindow(), nullptr);
  EXPECT_EQ(doc->GetLockCount(), 1);
  EXPECT_TRUE(FAILED(CATDocumentServices::Remove(*doc)));
  // Someone else's lock keeps the document open, with every lock as it was.
  ASSERT_EQ(CATLockDocument(*doc), S_OK);
  EXPECT_TRUE(FAILED(m_session->Close(editor)));
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetWindowList().Size(), 2);
  EXPECT_EQ(doc->GetLockCount(), 2);
  ASSERT_EQ(CATUnLockDocument(*doc), S_OK);
  EXPECT_EQ(m_session->Close(editor), S_OK);
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetWindowList().Size(), 0);
  EXPECT_EQ(CATFrmLayout::GetCurrentLayout()->GetCurrentWindow(), nullptr);
  EXPECT_TRUE(FAILED(m_session->Close(nullptr)));
  editor->Release();
}

TEST_F(LayoutTest, DeletedWindowsLeaveTheLayout) {
  CATIEditor* editor = nullptr;
  ASSERT_EQ(m_session->New("Drawing", &editor), S_OK);
  CATFrmEditor* frmEditor = editor->GetEditor();
  CATFrmWindow* a = CATFrmLayout::GetCurrentLayout()->GetCurrentWindow();
  CATFrmWindow* b = frmEditor->CreateDefaultWindow();
  CATFrmWindow* c = frmEditor->CreateDefaultWindow();
  ASSERT_TRUE(a && b && c);
  CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
  ASSERT_TRUE(layout->SetCurrentWindow(b));
  b->DeleteWindow();
  EXPECT_EQ(layout->GetCurrentWindow(), a);  // the window before the one that closed
  ASSERT_EQ(layout->GetWindowList().Size(), 2);
  EXPECT_EQ(layout->GetWindowList()[2], c);
  // The document stays in the session with its windows closed.
  a->DeleteWindow();
  c->DeleteWindow();
  EXPECT_EQ(GetPtrSession()->GetDocumentCount(), 1);
  EXPECT_EQ(frmEditor->GetDocument()->GetType(), "CATDrawing");
  editor->Release();
}

}  // namespace

// The UI-active object of an editor starts as the document's root product and stays what a
// caller made of it; an editor without document has an empty one.
TEST_F(LayoutTest, UiActiveObjectStartsAtTheDocumentRoot) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"B\"/></Document>"));
  CATIEditor* bolt = nullptr;
  ASSERT_EQ(m_session->Open(m_dir.File("Bolt.CATPart").c_str(), TRUE, &bolt), S_OK);
  ASSERT_NE(bolt, nullptr);
  CATPathElement& active = bolt->GetEditor()->GetUIActiveObject();
  ASSERT_EQ(active.GetSize(), 1);
  CATIProduct_var root(active.CurrentElement());
  ASSERT_TRUE(!!root);
  EXPECT_EQ(root->GetPartNumber(), "B");
  active.RemoveLastElement();
  EXPECT_EQ(bolt->GetEditor()->GetUIActiveObject().GetSize(), 0);
  active.AddChildElement(root);

  // When the document leaves the session, the editor's sets and path let go of its objects.
  CATFrmEditor* editor = bolt->GetEditor();
  editor->AddRef();
  CATPathElement* picked = new CATPathElement(root);
  editor->GetHSO()->AddElement(picked);
  editor->GetCSO()->AddElement(picked);
  picked->Release();
  root = CATIProduct_var();
  bolt->Release();
  ASSERT_EQ(m_session->Close(nullptr), S_OK);
  EXPECT_EQ(editor->GetDocument(), nullptr);
  EXPECT_EQ(editor->GetHSO()->GetSize(), 0);
  EXPECT_EQ(editor->GetCSO()->GetSize(), 0);
  EXPECT_EQ(editor->GetUIActiveObject().GetSize(), 0);
  editor->Release();

  CATFrmEditor* bare = new CATFrmEditor(nullptr);
  EXPECT_EQ(bare->GetUIActiveObject().GetSize(), 0);
  bare->Release();
}
