// The schema element: construction, emptying, getters and lookups.
#include "QKTSchema.h"

#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATViewer.h"
#include "QKTHashTableAttribute.h"
#include "QKTBoundingBoxAttributes.h"
#include "QKTCatiaNodeBehaviorDefinitions.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableSchemaElementBasePtrAttribute.h"
#include "QKTHashTableUtil.h"
#include "QKTMessageUtil.h"
#include "QKTOwnedHashTable.h"
#include "QKTPdmTree.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaDateFormat.h"
#include "QKTSchemaDynamicAction.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaLanguages.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSessionSettings.h"

namespace {

// Trace line of a failed lookup: the text, the name in double quotes and a full stop.
void TraceMiss(const char* iText, const CATUnicodeString& iusName) {
  // The debug status is tested before the text is put together, so a miss costs no string building
  // while tracing is off. A null text keeps the miss silent.
  if (iText && QKTDebugUtil::GetDebugStatus())
    QKTDebugUtil::OutputString(CATUnicodeString(iText) + "\"" + iusName + "\".");
}

// The answer of a lookup by name that found nothing: the missing-element error naming the
// sought text, after the lookup's trace line (none when iTraceText is null).
#define QKT_RETURN_MISSING(iTraceText, iusName)                          \
  do {                                                                  \
    TraceMiss(iTraceText, iusName);                                     \
    QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));  \
  } while (0)

}  // namespace

// ---- Definition containers --------------------------------------------------------------------

void QKTSchema::TableDeleter::operator()(CATHashTabQKTHashTableAttribute* ipTable) const {
  // The entries are the table's; the definitions they point to are not.
  QKTOwnedHashTableDeleter<CATHashTabQKTHashTableAttribute, QKTHashTableAttribute>()(ipTable);
}

// Both name tables are made here, so they share the same hash and compare functions.
QKTSchema::NameTable QKTSchema::NewTable() {
  return NameTable(
      new CATHashTabQKTHashTableAttribute(QKTHashTableAttribute::Hash, QKTHashTableAttribute::Compare, 100));
}

// The tables exist from the start, so a fresh or emptied schema has empty tables, not null ones.
// That matters to FindDefinition, which takes a null table as the sign to search the list instead.
QKTSchema::Definitions::Definitions() : m_AttributeTable(NewTable()), m_DataSourceTable(NewTable()) {}
// Destroying the owned definitions needs their complete types, which the headers included above
// supply.
QKTSchema::Definitions::~Definitions() = default;
QKTSchema::Definitions::Definitions(Definitions&&) noexcept = default;
// Empty relies on this assignment: the old definitions are released as the members of the fresh
// object take their place.
QKTSchema::Definitions& QKTSchema::Definitions::operator=(Definitions&&) noexcept = default;

// Finds a definition by name in one of two ways, chosen by the caller. Without a table the kind's
// own Find does the search; with one the table alone decides, and the list is not tried after a
// miss there. A null result means not found, and the calling lookup chooses which failure to
// report.
template <class T>
T* QKTSchema::FindDefinition(Kind<T>& ioKind, CATHashTabQKTHashTableAttribute* ipTable,
                             const CATUnicodeString& iusName) {
  if (!ipTable) return ioKind.Find(iusName);
  QKTHashTableAttribute* pEntry = NULL;
  // A failed search and a search that succeeds without an entry both count as a miss.
  if (FAILED(QKTHashTableUtil::Find(iusName, ipTable, &pEntry, 1)) || !pEntry) return nullptr;
  // Neither cast is checked at run time. The table may therefore hold only entries of this
  // attribute type, and their values must be definitions of type T, so the table passed in has to
  // belong to the same kind as ioKind.
  return static_cast<T*>(static_cast<QKTHashTableSchemaElementBasePtrAttribute*>(pEntry)->GetValue());
}

// ---- Construction and emptying ------------------------------------------------------------------

QKTSchema::QKTSchema() = default;

// The members release what they own. The name tables delete just their entries, so no definition
// is deleted twice.
QKTSchema::~QKTSchema() = default;

