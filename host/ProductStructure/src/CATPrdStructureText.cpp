#include "CATPrdStructureText.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "CATDocument.h"
#include "CATIAProduct.h"
#include "CATIDocRoots.h"
#include "CATILinkableObject.h"

namespace {

// The work mode a product was switched to, as the line shows it ("" for the default mode).
std::string WorkModeText(const CATBaseUnknown_var& iProduct) {
  switch (CATPrdGetWorkMode(iProduct)) {
    case DESIGN_MODE: return " design";
    case VISUALIZATION_MODE: return " visualization";
    default: return std::string();
  }
}

CATDocument* DocumentOf(const CATIProduct_var& iReference) {
  CATILinkableObject_var linkable(iReference);
  return !!linkable ? linkable->GetDocument() : nullptr;
}

// An embedded component's reference lives in its father's document without being one of the
// document's root products.
bool IsEmbedded(const CATIProduct_var& iReference, CATDocument* iFatherDoc) {
  CATDocument* doc = DocumentOf(iReference);
  if (!doc || doc != iFatherDoc) return false;
  CATIDocRoots_var roots(doc);
  std::unique_ptr<CATListValCATBaseUnknown_var> list(!!roots ? roots->GiveDocRoots() : nullptr);
  return !list || !list->Locate(CATBaseUnknown_var(iReference));
}

// The lines of the instances below iReference. ioPath holds the references on the way down: a
// reference met again there (a structure that contains itself) is marked "(cycle)" and not
// entered.
void AppendChildren(const CATIProduct_var& iReference, int iDepth, std::vector<CATBaseUnknown*>& ioPath,
                    std::string& ioText) {
  ioPath.push_back(iReference.Impl());
  std::unique_ptr<CATListValCATBaseUnknown_var> children(iReference->GetChildren());
  CATDocument* fatherDoc = DocumentOf(iReference);
  for (int i = 1; i <= children->Size(); ++i) {
    CATIProduct_var child((*children)[i]);
    if (!child) continue;
    CATUnicodeString name;
    (void)child->GetPrdInstanceName(name);  // every child is an instance
    std::string line = std::string(2 * iDepth, ' ') + name.StdString() + " [" + child->GetPartNumber().StdString() + "]";
    CATIProduct_var reference = child->GetReferenceProduct();
    if (!reference) {
      line += " not loaded";
    } else {
      CATDocument* doc = DocumentOf(reference);
      line += IsEmbedded(reference, fatherDoc) ? std::string(" embedded")
                                               : " (" + (doc ? doc->DisplayName().StdString() : std::string("?")) + ")";
    }
    int shown = 1;
    if (SUCCEEDED(child->GetShow(&shown)) && !shown) line += " hidden";
    line += WorkModeText(child);
    const bool cycle = !!reference && std::find(ioPath.begin(), ioPath.end(), reference.Impl()) != ioPath.end();
    if (cycle) line += " (cycle)";
    ioText += line + "\n";
    if (!!reference && !cycle) AppendChildren(reference, iDepth + 1, ioPath, ioText);
  }
  ioPath.pop_back();
}

}  // namespace

std::string CATPrdStructureText(const CATIProduct_var& iRoot) {
  if (!iRoot) return std::string();
  CATIProduct_var reference = iRoot->GetReferenceProduct();
  if (!reference) reference = iRoot;
  CATDocument* doc = DocumentOf(reference);
  std::string text = iRoot->GetPartNumber().StdString() + " (" +
                     (doc ? doc->DisplayName().StdString() : std::string("?")) + ")" + WorkModeText(iRoot) + "\n";
  std::vector<CATBaseUnknown*> path;
  AppendChildren(reference, 1, path, text);
  return text;
}
