// A user's session over a large structure, in process: the host shell's script runner with the
// add-in's libraries loaded as the shell loads them, against the stateful loopback PDM service
// in this process, which serves a dataset made into a temporary folder: assemblies of 200 parts
// and of 2000, one of each for every alternation (nine tenths of the parts directly below the
// assembly, the others in sub-assemblies of ten parts, each part with its CATPart file).
//
// Each session logs in, opens the assembly in a PDM window, expands its bill of material over all
// levels (timed: expand), shows the bounding boxes of its parts (bounding boxes: one box per part,
// named after its rep node), loads the structure into an empty exchange map (load), checks one
// part out, renames it in the product window, updates the PDM (update of one part: the update
// dialog's collection and the upload) and checks the part in; then the same for every tenth part
// at once (check-out, update and check-in of a tenth); it deletes the assembly in its PDM window
// (delete: the information list names every rep node taken out with the product it stood for)
// and logs out (logout: the windows and the session data go). The sessions of both sizes run in
// alternation, each over a structure of its own; every step must succeed as the strict shell
// demands, each update must send the parts renamed and the delete name every rep node.
//
// Targets (the median of the alternations' ratios of the time at 2000 parts over the time at 200
// parts; goal <= 12: ten times the parts at most twelve times the time): structure_load,
// structure_update_one, structure_checkin_one, structure_checkout_tenth, structure_update_tenth,
// structure_checkin_tenth, structure_delete, structure_logout, structure_bounding_boxes. Info
// lines: the same ratios of the expand and the check-out of one part.
//
// `structure_bench SMALL LARGE [ALTERNATIONS]` runs another pair of sizes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTarget.h"
#include "StructureSessionBench.h"
#include "TSTLargeStructure.h"

namespace {

const char* const kPassword = "structure-bench";

// The steps of a session that are timed, in the order they run.
enum Step {
  kExpand, kBoxes, kLoad, kCheckOut, kUpdate, kCheckIn, kCheckOutMany, kUpdateMany, kCheckInMany, kDelete, kLogout,
  kSteps
};
const char* const kStepNames[kSteps] = {
    "expand",   "bounding boxes",      "load",          "check-out of one part", "update of one part",
    "check-in of one part", "check-out of a tenth", "update of a tenth", "check-in of a tenth", "delete",
    "logout"};

double Seconds(const std::chrono::steady_clock::time_point& iStart) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - iStart).count();
}

class StructureBench : public StructureSessionBench {
 public:
  StructureBench() : StructureSessionBench("structure_bench", kPassword) {}

  bool Start(const std::vector<tst_large::Structure>& iStructures) {
    setenv("QKT_BNDBOX_SUPPORT", "ON", 1);
    return StructureSessionBench::Start(iStructures);
  }

