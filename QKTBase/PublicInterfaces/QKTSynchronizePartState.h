// One synchronization transaction between one product group of the CATIA session and the PDM:
// the group's part number, one record per CATIA item (the main product or drawing, auxiliary
// products and drawings, referenced CATIA files), records of further PDM objects and relations,
// the exchange with the user through the create dialog, and the transaction status.
//
// The state owns the records of its two pointer lists and holds every other record by value; it
// is handled through pointers and never copied. The pointers its accessors hand out point into
// the state and stay valid while it lives. Two states are equal when their part numbers are.
#ifndef QKTSynchronizePartState_h
#define QKTSynchronizePartState_h

#include <string>
#include <unordered_map>

#include "CATCollec.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTBomType.h"
#include "QKTCatiaNodeForSync.h"
#include "QKTMainPsnNodeForSync.h"
#include "QKTPdmNodeForSync.h"
#include "QKTRefCatiaFileNodeForSync.h"

class CATIDOMDocument_var;
class CATIDOMElement_var;
class CATListValCATBaseUnknown_var;
class QKTIPsnNode_var;

class QKTSynchronizePartState {
 public:
  QKTSynchronizePartState();
  virtual ~QKTSynchronizePartState();
  QKTSynchronizePartState(const QKTSynchronizePartState&) = delete;
  QKTSynchronizePartState& operator=(const QKTSynchronizePartState&) = delete;

  int operator==(const QKTSynchronizePartState& iOther) const;
  int operator!=(const QKTSynchronizePartState& iOther) const;

  // ---- Building and checking the structure ----
  HRESULT BuildStructure(const CATIProduct_var& spIProductOnMainPsnNode, const CATIEditor_var& spIEditorOnCatDrw);
  HRESULT IsValidForSync(unsigned char* pbIsValidForSync, CATListValCATUnicodeString* pMessageTexts,
                         CATListValCATUnicodeString* pFindingTexts);

  // ---- The request ----
  // Whether the group needs a PDM action; the records' action texts are appended to the list.
  HRESULT NeedsPdmUpdate(const unsigned char& bCheckAll, unsigned char* pbNeedsPdmUpdate,
                         CATListValCATUnicodeString* pActionTexts, unsigned char* pbNewObject) const;
  HRESULT PsnNodeFileNeedsToBeUploaded(unsigned char* pbNeedsToBeUploaded, CATUnicodeString* pusPsnNodePartNumber,
                                       CATIProduct_var* pspIProductOnPsnNode);
  // The "synchronizePart" request; the text's former content is discarded.
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;
  // The current request as "_SynchronizePartState.xml" in the exchange map (for debugging).
  HRESULT WriteXmlToExMap() const;

  // ---- The response ----
  static HRESULT GetTransactionStatusFromXml(const CATIDOMDocument_var& spIDOMDocument,
                                             QKTTransactionStatus* pTransactionStatus);
  HRESULT UpdateStructureFromXml(const CATIDOMDocument_var& spIDOMDocument);

  // ---- After success ----
  HRESULT FinalizeTransaction();
  // What the finalization gives a product for an item the PDM made for it in the transaction:
  // a new part goes into the session index under its part number, and its PDM values into the
  // product (in BOM mode the product's auxiliary children are recorded anew); a new CATIA file
  // item gives the product its PDM values and goes into the session index for the product under
  // the part number given.
  static HRESULT RecordNewPartOfProduct(const QKTIPdmNode_var& spIPdmNodeOnPart, const CATIProduct_var& spIProduct);
  static HRESULT RecordNewFileOfProduct(const QKTIPdmNode_var& spIPdmNodeOnFile, const CATIProduct_var& spIProduct,
                                        const CATUnicodeString& usPartNumber);
  // The product of the group with that part number (exact), the main record first, then the
  // auxiliary products in order, the first of equals winning; with the file entry of its
  // record when asked. A part number no product has: a plain failure, outputs untouched.
  HRESULT GetPsnNodeHavingCatiaPartNumber(const CATUnicodeString& usCatiaPartNumber,
                                          CATIProduct_var* pspIProductOnPsnNode,
                                          QKTPdmNodeForSync** ppCorrespondingFilePdmNodeForSync);

  // The file item the add-in created itself for the document of the product with that part
  // number: the file entry of the product's record and of every record of the same document's
  // file not yet in the PDM take it as new in this transaction, so that the next request names
  // it and the finalization finds it in each of them.
  HRESULT SetNewFileOfPartNumber(const CATUnicodeString& usCatiaPartNumber, const QKTIPdmNode_var& spIPdmNodeOnFile);

