// Named settings repositories: typed values (integers and texts) stored by setting name, kept
// between runs in one file per repository.
//
// Files: "<folder>/<repository name>.CATSettings", where the folder is the value of the
// environment variable "CAT_SETTINGS_PATH", else "$HOME/.config/qktpdm". A repository reads its
// file on first use; SaveRepository writes it (creating the folder when needed) through
// CATWriteFileSafely, so a failed save leaves the former file whole. A missing or unreadable
// file gives an empty repository; a damaged one the values of its lines that can be read
// (GetUnreadLines names the others).
//
// File format (UTF-8 text, one line per setting, order of the names):
//   CATSettings 1
//   int<TAB><name><TAB><value><TAB><value>...
//   CATUnicodeString<TAB><name><TAB><text><TAB><text>...
// The first line identifies the format. Integers are decimal; in names and texts a backslash
// is written "\\", a tab "\t", a line feed "\n" and a carriage return "\r". A line that does
// not follow this format is left out of the values (a missing header costs nothing); the others
// stand.
//
// Each repository name has one instance for the life of the process (GetRepository); the
// instances are never deleted, so pointers to them stay valid. Repository names are plain file
// names: not empty, no "/", no control character. Used on the host's one thread; only a save
// locks, against the other processes that share the file (see SaveRepository).
#ifndef CATSettingRepository_h
#define CATSettingRepository_h

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CATDataType.h"
#include "CATUnicodeString.h"

class CATSettingRepository {
 public:
  // The process's repository of that name; null for an invalid name. The version, access and
  // controller arguments are accepted and not used.
  static CATSettingRepository* GetRepository(const char* iName, int iVersion = 0, int iAccess = 1,
                                             void* iController = nullptr);
  static CATSettingRepository* GetSettingRepository(const char* iName) { return GetRepository(iName); }
  // Makes every repository forget its values and its committed state; each reads its file again
  // (from the settings folder current then) on next use. The instances stay valid.
  static void ResetAll();

  CATSettingRepository(const CATSettingRepository&) = delete;
  CATSettingRepository& operator=(const CATSettingRepository&) = delete;

  const char* GetName() const { return m_name.c_str(); }
  // The file of the repository in the current settings folder ("" when there is no folder).
  std::string GetFilePath() const;

  // The number of values of the setting when it exists with the type "int" or
  // "CATUnicodeString"; 0 otherwise.
  int IsPresent(const char* iSettingName, const char* iTypeName);

  // Reads up to iCount values into oValues; the number read, 0 when the setting is absent or
  // of another type.
  int ReadSetting(const char* iSettingName, int* oValues, int iCount = 1);
  int ReadSetting(const char* iSettingName, CATUnicodeString* oValues, int iCount = 1);
  int ReadSetting(const char* iSettingName, CATUnicodeString& oValue) { return ReadSetting(iSettingName, &oValue, 1); }

  // Stores iCount values under the name, replacing any earlier value of whatever type; the
  // number stored (0 for a null pointer, a count below 1 or an empty name). iReserved is not used.
  int WriteSetting(const char* iSettingName, const int* iValues, int iCount = 1, int iReserved = 0);
  int WriteSetting(const char* iSettingName, const CATUnicodeString* iValues, int iCount = 1, int iReserved = 0);
  int WriteSetting(const char* iSettingName, const CATUnicodeString& iValue, int iReserved = 0) {
    return WriteSetting(iSettingName, &iValue, 1, iReserved);
  }

  // Writes the repository to its file. Several processes (two hosts of one user) may share the
  // file: under a lock of the file "<file>.lock" beside it (an open file description lock, the
  // others' saves waited for a while), the values this process changed (written or removed since
  // it last read or saved the file) are put over what the file holds now, and the others' values
  // stay; where both changed a value, this process's change wins if it came after its last
  // Commit, the other's otherwise. The repository then holds what the file holds. S_OK; S_FALSE
  // when the file was damaged: the lines that could not be read (GetUnreadLines) are no longer
  // in it, every value that could be read is; E_FAIL when there is
  // no settings folder (errno ENOENT), the lock is held by another process for the whole wait
  // (EWOULDBLOCK), or the folder or the file cannot be written (errno tells why: ENOSPC on a
  // full disk).
  HRESULT SaveRepository();
  // The lines of the file that its last read (at first use, or by the last save) could not
  // read, each as "line N \"its start\""; empty for a sound file.
  const std::vector<std::string>& GetUnreadLines() const { return m_unread; }
  // Takes the current values as the state that Rollback returns to (initially: the file's).
  HRESULT Commit();
  // Returns to the values of the last Commit.
  HRESULT Rollback();
  // Returns to the administrator's values. This host has no administrator settings, so the
  // repository becomes empty.
  HRESULT ResetToAdminValues();

 private:
  struct Value {
    bool isInt = false;
    std::vector<int> ints;
    std::vector<CATUnicodeString> texts;
    bool operator==(const Value& iOther) const {
      return isInt == iOther.isInt && ints == iOther.ints && texts == iOther.texts;
    }
  };
  typedef std::map<std::string, Value> Values;

  explicit CATSettingRepository(const std::string& iName) : m_name(iName) {}
  // The values of the file's lines that can be read, the others named in *oUnread; false (no
  // values) when the file is missing or cannot be read.
  static bool ReadFile(const std::string& iPath, Values* oValues, std::vector<std::string>* oUnread);
  void LoadIfNeeded();
  void Forget();

  const std::string m_name;
  bool m_loaded = false;
  Values m_values;
  Values m_committed;
  // What the file held when this process last read or saved it: the values that differ from it
  // are this process's changes.
  Values m_saved;
  // The lines the last read of the file could not read.
  std::vector<std::string> m_unread;
};

#endif