  // One session over the structure, changing its part iPart, then every tenth part from the
  // second on: the seconds of each step, or false when a step failed (told on standard error).
  bool Session(const tst_large::Structure& iStructure, int iPart, double (&oSeconds)[kSteps]) {
    const std::string& iRoot = iStructure.root;
    const std::string root = "\"" + iStructure.RootText() + "\"";
    const std::string part = "\"" + iStructure.PdmPath(iPart) + "\"";
    const std::string window = "\"" + iStructure.RootText() + " (logged in as demo)\"";
    std::string tenth, renameTenth;
    std::vector<std::string> tenthNumbers;
    for (int i = 2; i <= iStructure.parts; i += 10) {
      tenth += " \"" + iStructure.PdmPath(i) + "\"";
      renameTenth += "product set-property " + iStructure.ProductPath(i) + " nomenclature \"Renamed tenth\"\n";
      tenthNumbers.push_back(iStructure.PartNumber(i));
    }
    const bool ok =
        Run(LoginAndOpen(iStructure)) &&
        Timed(kExpand, "command \"MultiExpandArasPart BOM->BOM\"\n", oSeconds) &&
        Timed(kBoxes, "pick " + root + "\ncommand QKTPdmWksCtxExpandBndBoxCmdHdr\n", oSeconds) && OneBoxPerPart(iStructure.parts) &&
        Timed(kLoad, "pick " + root + "\ncommand QKTPdmWksCtxLoadStructureCmdHdr\n", oSeconds) &&
        Timed(kCheckOut,
              "switch-window " + window + "\npick " + part + "\nanswer Question yes\ncommand QKTPdmWksCtxCheckOutCmdHdr\n",
              oSeconds) &&
        Run("switch-window " + iRoot + ".CATProduct\nproduct set-property " + iStructure.ProductPath(iPart) +
            " nomenclature \"Renamed part\"\n") &&
        Timed(kUpdate, "command QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\n", oSeconds) &&
        UpdatedParts({iStructure.PartNumber(iPart)}) &&
        Timed(kCheckIn,
              "switch-window " + window + "\npick " + part + "\nanswer Question yes\ncommand QKTPdmWksCtxCheckInCmdHdr\n",
              oSeconds) &&
        Timed(kCheckOutMany,
              "switch-window " + window + "\npick" + tenth + "\nanswer Question yes\ncommand QKTPdmWksCtxCheckOutCmdHdr\n",
              oSeconds) &&
        Run("switch-window " + iRoot + ".CATProduct\n" + renameTenth) &&
        Timed(kUpdateMany, "command QKTGenWksUpdatePdmCmdHdr\nin QKTUpdateParamsDialog\npress UpdateButton\n", oSeconds) &&
        UpdatedParts(tenthNumbers) &&
        Timed(kCheckInMany,
              "switch-window " + window + "\npick" + tenth + "\nanswer Question yes\ncommand QKTPdmWksCtxCheckInCmdHdr\n",
              oSeconds) &&
        Timed(kDelete, "switch-window " + window + "\npick " + root + "\nanswer Question yes\ndelete\n", oSeconds) &&
        ToldRemovedRepNodes(iStructure.RepNodes()) &&
        Timed(kLogout, "answer Question yes\ncommand QKTGenWksLogoutCmdHdr\n", oSeconds);
    EndSession();
    return ok;
  }

