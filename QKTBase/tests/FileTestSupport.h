// Helpers shared by the tests of files, paths, timestamps and record files: file checks and
// a temporary exchange map.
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
#include "QKTTestSupport.h"

namespace qkt_file_test {

inline bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

inline bool IsDirectory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes a folder the exchange map of the process: a small configuration schema file whose
// exchange map comes from "QKT_XMAP", read anew at the next schema request. The variables and
// the schema are restored when the object goes.
class ExchangeMap {
 public:
  ExchangeMap() {
    m_environment.Set("QKT_SCHEMA_FILE", m_schemaFolder.File("QKTSchema.xml").c_str());
    m_environment.Set("QKT_XMAP", m_folder.Path().c_str());
    WriteTextFile(m_schemaFolder.File("QKTSchema.xml"), SchemaText());
    GlobalSchemaManager.Empty();
  }
  ~ExchangeMap() {
    GlobalSchemaManager.Empty();
    QKTGlobVarsUtil::SetPdmSystem("");
    QKTGlobVarsUtil::SetPdmCustomization("");
  }
  ExchangeMap(const ExchangeMap&) = delete;
  ExchangeMap& operator=(const ExchangeMap&) = delete;

  // The exchange map from now on (an existing folder), until the object goes.
  void Use(const std::string& folder) {
    m_environment.Set("QKT_XMAP", folder.c_str());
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

  TempFolder m_schemaFolder;
  TempFolder m_folder;
  ScopedEnvironment m_environment;  // restored when the object goes
};

}  // namespace qkt_file_test

#endif
