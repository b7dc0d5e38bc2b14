// The PDM chooser: systems and languages of the schema file, the choice stored as it is made.
#include "QKTPdmChooserDialog.h"

#include "CATApplicationFrame.h"
#include "CATDlgCombo.h"
#include "CATDlgFrame.h"
#include "CATDlgLabel.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoginDialog.h"
#include "QKTSchema.h"
#include "QKTSchemaLanguageItem.h"
#include "QKTSchemaLanguages.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The user picks a PDM system and a language here, and the choice goes into global variables
// before the login dialog opens. Build reads the systems first and then the languages of the
// current schema, an order that matters because the system must be stored before its schema is
// looked up. Names, systems and customizations form one set of parallel lists, and language ids,
// texts and date formats another, both indexed from 1. Selecting another system empties and
// refills the language set. A change of language alone is stored only on OK, which writes the
// whole choice again.
CATDialog* ChooserParentWindow() {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  return pFrame ? pFrame->GetApplicationDocument() : nullptr;
}

CATString FrameTitle(const char* iKey) {
  return CATString(CATMsgCatalog::BuildMessage("QKTPdmChooserDialog", iKey, nullptr, 0, "").ConvertToChar());
}

// A length of the schema as a number (0 when it is not one).
int Length(const CATUnicodeString& iusLength) {
  int iLength = 0;
  // The return value is the number of values converted, so "25" gives 25, while a text such as
  // "abc" converts nothing and gives 0.
  if (iusLength.ConvertToNum(&iLength, "%i") != 1) iLength = 0;
  return iLength;
}

// The 1-based index of the combo's selection (the first line when none is selected).
int Chosen(const CATDlgCombo* pCombo) {
  const int iSelect = pCombo ? pCombo->GetSelect() : -1;
  return iSelect < 0 ? 1 : iSelect + 1;
}

}  // namespace

QKTPdmChooserDialog::QKTPdmChooserDialog()
    : QKTDialog(ChooserParentWindow(), "QKTPdmChooserDialog", 0x2040201),
      m_pSchemata(nullptr),
      m_pMainFrame(nullptr),
      m_pPdmSystemFrame(nullptr),
      m_pSystemCombo(nullptr),
      m_pSystemLabel(nullptr),
      m_pSpacerLabel(nullptr),
      m_pLanguageFrame(nullptr),
      m_pLanguageCombo(nullptr) {}

QKTPdmChooserDialog::~QKTPdmChooserDialog() {
  // Nothing is deleted here: the widgets are children of the dialog or of its frames, and the
  // schemata pointer came from the global schema manager.
  m_pSchemata = nullptr;
  m_pMainFrame = m_pPdmSystemFrame = m_pLanguageFrame = nullptr;
  m_pSystemCombo = m_pLanguageCombo = nullptr;
  m_pSystemLabel = m_pSpacerLabel = nullptr;
}

CATString QKTPdmChooserDialog::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTPdmChooserDialog";
  // Level 0 is this class and level 1 its base QKTDialog. From level 2 on the request goes to
  // CATDlgDialog with 2 taken off, so level 3 becomes its level 1.
  if (iLevel == 1) return "QKTDialog";
  return CATDlgDialog::GetResourceFilename(iLevel - 2);
}

void QKTPdmChooserDialog::Build() {
  QKTDebugUtil debug("QKTPdmChooserDialog::Build", 0);
  CATTry {
    m_pMainFrame = new CATDlgFrame(this, "", 0xc0001);
    m_pMainFrame->SetGridConstraints(0, 0, 1, 1, 30);
    m_pSchemata = GlobalSchemaManager.GetSchemataPtr();
    QKT_ASSERT_THROW(m_pSchemata != NULL);
    QKT_CHECK_HR_THROW(BuildPdmSystemsFromSchema(), "BuildPdmSystemsFromSchema");
    QKT_CHECK_HR_THROW(BuildLanguagesFromSchema(), "BuildLanguagesFromSchema");
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaOKNotification(),
                                           static_cast<CATCommandMethod>(&QKTPdmChooserDialog::DiaOKNotif), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetDiaCANCELNotification(),
                                           static_cast<CATCommandMethod>(&QKTPdmChooserDialog::DiaCANCELNotif), NULL));
    AddCallbackId(AddAnalyseNotificationCB(this, GetWindCloseNotification(),
                                           static_cast<CATCommandMethod>(&QKTPdmChooserDialog::DiaCANCELNotif), NULL));
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    // The callbacks are registered last, so after an earlier failure no handler could close the
    // dialog and it has to ask for its own destruction. A caller can see this through
    // IsDestructionRequested, as the OK handler does with the login dialog.
    RequestDelayedDestruction();
  }
  CATEndTry;
}

