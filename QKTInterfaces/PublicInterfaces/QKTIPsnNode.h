// A CATIA product as a node of the product structure as the add-in sees it: father and
// children, BOM membership, archive roots, node types, standard CATIA properties, the
// reference document and the server messages kept on the product.
//
// Interface identifier: IID_QKTIPsnNode; handle: QKTIPsnNode_var.
#ifndef QKTIPsnNode_h
#define QKTIPsnNode_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTBomType.h"

class CATDocument;
class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATListValQKTPartInstanceInfo;
class CATListValQKTPdmMessage;

CATDeclareHandler(QKTIPsnNode, CATBaseUnknown)

class QKTIPsnNode : public CATBaseUnknown {
  CATDeclareInterface

 public:
  QKTIPsnNode();
  QKTIPsnNode(const QKTIPsnNode& iOther);
  QKTIPsnNode& operator=(const QKTIPsnNode& iOther);
  ~QKTIPsnNode() override;

  virtual HRESULT GetFatherProduct(CATIProduct_var* pspIProductOnFatherNode,
                                   const unsigned char& ibSkipSpecialBehaviorFathers) = 0;
  virtual HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pDirectChildNodes,
                                    const unsigned char& ibHonourSpecialBehavior,
                                    const unsigned char& ibNoChildrenBelowArchiveRoot,
                                    const QKTBomType& WantedBomType, const unsigned char& ibRemoveInvalidNodes) = 0;
  virtual HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pAllChildNodes,
                                 const unsigned char& ibHonourSpecialBehavior,
                                 const unsigned char& ibNoChildrenBelowArchiveRoot, const QKTBomType& WantedBomType,
                                 const unsigned char& ibRemoveInvalidNodes,
                                 const unsigned char& ibCheckInstanceNames) = 0;
  virtual HRESULT GetDirectReferenceChildNodes(CATListValCATBaseUnknown_var* pDirectReferenceChildNodes,
                                               const QKTBomType& WantedBomType,
                                               CATListValCATUnicodeString* pReferenceFileNames) = 0;
  virtual HRESULT GetAllReferenceChildNodes(CATListValCATBaseUnknown_var* pAllReferenceChildNodes,
                                            const QKTBomType& WantedBomType,
                                            CATListValCATUnicodeString* pReferenceFileNames) = 0;
  virtual HRESULT GetPdmBomInfo(QKTBomType* pBomType) = 0;
  virtual HRESULT IsDvzArchiveRoot(unsigned char* pbIsDvzArchiveRoot, CATUnicodeString* pusArchiveFileName) = 0;
  virtual HRESULT SaveCurrentChildInstanceInfoStrings() = 0;
  // The same, except that this product's own record is replaced whether or not the current load
  // has recorded it already; the products below keep a record they have (after a completed
  // exchange of the product's children with the PDM, whose answer is the new state to compare with).
  virtual HRESULT ReplaceCurrentChildInstanceInfoStrings() = 0;
  virtual HRESULT CheckCurrentChildInstanceInfoLists(CATListValCATUnicodeString* pAdditionalPsnNodes,
                                                     CATListValCATUnicodeString* pMissingPsnNodes,
                                                     const unsigned char& ibCheckFlag) = 0;
  virtual HRESULT GetPdmFileObjInfo(CATUnicodeString* pusPdmFileObjInfo) = 0;
  virtual HRESULT GetPsnNodeType(CATUnicodeString* pusPsnNodeType, CATUnicodeString* pusReferenceFileName) = 0;
  virtual HRESULT SetPdmNodeType(const CATUnicodeString& usPdmNodeType) = 0;
  virtual HRESULT GetPdmNodeType(CATUnicodeString* pusPdmNodeType, CATUnicodeString* pusDisplayText,
                                 unsigned char* pbIsFileType) = 0;
  virtual HRESULT GetPdmNodeTypeCommandHeaderIds(CATListValCATUnicodeString* pCommandHeaderIdList) = 0;
  virtual HRESULT GetPathToRootPartInstanceInfo(CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList,
                                                CATIProduct_var* pspIProductOnRootPart) = 0;
  virtual HRESULT SetStdCatiaAttribute(const int& iAttributeType, const CATUnicodeString& iusValue,
                                       unsigned char* pbChanged, unsigned char* pbReferenceLookupFlag) = 0;
  virtual HRESULT DocumentIsDirty(unsigned char* pbIsDirty, unsigned char* pbDesignTablesDirty) = 0;
  virtual HRESULT GetReferenceDocumentPtr(CATDocument** ppDocument, unsigned char ibPrintDocumentInfo) = 0;
  virtual HRESULT NeedsSpecialBehavior(unsigned char* pbNeedsSpecialBehavior, CATUnicodeString* pusBehavior) = 0;
  virtual HRESULT PrintNodeInformation() = 0;
  virtual HRESULT SetReferenceCatiaAttrsChecked(unsigned char ibChecked) = 0;
  virtual HRESULT GetReferenceCatiaAttrsChecked(unsigned char* pbChecked) = 0;
  virtual HRESULT AddMessagesFromPdm(const CATListValQKTPdmMessage& iMessagesFromPdm) = 0;
  virtual HRESULT GetMessagesFromPdm(CATListValQKTPdmMessage* pMessagesFromPdm) = 0;
  virtual HRESULT DeleteMessagesFromPdm() = 0;
};

#endif
