// The PDM update, structure filter, synchronization, revise, delete-newest-file and
// sub-component requests: each writes its request, sends it through the request frame and hands
// the answer document to its caller.
#include "CATIDOMDocument.h"
#include "CATIProduct.h"
#include "CATMathTransformation.h"
#include "CATListOfCATUnicodeString.h"
#include "CATError.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTInfoUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTXmlUtil.h"

namespace {

// The "<d>" block of one node of the PDM update: the update parameters and, when the keys of
// its group are usable, its link-target key.
HRESULT UpdateParameterFragment(const CATListValCATUnicodeString* pLinkTargetKeys, int iPosition,
                                CATUnicodeString* pusFragment) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::UpdateParameterFragment", 0);
  // A fresh container per node keeps one node's link-target key out of the next node's block. The
  // session-wide update parameters are added again for each node, so the blocks differ only in
  // their key.
  QKTDialogObjContainer Container;
  QKT_CHECK_HR(QKTECommunicationServicesOnComm::AddUpdateInformation(&Container), "AddUpdateInformation");
  // NULL means that the keys of the whole group are not used, so the block then holds at most the
  // update parameters. Callers decide this once per group, not per node.
  if (pLinkTargetKeys != NULL) {
    // iPosition is the node's position in its own list, counted from 1 as CATIA lists are. Node 3
    // takes key 3, so callers must pass the list index and not a count of the nodes written so
    // far.
    QKT_CHECK_HR(Container.AddStringAttribute("QktLinkTargetKeys", (*pLinkTargetKeys)[iPosition]),
                 "DialogObjectContainer.AddStringAttribute");
  }
  *pusFragment = "";
  QKT_CHECK_HR(Container.ToXml(pusFragment, 1), "DialogObjectContainer.ToXml");
  QKT_RETURN_OK;
}

// Owns the placements the product structure hands back for one update request.
struct PlacementList {
  // The list holds bare pointers and does not free what they point to. The destructor does that,
  // also when a failed step leaves the update request early.
  CATListPtrCATMathTransformation List;
  PlacementList() = default;
  // Copying is ruled out because two copies would hold the same pointers and delete each matrix
  // twice.
  PlacementList(const PlacementList&) = delete;
  PlacementList& operator=(const PlacementList&) = delete;
  ~PlacementList() {
    // CATIA lists count from 1 to Size(), so an empty list runs no pass. Deleting a NULL entry
    // would be harmless.
    for (int i = 1; i <= List.Size(); ++i) delete List[i];
  }
};

// The PDM node of the product's CATIA file: the file-structure node (the right object when that
// is a relation) or else the CATIA-file node; NULL_var when the product has neither.
HRESULT GetFileNodeOfProduct(const CATIProduct_var& spIProduct, QKTIPdmNode_var* pspIPdmNodeOnFile) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::GetFileNodeOfProduct", 0);
  *pspIPdmNodeOnFile = NULL_var;
  // The product itself does not know its PDM nodes; its link interface does. A product without
  // that interface is an error, unlike a product whose link names no file node, which yields
  // NULL_var and success.
  QKTILinkToQkt_var spILinkToQkt(spIProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bExists = 0, bFileStruc = 0;
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spILinkToQkt->FileStrucPdmNodeExists(&bExists, &spIPdmNode, &bFileStruc),
               "spILinkToQkt->FileStrucPdmNodeExists");
  // Flag and node must both be there. A set flag with an empty node counts as no file-structure
  // node and leads on to the CATIA-file node.
  if (bExists && !!spIPdmNode) {
    // Constructing the smart pointer asks the node for the relation interface and leaves it empty
    // when the node has none. This is how a relation is told from an object here.
    QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
    if (!!spIPdmRelNode) {
      QKTIPdmObjNode_var spIPdmObjNodeOnRight;
      QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "spIPdmRelNode->GetRightObject");
      *pspIPdmNodeOnFile = spIPdmObjNodeOnRight;
    } else {
      *pspIPdmNodeOnFile = spIPdmNode;
    }
    // The file-structure node takes precedence: once it is found, the CATIA-file node is not asked
    // for.
    QKT_RETURN_OK;
  }
  // Both values are reset because the first query may have left the flag set with an empty node.
  // Without the reset, the test below could rest on the earlier answer.
  bExists = 0;
  spIPdmNode = NULL_var;
  QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bExists, &spIPdmNode), "spILinkToQkt->CatiaFilePdmNodeExists");
  if (bExists) *pspIPdmNodeOnFile = spIPdmNode;
  QKT_RETURN_OK;
}

}  // namespace

