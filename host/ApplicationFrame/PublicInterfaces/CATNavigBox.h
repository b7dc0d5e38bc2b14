// A navigation tree: its roots (objects) with the tree of nodes shown below them, and its
// controller. Headless: nothing is drawn; the tree is expanded on request and printed as text,
// one line per node, indented by two spaces per level.
#ifndef CATNavigBox_h
#define CATNavigBox_h

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

class CATNavigController;
class CATNavigInstance;
class CATFrmNavigGraphicWindow;

class CATNavigBox {
 public:
  // The deepest level ExpandAll reaches when no smaller limit is given.
  static const int MaxExpandDepth = 64;

  explicit CATNavigBox(CATFrmNavigGraphicWindow* iWindow = nullptr);
  CATNavigBox(const CATNavigBox&) = delete;
  CATNavigBox& operator=(const CATNavigBox&) = delete;
  ~CATNavigBox();

  // The window the box belongs to (borrowed), null for a free box.
  CATFrmNavigGraphicWindow* GetWindow() const { return m_window; }

  // The roots in order: a new list the caller deletes, null when there are none.
  CATListValCATBaseUnknown_var* GetAllRoots() const;
  // Adds a root at the end; a null object or one that is a root already changes nothing.
  void AddRoot(const CATBaseUnknown_var& iRoot);
  // Removes a root with its tree; nothing when it is not a root.
  void RemoveRoot(const CATBaseUnknown_var& iRoot);
  void RemoveAllRoots();
  int GetRootCount() const { return static_cast<int>(m_roots.size()); }

  CATNavigController* GetController() const { return m_controller.get(); }

  // The root nodes in order (borrowed).
  const std::vector<CATNavigInstance*>& GetRootInstances() const { return m_roots; }
  // The nodes that show an object, in the order they were made (borrowed).
  std::vector<CATNavigInstance*> FindInstances(const CATBaseUnknown* iObject) const;
  // Expands every node down to iMaxDepth levels below the roots (roots are level 0: 1 expands
  // the roots only); a negative or larger value means the controller's depth when it has one
  // (CATNavigController::SetDepth), else MaxExpandDepth. Recursions stay closed.
  void ExpandAll(int iMaxDepth = -1);
  // Refreshes every expanded node from its object (children asked again) and every look.
  void UpdateAll();
  // The tree as text. With iWithLook each line ends with the node's look:
  // " {icon=<name> color=<code> text=<0|1> frame=<0|1>}" (only what was set), and a recursion
  // reads " (recursion)". A node in the current selection of the window's editor (a path of
  // the selection holding exactly the objects from the root down to the node) is marked " *"
  // after its label.
  std::string Print(bool iWithLook = false) const;

  // Selects a node in the window's editor: its path becomes the current set (added to it when
  // iAdd). E_FAIL when the box has no window with an editor, E_INVALIDARG for a node of another box.
  HRESULT Select(CATNavigInstance* iInstance, bool iAdd = false);

  // Every box alive (borrowed), for the host's redraw of an object.
  static std::vector<CATNavigBox*> GetAllBoxes();

  // Used by the nodes.
  void Register(CATNavigInstance* iInstance);
  void Unregister(CATNavigInstance* iInstance);
  // Used by the window when it goes.
  void ForgetWindow() { m_window = nullptr; }

 private:
  CATFrmNavigGraphicWindow* m_window;
  std::vector<CATNavigInstance*> m_roots;  // counted
  std::unique_ptr<CATNavigController> m_controller;
  std::unordered_map<const CATBaseUnknown*, std::vector<CATNavigInstance*>> m_byObject;
};

#endif
