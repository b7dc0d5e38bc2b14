// The PDM update, structure filter, synchronization, revise, delete-newest-file and
// sub-component requests: each writes its request, sends it through the request frame and hands
// the answer document to its caller.
#include "CATIDOMDocument.h"
#include "CATListOfCATUnicodeString.h"
#include "CATError.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTXmlUtil.h"

namespace {

// The "<d>" block of one node of the PDM update: the update parameters and, when the keys of
// its group are usable, its link-target key.
HRESULT UpdateParameterFragment(const CATListValCATUnicodeString* pLinkTargetKeys, int iPosition,
                                CATUnicodeString* pusFragment) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::UpdateParameterFragment", 0);
  QKTDialogObjContainer Container;
  QKT_CHECK_HR(QKTECommunicationServicesOnComm::AddUpdateInformation(&Container), "AddUpdateInformation");
  if (pLinkTargetKeys != NULL) {
    QKT_CHECK_HR(Container.AddStringAttribute("QktLinkTargetKeys", (*pLinkTargetKeys)[iPosition]),
                 "DialogObjectContainer.AddStringAttribute");
  }
  *pusFragment = "";
  QKT_CHECK_HR(Container.ToXml(pusFragment, 1), "DialogObjectContainer.ToXml");
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTECommunicationServicesOnComm::AddUpdateInformation(QKTDialogObjContainer* pDialogObjectContainer) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::AddUpdateInformation", 0);
  QKT_ASSERT(pDialogObjectContainer != NULL);
  static const char* const kNames[] = {"Versioning", "WorkspaceName", "FolderName"};
  CATUnicodeString usValues[3];
  for (int i = 0; i < 3; ++i) {
    if (!QKTGlobVarsUtil::UpdateParameterIsSet(kNames[i])) continue;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetUpdateParameter(kNames[i], &usValues[i], 1), "QKTGlobVarsUtil::GetUpdateParameter");
  }
  if (usValues[0] == "" && usValues[1] == "" && usValues[2] == "") QKT_RETURN_OK;
  QKT_TRACE("QKTECommunicationServicesOnComm::UpdatePdmFileData -> [" + usValues[0] + "] / [" + usValues[1] +
            "] / [" + usValues[2] + "]");
  for (int i = 0; i < 3; ++i)
    QKT_CHECK_HR(pDialogObjectContainer->AddStringAttribute(kNames[i], usValues[i]),
                 "pDialogObjectContainer->AddStringAttribute");
  QKT_RETURN_OK;
}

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
  const CATListValCATUnicodeString& FileKeys = iPdmFileNodeTexts;
  const CATListValCATBaseUnknown_var& Products = AllQktPdmRelNodes;
  const CATListValCATUnicodeString& ProductKeys = AllTrafoMatrixInfos;
  const CATListValCATBaseUnknown_var* pAdditionalNodes = pPsnNodes;

  if (Products.Size() > 0) {
    // The products' changed properties, child placements and file nodes come from the product
    // structure services, which this build does not have: refusing is better than an update
    // that silently leaves the products out.
    (void)ProductKeys;
    QKT_TRACE("QKTECommunicationServicesOnComm::UpdatePdmFileData -> products cannot be reported yet !");
    return NotAvailable("UpdatePdmFileData (products)");
  }

  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::OpenXmlRequest("updatePdmFileData", &usRequest, iusInformation),
               "QKTXmlUtil::OpenXmlRequest");
  if (pFileNodes != NULL) {
    const bool bKeys = FileKeys.Size() > 0 && FileKeys.Size() == pFileNodes->Size();
    for (int i = 1; i <= pFileNodes->Size(); ++i) {
      QKTIPdmObjNode_var spIPdmObjNode((*pFileNodes)[i]);
      if (spIPdmObjNode == NULL_var) continue;
      CATUnicodeString usFragment;
      QKT_CHECK_HR(UpdateParameterFragment(bKeys ? &FileKeys : NULL, i, &usFragment), "UpdateParameterFragment");
      // A drawing shown in the current window carries the drawing attributes that differ from
      // the PDM; when the check fails the drawing is written with its own element.
      QKTIPdmNode_var spIPdmNode(spIPdmObjNode);
      CATUnicodeString usClassName;
      unsigned char bIsDrawing = 0;
      if (!!spIPdmNode && SUCCEEDED(spIPdmNode->GetClassName(&usClassName)) && usClassName != "" &&
          SUCCEEDED(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_CATDRAWING, usClassName, &bIsDrawing)) &&
          bIsDrawing) {
        QKTChangedCatiaPropertiesInfo ChangedDrwProperties;
        const HRESULT hrCheck = QKTPdmGraphUtil::CheckCatDrawingProperties(spIPdmObjNode, &ChangedDrwProperties);
        QKT_CHECK_HR_TRACE(hrCheck, "QKTPdmGraphUtil::CheckCatDrawingProperties");
        if (FAILED(hrCheck)) CATError::CATCleanLastError();
        CATListValCATUnicodeString Names, Values;
        if (SUCCEEDED(hrCheck) && SUCCEEDED(ChangedDrwProperties.GetChangedCatiaProperties(&Names, &Values)) &&
            Names.Size() > 0) {
          CATUnicodeString usDrawingXml;
          QKT_CHECK_HR(ChangedDrwProperties.ToXml(&usDrawingXml, usFragment), "ChangedDrwProperties.ToXml");
          usRequest.Append(usDrawingXml);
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
      QKT_CHECK_HR(spIPdmObjNodeOnPartObj->ToXml(&usRequest, "", "", 1), "spIPdmObjNode->ToXml");
    }
  }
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

HRESULT QKTECommunicationServicesOnComm::SynchronizePart(const CATUnicodeString& iusRequestXml,
                                                         QKTIPsnNode_var* pspPsnNodeForSync,
                                                         CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::SynchronizePart", 0);
  QKT_CHECK_HR(StartSoapRequest("SynchronizePart", iusRequestXml, pspIDOMDocumentOnResponse, 0, pspPsnNodeForSync),
               "StartSoapRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::SynchronizeSubParts(const CATUnicodeString& iusRequestXml,
                                                             QKTIPsnNode_var* pspPsnNodeForSync,
                                                             CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::SynchronizeSubParts", 0);
  QKT_CHECK_HR(
      StartSoapRequest("SynchronizeSubParts", iusRequestXml, pspIDOMDocumentOnResponse, 0, pspPsnNodeForSync),
      "StartSoapRequest");
  QKT_RETURN_OK;
}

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
  QKT_ASSERT(PdmObjNodes.Size() > 0);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(WriteObjectListRequest("revise", PdmObjNodes, "", 0, &usRequest), "WriteObjectListRequest");
  QKT_CHECK_HR(StartSoapRequest("Revise", usRequest, pspIDOMDocumentOnResponse, 0, NULL), "StartSoapRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::DeleteNewestFileOfBusinessObject(const CATListValCATBaseUnknown_var& iNodes,
                                                                          CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::DeleteNewestFileOfBusinessObject", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  CATUnicodeString usRequest;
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
  QKT_CHECK_VAR(spIPdmNode);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  QKT_TRACE("QKTECommunicationServicesOnComm::UpdateSubCmpRels -> " + spIPdmObjNode->GetPdmKey());
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(spIPdmObjNode);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(WriteObjectListRequest("updateSubCmpRels", Nodes, iusCatiaPartNumber, 1, &usRequest),
               "WriteObjectListRequest");
  QKT_CHECK_HR(StartSoapRequest("UpdateSubCmpRels", usRequest, pspIDOMDocumentOnResponse, 0, NULL),
               "StartSoapRequest");
  QKT_RETURN_OK;
}
