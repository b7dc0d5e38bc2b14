// A node of a navigation tree (CATNavigBox): it shows one object, its reference. The node is a
// component whose late type is the reference's late type followed by "_node", so extensions of
// that type (CATINavigModify, usually through CATNodeExtension) change its look. The node
// itself answers CATIGraphNode (its look) and CATINavigElement (its refresh).
//
// Nodes are made and destroyed by their tree. A node is expanded on request: its children are
// then nodes of the objects its reference's CATINavigateObject lists.
#ifndef CATNavigInstance_h
#define CATNavigInstance_h

#include <memory>
#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class CATNavigBox;
class CATPathElement;

class CATNavigInstance : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The object shown (borrowed), null once the node left its tree.
  CATBaseUnknown* GetReference() const { return m_reference; }
  // "<reference's late type>_node".
  const char* GetLateType() const override;
  // The node's own CATIGraphNode and CATINavigElement first, then the extensions of its late type.
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override;

  CATNavigBox* GetNavigBox() const { return m_box; }
  CATNavigInstance* GetParentInstance() const { return m_parent; }
  // 0 for a root.
  int GetDepth() const;
  const std::vector<CATNavigInstance*>& GetChildInstances() const { return m_children; }
  bool IsExpanded() const { return m_expanded; }
  // The reference is already shown by an ancestor: the node is never expanded.
  bool IsRecursion() const { return m_recursion; }

  // Asks the reference for its children and shows them (again when expanded already; nodes of
  // objects still listed keep their state). Nothing for a recursion or a node out of its tree.
  void Expand();
  // The same; the nodes made (and drawn) for it are appended to oNewNodes.
  void Expand(std::vector<CATNavigInstance*>* oNewNodes);
  // Drops the children.
  void Collapse();

  // The label: the identificators joined by " "; "<late type>" of the reference when it has no
  // CATINavigateObject or no identificators.
  CATUnicodeString GetLabel() const;
  // The path of the references from the root down to this node's reference (one reference for
  // the caller), null for a node out of its tree.
  CATPathElement* BuildPath() const;

  // Used by the tree.
  CATNavigInstance(CATNavigBox* iBox, CATNavigInstance* iParent, CATBaseUnknown* iReference);
  CATNavigInstance(const CATNavigInstance&) = delete;
  CATNavigInstance& operator=(const CATNavigInstance&) = delete;
  ~CATNavigInstance() override;
  // Reads label and look again (CATINavigModify::UpdateElem); counted as one update.
  void RefreshLook();
  // Leaves the tree: children first; the reference is released.
  void Detach();

  struct Look;
  class GraphNode;
  class NavigElement;

 private:
  CATNavigBox* m_box;
  CATNavigInstance* m_parent;
  CATBaseUnknown* m_reference;  // counted
  std::string m_lateType;
  std::vector<CATNavigInstance*> m_children;  // counted
  bool m_expanded = false;
  bool m_recursion = false;
  std::unique_ptr<Look> m_look;
  std::unique_ptr<GraphNode> m_graphNode;
  std::unique_ptr<NavigElement> m_navigElement;
};

#endif
