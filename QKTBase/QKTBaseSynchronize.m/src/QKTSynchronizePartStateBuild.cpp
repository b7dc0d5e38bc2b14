// Building the state of one product or drawing group from the CATIA session and the PDM graph,
// and the check whether the group may be synchronized at all.
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIPrdProperties.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTAuxDrwNodeForSync.h"
#include "QKTChildPsnNodeForSync.h"
#include "QKTDebugUtil.h"
#include "QKTError.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTSynchronizePartState.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"

namespace {
// The message text of an error made for the user, the error released.
CATUnicodeString MessageText(CATError* pError) {
  // The text is read before the release, because the error may be gone afterwards. A null error
  // gives an empty text, so callers can pass on the result of a failed allocation without a test
  // of their own.
  CATUnicodeString usText;
  if (pError) {
    usText = pError->GetNLSMessage();
    pError->Release();
  }
  return usText;
}

// Hands a message to the information list, which keeps its own copy of the text.
void ToInfoList(CATError* pMessage) {
  // Takes over the caller's reference: the error must not be used after this call. The result is
  // held in hr so that the release comes first and happens whether or not the list took the
  // message. A failure is only traced, since a lost message must not stop the build that wanted to
  // show it.
  const HRESULT hr = QKTGlobVarsUtil::AddMessageToInfoListDialog(pMessage);
  if (pMessage) pMessage->Release();
  QKT_CHECK_HR_TRACE(hr, "QKTGlobVarsUtil::AddMessageToInfoListDialog");
}

// Whether requests may go through an external SOAP client program (its variable is named and set).
bool ExternalSoapClientConfigured() {
  // The lookup has two steps: the schema gives the name of an environment variable, and the
  // environment gives that variable's value. A failed lookup, an empty name or an empty value all
  // mean that no client is configured. Whether the named program exists or can be started is not
  // checked here.
  CATUnicodeString usVariable, usProgram;
  if (FAILED(QKTSchemaUtil::GetExtSoapClientCallPathEnvVar(&usVariable)) || usVariable == "") return false;
  (void)QKTEnvVarUtil::GetOptionalEnvVarValue(usVariable, &usProgram);  // always succeeds
  return usProgram != "";
}
}  // namespace

