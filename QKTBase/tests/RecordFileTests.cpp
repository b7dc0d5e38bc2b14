// The record files of the exchange map: downloaded files and recently used attribute values,
// kept in memory, written on request, and read back by a later process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CATError.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "FileTestSupport.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "QKTGlobVarsUtil.h"
#include "QKTProcessTest.h"
#include "QKTXmlUtil.h"
#include "TSTTexts.h"

using qkt_file_test::Exists;

namespace {

const char* const kDownloaded = "QKTDownloadedFiles.xml";
const char* const kUsedValues = "QKTUsedAttrVals.xml";

class RecordFileTest : public QKTProcessTest {
 protected:

  // What a later process sees: a fresh process state (the kept documents dropped), the schema
  // and the files read again.
  void Reopen() {
    QKTGlobVarsUtil::ResetProcessState();
    m_xmap.Use(m_xmap.Path());
  }

  static std::vector<std::string> UsedValues(const char* attribute) {
    CATListValCATUnicodeString values;
    EXPECT_TRUE(SUCCEEDED(QKTGlobVarsUtil::GetUsedAttrValueList(attribute, &values)));
    return TSTTexts(values);
  }

  struct Downloaded {
    std::vector<std::string> names, dates, atDownload, atUpdate;
  };
  static Downloaded DownloadedFiles() {
    CATListValCATUnicodeString names, dates, atDownload, atUpdate;
    EXPECT_TRUE(SUCCEEDED(QKTGlobVarsUtil::GetDownloadedFileInformation(&names, &dates, &atDownload, &atUpdate)));
    return {TSTTexts(names), TSTTexts(dates), TSTTexts(atDownload), TSTTexts(atUpdate)};
  }

  qkt_file_test::ExchangeMap m_xmap;
};

TEST_F(RecordFileTest, NoRecordFileMeansEmptyRecordsAndNoFileUntilTheFirstWrite) {
  EXPECT_TRUE(DownloadedFiles().names.empty());
  CATListValCATUnicodeString values;
  values.Append("left over");
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::GetUsedAttrValueList("Material", &values)));
  EXPECT_EQ(values.Size(), 0);
  EXPECT_FALSE(Exists(m_xmap.File(kDownloaded)));
  EXPECT_FALSE(Exists(m_xmap.File(kUsedValues)));

  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  const std::string written = ReadTextFile(m_xmap.File(kDownloaded));
  EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(written.find("<root"), std::string::npos);
  EXPECT_FALSE(Exists(m_xmap.File(kUsedValues)));
}

TEST_F(RecordFileTest, DownloadedFilesSurviveAReopen) {
  // A load records the PDM date and the local time as both local times; an update of the PDM
  // later sets the date and the time at the last update only.
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("Part1.CATPart", "2024-02-29T12:00:00",
                                                                      "1709208000", "1709208000")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("part1.CATPart", "2038-01-19T03:14:08", "", "")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("Part1.CATPart", "2024-03-01T08:00:00", "",
                                                                      "1709280000")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  Reopen();

  const Downloaded d = DownloadedFiles();
  EXPECT_EQ(d.names, (std::vector<std::string>{"Part1.CATPart", "part1.CATPart"}));
  EXPECT_EQ(d.dates, (std::vector<std::string>{"2024-03-01T08:00:00", "2038-01-19T03:14:08"}));
  EXPECT_EQ(d.atDownload, (std::vector<std::string>{"1709208000", ""}));
  EXPECT_EQ(d.atUpdate, (std::vector<std::string>{"1709280000", ""}));

  // The entry written with only a date holds "name" and that date alone.
  const std::string written = ReadTextFile(m_xmap.File(kDownloaded));
  EXPECT_NE(written.find("<file name=\"part1.CATPart\" lastModificationDate=\"2038-01-19T03:14:08\"/>"),
            std::string::npos)
      << written;

  // The lists are appended to; a null list is not filled.
  CATListValCATUnicodeString names, atUpdate;
  names.Append("earlier");
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::GetDownloadedFileInformation(&names, nullptr, nullptr, &atUpdate)));
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"earlier", "Part1.CATPart", "part1.CATPart"}));
  EXPECT_EQ(atUpdate.Size(), 2);
}

