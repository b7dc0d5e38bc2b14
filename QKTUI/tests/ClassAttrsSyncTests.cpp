// The class attributes dialog of a waiting synchronization: it holds the update run, writes its
// forms as dialog XML into the transaction's records (D1/D2 placement, "&" and quotes escaped
// once), hands its answer to the run, refuses a finished run, cancels the transaction when a
// replacement fails, and answers each line of its corresponding-part combo (the part picker
// double standing in for the query dialog).
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "CATDlgCombo.h"
#include "FormTestSupport.h"
#include "QKTAuxDrwNodeForSync.h"
#include "QKTChildPsnNodeForSync.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDialogElementContainer.h"
#include "QKTFormAttrListCont.h"
#include "QKTSynchronizePartState.h"
#include "QKTUpdateRun.h"
#include "QKTUserInterfaceUtil.h"
#include "TSTShownBoxes.h"
#include "TSTSyncStateAccess.h"
#include "TSTWaitingSync.h"
#include "TSTGlobalOnFrame.h"
#include "TSTGraphNodes.h"
#include "TSTPartPicker.h"
#include "TSTPdmSession.h"

namespace {

// The file class holds "&" and quotes, as a class from the server may.
const char kSyncBody[] = R"(
    <partClasses><partClassName name="Part" canHaveSubParts="false"/><partClassName name="Assembly" canHaveSubParts="true"/><partClassName name="Bare" canHaveSubParts="false"/></partClasses>
    <object name="Part" displayName="Part" icon="p.bmp">
      <form name="Create"><formAttribute name="number" widgetType="SingleLineEditor" mode="update" required="true"/></form>
    </object>
    <object name="Assembly" displayName="Assembly" icon="a.bmp">
      <form name="Create"><formAttribute name="number" widgetType="SingleLineEditor" mode="update"/></form>
    </object>
    <object name="Bare" displayName="Bare" icon="b.bmp"/>
    <object name="Doc &amp; &quot;Co&quot;" displayName="Doc" icon="d.bmp">
      <form name="Register"><formAttribute name="title" widgetType="SingleLineEditor" mode="update"/>
        <qktFormAttribute name="QktCorrespondingPart" widgetType="ComboBox" mode="update"/></form>
    </object>
    <dataSource name="DSParts" type="ValueList" additionalValues="PdmPartsInQktSession"/>
    <attribute name="number" displayName="Number" isPartNumber="true"/>
    <attribute name="title" displayName="Title"/>
    <qktAttribute name="QktCorrespondingPart" displayName="Corresponding part" qktAttrInfo="CorrespondingPart" dataSource="DSParts"/>
)";
const char kFileClass[] = "Doc & \"Co\"";

class ClassAttrsSyncTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    UseSchema(kSyncBody);
    SetSession("true");
    m_PreviousCreator = QKTUpdateRun::SetSynchronizationCreator(&TSTCreateWaitingSync);
    QKTUserInterfaceHooks hooks = m_PreviousHooks = QKTUserInterfaceUtil::SetHooks(QKTUserInterfaceHooks());
    hooks.GetRefreshButtonFlag = [](QKTFormAttrListCont*, unsigned char* pb) -> HRESULT {
      *pb = 0;
      return S_OK;
    };
    hooks.GetAllDialogContainerAttributes = m_PreviousHooks.GetAllDialogContainerAttributes;
    hooks.CheckAttributeValues = m_PreviousHooks.CheckAttributeValues;
    QKTUserInterfaceUtil::SetHooks(hooks);
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    QKTUserInterfaceUtil::SetHooks(m_PreviousHooks);
    QKTUpdateRun::SetSynchronizationCreator(m_PreviousCreator);
    m_spRun.reset();
    TSTCurrentWaitingSync().reset();
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    FormTest::TearDown();
  }
  void SetSession(const char* iBom) {
    ASSERT_TRUE(TSTSetPdmSessionAttributes(
        std::vector<std::pair<std::string, std::string>>{{"UseBomPartStructure", iBom},
                                                         {"CATDrawingType", "Doc &amp; &quot;Co&quot;"},
                                                         {"DefaultPdmPartClass", "Part"}},
        &m_spSessionDoc));
  }
  // A run waiting in a transaction of group "PN-1" with the given auxiliary records.
  void StartRun(int iAuxPsn, int iAuxDrw) {
    TSTCurrentWaitingSync() = std::make_shared<TSTWaitingSync>();
    QKTSynchronizePartStateTestAccess::SetMain(TSTCurrentWaitingSync()->m_State, CATIProduct_var(), "PN-1");
    for (int i = 0; i < iAuxPsn; i++)
      QKTSynchronizePartStateTestAccess::AddAux(TSTCurrentWaitingSync()->m_State, new QKTChildPsnNodeForSync("auxPsnNodeForSync"));
    for (int i = 0; i < iAuxDrw; i++)
      QKTSynchronizePartStateTestAccess::AddDrw(TSTCurrentWaitingSync()->m_State, new QKTAuxDrwNodeForSync());
    m_spRun = QKTUpdateRun::Create();
    ASSERT_EQ(m_spRun->CreateSynchronization(CATBaseUnknown_var()), S_OK);
  }
  QKTCreateClassAttrsDialog* Open() {
    QKTCreateClassAttrsDialog* pDialog = nullptr;
    const HRESULT hr = QKTCreateClassAttrsDialog::OpenForSynchronization(QKTSyncClassAttrsRequest(), m_spRun, &pDialog);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDialog;
  }
  static void SetField(QKTFormAttrListCont* ipForm, const char* iName, const char* iValue) {
    ASSERT_NE(ipForm, nullptr);
    QKTDialogElementContainer* pField = nullptr;
    ASSERT_EQ(ipForm->GetSingleValueDialogElementPtr(iName, &pField), S_OK) << iName;
    ASSERT_EQ(pField->SetValue(iValue, TRUE), S_OK);
  }
  std::string MainXml() {
    QKTMainPsnNodeForSync* pMain = nullptr;
    EXPECT_EQ(TSTCurrentWaitingSync()->m_State.GetMainPsnNodeForSyncPtr(&pMain), S_OK);
    return pMain ? pMain->GetDialogXmlString().StdString() : "?";
  }
  static std::string FirstXml(CATListPtrQKTCatiaNodeForSync* ipList) {
    return ipList && ipList->Size() > 0 ? (*ipList)[1]->GetDialogXmlString().StdString() : "-";
  }
  // The combo of the corresponding part, its lines as the form makes them from the session's
  // data source: the empty line of an optional field, a line per part class, the query, the
  // label, a line per session part.
  static CATDlgCombo* Combo(QKTCreateClassAttrsDialog* ipDialog, int iSessionParts) {
    CATDlgCombo* pCombo = nullptr;
    EXPECT_EQ(ipDialog->GetCorrespondingPartComboBoxPtr(&pCombo), S_OK);
    if (!pCombo) return nullptr;
    pCombo->ClearLine();
    for (const char* line : {"", "Create a new Part", "Create a new Assembly", "Create a new Bare", "Query for a part",
                             "Select a part in the session"})
      pCombo->SetLine(line);
    for (int i = 1; i <= iSessionParts; i++) pCombo->SetLine(("  part " + std::to_string(i)).c_str());
    return pCombo;
  }

  QKTUpdateRunHandle m_spRun;
  QKTUpdateRunSynchronizationCreator m_PreviousCreator = nullptr;
  QKTUserInterfaceHooks m_PreviousHooks;
  CATIDOMDocument_var m_spSessionDoc;
  TSTPartPickerScope m_Pickers;
};

struct PlacementRow {
  const char* name;
  const char* bom;
  int auxPsn, auxDrw;
  std::string auxPsnXml, auxDrwXml, mainXml;
};

