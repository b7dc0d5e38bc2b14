// Helpers shared by the test programs of every library: a fresh temporary folder, a scoped
// environment variable, whole-file text access and the error attached to a failure.
#ifndef QKTTestSupport_h
#define QKTTestSupport_h

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "CATError.h"

// A new folder under $TMPDIR (or /tmp), removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qkttest.XXXXXX";
    if (char* p = ::mkdtemp(&pattern[0])) m_path = p;
  }
  ~TempFolder() {
    if (!m_path.empty())
      ::nftw(m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool Ok() const { return !m_path.empty(); }
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& iName) const { return m_path + "/" + iName; }

 private:
  std::string m_path;
};

// Sets (or with a null value, removes) an environment variable and restores it at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* iName, const char* iValue) : m_name(iName) {
    if (const char* old = std::getenv(iName)) m_old = old;
    Set(iName, iValue);
  }
  ~ScopedEnv() { Set(m_name.c_str(), m_old ? m_old->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  static void Set(const char* iName, const char* iValue) {
    if (iValue)
      ::setenv(iName, iValue, 1);
    else
      ::unsetenv(iName);
  }
  std::string m_name;
  std::optional<std::string> m_old;
};

inline bool WriteTextFile(const std::string& iPath, const std::string& iText) {
  std::ofstream out(iPath, std::ios::binary | std::ios::trunc);
  out << iText;
  return static_cast<bool>(out.flush());
}

inline std::string ReadTextFile(const std::string& iPath) {
  std::ifstream in(iPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message id, or the message text, of the error attached to a failure; "" when none is.
inline std::string AttachedMessageId(HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  return pError ? std::string(pError->GetMsgId()) : std::string();
}
inline std::string AttachedMessage(HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  return pError ? pError->GetNLSMessage().StdString() : std::string();
}

// Parameter iIndex (0-based) of the error attached to a failure; "" when there is none.
inline std::string AttachedParameter(HRESULT iRC, size_t iIndex = 0) {
  CATError* pError = CATError::CATGetLastError(iRC);
  if (!pError || iIndex >= pError->GetNLSParameters().size()) return std::string();
  return pError->GetNLSParameters()[iIndex].StdString();
}

#endif
