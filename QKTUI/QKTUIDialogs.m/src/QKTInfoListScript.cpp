// The session script's statement "print infolist [entries]": the information list as the user
// sees it (visibility, the editor's lines, the result picture and text), or, with "entries",
// every entry as stored, one "[SECTION] text" line each.
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "CATDlgEditor.h"
#include "CATDlgLabel.h"
#include "CATDlgScriptRunner.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTInfoListDialog.h"

namespace {

std::string Printout(const QKTInfoListDialog* ipDialog, bool ibEntries) {
  std::ostringstream out;
  if (!ipDialog) {
    if (!ibEntries) out << "infolist: none\n";
    return out.str();
  }
  if (ibEntries) {
    std::vector<std::pair<std::string, CATUnicodeString>> Entries;
    ipDialog->GetEntries(&Entries);
    for (const auto& entry : Entries) out << "[" << entry.first << "] " << entry.second.StdString() << "\n";
    return out.str();
  }
  out << "infolist: " << (ipDialog->GetVisibility() == 2 ? "shown" : "hidden") << "\n";
  if (CATDlgEditor* pEditor = ipDialog->GetInformationListEditor()) {
    for (int i = 0; i < pEditor->GetLineCount(); i++) {
      CATUnicodeString usLine;
      pEditor->GetLine(usLine, i);
      out << "  " << usLine.StdString() << "\n";
    }
  }
  CATDlgLabel* pPicture = ipDialog->GetStatusPictureLabel();
  CATDlgLabel* pMessage = ipDialog->GetStatusMessageLabel();
  if (pPicture && pMessage && pPicture->GetVisibility() == 2 && pMessage->GetVisibility() == 2)
    out << "result: " << pPicture->GetIconName().StdString() << " \"" << pMessage->GetTitle().StdString() << "\"\n";
  return out.str();
}

bool PrintInfoList(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
                   std::string* oError) {
  const bool bEntries = !iArguments.empty();
  if (bEntries && iArguments[0] != "entries") {
    *oError = "print infolist takes no argument or \"entries\"";
    return false;
  }
  QKTIGlobal_var spIGlobal;
  QKTInfoListDialog* pDialog = NULL;
  // No list is an answer too ("none"), not a failure of the statement.
  if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) && !!spIGlobal)
    (void)spIGlobal->GetInfoListDialogPtr(&pDialog, 0);
  const std::string text = Printout(pDialog, bEntries);
  ioContext.Out() << text;
  ioContext.SetLastPrintout(text);
  return true;
}

struct InfoListScriptRegistration {
  InfoListScriptRegistration() { CATDlgScriptRunner::RegisterVerb("print infolist", 0, 1, &PrintInfoList); }
};
const InfoListScriptRegistration s_InfoListScriptRegistration;

}  // namespace
