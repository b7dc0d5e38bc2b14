#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CATCSO.h"
#include "CATCallbackManager.h"
#include "CATExtIRedrawEvent.h"
#include "CATFrmEditor.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmPick.h"
#include "CATIGraphNode.h"
#include "CATINavigElement.h"
#include "CATINavigateObject.h"
#include "CATNavigBox.h"
#include "CATNavigController.h"
#include "CATNavigInstance.h"
#include "CATNodeExtension.h"
#include "CATPathElement.h"
#include "CATViewer.h"
#include "CATViewpoint.h"

// A small object graph: each object has a name; its children, an optional label suffix and an
// optional label of its own (which several objects may share) live in the maps below, so that a
// test changes the graph between two looks at the tree.
static std::map<std::string, std::vector<std::string>> g_children;
static std::map<std::string, std::string> g_suffix;
static std::map<std::string, std::string> g_label;

class TSTNavObj : public CATBaseUnknown {
  CATDeclareClass
 public:
  std::string name;
};
CATImplementClass(TSTNavObj, Implementation, CATBaseUnknown, CATNull)

static std::map<std::string, TSTNavObj*> g_objects;  // one object per name, counted

static TSTNavObj* Obj(const std::string& iName) {
  TSTNavObj*& obj = g_objects[iName];
  if (!obj) {
    obj = new TSTNavObj();
    obj->name = iName;
  }
  return obj;
}

class TSTNavigateOnNavObj : public CATINavigateObject {
  CATDeclareClass
 public:
  CATListValCATUnicodeString* GetIdentificators() override {
    const std::string& name = Self()->name;
    if (name == "nolabel") return nullptr;
    CATListValCATUnicodeString* ids = new CATListValCATUnicodeString();
    auto label = g_label.find(name);
    ids->Append((label != g_label.end() ? label->second : name + g_suffix[name]).c_str());
    return ids;
  }
  CATListValCATBaseUnknown_var* GetChildren() override {
    auto it = g_children.find(Self()->name);
    if (it == g_children.end() || it->second.empty()) return nullptr;
    CATListValCATBaseUnknown_var* children = new CATListValCATBaseUnknown_var();
    for (const std::string& child : it->second) children->Append(CATBaseUnknown_var(Obj(child)));
    return children;
  }

 private:
  TSTNavObj* Self() { return static_cast<TSTNavObj*>(GetImpl()); }
};
CATImplementClass(TSTNavigateOnNavObj, DataExtension, CATBaseUnknown, TSTNavObj)
CATImplementTIE(CATINavigateObject, TSTNavigateOnNavObj)

// The look of a tree node of a TSTNavObj: icon after the name, colour 246 with both switches
// (the frame first) for names starting with "e", switches off otherwise; a tooltip of its own
// once drawn.
class TSTNavigModifyOnNavObjNode : public CATNodeExtension {
  CATDeclareClass
 public:
  void UpdateElem(CATNavigInstance* iInstance) override {
    TSTNavObj* obj = static_cast<TSTNavObj*>(iInstance->GetReference());
    CATIGraphNode_var look(this);
    if (!look || !obj) return;
    look->SetIconName(("I_" + obj->name).c_str());
    const int on = obj->name[0] == 'e' ? 1 : 0;
    look->SetColorOnFrame(on);
    look->SetColorOnText(on);
    if (on) look->SetColor(246);
    m_tip = "tip of " + obj->name;
  }
  int ModifyShortHelp(CATUnicodeString& ioHelp) override {
    if (!m_tip.empty()) ioHelp = m_tip.c_str();
    return 0;
  }

 private:
  std::string m_tip;
};
CATImplementClass(TSTNavigModifyOnNavObjNode, DataExtension, CATNodeExtension, TSTNavObj_node)
CATImplementTIE(CATINavigModify, TSTNavigModifyOnNavObjNode)

class TSTRedrawOnNavObj : public CATExtIRedrawEvent {
  CATDeclareClass
};
CATImplementClass(TSTRedrawOnNavObj, DataExtension, CATExtIRedrawEvent, TSTNavObj)
CATImplementTIE(CATIRedrawEvent, TSTRedrawOnNavObj)

