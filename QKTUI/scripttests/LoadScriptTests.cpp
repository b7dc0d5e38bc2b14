// The structure load commands in session scripts: each script of load/ runs in the host shell
// (cadhost --script FILE --strict) against the loopback PDM service of its row's script, with an
// empty exchange map of its own; it logs in, loads and opens from PDM windows and compares every
// printout (product tree, exchange map with its download records, windows) with its golden file.
// The service's record of requests shows what was asked of it, downloads included.

#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "TSTBuildPaths.h"
#include "QKTTestSupport.h"

namespace {

const std::string kLoadFolder = std::string(QKT_LOAD_SCRIPTS) + "/";

// A visualization of C-300 whose product has no part number, as the user placed it in the
// exchange map.
const char* const kUnnumberedVisualization = "<Document type=\"cgr\" format=\"1\"><Product partNumber=\"\"/></Document>";

// A part another program saved, of another part number than the PDM's part it is named for.
const char* const kOtherPart = "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"X-999\"/></Document>";

class LoadScripts : public ::testing::Test {
 protected:
  // Runs the script against the service of iService, in a fresh exchange map holding the files
  // iFiles (name, content) beforehand, with the further environment iEnv. The service listens on a
  // free port: "@PORT@" in its answers becomes that port (a file service target naming itself),
  // and each placeholder of iAnswerValues the value given with it.
  TSTProgramRun RunLoadScript(const std::string& iScript, const std::string& iService,
                              const std::vector<std::pair<std::string, std::string>>& iFiles,
                              const std::vector<std::string>& iEnv = {},
                              const std::vector<std::pair<std::string, std::string>>& iAnswerValues = {},
                              bool ibStrict = true) {
    pdmserver::PdmScript loaded;
    std::string error;
    EXPECT_TRUE(loaded.Load(kLoadFolder + iService, error)) << error;
    pdmserver::PdmServer server;
    EXPECT_TRUE(server.Start(0, &error)) << error;
    pdmserver::PdmScript script;
    std::vector<std::pair<std::string, std::string>> values = {{"@PORT@", std::to_string(server.Port())}};
    values.insert(values.end(), iAnswerValues.begin(), iAnswerValues.end());
    for (size_t i = 0; i < loaded.Size(); ++i) {
      pdmserver::PdmRule rule = loaded.Rule(i);
      if (rule.returnText) {
        std::string& text = *rule.returnText;
        for (const auto& [placeholder, value] : values)
          for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
      }
      script.Add(std::move(rule));
    }
    server.SetScript(std::move(script));
    TempFolder folder;
    EXPECT_TRUE(folder.Ok());
    const std::string exMap = folder.Path() + "/xmap";
    EXPECT_EQ(::mkdir(exMap.c_str(), 0700), 0);
    for (const auto& file : iFiles) EXPECT_TRUE(WriteTextFile(exMap + "/" + file.first, file.second));
    std::vector<std::string> env = {"QKT_SOAP_TARGET_URL=http://127.0.0.1:" + std::to_string(server.Port()),
                                    "QKT_SCHEMA_FILE=" + kLoadFolder + "schema.xml", "QKT_XMAP=" + exMap};
    env.insert(env.end(), iEnv.begin(), iEnv.end());
    std::vector<std::string> arguments = {"--script", kLoadFolder + iScript};
    if (ibStrict) arguments.push_back("--strict");
    const TSTProgramRun run = TSTRunProgram(CADHOST_PROGRAM, arguments, "", env, folder.Path());
    // Nothing of a load lands beside the exchange map, whatever names the PDM gives.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".CAT"), std::string::npos) << name << " beside the exchange map";
    }
    m_Operations.clear();
    for (const auto& received : server.Received()) m_Operations.push_back(received.operation);
    server.Stop();
    return run;
  }
  std::vector<std::string> m_Operations;
};

