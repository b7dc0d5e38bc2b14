// The state and the operations every PDM node shares, written once for the three PDM late types.
// A node's PDM interfaces (QKTIPdmNode and, on object and relation nodes, QKTIPdmObjNode or
// QKTIPdmRelNode) are bases of ONE extension object, so the key, the container and the schema
// node are the same whichever interface a caller holds.
#ifndef QKTPdmNodeState_h
#define QKTPdmNodeState_h

#include <optional>

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTIPdmNode.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTNodeContainerMember.h"
#include "QKTNodeKey.h"

class QKTSchemaNode;

// The operations of QKTIPdmNode, implemented on the shared state. Every function takes the node
// component (what the interface handles reach) as its first argument.
class QKTPdmNodeState : public QKTNodeContainerMember {
 public:
  QKTPdmNodeState();
  virtual ~QKTPdmNodeState();
  QKTPdmNodeState(const QKTPdmNodeState&) = delete;
  QKTPdmNodeState& operator=(const QKTPdmNodeState&) = delete;

  void LeaveContainer(const CATBaseUnknown* ipContainer) override;

  // The node component behind the extension (the first interface part the host bound).
  virtual CATBaseUnknown* Component() = 0;
  // The schema node as the late type sees it: object nodes answer with their schema object,
  // relation nodes with their schema relation.
  virtual HRESULT SchemaNodeOf(QKTSchemaNode** ppSchemaNode);

  HRESULT DoGetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString);
  HRESULT DoGetPdmClass(CATUnicodeString* pusPdmClass);
  HRESULT DoGetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes, const QKTIRepNodeCont_var& ispIRepNodeCont);
  HRESULT DoRedrawRepNodes(const unsigned char& ibRedrawAllChildren);
  HRESULT DoPreselectRepNodes();
  HRESULT DoHighlightRepNodes(const unsigned char& ibHighlightFlag, const unsigned char& ibHighlightRelationChildren);
  HRESULT DoGetClassName(CATUnicodeString* pusClassName);
  HRESULT DoGetDescriptionString(CATUnicodeString* pusDescriptionString);
  HRESULT DoSetQktInfoAttr(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue);
  HRESULT DoGetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                           const unsigned char& ibReportMissing, unsigned char* pbFound,
                           const unsigned char& ibEmptyCountsAsFound);
  HRESULT DoGetQktInfoAttr(const CATUnicodeString& usAttrName, unsigned char* pbAttrValue,
                           const unsigned char& ibReportMissing, unsigned char* pbFound,
                           const unsigned char& ibEmptyCountsAsFound);
  HRESULT DoGetQktInfoAttr(const CATUnicodeString& usAttrName, CATListValCATUnicodeString* pAttrValues,
                           const unsigned char& ibReportMissing, unsigned char* pbFound,
                           const unsigned char& ibEmptyCountsAsFound);
  HRESULT DoGetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName, const CATUnicodeString& iusXmlAttrName,
                                     CATUnicodeString* pusXmlAttrValue);
  HRESULT DoSetSchemaNodePtr(QKTSchemaNode* pSchemaNode);
  HRESULT DoGetSchemaNodePtr(QKTSchemaNode** ppSchemaNode);
  HRESULT DoSetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont);
  HRESULT DoGetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont);
  HRESULT DoIsAffectedByCurrentAction(unsigned char* pbIsAffected);
  HRESULT DoSetPdmKey();
  const CATUnicodeString& DoGetPdmKey() const { return m_PdmKey.Text(); }
  unsigned int DoGetPdmKeyHash() const { return m_PdmKey.Hash(); }

  // The attribute names that identify the node in request XML, and the node written as request
  // XML with exactly those attributes.
  HRESULT GetIdentifyingAttributes(CATListValCATUnicodeString* pAttrList);
  HRESULT PdmNodeToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                       const CATUnicodeString& iusOpeningTagText, const CATUnicodeString& iusTagName);
  HRESULT PrintAttributeDoesNotExistError(const CATUnicodeString& usAttrName);

 protected:
  // The node's "QktInfo" list for one call (*pForCall holds a view made for it).
  static HRESULT QktInfoList(const QKTINodeAttributes_var& ispAttributes, std::optional<QKTNameValueListAttr>* pForCall,
                             QKTNameValueListAttr** ppQktInfo);
  HRESULT GetNodeKey(CATUnicodeString* pusKey);
  HRESULT GetObjectStateSuffix(CATUnicodeString* pusSuffix);
  // Empties the preselected set (or, with ibHighlighted, the highlighted set) of the editor of
  // each rep node's window that holds elements.
  HRESULT EmptySelectionSetsOfWindows(const CATListValCATBaseUnknown_var& iRepNodes, unsigned char ibHighlighted);

  // Not owned: the schema lives for the process. Object and relation nodes keep their schema
  // object or relation here (what they answer as their schema node).
  QKTSchemaNode* m_pSchemaNode;
  // Not owned: the container holds the node and clears this when it lets the node go.
  CATBaseUnknown* m_pPdmNodeCont;
  // The node's own key block when the PDM key has the node key's text (as a merged node's has),
  // else a block of its own; null until the PDM key is set.
  QKTNodeKeyRef m_PdmKey;
};

