// Message boxes and confirmations (QKTPromptUtil) and the prompting catch, against the
// headless dialog driver: what each box showed, how answers are translated, which errors
// reach the user.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialog.h"
#include "CATDialogDriver.h"
#include "CATError.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDiagTestSupport.h"
#include "QKTMessageUtil.h"
#include "QKTPromptUtil.h"
#include "QKTWarning.h"
#include "TSTGlobalOnFrame.h"

namespace {

// Boxes are scripted: a box without a queued answer fails the test.
class PromptTest : public qkt_diag_test::DiagFixture {
 protected:
  // The base fixture comes up first and the application frame last, and TearDown takes them down
  // the other way round. Strict mode is on before the frame exists, so boxes raised from then on
  // must be scripted.
  void SetUp() override {
    DiagFixture::SetUp();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
    m_pFrame = std::make_unique<TSTFrameScope>();
  }
  // Both expectations read the driver's record, so they stand before Reset. The frame is dropped
  // before the base TearDown runs. A test that queues more answers than it shows boxes fails here,
  // not at the line that queued them.
  void TearDown() override {
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty()) << "unexpected message box";
    EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0) << "a scripted answer was not used";
    CATDialogDriver::Reset();
    m_pFrame.reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    DiagFixture::TearDown();
  }
  // The one box shown since the last call.
  CATDialogDriver::Box OnlyBox() {
    // Fatal assertions need a void function, so a wrong count is recorded with EXPECT and the test
    // goes on. That is why an empty list is answered with a default Box instead of calling back()
    // on it.
    const std::vector<CATDialogDriver::Box>& boxes = CATDialogDriver::GetShownBoxes();
    EXPECT_EQ(boxes.size(), m_seen + 1);
    // The mark moves to the real size even after a mismatch, so one surplus box does not also fail
    // the next call.
    m_seen = boxes.size();
    return boxes.empty() ? CATDialogDriver::Box{} : boxes.back();
  }
  // Counts the boxes shown since the mark and moves the mark. With 3 boxes shown and m_seen at 1
  // it returns 2, and a second call returns 0. OnlyBox shares the mark, so a box counted by one is
  // not seen again by the other.
  size_t NewBoxes() {
    size_t n = CATDialogDriver::GetShownBoxes().size() - m_seen;
    m_seen = CATDialogDriver::GetShownBoxes().size();
    return n;
  }
  // Held by pointer because the frame must be made after the base SetUp and destroyed before the
  // base TearDown, which a plain member could not do.
  std::unique_ptr<TSTFrameScope> m_pFrame;
  // Number of shown boxes already looked at by OnlyBox or NewBoxes. googletest builds a new
  // fixture for each test, so it starts at 0 and relies on the driver's list being empty then as
  // well.
  size_t m_seen = 0;
};

// Builds numbered names counted from 1: Names(2, "o") gives o1 and o2, and Names(0) gives an empty
// list, which the tests use for "no relations" or "no objects".
CATListValCATUnicodeString Names(int iCount, const char* iPrefix = "n") {
  CATListValCATUnicodeString names;
  for (int i = 1; i <= iCount; ++i) names.Append(CATUnicodeString(iPrefix + std::to_string(i)));
  return names;
}

}  // namespace

