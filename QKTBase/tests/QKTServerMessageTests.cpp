// Server messages: QKTPdmMessage, the reading of "pdmMessages" from a response, their way to
// the information list, the fault messages and the other operations of QKTMessageUtil.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTError.h"
#include "QKTMessage.h"
#include "QKTMessageUtil.h"
#include "QKTPdmMessage.h"
#include "QKTProcessTest.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"

namespace {

// Turns a test's XML text into a document. The function returns a value, so failures are recorded
// with EXPECT and the XML is printed with them. It is meant for well-formed input; the malformed
// texts of BadResponsesFailCleanlyWithoutReachingTheList go to QKTMessageUtil as strings instead.
CATIDOMDocument_var Parse(const std::string& iXml) {
  CATIXMLDOMDocumentBuilder_var spBuilder;
  EXPECT_EQ(CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spBuilder), S_OK);
  CATListValCATUnicodeString None;
  CATIDOMDocument_var spDocument;
  EXPECT_EQ(spBuilder->ParseText(CATUnicodeString(iXml), spDocument, None, None), S_OK) << iXml;
  return spDocument;
}

// A plain copy of what a QKTPdmMessage returns, so a whole list can be compared with EXPECT_EQ. It
// also compares the stored type text.
struct ReadMessage {
  std::string text;
  QKTPdmMessageType type;
  std::string typeText;
  bool operator==(const ReadMessage& o) const { return text == o.text && type == o.type && typeText == o.typeText; }
};

// Copies the list in its order, so comparing the result checks the order of the messages too.
std::vector<ReadMessage> Read(const CATListValQKTPdmMessage& iList) {
  std::vector<ReadMessage> out;
  // The CATIA list counts from 1, so the loop includes Size().
  for (int i = 1; i <= iList.Size(); ++i) {
    CATUnicodeString usText;
    QKTPdmMessageType type = QKT_PDM_MESSAGE_TYPE_INVALID;
    EXPECT_EQ(iList[i].GetMessage(&usText, &type), S_OK);
    out.push_back({usText.StdString(), type, iList[i].GetTypeString().StdString()});
  }
  return out;
}

// Adds nothing to QKTProcessTest; it gives the tests below a suite name of their own.
class ServerMessageTest : public QKTProcessTest {};

// The information list as the application frame fills it from a response: each message through
// MessageFromPdm, a text already listed not listed again.
struct InfoList {
  std::vector<std::pair<std::string, std::string>> entries;  // kind, text
  // Reads the messages of one response and appends the new ones to entries. A failure of the
  // reader is handed back unchanged, and entries then stay as they were.
  HRESULT Add(const CATIDOMDocument_var& iDocument) {
    CATListValQKTPdmMessage Messages;
    HRESULT hr = QKTXmlUtil::GetMessagesFromPdm(iDocument, &Messages);
    if (FAILED(hr)) return hr;
    for (int i = 1; i <= Messages.Size(); ++i) {
      CATError* pMessage = QKTMessageUtil::MessageFromPdm(Messages[i]);
      // Stops at the first message that cannot be made. The entries added before it remain.
      if (!pMessage) return E_FAIL;
      CATErrorPoolAdopt(pMessage);
      // The kind is the class name of the message made, for example QKTWarning, not the type text
      // the server sent.
      std::pair<std::string, std::string> entry(pMessage->IsA(), pMessage->GetNLSMessage().StdString());
      bool listed = false;
      // Only the text decides about a duplicate. A warning and an error with the same text would
      // give one entry, with the kind of whichever came first.
      for (const auto& e : entries) listed = listed || e.second == entry.second;
      if (!listed) entries.push_back(entry);
    }
    return S_OK;
  }
};

}  // namespace

