// The static facade over the current schema.
//
// Every operation asks for the current schema anew (the schema of the process's PDM system and
// customization, else the schema being read), checks its out-parameters first and hands back a
// copy of a setting or a pointer to a definition that the schema owns (never to be freed).
#ifndef QKTSchemaUtil_h
#define QKTSchemaUtil_h

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class QKTSchema;
class QKTSchemaNode;
class QKTSchemaObject;
class QKTSchemaRelation;
class QKTSchemaAttribute;
class QKTSchemaDataSource;
class QKTSchemaForm;
class QKTPdmTree;
class QKTCatiaNodeBehaviorDefinitions;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIPdmRelNode_var;
class QKTIRepNode_var;
class QKTINodeAttributes_var;
class CATListPtrQKTSchemaObject;

// The PDM systems the add-in serves.
enum QKTPdmSystem { QKT_PDMSYSTEM_ARAS_INNOVATOR = 1, QKT_PDMSYSTEM_ENOVIA_MATRIX = 2 };

class QKTSchemaUtil {
 public:
  // ---- Current schema and catalog texts ----------------------------------------------------
  static HRESULT GetCurrentSchemaPtr(QKTSchema** ppSchema);
  static HRESULT SetCurrentlyParsedSchemaPtr(QKTSchema* ipSchema);
  static HRESULT GetCurrentSchemaCatalogName(CATUnicodeString* pusCatalogName);
  // The text of the key in the current schema's catalog; empty when there is none.
  static CATUnicodeString GetCurrentSchemaNlsString(const CATUnicodeString& usInternalDisplayNameString);

  // ---- Class display names and node types --------------------------------------------------
  static HRESULT GetNlsClassName(const QKTSchemaNode* pSchemaNode, CATUnicodeString* pusNlsClassName);
  static HRESULT GetNlsClassName(const CATUnicodeString& usClassName, CATUnicodeString* pusNlsClassName);
  static HRESULT GetNlsClassName(const QKTIPdmNode_var& spIPdmNode, CATUnicodeString* pusNlsClassName);
  static HRESULT GetNlsClassName(const QKTIRepNode_var& spIRepNode, CATUnicodeString* pusNlsClassName);
  static HRESULT GetPdmNodeTypeIconString(const CATUnicodeString& usInternalClassName,
                                          CATUnicodeString* pusCorrespondingIconString);
  static HRESULT GetPdmNodeTypeNlsString(const unsigned char& bActive, const CATUnicodeString& usInternalClassName,
                                         CATUnicodeString* pusCorrespondingNlsString, unsigned char bAddBomNote);
  static HRESULT GetPdmNodeTypeCommandHeaderIdString(const unsigned char& bActive,
                                                     const CATUnicodeString& usInternalClassName,
                                                     CATUnicodeString* pusCorrespondingCommandHeaderIdString);
  // The node types to offer, each with its display text, header identifier and icon at the same
  // position of the four lists.
  static HRESULT GetPdmNodeTypeClasses(const unsigned char& bActive, CATListValCATUnicodeString* pInternalClassNames,
                                       CATListValCATUnicodeString* pCorrespondingDisplayClassNames,
                                       CATListValCATUnicodeString* pCorrespondingCommandHeaderIdStrings,
                                       CATListValCATUnicodeString* pCorrespondingIconStrings,
                                       unsigned char bAllTypes);

  // ---- Settings ------------------------------------------------------------------------------
  static HRESULT GetSystem(CATUnicodeString* pusSystem);
  static HRESULT GetCustomization(CATUnicodeString* pusCustomization);
  static HRESULT GetSystemDisplayName(CATUnicodeString* pusSystemDisplayName);
  static HRESULT GetExMapPath(CATUnicodeString* pusExMapPath);
  static HRESULT GetSoapTargetUrl(CATUnicodeString* pusSoapTargetUrl);
  static HRESULT GetAddTempPrefix(CATUnicodeString* pusAddTempPrefix);
  static HRESULT GetExternalExec(CATUnicodeString* pusExternalExec);
  static HRESULT GetExtSoapClientCallPathEnvVar(CATUnicodeString* pusSoapClientCallPathEnvVar);
  static HRESULT GetExtFileClientCallPathEnvVar(CATUnicodeString* pusFileClientCallPathEnvVar);
  static HRESULT GetKeyAttr(CATUnicodeString* pusKeyAttr);
  static HRESULT GetClassAttr(CATUnicodeString* pusClassAttr);
  static HRESULT GetRelationAttr(CATUnicodeString* pusRelationAttr);
  static HRESULT GetRelationshipAttr(CATUnicodeString* pusRelationshipAttr);
  static HRESULT GetLeftRelationshipAttr(CATUnicodeString* pusLeftRelationshipAttr);
  static HRESULT GetRightRelationshipAttr(CATUnicodeString* pusRightRelationshipAttr);
  static HRESULT GetLeftRelationClassAttribute(CATUnicodeString* pusLeftRelationClassAttribute);
  static HRESULT GetRightRelationClassAttribute(CATUnicodeString* pusRightRelationClassAttribute);
  static HRESULT GetExtendedRelationClassAttribute(CATUnicodeString* pusExtendedRelationClassAttribute);
  static HRESULT GetStandardPartUserDefPropAttribute(CATUnicodeString* pusStandardPartUserDefPropAttribute);
  static HRESULT GetTemplateCatiaFilePath(CATUnicodeString* pusTemplateCatiaFilePath);
  static HRESULT GetSystemVisibleAndAllowedLength(CATUnicodeString* pusSystemVisibleLength,
                                                  CATUnicodeString* pusSystemAllowedLength);
  static HRESULT GetToolbarIconsToRemove(CATListValCATUnicodeString* pToolbarIconsToRemove);
  static HRESULT GetQueryDialogActionsToAdd(CATListValCATUnicodeString* pQueryDialogActionsToAdd);
  static HRESULT ShowDisplayStringInListView(unsigned char* pbShowDisplayString);
  static HRESULT ShowDataSourceNlsValues(unsigned char* pbShowNlsValues);
  static HRESULT MaxDescAttrLength(int* pMaxDescAttrLength);
  static unsigned char SetReadOnlyFlagIsSet();
  static unsigned char NeverReloadCatiaDocAfterUpdate();
  static HRESULT GetStandardPartFileInfo(unsigned char* pbDownload, CATUnicodeString* pusLocalDir);
  static unsigned char DownloadStandardParts();

