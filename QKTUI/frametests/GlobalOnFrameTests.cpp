// The session-wide services on the application frame (QKTIGlobal as the add-in has it): made
// once, lazily; the information list with and without the create flag; the create-relation
// dialog through its registered creator; the list of PDM windows; the expired login.
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "FrameTestSupport.h"
#include "QKTEGlobalOnApplicationFrame.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "TSTInterfaceStubs.h"

// A PDM window as far as the window list goes: its title is the host window's base name; its
// cleanup is recorded and takes it out of the list, as a PDM window's cleanup does.
class TSTListedWindowOnFrm : public TSTStubQktFrmWindow {
  CATDeclareClass
 public:
  // The window is handed out as a plain pointer without an added reference, so the caller must not
  // release it.
  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override {
    *ppFrmWindow = Window();
    return S_OK;
  }
  HRESULT GetWindowTitle(CATUnicodeString* pusWindowTitle) override {
    *pusWindowTitle = Window()->GetBaseName();
    return S_OK;
  }
  // The event is recorded before the removal, so the order of s_Events is the order of the cleanup
  // calls whatever the removal returns.
  HRESULT Cleanup() override {
    s_Events.push_back("cleanup " + Window()->GetBaseName().StdString());
    QKTIGlobal_var spIGlobal;
    if (FAILED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal))) return E_FAIL;
    return spIGlobal->RemoveQktFrmWindowFromList(QKTIQktFrmWindow_var(this));
  }
  // Both statics are shared by all windows and outlive a test, so the window-list test clears the
  // events and sets the switch itself.
  static std::vector<std::string> s_Events;
  static bool s_bOn;

 private:
  // The cast holds because the class is declared below as an extension of CATFrmWindow, which
  // makes the implementation object a host window.
  CATFrmWindow* Window() const { return static_cast<CATFrmWindow*>(GetImpl()); }
};
std::vector<std::string> TSTListedWindowOnFrm::s_Events;
bool TSTListedWindowOnFrm::s_bOn = false;
CATImplementClass(TSTListedWindowOnFrm, DataExtension, CATBaseUnknown, CATFrmWindow)

