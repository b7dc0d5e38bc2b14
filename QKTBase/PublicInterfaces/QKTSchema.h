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
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTSchemaElementBase.h"
#include "QKTSchemaXmlUtil.h"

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
  const CATUnicodeString& GetSystem() const { return m_Settings.m_usSystem; }
  const CATUnicodeString& GetCustomization() const { return m_Settings.m_usCustomization; }
  const CATUnicodeString& GetSchemaNlsCatalogName() const { return m_Settings.m_usSchemaNlsCatalogName; }
  const CATUnicodeString& GetSystemDisplayName() const { return m_Settings.m_usSystemDisplayName; }
  const CATUnicodeString& GetSystemVisibleLength() const { return m_Settings.m_usSystemVisibleLength; }
  const CATUnicodeString& GetSystemAllowedLength() const { return m_Settings.m_usSystemAllowedLength; }
  // Returns the setting's text (not a flag).
  const CATUnicodeString& SetReadOnlyFlagIsSet() const { return m_Settings.m_usSetReadOnly; }
  const CATUnicodeString& NeverReloadCatiaDocAfterUpdate() const {
    return m_Settings.m_usNeverReloadCatiaDocAfterUpdate;
  }
  const CATUnicodeString& GetShowDisplayStringInListView() const {
    return m_Settings.m_usShowDisplayStringInQueryListView;
  }
  const CATUnicodeString& GetShowDataSourceNlsValues() const { return m_Settings.m_usShowDataSourceNlsValues; }
  const CATListValCATUnicodeString& GetToolbarIconsToRemove() const { return m_Settings.m_ToolbarIconsToRemove; }
  const CATListValCATUnicodeString& GetQueryDialogActionsToAdd() const { return m_Settings.m_QueryDialogActionsToAdd; }
  const CATUnicodeString& GetExMapPath() const { return m_Settings.m_usExMapPath; }
  const CATUnicodeString& GetSoapTargetUrl() const { return m_Settings.m_usSoapTargetUrl; }
  const CATUnicodeString& GetAddTempPrefix() const { return m_Settings.m_usAddTempPrefix; }
  const CATUnicodeString& GetExternalExec() const { return m_Settings.m_usExternalExec; }
  const CATUnicodeString& GetExtSoapClientCallPathEnvVar() const { return m_Settings.m_usExtSoapClientCallPathEnvVar; }
  const CATUnicodeString& GetExtFileClientCallPathEnvVar() const { return m_Settings.m_usExtFileClientCallPathEnvVar; }
  const CATUnicodeString& GetKeyAttr() const { return m_Settings.m_usKeyAttr; }
  const CATUnicodeString& GetClassAttr() const { return m_Settings.m_usClassAttr; }
  const CATUnicodeString& GetRelationAttr() const { return m_Settings.m_usRelationAttr; }
  const CATUnicodeString& GetRelationshipAttr() const { return m_Settings.m_usRelationshipAttr; }
  const CATUnicodeString& GetLeftRelationshipAttr() const { return m_Settings.m_usLeftRelationshipAttr; }
  const CATUnicodeString& GetRightRelationshipAttr() const { return m_Settings.m_usRightRelationshipAttr; }
  const CATUnicodeString& GetLeftRelationClassAttribute() const { return m_Settings.m_usLeftRelationClassAttribute; }
  const CATUnicodeString& GetRightRelationClassAttribute() const { return m_Settings.m_usRightRelationClassAttribute; }
  const CATUnicodeString& GetExtendedRelationClassAttribute() const {
    return m_Settings.m_usExtendedRelationClassAttribute;
  }
  const CATUnicodeString& GetStandardPartUserDefPropAttribute() const {
    return m_Settings.m_usStandardPartUserDefPropAttribute;
  }
  const CATUnicodeString& GetTemplateCatiaFilePath() const { return m_Settings.m_usTemplateCatiaFilePath; }
  int GetObjectCount() const { return m_Definitions.m_Objects.Size(); }
  int GetRelationCount() const { return m_Definitions.m_Relations.Size(); }
  int GetPdmTreeCount() const { return m_Definitions.m_PdmTrees.Size(); }
  int GetDynamicActionCount() const { return m_Definitions.m_DynamicActions.Size(); }
  int GetFormCount() const { return m_Definitions.m_Forms.Size(); }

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
  int GetDataSourceCount() const { return m_Definitions.m_DataSources.Size(); }
  HRESULT GetDataSourcePtr(int Index, QKTSchemaDataSource** ppDataSource);
  // The "attribute" definitions in reading order.
  int GetAttributeCount() const { return m_Definitions.m_Attributes.Size(); }
  HRESULT GetAttributePtr(int Index, QKTSchemaAttribute** ppAttribute);

  // ---- The two fixed forms ------------------------------------------------------------------
  HRESULT GetLoginFormPtr(QKTSchemaForm** ppForm);
  HRESULT GetPdmSessionConfigFormPtr(QKTSchemaForm** ppForm);

  // Empties the value lists of the data sources that take their values from the PDM session.
  HRESULT RemovePdmSessionDataSourceValues();

 private:
  // The definitions of one kind, owned in reading order (document order), with the pointer
  // list that the parse operations fill and the walks by position read (a view of the same
  // objects), and a name index: name -> first position, which follows the list as it grows.
  template <class T>
  struct Kind {
    std::vector<std::unique_ptr<T>> m_Owned;
    CATListPtrQKTSchemaElementBase m_List;
    std::unordered_map<std::string, int> m_First;
    int m_Indexed = 0;
    int Size() const { return m_List.Size(); }
    // Takes ownership of the entries the parse operations appended to the list from iFrom on.
    void AdoptFrom(int iFrom) {
      for (int i = iFrom < 1 ? 1 : iFrom; i <= m_List.Size(); ++i) m_Owned.emplace_back(static_cast<T*>(m_List[i]));
    }
    // The first definition with the name in document order, or null.
    T* Find(const CATUnicodeString& iusName) {
      for (; m_Indexed < static_cast<int>(m_Owned.size()); ++m_Indexed)
        m_First.emplace(m_Owned[m_Indexed]->GetName().StdString(), m_Indexed);  // keeps the first
      auto it = m_First.find(iusName.StdString());
      return it == m_First.end() ? nullptr : m_Owned[it->second].get();
    }
  };
  // Owns the entries (not the definitions) of a name table of definitions.
  struct TableDeleter {
    void operator()(CATHashTabQKTHashTableAttribute* ipTable) const;
  };
  using NameTable = std::unique_ptr<CATHashTabQKTHashTableAttribute, TableDeleter>;
  static NameTable NewTable();

  // Identity and settings, as written in the file. Reset by assigning a fresh one.
  struct Settings {
    CATUnicodeString m_usSystem;
    CATUnicodeString m_usCustomization;
    CATUnicodeString m_usSchemaNlsCatalogName;
    CATUnicodeString m_usSystemDisplayName;
    CATUnicodeString m_usSystemVisibleLength;
    CATUnicodeString m_usSystemAllowedLength;
    CATUnicodeString m_usMaxExpansionLevel;
    CATUnicodeString m_usSetReadOnly;
    CATUnicodeString m_usNeverReloadCatiaDocAfterUpdate;
    CATUnicodeString m_usShowDisplayStringInQueryListView;
    CATUnicodeString m_usMaxDescAttrLength;
    int m_iMaxDescAttrLength = -1;  // computed from the text on first use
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
    CATUnicodeString m_usQktWindowColorRed;
    CATUnicodeString m_usQktWindowColorGreen;
    CATUnicodeString m_usQktWindowColorBlue;
    CATListValCATUnicodeString m_PartClassNames;
    CATListValCATUnicodeString m_PartClassCanHaveSubParts;
    CATUnicodeString m_usDownloadStandardPartFiles;
    CATUnicodeString m_usLocalStandardPartFileDir;
    CATUnicodeString m_usTemplateCatiaFilePath;
    CATListValCATUnicodeString m_UdpCatiaInfos;
    CATListValCATUnicodeString m_UdpDisplayNames;
  };

  // Every definition the schema read, each kind owned by its own container. Reset by assigning
  // a fresh one.
  struct Definitions {
    Definitions();
    ~Definitions();
    Definitions(Definitions&&) noexcept;
    Definitions& operator=(Definitions&&) noexcept;

    std::unique_ptr<QKTSchemaLanguages> m_pInstalledLanguages;
    std::unique_ptr<QKTSessionSettings> m_pSessionSettings;
    std::unique_ptr<QKTBoundingBoxAttributes> m_pBoundingBoxAttributes;
    std::unique_ptr<QKTCatiaNodeBehaviorDefinitions> m_pCatiaNodeBehaviorDefinitions;
    Kind<QKTSchemaRelation> m_Relations;
    Kind<QKTSchemaObject> m_Objects;
    Kind<QKTSchemaAttribute> m_Attributes;     // "attribute", also found through m_AttributeTable
    Kind<QKTSchemaAttribute> m_QktAttributes;  // "qktAttribute"
    Kind<QKTSchemaForm> m_Forms;
    Kind<QKTSchemaDataSource> m_DataSources;   // "dataSource" then "qktDataSource"
    Kind<QKTSchemaDynamicAction> m_DynamicActions;
    Kind<QKTPdmTree> m_PdmTrees;
    Kind<QKTSchemaDateFormat> m_DateFormats;
    // The two name tables the parse operations fill (a second definition of a name fails the
    // read); their entries point to definitions owned above.
    NameTable m_AttributeTable;
    NameTable m_DataSourceTable;
  };

  // iChildren: the direct child elements with the tags of the settings; iDescendants: the
  // elements with the tags of the definitions at any depth.
  HRESULT ReadSettings(const CATIDOMElement_var& ispElement, const QKTSchemaElementsByTag& iChildren,
                       const QKTSchemaElementsByTag& iDescendants);
  HRESULT ReadDefinitions(const CATIDOMElement_var& ispElement, const QKTSchemaElementsByTag& iChildren,
                          const QKTSchemaElementsByTag& iDescendants);
  template <class T>
  HRESULT ReadRecurring(const QKTSchemaElementsByTag& iElements, const char* iTag, Kind<T>& ioKind,
                        CATHashTabQKTHashTableAttribute* ipTable, QKTSchemaElementFactory iFactory);
  template <class T>
  HRESULT ReadSingle(const CATIDOMElement_var& ispElement, const QKTSchemaElementsByTag& iElements, const char* iTag,
                     std::unique_ptr<T>& oMember, QKTSchemaElementFactory iFactory);
  // The definition of a kind by name: the first in document order, through the kind's name
  // table when it has one. Null when there is none.
  template <class T>
  static T* FindDefinition(Kind<T>& ioKind, CATHashTabQKTHashTableAttribute* ipTable, const CATUnicodeString& iusName);

  Settings m_Settings;
  Definitions m_Definitions;
};

#endif
