// The Edit commands on a window: they reach the clipboard behaviour of the root container of
// the window's document and hand it the selected objects; the host keeps what a copy extracted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATCSO.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditCommands.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATICutAndPastable.h"
#include "CATOmbObject.h"
#include "CATPathElement.h"
#include "CATSession.h"

// A picked object of a test; and the document root of a CATPart document (the host's root
// container) as a container that records what the commands ask of it.
class TSTEditPicked : public CATBaseUnknown {
  CATDeclareClass
 public:
  std::string name;
};
CATImplementClass(TSTEditPicked, Implementation, CATBaseUnknown, CATNull)

static std::vector<std::string> g_calls;

// Joins the names with commas for the call record. The lists count from 1; a null or empty list
// gives an empty text, and an element that is not a TSTEditPicked shows as "?".
static std::string Names(const CATListValCATBaseUnknown_var* iList) {
  std::string text;
  for (int i = 1; iList && i <= iList->Size(); ++i) {
    TSTEditPicked* p = dynamic_cast<TSTEditPicked*>((*iList)[i].Impl());
    text += (i > 1 ? "," : "") + (p ? p->name : std::string("?"));
  }
  return text;
}

// Each recording method adds a line to g_calls with the names it was handed, so the test can
// compare both the order of the calls and their arguments.
class TSTEditContainer : public CATICutAndPastable {
  CATDeclareClass
 public:
  CATListPtrCATFormat ListExtractFormats(const CATListValCATBaseUnknown_var*) override { return Formats(); }
  int BoundaryExtract(CATListValCATBaseUnknown_var& ioBoundary, const CATListValCATBaseUnknown_var* iObjects,
                      const CATFormat* iFormat) override {
    g_calls.push_back("BoundaryExtract " + Names(iObjects) + Format(iFormat));
    // The boundary filled here is what Extract is later handed, which is why its record also reads
    // "a,b".
    ioBoundary.Append(*iObjects);
    return iObjects->Size();
  }
  CATBaseUnknown_var Extract(CATListValCATBaseUnknown_var& ioBoundary, const CATFormat*) override {
    g_calls.push_back("Extract " + Names(&ioBoundary));
    // Returns just the first object of the boundary, or an empty handle if there is none. With a
    // and b selected, the clipboard therefore ends up holding a.
    return ioBoundary.Size() ? ioBoundary[1] : CATBaseUnknown_var();
  }
  CATListPtrCATFormat ListPasteFormats(const CATBaseUnknown_var&) override { return Formats(); }
  CATListValCATBaseUnknown_var Paste(const CATBaseUnknown_var& iToPaste, const CATListValCATBaseUnknown_var* iTargets,
                                     const CATFormat*) override {
    CATListValCATBaseUnknown_var pasted;
    // An empty handle is left out, so it would be recorded as no name instead of "?".
    if (!!iToPaste) pasted.Append(iToPaste);
    g_calls.push_back("Paste " + Names(&pasted) + " onto " + Names(iTargets));
    return CATListValCATBaseUnknown_var();
  }
  int Create(const CATBaseUnknown_var&, const CATFormat*) override { return 0; }
  int Update(const CATBaseUnknown_var&, const CATFormat*) override { return 0; }
  CATListPtrCATFormat ListLinkFormats(const CATBaseUnknown_var&) override { return Formats(); }
  CATListValCATBaseUnknown_var Link(const CATBaseUnknown_var&, const CATListValCATBaseUnknown_var*,
                                    const CATFormat*) override {
    return CATListValCATBaseUnknown_var();
  }
  CATListPtrCATFormat ListRemoveFormats(const CATListValCATBaseUnknown_var*) override { return Formats(); }
  int BoundaryRemove(CATListValCATBaseUnknown_var& ioBoundary, const CATListValCATBaseUnknown_var* iObjects,
                     const CATFormat*) override {
    g_calls.push_back("BoundaryRemove " + Names(iObjects));
    ioBoundary.Append(*iObjects);
    return iObjects->Size();
  }
  int Remove(CATListValCATBaseUnknown_var& ioBoundary, const CATFormat*) override {
    g_calls.push_back("Remove " + Names(&ioBoundary));
    return ioBoundary.Size();
  }