// Can be run again on the same object. It empties what an earlier build collected, settles whether
// the state stands for a product or a drawing, then fills part number, related keys, main record,
// auxiliary records, reference list and transaction status in that order, because later steps read
// what earlier ones stored. A failed step ends the build and leaves the state partly filled.
HRESULT QKTSynchronizePartState::BuildStructure(const CATIProduct_var& spIProductOnMainPsnNodeArg,
                                                const CATIEditor_var& spIEditorOnCatDrwArg) {
  QKTDebugUtil debug("QKTSynchronizePartState::BuildStructure", 0);
  // These lists are filled by appending further down, so without the reset a second build would
  // hold each entry twice. The part found by TieToExistingPartWithoutFile is deliberately not
  // reset here; it is applied again once the main record is rebuilt.
  m_RelatedCatiaFilePdmNodeKeys.RemoveAll();
  m_AdditionalPdmObjsForSync.RemoveAll();
  m_AdditionalPdmRelsForSync.RemoveAll();
  // The list holds raw pointers that belong to this object, so the records are deleted and not
  // just dropped from the list.
  DeleteRecords(m_AuxPsnNodesForSync);
  // Invalidated here as well as after the new records are in place, so that a build that fails
  // halfway does not leave an index made from the records just deleted.
  InvalidatePartNumberIndex();

  // Only one of the two members is written, and a given product takes precedence over a given
  // editor. With a null product the stored one is kept, so a product state can be rebuilt without
  // passing its product again.
  if (!spIProductOnMainPsnNodeArg)
    m_spIEditorOnCatDrw = spIEditorOnCatDrwArg;
  else
    m_spIProductOnMainPsnNode = spIProductOnMainPsnNodeArg;
  // These refer to the members, not to the arguments, so everything below works on what is stored,
  // including a product kept from an earlier build. Where both are set, the product branch wins in
  // each of the tests that follow.
  const CATIProduct_var& spMain = m_spIProductOnMainPsnNode;
  const CATIEditor_var& spDrw = m_spIEditorOnCatDrw;

  if (!!spMain) {
    // The number is needed early: the search for deleted children below uses it as its key, and
    // the validity check and the tie to an existing part read it later.
    QKT_CHECK_HR(GetPartNumberFromMainPsnNode(spMain, &m_usPartNumber), "GetPartNumberFromMainPsnNode");
  } else if (!!spDrw) {
    QKT_CHECK_HR(GetPartNumberFromDrwNode(spDrw, &m_usPartNumber), "GetPartNumberFromDrwNode");
  }

  // The main record reads the related keys, so they come first.
  if (!!QKTILinkToQkt_var(spMain)) {
    // Only a product that offers the link interface has related nodes to collect. For a drawing,
    // or a product without that interface, the key list stays empty and is handed on empty to the
    // records.
    QKT_CHECK_HR(BuildRelatedAndAdditionalPdmNodesForSync(), "BuildRelatedAndAdditionalPdmNodesForSync");
  }

  if (!!spMain) {
    QKT_CHECK_HR(m_MainPsnNodeForSync.BuildFromMainPsnNode(spMain, m_RelatedCatiaFilePdmNodeKeys),
                 "m_MainPsnNodeForSync.BuildFromMainPsnNode");
    // A part the read before write found for the new file stays its part in every later build.
    QKTPdmNodeForSync* pPartRecord = NULL;
    // The tie is applied only while the fresh record still says the part is not in the PDM. Once
    // the build finds the part by itself, its own result stands. The record pointer points into
    // the main record and is not to be deleted.
    if (!!m_spIPdmNodeOnTiedPart && SUCCEEDED(m_MainPsnNodeForSync.GetPdmNodesForSync(&pPartRecord, NULL)) &&
        pPartRecord && pPartRecord->GetPdmStatus() == QKT_PDM_STATUS_NOT_IN_PDM)
      QKT_CHECK_HR(m_MainPsnNodeForSync.UpdatePartPdmNodeStatus(m_spIPdmNodeOnTiedPart),
                   "m_MainPsnNodeForSync.UpdatePartPdmNodeStatus");
  } else if (!!spDrw) {
    QKT_CHECK_HR(m_MainPsnNodeForSync.BuildFromCatDrwNode(spDrw), "m_MainPsnNodeForSync.BuildFromCatDrwNode");
  }

  QKTIPsnNode_var spIPsnNodeOnMain(spMain);
  // The two structure modes fill the auxiliary list differently. With BOM parts only the non-BOM
  // children become auxiliary records, joined by files whose child was deleted since the load, and
  // a drawing gets a record of its own. Without BOM parts, ProcessChildPsnNodes handles all
  // children in one pass.
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    if (!!spIPsnNodeOnMain) {
      CATListValCATBaseUnknown_var AuxNodes;
      QKT_CHECK_HR(spIPsnNodeOnMain->GetDirectReferenceChildNodes(&AuxNodes, QKT_BOM_TYPE_NONBOM, NULL),
                   "spIPsnNodeOnMain->GetDirectReferenceChildNodes");
      for (int i = 1; i <= AuxNodes.Size(); ++i) {
        CATIProduct_var spIProductOnAuxPsnNode(AuxNodes[i]);
        QKT_CHECK_VAR(spIProductOnAuxPsnNode);
        const CATUnicodeString usNode = QKTTraceUtil::GetNodeString(spIProductOnAuxPsnNode, 0);
        CATIProduct_var spReference;
        const HRESULT hrLoad = QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnAuxPsnNode, &spReference, 1, 1);
        // A child that cannot be loaded costs only its own record: the user gets a message and the
        // loop goes on. ProcessChildPsnNodes is stricter and fails as a whole when a changed child
        // cannot be loaded.
        if (FAILED(hrLoad)) {
          QKT_TRACE("QKTSynchronizePartState::BuildStructure -> " + usNode + ": QKTPsnTreeUtil::GetReferencePsnNode !");
          ToInfoList(QKTMessageUtil::CatDocCouldNotBeLoadedError(usNode));
          continue;
        }
        // Until it is appended, the record belongs to this loop. The check macro leaves the method
        // on failure, so the record has to be deleted before the check; after Append the list owns
        // it and DeleteRecords frees it at the next build.
        QKTChildPsnNodeForSync* pRecord = new QKTChildPsnNodeForSync("auxPsnNodeForSync");
        const HRESULT hr = pRecord->BuildFromChildPsnNode(spIProductOnAuxPsnNode, m_RelatedCatiaFilePdmNodeKeys);
        if (FAILED(hr)) {
          delete pRecord;
          QKT_CHECK_HR(hr, "QKTChildPsnNodeForSync::BuildFromChildPsnNode");
        }
        m_AuxPsnNodesForSync.Append(pRecord);
      }
    }
    // Children recorded at load are kept under the part number; a product without one has none.
    if (!!spMain && m_usPartNumber != "") {
      CATListValCATUnicodeString DeletedPartNumbers;
      QKT_CHECK_HR(QKTPsnTreeUtil::GetDeletedNonBomRefChildPartNumbers(spMain, m_usPartNumber, &DeletedPartNumbers),
                   "QKTPsnTreeUtil::GetDeletedNonBomRefChildPartNumbers");
      for (int i = 1; i <= DeletedPartNumbers.Size(); ++i) {
        QKTIPdmNode_var spIPdmNodeOnFile;
        // Without a PDM file for the number there is nothing a record could describe, so the child
        // is traced and passed over. This is not treated as an error of the build.
        if (FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(DeletedPartNumbers[i], &spIPdmNodeOnFile)) ||
            !spIPdmNodeOnFile) {
          QKT_TRACE("QKTSynchronizePartState::BuildStructure -> file QKT node for part number [" +
                    DeletedPartNumbers[i] + "] not found !");
          continue;
        }
        QKTChildPsnNodeForSync* pRecord = new QKTChildPsnNodeForSync("auxPsnNodeForSync");
        // Built from the PDM file alone, as the child is no longer in the session. Such a record
        // yields no product from GetPsnNode, which is why the loops in GetRefCatiaFileNodeList and
        // IsValidForSync test for a null product.
        const HRESULT hr = pRecord->BuildFromAuxQktFileNode(spIPdmNodeOnFile);
        if (FAILED(hr)) {
          delete pRecord;
          QKT_CHECK_HR(hr, "QKTChildPsnNodeForSync::BuildFromAuxQktFileNode");
        }
        m_AuxPsnNodesForSync.Append(pRecord);
      }
    }
    if (!!spDrw) {
      // The drawing's record of an earlier build gives way: one drawing, one record.
      DeleteRecords(m_AuxDrwNodesForSync);
      QKTAuxDrwNodeForSync* pRecord = new QKTAuxDrwNodeForSync();
      const HRESULT hr = pRecord->BuildFromCatDrw(spDrw);
      if (FAILED(hr)) {
        delete pRecord;
        QKT_CHECK_HR(hr, "QKTAuxDrwNodeForSync::BuildFromCatDrw");
      }
      m_AuxDrwNodesForSync.Append(pRecord);
    }
  } else if (!!spIPsnNodeOnMain) {
    // The type "all" means that BOM and non-BOM children land in the same auxiliary list, under
    // the auxiliary tag.
    QKT_CHECK_HR(ProcessChildPsnNodes(spIPsnNodeOnMain, QKT_BOM_TYPE_ALL, &m_AuxPsnNodesForSync,
                                      m_RelatedCatiaFilePdmNodeKeys),
                 "ProcessChildPsnNodes");
  }
  // The auxiliary records have changed since the first call, so whatever was indexed in the
  // meantime is dropped too.
  InvalidatePartNumberIndex();

  if (!!spMain) {
    // Has to follow the main and auxiliary records, because the list is derived from both. A
    // drawing has no such list.
    QKT_CHECK_HR(GetRefCatiaFileNodeList(&m_RefCatiaFileNodesForSync), "GetRefCatiaFileNodeList");
  }
  // The first status is set only while none has been given. A rebuild in the middle of a
  // synchronization therefore keeps the progress already reached instead of starting over.
  if (m_TransactionStatus == QKT_TRANSACTION_STATUS_INVALID) {
    QKT_CHECK_HR(SetFirstTransactionStatus(), "SetFirstTransactionStatus");
  }
  QKT_RETURN_OK;
}

