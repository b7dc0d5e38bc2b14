// Commands: the objects that exchange notifications. A command has a father (the command that
// receives what it does not handle) and a name. SendNotification delivers a notification
// synchronously: the receiver analyses it and, when it answers CATNotifTransmitToFather, its
// father does, and so on up the chain until a command handles it or the chain ends.
//
// A command can also analyse notifications through callbacks: AddAnalyseNotificationCB
// registers, on the command that analyses, a method or function for one notification coming
// from one client (the command that sends it). When such a notification passes the command on
// its way up the chain, the command's matching callbacks run, in registration order, and the
// notification goes no further; a command without a matching callback analyses it with
// AnalyseNotification. Each registration has its own id (never 0), which removes it again;
// registrations end when their command or their client is destroyed.
//
// Life of a started command. RequestStatusChange asks the host to activate the command: its
// Activate runs when the current event ends (ProcessEndOfEvent), not inside the caller. A command
// ends with RequestDelayedDestruction: the reference it was created with is released when the
// current event ends, after a pending activation of the same command has run. While an
// activation is pending the host holds a reference of its own, so a command that asks for its
// activation and its end in one breath is still activated first and destroyed after.
#ifndef CATCommand_h
#define CATCommand_h

#include <functional>

#include "CATBaseUnknown.h"
#include "CATCallbackManager.h"
#include "CATString.h"

class CATNotification;
class CATCommand;

// The answer of AnalyseNotification, numbered as the host numbers it: 0 passes the notification
// on to the father, 1 says the command handled it (it goes no further).
enum CATNotifPropagationMode { CATNotifTransmitToFather = 0, CATNotifDontTransmitToFather = 1 };

typedef void* CATCommandClientData;

enum CATStatusChangeRC { CATStatusChangeRCCompleted = 0, CATStatusChangeRCAborted = 1 };
// The message of RequestStatusChange: how the command wants to run (kept, not interpreted).
enum CATCommandMsg {
  CATCommandMsgRequestExclusiveMode = 0,
  CATCommandMsgRequestSharedMode = 1,
  CATCommandMsgRequestUndefinedMode = 2
};
// A callback method: the client that sent the notification, the notification, the data given
// at registration. A derived class's method is passed cast to this type.
typedef void (CATCommand::*CATCommandMethod)(CATCommand* iClient, CATNotification* iNotification,
                                             CATCommandClientData iData);
typedef std::function<void(CATCommand* iClient, CATNotification* iNotification, CATCommandClientData iData)>
    CATCommandFunction;

class CATCommand : public CATBaseUnknown {
  CATDeclareClass
 public:
  explicit CATCommand(CATCommand* iFather = nullptr, const CATString& iName = CATString());
  CATCommand(const CATCommand&) = delete;
  CATCommand& operator=(const CATCommand&) = delete;
  ~CATCommand() override;

  CATCommand* GetFather() const { return m_pFather; }
  void SetFather(CATCommand* iFather) { m_pFather = iFather; }
  const CATString& GetName() const { return m_name; }

  // Delivers the notification to the receiver (null: nothing is delivered). A notification
  // created for automatic deletion is released once delivered; one the sender keeps (such as
  // a notification object reused for every send) stays the sender's.
  void SendNotification(CATCommand* iReceiver, CATNotification* iNotification);
  // What a command does with a notification sent to it or passed up by a child and matched by
  // none of its callbacks; the base command handles nothing and passes everything on.
  virtual CATNotifPropagationMode AnalyseNotification(CATCommand* iFromClient, CATNotification* iNotification);

  // Registers a callback of this command for iNotification sent by iToClient. A null
  // notification matches every notification of the client; a notification object matches
  // itself (the objects a widget hands out are the ones it sends). Returns the id, or 0 (and
  // nothing registered) for a null client or method.
  CATCallback AddAnalyseNotificationCB(CATCommand* iToClient, CATNotification* iNotification, CATCommandMethod iMethod,
                                       CATCommandClientData iData = nullptr);
  CATCallback AddAnalyseNotificationCB(CATCommand* iToClient, CATNotification* iNotification,
                                       CATCommandFunction iFunction, CATCommandClientData iData = nullptr);
  // Removes a callback registered on this command; an unknown id (or one of another command)
  // changes nothing.
  void RemoveAnalyseNotificationCB(CATCallback iCallback);
  // The number of callbacks registered on this command.
  int GetAnalyseNotificationCBCount() const;

  // The host's command protocol; the base does nothing and answers completed.
  virtual CATStatusChangeRC Activate(CATCommand* iFromClient, CATNotification* iEvtDat);
  virtual CATStatusChangeRC Desactivate(CATCommand* iFromClient, CATNotification* iEvtDat);
  virtual CATStatusChangeRC Cancel(CATCommand* iFromClient, CATNotification* iEvtDat);

  // Asks for the command's activation at the end of the current event (once, however often it
  // is asked before then). The message and the target are kept, not interpreted.
  void RequestStatusChange(int iMessage, CATCommand* iTarget = nullptr);
  int IsActivationPending() const;
  // The last message given to RequestStatusChange (-1 before any).
  int GetRequestedStatusMessage() const { return m_requestedMessage; }
  // Releases the command's creation reference at the end of the current event (once, however
  // often it is asked). Dialogs replace it by their own destruction.
  virtual void RequestDelayedDestruction();
  int IsCommandDestructionRequested() const;

  // The end of the current event: pending activations run (in the order asked, ones asked
  // meanwhile included), then the end-of-event tasks that libraries added (dialogs destroyed),
  // then the commands whose destruction was asked go; repeated until nothing is pending.
  // Returns how many activations and destructions it ran.
  static int ProcessEndOfEvent();
  // A task run at each end of event (after the activations); it returns how much it did.
  typedef int (*CATEndOfEventTask)();
  static void AddEndOfEventTask(CATEndOfEventTask iTask);

 private:
  CATCommand* m_pFather;  // not counted
  CATString m_name;
  int m_requestedMessage = -1;
};

#endif
