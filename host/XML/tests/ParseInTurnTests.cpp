// Parses that follow one another on a thread: each reads its text as if it were the first,
// whatever the parse before it was, and the documents stay independent of each other and of
// the parser that made them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CATIDOMCharacterData.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATIXMLSAXFactory.h"
#include "CATSAXHandlerBase.h"
#include "XMLTestSupport.h"

namespace ParseInTurnTests {

CATIDOMElement_var RootOf(const CATIDOMDocument_var& iDoc) {
  CATIDOMElement_var root;
  if (!!iDoc) (void)iDoc->GetDocumentElement(root);  // a null root fails the caller's check
  return root;
}

// The text of an element's first child; empty when it has none.
std::string TextOf(const CATIDOMElement_var& iElement) {
  CATIDOMNodeList_var children;
  CATIDOMNode_var first;
  if (!iElement || FAILED(iElement->GetChildNodes(children)) || !children || FAILED(children->Item(0, first)))
    return std::string();
  CATIDOMCharacterData_var data(first);
  CATUnicodeString text;
  if (!!data) (void)data->GetData(text);  // an empty text fails the caller's check
  return text.StdString();
}

// One kind of parse and what it must give.
struct ParseKind {
  const char* what;
  // Runs the parse; oDoc gets the document, the result says whether it succeeded.
  std::function<HRESULT(CATIDOMDocument_var&)> parse;
  bool ok;
  std::string text;     // the root's text when ok
  std::string message;  // a part of the failure's message otherwise
};

}  // namespace ParseInTurnTests

