// The base of the add-in's command headers. A header names the command it starts (its class,
// in library "QKTUILib", with the argument its creator gives) and keeps its availability up to
// date: it re-applies its rule (SetAvailability; the base rule: available while logged in) when
// it is made or cloned, on each login event of the login object (LoginOK, LoginFAILED,
// LoginEXPIRED), when a window of the layout it subscribed to is activated, and when a command
// asks for it by id (UpdateAvailability). A header whose command class has no factory is
// unavailable whatever its rule says, so headers of commands not built yet stay greyed.
//
// The login events reach the headers through one subscription of all headers together on the
// login object, which calls every living header in turn, so an event costs the same per header
// however many headers there are.
//
// Arguments: a header may own its argument (a shared owner that its clones share, so the
// argument lives as long as the last header that hands it to commands).
//
// The add-ins and the workshop create a header only when no header of its id is registered
// (CreateOnce): a second build of a workbench reuses the headers, their arguments and ids.
#ifndef QKTCmdHdr_h
#define QKTCmdHdr_h

#include <memory>

#include "CATCallbackManager.h"
#include "CATCommandHeader.h"

class CATFrmLayout;
class CATNotification;

class QKTCmdHdr : public CATCommandHeader {
 public:
  QKTCmdHdr(const CATString& iHeaderID, const CATString& iClassName, void* ipArgument = nullptr);
  // A header that owns its argument (shared with its clones).
  QKTCmdHdr(const CATString& iHeaderID, const CATString& iClassName, std::shared_ptr<void> ispArgument);
  ~QKTCmdHdr() override;

  // "QKTCmdHdr" at level 0 or below, the host header's answer one level down above.
  CATString GetResourceFile(int iLevel) override;
  // The framework tag every header answers.
  virtual CATString GetFrameworkTag() const { return "External"; }
  // The class name of the concrete header.
  virtual const char* GetHeaderClassName() const { return "QKTCmdHdr"; }
  // The availability rule; the base rule: available exactly while logged in.
  virtual void SetAvailability();

  // Subscribes once (login events, window activation of the current layout) and applies the rule.
  void Init();
  void UpdateAvailability() { SetAvailability(); }
  // Available only when the command class has a factory.
  void BecomeAvailable() override;

  void AccessAllowed(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback);
  void AccessDenied(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback);
  void AccessExpired(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback);
  void WindowChangedCallBack(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback);

  // Whether a header of that id is registered.
  static bool IsRegistered(const CATString& iHeaderID);
  // Hands a new header to the host, which keeps it; returns it.
  static CATCommandHeader* Keep(CATCommandHeader* ipHeader);
  // Creates (new T(iHeaderID, more...)) and keeps a header only when none of that id is
  // registered; the argument factory runs only then. Returns the header of that id.
  template <class T, class... More>
  static CATCommandHeader* CreateOnce(const char* iHeaderID, More&&... iMore) {
    if (IsRegistered(iHeaderID)) return Find(iHeaderID);
    return Keep(new T(iHeaderID, std::forward<More>(iMore)...));
  }
  static CATCommandHeader* Find(const CATString& iHeaderID);

  const std::shared_ptr<void>& GetArgumentOwner() const { return m_spArgument; }
  // Used by the subscription of all headers: this header's place among them.
  int m_iHubPlace = -1;

 protected:
  // The copy a Clone builds (same id, command, argument and argument owner).
  explicit QKTCmdHdr(CATCommandHeader* ipOriginal);
  // A copy with an argument of its own (an expand header's clone).
  QKTCmdHdr(CATCommandHeader* ipOriginal, std::shared_ptr<void> ispArgument);

 private:
  int m_iSubscribed = 0;
  CATFrmLayout* m_pSubscribedLayout = nullptr;  // the layout whose window activation we follow
  std::shared_ptr<void> m_spArgument;
};

#endif
