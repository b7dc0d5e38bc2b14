// The command frame: the pre-Execute hook, Execute's outcome, one report per failure and the
// command's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATError.h"
#include "QKTCmd.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTProcessTest.h"
#include "TSTGlobalOnFrame.h"
#include "TSTShownBoxes.h"

namespace {

// Drives a scripted QKTCmd through each pairing of command ending and pre-Execute hook, then
// compares how often Execute ran, which message ids were shown and whether the command was
// destroyed. The command reports through pointers to the test's own variables, because it may
// already be deleted when the checks run. The hook takes its behaviour from a global that has to
// be set before the command is activated. Destruction is carried out by ProcessEndOfEvent, so that
// call must come before any check that a command has ended.
enum class Outcome { Succeeds, Fails, Throws };
enum class Hook { None, Passes, Diverts, Fails };
enum class Kind { EnvVar1001, InitComm1002, LoginFailed1003, Internal, Timeout, Warning };

CATError* MakeError(Kind iKind) {
  switch (iKind) {
    case Kind::EnvVar1001: return QKTMessageUtil::EnvVarNotDefinedWarning("QKT_X");
    case Kind::InitComm1002: return QKTMessageUtil::InitCommError();
    case Kind::LoginFailed1003: return QKTMessageUtil::LoginFailedError();
    // No error object is needed here, because Execute handles this kind with the assertion macros
    // before it would call this function.
    case Kind::Internal: return nullptr;  // a broken precondition
    case Kind::Timeout: return QKTMessageUtil::TimeoutInformation();
    case Kind::Warning: return QKTMessageUtil::RequiredAttributeNotSetWarning("Name");
  }
  // Reached only by a value outside the enumerators, which would otherwise run off the end of a
  // non-void function.
  return nullptr;
}

// A command whose work ends as the row says; it records its runs and its end.
class TSTFrameCmd : public QKTCmd {
 public:
  // Both pointers are kept for the command's whole life, so the variables behind them must outlive
  // it.
  TSTFrameCmd(Outcome iOutcome, Kind iKind, int* ioRuns, bool* obEnded)
      : QKTCmd("TSTFrameCmd", 0, 1), m_outcome(iOutcome), m_kind(iKind), m_pRuns(ioRuns), m_pEnded(obEnded) {}
  ~TSTFrameCmd() override { *m_pEnded = true; }
  HRESULT Execute() override {
    // Counted before the outcome is looked at, so failing and throwing runs count too.
    ++*m_pRuns;
    if (m_outcome == Outcome::Succeeds) return S_OK;
    if (m_kind == Kind::Internal) {
      // The condition is false by construction, since m_pRuns was dereferenced above; both macros
      // therefore see a broken precondition.
      if (m_outcome == Outcome::Throws) QKT_ASSERT_THROW(m_pRuns == nullptr);
      QKT_ASSERT(m_pRuns == nullptr);
    }
    CATError* pError = MakeError(m_kind);
    if (m_outcome == Outcome::Throws) CATThrow(pError);
    QKT_RETURN_ERROR(pError);
  }

 private:
  Outcome m_outcome;
  Kind m_kind;
  int* m_pRuns;
  bool* m_pEnded;
};

// Global because RowHook receives only the command and the output flag, so the row's choice has to
// reach it from outside.
Hook g_hook = Hook::None;
HRESULT RowHook(QKTCmd*, unsigned char* obDiverted) {
  // Leaves before writing the flag, so the frame gets a failure with no verdict on diversion.
  if (g_hook == Hook::Fails) return E_FAIL;
  *obDiverted = g_hook == Hook::Diverts ? 1 : 0;
  return S_OK;
}

class CommandFrameTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
  }
  void TearDown() override {
    // The hook is static on QKTCmd and would carry over into later tests. Pending destructions are
    // then processed while the process state and the frame still exist.
    QKTCmd::SetPreExecuteHook(nullptr);
    CATCommand::ProcessEndOfEvent();
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }
};

}  // namespace

