// The options page's editor for the host's Tools/Options dialog and its factory.
#include "QKTPropertyPageEdt.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "CATDictionary.h"
#include "CATError.h"
#include "CATIIniSettingManagment.h"
#include "CATSettingRepository.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTPropertyPageDlg.h"
#include "QKTSessionDialog.h"
#include "QKTUserInterfaceUtil.h"

CATImplementClass(QKTPropertyPageEdt, Implementation, CATEditor, CATNull)

QKTPropertyPageEdt::QKTPropertyPageEdt() : m_pPage(nullptr), m_pISettingMgt(nullptr), m_bShowRelationsState(1) {
  const HRESULT rc =
      GetQKTOptPropertyPageSettingCtrl(IID_CATIIniSettingManagment, reinterpret_cast<void**>(&m_pISettingMgt));
  if (FAILED(rc) || !m_pISettingMgt) {
    m_pISettingMgt = nullptr;
    QKT_TRACE("GetQKTOptPropertyPageSettingCtrl failed");
  }
}

QKTPropertyPageEdt::~QKTPropertyPageEdt() {
  m_pPage = nullptr;
  if (m_pISettingMgt) m_pISettingMgt->Release();
  m_pISettingMgt = nullptr;
}

void QKTPropertyPageEdt::BuildEditor(CATDialog* iParent) {
  QKTDebugUtil debug("QKTPropertyPageEdt::BuildEditor", 0);
  if (!iParent) return;
  m_pPage = new QKTPropertyPageDlg(iParent);
  m_pPage->SetGridConstraints(0, 0, 1, 1, CATDlgAllSides);
  m_pPage->Build();
}

void QKTPropertyPageEdt::SetUserSettingsValue(CATSettingRepository*) {
  QKTDebugUtil debug("QKTPropertyPageEdt::SetUserSettingsValue", 0);
  if (!m_pPage) return;
  m_pPage->ValueSettings();
  m_shownModes = QKTSessionModes::Capture();
  if (FAILED(m_pPage->GetShowRelationsState(&m_bShowRelationsState))) QKT_TRACE("! GetShowRelationsState");
}

void QKTPropertyPageEdt::ResetUserSettingsValue() {
  QKTDebugUtil debug("QKTPropertyPageEdt::ResetUserSettingsValue", 0);
  if (m_pISettingMgt) m_pISettingMgt->ResetToAdminValues();  // the host's reset reports nothing
}

void QKTPropertyPageEdt::CancelModification(CATSettingRepository*) {
  QKTDebugUtil debug("QKTPropertyPageEdt::CancelModification", 0);
  if (!m_pISettingMgt) return;
  m_pISettingMgt->Rollback();  // back to the last commit
  m_pISettingMgt->Commit();
  // The clicks switched the session's modes as they went: they go back with the settings.
  m_shownModes.Restore();
}

void QKTPropertyPageEdt::CommitModification(CATSettingRepository*) {
  QKTDebugUtil debug("QKTPropertyPageEdt::CommitModification", 0);
  if (!m_pISettingMgt) return;
  CommitOptions(m_pISettingMgt, m_bShowRelationsState);
}

void QKTPropertyPageEdt::CommitOptions(CATIIniSettingManagment* ipManagement, unsigned char ibShownState) {
  QKTDebugUtil debug("QKTPropertyPageEdt::CommitOptions", 0);
  CATTry {
    if (ipManagement) {
      QKTIOptPropertyPageSettingAtt* pSettings = nullptr;
      GetQKTOptPropertyPageSettingCtrl(IID_QKTIOptPropertyPageSettingAtt, reinterpret_cast<void**>(&pSettings));
      if (pSettings) {
        int listView = 0;
        pSettings->GetUseListView(listView);  // stays 0 on failure
        pSettings->Release();
        if (listView == 1) {
          const unsigned char success = QKTSessionDialog::PutListViewCollectionToCATSettings();
          QKT_ASSERT_THROW(success);
        }
      }
      const HRESULT hrSave = ipManagement->SaveRepository();
      if (FAILED(hrSave)) {
        // The options hold for this session all the same; the user learns that the next one
        // will not find them, and why (a full disk, say).
        QKTUserInterfaceUtil::ShowWarning("QKTPropertyPageEdt.OptionsNotSaved_1840", std::strerror(errno));
      } else if (hrSave == S_FALSE) {
        // A damaged settings file: the save kept every value that could be read of it and put
        // the dialog's changes over them; the lines that could not be read are gone, and the
        // user learns which.
        const CATSettingRepository* pRepository = QKTSessionDialog::GetOptionsRepository();
        std::string lines;
        if (pRepository) {
          lines = "\"" + pRepository->GetFilePath() + "\"";
          for (const std::string& line : pRepository->GetUnreadLines()) lines += ", " + line;
        }
        QKTUserInterfaceUtil::ShowWarning("QKTPropertyPageEdt.SettingsLinesNotRead_2340", CATUnicodeString(lines.c_str()));
      }
      // What OK kept is the state a later Cancel (of this or another options dialog) goes back
      // to, never one before it.
      ipManagement->Commit();
    }
    unsigned char bShowRelations = 1;
    QKTGlobVarsUtil::GetShowRelations(&bShowRelations);  // TRUE until read
    if (bShowRelations != ibShownState) {
      QKTIPdmNodeCont_var spIPdmNodeCont;
      QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                         "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
      const unsigned char bUpdate = 1;
      QKT_CHECK_HR_THROW(spIPdmNodeCont->UpdateAllRepNodeContainers(bUpdate),
                         "spIPdmNodeCont->UpdateAllRepNodeContainers");
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// ---- The factory ------------------------------------------------------------------------------------

const IID IID_QKTIPropertyPageEdtFactory = {0x9F0725AE, 0xC9B6, 0x4A9E, {0x96, 0xEA, 0xB7, 0x87, 0xFA, 0x61, 0x47, 0xDC}};
CATImplementInterface(QKTIPropertyPageEdtFactory, CATIGenericFactory)

class QKTPropertyPageEdtFactory : public QKTIPropertyPageEdtFactory {
  CATDeclareClass
 public:
  int IsAFactoryOf(const CATString& iName) override { return iName == "QKTPropertyPageEdt" ? 1 : 0; }
  CATBaseUnknown* Create(const CATString& iInterfaceName) override {
    QKTPropertyPageEdt* pEditor = new QKTPropertyPageEdt();
    CATMetaClass* pMeta = CATFindInterface(iInterfaceName.CastToCharPtr());
    void* pItf = nullptr;
    if (pMeta) pEditor->QueryInterface(pMeta->GetClassId(), &pItf);  // null when the editor has none
    pEditor->Release();
    return static_cast<CATBaseUnknown*>(pItf);
  }
};
CATImplementClass(QKTPropertyPageEdtFactory, CodeExtension, CATBaseUnknown, CATEditorManager2)
CATImplementTIE(QKTIPropertyPageEdtFactory, QKTPropertyPageEdtFactory)

// The same factory for the host's other settings manager.
class QKTPropertyPageEdtFactoryForUserSettings : public QKTPropertyPageEdtFactory {
  CATDeclareClass
};
CATImplementClass(QKTPropertyPageEdtFactoryForUserSettings, CodeExtension, QKTPropertyPageEdtFactory,
                  CATUserSettingsManager)
CATImplementTIE(QKTIPropertyPageEdtFactory, QKTPropertyPageEdtFactoryForUserSettings)
