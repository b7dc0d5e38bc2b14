// The exchange map: the backup pair around a load and the download decision, on real files in
// a temporary exchange map with the record of downloaded files and scripted answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>

#include "CATDialogDriver.h"
#include "CATDlgNotify.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATSession.h"
#include "FileTestSupport.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QktInfoTestSupport.h"
#include "TSTGlobalOnFrame.h"

using qkt_file_test::Exists;

namespace {
namespace ex_map_download_tests {

const char* const kPart = "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"P\"/></Document>";
const char* const kPdmDate = "2024-05-06T07:08:09";

class ExMapTest : public QktInfoTest {
 protected:
  void SetUp() override {
    QktInfoTest::SetUp();
    m_Xmap = m_Folder.Path() + "/xmap";
    CATDialogDriver::SetMode(CATDialogDriver::Strict);
  }
  void TearDown() override {
    EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty()) << "unexpected message box";
    EXPECT_EQ(CATDialogDriver::GetQueuedAnswerCount(), 0) << "a scripted answer was not used";
    CATDialogDriver::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    (void)Delete_Session("test");  // always succeeds
    CATFrmLayout::DeleteLayout();
    QktInfoTest::TearDown();
  }
  std::string Path(const std::string& iName) const { return m_Xmap + "/" + iName; }
  void Put(const std::string& iName, const std::string& iText = kPart) { WriteTextFile(Path(iName), iText); }
  std::string Read(const std::string& iName) const { return ReadTextFile(Path(iName)); }
  // The client time text of the file (its modification time in seconds).
  std::string TimeOf(const std::string& iName) const {
    struct stat status;
    return ::stat(Path(iName).c_str(), &status) == 0 ? std::to_string(status.st_mtime) : "";
  }
  // Records the file as downloaded with the PDM date; unchanged since then when iChanged is false.
  void Record(const std::string& iName, const std::string& iPdmDate, bool iChanged) {
    const std::string atUpdate = iChanged ? "1000" : TimeOf(iName).empty() ? "1000" : TimeOf(iName);
    ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation(iName.c_str(), iPdmDate.c_str(), "1000",
                                                                         atUpdate.c_str())));
  }
  // The document of the item a file node of the name stands for (its part number is the name
  // without extension), with a nomenclature that tells versions apart.
  static std::string ItemPart(const std::string& iName, const std::string& iNomenclature) {
    return "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"" + iName.substr(0, iName.find('.')) +
           "\" nomenclature=\"" + iNomenclature + "\"/></Document>";
  }
  QKTIPdmNode_var FileNode(const std::string& iName, const std::string& iPdmDate = kPdmDate) {
    return Obj({{"CatiaFileName", iName}, {"QktLastUpdate", iPdmDate}});
  }
  static std::vector<std::string> Names(const CATListValCATBaseUnknown_var& iNodes) {
    std::vector<std::string> names;
    for (int i = 1; i <= iNodes.Size(); ++i) names.push_back(Entry(QKTIPdmNode_var(iNodes[i]), "CatiaFileName"));
    return names;
  }
  std::string m_Xmap;
  TSTFrameScope m_Frame;
};

