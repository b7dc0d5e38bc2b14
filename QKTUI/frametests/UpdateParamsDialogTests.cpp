// The update dialog with the add-in's own application services: its widgets for the PDM system
// and data model, the job rows of the three groups, the update button, and the messages the
// update writes back through the application services' refresh of the remembered dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "CATDialogDriver.h"
#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgEditor.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "FrameTestSupport.h"
#include "QKTFailureChecks.h"
#include "QKTIPsnNode.h"
#include "QKTPdmMessage.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTUIDialogSeams.h"
#include "QKTUpdateParamsDialog.h"
#include "QKTUserInterfaceUtil.h"
#include "TSTPdmSession.h"

namespace {

// The update behind the dialog: its records, what the dialog asked, and what the update does.
class TSTJobs : public QKTUpdateParamsJobs {
 public:
  HRESULT GetRecords(CATListValQKTPsnNodeForUpdate* oReadOnly, CATListValQKTPsnNodeForUpdate* oNew,
                     CATListValQKTPsnNodeForUpdate* oWritable) override {
    *oReadOnly = m_ReadOnly;
    *oNew = m_New;
    *oWritable = m_Writable;
    return S_OK;
  }
  HRESULT CreateNewVersionAtUpdate(CATBoolean ibCreateNewVersion) override {
    m_Calls.push_back(ibCreateNewVersion ? "NewVersion true" : "NewVersion false");
    return S_OK;
  }
  HRESULT DoUpdate(CATBoolean) override {
    m_Calls.push_back("DoUpdate");
    if (m_bFails) return QKTReturnAssertionFailed("the update's own check", __LINE__, __FILE__);
    if (m_OnUpdate) m_OnUpdate();
    // As the update manager does at its end: the remembered dialog shows the messages.
    return QKTUIDialogSeams::UpdateParamsDialogUpdate();
  }
  CATListValQKTPsnNodeForUpdate m_ReadOnly, m_New, m_Writable;
  std::vector<std::string> m_Calls;
  std::function<void()> m_OnUpdate;
  bool m_bFails = false;
};

std::string Printed(const CATDialog* ipWidget) {
  std::ostringstream out;
  CATDialogDriver::Print(ipWidget, out);
  return out.str();
}

std::string Parameter(const char* iName) {
  CATUnicodeString usValue("(unset)");
  (void)QKTGlobVarsUtil::GetUpdateParameter(iName, &usValue, 0);
  return usValue.StdString();
}

CATUnicodeString Cell(const CATDlgMultiList* ipList, int iColumn, int iRow) {
  CATUnicodeString usText("(none)");
  if (ipList) ipList->GetColumnItem(iColumn, usText, iRow);
  return usText;
}

class UpdateParamsDialogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_TRUE(m_Docs.Ok());
    SetEnv("QKT_XMAP", m_Docs.Path());
    QKTUpdateParamsDialog::RegisterWithApplicationServices();
    CATSession* pSession = nullptr;
    ASSERT_EQ(Create_Session("test", pSession), S_OK);
    m_spJobs = std::make_shared<TSTJobs>();
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    (void)Delete_Session("test");  // always succeeds
    FrameTest::TearDown();
  }
  // The system of the schema and the session's data model and workspaces.
  void Session(const std::string& iSystem, const std::string& iDataModel) {
    UseSchema(iSystem, 1);
    std::vector<std::pair<std::string, std::string>> attrs;
    if (!iDataModel.empty()) attrs.push_back({"catiaDocumentDataModel", iDataModel});
    attrs.push_back({"WorkspaceInfo\" type=\"GenericObject",
                     "<o><a name=\"WS-B\" type=\"GenericSimpleList\"><v>f2</v><v>f1</v></a>"
                     "<a name=\"WS-A\" type=\"GenericSimpleList\"><v>g1</v></a></o>"});
    ASSERT_TRUE(TSTSetPdmSessionAttributes(attrs, &m_spSessionDoc));
  }
  // A record of a part document of that name (its reference product); a name without product
  // (a drawing) when asked.
  QKTPsnNodeForUpdate Record(const std::string& iName, bool ibWithProduct = true) {
    QKTPsnNodeForUpdate record;
    const std::string path = m_Docs.File(iName + (ibWithProduct ? ".CATPart" : ".CATDrawing"));
    if (!ibWithProduct) {
      EXPECT_EQ(record.SetDocumentFilePath(path.c_str()), S_OK);
      return record;
    }
    EXPECT_TRUE(WriteTextFile(path, "<Document type=\"CATPart\"><Product partNumber=\"" + iName + "\"/></Document>"));
    CATDocument* pDoc = nullptr;
    EXPECT_EQ(CATDocumentServices::OpenDocument(path.c_str(), pDoc), S_OK);
    if (!pDoc) return record;
    CATIDocRoots_var spRoots(pDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
    CATIProduct_var spRoot = pRoots && pRoots->Size() ? CATIProduct_var((*pRoots)[1]) : CATIProduct_var();
    EXPECT_TRUE(!!spRoot);
    EXPECT_EQ(record.SetReferenceNode(spRoot), S_OK);
    return record;
  }
  static void AddMessages(const QKTPsnNodeForUpdate& iRecord, const std::vector<std::pair<const char*, const char*>>& iMessages) {
    CATIProduct_var spProduct;
    ASSERT_EQ(iRecord.GetPsnNode(&spProduct), S_OK);
    QKTIPsnNode_var spNode = spProduct;
    ASSERT_TRUE(!!spNode);
    CATListValQKTPdmMessage Messages;
    for (const auto& m : iMessages) Messages.Append(QKTPdmMessage(m.first, m.second));
    ASSERT_EQ(spNode->AddMessagesFromPdm(Messages), S_OK);
  }
  QKTUpdateParamsDialog* Open(const std::string& iConfirmation = "Items:\nA") {
    QKTUpdateParamsDialog* pDialog = new QKTUpdateParamsDialog();
    CATListPtrQKTSimpleListAttr Workspaces;
    (void)QKTPdmSessionUtil::GetPdmSessionWorkspaceInformation(&Workspaces);
    pDialog->Build("Update PDM", iConfirmation.c_str(), Workspaces, m_spJobs);
    return pDialog;
  }
  static std::vector<std::string> Lines(const CATDlgEditor* ipEditor) {
    std::vector<std::string> lines;
    for (int i = 0; ipEditor && i < ipEditor->GetLineCount(); i++) {
      CATUnicodeString usLine;
      ipEditor->GetLine(usLine, i);
      lines.push_back(usLine.StdString());
    }
    return lines;
  }
  // The shown status icon and the message.
  static std::string Result(QKTUpdateParamsDialog* ipDialog) {
    for (const char* name : {"StatusIcon", "StatusIconSuccess", "StatusIconWarning", "StatusIconFailed"}) {
      CATDialog* pIcon = CATDialogDriver::FindWidget(ipDialog, name);
      if (pIcon && pIcon->GetVisibility() == CATDlgShow) {
        CATDialog* pMessage = CATDialogDriver::FindWidget(ipDialog, "StatusMessage");
        return std::string(name) +
               (pMessage && pMessage->GetVisibility() == CATDlgShow ? " " + pMessage->GetTitle().StdString() : "");
      }
    }
    return "none";
  }

  TempFolder m_Docs;
  CATIDOMDocument_var m_spSessionDoc;
  std::shared_ptr<TSTJobs> m_spJobs;
};

}  // namespace