namespace {

class NavigTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_children.clear();
    g_suffix.clear();
    g_label.clear();
  }
  void TearDown() override {
    box.RemoveAllRoots();
    for (auto& entry : g_objects) entry.second->Release();
    g_objects.clear();
  }
  CATNavigInstance* Node(const std::string& iName, size_t iWhich = 0) {
    std::vector<CATNavigInstance*> nodes = box.FindInstances(Obj(iName));
    return iWhich < nodes.size() ? nodes[iWhich] : nullptr;
  }
  CATNavigBox box;
};

}  // namespace

TEST_F(NavigTreeTest, ExpandsToTheGivenDepthAndPrintsIndentedLabels) {
  g_children = {{"root", {"a", "b"}}, {"a", {"c"}}, {"c", {"d"}}};
  struct Case {
    int depth;
    const char* printed;
  };
  const Case cases[] = {
      {0, "root\n"},
      {1, "root\n  a\n  b\n"},
      {2, "root\n  a\n    c\n  b\n"},
      {-1, "root\n  a\n    c\n      d\n  b\n"},
  };
  for (const Case& c : cases) {
    box.RemoveAllRoots();
    box.AddRoot(Obj("root"));
    box.ExpandAll(c.depth);
    EXPECT_EQ(box.Print(), c.printed) << "depth " << c.depth;
  }
  // Several roots in the order added; a root added twice is shown once.
  box.AddRoot(Obj("b"));
  box.AddRoot(Obj("root"));
  box.AddRoot(CATBaseUnknown_var());
  CATListValCATBaseUnknown_var* roots = box.GetAllRoots();
  ASSERT_NE(roots, nullptr);
  ASSERT_EQ(roots->Size(), 2);
  EXPECT_TRUE((*roots)[1] == CATBaseUnknown_var(Obj("root")));
  EXPECT_TRUE((*roots)[2] == CATBaseUnknown_var(Obj("b")));
  delete roots;
  box.RemoveRoot(Obj("root"));
  EXPECT_EQ(box.Print(), "b\n");
  EXPECT_EQ(Node("c"), nullptr);  // the removed root's nodes are gone
  box.RemoveAllRoots();
  EXPECT_EQ(box.GetAllRoots(), nullptr);
}

// An object below itself (directly or further down) is shown once more and not expanded.
TEST_F(NavigTreeTest, CyclesStopAtTheRepeatedObject) {
  g_children = {{"self", {"self"}}, {"a", {"x"}}, {"x", {"a", "y"}}};
  box.AddRoot(Obj("self"));
  box.AddRoot(Obj("a"));
  box.ExpandAll();
  EXPECT_EQ(box.Print(),
            "self\n"
            "  self (recursion)\n"
            "a\n"
            "  x\n"
            "    a (recursion)\n"
            "    y\n");
  ASSERT_NE(Node("a", 1), nullptr);
  EXPECT_TRUE(Node("a", 1)->IsRecursion());
  Node("a", 1)->Expand();
  EXPECT_TRUE(Node("a", 1)->GetChildInstances().empty());
}

