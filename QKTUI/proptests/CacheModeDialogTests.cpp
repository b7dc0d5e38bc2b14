// The cache-mode property dialog: reached from a command's pre-Execute hook when a CATIA
// property differs from the PDM's; OK writes the PDM values of the selected rows and runs the
// command, Cancel keeps the CATIA values and runs it; no row selected, a name outside the table,
// a write failing at the second row and a Build that fails with a command (each told, as the
// command does not run), a command the host ended meanwhile, a dialog destroyed without an
// answer, and a part number the reference keeps.
#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATDlgMultiList.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIEditor.h"
#include "CATIPrdProperties.h"
#include "CATSettingRepository.h"
#include "QKTCacheModePropertyDialog.h"
#include "QKTCmd.h"
#include "QKTLoadManager.h"
#include "SyncTestFixture.h"
#include "QKTUserInterfaceUtil.h"
#include "TSTGraphResponses.h"
#include "TSTShownBoxes.h"

// A product of no document: its own reference, without the product-structure node behind it.
class TSTLoneProduct : public CATIProduct {
  CATDeclareClass
 public:
  // Only the product interface is answered here, with an AddRef for the reference the caller
  // receives. A request for another interface, such as the properties one, goes to the base class.
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    if (oPPV && iIID == IID_CATIProduct) {
      AddRef();
      *oPPV = static_cast<CATIProduct*>(this);
      return S_OK;
    }
    return CATBaseUnknown::QueryInterface(iIID, oPPV);
  }
  HRESULT IsReference() override { return S_OK; }
  // The lone product is its own reference, so code that climbs from an instance to its reference
  // ends at this same object.
  CATIProduct_var GetReferenceProduct() override { return CATIProduct_var(this); }
  CATIProduct_var GetFatherProduct() override { return CATIProduct_var(); }
  CATIProduct_var FindInstance(const CATIProduct_var&) override { return CATIProduct_var(); }
  CATUnicodeString GetPartNumber() override { return "LONE"; }
  HRESULT SetPartNumber(const CATUnicodeString&) override { return E_FAIL; }
  HRESULT GetPrdInstanceName(CATUnicodeString&) override { return E_FAIL; }
  HRESULT SetPrdInstanceName(const CATUnicodeString&) override { return E_FAIL; }
  int GetChildrenCount() override { return 0; }
  // A new empty list, not null, is returned on each call. Nothing here keeps it, so freeing it
  // falls to the caller.
  CATListValCATBaseUnknown_var* GetChildren(const char*) override { return new CATListValCATBaseUnknown_var(); }
  CATListValCATBaseUnknown_var* GetAllChildren(const char*) override { return new CATListValCATBaseUnknown_var(); }
  CATIProduct_var AddProduct(const CATIProduct_var&) override { return CATIProduct_var(); }
  CATIProduct_var AddProduct(const CATUnicodeString&) override { return CATIProduct_var(); }
  HRESULT RemoveProduct(const CATIProduct_var&) override { return E_FAIL; }
  HRESULT IsAssociatedToShape(const CATUnicodeString&, int* oAnswer, int) override {
    *oAnswer = 0;
    return S_OK;
  }
  HRESULT GetShapeRep(CATILinkableObject_var&, const CATUnicodeString&, int*, int, int) override { return E_FAIL; }
  HRESULT AddShapeRep(const CATUnicodeString&, const CATUnicodeString&) override { return E_FAIL; }
};
CATImplementClass(TSTLoneProduct, Implementation, CATBaseUnknown, CATNull)

namespace {

using synctest::SyncTest;

// A command that counts its runs and records its end.
class TSTCacheModeCmd : public QKTCmd {
 public:
  // Both counters belong to the test and must outlive the command, since the destructor still
  // writes through m_pGone after the test has given the command away.
  TSTCacheModeCmd(int* ioRuns, int* ioGone) : QKTCmd("TSTCacheModeCmd", 0, 0), m_pRuns(ioRuns), m_pGone(ioGone) {}
  ~TSTCacheModeCmd() override { ++*m_pGone; }
  // Destruction is only requested here, so the object survives its own Execute. A test must let
  // the event end before it reads the gone counter.
  HRESULT Execute() override {
    ++*m_pRuns;
    RequestDelayedDestruction();
    return S_OK;
  }

