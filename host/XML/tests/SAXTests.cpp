/*
 * Drives a SAX parser over files and memory buffers and compares the callbacks it makes with
 * expected lists of lines. The fixture registers one recording handler both as document handler
 * and as error handler, so content events and fatal messages of a test end up in the same object.
 * The handler never clears what it has recorded: a test that parses more than once sees the
 * records add up, and must count from what was there before. The last test takes the DOM builder
 * instead and reuses the handler for errors alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATIDOMElement.h"
#include "CATIXMLSAXFactory.h"
#include "CATSAXHandlerBase.h"
#include "XMLTestSupport.h"

namespace {

// Records every event as one line.
class RecordingHandler : public CATSAXHandlerBase {
 public:
  HRESULT StartDocument() override { return Add("start-document"); }
  HRESULT EndDocument() override { return Add("end-document"); }
  // Gives one line such as "<Root ParentPartnumber=P&1 InAssembly=0": the values are those the
  // parser delivers, with references already resolved, and no closing bracket is added.
  HRESULT StartElement(const CATUnicodeString& iName, const CATISAXAttributeList_var& iAttributes) override {
    std::string line = "<" + iName.StdString();
    int n = 0;
    iAttributes->GetLength(n);
    for (int i = 0; i < n; ++i) {
      CATUnicodeString name, value;
      iAttributes->GetName(i, name);
      iAttributes->GetValue(i, value);
      line += " " + name.StdString() + "=" + value.StdString();
    }
    // Returns before Add, so the element that fails leaves no line. The default empty m_failOn
    // matches no element, since an XML name is never empty.
    if (iName.StdString() == m_failOn) return E_FAIL;
    return Add(line);
  }
  HRESULT EndElement(const CATUnicodeString& iName) override { return Add("</" + iName.StdString()); }
  HRESULT Characters(const CATUnicodeString& iChars) override {
    // Pieces of one text arrive one after the other; join them.
    if (!m_events.empty() && m_events.back().rfind("text:", 0) == 0)
      m_events.back() += iChars.StdString();
    else
      m_events.push_back("text:" + iChars.StdString());
    return S_OK;
  }
  HRESULT FatalError(const CATUnicodeString& iMessage, const CATUnicodeString&, int iLine, int) override {
    // Must run before the push below: the list is empty just for the first message, so m_fatalLine
    // keeps the line of the first fatal error and later ones don't overwrite it.
    if (m_fatal.empty()) m_fatalLine = iLine;
    m_fatal.push_back(iMessage.StdString());
    return S_OK;
  }
  HRESULT Add(const std::string& s) {
    m_events.push_back(s);
    return S_OK;
  }
  std::vector<std::string> m_events;
  std::vector<std::string> m_fatal;
  int m_fatalLine = 0;
  std::string m_failOn;
};

class SAXTest : public XMLTest {
 protected:
  void SetUp() override {
    XMLTest::SetUp();
    ASSERT_EQ(CreateCATIXMLSAXFactory(CLSID_XML4C_SAX, m_factory), S_OK);
    ASSERT_EQ(m_factory->CreateParser(m_parser, m_none, m_none), S_OK);
    // The new object starts with a reference of its own, which Release gives up once the two
    // handles have taken theirs. Releasing earlier would destroy the handler; m_handler itself
    // holds nothing and is usable just as long as a handle keeps the object alive.
    m_handler = new RecordingHandler;
    m_document = static_cast<CATBaseUnknown*>(m_handler);
    m_errors = static_cast<CATBaseUnknown*>(m_handler);
    m_handler->Release();  // the handles hold it now
    ASSERT_FALSE(!m_document);
    ASSERT_FALSE(!m_errors);
    ASSERT_EQ(m_parser->SetDocumentHandler(m_document), S_OK);
    ASSERT_EQ(m_parser->SetErrorHandler(m_errors), S_OK);
  }
  void TearDown() override {
    m_parser = CATISAXParser_var();
    m_document = CATISAXDocumentHandler_var();
    m_errors = CATISAXErrorHandler_var();
    m_factory = CATIXMLSAXFactory_var();
    XMLTest::TearDown();
  }
  CATIXMLSAXFactory_var m_factory;
  CATISAXParser_var m_parser;
  RecordingHandler* m_handler = nullptr;
  CATISAXDocumentHandler_var m_document;
  CATISAXErrorHandler_var m_errors;
};

}  // namespace

TEST_F(SAXTest, ReportsContentInDocumentOrder) {
  const std::string path = Path("DVZArchive.xml");
  WriteTextFile(path,
            "<?xml version=\"1.0\"?>\n<DVZArchive><Root ParentPartnumber=\"P&amp;1\" InAssembly=\"0\">"
            "<Attribute>a &lt; b<![CDATA[ & c]]></Attribute><Attribute/></Root></DVZArchive>");
  ASSERT_EQ(m_parser->Parse(CATUnicodeString(path.c_str())), S_OK);
  // The escaped "a &lt; b" and the CDATA section " & c" are expected as a single text line, which
  // the joining in Characters yields however many pieces the parser delivers.
  EXPECT_EQ(m_handler->m_events,
            (std::vector<std::string>{"start-document", "<DVZArchive", "<Root ParentPartnumber=P&1 InAssembly=0",
                                      "<Attribute", "text:a < b & c", "</Attribute", "<Attribute", "</Attribute",
                                      "</Root", "</DVZArchive", "end-document"}));
  EXPECT_TRUE(m_handler->m_fatal.empty());
  // Both interfaces of one handler are the same component.
  EXPECT_TRUE(m_document == m_errors);
}

TEST_F(SAXTest, MalformedFileGoesToTheErrorHandlerAndFails) {
  const std::string path = Path("bad.xml");
  WriteTextFile(path, "<a>\n<b>\n</a>");
  HRESULT hr = m_parser->Parse(CATUnicodeString(path.c_str()));
  EXPECT_TRUE(FAILED(hr));
  ASSERT_FALSE(m_handler->m_fatal.empty());
  EXPECT_EQ(m_handler->m_fatalLine, 3);
  EXPECT_NE(AttachedMessage(hr).find("line 3"), std::string::npos) << AttachedMessage(hr);
  EXPECT_TRUE(m_handler->m_events.empty());

  // The same handler serves the second parse, so the missing file is checked as exactly one
  // message more than the malformed one left.
  const size_t reported = m_handler->m_fatal.size();
  hr = m_parser->Parse(CATUnicodeString(Path("missing.xml").c_str()));
  EXPECT_TRUE(FAILED(hr));
  ASSERT_EQ(m_handler->m_fatal.size(), reported + 1);
  EXPECT_NE(m_handler->m_fatal.back().find("missing.xml"), std::string::npos);
}

TEST_F(SAXTest, AFailingCallbackStopsTheParse) {
  m_handler->m_failOn = "stop";
  CATISAXInputSource_var source;
  ASSERT_EQ(m_factory->CreateInputSourceFromMemoryBuffer("<r><a/><stop/><after/></r>", "InputSourceId", source), S_OK);
  HRESULT hr = m_parser->Parse(source);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr).find("InputSourceId"), std::string::npos) << AttachedMessage(hr);
  // The refused start of "stop" ends everything: no end tags for it or for "r", no "after" and no
  // end-document follow.
  EXPECT_EQ(m_handler->m_events, (std::vector<std::string>{"start-document", "<r", "<a", "</a"}));
}

TEST_F(SAXTest, FeaturesAreNotKnown) {
  CATListOfCATUnicodeString names, values;
  names.Append("validation");
  values.Append("true");
  CATISAXParser_var parser;
  EXPECT_TRUE(FAILED(m_factory->CreateParser(parser, names, values)));
  CATIXMLSAXFactory_var other;
  // A class id meant for the DOM builder must be refused here, and the output handle must stay
  // null.
  EXPECT_TRUE(FAILED(CreateCATIXMLSAXFactory(CLSID_XML4C_DOM, other)));
  EXPECT_TRUE(!other);
}

TEST_F(SAXTest, DocumentsThatDeclareEntitiesAreRefused) {
  const std::string bomb = std::string(QKT_SOURCE_DIR) + "/host/XML/tests/data/entity_bomb.xml";
  HRESULT hr = m_parser->Parse(CATUnicodeString(bomb.c_str()));
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr).find("declares the entity 'a'"), std::string::npos) << AttachedMessage(hr);
  ASSERT_EQ(m_handler->m_fatal.size(), 1u);
  EXPECT_NE(m_handler->m_fatal[0].find("declares the entity 'a'"), std::string::npos) << m_handler->m_fatal[0];
  EXPECT_EQ(m_handler->m_fatalLine, 3);
  EXPECT_TRUE(m_handler->m_events.empty());

  CATISAXInputSource_var source;
  ASSERT_EQ(m_factory->CreateInputSourceFromMemoryBuffer("<!DOCTYPE r [<!ENTITY a \"x\">]><r v=\"&a;\">&a;</r>",
                                                         "InputSourceId", source),
            S_OK);
  EXPECT_TRUE(FAILED(m_parser->Parse(source)));
  // Still empty after two refused parses, which the exact comparison at the end relies on, since
  // earlier events would precede the expected ones.
  EXPECT_TRUE(m_handler->m_events.empty());

  // The predefined entities and character references are read as ever.
  ASSERT_EQ(m_factory->CreateInputSourceFromMemoryBuffer("<r v=\"&lt;&#x41;\">&amp;&#66;</r>", "InputSourceId", source),
            S_OK);
  ASSERT_EQ(m_parser->Parse(source), S_OK);
  // &#x41; is hexadecimal 65, "A", and &#66; is "B", so the attribute becomes "<A" and the text
  // "&B".
  EXPECT_EQ(m_handler->m_events,
            (std::vector<std::string>{"start-document", "<r v=<A", "text:&B", "</r", "end-document"}));
}

// The DOM builder reads memory input sources and reports to an error handler too.
TEST_F(SAXTest, BuilderParsesMemoryInputAndTellsTheErrorHandler) {
  CATISAXInputSource_var source;
  ASSERT_EQ(m_factory->CreateInputSourceFromMemoryBuffer("<r><v>1</v></r>", "InputSourceId", source), S_OK);
  CATListOfCATUnicodeString names, values;
  // Names and values are paired by position, so each Append to one list needs its counterpart in
  // the other.
  names.Append("CATDoValidation");
  values.Append("false");
  CATIDOMDocument_var doc;
  ASSERT_EQ(m_builder->Parse(source, doc, NULL_var, NULL_var, names, values), S_OK);
  // The source has no XML declaration; the writer puts one in front, followed by a line break.
  EXPECT_EQ(WriteText(doc), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><v>1</v></r>");

  ASSERT_EQ(m_factory->CreateInputSourceFromMemoryBuffer("<r>\n<v>\n</r>", "InputSourceId", source), S_OK);
  CATIDOMDocument_var bad;
  HRESULT hr = m_builder->Parse(source, bad, NULL_var, m_errors, names, values);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_TRUE(!bad);
  ASSERT_FALSE(m_handler->m_fatal.empty());
  EXPECT_EQ(m_handler->m_fatalLine, 3);
}
