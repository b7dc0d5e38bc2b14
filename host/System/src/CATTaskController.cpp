/*
 * Runs progress tasks synchronously, one nested in another, and tells a single listener how they
 * go. Schedule gives each task its own display object, calls PerformTask on the caller's stack and
 * returns its result. The display's setters store a value and then notify the listener through
 * Changed. The armed interruption, the listener and the running count sit in one process-wide
 * state without a lock, so nested tasks share them. An interruption is cooperative: it takes
 * effect when a task asks IsInterrupted.
 */
#include "CATTaskController.h"

#include <cmath>

#include "CATError.h"
#include "CATIProgressTask.h"
#include "CATIProgressTaskUI.h"

const IID IID_CATIProgressTask = {0x6A1F2C3D, 0x4B5E, 0x4F60, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0x01}};
const IID IID_CATIProgressTaskUI = {0x6A1F2C3D, 0x4B5E, 0x4F60, {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0x02}};
CATImplementInterface(CATIProgressTask, CATBaseUnknown)
CATImplementInterface(CATIProgressTaskUI, CATBaseUnknown)

CATImplementClass(CATTaskProgressUI, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(CATTaskController, Implementation, CATBaseUnknown, CATNull)

namespace {

// A task that schedules itself without end stops here instead of exhausting the stack.
const int kMaxTaskDepth = 64;

struct TaskControllerState {
  // Units of progress after which a task is interrupted; -1 means nothing is armed.
  int armedUnits = -1;
  CATProgressListener* listener = nullptr;
  int running = 0;
};

TaskControllerState& State() {
  static TaskControllerState s_state;
  return s_state;
}

}  // namespace

// ---- Progress display ------------------------------------------------------------------------

CATTaskProgressUI::CATTaskProgressUI() = default;
CATTaskProgressUI::~CATTaskProgressUI() = default;

// Doesn't notify: Schedule calls this before TaskStarted, so the listener first sees the display
// with its title and depth set.
void CATTaskProgressUI::Prepare(const CATUnicodeString& iTitle, bool iInterruptible, int iDepth) {
  m_title = iTitle;
  m_interruptible = iInterruptible;
  m_depth = iDepth;
}

void CATTaskProgressUI::TaskFailed() {
  // An interruption ends a task as the user asked: its line says so instead.
  if (m_interrupted || m_failed) return;
  m_failed = true;
  Changed();
}

void CATTaskProgressUI::Changed() {
  if (CATProgressListener* pListener = State().listener) pListener->TaskChanged(*this);
}

// Equal bounds are accepted. The position is left as it was, so it can lie outside the new range
// until SetProgress is called.
HRESULT CATTaskProgressUI::SetRange(double iMin, double iMax) {
  if (!std::isfinite(iMin) || !std::isfinite(iMax) || iMax < iMin) return E_INVALIDARG;
  m_min = iMin;
  m_max = iMax;
  m_hasRange = true;
  Changed();
  return S_OK;
}

HRESULT CATTaskProgressUI::SetProgress(double iValue) {
  if (!std::isfinite(iValue)) return E_INVALIDARG;
  m_progress = iValue;
  Changed();
  return S_OK;
}

HRESULT CATTaskProgressUI::SetComment(const CATUnicodeString& iComment) {
  m_comment = iComment;
  Changed();
  return S_OK;
}

HRESULT CATTaskProgressUI::SetTitle(const CATUnicodeString& iTitle) {
  m_title = iTitle;
  Changed();
  return S_OK;
}

HRESULT CATTaskProgressUI::SetObject(const CATUnicodeString& iObject) {
  m_object = iObject;
  Changed();
  return S_OK;
}

HRESULT CATTaskProgressUI::AddBytesMoved(CATLONG64 iBytes) {
  if (iBytes < 0) return E_INVALIDARG;
  m_movesBytes = true;
  m_bytes += iBytes;
  Changed();
  return S_OK;
}

// Units count from the range's start: with a range of 10 to 50 and 5 armed, the first query at
// position 15 or beyond interrupts. The answer then stays TRUE for this task.
HRESULT CATTaskProgressUI::IsInterrupted(CATBoolean* oInterrupted) {
  if (!oInterrupted) return E_POINTER;
  TaskControllerState& s = State();
  if (!m_interrupted && m_interruptible && s.armedUnits >= 0 && m_progress - m_min >= s.armedUnits) {
    m_interrupted = true;
    // Disarmed once used, so one arming interrupts one task and not the enclosing ones too.
    s.armedUnits = -1;
    Changed();
  }
  *oInterrupted = m_interrupted ? TRUE : FALSE;
  return S_OK;
}

// ---- Controller ------------------------------------------------------------------------------

CATTaskController::CATTaskController() = default;
CATTaskController::~CATTaskController() = default;

HRESULT CATTaskController::Schedule(CATIProgressTask* iTask, CATBoolean iModal, void* iUserData,
                                    CATBoolean iInterruptible, CATBoolean iInBackground, double iDelay,
                                    CATTaskInterruptMode iInterruptMode) {
  // Written as a negation so that a NaN delay is refused along with negative ones.
  if (!iTask || !(iDelay >= 0)) return E_INVALIDARG;
  TaskControllerState& s = State();
  if (s.running >= kMaxTaskDepth) {
    CATError* pError = new CATError("CATTaskController.TaskNestingTooDeep_1001", "CATTaskController");
    pError->SetNLSParameters({CATUnicodeString(std::to_string(kMaxTaskDepth).c_str())});
    return CATError::GetReturn(2, pError, nullptr, __FILE__, __LINE__);
  }
  CATString catalog;
  if (FAILED(iTask->GetCatalogName(&catalog))) catalog = CATString();  // the title stays empty
  CATIProgressTaskUI_var hUI;
  CATTaskProgressUI* pUI = new CATTaskProgressUI();
  hUI = pUI;
  pUI->Release();  // the handle keeps it
  pUI->Prepare(CATUnicodeString(catalog.CastToCharPtr()),
               iInterruptible != FALSE && iInterruptMode == CATTaskInterruptByUser, s.running);

  // The count and the listener's end hold on every way out, an exception included.
  struct Running {
    CATTaskProgressUI* ui;
    explicit Running(CATTaskProgressUI* iUI) : ui(iUI) {
      ++State().running;
      if (CATProgressListener* pListener = State().listener) pListener->TaskStarted(*ui);
    }
    // Runs before hUI is released, since it was declared later, so the listener still gets a live
    // display. The count has already dropped when TaskEnded is called.
    ~Running() {
      --State().running;
      if (CATProgressListener* pListener = State().listener) pListener->TaskEnded(*ui);
    }
  } running(pUI);
  const HRESULT hr = iTask->PerformTask(hUI, iUserData);
  // Must come before the return: the listener's TaskEnded then sees the failure mark.
  if (FAILED(hr)) pUI->TaskFailed();
  return hr;
}

// With 0, an interruptible task stops at its first query at or past its range's start.
void CATTaskController::InterruptAfter(int iUnits) { State().armedUnits = iUnits < 0 ? -1 : iUnits; }

int CATTaskController::GetArmedInterruption() { return State().armedUnits; }

// Hands back the previous listener so that a caller can restore it; null turns notifications off.
CATProgressListener* CATTaskController::SetProgressListener(CATProgressListener* iListener) {
  CATProgressListener* pBefore = State().listener;
  State().listener = iListener;
  return pBefore;
}

int CATTaskController::GetRunningTaskCount() { return State().running; }

// The running count is left alone: tasks still on the stack lower it themselves, and zeroing it
// here would drive it negative.
void CATTaskController::Reset() {
  State().armedUnits = -1;
  State().listener = nullptr;
}
