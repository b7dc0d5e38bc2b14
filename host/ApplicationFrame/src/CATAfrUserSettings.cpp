// Editors of the Tools/Options dialog, their factories, and the holder of settings controllers.
#include <string>

#include "CATDictionary.h"
#include "CATIGenericFactory.h"
#include "CATIUserSettings.h"
#include "CATIniCleanerSettingCtrl.h"

const IID IID_CATIUserSettings = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x0b}};

CATImplementInterface(CATIUserSettings, CATBaseUnknown)
CATImplementClass(CATEditor, Implementation, CATBaseUnknown, CATNull)

CATEditor::CATEditor() = default;
CATEditor::~CATEditor() = default;

HRESULT CATEditor::QueryInterface(const IID& iIID, void** oPPV) {
  if (oPPV && iIID == IID_CATIUserSettings) {
    AddRef();
    *oPPV = static_cast<CATIUserSettings*>(this);
    return S_OK;
  }
  return CATBaseUnknown::QueryInterface(iIID, oPPV);
}

void CATEditor::BuildEditor(CATDialog*) {}
void CATEditor::SetUserSettingsValue(CATSettingRepository*) {}
void CATEditor::ResetUserSettingsValue() {}
void CATEditor::CommitModification(CATSettingRepository*) {}
void CATEditor::CancelModification(CATSettingRepository*) {}

// A component of one of the settings managers' late types, made to reach their factories.
class CATAfrSettingsManagerComponent : public CATBaseUnknown {
  CATDeclareClass
 public:
  explicit CATAfrSettingsManagerComponent(const std::string& iLateType = std::string()) : m_lateType(iLateType) {}
  const char* GetLateType() const override { return m_lateType.c_str(); }

 private:
  std::string m_lateType;
};

CATImplementClass(CATAfrSettingsManagerComponent, Implementation, CATBaseUnknown, CATNull)

CATIUserSettings* CATAfrCreateUserSettingsEditor(const CATString& iEditorName) {
  static const char* const kManagers[] = {"CATEditorManager2", "CATUserSettingsManager"};
  for (const char* manager : kManagers) {
    for (const CATDictionaryLine& line : CATGetDictionaryLines()) {
      if (line.entry != manager) continue;
      CATMetaClass* pMeta = CATFindInterface(line.itf.c_str());
      if (!pMeta) {
        // The interface's library registers it: load it once and look again.
        CATLoadLibrary(line.library.c_str());
        pMeta = CATFindInterface(line.itf.c_str());
      }
      if (!pMeta || !pMeta->IsAKindOf("CATIGenericFactory")) continue;
      CATBaseUnknown* pComponent = new CATAfrSettingsManagerComponent(manager);
      void* pItf = nullptr;
      CATBaseUnknown* pMade = nullptr;
      if (SUCCEEDED(pComponent->QueryInterface(pMeta->GetClassId(), &pItf)) && pItf) {
        CATIGenericFactory* pFactory = static_cast<CATIGenericFactory*>(static_cast<CATBaseUnknown*>(pItf));
        if (pFactory->IsAFactoryOf(iEditorName)) pMade = pFactory->Create("CATIUserSettings");
        pFactory->Release();
      }
      pComponent->Release();
      if (pMade) {
        CATIUserSettings* pEditor = nullptr;
        void* pv = nullptr;
        if (SUCCEEDED(pMade->QueryInterface(IID_CATIUserSettings, &pv)) && pv)
          pEditor = static_cast<CATIUserSettings*>(static_cast<CATBaseUnknown*>(pv));
        pMade->Release();
        if (pEditor) return pEditor;
      }
    }
  }
  return nullptr;
}

CATIniCleanerSettingCtrl::~CATIniCleanerSettingCtrl() { SetController(nullptr); }

CATBaseUnknown* CATIniCleanerSettingCtrl::GetController() const {
  if (m_pController) m_pController->AddRef();
  return m_pController;
}

void CATIniCleanerSettingCtrl::SetController(CATBaseUnknown* iController) {
  if (iController == m_pController) return;
  if (iController) iController->AddRef();
  CATBaseUnknown* pOld = m_pController;
  m_pController = iController;
  if (pOld) pOld->Release();
}
