// XML documents parsed from files and texts and written as files of the exchange map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"
#include "FileTestSupport.h"
#include <sys/stat.h>
#include <unistd.h>

#include "QKTProcessTest.h"
#include "QKTXmlUtil.h"

using qkt_file_test::Exists;

namespace {

// Covers the way of XML documents between texts, files and memory: parsing with and without a
// CDATA wrapper, writing into the exchange map, and reading back from there or from a given
// folder. Each test gets its own exchange map from the fixture and checks the returned document as
// well as what is on disk. Failures are checked as closely as successes, down to the message and
// to files that must stay as they are.
const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

class XmlFileTest : public QKTProcessTest {
 protected:
  // The replies for a missing document or root contain angle brackets, which no element name can,
  // so they cannot be mistaken for a real root.
  static std::string RootName(const CATIDOMDocument_var& spDocument) {
    if (spDocument == NULL_var) return "<no document>";
    CATIDOMElement_var spRoot;
    spDocument->GetDocumentElement(spRoot);
    if (spRoot == NULL_var) return "<no root>";
    CATUnicodeString usName;
    spRoot->GetTagName(usName);
    return usName.StdString();
  }

  // Moves on by one character after each hit, so overlapping hits count too: "aa" occurs twice in
  // "aaa".
  static size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++count;
    return count;
  }

  qkt_file_test::ExchangeMap m_xmap;
};

TEST_F(XmlFileTest, CutsOnlyARealCdataWrapper) {
  struct WrapperCase {
    std::string text;
    unsigned char twoTrailing;
    bool parses;
    std::string afterCut;
  };
  // A wrapper has one character before the opening and, after the closing, one character with the
  // flag clear or two with it set. Just the two markers are cut, so " <![CDATA[<r/>]]>" plus a
  // line break becomes " <r/>" plus that line break.
  const std::vector<WrapperCase> cases = {
      {" <![CDATA[<r/>]]>\n", 0, true, " <r/>\n"},
      {" <![CDATA[<r/>]]>\n\n", 1, true, " <r/>\n\n"},
      // Two characters after the closing but the flag clear: no wrapper, the text stays and a
      // CDATA section outside any element does not parse.
      {" <![CDATA[<r/>]]>\n\n", 0, false, " <![CDATA[<r/>]]>\n\n"},
      // The opening not at position 1: no wrapper either.
      {"<![CDATA[<r/>]]>\n", 0, false, "<![CDATA[<r/>]]>\n"},
      // A CDATA section inside an element is data, not a wrapper.
      {"<r><![CDATA[data]]></r>", 0, true, "<r><![CDATA[data]]></r>"},
      {"<r a=\"1\"/>", 0, true, "<r a=\"1\"/>"},
      {"<![CDATA[", 0, false, "<![CDATA["},
  };
  for (const WrapperCase& c : cases) {
    SCOPED_TRACE(c.text);
    CATUnicodeString usText(c.text);
    CATIDOMDocument_var spDocument;
    const HRESULT hr = QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDocument, c.twoTrailing);
    EXPECT_EQ(SUCCEEDED(hr), c.parses);
    if (c.parses) {
      EXPECT_EQ(RootName(spDocument), "r");
    }
    // The text is changed in place, so the caller sees the cut. When no wrapper is recognized it
    // comes back as it was, whether or not it parses.
    EXPECT_EQ(usText.StdString(), c.afterCut);
  }
}

TEST_F(XmlFileTest, AResponseHoldingACdataSectionKeepsItsData) {
  // Only "]]>" ends a CDATA section. The "]]]" followed by a space is data, and so are the "<" and
  // "&&", which would not parse outside the section.
  CATUnicodeString usText("<response><return><![CDATA[a < b && ]]] c]]></return></response>");
  CATIDOMDocument_var spDocument;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDocument, 0)));
  CATIDOMElement_var spReturn;
  // The document itself is passed as the parent, and the search still reaches "return" one level
  // below the root element.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleChildElement(spDocument, "return", &spReturn, 0)));
  CATUnicodeString usData;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetCharData(spReturn, &usData)));
  EXPECT_EQ(usData.StdString(), "a < b && ]]] c");
}