// Tries three sources, cheapest first: the reference product if it is available without loading,
// then the part number the PDM holds for the instance, and last the reference after loading its
// document. The first source that applies ends the search.
HRESULT QKTSynchronizePartState::GetPartNumberFromMainPsnNode(const CATIProduct_var& spIProductOnMainPsnNode,
                                                              CATUnicodeString* pusPartNumber) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetPartNumberFromMainPsnNode", 0);
  QKT_CHECK_VAR(spIProductOnMainPsnNode);
  QKT_ASSERT(pusPartNumber != NULL);
  CATIProduct_var spReference;
  // The two zeros ask for the reference without loading it; the last attempt below passes ones and
  // reports a load error to the user. A failure here is expected for an unloaded document and just
  // leads to the next source.
  if (SUCCEEDED(QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnMainPsnNode, &spReference, 0, 0)) && !!spReference) {
    *pusPartNumber = spReference->GetPartNumber();
    QKT_RETURN_OK;
  }
  QKTIPdmRelNode_var spIPdmRelNodeOnStructureRelation;
  (void)QKTPsnTreeUtil::GetPdmRelationForInstance(spIProductOnMainPsnNode, &spIPdmRelNodeOnStructureRelation);
  // Once the instance has a relation, the PDM's answer is final and the document is not loaded. If
  // the right object yields no number or an empty one, the output keeps its former value and the
  // method still succeeds, so a caller cannot tell this case from the result code.
  if (!!spIPdmRelNodeOnStructureRelation) {
    QKTIPdmObjNode_var spRight;
    QKT_CHECK_HR(spIPdmRelNodeOnStructureRelation->GetRightObject(&spRight),
                 "spIPdmRelNodeOnStructureRelation->GetRightObject");
    CATUnicodeString usPartNumber;
    if (SUCCEEDED(QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmNode_var(spRight), &usPartNumber, 0, 0)) &&
        usPartNumber != "")
      *pusPartNumber = usPartNumber;
    QKT_RETURN_OK;
  }
  const HRESULT hrLoad = QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnMainPsnNode, &spReference, 1, 1);
  // A call can succeed and still give no reference. That case is turned into E_FAIL for the check,
  // because a success code would pass it and the null reference would then be used in the last
  // step.
  if (FAILED(hrLoad) || !spReference) {
    ToInfoList(
        QKTMessageUtil::CatDocCouldNotBeLoadedError(QKTTraceUtil::GetNodeString(spIProductOnMainPsnNode, 0)));
    QKT_CHECK_HR(FAILED(hrLoad) ? hrLoad : E_FAIL, "QKTPsnTreeUtil::GetReferencePsnNode");
  }
  *pusPartNumber = spReference->GetPartNumber();
  QKT_RETURN_OK;
}

// Prefers the number of the part that the load manager connects with the drawing. Only when there
// is no such part does the drawing's file name, without its extension, stand in as the number.
HRESULT QKTSynchronizePartState::GetPartNumberFromDrwNode(const CATIEditor_var& spIEditorOnCatDrw,
                                                          CATUnicodeString* pusPartNumber) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetPartNumberFromDrwNode", 0);
  QKT_CHECK_VAR(spIEditorOnCatDrw);
  QKT_ASSERT(pusPartNumber != NULL);
  QKTIPdmNode_var spIPdmNodeOnPart;
  (void)g_QKTLoadManager.GetPartFromDrwNode(spIEditorOnCatDrw, &spIPdmNodeOnPart);
  // With a part found, the file name is no longer considered, even if the part's number is empty
  // or unreadable; the output then stays as the caller passed it.
  if (!!spIPdmNodeOnPart) {
    CATUnicodeString usPartNumber;
    if (SUCCEEDED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnPart, &usPartNumber, 0, 0)) && usPartNumber != "")
      *pusPartNumber = usPartNumber;
    QKT_RETURN_OK;
  }
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(spIEditorOnCatDrw, &usFileName), "QKTFileUtil::GetFileName");
  const std::string name = usFileName.StdString();
  // The extension has 11 characters and is cut out at its first occurrence. "P-301.CATDrawing"
  // gives position 5, so the result is characters 0 to 4 plus the rest from 16 on, which is empty:
  // "P-301". Anything behind the extension is kept: "A.CATDrawing_2" becomes "A_2". The search is
  // case-sensitive, and a name without the extension is used whole.
  const std::string::size_type pos = name.find(".CATDrawing");
  *pusPartNumber = pos == std::string::npos ? usFileName
                                            : CATUnicodeString((name.substr(0, pos) + name.substr(pos + 11)).c_str());
  QKT_RETURN_OK;
}

// Appends to the member lists without emptying them; BuildStructure has done that beforehand. The
// nodes come from the PDM graph, so each is recorded as existing, with no further texts. A null
// entry or a failed status ends the method, with the records made so far still in the lists.
HRESULT QKTSynchronizePartState::BuildAdditionalPdmNodesForSync(const CATListValCATBaseUnknown_var& PdmObjs,
                                                                const CATListValCATBaseUnknown_var& PdmRels) {
  QKTDebugUtil debug("QKTSynchronizePartState::BuildAdditionalPdmNodesForSync", 0);
  for (int i = 1; i <= PdmObjs.Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnObj(PdmObjs[i]);
    QKT_CHECK_VAR(spIPdmNodeOnObj);
    QKTPdmNodeForSync Record("additionalPdmObjForSync");
    QKT_CHECK_HR(Record.SetStatus(QKT_PDM_STATUS_EXISTING, "", "", spIPdmNodeOnObj), "QKTPdmNodeForSync::SetStatus");
    m_AdditionalPdmObjsForSync.Append(Record);
  }
  for (int i = 1; i <= PdmRels.Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnRel(PdmRels[i]);
    QKT_CHECK_VAR(spIPdmNodeOnRel);
    QKTPdmNodeForSync Record("additionalPdmRelForSync");
    QKT_CHECK_HR(Record.SetStatus(QKT_PDM_STATUS_EXISTING, "", "", spIPdmNodeOnRel), "QKTPdmNodeForSync::SetStatus");
    m_AdditionalPdmRelsForSync.Append(Record);
  }
  QKT_RETURN_OK;
}