// The tree node of an object has the object's late type + "_node": its extensions draw the
// look and change the tooltip; a node without identificators reads as its object's late type.
TEST_F(NavigTreeTest, NodeExtensionsDrawTheLookAndTooltip) {
  g_children = {{"root", {"edit", "nolabel"}}};
  box.AddRoot(Obj("root"));
  box.ExpandAll();
  EXPECT_EQ(box.Print(true),
            "root {icon=I_root text=0 frame=0}\n"
            "  edit {icon=I_edit color=246 text=1 frame=1}\n"
            "  <TSTNavObj> {icon=I_nolabel text=0 frame=0}\n");
  CATNavigInstance* edit = Node("edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_STREQ(edit->GetLateType(), "TSTNavObj_node");
  CATIGraphNode_var look(edit);
  ASSERT_TRUE(!!look);
  EXPECT_EQ(look->GetAppearanceLog(), (std::vector<std::string>{"icon I_edit", "frame 1", "text 1", "color 246"}));
  EXPECT_EQ(look->GetShortHelp(), "tip of edit");
  ASSERT_EQ(look->GetIdentificators().Size(), 1);
  EXPECT_EQ(look->GetIdentificators()[1], "edit");
}

// A refresh asks the object again: nodes of objects still listed stay (with their state),
// new ones appear, gone ones go; a refresh without children asks only the node itself.
TEST_F(NavigTreeTest, UpdateFollowsTheObjectAndKeepsSurvivingNodes) {
  g_children = {{"root", {"a", "b"}}, {"b", {"c"}}};
  box.AddRoot(Obj("root"));
  box.ExpandAll();
  CATNavigInstance* b = Node("b");
  ASSERT_NE(b, nullptr);
  g_children["root"] = {"b", "d"};
  g_suffix["root"] = "*";
  g_suffix["b"] = "*";
  CATINavigElement_var element(Node("root"));
  ASSERT_TRUE(!!element);
  const int before = element->GetUpdateCount();
  element->Update(0);
  EXPECT_EQ(box.Print(), "root*\n  a\n  b\n    c\n");
  element->Update();
  EXPECT_EQ(element->GetUpdateCount(), before + 2);
  EXPECT_EQ(box.Print(), "root*\n  b\n    c\n  d\n");  // b is not drawn anew by its parent
  EXPECT_EQ(Node("b"), b);
  EXPECT_EQ(Node("a"), nullptr);
  element->Update(1);
  EXPECT_EQ(box.Print(), "root*\n  b*\n    c\n  d\n");
}

// The controller finds every element of an object, each answering both element interfaces.
TEST_F(NavigTreeTest, ControllerFindsTheElementsOfAnObject) {
  g_children = {{"r1", {"shared"}}, {"r2", {"shared"}}};
  box.AddRoot(Obj("r1"));
  box.AddRoot(Obj("r2"));
  box.ExpandAll();
  CATListValCATBaseUnknown_var* elements = box.GetController()->GetAssociatedElements(Obj("shared"));
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->Size(), 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_TRUE(CATIGraphNode_var((*elements)[i]) != NULL_var);
    CATINavigElement_var element((*elements)[i]);
    ASSERT_TRUE(!!element);
    EXPECT_EQ(element->GetInstance()->GetReference(), Obj("shared"));
  }
  delete elements;
  EXPECT_EQ(box.GetController()->GetAssociatedElements(Obj("elsewhere")), nullptr);
  EXPECT_EQ(box.GetController()->GetAssociatedElements(CATBaseUnknown_var()), nullptr);
  box.RemoveRoot(Obj("r1"));
  elements = box.GetController()->GetAssociatedElements(Obj("shared"));
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(elements->Size(), 1);
  delete elements;
}

// A redraw asked of an object redraws its elements in every box.
TEST_F(NavigTreeTest, RedrawOfAnObjectRedrawsItsElements) {
  g_children = {{"root", {"a"}}};
  box.AddRoot(Obj("root"));
  box.ExpandAll();
  CATNavigBox other;
  other.AddRoot(Obj("a"));
  g_suffix["a"] = " (changed)";
  CATIRedrawEvent_var redraw(Obj("a"));
  ASSERT_TRUE(!!redraw);
  EXPECT_EQ(redraw->Redraw(), S_OK);
  EXPECT_EQ(redraw->GetRedrawCount(), 1);
  EXPECT_EQ(box.Print(), "root\n  a (changed)\n");
  EXPECT_EQ(other.Print(), "a (changed)\n");
  EXPECT_EQ(CATExtIRedrawEvent::RedrawNavigElementsOf(Obj("root")), 1);
  EXPECT_EQ(CATExtIRedrawEvent::RedrawNavigElementsOf(nullptr), 0);
}

namespace {

struct DeletionWatch {
  void OnDeleted(CATCallbackEvent, void* iPublisher, CATNotification*, CATSubscriberData, CATCallback) {
    publishers.push_back(iPublisher);
  }
  std::vector<void*> publishers;
};

}  // namespace

