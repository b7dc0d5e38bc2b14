// Started commands: activation at the end of the event, then their delayed destruction.
#include <gtest/gtest.h>

#include <string>

#include "CATCommand.h"

namespace {

// Logs its activation and its end; asks for its own end in Activate when told to.
class LoggingCmd : public CATCommand {
 public:
  LoggingCmd(std::string* ioLog, const char* iName, bool iEndsInActivate)
      : CATCommand(nullptr, iName), m_log(ioLog), m_endsInActivate(iEndsInActivate) {}
  ~LoggingCmd() override { *m_log += std::string("~") + GetName().CastToCharPtr(); }
  CATStatusChangeRC Activate(CATCommand*, CATNotification*) override {
    *m_log += std::string("A") + GetName().CastToCharPtr();
    if (m_endsInActivate) RequestDelayedDestruction();
    return CATStatusChangeRCCompleted;
  }

 private:
  std::string* m_log;
  bool m_endsInActivate;
};

}  // namespace

TEST(CommandLifecycle, ActivationAndDestructionWaitForTheEndOfTheEvent) {
  struct Row {
    const char* name;
    bool requestActivation, requestDestructionBefore, endsInActivate;
    const char* logAfterRequests;
    const char* logAfterEvent;
  };
  const Row rows[] = {
      {"activated, ends itself", true, false, true, "", "Ax~x"},
      // The destruction asked before the activation ran still comes after it.
      {"destroyed while activation pending", true, true, false, "", "Ax~x"},
      {"destroyed only", false, true, false, "", "~x"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string log;
    LoggingCmd* pCommand = new LoggingCmd(&log, "x", r.endsInActivate);
    if (r.requestActivation) {
      pCommand->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
      pCommand->RequestStatusChange(CATCommandMsgRequestSharedMode);  // once only
      EXPECT_EQ(pCommand->IsActivationPending(), 1);
      EXPECT_EQ(pCommand->GetRequestedStatusMessage(), CATCommandMsgRequestSharedMode);
    }
    if (r.requestDestructionBefore) {
      pCommand->RequestDelayedDestruction();
      pCommand->RequestDelayedDestruction();  // once only
    }
    EXPECT_EQ(log, r.logAfterRequests);
    CATCommand::ProcessEndOfEvent();
    EXPECT_EQ(log, r.logAfterEvent);
    EXPECT_EQ(CATCommand::ProcessEndOfEvent(), 0);
  }
}

// An activation that starts a further command runs it in the same end of event, in order.
TEST(CommandLifecycle, CommandsStartedWhileActivatingRunInTheSameEvent) {
  std::string log;
  class Starter : public LoggingCmd {
   public:
    Starter(std::string* ioLog, CATCommand* iNext) : LoggingCmd(ioLog, "s", true), m_next(iNext) {}
    CATStatusChangeRC Activate(CATCommand* iFrom, CATNotification* iNotification) override {
      LoggingCmd::Activate(iFrom, iNotification);
      m_next->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
      return CATStatusChangeRCCompleted;
    }

   private:
    CATCommand* m_next;
  };
  LoggingCmd* pSecond = new LoggingCmd(&log, "t", true);
  Starter* pFirst = new Starter(&log, pSecond);
  pFirst->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  EXPECT_GE(CATCommand::ProcessEndOfEvent(), 4);
  EXPECT_EQ(log, "AsAt~s~t");
}
