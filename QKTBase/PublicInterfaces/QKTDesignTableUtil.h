// The design tables of products and drawings against the PDM: collecting them (refusing sheet
// files that are missing or whose names collide), sorting a product's design tables into dirty,
// new, newly related and untouched ones together with the design-table relations the product
// no longer uses, and linking the design-table PDM objects of a loaded CATIA file in the
// session index. The class is static only and keeps no state; result lists belong to the caller.
#ifndef QKTDesignTableUtil_h
#define QKTDesignTableUtil_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATIDrawing_var;
class CATIParmPublisher_var;
class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATListValQKTDesignTable;
class QKTIPdmNode_var;

class QKTDesignTableUtil {
 public:
  // Sorts the design tables of the product against the PDM. The lists come in parallel pairs
  // (dirty tables and their PDM objects, newly related tables and their PDM objects, untouched
  // tables and their relations) that are given together or not at all; every given list is
  // emptied first. A session without design tables, or a product whose reference cannot be had,
  // leaves every list empty.
  static HRESULT GetDesignTableInformation(const CATIProduct_var& spIProduct, CATListValQKTDesignTable* pDirtyDesignTables,
                                           CATListValCATBaseUnknown_var* pDirtyDesignTablesPdmObjNodes,
                                           CATListValQKTDesignTable* pNewDesignTables,
                                           CATListValQKTDesignTable* pNewlyRelatedDesignTables,
                                           CATListValCATBaseUnknown_var* pNewlyRelatedPdmDesignTablePdmObjNodes,
                                           CATListValCATBaseUnknown_var* pSurplusDesignTablePdmRelNodes,
                                           CATListValQKTDesignTable* pUntouchedDesignTables,
                                           CATListValCATBaseUnknown_var* pUntouchedDesignTablePdmRelNodes,
                                           const CATUnicodeString& usCallerName);
  // The design tables of the product's reference (a product document's under its first relation
  // set, a part's directly) and their PDM file object infos. A reference that cannot be had sets
  // the found flag false and succeeds with the lists untouched.
  static HRESULT GetDesignTables(const CATIProduct_var& spIProductOnReference, CATListValQKTDesignTable* pDesignTables,
                                 CATListValCATUnicodeString* pPdmFileObjInfos, unsigned char* pbReferenceFound);
  static HRESULT GetDesignTables(const CATIDrawing_var& spIDrawing, CATListValQKTDesignTable* pDesignTables);
  // Links the PDM file object info of every design-table object related to the CATIA file node
  // to that object in the session index, unless it is linked already.
  static HRESULT AddRelatedDesTabPdmObjsToLoadMgr(const QKTIPdmNode_var& spIPdmNodeOnCatiaFileNode);
  static HRESULT PrintDesignTableList(const CATListValQKTDesignTable& DesignTables);
  static HRESULT PrintDesignTableInformation(const CATIProduct_var& spIProduct);

 private:
  friend class TSTDesignTableUtilAccess;

  static HRESULT GetDesignTables(const CATIParmPublisher_var& spIParmPublisher, CATListValQKTDesignTable* pDesignTables,
                                 const bool& bDirectlyFromPublisher);
  static HRESULT GetRelatedDesignTablePdmObjs(const QKTIPdmNode_var& spIPdmNodeOnCatiaFileNode,
                                              CATListValCATBaseUnknown_var* pDesignTablePdmObjs);
  static HRESULT CheckForDesignTablePdmObjects(const CATListValQKTDesignTable& NewDesignTablesOfPsnNode,
                                               const CATListValCATUnicodeString& CorrespondingDesignTableFileNamesWithoutSuffix,
                                               CATListValQKTDesignTable* pNewDesignTables,
                                               CATListValQKTDesignTable* pNewlyRelatedDesignTables,
                                               CATListValCATBaseUnknown_var* pNewlyRelatedPdmDesignTablePdmObjNodes);
};

#endif
