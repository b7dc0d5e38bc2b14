// The synchronization of a product's sub-parts with the PDM, after a synchronizing update has
// finished the transaction of the product's group: the direct children that CATIA added since
// the children were last recorded (additional children, relations to create) and the recorded
// children that CATIA no longer has (missing children, relations to delete) go out in one
// "synchronizeSubParts" request; the answer's relations are merged into the PDM graph, the child
// instances renamed to the names the relations give them and recorded with their relations; then
// the product's children are recorded anew as the state to compare with next time.
//
// The request goes only through the external SOAP client program; the in-process client refuses
// it ("ActionNeedsExternalSoapClient_1171") before anything is renamed.
//
// A removed child's line is deleted only where the user may edit the product in the PDM and the
// update sends the product's model with it: otherwise the removal is held back (named in the
// information list, kept in the record of the children) until a request may send it.
//
// The manager holds no data but that flag: one lives on its caller's stack for one call.
#ifndef QKTSyncSubPartsMgr_h
#define QKTSyncSubPartsMgr_h

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTIPsnNode.h"

class QKTAdditionalChildren;
class QKTDialogObjContainer;
class QKTMissingChildren;

class QKTSyncSubPartsMgr {
 public:
  // ibModelNotSent: the update does not send the product's model (its document read-only when the
  // update began), so the removals below it are held back.
  explicit QKTSyncSubPartsMgr(bool ibModelNotSent = false);
  virtual ~QKTSyncSubPartsMgr();
  QKTSyncSubPartsMgr(const QKTSyncSubPartsMgr&) = delete;
  QKTSyncSubPartsMgr& operator=(const QKTSyncSubPartsMgr&) = delete;

  // The whole synchronization: nothing to send is success without a request, and the recorded
  // children stay. After a completed exchange the product's own record is replaced by its
  // current children (the records below it stay) and the removals held back.
  HRESULT SynchronizeSubParts(CATIProduct_var ispRootProduct);

  // Collects both lists and writes the request into *pusSynchronizeSubPartsRequest; leaves the
  // text untouched when there is nothing to send.
  HRESULT GetSynchronizeSubPartRequestString(const CATIProduct_var& ispRootProduct,
                                             CATUnicodeString* pusSynchronizeSubPartsRequest);
  // Writes the request from the filled container.
  HRESULT GetSynchronizeSubPartRequestString(const CATIProduct_var& ispRootProduct,
                                             const QKTDialogObjContainer& iDialogObjContainer,
                                             CATUnicodeString* pusSynchronizeSubPartsRequest);
  // Fills the missing children and hands the list to the container. A removed instance that its
  // multi-quantity relation gives no matrix index, and every removed instance of a product whose
  // removals are held back, are left out with a warning in the information list.
  HRESULT GetMissingChildrenOfProductForRequest(const CATIProduct_var& ispRootProduct,
                                                QKTMissingChildren* pMissingChildren,
                                                QKTDialogObjContainer* pDialogObjectContainer);
  // Fills the additional children and hands the list to the container.
  HRESULT GetAdditionalChildrenOfProductForRequest(const CATIProduct_var& ispRootProduct,
                                                   QKTAdditionalChildren* pAdditionalChildren,
                                                   QKTDialogObjContainer* pDialogObjectContainer);
  // The removed children whose deletion the request holds back (the user may not edit the
  // product in the PDM, or ibModelNotSent): the recorded instance infos of the missing children
  // that have a PDM relation; empty when no removal is held back or the product lost no child.
  static HRESULT GetHeldBackMissingChildren(const CATIProduct_var& ispRootProduct, bool ibModelNotSent,
                                            CATListValCATUnicodeString* pHeldBackInstanceInfos);
  // Records the product's current children anew (its own record replaced, the records below it
  // kept) and keeps the held-back removals in the record, so that they stay pending until a
  // request sends them.
  static HRESULT ReplaceChildRecordKeepingHeldBack(const CATIProduct_var& ispRootProduct,
                                                   const CATListValCATUnicodeString& iHeldBackInstanceInfos);
  // Compares the current children with the recorded ones.
  static HRESULT CheckIfSynchronizeSubPartIsRequired(const CATIProduct_var& ispRootProduct, unsigned char* pbRequired,
                                                     CATListValCATUnicodeString* pAdditionalInstanceInfos,
                                                     CATListValCATUnicodeString* pMissingInstanceInfos);
  // Sends the request; the PDM messages of the answer go to the PSN node.
  HRESULT ProcessSynchronizeSubPartRequest(CATUnicodeString iusRequest, const QKTIPsnNode_var& ispIPsnNode,
                                           CATIDOMDocument_var* pspResponse);
  // Merges the answer, renames the children and records each with its relation. A child that a
  // multi-quantity relation lists among its previous names at a position its new names do not
  // reach keeps its name, with a warning in the information list.
  HRESULT ProcessSynchronizeSubPartResponse(const CATIProduct_var& ispRootProduct,
                                            const CATIDOMDocument_var& ispResponse);

 private:
  const bool m_bModelNotSent;
};

#endif
