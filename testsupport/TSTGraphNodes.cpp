/*
 * Builds an in-memory PDM graph out of CATIA components, so that graph code can run against
 * objects, relations and a container that a test fills by hand. The data sits in the
 * implementation objects; the extension classes hold almost none and reach it through GetImpl, so
 * the interfaces of one node answer from the same TSTGraphState. Nodes are made by Create, joined
 * by Link and then read through the interfaces, with neighbour reads also leaving their arguments
 * in the state for the test to check. Made holds a reference to each double created, and Link
 * makes nodes hold each other, so TSTGraphClear has to run before they can be destroyed.
 */
#include "TSTGraphNodes.h"

#include "CATListOfCATUnicodeString.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTLoadManager.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTXmlWriter.h"
#include "TSTInterfaceStubs.h"

// The second cast is unchecked: whatever is not a TSTGraphObj is taken for a TSTGraphRel. A
// container must therefore not get here, which is why TSTGraphClear sorts containers out first.
static TSTGraphState& StateOf(CATBaseUnknown* iImpl) {
  if (TSTGraphObj* pObj = dynamic_cast<TSTGraphObj*>(iImpl)) return pObj->m_State;
  return static_cast<TSTGraphRel*>(iImpl)->m_State;
}

// Takes a handle on any interface of the node, because GetImpl leads back to the implementation
// object. The handle must not be null. The reference is to the live state, so a change made
// through it shows in the next interface call, and it is valid only as long as the node exists.
TSTGraphState& TSTGraph(const CATBaseUnknown_var& iNode) {
  CATBaseUnknown* pImpl = iNode->GetImpl();
  return StateOf(pImpl);
}

// Answers from the state's string attributes only; the "QktInfo" entries are a separate map that
// these methods do not look at.
class TSTEGraphAttributes : public TSTStubNodeAttributes {
  CATDeclareClass
 public:
  TSTGraphState& State() { return StateOf(GetImpl()); }
  HRESULT GetKey(CATUnicodeString* pusKey) override {
    if (!pusKey) return E_FAIL;
    *pusKey = State().key.c_str();
    return S_OK;
  }
  HRESULT AttributeIsDefined(const CATUnicodeString& iusAttrName, unsigned char* pb) override {
    *pb = State().strings.count(iusAttrName.StdString()) ? 1 : 0;
    return S_OK;
  }
  // The string attributes are single texts.
  HRESULT GetAttributeDataType(const CATUnicodeString& iusAttrName, CATUnicodeString* pusDataType) override {
    if (!pusDataType || !State().strings.count(iusAttrName.StdString())) return E_FAIL;
    *pusDataType = "GenericString";
    return S_OK;
  }
  // The string attributes' names, in name order.
  HRESULT GetStringAttributeNames(CATListValCATUnicodeString* pNames) override {
    if (!pNames) return E_FAIL;
    // The list is emptied first, so names left from an earlier call do not mix with the result.
    pNames->RemoveAll();
    for (const auto& entry : State().strings) pNames->Append(entry.first.c_str());
    return S_OK;
  }
  HRESULT GetStringAttributeValue(const CATUnicodeString& iusAttrName, CATUnicodeString* pusAttrValue, unsigned char,
                                  unsigned char) override {
    // A missing attribute fails and leaves the caller's text as it was. The two flags are ignored.
    auto it = State().strings.find(iusAttrName.StdString());
    if (it == State().strings.end()) return E_FAIL;
    *pusAttrValue = it->second.c_str();
    return S_OK;
  }
  // CATIA attributes live in the session index under the node key, as with the real nodes.
  HRESULT SetCatiaAttribute(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) override {
    // The value is stored outside the double, under its key. Two doubles with the same key
    // therefore share their CATIA attributes, and TSTGraphClear does not remove them.
    return g_QKTLoadManager.SetCatiaAttr(State().key.c_str(), iusName, iusValue);
  }
  HRESULT GetCatiaAttribute(const CATUnicodeString& iusName, CATUnicodeString* pusValue) override {
    return g_QKTLoadManager.GetCatiaAttr(State().key.c_str(), iusName, pusValue);
  }
  HRESULT SetCatiaAttributes(const CATListValCATUnicodeString& iNames, const CATListValCATUnicodeString& iValues) override {
    // CATIA lists count from 1. The shorter list sets the end: three names with two values set two
    // attributes and still answer S_OK. A failure stops the loop but leaves the attributes before
    // it set.
    for (int i = 1; i <= iNames.Size() && i <= iValues.Size(); ++i)
      if (FAILED(SetCatiaAttribute(iNames[i], iValues[i]))) return E_FAIL;
    return S_OK;
  }
  HRESULT GetCatiaAttributes(CATListValCATUnicodeString* pNames, CATListValCATUnicodeString* pValues) override {
    QKTHashTableNvSetAttribute* pSet = NULL;
    if (FAILED(g_QKTLoadManager.GetCatiaAttributesNvSetPtr(State().key.c_str(), &pSet)) || !pSet) return E_FAIL;
    return pSet->GetNvSet(pNames, pValues);
  }
  // <TAG><a name="N">V</a>...</TAG> for the named string attributes; a missing one fails.
  HRESULT ToXmlString(const CATListValCATUnicodeString& iAttributeNames, CATUnicodeString* pusXmlString,
                      const CATUnicodeString& iusInnerXml, const CATUnicodeString&,
                      const CATUnicodeString& iusElementName) override {
    const std::string tag = iusElementName.StdString();
    // The element is built in a local text and appended only at the end, so a missing attribute
    // leaves the caller's text unchanged. On success the caller's earlier content stays in front
    // of the new element.
    CATUnicodeString usXml;
    QKTXmlWriter xml(usXml);
    xml.Start(tag.c_str());
    for (int i = 1; i <= iAttributeNames.Size(); ++i) {
      auto it = State().strings.find(iAttributeNames[i].StdString());
      if (it == State().strings.end()) return E_FAIL;
      xml.AttrElement(iAttributeNames[i], it->second.c_str());
    }
    // The inner XML goes in as it is, after the attribute elements and before the closing tag.
    xml.Fragment(iusInnerXml).End(tag.c_str());
    pusXmlString->Append(usXml);
    return S_OK;
  }
};

