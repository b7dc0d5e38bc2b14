// The schemata of the schema file and the process-wide manager that loads them.
#include "QKTSchemaManager.h"

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATISAXEntityResolver.h"
#include "CATISAXErrorHandler.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTMessageUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSchema.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaXmlUtil.h"

// Loads the schema file named by an environment setting on the first request and keeps the result
// for the process until Empty drops it. The manager parses the XML, stores a new QKTSchemata, lets
// it read its schema elements and then sets the form defaults of the schemas that were read.
// Lookups pass from the manager to the schemata, by position or by system and customization, and
// return plain pointers to schemas that the schemata keep owning. Such pointers dangle once the
// schemata are emptied or loaded again.
QKTSchemaManager GlobalSchemaManager;

namespace {

// The loaded schemata are process state: dropped, the next request reads the file again.
void DropLoadedSchemata() { GlobalSchemaManager.Empty(); }
// Defined after GlobalSchemaManager in the same file, so it is constructed later and destroyed
// earlier; the manager is alive for the registration's whole lifetime.
const QKTProcessStateRegistration s_SchemataRegistration(&DropLoadedSchemata);

}  // namespace

// ---- QKTSchemata -------------------------------------------------------------------------------

QKTSchemata::QKTSchemata() = default;

QKTSchemata::~QKTSchemata() { Empty(); }

QKTSchemaElementBase* QKTSchemata::CreateObject() { return new QKTSchemata(); }

// The list and the parsing pointer only refer to schemas that m_OwnedSchemas owns, so the
// references go first and the objects last. The init error text is left as it is; InitFromElement
// clears it.
void QKTSchemata::Empty() {
  m_ListOfSchema.RemoveAll();
  m_pCurrentlyParsedSchemaPtr = NULL;
  m_OwnedSchemas.clear();
}

// Returns S_OK even when the reading fails. The failure is kept as text and comes out later, when
// GetSchemaPtr is asked for an index that was not read.
HRESULT QKTSchemata::InitFromElement(const CATIDOMElement_var& ispRootElement) {
  QKTDebugUtil debug("QKTSchemata::InitFromElement", 0);
  Empty();
  m_usSchemaInitErrorString = CATUnicodeString();
  // A schema element that fails is not appended; the reading stops there.
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(ispRootElement, "QKTSchema", &m_ListOfSchema, NULL,
                                                       QKTSchema::CreateObject, 0);
  // Runs before the result is examined, so that schemas read ahead of a failing element get an
  // owner too. The list counts from 1 and keeps its raw pointers for the lookups.
  for (int i = 1; i <= m_ListOfSchema.Size(); ++i) m_OwnedSchemas.emplace_back(static_cast<QKTSchema*>(m_ListOfSchema[i]));
  if (FAILED(hr)) {
    QKT_TRACE("QKTSchemata::InitFromElement -> QKTSchemaXmlUtil::ParseRecurringElement failed.");
    CATError* pError = CATError::CATGetLastError(hr);
    // Without an error object the text stays empty, and a later request for an index out of range
    // ends at the plain range check instead of the init error.
    if (pError) {
      m_usSchemaInitErrorString = pError->GetNLSMessage();
      QKT_TRACE("QKTSchemata::InitFromElement -> '" + m_usSchemaInitErrorString + "' !");
    }
  }
  // No schema is being parsed any more, whether the reading succeeded or not; from here on
  // GetCurrentlyParsedSchemaPtr has nothing to return.
  m_pCurrentlyParsedSchemaPtr = NULL;
  return S_OK;
}

// Index counts from 1. If the file holds three schemas and the third fails to read, the size is 2:
// indexes 1 and 2 work, and index 3 gives the stored init error, which tells more than a range
// failure.
HRESULT QKTSchemata::GetSchemaPtr(int Index, QKTSchema** ppSchema) {
  QKTDebugUtil debug("QKTSchemata::GetSchemaPtr Index", 0);
  QKT_ASSERT(ppSchema != NULL);
  *ppSchema = NULL;
  if (Index < 1 || Index > m_ListOfSchema.Size()) {
    if (QKTDebugUtil::GetDebugStatus()) {
      CATUnicodeString usIndex, usSize;
      usIndex.BuildFromNum(Index);
      usSize.BuildFromNum(m_ListOfSchema.Size());
      QKTDebugUtil::OutputString("QKTSchemata::GetSchemaPtr -> Index:'" + usIndex + "', m_ListOfSchema.Size():'" +
                                 usSize + "' !");
    }
    if (!m_usSchemaInitErrorString.IsNull())
      QKT_RETURN_ERROR(QKTMessageUtil::SchemaInitError(m_usSchemaInitErrorString));
    QKT_ASSERT((Index > 0) && (Index <= m_ListOfSchema.Size()));
  }
  *ppSchema = static_cast<QKTSchema*>(m_ListOfSchema[Index]);
  QKT_ASSERT(NULL != *ppSchema);
  QKT_RETURN_OK;
}