  // ---- Definitions and session settings ----------------------------------------------------
  static HRESULT GetPdmTreeCount(int* pCount);
  static HRESULT GetPdmTreePtr(int Index, QKTPdmTree** ppPdmTree);
  static HRESULT GetPdmTreePtr(const CATUnicodeString& usPdmTreeName, QKTPdmTree** ppPdmTree);
  static HRESULT GetQktWindowBackgroundColor(float* pRed, float* pGreen, float* pBlue);
  static HRESULT GetCatiaNodeBehaviorDefinitionsPtr(QKTCatiaNodeBehaviorDefinitions** ppCatiaNodeBehaviorDefinitions);
  static HRESULT GetLoginFormPtr(QKTSchemaForm** ppForm);
  static HRESULT GetPdmSessionConfigFormPtr(QKTSchemaForm** ppForm);
  static HRESULT GetQueryMode(CATUnicodeString* pusQueryMode);
  static HRESULT GetRelationDisplayMode(CATUnicodeString* pusRelationDisplayMode);
  static HRESULT GetPasswordEncryption(CATUnicodeString* pusPasswordEncryption);

  // ---- Class and relation lookups ----------------------------------------------------------
  static HRESULT GetSchemaObjectPtr(const CATUnicodeString& usClassName, QKTSchemaObject** ppSchemaObject);
  static HRESULT GetSchemaObjectPtr(const QKTIPdmObjNode_var& spIPdmObjNode, QKTSchemaObject** ppSchemaObject);
  static HRESULT GetSchemaRelationPtr(const CATUnicodeString& usRelationName, QKTSchemaRelation** ppSchemaRelation);
  static HRESULT GetSchemaRelationPtr(const QKTIPdmRelNode_var& spIPdmRelNode, QKTSchemaRelation** ppSchemaRelation);
  static HRESULT PdmClassIsDefined(CATUnicodeString usClassName, unsigned char* pbIsDefined,
                                   QKTSchemaNode** ppSchemaNode = NULL);
  static HRESULT GetAttributePtr(const CATUnicodeString& usAttributeName, QKTSchemaAttribute** ppAttribute,
                                 unsigned char bTraceWhenMissing = 0);
  static HRESULT GetDataSourcePtr(const CATUnicodeString& usDataSourceName, QKTSchemaDataSource** ppDataSource);
  static HRESULT RemovePdmSessionDataSourceValues();
  static HRESULT CheckRelationApplicability(const CATUnicodeString& usRelationName,
                                            const CATUnicodeString& usLeftObjectName,
                                            const CATUnicodeString& usRightObjectName, unsigned char* pbApplicable);
  static HRESULT GetApplicableRelations(const CATUnicodeString& usLeftObjectName,
                                        const CATUnicodeString& usRightObjectName,
                                        CATListValCATUnicodeString* pRelationNames,
                                        CATListValCATUnicodeString* pRelationDisplayNames);
  static HRESULT GetSystem(QKTPdmSystem* pPdmSystem);
  // The relation class used between two files by default: the PDM session's first file-to-file
  // relation class, looked up in the schema.
  static HRESULT GetDefaultFileToFileSchemaRelationPtr(QKTSchemaRelation** ppSchemaRelation);
  static HRESULT GetDefaultFileToFileRelationInfo(CATUnicodeString* pusRelationName,
                                                  CATUnicodeString* pusLeftToRightRelationshipName);