// A navigation window: a frame window with a box and a viewer; selecting a node puts its path
// into the editor's current set; its end is published.
TEST_F(NavigTreeTest, NavigationWindowSelectsAndPublishesItsEnd) {
  g_children = {{"root", {"a"}}};
  CATFrmEditor* editor = new CATFrmEditor(nullptr);
  CATFrmNavigGraphicWindow* window = new CATFrmNavigGraphicWindow(editor, "PDM 1");
  EXPECT_TRUE(window->IsAKindOf("CATFrmWindow"));
  EXPECT_TRUE(window->IsAKindOf("CATFrmNavigGraphicWindow"));
  ASSERT_NE(window->GetViewer(), nullptr);
  CATNavigBox* navig = window->GetNavigBox();
  ASSERT_NE(navig, nullptr);
  EXPECT_EQ(navig->GetWindow(), window);
  navig->AddRoot(Obj("root"));
  navig->ExpandAll();
  CATNavigInstance* a = navig->FindInstances(Obj("a"))[0];
  ASSERT_EQ(navig->Select(a), S_OK);
  ASSERT_EQ(editor->GetCSO()->GetSize(), 1);
  CATPathElement* path = dynamic_cast<CATPathElement*>((*editor->GetCSO())[0]);
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(path->GetSize(), 2);
  EXPECT_EQ((*path)[0], Obj("root"));
  EXPECT_EQ(path->CurrentElement(), Obj("a"));
  ASSERT_EQ(navig->Select(navig->GetRootInstances()[0], true), S_OK);
  EXPECT_EQ(editor->GetCSO()->GetSize(), 2);
  box.AddRoot(Obj("root"));
  EXPECT_EQ(navig->Select(box.GetRootInstances()[0]), E_INVALIDARG);
  EXPECT_EQ(box.Select(box.GetRootInstances()[0]), E_FAIL);  // a box without window

  DeletionWatch watch;
  ASSERT_NE(AddCallback(&watch, static_cast<CATFrmWindow*>(window), CATFrmWindow::WINDOW_DELETED(),
                        &DeletionWatch::OnDeleted),
            0);
  const ULONG objectRefs = Obj("a")->GetRefCount();
  window->Release();
  EXPECT_EQ(watch.publishers, (std::vector<void*>{static_cast<void*>(static_cast<CATFrmWindow*>(window))}));
  EXPECT_LT(Obj("a")->GetRefCount(), objectRefs);  // the window's tree let go of its objects
  editor->Release();
}

TEST_F(NavigTreeTest, PrintMarksTheSelectedNodesAndTheControllerLimitsExpansion) {
  g_children = {{"root", {"a", "b"}}, {"a", {"c"}}, {"b", {"c"}}, {"c", {"d"}}};
  CATFrmEditor* editor = new CATFrmEditor(nullptr);
  CATFrmNavigGraphicWindow* window = new CATFrmNavigGraphicWindow(editor, "PDM 1");
  CATNavigBox* navig = window->GetNavigBox();
  navig->AddRoot(Obj("root"));
  navig->GetController()->SetDepth(2);
  navig->ExpandAll();
  EXPECT_EQ(navig->Print(), "root\n  a\n    c\n  b\n    c\n");
  navig->GetController()->SetDepth(-1);
  navig->ExpandAll();
  EXPECT_EQ(navig->Print(), "root\n  a\n    c\n      d\n  b\n    c\n      d\n");
  // One of the two nodes of c is selected, then the root is added: only those are marked.
  CATNavigInstance* cBelowB = navig->FindInstances(Obj("c"))[1];
  ASSERT_EQ(cBelowB->GetParentInstance()->GetReference(), Obj("b"));
  ASSERT_EQ(navig->Select(cBelowB), S_OK);
  ASSERT_EQ(navig->Select(navig->GetRootInstances()[0], true), S_OK);
  EXPECT_EQ(navig->Print(), "root *\n  a\n    c\n      d\n  b\n    c *\n      d\n");
  editor->GetCSO()->Empty();
  EXPECT_EQ(navig->Print(), "root\n  a\n    c\n      d\n  b\n    c\n      d\n");
  window->Release();
  editor->Release();
}

