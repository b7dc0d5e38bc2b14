// cadhost --merge RESPONSE... --schema FILE: merges the response files, in order, into the
// session's empty PDM graph under the schema file and prints the graph as an indented text (see
// QKTPdmGraphText.h). A response that the graph refuses stops the run: its user message is
// printed, then the graph as the refusal left it, and the exit status is 1.
#include "MergeGraph.h"

#include <cstdio>

#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATGetEnv.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTPdmGraphText.h"
#include "QKTSchemaUtil.h"

namespace {

std::string MessageOf(HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  std::string text = pError ? pError->GetNLSMessage().StdString() : std::string("no message");
  CATError::CATCleanLastError();
  return text;
}

int Run(const std::vector<std::string>& iResponses) {
  QKTSchema* pSchema = NULL;
  HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
  if (FAILED(hr)) {
    std::printf("The schema file could not be loaded: %s\n", MessageOf(hr).c_str());
    return 1;
  }
  QKTIPdmNodeCont_var spGraph;
  hr = QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph);
  if (FAILED(hr)) {
    std::printf("The PDM graph could not be made: %s\n", MessageOf(hr).c_str());
    return 1;
  }
  int rc = 0;
  for (const std::string& response : iResponses) {
    hr = spGraph->UpdatePdmGraph(CATUnicodeString(response.c_str()), NULL, NULL);
    if (FAILED(hr)) {
      std::printf("The response %s was refused: %s\n", response.c_str(), MessageOf(hr).c_str());
      rc = 1;
      break;
    }
  }
  CATUnicodeString usText;
  hr = QKTPdmGraphText(spGraph, &usText);
  if (FAILED(hr)) {
    std::printf("The PDM graph could not be printed: %s\n", MessageOf(hr).c_str());
    return 1;
  }
  std::printf("%s", usText.ConvertToChar());
  // Logout's cleanup: the graph lets go of its nodes before the frame goes.
  if (FAILED(spGraph->Cleanup())) CATError::CATCleanLastError();
  return rc;
}

}  // namespace

int MergeResponses(const std::vector<std::string>& iResponses, const char* iSchemaFile) {
  CATSetEnvValue("QKT_SCHEMA_FILE", iSchemaFile);
  CATApplicationFrame::CreateFrame();
  const int rc = Run(iResponses);
  CATApplicationFrame::DeleteFrame();
  return rc;
}