TEST_F(RecordFileTest, ChangesThatAreNotWrittenAreLost) {
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("A.CATPart", "2000-01-01T00:00:00", "1", "1")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Material", "Steel")));
  Reopen();
  EXPECT_TRUE(DownloadedFiles().names.empty());
  EXPECT_TRUE(UsedValues("Material").empty());
}

TEST_F(RecordFileTest, KeepsTheTenNewestValuesNewestFirst) {
  struct AddCase {
    std::vector<std::string> added;
    std::vector<std::string> expected;
  };
  const std::vector<AddCase> cases = {
      {{"A", "B", "C"}, {"C", "B", "A"}},
      {{"A", "B", "C", "B"}, {"B", "C", "A"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
       {"12", "11", "10", "9", "8", "7", "6", "5", "4", "3"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "3"}, {"3", "10", "9", "8", "7", "6", "5", "4", "2", "1"}},
      {{"x", "", "y"}, {"y", "@@@", "x"}},
      // A value holding the record's separator would come back as two: it is not kept.
      {{"x", "a|b"}, {"x"}},
  };
  int attributeIndex = 0;
  for (const AddCase& c : cases) {
    const std::string attribute = "Attr" + std::to_string(attributeIndex++);
    SCOPED_TRACE(attribute);
    for (const std::string& value : c.added)
      ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation(attribute.c_str(), value.c_str())));
    EXPECT_EQ(UsedValues(attribute.c_str()), c.expected);
  }
  // All of it survives a reopen.
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kUsedValues)));
  Reopen();
  EXPECT_EQ(UsedValues("Attr2"), (std::vector<std::string>{"12", "11", "10", "9", "8", "7", "6", "5", "4", "3"}));
  EXPECT_EQ(UsedValues("Attr4"), (std::vector<std::string>{"y", "@@@", "x"}));
  const std::string written = ReadTextFile(m_xmap.File(kUsedValues));
  EXPECT_NE(written.find("recentlyUsedValues=\"C|B|A\""), std::string::npos) << written;
  EXPECT_NE(written.find("recentlyUsedValues=\"y|@@@|x\""), std::string::npos) << written;
}

TEST_F(RecordFileTest, ValuesWithMarkupSurviveTheFile) {
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Description", "<b>&\"quoted\"")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Description", "Gr\xC3\xB6\xC3\x9F" "e")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kUsedValues)));
  Reopen();
  EXPECT_EQ(UsedValues("Description"), (std::vector<std::string>{"Gr\xC3\xB6\xC3\x9F" "e", "<b>&\"quoted\""}));
}

TEST_F(RecordFileTest, RefusesWrongArguments) {
  struct ArgumentCase {
    HRESULT hr;
    const char* condition;
  };
  CATListValCATUnicodeString values;
  const std::vector<ArgumentCase> cases = {
      {QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile("qktdownloadedfiles.xml"),
       "(usFileName == \"QKTDownloadedFiles.xml\") || (usFileName == \"QKTUsedAttrVals.xml\")"},
      {QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile("../QKTDownloadedFiles.xml"),
       "(usFileName == \"QKTDownloadedFiles.xml\") || (usFileName == \"QKTUsedAttrVals.xml\")"},
      {QKTGlobVarsUtil::SetDownloadedFileInformation("", "d", "1", "2"), "usFileName != \"\""},
      {QKTGlobVarsUtil::GetUsedAttrValueList("", &values), "usAttrName != \"\""},
      {QKTGlobVarsUtil::GetUsedAttrValueList("Material", nullptr), "pListOfAttrValues != NULL"},
      {QKTGlobVarsUtil::AddToUsedAttrValInformation("", "v"), "usAttrName != \"\""},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.condition);
    EXPECT_TRUE(FAILED(c.hr));
    EXPECT_THAT(c.hr, FailsWithMessageId("AssertionFailedERR_1003"));
    EXPECT_EQ(AttachedParameter(c.hr), c.condition);
  }
}