// Linear search in which system and customization must both be equal; the first match wins. The
// error for a failed search carries the system name only.
HRESULT QKTSchemata::GetSchemaPtr(const CATUnicodeString& iusSystem, const CATUnicodeString& iusCustomization,
                                  QKTSchema** ppSchema) {
  QKTDebugUtil debug("QKTSchemata::GetSchemaPtr", 0);
  QKT_ASSERT(ppSchema != NULL);
  *ppSchema = NULL;
  for (int i = 1; i <= m_ListOfSchema.Size(); ++i) {
    QKTSchema* pSchema = static_cast<QKTSchema*>(m_ListOfSchema[i]);
    if (!pSchema) {
      *ppSchema = pSchema;
      QKT_ASSERT(NULL != *ppSchema);
    }
    if (pSchema->GetSystem() == iusSystem && pSchema->GetCustomization() == iusCustomization) {
      *ppSchema = pSchema;
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusSystem));
}

// Takes system and customization from the global settings at each call, so a changed setting
// selects another loaded schema without a reload.
HRESULT QKTSchemata::GetCurrentSchemaPtr(QKTSchema** ppSchema) {
  QKTDebugUtil debug("QKTSchemata::GetCurrentSchemaPtr", 0);
  QKT_ASSERT(ppSchema != NULL);
  CATUnicodeString usSystem, usCustomization;
  HRESULT hr = QKTGlobVarsUtil::GetPdmSystem(&usSystem);
  QKT_CHECK_HR(hr, "QKTGlobVarsUtil::GetPdmSystem");
  hr = QKTGlobVarsUtil::GetPdmCustomization(&usCustomization);
  QKT_CHECK_HR(hr, "QKTGlobVarsUtil::GetPdmCustomization");
  hr = GetSchemaPtr(usSystem, usCustomization, ppSchema);
  QKT_CHECK_HR(hr, "GetSchemaPtr");
  QKT_RETURN_OK;
}

// Notes which schema is being read, for code that needs it before the schema can be found in the
// list. An equal system and customization pair already in the list is only traced, not refused;
// name lookups then keep finding the earlier entry.
HRESULT QKTSchemata::SetCurrentlyParsedSchemaPtr(const CATUnicodeString& iusSystem,
                                                 const CATUnicodeString& iusCustomization, QKTSchema* ipSchema) {
  QKTDebugUtil debug("QKTSchemata::SetCurrentlyParsedSchemaPtr", 0);
  QKT_TRACE("QKTSchemata::SetCurrentlyParsedSchemaPtr -> setting [" + iusSystem + "]/[" + iusCustomization + "]");
  for (int i = 1; i <= m_ListOfSchema.Size(); ++i) {
    QKTSchema* pCheckSchema = static_cast<QKTSchema*>(m_ListOfSchema[i]);
    QKT_ASSERT(NULL != pCheckSchema);
    if (pCheckSchema->GetSystem() == iusSystem && pCheckSchema->GetCustomization() == iusCustomization)
      QKT_TRACE("Schema element with system \"" + iusSystem + "\" already parsed.");
  }
  m_pCurrentlyParsedSchemaPtr = ipSchema;
  QKT_RETURN_OK;
}

// Usable only between SetCurrentlyParsedSchemaPtr and the end of InitFromElement, which resets the
// pointer.
HRESULT QKTSchemata::GetCurrentlyParsedSchemaPtr(QKTSchema** ppSchema) {
  QKTDebugUtil debug("QKTSchemata::GetCurrentlyParsedSchemaPtr", 0);
  QKT_ASSERT(ppSchema != NULL);
  *ppSchema = m_pCurrentlyParsedSchemaPtr;
  QKT_ASSERT(m_pCurrentlyParsedSchemaPtr != NULL);
  QKT_RETURN_OK;
}

