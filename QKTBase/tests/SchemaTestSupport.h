// Shared fixture of the schema tests: a fresh exchange-map folder named by "QKT_XMAP", the
// other schema environment variables unset, and a schema manager that is empty before and
// after (QKTProcessTest).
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
#include "QKTGlobVarsUtil.h"
#include "QKTSchemaManager.h"
#include "QKTProcessTest.h"

namespace schematest {

inline std::string FixturePath(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTBase/tests/data/schema/" + iName;
}

class SchemaFileTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Folder.Ok());
    m_Dir = m_Folder.Path();
    m_ExMap = m_Dir + "/xmap";
    ASSERT_EQ(mkdir(m_ExMap.c_str(), 0700), 0);
    SetEnv("QKT_XMAP", m_ExMap);
  }
  // The schema part of the process state: no schema loaded, no PDM system chosen.
  static void ResetState() {
    GlobalSchemaManager.Empty();
    QKTGlobVarsUtil::SetPdmSystem("");
    QKTGlobVarsUtil::SetPdmCustomization("");
    CATReleaseErrorPool();
  }
  // Writes the text as the schema file and names it in "QKT_SCHEMA_FILE".
  std::string UseSchemaText(const std::string& iText, const std::string& iName = "schema.xml") {
    std::string path = m_Dir + "/" + iName;
    WriteTextFile(path, iText);
    SetEnv("QKT_SCHEMA_FILE", path);
    return path;
  }
  void UseFixture(const std::string& iName) { UseSchemaText(ReadTextFile(FixturePath(iName))); }

  TempFolder m_Folder;
  std::string m_Dir;
  std::string m_ExMap;
};

}  // namespace schematest

#endif