  // ---- Context actions and class actions ---------------------------------------------------
  static HRESULT GetContextActionsEnabled(QKTSchemaNode* pSchemaNode, unsigned char* pbProperties,
                                          unsigned char* pbCheckIn, unsigned char* pbCheckOut,
                                          unsigned char* pbDuplicate, unsigned char* pbDuplicateDelete);
  static HRESULT IsContextActionEnabled(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& usContextAction,
                                        unsigned char* pbEnabled);
  static HRESULT GetDefaultContextAction(const QKTIPdmNode_var& spIPdmNode, CATUnicodeString* pusContextAction);
  static HRESULT SchemaObjectsHavingActionExist(const CATUnicodeString& usAction, unsigned char* pbExists);
  // The object classes that list the action and whose PDM setting filter the PDM session passes
  // (a setting the session does not hold passes), in schema order.
  static HRESULT GetSchemaObjectsHavingAction(const CATUnicodeString& usAction,
                                              CATListPtrQKTSchemaObject* pSchemaObjects);

  // ---- Part classes and bounding box ---------------------------------------------------------
  static HRESULT GetPartClassNames(CATListValCATUnicodeString* pAllPartClassNames,
                                   CATListValCATUnicodeString* pSubPartClassNames = NULL,
                                   CATListValCATUnicodeString* pNoSubPartClassNames = NULL);
  static HRESULT GetUpdateUdpInformation(CATListValCATUnicodeString* pUdpCatiaInfos,
                                         CATListValCATUnicodeString* pUdpDisplayNames);
  static HRESULT IsBoundingBoxEnabled(unsigned char* pbEnabled);
  // The filtered-models tree of a part node (the tree of its part type); *ppPdmTree must be null.
  static HRESULT GetFilteredModelsForPartInfoForPartNode(const QKTIPdmObjNode_var& spIPdmObjNode,
                                                         QKTPdmTree** ppPdmTree);
  // The CATIA document type of the part's main file.
  static HRESULT GetMainCatiaFileClassForPart(const QKTIPdmObjNode_var& spIPdmObjNode,
                                              CATUnicodeString* pusMainCatiaFileClass);

  // ---- Embedded attributes of PDM nodes -------------------------------------------------------
  // A value inside the embedded object that the node's object attribute usObjAttr carries. With
  // the only-if-defined flag a getter answers empty when usObjAttr or usAttr is absent.
  static HRESULT SetEmbeddedStringAttributeValue(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& usObjAttr,
                                                 const CATUnicodeString& usAttr, const CATUnicodeString& usValue);
  static HRESULT GetEmbeddedStringAttributeValue(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& usObjAttr,
                                                 const CATUnicodeString& usAttr, const unsigned char& bOnlyIfDefined,
                                                 CATUnicodeString* pusValue);
  static HRESULT SetEmbeddedSimpleListValues(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& usObjAttr,
                                             const CATUnicodeString& usAttr, const CATListValCATUnicodeString& Values);
  static HRESULT GetEmbeddedSimpleListValues(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& usObjAttr,
                                             const CATUnicodeString& usAttr, const unsigned char& bOnlyIfDefined,
                                             CATListValCATUnicodeString* pValues);
  static HRESULT SetEmbeddedNameValueListElements(const QKTIPdmNode_var& spIPdmNode,
                                                  const CATUnicodeString& usObjAttr, const CATUnicodeString& usAttr,
                                                  const CATListValCATUnicodeString& Names,
                                                  const CATListValCATUnicodeString& Values);
  static HRESULT GetEmbeddedNameValueListElements(const QKTIPdmNode_var& spIPdmNode,
                                                  const CATUnicodeString& usObjAttr, const CATUnicodeString& usAttr,
                                                  const unsigned char& bOnlyIfDefined,
                                                  CATListValCATUnicodeString* pNames,
                                                  CATListValCATUnicodeString* pValues);
  // The value of a description attribute of the node's class that the schema maps into an
  // embedded object (the first of that name); empty on failure.
  static HRESULT GetEmbeddedDescriptionAttributeValue(const QKTIPdmNode_var& spIPdmNode,
                                                      const CATUnicodeString& usDescAttr, CATUnicodeString* pusValue);

 private:
  static HRESULT GetEmbeddedObject(const QKTIPdmNode_var& spIPdmNode, const CATUnicodeString& usObjAttr,
                                   const unsigned char& bOnlyIfDefined, QKTINodeAttributes_var* pspEmbeddedObject);
  static HRESULT GetEmbeddedDescriptionAttributeInfo(const QKTIPdmNode_var& spIPdmNode,
                                                     const CATUnicodeString& usDescAttr, CATUnicodeString* pusObjAttr,
                                                     CATUnicodeString* pusAttr);

 public:
  // Scratch slot of GetCurrentSchemaPtr (recomputed on every call).
  static QKTSchema* s_pCurrentSchema;
};

#endif