// The products' part of the PDM update: per product its changed CATIA properties and its file
// node, then the changed placements of all products' children, single-quantity relations as
// "<r>" with their matrix, multi-quantity relations with their changed instances.
HRESULT QKTECommunicationServicesOnComm::AppendProductsToUpdateRequest(const CATListValCATBaseUnknown_var& Products,
                                                                       const CATListValCATUnicodeString& ProductKeys,
                                                                       CATUnicodeString* pusRequest) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::AppendProductsToUpdateRequest", 0);
  QKT_ASSERT(pusRequest != NULL);
  // Keys are used for all products or for none. With 3 products and 3 keys, product 2 takes key 2;
  // with 3 products and 2 keys no pairing is certain, so no product gets a key.
  const bool bKeys = Products.Size() > 0 && ProductKeys.Size() == Products.Size();
  // These lists gather the results of all products and are read only after the product loop.
  // Relation nodes, placements and instance names run in parallel: entry i of each belongs to the
  // same relation.
  CATListValCATBaseUnknown_var AllQktPdmRelNodes;
  PlacementList AllTrafoMatrixInfos;
  CATListValQKTPartToPartRelInstanceInfo AllMultiQtyRelInfos;
  CATListValCATUnicodeString AllInstanceNames;
  // The request is built aside and appended only once every product has been written.
  CATUnicodeString usXml;
  for (int i = 1; i <= Products.Size(); ++i) {
    CATIProduct_var spIProduct(Products[i]);
    QKT_CHECK_VAR(spIProduct);
    CATUnicodeString usFragment;
    QKT_CHECK_HR(UpdateParameterFragment(bKeys ? &ProductKeys : NULL, i, &usFragment), "UpdateParameterFragment");

    // This list is new for each product and copied into the common one below, whereas the other
    // three lists are handed over directly and grow from product to product.
    CATListValQKTPartToPartRelInstanceInfo MultiQtyRelInfos;
    QKT_CHECK_HR(QKTPsnTreeUtil::GetTrafoInfoOfPsnObject(spIProduct, &AllQktPdmRelNodes, &AllTrafoMatrixInfos.List,
                                                         &MultiQtyRelInfos, &AllInstanceNames),
                 "QKTPsnTreeUtil::GetTrafoInfoOfPsnObject");
    for (int j = 1; j <= MultiQtyRelInfos.Size(); ++j) AllMultiQtyRelInfos.Append(MultiQtyRelInfos[j]);

    CATListValQKTChangedCatiaPropertiesInfo ChangedProperties;
    QKT_CHECK_HR(QKTPsnTreeUtil::CollectChangedCatiaProperties(spIProduct, &ChangedProperties, NULL),
                 "QKTPsnTreeUtil::CollectChangedCatiaProperties");
    // Remembers the nodes this product's change records were written for, so that its file node is
    // not written a second time. It starts empty per product, so a node shared by two products can
    // still appear under both.
    CATListValCATBaseUnknown_var WrittenNodes;
    for (int j = 1; j <= ChangedProperties.Size(); ++j) {
      // Declared inside the loop so that each record starts from an empty string. The records of
      // one product all carry the same "<d>" block.
      CATUnicodeString usRecordXml;
      QKT_CHECK_HR(ChangedProperties[j].ToXml(&usRecordXml, usFragment), "ChangedProperties.ToXml");
      usXml.Append(usRecordXml);
      QKTIPdmNode_var spIPdmNodeOfRecord;
      QKT_CHECK_HR(ChangedProperties[j].GetPdmProdStrucNode(&spIPdmNodeOfRecord), "ChangedProperties.GetPdmProdStrucNode");
      QKT_CHECK_HR(QKTPdmGraphUtil::SetAdd(spIPdmNodeOfRecord, &WrittenNodes), "QKTPdmGraphUtil::SetAdd");
    }

    QKTIPdmNode_var spIPdmNodeOnFile;
    QKT_CHECK_HR(GetFileNodeOfProduct(spIProduct, &spIPdmNodeOnFile), "GetFileNodeOfProduct");
    // A product without a file node is no error: it contributes its change records and its
    // children's placements only.
    if (!!spIPdmNodeOnFile) {
      unsigned char bWritten = 0;
      QKT_CHECK_HR(QKTPdmGraphUtil::CheckIfExistsInObjList(spIPdmNodeOnFile, WrittenNodes, &bWritten),
                   "QKTPdmGraphUtil::CheckIfExistsInObjList");
      // Example: with records for nodes A and B, a file node B adds nothing more, while a file
      // node C gets an element of its own. That way the file node is named even when none of its
      // properties changed.
      if (!bWritten) {
        // Only an object node can write the element used here, so a file node of another kind ends
        // the request instead of being left out silently.
        QKTIPdmObjNode_var spIPdmObjNodeOnFileObj(spIPdmNodeOnFile);
        QKT_CHECK_VAR(spIPdmObjNodeOnFileObj);
        QKT_CHECK_HR(spIPdmObjNodeOnFileObj->ToXml(&usXml, usFragment, "", 1), "spIPdmObjNodeOnFileObj->ToXml");
      }
    }
  }

  // The loop below reads the three lists with one index. With 4 relations and 3 matrices, a
  // relation would be sent with a neighbour's placement or the read would run past the end, so
  // unequal sizes stop the request first.
  QKT_ASSERT(AllQktPdmRelNodes.Size() == AllTrafoMatrixInfos.List.Size());
  QKT_ASSERT(AllQktPdmRelNodes.Size() == AllInstanceNames.Size());
  for (int i = 1; i <= AllQktPdmRelNodes.Size(); ++i) {
    QKTINodeAttributes_var spINodeAttributesOnStrucRelNode(AllQktPdmRelNodes[i]);
    QKT_CHECK_VAR(spINodeAttributesOnStrucRelNode);
    const CATMathTransformation* pTrafo = AllTrafoMatrixInfos.List[i];
    // The matrix is dereferenced below, and an empty entry would also leave the relation without a
    // placement. It stays owned by AllTrafoMatrixInfos.
    QKT_ASSERT(pTrafo != NULL);
    usXml.Append("<r>");
    QKT_CHECK_HR(QKTXmlUtil::AddKeyAndClassAttributesToXml(spINodeAttributesOnStrucRelNode, &usXml),
                 "QKTXmlUtil::AddKeyAndClassAttributesToXml");
    QKT_CHECK_HR(QKTXmlUtil::AddCatiaMatrixToXml(*pTrafo, &usXml), "QKTXmlUtil::AddCatiaMatrixToXml");
    usXml.Append("<catiaProperties>");
    // The placements are handed over in the unit the PDM keeps them in.
    QKT_CHECK_HR(QKTXmlUtil::AddCatiaPropertyAttrToXml("CatiaUnit", "1.0", &usXml),
                 "QKTXmlUtil::AddCatiaPropertyAttrToXml");
    // A relation made in the PDM names no instance yet: it learns the name of the instance.
    unsigned char bNamed = 0;
    // The list stores its nodes as base objects, so the node interface is asked for on the spot.
    QKT_CHECK_HR(QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(QKTIPdmNode_var(AllQktPdmRelNodes[i]), &bNamed),
                 "QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined");
    // The name is sent only where the PDM has none, so a name already defined there is not
    // replaced by this request.
    if (!bNamed)
      QKT_CHECK_HR(QKTXmlUtil::AddCatiaPropertyAttrToXml("CatiaInstanceName", AllInstanceNames[i], &usXml),
                   "QKTXmlUtil::AddCatiaPropertyAttrToXml");
    usXml.Append("</catiaProperties></r>");
  }
  // Multi-quantity relations follow the single ones and write their own elements, because one
  // relation stands for several instances and one matrix would not describe them.
  for (int i = 1; i <= AllMultiQtyRelInfos.Size(); ++i)
    QKT_CHECK_HR(AllMultiQtyRelInfos[i].ToXml(&usXml, 1), "QKTPartToPartRelInstanceInfo::ToXml");
  pusRequest->Append(usXml);
  QKT_RETURN_OK;
}

