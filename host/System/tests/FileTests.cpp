#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <string>

#include "CATLib.h"
#include "CATUnicodeString.h"
#include "QKTTestSupport.h"

using namespace std::string_literals;

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    char* real = ::realpath(m_dir.Path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    m_real = real;
    std::free(real);
  }
  std::string P(const std::string& iName) const { return m_dir.File(iName); }
  // Names in the test folder, "." and ".." left out.
  std::set<std::string> Entries(const std::string& iFolder) const {
    std::set<std::string> names;
    CATDirectory d;
    if (CATOpenDirectory(iFolder.c_str(), &d) != CATLibSuccess) return names;
    CATDirectoryEntry e;
    int end = 0;
    while (CATReadDirectory(&d, &e, &end) == CATLibSuccess && !end) names.insert(e.name);
    CATCloseDirectory(&d);
    return names;
  }
  static mode_t Mode(const std::string& iPath) {
    struct stat st;
    return ::stat(iPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
  }

  TempFolder m_dir;
  std::string m_real;  // the test folder with its links resolved
};

TEST_F(Files, DeleteFileRemovesOnlyFiles) {
  ASSERT_TRUE(WriteTextFile(P("f"), "x"));
  ASSERT_EQ(::mkdir(P("d").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(P("d").c_str(), P("link").c_str()), 0);
  EXPECT_EQ(CATDeleteFile(P("f").c_str()), CATLibSuccess);
  EXPECT_NE(::access(P("f").c_str(), F_OK), 0);
  EXPECT_EQ(CATDeleteFile(P("f").c_str()), CATLibError);  // already gone
  EXPECT_EQ(CATDeleteFile(P("d").c_str()), CATLibError);
  EXPECT_EQ(::access(P("d").c_str(), F_OK), 0);
  EXPECT_EQ(CATDeleteFile(P("link").c_str()), CATLibSuccess);  // the link, not the folder
  EXPECT_EQ(::access(P("d").c_str(), F_OK), 0);
  EXPECT_EQ(CATDeleteFile(""), CATLibError);
  EXPECT_EQ(CATDeleteFile(nullptr), CATLibError);
}

TEST_F(Files, RenameFileReplacesTheTarget) {
  ASSERT_TRUE(WriteTextFile(P("a"), "new"));
  ASSERT_TRUE(WriteTextFile(P("b"), "old"));
  EXPECT_EQ(CATRenameFile(P("a").c_str(), P("b").c_str()), CATLibSuccess);
  EXPECT_EQ(ReadTextFile(P("b")), "new");
  EXPECT_NE(::access(P("a").c_str(), F_OK), 0);
  EXPECT_EQ(CATRenameFile(P("missing").c_str(), P("b").c_str()), CATLibError);
  EXPECT_EQ(ReadTextFile(P("b")), "new");
  EXPECT_EQ(CATRenameFile(P("b").c_str(), P("nofolder/b").c_str()), CATLibError);
  EXPECT_EQ(CATRenameFile(nullptr, P("b").c_str()), CATLibError);
}

TEST_F(Files, FileAccessModes) {
  ASSERT_TRUE(WriteTextFile(P("f"), "x"));
  ASSERT_EQ(::mkdir(P("d").c_str(), 0755), 0);
  struct Case {
    std::string path;
    int mode;
    int expected;
  } cases[] = {
      {P("f"), 0, 0}, {P("f"), 4, 0},  {P("f"), 6, 0},  {P("d"), 0, 0},  {P("d"), 1, 0},
      {P("m"), 0, -1}, {P("m"), 6, -1}, {P("f"), 8, -1}, {P("f"), -1, -1}, {"", 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CATFileAccess(c.path.c_str(), c.mode), c.expected) << c.path << " " << c.mode;
  EXPECT_EQ(CATFileAccess(nullptr, 0), -1);
}

TEST_F(Files, SizeAndTimes) {
  ASSERT_TRUE(WriteTextFile(P("f"), "12345"));
  CATLONG64 size = -1, seconds = -1;
  EXPECT_EQ(CATGetFileSize(P("f").c_str(), &size), CATLibSuccess);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(CATSetFileTimes(P("f").c_str(), 1234567890LL), CATLibSuccess);
  EXPECT_EQ(CATGetFileModificationTime(P("f").c_str(), &seconds), CATLibSuccess);
  EXPECT_EQ(seconds, 1234567890LL);
  // Beyond 2038.
  EXPECT_EQ(CATSetFileTimes(P("f").c_str(), 4102444800LL), CATLibSuccess);
  EXPECT_EQ(CATGetFileModificationTime(P("f").c_str(), &seconds), CATLibSuccess);
  EXPECT_EQ(seconds, 4102444800LL);

  size = seconds = 7;
  EXPECT_EQ(CATGetFileSize(P("missing").c_str(), &size), CATLibError);
  EXPECT_EQ(CATGetFileModificationTime(P("missing").c_str(), &seconds), CATLibError);
  EXPECT_EQ(CATSetFileTimes(P("missing").c_str(), 1), CATLibError);
  EXPECT_EQ(size, 7);
  EXPECT_EQ(seconds, 7);
  EXPECT_EQ(CATGetFileSize(P("f").c_str(), nullptr), CATLibError);
}

TEST_F(Files, WriteFileSafelyCreatesAndReplaces) {
  const std::string data = "first\nline\0with zero"s;
  EXPECT_EQ(CATWriteFileSafely(P("f").c_str(), data.data(), data.size()), CATLibSuccess);
  EXPECT_EQ(ReadTextFile(P("f")), data);

  ASSERT_EQ(::chmod(P("f").c_str(), 0640), 0);
  std::string big(1 << 20, 'q');
  big[12345] = '!';
  EXPECT_EQ(CATWriteFileSafely(P("f").c_str(), big.data(), big.size()), CATLibSuccess);
  EXPECT_EQ(ReadTextFile(P("f")), big);
  EXPECT_EQ(Mode(P("f")), 0640u);  // the replaced file keeps its permissions

  EXPECT_EQ(CATWriteFileSafely(P("f").c_str(), nullptr, 0), CATLibSuccess);
  EXPECT_EQ(ReadTextFile(P("f")), "");
  // Only the target is left in the folder: no temporary file.
  EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"f"}));
}

