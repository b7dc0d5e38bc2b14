// The schema element: construction, emptying, getters and lookups.
#include "QKTSchema.h"

#include "QKTHashTableAttribute.h"
#include "QKTBoundingBoxAttributes.h"
#include "QKTCatiaNodeBehaviorDefinitions.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableSchemaElementBasePtrAttribute.h"
#include "QKTHashTableUtil.h"
#include "QKTMessageUtil.h"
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
  if (QKTDebugUtil::GetDebugStatus())
    QKTDebugUtil::OutputString(CATUnicodeString(iText) + "\"" + iusName + "\".");
}

std::unique_ptr<CATHashTabQKTHashTableAttribute> NewTable() {
  return std::make_unique<CATHashTabQKTHashTableAttribute>(QKTHashTableAttribute::Hash,
                                                           QKTHashTableAttribute::Compare, 100);
}

const CATUnicodeString& BaseName(QKTSchemaElementBase* ipElement) { return ipElement->GetName(); }
const CATUnicodeString& FormName(QKTSchemaElementBase* ipElement) {
  return static_cast<QKTSchemaForm*>(ipElement)->GetName();
}

}  // namespace

QKTSchema::QKTSchema() : m_AttributeTable(NewTable()), m_DataSourceTable(NewTable()) {}

QKTSchema::~QKTSchema() { Empty(); }

QKTSchemaElementBase* QKTSchema::CreateObject() { return new QKTSchema(); }

void QKTSchema::Empty() {
  m_pInstalledLanguages.reset();
  m_pSessionSettings.reset();
  m_pBoundingBoxAttributes.reset();
  m_pCatiaNodeBehaviorDefinitions.reset();
  if (m_AttributeTable) QKTHashTableUtil::RemoveAll(m_AttributeTable.get(), 1);
  if (m_DataSourceTable) QKTHashTableUtil::RemoveAll(m_DataSourceTable.get(), 1);

  m_usSystem = "";
  m_usCustomization = "";
  m_usSchemaNlsCatalogName = "";
  m_usSystemDisplayName = "";
  m_usSystemVisibleLength = "";
  m_usSystemAllowedLength = "";
  m_usMaxExpansionLevel = "";
  m_usSetReadOnly = "";
  m_usNeverReloadCatiaDocAfterUpdate = "";
  m_usShowDisplayStringInQueryListView = "";
  m_usMaxDescAttrLength = "";
  m_iMaxDescAttrLength = -1;
  m_usShowDataSourceNlsValues = "";
  m_ToolbarIconsToRemove.RemoveAll();
  m_QueryDialogActionsToAdd.RemoveAll();
  m_usExMapPath = "";
  m_usSoapTargetUrl = "";
  m_usAddTempPrefix = "";
  m_usExternalExec = "";
  m_usExtSoapClientCallPathEnvVar = "";
  m_usExtFileClientCallPathEnvVar = "";
  m_usKeyAttr = "";
  m_usClassAttr = "";
  m_usRelationAttr = "";
  m_usRelationshipAttr = "";
  m_usLeftRelationshipAttr = "";
  m_usRightRelationshipAttr = "";
  m_usLeftRelationClassAttribute = "";
  m_usRightRelationClassAttribute = "";
  m_usExtendedRelationClassAttribute = "";
  m_usStandardPartUserDefPropAttribute = "";
  m_usQktWindowColorRed = "";
  m_usQktWindowColorGreen = "";
  m_usQktWindowColorBlue = "";
  m_PartClassNames.RemoveAll();
  m_PartClassCanHaveSubParts.RemoveAll();
  m_usDownloadStandardPartFiles = "";
  m_usLocalStandardPartFileDir = "";
  m_usTemplateCatiaFilePath = "";
  m_UdpCatiaInfos.RemoveAll();
  m_UdpDisplayNames.RemoveAll();

  m_ListOfRelations.RemoveAll();
  m_ListOfObjects.RemoveAll();
  m_ListOfQktAttributes.RemoveAll();
  m_ListOfForms.RemoveAll();
  m_ListOfDynamicActions.RemoveAll();
  m_ListOfPdmTrees.RemoveAll();
  m_ListOfDateFormats.RemoveAll();
  m_ListOfDataSources.RemoveAll();
  m_ObjectIndex.Clear();
  m_RelationIndex.Clear();
  m_FormIndex.Clear();
  // The schema owns its definitions: nothing else refers to them once the lists are empty.
  m_OwnedDefinitions.DeleteAll();
}

