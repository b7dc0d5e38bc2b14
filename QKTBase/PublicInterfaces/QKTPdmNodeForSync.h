// The PDM side of one item of a synchronization transaction: the status of a PDM object or
// relation within the transaction, the PDM class to create or found, a qualifier text and the
// PDM node. A record writes itself as one element of the "synchronizePart" request, named by
// the tag it was made with, and reads the element of that name in the server's answer, where
// it finds its node by key in the session's PDM graph (so a response is merged into the graph
// before the records read it).
//
// Copies share the node. Assignment copies status, class, info and node and keeps the target's
// own tag, so a record keeps its place in the XML. Two records are equal only when both hold
// the same node object; a record without node equals no record, itself included.
#ifndef QKTPdmNodeForSync_h
#define QKTPdmNodeForSync_h

#include "CATCollec.h"
#include "CATUnicodeString.h"
#include "QKTIPdmNode.h"

class CATIDOMElement_var;
class CATListValCATUnicodeString;

// Status of one PDM object or relation within a transaction (attribute "pdmStatus").
enum QKTPdmStatus : int {
  QKT_PDM_STATUS_INVALID = 0,             // "INVALID": not determined; any text not accepted
  QKT_PDM_STATUS_NOT_IN_PDM = 1,          // "NOT_IN_PDM": to be created; never a node
  QKT_PDM_STATUS_NEW_IN_TRANSACTION = 2,  // "NEW_IN_TRANSACTION": created in this transaction
  QKT_PDM_STATUS_EXISTING = 3,            // "EXISTING": there before the transaction
  QKT_PDM_STATUS_TO_BE_DELETED = 4,       // "TO_BE_DELETED": a relation to delete
  QKT_PDM_STATUS_TO_BE_MOVED = 5          // "TO_BE_MOVED": a relation to move
};

// Status of one synchronization transaction (response element "transactionStatus").
enum QKTTransactionStatus : int {
  QKT_TRANSACTION_STATUS_INVALID = 0,
  QKT_TRANSACTION_STATUS_SUCCEEDED = 1,
  QKT_TRANSACTION_STATUS_FAILED = 2,
  QKT_TRANSACTION_STATUS_FAILED_SESSIONTIMEOUT = 3,
  QKT_TRANSACTION_STATUS_WORKING = 4,
  QKT_TRANSACTION_STATUS_WAITING_FOR_USER = 5,
  QKT_TRANSACTION_STATUS_CANCELLED_BY_USER = 6
};

class QKTPdmNodeForSync {
 public:
  explicit QKTPdmNodeForSync(const CATUnicodeString& usXmlTag);
  QKTPdmNodeForSync(const QKTPdmNodeForSync& iOther);
  QKTPdmNodeForSync& operator=(const QKTPdmNodeForSync& iOther);
  virtual ~QKTPdmNodeForSync();

  int operator==(const QKTPdmNodeForSync& iOther) const;
  int operator!=(const QKTPdmNodeForSync& iOther) const;

  QKTPdmStatus GetPdmStatus() const { return m_PdmStatus; }
  // The status text, "???" for a value out of the table.
  CATUnicodeString GetPdmStatusString() const { return PdmStatusText(m_PdmStatus); }
  CATUnicodeString GetPdmClassString() const { return m_usPdmClass; }
  CATUnicodeString GetPdmInfoString() const { return m_usPdmInfo; }
  const CATUnicodeString& GetXmlTag() const { return m_usXmlTag; }
  unsigned char PdmNodeExists() const { return !!m_spIPdmNode ? 1 : 0; }
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode) const;
  HRESULT GetPdmNodeKey(CATUnicodeString* pusPdmNodeKey) const;
  // Whether the key of the GIVEN node is in the list (a null node: no).
  HRESULT PdmNodeKeyIsInList(const QKTIPdmNode_var& spIPdmNode, const CATListValCATUnicodeString& Keys,
                             unsigned char* pbIsInList) const;
  // Whether the node's "QktCreateNewVersion" entry reads true; never fails.
  unsigned char CreateNewVersionNeeded() const;
  // "<NULL>" without node, "<ERROR>" when the description cannot be had.
  CATUnicodeString GetPdmNodeDescriptionString() const;

  // NOT_IN_PDM takes no node, NEW_IN_TRANSACTION and EXISTING need one; an empty class or info
  // keeps the former one. A refused call changes nothing.
  HRESULT SetStatus(const QKTPdmStatus& Status, const CATUnicodeString& usPdmClass, const CATUnicodeString& usPdmInfo,
                    const QKTIPdmNode_var& spIPdmNode);
  // Reads the record's element of a response: the status, and for NEW_IN_TRANSACTION and
  // EXISTING the node of the key in the PDM graph (none when the graph does not hold the key).
  HRESULT UpdateFromXml(const CATIDOMElement_var& spIDOMElement);
  // Appends the record's element; every value escaped once.
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;
  CATUnicodeString ToString() const;
  HRESULT Print() const;

  static CATUnicodeString PdmStatusText(int Status);
  // Only "NOT_IN_PDM", "NEW_IN_TRANSACTION" and "EXISTING" are read; anything else is INVALID.
  static QKTPdmStatus PdmStatusFromText(const CATUnicodeString& usText);

 private:
  CATUnicodeString m_usXmlTag;
  QKTPdmStatus m_PdmStatus;
  CATUnicodeString m_usPdmClass;
  CATUnicodeString m_usPdmInfo;
  QKTIPdmNode_var m_spIPdmNode;
};

CATLISTV_DECLARE(QKTPdmNodeForSync)

#endif