// Runs one table row per kind of box and compares style, title and message exactly. The texts come
// partly from the arguments and partly from the message catalog, so a changed catalog text fails
// here too.
TEST_F(PromptTest, BoxesShowTheirTextsAndStylesOnTheDocumentWindow) {
  struct Case {
    const char* what;
    std::function<void()> show;
    unsigned long style;
    std::string title;
    std::string message;
  };
  // Targets for the calls that need an output pointer. The rows capture them by reference and
  // their values are not checked here; AnswersAreTranslatedPerOperation does that.
  int answer = 0;
  QKTPromptResult result = QKT_PROMPT_RESULT_NONE;
  // PromptMessage takes catalog keys, not texts: message, style, title, extra line. The extra text
  // goes on a line of its own, as in "Delete\nPDM response", and a key without a text, NoSuchKey,
  // adds no line. With an empty title key the message text also becomes the title, as the row with
  // style 7 shows.
  const std::vector<Case> cases = {
      {"yes/no with extra", [] { QKTPromptUtil::ConfirmBoxYesNo("T", "M", "X"); }, 0x2800200, "T", "M\nX"},
      {"yes/no without extra", [] { QKTPromptUtil::ConfirmBoxYesNo("T", "M", ""); }, 0x2800200, "T", "M"},
      {"OK", [] { QKTPromptUtil::ConfirmBoxOK("T", "M"); }, 0x2100000, "T", "M"},
      {"delete item", [&] { QKTPromptUtil::ConfirmDeleteItem("Bolt", &answer, FALSE); }, 0x2800200, "Delete",
       "Do you really want to delete \"Bolt\"?"},
      // Without a PDM session no attribute switches the BOM part structure off.
      {"delete item with files", [&] { QKTPromptUtil::ConfirmDeleteItem("Bolt", &answer, TRUE); }, 0x2800200, "Delete",
       "Do you really want to delete \"Bolt\"?\n\nThe CATIA files related to it will be deleted as well."},
      {"delete relation", [&] { QKTPromptUtil::ConfirmDeleteRelation("R1", &answer); }, 0x2800200,
       "Delete relation R1", "Do you really want to delete the relation \"R1\"?"},
      {"delete objects", [&] { QKTPromptUtil::ConfirmDeleteList(Names(0), Names(2, "o"), &answer, FALSE); }, 0x2800200,
       "Delete objects", "Do you really want to delete:\no1\no2"},
      {"delete relations", [&] { QKTPromptUtil::ConfirmDeleteList(Names(1, "r"), Names(0), &answer, FALSE); },
       0x2800200, "Delete relations", "Do you really want to delete:\nr1"},
      {"delete both, relations first",
       [&] { QKTPromptUtil::ConfirmDeleteList(Names(1, "r"), Names(1, "o"), &answer, FALSE); }, 0x2800200,
       "Delete relations and objects", "Do you really want to delete:\nr1\no1"},
      {"action on objects",
       [&] { QKTPromptUtil::ConfirmActionOnObjectList("ConfirmDeleteObjListTitle", "ConfirmDeleteListMessage", Names(1), &answer); },
       0x2800200, "Delete objects", "Do you really want to delete:\nn1"},
      {"prompt yes/no", [] { QKTPromptUtil::PromptMessage("ConfirmDeleteItemTitle", QKT_PROMPT_STYLE_YES_NO, "PdmResponse", ""); },
       0x2800200, "PDM response", "Delete"},
      {"prompt style 7, no title key",
       [] { QKTPromptUtil::PromptMessage("ConfirmDeleteItemTitle", static_cast<QKTPromptStyle>(7), "", "PdmResponse"); },
       0x4100200, "Delete", "Delete\nPDM response"},
      {"prompt yes/no/cancel",
       [] { QKTPromptUtil::PromptMessage("PdmResponse", QKT_PROMPT_STYLE_YES_NO_CANCEL, "", "NoSuchKey"); }, 0x3000200,
       "PDM response", "PDM response"},
      {"yes/no/cancel", [&] { QKTPromptUtil::ConfirmBoxYesNoCancel("T", "M", &result, "X"); }, 0x3000200, "T", "M\nX"},
      {"response value in catalog", [] { QKTPromptUtil::PromptPdmResponseReturnValue("ConfirmDeleteItemTitle"); },
       0x100200, "PDM response", "Delete"},
      {"response value not in catalog", [] { QKTPromptUtil::PromptPdmResponseReturnValue("Saved 3 items"); }, 0x100200,
       "PDM response", "Saved 3 items"},
  };
  // The frame made in SetUp supplies this window. The assertion is fatal because the loop
  // dereferences the pointer in every row.
  CATDialog* pDocument = CATApplicationFrame::GetFrame()->GetApplicationDocument();
  ASSERT_NE(pDocument, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // OK is queued for the yes/no boxes as well, since this test looks at what a box shows and not
    // at what its answer means. Without a queued answer strict mode would fail the row.
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    c.show();
    CATDialogDriver::Box box = OnlyBox();
    EXPECT_EQ(box.style, c.style);
    EXPECT_EQ(box.title.StdString(), c.title);
    EXPECT_EQ(box.message.StdString(), c.message);
    // The box hangs below the document window until the event ends.
    EXPECT_EQ(pDocument->GetChildCount(), 1);
    // Ending the event removes the box from the document window. Without this step the second row
    // would count 2 children instead of 1.
    CATDialogDriver::EndEvent();
    EXPECT_EQ(pDocument->GetChildCount(), 0);
  }
}

