// Direct reads of a DOM tree (see CATDOMDirectAccess.h).
#include "CATDOMDirectAccess.h"

#include <libxml/tree.h>

#include <cstring>
#include <string>

#include "CATXMLInternal.h"

namespace {

// Whether the node's name as written ("prefix:local" or "local") is iName.
bool NameIs(const xmlNode* n, const std::string& iName) {
  const char* local = n->name ? reinterpret_cast<const char*>(n->name) : "";
  if (n->ns && n->ns->prefix) {
    const char* prefix = reinterpret_cast<const char*>(n->ns->prefix);
    const size_t lp = std::strlen(prefix);
    return iName.size() > lp && iName.compare(0, lp, prefix) == 0 && iName[lp] == ':' &&
           iName.compare(lp + 1, std::string::npos, local) == 0;
  }
  return iName == local;
}

const xmlAttr* FindAttribute(const xmlNode* iElement, const std::string& iName) {
  for (const xmlAttr* a = iElement->properties; a; a = a->next)
    if (NameIs(reinterpret_cast<const xmlNode*>(a), iName)) return a;
  return nullptr;
}

// Whether the attribute's value is iValue; a value held in one text node is compared in place.
bool AttributeValueIs(const xmlAttr* a, const std::string& iValue) {
  const xmlNode* c = a->children;
  if (!c) return iValue.empty();
  if (c->type == XML_TEXT_NODE && !c->next) return iValue == (c->content ? reinterpret_cast<const char*>(c->content) : "");
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  const bool equal = iValue == (v ? reinterpret_cast<const char*>(v) : "");
  if (v) xmlFree(v);
  return equal;
}

// The attribute's value (entity and character references already resolved by the parser).
CATUnicodeString AttributeText(const xmlAttr* a) {
  const xmlNode* c = a->children;
  if (!c) return CATUnicodeString();
  if (c->type == XML_TEXT_NODE && !c->next)
    return c->content ? CATUnicodeString(reinterpret_cast<const char*>(c->content)) : CATUnicodeString();
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  CATUnicodeString text(v ? reinterpret_cast<const char*>(v) : "");
  if (v) xmlFree(v);
  return text;
}

// The data of the first text or CDATA child, or null.
const xmlNode* FirstCharacterChild(const xmlNode* iNode) {
  for (const xmlNode* c = iNode->children; c; c = c->next)
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) return c;
  return nullptr;
}

}  // namespace

HRESULT CATDOMGetChildElements(const CATIDOMNode_var& iParent, const CATUnicodeString& iTagName,
                               const CATUnicodeString& iAttrName, const CATUnicodeString& iAttrValue,
                               CATListValCATBaseUnknown_var& oElements) {
  oElements.RemoveAll();
  xmlNode* parent = CATDOMNodeOf(iParent);
  CATDOMDocument* owner = CATDOMOwnerOf(iParent);
  if (!parent || !owner) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
  if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE) return S_OK;
  const std::string& tag = iTagName.StdString();
  const std::string& attrName = iAttrName.StdString();
  const std::string& attrValue = iAttrValue.StdString();
  const auto matches = [&](const xmlNode* c) {
    if (c->type != XML_ELEMENT_NODE || !NameIs(c, tag)) return false;
    if (attrName.empty()) return true;
    const xmlAttr* a = FindAttribute(c, attrName);
    return a && (attrValue.empty() || AttributeValueIs(a, attrValue));
  };
  // The list takes its room once.
  size_t count = 0;
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (matches(c)) ++count;
  oElements.Vector().reserve(count);
  for (xmlNode* c = parent->children; c; c = c->next) {
    if (!matches(c)) continue;
    CATIDOMNode_var spChild;
    owner->Assign(c, spChild);
    oElements.Append(spChild);
  }
  return S_OK;
}

HRESULT CATDOMGetCharacterData(const CATIDOMNode_var& iNode, CATUnicodeString& oData, CATBoolean& oFound) {
  oData = CATUnicodeString();
  oFound = FALSE;
  xmlNode* node = CATDOMNodeOf(iNode);
  if (!node) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
  if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_NODE) return S_OK;
  if (const xmlNode* c = FirstCharacterChild(node)) {
    if (c->content) oData = CATUnicodeString(reinterpret_cast<const char*>(c->content));
    oFound = TRUE;
  }
  return S_OK;
}