// The operations of every PDM node double, on top of the stub of its interface.
#define TST_GRAPH_PDM_NODE_OPERATIONS                                                                    \
  TSTGraphState& State() { return StateOf(this->GetImpl()); }                                          \
  HRESULT GetClassName(CATUnicodeString* pusClassName) override {                                      \
    *pusClassName = State().cls.c_str();                                                               \
    return S_OK;                                                                                       \
  }                                                                                                    \
  HRESULT GetRepNodes(CATListValCATBaseUnknown_var* pList, const QKTIRepNodeCont_var&) override {      \
    *pList = State().repNodes;                                                                         \
    return S_OK;                                                                                       \
  }                                                                                                    \
  HRESULT SetQktInfoAttr(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) override { \
    State().info[iusName.StdString()] = iusValue.StdString();                                          \
    return S_OK;                                                                                       \
  }                                                                                                    \
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusName, CATUnicodeString* pusValue, const unsigned char&, \
                         unsigned char* pbFound, const unsigned char& ibEmptyCounts) override {        \
    return ReadInfo(State(), iusName, pusValue, pbFound, ibEmptyCounts);                               \
  }                                                                                                    \
  HRESULT GetQktInfoAttr(const CATUnicodeString& iusName, unsigned char* pbValue, const unsigned char&, \
                         unsigned char* pbFound, const unsigned char& ibEmptyCounts) override {        \
    return ReadBoolInfo(State(), iusName, pbValue, pbFound, ibEmptyCounts);                            \
  }                                                                                                    \
  const CATUnicodeString& GetPdmKey() override {                                                       \
    m_usKey = State().key.c_str();                                                                     \
    return m_usKey;                                                                                    \
  }                                                                                                    \
  HRESULT RedrawRepNodes(const unsigned char&) override {                                              \
    ++State().redraws;                                                                                 \
    return S_OK;                                                                                       \
  }                                                                                                    \
  /* The description is the string attribute "description", else the key. */                         \
  HRESULT GetDescriptionString(CATUnicodeString* pusDescription) override {                            \
    auto it = State().strings.find("description");                                                     \
    *pusDescription = (it != State().strings.end() ? it->second : State().key).c_str();                \
    return S_OK;                                                                                       \
  }                                                                                                    \
  /* An XML attribute of a "QktInfo" entry is the entry "<entry>@<attribute>". */                      \
  HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntry, const CATUnicodeString& iusAttr,  \
                                   CATUnicodeString* pusValue) override {                              \
    if (!State().info.count(iusEntry.StdString())) return E_FAIL;                                      \
    auto it = State().info.find(iusEntry.StdString() + "@" + iusAttr.StdString());                    \
    *pusValue = it != State().info.end() ? it->second.c_str() : "";                                    \
    return S_OK;                                                                                       \
  }                                                                                                    \
  CATUnicodeString m_usKey;

