// The end of a failed command with the add-in's own information list: every failure, whether
// Execute returns it, throws it or a progress task of the command ends in it, gives exactly one
// report (the list when it holds messages, else one box), an internal error included; the user's
// cancellation is told but is no failure a strict script stops on.
#include <string>
#include <vector>

#include "CATIProgressTask.h"
#include "CATIProgressTaskUI.h"
#include "CATTaskController.h"
#include "FrameTestSupport.h"
#include "QKTCmd.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTInformation.h"
#include "QKTMessageUtil.h"
#include "TSTShownBoxes.h"

// The last three are told by the cause their message carries, whatever its id: a cancellation
// and a time-out under another message's id, and a cancellation's id without its cause.
enum class TSTFailEndKind { Internal, UserError, SoapReported, Cancelled, Timeout, CancelledOtherId, TimeoutOtherId,
                            CancelIdNoCause };
enum class TSTFailEndWay { Returns, Throws, Task };

// A command whose work ends in the failure of its row, directly or through a progress task of
// its own; it may leave a message in the information list first. Not in an anonymous namespace:
// its progress-task binding is exported.
class TSTFailEndCmd : public QKTCmd {
  CATDeclareClass
 public:
  TSTFailEndCmd(TSTFailEndKind iKind, TSTFailEndWay iWay, bool ibMessage, bool* obEnded)
      : QKTCmd("TSTFailEndCmd", 0, 1), m_kind(iKind), m_way(iWay), m_bMessage(ibMessage), m_pEnded(obEnded) {}
  ~TSTFailEndCmd() override { *m_pEnded = true; }

  HRESULT Execute() override {
    QKTIGlobal_var spIGlobal;
    (void)QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
    if (m_bMessage && !!spIGlobal) (void)spIGlobal->AddInformationToInfoListDialog("two files downloaded");
    if (m_way == TSTFailEndWay::Task) {
      CATTaskController controller;
      CATIProgressTask_var spTask(this);
      QKT_CHECK_VAR(spTask);
      QKT_CHECK_HR(controller.Schedule(spTask, TRUE, nullptr, TRUE, FALSE, 0.0, CATTaskInterruptByUser),
                   "Task.Schedule");
      QKT_RETURN_OK;
    }
    return Fail();
  }
  HRESULT PerformTask(CATIProgressTaskUI*, void*) { return Fail(); }
  HRESULT GetCatalogName(CATString* oCatalogName) {
    *oCatalogName = "TSTFailEndCmd";
    return S_OK;
  }
  HRESULT GetIcon(CATString* oIconName) {
    *oIconName = "";
    return S_OK;
  }

 private:
  HRESULT Fail() {
    if (m_kind == TSTFailEndKind::Internal) {
      if (m_way == TSTFailEndWay::Throws) QKT_ASSERT_THROW(m_pEnded == nullptr);
      QKT_ASSERT(m_pEnded == nullptr);
    }
    CATError* pError = nullptr;
    switch (m_kind) {
      case TSTFailEndKind::UserError: pError = QKTMessageUtil::LogoutFailedError(); break;
      case TSTFailEndKind::SoapReported: {
        // The communication layer has listed the server's fault before the error comes back.
        pError = QKTMessageUtil::LogoutFailedError();
        QKTIGlobal_var spIGlobal;
        (void)QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal);
        if (!!spIGlobal) (void)spIGlobal->AddSoapResponseErrorInfo(pError->GetNLSMessage());
        break;
      }
      case TSTFailEndKind::Cancelled: pError = QKTMessageUtil::LoadStructureCancelledInformation(); break;
      case TSTFailEndKind::CancelledOtherId:
      case TSTFailEndKind::TimeoutOtherId: {
        QKTError* pOther = new QKTError("QKTMessageUtil.LogoutFailed_1024", "QKTUserMessages");
        pOther->SetCause(m_kind == TSTFailEndKind::CancelledOtherId ? QKTMessage::kCauseCancelledByUser
                                                                    : QKTMessage::kCauseSessionExpired);
        pError = pOther;
        break;
      }
      case TSTFailEndKind::CancelIdNoCause:
        pError = new QKTInformation("QKTMessageUtil.LoadStructureCancelled_1034", "QKTUserMessages");
        break;
      default: pError = QKTMessageUtil::TimeoutInformation(); break;
    }
    if (m_way == TSTFailEndWay::Throws) CATThrow(pError);
    QKT_RETURN_ERROR(pError);
  }

  TSTFailEndKind m_kind;
  TSTFailEndWay m_way;
  bool m_bMessage;
  bool* m_pEnded;
};

