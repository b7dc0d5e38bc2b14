// The options settings controller, its two extensions and the export that hands it out.
#include "QKTIOptPropertyPageSettingAtt.h"

#include "CATEIniSettingManagment.h"
#include "CATError.h"
#include "CATIniCleanerSettingCtrl.h"
#include "CATSettingRepository.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTLoginDialog.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSessionDialog.h"
#include "QKTUserInterfaceUtil.h"

// Keeps the add-in's on/off options in the "QKTOptions" setting repository and the session
// dialog's modes in step with them. One controller component per process is built on first
// request, initialised, committed and then kept in a holder that can be emptied again; callers
// reach its settings through an interface query. Reading an option that was never stored first
// saves the mode the session has now, and writing one switches the session as well. The last
// functions capture the session modes and put them back, giving valid stored settings precedence.
const IID IID_QKTIOptPropertyPageSettingAtt = {
    0x6C8E3183, 0xA9DA, 0x44E3, {0xBB, 0xFD, 0xAC, 0x4E, 0xB9, 0xCA, 0xBC, 0xBA}};
CATImplementInterface(QKTIOptPropertyPageSettingAtt, CATBaseUnknown)

// The controller component; its behaviour comes from its two extensions.
class QKTOptPropertyPageSettingCtrl : public CATBaseUnknown {
  CATDeclareClass
 public:
  QKTOptPropertyPageSettingCtrl() = default;
  ~QKTOptPropertyPageSettingCtrl() override = default;
  static HRESULT GetSettingController(QKTOptPropertyPageSettingCtrl** oppCtrl);
};
CATImplementClass(QKTOptPropertyPageSettingCtrl, Implementation, CATBaseUnknown, CATNull)

class QKTEOptPropertyPageSettingAtt : public QKTIOptPropertyPageSettingAtt {
  CATDeclareClass
 public:
  // The repository pointer may be null, so the methods that use it test it on each call instead of
  // failing construction.
  QKTEOptPropertyPageSettingAtt() : m_pRepository(CATSettingRepository::GetRepository("QKTOptions", 0, 1, nullptr)) {}
  ~QKTEOptPropertyPageSettingAtt() override { m_pRepository = nullptr; }

  HRESULT Initialize() override;
  HRESULT GetUseListView(int& oValue) override {
    return GetOption("UseListView", &QKTSessionDialog::IsListViewSelected, &QKTEOptPropertyPageSettingAtt::StoreListView, oValue);
  }
  HRESULT SetUseListView(const int& iValue) override { return SetIntOption("UseListView", iValue, &QKTSessionDialog::SetListView); }
  HRESULT GetUseShowRelations(int& oValue) override {
    return GetOption("UseShowRelations", &QKTSessionDialog::IsShowRelationsSelected,
                     &QKTEOptPropertyPageSettingAtt::StoreShowRelations, oValue);
  }
  HRESULT SetUseShowRelations(const int& iValue) override {
    return SetIntOption("UseShowRelations", iValue, &QKTSessionDialog::SetShowRelations);
  }
  HRESULT GetUseHideShow(int& oValue) override {
    return GetOption("UseHideShow", &QKTSessionDialog::IsHideShowSelected, &QKTEOptPropertyPageSettingAtt::StoreHideShow, oValue);
  }
  HRESULT SetUseHideShow(const unsigned char& ibValue) override {
    return SetFlagOption("UseHideShow", ibValue, &QKTSessionDialog::SetHideShow);
  }
  HRESULT GetUseActivateDeactivate(int& oValue) override {
    return GetOption("UseActivateDeactivate", &QKTSessionDialog::IsActivateDeactivateSelected,
                     &QKTEOptPropertyPageSettingAtt::StoreActivateDeactivate, oValue);
  }
  HRESULT SetUseActivateDeactivate(const unsigned char& ibValue) override {
    return SetFlagOption("UseActivateDeactivate", ibValue, &QKTSessionDialog::SetActivateDeactivate);
  }
  HRESULT GetUseShowCATDrawings(int& oValue) override {
    return GetOption("UseShowCATDrawings", &QKTSessionDialog::IsShowCATDrawingsSelected,
                     &QKTEOptPropertyPageSettingAtt::StoreShowCATDrawings, oValue);
  }
  HRESULT SetUseShowCATDrawings(const unsigned char& ibValue) override {
    return SetFlagOption("UseShowCATDrawings", ibValue, &QKTSessionDialog::SetShowCATDrawings);
  }

 private:
  // The public setters take either an int or an unsigned char by reference. These private adapters
  // give them one signature, so that GetOption can be handed the matching setter for its key.
  typedef HRESULT (QKTEOptPropertyPageSettingAtt::*Store)(unsigned char);
  HRESULT StoreListView(unsigned char b) { return SetUseListView(b ? 1 : 0); }
  HRESULT StoreShowRelations(unsigned char b) { return SetUseShowRelations(b ? 1 : 0); }
  HRESULT StoreHideShow(unsigned char b) { return SetUseHideShow(b); }
  HRESULT StoreActivateDeactivate(unsigned char b) { return SetUseActivateDeactivate(b); }
  HRESULT StoreShowCATDrawings(unsigned char b) { return SetUseShowCATDrawings(b); }

