// Navigation trees: boxes, their nodes (instances), the controller and the windows that show
// them; the tree-node interfaces and their adapters.
#include <algorithm>
#include <string>
#include <vector>

#include "CATCSO.h"
#include "CATExtIRedrawEvent.h"
#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATIGraphNode.h"
#include "CATINavigElement.h"
#include "CATINavigModify.h"
#include "CATINavigateObject.h"
#include "CATNavigBox.h"
#include "CATNavigController.h"
#include "CATNavigInstance.h"
#include "CATNodeExtension.h"
#include "CATPathElement.h"

// The four identifiers differ in their last byte alone. They must stay distinct, as QueryInterface
// tells interfaces apart by comparing them.
const IID IID_CATINavigateObject = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x03, 0x01}};
const IID IID_CATIGraphNode = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x03, 0x02}};
const IID IID_CATINavigElement = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x03, 0x03}};
const IID IID_CATINavigModify = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x03, 0x04}};
CATImplementInterface(CATINavigateObject, CATBaseUnknown)
CATImplementInterface(CATIGraphNode, CATBaseUnknown)
CATImplementInterface(CATINavigElement, CATBaseUnknown)
CATImplementInterface(CATINavigModify, CATBaseUnknown)

CATImplementClass(CATNavigInstance, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(CATFrmNavigGraphicWindow, Implementation, CATFrmWindow, CATNull)
CATImplementClass(CATNodeExtension, DataExtension, CATBaseUnknown, CATNull)
CATImplementClass(CATExtIRedrawEvent, DataExtension, CATBaseUnknown, CATNull)

// ---- The look of a node ----------------------------------------------------------------------

struct CATNavigInstance::Look {
  // One entry for each identificator of the object; GetLabel joins them with blanks.
  CATListValCATUnicodeString label;
  CATUnicodeString icon;
  bool iconSet = false;
  // -1 means no colour was set, and Print then leaves it out.
  int color = -1;
  int colorOnText = -1;  // -1: never set
  int colorOnFrame = -1;
  // Counts the calls of RefreshLook that found the node in a box, not the changes that came of
  // them.
  int updates = 0;
  // One line for each setter call, in order, repeats included. PrintNode relies on the prefix
  // "icon " to learn whether an icon was ever set, so the wording matters.
  std::vector<std::string> log;
};

// The graphic side of a node, kept as a sub-object whose implementation is the node. It stores
// nothing itself: setters and getters work on the node's Look, and the setters also write the log.
class CATNavigInstance::GraphNode : public CATIGraphNode {
 public:
  explicit GraphNode(CATNavigInstance* iInstance) : m_instance(iInstance) { CATSetImpl(iInstance); }
  void SetIconName(const CATUnicodeString& iIconName) override {
    Look& look = *m_instance->m_look;
    look.icon = iIconName;
    look.iconSet = true;
    look.log.push_back(std::string("icon ") + iIconName.ConvertToChar());
  }
  void SetColor(int iColorCode) override {
    m_instance->m_look->color = iColorCode;
    m_instance->m_look->log.push_back("color " + std::to_string(iColorCode));
  }
  void SetColorOnText(int iOn) override {
    m_instance->m_look->colorOnText = iOn;
    m_instance->m_look->log.push_back("text " + std::to_string(iOn));
  }
  void SetColorOnFrame(int iOn) override {
    m_instance->m_look->colorOnFrame = iOn;
    m_instance->m_look->log.push_back("frame " + std::to_string(iOn));
  }
  CATUnicodeString GetIconName() override { return m_instance->m_look->icon; }
  int GetColor() override { return m_instance->m_look->color; }
  int GetColorOnText() override { return m_instance->m_look->colorOnText; }
  int GetColorOnFrame() override { return m_instance->m_look->colorOnFrame; }
  CATListValCATUnicodeString GetIdentificators() override { return m_instance->m_look->label; }
  // Starts from the joined label and lets the node's CATINavigModify, if it has one, change the
  // text in place.
  CATUnicodeString GetShortHelp() override {
    CATUnicodeString help = m_instance->GetLabel();
    CATINavigModify_var modify(static_cast<CATBaseUnknown*>(m_instance));
    if (!!modify) (void)modify->ModifyShortHelp(help);  // always 0
    return help;
  }
  std::vector<std::string> GetAppearanceLog() override { return m_instance->m_look->log; }

 private:
  CATNavigInstance* m_instance;
};

// The update side of a node. Update() also reads the children again when the node is open, so
// nodes may come and go; Update(int) redraws nodes that are already there and does not ask objects
// for their children.
class CATNavigInstance::NavigElement : public CATINavigElement {
 public:
  explicit NavigElement(CATNavigInstance* iInstance) : m_instance(iInstance) { CATSetImpl(iInstance); }
  void Update() override {
    if (!m_instance->m_box) return;
    m_instance->RefreshLook();
    if (m_instance->m_expanded) m_instance->Expand();
  }
  void Update(int iDepth) override { Refresh(m_instance, iDepth); }
  int GetUpdateCount() override { return m_instance->m_look->updates; }
  CATNavigInstance* GetInstance() override { return m_instance; }

 private:
  // Depth 0 redraws the node alone, depth 1 its direct children as well, and so on. A node without
  // a box has left its tree and is passed over together with what was below it.
  static void Refresh(CATNavigInstance* iInstance, int iDepth) {
    if (!iInstance->m_box) return;
    iInstance->RefreshLook();
    if (iDepth <= 0) return;
    // A copy: a look refresh may run code that changes the tree.
    std::vector<CATNavigInstance*> children = iInstance->m_children;
    for (CATNavigInstance* child : children) {
      child->AddRef();
      Refresh(child, iDepth - 1);
      child->Release();
    }
  }
  CATNavigInstance* m_instance;
};

// ---- Nodes -----------------------------------------------------------------------------------

CATNavigInstance::CATNavigInstance(CATNavigBox* iBox, CATNavigInstance* iParent, CATBaseUnknown* iReference)
    : m_box(iBox),
      m_parent(iParent),
      m_reference(iReference ? iReference->GetImpl() : nullptr),
      m_look(new Look()),
      m_graphNode(new GraphNode(this)),
      m_navigElement(new NavigElement(this)) {
  // The node holds its object until Detach. GetImpl was taken above so that nodes of one object
  // compare equal by pointer, whichever interface the object came through.
  if (m_reference) {
    m_reference->AddRef();
    // The node's late type follows its object: an object of late type "Abc" gets a node of type
    // "Abc_node".
    m_lateType = std::string(m_reference->GetLateType()) + "_node";
  } else {
    m_lateType = "CATNavigInstance";
  }
  // Looks for the same object among the ancestors. For objects that list each other, A > B > A,
  // the second A is marked, and since Expand refuses marked nodes the tree ends there instead of
  // growing without end.
  for (CATNavigInstance* p = m_parent; p && m_reference; p = p->m_parent)
    if (p->m_reference == m_reference) m_recursion = true;
  // Must come after m_reference is set, because the box files the node under its object.
  if (m_box) m_box->Register(this);
}

CATNavigInstance::~CATNavigInstance() {
  // Does nothing if the node was already detached, as it is when its parent or box let it go.
  Detach();
  // The sub-objects belong to this node: they must not hand their end on to it.
  m_graphNode->CATSetImpl(nullptr);
  m_navigElement->CATSetImpl(nullptr);
}

const char* CATNavigInstance::GetLateType() const { return m_lateType.c_str(); }

// The two sub-objects are handed out directly, with the reference counted on the node, since they
// live and end with it. Other interfaces are left to the base class.
HRESULT CATNavigInstance::QueryInterface(const IID& iIID, void** oPPV) {
  if (!oPPV) return E_POINTER;
  *oPPV = nullptr;
  if (iIID == IID_CATIGraphNode) {
    AddRef();
    *oPPV = static_cast<CATIGraphNode*>(m_graphNode.get());
    return S_OK;
  }
  if (iIID == IID_CATINavigElement) {
    AddRef();
    *oPPV = static_cast<CATINavigElement*>(m_navigElement.get());
    return S_OK;
  }
  return CATBaseUnknown::QueryInterface(iIID, oPPV);
}

// A root has depth 0. PrintNode indents by two blanks for each level.
int CATNavigInstance::GetDepth() const {
  int depth = 0;
  for (const CATNavigInstance* p = m_parent; p; p = p->m_parent) ++depth;
  return depth;
}

CATUnicodeString CATNavigInstance::GetLabel() const {
  CATUnicodeString text;
  const CATListValCATUnicodeString& label = m_look->label;
  for (int i = 1; i <= label.Size(); ++i) {
    if (i > 1) text.Append(" ");
    text.Append(label[i]);
  }
  return text;
}

// Reads the label from the object again, then lets the node's CATINavigModify adjust the look.
// That call comes last so that it finds the new label in place.
void CATNavigInstance::RefreshLook() {
  if (!m_box) return;
  CATListValCATUnicodeString label;
  CATINavigateObject_var navigate(m_reference);
  if (!!navigate) {
    CATListValCATUnicodeString* ids = navigate->GetIdentificators();
    if (ids) label = *ids;
    // The list belongs to this method; deleting null is harmless when the object gave none.
    delete ids;
  }
  // A node is not left without a label: an object that names nothing shows as its late type in
  // angle brackets, such as "<Abc>".
  if (label.Size() == 0) label.Append(CATUnicodeString((std::string("<") + m_reference->GetLateType() + ">").c_str()));
  m_look->label = label;
  ++m_look->updates;
  CATINavigModify_var modify(static_cast<CATBaseUnknown*>(this));
  if (!!modify) modify->UpdateElem(this);
}

void CATNavigInstance::Expand() { Expand(nullptr); }

// Brings the children in line with what the object lists now, so it serves both the first opening
// and a later refresh. With nodes for A and B and a new list of B and C, the node of B is kept
// with its own subtree, C gets a new node and A's node goes. New nodes are also added to
// oNewNodes, if given, for callers that must not draw them twice.
void CATNavigInstance::Expand(std::vector<CATNavigInstance*>* oNewNodes) {
  if (!m_box || m_recursion) return;
  CATBaseUnknown_var keep(this);  // the node stays while its object's code runs
  std::vector<CATBaseUnknown*> objects;
  CATINavigateObject_var navigate(m_reference);
  if (!!navigate) {
    CATListValCATBaseUnknown_var* children = navigate->GetChildren();
    if (children) {
      for (int i = 1; i <= children->Size(); ++i)
        if (CATBaseUnknown* object = (*children)[i].Impl()) {
          // Each object is held on its own, as the list that held it is deleted before the nodes
          // are made.
          object->AddRef();
          objects.push_back(object);
        }
    }
    delete children;
  }
  if (!m_box) {  // the object's code removed this node from its tree
    for (CATBaseUnknown* object : objects) object->Release();
    return;
  }
  // Nodes of objects still listed stay (the first unused node of the object), the others go.
  std::vector<CATNavigInstance*> old;
  old.swap(m_children);
  std::vector<CATNavigInstance*> fresh;
  for (CATBaseUnknown* object : objects) {
    CATNavigInstance* node = nullptr;
    for (CATNavigInstance*& candidate : old)
      if (candidate && candidate->m_reference == object) {
        node = candidate;
        // A used node is struck out so that it serves once. An object listed twice thus keeps two
        // nodes, and a second one is made if there was just one.
        candidate = nullptr;
        break;
      }
    if (!node) {
      node = new CATNavigInstance(m_box, this, object);
      fresh.push_back(node);
    }
    m_children.push_back(node);
    // The node, new or kept, has its own reference to the object, so the one taken while reading
    // the list can go.
    object->Release();
  }
  // Set even when the object listed nothing, so an open node may have no children.
  m_expanded = true;
  // What is left in old is no longer listed. Detach takes the subtree out of the box at once, even
  // if someone else still holds the node; Release gives up the parent's reference.
  for (CATNavigInstance* gone : old)
    if (gone) {
      gone->Detach();
      gone->Release();
    }
  // Looks come after the child list is complete and the dropped nodes are gone, because
  // RefreshLook calls out to code that may look at the tree.
  for (CATNavigInstance* node : fresh)
    if (node->m_box) node->RefreshLook();
  if (oNewNodes) oNewNodes->insert(oNewNodes->end(), fresh.begin(), fresh.end());
}

// The children are moved out first, so the node already counts as closed and empty while they go.
// Detach calls Collapse on each child in turn, which takes down the whole subtree.
void CATNavigInstance::Collapse() {
  std::vector<CATNavigInstance*> old;
  old.swap(m_children);
  m_expanded = false;
  for (CATNavigInstance* child : old) {
    child->Detach();
    child->Release();
  }
}

// Collects the objects from this node up to the root and adds them in reverse, so the path runs
// root first. The caller gets the reference and must release it; a node outside a tree gives null.
CATPathElement* CATNavigInstance::BuildPath() const {
  if (!m_box) return nullptr;
  std::vector<CATBaseUnknown*> objects;
  for (const CATNavigInstance* p = this; p; p = p->m_parent) objects.push_back(p->m_reference);
  CATPathElement* path = new CATPathElement();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) path->AddChildElement(*it);
  return path;
}