// One row per case: what is on disk and in the record, the answer to a question, and what
// the decision does: download or not, questions asked, the node's "QktDownloaded" entry.
TEST_F(ExMapTest, DownloadDecisionTable) {
  enum Disk { kNone, kUnchanged, kChanged };
  struct Row {
    const char* what;
    bool recorded;
    bool sameDate;
    Disk disk;
    int answer;  // 0: no question expected
    bool download;
    const char* downloadedEntry;
  } rows[] = {
      {"not recorded, not on disk", false, true, kNone, 0, true, "<missing>"},
      {"not recorded, a local file there, keep it", false, true, kChanged, CATDlgNfyAnswerNo, false, "true"},
      {"not recorded, a local file there, overwrite", false, true, kChanged, CATDlgNfyAnswerYes, true, "<missing>"},
      {"new in the PDM, unchanged here", true, false, kUnchanged, 0, true, "<missing>"},
      {"new in the PDM, changed here, keep it", true, false, kChanged, CATDlgNfyAnswerNo, false, "true"},
      {"same date, deleted here", true, true, kNone, 0, true, "<missing>"},
      {"same date, unchanged", true, true, kUnchanged, 0, false, "true"},
      {"same date, changed here, overwrite", true, true, kChanged, CATDlgNfyAnswerYes, true, "<missing>"},
      {"same date, changed here, keep it", true, true, kChanged, CATDlgNfyAnswerNo, false, "true"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string name = "F" + std::to_string(++n) + ".CATPart";
    if (row.disk != kNone) Put(name, ItemPart(name, row.what));
    if (row.recorded) Record(name, row.sameDate ? kPdmDate : "2020-01-01T00:00:00", row.disk == kChanged);
    const std::string before = row.disk != kNone ? Read(name) : "";
    if (row.answer) CATDialogDriver::QueueAnswer(row.answer);
    const size_t boxes = CATDialogDriver::GetShownBoxes().size();

    QKTIPdmNode_var spNode = FileNode(name);
    unsigned char bDownload = 2;
    ASSERT_EQ(S_OK, QKTFileUtil::DownloadIsNecessary(spNode, &bDownload));
    EXPECT_EQ(row.download ? 1 : 0, bDownload);
    EXPECT_EQ(row.answer ? 1u : 0u, CATDialogDriver::GetShownBoxes().size() - boxes);
    EXPECT_EQ(row.downloadedEntry, Entry(spNode, "QktDownloaded"));
    // The decision itself changes nothing on disk.
    EXPECT_EQ(row.disk != kNone, Exists(Path(name)));
    if (row.disk != kNone) {
      EXPECT_EQ(before, Read(name));
    }
  }
  EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
}

// The record keeps the file's time to the nanosecond: a change saved within the second in which
// the record took the file for the PDM's (just after an upload or a download) is still a change,
// and a record an earlier version wrote (whole seconds) still finds an unchanged file unchanged.
// On a volume of coarse times (FAT) a change can keep the recorded time: there the record's bytes
// stamp (size and digest) tells it, also a change of the same size; a bytes stamp of another time
// (the time rewritten by an earlier version alone) is not taken for the file's.
TEST_F(ExMapTest, AChangeWithinTheSecondOfItsRecordIsAChange) {
  enum Bytes { kNoBytes, kBytes, kStaleBytes };
  struct Row {
    const char* what;
    long recordedAt;  // nanoseconds of the file's time when it was recorded
    bool wholeSeconds;  // recorded as an earlier version records
    long changedAt;     // nanoseconds of the file's time when the user saved it again (-1: not saved)
    bool coarse;        // the volume keeps coarse times
    Bytes bytes;        // what the record holds of the file's bytes
    bool asked;
  } rows[] = {
      {"saved again within the second of its record", 100000000, false, 900000000, false, kBytes, true},
      {"unchanged since its record", 100000000, false, -1, false, kBytes, false},
      {"unchanged since an earlier version's record", 100000000, true, -1, false, kNoBytes, false},
      {"saved again keeping its time, on a volume of coarse times", 100000000, false, 100000000, true, kBytes, true},
      {"unchanged, on a volume of coarse times", 100000000, false, -1, true, kBytes, false},
      {"saved again keeping its time, its bytes stamp of another time", 100000000, false, 100000000, true, kStaleBytes,
       false},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScopedEnvironment environment;
    environment.Set("QKT_XMAP_COARSE_TIMES", row.coarse ? "1" : "0");
    const std::string name = "S" + std::to_string(++n) + ".CATPart";
    const auto setTime = [&](long iNanoseconds) {
      struct timespec times[2] = {{1700000000, iNanoseconds}, {1700000000, iNanoseconds}};
      ASSERT_EQ(0, ::utimensat(AT_FDCWD, Path(name).c_str(), times, 0));
    };
    Put(name, ItemPart(name, "as the PDM holds it"));
    setTime(row.recordedAt);
    CATUnicodeString usStamp, usBytes;
    ASSERT_EQ(S_OK, QKTFileUtil::GetBytesStampOfFile(Path(name).c_str(), &usStamp, &usBytes));
    EXPECT_EQ("1700000000.100000000", usStamp.StdString());
    const std::string recorded = row.wholeSeconds ? "1700000000" : usStamp.StdString();
    std::string bytes = row.bytes == kNoBytes ? "" : usBytes.StdString();
    if (row.bytes == kStaleBytes) bytes.replace(0, recorded.size(), "1600000000.000000000");
    ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation(name.c_str(), kPdmDate, recorded.c_str(),
                                                                         recorded.c_str(), bytes.c_str())));
    if (row.changedAt >= 0) {
      Put(name, ItemPart(name, "as the PDM holds iT"));  // the same size
      setTime(row.changedAt);
    }
    if (row.asked) CATDialogDriver::QueueAnswer(CATDlgNfyAnswerNo);
    const size_t boxes = CATDialogDriver::GetShownBoxes().size();
    unsigned char bDownload = 2;
    ASSERT_EQ(S_OK, QKTFileUtil::DownloadIsNecessary(FileNode(name), &bDownload));
    EXPECT_EQ(row.asked ? 1u : 0u, CATDialogDriver::GetShownBoxes().size() - boxes);
    EXPECT_EQ(0, bDownload);
  }
}

