/*
 * Tells the host whether a command may run on the current selection and which objects it may work
 * on. Both questions walk the CATCSO with its own cursor and use SelectedObject to reduce each
 * selected path to the object at its end. The filter keeps no state between calls; each answer
 * comes from the arguments alone.
 */
#include "QKTECSOFilterOnRepNode.h"

#include <cstring>

#include "CATCSO.h"
#include "CATPathElement.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

namespace {

// The last object of a selected path; null for an element that is no path or an empty path.
CATBaseUnknown* SelectedObject(CATBaseUnknown* ipElement, bool* pbIsPath) {
  // The cast yields null for a null element or another class, and the size is tested before
  // CurrentElement is asked. The flag lets a caller tell an element that is no usable path from a
  // path whose last object is null.
  CATPathElement* pPath = dynamic_cast<CATPathElement*>(ipElement);
  *pbIsPath = (pPath != nullptr && pPath->GetSize() > 0);
  return *pbIsPath ? pPath->CurrentElement() : nullptr;
}

}  // namespace

QKTECSOFilterOnRepNode::QKTECSOFilterOnRepNode() {
  QKTDebugUtil debug("QKTECSOFilterOnRepNode::QKTECSOFilterOnRepNode", 0);
}

QKTECSOFilterOnRepNode::~QKTECSOFilterOnRepNode() {
  QKTDebugUtil debug("QKTECSOFilterOnRepNode::~QKTECSOFilterOnRepNode", 0);
}

HRESULT QKTECSOFilterOnRepNode::AvailableElements(const char* /*iCommandName*/, CATCSO* iCSO,
                                                  CATListValCATBaseUnknown_var** oppAvailable) {
  QKTDebugUtil debug("QKTECSOFilterOnRepNode::AvailableElements", 0);
  // The caller must supply the list; when the list or the selection is absent, the answer is still
  // S_OK and nothing is appended.
  if (oppAvailable == nullptr || *oppAvailable == nullptr || iCSO == nullptr) return S_OK;
  // Rewinds the cursor held by the selection itself; without this the walk would start wherever an
  // earlier one stopped.
  iCSO->InitElementList();
  for (CATBaseUnknown* pElement = iCSO->NextElement(); pElement != nullptr; pElement = iCSO->NextElement()) {
    bool bIsPath = false;
    CATBaseUnknown* pObject = SelectedObject(pElement, &bIsPath);
    // Objects are added behind whatever the list already holds, and elements that are no path are
    // passed over.
    if (pObject != nullptr) (*oppAvailable)->Append(CATBaseUnknown_var(pObject));
  }
  return S_OK;
}

HRESULT QKTECSOFilterOnRepNode::CommandIsAvailable(const char* iCommandName, CATCSO* iCSO) {
  QKTDebugUtil debug("QKTECSOFilterOnRepNode::CommandIsAvailable", 0);
  // S_FALSE is a success code, so a caller has to compare with S_OK; SUCCEEDED would take a
  // refusal for a yes.
  if (iCSO == nullptr) return S_FALSE;
  if (iCommandName != nullptr &&
      (std::strcmp(iCommandName, "Cut") == 0 || std::strcmp(iCommandName, "PasteSpecial") == 0 ||
       std::strcmp(iCommandName, "Link") == 0))
    return S_FALSE;
  iCSO->InitElementList();
  for (CATBaseUnknown* pElement = iCSO->NextElement(); pElement != nullptr; pElement = iCSO->NextElement()) {
    bool bIsPath = false;
    CATBaseUnknown* pBaseUnknownOnCurrentRepNode = SelectedObject(pElement, &bIsPath);
    if (bIsPath) QKT_ASSERT(pBaseUnknownOnCurrentRepNode != NULL);
  }
  return S_OK;
}
