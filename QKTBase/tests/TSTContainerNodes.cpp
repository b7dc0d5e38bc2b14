/*
 * Supplies PDM object and relation nodes whose answers a test dictates, for exercising code that
 * holds such nodes and writes them as XML. The data sits in the m_State of the component,
 * TSTCntObj or TSTCntRel; the data extensions that implement the interfaces hold none of their own
 * and reach it through StateOf. A test makes a node with Create, sets its failure switches through
 * TSTCntState and reads back there what ToXml was called with. Operations outside this small set
 * return E_NOTIMPL, so a caller gets an error and not an invented result.
 */
#include "TSTContainerNodes.h"

#include "QKTXmlWriter.h"

// Tries TSTCntObj first and takes anything else for a TSTCntRel. The second cast is unchecked, so
// iImpl must be one of these two components; a third node class would need its own branch here.
static TSTCntNodeState& StateOf(CATBaseUnknown* iImpl) {
  if (TSTCntObj* pObj = dynamic_cast<TSTCntObj*>(iImpl)) return pObj->m_State;
  return static_cast<TSTCntRel*>(iImpl)->m_State;
}

// The operations every PDM node has; those the containers call read the component's state.
template <class Itf>
class TSTCntNodeOps : public Itf {
 public:
  // Goes through the implementation object, not the extension, so that the QKTIPdmNode extension
  // and the object or relation extension of one component share a single state.
  TSTCntNodeState& State() { return StateOf(this->GetImpl()); }
  HRESULT GetNodeDescriptionString(CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetPdmClass(CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetRepNodes(CATListValCATBaseUnknown_var*, const QKTIRepNodeCont_var&) override { return E_NOTIMPL; }
  HRESULT RedrawRepNodes(const unsigned char&) override { return E_NOTIMPL; }
  HRESULT PreselectRepNodes() override { return E_NOTIMPL; }
  HRESULT HighlightRepNodes(const unsigned char&, const unsigned char&) override { return E_NOTIMPL; }
  // On failure the caller's string keeps its old value, since the switch and the pointer are
  // tested before anything is written.
  HRESULT GetClassName(CATUnicodeString* pusClassName) override {
    if (State().m_bClassNameFails || !pusClassName) return E_FAIL;
    *pusClassName = State().m_Class;
    return S_OK;
  }
  // Has its own switch, separate from the one for the class name, so a test can fail either query
  // alone.
  HRESULT GetDescriptionString(CATUnicodeString* pusDescriptionString) override {
    if (State().m_bDescriptionFails || !pusDescriptionString) return E_FAIL;
    *pusDescriptionString = State().m_Description;
    return S_OK;
  }
  HRESULT GetQktAttr(const CATUnicodeString&, unsigned char*, const unsigned char&, unsigned char*,
                     const unsigned char&) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString&, CATListValCATUnicodeString*, const unsigned char&, unsigned char*,
                     const unsigned char&) override { return E_NOTIMPL; }
  HRESULT GetQktAttr(const CATUnicodeString&, CATUnicodeString*, const unsigned char&, unsigned char*,
                     const unsigned char&) override { return E_NOTIMPL; }
  HRESULT SetQktInfoAttr(const CATUnicodeString&, const CATUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString&, unsigned char*, const unsigned char&, unsigned char*,
                         const unsigned char&) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString&, CATListValCATUnicodeString*, const unsigned char&, unsigned char*,
                         const unsigned char&) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttr(const CATUnicodeString&, CATUnicodeString*, const unsigned char&, unsigned char*,
                         const unsigned char&) override { return E_NOTIMPL; }
  HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString&, const CATUnicodeString&, CATUnicodeString*) override {
    return E_NOTIMPL;
  }
  HRESULT SetSchemaNodePtr(QKTSchemaNode*) override { return E_NOTIMPL; }
  HRESULT GetSchemaNodePtr(QKTSchemaNode**) override { return E_NOTIMPL; }
  HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var&) override { return E_NOTIMPL; }
  HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var*) override { return E_NOTIMPL; }
  HRESULT IsAffectedByCurrentAction(unsigned char*) override { return E_NOTIMPL; }
  HRESULT SetPdmKey() override { return E_NOTIMPL; }
  // Hands out a reference into the component's state: it stays valid only while the component
  // lives, and a later change of m_Key shows through it.
  const CATUnicodeString& GetPdmKey() override { return State().m_Key; }
  // A constant still keeps the rule that equal keys have equal hashes, but every node collides, so
  // a lookup by hash has to compare the keys themselves to tell nodes apart.
  unsigned int GetPdmKeyHash() override { return 0; }

 protected:
  // "<TAG k="KEY">INNER</TAG>", the key escaped like any request text.
  HRESULT WriteOwnXml(const char* iTag, CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                      const CATUnicodeString& iusOpeningTagText, const unsigned char& ibFlag) {
    TSTCntNodeState& state = State();
    // Counting and recording come before the failure test, so a call that fails, or one with a
    // null string, can be inspected as well.
    ++state.m_ToXmlCalls;
    state.m_LastInnerXml = iusInnerXml;
    // The opening tag text and the flag are only recorded; neither changes the XML written below.
    state.m_LastOpeningTagText = iusOpeningTagText;
    state.m_LastAdjacentFlag = ibFlag;
    if (state.m_bToXmlFails || !pusXmlString) return E_FAIL;
    // The writer works on the caller's own string, which is what lets the inner XML be appended
    // directly between Start and End.
    QKTXmlWriter xml(*pusXmlString);
    xml.Start(iTag, {{"k", state.m_Key}});
    // Appended as it stands, without the escaping the key gets, because it is already markup;
    // plain text with special characters must be escaped by the caller.
    pusXmlString->Append(iusInnerXml);
    xml.End(iTag);
    return S_OK;
  }
};

