// One synchronization transaction driven as the update of the PDM drives it: while the state is
// WORKING (and once after a cancel) its request is written and sent with the group's main
// product, the raw answer is tested for FAILED_SESSIONTIMEOUT (the login is then marked expired
// and nothing more is sent), the dialog answers are emptied, the answer is merged into the PDM
// graph and read into the state; a create dialog or a file upload the server asks for is
// answered through the hooks before the next request; SUCCEEDED ends in the finalization.
#ifndef TSTSyncRound_h
#define TSTSyncRound_h

#include <functional>
#include <string>
#include <vector>

#include "CATIProduct.h"
#include "QKTIPdmNode.h"
#include "QKTSynchronizePartState.h"

struct TSTSyncRoundHooks {
  // The user's create dialog: writes the answers into the state and returns true, or returns
  // false for a cancel. Without a hook a dialog asked for is cancelled.
  std::function<bool(QKTSynchronizePartState&)> answerDialog;
  // The upload of the product's file as a new PDM item: gives the new file node. Without a
  // hook an upload asked for fails the round.
  std::function<HRESULT(const CATIProduct_var&, QKTIPdmNode_var*)> uploadFile;
};

struct TSTSyncRoundLog {
  std::vector<std::string> requests;  // every request sent, in order
  int dialogs = 0;                    // create dialogs asked for
  int uploads = 0;                    // files uploaded
};

// Runs the state's transaction to its end; the state's status tells how it ended. A failed
// exchange, read or finalization is returned with its error; an unknown status is a failure.
HRESULT TSTRunSyncTransaction(QKTSynchronizePartState& State, const TSTSyncRoundHooks& Hooks, TSTSyncRoundLog* pLog);

#endif