// Picking by labels: closed nodes on the way open, every path is selected together, and a
// path that names nothing leaves the selection as it was.
TEST_F(NavigTreeTest, PickSelectsNodesByTheirLabels) {
  g_children = {{"root", {"a", "b"}}, {"a", {"x"}}, {"b", {"x"}}, {"other", {}}};
  CATFrmEditor* editor = new CATFrmEditor(nullptr);
  CATFrmNavigGraphicWindow* window = new CATFrmNavigGraphicWindow(editor, "PDM 1");
  window->GetNavigBox()->AddRoot(Obj("root"));
  window->GetNavigBox()->AddRoot(Obj("other"));
  std::string error;
  ASSERT_TRUE(CATFrmPickPaths(window, {"root/a/x", "root/b/x", "other"}, &error)) << error;
  std::vector<std::string> picked;
  for (int i = 0; i < editor->GetCSO()->GetSize(); ++i) picked.push_back(CATSO::Describe((*editor->GetCSO())[i]));
  EXPECT_EQ(picked, (std::vector<std::string>{"TSTNavObj/TSTNavObj/TSTNavObj", "TSTNavObj/TSTNavObj/TSTNavObj",
                                               "TSTNavObj"}));
  CATPathElement* first = dynamic_cast<CATPathElement*>((*editor->GetCSO())[0]);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ((*first)[1], Obj("a"));
  EXPECT_EQ(first->CurrentElement(), Obj("x"));
  const struct {
    const char* path;
    const char* error;
  } bad[] = {{"root/c", "no node \"c\" in \"root/c\""}, {"nowhere", "no node \"nowhere\" in \"nowhere\""},
             {"root/a/x/y", "no node \"y\" in \"root/a/x/y\""}};
  for (const auto& c : bad) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(CATFrmPickPaths(window, {"root/a", c.path}, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(editor->GetCSO()->GetSize(), 3);
  }
  EXPECT_TRUE(CATFrmPickPaths(window, {}, &error));
  EXPECT_EQ(editor->GetCSO()->GetSize(), 0);
  EXPECT_FALSE(CATFrmPickPaths(nullptr, {"root"}, &error));
  window->Release();
  editor->Release();
}

// Siblings that share a label (two relations of one class below a part): a pick follows every
// one of them, so a node below the second is reached; a path that ends on two nodes is refused
// as ambiguous, and the selection stays as it was.
TEST_F(NavigTreeTest, PickFollowsEverySiblingOfALabel) {
  g_children = {{"root", {"u1", "u2"}}, {"u1", {"a", "x1"}}, {"u2", {"b", "x2"}}};
  g_label = {{"u1", "uses"}, {"u2", "uses"}, {"x1", "x"}, {"x2", "x"}};
  CATFrmEditor* editor = new CATFrmEditor(nullptr);
  CATFrmNavigGraphicWindow* window = new CATFrmNavigGraphicWindow(editor, "PDM 1");
  window->GetNavigBox()->AddRoot(Obj("root"));
  const struct {
    const char* path;
    const char* picked;  // the object picked, or null
    const char* error;
  } cases[] = {
      {"root/uses/b", "b", ""},
      {"root/uses/a", "a", ""},
      {"root/uses", nullptr, "\"root/uses\" is ambiguous: it names 2 nodes"},
      {"root/uses/x", nullptr, "\"root/uses/x\" is ambiguous: it names 2 nodes"},
      {"root/uses/c", nullptr, "no node \"c\" in \"root/uses/c\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    ASSERT_TRUE(CATFrmPickPaths(window, {"root"}, &error)) << error;
    EXPECT_EQ(CATFrmPickPaths(window, {c.path}, &error), c.picked != nullptr);
    EXPECT_EQ(error, c.error);
    ASSERT_EQ(editor->GetCSO()->GetSize(), 1);
    CATPathElement* path = dynamic_cast<CATPathElement*>((*editor->GetCSO())[0]);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->CurrentElement(), Obj(c.picked ? c.picked : "root"));
    if (c.picked) {
      EXPECT_EQ((*path)[1], Obj(c.picked[0] == 'b' ? "u2" : "u1"));
    }
  }
  window->Release();
  editor->Release();
}

TEST(Viewer, BackgroundIsClampedAndReadBack) {
  CATViewer viewer;
  float r = -1, g = -1, b = -1;
  viewer.GetBackgroundColor(&r, &g, &b);
  EXPECT_FLOAT_EQ(r, CATViewer::DefaultRed);
  EXPECT_FLOAT_EQ(b, CATViewer::DefaultBlue);
  viewer.SetBackgroundColor(0.5f, 2.0f, -1.0f);
  viewer.GetBackgroundColor(&r, nullptr, &b);
  EXPECT_FLOAT_EQ(r, 0.5f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  viewer.GetBackgroundColor(nullptr, &g, nullptr);
  EXPECT_FLOAT_EQ(g, 1.0f);
  ASSERT_NE(viewer.GetMain3DViewpoint(), nullptr);
  EXPECT_EQ(viewer.GetMain3DViewpoint()->IsMain3DViewpoint(), 1);
  EXPECT_EQ(&viewer.GetSupport(), &viewer.GetSupport());
}
