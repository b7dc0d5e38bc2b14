// The upload results of the update of the PDM, read against the update's writable entries:
// stand-in documents whose products carry the product-extension doubles, CATIA-file PDM nodes of
// the graph doubles, the frame's information list double.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATIProgressTask.h"
#include "CATProgressPrinter.h"
#include "CATTaskController.h"
#include "UpdateTestSupport.h"

namespace {

class UploadResultTest : public UpdateTest {};

// Each result by its text, whether its id is a writable entry's (whose product takes the report)
// or another file of the graph, the PDM system, and the kind of file: where it is reported,
// what comes back, and whether the file's new-version request is cleared.
TEST_F(UploadResultTest, EachResultIsReportedOnceWhereItBelongs) {
  struct Row {
    const char* name;
    const char* system;
    const char* id;
    const char* file;
    const char* result;
    int entries, nodes;                     // returned
    std::vector<std::string> productMessages;  // of BOLT
    std::vector<std::string> uploaded, failed;  // information list
    const char* boltNewVersion;             // "QktCreateNewVersion" of BOLT's file node after
    const char* otherNewVersion;            // of the other file node after
  };
  const Row rows[] = {
      {"entry OK on Aras", "Aras", "K-BOLT", "Bolt.CATPart", "OK", 1, 0,
       {"INFORMATION:The file \"Bolt.CATPart\" was uploaded."}, {}, {}, "false", "true"},
      {"entry OK on Matrix", "Matrix", "K-BOLT", "Bolt.CATPart", "OK", 1, 0,
       {"INFORMATION:The file \"Bolt.CATPart\" was uploaded."}, {}, {}, "true", "true"},
      {"entry ok (lower case) fails", "Aras", "K-BOLT", "Bolt.CATPart", "ok", 0, 0,
       {"ERROR:The file \"Bolt.CATPart\" could not be uploaded.", "ERROR:locked"}, {}, {}, "true", "true"},
      {"entry failed", "Matrix", "K-BOLT", "Bolt.CATPart", "FAILED", 0, 0,
       {"ERROR:The file \"Bolt.CATPart\" could not be uploaded.", "ERROR:locked"}, {}, {}, "true", "true"},
      {"other file OK on Aras", "Aras", "K-CGR", "Shape.cgr", "OK", 0, 1, {}, {"Shape.cgr"}, {}, "true", "false"},
      {"other file OK on Matrix", "Matrix", "K-CGR", "Shape.cgr", "OK", 0, 1, {}, {"Shape.cgr"}, {}, "true", "true"},
      {"other file failed", "Aras", "K-CGR", "Shape.cgr", "ERROR", 0, 0, {}, {}, {"Shape.cgr: locked"}, "true", "true"},
      {"unknown id failed", "Aras", "K-NONE", "Lost.CATPart", "ERROR", 0, 0, {}, {}, {"Lost.CATPart: locked"}, "true",
       "true"},
      {"derived cgm OK", "Aras", "K-BOLT", "D-A-1.cgm", "OK", 0, 0, {}, {}, {}, "true", "true"},
      {"derived PDF failed", "Aras", "K-BOLT", "D-A-1.PDF", "ERROR", 0, 0, {}, {}, {"D-A-1.PDF: locked"}, "true",
       "true"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UseSystem(row.system);
    TSTGlobalOnFrame::s_Entries.clear();
    TSTPsnWorld::Part("BOLT").m_Messages.clear();
    const CATBaseUnknown_var spBoltFile = GraphFile("K-BOLT", "true");
    const CATBaseUnknown_var spOtherFile = GraphFile("K-CGR", "true");
    TSTPsnWorld::Part("BOLT").m_spFile = spBoltFile;

    QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
    QKTUpdatePdmMgr* pMgr = new QKTUpdatePdmMgr(NULL, NULL_var, FALSE, spRun.get());
    TSTUpdatePdmMgrAccess::Writable(*pMgr).Append(EntryOf(Instance("Bolt.1")));
    CATListValQKTCftResultMessage Results;
    QKTCftResultMessage Result;
    Result.m_usId = row.id;
    Result.m_usFileName = row.file;
    Result.m_usResult = row.result;
    Result.m_usMessage = "locked";
    Results.Append(Result);
    CATListValQKTPsnNodeForUpdate Entries;
    CATListValCATBaseUnknown_var Nodes;
    const HRESULT hr = pMgr->ProcessUploadResult(Results, &Entries, &Nodes);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(Entries.Size(), row.entries);
    EXPECT_EQ(Nodes.Size(), row.nodes);
    EXPECT_EQ(TSTPsnWorld::Part("BOLT").m_Messages, row.productMessages);
    EXPECT_EQ(TSTGlobalOnFrame::Texts("AddUploadedFilesInfo"), row.uploaded);
    EXPECT_EQ(TSTGlobalOnFrame::Texts("AddFileUploadsFailedInfo"), row.failed);
    EXPECT_EQ(Info(spBoltFile, "QktCreateNewVersion"), row.boltNewVersion);
    EXPECT_EQ(Info(spOtherFile, "QktCreateNewVersion"), row.otherNewVersion);
    pMgr->Release();
  }
}

// An "OK" for a key that neither an entry nor the graph knows cannot be placed: the call fails
// and reports nothing half.
TEST_F(UploadResultTest, OkForAKeyNobodyKnowsFails) {
  UseSystem("Aras");
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKTUpdatePdmMgr* pMgr = new QKTUpdatePdmMgr(NULL, NULL_var, FALSE, spRun.get());
  CATListValQKTCftResultMessage Results;
  QKTCftResultMessage Result;
  Result.m_usId = "K-NONE";
  Result.m_usFileName = "Lost.CATPart";
  Result.m_usResult = "OK";
  Results.Append(Result);
  CATListValQKTPsnNodeForUpdate Entries;
  CATListValCATBaseUnknown_var Nodes;
  EXPECT_THAT(pMgr->ProcessUploadResult(Results, &Entries, &Nodes), IsPreconditionFailure("bNodeExists"));
  EXPECT_EQ(TSTGlobalOnFrame::Count("AddUploadedFilesInfo"), 0);
  pMgr->Release();
}

// Files the upload kept out (a value that cannot travel) join the failed uploads, after the
// transceiver's own.
TEST_F(UploadResultTest, FilesKeptOutAreFailedUploads) {
  UseSystem("Matrix");
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKTUpdatePdmMgr* pMgr = new QKTUpdatePdmMgr(NULL, NULL_var, FALSE, spRun.get());
  CATListValCATUnicodeString Names, Reasons;
  Names.Append("Odd|Name.CATPart");
  Reasons.Append("not sent");
  pMgr->SetFilesKeptOut(Names, Reasons);
  CATListValQKTCftResultMessage Results;
  QKTCftResultMessage Result;
  Result.m_usId = "K-X";
  Result.m_usFileName = "X.CATPart";
  Result.m_usResult = "ERROR";
  Result.m_usMessage = "locked";
  Results.Append(Result);
  CATListValQKTPsnNodeForUpdate Entries;
  CATListValCATBaseUnknown_var Nodes;
  EXPECT_EQ(pMgr->ProcessUploadResult(Results, &Entries, &Nodes), S_OK);
  EXPECT_THAT(TSTGlobalOnFrame::Texts("AddFileUploadsFailedInfo"),
              testing::ElementsAre("X.CATPart: locked", "Odd|Name.CATPart: not sent"));
  pMgr->Release();
}

// Every state the display of a task goes through, as the shell prints a line.
class TSTProgressRecorder : public CATProgressListener {
 public:
  TSTProgressRecorder() { CATTaskController::SetProgressListener(this); }
  ~TSTProgressRecorder() override { CATTaskController::SetProgressListener(nullptr); }
  void TaskChanged(const CATTaskProgressUI& iUI) override { Note(iUI); }
  void TaskEnded(const CATTaskProgressUI& iUI) override { Note(iUI); }
  std::vector<std::string> m_Lines;  // without repeats of the line before

 private:
  void Note(const CATTaskProgressUI& iUI) {
    const std::string line = CATProgressPrinter::FormatLine(iUI);
    if (m_Lines.empty() || m_Lines.back() != line) m_Lines.push_back(line);
  }
};

// The upload's steps as the user follows them, the task run by the host's task controller as the
// update runs it: each step is named once the steps before it are counted done, so no step shows
// before its place and the last line is the end of the range.
TEST_F(UploadResultTest, TheProgressNamesEachStepAtItsPlace) {
  UseSystem("Aras");
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKTUpdatePdmMgr* pMgr = new QKTUpdatePdmMgr(NULL, NULL_var, FALSE, spRun.get());
  CATIProgressTask_var spTask(pMgr);
  ASSERT_TRUE(!!spTask);
  TSTProgressRecorder Recorder;
  CATTaskController Controller;
  const HRESULT hr = Controller.Schedule(spTask, TRUE, NULL, TRUE, FALSE, 0.0, CATTaskInterruptByUser);
  EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
  EXPECT_THAT(Recorder.m_Lines, testing::ElementsAre("[QKTUpdatePdmMgr] 0/5",
                                                     "[QKTUpdatePdmMgr] 0/5 Saving the documents",
                                                     "[QKTUpdatePdmMgr] 1/5 Saving the documents",
                                                     "[QKTUpdatePdmMgr] 1/5 Collecting the files to send",
                                                     "[QKTUpdatePdmMgr] 2/5 Collecting the files to send",
                                                     "[QKTUpdatePdmMgr] 2/5 Uploading the files",
                                                     "[QKTUpdatePdmMgr] 3/5 Uploading the files",
                                                     "[QKTUpdatePdmMgr] 3/5 Reading the upload results",
                                                     "[QKTUpdatePdmMgr] 4/5 Reading the upload results",
                                                     "[QKTUpdatePdmMgr] 4/5 Updating the PDM file data",
                                                     "[QKTUpdatePdmMgr] 5/5 Updating the PDM file data",
                                                     "[QKTUpdatePdmMgr] 5/5 Done"));
  spTask = NULL_var;
  pMgr->Release();
}

}  // namespace

namespace {

class UpdateKeyTest : public UpdateTest {};

// The entry of a key: exact (case and all), none for an
// unknown key; an empty key is refused before anything is searched.
TEST_F(UpdateKeyTest, EntryOfAKeyIsFoundByItsExactKey) {
  TSTPsnWorld::Part("BOLT").m_spFile = TSTGraphObj::Create("K-Bolt", "PartDoc");
  TSTPsnWorld::Part("NUT").m_spFile = TSTGraphObj::Create("K-Nut", "PartDoc");
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKTUpdatePdmMgr* pMgr = new QKTUpdatePdmMgr(NULL, NULL_var, FALSE, spRun.get());
  CATListValQKTPsnNodeForUpdate& Writable = TSTUpdatePdmMgrAccess::Writable(*pMgr);
  Writable.Append(EntryOf(Instance("Bolt.1")));
  Writable.Append(EntryOf(Instance("Nut.1")));
  const struct {
    const char* key;
    const char* found;  // part number of the entry found, "" for none
  } rows[] = {{"K-Bolt", "BOLT"}, {"K-Nut", "NUT"}, {"k-bolt", ""}, {"K-Bolt ", ""}, {"K-Other", ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    QKTPsnNodeForUpdate Found;
    const HRESULT hr = pMgr->GetUpdateNodeForPdmKey(row.key, Writable, &Found);
    CATIProduct_var spReference;
    if (*row.found) {
      EXPECT_EQ(hr, S_OK);
      ASSERT_EQ(S_OK, Found.GetReferenceNode(&spReference));
      EXPECT_EQ(spReference->GetPartNumber().StdString(), row.found);
    } else {
      EXPECT_THAT(hr, IsPlainFailure());
    }
  }
  QKTPsnNodeForUpdate Found;
  EXPECT_THAT(pMgr->GetUpdateNodeForPdmKey("", Writable, &Found), IsPreconditionFailure());
  pMgr->Release();
}

}  // namespace