namespace {

// An entry with an empty value counts as missing unless ibEmptyCounts is set. What a miss answers
// depends on pbFound: with it, S_OK, an empty text and 0; without it, E_FAIL and an untouched
// value. This function and ReadBoolInfo must stay above the node classes, because the operations
// macro calls them where it is expanded.
HRESULT ReadInfo(TSTGraphState& iState, const CATUnicodeString& iusName, CATUnicodeString* pusValue,
                 unsigned char* pbFound, unsigned char ibEmptyCounts) {
  auto it = iState.info.find(iusName.StdString());
  if (it != iState.info.end() && (!it->second.empty() || ibEmptyCounts)) {
    *pusValue = it->second.c_str();
    if (pbFound) *pbFound = 1;
    return S_OK;
  }
  if (pbFound) {
    *pusValue = "";
    *pbFound = 0;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT ReadBoolInfo(TSTGraphState& iState, const CATUnicodeString& iusName, unsigned char* pbValue,
                     unsigned char* pbFound, unsigned char ibEmptyCounts) {
  // The found flag is kept locally because ReadInfo reports a miss as success when it gets one;
  // the caller may have passed none.
  CATUnicodeString usValue;
  unsigned char bFound = 0;
  (void)ReadInfo(iState, iusName, &usValue, &bFound, ibEmptyCounts);  // found flag given: never fails
  if (pbFound) *pbFound = bFound;
  // On a miss *pbValue keeps what the caller put there, so a default set before the call survives.
  if (!bFound) return pbFound ? S_OK : E_FAIL;
  // Only these three spellings of each value are accepted. An entry "yes", or an empty one that
  // counts, gives E_FAIL although *pbFound is already 1.
  if (usValue == "true" || usValue == "True" || usValue == "TRUE") *pbValue = 1;
  else if (usValue == "false" || usValue == "False" || usValue == "FALSE") *pbValue = 0;
  else return E_FAIL;
  return S_OK;
}

// The neighbours over links of the class (or of a class the relation is), of the classes to keep.
HRESULT Neighbours(TSTGraphState& iState, const std::vector<TSTGraphLink>& iLinks, const CATUnicodeString& iusClass,
                   CATListValCATBaseUnknown_var* pObjs, CATListValCATBaseUnknown_var* pRels,
                   const unsigned char& ibDerived, const CATListValCATUnicodeString& iKeep,
                   const unsigned char& ibNewest) {
  // The arguments are recorded before the search, so a read that finds nothing is recorded too.
  // Left and right reads share these fields: a right read of "A" followed by a left read of "B"
  // leaves lastRelClass "B" and neighbourReads 2.
  iState.lastRelClass = iusClass.StdString();
  iState.lastClassesToKeep.clear();
  for (int i = 1; i <= iKeep.Size(); ++i) iState.lastClassesToKeep.push_back(iKeep[i].StdString());
  // The flag is only recorded; it does not filter the result, so older versions that a test linked
  // are returned as well.
  iState.lastNewestOnly = ibNewest;
  ++iState.neighbourReads;
  pObjs->RemoveAll();
  if (pRels) pRels->RemoveAll();
  const std::string cls = iusClass.StdString();
  for (const TSTGraphLink& link : iLinks) {
    TSTGraphState& rel = TSTGraph(link.rel);
    // The link carries the class the relation had when Link ran, while isA is read from the
    // relation now. Changing the relation's class after linking does not change this match, but
    // adding a parent does.
    bool match = link.relClass == cls;
    // With a relation of class "B" whose isA holds "A", a request for "A" matches only if
    // ibDerived is set. Parents are not followed further, so a grandparent class has to be listed
    // in isA itself.
    if (!match && ibDerived)
      for (const std::string& parent : rel.isA) match = match || parent == cls;
    if (!match) continue;
    // An empty list keeps every class. Otherwise the object's own class must be in the list;
    // Locate gives a position from 1, or 0 when there is none.
    if (iKeep.Size() > 0 && iKeep.Locate(TSTGraph(link.obj).cls.c_str()) <= 0) continue;
    // Both lists grow together, so entry i of pRels is the relation that leads to entry i of
    // pObjs. An object reached over two matching relations appears twice.
    pObjs->Append(link.obj);
    if (pRels) pRels->Append(link.rel);
  }
  return S_OK;
}

}  // namespace

// Serves objects directly and relations through TSTEGraphRelPdmNode, so its methods must work with
// either kind of state.
class TSTEGraphPdmNode : public TSTStubPdmNode {
  CATDeclareClass
 public:
  // GetPdmKey returns a reference to a member of this extension, which the next call fills again
  // from the state.
  TST_GRAPH_PDM_NODE_OPERATIONS
  HRESULT GetSchemaNodePtr(QKTSchemaNode** pp) override {
    // The object definition wins if both are set. With neither, the result is a null pointer and
    // S_OK, unlike GetSchemaObjectPtr and GetSchemaRelationPtr, which fail.
    if (State().schemaObject) *pp = State().schemaObject;
    else *pp = State().schemaRelation;
    return S_OK;
  }
};

// Expands the same macro as TSTEGraphPdmNode, so a shared operation gives the same answer whether
// the caller holds a QKTIPdmNode or a QKTIPdmObjNode.
class TSTEGraphObjNode : public TSTStubPdmObjNode {
  CATDeclareClass
 public:
  TST_GRAPH_PDM_NODE_OPERATIONS
  HRESULT GetClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    *pusAttrValue = State().cls.c_str();
    // The name is optional for the caller. It is also the string attribute under which Make stores
    // the class.
    if (pusAttrName) *pusAttrName = "type";
    return S_OK;
  }
  HRESULT GetSchemaObjectPtr(QKTSchemaObject** pp) override {
    if (!State().schemaObject) return E_FAIL;
    *pp = State().schemaObject;
    return S_OK;
  }
  HRESULT GetRightNodes(const CATUnicodeString& iusClass, CATListValCATBaseUnknown_var* pObjs,
                        CATListValCATBaseUnknown_var* pRels, const QKTNodesToRetrieve&, const unsigned char& ibDerived,
                        const CATListValCATUnicodeString& iKeep, const unsigned char& ibNewest) override {
    // Right links lead to the objects at the end of relations that start here; GetLeftNodes runs
    // the same search over the relations that end here.
    return Neighbours(State(), State().right, iusClass, pObjs, pRels, ibDerived, iKeep, ibNewest);
  }
  HRESULT GetLeftNodes(const CATUnicodeString& iusClass, CATListValCATBaseUnknown_var* pObjs,
                       CATListValCATBaseUnknown_var* pRels, const QKTNodesToRetrieve&, const unsigned char& ibDerived,
                       const CATListValCATUnicodeString& iKeep, const unsigned char& ibNewest) override {
    return Neighbours(State(), State().left, iusClass, pObjs, pRels, ibDerived, iKeep, ibNewest);
  }
};

class TSTEGraphRelNode : public TSTStubPdmRelNode {
  CATDeclareClass
 public:
  TST_GRAPH_PDM_NODE_OPERATIONS
  HRESULT GetLeftObject(QKTIPdmObjNode_var* pspLeft) override {
    *pspLeft = State().leftObject;
    // A relation that was never linked, or was cleared, hands out a null handle together with
    // E_FAIL.
    return !*pspLeft ? E_FAIL : S_OK;
  }
  HRESULT GetRightObject(QKTIPdmObjNode_var* pspRight) override {
    *pspRight = State().rightObject;
    return !*pspRight ? E_FAIL : S_OK;
  }
  // The keys of the two objects; a relation missing either fails.
  HRESULT GetObjectKeys(CATUnicodeString* pusLeftKey, CATUnicodeString* pusRightKey) override {
    // This check has to come first, because TSTGraph dereferences the handle it is given.
    if (!State().leftObject || !State().rightObject) return E_FAIL;
    *pusLeftKey = TSTGraph(State().leftObject).key.c_str();
    *pusRightKey = TSTGraph(State().rightObject).key.c_str();
    return S_OK;
  }
  HRESULT GetRelationAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    *pusAttrValue = State().cls.c_str();
    if (pusAttrName) *pusAttrName = "relType";
    return S_OK;
  }
  HRESULT IsA(const CATUnicodeString& iusClass, unsigned char* pbIsA) override {
    const std::string cls = iusClass.StdString();
    *pbIsA = State().cls == cls ? 1 : 0;
    // Same flat rule as the derived match in Neighbours: the relation's own class or one listed in
    // isA, with no search through parents of parents.
    for (const std::string& parent : State().isA)
      if (parent == cls) *pbIsA = 1;
    return S_OK;
  }
  HRESULT GetSchemaRelationPtr(QKTSchemaRelation** pp) override {
    if (!State().schemaRelation) return E_FAIL;
    *pp = State().schemaRelation;
    return S_OK;
  }
};

