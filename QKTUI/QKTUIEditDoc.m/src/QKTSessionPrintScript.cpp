// The session script's printouts of the session's files and PDM data:
//   print exmap   the exchange map: its files and folders, sorted by name, with their sizes in
//                 bytes (a folder ends in "/", its entries are indented below it; a link is shown
//                 as such and not followed), then the records of "QKTDownloadedFiles.xml" as the
//                 file holds them: name, PDM modification date, local times at download and at
//                 the last PDM update. Local times are masked "<time>" (they differ from run to
//                 run); an absent value is "-".
//   print graph   the session's PDM graph, as `cadhost --merge` prints it (QKTPdmGraphText)
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "CATDlgScriptRunner.h"
#include "CATError.h"
#include "CATIDOMDocument.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTPdmGraphText.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"

namespace {

bool SessionPrintout(CATDlgScriptRunner::Context& ioContext, const std::string& iText) {
  ioContext.Out() << iText;
  ioContext.SetLastPrintout(iText);
  return true;
}

// What failed, with the message of the error the call left.
bool SessionPrintFailed(std::string* oError, const std::string& iWhat, HRESULT iResult) {
  CATError* pError = CATError::CATGetLastError(iResult);
  *oError = iWhat + (pError ? ": " + pError->GetNLSMessage().StdString() : std::string());
  CATError::CATCleanLastError();
  return false;
}

// The name as the printout shows it: the host's name in the name of an external SOAP client's
// file of one process differs from run to run, so the printout names the process instead.
std::string ShownExMapName(const std::string& iName) {
  if (QKTFileUtil::HostOfProcessFile(iName.c_str()).empty()) return iName;
  const size_t dot = iName.rfind('.'), dash = iName.rfind('-', dot);
  return iName.substr(0, dash + 1) + "<process>" + iName.substr(dot);
}

void ListExMapFolder(const std::filesystem::path& iFolder, int iDepth, std::string& ioText) {
  std::error_code ec;
  std::vector<std::filesystem::directory_entry> entries;
  for (std::filesystem::directory_iterator it(iFolder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(), [](const std::filesystem::directory_entry& a, const std::filesystem::directory_entry& b) {
    return a.path().filename().string() < b.path().filename().string();
  });
  const std::string indent(2 * static_cast<size_t>(iDepth), ' ');
  for (const std::filesystem::directory_entry& entry : entries) {
    // The empty file whose lock the writes of the exchange map's records take
    // (QKTGlobVarsUtilRecordFiles.cpp), and those whose locks show the host processes that run
    // (QKTFileUtil::HoldHostLock), are no work of the user's: not shown.
    if (iDepth == 1 && (entry.path().filename() == "QKTRecords.lock" ||
                        QKTFileUtil::IsHostLockFile(entry.path().filename().string().c_str())))
      continue;
    const std::string name = ShownExMapName(entry.path().filename().string());
    std::error_code entryError;
    const std::filesystem::file_status status = entry.symlink_status(entryError);
    if (std::filesystem::is_symlink(status)) {
      ioText += indent + name + " (link)\n";
    } else if (std::filesystem::is_directory(status)) {
      ioText += indent + name + "/\n";
      ListExMapFolder(entry.path(), iDepth + 1, ioText);
    } else {
      const std::uintmax_t size = std::filesystem::file_size(entry.path(), entryError);
      ioText += indent + name + " " + (entryError ? std::string("?") : std::to_string(size)) + "\n";
    }
  }
}

bool PrintExMap(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>&, std::string* oError) {
  CATUnicodeString usExMap;
  HRESULT hr = QKTSchemaUtil::GetExMapPath(&usExMap);
  if (FAILED(hr)) return SessionPrintFailed(oError, "no exchange map", hr);
  std::string text = "exmap\n";
  ListExMapFolder(std::filesystem::path(usExMap.StdString()), 1, text);
  const char* const kCannotRead = "QKTDownloadedFiles.xml cannot be read";
  CATIDOMDocument_var spRecords;
  hr = QKTXmlUtil::GetPersistentDomDocumentFromExMap("QKTDownloadedFiles.xml", &spRecords);
  if (FAILED(hr) || !spRecords) return SessionPrintFailed(oError, kCannotRead, hr);
  CATIDOMNodeList_var spFiles;
  hr = spRecords->GetElementsByTagName("file", spFiles);
  if (FAILED(hr) || !spFiles) return SessionPrintFailed(oError, kCannotRead, hr);
  CATListValCATUnicodeString names, pdmDates, atDownload, atUpdate;
  hr = QKTXmlUtil::GetDownloadedFileInformation(spFiles, &names, &pdmDates, &atDownload, &atUpdate);
  if (FAILED(hr)) return SessionPrintFailed(oError, kCannotRead, hr);
  auto shown = [](const CATUnicodeString& iValue, bool iMasked) {
    if (iValue.StdString().empty()) return std::string("-");
    return iMasked ? std::string("<time>") : iValue.StdString();
  };
  text += "records\n";
  for (int i = 1; i <= names.Size(); ++i)
    text += "  " + names[i].StdString() + " pdm " + shown(pdmDates[i], false) + " downloaded " + shown(atDownload[i], true) +
            " updated " + shown(atUpdate[i], true) + "\n";
  return SessionPrintout(ioContext, text);
}

bool PrintGraph(CATDlgScriptRunner::Context& ioContext, const std::vector<CATUnicodeString>&, std::string* oError) {
  QKTIPdmNodeCont_var spGraph;
  HRESULT hr = QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph);
  if (FAILED(hr) || !spGraph) return SessionPrintFailed(oError, "no PDM graph", hr);
  CATUnicodeString usText;
  hr = QKTPdmGraphText(spGraph, &usText);
  if (FAILED(hr)) return SessionPrintFailed(oError, "the PDM graph cannot be printed", hr);
  return SessionPrintout(ioContext, usText.StdString());
}

struct SessionPrintRegistration {
  SessionPrintRegistration() {
    CATDlgScriptRunner::RegisterVerb("print exmap", 0, 0, &PrintExMap);
    CATDlgScriptRunner::RegisterVerb("print graph", 0, 0, &PrintGraph);
  }
};
const SessionPrintRegistration s_SessionPrintRegistration;

}  // namespace
