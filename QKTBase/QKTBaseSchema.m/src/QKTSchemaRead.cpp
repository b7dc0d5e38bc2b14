// Reading one "QKTSchema" element of the configuration schema file.
#include <sys/stat.h>

#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMsgCatalog.h"
#include "QKTBoundingBoxAttributes.h"
#include "QKTCatiaNodeBehaviorDefinitions.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableAttribute.h"
#include "QKTMessageUtil.h"
#include "QKTPdmTree.h"
#include "QKTSchema.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaDataSource.h"
#include "QKTSchemaDateFormat.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaDynamicAction.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaLanguages.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"
#include "QKTSchemaXmlUtil.h"
#include "QKTSessionSettings.h"
#include "QKTXmlUtil.h"

namespace {

bool IsExistingDirectory(const CATUnicodeString& iusPath) {
  struct stat info;
  return !iusPath.IsNull() && ::stat(iusPath.ConvertToChar(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path separators a configured path may end with ("/" here, "\" from Windows settings).
bool EndsWithSeparator(const CATUnicodeString& iusPath) {
  const std::string& s = iusPath.StdString();
  return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

// A list element counts only when exactly one direct child carries its tag.
HRESULT ReadListElement(const CATIDOMElement_var& ispElement, const char* iTag, const char* iItemTag,
                        const char* iAttr, CATListValCATUnicodeString& oList) {
  CATListValCATBaseUnknown_var ListElements;
  HRESULT hr = QKTXmlUtil::GetElements(ispElement, iTag, "", "", &ListElements);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  if (ListElements.Size() != 1) return S_OK;
  CATIDOMElement_var spList = ListElements[1];
  hr = QKTXmlUtil::GetRecurringChildElementAttrValues(spList, iItemTag, iAttr, &oList);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetRecurringChildElementAttrValues");
  return S_OK;
}

HRESULT ReadSetting(const CATIDOMElement_var& ispElement, const char* iTag, const char* iAttr,
                    CATUnicodeString& oValue, unsigned char ibRequired) {
  HRESULT hr = QKTXmlUtil::GetChildElementAttrValue(ispElement, iTag, iAttr, &oValue, ibRequired);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetChildElementAttrValue");
  return S_OK;
}

}  // namespace

HRESULT QKTSchema::ReadRecurring(const CATIDOMElement_var& ispElement, const char* iTag,
                                 CATListPtrQKTSchemaElementBase* ipList, CATHashTabQKTHashTableAttribute* ipTable,
                                 QKTSchemaElementFactory iFactory) {
  int before = ipList->Size();
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(ispElement, iTag, ipList, ipTable, iFactory, 0);
  m_OwnedDefinitions.AdoptFrom(*ipList, before + 1);
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseRecurringElement");
  return S_OK;
}

template <class T>
HRESULT QKTSchema::ReadSingle(const CATIDOMElement_var& ispElement, const char* iTag, std::unique_ptr<T>& oMember,
                              QKTSchemaElementFactory iFactory) {
  QKTSchemaElementBase* pElement = NULL;
  HRESULT hr = QKTSchemaXmlUtil::ParseElement(ispElement, iTag, &pElement, iFactory);
  oMember.reset(static_cast<T*>(pElement));
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseElement");
  return S_OK;
}

HRESULT QKTSchema::InitFromElement(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSchema::InitFromElement", 0);
  Empty();
  QKT_CHECK_VAR(ispElement);

  // Identity; from here on lookups through the current schema reach this element.
  HRESULT hr = QKTGetSchemaElementAttribute(ispElement, "system", &m_usSystem);
  QKT_CHECK_HR(hr, "GetAttribute system");
  QKT_ASSERT(m_usSystem != "");
  hr = QKTGetSchemaElementAttribute(ispElement, "customization", &m_usCustomization);
  QKT_CHECK_HR(hr, "GetAttribute customization");
  QKT_ASSERT(m_usCustomization != "");
  QKTGlobVarsUtil::SetPdmSystem(m_usSystem);
  QKTGlobVarsUtil::SetPdmCustomization(m_usCustomization);
  hr = QKTSchemaUtil::SetCurrentlyParsedSchemaPtr(this);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::SetCurrentlyParsedSchemaPtr");

  CATUnicodeString usDisplayName;
  hr = QKTGetSchemaElementAttribute(ispElement, "displayName", &usDisplayName);
  QKT_CHECK_HR(hr, "GetAttribute displayName");
  QKT_ASSERT(usDisplayName != "");
  m_usSchemaNlsCatalogName = "QKTSchemaDisplayNames_" + m_usSystem + "_" + m_usCustomization;
  m_usSystemDisplayName = CATMsgCatalog::BuildMessage(m_usSchemaNlsCatalogName.ConvertToChar(),
                                                      usDisplayName.ConvertToChar(), NULL, 0, "");
  hr = QKTGetSchemaElementAttribute(ispElement, "visibleLength", &m_usSystemVisibleLength);
  QKT_CHECK_HR(hr, "GetAttribute visibleLength");
  hr = QKTGetSchemaElementAttribute(ispElement, "allowedLength", &m_usSystemAllowedLength);
  QKT_CHECK_HR(hr, "GetAttribute allowedLength");

  hr = ReadSingle(ispElement, "installedLanguages", m_pInstalledLanguages, QKTSchemaLanguages::CreateObject);
  if (FAILED(hr)) return hr;

  hr = ReadSettings(ispElement);
  if (FAILED(hr)) return hr;
  return ReadDefinitions(ispElement);
}

HRESULT QKTSchema::ReadSettings(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSchema::ReadSettings", 0);
  // Exchange map: the environment wins when set and not empty.
  QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_XMAP", &m_usExMapPath);
  if (!m_usExMapPath.IsNull()) {
    QKT_TRACE("Exchange map set from environment: " + m_usExMapPath);
  } else {
    HRESULT hr = QKTXmlUtil::GetChildElementAttrValue(ispElement, "xmap", "value", &m_usExMapPath, 1);
    if (FAILED(hr)) {
      QKT_TRACE("Error: Environment variable \"QKT_XMAP\" is not defined.");
      QKT_RETURN_ERROR(QKTMessageUtil::EnvVarNotDefinedWarning("QKT_XMAP"));
    }
    QKT_TRACE("Exchange map set from schema file: " + m_usExMapPath);
  }
  if (!IsExistingDirectory(m_usExMapPath)) {
    QKT_TRACE("Error: Exchange map directory does not exist.");
    QKT_RETURN_ERROR(QKTMessageUtil::ExMapDirDoesNotExistWarning(m_usExMapPath));
  }
  if (EndsWithSeparator(m_usExMapPath)) {
    QKT_TRACE("Error: Exchange map directory ends with separator.");
    QKT_RETURN_ERROR(QKTMessageUtil::ExMapDirPathEndsWithSeparator(m_usExMapPath));
  }

  // Web service URL.
  QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_SOAP_TARGET_URL", &m_usSoapTargetUrl);
  if (!m_usSoapTargetUrl.IsNull()) {
    QKT_TRACE("Soap target url set from environment: " + m_usSoapTargetUrl);
    QKTSchemata* pSchemata = NULL;
    CATTry { pSchemata = GlobalSchemaManager.GetSchemataPtr(); }
    CATCatch(CATError, pError) {
      QKT_TRACE("Error: QKTSchema::InitFromElement -> GlobalSchemaManager.GetSchemataPtr failed!");
      QKT_RETURN_ERROR(pError);
    }
    CATEndTry
    if (pSchemata && pSchemata->GetSchemaCount() > 0)
      QKT_TRACE("Warning: QKT_SOAP_TARGET_URL env var used with multi-pdm schema file");
  } else {
    HRESULT hr = QKTXmlUtil::GetChildElementAttrValue(ispElement, "soapTargetUrl", "value", &m_usSoapTargetUrl, 1);
    if (FAILED(hr)) {
      QKT_TRACE("Error: Environment variable \"QKT_SOAP_TARGET_URL\" is not defined.");
      QKT_RETURN_ERROR(QKTMessageUtil::EnvVarNotDefinedWarning("QKT_SOAP_TARGET_URL"));
    }
    QKT_TRACE("Soap target url set from schema file: " + m_usSoapTargetUrl);
  }

  // Prefix of temporary exchange-map folders and the query dialog's external program.
  struct Defaulted {
    const char* envVar;
    const char* tag;
    const char* fallback;
    CATUnicodeString* value;
  };
  const Defaulted defaulted[] = {{"QKT_ADDTEMP_PREFIX", "addTempPrefix", "TMP", &m_usAddTempPrefix},
                                 {"QKT_EXTERNAL_EXEC", "externalExec", "QKTExternal", &m_usExternalExec}};
  for (const Defaulted& d : defaulted) {
    QKTEnvVarUtil::GetOptionalEnvVarValue(d.envVar, d.value);
    if (!d.value->IsNull()) continue;
    HRESULT hr = QKTXmlUtil::GetChildElementAttrValue(ispElement, d.tag, "value", d.value, 0);
    if (FAILED(hr) || d.value->IsNull()) *d.value = d.fallback;
  }

  struct Setting {
    const char* tag;
    const char* attr;
    CATUnicodeString* value;
    unsigned char required;
  };
  const Setting clientSettings[] = {
      {"externalSoapClientCallPathEnvVar", "value", &m_usExtSoapClientCallPathEnvVar, 0},
      {"externalFileClientCallPathEnvVar", "value", &m_usExtFileClientCallPathEnvVar, 1},
      {"maxExpansionLevel", "value", &m_usMaxExpansionLevel, 0},
      {"setReadOnly", "value", &m_usSetReadOnly, 0},
      {"neverReloadCatiaDocAfterUpdate", "value", &m_usNeverReloadCatiaDocAfterUpdate, 0},
      {"showDisplayStringInQueryListView", "value", &m_usShowDisplayStringInQueryListView, 0},
      {"maximumDescriptionAttributeLength", "value", &m_usMaxDescAttrLength, 0},
      {"showDataSourceNlsValues", "value", &m_usShowDataSourceNlsValues, 0}};
  for (const Setting& s : clientSettings) {
    HRESULT hr = ReadSetting(ispElement, s.tag, s.attr, *s.value, s.required);
    if (FAILED(hr)) return hr;
  }

  HRESULT hr = ReadListElement(ispElement, "removeToolbarIcons", "icon", "name", m_ToolbarIconsToRemove);
  if (FAILED(hr)) return hr;
  hr = ReadListElement(ispElement, "queryDialogActions", "action", "name", m_QueryDialogActionsToAdd);
  if (FAILED(hr)) return hr;

  const Setting attributeNames[] = {
      {"keyAttribute", "name", &m_usKeyAttr, 1},
      {"classAttribute", "name", &m_usClassAttr, 1},
      {"relationAttribute", "name", &m_usRelationAttr, 1},
      {"relationshipAttribute", "name", &m_usRelationshipAttr, 1},
      {"leftRelationshipAttribute", "name", &m_usLeftRelationshipAttr, 1},
      {"rightRelationshipAttribute", "name", &m_usRightRelationshipAttr, 1},
      {"leftRelationClassAttribute", "name", &m_usLeftRelationClassAttribute, 1},
      {"rightRelationClassAttribute", "name", &m_usRightRelationClassAttribute, 1},
      {"extendedRelationClassAttribute", "name", &m_usExtendedRelationClassAttribute, 0},
      {"standardPartUserDefPropAttribute", "name", &m_usStandardPartUserDefPropAttribute, 0}};
  for (const Setting& s : attributeNames) {
    hr = ReadSetting(ispElement, s.tag, s.attr, *s.value, s.required);
    if (FAILED(hr)) return hr;
  }

  // Standard-part files: a failed read leaves the setting empty.
  if (FAILED(ReadSetting(ispElement, "standardPartFiles", "download", m_usDownloadStandardPartFiles, 0)))
    m_usDownloadStandardPartFiles = "";
  if (FAILED(ReadSetting(ispElement, "standardPartFiles", "localDir", m_usLocalStandardPartFileDir, 0)))
    m_usLocalStandardPartFileDir = "";

  hr = ReadSingle(ispElement, "sessionSettings", m_pSessionSettings, QKTSessionSettings::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadSingle(ispElement, "catiaNodeBehaviorDefinitions", m_pCatiaNodeBehaviorDefinitions,
                  QKTCatiaNodeBehaviorDefinitions::CreateObject);
  if (FAILED(hr)) return hr;

  const Setting colour[] = {{"qktWindowColor", "red", &m_usQktWindowColorRed, 1},
                            {"qktWindowColor", "green", &m_usQktWindowColorGreen, 1},
                            {"qktWindowColor", "blue", &m_usQktWindowColorBlue, 1}};
  for (const Setting& s : colour) {
    hr = ReadSetting(ispElement, s.tag, s.attr, *s.value, s.required);
    if (FAILED(hr)) return hr;
  }

  hr = ReadListElement(ispElement, "partClasses", "partClassName", "name", m_PartClassNames);
  if (FAILED(hr)) return hr;
  hr = ReadListElement(ispElement, "partClasses", "partClassName", "canHaveSubParts", m_PartClassCanHaveSubParts);
  if (FAILED(hr)) return hr;
  hr = ReadListElement(ispElement, "updateCatiaUserDefinedProperties", "userDefinedProperty", "catiaInfo",
                       m_UdpCatiaInfos);
  if (FAILED(hr)) return hr;
  hr = ReadListElement(ispElement, "updateCatiaUserDefinedProperties", "userDefinedProperty",
                       "propertyDisplayName", m_UdpDisplayNames);
  if (FAILED(hr)) return hr;
  return S_OK;
}

HRESULT QKTSchema::ReadDefinitions(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSchema::ReadDefinitions", 0);
  // Data sources first: the definitions read after them resolve data-source names at once.
  HRESULT hr = ReadRecurring(ispElement, "dateFormat", &m_ListOfDateFormats, NULL, QKTSchemaDateFormat::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "dataSource", &m_ListOfDataSources, m_DataSourceTable.get(),
                     QKTSchemaDataSource::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "qktDataSource", &m_ListOfDataSources, m_DataSourceTable.get(),
                     QKTSchemaDataSource::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "pdmTree", &m_ListOfPdmTrees, NULL, QKTPdmTree::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "dynamicAction", &m_ListOfDynamicActions, NULL, QKTSchemaDynamicAction::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadSetting(ispElement, "templateCatiaFilePath", "value", m_usTemplateCatiaFilePath, 0);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "object", &m_ListOfObjects, NULL, QKTSchemaObject::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "relation", &m_ListOfRelations, NULL, QKTSchemaRelation::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "attribute", &m_ListOfAttributes, m_AttributeTable.get(),
                     QKTSchemaAttribute::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "qktAttribute", &m_ListOfQktAttributes, NULL, QKTSchemaAttribute::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(ispElement, "form", &m_ListOfForms, NULL, QKTSchemaForm::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadSingle(ispElement, "boundingBoxAttributes", m_pBoundingBoxAttributes,
                  QKTBoundingBoxAttributes::CreateObject);
  if (FAILED(hr)) return hr;
  QKT_RETURN_OK;
}
