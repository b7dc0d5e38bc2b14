// The link of a product to the PDM nodes that stand for it (QKTILinkToQkt on the host's late
// type "ASMPRODUCT"): the part number under which the session index keeps the product, and the
// existence tests of its product-structure, file-structure and CATIA file PDM nodes. The tests
// look keys up in the session index and check what they find against the live product.
#ifndef QKTELinkToQktOnASMPRODUCT_h
#define QKTELinkToQktOnASMPRODUCT_h

#include "CATUnicodeString.h"
#include "QKTILinkToQkt.h"

class CATBaseUnknown_var;
class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValQKTPartInstanceInfo;
class QKTIPdmObjNode_var;
class QKTIRepNode_var;
class QKTPartInstanceInfo;

class QKTELinkToQktOnASMPRODUCT : public QKTILinkToQkt {
  CATDeclareClass

 public:
  QKTELinkToQktOnASMPRODUCT();
  ~QKTELinkToQktOnASMPRODUCT() override;
  QKTELinkToQktOnASMPRODUCT(const QKTELinkToQktOnASMPRODUCT&) = delete;
  QKTELinkToQktOnASMPRODUCT& operator=(const QKTELinkToQktOnASMPRODUCT&) = delete;

  // The PDM part of the product in pspIPdmNode, and the structure relation that places the
  // instance into its parent part in pspIPdmRelNodeOnInstance (NULL_var when the part was found
  // by its part number). The product-structure node is the relation when there is one.
  HRESULT ProdStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode,
                                 QKTIPdmRelNode_var* pspIPdmRelNodeOnInstance) override;
  HRESULT HighlightProdStrucNode(unsigned char bEmptyFirst, unsigned char bMakeCurrent,
                                 CATFrmWindow** ppFrmWindowWhereHighlighted) override;
  HRESULT CatiaFilePdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode) override;
  HRESULT HighlightCatiaFileNode(unsigned char bEmptyFirst, unsigned char bMakeCurrent,
                                 CATFrmWindow** ppFrmWindowWhereHighlighted) override;
  HRESULT FileStrucPdmNodeExists(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode,
                                 unsigned char* pbPartNumberOrVersionDiffer) override;
  HRESULT CorrespondingPdmNodesExist(unsigned char* pbExist, QKTIPdmRelNode_var* pspIPdmRelNodeOnPartRel,
                                     QKTIPdmObjNode_var* pspIPdmObjNodeOnPartObj,
                                     QKTIPdmObjNode_var* pspIPdmObjNodeOnFileObj) override;
  HRESULT SetCatiaPartNumberForLink(const CATUnicodeString& usCatiaPartNumber) override;
  HRESULT GetCatiaPartNumberForLink(CATUnicodeString* pusCatiaPartNumber, const unsigned char& bLoad) override;

  // The product-structure node and, when it can be had, the PDM part it leads to.
  HRESULT ProdStrucPdmNodeAndPart(unsigned char* pbExists, QKTIPdmNode_var* pspIPdmNode,
                                  QKTIPdmObjNode_var* pspIPdmObjNodeOnPart);
  HRESULT GetQktStructureNodes(const CATIProduct_var& spIProductOnPsnInstance,
                               const QKTIPdmRelNode_var& spIPdmRelNodeOnCorrespondingPdmNode,
                               QKTIPdmRelNode_var* pspIPdmRelNode, QKTIPdmObjNode_var* pspIPdmObjNode);
  HRESULT CheckNameAndVersion(const CATIProduct_var& spIProduct,
                              const QKTIPdmRelNode_var& spIPdmRelNodeOnFileToFileRelation, unsigned char* pbIsEqual);
  HRESULT GetCorrespondingPartPdmObjNode(const CATIProduct_var& spIProductOnReference,
                                         QKTIPdmObjNode_var* pspIPdmObjNodeOnPart);

  // ---- The product's rep nodes in PDM windows (each call searches the rep trees again) ----
  // The rep nodes of the product's place in the product structure: below the root rep nodes of
  // the PDM window that shows the product's root part (appended); the window, when the pointer
  // given holds NULL.
  HRESULT GetCorrespondingProdStrucRepNodes(CATListValCATBaseUnknown_var* pProdStrucRepNodes,
                                            CATFrmWindow** ppFrmWindow);
  // Below one root rep node, along the path: the relation rep node that places the product's
  // part, or the root itself for an empty path. A plain failure when the path leaves the tree.
  HRESULT GetTargetProdStrucRepNode(const CATBaseUnknown_var& spRootRepNode,
                                    const CATListValQKTPartInstanceInfo& PathToRootPartInstanceInfoList,
                                    QKTIRepNode_var* pspIRepNodeOnTargetProdStrucNode);
  // One step down the path: the rep node of the child part that the entry's instance name places.
  HRESULT ExpandToChildPart(const QKTIRepNode_var& spIRepNodeOnPartNode, const QKTPartInstanceInfo& PartInstanceInfo,
                            QKTIRepNode_var* pspIRepNodeOnChildPart);
  // The rep nodes of the product's CATIA document (the list is emptied first).
  HRESULT GetCorrespondingCatiaFileRepNodes(CATListValCATBaseUnknown_var* pCatiaFileRepNodes);
  // The rep nodes of the file below a product-structure rep node's part (emptied first).
  HRESULT GetRelatedCatiaFileNodes(const QKTIRepNode_var& spIRepNodeOnProdStrucNode, const CATUnicodeString& usFileName,
                                   CATListValCATBaseUnknown_var* pCatiaFileRepNodes);

 private:
  CATUnicodeString m_usCatiaPartNumberForLink;
  CATUnicodeString m_usLastPsnPartNumber;
};

#endif
