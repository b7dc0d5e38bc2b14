// The DOM node components on libxml2.
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlstring.h>

#include <cstring>
#include <string>

#include "CATError.h"
#include "CATListOfCATUnicodeString.h"
#include "CATXMLInternal.h"

// ---- Interface identifiers and metaclasses --------------------------------------------------------

const IID IID_CATIDOMNode = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const IID IID_CATIDOMElement = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
const IID IID_CATIDOMDocument = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};
const IID IID_CATIDOMNodeList = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}};
const IID IID_CATIDOMNamedNodeMap = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}};
const IID IID_CATIDOMAttr = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06}};
const IID IID_CATIDOMCharacterData = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07}};
const IID IID_CATIDOMText = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08}};
const IID IID_CATIDOMCDATASection = {0x7e1c5a01, 0x3b2d, 0x4c11, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09}};

CATImplementInterface(CATIDOMNode, CATBaseUnknown)
CATImplementInterface(CATIDOMElement, CATIDOMNode)
CATImplementInterface(CATIDOMDocument, CATIDOMNode)
CATImplementInterface(CATIDOMNodeList, CATBaseUnknown)
CATImplementInterface(CATIDOMNamedNodeMap, CATBaseUnknown)
CATImplementInterface(CATIDOMAttr, CATIDOMNode)
CATImplementInterface(CATIDOMCharacterData, CATIDOMNode)
CATImplementInterface(CATIDOMText, CATIDOMCharacterData)
CATImplementInterface(CATIDOMCDATASection, CATIDOMText)

// ---- Errors ---------------------------------------------------------------------------------

HRESULT CATXMLFail(const char* iMsgId, const std::vector<CATUnicodeString>& iParams, const char* iFile, int iLine) {
  CATError* error = new CATError(iMsgId, "CATXMLParser");
  error->SetNLSParameters(iParams);
  error->Setup(iFile, iLine);
  return CATError::GetReturn(2, error, nullptr, iFile, iLine);
}

// ---- Helpers ------------------------------------------------------------------------------