TEST_F(ExMapTest, OneQuestionPerLoadAndNodesWithoutFileOrOpenInTheSession) {
  CATListValCATBaseUnknown_var nodes, toDownload;
  for (const char* name : {"A.CATPart", "B.CATPart", "C.CATPart"}) {
    Put(name, ItemPart(name, "changed"));
    Record(name, kPdmDate, true);
    nodes.Append(FileNode(name));
  }
  nodes.Append(Obj({{"QktLastUpdate", kPdmDate}}));  // no CATIA file
  Put("Open.CATPart");
  Record("Open.CATPart", "2020-01-01T00:00:00", false);
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(Path("Open.CATPart").c_str(), pDoc));
  nodes.Append(FileNode("Open.CATPart"));

  CATDialogDriver::QueueAnswer(CATDlgNfyAnswerYes);
  ASSERT_EQ(S_OK, QKTFileUtil::CollectAllFilesWhereDownloadNecessary(nodes, &toDownload));
  ASSERT_EQ(1u, CATDialogDriver::GetShownBoxes().size());
  // The question names the files it asks about.
  EXPECT_NE(CATDialogDriver::GetShownBoxes()[0].message.StdString().find(":\nA.CATPart\nB.CATPart\nC.CATPart\nOverwrite"),
            std::string::npos)
      << CATDialogDriver::GetShownBoxes()[0].message.StdString();
  // The session's unchanged document of an older file goes for the newer one without a question.
  EXPECT_EQ((std::vector<std::string>{"A.CATPart", "B.CATPart", "C.CATPart", "Open.CATPart"}), Names(toDownload));
  ASSERT_EQ(1u, TSTGlobalOnFrame::s_Entries.size());
  EXPECT_EQ("warning", TSTGlobalOnFrame::s_Entries[0].kind);
}