  // ---- Accessors ----
  CATUnicodeString GetPartNumber() const { return m_usPartNumber; }
  unsigned char IsInitialized() const { return m_TransactionStatus != QKT_TRANSACTION_STATUS_INVALID ? 1 : 0; }
  HRESULT GetTransactionStatus(QKTTransactionStatus* pTransactionStatus, CATUnicodeString* pusStatusText) const;
  void SetTransactionStatus(const QKTTransactionStatus& TransactionStatus) { m_TransactionStatus = TransactionStatus; }
  HRESULT CancelTransaction();
  // Whether a request of this transaction went to the PDM (its answer may have been lost): a
  // transaction cancelled before its first request has nothing at the PDM to cancel.
  void NoteRequestSent() { m_bRequestSent = true; }
  bool RequestSent() const { return m_bRequestSent; }
  // The update does not send the main product's model (its document read-only when the update
  // began): the finalization holds back the removals of children below it, as their lines go with
  // the model.
  void NoteModelNotSent() { m_bModelNotSent = true; }
  HRESULT SetDialogToUserInfo(const unsigned char& bDialogToUserNeeded, const CATUnicodeString& usClassNeedingCreateDialog);
  HRESULT GetDialogToUserInfo(unsigned char* pbDialogToUserNeeded, CATUnicodeString* pusClassNeedingCreateDialog,
                              CATListValCATUnicodeString* pDialogDefaultFromPdmAttrNames,
                              CATListValCATUnicodeString* pDialogDefaultFromPdmAttrValues) const;
  HRESULT SetDialogFromUserAttributes(const CATListValCATUnicodeString& DialogFromUserAttrNames,
                                      const CATListValCATUnicodeString& DialogFromUserAttrValues);
  HRESULT GetDialogFromUserAttributes(CATListValCATUnicodeString* pDialogFromUserAttrNames,
                                      CATListValCATUnicodeString* pDialogFromUserAttrValues) const;
  void ClearDialogFromUserAttributes();
  HRESULT GetMainPsnNodeForSyncPtr(QKTMainPsnNodeForSync** ppMainPsnNodeForSync);
  HRESULT GetAuxPsnNodesForSyncPtr(CATListPtrQKTCatiaNodeForSync** ppAuxPsnNodesForSync);
  HRESULT GetAuxDrwNodesForSyncPtr(CATListPtrQKTCatiaNodeForSync** ppAuxDrwNodesForSync);
  HRESULT GetAdditionalPdmNodesForSyncPtr(CATListValQKTPdmNodeForSync** ppAdditionalPdmObjsForSync,
                                          CATListValQKTPdmNodeForSync** ppAdditionalPdmRelsForSync);
  HRESULT Print() const;

  static CATUnicodeString TransactionStatusText(int TransactionStatus);
  // The status of a response text; any text not listed (also in other case) is INVALID.
  static QKTTransactionStatus TransactionStatusFromText(const CATUnicodeString& usText);

 private:
  friend class QKTSynchronizePartStateTestAccess;

  // ---- Building (the structure, the first status) ----
  HRESULT GetPartNumberFromMainPsnNode(const CATIProduct_var& spIProductOnMainPsnNode, CATUnicodeString* pusPartNumber);
  HRESULT GetPartNumberFromDrwNode(const CATIEditor_var& spIEditorOnCatDrw, CATUnicodeString* pusPartNumber);
  HRESULT ProcessChildPsnNodes(const QKTIPsnNode_var& spIPsnNodeOnMainPsnNode, const QKTBomType& BomType,
                               CATListPtrQKTCatiaNodeForSync* pPsnChildNodesForSync,
                               const CATListValCATUnicodeString& RelatedFileKeys);
  HRESULT BuildAdditionalPdmNodesForSync(const CATListValCATBaseUnknown_var& PdmObjs,
                                         const CATListValCATBaseUnknown_var& PdmRels);
  HRESULT BuildRelatedAndAdditionalPdmNodesForSync();
  HRESULT GetRefCatiaFileNodeList(CATListValQKTRefCatiaFileNodeForSync* pRefCatiaFileNodesForSync);
  // The status a state takes at its first build: SUCCEEDED without PDM action, WAITING_FOR_USER
  // when a create dialog must come first, else WORKING.
  HRESULT SetFirstTransactionStatus();
  // Read before a new product's part is made (BOM mode): when the PDM holds one part of the
  // product's number, checked out by nobody else and without a CATIA file, the synchronization
  // ties the file to that part (kept for the state's later builds) instead of making a second
  // item of the number, which the PDM refuses. Such a part checked out by another user is a
  // message in the list and no tie.
  HRESULT TieToExistingPartWithoutFile(CATListValCATUnicodeString* pMessageTexts, unsigned char* pbRefused);