TEST_F(LoadScripts, EveryScriptMatchesItsPrintouts) {
  struct Row {
    const char* script;
    const char* service;
    std::vector<std::pair<std::string, std::string>> files;  // in the exchange map beforehand
    std::vector<std::string> operations;                     // what the service received
    std::vector<std::string> env = {};                       // further environment of the run
    bool strict = true;  // else the story goes on after a load that ends in failure
  };
  // The client file transceiver fetches the files: the nodes are asked anew ("invoke"), then one
  // run of the program logs in, downloads and logs out.
  const std::vector<std::string> cft = {"QKT_USE_CFT=YES_SINGLE",
                                        std::string("QKT_FILE_CLIENT_CALL_PATH=") + QKT_TRANSCEIVER_PROGRAM};
  const std::string d = "download";
  const Row rows[] = {
      {"bom.cadhost", "service.script", {},
       {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", d, d, d, d, "getFilteredModelsForPartSet"}},
      {"addtemp.cadhost", "service.script", {{"C-300.CATPart", "local work"}},
       {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", d, d}},
      {"addtemp-cft.cadhost", "cft.script", {{"C-300.CATPart", "local work"}},
       {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", "invoke", "login", d, d, "logout"}, cft},
      // The refresh expands the two expanded assemblies once more, then asks for the files' data.
      {"commands.cadhost", "service.script", {},
       {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", d, d, d, d, "expand", "expand", "invoke"}},
      {"nofile.cadhost", "nofile.script", {}, {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", d, d, d}},
      {"interrupt.cadhost", "service.script", {},
       {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", d, d, "getFilteredModelsForPartSet", d, d}},
      {"faults.cadhost", "faults.script", {},
       {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", d, d, d, d, d, d, d}},
      {"highlight.cadhost", "service.script", {}, {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", d, d, d, d}},
      {"identity.cadhost", "nonbom.script", {}, {"login", "invoke", "invoke", d, "invoke"}},
      // The other version kept with its unsaved changes: nothing of M-2 is downloaded until its
      // changes are dropped at last.
      {"identity-kept.cadhost", "nonbom.script", {}, {"login", "invoke", "invoke", d, "invoke", "invoke", "invoke", d, "invoke"}},
      {"files.cadhost", "nonbom.script", {},
       {"login", "invoke", "invoke", d, "invoke", d, "invoke", d, "invoke", d, "invoke", d, d, d, d, d, d}},
      // Each open asks for the file's current data ("invoke") before it decides what to download.
      // A download that breaks off is tried five times, then named once.
      {"open-failed.cadhost", "nonbom.script", {}, {"login", "invoke", "invoke", d, d, d, d, d}},
      // The newer version fails five times; the older copy is not loaded for it, and the load
      // ends in failure.
      {"stale.cadhost", "stale.script", {}, {"login", "invoke", "invoke", d, "invoke", d, d, d, d, d, "invoke"}, {}, false},
      {"temporary-again.cadhost", "nonbom.script", {{"TMP1_P-300.CATPart", "an earlier session's copy"}},
       {"login", "invoke", d}},
      // Each structure load without BOM asks for its files' current data ("invoke") once, before it
      // decides what to download: the second finds the file up to date.
      {"nonbom.cadhost", "nonbom.script", {}, {"login", "invoke", "invoke", d, "invoke"}},
      // The read refused: nothing is downloaded; the retry reads again, then downloads.
      {"readfail.cadhost", "readfail.script", {}, {"login", "invoke", "invoke", "invoke", d}, {}, false},
      // An archive opened, then a temporary open of it beside its files unpacked earlier (the
      // part changed locally since).
      {"archive.cadhost", "nonbom.script", {}, {"login", "invoke", "invoke", d}},
      {"archive-temporary.cadhost", "nonbom.script",
       {{"P-500.CATPart", "local work"}, {"R-100.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"R-100\"/></Document>"}},
       {"login", "invoke", d}},
      // What the PDM data or the session lacks is named to the user before anything is asked.
      {"nopartnumber.cadhost", "service.script", {}, {"login", "invoke"}},
      {"norelation.cadhost", "norelation.script", {}, {"login", "invoke"}},
      // A refresh after another user changed the structure: each expanded assembly is expanded
      // once more (B-200 refused), then the files' data are asked.
      {"gone.cadhost", "gone.script", {}, {"login", "invoke", "multiExpand", "expand", "expand", "invoke"}},
      // The same with the refusal as an error message of the answer.
      {"gone-message.cadhost", "gone-message.script", {},
       {"login", "invoke", "multiExpand", "expand", "expand", "invoke"}},
      // A refresh whose answer the graph refuses changes nothing the user sees.
      {"refused.cadhost", "refused.script", {}, {"login", "invoke", "invoke"}},
      // An expand whose answer the graph refuses leaves the window as it was for the next one.
      {"refused-expand.cadhost", "refused-expand.script", {}, {"login", "invoke", "multiExpand", "expand", "expand"}},
      {"forceload-nonbom.cadhost", "forceload-nonbom.script", {}, {"login", "invoke", "invoke", d, "invoke"}},
      // The user's unsaved changes stay through a force load, and the user is told.
      {"forceload-edited.cadhost", "forceload.script", {},
       {"login", "invoke", "multiExpand", "getFilteredModelsForPartSet", d, d, d, d, "expand", "expand", "invoke"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    const TSTProgramRun run = RunLoadScript(row.script, row.service, row.files, row.env, {}, row.strict);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A failure is told once, never by a box the story did not wait for.
    if (!row.strict) {
      EXPECT_EQ(run.output.find("(default)"), std::string::npos) << run.output;
    }
    EXPECT_EQ(m_Operations, row.operations) << run.output;
  }
}

// The force load in BOM mode (golden trees of the script): it downloads nothing, the product
// without part number is replaced by the part's file the load brought, the values come from the
// refreshed graph, and only the visualization the PDM does not know is named to the user (1662),
// not passed over in silence.
TEST_F(LoadScripts, TheForceLoadReplacesAProductWithoutPartNumberAndWritesItsPartsValues) {
  const TSTProgramRun run = RunLoadScript(
      "forceload.cadhost", "forceload.script",
      {{"C-300.cgr", kUnnumberedVisualization}, {"Z-900.cgr", kUnnumberedVisualization}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[Message box] Error 1662\n\"Z-900.cgr\" is not known to this PDM session"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Error 1510"), std::string::npos) << run.output;
  EXPECT_EQ(m_Operations, (std::vector<std::string>{"login", "invoke", "multiExpand", "getFilteredModelsForPartSet",
                                                    "download", "download", "download", "download", "expand", "expand",
                                                    "invoke"}));
}

// The force load of a product without part number whose file object the PDM now answers with a
// file name the exchange map cannot give: a name that is not a plain file name is refused by the
// file-name check (1150, naming it) before anything is joined to the exchange map; a plain name
// of a file the exchange map does not hold is named with the advice to load first (1795), since
// the force load downloads nothing; a file without part number of its own is named as the reason
// why no values came in (1803), a file of another part as not the part's document (1811). Either
// way the product stays (golden tree), nothing is
// downloaded and the information list stays empty.
TEST_F(LoadScripts, TheForceLoadSaysWhyTheExchangeMapCannotGiveTheFileOfTheProduct) {
  struct Row {
    const char* answered;  // the file name as the answer's XML carries it
    const char* box;
    const char* shown;     // the name as the box shows it
  };
  const Row rows[] = {
      {"../C-300.CATPart", "1150", "../C-300.CATPart"},
      {"models/C-300.CATPart", "1150", "models/C-300.CATPart"},
      {"/tmp/C-300.CATPart", "1150", "/tmp/C-300.CATPart"},
      {"..\\C-300.CATPart", "1150", "..\\C-300.CATPart"},
      {"C-300&#9;.CATPart", "1150", nullptr},
      {"C-301.CATPart", "1795", "C-301.CATPart"},
      // A file the exchange map holds that has no part number itself: the product is replaced
      // by it and the user is told that no values of the PDM could come in (1803).
      {"C-300.cgr", "1803", "C-300.cgr"},
      // A file another program left there under the name, holding another part: it is not
      // taken for the part's document, and the user reads which file and why (1811).
      {"C-399.CATPart", "1811", "C-399.CATPart"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.answered);
    const TSTProgramRun run =
        RunLoadScript("forceload-filename.cadhost", "forceload-filename.script",
                      {{"C-300.cgr", kUnnumberedVisualization}, {"C-399.CATPart", kOtherPart}},
                      {std::string("QKT_TEST_BOX=") + row.box}, {{"@FILENAME@", row.answered}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("[Message box] Error ") + row.box + "\n"), std::string::npos) << run.output;
    if (row.shown) {
      EXPECT_NE(run.output.find(std::string("\"") + row.shown + "\""), std::string::npos) << run.output;
    }
    EXPECT_EQ(run.output.find("Error 1510"), std::string::npos) << run.output;
    EXPECT_EQ(m_Operations, (std::vector<std::string>{"login", "invoke", "multiExpand", "getFilteredModelsForPartSet",
                                                      "download", "download", "download", "download", "expand", "expand",
                                                      "invoke"}));
  }
}

}  // namespace
