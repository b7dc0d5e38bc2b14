// The part picker: a dialog in which the user finds one PDM part and hands it to the dialog that
// opened it (its opener). The class attributes dialog of a waiting synchronization opens one to
// choose the part that corresponds to the CATIA file. The dialog that picks parts registers its
// opening function here when its library code loads; opening without one fails with an internal
// error naming the picker.
//
// The seam keeps which picker serves which opener, so that neither holds a pointer to the other
// that could outlive it:
// - a pick goes through PartPicked, which hands the node to the opener the picker serves now;
// - an opener that is replaced by a successor (each choice of the corresponding part builds a new
//   dialog) reports OpenerReplaced: its pickers serve the successor from then on and are told so;
// - an opener that ends (OK, Cancel, a failed replacement, its destruction) reports OpenerEnded:
//   its pickers are told to close;
// - a picker that goes away reports PickerEnded (from its destructor at the latest).
// Which picker serves which opener is process state (reset with the add-in's process state).
// Host interactive thread only.
#ifndef QKTPartPicker_h
#define QKTPartPicker_h

#include "CATBaseUnknown.h"

class QKTIPdmNode_var;

// The dialog that opens a part picker.
class QKTPartPickerOpener {
 public:
  // Replaces this dialog by one built for the existing part ispIPdmNodeOnPart, whose register
  // form is prefilled from ispIPdmNodeForValues when that is not empty; this dialog retires.
  // Returns the replacing dialog, or null when the replacement failed.
  virtual QKTPartPickerOpener* UpdateFromPdmNodeAtSync(const QKTIPdmNode_var& ispIPdmNodeOnPart,
                                                       const QKTIPdmNode_var& ispIPdmNodeForValues) = 0;

 protected:
  ~QKTPartPickerOpener() = default;
};

// A part picker as the seam sees it.
class QKTPartPicker {
 public:
  // The opener was replaced: the picker serves ipNewOpener from now on (picks reach it).
  virtual void OpenerReplaced(QKTPartPickerOpener* ipNewOpener) = 0;
  // The opener ended: the picker closes (a dialog requests its delayed destruction).
  virtual void OpenerEnded() = 0;

 protected:
  ~QKTPartPicker() = default;
};

struct QKTPartPickerCallbacks {
  // Creates a part picker for ipOpener, builds it to offer part classes only and shows it.
  HRESULT (*OpenPartPicker)(QKTPartPickerOpener* ipOpener, QKTPartPicker** oppPicker) = nullptr;
};

class QKTPartPickerSeam {
 public:
  // Replaces the callbacks (an empty member empties that one); returns the previous ones.
  static QKTPartPickerCallbacks SetCallbacks(const QKTPartPickerCallbacks& iCallbacks);

  // ---- The opener's side ----
  // Opens a picker that serves ipOpener. Fails with an internal error when no picker is
  // registered or the picker could not be opened.
  static HRESULT OpenPartPicker(QKTPartPickerOpener* ipOpener);
  // ipOpener was replaced by ipNewOpener (null: it ended without a successor).
  static void OpenerReplaced(QKTPartPickerOpener* ipOpener, QKTPartPickerOpener* ipNewOpener);
  static void OpenerEnded(QKTPartPickerOpener* ipOpener);

  // ---- The picker's side ----
  // Hands the picked part to the opener that ipPicker serves (UpdateFromPdmNodeAtSync with no
  // values node) and gives the replacing opener back through oppNewOpener when asked. Fails when
  // the picker serves no opener or the replacement failed.
  static HRESULT PartPicked(QKTPartPicker* ipPicker, const QKTIPdmNode_var& ispIPdmNodeOnPart,
                            QKTPartPickerOpener** oppNewOpener = nullptr);
  static void PickerEnded(QKTPartPicker* ipPicker);

  // The opener that ipPicker serves, or null.
  static QKTPartPickerOpener* GetOpener(const QKTPartPicker* ipPicker);
  // How many open pickers serve ipOpener.
  static int CountPickers(const QKTPartPickerOpener* ipOpener);
};

#endif