// Takes the node out of its tree while others may still hold it; a null box is from then on the
// sign for that. Calling it again does nothing.
void CATNavigInstance::Detach() {
  if (!m_box && !m_reference) return;
  Collapse();
  // Needs m_reference still set, since the box looks the node up by its object.
  if (m_box) m_box->Unregister(this);
  m_box = nullptr;
  m_parent = nullptr;
  CATBaseUnknown* reference = m_reference;
  m_reference = nullptr;
  // Released last, after the fields are cleared: this may end the object, and code run by that
  // finds a node that no longer points to it.
  if (reference) reference->Release();
}

// ---- Boxes -----------------------------------------------------------------------------------

namespace {

// The boxes alive now, entered by their constructor and taken out by their destructor. The list
// does not own them.
std::vector<CATNavigBox*>& LiveBoxes() {
  static std::vector<CATNavigBox*> s_boxes;
  return s_boxes;
}

// The objects of each path of a selection, root first.
typedef std::vector<std::vector<const CATBaseUnknown*>> SelectedPaths;

// Compares the whole chain of objects, not just the last one. If X hangs below both A and B and
// the path A/X is selected, the node below A is marked and the one below B is not.
bool IsSelected(const CATNavigInstance* iNode, const SelectedPaths& iSelected) {
  if (iSelected.empty()) return false;
  std::vector<const CATBaseUnknown*> chain;
  for (const CATNavigInstance* p = iNode; p; p = p->GetParentInstance()) chain.push_back(p->GetReference());
  std::reverse(chain.begin(), chain.end());
  return std::find(iSelected.begin(), iSelected.end(), chain) != iSelected.end();
}

// Writes one line for the node, then its children depth first. The parts come in a fixed order:
// indent, label, " *" if selected, the look in braces, the recursion mark.
void PrintNode(const CATNavigInstance* iNode, bool iWithLook, const SelectedPaths& iSelected, std::string& ioText) {
  ioText += std::string(static_cast<size_t>(iNode->GetDepth()) * 2, ' ');
  ioText += iNode->GetLabel().ConvertToChar();
  if (IsSelected(iNode, iSelected)) ioText += " *";
  if (iWithLook) {
    CATIGraphNode_var look(const_cast<CATNavigInstance*>(iNode));
    std::string parts;
    auto add = [&parts](const std::string& iPart) { parts += (parts.empty() ? "" : " ") + iPart; };
    std::vector<std::string> log = look->GetAppearanceLog();
    // Taken from the log and not from the icon name, so an icon set to an empty name still prints
    // as "icon=".
    bool icon = false;
    for (const std::string& line : log)
      if (line.compare(0, 5, "icon ") == 0) icon = true;
    if (icon) add(std::string("icon=") + look->GetIconName().ConvertToChar());
    if (look->GetColor() != -1) add("color=" + std::to_string(look->GetColor()));
    if (look->GetColorOnText() != -1) add("text=" + std::to_string(look->GetColorOnText()));
    if (look->GetColorOnFrame() != -1) add("frame=" + std::to_string(look->GetColorOnFrame()));
    if (!parts.empty()) ioText += " {" + parts + "}";
  }
  if (iNode->IsRecursion()) ioText += " (recursion)";
  ioText += "\n";
  for (const CATNavigInstance* child : iNode->GetChildInstances()) PrintNode(child, iWithLook, iSelected, ioText);
}

// Draws a node (unless it was just made, and so drawn) and expands it iLevels deep.
void ExpandNode(CATNavigInstance* iNode, int iLevels, bool iDrawn) {
  if (!iNode->GetNavigBox()) return;
  CATBaseUnknown_var keep(iNode);
  if (!iDrawn) iNode->RefreshLook();
  if (iLevels <= 0) return;
  std::vector<CATNavigInstance*> made;
  iNode->Expand(&made);
  // The children are held by a copy, because expanding one of them runs object code that may drop
  // its siblings; a dropped one is then skipped by the box test at the top.
  std::vector<CATBaseUnknown_var> children(iNode->GetChildInstances().begin(), iNode->GetChildInstances().end());
  for (const CATBaseUnknown_var& child : children) {
    CATNavigInstance* node = static_cast<CATNavigInstance*>(child.GetPointer());
    // Nodes in made were already drawn by Expand, so they are not refreshed again. Nodes that were
    // kept are.
    ExpandNode(node, iLevels - 1, std::find(made.begin(), made.end(), node) != made.end());
  }
}

}  // namespace

