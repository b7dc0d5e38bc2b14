/*
 * Answers both the show and the select question with TRUE, whatever the state of the object it
 * extends. A null output pointer gets E_POINTER and nothing is written.
 */
#include "CATExtISelectShow.h"
#include "CATISelectShow.h"

const IID IID_CATISelectShow = {0x3c0a7e1d, 0x4d41, 0x5456, {0x8a, 0x01, 0x53, 0x45, 0x4c, 0x53, 0x48, 0x01}};
CATImplementInterface(CATISelectShow, CATBaseUnknown)

CATImplementClass(CATExtISelectShow, DataExtension, CATBaseUnknown, CATNull)

CATExtISelectShow::CATExtISelectShow() = default;
CATExtISelectShow::~CATExtISelectShow() = default;

HRESULT CATExtISelectShow::IsShowable(CATBoolean* oShowable) {
  if (!oShowable) return E_POINTER;
  *oShowable = TRUE;
  return S_OK;
}

HRESULT CATExtISelectShow::IsSelectable(CATBoolean* oSelectable) {
  if (!oSelectable) return E_POINTER;
  *oSelectable = TRUE;
  return S_OK;
}