// Execute succeeds, fails or throws x the error's kind x the pre-Execute hook: the boxes shown
// (by message id), whether Execute ran and whether the frame ended the command.
TEST_F(CommandFrameTest, OneReportPerFailureAndTheCommandEnded) {
  struct Row {
    Outcome outcome;
    Kind kind;
    std::vector<std::string> boxes;
  };
  // Thirteen rows, run under four hook settings, give 52 commands. The kind in the Succeeds row is
  // unused, as Execute returns first. Fails and Throws expect the same boxes for the same kind,
  // and a timeout ends the command without a box.
  const std::vector<Row> rows = {
      {Outcome::Succeeds, Kind::Warning, {}},
      {Outcome::Fails, Kind::EnvVar1001, {"1001"}},
      {Outcome::Fails, Kind::InitComm1002, {"1002"}},
      {Outcome::Fails, Kind::LoginFailed1003, {"1003"}},
      {Outcome::Fails, Kind::Internal, {"1510"}},
      {Outcome::Fails, Kind::Timeout, {}},
      {Outcome::Fails, Kind::Warning, {"1008"}},
      {Outcome::Throws, Kind::EnvVar1001, {"1001"}},
      {Outcome::Throws, Kind::InitComm1002, {"1002"}},
      {Outcome::Throws, Kind::LoginFailed1003, {"1003"}},
      {Outcome::Throws, Kind::Internal, {"1510"}},
      {Outcome::Throws, Kind::Timeout, {}},
      {Outcome::Throws, Kind::Warning, {"1008"}},
  };
  // Indexed by the enumerator's value, so the order must match Hook.
  const char* const hookNames[] = {"no hook", "hook passes", "hook diverts", "hook fails"};
  for (Hook hook : {Hook::None, Hook::Passes, Hook::Diverts, Hook::Fails}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(hookNames[static_cast<int>(hook)]) + ", outcome " +
                   std::to_string(static_cast<int>(row.outcome)) + ", kind " + std::to_string(static_cast<int>(row.kind)));
      CATDialogDriver::Reset();
      g_hook = hook;
      QKTCmd::SetPreExecuteHook(hook == Hook::None ? nullptr : &RowHook);
      int runs = 0;
      bool ended = false;
      TSTFrameCmd* pCmd = new TSTFrameCmd(row.outcome, row.kind, &runs, &ended);
      // One answer for each box the row expects; a diverted command shows none and leaves them
      // unused.
      for (size_t i = 0; i < row.boxes.size(); i++) CATDialogDriver::QueueAnswer(1);
      pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
      CATCommand::ProcessEndOfEvent();

      // Only a diverting hook holds Execute back. With Fails and EnvVar1001, a failing hook still
      // gives one run, box 1001 and an ended command; a diverting hook gives no run, no box and a
      // live command.
      const bool diverted = hook == Hook::Diverts;
      const std::vector<std::string> boxes = TSTShownBoxIds();
      EXPECT_EQ(runs, diverted ? 0 : 1);
      EXPECT_EQ(boxes, diverted ? std::vector<std::string>() : row.boxes);
      EXPECT_EQ(ended, !diverted && row.outcome != Outcome::Succeeds);
      if (!ended) {
        // The command waits for whoever took it over (or ends itself): end it here.
        pCmd->RequestDelayedDestruction();
        // The request takes effect only here. The command must be gone before this iteration ends,
        // because its destructor writes to the local variable ended.
        CATCommand::ProcessEndOfEvent();
        EXPECT_TRUE(ended);
      }
    }
  }
}

// Desactivate and Cancel end the command.
TEST_F(CommandFrameTest, HostEndsTheCommand) {
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i == 0 ? "Desactivate" : "Cancel");
    int runs = 0;
    bool ended = false;
    // A succeeding outcome does not end the command by itself, so the end seen below comes from
    // the host's call.
    TSTFrameCmd* pCmd = new TSTFrameCmd(Outcome::Succeeds, Kind::Warning, &runs, &ended);
    if (i == 0) pCmd->Desactivate(nullptr, nullptr);
    else pCmd->Cancel(nullptr, nullptr);
    // The command must survive the call itself and go only at the end of the event.
    EXPECT_FALSE(ended);
    CATCommand::ProcessEndOfEvent();
    EXPECT_TRUE(ended);
  }
}