// A file is read in the encoding it declares, an in-memory text as UTF-8 whatever it declares;
// a failed or refused parse leaves nothing for the next. Every kind of parse is run after every
// other, so that nothing one parse sets (a forced encoding, a stop, an error) reaches the next.
TEST_F(XMLTest, EachParseReadsItsTextAsTheFirstParseWould) {
  const std::string latin1 = Path("latin1.xml");
  ASSERT_TRUE(WriteTextFile(latin1, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE4</r>"));
  const std::string utf16 = Path("utf16.xml");
  // A byte-order mark and "<r>ä</r>" in UTF-16LE: 18 bytes, NULs among them.
  static const char kUtf16[] = "\xFF\xFE<\0r\0>\0\xE4\0<\0/\0r\0>\0";
  ASSERT_TRUE(WriteTextFile(utf16, std::string(kUtf16, sizeof kUtf16 - 1)));
  const std::string plain = Path("plain.xml");
  ASSERT_TRUE(WriteTextFile(plain, "<r>\xC3\xA4</r>"));
  const std::string entities = Path("entities.xml");
  ASSERT_TRUE(WriteTextFile(entities, "<!DOCTYPE r [<!ENTITY a \"x\">]><r>&a;</r>"));
  CATIXMLDOMDocumentBuilder_var builder = m_builder;
  CATListOfCATUnicodeString none;
  auto file = [builder, none](const std::string& iPath) {
    return [builder, none, iPath](CATIDOMDocument_var& oDoc) {
      return builder->Parse(iPath.c_str(), oDoc, NULL_var, NULL_var, none, none);
    };
  };
  auto text = [builder, none](const std::string& iText) {
    return [builder, none, iText](CATIDOMDocument_var& oDoc) {
      return builder->ParseText(CATUnicodeString(iText), oDoc, none, none);
    };
  };
  const std::vector<ParseInTurnTests::ParseKind> kinds = {
      {"file declaring Latin-1", file(latin1), true, "\xC3\xA4", ""},
      {"file in UTF-16 with a mark", file(utf16), true, "\xC3\xA4", ""},
      {"file without declaration", file(plain), true, "\xC3\xA4", ""},
      {"file declaring an entity", file(entities), false, "", "declares the entity 'a'"},
      {"text declaring Latin-1", text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA4</r>"), true,
       "\xC3\xA4", ""},
      {"malformed text", text("<r>\n<s>\n</r>"), false, "", "line 3"},
      {"text declaring an entity", text("<!DOCTYPE r [<!ENTITY a \"x\">]><r v=\"&a;\"/>"), false, "",
       "declares the entity 'a'"},
  };
  for (const ParseInTurnTests::ParseKind& first : kinds) {
    for (const ParseInTurnTests::ParseKind& second : kinds) {
      for (const ParseInTurnTests::ParseKind* kind : {&first, &second}) {
        SCOPED_TRACE(std::string(first.what) + ", then " + second.what + ": " + kind->what);
        CATIDOMDocument_var doc;
        const HRESULT hr = kind->parse(doc);
        if (kind->ok) {
          ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
          EXPECT_EQ(ParseInTurnTests::TextOf(ParseInTurnTests::RootOf(doc)), kind->text);
        } else {
          EXPECT_TRUE(FAILED(hr));
          EXPECT_TRUE(!doc);
          EXPECT_NE(AttachedMessage(hr).find(kind->message), std::string::npos) << AttachedMessage(hr);
        }
      }
    }
  }
}

// Documents share nothing that one of them or the parser could take from another: each is read
// and edited after the others are gone, whatever the order, also after the parser has read so
// many names that it starts anew (run under the address sanitizer, this catches a freed name).
TEST_F(XMLTest, DocumentsOutliveTheParserAndEachOtherInAnyOrder) {
  std::string manyNames = "<many>";
  for (int i = 0; i < 30000; ++i) manyNames += "<n" + std::to_string(i) + "/>";
  manyNames += "</many>";
  const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    CATIDOMDocument_var docs[3];
    docs[0] = ParseText("<first><name>a</name></first>");
    docs[1] = ParseText(manyNames);
    docs[2] = ParseText("<third><name>c</name></third>");
    for (int k = 0; k < 3; ++k) {
      const int going = order[k];
      docs[going] = CATIDOMDocument_var();
      for (int other = 0; other < 3; ++other) {
        if (!docs[other] || other == 1) continue;
        CATIDOMElement_var root = ParseInTurnTests::RootOf(docs[other]);
        ASSERT_FALSE(!root);
        // A name the document read, found again, and a new one added.
        CATIDOMNodeList_var names;
        ASSERT_EQ(root->GetElementsByTagName("name", names), S_OK);
        unsigned int count = 0;
        ASSERT_FALSE(!names);
        ASSERT_EQ(names->GetLength(count), S_OK);
        EXPECT_EQ(count, 1u);
        CATIDOMElement_var added;
        ASSERT_EQ(docs[other]->CreateElement(CATUnicodeString("added" + std::to_string(k)), added), S_OK);
        ASSERT_EQ(root->AppendChild(added), S_OK);
      }
    }
  }
  // The parser reads on after starting anew.
  CATIDOMDocument_var after = ParseText("<after>z</after>");
  EXPECT_EQ(ParseInTurnTests::TextOf(ParseInTurnTests::RootOf(after)), "z");
}

namespace ParseInTurnTests {

// An error handler that parses another text each time it is told of an error.
class ParsingErrorHandler : public CATSAXHandlerBase {
 public:
  explicit ParsingErrorHandler(const CATIXMLDOMDocumentBuilder_var& iBuilder) : m_builder(iBuilder) {}
  HRESULT FatalError(const CATUnicodeString&, const CATUnicodeString&, int, int) override {
    CATListOfCATUnicodeString none;
    CATIDOMDocument_var doc;
    if (SUCCEEDED(m_builder->ParseText(CATUnicodeString("<inner>i</inner>"), doc, none, none)))
      m_innerTexts.push_back(TextOf(RootOf(doc)));
    return S_OK;
  }
  CATIXMLDOMDocumentBuilder_var m_builder;
  std::vector<std::string> m_innerTexts;
};

}  // namespace ParseInTurnTests

// A parse started while another runs (from its error handler) neither disturbs the outer one nor
// is disturbed by it.
TEST_F(XMLTest, AParseInsideAParseIsAParseOfItsOwn) {
  auto* handler = new ParseInTurnTests::ParsingErrorHandler(m_builder);
  CATISAXErrorHandler_var errors(static_cast<CATBaseUnknown*>(handler));
  handler->Release();  // the handle holds it
  ASSERT_FALSE(!errors);
  CATIXMLSAXFactory_var factory;
  ASSERT_EQ(CreateCATIXMLSAXFactory(CLSID_XML4C_SAX, factory), S_OK);
  CATISAXInputSource_var source;
  ASSERT_EQ(factory->CreateInputSourceFromMemoryBuffer("<outer>\n<open>\n</outer>", "outer", source), S_OK);
  CATListOfCATUnicodeString names, values;
  CATIDOMDocument_var doc;
  const HRESULT hr = m_builder->Parse(source, doc, NULL_var, errors, names, values);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr).find("line 3"), std::string::npos) << AttachedMessage(hr);
  ASSERT_FALSE(handler->m_innerTexts.empty());
  for (const std::string& inner : handler->m_innerTexts) EXPECT_EQ(inner, "i");
  // And the next parse of the thread reads as usual.
  EXPECT_EQ(ParseInTurnTests::TextOf(ParseInTurnTests::RootOf(ParseText("<next>n</next>"))), "n");
}