// Files of the exchange map that are not the documents of the items they are named for: another
// part's, an empty one, one that is no CATIA document. One question names each with its reason,
// apart from the question about the user's own changes (which names only those); kept, each moves
// to a name of its own, its node is listed as not loaded and the information list says why;
// replaced, each is downloaded.
TEST_F(ExMapTest, FilesThatAreNotTheItemsDocumentsAreNamedWithTheirReasonsAndKeptAside) {
  for (int answer : {CATDlgNfyAnswerNo, CATDlgNfyAnswerYes}) {
    const bool kept = answer == CATDlgNfyAnswerNo;
    SCOPED_TRACE(kept ? "kept" : "replaced");
    const std::string tag = kept ? "K" : "R";
    const std::string own = tag + "1.CATPart", other = tag + "2.CATPart", empty = tag + "3.CATPart",
                      drawing = tag + "4.CATDrawing";
    Put(own, ItemPart(own, "changed"));
    Put(other, ItemPart("X-999.CATPart", "another project's"));
    Put(empty, "");
    Put(drawing, "%PDF-1.4");
    CATListValCATBaseUnknown_var nodes, toDownload, notTheItems;
    for (const std::string& name : {own, other, empty, drawing}) {
      Record(name, kPdmDate, true);
      nodes.Append(FileNode(name));
    }
    if (kept) Put(other + ".kept", "an earlier file kept aside");
    TSTGlobalOnFrame::s_Entries.clear();
    const size_t boxes = CATDialogDriver::GetShownBoxes().size();
    CATDialogDriver::QueueAnswer(CATDlgNfyAnswerNo);  // the user's own changes stay
    CATDialogDriver::QueueAnswer(answer);
    ASSERT_EQ(S_OK, QKTFileUtil::CollectAllFilesWhereDownloadNecessary(nodes, &toDownload, &notTheItems));
    ASSERT_EQ(boxes + 2, CATDialogDriver::GetShownBoxes().size());
    const std::string changedQuestion = CATDialogDriver::GetShownBoxes()[boxes].message.StdString();
    const std::string notTheItemsQuestion = CATDialogDriver::GetShownBoxes()[boxes + 1].message.StdString();
    EXPECT_NE(changedQuestion.find(":\n" + own + "\nOverwrite"), std::string::npos) << changedQuestion;
    EXPECT_NE(notTheItemsQuestion.find(":\n" + other + ": holds the part X-999, not " + tag + "2\n" + empty +
                                       ": is empty\n" + drawing + ": is not a CATIA document\nReplace"),
              std::string::npos)
        << notTheItemsQuestion;
    EXPECT_EQ(ItemPart(own, "changed"), Read(own));
    if (kept) {
      EXPECT_TRUE(Names(toDownload).empty());
      EXPECT_EQ((std::vector<std::string>{other, empty, drawing}), Names(notTheItems));
      // Each kept under a free name of its own, never over another file.
      EXPECT_EQ("an earlier file kept aside", Read(other + ".kept"));
      EXPECT_EQ(ItemPart("X-999.CATPart", "another project's"), Read(other + ".kept2"));
      EXPECT_EQ("", Read(empty + ".kept"));
      EXPECT_EQ("%PDF-1.4", Read(drawing + ".kept"));
      for (const std::string& name : {other, empty, drawing}) EXPECT_FALSE(Exists(Path(name))) << name;
      ASSERT_EQ(3u, TSTGlobalOnFrame::s_Entries.size());
      EXPECT_EQ("error", TSTGlobalOnFrame::s_Entries[0].kind);
      EXPECT_NE(TSTGlobalOnFrame::s_Entries[0].text.find(other + "\" in the exchange map holds the part X-999, not " +
                                                         tag + "2: it is neither loaded nor sent as the document of " +
                                                         tag + "2. It was kept as \"" + other + ".kept2\""),
                std::string::npos)
          << TSTGlobalOnFrame::s_Entries[0].text;
    } else {
      EXPECT_EQ((std::vector<std::string>{other, empty, drawing}), Names(toDownload));
      EXPECT_TRUE(Names(notTheItems).empty());
      EXPECT_TRUE(TSTGlobalOnFrame::s_Entries.empty());
      EXPECT_EQ("", Read(empty));  // the decision itself changes nothing on disk
    }
  }
}

