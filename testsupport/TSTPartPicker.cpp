/*
 * Stands in for the part picker by recording calls in g_Calls and passing a test's picks and
 * closings on to QKTPartPickerSeam. The scope installs OpenPartPicker as the callback, and each
 * successful opening adds a picker to the list behind Opened(). Closed pickers stay in that list,
 * so a test can still inspect them until a scope begins or ends.
 */
#include "TSTPartPicker.h"

#include <algorithm>

namespace tstpicker {

std::vector<std::string> g_Calls;
HRESULT g_OpenResult = S_OK;

int Count(const char* iCall) { return static_cast<int>(std::count(g_Calls.begin(), g_Calls.end(), iCall)); }

namespace {

std::vector<std::unique_ptr<TSTPartPicker>>& Opened() {
  static std::vector<std::unique_ptr<TSTPartPicker>> s_Opened;
  return s_Opened;
}

HRESULT OpenPartPicker(QKTPartPickerOpener* ipOpener, QKTPartPicker** oppPicker) {
  g_Calls.push_back("Open");
  // The attempt is already recorded, so Count("Open") includes failed openings; *oppPicker is left
  // unwritten then.
  if (FAILED(g_OpenResult)) return g_OpenResult;
  Opened().push_back(std::make_unique<TSTPartPicker>(ipOpener));
  *oppPicker = Opened().back().get();
  return S_OK;
}

}  // namespace
}  // namespace tstpicker

// Reports the end even if Pick, Close or OpenerEnded has reported it before, so the seam can hear
// of one picker more than once.
TSTPartPicker::~TSTPartPicker() { QKTPartPickerSeam::PickerEnded(this); }

void TSTPartPicker::OpenerReplaced(QKTPartPickerOpener* ipNewOpener) {
  tstpicker::g_Calls.push_back("OpenerReplaced");
  m_Successors.push_back(ipNewOpener);
}

void TSTPartPicker::OpenerEnded() {
  tstpicker::g_Calls.push_back("OpenerEnded");
  m_bClosed = true;
  QKTPartPickerSeam::PickerEnded(this);
}

HRESULT TSTPartPicker::Pick(const QKTIPdmNode_var& ispIPdmNode, QKTPartPickerOpener** oppNewOpener) {
  tstpicker::g_Calls.push_back("Pick");
  // The pick goes out while the picker still counts as open; its end is reported afterwards, and
  // the opener's result is returned unchanged.
  const HRESULT hr = QKTPartPickerSeam::PartPicked(this, ispIPdmNode, oppNewOpener);
  m_bClosed = true;
  QKTPartPickerSeam::PickerEnded(this);
  return hr;
}

void TSTPartPicker::Close() {
  tstpicker::g_Calls.push_back("Close");
  m_bClosed = true;
  QKTPartPickerSeam::PickerEnded(this);
}

TSTPartPickerScope::TSTPartPickerScope() {
  tstpicker::g_Calls.clear();
  tstpicker::g_OpenResult = S_OK;
  tstpicker::Opened().clear();
  QKTPartPickerCallbacks callbacks;
  callbacks.OpenPartPicker = &tstpicker::OpenPartPicker;
  m_Previous = QKTPartPickerSeam::SetCallbacks(callbacks);
}

TSTPartPickerScope::~TSTPartPickerScope() {
  // The former callbacks return before the pickers are destroyed, and the record is cleared last
  // because their destructors still call into the seam.
  QKTPartPickerSeam::SetCallbacks(m_Previous);
  tstpicker::Opened().clear();
  tstpicker::g_Calls.clear();
}

const std::vector<std::unique_ptr<TSTPartPicker>>& TSTPartPickerScope::Pickers() const {
  return tstpicker::Opened();
}

TSTPartPicker* TSTPartPickerScope::Last() const {
  return tstpicker::Opened().empty() ? nullptr : tstpicker::Opened().back().get();
}