// Works without a communication object, which lets the fragment helper call it for each node. It
// only adds to the container and leaves what is already in it to the caller.
HRESULT QKTECommunicationServicesOnComm::AddUpdateInformation(QKTDialogObjContainer* pDialogObjectContainer) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::AddUpdateInformation", 0);
  QKT_ASSERT(pDialogObjectContainer != NULL);
  // The order ties this table to usValues: index 0 is the versioning, 1 the workspace, 2 the
  // folder. The same strings serve as names of the session parameters and of the attributes sent,
  // so changing one changes both.
  static const char* const kNames[] = {"Versioning", "WorkspaceName", "FolderName"};
  CATUnicodeString usValues[3];
  for (int i = 0; i < 3; ++i) {
    // A parameter that is not set is no failure; its value stays the empty string.
    if (!QKTGlobVarsUtil::UpdateParameterIsSet(kNames[i])) continue;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetUpdateParameter(kNames[i], &usValues[i], 1), "QKTGlobVarsUtil::GetUpdateParameter");
  }
  // With all three values empty the container is left untouched, so the request carries no update
  // attributes at all instead of three empty ones.
  if (usValues[0] == "" && usValues[1] == "" && usValues[2] == "") QKT_RETURN_OK;
  QKT_TRACE("QKTECommunicationServicesOnComm::UpdatePdmFileData -> [" + usValues[0] + "] / [" + usValues[1] +
            "] / [" + usValues[2] + "]");
  // Once one value is present all three are written. With only WorkspaceName set to "WS1",
  // Versioning and FolderName go along as empty strings.
  for (int i = 0; i < 3; ++i)
    QKT_CHECK_HR(pDialogObjectContainer->AddStringAttribute(kNames[i], usValues[i]),
                 "pDialogObjectContainer->AddStringAttribute");
  QKT_RETURN_OK;
}

