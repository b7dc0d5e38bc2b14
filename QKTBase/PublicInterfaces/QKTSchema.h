// The configuration of one PDM system and customization, read from one "QKTSchema" element of
// the configuration schema file: identity, client settings and the definitions (object and
// relation classes, attributes, forms, PDM trees, dynamic actions, data sources, date formats).
//
// The schema owns every definition it reads; the lists and tables below hand out plain
// pointers to them, valid as long as the schema lives. A schema is never copied.
#ifndef QKTSchema_h
#define QKTSchema_h

#include <memory>
#include <string>
#include <unordered_map>

#include "CATListOfCATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class CATHashTabQKTHashTableAttribute;
class QKTSchemaLanguages;
class QKTSessionSettings;
class QKTBoundingBoxAttributes;
class QKTSchemaDateFormat;
class QKTCatiaNodeBehaviorDefinitions;
class QKTSchemaNode;
class QKTSchemaObject;
class QKTSchemaRelation;
class QKTSchemaAttribute;
class QKTSchemaForm;
class QKTSchemaDataSource;
class QKTSchemaDynamicAction;
class QKTPdmTree;

class QKTSchema : public QKTSchemaElementBase {
 public:
  QKTSchema();
  ~QKTSchema() override;
  QKTSchema(const QKTSchema&) = delete;
  QKTSchema& operator=(const QKTSchema&) = delete;

  static QKTSchemaElementBase* CreateObject();

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  // ---- Plain getters ------------------------------------------------------------------------
  const CATUnicodeString& GetSystem() const { return m_usSystem; }
  const CATUnicodeString& GetCustomization() const { return m_usCustomization; }
  const CATUnicodeString& GetSchemaNlsCatalogName() const { return m_usSchemaNlsCatalogName; }
  const CATUnicodeString& GetSystemDisplayName() const { return m_usSystemDisplayName; }
  const CATUnicodeString& GetSystemVisibleLength() const { return m_usSystemVisibleLength; }
  const CATUnicodeString& GetSystemAllowedLength() const { return m_usSystemAllowedLength; }
  // Returns the setting's text (not a flag).
  const CATUnicodeString& SetReadOnlyFlagIsSet() const { return m_usSetReadOnly; }
  const CATUnicodeString& NeverReloadCatiaDocAfterUpdate() const { return m_usNeverReloadCatiaDocAfterUpdate; }
  const CATUnicodeString& GetShowDisplayStringInListView() const { return m_usShowDisplayStringInQueryListView; }
  const CATUnicodeString& GetShowDataSourceNlsValues() const { return m_usShowDataSourceNlsValues; }
  const CATListValCATUnicodeString& GetToolbarIconsToRemove() const { return m_ToolbarIconsToRemove; }
  const CATListValCATUnicodeString& GetQueryDialogActionsToAdd() const { return m_QueryDialogActionsToAdd; }
  const CATUnicodeString& GetExMapPath() const { return m_usExMapPath; }
  const CATUnicodeString& GetSoapTargetUrl() const { return m_usSoapTargetUrl; }
  const CATUnicodeString& GetAddTempPrefix() const { return m_usAddTempPrefix; }
  const CATUnicodeString& GetExternalExec() const { return m_usExternalExec; }
  const CATUnicodeString& GetExtSoapClientCallPathEnvVar() const { return m_usExtSoapClientCallPathEnvVar; }
  const CATUnicodeString& GetExtFileClientCallPathEnvVar() const { return m_usExtFileClientCallPathEnvVar; }
  const CATUnicodeString& GetKeyAttr() const { return m_usKeyAttr; }
  const CATUnicodeString& GetClassAttr() const { return m_usClassAttr; }
  const CATUnicodeString& GetRelationAttr() const { return m_usRelationAttr; }
  const CATUnicodeString& GetRelationshipAttr() const { return m_usRelationshipAttr; }
  const CATUnicodeString& GetLeftRelationshipAttr() const { return m_usLeftRelationshipAttr; }
  const CATUnicodeString& GetRightRelationshipAttr() const { return m_usRightRelationshipAttr; }
  const CATUnicodeString& GetLeftRelationClassAttribute() const { return m_usLeftRelationClassAttribute; }
  const CATUnicodeString& GetRightRelationClassAttribute() const { return m_usRightRelationClassAttribute; }
  const CATUnicodeString& GetExtendedRelationClassAttribute() const { return m_usExtendedRelationClassAttribute; }
  const CATUnicodeString& GetStandardPartUserDefPropAttribute() const { return m_usStandardPartUserDefPropAttribute; }
  const CATUnicodeString& GetTemplateCatiaFilePath() const { return m_usTemplateCatiaFilePath; }
  int GetObjectCount() const { return m_ListOfObjects.Size(); }
  int GetRelationCount() const { return m_ListOfRelations.Size(); }
  int GetPdmTreeCount() const { return m_ListOfPdmTrees.Size(); }
  int GetDynamicActionCount() const { return m_ListOfDynamicActions.Size(); }
  int GetFormCount() const { return m_ListOfForms.Size(); }

