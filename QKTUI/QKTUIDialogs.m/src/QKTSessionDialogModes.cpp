// The session's view modes and the owner of the list-view collection (static members of the
// session dialog).
#include <memory>

#include "CATSettingRepository.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTListViewObject.h"
#include "QKTLoginDialog.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSchemaUtil.h"
#include "QKTSessionDialog.h"
#include "QKTUIDialogSeams.h"
#include "QKTUserInterfaceUtil.h"

// Keeps the five view modes of the session and the single list-view collection as process-wide
// statics. A query runs the Init method of its mode, which goes through InitMode: once after a
// login it takes the stored setting or a default, passes it to the mode's store method and sets
// the flag that keeps later queries from reading again. The Set methods change a mode by hand, and
// four modes also hand their value on to QKTGlobVarsUtil. The collection is built from a stored
// text or by building a dialog nobody sees, and it stays until ResetListViewCollection deletes it.
QKTListViewObjectCollection* QKTSessionDialog::s_pQKTListViewObjectCollection = nullptr;
unsigned char QKTSessionDialog::s_bListViewMode = 0;
unsigned char QKTSessionDialog::s_bListViewModeInitialized = 0;
unsigned char QKTSessionDialog::s_bShowRelationsMode = 0;
unsigned char QKTSessionDialog::s_bShowRelationsModeInitialized = 0;
unsigned char QKTSessionDialog::s_bShowCATDrawingsMode = 0;
unsigned char QKTSessionDialog::s_bShowCATDrawingsModeInitialized = 0;
unsigned char QKTSessionDialog::s_bHideShowMode = 0;
unsigned char QKTSessionDialog::s_bHideShowModeInitialized = 0;
unsigned char QKTSessionDialog::s_bActivateDeactivateMode = 0;
unsigned char QKTSessionDialog::s_bActivateDeactivateModeInitialized = 0;

// Resets the statics of the session dialog with the rest of the process state.
struct QKTSessionDialogState {
  // Clearing the flags matters as much as clearing the modes: with a flag left at 1, InitMode
  // would return at once after the next login and the mode would stay 0 instead of following the
  // setting.
  static void Reset() {
    QKTSessionDialog::ResetListViewCollection();
    QKTSessionDialog::s_bListViewMode = QKTSessionDialog::s_bListViewModeInitialized = 0;
    QKTSessionDialog::s_bShowRelationsMode = QKTSessionDialog::s_bShowRelationsModeInitialized = 0;
    QKTSessionDialog::s_bShowCATDrawingsMode = QKTSessionDialog::s_bShowCATDrawingsModeInitialized = 0;
    QKTSessionDialog::s_bHideShowMode = QKTSessionDialog::s_bHideShowModeInitialized = 0;
    QKTSessionDialog::s_bActivateDeactivateMode = QKTSessionDialog::s_bActivateDeactivateModeInitialized = 0;
  }
};