TEST_F(ClassAttrsSyncTest, OkWritesTheFormsAsDialogXmlIntoTheRecordsAndContinues) {
  const std::string d1 = "<d class=\"Doc &amp; &quot;Co&quot;\"><a name=\"title\">A &amp; &quot;B&quot;</a>";
  const std::string d2 = "<d class=\"Part\"><a name=\"number\">N&lt;1&gt;</a></d>";
  const PlacementRow rows[] = {
      {"an auxiliary product takes D1", "true", 1, 1, d1, "", d2},
      {"else an auxiliary drawing takes D1", "true", 0, 2, "-", d1, d2},
      {"else the main record takes D2 and D1", "true", 0, 0, "-", "-", d2 + d1},
      {"without BOM part structure there is no D2", "false", 1, 0, d1, "-", ""},
  };
  for (const PlacementRow& row : rows) {
    SCOPED_TRACE(row.name);
    SetSession(row.bom);
    StartRun(row.auxPsn, row.auxDrw);
    QKTCreateClassAttrsDialog* pDialog = Open();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(pDialog->GetInternalClassName().StdString(), kFileClass);
    EXPECT_EQ(pDialog->GetCorrespondingPartFormAttrListCont() != nullptr, std::string(row.bom) == "true");
    SetField(pDialog->GetFormAttrListCont(), "title", "A & \"B\"");
    if (pDialog->GetCorrespondingPartFormAttrListCont())
      SetField(pDialog->GetCorrespondingPartFormAttrListCont(), "number", "N<1>");
    EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    EXPECT_TRUE(pDialog->IsDestructionRequested());
    CATListPtrQKTCatiaNodeForSync *pAuxPsn = nullptr, *pAuxDrw = nullptr;
    ASSERT_EQ(TSTCurrentWaitingSync()->m_State.GetAuxPsnNodesForSyncPtr(&pAuxPsn), S_OK);
    ASSERT_EQ(TSTCurrentWaitingSync()->m_State.GetAuxDrwNodesForSyncPtr(&pAuxDrw), S_OK);
    // D1 holds the combo's field as well; the start of the text is what the class and the
    // escaping decide.
    EXPECT_THAT(FirstXml(pAuxPsn), ::testing::StartsWith(row.auxPsnXml));
    EXPECT_THAT(FirstXml(pAuxDrw), ::testing::StartsWith(row.auxDrwXml));
    EXPECT_THAT(MainXml(), ::testing::StartsWith(row.mainXml));
    QKTTransactionStatus status = QKT_TRANSACTION_STATUS_INVALID;
    ASSERT_EQ(TSTCurrentWaitingSync()->m_State.GetTransactionStatus(&status, nullptr), S_OK);
    EXPECT_EQ(status, QKT_TRANSACTION_STATUS_WORKING);
    EXPECT_THAT(TSTCurrentWaitingSync()->m_Calls, ::testing::ElementsAre("Continue"));
    EXPECT_TRUE(TSTShownBoxTitles().empty());
    CATDialogDriver::EndEvent();
    m_spRun.reset();
  }
}

TEST_F(ClassAttrsSyncTest, OkOrCancelOnAFinishedRunIsRefusedWithAMessageAndTheDialogCloses) {
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  for (CATDlgDialog::Button button : {CATDlgDialog::OK, CATDlgDialog::Close}) {
    SCOPED_TRACE(button);
    CATDialogDriver::Reset();
    StartRun(1, 0);
    QKTCreateClassAttrsDialog* pDialog = Open();
    ASSERT_NE(pDialog, nullptr);
    SetField(pDialog->GetCorrespondingPartFormAttrListCont(), "number", "N1");
    m_spRun->End();
    EXPECT_EQ(pDialog->PressButton(button), 1);
    EXPECT_TRUE(pDialog->IsDestructionRequested());
    EXPECT_THAT(TSTShownBoxTitles(), ::testing::ElementsAre(::testing::HasSubstr("1350")));
    EXPECT_TRUE(TSTCurrentWaitingSync()->m_Calls.empty());
    CATDialogDriver::EndEvent();
  }
}

TEST_F(ClassAttrsSyncTest, CancelCancelsTheWaitingTransactionAndTheSynchronizationGoesOn) {
  StartRun(0, 0);
  QKTCreateClassAttrsDialog* pDialog = Open();
  ASSERT_NE(pDialog, nullptr);
  EXPECT_EQ(pDialog->PressButton(CATDlgDialog::Close), 1);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  EXPECT_THAT(TSTCurrentWaitingSync()->m_Calls, ::testing::ElementsAre("Cancel", "Continue"));
}