  // ---- Single definitions -------------------------------------------------------------------
  HRESULT GetInstalledLanguagesPtr(QKTSchemaLanguages** oppInstalledLanguages);
  HRESULT GetSessionSettingsPtr(QKTSessionSettings** ppSessionSettings);
  HRESULT GetCatiaNodeBehaviorDefinitionsPtr(QKTCatiaNodeBehaviorDefinitions** ppCatiaNodeBehaviorDefinitions);
  HRESULT GetBoundingBoxAttributesPtr(QKTBoundingBoxAttributes** ppBoundingBoxAttributes);

  // ---- Interpreting getters -----------------------------------------------------------------
  HRESULT GetQktWindowColor(float* opRed, float* opGreen, float* opBlue);
  int GetMaxDescAttrLength();
  HRESULT GetMaxExpansionLevel(int* pMaxExpansionLevel);
  HRESULT GetStandardPartFileInfo(unsigned char* pbDownload, CATUnicodeString* localDir);

  // ---- Parallel lists -----------------------------------------------------------------------
  HRESULT GetPartClassInformation(CATListValCATUnicodeString* pPartClassNames,
                                  CATListValCATUnicodeString* pPartClassCanHaveSubParts);
  HRESULT GetUpdateUdpInformation(CATListValCATUnicodeString* pUdpCatiaInfos,
                                  CATListValCATUnicodeString* pUdpDisplayNames);

  // ---- Lookups by name (exact, first match in document order) -------------------------------
  HRESULT GetObjectPtr(const CATUnicodeString& iusName, QKTSchemaObject** ppObject);
  HRESULT GetRelationPtr(const CATUnicodeString& iusName, QKTSchemaRelation** ppRelation);
  HRESULT GetNodePtr(const CATUnicodeString& iusName, QKTSchemaNode** ppNode);
  HRESULT GetPdmTreePtr(const CATUnicodeString& iusName, QKTPdmTree** ppPdmTree);
  HRESULT GetDynamicActionPtr(const CATUnicodeString& iusName, QKTSchemaDynamicAction** ppDynamicAction);
  HRESULT GetFormPtr(const CATUnicodeString& usName, QKTSchemaForm** ppForm);
  HRESULT GetDynamicFormPtr(const CATUnicodeString& iusName, QKTSchemaForm** ppForm);
  HRESULT GetQktAttributePtr(const CATUnicodeString& iusName, QKTSchemaAttribute** ppAttribute);
  HRESULT GetAttributePtr(const CATUnicodeString& iusName, QKTSchemaAttribute** ppAttribute);
  HRESULT GetDataSourcePtr(const CATUnicodeString& iusName, QKTSchemaDataSource** ppDataSource);
  HRESULT GetDateFormatPtr(const CATUnicodeString& iusName, QKTSchemaDateFormat** ppDateFormat);

  // ---- Lookups by position (1 .. count) -----------------------------------------------------
  HRESULT GetObjectPtr(int Index, QKTSchemaObject** ppObject);
  HRESULT GetRelationPtr(int Index, QKTSchemaRelation** ppRelation);
  HRESULT GetPdmTreePtr(int Index, QKTPdmTree** ppPdmTree);
  HRESULT GetDynamicActionPtr(int Index, QKTSchemaDynamicAction** ppDynamicAction);
  HRESULT GetFormPtr(int Index, QKTSchemaForm** ppForm);
  // The data sources of both kinds in reading order ("dataSource" first, then "qktDataSource").
  int GetDataSourceCount() const { return m_ListOfDataSources.Size(); }
  HRESULT GetDataSourcePtr(int Index, QKTSchemaDataSource** ppDataSource);

  // ---- The two fixed forms ------------------------------------------------------------------
  HRESULT GetLoginFormPtr(QKTSchemaForm** ppForm);
  HRESULT GetPdmSessionConfigFormPtr(QKTSchemaForm** ppForm);

  // Empties the value lists of the data sources that take their values from the PDM session.
  HRESULT RemovePdmSessionDataSourceValues();

 private:
  // A name index over one pointer list: name -> first position. It follows the list as it
  // grows and is rebuilt when the list shrinks, so the first match in document order wins.
  struct NameIndex {
    std::unordered_map<std::string, int> m_First;
    int m_Indexed = 0;
    void Clear() { m_First.clear(); m_Indexed = 0; }
  };
  template <class GetKey>
  static int LocateByName(const CATListPtrQKTSchemaElementBase& iList, NameIndex& ioIndex,
                          const CATUnicodeString& iusName, GetKey iGetKey);