// A file downloaded while the record could not be written stays in the record as read, also
// when it is read again from its file, until a write succeeds; then the file holds it, and a
// later process reads it from there.
TEST_F(RecordFileTest, AnEntryKeptWhileTheRecordCannotBeWrittenGoesIntoItsNextWrite) {
  ASSERT_EQ(::mkdir(m_xmap.File(kDownloaded).c_str(), 0700), 0);
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("a.CATPart", "d1", "t1", "t1")));
  EXPECT_TRUE(FAILED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  CATError::CATCleanLastError();
  EXPECT_TRUE(DownloadedFiles().names.empty());  // the failed write dropped the change
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::KeepUnrecordedDownloadedFile("a.CATPart", "d1", "t1", "t1")));
  EXPECT_TRUE(QKTGlobVarsUtil::HasUnrecordedDownloadedFiles());
  QKTGlobVarsUtil::ReleasePersistentXmlDocuments();
  EXPECT_EQ(DownloadedFiles().names, (std::vector<std::string>{"a.CATPart"}));
  EXPECT_EQ(DownloadedFiles().dates, (std::vector<std::string>{"d1"}));
  ASSERT_EQ(::rmdir(m_xmap.File(kDownloaded).c_str()), 0);
  EXPECT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  EXPECT_FALSE(QKTGlobVarsUtil::HasUnrecordedDownloadedFiles());
  Reopen();
  EXPECT_EQ(DownloadedFiles().names, (std::vector<std::string>{"a.CATPart"}));
}

TEST_F(RecordFileTest, AnUnreadableRecordFileFailsOnlyItsOwnRecord) {
  WriteTextFile(m_xmap.File(kDownloaded), "<root><file name=\"a\"></root>");
  CATListValCATUnicodeString names;
  EXPECT_TRUE(FAILED(QKTGlobVarsUtil::GetDownloadedFileInformation(&names, nullptr, nullptr, nullptr)));
  EXPECT_TRUE(FAILED(QKTGlobVarsUtil::SetDownloadedFileInformation("a", "d", "", "")));
  EXPECT_TRUE(FAILED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  EXPECT_EQ(ReadTextFile(m_xmap.File(kDownloaded)), "<root><file name=\"a\"></root>");
  EXPECT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Material", "Steel")));

  // Once the file is repaired the record is read.
  WriteTextFile(m_xmap.File(kDownloaded), "<anyRoot><file name=\"a\" lastModificationDate=\"d\"/></anyRoot>");
  EXPECT_EQ(DownloadedFiles().names, (std::vector<std::string>{"a"}));
}

// An update changes the entry that reading answers: the first of the key in document order,
// at any depth below the root (a file written by hand or by an older client), and the first of
// a key recorded twice. No new entry is made beside it.
TEST_F(RecordFileTest, UpdatesChangeTheEntryThatIsRead) {
  WriteTextFile(m_xmap.File(kDownloaded),
                "<root><group><file name=\"nested\" lastModificationDate=\"old\"/></group>"
                "<file name=\"twice\" lastModificationDate=\"first\"/>"
                "<file name=\"twice\" lastModificationDate=\"second\"/></root>");
  WriteTextFile(m_xmap.File(kUsedValues),
                "<root><attributes><attribute name=\"Material\" recentlyUsedValues=\"Steel\"/></attributes>"
                "<attribute name=\"Colour\" recentlyUsedValues=\"Red\"/>"
                "<attribute name=\"Colour\" recentlyUsedValues=\"Blue\"/></root>");
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("nested", "new", "", "")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("twice", "third", "", "")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("twice", "fourth", "", "")));
  const Downloaded d = DownloadedFiles();
  EXPECT_EQ(d.names, (std::vector<std::string>{"nested", "twice", "twice"}));
  EXPECT_EQ(d.dates, (std::vector<std::string>{"new", "fourth", "second"}));

  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Material", "Wood")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Colour", "Green")));
  EXPECT_EQ(UsedValues("Material"), (std::vector<std::string>{"Wood", "Steel"}));
  EXPECT_EQ(UsedValues("Colour"), (std::vector<std::string>{"Green", "Red"}));

  // Written and read again, the records hold the same entries and nothing more.
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kUsedValues)));
  Reopen();
  EXPECT_EQ(UsedValues("Material"), (std::vector<std::string>{"Wood", "Steel"}));
  const std::string written = ReadTextFile(m_xmap.File(kUsedValues));
  EXPECT_EQ(written.find("name=\"Material\""), written.rfind("name=\"Material\"")) << written;
}

