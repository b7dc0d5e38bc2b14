// The login command: the session settings of the direct path, or the PDM chooser.
#include "QKTLoginCmd.h"

#include <new>

#include "CATError.h"
#include "CATGetCATIALevelInfo.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoginDialog.h"
#include "QKTPdmChooserDialog.h"
#include "QKTSchema.h"
#include "QKTSchemaLanguageItem.h"
#include "QKTSchemaLanguages.h"
#include "QKTSchemaManager.h"
#include "QKTUserInterfaceUtil.h"

// Starts a login by recording the CATIA level and debug state in the global variables, then
// counting what there is to choose from. With a single schema and a single installed language,
// Execute stores the system, customization and language itself and opens the login dialog, which
// reads them back from the global variables. Otherwise it opens the chooser and stores none of
// these. The opened dialog lives on after the command, which requests its own destruction at the
// end.
extern "C" CATBaseUnknown* fctCreateQKTLoginCmd(void*) {
  QKTLoginCmd* pCmd = new (std::nothrow) QKTLoginCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kRemoveInvalidWindows = 1;
const unsigned char kLoginEmptyInfoList = 1;

// Opens a dialog that ends itself when its build fails.
template <class D>
void Open(D* pDialog) {
  pDialog->Build();
  // A failed Build is recognized by the destruction it requested, so the test has to follow the
  // call. Without it a dialog on its way out would still appear.
  if (!pDialog->IsDestructionRequested()) pDialog->SetVisibility(CATDlgShow);
}
}  // namespace

QKTLoginCmd::QKTLoginCmd() : QKTCmd("QKTLoginCmd", kRemoveInvalidWindows, kLoginEmptyInfoList) {}

QKTLoginCmd::~QKTLoginCmd() {}

HRESULT QKTLoginCmd::Execute() {
  QKTDebugUtil debug("QKTLoginCmd::Execute", 0);
  CATTry {
    CATIALevelInfo levelInfo;
    const int rc = ::CATGetCATIALevelInfo(&levelInfo);
    if (rc != 0) QKT_CHECK_HR_TRACE(E_FAIL, "::CATGetCATIALevelInfo");
    CATUnicodeString usNumbers[4];
    const int numbers[4] = {levelInfo.Version, levelInfo.Release, levelInfo.ServicePack, levelInfo.BuildNumber};
    for (int i = 0; i < 4; i++) usNumbers[i].BuildFromNum(numbers[i], "%d");
    QKT_TRACE("QKTLoginCmd::Execute -> CATIALevelInfo:'" + usNumbers[0] + "' / '" + usNumbers[1] + "' / ' " + usNumbers[2] +
              "' / ' " + usNumbers[3] + "' / '" + levelInfo.LevelName + "'");
    QKTGlobVarsUtil::SetCatiaInformation(levelInfo.Version, levelInfo.Release, levelInfo.ServicePack,
                                         levelInfo.BuildNumber, levelInfo.LevelName);
    QKT_CHECK_HR(QKTGlobVarsUtil::SetDebugFlagStatus(QKTDebugUtil::GetDebugStatus(), QKTDebugUtil::GetDebugTraceLevel()),
                 "QKTGlobVarsUtil::SetDebugFlagStatus");
    QKTSchemata* pSchemata = GlobalSchemaManager.GetSchemataPtr();
    QKT_ASSERT(pSchemata != NULL);
    bool bChooser = pSchemata->GetSchemaCount() > 1;
    if (!bChooser) {
      // The index counts from 1. A count of 0 lands in this branch too, since only a count above 1
      // picks the chooser, so both the result and the pointer are checked.
      QKTSchema* pSchema = NULL;
      QKT_CHECK_HR(pSchemata->GetSchemaPtr(1, &pSchema), "pSchemata->GetSchemaPtr");
      QKT_ASSERT(pSchema != NULL);
      QKTSchemaLanguages* pInstalledLanguages = NULL;
      QKT_CHECK_HR(pSchema->GetInstalledLanguagesPtr(&pInstalledLanguages), "pSchema->GetInstalledLanguagesPtr");
      QKT_ASSERT(pInstalledLanguages != NULL);
      // One schema can still leave a choice: 1 schema with 3 languages turns this true and leads
      // to the chooser, 1 with 1 goes straight to the login dialog.
      bChooser = pInstalledLanguages->GetLanguageItemCount() > 1;
      if (!bChooser) {
        const CATUnicodeString usDisplayName = pSchema->GetSystemDisplayName();
        // The settings must be stored before the dialog is built: its Build shows the display name
        // and language, and its OK handler needs the system, customization and language id.
        QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmSystem(pSchema->GetSystem()), "QKTGlobVarsUtil::SetPdmSystem");
        QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmCustomization(pSchema->GetCustomization()),
                     "QKTGlobVarsUtil::SetPdmCustomization");
        QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmDisplayName(usDisplayName), "QKTGlobVarsUtil::SetPdmDisplayName");
        QKTSchemaLanguageItem* pLanguage = NULL;
        QKT_CHECK_HR(pInstalledLanguages->GetLanguageItemPtr(1, &pLanguage), "pInstalledLanguages->GetLanguageItemPtr");
        QKT_ASSERT(pLanguage != NULL);
        // Without a catalog text the language's own display name names it.
        CATUnicodeString usLanguageDisplay =
            CATMsgCatalog::BuildMessage("QKTSchemaDisplayNames", pLanguage->GetDisplayName().ConvertToChar(), nullptr, 0, "");
        if (usLanguageDisplay.IsNull()) usLanguageDisplay = pLanguage->GetDisplayName();
        QKT_CHECK_HR(QKTGlobVarsUtil::SetLanguageId(pLanguage->GetName()), "QKTGlobVarsUtil::SetLanguageId");
        QKT_CHECK_HR(QKTGlobVarsUtil::SetLanguageDisplay(usLanguageDisplay), "QKTGlobVarsUtil::SetLanguageDisplay");
        QKT_CHECK_HR(QKTGlobVarsUtil::SetLanguageDateFormat(pLanguage->GetDateFormat()),
                     "QKTGlobVarsUtil::SetLanguageDateFormat");
        QKTLoginDialog* pLoginWindow = new (std::nothrow) QKTLoginDialog();
        QKT_ASSERT(pLoginWindow != NULL);
        Open(pLoginWindow);
      }
    }
    if (bChooser) {
      // This is a second test rather than an else, because the block above may itself have set the
      // flag.
      QKTPdmChooserDialog* pPdmChooserWindow = new (std::nothrow) QKTPdmChooserDialog();
      QKT_ASSERT(pPdmChooserWindow != NULL);
      Open(pPdmChooserWindow);
    }
  }
  CATCatch(CATError, pError) {
    // An error thrown on the way (such as a schema file that cannot be read) is reported here
    // and the command ends as after its work.
    QKT_SHOW_COMMAND_FAILURE(pError);
  }
  CATEndTry;
  RequestDelayedDestruction();
  // A caught error has already been shown to the user, so it is not returned as a failure as well.
  QKT_RETURN_OK;
}
