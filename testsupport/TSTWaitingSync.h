// Recording double of the update run's synchronization, waiting for the user in one transaction
// whose state the test fills: the run's calls in order ("Start", "Continue", "Answer" with the
// dialog's name=value pairs, "Cancel"). A test puts it in with
// QKTUpdateRun::SetSynchronizationCreator(&TSTCreateWaitingSync) after setting
// TSTCurrentWaitingSync(), and puts the previous creator back at its end.
#ifndef TSTWaitingSync_h
#define TSTWaitingSync_h

#include <memory>
#include <string>
#include <vector>

#include "QKTSynchronizePartState.h"
#include "QKTUpdateRun.h"

class TSTWaitingSync : public QKTUpdateRunSynchronization {
 public:
  HRESULT CheckIfPsnStructureIsValidForSynchronize(CATBoolean* pb, CATBoolean) override {
    *pb = 1;
    return S_OK;
  }
  HRESULT StartProcessing() override { return Call("Start"); }
  HRESULT ContinueProcessing() override { return Call("Continue"); }
  HRESULT IsWaitingForUser(CATBoolean* pb) override {
    *pb = 1;
    return S_OK;
  }
  HRESULT GetProcessingResult(CATBoolean* pb) override {
    *pb = 1;
    return S_OK;
  }
  HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString& iNames,
                                      const CATListValCATUnicodeString& iValues) override {
    std::string answer = "Answer";
    for (int i = 1; i <= iNames.Size() && i <= iValues.Size(); i++)
      answer += " " + iNames[i].StdString() + "=" + iValues[i].StdString();
    return Call(answer.c_str());
  }
  HRESULT CancelCurrentTransaction() override { return Call("Cancel"); }
  HRESULT GetCurrentSynchronizePartStatePtr(QKTSynchronizePartState** pp) override {
    *pp = &m_State;
    return S_OK;
  }
  HRESULT GetPsnRootNode(CATBaseUnknown_var* psp) override {
    *psp = NULL_var;
    return S_OK;
  }
  HRESULT Call(const char* iCall) {
    m_Calls.push_back(iCall);
    return S_OK;
  }
  QKTSynchronizePartState m_State;
  std::vector<std::string> m_Calls;
};

// The double the creator hands to the next update run (one per test program).
inline std::shared_ptr<TSTWaitingSync>& TSTCurrentWaitingSync() {
  static std::shared_ptr<TSTWaitingSync> s_spSync;
  return s_spSync;
}
inline HRESULT TSTCreateWaitingSync(const QKTUpdateRunHandle&, const CATBaseUnknown_var&,
                                    std::shared_ptr<QKTUpdateRunSynchronization>* opSync) {
  *opSync = TSTCurrentWaitingSync();
  return S_OK;
}

#endif
