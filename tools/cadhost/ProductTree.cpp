// cadhost --tree FILE: opens a stand-in product (or part) file with the documents it names and
// prints its product structure, one product per line, two blanks of indent per level:
//   ASM (Asm.CATProduct)
//     Bolt.1 [BOLT] (Bolt.CATPart)
//     Comp.1 [COMP] embedded
//     Gone.1 [GONE] (Gone.CATPart) not loaded
// An instance shows its name, its part number, the file of its reference and its state
// ("hidden", "embedded", "not loaded", "(cycle)" for a structure that contains itself).
#include "ProductTree.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIDocRoots.h"
#include "CATILinkableObject.h"
#include "CATIProduct.h"
#include "CATSession.h"

namespace {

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

// Prints the instances below iReference. ioPath holds the references being printed on the way
// down: a reference met again there (a structure that contains itself) is marked "(cycle)"
// and not entered.
void PrintChildren(const CATIProduct_var& iReference, int iDepth, std::vector<CATBaseUnknown*>& ioPath) {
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
    const bool cycle = !!reference && std::find(ioPath.begin(), ioPath.end(), reference.Impl()) != ioPath.end();
    if (cycle) line += " (cycle)";
    std::printf("%s\n", line.c_str());
    if (!!reference && !cycle) PrintChildren(reference, iDepth + 1, ioPath);
  }
  ioPath.pop_back();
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
  std::vector<CATBaseUnknown*> path;
  PrintChildren(root, 1, path);
  (void)Delete_Session("cadhost");  // always succeeds
  return 0;
}