// Builds one request in a fixed order: file nodes, additional nodes, products, then the closing
// part. Both node pointers may be NULL and the product list may be empty; that part is then left
// out. Nothing is sent until the whole text has been written, so a failing node or product means
// no request goes out.
HRESULT QKTECommunicationServicesOnComm::UpdatePdmFileData(CATListValCATBaseUnknown_var* pPdmFileNodes,
                                                           const CATListValCATUnicodeString& iPdmFileNodeTexts,
                                                           const CATListValCATBaseUnknown_var& AllQktPdmRelNodes,
                                                           const CATListValCATUnicodeString& AllTrafoMatrixInfos,
                                                           CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                                           const CATUnicodeString& iusInformation,
                                                           const CATListValCATBaseUnknown_var* pPsnNodes) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::UpdatePdmFileData", 0);
  // In order: the file object nodes and their link-target keys, the products and theirs, the
  // answer, the information text, the additional nodes.
  const CATListValCATBaseUnknown_var* pFileNodes = pPdmFileNodes;
  // The references give the parameters the names of their roles here; the code below uses only
  // these names.
  const CATListValCATUnicodeString& FileKeys = iPdmFileNodeTexts;
  const CATListValCATBaseUnknown_var& Products = AllQktPdmRelNodes;
  const CATListValCATUnicodeString& ProductKeys = AllTrafoMatrixInfos;
  const CATListValCATBaseUnknown_var* pAdditionalNodes = pPsnNodes;

  // The update sends its file data before and after its uploads, naming which; every other
  // request of file data only reads.
  const bool bUpdateWrite = iusInformation == "UpdateBeforeFileUpload" || iusInformation == "UpdateAfterFileUpload";
  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::OpenXmlRequest("updatePdmFileData", &usRequest, iusInformation),
               "QKTXmlUtil::OpenXmlRequest");
  if (pFileNodes != NULL) {
    // The same rule as for the products: the keys count only when there is one for each file node,
    // otherwise no node gets one.
    const bool bKeys = FileKeys.Size() > 0 && FileKeys.Size() == pFileNodes->Size();
    for (int i = 1; i <= pFileNodes->Size(); ++i) {
      QKTIPdmObjNode_var spIPdmObjNode((*pFileNodes)[i]);
      // Entries that are not object nodes are passed over, but i still advances. If entry 2 is
      // skipped, entry 3 still takes key 3.
      if (spIPdmObjNode == NULL_var) continue;
      CATUnicodeString usFragment;
      QKT_CHECK_HR(UpdateParameterFragment(bKeys ? &FileKeys : NULL, i, &usFragment), "UpdateParameterFragment");
      // In the update's write, a drawing shown in the current window carries the drawing
      // attributes that differ from the PDM; when the check fails the drawing is written with its
      // own element. A read of the file data (any other information) writes nothing: it names
      // the drawing only. A class that cannot be read or classified ends the request: the node's
      // file data would go unsaid.
      CATUnicodeString usClass;
      QKT_CHECK_HR(spIPdmObjNode->GetClassAttr(&usClass, NULL), "spIPdmObjNode->GetClassAttr");
      unsigned char bIsDrawing = 0;
      QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_CATDRAWING, usClass, &bIsDrawing),
                   "QKTPdmSessionUtil::IsCatiaFileClass");
      if (bIsDrawing && bUpdateWrite) {
        QKTChangedCatiaPropertiesInfo ChangedDrwProperties;
        // The result is kept in a variable because a failure must not end the request: it is
        // traced, and the drawing then takes the plain element further down.
        const HRESULT hrCheck = QKTPdmGraphUtil::CheckCatDrawingProperties(spIPdmObjNode, &ChangedDrwProperties);
        QKT_CHECK_HR_TRACE(hrCheck, "QKTPdmGraphUtil::CheckCatDrawingProperties");
        // The failure has been dealt with by falling back, so CATIA's last error is cleared and
        // cannot be taken for the error of a later step.
        if (FAILED(hrCheck)) CATError::CATCleanLastError();
        CATListValCATUnicodeString Names, Values;
        // The changes are read only after a check that succeeded. A failed check, unreadable
        // changes or an empty list of names all lead to the plain element, so the drawing is named
        // in any of these cases.
        if (SUCCEEDED(hrCheck) && SUCCEEDED(ChangedDrwProperties.GetChangedCatiaProperties(&Names, &Values)) &&
            Names.Size() > 0) {
          CATUnicodeString usDrawingXml;
          QKT_CHECK_HR(ChangedDrwProperties.ToXml(&usDrawingXml, usFragment), "ChangedDrwProperties.ToXml");
          usRequest.Append(usDrawingXml);
          // The change record already names the drawing; going on to the common call would write
          // it twice.
          continue;
        }
      }
      QKT_CHECK_HR(spIPdmObjNode->ToXml(&usRequest, usFragment, "", 1), "spIPdmObjNode->ToXml");
    }
  }
  if (pAdditionalNodes != NULL) {
    for (int i = 1; i <= pAdditionalNodes->Size(); ++i) {
      QKTIPdmObjNode_var spIPdmObjNodeOnPartObj((*pAdditionalNodes)[i]);
      if (spIPdmObjNodeOnPartObj == NULL_var) {
        CATUnicodeString usIndex;
        usIndex.BuildFromNum(i);
        QKT_TRACE("QKTECommunicationServicesOnComm::UpdatePdmFileData -> AddlNodesIndex[" + usIndex +
                  "]: spIPdmObjNodeOnPartObj == NULL_var, continuing !");
        continue;
      }
      // Additional nodes are written with an empty fragment, so neither update parameters nor a
      // link-target key go with them.
      QKT_CHECK_HR(spIPdmObjNodeOnPartObj->ToXml(&usRequest, "", "", 1), "spIPdmObjNode->ToXml");
    }
  }
  if (Products.Size() > 0)
    QKT_CHECK_HR(AppendProductsToUpdateRequest(Products, ProductKeys, &usRequest), "AppendProductsToUpdateRequest");
  // Closing must come last: whatever was appended after it would stand outside the request.
  QKT_CHECK_HR(QKTXmlUtil::CloseXmlRequest(&usRequest), "QKTXmlUtil::CloseXmlRequest");
  QKT_CHECK_HR(StartSoapRequest("UpdatePdmFileData", usRequest, pspIDOMDocumentOnResponse, 0, NULL),
               "StartSoapRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::CustomExpand(const QKTINodeAttributes_var& ispINodeAttributes,
                                                      const QKTDialogObjContainer& iDialogObjContainer,
                                                      CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CustomExpand", 0);
  CATUnicodeString usRequest;
  // The operation is named twice, in lower case inside the request text and with a capital as the
  // action given to the request frame. A change of the operation has to touch both.
  QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml("customExpand", ispINodeAttributes, iDialogObjContainer, &usRequest),
               "QKTXmlUtil::CreateRequestXml");
  QKT_CHECK_HR(StartSoapRequest("CustomExpand", usRequest, pspIDOMDocumentOnResponse, 0, NULL), "StartSoapRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::GetFilteredModelsForPartSet(const CATListValCATBaseUnknown_var& PdmNodes,
                                                                     const QKTDialogObjContainer& iDialogObjContainer,
                                                                     CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::GetFilteredModelsForPartSet", 0);
  // One request for all parts of the container's node list; the list itself only names the
  // node the request is written for.
  QKT_ASSERT(PdmNodes.Size() > 0);
  // With 5 nodes in the list only the first is used here; the parts to filter must already be in
  // the container when this is called.
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(PdmNodes[1]);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml("getFilteredModelsForPartSet", spINodeAttributesOnPdmNode,
                                            iDialogObjContainer, &usRequest),
               "QKTXmlUtil::CreateRequestXml");
  QKT_CHECK_HR(StartSoapRequest("GetFilteredModelsForPartSet", usRequest, pspIDOMDocumentOnResponse, 0, NULL),
               "StartSoapRequest");
  QKT_RETURN_OK;
}

