// Taking paths apart, joining them, comparing them, and the check of file names that come
// from outside the client.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "CATError.h"
#include "CATUnicodeString.h"
#include "FileTestSupport.h"
#include "QKTFileUtil.h"
#include "QKTProcessTest.h"

namespace {

const char* const kUnsafeFileNameId = "QKTMessageUtil.UnsafeFileName_1150";
// The parameter of this error is the text of the violated condition, which tests below compare
// word for word.
const char* const kAssertionId = "AssertionFailedERR_1003";

class FilePathTest : public QKTProcessTest {};

struct SplitCase {
  const char* path;
  const char* fileName;
  const char* dirPath;
};

// Both kinds of separator count on every path, and the last one of either kind decides. The folder
// loses that separator, so "/x" gives an empty folder just as "b.txt" does: an empty folder does
// not tell the root from no folder at all.
TEST_F(FilePathTest, SplitsWindowsAndPosixPathsAtTheLastSeparator) {
  const std::vector<SplitCase> cases = {
      {"C:\\a\\b.txt", "b.txt", "C:\\a"},
      {"b.txt", "b.txt", ""},
      {"/home/user/Part1.CATPart", "Part1.CATPart", "/home/user"},
      {"C:\\mixed/dir\\Part1.CATPart", "Part1.CATPart", "C:\\mixed/dir"},
      {"/win\\style/last", "last", "/win\\style"},
      {"C:\\a\\", "", "C:\\a"},
      {"/a/b/", "", "/a/b"},
      {"/x", "x", ""},
      {"", "", ""},
      {"\\\\server\\share\\f.model", "f.model", "\\\\server\\share"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    // The starting text shows that an empty result is really written and not just left out.
    CATUnicodeString usFileName("unchanged?");
    CATUnicodeString usDirPath("unchanged?");
    EXPECT_TRUE(SUCCEEDED(QKTFileUtil::GetFileNameFromPathString(c.path, &usFileName)));
    EXPECT_TRUE(SUCCEEDED(QKTFileUtil::GetDirPathFromPathString(c.path, &usDirPath)));
    EXPECT_EQ(usFileName.StdString(), c.fileName);
    EXPECT_EQ(usDirPath.StdString(), c.dirPath);
  }
}

// If hasDot is false, the two expected texts are unused, because the calls must fail and leave
// their outputs alone.
struct ExtensionCase {
  const char* name;
  bool hasDot;
  const char* extension;
  const char* withoutExtension;
};

// Separators are not looked at, so "old.dir/file" has the extension "dir/file"; a caller with a
// full path must take the file name first. A dot at the end is a valid, empty extension, while a
// name without a dot is a failure.
TEST_F(FilePathTest, TakesExtensionsAtTheLastDotOfTheWholeText) {
  const std::vector<ExtensionCase> cases = {
      {"a.b.CATPart", true, "CATPart", "a.b"},
      {"old.dir\\file", true, "dir\\file", "old"},
      {"old.dir/file", true, "dir/file", "old"},
      {"Part1.", true, "", "Part1"},
      {".hidden", true, "hidden", ""},
      {"noextension", false, "", ""},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.name);
    CATUnicodeString usExtension("keep");
    CATUnicodeString usWithout("keep");
    const HRESULT hrExtension = QKTFileUtil::GetFileExtensionFromFileName(c.name, &usExtension);
    const HRESULT hrWithout = QKTFileUtil::GetFileNameWithoutExtension(c.name, &usWithout);
    if (c.hasDot) {
      EXPECT_TRUE(SUCCEEDED(hrExtension));
      EXPECT_TRUE(SUCCEEDED(hrWithout));
      EXPECT_EQ(usExtension.StdString(), c.extension);
      EXPECT_EQ(usWithout.StdString(), c.withoutExtension);
    } else {
      EXPECT_EQ(hrExtension, E_FAIL);
      EXPECT_EQ(hrWithout, E_FAIL);
      EXPECT_EQ(usExtension.StdString(), "keep");
      EXPECT_EQ(usWithout.StdString(), "keep");
    }
  }
}

TEST_F(FilePathTest, ExtensionTestsAreExactAndCaseSensitive) {
  EXPECT_EQ(QKTFileUtil::FileHasExtension("Part1.CATPart", "CATPart"), 1);
  EXPECT_EQ(QKTFileUtil::FileHasExtension("Part1.CATPart", "catpart"), 0);
  // Without a dot there is no extension, even if the whole name equals the one asked for.
  EXPECT_EQ(QKTFileUtil::FileHasExtension("Part1", "Part1"), 0);

  struct ReadOnlyCase {
    const char* name;
    unsigned char readOnly;
  };
  // Just the last extension counts, and in lower case: "model.cgr.CATPart" is not read-only
  // although both read-only extensions occur in it.
  const std::vector<ReadOnlyCase> cases = {
      {"x.cgr", 1}, {"x.model", 1}, {"x.CGR", 0}, {"x.CATPart", 0}, {"model.cgr.CATPart", 0}};
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 is neither answer, so the check fails if the call does not set the flag.
    unsigned char bReadOnly = 7;
    EXPECT_TRUE(SUCCEEDED(QKTFileUtil::IsReadOnlyFile(c.name, &bReadOnly)));
    EXPECT_EQ(bReadOnly, c.readOnly);
  }
  unsigned char bReadOnly = 0;
  const HRESULT hr = QKTFileUtil::IsReadOnlyFile("nodot", &bReadOnly);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_THAT(hr, FailsWithMessageId("HResultFailedERR_1001"));
  // The plain E_FAIL of the inner call gets a readable error on its way out, with the name of the
  // failed function as its parameter.
  EXPECT_EQ(AttachedParameter(hr), "QKTFileUtil::GetFileExtensionFromFileName");
}

