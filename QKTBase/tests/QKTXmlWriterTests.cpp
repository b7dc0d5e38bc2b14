/*
 * Checks the XML writer from two sides: the exact characters it emits, and whether a parser hands
 * back the values that went in. The first two tests compare literal strings, while the last one
 * feeds the output to QKTXmlUtil and walks the resulting DOM. The writer is built over a string
 * owned by the test, and the result is read from that string, not from the writer.
 */
#include <gtest/gtest.h>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

TEST(QKTXmlWriter, WritesWholeElementsAndAppends) {
  // The target starts non-empty, so a writer that cleared or replaced it would fail.
  CATUnicodeString text("head");
  QKTXmlWriter xml(text);
  xml.Markup("<?xml version=\"1.0\"?>\n")
      .Start("function", {{"name", "query"}, {"information", "-"}})
      .AttrElement("Key", "K1")
      .Element("v", {}, "")
      .End("function");
  EXPECT_EQ(CATUnicodeString("head<?xml version=\"1.0\"?>\n<function name=\"query\" information=\"-\">"
                             "<a name=\"Key\">K1</a><v></v></function>"),
            text);
}

TEST(QKTXmlWriter, EscapesTextAndAttributeValuesOnce) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"Bolt & Nut", "Bolt &amp; Nut"},
      {"<a>\"q\"", "&lt;a&gt;&quot;q&quot;"},
      {"it's", "it's"},
      {"&amp;", "&amp;amp;"},
      {"Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC & \xF0\x9F\x94\xA9", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC &amp; \xF0\x9F\x94\xA9"},
  };
  // Input that already looks escaped counts as plain text, so "&amp;" becomes "&amp;amp;".
  // Multi-byte characters and the apostrophe pass unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(CATUnicodeString(c.out), QKTXmlWriter::Escape(c.in)) << c.in;
    CATUnicodeString text;
    QKTXmlWriter(text).Text(c.in);
    EXPECT_EQ(CATUnicodeString(c.out), text) << c.in;
  }
}

// What the writer writes parses back to the very values it was given.
TEST(QKTXmlWriter, ValuesParseBackUnchanged) {
  // AttrElement puts the name into an attribute and the value into character data, so both places
  // meet special characters.
  const CATUnicodeString name("na\"me<&>'\xC3\xA9"), value("v & <w> \"x\" 'y' \xE2\x82\xAC");
  CATUnicodeString text;
  QKTXmlWriter xml(text);
  xml.Start("d", {{"k", value}}).AttrElement(name, value).End("d");

  CATIDOMDocument_var spDoc;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&text, &spDoc, 0)));
  CATIDOMElement_var spRoot;
  ASSERT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)) && !!spRoot);
  CATUnicodeString attr;
  ASSERT_TRUE(SUCCEEDED(spRoot->GetAttribute("k", attr)));
  EXPECT_EQ(value, attr);
  CATIDOMNode_var spChild;
  ASSERT_TRUE(SUCCEEDED(spRoot->GetFirstChild(spChild)));
  CATIDOMElement_var spA(spChild);
  ASSERT_TRUE(!!spA);
  ASSERT_TRUE(SUCCEEDED(spA->GetAttribute("name", attr)));
  EXPECT_EQ(name, attr);
  CATUnicodeString data;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetCharData(spChild, &data)));
  EXPECT_EQ(value, data);
}

}  // namespace