// A type text must match to the letter. Small letters, a trailing blank and an empty text all give
// the invalid type.
TEST(PdmMessage, TypeTextsAreComparedExactly) {
  struct Case {
    const char* typeText;
    QKTPdmMessageType type;
    // For an unknown type the server's own text is not kept: "warning" is stored as
    // QKT_PDM_MESSAGE_TYPE_INVALID, so it cannot be read back later.
    const char* storedTypeText;
  };
  const Case cases[] = {
      {"INFORMATION", QKT_PDM_MESSAGE_TYPE_INFORMATION, "INFORMATION"},
      {"WARNING", QKT_PDM_MESSAGE_TYPE_WARNING, "WARNING"},
      {"ERROR", QKT_PDM_MESSAGE_TYPE_ERROR, "ERROR"},
      {"warning", QKT_PDM_MESSAGE_TYPE_INVALID, "QKT_PDM_MESSAGE_TYPE_INVALID"},
      {"ERROR ", QKT_PDM_MESSAGE_TYPE_INVALID, "QKT_PDM_MESSAGE_TYPE_INVALID"},
      {"", QKT_PDM_MESSAGE_TYPE_INVALID, "QKT_PDM_MESSAGE_TYPE_INVALID"},
  };
  for (const Case& c : cases) {
    QKTPdmMessage message("text", c.typeText);
    CATUnicodeString usText;
    // Starts as ERROR, so in the other rows a type that GetMessage failed to write would be
    // noticed.
    QKTPdmMessageType type = QKT_PDM_MESSAGE_TYPE_ERROR;
    EXPECT_EQ(message.GetMessage(&usText, &type), S_OK);
    EXPECT_EQ(usText, CATUnicodeString("text"));
    EXPECT_EQ(type, c.type) << c.typeText;
    EXPECT_EQ(message.GetTypeString(), CATUnicodeString(c.storedTypeText)) << c.typeText;
  }
}

// Two messages are equal when both text and type agree. The comparison operators return 1 or 0,
// which is why they are compared with numbers.
TEST_F(ServerMessageTest, PdmMessageEqualityAndGetMessageChecks) {
  const QKTPdmMessage info("same", "INFORMATION"), warning("same", "WARNING"), other("other", "INFORMATION");
  EXPECT_EQ(info == QKTPdmMessage("same", "INFORMATION"), 1);
  EXPECT_EQ(info == warning, 0);
  EXPECT_EQ(info != warning, 1);
  EXPECT_EQ(info == other, 0);
  // Two invalid messages of different server type texts are equal: the kind counts, not the name.
  EXPECT_EQ(QKTPdmMessage("x", "a") == QKTPdmMessage("x", "b"), 1);
  // The copy must bring the type along: the text alone would not make it equal, as the comparison
  // of info with warning shows.
  QKTPdmMessage copy = warning;
  EXPECT_EQ(copy == warning, 1);

  CATUnicodeString usText;
  // The type output is optional and may be null. The text output is not: the call after this one
  // passes null for it and must fail.
  EXPECT_EQ(warning.GetMessage(&usText, nullptr), S_OK);
  EXPECT_EQ(usText, CATUnicodeString("same"));
  HRESULT hr = warning.GetMessage(nullptr, nullptr);
  EXPECT_LT(hr, 0);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
}

