// The statements on the windows of the current layout:
//   pick [WINDOW] PATH...   selects the objects the paths name (CATFrmPickPaths) in the window
//                           of that base name, else in the current window; the selection is
//                           replaced by all of them. A path "(iso)/NAME" is the element of the
//                           window's interactive set (a bounding box, say) whose object is
//                           named NAME (CATSO::Describe of the object).
//   copy, delete            the Edit commands on the current window's selection
//   paste [PATH]            the Edit command Paste: onto the object PATH names (it is selected
//                           first, as a user does), else into the current window.
//   print tree [details]    the product structure of the current window's document, as
//                           `cadhost --tree` prints a file (CATPrdStructureText); with
//                           `details` also the unsaved documents, properties and placements.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CATDlgScriptRunner.h"
#include "CATCSO.h"
#include "CATFrmEditCommands.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATISO.h"
#include "CATPathElement.h"
#include "CATFrmPick.h"
#include "CATDocument.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATPrdStructureText.h"

namespace {

const char* const kIsoStep = "(iso)/";

// The element of the window's interactive set whose object the name names; null, with the
// reason, when none or several do.
CATBaseUnknown* FindIsoElement(CATFrmWindow* iWindow, const std::string& iName, std::string* oError) {
  CATISO* iso = iWindow->GetEditor() ? iWindow->GetEditor()->GetISO() : nullptr;
  CATBaseUnknown* found = nullptr;
  for (int i = 0; iso && i < iso->GetSize(); ++i) {
    if (CATSO::Describe(CATISO::ObjectOf((*iso)[i])) != iName) continue;
    if (found) {
      *oError = "more than one element \"" + iName + "\" in the interactive set";
      return nullptr;
    }
    found = (*iso)[i];
  }
  if (!found) *oError = "no element \"" + iName + "\" in the interactive set";
  return found;
}

bool Pick(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArguments, std::string* oError) {
  size_t first = 0;
  CATFrmWindow* window = nullptr;
  if (iArguments.size() >= 2) window = CATFrmFindWindow(iArguments[0]);
  if (window) {
    first = 1;
  } else {
    CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
    window = layout ? layout->GetCurrentWindow() : nullptr;
    if (!window) {
      *oError = "no current window";
      return false;
    }
  }
  std::vector<CATUnicodeString> paths;
  std::vector<CATBaseUnknown*> elements;  // borrowed from the interactive set
  for (size_t i = first; i < iArguments.size(); ++i) {
    const std::string text = iArguments[i].StdString();
    if (text.compare(0, std::string(kIsoStep).size(), kIsoStep) != 0) {
      paths.push_back(iArguments[i]);
      continue;
    }
    CATBaseUnknown* element = FindIsoElement(window, text.substr(std::string(kIsoStep).size()), oError);
    if (!element) return false;
    elements.push_back(element);
  }
  if (!CATFrmPickPaths(window, paths, oError)) return false;
  CATCSO* cso = window->GetEditor()->GetCSO();
  for (CATBaseUnknown* element : elements) cso->AddElement(element);
  return true;
}

CATFrmWindow* CurrentWindow(std::string* oError) {
  CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* window = layout ? layout->GetCurrentWindow() : nullptr;
  if (!window) *oError = "no current window";
  return window;
}

bool Copy(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>&, std::string* oError) {
  CATFrmWindow* window = CurrentWindow(oError);
  return window && CATFrmEditCopy(window, oError);
}

bool Paste(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArguments, std::string* oError) {
  CATFrmWindow* window = CurrentWindow(oError);
  if (!window) return false;
  CATListValCATBaseUnknown_var targets;
  if (!iArguments.empty()) {
    if (!CATFrmPickPaths(window, iArguments, oError)) return false;
    CATCSO* cso = window->GetEditor()->GetCSO();
    for (int i = 0; i < cso->GetSize(); ++i) {
      CATPathElement* path = dynamic_cast<CATPathElement*>((*cso)[i]);
      if (path && path->CurrentElement()) targets.Append(CATBaseUnknown_var(path->CurrentElement()));
    }
  }
  return CATFrmEditPaste(window, targets, oError);
}

bool Delete(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>&, std::string* oError) {
  CATFrmWindow* window = CurrentWindow(oError);
  int removed = 0;
  if (!window || !CATFrmEditDelete(window, &removed, oError)) return false;
  ioContext.Out() << "removed " << removed << "\n";
  return true;
}

bool PrintTree(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
               std::string* oError) {
  const bool details = !iArguments.empty();
  if (details && iArguments[0] != "details") {
    *oError = "print tree takes `details` or nothing, not \"" + iArguments[0].StdString() + "\"";
    return false;
  }
  CATFrmWindow* window = CurrentWindow(oError);
  if (!window) return false;
  CATDocument* document = window->GetEditor() ? window->GetEditor()->GetDocument() : nullptr;
  CATIDocRoots_var roots(document);
  std::unique_ptr<CATListValCATBaseUnknown_var> list(!!roots ? roots->GiveDocRoots() : nullptr);
  CATIProduct_var root = list && list->Size() ? CATIProduct_var((*list)[1]) : CATIProduct_var();
  if (!root) {
    *oError = "the window \"" + window->GetBaseName().StdString() + "\" holds no product structure";
    return false;
  }
  const std::string text = CATPrdStructureText(root, details);
  ioContext.Out() << text;
  ioContext.SetLastPrintout(text);
  return true;
}

struct Registration {
  Registration() {
    CATDlgScriptRunner::RegisterVerb("pick", 1, -1, &Pick);
    CATDlgScriptRunner::RegisterVerb("copy", 0, 0, &Copy);
    CATDlgScriptRunner::RegisterVerb("paste", 0, -1, &Paste);
    CATDlgScriptRunner::RegisterVerb("print tree", 0, 1, &PrintTree);
    CATDlgScriptRunner::RegisterVerb("delete", 0, 0, &Delete);
  }
};
const Registration s_Registration;

}  // namespace