  HRESULT ReadSettings(const CATIDOMElement_var& ispElement);
  HRESULT ReadDefinitions(const CATIDOMElement_var& ispElement);
  HRESULT ReadRecurring(const CATIDOMElement_var& ispElement, const char* iTag, CATListPtrQKTSchemaElementBase* ipList,
                        CATHashTabQKTHashTableAttribute* ipTable, QKTSchemaElementFactory iFactory);
  template <class T>
  HRESULT ReadSingle(const CATIDOMElement_var& ispElement, const char* iTag, std::unique_ptr<T>& oMember,
                     QKTSchemaElementFactory iFactory);

  // Identity and settings, as written in the file.
  CATUnicodeString m_usSystem;
  CATUnicodeString m_usCustomization;
  CATUnicodeString m_usSchemaNlsCatalogName;
  CATUnicodeString m_usSystemDisplayName;
  CATUnicodeString m_usSystemVisibleLength;
  CATUnicodeString m_usSystemAllowedLength;
  std::unique_ptr<QKTSchemaLanguages> m_pInstalledLanguages;
  CATUnicodeString m_usMaxExpansionLevel;
  CATUnicodeString m_usSetReadOnly;
  CATUnicodeString m_usNeverReloadCatiaDocAfterUpdate;
  CATUnicodeString m_usShowDisplayStringInQueryListView;
  CATUnicodeString m_usMaxDescAttrLength;
  int m_iMaxDescAttrLength = -1;
  CATUnicodeString m_usShowDataSourceNlsValues;
  CATListValCATUnicodeString m_ToolbarIconsToRemove;
  CATListValCATUnicodeString m_QueryDialogActionsToAdd;
  CATUnicodeString m_usExMapPath;
  CATUnicodeString m_usSoapTargetUrl;
  CATUnicodeString m_usAddTempPrefix;
  CATUnicodeString m_usExternalExec;
  CATUnicodeString m_usExtSoapClientCallPathEnvVar;
  CATUnicodeString m_usExtFileClientCallPathEnvVar;
  CATUnicodeString m_usKeyAttr;
  CATUnicodeString m_usClassAttr;
  CATUnicodeString m_usRelationAttr;
  CATUnicodeString m_usRelationshipAttr;
  CATUnicodeString m_usLeftRelationshipAttr;
  CATUnicodeString m_usRightRelationshipAttr;
  CATUnicodeString m_usLeftRelationClassAttribute;
  CATUnicodeString m_usRightRelationClassAttribute;
  CATUnicodeString m_usExtendedRelationClassAttribute;
  CATUnicodeString m_usStandardPartUserDefPropAttribute;
  std::unique_ptr<QKTSessionSettings> m_pSessionSettings;
  std::unique_ptr<QKTBoundingBoxAttributes> m_pBoundingBoxAttributes;
  CATUnicodeString m_usQktWindowColorRed;
  CATUnicodeString m_usQktWindowColorGreen;
  CATUnicodeString m_usQktWindowColorBlue;
  CATListValCATUnicodeString m_PartClassNames;
  CATListValCATUnicodeString m_PartClassCanHaveSubParts;
  CATUnicodeString m_usDownloadStandardPartFiles;
  CATUnicodeString m_usLocalStandardPartFileDir;
  std::unique_ptr<QKTCatiaNodeBehaviorDefinitions> m_pCatiaNodeBehaviorDefinitions;
  CATUnicodeString m_usTemplateCatiaFilePath;
  CATListValCATUnicodeString m_UdpCatiaInfos;
  CATListValCATUnicodeString m_UdpDisplayNames;

  // Definitions (document order). Entries are QKTSchemaRelation, QKTSchemaObject,
  // QKTSchemaAttribute, QKTSchemaForm, QKTSchemaDynamicAction, QKTPdmTree and
  // QKTSchemaDateFormat objects respectively.
  CATListPtrQKTSchemaElementBase m_ListOfRelations;
  CATListPtrQKTSchemaElementBase m_ListOfObjects;
  std::unique_ptr<CATHashTabQKTHashTableAttribute> m_AttributeTable;   // "attribute" by name
  CATListPtrQKTSchemaElementBase m_ListOfQktAttributes;
  CATListPtrQKTSchemaElementBase m_ListOfForms;
  std::unique_ptr<CATHashTabQKTHashTableAttribute> m_DataSourceTable;  // both data-source kinds by name
  CATListPtrQKTSchemaElementBase m_ListOfDynamicActions;
  CATListPtrQKTSchemaElementBase m_ListOfPdmTrees;
  CATListPtrQKTSchemaElementBase m_ListOfDateFormats;
  // The entries of the two tables in reading order, for walks over every definition.
  CATListPtrQKTSchemaElementBase m_ListOfAttributes;
  CATListPtrQKTSchemaElementBase m_ListOfDataSources;

  // Owner of every definition read into the lists and tables above.
  QKTSchemaOwnedElements m_OwnedDefinitions;
  NameIndex m_ObjectIndex;
  NameIndex m_RelationIndex;
  NameIndex m_FormIndex;
};

#endif
