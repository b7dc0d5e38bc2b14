// Shared helpers of the XML framework tests.
#ifndef XMLTestSupport_h
#define XMLTestSupport_h

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CATError.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATUnicodeString.h"

// A fresh temporary folder and a builder per test.
class XMLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/catxml_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    ASSERT_EQ(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, m_builder), S_OK);
    ASSERT_FALSE(!m_builder);
  }
  void TearDown() override {
    m_builder = CATIXMLDOMDocumentBuilder_var();
    std::filesystem::remove_all(m_dir);
    CATError::CATCleanLastError();
    CATReleaseErrorPool();
  }

  std::string Path(const std::string& iName) const { return m_dir + "/" + iName; }
  static void WriteFile(const std::string& iPath, const std::string& iContent) {
    std::ofstream out(iPath, std::ios::binary);
    out << iContent;
  }
  static std::string ReadFile(const std::string& iPath) {
    std::ifstream in(iPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  CATIDOMDocument_var ParseText(const std::string& iText) {
    CATIDOMDocument_var doc;
    HRESULT hr = m_builder->ParseText(CATUnicodeString(iText), doc, m_none, m_none);
    EXPECT_EQ(hr, S_OK) << Message(hr);
    return doc;
  }
  std::string WriteText(const CATIDOMNode_var& iNode) {
    CATUnicodeString text;
    HRESULT hr = m_builder->Write(iNode, text, m_none, m_none);
    EXPECT_EQ(hr, S_OK) << Message(hr);
    return text.StdString();
  }
  // The message of the error attached to a failure.
  static std::string Message(HRESULT iHR) {
    CATError* e = CATError::CATGetLastError(iHR);
    return e ? e->GetNLSMessage().StdString() : std::string();
  }

  std::string m_dir;
  CATIXMLDOMDocumentBuilder_var m_builder;
  CATListOfCATUnicodeString m_none;
};

#endif
