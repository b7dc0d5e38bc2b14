// Workbenches, workshops and their add-ins; the interfaces of the workbench layer.
#include <memory>
#include <string>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATAfrWorkbenchServices.h"
#include "CATApplicationFrame.h"
#include "CATCmdWorkshop.h"
#include "CATDictionary.h"
#include "CATIAfrGeneralWksAddin.h"
#include "CATICtxMenuProvider.h"
#include "CATIDRWFRAMEAddin.h"
#include "CATIGenericFactory.h"
#include "CATIIniSettingManagment.h"
#include "CATIPrtWksAddin.h"
#include "CATIWorkbench.h"
#include "CATIWorkbenchAddin.h"
#include "CATIWorkbenchTransition.h"
#include "CATIWorkshop.h"
#include "CATSettingRepository.h"

// The ten identifiers differ only in their last byte, 0x01 to 0x0a, and the user settings
// interfaces use 0x0b and 0x0c. A new interface needs an unused value, because QueryInterface
// tells interfaces apart by these alone.
const IID IID_CATIWorkbenchAddin = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x01}};
const IID IID_CATIAfrGeneralWksAddin = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x02}};
const IID IID_CATIPrtWksAddin = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x03}};
const IID IID_CATIDRWFRAMEAddin = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x04}};
const IID IID_CATIWorkshop = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x05}};
const IID IID_CATIWorkbench = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x06}};
const IID IID_CATIWorkbenchTransition = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x07}};
const IID IID_CATIGenericFactory = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x08}};
const IID IID_CATICtxMenuProvider = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x09}};
const IID IID_CATIIniSettingManagment = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x10, 0x0a}};

CATImplementInterface(CATIWorkbenchAddin, CATBaseUnknown)
CATImplementInterface(CATIAfrGeneralWksAddin, CATIWorkbenchAddin)
CATImplementInterface(CATIPrtWksAddin, CATIWorkbenchAddin)
CATImplementInterface(CATIDRWFRAMEAddin, CATIWorkbenchAddin)
CATImplementInterface(CATIWorkshop, CATBaseUnknown)
CATImplementInterface(CATIWorkbench, CATBaseUnknown)
CATImplementInterface(CATIWorkbenchTransition, CATBaseUnknown)
CATImplementInterface(CATIGenericFactory, CATBaseUnknown)
CATImplementInterface(CATICtxMenuProvider, CATBaseUnknown)
CATImplementInterface(CATIIniSettingManagment, CATBaseUnknown)

// ---- Command accesses of workshops and workbenches -----------------------------------------

CATImplementClass(CATCmdWorkshop, Implementation, CATCmdContainer, CATNull)
CATImplementClass(CATCmdWorkbench, Implementation, CATCmdContainer, CATNull)

CATCmdWorkshop::CATCmdWorkshop(const CATString& iName, int iPersistence) : CATCmdContainer(iName, iPersistence) {}

CATCmdWorkshop::~CATCmdWorkshop() {
  if (m_menu) m_menu->Release();
}

// Takes over the caller's reference: there is no AddRef, and the menu is released on replacement
// or by the destructor. Setting the menu already held leaves its count unchanged.
void CATCmdWorkshop::SetMenu(CATCmdContainer* iMenu) {
  if (iMenu == m_menu) return;
  CATCmdContainer* pOld = m_menu;
  m_menu = iMenu;
  if (pOld) pOld->Release();
}

CATCmdWorkbench::CATCmdWorkbench(const CATString& iName, int iPersistence) : CATCmdContainer(iName, iPersistence) {}

CATCmdWorkbench::~CATCmdWorkbench() = default;

// ---- Adapters ---------------------------------------------------------------------------------

CATImplementClass(CATExtIWorkbenchTransition, DataExtension, CATBaseUnknown, CATNull)

CATExtIWorkbenchTransition::CATExtIWorkbenchTransition() = default;
CATExtIWorkbenchTransition::~CATExtIWorkbenchTransition() = default;

// Records only the destination; the two names of the place being left are ignored. It succeeds
// whatever the names are.
HRESULT CATExtIWorkbenchTransition::DoTransition(const CATString&, const CATString&, const CATString& iToWorkshop,
                                                 const CATString& iToWorkbench) {
  m_workshop = iToWorkshop;
  m_workbench = iToWorkbench;
  return S_OK;
}

CATImplementClass(CATIniSettingManagmentAdapter, DataExtension, CATBaseUnknown, CATNull)