namespace {

CATUnicodeString DomText(const xmlChar* s) { return s ? CATUnicodeString(reinterpret_cast<const char*>(s)) : CATUnicodeString(); }
const xmlChar* X(const CATUnicodeString& s) { return reinterpret_cast<const xmlChar*>(s.ConvertToChar()); }

// The name as the document writes it: "prefix:local" or "local".
std::string QName(xmlNode* n) {
  std::string name = n->name ? reinterpret_cast<const char*>(n->name) : "";
  if (n->ns && n->ns->prefix) return std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + name;
  return name;
}

bool QNameEquals(xmlNode* n, const std::string& iName) {
  const char* local = n->name ? reinterpret_cast<const char*>(n->name) : "";
  // Most names differ in their first character already.
  if (!(n->ns && n->ns->prefix)) return local[0] == iName.c_str()[0] && std::strcmp(local, iName.c_str()) == 0;
  const char* prefix = reinterpret_cast<const char*>(n->ns->prefix);
  size_t lp = std::strlen(prefix);
  return iName.size() > lp && iName.compare(0, lp, prefix) == 0 && iName[lp] == ':' &&
         iName.compare(lp + 1, std::string::npos, local) == 0;
}

bool IsCharacterData(xmlNode* n) {
  return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE ||
         n->type == XML_PI_NODE;
}

// Only elements and documents have children that this DOM shows.
bool IsContainer(xmlNode* n) {
  return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE;
}

xmlAttr* FindAttribute(xmlNode* iElement, const std::string& iName) {
  if (!iElement || iElement->type != XML_ELEMENT_NODE) return nullptr;
  for (xmlAttr* a = iElement->properties; a; a = a->next)
    if (QNameEquals(reinterpret_cast<xmlNode*>(a), iName)) return a;
  return nullptr;
}

CATUnicodeString AttributeValue(xmlAttr* a) {
  // The common case, a value of one text node, needs no copy by libxml2.
  if (!a->children) return CATUnicodeString();
  if (!a->children->next && a->children->type == XML_TEXT_NODE) return DomText(a->children->content);
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  CATUnicodeString s = DomText(v);
  if (v) xmlFree(v);
  return s;
}

// Replaces the value of an attribute with plain text (no entity parsing).
void SetAttributeValue(xmlAttr* a, const CATUnicodeString& iValue) {
  bool isId = a->atype == XML_ATTRIBUTE_ID;
  if (isId) xmlRemoveID(a->doc, a);
  if (a->children) xmlFreeNodeList(a->children);
  a->children = a->last = nullptr;
  xmlNode* t = xmlNewDocText(a->doc, X(iValue));
  if (t) {
    t->parent = reinterpret_cast<xmlNode*>(a);
    a->children = a->last = t;
  }
  if (isId) {
    xmlAddID(nullptr, a->doc, X(iValue), a);
    a->atype = XML_ATTRIBUTE_ID;
  }
}

// A removed attribute outlives the element whose namespace declaration it points to: point it
// to an equal declaration that the document itself owns (kept in its list of namespaces, after
// the "xml" namespace that libxml2 expects first there).
void KeepAttributeNamespace(xmlNode* iElement, xmlAttr* a) {
  xmlDoc* doc = a->doc;
  if (!a->ns || !doc) return;
  xmlSearchNs(doc, iElement, reinterpret_cast<const xmlChar*>("xml"));  // makes sure the list starts with it
  xmlNs* last = nullptr;
  for (xmlNs* ns = doc->oldNs; ns; ns = ns->next) {
    if (ns == a->ns) return;
    if (xmlStrEqual(ns->href, a->ns->href) && xmlStrEqual(ns->prefix, a->ns->prefix)) {
      a->ns = ns;
      return;
    }
    last = ns;
  }
  xmlNs* copy = xmlNewNs(nullptr, a->ns->href, a->ns->prefix);
  if (!copy) return;
  if (last)
    last->next = copy;
  else
    doc->oldNs = copy;
  a->ns = copy;
}

// Pre-order walk of the elements below iStart (iStart excluded).
template <class F>
void ForEachDescendantElement(xmlNode* iStart, F iVisit) {
  xmlNode* cur = iStart->children;
  while (cur) {
    if (cur->type == XML_ELEMENT_NODE) {
      iVisit(cur);
      if (cur->children) {
        cur = cur->children;
        continue;
      }
    }
    while (cur && !cur->next) {
      cur = cur->parent;
      if (cur == iStart) cur = nullptr;
    }
    if (cur) cur = cur->next;
  }
}

// Every element below iStart (iStart excluded) in document order, each given to iVisit with its
// name as the document's dictionary holds it (null: to be compared on the node). From the
// document's parsed list where that covers them (iStart is the document or its element, and the
// list still holds), else by a walk of the tree.
template <class F>
void ForEachElementBelow(const CATDOMDocument* d, xmlNode* iStart, F iVisit) {
  size_t visited = 0;
  if (const CATDOMElementList* parsed = d->ParsedElements()) {
    // The document element is listed first.
    const bool fromDocument = iStart == reinterpret_cast<const xmlNode*>(d->GetXmlDoc());
    if (fromDocument || iStart == (*parsed)[0].node) {
      parsed->ForEachFrom(fromDocument ? 0 : 1, [&](const CATDOMElementRecord& r) {
        ++visited;
        iVisit(r.name, r.node);
      });
      d->Visited(visited);
      return;
    }
  }
  ForEachDescendantElement(iStart, [&](xmlNode* e) {
    ++visited;
    iVisit(e->ns && e->ns->prefix ? nullptr : e->name, e);
  });
  d->Visited(visited);
}

HRESULT ElementsByTagName(CATDOMDocument* d, xmlNode* iStart, bool iIncludeStart, const CATUnicodeString& iName,
                          CATIDOMNodeList_var& oList) {
  const CATDOMNameTest test(d->GetXmlDoc(), iName.StdString());
  const bool all = test.IsAny();
  CATDOMNodeList* list = new CATDOMNodeList;
  auto add = [&](xmlNode* e) {
    CATIDOMNode_var h;
    d->Assign(e, h);
    list->m_nodes.push_back(std::move(h));
  };
  if (iIncludeStart && iStart->type == XML_ELEMENT_NODE && (all || test(iStart))) add(iStart);
  ForEachElementBelow(d, iStart, [&](const xmlChar* iElementName, xmlNode* e) {
    if (all || (iElementName ? test.UnprefixedNameIs(iElementName) : test(e))) add(e);
  });
  oList = static_cast<CATBaseUnknown*>(list);
  list->Release();
  return S_OK;
}

// Tells whether an element's name is among a set of names ("*": every element). Elements of a
// parsed document share their names (dictionary entries), and a walk meets few distinct ones: the
// answer for the last few name entries met is kept, so that most elements cost one pointer
// comparison, whatever the number of names asked for.
class NameMatcher {
 public:
  NameMatcher(xmlDoc* iDoc, const std::vector<std::string>& iNames) {
    m_tests.reserve(iNames.size());
    for (const std::string& name : iNames) {
      m_tests.emplace_back(iDoc, name);
      if (m_tests.back().IsAny()) m_all = true;
    }
  }
  bool Matches(const xmlNode* e) { return Matches(e->ns && e->ns->prefix ? nullptr : e->name, e); }
  // The same for an element whose unprefixed name is iName (null: a prefixed name, whose answer
  // depends on its prefix too, or no name: such elements are always compared). An element whose
  // name is remembered is not read at all.
  bool Matches(const xmlChar* iName, const xmlNode* e) {
    if (m_all) return true;
    if (iName) {
      for (size_t i = 0; i < kRemembered; ++i)
        if (m_names[i] == iName) return m_answers[i];
    }
    bool match = false;
    for (const CATDOMNameTest& test : m_tests)
      if (test(e)) {
        match = true;
        break;
      }
    if (iName) {
      m_names[m_next] = iName;
      m_answers[m_next] = match;
      m_next = (m_next + 1) % kRemembered;
    }
    return match;
  }