HRESULT CATDOMGetChildElementData(const CATIDOMNode_var& iParent, const CATUnicodeString& iTagName,
                                  const CATUnicodeString& iAttrName, CATListValCATUnicodeString* oAttrValues,
                                  CATListValCATUnicodeString* oCharData) {
  if (oAttrValues) oAttrValues->RemoveAll();
  if (oCharData) oCharData->RemoveAll();
  xmlNode* parent = CATDOMNodeOf(iParent);
  if (!parent) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
  if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE) return S_OK;
  const std::string& tag = iTagName.StdString();
  const std::string& attrName = iAttrName.StdString();
  // The lists take their room once.
  size_t count = 0;
  for (const xmlNode* c = parent->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && NameIs(c, tag)) ++count;
  if (oAttrValues) oAttrValues->Vector().reserve(count);
  if (oCharData) oCharData->Vector().reserve(count);
  for (const xmlNode* c = parent->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE || !NameIs(c, tag)) continue;
    if (oAttrValues) {
      const xmlAttr* a = attrName.empty() ? nullptr : FindAttribute(c, attrName);
      oAttrValues->Append(a ? AttributeText(a) : CATUnicodeString());
    }
    if (oCharData) {
      const xmlNode* t = FirstCharacterChild(c);
      oCharData->Append(t && t->content ? CATUnicodeString(reinterpret_cast<const char*>(t->content))
                                        : CATUnicodeString());
    }
  }
  return S_OK;
}

HRESULT CATDOMAppendTextElement(const CATIDOMNode_var& iParent, const CATUnicodeString& iTagName,
                                const CATUnicodeString& iAttrName, const CATUnicodeString& iAttrValue,
                                const CATUnicodeString& iText) {
  xmlNode* parent = CATDOMNodeOf(iParent);
  if (!parent || !CATDOMOwnerOf(iParent)) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
  if (parent->type != XML_ELEMENT_NODE) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is no element.");
  const xmlChar* tag = reinterpret_cast<const xmlChar*>(iTagName.StdString().c_str());
  const xmlChar* attrName = reinterpret_cast<const xmlChar*>(iAttrName.StdString().c_str());
  if (iTagName.IsNull() || xmlValidateName(tag, 0) != 0) return CATXML_FAIL(CATXML_ERR_NAME, iTagName);
  if (!iAttrName.IsNull() && xmlValidateName(attrName, 0) != 0) return CATXML_FAIL(CATXML_ERR_NAME, iAttrName);
  xmlNode* element = xmlNewDocNode(parent->doc, nullptr, tag, nullptr);
  if (!element) return CATXML_FAIL(CATXML_ERR_NAME, iTagName);
  const bool bMade =
      (iAttrName.IsNull() ||
       xmlNewProp(element, attrName, reinterpret_cast<const xmlChar*>(iAttrValue.StdString().c_str()))) &&
      (iText.IsNull() ||
       xmlAddChild(element, xmlNewDocText(parent->doc, reinterpret_cast<const xmlChar*>(iText.StdString().c_str()))));
  if (!bMade) {
    xmlFreeNode(element);
    return E_OUTOFMEMORY;
  }
  // Linked as the last child, as AppendChild links it.
  element->parent = parent;
  element->next = nullptr;
  element->prev = parent->last;
  if (parent->last)
    parent->last->next = element;
  else
    parent->children = element;
  parent->last = element;
  return S_OK;
}

namespace {

std::string WrittenName(const xmlNode* n) {
  std::string name;
  if (n->ns && n->ns->prefix) {
    name = reinterpret_cast<const char*>(n->ns->prefix);
    name += ':';
  }
  if (n->name) name += reinterpret_cast<const char*>(n->name);
  return name;
}

void ReadElement(const xmlNode* iElement, CATDOMSubtreeReader& iReader) {
  size_t attributes = 0, children = 0;
  for (const xmlNs* ns = iElement->nsDef; ns; ns = ns->next) ++attributes;
  for (const xmlAttr* a = iElement->properties; a; a = a->next) ++attributes;
  for (const xmlNode* c = iElement->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE || c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE ||
        c->type == XML_ENTITY_REF_NODE)
      ++children;
  if (!iReader.StartElement(WrittenName(iElement), attributes, children)) return;
  for (const xmlNs* ns = iElement->nsDef; ns; ns = ns->next) {
    std::string name = "xmlns";
    if (ns->prefix) name += std::string(":") + reinterpret_cast<const char*>(ns->prefix);
    iReader.Attribute(name, ns->href ? reinterpret_cast<const char*>(ns->href) : "");
  }
  for (const xmlAttr* a = iElement->properties; a; a = a->next)
    iReader.Attribute(WrittenName(reinterpret_cast<const xmlNode*>(a)), AttributeText(a).StdString());
  for (const xmlNode* c = iElement->children; c; c = c->next) {
    switch (c->type) {
      case XML_ELEMENT_NODE:
        ReadElement(c, iReader);
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        iReader.Text(c->content ? reinterpret_cast<const char*>(c->content) : "", c->type == XML_CDATA_SECTION_NODE);
        break;
      case XML_ENTITY_REF_NODE: {
        xmlChar* v = xmlNodeGetContent(c);
        iReader.Text(v ? reinterpret_cast<const char*>(v) : "", false);
        if (v) xmlFree(v);
        break;
      }
      default:
        break;
    }
  }
  iReader.EndElement();
}

}  // namespace

HRESULT CATDOMReadSubtree(const CATIDOMNode_var& iElement, CATDOMSubtreeReader& iReader) {
  xmlNode* node = CATDOMNodeOf(iElement);
  if (!node) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
  if (node->type != XML_ELEMENT_NODE) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is no element.");
  ReadElement(node, iReader);
  return S_OK;
}