namespace ParseInTurnTests {

// Records every message an error handler is told, one line each.
class RecordingErrorHandler : public CATSAXHandlerBase {
 public:
  HRESULT Warning(const CATUnicodeString& iMessage, const CATUnicodeString&, int iLine, int) override {
    return Add("warning", iMessage, iLine);
  }
  HRESULT Error(const CATUnicodeString& iMessage, const CATUnicodeString&, int iLine, int) override {
    return Add("error", iMessage, iLine);
  }
  HRESULT FatalError(const CATUnicodeString& iMessage, const CATUnicodeString&, int iLine, int) override {
    return Add("fatal", iMessage, iLine);
  }
  HRESULT Add(const char* iLevel, const CATUnicodeString& iMessage, int iLine) {
    m_lines.push_back(std::string(iLevel) + " " + std::to_string(iLine) + ": " + iMessage.StdString());
    return S_OK;
  }
  std::vector<std::string> m_lines;
};

// The result of parsing a memory text through an input source: the attached message of a
// failure (empty on success) and what the error handler was told.
struct SourceParse {
  std::string failure;
  std::vector<std::string> told;
};

SourceParse ParseSource(const CATIXMLDOMDocumentBuilder_var& iBuilder, const std::string& iText) {
  auto* handler = new RecordingErrorHandler;
  CATISAXErrorHandler_var errors(static_cast<CATBaseUnknown*>(handler));
  handler->Release();  // the handle holds it
  CATIXMLSAXFactory_var factory;
  CATISAXInputSource_var source;
  SourceParse result;
  if (FAILED(CreateCATIXMLSAXFactory(CLSID_XML4C_SAX, factory)) ||
      FAILED(factory->CreateInputSourceFromMemoryBuffer(CATUnicodeString(iText), "source", source))) {
    result.failure = "no input source";
    return result;
  }
  CATListOfCATUnicodeString names, values;
  CATIDOMDocument_var doc;
  const HRESULT hr = iBuilder->Parse(source, doc, NULL_var, errors, names, values);
  if (FAILED(hr)) result.failure = AttachedMessage(hr);
  result.told = handler->m_lines;
  return result;
}

}  // namespace ParseInTurnTests

// A small text is read the way a large one is: a broken one fails with the same words at the
// same line, and the error handler is told each message once, whether the text is a document
// or not. The large text is the small one after a long comment on its first line.
TEST_F(XMLTest, ASmallTextIsJudgedAndReportedAsALargeOneIs) {
  const std::string longComment = "<!--" + std::string(100000, 'c') + "-->";
  const struct {
    const char* what;
    const char* text;
    bool ok;
    bool tells;  // the error handler hears of it
  } cases[] = {
      {"document", "<r><s a=\"1\">t</s></r>", true, false},
      {"document with a warning", "<r xmlns=\"relative\"><s/></r>", true, true},
      {"document with an error", "<p:r><s/></p:r>", true, true},
      {"open element", "<r>\n<s>t", false, true},
      {"open start tag", "<r a='1'", false, true},
      {"open CDATA section", "<r><![CDATA[x]]", false, true},
      {"open processing instruction", "<r><?pi", false, true},
      {"open comment", "<r><!-- c -", false, true},
      {"open reference", "<r>&amp", false, true},
      {"cut character", "<r>\xC3", false, true},
      {"mismatched end", "<r>\n<s>\n</r>", false, true},
      {"content after the element", "<r/>x", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ParseInTurnTests::SourceParse small = ParseInTurnTests::ParseSource(m_builder, c.text);
    const ParseInTurnTests::SourceParse large = ParseInTurnTests::ParseSource(m_builder, longComment + c.text);
    EXPECT_EQ(small.failure.empty(), c.ok) << small.failure;
    EXPECT_EQ(small.failure, large.failure);
    EXPECT_EQ(small.told, large.told);
    EXPECT_EQ(small.told.empty(), !c.tells);
  }
}