// The new schema is handed out as a raw pointer and is kept nowhere here, so the receiver has to
// take charge of it.
QKTSchemaElementBase* QKTSchema::CreateObject() { return new QKTSchema(); }

// Definition pointers handed out earlier by the getters dangle after this call, because they point
// at objects that the schema owns. Callers must fetch them again.
void QKTSchema::Empty() {
  // The lists, the name tables and their indexes go together with the definitions they show.
  m_Definitions = Definitions();
  // Replacing the settings as a whole also drops the number cached by GetMaxDescAttrLength, which
  // would otherwise outlive the text it came from.
  m_Settings = Settings();
}

// ---- Single definitions -----------------------------------------------------------------------

HRESULT QKTSchema::GetInstalledLanguagesPtr(QKTSchemaLanguages** oppInstalledLanguages) {
  QKTDebugUtil debug("QKTSchema::GetInstalledLanguagesPtr", 0);
  QKT_ASSERT(oppInstalledLanguages != NULL);
  *oppInstalledLanguages = m_Definitions.m_pInstalledLanguages.get();
  // Success is returned even when no languages are defined; the output is then null. Callers must
  // test the pointer here, whereas the next three getters report absence through their result.
  QKT_RETURN_OK;
}

// When the definition is absent the output is not written, so a caller must go by the result or
// start from a null pointer. The next two getters work the same way.
HRESULT QKTSchema::GetSessionSettingsPtr(QKTSessionSettings** ppSessionSettings) {
  QKTDebugUtil debug("QKTSchema::GetSessionSettingsPtr", 0);
  QKT_ASSERT(ppSessionSettings != NULL);
  // No such definition: the plain failure that callers take as its absence.
  if (!m_Definitions.m_pSessionSettings) QKT_RETURN_FAIL;
  *ppSessionSettings = m_Definitions.m_pSessionSettings.get();
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetCatiaNodeBehaviorDefinitionsPtr(QKTCatiaNodeBehaviorDefinitions** ppCatiaNodeBehaviorDefinitions) {
  QKTDebugUtil debug("QKTSchema::GetCatiaNodeBehaviorDefinitionsPtr", 0);
  QKT_ASSERT(ppCatiaNodeBehaviorDefinitions != NULL);
  // No such definition: the plain failure that callers take as its absence.
  if (!m_Definitions.m_pCatiaNodeBehaviorDefinitions) QKT_RETURN_FAIL;
  *ppCatiaNodeBehaviorDefinitions = m_Definitions.m_pCatiaNodeBehaviorDefinitions.get();
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetBoundingBoxAttributesPtr(QKTBoundingBoxAttributes** ppBoundingBoxAttributes) {
  QKTDebugUtil debug("QKTSchema::GetBoundingBoxAttributesPtr", 0);
  QKT_ASSERT(ppBoundingBoxAttributes != NULL);
  // No such definition: the plain failure that callers take as its absence.
  if (!m_Definitions.m_pBoundingBoxAttributes) QKT_RETURN_FAIL;
  *ppBoundingBoxAttributes = m_Definitions.m_pBoundingBoxAttributes.get();
  QKT_RETURN_OK;
}

// ---- Interpreting getters ---------------------------------------------------------------------

HRESULT QKTSchema::GetQktWindowColor(float* opRed, float* opGreen, float* opBlue) {
  QKTDebugUtil debug("QKTSchema::GetQktWindowColor", 0);
  // One missing component is enough to set the other two aside: the colour comes wholly from the
  // settings or wholly from the viewer, never a mix.
  if (m_Settings.m_usQktWindowColorRed.IsNull() || m_Settings.m_usQktWindowColorGreen.IsNull()
      || m_Settings.m_usQktWindowColorBlue.IsNull()) {
    // The background of the viewer of the current window; without a layout, a current window
    // or a viewer the outputs stay as they were.
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    CATFrmWindow* pWindow = pLayout ? pLayout->GetCurrentWindow() : NULL;
    CATViewer* pViewer = pWindow ? pWindow->GetViewer() : NULL;
    if (pViewer) pViewer->GetBackgroundColor(opRed, opGreen, opBlue);
    // This is success even if no viewer was found and nothing was written, so a caller that needs
    // a definite colour has to preset its outputs.
    QKT_RETURN_OK;
  }
  // The conversion results below are not tested; these zeros are what remains for a component
  // whose conversion writes nothing.
  int red = 0, green = 0, blue = 0;
  m_Settings.m_usQktWindowColorRed.ConvertToNum(&red, "%i");
  m_Settings.m_usQktWindowColorGreen.ConvertToNum(&green, "%i");
  m_Settings.m_usQktWindowColorBlue.ConvertToNum(&blue, "%i");
  // Settings hold components on a scale to 255, while the outputs run from 0 to 1: 51 becomes 0.2
  // and 255 becomes 1. The divisor must stay a floating-point number, since integer division would
  // turn 51 into 0. Values outside the scale are not clamped, so 510 gives 2. Each output may be
  // null if the caller does not want it.
  if (opRed) *opRed = static_cast<float>(red / 255.0);
  if (opGreen) *opGreen = static_cast<float>(green / 255.0);
  if (opBlue) *opBlue = static_cast<float>(blue / 255.0);
  QKT_RETURN_OK;
}

int QKTSchema::GetMaxDescAttrLength() {
  QKTDebugUtil debug("QKTSchema::GetMaxDescAttrLength", 0);
  // Here -1 means not converted yet. The first call converts the text and keeps the number, so a
  // later change to the text alone goes unnoticed. A text of -1 is simply converted again on each
  // call, with the same result.
  if (m_Settings.m_iMaxDescAttrLength == -1) {
    int value = 0;
    // A result of 1 means that one number was read. Anything else is stored as 0, so unreadable
    // text is not converted again on later calls.
    if (m_Settings.m_usMaxDescAttrLength.ConvertToNum(&value, "%d") != 1) value = 0;
    m_Settings.m_iMaxDescAttrLength = value;
  }
  return m_Settings.m_iMaxDescAttrLength;
}

// Gives -1 when the setting is missing or is not a number, and still reports success. A configured
// -1 looks the same to the caller. Unlike GetMaxDescAttrLength, nothing is cached, so the current
// text is read on each call.
HRESULT QKTSchema::GetMaxExpansionLevel(int* pMaxExpansionLevel) {
  QKTDebugUtil debug("QKTSchema::GetMaxExpansionLevel", 0);
  QKT_ASSERT(pMaxExpansionLevel != NULL);
  *pMaxExpansionLevel = -1;
  int value = 0;
  if (m_Settings.m_usMaxExpansionLevel.ConvertToNum(&value, "%d") == 1) *pMaxExpansionLevel = value;
  QKT_RETURN_OK;
}

// Only the exact text "true" switches the download on; "True" or "1" leaves it off. The flag is
// always set, but the directory is given only when the download is off.
HRESULT QKTSchema::GetStandardPartFileInfo(unsigned char* pbDownload, CATUnicodeString* localDir) {
  QKTDebugUtil debug("QKTSchema::GetStandardPartFileInfo", 0);
  QKT_ASSERT(pbDownload != NULL);
  *pbDownload = (m_Settings.m_usDownloadStandardPartFiles == "true") ? 1 : 0;
  // A caller that needs just the flag may pass a null localDir. With the download on, localDir
  // keeps its old content, so the flag has to be looked at first.
  if (localDir && *pbDownload == 0) {
    QKT_ASSERT(m_Settings.m_usLocalStandardPartFileDir != "");
    *localDir = m_Settings.m_usLocalStandardPartFileDir;
  }
  QKT_RETURN_OK;
}

// ---- Parallel lists ---------------------------------------------------------------------------

HRESULT QKTSchema::GetPartClassInformation(CATListValCATUnicodeString* pPartClassNames,
                                           CATListValCATUnicodeString* pPartClassCanHaveSubParts) {
  // The two lists belong together by position: the entry at place i of the second says whether the
  // class at place i of the first can have sub-parts. Sizes are not compared here, so whatever
  // fills the settings must add to both lists in step.
  QKTDebugUtil debug("QKTSchema::GetPartClassInformation", 0);
  QKT_ASSERT(pPartClassNames != NULL);
  QKT_ASSERT(pPartClassCanHaveSubParts != NULL);
  *pPartClassNames = m_Settings.m_PartClassNames;
  *pPartClassCanHaveSubParts = m_Settings.m_PartClassCanHaveSubParts;
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetUpdateUdpInformation(CATListValCATUnicodeString* pUdpCatiaInfos,
                                           CATListValCATUnicodeString* pUdpDisplayNames) {
  // These lists are paired by position too, each CATIA info with the display name at the same
  // place. Sorting or filtering one list alone would break the pairing.
  QKTDebugUtil debug("QKTSchema::GetUpdateUdpInformation", 0);
  QKT_ASSERT(pUdpCatiaInfos != NULL);
  QKT_ASSERT(pUdpDisplayNames != NULL);
  *pUdpCatiaInfos = m_Settings.m_UdpCatiaInfos;
  *pUdpDisplayNames = m_Settings.m_UdpDisplayNames;
  QKT_RETURN_OK;
}

// ---- Lookups by name --------------------------------------------------------------------------

HRESULT QKTSchema::GetObjectPtr(const CATUnicodeString& iusName, QKTSchemaObject** ppObject) {
  QKTDebugUtil debug("QKTSchema::GetObjectPtr", 0);
  QKT_ASSERT(ppObject != NULL);
  *ppObject = FindDefinition(m_Definitions.m_Objects, NULL, iusName);
  // The output is already null at this point, so a miss never leaves an old pointer behind. The
  // null trace text means that only the returned error reports the miss.
  if (!*ppObject) QKT_RETURN_MISSING(NULL, iusName);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetRelationPtr(const CATUnicodeString& iusName, QKTSchemaRelation** ppRelation) {
  QKTDebugUtil debug("QKTSchema::GetRelationPtr", 0);
  QKT_ASSERT(ppRelation != NULL);
  *ppRelation = FindDefinition(m_Definitions.m_Relations, NULL, iusName);
  if (!*ppRelation) QKT_RETURN_MISSING(NULL, iusName);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetNodePtr(const CATUnicodeString& iusName, QKTSchemaNode** ppNode) {
  QKTDebugUtil debug("QKTSchema::GetNodePtr", 0);
  QKT_ASSERT(ppNode != NULL);
  // An object class wins over a relation class of the same name.
  *ppNode = FindDefinition(m_Definitions.m_Objects, NULL, iusName);
  if (!*ppNode) *ppNode = FindDefinition(m_Definitions.m_Relations, NULL, iusName);
  // The error is raised only after both lists have been searched. On success the result does not
  // say which list the node came from.
  if (!*ppNode) QKT_RETURN_MISSING(NULL, iusName);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetPdmTreePtr(const CATUnicodeString& iusName, QKTPdmTree** ppPdmTree) {
  QKTDebugUtil debug("QKTSchema::GetPdmTreePtr", 0);
  QKT_ASSERT(ppPdmTree != NULL);
  *ppPdmTree = FindDefinition(m_Definitions.m_PdmTrees, NULL, iusName);
  if (!*ppPdmTree) QKT_RETURN_MISSING("QKTSchema::GetPdmTreePtr -> No PDM tree with name ", iusName);
  QKT_RETURN_OK;
}

// Dynamic actions are searched in their list, without a table. A miss is traced when debugging is
// on and is returned as an error naming the action.
HRESULT QKTSchema::GetDynamicActionPtr(const CATUnicodeString& iusName, QKTSchemaDynamicAction** ppDynamicAction) {
  QKTDebugUtil debug("QKTSchema::GetDynamicActionPtr", 0);
  QKT_ASSERT(ppDynamicAction != NULL);
  *ppDynamicAction = FindDefinition(m_Definitions.m_DynamicActions, NULL, iusName);
  if (!*ppDynamicAction)
    QKT_RETURN_MISSING("QKTSchema::GetDynamicActionPtr -> No dynamic action with name ", iusName);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetFormPtr(const CATUnicodeString& usName, QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchema::GetFormPtr", 0);
  QKT_ASSERT(usName != "");
  QKT_ASSERT(ppForm != NULL);
  *ppForm = FindDefinition(m_Definitions.m_Forms, NULL, usName);
  if (!*ppForm) QKT_RETURN_MISSING("QKTSchema::GetFormPtr -> No form with name ", usName);
  QKT_RETURN_OK;
}

// Searches the same list as GetFormPtr, so a form name leads to the same form through either
// method. The trace text tells which of the two was asked.
HRESULT QKTSchema::GetDynamicFormPtr(const CATUnicodeString& iusName, QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchema::GetDynamicFormPtr", 0);
  QKT_ASSERT(ppForm != NULL);
  *ppForm = FindDefinition(m_Definitions.m_Forms, NULL, iusName);
  if (!*ppForm) QKT_RETURN_MISSING("QKTSchema::GetDynamicFormPtr -> No dynamic form with name ", iusName);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetQktAttributePtr(const CATUnicodeString& iusName, QKTSchemaAttribute** ppAttribute) {
  QKTDebugUtil debug("QKTSchema::GetQktAttributePtr", 0);
  QKT_ASSERT(ppAttribute != NULL);
  *ppAttribute = FindDefinition(m_Definitions.m_QktAttributes, NULL, iusName);
  if (!*ppAttribute) QKT_RETURN_MISSING("QKTSchema::GetQktAttributePtr -> No QKT attribute with name ", iusName);
  QKT_RETURN_OK;
}

// Goes through the attribute table, so an attribute must be entered there as well as in the list.
// One that is only in the list can be reached by position but not by name.
HRESULT QKTSchema::GetAttributePtr(const CATUnicodeString& iusName, QKTSchemaAttribute** ppAttribute) {
  QKTDebugUtil debug("QKTSchema::GetAttributePtr", 0);
  QKT_ASSERT(ppAttribute != NULL);
  *ppAttribute = FindDefinition(m_Definitions.m_Attributes, m_Definitions.m_AttributeTable.get(), iusName);
  if (!*ppAttribute) {
    // The one lookup whose miss is no error: callers ask it whether such an attribute exists.
    TraceMiss("QKTSchema::GetAttributePtr -> No attribute with name ", iusName);
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}

// Uses a table as GetAttributePtr does, with the same need to keep table and list in step, but
// here a miss is an error.
HRESULT QKTSchema::GetDataSourcePtr(const CATUnicodeString& iusName, QKTSchemaDataSource** ppDataSource) {
  QKTDebugUtil debug("QKTSchema::GetDataSourcePtr", 0);
  QKT_ASSERT(ppDataSource != NULL);
  *ppDataSource = FindDefinition(m_Definitions.m_DataSources, m_Definitions.m_DataSourceTable.get(), iusName);
  if (!*ppDataSource) QKT_RETURN_MISSING("QKTSchema::GetDataSourcePtr -> No data source with name ", iusName);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetDateFormatPtr(const CATUnicodeString& iusName, QKTSchemaDateFormat** ppDateFormat) {
  QKTDebugUtil debug("QKTSchema::GetDateFormatPtr", 0);
  QKT_ASSERT(ppDateFormat != NULL);
  *ppDateFormat = FindDefinition(m_Definitions.m_DateFormats, NULL, iusName);
  if (!*ppDateFormat) QKT_RETURN_MISSING("QKTSchema::GetDateFormatPtr -> No date format with name ", iusName);
  QKT_RETURN_OK;
}

// ---- Lookups by position ----------------------------------------------------------------------

#define QKT_SCHEMA_GET_BY_INDEX(Method, Type, List, Out)                       \
  HRESULT QKTSchema::Method(int Index, Type** Out) {                           \
    QKTDebugUtil debug("QKTSchema::" #Method " Index", 0);                     \
    QKT_ASSERT(Out != NULL);                                                   \
    *Out = NULL;                                                               \
    QKT_ASSERT((Index > 0) && (Index <= List.Size()));                         \
    *Out = List.m_Owned[Index - 1].get();                                      \
    QKT_ASSERT(*Out != NULL);                                                  \
    QKT_RETURN_OK;                                                             \
  }

// Positions run from 1 to the list's size while the storage counts from 0, so Index 1 reads
// m_Owned[0], and in a list of three Index 3 reads m_Owned[2]. Index 0 and Index 4 fail the range
// check, which runs with the output already set to null. These overloads read the owning lists
// directly and do not touch the name tables.
QKT_SCHEMA_GET_BY_INDEX(GetObjectPtr, QKTSchemaObject, m_Definitions.m_Objects, ppObject)
QKT_SCHEMA_GET_BY_INDEX(GetRelationPtr, QKTSchemaRelation, m_Definitions.m_Relations, ppRelation)
QKT_SCHEMA_GET_BY_INDEX(GetPdmTreePtr, QKTPdmTree, m_Definitions.m_PdmTrees, ppPdmTree)
QKT_SCHEMA_GET_BY_INDEX(GetDynamicActionPtr, QKTSchemaDynamicAction, m_Definitions.m_DynamicActions, ppDynamicAction)
QKT_SCHEMA_GET_BY_INDEX(GetFormPtr, QKTSchemaForm, m_Definitions.m_Forms, ppForm)
QKT_SCHEMA_GET_BY_INDEX(GetDataSourcePtr, QKTSchemaDataSource, m_Definitions.m_DataSources, ppDataSource)
QKT_SCHEMA_GET_BY_INDEX(GetAttributePtr, QKTSchemaAttribute, m_Definitions.m_Attributes, ppAttribute)

// ---- The two fixed forms ----------------------------------------------------------------------

HRESULT QKTSchema::GetLoginFormPtr(QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchema::GetLoginFormPtr", 0);
  // The form is found by this fixed name, so the schema must define one called Login. If it does
  // not, GetFormPtr produces the missing-element error; the check of ppForm is left to it as well.
  HRESULT hr = GetFormPtr("Login", ppForm);
  QKT_CHECK_HR(hr, "GetFormPtr");
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetPdmSessionConfigFormPtr(QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchema::GetPdmSessionConfigFormPtr", 0);
  // Renaming this form in the schema without changing the text here would make the lookup miss.
  HRESULT hr = GetFormPtr("PdmSessionConfig", ppForm);
  QKT_CHECK_HR(hr, "GetFormPtr");
  QKT_RETURN_OK;
}

// Clears the values held by data sources tied to the PDM session. The data sources themselves stay
// in the schema, so pointers to them and their table entries remain valid.
HRESULT QKTSchema::RemovePdmSessionDataSourceValues() {
  QKTDebugUtil debug("QKTSchema::RemovePdmSessionDataSourceValues", 0);
  for (const std::unique_ptr<QKTSchemaDataSource>& pOwned : m_Definitions.m_DataSources.m_Owned) {
    QKTSchemaDataSource* pSchemaDataSource = pOwned.get();
    QKT_ASSERT(pSchemaDataSource != NULL);
    const CATUnicodeString& usType = pSchemaDataSource->GetType();
    // The type texts are compared exactly, and data sources of other types keep their values. A
    // new session-bound type has to be added to this condition, or its values would outlast the
    // session they came from.
    if (usType == "PdmSessionAttrSingleValue" || usType == "PdmSessionAttrValueList") {
      (void)pSchemaDataSource->EmptyValuesList();  // emptying a list always succeeds
      QKT_TRACE("QKTSchema::RemovePdmSessionDataSourceValues -> emptied data source value list of data source '" +
                pSchemaDataSource->GetName() + "' with type '" + usType + "'.");
    }
  }
  QKT_RETURN_OK;
}
