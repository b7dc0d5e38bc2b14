// The login object and the logged-in flag: one object for the process, the flag set before the
// event, failures of subscribers ending in one box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATError.h"
#include "QKTLoginDialog.h"
#include "QKTLoginNotification.h"
#include "QKTLoginObject.h"
#include "QKTMessageUtil.h"
#include "QKTProcessTest.h"

namespace {

// A subscriber that records each event with the flag it saw, and may throw a user error.
class TSTLoginRecorder {
 public:
  explicit TSTLoginRecorder(bool ibThrow = false) : m_bThrow(ibThrow) {
    QKTLoginObject* pLogin = QKTLoginDialog::GetLoginObject();
    AddCallback(this, pLogin, QKTLoginNotification::LoginOK(), &TSTLoginRecorder::OnEvent);
    AddCallback(this, pLogin, QKTLoginNotification::LoginFAILED(), &TSTLoginRecorder::OnEvent);
    AddCallback(this, pLogin, QKTLoginNotification::LoginEXPIRED(), &TSTLoginRecorder::OnEvent);
  }
  ~TSTLoginRecorder() { RemoveSubscriberCallbacks(this, QKTLoginDialog::GetLoginObject()); }
  void OnEvent(CATCallbackEvent iEvent, void*, CATNotification* iNotification, CATSubscriberData, CATCallback) {
    m_Seen.push_back(std::string(iEvent) + (QKTLoginDialog::GetLoginOk() ? " 1" : " 0") +
                     (iNotification ? " +notification" : ""));
    if (m_bThrow) CATThrow(QKTMessageUtil::LogoutFailedError());
  }
  std::vector<std::string> m_Seen;

 private:
  bool m_bThrow;
};

class LoginStateTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    CATApplicationFrame::CreateFrame();
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
  }
  void TearDown() override {
    ResetProcessState();
    CATApplicationFrame::DeleteFrame();
  }
};

enum class Step { Ok, Failed, Expired };

void Announce(Step iStep) {
  switch (iStep) {
    case Step::Ok: QKTLoginDialog::GetLoginObject()->LoginOK(); break;
    case Step::Failed: QKTLoginDialog::GetLoginObject()->LoginFAILED(); break;
    case Step::Expired: QKTLoginObject::LoginEXPIRED(); break;
  }
}

}  // namespace

TEST_F(LoginStateTest, OneObjectMadeOnFirstUseAndTheFlagStartsCleared) {
  QKTLoginObject* pFirst = QKTLoginDialog::GetLoginObject();
  ASSERT_NE(pFirst, nullptr);
  EXPECT_EQ(QKTLoginDialog::GetLoginObject(), pFirst);
  EXPECT_STREQ(pFirst->IsA(), "QKTLoginObject");
  EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 0);
  QKTLoginDialog::SetLoginOk(7);
  EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 1);
  ResetProcessState();
  EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 0);
  EXPECT_EQ(QKTLoginDialog::GetLoginObject(), pFirst);
}

// Every sequence of events from both states: the flag changes before each event is sent, no
// notification object travels, the events reach the subscriber in order and no box appears.
TEST_F(LoginStateTest, EventsFollowTheFlag) {
  struct Row {
    const char* name;
    unsigned char start;
    std::vector<Step> steps;
    std::vector<std::string> seen;
    unsigned char end;
  };
  const std::string ok = "QKTLoginNotification::LoginOK", failed = "QKTLoginNotification::LoginFAILED",
                    expired = "QKTLoginNotification::LoginEXPIRED";
  const std::vector<Row> rows = {
      {"login", 0, {Step::Ok}, {ok + " 1"}, 1},
      {"logout", 1, {Step::Expired}, {expired + " 0"}, 0},
      {"refused login: teardown then failure", 0, {Step::Expired, Step::Failed}, {expired + " 0", failed + " 0"}, 0},
      {"expired while logged out still sent", 0, {Step::Expired, Step::Expired}, {expired + " 0", expired + " 0"}, 0},
      {"failure after a login", 1, {Step::Failed}, {failed + " 0"}, 0},
      {"relogin", 0, {Step::Ok, Step::Expired, Step::Ok}, {ok + " 1", expired + " 0", ok + " 1"}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetProcessState();
    QKTLoginDialog::SetLoginOk(row.start);
    TSTLoginRecorder recorder;
    for (Step step : row.steps) Announce(step);
    EXPECT_EQ(recorder.m_Seen, row.seen);
    EXPECT_EQ(QKTLoginDialog::GetLoginOk(), row.end);
    EXPECT_TRUE(CATDialogDriver::GetShownBoxes().empty());
  }
}

// A subscriber that throws: its error is shown in one box and the flag keeps its new value.
TEST_F(LoginStateTest, SubscriberErrorShownOnceFlagKept) {
  TSTLoginRecorder thrower(true);
  CATDialogDriver::QueueAnswer(1);
  QKTLoginDialog::GetLoginObject()->LoginOK();
  EXPECT_EQ(QKTLoginDialog::GetLoginOk(), 1);
  ASSERT_EQ(CATDialogDriver::GetShownBoxes().size(), 1u);
  EXPECT_NE(CATDialogDriver::GetShownBoxes()[0].message.StdString(), "");
  EXPECT_EQ(thrower.m_Seen.size(), 1u);
}
