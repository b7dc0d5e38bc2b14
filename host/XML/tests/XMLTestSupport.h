// Shared helpers of the XML framework tests.
#ifndef XMLTestSupport_h
#define XMLTestSupport_h

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "CATError.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTTestSupport.h"

// A fresh temporary folder and a builder per test.
class XMLTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.Ok());
    ASSERT_EQ(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, m_builder), S_OK);
    ASSERT_FALSE(!m_builder);
  }
  void TearDown() override {
    m_builder = CATIXMLDOMDocumentBuilder_var();
  }

  std::string Path(const std::string& iName) const { return m_folder.File(iName); }
  // Uses EXPECT because the ASSERT macros return without a value and don't compile in a function
  // that returns one. A failed parse is therefore recorded and the test runs on, so a caller
  // should check the document for null before using it.
  CATIDOMDocument_var ParseText(const std::string& iText) {
    CATIDOMDocument_var doc;
    HRESULT hr = m_builder->ParseText(CATUnicodeString(iText), doc, m_none, m_none);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return doc;
  }
  std::string WriteText(const CATIDOMNode_var& iNode) {
    CATUnicodeString text;
    HRESULT hr = m_builder->Write(iNode, text, m_none, m_none);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return text.StdString();
  }

  TempFolder m_folder;
  // Initialised from m_folder, which must stay declared above it, as members are constructed in
  // declaration order.
  const std::string m_dir = m_folder.Path();
  CATIXMLDOMDocumentBuilder_var m_builder;
  // Stays empty and is passed for both the names and the values, meaning no options.
  CATListOfCATUnicodeString m_none;
};

#endif
