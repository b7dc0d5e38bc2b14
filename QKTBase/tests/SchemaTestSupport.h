// Shared fixture of the schema tests: a fresh exchange-map folder, the schema environment
// variables under the test's control, and a schema manager that is empty before and after.
#ifndef SchemaTestSupport_h
#define SchemaTestSupport_h

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "CATError.h"
#include "CATGetEnv.h"
#include "QKTGlobVarsUtil.h"
#include "QKTSchemaManager.h"

namespace schematest {

inline std::string ReadTextFile(const std::string& iPath) {
  std::ifstream in(iPath);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string FixturePath(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTBase/tests/data/schema/" + iName;
}

// The message (with its parameters) of the error attached to a failure, or "" when none.
inline std::string MessageOf(HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  return pError ? pError->GetNLSMessage().StdString() : std::string();
}
inline std::string MessageIdOf(HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  return pError ? std::string(pError->GetMsgId()) : std::string();
}

class SchemaFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qkt-schema-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_Dir = tmpl;
    m_ExMap = m_Dir + "/xmap";
    ASSERT_EQ(mkdir(m_ExMap.c_str(), 0700), 0);
    for (const char* name : {"QKT_SCHEMA_FILE", "QKT_XMAP", "QKT_SOAP_TARGET_URL", "QKT_ADDTEMP_PREFIX",
                             "QKT_EXTERNAL_EXEC"})
      CATSetEnvValue(name, nullptr);
    CATSetEnvValue("QKT_XMAP", m_ExMap.c_str());
    ResetState();
  }
  void TearDown() override {
    ResetState();
    for (const char* name : {"QKT_SCHEMA_FILE", "QKT_XMAP", "QKT_SOAP_TARGET_URL", "QKT_ADDTEMP_PREFIX",
                             "QKT_EXTERNAL_EXEC"})
      CATSetEnvValue(name, nullptr);
    std::string cmd = "rm -rf '" + m_Dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void ResetState() {
    GlobalSchemaManager.Empty();
    QKTGlobVarsUtil::SetPdmSystem("");
    QKTGlobVarsUtil::SetPdmCustomization("");
    CATReleaseErrorPool();
  }
  // Writes the text as the schema file and names it in "QKT_SCHEMA_FILE".
  std::string UseSchemaText(const std::string& iText, const std::string& iName = "schema.xml") {
    std::string path = m_Dir + "/" + iName;
    std::ofstream(path) << iText;
    CATSetEnvValue("QKT_SCHEMA_FILE", path.c_str());
    return path;
  }
  void UseFixture(const std::string& iName) { UseSchemaText(ReadTextFile(FixturePath(iName))); }

  std::string m_Dir;
  std::string m_ExMap;
};

}  // namespace schematest

#endif
