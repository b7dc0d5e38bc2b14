// Reading one "QKTSchema" element of the configuration schema file.
#include "CATIDOMElement.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMsgCatalog.h"
#include "QKTBoundingBoxAttributes.h"
#include "QKTCatiaNodeBehaviorDefinitions.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTDocIdentity.h"
#include "QKTFileUtil.h"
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

// The tags of the settings, read from the direct children of the schema element.
const std::vector<const char*> kSettingTags = {
    "xmap", "soapTargetUrl", "addTempPrefix", "externalExec", "externalSoapClientCallPathEnvVar",
    "externalFileClientCallPathEnvVar", "maxExpansionLevel", "setReadOnly", "neverReloadCatiaDocAfterUpdate",
    "showDisplayStringInQueryListView", "maximumDescriptionAttributeLength", "showDataSourceNlsValues",
    "removeToolbarIcons", "queryDialogActions", "keyAttribute", "classAttribute", "relationAttribute",
    "relationshipAttribute", "leftRelationshipAttribute", "rightRelationshipAttribute", "leftRelationClassAttribute",
    "rightRelationClassAttribute", "extendedRelationClassAttribute", "standardPartUserDefPropAttribute",
    "standardPartFiles", "qktWindowColor", "partClasses", "updateCatiaUserDefinedProperties",
    "templateCatiaFilePath"};

// The tags of the definitions, read at any depth below the schema element.
const std::vector<const char*> kDefinitionTags = {
    "installedLanguages", "sessionSettings", "catiaNodeBehaviorDefinitions", "dateFormat", "dataSource",
    "qktDataSource", "pdmTree", "dynamicAction", "object", "relation", "attribute", "qktAttribute", "form",
    "boundingBoxAttributes"};

// The attribute of the first direct child with the tag (see QKTXmlUtil::GetChildElementAttrValue).
HRESULT ReadChildAttr(const CATIDOMElement_var& ispElement, const QKTSchemaElementsByTag& iChildren, const char* iTag,
                      const char* iAttr, CATUnicodeString& oValue, unsigned char ibRequired) {
  // A tag that was not found gives an empty list, and a null handle then goes to the helper
  // together with ibRequired. The tag and attribute names are passed along, so the helper is told
  // what was looked for even when there is no element to hand over.
  const std::vector<CATIDOMElement_var>& Found = iChildren.Get(iTag);
  return QKTXmlUtil::GetChildElementAttrValue(ispElement, Found.empty() ? CATIDOMElement_var() : Found[0], iTag,
                                              iAttr, &oValue, ibRequired);
}

// The checked form of ReadChildAttr, for settings whose failure ends the read. The exchange map,
// the web service URL and the two defaulted settings call ReadChildAttr directly instead, because
// they answer a failure with their own message or a fallback value.
HRESULT ReadSetting(const CATIDOMElement_var& ispElement, const QKTSchemaElementsByTag& iChildren, const char* iTag,
                    const char* iAttr, CATUnicodeString& oValue, unsigned char ibRequired) {
  HRESULT hr = ReadChildAttr(ispElement, iChildren, iTag, iAttr, oValue, ibRequired);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetChildElementAttrValue");
  return S_OK;
}

// A list element counts only when exactly one direct child carries its tag.
HRESULT ReadListElement(const QKTSchemaElementsByTag& iChildren, const char* iTag, const char* iItemTag,
                        const char* iAttr, CATListValCATUnicodeString& oList) {
  const std::vector<CATIDOMElement_var>& ListElements = iChildren.Get(iTag);
  // With no element, or with two or more, oList is left as it was and the result is still success.
  // A caller therefore cannot tell a missing list element from a repeated one.
  if (ListElements.size() != 1) return S_OK;
  HRESULT hr = QKTXmlUtil::GetRecurringChildElementAttrValues(ListElements[0], iItemTag, iAttr, &oList);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetRecurringChildElementAttrValues");
  return S_OK;
}

}  // namespace