// A document of the file in the session: one row per case, with whether the host shows it in a
// window (a shown document holds the host's one lock, which the decision may release; a
// document loaded in no window holds none, and is taken out like a shown one when no shown
// document uses it, for a newer file of the PDM's even when one does), whether
// it is changed in the session and whether the PDM has a newer file. A changed document whose
// PDM file is newer than its copy is let go only on the user's yes (one question); an unchanged
// one is let go for the newer file without a question.
TEST_F(ExMapTest, DownloadDecisionForDocumentsInTheSession) {
  struct Row {
    const char* what;
    bool shown;
    bool heldTwice;  // shown, and held by another lock too: the host does not let it go
    bool changedInSession;
    bool newerInPdm;
    bool download;
    bool stillInSession;
    bool fileOpenedInfo;
    const char* downloadedEntry;
    int answer;  // to the question whether a changed document goes for the PDM's newer file; 0: not asked
  } rows[] = {
      {"shown and held twice, newer in the PDM: the host keeps it, and the user is told", true, true, false, true,
       false, true, true, "<missing>", 0},
      {"shown, newer in the PDM: let go and downloaded", true, false, false, true, true, false, false, "<missing>", 0},
      {"shown, same file: let go and kept", true, false, false, false, false, false, false, "true", 0},
      {"in no window, newer in the PDM: taken out though it holds no lock, and downloaded", false, false, false, true,
       true, false, false, "<missing>", 0},
      {"in no window, used by no shown document, same file: let go and kept", false, false, false, false, false, false,
       false, "true", 0},
      {"in no window, changed there, given up: taken out though it holds no lock, and downloaded", false, false, true,
       true, true, false, false, "<missing>", CATDlgNfyAnswerYes},
      {"shown, changed in the session, newer in the PDM, kept: not dropped", true, false, true, true, false, true, true,
       "<missing>", CATDlgNfyAnswerNo},
      {"shown, changed in the session, newer in the PDM, given up: let go and downloaded", true, false, true, true,
       true, false, false, "<missing>", CATDlgNfyAnswerYes},
      {"shown, changed in the session, same file: never dropped", true, false, true, false, false, true, true, "<missing>",
       0},
  };
  size_t asked = 0;
  CATSession* pSession = nullptr;
  ASSERT_EQ(S_OK, Create_Session("test", pSession));
  CATIIniInteractiveSession_var spSession(pSession);
  ASSERT_TRUE(!!spSession);
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TSTGlobalOnFrame::s_Entries.clear();
    const std::string name = "S" + std::to_string(++n) + ".CATPart";
    Put(name);
    Record(name, row.newerInPdm ? "2020-01-01T00:00:00" : kPdmDate, false);
    CATDocument* pDoc = nullptr;
    if (row.shown) {
      CATIEditor* pEditor = nullptr;
      ASSERT_EQ(S_OK, spSession->Open(Path(name).c_str(), FALSE, &pEditor));
      pDoc = pEditor->GetEditor()->GetDocument();
      pEditor->Release();
    } else {
      ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(Path(name).c_str(), pDoc));
    }
    if (row.heldTwice) {
      EXPECT_EQ(S_OK, CATLockDocument(*pDoc));
    }
    const int locks = pDoc->GetLockCount();
    EXPECT_EQ((row.shown ? 1 : 0) + (row.heldTwice ? 1 : 0), locks);
    pDoc->SetDirty(row.changedInSession ? TRUE : FALSE);
    const std::string before = Read(name);

    QKTIPdmNode_var spNode = FileNode(name);
    unsigned char bDownload = 2;
    if (row.answer) CATDialogDriver::QueueAnswer(row.answer);
    const size_t boxes = CATDialogDriver::GetShownBoxes().size();
    ASSERT_EQ(S_OK, QKTFileUtil::DownloadIsNecessary(spNode, &bDownload));
    EXPECT_EQ(row.download ? 1 : 0, bDownload);
    EXPECT_EQ(row.answer ? 1u : 0u, CATDialogDriver::GetShownBoxes().size() - boxes);
    if (row.answer) ++asked;
    CATDocument* pNow = nullptr;
    EXPECT_EQ(row.stillInSession, SUCCEEDED(CATDocumentServices::GetDocumentInSession(Path(name).c_str(), pNow)));
    if (row.stillInSession) {
      EXPECT_EQ(bool(pDoc->IsDirty()), row.changedInSession);
      EXPECT_EQ(pDoc->GetLockCount(), locks);
    }
    EXPECT_EQ(row.fileOpenedInfo ? 1u : 0u, TSTGlobalOnFrame::s_Entries.size());
    if (row.fileOpenedInfo && !TSTGlobalOnFrame::s_Entries.empty()) {
      EXPECT_EQ("AddFileOpenedInCatiaInfo", TSTGlobalOnFrame::s_Entries[0].operation);
      EXPECT_EQ(name, TSTGlobalOnFrame::s_Entries[0].text);
    }
    EXPECT_EQ(row.downloadedEntry, Entry(spNode, "QktDownloaded"));
    EXPECT_EQ(before, Read(name));  // the decision itself changes nothing on disk
    if (row.heldTwice && row.stillInSession) {
      EXPECT_EQ(S_OK, CATUnLockDocument(*pDoc));
    }
    CATError::CATCleanLastError();
  }
  EXPECT_EQ(asked, CATDialogDriver::GetShownBoxes().size());
  EXPECT_TRUE(CATDialogDriver::GetUnexpectedBoxes().empty());
}