class TSTEGraphContOnCont : public TSTStubPdmNodeCont {
  CATDeclareClass
 public:
  // The cast holds because this extension is declared for the late type TSTGraphCont alone.
  TSTGraphCont* Cont() { return static_cast<TSTGraphCont*>(GetImpl()); }
  // An unknown key is not an error: the answer is S_OK with a null node and *pbFound 0, so callers
  // must look at the flag.
  HRESULT GetPdmNodeByKey(const CATUnicodeString& iusKey, QKTIPdmNode_var* pspNode, unsigned char* pbFound) override {
    *pspNode = NULL_var;
    auto it = Cont()->m_Nodes.find(iusKey.StdString());
    *pbFound = it != Cont()->m_Nodes.end() ? 1 : 0;
    if (*pbFound) *pspNode = it->second;
    return S_OK;
  }
  // Every node given, in key order.
  HRESULT GetAllPdmNodes(CATListValCATBaseUnknown_var* pListOfNodes) override {
    // Appends without emptying the list, so entries the caller already had stay in front.
    for (const auto& node : Cont()->m_Nodes) pListOfNodes->Append(node.second);
    return S_OK;
  }
  // A PDM object node of the node model (through the dictionary), as the real graph makes it.
  HRESULT CreatePdmObjNode(const CATUnicodeString& iusKey, QKTIPdmObjNode_var* pspNode, const unsigned char&) override {
    // The new node is no TSTGraphObj, so TSTGraph must not be used on it. It is also not entered
    // in m_Nodes, and GetPdmNodeByKey will not find it.
    CATBaseUnknown* pNode = NULL;
    HRESULT hr = CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode));
    if (FAILED(hr) || !pNode) return E_FAIL;
    CATBaseUnknown_var spNode(pNode);
    // The handle has taken its own reference, so the one from the instantiation is given back
    // here. Releasing before the handle exists would destroy the node.
    pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    if (!spAttrs || FAILED(spAttrs->SetKey(iusKey))) return E_FAIL;
    *pspNode = spNode;
    return S_OK;
  }
  HRESULT UpdatePdmGraph(const CATIDOMDocument_var& ispDoc, CATListValCATBaseUnknown_var* pObjs,
                         CATListValCATBaseUnknown_var* pRels) override {
    // A null document succeeds without being counted, and the caller's lists stay as they were.
    if (!ispDoc) return S_OK;
    ++Cont()->m_Documents;
    return HandBack(pObjs, pRels);
  }
  HRESULT UpdatePdmGraph(const CATUnicodeString& iusPath, CATListValCATBaseUnknown_var* pObjs,
                         CATListValCATBaseUnknown_var* pRels) override {
    // Only the path is noted; the file is not opened, so it need not exist.
    Cont()->m_Files.push_back(iusPath.StdString());
    return HandBack(pObjs, pRels);
  }

 private:
  // Both kinds of response give the same prepared lists, whatever they contain, and m_Nodes does
  // not change. The assignment replaces what the caller's lists held; either pointer may be null.
  HRESULT HandBack(CATListValCATBaseUnknown_var* pObjs, CATListValCATBaseUnknown_var* pRels) {
    if (pObjs) *pObjs = Cont()->m_ObjsToReturn;
    if (pRels) *pRels = Cont()->m_RelsToReturn;
    return S_OK;
  }
};

