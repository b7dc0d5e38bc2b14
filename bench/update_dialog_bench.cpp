// The update dialog's refresh: UpdateDialog on job lists of 500 and 2,000 rows, half of whose
// products carry a new PDM message before each of 20 calls. A refresh must cost the same per row
// whatever the number of rows (a record finds its row without searching the list). The 500-row
// list is the baseline of the same run, timed in alternation with the larger one; the program
// prints one target line, on the median of the alternations' ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchTarget.h"
#include "CATApplicationFrame.h"
#include "CATDlgEditor.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATGetEnv.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATSession.h"
#include "QKTDocUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPsnNode.h"
#include "QKTPdmMessage.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTTestSupport.h"
#include "QKTUpdateParamsDialog.h"

namespace {

const int kCalls = 20;
// Each size runs its 20 calls on this many fresh dialogs.
const int kRepetitions = 7;

[[noreturn]] void Fail(const char* iWhat) {
  std::printf("update dialog benchmark: %s failed\n", iWhat);
  std::exit(1);
}

// The records of the dialog's update: writable only; the update itself is not run.
class BenchJobs : public QKTUpdateParamsJobs {
 public:
  HRESULT GetRecords(CATListValQKTPsnNodeForUpdate*, CATListValQKTPsnNodeForUpdate*,
                     CATListValQKTPsnNodeForUpdate* oWritable) override {
    *oWritable = m_Writable;
    return S_OK;
  }
  HRESULT CreateNewVersionAtUpdate(CATBoolean) override { return S_OK; }
  HRESULT DoUpdate(CATBoolean) override { return S_OK; }
  CATListValQKTPsnNodeForUpdate m_Writable;
};

// An assembly of iRows instances of one part, opened; its instances.
void Assembly(TempFolder& ioFolder, int iRows, CATListValCATBaseUnknown_var* oInstances) {
  if (!WriteTextFile(ioFolder.File("P.CATPart"), "<Document type=\"CATPart\"><Product partNumber=\"P\"/></Document>"))
    Fail("writing the part");
  std::string text = "<Document type=\"CATProduct\"><Product partNumber=\"ROOT-" + std::to_string(iRows) + "\">";
  for (int i = 1; i <= iRows; ++i)
    text += "<Instance name=\"P." + std::to_string(i) + "\" partNumber=\"P\" file=\"P.CATPart\"/>";
  text += "</Product></Document>";
  const std::string path = ioFolder.File("Root" + std::to_string(iRows) + ".CATProduct");
  if (!WriteTextFile(path, text)) Fail("writing the assembly");
  CATDocument* pDoc = nullptr;
  CATIProduct_var spRoot;
  if (FAILED(CATDocumentServices::OpenDocument(path.c_str(), pDoc)) || !pDoc ||
      FAILED(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot)) || !spRoot)
    Fail("opening the assembly");
  std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(spRoot->GetChildren());
  if (!pChildren || pChildren->Size() != iRows) Fail("the instances");
  *oInstances = *pChildren;
}

// The records of iRows rows over an assembly of their own.
struct Rows {
  int count = 0;
  CATListValCATBaseUnknown_var instances;
  std::shared_ptr<BenchJobs> jobs;
};

void Prepare(TempFolder& ioFolder, int iRows, Rows& oRows) {
  oRows.count = iRows;
  Assembly(ioFolder, iRows, &oRows.instances);
  oRows.jobs = std::make_shared<BenchJobs>();
  for (int i = 1; i <= iRows; ++i) {
    QKTPsnNodeForUpdate record;
    CATIProduct_var spInstance = oRows.instances[i];
    if (FAILED(record.SetReferenceNode(spInstance->GetReferenceProduct())) ||
        FAILED(record.AddInstanceNode(spInstance)))
      Fail("a record");
    oRows.jobs->m_Writable.Append(record);
  }
}

// Seconds per row and call of the 20 calls of UpdateDialog on a fresh dialog.
double PerRowAndCall(const Rows& iRows) {
  CATListValQKTPdmMessage Message;
  Message.Append(QKTPdmMessage("stored with a new version", "WARNING"));
  QKTUpdateParamsDialog* pDialog = new QKTUpdateParamsDialog();
  pDialog->Build("Update", "", CATListPtrQKTSimpleListAttr(), iRows.jobs);
  if (pDialog->IsDestructionRequested() || pDialog->GetJobRecordCount() != iRows.count) Fail("building the dialog");
  double seconds = 0;
  for (int call = 0; call < kCalls; ++call) {
    for (int i = 1 + call % 2; i <= iRows.count; i += 2) {
      QKTIPsnNode_var spNode = iRows.instances[i];
      if (!spNode || FAILED(spNode->AddMessagesFromPdm(Message))) Fail("a product's message");
    }
    const auto start = std::chrono::steady_clock::now();
    if (FAILED(pDialog->UpdateDialog())) Fail("UpdateDialog");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  // Half the rows got a result and two output lines per call.
  if (pDialog->GetUpdateTextEditor()->GetLineCount() < kCalls * iRows.count) Fail("the output");
  CATDialog::Destroy(pDialog);
  return seconds / (static_cast<double>(iRows.count) * kCalls);
}

}  // namespace

int main() {
  TempFolder folder;
  if (!folder.Ok()) Fail("making a temporary folder");
  CATSetEnvValue("QKT_XMAP", folder.Path().c_str());
  CATApplicationFrame::CreateFrame();
  CATSession* pSession = nullptr;
  if (FAILED(Create_Session("bench", pSession))) Fail("the session");
  Rows small500, large2000;
  Prepare(folder, 500, small500);
  Prepare(folder, 2000, large2000);
  // The two sizes alternate, so that a busy machine slows both; each alternation gives one ratio,
  // the target takes their median, and the fastest run of each size is printed.
  double small = 0, large = 0;
  BenchAlternations flat;
  for (int repetition = 0; repetition < kRepetitions; ++repetition) {
    const double s = PerRowAndCall(small500), l = PerRowAndCall(large2000);
    flat.Add(s, l);
    if (repetition == 0 || s < small) small = s;
    if (repetition == 0 || l < large) large = l;
  }
  std::printf("UpdateDialog on 500 rows: %.3f us per row and call\n", small * 1e6);
  std::printf("UpdateDialog on 2000 rows: %.3f us per row and call\n", large * 1e6);
  Target("update_dialog_rows_flat", flat, 1.5);
  (void)Delete_Session("bench");  // always succeeds
  QKTGlobVarsUtil::ResetProcessState();
  CATApplicationFrame::DeleteFrame();
  return 0;
}