TEST_F(ExMapTest, SettingFilesAsideKeepsTheLoadTheSessionAndOtherFiles) {
  for (const char* name : {"A.CATPart", "B.CATPart", "C.CATPart", "D.xml", "QKTBACKUP_E.CATPart", "F.catpart",
                           "G.CATProduct"})
    Put(name);
  Put("QKTBACKUP_G.CATProduct", "older backup");
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::OpenDocument(Path("C.CATPart").c_str(), pDoc));
  CATListValCATBaseUnknown_var keep;
  keep.Append(FileNode("A.CATPart"));
  ASSERT_EQ(S_OK, QKTFileUtil::AddPrefixToFilesInExMap(keep));
  for (const char* name : {"A.CATPart", "C.CATPart", "D.xml", "QKTBACKUP_E.CATPart", "F.catpart", "QKTBACKUP_B.CATPart"})
    EXPECT_TRUE(Exists(Path(name))) << name;
  EXPECT_FALSE(Exists(Path("B.CATPart")));
  // An older backup is never replaced: the file keeps its name.
  EXPECT_EQ(kPart, Read("G.CATProduct"));
  EXPECT_EQ("older backup", Read("QKTBACKUP_G.CATProduct"));
}

TEST_F(ExMapTest, RestoringBackupsNeverDropsTheOnlyCopyOfLocalWork) {
  Put("QKTBACKUP_B.CATPart", "b");                                        // restored
  Put("X_QKTBACKUP_B.CATPart", "x");                                      // not a backup
  Put("QKTBACKUP_H.CATPart", "same");  Put("H.CATPart", "same");          // a copy: goes
  Put("QKTBACKUP_J.CATPart", "local"); Put("J.CATPart", "downloaded");    // local work: stays
  Put("QKTBACKUP_K.CATPart", "as in PDM"); Put("K.CATPart", "newer");     // unchanged: goes
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation(
      "K.CATPart", kPdmDate, "1000", TimeOf("QKTBACKUP_K.CATPart").c_str())));

  ASSERT_EQ(S_OK, QKTFileUtil::RemovePrefixFromFilesInExMap());
  EXPECT_EQ("b", Read("B.CATPart"));
  EXPECT_FALSE(Exists(Path("QKTBACKUP_B.CATPart")));
  EXPECT_TRUE(Exists(Path("X_QKTBACKUP_B.CATPart")));
  EXPECT_FALSE(Exists(Path("QKTBACKUP_H.CATPart")));
  EXPECT_EQ("local", Read("QKTBACKUP_J.CATPart"));
  EXPECT_EQ("downloaded", Read("J.CATPart"));
  EXPECT_FALSE(Exists(Path("QKTBACKUP_K.CATPart")));
  EXPECT_EQ("newer", Read("K.CATPart"));
  ASSERT_EQ(1u, TSTGlobalOnFrame::s_Entries.size());
  EXPECT_NE(std::string::npos, TSTGlobalOnFrame::s_Entries[0].text.find("QKTBACKUP_J.CATPart"));
}

