// Which part picker serves which opener, and the registered picker.
#include "QKTPartPicker.h"

#include <algorithm>
#include <vector>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTProcessStateRegistration.h"

namespace {

// One entry for each picker in use. A picker has one opener, but an opener may appear in several
// entries. The pointers are plain ones and nothing here deletes what they point to.
struct Served {
  QKTPartPicker* pPicker;
  QKTPartPickerOpener* pOpener;
};

QKTPartPickerCallbacks& PickerCallbacks() {
  static QKTPartPickerCallbacks s_Callbacks;
  return s_Callbacks;
}

std::vector<Served>& ServedOpeners() {
  static std::vector<Served> s_Served;
  return s_Served;
}

// Empties the list without notifying the pickers.
void ForgetServedOpeners() { ServedOpeners().clear(); }
const QKTProcessStateRegistration s_ServedOpenersRegistration(&ForgetServedOpeners);

// The iterator points into the vector and becomes invalid once entries are added or erased. That
// is why the loops below look a picker up again in each round.
std::vector<Served>::iterator FindPicker(const QKTPartPicker* ipPicker) {
  return std::find_if(ServedOpeners().begin(), ServedOpeners().end(),
                      [ipPicker](const Served& iServed) { return iServed.pPicker == ipPicker; });
}

// The pickers that serve ipOpener now; the notifications below may change the list.
std::vector<QKTPartPicker*> PickersOf(const QKTPartPickerOpener* ipOpener) {
  std::vector<QKTPartPicker*> pickers;
  for (const Served& served : ServedOpeners())
    if (served.pOpener == ipOpener) pickers.push_back(served.pPicker);
  return pickers;
}

}  // namespace

QKTPartPickerCallbacks QKTPartPickerSeam::SetCallbacks(const QKTPartPickerCallbacks& iCallbacks) {
  QKTPartPickerCallbacks previous = PickerCallbacks();
  PickerCallbacks() = iCallbacks;
  return previous;
}

// Asks the registered callback for a picker and notes whom it serves. The callback may return a
// picker that is already listed; its entry is then moved to the new opener, which keeps the list
// at one entry per picker.
HRESULT QKTPartPickerSeam::OpenPartPicker(QKTPartPickerOpener* ipOpener) {
  QKTDebugUtil debug("QKTPartPickerSeam::OpenPartPicker", 0);
  QKT_ASSERT(ipOpener != NULL);
  if (!PickerCallbacks().OpenPartPicker)
    return QKTReturnFailedCall(E_FAIL, "QKTQueryDialog (no part picker registered)", __LINE__, __FILE__);
  QKTPartPicker* pPicker = nullptr;
  QKT_CHECK_HR(PickerCallbacks().OpenPartPicker(ipOpener, &pPicker), "OpenPartPicker");
  QKT_ASSERT(pPicker != NULL);
  auto it = FindPicker(pPicker);
  if (it != ServedOpeners().end())
    it->pOpener = ipOpener;
  else
    ServedOpeners().push_back(Served{pPicker, ipOpener});
  QKT_RETURN_OK;
}

// Moves every picker of ipOpener to ipNewOpener. Without a new opener this is the same as the end
// of the old one.
void QKTPartPickerSeam::OpenerReplaced(QKTPartPickerOpener* ipOpener, QKTPartPickerOpener* ipNewOpener) {
  QKTDebugUtil debug("QKTPartPickerSeam::OpenerReplaced", 0);
  if (!ipNewOpener) {
    OpenerEnded(ipOpener);
    return;
  }
  for (QKTPartPicker* pPicker : PickersOf(ipOpener)) {
    auto it = FindPicker(pPicker);
    if (it == ServedOpeners().end() || it->pOpener != ipOpener) continue;  // went away meanwhile
    // Changed before the picker is told, so that a GetOpener call from within the notification
    // already returns the new opener. The iterator must not be used after that call.
    it->pOpener = ipNewOpener;
    pPicker->OpenerReplaced(ipNewOpener);
  }
}

void QKTPartPickerSeam::OpenerEnded(QKTPartPickerOpener* ipOpener) {
  QKTDebugUtil debug("QKTPartPickerSeam::OpenerEnded", 0);
  for (QKTPartPicker* pPicker : PickersOf(ipOpener)) {
    auto it = FindPicker(pPicker);
    // An earlier notification in this loop may have ended this picker or given it another opener;
    // it is then left alone.
    if (it == ServedOpeners().end() || it->pOpener != ipOpener) continue;
    // Forgotten before it is told, so that a picker closing at once finds nothing to undo.
    ServedOpeners().erase(it);
    pPicker->OpenerEnded();
  }
}

// Hands the picked node to the opener that the picker serves. The opener answers with the opener
// to go on with, which may be a different one. The list is not changed here; that is the task of
// OpenerReplaced.
HRESULT QKTPartPickerSeam::PartPicked(QKTPartPicker* ipPicker, const QKTIPdmNode_var& ispIPdmNodeOnPart,
                                      QKTPartPickerOpener** oppNewOpener) {
  QKTDebugUtil debug("QKTPartPickerSeam::PartPicked", 0);
  QKT_CHECK_VAR(ispIPdmNodeOnPart);
  QKTPartPickerOpener* pOpener = GetOpener(ipPicker);
  QKT_ASSERT(pOpener != NULL);
  QKTPartPickerOpener* pNewOpener = pOpener->UpdateFromPdmNodeAtSync(ispIPdmNodeOnPart, QKTIPdmNode_var());
  // Written before the check, so the caller's pointer is set even when the answer is NULL.
  if (oppNewOpener) *oppNewOpener = pNewOpener;
  QKT_ASSERT(pNewOpener != NULL);
  QKT_RETURN_OK;
}

// Does nothing for a picker that is not listed, so a picker may also call it after OpenerEnded has
// removed its entry.
void QKTPartPickerSeam::PickerEnded(QKTPartPicker* ipPicker) {
  auto it = FindPicker(ipPicker);
  if (it != ServedOpeners().end()) ServedOpeners().erase(it);
}

// Returns nullptr for a picker that serves nobody.
QKTPartPickerOpener* QKTPartPickerSeam::GetOpener(const QKTPartPicker* ipPicker) {
  auto it = FindPicker(ipPicker);
  return it == ServedOpeners().end() ? nullptr : it->pOpener;
}

int QKTPartPickerSeam::CountPickers(const QKTPartPickerOpener* ipOpener) {
  return static_cast<int>(PickersOf(ipOpener).size());
}
