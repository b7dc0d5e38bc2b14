// Keeps the CATIA product structure of the session and the PDM structure shown in rep trees in
// step, and carries PDM values into CATIA: reference properties, user-defined properties, the
// instance description and placement, and the read-only state of documents.
//
// Every operation is static and returns an HRESULT. Flags are one-byte booleans; modified flags
// (pbModified) are only ever raised, the caller initialises them. Lists of nodes are the host's
// 1-based CATListValCATBaseUnknown_var; parallel lists keep the entries that belong together at
// the same position.
//
// Process state: the four lists of reference-property differences that were not written into
// CATIA (the cache-mode check lets the user choose between both values afterwards). They are
// emptied by ResetRefCatiaAttrInformation and by QKTGlobVarsUtil::ResetProcessState. And, for
// the length of a structure load, the documents that held unsaved changes when it began
// (RememberDocumentsWithUnsavedChanges) and the files it could not bring (RememberFilesNotLoaded),
// also forgotten by QKTGlobVarsUtil::ResetProcessState.
#ifndef QKTSyncUtil_h
#define QKTSyncUtil_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

#include <utility>
#include <vector>

class CATIProduct_var;
class QKTIPdmNode_var;
class QKTIPdmObjNode_var;
class QKTIRepNode_var;

class QKTSyncUtil {
  friend class TSTSyncUtilAccess;

 public:
  // ---- Tree synchronization ----

  // Brings the rep node and its product into step and walks the matched children depth first.
  // The product handle receives the replacing product when a broken link was repaired.
  static HRESULT SynchronizeTrees(QKTIRepNode_var* pspIRepNodeOnQktNode, CATIProduct_var* pspIProductOnPsnNode,
                                  unsigned char* pbResetBrokenLinksCalled, const unsigned char& bLinkStartNode,
                                  const unsigned char& bSynchronizeNewQktNodes, const unsigned char& bTemporaryLoad,
                                  const CATUnicodeString& usFilePrefix);

  // Links one structure rep node with its product, records the pair and writes the PDM values.
  static HRESULT LinkQktAndPsnNodes(unsigned char bIgnoreAtUpdate, QKTIRepNode_var* pspIRepNodeOnProdStrucQktNode,
                                    CATIProduct_var* pspIProductOnPsnNode);

  // Attaches the child that a PDM structure relation stands for below the parent product and
  // synchronizes it under the context "newQktNode".
  static HRESULT SynchronizeNewQktNode(QKTIRepNode_var* pspIRepNodeOnQktRelationNode,
                                       CATIProduct_var* pspIProductOnParentPsnNode,
                                       unsigned char* pbResetBrokenLinksCalled,
                                       CATListValCATUnicodeString* pExistingInstanceNames,
                                       CATListValCATUnicodeString* pNewInstanceNames, const unsigned char& bTemporaryLoad,
                                       const CATUnicodeString& usFilePrefix);

  // ---- Read-only state ----

  // Makes the document of the object's reference writable when the object's "QktIsEditAllowed"
  // is true and read-only otherwise. Without a product pointer the product is the one that
  // corresponds to the object's first rep node.
  static HRESULT UpdateCatDocReadOnlyFlag(const QKTIPdmObjNode_var& spIPdmObjNode,
                                          CATIProduct_var* pspIProductOnPsnNode);

  // ---- Reference properties ----

  // Compares the reference properties of the product with the PDM node's values, writes or
  // records each difference, marks the reference's document dirty and the reference as checked.
  // Values of a document newer than its part's (DocumentNewerThanPart) are kept and named in the
  // information list (2361); the document is marked dirty so that the next update carries them
  // to the part.
  static HRESULT SetReferenceProperties(QKTIPdmNode_var spIPdmNodeOnQktInfoNode, CATIProduct_var* pspIProductOnPsnNode);

  // The values an update writes from a product to its item (the "QktInfo" entries
  // "CatiaNomenclature", "CatiaDefinition" and "CatiaDescriptionReference") as the item held
  // them when the session last set a product's values from the item's node (SetReferenceProperties:
  // a load, and an update once the PDM took the values it wrote). Another read of the item since
  // (an expand, the refresh of a window) changes the node, not what the product took: an update
  // compares these with what the PDM holds now. Kept by the item's key until the process state is
  // reset.
  static void RecordValuesTiedToItem(const QKTIPdmNode_var& ispIPdmNode);
  // Those values of the item of the key (name, value; those its node had), and whether any are
  // recorded.
  static bool GetValuesTiedToItem(const CATUnicodeString& iusKey,
                                  std::vector<std::pair<CATUnicodeString, CATUnicodeString>>* oValues);

