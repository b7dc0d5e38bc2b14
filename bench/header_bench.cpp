// The PDM workshop's schema-driven context headers for schemas of 10, 100 and 1000 object
// classes, timed per header: building them (the workshop's commands), then one login event that
// re-applies every header's availability rule.
//
// Schema of n classes: classes C1..Cn, each with a "ContextCreate" form, and n relations Ri from
// Part to Ci, create-allowed, with a left-to-right relationship of multiple expand and a
// right-to-left one: four expand headers and one create header per class.
//
// Targets: workshop_build_flat and login_refresh_flat (time per header at 1000 classes over 10,
// the median of alternations of the sizes, goal <= 1.5 each).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "BenchTarget.h"
#include "CATAfrCommandHeaderServices.h"
#include "CATAfrWorkbenchServices.h"
#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATError.h"
#include "CATFrmLayout.h"
#include "CATGetEnv.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoginDialog.h"
#include "QKTLoginObject.h"
#include "QKTSchemaManager.h"
#include "QKTTestSupport.h"
#include "TSTSchema.h"

namespace {

std::string SchemaOf(int n) {
  std::string body = "<form name=\"Login\"/><object name=\"Part\" displayName=\"P\" icon=\"p\"/>";
  for (int i = 1; i <= n; ++i) {
    const std::string c = "C" + std::to_string(i);
    body += "<object name=\"" + c + "\" displayName=\"N" + c + "\" icon=\"" + c + "\"><form name=\"ContextCreate\"/></object>";
    body += "<relation name=\"R" + std::to_string(i) + "\" displayName=\"NR\" icon=\"r\" info=\"i\" createAllowed=\"true\" "
            "expandAllowed=\"true\"><leftToRightRelationship name=\"down\" multipleExpand=\"true\"/>"
            "<rightToLeftRelationship name=\"up\" multipleExpand=\"true\"/><leftObject name=\"Part\"/>"
            "<rightObject name=\"" + c + "\"/></relation>";
  }
  return tst::TestSchema(tst::StdSchemaHead(), body);
}

struct Times {
  double build = 0;  // seconds per header
  double login = 0;
  size_t headers = 0;
};

// One schema: load it (not timed), build the workshop, one login event.
bool Run(int n, TempFolder& ioFolder, Times* opTimes) {
  const std::string path = ioFolder.File("schema" + std::to_string(n) + ".xml");
  if (!WriteTextFile(path, SchemaOf(n))) return false;
  CATSetEnvValue("QKT_SCHEMA_FILE", path.c_str());
  CATSetEnvValue("QKT_XMAP", ioFolder.Path().c_str());
  QKTGlobVarsUtil::ResetProcessState();
  QKTGlobVarsUtil::SetPdmSystem("Aras");
  QKTGlobVarsUtil::SetPdmCustomization("Std");
  QKTSchemata* pSchemata = GlobalSchemaManager.GetSchemataPtr();
  if (!pSchemata || pSchemata->GetSchemaCount() != 1) return false;
  QKTLoginDialog::GetLoginObject();
  const size_t before = CATAfrListCommandHeaders().size();
  auto start = std::chrono::steady_clock::now();
  const HRESULT hr = CATAfrBuildWorkshop("QKTPdmWks", "QKTPdmWkb");
  const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const size_t headers = CATAfrListCommandHeaders().size() - before;
  start = std::chrono::steady_clock::now();
  QKTLoginDialog::GetLoginObject()->LoginOK();
  const double login = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  CATAfrResetWorkbenches();
  CATError::CATCleanLastError();
  CATReleaseErrorPool();
  if (FAILED(hr) || headers < static_cast<size_t>(5 * n)) return false;
  opTimes->build = build / headers;
  opTimes->login = login / headers;
  opTimes->headers = headers;
  return true;
}

}  // namespace

int main() {
  TempFolder folder;
  if (!folder.Ok()) return 1;
  CATSetEnvValue("CAT_SETTINGS_PATH", folder.File("settings").c_str());
  CATApplicationFrame::CreateFrame();
  CATFrmLayout::CreateLayout();
  const int sizes[3] = {10, 100, 1000};
  Times best[3];
  for (Times& t : best) t.build = t.login = 1e30;
  bool ok = true;
  // Alternations of the sizes, smallest first, the small schemas the best of three runs (their
  // runs are short): each gives the ratios of the largest schema's times to the smallest one's,
  // the targets take their medians.
  BenchAlternations buildFlat, loginFlat;
  for (int run = 0; run < 5 && ok; ++run) {
    Times round[3];
    for (int s = 0; s < 3 && ok; ++s) {
      round[s].build = round[s].login = 1e30;
      for (int repeat = 0; repeat < (s == 2 ? 1 : 3) && ok; ++repeat) {
        Times t;
        ok = Run(sizes[s], folder, &t);
        round[s].build = std::min(round[s].build, t.build);
        round[s].login = std::min(round[s].login, t.login);
        best[s].build = std::min(best[s].build, t.build);
        best[s].login = std::min(best[s].login, t.login);
        best[s].headers = t.headers;
      }
    }
    if (!ok) break;
    buildFlat.Add(round[0].build, round[2].build);
    loginFlat.Add(round[0].login, round[2].login);
  }
  CATFrmLayout::DeleteLayout();
  CATApplicationFrame::DeleteFrame();
  QKTGlobVarsUtil::ResetProcessState();
  if (!ok) {
    std::printf("a workshop did not build from its schema\n");
    return 1;
  }
  for (int s = 0; s < 3; ++s)
    std::printf("%d classes: %zu headers, build %.2f us per header, login event %.2f us per header\n", sizes[s],
                best[s].headers, best[s].build * 1e6, best[s].login * 1e6);
  Target("workshop_build_flat", buildFlat, 1.5);
  Target("login_refresh_flat", loginFlat, 1.5);
  return 0;
}
