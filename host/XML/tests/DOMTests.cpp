/*
 * Drives an XML DOM interface through a builder: texts and files are parsed into documents,
 * walked, searched and edited through component handles, then written back and compared with
 * expected markup. The helpers at the top unwrap calls that answer through an out parameter, note
 * a failed HRESULT and return a plain value, so that tests can chain them. Handles convert to
 * another interface by construction; a conversion the node does not support yields a null handle,
 * which the tests detect with operator!. The later tests concentrate on lifetime: a node taken out
 * of its document must stay readable while a handle holds it or a node below it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CATDOMDirectAccess.h"
#include "CATIDOMAttr.h"
#include "CATIDOMCDATASection.h"
#include "CATIDOMCharacterData.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNamedNodeMap.h"
#include "CATIDOMNodeList.h"
#include "CATIDOMText.h"
#include "CATListOfCATUnicodeString.h"
#include "XMLTestSupport.h"

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros return without a value, which does
// not compile in a function returning a string. A failed call is therefore recorded and the test
// goes on; the same holds for the other helpers here.
std::string Name(const CATIDOMNode_var& n) {
  CATUnicodeString s;
  EXPECT_EQ(n->GetNodeName(s), S_OK);
  return s.StdString();
}

// Starts from 0, which is no DOM node type, so a call that leaves the result untouched cannot pass
// for a valid kind.
unsigned short Type(const CATIDOMNode_var& n) {
  unsigned short t = 0;
  EXPECT_EQ(n->GetNodeType(t), S_OK);
  return t;
}

// Copies the list into a vector of handles. The vector is a snapshot: later edits of the tree do
// not shift its entries, and each entry keeps its own handle, so tests can move or remove nodes
// while they index into it.
std::vector<CATIDOMNode_var> Items(const CATIDOMNodeList_var& list) {
  std::vector<CATIDOMNode_var> out;
  unsigned int n = 0;
  EXPECT_EQ(list->GetLength(n), S_OK);
  for (unsigned int i = 0; i < n; ++i) {
    CATIDOMNode_var node;
    EXPECT_EQ(list->Item(i, node), S_OK);
    out.push_back(node);
  }
  return out;
}

// Text and comment nodes count as children too, so an index into the result depends on the white
// space between the tags of the parsed text.
std::vector<CATIDOMNode_var> Children(const CATIDOMNode_var& n) {
  CATIDOMNodeList_var list;
  EXPECT_EQ(n->GetChildNodes(list), S_OK);
  return Items(list);
}

// A missing attribute also answers S_OK, with an empty value, so an empty result does not tell an
// absent attribute from an empty one. HasAttribute and GetAttributeNode make that distinction.
std::string Attr(const CATIDOMElement_var& e, const char* name) {
  CATUnicodeString v;
  EXPECT_EQ(e->GetAttribute(name, v), S_OK);
  return v.StdString();
}

// Works for text, CDATA and comment nodes. For other kinds the conversion gives a null handle; the
// check below records the failure and the guard keeps the null handle from being called, so the
// caller gets an empty string.
std::string Data(const CATIDOMNode_var& n) {
  CATIDOMCharacterData_var c(n);
  EXPECT_FALSE(!c);
  CATUnicodeString s;
  if (!!c) {
    EXPECT_EQ(c->GetData(s), S_OK);
  }
  return s.StdString();
}

// A document without an element also answers S_OK and leaves the handle null. Callers that cannot
// rule that out have to test the result before using it.
CATIDOMElement_var Root(const CATIDOMDocument_var& doc) {
  CATIDOMElement_var root;
  EXPECT_EQ(doc->GetDocumentElement(root), S_OK);
  return root;
}

// The new element belongs to the document but has no parent yet. It has to be inserted into a tree
// of that same document, since appending a node of another one fails.
CATIDOMElement_var NewElement(const CATIDOMDocument_var& doc, const char* name) {
  CATIDOMElement_var e;
  EXPECT_EQ(doc->CreateElement(name, e), S_OK);
  return e;
}

}  // namespace

// ---- Parsing and writing -----------------------------------------------------------------------------

TEST_F(XMLTest, RoundTripKeepsStructureAndWritingIsStable) {
  // The literals are cut after \x9F because a hex escape swallows all hex digits that follow it,
  // and the letter e is one. The same cut appears wherever an escape is followed by a letter from
  // a to f.
  const std::string source =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<request customization=\"c1\"><function name=\"query\" information=\"-\">"
      "<o><a name=\"Title\" type=\"GenericString\"><v>Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC</v></a>"
      "<!-- note --><a name=\"Empty\"/></o><cdata><![CDATA[x<y]]></cdata></function></request>";
  CATIDOMDocument_var doc = ParseText(source);
  ASSERT_FALSE(!doc);
  std::string first = WriteText(doc);
  // rfind with start position 0 can match at offset 0 alone, so this tests a prefix without
  // searching the rest of the text.
  EXPECT_EQ(first.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<request", 0), 0u) << first;
  EXPECT_NE(first.find("<!-- note -->"), std::string::npos);
  EXPECT_NE(first.find("<![CDATA[x<y]]>"), std::string::npos);
  EXPECT_NE(first.find("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"), std::string::npos) << "UTF-8 is written as is";

  CATIDOMDocument_var again = ParseText(first);
  ASSERT_FALSE(!again);
  // The first write may differ from the source in layout; writing what was read back from it must
  // reproduce it byte for byte.
  EXPECT_EQ(WriteText(again), first);

  CATIDOMNodeList_var values;
  ASSERT_EQ(again->GetElementsByTagName("v", values), S_OK);
  std::vector<CATIDOMNode_var> v = Items(values);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(Data(Children(v[0])[0]), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
}

TEST_F(XMLTest, FileRoundTripAndIndentation) {
  CATIDOMDocument_var doc;
  ASSERT_EQ(m_builder->CreateDocument("root", doc), S_OK);
  CATIDOMElement_var root = Root(doc);
  ASSERT_EQ(Name(root), "root");
  CATIDOMElement_var file = NewElement(doc, "file");
  ASSERT_EQ(file->SetAttribute("name", "a.CATPart"), S_OK);
  ASSERT_EQ(root->AppendChild(file), S_OK);

  // Options travel as two parallel lists: entry i of the values belongs to entry i of the names,
  // so both must be appended to together.
  CATListOfCATUnicodeString names, values;
  names.Append("CATExpandEntityReferences");
  values.Append("false");
  names.Append("CATEncoding");
  values.Append("UTF-8");
  const std::string path = Path("QKTDownloadedFiles.xml");
  ASSERT_EQ(m_builder->WriteToFile(doc, path.c_str(), names, values), S_OK);
  // The file ends in a line feed, while the markup that Write puts into a string, compared further
  // down, does not.
  EXPECT_EQ(ReadTextFile(path),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><file name=\"a.CATPart\"/></root>\n");

  CATIDOMDocument_var read;
  ASSERT_EQ(m_builder->Parse(path.c_str(), read, NULL_var, NULL_var, m_none, m_none), S_OK);
  EXPECT_EQ(WriteText(read), WriteText(doc));

  // The lists still hold the two options from above, so this call runs with three. Indentation
  // puts each nested element on its own line, two blanks deeper.
  names.Append("CATIndent");
  values.Append("true");
  CATUnicodeString indented;
  ASSERT_EQ(m_builder->Write(doc, indented, names, values), S_OK);
  EXPECT_EQ(indented.StdString(),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n  <file name=\"a.CATPart\"/>\n</root>");

  // A single element: its markup alone into a text, a whole XML file on disk.
  EXPECT_EQ(WriteText(file), "<file name=\"a.CATPart\"/>");
  // Overwrites the file written above. Writing a lone element to disk adds the XML declaration,
  // which the same element written to a string lacks.
  ASSERT_EQ(m_builder->WriteToFile(file, path.c_str(), m_none, m_none), S_OK);
  EXPECT_EQ(ReadTextFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<file name=\"a.CATPart\"/>\n");
  // Nothing but the target is left in the folder.
  int entries = 0;
  // The expected file adds 1 and any other entry adds 100, so the sum is 1 exactly when the target
  // stands alone; a leftover temporary file beside it would give 101.
  for (auto& e : std::filesystem::directory_iterator(m_dir)) entries += e.path().filename() == "QKTDownloadedFiles.xml" ? 1 : 100;
  EXPECT_EQ(entries, 1);
}

TEST_F(XMLTest, OptionsAreCheckedByName) {
  // The flag write picks the call under test, Write or Parse, because each accepts its own set of
  // options: CATEncoding=UTF-8 passes when writing and is refused when parsing, as the last row
  // shows.
  struct Case {
    const char* name;
    const char* value;
    bool write;
    bool ok;
  } cases[] = {
      {"CATDoValidation", "false", false, true},  {"CATDoValidation", "true", false, false},
      {"CATEncoding", "UTF-8", true, true},       {"CATEncoding", "ISO-8859-1", true, false},
      {"CATExpandEntityReferences", "false", true, true}, {"CATNoSuchOption", "1", true, false},
      {"CATEncoding", "UTF-8", false, false},
  };
  CATIDOMDocument_var doc;
  ASSERT_EQ(m_builder->CreateDocument("r", doc), S_OK);
  const std::string path = Path("r.xml");
  // The file has to exist and be well-formed, so that a failing Parse can be put down to the
  // option and not to its input.
  WriteTextFile(path, "<r/>");
  for (const Case& c : cases) {
    CATListOfCATUnicodeString names, values;
    names.Append(c.name);
    values.Append(c.value);
    HRESULT hr;
    if (c.write) {
      CATUnicodeString text;
      hr = m_builder->Write(doc, text, names, values);
    } else {
      CATIDOMDocument_var read;
      hr = m_builder->Parse(path.c_str(), read, NULL_var, NULL_var, names, values);
    }
    // A refused option must also be named in the error text, which is looked at for the failing
    // rows alone.
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << c.name << "=" << c.value;
    if (!c.ok) {
      EXPECT_NE(AttachedMessage(hr).find(c.name), std::string::npos) << AttachedMessage(hr);
    }
  }
}

TEST_F(XMLTest, MalformedInputGivesErrorWithFileAndLine) {
  const std::string path = Path("bad.xml");
  WriteTextFile(path, "<?xml version=\"1.0\"?>\n<a>\n  <b>\n</a>\n");
  CATIDOMDocument_var doc;
  HRESULT hr = m_builder->Parse(path.c_str(), doc, NULL_var, NULL_var, m_none, m_none);
  ASSERT_TRUE(FAILED(hr));
  // A failed parse leaves the caller with a null document, not with the part read before the
  // error.
  EXPECT_TRUE(!doc);
  CATError* e = CATError::CATGetLastError(hr);
  ASSERT_NE(e, nullptr);
  std::string msg = e->GetNLSMessage().StdString();
  EXPECT_NE(msg.find(path), std::string::npos) << msg;
  EXPECT_NE(msg.find("line 4"), std::string::npos) << msg;
  EXPECT_NE(msg.find("mismatch"), std::string::npos) << msg;

  // Texts, an empty input and a missing file fail the same way.
  const char* texts[] = {"", "<a>", "no xml", "<a></b>", "<a x='1' x='2'/>", "<a/><b/>"};
  // Each text breaks a different rule: no content, an element left open, no markup, a wrong end
  // tag, an attribute given twice, two document elements. The shared phrase in the message shows
  // that they all end in the same kind of error.
  for (const char* t : texts) {
    hr = m_builder->ParseText(t, doc, m_none, m_none);
    EXPECT_TRUE(FAILED(hr)) << t;
    EXPECT_NE(AttachedMessage(hr).find("not well-formed"), std::string::npos) << t << ": " << AttachedMessage(hr);
  }
  hr = m_builder->Parse(Path("missing.xml").c_str(), doc, NULL_var, NULL_var, m_none, m_none);
  ASSERT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr).find("missing.xml"), std::string::npos) << AttachedMessage(hr);
}

TEST_F(XMLTest, ExternalEntitiesAndDtdsAreNeverLoaded) {
  const std::string secret = Path("secret.txt");
  WriteTextFile(secret, "TOPSECRET");
  // Holds an external and an internal entity, so a parser that loaded this DTD would bring in the
  // marker text even if it did not open the text file itself.
  WriteTextFile(Path("ext.dtd"), "<!ENTITY e SYSTEM \"secret.txt\"><!ENTITY i \"TOPSECRET\">");
  const std::string documents[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r a=\"1\">&x;</r>",
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>&x;</r>",
      "<!DOCTYPE r SYSTEM \"ext.dtd\"><r>&e;&i;</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"ext.dtd\"> %p;]><r>&i;</r>",
  };
  for (const std::string& text : documents) {
    // The document is written into the folder that holds secret.txt and ext.dtd, so the relative
    // names in it point to files that exist. A failure to find them cannot make the test pass by
    // accident.
    const std::string path = Path("doc.xml");
    WriteTextFile(path, text);
    CATIDOMDocument_var doc;
    HRESULT hr = m_builder->Parse(path.c_str(), doc, NULL_var, NULL_var, m_none, m_none);
    // Refusing the document and reading it without the entity content are both accepted. What
    // counts is that the marker turns up neither in the written text, nor in the value of a child
    // node, nor in the error message.
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(WriteText(doc).find("TOPSECRET"), std::string::npos) << text;
      CATIDOMElement_var root = Root(doc);
      ASSERT_FALSE(!root);
      for (const CATIDOMNode_var& c : Children(root)) {
        CATUnicodeString v;
        // The result is not checked, because a child without a readable value is fine here; the
        // string then simply holds no marker.
        c->GetNodeValue(v);
        EXPECT_EQ(v.StdString().find("TOPSECRET"), std::string::npos) << text;
      }
    } else {
      EXPECT_EQ(AttachedMessage(hr).find("TOPSECRET"), std::string::npos);
    }
  }
}

// Entity references in attribute values would be expanded on every read: a document that
// declares entities is refused at its first declaration, from a file and from a text alike.
TEST_F(XMLTest, DocumentsThatDeclareEntitiesAreRefused) {
  // The input is read from the source tree, located through the QKT_SOURCE_DIR macro, and not from
  // the scratch folder.
  const std::string bomb = std::string(QKT_SOURCE_DIR) + "/host/XML/tests/data/entity_bomb.xml";
  CATIDOMDocument_var doc;
  HRESULT hr = m_builder->Parse(bomb.c_str(), doc, NULL_var, NULL_var, m_none, m_none);
  ASSERT_TRUE(FAILED(hr));
  EXPECT_TRUE(!doc);
  EXPECT_NE(AttachedMessage(hr).find("declares the entity 'a'"), std::string::npos) << AttachedMessage(hr);
  EXPECT_NE(AttachedMessage(hr).find("entity_bomb.xml"), std::string::npos) << AttachedMessage(hr);

  // Covers an internal entity, an external one, a parameter entity and an unparsed one with its
  // notation. The first entity declared is named a in each, so one message fits them all; in the
  // third text b would be declared only if %a; were expanded, and the refusal comes before that.
  const char* const texts[] = {
      "<!DOCTYPE r [<!ENTITY a \"x\">]><r v=\"&a;\"/>",
      "<!DOCTYPE r [<!ENTITY a SYSTEM \"a.txt\">]><r/>",
      "<!DOCTYPE r [<!ENTITY % a \"<!ENTITY b 'x'>\"> %a;]><r>&b;</r>",
      "<!DOCTYPE r [<!NOTATION n SYSTEM \"n\"><!ENTITY a SYSTEM \"a.bin\" NDATA n>]><r/>",
  };
  for (const char* text : texts) {
    hr = m_builder->ParseText(text, doc, m_none, m_none);
    EXPECT_TRUE(FAILED(hr)) << text;
    EXPECT_NE(AttachedMessage(hr).find("declares the entity 'a'"), std::string::npos) << AttachedMessage(hr);
  }
}

TEST_F(XMLTest, PredefinedEntitiesAndCharacterReferencesAreRead) {
  // A document type without entity declarations is still accepted: the element and attribute-list
  // declarations here must not trigger the refusal.
  CATIDOMDocument_var doc = ParseText(
      "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED>]>"
      "<r a=\"&lt;&amp;&gt;&quot;&apos;&#233;&#x41;\">&lt;&#65;&#x263A;&amp;</r>");
  ASSERT_FALSE(!doc);
  CATIDOMElement_var root = Root(doc);
  ASSERT_FALSE(!root);
  CATUnicodeString value;
  ASSERT_EQ(root->GetAttribute("a", value), S_OK);
  // &#233; is U+00E9, in UTF-8 the bytes C3 A9, and &#x41; is the letter A. The literal is cut
  // before that A because it would count as another hex digit.
  EXPECT_EQ(value.StdString(), "<&>\"'\xC3\xA9" "A");
  std::string text;
  // Joins the values of all children, so the result does not depend on whether the parser keeps
  // the text in one node or splits it at the references.
  for (const CATIDOMNode_var& c : Children(root)) {
    CATUnicodeString v;
    c->GetNodeValue(v);
    text += v.StdString();
  }
  // &#65; gives A and &#x263A; gives U+263A, which UTF-8 writes as E2 98 BA.
  EXPECT_EQ(text, "<A\xE2\x98\xBA&");
}

TEST_F(XMLTest, WritesFilesOfTheLongestLegalNames) {
  CATIDOMDocument_var doc;
  ASSERT_EQ(m_builder->CreateDocument("root", doc), S_OK);
  // The length counts the whole file name: 255 means 251 letters and the four characters of
  // ".xml". Common file systems stop at 255 bytes, so a writer that went through a temporary file
  // named after the target plus a suffix would fail on the long names.
  for (size_t length : {245u, 246u, 255u}) {
    const std::string path = Path(std::string(length - 4, 'n') + ".xml");
    HRESULT hr = m_builder->WriteToFile(doc, path.c_str(), m_none, m_none);
    EXPECT_EQ(hr, S_OK) << length << ": " << AttachedMessage(hr);
    EXPECT_EQ(ReadTextFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>\n") << length;
  }
}

TEST_F(XMLTest, WritingToAMissingFolderFailsCleanly) {
  CATIDOMDocument_var doc;
  ASSERT_EQ(m_builder->CreateDocument("root", doc), S_OK);
  const std::string path = Path("no/such/folder/out.xml");
  HRESULT hr = m_builder->WriteToFile(doc, path.c_str(), m_none, m_none);
  ASSERT_TRUE(FAILED(hr));
  EXPECT_NE(AttachedMessage(hr).find(path), std::string::npos) << AttachedMessage(hr);
  // The writer does not create the folders it lacks, nor leave a file behind.
  EXPECT_FALSE(std::filesystem::exists(path));

  // A failed write keeps the old file whole.
  const std::string existing = Path("keep.xml");
  WriteTextFile(existing, "<old/>");
  CATUnicodeString text;
  CATListOfCATUnicodeString names, values;
  // The unsupported encoding serves as the cause of failure here; the content check below shows
  // that the target was not truncated before the options were looked at.
  names.Append("CATEncoding");
  values.Append("latin1");
  EXPECT_TRUE(FAILED(m_builder->WriteToFile(doc, existing.c_str(), names, values)));
  EXPECT_EQ(ReadTextFile(existing), "<old/>");
  // A null node is reported as a failed call, even though the target path itself is writable.
  EXPECT_TRUE(FAILED(m_builder->WriteToFile(CATIDOMNode_var(), existing.c_str(), m_none, m_none)));
}

TEST_F(XMLTest, MarkupCharactersAreEscapedExactlyOnce) {
  // The last word is already an escape by its looks. As plain text it must come out as &amp;amp;,
  // which fails if the writer leaves seemingly escaped text alone.
  const CATUnicodeString plain("a & b < c > d \"q\" &amp;");
  CATIDOMDocument_var doc;
  ASSERT_EQ(m_builder->CreateDocument("r", doc), S_OK);
  CATIDOMElement_var root = Root(doc);
  ASSERT_EQ(root->SetAttribute("v", plain), S_OK);
  CATIDOMText_var text;
  ASSERT_EQ(doc->CreateTextNode(plain, text), S_OK);
  ASSERT_EQ(root->AppendChild(text), S_OK);

  // The DOM holds plain text.
  EXPECT_EQ(Attr(root, "v"), plain.StdString());
  EXPECT_EQ(Data(text), plain.StdString());

  std::string out = WriteText(root);
  // Quotes become &quot; in the attribute value, where they would end it, and stay as they are in
  // the text. An element written to a string has no declaration in front.
  EXPECT_EQ(out,
            "<r v=\"a &amp; b &lt; c &gt; d &quot;q&quot; &amp;amp;\">"
            "a &amp; b &lt; c &gt; d \"q\" &amp;amp;</r>");
  CATIDOMDocument_var back = ParseText(out);
  ASSERT_FALSE(!back);
  CATIDOMElement_var backRoot = Root(back);
  EXPECT_EQ(Attr(backRoot, "v"), plain.StdString());
  EXPECT_EQ(Data(Children(backRoot)[0]), plain.StdString());
}

// A value no parser reads back is refused where it would be written, naming the element or the
// attribute; the file on disk stays as it was. Tab, line feed, carriage return and U+007F are
// characters of XML and are written so that they read back as they were.
TEST_F(XMLTest, WritingRefusesCharactersNoDocumentCanHoldAndNamesWhereTheyAre) {
  // The place is the path of element names from the document element down, with /@name added for
  // an attribute; the code is the character as U+ and four hex digits.
  struct Case {
    const char* value;
    bool inAttribute;
    const char* place;
    const char* code;
  };
  const Case refused[] = {
      {"a\x01" "b", true, "Document/Product/@descriptionRef", "U+0001"},
      {"bell\x07", false, "Document/Product", "U+0007"},
      {"\x1f", true, "Document/Product/@descriptionRef", "U+001F"},
      {"x\xEF\xBF\xBF", false, "Document/Product", "U+FFFF"},
  };
  const std::string path = Path("part.CATPart");
  // Known content, so that the check after the failed write can tell an untouched file from an
  // emptied or half-written one.
  WriteTextFile(path, "<Document/>");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.place + std::string(" ") + c.code);
    CATIDOMDocument_var doc;
    ASSERT_EQ(m_builder->CreateDocument("Document", doc), S_OK);
    CATIDOMElement_var product;
    ASSERT_EQ(doc->CreateElement("Product", product), S_OK);
    ASSERT_EQ(Root(doc)->AppendChild(product), S_OK);
    if (c.inAttribute) {
      // Setting the value succeeds; the character is refused later, when the document is written.
      // The tree is built by calls because parsing a text with such a character would already
      // fail.
      ASSERT_EQ(product->SetAttribute("descriptionRef", c.value), S_OK);
    } else {
      CATIDOMText_var text;
      ASSERT_EQ(doc->CreateTextNode(c.value, text), S_OK);
      ASSERT_EQ(product->AppendChild(text), S_OK);
    }
    HRESULT hr = m_builder->WriteToFile(doc, path.c_str(), m_none, m_none);
    EXPECT_EQ(AttachedMessageId(hr), "CATXMLParser.UnwritableCharacter_1950");
    const std::string message = AttachedMessage(hr);
    EXPECT_NE(message.find(path), std::string::npos) << message;
    // The quotes around the path matter: without the closing one, "Document/Product" would also be
    // found inside "Document/Product/@descriptionRef", and a fault in the text could be reported
    // as one in the attribute unnoticed.
    EXPECT_NE(message.find("\"" + std::string(c.place) + "\""), std::string::npos) << message;
    EXPECT_NE(message.find(c.code), std::string::npos) << message;
    EXPECT_EQ(ReadTextFile(path), "<Document/>");
    CATUnicodeString text;
    // Although only the Product element is written, the path in the message still starts at the
    // document element.
    hr = m_builder->Write(product, text, m_none, m_none);
    EXPECT_EQ(AttachedMessageId(hr), "CATXMLParser.UnwritableCharacter_1950");
    EXPECT_NE(AttachedMessage(hr).find(c.place), std::string::npos) << AttachedMessage(hr);
  }

  // A parser turns a raw tab or line feed in an attribute value into a blank, and a raw carriage
  // return into a line feed. These characters survive the round trip only if the writer puts them
  // out as character references where that applies.
  const std::string legal = "tab\tline\nreturn\rdel\x7f" "end";
  CATIDOMDocument_var doc;
  ASSERT_EQ(m_builder->CreateDocument("Document", doc), S_OK);
  CATIDOMElement_var root = Root(doc);
  ASSERT_EQ(root->SetAttribute("v", legal.c_str()), S_OK);
  CATIDOMText_var text;
  ASSERT_EQ(doc->CreateTextNode(legal.c_str(), text), S_OK);
  ASSERT_EQ(root->AppendChild(text), S_OK);
  HRESULT hr = m_builder->WriteToFile(doc, path.c_str(), m_none, m_none);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATIDOMDocument_var back;
  hr = m_builder->Parse(path.c_str(), back, NULL_var, NULL_var, m_none, m_none);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_EQ(Attr(Root(back), "v"), legal);
  EXPECT_EQ(Data(Children(Root(back))[0]), legal);
}

// ---- Text and CDATA, casts, identity -----------------------------------------------------------------

TEST_F(XMLTest, TextAndCDataStayDistinctAndCastsFollowTheNodeKind) {
  CATIDOMDocument_var doc = ParseText("<r>a<![CDATA[<b>&amp;]]>c<!--n--><e/></r>");
  ASSERT_FALSE(!doc);
  std::vector<CATIDOMNode_var> c = Children(Root(doc));
  // The character data around the CDATA section stays in nodes of its own: text, CDATA, text,
  // comment, element.
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(Type(c[0]), CATIDOMNode::TEXT_NODE);
  EXPECT_EQ(Type(c[1]), CATIDOMNode::CDATA_SECTION_NODE);
  EXPECT_EQ(Type(c[2]), CATIDOMNode::TEXT_NODE);
  EXPECT_EQ(Type(c[3]), CATIDOMNode::COMMENT_NODE);
  EXPECT_EQ(Type(c[4]), CATIDOMNode::ELEMENT_NODE);
  EXPECT_EQ(Name(c[0]), "#text");
  EXPECT_EQ(Name(c[1]), "#cdata-section");
  // Inside a CDATA section markup is not interpreted, so &amp; stays five characters.
  EXPECT_EQ(Data(c[1]), "<b>&amp;");

  // A text node is character data and text, never an element nor a CDATA section.
  EXPECT_TRUE(!CATIDOMElement_var(c[0]));
  EXPECT_TRUE(!CATIDOMCDATASection_var(c[0]));
  EXPECT_FALSE(!CATIDOMText_var(c[0]));
  // A CDATA section is a text node too.
  EXPECT_FALSE(!CATIDOMCDATASection_var(c[1]));
  EXPECT_FALSE(!CATIDOMText_var(c[1]));
  EXPECT_TRUE(!CATIDOMText_var(c[3]));
  // A comment is character data, which gives access to its content, but not text; an element is
  // neither.
  EXPECT_FALSE(!CATIDOMCharacterData_var(c[3]));
  EXPECT_TRUE(!CATIDOMCharacterData_var(c[4]));
  CATIDOMElement_var e(c[4]);
  ASSERT_FALSE(!e);
  EXPECT_TRUE(!CATIDOMDocument_var(e));
  EXPECT_FALSE(!CATIDOMNode_var(doc));
  EXPECT_TRUE(!CATIDOMElement_var(doc));

  // Changing the data keeps the kind; writing shows it.
  CATIDOMCharacterData_var cdata(c[1]);
  // The sequence ]]> ends a CDATA section, so this value cannot be written as a single one. The
  // checks below fix only the start of the output and the value after reading back, not how the
  // writer divides it.
  ASSERT_EQ(cdata->SetData("x]]>y"), S_OK);
  CATIDOMCDATASection_var section;
  ASSERT_EQ(doc->CreateCDATASection("<z>", section), S_OK);
  ASSERT_EQ(e->AppendChild(section), S_OK);
  std::string out = WriteText(Root(doc));
  EXPECT_EQ(out.rfind("<r>a<![CDATA[x]]", 0), 0u) << out;
  EXPECT_NE(out.find("<e><![CDATA[<z>]]></e>"), std::string::npos) << out;
  CATIDOMDocument_var back = ParseText(out);
  ASSERT_FALSE(!back);
  CATUnicodeString all;
  for (const CATIDOMNode_var& n : Children(Root(back))) {
    CATIDOMCharacterData_var cd(n);
    CATUnicodeString d;
    // Reading back may give several sections for one value, so the pieces are joined: a, then
    // x]]>y in however many parts, then c. The comment is left out on purpose and the element e
    // has no character data interface.
    if (!!cd && Type(n) != CATIDOMNode::COMMENT_NODE && SUCCEEDED(cd->GetData(d))) all.Append(d);
  }
  EXPECT_EQ(all.StdString(), "ax]]>yc");
}

TEST_F(XMLTest, TheSameNodeGivesTheSameComponent) {
  CATIDOMDocument_var doc = ParseText("<r><a n='1'/><b/><a n='2'/></r>");
  ASSERT_FALSE(!doc);
  CATIDOMElement_var root = Root(doc);
  CATIDOMNodeList_var byTag;
  ASSERT_EQ(doc->GetElementsByTagName("a", byTag), S_OK);
  std::vector<CATIDOMNode_var> found = Items(byTag);
  ASSERT_EQ(found.size(), 2u);
  CATIDOMNode_var first;
  ASSERT_EQ(root->GetFirstChild(first), S_OK);
  // The same node reached by tag search and by navigation must give one component, by handle
  // comparison as well as by raw pointer. Code can therefore compare handles to compare nodes,
  // also across interfaces as in the CATIDOMElement_var check below.
  EXPECT_TRUE(first == found[0]);
  EXPECT_EQ(first.GetPointer(), found[0].GetPointer());
  EXPECT_TRUE(CATIDOMElement_var(first) == found[0]);
  EXPECT_FALSE(found[0] == found[1]);
  CATIDOMNode_var parent;
  ASSERT_EQ(found[1]->GetParentNode(parent), S_OK);
  EXPECT_TRUE(parent == root);
  CATIDOMNode_var docParent;
  ASSERT_EQ(root->GetParentNode(docParent), S_OK);
  // The parent of the document element is the document itself, again as the same component.
  EXPECT_TRUE(docParent == doc);
  CATIDOMDocument_var owner;
  ASSERT_EQ(found[1]->GetOwnerDocument(owner), S_OK);
  EXPECT_TRUE(owner == doc);
  CATIDOMAttr_var a1, a2;
  ASSERT_EQ(CATIDOMElement_var(found[0])->GetAttributeNode("n", a1), S_OK);
  ASSERT_EQ(CATIDOMElement_var(found[0])->GetAttributeNode("n", a2), S_OK);
  EXPECT_TRUE(a1 == a2);
}

TEST_F(XMLTest, NodesKeepTheirDocumentAlive) {
  // Declared outside the block: the handles to the document, the list and the node are gone at its
  // end, and this one alone has to keep the whole tree alive, not just its own element.
  CATIDOMElement_var kept;
  {
    CATIDOMDocument_var doc = ParseText("<r><a>text</a></r>");
    ASSERT_FALSE(!doc);
    CATIDOMNodeList_var list;
    ASSERT_EQ(doc->GetElementsByTagName("a", list), S_OK);
    CATIDOMNode_var n;
    ASSERT_EQ(list->Item(0, n), S_OK);
    kept = n;
  }
  ASSERT_FALSE(!kept);
  EXPECT_EQ(Data(Children(kept)[0]), "text");
  CATIDOMDocument_var owner;
  ASSERT_EQ(kept->GetOwnerDocument(owner), S_OK);
  ASSERT_FALSE(!owner);
  EXPECT_EQ(WriteText(owner), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a>text</a></r>");
}

// ---- Attributes ---------------------------------------------------------------------------------------

TEST_F(XMLTest, AttributesReadWriteAndRemove) {
  CATIDOMDocument_var doc = ParseText("<r xmlns:p='urn:p'><e name='n1' type='' p:x='px'/></r>");
  ASSERT_FALSE(!doc);
  CATIDOMNodeList_var list;
  ASSERT_EQ(doc->GetElementsByTagName("e", list), S_OK);
  CATIDOMNode_var node;
  ASSERT_EQ(list->Item(0, node), S_OK);
  CATIDOMElement_var e(node);
  ASSERT_FALSE(!e);

  // Names are compared whole and with case: p:x is found, while x without its prefix and NAME are
  // not. The attribute type is present with an empty value, the row that separates present from
  // non-empty.
  struct Case {
    const char* name;
    bool present;
    const char* value;
  } cases[] = {{"name", true, "n1"}, {"type", true, ""}, {"p:x", true, "px"},
               {"x", false, ""},     {"NAME", false, ""}, {"missing", false, ""}};
  for (const Case& c : cases) {
    // 2 is neither TRUE nor FALSE. If the call returned S_OK without setting the result, it would
    // count as present and fail the rows for absent attributes.
    CATBoolean has = 2;
    EXPECT_EQ(e->HasAttribute(c.name, has), S_OK);
    EXPECT_EQ(has != 0, c.present) << c.name;
    EXPECT_EQ(Attr(e, c.name), c.value) << c.name;
    CATIDOMAttr_var attr;
    EXPECT_EQ(e->GetAttributeNode(c.name, attr), S_OK);
    EXPECT_EQ(!attr, !c.present) << c.name;
  }

  CATIDOMNamedNodeMap_var map;
  ASSERT_EQ(e->GetAttributes(map), S_OK);
  unsigned int n = 0;
  ASSERT_EQ(map->GetLength(n), S_OK);
  // The declaration xmlns:p stands on the parent and is not counted among the attributes of e.
  ASSERT_EQ(n, 3u);
  std::vector<std::string> names;
  for (unsigned int i = 0; i < n; ++i) {
    CATIDOMNode_var a;
    ASSERT_EQ(map->Item(i, a), S_OK);
    EXPECT_EQ(Type(a), CATIDOMNode::ATTRIBUTE_NODE);
    names.push_back(Name(a));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"name", "type", "p:x"}));
  CATIDOMNode_var none;
  // With three attributes the valid indexes are 0 to 2; the first one past the end is an error and
  // leaves the handle null.
  EXPECT_EQ(map->Item(3, none), E_INVALIDARG);
  EXPECT_TRUE(!none);

  // Replace, add, remove; an attribute node that is held survives its removal.
  CATIDOMAttr_var typeAttr;
  ASSERT_EQ(e->GetAttributeNode("type", typeAttr), S_OK);
  // The attribute node fetched before is a live view: it shows the new value without being fetched
  // again.
  ASSERT_EQ(e->SetAttribute("type", "Integer"), S_OK);
  CATUnicodeString v;
  ASSERT_EQ(typeAttr->GetValue(v), S_OK);
  EXPECT_EQ(v.StdString(), "Integer");
  ASSERT_EQ(e->SetAttribute("new", "1"), S_OK);
  ASSERT_EQ(e->RemoveAttribute("type"), S_OK);
  ASSERT_EQ(e->RemoveAttribute("name"), S_OK);
  // Removing an attribute that is not there counts as success.
  EXPECT_EQ(e->RemoveAttribute("never"), S_OK);
  ASSERT_EQ(typeAttr->GetValue(v), S_OK);
  EXPECT_EQ(v.StdString(), "Integer");
  CATIDOMElement_var ownerOfRemoved;
  // A removed attribute keeps its last value but has no owner element any more.
  ASSERT_EQ(typeAttr->GetOwnerElement(ownerOfRemoved), S_OK);
  EXPECT_TRUE(!ownerOfRemoved);
  // Untouched attributes keep their place and new ones go to the end. The element is still in its
  // tree, so the declaration of p on its parent is not repeated here.
  EXPECT_NE(WriteText(e).find("<e p:x=\"px\" new=\"1\"/>"), std::string::npos) << WriteText(e);

  // Names must be XML names.
  EXPECT_TRUE(FAILED(e->SetAttribute("bad name", "1")));
  EXPECT_TRUE(FAILED(e->SetAttribute("", "1")));
}

// ---- Navigation and edits ------------------------------------------------------------------------------

TEST_F(XMLTest, NavigationSeesEveryNodeInDocumentOrder) {
  CATIDOMDocument_var doc = ParseText("<r>\n <a><a id='inner'/></a>\n <!--c--><b/><a id='last'/></r>");
  ASSERT_FALSE(!doc);
  CATIDOMElement_var root = Root(doc);
  std::vector<std::string> kinds;
  for (const CATIDOMNode_var& c : Children(root)) kinds.push_back(Name(c));
  EXPECT_EQ(kinds, (std::vector<std::string>{"#text", "a", "#text", "#comment", "b", "a"}));

  // Elements by tag: below an element the element itself is not counted; on the document it is.
  CATIDOMNodeList_var list;
  ASSERT_EQ(root->GetElementsByTagName("a", list), S_OK);
  std::vector<std::string> ids;
  for (const CATIDOMNode_var& n : Items(list)) ids.push_back(Attr(CATIDOMElement_var(n), "id"));
  // The first match carries no id, hence the empty string in front; its nested a follows before
  // the later sibling.
  EXPECT_EQ(ids, (std::vector<std::string>{"", "inner", "last"}));
  ASSERT_EQ(root->GetElementsByTagName("r", list), S_OK);
  EXPECT_EQ(Items(list).size(), 0u);
  ASSERT_EQ(doc->GetElementsByTagName("r", list), S_OK);
  EXPECT_EQ(Items(list).size(), 1u);
  ASSERT_EQ(doc->GetElementsByTagName("*", list), S_OK);
  // The five are r, the outer a, the inner a, b and the last a; text and comment nodes do not
  // match the star.
  EXPECT_EQ(Items(list).size(), 5u);
  ASSERT_EQ(doc->GetElementsByTagName("A", list), S_OK);
  EXPECT_EQ(Items(list).size(), 0u);

  CATIDOMNode_var n;
  ASSERT_EQ(root->GetLastChild(n), S_OK);
  // The handle is both the node asked and the receiver of the answer, so the call must be done
  // with the node before it replaces the handle.
  ASSERT_EQ(n->GetPreviousSibling(n), S_OK);
  EXPECT_EQ(Name(n), "b");
  ASSERT_EQ(n->GetNextSibling(n), S_OK);
  // Stepping past the last sibling is no error: the call answers S_OK with a null handle. An index
  // past the end of a list, further down, gives E_INVALIDARG instead.
  ASSERT_EQ(n->GetNextSibling(n), S_OK);
  EXPECT_TRUE(!n);
  CATBoolean has = FALSE;
  ASSERT_EQ(root->HasChildNodes(has), S_OK);
  EXPECT_TRUE(has);
  CATIDOMNodeList_var items;
  ASSERT_EQ(root->GetChildNodes(items), S_OK);
  EXPECT_EQ(items->Item(99, n), E_INVALIDARG);
  EXPECT_TRUE(!n);
  CATUnicodeString tag;
  ASSERT_EQ(root->GetTagName(tag), S_OK);
  EXPECT_EQ(tag.StdString(), "r");
}

// The searches that compare names first give the same elements, in the same order and as the
// same components, as the searches and navigation above.
TEST_F(XMLTest, SearchesByNameFindChildAndDescendantElementsInDocumentOrder) {
  CATIDOMDocument_var doc = ParseText(
      "<r>\n <a id='1'><a id='inner'/><c id='deep'/></a>\n <!--a-->text<b id='2'/>"
      "<x:a xmlns:x='urn:x' id='prefixed'/><c id='3'/><a id='4'/></r>");
  ASSERT_FALSE(!doc);
  CATIDOMElement_var root = Root(doc);
  auto ids = [](const CATIDOMNodeList_var& list) {
    std::vector<std::string> out;
    for (const CATIDOMNode_var& n : Items(list)) out.push_back(Attr(CATIDOMElement_var(n), "id"));
    return out;
  };
  auto names = [](std::vector<const char*> iNames) {
    CATListOfCATUnicodeString list;
    for (const char* n : iNames) list.Append(n);
    return list;
  };
  // With direct set to TRUE the search stops at the children of the start element; with FALSE it
  // covers the whole subtree. The names c and a, given in that order, still return 1, inner, deep,
  // 3, 4: the result follows the document, not the list of names. Asking for a does not match x:a.
  struct Case {
    const char* what;
    std::vector<const char*> tags;
    CATBoolean direct;
    std::vector<std::string> expected;
  } cases[] = {
      {"one name, any depth", {"a"}, FALSE, {"1", "inner", "4"}},
      {"two names, any depth, document order", {"c", "a"}, FALSE, {"1", "inner", "deep", "3", "4"}},
      {"two names, direct children", {"c", "a"}, TRUE, {"1", "3", "4"}},
      {"prefixed name", {"x:a"}, FALSE, {"prefixed"}},
      {"every element", {"*"}, TRUE, {"1", "2", "prefixed", "3", "4"}},
      {"no such name", {"A", "d"}, FALSE, {}},
      {"no names", {}, FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CATIDOMNodeList_var list;
    ASSERT_EQ(root->GetElementsByTagNames(names(c.tags), c.direct, list), S_OK);
    EXPECT_EQ(ids(list), c.expected);
  }

  CATIDOMNodeList_var list;
  ASSERT_EQ(root->GetChildElementsByTagName("a", list), S_OK);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"1", "4"}));
  ASSERT_EQ(root->GetChildElementsByTagName("*", list), S_OK);
  EXPECT_EQ(ids(list), (std::vector<std::string>{"1", "2", "prefixed", "3", "4"}));
  // libxml2 gives its comment nodes the internal name "comment", so a search that compared names
  // without looking at the node kind would find the comment here.
  ASSERT_EQ(root->GetChildElementsByTagName("comment", list), S_OK);
  EXPECT_EQ(Items(list).size(), 0u);

  // The same nodes as navigation gives, as the same components.
  ASSERT_EQ(root->GetChildElementsByTagName("b", list), S_OK);
  std::vector<CATIDOMNode_var> found = Items(list);
  ASSERT_EQ(found.size(), 1u);
  std::vector<CATIDOMNode_var> children = Children(root);
  // In order: white space, a, white space, the comment, the word text, b, x:a, c and a. That makes
  // b the entry at index 5.
  ASSERT_EQ(children.size(), 9u);
  EXPECT_EQ(found[0].GetPointer(), children[5].GetPointer());
  // A document built here (no dictionary of names) and an element added to a parsed one.
  CATIDOMDocument_var built;
  ASSERT_EQ(m_builder->CreateDocument("r", built), S_OK);
  CATIDOMElement_var builtRoot = Root(built);
  for (const char* tag : {"a", "b", "a"}) ASSERT_EQ(builtRoot->AppendChild(NewElement(built, tag)), S_OK);
  ASSERT_EQ(builtRoot->GetElementsByTagNames(names({"a"}), FALSE, list), S_OK);
  EXPECT_EQ(Items(list).size(), 2u);
  // The name "added" does not occur in the parsed text, so a search that trusted names collected
  // while parsing would miss this element.
  ASSERT_EQ(root->AppendChild(NewElement(doc, "added")), S_OK);
  ASSERT_EQ(root->GetElementsByTagNames(names({"added", "b"}), TRUE, list), S_OK);
  EXPECT_EQ(Items(list).size(), 2u);

  // A leaf element has no children to find.
  CATIDOMElement_var leaf(found[0]);
  ASSERT_EQ(leaf->GetElementsByTagNames(names({"*"}), FALSE, list), S_OK);
  EXPECT_EQ(Items(list).size(), 0u);
}

// A search below the document or its element finds the elements the tree holds now, in
// document order, after every kind of change to a parsed document's elements.
TEST_F(XMLTest, SearchesByNameSeeEveryChangeToAParsedTree) {
  // The ids of the elements named "e" below the start, walked by navigation.
  std::function<void(const CATIDOMNode_var&, std::vector<std::string>&)> walk = [&](const CATIDOMNode_var& n,
                                                                                   std::vector<std::string>& out) {
    // Relies on child navigation and node names alone, not on the searches under test, so it
    // serves as an independent reference. An element is recorded before its children are visited,
    // which gives document order.
    for (const CATIDOMNode_var& c : Children(n)) {
      if (Type(c) != CATIDOMNode::ELEMENT_NODE) continue;
      if (Name(c) == "e") out.push_back(Attr(CATIDOMElement_var(c), "id"));
      walk(c, out);
    }
  };
  auto searched = [](const CATIDOMNodeList_var& list) {
    std::vector<std::string> out;
    for (const CATIDOMNode_var& n : Items(list)) out.push_back(Attr(CATIDOMElement_var(n), "id"));
    return out;
  };
  // Returns an element that is in no tree yet; the changes below insert it.
  auto withId = [](const CATIDOMDocument_var& doc, const char* id) {
    CATIDOMElement_var e = NewElement(doc, "e");
    EXPECT_EQ(e->SetAttribute("id", id), S_OK);
    return e;
  };
  // Each change starts from a fresh tree: a holds 1, which holds 2, and 3 follows a. The expected
  // ids are worked out from that: removing the first child takes 1 and 2 along and leaves 3, and
  // moving it to the end gives 3, 1, 2.
  struct Case {
    const char* what;
    std::function<void(const CATIDOMDocument_var&, const CATIDOMElement_var&)> change;
    std::vector<std::string> expected;
  } cases[] = {
      {"as parsed", [](const CATIDOMDocument_var&, const CATIDOMElement_var&) {}, {"1", "2", "3"}},
      {"appended",
       [&](const CATIDOMDocument_var& doc, const CATIDOMElement_var& root) {
         ASSERT_EQ(root->AppendChild(withId(doc, "new")), S_OK);
       },
       {"1", "2", "3", "new"}},
      {"inserted before the first",
       [&](const CATIDOMDocument_var& doc, const CATIDOMElement_var& root) {
         ASSERT_EQ(root->InsertBefore(withId(doc, "new"), Children(root)[0]), S_OK);
       },
       {"new", "1", "2", "3"}},
      {"removed with what it holds",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& root) {
         ASSERT_EQ(root->RemoveChild(Children(root)[0]), S_OK);
       },
       {"3"}},
      {"replaced",
       [&](const CATIDOMDocument_var& doc, const CATIDOMElement_var& root) {
         ASSERT_EQ(root->ReplaceChild(withId(doc, "new"), Children(root)[1]), S_OK);
       },
       {"1", "2", "new"}},
      {"moved within the tree",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& root) {
         ASSERT_EQ(root->AppendChild(Children(root)[0]), S_OK);
       },
       {"3", "1", "2"}},
      {"appended by direct access",
       [](const CATIDOMDocument_var&, const CATIDOMElement_var& root) {
         // The element is added below e 3 by a free function instead of a method of the parent,
         // and the searches have to notice it just the same.
         ASSERT_EQ(CATDOMAppendTextElement(Children(root)[1], "e", "id", "new", "text"), S_OK);
       },
       {"1", "2", "3", "new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CATIDOMDocument_var doc = ParseText("<r><a><e id='1'><e id='2'/></e></a><e id='3'/></r>");
    ASSERT_FALSE(!doc);
    CATIDOMElement_var root = Root(doc);
    // A search before the change, so that nothing is found from what an earlier search kept.
    CATIDOMNodeList_var list;
    ASSERT_EQ(root->GetElementsByTagName("e", list), S_OK);
    // An ASSERT that fails inside the change leaves the lambda only, so the checks below still run
    // and show the state of the tree.
    c.change(doc, root);
    std::vector<std::string> walked;
    walk(root, walked);
    // Navigation is compared first. If this fails, the edit itself went wrong; if it holds and a
    // later check fails, the search returned a stale result.
    EXPECT_EQ(walked, c.expected);
    CATListOfCATUnicodeString names;
    names.Append("e");
    ASSERT_EQ(root->GetElementsByTagNames(names, FALSE, list), S_OK);
    EXPECT_EQ(searched(list), c.expected);
    ASSERT_EQ(root->GetElementsByTagName("e", list), S_OK);
    EXPECT_EQ(searched(list), c.expected);
    ASSERT_EQ(doc->GetElementsByTagName("e", list), S_OK);
    EXPECT_EQ(searched(list), c.expected);
  }
}

TEST_F(XMLTest, EditsMoveRemoveAndReinsertNodes) {
  CATIDOMDocument_var doc = ParseText("<r><a/><b/><c/></r>");
  ASSERT_FALSE(!doc);
  CATIDOMElement_var root = Root(doc);
  // Taken once: c[0], c[1] and c[2] go on meaning a, b and c however the tree is rearranged, while
  // order() reads the children anew each time.
  std::vector<CATIDOMNode_var> c = Children(root);
  auto order = [&]() {
    std::string s;
    for (const CATIDOMNode_var& n : Children(root)) s += Name(n);
    return s;
  };

  ASSERT_EQ(root->AppendChild(c[0]), S_OK);  // moves a to the end
  EXPECT_EQ(order(), "bca");
  // The first argument is the node to place, the second the child it goes in front of. A node
  // already in the tree is moved, not copied.
  ASSERT_EQ(root->InsertBefore(c[2], c[1]), S_OK);
  EXPECT_EQ(order(), "cba");
  ASSERT_EQ(root->RemoveChild(c[1]), S_OK);
  EXPECT_EQ(order(), "ca");
  CATIDOMNode_var parent;
  ASSERT_EQ(c[1]->GetParentNode(parent), S_OK);
  EXPECT_TRUE(!parent);
  // The removed element is still usable and can go back, also below another element.
  CATIDOMElement_var b(c[1]);
  ASSERT_EQ(b->SetAttribute("back", "yes"), S_OK);
  ASSERT_EQ(CATIDOMNode_var(c[0])->AppendChild(b), S_OK);
  EXPECT_EQ(WriteText(root), "<r><c/><a><b back=\"yes\"/></a></r>");
  CATIDOMElement_var d = NewElement(doc, "d");
  // The new node comes first and the one it replaces second, so d takes the place of c.
  ASSERT_EQ(root->ReplaceChild(d, c[2]), S_OK);
  EXPECT_EQ(order(), "da");

  // Two text nodes appended one after the other stay two nodes.
  CATIDOMText_var t1, t2;
  ASSERT_EQ(doc->CreateTextNode("one", t1), S_OK);
  ASSERT_EQ(doc->CreateTextNode("two", t2), S_OK);
  ASSERT_EQ(d->AppendChild(t1), S_OK);
  // libxml2's own xmlAddChild merges a text node into a text sibling in front of it and frees the
  // added one, which would leave t2 pointing at nothing. Each handle must keep a node of its own.
  ASSERT_EQ(d->AppendChild(t2), S_OK);
  EXPECT_EQ(Children(d).size(), 2u);
  ASSERT_EQ(t1->SetData("1"), S_OK);
  EXPECT_EQ(WriteText(d), "<d>1two</d>");

  // Edits that would break the tree fail and change nothing.
  CATIDOMDocument_var other = ParseText("<x/>");
  CATIDOMElement_var foreign = Root(other);
  CATIDOMElement_var second = NewElement(doc, "second");
  // Compared again after the list of refused edits, so a call that fails but has already unlinked
  // something is caught too.
  const std::string before = WriteText(doc);
  EXPECT_TRUE(FAILED(root->AppendChild(foreign)));        // another document
  EXPECT_TRUE(FAILED(b->AppendChild(root)));              // an ancestor below its descendant
  EXPECT_TRUE(FAILED(root->AppendChild(root)));           // itself
  EXPECT_TRUE(FAILED(doc->AppendChild(second)));          // a second document element
  EXPECT_TRUE(FAILED(doc->AppendChild(t1)));              // text at the top
  EXPECT_TRUE(FAILED(root->RemoveChild(b)));              // not a child of root
  EXPECT_TRUE(FAILED(root->InsertBefore(second, b)));     // reference not a child
  EXPECT_TRUE(FAILED(t1->AppendChild(second)));           // text has no children
  EXPECT_TRUE(FAILED(root->AppendChild(CATIDOMNode_var())));
  // An XML name cannot start with a digit.
  EXPECT_TRUE(FAILED(doc->CreateElement("1bad", second)));
  EXPECT_EQ(WriteText(doc), before);
  CATIDOMDocument_var ownerOfForeign;
  // The refused append must not have drawn the foreign element into this document.
  ASSERT_EQ(foreign->GetOwnerDocument(ownerOfForeign), S_OK);
  EXPECT_TRUE(ownerOfForeign == other);

  // The document element itself can be replaced.
  CATIDOMElement_var newRoot = NewElement(doc, "root2");
  ASSERT_EQ(doc->ReplaceChild(newRoot, root), S_OK);
  EXPECT_EQ(WriteText(doc), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root2/>");
  // The replaced element is detached but complete, with the changes made to it above.
  EXPECT_EQ(WriteText(root), "<r><d>1two</d><a><b back=\"yes\"/></a></r>");
}

// Elements and attributes that leave the place where their namespace is declared keep a
// declaration of their own, also once that place is gone (run under valgrind, this also catches
// a read of the freed declaration).
TEST_F(XMLTest, MovedAndRemovedNodesKeepTheirNamespaces) {
  // The prefix p is declared on x and not on the nodes that use it, so they depend on x for their
  // namespace.
  CATIDOMDocument_var doc = ParseText("<root><x xmlns:p=\"urn:p\"><p:a p:k=\"v\"/><p:b/><p:c/></x></root>");
  ASSERT_FALSE(!doc);
  CATIDOMElement_var root = Root(doc);
  CATIDOMNode_var x;
  ASSERT_EQ(root->GetFirstChild(x), S_OK);
  std::vector<CATIDOMNode_var> c = Children(x);
  ASSERT_EQ(c.size(), 3u);
  CATIDOMAttr_var k;
  ASSERT_EQ(CATIDOMElement_var(c[0])->GetAttributeNode("p:k", k), S_OK);
  ASSERT_FALSE(!k);

  ASSERT_EQ(root->AppendChild(c[0]), S_OK);                       // moved out of x
  ASSERT_EQ(CATIDOMNode_var(x)->RemoveChild(c[1]), S_OK);         // removed from x
  ASSERT_EQ(CATIDOMElement_var(c[2])->RemoveAttribute("none"), S_OK);
  ASSERT_EQ(root->RemoveChild(x), S_OK);
  x = CATIDOMNode_var();  // x and its declaration go
  // Lets go of p:c, the last node still held inside x. With it and the handle x released, nothing
  // keeps that subtree, and the namespace declaration on it goes as well. c then holds p:a and
  // p:b.
  c.erase(c.begin() + 2);

  // Both elements now carry a declaration of their own, also the one that was moved within the
  // same document.
  EXPECT_EQ(WriteText(root), "<root><p:a xmlns:p=\"urn:p\" p:k=\"v\"/></root>");
  EXPECT_EQ(WriteText(c[1]), "<p:b xmlns:p=\"urn:p\"/>");
  EXPECT_EQ(Name(c[0]), "p:a");

  // A removed attribute outlives the element that declared its namespace.
  CATIDOMElement_var a(c[0]);
  ASSERT_EQ(a->RemoveAttribute("p:k"), S_OK);
  ASSERT_EQ(root->RemoveChild(a), S_OK);
  a = CATIDOMElement_var();
  // Releases p:a and p:b, so the attribute k is left without its element and without either of the
  // declarations made for them.
  c.clear();
  CATUnicodeString name, value;
  ASSERT_EQ(k->GetName(name), S_OK);
  ASSERT_EQ(k->GetValue(value), S_OK);
  EXPECT_EQ(name.StdString(), "p:k");
  EXPECT_EQ(value.StdString(), "v");
  EXPECT_EQ(WriteText(root), "<root/>");
}

// A removed element keeps its namespace wherever the document declared it, and a document
// without declarations writes its removed elements as they were.
TEST_F(XMLTest, RemovedElementKeepsTheNamespaceOfItsDocument) {
  struct Case {
    const char* name;
    const char* text;
    const char* removed;  // the first child of the root's first child, removed and written alone
  };
  const Case cases[] = {
      {"prefix declared on the root", "<r xmlns:p=\"urn:p\"><x><p:a p:k=\"v\"/></x></r>",
       "<p:a xmlns:p=\"urn:p\" p:k=\"v\"/>"},
      // libxml2 declares a default namespace again under a prefix of its own
      {"default namespace on an inner element", "<r><x xmlns=\"urn:d\"><a/></x></r>",
       "<default:a xmlns:default=\"urn:d\"/>"},
      {"no declaration at all", "<r><x><a k=\"v\"><b/></a></x></r>", "<a k=\"v\"><b/></a>"},
      {"the xml prefix needs none", "<r><x><a xml:lang=\"de\"/></x></r>", "<a xml:lang=\"de\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CATIDOMDocument_var doc = ParseText(c.text);
    ASSERT_FALSE(!doc);
    CATIDOMNode_var x, a;
    // Each text has the same shape: x is the first child of the root, and the element to remove is
    // the first child of x.
    ASSERT_EQ(Root(doc)->GetFirstChild(x), S_OK);
    ASSERT_EQ(x->GetFirstChild(a), S_OK);
    ASSERT_EQ(x->RemoveChild(a), S_OK);
    // The inner element has to be out before x is removed and released. In the row with the
    // default namespace the declaration sits on x and would otherwise stay reachable.
    ASSERT_EQ(Root(doc)->RemoveChild(x), S_OK);
    x = CATIDOMNode_var();  // the element of the declaration goes
    EXPECT_EQ(WriteText(a), c.removed);
  }
}

TEST_F(XMLTest, EmptyDocumentGetsItsElement) {
  CATIDOMDocument_var doc;
  // Without a name the builder makes a document that has no element yet; asking for it succeeds
  // and gives null.
  ASSERT_EQ(m_builder->CreateDocument(doc), S_OK);
  CATIDOMElement_var root;
  ASSERT_EQ(doc->GetDocumentElement(root), S_OK);
  EXPECT_TRUE(!root);
  CATIDOMElement_var e = NewElement(doc, "root");
  // The document accepts this append because it has no element yet; a second one would be refused.
  ASSERT_EQ(doc->AppendChild(e), S_OK);
  EXPECT_TRUE(Root(doc) == e);
  EXPECT_TRUE(FAILED(m_builder->CreateDocument("not a name", doc)));
  CATIXMLDOMDocumentBuilder_var other;
  EXPECT_EQ(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C5_DOM, other), S_OK);
  EXPECT_FALSE(!other);
}

TEST_F(XMLTest, InMemoryTextIsReadAsUtf8WhateverItsDeclarationSays) {
  CATIDOMDocument_var doc =
      ParseText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xC3\xA4\xE2\x82\xAC</r>");
  ASSERT_FALSE(!doc);
  // The bytes are U+00E4 and U+20AC in UTF-8. Taken as ISO-8859-1, as declared, the five bytes
  // would have become five characters.
  EXPECT_EQ(Data(Children(Root(doc))[0]), "\xC3\xA4\xE2\x82\xAC");
}

// Whatever declaration or byte-order mark the text starts with, its bytes are read as UTF-8.
TEST_F(XMLTest, InMemoryTextIsReadAsUtf8AfterAnyDeclarationOrMark) {
  // The UTF-16 and IBM037 rows declare encodings that the bytes plainly do not follow, so obeying
  // the declaration would make the text unreadable. The byte-order mark must be consumed and not
  // be taken for content in front of the root.
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"no declaration", "<r>\xC3\xA4\xE2\x82\xAC</r>"},
      {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>\xC3\xA4\xE2\x82\xAC</r>"},
      {"UTF-16 declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\xC3\xA4\xE2\x82\xAC</r>"},
      {"EBCDIC declared", "<?xml version=\"1.0\" encoding=\"IBM037\"?><r>\xC3\xA4\xE2\x82\xAC</r>"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF<r>\xC3\xA4\xE2\x82\xAC</r>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CATIDOMDocument_var doc = ParseText(c.text);
    ASSERT_FALSE(!doc);
    EXPECT_EQ(Data(Children(Root(doc))[0]), "\xC3\xA4\xE2\x82\xAC");
  }
}

// Detached nodes live as long as something holds them or a node below them; the document
// stays whole meanwhile (run under valgrind, this catches any early or double free).
TEST_F(XMLTest, DetachedNodesLiveAsLongAsTheyAreHeld) {
  // The document type is there so that the document has a first child before its element, which
  // the last part of the test needs.
  CATIDOMDocument_var doc = ParseText("<!DOCTYPE r><r><a x='1'><b>keep</b></a><c/></r>");
  ASSERT_FALSE(!doc);
  CATIDOMElement_var root = Root(doc);
  CATIDOMNode_var text;
  {
    CATIDOMNodeList_var list;
    ASSERT_EQ(doc->GetElementsByTagName("b", list), S_OK);
    CATIDOMNode_var b;
    ASSERT_EQ(list->Item(0, b), S_OK);
    ASSERT_EQ(b->GetFirstChild(text), S_OK);
    CATIDOMNode_var a;
    ASSERT_EQ(root->GetFirstChild(a), S_OK);
    ASSERT_EQ(root->RemoveChild(a), S_OK);
  }
  // Only a text node deep in the removed subtree is held now.
  EXPECT_EQ(Data(text), "keep");
  CATIDOMNode_var parent;
  // Two steps up, from the text to b and from b to a. Neither is held by a handle of its own, yet
  // both must still exist, including the attribute on a.
  ASSERT_EQ(text->GetParentNode(parent), S_OK);
  ASSERT_EQ(parent->GetParentNode(parent), S_OK);
  ASSERT_FALSE(!parent);
  EXPECT_EQ(Attr(CATIDOMElement_var(parent), "x"), "1");
  parent = CATIDOMNode_var();
  text = CATIDOMNode_var();

  // A held attribute outlives its removal; created nodes that are never appended go quietly.
  CATIDOMNode_var c;
  ASSERT_EQ(root->GetFirstChild(c), S_OK);
  CATIDOMElement_var ce(c);
  ASSERT_EQ(ce->SetAttribute("y", "2"), S_OK);
  CATIDOMAttr_var y;
  ASSERT_EQ(ce->GetAttributeNode("y", y), S_OK);
  ASSERT_EQ(ce->RemoveAttribute("y"), S_OK);
  // The returned handle is dropped at the end of the statement, so the element disappears without
  // ever having had a parent.
  NewElement(doc, "unused");
  CATIDOMText_var loose;
  ASSERT_EQ(doc->CreateTextNode("loose", loose), S_OK);
  CATUnicodeString v;
  ASSERT_EQ(y->GetValue(v), S_OK);
  EXPECT_EQ(v.StdString(), "2");
  y = CATIDOMAttr_var();

  // The document type cannot be taken out.
  CATIDOMNode_var doctype;
  ASSERT_EQ(doc->GetFirstChild(doctype), S_OK);
  EXPECT_EQ(Type(doctype), CATIDOMNode::DOCUMENT_TYPE_NODE);
  // The first child of the document is its document type, and removing it is refused.
  EXPECT_TRUE(FAILED(doc->RemoveChild(doctype)));
  EXPECT_EQ(WriteText(root), "<r><c/></r>");
}

namespace {

// The node and its way up to the top of its tree, "t:keep<b<a": reading it walks every node in
// between (an attribute adds its value and goes on from its element).
std::string PathToTop(const CATIDOMNode_var& n) {
  std::string path = Name(n);
  CATIDOMNode_var cur = n;
  CATIDOMAttr_var attr(n);
  if (!!attr) {
    CATUnicodeString value;
    EXPECT_EQ(attr->GetValue(value), S_OK);
    path += "=" + value.StdString();
    CATIDOMElement_var owner;
    // An attribute is reached through its owner element, not a parent. Once removed it has none,
    // so the loop below is skipped and the path is just "x=1".
    EXPECT_EQ(attr->GetOwnerElement(owner), S_OK);
    cur = owner;
  } else {
    if (Type(n) == CATIDOMNode::TEXT_NODE) path += ":" + Data(n);
    CATIDOMNode_var parent;
    EXPECT_EQ(n->GetParentNode(parent), S_OK);
    cur = parent;
  }
  // Each step reads the name of an ancestor that may have no handle in the test, so an ancestor
  // freed too early is touched here.
  while (!!cur) {
    path += "<" + Name(cur);
    CATIDOMNode_var parent;
    EXPECT_EQ(cur->GetParentNode(parent), S_OK);
    cur = parent;
  }
  return path;
}

}  // namespace

// Subtrees taken out of the document live exactly as long as a component shows one of their
// nodes, whatever the order in which the components go and wherever their nodes moved meanwhile:
// every node still held reads the same way up to its top until it goes, and the document writes
// the same text (the sanitizer build catches a node freed early, twice or never).
TEST_F(XMLTest, DetachedSubtreesGoWithTheirLastComponentInAnyOrder) {
  // The edit gets the map of held handles and may drop entries itself, so what is held afterwards
  // differs from case to case.
  struct Case {
    const char* name;
    // What is done to the document once a, x, b, y, t and c are held.
    std::function<void(const CATIDOMDocument_var&, std::map<std::string, CATIDOMNode_var>&)> edit;
  };
  auto child = [](const CATIDOMNode_var& n, int i) { return Children(n)[static_cast<size_t>(i)]; };
  const std::vector<Case> cases = {
      {"nothing taken out", [](const CATIDOMDocument_var&, std::map<std::string, CATIDOMNode_var>&) {}},
      {"subtree removed",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(Root(doc)->RemoveChild(held["a"]), S_OK);
       }},
      {"inner node moved back into the document",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(Root(doc)->RemoveChild(held["a"]), S_OK);
         ASSERT_EQ(Root(doc)->AppendChild(held["c"]), S_OK);
       }},
      {"inner node moved to another removed subtree",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(Root(doc)->RemoveChild(held["a"]), S_OK);
         // The handle n ends with the edit. From then on the new element is kept solely by the
         // held nodes that were moved below it.
         CATIDOMElement_var n = NewElement(doc, "n");
         ASSERT_EQ(n->AppendChild(held["b"]), S_OK);
       }},
      {"inner node removed from a removed subtree",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(Root(doc)->RemoveChild(held["a"]), S_OK);
         // Leaves two separate detached trees, one under a and one under b, each of which has to
         // go with its own last handle.
         ASSERT_EQ(held["a"]->RemoveChild(held["b"]), S_OK);
       }},
      {"held attribute removed, then its element",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(CATIDOMElement_var(held["a"])->RemoveAttribute("x"), S_OK);
         ASSERT_EQ(Root(doc)->RemoveChild(held["a"]), S_OK);
       }},
      {"subtree replaced by a new element",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(Root(doc)->ReplaceChild(NewElement(doc, "n"), held["a"]), S_OK);
       }},
      {"subtree replaced by one of its own nodes",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         // The replacement lies inside the subtree it replaces: c has to leave b and take the
         // place of a, while the rest of a is detached.
         ASSERT_EQ(Root(doc)->ReplaceChild(held["c"], held["a"]), S_OK);
       }},
      {"removed subtree held below its top only, then an inner node moved out",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(Root(doc)->RemoveChild(held["a"]), S_OK);
         // With these two gone, the removed subtree hangs on b, its text, its attribute y and c.
         // Moving c out then takes away one more of its holders.
         held.erase("a");
         held.erase("x");
         ASSERT_EQ(Root(doc)->AppendChild(held["c"]), S_OK);
       }},
      {"held node moved into a new subtree held below its top only",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         CATIDOMElement_var m = NewElement(doc, "m");
         // The fillers put many siblings in front of k, so whatever searches the new subtree for
         // held nodes has to get past them.
         for (int i = 0; i < 100; ++i) ASSERT_EQ(m->AppendChild(NewElement(doc, "f")), S_OK);
         CATIDOMElement_var k = NewElement(doc, "k");
         ASSERT_EQ(m->AppendChild(k), S_OK);
         // From here k alone keeps m alive, from below. After the edit k's handle is gone too, and
         // the held nodes take over that part.
         m = CATIDOMElement_var();
         ASSERT_EQ(k->AppendChild(held["c"]), S_OK);
         // a is still in the document at this point and moves straight into the detached tree,
         // without a RemoveChild before.
         ASSERT_EQ(k->AppendChild(held["a"]), S_OK);
       }},
      {"removed subtree put back below another element",
       [&child](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(Root(doc)->RemoveChild(held["a"]), S_OK);
         // Child 0 is the element e, so a ends up in the document again, one level deeper than
         // before.
         ASSERT_EQ(child(Root(doc), 0)->AppendChild(held["a"]), S_OK);
       }},
      {"removed subtree put into a new element that is put back",
       [](const CATIDOMDocument_var& doc, std::map<std::string, CATIDOMNode_var>& held) {
         ASSERT_EQ(Root(doc)->RemoveChild(held["a"]), S_OK);
         CATIDOMElement_var n = NewElement(doc, "n");
         ASSERT_EQ(n->AppendChild(held["a"]), S_OK);
         ASSERT_EQ(Root(doc)->AppendChild(n), S_OK);
       }},
  };
  // Finds b by name because its index depends on the fillers in front of it; a missing name gives
  // a null handle.
  auto named = [](const CATIDOMNode_var& n, const std::string& iName) {
    for (const CATIDOMNode_var& c : Children(n))
      if (Name(c) == iName) return c;
    return CATIDOMNode_var();
  };
  // A small subtree, and one where many nodes come before the held ones.
  std::string many;
  for (int i = 0; i < 100; ++i) many += "<f/>";
  std::vector<std::string> order = {"a", "b", "c", "t", "x", "y"};
  for (const std::string& filler : {std::string(), many})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (filler.empty() ? "" : ", many nodes before the held ones"));
    // next_permutation runs through all orders only when it starts from the sorted one. Six names
    // give 720 orders, each on a freshly parsed document.
    std::sort(order.begin(), order.end());
    do {
      CATIDOMDocument_var doc = ParseText("<r><e/><a x='1' z='0'>" + filler + "<b y='2'>keep<c/></b><d/></a></r>");
      ASSERT_FALSE(!doc);
      std::map<std::string, CATIDOMNode_var> held;
      // The element e is child 0 of the root, so a is child 1.
      held["a"] = child(Root(doc), 1);
      held["b"] = named(held["a"], "b");
      held["t"] = child(held["b"], 0);
      held["c"] = child(held["b"], 1);
      CATIDOMAttr_var x, y;
      ASSERT_EQ(CATIDOMElement_var(held["a"])->GetAttributeNode("x", x), S_OK);
      ASSERT_EQ(CATIDOMElement_var(held["b"])->GetAttributeNode("y", y), S_OK);
      held["x"] = x;
      held["y"] = y;
      // The map must own the last handle to each attribute. If x and y stayed set, erasing the
      // entries would release nothing and the orders would not be tested.
      x = CATIDOMAttr_var();
      y = CATIDOMAttr_var();
      c.edit(doc, held);
      // An ASSERT that fails in the edit returns from the lambda alone, so the test has to stop
      // here by itself.
      if (HasFatalFailure()) return;
      std::map<std::string, std::string> paths;
      // Taken after the edit: these paths are the reference for the nodes that remain while the
      // others go one by one.
      for (const auto& h : held) paths[h.first] = PathToTop(h.second);
      const std::string text = WriteText(doc);
      for (const std::string& gone : order) {
        // Erasing a name the edit has already dropped does nothing, so the same orders serve the
        // cases that hold fewer nodes.
        held.erase(gone);
        for (const auto& h : held) EXPECT_EQ(PathToTop(h.second), paths[h.first]) << "after " << gone << " went";
      }
      // Freeing detached nodes must not reach into the document, even where nodes were moved
      // between the two.
      EXPECT_EQ(WriteText(doc), text);
      // Stops at the first failing order, so that one defect is not reported again for the
      // hundreds of orders after it.
      if (HasFailure()) return;
    } while (std::next_permutation(order.begin(), order.end()));
  }
}