TEST_F(Files, WriteFileSafelyFailureLeavesTheOldFile) {
  ASSERT_TRUE(WriteTextFile(P("f"), "old content"));
  ASSERT_EQ(::mkdir(P("d").c_str(), 0755), 0);
  ASSERT_TRUE(WriteTextFile(P("d/inside"), "kept"));
  const char text[] = "new";
  // Targets that cannot be written: a missing folder, a folder that is a file, a directory,
  // a name ending with a separator.
  for (const std::string& target : {P("missing/f"), P("f/child"), P("d"), P("d/")}) {
    EXPECT_EQ(CATWriteFileSafely(target.c_str(), text, 3), CATLibError) << target;
  }
  EXPECT_EQ(ReadTextFile(P("f")), "old content");
  EXPECT_EQ(ReadTextFile(P("d/inside")), "kept");
  EXPECT_EQ(CATWriteFileSafely(nullptr, text, 3), CATLibError);
  EXPECT_EQ(CATWriteFileSafely(P("g").c_str(), nullptr, 3), CATLibError);
  EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"d", "f"}));
}

// A write that fails half-way (the file size limit of the process is reached) leaves the old
// content in place and no temporary file behind. Works for every user, root included.
TEST_F(Files, WriteFileSafelyFailingWriteLeavesTheOldFile) {
  ASSERT_TRUE(WriteTextFile(P("f"), "old content"));
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < 4096) GTEST_SKIP() << "file size limit too low";
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string big(64 * 1024, 'n');
  CATLibStatus st = CATWriteFileSafely(P("f").c_str(), big.data(), big.size());
  // A copy that fits the limit is made as usual.
  HRESULT hr = CATFCopy(P("f").c_str(), P("copy").c_str(), 1);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(st, CATLibError);
  EXPECT_EQ(ReadTextFile(P("f")), "old content");
  EXPECT_EQ(hr, S_OK);

  // A copy that cannot be completed leaves its target as it was.
  ASSERT_TRUE(WriteTextFile(P("big"), big));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  hr = CATFCopy(P("big").c_str(), P("copy").c_str(), 1);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(ReadTextFile(P("copy")), "old content");
  EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"big", "copy", "f"}));
}