// Collects two things around the product: PDM nodes that must go along in the synchronization, and
// the keys of related CATIA files, which the main and child records are later built with. Where it
// starts depends on the structure mode: at the part with BOM parts, otherwise at the product's
// file object.
HRESULT QKTSynchronizePartState::BuildRelatedAndAdditionalPdmNodesForSync() {
  QKTDebugUtil debug("QKTSynchronizePartState::BuildRelatedAndAdditionalPdmNodesForSync", 0);
  QKTILinkToQkt_var spILinkToQktOnPsnNodeRef(m_spIProductOnMainPsnNode);
  QKT_CHECK_VAR(spILinkToQktOnPsnNodeRef);
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    unsigned char bExists = 0;
    QKTIPdmNode_var spIPdmNodeOnPart;
    QKT_CHECK_HR(spILinkToQktOnPsnNodeRef->ProdStrucPdmNodeExists(&bExists, &spIPdmNodeOnPart, NULL),
                 "spILinkToQktOnPsnNodeRef->ProdStrucPdmNodeExists");
    // A product whose part is not in the PDM yet has no neighbours there. The lists stay empty and
    // that counts as success.
    if (!bExists || !spIPdmNodeOnPart) QKT_RETURN_OK;
    CATListValCATBaseUnknown_var Objs, Rels, Files;
    // Sorts what it finds below the part into objects, relations and files. The first two become
    // additional nodes to synchronize, while the files contribute only their keys.
    QKT_CHECK_HR(QKTPdmGraphUtil::RecursiveSearchTree(QKTIPdmObjNode_var(spIPdmNodeOnPart), NULL, &Objs, &Rels, &Files),
                 "QKTPdmGraphUtil::RecursiveSearchTree");
    QKT_CHECK_HR(BuildAdditionalPdmNodesForSync(Objs, Rels), "BuildAdditionalPdmNodesForSync");
    for (int i = 1; i <= Files.Size(); ++i) {
      QKTINodeAttributes_var spINodeAttributesOnRelatedCatiaFilePdmObjNode(Files[i]);
      QKT_CHECK_VAR(spINodeAttributesOnRelatedCatiaFilePdmObjNode);
      CATUnicodeString usKey;
      QKT_CHECK_HR(spINodeAttributesOnRelatedCatiaFilePdmObjNode->GetKey(&usKey), "GetKey");
      m_RelatedCatiaFilePdmNodeKeys.Append(usKey);
    }
    QKT_RETURN_OK;
  }
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  QKT_CHECK_HR(spILinkToQktOnPsnNodeRef->CatiaFilePdmNodeExists(&bExists, &spIPdmNodeOnFile),
               "spILinkToQktOnPsnNodeRef->CatiaFilePdmNodeExists");
  // As in the other mode, a file the PDM does not know yet is no error and leaves the lists empty.
  if (!bExists || !spIPdmNodeOnFile) QKT_RETURN_OK;
  QKTIPdmObjNode_var spIPdmObjNodeOnCATProduct(spIPdmNodeOnFile);
  QKT_CHECK_VAR(spIPdmObjNodeOnCATProduct);
  CATListValCATUnicodeString RelClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetFileToFileRelationClassNames(&RelClasses),
               "QKTPdmSessionUtil::GetFileToFileRelationClassNames");
  CATUnicodeString usPartClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATPART, &usPartClass, NULL, NULL,
                                                        QKT_BOM_TYPE_NONBOM, NULL),
               "QKTPdmSessionUtil::GetCatiaFileClassInfo");
  CATListValCATUnicodeString KeepClasses;
  // The list holds a single class, the one the session names for CATPart files in the non-BOM
  // case, and is passed to each of the searches below.
  KeepClasses.Append(usPartClass);
  CATListValCATBaseUnknown_var AllObjs, AllRels;
  for (int i = 1; i <= RelClasses.Size(); ++i) {
    CATListValCATBaseUnknown_var Objs, Rels;
    QKT_CHECK_HR(spIPdmObjNodeOnCATProduct->GetRightNodes(RelClasses[i], &Objs, &Rels, ALL_NODES, 0, KeepClasses, 0),
                 "spIPdmObjNodeOnCATProduct->GetRightNodes");
    // The results of all relation classes are gathered first, so that the records and keys are
    // made in one go afterwards. Duplicates are not removed: an object reached through two
    // relation classes appears twice, and so does its key.
    for (int j = 1; j <= Objs.Size(); ++j) AllObjs.Append(Objs[j]);
    for (int j = 1; j <= Rels.Size(); ++j) AllRels.Append(Rels[j]);
  }
  // Only the relations are recorded as additional nodes, hence the empty object list. The objects
  // at their right end are files, and just their keys are taken in the loop below.
  QKT_CHECK_HR(BuildAdditionalPdmNodesForSync(CATListValCATBaseUnknown_var(), AllRels),
               "BuildAdditionalPdmNodesForSync");
  for (int i = 1; i <= AllObjs.Size(); ++i) {
    QKTINodeAttributes_var spINodeAttributesOnRelatedCatiaFilePdmObjNode(AllObjs[i]);
    QKT_CHECK_VAR(spINodeAttributesOnRelatedCatiaFilePdmObjNode);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributesOnRelatedCatiaFilePdmObjNode->GetKey(&usKey), "GetKey");
    m_RelatedCatiaFilePdmNodeKeys.Append(usKey);
  }
  // The product's own file counts among the related ones here and is added last, after the files
  // it points to.
  QKTINodeAttributes_var spINodeAttributesOnCATProduct(spIPdmNodeOnFile);
  QKT_CHECK_VAR(spINodeAttributesOnCATProduct);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnCATProduct->GetKey(&usKey), "GetKey");
  m_RelatedCatiaFilePdmNodeKeys.Append(usKey);
  QKT_RETURN_OK;
}