 private:
  static const size_t kRemembered = 8;
  std::vector<CATDOMNameTest> m_tests;
  bool m_all = false;
  const xmlChar* m_names[kRemembered] = {};
  bool m_answers[kRemembered] = {};
  size_t m_next = 0;
};

// The direct child elements of iParent, or all the elements below it, whose name is among
// iNames ("*" in iNames: every element); only those become components.
HRESULT ElementsByTagNames(CATDOMDocument* d, xmlNode* iParent, const std::vector<std::string>& iNames,
                           bool iDirectChildrenOnly, CATIDOMNodeList_var& oList) {
  NameMatcher matcher(d->GetXmlDoc(), iNames);
  CATDOMNodeList* list = new CATDOMNodeList;
  auto add = [&](xmlNode* e) {
    CATIDOMNode_var h;
    d->Assign(e, h);
    list->m_nodes.push_back(std::move(h));
  };
  if (iDirectChildrenOnly) {
    size_t visited = 0;
    for (xmlNode* c = iParent->children; c; c = c->next, ++visited)
      if (c->type == XML_ELEMENT_NODE && matcher.Matches(c)) add(c);
    d->Visited(visited);
  } else {
    ForEachElementBelow(d, iParent, [&](const xmlChar* iName, xmlNode* e) {
      if (matcher.Matches(iName, e)) add(e);
    });
  }
  oList = static_cast<CATBaseUnknown*>(list);
  list->Release();
  return S_OK;
}

}  // namespace

CATDOMNameTest::CATDOMNameTest(const xmlDoc* iDoc, const std::string& iName) : m_name(&iName) {
  m_plain = std::strlen(iName.c_str()) == iName.size();
  if (m_plain && iDoc && iDoc->dict)
    m_interned = xmlDictExists(iDoc->dict, reinterpret_cast<const xmlChar*>(iName.c_str()), static_cast<int>(iName.size()));
}

bool CATDOMNameTest::PrefixedNameIs(const xmlNode* iNode) const {
  return QNameEquals(const_cast<xmlNode*>(iNode), *m_name);
}

xmlNode* CATDOMNodeOf(const CATIDOMNode_var& iNode) {
  CATIDOMNode* p = iNode;
  if (!p) return nullptr;
  CATDOMNodeData* data = dynamic_cast<CATDOMNodeData*>(p);
  return data ? data->m_node : nullptr;
}

CATDOMDocument* CATDOMOwnerOf(const CATIDOMNode_var& iNode) {
  CATIDOMNode* p = iNode;
  if (!p) return nullptr;
  CATDOMNodeData* data = dynamic_cast<CATDOMNodeData*>(p);
  return data ? data->m_owner : nullptr;
}

// ---- Concrete node components -----------------------------------------------------------------------

template <class Itf>
class CATDOMCharacterDataT : public CATDOMNodeT<Itf> {
 public:
  using CATDOMNodeT<Itf>::CATDOMNodeT;
  HRESULT GetData(CATUnicodeString& o) override {
    o = DomText(this->m_node->content);
    return S_OK;
  }
  HRESULT SetData(const CATUnicodeString& v) override {
    xmlNodeSetContent(this->m_node, X(v));
    return S_OK;
  }
  HRESULT AppendData(const CATUnicodeString& v) override {
    CATUnicodeString data = DomText(this->m_node->content);
    data.Append(v);
    return SetData(data);
  }
  HRESULT GetLength(unsigned int& o) override {
    o = this->m_node->content ? static_cast<unsigned int>(xmlUTF8Strlen(this->m_node->content)) : 0u;
    return S_OK;
  }
};

class CATDOMText : public CATDOMCharacterDataT<CATIDOMText> {
  CATDeclareClass
 public:
  using CATDOMCharacterDataT<CATIDOMText>::CATDOMCharacterDataT;
};
CATImplementClass(CATDOMText, Implementation, CATIDOMText, CATNull)

class CATDOMCDATASection : public CATDOMCharacterDataT<CATIDOMCDATASection> {
  CATDeclareClass
 public:
  using CATDOMCharacterDataT<CATIDOMCDATASection>::CATDOMCharacterDataT;
};
CATImplementClass(CATDOMCDATASection, Implementation, CATIDOMCDATASection, CATNull)

// Comments and processing instructions.
class CATDOMCharacterData : public CATDOMCharacterDataT<CATIDOMCharacterData> {
  CATDeclareClass
 public:
  using CATDOMCharacterDataT<CATIDOMCharacterData>::CATDOMCharacterDataT;
};
CATImplementClass(CATDOMCharacterData, Implementation, CATIDOMCharacterData, CATNull)

// Document types and entity references.
class CATDOMNode : public CATDOMNodeT<CATIDOMNode> {
  CATDeclareClass
 public:
  using CATDOMNodeT<CATIDOMNode>::CATDOMNodeT;
};
CATImplementClass(CATDOMNode, Implementation, CATIDOMNode, CATNull)