  // ---- Reading a response ----
  HRESULT GetChildNodeInfoFromXml(const CATIDOMElement_var& spIDOMElementOnChildPsnNodesForSync,
                                  const CATUnicodeString& usItemTag, const unsigned char& bUseBomPartStructure,
                                  CATListPtrQKTCatiaNodeForSync* pChildCatNodesForSync);
  HRESULT GetAdditionalPdmObjInfoFromXml(const CATIDOMElement_var& spIDOMElementOnAdditionalPdmObjsForSync,
                                         CATListValQKTPdmNodeForSync* pAdditionalPdmObjsForSync);
  HRESULT GetAdditionalPdmRelInfoFromXml(const CATIDOMElement_var& spIDOMElementOnAdditionalPdmRelsForSync,
                                         CATListValQKTPdmNodeForSync* pAdditionalPdmRelsForSync);
  // The items are merged into the records of the part numbers they name: those the request
  // listed the records under, position for position, when given (the answer may have renamed a
  // product since), else the products' part numbers now.
  HRESULT GetRefCatiaFileNodeInfoFromXml(const CATIDOMElement_var& spIDOMElementOnRefCatiaFileNodesForSync,
                                         CATListValQKTRefCatiaFileNodeForSync* pRefCatiaFileNodesForSync,
                                         const CATListValCATUnicodeString* pSentPartNumbers = NULL);
  HRESULT GetDialogToUserInfoFromXml(const CATIDOMElement_var& spIDOMElementOnDialogToUser,
                                     CATUnicodeString* pusClassNeedingCreateDialog,
                                     CATListValCATUnicodeString* pDialogDefaultFromPdmAttrNames,
                                     CATListValCATUnicodeString* pDialogDefaultFromPdmAttrValues);

  // ---- Finalizing ----
  HRESULT ProcessAuxNodesAtFinalizeTransaction(CATListPtrQKTCatiaNodeForSync* pAuxCatiaNodesForSync,
                                               const QKTIPdmNode_var& spIPdmNodeOnPart);

  // ---- Records owned through the pointer lists ----
  static void DeleteRecords(CATListPtrQKTCatiaNodeForSync& ioRecords);
  // The part-number index of GetPsnNodeHavingCatiaPartNumber is made again on its next use;
  // whatever changes the records or their products' part numbers calls this.
  void InvalidatePartNumberIndex() { m_bPartNumberIndexValid = false; }
  void BuildPartNumberIndex();

  CATUnicodeString m_usPartNumber;
  CATIProduct_var m_spIProductOnMainPsnNode;
  CATIEditor_var m_spIEditorOnCatDrw;
  QKTMainPsnNodeForSync m_MainPsnNodeForSync;
  CATListPtrQKTCatiaNodeForSync m_AuxPsnNodesForSync;
  CATListPtrQKTCatiaNodeForSync m_AuxDrwNodesForSync;
  CATListValQKTRefCatiaFileNodeForSync m_RefCatiaFileNodesForSync;
  CATListValCATUnicodeString m_RelatedCatiaFilePdmNodeKeys;
  CATListValQKTPdmNodeForSync m_AdditionalPdmObjsForSync;
  CATListValQKTPdmNodeForSync m_AdditionalPdmRelsForSync;
  unsigned char m_bDialogToUserNeeded;
  CATUnicodeString m_usClassNeedingCreateDialog;
  CATUnicodeString m_usDialogFromUserPdmInfo;
  CATListValCATUnicodeString m_DialogDefaultFromPdmAttrNames;
  CATListValCATUnicodeString m_DialogDefaultFromPdmAttrValues;
  CATListValCATUnicodeString m_DialogFromUserAttrNames;
  CATListValCATUnicodeString m_DialogFromUserAttrValues;
  CATUnicodeString m_usCatiaFileToUpload;
  QKTTransactionStatus m_TransactionStatus;
  bool m_bRequestSent = false;
  bool m_bModelNotSent = false;
  // The part the PDM held without a file that the product's new file is tied to (else null).
  QKTIPdmNode_var m_spIPdmNodeOnTiedPart;

  // Part number -> 0 for the main record, i for the i-th auxiliary product record; the first
  // record of each part number.
  std::unordered_map<std::string, int> m_PartNumberIndex;
  bool m_bPartNumberIndexValid = false;
};

CATLISTP_DECLARE(QKTSynchronizePartState)

#endif