  // Reads one option into oValue. Before a successful login it returns S_OK and leaves oValue
  // untouched, so callers must initialise their variable first. An absent key is first stored from
  // the current session mode: if the list view is on and "UseListView" is missing, StoreListView
  // writes 1 and the read below returns 1.
  HRESULT GetOption(const char* iKey, unsigned char (*iSessionMode)(), Store iStore, int& oValue) {
    if (!m_pRepository) QKT_RETURN_FAIL;
    if (!QKTLoginDialog::GetLoginOk()) return S_OK;
    if (m_pRepository->IsPresent(iKey, "int") <= 0)
      (this->*iStore)(iSessionMode() ? 1 : 0);  // the read below decides the result
    int value = 0;
    // Exactly one integer must come back; oValue is assigned only after that, so a failed read
    // keeps the caller's value.
    if (m_pRepository->ReadSetting(iKey, &value, 1) != 1) QKT_RETURN_FAIL;
    oValue = value;
    return S_OK;
  }
  // Strict variant: 0 and 1 are accepted, while 2 or -1 fails before anything is written or
  // switched.
  HRESULT SetIntOption(const char* iKey, int iValue, void (*iSwitch)(int)) {
    if (iValue != 0 && iValue != 1) QKT_RETURN_FAIL;
    // The write comes before the switch, so a refused write leaves the session mode unchanged and
    // the two do not drift apart.
    if (!m_pRepository || m_pRepository->WriteSetting(iKey, &iValue, 1, 0) != 1) QKT_RETURN_FAIL;
    iSwitch(iValue);
    return S_OK;
  }
  // Tolerant variant for the unsigned char setters: a flag of 5 is stored and switched as 1, where
  // SetIntOption would refuse it. The order is the same, write first and then switch.
  HRESULT SetFlagOption(const char* iKey, unsigned char ibValue, void (*iSwitch)(unsigned char)) {
    // Any non-zero flag is stored as 1, so the setting stays one the session modes can read.
    const int value = ibValue ? 1 : 0;
    if (!m_pRepository || m_pRepository->WriteSetting(iKey, &value, 1, 0) != 1) QKT_RETURN_FAIL;
    iSwitch(static_cast<unsigned char>(value));
    return S_OK;
  }

  CATSettingRepository* m_pRepository;  // the process's instance, not owned
};
// Attaches the options to the controller as a data extension, which has its own instance for each
// controller object and may therefore hold the repository pointer.
CATImplementClass(QKTEOptPropertyPageSettingAtt, DataExtension, CATBaseUnknown, QKTOptPropertyPageSettingCtrl)
CATImplementTIE(QKTIOptPropertyPageSettingAtt, QKTEOptPropertyPageSettingAtt)

class QKTEOptSettingManagmentForPropertyPage : public CATEIniSettingManagment {
  CATDeclareClass
 public:
  // The name must stay the same as the one the options extension opens, so that commit and
  // rollback act on the settings written there.
  QKTEOptSettingManagmentForPropertyPage() : CATEIniSettingManagment("QKTOptions") {}
  ~QKTEOptSettingManagmentForPropertyPage() override = default;
};
CATImplementClass(QKTEOptSettingManagmentForPropertyPage, DataExtension, CATEIniSettingManagment,
                  QKTOptPropertyPageSettingCtrl)
CATImplementTIE(CATIIniSettingManagment, QKTEOptSettingManagmentForPropertyPage)

namespace {

// The holder is created on first use, so it does not depend on the order of static initialisation,
// and it is never deleted, so no destructor runs at exit.
CATIniCleanerSettingCtrl& ControllerHolder() {
  static CATIniCleanerSettingCtrl* s_pHolder = new CATIniCleanerSettingCtrl();  // kept until exit
  return *s_pHolder;
}

// Empties the holder without destroying it; the next GetSettingController then builds and
// initialises a new controller.
void ForgetController() { ControllerHolder().SetController(nullptr); }
const QKTProcessStateRegistration s_ControllerRegistration(&ForgetController);

}  // namespace

// Reads two options for their side effect of storing missing ones; the values are dropped. The
// other three are stored when they are first read. Before login the getters succeed without
// storing anything, so initialisation does not fail then.
HRESULT QKTEOptPropertyPageSettingAtt::Initialize() {
  QKTDebugUtil debug("QKTEOptPropertyPageSettingAtt::Initialize", 0);
  int value = 0;
  QKT_CHECK_HR(GetUseListView(value), "GetUseListView");
  QKT_CHECK_HR(GetUseShowRelations(value), "GetUseShowRelations");
  QKT_RETURN_OK;
}

