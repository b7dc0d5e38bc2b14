// Editors of the Tools/Options dialog, their factories, and the holder of settings controllers.
#include <string>

#include "CATDictionary.h"
#include "CATIGenericFactory.h"
#include "CATIUserSettings.h"
#include "CATIniCleanerSettingCtrl.h"

const IID IID_CATIUserSettings = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x0b}};

const IID IID_CATIEditProperties = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x0c}};

CATImplementInterface(CATIUserSettings, CATBaseUnknown)
CATImplementInterface(CATIEditProperties, CATBaseUnknown)
CATImplementClass(CATEditor, Implementation, CATBaseUnknown, CATNull)

namespace {

// The TIE of CATIEditProperties on an editor: each method forwards to the editor's operation of
// the same name. It holds a reference of its editor; every other interface is the editor's.
class CATEditPropertiesTIE : public CATIEditProperties {
 public:
  // Takes a reference of the editor, so the editor outlives every TIE made on it, even when the
  // caller has released its own pointer.
  explicit CATEditPropertiesTIE(CATEditor* iEditor) : m_pEditor(iEditor) { m_pEditor->AddRef(); }
  ~CATEditPropertiesTIE() override { m_pEditor->Release(); }
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override {
    // Only CATIEditProperties is answered here. Passing it on as well would make the editor build
    // another TIE, since its QueryInterface creates one for each such request.
    if (oPPV && iIID == IID_CATIEditProperties) {
      AddRef();
      *oPPV = static_cast<CATIEditProperties*>(this);
      return S_OK;
    }
    return m_pEditor->QueryInterface(iIID, oPPV);
  }
  void ExtractFromSelection(CATListValCATBaseUnknown_var& oExtract,
                            const CATListValCATBaseUnknown_var* iSelection) override {
    m_pEditor->ExtractFromSelection(oExtract, iSelection);
  }
  void BuildEditor(CATDialog* iEditorPage) override { m_pEditor->BuildEditor(iEditorPage); }
  void SetPropertyValue(CATListValCATBaseUnknown_var& iExtract, ModeReadWrite iMode) override {
    m_pEditor->SetPropertyValue(iExtract, iMode);
  }
  void CommitModification(CATListValCATBaseUnknown_var& iExtract) override { m_pEditor->CommitModification(iExtract); }
  void CancelModification(CATListValCATBaseUnknown_var& iExtract) override { m_pEditor->CancelModification(iExtract); }
  HRESULT OKToRepaintOnCommit(int& oOK) override { return m_pEditor->OKToRepaintOnCommit(oOK); }
  void CloseWindowFromEditor() override { m_pEditor->CloseWindowFromEditor(); }
  CATUnicodeString GetEditorTitle() override { return m_pEditor->GetEditorTitle(); }
  void SetEditorSize(int& oSize) override { m_pEditor->SetEditorSize(oSize); }
  CATCommandGlobalUndo* GetUndoFromEditor() override { return m_pEditor->GetUndoFromEditor(); }

 private:
  CATEditor* m_pEditor;
};

}  // namespace

CATEditor::CATEditor() = default;
CATEditor::~CATEditor() = default;

// CATIUserSettings is the editor object itself with one more reference, while CATIEditProperties
// is a separate TIE object that points back to it. Anything else, and a null oPPV, is left to the
// base class.
HRESULT CATEditor::QueryInterface(const IID& iIID, void** oPPV) {
  if (oPPV && iIID == IID_CATIUserSettings) {
    AddRef();
    *oPPV = static_cast<CATIUserSettings*>(this);
    return S_OK;
  }
  if (oPPV && iIID == IID_CATIEditProperties) {
    *oPPV = static_cast<CATIEditProperties*>(new CATEditPropertiesTIE(this));
    return S_OK;
  }
  return CATBaseUnknown::QueryInterface(iIID, oPPV);
}

// The default extracts nothing: it empties the list, so entries the caller left in it don't
// survive.
void CATEditor::ExtractFromSelection(CATListValCATBaseUnknown_var& oExtract, const CATListValCATBaseUnknown_var*) {
  oExtract.RemoveAll();
}
void CATEditor::SetPropertyValue(CATListValCATBaseUnknown_var&, ModeReadWrite) {}
void CATEditor::CommitModification(CATListValCATBaseUnknown_var&) {}
void CATEditor::CancelModification(CATListValCATBaseUnknown_var&) {}
HRESULT CATEditor::OKToRepaintOnCommit(int& oOK) {
  // By default a commit allows the repaint; an editor that doesn't want it replaces this method.
  oOK = 1;
  return S_OK;
}
void CATEditor::CloseWindowFromEditor() {}
// The default title is the class name that IsA gives, so a derived editor has a title without
// replacing this.
CATUnicodeString CATEditor::GetEditorTitle() { return CATUnicodeString(IsA()); }
void CATEditor::SetEditorSize(int& oSize) { oSize = 0; }
CATCommandGlobalUndo* CATEditor::GetUndoFromEditor() { return nullptr; }

// The page and the settings operations do nothing by default, so a derived editor replaces just
// those it needs.
void CATEditor::BuildEditor(CATDialog*) {}
void CATEditor::SetUserSettingsValue(CATSettingRepository*) {}
void CATEditor::ResetUserSettingsValue() {}
void CATEditor::CommitModification(CATSettingRepository*) {}
void CATEditor::CancelModification(CATSettingRepository*) {}

// A component of one of the settings managers' late types, made to reach their factories.
class CATAfrSettingsManagerComponent : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The late type is chosen per object, so one class can stand for either manager name and for
  // CATEditorManager. QueryInterface can then reach the extensions the dictionary lists under that
  // name.
  explicit CATAfrSettingsManagerComponent(const std::string& iLateType = std::string()) : m_lateType(iLateType) {}
  const char* GetLateType() const override { return m_lateType.c_str(); }

 private:
  std::string m_lateType;
};

