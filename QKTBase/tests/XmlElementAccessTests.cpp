// Attributes of child elements, element paths and the report of an element that failed to parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "FileTestSupport.h"
#include "QKTDiagTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTTexts.h"


namespace {

// Checks how QKTXmlUtil reads attributes from child elements and how it describes the place of an
// element in its document. Each test parses a short text through the fixture, which holds the
// document, then walks down by tag and compares values, error identifiers and parameters. The last
// two tests compare the trace output, so they set the trace level before they parse.
class XmlElementAccessTest : public qkt_diag_test::DiagFixture {
 protected:
  // The document element of the parsed text.
  CATIDOMElement_var Parse(const char* iText) {
    CATUnicodeString usText(iText);
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &m_spDocument, 0)));
    CATIDOMElement_var spRoot;
    // A failed parse has already been recorded above, and the null root returned here makes the
    // ASSERT in the calling test stop it.
    if (m_spDocument != NULL_var) m_spDocument->GetDocumentElement(spRoot);
    return spRoot;
  }
  // The first direct child element with the tag.
  static CATIDOMElement_var Child(const CATIDOMElement_var& spParent, const char* iTag) {
    CATListValCATBaseUnknown_var elements;
    if (FAILED(QKTXmlUtil::GetElements(spParent, iTag, "", "", &elements)) || elements.Size() == 0) {
      return CATIDOMElement_var();
    }
    // The list counts from 1, so this is the first match; the size check above keeps the access in
    // range.
    return CATIDOMElement_var(elements[1]);
  }
  CATIDOMDocument_var m_spDocument;
};

const char* const kSettings =
    "<QKTSchema>\n"
    "  <!-- the first child with a tag decides -->\n"
    "  <xmap/>\n"
    "  <xmap value=\"/second\"/>\n"
    "  <keyAttribute name=\"key\"><keyAttribute name=\"deeper\"/></keyAttribute>\n"
    "  <empty value=\"\"/>\n"
    "</QKTSchema>";

// Only direct children count, and the first one with the exact tag decides. The nested
// keyAttribute with the name "deeper" is never the answer.
TEST_F(XmlElementAccessTest, ChildElementAttrValueReadsTheFirstChildWithTheTag) {
  CATIDOMElement_var spRoot = Parse(kSettings);
  ASSERT_NE(spRoot, NULL_var);
  struct Case {
    const char* tag;
    const char* attr;
    unsigned char required;
    bool ok;
    std::string value;        // the text afterwards ("unchanged" when it was not written)
    // The error names what is absent: the attribute when the child exists without it, as for
    // "xmap", and the tag when there is no such child, as for "soapTargetUrl".
    std::string missingName;  // the name the user error carries
  };
  // An attribute that is present but empty counts as found, so "empty" overwrites the text with
  // "". An optional value that is missing succeeds and leaves the text alone, which lets a caller
  // set a default beforehand.
  const std::vector<Case> cases = {
      {"keyAttribute", "name", 1, true, "key", ""},
      {"empty", "value", 1, true, "", ""},
      // The second "xmap" has the attribute, but only the first one is looked at.
      {"xmap", "value", 0, true, "unchanged", ""},
      {"xmap", "value", 1, false, "unchanged", "value"},
      {"soapTargetUrl", "value", 0, true, "unchanged", ""},
      {"soapTargetUrl", "value", 1, false, "unchanged", "soapTargetUrl"},
      {"keyattribute", "name", 1, false, "unchanged", "keyattribute"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + "/" + c.attr);
    CATUnicodeString usValue("unchanged");
    const HRESULT hr = QKTXmlUtil::GetChildElementAttrValue(spRoot, c.tag, c.attr, &usValue, c.required);
    EXPECT_EQ(SUCCEEDED(hr), c.ok);
    EXPECT_EQ(usValue.StdString(), c.value);
    if (!c.ok) {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.XmlElementMissing_1006"));
      EXPECT_EQ(AttachedParameter(hr), c.missingName);
    }
  }
  CATUnicodeString usValue;
  // A missing tag name or parent is an error of the caller, so it fails even though the value is
  // optional.
  EXPECT_THAT(QKTXmlUtil::GetChildElementAttrValue(spRoot, "", "value", &usValue, 0),
            FailsWithMessageId("AssertionFailedERR_1003"));
  EXPECT_THAT(QKTXmlUtil::GetChildElementAttrValue(CATIDOMElement_var(), "xmap", "value", &usValue, 0),
            FailsWithMessageId("NoInterfaceERR_1002"));
}