// Appends the objects of one tag to the list of ioKind and lets the kind adopt just the new
// entries. The count taken beforehand marks where they begin: with 3 entries already present,
// adoption starts at position 4. This matters where two tags feed the same kind, as dataSource and
// qktDataSource do. The factory must create objects of type T, since nothing here checks the
// match.
template <class T>
HRESULT QKTSchema::ReadRecurring(const QKTSchemaElementsByTag& iElements, const char* iTag, Kind<T>& ioKind,
                                 CATHashTabQKTHashTableAttribute* ipTable, QKTSchemaElementFactory iFactory) {
  int before = ioKind.m_List.Size();
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(iElements, iTag, &ioKind.m_List, ipTable, iFactory);
  // Adoption comes before the result is checked. Elements are appended one by one, so if the third
  // one fails the first two are already in the list and have to be adopted as well before the
  // method returns.
  ioKind.AdoptFrom(before + 1);
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseRecurringElement");
  return S_OK;
}

// Reads an element that may occur at most once into an owned member. A missing element is a
// success that leaves the member null, so users of the member must test it. The static_cast holds
// only as long as iFactory creates a T, so tag, member and factory have to be changed together.
template <class T>
HRESULT QKTSchema::ReadSingle(const CATIDOMElement_var& ispElement, const QKTSchemaElementsByTag& iElements,
                              const char* iTag, std::unique_ptr<T>& oMember, QKTSchemaElementFactory iFactory) {
  QKTSchemaElementBase* pElement = NULL;
  HRESULT hr = QKTSchemaXmlUtil::ParseElement(ispElement, iElements, iTag, &pElement, iFactory);
  // ParseElement hands back null for a missing, repeated or failed element, so the reset is valid
  // before the check. What the member held earlier is destroyed in every case.
  oMember.reset(static_cast<T*>(pElement));
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseElement");
  return S_OK;
}

// Reads in a fixed order: identity, display name, the two element collections, languages,
// settings, definitions. Each step returns at the first failure, and the later steps are then not
// run. Both collections are local, so the element handles they hold are dropped when the read
// ends.
HRESULT QKTSchema::InitFromElement(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSchema::InitFromElement", 0);
  // Emptying comes before the null check, so a call with a null element does not leave the values
  // of an earlier read behind.
  Empty();
  QKT_CHECK_VAR(ispElement);

  // Identity; from here on lookups through the current schema reach this element.
  HRESULT hr = QKTGetSchemaElementAttribute(ispElement, "system", &m_Settings.m_usSystem);
  QKT_CHECK_HR(hr, "GetAttribute system");
  // System and customization must not be empty: both are passed on as global settings and both
  // become part of the catalog name built below.
  QKT_ASSERT(m_Settings.m_usSystem != "");
  hr = QKTGetSchemaElementAttribute(ispElement, "customization", &m_Settings.m_usCustomization);
  QKT_CHECK_HR(hr, "GetAttribute customization");
  QKT_ASSERT(m_Settings.m_usCustomization != "");
  QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmSystem(m_Settings.m_usSystem), "QKTGlobVarsUtil::SetPdmSystem");
  QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmCustomization(m_Settings.m_usCustomization),
               "QKTGlobVarsUtil::SetPdmCustomization");
  // Done before any nested element is read, because definitions resolve names while they are being
  // read and need this schema to be the current one by then.
  hr = QKTSchemaUtil::SetCurrentlyParsedSchemaPtr(this);
  QKT_CHECK_HR(hr, "QKTSchemaUtil::SetCurrentlyParsedSchemaPtr");

  CATUnicodeString usDisplayName;
  hr = QKTGetSchemaElementAttribute(ispElement, "displayName", &usDisplayName);
  QKT_CHECK_HR(hr, "GetAttribute displayName");
  QKT_ASSERT(usDisplayName != "");
  // The catalog name is put together from the identity: system "A" with customization "B" gives
  // "QKTSchemaDisplayNames_A_B". The displayName attribute is a key into that catalog and not the
  // text shown, so each such pair needs its own catalog with that key.
  m_Settings.m_usSchemaNlsCatalogName = "QKTSchemaDisplayNames_" + m_Settings.m_usSystem + "_"
      + m_Settings.m_usCustomization;
  m_Settings.m_usSystemDisplayName = CATMsgCatalog::BuildMessage(m_Settings.m_usSchemaNlsCatalogName.ConvertToChar(),
                                                      usDisplayName.ConvertToChar(), NULL, 0, "");
  hr = QKTGetSchemaElementAttribute(ispElement, "visibleLength", &m_Settings.m_usSystemVisibleLength);
  QKT_CHECK_HR(hr, "GetAttribute visibleLength");
  hr = QKTGetSchemaElementAttribute(ispElement, "allowedLength", &m_Settings.m_usSystemAllowedLength);
  QKT_CHECK_HR(hr, "GetAttribute allowedLength");

  // What the schema reads, found in two walks: the settings among the direct children, the
  // definitions at any depth (in document order, as each kind is read).
  QKTSchemaElementsByTag Children, Descendants;
  // Later steps see only what these two walks gathered. A new setting or definition must have its
  // tag added to kSettingTags or kDefinitionTags as well, otherwise its lookup finds nothing and
  // it is treated as absent.
  hr = Children.Collect(ispElement, kSettingTags, 1);
  if (FAILED(hr)) return hr;
  // The value 0 lifts the limit to direct children, so an "attribute" nested inside an "object" is
  // gathered too, while an "xmap" at that depth is not seen by the walk above.
  hr = Descendants.Collect(ispElement, kDefinitionTags, 0);
  if (FAILED(hr)) return hr;

  hr = ReadSingle(ispElement, Descendants, "installedLanguages", m_Definitions.m_pInstalledLanguages,
                  QKTSchemaLanguages::CreateObject);
  if (FAILED(hr)) return hr;

  hr = ReadSettings(ispElement, Children, Descendants);
  if (FAILED(hr)) return hr;
  return ReadDefinitions(ispElement, Children, Descendants);
}