  // SetReferenceProperties with the object that the PDM structure node stands for; its failure
  // is traced and passed over.
  static HRESULT CheckCatiaReferenceProperties(QKTIPdmNode_var spIPdmNodeOnProdStrucNode,
                                               CATIProduct_var* pspIProductOnPsnNode);

  // CheckCatiaReferenceProperties with the PDM node of the product's CATIA file.
  static HRESULT SetPdmInformationToPsnFileNode(CATIProduct_var* pspIProductOnPsnNode);

  // Warns about a product carrying its father's part number, writes the reference properties
  // from the rep node's PDM node (or the product's own link without rep node), hands out the
  // record of unwritten differences and sets the read-only state when the schema asks for it.
  static HRESULT SetRefCatiaPropsFromPdm(const QKTIRepNode_var& spIRepNodeOnQktNode,
                                         CATIProduct_var* pspIProductOnPsnNode,
                                         CATListValCATUnicodeString* pRefCatiaAttrNames,
                                         CATListValCATUnicodeString* pCurrentPsnNodeRefCatiaAttrValues,
                                         CATListValCATUnicodeString* pQktNodeRefCatiaAttrValues,
                                         CATListValCATBaseUnknown_var* pRefCatiaAttrPsnNodes,
                                         const unsigned char& bReset);

  // Copies the record of unwritten differences into the given lists (a null pointer skips its
  // list) and empties the record when bReset is on.
  static HRESULT GetRefCatiaAttrInformation(CATListValCATUnicodeString* pRefCatiaAttrNames,
                                            CATListValCATUnicodeString* pCurrentPsnNodeRefCatiaAttrValues,
                                            CATListValCATUnicodeString* pQktNodeRefCatiaAttrValues,
                                            CATListValCATBaseUnknown_var* pRefCatiaAttrPsnNodes,
                                            const unsigned char& bReset);

  // Empties the record of unwritten differences.
  static HRESULT ResetRefCatiaAttrInformation();

  // ---- User-defined properties ----

  // Writes the PDM node's user-defined properties into the user parameters of the product's
  // reference; properties whose direction is "CadToPdm" stay as CATIA has them.
  static HRESULT SetUserDefinedProperties(QKTIPdmNode_var spIPdmNodeOnQktInfoNode, CATIProduct_var* pspIProductOnPsnNode,
                                          unsigned char* pbModified);

  // ---- Instance properties ----

  // Writes the instance description (write-standard-properties switch on) and the placement
  // (under the synchronize contexts of a load) of the relation that the rep node shows or hangs
  // under into the product's instance.
  static HRESULT SetInstCatiaPropsFromPdm(const QKTIRepNode_var& spIRepNodeOnProdStrucQktNode,
                                          CATIProduct_var* pspIProductOnPsnNode);

  // ---- Documents with unsaved changes through a structure load ----

  // Remembers, as a structure load begins, the documents of the session that hold unsaved
  // changes. The load takes such a document out of the session only on the user's yes; while it
  // is remembered, nothing the user changed in it is overwritten with PDM values: neither its
  // reference properties nor the description and placement of the instances it holds are
  // written. A document opened in its place is another document and takes the PDM values.
  static HRESULT RememberDocumentsWithUnsavedChanges();
  // Of a product of such a document, whether the record of its children (as the last load or
  // update left it) listed the instance when the load began: 1 yes, 0 no (an instance the user
  // added since, which the PDM does not hold), -1 when no record of that product was found then.
  static int ChildRecordedWhenLoadBegan(const CATUnicodeString& iusParentPartNumber,
                                        const CATUnicodeString& iusInstanceName);
  // Forgets them, when the load ends (on every way out), and the files the user kept.
  static void ForgetDocumentsWithUnsavedChanges();
  // Notes a file of the exchange map that the user kept over the PDM's when the load asked
  // (changed there since it was downloaded): its document holds the user's work as a document
  // with unsaved changes does, and HoldsRememberedUnsavedChanges answers yes for it until
  // ForgetDocumentsWithUnsavedChanges.
  static void RememberFileKeptByUser(const CATUnicodeString& iusFileName);
  // Whether the document that holds the product, or with bInstance the one that holds its
  // instance (the reference of its father; no for a root), is one that
  // RememberDocumentsWithUnsavedChanges remembered, or whose file RememberFileKeptByUser
  // noted. Always no outside a load.
  static HRESULT HoldsRememberedUnsavedChanges(const CATIProduct_var& spIProduct, const unsigned char& bInstance,
                                               unsigned char* pbRemembered);

  // ---- Files the running structure load could not bring ----

