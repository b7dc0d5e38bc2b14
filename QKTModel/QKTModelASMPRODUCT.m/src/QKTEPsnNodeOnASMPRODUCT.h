// The product as a node of the product structure (QKTIPsnNode on the host's late type
// "ASMPRODUCT"): node types, father and children with the schema's special behaviour of CATIA
// nodes, PDM node type, BOM and part information, standard CATIA attributes, dirty state, child
// instance records and the PDM messages kept on the product.
//
// Every question about another product (or another question about this one that others may
// ask) goes through that product's interfaces, so each product answers with its own extension.
#ifndef QKTEPsnNodeOnASMPRODUCT_h
#define QKTEPsnNodeOnASMPRODUCT_h

#include "CATBaseUnknown.h"
#include "QKTIPsnNode.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTBomType.h"
#include "QKTPdmMessage.h"
#include "QKTPdmSessionUtil.h"

class CATDocument;
class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValQKTPartInstanceInfo;
class QKTIPdmNode_var;
class QKTIPsnNode_var;

// The kinds of standard CATIA attributes that SetStdCatiaAttribute writes.
enum QKTPsnAttrType : int {
  QKT_PSNATTR_PARTNUMBER = 1,
  QKT_PSNATTR_NOMENCLATURE = 2,
  QKT_PSNATTR_DESCRIPTIONREFERENCE = 3,
  QKT_PSNATTR_DEFINITION = 4,
  QKT_PSNATTR_REVISION = 5,
  QKT_PSNATTR_INSTANCENAME = 6,
  QKT_PSNATTR_DESCRIPTIONINSTANCE = 7,
  QKT_PSNATTR_FIRST = 1,
  QKT_PSNATTR_LAST = 7
};

class QKTEPsnNodeOnASMPRODUCT : public QKTIPsnNode {
  CATDeclareClass

 public:
  QKTEPsnNodeOnASMPRODUCT();
  ~QKTEPsnNodeOnASMPRODUCT() override;
  QKTEPsnNodeOnASMPRODUCT(const QKTEPsnNodeOnASMPRODUCT&) = delete;
  QKTEPsnNodeOnASMPRODUCT& operator=(const QKTEPsnNodeOnASMPRODUCT&) = delete;

  // ---- QKTIPsnNode ----
  HRESULT GetFatherProduct(CATIProduct_var* pspIProductOnFatherNode, const unsigned char& bConsiderSpecialBehavior) override;
  HRESULT GetDirectChildren(CATListValCATBaseUnknown_var* pDirectChildNodes,
                            const unsigned char& bConsiderSpecialBehavior, const unsigned char& bStopAtArchiveRoot,
                            const QKTBomType& WantedBomType, const unsigned char& bRemoveInvalidNodes) override;
  HRESULT GetAllChildren(CATListValCATBaseUnknown_var* pAllChildNodes, const unsigned char& bConsiderSpecialBehavior,
                         const unsigned char& bStopAtArchiveRoot, const QKTBomType& WantedBomType,
                         const unsigned char& bRemoveInvalidNodes, const unsigned char& bCheckInstanceNames) override;
  HRESULT GetDirectReferenceChildNodes(CATListValCATBaseUnknown_var* pDirectReferenceChildNodes,
                                       const QKTBomType& WantedBomType,
                                       CATListValCATUnicodeString* pReferenceFileNames) override;
  HRESULT GetAllReferenceChildNodes(CATListValCATBaseUnknown_var* pAllReferenceChildNodes,
                                    const QKTBomType& WantedBomType, CATListValCATUnicodeString* pReferenceFileNames) override;
  HRESULT GetPdmBomInfo(QKTBomType* pBomType) override;
  HRESULT IsDvzArchiveRoot(unsigned char* pbIsDvzArchiveRoot, CATUnicodeString* pusArchiveFileName) override;
  HRESULT SaveCurrentChildInstanceInfoStrings() override;
  HRESULT ReplaceCurrentChildInstanceInfoStrings() override;
  HRESULT CheckCurrentChildInstanceInfoLists(CATListValCATUnicodeString* pAdditionalPsnNodes,
                                             CATListValCATUnicodeString* pMissingPsnNodes,
                                             const unsigned char& bBomChildrenOnly) override;
  HRESULT GetPdmFileObjInfo(CATUnicodeString* pusPdmFileObjInfo) override;
  HRESULT GetPsnNodeType(CATUnicodeString* pusPsnNodeType, CATUnicodeString* pusFileName) override;
  HRESULT SetPdmNodeType(const CATUnicodeString& usPdmNodeType) override;
  HRESULT GetPdmNodeType(CATUnicodeString* pusPdmNodeType, CATUnicodeString* pusDisplayText,
                         unsigned char* pbIsFileType) override;
  HRESULT GetPdmNodeTypeCommandHeaderIds(CATListValCATUnicodeString* pCommandHeaderIdList) override;
  HRESULT GetPathToRootPartInstanceInfo(CATListValQKTPartInstanceInfo* pPathToRootPartInstanceInfoList,
                                        CATIProduct_var* pspIProductOnPdmPartMainNode) override;
  HRESULT SetStdCatiaAttribute(const int& PsnAttrType, const CATUnicodeString& usValue, unsigned char* pbChanged,
                               unsigned char* pbLoadReference) override;
  HRESULT DocumentIsDirty(unsigned char* pbIsDirty, unsigned char* pbDesignTablesDirty) override;
  HRESULT GetReferenceDocumentPtr(CATDocument** ppDocument, unsigned char bPrintDocumentInfo) override;
  HRESULT NeedsSpecialBehavior(unsigned char* pbNeedsSpecialBehavior, CATUnicodeString* pusBehavior) override;
  HRESULT PrintNodeInformation() override;
  HRESULT SetReferenceCatiaAttrsChecked(unsigned char bChecked) override;
  HRESULT GetReferenceCatiaAttrsChecked(unsigned char* pbChecked) override;
  HRESULT AddMessagesFromPdm(const CATListValQKTPdmMessage& MessagesFromPdm) override;
  HRESULT GetMessagesFromPdm(CATListValQKTPdmMessage* pMessagesFromPdm) override;
  HRESULT DeleteMessagesFromPdm() override;