// A private file is the user's alone from its creation on, never replaces what is there and
// leaves nothing behind when its content cannot be written whole.
TEST_F(Files, WritePrivateFileIsNewAndTheUsersAlone) {
  const mode_t previousMask = ::umask(0);
  const CATLibStatus st = CATWritePrivateFile(P("secret").c_str(), "s3cr3t", 6);
  ::umask(previousMask);
  ASSERT_EQ(st, CATLibSuccess);
  EXPECT_EQ(ReadTextFile(P("secret")), "s3cr3t");
  EXPECT_EQ(Mode(P("secret")), static_cast<mode_t>(0600));

  // What is there already stays: a file, and a link (which is not followed).
  EXPECT_EQ(CATWritePrivateFile(P("secret").c_str(), "other", 5), CATLibError);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadTextFile(P("secret")), "s3cr3t");
  ASSERT_EQ(::symlink(P("target").c_str(), P("link").c_str()), 0);
  EXPECT_EQ(CATWritePrivateFile(P("link").c_str(), "other", 5), CATLibError);
  EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"link", "secret"}));

  // A content that cannot be written whole leaves no file.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  if (old.rlim_max != RLIM_INFINITY && old.rlim_max < 4096) GTEST_SKIP() << "file size limit too low";
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(64 * 1024, 'n');
  const CATLibStatus stBig = CATWritePrivateFile(P("big").c_str(), big.data(), big.size());
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(stBig, CATLibError);
  EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"link", "secret"}));
}

// The temporary file of a safe write fits beside a target of the longest legal name.
TEST_F(Files, WriteFileSafelyTakesNamesOfEveryLegalLength) {
  for (size_t length : {1u, 128u, 200u, 246u, 250u, 255u}) {
    const std::string name(length, 'n');
    EXPECT_EQ(CATWriteFileSafely(P(name).c_str(), "new", 3), CATLibSuccess) << length;
    EXPECT_EQ(CATWriteFileSafely(P(name).c_str(), "newer", 5), CATLibSuccess) << length;
    EXPECT_EQ(ReadTextFile(P(name)), "newer") << length;
    EXPECT_EQ(CATDeleteFile(P(name).c_str()), CATLibSuccess) << length;
  }
  EXPECT_TRUE(Entries(m_dir.Path()).empty());
}

// A link planted at a name is never followed by the no-follow functions: the file it leads to
// keeps its times and is not read.
TEST_F(Files, NoFollowFunctionsRefuseLinksAndWhatIsNoRegularFile) {
  ASSERT_TRUE(WriteTextFile(P("secret"), "TOPSECRET"));
  ASSERT_EQ(CATSetFileTimes(P("secret").c_str(), 1000000000), CATLibSuccess);
  ASSERT_EQ(::symlink(P("secret").c_str(), P("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(P("d").c_str(), 0755), 0);
  struct Case {
    std::string path;
    int error;
  } cases[] = {{P("link"), ELOOP}, {P("fifo"), EINVAL}, {P("d"), EINVAL}, {P("missing"), ENOENT}};
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(CATSetFileTimesNoFollow(c.path.c_str(), 2000000000), CATLibError) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    std::string content = "unchanged";
    errno = 0;
    EXPECT_EQ(CATReadFileNoFollow(c.path.c_str(), &content), CATLibError) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    EXPECT_EQ(content, "unchanged");
  }
  CATLONG64 seconds = 0;
  ASSERT_EQ(CATGetFileModificationTime(P("secret").c_str(), &seconds), CATLibSuccess);
  EXPECT_EQ(seconds, 1000000000);

  // A regular file is worked on as usual.
  EXPECT_EQ(CATSetFileTimesNoFollow(P("secret").c_str(), 2000000000), CATLibSuccess);
  ASSERT_EQ(CATGetFileModificationTime(P("secret").c_str(), &seconds), CATLibSuccess);
  EXPECT_EQ(seconds, 2000000000);
  std::string content;
  EXPECT_EQ(CATReadFileNoFollow(P("secret").c_str(), &content), CATLibSuccess);
  EXPECT_EQ(content, "TOPSECRET");
  EXPECT_EQ(CATReadFileNoFollow(nullptr, &content), CATLibError);
  EXPECT_EQ(CATReadFileNoFollow(P("secret").c_str(), nullptr), CATLibError);
  EXPECT_EQ(CATSetFileTimesNoFollow(nullptr, 0), CATLibError);
}

TEST_F(Files, CopyReplacesOnlyWhenAsked) {
  ASSERT_TRUE(WriteTextFile(P("src"), "source"));
  ASSERT_EQ(::chmod(P("src").c_str(), 0751), 0);
  EXPECT_EQ(CATFCopy(P("src").c_str(), P("dst").c_str(), 0), S_OK);
  EXPECT_EQ(ReadTextFile(P("dst")), "source");
  EXPECT_EQ(Mode(P("dst")), 0751u);

  ASSERT_TRUE(WriteTextFile(P("src"), "changed"));
  EXPECT_EQ(CATFCopy(P("src").c_str(), P("dst").c_str(), 0), E_FAIL);  // target exists
  EXPECT_EQ(ReadTextFile(P("dst")), "source");
  EXPECT_EQ(CATFCopy(P("src").c_str(), P("dst").c_str(), 1), S_OK);
  EXPECT_EQ(ReadTextFile(P("dst")), "changed");

  ASSERT_EQ(::mkdir(P("d").c_str(), 0755), 0);
  EXPECT_EQ(CATFCopy(P("missing").c_str(), P("dst").c_str(), 1), E_FAIL);
  EXPECT_EQ(CATFCopy(P("d").c_str(), P("dst").c_str(), 1), E_FAIL);
  EXPECT_EQ(CATFCopy(P("src").c_str(), P("nofolder/dst").c_str(), 1), E_FAIL);
  EXPECT_EQ(CATFCopy(P("src").c_str(), P("src/x").c_str(), 1), E_FAIL);
  EXPECT_EQ(ReadTextFile(P("dst")), "changed");
  EXPECT_EQ(CATFCopy(P("src").c_str(), P("src").c_str(), 1), S_OK);  // onto itself: unchanged
  EXPECT_EQ(ReadTextFile(P("src")), "changed");
  EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"d", "dst", "src"}));
}