  // Remembers the names of the files the running structure load could not bring into the
  // exchange map (their downloads failed, and the load reports them). Their documents are not
  // loaded: an instance left without its document for one of them is neither offered to be
  // replaced by that same file nor announced as refreshed. Forgotten by ForgetFilesNotLoaded
  // when the load ends, and by QKTGlobVarsUtil::ResetProcessState.
  static void RememberFilesNotLoaded(const CATListValCATUnicodeString& iFileNames);
  static void ForgetFilesNotLoaded();
  // Whether the file is one of them (case as the PDM names it). Always no outside a load.
  static unsigned char IsFileNotLoaded(const CATUnicodeString& iusFileName);

  // ---- Record of unwritten reference-property differences (parallel lists) ----
  static CATListValCATUnicodeString m_RefCatiaAttrNames;
  static CATListValCATUnicodeString m_CurrentPsnNodeRefCatiaAttrValues;
  static CATListValCATUnicodeString m_QktNodeRefCatiaAttrValues;
  static CATListValCATBaseUnknown_var m_RefCatiaAttrPsnNodes;

 private:
  QKTSyncUtil() = delete;

  // ---- Linking ----
  static HRESULT LinkCorrespondingProdStrucNodes(const CATListValCATBaseUnknown_var& FittingQktRelNodes,
                                                 const CATListValCATBaseUnknown_var& FittingPsnNodes,
                                                 unsigned char bIgnoreAtUpdate);
  static HRESULT LinkCorrespondingCatiaFileNodes(const CATListValCATBaseUnknown_var& CatiaFileQktNodes,
                                                 const CATListValCATBaseUnknown_var& CatiaFileQktRelationNodes,
                                                 const CATListValCATBaseUnknown_var& PsnNodes);
  static HRESULT GetPartQktNode(const QKTIRepNode_var& spIRepNodeOnProdStrucQktNode,
                                QKTIRepNode_var* pspIRepNodeOnPartQktNode);

  // ---- Attaching from files ----
  static HRESULT AttachV5Node(const QKTIRepNode_var& spIRepNodeOnCatiaFileQktNode, const unsigned char& bTemporaryLoad,
                              const CATUnicodeString& usFilePrefix, CATIProduct_var* pspIProductOnParentPsnNode,
                              CATIProduct_var* pspIProductOnNewPsnNode);

  // ---- Comparing product-structure children ----
  static HRESULT CompareDirectProdStrucChildren(const QKTIRepNode_var& spIRepNodeOnQktNode,
                                                const CATIProduct_var& spIProductOnPsnNode,
                                                CATListValCATBaseUnknown_var* pFittingQktRelNodes,
                                                CATListValCATBaseUnknown_var* pFittingPsnNodes,
                                                CATListValCATBaseUnknown_var* pSurplusQktRelNodes,
                                                CATListValCATBaseUnknown_var* pSurplusPsnNodes);
  static HRESULT FindFittingQktNodes(const CATIProduct_var& spIProductOnChildPsnNode,
                                     const CATListValCATBaseUnknown_var& CandidateQktRelNodes,
                                     CATListValCATBaseUnknown_var* pFittingQktNodes);
  static HRESULT GetDirectChildInstanceNames(const CATIProduct_var& spIProductOnPsnNode,
                                             CATListValCATUnicodeString* pDirectChildInstanceNames);

  // ---- CATIA-file nodes ----
  static HRESULT SynchronizeAuxiliaryNodes(const unsigned char& bTemporaryLoad, const CATUnicodeString& usFilePrefix,
                                           QKTIRepNode_var* pspIRepNodeOnProdStrucQktNode,
                                           CATIProduct_var* pspIProductOnMainPsnNode,
                                           unsigned char* pbResetBrokenLinksCalled);
  static HRESULT CompareCatiaFileChildren(const QKTIRepNode_var& spIRepNodeOnPartQktNode,
                                          const CATIProduct_var& spIProductOnMainPsnNode,
                                          unsigned char* pbResetBrokenLinksCalled,
                                          CATListValCATBaseUnknown_var* pFittingAuxiliaryQktFileNodes,
                                          CATListValCATBaseUnknown_var* pFittingAuxiliaryPsnNodes,
                                          CATListValCATBaseUnknown_var* pSurplusAuxiliaryQktFileNodes,
                                          CATListValCATBaseUnknown_var* pSurplusPsnNodes,
                                          CATListValCATBaseUnknown_var* pFittingAuxiliaryQktFileRelationNodes,
                                          CATListValCATBaseUnknown_var* pSurplusAuxiliaryQktFileRelationNodes);
  static HRESULT FindFittingAuxiliaryPsnNodes(const QKTIRepNode_var& spIRepNodeOnCatiaFileQktNode,
                                              CATListValCATBaseUnknown_var* pPsnNodes,
                                              CATListValCATBaseUnknown_var* pFittingAuxiliaryPsnNodes,
                                              CATListValCATBaseUnknown_var* pPsnNodesWithBrokenLink);
  static HRESULT ProcessSurplusCatiaFileQktNodes(const unsigned char& bTemporaryLoad,
                                                 const CATUnicodeString& usFilePrefix,
                                                 QKTIRepNode_var* pspIRepNodeOnParentQktNode,
                                                 CATIProduct_var* pspIProductOnParentPsnNode,
                                                 CATListValCATBaseUnknown_var* pSurplusCatiaFileQktNodes);

