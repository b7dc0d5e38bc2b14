// Helpers of the schema-definition tests: parsing XML fragments and listing texts.
#ifndef SchemaDefSupport_h
#define SchemaDefSupport_h

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTTestSupport.h"

namespace schemadef {

// A parsed fragment; the document stays alive as long as the fragment.
struct Fragment {
  CATIDOMDocument_var m_spDoc;
  CATIDOMElement_var m_spRoot;
};

inline Fragment Parse(const std::string& iXml) {
  Fragment f;
  CATIXMLDOMDocumentBuilder_var spBuilder;
  EXPECT_TRUE(SUCCEEDED(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spBuilder)));
  CATListOfCATUnicodeString names, values;
  EXPECT_TRUE(SUCCEEDED(spBuilder->ParseText(iXml.c_str(), f.m_spDoc, names, values))) << iXml;
  if (!!f.m_spDoc) f.m_spDoc->GetDocumentElement(f.m_spRoot);
  return f;
}

}  // namespace schemadef

#endif