// Both outputs are written only after the schema was found; if the lookup fails they keep the
// caller's values.
HRESULT QKTSchemata::GetVisibleAndAllowedLengthForSystem(const CATUnicodeString& iusSystem,
                                                         const CATUnicodeString& iusCustomization,
                                                         CATUnicodeString* opusVisibleLength,
                                                         CATUnicodeString* opusAllowedLength) {
  QKTDebugUtil debug("QKTSchemata::GetVisibleAndAllowedLengthForSystem", 0);
  QKT_ASSERT(opusVisibleLength != NULL);
  QKT_ASSERT(opusAllowedLength != NULL);
  QKTSchema* pSchemaPtr = NULL;
  HRESULT hr = GetSchemaPtr(iusSystem, iusCustomization, &pSchemaPtr);
  QKT_CHECK_HR(hr, "GetSchemaPtr ");
  QKT_ASSERT(NULL != pSchemaPtr);
  *opusVisibleLength = pSchemaPtr->GetSystemVisibleLength();
  *opusAllowedLength = pSchemaPtr->GetSystemAllowedLength();
  QKT_RETURN_OK;
}

// ---- QKTSchemaManager -------------------------------------------------------------------------

QKTSchemaManager::~QKTSchemaManager() = default;

// Destroys the schemata together with the schemas they own. The next GetSchemataPtr finds a null
// pointer and loads the file again.
void QKTSchemaManager::Empty() { m_pSchemata.reset(); }

QKTSchemata* QKTSchemaManager::GetSchemataPtr() {
  QKTDebugUtil debug("QKTSchemaManager::GetSchemataPtr", 0);
  // Besides saving repeated loads, this ends recursion: InitFromFile stores the schemata before
  // filling them, so a call made during the reading returns here instead of starting a second
  // load.
  if (m_pSchemata) return m_pSchemata.get();
  CATUnicodeString usPathToSchemaFile;
  HRESULT hr = QKTEnvVarUtil::GetEnvVarValue("QKT_SCHEMA_FILE", &usPathToSchemaFile);
  QKT_CHECK_HR_THROW(hr, "QKTEnvVarUtil::GetEnvVarValue");
  QKT_ASSERT_THROW(usPathToSchemaFile != "");
  hr = InitFromFile(usPathToSchemaFile);
  QKT_CHECK_HR_THROW(hr, "InitFromFile");
  QKT_ASSERT_THROW(m_pSchemata != NULL);
  return m_pSchemata.get();
}

// Returns a borrowed pointer, loading the file first if needed. Failures go through the throwing
// checks because the return value has no room for an HRESULT.
QKTSchema* QKTSchemaManager::GetCurrentSchemaPtr() {
  QKTDebugUtil debug("QKTSchemaManager::GetCurrentSchemaPtr", 0);
  QKTSchemata* pSchemata = GetSchemataPtr();
  QKT_ASSERT_THROW(pSchemata != NULL);
  QKTSchema* pSchema = NULL;
  HRESULT hr = pSchemata->GetCurrentSchemaPtr(&pSchema);
  QKT_CHECK_HR_THROW(hr, "pSchemata->GetCurrentSchemaPtr");
  return pSchema;
}

HRESULT QKTSchemaManager::InitFromFile(const CATUnicodeString& iusPathToSchemaFile) {
  QKTDebugUtil debug("QKTSchemaManager::InitFromFile", 0);
  // The old schemata go before the new file is touched, so a parse that fails leaves none loaded
  // rather than the previous ones.
  m_pSchemata.reset();

  CATIXMLDOMDocumentBuilder_var spIBuilder;
  HRESULT hr = CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C_DOM, spIBuilder);
  QKT_CHECK_HR(hr, "CreateCATIXMLDOMDocumentBuilder");
  QKT_ASSERT(spIBuilder != NULL_var);
  CATIDOMDocument_var spIDOMDocument;
  CATListOfCATUnicodeString optionNames, optionValues;
  // Null resolver and handler objects and empty option lists are passed, so no entity resolver or
  // error handler of this program takes part in the parse.
  hr = spIBuilder->Parse(iusPathToSchemaFile, spIDOMDocument, CATISAXEntityResolver_var(), CATISAXErrorHandler_var(),
                         optionNames, optionValues);
  QKT_CHECK_HR(hr, "spIBuilder->Parse");
  QKT_ASSERT(spIDOMDocument!=NULL_var);
  CATIDOMElement_var spRoot;
  hr = spIDOMDocument->GetDocumentElement(spRoot);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetDocumentElement");
  QKT_CHECK_VAR(spRoot);

  // Stored before the reading, so that lookups made while the schema elements read
  // themselves reach the schemata being filled.
  m_pSchemata.reset(static_cast<QKTSchemata*>(QKTSchemata::CreateObject()));
  QKT_ASSERT(m_pSchemata != NULL);
  // A schema element that cannot be read ends the reading there; its message is kept as the
  // schemata's init error and the schemas read before it stay usable, so the load goes on.
  (void)m_pSchemata->InitFromElement(spRoot);

  // Separate pass after all the reading, since the defaults are set with the finished schema at
  // hand. It covers just the schemas that were read and ends at the first one that fails.
  for (int i = 1; i <= m_pSchemata->GetSchemaCount(); ++i) {
    QKTSchema* pSchema = NULL;
    hr = m_pSchemata->GetSchemaPtr(i, &pSchema);
    QKT_CHECK_HR(hr, "m_pSchemata->GetSchemaPtr");
    QKT_ASSERT(pSchema != NULL);
    hr = SetAllSchemaFormDefaults(*pSchema);
    if (FAILED(hr)) return hr;
  }
  QKT_RETURN_OK;
}

