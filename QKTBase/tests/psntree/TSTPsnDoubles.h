// Test doubles of the add-in's view of CATIA products, registered on the host's product
// objects of stand-in documents: the product-structure node (QKTIPsnNode) and the link to PDM
// nodes (QKTILinkToQkt). What they answer is set per test through TSTPsnWorld, keyed by a
// product's name: the instance name of an instance, the part number of a reference.
//
// - Father: the host's father (the reference that holds an instance), unless the test set
//   another one (to stand for the instance a reference is shown under). With the skip flag,
//   fathers marked "SkipNode" or "IgnoreNode" are passed over.
// - Direct children: the host's children; with special behaviour honoured a "SkipNode" child
//   gives its own children in its place and an "IgnoreNode" child is left out; an archive root
//   gives no children when asked so.
// - Node type: the one set, else the type of the reference's document, else "".
// - Dirty: the names set dirty.
// - PDM nodes: the nodes set per name; a name without nodes has none.
#ifndef TSTPsnDoubles_h
#define TSTPsnDoubles_h

#include <map>
#include <set>
#include <string>

#include "CATIProduct.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"

// The PDM nodes of a product: its part node and, for an instance, its structure relation
// (ProdStrucPdmNodeExists finds the product when either is set), its CATIA file node and its
// file-structure node.
struct TSTPsnLinks {
  QKTIPdmNode_var spPart;
  QKTIPdmRelNode_var spRelation;
  QKTIPdmNode_var spCatiaFile;
  QKTIPdmNode_var spFileStruc;
};

class TSTPsnWorld {
 public:
  // Registers the doubles again (they win over extensions registered before) and forgets
  // everything set before.
  static void Reset();
  // The key of a product: instance name for an instance, part number for a reference.
  static std::string KeyOf(const CATIProduct_var& spIProduct);

  static std::map<std::string, std::string> s_Behavior;      // name -> "SkipNode" / "IgnoreNode"
  static std::map<std::string, std::string> s_NodeType;      // name -> node type
  static std::set<std::string> s_Dirty;                      // names whose document is dirty
  static std::set<std::string> s_ArchiveRoots;               // names that are archive roots
  static std::map<CATBaseUnknown*, CATIProduct_var> s_Father;  // product object -> father
  static std::map<std::string, TSTPsnLinks> s_Links;         // name -> PDM nodes
};

#endif