namespace {

struct SystemRow {
  const char* name;
  const char* system;
  const char* dataModel;
  bool versioning;
  bool workspaces;
  std::vector<std::string> output;
};

// A row is named by its name in test output (its raw bytes hold padding).
void PrintTo(const SystemRow& iRow, std::ostream* ioStream) { *ioStream << iRow.name; }

class UpdateParamsSystemTest : public UpdateParamsDialogTest, public ::testing::WithParamInterface<SystemRow> {};

}  // namespace

// The PDM system and the data model decide the parameter widgets and the first output.
TEST_P(UpdateParamsSystemTest, TheSystemAndDataModelChooseTheWidgets) {
  const SystemRow& r = GetParam();
  Session(r.system, r.dataModel);
  m_spJobs->m_Writable.Append(Record("W1"));
  QKTUpdateParamsDialog* pDialog = Open();
  EXPECT_EQ(pDialog->GetVisibility(), CATDlgShow);
  EXPECT_EQ(pDialog->GetTitle().StdString(), "Update PDM");
  EXPECT_EQ(CATDialogDriver::FindWidget(pDialog, "VersioningCheckButton") != nullptr, r.versioning);
  CATDlgCombo* pWorkspace = dynamic_cast<CATDlgCombo*>(CATDialogDriver::FindWidget(pDialog, "WorkspaceCombo"));
  CATDlgCombo* pFolder = dynamic_cast<CATDlgCombo*>(CATDialogDriver::FindWidget(pDialog, "FolderCombo"));
  EXPECT_EQ(pWorkspace != nullptr, r.workspaces);
  if (pWorkspace && pFolder) {
    // Sorted, the empty workspace first and chosen: its folder list is the empty entry.
    EXPECT_NE(Printed(pWorkspace).find("lines [\"\", \"WS-A\", \"WS-B\"] selected 0"), std::string::npos)
        << Printed(pWorkspace);
    EXPECT_NE(Printed(pFolder).find("lines [\"\"]"), std::string::npos) << Printed(pFolder);
    EXPECT_EQ(pWorkspace->Choose(2), 1);  // WS-B: its folders, sorted
    EXPECT_NE(Printed(pFolder).find("lines [\"f1\", \"f2\"] selected 0"), std::string::npos) << Printed(pFolder);
  }
  EXPECT_EQ(Lines(pDialog->GetUpdateTextEditor()), r.output);
  EXPECT_EQ(m_spJobs->m_Calls, std::vector<std::string>{"NewVersion false"});
  CATDialog::Destroy(pDialog);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, UpdateParamsSystemTest,
    ::testing::Values(SystemRow{"Aras", "Aras", "", true, false, {}},
                      SystemRow{"MatrixJX4", "Matrix", "JX4", true, true, {"Items:", "A", ""}},
                      SystemRow{"MatrixQKT", "Matrix", "QKT", false, true, {"Items:", "A", ""}},
                      SystemRow{"UnknownSystem", "Windchill", "", true, false, {"Items:", "A", ""}}),
    [](const ::testing::TestParamInfo<SystemRow>& iInfo) { return std::string(iInfo.param.name); });

