// cadhost --schema FILE: the summary of a configuration schema file.
#include "SchemaSummary.h"

#include <cstdio>
#include <string>

#include "CATError.h"
#include "CATGetEnv.h"
#include "QKTPdmTree.h"
#include "QKTSchema.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaDynamicAction.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"

namespace {

int Fail(HRESULT iRC, const char* iWhat) {
  CATError* pError = CATError::CATGetLastError(iRC);
  std::printf("Schema file could not be loaded (%s): %s\n", iWhat,
              pError ? pError->GetNLSMessage().ConvertToChar() : "no message");
  return 1;
}

template <class GetName>
void PrintNames(const char* iLabel, int iCount, GetName iGetName) {
  std::printf("  %s (%d):", iLabel, iCount);
  for (int i = 1; i <= iCount; ++i) std::printf("%s \"%s\"", i == 1 ? "" : ",", iGetName(i).ConvertToChar());
  std::printf("\n");
}

}  // namespace

int PrintSchemaSummary(const char* iSchemaFile) {
  CATSetEnvValue("QKT_SCHEMA_FILE", iSchemaFile);
  // The first facade request reads the file, as the add-in does at its first use.
  QKTSchema* pCurrent = NULL;
  HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pCurrent);
  if (FAILED(hr)) return Fail(hr, "current schema");

  QKTSchemata* pSchemata = NULL;
  CATTry { pSchemata = GlobalSchemaManager.GetSchemataPtr(); }
  CATCatch(CATError, pError) {
    std::printf("Schema file could not be loaded: %s\n", pError->GetNLSMessage().ConvertToChar());
    return 1;
  }
  CATEndTry

  std::printf("Schema file: %s\n", iSchemaFile);
  std::printf("Schemas: %d\n", pSchemata->GetSchemaCount());
  for (int s = 1; s <= pSchemata->GetSchemaCount(); ++s) {
    QKTSchema* pSchema = NULL;
    hr = pSchemata->GetSchemaPtr(s, &pSchema);
    if (FAILED(hr)) return Fail(hr, "schema by index");
    std::printf("Schema %d: system \"%s\", customization \"%s\"\n", s, pSchema->GetSystem().ConvertToChar(),
                pSchema->GetCustomization().ConvertToChar());
    PrintNames("classes", pSchema->GetObjectCount(), [&](int i) {
      QKTSchemaObject* p = NULL;
      pSchema->GetObjectPtr(i, &p);
      return p ? p->GetName() : CATUnicodeString();
    });
    PrintNames("relations", pSchema->GetRelationCount(), [&](int i) {
      QKTSchemaRelation* p = NULL;
      pSchema->GetRelationPtr(i, &p);
      return p ? p->GetName() : CATUnicodeString();
    });
    PrintNames("forms", pSchema->GetFormCount(), [&](int i) {
      QKTSchemaForm* p = NULL;
      pSchema->GetFormPtr(i, &p);
      return p ? p->GetName() : CATUnicodeString();
    });
    PrintNames("PDM trees", pSchema->GetPdmTreeCount(), [&](int i) {
      QKTPdmTree* p = NULL;
      pSchema->GetPdmTreePtr(i, &p);
      return p ? p->GetName() : CATUnicodeString();
    });
    PrintNames("data sources", pSchema->GetDataSourceCount(), [&](int i) {
      QKTSchemaDataSource* p = NULL;
      pSchema->GetDataSourcePtr(i, &p);
      return p ? p->GetName() : CATUnicodeString();
    });
    PrintNames("dynamic actions", pSchema->GetDynamicActionCount(), [&](int i) {
      QKTSchemaDynamicAction* p = NULL;
      pSchema->GetDynamicActionPtr(i, &p);
      return p ? p->GetName() : CATUnicodeString();
    });
  }
  // A schema element that failed stopped the reading: report it as the add-in would.
  CATUnicodeString usInitError = pSchemata->GetSchemaInitErrorString();
  if (!usInitError.IsNull()) {
    std::printf("Schema file could not be loaded completely: %s\n", usInitError.ConvertToChar());
    return 1;
  }
  return 0;
}