// Each row parses one response and compares the complete list afterwards, so surplus messages and
// a wrong order fail as well.
TEST_F(ServerMessageTest, ReaderTakesTheSinglePdmMessagesBlockInDocumentOrder) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<ReadMessage> expected;
  };
  // Stands first in every expected list, because the reader appends to the list it is given and
  // does not clear it.
  const ReadMessage earlier{"earlier", QKT_PDM_MESSAGE_TYPE_WARNING, "WARNING"};
  // An unknown or missing type does not drop a message; it arrives as invalid. A message without
  // text directly inside it is dropped, so <b>bold</b> gives nothing while a CDATA section counts
  // as text. With two pdmMessages blocks neither is read.
  const std::vector<Case> cases = {
      {"kinds and missing type",
       "<response>\n  <function name=\"f\"/>\n  <pdmMessages>\n"
       "    <pdmMessage type=\"ERROR\">a</pdmMessage>\n"
       "    <pdmMessage type=\"warning\">b</pdmMessage>\n"
       "    <pdmMessage>c</pdmMessage>\n"
       "  </pdmMessages>\n</response>",
       {earlier,
        {"a", QKT_PDM_MESSAGE_TYPE_ERROR, "ERROR"},
        {"b", QKT_PDM_MESSAGE_TYPE_INVALID, "QKT_PDM_MESSAGE_TYPE_INVALID"},
        {"c", QKT_PDM_MESSAGE_TYPE_INVALID, "QKT_PDM_MESSAGE_TYPE_INVALID"}}},
      {"empty and element-only messages skipped, CDATA read, block nested anywhere",
       "<r><x><pdmMessages><pdmMessage type=\"INFORMATION\"></pdmMessage>"
       "<pdmMessage type=\"INFORMATION\"><b>bold</b></pdmMessage>"
       "<pdmMessage type=\"INFORMATION\"><![CDATA[1 < 2 & more]]></pdmMessage>"
       "<other type=\"ERROR\">not a message</other></pdmMessages></x></r>",
       {earlier, {"1 < 2 & more", QKT_PDM_MESSAGE_TYPE_INFORMATION, "INFORMATION"}}},
      {"two blocks give no message",
       "<r><pdmMessages><pdmMessage type=\"ERROR\">a</pdmMessage></pdmMessages>"
       "<f><pdmMessages><pdmMessage type=\"ERROR\">b</pdmMessage></pdmMessages></f></r>",
       {earlier}},
      {"no block", "<r><function/></r>", {earlier}},
      {"empty block", "<r><pdmMessages/></r>", {earlier}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CATListValQKTPdmMessage Messages;
    Messages.Append(QKTPdmMessage("earlier", "WARNING"));  // messages of an earlier response stay
    // The call succeeds in all rows, also without a block or with two of them. The return value
    // does not tell a caller whether messages were found.
    EXPECT_EQ(QKTXmlUtil::GetMessagesFromPdm(Parse(c.xml), &Messages), S_OK);
    EXPECT_EQ(Read(Messages), c.expected);
  }
}

// The two arguments are checked in different ways: a null document is reported as a missing
// interface, a null list as a broken precondition.
TEST_F(ServerMessageTest, ReaderChecksItsArguments) {
  CATListValQKTPdmMessage Messages;
  HRESULT hr = QKTXmlUtil::GetMessagesFromPdm(CATIDOMDocument_var(), &Messages);
  EXPECT_THAT(hr, FailsWithMessageId("NoInterfaceERR_1002"));
  hr = QKTXmlUtil::GetMessagesFromPdm(Parse("<r/>"), nullptr);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
  // The first call had a valid list but no document, and must have left that list empty.
  EXPECT_EQ(Messages.Size(), 0);
}

