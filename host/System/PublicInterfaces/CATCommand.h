// Commands: the objects that exchange notifications. A command has a father (the command that
// receives what it does not handle) and a name. SendNotification delivers a notification
// synchronously: the receiver analyses it and, when it answers CATNotifTransmitToFather, its
// father does, and so on up the chain until a command handles it or the chain ends.
#ifndef CATCommand_h
#define CATCommand_h

#include "CATBaseUnknown.h"
#include "CATString.h"

class CATNotification;

enum CATNotifPropagationMode { CATNotifDontTransmitToFather = 0, CATNotifTransmitToFather = 1 };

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
  // What a command does with a notification sent to it or passed up by a child; the base
  // command handles nothing and passes everything on to its father.
  virtual CATNotifPropagationMode AnalyseNotification(CATCommand* iFromClient, CATNotification* iNotification);

 private:
  CATCommand* m_pFather;  // not counted
  CATString m_name;
};

#endif
