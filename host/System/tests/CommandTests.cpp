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

namespace {

// A command that analyses notifications through callbacks and logs what reaches it.
class Listener : public CATCommand {
 public:
  Listener(CATCommand* iFather, const char* iName, std::string* ioLog) : CATCommand(iFather, iName), m_log(ioLog) {}
  CATNotifPropagationMode AnalyseNotification(CATCommand*, CATNotification*) override {
    *m_log += std::string("A") + GetName().CastToCharPtr();
    return CATNotifTransmitToFather;
  }
  void OnEvent(CATCommand*, CATNotification*, CATCommandClientData iData) {
    *m_log += std::string("C") + GetName().CastToCharPtr() + static_cast<const char*>(iData);
  }

 private:
  std::string* m_log;
};

}  // namespace

TEST(Command, CallbacksTakeTheNotificationOfTheirClientWhereItPassesAndStopIt) {
  // Chain: leaf -> mid -> root; the leaf sends its own kept notification.
  enum Where { OnMid, OnRoot };
  enum Which { Same, Other, Any };
  struct Row {
    Where where;
    Which which;
    bool otherClient;
    const char* expected;
  };
  const Row rows[] = {
      {OnMid, Same, false, "ALCMx"},           // taken at mid: root never sees it
      {OnRoot, Same, false, "ALAMCRx"},        // passes mid, taken at root
      {OnMid, Any, false, "ALCMx"},            // a null notification matches every one
      {OnMid, Other, false, "ALAMAR"},         // another notification object: not taken
      {OnMid, Same, true, "ALAMAR"},           // registered for another client: not taken
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected);
    std::string log;
    Listener root(nullptr, "R", &log);
    Listener mid(&root, "M", &log);
    Listener leaf(&mid, "L", &log);
    CATCommand stranger;
    CATNotification sent(0), other(0);
    Listener& owner = r.where == OnMid ? mid : root;
    CATNotification* pRegistered = r.which == Same ? &sent : (r.which == Other ? &other : nullptr);
    const CATCallback id = owner.AddAnalyseNotificationCB(r.otherClient ? &stranger : &leaf, pRegistered,
                                                          (CATCommandMethod)&Listener::OnEvent,
                                                          const_cast<char*>("x"));
    EXPECT_NE(id, 0);
    leaf.SendNotification(&leaf, &sent);
    EXPECT_EQ(r.expected, log);
  }
}

TEST(Command, CallbackIdsRemoveTheirRegistrationOnlyOnTheirCommand) {
  std::string log;
  Listener dialog(nullptr, "D", &log);
  Listener widget(&dialog, "W", &log);
  Listener other(nullptr, "O", &log);
  CATNotification sent(0);
  int calls = 0;
  const CATCallback first = dialog.AddAnalyseNotificationCB(
      &widget, &sent, [&calls](CATCommand*, CATNotification*, CATCommandClientData) { ++calls; });
  const CATCallback second = dialog.AddAnalyseNotificationCB(
      &widget, &sent, [&calls](CATCommand*, CATNotification*, CATCommandClientData) { calls += 10; });
  EXPECT_NE(first, second);
  EXPECT_EQ(dialog.AddAnalyseNotificationCB(nullptr, &sent, CATCommandFunction()), 0);
  widget.SendNotification(&widget, &sent);
  EXPECT_EQ(calls, 11);
  other.RemoveAnalyseNotificationCB(first);  // not its registration
  dialog.RemoveAnalyseNotificationCB(second);
  dialog.RemoveAnalyseNotificationCB(second);  // twice changes nothing
  EXPECT_EQ(dialog.GetAnalyseNotificationCBCount(), 1);
  widget.SendNotification(&widget, &sent);
  EXPECT_EQ(calls, 12);
}

TEST(Command, RegistrationsEndWithTheirClientAndCallbacksMayDestroyTheChain) {
  std::string log;
  Listener dialog(nullptr, "D", &log);
  CATNotification sent(0);
  {
    Listener widget(&dialog, "W", &log);
    dialog.AddAnalyseNotificationCB(&widget, &sent, (CATCommandMethod)&Listener::OnEvent, const_cast<char*>(""));
    EXPECT_EQ(dialog.GetAnalyseNotificationCBCount(), 1);
  }
  EXPECT_EQ(dialog.GetAnalyseNotificationCBCount(), 0);

  // A callback that destroys the command it is registered on and removes the next callback:
  // the chain stops there and nothing freed is touched.
  Listener* pOwner = new Listener(&dialog, "O", &log);
  Listener widget(pOwner, "W", &log);
  CATCallback later = 0;
  pOwner->AddAnalyseNotificationCB(&widget, &sent, [&](CATCommand*, CATNotification*, CATCommandClientData) {
    log += "destroy";
    pOwner->RemoveAnalyseNotificationCB(later);
    widget.SetFather(nullptr);
    pOwner->Release();
  });
  later = pOwner->AddAnalyseNotificationCB(&widget, &sent,
                                           [&](CATCommand*, CATNotification*, CATCommandClientData) { log += "later"; });
  log.clear();
  widget.SendNotification(&widget, &sent);
  EXPECT_EQ("AWdestroy", log);
}