namespace {

// Hands the reset function over during static initialization, so no code has to call it by name.
const QKTProcessStateRegistration s_SessionDialogStateRegistration(&QKTSessionDialogState::Reset);

// The logout and the frame's teardown drop the collection through the dialog seams.
struct ListViewCollectionSeamRegistration {
  // The callbacks are stored as one set, so the present set is copied, one entry is changed and
  // the set is put back. Setting a fresh structure instead would drop the callbacks that other
  // dialogs registered before.
  ListViewCollectionSeamRegistration() {
    QKTUIDialogCallbacks callbacks = QKTUIDialogSeams::GetCallbacks();
    callbacks.ResetListViewCollection = &QKTSessionDialog::ResetListViewCollection;
    QKTUIDialogSeams::SetCallbacks(callbacks);
  }
};
const ListViewCollectionSeamRegistration s_ListViewCollectionSeamRegistration;

// The setting when it is stored as 0 or 1.
bool ReadModeSetting(const char* iKey, unsigned char* pbValue) {
  // Returns false and leaves *pbValue untouched for a missing repository, a missing key, a failed
  // read or a number other than 0 and 1. A stored 2 therefore counts as no setting, and InitMode
  // falls back to the default.
  CATSettingRepository* pRepository = QKTSessionDialog::GetOptionsRepository();
  if (!pRepository || pRepository->IsPresent(iKey, "int") <= 0) return false;
  int value = 0;
  if (pRepository->ReadSetting(iKey, &value, 1) != 1 || (value != 0 && value != 1)) return false;
  *pbValue = static_cast<unsigned char>(value);
  return true;
}

// Reads the mode once after a login; the default when the setting is unusable.
void InitMode(const char* iKey, unsigned char* pbInitialized, void (*iStore)(unsigned char),
              unsigned char (*iDefault)()) {
  // Before the login nothing is read and the flag stays 0, so a query made too early gets the mode
  // as it stands and the next one after the login tries again.
  if (*pbInitialized || !QKTLoginDialog::GetLoginOk()) return;
  unsigned char bValue = 0;
  // The default is a function and not a value because the list-view default has to ask the schema.
  // It is called just when the setting gives nothing usable.
  if (!ReadModeSetting(iKey, &bValue)) bValue = iDefault();
  // The value goes through the store method of the mode and not straight into the static, so that
  // the process options in QKTGlobVarsUtil get it too.
  iStore(bValue);
  *pbInitialized = 1;
}

// On and Off give the fixed defaults in the form InitMode expects: relations, drawings and
// hide/show start on, activate/deactivate starts off.
unsigned char On() { return 1; }
unsigned char Off() { return 0; }

// List view is the default of the query mode "listViewWindow", of a schema without one and of
// one that cannot be read.
unsigned char ListViewDefault() {
  CATUnicodeString usQueryMode;
  // A failed call and an empty query mode both end in 1; the comparison below can turn list view
  // off only for a schema that names some other mode.
  if (FAILED(QKTSchemaUtil::GetQueryMode(&usQueryMode)) || usQueryMode.IsNull()) return 1;
  return usQueryMode == usLIST_VIEW_WINDOW ? 1 : 0;
}

}  // namespace

// The readers and the writer of the settings get the repository here, so they agree on its name.
// The result can be null, and the callers in this document test it before use.
CATSettingRepository* QKTSessionDialog::GetOptionsRepository() {
  return CATSettingRepository::GetRepository("QKTOptions", 0, 1, nullptr);
}

// ---- Store ---------------------------------------------------------------------------------------

void QKTSessionDialog::SetListViewMode(unsigned char bMode) { s_bListViewMode = bMode ? 1 : 0; }

// Stores the mode as 0 or 1 (a 5 becomes 1) and hands the same normalized value to the process
// option, so the two cannot differ after this call.
void QKTSessionDialog::SetShowRelationsMode(unsigned char bMode) {
  s_bShowRelationsMode = bMode ? 1 : 0;
  QKTGlobVarsUtil::SetShowRelations(s_bShowRelationsMode);  // always succeeds
}

void QKTSessionDialog::SetShowCATDrawingsMode(unsigned char bMode) {
  s_bShowCATDrawingsMode = bMode ? 1 : 0;
  QKTGlobVarsUtil::SetShowCATDrawings(s_bShowCATDrawingsMode);  // always succeeds
}

// These two process options take a value set before their first read only once read: they are
// read first, so that the value handed on stays.
void QKTSessionDialog::SetHideShowMode(unsigned char bMode) {
  // The static is set first because the value passed on below is taken from it. What the read puts
  // into bRead is not used; only the read itself counts.
  s_bHideShowMode = bMode ? 1 : 0;
  unsigned char bRead = 0;
  QKTGlobVarsUtil::GetHideShowEnabled(&bRead);           // always succeeds
  QKTGlobVarsUtil::SetHideShowEnabled(s_bHideShowMode);  // always succeeds
}

