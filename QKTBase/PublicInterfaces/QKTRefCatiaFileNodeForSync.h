// The record of one CATIA file a group's products stand for ("refCatiaFileNodeForSync"): the
// product, the PDM object of its file ("filePdmObj") and the file's design tables. A record
// read from a response has no product of its own; the state keeps the products of the records
// it replaces, so the next request can still be written.
#ifndef QKTRefCatiaFileNodeForSync_h
#define QKTRefCatiaFileNodeForSync_h

#include "CATCollec.h"
#include "CATIProduct.h"
#include "CATUnicodeString.h"
#include "QKTDesignTableMgrForSync.h"
#include "QKTPdmNodeForSync.h"

class CATIDOMElement_var;

class QKTRefCatiaFileNodeForSync {
 public:
  QKTRefCatiaFileNodeForSync();
  QKTRefCatiaFileNodeForSync(const QKTRefCatiaFileNodeForSync& iOther);
  QKTRefCatiaFileNodeForSync& operator=(const QKTRefCatiaFileNodeForSync& iOther);
  virtual ~QKTRefCatiaFileNodeForSync();

  // From a product and the file entry of the record that holds it.
  HRESULT Build(const CATIProduct_var& spIProduct, const QKTPdmNodeForSync& FileEntry);
  // Reads one "refCatiaFileNodeForSync" of a response; the product stays.
  HRESULT UpdateFromXml(const CATIDOMElement_var& spIDOMElement);
  HRESULT GetPdmNode(QKTIPdmNode_var* pspIPdmNode) const;
  // Needs the product: a record without one fails after the start tag.
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;
  void Print(const CATUnicodeString& usTitle) const;
  // Equal when both file entries hold the same PDM node.
  int operator==(const QKTRefCatiaFileNodeForSync& iOther) const;
  int operator!=(const QKTRefCatiaFileNodeForSync& iOther) const;

  CATIProduct_var GetPsnNode() const { return m_spIProduct; }
  // Gives a record read from a response the product of the record it replaces.
  void SetPsnNode(const CATIProduct_var& spIProduct) { m_spIProduct = spIProduct; }
  const QKTPdmNodeForSync& GetFilePdmNodeForSync() const { return m_FilePdmNodeForSync; }
  // The file entry, for the file item the add-in created itself during the transaction.
  QKTPdmNodeForSync& GetFilePdmNodeForSync() { return m_FilePdmNodeForSync; }
  const QKTDesignTableMgrForSync& GetDesignTableMgrForSync() const { return m_DesignTableMgrForSync; }

 private:
  CATIProduct_var m_spIProduct;
  QKTPdmNodeForSync m_FilePdmNodeForSync;
  QKTDesignTableMgrForSync m_DesignTableMgrForSync;
};

CATLISTV_DECLARE(QKTRefCatiaFileNodeForSync)

#endif