// Three read-only, one new and two writable records: six rows in group order, numbered, the new
// one marked for its result and trace line; the two number columns hidden.
TEST_F(UpdateParamsDialogTest, JobRowsFollowTheGroupsAndCarryTheirRecordNumbers) {
  Session("Aras", "");
  for (const char* name : {"R1", "R2", "R3"}) m_spJobs->m_ReadOnly.Append(Record(name, false));
  m_spJobs->m_New.Append(Record("N1"));
  for (const char* name : {"W1", "W2"}) m_spJobs->m_Writable.Append(Record(name, false));
  QKTUpdateParamsDialog* pDialog = Open();
  CATDlgMultiList* pList = pDialog->GetJobMultiList();
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->GetLineCount(), 6);
  const char* const files[] = {"R1.CATDrawing", "R2.CATDrawing", "R3.CATDrawing", "N1.CATPart", "W1.CATDrawing",
                               "W2.CATDrawing"};
  const char* const operations[] = {"read-only", "read-only", "read-only", "create", "update", "update"};
  for (int row = 0; row < 6; row++) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(pList, 0, row).StdString(), files[row]);
    EXPECT_EQ(Cell(pList, 5, row).StdString(), operations[row]);
    EXPECT_EQ(Cell(pList, 7, row).StdString(), row == 3 ? "-1" : "");
    EXPECT_EQ(Cell(pList, 8, row).StdString(), std::to_string(row + 1));
  }
  EXPECT_EQ(pDialog->GetJobRecordCount(), 6);
  EXPECT_EQ(pList->IsColumnShown(7) + pList->IsColumnShown(8), 0);
  EXPECT_EQ(pList->GetColumnTextWidth(0), 24);  // from the dialog's resource catalog
  CATDialog::Destroy(pDialog);
}

