// The session script's edits of the product structure in the current window, made through the
// host's product interfaces as a user's edit is made: the document that holds the change
// becomes dirty and the changed product's model events go out.
//   product add-instance PATH FILE       a new instance of the root product of FILE (a document
//                                        of the exchange map, opened when it is not in the
//                                        session) below the product at PATH, named as the host
//                                        names new instances
//   product set-property PATH NAME VALUE a standard property (partNumber, nomenclature,
//                                        definition, revision, descriptionRef, descriptionInst)
//                                        or else the user-defined property NAME
//   product move PATH N1 ... N12         the placement of the instance at PATH: the 3x3 matrix by
//                                        rows, then the translation
// PATH is instance names joined by "/" from the window's root product down; "." is the root
// product. FILE is a plain file name, joined to the exchange map by the add-in's one check of
// outside file names.
#include <cmath>
#include <locale>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "CATDlgScriptRunner.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIDocRoots.h"
#include "CATIModelEvents.h"
#include "CATIMovable.h"
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATMathTransformation.h"
#include "CATModify.h"
#include "CATSession.h"
#include "QKTFileUtil.h"
#include "QKTSchemaUtil.h"

namespace {

using ProductArguments = std::vector<CATUnicodeString>;

bool ProductFail(std::string* oError, const std::string& iReason) {
  *oError = iReason;
  return false;
}

std::string ProductQuote(const std::string& iText) { return "\"" + iText + "\""; }

// The reason of a failed call of the add-in: the message of its error, when it left one.
std::string ProductReason(HRESULT iResult) {
  CATError* pError = CATError::CATGetLastError(iResult);
  const std::string text = pError ? pError->GetNLSMessage().StdString() : std::string("failed");
  CATError::CATCleanLastError();
  return text;
}

CATIProduct_var RootProductOfDocument(CATDocument* iDocument) {
  CATIDocRoots_var roots(iDocument);
  std::unique_ptr<CATListValCATBaseUnknown_var> list(!!roots ? roots->GiveDocRoots() : nullptr);
  return list && list->Size() ? CATIProduct_var((*list)[1]) : CATIProduct_var();
}

// The root product of the current window's document.
CATIProduct_var CurrentRootProduct(std::string* oError) {
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* pWindow = pLayout ? pLayout->GetCurrentWindow() : nullptr;
  if (!pWindow) {
    ProductFail(oError, "no product window: no window is open");
    return CATIProduct_var();
  }
  CATDocument* pDocument = pWindow->GetEditor() ? pWindow->GetEditor()->GetDocument() : nullptr;
  CATIProduct_var spRoot = RootProductOfDocument(pDocument);
  if (!spRoot) ProductFail(oError, "no product window: the window " + ProductQuote(pWindow->GetBaseName().StdString()) +
                                       " holds no product structure");
  return spRoot;
}

// The product at PATH below the root: "." is the root, else instance names joined by "/",
// each looked for among the children of the reference of the one before.
CATIProduct_var ProductAtPath(const CATIProduct_var& iRoot, const std::string& iPath, std::string* oError) {
  if (iPath == ".") return iRoot;
  CATIProduct_var spCurrent = iRoot;
  size_t start = 0;
  while (true) {
    const size_t slash = iPath.find('/', start);
    const std::string name = iPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    CATIProduct_var spReference = spCurrent->GetReferenceProduct();
    CATIProduct_var spFound;
    if (!!spReference && !name.empty()) {
      std::unique_ptr<CATListValCATBaseUnknown_var> children(spReference->GetChildren());
      for (int i = 1; children && i <= children->Size() && !spFound; ++i) {
        CATIProduct_var spChild((*children)[i]);
        CATUnicodeString usName;
        if (!!spChild && SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName.StdString() == name) spFound = spChild;
      }
    }
    if (!spFound) {
      ProductFail(oError, "no product " + ProductQuote(iPath) + ": no instance " + ProductQuote(name) +
                              (!spReference ? " (the product above is not loaded)" : ""));
      return CATIProduct_var();
    }
    if (slash == std::string::npos) return spFound;
    spCurrent = spFound;
    start = slash + 1;
  }
}

// The model events of a product go out as after a user's edit.
void ProductChanged(const CATIProduct_var& iProduct) {
  CATIModelEvents_var spEvents(iProduct);
  if (!spEvents) return;
  CATModify notification(iProduct, CATBaseUnknown::ClassId(), 1);
  spEvents->Dispatch(notification);
}

bool AddInstance(CATDlgScriptRunner::Context&, const ProductArguments& iArguments, std::string* oError) {
  CATIProduct_var spRoot = CurrentRootProduct(oError);
  if (!spRoot) return false;
  CATIProduct_var spFather = ProductAtPath(spRoot, iArguments[0].StdString(), oError);
  if (!spFather) return false;
  CATIProduct_var spFatherReference = spFather->GetReferenceProduct();
  if (!spFatherReference)
    return ProductFail(oError, "the product " + ProductQuote(iArguments[0].StdString()) + " is not loaded");
  CATUnicodeString usExMap, usPath;
  HRESULT hr = QKTSchemaUtil::GetExMapPath(&usExMap);
  if (FAILED(hr)) return ProductFail(oError, "no exchange map: " + ProductReason(hr));
  hr = QKTFileUtil::JoinExternalFileName(usExMap, iArguments[1], &usPath);
  if (FAILED(hr)) return ProductFail(oError, ProductQuote(iArguments[1].StdString()) + ": " + ProductReason(hr));
  CATSession* pSession = GetPtrSession();
  CATDocument* pDocument = pSession ? pSession->FindByStorageName(usPath) : nullptr;
  if (!pDocument && (FAILED(CATDocumentServices::OpenDocument(usPath, pDocument)) || !pDocument))
    return ProductFail(oError, "cannot open " + ProductQuote(iArguments[1].StdString()) + " of the exchange map");
  CATIProduct_var spNewReference = RootProductOfDocument(pDocument);
  if (!spNewReference) return ProductFail(oError, ProductQuote(iArguments[1].StdString()) + " holds no product");
  CATIProduct_var spInstance = spFatherReference->AddProduct(spNewReference);
  if (!spInstance)
    return ProductFail(oError, "cannot add an instance of " + ProductQuote(iArguments[1].StdString()) + " below " +
                                   ProductQuote(iArguments[0].StdString()));
  ProductChanged(spFatherReference);
  return true;
}

bool SetProperty(CATDlgScriptRunner::Context&, const ProductArguments& iArguments, std::string* oError) {
  CATIProduct_var spRoot = CurrentRootProduct(oError);
  if (!spRoot) return false;
  CATIProduct_var spProduct = ProductAtPath(spRoot, iArguments[0].StdString(), oError);
  if (!spProduct) return false;
  CATIPrdProperties_var spProperties(spProduct);
  if (!spProperties) return ProductFail(oError, "the product " + ProductQuote(iArguments[0].StdString()) + " has no properties");
  const std::string name = iArguments[1].StdString();
  const CATUnicodeString& usValue = iArguments[2];
  HRESULT hr;
  if (name == "partNumber")
    hr = spProduct->SetPartNumber(usValue);
  else if (name == "nomenclature")
    hr = spProperties->SetNomenclature(usValue);
  else if (name == "definition")
    hr = spProperties->SetDefinition(usValue);
  else if (name == "revision")
    hr = spProperties->SetRevision(usValue);
  else if (name == "descriptionRef")
    hr = spProperties->SetDescriptionRef(usValue);
  else if (name == "descriptionInst")
    hr = spProperties->SetDescriptionInst(usValue);
  else
    hr = spProperties->SetUserProperty(iArguments[1], usValue);
  if (FAILED(hr))
    return ProductFail(oError, "cannot set " + ProductQuote(name) + " of " + ProductQuote(iArguments[0].StdString()) +
                                   (name == "descriptionInst" ? " (not an instance)" : " (its reference is not loaded)"));
  ProductChanged(spProduct);
  return true;
}

bool MoveInstance(CATDlgScriptRunner::Context&, const ProductArguments& iArguments, std::string* oError) {
  double coef[12];
  for (int i = 0; i < 12; ++i) {
    const std::string text = iArguments[static_cast<size_t>(i) + 1].StdString();
    // Read in the classic locale, whatever the process's: the whole word must be one number.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    if (text.empty() || in.fail() || !in.eof() || !std::isfinite(value))
      return ProductFail(oError, "product move takes twelve numbers, not " + ProductQuote(text));
    coef[i] = value;
  }
  CATIProduct_var spRoot = CurrentRootProduct(oError);
  if (!spRoot) return false;
  CATIProduct_var spProduct = ProductAtPath(spRoot, iArguments[0].StdString(), oError);
  if (!spProduct) return false;
  CATIMovable_var spMovable(spProduct);
  if (!spMovable || SUCCEEDED(spProduct->IsReference()))
    return ProductFail(oError, "the product " + ProductQuote(iArguments[0].StdString()) + " is no instance: it cannot move");
  CATMathTransformation position;
  position.SetCoef(coef, 12);
  int mode = 0;
  if (FAILED(spMovable->SetPosition(position, CATIMovable_var(), mode)))
    return ProductFail(oError, "cannot move " + ProductQuote(iArguments[0].StdString()));
  ProductChanged(spProduct);
  return true;
}

struct ProductScriptRegistration {
  ProductScriptRegistration() {
    CATDlgScriptRunner::RegisterVerb("product add-instance", 2, 2, &AddInstance);
    CATDlgScriptRunner::RegisterVerb("product set-property", 3, 3, &SetProperty);
    CATDlgScriptRunner::RegisterVerb("product move", 13, 13, &MoveInstance);
  }
};
const ProductScriptRegistration s_ProductScriptRegistration;

}  // namespace