// Follows a response the whole way: the string is parsed, handed to the frame, read by InfoList
// and turned into message objects.
TEST_F(ServerMessageTest, ResponseMessagesReachTheInformationListInOrder) {
  TSTFrameScope frame;
  InfoList list;
  // The hook is static but refers to the local list, so it may be called only while list exists.
  // Its result becomes the frame's answer to the call.
  TSTGlobalOnFrame::s_OnAddMessagesFromPdm = [&list](const CATIDOMDocument_var& d) { return list.Add(d); };
  // Four messages, of which the last repeats the second. The repeat must not give a fourth entry.
  CATUnicodeString usResponse(
      "<response><pdmMessages>"
      "<pdmMessage type=\"INFORMATION\">Item created</pdmMessage>"
      "<pdmMessage type=\"WARNING\">Item is locked</pdmMessage>"
      "<pdmMessage type=\"ERROR\">No access</pdmMessage>"
      "<pdmMessage type=\"WARNING\">Item is locked</pdmMessage>"
      "</pdmMessages></response>");
  ASSERT_EQ(QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usResponse), S_OK);
  // The frame is called once for the whole response, not once per message.
  ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), 1u);
  EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].operation, "AddMessagesFromPdmToInfoListDialog");
  ASSERT_EQ(list.entries.size(), 3u);
  // INFORMATION, WARNING and ERROR become the three message classes. The text is searched for and
  // not compared, so the catalog may put words around it.
  EXPECT_EQ(list.entries[0].first, "QKTInformation");
  EXPECT_NE(list.entries[0].second.find("Item created"), std::string::npos);
  EXPECT_EQ(list.entries[1].first, "QKTWarning");
  EXPECT_NE(list.entries[1].second.find("Item is locked"), std::string::npos);
  EXPECT_EQ(list.entries[2].first, "QKTError");
  EXPECT_NE(list.entries[2].second.find("No access"), std::string::npos);
}

// Empty, null and malformed responses must fail before the frame is called, which the check on
// s_Entries after the loop confirms.
TEST_F(ServerMessageTest, BadResponsesFailCleanlyWithoutReachingTheList) {
  TSTFrameScope frame;
  CATUnicodeString usEmpty;
  HRESULT hr = QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usEmpty);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
  ASSERT_NE(CATError::CATGetLastError(hr), nullptr);
  // The error names the exact condition that was broken, so an empty response can be told from
  // other failed preconditions.
  EXPECT_EQ(CATError::CATGetLastError(hr)->GetNLSParameters()[0], CATUnicodeString("*pusXmlResponseString != \"\""));
  EXPECT_LT(QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(nullptr), 0);
  // An unclosed element, text without markup and a mismatched end tag. The last one looks complete
  // and fails only because the names differ.
  for (const char* bad : {"<response><pdmMessages><pdmMessage>", "not xml at all", "<a></b>"}) {
    CATUnicodeString usBad(bad);
    hr = QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usBad);
    EXPECT_LT(hr, 0) << bad;
    // A failure must come with an error object that can be looked up by its HRESULT, not as a bare
    // code.
    EXPECT_NE(CATError::CATGetLastError(hr), nullptr) << bad;
  }
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
  // A failure of the information list is handed back.
  TSTGlobalOnFrame::s_Result = E_FAIL;
  // This response is well-formed and holds no messages, so the failure can come only from the
  // result the frame was told to return.
  CATUnicodeString usGood("<r/>");
  EXPECT_LT(QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usGood), 0);
}

// No TSTFrameScope is created here, unlike in the tests above. The response itself is valid, so
// the missing frame is what makes the call fail, and it does so as a broken precondition.
TEST_F(ServerMessageTest, WithoutApplicationFrameListingFails) {
  CATUnicodeString usGood("<r><pdmMessages><pdmMessage type=\"ERROR\">x</pdmMessage></pdmMessages></r>");
  HRESULT hr = QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usGood);
  EXPECT_LT(hr, 0);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
}

