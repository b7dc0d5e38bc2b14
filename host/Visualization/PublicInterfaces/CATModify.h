// Model notifications: an object tells its views that it changed.
#ifndef CATModify_h
#define CATModify_h

#include "CATBaseUnknown.h"

class CATModelNotification {
 public:
  CATModelNotification(CATBaseUnknown* iObject, const GUID& iClassId, int iType);
  CATModelNotification(const CATModelNotification&) = delete;
  CATModelNotification& operator=(const CATModelNotification&) = delete;
  virtual ~CATModelNotification();
  // The object (borrowed; the notification holds a reference while it lives).
  CATBaseUnknown* GetObject() const { return m_object; }
  const GUID& GetClassId() const { return m_classId; }
  int GetType() const { return m_type; }

 private:
  CATBaseUnknown* m_object;
  GUID m_classId;
  int m_type;
};

// The object's model changed.
class CATModify : public CATModelNotification {
 public:
  using CATModelNotification::CATModelNotification;
};

#endif