TEST_F(XmlFileTest, AMalformedFileFailsWithTheParsersError) {
  WriteTextFile(m_xmap.File("bad.xml"), "<root><unclosed></root>");
  CATIDOMDocument_var spDocument;
  const HRESULT hr = QKTXmlUtil::GetDomDocument(m_xmap.File("bad.xml").c_str(), &spDocument);
  ASSERT_TRUE(FAILED(hr));
  CATError* pError = CATError::CATGetLastError(hr);
  ASSERT_NE(pError, nullptr);
  // The message has to name the file, since the position of a syntax error alone does not tell the
  // user which document is meant.
  EXPECT_NE(pError->GetNLSMessage().StdString().find("bad.xml"), std::string::npos);

  EXPECT_TRUE(FAILED(QKTXmlUtil::GetDomDocument(m_xmap.File("missing.xml").c_str(), &spDocument)));
  // An empty path is refused as a wrong argument before any file is looked for, unlike the missing
  // file above.
  EXPECT_THAT(QKTXmlUtil::GetDomDocument("", &spDocument), FailsWithMessageId("AssertionFailedERR_1003"));
}

TEST_F(XmlFileTest, WritesXmlTextsAsExchangeMapFilesWithOneDeclaration) {
  struct WriteCase {
    std::string text;
    bool ok;
  };
  const std::vector<WriteCase> cases = {
      {"<r/>", true},
      {std::string(kDeclaration) + "<r/>", true},
      {std::string(" ") + kDeclaration + "<r/>", false},  // two declarations: does not parse
      {"<r><open></r>", false},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.text);
    const HRESULT hr = QKTXmlUtil::WriteXmlStringToExMapFile(c.text.c_str(), "Out.xml");
    EXPECT_EQ(SUCCEEDED(hr), c.ok);
    if (c.ok) {
      const std::string written = ReadTextFile(m_xmap.File("Out.xml"));
      // rfind with start position 0 can only match at the beginning, so this tests that the file
      // starts with the declaration.
      EXPECT_EQ(written.rfind(kDeclaration, 0), 0u);
      // The second text brings its own declaration, and writing must not add another one in front
      // of it.
      EXPECT_EQ(CountOf(written, "<?xml"), 1u);
    }
  }
}

TEST_F(XmlFileTest, WritesNodesUnderTheirPlainNameInTheExchangeMap) {
  CATIDOMDocument_var spDocument;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::CreateEmptyDOMDocument("records", &spDocument)));
  CATIDOMElement_var spRoot;
  spDocument->GetDocumentElement(spRoot);
  // The value holds characters that have to be escaped in an attribute, so the comparison after
  // reading back covers both escaping and unescaping.
  spRoot->SetAttribute("text", "a<b & \"c\"");
  // Only the last part of the given path is used: the folders of the Windows path are dropped and
  // Records.xml lands in the exchange map.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::WriteDomNodeToExMap(spDocument, "C:\\somewhere\\else\\Records.xml")));
  EXPECT_TRUE(Exists(m_xmap.File("Records.xml")));

  CATIDOMDocument_var spRead;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDocumentInExchangeMap("Records.xml", &spRead, nullptr)));
  CATIDOMElement_var spReadRoot;
  spRead->GetDocumentElement(spReadRoot);
  CATUnicodeString usText;
  spReadRoot->GetAttribute("text", usText);
  EXPECT_EQ(usText.StdString(), "a<b & \"c\"");

  // These have no usable plain name: the parent folder, a path with nothing after its last slash,
  // and a name with a control character. Reading and writing have to refuse them alike.
  const std::vector<std::string> hostileNames = {"..", "dir/", "x\x01"};
  for (const std::string& name : hostileNames) {
    // PrintToString writes the control character as an escape, so the trace stays readable.
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_THAT(QKTXmlUtil::WriteDomNodeToExMap(spDocument, name.c_str()),
              FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
    EXPECT_THAT(QKTXmlUtil::GetDocumentInExchangeMap(name.c_str(), &spRead, nullptr),
              FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
  }

  CATUnicodeString usElement;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::WriteElementToString(spRoot, &usElement)));
  EXPECT_EQ(usElement.StdString().rfind("<records", 0), 0u);
  EXPECT_NE(usElement.StdString().find("&lt;"), std::string::npos);
}