// Covers the detail text, the fallback to the fault and the report to the frame, which the last
// argument switches on.
TEST_F(ServerMessageTest, XmlResponseErrorCleansTheDetailAndReportsUnlessTimeout) {
  TSTFrameScope frame;
  CATError* pError = QKTMessageUtil::XmlResponseError(
      "", "SOME_FAULT", "<qmex:detail><string>first &lt;line&gt;@EOL@second &amp; last</string></qmex:detail>", 1);
  ASSERT_NE(pError, nullptr);
  CATErrorPoolAdopt(pError);
  ASSERT_EQ(pError->GetNLSParameters().size(), 1u);
  // Traced from the detail above: the surrounding tags are removed, @EOL@ becomes a line break,
  // and &lt;, &gt; and &amp; become characters. One parameter remains.
  EXPECT_EQ(pError->GetNLSParameters()[0], CATUnicodeString("first <line>\nsecond & last"));
  ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), 1u);
  EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].operation, "AddSoapResponseErrorInfo");
  // The frame receives the finished message text, not the raw detail.
  EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].text, pError->GetNLSMessage().StdString());

  // Without detail: the catalog text of the fault when there is one, else the fault itself.
  pError = QKTMessageUtil::XmlResponseError("", "Warning", "<qmex:detail></qmex:detail>", 0);
  ASSERT_NE(pError, nullptr);
  CATErrorPoolAdopt(pError);
  EXPECT_EQ(pError->GetNLSParameters()[0], CATUnicodeString("Warning"));
  // Here reporting is switched on, but the time-out is left out of it, so the count checked below
  // stays at 1.
  pError = QKTMessageUtil::XmlResponseError("", "SESSION_TIMEOUT", "", 1);
  ASSERT_NE(pError, nullptr);
  CATErrorPoolAdopt(pError);
  EXPECT_EQ(pError->GetNLSParameters()[0], CATUnicodeString("SESSION_TIMEOUT"));
  EXPECT_EQ(TSTGlobalOnFrame::s_Entries.size(), 1u);  // neither flag 0 nor the time-out reported

  // A report that fails loses the message.
  TSTGlobalOnFrame::s_Result = E_FAIL;
  // A caller must be ready for null: when the frame refuses the report, the message is not
  // returned either. InvokeError behaves the same.
  EXPECT_EQ(QKTMessageUtil::XmlResponseError("", "SOME_FAULT", "", 1), nullptr);
  EXPECT_EQ(QKTMessageUtil::InvokeError("C", "m", "", "SOME_FAULT", "", 1), nullptr);
}

// The PDM's refusal is told by the cause the message carries, also in a copy of it: not by its
// message id, which another message may share.
TEST_F(ServerMessageTest, ThePdmsRefusalIsToldByTheCauseItsMessageCarries) {
  TSTFrameScope frame;
  // The last argument is 0, so the frame is not involved and the test sees just the message
  // itself.
  CATError* pRefusal = QKTMessageUtil::XmlResponseError("", "SOME_FAULT", "", 0);
  ASSERT_NE(pRefusal, nullptr);
  CATErrorPoolAdopt(pRefusal);
  EXPECT_TRUE(QKTMessageUtil::IsPdmRefusal(pRefusal));
  CATError* pCopy = pRefusal->CloneSelf();
  ASSERT_NE(pCopy, nullptr);
  CATErrorPoolAdopt(pCopy);
  EXPECT_TRUE(QKTMessageUtil::IsPdmRefusal(pCopy));
  // Has the id of the refusal but was made directly, without a cause. If the check went by the id,
  // this one would pass as a refusal.
  QKTError* pSameId = new QKTError("QKTMessageUtil.XmlResponse_1004", "QKTUserMessages");
  CATErrorPoolAdopt(pSameId);
  EXPECT_FALSE(QKTMessageUtil::IsPdmRefusal(pSameId));
  // An expired session is not a refusal, although it too ends a request. Null is accepted and
  // gives false.
  CATError* pTimeout = QKTMessageUtil::TimeoutInformation();
  ASSERT_NE(pTimeout, nullptr);
  CATErrorPoolAdopt(pTimeout);
  EXPECT_FALSE(QKTMessageUtil::IsPdmRefusal(pTimeout));
  EXPECT_FALSE(QKTMessageUtil::IsPdmRefusal(nullptr));
}