TEST_F(XmlElementAccessTest, RecurringChildElementAttrValuesSkipItemsWithoutTheAttribute) {
  CATIDOMElement_var spRoot = Parse(
      "<object>\n"
      "  <userDefinedProperty catiaInfo=\"a\" propertyDisplayName=\"A\"/>\n"
      "  <!-- a comment between the items -->\n"
      "  <userDefinedProperty propertyDisplayName=\"B\"/>\n"
      "  <other catiaInfo=\"x\"/>\n"
      "  <userDefinedProperty catiaInfo=\"\" propertyDisplayName=\"C\"><userDefinedProperty catiaInfo=\"deep\"/>"
      "</userDefinedProperty>\n"
      "</object>");
  ASSERT_NE(spRoot, NULL_var);
  CATListValCATUnicodeString values;
  values.Append("stale");
  ASSERT_TRUE(
      SUCCEEDED(QKTXmlUtil::GetRecurringChildElementAttrValues(spRoot, "userDefinedProperty", "catiaInfo", &values)));
  // The stale entry is gone. The second item lacks the attribute and is skipped, the third has it
  // empty and is kept, and the one nested in the third is not read.
  EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"a", ""}));
  ASSERT_TRUE(SUCCEEDED(
      QKTXmlUtil::GetRecurringChildElementAttrValues(spRoot, "userDefinedProperty", "propertyDisplayName", &values)));
  // Because items are skipped, positions in two such lists do not match: the second catiaInfo
  // value belongs to item "C", while the second display name is "B".
  EXPECT_EQ(TSTTexts(values), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetRecurringChildElementAttrValues(spRoot, "none", "catiaInfo", &values)));
  EXPECT_TRUE(values.Size() == 0);
  EXPECT_THAT(QKTXmlUtil::GetRecurringChildElementAttrValues(CATIDOMElement_var(), "a", "b", &values),
            FailsWithMessageId("NoInterfaceERR_1002"));
}

TEST_F(XmlElementAccessTest, ElementPathHasOneLinePerElementFromTheDocumentElementDown) {
  CATIDOMElement_var spRoot =
      Parse("<QKTSchema system=\"S\"><object name=\"Part\"><a n=\"1\" m=\"2\"/></object></QKTSchema>");
  ASSERT_NE(spRoot, NULL_var);
  CATIDOMElement_var spDeepest = Child(Child(spRoot, "object"), "a");
  ASSERT_NE(spDeepest, NULL_var);
  CATUnicodeString usPath("kept\n");
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetElementPath(spDeepest, &usPath)));
  // The path is appended to the text already there. Each line holds the tag and its attributes in
  // document order, with the values unquoted and a space before the line break.
  EXPECT_EQ(usPath.StdString(), "kept\n<QKTSchema system=S> \n<object name=Part> \n<a n=1 m=2> \n");
  CATUnicodeString usRootPath;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetElementPath(spRoot, &usRootPath)));
  EXPECT_EQ(usRootPath.StdString(), "<QKTSchema system=S> \n");
}

TEST_F(XmlElementAccessTest, ParsingErrorReportIsSilentWithTracingOff) {
  // A null level starts the trace state with tracing off; the report then still succeeds but
  // writes nothing.
  StartLevel(nullptr);
  CATIDOMElement_var spRoot = Parse("<QKTSchema><object name=\"Part\"/></QKTSchema>");
  ASSERT_NE(spRoot, NULL_var);
  EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::OutputParsingError(spRoot, "Child element not found")));
  EXPECT_EQ(Output(), "");
}

TEST_F(XmlElementAccessTest, ParsingErrorReportNamesTheReasonAndThePath) {
  // The level is read at the first trace scope of the process state, so it is set first.
  StartLevel("ON");
  CATIDOMElement_var spRoot = Parse("<QKTSchema><object name=\"Part\"/></QKTSchema>");
  ASSERT_NE(spRoot, NULL_var);
  CATIDOMElement_var spObject = Child(spRoot, "object");
  // Drops what parsing and the search for the child have traced, so the output below comes from
  // the report.
  Clear();
  EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::OutputParsingError(spObject, "Child element not found")));
  const std::string stars = "********************************* ";
  const std::string report = " \n" + stars + "\nElement parsing failed. \n" + stars +
                             "\nReason: \nChild element not found\n \nPath to failed element:\n"
                             "<QKTSchema> \n<object name=Part> \n\n \n";
  // The report is searched for and not compared as a whole, since the trace may put other text
  // around it.
  EXPECT_NE(Output().find(report), std::string::npos) << Output();

  // A required setting that is missing reports the parent.
  Clear();
  CATUnicodeString usValue;
  EXPECT_TRUE(FAILED(QKTXmlUtil::GetChildElementAttrValue(spRoot, "xmap", "value", &usValue, 1)));
  // The child does not exist, so the path ends at its parent. The empty line right after the root
  // shows that no further element follows.
  EXPECT_NE(Output().find("Path to failed element:\n<QKTSchema> \n\n"), std::string::npos) << Output();
}

}  // namespace