// Appends one record for each child to be sent, in two passes: first the children present in the
// session, then those the PDM relation still knows but the product no longer has. The list is not
// emptied, and its owner must delete the records. On failure, records already appended stay in it.
HRESULT QKTSynchronizePartState::ProcessChildPsnNodes(const QKTIPsnNode_var& spIPsnNodeOnMainPsnNode,
                                                      const QKTBomType& BomType,
                                                      CATListPtrQKTCatiaNodeForSync* pPsnChildNodesForSync,
                                                      const CATListValCATUnicodeString& RelatedFileKeys) {
  QKTDebugUtil debug("QKTSynchronizePartState::ProcessChildPsnNodes", 0);
  QKT_CHECK_VAR(spIPsnNodeOnMainPsnNode);
  QKT_ASSERT(pPsnChildNodesForSync != NULL);
  // Only a call for BOM children gets the BOM tag. Both "non-BOM" and "all" fall to the auxiliary
  // tag, so the call from BuildStructure makes auxiliary records throughout.
  const CATUnicodeString usItemTag = BomType == QKT_BOM_TYPE_BOM ? "bomChildPsnNodeForSync" : "auxPsnNodeForSync";
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIPsnNodeOnMainPsnNode->GetDirectChildren(&Children, 1, 1, BomType, 1),
               "spIPsnNodeOnMainPsnNode->GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    CATIProduct_var spIProductOnChildNode(Children[i]);
    QKT_CHECK_VAR(spIProductOnChildNode);
    QKTIPsnNode_var spIPsnNodeOnChildNode(Children[i]);
    QKT_CHECK_VAR(spIPsnNodeOnChildNode);
    // An instance the load left out of the update (the PDM's structure has no such instance, or
    // its link is broken) is not sent: the session does not know its file in the PDM, and a
    // record of it would ask the PDM for a file object that may exist already. The PDM keeps
    // what it holds of it.
    unsigned char bIgnored = 0;
    QKT_CHECK_HR(g_QKTLoadManager.GetIgnoreAtUpdateInst(spIProductOnChildNode, &bIgnored),
                 "g_QKTLoadManager.GetIgnoreAtUpdateInst");
    if (bIgnored) {
      QKT_TRACE("QKTSynchronizePartState::ProcessChildPsnNodes -> " +
                QKTTraceUtil::GetNodeString(spIProductOnChildNode, 0) + " is left out of the update: not sent");
      continue;
    }
    unsigned char bDirty = 0;
    QKT_CHECK_HR(spIPsnNodeOnChildNode->DocumentIsDirty(&bDirty, NULL), "spIPsnNodeOnChildNode->DocumentIsDirty");
    // Only a changed child needs its document, so unchanged ones are recorded without forcing a
    // load. If a changed one cannot be loaded, the user is told and the whole method fails, since
    // going on would leave out a change.
    if (bDirty) {
      const CATUnicodeString usNode = QKTTraceUtil::GetNodeString(spIProductOnChildNode, 0);
      QKT_TRACE("QKTSynchronizePartState::ProcessChildPsnNodes -> " + usNode + " needs to be updated.");
      CATIProduct_var spReference;
      const HRESULT hrLoad = QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnChildNode, &spReference, 1, 1);
      if (FAILED(hrLoad)) {
        ToInfoList(QKTMessageUtil::CatDocCouldNotBeLoadedError(usNode));
        QKT_CHECK_HR(hrLoad, "QKTPsnTreeUtil::GetReferencePsnNode");
      }
    }
    QKTChildPsnNodeForSync* pRecord = new QKTChildPsnNodeForSync(usItemTag);
    const HRESULT hr = pRecord->BuildFromChildPsnNode(spIProductOnChildNode, RelatedFileKeys);
    // The same ownership rule as in BuildStructure applies: delete before the check, because the
    // check returns.
    if (FAILED(hr)) {
      delete pRecord;
      QKT_CHECK_HR(hr, "QKTChildPsnNodeForSync::BuildFromChildPsnNode");
    }
    pPsnChildNodesForSync->Append(pRecord);
  }
  CATListValCATUnicodeString Added, Missing;
  // Compares the instances the product has now with those recorded for it. Only the missing ones
  // are used here, as the present ones were walked above.
  QKT_CHECK_HR(spIPsnNodeOnMainPsnNode->CheckCurrentChildInstanceInfoLists(&Added, &Missing, 0),
               "spIPsnNodeOnMainPsnNode->CheckCurrentChildInstanceInfoLists");
  for (int i = 1; i <= Missing.Size(); ++i) {
    QKTIPdmRelNode_var spIPdmRelNode;
    // The relation is the only remaining trace of a removed instance. If the load manager has none
    // for it, no record can be built, so the instance is traced and skipped.
    if (FAILED(g_QKTLoadManager.GetPdmRelationForInstance(Missing[i], &spIPdmRelNode)) || !spIPdmRelNode) {
      QKT_TRACE("QKTSynchronizePartState::ProcessChildPsnNodes -> file QKT node for instance info [" + Missing[i] +
                "] not found !");
      continue;
    }
    QKTChildPsnNodeForSync* pRecord = new QKTChildPsnNodeForSync(usItemTag);
    const HRESULT hr = pRecord->BuildFromQktFileStrucRel(spIPdmRelNode);
    if (FAILED(hr)) {
      delete pRecord;
      QKT_CHECK_HR(hr, "QKTChildPsnNodeForSync::BuildFromQktFileStrucRel");
    }
    pPsnChildNodesForSync->Append(pRecord);
  }
  QKT_RETURN_OK;
}

// Builds the list of distinct CATIA files, main product first, then each auxiliary child whose
// part number has not been listed yet. It starts from an empty list each time and relies on the
// main and auxiliary records being complete.
HRESULT QKTSynchronizePartState::GetRefCatiaFileNodeList(CATListValQKTRefCatiaFileNodeForSync* pRefCatiaFileNodesForSync) {
  QKTDebugUtil debug("QKTSynchronizePartState::GetRefCatiaFileNodeList", 0);
  QKT_ASSERT(pRefCatiaFileNodesForSync != NULL);
  pRefCatiaFileNodesForSync->RemoveAll();
  CATIProduct_var spIProductOnMainPsnNode = m_MainPsnNodeForSync.GetPsnNode();
  QKT_CHECK_VAR(spIProductOnMainPsnNode);
  QKTPdmNodeForSync* pMainFileEntry = NULL;
  QKT_CHECK_HR(m_MainPsnNodeForSync.GetPdmNodesForSync(NULL, &pMainFileEntry), "m_MainPsnNodeForSync.GetPdmNodesForSync");
  // The entry is dereferenced just below, so a main record without a file entry must stop here.
  // The pointer stays the property of the record.
  QKT_ASSERT(pMainFileEntry != NULL);
  {
    QKTRefCatiaFileNodeForSync MainRefCatiaFileNodeForSync;
    QKT_CHECK_HR(MainRefCatiaFileNodeForSync.Build(spIProductOnMainPsnNode, *pMainFileEntry),
                 "MainRefCatiaFileNodeForSync.Build");
    pRefCatiaFileNodesForSync->Append(MainRefCatiaFileNodeForSync);
  }
  QKTILinkToQkt_var spILinkToQktOnMainPsnNode(spIProductOnMainPsnNode);
  QKT_CHECK_VAR(spILinkToQktOnMainPsnNode);
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(spILinkToQktOnMainPsnNode->GetCatiaPartNumberForLink(&usPartNumber, 0),
               "spILinkToQktOnMainPsnNode->GetCatiaPartNumberForLink");
  // Part numbers already listed, in a set so that large groups stay linear.
  std::unordered_set<std::string> Listed;
  // The main product's number goes in first, so that a child with the same number does not list
  // that file a second time.
  Listed.insert(usPartNumber.StdString());
  for (int i = 1; i <= m_AuxPsnNodesForSync.Size(); ++i) {
    QKTCatiaNodeForSync* pAux = m_AuxPsnNodesForSync[i];
    CATIProduct_var spProduct = pAux->GetPsnNode();
    QKTPdmNodeForSync* pFileEntry = NULL;
    QKT_CHECK_HR(pAux->GetPdmNodesForSync(NULL, &pFileEntry, NULL), "QKTCatiaNodeForSync::GetPdmNodesForSync");
    if (!spProduct) continue;  // a removed child
    QKTILinkToQkt_var spILinkToQktOnAuxPsnNode(spProduct);
    QKT_CHECK_VAR(spILinkToQktOnAuxPsnNode);
    CATUnicodeString usAuxPartNumber;
    QKT_CHECK_HR(spILinkToQktOnAuxPsnNode->GetCatiaPartNumberForLink(&usAuxPartNumber, 0),
                 "spILinkToQktOnAuxPsnNode->GetCatiaPartNumberForLink");
    // insert reports false for a number that is already in the set. Three children numbered P-302,
    // P-302 and P-303 thus give two entries, and the first P-302 supplies the product and file
    // entry used.
    if (!Listed.insert(usAuxPartNumber.StdString()).second) continue;
    QKT_ASSERT(pFileEntry != NULL);
    QKTRefCatiaFileNodeForSync AuxRefCatiaFileNodeForSync;
    QKT_CHECK_HR(AuxRefCatiaFileNodeForSync.Build(spProduct, *pFileEntry), "AuxRefCatiaFileNodeForSync.Build");
    pRefCatiaFileNodesForSync->Append(AuxRefCatiaFileNodeForSync);
  }
  QKT_RETURN_OK;
}