// Each message that code chooses a path by carries its cause, also in a copy and on the failure
// it is attached to. A message of the same id made without the cause does not have it, and one
// of another id made with it does: the path follows the cause, not the message's id or text.
TEST_F(ServerMessageTest, TheMessagesCodeChoosesAPathByCarryTheirCause) {
  TSTFrameScope frame;
  // One file name, so that FileDownloadError has something to list.
  CATListValCATUnicodeString Files;
  Files.Append("a.CATPart");
  struct Row {
    const char* name;
    CATError* made;
    QKTMessage::Cause cause;
  };
  // All messages are made here, before the loop starts. The cancelled load and the cancelled
  // update share one cause, so a cause may stand for several messages and does not identify a
  // single one.
  const std::vector<Row> rows = {
      {"the PDM's refusal", QKTMessageUtil::XmlResponseError("", "SOME_FAULT", "", 0), QKTMessage::kCausePdmRefused},
      {"a lost answer", QKTMessageUtil::NoAnswerFromPdmError("Promote", "reset"), QKTMessage::kCauseAnswerLost},
      {"an expired session", QKTMessageUtil::TimeoutInformation(), QKTMessage::kCauseSessionExpired},
      {"a cancelled load", QKTMessageUtil::LoadStructureCancelledInformation(), QKTMessage::kCauseCancelledByUser},
      {"a cancelled update", QKTMessageUtil::UpdatePdmCancelledInformation(), QKTMessage::kCauseCancelledByUser},
      {"the maximum expansion level", QKTMessageUtil::MaxExpansionLevelReached(3),
       QKTMessage::kCauseMaxExpansionLevel},
      {"an update not completed", QKTMessageUtil::UpdatePdmCouldNotBeCompletedError(),
       QKTMessage::kCauseUpdateNotCompleted},
      {"files not downloaded", QKTMessageUtil::FileDownloadError(Files), QKTMessage::kCauseFilesNotDownloaded},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(row.made, nullptr);
    // The copy is taken before the message is attached to a failure, so it shows that cloning
    // alone carries the cause over.
    CATError* pCopy = row.made->CloneSelf();
    // Attaches the message to an HRESULT, from which FailedWithCause finds it again. Unlike the
    // other errors in this test, row.made is not given to the pool by the test.
    const HRESULT hr = CATError::GetReturn(2, row.made, nullptr, __FILE__, __LINE__);
    EXPECT_TRUE(QKTMessageUtil::HasCause(row.made, row.cause));
    EXPECT_TRUE(QKTMessageUtil::FailedWithCause(hr, row.cause));
    // Asking for kCauseNotSaid must not match a message that does have a cause.
    EXPECT_FALSE(QKTMessageUtil::FailedWithCause(hr, QKTMessage::kCauseNotSaid));
    ASSERT_NE(pCopy, nullptr);
    CATErrorPoolAdopt(pCopy);
    EXPECT_TRUE(QKTMessageUtil::HasCause(pCopy, row.cause));
    // The same id without the cause must not match, which shows that HasCause does not look at the
    // id.
    QKTError* pSameId = new QKTError(row.made->GetMsgId(), "QKTUserMessages");
    CATErrorPoolAdopt(pSameId);
    EXPECT_FALSE(QKTMessageUtil::HasCause(pSameId, row.cause));
    QKTError* pOtherId = new QKTError("QKTMessageUtil.LogoutFailed_1024", "QKTUserMessages");
    // The reverse case: a message of an unrelated id matches as soon as the cause is set on it.
    pOtherId->SetCause(row.cause);
    CATErrorPoolAdopt(pOtherId);
    EXPECT_TRUE(QKTMessageUtil::HasCause(pOtherId, row.cause));
  }
  EXPECT_FALSE(QKTMessageUtil::HasCause(nullptr, QKTMessage::kCauseAnswerLost));
  // A bare E_FAIL has no message attached and so no cause. Both queries answer false instead of
  // failing.
  EXPECT_FALSE(QKTMessageUtil::FailedWithCause(E_FAIL, QKTMessage::kCauseAnswerLost));
}

