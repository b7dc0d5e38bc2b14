// The PDM session of the process: the login information and what the server tells about the
// session after the login (the session information node and its string attributes), with the
// client settings derived from them (file classes and document types, relation classes,
// switches).
//
// Session attributes are the string attributes of the session information node, each kept
// whole and split at "|" (each distinct piece once, in order of first appearance). Every
// derived setting is read afresh from them; nothing is cached. A missing attribute is answered
// by the lookups with the plain failure code (no error object); what it means for a setting is
// decided per setting.
//
// The password is held only while the session needs it: it is zeroed when the login
// information is cleared or replaced and is never traced.
#ifndef QKTPdmSessionUtil_h
#define QKTPdmSessionUtil_h

#include "CATBaseUnknown.h"
#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTBomType.h"
#include "QKTINodeAttributes.h"
#include "QKTNodeAttributeClasses.h"

// The data types of node attributes: the values of the "type" of an attribute element "a" (an
// element without "type" holds a "GenericString"). Compared exactly.
extern const CATUnicodeString usSTRING;            // "GenericString"
extern const CATUnicodeString usSIMPLE_LIST;       // "GenericSimpleList"
extern const CATUnicodeString usNAME_VALUE_LIST;   // "GenericNameValueList"
extern const CATUnicodeString usTABLE;             // "GenericTable"
extern const CATUnicodeString usOBJECT;            // "GenericObject"
extern const CATUnicodeString usOBJECT_LIST;       // "GenericObjectList"

// The enumerations have int as their underlying type: a value out of their range can be passed
// and is refused by the operations, not undefined.

// Kinds of CATIA file stored in the PDM.
enum QKTCatiaFileClass : int {
  QKT_CATIAFILECLASS_INVALID = 0,
  QKT_CATIAFILECLASS_CATPRODUCT = 1,
  QKT_CATIAFILECLASS_CATPART = 2,
  QKT_CATIAFILECLASS_CATDRAWING = 3,
  QKT_CATIAFILECLASS_ARCHIVE = 4,
  QKT_CATIAFILECLASS_CGR = 5,
  QKT_CATIAFILECLASS_DESIGNTABLE = 6,
  QKT_CATIAFILECLASS_V4MODEL = 7,
  QKT_CATIAFILECLASS_FIRST = 1,
  QKT_CATIAFILECLASS_LAST = 7
};

// Relation classes the server defines for the client's structures.
enum QKTPdmRelClass : int {
  QKT_PDM_REL_CLASS_INVALID = 0,
  QKT_PDM_REL_CLASS_DOC_STRUCT = 1,       // "CatiaDocStructRelType"
  QKT_PDM_REL_CLASS_DOC_TO_DRW = 2,       // "CatiaDocToDrwRelType"
  QKT_PDM_REL_CLASS_MODEL_LINK = 3,       // "CatiaModelLinkRelType"
  QKT_PDM_REL_CLASS_DRW_TO_2DFILE = 4,    // "CatiaDrwTo2DFileRelType"
  QKT_PDM_REL_CLASS_BOM_PART_STRUCT = 5   // "BomPartStructRelType"
};

enum QKTPdmSessionStringAttr : int {
  PDMSESSION_STRINGATTR_CATIA_INSTANCE_NAME = 1,
  PDMSESSION_STRINGATTR_CATIA_INSTANCE_DESCRIPTION = 2,
  PDMSESSION_STRINGATTR_CATIA_PART_NUMBER = 3,
  PDMSESSION_STRINGATTR_CATIA_NOMENCLATURE = 4,
  PDMSESSION_STRINGATTR_CATIA_DEFINITION = 5,
  PDMSESSION_STRINGATTR_CATIA_REVISION = 6,
  PDMSESSION_STRINGATTR_CATIA_REFERENCE_DESCRIPTION = 7,
  PDMSESSION_STRINGATTR_INITIAL_QKT_VERSION_PART = 8,
  PDMSESSION_STRINGATTR_INITIAL_QKT_VERSION_FILE = 9,
  PDMSESSION_STRINGATTR_PDM_PART_CLASS = 10,
  PDMSESSION_STRINGATTR_DEFAULT_PDM_PART_CLASS = 11,
  PDMSESSION_STRINGATTR_FIRST = 1,
  PDMSESSION_STRINGATTR_LAST = 11
};

enum QKTPdmSessionListAttr : int {
  PDMSESSION_LISTATTR_ONE = 1,
  PDMSESSION_LISTATTR_TWO = 2,
  PDMSESSION_LISTATTR_THREE = 3,
  PDMSESSION_LISTATTR_FIRST = 1,
  PDMSESSION_LISTATTR_LAST = 3
};

