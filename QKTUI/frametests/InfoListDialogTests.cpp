// The information list dialog: what each adding operation files where, what Show writes and
// which result it shows, what GetMessages hands out, and Empty, DisableShowDialog and IsEmpty.
#include <functional>

#include "CATError.h"
#include "FrameTestSupport.h"
#include "QKTError.h"
#include "QKTInformation.h"
#include "QKTWarning.h"
#include "QKTPdmMessage.h"
#include "TSTTexts.h"

namespace {

// Feeds a QKTInfoListDialog through its Add operations and compares what Show, GetMessages and
// IsEmpty then report with complete expected texts. The fixture builds a new dialog for each test
// in m_pDialog; the two table tests make a further dialog for each row, so no row sees the entries
// or the result of another. Expected printouts have one shape: for each filled section a heading,
// its entries and an empty line, and the result line last. Entries and the raised result stay in
// the dialog until Empty is called, so the order of adding, showing and emptying matters in the
// tests with several steps.
class InfoListDialogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    m_pDialog = new QKTInfoListDialog();
    m_pDialog->Build();
  }
  // The framework calls TearDown even after a failed SetUp, so the pointer can still be null here.
  // The dialog goes before the base class takes down the frame it was built in.
  void TearDown() override {
    if (m_pDialog) CATDialog::Destroy(m_pDialog);
    m_pDialog = nullptr;
    FrameTest::TearDown();
  }
  // Each call shows the dialog again before reading it, so calling this twice in a test also tests
  // what a second Show does.
  std::vector<std::string> Shown() {
    m_pDialog->Show();
    return Printout(m_pDialog);
  }
  QKTInfoListDialog* m_pDialog = nullptr;
};

const std::string kSuccess = "result: ActionResult_Success The action was successful.";
const std::string kWarnings = "result: ActionResult_SuccessWithWarnings The action was successful, with warnings.";
const std::string kFailure = "result: ActionResult_Failure The action failed.";