// The look-up of one file's entry answers what the whole record reads at the name's first
// position, through every change of the record: entries read from a file (nested, a name twice),
// set anew and updated by this process, removed, dropped by a failed write, and the file
// replaced by another process once the kept record is let go.
TEST_F(RecordFileTest, TheLookupOfOneFileAnswersWhatTheRecordReads) {
  const std::vector<std::string> names = {"nested", "twice", "new.CATPart", "gone.CATPart", "never"};
  auto expectLookupsAsRecord = [&names](const char* iStep) {
    SCOPED_TRACE(iStep);
    const Downloaded d = DownloadedFiles();
    for (const std::string& name : names) {
      SCOPED_TRACE(name);
      const auto at = std::find(d.names.begin(), d.names.end(), name);
      unsigned char bFound = 2;
      CATUnicodeString usDate = "x", usAtDownload = "x", usAtUpdate = "x";
      ASSERT_EQ(QKTGlobVarsUtil::FindDownloadedFileInformation(name.c_str(), &bFound, &usDate, &usAtDownload, &usAtUpdate),
                S_OK);
      EXPECT_EQ(bFound, at != d.names.end() ? 1 : 0);
      const size_t i = static_cast<size_t>(at - d.names.begin());
      EXPECT_EQ(usDate.StdString(), at != d.names.end() ? d.dates[i] : "");
      EXPECT_EQ(usAtDownload.StdString(), at != d.names.end() ? d.atDownload[i] : "");
      EXPECT_EQ(usAtUpdate.StdString(), at != d.names.end() ? d.atUpdate[i] : "");
    }
  };
  WriteTextFile(m_xmap.File(kDownloaded),
                "<root><group><file name=\"nested\" lastModificationDate=\"old\"/></group>"
                "<file name=\"twice\" lastModificationDate=\"first\" localTimeStampAtLastPdmUpdate=\"1\"/>"
                "<file name=\"twice\" lastModificationDate=\"second\"/>"
                "<file name=\"gone.CATPart\" lastModificationDate=\"g\"/></root>");
  expectLookupsAsRecord("read from the file");
  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("new.CATPart", "d1", "10", "10"), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("twice", "third", "", "2"), S_OK);
  expectLookupsAsRecord("set by this process");
  ASSERT_EQ(QKTGlobVarsUtil::RemoveDownloadedFileInformation("gone.CATPart"), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("new.CATPart", "d2", "", "11"), S_OK);
  expectLookupsAsRecord("removed and updated");
  ASSERT_EQ(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded), S_OK);

  // A failed write drops the changes since the last one: the look-up no longer answers them.
  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("new.CATPart", "d3", "", "12"), S_OK);
  TempFolder other;
  m_xmap.Use(other.Path());
  ASSERT_EQ(::mkdir(other.File(kDownloaded).c_str(), 0755), 0);
  EXPECT_TRUE(FAILED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  CATError::CATCleanLastError();
  m_xmap.Use(m_xmap.Path());
  expectLookupsAsRecord("after a failed write");
  unsigned char bFound = 0;
  CATUnicodeString usDate;
  ASSERT_EQ(QKTGlobVarsUtil::FindDownloadedFileInformation("new.CATPart", &bFound, &usDate, nullptr, nullptr), S_OK);
  EXPECT_EQ(usDate.StdString(), "d2");

  // Another process writes the file; the record let go is read again, and so is the look-up.
  WriteTextFile(m_xmap.File(kDownloaded), "<root><file name=\"never\" lastModificationDate=\"elsewhere\"/></root>");
  QKTGlobVarsUtil::ReleasePersistentXmlDocuments();
  expectLookupsAsRecord("written by another process");
  ASSERT_EQ(QKTGlobVarsUtil::FindDownloadedFileInformation("never", &bFound, &usDate, nullptr, nullptr), S_OK);
  EXPECT_EQ(bFound, 1);
  EXPECT_EQ(usDate.StdString(), "elsewhere");
}