CATNavigBox::CATNavigBox(CATFrmNavigGraphicWindow* iWindow)
    : m_window(iWindow), m_controller(new CATNavigController(this)) {
  LiveBoxes().push_back(this);
}

CATNavigBox::~CATNavigBox() {
  // The nodes go while the box is still whole, since each one calls Unregister on it.
  RemoveAllRoots();
  std::vector<CATNavigBox*>& boxes = LiveBoxes();
  boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
}

std::vector<CATNavigBox*> CATNavigBox::GetAllBoxes() { return LiveBoxes(); }

// No roots gives null, not an empty list. The list holds the objects, not their nodes, and passes
// to the caller.
CATListValCATBaseUnknown_var* CATNavigBox::GetAllRoots() const {
  if (m_roots.empty()) return nullptr;
  CATListValCATBaseUnknown_var* roots = new CATListValCATBaseUnknown_var();
  for (CATNavigInstance* root : m_roots) roots->Append(CATBaseUnknown_var(root->GetReference()));
  return roots;
}

// An object is a root at most once; null and repeats are ignored. The new node's first reference
// belongs to m_roots and is given back when the root is removed.
void CATNavigBox::AddRoot(const CATBaseUnknown_var& iRoot) {
  CATBaseUnknown* object = iRoot.Impl();
  if (!object) return;
  for (CATNavigInstance* root : m_roots)
    if (root->GetReference() == object) return;
  CATNavigInstance* root = new CATNavigInstance(this, nullptr, object);
  m_roots.push_back(root);
  root->RefreshLook();
}

