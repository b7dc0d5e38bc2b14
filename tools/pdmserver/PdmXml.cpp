#include "PdmXml.h"

#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlstring.h>

#include <climits>
#include <cstring>

namespace pdmserver {

PdmXmlDoc PdmParseXml(const std::string& iText, const std::string& iName, std::string& oError, bool iDropBlanks) {
  if (iText.size() > static_cast<size_t>(INT32_MAX)) {
    oError = iName + ": too large";
    return nullptr;
  }
  // No XML_PARSE_NOENT (entities stay references), no DTD loading, nothing from the network,
  // and libxml2's own limits on depth and sizes (no XML_PARSE_HUGE).
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    oError = iName + ": out of memory";
    return nullptr;
  }
  PdmXmlDoc doc(xmlCtxtReadMemory(ctxt, iText.data(), static_cast<int>(iText.size()), iName.c_str(), "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA |
                                      (iDropBlanks ? XML_PARSE_NOBLANKS : 0)));
  if (!doc) {
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    std::string why = error && error->message ? error->message : "not well-formed XML";
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    oError = iName + (error && error->line > 0 ? ":" + std::to_string(error->line) : "") + ": " + why;
  } else if (doc->intSubset || doc->extSubset) {
    oError = iName + ": a document type declaration is not accepted";
    doc.reset();
  } else if (!xmlDocGetRootElement(doc.get())) {
    oError = iName + ": no document element";
    doc.reset();
  }
  xmlFreeParserCtxt(ctxt);
  return doc;
}

bool PdmIs(const xmlNode* iNode, const char* iTag) {
  return iNode && iNode->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(iNode->name), iTag) == 0;
}

std::vector<xmlNode*> PdmChildren(const xmlNode* iNode, const char* iTag) {
  std::vector<xmlNode*> children;
  if (!iNode) return children;
  for (xmlNode* c = iNode->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && (!iTag || PdmIs(c, iTag))) children.push_back(c);
  return children;
}

xmlNode* PdmChild(const xmlNode* iNode, const char* iTag) {
  if (!iNode) return nullptr;
  for (xmlNode* c = iNode->children; c; c = c->next)
    if (PdmIs(c, iTag)) return c;
  return nullptr;
}

xmlNode* PdmDescendant(const xmlNode* iNode, const char* iTag) {
  if (!iNode) return nullptr;
  for (xmlNode* c = iNode->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (PdmIs(c, iTag)) return c;
    if (xmlNode* found = PdmDescendant(c, iTag)) return found;
  }
  return nullptr;
}

std::string PdmAttr(const xmlNode* iNode, const char* iName) {
  if (!iNode) return std::string();
  xmlChar* value = xmlGetProp(iNode, reinterpret_cast<const xmlChar*>(iName));
  if (!value) return std::string();
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

bool PdmHasAttr(const xmlNode* iNode, const char* iName) {
  return iNode && xmlHasProp(iNode, reinterpret_cast<const xmlChar*>(iName)) != nullptr;
}

std::string PdmText(const xmlNode* iNode) {
  if (!iNode) return std::string();
  xmlChar* value = xmlNodeGetContent(iNode);
  if (!value) return std::string();
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

std::string PdmDump(xmlNode* iNode) {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return std::string();
  xmlNodeDump(buffer, iNode->doc, iNode, 0, 0);
  std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return text;
}

long PdmLine(const xmlNode* iNode) { return iNode ? xmlGetLineNo(iNode) : 0; }

void PdmEscape(std::string& oOut, const std::string& iText) {
  // Most values hold nothing to escape: append them whole.
  if (iText.find_first_of("&<>\"\r") == std::string::npos) {
    oOut += iText;
    return;
  }
  xmlChar* escaped = xmlEncodeSpecialChars(nullptr, reinterpret_cast<const xmlChar*>(iText.c_str()));
  if (escaped) {
    oOut += reinterpret_cast<const char*>(escaped);
    xmlFree(escaped);
  }
}

bool PdmXmlCanHold(const std::string& iText) {
  if (iText.size() > static_cast<size_t>(INT_MAX)) return false;
  // libxml2's check of the sequences: each opens with a lead byte of its length and goes on with
  // as many continuation bytes (0xB3 0xB3 opens with a continuation byte, 0xF8 is no lead byte).
  // It stops at a NUL, which no XML text holds.
  if (iText.find('\0') != std::string::npos || !xmlCheckUTF8(reinterpret_cast<const xmlChar*>(iText.c_str())))
    return false;
  const unsigned char* at = reinterpret_cast<const unsigned char*>(iText.data());
  int left = static_cast<int>(iText.size());
  while (left > 0) {
    int length = left;
    const int c = xmlGetUTF8Char(at, &length);
    if (c < 0 || length <= 0 || !xmlIsCharQ(c)) return false;
    // Each character in its shortest form, as libxml2's parser reads it back: an overlong one
    // (0xC1 0xA1 for "a") is no UTF-8.
    if (length != (c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4)) return false;
    at += length;
    left -= length;
  }
  return true;
}

}  // namespace pdmserver
