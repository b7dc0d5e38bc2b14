// The cache-mode property dialog: the differing reference properties, the write of the chosen
// PDM values, and the command that waited for the answer.
#include "QKTCacheModePropertyDialog.h"

#include <vector>

#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATDlgMultiList.h"
#include "CATError.h"
#include "CATIProduct.h"
#include "CATMsgCatalog.h"
#include "QKTCmd.h"
#include "QKTDebugUtil.h"
#include "QKTDialogParent.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPsnNode.h"
#include "QKTInformation.h"
#include "QKTUpdateUISeam.h"
#include "QKTUserInterfaceUtil.h"

namespace {

const char* const kCacheModeCatalog = "QKTCacheModePropertyDialog";

// One property the dialog can show and write: name is matched against the names passed to Open,
// displayKey finds the label in the message catalog, and kind is passed to SetStdCatiaAttribute.
struct CacheModeProperty {
  const char* name;
  const char* displayKey;
  int kind;  // the product-structure node's standard attribute kind
};

// A property missing from this table gets an empty label in the list and is skipped when values
// are written. Kind 1, the part number, has a special check in SetPdmPropertyValue.
const CacheModeProperty kCacheModeProperties[] = {{"NOMENCLATURE", "NomenclaturePropDisplay", 2},
                                                  {"DEFINITION", "DefinitionPropDisplay", 4},
                                                  {"REVISION", "RevisionPropDisplay", 5},
                                                  {"DESCRIPTIONREFERENCE", "ReferenceDescPropDisplay", 3},
                                                  {"PARTNUMBER", "PartnumberPropDisplay", 1}};

// Returns a pointer into the static table, which callers must not free, or null for an unknown
// name. Both callers handle null.
const CacheModeProperty* FindCacheModeProperty(const CATUnicodeString& iusName) {
  for (const CacheModeProperty& p : kCacheModeProperties)
    if (iusName == p.name) return &p;
  return nullptr;
}

CATUnicodeString CacheModeText(const char* iKey) { return CATMsgCatalog::BuildMessage(kCacheModeCatalog, iKey, NULL, 0, ""); }

// Registers Open while the library's static objects are initialised; the bool exists so that the
// lambda runs then. Code that calls through the seam can thus open the dialog without linking to
// its class.
const bool s_CacheModeDialogRegistered = [] {
  // Starts from the current set, because SetCallbacks takes a whole set: starting from an empty
  // one would drop callbacks registered by others.
  QKTUpdateUICallbacks callbacks = QKTUpdateUISeam::GetCallbacks();
  callbacks.OpenCacheModePropertyDialog = &QKTCacheModePropertyDialog::Open;
  (void)QKTUpdateUISeam::SetCallbacks(callbacks);  // the previous set is the one just copied
  return true;
}();

}  // namespace

// The four lists are parallel: entry i of each describes one differing property of one product.
// The command is run and ended by the dialog, so the caller must do neither after this call. S_OK
// means that the dialog took over, not that the user has answered or that Build succeeded.
HRESULT QKTCacheModePropertyDialog::Open(const CATListValCATUnicodeString& iNames,
                                         const CATListValCATUnicodeString& iCatiaValues,
                                         const CATListValCATUnicodeString& iPdmValues,
                                         const CATListValCATBaseUnknown_var& iProducts, QKTCmd* ipCommand) {
  QKTDebugUtil debug("QKTCacheModePropertyDialog::Open", 0);
  QKTCacheModePropertyDialog* pDialog =
      new QKTCacheModePropertyDialog(iNames, iCatiaValues, iPdmValues, iProducts, ipCommand);
  pDialog->Build();
  // A dialog that failed to build has shown why and ended the command handed over; it took the
  // command over all the same.
  pDialog->SetVisibility(CATDlgShow);
  QKT_RETURN_OK;
}

