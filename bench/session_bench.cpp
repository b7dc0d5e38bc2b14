// Opening a product whose structure names N part documents (N = 10^3 and 10^4), each a file of
// its own: the host opens every linked document and looks each up in the session first, and a
// structure load then finds each document by its path. The time is taken per document.
//
// Target: session_open_flat (time per document at 10^4 over the time per document at 10^3, the
// median of alternations of the sizes, goal <= 1.5: the session's lookups do not grow with the
// documents already in it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "BenchTarget.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {

std::string PartFile(int i) { return "P-" + std::to_string(i) + ".CATPart"; }

// A product of iParts instances, each of its own part document, in the folder.
bool WriteStructure(const TempFolder& iFolder, int iParts, const std::string& iProduct) {
  std::string instances;
  for (int i = 1; i <= iParts; ++i) {
    const std::string number = "P-" + std::to_string(i);
    if (!WriteTextFile(iFolder.File(PartFile(i)),
                       "<?xml version=\"1.0\"?>\n<Document type=\"CATPart\" format=\"1\">\n  <Product partNumber=\"" +
                           number + "\"/>\n</Document>\n"))
      return false;
    instances += "    <Instance name=\"" + number + ".1\" partNumber=\"" + number + "\" file=\"" + PartFile(i) +
                 "\" position=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n";
  }
  return WriteTextFile(iFolder.File(iProduct), "<?xml version=\"1.0\"?>\n<Document type=\"CATProduct\" format=\"1\">\n"
                                               "  <Product partNumber=\"ROOT\">\n" +
                                                   instances + "  </Product>\n</Document>\n");
}

// Seconds per document of opening the product and finding each of its documents by path; negative
// when a document is missing.
double OpenAndFind(const TempFolder& iFolder, int iParts, const std::string& iProduct) {
  const auto start = std::chrono::steady_clock::now();
  CATDocument* pProduct = nullptr;
  if (FAILED(CATDocumentServices::OpenDocument(iFolder.File(iProduct).c_str(), pProduct)) || !pProduct) return -1;
  CATSession* pSession = GetPtrSession();
  for (int i = 1; i <= iParts; ++i)
    if (!pSession->FindByStorageName(iFolder.File(PartFile(i)).c_str())) return -1;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (pSession->GetDocumentCount() != iParts + 1) return -1;
  (void)Delete_Session("bench");  // always succeeds
  return seconds / (iParts + 1);
}

}  // namespace

int main() {
  const int sizes[2] = {1000, 10000};
  TempFolder folders[2];
  for (int s = 0; s < 2; ++s)
    if (!folders[s].Ok() || !WriteStructure(folders[s], sizes[s], "Root.CATProduct")) {
      std::fprintf(stderr, "session_bench: the documents cannot be written\n");
      return 1;
    }
  double best[2] = {1e9, 1e9};
  BenchAlternations flat;
  for (int round = 0; round < 3; ++round) {
    double perDocument[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
      perDocument[s] = OpenAndFind(folders[s], sizes[s], "Root.CATProduct");
      if (perDocument[s] < 0) {
        std::fprintf(stderr, "session_bench: a document of %d is not in the session\n", sizes[s]);
        return 1;
      }
      best[s] = std::min(best[s], perDocument[s]);
    }
    flat.Add(perDocument[0], perDocument[1]);
  }
  std::printf("open of a product of 1000 parts: %.1f us per document; of 10000 parts: %.1f us per document\n",
              best[0] * 1e6, best[1] * 1e6);
  Target("session_open_flat", flat, 1.5);
  return 0;
}
