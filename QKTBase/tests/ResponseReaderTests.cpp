// Readers of server responses and of the client file transceiver's result file, on the fixture
// files of data/responses, malformed ones included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "FileTestSupport.h"
#include "QKTCftResultMessage.h"
#include "QKTEmbObjInfo.h"
#include "QKTPdmMessage.h"
#include "QKTXmlUtil.h"
#include "TSTTexts.h"
#include "XmlDocTestSupport.h"

namespace {
namespace response_reader_tests {

using qkt_xml_test::ResponseFile;

// The lists filled by the readers count from 1 and the expected vectors from 0, so the loops in
// these tests run from 1 to Size() and compare entry i with expected[i - 1].
class ResponseReaderTest : public qkt_xml_test::XmlDocFixture {
 protected:
  // A failed load is recorded with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function
  // that returns a value. The test therefore goes on with whatever spDocument holds, and the
  // streamed file name tells which fixture failed.
  CATIDOMDocument_var Load(const std::string& iName) {
    CATIDOMDocument_var spDocument;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocument(ResponseFile(iName).c_str(), &spDocument))) << iName;
    return spDocument;
  }
  // The "key" string attribute of each object element.
  static std::vector<std::string> Keys(const CATListValCATBaseUnknown_var& iObjects) {
    // An object without a "key" attribute contributes an empty string instead of being left out,
    // so the result has one entry per object and positions stay comparable.
    std::vector<std::string> keys;
    for (int i = 1; i <= iObjects.Size(); ++i) {
      CATIDOMElement_var spAttr;
      CATUnicodeString usKey;
      if (SUCCEEDED(QKTXmlUtil::GetSingleAttributeElement(CATIDOMElement_var(iObjects[i]), "key", &spAttr)))
        QKTXmlUtil::GetCharData(spAttr, &usKey);
      keys.push_back(usKey.StdString());
    }
    return keys;
  }
  // The attached parameter is compared with the text of the violated condition, character for
  // character. Rewording or renaming a variable in such a condition inside QKTXmlUtil breaks the
  // tests that call this.
  static void ExpectAssertion(HRESULT hr, const std::string& iText) {
    EXPECT_TRUE(FAILED(hr));
    EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
    EXPECT_EQ(AttachedParameter(hr), iText);
  }
};

// ---- PDM messages ----

TEST_F(ResponseReaderTest, PdmMessagesAreAppendedWithTheirKindsAndEmptyOnesSkipped) {
  StartLevel("ON");
  CATListValQKTPdmMessage messages;
  // An entry present before the call tells appending from replacing: the final size is 4, not 3,
  // and "earlier" stays first.
  messages.Append(QKTPdmMessage("earlier", "INFORMATION"));
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetMessagesFromPdm(Load("messages_three.xml"), &messages)));
  ASSERT_EQ(messages.Size(), 4);
  const std::vector<std::pair<std::string, QKTPdmMessageType>> expected = {
      {"earlier", QKT_PDM_MESSAGE_TYPE_INFORMATION},
      {"a", QKT_PDM_MESSAGE_TYPE_ERROR},
      {"b", QKT_PDM_MESSAGE_TYPE_INVALID},
      {"c", QKT_PDM_MESSAGE_TYPE_INVALID}};
  for (int i = 1; i <= messages.Size(); ++i) {
    CATUnicodeString usText;
    // The preset kind differs from the one expected for entries 2 to 4, so those entries pass only
    // if GetMessage really writes the type.
    QKTPdmMessageType type = QKT_PDM_MESSAGE_TYPE_INFORMATION;
    ASSERT_TRUE(SUCCEEDED(messages[i].GetMessage(&usText, &type)));
    EXPECT_EQ(usText.StdString(), expected[i - 1].first);
    EXPECT_EQ(type, expected[i - 1].second);
  }
  // The skipped message leaves no entry and no error code; the trace is where it shows, which is
  // why tracing is started before the file is read.
  EXPECT_NE(Output().find("QKTXmlUtil::GetPdmMessagesFromXml -> empty message string from PDM"), std::string::npos);
}

// A repeated element is tolerated here: the call succeeds and the list stays empty, whereas the
// function and single-object readers fail with an assertion when their element is not unique.
TEST_F(ResponseReaderTest, TwoPdmMessagesElementsGiveNoMessagesAndSuccess) {
  CATListValQKTPdmMessage messages;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetMessagesFromPdm(Load("messages_two_pdmMessages.xml"), &messages)));
  EXPECT_EQ(messages.Size(), 0);
}

// ---- Function element and its single object ----