CATIniSettingManagmentAdapter::CATIniSettingManagmentAdapter(const char* iRepositoryName) {
  SetRepository(iRepositoryName);
}

CATIniSettingManagmentAdapter::~CATIniSettingManagmentAdapter() = default;

void CATIniSettingManagmentAdapter::SetRepository(const char* iRepositoryName) {
  // A null or empty name leaves the adapter without a repository, and the four operations below
  // then return E_FAIL. The repository is not released here when it is replaced.
  m_pRepository = (iRepositoryName && *iRepositoryName) ? CATSettingRepository::GetRepository(iRepositoryName) : nullptr;
}

HRESULT CATIniSettingManagmentAdapter::Commit() { return m_pRepository ? m_pRepository->Commit() : E_FAIL; }
HRESULT CATIniSettingManagmentAdapter::Rollback() { return m_pRepository ? m_pRepository->Rollback() : E_FAIL; }
HRESULT CATIniSettingManagmentAdapter::ResetToAdminValues() {
  return m_pRepository ? m_pRepository->ResetToAdminValues() : E_FAIL;
}
HRESULT CATIniSettingManagmentAdapter::SaveRepository() {
  return m_pRepository ? m_pRepository->SaveRepository() : E_FAIL;
}

// ---- Building workbenches ---------------------------------------------------------------------

// A component of a late type that has extensions only (an add-in): the host makes one to reach
// them.
class CATAfrLateTypeComponent : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The dictionary entry name becomes the late type, which lets QueryInterface find the add-in's
  // extensions without a class of that name.
  explicit CATAfrLateTypeComponent(const std::string& iLateType = std::string()) : m_lateType(iLateType) {}
  const char* GetLateType() const override { return m_lateType.c_str(); }

 private:
  std::string m_lateType;
};

namespace {

struct Built {
  // Kept in creation order, with one reference each, until CATAfrResetWorkbenches.
  std::vector<CATCmdContainer*> toolbars;  // counted
};

Built& BuiltState() {
  // Allocated once and not deleted, so no static destructor touches the toolbars while the process
  // ends.
  static Built* s_built = new Built;  // kept until exit
  return *s_built;
}

void KeepToolbar(CATCmdContainer* iToolbar) {
  // Null results are dropped, so code walking the list can use each pointer without a test.
  if (iToolbar) BuiltState().toolbars.push_back(iToolbar);  // takes the creator's reference
}

// The interface of that name as an IID, loading the library the dictionary names for the pair.
const IID* InterfaceNamed(const std::string& iEntry, const std::string& iInterface) {
  CATMetaClass* pMeta = CATFindInterface(iInterface.c_str());
  if (!pMeta) {
    CATLoadLibraryFor(iEntry.c_str(), iInterface.c_str());
    pMeta = CATFindInterface(iInterface.c_str());
  }
  // The address points into the metaclass, so nothing is to be freed. Null means that even loading
  // the library didn't register the interface.
  return pMeta ? &pMeta->GetClassId() : nullptr;
}

}  // namespace

CATImplementClass(CATAfrLateTypeComponent, Implementation, CATBaseUnknown, CATNull)

int CATAfrBuildAddins(const char* iAddinInterface) {
  // A null or empty name means there are no add-ins to build and gives 0.
  if (!iAddinInterface || !*iAddinInterface) return 0;
  int count = 0;
  for (const CATDictionaryLine& line : CATGetDictionaryLines()) {
    // Add-ins are built in dictionary order. With lines A and B for CATIPrtWksAddin and C for
    // CATIAfrGeneralWksAddin, a call for CATIPrtWksAddin builds A, then B, and returns 2 if both
    // answer. Nothing records earlier calls, so a second call builds them again and keeps further
    // toolbars.
    if (line.itf != iAddinInterface) continue;
    const IID* pIID = InterfaceNamed(line.entry, line.itf);
    if (!pIID) continue;
    CATBaseUnknown* pComponent = new CATAfrLateTypeComponent(line.entry);
    void* pItf = nullptr;
    if (SUCCEEDED(pComponent->QueryInterface(*pIID, &pItf)) && pItf) {
      // Every add-in interface derives from CATIWorkbenchAddin and adds nothing.
      CATIWorkbenchAddin* pAddin = static_cast<CATIWorkbenchAddin*>(static_cast<CATBaseUnknown*>(pItf));
      // Commands come before toolbars, so the command headers exist when the accesses are made.
      pAddin->CreateCommands();
      KeepToolbar(pAddin->CreateToolbars());
      pAddin->Release();
      ++count;
    }
    // Released whether or not the query worked; an add-in that doesn't answer is skipped and not
    // counted.
    pComponent->Release();
  }
  return count;
}