void CATNavigBox::RemoveRoot(const CATBaseUnknown_var& iRoot) {
  CATBaseUnknown* object = iRoot.Impl();
  for (auto it = m_roots.begin(); it != m_roots.end(); ++it)
    if ((*it)->GetReference() == object) {
      CATNavigInstance* root = *it;
      // Erased before the node is detached, so the box no longer lists it while its subtree goes.
      // The iterator is not used again after this.
      m_roots.erase(it);
      root->Detach();
      root->Release();
      return;
    }
}

void CATNavigBox::RemoveAllRoots() {
  std::vector<CATNavigInstance*> old;
  old.swap(m_roots);
  for (CATNavigInstance* root : old) {
    root->Detach();
    root->Release();
  }
}

// Looks up by GetImpl, the same key that the nodes register with. The result is a copy, so nodes
// may register or leave while a caller walks it.
std::vector<CATNavigInstance*> CATNavigBox::FindInstances(const CATBaseUnknown* iObject) const {
  if (!iObject) return {};
  auto it = m_byObject.find(iObject->GetImpl());
  return it == m_byObject.end() ? std::vector<CATNavigInstance*>() : it->second;
}

// A depth outside 0 to MaxExpandDepth asks for the controller's depth, and if that is outside the
// range too, MaxExpandDepth is used. Depth 0 draws the roots without opening them.
void CATNavigBox::ExpandAll(int iMaxDepth) {
  if (iMaxDepth < 0 || iMaxDepth > MaxExpandDepth) iMaxDepth = m_controller->GetDepth();
  const int levels = (iMaxDepth < 0 || iMaxDepth > MaxExpandDepth) ? MaxExpandDepth : iMaxDepth;
  std::vector<CATNavigInstance*> roots = m_roots;
  for (CATNavigInstance* root : roots) ExpandNode(root, levels, false);
}

