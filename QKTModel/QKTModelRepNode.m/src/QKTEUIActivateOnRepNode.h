// UI activation of a rep node (CATIUIActivate on "QKTRepNode"): the PDM workshop and the host's
// select command. Everything else is the adapter's.
#ifndef QKTEUIActivateOnRepNode_h
#define QKTEUIActivateOnRepNode_h

#include "CATExtIUIActivate.h"

class QKTEUIActivateOnRepNode : public CATExtIUIActivate {
  CATDeclareClass

 public:
  QKTEUIActivateOnRepNode();
  ~QKTEUIActivateOnRepNode() override;
  QKTEUIActivateOnRepNode(const QKTEUIActivateOnRepNode&) = delete;
  QKTEUIActivateOnRepNode& operator=(const QKTEUIActivateOnRepNode&) = delete;

  CATString& GetWorkshop() override;
  CATString& GetDefaultCommand() override;

 private:
  CATString m_WorkshopId;
  CATString m_DefaultCommandHeaderId;
};

#endif
