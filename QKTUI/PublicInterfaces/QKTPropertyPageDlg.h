// The add-in's options page: the module's version and five check buttons for the session view
// options (list view, show relations, show CATDrawings, hide/show, activate/deactivate), with a
// push button that opens the session dialog to customize the list view. Every click writes its
// option at once through the options settings controller, which also switches the session's
// mode. The page is shown by the host's Tools/Options dialog (through QKTPropertyPageEdt) and
// by the add-in's options dialog.
#ifndef QKTPropertyPageDlg_h
#define QKTPropertyPageDlg_h

#include "CATDlgFrame.h"

class CATDlgCheckButton;
class CATDlgLabel;
class CATDlgPushButton;
class QKTIOptPropertyPageSettingAtt;

class QKTPropertyPageDlg : public CATDlgFrame {
 public:
  explicit QKTPropertyPageDlg(CATDialog* iParent);
  ~QKTPropertyPageDlg() override;

  CATString GetResourceFilename(int iLevel = 0) const override;

  // Creates the widgets; a failure is shown and the page then ends itself.
  void Build();
  // Sets the check buttons (no callback runs) and the customize button from the options.
  void ValueSettings();
  HRESULT GetShowRelationsState(unsigned char* pbShowRelations);

  void ListViewCB(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  void ShowRelationsCB(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  void ShowCATDrawingsCB(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  void HideShowCB(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  void ActivateDeactivateCB(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  // Opens the session dialog; a failure is shown and the page then ends itself.
  void ListViewCustCB(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);

 private:
  void WriteIntOption(CATDlgCheckButton* pButton, HRESULT (QKTIOptPropertyPageSettingAtt::*iSetter)(const int&));
  void WriteFlagOption(CATDlgCheckButton* pButton,
                       HRESULT (QKTIOptPropertyPageSettingAtt::*iSetter)(const unsigned char&));

  CATDlgLabel* m_pTitleLabel;
  CATDlgLabel* m_pVersionLabel;
  CATDlgLabel* m_pLevelLabel;
  CATDlgLabel* m_pFixedTextLabel;
  CATDlgCheckButton* m_pCbListView;
  CATDlgPushButton* m_pPbListViewCust;
  CATDlgCheckButton* m_pCbShowRelations;
  CATDlgCheckButton* m_pCbShowCATDrawings;
  CATDlgCheckButton* m_pCbHideShow;
  CATDlgCheckButton* m_pCbActivateDeactivate;
  QKTIOptPropertyPageSettingAtt* m_pISettingAttForCtrl;  // one reference, ours
};

#endif
