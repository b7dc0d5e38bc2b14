#include "CATSettingRepository.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "CATLib.h"

namespace {

const char kHeader[] = "CATSettings 1";
const char kIntType[] = "int";
const char kTextType[] = "CATUnicodeString";

std::string SettingsFolder() {
  const char* env = std::getenv("CAT_SETTINGS_PATH");
  if (env && *env) return env;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/qktpdm";
  return std::string();
}

bool ValidRepositoryName(const char* iName) {
  if (!iName || !*iName) return false;
  for (const char* p = iName; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '/' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Whether the path names a folder; false with errno telling why (ENOTDIR for another kind).
bool IsFolder(const std::string& iPath) {
  struct stat st;
  if (::stat(iPath.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

// Creates the folder and its missing parents; false (errno telling why) when one cannot be made.
bool MakeFolders(const std::string& iFolder) {
  struct stat st;
  if (::stat(iFolder.c_str(), &st) == 0) return IsFolder(iFolder);
  for (size_t pos = 1; pos <= iFolder.size(); ++pos) {
    if (pos < iFolder.size() && iFolder[pos] != '/') continue;
    std::string part = iFolder.substr(0, pos);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return IsFolder(iFolder);
}

std::string Escape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  // Leading blanks are accepted by strtoll but are not part of the format.
  if (s[0] != '-' && (s[0] < '0' || s[0] > '9')) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// ---- The process's repositories ---------------------------------------------------------------

namespace {
struct RepositoryTable {
  std::map<std::string, std::unique_ptr<CATSettingRepository>> repositories;
  static RepositoryTable& Get() {
    static RepositoryTable* t = new RepositoryTable;  // kept until exit: pointers are handed out
    return *t;
  }
};
}  // namespace

CATSettingRepository* CATSettingRepository::GetRepository(const char* iName, int, int, void*) {
  if (!ValidRepositoryName(iName)) return nullptr;
  RepositoryTable& t = RepositoryTable::Get();
  std::unique_ptr<CATSettingRepository>& r = t.repositories[iName];
  if (!r) r.reset(new CATSettingRepository(iName));  // the constructor is private
  return r.get();
}

void CATSettingRepository::ResetAll() {
  RepositoryTable& t = RepositoryTable::Get();
  for (auto& r : t.repositories) r.second->Forget();
}

void CATSettingRepository::Forget() {
  m_loaded = false;
  m_unread.clear();
  m_values.clear();
  m_committed.clear();
  m_saved.clear();
}

std::string CATSettingRepository::GetFilePath() const {
  std::string folder = SettingsFolder();
  if (folder.empty()) return folder;
  return folder + "/" + m_name + ".CATSettings";
}

// ---- Reading and writing the file --------------------------------------------------------------

namespace {

// How a line the read could not take is named to the user: its number and its start.
std::string UnreadLine(size_t iNumber, const std::string& iLine) {
  const size_t kShown = 60;
  std::string shown;
  for (char c : iLine.substr(0, kShown)) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
  return "line " + std::to_string(iNumber) + " \"" + shown + (iLine.size() > kShown ? "...\"" : "\"");
}

}  // namespace

bool CATSettingRepository::ReadFile(const std::string& iPath, Values* oValues, std::vector<std::string>* oUnread) {
  oValues->clear();
  if (oUnread) oUnread->clear();
  if (iPath.empty()) return false;
  std::ifstream in(iPath, std::ios::binary);
  if (!in) return false;
  // A damaged file keeps what can be read of it: each line stands for itself, and a line that
  // does not follow the format is left out and named. The first line is the header; a file
  // without one has its values read all the same.
  std::vector<std::string> unread;
  Values values;
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || (number == 1 && line == kHeader)) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
      size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    std::string name;
    Value v;
    bool bRead = fields.size() >= 3 && Unescape(fields[1], name) && !name.empty();
    if (bRead && fields[0] == kIntType) {
      v.isInt = true;
      for (size_t i = 2; bRead && i < fields.size(); ++i) {
        int n = 0;
        bRead = ParseInt(fields[i], n);
        v.ints.push_back(n);
      }
    } else if (bRead && fields[0] == kTextType) {
      for (size_t i = 2; bRead && i < fields.size(); ++i) {
        std::string text;
        bRead = Unescape(fields[i], text);
        v.texts.push_back(CATUnicodeString(text));
      }
    } else {
      bRead = false;
    }
    if (!bRead) {
      unread.push_back(UnreadLine(number, line));
      continue;
    }
    values[name] = std::move(v);
  }
  if (in.bad()) return false;
  *oValues = std::move(values);
  if (oUnread) *oUnread = std::move(unread);
  return true;
}

void CATSettingRepository::LoadIfNeeded() {
  if (m_loaded) return;
  m_loaded = true;
  (void)ReadFile(GetFilePath(), &m_values, &m_unread);  // a missing file: no values
  m_committed = m_values;
  m_saved = m_values;
}

namespace {

// How long a save waits for another process that saves the same repository.
const int kSaveLockSeconds = 30;

// The lock of a repository's file among the processes that share the settings folder (two
// hosts of one user): an open file description lock of the file "<repository file>.lock",
// held while the file is read again and written. -1 with errno telling why when it cannot be
// taken (EWOULDBLOCK when another process held it for the whole wait).
int TakeSaveLock(const std::string& iFilePath) {
  const std::string path = iFilePath + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kSaveLockSeconds);
  for (;;) {
    struct flock whole;
    std::memset(&whole, 0, sizeof(whole));
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return fd;
    const int error = errno;
    if (error == EINTR) continue;
    const bool bHeld = error == EAGAIN || error == EACCES;
    if (!bHeld || std::chrono::steady_clock::now() >= giveUp) {
      (void)::close(fd);  // nothing locked
      errno = bHeld ? EWOULDBLOCK : error;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

HRESULT CATSettingRepository::SaveRepository() {
  LoadIfNeeded();
  std::string folder = SettingsFolder();
  if (folder.empty()) {
    errno = ENOENT;
    return E_FAIL;
  }
  if (!MakeFolders(folder)) return E_FAIL;
  const std::string filePath = GetFilePath();
  // Another process of the user (a second host) may have saved the file since this one read it:
  // under the lock, what the file holds now is read again and this process's changes are put
  // over it, value by value. A value this process left as it read or saved it keeps what the
  // file holds now. A value it changed is written, unless the other process changed it as well
  // and this one's change came before its last Commit (a value a dialog took over when it
  // opened, say, which the user did not touch): then the other's stays.
  const int lock = TakeSaveLock(filePath);
  if (lock < 0) return E_FAIL;
  Values merged;
  // A missing file: this process's changes alone; a damaged one: what can be read of it.
  (void)ReadFile(filePath, &merged, &m_unread);
  const Values onFile = merged;
  const auto same = [](const Values& iA, const Values& iB, const std::string& iName) {
    const auto a = iA.find(iName), b = iB.find(iName);
    if (a == iA.end() || b == iB.end()) return a == iA.end() && b == iB.end();
    return a->second == b->second;
  };
  std::vector<std::string> names;
  for (const Values* pValues : {&m_values, &m_saved})
    for (const auto& s : *pValues) names.push_back(s.first);
  for (const std::string& name : names) {
    if (same(m_values, m_saved, name)) continue;                                    // not changed here
    if (!same(onFile, m_saved, name) && same(m_values, m_committed, name)) continue;  // theirs is later
    const auto ours = m_values.find(name);
    if (ours == m_values.end()) merged.erase(name);
    else merged[name] = ours->second;
  }
  std::ostringstream out;
  out << kHeader << '\n';
  for (const auto& s : merged) {
    out << (s.second.isInt ? kIntType : kTextType) << '\t' << Escape(s.first);
    if (s.second.isInt)
      for (int n : s.second.ints) out << '\t' << std::to_string(n);
    else
      for (const CATUnicodeString& t : s.second.texts) out << '\t' << Escape(t.StdString());
    out << '\n';
  }
  std::string data = out.str();
  const bool bWritten = CATWriteFileSafely(filePath.c_str(), data.data(), data.size()) == CATLibSuccess;
  const int error = errno;
  (void)::close(lock);  // closing gives the lock back
  errno = error;
  if (!bWritten) return E_FAIL;
  // The process goes on with what the file holds, the other processes' values included.
  m_values = std::move(merged);
  m_saved = m_values;
  // The lines that could not be read are no longer in the file: the caller tells the user.
  return m_unread.empty() ? S_OK : S_FALSE;
}

// ---- Values -------------------------------------------------------------------------------------

int CATSettingRepository::IsPresent(const char* iSettingName, const char* iTypeName) {
  if (!iSettingName || !iTypeName) return 0;
  LoadIfNeeded();
  auto it = m_values.find(iSettingName);
  if (it == m_values.end()) return 0;
  if (std::strcmp(iTypeName, kIntType) == 0)
    return it->second.isInt ? static_cast<int>(it->second.ints.size()) : 0;
  if (std::strcmp(iTypeName, kTextType) == 0)
    return it->second.isInt ? 0 : static_cast<int>(it->second.texts.size());
  return 0;
}

int CATSettingRepository::ReadSetting(const char* iSettingName, int* oValues, int iCount) {
  if (!iSettingName || !oValues || iCount < 1) return 0;
  LoadIfNeeded();
  auto it = m_values.find(iSettingName);
  if (it == m_values.end() || !it->second.isInt) return 0;
  int n = std::min(iCount, static_cast<int>(it->second.ints.size()));
  for (int i = 0; i < n; ++i) oValues[i] = it->second.ints[i];
  return n;
}

int CATSettingRepository::ReadSetting(const char* iSettingName, CATUnicodeString* oValues, int iCount) {
  if (!iSettingName || !oValues || iCount < 1) return 0;
  LoadIfNeeded();
  auto it = m_values.find(iSettingName);
  if (it == m_values.end() || it->second.isInt) return 0;
  int n = std::min(iCount, static_cast<int>(it->second.texts.size()));
  for (int i = 0; i < n; ++i) oValues[i] = it->second.texts[i];
  return n;
}

int CATSettingRepository::WriteSetting(const char* iSettingName, const int* iValues, int iCount, int) {
  if (!iSettingName || !*iSettingName || !iValues || iCount < 1) return 0;
  LoadIfNeeded();
  Value v;
  v.isInt = true;
  v.ints.assign(iValues, iValues + iCount);
  m_values[iSettingName] = std::move(v);
  return iCount;
}

int CATSettingRepository::WriteSetting(const char* iSettingName, const CATUnicodeString* iValues, int iCount, int) {
  if (!iSettingName || !*iSettingName || !iValues || iCount < 1) return 0;
  LoadIfNeeded();
  Value v;
  v.texts.assign(iValues, iValues + iCount);
  m_values[iSettingName] = std::move(v);
  return iCount;
}

HRESULT CATSettingRepository::Commit() {
  LoadIfNeeded();
  m_committed = m_values;
  return S_OK;
}

HRESULT CATSettingRepository::Rollback() {
  LoadIfNeeded();
  m_values = m_committed;
  return S_OK;
}

HRESULT CATSettingRepository::ResetToAdminValues() {
  LoadIfNeeded();
  m_values.clear();
  return S_OK;
}
