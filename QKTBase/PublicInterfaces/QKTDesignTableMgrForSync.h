// The design tables of one CATIA file in a synchronization. QKTDesignTableInfoForSync is one
// design table with the PDM object of its sheet file and the relation from the CATIA file's
// PDM object to that object; QKTDesignTableMgrForSync sorts a file's design tables against the
// PDM into named lists, writes "designTableMgrForSync" into the request and reads the server's
// records ("designTableInfosForSync_All") into the FromPDM list.
#ifndef QKTDesignTableMgrForSync_h
#define QKTDesignTableMgrForSync_h

#include "CATCollec.h"
#include "CATIProduct.h"
#include "CATUnicodeString.h"
#include "QKTDesignTable.h"
#include "QKTPdmNodeForSync.h"

class CATIDOMElement_var;

class QKTDesignTableInfoForSync {
 public:
  QKTDesignTableInfoForSync();
  QKTDesignTableInfoForSync(const QKTDesignTableInfoForSync& iOther);
  QKTDesignTableInfoForSync& operator=(const QKTDesignTableInfoForSync& iOther);
  ~QKTDesignTableInfoForSync();

  // A null node: a new table; a PDM object: its sheet file's object, not yet related; a
  // relation: the relation and its right object. Only in a session that uses design tables.
  HRESULT Build(const QKTDesignTable& DesignTable, const QKTIPdmNode_var& spIPdmNode);
  HRESULT UpdateFromXml(const CATIDOMElement_var& spIDOMElement);
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;
  CATUnicodeString ToString() const;
  // Equal when one holds a design table and both hold the same one.
  int operator==(const QKTDesignTableInfoForSync& iOther) const;
  int operator!=(const QKTDesignTableInfoForSync& iOther) const;

  const QKTDesignTable& GetDesignTable() const { return m_DesignTable; }
  const QKTPdmNodeForSync& GetPdmObj() const { return m_DesTabPdmObjForSync; }
  const QKTPdmNodeForSync& GetPdmRel() const { return m_DesTabPdmRelForSync; }

 private:
  QKTDesignTable m_DesignTable;
  QKTPdmNodeForSync m_DesTabPdmObjForSync;
  QKTPdmNodeForSync m_DesTabPdmRelForSync;
};

CATLISTV_DECLARE(QKTDesignTableInfoForSync)

class QKTDesignTableMgrForSync {
 public:
  QKTDesignTableMgrForSync();
  QKTDesignTableMgrForSync(const QKTDesignTableMgrForSync& iOther);
  QKTDesignTableMgrForSync& operator=(const QKTDesignTableMgrForSync& iOther);
  ~QKTDesignTableMgrForSync();

  // Rebuilds the lists New, NewlyRelated, Deleted, Dirty and Untouched (FromPDM stays).
  HRESULT BuildFromPsnNode(const CATIProduct_var& spIProduct);
  // Writes New, NewlyRelated, Deleted and Untouched.
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;
  // Replaces FromPDM by the response's records.
  HRESULT UpdateFromXml(const CATIDOMElement_var& spIDOMElement);
  void Print() const;

  const CATListValQKTDesignTableInfoForSync& GetNew() const { return m_NewDesignTableInfosForSync; }
  const CATListValQKTDesignTableInfoForSync& GetNewlyRelated() const { return m_NewlyRelatedDesignTableInfosForSync; }
  const CATListValQKTDesignTableInfoForSync& GetDeleted() const { return m_DeletedDesignTableInfosForSync; }
  const CATListValQKTDesignTableInfoForSync& GetDirty() const { return m_DirtyDesignTableInfosForSync; }
  const CATListValQKTDesignTableInfoForSync& GetUntouched() const { return m_UntouchedDesignTableInfosForSync; }
  const CATListValQKTDesignTableInfoForSync& GetFromPdm() const { return m_DesignTableInfosForSyncFromPdm; }

 private:
  HRESULT DesignTableInfoListToXml(const CATListValQKTDesignTableInfoForSync& List, const CATUnicodeString& usListName,
                                   CATUnicodeString* pusXmlString) const;
  void PrintDesignTableInfoList(const CATUnicodeString& usListName,
                                const CATListValQKTDesignTableInfoForSync& List) const;

  CATListValQKTDesignTableInfoForSync m_NewDesignTableInfosForSync;
  CATListValQKTDesignTableInfoForSync m_NewlyRelatedDesignTableInfosForSync;
  CATListValQKTDesignTableInfoForSync m_DeletedDesignTableInfosForSync;
  CATListValQKTDesignTableInfoForSync m_DirtyDesignTableInfosForSync;
  CATListValQKTDesignTableInfoForSync m_UntouchedDesignTableInfosForSync;
  CATListValQKTDesignTableInfoForSync m_DesignTableInfosForSyncFromPdm;
  CATIProduct_var m_spIProductOnPsnNode;
};

#endif