QKTCacheModePropertyDialog::QKTCacheModePropertyDialog(const CATListValCATUnicodeString& iNames,
                                                       const CATListValCATUnicodeString& iCatiaValues,
                                                       const CATListValCATUnicodeString& iPdmValues,
                                                       const CATListValCATBaseUnknown_var& iProducts, QKTCmd* ipCommand)
    : QKTDialog(QKTApplicationDocumentWindow(), "QKTCacheModePropertyDialog", 0x2040201),
      m_pDialogFrame(nullptr),
      m_pPropertyMultiList(nullptr),
      m_usListOfPropertyNames(iNames),
      m_usListOfActualPropertyValues(iCatiaValues),
      m_usListOfPdmPropertyValues(iPdmValues),
      m_ListOfCATProducts(iProducts),
      m_pQktCmd(ipCommand) {
  // Keeps the command alive while the dialog waits for an answer; FinishCommand gives the
  // reference back. A null command is allowed, and the dialog then just writes properties.
  if (m_pQktCmd) m_pQktCmd->AddRef();
  for (int i = 1; i <= m_usListOfPropertyNames.Size(); i++) {
    const CacheModeProperty* pProperty = FindCacheModeProperty(m_usListOfPropertyNames[i]);
    // An unknown name still gets an entry, an empty one, so that index i means the same row in the
    // display names as in the other lists.
    m_usListOfPropertyDisplayNames.Append(pProperty ? CacheModeText(pProperty->displayKey) : CATUnicodeString());
  }
}

// After an answer the command pointer is already null, and the call below does nothing.
QKTCacheModePropertyDialog::~QKTCacheModePropertyDialog() {
  // Gone without an answer (closed with the session, say): the command ends without running.
  FinishCommand(FALSE);
  m_usListOfPropertyNames.RemoveAll();
  m_usListOfActualPropertyValues.RemoveAll();
  m_usListOfPdmPropertyValues.RemoveAll();
  m_usListOfPropertyDisplayNames.RemoveAll();
  m_ListOfCATProducts.RemoveAll();
}

// The chain is this dialog, then QKTDialog, then CATDlgDialog: level 2 becomes level 0 there.
CATString QKTCacheModePropertyDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTCacheModePropertyDialog";
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

// Runs the waiting command if asked, then ends and releases it. It acts once per dialog: the first
// call clears m_pQktCmd, and later ones, such as the destructor's, return at once.
void QKTCacheModePropertyDialog::FinishCommand(unsigned char ibRun) {
  QKTCmd* pCmd = m_pQktCmd;
  if (!pCmd) return;
  // Cleared before Execute, so that a call arriving while the command runs cannot run or release
  // it again.
  m_pQktCmd = nullptr;
  // A command the host ended while the dialog was open does not run any more.
  if (ibRun && !pCmd->WasEndedByHost()) {
    // A failure is caught here so that the command is still ended and released below.
    CATTry {
      QKT_CHECK_HR_THROW(pCmd->Execute(), "m_pQktCmd->Execute");
    }
    CATCatch(CATError, pError) { QKT_SHOW_COMMAND_FAILURE(pError); }
    CATEndTry;
  }
  pCmd->RequestDelayedDestruction();  // once, however often asked
  // Comes last: until this point the dialog's own reference keeps pCmd valid.
  pCmd->Release();
}

// Must be called before FinishCommand, which clears m_pQktCmd and would turn the command's failure
// into a plain one.
void QKTCacheModePropertyDialog::ShowFailure(CATError* pError) {
  // A failure that keeps the waiting command from running is that command's failure: it is told
  // even when it names nothing a user can read.
  if (m_pQktCmd)
    QKT_SHOW_COMMAND_FAILURE(pError);
  else
    QKT_SHOW_FAILURE(pError);
}