enum QKTPdmSessionBooleanAttr : int {
  PDMSESSION_BOOLATTR_USE_BOM_PART_STRUCTURE = 1,
  PDMSESSION_BOOLATTR_MULTI_QUANTITY_RELATION_ALLOWED = 2,
  PDMSESSION_BOOLATTR_THREE = 3,
  PDMSESSION_BOOLATTR_FIRST = 1,
  PDMSESSION_BOOLATTR_LAST = 3
};

class QKTPdmSessionUtil {
 public:
  // ---- Login information -------------------------------------------------------------------
  // Checks everything first (login-attribute XML not empty, the schema's password method
  // readable, user and password given unless the method is "WinAuth") and only then replaces
  // all five texts: a refused call leaves the former login information whole. "WinAuth"
  // stores user and password empty, "MD5" the password's digest, any other method the
  // password as typed.
  static HRESULT SetSessionLoginInformation(const CATUnicodeString& usUser, const CATUnicodeString& usPassword,
                                            const CATUnicodeString& usLoginAttributeXmlString,
                                            const CATUnicodeString& usPdmSystem,
                                            const CATUnicodeString& usLanguageId);
  // Copies the stored texts; a null pointer skips its text.
  static HRESULT GetSessionLoginInformation(CATUnicodeString* pusUser, CATUnicodeString* pusPassword,
                                            CATUnicodeString* pusLoginAttributeXmlString,
                                            CATUnicodeString* pusPdmSystem, CATUnicodeString* pusLanguageId);
  // Empties the five texts; the password's memory is zeroed first.
  static HRESULT ClearSessionLoginInformation();

  // ---- Session information and session attributes -------------------------------------------
  // Creates the node "QktSessionInformation" over the element and stores its string
  // attributes; attributes of the same name are replaced, all others stay.
  static HRESULT SetPdmSessionInfoNode(const CATIDOMElement_var& spIDOMElementOnInfoNode);
  // Empties both attribute tables; the node stays held.
  static void RemoveAllPdmSessionAttributes();
  static void PrintPdmSessionAttributes();

  static HRESULT GetPdmSessionStringAttribute(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                                              const unsigned char& bReportIfNotSet);
  // The list points into the store; valid until the attribute is stored again or removed.
  static HRESULT GetPdmSessionListAttribute(const CATUnicodeString& usAttrName,
                                            CATListValCATUnicodeString** ppAttrValues,
                                            const unsigned char& bReportIfNotSet);
  static HRESULT GetPdmSessionStringAttributes(const CATListValCATUnicodeString& AttrNames,
                                               CATListValCATUnicodeString* pAttrValues);
  static HRESULT GetPdmSessionStringAttrValue(const QKTPdmSessionStringAttr& Attr, CATUnicodeString* pusAttrValue,
                                              const unsigned char& bReportIfNotSet);
  static HRESULT GetPdmSessionListAttrValue(const QKTPdmSessionListAttr& Attr,
                                            CATListValCATUnicodeString** ppAttrValues,
                                            const unsigned char& bReportIfNotSet);
  // A missing or malformed value gives the enumerator's default where it has one. For the BOM
  // part structure ask UseBomPartStructure(), the one reader of that setting.
  static HRESULT GetPdmSessionBooleanAttrValue(const QKTPdmSessionBooleanAttr& Attr, unsigned char* pbAttrValue,
                                               const unsigned char& bReportIfNotSet);
  static HRESULT GetPdmSessionInformation(CATUnicodeString* pusPdmServerProtocol, CATUnicodeString* pusPdmServerHost,
                                          CATUnicodeString* pusPdmServerPort,
                                          CATUnicodeString* pusPdmServerWebAppName);
  static HRESULT GetPdmSessionWorkspaceInformation(CATListPtrQKTSimpleListAttr* pWorkspaceInfoList);
  static HRESULT GetExternalAuthenticationString(CATUnicodeString* pusExernalAuthString);

