// The information-list half of infolist_bench: a list of N entries spread over its sections,
// with the duplicate tests of every add, then Show, which writes them all into the editor. The
// cost per entry must not grow with N.
#ifndef InfoListBench_h
#define InfoListBench_h

#include <algorithm>
#include <chrono>
#include <string>

#include "CATDialog.h"
#include "CATDlgEditor.h"
#include "QKTInfoListDialog.h"

namespace infolistbench {

// The best of iRuns runs, in seconds per entry; false when the list did not show every entry.
// The runs fill one dialog, emptied before each run as a command that starts with a clean list
// does, so that the best run measures the list and not the first touch of fresh memory.
inline bool Run(int iEntries, int iRuns, double* oPerEntry) {
  double best = 1e30;
  QKTInfoListDialog* pDialog = new QKTInfoListDialog();
  pDialog->Build();
  bool complete = true;
  for (int run = 0; run < iRuns && complete; ++run) {
    pDialog->Empty();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iEntries; ++i) {
      const CATUnicodeString usText(("entry " + std::to_string(i) + "@EOL@detail").c_str());
      switch (i % 4) {
        case 0:
          pDialog->AddMessage(usText, QKTInfoListMessageKind_Information);
          break;
        case 1:
          pDialog->AddDownloadedFile(usText);
          break;
        case 2:
          pDialog->AddCouldNotDownloadFile(usText, "locked");
          break;
        default:
          pDialog->AddMessage(usText, QKTInfoListMessageKind_Error);
          break;
      }
    }
    pDialog->Show();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CATDlgEditor* pEditor = pDialog->GetInformationListEditor();
    complete = pEditor && pEditor->GetLineCount() >= iEntries;
    best = std::min(best, seconds / iEntries);
  }
  CATDialog::Destroy(pDialog);
  *oPerEntry = best;
  return complete;
}

}  // namespace infolistbench

#endif