// A ".CATPart" in the name wins over a ".model", wherever they stand: "A.CATPart.B.model.cgr" is
// cut after "A.CATPart", and "A.model.B.CATPart.cgr" keeps everything up to ".CATPart". The
// ".model" decides if there is no ".CATPart".
TEST_F(FilePathTest, FindsTheGeometryDocumentOfACgrFile) {
  struct CgrCase {
    const char* cgr;
    bool found;
    const char* document;
  };
  const std::vector<CgrCase> cases = {
      {"Bracket.CATPart.cgr", true, "Bracket.CATPart"},
      {"Old.model.cgr", true, "Old.model"},
      {"A.model.B.CATPart.cgr", true, "A.model.B.CATPart"},
      {"A.CATPart.B.model.cgr", true, "A.CATPart"},
      {"Plain.cgr", false, ""},
  };
  for (const CgrCase& c : cases) {
    SCOPED_TRACE(c.cgr);
    CATUnicodeString usDocument("keep");
    const HRESULT hr = QKTFileUtil::GetCatGeomDocFileNameFromCgrFileName(c.cgr, &usDocument);
    if (c.found) {
      EXPECT_TRUE(SUCCEEDED(hr));
      EXPECT_EQ(usDocument.StdString(), c.document);
    } else {
      EXPECT_TRUE(FAILED(hr));
      // This failure carries no error object, so a caller that wants a message has to supply it.
      EXPECT_EQ(CATError::CATGetLastError(hr), nullptr);
      EXPECT_EQ(usDocument.StdString(), "keep");
    }
  }
}

// A separator is added unless the folder already ends in one. An empty folder gets none, since
// "/f" would turn a relative name into one below the root.
TEST_F(FilePathTest, MakePathPutsExactlyOneSeparatorBetweenFolderAndName) {
  struct JoinCase {
    const char* dir;
    const char* name;
    const char* path;
  };
  const std::vector<JoinCase> cases = {
      {"/tmp/xmap", "Part1.CATPart", "/tmp/xmap/Part1.CATPart"},
      {"/tmp/xmap/", "Part1.CATPart", "/tmp/xmap/Part1.CATPart"},
      {"/", "f", "/f"},
      {"", "f", "f"},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(std::string(c.dir) + " + " + c.name);
    CATUnicodeString usPath;
    EXPECT_TRUE(SUCCEEDED(QKTFileUtil::MakePath(c.dir, c.name, &usPath)));
    EXPECT_EQ(usPath.StdString(), c.path);
    // Taking the joined path apart gives the name back.
    CATUnicodeString usFileName;
    QKTFileUtil::GetFileNameFromPathString(usPath, &usFileName);
    EXPECT_EQ(usFileName.StdString(), c.name);
  }
  const HRESULT hr = QKTFileUtil::MakePath("/a", "b", nullptr);
  EXPECT_THAT(hr, FailsWithMessageId(kAssertionId));
  EXPECT_EQ(AttachedParameter(hr), "pusFilePath != NULL");
}

