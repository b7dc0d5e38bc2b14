// The workbench of the shell: built when a script starts (the general add-ins and the model
// add-in; the PDM workshop with the first PDM window), and its statements: `command HEADERID`
// starts a header, `print toolbars` and `print headers` list what was built.
#include "WorkbenchStatements.h"

#include <sstream>
#include <string>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATAfrWorkbenchServices.h"
#include "CATCallbackManager.h"
#include "CATCmdAccess.h"
#include "CATCmdContainer.h"
#include "CATCommandHeader.h"
#include "CATDialogDriver.h"
#include "CATDlgEditProperties.h"
#include "CATDlgFileOpen.h"
#include "CATDlgScriptRunner.h"
#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"

namespace {

typedef std::vector<CATUnicodeString> Arguments;
typedef CATDlgScriptRunner::Context Context;

bool g_workshopBuilt = false;

// Builds the PDM workshop the first time a PDM window becomes current.
void BuildWorkshopForPdmWindow() {
  if (g_workshopBuilt) return;
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* pWindow = pLayout ? pLayout->GetCurrentWindow() : nullptr;
  CATFrmEditor* pEditor = pWindow ? pWindow->GetEditor() : nullptr;
  CATDocument* pDocument = pEditor ? pEditor->GetDocument() : nullptr;
  if (!pDocument || pDocument->GetType() != "QKTDoc") return;
  g_workshopBuilt = true;
  CATAfrBuildWorkshop("QKTPdmWks", "QKTPdmWkb");
}

void OnWindowActivated(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  BuildWorkshopForPdmWindow();
}

bool VerbCommand(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  CATCommandHeader* pHeader = nullptr;
  const std::string id = iArgs[0].ConvertToChar();
  if (!CATAfrGetCommandHeader(id.c_str(), pHeader) || !pHeader) {
    *oError = "no command header '" + id + "'";
    return false;
  }
  if (pHeader->GetState() != CATFrmAvailable) {
    *oError = "command header '" + id + "' is unavailable";
    return false;
  }
  if (!pHeader->StartCommand()) {
    *oError = "command header '" + id + "' started no command";
    return false;
  }
  CATDialogDriver::EndEvent();  // the command is activated at the end of the event
  return true;
}

void Printout(Context& ioContext, const std::string& iText) {
  ioContext.Out() << iText;
  ioContext.SetLastPrintout(iText);
}

bool VerbPrintToolbars(Context& ioContext, const Arguments&, std::string*) {
  std::string text;
  for (CATCmdContainer* pToolbar : CATAfrGetToolbars()) text += CATCmdPrintRows(CATCmdListChain(pToolbar));
  Printout(ioContext, text);
  return true;
}

bool VerbPrintHeaders(Context& ioContext, const Arguments&, std::string*) {
  std::vector<CATCmdAccessRow> rows;
  for (CATCommandHeader* pHeader : CATAfrListCommandHeaders()) {
    CATCmdAccessRow row;
    row.kind = "header";
    row.name = pHeader->GetID().CastToCharPtr();
    row.headerID = row.name;
    row.available = pHeader->GetState() == CATFrmAvailable;
    rows.push_back(row);
  }
  Printout(ioContext, CATCmdPrintRows(rows));
  return true;
}

}  // namespace

void RegisterWorkbenchStatements() {
  CATDlgScriptRunner::RegisterVerb("command", 1, 1, &VerbCommand);
  CATDlgScriptRunner::RegisterVerb("print toolbars", 0, 0, &VerbPrintToolbars);
  CATDlgScriptRunner::RegisterVerb("print headers", 0, 0, &VerbPrintHeaders);
}

void BuildShellWorkbench() {
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  if (!pLayout) pLayout = CATFrmLayout::CreateLayout();
  CATAfrBuildAddins("CATIAfrGeneralWksAddin");
  CATAfrBuildAddins("CATIPrtWksAddin");
  CATDlgCreateEditPropertiesHeader();  // the host's own Edit > Properties
  CATDlgCreateFileOpenHeader();        // and its File > Open
  static int s_subscriber = 0;
  GetDefaultCallbackManager(pLayout)->AddCallback(
      &s_subscriber, CATFrmWindow::WINDOW_ACTIVATED(),
      [](CATCallbackEvent e, void* p, CATNotification* n, CATSubscriberData d, CATCallback c) { OnWindowActivated(e, p, n, d, c); });
  BuildWorkshopForPdmWindow();
}

void EndShellWorkbench() {
  CATAfrResetWorkbenches();
  g_workshopBuilt = false;
}
