// The visualization properties of an object: read and written one property type at a time, for
// a geometry type of the object (CATVPGlobalType: the object as a whole). The show attribute
// (CATVPShow) is the object's show state: hidden objects are not shown in the viewers.
#ifndef CATIVisProperties_h
#define CATIVisProperties_h

#include "CATBaseUnknown.h"
#include "CATVisPropertiesValues.h"

CATDeclareHandler(CATIVisProperties, CATBaseUnknown)

class CATIVisProperties : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // iInheritance and iLevel are the host's inheritance mode and level (kept 0 by every caller
  // here). A property type the object does not keep is E_FAIL.
  virtual HRESULT GetPropertiesAtt(CATVisPropertiesValues& oValues, CATVisPropertyType iPropertyType,
                                   CATVisGeomType iGeomType = CATVPGlobalType, int iInheritance = 0, int iLevel = 0) = 0;
  virtual HRESULT SetPropertiesAtt(CATVisPropertiesValues& iValues, CATVisPropertyType iPropertyType,
                                   CATVisGeomType iGeomType = CATVPGlobalType, int iInheritance = 0, int iLevel = 0) = 0;
  // Whether the object has geometry of that type (S_OK) or not (S_FALSE).
  virtual HRESULT IsGeomTypeDefined(CATVisGeomType& iGeomType) = 0;
};

#endif
