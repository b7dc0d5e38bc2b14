// The statements on windows: `pick` in the current window or in a window named by its base name;
// `print tree` of the current window's product structure.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CATCSO.h"
#include "CATDlgScriptRunner.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATINavigateObject.h"
#include "CATISO.h"
#include "CATNavigBox.h"
#include "CATPathElement.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIAProduct.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

// An object of a tree: its label, and the children of "top".
class TSTVerbObj : public CATBaseUnknown {
  CATDeclareClass
 public:
  std::string label;
  std::vector<CATBaseUnknown_var> children;
};
CATImplementClass(TSTVerbObj, Implementation, CATBaseUnknown, CATNull)

class TSTVerbNavigOnObj : public CATINavigateObject {
  // Shows a TSTVerbObj to the navigation box as a tree node. Each getter builds its list with new
  // and keeps no pointer to it, so the receiver has to free it.
  CATDeclareClass
 public:
  CATListValCATUnicodeString* GetIdentificators() override {
    CATListValCATUnicodeString* ids = new CATListValCATUnicodeString();
    // The label is the one identifier of a node, and it is what a script path is made of: "top/c"
    // leads through the object labelled "top" to the one labelled "c".
    ids->Append(Self()->label.c_str());
    return ids;
  }
  CATListValCATBaseUnknown_var* GetChildren() override {
    // A leaf answers null instead of an empty list, so a caller must test the pointer before
    // reading a size.
    if (Self()->children.empty()) return nullptr;
    CATListValCATBaseUnknown_var* list = new CATListValCATBaseUnknown_var();
    for (const CATBaseUnknown_var& child : Self()->children) list->Append(child);
    return list;
  }

 private:
  // The unchecked cast relies on the CATImplementClass line below, which attaches this extension
  // to TSTVerbObj alone.
  TSTVerbObj* Self() { return static_cast<TSTVerbObj*>(GetImpl()); }
};
CATImplementClass(TSTVerbNavigOnObj, DataExtension, CATBaseUnknown, TSTVerbObj)
CATImplementTIE(CATINavigateObject, TSTVerbNavigOnObj)

namespace {

CATBaseUnknown_var Obj(const std::string& iLabel) {
  TSTVerbObj* p = new TSTVerbObj();
  p->label = iLabel;
  // The handle must take its reference before the creation reference is released. In the other
  // order the count would reach zero and h would refer to a deleted object.
  CATBaseUnknown_var h(p);
  p->Release();
  return h;
}

// The labels of the last objects of the selected paths.
std::string Picked(CATFrmEditor* iEditor) {
  std::string text;
  for (int i = 0; i < iEditor->GetCSO()->GetSize(); ++i) {
    // An entry of the selection that is not a path, or whose last object is not a TSTVerbObj,
    // shows as "?" so that it fails the comparison instead of being skipped.
    CATPathElement* path = dynamic_cast<CATPathElement*>((*iEditor->GetCSO())[i]);
    TSTVerbObj* obj = path ? dynamic_cast<TSTVerbObj*>(path->CurrentElement()) : nullptr;
    // Labels are joined by one space in selection order, so the paths "top/a b" and "top" give "a
    // b top".
    text += (i ? " " : "") + (obj ? obj->label : std::string("?"));
  }
  return text;
}

}  // namespace

