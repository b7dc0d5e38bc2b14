// Base of the records of the CATIA items of a synchronization transaction: the main product or
// drawing of a group, an auxiliary drawing, an auxiliary or child product. It holds the CATIA
// side (a product, or the editor of a drawing), the three PDM records of the item (its part,
// its CATIA file object and the structure relation of that file) and the XML text of the
// user's answers in the create dialog, and it defines the virtual interface through which the
// state handles its auxiliary records alike. Only the subclasses are made.
#ifndef QKTCatiaNodeForSync_h
#define QKTCatiaNodeForSync_h

#include "CATCollec.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATUnicodeString.h"
#include "QKTPdmNodeForSync.h"

class CATIDOMElement_var;
class CATListValCATUnicodeString;

class QKTCatiaNodeForSync {
 public:
  QKTCatiaNodeForSync(const CATUnicodeString& usPartXmlTag, const CATUnicodeString& usFileXmlTag);
  QKTCatiaNodeForSync(const QKTCatiaNodeForSync& iOther);
  QKTCatiaNodeForSync& operator=(const QKTCatiaNodeForSync& iOther);
  virtual ~QKTCatiaNodeForSync();

  // Reads the item's element of a response (the base reads nothing).
  virtual HRESULT UpdateFromXml(const CATIDOMElement_var& spIDOMElement);
  // Appends the item's element (the base writes nothing).
  virtual HRESULT ToXml(CATUnicodeString* pusXmlString) const;
  // Whether the PDM must act on the item, one text per action, whether a new PDM file object is
  // to be made (the base: no action).
  virtual HRESULT NeedsPdmUpdate(unsigned char* pbNeedsPdmUpdate, CATListValCATUnicodeString* pActionTexts,
                                 unsigned char* pbNewFileObject) const;
  virtual HRESULT Print() const;
  // The element of the item's CATIA side and the CATIA property that identifies the item in a
  // response (the base: empty texts).
  virtual CATUnicodeString GetCatiaNodeXmlTag();
  virtual CATUnicodeString GetIdentifyingCatiaAttributeXmlTag();
  virtual HRESULT GetIdentifyingCatiaAttributeValue(CATUnicodeString* pAttrValue);
  virtual CATIProduct_var GetPsnNode() const;
  // Same product; without a product on either side, the same drawing editor.
  virtual int operator==(const QKTCatiaNodeForSync& iOther) const;
  virtual int operator!=(const QKTCatiaNodeForSync& iOther) const;

  // The user's answers of the create dialog, written into every later request. Only a
  // well-formed XML fragment is taken (an empty text clears them); anything else is refused and
  // the former answers stay.
  HRESULT SetDialogXmlString(const CATUnicodeString& usDialogXmlString);
  const CATUnicodeString& GetDialogXmlString() const { return m_usDialogXmlString; }
  CATIEditor_var GetDrwDoc() const { return m_spIEditorOnDrw; }
  // Pointers to the part, file and file-relation records; valid while the record lives.
  HRESULT GetPdmNodesForSync(QKTPdmNodeForSync** ppPartPdmNodeForSync, QKTPdmNodeForSync** ppFilePdmNodeForSync,
                             QKTPdmNodeForSync** ppFileRelPdmNodeForSync);
  // The PDM class of the item's CATIA file object (the create dialog asks the user about it).
  HRESULT GetCatiaFilePdmClassName(CATUnicodeString* pusCatiaFilePdmClassName) const;

 protected:
  // "CATDrawing" without product, else the product's type, which must be "CATProduct" or "CATPart".
  HRESULT GetCatiaFileType(CATUnicodeString* pusCatiaFileType) const;
  // The part record from the product's link to its PDM part.
  HRESULT BuildPartPdmNodeFromSyncFromPsnNode();
  // The error (message iMessageId of QKTUserMessages) of a response that holds no single record
  // the item needs: it names the product's file and part number, or the record's node text
  // (iRecord) without a product.
  HRESULT AnswerWithoutRecord(const char* iMessageId, const QKTPdmNodeForSync& iRecord) const;

  CATIProduct_var m_spIProduct;
  CATIEditor_var m_spIEditorOnDrw;
  QKTPdmNodeForSync m_PartPdmNodeForSync;
  QKTPdmNodeForSync m_FilePdmNodeForSync;
  QKTPdmNodeForSync m_FileRelPdmNodeForSync;
  CATUnicodeString m_usDialogXmlString;
};

CATLISTP_DECLARE(QKTCatiaNodeForSync)

#endif