// The caller brings the finished request text, which is sent unchanged. The node for the
// synchronization is handed on to the request frame, where the requests built in this source pass
// NULL.
HRESULT QKTECommunicationServicesOnComm::SynchronizePart(const CATUnicodeString& iusRequestXml,
                                                         QKTIPsnNode_var* pspPsnNodeForSync,
                                                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::SynchronizePart", 0);
  QKT_CHECK_HR(StartSoapRequest("SynchronizePart", iusRequestXml, pspIDOMDocumentOnResponse, 0, pspPsnNodeForSync),
               "StartSoapRequest");
  QKT_RETURN_OK;
}

// Differs from SynchronizePart only in the action name; the request text must be the one written
// for the sub-parts.
HRESULT QKTECommunicationServicesOnComm::SynchronizeSubParts(const CATUnicodeString& iusRequestXml,
                                                             QKTIPsnNode_var* pspPsnNodeForSync,
                                                             CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::SynchronizeSubParts", 0);
  QKT_CHECK_HR(
      StartSoapRequest("SynchronizeSubParts", iusRequestXml, pspIDOMDocumentOnResponse, 0, pspPsnNodeForSync),
      "StartSoapRequest");
  QKT_RETURN_OK;
}

// Shared writer for requests that consist of a list of objects. On failure the text may be left
// opened but not closed, so a caller must not send it; the callers here return before their send
// step.
HRESULT QKTECommunicationServicesOnComm::WriteObjectListRequest(const char* iFunction,
                                                                const CATListValCATBaseUnknown_var& iNodes,
                                                                const CATUnicodeString& iusInformation,
                                                                unsigned char ibObjectsOnly,
                                                                CATUnicodeString* pusRequest) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::WriteObjectListRequest", 0);
  QKT_CHECK_HR(QKTXmlUtil::OpenXmlRequest(iFunction, pusRequest, iusInformation), "QKTXmlUtil::OpenXmlRequest");
  for (int i = 1; i <= iNodes.Size(); ++i) {
    QKTIPdmObjNode_var spIPdmObjNodeOnFileObj(iNodes[i]);
    if (spIPdmObjNodeOnFileObj == NULL_var) {
      // The flag decides what a node that is no object means. For three nodes with the second not
      // an object, 0 writes the first and third, while 1 fails at the second and leaves the
      // request unfinished.
      if (ibObjectsOnly) QKT_CHECK_VAR(spIPdmObjNodeOnFileObj);
      continue;
    }
    QKT_CHECK_HR(spIPdmObjNodeOnFileObj->ToXml(pusRequest, "", "", 1), "spIPdmObjNode->ToXml");
  }
  QKT_CHECK_HR(QKTXmlUtil::CloseXmlRequest(pusRequest), "QKTXmlUtil::CloseXmlRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::Revise(const CATListValCATBaseUnknown_var& PdmObjNodes,
                                                CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Revise", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  // A revise needs at least one node, so an empty list is turned away before anything is written.
  QKT_ASSERT(PdmObjNodes.Size() > 0);
  CATUnicodeString usRequest;
  // The 0 makes the writer skip nodes that are not objects, so a mixed list can be passed in.
  QKT_CHECK_HR(WriteObjectListRequest("revise", PdmObjNodes, "", 0, &usRequest), "WriteObjectListRequest");
  QKT_CHECK_HR(StartSoapRequest("Revise", usRequest, pspIDOMDocumentOnResponse, 0, NULL), "StartSoapRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::DeleteNewestFileOfBusinessObject(const CATListValCATBaseUnknown_var& iNodes,
                                                                          CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::DeleteNewestFileOfBusinessObject", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  CATUnicodeString usRequest;
  // An empty list is not turned away here, unlike in Revise. The server's name for the operation
  // is the short form, again with a lower-case first letter in the request and a capital in the
  // action.
  QKT_CHECK_HR(WriteObjectListRequest("delNewestFileOfBusObj", iNodes, "", 0, &usRequest), "WriteObjectListRequest");
  QKT_CHECK_HR(StartSoapRequest("DelNewestFileOfBusObj", usRequest, pspIDOMDocumentOnResponse, 0, NULL),
               "StartSoapRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::UpdateSubCmpRels(const QKTIPdmObjNode_var& ispIPdmObjNode,
                                                          CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                                          const CATUnicodeString& iusCatiaPartNumber) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::UpdateSubCmpRels", 0);
  // The interface hands the node over as an object node; a node that is none arrives empty.
  const QKTIPdmObjNode_var& spIPdmNode = ispIPdmObjNode;
  // Must come before the trace below, which already calls a method on the node.
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  QKT_TRACE("QKTECommunicationServicesOnComm::UpdateSubCmpRels -> " + spIPdmObjNode->GetPdmKey());
  // The request concerns a single object, but the shared writer takes a list, so the node is
  // wrapped in a list of one.
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(spIPdmObjNode);
  CATUnicodeString usRequest;
  // The CATIA part number travels as the information text of the request's opening, not as an
  // attribute of the node. The 1 makes a node that is no object a failure, since skipping it would
  // leave a request without its only object.
  QKT_CHECK_HR(WriteObjectListRequest("updateSubCmpRels", Nodes, iusCatiaPartNumber, 1, &usRequest),
               "WriteObjectListRequest");
  QKT_CHECK_HR(StartSoapRequest("UpdateSubCmpRels", usRequest, pspIDOMDocumentOnResponse, 0, NULL),
               "StartSoapRequest");
  QKT_RETURN_OK;
}
