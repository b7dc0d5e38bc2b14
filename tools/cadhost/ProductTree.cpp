// cadhost --tree FILE: opens a stand-in product (or part) file with the documents it names and
// prints its product structure, one product per line, two blanks of indent per level:
//   ASM (Asm.CATProduct)
//     Bolt.1 [BOLT] (Bolt.CATPart)
//     Comp.1 [COMP] embedded
//     Gone.1 [GONE] (Gone.CATPart) not loaded
// An instance shows its name, its part number, the file of its reference and its state
// ("hidden", "embedded", "not loaded").
#include "ProductTree.h"

#include <cstdio>
#include <memory>
#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIDocRoots.h"
#include "CATILinkableObject.h"
#include "CATIProduct.h"
#include "CATSession.h"

namespace {

std::string DocumentOf(const CATIProduct_var& iReference) {
  CATILinkableObject_var linkable(iReference);
  CATDocument* doc = !!linkable ? linkable->GetDocument() : nullptr;
  return doc ? doc->DisplayName().StdString() : std::string();
}

void PrintChildren(const CATIProduct_var& iReference, int iDepth) {
  if (iDepth > 64) {
    std::printf("%*s...\n", 2 * iDepth, "");  // a structure that contains itself
    return;
  }
  std::unique_ptr<CATListValCATBaseUnknown_var> children(iReference->GetChildren());
  const std::string fatherDoc = DocumentOf(iReference);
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
      const std::string doc = DocumentOf(reference);
      line += doc == fatherDoc ? " embedded" : " (" + doc + ")";
    }
    int shown = 1;
    if (SUCCEEDED(child->GetShow(&shown)) && !shown) line += " hidden";
    std::printf("%s\n", line.c_str());
    if (!!reference) PrintChildren(reference, iDepth + 1);
  }
}

}  // namespace

int PrintProductTree(const char* iFile) {
  CATDocument* doc = nullptr;
  HRESULT hr = CATDocumentServices::OpenDocument(iFile, doc, TRUE);
  if (FAILED(hr)) {
    CATError* error = CATError::CATGetLastError(hr);
    std::printf("The file could not be opened: %s\n", error ? error->GetNLSMessage().ConvertToChar() : iFile);
    return 1;
  }
  CATIDocRoots_var roots(doc);
  std::unique_ptr<CATListValCATBaseUnknown_var> list(!!roots ? roots->GiveDocRoots() : nullptr);
  CATIProduct_var root = list && list->Size() ? CATIProduct_var((*list)[1]) : CATIProduct_var();
  if (!root) {
    std::printf("%s holds no product structure\n", doc->DisplayName().ConvertToChar());
    (void)Delete_Session("cadhost");  // always succeeds
    return 1;
  }
  std::printf("%s (%s)\n", root->GetPartNumber().ConvertToChar(), doc->DisplayName().ConvertToChar());
  PrintChildren(root, 1);
  (void)Delete_Session("cadhost");  // always succeeds
  return 0;
}