TEST_F(RecordFileTest, AFailedWriteIsReportedAndKeepsTheOldRecord) {
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("A.CATPart", "2000-01-01T00:00:00", "1", "1")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  const std::string before = ReadTextFile(m_xmap.File(kDownloaded));

  // A folder in the place of the record file: the write fails and the folder stays.
  TempFolder other;
  m_xmap.Use(other.Path());
  ASSERT_EQ(::mkdir(other.File(kDownloaded).c_str(), 0755), 0);
  EXPECT_TRUE(FAILED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  EXPECT_TRUE(qkt_file_test::IsDirectory(other.File(kDownloaded)));
  m_xmap.Use(m_xmap.Path());

  // A write that runs out of space (a child process with a small file size limit) fails and
  // the record on disk stays as it was.
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int i = 0; i < 500; ++i) {
      const std::string name = "LongFileNameOfAPart_" + std::to_string(i) + ".CATPart";
      QKTGlobVarsUtil::SetDownloadedFileInformation(name.c_str(), "2024-02-29T12:00:00", "1709208000", "1709208000");
    }
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(FAILED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadTextFile(m_xmap.File(kDownloaded)), before);
  Reopen();
  EXPECT_EQ(DownloadedFiles().names, (std::vector<std::string>{"A.CATPart"}));
}

// Another host process of the user on the same exchange map (a child process that starts without
// the records) writes the records between this process's changes and their write: each write
// keeps what the other wrote, and this process's lookups see it.
TEST_F(RecordFileTest, TwoProcessesOnOneExchangeMapKeepEachOthersChanges) {
  for (const char* name : {"housing.CATPart", "shaft.CATPart", "bolt.CATPart"})
    ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation(name, "d0", "t0", "t0")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Material", "Steel")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kUsedValues)));
  // This process's changes, not written yet.
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("housing.CATPart", "d1", "", "t1")));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Material", "Iron")));

  const pid_t pid = ::fork();
  if (pid == 0) {
    QKTGlobVarsUtil::ReleasePersistentXmlDocuments();  // the other process has none of this one's
    const bool bDone =
        SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation("shaft.CATPart", "d2", "", "t2")) &&
        SUCCEEDED(QKTGlobVarsUtil::RemoveDownloadedFileInformation("bolt.CATPart")) &&
        SUCCEEDED(QKTGlobVarsUtil::AddToUsedAttrValInformation("Material", "Brass")) &&
        SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)) &&
        SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kUsedValues));
    ::_exit(bDone ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  // Read before the write: the other process's entries with this one's change on them.
  unsigned char bFound = 0;
  CATUnicodeString usDate;
  ASSERT_EQ(QKTGlobVarsUtil::FindDownloadedFileInformation("shaft.CATPart", &bFound, &usDate, nullptr, nullptr), S_OK);
  EXPECT_EQ(usDate.StdString(), "d2");
  EXPECT_EQ(DownloadedFiles().names, (std::vector<std::string>{"housing.CATPart", "shaft.CATPart"}));
  EXPECT_EQ(UsedValues("Material"), (std::vector<std::string>{"Iron", "Brass", "Steel"}));

  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded)));
  ASSERT_TRUE(SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kUsedValues)));
  Reopen();
  const Downloaded records = DownloadedFiles();
  EXPECT_EQ(records.names, (std::vector<std::string>{"housing.CATPart", "shaft.CATPart"}));
  EXPECT_EQ(records.dates, (std::vector<std::string>{"d1", "d2"}));
  EXPECT_EQ(records.atUpdate, (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(UsedValues("Material"), (std::vector<std::string>{"Iron", "Brass", "Steel"}));
}

// Another process rewrites the record in place, as long as it was, and puts its time back: the
// file keeps the device, inode, size and time this process saw after its own write (as a file
// replaced by a rename can on a file system that reuses inode numbers, written within its time
// resolution). This process's next write still starts from what the file holds.
TEST_F(RecordFileTest, AWriteStartsFromARewriteThatKeptInodeSizeAndTime) {
  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("shaft.CATPart", "d0", "t0", "t0"), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded), S_OK);
  const std::string path = m_xmap.File(kDownloaded);
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::string text = ReadTextFile(path);
  const size_t at = text.find("shaft.CATPart");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 5, "bolts");
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(::close(fd), 0);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_TRUE(after.st_dev == before.st_dev && after.st_ino == before.st_ino && after.st_size == before.st_size &&
              after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec);

  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("gear.CATPart", "d1", "t1", "t1"), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded), S_OK);
  Reopen();
  const Downloaded records = DownloadedFiles();
  EXPECT_EQ(records.names, (std::vector<std::string>{"bolts.CATPart", "gear.CATPart"}));
  EXPECT_EQ(records.dates, (std::vector<std::string>{"d0", "d1"}));
}