  // ---- CATIA file classes and document types ------------------------------------------------
  static HRESULT GetCatiaPdmDocumentInformation(const QKTCatiaFileClass& CatiaFileClass, CATUnicodeString* pusPdmClass,
                                                CATUnicodeString* pusCheckInOutFormat);
  static HRESULT GetCatiaPdmDocumentTypePtrs(const QKTCatiaFileClass& CatiaFileClass,
                                             CATListValCATUnicodeString** ppTypeList);
  static HRESULT GetCatCgmFileFormat(CATUnicodeString* pusCatCgmFileFormat);
  static HRESULT GetPdfFileFormat(CATUnicodeString* pusPdfFileFormat);
  static HRESULT GetCatiaFileClassInfo(const QKTCatiaFileClass& CatiaFileClass, CATUnicodeString* pusFirstPdmClass,
                                       unsigned char* pbMoreThanOneClass, CATListValCATUnicodeString** ppClassList,
                                       const QKTBomType& BomType, unsigned char* pbIsBomFileClass);
  static HRESULT IsCatiaFileClass(const QKTCatiaFileClass& CatiaFileClass, const CATUnicodeString& usClass,
                                  unsigned char* pbIsCatiaFileClass);
  static HRESULT GetAllCatiaFileClasses(CATListValCATUnicodeString* pAllCatiaFileClasses);
  static HRESULT CatDocTypeCatToPdm(const CATUnicodeString& usCatiaDocType, CATUnicodeString* pusPdmClassName,
                                    const unsigned char& bBom);
  static HRESULT CatDocTypePdmToCat(const CATUnicodeString& usPdmClassName, CATUnicodeString* pusCatiaDocType,
                                    QKTCatiaFileClass* pCatiaFileClass);

  // ---- Relation classes and switches --------------------------------------------------------
  // BOM mode: true unless "UseBomPartStructure" is exactly "false" (also when it is missing).
  static unsigned char UseBomPartStructure();
  static unsigned char NonBomFilesAllowed();
  static unsigned char UserIsStandardPartAdmin();
  static unsigned char ShowCreateDialogsDuringUpdate();
  static unsigned char IsDeleteAllowed();
  static unsigned char IsFcsEnabled();
  static unsigned char UpdatePdmFileDataBeforeDownload();
  static HRESULT GetDesignTableInformation(unsigned char* pbUseDesignTables, CATUnicodeString* pusRelType);
  static HRESULT GetPdmRelationType(const QKTPdmRelClass& PdmRelClass, CATUnicodeString* pusPdmRelType);
  static HRESULT GetPartToPartRelationClassNames(CATListValCATUnicodeString* pClassNames);
  static HRESULT GetFileToFileRelationClassNames(CATListValCATUnicodeString* pClassNames);
  static HRESULT GetStructureRelationClassNames(CATListValCATUnicodeString* pClassNames);
  static HRESULT GetDefaultPartToPartRelationClassName(CATUnicodeString* pusDefaultPartStrucRelName);
  static HRESULT GetDefaultFileToFileRelationClassName(CATUnicodeString* pusDefaultFileStrucRelName);
  static HRESULT GetDefaultStructureRelationClassName(CATUnicodeString* pusDefaultStrucRelName);
  static HRESULT GetCatiaDocumentDataModel(CATUnicodeString* pusCatiaDocumentDataModel);
  static HRESULT GetVersionObjectCheckInMode(CATUnicodeString* pusMode);
  static CATUnicodeString GetCurrentAutonameRule();

  // Back to the load state: no login information (password zeroed), no node, no attributes.
  static void ResetSessionState();

 private:
  static HRESULT GetPdmSessionStringAttributeInternal(const CATUnicodeString& usAttrName,
                                                      CATUnicodeString* pusAttrValue,
                                                      const unsigned char& bReportIfNotSet);
  static HRESULT GetPdmSessionListAttributeInternal(const CATUnicodeString& usAttrName,
                                                    CATListValCATUnicodeString** ppAttrValues,
                                                    const unsigned char& bReportIfNotSet);
  static HRESULT GetPdmSessionBooleanAttributeInternal(const CATUnicodeString& usAttrName, unsigned char* pbAttrValue,
                                                       const unsigned char& bReportIfNotSet);
  static HRESULT GetPdmSessionBooleanAttrName(const QKTPdmSessionBooleanAttr& Attr, CATUnicodeString* pusAttrName,
                                              unsigned char* pbErrorIfNotFound, unsigned char* pbDefaultValue);
  static HRESULT SetPdmSessionAttribute(const CATUnicodeString& usAttrName, const CATUnicodeString& usAttrValue);
  static HRESULT SetPdmSessionAttributes(const CATListValCATUnicodeString& AttrNames,
                                         const CATListValCATUnicodeString& AttrValues);
  static HRESULT GetPdmSessionInfoNode(QKTINodeAttributes_var* pspINodeAttributes);
  static HRESULT CatDocTypePdmToCatCheck(const CATUnicodeString& usPdmClassName,
                                         const QKTCatiaFileClass& CandidateClass,
                                         const CATUnicodeString& usCandidateDocType, CATUnicodeString* pusCatiaDocType,
                                         QKTCatiaFileClass* pCatiaFileClass, unsigned char* pbIsThisCatDocClass);
  // A setting read as a switch: the default when missing, else compared with the literal.
  static unsigned char ReadSwitch(const char* iAttrName, const unsigned char& bReportIfNotSet,
                                  unsigned char iDefault, const char* iLiteral, unsigned char iValueWhenEqual);
};

#endif