 private:
  int* m_pRuns;
  int* m_pGone;
};


class CacheModeDialogTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    Session(false);
    // Settings are cleared before the cache is switched on, so each test starts from
    // CacheActivation = 1 and nothing else left by an earlier one. TearDown clears them again.
    CATSettingRepository::ResetAll();
    int on = 1;
    ASSERT_EQ(1, CATSettingRepository::GetRepository("CATIAV5Cache")->WriteSetting("CacheActivation", &on, 1));
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }
  void TearDown() override {
    CATDialogDriver::EndEvent();
    CATFrmLayout::DeleteLayout();
    CATSettingRepository::ResetAll();
    SyncTest::TearDown();
  }
  // A part linked to the PDM whose nomenclature is "local" in CATIA and "pdm" in the PDM, in a
  // window of its own and changed in the session; its root product.
  CATIProduct_var ShowPart(const std::string& iName) {
    Write(iName + ".CATPart",
          "<Document type=\"CATPart\"><Product partNumber=\"" + iName + "\" nomenclature=\"local\"/></Document>");
    CATIEditor_var spEditor;
    EXPECT_EQ(S_OK, QKTDocUtil::OpenDocumentInNewWindow(File(iName + ".CATPart").c_str(), &spEditor, nullptr, 0));
    // The window just opened is the current one, so its editor leads to the new part. This relies
    // on the open above having succeeded.
    CATFrmWindow* pWindow = CATFrmLayout::GetCurrentLayout()->GetCurrentWindow();
    CATIProduct_var spPart;
    EXPECT_EQ(S_OK, QKTDocUtil::GetRootProductFromEditor(pWindow->GetEditor(), &spPart));
    const std::string key = "F-" + iName;
    // The PDM object carries the same file name and part number as the CATIA part, and only the
    // nomenclature differs, "pdm" against "local". That single difference is what gives the dialog
    // exactly one row.
    Merge(tst::O(key, "Model",
                 tst::V("CatiaFileName", iName + ".CATPart") + tst::V("CatiaPartNumber", iName) +
                     tst::V("CatiaNomenclature", "pdm") + tst::V("QktPdmFileObjInfo", iName + "/Model")));
    EXPECT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm(key), &spPart, iName.c_str(), QKTIPdmNode_var()));
    pWindow->GetEditor()->GetDocument()->SetDirty(TRUE);
    return spPart;
  }
  // Reads through the reference product, where the property is held. "(none)" marks a missing
  // interface or a failed read, so neither can pass for an empty nomenclature.
  static std::string Nomenclature(const CATIProduct_var& spProduct) {
    CATIPrdProperties_var spProps(spProduct->GetReferenceProduct());
    CATUnicodeString usValue;
    if (!spProps || FAILED(spProps->GetNomenclature(usValue))) return "(none)";
    return usValue.StdString();
  }
  // A closed dialog can stay in the list until its delayed destruction, so those already asked to
  // go are skipped. With several open, the last in the list wins; with none, the result is null.
  static QKTCacheModePropertyDialog* OpenDialog() {
    QKTCacheModePropertyDialog* pFound = nullptr;
    for (CATDlgDialog* p : CATDlgDialog::GetDialogs())
      if (QKTCacheModePropertyDialog* q = dynamic_cast<QKTCacheModePropertyDialog*>(p))
        if (!q->IsDestructionRequested()) pFound = q;
    return pFound;
  }
  // Lines and columns count from 0. The four cells are part number, property name, CATIA value and
  // PDM value, for example P1, Nomenclature, local, pdm.
  static std::vector<std::string> Row(CATDlgMultiList* ipList, int iLine) {
    std::vector<std::string> cells;
    for (int c = 0; c < 4; c++) {
      CATUnicodeString usCell;
      ipList->GetColumnItem(c, usCell, iLine);
      cells.push_back(usCell.StdString());
    }
    return cells;
  }
};

// Started through the hook: the dialog takes the command over and runs it after the answer.
TEST_F(CacheModeDialogTest, TheCommandWaitsForTheAnswerAndRunsOnce) {
  // The written value and the run count are checked apart because they can differ: when the host
  // ended the command, OK still writes "pdm" but runs stays 0.
  const struct {
    const char* what;
    const char* answer;  // "OK", "Cancel", "Close", "destroyed"
    bool clearSelection;
    bool hostEndsCommand;
    const char* nomenclature;
    int runs;
  } rows[] = {
      {"OK takes the PDM value", "OK", false, false, "pdm", 1},
      {"Cancel keeps the CATIA value", "Cancel", false, false, "local", 1},
      {"the close box keeps it too", "Close", false, false, "local", 1},
      {"OK without a selected row writes nothing", "OK", true, false, "local", 1},
      {"the host ended the command meanwhile", "OK", false, true, "pdm", 0},
      {"the dialog destroyed without an answer", "destroyed", false, false, "local", 0},
  };
  int round = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    CATFrmLayout::DeleteLayout();
    // Each row gets a part of its own, P1 to P6, so neither the file nor the PDM key F-P1 of one
    // round is met again in the next.
    CATIProduct_var spPart = ShowPart("P" + std::to_string(++round));
    int runs = 0, gone = 0;
    TSTCacheModeCmd* pCmd = new TSTCacheModeCmd(&runs, &gone);
    // Asks for the command's start as the host would. The hook then opens the dialog in place of
    // Execute, which is why runs is still 0 below.
    pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
    CATCommand::ProcessEndOfEvent();
    QKTCacheModePropertyDialog* pDialog = OpenDialog();
    ASSERT_NE(pDialog, nullptr);
    EXPECT_EQ(runs, 0);
    CATDlgMultiList* pList = pDialog->GetPropertyMultiList();
    ASSERT_EQ(pList->GetLineCount(), 1);
    EXPECT_EQ(Row(pList, 0), (std::vector<std::string>{"P" + std::to_string(round), "Nomenclature", "local", "pdm"}));
    // The row comes selected, so a plain OK writes it. The case without a selection has to clear
    // it first.
    EXPECT_EQ(pList->GetSelectCount(), 1);
    if (row.clearSelection) pList->ClearSelect();
    if (row.hostEndsCommand) {
      // Without the dialog's hold, this cancel and the end of the event would delete the command,
      // and the dialog would be left with a dangling pointer.
      pCmd->Cancel(nullptr, nullptr);
      CATCommand::ProcessEndOfEvent();
      EXPECT_EQ(gone, 0);  // the dialog holds it
    }
    const std::string answer = row.answer;
    if (answer == "destroyed")
      CATDialog::Destroy(pDialog);
    else if (answer == "Close")
      pDialog->CloseWindow();
    else
      EXPECT_EQ(pDialog->PressButton(answer == "OK" ? CATDlgDialog::OK : CATDlgDialog::Cancel), 1);
    // The dialog's event is ended before the command's, so that deferred destruction on both sides
    // is done before the counters are read.
    CATDialogDriver::EndEvent();
    CATCommand::ProcessEndOfEvent();
    EXPECT_EQ(Nomenclature(spPart), row.nomenclature);
    EXPECT_EQ(runs, row.runs);
    EXPECT_EQ(gone, 1);  // ended on every way the dialog ends
    EXPECT_EQ(OpenDialog(), nullptr);
  }
}