// Two host processes of the user record many files on one exchange map at the same moment,
// each writing the record after every file: afterwards the record holds every entry of both.
// Without the lock one of them writes back a copy the other has changed meanwhile.
TEST_F(RecordFileTest, TwoProcessesWritingAtOnceLoseNoEntry) {
  const int kFiles = 100;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> writers;
  for (const char* who : {"left", "right"}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      (void)::close(start[1]);
      char byte = 0;
      (void)!::read(start[0], &byte, 1);  // the end of the pipe starts both at once
      QKTGlobVarsUtil::ReleasePersistentXmlDocuments();
      bool bDone = true;
      for (int i = 0; i < kFiles && bDone; ++i) {
        const std::string name = std::string(who) + "-" + std::to_string(i) + ".CATPart";
        bDone = SUCCEEDED(QKTGlobVarsUtil::SetDownloadedFileInformation(name.c_str(), "d", "t", "t")) &&
                SUCCEEDED(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded));
      }
      ::_exit(bDone ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    writers.push_back(pid);
  }
  (void)::close(start[0]);
  (void)::close(start[1]);
  for (const pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  Reopen();
  std::vector<std::string> names = DownloadedFiles().names;
  std::sort(names.begin(), names.end());
  std::vector<std::string> missing;
  for (const char* who : {"left", "right"})
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = std::string(who) + "-" + std::to_string(i) + ".CATPart";
      if (!std::binary_search(names.begin(), names.end(), name)) missing.push_back(name);
    }
  EXPECT_TRUE(missing.empty()) << missing.size() << " entries lost, the first " << missing.front();
  EXPECT_EQ(names.size(), 2u * kFiles);
}