// Works like SetHideShowMode, with the read before the write for the same reason.
void QKTSessionDialog::SetActivateDeactivateMode(unsigned char bMode) {
  s_bActivateDeactivateMode = bMode ? 1 : 0;
  unsigned char bRead = 0;
  QKTGlobVarsUtil::GetActivateDeactivateEnabled(&bRead);                     // always succeeds
  QKTGlobVarsUtil::SetActivateDeactivateEnabled(s_bActivateDeactivateMode);  // always succeeds
}

// ---- Init -----------------------------------------------------------------------------------------

HRESULT QKTSessionDialog::InitListViewMode() {
  // The five Init methods differ only in key, flag, store method and default. They return success
  // even when the setting is missing or there is no login yet, so a caller cannot tell from the
  // result whether the mode was read.
  QKTDebugUtil debug("QKTSessionDialog::InitListViewMode", 0);
  InitMode("UseListView", &s_bListViewModeInitialized, &SetListViewMode, &ListViewDefault);
  QKT_RETURN_OK;
}

HRESULT QKTSessionDialog::InitShowRelationsMode() {
  QKTDebugUtil debug("QKTSessionDialog::InitShowRelationsMode", 0);
  InitMode("UseShowRelations", &s_bShowRelationsModeInitialized, &SetShowRelationsMode, &On);
  QKT_RETURN_OK;
}

// The flag is passed by address, since InitMode both tests it and sets it.
HRESULT QKTSessionDialog::InitShowCATDrawingsMode() {
  QKTDebugUtil debug("QKTSessionDialog::InitShowCATDrawingsMode", 0);
  InitMode("UseShowCATDrawings", &s_bShowCATDrawingsModeInitialized, &SetShowCATDrawingsMode, &On);
  QKT_RETURN_OK;
}

HRESULT QKTSessionDialog::InitHideShowMode() {
  QKTDebugUtil debug("QKTSessionDialog::InitHideShowMode", 0);
  InitMode("UseHideShow", &s_bHideShowModeInitialized, &SetHideShowMode, &On);
  QKT_RETURN_OK;
}

HRESULT QKTSessionDialog::InitActivateDeactivateMode() {
  QKTDebugUtil debug("QKTSessionDialog::InitActivateDeactivateMode", 0);
  InitMode("UseActivateDeactivate", &s_bActivateDeactivateModeInitialized, &SetActivateDeactivateMode, &Off);
  QKT_RETURN_OK;
}

// ---- Query ----------------------------------------------------------------------------------------

unsigned char QKTSessionDialog::IsListViewSelected() {
  // The query reads the setting on its first use after a login; later calls return the static
  // without touching the repository.
  QKTDebugUtil debug("QKTSessionDialog::IsListViewSelected", 0);
  InitListViewMode();  // always succeeds
  return s_bListViewMode;
}

unsigned char QKTSessionDialog::IsShowRelationsSelected() {
  QKTDebugUtil debug("QKTSessionDialog::IsShowRelationsSelected", 0);
  InitShowRelationsMode();  // always succeeds
  return s_bShowRelationsMode;
}

unsigned char QKTSessionDialog::IsShowCATDrawingsSelected() {
  QKTDebugUtil debug("QKTSessionDialog::IsShowCATDrawingsSelected", 0);
  InitShowCATDrawingsMode();  // always succeeds
  return s_bShowCATDrawingsMode;
}

unsigned char QKTSessionDialog::IsHideShowSelected() {
  QKTDebugUtil debug("QKTSessionDialog::IsHideShowSelected", 0);
  InitHideShowMode();  // always succeeds
  return s_bHideShowMode;
}

unsigned char QKTSessionDialog::IsActivateDeactivateSelected() {
  QKTDebugUtil debug("QKTSessionDialog::IsActivateDeactivateSelected", 0);
  InitActivateDeactivateMode();  // always succeeds
  return s_bActivateDeactivateMode;
}

// ---- Switch ---------------------------------------------------------------------------------------