class CATDOMAttr : public CATDOMNodeT<CATIDOMAttr> {
  CATDeclareClass
 public:
  using CATDOMNodeT<CATIDOMAttr>::CATDOMNodeT;
  xmlAttr* Attr() const { return reinterpret_cast<xmlAttr*>(m_node); }
  HRESULT GetName(CATUnicodeString& o) override {
    o = QName(m_node);
    return S_OK;
  }
  HRESULT GetValue(CATUnicodeString& o) override {
    o = AttributeValue(Attr());
    return S_OK;
  }
  HRESULT SetValue(const CATUnicodeString& v) override {
    SetAttributeValue(Attr(), v);
    return S_OK;
  }
  HRESULT GetOwnerElement(CATIDOMElement_var& o) override {
    m_owner->Assign(m_node->parent, o);
    return S_OK;
  }
};
CATImplementClass(CATDOMAttr, Implementation, CATIDOMAttr, CATNull)

class CATDOMElement : public CATDOMNodeT<CATIDOMElement> {
  CATDeclareClass
 public:
  using CATDOMNodeT<CATIDOMElement>::CATDOMNodeT;
  HRESULT GetTagName(CATUnicodeString& o) override {
    o = QName(m_node);
    return S_OK;
  }
  HRESULT GetAttribute(const CATUnicodeString& iName, CATUnicodeString& o) override {
    xmlAttr* a = FindAttribute(m_node, iName.StdString());
    // A value of one text node goes straight into the caller's text, which keeps its buffer.
    if (a && a->children && !a->children->next && a->children->type == XML_TEXT_NODE) {
      o = reinterpret_cast<const char*>(a->children->content);
      return S_OK;
    }
    o = a ? AttributeValue(a) : CATUnicodeString();
    return S_OK;
  }
  HRESULT SetAttribute(const CATUnicodeString& iName, const CATUnicodeString& iValue) override {
    xmlAttr* a = FindAttribute(m_node, iName.StdString());
    if (a) {
      SetAttributeValue(a, iValue);
      return S_OK;
    }
    if (iName.IsNull() || xmlValidateName(X(iName), 0) != 0) return CATXML_FAIL(CATXML_ERR_NAME, iName);
    if (!xmlNewProp(m_node, X(iName), X(iValue))) return CATXML_FAIL(CATXML_ERR_NAME, iName);
    return S_OK;
  }
  HRESULT RemoveAttribute(const CATUnicodeString& iName) override {
    xmlAttr* a = FindAttribute(m_node, iName.StdString());
    if (!a) return S_OK;
    if (a->_private) {
      // A component still shows the attribute: keep it, detached, until that one goes.
      KeepAttributeNamespace(m_node, a);
      xmlNode* attr = reinterpret_cast<xmlNode*>(a);
      xmlNode* from = CATDOMDocument::TopOf(attr);
      xmlUnlinkNode(attr);
      m_owner->Moved(attr, from, attr);
    } else {
      xmlRemoveProp(a);
    }
    return S_OK;
  }
  HRESULT HasAttribute(const CATUnicodeString& iName, CATBoolean& o) override {
    o = FindAttribute(m_node, iName.StdString()) ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT GetAttributeNode(const CATUnicodeString& iName, CATIDOMAttr_var& o) override {
    m_owner->Assign(reinterpret_cast<xmlNode*>(FindAttribute(m_node, iName.StdString())), o);
    return S_OK;
  }
  HRESULT GetElementsByTagName(const CATUnicodeString& iName, CATIDOMNodeList_var& o) override {
    return ElementsByTagName(m_owner, m_node, false, iName, o);
  }
  HRESULT GetChildElementsByTagName(const CATUnicodeString& iName, CATIDOMNodeList_var& o) override {
    return ElementsByTagNames(m_owner, m_node, {iName.StdString()}, true, o);
  }
  HRESULT GetElementsByTagNames(const CATListValCATUnicodeString& iNames, CATBoolean iDirectChildrenOnly,
                                CATIDOMNodeList_var& o) override {
    std::vector<std::string> names;
    names.reserve(iNames.Size());
    for (const CATUnicodeString& name : iNames) names.push_back(name.StdString());
    return ElementsByTagNames(m_owner, m_node, names, iDirectChildrenOnly != FALSE, o);
  }
};
CATImplementClass(CATDOMElement, Implementation, CATIDOMElement, CATNull)

// ---- Lists and maps ----------------------------------------------------------------------------------

CATImplementClass(CATDOMNodeList, Implementation, CATIDOMNodeList, CATNull)

HRESULT CATDOMNodeList::GetLength(unsigned int& oLength) {
  oLength = static_cast<unsigned int>(m_nodes.size());
  return S_OK;
}

HRESULT CATDOMNodeList::Item(unsigned int iIndex, CATIDOMNode_var& oNode) {
  if (iIndex >= m_nodes.size()) {
    oNode = CATIDOMNode_var();
    return E_INVALIDARG;
  }
  oNode = m_nodes[iIndex];
  return S_OK;
}

class CATDOMNamedNodeMap : public CATIDOMNamedNodeMap {
  CATDeclareClass
 public:
  CATDOMNamedNodeMap() = default;
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    return CATDOMQueryInterface<CATIDOMNamedNodeMap>(this, iIID, oPPV);
  }
  HRESULT GetLength(unsigned int& oLength) override {
    oLength = static_cast<unsigned int>(m_nodes.size());
    return S_OK;
  }
  HRESULT Item(unsigned int iIndex, CATIDOMNode_var& oNode) override {
    if (iIndex >= m_nodes.size()) {
      oNode = CATIDOMNode_var();
      return E_INVALIDARG;
    }
    oNode = m_nodes[iIndex];
    return S_OK;
  }
  HRESULT GetNamedItem(const CATUnicodeString& iName, CATIDOMNode_var& oNode) override {
    oNode = CATIDOMNode_var();
    for (const CATIDOMNode_var& n : m_nodes) {
      xmlNode* x = CATDOMNodeOf(n);
      if (x && QNameEquals(x, iName.StdString())) {
        oNode = n;
        break;
      }
    }
    return S_OK;
  }
  std::vector<CATIDOMNode_var> m_nodes;
};
CATImplementClass(CATDOMNamedNodeMap, Implementation, CATIDOMNamedNodeMap, CATNull)

