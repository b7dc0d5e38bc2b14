// cadhost --tree FILE: opens a stand-in product (or part) file with the documents it names and
// prints its product structure as CATPrdStructureText gives it.
#include "ProductTree.h"

#include <cstdio>
#include <memory>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATPrdStructureText.h"
#include "CATSession.h"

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
  std::fputs(CATPrdStructureText(root).c_str(), stdout);
  (void)Delete_Session("cadhost");  // always succeeds
  return 0;
}
