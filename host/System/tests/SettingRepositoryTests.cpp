#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "CATFaultSwitch.h"
#include "CATSettingRepository.h"
#include "QKTTestSupport.h"

namespace {

// A settings folder of the test's own ("CAT_SETTINGS_PATH"), not created yet.
class Settings : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    m_folder = m_dir.File("settings");
    SetEnv("CAT_SETTINGS_PATH", m_folder);
    CATSettingRepository::ResetAll();
  }
  // The repository as a new process would see it: its file read again.
  static CATSettingRepository& Reopened(const char* iName) {
    CATSettingRepository::ResetAll();
    return *CATSettingRepository::GetRepository(iName);
  }

  TempFolder m_dir;
  std::string m_folder;
};

TEST_F(Settings, OneInstancePerValidName) {
  CATSettingRepository* a = CATSettingRepository::GetRepository("TSTOptions", 0, 1, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(CATSettingRepository::GetRepository("TSTOptions"), a);
  EXPECT_EQ(CATSettingRepository::GetSettingRepository("TSTOptions"), a);
  EXPECT_NE(CATSettingRepository::GetRepository("TSTOther"), a);
  EXPECT_STREQ(a->GetName(), "TSTOptions");
  EXPECT_EQ(a->GetFilePath(), m_folder + "/TSTOptions.CATSettings");
  for (const char* name : {"", "a/b", "../TSTOptions", "tab\tname", "line\nname"})
    EXPECT_EQ(CATSettingRepository::GetRepository(name), nullptr) << name;
  EXPECT_EQ(CATSettingRepository::GetRepository(nullptr), nullptr);
}

TEST_F(Settings, MissingFileGivesAnEmptyRepository) {
  CATSettingRepository& r = *CATSettingRepository::GetRepository("TSTOptions");
  EXPECT_EQ(r.IsPresent("UseShowRelations", "int"), 0);
  int value = 7;
  EXPECT_EQ(r.ReadSetting("UseShowRelations", &value, 1), 0);
  EXPECT_EQ(value, 7);
  CATUnicodeString text("unchanged");
  EXPECT_EQ(r.ReadSetting("Customization", text), 0);
  EXPECT_EQ(text, "unchanged");
}

TEST_F(Settings, ValuesSurviveSaveAndReload) {
  CATSettingRepository& r = *CATSettingRepository::GetRepository("TSTOptions");
  int one = 1, several[] = {-5, 0, 2147483647, -2147483647 - 1};
  const CATUnicodeString xml("<list name=\"a\tb\">\n  <item>C:\\pdm\\x</item>\r\n</list> Gr\xC3\xBC\xC3\x9F" "e");
  CATUnicodeString texts[] = {"first", "", "third \\t not a tab"};
  EXPECT_EQ(r.WriteSetting("UseShowRelations", &one, 1, 0), 1);
  EXPECT_EQ(r.WriteSetting("Several", several, 4), 4);
  EXPECT_EQ(r.WriteSetting("Customization\twith tab", xml, 0), 1);
  EXPECT_EQ(r.WriteSetting("Texts", texts, 3), 3);
  ASSERT_EQ(r.SaveRepository(), S_OK);
  EXPECT_EQ(ReadTextFile(r.GetFilePath()).rfind("CATSettings 1\n", 0), 0u);

  CATSettingRepository& back = Reopened("TSTOptions");
  EXPECT_EQ(&back, &r);
  EXPECT_EQ(back.IsPresent("UseShowRelations", "int"), 1);
  EXPECT_EQ(back.IsPresent("UseShowRelations", "CATUnicodeString"), 0);
  EXPECT_EQ(back.IsPresent("Several", "int"), 4);
  EXPECT_EQ(back.IsPresent("Customization\twith tab", "CATUnicodeString"), 1);
  EXPECT_EQ(back.IsPresent("UseShowRelations", "double"), 0);

  int value = 0;
  EXPECT_EQ(back.ReadSetting("UseShowRelations", &value, 1), 1);
  EXPECT_EQ(value, 1);
  int read[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(back.ReadSetting("Several", read, 6), 4);  // the values there are
  EXPECT_EQ(read[0], -5);
  EXPECT_EQ(read[2], 2147483647);
  EXPECT_EQ(read[3], -2147483647 - 1);
  EXPECT_EQ(read[4], 9);
  EXPECT_EQ(back.ReadSetting("Several", read, 2), 2);

  CATUnicodeString text;
  EXPECT_EQ(back.ReadSetting("Customization\twith tab", text), 1);
  EXPECT_EQ(text, xml);
  CATUnicodeString readTexts[3];
  EXPECT_EQ(back.ReadSetting("Texts", readTexts, 3), 3);
  EXPECT_EQ(readTexts[1], "");
  EXPECT_EQ(readTexts[2], texts[2]);
  // A value of the other type is not read.
  EXPECT_EQ(back.ReadSetting("Texts", &value, 1), 0);
  EXPECT_EQ(back.ReadSetting("UseShowRelations", &text, 1), 0);
}

TEST_F(Settings, WriteReplacesWhateverTypeWasStored) {
  CATSettingRepository& r = *CATSettingRepository::GetRepository("TSTOptions");
  int v = 3;
  ASSERT_EQ(r.WriteSetting("Key", &v), 1);
  ASSERT_EQ(r.WriteSetting("Key", CATUnicodeString("text")), 1);
  EXPECT_EQ(r.IsPresent("Key", "int"), 0);
  EXPECT_EQ(r.IsPresent("Key", "CATUnicodeString"), 1);
  // Writes that store nothing.
  EXPECT_EQ(r.WriteSetting("", &v), 0);
  EXPECT_EQ(r.WriteSetting(nullptr, &v), 0);
  EXPECT_EQ(r.WriteSetting("Key", static_cast<const int*>(nullptr)), 0);
  EXPECT_EQ(r.WriteSetting("Key", &v, 0), 0);
  EXPECT_EQ(r.IsPresent("Key", "CATUnicodeString"), 1);
  EXPECT_EQ(r.ReadSetting("Key", &v, 0), 0);
}

// A damaged file gives the values of its lines that can be read; the others are named (by their
// number and start), never taken for values.
TEST_F(Settings, ADamagedFileKeepsTheLinesThatCanBeRead) {
  const std::string good = "int\tGood\t1\n";
  const struct {
    std::string content;
    const char* unread;  // the line left out, "" for none
  } cases[] = {
      {"", ""},                                                         // empty file
      {"CATSettings 2\n" + good, "line 1 \"CATSettings 2\""},          // other header
      {good, ""},                                                       // no header
      {"CATSettings 1\n" + good + "float\tX\t1.5\n", "line 3 \"float X 1.5\""},  // unknown type
      {"CATSettings 1\n" + good + "int\tX\t12x\n", "line 3 \"int X 12x\""},      // not a number
      {"CATSettings 1\n" + good + "int\tX\t 12\n", "line 3 \"int X  12\""},      // blank in a number
      {"CATSettings 1\n" + good + "int\tX\t99999999999\n", "line 3 \"int X 99999999999\""},  // out of range
      {"CATSettings 1\n" + good + "int\tX\n", "line 3 \"int X\""},               // no value
      {"CATSettings 1\n" + good + "int\t\t1\n", "line 3 \"int  1\""},            // no name
      {"CATSettings 1\n" + good + "CATUnicodeString\tX\tbad \\q escape\n", "line 3 \"CATUnicodeString X bad \\q escape\""},
      {"CATSettings 1\n" + good + "CATUnicodeString\tX\tends with \\\n", "line 3 \"CATUnicodeString X ends with \\\""},
      {"CATSettings 1\n" + good + std::string("\x01\xFF\x00garbage", 10), "line 3 \" \xFF garbage\""},
      {"CATSettings 1\r\nint\tGood\t1\r\n\r\n", ""},                            // Windows line ends
  };
  ASSERT_EQ(::mkdir(m_folder.c_str(), 0755), 0);
  const std::string path = m_folder + "/TSTOptions.CATSettings";
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteTextFile(path, c.content));
    CATSettingRepository& r = Reopened("TSTOptions");
    EXPECT_EQ(r.IsPresent("Good", "int"), c.content.empty() ? 0 : 1) << c.content;
    EXPECT_EQ(r.IsPresent("X", "int") + r.IsPresent("X", "CATUnicodeString"), 0) << c.content;
    EXPECT_EQ(r.GetUnreadLines(), *c.unread ? std::vector<std::string>{c.unread} : std::vector<std::string>{})
        << c.content;
  }
  // A folder where the file should be is no file at all.
  ASSERT_EQ(::remove(path.c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  EXPECT_EQ(Reopened("TSTOptions").IsPresent("Good", "int"), 0);
}

TEST_F(Settings, SaveFailsWithoutAUsableFolder) {
  CATSettingRepository& r = *CATSettingRepository::GetRepository("TSTOptions");
  int v = 1;
  ASSERT_EQ(r.WriteSetting("Key", &v), 1);
  // The folder would have to be made below a regular file.
  ASSERT_TRUE(WriteTextFile(m_dir.File("file"), "x"));
  {
    ScopedEnv below("CAT_SETTINGS_PATH", (m_dir.File("file/settings")).c_str());
    errno = 0;
    EXPECT_EQ(r.SaveRepository(), E_FAIL);
    EXPECT_EQ(errno, ENOTDIR);
  }
  {
    ScopedEnv noPath("CAT_SETTINGS_PATH", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(r.GetFilePath(), "");
    errno = 0;
    EXPECT_EQ(r.SaveRepository(), E_FAIL);
    EXPECT_EQ(errno, ENOENT);
  }
  {
    // A full disk: the file keeps what it held, and errno says why.
    CATFaultScope full(1);
    errno = 0;
    EXPECT_EQ(r.SaveRepository(), E_FAIL);
    EXPECT_EQ(errno, ENOSPC);
  }
  // The values are still there, and a usable folder takes them.
  EXPECT_EQ(r.IsPresent("Key", "int"), 1);
  EXPECT_EQ(r.SaveRepository(), S_OK);
  EXPECT_EQ(Reopened("TSTOptions").IsPresent("Key", "int"), 1);
}

// Two processes share the file: each read it before the other saved. A save puts only the
// values its process changed (written or removed) over what the file holds then; the other's
// stay, and the saving process goes on with them.
TEST_F(Settings, ASaveKeepsWhatAnotherProcessSavedMeanwhile) {
  CATSettingRepository& r = *CATSettingRepository::GetRepository("TSTOptions");
  int v = 1;
  r.WriteSetting("Mine", &v);
  r.WriteSetting("Theirs", &v);
  r.WriteSetting("Gone", &v);
  ASSERT_EQ(r.SaveRepository(), S_OK);
  ASSERT_EQ(r.Commit(), S_OK);
  // The other process saved "Theirs" as 0 and a new "Added" after this one read the file.
  ASSERT_TRUE(WriteTextFile(r.GetFilePath(), "CATSettings 1\nint\tAdded\t5\nint\tGone\t1\nint\tMine\t1\n"
                                             "int\tTheirs\t0\n"));
  v = 2;
  r.WriteSetting("Mine", &v);
  ASSERT_EQ(r.ResetToAdminValues(), S_OK);  // every value removed ...
  r.WriteSetting("Mine", &v);               // ... but these two
  v = 1;
  r.WriteSetting("Theirs", &v);             // as this process read it: not changed
  ASSERT_EQ(r.SaveRepository(), S_OK);
  EXPECT_EQ(ReadTextFile(r.GetFilePath()), "CATSettings 1\nint\tAdded\t5\nint\tMine\t2\nint\tTheirs\t0\n");
  int read = -1;
  EXPECT_EQ(r.ReadSetting("Theirs", &read), 1);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(r.ReadSetting("Added", &read), 1);
  EXPECT_EQ(read, 5);
}

// A save over a damaged file keeps every value that can be read of it, in the file and in the
// process, puts this process's change over them and says that lines were left out (S_FALSE),
// naming them; the next save over the mended file is a plain success.
TEST_F(Settings, ASaveOverADamagedFileKeepsWhatCanBeReadAndNamesTheRest) {
  ASSERT_EQ(::mkdir(m_folder.c_str(), 0755), 0);
  CATSettingRepository& r = *CATSettingRepository::GetRepository("TSTOptions");
  ASSERT_TRUE(WriteTextFile(r.GetFilePath(), "CATSettings 1\nint\tKept\t3\nint\tMine\t1\n"));
  int v = 2;
  ASSERT_EQ(r.WriteSetting("Mine", &v), 1);
  // Another process wrote a value this one has not read, and a line went bad meanwhile.
  ASSERT_TRUE(WriteTextFile(r.GetFilePath(), "CATSettings 1\nint\tKept\t3\nint\tBroken\t1x\nint\tMine\t1\n"
                                             "CATUnicodeString\tTheirs\tt\n"));
  EXPECT_EQ(r.SaveRepository(), S_FALSE);
  EXPECT_EQ(r.GetUnreadLines(), std::vector<std::string>{"line 3 \"int Broken 1x\""});
  EXPECT_EQ(ReadTextFile(r.GetFilePath()), "CATSettings 1\nint\tKept\t3\nint\tMine\t2\nCATUnicodeString\tTheirs\tt\n");
  for (const char* name : {"Kept", "Mine"}) EXPECT_EQ(r.IsPresent(name, "int"), 1) << name;
  EXPECT_EQ(r.IsPresent("Theirs", "CATUnicodeString"), 1);
  EXPECT_EQ(r.SaveRepository(), S_OK);
  EXPECT_TRUE(r.GetUnreadLines().empty());
}

TEST_F(Settings, DefaultFolderIsBelowHome) {
  ScopedEnv noPath("CAT_SETTINGS_PATH", nullptr);
  ScopedEnv home("HOME", m_dir.Path().c_str());
  CATSettingRepository& r = Reopened("TSTOptions");
  EXPECT_EQ(r.GetFilePath(), m_dir.File(".config/qktpdm/TSTOptions.CATSettings"));
  int v = 5;
  ASSERT_EQ(r.WriteSetting("Key", &v), 1);
  ASSERT_EQ(r.SaveRepository(), S_OK);  // creates ".config/qktpdm"
  v = 0;
  EXPECT_EQ(Reopened("TSTOptions").ReadSetting("Key", &v), 1);
  EXPECT_EQ(v, 5);
}

TEST_F(Settings, ResetAllReadsFromTheFolderCurrentThen) {
  CATSettingRepository& r = *CATSettingRepository::GetRepository("TSTOptions");
  int v = 1;
  r.WriteSetting("Key", &v);
  ASSERT_EQ(r.SaveRepository(), S_OK);
  {
    ScopedEnv other("CAT_SETTINGS_PATH", (m_dir.File("other")).c_str());
    EXPECT_EQ(Reopened("TSTOptions").IsPresent("Key", "int"), 0);
  }
  EXPECT_EQ(Reopened("TSTOptions").IsPresent("Key", "int"), 1);
}

TEST_F(Settings, CommitRollbackAndAdminValues) {
  CATSettingRepository& r = *CATSettingRepository::GetRepository("TSTOptions");
  int v = 1;
  r.WriteSetting("Saved", &v);
  ASSERT_EQ(r.SaveRepository(), S_OK);
  CATSettingRepository& s = Reopened("TSTOptions");

  // Before any Commit, Rollback returns to the values of the file.
  v = 2;
  s.WriteSetting("Saved", &v);
  s.WriteSetting("New", &v);
  EXPECT_EQ(s.Rollback(), S_OK);
  EXPECT_EQ(s.ReadSetting("Saved", &v), 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(s.IsPresent("New", "int"), 0);

  v = 3;
  s.WriteSetting("New", &v);
  EXPECT_EQ(s.Commit(), S_OK);
  v = 4;
  s.WriteSetting("New", &v);
  EXPECT_EQ(s.Rollback(), S_OK);
  EXPECT_EQ(s.ReadSetting("New", &v), 1);
  EXPECT_EQ(v, 3);

  EXPECT_EQ(s.ResetToAdminValues(), S_OK);
  EXPECT_EQ(s.IsPresent("Saved", "int"), 0);
  EXPECT_EQ(s.IsPresent("New", "int"), 0);
  // Not saved: the file still holds its values.
  EXPECT_EQ(Reopened("TSTOptions").IsPresent("Saved", "int"), 1);
}

}  // namespace