 private:
  bool Timed(Step iStep, const std::string& iStatements, double (&oSeconds)[kSteps]) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = Run(iStatements);
    oSeconds[iStep] = Seconds(start);
    return ok;
  }
  // The update dialog shows one job for each of the parts, each file uploaded; then it is closed.
  bool UpdatedParts(const std::vector<std::string>& iPartNumbers) {
    if (!Run("print dialog QKTUpdateParamsDialog\n")) return false;
    const std::string printed = m_transcript.str();
    size_t jobs = 0, done = 0;
    for (size_t at = printed.find("| update |"); at != std::string::npos; at = printed.find("| update |", at + 1)) ++jobs;
    for (size_t at = printed.find("| update | done |"); at != std::string::npos;
         at = printed.find("| update | done |", at + 1))
      ++done;
    bool named = true;
    for (const std::string& number : iPartNumbers)
      named = named && printed.find(number + ".CATPart | " + number + ", " + number + ".CATPart | ") != std::string::npos;
    if (jobs != iPartNumbers.size() || done != jobs || !named)
      return Fail(("the update did not send the " + std::to_string(iPartNumbers.size()) + " parts:\n" +
                   printed.substr(0, 4000)).c_str());
    return Run("in QKTUpdateParamsDialog\nclose\n");
  }
  // The PDM window shows one bounding box per part, named after the part's rep node.
  bool OneBoxPerPart(int iParts) {
    if (!Run("print window\n")) return false;
    const std::string printed = m_transcript.str();
    int boxes = 0, partBoxes = 0;
    for (size_t at = printed.find("\nbox \""); at != std::string::npos; at = printed.find("\nbox \"", at + 1)) {
      ++boxes;
      const size_t end = printed.find('\n', at + 1);
      partBoxes += printed.substr(at, end - at).find(", Part ") != std::string::npos ? 1 : 0;
    }
    if (boxes != iParts || partBoxes != iParts)
      return Fail(("the window shows " + std::to_string(boxes) + " boxes, " + std::to_string(partBoxes) +
                   " of them of parts, not one for each of the " + std::to_string(iParts) + " parts")
                      .c_str());
    return true;
  }
  // The information list names each rep node that the delete of the root took out of the PDM
  // window with the product it stood for: the root, its sub-assemblies and its parts.
  bool ToldRemovedRepNodes(int iRepNodes) {
    if (!Run("print infolist\n")) return false;
    const std::string printed = m_transcript.str();
    int told = 0;
    for (size_t at = printed.find("was removed from the PDM window; it stood for the CATIA product");
         at != std::string::npos; at = printed.find("was removed from the PDM window", at + 1))
      ++told;
    if (told != iRepNodes)
      return Fail(("the delete told " + std::to_string(told) + " removed rep nodes, not " + std::to_string(iRepNodes) +
                   ":\n" + printed.substr(0, 2000)).c_str());
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int small = argc > 2 ? std::atoi(argv[1]) : 200, large = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int alternations = argc > 3 ? std::atoi(argv[3]) : 3;
  if (small < 1 || large < small || alternations < 1) {
    std::fprintf(stderr, "usage: structure_bench [SMALL LARGE [ALTERNATIONS]]\n");
    return 2;
  }
  // A structure of each size for each alternation: each session deletes its root at the end.
  const int sizes[2] = {small, large};
  // Nine tenths of the parts directly below the assembly, the others in sub-assemblies: what
  // grows with the breadth of a level shows.
  auto structure = [&sizes](int iSize, int iRound) {
    return tst_large::Structure{"A-" + std::to_string((iSize + 1) * 1000 + iRound + 1), sizes[iSize],
                                sizes[iSize] * 9 / 10};
  };
  std::vector<tst_large::Structure> structures;
  for (int round = 0; round < alternations; ++round)
    for (int s = 0; s < 2; ++s) structures.push_back(structure(s, round));
  StructureBench bench;
  if (!bench.Start(structures)) return 1;
  // Each alternation runs a session of each size and gives one ratio per step; the best time of
  // each step and size is printed.
  BenchAlternations ratios[kSteps];
  double best[2][kSteps];
  std::fill(&best[0][0], &best[0][0] + 2 * kSteps, 1e30);
  bool ok = true;
  for (int round = 0; round < alternations && ok; ++round) {
    double seconds[2][kSteps] = {};
    for (int s = 0; s < 2 && ok; ++s) {
      ok = bench.Session(structure(s, round), 1, seconds[s]);
      for (int step = 0; step < kSteps; ++step) best[s][step] = std::min(best[s][step], seconds[s][step]);
    }
    if (ok)
      for (int step = 0; step < kSteps; ++step) ratios[step].Add(seconds[0][step], seconds[1][step]);
  }
  bench.Stop();
  if (!ok) return 1;
  for (int step = 0; step < kSteps; ++step)
    std::printf("%s: %.3f s at %d parts, %.3f s at %d parts\n", kStepNames[step], best[0][step], sizes[0],
                best[1][step], sizes[1]);
  // Ten times the parts at most twelve times the time; another pair of sizes scales the goal.
  const double goal = 1.2 * large / small;
  InfoLine("structure_expand", ratios[kExpand].Median());
  InfoLine("structure_checkout_one", ratios[kCheckOut].Median());
  Target("structure_load", ratios[kLoad], goal);
  Target("structure_update_one", ratios[kUpdate], goal);
  Target("structure_checkin_one", ratios[kCheckIn], goal);
  Target("structure_checkout_tenth", ratios[kCheckOutMany], goal);
  Target("structure_update_tenth", ratios[kUpdateMany], goal);
  Target("structure_checkin_tenth", ratios[kCheckInMany], goal);
  Target("structure_delete", ratios[kDelete], goal);
  Target("structure_logout", ratios[kLogout], goal);
  Target("structure_bounding_boxes", ratios[kBoxes], goal);
  return 0;
}