// Fills the three system lists, shows them as a label or a combo, and stores the selected system
// and customization. Build must have set m_pSchemata and m_pMainFrame before.
HRESULT QKTPdmChooserDialog::BuildPdmSystemsFromSchema() {
  QKTDebugUtil debug("QKTPdmChooserDialog::BuildPdmSystemsFromSchema", 0);
  QKT_ASSERT(m_pSchemata);
  QKT_ASSERT(m_pMainFrame);
  // The three lists grow together, so position i in each of them belongs to schema i. A later step
  // that skipped an entry in one list would pair a system with the wrong customization.
  for (int i = 1; i <= m_pSchemata->GetSchemaCount(); i++) {
    QKTSchema* pSchema = NULL;
    QKT_CHECK_HR(m_pSchemata->GetSchemaPtr(i, &pSchema), "m_pSchemata->GetSchemaPtr");
    QKT_ASSERT(pSchema != NULL);
    m_PdmDisplayNames.Append(pSchema->GetSystemDisplayName());
    m_PdmSystems.Append(pSchema->GetSystem());
    m_Customizations.Append(pSchema->GetCustomization());
  }
  m_pPdmSystemFrame = new CATDlgFrame(m_pMainFrame, FrameTitle("PdmSystemFrameTitle"), 1);
  m_pPdmSystemFrame->SetGridConstraints(0, 0, 1, 1, 30);
  int iChosen = 1;
  // A single system leaves nothing to choose and is shown as text, with iChosen staying 1. A count
  // of 0 comes here too, which is why the size is checked before element 1 is read.
  if (m_pSchemata->GetSchemaCount() < 2) {
    QKT_ASSERT(m_PdmDisplayNames.Size() >= 1);
    m_pSystemLabel = new CATDlgLabel(m_pPdmSystemFrame, CATString(("   " + m_PdmDisplayNames[1]).ConvertToChar()), 1);
    m_pSystemLabel->SetGridConstraints(0, 0, 1, 1, 2);
    m_pSpacerLabel = new CATDlgLabel(m_pPdmSystemFrame, "               ", 1);
    m_pSpacerLabel->SetGridConstraints(1, 0, 1, 1, 2);
  } else {
    m_pSystemCombo = new CATDlgCombo(m_pPdmSystemFrame, "QKTLoginCombo", 0x40000);
    m_pSystemCombo->SetGridConstraints(0, 0, 1, 1, 2);
    for (int i = 1; i <= m_PdmDisplayNames.Size(); i++) m_pSystemCombo->SetLine(m_PdmDisplayNames[i]);
    // This selection is made before the SetLanguages callback is registered below, so it cannot
    // start a language refill while the main build is still under way.
    if (m_pSystemCombo->GetSelect() < 0) m_pSystemCombo->SetSelect(0, 0);
    iChosen = Chosen(m_pSystemCombo);
    CATUnicodeString usVisibleLength, usAllowedLength;
    QKT_CHECK_HR(m_pSchemata->GetVisibleAndAllowedLengthForSystem(m_PdmSystems[iChosen], m_Customizations[iChosen],
                                                                  &usVisibleLength, &usAllowedLength),
                 "m_pSchemata->GetVisibleAndAllowedLengthForSystem");
    QKT_ASSERT(usVisibleLength != "");
    QKT_ASSERT(usAllowedLength != "");
    m_pSystemCombo->SetVisibleTextWidth(Length(usVisibleLength));
    // Not recorded with the dialog's ids: the combo's registrations end with the combo.
    (void)AddAnalyseNotificationCB(m_pSystemCombo, m_pSystemCombo->GetComboSelectNotification(),
                                   static_cast<CATCommandMethod>(&QKTPdmChooserDialog::SetLanguages), NULL);
  }
  // Both branches end here, the label with index 1 and the combo with its selected line. These
  // values must be in place before BuildLanguagesFromSchema asks for the current schema.
  QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmSystem(m_PdmSystems[iChosen]), "QKTGlobVarsUtil::SetPdmSystem");
  QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmCustomization(m_Customizations[iChosen]), "QKTGlobVarsUtil::SetPdmCustomization");
  QKT_RETURN_OK;
}

