// The static facade over the current schema.
#include "QKTSchemaUtil.h"

#include "CATMsgCatalog.h"
#include "QKTBaseConstants.h"
#include "QKTBoundingBoxAttributes.h"
#include "QKTContextAction.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTPasswordEncryption.h"
#include "QKTQueryMode.h"
#include "QKTRelationDisplayMode.h"
#include "QKTSchema.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSessionSettings.h"

// The result of the latest GetCurrentSchemaPtr call. It is no cache: that method clears it and
// looks the schema up again each time, so a change of PDM system takes effect at the next call.
// Until the first call it is NULL.
QKTSchema* QKTSchemaUtil::s_pCurrentSchema = NULL;

namespace {

// The schemata of the manager; a thrown host error becomes the failure of the call.
HRESULT GetSchemata(QKTSchemata** oppSchemata) {
  *oppSchemata = NULL;
  // The manager may throw a CATError while it delivers the schemata. Catching it here lets the
  // callers work with return codes alone; the output was set to NULL before, so it holds no stale
  // pointer after a throw.
  CATTry { *oppSchemata = GlobalSchemaManager.GetSchemataPtr(); }
  CATCatch(CATError, pError) { QKT_RETURN_ERROR(pError); }
  CATEndTry
  QKTSchemata* pSchemata = *oppSchemata;
  // Covers the case that the manager returns without a throw but has no schemata to give.
  QKT_ASSERT(pSchemata != NULL);
  return S_OK;
}

// The session settings of the current schema. A missing current schema fails with its error; a
// schema without session settings gives the plain failure of GetSessionSettingsPtr, which each
// caller reports in its own way.
HRESULT GetCurrentSessionSettings(QKTSessionSettings** ppSessionSettings) {
  QKTSchema* pSchema = NULL;
  HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
  QKT_CHECK_HR(hr, "GetCurrentSchemaPtr");
  // Returned as it is, without an error report, so that GetQueryMode can pass the failure on
  // silently while GetRelationDisplayMode and GetPasswordEncryption report it.
  return pSchema->GetSessionSettingsPtr(ppSessionSettings);
}

// The file types that stand beside the schema classes as node types. They have no schema node, so
// the icon and text lookups must test for them before they ask the schema.
bool IsCatiaFileType(const CATUnicodeString& iusType) {
  return iusType == usCATPRODUCT || iusType == usCATPART || iusType == usCGR || iusType == usV4MODEL ||
         iusType == usDVZARCHIVE;
}

}  // namespace

// The step every member starts with once its arguments are checked: the current schema, asked
// anew at each call; a failure (no schema file, no schema of the PDM system) is passed on.
#define QKT_GET_CURRENT_SCHEMA(pSchema)                                        \
  QKTSchema* pSchema = NULL;                                                   \
  do {                                                                         \
    const HRESULT qktSchemaRC_ = GetCurrentSchemaPtr(&pSchema);                \
    QKT_CHECK_HR(qktSchemaRC_, "GetCurrentSchemaPtr");                         \
  } while (0)