TEST_F(ResponseReaderTest, FunctionAndSingleObjectMustBeUniqueDirectChildren) {
  CATIDOMElement_var spObject;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(Load("session_information.xml"), &spObject)));
  CATListValCATBaseUnknown_var objects;
  objects.Append(spObject);
  EXPECT_EQ(Keys(objects), (std::vector<std::string>{"S1"}));

  struct Case {
    const char* file;
    const char* assertion;
  };
  // The first two files already fail on the number of function elements. The last two get past
  // that check and fail on the number of objects below the function.
  const std::vector<Case> cases = {
      {"missing_function.xml", "ListOfXmlFunctionNodes.Size() == 1"},
      {"two_functions.xml", "ListOfXmlFunctionNodes.Size() == 1"},
      {"two_objects.xml", "ListOfObjectNodes.Size() == 1"},
      {"invoke_not_compact.xml", "ListOfObjectNodes.Size() == 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The output starts as the valid element from session_information.xml, so the comparison after
    // the call shows that a failing reader leaves the caller's pointer untouched.
    CATIDOMElement_var spUnchanged = spObject;
    ExpectAssertion(QKTXmlUtil::GetSingleObjectXmlNode(Load(c.file), &spUnchanged), c.assertion);
    EXPECT_TRUE(spUnchanged == spObject);
  }
  CATIDOMElement_var spFunction;
  ExpectAssertion(QKTXmlUtil::GetSingleFunctionXmlNode(Load("two_functions.xml"), &spFunction),
                  "ListOfXmlFunctionNodes.Size() == 1");
  EXPECT_EQ(spFunction, NULL_var);
  // A null document is reported with a different message id than a wrong element count, so
  // ExpectAssertion cannot be used for it.
  EXPECT_THAT(QKTXmlUtil::GetSingleFunctionXmlNode(CATIDOMDocument_var(), &spFunction),
            FailsWithMessageId("NoInterfaceERR_1002"));
}

// ---- Result objects of a method call ----

TEST_F(ResponseReaderTest, InvokeResultObjectsComeFromEveryCompactOutput) {
  CATIDOMElement_var spFunction;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleFunctionXmlNode(Load("invoke_compact.xml"), &spFunction)));
  CATListValCATBaseUnknown_var objects;
  // The list is deliberately not empty before the call. Four tags afterwards, with the function
  // element gone, show that this reader replaces the content, unlike GetMessagesFromPdm, which
  // appends.
  objects.Append(spFunction);
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetOutArgObjectsOfInvokeFunction(spFunction, &objects)));
  EXPECT_EQ(Tags(objects), (std::vector<std::string>{"o", "o", "o", "r"}));
  EXPECT_EQ(Keys(objects), (std::vector<std::string>{"1", "2", "3", "4"}));

  // No "output": no objects.
  CATIDOMElement_var spPlain = Parse("<response><function name=\"dynamicInvoke\"><o/></function></response>");
  // The list still holds the four objects of the previous call; size 0 proves that it is emptied
  // even when there is nothing to collect.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetOutArgObjectsOfInvokeFunction(Child(spPlain, "function"), &objects)));
  EXPECT_EQ(objects.Size(), 0);
}

TEST_F(ResponseReaderTest, InvokeOutputThatIsNotCompactOrHoldsNoArgumentFails) {
  CATIDOMElement_var spFunction;
  CATListValCATBaseUnknown_var objects;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleFunctionXmlNode(Load("invoke_not_compact.xml"), &spFunction)));
  ExpectAssertion(QKTXmlUtil::GetOutArgObjectsOfInvokeFunction(spFunction, &objects), "NumberChildren == 1");
  // This output passes the child count and fails on the tag name of its child, so the two
  // conditions are checked in that order.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleFunctionXmlNode(Load("invoke_wrong_output_child.xml"), &spFunction)));
  ExpectAssertion(QKTXmlUtil::GetOutArgObjectsOfInvokeFunction(spFunction, &objects), "usOutargTagName == usArgument");
  // An output element without children is an error with a count of 0, while a function with no
  // output element at all succeeds with an empty list.
  CATIDOMElement_var spEmptyOutput = Parse("<r><function><output/></function></r>");
  ExpectAssertion(QKTXmlUtil::GetOutArgObjectsOfInvokeFunction(Child(spEmptyOutput, "function"), &objects),
                  "NumberChildren == 1");
}

// ---- The "return" text ----