  // ---- Members outside the interface ----
  // The file class of a node-type word ("CATProduct" 1 ... "model" 7), 0 for any other word.
  static QKTCatiaFileClass CatiaFileClassStringToEnum(const CATUnicodeString& usNodeType);
  // The rule matching of the schema's CATIA node behaviours, without the cache.
  static HRESULT NeedsSpecialBehavior(const CATUnicodeString& usNodeType, const CATUnicodeString& usPartNumber,
                                      unsigned char* pbNeedsSpecialBehavior, CATUnicodeString* pusBehavior);
  HRESULT PartNumberHasChanged(unsigned char* pbPartNumberHasChanged, CATUnicodeString* pusNewPartNumber);
  HRESULT IsUnderDvzArchiveRoot(unsigned char* pbIsUnderDvzArchiveRoot);
  HRESULT GetParentPdmPartInfo(unsigned char* pbParentPdmPartExists, unsigned char* pbCanHaveSubParts);
  static HRESULT IsPdmPartMainNode(const CATIProduct_var& spIProduct, unsigned char* pbIsPdmPartMainNode,
                                   QKTIPdmNode_var* pspIPdmNode);
  HRESULT GetPdmPartMainNode(QKTIPsnNode_var* pspIPsnNodeOnPdmPartMainNode, QKTIPdmNode_var* pspIPdmNode);
  HRESULT PsnDocumentIsDirty(const CATIProduct_var& spIProduct, unsigned char* pbIsDirty);
  HRESULT SetInstanceDescription(const CATIProduct_var& spIProductOnInstance, const CATUnicodeString& usValue,
                                 unsigned char* pbChanged);
  HRESULT GetCurrentDirectChildInstanceInfoStrings(CATListValCATUnicodeString* pDirectChildInstanceInfoStrings,
                                                   CATListValCATBaseUnknown_var* pDirectChildNodes,
                                                   const unsigned char& bBomChildrenOnly);
  HRESULT CompareChildInstanceInfoStrings(const CATListValCATUnicodeString& CurrentInfos,
                                          const CATListValCATBaseUnknown_var& CurrentNodes,
                                          const CATListValCATUnicodeString& InfosAtLoad,
                                          CATListValCATUnicodeString* pAdditionalPsnNodes,
                                          CATListValCATUnicodeString* pMissingPsnNodes);
  HRESULT SubNodesHaveCorrespondingPdmNodes(unsigned char* pbHavePdmNodes);

 private:
  // Which own record a save writes: the ordinary save skips a product recorded in this load; the
  // replacing save writes its root's whatever, and below it skips every product with a record.
  enum class ChildRecordMode { UnlessProcessed, Always, UnlessRecorded };
  HRESULT SaveChildInstanceInfoStrings(ChildRecordMode iMode);

  HRESULT RecursiveGetAllChildren(const QKTIPsnNode_var& spIPsnNode, CATListValCATBaseUnknown_var* pAllChildNodes,
                                  const unsigned char& bConsiderSpecialBehavior,
                                  const unsigned char& bStopAtArchiveRoot, const QKTBomType& WantedBomType,
                                  const unsigned char& bRemoveInvalidNodes, const unsigned char& bCheckInstanceNames);
  HRESULT RecursiveGetAllReferenceChildNodes(const QKTIPsnNode_var& spIPsnNode,
                                             CATListValCATBaseUnknown_var* pAllReferenceChildNodes,
                                             const QKTBomType& WantedBomType,
                                             CATListValCATUnicodeString* pReferenceFileNames);

  CATUnicodeString m_usBehaviorPartNumber;
  unsigned char m_bNeedsSpecialBehavior = 0;
  CATUnicodeString m_usSpecialBehavior;
  unsigned char m_bReferenceCatiaAttrsChecked = 0;
  CATListValQKTPdmMessage m_MessagesFromPdm;
};

// The session PDM class of a CATIA file class (the first of the session's class list).
HRESULT QKTPsnSessionPdmClass(const QKTCatiaFileClass& FileClass, CATUnicodeString* pusPdmClass);
// The reference of a product without loading anything: the product itself for a reference, the
// loaded reference of an instance, NULL_var (a failure without error) when it is not loaded.
HRESULT QKTPsnReferenceOf(const CATIProduct_var& spIProduct, CATIProduct_var* pspIProductOnReference);
// Parent part number and instance name of an instance, the father taken with the special
// behaviour of CATIA nodes considered; a failure without error when the pair cannot be had.
HRESULT QKTPsnInstanceAttributes(const CATIProduct_var& spIProduct, CATUnicodeString* pusParentPartNumber,
                                 CATUnicodeString* pusInstanceName);

#endif