TEST_F(Files, MakePathJoinsWithOneSeparator) {
  struct Case {
    const char* dir;
    const char* name;
    const char* expected;
  } cases[] = {
      {"dir", "f.txt", "dir/f.txt"}, {"dir/", "f.txt", "dir/f.txt"}, {"", "f.txt", "f.txt"},
      {"dir", "", "dir"},            {"/", "f", "/f"},               {"a/b", "c/d", "a/b/c/d"},
  };
  for (const Case& c : cases) {
    char buf[64];
    EXPECT_EQ(CATMakePath(c.dir, c.name, buf, sizeof buf), buf);
    EXPECT_STREQ(buf, c.expected);
  }
  char exact[6];  // "ab/cd" and its zero
  EXPECT_EQ(CATMakePath("ab", "cd", exact, sizeof exact), exact);
  EXPECT_STREQ(exact, "ab/cd");
  char tooSmall[5] = "xxxx";
  EXPECT_EQ(CATMakePath("ab", "cd", tooSmall, sizeof tooSmall), nullptr);
  EXPECT_STREQ(tooSmall, "");
  EXPECT_EQ(CATMakePath(nullptr, "cd", exact, sizeof exact), nullptr);
  EXPECT_EQ(CATMakePath("ab", "cd", nullptr, 10), nullptr);
}

TEST_F(Files, SplitPathAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"/a/b/c.txt", "/a/b", "c.txt"}, {"c.txt", "", "c.txt"}, {"/c", "/", "c"},
      {"a/", "a", ""},                 {"", "", ""},           {"a\\b/c", "a\\b", "c"},
  };
  for (const Case& c : cases) {
    char dir[32], name[32];
    EXPECT_EQ(CATSplitPath(c.path, dir, sizeof dir, name, sizeof name), CATLibSuccess) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
  }
  char dir[4], name[32];
  EXPECT_EQ(CATSplitPath("/long/f", dir, sizeof dir, name, sizeof name), CATLibError);
  EXPECT_STREQ(dir, "");
  EXPECT_STREQ(name, "");
  EXPECT_EQ(CATSplitPath(nullptr, dir, sizeof dir, name, sizeof name), CATLibError);
}