// The three implementations extend nothing, hence CATNull. Each extension below names the late
// type it belongs to as its last argument, and its TIE makes it reachable through the interface.
CATImplementClass(TSTGraphObj, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTGraphRel, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTGraphCont, Implementation, CATBaseUnknown, CATNull)
// Object nodes are nodes of the node model too.
class TSTEGraphNode : public TSTStubNode {
  CATDeclareClass
};
// Declared for objects only: a relation double has no QKTINode.
CATImplementClass(TSTEGraphNode, DataExtension, CATBaseUnknown, TSTGraphObj)
CATImplementTIE(QKTINode, TSTEGraphNode)
CATImplementClass(TSTEGraphAttributes, DataExtension, CATBaseUnknown, TSTGraphObj)
CATImplementTIE(QKTINodeAttributes, TSTEGraphAttributes)
CATImplementClass(TSTEGraphPdmNode, DataExtension, CATBaseUnknown, TSTGraphObj)
CATImplementTIE(QKTIPdmNode, TSTEGraphPdmNode)
CATImplementClass(TSTEGraphObjNode, DataExtension, CATBaseUnknown, TSTGraphObj)
CATImplementTIE(QKTIPdmObjNode, TSTEGraphObjNode)
CATImplementClass(TSTEGraphContOnCont, DataExtension, CATBaseUnknown, TSTGraphCont)
CATImplementTIE(QKTIPdmNodeCont, TSTEGraphContOnCont)