// ---- Single definitions -----------------------------------------------------------------------

HRESULT QKTSchema::GetInstalledLanguagesPtr(QKTSchemaLanguages** oppInstalledLanguages) {
  QKTDebugUtil debug("QKTSchema::GetInstalledLanguagesPtr", 0);
  QKT_ASSERT(oppInstalledLanguages != NULL);
  *oppInstalledLanguages = m_pInstalledLanguages.get();
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetSessionSettingsPtr(QKTSessionSettings** ppSessionSettings) {
  QKTDebugUtil debug("QKTSchema::GetSessionSettingsPtr", 0);
  QKT_ASSERT(ppSessionSettings != NULL);
  if (!m_pSessionSettings) return E_FAIL;
  *ppSessionSettings = m_pSessionSettings.get();
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetCatiaNodeBehaviorDefinitionsPtr(QKTCatiaNodeBehaviorDefinitions** ppCatiaNodeBehaviorDefinitions) {
  QKTDebugUtil debug("QKTSchema::GetCatiaNodeBehaviorDefinitionsPtr", 0);
  QKT_ASSERT(ppCatiaNodeBehaviorDefinitions != NULL);
  if (!m_pCatiaNodeBehaviorDefinitions) return E_FAIL;
  *ppCatiaNodeBehaviorDefinitions = m_pCatiaNodeBehaviorDefinitions.get();
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetBoundingBoxAttributesPtr(QKTBoundingBoxAttributes** ppBoundingBoxAttributes) {
  QKTDebugUtil debug("QKTSchema::GetBoundingBoxAttributesPtr", 0);
  QKT_ASSERT(ppBoundingBoxAttributes != NULL);
  if (!m_pBoundingBoxAttributes) return E_FAIL;
  *ppBoundingBoxAttributes = m_pBoundingBoxAttributes.get();
  QKT_RETURN_OK;
}

// ---- Interpreting getters ---------------------------------------------------------------------

HRESULT QKTSchema::GetQktWindowColor(float* opRed, float* opGreen, float* opBlue) {
  QKTDebugUtil debug("QKTSchema::GetQktWindowColor", 0);
  if (m_usQktWindowColorRed.IsNull() || m_usQktWindowColorGreen.IsNull() || m_usQktWindowColorBlue.IsNull()) {
    // The colour of the host's current viewer; the headless host has no layout and no viewer,
    // so the outputs stay as they were.
    QKT_RETURN_OK;
  }
  int red = 0, green = 0, blue = 0;
  m_usQktWindowColorRed.ConvertToNum(&red, "%i");
  m_usQktWindowColorGreen.ConvertToNum(&green, "%i");
  m_usQktWindowColorBlue.ConvertToNum(&blue, "%i");
  if (opRed) *opRed = static_cast<float>(red / 255.0);
  if (opGreen) *opGreen = static_cast<float>(green / 255.0);
  if (opBlue) *opBlue = static_cast<float>(blue / 255.0);
  QKT_RETURN_OK;
}

int QKTSchema::GetMaxDescAttrLength() {
  QKTDebugUtil debug("QKTSchema::GetMaxDescAttrLength", 0);
  if (m_iMaxDescAttrLength == -1) {
    int value = 0;
    if (m_usMaxDescAttrLength.ConvertToNum(&value, "%d") != 1) value = 0;
    m_iMaxDescAttrLength = value;
  }
  return m_iMaxDescAttrLength;
}

HRESULT QKTSchema::GetMaxExpansionLevel(int* pMaxExpansionLevel) {
  QKTDebugUtil debug("QKTSchema::GetMaxExpansionLevel", 0);
  QKT_ASSERT(pMaxExpansionLevel != NULL);
  *pMaxExpansionLevel = -1;
  int value = 0;
  if (m_usMaxExpansionLevel.ConvertToNum(&value, "%d") == 1) *pMaxExpansionLevel = value;
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetStandardPartFileInfo(unsigned char* pbDownload, CATUnicodeString* localDir) {
  QKTDebugUtil debug("QKTSchema::GetStandardPartFileInfo", 0);
  QKT_ASSERT(pbDownload != NULL);
  *pbDownload = (m_usDownloadStandardPartFiles == "true") ? 1 : 0;
  if (localDir && *pbDownload == 0) {
    QKT_ASSERT(m_usLocalStandardPartFileDir != "");
    *localDir = m_usLocalStandardPartFileDir;
  }
  QKT_RETURN_OK;
}

// ---- Parallel lists ---------------------------------------------------------------------------

HRESULT QKTSchema::GetPartClassInformation(CATListValCATUnicodeString* pPartClassNames,
                                           CATListValCATUnicodeString* pPartClassCanHaveSubParts) {
  QKTDebugUtil debug("QKTSchema::GetPartClassInformation", 0);
  QKT_ASSERT(pPartClassNames != NULL);
  QKT_ASSERT(pPartClassCanHaveSubParts != NULL);
  *pPartClassNames = m_PartClassNames;
  *pPartClassCanHaveSubParts = m_PartClassCanHaveSubParts;
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetUpdateUdpInformation(CATListValCATUnicodeString* pUdpCatiaInfos,
                                           CATListValCATUnicodeString* pUdpDisplayNames) {
  QKTDebugUtil debug("QKTSchema::GetUpdateUdpInformation", 0);
  QKT_ASSERT(pUdpCatiaInfos != NULL);
  QKT_ASSERT(pUdpDisplayNames != NULL);
  *pUdpCatiaInfos = m_UdpCatiaInfos;
  *pUdpDisplayNames = m_UdpDisplayNames;
  QKT_RETURN_OK;
}

// ---- Lookups by name --------------------------------------------------------------------------

template <class GetKey>
int QKTSchema::LocateByName(const CATListPtrQKTSchemaElementBase& iList, NameIndex& ioIndex,
                            const CATUnicodeString& iusName, GetKey iGetKey) {
  if (ioIndex.m_Indexed > iList.Size()) ioIndex.Clear();
  for (int i = ioIndex.m_Indexed + 1; i <= iList.Size(); ++i) {
    if (iList[i]) ioIndex.m_First.emplace(iGetKey(iList[i]).StdString(), i);  // keeps the first
  }
  ioIndex.m_Indexed = iList.Size();
  auto it = ioIndex.m_First.find(iusName.StdString());
  return it == ioIndex.m_First.end() ? 0 : it->second;
}

HRESULT QKTSchema::GetObjectPtr(const CATUnicodeString& iusName, QKTSchemaObject** ppObject) {
  QKTDebugUtil debug("QKTSchema::GetObjectPtr", 0);
  QKT_ASSERT(ppObject != NULL);
  *ppObject = NULL;
  int pos = LocateByName(m_ListOfObjects, m_ObjectIndex, iusName, BaseName);
  if (pos == 0) QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
  *ppObject = static_cast<QKTSchemaObject*>(m_ListOfObjects[pos]);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetRelationPtr(const CATUnicodeString& iusName, QKTSchemaRelation** ppRelation) {
  QKTDebugUtil debug("QKTSchema::GetRelationPtr", 0);
  QKT_ASSERT(ppRelation != NULL);
  *ppRelation = NULL;
  int pos = LocateByName(m_ListOfRelations, m_RelationIndex, iusName, BaseName);
  if (pos == 0) QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
  *ppRelation = static_cast<QKTSchemaRelation*>(m_ListOfRelations[pos]);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetNodePtr(const CATUnicodeString& iusName, QKTSchemaNode** ppNode) {
  QKTDebugUtil debug("QKTSchema::GetNodePtr", 0);
  QKT_ASSERT(ppNode != NULL);
  *ppNode = NULL;
  int pos = LocateByName(m_ListOfObjects, m_ObjectIndex, iusName, BaseName);
  if (pos != 0) {
    *ppNode = static_cast<QKTSchemaObject*>(m_ListOfObjects[pos]);
    QKT_RETURN_OK;
  }
  pos = LocateByName(m_ListOfRelations, m_RelationIndex, iusName, BaseName);
  if (pos != 0) {
    *ppNode = static_cast<QKTSchemaRelation*>(m_ListOfRelations[pos]);
    QKT_RETURN_OK;
  }
  QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
}

HRESULT QKTSchema::GetPdmTreePtr(const CATUnicodeString& iusName, QKTPdmTree** ppPdmTree) {
  QKTDebugUtil debug("QKTSchema::GetPdmTreePtr", 0);
  QKT_ASSERT(ppPdmTree != NULL);
  *ppPdmTree = NULL;
  for (int i = 1; i <= m_ListOfPdmTrees.Size(); ++i) {
    QKTSchemaElementBase* pElement = m_ListOfPdmTrees[i];
    if (pElement && pElement->GetName() == iusName) {
      *ppPdmTree = static_cast<QKTPdmTree*>(pElement);
      QKT_RETURN_OK;
    }
    QKT_ASSERT(pElement != NULL);
  }
  TraceMiss("QKTSchema::GetPdmTreePtr -> No PDM tree with name ", iusName);
  QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
}

HRESULT QKTSchema::GetDynamicActionPtr(const CATUnicodeString& iusName, QKTSchemaDynamicAction** ppDynamicAction) {
  QKTDebugUtil debug("QKTSchema::GetDynamicActionPtr", 0);
  QKT_ASSERT(ppDynamicAction != NULL);
  *ppDynamicAction = NULL;
  for (int i = 1; i <= m_ListOfDynamicActions.Size(); ++i) {
    QKTSchemaElementBase* pElement = m_ListOfDynamicActions[i];
    if (pElement && pElement->GetName() == iusName) {
      *ppDynamicAction = static_cast<QKTSchemaDynamicAction*>(pElement);
      QKT_RETURN_OK;
    }
  }
  TraceMiss("QKTSchema::GetDynamicActionPtr -> No dynamic action with name ", iusName);
  QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
}

HRESULT QKTSchema::GetFormPtr(const CATUnicodeString& usName, QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchema::GetFormPtr", 0);
  QKT_ASSERT(usName != "");
  QKT_ASSERT(ppForm != NULL);
  *ppForm = NULL;
  int pos = LocateByName(m_ListOfForms, m_FormIndex, usName, FormName);
  if (pos == 0) {
    TraceMiss("QKTSchema::GetFormPtr -> No form with name ", usName);
    QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(usName));
  }
  *ppForm = static_cast<QKTSchemaForm*>(m_ListOfForms[pos]);
  QKT_ASSERT(*ppForm != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetDynamicFormPtr(const CATUnicodeString& iusName, QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchema::GetDynamicFormPtr", 0);
  QKT_ASSERT(ppForm != NULL);
  *ppForm = NULL;
  int pos = LocateByName(m_ListOfForms, m_FormIndex, iusName, FormName);
  if (pos == 0) {
    TraceMiss("QKTSchema::GetDynamicFormPtr -> No dynamic form with name ", iusName);
    QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
  }
  *ppForm = static_cast<QKTSchemaForm*>(m_ListOfForms[pos]);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetQktAttributePtr(const CATUnicodeString& iusName, QKTSchemaAttribute** ppAttribute) {
  QKTDebugUtil debug("QKTSchema::GetQktAttributePtr", 0);
  QKT_ASSERT(ppAttribute != NULL);
  *ppAttribute = NULL;
  for (int i = 1; i <= m_ListOfQktAttributes.Size(); ++i) {
    QKTSchemaElementBase* pElement = m_ListOfQktAttributes[i];
    if (pElement && pElement->GetName() == iusName) {
      *ppAttribute = static_cast<QKTSchemaAttribute*>(pElement);
      QKT_RETURN_OK;
    }
  }
  TraceMiss("QKTSchema::GetQktAttributePtr -> No QKT attribute with name ", iusName);
  QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
}

HRESULT QKTSchema::GetAttributePtr(const CATUnicodeString& iusName, QKTSchemaAttribute** ppAttribute) {
  QKTDebugUtil debug("QKTSchema::GetAttributePtr", 0);
  QKT_ASSERT(ppAttribute != NULL);
  *ppAttribute = NULL;
  QKTHashTableAttribute* pEntry = NULL;
  HRESULT hr = QKTHashTableUtil::Find(iusName, m_AttributeTable.get(), &pEntry, 1);
  if (FAILED(hr) || !pEntry) {
    TraceMiss("QKTSchema::GetAttributePtr -> No attribute with name ", iusName);
    QKT_RETURN_FAIL;
  }
  *ppAttribute = static_cast<QKTSchemaAttribute*>(
      static_cast<QKTHashTableSchemaElementBasePtrAttribute*>(pEntry)->GetValue());
  QKT_ASSERT(*ppAttribute != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetDataSourcePtr(const CATUnicodeString& iusName, QKTSchemaDataSource** ppDataSource) {
  QKTDebugUtil debug("QKTSchema::GetDataSourcePtr", 0);
  QKT_ASSERT(ppDataSource != NULL);
  *ppDataSource = NULL;
  QKTHashTableAttribute* pEntry = NULL;
  HRESULT hr = QKTHashTableUtil::Find(iusName, m_DataSourceTable.get(), &pEntry, 1);
  if (FAILED(hr) || !pEntry) {
    TraceMiss("QKTSchema::GetDataSourcePtr -> No data source with name ", iusName);
    QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
  }
  *ppDataSource = static_cast<QKTSchemaDataSource*>(
      static_cast<QKTHashTableSchemaElementBasePtrAttribute*>(pEntry)->GetValue());
  QKT_ASSERT(*ppDataSource != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetDateFormatPtr(const CATUnicodeString& iusName, QKTSchemaDateFormat** ppDateFormat) {
  QKTDebugUtil debug("QKTSchema::GetDateFormatPtr", 0);
  QKT_ASSERT(ppDateFormat != NULL);
  *ppDateFormat = NULL;
  for (int i = 1; i <= m_ListOfDateFormats.Size(); ++i) {
    QKTSchemaElementBase* pElement = m_ListOfDateFormats[i];
    if (pElement && pElement->GetName() == iusName) {
      *ppDateFormat = static_cast<QKTSchemaDateFormat*>(pElement);
      QKT_RETURN_OK;
    }
  }
  TraceMiss("QKTSchema::GetDateFormatPtr -> No date format with name ", iusName);
  QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusName));
}

// ---- Lookups by position ----------------------------------------------------------------------

#define QKT_SCHEMA_GET_BY_INDEX(Method, Type, List, Out)                       \
  HRESULT QKTSchema::Method(int Index, Type** Out) {                           \
    QKTDebugUtil debug("QKTSchema::" #Method " Index", 0);                     \
    QKT_ASSERT(Out != NULL);                                                   \
    *Out = NULL;                                                               \
    QKT_ASSERT((Index > 0) && (Index <= List.Size()));                         \
    *Out = static_cast<Type*>(List[Index]);                                    \
    QKT_ASSERT(*Out != NULL);                                                  \
    QKT_RETURN_OK;                                                             \
  }

QKT_SCHEMA_GET_BY_INDEX(GetObjectPtr, QKTSchemaObject, m_ListOfObjects, ppObject)
QKT_SCHEMA_GET_BY_INDEX(GetRelationPtr, QKTSchemaRelation, m_ListOfRelations, ppRelation)
QKT_SCHEMA_GET_BY_INDEX(GetPdmTreePtr, QKTPdmTree, m_ListOfPdmTrees, ppPdmTree)
QKT_SCHEMA_GET_BY_INDEX(GetDynamicActionPtr, QKTSchemaDynamicAction, m_ListOfDynamicActions, ppDynamicAction)
QKT_SCHEMA_GET_BY_INDEX(GetFormPtr, QKTSchemaForm, m_ListOfForms, ppForm)
QKT_SCHEMA_GET_BY_INDEX(GetDataSourcePtr, QKTSchemaDataSource, m_ListOfDataSources, ppDataSource)

// ---- The two fixed forms ----------------------------------------------------------------------

HRESULT QKTSchema::GetLoginFormPtr(QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchema::GetLoginFormPtr", 0);
  HRESULT hr = GetFormPtr("Login", ppForm);
  QKT_CHECK_HR(hr, "GetFormPtr");
  QKT_RETURN_OK;
}

HRESULT QKTSchema::GetPdmSessionConfigFormPtr(QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchema::GetPdmSessionConfigFormPtr", 0);
  HRESULT hr = GetFormPtr("PdmSessionConfig", ppForm);
  QKT_CHECK_HR(hr, "GetFormPtr");
  QKT_RETURN_OK;
}

HRESULT QKTSchema::RemovePdmSessionDataSourceValues() {
  QKTDebugUtil debug("QKTSchema::RemovePdmSessionDataSourceValues", 0);
  for (int i = 1; i <= m_ListOfDataSources.Size(); ++i) {
    QKTSchemaDataSource* pSchemaDataSource = static_cast<QKTSchemaDataSource*>(m_ListOfDataSources[i]);
    QKT_ASSERT(pSchemaDataSource != NULL);
    const CATUnicodeString& usType = pSchemaDataSource->GetType();
    if (usType == "PdmSessionAttrSingleValue" || usType == "PdmSessionAttrValueList") {
      pSchemaDataSource->EmptyValuesList();
      QKT_TRACE("QKTSchema::RemovePdmSessionDataSourceValues -> emptied data source value list of data source '" +
                pSchemaDataSource->GetName() + "' with type '" + usType + "'.");
    }
  }
  QKT_RETURN_OK;
}
