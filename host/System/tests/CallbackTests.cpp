/*
 * Exercises callback managers with subscribers that append what they receive to a log vector owned
 * by the test, so call order and arguments can be checked afterwards. Some tests build a manager
 * directly, others reach one through a publisher whose destructor releases its default manager. A
 * subscriber can also carry an action that runs inside its call, which lets tests alter
 * subscriptions, nest a dispatch or destroy the publisher while a dispatch is running. Subscribers
 * hold a bare pointer to the log, so the log has to outlive the calls. The last test checks class
 * names and the delivery mode of notifications.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include <functional>
#include <string>
#include <vector>

#include "CATCallbackManager.h"
#include "CATNotification.h"

// Passes 0 to the base constructor, which reads back as GetAutomaticDelete() == 0. The test that
// creates one therefore still uses it after a dispatch and calls Release itself.
class TSTCallbackNotif : public CATNotification {
  CATDeclareClass
 public:
  TSTCallbackNotif() : CATNotification(0) {}
};
// The third argument sets the parent that IsAKindOf follows. It is CATBaseUnknown although the C++
// base is CATNotification, so the two hierarchies differ for this class.
CATImplementClass(TSTCallbackNotif, Implementation, CATBaseUnknown, CATNull)

namespace {

// A publisher with two events of its own.
class TSTPublisher {
 public:
  // Default managers are found by the publisher's address. Releasing here ensures that a lookup
  // with the address of a dead publisher finds nothing.
  virtual ~TSTPublisher() { CATReleaseDefaultCallbackManager(this); }
  CATDeclareCBEvent(Opened)
  CATDeclareCBEvent(Closed)
};
CATImplementCBEvent(TSTPublisher, Opened)
CATImplementCBEvent(TSTPublisher, Closed)

// One received call.
struct Call {
  std::string who;
  // Held as a string, so checks compare the text and do not depend on the event pointer.
  std::string event;
  // This pointer and the notification are only compared for identity and never followed, so an
  // entry may outlive both objects.
  void* publisher;
  CATNotification* notification;
  CATSubscriberData data;
  CATCallback callback;
};

// A subscriber that records its calls in a shared log and can run an action inside a call.
class TSTSubscriber {
 public:
  TSTSubscriber(const std::string& iName, std::vector<Call>* ioLog) : m_name(iName), m_pLog(ioLog) {}
  virtual ~TSTSubscriber() = default;
  void OnEvent(CATCallbackEvent iEvent, void* iPublisher, CATNotification* iNotification, CATSubscriberData iData,
               CATCallback iCallback) {
    // The entry is written before the action runs, so anything the action triggers comes later in
    // the log. With a nested dispatch to c this gives a, c, b; the reverse order would give c, a,
    // b.
    m_pLog->push_back({m_name, iEvent, iPublisher, iNotification, iData, iCallback});
    // Calling an empty std::function throws, and most subscribers here have no action.
    if (m_action) m_action();
  }
  // Assigned by a test after construction. It takes no arguments, so the test captures the manager
  // or publisher it wants to act on.
  std::function<void()> m_action;

 private:
  std::string m_name;
  // Not owned; several subscribers share one log so that their relative order is visible.
  std::vector<Call>* m_pLog;
};

std::vector<std::string> Names(const std::vector<Call>& iLog) {
  std::vector<std::string> names;
  for (const Call& c : iLog) names.push_back(c.who);
  return names;
}

}  // namespace

TEST(CallbackEvents, IdentityIsTheClassAndEventTextAndMatchesByText) {
  EXPECT_STREQ(TSTPublisher::Opened(), "TSTPublisher::Opened");
  EXPECT_STREQ(TSTPublisher::Closed(), "TSTPublisher::Closed");

  std::vector<Call> log;
  TSTSubscriber a("a", &log);
  CATCallbackManager manager;
  // An id of 0 means the registration was refused, so any other value shows success.
  ASSERT_NE(manager.AddCallback(&a, TSTPublisher::Opened(), &TSTSubscriber::OnEvent), 0);
  // Another pointer with the same text reaches the subscription; another text does not.
  const std::string sameText = "TSTPublisher::Opened";
  EXPECT_EQ(manager.DispatchCallbacks(sameText.c_str()), 1);
  EXPECT_EQ(manager.DispatchCallbacks(TSTPublisher::Closed()), 0);
  // One trailing blank is enough to miss: the whole text must match, not a prefix.
  EXPECT_EQ(manager.DispatchCallbacks("TSTPublisher::Opened "), 0);
  EXPECT_EQ(Names(log), std::vector<std::string>({"a"}));
}

TEST(CallbackEvents, RejectsEmptyEventsAndFunctions) {
  std::vector<Call> log;
  TSTSubscriber a("a", &log);
  CATCallbackManager manager;
  EXPECT_EQ(manager.AddCallback(&a, nullptr, &TSTSubscriber::OnEvent), 0);
  EXPECT_EQ(manager.AddCallback(&a, "", &TSTSubscriber::OnEvent), 0);
  EXPECT_EQ(manager.AddCallback(&a, "E", CATCallbackManager::CATCallbackFunction()), 0);
  // The cast gives the null subscriber the class that the member function belongs to.
  EXPECT_EQ(manager.AddCallback(static_cast<TSTSubscriber*>(nullptr), "E", &TSTSubscriber::OnEvent), 0);
  // None of the four refused registrations may leave an entry behind.
  EXPECT_EQ(manager.GetCallbackCount(), 0);
  EXPECT_EQ(manager.DispatchCallbacks(nullptr), 0);
}

TEST(CallbackDispatch, CallsInRegistrationOrderWithPublisherNotificationAndData) {
  std::vector<Call> log;
  TSTSubscriber a("a", &log), b("b", &log), c("c", &log);
  int publisherObject = 0, otherPublisher = 0, dataB = 0;
  CATCallbackManager manager(&publisherObject);
  const CATCallback idA = manager.AddCallback(&a, "E", &TSTSubscriber::OnEvent);
  const CATCallback idB = manager.AddCallback(&b, "E", &TSTSubscriber::OnEvent, &dataB);
  // Placed between the "E" registrations to show that another event neither disturbs their order
  // nor enters their count: 3 for "E", 4 in total. It also gives c two independent subscriptions.
  manager.AddCallback(&c, "F", &TSTSubscriber::OnEvent);
  const CATCallback idC = manager.AddCallback(&c, "E", &TSTSubscriber::OnEvent);
  EXPECT_EQ(manager.GetCallbackCount("E"), 3);
  EXPECT_EQ(manager.GetCallbackCount(), 4);

  TSTCallbackNotif* pNotif = new TSTCallbackNotif;
  EXPECT_EQ(manager.DispatchCallbacks("E", pNotif), 3);
  ASSERT_EQ(Names(log), std::vector<std::string>({"a", "b", "c"}));
  EXPECT_EQ(log[0].callback, idA);
  EXPECT_EQ(log[1].callback, idB);
  EXPECT_EQ(log[2].callback, idC);
  for (const Call& call : log) {
    EXPECT_EQ(call.event, "E");
    EXPECT_EQ(call.publisher, &publisherObject);
    EXPECT_EQ(call.notification, pNotif);
  }
  // A subscription made without data delivers null; b gets back exactly the pointer it registered.
  EXPECT_EQ(log[0].data, nullptr);
  EXPECT_EQ(log[1].data, &dataB);

  // A publisher named by the dispatch replaces the manager's own; no notification is fine.
  log.clear();
  EXPECT_EQ(manager.DispatchCallbacks("F", nullptr, &otherPublisher), 1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].publisher, &otherPublisher);
  EXPECT_EQ(log[0].notification, nullptr);
  pNotif->Release();
}

// What the first callback of a dispatch does to the subscriptions, and who is called by that
// dispatch and by the next one. Subscribers a, b, c are registered in this order for "E".
const int kAKey = 0;  // the subscriber key of a

struct ChangeDuringDispatch {
  const char* name;
  // The ids are those of a, b and c at indexes 0 to 2. Subscriber d is not registered beforehand;
  // an action may add it.
  std::function<void(CATCallbackManager&, CATCallback ids[3], TSTSubscriber* d)> actionOfA;
  // Expected callers of the dispatch in which the action runs; the next field holds those of the
  // following dispatch.
  std::vector<std::string> first;
  std::vector<std::string> second;
};

// The table fixes two rules. A removal counts at once for subscribers not yet called: when a
// removes b, the running dispatch calls a, c. An addition waits: when a adds d, the running
// dispatch still calls a, b, c and only the next one reaches d.
TEST(CallbackDispatch, ChangesMadeByACallbackDuringTheDispatch) {
  const std::vector<ChangeDuringDispatch> cases = {
      {"nothing", [](CATCallbackManager&, CATCallback*, TSTSubscriber*) {}, {"a", "b", "c"}, {"a", "b", "c"}},
      {"removes itself", [](CATCallbackManager& m, CATCallback* ids, TSTSubscriber*) { m.RemoveCallback(ids[0]); },
       {"a", "b", "c"}, {"b", "c"}},
      {"removes the next", [](CATCallbackManager& m, CATCallback* ids, TSTSubscriber*) { m.RemoveCallback(ids[1]); },
       {"a", "c"}, {"a", "c"}},
      {"removes all others",
       [](CATCallbackManager& m, CATCallback* ids, TSTSubscriber*) {
         // Both are still waiting when a runs, so this dispatch ends after a single call.
         m.RemoveCallback(ids[1]);
         m.RemoveCallback(ids[2]);
       },
       {"a"}, {"a"}},
      {"removes every subscription of its subscriber",
       [](CATCallbackManager& m, CATCallback*, TSTSubscriber*) { m.RemoveSubscriberCallbacks(&kAKey); },
       {"a", "b", "c"}, {"b", "c"}},
      {"adds a subscriber",
       [](CATCallbackManager& m, CATCallback*, TSTSubscriber* d) { m.AddCallback(d, "E", &TSTSubscriber::OnEvent); },
       {"a", "b", "c"}, {"a", "b", "c", "d"}},
  };
  for (const ChangeDuringDispatch& tc : cases) {
    SCOPED_TRACE(tc.name);
    std::vector<Call> log;
    TSTSubscriber a("a", &log), b("b", &log), c("c", &log), d("d", &log);
    CATCallbackManager manager;
    CATCallback ids[3];
    // a is registered under a key of its own to test the removal by subscriber.
    ids[0] = manager.AddCallback(
        &kAKey, "E",
        [&a](CATCallbackEvent e, void* p, CATNotification* n, CATSubscriberData x, CATCallback id) {
          // Forwards to the ordinary handler, so the log still shows "a" although the subscription
          // is filed under the address of kAKey.
          a.OnEvent(e, p, n, x, id);
        });
    ids[1] = manager.AddCallback(&b, "E", &TSTSubscriber::OnEvent);
    ids[2] = manager.AddCallback(&c, "E", &TSTSubscriber::OnEvent);
    bool once = true;
    a.m_action = [&]() {
      // Limits the change to the first dispatch, so the second one only shows what the first left
      // behind.
      if (once) tc.actionOfA(manager, ids, &d);
      once = false;
    };
    manager.DispatchCallbacks("E");
    EXPECT_EQ(Names(log), tc.first);
    log.clear();
    manager.DispatchCallbacks("E");
    EXPECT_EQ(Names(log), tc.second);
  }
}

TEST(CallbackDispatch, NestedDispatchRunsInsideTheCallback) {
  std::vector<Call> log;
  TSTSubscriber a("a", &log), b("b", &log), c("c", &log);
  CATCallbackManager manager;
  manager.AddCallback(&a, "E", &TSTSubscriber::OnEvent);
  manager.AddCallback(&b, "E", &TSTSubscriber::OnEvent);
  manager.AddCallback(&c, "F", &TSTSubscriber::OnEvent);
  a.m_action = [&]() { manager.DispatchCallbacks("F"); };
  // The count covers this dispatch's own calls, a and b; the nested call to c belongs to the inner
  // one.
  EXPECT_EQ(manager.DispatchCallbacks("E"), 2);
  EXPECT_EQ(Names(log), std::vector<std::string>({"a", "c", "b"}));
}

TEST(CallbackSubscribers, RemovalBySubscriberAndEvent) {
  std::vector<Call> log;
  TSTSubscriber a("a", &log), b("b", &log);
  CATCallbackManager manager;
  manager.AddCallback(&a, "E", &TSTSubscriber::OnEvent);
  manager.AddCallback(&a, "F", &TSTSubscriber::OnEvent);
  manager.AddCallback(&b, "E", &TSTSubscriber::OnEvent);
  // Naming an event limits the removal to it: a's "E" and b's "E" remain, hence the count of 2
  // below.
  EXPECT_EQ(manager.RemoveSubscriberCallbacks(&a, "F"), 1);
  EXPECT_EQ(manager.GetCallbackCount(), 2);
  EXPECT_EQ(manager.RemoveSubscriberCallbacks(&a), 1);
  // Removing again, or removing an unknown id, reports 0 and is not an error.
  EXPECT_EQ(manager.RemoveSubscriberCallbacks(&a), 0);
  EXPECT_EQ(manager.RemoveCallback(12345678), 0);
  manager.DispatchCallbacks("E");
  manager.DispatchCallbacks("F");
  EXPECT_EQ(Names(log), std::vector<std::string>({"b"}));
}

namespace {
// As a non-empty first base it pushes the TSTSubscriber part of the derived class to a different
// address.
class TSTOtherBase {
 public:
  virtual ~TSTOtherBase() = default;
  int m_pad = 0;
};
// A subscriber whose subscriber part is not its first base: it is known by its whole object.
class TSTMixedSubscriber : public TSTOtherBase, public TSTSubscriber {
 public:
  explicit TSTMixedSubscriber(std::vector<Call>* ioLog) : TSTSubscriber("m", ioLog) {}
};
}  // namespace

TEST(CallbackSubscribers, ObjectIsKnownByItsCompleteObjectWhateverTheBasePointer) {
  std::vector<Call> log;
  TSTMixedSubscriber mixed(&log);
  TSTSubscriber* pAsSubscriber = &mixed;
  TSTOtherBase* pAsOther = &mixed;
  // Without two distinct addresses the removal below would succeed trivially and prove nothing.
  ASSERT_NE(static_cast<const void*>(pAsSubscriber), static_cast<const void*>(pAsOther));
  CATCallbackManager manager;
  manager.AddCallback(pAsSubscriber, "E", &TSTSubscriber::OnEvent);
  // Registered through one base and removed through the other, so both pointers must lead to the
  // same key.
  EXPECT_EQ(manager.RemoveSubscriberCallbacks(pAsOther), 1);
  EXPECT_EQ(manager.DispatchCallbacks("E"), 0);
}

TEST(CallbackPublishers, DefaultManagerPerPublisherAndFreeFunctions) {
  std::vector<Call> log;
  TSTSubscriber a("a", &log), b("b", &log);
  // Held by pointer so that it can be ended in mid-test, while p2 lives on as the comparison.
  auto p1 = std::make_unique<TSTPublisher>();
  TSTPublisher p2;
  CATCallbackManager* m1 = GetDefaultCallbackManager(p1.get());
  ASSERT_NE(m1, nullptr);
  EXPECT_EQ(GetDefaultCallbackManager(p1.get()), m1);
  EXPECT_NE(GetDefaultCallbackManager(&p2), m1);
  EXPECT_EQ(GetDefaultCallbackManager(static_cast<TSTPublisher*>(nullptr)), nullptr);

  EXPECT_NE(AddCallback(&a, p1.get(), TSTPublisher::Opened(), &TSTSubscriber::OnEvent), 0);
  const CATCallback idB = AddCallback(&b, p1.get(), TSTPublisher::Opened(), &TSTSubscriber::OnEvent);
  EXPECT_NE(idB, 0);
  // The same subscriber on a second publisher: it must be neither called nor removed by what
  // happens on p1.
  AddCallback(&a, &p2, TSTPublisher::Opened(), &TSTSubscriber::OnEvent);
  // A null publisher registers nothing.
  EXPECT_EQ(AddCallback(&a, static_cast<TSTPublisher*>(nullptr), TSTPublisher::Opened(), &TSTSubscriber::OnEvent),
            0);

  EXPECT_EQ(m1->DispatchCallbacks(TSTPublisher::Opened()), 2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].publisher, p1.get());

  EXPECT_EQ(RemoveCallback(p1.get(), idB), 1);
  EXPECT_EQ(RemoveSubscriberCallbacks(&a, p1.get()), 1);
  EXPECT_EQ(m1->GetCallbackCount(), 0);
  EXPECT_EQ(GetDefaultCallbackManager(&p2)->GetCallbackCount(), 1);

  // A publisher that ends takes its subscriptions with it.
  AddCallback(&a, p1.get(), TSTPublisher::Opened(), &TSTSubscriber::OnEvent);
  // The address is kept as a number: the object behind it is gone.
  volatile std::uintptr_t key = reinterpret_cast<std::uintptr_t>(p1.get());
  // The destructor releases the manager too, so m1 must not be used from here on.
  p1.reset();
  EXPECT_EQ(CATFindDefaultCallbackManager(reinterpret_cast<const void*>(key)), nullptr);
  EXPECT_EQ(RemoveSubscriberCallbacks(&a, static_cast<TSTPublisher*>(nullptr)), 0);
}

TEST(CallbackPublishers, PublisherEndingInsideItsOwnDispatchStopsTheDispatch) {
  std::vector<Call> log;
  TSTSubscriber a("a", &log), b("b", &log);
  auto pPublisher = std::make_unique<TSTPublisher>();
  AddCallback(&a, pPublisher.get(), TSTPublisher::Closed(), &TSTSubscriber::OnEvent);
  AddCallback(&b, pPublisher.get(), TSTPublisher::Closed(), &TSTSubscriber::OnEvent);
  a.m_action = [&]() { pPublisher.reset(); };
  CATCallbackManager* pManager = GetDefaultCallbackManager(pPublisher.get());
  // The action of a destroys the publisher, and with it this manager, while the dispatch is
  // running. The call must still return, counting a only; b is skipped, and pManager is dangling
  // afterwards.
  EXPECT_EQ(pManager->DispatchCallbacks(TSTPublisher::Closed()), 1);
  EXPECT_EQ(Names(log), std::vector<std::string>({"a"}));
}

TEST(Notifications, MetaclassAndDeliveryMode) {
  EXPECT_STREQ(CATNotification::ClassName(), "CATNotification");
  TSTCallbackNotif* pNotif = new TSTCallbackNotif;
  EXPECT_STREQ(pNotif->IsA(), "TSTCallbackNotif");
  EXPECT_TRUE(pNotif->IsAKindOf("CATBaseUnknown"));
  EXPECT_FALSE(pNotif->IsAKindOf("CATNotification"));  // registered on the CATBaseUnknown metaclass
  EXPECT_EQ(pNotif->GetAutomaticDelete(), 0);
  pNotif->Release();

  CATNotification* pPlain = new CATNotification();
  EXPECT_STREQ(pPlain->IsA(), "CATNotification");
  EXPECT_TRUE(pPlain->IsAKindOf("CATNotification"));
  // The default constructor argument turns automatic deletion on, unlike the 0 above. This object
  // was never dispatched, so the test releases it itself.
  EXPECT_EQ(pPlain->GetAutomaticDelete(), 1);
  pPlain->Release();
}
