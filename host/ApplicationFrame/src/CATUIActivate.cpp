// The UI-activation and root-properties interfaces and the UI-activation adapter.
#include "CATExtIUIActivate.h"
#include "CATIRootProperties.h"

const IID IID_CATIUIActivate = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x04, 0x01}};
const IID IID_CATIRootProperties = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x04, 0x02}};

CATImplementInterface(CATIUIActivate, CATBaseUnknown)
CATImplementInterface(CATIRootProperties, CATBaseUnknown)

CATImplementClass(CATExtIUIActivate, Implementation, CATBaseUnknown, CATNull)

CATExtIUIActivate::CATExtIUIActivate() = default;
CATExtIUIActivate::~CATExtIUIActivate() = default;

// The reference is to the adapter's own string, not to a temporary, so a caller that writes
// through it changes what later calls return.
CATString& CATExtIUIActivate::GetWorkshop() { return m_EmptyWorkshop; }
CATString& CATExtIUIActivate::GetDefaultCommand() { return m_EmptyDefaultCommand; }
// Null is the answer for no menu, so callers must test the pointer before using it.
CATCmdContainer* CATExtIUIActivate::GetContextualMenu() { return nullptr; }
// Neither argument is read, so null is accepted for both.
void CATExtIUIActivate::Activate(CATPathElement*, CATFrmEditor*) {}
void CATExtIUIActivate::Deactivate(CATPathElement*, CATFrmEditor*) {}
CATDocument* CATExtIUIActivate::GetDocument() { return nullptr; }
