// Helpers of the System tests: a fresh temporary folder and a scoped environment variable.
#ifndef SystemTestSupport_h
#define SystemTestSupport_h

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

// A new folder under $TMPDIR (or /tmp), removed with its content at the end of the scope.
class TestTempDir {
 public:
  TestTempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qktsys.XXXXXX";
    if (char* p = ::mkdtemp(&pattern[0])) m_path = p;
  }
  ~TestTempDir() {
    if (!m_path.empty())
      ::nftw(m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
  }
  TestTempDir(const TestTempDir&) = delete;
  TestTempDir& operator=(const TestTempDir&) = delete;

  bool Ok() const { return !m_path.empty(); }
  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& iName) const { return m_path + "/" + iName; }

 private:
  std::string m_path;
};

// Sets (or with a null value, removes) an environment variable and restores it at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* iName, const char* iValue) : m_name(iName) {
    if (const char* old = std::getenv(iName)) m_old = old;
    if (iValue)
      ::setenv(iName, iValue, 1);
    else
      ::unsetenv(iName);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

inline bool WriteTextFile(const std::string& iPath, const std::string& iText) {
  std::ofstream out(iPath, std::ios::binary);
  out << iText;
  return static_cast<bool>(out.flush());
}

inline std::string ReadTextFile(const std::string& iPath) {
  std::ifstream in(iPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#endif