// The box of a PDM response code shows the code's text and carries a name a session script
// answers it by; a code without text shows itself.
TEST_F(PromptTest, APdmResponseCodeShowsItsTextInABoxAnsweredByItsName) {
  // The first code has a text in the catalog and the second, "3", has none, so the two rows cover
  // the lookup and the fallback to the code itself.
  const struct {
    const char* code;
    const char* message;
  } rows[] = {{"NO_OBJECTS_FOUND", "The PDM system found no matching object."}, {"3", "3"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    // This answer is queued together with a box id, unlike the answers in the table test above.
    // The scripted flag and the id are then checked on the box that was shown.
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, "PdmResponse");
    EXPECT_EQ(QKTPromptUtil::PromptPdmResponseReturnValue(row.code), S_OK);
    const CATDialogDriver::Box box = OnlyBox();
    EXPECT_TRUE(box.scripted);
    EXPECT_EQ(box.id.StdString(), "PdmResponse");
    EXPECT_EQ(box.title.StdString(), "PDM response");
    EXPECT_EQ(box.message.StdString(), row.message);
    CATDialogDriver::EndEvent();
  }
}

// Sends every answer code through five operations, because each reports the same click in its own
// way: a boolean, an HRESULT, a returned enum value, an enum output or the raw code. One answer is
// queued directly before each call, so a call that shows no box leaves its answer over and upsets
// the calls after it.
TEST_F(PromptTest, AnswersAreTranslatedPerOperation) {
  struct Case {
    int code;
    CATBoolean yesNo;
    bool okSucceeds;
    QKTPromptResult prompt;
    QKTPromptResult yesNoCancel;
  };
  // OK is where the two enum columns differ: PromptMessage returns QKT_PROMPT_RESULT_OK, while
  // ConfirmBoxYesNoCancel gives NONE for it. The 9 stands for a code outside the four named ones
  // and must end as FALSE, a failure and NONE.
  const Case cases[] = {
      {CATDlgNfyAnswerOK, FALSE, true, QKT_PROMPT_RESULT_OK, QKT_PROMPT_RESULT_NONE},
      {CATDlgNfyAnswerCancel, FALSE, false, QKT_PROMPT_RESULT_CANCEL, QKT_PROMPT_RESULT_CANCEL},
      {CATDlgNfyAnswerYes, TRUE, false, QKT_PROMPT_RESULT_YES, QKT_PROMPT_RESULT_YES},
      {CATDlgNfyAnswerNo, FALSE, false, QKT_PROMPT_RESULT_NO, QKT_PROMPT_RESULT_NO},
      {9, FALSE, false, QKT_PROMPT_RESULT_NONE, QKT_PROMPT_RESULT_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CATDialogDriver::QueueAnswer(c.code);
    EXPECT_EQ(QKTPromptUtil::ConfirmBoxYesNo("T", "M", ""), c.yesNo);
    CATDialogDriver::QueueAnswer(c.code);
    // ConfirmBoxOK tells its answer through the HRESULT: OK succeeds and the other codes fail, Yes
    // included.
    EXPECT_EQ(SUCCEEDED(QKTPromptUtil::ConfirmBoxOK("T", "M")), c.okSucceeds);
    CATDialogDriver::QueueAnswer(c.code);
    EXPECT_EQ(QKTPromptUtil::PromptMessage("PdmResponse", QKT_PROMPT_STYLE_YES_NO_CANCEL, "", ""), c.prompt);
    // Preset to a value that no row expects in its yesNoCancel column, so an output left unwritten
    // is noticed.
    QKTPromptResult result = QKT_PROMPT_RESULT_OK;
    CATDialogDriver::QueueAnswer(c.code);
    // The return value is S_OK for Cancel and for the unknown code too. A caller must therefore
    // read the result and cannot take success as consent.
    EXPECT_EQ(QKTPromptUtil::ConfirmBoxYesNoCancel("T", "M", &result, ""), S_OK);
    EXPECT_EQ(result, c.yesNoCancel);
    // The deletion confirmations hand the raw code on.
    int answer = 0;
    CATDialogDriver::QueueAnswer(c.code);
    // No translation happens here: even 9 arrives in answer unchanged and the call still returns
    // S_OK, so callers compare with the CATDlgNfyAnswer codes themselves.
    EXPECT_EQ(QKTPromptUtil::ConfirmDeleteRelation("R", &answer), S_OK);
    EXPECT_EQ(answer, c.code);
  }
}

// No answer is queued in this test, so a box shown by any of the calls would also be reported by
// strict mode.
TEST_F(PromptTest, NothingIsAskedWhenThereIsNothingToAskOrNoWhereToAnswer) {
  // An arbitrary mark: it must still be 42 after the calls with empty lists, which shows that they
  // leave the output alone.
  int answer = 42;
  // Two empty lists count as success with nothing to confirm. A caller that gets S_OK may thus
  // find its answer variable unwritten and has to initialise it.
  EXPECT_EQ(QKTPromptUtil::ConfirmDeleteList(Names(0), Names(0), &answer, TRUE), S_OK);
  EXPECT_EQ(answer, 42);
  // The same situation is a failure here, in contrast to ConfirmDeleteList.
  HRESULT hr = QKTPromptUtil::ConfirmActionOnObjectList("ConfirmDeleteObjListTitle", "ConfirmDeleteListMessage",
                                                        Names(0), &answer);
  EXPECT_LT(hr, 0);
  EXPECT_EQ(answer, 42);
  // An empty message key gives NONE although a title key is passed.
  EXPECT_EQ(QKTPromptUtil::PromptMessage("", QKT_PROMPT_STYLE_OK, "PdmResponse", ""), QKT_PROMPT_RESULT_NONE);
  struct Case {
    const char* what;
    std::function<HRESULT()> call;
  };
  // For each row, what is the text of the condition the call must report as broken. The other
  // arguments would give the call something to ask, so the null output pointer is what stops it.
  const std::vector<Case> nullOut = {
      {"pResult != NULL", [] { return QKTPromptUtil::ConfirmDeleteItem("x", nullptr, FALSE); }},
      {"pResult != NULL", [] { return QKTPromptUtil::ConfirmDeleteRelation("x", nullptr); }},
      {"pResult != NULL", [] { return QKTPromptUtil::ConfirmDeleteList(Names(1), Names(0), nullptr, FALSE); }},
      {"pResult != NULL", [] { return QKTPromptUtil::ConfirmActionOnObjectList("a", "b", Names(1), nullptr); }},
      {"pPromptResult != NULL", [] { return QKTPromptUtil::ConfirmBoxYesNoCancel("T", "M", nullptr, ""); }},
      {"pError != NULL", [] { return QKTPromptUtil::PromptQktMessage(nullptr); }},
  };
  for (const Case& c : nullOut) {
    // The HRESULT is kept because the error object is looked up by it, first by the matcher and
    // then by CATGetLastError.
    HRESULT failure = c.call();
    EXPECT_THAT(failure, FailsWithMessageId("AssertionFailedERR_1003")) << c.what;
    ASSERT_NE(CATError::CATGetLastError(failure), nullptr);
    // The assertion error carries the text of the broken condition as its first parameter, so a
    // caller can tell which argument was null.
    EXPECT_EQ(CATError::CATGetLastError(failure)->GetNLSParameters()[0].StdString(), c.what);
  }
  // One check for all the calls above: the mark still stands at 0, so a single box from any of
  // them would be counted.
  EXPECT_EQ(NewBoxes(), 0u);
}

// Covers the limit of 21 names in the message of ConfirmDeleteList, from just below it to well
// above it.
TEST_F(PromptTest, LongNameListsAreCut) {
  struct Case {
    int count;
    const char* tail;
  };
  // With 20 names the list ends plainly. With 21 the dots follow the last name directly. With 25
  // the names stop at n21 and the dots get a line of their own, so n22 to n25 are not at the end
  // of the text.
  const Case cases[] = {{20, "n19\nn20"}, {21, "n20\nn21..."}, {25, "n20\nn21\n..."}};
  for (const Case& c : cases) {
    int answer = 0;
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerNo);
    EXPECT_EQ(QKTPromptUtil::ConfirmDeleteList(Names(0), Names(c.count), &answer, FALSE), S_OK);
    const std::string message = OnlyBox().message.StdString();
    // Only the end of the message is compared, because the question and the first names come
    // before it. For 21 names the tail "n20\nn21..." has 10 characters, so the last 10 of the
    // message are taken.
    EXPECT_EQ(message.substr(message.size() - std::string(c.tail).size()), c.tail) << c.count;
    EXPECT_EQ(answer, CATDlgNfyAnswerNo);
  }
}

