// The values of an object's visualization properties, read and written through
// CATIVisProperties. The headless host keeps the show attribute (the rest of a viewer's
// properties have nothing to show here).
#ifndef CATVisPropertiesValues_h
#define CATVisPropertiesValues_h

#include "CATDataType.h"

// Shown or hidden.
enum CATShowAttribut { CATShowAttr = 0, CATNoShowAttr = 1 };

// Which property a call reads or writes.
enum CATVisPropertyType {
  CATVPColor = 0,
  CATVPOpacity = 1,
  CATVPSymbol = 2,
  CATVPLineType = 3,
  CATVPWidth = 4,
  CATVPInheritance = 5,
  CATVPLayer = 6,
  CATVPShow = 7,
  CATVPPick = 8
};

// Which geometry of the object: CATVPGlobalType is the object as a whole.
enum CATVisGeomType { CATVPGlobalType = 0, CATVPMesh = 1, CATVPEdge = 2, CATVPLine = 3, CATVPPoint = 4 };

class CATVisPropertiesValues {
 public:
  HRESULT GetShowAttr(CATShowAttribut& oShow) const {
    oShow = m_show;
    return S_OK;
  }
  HRESULT SetShowAttr(CATShowAttribut iShow) {
    if (iShow != CATShowAttr && iShow != CATNoShowAttr) return E_INVALIDARG;
    m_show = iShow;
    return S_OK;
  }

 private:
  CATShowAttribut m_show = CATShowAttr;
};

#endif
