// Text files, copy and move: contents, replacement of targets, and failures that leave every
// existing file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CATError.h"
#include "CATUnicodeString.h"
#include "FileTestSupport.h"
#include "QKTProcessTest.h"
#include "QKTFileUtil.h"

using qkt_file_test::Exists;

namespace {

// Tests below read the file's path from parameter 1 of this error and the system's reason from
// parameter 2.
const char* const kFileOperationFailed = "QKTMessageUtil.FileOperationFailed_1160";

// The system's reason that a file operation's error gives (its third parameter).
std::string Reason(HRESULT iRC) { return AttachedParameter(iRC, 2); }

// Each test gets its own temporary folder, so whatever OtherEntries finds there was made by that
// test.
class FileOperationTest : public QKTProcessTest {
 protected:
  // Folder entries other than the given names (left-over temporary files).
  std::vector<std::string> OtherEntries(const std::vector<std::string>& expected) const {
    std::vector<std::string> others;
    // The iterator leaves out "." and ".." but gives hidden names, and it does not descend. A
    // temporary file beside the target is found, one inside a subfolder is not.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
      const std::string name = entry.path().filename().string();
      bool known = false;
      for (const std::string& e : expected) known = known || e == name;
      if (!known) others.push_back(name);
    }
    return others;
  }

  TempFolder m_folder;
};