// A prompt's box is named by its kind, the id a script answers it by: a message with OK alone is
// an information box, the others are questions.
TEST_F(PromptTest, PromptBoxesAreNamedByTheirKind) {
  // The style is kept as an int so that 7, used here as a value outside the named styles, fits in
  // the same table. It is cast back at the call.
  struct Case {
    int style;
    const char* name;
  };
  const Case cases[] = {{QKT_PROMPT_STYLE_OK, "Information"},
                        {7, "Information"},
                        {QKT_PROMPT_STYLE_YES_NO, "Question"},
                        {QKT_PROMPT_STYLE_YES_NO_CANCEL, "Question"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The answer is queued under the expected name, so a box of another name would not be the one
    // it was meant for.
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK, c.name);
    (void)QKTPromptUtil::PromptMessage("PdmResponse", static_cast<QKTPromptStyle>(c.style), "", "");
    const CATDialogDriver::Box box = OnlyBox();
    EXPECT_EQ(box.id.StdString(), c.name);
    EXPECT_TRUE(box.scripted);
  }
}

// Checks how the error box derives its title from the message and how it treats escaped characters
// in the parameters.
TEST_F(PromptTest, ErrorObjectBoxIsTitledByKindAndNumber) {
  QKTWarning* pWarning = new QKTWarning("QKTMessageUtil.ReplaceWrongData_1075", "QKTUserMessages");
  const CATUnicodeString usData("&lt;A&gt; &amp; B"), usParent("P"), usInstance("I.1");
  // The count comes first and must match the number of string pointers after it. The first
  // parameter holds the entities that the box has to turn back into characters.
  pWarning->SetNLSParameters(3, &usData, &usParent, &usInstance);
  // The pool takes the error over, so the test goes on using pWarning without releasing it.
  CATErrorPoolAdopt(pWarning);
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  EXPECT_EQ(QKTPromptUtil::PromptQktMessage(pWarning), S_OK);
  CATDialogDriver::Box box = OnlyBox();
  EXPECT_STREQ(box.name, "Error");
  EXPECT_EQ(box.style, 0x8000000ul);
  // The word comes from the class of the error and the number is the one its message id ends with:
  // a QKTWarning with an id ending in _1075 gives "Warning 1075".
  EXPECT_EQ(box.title.StdString(), "Warning 1075");
  // The message text with the entities turned back into characters.
  const std::string message = box.message.StdString();
  // The parameter "&lt;A&gt; &amp; B" must appear as <A> & B. The quotation marks around it belong
  // to the catalog text, not to the parameter.
  EXPECT_NE(message.find("\"<A> & B\""), std::string::npos) << message;
  EXPECT_EQ(message.find("&lt;"), std::string::npos) << message;
  EXPECT_EQ(message.find("&amp;"), std::string::npos) << message;
}

