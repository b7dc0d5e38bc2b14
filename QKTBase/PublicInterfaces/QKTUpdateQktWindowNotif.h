// The request to a PDM window to update itself, recreating its root nodes when asked; the PDM
// frame window recognises it by its notification name.
#ifndef QKTUpdateQktWindowNotif_h
#define QKTUpdateQktWindowNotif_h

#include "CATNotification.h"
#include "CATUnicodeString.h"

class QKTUpdateQktWindowNotif : public CATNotification {
  CATDeclareClass
 public:
  QKTUpdateQktWindowNotif();
  ~QKTUpdateQktWindowNotif() override;

  void SetRecreateRootNodes(CATBoolean ibRecreateRootNodes) { m_bRecreateRootNodes = ibRecreateRootNodes; }
  CATBoolean RecreateRootNodes() const { return m_bRecreateRootNodes; }
  // "QKTUpdateQktWindowNotif".
  CATUnicodeString GetNotificationName() override;

 private:
  CATBoolean m_bRecreateRootNodes;
};

#endif