// Runs iBody in a child process whose file size limit is iLimit bytes, so that writes beyond it
// fail (as on a full disk); the child's exit code is what iBody returns.
int RunWithFileSizeLimit(rlim_t iLimit, int (*iBody)(const std::string&), const std::string& iArgument) {
  // The limit is set in a child because it would otherwise stay in force for the following tests;
  // an unprivileged process cannot raise a lowered hard limit again. The child leaves through
  // _exit, so it does not run the exit handlers and test clean-up inherited from the parent.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // By default this signal ends the process at the first write beyond the limit. Ignored, it
    // lets the write fail with EFBIG, which the file functions can then report.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {iLimit, iLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(iBody(iArgument));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code; 99 keeps that case apart from the 0 and 1 of the
  // bodies used here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Two line feeds are added whatever the text ends with: "b" plus its own line feed ends in three.
// Carriage returns pass through unchanged, and an empty text gives a file of two bytes. The
// literals are split before "e" because that letter would otherwise be read as part of the hex
// escape.
TEST_F(FileOperationTest, WritesTheTextWithTwoLineFeedsAndReadsItBack) {
  struct TextCase {
    std::string text;
    std::string file;
  };
  const std::vector<TextCase> cases = {
      {"", "\n\n"},
      {"one line", "one line\n\n"},
      {"a\r\nb\n", "a\r\nb\n\n\n"},
      {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e\n\n"},
  };
  // All cases share one path, so from the second on an existing file is replaced. The third file
  // has 7 bytes after one of 10, so a leftover tail would show.
  const std::string path = m_folder.File("text.txt");
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    ASSERT_TRUE(SUCCEEDED(QKTFileUtil::WriteStringToFile(c.text.c_str(), path.c_str())));
    EXPECT_EQ(ReadTextFile(path), c.file);
    CATUnicodeString usRead;
    ASSERT_TRUE(SUCCEEDED(QKTFileUtil::ReadStringFromFile(path.c_str(), &usRead)));
    // Reading does not take the two added line feeds away: text that is read and written again
    // grows by two bytes.
    EXPECT_EQ(usRead.StdString(), c.file);
  }
  EXPECT_TRUE(OtherEntries({"text.txt"}).empty());
}

TEST_F(FileOperationTest, ReadingStopsAtTheFirstZeroByte) {
  // The length of 12 is needed because a string built from the bare literal would already end at
  // the zero byte, after 6 characters.
  WriteTextFile(m_folder.File("zero.bin"), std::string("before\0after", 12));
  CATUnicodeString usRead;
  ASSERT_TRUE(SUCCEEDED(QKTFileUtil::ReadStringFromFile(m_folder.File("zero.bin").c_str(), &usRead)));
  // The bytes behind the zero are dropped without an error; the call still succeeds.
  EXPECT_EQ(usRead.StdString(), "before");
  CATUnicodeString usUnchanged("unchanged");
  const HRESULT hr = QKTFileUtil::ReadStringFromFile(m_folder.File("missing.txt").c_str(), &usUnchanged);
  EXPECT_THAT(hr, FailsWithMessageId(kFileOperationFailed));
  EXPECT_EQ(AttachedParameter(hr, 1), m_folder.File("missing.txt"));
  EXPECT_EQ(Reason(hr), std::strerror(ENOENT));
  // On failure the output keeps its old value, so a caller must look at the result and not at the
  // text.
  EXPECT_EQ(usUnchanged.StdString(), "unchanged");
}

// Both targets fail because of their parent, for different reasons, and the error must pass on the
// system's own reason for each.
TEST_F(FileOperationTest, FailedWritesAreReportedAndLeaveNothingBehind) {
  WriteTextFile(m_folder.File("plain"), "a regular file");
  const std::vector<std::pair<std::string, int>> badTargets = {
      {m_folder.File("plain/child.txt"), ENOTDIR},    // parent is a regular file
      {m_folder.File("nofolder/child.txt"), ENOENT},  // parent does not exist
  };
  for (const auto& target : badTargets) {
    SCOPED_TRACE(target.first);
    const HRESULT hr = QKTFileUtil::WriteStringToFile("text", target.first.c_str());
    EXPECT_THAT(hr, FailsWithMessageId(kFileOperationFailed));
    EXPECT_EQ(Reason(hr), std::strerror(target.second));
  }
  EXPECT_EQ(ReadTextFile(m_folder.File("plain")), "a regular file");
  // This also shows that the missing parent folder was not created on the way, since "nofolder"
  // would be listed here.
  EXPECT_TRUE(OtherEntries({"plain"}).empty());
}

// Runs in the child, where a failed expectation would not reach the parent's test result; the
// verdict therefore travels as exit code, 0 for the expected error. The text of 65536 bytes is 16
// times the limit of 4096 used below.
int WriteLargeText(const std::string& iPath) {
  const std::string large(64 * 1024, 'x');
  const HRESULT hr = QKTFileUtil::WriteStringToFile(large.c_str(), iPath.c_str());
  return AttachedMessageId(hr) == kFileOperationFailed && Reason(hr) == std::strerror(EFBIG) ? 0 : 1;
}

// The old text survives only if the target is not truncated or overwritten before the new text is
// completely written.
TEST_F(FileOperationTest, AWriteThatRunsOutOfSpaceKeepsTheOldFile) {
  const std::string path = m_folder.File("keep.txt");
  WriteTextFile(path, "old content\n");
  // The 12 bytes of the old file were written by the parent and lie far below the limit, so just
  // the new text runs into it.
  EXPECT_EQ(RunWithFileSizeLimit(4096, WriteLargeText, path), 0);
  EXPECT_EQ(ReadTextFile(path), "old content\n");
  EXPECT_TRUE(OtherEntries({"keep.txt"}).empty());
}

TEST_F(FileOperationTest, CopyReplacesTheTargetAndLeavesItOnFailure) {
  const std::string source = m_folder.File("source.CATPart");
  const std::string target = m_folder.File("target.CATPart");
  WriteTextFile(source, "new");
  WriteTextFile(target, "old");
  ASSERT_TRUE(SUCCEEDED(QKTFileUtil::CopyFile(source.c_str(), target.c_str())));
  EXPECT_EQ(ReadTextFile(target), "new");
  EXPECT_EQ(ReadTextFile(source), "new");

  // A file copied onto itself, also through another spelling of its path, stays as it is.
  EXPECT_EQ(QKTFileUtil::CopyFile(source.c_str(), source.c_str()), S_OK);
  // The strings differ but name one file, so comparing the text of the paths would not be enough.
  // A copy that truncated its target first would empty the source here.
  const std::string otherSpelling = m_folder.Path() + "/./source.CATPart";
  EXPECT_EQ(QKTFileUtil::CopyFile(otherSpelling.c_str(), source.c_str()), S_OK);
  EXPECT_EQ(ReadTextFile(source), "new");

  // A missing source fails and keeps the target.
  HRESULT hr = QKTFileUtil::CopyFile(m_folder.File("missing").c_str(), target.c_str());
  EXPECT_THAT(hr, FailsWithMessageId(kFileOperationFailed));
  EXPECT_EQ(Reason(hr), std::strerror(ENOENT));
  // The target holds "new" since the first copy, so this is the content a failed copy must keep.
  EXPECT_EQ(ReadTextFile(target), "new");
  // A target in a folder that does not exist fails.
  hr = QKTFileUtil::CopyFile(source.c_str(), m_folder.File("nofolder/x").c_str());
  EXPECT_THAT(hr, FailsWithMessageId(kFileOperationFailed));
  EXPECT_EQ(Reason(hr), std::strerror(ENOENT));
  // Covers the successful copies and both failures together: none may leave a temporary file or
  // create the missing folder.
  EXPECT_TRUE(OtherEntries({"source.CATPart", "target.CATPart"}).empty());
}

// The child's body receives a single string, so it gets the folder and builds both paths itself.
// The exit code follows the same rule as in WriteLargeText.
int CopyLargeFile(const std::string& iFolder) {
  const HRESULT hr = QKTFileUtil::CopyFile((iFolder + "/large").c_str(), (iFolder + "/target").c_str());
  return AttachedMessageId(hr) == kFileOperationFailed && Reason(hr) == std::strerror(EFBIG) ? 0 : 1;
}

TEST_F(FileOperationTest, ACopyThatRunsOutOfSpaceKeepsTheOldTarget) {
  // The large source is written before the child starts, outside its limit; in the child just the
  // copy can fail.
  WriteTextFile(m_folder.File("large"), std::string(64 * 1024, 'y'));
  WriteTextFile(m_folder.File("target"), "old target");
  EXPECT_EQ(RunWithFileSizeLimit(4096, CopyLargeFile, m_folder.Path()), 0);
  EXPECT_EQ(ReadTextFile(m_folder.File("target")), "old target");
  EXPECT_TRUE(OtherEntries({"large", "target"}).empty());
}

// A move has one more thing to lose than a copy: the source may disappear only once the target is
// complete.
TEST_F(FileOperationTest, MoveReplacesTheTargetAndKeepsTheSourceOnFailure) {
  const std::string source = m_folder.File("a.CATProduct");
  const std::string target = m_folder.File("b.CATProduct");
  WriteTextFile(source, "moved");
  WriteTextFile(target, "replaced");
  ASSERT_EQ(QKTFileUtil::MoveFile(source.c_str(), target.c_str()), S_OK);
  EXPECT_FALSE(Exists(source));
  EXPECT_EQ(ReadTextFile(target), "moved");

  // Source and target are the same file here. Removing the source after the move would delete the
  // only copy.
  EXPECT_EQ(QKTFileUtil::MoveFile(target.c_str(), target.c_str()), S_OK);
  EXPECT_EQ(ReadTextFile(target), "moved");

  WriteTextFile(m_folder.File("plain"), "a regular file");
  // The source of these moves is b.CATProduct, which holds "moved" since the first step and must
  // still hold it after both failures.
  const std::vector<std::pair<std::string, int>> badMoves = {
      {m_folder.File("plain/x"), ENOTDIR},
      {m_folder.File("nofolder/x"), ENOENT},
  };
  for (const auto& move : badMoves) {
    const HRESULT hr = QKTFileUtil::MoveFile(target.c_str(), move.first.c_str());
    EXPECT_THAT(hr, FailsWithMessageId(kFileOperationFailed)) << move.first;
    EXPECT_EQ(Reason(hr), std::strerror(move.second)) << move.first;
  }
  EXPECT_EQ(ReadTextFile(target), "moved");
  EXPECT_THAT(QKTFileUtil::MoveFile(m_folder.File("missing").c_str(), target.c_str()),
              FailsWithMessageId(kFileOperationFailed));
  // The existing target must not be removed in advance to make room for a source that turns out to
  // be missing.
  EXPECT_EQ(ReadTextFile(target), "moved");
}

TEST_F(FileOperationTest, AMoveAcrossFileSystemsKeepsTheModificationTime) {
  // /dev/shm is a memory file system of its own on Linux: a rename from there fails with
  // EXDEV, so the move copies and removes the source.
  char pattern[] = "/dev/shm/qkt_move_test_XXXXXX";
  // mkdtemp writes the final name into its argument, which is why the pattern is an array and not
  // a pointer to a literal.
  const char* created = ::mkdtemp(pattern);
  if (created == nullptr) GTEST_SKIP() << "no /dev/shm";
  const std::string otherFolder = created;
  struct stat otherStatus;
  struct stat ownStatus;
  ASSERT_EQ(::stat(otherFolder.c_str(), &otherStatus), 0);
  ASSERT_EQ(::stat(m_folder.Path().c_str(), &ownStatus), 0);
  // Equal device numbers mean that a plain rename would succeed and the copying way would go
  // untested. The folder is removed first because the skip returns from the test.
  if (otherStatus.st_dev == ownStatus.st_dev) {
    ::rmdir(otherFolder.c_str());
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }
  const std::string source = otherFolder + "/Part1.CATPart";
  const std::string target = m_folder.File("Part1.CATPart");
  WriteTextFile(source, "downloaded");
  WriteTextFile(target, "older");
  // A downloaded file carries the PDM's time (beyond 2038 here).
  const struct timespec times[2] = {{4294967296LL, 0}, {4294967296LL, 0}};
  // The time is set after the content, since writing would set it to the present again. The value
  // is 2 to the power of 32, so a time cut to 32 bits on the way would become 0.
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

  EXPECT_EQ(QKTFileUtil::MoveFile(source.c_str(), target.c_str()), S_OK);
  EXPECT_FALSE(Exists(source));
  EXPECT_EQ(ReadTextFile(target), "downloaded");
  struct stat targetStatus;
  ASSERT_EQ(::stat(target.c_str(), &targetStatus), 0);
  // A copy without further care would carry the time of the copying; equality shows that the
  // source's time was transferred.
  EXPECT_EQ(static_cast<long long>(targetStatus.st_mtime), 4294967296LL);
  ::remove(source.c_str());
  ::rmdir(otherFolder.c_str());
}

using SchemaFileFolderTest = FileOperationTest;

// The folder is what stands before the last separator, and backslashes count on Linux too. A bare
// file name has no folder and is an error, not the current folder.
TEST_F(SchemaFileFolderTest, TakesTheFolderOfTheSchemaFile) {
  struct SchemaCase {
    const char* value;  // null: not defined
    bool ok;
    // Holds the folder if ok is true. Otherwise it is a full message id, or the condition text of
    // a failed assertion.
    const char* dirOrError;
  };
  const std::vector<SchemaCase> cases = {
      {"/etc/qkt/QKTSchema.xml", true, "/etc/qkt"},
      {"C:\\qkt\\QKTSchema.xml", true, "C:\\qkt"},
      {"QKTSchema.xml", false, "Position != -1"},
      {"", false, "usPathToSchemaFile != \"\""},
      {nullptr, false, "QKTMessageUtil.EnvVarNotDefined_1001"},
  };
  for (const SchemaCase& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(not defined)" : c.value);
    SetEnv("QKT_SCHEMA_FILE", c.value);
    CATUnicodeString usDir("keep");
    const HRESULT hr = QKTFileUtil::GetSchemaFileDirPath(&usDir);
    if (c.ok) {
      EXPECT_TRUE(SUCCEEDED(hr));
      EXPECT_EQ(usDir.StdString(), c.dirOrError);
    } else {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_EQ(usDir.StdString(), "keep");
      const std::string expected = c.dirOrError;
      // The prefix decides how the failure is checked: a message id is compared directly, while a
      // condition such as "Position != -1" is the parameter of the general assertion error.
      if (expected.rfind("QKTMessageUtil.", 0) == 0) {
        EXPECT_THAT(hr, FailsWithMessageId(expected));
      } else {
        EXPECT_THAT(hr, FailsWithMessageId("AssertionFailedERR_1003"));
        EXPECT_EQ(AttachedParameter(hr), expected);
      }
    }
  }
}

// Neither of the two files is created, so the path is formed without asking whether they exist. A
// name with a folder part is refused here, not shortened to its last part as for the exchange map.
TEST_F(SchemaFileFolderTest, JoinsOnlyPlainNamesToTheSchemaFolder) {
  SetEnv("QKT_SCHEMA_FILE", m_folder.File("QKTSchema.xml"));
  CATUnicodeString usPath;
  ASSERT_TRUE(SUCCEEDED(QKTFileUtil::CreateSchemaFileDirFilePath("Forms.xml", &usPath)));
  EXPECT_EQ(usPath.StdString(), m_folder.File("Forms.xml"));
  const HRESULT hr = QKTFileUtil::CreateSchemaFileDirFilePath("../Forms.xml", &usPath);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
}

// The folder part is cut off first and the rest is checked: "../x" becomes "x" and is accepted,
// but "C:\dir\.." leaves ".." and "dir/" leaves an empty name, and both are refused.
TEST_F(FileOperationTest, ExchangeMapPathsKeepOnlyTheCheckedFileName) {
  qkt_file_test::ExchangeMap xmap;
  struct ExMapCase {
    const char* input;
    const char* fileName;  // null: refused
  };
  const std::vector<ExMapCase> cases = {
      {"Part1.CATPart", "Part1.CATPart"},
      {"C:\\other\\dir\\Part1.CATPart", "Part1.CATPart"},
      {"/etc/passwd", "passwd"},
      {"../x", "x"},
      {"a\\..\\b", "b"},
      {"..", nullptr},
      {"C:\\dir\\..", nullptr},
      {"dir/", nullptr},
      {"bad\nname", nullptr},
  };
  for (const ExMapCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    CATUnicodeString usPath("keep");
    const HRESULT hr = QKTFileUtil::CreateExMapFilePath(c.input, &usPath);
    if (c.fileName != nullptr) {
      EXPECT_TRUE(SUCCEEDED(hr));
      // Whatever folder the input named, the result lies directly in the exchange map.
      EXPECT_EQ(usPath.StdString(), xmap.File(c.fileName));
    } else {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
      EXPECT_EQ(usPath.StdString(), "keep");
    }
  }
  // Without a usable exchange map there is no path.
  xmap.Use(m_folder.File("missing"));
  // The same name was accepted above, so this failure can only come from the missing folder.
  CATUnicodeString usPath("keep");
  EXPECT_TRUE(FAILED(QKTFileUtil::CreateExMapFilePath("Part1.CATPart", &usPath)));
  EXPECT_EQ(usPath.StdString(), "keep");
}

}  // namespace