// The update button: parameters stored, the dialog remembered, the button off for good; the
// messages of the products and of the information list go to the output and the rows' results.
TEST_F(UpdateParamsDialogTest, TheUpdateWritesMessagesResultsAndTheRunsOwnResult) {
  Session("Matrix", "JX4");
  const QKTPsnNodeForUpdate ok = Record("OK"), warned = Record("WARN"), failed = Record("FAIL"), quiet = Record("Q");
  for (const QKTPsnNodeForUpdate& r : {ok, warned, failed, quiet}) m_spJobs->m_Writable.Append(r);
  m_spJobs->m_OnUpdate = [&] {
    AddMessages(ok, {{"stored", "INFORMATION"}});
    AddMessages(warned, {{"old\nrevision", "WARNING"}, {"stored", "INFORMATION"}});
    AddMessages(failed, {{"broken", "NOT_A_TYPE"}});
  };
  QKTUpdateParamsDialog* pDialog = Open("");
  CATDlgCheckButton* pVersioning =
      dynamic_cast<CATDlgCheckButton*>(CATDialogDriver::FindWidget(pDialog, "VersioningCheckButton"));
  ASSERT_NE(pVersioning, nullptr);
  pVersioning->Activate();
  CATDlgCombo* pWorkspace = dynamic_cast<CATDlgCombo*>(CATDialogDriver::FindWidget(pDialog, "WorkspaceCombo"));
  ASSERT_NE(pWorkspace, nullptr);
  pWorkspace->Choose(2);
  CATDlgPushButton* pUpdate = dynamic_cast<CATDlgPushButton*>(CATDialogDriver::FindWidget(pDialog, "UpdateButton"));
  ASSERT_NE(pUpdate, nullptr);
  pUpdate->Press();

  EXPECT_EQ(m_spJobs->m_Calls, (std::vector<std::string>{"NewVersion false", "NewVersion true", "DoUpdate"}));
  EXPECT_EQ(Parameter("Versioning"), "true");
  EXPECT_EQ(Parameter("WorkspaceName"), "WS-B");
  EXPECT_EQ(Parameter("FolderName"), "f1");
  QKTUpdateParamsDialog* pRemembered = nullptr;
  QKTUserInterfaceUtil::GetUpdateParamsDialog(&pRemembered);
  EXPECT_EQ(pRemembered, pDialog);
  EXPECT_EQ(pUpdate->GetSensitivity(), CATDlgDisable);

  CATDlgMultiList* pList = pDialog->GetJobMultiList();
  const char* const results[] = {"done", "done with warnings", "failed", ""};
  for (int row = 0; row < 4; row++) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Cell(pList, 6, row).StdString(), results[row]);
  }
  EXPECT_EQ(Lines(pDialog->GetUpdateTextEditor()),
            (std::vector<std::string>{"", "", "stored", " ", "old revision", "stored", " ", "broken", " "}));
  EXPECT_EQ(Cell(pList, 7, 1).StdString(), "4");  // the warned row's messages start at line 4
  EXPECT_EQ(Result(pDialog), "StatusIconFailed The action failed.");

  // A click on the warned row scrolls the output to its messages.
  EXPECT_EQ(pList->SelectRows({1}), 1);
  EXPECT_EQ(pDialog->GetUpdateTextEditor()->GetFirstVisibleLine(), 4);

  // The information list collected instead of showing itself; once the dialog is gone it
  // shows itself again.
  QKTInfoListDialog* pInfoList = HeldDialog();
  ASSERT_NE(pInfoList, nullptr);
  CATDialog::Destroy(pDialog);
  pRemembered = nullptr;
  QKTUserInterfaceUtil::GetUpdateParamsDialog(&pRemembered);
  EXPECT_EQ(pRemembered, nullptr);
  (void)Global()->AddWarningToInfoListDialog("later");
  pInfoList->Show();
  EXPECT_EQ(pInfoList->GetVisibility(), CATDlgShow);
  pInfoList->Empty();

  // A second run without warnings shows success, whatever the first left in the list.
  m_spJobs = std::make_shared<TSTJobs>();
  m_spJobs->m_Writable.Append(Record("AGAIN"));
  QKTUpdateParamsDialog* pSecond = Open("");
  dynamic_cast<CATDlgPushButton*>(CATDialogDriver::FindWidget(pSecond, "UpdateButton"))->Press();
  EXPECT_EQ(Result(pSecond), "StatusIconSuccess The action was successful.");
  CATDialog::Destroy(pSecond);
}

// A single new document named "New" starts the update as soon as the dialog is built.
TEST_F(UpdateParamsDialogTest, OnlyASingleNewDocumentNamedNewStartsAtOnce) {
  struct Row {
    const char* name;
    std::vector<std::string> newNames;
    int writable;
    bool starts;
  };
  const Row rows[] = {{"New.CATPart", {"New"}, 0, true},
                      {"Other.CATPart", {"Other"}, 0, false},
                      {"New and a writable one", {"New"}, 1, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Session("Aras", "");
    m_spJobs = std::make_shared<TSTJobs>();
    for (const std::string& name : r.newNames) m_spJobs->m_New.Append(Record(name));
    // A new document's row is made; the document becomes writable and changed.
    for (int i = 0; i < r.writable; i++) m_spJobs->m_Writable.Append(Record("W" + std::to_string(i), false));
    QKTUpdateParamsDialog* pDialog = Open();
    EXPECT_EQ(m_spJobs->m_Calls.size() == 2 && m_spJobs->m_Calls[1] == "DoUpdate", r.starts);
    CATDialog::Destroy(pDialog);
    CATDialogDriver::EndEvent();
    (void)Delete_Session("test");  // the next row opens its documents anew
    CATSession* pSession = nullptr;
    ASSERT_EQ(Create_Session("test", pSession), S_OK);
  }
}

// An update that fails without a word in the information list: its error goes to the output
// and the result shows the failure, without a message box.
TEST_F(UpdateParamsDialogTest, AFailedUpdateWithoutMessagesShowsItsErrorInTheOutput) {
  Session("Aras", "");
  m_spJobs->m_Writable.Append(Record("W1"));
  m_spJobs->m_bFails = true;
  QKTUpdateParamsDialog* pDialog = Open("");
  dynamic_cast<CATDlgPushButton*>(CATDialogDriver::FindWidget(pDialog, "UpdateButton"))->Press();
  const std::vector<std::string> lines = Lines(pDialog->GetUpdateTextEditor());
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("the update's own check"), std::string::npos) << lines.back();
  EXPECT_EQ(Result(pDialog), "StatusIconFailed The action failed.");
  EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
  CATDialog::Destroy(pDialog);
}