// Hands out the process's controller, building it when the holder is empty. The caller releases
// the returned pointer once. On failure *oppCtrl stays null and nothing is kept, so a later call
// tries again from the start.
HRESULT QKTOptPropertyPageSettingCtrl::GetSettingController(QKTOptPropertyPageSettingCtrl** oppCtrl) {
  if (!oppCtrl) QKT_RETURN_FAIL;
  *oppCtrl = nullptr;
  // The downcast below is valid because this function stores nothing but controllers of this class
  // in the holder, and ForgetController stores null.
  if (CATBaseUnknown* pKept = ControllerHolder().GetController()) {
    *oppCtrl = static_cast<QKTOptPropertyPageSettingCtrl*>(pKept);
    return S_OK;
  }
  CATBaseUnknown_var spCtrl;
  {
    QKTOptPropertyPageSettingCtrl* pNew = new QKTOptPropertyPageSettingCtrl();
    spCtrl = pNew;
    // Drops the creation reference, leaving spCtrl as the only owner; each early return below then
    // destroys the half-prepared controller by itself.
    pNew->Release();
  }
  QKTIOptPropertyPageSettingAtt_var spSettings(spCtrl);
  if (!spSettings) return E_NOINTERFACE;
  const HRESULT rcInit = spSettings->Initialize();
  if (FAILED(rcInit)) return rcInit;
  CATIIniSettingManagment_var spManagement(spCtrl);
  if (!spManagement) return E_NOINTERFACE;
  spManagement->Commit();  // the state a later Rollback returns to; nothing to report
  // Kept only after initialisation and commit, so later callers never get a controller that failed
  // on the way. The pointer is then fetched through the holder, as on the path for a kept
  // controller, so both paths follow the same reference rule.
  ControllerHolder().SetController(spCtrl);
  *oppCtrl = static_cast<QKTOptPropertyPageSettingCtrl*>(ControllerHolder().GetController());
  return S_OK;
}

// Gives the controller's interface iIID to the caller, who must release it. *oppv is null when the
// controller cannot be obtained.
HRESULT GetQKTOptPropertyPageSettingCtrl(const IID& iIID, void** oppv) {
  if (!oppv) QKT_RETURN_FAIL;
  QKTDebugUtil debug("GetQKTOptPropertyPageSettingCtrl", 0);
  *oppv = nullptr;
  QKTOptPropertyPageSettingCtrl* pCtrl = nullptr;
  QKT_CHECK_HR(QKTOptPropertyPageSettingCtrl::GetSettingController(&pCtrl),
               "QKTOptPropertyPageSettingCtrl::GetSettingController");
  QKT_ASSERT(pCtrl != NULL);
  const HRESULT rc = pCtrl->QueryInterface(iIID, oppv);
  // Released before the query's result is checked, because the check may leave the function; a
  // successful query holds a reference of its own.
  pCtrl->Release();
  QKT_CHECK_HR(rc, "pCtrl->QueryInterface");
  return rc;
}

QKTSessionModes QKTSessionModes::Capture() {
  QKTSessionModes modes;
  modes.listView = QKTSessionDialog::IsListViewSelected();
  modes.showRelations = QKTSessionDialog::IsShowRelationsSelected();
  modes.showCATDrawings = QKTSessionDialog::IsShowCATDrawingsSelected();
  modes.hideShow = QKTSessionDialog::IsHideShowSelected();
  modes.activateDeactivate = QKTSessionDialog::IsActivateDeactivateSelected();
  return modes;
}

void QKTSessionModes::Restore() const {
  // The settings rolled back are those of the last OK, which may be another options dialog's,
  // later than this capture: a mode they hold comes from them, only the others as captured.
  CATSettingRepository* pRepository = QKTSessionDialog::GetOptionsRepository();
  // Picks the stored value when the key is present, readable and 0 or 1, else the captured one.
  // With 1 captured, a stored 0 gives 0, while a missing key or a stored 7 gives 1. Without a
  // repository all modes come from the capture.
  const auto kept = [pRepository](const char* iKey, unsigned char ibCaptured) -> unsigned char {
    int value = 0;
    if (pRepository && pRepository->IsPresent(iKey, "int") > 0 && pRepository->ReadSetting(iKey, &value, 1) == 1 &&
        (value == 0 || value == 1))
      return static_cast<unsigned char>(value);
    return ibCaptured;
  };
  QKTSessionDialog::SetListViewMode(kept("UseListView", listView));
  QKTSessionDialog::SetShowRelationsMode(kept("UseShowRelations", showRelations));
  QKTSessionDialog::SetShowCATDrawingsMode(kept("UseShowCATDrawings", showCATDrawings));
  QKTSessionDialog::SetHideShowMode(kept("UseHideShow", hideShow));
  QKTSessionDialog::SetActivateDeactivateMode(kept("UseActivateDeactivate", activateDeactivate));
}