// The interface forwarding of the shared operations onto the state, for an extension whose
// bases are the interfaces Itfs (QKTIPdmNode first).
template <class... Itfs>
class QKTPdmNodeExtension : public Itfs..., public QKTPdmNodeState {
 public:
  CATBaseUnknown* Component() override {
    CATBaseUnknown* pComponent = nullptr;
    ((pComponent = pComponent ? pComponent : BoundComponent(static_cast<Itfs*>(this))), ...);
    return pComponent;
  }

  HRESULT GetNodeDescriptionString(CATUnicodeString* p) override { return DoGetNodeDescriptionString(p); }
  HRESULT GetPdmClass(CATUnicodeString* p) override { return DoGetPdmClass(p); }
  HRESULT GetRepNodes(CATListValCATBaseUnknown_var* p, const QKTIRepNodeCont_var& sp) override {
    return DoGetRepNodes(p, sp);
  }
  HRESULT RedrawRepNodes(const unsigned char& b) override { return DoRedrawRepNodes(b); }
  HRESULT PreselectRepNodes() override { return DoPreselectRepNodes(); }
  HRESULT HighlightRepNodes(const unsigned char& b1, const unsigned char& b2) override {
    return DoHighlightRepNodes(b1, b2);
  }
  HRESULT GetClassName(CATUnicodeString* p) override { return DoGetClassName(p); }
  HRESULT GetDescriptionString(CATUnicodeString* p) override { return DoGetDescriptionString(p); }
  HRESULT GetQktAttr(const CATUnicodeString&, unsigned char* pbAttrValue, const unsigned char&, unsigned char*,
                     const unsigned char&) override;
  HRESULT GetQktAttr(const CATUnicodeString&, CATListValCATUnicodeString* pAttrValues, const unsigned char&,
                     unsigned char*, const unsigned char&) override;
  HRESULT GetQktAttr(const CATUnicodeString&, CATUnicodeString* pusAttrValue, const unsigned char&, unsigned char*,
                     const unsigned char&) override;
  HRESULT SetQktInfoAttr(const CATUnicodeString& n, const CATUnicodeString& v) override {
    return DoSetQktInfoAttr(n, v);
  }
  HRESULT GetQktInfoAttr(const CATUnicodeString& n, unsigned char* p, const unsigned char& r, unsigned char* f,
                         const unsigned char& e) override {
    return DoGetQktInfoAttr(n, p, r, f, e);
  }
  HRESULT GetQktInfoAttr(const CATUnicodeString& n, CATListValCATUnicodeString* p, const unsigned char& r,
                         unsigned char* f, const unsigned char& e) override {
    return DoGetQktInfoAttr(n, p, r, f, e);
  }
  HRESULT GetQktInfoAttr(const CATUnicodeString& n, CATUnicodeString* p, const unsigned char& r, unsigned char* f,
                         const unsigned char& e) override {
    return DoGetQktInfoAttr(n, p, r, f, e);
  }
  HRESULT GetQktInfoAttrXmlAttrVal(const CATUnicodeString& n, const CATUnicodeString& x,
                                   CATUnicodeString* p) override {
    return DoGetQktInfoAttrXmlAttrVal(n, x, p);
  }
  HRESULT SetSchemaNodePtr(QKTSchemaNode* p) override { return DoSetSchemaNodePtr(p); }
  HRESULT GetSchemaNodePtr(QKTSchemaNode** p) override { return DoGetSchemaNodePtr(p); }
  HRESULT SetPdmNodeContainer(const QKTIPdmNodeCont_var& sp) override { return DoSetPdmNodeContainer(sp); }
  HRESULT GetPdmNodeContainer(QKTIPdmNodeCont_var* p) override { return DoGetPdmNodeContainer(p); }
  HRESULT IsAffectedByCurrentAction(unsigned char* p) override { return DoIsAffectedByCurrentAction(p); }
  HRESULT SetPdmKey() override { return DoSetPdmKey(); }
  const CATUnicodeString& GetPdmKey() override { return DoGetPdmKey(); }
  unsigned int GetPdmKeyHash() override { return DoGetPdmKeyHash(); }

 private:
  static CATBaseUnknown* BoundComponent(CATBaseUnknown* ipPart) {
    CATBaseUnknown* pImpl = ipPart->GetImpl();
    return pImpl != ipPart ? pImpl : nullptr;
  }
};

// The three reads of generic PDM attributes have no source: they always answer "none".
HRESULT QKTPdmNodeNoQktAttr(const void* ipOut, const char* iCondition);

template <class... Itfs>
HRESULT QKTPdmNodeExtension<Itfs...>::GetQktAttr(const CATUnicodeString&, unsigned char* pbAttrValue,
                                                 const unsigned char&, unsigned char*, const unsigned char&) {
  return QKTPdmNodeNoQktAttr(pbAttrValue, "pbAttrValue != NULL");
}
template <class... Itfs>
HRESULT QKTPdmNodeExtension<Itfs...>::GetQktAttr(const CATUnicodeString&, CATListValCATUnicodeString* pAttrValues,
                                                 const unsigned char&, unsigned char*, const unsigned char&) {
  return QKTPdmNodeNoQktAttr(pAttrValues, "pAttrValues != NULL");
}
template <class... Itfs>
HRESULT QKTPdmNodeExtension<Itfs...>::GetQktAttr(const CATUnicodeString&, CATUnicodeString* pusAttrValue,
                                                 const unsigned char&, unsigned char*, const unsigned char&) {
  return QKTPdmNodeNoQktAttr(pusAttrValue, "pusAttrValue != NULL");
}

#endif