void QKTSessionDialog::SetListView(int iMode) {
  QKTDebugUtil debug("QKTSessionDialog::SetListView", 0);
  // Exactly 1 turns list view on. Any other number, 2 or -1 for example, turns it off and leaves
  // the collection in place.
  if (iMode != 1) {
    SetListViewMode(0);
    return;
  }
  // The first read of the setting has to happen before the mode is set. With the flag still 0, the
  // next query would read the setting and overwrite the 1 stored below.
  InitListViewMode();  // always succeeds
  SetListViewMode(1);
  // Done last: the collection is built here, at the switch, when none exists yet.
  InitListViewCollection();
}

void QKTSessionDialog::SetShowRelations(int iMode) {
  QKTDebugUtil debug("QKTSessionDialog::SetShowRelations", 0);
  // Turning the mode on first uses up the single read of the setting, as in SetListView, so a
  // later query keeps the 1.
  if (iMode == 1) InitShowRelationsMode();  // always succeeds
  SetShowRelationsMode(iMode == 1 ? 1 : 0);
}

void QKTSessionDialog::SetShowCATDrawings(unsigned char bMode) {
  QKTDebugUtil debug("QKTSessionDialog::SetShowCATDrawings", 0);
  if (bMode) InitShowCATDrawingsMode();  // always succeeds
  SetShowCATDrawingsMode(bMode ? 1 : 0);
}

void QKTSessionDialog::SetHideShow(unsigned char bMode) {
  QKTDebugUtil debug("QKTSessionDialog::SetHideShow", 0);
  if (bMode) InitHideShowMode();  // always succeeds
  SetHideShowMode(bMode ? 1 : 0);
}

void QKTSessionDialog::SetActivateDeactivate(unsigned char bMode) {
  QKTDebugUtil debug("QKTSessionDialog::SetActivateDeactivate", 0);
  if (bMode) InitActivateDeactivateMode();  // always succeeds
  SetActivateDeactivateMode(bMode ? 1 : 0);
}

// ---- The list-view collection ---------------------------------------------------------------------

unsigned char QKTSessionDialog::GetListViewCollectionFromCATSettings() {
  QKTDebugUtil debug("QKTSessionDialog::GetListViewCollectionFromCATSettings", 0);
  // A collection already in memory wins over the stored text. The return value 0 means that
  // nothing was loaded by this call, not that there is no collection.
  if (s_pQKTListViewObjectCollection) return 0;
  CATUnicodeString usPdmCustomization;
  if (FAILED(QKTGlobVarsUtil::GetPdmCustomization(&usPdmCustomization))) {
    QKTTraceFailedCall(E_FAIL, "QKTGlobVarsUtil->GetPdmCustomization", __LINE__, __FILE__);
    return 0;
  }
  CATSettingRepository* pRepository = GetOptionsRepository();
  const char* name = usPdmCustomization.ConvertToChar();
  // The name of the PDM customization is the key of the setting, so each customization has its own
  // stored text. Without a name there is no key to look up.
  if (!pRepository || usPdmCustomization.IsNull() || pRepository->IsPresent(name, "CATUnicodeString") <= 0) return 0;
  CATUnicodeString usText;
  if (pRepository->ReadSetting(name, usText) != 1 || usText.IsNull()) return 0;
  // The new collection is held locally until its text has been read, so a failed read frees it and
  // the static stays null.
  std::unique_ptr<QKTListViewObjectCollection> pCollection(new QKTListViewObjectCollection());
  if (FAILED(pCollection->FillFromXml(usText))) {
    // A stored text that cannot be read is rebuilt from the schema and replaced at the next write.
    QKTTraceFailedCall(E_FAIL, "s_pQKTListViewObjectCollection->FillFromXml", __LINE__, __FILE__);
    return 0;
  }
  // From here on the static owns the collection; ResetListViewCollection is the place that deletes
  // it.
  s_pQKTListViewObjectCollection = pCollection.release();
  return 1;
}

