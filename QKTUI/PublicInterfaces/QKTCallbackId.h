// The id of one dialog callback, as CATCommand::AddAnalyseNotificationCB returns it; 0: none.
#ifndef QKTCallbackId_h
#define QKTCallbackId_h

#include "CATCallbackManager.h"
#include "CATCollec.h"

class QKTCallbackId {
 public:
  QKTCallbackId() : m_Id(0) {}
  QKTCallbackId(CATCallback iId) : m_Id(iId) {}
  CATCallback GetId() const { return m_Id; }
  int operator==(const QKTCallbackId& iOther) const { return m_Id == iOther.m_Id ? 1 : 0; }
  int operator!=(const QKTCallbackId& iOther) const { return m_Id != iOther.m_Id ? 1 : 0; }

 private:
  CATCallback m_Id;
};

CATLISTV_DECLARE(QKTCallbackId)

#endif