// Redraws the tree parent first, in display order, with a stack instead of recursion. Nodes that
// are open read their children again; closed ones stay closed.
void CATNavigBox::UpdateAll() {
  std::vector<CATNavigInstance*> pending(m_roots.rbegin(), m_roots.rend());
  std::vector<CATBaseUnknown_var> keep;
  while (!pending.empty()) {
    CATNavigInstance* node = pending.back();
    pending.pop_back();
    if (!node->GetNavigBox()) continue;
    keep.emplace_back(node);
    node->RefreshLook();
    if (node->IsExpanded()) node->Expand();
    const std::vector<CATNavigInstance*>& children = node->GetChildInstances();
    // Pushed in reverse so that the first child is on top and comes next. The list is read after
    // Expand, so it holds the new children.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

std::string CATNavigBox::Print(bool iWithLook) const {
  // Each selected path becomes its chain of objects for IsSelected. Elements that are not paths
  // mark nothing, and without a window or editor no node is marked.
  SelectedPaths selected;
  if (CATFrmEditor* editor = m_window ? m_window->GetEditor() : nullptr) {
    CATCSO* cso = editor->GetCSO();
    for (int i = 0; i < cso->GetSize(); ++i) {
      CATPathElement* path = dynamic_cast<CATPathElement*>((*cso)[i]);
      if (!path) continue;
      std::vector<const CATBaseUnknown*> objects;
      for (int j = 0; j < path->GetSize(); ++j) objects.push_back((*path)[j]);
      selected.push_back(objects);
    }
  }
  std::string text;
  for (const CATNavigInstance* root : m_roots) PrintNode(root, iWithLook, selected, text);
  return text;
}

// Selects by path, so it is this occurrence of the object that gets marked. A node of another box,
// or one that has left its tree, is refused.
HRESULT CATNavigBox::Select(CATNavigInstance* iInstance, bool iAdd) {
  if (!iInstance || iInstance->GetNavigBox() != this) return E_INVALIDARG;
  CATFrmEditor* editor = m_window ? m_window->GetEditor() : nullptr;
  if (!editor) return E_FAIL;
  CATPathElement* path = iInstance->BuildPath();
  if (!path) return E_FAIL;
  CATCSO* cso = editor->GetCSO();
  // The path exists by now, so the failures above leave the old selection in place.
  if (!iAdd) cso->Empty();
  cso->AddElement(path);
  path->Release();  // the set holds it
  return S_OK;
}

// Files the node under its object; one object can have several nodes in a box.
void CATNavigBox::Register(CATNavigInstance* iInstance) {
  if (iInstance && iInstance->GetReference()) m_byObject[iInstance->GetReference()].push_back(iInstance);
}

void CATNavigBox::Unregister(CATNavigInstance* iInstance) {
  if (!iInstance) return;
  auto it = m_byObject.find(iInstance->GetReference());
  if (it == m_byObject.end()) return;
  std::vector<CATNavigInstance*>& nodes = it->second;
  nodes.erase(std::remove(nodes.begin(), nodes.end(), iInstance), nodes.end());
  // An object without nodes keeps no entry, so the map does not hold on to the address of an
  // object that may have ended.
  if (nodes.empty()) m_byObject.erase(it);
}

// ---- Controller ------------------------------------------------------------------------------

CATListValCATBaseUnknown_var* CATNavigController::GetAssociatedElements(const CATBaseUnknown_var& iObject) const {
  if (!m_box || !iObject) return nullptr;
  std::vector<CATNavigInstance*> nodes = m_box->FindInstances(iObject.Impl());
  if (nodes.empty()) return nullptr;
  CATListValCATBaseUnknown_var* elements = new CATListValCATBaseUnknown_var();
  // These are the nodes of the object, not the object itself. An object not shown in this box
  // gives null above.
  for (CATNavigInstance* node : nodes) elements->Append(CATBaseUnknown_var(node));
  return elements;
}

// ---- Windows ---------------------------------------------------------------------------------

CATFrmNavigGraphicWindow::CATFrmNavigGraphicWindow(CATFrmEditor* iEditor, const CATUnicodeString& iBaseName)
    : CATFrmWindow(iEditor, iBaseName), m_navigBox(new CATNavigBox(this)) {}

namespace {
// A free function, as its result is needed for the base class before the window's own members
// exist.
CATUnicodeString DisplayNameOf(CATFrmEditor* iEditor) {
  CATDocument* document = iEditor ? iEditor->GetDocument() : nullptr;
  return document ? document->DisplayName() : CATUnicodeString();
}
}  // namespace

// The window's base name is the document's display name, while iName is kept apart in m_name. The
// three numbers are not used. The root is added before the window joins the layout, which is
// created here if needed.
CATFrmNavigGraphicWindow::CATFrmNavigGraphicWindow(const CATUnicodeString& iName, CATBaseUnknown* iRootObject,
                                                   CATFrmEditor* iEditor, int, int, int)
    : CATFrmWindow(iEditor, DisplayNameOf(iEditor)), m_navigBox(new CATNavigBox(this)), m_name(iName) {
  if (iRootObject) m_navigBox->AddRoot(iRootObject);
  CATFrmLayout::CreateLayout()->JoinWindow(this);
}

CATFrmNavigGraphicWindow::~CATFrmNavigGraphicWindow() {
  m_navigBox->ForgetWindow();
  // The nodes are dropped here and with them their holds on objects, without waiting for the end
  // of the box.
  m_navigBox->RemoveAllRoots();
}

// ---- Adapters --------------------------------------------------------------------------------

CATNodeExtension::CATNodeExtension() = default;
CATNodeExtension::~CATNodeExtension() = default;
// The adapter's answers change nothing, so a derived class overrides just what it needs.
void CATNodeExtension::UpdateElem(CATNavigInstance*) {}
int CATNodeExtension::ModifyShortHelp(CATUnicodeString&) { return 0; }

CATExtIRedrawEvent::CATExtIRedrawEvent() = default;
CATExtIRedrawEvent::~CATExtIRedrawEvent() = default;

// Redraws the nodes of the object this extension belongs to, in every live box. The argument is
// ignored, and an object shown nowhere still gives S_OK.
HRESULT CATExtIRedrawEvent::Redraw(int) {
  ++m_count;
  RedrawNavigElementsOf(GetImpl());
  return S_OK;
}

// Returns how many nodes were updated, which can be fewer than were found.
int CATExtIRedrawEvent::RedrawNavigElementsOf(CATBaseUnknown* iObject) {
  if (!iObject) return 0;
  int count = 0;
  // The nodes are held first: a node's update may drop other nodes of the same object.
  std::vector<CATBaseUnknown_var> nodes;
  for (CATNavigBox* box : CATNavigBox::GetAllBoxes())
    for (CATNavigInstance* node : box->FindInstances(iObject)) nodes.emplace_back(node);
  for (const CATBaseUnknown_var& node : nodes) {
    // An earlier update in this loop may have taken this node out of its tree; it is still held
    // but has nothing to redraw.
    if (!static_cast<CATNavigInstance*>(node.GetPointer())->GetNavigBox()) continue;
    CATINavigElement_var element(node);
    if (!element) continue;
    element->Update();
    ++count;
  }
  return count;
}
