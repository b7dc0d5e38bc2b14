// The items the PDM made for the products of a synchronization transaction of this session whose
// answer was lost on its way back, after the PDM may have committed the transaction. The PDM
// names such an item (its key) in an earlier answer of the same transaction, while the item is
// new in it; when the PDM holds that item afterwards, the lost request committed it, and nothing
// else can have: a key the PDM handed to a transaction is that transaction's. The products take
// such items as the transaction's finalization would have given them, once, so that the next
// update goes on from them instead of asking for them a second time; an item of the same number
// that another user or an earlier session made is never taken for a product this way.
//
// The records live as long as the session's index: a logout forgets them.
#ifndef QKTSyncLostRounds_h
#define QKTSyncLostRounds_h

#include "CATError.h"

class QKTSynchronizePartState;

class QKTSyncLostRounds {
 public:
  // Keeps, for each product of the state whose part or CATIA file item is new in the
  // transaction, the product, its part number and file name as they were sent, and those items
  // (one round: its items were committed together or not at all). A round kept without telling
  // (a duplicate's, which takes its items back at once and says so itself) is taken silently.
  static HRESULT Remember(QKTSynchronizePartState& ioState, bool ibTell = true);
  // Asks the PDM for the items of each round kept. Where the PDM holds them, each product whose
  // part number and file name are still those the round sent, and the PDM's item's, takes them
  // (the session's index, the PDM's values in the product) and the user is told which
  // (information 1820); where the PDM refuses them, the round committed nothing. Either way the
  // round is forgotten; a round the PDM could not be asked about stays for the next try, which
  // every update of the PDM makes before it builds its groups.
  static HRESULT TakeOver();
  // Whether a round is kept.
  static bool HasRounds();
  // Forgets every round kept (a logout).
  static void Forget();
};

#endif