namespace {

// Host windows are PDM windows only while a window-list test runs.
const bool s_bListedWindowRegistered = CATRegisterExtension(
    TSTListedWindowOnFrm::MetaObject(), QKTIQktFrmWindow::MetaObject(), [](CATBaseUnknown* iImpl) -> CATBaseUnknown* {
      // Without an extension the host window does not answer to QKTIQktFrmWindow, so windows made
      // by other tests stay plain ones.
      if (!TSTListedWindowOnFrm::s_bOn) return nullptr;
      return CATCreateExtension<TSTListedWindowOnFrm, QKTIQktFrmWindow>(iImpl);
    });

class GlobalOnFrameTest : public FrameTest {};

TEST_F(GlobalOnFrameTest, TheServicesAreMadeOnceAndKeepTheirGraphAndClipboard) {
  // Two separate requests, so that the comparisons below show both handles reaching the same graph
  // and the same clipboard.
  QKTIGlobal_var spFirst = Global(), spSecond = Global();
  ASSERT_TRUE(!!spFirst);
  EXPECT_TRUE(spFirst->IsAKindOf("QKTEGlobalOnApplicationFrame"));
  EXPECT_NE(QKTEGlobalOnApplicationFrame::GetExisting(), nullptr);

  QKTIPdmNodeCont_var spGraph1, spGraph2;
  HRESULT hr = spFirst->GetGlobalPdmNodeContainer(&spGraph1);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_EQ(spSecond->GetGlobalPdmNodeContainer(&spGraph2), S_OK);
  EXPECT_TRUE(spGraph1 == spGraph2);

  QKTIRepNodeCont_var spClip1, spClip2;
  hr = spFirst->GetRepNodeClipboard(&spClip1);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  ASSERT_EQ(spSecond->GetRepNodeClipboard(&spClip2), S_OK);
  EXPECT_TRUE(spClip1 == spClip2);
  // The two handles have different interface types, so both are turned into CATBaseUnknown before
  // their identity is compared.
  EXPECT_FALSE(CATBaseUnknown_var(spClip1) == CATBaseUnknown_var(spGraph1));

  EXPECT_LT(spFirst->GetGlobalPdmNodeContainer(nullptr), 0);
  EXPECT_LT(spFirst->GetRepNodeClipboard(nullptr), 0);
}

TEST_F(GlobalOnFrameTest, TheInformationListIsMadeOnlyWithTheCreateFlag) {
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_TRUE(!!spIGlobal);
  QKTInfoListDialog* pDialog = nullptr;
  HRESULT hr = spIGlobal->GetInfoListDialogPtr(&pDialog, 0);
  EXPECT_LT(hr, 0);
  // A caller that only asks whether there is a list gets a failure code with no error object
  // attached, so it has nothing to report. HeldDialog relies on this: it ignores the code and
  // looks at the pointer alone.
  EXPECT_EQ(CATError::CATGetLastError(hr), nullptr) << "absence carries no error";
  EXPECT_EQ(pDialog, nullptr);

  ASSERT_EQ(spIGlobal->GetInfoListDialogPtr(&pDialog, 1), S_OK);
  ASSERT_NE(pDialog, nullptr);
  EXPECT_NE(pDialog->GetInformationListEditor(), nullptr) << "built at once";
  // The value 2 is the visibility that Printout takes as shown for the result labels.
  EXPECT_NE(pDialog->GetVisibility(), 2UL) << "not shown";
  // Once the list exists the flag makes no difference: with 0 and with 1 the same dialog comes
  // back.
  for (unsigned char bCreate : {0, 1}) {
    SCOPED_TRACE(bCreate);
    QKTInfoListDialog* pAgain = nullptr;
    EXPECT_EQ(spIGlobal->GetInfoListDialogPtr(&pAgain, bCreate), S_OK);
    EXPECT_EQ(pAgain, pDialog);
    // pAgain still holds the dialog from the call before. The request must be refused and leave
    // the pointer as it is, so a caller has to start with null each time.
    EXPECT_LT(spIGlobal->GetInfoListDialogPtr(&pAgain, bCreate), 0) << "an out-pointer already set";
    EXPECT_EQ(pAgain, pDialog);
  }
  EXPECT_LT(spIGlobal->GetInfoListDialogPtr(nullptr, 1), 0);
}

TEST_F(GlobalOnFrameTest, AddingAfterTheListWentStartsAFreshOne) {
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_TRUE(!!spIGlobal);
  EXPECT_EQ(spIGlobal->DeleteInfoListDialog(), S_OK) << "nothing to delete";
  ASSERT_EQ(spIGlobal->AddErrorToInfoListDialog("first"), S_OK);
  QKTInfoListDialog* pFirst = HeldDialog();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(spIGlobal->DeleteInfoListDialog(), S_OK);
  // The holder forgets the dialog at once, although its destruction waits for the end of the
  // event.
  EXPECT_EQ(HeldDialog(), nullptr);
  CATDialogDriver::EndEvent();  // the delayed destruction

  ASSERT_EQ(spIGlobal->AddInformationToInfoListDialog("second"), S_OK);
  QKTInfoListDialog* pSecond = HeldDialog();
  ASSERT_NE(pSecond, nullptr);
  // The result line is printed only while its labels are visible, so the dialog is shown before
  // the printout.
  pSecond->Show();
  // Neither the text "first" nor its error state is carried over: the fresh list reports plain
  // success.
  EXPECT_EQ(Printout(pSecond), (std::vector<std::string>{"Information:", "second", "",
                                                         "result: ActionResult_Success The action was successful."}));
}

TEST_F(GlobalOnFrameTest, ADestroyedDialogIsNeverHandedOut) {
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_TRUE(!!spIGlobal);
  // Closed by the user: the close callback has the holder delete it.
  ASSERT_EQ(spIGlobal->AddWarningToInfoListDialog("w"), S_OK);
  QKTInfoListDialog* pDialog = HeldDialog();
  ASSERT_NE(pDialog, nullptr);
  pDialog->CloseWindow();
  // Checked before EndEvent, so the holder must have let go during the close itself and not at the
  // delayed destruction.
  EXPECT_EQ(HeldDialog(), nullptr);
  CATDialogDriver::EndEvent();

  // Destroyed by someone else (the logout closes every dialog of the add-in).
  ASSERT_EQ(spIGlobal->AddWarningToInfoListDialog("w"), S_OK);
  pDialog = HeldDialog();
  ASSERT_NE(pDialog, nullptr);
  // Nobody tells the holder here, so it has to notice by itself that its dialog is gone.
  CATDialog::Destroy(pDialog);
  EXPECT_EQ(HeldDialog(), nullptr);

  QKTCreateRelationDialog* pRelation = nullptr;
  ASSERT_EQ(spIGlobal->GetCreateRelationDialogPtr(&pRelation), S_OK);
  // Again without a call to SetCreateRelationDialogPtrToNull: the next request must still run the
  // creator, which makes the count 2.
  CATDialog::Destroy(TSTCreateRelationDialog::From(pRelation));
  QKTCreateRelationDialog* pNext = nullptr;
  ASSERT_EQ(spIGlobal->GetCreateRelationDialogPtr(&pNext), S_OK);
  EXPECT_EQ(tstseams::Count("CreateRelationDialog"), 2);
}

TEST_F(GlobalOnFrameTest, TheCreateRelationDialogComesFromItsCreatorOnce) {
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_TRUE(!!spIGlobal);
  QKTCreateRelationDialog *pFirst = nullptr, *pSecond = nullptr;
  ASSERT_EQ(spIGlobal->GetCreateRelationDialogPtr(&pFirst), S_OK);
  ASSERT_EQ(spIGlobal->GetCreateRelationDialogPtr(&pSecond), S_OK);
  EXPECT_EQ(pFirst, pSecond);
  EXPECT_EQ(tstseams::Count("CreateRelationDialog"), 1);
  EXPECT_NE(TSTCreateRelationDialog::From(pFirst)->GetVisibility(), 2UL) << "not shown";
  // pSecond was filled by the second request above, and a set pointer is refused here just as for
  // the information list.
  EXPECT_LT(spIGlobal->GetCreateRelationDialogPtr(&pSecond), 0) << "an out-pointer already set";

  // The dialog ended itself: the next request makes a new one.
  CATDialog::Destroy(TSTCreateRelationDialog::From(pFirst));
  EXPECT_EQ(spIGlobal->SetCreateRelationDialogPtrToNull(), S_OK);
  QKTCreateRelationDialog* pThird = nullptr;
  ASSERT_EQ(spIGlobal->GetCreateRelationDialogPtr(&pThird), S_OK);
  EXPECT_EQ(tstseams::Count("CreateRelationDialog"), 2);

  // A dialog whose build failed is dropped: every request tries again.
  CATDialog::Destroy(TSTCreateRelationDialog::From(pThird));
  // From here on the creator is still reached but the build of its dialog fails.
  tstseams::g_BuildResult = E_FAIL;
  for (int i = 0; i < 2; i++) {
    QKTCreateRelationDialog* pFailed = nullptr;
    EXPECT_LT(spIGlobal->GetCreateRelationDialogPtr(&pFailed), 0);
    EXPECT_EQ(pFailed, nullptr);
  }
  // Two dialogs were made above and each of the two failed requests ran the creator again, 2 + 2 =
  // 4. A failed dialog kept by the holder would have left the count at 3.
  EXPECT_EQ(tstseams::Count("CreateRelationDialog"), 4);
}

TEST_F(GlobalOnFrameTest, UnregisteredDialogCallbacksFailWithAnInternalError) {
  // An empty set replaces the recording doubles, and the returned set is kept so that it can be
  // put back at the end.
  const QKTUIDialogCallbacks previous = QKTUIDialogSeams::SetCallbacks(QKTUIDialogCallbacks());
  QKTIGlobal_var spIGlobal = Global();
  QKTCreateRelationDialog* pDialog = nullptr;
  HRESULT hr = spIGlobal->GetCreateRelationDialogPtr(&pDialog);
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_EQ(pDialog, nullptr);
  EXPECT_THAT(QKTUIDialogSeams::UpdateParamsDialogUpdate(), FailsWithMessageId("HResultFailedERR_1001"));
  EXPECT_THAT(QKTUIDialogSeams::ResetListViewCollection(nullptr), FailsWithMessageId("HResultFailedERR_1001"));
  QKTUIDialogSeams::SetCallbacks(previous);
  // No double was reached while the empty set was in place.
  EXPECT_TRUE(tstseams::g_Calls.empty());
}

TEST_F(GlobalOnFrameTest, AddingOperationsCheckTheirArgumentsBeforeMakingTheList) {
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_TRUE(!!spIGlobal);
  CATListValCATUnicodeString Two, Three;
  Two.Append("a");
  Two.Append("b");
  // Three starts as a copy of Two and gets one more entry, so the lists hold 2 and 3 texts. The
  // two calls below try the mismatch both ways: more reasons than files, then more files than
  // reasons.
  Three = Two;
  Three.Append("c");
  EXPECT_LT(spIGlobal->AddCouldNotDownloadFilesInfo(Two, Three), 0);
  EXPECT_LT(spIGlobal->AddFileUploadsFailedInfo(Three, Two), 0);
  EXPECT_LT(spIGlobal->AddMessageToInfoListDialog(nullptr), 0);
  EXPECT_LT(spIGlobal->AddMessagesFromPdmToInfoListDialog(CATIDOMDocument_var()), 0);
  // A response without messages is no error, but it gives no reason to make the list either, as
  // the null check below shows.
  EXPECT_EQ(spIGlobal->AddMessagesFromPdmToInfoListDialog(Parse("<response><function name=\"f\"/></response>")), S_OK);
  EXPECT_EQ(HeldDialog(), nullptr);

  EXPECT_EQ(spIGlobal->AddDownloadedFilesInfo(CATListValCATUnicodeString()), S_OK);
  ASSERT_NE(HeldDialog(), nullptr) << "an empty list still makes the list";
  // Starts at 0, so the 1 expected below can only come from IsEmpty.
  unsigned char bEmpty = 0;
  HeldDialog()->IsEmpty(&bEmpty);
  EXPECT_EQ(bEmpty, 1);
}

TEST_F(GlobalOnFrameTest, EveryAddingOperationReachesItsSection) {
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_TRUE(!!spIGlobal);
  CATListValCATUnicodeString Files, Reasons;
  Files.Append("u1.CATPart");
  Files.Append("u2.CATPart");
  // Reasons runs parallel to Files: u1 belongs to r1, and u2 has an empty reason, which leaves its
  // entry as the bare file name.
  Reasons.Append("r1");
  Reasons.Append("");
  EXPECT_EQ(spIGlobal->AddMessagesFromPdmToInfoListDialog(
                Parse("<response><pdmMessages><pdmMessage type=\"INFORMATION\">hello</pdmMessage></pdmMessages>"
                      "</response>")),
            S_OK);
  EXPECT_EQ(spIGlobal->AddDownloadedFileInfo("d.CATPart"), S_OK);
  EXPECT_EQ(spIGlobal->AddDownloadedFilesInfo(Files), S_OK);
  EXPECT_EQ(spIGlobal->AddUploadedFilesInfo(Files), S_OK);
  EXPECT_EQ(spIGlobal->AddUploadedFileInfo(CATUnicodeString("u3.CATPart")), S_OK);
  EXPECT_EQ(spIGlobal->AddCouldNotDownloadFilesInfo(Files, Reasons), S_OK);
  EXPECT_EQ(spIGlobal->AddFileUploadsFailedInfo(Files, Reasons), S_OK);
  // The test looks for the bare name, which the entry with its reason is not.
  EXPECT_EQ(spIGlobal->AddFileUploadFailedInfo(CATUnicodeString("u1.CATPart")), S_OK);
  EXPECT_EQ(spIGlobal->AddFileUploadFailedInfo(CATUnicodeString("u2.CATPart")), S_OK);
  EXPECT_EQ(spIGlobal->AddDeletedNodeInfo("gone"), S_OK);
  EXPECT_EQ(spIGlobal->AddCouldNotDeleteNodeInfo("kept", "used"), S_OK);
  QKTInfoListDialog* pDialog = HeldDialog();
  ASSERT_NE(pDialog, nullptr);
  pDialog->Show();
  // The sections come in a fixed order, not in the order of the calls: "Deleted:" stands before
  // the failed downloads although it was filled later. The failed entries also turn the result
  // into a success with warnings.
  EXPECT_EQ(Printout(pDialog),
            (std::vector<std::string>{"Messages from the PDM system:", "", "PDM: hello", "", "Downloaded files:",
                                      "d.CATPart", "u1.CATPart", "u2.CATPart", "", "Uploaded files:", "u1.CATPart",
                                      "u2.CATPart", "u3.CATPart", "", "Deleted:", "gone", "",
                                      "Files that could not be downloaded:", "u1.CATPart ( r1 )", "u2.CATPart", "",
                                      "Files that could not be uploaded:", "u1.CATPart (r1)", "u2.CATPart", "u1.CATPart", "",
                                      "Not deleted:", "kept used", "",
                                      "result: ActionResult_SuccessWithWarnings The action was successful, with "
                                      "warnings."}));
}

TEST_F(GlobalOnFrameTest, ThePdmWindowsCloseFromTheLastAndTheFirstStays) {
  TSTListedWindowOnFrm::s_Events.clear();
  // Must be on before the windows are made and asked for the interface, because the registered
  // creator reads it at that moment.
  TSTListedWindowOnFrm::s_bOn = true;
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_TRUE(!!spIGlobal);
  EXPECT_EQ(spIGlobal->DeleteAllQktFrmWindowsInList(), S_OK) << "an empty list";
  EXPECT_LT(spIGlobal->AddQktFrmWindowToList(QKTIQktFrmWindow_var()), 0);
  EXPECT_LT(spIGlobal->RemoveQktFrmWindowFromList(QKTIQktFrmWindow_var()), 0);

  CATFrmLayout* pLayout = CATFrmLayout::CreateLayout();
  CATFrmEditor* pEditor = new CATFrmEditor(nullptr);
  for (const char* name : {"W1", "W2", "W3"}) {
    CATFrmWindow* pWindow = new CATFrmWindow(pEditor, name);
    pLayout->AddWindow(pWindow);
    ASSERT_EQ(spIGlobal->AddQktFrmWindowToList(QKTIQktFrmWindow_var(pWindow)), S_OK);
    // Gives up the test's own reference; the window lives on in the layout it was added to.
    pWindow->Release();
  }
  pEditor->Release();
  // W4 does have the interface, because the switch is on, but it was never added. Removing it
  // succeeds, unlike removing the null handle above.
  CATFrmWindow* pUnlisted = new CATFrmWindow(nullptr, "W4");
  EXPECT_EQ(spIGlobal->RemoveQktFrmWindowFromList(QKTIQktFrmWindow_var(pUnlisted)), S_OK) << "not listed";
  pUnlisted->Release();

  // Each Cleanup takes its window out of the list during the walk. Going from the last to the
  // first, a removal does not shift the windows still to come.
  EXPECT_EQ(spIGlobal->DeleteAllQktFrmWindowsInList(), S_OK);
  EXPECT_EQ(TSTListedWindowOnFrm::s_Events, (std::vector<std::string>{"cleanup W3", "cleanup W2", "cleanup W1"}));
  // W1 was cleaned up like the others, as its event shows, but its host window stays in the
  // layout.
  ASSERT_EQ(pLayout->GetWindowList().Size(), 1) << "W3 and W2 deleted, W1 kept";
  // CATIA lists count from 1, so this is the one window left.
  EXPECT_EQ(pLayout->GetWindowList()[1]->GetBaseName().StdString(), "W1");
  // The list is empty: a second walk cleans up nothing.
  EXPECT_EQ(spIGlobal->DeleteAllQktFrmWindowsInList(), S_OK);
  EXPECT_EQ(TSTListedWindowOnFrm::s_Events.size(), 3u);
  CATFrmLayout::DeleteLayout();
  TSTListedWindowOnFrm::s_bOn = false;
}

TEST_F(GlobalOnFrameTest, AnExpiredLoginGoesToTheLoginDialogOnce) {
  QKTIGlobal_var spIGlobal = Global();
  ASSERT_TRUE(!!spIGlobal);
  EXPECT_EQ(spIGlobal->SetLoginExpired(), S_OK);
  EXPECT_EQ(tstseams::g_Calls, (std::vector<std::string>{"LoginExpired"}));
  // Without a login dialog registered nothing happens, and the services still succeed.
  const QKTLoginCallbacks previous = QKTLoginDialog::SetLoginCallbacks(QKTLoginCallbacks());
  EXPECT_EQ(spIGlobal->SetLoginExpired(), S_OK);
  QKTLoginDialog::SetLoginCallbacks(previous);
  // Still the one call from the first SetLoginExpired, so the second reached no double.
  EXPECT_EQ(tstseams::g_Calls.size(), 1u);
}

}  // namespace