// Each row is compared as a whole printout, so an extra section, a missing separator or a changed
// order fails it as much as a wrong text does.
TEST_F(InfoListDialogTest, ShowWritesEachSectionOnceWithItsResult) {
  struct Case {
    const char* name;
    std::function<void(QKTInfoListDialog&)> add;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a SOAP error is not repeated as a user error",
       [](QKTInfoListDialog& d) {
         // The order decides: "E1" is already filed as a server error when AddMessage comes, so
         // the user error is dropped and the "Errors:" section does not appear at all.
         d.AddSoapResponseError("E1");
         d.AddMessage("E1", QKTInfoListMessageKind_Error);
       },
       {"Errors reported by the PDM server:", "E1", "", kFailure}},
      {"a user error before the same SOAP error is listed in both",
       [](QKTInfoListDialog& d) {
         // In this order nothing is dropped, because AddSoapResponseError does not look among the
         // user errors. The duplicate test between the two sections works in one direction only.
         d.AddMessage("E1", QKTInfoListMessageKind_Error);
         d.AddSoapResponseError("E1");
       },
       {"Errors:", "E1", "", "Errors reported by the PDM server:", "E1", "", kFailure}},
      {"an unknown kind is an internal error",
       [](QKTInfoListDialog& d) { d.AddMessage("odd", static_cast<QKTInfoListMessageKind>(7)); },
       {"Internal errors:", "odd", "", kFailure}},
      {"empty texts always go in, others once",
       [](QKTInfoListDialog& d) {
         // The second "A" is dropped but the second empty text is kept, which stores "", "A", "".
         // The section's own closing line then makes two empty lines at the end of the expected
         // list.
         for (const char* text : {"", "A", "", "A"}) d.AddMessage(text, QKTInfoListMessageKind_Information);
       },
       {"Information:", "", "A", "", "", kSuccess}},
      {"a warning text",
       [](QKTInfoListDialog& d) { d.AddMessage("W", QKTInfoListMessageKind_Warning); },
       {"Warnings:", "W", "", kWarnings}},
      {"sections in their order, whatever the order of adding",
       [](QKTInfoListDialog& d) {
         // The five calls run in exactly the reverse of the order on screen, so a dialog that
         // listed sections as they were filled would fail. None of these kinds raises the result
         // above success.
         d.AddDeletedNode("gone");
         d.AddUploadedFile("up.CATPart");
         d.AddFileAlreadyInLocalDir("here.CATPart");
         d.AddDownloadedFile("down.CATPart");
         d.AddMessage("info", QKTInfoListMessageKind_Information);
       },
       {"Information:", "info", "", "Downloaded files:", "down.CATPart", "", "Files already in the local directory:",
        "here.CATPart", "", "Uploaded files:", "up.CATPart", "", "Deleted:", "gone", "", kSuccess}},
      {"not downloaded: bare name, name with reason, no repeat",
       [](QKTInfoListDialog& d) {
         // An empty reason leaves the name without brackets. The third call builds the same text
         // "b.CATPart ( locked )" as the second and is dropped, so here the complete text is what
         // is compared.
         d.AddCouldNotDownloadFile("a.CATPart", "");
         d.AddCouldNotDownloadFile("b.CATPart", "locked");
         d.AddCouldNotDownloadFile("b.CATPart", "locked");
       },
       {"Files that could not be downloaded:", "a.CATPart", "b.CATPart ( locked )", "", kWarnings}},
      {"failed uploads are tested by the bare name",
       [](QKTInfoListDialog& d) {
         // The bare name is looked up among the stored texts. "f.CATPart" does not match the
         // stored "f.CATPart (busy)", so the second call adds it again; "g.CATPart" was stored
         // bare, so the later call with a reason finds it and adds nothing.
         d.AddFileUploadFailed("f.CATPart", "busy");
         d.AddFileUploadFailed("f.CATPart", "busy");
         d.AddFileUploadFailed("g.CATPart", "");
         d.AddFileUploadFailed("g.CATPart", "busy");
       },
       {"Files that could not be uploaded:", "f.CATPart (busy)", "f.CATPart (busy)", "g.CATPart", "", kWarnings}},
      {"a node not deleted keeps the blank before an empty reason",
       [](QKTInfoListDialog& d) {
         // The name, one blank and the reason are joined without a test for an empty reason, which
         // gives "n1 " with a trailing blank.
         d.AddCouldNotDeleteNode("n1", "");
         d.AddCouldNotDeleteNode("n2", "used");
       },
       {"Not deleted:", "n1 ", "n2 used", "", kWarnings}},
      {"an entry is shown on one line without the server's markers",
       [](QKTInfoListDialog& d) {
         // The newline and @EOL@ each become one blank, while the qmex tags vanish without leaving
         // one: "a", "b" and "c" are separated, but "c" and "d" run together as "cd".
         d.AddMessage("a\nb@EOL@c<qmex:detail>d</qmex:detail>", QKTInfoListMessageKind_Information);
       },
       {"Information:", "a b cd", "", kSuccess}},
      {"only downloaded files: success",
       [](QKTInfoListDialog& d) { d.AddDownloadedFile("x.CATPart"); },
       {"Downloaded files:", "x.CATPart", "", kSuccess}},
      {"only a file opened in CATIA: warnings",
       [](QKTInfoListDialog& d) { d.AddFileOpenedInCatia("open.CATPart"); },
       {"Files open in CATIA (not replaced):", "open.CATPart", "", kWarnings}},
      {"documents not saved carry their trailer",
       [](QKTInfoListDialog& d) { d.AddDocumentCouldNotBeSaved("Doc1"); },
       {"Documents that could not be saved:", "Doc1", "Please contact your administrator.", "", kWarnings}},
      {"a server warning raises warnings from an information section",
       [](QKTInfoListDialog& d) {
         // The section heading alone does not settle the result; the type of the server message
         // does. The empty entry before the text is the one that opens each batch.
         CATListValQKTPdmMessage Messages;
         Messages.Append(QKTPdmMessage("careful", "WARNING"));
         d.AddMessagesFromPdm(Messages);
       },
       {"Messages from the PDM system:", "", "PDM warning: careful", "", kWarnings}},
      {"a server error is a failure; each batch starts with an empty line, each text once",
       [](QKTInfoListDialog& d) {
         // The first batch stores an empty text and "PDM error: no". The second stores only its
         // empty text, since the message is already there, and the empty third batch stores
         // nothing. With the closing line this gives the two empty lines before the result.
         CATListValQKTPdmMessage Messages;
         Messages.Append(QKTPdmMessage("no", "ERROR"));
         d.AddMessagesFromPdm(Messages);
         d.AddMessagesFromPdm(Messages);
         d.AddMessagesFromPdm(CATListValQKTPdmMessage());
       },
       {"Messages from the PDM system:", "", "PDM error: no", "", "", kFailure}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTInfoListDialog dialog;
    dialog.Build();
    c.add(dialog);
    dialog.Show();
    EXPECT_EQ(Printout(&dialog), c.expected);
    // Show must leave the visibility at 2, the value that a disabled dialog must not reach.
    EXPECT_EQ(dialog.GetVisibility(), 2UL);
  }
}