CATImplementClass(CATAfrSettingsManagerComponent, Implementation, CATBaseUnknown, CATNull)

CATIUserSettings* CATAfrCreateUserSettingsEditor(const CATString& iEditorName) {
  // The order is a priority: every line of CATEditorManager2 is tried before the first of
  // CATUserSettingsManager, and the first editor obtained ends the search.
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
      // Skips interfaces that are still unknown after the load and those that aren't factories.
      // The second test is what makes the cast to CATIGenericFactory below valid.
      if (!pMeta || !pMeta->IsAKindOf("CATIGenericFactory")) continue;
      CATBaseUnknown* pComponent = new CATAfrSettingsManagerComponent(manager);
      void* pItf = nullptr;
      CATBaseUnknown* pMade = nullptr;
      if (SUCCEEDED(pComponent->QueryInterface(pMeta->GetClassId(), &pItf)) && pItf) {
        // The void pointer is read as CATBaseUnknown before the downcast, the same convention as
        // in the other queries here: the interface's base has to sit at the address the query
        // gave.
        CATIGenericFactory* pFactory = static_cast<CATIGenericFactory*>(static_cast<CATBaseUnknown*>(pItf));
        // Create is called only on a factory that recognises the name; otherwise pMade stays null
        // and the next dictionary line is tried.
        if (pFactory->IsAFactoryOf(iEditorName)) pMade = pFactory->Create("CATIUserSettings");
        pFactory->Release();
      }
      // The component served only to reach the factory. It goes before the result is used, on the
      // failing path too.
      pComponent->Release();
      if (pMade) {
        CATIUserSettings* pEditor = nullptr;
        void* pv = nullptr;
        if (SUCCEEDED(pMade->QueryInterface(IID_CATIUserSettings, &pv)) && pv)
          pEditor = static_cast<CATIUserSettings*>(static_cast<CATBaseUnknown*>(pv));
        // Drops the reference from Create. The one taken by the query keeps the editor alive and
        // passes to the caller, who releases it; if the query failed, this drops the only
        // reference held here and the search goes on.
        pMade->Release();
        if (pEditor) return pEditor;
      }
    }
  }
  return nullptr;
}

// Returns the interface with a reference for the caller. Unlike the editor searches, it loads no
// library: an interface that isn't registered yet gives null, as do a null object and an object
// that doesn't answer.
CATBaseUnknown* CATAfrQueryInterfaceByName(CATBaseUnknown* iObject, const CATString& iInterfaceName) {
  if (!iObject) return nullptr;
  CATMetaClass* pMeta = CATFindInterface(iInterfaceName.CastToCharPtr());
  if (!pMeta) return nullptr;
  void* pItf = nullptr;
  if (FAILED(iObject->QueryInterface(pMeta->GetClassId(), &pItf)) || !pItf) return nullptr;
  return static_cast<CATBaseUnknown*>(pItf);
}

// Follows the same steps as CATAfrCreateUserSettingsEditor, but searches the single entry
// CATEditorManager and asks for CATIEditProperties. The caller releases the result, which is null
// when no factory makes the editor.
CATIEditProperties* CATAfrCreatePropertyEditor(const CATString& iEditorName) {
  for (const CATDictionaryLine& line : CATGetDictionaryLines()) {
    if (line.entry != "CATEditorManager") continue;
    CATMetaClass* pMeta = CATFindInterface(line.itf.c_str());
    if (!pMeta) {
      // The interface's library registers it: load it once and look again.
      CATLoadLibrary(line.library.c_str());
      pMeta = CATFindInterface(line.itf.c_str());
    }
    if (!pMeta || !pMeta->IsAKindOf("CATIGenericFactory")) continue;
    CATBaseUnknown* pComponent = new CATAfrSettingsManagerComponent("CATEditorManager");
    void* pItf = nullptr;
    CATBaseUnknown* pMade = nullptr;
    if (SUCCEEDED(pComponent->QueryInterface(pMeta->GetClassId(), &pItf)) && pItf) {
      CATIGenericFactory* pFactory = static_cast<CATIGenericFactory*>(static_cast<CATBaseUnknown*>(pItf));
      if (pFactory->IsAFactoryOf(iEditorName)) pMade = pFactory->Create("CATIEditProperties");
      pFactory->Release();
    }
    pComponent->Release();
    if (pMade) {
      CATIEditProperties* pEditor = nullptr;
      void* pv = nullptr;
      if (SUCCEEDED(pMade->QueryInterface(IID_CATIEditProperties, &pv)) && pv)
        pEditor = static_cast<CATIEditProperties*>(static_cast<CATBaseUnknown*>(pv));
      // When the factory made a CATEditor, the query above returned a TIE with its own reference
      // of it, so this release leaves the editor alive under the TIE.
      pMade->Release();
      if (pEditor) return pEditor;
    }
  }
  return nullptr;
}

// Setting null releases the kept controller through the same path as a replacement.
CATIniCleanerSettingCtrl::~CATIniCleanerSettingCtrl() { SetController(nullptr); }

CATBaseUnknown* CATIniCleanerSettingCtrl::GetController() const {
  if (m_pController) m_pController->AddRef();
  return m_pController;
}

void CATIniCleanerSettingCtrl::SetController(CATBaseUnknown* iController) {
  if (iController == m_pController) return;
  // The new controller is referenced before the old one is released, in case the old one held the
  // last other reference to it. The member is also switched first, so code run by that release
  // already sees the new controller.
  if (iController) iController->AddRef();
  CATBaseUnknown* pOld = m_pController;
  m_pController = iController;
  if (pOld) pOld->Release();
}