// ---- The document ------------------------------------------------------------------------------------

CATImplementClass(CATDOMDocument, Implementation, CATIDOMDocument, CATNull)

CATDOMDocument::CATDOMDocument(xmlDoc* iDoc) : CATDOMNodeT<CATIDOMDocument>(nullptr, reinterpret_cast<xmlNode*>(iDoc)) {
  m_owner = this;
  iDoc->_private = static_cast<CATIDOMNode*>(this);
}

CATDOMDocument::~CATDOMDocument() {
  // No node component is left (each holds the document), so everything can go.
  for (const auto& detached : m_detached) xmlFreeNode(detached.first);
  m_detached.clear();
  xmlDoc* doc = GetXmlDoc();
  doc->_private = nullptr;
  xmlFreeDoc(doc);
}

CATIDOMNode* CATDOMDocument::Wrap(xmlNode* n) {
  if (!n) return nullptr;
  if (n->_private) {
    CATIDOMNode* p = static_cast<CATIDOMNode*>(n->_private);
    p->AddRef();
    return p;
  }
  CATIDOMNode* p = nullptr;
  switch (n->type) {
    case XML_ELEMENT_NODE: p = new CATDOMElement(this, n); break;
    case XML_TEXT_NODE: p = new CATDOMText(this, n); break;
    case XML_CDATA_SECTION_NODE: p = new CATDOMCDATASection(this, n); break;
    case XML_COMMENT_NODE:
    case XML_PI_NODE: p = new CATDOMCharacterData(this, n); break;
    case XML_ATTRIBUTE_NODE: p = new CATDOMAttr(this, n); break;
    default: p = new CATDOMNode(this, n); break;
  }
  n->_private = p;
  if (m_knownCounts) {
    xmlNode* top = TopOf(n);
    if (top != m_node) {
      auto it = m_detached.find(top);
      if (it != m_detached.end() && it->second != kUnknown) ++it->second;
    }
  }
  return p;
}

namespace {

// Calls iVisit(node) for iRoot, the nodes below it and their attributes, in document order (an
// element before its attributes, these before its children), as long as iVisit returns true.
// Only elements have children that components show.
template <class F>
void ForEachNodeOfSubtree(xmlNode* iRoot, F iVisit) {
  auto element = [&iVisit](xmlNode* e) {
    for (xmlAttr* a = e->properties; a; a = a->next)
      if (!iVisit(reinterpret_cast<xmlNode*>(a))) return false;
    return true;
  };
  if (!iVisit(iRoot) || iRoot->type != XML_ELEMENT_NODE || !element(iRoot)) return;
  xmlNode* cur = iRoot->children;
  while (cur) {
    if (!iVisit(cur)) return;
    if (cur->type == XML_ELEMENT_NODE) {
      if (!element(cur)) return;
      if (cur->children) {
        cur = cur->children;
        continue;
      }
    }
    while (cur && !cur->next) {
      cur = cur->parent;
      if (cur == iRoot) cur = nullptr;
    }
    if (cur) cur = cur->next;
  }
}

}  // namespace

size_t CATDOMDocument::ComponentsIn(xmlNode* iRoot) {
  size_t count = 0;
  ForEachNodeOfSubtree(iRoot, [&count](xmlNode* n) {
    if (n->_private) ++count;
    return true;
  });
  return count;
}

CATDOMDocument::Look CATDOMDocument::FindComponent(xmlNode* iRoot, size_t iMaxNodes) {
  Look look = Look::None;
  size_t seen = 0;
  ForEachNodeOfSubtree(iRoot, [&](xmlNode* n) {
    if (n->_private)
      look = Look::Found;
    else if (++seen > iMaxNodes)
      look = Look::TooLong;
    return look == Look::None;
  });
  return look;
}

void CATDOMDocument::SetCount(DetachedRoot iRoot, size_t iCount) {
  if (iRoot->second == kUnknown && iCount != kUnknown) ++m_knownCounts;
  if (iRoot->second != kUnknown && iCount == kUnknown) --m_knownCounts;
  iRoot->second = iCount;
}

void CATDOMDocument::FreeDetached(DetachedRoot iRoot) {
  if (iRoot->second != kUnknown) --m_knownCounts;
  xmlNode* root = iRoot->first;
  m_detached.erase(iRoot);
  xmlFreeNode(root);
}