// Differs from XmlResponseError in how it treats the detail, but follows the same rules for
// reporting to the frame.
TEST_F(ServerMessageTest, InvokeErrorAppendsTheDetailAsItCame) {
  TSTFrameScope frame;
  CATError* pError = QKTMessageUtil::InvokeError("Part", "promote", "", "Information", "<string>a@EOL@b</string>", 0);
  ASSERT_NE(pError, nullptr);
  CATErrorPoolAdopt(pError);
  const std::vector<CATUnicodeString>& params = pError->GetNLSParameters();
  // Fatal, because the next line reads the third parameter.
  ASSERT_EQ(params.size(), 3u);
  // The third parameter is the fault, a colon and the detail. @EOL@ becomes a line break here too,
  // but the <string> tags stay, while XmlResponseError removes them.
  EXPECT_EQ(params[2], CATUnicodeString("Information: <string>a\nb</string>"));
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
  // Reporting is switched on with 1, yet the time-out must not reach the list.
  pError = QKTMessageUtil::InvokeError("Part", "promote", "", "SESSION_TIMEOUT", "", 1);
  ASSERT_NE(pError, nullptr);
  CATErrorPoolAdopt(pError);
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
  // The same call with another fault is reported, so the silence before came from the time-out and
  // not from the flag.
  pError = QKTMessageUtil::InvokeError("Part", "promote", "", "LOCKED", "", 1);
  ASSERT_NE(pError, nullptr);
  CATErrorPoolAdopt(pError);
  ASSERT_EQ(TSTGlobalOnFrame::s_Entries.size(), 1u);
  EXPECT_EQ(TSTGlobalOnFrame::s_Entries[0].operation, "AddSoapResponseErrorInfo");
}

TEST_F(ServerMessageTest, TimeoutInformationMarksTheExpiredSession) {
  CATError* pError = QKTMessageUtil::TimeoutInformation();
  ASSERT_NE(pError, nullptr);
  CATErrorPoolAdopt(pError);
  // The class is checked with a fatal assertion first, because the static_cast below does no check
  // of its own.
  ASSERT_EQ(pError->IsAKindOf("QKTMessage"), 1);
  CATUnicodeString usInformation;
  static_cast<QKTMessage*>(pError)->GetInformation(&usInformation);
  // The information is the same text that arrives as the fault of an expired session,
  // SESSION_TIMEOUT.
  EXPECT_EQ(usInformation, CATUnicodeString("SESSION_TIMEOUT"));
}

TEST_F(ServerMessageTest, ErrorHasMessageIdComparesTheWholeId) {
  // An HRESULT without a message attached matches no id and gives 0.
  EXPECT_EQ(QKTMessageUtil::ErrorHasMessageId(E_FAIL, "QKTMessageUtil.LoginFailed_1003"), 0);
  HRESULT hr = CATError::GetReturn(2, QKTMessageUtil::LoginFailedError(), nullptr, __FILE__, __LINE__);
  EXPECT_EQ(QKTMessageUtil::ErrorHasMessageId(hr, "QKTMessageUtil.LoginFailed_1003"), 1);
  // "LoginFailed_100" is the beginning of the real id, so a comparison of prefixes would wrongly
  // match. The next line does the same for upper and lower case.
  EXPECT_EQ(QKTMessageUtil::ErrorHasMessageId(hr, "QKTMessageUtil.LoginFailed_100"), 0);
  EXPECT_EQ(QKTMessageUtil::ErrorHasMessageId(hr, "qktmessageutil.loginfailed_1003"), 0);
}

