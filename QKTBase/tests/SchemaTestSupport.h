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
#include "QKTTestSupport.h"

namespace schematest {

inline std::string FixturePath(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTBase/tests/data/schema/" + iName;
}

class SchemaFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    m_Dir = m_Folder.Path();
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

  TempFolder m_Folder;
  std::string m_Dir;
  std::string m_ExMap;
};

}  // namespace schematest

#endif