// Ensures the collection by building a whole session dialog unseen and destroying it again. The
// collection is a static, so it outlives that dialog. It may still be null afterwards, which is
// why the callers test the pointer.
void QKTSessionDialog::InitListViewCollection() {
  QKTDebugUtil debug("QKTSessionDialog::InitListViewCollection", 0);
  if (s_pQKTListViewObjectCollection) return;
  QKTSessionDialog* pDialog = new QKTSessionDialog();
  // Must be set before Build, which runs on the next line.
  pDialog->m_bBuiltUnseen = true;
  pDialog->Build();
  CATDialog::Destroy(pDialog);
}

CATListValCATUnicodeString QKTSessionDialog::GetCustomAttributes(const CATUnicodeString& iusClassName) {
  QKTDebugUtil debug("QKTSessionDialog::GetCustomAttributes", 0);
  // With list view off the answer is empty at once, and no dialog is built just for the question.
  if (!s_bListViewMode) return CATListValCATUnicodeString();
  InitListViewCollection();
  QKTListViewObject* pObject = s_pQKTListViewObjectCollection ? s_pQKTListViewObjectCollection->GetObject(iusClassName) : nullptr;
  // An empty list can mean that list view is off, that there is no collection, that the class has
  // no entry or that the entry has no such values; the caller cannot tell these apart.
  return pObject ? pObject->GetValueAsList("ATTRIBUTESCUSTOM") : CATListValCATUnicodeString();
}

CATListValCATUnicodeString QKTSessionDialog::GetCustomAttributeDisplays(const CATUnicodeString& iusClassName) {
  QKTDebugUtil debug("QKTSessionDialog::GetCustomAttributeDisplays", 0);
  if (!s_bListViewMode) return CATListValCATUnicodeString();
  InitListViewCollection();
  QKTListViewObject* pObject = s_pQKTListViewObjectCollection ? s_pQKTListViewObjectCollection->GetObject(iusClassName) : nullptr;
  return pObject ? pObject->GetValueAsList("ATTRIBUTESCUSTOMDISPLAY") : CATListValCATUnicodeString();
}

// Gives two results: the XML text through the pointer and, as return value, the customization name
// under which the text is to be stored. An empty name means failure.
CATUnicodeString QKTSessionDialog::GetListViewObjectCollectionAsXml(CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTSessionDialog::GetListViewObjectCollectionAsXml", 0);
  CATUnicodeString usPdmCustomization;
  CATTry {
    InitListViewCollection();
    QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetPdmCustomization(&usPdmCustomization), "QKTGlobVarsUtil::GetPdmCustomization");
    QKT_ASSERT_THROW(usPdmCustomization != "");
    QKT_ASSERT_THROW(s_pQKTListViewObjectCollection);
    QKT_ASSERT_THROW(pusXmlString);
    s_pQKTListViewObjectCollection->GetAsXml(usPdmCustomization, pusXmlString);
  }
  CATCatch(CATError, pError) {
    // The failure is shown here and ends here; callers see nothing but the empty name.
    QKT_SHOW_FAILURE(pError);
    return CATUnicodeString();
  }
  CATEndTry;
  return usPdmCustomization;
}

unsigned char QKTSessionDialog::PutListViewCollectionToCATSettings() {
  QKTDebugUtil debug("QKTSessionDialog::PutListViewCollectionToCATSettings", 0);
  CATUnicodeString usText;
  const CATUnicodeString usName = GetListViewObjectCollectionAsXml(&usText);
  // A text that could not be made replaces nothing.
  CATSettingRepository* pRepository = GetOptionsRepository();
  // The name is tested, not the text, because the empty name is the failure sign of
  // GetListViewObjectCollectionAsXml.
  if (usName.IsNull() || !pRepository) return 0;
  return pRepository->WriteSetting(usName.ConvertToChar(), usText, 0) == 1 ? 1 : 0;
}

unsigned char QKTSessionDialog::ResetListViewCollection() {
  if (!s_pQKTListViewObjectCollection) return 0;
  delete s_pQKTListViewObjectCollection;
  // The pointer is cleared so that a second reset returns 0 instead of deleting twice, and so that
  // InitListViewCollection builds a new collection when it is next needed.
  s_pQKTListViewObjectCollection = nullptr;
  return 1;
}