TEST_F(Files, RealPathResolvesLinksAndMissingLastNames) {
  ASSERT_EQ(::mkdir(P("d").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(P("d/sub").c_str(), 0755), 0);
  ASSERT_TRUE(WriteTextFile(P("d/f"), "x"));
  ASSERT_EQ(::symlink(P("d").c_str(), P("link").c_str()), 0);
  struct Case {
    std::string path;
    std::string expected;  // "" for none
  } cases[] = {
      {P("d/./sub/../f"), m_real + "/d/f"},
      {P("link/f"), m_real + "/d/f"},
      {P("link/new.txt"), m_real + "/d/new.txt"},  // not there yet, in an existing folder
      {P("link/sub/../new.txt"), m_real + "/d/new.txt"},
      {P("d/sub/"), m_real + "/d/sub"},
      {P("d/new/"), m_real + "/d/new"},
      {P("missing/new.txt"), ""},
      {P("d/f/new.txt"), ""},  // the folder is a file
      {P("missing/.."), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CATUnicodeString> r = CATGetRealPath(c.path.c_str());
    if (c.expected.empty()) {
      EXPECT_EQ(r, nullptr) << c.path << " -> " << (r ? r->StdString() : "");
    } else {
      ASSERT_NE(r, nullptr) << c.path;
      EXPECT_EQ(r->StdString(), c.expected) << c.path;
    }
  }
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  std::unique_ptr<CATUnicodeString> rel = CATGetRealPath("qkt-not-there.txt");
  ASSERT_NE(rel, nullptr);
  char* realCwd = ::realpath(cwd, nullptr);
  EXPECT_EQ(rel->StdString(), std::string(realCwd) + "/qkt-not-there.txt");
  std::free(realCwd);
  EXPECT_EQ(CATGetRealPath(nullptr), nullptr);
}

TEST_F(Files, FindPathFindsFilesOnly) {
  ASSERT_TRUE(WriteTextFile(P("f.CATPart"), "x"));
  ASSERT_EQ(::mkdir(P("d").c_str(), 0755), 0);
  CATUnicodeString found("unchanged");
  EXPECT_EQ(CATFindPath("f.CATPart", m_dir.Path().c_str(), &found), CATLibSuccess);
  EXPECT_EQ(found.StdString(), P("f.CATPart"));
  EXPECT_EQ(CATFindPath("f.CATPart", (m_dir.Path() + "/").c_str(), nullptr), CATLibSuccess);
  found = "unchanged";
  for (const char* name : {"F.CATPart", "missing", "d", ""}) {
    EXPECT_EQ(CATFindPath(name, m_dir.Path().c_str(), &found), CATLibError) << name;
    EXPECT_EQ(found, "unchanged");
  }
  EXPECT_EQ(CATFindPath("f.CATPart", P("missing").c_str(), &found), CATLibError);
  EXPECT_EQ(CATFindPath(nullptr, m_dir.Path().c_str(), &found), CATLibError);
  EXPECT_EQ(CATGetOperatingSystem(), 2);
}

TEST_F(Files, DirectoriesCreateListAndDelete) {
  EXPECT_EQ(CATCreateDirectory(P("d").c_str()), CATLibSuccess);
  EXPECT_EQ(CATCreateDirectory(P("d").c_str()), CATLibError);  // exists
  EXPECT_EQ(CATCreateDirectory(P("missing/d").c_str()), CATLibError);
  ASSERT_TRUE(WriteTextFile(P("d/a"), "1"));
  ASSERT_TRUE(WriteTextFile(P("d/b \xC3\xA4"), "2"));
  EXPECT_EQ(CATCreateDirectory(P("d/c").c_str()), CATLibSuccess);
  EXPECT_EQ(Entries(P("d")), (std::set<std::string>{"a", "b \xC3\xA4", "c"}));

  CATDirectory dir;
  ASSERT_EQ(CATOpenDirectory(P("d").c_str(), &dir), CATLibSuccess);
  CATDirectoryEntry e;
  int end = 0, count = 0;
  while (CATReadDirectory(&dir, &e, &end) == CATLibSuccess && !end) ++count;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(CATReadDirectory(&dir, &e, &end), CATLibSuccess);  // stays at the end
  EXPECT_EQ(end, 1);
  EXPECT_EQ(CATCloseDirectory(&dir), CATLibSuccess);
  EXPECT_EQ(CATCloseDirectory(&dir), CATLibError);
  EXPECT_EQ(CATReadDirectory(&dir, &e, &end), CATLibError);

  EXPECT_EQ(CATOpenDirectory(P("d/a").c_str(), &dir), CATLibError);
  EXPECT_EQ(CATOpenDirectory(P("missing").c_str(), &dir), CATLibError);
  EXPECT_EQ(dir.handle, nullptr);

  EXPECT_EQ(CATDeleteDirectory(P("d").c_str()), CATLibError);  // not empty
  EXPECT_EQ(CATDeleteDirectory(P("d/a").c_str()), CATLibError);
  EXPECT_EQ(CATDeleteDirectory(P("d/c").c_str()), CATLibSuccess);
  EXPECT_EQ(CATDeleteDirectory(P("d/c").c_str()), CATLibError);
  EXPECT_EQ(Entries(P("d")), (std::set<std::string>{"a", "b \xC3\xA4"}));
}

}  // namespace
