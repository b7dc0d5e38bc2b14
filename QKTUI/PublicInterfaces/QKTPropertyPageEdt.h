// The editor of the options page in the host's Tools/Options dialog, and the factory through
// which the host's settings managers ("CATEditorManager2", "CATUserSettingsManager") make it
// under the name "QKTPropertyPageEdt".
//
// Build makes the page; showing the values records the session's modes and the page's
// show-relations state; commit writes the list-view collection (list view on), saves
// "QKTOptions" and rebuilds the PDM windows once when the show-relations option changed since
// the values were shown; cancel rolls the repository back to the last commit and puts the
// session's modes back as they were shown; reset returns the repository to the
// administrator's values.
#ifndef QKTPropertyPageEdt_h
#define QKTPropertyPageEdt_h

#include "CATIGenericFactory.h"
#include "CATIUserSettings.h"
#include "QKTIOptPropertyPageSettingAtt.h"

class CATIIniSettingManagment;
class QKTPropertyPageDlg;

class QKTPropertyPageEdt : public CATEditor {
  CATDeclareClass
 public:
  QKTPropertyPageEdt();
  ~QKTPropertyPageEdt() override;

  void BuildEditor(CATDialog* iParent) override;
  void SetUserSettingsValue(CATSettingRepository* iRepository) override;
  void ResetUserSettingsValue() override;
  void CommitModification(CATSettingRepository* iRepository) override;
  void CancelModification(CATSettingRepository* iRepository) override;

  QKTPropertyPageDlg* GetPage() const { return m_pPage; }

  // What OK of the page's dialogs does: the list-view collection (list view on), the save, and
  // the rebuild of the PDM windows when the show-relations option differs from ibShownState.
  // A failure is shown (the save is skipped after a failed collection write).
  static void CommitOptions(CATIIniSettingManagment* ipManagement, unsigned char ibShownState);

 private:
  QKTPropertyPageDlg* m_pPage;                // the host's dialog tree owns it
  CATIIniSettingManagment* m_pISettingMgt;    // one reference, ours
  unsigned char m_bShowRelationsState;
  QKTSessionModes m_shownModes;
};

CATDeclareHandler(QKTIPropertyPageEdtFactory, CATIGenericFactory)

class QKTIPropertyPageEdtFactory : public CATIGenericFactory {
  CATDeclareInterface
};

#endif