TEST(WindowVerbs, PickSelectsInTheCurrentOrTheNamedWindow) {
  // The layout is reached through static calls and shared by the tests of the process, so one left
  // behind is dropped before this test creates its own.
  CATFrmLayout::DeleteLayout();
  CATFrmLayout* layout = CATFrmLayout::CreateLayout();
  CATFrmEditor* editor1 = new CATFrmEditor(nullptr);
  CATFrmEditor* editor2 = new CATFrmEditor(nullptr);
  CATFrmNavigGraphicWindow* one = new CATFrmNavigGraphicWindow(editor1, "One");
  CATFrmNavigGraphicWindow* two = new CATFrmNavigGraphicWindow(editor2, "Two");
  layout->AddWindow(one);
  layout->AddWindow(two);  // current
  CATBaseUnknown_var top = Obj("top");
  // The label "a b" contains a space on purpose: the script has to quote the path to keep it one
  // argument.
  static_cast<TSTVerbObj*>(top.Impl())->children = {Obj("a b"), Obj("c")};
  one->GetNavigBox()->AddRoot(top);
  // Both windows show the same objects, so just the selection of each editor tells which window a
  // pick reached.
  two->GetNavigBox()->AddRoot(top);

  struct Case {
    const char* script;
    int result;
    const char* inOne;
    const char* inTwo;
  };
  // The rows build on each other, because the selections are not reset between them. Row three
  // names window One and changes its selection to "c", while Two keeps "a b top" from row two. The
  // two failing rows after it must leave both selections as they were, so a row cannot be moved or
  // removed without adapting those after it.
  const Case cases[] = {
      {"pick top/c\n", 0, "", "c"},
      {"pick \"top/a b\" top\n", 0, "", "a b top"},
      {"pick One top/c\n", 0, "c", "a b top"},
      {"pick top/x\n", 1, "c", "a b top"},
      {"pick\n", 1, "c", "a b top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::ostringstream transcript;
    EXPECT_EQ(CATDlgScriptRunner::Run(c.script, ".", false, transcript), c.result) << transcript.str();
    EXPECT_EQ(Picked(editor1), c.inOne);
    EXPECT_EQ(Picked(editor2), c.inTwo);
  }
  // The layout goes first, while its windows still exist. Then the test gives back the reference
  // from each new, windows before the editors they were built on.
  CATFrmLayout::DeleteLayout();
  one->Release();
  two->Release();
  editor1->Release();
  editor2->Release();
}

// `print tree` prints the structure of the current window's document (work modes included) and
// refuses a window without product structure and the lack of a window.
TEST(WindowVerbs, PrintTreeOfTheCurrentWindow) {
  TempFolder dir;
  ASSERT_TRUE(dir.Ok());
  // The assembly names its part by the bare file name "Bolt.CATPart", so both files are written to
  // the same folder.
  ASSERT_TRUE(WriteTextFile(dir.File("Asm.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
                            "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/></Product></Document>"));
  ASSERT_TRUE(WriteTextFile(dir.File("Bolt.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>"));
  CATFrmLayout::DeleteLayout();
  CATFrmLayout* layout = CATFrmLayout::CreateLayout();
  CATDocument* document = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(dir.File("Asm.CATProduct").c_str(), document));
  CATIDocRoots_var roots(document);
  // GiveDocRoots hands over a list the caller must delete, hence the unique_ptr. Its entries count
  // from 1.
  std::unique_ptr<CATListValCATBaseUnknown_var> list(roots->GiveDocRoots());
  CATIAProduct_var root((*list)[1]);
  // The mode is applied before printing because the expected line of the root ends with "design".
  ASSERT_EQ(S_OK, root->ApplyWorkMode(DESIGN_MODE));
  // The editor is obtained from the document, not created here, so unlike bareEditor it is not
  // released at the end.
  CATFrmEditor* productEditor = CATFrmEditor::GetEditorOf(document);
  CATFrmWindow* productWindow = new CATFrmWindow(productEditor, "Asm.CATProduct");
  CATFrmEditor* bareEditor = new CATFrmEditor(nullptr);
  CATFrmNavigGraphicWindow* bareWindow = new CATFrmNavigGraphicWindow(bareEditor, "Bare");
  layout->AddWindow(bareWindow);
  layout->AddWindow(productWindow);  // current
  struct Case {
    const char* script;
    int result;
    // The whole transcript is compared: the echo of the statement after "> ", then its output or
    // the error with the script's line number.
    std::string transcript;
  };
  // The argument is judged in two ways: a single unknown word is refused by name, while a second
  // argument is refused for the count even when the first is the valid "details". Bolt.1 has no
  // position in the file, and "details" shows 1 0 0 0 1 0 0 0 1 0 0 0 for it.
  const Case cases[] = {
      {"print tree\n", 0, "> print tree\nASM (Asm.CATProduct) design\n  Bolt.1 [BOLT] (Bolt.CATPart)\n"},
      {"print tree details\n", 0,
       "> print tree details\nASM (Asm.CATProduct) design\n  Bolt.1 [BOLT] (Bolt.CATPart)\n"
       "    position 1 0 0 0 1 0 0 0 1 0 0 0\n"},
      {"print tree now\n", 1, "> print tree now\nline 1: print tree takes `details` or nothing, not \"now\"\n"},
      {"print tree details now\n", 1, "> print tree details now\nline 1: too many arguments: print tree takes at most 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::ostringstream transcript;
    EXPECT_EQ(CATDlgScriptRunner::Run(c.script, ".", false, transcript), c.result);
    EXPECT_EQ(transcript.str(), c.transcript);
  }
  // The editor of this window was made with a null document, so there is a current window but no
  // structure to print.
  layout->SetCurrentWindow(bareWindow);
  std::ostringstream refused;
  EXPECT_EQ(CATDlgScriptRunner::Run("print tree\n", ".", false, refused), 1);
  EXPECT_EQ(refused.str(), "> print tree\nline 1: the window \"Bare\" holds no product structure\n");
  // Deleting the layout takes away the current window although both window objects are still held
  // here, which leads to the other refusal.
  CATFrmLayout::DeleteLayout();
  std::ostringstream none;
  EXPECT_EQ(CATDlgScriptRunner::Run("print tree\n", ".", false, none), 1);
  EXPECT_EQ(none.str(), "> print tree\nline 1: no current window\n");
  // The windows are released before the session is deleted, so that none outlives the document it
  // shows.
  productWindow->Release();
  bareWindow->Release();
  bareEditor->Release();
  (void)Delete_Session("test");  // always succeeds
}

// `pick (iso)/NAME` selects an element of the window's interactive set by the name of its object,
// alone or beside tree paths; a name that no element or more than one element has leaves the
// selection as it was.
TEST(WindowVerbs, PickSelectsAnElementOfTheInteractiveSet) {
  CATFrmLayout::DeleteLayout();
  CATFrmLayout* layout = CATFrmLayout::CreateLayout();
  CATFrmEditor* editor = new CATFrmEditor(nullptr);
  CATFrmNavigGraphicWindow* window = new CATFrmNavigGraphicWindow(editor, "Iso");
  layout->AddWindow(window);
  CATBaseUnknown_var top = Obj("top");
  window->GetNavigBox()->AddRoot(top);
  CATBaseUnknown_var box = Obj("box");
  editor->GetISO()->AddElement(box.Impl());  // named by its late type
  // Unlike Picked, this also accepts an entry that is the object itself: an element of the
  // interactive set is selected directly, not as a path through the tree.
  auto Selected = [editor]() {
    std::string text;
    for (int i = 0; i < editor->GetCSO()->GetSize(); ++i) {
      CATBaseUnknown* element = (*editor->GetCSO())[i];
      CATPathElement* path = dynamic_cast<CATPathElement*>(element);
      TSTVerbObj* obj = dynamic_cast<TSTVerbObj*>(path ? path->CurrentElement() : element);
      text += (i ? " " : "") + (obj ? obj->label : std::string("?"));
    }
    return text;
  };
  struct Case {
    const char* script;
    int result;
    const char* selected;
    const char* error;
  };
  // The set knows the element by its class name, TSTVerbObj, while the check reads its label,
  // "box". In the last row "top" exists but "Other" does not, and the selection stays "box": one
  // bad name refuses the whole statement. The third row names the window Iso, which is distinct
  // from the "(iso)" prefix.
  const Case cases[] = {
      {"pick (iso)/TSTVerbObj\n", 0, "box", ""},
      {"pick top (iso)/TSTVerbObj\n", 0, "top box", ""},
      {"pick Iso (iso)/TSTVerbObj\n", 0, "box", ""},
      {"pick top (iso)/Other\n", 1, "box", "no element \"Other\" in the interactive set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::ostringstream transcript;
    EXPECT_EQ(CATDlgScriptRunner::Run(c.script, ".", false, transcript), c.result) << transcript.str();
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_NE(transcript.str().find(c.error), std::string::npos) << transcript.str();
  }
  CATBaseUnknown_var twin = Obj("twin");
  // The second object has the same class and therefore the same name in the set. Its different
  // label does not help, so the pick that worked before is now ambiguous.
  editor->GetISO()->AddElement(twin.Impl());
  std::ostringstream ambiguous;
  EXPECT_EQ(CATDlgScriptRunner::Run("pick (iso)/TSTVerbObj\n", ".", false, ambiguous), 1);
  EXPECT_NE(ambiguous.str().find("more than one element \"TSTVerbObj\""), std::string::npos) << ambiguous.str();
  EXPECT_EQ(Selected(), "box");
  CATFrmLayout::DeleteLayout();
  window->Release();
  editor->Release();
}