 private:
  static CATListPtrCATFormat Formats() {
    CATListPtrCATFormat formats;
    // The same single format is offered for every operation, so the copy can only choose this one,
    // and the record shows its name.
    formats.Append(CATFormat::GetRegisteredFormat("TstEditFormat"));
    return formats;
  }
  static std::string Format(const CATFormat* iFormat) {
    return iFormat ? std::string(" in ") + iFormat->GetName().CastToCharPtr() : std::string(" in none");
  }
};
// Extends the late type Document, so the commands find this container by asking the document's
// root for CATICutAndPastable.
CATImplementClass(TSTEditContainer, DataExtension, CATBaseUnknown, Document)
CATImplementTIE(CATICutAndPastable, TSTEditContainer)

namespace {

// The caller owns the reference that comes with the new object and has to release it.
CATBaseUnknown* Picked(const std::string& iName) {
  TSTEditPicked* p = new TSTEditPicked();
  p->name = iName;
  return p;
}

}  // namespace

TEST(EditCommands, CopyPasteAndDeleteGoThroughTheDocumentsContainer) {
  // The call record and the clipboard both outlive a test, so both start out empty here.
  g_calls.clear();
  CATFrmClearClipboard();
  CATDocument* doc = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Part", doc), S_OK);
  CATFrmEditor* editor = CATFrmEditor::GetEditorOf(doc);
  ASSERT_NE(editor, nullptr);
  CATFrmWindow* window = new CATFrmWindow(editor, "Part1");
  CATBaseUnknown* a = Picked("a");
  CATBaseUnknown* b = Picked("b");
  for (CATBaseUnknown* p : {a, b}) {
    // Each path runs from the document root to the picked object. The record shows "a,b", so the
    // commands hand over the last element of a path, not its root.
    CATPathElement* path = new CATPathElement(doc->GetRootObject());
    path->AddChildElement(p);
    editor->GetCSO()->AddElement(path);
    // Gives up only the test's own reference; the selection keeps the path for the commands below.
    path->Release();
  }
  std::string error;
  ASSERT_TRUE(CATFrmEditCopy(window, &error)) << error;
  EXPECT_EQ(CATFrmGetClipboardObject().Impl(), a);
  CATListValCATBaseUnknown_var targets;
  targets.Append(CATBaseUnknown_var(b));
  ASSERT_TRUE(CATFrmEditPaste(window, targets, &error)) << error;
  // Without targets the paste still succeeds and is recorded as "Paste a onto " with nothing
  // behind it. The clipboard still holds a, since the first paste did not use it up.
  ASSERT_TRUE(CATFrmEditPaste(window, CATListValCATBaseUnknown_var(), &error)) << error;
  // Starts at a value no count can have, so the 2 expected below must have been written by the
  // command.
  int removed = -1;
  ASSERT_TRUE(CATFrmEditDelete(window, &removed, &error)) << error;
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"BoundaryExtract a,b in TstEditFormat", "Extract a,b",
                                               "Paste a onto b", "Paste a onto ", "BoundaryRemove a,b",
                                               "Remove a,b"}));

  // A window without document has no container: the command fails with its reason.
  CATFrmEditor* bare = new CATFrmEditor(nullptr);
  // The editor has no document, so there is no root to ask for a container.
  CATFrmWindow* other = new CATFrmWindow(bare, "Bare");
  EXPECT_FALSE(CATFrmEditCopy(other, &error));
  EXPECT_NE(error.find("no container"), std::string::npos) << error;
  // A null window is refused with a false result.
  EXPECT_FALSE(CATFrmEditDelete(nullptr, &removed, &error));

  // The clipboard holds its own reference to a, so it is emptied before the test releases the
  // object.
  CATFrmClearClipboard();
  EXPECT_TRUE(!CATFrmGetClipboardObject());
  // Each window is released before the editor it was built on or the session that holds its
  // document.
  other->Release();
  bare->Release();
  window->Release();
  a->Release();
  b->Release();
  (void)Delete_Session("test");  // always succeeds
}
