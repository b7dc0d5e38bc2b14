// Model notifications: an object tells its views that it changed.
#ifndef CATModify_h
#define CATModify_h

#include "CATBaseUnknown.h"
#include "CATVisPropertiesValues.h"

class CATPathElement;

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

// The visualization properties of the object changed: the object's path in the editor that shows
// it, the geometry and property type and the new values.
class CATModifyVisProperties : public CATModelNotification {
 public:
  CATModifyVisProperties(CATBaseUnknown* iObject, CATPathElement* iPath, CATVisGeomType iGeomType,
                         CATVisPropertyType iPropertyType, const CATVisPropertiesValues& iValues);
  ~CATModifyVisProperties() override;
  // The path (borrowed; the notification holds a reference while it lives), null when none.
  CATPathElement* GetPathElement() const { return m_path; }
  CATVisGeomType GetGeomType() const { return m_geomType; }
  CATVisPropertyType GetPropertyType() const { return m_propertyType; }
  const CATVisPropertiesValues& GetValues() const { return m_values; }

 private:
  CATPathElement* m_path;
  CATVisGeomType m_geomType;
  CATVisPropertyType m_propertyType;
  CATVisPropertiesValues m_values;
};

#endif
