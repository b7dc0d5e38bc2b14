/*
 * Builds rep trees in memory and answers rep node, node attribute and container calls from plain
 * state that a test can read and change. The extension classes hold no data: each call goes
 * through GetImpl to the TSTRepNode or TSTRepCont that owns it. TSTRepNode::Create makes single
 * nodes, and TSTHang links a relation node and an object node below a parent. Both kinds of
 * component are registered in one process-wide list, which TSTRepClear walks to cut the links
 * between them, so a test calls it when it is done.
 */
#include "TSTRepNodes.h"

#include "CATListOfCATUnicodeString.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "TSTGraphNodes.h"
#include "TSTInterfaceStubs.h"

namespace {

// The cast is unchecked: the implementation passed in must be a TSTRepNode.
TSTRepState& RepNodeStateOf(CATBaseUnknown* iImpl) { return static_cast<TSTRepNode*>(iImpl)->m_State; }

// Holds a reference to each component made here until TSTRepClear, which needs the list to find
// nodes whose links form reference cycles.
std::vector<CATBaseUnknown_var>& Made() {
  static std::vector<CATBaseUnknown_var> s_made;
  return s_made;
}

// Process-wide counter for rep node keys. TSTRepClear sets it back to 0, so keys do not depend on
// which tests ran earlier.
int& RunningNumber() {
  static int s_number = 0;
  return s_number;
}

}  // namespace

class TSTERepNode : public TSTStubRepNode {
  CATDeclareClass
 public:
  TSTRepState& State() { return RepNodeStateOf(GetImpl()); }

  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode, unsigned char, unsigned char* pbFound) override {
    *pspIPdmNode = State().pdm;
    if (pbFound) *pbFound = !!State().pdm ? 1 : 0;
    // A missing PDM node is an error just when the caller gave no pbFound. With pbFound the answer
    // is S_OK and 0, and the handle is null in both cases.
    return !State().pdm && !pbFound ? E_FAIL : S_OK;
  }
  HRESULT GetPdmNodeKey(CATUnicodeString* pusKey) override {
    if (!State().pdm) return E_FAIL;
    *pusKey = TSTGraph(State().pdm).key.c_str();
    return S_OK;
  }
  HRESULT GetPdmNodeClassName(CATUnicodeString* pusClassName) override {
    if (!State().pdm) return E_FAIL;
    *pusClassName = TSTGraph(State().pdm).cls.c_str();
    return S_OK;
  }
  HRESULT RepresentsPdmObjNode(unsigned char* pb) override {
    if (!State().pdm) return E_FAIL;
    *pb = !!QKTIPdmObjNode_var(State().pdm) ? 1 : 0;
    return S_OK;
  }
  // A node showing an object answers S_OK with 0; failure is kept for a node that shows nothing.
  // pbMulti is optional and gets 0.
  HRESULT RepresentsPdmRelNode(unsigned char* pb, unsigned char* pbMulti) override {
    if (!State().pdm) return E_FAIL;
    *pb = !!QKTIPdmRelNode_var(State().pdm) ? 1 : 0;
    if (pbMulti) *pbMulti = 0;
    return S_OK;
  }
  HRESULT GetDisplayString(CATUnicodeString* pus) override {
    *pus = (State().display.empty() ? State().key : State().display).c_str();
    return S_OK;
  }
  HRESULT GetParent(QKTIRepNode_var* psp) override {
    *psp = State().parent;
    return !State().parent ? E_FAIL : S_OK;
  }
  // The parent when it shows an object, else the parent's parent.
  HRESULT GetParentObject(QKTIRepNode_var* psp) override {
    QKTIRepNode_var spParent = State().parent;
    if (!spParent) return E_FAIL;
    unsigned char bObj = 0;
    if (FAILED(spParent->RepresentsPdmObjNode(&bObj))) return E_FAIL;
    if (bObj) {
      *psp = spParent;
      return S_OK;
    }
    // Goes up one more level without checking what that node shows. This fits trees built by
    // TSTHang, where relation and object nodes alternate.
    return spParent->GetParent(psp);
  }
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pList) override {
    *pList = State().children;
    return S_OK;
  }
  // Direct children first, then the descendants of each.
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pList) override {
    pList->RemoveAll();
    pList->Append(State().children);
    for (int i = 1; i <= State().children.Size(); ++i) {
      CATListValCATBaseUnknown_var Below;
      // The recursive call empties the list it is given, so it needs its own; passing pList would
      // wipe the children gathered so far. With R1 and R2 as children, O1 below R1 and O2 below
      // R2, the result is R1, R2, O1, O2.
      QKTIRepNode_var(State().children[i])->GetAllChildren(&Below);
      pList->Append(Below);
    }
    return S_OK;
  }
  // Children showing a relation of the class (or of a class derived from it) or an object of
  // exactly that class.
  HRESULT GetFilteredDirectChildren(const CATUnicodeString& iusClass, CATListValCATBaseUnknown_var* pList) override {
    pList->RemoveAll();
    const std::string cls = iusClass.StdString();
    for (int i = 1; i <= State().children.Size(); ++i) {
      TSTRepState& child = RepNodeStateOf(State().children[i]->GetImpl());
      if (!child.pdm) continue;
      TSTGraphState& node = TSTGraph(child.pdm);
      // Base classes count for relations alone: with class "B" and isA holding "A", a relation
      // matches the filter "A" and an object does not.
      bool match = node.cls == cls;
      if (!!QKTIPdmRelNode_var(child.pdm))
        for (const std::string& parent : node.isA) match = match || parent == cls;
      if (match) pList->Append(State().children[i]);
    }
    return S_OK;
  }
  HRESULT GetSinglePdmRelationToBeDisplayed(QKTNodeRelationInfo* pInfo) override {
    // Lets a test force the failure; pInfo is then left unwritten.
    if (State().singleRelationFails) return E_FAIL;
    *pInfo = State().shown;
    return S_OK;
  }
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* psp) override {
    *psp = State().cont;
    return !State().cont ? E_FAIL : S_OK;
  }
};

