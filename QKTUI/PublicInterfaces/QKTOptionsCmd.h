// The Options command opens the add-in's options dialog around the options page; the Session
// command opens the session dialog. Both end at once.
//
// The options dialog: OK writes the list-view collection (list view on), saves "QKTOptions"
// and rebuilds the PDM windows once when the show-relations option changed while it was open;
// Cancel, Close and the close box roll the repository back to the last commit and put the
// session's modes back as they were when it opened.
#ifndef QKTOptionsCmd_h
#define QKTOptionsCmd_h

#include "CATDlgDialog.h"
#include "QKTCmd.h"
#include "QKTIOptPropertyPageSettingAtt.h"

class CATIIniSettingManagment;
class QKTPropertyPageDlg;

class QKTOptionsCmd : public QKTCmd {
 public:
  QKTOptionsCmd();
  ~QKTOptionsCmd() override;
  HRESULT Execute() override;
};

class QKTSessionCmd : public QKTCmd {
 public:
  QKTSessionCmd();
  ~QKTSessionCmd() override;
  HRESULT Execute() override;
};

class QKTOptionsDialog : public CATDlgDialog {
 public:
  QKTOptionsDialog();
  ~QKTOptionsDialog() override;

  CATString GetResourceFilename(int iLevel = 0) const override;
  void Build();
  void OnOKNotification(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);
  void OnCANCELNotification(CATCommand* iCmd, CATNotification* iNotif, CATCommandClientData iData);

  QKTPropertyPageDlg* GetPage() const { return m_pPage; }

 private:
  QKTPropertyPageDlg* m_pPage;              // a child: goes with the dialog
  CATIIniSettingManagment* m_pISettingMgt;  // one reference, ours
  unsigned char m_bShowRelationsState;
  QKTSessionModes m_shownModes;
};

#endif