// Lines, with n = 3 part classes and k = 2 session parts, after the optional field's empty line
// 0: 1..3 a new part of that class, 4 the query, 5 the label, 6..7 the session parts (keys K1,
// K2; K2 no longer in the graph).
TEST_F(ClassAttrsSyncTest, EachLineOfTheCorrespondingPartComboDoesItsPart) {
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  CATBaseUnknown_var spGraph = TSTGraphCont::Create();
  CATBaseUnknown_var spPart = TSTGraphObj::Create("K1", "Assembly");
  dynamic_cast<TSTGraphCont*>(static_cast<CATBaseUnknown*>(spGraph))->m_Nodes["K1"] = spPart;
  TSTGlobalOnFrame::s_spPdmNodeCont = spGraph;
  CATListValCATUnicodeString keys;
  keys.Append("K1");
  keys.Append("K2");

  struct Row {
    const char* name;
    int line;
    bool replaced;
    const char* partClass;  // of the successor, or of the dialog kept
    const char* box;        // the box shown, or ""
  } rows[] = {
      {"the empty line: no choice", 0, false, "Part", ""},
      {"a new part of the second class", 2, true, "Assembly", ""},
      {"the class shown again: built anew", 1, true, "Part", ""},
      {"the label line", 5, false, "Part", "1141"},
      {"a session part", 6, true, "Assembly", ""},
      {"a session part no longer in the graph", 7, false, "Part", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATDialogDriver::Reset();
    StartRun(0, 0);
    QKTCreateClassAttrsDialog* pDialog = Open();
    ASSERT_NE(pDialog, nullptr);
    // The keys of the two session parts, as the data source would have stored them.
    QKTGlobVarsUtil::SetPdmPartNodeKeys(keys);
    CATDlgCombo* pCombo = Combo(pDialog, 2);
    ASSERT_NE(pCombo, nullptr);
    const std::vector<CATDlgDialog*> before = CATDlgDialog::GetDialogs();
    EXPECT_EQ(pCombo->Choose(row.line), 1);
    EXPECT_EQ(pDialog->IsDestructionRequested() != 0, row.replaced);
    QKTCreateClassAttrsDialog* pCurrent = pDialog;
    if (row.replaced) {
      ASSERT_EQ(CATDlgDialog::GetDialogs().size(), before.size() + 1);
      pCurrent = dynamic_cast<QKTCreateClassAttrsDialog*>(CATDlgDialog::GetDialogs().back());
      ASSERT_NE(pCurrent, nullptr);
      EXPECT_EQ(pCurrent->GetSelectedIndex(), row.line);
      EXPECT_EQ(pCurrent->GetVisibility(), CATDlgShow);
    }
    EXPECT_EQ(pCurrent->GetCorrespondingPartPdmClassName().StdString(), row.partClass);
    if (*row.box)
      EXPECT_THAT(TSTShownBoxTitles(), ::testing::ElementsAre(::testing::HasSubstr(row.box)));
    else
      EXPECT_TRUE(TSTShownBoxTitles().empty());
    EXPECT_TRUE(TSTCurrentWaitingSync()->m_Calls.empty());
    CATDialogDriver::EndEvent();
    CATDialog::Destroy(pCurrent);
  }
}

// The combo as the session's data source fills it, with no part loaded: the optional field's
// empty line, a line per part class (the test schema's classes have no catalog text), the query
// and the label; the stored keys are emptied. Each line chooses what it says.
TEST_F(ClassAttrsSyncTest, TheSessionPartsDataSourceFillsTheComboInTheOrderTheChoicesExpect) {
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  CATListValCATUnicodeString stale;
  stale.Append("OLD");
  QKTGlobVarsUtil::SetPdmPartNodeKeys(stale);
  struct Row {
    const char* name;
    int line;
    bool replaced;
    const char* partClass;
  } rows[] = {
      {"the empty line", 0, false, "Part"},
      {"a new part of the second class", 2, true, "Assembly"},
      {"a new part of the first class", 1, true, "Part"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATDialogDriver::Reset();
    StartRun(0, 0);
    QKTCreateClassAttrsDialog* pDialog = Open();
    ASSERT_NE(pDialog, nullptr);
    CATDlgCombo* pCombo = nullptr;
    ASSERT_EQ(pDialog->GetCorrespondingPartComboBoxPtr(&pCombo), S_OK);
    std::vector<std::string> lines;
    for (int i = 0; i < pCombo->GetLineCount(); i++) {
      CATUnicodeString usLine;
      pCombo->GetLine(usLine, i);
      lines.push_back(usLine.StdString());
    }
    EXPECT_THAT(lines, ::testing::ElementsAre("", "Create a new ", "Create a new ", "Create a new ", "Query for a part",
                                              "Select a part in the session"));
    CATListValCATUnicodeString keys;
    ASSERT_EQ(QKTGlobVarsUtil::GetPdmPartNodeKeys(&keys), S_OK);
    EXPECT_EQ(keys.Size(), 0);
    EXPECT_EQ(pCombo->Choose(row.line), 1);
    EXPECT_EQ(pDialog->IsDestructionRequested() != 0, row.replaced);
    QKTCreateClassAttrsDialog* pCurrent =
        row.replaced ? dynamic_cast<QKTCreateClassAttrsDialog*>(CATDlgDialog::GetDialogs().back()) : pDialog;
    ASSERT_NE(pCurrent, nullptr);
    EXPECT_EQ(pCurrent->GetCorrespondingPartPdmClassName().StdString(), row.partClass);
    EXPECT_TRUE(TSTShownBoxTitles().empty());
    CATDialogDriver::EndEvent();
    CATDialog::Destroy(pCurrent);
  }
}

TEST_F(ClassAttrsSyncTest, AFailedReplacementCancelsTheWaitingTransaction) {
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  StartRun(0, 0);
  QKTCreateClassAttrsDialog* pDialog = Open();
  ASSERT_NE(pDialog, nullptr);
  CATDlgCombo* pCombo = Combo(pDialog, 0);
  ASSERT_NE(pCombo, nullptr);
  const size_t before = CATDlgDialog::GetDialogs().size();
  // "Bare" has no "Create" form: its dialog cannot be built.
  EXPECT_EQ(pCombo->Choose(3), 1);
  EXPECT_TRUE(pDialog->IsDestructionRequested());
  EXPECT_THAT(TSTCurrentWaitingSync()->m_Calls, ::testing::ElementsAre("Cancel", "Continue"));
  EXPECT_FALSE(TSTShownBoxTitles().empty());
  CATDialogDriver::EndEvent();
  EXPECT_EQ(CATDlgDialog::GetDialogs().size(), before - 1);
}

// The query line opens the picker double for this dialog; a pick replaces the dialog, and the
// picker follows a replaced opener and closes with an ended one.
TEST_F(ClassAttrsSyncTest, TheQueryLineOpensThePickerWhichHandsAPartBack) {
  StartRun(0, 0);
  QKTCreateClassAttrsDialog* pDialog = Open();
  ASSERT_NE(pDialog, nullptr);
  EXPECT_EQ(Combo(pDialog, 0)->Choose(4), 1);
  TSTPartPicker* pPicker = m_Pickers.Last();
  ASSERT_NE(pPicker, nullptr);
  EXPECT_EQ(pPicker->OpenedBy(), pDialog);
  EXPECT_FALSE(pDialog->IsDestructionRequested());

  // The user chooses a part class meanwhile: the picker serves the successor.
  EXPECT_EQ(Combo(pDialog, 0)->Choose(2), 1);
  ASSERT_EQ(pPicker->Successors().size(), 1u);
  QKTCreateClassAttrsDialog* pSecond = dynamic_cast<QKTCreateClassAttrsDialog*>(pPicker->Successors()[0]);
  ASSERT_NE(pSecond, nullptr);
  CATDialogDriver::EndEvent();

  // The pick reaches the successor, which is replaced by a dialog for the part picked.
  QKTPartPickerOpener* pThird = nullptr;
  EXPECT_EQ(pPicker->Pick(QKTIPdmNode_var(TSTGraphObj::Create("K9", "Assembly")), &pThird), S_OK);
  ASSERT_NE(pThird, nullptr);
  EXPECT_TRUE(pSecond->IsDestructionRequested());
  EXPECT_EQ(static_cast<QKTCreateClassAttrsDialog*>(pThird)->GetCorrespondingPartPdmClassName().StdString(),
            "Assembly");
  CATDialogDriver::EndEvent();

  // A picker open when its dialog is cancelled closes.
  EXPECT_EQ(Combo(static_cast<QKTCreateClassAttrsDialog*>(pThird), 0)->Choose(4), 1);
  TSTPartPicker* pSecondPicker = m_Pickers.Last();
  ASSERT_NE(pSecondPicker, pPicker);
  EXPECT_EQ(static_cast<QKTCreateClassAttrsDialog*>(pThird)->PressButton(CATDlgDialog::Close), 1);
  EXPECT_TRUE(pSecondPicker->Closed());
  EXPECT_THAT(TSTCurrentWaitingSync()->m_Calls, ::testing::ElementsAre("Cancel", "Continue"));
}

}  // namespace

namespace {

// The synchronization opens its dialog: for a part that exists, the register dialog of that
// part with the values node's values; for a class the server named, the part number in the
// title, and a class other than the one the transaction asks for ends the dialog.
TEST_F(ClassAttrsSyncTest, TheSynchronizationOpensTheDialogItsRequestCallsFor) {
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  StartRun(1, 0);
  CATBaseUnknown_var spValues = TSTGraphObj::Create("F5", "Doc");
  dynamic_cast<TSTGraphObj*>(static_cast<CATBaseUnknown*>(spValues))->m_State.strings["title"] = "from values";
  QKTSyncClassAttrsRequest existing;
  existing.m_spIPdmNodeOnPart = TSTGraphObj::Create("K5", "Assembly");
  existing.m_spIPdmNodeOnValues = spValues;
  QKTCreateClassAttrsDialog* pDialog = nullptr;
  ASSERT_EQ(QKTCreateClassAttrsDialog::OpenForSynchronization(existing, m_spRun, &pDialog), S_OK);
  ASSERT_NE(pDialog, nullptr);
  EXPECT_EQ(pDialog->GetCreationType(), REGISTER_OBJECT);
  EXPECT_EQ(pDialog->GetCorrespondingPartPdmClassName().StdString(), "Assembly");
  EXPECT_EQ(pDialog->GetVisibility(), CATDlgShow);
  QKTDialogElementContainer* pTitle = nullptr;
  ASSERT_EQ(pDialog->GetFormAttrListCont()->GetSingleValueDialogElementPtr("title", &pTitle), S_OK);
  EXPECT_EQ(pTitle->GetValue().StdString(), "from values");
  EXPECT_EQ(pDialog->GetTitle().StdString(), "Create");
  CATDialog::Destroy(pDialog);

  ASSERT_EQ(TSTCurrentWaitingSync()->m_State.SetDialogToUserInfo(1, kFileClass), S_OK);
  QKTSyncClassAttrsRequest named;
  named.m_usPdmClassName = kFileClass;
  ASSERT_EQ(QKTCreateClassAttrsDialog::OpenForSynchronization(named, m_spRun, &pDialog), S_OK);
  EXPECT_EQ(pDialog->GetCreationType(), CREATE_OBJECT);
  EXPECT_EQ(pDialog->GetTitle().StdString(), "Register PN-1");
  CATDialog::Destroy(pDialog);

  ASSERT_EQ(TSTCurrentWaitingSync()->m_State.SetDialogToUserInfo(1, "Part"), S_OK);
  pDialog = nullptr;
  // The dialog told the user why it ended and cancelled the transaction: S_FALSE says so.
  EXPECT_EQ(QKTCreateClassAttrsDialog::OpenForSynchronization(named, m_spRun, &pDialog), S_FALSE);
  EXPECT_EQ(pDialog, nullptr);
  EXPECT_THAT(TSTCurrentWaitingSync()->m_Calls, ::testing::ElementsAre("Cancel"));
}

}  // namespace