// The relation late type gets its own extension classes (one class serves one late type).
class TSTEGraphRelAttributes : public TSTEGraphAttributes {
  CATDeclareClass
};
// Needs no code of its own, since StateOf finds the relation's state from the implementation
// object.
class TSTEGraphRelPdmNode : public TSTEGraphPdmNode {
  CATDeclareClass
};
CATImplementClass(TSTEGraphRelAttributes, DataExtension, CATBaseUnknown, TSTGraphRel)
CATImplementTIE(QKTINodeAttributes, TSTEGraphRelAttributes)
CATImplementClass(TSTEGraphRelPdmNode, DataExtension, CATBaseUnknown, TSTGraphRel)
CATImplementTIE(QKTIPdmNode, TSTEGraphRelPdmNode)
CATImplementClass(TSTEGraphRelNode, DataExtension, CATBaseUnknown, TSTGraphRel)
CATImplementTIE(QKTIPdmRelNode, TSTEGraphRelNode)

// Every node and container double made since the last clear.
static std::vector<CATBaseUnknown_var>& Made() {
  // Being local to the function, the list is constructed on first use, so a double may be created
  // even during static initialisation.
  static std::vector<CATBaseUnknown_var> s_made;
  return s_made;
}

// Links form reference cycles that counting alone cannot free: after Link the left object holds
// the relation and the right object, and both of them hold the left one. Emptying these members
// breaks the cycles. Key, class, entries, string attributes and counters stay, so a node the test
// still holds keeps its identity but has no neighbours.
void TSTGraphClear() {
  for (const CATBaseUnknown_var& sp : Made()) {
    CATBaseUnknown* pImpl = sp->GetImpl();
    // Must come before StateOf, which would take a container for a relation.
    if (TSTGraphCont* pCont = dynamic_cast<TSTGraphCont*>(pImpl)) {
      pCont->m_Nodes.clear();
      pCont->m_ObjsToReturn.RemoveAll();
      pCont->m_RelsToReturn.RemoveAll();
      continue;
    }
    TSTGraphState& state = StateOf(pImpl);
    state.left.clear();
    state.right.clear();
    state.leftObject = NULL_var;
    state.rightObject = NULL_var;
    state.repNodes.RemoveAll();
  }
  // Done last, because these references keep the doubles alive while the loop empties them.
  // Doubles that nobody else holds are destroyed here.
  Made().clear();
}