TEST_F(ResponseReaderTest, ReturnTextIsTheOnlyReturnAtAnyDepth) {
  StartLevel("ON");
  // The old text must be overwritten. The expected "R&1" also shows that the text comes back
  // decoded, since a bare ampersand is not allowed in XML content.
  CATUnicodeString usReturn("stale");
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetPdmResponseReturnString(Load("messages_three.xml"), &usReturn)));
  EXPECT_EQ(usReturn.StdString(), "R&1");
  // Here "return" is the root element and holds a child but no text: the call succeeds and the
  // previous "R&1" is replaced by an empty string.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetPdmResponseReturnString(ParseDoc("<return><x/></return>"), &usReturn)));
  EXPECT_EQ(usReturn.StdString(), "");
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetPdmResponseReturnString(ParseDoc("<r><a><b><return>deep</return></b></a></r>"),
                                                               &usReturn)));
  EXPECT_EQ(usReturn.StdString(), "deep");

  // Two matches fail with the general HRESULT message, not with an assertion text, so the cause is
  // looked up in the trace output instead.
  const HRESULT hr = QKTXmlUtil::GetPdmResponseReturnString(Load("two_returns.xml"), &usReturn);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_NE(Output().find("More than one element of this type found"), std::string::npos);
}

TEST_F(ResponseReaderTest, ReturnTextOfAResponseFileIsReadFromTheExchangeMap) {
  qkt_file_test::ExchangeMap xmap;
  ASSERT_TRUE(WriteTextFile(xmap.Path() + "/QKTReviseResponse.xml", ReadTextFile(ResponseFile("messages_three.xml"))));
  CATUnicodeString usReturn;
  // The file was written to the exchange map folder, yet the path names another directory. Success
  // shows that the directory part is ignored and the file name alone is looked up in the exchange
  // map.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetPdmResponseReturnString("/elsewhere/QKTReviseResponse.xml", &usReturn)));
  EXPECT_EQ(usReturn.StdString(), "R&1");
  EXPECT_TRUE(FAILED(QKTXmlUtil::GetPdmResponseReturnString("QKTMissingResponse.xml", &usReturn)));
  ExpectAssertion(QKTXmlUtil::GetPdmResponseReturnString(CATUnicodeString(""), &usReturn), "usFileName != \"\"");
}

// ---- Client file transceiver result file ----

TEST_F(ResponseReaderTest, TransceiverResultsAreAppendedOnePerMessage) {
  StartLevel("ON");
  // An empty name yields the fixture folder itself, which is handed to the reader as the place to
  // look up the bare file names.
  const CATUnicodeString usFolder(ResponseFile(""));
  CATListValQKTCftResultMessage results;
  QKTCftResultMessage earlier;
  earlier.m_usId = "K0";
  results.Append(earlier);
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::ReadCftResponse("cft_result.xml", &results, &usFolder)));
  ASSERT_EQ(results.Size(), 4);
  struct Row {
    std::string id, fileName, result, message;
  };
  // The first row is the entry added beforehand, with just its id set. K1 has no message and K3 no
  // result, and both are still appended. In the escaped name, "s" and "." end the hex escapes; a
  // hex digit placed there would be taken into the escape.
  const std::vector<Row> expected = {
      {"K0", "", "", ""},
      {"K1", "Part1.CATPart", "OK", ""},
      {"K2", "Pr\xC3\xA9sentation \xE4\xB8\xAD.CATProduct", "ERROR", "no access & no file"},
      {"K3", "Drawing.CATDrawing", "", "interrupted"}};
  for (int i = 1; i <= results.Size(); ++i) {
    EXPECT_EQ(results[i].m_usId.StdString(), expected[i - 1].id);
    EXPECT_EQ(results[i].m_usFileName.StdString(), expected[i - 1].fileName);
    EXPECT_EQ(results[i].m_usResult.StdString(), expected[i - 1].result);
    EXPECT_EQ(results[i].m_usMessage.StdString(), expected[i - 1].message);
  }
  EXPECT_NE(Output().find("QKTXmlUtil::ReadCftResponse 2. -> CftResultMessage:[K2]/[Pr\xC3\xA9sentation "
                          "\xE4\xB8\xAD.CATProduct]/[ERROR]/[no access & no file]"),
            std::string::npos);

  // A result file without messages is a success that adds nothing, and the four earlier entries
  // remain.
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::ReadCftResponse("cft_empty.xml", &results, &usFolder)));
  EXPECT_EQ(results.Size(), 4);
}

TEST_F(ResponseReaderTest, TransceiverResultFileWithoutExactlyOneMessagesElementFails) {
  const CATUnicodeString usFolder(ResponseFile(""));
  // No messages element and two of them violate the same condition, and neither may leave a
  // partial result in the list.
  for (const char* file : {"cft_no_messages_element.xml", "cft_two_messages_elements.xml"}) {
    SCOPED_TRACE(file);
    CATListValQKTCftResultMessage results;
    ExpectAssertion(QKTXmlUtil::ReadCftResponse(file, &results, &usFolder), "ListOfMessagesNodes.Size() == 1");
    EXPECT_EQ(results.Size(), 0);
  }
  CATListValQKTCftResultMessage results;
  // For a truncated or missing file just the failure is checked, not its message id. The list is
  // shared by the calls below, so the final size check covers them together.
  EXPECT_TRUE(FAILED(QKTXmlUtil::ReadCftResponse("cft_truncated.xml", &results, &usFolder)));
  EXPECT_TRUE(FAILED(QKTXmlUtil::ReadCftResponse("cft_missing.xml", &results, &usFolder)));
  ExpectAssertion(QKTXmlUtil::ReadCftResponse("", &results, &usFolder), "usFileName != \"\"");
  ExpectAssertion(QKTXmlUtil::ReadCftResponse("cft_result.xml", nullptr, &usFolder), "pCftResultMessages != NULL");
  EXPECT_EQ(results.Size(), 0);
}

