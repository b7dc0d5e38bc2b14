// cadhost: the headless host shell. It reads the dictionary files, loads the add-in
// libraries and runs what its arguments ask for.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATDictionary.h"
#include "CATDlgDialog.h"
#include "CATDlgScriptRunner.h"
#include "CATError.h"
#include "CATFrmLayout.h"
#include "CATSession.h"
#include "MergeGraph.h"
#include "ProductTree.h"
#include "ProgressStatements.h"
#include "QKTDebugUtil.h"
#include "SchemaSummary.h"
#include "WorkbenchStatements.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: cadhost [--strict] [--go-on] | --registry | --schema FILE | --tree FILE | --merge RESPONSE... --schema FILE\n"
                       "       | --script FILE [--strict] | --statements\n");
  return 2;
}

// The add-in's trace reads "QKT_DEBUG" at its first scope and announces the level it chose
// ("debug off" when the variable turns nothing on). The shell opens that first scope itself with
// the announcement held back and passes it on only when tracing or profiling is on, so that a
// transcript or printout starts with what was asked for.
void ReadTraceLevel() {
  std::ostringstream announcement;
  std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&announcement);
  { QKTDebugUtil scope("cadhost", 0); }
  QKTDebugUtil::SetOutputStream(pPrevious);
  if (QKTDebugUtil::GetDebugTraceLevel() == 0) return;
  const std::string text = announcement.str();
  std::cout << text.substr(0, text.find('\n') + 1) << std::flush;  // the level's line, not the scope's
}

int PrintRegistry() {
  CATLoadAllDictionaryLibraries();
  for (const std::string& line : CATDumpDictionary()) std::printf("%s\n", line.c_str());
  return 0;
}

// The statements of the session scripts as the shell knows them once every library is loaded:
// one line each, the statement and the numbers of arguments it takes ("2..", "0..1", "1").
int PrintStatements() {
  CATLoadAllDictionaryLibraries();
  RegisterWorkbenchStatements();
  RegisterProgressStatements();
  for (const CATDlgScriptRunner::VerbInfo& verb : CATDlgScriptRunner::GetVerbs()) {
    std::string counts = std::to_string(verb.minArguments);
    if (verb.maxArguments < 0)
      counts += "..";
    else if (verb.maxArguments != verb.minArguments)
      counts += ".." + std::to_string(verb.maxArguments);
    std::printf("%s %s\n", verb.name.c_str(), counts.c_str());
  }
  return 0;
}

// Runs a session: the add-in's libraries are loaded (they register their statements), the
// application frame holds the dialogs, and what is left open at the end is closed. The
// statements come from the script file, or without one from standard input as they are typed
// (a prompt on standard error when standard input is a terminal). With iGoOn (standard input
// only), a statement that cannot be carried out skips the statements up to the next comment line
// instead of ending the session.
int RunScript(const char* iPath, bool iStrict, bool iGoOn = false) {
  CATLoadAllDictionaryLibraries();
  CATApplicationFrame::CreateFrame();
  RegisterWorkbenchStatements();
  RegisterProgressStatements();
  BuildShellWorkbench();
  const int rc = iPath ? CATDlgScriptRunner::RunFile(iPath, iStrict, std::cout)
                       : CATDlgScriptRunner::RunStream(std::cin, ".", iStrict, std::cout, isatty(0) ? &std::cerr : nullptr, iGoOn);
  CATDialogDriver::Reset();
  EndShellWorkbench();
  // Each dialog left open goes with its topmost father below the frame's main window; the main
  // window itself, which the frame owns, goes with the frame.
  CATDialog* pMainWindow = CATApplicationFrame::GetFrame()->GetMainWindow();
  for (;;) {
    CATDialog* pOpen = nullptr;
    for (CATDialog* pDialog : CATDlgDialog::GetDialogs()) {
      while (pDialog->GetFather() && pDialog->GetFather() != pMainWindow) pDialog = pDialog->GetFather();
      if (pDialog != pMainWindow) {
        pOpen = pDialog;
        break;
      }
    }
    if (!pOpen) break;
    CATDialog::Destroy(pOpen);
  }
  // The windows still open close one by one, as the user would close them (a PDM window leaves
  // the list of PDM windows), then the layout and the frame go, then the documents leave the
  // session with their editors: nothing is left to the exit handlers.
  if (CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout()) {
    while (pLayout->GetWindowList().Size() > 0) pLayout->GetWindowList()[1]->DeleteWindow();
  }
  CATFrmLayout::DeleteLayout();
  CATApplicationFrame::DeleteFrame();
  (void)Delete_Session("cadhost");  // always succeeds
  EndShellProgress();
  std::cout.flush();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  // The shell runs in the user's locale (LANG, LC_ALL ...), as the CAD host does: the add-in
  // meets a decimal comma or another character set there, never only the "C" locale.
  std::setlocale(LC_ALL, "");
  ReadTraceLevel();
  int rc;
  // The interactive session's options, in any order, each once.
  bool strict = false, goOn = false, onlyOptions = true;
  for (int i = 1; i < argc && onlyOptions; ++i) {
    if (std::strcmp(argv[i], "--strict") == 0 && !strict)
      strict = true;
    else if (std::strcmp(argv[i], "--go-on") == 0 && !goOn)
      goOn = true;
    else
      onlyOptions = false;
  }
  if (onlyOptions)
    rc = RunScript(nullptr, strict, goOn);
  else if (std::strcmp(argv[1], "--statements") == 0 && argc == 2)
    rc = PrintStatements();
  else if (std::strcmp(argv[1], "--registry") == 0)
    rc = PrintRegistry();
  else if (std::strcmp(argv[1], "--schema") == 0 && argc == 3)
    rc = PrintSchemaSummary(argv[2]);
  else if (std::strcmp(argv[1], "--script") == 0 && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--strict") == 0)))
    rc = RunScript(argv[2], argc == 4);
  else if (std::strcmp(argv[1], "--tree") == 0 && argc == 3)
    rc = PrintProductTree(argv[2]);
  else if (std::strcmp(argv[1], "--merge") == 0 && argc >= 5 && std::strcmp(argv[argc - 2], "--schema") == 0)
    rc = MergeResponses(std::vector<std::string>(argv + 2, argv + argc - 2), argv[argc - 1]);
  else
    rc = Usage();
  CATError::CATCleanLastError();
  CATReleaseErrorPool();
  return rc;
}