// Shared by both node kinds; T needs a member m_State. The caller's handle is not the only
// reference, so dropping it does not destroy the node before TSTGraphClear.
template <class T>
static CATBaseUnknown_var Make(const std::string& iKey, const std::string& iClass,
                               const std::map<std::string, std::string>& iInfo) {
  T* p = new T();
  p->m_State.key = iKey;
  p->m_State.cls = iClass;
  p->m_State.info = iInfo;
  // Key and class are copied into the string attributes once. A test that later changes cls must
  // change strings["type"] too if both are to agree.
  p->m_State.strings["id"] = iKey;
  p->m_State.strings["type"] = iClass;
  CATBaseUnknown_var sp(p);
  // The object starts with the reference from new, and the handle adds a second; giving back the
  // first leaves the handles as sole owners.
  p->Release();
  Made().push_back(sp);
  return sp;
}

CATBaseUnknown_var TSTGraphObj::Create(const std::string& iKey, const std::string& iClass,
                                       const std::map<std::string, std::string>& iInfo) {
  return Make<TSTGraphObj>(iKey, iClass, iInfo);
}

CATBaseUnknown_var TSTGraphRel::Create(const std::string& iKey, const std::string& iClass,
                                       const std::map<std::string, std::string>& iInfo) {
  return Make<TSTGraphRel>(iKey, iClass, iInfo);
}

CATBaseUnknown_var TSTGraphCont::Create() {
  // Starts with no nodes: creating or linking doubles does not enter them here, so a test adds to
  // m_Nodes those that should be found by key. It is registered in Made because its lists also
  // hold nodes.
  TSTGraphCont* p = new TSTGraphCont();
  CATBaseUnknown_var sp(p);
  p->Release();
  Made().push_back(sp);
  return sp;
}

// Unchecked cast: the handle must be non-null and come from TSTGraphCont::Create.
TSTGraphCont* TSTGraphContOf(const CATBaseUnknown_var& iCont) { return static_cast<TSTGraphCont*>(iCont->GetImpl()); }

// All three handles must be non-null, and the relation's class must be set beforehand because it
// is copied into both links. A relation has one left and one right object: linking it again
// overwrites these, while the earlier objects keep their old links.
void Link(const CATBaseUnknown_var& iLeft, const CATBaseUnknown_var& iRel, const CATBaseUnknown_var& iRight) {
  TSTGraphState& rel = TSTGraph(iRel);
  rel.leftObject = iLeft;
  rel.rightObject = iRight;
  // For a relation of class "Uses", the left object gains a right link {"Uses", relation, right
  // object} and the right object a left link {"Uses", relation, left object}. Neighbours reads
  // links in the order they were added here.
  TSTGraph(iLeft).right.push_back({rel.cls, iRel, iRight});
  TSTGraph(iRight).left.push_back({rel.cls, iRel, iLeft});
}