  // ---- Surplus nodes and new PDM nodes ----
  static HRESULT ProcessSurplusMainPsnNodes(QKTIRepNode_var* pspIRepNodeOnParentQktNode,
                                            CATIProduct_var* pspIProductOnParentPsnNode,
                                            CATListValCATBaseUnknown_var* pSurplusPsnNodes);
  static HRESULT ProcessSurplusProdStrucQktNodes(QKTIRepNode_var* pspIRepNodeOnParentQktNode,
                                                 CATIProduct_var* pspIProductOnParentPsnNode,
                                                 CATListValCATBaseUnknown_var* pSurplusQktNodes,
                                                 unsigned char bSynchronizeNewQktNodes,
                                                 unsigned char* pbResetBrokenLinksCalled,
                                                 const unsigned char& bTemporaryLoad,
                                                 const CATUnicodeString& usFilePrefix);

  // ---- Broken links ----
  static HRESULT RepairBrokenLink(QKTIRepNode_var spIRepNodeOnQktNode, CATIProduct_var* pspIProductOnPsnNode,
                                  CATUnicodeString* pusCorrectPsnNodeType, unsigned char* pbResetBrokenLinksCalled);
  static HRESULT RefreshBrokenLink(CATIProduct_var* pspIProductOnPsnNode, unsigned char* pbResetBrokenLinksCalled);


  // ---- Reference properties ----
  // With pKeptNewer, a standard value (not the part number, not the revision, which the PDM
  // gives) that differs from the PDM's is kept
  // and named there ("property "document's" (the item: "PDM's")") instead of being written.
  static HRESULT SetReferenceProperty(QKTIPdmNode_var spIPdmNodeOnQktInfoNode, const CATUnicodeString& usPropertyName,
                                      unsigned char bReferenceDocumentIsDirty, CATIProduct_var* pspIProductOnPsnNode,
                                      unsigned char* pbModified, unsigned char* pbSetRefAttrCheckedFlag,
                                      CATListValCATUnicodeString* pKeptNewer = NULL);
  // Whether the reference's document holds values newer than those of the part item (BOM mode):
  // it is unchanged since the PDM's newest file of it, which this user sent, so a value of the
  // part that differs is one the part did not take (a file sent in file mode leaves the part
  // alone).
  static bool DocumentNewerThanPart(const QKTIPdmNode_var& spIPdmNodeOnPart, const CATIProduct_var& spIProductOnReference);
  static HRESULT GetCatiaNodeRefPropValue(const CATIProduct_var& spIProductOnReference,
                                          const CATUnicodeString& usPropertyName, CATUnicodeString* pusPropertyValue);
  static HRESULT SetCatiaNodeRefPropValue(const CATUnicodeString& usPropertyName,
                                          const CATUnicodeString& usPropertyValue,
                                          CATIProduct_var* pspIProductOnReference);
  static HRESULT CheckParentPartNumber(const CATIProduct_var& spIProductOnPsnNode,
                                       const QKTIRepNode_var& spIRepNodeOnQktNode);
  static HRESULT GetPdmReferenceObjectNode(const QKTIPdmNode_var& spIPdmNodeOnProdStrucNode,
                                           QKTIPdmNode_var* pspIPdmNodeOnRefObjNode);

  // ---- User-defined properties ----
  static HRESULT UpdateUserDefinedProperties(const CATListValCATUnicodeString& UsrDefPropsDisplayList,
                                             const CATListValCATUnicodeString& UsrDefPropsValueList,
                                             const CATListValCATUnicodeString& UsrDefPropsUpdateDirectionList,
                                             CATIProduct_var* pspIProductOnReference, unsigned char* pbModified);

  // ---- Instance properties ----
  static HRESULT SetInstanceProperties(QKTIPdmNode_var spIPdmNodeOnQktInfoNode, CATIProduct_var* pspIProductOnPsnNode);
  static HRESULT SetProductInstanceDescription(QKTIPdmNode_var spIPdmNodeOnQktInfoNode,
                                               CATIProduct_var* pspIProductOnPsnNode, unsigned char* pbModified);
  static HRESULT SetTransformationMatrix(QKTIPdmNode_var spIPdmNodeOnQktInfoNode, CATIProduct_var* pspIProductOnPsnNode);
};

#endif