void CATDOMDocument::Settle(DetachedRoot iRoot) {
  if (iRoot->second == kUnknown) {
    // Held at its top: nothing to count yet.
    if (iRoot->first->_private) return;
    // Usually a node near the start is held, and a short look decides. Only a look that runs
    // long counts the whole subtree, once: the components that go after it cost no walk at all.
    switch (FindComponent(iRoot->first, kShortLook)) {
      case Look::Found: return;
      case Look::None: FreeDetached(iRoot); return;
      case Look::TooLong: SetCount(iRoot, ComponentsIn(iRoot->first)); break;
    }
  }
  if (iRoot->second == 0) FreeDetached(iRoot);
}

void CATDOMDocument::Moved(xmlNode* iNode, xmlNode* iFrom, xmlNode* iTo) {
  // The tree's elements may not be the parsed ones any more.
  ElementsChanged();
  if (iFrom == iTo) return;
  // The components iNode carries along, counted once and only when a known count needs them.
  size_t carried = kUnknown;
  if (iFrom == iNode) {
    // It was a detached root (or a node in no tree at all) and is one no more.
    auto it = m_detached.find(iNode);
    if (it != m_detached.end()) {
      carried = it->second;
      if (carried != kUnknown) --m_knownCounts;
      m_detached.erase(it);
    }
  }
  auto counted = [&]() {
    if (carried == kUnknown) carried = ComponentsIn(iNode);
    return carried;
  };
  if (iTo == iNode) {
    m_detached.emplace(iNode, kUnknown);
  } else if (iTo != m_node) {
    auto it = m_detached.find(iTo);
    if (it != m_detached.end() && it->second != kUnknown) it->second += counted();
  }
  if (iFrom != iNode && iFrom != m_node) {
    // What iNode left may be held by nothing any more.
    auto it = m_detached.find(iFrom);
    if (it == m_detached.end()) return;
    if (it->second != kUnknown) it->second -= counted();
    Settle(it);
  }
}

void CATDOMDocument::ComponentGone(xmlNode* iNode) {
  iNode->_private = nullptr;
  if (m_detached.empty()) return;
  xmlNode* top = TopOf(iNode);
  if (top == m_node) return;
  // An uncounted subtree held at its top keeps everything (counted ones are few and short-lived).
  if (top->_private && m_knownCounts == 0) return;
  auto it = m_detached.find(top);
  if (it == m_detached.end()) return;
  if (it->second != kUnknown) --it->second;
  Settle(it);
}

HRESULT CATDOMDocument::GetDocumentElement(CATIDOMElement_var& oElement) {
  Assign(xmlDocGetRootElement(GetXmlDoc()), oElement);
  return S_OK;
}

HRESULT CATDOMDocument::CreateElement(const CATUnicodeString& iTagName, CATIDOMElement_var& oElement) {
  if (iTagName.IsNull() || xmlValidateName(X(iTagName), 0) != 0) return CATXML_FAIL(CATXML_ERR_NAME, iTagName);
  xmlNode* n = xmlNewDocNode(GetXmlDoc(), nullptr, X(iTagName), nullptr);
  if (!n) return CATXML_FAIL(CATXML_ERR_NAME, iTagName);
  AddDetached(n);
  Assign(n, oElement);
  return S_OK;
}

HRESULT CATDOMDocument::CreateTextNode(const CATUnicodeString& iData, CATIDOMText_var& oText) {
  xmlNode* n = xmlNewDocText(GetXmlDoc(), X(iData));
  if (!n) return E_OUTOFMEMORY;
  AddDetached(n);
  Assign(n, oText);
  return S_OK;
}

HRESULT CATDOMDocument::CreateCDATASection(const CATUnicodeString& iData, CATIDOMCDATASection_var& oSection) {
  xmlNode* n = xmlNewCDataBlock(GetXmlDoc(), X(iData), iData.GetLengthInByte());
  if (!n) return E_OUTOFMEMORY;
  AddDetached(n);
  Assign(n, oSection);
  return S_OK;
}

HRESULT CATDOMDocument::GetElementsByTagName(const CATUnicodeString& iName, CATIDOMNodeList_var& oElements) {
  return ElementsByTagName(this, m_node, true, iName, oElements);
}

// ---- Operations of every node ----------------------------------------------------------------------------

namespace CATDOMOps {

HRESULT GetNodeName(xmlNode* n, CATUnicodeString& o) {
  switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: o = QName(n); break;
    case XML_TEXT_NODE: o = "#text"; break;
    case XML_CDATA_SECTION_NODE: o = "#cdata-section"; break;
    case XML_COMMENT_NODE: o = "#comment"; break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: o = "#document"; break;
    default: o = DomText(n->name); break;
  }
  return S_OK;
}

HRESULT GetNodeValue(xmlNode* n, CATUnicodeString& o) {
  if (n->type == XML_ATTRIBUTE_NODE)
    o = AttributeValue(reinterpret_cast<xmlAttr*>(n));
  else if (IsCharacterData(n))
    o = DomText(n->content);
  else
    o = CATUnicodeString();
  return S_OK;
}

