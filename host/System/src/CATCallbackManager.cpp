#include "CATCallbackManager.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Subscription ids are unique in the process, so an id kept after its manager ended never
// names a subscription of another manager.
CATCallback NextCallbackId() {
  static CATCallback s_LastId = 0;
  return ++s_LastId;
}

std::map<const void*, std::unique_ptr<CATCallbackManager>>& DefaultManagers() {
  // Never destroyed: publishers held by other libraries' statics (the layout's windows) still
  // look up their managers while the process exits, after this library's statics would be gone.
  static auto* s_pManagers = new std::map<const void*, std::unique_ptr<CATCallbackManager>>;
  return *s_pManagers;
}

}  // namespace

CATCallbackManager::CATCallbackManager(void* iPublisher)
    : m_pPublisher(iPublisher), m_pAlive(std::make_shared<bool>(true)) {}

CATCallbackManager::~CATCallbackManager() { *m_pAlive = false; }

CATCallback CATCallbackManager::AddCallback(const void* iSubscriberKey, CATCallbackEvent iEvent,
                                            CATCallbackFunction iFunction, CATSubscriberData iData) {
  if (!iEvent || !*iEvent || !iFunction) return 0;
  const CATCallback id = NextCallbackId();
  m_Subscriptions.emplace(id, Subscription{iSubscriberKey, iEvent, std::move(iFunction), iData});
  return id;
}

int CATCallbackManager::RemoveCallback(CATCallback iCallback) {
  return m_Subscriptions.erase(iCallback) ? 1 : 0;
}

int CATCallbackManager::RemoveSubscriberCallbacks(const void* iSubscriberKey, CATCallbackEvent iEvent) {
  int removed = 0;
  for (auto it = m_Subscriptions.begin(); it != m_Subscriptions.end();) {
    if (it->second.subscriber == iSubscriberKey && (!iEvent || it->second.event == iEvent)) {
      it = m_Subscriptions.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

int CATCallbackManager::DispatchCallbacks(CATCallbackEvent iEvent, CATNotification* iNotification,
                                          void* iPublisher) {
  if (!iEvent) return 0;
  // The subscriptions of the event as they are now; each is looked up again before its call,
  // so that one removed by an earlier callback is skipped.
  std::vector<CATCallback> ids;
  for (const auto& entry : m_Subscriptions)
    if (entry.second.event == iEvent) ids.push_back(entry.first);

  void* pPublisher = iPublisher ? iPublisher : m_pPublisher;
  std::shared_ptr<bool> pAlive = m_pAlive;
  int called = 0;
  for (CATCallback id : ids) {
    auto it = m_Subscriptions.find(id);
    if (it == m_Subscriptions.end()) continue;
    // The callback may remove its own subscription: call a copy of the function.
    CATCallbackFunction function = it->second.function;
    CATSubscriberData data = it->second.data;
    ++called;
    function(iEvent, pPublisher, iNotification, data, id);
    if (!*pAlive) break;  // a callback released this manager
  }
  return called;
}

int CATCallbackManager::GetCallbackCount(CATCallbackEvent iEvent) const {
  if (!iEvent) return static_cast<int>(m_Subscriptions.size());
  int count = 0;
  for (const auto& entry : m_Subscriptions)
    if (entry.second.event == iEvent) ++count;
  return count;
}

CATCallbackManager* CATGetDefaultCallbackManager(const void* iPublisherKey, void* iPublisher) {
  if (!iPublisherKey) return nullptr;
  std::unique_ptr<CATCallbackManager>& pManager = DefaultManagers()[iPublisherKey];
  if (!pManager) pManager = std::make_unique<CATCallbackManager>(iPublisher);
  return pManager.get();
}

CATCallbackManager* CATFindDefaultCallbackManager(const void* iPublisherKey) {
  auto it = DefaultManagers().find(iPublisherKey);
  return it == DefaultManagers().end() ? nullptr : it->second.get();
}

void CATReleaseDefaultCallbackManagerOf(const void* iPublisherKey) {
  auto it = DefaultManagers().find(iPublisherKey);
  if (it == DefaultManagers().end()) return;
  // Take the manager out of the map before it ends, so that callbacks of its destruction
  // cannot reach it through the map.
  std::unique_ptr<CATCallbackManager> pManager = std::move(it->second);
  DefaultManagers().erase(it);
}
