// Test doubles of nodes and of a rep-node container, shared by the tests of this library.
//
// A TSTNode component answers QKTIRepNode and QKTIPdmNode. As a rep node it shows its display
// text (or fails to, when told) and leads to the PDM node it was given (or to none). A
// TSTRepNodeCont component answers QKTIRepNodeCont with the root-node operations of a clipboard:
// AddAsRepRootNodes (empty first, then one new rep node per PDM node of the given rep nodes)
// and GetRepRootNodes (a new node shows the text of the node it was made for, or fails to as
// that one does). It answers QKTIPdmNodeCont as well, without behaviour, to stand for a graph.
#ifndef TSTNodeDoubles_h
#define TSTNodeDoubles_h

#include <string>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "TSTInterfaceStubs.h"

class TSTNode : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTNode();
  ~TSTNode() override;
  // A new node (one reference, held by the handle).
  static CATBaseUnknown_var Create(const std::string& iDisplay, const CATBaseUnknown_var& iPdmNode = NULL_var,
                                   bool iDisplayFails = false);

  std::string m_Display;
  CATBaseUnknown_var m_spPdmNode;
  CATBaseUnknown_var m_spParent;  // the parent rep node (null: a root)
  bool m_bDisplayFails;
  static int s_Live;  // nodes alive in the process
};

class TSTERepNodeOnNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  HRESULT GetDisplayString(CATUnicodeString* pusDisplayString) override;
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char ibPrintDebugInfo, unsigned char* pbFound) override;
  HRESULT GetParent(QKTIRepNode_var* pspIRepNode) override;
};

class TSTEPdmNodeOnNode : public TSTStubPdmNode {
  CATDeclareClass
};

class TSTRepNodeCont : public CATBaseUnknown {
  CATDeclareClass
 public:
  static CATBaseUnknown_var Create();
  CATListValCATBaseUnknown_var m_RootNodes;
};

class TSTERepNodeContOnRepNodeCont : public TSTStubRepNodeCont {
  CATDeclareClass
 public:
  HRESULT AddAsRepRootNodes(const CATListValCATBaseUnknown_var& iPdmNodes, const unsigned char& ibEmptyFirst,
                            const unsigned char& ibRootNodeFlag, CATListValCATBaseUnknown_var* pResultNodes1,
                            CATListValCATBaseUnknown_var* pResultNodes2) override;
  HRESULT GetRepRootNodes(CATListValCATBaseUnknown_var* pListOfNodes, const unsigned char& ibRootNodeFlag,
                          const unsigned char& ibNavigationTreeOrder) override;
};

class TSTEPdmNodeContOnRepNodeCont : public TSTStubPdmNodeCont {
  CATDeclareClass
};

#endif
