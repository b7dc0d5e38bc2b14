// The statement "print infolist" on information-list sequences: golden printouts of what the
// user sees (visibility, the editor's lines, the result picture and text) and of the entries.
#include <functional>
#include <sstream>

#include "CATDlgScriptRunner.h"
#include "FrameTestSupport.h"
#include "QKTError.h"
#include "QKTMessageUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// Drives the information list through the global interface and reads the outcome by running script
// statements or by calling GetMessages. The golden texts thus cover the path from an Add call to
// the text on screen. The list is held outside the test and is shared by the rows of a table, so
// each row empties it before the next one starts. Where a test disables showing, the entries are
// still collected and GetMessages hands them out.
class InfoListPrintTest : public FrameTest {
 protected:
  // A nonzero return fails the test with the transcript as explanation. EXPECT is used because the
  // fatal ASSERT macros cannot stand in a function that returns a value. The transcript repeats
  // each statement after "> ", which is why every golden text starts with it.
  static std::string Run(const std::string& iScript) {
    std::ostringstream transcript;
    EXPECT_EQ(CATDlgScriptRunner::Run(iScript, ".", true, transcript), 0) << transcript.str();
    return transcript.str();
  }
};

TEST_F(InfoListPrintTest, GoldenPrintoutsOfInformationListSequences) {
  struct Case {
    const char* name;
    std::function<void(QKTIGlobal&)> sequence;
    // Null marks the row that prints the stored entries; the loop then runs the other form of the
    // statement and compares with a text of its own.
    const char* golden;
  };
  const std::vector<Case> cases = {
      {"no list", [](QKTIGlobal&) {}, "> print infolist\ninfolist: none\n"},
      {"collected, not shown yet",
       [](QKTIGlobal& g) { g.AddInformationToInfoListDialog("created P-1"); },
       "> print infolist\ninfolist: hidden\n"},
      {"markers stripped on screen, the result picture of a failure",
       [](QKTIGlobal& g) {
         // The error is added first but is printed below the downloaded file, as sections keep
         // their fixed order. Its @EOL@ and newline each become a blank and the tags vanish,
         // giving "line one line two why".
         g.AddErrorToInfoListDialog("line one@EOL@line two\n<qmex:detail>why</qmex:detail>");
         g.AddDownloadedFileInfo("P-1.CATPart");
         (void)QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(nullptr);
       },
       "> print infolist\ninfolist: shown\n  Downloaded files:\n  P-1.CATPart\n  \n  Errors:\n"
       "  line one line two why\n  \nresult: ActionResult_Failure \"The action failed.\"\n"},
      {"a SOAP error is not repeated as an error",
       [](QKTIGlobal& g) {
         // The server error has to come first: the same text added afterwards as a user error is
         // then dropped.
         g.AddSoapResponseErrorInfo("Server fault: locked");
         g.AddErrorToInfoListDialog("Server fault: locked");
         (void)QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(nullptr);
       },
       "> print infolist\ninfolist: shown\n  Errors reported by the PDM server:\n  Server fault: locked\n  \n"
       "result: ActionResult_Failure \"The action failed.\"\n"},
      {"emptied after a failure, then a clean run shows success",
       [](QKTIGlobal& g) {
         g.AddErrorToInfoListDialog("first run failed");
         QKTInfoListDialog* pDialog = nullptr;
         g.GetInfoListDialogPtr(&pDialog, 0);
         pDialog->Show();
         // Without this call the second Show would list the first run's error again beside the
         // warning, and the result could not fall back from failure.
         pDialog->Empty();
         g.AddWarningToInfoListDialog("second run warned");
         pDialog->Show();
       },
       "> print infolist\ninfolist: shown\n  Warnings:\n  second run warned\n  \n"
       "result: ActionResult_SuccessWithWarnings \"The action was successful, with warnings.\"\n"},
      {"the entries as stored, markers kept",
       [](QKTIGlobal& g) {
         g.AddMessagesFromPdmToInfoListDialog(
             Parse("<response><pdmMessages><pdmMessage type=\"WARNING\">a@EOL@b</pdmMessage></pdmMessages></response>"));
         g.AddCouldNotDeleteNodeInfo("P-2", "used");
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTIGlobal_var spIGlobal = Global();
    ASSERT_TRUE(!!spIGlobal);
    c.sequence(*static_cast<QKTIGlobal*>(spIGlobal));
    if (c.golden) {
      EXPECT_EQ(Run("print infolist\n"), c.golden);
    } else {
      // Here @EOL@ survives, since markers are removed only when the text is written to the
      // screen. Each entry follows the name of its section, and no empty entry is printed.
      EXPECT_EQ(Run("print infolist entries\n"),
                "> print infolist entries\n[MessagesFromPdm] PDM warning: a@EOL@b\n[NodesNotDeleted] P-2 used\n");
    }
    // The call must succeed after every row, also after the first, which added nothing. It keeps
    // one row's entries out of the next golden text.
    EXPECT_EQ(QKTUserInterfaceUtil::EmptyInfoListDialog(), S_OK);
    CATDialogDriver::EndEvent();
  }
  std::ostringstream transcript;
  // An unknown word after the statement makes the run return 1 instead of being ignored.
  EXPECT_EQ(CATDlgScriptRunner::Run("print infolist everything\n", ".", false, transcript), 1);
}

TEST_F(InfoListPrintTest, GetMessagesHandsTheSectionsToTheUpdateDialog) {
  QKTIGlobal_var spIGlobal = Global();
  spIGlobal->AddSoapResponseErrorInfo("fault");
  spIGlobal->AddErrorToInfoListDialog("fault");
  spIGlobal->AddInformationToInfoListDialog("a<qmex:detail>b</qmex:detail>");
  QKTInfoListDialog* pDialog = HeldDialog();
  ASSERT_NE(pDialog, nullptr);
  // The refused call must also leave no trace: the lists compared below hold only what the Add
  // calls filed.
  EXPECT_LT(pDialog->AddNecessaryPdmActions(nullptr, 1), 0) << "no state";
  pDialog->DisableShowDialog();
  CATListValCATUnicodeString Errors, Warnings, Informations;
  ASSERT_EQ(pDialog->GetMessages(&Errors, &Warnings, &Informations), S_OK);
  // Each entry is closed by a bar, so an empty entry shows as a bar of its own: "fault||" is the
  // text followed by the section's closing empty line. The list's index starts at 1.
  auto joined = [](const CATListValCATUnicodeString& iList) {
    std::string text;
    for (int i = 1; i <= iList.Size(); i++) text += iList[i].StdString() + "|";
    return text;
  };
  // "fault" appears once although it was added twice, because the user error repeats the server
  // error.
  EXPECT_EQ(joined(Errors), "Errors reported by the PDM server:|fault||");
  EXPECT_EQ(joined(Warnings), "");
  EXPECT_EQ(joined(Informations), "Information:|a<qmex:detail>b</qmex:detail>||");
  (void)QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(nullptr);
  EXPECT_EQ(Run("print infolist\n"), "> print infolist\ninfolist: hidden\n") << "a disabled list is never shown";
}

// A failure shown while an update dialog shows the messages: the update's general error reads
// there as the dialog's own (the messages above it tell why), told by the cause it carries; the
// same id without that cause, or any other error, is listed as it reads.
TEST_F(InfoListPrintTest, TheUpdatesGeneralErrorReadsAsTheUpdateDialogsOwnByItsCause) {
  const std::string general = "The PDM update could not be completed. Check the information list.";
  // Only as many characters as this text has are compared, so whatever follows "tell why" in the
  // listed entry is not tested. The general text begins with the same sentence; the two differ
  // only after it.
  const std::string dialogs = "The PDM update could not be completed. The messages above in this dialog tell why";
  const std::string logout = "The logout from the PDM system failed.";
  struct Row {
    const char* name;
    std::function<CATError*()> make;
    std::string listed;
  };
  const std::vector<Row> rows = {
      {"the general error", [] { return QKTMessageUtil::UpdatePdmCouldNotBeCompletedError(); }, dialogs},
      {"its cause under another id",
       [] {
         // The id belongs to the logout error, but the cause set on the next line decides how it
         // is listed. The row after this one shows the reverse: the right id without the cause
         // keeps its own text.
         QKTError* pError = new QKTError("QKTMessageUtil.LogoutFailed_1024", "QKTUserMessages");
         pError->SetCause(QKTMessage::kCauseUpdateNotCompleted);
         return pError;
       },
       dialogs},
      {"its id without its cause",
       [] { return new QKTError("QKTMessageUtil.UpdatePdmCouldNotBeCompleted_1082", "QKTUserMessages"); }, general},
      {"another error", [] { return QKTMessageUtil::LogoutFailedError(); }, logout},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // This entry takes the place right after the heading, so the failure reported below must come
    // at index 2.
    Global()->AddErrorToInfoListDialog("the PDM refused the part");
    QKTInfoListDialog* pDialog = HeldDialog();
    ASSERT_NE(pDialog, nullptr);
    pDialog->DisableShowDialog();
    CATError* pError = row.make();
    ASSERT_NE(pError, nullptr);
    // The error is handed to the pool before it is reported, and the test does not release it
    // afterwards.
    CATErrorPoolAdopt(pError);
    QKTUserInterfaceUtil::ShowFailure(pError, __FILE__, __LINE__);
    CATListValCATUnicodeString Errors, Warnings, Informations;
    ASSERT_EQ(pDialog->GetMessages(&Errors, &Warnings, &Informations), S_OK);
    std::vector<std::string> listed;
    for (int i = 1; i <= Errors.Size(); i++) listed.push_back(Errors[i].StdString());
    // Fatal on purpose, as the next two checks index into the vector and would read past its end
    // if the failure had not been listed.
    ASSERT_GE(listed.size(), 3u) << ::testing::PrintToString(listed);
    EXPECT_EQ(listed[1], "the PDM refused the part");
    EXPECT_EQ(listed[2].substr(0, row.listed.size()), row.listed) << ::testing::PrintToString(listed);
    // The rows share one list. Without this, the repeated first text would be dropped as a
    // duplicate and index 2 would still hold the failure of an earlier row.
    pDialog->Empty();
  }
}

}  // namespace