// Passes each error through QKT_PROMPT_CAUGHT_ERROR and checks that it stays silent or gives a box
// with the right style and title.
TEST_F(PromptTest, CaughtErrorsReachTheUserUnlessTheyAreInternalOrTheTimeout) {
  struct Case {
    const char* what;
    CATError* error;
    bool shown;
    unsigned long style;
    std::string title;
  };
  // Adopts an error and hands the same pointer back, so the rows can create their errors in place
  // and still use them later in the loop.
  auto pooled = [](CATError* p) {
    CATErrorPoolAdopt(p);
    return p;
  };
  // The errors of the QKTDebugErrors catalog and the time-out stay silent. The numbers alone
  // cannot decide this: 1001, 1002 and 1003 occur both among the silent rows and among the shown
  // ones.
  const std::vector<Case> cases = {
      {"failed call", pooled(new CATInternalError("HResultFailedERR_1001", "QKTDebugErrors")), false, 0, ""},
      {"missing interface", pooled(new CATInternalError("NoInterfaceERR_1002", "QKTDebugErrors")), false, 0, ""},
      {"broken precondition", pooled(new CATInternalError("AssertionFailedERR_1003", "QKTDebugErrors")), false, 0, ""},
      {"session time-out", pooled(QKTMessageUtil::TimeoutInformation()), false, 0, ""},
      // The user messages that share the numbers of the internal errors are shown.
      {"variable not defined", pooled(QKTMessageUtil::EnvVarNotDefinedWarning("QKT_XMAP")), true, 0x8000000, "Warning 1001"},
      {"no communication", pooled(QKTMessageUtil::InitCommError()), true, 0x10000000, "Error 1002"},
      {"login refused", pooled(QKTMessageUtil::LoginFailedError()), true, 0x10000000, "Error 1003"},
      {"server fault", pooled(QKTMessageUtil::XmlResponseError("", "F", "", 0)), true, 0x10000000, "Error 1004"},
      {"information", pooled(QKTMessageUtil::NothingToUpdateInformation()), true, 0x4000000, "Information 1022"},
      {"host error", pooled(new CATError(77, "Other_77", "Other")), true, 0x10000000, "Error 77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.error, nullptr);
    // An answer is queued just for the rows that show a box. In a silent row it would stay unused
    // and TearDown would report it.
    if (c.shown) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
    QKT_PROMPT_CAUGHT_ERROR(c.error);
    if (!c.shown) {
      EXPECT_EQ(NewBoxes(), 0u);
      continue;
    }
    CATDialogDriver::Box box = OnlyBox();
    EXPECT_EQ(box.style, c.style);
    EXPECT_EQ(box.title.StdString(), c.title);
    // Compared with the error's own text, so the row does not repeat the catalog wording.
    EXPECT_EQ(box.message, c.error->GetNLSMessage());
  }
}

// A null error stands for a caught error of unknown type. With tracing off the user sees no box
// and the trace output stays empty as well.
TEST_F(PromptTest, UnknownCaughtErrorIsNotShownWithoutTracing) {
  StartLevel("OFF");
  QKTPromptUtil::ShowCaughtError(nullptr, "cmd.cpp", 12);
  EXPECT_EQ(NewBoxes(), 0u);
  EXPECT_EQ(Output(), "");
}

// The counterpart with tracing on: the same call now shows a box and also writes to the trace.
TEST_F(PromptTest, UnknownCaughtErrorIsShownWhileTracing) {
  StartLevel("ON3");
  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerOK);
  QKTPromptUtil::ShowCaughtError(nullptr, "cmd.cpp", 12);
  CATDialogDriver::Box box = OnlyBox();
  EXPECT_EQ(box.title.StdString(), "Unknown Error:");
  // The file and line passed to the call are the sole details available without an error object,
  // so the message is built from them.
  EXPECT_EQ(box.message.StdString(), "Unknown Error in line 12 of file cmd.cpp");
  // The trace names the place as file/line, here cmd.cpp/12, and repeats the box's title followed
  // by its message in brackets.
  EXPECT_NE(Output().find("QKT_PROMPT:cmd.cpp/12"), std::string::npos);
  EXPECT_NE(Output().find("Unknown Error: [Unknown Error in line 12 of file cmd.cpp]"), std::string::npos);
}
