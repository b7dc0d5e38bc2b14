// Callbacks: subscribers register functions for named events of a publisher; the publisher
// dispatches an event and every function registered for it is called.
//
// An event is identified by its text: a subscription matches a dispatch when both texts are
// equal, whatever pointers carry them. Classes declare their events with CATDeclareCBEvent
// (a static member returning the text "Class::Event").
//
// Dispatch is synchronous on the calling thread: the callbacks of the event run in the order
// of their registration before DispatchCallbacks returns. A callback may remove its own or any
// other subscription, add new ones, dispatch again or release the manager: a subscription
// removed during a dispatch is not called afterwards, one added during a dispatch is first
// called by the next dispatch, and a released manager ends the dispatch after the running
// callback.
//
// Every publisher object can have one default manager (GetDefaultCallbackManager), created on
// the first request; a publisher releases it in its destructor (CATReleaseDefaultCallbackManager)
// so that a later object at the same address starts without subscriptions. Subscribers and
// publishers are identified by the address of their complete object.
#ifndef CATCallbackManager_h
#define CATCallbackManager_h

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

class CATNotification;

typedef const char* CATCallbackEvent;
typedef void* CATSubscriberData;
typedef long CATCallback;  // identity of one subscription; 0: none

#define CATDeclareCBEvent(Event) static CATCallbackEvent Event();
#define CATImplementCBEvent(Class, Event) \
  CATCallbackEvent Class::Event() { return #Class "::" #Event; }

// The identity of an object for subscriptions: the address of its complete object.
template <class T>
const void* CATCallbackObjectKey(const T* iObject) {
  if constexpr (std::is_polymorphic<T>::value) {
    return iObject ? dynamic_cast<const void*>(iObject) : nullptr;
  } else {
    return iObject;
  }
}

class CATCallbackManager {
 public:
  // What a callback receives: the event, the publisher, the notification (may be null), the
  // subscriber's data given at registration, and the subscription.
  typedef std::function<void(CATCallbackEvent iEvent, void* iPublisher, CATNotification* iNotification,
                             CATSubscriberData iData, CATCallback iCallback)>
      CATCallbackFunction;

  // iPublisher: what the callbacks receive as publisher unless a dispatch names another.
  explicit CATCallbackManager(void* iPublisher = nullptr);
  CATCallbackManager(const CATCallbackManager&) = delete;
  CATCallbackManager& operator=(const CATCallbackManager&) = delete;
  ~CATCallbackManager();

  // Registers iFunction for the event on behalf of the subscriber (used to remove its
  // subscriptions together). 0, and nothing registered, for a null or empty event or an empty
  // function.
  CATCallback AddCallback(const void* iSubscriberKey, CATCallbackEvent iEvent, CATCallbackFunction iFunction,
                          CATSubscriberData iData = nullptr);
  // Registers a member function of the subscriber.
  template <class S>
  CATCallback AddCallback(S* iSubscriber, CATCallbackEvent iEvent,
                          void (S::*iMethod)(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback),
                          CATSubscriberData iData = nullptr) {
    if (!iSubscriber || !iMethod) return 0;
    return AddCallback(CATCallbackObjectKey(iSubscriber), iEvent,
                       [iSubscriber, iMethod](CATCallbackEvent e, void* p, CATNotification* n, CATSubscriberData d,
                                              CATCallback c) { (iSubscriber->*iMethod)(e, p, n, d, c); },
                       iData);
  }

  // Removes one subscription; 1 when it existed, else 0.
  int RemoveCallback(CATCallback iCallback);
  // Removes the subscriber's subscriptions (to every event when iEvent is null); how many.
  int RemoveSubscriberCallbacks(const void* iSubscriberKey, CATCallbackEvent iEvent = nullptr);
  template <class S>
  int RemoveSubscriberCallbacks(const S* iSubscriber, CATCallbackEvent iEvent = nullptr) {
    return RemoveSubscriberCallbacks(CATCallbackObjectKey(iSubscriber), iEvent);
  }

  // Calls every callback registered for the event, in registration order; the callbacks receive
  // iPublisher, or the manager's publisher when it is null. Returns how many were called.
  int DispatchCallbacks(CATCallbackEvent iEvent, CATNotification* iNotification = nullptr,
                        void* iPublisher = nullptr);

  // The number of subscriptions to the event (to any event when iEvent is null).
  int GetCallbackCount(CATCallbackEvent iEvent = nullptr) const;

 private:
  struct Subscription {
    const void* subscriber;
    std::string event;
    CATCallbackFunction function;
    CATSubscriberData data;
  };
  void* m_pPublisher;
  std::map<CATCallback, Subscription> m_Subscriptions;  // ids grow: the map keeps registration order
  std::shared_ptr<bool> m_pAlive;                       // false once the manager is destroyed
};

// ---- Default managers of publisher objects --------------------------------------------------

// The publisher's manager, created on the first request; null for a null publisher.
CATCallbackManager* CATGetDefaultCallbackManager(const void* iPublisherKey, void* iPublisher);
template <class P>
CATCallbackManager* GetDefaultCallbackManager(P* iPublisher) {
  return CATGetDefaultCallbackManager(CATCallbackObjectKey(iPublisher),
                                      const_cast<void*>(static_cast<const void*>(iPublisher)));
}
// The publisher's manager when it has one, else null (nothing is created).
CATCallbackManager* CATFindDefaultCallbackManager(const void* iPublisherKey);
// Destroys the publisher's manager with its subscriptions (publishers call it when they end).
void CATReleaseDefaultCallbackManagerOf(const void* iPublisherKey);
template <class P>
void CATReleaseDefaultCallbackManager(P* iPublisher) {
  CATReleaseDefaultCallbackManagerOf(CATCallbackObjectKey(iPublisher));
}

// Subscribes a member function of the subscriber to the publisher's event; 0, and nothing
// registered, for a null publisher or subscriber.
template <class S, class P>
CATCallback AddCallback(S* iSubscriber, P* iPublisher, CATCallbackEvent iEvent,
                        void (S::*iMethod)(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback),
                        CATSubscriberData iData = nullptr) {
  if (!iPublisher) return 0;
  return GetDefaultCallbackManager(iPublisher)->AddCallback(iSubscriber, iEvent, iMethod, iData);
}
// Removes every subscription of the subscriber on the publisher; how many.
template <class S, class P>
int RemoveSubscriberCallbacks(const S* iSubscriber, P* iPublisher) {
  CATCallbackManager* pManager = CATFindDefaultCallbackManager(CATCallbackObjectKey(iPublisher));
  return pManager ? pManager->RemoveSubscriberCallbacks(iSubscriber) : 0;
}
// Removes one subscription on the publisher; 1 when it existed.
template <class P>
int RemoveCallback(P* iPublisher, CATCallback iCallback) {
  CATCallbackManager* pManager = CATFindDefaultCallbackManager(CATCallbackObjectKey(iPublisher));
  return pManager ? pManager->RemoveCallback(iCallback) : 0;
}

#endif