// A folder comparison ignores one separator at the end, a full comparison does not: "/a/b" and
// "/a/b/" give 1 and 0. Upper and lower case differ in both, also for paths with a drive letter.
TEST_F(FilePathTest, ComparisonsAreExactOnLinux) {
  struct CompareCase {
    const char* a;
    const char* b;
    unsigned char dirEqual;
    unsigned char fullEqual;
  };
  const std::vector<CompareCase> cases = {
      {"/a/b", "/a/b", 1, 1},
      {"/a/b", "/a/b/", 1, 0},
      {"/a/B", "/a/b", 0, 0},
      {"C:\\A", "c:\\a\\", 0, 0},
      {"C:\\a\\X.CATPart", "C:\\a\\x.CATPart", 0, 0},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    unsigned char bDirEqual = 9;
    unsigned char bFullEqual = 9;
    // Unequal paths are still a success; the answer is in the flag alone.
    EXPECT_EQ(QKTFileUtil::CompareDirPath(c.a, c.b, &bDirEqual), S_OK);
    EXPECT_TRUE(SUCCEEDED(QKTFileUtil::CompareFullPath(c.a, c.b, &bFullEqual)));
    EXPECT_EQ(bDirEqual, c.dirEqual);
    EXPECT_EQ(bFullEqual, c.fullEqual);
  }
  EXPECT_EQ(QKTFileUtil::CompareDirPath("/a", "/a", nullptr), E_FAIL);
  EXPECT_EQ(QKTFileUtil::CompareFullPath("/a", "/a", nullptr), E_FAIL);
}