TEST_F(CacheModeDialogTest, RowsTheDialogCannotWriteOrShow) {
  CATIProduct_var spPart = ShowPart("Q1");
  CATIProduct_var spLone(new TSTLoneProduct());
  // The handle took its own reference on top of the one from new. Releasing the latter leaves
  // spLone as the owner.
  spLone->Release();
  const struct {
    const char* what;
    std::vector<const char*> names;
    std::vector<CATIProduct_var> products;
    bool built;
    const char* nomenclature;  // of Q1 after OK
    int runs;
    std::vector<std::string> infoList;
    std::vector<std::string> boxes;  // a command that does not run says so
  } rows[] = {
      {"a name outside the table is listed and skipped", {"COLOR", "NOMENCLATURE"}, {spPart, spPart}, true, "pdm", 1, {},
       {}},
      {"the write fails at the second row: the first stays written", {"NOMENCLATURE", "NOMENCLATURE"},
       {spPart, spLone}, true, "pdm", 0, {}, {"Error 1510"}},
      {"lists of different sizes: the Build fails", {"NOMENCLATURE", "REVISION"}, {spPart}, false, "local", 0, {},
       {"Error 1510"}},
      {"a part number the reference keeps is reported", {"PARTNUMBER"}, {spPart}, true, "local", 1,
       {"Information:",
        "The part number of \"Q1\" was kept: the PDM's part number \"pdm\" was not written into the CATIA reference.",
        ""},
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // All rows share Q1, and the first one's OK leaves "pdm" in it. Without this reset the third
    // row, which expects "local", would fail.
    CATIPrdProperties_var(spPart)->SetNomenclature("local");
    (void)QKTUserInterfaceUtil::EmptyInfoListDialog();
    CATListValCATUnicodeString names, catia, pdm;
    CATListValCATBaseUnknown_var products;
    // The three text lists grow together, one entry per name, while products are added separately.
    // That lets the third row pass two names with one product, the mismatch its Build must refuse.
    for (const char* name : row.names) {
      names.Append(name);
      catia.Append("local");
      pdm.Append("pdm");
    }
    for (const CATIProduct_var& spProduct : row.products) products.Append(CATBaseUnknown_var(spProduct));
    int runs = 0, gone = 0;
    TSTCacheModeCmd* pCmd = new TSTCacheModeCmd(&runs, &gone);
    // Open returns S_OK even when the Build fails. The failure shows only in the absent dialog and
    // the 1510 box.
    ASSERT_EQ(QKTCacheModePropertyDialog::Open(names, catia, pdm, products, pCmd), S_OK);
    QKTCacheModePropertyDialog* pDialog = OpenDialog();
    EXPECT_EQ(pDialog != nullptr, row.built);
    if (pDialog) {
      // The names are char pointers, so one side is made a string to compare text, not addresses.
      // A name outside the table leaves the property cell blank.
      if (row.names[0] == std::string("COLOR")) {
        EXPECT_EQ(Row(pDialog->GetPropertyMultiList(), 0)[1], "");
      }
      EXPECT_EQ(pDialog->PressButton(CATDlgDialog::OK), 1);
    }
    CATDialogDriver::EndEvent();
    CATCommand::ProcessEndOfEvent();
    // For the second row this is "pdm" although the command did not run: Q1 was written before the
    // lone product failed, and nothing is rolled back.
    EXPECT_EQ(Nomenclature(spPart), row.nomenclature);
    EXPECT_EQ(runs, row.runs);
    // Open takes the command over in every row, so it is destroyed exactly once, even where no
    // dialog was built or the command never ran.
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(InfoList(), row.infoList);
    EXPECT_EQ(TSTShownBoxTitles(), row.boxes);
    // Clears the boxes recorded in this row so the next comparison starts empty, then sets the
    // mode again as SetUp did.
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
  }
}

}  // namespace
