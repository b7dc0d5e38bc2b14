// The adapter for CATIVisProperties: a data extension derived from it keeps the object's show
// state (shown when made) for the object as a whole; other property or geometry types are E_FAIL.
// A derived extension that keeps the show state elsewhere overrides GetShow and SetShow.
#ifndef CATExtIVisProperties_h
#define CATExtIVisProperties_h

#include "CATIVisProperties.h"

class CATExtIVisProperties : public CATIVisProperties {
  CATDeclareClass
 public:
  CATExtIVisProperties();
  ~CATExtIVisProperties() override;

  HRESULT GetPropertiesAtt(CATVisPropertiesValues& oValues, CATVisPropertyType iPropertyType,
                           CATVisGeomType iGeomType = CATVPGlobalType, int iInheritance = 0, int iLevel = 0) override;
  HRESULT SetPropertiesAtt(CATVisPropertiesValues& iValues, CATVisPropertyType iPropertyType,
                           CATVisGeomType iGeomType = CATVPGlobalType, int iInheritance = 0, int iLevel = 0) override;
  // Only the object as a whole.
  HRESULT IsGeomTypeDefined(CATVisGeomType& iGeomType) override;

 protected:
  // Where the show state lives: here, by default.
  virtual HRESULT GetShow(CATShowAttribut& oShow);
  virtual HRESULT SetShow(CATShowAttribut iShow);

 private:
  CATShowAttribut m_show = CATShowAttr;
};

#endif
