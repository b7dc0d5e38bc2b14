// The record of a group's main node: in a product group the main product (a CATProduct or
// CATPart reference) with its PDM part and the PDM object of its CATIA file; in a drawing group
// only the PDM part the drawing documents (the drawing itself has an auxiliary drawing record).
// It works out which PDM actions the main node needs, writes "mainPsnNodeForSync" into every
// request, reads the server's answer and serves the create dialog with the part class.
#ifndef QKTMainPsnNodeForSync_h
#define QKTMainPsnNodeForSync_h

#include "QKTCatiaNodeForSync.h"

class QKTIPsnNode_var;

class QKTMainPsnNodeForSync : public QKTCatiaNodeForSync {
 public:
  // In BOM mode the part entry starts NOT_IN_PDM with the schema's first part class; a schema
  // without part classes throws.
  QKTMainPsnNodeForSync();
  QKTMainPsnNodeForSync(const QKTMainPsnNodeForSync& iOther);
  QKTMainPsnNodeForSync& operator=(const QKTMainPsnNodeForSync& iOther);
  ~QKTMainPsnNodeForSync() override;

  // A product group's record; relatedFileKeys are the keys of the CATIA file objects the PDM
  // already relates to the group's part.
  HRESULT BuildFromMainPsnNode(const CATIProduct_var& spIProductOnMainPsnNode,
                               const CATListValCATUnicodeString& RelatedFileKeys);
  // A drawing group's record: the part linked to the drawing, else a part to create.
  HRESULT BuildFromCatDrwNode(const CATIEditor_var& spIEditorOnCatDrw);
  // Reads the "mainPsnNodeForSync" element of a response. When the PDM part carries another
  // CATIA part number than the product, the product takes the PDM's, and so does the part
  // number of the file to upload when it named the product.
  HRESULT UpdateFromXml(const CATIDOMElement_var& spIDOMElement, CATUnicodeString* pusCatiaFileToUpload);
  using QKTCatiaNodeForSync::UpdateFromXml;
  HRESULT UpdatePartPdmNodeStatus(const QKTIPdmNode_var& spIPdmNodeOnPart);
  HRESULT SetCorrespondingPartPdmClassName(const CATUnicodeString& usPartPdmClassName);
  HRESULT GetCorrespondingPartPdmClassName(CATUnicodeString* pusPartPdmClassName) const;
  // Throws on failure.
  HRESULT SetCorrespondingPartPdmClassNameToDefault();
  // The PDM actions the main node needs: one text each when a list is given. The check-all flag
  // adds the checks of the CATIA file; the ignore flag tells that the product is left out of
  // the update; the creation flag that a new PDM object is to be made.
  HRESULT NeedsPdmUpdate(const unsigned char& bCheckAll, unsigned char* pbNeedsPdmUpdate,
                         CATListValCATUnicodeString* pActionTexts, unsigned char* pbIgnored,
                         unsigned char* pbNewObject) const;
  using QKTCatiaNodeForSync::NeedsPdmUpdate;
  HRESULT ToXml(CATUnicodeString* pusXmlString) const override;
  HRESULT GetPdmNodesForSync(QKTPdmNodeForSync** ppPartPdmNodeForSync, QKTPdmNodeForSync** ppFilePdmNodeForSync);
  HRESULT Print() const override;

 private:
  HRESULT GetDefaultPartPdmClassName(CATUnicodeString* pusDefaultPartPdmClassName) const;
  HRESULT CheckForChildStructureChanges(const QKTIPsnNode_var& spIPsnNode, const unsigned char& bBom,
                                        unsigned char* pbStructureChangesExist,
                                        CATListValCATUnicodeString* pActionTexts) const;
  // The part number in the action texts: the product's, or the group's for a drawing group.
  CATUnicodeString ActionPartNumber() const;

  // The group's part number, for the texts of a record without product.
  CATUnicodeString m_usGroupPartNumber;

 public:
  void SetGroupPartNumber(const CATUnicodeString& usPartNumber) { m_usGroupPartNumber = usPartNumber; }
};

#endif
