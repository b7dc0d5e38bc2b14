// Identifiers of the object interfaces of this library, the clipboard formats and the host's
// question whether a command may run on a selection.
#include <map>
#include <memory>
#include <string>

#include "CATCSO.h"
#include "CATFormat.h"
#include "CATICSOFilter.h"
#include "CATICreateInstance.h"
#include "CATICutAndPastable.h"
#include "CATPathElement.h"

const IID IID_CATICSOFilter = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x02, 0x01}};
const IID IID_CATICreateInstance = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x02, 0x02}};
const IID IID_CATICutAndPastable = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x02, 0x03}};
CATImplementInterface(CATICSOFilter, CATBaseUnknown)
CATImplementInterface(CATICreateInstance, CATBaseUnknown)
CATImplementInterface(CATICutAndPastable, CATBaseUnknown)

// ---- Formats ---------------------------------------------------------------------------------

namespace {

std::map<std::string, std::unique_ptr<CATFormat>>& Formats() {
  static std::map<std::string, std::unique_ptr<CATFormat>> s_formats;
  return s_formats;
}

}  // namespace

CATFormat* CATFormat::GetRegisteredFormat(const CATString& iName) {
  if (iName.IsNull()) return nullptr;
  std::unique_ptr<CATFormat>& format = Formats()[iName.StdString()];
  if (!format) format.reset(new CATFormat(iName));  // the constructor is private
  return format.get();
}

CATFormat* CATFormat::FindRegisteredFormat(const CATString& iName) {
  auto it = Formats().find(iName.StdString());
  return it == Formats().end() ? nullptr : it->second.get();
}

void SpecBindNativeFormat(const char* iFormatName) {
  if (!iFormatName || !*iFormatName) return;
  CATFormat::GetRegisteredFormat(iFormatName)->m_native = true;
}

// ---- Commands on a selection -----------------------------------------------------------------

HRESULT CATCSOCommandIsAvailable(const char* iCommandName, CATCSO* iCSO) {
  if (!iCSO) return S_FALSE;
  // Walked by position: the filters walk the set themselves with its cursor.
  for (int i = 0; i < iCSO->GetSize(); ++i) {
    CATBaseUnknown* element = (*iCSO)[i];
    CATPathElement* path = dynamic_cast<CATPathElement*>(element);
    CATBaseUnknown* object = path ? path->CurrentElement() : element;
    if (!object) continue;
    CATICSOFilter_var filter(object);
    if (!filter) continue;
    if (filter->CommandIsAvailable(iCommandName, iCSO) != S_OK) return S_FALSE;
  }
  return S_OK;
}
