/*
 * Gives key-carrying nodes and a graph the PDM interfaces that the index queries, by tying data
 * extensions to their late types. The key sits on the node implementation, and the attribute
 * extension reads it back through GetImpl. The graph extension resolves a key in the static table
 * s_Nodes, so a test fills that table before the lookup it wants answered. Because the table holds
 * handles, a node stays alive until its entry is removed.
 */
#include "TSTLoadManagerDoubles.h"

namespace {

// The cast is unchecked. It holds because the extensions that call it are tied to TSTLmObjNode and
// TSTLmRelNode, which both derive from TSTLmNode; an extension on another late type must not use
// it.
TSTLmNode* NodeOf(CATBaseUnknown* pImpl) { return static_cast<TSTLmNode*>(pImpl); }

}  // namespace

// The extensions, one class per (late type, interface) pair.
#define TST_LM_NODE_EXTENSIONS(LateType)                                                             \
  class TSTLmEPdmNodeOn##LateType : public TSTStubPdmNode {                                          \
    CATDeclareClass                                                                                  \
  };                                                                                                 \
  CATImplementClass(TSTLmEPdmNodeOn##LateType, DataExtension, CATBaseUnknown, LateType)              \
  CATImplementTIE(QKTIPdmNode, TSTLmEPdmNodeOn##LateType)                                            \
  class TSTLmEAttributesOn##LateType : public TSTStubNodeAttributes {                                \
    CATDeclareClass                                                                                  \
   public:                                                                                           \
    HRESULT GetKey(CATUnicodeString* pusKey) override {                                              \
      if (!pusKey) return E_FAIL;                                                                    \
      *pusKey = NodeOf(GetImpl())->m_Key.c_str();                                                    \
      return S_OK;                                                                                   \
    }                                                                                                \
  };                                                                                                 \
  CATImplementClass(TSTLmEAttributesOn##LateType, DataExtension, CATBaseUnknown, LateType)           \
  CATImplementTIE(QKTINodeAttributes, TSTLmEAttributesOn##LateType)

// The macro pastes the late type into the class names, so its first use makes
// TSTLmEPdmNodeOnTSTLmObjNode and the second TSTLmEPdmNodeOnTSTLmRelNode, and the two do not
// clash.
CATImplementClass(TSTLmObjNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTLmRelNode, Implementation, CATBaseUnknown, CATNull)
TST_LM_NODE_EXTENSIONS(TSTLmObjNode)
TST_LM_NODE_EXTENSIONS(TSTLmRelNode)

class TSTLmEObjNode : public TSTStubPdmObjNode {
  CATDeclareClass
};
CATImplementClass(TSTLmEObjNode, DataExtension, CATBaseUnknown, TSTLmObjNode)
CATImplementTIE(QKTIPdmObjNode, TSTLmEObjNode)

class TSTLmERelNode : public TSTStubPdmRelNode {
  CATDeclareClass
};
CATImplementClass(TSTLmERelNode, DataExtension, CATBaseUnknown, TSTLmRelNode)
CATImplementTIE(QKTIPdmRelNode, TSTLmERelNode)

class TSTLmEPdmNodeContOnGraph : public TSTStubPdmNodeCont {
  CATDeclareClass
 public:
  // An unknown key is not an error: with only "K1" in the table, asking for "K2" returns S_OK, a
  // null handle and *pbFound 0. E_FAIL is kept for a null output pointer, and pbFound may be null.
  HRESULT GetPdmNodeByKey(const CATUnicodeString& iusKey, QKTIPdmNode_var* pspIPdmNode, unsigned char* pbFound) override {
    if (!pspIPdmNode) return E_FAIL;
    *pspIPdmNode = QKTIPdmNode_var();
    auto it = TSTLmGraph::s_Nodes.find(iusKey.StdString());
    if (pbFound) *pbFound = it != TSTLmGraph::s_Nodes.end() ? 1 : 0;
    if (it != TSTLmGraph::s_Nodes.end()) *pspIPdmNode = it->second;
    return S_OK;
  }
};
CATImplementClass(TSTLmGraph, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTLmEPdmNodeContOnGraph, DataExtension, CATBaseUnknown, TSTLmGraph)
CATImplementTIE(QKTIPdmNodeCont, TSTLmEPdmNodeContOnGraph)

std::unordered_map<std::string, CATBaseUnknown_var> TSTLmGraph::s_Nodes;

namespace {

template <class T>
CATBaseUnknown_var Make(const std::string& iKey) {
  T* p = new T();
  p->m_Key = iKey;
  CATBaseUnknown_var sp(p);
  // The new object starts with one reference and the handle adds its own. Dropping the first one
  // leaves the handle as the owner; doing so before the handle exists would destroy the object.
  p->Release();
  return sp;
}

}  // namespace

CATBaseUnknown_var TSTLmObjNode::Create(const std::string& iKey) { return Make<TSTLmObjNode>(iKey); }
CATBaseUnknown_var TSTLmRelNode::Create(const std::string& iKey) { return Make<TSTLmRelNode>(iKey); }

// A new graph does not start empty: it answers from the same s_Nodes as the graphs before it.
CATBaseUnknown_var TSTLmGraph::Create() {
  TSTLmGraph* p = new TSTLmGraph();
  CATBaseUnknown_var sp(p);
  p->Release();
  return sp;
}