TEST_F(ExMapTest, WritingDeletingRenamingAndLocalChanges) {
  ASSERT_EQ(S_OK, QKTFileUtil::WriteToExMap("text", "QKTRequest.xml"));
  EXPECT_EQ("text\n\n", Read("QKTRequest.xml"));
  EXPECT_THAT(QKTFileUtil::WriteToExMap("text", "../outside.xml"),
              FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));

  unsigned char bExists = 2, bModified = 2;
  Put("U.CATPart");
  ASSERT_EQ(S_OK, QKTFileUtil::FileExistsInExMap("U.CATPart", &bExists, &bModified));
  EXPECT_EQ(1, bExists);
  EXPECT_EQ(0, bModified);  // not recorded
  Record("U.CATPart", kPdmDate, true);
  ASSERT_EQ(S_OK, QKTFileUtil::FileExistsInExMap("U.CATPart", &bExists, &bModified));
  EXPECT_EQ(1, bModified);

  CATUnicodeString usTime;
  ASSERT_EQ(S_OK, QKTFileUtil::GetLastModificationFromCatiaFileQktNode(FileNode("U.CATPart"), &usTime));
  EXPECT_EQ(TimeOf("U.CATPart"), usTime.StdString());
  EXPECT_THAT(QKTFileUtil::GetLastModificationFromCatiaFileQktNode(FileNode("Missing.CATPart"), &usTime),
              FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));

  Put("V.CATPart", "v");
  EXPECT_THAT(QKTFileUtil::RenameFileInExMap("Missing.CATPart", "W.CATPart", 0),
              IsPreconditionFailure("Result == CATLibSuccess"));
  // Without the replace flag a file of the new name stays as it is.
  Put("W.CATPart", "w");
  EXPECT_THAT(QKTFileUtil::RenameFileInExMap("V.CATPart", "W.CATPart", 0),
              IsPreconditionFailure("Result == CATLibSuccess"));
  EXPECT_EQ("w", Read("W.CATPart"));
  EXPECT_EQ("v", Read("V.CATPart"));
  ASSERT_EQ(S_OK, QKTFileUtil::RenameFileInExMap("V.CATPart", "U.CATPart", 1));
  EXPECT_EQ("v", Read("U.CATPart"));

  // The debug flag keeps temporary files; without it a missing file is no failure.
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDebugFlagStatus(1, 1)));
  ASSERT_EQ(S_OK, QKTFileUtil::DeleteResponseXmlIfNecessary("QKTRequest.xml"));
  EXPECT_TRUE(Exists(Path("QKTRequest.xml")));
  EXPECT_THAT(QKTFileUtil::DeleteFileInExmapIfDebugIsOff(""), IsPreconditionFailure("usFileName != \"\""));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDebugFlagStatus(0, 0)));
  ASSERT_EQ(S_OK, QKTFileUtil::DeleteFileInExmapIfDebugIsOff("QKTRequest.xml"));
  EXPECT_FALSE(Exists(Path("QKTRequest.xml")));
  ASSERT_EQ(S_OK, QKTFileUtil::DeleteResponseXmlIfNecessary("QKTRequest.xml"));
}

}  // namespace ex_map_download_tests
}  // namespace
