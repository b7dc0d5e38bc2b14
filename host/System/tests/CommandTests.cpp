// Notifications between commands: delivered to the receiver and passed up its father chain
// until a command handles them; released after delivery only when created for that.
#include <gtest/gtest.h>

#include <string>

#include "CATCommand.h"
#include "CATNotification.h"

namespace {

class Recorder : public CATCommand {
 public:
  Recorder(CATCommand* iFather, const char* iName, bool iHandles, std::string* ioLog)
      : CATCommand(iFather, iName), m_handles(iHandles), m_log(ioLog) {}
  CATNotifPropagationMode AnalyseNotification(CATCommand* iFrom, CATNotification* iNotification) override {
    *m_log += GetName().CastToCharPtr();
    return m_handles ? CATNotifDontTransmitToFather : CATNotifTransmitToFather;
  }

 private:
  bool m_handles;
  std::string* m_log;
};

}  // namespace

TEST(Command, NotificationsClimbTheFatherChainUntilHandled) {
  struct Row {
    bool rootHandles, midHandles, leafHandles;
    const char* expected;
  };
  for (const Row& r : {Row{true, false, false, "LMR"}, Row{false, true, false, "LM"}, Row{false, false, true, "L"},
                       Row{false, false, false, "LMR"}}) {
    std::string log;
    Recorder root(nullptr, "R", r.rootHandles, &log);
    Recorder mid(&root, "M", r.midHandles, &log);
    Recorder leaf(&mid, "L", r.leafHandles, &log);
    CATCommand sender;
    CATNotification kept(0);
    sender.SendNotification(&leaf, &kept);
    EXPECT_EQ(r.expected, log);
  }
}

TEST(Command, AFatherCycleEndsAndNullsAreIgnored) {
  std::string log;
  Recorder a(nullptr, "A", false, &log);
  Recorder b(&a, "B", false, &log);
  a.SetFather(&b);
  CATCommand sender;
  CATNotification kept(0);
  sender.SendNotification(&b, &kept);
  EXPECT_EQ("BA", log);
  sender.SendNotification(nullptr, &kept);
  sender.SendNotification(&b, nullptr);
  EXPECT_EQ("BA", log);
  // A notification made for automatic deletion is released by the delivery (the leak check of
  // the sanitizer build sees it otherwise).
  sender.SendNotification(&b, new CATNotification(1));
  EXPECT_EQ("BABA", log);
}
