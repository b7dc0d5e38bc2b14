// The command-header base: subscriptions, the base rule, the factory check.
#include "QKTCmdHdr.h"

#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATFrmLayout.h"
#include "QKTDebugUtil.h"
#include "QKTLoginDialog.h"
#include "QKTLoginNotification.h"
#include "QKTLoginObject.h"

namespace {
const CATString kLibrary("QKTUILib");

// Every living header, subscribed once to the login object for all of them. A header that goes
// while an event runs leaves an empty place, closed up once no event runs.
struct HeaderHub {
  // A header's m_iHubPlace is its index in this list. The two must change together, because Remove
  // finds a header by its place and not by a search.
  std::vector<QKTCmdHdr*> headers;
  int emptyPlaces = 0;
  // A depth and not a flag: when one event sets off another, the places stay put until the
  // outermost Run is done.
  int running = 0;
  bool subscribed = false;

  // The place is read from the size before the push, so it is the index the header is about to
  // get.
  void Add(QKTCmdHdr* ipHeader) {
    Subscribe();
    ipHeader->m_iHubPlace = static_cast<int>(headers.size());
    headers.push_back(ipHeader);
  }
  // A header whose place is out of range or holds another pointer is left alone. A second Remove
  // of the same header finds -1 and does nothing.
  void Remove(QKTCmdHdr* ipHeader) {
    const int place = ipHeader->m_iHubPlace;
    if (place < 0 || place >= static_cast<int>(headers.size()) || headers[place] != ipHeader) return;
    headers[place] = nullptr;
    ipHeader->m_iHubPlace = -1;
    ++emptyPlaces;
    CloseUp();
  }
  void CloseUp() {
    // The list is closed up only when at least half of it is empty, which spreads the cost of
    // moving headers over many removals. With 10 places the fourth removal gives 8 < 10 and
    // returns; the fifth gives 10 < 10, which is false, and the list shrinks to 5.
    if (running || emptyPlaces * 2 < static_cast<int>(headers.size())) return;
    size_t kept = 0;
    for (QKTCmdHdr* pHeader : headers)
      if (pHeader) {
        pHeader->m_iHubPlace = static_cast<int>(kept);
        headers[kept++] = pHeader;
      }
    headers.resize(kept);
    emptyPlaces = 0;
  }
  // Calls iMethod on every header living when the event started.
  void Run(void (QKTCmdHdr::*iMethod)(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback),
           CATCallbackEvent iEvent, void* iPublisher, CATNotification* iNotification, CATSubscriberData iData,
           CATCallback iCallback) {
    ++running;
    // The count is taken once, so a header added by a callback lands behind it and is not called
    // for this event. The loop goes by index because such an Add may move the vector's storage.
    const size_t count = headers.size();
    for (size_t i = 0; i < count; ++i)
      if (QKTCmdHdr* pHeader = headers[i]) (pHeader->*iMethod)(iEvent, iPublisher, iNotification, iData, iCallback);
    --running;
    CloseUp();
  }
  void Subscribe() {
    if (subscribed) return;
    // Set before the login object is fetched, so an Add that happens meanwhile does not subscribe
    // a second time.
    subscribed = true;
    CATCallbackManager* pManager = GetDefaultCallbackManager(QKTLoginDialog::GetLoginObject());
    const struct {
      CATCallbackEvent event;
      void (QKTCmdHdr::*method)(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback);
    } events[] = {{QKTLoginNotification::LoginOK(), &QKTCmdHdr::AccessAllowed},
                  {QKTLoginNotification::LoginFAILED(), &QKTCmdHdr::AccessDenied},
                  {QKTLoginNotification::LoginEXPIRED(), &QKTCmdHdr::AccessExpired}};
    for (const auto& e : events) {
      // The lambda outlives this loop, so it captures its own copy of the method pointer.
      auto method = e.method;
      pManager->AddCallback(this, e.event,
                            [this, method](CATCallbackEvent iEvent, void* iPublisher, CATNotification* iNotification,
                                           CATSubscriberData iData, CATCallback iCallback) {
                              Run(method, iEvent, iPublisher, iNotification, iData, iCallback);
                            });
    }
  }
};

// Made on first use and never deleted, so a header destroyed late in the process can still call
// Remove.
HeaderHub& Hub() {
  static HeaderHub* s_hub = new HeaderHub;  // kept until exit, as the login object it listens to
  return *s_hub;
}

// Lets a copied header share the argument with its original. An original that is not a QKTCmdHdr,
// or is null, gives an empty owner.
std::shared_ptr<void> OwnerOf(CATCommandHeader* ipOriginal) {
  QKTCmdHdr* pOriginal = dynamic_cast<QKTCmdHdr*>(ipOriginal);
  return pOriginal ? pOriginal->GetArgumentOwner() : std::shared_ptr<void>();
}
}  // namespace