HRESULT SetNodeValue(CATDOMDocument*, xmlNode* n, const CATUnicodeString& v) {
  if (n->type == XML_ATTRIBUTE_NODE)
    SetAttributeValue(reinterpret_cast<xmlAttr*>(n), v);
  else if (IsCharacterData(n))
    xmlNodeSetContent(n, X(v));
  return S_OK;
}

HRESULT GetNodeType(xmlNode* n, unsigned short& o) {
  switch (n->type) {
    case XML_ELEMENT_NODE: o = CATIDOMNode::ELEMENT_NODE; break;
    case XML_ATTRIBUTE_NODE: o = CATIDOMNode::ATTRIBUTE_NODE; break;
    case XML_TEXT_NODE: o = CATIDOMNode::TEXT_NODE; break;
    case XML_CDATA_SECTION_NODE: o = CATIDOMNode::CDATA_SECTION_NODE; break;
    case XML_ENTITY_REF_NODE: o = CATIDOMNode::ENTITY_REFERENCE_NODE; break;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: o = CATIDOMNode::ENTITY_NODE; break;
    case XML_PI_NODE: o = CATIDOMNode::PROCESSING_INSTRUCTION_NODE; break;
    case XML_COMMENT_NODE: o = CATIDOMNode::COMMENT_NODE; break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: o = CATIDOMNode::DOCUMENT_NODE; break;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: o = CATIDOMNode::DOCUMENT_TYPE_NODE; break;
    case XML_DOCUMENT_FRAG_NODE: o = CATIDOMNode::DOCUMENT_FRAGMENT_NODE; break;
    case XML_NOTATION_NODE: o = CATIDOMNode::NOTATION_NODE; break;
    default: o = 0; break;
  }
  return S_OK;
}

HRESULT GetParentNode(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o) {
  d->Assign(n->type == XML_ATTRIBUTE_NODE ? nullptr : n->parent, o);
  return S_OK;
}

HRESULT GetChildNodes(CATDOMDocument* d, xmlNode* n, CATIDOMNodeList_var& o) {
  CATDOMNodeList* list = new CATDOMNodeList;
  if (IsContainer(n)) {
    for (xmlNode* c = n->children; c; c = c->next) {
      CATIDOMNode_var h;
      d->Assign(c, h);
      list->m_nodes.push_back(h);
    }
  }
  d->Visited(list->m_nodes.size());
  o = static_cast<CATBaseUnknown*>(list);
  list->Release();
  return S_OK;
}

HRESULT HasChildNodes(xmlNode* n, CATBoolean& o) {
  o = (IsContainer(n) && n->children) ? TRUE : FALSE;
  return S_OK;
}

HRESULT GetFirstChild(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o) {
  xmlNode* step = IsContainer(n) ? n->children : nullptr;
  d->Visited(step ? 1 : 0);
  d->Assign(step, o);
  return S_OK;
}

HRESULT GetLastChild(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o) {
  xmlNode* step = IsContainer(n) ? n->last : nullptr;
  d->Visited(step ? 1 : 0);
  d->Assign(step, o);
  return S_OK;
}

HRESULT GetPreviousSibling(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o) {
  xmlNode* step = n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE ? nullptr : n->prev;
  d->Visited(step ? 1 : 0);
  d->Assign(step, o);
  return S_OK;
}

HRESULT GetNextSibling(CATDOMDocument* d, xmlNode* n, CATIDOMNode_var& o) {
  xmlNode* step = n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE ? nullptr : n->next;
  d->Visited(step ? 1 : 0);
  d->Assign(step, o);
  return S_OK;
}

HRESULT GetAttributes(CATDOMDocument* d, xmlNode* n, CATIDOMNamedNodeMap_var& o) {
  o = CATIDOMNamedNodeMap_var();
  if (n->type != XML_ELEMENT_NODE) return S_OK;
  CATDOMNamedNodeMap* map = new CATDOMNamedNodeMap;
  for (xmlAttr* a = n->properties; a; a = a->next) {
    CATIDOMNode_var h;
    d->Assign(reinterpret_cast<xmlNode*>(a), h);
    map->m_nodes.push_back(h);
  }
  o = static_cast<CATBaseUnknown*>(map);
  map->Release();
  return S_OK;
}

HRESULT GetOwnerDocument(CATDOMDocument* d, xmlNode* n, CATIDOMDocument_var& o) {
  if (n->type == XML_DOCUMENT_NODE)
    o = CATIDOMDocument_var();
  else
    o = static_cast<CATBaseUnknown*>(static_cast<CATIDOMNode*>(d));
  return S_OK;
}