// Fills m_Settings in three ways: values where the environment comes before the schema file, plain
// values driven by small tables, and lists. The table rows hold pointers into m_Settings, so the
// loops write straight to the members. Two owned definitions are read along the way as well.
HRESULT QKTSchema::ReadSettings(const CATIDOMElement_var& ispElement, const QKTSchemaElementsByTag& iChildren,
                                const QKTSchemaElementsByTag& iDescendants) {
  QKTDebugUtil debug("QKTSchema::ReadSettings", 0);
  // Exchange map: the environment wins when set and not empty.
  HRESULT hrEnv = QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_XMAP", &m_Settings.m_usExMapPath);
  QKT_CHECK_HR(hrEnv, "QKTEnvVarUtil::GetOptionalEnvVarValue");
  if (!m_Settings.m_usExMapPath.IsNull()) {
    QKT_TRACE("Exchange map set from environment: " + m_Settings.m_usExMapPath);
  } else {
    // The schema file is the second source and is asked for the value as a required one. If that
    // fails too, the error returned names the environment variable, not the xmap element.
    HRESULT hr = ReadChildAttr(ispElement, iChildren, "xmap", "value", m_Settings.m_usExMapPath, 1);
    if (FAILED(hr)) {
      QKT_TRACE("Error: Environment variable \"QKT_XMAP\" is not defined.");
      QKT_RETURN_ERROR(QKTMessageUtil::EnvVarNotDefinedWarning("QKT_XMAP"));
    }
    QKT_TRACE("Exchange map set from schema file: " + m_Settings.m_usExMapPath);
  }
  // The checks from here on apply to the path from either source, so a value from the environment
  // is held to the same rules as one from the schema file.
  if (!QKTFileUtil::DirectoryExists(m_Settings.m_usExMapPath)) {
    QKT_TRACE("Error: Exchange map directory does not exist.");
    QKT_RETURN_ERROR(QKTMessageUtil::ExMapDirDoesNotExistWarning(m_Settings.m_usExMapPath));
  }
  // "/" here, "\" from Windows settings.
  if (QKTFileUtil::EndsWithSeparator(m_Settings.m_usExMapPath)) {
    // A path with a trailing separator is refused and not trimmed: "/data/xmap" passes,
    // "/data/xmap/" ends the read. Code that joins names to m_usExMapPath has to add the separator
    // itself.
    QKT_TRACE("Error: Exchange map directory ends with separator.");
    QKT_RETURN_ERROR(QKTMessageUtil::ExMapDirPathEndsWithSeparator(m_Settings.m_usExMapPath));
  }
  // How the folder's file system compares names decides which files are one: not guessed.
  QKT_CHECK_HR(QKTDocIdentity::ProbeExMapCase(m_Settings.m_usExMapPath), "QKTDocIdentity::ProbeExMapCase");

  // Web service URL.
  hrEnv = QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_SOAP_TARGET_URL", &m_Settings.m_usSoapTargetUrl);
  QKT_CHECK_HR(hrEnv, "QKTEnvVarUtil::GetOptionalEnvVarValue");
  if (!m_Settings.m_usSoapTargetUrl.IsNull()) {
    QKT_TRACE("Soap target url set from environment: " + m_Settings.m_usSoapTargetUrl);
    // The schema manager is asked only to decide on a warning. One environment value replaces the
    // URL of each schema that is read while it is set, so a count above 0 is traced, and the read
    // goes on with that value.
    QKTSchemata* pSchemata = NULL;
    CATTry { pSchemata = GlobalSchemaManager.GetSchemataPtr(); }
    // An error thrown by the manager is turned into this method's returned error, so it does not
    // leave the read as an exception.
    CATCatch(CATError, pError) {
      QKT_TRACE("Error: QKTSchema::InitFromElement -> GlobalSchemaManager.GetSchemataPtr failed!");
      QKT_RETURN_ERROR(pError);
    }
    CATEndTry
    if (pSchemata && pSchemata->GetSchemaCount() > 0)
      QKT_TRACE("Warning: QKT_SOAP_TARGET_URL env var used with multi-pdm schema file");
  } else {
    HRESULT hr = ReadChildAttr(ispElement, iChildren, "soapTargetUrl", "value", m_Settings.m_usSoapTargetUrl, 1);
    if (FAILED(hr)) {
      QKT_TRACE("Error: Environment variable \"QKT_SOAP_TARGET_URL\" is not defined.");
      QKT_RETURN_ERROR(QKTMessageUtil::EnvVarNotDefinedWarning("QKT_SOAP_TARGET_URL"));
    }
    QKT_TRACE("Soap target url set from schema file: " + m_Settings.m_usSoapTargetUrl);
  }

  // Prefix of temporary exchange-map folders and the query dialog's external program.
  struct Defaulted {
    const char* envVar;
    const char* tag;
    // Used when neither the environment nor the schema file supplies a value.
    const char* fallback;
    CATUnicodeString* value;
  };
  const Defaulted defaulted[] = {{"QKT_ADDTEMP_PREFIX", "addTempPrefix", "TMP", &m_Settings.m_usAddTempPrefix},
                                 {"QKT_EXTERNAL_EXEC", "externalExec", "QKTExternal", &m_Settings.m_usExternalExec}};
  // Three sources are tried in turn. With QKT_EXTERNAL_EXEC unset and no externalExec element, the
  // value becomes "QKTExternal". A failed read from the schema file and an empty value both end in
  // the fallback, so only a failing environment lookup can stop the schema read here.
  for (const Defaulted& d : defaulted) {
    QKT_CHECK_HR(QKTEnvVarUtil::GetOptionalEnvVarValue(d.envVar, d.value), "QKTEnvVarUtil::GetOptionalEnvVarValue");
    if (!d.value->IsNull()) continue;
    HRESULT hr = ReadChildAttr(ispElement, iChildren, d.tag, "value", *d.value, 0);
    if (FAILED(hr) || d.value->IsNull()) *d.value = d.fallback;
  }

  struct Setting {
    const char* tag;
    const char* attr;
    // Points at the member of m_Settings that receives the value, so a row must not outlive this
    // schema object.
    CATUnicodeString* value;
    // Passed on as ibRequired: 1 marks a value the schema must supply, 0 one that may be left out.
    unsigned char required;
  };
  // Only externalFileClientCallPathEnvVar is required in this table. The values stay text:
  // maxExpansionLevel and maximumDescriptionAttributeLength are neither converted nor
  // range-checked here, so whoever uses them has to cope with empty or non-numeric text.
  const Setting clientSettings[] = {
      {"externalSoapClientCallPathEnvVar", "value", &m_Settings.m_usExtSoapClientCallPathEnvVar, 0},
      {"externalFileClientCallPathEnvVar", "value", &m_Settings.m_usExtFileClientCallPathEnvVar, 1},
      {"maxExpansionLevel", "value", &m_Settings.m_usMaxExpansionLevel, 0},
      {"setReadOnly", "value", &m_Settings.m_usSetReadOnly, 0},
      {"neverReloadCatiaDocAfterUpdate", "value", &m_Settings.m_usNeverReloadCatiaDocAfterUpdate, 0},
      {"showDisplayStringInQueryListView", "value", &m_Settings.m_usShowDisplayStringInQueryListView, 0},
      {"maximumDescriptionAttributeLength", "value", &m_Settings.m_usMaxDescAttrLength, 0},
      {"showDataSourceNlsValues", "value", &m_Settings.m_usShowDataSourceNlsValues, 0}};
  for (const Setting& s : clientSettings) {
    // The first failing row ends the whole schema read, and the rows after it are not tried.
    HRESULT hr = ReadSetting(ispElement, iChildren, s.tag, s.attr, *s.value, s.required);
    if (FAILED(hr)) return hr;
  }

  HRESULT hr = ReadListElement(iChildren, "removeToolbarIcons", "icon", "name", m_Settings.m_ToolbarIconsToRemove);
  if (FAILED(hr)) return hr;
  hr = ReadListElement(iChildren, "queryDialogActions", "action", "name", m_Settings.m_QueryDialogActionsToAdd);
  if (FAILED(hr)) return hr;

  // The first eight names are required; the last two, extendedRelationClassAttribute and
  // standardPartUserDefPropAttribute, may be missing.
  const Setting attributeNames[] = {
      {"keyAttribute", "name", &m_Settings.m_usKeyAttr, 1},
      {"classAttribute", "name", &m_Settings.m_usClassAttr, 1},
      {"relationAttribute", "name", &m_Settings.m_usRelationAttr, 1},
      {"relationshipAttribute", "name", &m_Settings.m_usRelationshipAttr, 1},
      {"leftRelationshipAttribute", "name", &m_Settings.m_usLeftRelationshipAttr, 1},
      {"rightRelationshipAttribute", "name", &m_Settings.m_usRightRelationshipAttr, 1},
      {"leftRelationClassAttribute", "name", &m_Settings.m_usLeftRelationClassAttribute, 1},
      {"rightRelationClassAttribute", "name", &m_Settings.m_usRightRelationClassAttribute, 1},
      {"extendedRelationClassAttribute", "name", &m_Settings.m_usExtendedRelationClassAttribute, 0},
      {"standardPartUserDefPropAttribute", "name", &m_Settings.m_usStandardPartUserDefPropAttribute, 0}};
  for (const Setting& s : attributeNames) {
    hr = ReadSetting(ispElement, iChildren, s.tag, s.attr, *s.value, s.required);
    if (FAILED(hr)) return hr;
  }

  // Standard-part files: a failed read leaves the setting empty.
  if (FAILED(ReadSetting(ispElement, iChildren, "standardPartFiles", "download",
      m_Settings.m_usDownloadStandardPartFiles, 0)))
    m_Settings.m_usDownloadStandardPartFiles = "";
  // The two attributes fall back separately: a failed localDir leaves the download value read just
  // before in place, and neither failure stops the schema read.
  if (FAILED(ReadSetting(ispElement, iChildren, "standardPartFiles", "localDir",
      m_Settings.m_usLocalStandardPartFileDir, 0)))
    m_Settings.m_usLocalStandardPartFileDir = "";

  // These two elements come from iDescendants, since their tags are listed among the definitions.
  // They may sit at any depth, may be missing, and fail the read when they occur more than once.
  hr = ReadSingle(ispElement, iDescendants, "sessionSettings", m_Definitions.m_pSessionSettings,
      QKTSessionSettings::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadSingle(ispElement, iDescendants, "catiaNodeBehaviorDefinitions",
      m_Definitions.m_pCatiaNodeBehaviorDefinitions,
                  QKTCatiaNodeBehaviorDefinitions::CreateObject);
  if (FAILED(hr)) return hr;

  // All three components come from the same first qktWindowColor element and are required, so a
  // colour with only red and green given ends the read.
  const Setting colour[] = {{"qktWindowColor", "red", &m_Settings.m_usQktWindowColorRed, 1},
                            {"qktWindowColor", "green", &m_Settings.m_usQktWindowColorGreen, 1},
                            {"qktWindowColor", "blue", &m_Settings.m_usQktWindowColorBlue, 1}};
  for (const Setting& s : colour) {
    hr = ReadSetting(ispElement, iChildren, s.tag, s.attr, *s.value, s.required);
    if (FAILED(hr)) return hr;
  }

  // Names and flags come from the same partClassName items in two passes, one attribute each. Code
  // that pairs the two lists by position relies on both passes giving one value per item, so they
  // should keep the same element and item tags.
  hr = ReadListElement(iChildren, "partClasses", "partClassName", "name", m_Settings.m_PartClassNames);
  if (FAILED(hr)) return hr;
  hr = ReadListElement(iChildren, "partClasses", "partClassName", "canHaveSubParts",
      m_Settings.m_PartClassCanHaveSubParts);
  if (FAILED(hr)) return hr;
  // The same two-pass pattern as for the part classes: catiaInfo and propertyDisplayName of each
  // userDefinedProperty go to two separate lists.
  hr = ReadListElement(iChildren, "updateCatiaUserDefinedProperties", "userDefinedProperty", "catiaInfo",
                       m_Settings.m_UdpCatiaInfos);
  if (FAILED(hr)) return hr;
  hr = ReadListElement(iChildren, "updateCatiaUserDefinedProperties", "userDefinedProperty",
                       "propertyDisplayName", m_Settings.m_UdpDisplayNames);
  if (FAILED(hr)) return hr;
  return S_OK;
}

// Reads the definitions kind by kind, not in overall document order; within one tag the collected
// order is kept. Only data sources and attributes are also entered in a table by name. A kind that
// looks up another while being read must come after it here.
HRESULT QKTSchema::ReadDefinitions(const CATIDOMElement_var& ispElement, const QKTSchemaElementsByTag& iChildren,
                                   const QKTSchemaElementsByTag& iDescendants) {
  QKTDebugUtil debug("QKTSchema::ReadDefinitions", 0);
  // Data sources first: the definitions read after them resolve data-source names at once.
  HRESULT hr = ReadRecurring(iDescendants, "dateFormat", m_Definitions.m_DateFormats, NULL,
      QKTSchemaDateFormat::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(iDescendants, "dataSource", m_Definitions.m_DataSources, m_Definitions.m_DataSourceTable.get(),
                     QKTSchemaDataSource::CreateObject);
  if (FAILED(hr)) return hr;
  // Goes to the same list and table as dataSource, so both tags share one set of names. With 4
  // dataSource elements read before, these start at position 5, wherever they stand in the
  // document.
  hr = ReadRecurring(iDescendants, "qktDataSource", m_Definitions.m_DataSources, m_Definitions.m_DataSourceTable.get(),
                     QKTSchemaDataSource::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(iDescendants, "pdmTree", m_Definitions.m_PdmTrees, NULL, QKTPdmTree::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(iDescendants, "dynamicAction", m_Definitions.m_DynamicActions, NULL,
      QKTSchemaDynamicAction::CreateObject);
  if (FAILED(hr)) return hr;
  // This one is a setting, not a definition, which is why it is taken from the direct children. It
  // may be missing.
  hr = ReadSetting(ispElement, iChildren, "templateCatiaFilePath", "value", m_Settings.m_usTemplateCatiaFilePath, 0);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(iDescendants, "object", m_Definitions.m_Objects, NULL, QKTSchemaObject::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(iDescendants, "relation", m_Definitions.m_Relations, NULL, QKTSchemaRelation::CreateObject);
  if (FAILED(hr)) return hr;
  // Takes in attribute elements at any depth, including those nested inside other definitions, and
  // enters each in the table under its name.
  hr = ReadRecurring(iDescendants, "attribute", m_Definitions.m_Attributes, m_Definitions.m_AttributeTable.get(),
                     QKTSchemaAttribute::CreateObject);
  if (FAILED(hr)) return hr;
  // Uses the same class as attribute but its own list and no table, so a lookup in
  // m_AttributeTable does not find these.
  hr = ReadRecurring(iDescendants, "qktAttribute", m_Definitions.m_QktAttributes, NULL,
      QKTSchemaAttribute::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadRecurring(iDescendants, "form", m_Definitions.m_Forms, NULL, QKTSchemaForm::CreateObject);
  if (FAILED(hr)) return hr;
  hr = ReadSingle(ispElement, iDescendants, "boundingBoxAttributes", m_Definitions.m_pBoundingBoxAttributes,
                  QKTBoundingBoxAttributes::CreateObject);
  if (FAILED(hr)) return hr;
  QKT_RETURN_OK;
}