// Dots matter only if they are the whole name: "..hidden.CATPart" and "a..b" pass, "." and ".." do
// not. Backslashes and slashes are both refused on Linux as well, because the name may stem from
// either system.
TEST_F(FilePathTest, RefusesEveryOutsideNameThatIsNotAPlainName) {
  struct NameCase {
    std::string name;
    bool safe;
  };
  const std::vector<NameCase> cases = {
      {"Part1.CATPart", true},
      {"..hidden.CATPart", true},
      {"a..b", true},
      {"Pi\xC3\xA8" "ce 1.CATPart", true},  // UTF-8 letters and a blank are plain
      {"", false},
      {".", false},
      {"..", false},
      {"../x", false},
      {"..\\x", false},
      {"/etc/passwd", false},
      {"a\\..\\b", false},
      {"a/b", false},
      {"C:\\Windows\\x.dll", false},
      {"\\\\server\\share", false},
      {std::string("a\nb"), false},
      {std::string("tab\tname"), false},
      {std::string("esc\x1b[0m"), false},
      {std::string("del\x7f"), false},
      {std::string("nel\xC2\x85"), false},  // U+0085, a C1 control character
      {std::string("nul\0x", 5), false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    // Passing the length keeps a zero byte inside the name. Without it "nul\0x" would arrive as
    // the plain name "nul" and be accepted.
    const CATUnicodeString usName(c.name.data(), c.name.size());
    const HRESULT hr = QKTFileUtil::CheckExternalFileName(usName);
    if (c.safe) {
      EXPECT_TRUE(SUCCEEDED(hr));
    } else {
      ASSERT_TRUE(FAILED(hr));
      EXPECT_THAT(hr, FailsWithMessageId(kUnsafeFileNameId));
      CATError* pError = CATError::CATGetLastError(hr);
      // Stops the test here, as the next line uses the pointer.
      ASSERT_NE(pError, nullptr);
      EXPECT_TRUE(pError->IsAKindOf("QKTError"));
      // The name in the message shows no raw control character.
      for (unsigned char ch : AttachedParameter(hr)) EXPECT_GE(ch, 0x20);
    }
  }
  // Control characters are shown escaped.
  EXPECT_EQ(AttachedParameter(QKTFileUtil::CheckExternalFileName("a\nb")), "a\\x0Ab");
  // The two bytes C2 85 are one character: 2 times 64 plus 5 is 133, or hex 85. It is shown by its
  // code point with four digits, whereas the line feed above is shown as a byte with two.
  EXPECT_EQ(AttachedParameter(QKTFileUtil::CheckExternalFileName("nel\xC2\x85")), "nel\\u0085");
  EXPECT_EQ(AttachedParameter(QKTFileUtil::CheckExternalFileName("../x")), "../x");
}

// The check of the name alone would accept "escape.CATPart"; it is the place the link leads to
// that makes the join refuse it.
TEST_F(FilePathTest, JoinKeepsOutsideNamesInsideTheFolder) {
  TempFolder folder;
  TempFolder outside;
  // The outside file exists, so the refusal of the link to it cannot be due to a missing target.
  WriteTextFile(outside.File("secret.txt"), "outside");
  WriteTextFile(folder.File("inside.txt"), "inside");
  ASSERT_EQ(::symlink(outside.File("secret.txt").c_str(), folder.File("escape.CATPart").c_str()), 0);
  // "new.CATPart" does not exist either and is accepted, but here a link of that name does.
  // Writing through it would reach for a place outside the folder.
  ASSERT_EQ(::symlink("/nonexistent/target", folder.File("dangling.CATPart").c_str()), 0);
  ASSERT_EQ(::symlink(folder.File("inside.txt").c_str(), folder.File("alias.txt").c_str()), 0);

  struct JoinCase {
    const char* name;
    bool accepted;
  };
  const std::vector<JoinCase> cases = {
      {"new.CATPart", true},      // does not exist yet
      {"inside.txt", true},       // an existing file
      {"alias.txt", true},        // a link that stays inside
      {"escape.CATPart", false},  // a link that leads outside
      {"dangling.CATPart", false},
      {"../secret.txt", false},
      {"..", false},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    CATUnicodeString usPath("keep");
    const HRESULT hr = QKTFileUtil::JoinExternalFileName(folder.Path().c_str(), c.name, &usPath);
    if (c.accepted) {
      EXPECT_TRUE(SUCCEEDED(hr));
      // The result is folder plus name, not the resolved target: "alias.txt" stays "alias.txt"
      // although it leads to "inside.txt".
      EXPECT_EQ(usPath.StdString(), folder.File(c.name));
    } else {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_THAT(hr, FailsWithMessageId(kUnsafeFileNameId));
      EXPECT_EQ(usPath.StdString(), "keep");
    }
  }
  CATUnicodeString usPath;
  // An empty folder is a violated precondition, reported by its condition, and not an unsuitable
  // name.
  EXPECT_EQ(AttachedParameter(QKTFileUtil::JoinExternalFileName("", "a", &usPath)), "usDirPath != \"\"");
}

// There are three outcomes: the file is there, it is missing from an existing folder, or the
// folder itself cannot be resolved. The last is an error, the second a success with the answer 0.
TEST_F(FilePathTest, FileExistsAnswersForMissingFilesInExistingFolders) {
  TempFolder folder;
  WriteTextFile(folder.File("there.txt"), "x");
  struct ExistsCase {
    std::string path;
    bool resolved;  // false: fails with the file error of the system's reason
    unsigned char exists;
  };
  const std::vector<ExistsCase> cases = {
      {folder.File("there.txt"), true, 1},
      {folder.File("missing.txt"), true, 0},
      {folder.File("sub/../there.txt"), false, 0},  // "sub" does not exist: cannot be resolved
      {folder.File("nofolder/missing.txt"), false, 0},
  };
  for (const ExistsCase& c : cases) {
    SCOPED_TRACE(c.path);
    unsigned char bExists = 7;
    const HRESULT hr = QKTFileUtil::FileExists(c.path.c_str(), &bExists);
    if (c.resolved) {
      EXPECT_EQ(hr, S_OK);
    } else {
      EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.FileOperationFailed_1160"));
      EXPECT_EQ(AttachedParameter(hr, 1), c.path);
      EXPECT_EQ(AttachedParameter(hr, 2), std::strerror(ENOENT));
    }
    // The flag starts at 7 and must be 0 after a failure too, so the call sets it in every case.
    EXPECT_EQ(bExists, c.exists);
  }
  EXPECT_THAT(QKTFileUtil::FileExists(folder.File("there.txt").c_str(), nullptr), IsPlainFailure());
}

// Pins the value, so that a change to it is noticed here.
TEST_F(FilePathTest, SysCallLimitIs8092) { EXPECT_EQ(QKTFileUtil::GetSysCallLimit(), 8092); }

}  // namespace
