// Test support for the tests of XML navigation, attribute views and response readers: a
// fixture that parses texts and finds elements, and the fixture files of responses.
#ifndef XmlDocTestSupport_h
#define XmlDocTestSupport_h

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDiagTestSupport.h"
#include "QKTXmlUtil.h"

namespace qkt_xml_test {

// Path of a fixture file of QKTBase/tests/data/responses.
inline std::string ResponseFile(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTBase/tests/data/responses/" + iName;
}

class XmlDocFixture : public qkt_diag_test::DiagFixture {
 protected:
  // The parsed text (a failed parse fails the test).
  CATIDOMDocument_var ParseDoc(const std::string& iText) {
    CATUnicodeString usText(iText);
    CATIDOMDocument_var spDocument;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDocument, 0))) << iText;
    return spDocument;
  }
  // The document element of the parsed text, kept alive by the fixture.
  CATIDOMElement_var Parse(const std::string& iText) {
    m_spDocument = ParseDoc(iText);
    CATIDOMElement_var spRoot;
    if (m_spDocument != NULL_var) m_spDocument->GetDocumentElement(spRoot);
    return spRoot;
  }
  // The direct child elements with the tag.
  static std::vector<CATIDOMElement_var> Children(const CATIDOMElement_var& spParent, const char* iTag) {
    std::vector<CATIDOMElement_var> children;
    CATListValCATBaseUnknown_var elements;
    if (SUCCEEDED(QKTXmlUtil::GetElements(spParent, iTag, "", "", &elements)))
      for (int i = 1; i <= elements.Size(); ++i) children.push_back(CATIDOMElement_var(elements[i]));
    return children;
  }
  // The first direct child element with the tag (null when there is none).
  static CATIDOMElement_var Child(const CATIDOMElement_var& spParent, const char* iTag) {
    std::vector<CATIDOMElement_var> children = Children(spParent, iTag);
    return children.empty() ? CATIDOMElement_var() : children.front();
  }
  // The tag of each element of the list.
  static std::vector<std::string> Tags(const CATListValCATBaseUnknown_var& iNodes) {
    std::vector<std::string> tags;
    for (int i = 1; i <= iNodes.Size(); ++i) {
      CATIDOMNode_var spNode(iNodes[i]);
      CATUnicodeString usName;
      if (spNode != NULL_var) spNode->GetNodeName(usName);
      tags.push_back(usName.StdString());
    }
    return tags;
  }
  // The element written as XML text.
  static std::string Written(const CATIDOMElement_var& spElement) {
    CATUnicodeString usText;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::WriteElementToString(spElement, &usText)));
    return usText.StdString();
  }

  CATIDOMDocument_var m_spDocument;
};

}  // namespace qkt_xml_test

#endif