namespace {

// The product's own texts that go into its document and into the synchronization, each with
// the name the user knows it by; a text that cannot be read is left out (the synchronization
// reads it again and fails there with its reason).
std::vector<std::pair<const char*, CATUnicodeString>> ProductTexts(const CATIProduct_var& ispProduct,
                                                                   const CATUnicodeString& iusPartNumber) {
  // The part number comes first and is present even if the product offers no properties interface;
  // the caller passes it in because it has already read it.
  std::vector<std::pair<const char*, CATUnicodeString>> texts{{"part number", iusPartNumber}};
  CATIPrdProperties_var spProperties(ispProduct);
  if (!spProperties) return texts;
  // A table of field names and getter methods lets one loop read all the fields. A further text is
  // covered by adding a row here, and its name then shows up in the user's message.
  const std::pair<const char*, HRESULT (CATIPrdProperties::*)(CATUnicodeString&)> getters[] = {
      {"nomenclature", &CATIPrdProperties::GetNomenclature},
      {"definition", &CATIPrdProperties::GetDefinition},
      {"revision", &CATIPrdProperties::GetRevision},
      {"description", &CATIPrdProperties::GetDescriptionRef}};
  for (const auto& [name, get] : getters) {
    CATUnicodeString usValue;
    if (SUCCEEDED((spProperties->*get)(usValue))) texts.emplace_back(name, usValue);
  }
  return texts;
}

}  // namespace

// The result code only says whether the checks could be carried out; the verdict is in the flag.
// The checks before the tie do not stop at the first finding, so the user sees all of them at
// once. Both text lists are optional and are emptied first. A passing call may also change the
// state, through TieToExistingPartWithoutFile at the end.
HRESULT QKTSynchronizePartState::IsValidForSync(unsigned char* pbIsValidForSync,
                                                CATListValCATUnicodeString* pMessageTexts,
                                                CATListValCATUnicodeString* pFindingTexts) {
  QKTDebugUtil debug("QKTSynchronizePartState::IsValidForSync", 0);
  QKT_ASSERT(pbIsValidForSync != NULL);
  if (pMessageTexts) pMessageTexts->RemoveAll();
  if (pFindingTexts) pFindingTexts->RemoveAll();
  *pbIsValidForSync = 1;
  // A state without a product is a drawing, and none of the checks below applies to it.
  if (!m_spIProductOnMainPsnNode) {
    QKT_TRACE("QKTSynchronizePartState::IsValidForSync -> synchronizing a CATDrawing, *pbIsValidForSync = TRUE");
    QKT_RETURN_OK;
  }
  // Every finding but the last goes through here. It takes over the error in either branch, so
  // callers must not release it. A null error, as a failed allocation gives, still makes the group
  // invalid; its text is then empty. One message and one finding are added per call, so the two
  // lists stay in step when both are given.
  auto Invalid = [&](CATError* pMessage, const CATUnicodeString& usFinding) {
    *pbIsValidForSync = 0;
    if (pMessageTexts)
      pMessageTexts->Append(MessageText(pMessage));
    else if (pMessage)
      pMessage->Release();
    if (pFindingTexts) pFindingTexts->Append(usFinding);
  };

  CATIProduct_var spIProductOnMainPsnNode = m_MainPsnNodeForSync.GetPsnNode();
  QKT_CHECK_VAR(spIProductOnMainPsnNode);
  QKTIPsnNode_var spIPsnNodeOnMainNode(spIProductOnMainPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnMainNode);

  CATUnicodeString usNodeType, usDisplay;
  QKT_CHECK_HR(spIPsnNodeOnMainNode->GetPdmNodeType(&usNodeType, &usDisplay, NULL),
               "spIPsnNodeOnMainNode->GetPdmNodeType");
  CATListValCATUnicodeString AllClasses, NoSubPartClasses;
  QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&AllClasses, NULL, &NoSubPartClasses),
               "QKTSchemaUtil::GetPartClassNames");
  // Locate counts from 1 and gives 0 for a class that is not in the list. The children are fetched
  // only for classes that may not have sub-parts, and a single BOM child is enough for a finding.
  if (NoSubPartClasses.Locate(usNodeType) > 0) {
    CATListValCATBaseUnknown_var BomChildren;
    QKT_CHECK_HR(spIPsnNodeOnMainNode->GetDirectChildren(&BomChildren, 1, 1, QKT_BOM_TYPE_BOM, 1),
                 "spIPsnNodeOnMainNode->GetDirectChildren");
    if (BomChildren.Size() > 0)
      Invalid(QKTMessageUtil::NoBomChildNodesAllowed(usDisplay, m_usPartNumber, BomChildren),
              "NoBomChildNodesAllowed (" + usDisplay + "/" + m_usPartNumber + ")");
  }

  const CATUnicodeString usPartNumber = spIProductOnMainPsnNode->GetPartNumber();
  if (usPartNumber == "") {
    // The PDM cannot take a product without a part number: refused here, with the file it is
    // stored in, before anything is sent.
    CATUnicodeString usFileName;
    // The file name only helps the user find the product. If it cannot be read, the refusal goes
    // ahead with an empty name.
    if (FAILED(QKTFileUtil::GetReferenceFileName(spIProductOnMainPsnNode, &usFileName))) usFileName = "";
    // With the non-throwing form, a shortage of memory gives a null pointer instead of an
    // exception. The product is then still refused, just without a message text.
    QKTError* pEmpty = new (std::nothrow) QKTError("QKTSynchronizePartState.EmptyPartNumber_1730", "QKTUserMessages");
    if (pEmpty) pEmpty->SetNLSParameters(std::vector<CATUnicodeString>{usFileName});
    Invalid(pEmpty, "EmptyPartNumber (" + usFileName + ")");
  } else {
    unsigned char bInvalid = 0;
    const HRESULT hr = QKTStringUtil::CheckForInvalidCharacters(usPartNumber, &bInvalid);
    // If the check itself fails, that is traced and not held against the part number: only a
    // completed check that found something refuses the product.
    QKT_CHECK_HR_TRACE(hr, "QKTStringUtil::CheckForInvalidCharacters");
    if (SUCCEEDED(hr) && bInvalid)
      Invalid(QKTMessageUtil::PartNumberContainsInvalidCharactersInformation(usPartNumber),
              "PartNumberContainsInvalidCharacters (" + usPartNumber + ")");
    // The part number names the product's instances in the PDM's lists of instances, whose
    // items braces enclose ("{P-301.1}{P-301.2}"): one with a brace would split its list.
    if (usPartNumber.StdString().find_first_of("{}") != std::string::npos) {
      QKTError* pBrace = new (std::nothrow) QKTError("QKTSynchronizePartState.PartNumberWithBraces_1954", "QKTUserMessages");
      if (pBrace) pBrace->SetNLSParameters(std::vector<CATUnicodeString>{usPartNumber});
      Invalid(pBrace, "PartNumberWithBraces (" + usPartNumber + ")");
    }
  }
  // A text of the product with a control character would make its document unreadable and its
  // request malformed: refused, naming the product and the field, before anything is written
  // or sent.
  for (const auto& [pField, usValue] : ProductTexts(spIProductOnMainPsnNode, usPartNumber)) {
    const CATUnicodeString usCode = QKTStringUtil::FirstControlCharacter(usValue);
    // An empty code means that the text has no control character. Otherwise the code stands for
    // the first one found and goes into the message, so each field gives at most one finding.
    if (usCode == "") continue;
    QKTError* pControl = new (std::nothrow) QKTError("QKTSynchronizePartState.ControlCharacter_1955", "QKTUserMessages");
    const CATUnicodeString usField(pField);
    if (pControl) pControl->SetNLSParameters(std::vector<CATUnicodeString>{usField, usPartNumber, usCode});
    Invalid(pControl, "ControlCharacter (" + usPartNumber + "/" + usField + ")");
  }

  // The names of the product's instances go into the PDM's lists of instances as well, between
  // braces: a name with a brace would split its line's list, and the PDM would refuse that line
  // after the lines and files before it were stored. Refused here, naming the instance.
  // Every instance is read, loaded or not, and nothing is told of those not loaded here.
  if (const CATIProduct_var spIProductOnReference = spIProductOnMainPsnNode->GetReferenceProduct(); !!spIProductOnReference) {
    // GetChildren hands over a list the caller has to delete; the smart pointer does so on every
    // way out. The pointer may be null, which the loop condition tests before it asks for the
    // size.
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(spIProductOnReference->GetChildren());
    for (int i = 1; pChildren && i <= pChildren->Size(); ++i) {
      CATIProduct_var spIProductOnChild((*pChildren)[i]);
      CATUnicodeString usName;
      if (!spIProductOnChild || FAILED(spIProductOnChild->GetPrdInstanceName(usName))) {
        // The failure is expected here, so the last error is cleared to keep it from being taken
        // for a later one.
        CATError::CATCleanLastError();  // an instance without a name is named by no list
        continue;
      }
      if (usName.StdString().find_first_of("{}") == std::string::npos) continue;
      QKTError* pBrace = new (std::nothrow) QKTError("QKTSynchronizePartState.InstanceNameWithBraces_2400", "QKTUserMessages");
      if (pBrace) pBrace->SetNLSParameters(std::vector<CATUnicodeString>{usName, usPartNumber});
      Invalid(pBrace, "InstanceNameWithBraces (" + usPartNumber + "/" + usName + ")");
    }
  }

  for (int i = 1; i <= m_AuxPsnNodesForSync.Size(); ++i) {
    CATIProduct_var spProduct = m_AuxPsnNodesForSync[i]->GetPsnNode();
    // Removed children have no product and so no file to be named. A child whose file name is
    // empty or cannot be read is passed over as well, without a finding.
    if (!spProduct) continue;
    CATUnicodeString usFileName;
    if (FAILED(QKTFileUtil::GetReferenceFileName(spProduct, &usFileName)) || usFileName == "") continue;
    unsigned char bInvalid = 0;
    const HRESULT hr = QKTStringUtil::CheckForInvalidCharacters(usFileName, &bInvalid);
    QKT_CHECK_HR_TRACE(hr, "QKTStringUtil::CheckForInvalidCharacters");
    if (SUCCEEDED(hr) && bInvalid)
      Invalid(QKTMessageUtil::FileNameContainsInvalidCharactersInformation(usFileName),
              "FileNameContainsInvalidCharacters (" + usFileName + ")");
  }

  // Changed sub-parts of a BOM part are sent after the transaction, and only an external client
  // can send them: without one the PDM would commit a transaction whose finalization must fail.
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    CATListValCATUnicodeString Added, Missing;
    QKT_CHECK_HR(spIPsnNodeOnMainNode->CheckCurrentChildInstanceInfoLists(&Added, &Missing, 0),
                 "spIPsnNodeOnMainNode->CheckCurrentChildInstanceInfoLists");
    // Either kind of change is enough, an added or a missing instance. With both lists empty there
    // is nothing to send afterwards, and a missing client does no harm.
    if ((Added.Size() > 0 || Missing.Size() > 0) && !ExternalSoapClientConfigured())
      Invalid(QKTMessageUtil::ActionNeedsExternalSoapClientError("SynchronizeSubParts"),
              "ActionNeedsExternalSoapClient (SynchronizeSubParts/" + m_usPartNumber + ")");
  }
  // Runs last and only if nothing was found so far: it queries the PDM and may change the main
  // record, which makes no sense for a group that is refused anyway.
  if (*pbIsValidForSync) {
    CATListValCATUnicodeString TieTexts;
    unsigned char bRefused = 0;
    QKT_CHECK_HR(TieToExistingPartWithoutFile(&TieTexts, &bRefused), "TieToExistingPartWithoutFile");
    // The refusal bypasses the Invalid helper because the message already arrives as text, its
    // error released by the other method.
    if (bRefused) {
      *pbIsValidForSync = 0;
      if (pMessageTexts) pMessageTexts->Append(TieTexts);
      if (pFindingTexts) pFindingTexts->Append("ExistingPartCheckedOut (" + m_usPartNumber + ")");
    }
  }
  QKT_RETURN_OK;
}