CATImplementClass(TSTFailEndCmd, Implementation, CATCommand, CATNull)
CATImplementProgressTaskTIE(TSTFailEndCmd)

namespace {

class FailureEndTest : public FrameTest {
 protected:
  void TearDown() override {
    CATDialogDriver::EndEvent();
    FrameTest::TearDown();
  }
  // How often the text stands on a line of the shown list.
  static int LinesWith(const std::string& iText) {
    int count = 0;
    for (const std::string& line : Printout(HeldDialog()))
      if (line.find(iText) != std::string::npos) ++count;
    return count;
  }
};

}  // namespace

// Each failure x the way it leaves the work x a message in the list or none: the boxes shown,
// whether the list is shown, the failure reports a strict script stops on, and the command's end.
TEST_F(FailureEndTest, OneFailureGivesExactlyOneReport) {
  const std::string internalText = "could not be completed because of an internal error";
  CATError* pUser = QKTMessageUtil::LogoutFailedError();
  const std::string logoutText = pUser->GetNLSMessage().StdString();
  pUser->Release();
  struct Row {
    const char* name;
    TSTFailEndKind kind;
    bool message;
    std::vector<std::string> boxes;
    bool listShown;
    int reports;              // failure reports recorded for a strict script
    std::string listedOnce;   // a text the shown list holds on exactly one line
  };
  const std::vector<Row> rows = {
      {"internal, empty list", TSTFailEndKind::Internal, false, {"1510"}, false, 0, ""},
      {"internal, list with a message", TSTFailEndKind::Internal, true, {}, true, 1, internalText},
      {"user error, empty list", TSTFailEndKind::UserError, false, {"1024"}, false, 0, ""},
      {"user error, list with a message", TSTFailEndKind::UserError, true, {}, true, 1, logoutText},
      {"server fault listed already", TSTFailEndKind::SoapReported, false, {}, true, 1, logoutText},
      {"cancelled, empty list", TSTFailEndKind::Cancelled, false, {"1034"}, false, 0, ""},
      {"cancelled, list with a message", TSTFailEndKind::Cancelled, true, {}, true, 0, "cancelled"},
      {"session timed out", TSTFailEndKind::Timeout, false, {}, false, 0, ""},
      {"cancelled under another id, list with a message", TSTFailEndKind::CancelledOtherId, true, {}, true, 0, logoutText},
      {"session timed out under another id", TSTFailEndKind::TimeoutOtherId, false, {}, false, 0, ""},
      {"a cancellation's id without its cause, list with a message", TSTFailEndKind::CancelIdNoCause, true, {}, true, 1,
       "cancelled"},
  };
  const char* const wayNames[] = {"returns", "throws", "progress task"};
  for (TSTFailEndWay way : {TSTFailEndWay::Returns, TSTFailEndWay::Throws, TSTFailEndWay::Task}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", " + wayNames[static_cast<int>(way)]);
      CATDialogDriver::Reset();
      const size_t reportsBefore = CATDialogDriver::GetFailureReports().size();
      bool ended = false;
      TSTFailEndCmd* pCmd = new TSTFailEndCmd(row.kind, way, row.message, &ended);
      for (size_t i = 0; i < row.boxes.size(); i++) CATDialogDriver::QueueAnswer(1);
      pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
      CATDialogDriver::EndEvent();
      EXPECT_EQ(TSTShownBoxIds(), row.boxes);
      EXPECT_EQ(ListShown(), row.listShown);
      EXPECT_EQ(CATDialogDriver::GetFailureReports().size() - reportsBefore, static_cast<size_t>(row.reports));
      EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
      if (!row.listedOnce.empty()) {
        EXPECT_EQ(LinesWith(row.listedOnce), 1) << ::testing::PrintToString(Printout(HeldDialog()));
      }
      if (row.message && row.listShown) {
        EXPECT_EQ(LinesWith("two files downloaded"), 1);
      }
      EXPECT_TRUE(ended);
    }
  }
}