// Adds nothing to the shared operations; it is a class of its own because the registration below
// ties each extension class to one component.
class TSTECntPdmNodeOnObj : public TSTCntNodeOps<QKTIPdmNode> {
  CATDeclareClass
};

class TSTECntPdmNodeOnRel : public TSTCntNodeOps<QKTIPdmNode> {
  CATDeclareClass
};

// Of the operations added here, only ToXml and GetClassAttr give an answer; navigation to
// neighbouring nodes and the schema links are not modelled.
class TSTECntObjNode : public TSTCntNodeOps<QKTIPdmObjNode> {
  CATDeclareClass
 public:
  HRESULT IsPdmRootNode(unsigned char*) override { return E_NOTIMPL; }
  HRESULT GetRightNodes(const CATUnicodeString&, CATListValCATBaseUnknown_var*, CATListValCATBaseUnknown_var*,
                        const QKTNodesToRetrieve&, const unsigned char&, const CATListValCATUnicodeString&,
                        const unsigned char&) override { return E_NOTIMPL; }
  HRESULT GetLeftNodes(const CATUnicodeString&, CATListValCATBaseUnknown_var*, CATListValCATBaseUnknown_var*,
                       const QKTNodesToRetrieve&, const unsigned char&, const CATListValCATUnicodeString&,
                       const unsigned char&) override { return E_NOTIMPL; }
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddAdjacentXml) override {
    return WriteOwnXml("o", pusXmlString, iusInnerXml, iusOpeningTagText, ibAddAdjacentXml);
  }
  // The attribute name is optional, the value is not. m_bClassNameFails is not consulted, so this
  // can succeed on a node whose GetClassName fails.
  HRESULT GetClassAttr(CATUnicodeString* pusAttrValue, CATUnicodeString* pusAttrName) override {
    if (!pusAttrValue) return E_FAIL;
    *pusAttrValue = State().m_Class;
    if (pusAttrName) *pusAttrName = "type";
    return S_OK;
  }
  HRESULT SetSchemaObjectPtr(QKTSchemaObject*) override { return E_NOTIMPL; }
  HRESULT GetSchemaObjectPtr(QKTSchemaObject**) override { return E_NOTIMPL; }
  HRESULT RemoveAllAdjacentPdmRelNodes(const unsigned char&, const unsigned char&) override { return E_NOTIMPL; }
  HRESULT RetrieveAdjacentRelationNodes(CATListValCATBaseUnknown_var*, int) override { return E_NOTIMPL; }
};