TEST_F(XmlFileTest, AFailedWriteIsReported) {
  CATIDOMDocument_var spDocument;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::CreateEmptyDOMDocument("root", &spDocument)));
  // A folder in the place of the file: the file cannot be replaced, the folder stays.
  ASSERT_EQ(::mkdir(m_xmap.File("Taken.xml").c_str(), 0755), 0);
  // Success must not be reported when the target cannot be replaced.
  EXPECT_TRUE(FAILED(QKTXmlUtil::WriteDomNodeToExMap(spDocument, "Taken.xml")));
  EXPECT_TRUE(qkt_file_test::IsDirectory(m_xmap.File("Taken.xml")));
  // The exchange map went away after it was configured.
  TempFolder gone;
  const std::string goneFolder = gone.Path();
  m_xmap.Use(goneFolder);
  // This first write shows that the new folder is in use as the exchange map, so the failures
  // below come from the folder being gone and not from its setup.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::WriteDomNodeToExMap(spDocument, "Records.xml")));
  // rmdir removes empty folders only, so the file just written has to go first.
  ASSERT_EQ(::remove((goneFolder + "/Records.xml").c_str()), 0);
  ASSERT_EQ(::rmdir(goneFolder.c_str()), 0);
  EXPECT_TRUE(FAILED(QKTXmlUtil::WriteDomNodeToExMap(spDocument, "Records.xml")));
  // ... and a regular file took its place.
  WriteTextFile(goneFolder, "a regular file");
  EXPECT_TRUE(FAILED(QKTXmlUtil::WriteDomNodeToExMap(spDocument, "Records.xml")));
  // The failed write must also leave the file that stands in the place of the folder untouched.
  EXPECT_EQ(ReadTextFile(goneFolder), "a regular file");
  ::remove(goneFolder.c_str());
  ASSERT_EQ(::mkdir(goneFolder.c_str(), 0700), 0);  // for the clean-up of its owner
}

TEST_F(XmlFileTest, PersistentDocumentsAreReadOrCreatedInMemory) {
  CATIDOMDocument_var spDocument;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetPersistentDomDocumentFromExMap("New.xml", &spDocument)));
  EXPECT_EQ(RootName(spDocument), "root");
  // The new document exists only in memory: asking for it creates no file, so a caller that wants
  // to keep it has to write it.
  EXPECT_FALSE(Exists(m_xmap.File("New.xml")));

  WriteTextFile(m_xmap.File("Old.xml"), "<kept><file name=\"a\"/></kept>");
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetPersistentDomDocumentFromExMap("Old.xml", &spDocument)));
  EXPECT_EQ(RootName(spDocument), "kept");

  WriteTextFile(m_xmap.File("Broken.xml"), "<kept>");
  // A fresh document is made only when the file is missing. One that exists but does not parse is
  // an error, so its content is not silently replaced by an empty root.
  EXPECT_TRUE(FAILED(QKTXmlUtil::GetPersistentDomDocumentFromExMap("Broken.xml", &spDocument)));
  EXPECT_THAT(QKTXmlUtil::GetPersistentDomDocumentFromExMap("New.xml", nullptr),
            FailsWithMessageId("AssertionFailedERR_1003"));
}

// The exchange map is shared with other programs: a link planted there under an expected name
// is refused, and the file it leads to is not read.
TEST_F(XmlFileTest, ALinkPlantedInTheExchangeMapIsNotFollowed) {
  TempFolder outside;
  WriteTextFile(outside.File("secret.xml"), "<secret>TOPSECRET</secret>");
  ASSERT_EQ(::symlink(outside.File("secret.xml").c_str(), m_xmap.File("Records.xml").c_str()), 0);
  CATIDOMDocument_var spDocument;
  HRESULT hr = QKTXmlUtil::GetDocumentInExchangeMap("Records.xml", &spDocument, nullptr);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
  EXPECT_TRUE(spDocument == NULL_var);
  // Here the link must not count as a missing file either, or the caller would get a new empty
  // document instead of the error.
  hr = QKTXmlUtil::GetPersistentDomDocumentFromExMap("Records.xml", &spDocument);
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
  EXPECT_TRUE(spDocument == NULL_var);

  // The real file of that name reads as before, and a missing one is an error of its own.
  ASSERT_EQ(::unlink(m_xmap.File("Records.xml").c_str()), 0);
  WriteTextFile(m_xmap.File("Records.xml"), "<records/>");
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDocumentInExchangeMap("Records.xml", &spDocument, nullptr)));
  EXPECT_EQ(RootName(spDocument), "records");
  EXPECT_THAT(QKTXmlUtil::GetDocumentInExchangeMap("Missing.xml", &spDocument, nullptr),
            FailsWithMessageId("QKTMessageUtil.FileCannotBeOpened_1018"));
}

TEST_F(XmlFileTest, ReadsFromAGivenFolderWithoutAnExchangeMap) {
  TempFolder other;
  WriteTextFile(other.File("downloadResult.xml"), "<results/>");
  // The exchange map now points to a folder that does not exist, so nothing can be read from it by
  // accident.
  m_xmap.Use(other.File("missing"));
  const CATUnicodeString usFolder(other.Path());
  CATIDOMDocument_var spDocument;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDocumentInExchangeMap("downloadResult.xml", &spDocument, &usFolder)));
  EXPECT_EQ(RootName(spDocument), "results");
  // Without a folder argument the exchange map is used again. The failure shows that the success
  // above came from the given folder.
  EXPECT_TRUE(FAILED(QKTXmlUtil::GetDocumentInExchangeMap("downloadResult.xml", &spDocument, nullptr)));
}

}  // namespace