// Runs once from Build and again after each change of system. It appends to the language lists, so
// they must be empty on entry; SetLanguages clears them first.
HRESULT QKTPdmChooserDialog::BuildLanguagesFromSchema() {
  QKTDebugUtil debug("QKTPdmChooserDialog::BuildLanguagesFromSchema", 0);
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  QKTSchemaLanguages* pInstalledLanguages = NULL;
  QKT_CHECK_HR(pSchema->GetInstalledLanguagesPtr(&pInstalledLanguages), "pSchema->GetInstalledLanguagesPtr");
  QKT_ASSERT(pInstalledLanguages != NULL);
  for (int j = 1; j <= pInstalledLanguages->GetLanguageItemCount(); j++) {
    QKTSchemaLanguageItem* pLanguage = NULL;
    QKT_CHECK_HR(pInstalledLanguages->GetLanguageItemPtr(j, &pLanguage), "pInstalledLanguages->GetLanguageItemPtr");
    QKT_ASSERT(pLanguage != NULL);
    m_LanguageIds.Append(pLanguage->GetName());
    // Without a catalog text the language's own display name names it (never an empty line).
    CATUnicodeString usLanguageDisplay =
        CATMsgCatalog::BuildMessage("QKTSchemaDisplayNames", pLanguage->GetDisplayName().ConvertToChar(), nullptr, 0, "");
    if (usLanguageDisplay.IsNull()) usLanguageDisplay = pLanguage->GetDisplayName();
    m_LanguageDisplays.Append(usLanguageDisplay);
    m_LanguageDateFormats.Append(pLanguage->GetDateFormat());
  }
  // Frame and combo are created on the first call only. Later calls reuse them and just set the
  // width and the lines, since another system may bring other languages.
  if (!m_pLanguageCombo) {
    m_pLanguageFrame = new CATDlgFrame(m_pMainFrame, FrameTitle("LanguageFrameTitle"), 1);
    m_pLanguageFrame->SetGridConstraints(1, 0, 1, 1, 30);
    m_pLanguageCombo = new CATDlgCombo(m_pLanguageFrame, "QKTLanguageCombo", 0x40000);
    m_pLanguageCombo->SetGridConstraints(0, 0, 1, 1, 2);
  }
  m_pLanguageCombo->SetVisibleTextWidth(Length(pInstalledLanguages->GetVisibleLength()));
  for (int j = 1; j <= m_LanguageDisplays.Size(); j++) m_pLanguageCombo->SetLine(m_LanguageDisplays[j]);
  // Chosen would return 1 for the empty combo, and m_LanguageIds has no element 1 to read below.
  if (m_LanguageIds.Size() == 0) QKT_RETURN_OK;  // nothing to choose; OK refuses
  if (m_pLanguageCombo->GetSelect() < 0) m_pLanguageCombo->SetSelect(0, 0);
  QKT_CHECK_HR(QKTGlobVarsUtil::SetLanguageId(m_LanguageIds[Chosen(m_pLanguageCombo)]), "QKTGlobVarsUtil::SetLanguageId");
  QKT_RETURN_OK;
}