class TSTECntRelNode : public TSTCntNodeOps<QKTIPdmRelNode> {
  CATDeclareClass
 public:
  HRESULT SetLeftObject(const QKTIPdmObjNode_var&) override { return E_NOTIMPL; }
  HRESULT SetRightObject(const QKTIPdmObjNode_var&) override { return E_NOTIMPL; }
  HRESULT GetLeftObject(QKTIPdmObjNode_var*) override { return E_NOTIMPL; }
  HRESULT GetRightObject(QKTIPdmObjNode_var*) override { return E_NOTIMPL; }
  HRESULT GetObjectKeys(CATUnicodeString*, CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetRelationAttr(CATUnicodeString*, CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetLeftRelationshipAttr(CATUnicodeString*, CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetRightRelationshipAttr(CATUnicodeString*, CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetLeftRelationClassAttr(CATUnicodeString*, CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT GetRightRelationClassAttr(CATUnicodeString*, CATUnicodeString*) override { return E_NOTIMPL; }
  HRESULT IsA(const CATUnicodeString&, unsigned char*) override { return E_NOTIMPL; }
  HRESULT SetSchemaRelationPtr(QKTSchemaRelation*) override { return E_NOTIMPL; }
  HRESULT GetSchemaRelationPtr(QKTSchemaRelation**) override { return E_NOTIMPL; }
  // The flag lands in the same m_LastAdjacentFlag field that object nodes use for theirs, and no
  // left object is written whatever its value.
  HRESULT ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                const CATUnicodeString& iusOpeningTagText, const unsigned char& ibAddLeftObjectXml) override {
    return WriteOwnXml("r", pusXmlString, iusInnerXml, iusOpeningTagText, ibAddLeftObjectXml);
  }
};

// The last argument of each extension names the component it extends. Both components offer
// QKTIPdmNode, but QKTIPdmObjNode is tied only to TSTCntObj and QKTIPdmRelNode only to TSTCntRel,
// so querying for these tells the two kinds apart.
CATImplementClass(TSTCntObj, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTCntRel, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTECntPdmNodeOnObj, DataExtension, CATBaseUnknown, TSTCntObj)
CATImplementTIE(QKTIPdmNode, TSTECntPdmNodeOnObj)
CATImplementClass(TSTECntObjNode, DataExtension, CATBaseUnknown, TSTCntObj)
CATImplementTIE(QKTIPdmObjNode, TSTECntObjNode)
CATImplementClass(TSTECntPdmNodeOnRel, DataExtension, CATBaseUnknown, TSTCntRel)
CATImplementTIE(QKTIPdmNode, TSTECntPdmNodeOnRel)
CATImplementClass(TSTECntRelNode, DataExtension, CATBaseUnknown, TSTCntRel)
CATImplementTIE(QKTIPdmRelNode, TSTECntRelNode)

CATBaseUnknown_var TSTCntObj::Create(const char* iClass, const char* iKey) {
  TSTCntObj* pObj = new TSTCntObj();
  pObj->m_State.m_Class = iClass;
  pObj->m_State.m_Key = iKey;
  CATBaseUnknown_var spObj(pObj);
  // Gives up the reference that came with new, leaving the smart pointer as sole owner: the count
  // goes from 1 to 2 when spObj is built and back to 1 here. Releasing before spObj exists would
  // destroy the object.
  pObj->Release();
  return spObj;
}

// Unlike an object node, a relation gets its description at creation; for an object a test has to
// set m_Description through TSTCntState.
CATBaseUnknown_var TSTCntRel::Create(const char* iClass, const char* iKey, const char* iDescription) {
  TSTCntRel* pRel = new TSTCntRel();
  pRel->m_State.m_Class = iClass;
  pRel->m_State.m_Key = iKey;
  pRel->m_State.m_Description = iDescription;
  CATBaseUnknown_var spRel(pRel);
  pRel->Release();
  return spRel;
}

// Returns the live state, not a copy, so switches set through it take effect on the next call. The
// node must come from one of the two Create functions and must outlive the reference.
TSTCntNodeState& TSTCntState(const CATBaseUnknown_var& iNode) { return StateOf(iNode.Impl()); }