TEST_F(InfoListDialogTest, MessageObjectsAreFiledByTheirClass) {
  struct Case {
    const char* name;
    CATError* message;
    const char* heading;
    std::string result;
  };
  // The class of the object picks the section. A plain CATError, which is none of the three
  // derived classes, ends among the internal errors, just as an unknown kind does for a text.
  const std::vector<Case> cases = {
      {"error", new QKTError("QKTMessageUtil.ErrorFromPdm_1081", "QKTUserMessages"), "Errors:", kFailure},
      {"warning", new QKTWarning("QKTMessageUtil.WarningFromPdm_1080", "QKTUserMessages"), "Warnings:", kWarnings},
      {"information", new QKTInformation("QKTMessageUtil.InformationFromPdm_1079", "QKTUserMessages"), "Information:",
       kSuccess},
      {"another kind", new CATError(1, "InformationFromPdm_1079", "QKTUserMessages"), "Internal errors:", kFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CATUnicodeString usText("text");
    // The parameter is set before the message is added, so that its text is complete by then. The
    // expected line is read from the same object, which keeps the test independent of the
    // catalog's wording.
    c.message->SetNLSParameters(1, &usText);
    QKTInfoListDialog dialog;
    dialog.Build();
    EXPECT_EQ(dialog.AddMessage(c.message), S_OK);
    dialog.Show();
    EXPECT_EQ(Printout(&dialog),
              (std::vector<std::string>{c.heading, c.message->GetNLSMessage().StdString(), "", c.result}));
    // The table holds the reference from new, so each row gives its own up here, after the
    // comparison has read the text.
    c.message->Release();
  }
  EXPECT_LT(m_pDialog->AddMessage(static_cast<CATError*>(nullptr)), 0);
}

TEST_F(InfoListDialogTest, GetMessagesHandsOutTheTextsUnchangedBySection) {
  m_pDialog->AddMessage("w@EOL@1", QKTInfoListMessageKind_Warning);
  m_pDialog->AddMessage("i1", QKTInfoListMessageKind_Information);
  m_pDialog->AddDeletedNode("gone");
  m_pDialog->AddDownloadedFile("never handed out");
  m_pDialog->AddFileOpenedInCatia("never handed out either");
  m_pDialog->AddMessage("e1", QKTInfoListMessageKind_Error);
  m_pDialog->AddSoapResponseError("soap");
  m_pDialog->AddDocumentCouldNotBeSaved("Doc1");
  m_pDialog->AddCouldNotDeleteNode("n", "used");

  CATListValCATUnicodeString Errors, Warnings, Informations;
  // GetMessages appends to the caller's lists and does not clear them: this entry must still come
  // first afterwards.
  Errors.Append("kept");
  // Both flags start at a value that is neither 0 nor 1, so the zeros expected below prove that
  // GetMessages wrote them.
  unsigned char bWarnings = 7, bErrors = 7;
  ASSERT_EQ(m_pDialog->GetMessages(&Errors, &Warnings, &Informations, &bWarnings, &bErrors), S_OK);
  EXPECT_EQ(TSTTexts(Warnings), (std::vector<std::string>{"Warnings:", "w@EOL@1", ""}));
  EXPECT_EQ(TSTTexts(Informations), (std::vector<std::string>{"Information:", "i1", "", "Deleted:", "gone", ""}));
  // A node that could not be deleted is handed out with the errors, although by itself it raises
  // the shown result only to warnings. Its section also comes before "Errors:", whatever the order
  // of adding.
  EXPECT_EQ(TSTTexts(Errors),
            (std::vector<std::string>{"kept", "Not deleted:", "n used", "", "Errors:", "e1", "",
                                      "Errors reported by the PDM server:", "soap", "",
                                      "Documents that could not be saved:", "Doc1",
                                      "Please contact your administrator.", ""}));
  // The flags as they stand: nothing was shown yet.
  EXPECT_EQ(bWarnings, 0);
  EXPECT_EQ(bErrors, 0);
  // The entries are the same as before; it is Show that works out the flags. A caller who needs
  // them must show first.
  m_pDialog->Show();
  ASSERT_EQ(m_pDialog->GetMessages(&Errors, &Warnings, &Informations, &bWarnings, &bErrors), S_OK);
  EXPECT_EQ(bWarnings, 1);
  EXPECT_EQ(bErrors, 1);

  const int before = Errors.Size();
  // A missing list is refused before anything is appended, so the caller's other lists are not
  // left partly filled.
  EXPECT_LT(m_pDialog->GetMessages(&Errors, nullptr, &Informations), 0);
  EXPECT_EQ(Errors.Size(), before);
}

TEST_F(InfoListDialogTest, EmptyStartsACleanRunThatShowsSuccessAgain) {
  m_pDialog->AddMessage("bad", QKTInfoListMessageKind_Error);
  EXPECT_EQ(Shown().back(), kFailure);
  // Empty must clear the raised failure as well as the entries; otherwise the information added
  // next would still be shown with the failure result.
  m_pDialog->Empty();
  unsigned char bEmpty = 0;
  m_pDialog->IsEmpty(&bEmpty);
  EXPECT_EQ(bEmpty, 1);
  m_pDialog->AddMessage("fine", QKTInfoListMessageKind_Information);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Information:", "fine", "", kSuccess}));
  // The texts of the earlier run are gone from the duplicate test too.
  m_pDialog->Empty();
  m_pDialog->AddMessage("bad", QKTInfoListMessageKind_Error);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Errors:", "bad", "", kFailure}));
}

TEST_F(InfoListDialogTest, AShowWithoutEmptyRepeatsTheEarlierEntries) {
  m_pDialog->AddMessage("one", QKTInfoListMessageKind_Information);
  Shown();
  // The second Show writes the text afresh from all stored entries. Had it added to the earlier
  // lines, the heading and "one" would appear twice.
  m_pDialog->AddMessage("two", QKTInfoListMessageKind_Information);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Information:", "one", "two", "", kSuccess}));
}

TEST_F(InfoListDialogTest, ADisabledDialogCollectsButNeverShows) {
  m_pDialog->DisableShowDialog();
  m_pDialog->AddMessage("kept", QKTInfoListMessageKind_Warning);
  m_pDialog->Show();
  EXPECT_NE(m_pDialog->GetVisibility(), 2UL);
  EXPECT_TRUE(Printout(m_pDialog).empty());
  // Preset to the opposite of the expected value, so the check also proves that IsEmpty writes its
  // result. Disabling stops the showing, not the collecting.
  unsigned char bEmpty = 1;
  m_pDialog->IsEmpty(&bEmpty);
  EXPECT_EQ(bEmpty, 0);
  m_pDialog->IsEmpty(nullptr);  // does nothing
}

TEST_F(InfoListDialogTest, ItsResourceFileIsItsOwnThenTheBaseDialogs) {
  EXPECT_STREQ(m_pDialog->GetResourceFilename(0), "QKTInfoListDialog");
  // An index below zero is answered like zero instead of being refused.
  EXPECT_STREQ(m_pDialog->GetResourceFilename(-3), "QKTInfoListDialog");
  EXPECT_STREQ(m_pDialog->GetResourceFilename(1), "QKTDialog");
}

}  // namespace