// Checks the joined list through the first parameter of FileDownloadError, at the limit of 21
// names and on both sides of it.
TEST_F(ServerMessageTest, ListsAreJoinedWithAtMostTwentyOneNames) {
  struct Case {
    int count;
    int shown;
    const char* ending;
  };
  // Names are separated by a comma, a blank and a line break. At 20 the last name ends with a line
  // break alone. At 21 the dots follow on their own line. At 30 the names stop at n21, which keeps
  // its comma because more names would follow.
  const Case cases[] = {{0, 0, ""}, {1, 1, "n1\n"}, {20, 20, "n20\n"}, {21, 21, "n21\n...\n"}, {30, 21, "n21, \n...\n"}};
  for (const Case& c : cases) {
    CATListValCATUnicodeString Names;
    std::string expected;
    for (int i = 1; i <= c.count; ++i) Names.Append(CATUnicodeString("n" + std::to_string(i)));
    // Writes the names before the last shown one, and the row's ending supplies the rest. For 30
    // names this gives n1 to n20, then "n21, \n...\n". For 0 names the loop does not run and the
    // expected text is empty.
    for (int i = 1; i < c.shown; ++i) expected += "n" + std::to_string(i) + ", \n";
    expected += c.ending;
    CATError* pError = QKTMessageUtil::FileDownloadError(Names);
    ASSERT_NE(pError, nullptr);
    CATErrorPoolAdopt(pError);
    EXPECT_EQ(pError->GetNLSParameters()[0].StdString(), expected) << c.count;
  }
}

TEST_F(ServerMessageTest, ConfirmPdmUpdateTextListsObjectsAndRule) {
  // Filled beforehand, so the first call shows that the old text is replaced even when there is
  // nothing to list.
  CATUnicodeString usText("old");
  // Without objects the text is empty although a rule is given: the rule is mentioned only along
  // with objects.
  EXPECT_EQ(QKTMessageUtil::BuildConfirmPdmUpdateMsg(CATListValCATUnicodeString(), "rule", &usText), S_OK);
  EXPECT_EQ(usText, CATUnicodeString(""));
  CATListValCATUnicodeString Objects = {"A", "B"};
  const std::string willBeCreated = "These PDM objects will be created:";
  EXPECT_EQ(QKTMessageUtil::BuildConfirmPdmUpdateMsg(Objects, "", &usText), S_OK);
  // The list uses the same joining as above: "A, \nB\n" and then one more line break to close the
  // block.
  EXPECT_EQ(usText.StdString(), "\n\n" + willBeCreated + "\n\nA, \nB\n\n");
  // The rule is appended to the block of the previous call after two more line breaks. That text
  // does not appear twice, because the output is written anew.
  EXPECT_EQ(QKTMessageUtil::BuildConfirmPdmUpdateMsg(Objects, "PN-####", &usText), S_OK);
  EXPECT_EQ(usText.StdString(),
            "\n\n" + willBeCreated + "\n\nA, \nB\n\n\n\nNames are given by the rule: PN-####");
  EXPECT_THAT(QKTMessageUtil::BuildConfirmPdmUpdateMsg(Objects, "", nullptr), FailsWithMessageId("AssertionFailedERR_1003"));
}

// These factories return null instead of a message when the nodes they need are missing, so their
// callers have to check the result.
TEST_F(ServerMessageTest, FactoriesNeedingNodesGiveNullWithoutThem) {
  EXPECT_EQ(QKTMessageUtil::NecessaryInternalAttributeMissingError(QKTIPdmNode_var(), "a"), nullptr);
  EXPECT_EQ(QKTMessageUtil::CreatedPdmRelation(QKTIPdmRelNode_var(), QKTIPdmObjNode_var(), QKTIPdmObjNode_var()),
            nullptr);
  CATListValCATBaseUnknown_var NotProducts;
  // A bare CATBaseUnknown makes the list non-empty without giving it a product, so the null result
  // comes from the kind of object and not from an empty list.
  NotProducts.Append(CATBaseUnknown_var(new CATBaseUnknown()));
  // The list's smart pointer holds a reference of its own. This gives back the one from new, so
  // the object goes away with the list.
  NotProducts[1]->Release();
  EXPECT_EQ(QKTMessageUtil::NoBomChildNodesAllowed("a", "b", NotProducts), nullptr);
}
