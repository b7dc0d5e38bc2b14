// The session script's window statements:
//   switch-window NAME   makes the layout's window titled NAME the current one
//   close-window NAME    closes the window titled NAME
//   save                 File/Save of the current window's document: written to its own file
//   show-response FILE [new]
//                        shows the response file (the script's folder) as a command's result:
//                        in the current PDM window when it is usable, else (or with "new") in
//                        a new one
//   print window [NAME]  the window titled NAME, or the current window: a header line (title,
//                        document, current or not, visible, hidden or minimized, background
//                        colour), then the trees of its navigation box as far as they are
//                        built, a selected node marked " *", then the interactive set's
//                        elements: a bounding box as `box "ALIAS" marked|unmarked colour N` (the
//                        colour of its representation), any other element by its description
#include <sstream>
#include <string>
#include <vector>

#include "CATDlgScriptRunner.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATIAlias.h"
#include "CATISO.h"
#include "CATNavigBox.h"
#include "CATRep.h"
#include "CATUnicodeString.h"
#include "CATViewer.h"
#include "CATVisManager.h"
#include "QKTIBndBox.h"
#include "QKTIQktFrmWindow.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTXmlUtil.h"

namespace {

bool Fail(std::string* oError, const std::string& iReason) {
  *oError = iReason;
  return false;
}

std::string Quote(const std::string& iText) { return "\"" + iText + "\""; }

// The reason of a failed call: the message of its error, when it left one.
std::string Reason(HRESULT iResult) {
  CATError* pError = CATError::CATGetLastError(iResult);
  const std::string text = pError ? pError->GetNLSMessage().StdString() : std::string("failed");
  CATError::CATCleanLastError();
  return text;
}

// The layout's window of that title; null, with the reason, when there is none or several.
CATFrmWindow* FindWindow(const CATUnicodeString& iusTitle, std::string* oError) {
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  if (!pLayout) {
    *oError = "no window is open";
    return nullptr;
  }
  CATFrmWindow* pFound = nullptr;
  const CATListPtrCATFrmWindow Windows = pLayout->GetWindowList();
  for (int i = 1; i <= Windows.Size(); ++i) {
    if (Windows[i]->GetBaseName() != iusTitle) continue;
    if (pFound) {
      *oError = "more than one window is titled " + Quote(iusTitle.StdString());
      return nullptr;
    }
    pFound = Windows[i];
  }
  if (!pFound) *oError = "no window is titled " + Quote(iusTitle.StdString());
  return pFound;
}

bool SwitchWindow(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArguments, std::string* oError) {
  CATFrmWindow* pWindow = FindWindow(iArguments[0], oError);
  if (!pWindow) return false;
  (void)CATFrmLayout::GetCurrentLayout()->SetCurrentWindow(pWindow);  // a window of the layout
  return true;
}

bool CloseWindow(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArguments, std::string* oError) {
  CATFrmWindow* pWindow = FindWindow(iArguments[0], oError);
  if (!pWindow) return false;
  pWindow->DeleteWindow();
  return true;
}

bool SaveDocument(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>&, std::string* oError) {
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* pWindow = pLayout ? pLayout->GetCurrentWindow() : nullptr;
  CATFrmEditor* pEditor = pWindow ? pWindow->GetEditor() : nullptr;
  CATDocument* pDocument = pEditor ? pEditor->GetDocument() : nullptr;
  if (!pDocument) return Fail(oError, "there is no current window with a document");
  const HRESULT hr = CATDocumentServices::Save(*pDocument, FALSE);
  if (FAILED(hr)) return Fail(oError, Quote(pDocument->DisplayName().StdString()) + " cannot be saved: " + Reason(hr));
  return true;
}

bool ShowResponse(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
                  std::string* oError) {
  std::string path = iArguments[0].StdString();
  if (path.empty()) return Fail(oError, "no response file named");
  if (path[0] != '/') path = ioContext.GetScriptFolder() + "/" + path;
  CATIDOMDocument_var spDocument;
  HRESULT hr = QKTXmlUtil::GetDomDocument(path.c_str(), &spDocument);
  if (FAILED(hr)) return Fail(oError, "the response " + Quote(iArguments[0].StdString()) + " cannot be read: " + Reason(hr));
  if (iArguments.size() > 1 && iArguments[1] != "new")
    return Fail(oError, "show-response takes \"new\" after the file, not " + Quote(iArguments[1].StdString()));
  unsigned char bUpdateRepTrees = 1, bUpdateRootNodeList = 1, bReorderRootNodes = 0;
  unsigned char bOpenNewWindow = iArguments.size() > 1 ? 1 : 0;
  hr = QKTUserInterfaceUtil::ShowResultInWindow(spDocument, bUpdateRepTrees, bUpdateRootNodeList, bReorderRootNodes,
                                                bOpenNewWindow, nullptr, nullptr, nullptr);
  if (FAILED(hr)) return Fail(oError, "the response cannot be shown: " + Reason(hr));
  return true;
}

// With a decimal point whatever the process locale: a transcript reads the same for every user.
std::string Colour(float iValue) {
  CATUnicodeString usText;
  usText.BuildFromNum(static_cast<double>(iValue), "%.2f");
  return usText.StdString();
}

bool PrintWindow(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
                 std::string* oError) {
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* pWindow = nullptr;
  if (!iArguments.empty()) {
    pWindow = FindWindow(iArguments[0], oError);
    if (!pWindow) return false;
  } else {
    pWindow = pLayout ? pLayout->GetCurrentWindow() : nullptr;
    if (!pWindow) return Fail(oError, "there is no current window");
  }
  CATFrmEditor* pEditor = pWindow->GetEditor();
  CATDocument* pDocument = pEditor ? pEditor->GetDocument() : nullptr;
  float red = 0.f, green = 0.f, blue = 0.f;
  if (CATViewer* pViewer = pWindow->GetViewer()) pViewer->GetBackgroundColor(&red, &green, &blue);
  const char* state = pWindow->GetVisibility() == CATDlgHide ? "hidden" : pWindow->IsMinimized() ? "minimized" : "visible";
  std::ostringstream text;
  text << "window " << Quote(pWindow->GetBaseName().StdString()) << " document "
       << Quote(pDocument ? pDocument->DisplayName().StdString() : std::string()) << " "
       << (pLayout && pLayout->GetCurrentWindow() == pWindow ? "current" : "not-current") << " " << state
       << " background " << Colour(red) << " " << Colour(green) << " " << Colour(blue) << "\n";
  if (auto* pNavigWindow = dynamic_cast<CATFrmNavigGraphicWindow*>(pWindow)) {
    if (CATNavigBox* pNavigBox = pNavigWindow->GetNavigBox()) {
      // The box shows the rep trees as far as they are built.
      pNavigBox->ExpandAll();
      text << pNavigBox->Print();
    }
  }
  if (CATISO* pISO = pEditor ? pEditor->GetISO() : nullptr) {
    for (int i = 0; i < pISO->GetSize(); ++i) {
      CATBaseUnknown* pObject = CATISO::ObjectOf((*pISO)[i]);
      QKTIBndBox_var spIBndBox(pObject);
      if (!spIBndBox) {
        text << "element " << Quote(CATSO::Describe((*pISO)[i])) << "\n";
        continue;
      }
      CATIAlias_var spIAlias(pObject);
      CATRep* pRep = CATVisManager::GetVisManager()->GetRep(pObject);
      text << "box " << Quote(!!spIAlias ? spIAlias->GetAlias().StdString() : std::string()) << " "
           << (spIBndBox->IsMarked() ? "marked" : "unmarked") << " colour "
           << (pRep ? std::to_string(pRep->GetColor()) : std::string("none")) << "\n";
    }
  }
  ioContext.Out() << text.str();
  ioContext.SetLastPrintout(text.str());
  return true;
}

struct Registration {
  Registration() {
    CATDlgScriptRunner::RegisterVerb("switch-window", 1, 1, &SwitchWindow);
    CATDlgScriptRunner::RegisterVerb("close-window", 1, 1, &CloseWindow);
    CATDlgScriptRunner::RegisterVerb("save", 0, 0, &SaveDocument);
    CATDlgScriptRunner::RegisterVerb("show-response", 1, 2, &ShowResponse);
    CATDlgScriptRunner::RegisterVerb("print window", 0, 1, &PrintWindow);
  }
};
const Registration s_Registration;

}  // namespace