CATBaseUnknown* CATAfrCreateByFactory(const CATString& iName, const CATString& iInterfaceName) {
  CATApplicationFrame* pFrame = CATApplicationFrame::GetFrame();
  // The factories are reached as extensions of the frame itself, so nothing can be made before
  // CreateFrame or after DeleteFrame.
  if (!pFrame) return nullptr;
  for (const CATDictionaryLine& line : CATGetDictionaryLines()) {
    if (line.entry != "CATApplicationFrame") continue;
    const IID* pIID = InterfaceNamed(line.entry, line.itf);
    // Looked up after InterfaceNamed, which may have just loaded the library that registers it.
    CATMetaClass* pMeta = CATFindInterface(line.itf.c_str());
    if (!pIID || !pMeta || !pMeta->IsAKindOf("CATIGenericFactory")) continue;
    void* pItf = nullptr;
    if (FAILED(pFrame->QueryInterface(*pIID, &pItf)) || !pItf) continue;
    CATIGenericFactory* pFactory = static_cast<CATIGenericFactory*>(static_cast<CATBaseUnknown*>(pItf));
    CATBaseUnknown* pMade = nullptr;
    if (pFactory->IsAFactoryOf(iName)) pMade = pFactory->Create(iInterfaceName);
    pFactory->Release();
    // The first factory that knows the name and returns an object wins, and its reference goes to
    // the caller. One that recognises the name but returns null doesn't stop the search.
    if (pMade) return pMade;
  }
  return nullptr;
}

HRESULT CATAfrBuildWorkshop(const CATString& iWorkshopName, const CATString& iWorkbenchName) {
  CATBaseUnknown* pMade = CATAfrCreateByFactory(iWorkshopName, "CATIWorkshop");
  // The smart pointer holds its own reference, so the one from Create is released right after. An
  // object that isn't a CATIWorkshop leaves it null and the build fails before anything is kept.
  CATIWorkshop_var spWorkshop(pMade);
  if (pMade) pMade->Release();
  if (!spWorkshop) return E_FAIL;
  spWorkshop->CreateCommands();
  // The workshop is built in full, add-ins included, before the workbench, whose interface name it
  // supplies. Toolbars are therefore kept in the order workshop, workshop add-ins, workbench,
  // workbench add-ins.
  KeepToolbar(spWorkshop->CreateWorkshop());
  CATAfrBuildAddins(spWorkshop->GetAddinInterface().CastToCharPtr());
  CATBaseUnknown* pBench = CATAfrCreateByFactory(iWorkbenchName, spWorkshop->GetWorkbenchInterface());
  CATIWorkbench_var spWorkbench(pBench);
  if (pBench) pBench->Release();
  // A workbench that can't be made is not an error: the workshop stays built and the result is
  // still S_OK.
  if (!!spWorkbench) {
    spWorkbench->CreateCommands();
    KeepToolbar(spWorkbench->CreateWorkbench());
    CATAfrBuildAddins(spWorkbench->GetAddinInterface().CastToCharPtr());
  }
  return S_OK;
}

// The vector is a copy but its pointers are borrowed: they hold until CATAfrResetWorkbenches
// unless the caller takes references.
std::vector<CATCmdContainer*> CATAfrGetToolbars() { return BuiltState().toolbars; }

CATCmdContainer* CATAfrGetToolbar(const CATString& iName) {
  // When several toolbars share a name, the one kept first is returned, borrowed.
  for (CATCmdContainer* pToolbar : BuiltState().toolbars)
    if (pToolbar->GetAccessName() == iName) return pToolbar;
  return nullptr;
}

void CATAfrResetWorkbenches() {
  std::vector<CATCmdContainer*> toolbars;
  // The shared list is emptied before any release, so code run by a toolbar's destruction finds no
  // toolbar about to go.
  toolbars.swap(BuiltState().toolbars);
  for (CATCmdContainer* pToolbar : toolbars) pToolbar->Release();
  // Headers go after the toolbars, the reverse of the order in which they were built.
  CATAfrDeleteKeptCommandHeaders();
}