namespace {

// Checks that iNew may become a child of iParent in place of iReplaced (may be null).
HRESULT CheckInsert(CATDOMDocument* d, xmlNode* iParent, const CATIDOMNode_var& iNew, xmlNode* iReplaced,
                    xmlNode** oNew) {
  xmlNode* nc = CATDOMNodeOf(iNew);
  if (!nc) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node to insert is null or no node of this DOM.");
  if (CATDOMOwnerOf(iNew) != d) return CATXML_FAIL(CATXML_ERR_WRONG_DOCUMENT);
  if (!IsContainer(iParent))
    return CATXML_FAIL(CATXML_ERR_HIERARCHY, "Only elements and documents have children.");
  switch (nc->type) {
    case XML_ELEMENT_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE:
      if (iParent->type != XML_ELEMENT_NODE)
        return CATXML_FAIL(CATXML_ERR_HIERARCHY, "A document cannot hold character data.");
      break;
    default: return CATXML_FAIL(CATXML_ERR_HIERARCHY, "This kind of node cannot be a child.");
  }
  for (xmlNode* a = iParent; a; a = a->parent)
    if (a == nc) return CATXML_FAIL(CATXML_ERR_HIERARCHY, "A node cannot be put below itself.");
  if (iParent->type == XML_DOCUMENT_NODE && nc->type == XML_ELEMENT_NODE) {
    for (xmlNode* c = iParent->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE && c != iReplaced && c != nc)
        return CATXML_FAIL(CATXML_ERR_HIERARCHY, "A document holds one element only.");
  }
  *oNew = nc;
  return S_OK;
}

// Takes iNode out of wherever it is, so that it can be linked elsewhere.
void Detach(xmlNode* iNode) {
  if (iNode->parent) xmlUnlinkNode(iNode);
}

// Links the free node iNode into iParent before iRef (null: at the end). libxml2's own linking
// functions merge adjacent text nodes, which would free a node that a component shows.
void Link(xmlNode* iParent, xmlNode* iNode, xmlNode* iRef) {
  iNode->parent = iParent;
  if (iRef) {
    iNode->next = iRef;
    iNode->prev = iRef->prev;
    if (iRef->prev)
      iRef->prev->next = iNode;
    else
      iParent->children = iNode;
    iRef->prev = iNode;
  } else {
    iNode->next = nullptr;
    iNode->prev = iParent->last;
    if (iParent->last)
      iParent->last->next = iNode;
    else
      iParent->children = iNode;
    iParent->last = iNode;
  }
}

// A moved or removed element still points to the namespace declarations of its former place,
// which go when that place is freed: bind its names (and those below it) to declarations of its
// new place, declaring them on the element itself where the new place has none.
void KeepNamespaces(CATDOMDocument* d, xmlNode* iNode) {
  if (iNode->type == XML_ELEMENT_NODE && d->MayDeclareNamespaces()) xmlReconciliateNs(d->GetXmlDoc(), iNode);
}

}  // namespace

HRESULT InsertBefore(CATDOMDocument* d, xmlNode* n, const CATIDOMNode_var& iNew, const CATIDOMNode_var& iRef) {
  xmlNode* ref = nullptr;
  if (!!iRef) {
    ref = CATDOMNodeOf(iRef);
    if (!ref || ref->parent != n || ref->type == XML_ATTRIBUTE_NODE) return CATXML_FAIL(CATXML_ERR_NOT_CHILD);
  }
  xmlNode* nc = nullptr;
  HRESULT hr = CheckInsert(d, n, iNew, nullptr, &nc);
  if (FAILED(hr)) return hr;
  if (nc == ref) return S_OK;
  xmlNode* from = CATDOMDocument::TopOf(nc);
  Detach(nc);
  Link(n, nc, ref);
  KeepNamespaces(d, nc);
  d->Moved(nc, from, CATDOMDocument::TopOf(n));
  return S_OK;
}

HRESULT ReplaceChild(CATDOMDocument* d, xmlNode* n, const CATIDOMNode_var& iNew, const CATIDOMNode_var& iOld) {
  xmlNode* old = CATDOMNodeOf(iOld);
  if (!old || old->parent != n || old->type == XML_ATTRIBUTE_NODE) return CATXML_FAIL(CATXML_ERR_NOT_CHILD);
  if (old->type == XML_DTD_NODE) return CATXML_FAIL(CATXML_ERR_HIERARCHY, "The document type stays in its document.");
  xmlNode* nc = nullptr;
  HRESULT hr = CheckInsert(d, n, iNew, old, &nc);
  if (FAILED(hr)) return hr;
  if (nc == old) return S_OK;
  xmlNode* top = CATDOMDocument::TopOf(n);
  xmlNode* from = CATDOMDocument::TopOf(nc);
  Detach(nc);
  Link(n, nc, old);
  KeepNamespaces(d, nc);
  d->Moved(nc, from, top);
  xmlUnlinkNode(old);
  KeepNamespaces(d, old);
  d->Moved(old, top, old);
  return S_OK;
}

HRESULT RemoveChild(CATDOMDocument* d, xmlNode* n, const CATIDOMNode_var& iOld) {
  xmlNode* old = CATDOMNodeOf(iOld);
  if (!old || old->parent != n || old->type == XML_ATTRIBUTE_NODE || CATDOMOwnerOf(iOld) != d)
    return CATXML_FAIL(CATXML_ERR_NOT_CHILD);
  // Entity references of the document refer to the declarations of its document type.
  if (old->type == XML_DTD_NODE) return CATXML_FAIL(CATXML_ERR_HIERARCHY, "The document type stays in its document.");
  xmlNode* from = CATDOMDocument::TopOf(n);
  xmlUnlinkNode(old);
  KeepNamespaces(d, old);
  d->Moved(old, from, old);
  return S_OK;
}

}  // namespace CATDOMOps
