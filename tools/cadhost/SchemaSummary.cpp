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

// The names of one kind of definition, by the schema's index getter of that kind.
template <class T>
void PrintNames(const char* iLabel, QKTSchema* pSchema, int iCount, HRESULT (QKTSchema::*iGetByIndex)(int, T**)) {
  std::printf("  %s (%d):", iLabel, iCount);
  for (int i = 1; i <= iCount; ++i) {
    T* p = NULL;
    // An index within the count always answers; a missing entry would print an empty name.
    (void)(pSchema->*iGetByIndex)(i, &p);
    std::printf("%s \"%s\"", i == 1 ? "" : ",", p ? p->GetName().ConvertToChar() : "");
  }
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
    PrintNames("classes", pSchema, pSchema->GetObjectCount(), &QKTSchema::GetObjectPtr);
    PrintNames("relations", pSchema, pSchema->GetRelationCount(), &QKTSchema::GetRelationPtr);
    PrintNames("forms", pSchema, pSchema->GetFormCount(), &QKTSchema::GetFormPtr);
    PrintNames("PDM trees", pSchema, pSchema->GetPdmTreeCount(), &QKTSchema::GetPdmTreePtr);
    PrintNames("data sources", pSchema, pSchema->GetDataSourceCount(), &QKTSchema::GetDataSourcePtr);
    PrintNames("dynamic actions", pSchema, pSchema->GetDynamicActionCount(), &QKTSchema::GetDynamicActionPtr);
  }
  // A schema element that failed stopped the reading: report it as the add-in would.
  CATUnicodeString usInitError = pSchemata->GetSchemaInitErrorString();
  if (!usInitError.IsNull()) {
    std::printf("Schema file could not be loaded completely: %s\n", usInitError.ConvertToChar());
    return 1;
  }
  return 0;
}