// Handles a product that is new to the PDM while a part with its number already exists there
// without a file. The main record is then pointed at that part, so that no second one is asked
// for. If any condition is not met, the method returns success and changes nothing; the refusal
// flag is set only for a part held by another user.
HRESULT QKTSynchronizePartState::TieToExistingPartWithoutFile(CATListValCATUnicodeString* pMessageTexts,
                                                              unsigned char* pbRefused) {
  QKTDebugUtil debug("QKTSynchronizePartState::TieToExistingPartWithoutFile", 0);
  QKT_ASSERT(pMessageTexts != NULL);
  QKT_ASSERT(pbRefused != NULL);
  *pbRefused = 0;
  // A tie already made is kept, so a second check of the same state does not ask the PDM again.
  if (!QKTPdmSessionUtil::UseBomPartStructure() || !m_spIProductOnMainPsnNode || !!m_spIPdmNodeOnTiedPart)
    QKT_RETURN_OK;
  QKTPdmNodeForSync* pPartRecord = NULL;
  QKTPdmNodeForSync* pFileRecord = NULL;
  QKT_CHECK_HR(m_MainPsnNodeForSync.GetPdmNodesForSync(&pPartRecord, &pFileRecord),
               "m_MainPsnNodeForSync.GetPdmNodesForSync");
  QKT_ASSERT(pPartRecord != NULL && pFileRecord != NULL);
  // Only a product new to the PDM with its file, whose number can be asked for as it is.
  if (pPartRecord->GetPdmStatus() != QKT_PDM_STATUS_NOT_IN_PDM || pFileRecord->GetPdmStatus() != QKT_PDM_STATUS_NOT_IN_PDM)
    QKT_RETURN_OK;
  const CATUnicodeString usPartClass = pPartRecord->GetPdmClassString();
  // SearchSubString gives the position, or a negative value if the text is not found. A number
  // such as "P-30*" would act as a pattern in the query and could bring up P-301 and P-302.
  // Without a real class, that is with "" or "-", there is nothing to query.
  if (m_usPartNumber == "" || m_usPartNumber.SearchSubString("*") >= 0 || m_usPartNumber.SearchSubString("?") >= 0 ||
      usPartClass == "" || usPartClass == "-")
    QKT_RETURN_OK;
  CATUnicodeString usNumberAttr;
  if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER, &usNumberAttr, 0)) ||
      usNumberAttr == "") {
    CATError::CATCleanLastError();  // the session names no number attribute: nothing to ask by
    QKT_RETURN_OK;
  }
  // The parts of the record's class that hold the number.
  CATIDOMDocument_var spResponse;
  // The flag is false because the objects themselves are wanted. The file query further down
  // passes true and reads only a number from the answer.
  QKT_CHECK_HR(QKTPdmGraphUtil::QueryByStringAttribute(usPartClass, usNumberAttr, m_usPartNumber, false, &spResponse),
               "QKTPdmGraphUtil::QueryByStringAttribute");
  CATUnicodeString usReturn;
  if (SUCCEEDED(QKTXmlUtil::GetPdmResponseReturnString(spResponse, &usReturn)) && usReturn == "NO_OBJECTS_FOUND") {
    QKT_RETURN_OK;  // a new number: the synchronization makes the part
  }
  CATError::CATCleanLastError();  // an answer without return text: its objects tell
  CATListValCATBaseUnknown_var ObjNodes;
  // Enters the answered objects into the graph and gives back their nodes, one of which may become
  // the tied part.
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmGraph(spResponse, &ObjNodes, NULL), "QKTPdmGraphUtil::UpdatePdmGraph");
  QKTIPdmNode_var spIPdmNodeOnPart;
  int Found = 0;
  for (int i = 1; i <= ObjNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(ObjNodes[i]);
    QKTINodeAttributes_var spINodeAttributes(ObjNodes[i]);
    if (!spIPdmNode || !spINodeAttributes) continue;
    CATUnicodeString usClass, usNumber;
    // The answer is not taken at its word: a node counts only if its class and number match
    // exactly. If the query for P-301 returns a part P-301, a part p-301 and a document P-301,
    // only the first is counted and Found is 1.
    if (FAILED(spIPdmNode->GetClassName(&usClass)) || usClass != usPartClass ||
        FAILED(spINodeAttributes->GetStringAttributeValue(usNumberAttr, &usNumber, 0, 0)) || usNumber != m_usPartNumber) {
      CATError::CATCleanLastError();  // not a part of the number
      continue;
    }
    ++Found;
    // Holds the last match. That is sufficient, because it is used only when there was exactly
    // one.
    spIPdmNodeOnPart = spIPdmNode;
  }
  if (Found != 1) QKT_RETURN_OK;  // none, or several to choose from: the PDM has the last word
  // A CATIA file object of the number is the part's file: the PDM keeps one file per number.
  CATListValCATUnicodeString FileClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetAllCatiaFileClasses(&FileClasses), "QKTPdmSessionUtil::GetAllCatiaFileClasses");
  // Every file class is asked, since the existing file may be of another kind than the one to be
  // stored. The first class with a hit ends the method without a tie.
  for (int i = 1; i <= FileClasses.Size(); ++i) {
    CATIDOMDocument_var spFiles;
    QKT_CHECK_HR(QKTPdmGraphUtil::QueryByStringAttribute(FileClasses[i], usNumberAttr, m_usPartNumber, true, &spFiles),
                 "QKTPdmGraphUtil::QueryByStringAttribute");
    CATUnicodeString usCount;
    int Count = 0;
    // The return text is either the "nothing found" word or a count. "2" converts to 2 and means
    // that a file exists; "0" or a text that is no number is treated as no file, and the next
    // class is asked.
    if (SUCCEEDED(QKTXmlUtil::GetPdmResponseReturnString(spFiles, &usCount)) && usCount != "NO_OBJECTS_FOUND" &&
        usCount.ConvertToNum(&Count) == 1 && Count > 0) {
      QKT_TRACE("QKTSynchronizePartState::TieToExistingPartWithoutFile -> " + m_usPartNumber + " has a file of class " +
                FileClasses[i]);
      QKT_RETURN_OK;
    }
    CATError::CATCleanLastError();  // no file object of the class
  }
  // Checked out by another user, the part takes no file of ours.
  CATUnicodeString usHolder, usUser;
  if (FAILED(spIPdmNodeOnPart->GetQktInfoAttr("QktIsCheckedOutBy", &usHolder, 0, NULL, 1))) {
    CATError::CATCleanLastError();  // no entry: nobody holds it
    usHolder = "";
  }
  (void)QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);  // always succeeds
  // A part checked out by the session's own user is no obstacle. Only a holder with another name
  // leads to the refusal.
  if (usHolder != "" && usHolder != usUser) {
    CATUnicodeString usFileName;
    if (FAILED(QKTFileUtil::GetReferenceFileName(m_spIProductOnMainPsnNode, &usFileName))) {
      CATError::CATCleanLastError();
      // The message needs some name for the product, so the part number replaces a file name that
      // cannot be read.
      usFileName = m_usPartNumber;
    }
    QKTError* pHeld = new (std::nothrow) QKTError("QKTSynchronizePartState.ExistingPartCheckedOut_2360", "QKTUserMessages");
    if (pHeld) pHeld->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, m_usPartNumber, usPartClass, usHolder});
    pMessageTexts->Append(MessageText(pHeld));
    *pbRefused = 1;
    // A refusal is a regular outcome, told by the flag and the text, so the method returns
    // success. Nothing has been tied at this point.
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTSynchronizePartState::TieToExistingPartWithoutFile -> the file of " + m_usPartNumber +
            " is tied to the part the PDM holds without one");
  // Kept in the state because BuildStructure builds the main record anew and would lose the tie;
  // it reads this member to restore it.
  m_spIPdmNodeOnTiedPart = spIPdmNodeOnPart;
  // Changes the current record at once, so that the synchronization following this check already
  // works with the existing part and needs no rebuild.
  QKT_CHECK_HR(m_MainPsnNodeForSync.UpdatePartPdmNodeStatus(spIPdmNodeOnPart), "m_MainPsnNodeForSync.UpdatePartPdmNodeStatus");
  QKT_RETURN_OK;
}
