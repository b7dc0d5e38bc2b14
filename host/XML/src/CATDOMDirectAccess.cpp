// Direct reads of a DOM tree (see CATDOMDirectAccess.h).
#include "CATDOMDirectAccess.h"

#include <libxml/tree.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "CATXMLInternal.h"

namespace {

const xmlAttr* FindAttribute(const xmlNode* iElement, const CATDOMNameTest& iName) {
  for (const xmlAttr* a = iElement->properties; a; a = a->next)
    if (iName(reinterpret_cast<const xmlNode*>(a))) return a;
  return nullptr;
}

// The text of a value held in one text node (the usual case), or null.
const char* SingleTextValue(const xmlAttr* a) {
  const xmlNode* c = a->children;
  if (!c || c->type != XML_TEXT_NODE || c->next) return nullptr;
  return c->content ? reinterpret_cast<const char*>(c->content) : "";
}

// Whether the attribute's value is iValue; a value held in one text node is compared in place.
bool AttributeValueIs(const xmlAttr* a, const std::string& iValue) {
  if (!a->children) return iValue.empty();
  if (const char* text = SingleTextValue(a))
    return text[0] == iValue.c_str()[0] && std::strcmp(text, iValue.c_str()) == 0 &&
           std::strlen(iValue.c_str()) == iValue.size();
  xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
  const bool equal = iValue == (v ? reinterpret_cast<const char*>(v) : "");
  if (v) xmlFree(v);
  return equal;
}

// Puts the attribute's value (entity and character references already resolved by the parser)
// into oText, which keeps its buffer.
void ReadAttributeText(const xmlAttr* a, CATUnicodeString& oText) {
  if (!a->children) {
    oText = "";
  } else if (const char* text = SingleTextValue(a)) {
    oText = text;
  } else {
    xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
    oText = v ? reinterpret_cast<const char*>(v) : "";
    if (v) xmlFree(v);
  }
}

// The first text or CDATA child, or null.
const xmlNode* FirstCharacterChild(const xmlNode* iNode) {
  for (const xmlNode* c = iNode->children; c; c = c->next)
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) return c;
  return nullptr;
}

// Puts the data of the first text or CDATA child into oData, which keeps its buffer; the empty
// text when there is none.
void ReadCharacterData(const xmlNode* iNode, CATUnicodeString& oData) {
  const xmlNode* t = FirstCharacterChild(iNode);
  oData = t && t->content ? reinterpret_cast<const char*>(t->content) : "";
}

// The entry at iIndex of a list that is being filled again from its start: an entry that is
// there already is overwritten, so that its buffer is used again; the list grows otherwise.
CATUnicodeString& Slot(std::vector<CATUnicodeString>& ioList, size_t iIndex) {
  if (iIndex == ioList.size()) ioList.emplace_back();
  return ioList[iIndex];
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
  const xmlDoc* doc = owner->GetXmlDoc();
  const CATDOMNameTest tag(doc, iTagName.StdString());
  const CATDOMNameTest attrName(doc, iAttrName.StdString());
  const bool anyElement = iAttrName.IsNull();
  const std::string& attrValue = iAttrValue.StdString();
  const auto matches = [&](const xmlNode* c) {
    if (c->type != XML_ELEMENT_NODE || !tag(c)) return false;
    if (anyElement) return true;
    const xmlAttr* a = FindAttribute(c, attrName);
    return a && (attrValue.empty() || AttributeValueIs(a, attrValue));
  };
  // The matches are found in one pass, then the list takes its room once.
  thread_local std::vector<xmlNode*> found;
  found.clear();
  size_t visited = 0;
  for (xmlNode* c = parent->children; c; c = c->next, ++visited)
    if (matches(c)) found.push_back(c);
  owner->Visited(visited);
  oElements.Vector().reserve(found.size());
  for (xmlNode* c : found) {
    CATIDOMNode_var spChild;
    owner->Assign(c, spChild);
    oElements.Append(std::move(spChild));
  }
  // A long list is not kept for the next call.
  if (found.capacity() > 4096) std::vector<xmlNode*>().swap(found);
  return S_OK;
}

HRESULT CATDOMGetCharacterData(const CATIDOMNode_var& iNode, CATUnicodeString& oData, CATBoolean& oFound) {
  oFound = FALSE;
  xmlNode* node = CATDOMNodeOf(iNode);
  if (!node) {
    oData = "";
    return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
  }
  const xmlNode* c =
      node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ? FirstCharacterChild(node) : nullptr;
  // Straight into the caller's text, which keeps its buffer.
  oData = c && c->content ? reinterpret_cast<const char*>(c->content) : "";
  oFound = c ? TRUE : FALSE;
  return S_OK;
}