// Empties the combo and the three language lists together, stores the new system and
// customization, and then rebuilds the languages from the schema these select. Keeping old entries
// would shift the new ones: after two old languages, the first new one would stand at index 3.
void QKTPdmChooserDialog::SetLanguages(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPdmChooserDialog::SetLanguages", 0);
  CATTry {
    if (m_pLanguageCombo) m_pLanguageCombo->ClearLine();
    m_LanguageIds.RemoveAll();
    m_LanguageDisplays.RemoveAll();
    m_LanguageDateFormats.RemoveAll();
    if (m_pSystemCombo) {
      const int iChosen = Chosen(m_pSystemCombo);
      // Chosen never returns less than 1, so only the upper bound needs a check.
      QKT_ASSERT_THROW(iChosen <= m_PdmSystems.Size());
      QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetPdmSystem(m_PdmSystems[iChosen]), "QKTGlobVarsUtil::SetPdmSystem");
      QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetPdmCustomization(m_Customizations[iChosen]),
                         "QKTGlobVarsUtil::SetPdmCustomization");
      QKT_CHECK_HR_THROW(BuildLanguagesFromSchema(), "BuildLanguagesFromSchema");
    } else {
      QKT_TRACE("QKTPdmChooserDialog::SetLanguages --> ERROR - NO PDM SYSTEM COMBO BOX!!!");
    }
  }
  // Unlike in Build, a failure leaves the dialog open so that another system can be tried. If the
  // language list is still empty, OK stops at its range check.
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// Checks both indexes before storing anything: with no languages Chosen gives 1 against a size of
// 0, and the choice is refused. The display names and the date format are stored only here. The
// login dialog is created after all the values are set, and it is shown only if its own Build did
// not request its destruction.
void QKTPdmChooserDialog::DiaOKNotif(CATCommand*, CATNotification*, CATCommandClientData) {
  QKTDebugUtil debug("QKTPdmChooserDialog::DiaOKNotif", 0);
  CATTry {
    const int iSystem = m_pSystemCombo ? Chosen(m_pSystemCombo) : 1;
    QKT_ASSERT_THROW(iSystem >= 1 && iSystem <= m_PdmSystems.Size());
    const int iLanguage = Chosen(m_pLanguageCombo);
    QKT_ASSERT_THROW(iLanguage >= 1 && iLanguage <= m_LanguageIds.Size());
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetPdmSystem(m_PdmSystems[iSystem]), "QKTGlobVarsUtil::SetPdmSystem");
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetPdmCustomization(m_Customizations[iSystem]),
                       "QKTGlobVarsUtil::SetPdmCustomization");
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetPdmDisplayName(m_PdmDisplayNames[iSystem]), "QKTGlobVarsUtil::SetPdmDisplayName");
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetLanguageId(m_LanguageIds[iLanguage]), "QKTGlobVarsUtil::SetLanguageId");
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetLanguageDisplay(m_LanguageDisplays[iLanguage]),
                       "QKTGlobVarsUtil::SetLanguageDisplay");
    // The chosen language's dates, as on the direct path of the login command.
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::SetLanguageDateFormat(m_LanguageDateFormats[iLanguage]),
                       "QKTGlobVarsUtil::SetLanguageDateFormat");
    QKTLoginDialog* pLoginWindow = new (std::nothrow) QKTLoginDialog();
    QKT_ASSERT_THROW(pLoginWindow != NULL);
    pLoginWindow->Build();
    if (!pLoginWindow->IsDestructionRequested()) pLoginWindow->SetVisibility(CATDlgShow);
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
  // Reached after success and after failure alike, so the chooser closes in both cases. Values
  // stored before a failure stay stored.
  RequestDelayedDestruction();
}

// Closes without undoing the system, customization and language already stored while the dialog
// was open. The notification is then passed on to the parent; the dialog still exists at that
// point because its destruction is only delayed.
void QKTPdmChooserDialog::DiaCANCELNotif(CATCommand*, CATNotification* iNotification, CATCommandClientData) {
  QKTDebugUtil debug("QKTPdmChooserDialog::DiaCANCELNotif", 0);
  RequestDelayedDestruction();
  SendNotification(GetFather(), iNotification);
}
