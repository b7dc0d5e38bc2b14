// The record of one child product of a group ("auxPsnNodeForSync" or "bomChildPsnNodeForSync"):
// the child's product, or none for a child removed from CATIA, the PDM object of its CATIA file
// and the PDM file-structure relation that ties that file to its parent's file. It works out
// the PDM actions the child needs, writes the child's element with its CATIA properties and
// placement, and reads the server's answer for the child.
#ifndef QKTChildPsnNodeForSync_h
#define QKTChildPsnNodeForSync_h

#include "QKTCatiaNodeForSync.h"

class QKTIPdmRelNode_var;

class QKTChildPsnNodeForSync : public QKTCatiaNodeForSync {
 public:
  explicit QKTChildPsnNodeForSync(const CATUnicodeString& usXmlTag);
  QKTChildPsnNodeForSync(const QKTChildPsnNodeForSync& iOther);
  QKTChildPsnNodeForSync& operator=(const QKTChildPsnNodeForSync& iOther);
  ~QKTChildPsnNodeForSync() override;

  // From a child product; relatedFileKeys are the keys of the file objects related to the group.
  HRESULT BuildFromChildPsnNode(const CATIProduct_var& spIProduct, const CATListValCATUnicodeString& RelatedFileKeys);
  // A child whose product is gone, from its PDM file object.
  HRESULT BuildFromAuxQktFileNode(const QKTIPdmNode_var& spIPdmNodeOnFile);
  // A child instance removed in CATIA, from its PDM file-structure relation.
  HRESULT BuildFromQktFileStrucRel(const QKTIPdmRelNode_var& spIPdmRelNodeOnFileStrucRel);

  HRESULT UpdateFromXml(const CATIDOMElement_var& spIDOMElement) override;
  HRESULT ToXml(CATUnicodeString* pusXmlString) const override;
  HRESULT NeedsPdmUpdate(unsigned char* pbNeedsPdmUpdate, CATListValCATUnicodeString* pActionTexts,
                         unsigned char* pbNewFileObject) const override;
  CATUnicodeString GetCatiaNodeXmlTag() override { return "psnNode"; }
  CATUnicodeString GetIdentifyingCatiaAttributeXmlTag() override { return "CatiaPartNumber"; }
  // The product's part number; a plain failure without product or with an empty part number.
  HRESULT GetIdentifyingCatiaAttributeValue(CATUnicodeString* pAttrValue) override;
  using QKTCatiaNodeForSync::operator==;
  using QKTCatiaNodeForSync::operator!=;
  int operator==(const QKTChildPsnNodeForSync& iOther) const;
  int operator!=(const QKTChildPsnNodeForSync& iOther) const;
  const CATUnicodeString& GetXmlTag() const { return m_usXmlTag; }

 private:
  HRESULT PsnNodeToXml(CATUnicodeString* pusXmlString) const;

  CATUnicodeString m_usXmlTag;
};

#endif