// The getter pattern of the values the current schema holds: trace scope, out-parameter check,
// current schema, copy.
#define QKT_SCHEMA_SETTING_GETTER(Member, Type, Param, Getter)                 \
  HRESULT QKTSchemaUtil::Member(Type* Param) {                                 \
    QKTDebugUtil debug("QKTSchemaUtil::" #Member, 0);                          \
    QKT_ASSERT(Param != NULL);                                                 \
    QKT_GET_CURRENT_SCHEMA(pSchema);                                           \
    *Param = pSchema->Getter();                                                \
    QKT_RETURN_OK;                                                             \
  }

// ---- Current schema and catalog texts ---------------------------------------------------------

HRESULT QKTSchemaUtil::GetCurrentSchemaPtr(QKTSchema** ppSchema) {
  // Looks in two places: first the schema of the current PDM system, then the one being parsed.
  // The output is written only on success. Nearly all other members come through here, so this
  // decides what they see while a schema is still loading.
  QKTDebugUtil debug("QKTSchemaUtil::GetCurrentSchemaPtr", 0);
  QKT_ASSERT(ppSchema != NULL);
  QKTSchemata* pSchemata = NULL;
  HRESULT hr = GetSchemata(&pSchemata);
  if (FAILED(hr)) return hr;

  // Without this reset a failed lookup could leave the schema of an earlier call in place, and the
  // test below would take it for a find.
  s_pCurrentSchema = NULL;
  (void)pSchemata->GetCurrentSchemaPtr(&s_pCurrentSchema);  // no schema of that system: null, tried next
  // Lets the members of this class be called while a schema is still being read, provided it was
  // registered through SetCurrentlyParsedSchemaPtr.
  if (s_pCurrentSchema == NULL) {
    hr = pSchemata->GetCurrentlyParsedSchemaPtr(&s_pCurrentSchema);
    // This check only traces. A failure falls through to the null test below, which reports the
    // reason the schemata recorded.
    QKT_CHECK_HR_TRACE(hr, "pSchemata->GetCurrentlyParsedSchemaPtr");
  }
  if (s_pCurrentSchema == NULL) {
    QKT_TRACE("QKTSchemaUtil::GetCurrentSchemaPtr -> s_pCurrentSchema == NULL !");
    // The error carries the initialization text of the schemata, so the user learns why no schema
    // is there and not just that it is missing.
    QKT_RETURN_ERROR(QKTMessageUtil::SchemaInitError(pSchemata->GetSchemaInitErrorString()));
  }
  *ppSchema = s_pCurrentSchema;
  QKT_RETURN_OK;
}

// Registers the schema that is being parsed, under the current system and customization, so that
// GetCurrentSchemaPtr can fall back on it.
HRESULT QKTSchemaUtil::SetCurrentlyParsedSchemaPtr(QKTSchema* ipSchema) {
  QKTDebugUtil debug("QKTSchemaUtil::SetCurrentlyParsedSchemaPtr", 0);
  CATUnicodeString usSystem, usCustomization;
  // System and customization come from the global variables because GetSystem and GetCustomization
  // of this class need a current schema, which may not exist yet at this point.
  HRESULT hr = QKTGlobVarsUtil::GetPdmSystem(&usSystem);
  QKT_CHECK_HR(hr, "QKTGlobVarsUtil::GetPdmSystem");
  hr = QKTGlobVarsUtil::GetPdmCustomization(&usCustomization);
  QKT_CHECK_HR(hr, "QKTGlobVarsUtil::GetPdmCustomization");
  QKTSchemata* pSchemata = NULL;
  hr = GetSchemata(&pSchemata);
  if (FAILED(hr)) return hr;
  hr = pSchemata->SetCurrentlyParsedSchemaPtr(usSystem, usCustomization, ipSchema);
  QKT_CHECK_HR(hr, "pSchemata->SetCurrentlyParsedSchemaPtr");
  QKT_RETURN_OK;
}

// Gives the message catalog in which the display names of the current schema are looked up;
// GetCurrentSchemaNlsString builds on it.
HRESULT QKTSchemaUtil::GetCurrentSchemaCatalogName(CATUnicodeString* pusCatalogName) {
  QKTDebugUtil debug("QKTSchemaUtil::GetCurrentSchemaCatalogName", 0);
  QKT_ASSERT(pusCatalogName != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  *pusCatalogName = pSchema->GetSchemaNlsCatalogName();
  QKT_RETURN_OK;
}

// Translates a display name key into the text of the session language. There is no return code: an
// empty key, a missing schema and a key without text all give an empty string and a trace, so
// callers that need a text must test for it.
CATUnicodeString QKTSchemaUtil::GetCurrentSchemaNlsString(const CATUnicodeString& usInternalDisplayNameString) {
  QKTDebugUtil debug("QKTSchemaUtil::GetCurrentSchemaNlsString", 0);
  if (usInternalDisplayNameString.IsNull()) {
    QKT_TRACE("QKTSchemaUtil::GetCurrentSchemaNlsString -> usInternalDisplayNameString ==  !");
    return CATUnicodeString();
  }
  CATUnicodeString usCatalogName;
  if (FAILED(GetCurrentSchemaCatalogName(&usCatalogName))) {
    QKT_TRACE("QKTSchemaUtil::GetCurrentSchemaNlsString -> GetCurrentSchemaCatalogName !");
    return CATUnicodeString();
  }
  // The last argument is the text for a key that is not in the catalog. Being empty, it makes a
  // missing entry recognizable by the test below.
  CATUnicodeString usNlsStringToReturn = CATMsgCatalog::BuildMessage(
      usCatalogName.ConvertToChar(), usInternalDisplayNameString.ConvertToChar(), NULL, 0, "");
  if (usNlsStringToReturn.IsNull())
    QKT_TRACE("QKTSchemaUtil::GetCurrentSchemaNlsString -> '" + usInternalDisplayNameString +
              "' -> usNlsStringToReturn == \"\"");
  return usNlsStringToReturn;
}

// ---- Class display names and node types ------------------------------------------------------

HRESULT QKTSchemaUtil::GetNlsClassName(const QKTSchemaNode* pSchemaNode, CATUnicodeString* pusNlsClassName) {
  // The overload the other three end in: a class name, PDM node or rep node is first resolved to
  // its schema node. A display name without a catalog text still succeeds and gives an empty name.
  QKTDebugUtil debug("QKTSchemaUtil::GetNlsClassName", 0);
  QKT_ASSERT(pSchemaNode != NULL);
  QKT_ASSERT(pusNlsClassName != NULL);
  *pusNlsClassName = GetCurrentSchemaNlsString(pSchemaNode->GetDisplayName());
  QKT_RETURN_OK;
}

// Resolves the class name in the current schema, then translates the display name of the node
// found. An unknown class is a failure here; use PdmClassIsDefined to ask without one.
HRESULT QKTSchemaUtil::GetNlsClassName(const CATUnicodeString& usClassName, CATUnicodeString* pusNlsClassName) {
  QKTDebugUtil debug("QKTSchemaUtil::GetNlsClassName", 0);
  QKT_ASSERT(pusNlsClassName != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  QKTSchemaNode* pSchemaNode = NULL;
  HRESULT hr = pSchema->GetNodePtr(usClassName, &pSchemaNode);
  if (FAILED(hr)) {
    // Traced before the check below leaves the method, because system, customization and class
    // together tell which schema lacks the class.
    QKT_TRACE("QKTSchemaUtil::GetNlsClassName (" + pSchema->GetSystem() + ")/(" + pSchema->GetCustomization() +
              ")/(" + usClassName + ") -> pSchema->GetNodePtr !");
    QKT_CHECK_HR(hr, "pSchema->GetNodePtr");
  }
  hr = GetNlsClassName(pSchemaNode, pusNlsClassName);
  QKT_CHECK_HR(hr, "GetNlsClassName");
  QKT_RETURN_OK;
}

// The node supplies its own schema node, so no lookup by class name is needed; the text still
// comes from the catalog of the current schema.
HRESULT QKTSchemaUtil::GetNlsClassName(const QKTIPdmNode_var& spIPdmNode, CATUnicodeString* pusNlsClassName) {
  QKTDebugUtil debug("QKTSchemaUtil::GetNlsClassName", 0);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pusNlsClassName != NULL);
  QKTSchemaNode* pSchemaNode = NULL;
  HRESULT hr = spIPdmNode->GetSchemaNodePtr(&pSchemaNode);
  QKT_CHECK_HR(hr, "spIPdmNode->GetSchemaNodePtr");
  hr = GetNlsClassName(pSchemaNode, pusNlsClassName);
  QKT_CHECK_HR(hr, "GetNlsClassName");
  QKT_RETURN_OK;
}

// Goes one step further back: from the rep node to its PDM node, and from there through the PDM
// node overload.
HRESULT QKTSchemaUtil::GetNlsClassName(const QKTIRepNode_var& spIRepNode, CATUnicodeString* pusNlsClassName) {
  QKTDebugUtil debug("QKTSchemaUtil::GetNlsClassName", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(pusNlsClassName != NULL);
  QKTIPdmNode_var spIPdmNode;
  HRESULT hr = spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL);
  QKT_CHECK_HR(hr, "spIRepNode->GetPdmNode");
  hr = GetNlsClassName(spIPdmNode, pusNlsClassName);
  QKT_CHECK_HR(hr, "GetNlsClassName");
  QKT_RETURN_OK;
}

HRESULT QKTSchemaUtil::GetPdmNodeTypeIconString(const CATUnicodeString& usInternalClassName,
                                                CATUnicodeString* pusCorrespondingIconString) {
  QKTDebugUtil debug("QKTSchemaUtil::GetPdmNodeTypeIconString", 0);
  QKT_ASSERT(usInternalClassName != "");
  QKT_ASSERT(pusCorrespondingIconString != NULL);
  // For a file type its own name serves as icon name. The test comes first, so file types get
  // their icon even when there is no current schema.
  if (IsCatiaFileType(usInternalClassName)) {
    *pusCorrespondingIconString = usInternalClassName;
  } else {
    QKT_GET_CURRENT_SCHEMA(pSchema);
    QKTSchemaNode* pSchemaNode = NULL;
    HRESULT hr = pSchema->GetNodePtr(usInternalClassName, &pSchemaNode);
    QKT_CHECK_HR(hr, "pSchema->GetNodePtr");
    *pusCorrespondingIconString = pSchemaNode->GetIcon();
  }
  // A schema class may be found and still name no icon; an empty result is stopped here and not
  // handed to the caller as an icon.
  QKT_ASSERT((*pusCorrespondingIconString) != "");
  QKT_RETURN_OK;
}

HRESULT QKTSchemaUtil::GetPdmNodeTypeNlsString(const unsigned char& bActive,
    const CATUnicodeString& usInternalClassName,
                                               CATUnicodeString* pusCorrespondingNlsString, unsigned char bAddBomNote) {
  // Builds the text of a node type, on request with a note in brackets whether its class is one of
  // the part classes. With a class text "Part", a note text "BOM" and bActive set, the result is
  // "Part (BOM) *".
  QKTDebugUtil debug("QKTSchemaUtil::GetPdmNodeTypeNlsString", 0);
  QKT_ASSERT(pusCorrespondingNlsString != NULL);
  CATUnicodeString usNlsString;
  if (IsCatiaFileType(usInternalClassName)) {
    // A file type T gets the catalog key "NLS_T"; a schema class brings its own key as display
    // name.
    usNlsString = "NLS_" + usInternalClassName;
  } else {
    QKT_GET_CURRENT_SCHEMA(pSchema);
    QKTSchemaNode* pSchemaNode = NULL;
    HRESULT hr = pSchema->GetNodePtr(usInternalClassName, &pSchemaNode);
    QKT_CHECK_HR(hr, "pSchema->GetNodePtr");
    usNlsString = pSchemaNode->GetDisplayName();
  }
  QKT_ASSERT(usNlsString != "");
  // Both kinds of key are looked up in the catalog of the current schema, so file types need a
  // schema here, unlike in GetPdmNodeTypeIconString. A missing text does not fail the call; the
  // note is then added to an empty string.
  CATUnicodeString usText = GetCurrentSchemaNlsString(usNlsString);
  if (bAddBomNote) {
    CATListValCATUnicodeString partClassNames;
    HRESULT hr = GetPartClassNames(&partClassNames);
    QKT_CHECK_HR(hr, "GetPartClassNames");
    // Locate gives the position counted from 1, or 0 when the class is not in the list, so it can
    // serve as the condition.
    const char* key = partClassNames.Locate(usInternalClassName) ? "QKTPsnSnu.BomType" : "QKTPsnSnu.NonBomType";
    usText += " (" + CATMsgCatalog::BuildMessage("QKTSubMenu", key, NULL, 0, "") + ")";
    // The star belongs to the note: without bAddBomNote an active type looks the same as an
    // inactive one.
    if (bActive) usText += " *";
  }
  *pusCorrespondingNlsString = usText;
  QKT_RETURN_OK;
}

// Builds the ID of the command header for a node type. System "Aras", customization "C", class
// "Part" and an active type give "QKTPdmNodeType_Aras_C_Part_Active". System and customization are
// part of it so that equal class names of different schemata get different headers.
HRESULT QKTSchemaUtil::GetPdmNodeTypeCommandHeaderIdString(const unsigned char& bActive,
                                                           const CATUnicodeString& usInternalClassName,
                                                           CATUnicodeString* pusCorrespondingCommandHeaderIdString) {
  QKTDebugUtil debug("QKTSchemaUtil::GetPdmNodeTypeCommandHeaderIdString", 0);
  QKT_ASSERT(pusCorrespondingCommandHeaderIdString != NULL);
  CATUnicodeString usSystem, usCustomization;
  HRESULT hr = GetSystem(&usSystem);
  QKT_CHECK_HR(hr, "GetSystem");
  hr = GetCustomization(&usCustomization);
  QKT_CHECK_HR(hr, "GetCustomization");
  *pusCorrespondingCommandHeaderIdString = "QKTPdmNodeType_" + usSystem + "_" + usCustomization + "_" +
                                           usInternalClassName + (bActive ? "_Active" : "_NotActive");
  QKT_RETURN_OK;
}

// ---- Settings ---------------------------------------------------------------------------------

QKT_SCHEMA_SETTING_GETTER(GetSystem, CATUnicodeString, pusSystem, GetSystem)
QKT_SCHEMA_SETTING_GETTER(GetCustomization, CATUnicodeString, pusCustomization, GetCustomization)
QKT_SCHEMA_SETTING_GETTER(GetSystemDisplayName, CATUnicodeString, pusSystemDisplayName, GetSystemDisplayName)
QKT_SCHEMA_SETTING_GETTER(GetExMapPath, CATUnicodeString, pusExMapPath, GetExMapPath)
QKT_SCHEMA_SETTING_GETTER(GetSoapTargetUrl, CATUnicodeString, pusSoapTargetUrl, GetSoapTargetUrl)
QKT_SCHEMA_SETTING_GETTER(GetAddTempPrefix, CATUnicodeString, pusAddTempPrefix, GetAddTempPrefix)
QKT_SCHEMA_SETTING_GETTER(GetExternalExec, CATUnicodeString, pusExternalExec, GetExternalExec)
QKT_SCHEMA_SETTING_GETTER(GetExtSoapClientCallPathEnvVar, CATUnicodeString, pusSoapClientCallPathEnvVar,
                          GetExtSoapClientCallPathEnvVar)
QKT_SCHEMA_SETTING_GETTER(GetExtFileClientCallPathEnvVar, CATUnicodeString, pusFileClientCallPathEnvVar,
                          GetExtFileClientCallPathEnvVar)
QKT_SCHEMA_SETTING_GETTER(GetKeyAttr, CATUnicodeString, pusKeyAttr, GetKeyAttr)
QKT_SCHEMA_SETTING_GETTER(GetClassAttr, CATUnicodeString, pusClassAttr, GetClassAttr)
QKT_SCHEMA_SETTING_GETTER(GetRelationAttr, CATUnicodeString, pusRelationAttr, GetRelationAttr)
QKT_SCHEMA_SETTING_GETTER(GetRelationshipAttr, CATUnicodeString, pusRelationshipAttr, GetRelationshipAttr)
QKT_SCHEMA_SETTING_GETTER(GetLeftRelationshipAttr, CATUnicodeString, pusLeftRelationshipAttr, GetLeftRelationshipAttr)
QKT_SCHEMA_SETTING_GETTER(GetRightRelationshipAttr, CATUnicodeString, pusRightRelationshipAttr,
                          GetRightRelationshipAttr)
QKT_SCHEMA_SETTING_GETTER(GetLeftRelationClassAttribute, CATUnicodeString, pusLeftRelationClassAttribute,
                          GetLeftRelationClassAttribute)
QKT_SCHEMA_SETTING_GETTER(GetRightRelationClassAttribute, CATUnicodeString, pusRightRelationClassAttribute,
                          GetRightRelationClassAttribute)
QKT_SCHEMA_SETTING_GETTER(GetExtendedRelationClassAttribute, CATUnicodeString, pusExtendedRelationClassAttribute,
                          GetExtendedRelationClassAttribute)
QKT_SCHEMA_SETTING_GETTER(GetStandardPartUserDefPropAttribute, CATUnicodeString, pusStandardPartUserDefPropAttribute,
                          GetStandardPartUserDefPropAttribute)
QKT_SCHEMA_SETTING_GETTER(GetTemplateCatiaFilePath, CATUnicodeString, pusTemplateCatiaFilePath,
                          GetTemplateCatiaFilePath)
QKT_SCHEMA_SETTING_GETTER(GetToolbarIconsToRemove, CATListValCATUnicodeString, pToolbarIconsToRemove,
                          GetToolbarIconsToRemove)
QKT_SCHEMA_SETTING_GETTER(GetQueryDialogActionsToAdd, CATListValCATUnicodeString, pQueryDialogActionsToAdd,
                          GetQueryDialogActionsToAdd)

HRESULT QKTSchemaUtil::GetSystemVisibleAndAllowedLength(CATUnicodeString* pusSystemVisibleLength,
                                                        CATUnicodeString* pusSystemAllowedLength) {
  // Both lengths are handed out as the strings the schema holds, not as numbers. The visible
  // length is required, the allowed length may be left out with NULL.
  QKTDebugUtil debug("QKTSchemaUtil::GetSystemVisibleAndAllowedLength", 0);
  QKT_ASSERT(pusSystemVisibleLength != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  *pusSystemVisibleLength = pSchema->GetSystemVisibleLength();
  if (pusSystemAllowedLength) *pusSystemAllowedLength = pSchema->GetSystemAllowedLength();
  QKT_RETURN_OK;
}

// On unless switched off: anything but the exact text "false" counts as yes, so an empty or
// unknown value shows the display string.
HRESULT QKTSchemaUtil::ShowDisplayStringInListView(unsigned char* pbShowDisplayString) {
  QKTDebugUtil debug("QKTSchemaUtil::ShowDisplayStringInListView", 0);
  QKT_ASSERT(pbShowDisplayString != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  *pbShowDisplayString = (pSchema->GetShowDisplayStringInListView() == "false") ? 0 : 1;
  QKT_RETURN_OK;
}

// Off unless switched on, the opposite default of ShowDisplayStringInListView: only the exact text
// "true" gives 1, and an empty value gives 0.
HRESULT QKTSchemaUtil::ShowDataSourceNlsValues(unsigned char* pbShowNlsValues) {
  QKTDebugUtil debug("QKTSchemaUtil::ShowDataSourceNlsValues", 0);
  QKT_ASSERT(pbShowNlsValues != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  *pbShowNlsValues = (pSchema->GetShowDataSourceNlsValues() == "true") ? 1 : 0;
  QKT_RETURN_OK;
}

// The getter pattern with an int; the number is passed on as the schema holds it, without a range
// check.
QKT_SCHEMA_SETTING_GETTER(MaxDescAttrLength, int, pMaxDescAttrLength, GetMaxDescAttrLength)

unsigned char QKTSchemaUtil::SetReadOnlyFlagIsSet() {
  // Reads a setting and changes nothing. The result is the flag itself, so a missing schema is
  // traced and counts as not set; the caller cannot tell the two apart.
  QKTDebugUtil debug("QKTSchemaUtil::SetReadOnlyFlagIsSet", 0);
  QKTSchema* pSchema = NULL;
  HRESULT hr = GetCurrentSchemaPtr(&pSchema);
  QKT_CHECK_HR_TRACE(hr, "GetCurrentSchemaPtr");
  // Needed because the check above only traces; without this return the null schema pointer would
  // be used below.
  if (FAILED(hr)) return 0;
  return pSchema->SetReadOnlyFlagIsSet() == "true" ? 1 : 0;
}

// Same pattern as SetReadOnlyFlagIsSet: only the exact text "true" gives 1, and a failed schema
// lookup gives 0.
unsigned char QKTSchemaUtil::NeverReloadCatiaDocAfterUpdate() {
  QKTDebugUtil debug("QKTSchemaUtil::NeverReloadCatiaDocAfterUpdate", 0);
  QKTSchema* pSchema = NULL;
  HRESULT hr = GetCurrentSchemaPtr(&pSchema);
  QKT_CHECK_HR_TRACE(hr, "GetCurrentSchemaPtr");
  if (FAILED(hr)) return 0;
  return pSchema->NeverReloadCatiaDocAfterUpdate() == "true" ? 1 : 0;
}

// Reads whether standard part files are downloaded and the local directory for them. The directory
// pointer may be NULL, as in DownloadStandardParts, and is handed to the schema unchecked for that
// reason.
HRESULT QKTSchemaUtil::GetStandardPartFileInfo(unsigned char* pbDownload, CATUnicodeString* pusLocalDir) {
  QKTDebugUtil debug("QKTSchemaUtil::GetStandardPartFileInfo", 0);
  QKT_ASSERT(pbDownload != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  return pSchema->GetStandardPartFileInfo(pbDownload, pusLocalDir);
}

// Short form of GetStandardPartFileInfo for callers that need the flag alone; any failure means no
// download.
unsigned char QKTSchemaUtil::DownloadStandardParts() {
  unsigned char bDownload = 0;
  if (FAILED(GetStandardPartFileInfo(&bDownload, NULL))) return 0;
  return bDownload;
}

// ---- Definitions and session settings ---------------------------------------------------------

QKT_SCHEMA_SETTING_GETTER(GetPdmTreeCount, int, pCount, GetPdmTreeCount)

HRESULT QKTSchemaUtil::GetPdmTreePtr(int Index, QKTPdmTree** ppPdmTree) {
  // The caller's pointer must be NULL on entry, so an uninitialized or already filled pointer is
  // caught before the lookup.
  QKTDebugUtil debug("QKTSchemaUtil::GetPdmTreePtr", 0);
  QKT_ASSERT(ppPdmTree != NULL);
  QKT_ASSERT(*ppPdmTree == NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->GetPdmTreePtr(Index, ppPdmTree);
  QKT_CHECK_HR(hr, "pSchema->GetPdmTreePtr");
  QKT_RETURN_OK;
}

// The lookup by name, with the same demand that the pointer is NULL on entry.
HRESULT QKTSchemaUtil::GetPdmTreePtr(const CATUnicodeString& usPdmTreeName, QKTPdmTree** ppPdmTree) {
  QKTDebugUtil debug("QKTSchemaUtil::GetPdmTreePtr", 0);
  QKT_ASSERT(ppPdmTree != NULL);
  QKT_ASSERT(*ppPdmTree == NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->GetPdmTreePtr(usPdmTreeName, ppPdmTree);
  QKT_CHECK_HR(hr, "pSchema->GetPdmTreePtr");
  QKT_RETURN_OK;
}

// All three colour parts are required. The result of the schema is returned directly, so a schema
// that gives no colour is a plain failure for the caller to handle.
HRESULT QKTSchemaUtil::GetQktWindowBackgroundColor(float* pRed, float* pGreen, float* pBlue) {
  QKTDebugUtil debug("QKTSchemaUtil::GetQktWindowBackgroundColor", 0);
  QKT_ASSERT(pRed != NULL);
  QKT_ASSERT(pGreen != NULL);
  QKT_ASSERT(pBlue != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  return pSchema->GetQktWindowColor(pRed, pGreen, pBlue);
}

// As with the background colour, a failure of the schema is passed on without a report of its own;
// only a missing current schema is reported here.
HRESULT QKTSchemaUtil::GetCatiaNodeBehaviorDefinitionsPtr(
    QKTCatiaNodeBehaviorDefinitions** ppCatiaNodeBehaviorDefinitions) {
  QKTDebugUtil debug("QKTSchemaUtil::GetCatiaNodeBehaviorDefinitionsPtr", 0);
  QKT_ASSERT(ppCatiaNodeBehaviorDefinitions != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  return pSchema->GetCatiaNodeBehaviorDefinitionsPtr(ppCatiaNodeBehaviorDefinitions);
}

// A login form that the schema cannot deliver is reported as an error, unlike the plain failures
// of the two getters above.
HRESULT QKTSchemaUtil::GetLoginFormPtr(QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchemaUtil::GetLoginFormPtr", 0);
  QKT_ASSERT(ppForm != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->GetLoginFormPtr(ppForm);
  QKT_CHECK_HR(hr, "pSchema->GetLoginFormPtr");
  QKT_RETURN_OK;
}

// Works like GetLoginFormPtr, with the form for the PDM session configuration; a failure is
// reported in the same way.
HRESULT QKTSchemaUtil::GetPdmSessionConfigFormPtr(QKTSchemaForm** ppForm) {
  QKTDebugUtil debug("QKTSchemaUtil::GetPdmSessionConfigFormPtr", 0);
  QKT_ASSERT(ppForm != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->GetPdmSessionConfigFormPtr(ppForm);
  QKT_CHECK_HR(hr, "pSchema->GetPdmSessionConfigFormPtr");
  QKT_RETURN_OK;
}

// Gives the name of the query mode from the session settings. Missing session settings and a
// missing query mode are treated differently: the first is passed on quietly, the second is
// reported.
HRESULT QKTSchemaUtil::GetQueryMode(CATUnicodeString* pusQueryMode) {
  QKTDebugUtil debug("QKTSchemaUtil::GetQueryMode", 0);
  QKT_ASSERT(pusQueryMode != NULL);
  QKTSessionSettings* pSessionSettings = NULL;
  HRESULT hr = GetCurrentSessionSettings(&pSessionSettings);
  if (FAILED(hr)) return hr;  // no session settings: the plain failure
  QKTQueryMode* pQueryMode = NULL;
  hr = pSessionSettings->GetQueryModePtr(&pQueryMode);
  QKT_CHECK_HR(hr, "pSessionSettings->GetQueryModePtr");
  *pusQueryMode = pQueryMode->GetName();
  QKT_RETURN_OK;
}

// Takes the same path as GetQueryMode, but here missing session settings are reported as an error
// as well.
HRESULT QKTSchemaUtil::GetRelationDisplayMode(CATUnicodeString* pusRelationDisplayMode) {
  QKTDebugUtil debug("QKTSchemaUtil::GetRelationDisplayMode", 0);
  QKT_ASSERT(pusRelationDisplayMode != NULL);
  QKTSessionSettings* pSessionSettings = NULL;
  HRESULT hr = GetCurrentSessionSettings(&pSessionSettings);
  QKT_CHECK_HR(hr, "pSchema->GetSessionSettingsPtr");
  QKTRelationDisplayMode* pMode = NULL;
  hr = pSessionSettings->GetRelationDisplayModePtr(&pMode);
  QKT_CHECK_HR(hr, "pSessionSettings->GetRelationDisplayModePtr");
  *pusRelationDisplayMode = pMode->GetName();
  QKT_RETURN_OK;
}

// Gives the name of the password encryption set in the session settings, not a password or key.
HRESULT QKTSchemaUtil::GetPasswordEncryption(CATUnicodeString* pusPasswordEncryption) {
  QKTDebugUtil debug("QKTSchemaUtil::GetPasswordEncryption", 0);
  QKT_ASSERT(pusPasswordEncryption != NULL);
  QKTSessionSettings* pSessionSettings = NULL;
  HRESULT hr = GetCurrentSessionSettings(&pSessionSettings);
  QKT_CHECK_HR(hr, "pSchema->GetSessionSettingsPtr");
  QKTPasswordEncryption* pEncryption = NULL;
  // Encryption is optional: the call may succeed with a null pointer, which the caller receives as
  // an empty name and not as a failure.
  hr = pSessionSettings->GetPasswordEncryptionPtr(&pEncryption);
  QKT_CHECK_HR(hr, "pSessionSettings->GetPasswordEncryptionPtr");
  *pusPasswordEncryption = pEncryption ? pEncryption->GetName() : CATUnicodeString();
  QKT_RETURN_OK;
}

// ---- Class and relation lookups ---------------------------------------------------------------

HRESULT QKTSchemaUtil::GetSchemaObjectPtr(const CATUnicodeString& usClassName, QKTSchemaObject** ppSchemaObject) {
  // The lookup by class name. Success means a pointer that is not NULL, since a null result is
  // stopped by the assert after the call.
  QKTDebugUtil debug("QKTSchemaUtil::GetSchemaObjectPtr", 0);
  QKT_ASSERT(ppSchemaObject != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->GetObjectPtr(usClassName, ppSchemaObject);
  QKT_CHECK_HR(hr, "pSchema->GetObjectPtr");
  QKT_ASSERT(*ppSchemaObject != NULL);
  QKT_RETURN_OK;
}

// Reads the class attribute of the PDM object node and goes on with the lookup by class name, so
// the object comes from the current schema.
HRESULT QKTSchemaUtil::GetSchemaObjectPtr(const QKTIPdmObjNode_var& spIPdmObjNode, QKTSchemaObject** ppSchemaObject) {
  QKTDebugUtil debug("QKTSchemaUtil::GetSchemaObjectPtr", 0);
  QKT_CHECK_VAR(spIPdmObjNode);
  QKT_ASSERT(ppSchemaObject != NULL);
  CATUnicodeString usClassName;
  HRESULT hr = spIPdmObjNode->GetClassAttr(&usClassName, NULL);
  QKT_CHECK_HR(hr, "spIPdmObjNode->GetClassAttr");
  hr = GetSchemaObjectPtr(usClassName, ppSchemaObject);
  QKT_CHECK_HR(hr, "GetSchemaObjectPtr");
  QKT_RETURN_OK;
}

// The relation counterpart of the object lookup: an unknown name fails, and a null result after a
// successful call is stopped too.
HRESULT QKTSchemaUtil::GetSchemaRelationPtr(const CATUnicodeString& usRelationName,
                                            QKTSchemaRelation** ppSchemaRelation) {
  QKTDebugUtil debug("QKTSchemaUtil::GetSchemaRelationPtr", 0);
  QKT_ASSERT(ppSchemaRelation != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->GetRelationPtr(usRelationName, ppSchemaRelation);
  QKT_CHECK_HR(hr, "pSchema->GetRelationPtr");
  QKT_ASSERT(*ppSchemaRelation != NULL);
  QKT_RETURN_OK;
}

// Takes the relation name from the PDM relation node and leaves the rest to the lookup by name.
HRESULT QKTSchemaUtil::GetSchemaRelationPtr(const QKTIPdmRelNode_var& spIPdmRelNode,
                                            QKTSchemaRelation** ppSchemaRelation) {
  QKTDebugUtil debug("QKTSchemaUtil::GetSchemaRelationPtr", 0);
  QKT_CHECK_VAR(spIPdmRelNode);
  QKT_ASSERT(ppSchemaRelation != NULL);
  CATUnicodeString usRelationName;
  HRESULT hr = spIPdmRelNode->GetRelationAttr(&usRelationName, NULL);
  QKT_CHECK_HR(hr, "spIPdmRelNode->GetRelationAttr");
  hr = GetSchemaRelationPtr(usRelationName, ppSchemaRelation);
  QKT_CHECK_HR(hr, "GetSchemaRelationPtr");
  QKT_RETURN_OK;
}

// Asks whether the current schema knows a class, without treating an unknown class as a failure.
// The call itself still fails when there is no current schema, so the return code must be checked
// before the flag.
HRESULT QKTSchemaUtil::PdmClassIsDefined(CATUnicodeString usClassName, unsigned char* pbIsDefined,
                                         QKTSchemaNode** ppSchemaNode) {
  QKTDebugUtil debug("QKTSchemaUtil::PdmClassIsDefined", 0);
  QKT_ASSERT(pbIsDefined != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  QKTSchemaNode* pSchemaNode = NULL;
  // Any failed lookup counts as not defined. The node output is left as it was in that case, so it
  // may be used only when the flag is 1.
  if (FAILED(pSchema->GetNodePtr(usClassName, &pSchemaNode))) {
    *pbIsDefined = 0;
    QKT_RETURN_OK;
  }
  *pbIsDefined = 1;
  // The node is optional, which lets callers ask the bare question; those who want it save a
  // second lookup.
  if (ppSchemaNode) {
    *ppSchemaNode = pSchemaNode;
    QKT_ASSERT(*ppSchemaNode != NULL);
  }
  QKT_RETURN_OK;
}

// Looks up an attribute by name. A missing attribute gives a plain failure without an error
// message, so callers can probe for one.
HRESULT QKTSchemaUtil::GetAttributePtr(const CATUnicodeString& usAttributeName, QKTSchemaAttribute** ppAttribute,
                                       unsigned char bTraceWhenMissing) {
  QKTDebugUtil debug("QKTSchemaUtil::GetAttributePtr", 0);
  QKT_ASSERT(ppAttribute != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  if (FAILED(pSchema->GetAttributePtr(usAttributeName, ppAttribute))) {
    // A caller that expects misses switches the trace off to keep it readable; the return code is
    // the same either way.
    if (bTraceWhenMissing)
      QKT_TRACE("QKTSchemaUtil::GetAttributePtr -> did not find attribute '" + usAttributeName + "'");
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}

// Finds a data source by name; unlike a missing attribute, a missing data source is reported as an
// error.
HRESULT QKTSchemaUtil::GetDataSourcePtr(const CATUnicodeString& usDataSourceName, QKTSchemaDataSource** ppDataSource) {
  QKTDebugUtil debug("QKTSchemaUtil::GetDataSourcePtr", 0);
  QKT_ASSERT(ppDataSource != NULL);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->GetDataSourcePtr(usDataSourceName, ppDataSource);
  QKT_CHECK_HR(hr, "pSchema->GetDataSourcePtr");
  QKT_RETURN_OK;
}

// Asks the current schema to drop the data source values of the PDM session. It acts on the
// current schema only; other schemata are not touched from here.
HRESULT QKTSchemaUtil::RemovePdmSessionDataSourceValues() {
  QKTDebugUtil debug("QKTSchemaUtil::RemovePdmSessionDataSourceValues", 0);
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->RemovePdmSessionDataSourceValues();
  QKT_CHECK_HR(hr, "pSchema->RemovePdmSessionDataSourceValues");
  QKT_RETURN_OK;
}

// Tells whether a relation may connect the two classes in the given direction. An unknown relation
// is a failure, while a pair that does not fit is a success with 0.
HRESULT QKTSchemaUtil::CheckRelationApplicability(const CATUnicodeString& usRelationName,
                                                  const CATUnicodeString& usLeftObjectName,
                                                  const CATUnicodeString& usRightObjectName,
                                                  unsigned char* pbApplicable) {
  QKTDebugUtil debug("QKTSchemaUtil::CheckRelationApplicability", 0);
  QKT_ASSERT(usRelationName != "");
  QKT_ASSERT(usLeftObjectName != "");
  QKT_ASSERT(usRightObjectName != "");
  QKT_ASSERT(pbApplicable != NULL);
  QKTSchemaRelation* pRelation = NULL;
  HRESULT hr = GetSchemaRelationPtr(usRelationName, &pRelation);
  QKT_CHECK_HR(hr, "GetSchemaRelationPtr");
  // Each left name goes with each right name; they are not paired by position. With left names A,
  // B and right names C, the pair A, C and the pair B, C apply, but C, A does not. Names must
  // match exactly, so a base class in the list does not stand for its subclasses.
  for (int l = 1; l <= pRelation->GetLeftObjectNamesCount(); ++l) {
    CATUnicodeString usLeft;
    hr = pRelation->GetLeftObjectName(l, &usLeft);
    QKT_CHECK_HR(hr, "pRelation->GetLeftObjectName");
    if (usLeft != usLeftObjectName) continue;
    for (int r = 1; r <= pRelation->GetRightObjectNamesCount(); ++r) {
      CATUnicodeString usRight;
      hr = pRelation->GetRightObjectName(r, &usRight);
      QKT_CHECK_HR(hr, "pRelation->GetRightObjectName");
      if (usRight == usRightObjectName) {
        *pbApplicable = 1;
        QKT_RETURN_OK;
      }
    }
  }
  *pbApplicable = 0;
  QKT_RETURN_OK;
}

// Lists the relations that may be created between the two classes, in the order of the schema. The
// two output lists are parallel: entry i of one belongs to entry i of the other.
HRESULT QKTSchemaUtil::GetApplicableRelations(const CATUnicodeString& usLeftObjectName,
                                              const CATUnicodeString& usRightObjectName,
                                              CATListValCATUnicodeString* pRelationNames,
                                              CATListValCATUnicodeString* pRelationDisplayNames) {
  QKTDebugUtil debug("QKTSchemaUtil::GetApplicableRelations", 0);
  QKT_ASSERT(usLeftObjectName != "");
  QKT_ASSERT(usRightObjectName != "");
  QKT_ASSERT(pRelationNames != NULL);
  QKT_ASSERT(pRelationDisplayNames != NULL);
  // Emptied up front, so no match gives two empty lists and success.
  pRelationNames->RemoveAll();
  pRelationDisplayNames->RemoveAll();
  QKT_GET_CURRENT_SCHEMA(pSchema);
  for (int i = 1; i <= pSchema->GetRelationCount(); ++i) {
    QKTSchemaRelation* pRelation = NULL;
    HRESULT hr = pSchema->GetRelationPtr(i, &pRelation);
    QKT_CHECK_HR(hr, "pSchema->GetRelationPtr");
    // Only the exact text "true" lets a relation in; an empty value keeps it out. Testing this
    // first also spares the name comparison for relations that cannot be created.
    if (pRelation->GetCreateAllowed() != "true") continue;
    unsigned char bApplicable = 0;
    hr = CheckRelationApplicability(pRelation->GetName(), usLeftObjectName, usRightObjectName, &bApplicable);
    QKT_CHECK_HR(hr, "CheckRelationApplicability");
    if (bApplicable) {
      // Both lists grow in the same step, which keeps them parallel. The display name is appended
      // as the schema holds it, without a lookup through GetCurrentSchemaNlsString.
      pRelationNames->Append(pRelation->GetName());
      pRelationDisplayNames->Append(pRelation->GetDisplayName());
    }
  }
  QKT_RETURN_OK;
}

// Turns the system name of the current schema into the enum value. It calls the overload that
// gives the name, chosen by the argument type.
HRESULT QKTSchemaUtil::GetSystem(QKTPdmSystem* pPdmSystem) {
  QKTDebugUtil debug("QKTSchemaUtil::GetSystem", 0);
  QKT_ASSERT(pPdmSystem != NULL);
  CATUnicodeString usSystem;
  HRESULT hr = GetSystem(&usSystem);
  QKT_CHECK_HR(hr, "GetSystem");
  // The comparison is exact, so "aras" is rejected. A new PDM system needs a branch here,
  // otherwise it ends in the error below and the output stays unwritten.
  if (usSystem == "Aras") {
    *pPdmSystem = QKT_PDMSYSTEM_ARAS_INNOVATOR;
  } else if (usSystem == "Matrix") {
    *pPdmSystem = QKT_PDMSYSTEM_ENOVIA_MATRIX;
  } else {
    QKT_TRACE("QKTSchemaUtil::GetSystem -> invalid PDM system, only \"Aras\" or \"Matrix\" are allowed !");
    QKT_RETURN_ERROR(QKTMessageUtil::SettingValueNotValidError("system", usSystem));
  }
  QKT_RETURN_OK;
}

// ---- Context actions and class actions --------------------------------------------------------

HRESULT QKTSchemaUtil::GetContextActionsEnabled(QKTSchemaNode* pSchemaNode, unsigned char* pbProperties,
                                                unsigned char* pbCheckIn, unsigned char* pbCheckOut,
                                                unsigned char* pbDuplicate, unsigned char* pbDuplicateDelete) {
  // Sets flags for five known context actions and never clears one, so the caller must set them to
  // 0 beforehand. With all flags at 0 and the names "CheckIn" and "Duplicate", the result in
  // parameter order is 0, 1, 0, 1, 0. Flags that are not needed may be NULL.
  QKTDebugUtil debug("QKTSchemaUtil::GetContextActionsEnabled", 0);
  QKT_ASSERT(pSchemaNode != NULL);
  // The list belongs to the caller of GetContextActions; the unique pointer frees it on every way
  // out.
  std::unique_ptr<CATListValCATUnicodeString> pNames(pSchemaNode->GetContextActions());
  // No list means no context actions: success, with the flags left alone.
  if (!pNames) QKT_RETURN_OK;
  for (const CATUnicodeString& usName : *pNames) {
    if (usName == "Properties") {
      if (pbProperties) *pbProperties = 1;
    } else if (usName == "CheckIn") {
      if (pbCheckIn) *pbCheckIn = 1;
    } else if (usName == "CheckOut") {
      if (pbCheckOut) *pbCheckOut = 1;
    } else if (usName == "Duplicate") {
      if (pbDuplicate) *pbDuplicate = 1;
    } else if (usName == "DuplicateDelete") {
      if (pbDuplicateDelete) *pbDuplicateDelete = 1;
    }
  }
  QKT_RETURN_OK;
}

// Tests one action by name on the class of a PDM node. It works for any name in the list, not just
// the five that GetContextActionsEnabled knows.
HRESULT QKTSchemaUtil::IsContextActionEnabled(const QKTIPdmNode_var& spIPdmNode,
                                              const CATUnicodeString& usContextAction, unsigned char* pbEnabled) {
  QKTDebugUtil debug("QKTSchemaUtil::IsContextActionEnabled", 0);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pbEnabled != NULL);
  *pbEnabled = 0;
  QKTSchemaNode* pSchemaNode = NULL;
  HRESULT hr = spIPdmNode->GetSchemaNodePtr(&pSchemaNode);
  QKT_CHECK_HR(hr, "spIPdmNode->GetSchemaNodePtr");
  QKT_ASSERT(pSchemaNode != NULL);
  std::unique_ptr<CATListValCATUnicodeString> pNames(pSchemaNode->GetContextActions());
  // A missing list and a name that is not in it both leave the 0 set above; Locate gives 0 for a
  // name it does not find.
  if (pNames && pNames->Locate(usContextAction)) *pbEnabled = 1;
  QKT_RETURN_OK;
}

// Gives the action marked as default for the class of the node. "OpenInNewPdmWindow" is set before
// any lookup, so it stands when no action is marked.
HRESULT QKTSchemaUtil::GetDefaultContextAction(const QKTIPdmNode_var& spIPdmNode, CATUnicodeString* pusContextAction) {
  QKTDebugUtil debug("QKTSchemaUtil::GetDefaultContextAction", 0);
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pusContextAction != NULL);
  *pusContextAction = "OpenInNewPdmWindow";
  QKTSchemaNode* pSchemaNode = NULL;
  HRESULT hr = spIPdmNode->GetSchemaNodePtr(&pSchemaNode);
  QKT_CHECK_HR(hr, "spIPdmNode->GetSchemaNodePtr");
  QKT_ASSERT(pSchemaNode != NULL);
  CATListPtrQKTSchemaElementBase contextActions;
  hr = pSchemaNode->GetFullContextActions(&contextActions);
  QKT_CHECK_HR(hr, "pSchemaNode->GetFullContextActions");
  for (QKTSchemaElementBase* pElement : contextActions) {
    // The list is typed by the base class of the schema elements, and the cast does no check at
    // run time, so it depends on GetFullContextActions putting only context actions in it.
    QKTContextAction* pAction = static_cast<QKTContextAction*>(pElement);
    // The first action marked as default wins; further marks are not looked at.
    if (pAction && pAction->IsDefaultAction()) {
      *pusContextAction = pAction->GetName();
      break;
    }
  }
  QKT_RETURN_OK;
}

// Tells whether at least one object class of the current schema has the given action. The search
// stops at the first hit.
HRESULT QKTSchemaUtil::SchemaObjectsHavingActionExist(const CATUnicodeString& usAction, unsigned char* pbExists) {
  QKTDebugUtil debug("QKTSchemaUtil::SchemaObjectsHavingActionExist", 0);
  QKT_ASSERT(pbExists != NULL);
  *pbExists = 0;
  QKT_GET_CURRENT_SCHEMA(pSchema);
  QKT_ASSERT(pSchema != NULL);
  for (int i = 1; i <= pSchema->GetObjectCount(); ++i) {
    QKTSchemaObject* pSchemaObject = NULL;
    // An object that cannot be read is traced and skipped, so one bad entry does not hide an
    // action that a later object has.
    if (FAILED(pSchema->GetObjectPtr(i, &pSchemaObject)) || !pSchemaObject) {
      QKT_TRACE("QKTSchemaUtil::SchemaObjectsHavingActionExist -> pSchemaObject->GetObjectPtr !");
      continue;
    }
    if (pSchemaObject->IsAction(usAction)) {
      QKT_TRACE("QKTSchemaUtil::SchemaObjectsHavingActionExist -> Schema object \"" + pSchemaObject->GetName() +
                "\" has action \"" + usAction + "\".");
      *pbExists = 1;
      break;
    }
  }
  QKT_RETURN_OK;
}

// ---- Part classes and bounding box ------------------------------------------------------------

HRESULT QKTSchemaUtil::GetPartClassNames(CATListValCATUnicodeString* pAllPartClassNames,
                                         CATListValCATUnicodeString* pSubPartClassNames,
                                         CATListValCATUnicodeString* pNoSubPartClassNames) {
  // Sorts the part classes of the current schema into up to three lists: all, those that can have
  // sub-parts and those that cannot. Each list may be NULL. They are emptied before the schema is
  // asked, so they are empty after a failure.
  QKTDebugUtil debug("QKTSchemaUtil::GetPartClassNames", 0);
  if (pAllPartClassNames) pAllPartClassNames->RemoveAll();
  if (pSubPartClassNames) pSubPartClassNames->RemoveAll();
  if (pNoSubPartClassNames) pNoSubPartClassNames->RemoveAll();
  QKT_GET_CURRENT_SCHEMA(pSchema);
  CATListValCATUnicodeString names, canHaveSubParts;
  HRESULT hr = pSchema->GetPartClassInformation(&names, &canHaveSubParts);
  QKT_CHECK_HR(hr, "pSchema->GetPartClassInformation");
  // Names and flags are matched by index below, so lists of different length would read past the
  // end or give a class the wrong flag.
  QKT_ASSERT(names.Size() == canHaveSubParts.Size());
  for (int i = 1; i <= names.Size(); ++i) {
    if (pAllPartClassNames) pAllPartClassNames->Append(names[i]);
    // The flag is compared with both texts, so a value that is neither puts the class in the first
    // list only. Classes P, Q, R with "true", "false" and an empty flag give P, Q, R in all, P
    // with sub-parts and Q without.
    if (canHaveSubParts[i] == "true" && pSubPartClassNames) pSubPartClassNames->Append(names[i]);
    if (canHaveSubParts[i] == "false" && pNoSubPartClassNames) pNoSubPartClassNames->Append(names[i]);
  }
  QKT_RETURN_OK;
}

// Fetches two parallel lists from the current schema: entry i of the display names belongs to
// entry i of the CATIA infos. Both are required and are emptied first.
HRESULT QKTSchemaUtil::GetUpdateUdpInformation(CATListValCATUnicodeString* pUdpCatiaInfos,
                                               CATListValCATUnicodeString* pUdpDisplayNames) {
  QKTDebugUtil debug("QKTSchemaUtil::GetUpdateUdpInformation", 0);
  QKT_ASSERT(pUdpCatiaInfos != NULL);
  QKT_ASSERT(pUdpDisplayNames != NULL);
  pUdpCatiaInfos->RemoveAll();
  pUdpDisplayNames->RemoveAll();
  QKT_GET_CURRENT_SCHEMA(pSchema);
  HRESULT hr = pSchema->GetUpdateUdpInformation(pUdpCatiaInfos, pUdpDisplayNames);
  QKT_CHECK_HR(hr, "pSchema->GetUpdateUdpInformation");
  // Checked here because callers pair the lists by index and could not detect a shift themselves.
  QKT_ASSERT(pUdpCatiaInfos->Size() == pUdpDisplayNames->Size());
  QKT_RETURN_OK;
}

// Tells whether the current schema has bounding box attributes set up. No such setup is a normal
// answer of 0; only a missing current schema makes the call fail.
HRESULT QKTSchemaUtil::IsBoundingBoxEnabled(unsigned char* pbEnabled) {
  QKTDebugUtil debug("QKTSchemaUtil::IsBoundingBoxEnabled", 0);
  QKT_ASSERT(pbEnabled != NULL);
  *pbEnabled = 0;
  QKT_GET_CURRENT_SCHEMA(pSchema);
  QKT_ASSERT(pSchema != NULL);
  QKTBoundingBoxAttributes* pBoundingBoxAttributes = NULL;
  // A schema without these attributes need not be an error, so the failure is traced and becomes
  // success with the 0 set above.
  if (FAILED(pSchema->GetBoundingBoxAttributesPtr(&pBoundingBoxAttributes))) {
    QKT_TRACE("QKTSchemaUtil::IsBoundingBoxEnabled -> pSchema->GetBoundingBoxAttributesPtr did not succeed -> "
              "not enabled");
    QKT_RETURN_OK;
  }
  // The name of the XMin attribute stands for the whole group: if it is empty the feature is off,
  // and the other bounding box attributes are not looked at.
  QKT_ASSERT(pBoundingBoxAttributes != NULL);
  *pbEnabled = pBoundingBoxAttributes->GetXMinAttr().IsNull() ? 0 : 1;
  QKT_RETURN_OK;
}
