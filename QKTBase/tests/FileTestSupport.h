// Helpers shared by the tests of files, paths, timestamps and record files: a fresh folder
// per test, small file helpers and the message id of the error attached to a failure.
#ifndef FileTestSupport_h
#define FileTestSupport_h

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTGlobVarsUtil.h"
#include "QKTSchemaManager.h"

namespace qkt_file_test {

// A folder from mkdtemp, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/qkt_file_test_XXXXXX";
    const char* created = ::mkdtemp(pattern);
    if (created != nullptr) m_path = created;
  }
  ~TempFolder() {
    if (!m_path.empty())
      ::nftw(m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

inline void WriteRaw(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

inline bool IsDirectory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The message id of the error attached to the failure, or "" when none is attached.
inline std::string AttachedMessageId(HRESULT hr) {
  CATError* pError = CATError::CATGetLastError(hr);
  return pError == nullptr ? std::string() : std::string(pError->GetMsgId());
}

// The first message parameter of the error attached to the failure, or "".
inline std::string AttachedFirstParameter(HRESULT hr) {
  CATError* pError = CATError::CATGetLastError(hr);
  if (pError == nullptr || pError->GetNLSParameters().empty()) return std::string();
  return pError->GetNLSParameters()[0].StdString();
}

// Makes a folder the exchange map of the process: a small configuration schema file whose
// exchange map comes from "QKT_XMAP", read anew at the next schema request. The variables and
// the schema are restored when the object goes.
class ExchangeMap {
 public:
  ExchangeMap() {
    Save("QKT_SCHEMA_FILE", &m_hadSchemaFile, &m_schemaFile);
    Save("QKT_XMAP", &m_hadXmap, &m_xmap);
    WriteRaw(m_schemaFolder.File("QKTSchema.xml"), SchemaText());
    ::setenv("QKT_SCHEMA_FILE", m_schemaFolder.File("QKTSchema.xml").c_str(), 1);
    Use(m_folder.Path());
  }
  ~ExchangeMap() {
    Restore("QKT_SCHEMA_FILE", m_hadSchemaFile, m_schemaFile);
    Restore("QKT_XMAP", m_hadXmap, m_xmap);
    GlobalSchemaManager.Empty();
    QKTGlobVarsUtil::SetPdmSystem("");
    QKTGlobVarsUtil::SetPdmCustomization("");
  }
  ExchangeMap(const ExchangeMap&) = delete;
  ExchangeMap& operator=(const ExchangeMap&) = delete;

  // The exchange map from now on (an existing folder).
  static void Use(const std::string& folder) {
    ::setenv("QKT_XMAP", folder.c_str(), 1);
    GlobalSchemaManager.Empty();
  }

  const std::string& Path() const { return m_folder.Path(); }
  std::string File(const std::string& name) const { return m_folder.File(name); }

 private:
  static std::string SchemaText() {
    return "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"FileTests\" displayName=\"FileTests\">"
           "<soapTargetUrl value=\"http://127.0.0.1:1/\"/>"
           "<externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
           "<keyAttribute name=\"key\"/><classAttribute name=\"class\"/>"
           "<relationAttribute name=\"relation\"/><relationshipAttribute name=\"relationship\"/>"
           "<leftRelationshipAttribute name=\"left\"/><rightRelationshipAttribute name=\"right\"/>"
           "<leftRelationClassAttribute name=\"leftClass\"/><rightRelationClassAttribute name=\"rightClass\"/>"
           "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
           "<form name=\"Login\"/>"
           "</QKTSchema></QKTSchemata>";
  }
  static void Save(const char* name, bool* had, std::string* value) {
    const char* current = std::getenv(name);
    *had = current != nullptr;
    if (*had) *value = current;
  }
  static void Restore(const char* name, bool had, const std::string& value) {
    if (had) {
      ::setenv(name, value.c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  TempFolder m_schemaFolder;
  TempFolder m_folder;
  bool m_hadSchemaFile = false;
  bool m_hadXmap = false;
  std::string m_schemaFile;
  std::string m_xmap;
};

}  // namespace qkt_file_test

#endif