HRESULT CATDOMGetChildElementData(const CATIDOMNode_var& iParent, const CATUnicodeString& iTagName,
                                  const CATUnicodeString& iAttrName, CATListValCATUnicodeString* oAttrValues,
                                  CATListValCATUnicodeString* oCharData) {
  xmlNode* parent = CATDOMNodeOf(iParent);
  if (oAttrValues && oAttrValues == oCharData) {
    // One list for both: values and data take turns in it.
    CATListValCATUnicodeString values, data;
    const HRESULT hr = CATDOMGetChildElementData(iParent, iTagName, iAttrName, &values, &data);
    oAttrValues->RemoveAll();
    for (int i = 1; i <= values.Size(); ++i) {
      oAttrValues->Append(values[i]);
      oAttrValues->Append(data[i]);
    }
    return hr;
  }
  if (!parent || (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE)) {
    if (oAttrValues) oAttrValues->RemoveAll();
    if (oCharData) oCharData->RemoveAll();
    if (!parent) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
    return S_OK;
  }
  const CATDOMNameTest tag(parent->doc, iTagName.StdString());
  const CATDOMNameTest attrName(parent->doc, iAttrName.StdString());
  const bool noAttribute = iAttrName.IsNull();
  // The lists are filled again from their start: the texts they hold keep their buffers.
  std::vector<CATUnicodeString>* values = oAttrValues ? &oAttrValues->Vector() : nullptr;
  std::vector<CATUnicodeString>* data = oCharData ? &oCharData->Vector() : nullptr;
  size_t n = 0, visited = 0;
  for (const xmlNode* c = parent->children; c; c = c->next) {
    ++visited;
    if (c->type != XML_ELEMENT_NODE || !tag(c)) continue;
    if (values) {
      const xmlAttr* a = noAttribute ? nullptr : FindAttribute(c, attrName);
      CATUnicodeString& value = Slot(*values, n);
      if (a)
        ReadAttributeText(a, value);
      else
        value = "";
    }
    if (data) ReadCharacterData(c, Slot(*data, n));
    ++n;
  }
  if (values) values->erase(values->begin() + static_cast<std::ptrdiff_t>(n), values->end());
  if (data) data->erase(data->begin() + static_cast<std::ptrdiff_t>(n), data->end());
  if (const CATDOMDocument* owner = CATDOMOwnerOf(iParent)) owner->Visited(visited);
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
  CATDOMOwnerOf(iParent)->ElementsChanged();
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

const char* XmlText(const xmlChar* iText) { return iText ? reinterpret_cast<const char*>(iText) : ""; }

// The name as written (prefix included): in place when it has no prefix, else put together in
// ioBuffer, which keeps its room from one name to the next.
std::string_view WrittenName(const xmlNode* n, std::string& ioBuffer) {
  if (!n->ns || !n->ns->prefix) return XmlText(n->name);
  ioBuffer.assign(XmlText(n->ns->prefix));
  ioBuffer += ':';
  ioBuffer += XmlText(n->name);
  return ioBuffer;
}

// Room the walk uses again for every element: a prefixed name and an attribute's value that is
// not held in one text node.
struct SubtreeScratch {
  std::string name;
  CATUnicodeString value;
};

bool IsAscii(const char* iText) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(iText); *p; ++p)
    if (*p >= 0x80) return false;
  return true;
}

void ReadElement(const xmlNode* iElement, CATDOMSubtreeReader& iReader, SubtreeScratch& ioScratch) {
  size_t attributes = 0, children = 0;
  for (const xmlNs* ns = iElement->nsDef; ns; ns = ns->next) ++attributes;
  for (const xmlAttr* a = iElement->properties; a; a = a->next) ++attributes;
  for (const xmlNode* c = iElement->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE || c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE ||
        c->type == XML_ENTITY_REF_NODE)
      ++children;
  if (!iReader.StartElementInPlace(WrittenName(iElement, ioScratch.name), attributes, children)) return;
  for (const xmlNs* ns = iElement->nsDef; ns; ns = ns->next) {
    ioScratch.name.assign("xmlns");
    if (ns->prefix) {
      ioScratch.name += ':';
      ioScratch.name += XmlText(ns->prefix);
    }
    iReader.AttributeInPlace(ioScratch.name, XmlText(ns->href));
  }
  for (const xmlAttr* a = iElement->properties; a; a = a->next) {
    // Entity and character references are resolved by the parser already; a value held in one
    // text node (the usual case) is handed over in place.
    // A value with bytes beyond ASCII goes through a text of the host, which mends invalid
    // sequences as every value read through the DOM's interfaces is mended.
    std::string_view value;
    const char* text = a->children ? SingleTextValue(a) : "";
    if (text && IsAscii(text)) {
      value = text;
    } else {
      ReadAttributeText(a, ioScratch.value);
      value = ioScratch.value.StdString();
    }
    iReader.AttributeInPlace(WrittenName(reinterpret_cast<const xmlNode*>(a), ioScratch.name), value);
  }
  for (const xmlNode* c = iElement->children; c; c = c->next) {
    switch (c->type) {
      case XML_ELEMENT_NODE:
        ReadElement(c, iReader, ioScratch);
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        iReader.TextInPlace(XmlText(c->content), c->type == XML_CDATA_SECTION_NODE);
        break;
      case XML_ENTITY_REF_NODE: {
        xmlChar* v = xmlNodeGetContent(c);
        iReader.TextInPlace(XmlText(v), false);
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

namespace {

// The element and the elements below it.
size_t ElementsIn(const xmlNode* iElement) {
  size_t n = 1;
  for (const xmlNode* c = iElement->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) n += ElementsIn(c);
  return n;
}

}  // namespace

HRESULT CATDOMReadSubtree(const CATIDOMNode_var& iElement, CATDOMSubtreeReader& iReader) {
  xmlNode* node = CATDOMNodeOf(iElement);
  if (!node) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
  if (node->type != XML_ELEMENT_NODE) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is no element.");
  SubtreeScratch scratch;
  ReadElement(node, iReader, scratch);
  if (const CATDOMDocument* owner = CATDOMOwnerOf(iElement); owner && owner->CountsVisits())
    owner->Visited(ElementsIn(node));
  return S_OK;
}

HRESULT CATDOMSetVisitCounter(const CATIDOMNode_var& iNode, CATDOMVisitCounter iCounter) {
  CATDOMDocument* owner = CATDOMOwnerOf(iNode);
  if (!owner) return CATXML_FAIL(CATXML_ERR_ARGUMENT, "The node is null or no node of this DOM.");
  owner->SetVisitCounter(iCounter);
  return S_OK;
}