class TSTERepNodeAttributes : public TSTStubNodeAttributes {
  CATDeclareClass
 public:
  // The rep node's own key, such as "A-Rep-1", not the key of the PDM node it shows.
  HRESULT GetKey(CATUnicodeString* pusKey) override {
    *pusKey = RepNodeStateOf(GetImpl()).key.c_str();
    return S_OK;
  }
};

class TSTERepCont : public TSTStubRepNodeCont {
  CATDeclareClass
 public:
  // Changes no tree and leaves the two result lists alone; a test that needs new nodes adds them
  // in its hook.
  HRESULT UpdateRepTree(const QKTIRepNode_var& ispIRepNode, const CATListValQKTNodeRelationInfo& iRelations,
                        const unsigned char& ibFirstLevelOnly, CATListValCATBaseUnknown_var*,
                        CATListValCATBaseUnknown_var*, const unsigned char& ibAddNewChildren,
                        const unsigned char& ibUpdateWindow, const unsigned char& ibListExisting) override {
    TSTRepCont* pCont = static_cast<TSTRepCont*>(GetImpl());
    TSTRepTreeUpdate update;
    update.start = ispIRepNode;
    for (int i = 1; i <= iRelations.Size(); ++i)
      update.relations.emplace_back(iRelations[i].GetRelationName().StdString(),
                                    iRelations[i].GetRelationDirection().StdString());
    update.firstLevelOnly = ibFirstLevelOnly;
    update.addNewChildren = ibAddNewChildren;
    update.updateWindow = ibUpdateWindow;
    update.listExisting = ibListExisting;
    // Recorded before the hook runs, so the hook finds this call as the last entry of m_Updates.
    // It is handed the local copy, which stays valid even if a nested update makes the vector
    // grow.
    pCont->m_Updates.push_back(update);
    return pCont->m_OnUpdate ? pCont->m_OnUpdate(update) : S_OK;
  }
};