// A host of an earlier version of the add-in on the same exchange map locks the records with
// flock on the folder: it has read the record and writes it back with its entry while this
// process writes one. The write waits for that lock, reads the record again and keeps both
// entries; without taking it, the earlier version writes its stale copy over this one's.
TEST_F(RecordFileTest, AWriteWaitsForTheFolderLockOfAnEarlierVersionAndLosesNothing) {
  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("first.CATPart", "d0", "t0", "t0"), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded), S_OK);
  const std::string path = m_xmap.File(kDownloaded), folder = m_xmap.Path();
  int locked[2];
  ASSERT_EQ(::pipe(locked), 0);
  const pid_t earlier = ::fork();
  if (earlier == 0) {
    (void)::close(locked[0]);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(2);
    std::string text = ReadTextFile(path);
    const size_t end = text.rfind("</root>");
    if (end == std::string::npos) ::_exit(3);
    (void)!::write(locked[1], "L", 1);
    ::usleep(300 * 1000);  // the other process's write comes while this one holds the lock
    text.insert(end, "<file name=\"earlier.CATPart\" lastModificationDate=\"d9\"/>");
    const std::string temp = path + ".earlier";
    if (!WriteTextFile(temp, text) || ::rename(temp.c_str(), path.c_str()) != 0) ::_exit(4);
    ::_exit(0);  // the lock goes with the process
  }
  ASSERT_GT(earlier, 0);
  (void)::close(locked[1]);
  char byte = 0;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1);
  (void)::close(locked[0]);
  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("ours.CATPart", "d1", "t1", "t1"), S_OK);
  EXPECT_EQ(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded), S_OK);
  int status = 0;
  ASSERT_EQ(::waitpid(earlier, &status, 0), earlier);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  Reopen();
  std::vector<std::string> names = DownloadedFiles().names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"earlier.CATPart", "first.CATPart", "ours.CATPart"}));
}

// The lock cannot be taken (a folder stands in the place of its file): the write fails with the
// reason, naming the file, and writes nothing; the changes stay, in the lookups and for the
// next write, which takes them to the file.
TEST_F(RecordFileTest, AWriteThatCannotTakeTheLockKeepsItsChanges) {
  const std::string lockPath = m_xmap.File("QKTRecords.lock");
  ASSERT_EQ(::mkdir(lockPath.c_str(), 0700), 0);
  ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation("a.CATPart", "d1", "t1", "t1"), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::AddToUsedAttrValInformation("Material", "Steel"), S_OK);
  for (const char* record : {kDownloaded, kUsedValues}) {
    SCOPED_TRACE(record);
    const HRESULT hr = QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(record);
    EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));
    EXPECT_EQ(AttachedParameter(hr, 1), lockPath);
    EXPECT_EQ(AttachedParameter(hr, 2), std::strerror(EISDIR));
    CATError::CATCleanLastError();
    EXPECT_FALSE(Exists(m_xmap.File(record)));
  }
  EXPECT_EQ(DownloadedFiles().names, (std::vector<std::string>{"a.CATPart"}));
  EXPECT_EQ(UsedValues("Material"), (std::vector<std::string>{"Steel"}));

  ASSERT_EQ(::rmdir(lockPath.c_str()), 0);
  ASSERT_EQ(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloaded), S_OK);
  ASSERT_EQ(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kUsedValues), S_OK);
  Reopen();
  EXPECT_EQ(DownloadedFiles().dates, (std::vector<std::string>{"d1"}));
  EXPECT_EQ(UsedValues("Material"), (std::vector<std::string>{"Steel"}));
}

// ---- The readers that turn record elements into parallel lists ----------------------------------

class RecordReaderTest : public QKTProcessTest {
 protected:
  // The elements of that tag in the document parsed from the text.
  static CATIDOMNodeList_var ElementsOf(const char* text, const char* tag) {
    CATUnicodeString usText(text);
    CATIDOMDocument_var spDocument;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDocument, 0)));
    CATIDOMNodeList_var spNodes;
    if (spDocument != NULL_var) spDocument->GetElementsByTagName(tag, spNodes);
    return spNodes;
  }
};

