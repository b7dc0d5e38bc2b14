// Small helpers of the stateful PDM service over libxml2: parsing without entity expansion,
// without the network and without a document type, walking elements, and writing answers
// with every text escaped once.
#ifndef PdmXml_h
#define PdmXml_h

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace pdmserver {

struct PdmXmlDocFree {
  void operator()(xmlDoc* iDoc) const { xmlFreeDoc(iDoc); }
};
using PdmXmlDoc = std::unique_ptr<xmlDoc, PdmXmlDocFree>;

// Parses a text (a file's content, a request). A document with a document type declaration
// is refused: no entity of it is ever expanded or fetched. `iName` names the text in oError.
// CDATA sections become plain text; with `iDropBlanks` (dataset files) so do the blanks
// between elements, so that what is copied from the file into answers stays compact.
PdmXmlDoc PdmParseXml(const std::string& iText, const std::string& iName, std::string& oError, bool iDropBlanks = false);

// The element children of a node with that tag (all element children when empty).
std::vector<xmlNode*> PdmChildren(const xmlNode* iNode, const char* iTag = nullptr);
xmlNode* PdmChild(const xmlNode* iNode, const char* iTag);
// The first element with that tag among all descendants, depth first.
xmlNode* PdmDescendant(const xmlNode* iNode, const char* iTag);
bool PdmIs(const xmlNode* iNode, const char* iTag);
// An XML attribute's value; empty when absent.
std::string PdmAttr(const xmlNode* iNode, const char* iName);
bool PdmHasAttr(const xmlNode* iNode, const char* iName);
// The text content of an element.
std::string PdmText(const xmlNode* iNode);
// The element, written compactly as it stands.
std::string PdmDump(xmlNode* iNode);
long PdmLine(const xmlNode* iNode);

// Appends text escaped for XML content and attribute values.
void PdmEscape(std::string& oOut, const std::string& iText);
// Whether a text is UTF-8 (every character in its shortest form, no stray continuation byte)
// whose every character an XML document can hold (no control character but tab and line ends,
// no U+FFFE or U+FFFF, no surrogate): what the service writes of it, it can read back.
bool PdmXmlCanHold(const std::string& iText);

// Writes the elements of an answer into a text.
class PdmXmlOut {
 public:
  explicit PdmXmlOut(std::string& oText) : m_text(oText) {}
  PdmXmlOut& Open(const char* iTag) {
    m_text += '<';
    m_text += iTag;
    m_text += '>';
    return *this;
  }
  PdmXmlOut& OpenWith(const char* iTag, const char* iAttr, const std::string& iValue, bool iEmpty = false) {
    m_text += '<';
    m_text += iTag;
    m_text += ' ';
    m_text += iAttr;
    m_text += "=\"";
    PdmEscape(m_text, iValue);
    m_text += iEmpty ? "\"/>" : "\">";
    return *this;
  }
  PdmXmlOut& Close(const char* iTag) {
    m_text += "</";
    m_text += iTag;
    m_text += '>';
    return *this;
  }
  PdmXmlOut& Text(const std::string& iText) {
    PdmEscape(m_text, iText);
    return *this;
  }
  PdmXmlOut& Element(const char* iTag, const std::string& iText) { return Open(iTag).Text(iText).Close(iTag); }
  // <a name="N">V</a>
  PdmXmlOut& A(const std::string& iName, const std::string& iValue) {
    return OpenWith("a", "name", iName).Text(iValue).Close("a");
  }
  // <v name="N">V</v>
  PdmXmlOut& V(const std::string& iName, const std::string& iValue) {
    return OpenWith("v", "name", iName).Text(iValue).Close("v");
  }
  PdmXmlOut& Raw(const std::string& iXml) {
    m_text += iXml;
    return *this;
  }

 private:
  std::string& m_text;
};

}  // namespace pdmserver

#endif