// Ties each extension to its implementation, so a handle on a TSTRepNode can be asked for
// QKTIRepNode or QKTINodeAttributes and one on a TSTRepCont for QKTIRepNodeCont.
CATImplementClass(TSTRepNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTERepNode, DataExtension, CATBaseUnknown, TSTRepNode)
CATImplementTIE(QKTIRepNode, TSTERepNode)
CATImplementClass(TSTERepNodeAttributes, DataExtension, CATBaseUnknown, TSTRepNode)
CATImplementTIE(QKTINodeAttributes, TSTERepNodeAttributes)
CATImplementClass(TSTRepCont, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTERepCont, DataExtension, CATBaseUnknown, TSTRepCont)
CATImplementTIE(QKTIRepNodeCont, TSTERepCont)

TSTRepState& TSTRep(const CATBaseUnknown_var& iRepNode) { return RepNodeStateOf(iRepNode->GetImpl()); }

CATBaseUnknown_var TSTRepNode::Create(const CATBaseUnknown_var& iPdmNode) {
  TSTRepNode* p = new TSTRepNode();
  p->m_State.pdm = iPdmNode;
  const std::string pdmKey = !iPdmNode ? std::string("none") : TSTGraph(iPdmNode).key;
  // The third node made since the last clear, showing PDM key "A", gets "A-Rep-3"; without a PDM
  // node it would be "none-Rep-3".
  p->m_State.key = pdmKey + "-Rep-" + std::to_string(++RunningNumber());
  CATBaseUnknown_var sp(p);
  // Gives back the reference from new once the handle holds its own. Releasing before the handle
  // exists would destroy the node.
  p->Release();
  Made().push_back(sp);
  return sp;
}

CATBaseUnknown_var TSTHang(const CATBaseUnknown_var& iParent, const CATBaseUnknown_var& iRel,
                           const CATBaseUnknown_var& iObj, const char* iDirection, CATBaseUnknown_var* pRelRepNode) {
  CATBaseUnknown_var spRelRep = TSTRepNode::Create(iRel);
  CATBaseUnknown_var spObjRep = TSTRepNode::Create(iObj);
  TSTRepState& rel = TSTRep(spRelRep);
  rel.shown = QKTNodeRelationInfo(TSTGraph(iRel).cls.c_str(), iDirection);
  rel.parent = iParent;
  rel.children.Append(spObjRep);
  // The container is copied from the parent at this moment, so set it on the root before hanging
  // anything below; a later change does not reach these nodes.
  rel.cont = TSTRep(iParent).cont;
  TSTRep(spObjRep).parent = spRelRep;
  TSTRep(spObjRep).cont = TSTRep(iParent).cont;
  // Appended last, so the order of TSTHang calls is the order of the children.
  TSTRep(iParent).children.Append(spRelRep);
  if (pRelRepNode) *pRelRepNode = spRelRep;
  return spObjRep;
}

CATBaseUnknown_var TSTRepCont::Create() {
  TSTRepCont* p = new TSTRepCont();
  CATBaseUnknown_var sp(p);
  p->Release();
  Made().push_back(sp);
  return sp;
}

TSTRepCont* TSTRepContOf(const CATBaseUnknown_var& iCont) { return static_cast<TSTRepCont*>(iCont->GetImpl()); }

void TSTRepClear() {
  for (const CATBaseUnknown_var& sp : Made()) {
    CATBaseUnknown* pImpl = sp->GetImpl();
    if (TSTRepCont* pCont = dynamic_cast<TSTRepCont*>(pImpl)) {
      pCont->m_Updates.clear();
      // A hook may have captured handles; dropping it lets go of them.
      pCont->m_OnUpdate = nullptr;
      continue;
    }
    TSTRepState& state = RepNodeStateOf(pImpl);
    // Parent and child hold each other, so the links have to be cut while Made() still leads to
    // the nodes. Emptying the list first would leave the cycles alive.
    state.parent = NULL_var;
    state.children.RemoveAll();
    state.cont = NULL_var;
    state.pdm = NULL_var;
  }
  Made().clear();
  RunningNumber() = 0;
}