TEST_F(RecordReaderTest, DownloadedFileEntriesAreAppendedAndStayAligned) {
  const CATIDOMNodeList_var spFiles = ElementsOf(
      "<root><file name=\"A\" lastModificationDate=\"d1\" localTimeStampAtDownload=\"1\""
      " localTimeStampAtLastPdmUpdate=\"2\"/><file name=\"B\" lastModificationDate=\"d2\"/></root>",
      "file");
  CATListValCATUnicodeString names, dates, atDownload, atUpdate;
  names.Append("earlier");
  ASSERT_EQ(QKTXmlUtil::GetDownloadedFileInformation(spFiles, &names, &dates, &atDownload, &atUpdate), S_OK);
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"earlier", "A", "B"}));
  EXPECT_EQ(TSTTexts(dates), (std::vector<std::string>{"d1", "d2"}));
  EXPECT_EQ(TSTTexts(atDownload), (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(TSTTexts(atUpdate), (std::vector<std::string>{"2", ""}));
  // A second call appends the entries again; lists not given are not touched.
  ASSERT_EQ(QKTXmlUtil::GetDownloadedFileInformation(spFiles, nullptr, &dates, nullptr, nullptr), S_OK);
  EXPECT_EQ(TSTTexts(dates), (std::vector<std::string>{"d1", "d2", "d1", "d2"}));
  EXPECT_EQ(names.Size(), 3);
}

TEST_F(RecordReaderTest, UsedValueEntriesReplaceWhatTheListsHeld) {
  const CATIDOMNodeList_var spAttributes = ElementsOf(
      "<root><attribute name=\"Material\" recentlyUsedValues=\"Steel|@@@|Wood\"/><attribute name=\"Color\"/></root>",
      "attribute");
  CATListValCATUnicodeString attrNames, attrValues;
  attrNames.Append("old");
  attrValues.Append("old");
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    ASSERT_EQ(QKTXmlUtil::GetUsedAttrValInformation(spAttributes, &attrNames, &attrValues), S_OK);
    EXPECT_EQ(TSTTexts(attrNames), (std::vector<std::string>{"Material", "Color"}));
    EXPECT_EQ(TSTTexts(attrValues), (std::vector<std::string>{"Steel|@@@|Wood", ""}));
  }
  // An empty node list empties both lists.
  ASSERT_EQ(QKTXmlUtil::GetUsedAttrValInformation(ElementsOf("<root/>", "attribute"), &attrNames, &attrValues), S_OK);
  EXPECT_EQ(attrNames.Size(), 0);
  EXPECT_EQ(attrValues.Size(), 0);
}

TEST_F(RecordReaderTest, NodesThatAreNoElementsAndMissingArgumentsAreInternalErrors) {
  // The children of the root: an element, a text and a comment.
  CATUnicodeString usText("<root><file name=\"A\"/>text<!-- note --></root>");
  CATIDOMDocument_var spDocument;
  ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDocument, 0)));
  CATIDOMElement_var spRoot;
  ASSERT_TRUE(SUCCEEDED(spDocument->GetDocumentElement(spRoot)));
  CATIDOMNodeList_var spChildren;
  ASSERT_TRUE(SUCCEEDED(spRoot->GetChildNodes(spChildren)));
  CATListValCATUnicodeString names, values;
  HRESULT hr = QKTXmlUtil::GetDownloadedFileInformation(spChildren, &names, nullptr, nullptr, nullptr);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
  EXPECT_EQ(TSTTexts(names), (std::vector<std::string>{"A"}));  // what came before the failure stays
  hr = QKTXmlUtil::GetUsedAttrValInformation(spChildren, &names, &values);
  EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));

  const CATIDOMNodeList_var spNone;
  EXPECT_THAT(QKTXmlUtil::GetDownloadedFileInformation(spNone, &names, nullptr, nullptr, nullptr),
            FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTXmlUtil::GetUsedAttrValInformation(spNone, &names, &values), FailsWithMessageId("NoInterfaceERR_1002"));
  const CATIDOMNodeList_var spAttributes = ElementsOf("<root><attribute name=\"a\"/></root>", "attribute");
  EXPECT_EQ(AttachedParameter(QKTXmlUtil::GetUsedAttrValInformation(spAttributes, nullptr, &values)),
            "pAttrNames != NULL");
  EXPECT_EQ(AttachedParameter(QKTXmlUtil::GetUsedAttrValInformation(spAttributes, &names, nullptr)),
            "pAttrValues != NULL");
}

}  // namespace