// Visits the login form, the schema's own forms, the forms of each object and those of each
// relation, and ends at the first failure. With 2 schema forms, one object with 3 forms and one
// relation with 1 form, that makes 1 + 2 + 3 + 1 = 7 calls of SetAllFormAttributeDefaultValues.
HRESULT QKTSchemaManager::SetAllSchemaFormDefaults(QKTSchema& rSchema) {
  QKTDebugUtil debug("QKTSchemaManager::SetAllSchemaFormDefaults", 0);
  QKTSchemaForm* pLoginForm = NULL;
  HRESULT hr = rSchema.GetLoginFormPtr(&pLoginForm);
  QKT_CHECK_HR(hr, "pSchema->GetLoginFormPtr");
  // The login form is fetched apart from the counted forms and is required, while the form, object
  // and relation counts may be zero.
  QKT_ASSERT(pLoginForm != NULL);
  hr = SetAllFormAttributeDefaultValues(rSchema, pLoginForm);
  QKT_CHECK_HR(hr, "SetAllFormAttributeDefaultValues");

  for (int i = 1; i <= rSchema.GetFormCount(); ++i) {
    QKTSchemaForm* pForm = NULL;
    hr = rSchema.GetFormPtr(i, &pForm);
    QKT_CHECK_HR(hr, "pSchema->GetFormPtr");
    QKT_ASSERT(pForm != NULL);
    hr = SetAllFormAttributeDefaultValues(rSchema, pForm);
    QKT_CHECK_HR(hr, "SetAllFormAttributeDefaultValues");
  }
  for (int i = 1; i <= rSchema.GetObjectCount(); ++i) {
    QKTSchemaObject* pSchemaObj = NULL;
    hr = rSchema.GetObjectPtr(i, &pSchemaObj);
    QKT_CHECK_HR(hr, "pSchema->GetObjectPtr");
    QKT_ASSERT(pSchemaObj != NULL);
    // Object forms belong to the object and are not reached through the schema's own form list,
    // hence the nested loop; relations are handled in the same way below.
    for (int j = 1; j <= pSchemaObj->GetFormCount(); ++j) {
      QKTSchemaForm* pObjectForm = NULL;
      hr = pSchemaObj->GetFormPtr(j, &pObjectForm);
      QKT_CHECK_HR(hr, "pSchemaObj->GetFormPtr");
      QKT_ASSERT(pObjectForm != NULL);
      hr = SetAllFormAttributeDefaultValues(rSchema, pObjectForm);
      QKT_CHECK_HR(hr, "SetAllFormAttributeDefaultValues");
    }
  }
  for (int i = 1; i <= rSchema.GetRelationCount(); ++i) {
    QKTSchemaRelation* pSchemaRel = NULL;
    hr = rSchema.GetRelationPtr(i, &pSchemaRel);
    QKT_CHECK_HR(hr, "pSchema->GetRelationPtr");
    QKT_ASSERT(pSchemaRel);
    for (int j = 1; j <= pSchemaRel->GetFormCount(); ++j) {
      QKTSchemaForm* pRelationForm = NULL;
      hr = pSchemaRel->GetFormPtr(j, &pRelationForm);
      QKT_CHECK_HR(hr, "pSchemaRel->GetFormPtr");
      QKT_ASSERT(pRelationForm != NULL);
      hr = SetAllFormAttributeDefaultValues(rSchema, pRelationForm);
      QKT_CHECK_HR(hr, "SetAllFormAttributeDefaultValues");
    }
  }
  QKT_RETURN_OK;
}