// Lays out the heading and the four-column list, checks that the parallel lists have equal sizes
// before indexing them together, fills one row per property, and wires the buttons last. OK leads
// to SetPdmPropertyValues; Cancel, Close and the window's close box all lead to
// KeepCatiaPropertyValues. An invalid product in any row fails the whole dialog.
void QKTCacheModePropertyDialog::Build() {
  QKTDebugUtil debug("QKTCacheModePropertyDialog::Build", 0);
  CATTry {
    m_pDialogFrame = new CATDlgFrame(this, "QKTCacheModePropertyDialogFrame", 0x80001);
    m_pDialogFrame->SetGridConstraints(0, 0, 1, 1, 30);
    const CATUnicodeString usHeading = CacheModeText("QKTCacheModePropertyDialogTitle");
    CATDlgLabel* pHeading = new CATDlgLabel(m_pDialogFrame, CATString(usHeading.ConvertToChar()), 0x100000);
    pHeading->SetGridConstraints(0, 0, 1, 1, 2);
    CATDlgLabel* pGap = new CATDlgLabel(m_pDialogFrame, "      ", 0x100000);
    pGap->SetGridConstraints(1, 0, 1, 1, 2);
    m_pPropertyMultiList = new CATDlgMultiList(m_pDialogFrame, "PropertyMultiList", 0xc0000);
    m_pPropertyMultiList->SetGridConstraints(2, 0, 1, 1, 30);
    const int widths[] = {11, 11, 12, 11};
    for (int c = 0; c < 4; c++) {
      // The user chooses rows and does not edit values, so the columns are read-only.
      m_pPropertyMultiList->SetColumnEditable(c, 0);
      m_pPropertyMultiList->SetColumnTextWidth(c, widths[c]);
      m_pPropertyMultiList->SetColumnVisibility(c, CATDlgShow);
    }
    m_pPropertyMultiList->SetVisibleTextWidth(50);
    CATListValCATUnicodeString Titles;
    Titles.Append(CacheModeText("QKTObjectNameColumnTitle"));
    Titles.Append(CacheModeText("QKTPropertyNameColumnTitle"));
    Titles.Append(CacheModeText("QKTCurrPropValueColumnTitle"));
    Titles.Append(CacheModeText("QKTPdmPropValueColumnTitle"));
    m_pPropertyMultiList->SetColumnTitles(Titles);

    QKT_ASSERT_THROW(m_usListOfPropertyNames.Size() == m_usListOfActualPropertyValues.Size());
    QKT_ASSERT_THROW(m_usListOfActualPropertyValues.Size() == m_usListOfPdmPropertyValues.Size());
    QKT_ASSERT_THROW(m_usListOfPdmPropertyValues.Size() == m_ListOfCATProducts.Size());
    for (int i = 1; i <= m_usListOfPropertyNames.Size(); i++) {
      CATIProduct_var spIProduct(m_ListOfCATProducts[i]);
      QKT_CHECK_VAR_THROW(spIProduct);
      // The row shows the reference's part number because SetPdmPropertyValue writes to the
      // reference too, not to the instance.
      CATIProduct_var spIReferenceProduct = spIProduct->GetReferenceProduct();
      QKT_CHECK_VAR_THROW(spIReferenceProduct);
      m_pPropertyMultiList->SetColumnItem(0, spIReferenceProduct->GetPartNumber());
      m_pPropertyMultiList->SetColumnItem(1, m_usListOfPropertyDisplayNames[i]);
      m_pPropertyMultiList->SetColumnItem(2, m_usListOfActualPropertyValues[i]);
      m_pPropertyMultiList->SetColumnItem(3, m_usListOfPdmPropertyValues[i]);
      const int line = i - 1;
      m_pPropertyMultiList->SetSelect(&line, 1, 0);
    }
    AddCallbackId(AddAnalyseNotificationCB(
        this, GetDiaOKNotification(), static_cast<CATCommandMethod>(&QKTCacheModePropertyDialog::SetPdmPropertyValues),
        NULL));
    for (CATNotification* pNotification : {GetDiaCANCELNotification(), GetDiaCLOSENotification(), GetWindCloseNotification()})
      AddCallbackId(AddAnalyseNotificationCB(
          this, pNotification, static_cast<CATCommandMethod>(&QKTCacheModePropertyDialog::KeepCatiaPropertyValues),
          NULL));
  }
  CATCatch(CATError, pError) {
    // The order matters: the failure is shown while the command is still attached, then the
    // command is ended without running.
    ShowFailure(pError);
    FinishCommand(FALSE);
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Writes the PDM values of the selected rows to their reference products. It stops at the first
// failure, and rows written before it are not rolled back.
HRESULT QKTCacheModePropertyDialog::SetPdmPropertyValue() {
  QKTDebugUtil debug("QKTCacheModePropertyDialog::SetPdmPropertyValue", 0);
  QKT_ASSERT(m_pPropertyMultiList != NULL);
  const int count = m_pPropertyMultiList->GetSelectCount();
  // With nothing selected this still counts as success, so the waiting command goes on with the
  // CATIA values unchanged.
  if (count <= 0) QKT_RETURN_OK;
  std::vector<int> rows(static_cast<size_t>(count));
  // The loop uses the number of lines actually delivered, which may differ from the count asked
  // for.
  const int got = m_pPropertyMultiList->GetSelect(rows.data(), count);
  for (int k = 0; k < got; k++) {
    const int r = rows[static_cast<size_t>(k)] + 1;
    if (r < 1 || r > m_usListOfPropertyNames.Size()) continue;
    CATIProduct_var spIReferenceProduct;
    {
      CATIProduct_var spIProduct(m_ListOfCATProducts[r]);
      QKT_CHECK_VAR(spIProduct);
      spIReferenceProduct = spIProduct->GetReferenceProduct();
      QKT_CHECK_VAR(spIReferenceProduct);
    }
    QKTIPsnNode_var spIPsnNodeOnRef(spIReferenceProduct);
    QKT_CHECK_VAR(spIPsnNodeOnRef);
    const CacheModeProperty* pProperty = FindCacheModeProperty(m_usListOfPropertyNames[r]);
    if (!pProperty) continue;  // not a property the dialog writes
    unsigned char bChanged = FALSE;
    unsigned char bLoadShapeRep = FALSE;
    QKT_CHECK_HR(spIPsnNodeOnRef->SetStdCatiaAttribute(pProperty->kind, m_usListOfPdmPropertyValues[r], &bChanged,
                                                       &bLoadShapeRep),
                 "spIPsnNodeOnRef->SetStdCatiaAttribute");
    // An unchanged part number needs a second look. If the reference had "P1", the PDM value is
    // "P2" and it still reads "P1", the write did not take and the user is told. If it already
    // read "P2", nothing changed either, but the values agree and no message is needed.
    if (pProperty->kind == 1 && !bChanged &&
        spIReferenceProduct->GetPartNumber() != m_usListOfPdmPropertyValues[r]) {
      // The reference keeps its part number: say so rather than pass it off as written.
      CATError* pKept = new QKTInformation("QKTCacheModePropertyDialog.PartNumberKept_1430", "QKTUserMessages");
      // The order of the parameters is the part number kept, then the PDM value that was not
      // taken.
      pKept->SetNLSParameters(std::vector<CATUnicodeString>{spIReferenceProduct->GetPartNumber(),
                                                            m_usListOfPdmPropertyValues[r]});
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pKept),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    }
  }
  QKT_RETURN_OK;
}

// Handles OK: writes the selected rows, refreshes the windows, and then lets the waiting command
// run. bWritten is set between write and refresh, so a failed refresh is traced but does not hold
// the command back.
void QKTCacheModePropertyDialog::SetPdmPropertyValues(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTCacheModePropertyDialog::SetPdmPropertyValues", 0);
  unsigned char bWritten = FALSE;
  CATTry {
    QKT_CHECK_HR_THROW(SetPdmPropertyValue(), "SetPdmPropertyValue");
    bWritten = TRUE;
    if (FAILED(QKTUserInterfaceUtil::UpdateAllQktWindows(TRUE, FALSE, ""))) {
      // The refresh failure ends here, so its error is cleared and not left behind for the command
      // that runs next.
      CATError::CATCleanLastError();
      QKT_TRACE("QKTCacheModePropertyDialog::SetPdmPropertyValues ---> QKTUserInterfaceUtil::UpdateAllQktWindows failed");
    }
  }
  // Shown before FinishCommand below, while the command is still attached.
  CATCatch(CATError, pError) { ShowFailure(pError); }
  CATEndTry;
  // After a failed write the command does not run; it is ended all the same.
  FinishCommand(bWritten);
  RequestDelayedDestruction();
}

// Declining the PDM values does not cancel the waiting command: it runs with the CATIA properties
// as they are.
void QKTCacheModePropertyDialog::KeepCatiaPropertyValues(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTCacheModePropertyDialog::KeepCatiaPropertyValues", 0);
  FinishCommand(TRUE);
  RequestDelayedDestruction();
}