TEST_F(ResponseReaderTest, TransceiverResultsAreEqualByNonEmptyIdOnly) {
  QKTCftResultMessage ok, failed, otherCase, noId;
  ok.m_usId = "K1";
  ok.m_usResult = "OK";
  failed.m_usId = "K1";
  failed.m_usResult = "ERROR";
  otherCase.m_usId = "k1";
  EXPECT_TRUE(ok == failed);
  EXPECT_FALSE(ok != failed);
  EXPECT_FALSE(ok == otherCase);
  // An empty id equals nothing, not even itself, so equality is not reflexive for such entries.
  // Code that searches or removes by equality cannot find them.
  EXPECT_FALSE(noId == noId);
  EXPECT_TRUE(noId != noId);
  CATListValQKTCftResultMessage results;
  results.Append(noId);
  results.Append(ok);
  // The entry without an id sits at position 1 but is not found, giving 0. The entry "failed" is
  // found at position 2 because it shares the id "K1" with "ok", although their results differ.
  EXPECT_EQ(results.Locate(noId), 0);
  EXPECT_EQ(results.Locate(failed), 2);
}

// ---- Embedded-object lists ----

TEST_F(ResponseReaderTest, EmbeddedAttributesAreGroupedByObjectAttributeInOrderOfFirstAppearance) {
  StartLevel("ON");
  QKTEmbObjInfoList list;
  // Six pairs become four groups: Address collects Street, City and Street, with the repeated
  // attribute kept, and Contact collects Phone. The two pairs with an empty object name are not
  // merged and form one group each.
  for (const auto& pair : std::vector<std::pair<const char*, const char*>>{
           {"Address", "Street"}, {"Contact", "Phone"}, {"Address", "City"}, {"Address", "Street"}, {"", "x"}, {"", "y"}})
    ASSERT_TRUE(SUCCEEDED(list.AddInfo(pair.first, pair.second)));
  CATListValQKTEmbObjInfo infos;
  // The entry added here must be gone after GetInfoList: with it the size would be 5.
  infos.Append(QKTEmbObjInfo());
  ASSERT_TRUE(SUCCEEDED(list.GetInfoList(&infos)));
  ASSERT_EQ(infos.Size(), 4);
  EXPECT_EQ(infos[1].GetEmbObjName().StdString(), "Address");
  EXPECT_EQ(TSTTexts(infos[1].GetEmbObjAttrList()), (std::vector<std::string>{"Street", "City", "Street"}));
  EXPECT_EQ(infos[2].GetEmbObjName().StdString(), "Contact");
  EXPECT_EQ(TSTTexts(infos[2].GetEmbObjAttrList()), (std::vector<std::string>{"Phone"}));
  EXPECT_EQ(TSTTexts(infos[3].GetEmbObjAttrList()), (std::vector<std::string>{"x"}));
  EXPECT_EQ(TSTTexts(infos[4].GetEmbObjAttrList()), (std::vector<std::string>{"y"}));
  // As with transceiver results, an info with an empty name is unequal to itself, which agrees
  // with "x" and "y" ending up in separate groups.
  EXPECT_FALSE(infos[3] == infos[3]);
  ExpectAssertion(list.GetInfoList(nullptr), "pInfoList != NULL");

  // The trace lines are compared as a whole, so anything written by the earlier calls has to be
  // dropped first.
  Clear();
  list.Print();
  // Each group prints its index, then name and attribute count, then the numbered attributes. An
  // empty name leaves ":1", and two empty lines close the list.
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"QKTEmbObjInfoList::Print", "i:1", "Address:3", "1.:Street",
                                                    "2.:City", "3.:Street", "i:2", "Contact:1", "1.:Phone", "i:3",
                                                    ":1", "1.:x", "i:4", ":1", "1.:y", "", ""}));
  Clear();
  // An info that was never given attributes prints its name with count 0 and nothing after it.
  QKTEmbObjInfo bare;
  bare.SetEmbObjName("Address");
  bare.Print();
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"Address:0"}));
}

}  // namespace response_reader_tests
}  // namespace