// The raw argument is only passed on to the base and m_spArgument does not take it, so its
// lifetime remains the caller's concern.
QKTCmdHdr::QKTCmdHdr(const CATString& iHeaderID, const CATString& iClassName, void* ipArgument)
    : CATCommandHeader(iHeaderID, kLibrary, iClassName, ipArgument, 1) {
  Init();
}

// The base is built before the members, so get() reads the pointer before the move empties
// ispArgument.
QKTCmdHdr::QKTCmdHdr(const CATString& iHeaderID, const CATString& iClassName, std::shared_ptr<void> ispArgument)
    : CATCommandHeader(iHeaderID, kLibrary, iClassName, ispArgument.get(), 1), m_spArgument(std::move(ispArgument)) {
  Init();
}

QKTCmdHdr::QKTCmdHdr(CATCommandHeader* ipOriginal) : CATCommandHeader(ipOriginal), m_spArgument(OwnerOf(ipOriginal)) {
  Init();
}

// Takes only the ID and the class from the original and gives the copy its own argument. The
// base's copying constructor is not used here, as it has no place for another argument. A null
// original gives an empty ID and class.
QKTCmdHdr::QKTCmdHdr(CATCommandHeader* ipOriginal, std::shared_ptr<void> ispArgument)
    : CATCommandHeader(ipOriginal ? ipOriginal->GetID() : CATString(), kLibrary,
                       ipOriginal ? ipOriginal->GetClass() : CATString(), ispArgument.get(), 1),
      m_spArgument(std::move(ispArgument)) {
  Init();
}

QKTCmdHdr::~QKTCmdHdr() {
  if (m_iSubscribed == 1) {
    Hub().Remove(this);
    // The layout we subscribed to, if it is still the process's; a layout that went has
    // released its subscriptions with it.
    if (m_pSubscribedLayout && m_pSubscribedLayout == CATFrmLayout::GetCurrentLayout())
      RemoveSubscriberCallbacks(this, m_pSubscribedLayout);
    m_iSubscribed = 0;
  }
}

// Shared by the constructors. Without a current layout the header gets the login events but no
// window event, and m_pSubscribedLayout is not set here, which the destructor tests for.
void QKTCmdHdr::Init() {
  if (m_iSubscribed != 1) {
    Hub().Add(this);
    if (CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout()) {
      AddCallback(this, pLayout, CATFrmWindow::WINDOW_ACTIVATED(), &QKTCmdHdr::WindowChangedCallBack);
      m_pSubscribedLayout = pLayout;
    }
    m_iSubscribed = 1;
  }
  // During construction the object is still a QKTCmdHdr, so the base rule runs here even if a
  // derived class has its own.
  SetAvailability();
}

// Level 0 is this class's own resource file; deeper levels are passed to the base one lower, so
// level 2 here is level 1 there.
CATString QKTCmdHdr::GetResourceFile(int iLevel) {
  static const CATString s_resource("QKTCmdHdr");
  return iLevel <= 0 ? s_resource : CATCommandHeader::GetResourceFile(iLevel - 1);
}

void QKTCmdHdr::SetAvailability() {
  if (QKTLoginDialog::GetLoginOk())
    BecomeAvailable();
  else
    BecomeUnavailable();
}

// Being logged in is not enough: a header whose command cannot be made stays greyed.
void QKTCmdHdr::BecomeAvailable() {
  if (HasCommandFactory())
    CATCommandHeader::BecomeAvailable();
  else
    CATCommandHeader::BecomeUnavailable();
}

// The event only prompts a new look; the answer comes from the login flag that SetAvailability
// reads.
void QKTCmdHdr::AccessAllowed(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  SetAvailability();
}

void QKTCmdHdr::AccessDenied(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  SetAvailability();
}

void QKTCmdHdr::AccessExpired(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  // The flag must be cleared first, since SetAvailability reads it on the next line. Run calls
  // this for each living header, and repeating the reset changes nothing.
  QKTLoginDialog::SetLoginOk(0);
  SetAvailability();
}

void QKTCmdHdr::WindowChangedCallBack(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  SetAvailability();
}

bool QKTCmdHdr::IsRegistered(const CATString& iHeaderID) { return Find(iHeaderID) != nullptr; }

CATCommandHeader* QKTCmdHdr::Find(const CATString& iHeaderID) {
  CATCommandHeader* pHeader = nullptr;
  return CATAfrGetCommandHeader(iHeaderID, pHeader) ? pHeader : nullptr;
}

// Returns its argument, so a caller can register a header and use it in one expression.
CATCommandHeader* QKTCmdHdr::Keep(CATCommandHeader* ipHeader) {
  CATAfrKeepCommandHeader(ipHeader);
  return ipHeader;
}
