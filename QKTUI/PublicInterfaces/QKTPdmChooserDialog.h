// The PDM chooser: where the user picks the PDM system (one schema of the schema file) and the
// language before logging in. Build stores the first choice at once (system, customization,
// first language); a change of the system stores the new system and its first language; OK
// stores the choice with its display texts and the chosen language's date format, then opens
// the login dialog. Cancel and the close box end the chooser.
#ifndef QKTPdmChooserDialog_h
#define QKTPdmChooserDialog_h

#include "CATListOfCATUnicodeString.h"
#include "QKTDialog.h"

class CATDlgCombo;
class CATDlgFrame;
class CATDlgLabel;
class QKTSchemata;

class QKTPdmChooserDialog : public QKTDialog {
 public:
  QKTPdmChooserDialog();
  ~QKTPdmChooserDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Builds the widgets and registers the callbacks; a failure is reported and ends the dialog.
  void Build();
  HRESULT BuildPdmSystemsFromSchema();
  HRESULT BuildLanguagesFromSchema();

  void SetLanguages(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  void DiaOKNotif(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);
  void DiaCANCELNotif(CATCommand* iSendingCommand, CATNotification* iNotification, CATCommandClientData iData);

 private:
  QKTSchemata* m_pSchemata;
  CATListValCATUnicodeString m_PdmSystems;
  CATListValCATUnicodeString m_PdmDisplayNames;
  CATListValCATUnicodeString m_Customizations;
  CATListValCATUnicodeString m_LanguageIds;
  CATListValCATUnicodeString m_LanguageDisplays;
  CATListValCATUnicodeString m_LanguageDateFormats;
  CATDlgFrame* m_pMainFrame;
  CATDlgFrame* m_pPdmSystemFrame;
  CATDlgCombo* m_pSystemCombo;
  CATDlgLabel* m_pSystemLabel;
  CATDlgLabel* m_pSpacerLabel;
  CATDlgFrame* m_pLanguageFrame;
  CATDlgCombo* m_pLanguageCombo;
};

#endif
