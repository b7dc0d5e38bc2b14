// The visualization properties and model events of objects: the interfaces, their adapters and
// the visualization-properties notification.
#include "CATExtIModelEvents.h"
#include "CATExtIVisProperties.h"
#include "CATIVisProperties.h"
#include "CATModify.h"
#include "CATPathElement.h"
#include "CATVisManager.h"

const IID IID_CATIVisProperties = {0x3c0a7e1d, 0x4d41, 0x5456, {0x8a, 0x01, 0x56, 0x49, 0x53, 0x50, 0x52, 0x01}};
CATImplementInterface(CATIVisProperties, CATBaseUnknown)

// ---- Visualization properties ----------------------------------------------------------------

CATImplementClass(CATExtIVisProperties, DataExtension, CATBaseUnknown, CATNull)

CATExtIVisProperties::CATExtIVisProperties() = default;
CATExtIVisProperties::~CATExtIVisProperties() = default;

// Only the show state of the object as a whole is kept; any other property or geometry type gets
// E_FAIL and leaves oValues untouched.
HRESULT CATExtIVisProperties::GetPropertiesAtt(CATVisPropertiesValues& oValues, CATVisPropertyType iPropertyType,
                                               CATVisGeomType iGeomType, int, int) {
  if (iPropertyType != CATVPShow || iGeomType != CATVPGlobalType) return E_FAIL;
  CATShowAttribut show = CATShowAttr;
  const HRESULT hr = GetShow(show);
  if (FAILED(hr)) return hr;
  return oValues.SetShowAttr(show);
}

// Accepts the same single combination as GetPropertiesAtt. SetShow checks the value, so a rejected
// one leaves the stored state unchanged.
HRESULT CATExtIVisProperties::SetPropertiesAtt(CATVisPropertiesValues& iValues, CATVisPropertyType iPropertyType,
                                               CATVisGeomType iGeomType, int, int) {
  if (iPropertyType != CATVPShow || iGeomType != CATVPGlobalType) return E_FAIL;
  CATShowAttribut show = CATShowAttr;
  (void)iValues.GetShowAttr(show);  // always answers
  return SetShow(show);
}

HRESULT CATExtIVisProperties::IsGeomTypeDefined(CATVisGeomType& iGeomType) {
  // S_FALSE is a success code too, so callers must compare with S_OK; SUCCEEDED would hold for
  // both answers.
  return iGeomType == CATVPGlobalType ? S_OK : S_FALSE;
}

HRESULT CATExtIVisProperties::GetShow(CATShowAttribut& oShow) {
  oShow = m_show;
  return S_OK;
}

HRESULT CATExtIVisProperties::SetShow(CATShowAttribut iShow) {
  // An enum can carry a cast integer, so values other than the two states are refused before
  // m_show changes.
  if (iShow != CATShowAttr && iShow != CATNoShowAttr) return E_INVALIDARG;
  m_show = iShow;
  return S_OK;
}

// ---- Model events ----------------------------------------------------------------------------

CATImplementClass(CATExtIModelEvents, DataExtension, CATBaseUnknown, CATNull)

CATExtIModelEvents::CATExtIModelEvents() = default;
CATExtIModelEvents::~CATExtIModelEvents() = default;

void CATExtIModelEvents::Dispatch(CATModelNotification& iNotification) {
  ++m_dispatched;
  // Drops the cached representation of the object. The call creates the manager if there is none
  // yet; for an object without an entry it only raises the modify count.
  CATVisManager::GetVisManager()->ObjectModified(iNotification.GetObject());
}

CATModifyVisProperties::CATModifyVisProperties(CATBaseUnknown* iObject, CATPathElement* iPath, CATVisGeomType iGeomType,
                                               CATVisPropertyType iPropertyType, const CATVisPropertiesValues& iValues)
    : CATModelNotification(iObject, CATBaseUnknown::ClassId(), 1),
      m_path(iPath),
      m_geomType(iGeomType),
      m_propertyType(iPropertyType),
      m_values(iValues) {
  // The path may be null; otherwise the notification holds a reference until its destructor, as
  // the base class does for the object.
  if (m_path) m_path->AddRef();
}

CATModifyVisProperties::~CATModifyVisProperties() {
  if (m_path) m_path->Release();
}
