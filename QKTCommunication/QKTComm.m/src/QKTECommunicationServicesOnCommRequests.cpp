// The PDM request operations: each writes one request and hands the answer to its caller.
#include "CATIDOMDocument.h"
#include "CATIProduct.h"
#include "QKTCreateRelationInfo.h"
#include "QKTDebugUtil.h"
#include "QKTDialogAttributeList.h"
#include "QKTDialogObjContainer.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTMessageUtil.h"
#include "QKTXmlUtil.h"

// Turns each PDM operation into one XML request text and one SOAP call. An operation writes the
// whole text into a local string first, either with a writer that takes a node and a container or
// by opening a request, adding entries and closing it. Only then does StartSoapRequest send it and
// receive the caller's document pointer for the answer. Each step's result is checked before the
// next step, so a failure while writing means that nothing reaches the PDM. The operations share
// no state of their own here; the action name given to StartSoapRequest is separate from the name
// written into the request.
HRESULT QKTECommunicationServicesOnComm::Query(const QKTDialogObjContainer& iDialogObjContainer,
                                               CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                               unsigned char ibCountOnly) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Query", 0);
  CATUnicodeString usRequest;
  // The count flag changes only the name the request is written under: nonzero gives "Count", zero
  // gives "Query". The SOAP action below is "Query" in both cases. The empty node handler is
  // passed because a query has a container but no node.
  QKT_CHECK_HR(GetRequestXmlString(ibCountOnly ? "Count" : "Query", QKTINodeAttributes_var(), iDialogObjContainer,
                                   &usRequest),
               "GetRequestXmlString");
  QKT_CHECK_HR(StartSoapRequest("Query", usRequest, pspIDOMDocumentOnResponse, 0, NULL), "StartSoapRequest");
  QKT_RETURN_OK;
}

// The operations whose request is written from a node and a container.
#define QKT_NODE_CONTAINER_REQUEST(Operation, Action, Writer)                                               \
  HRESULT QKTECommunicationServicesOnComm::Operation(const QKTINodeAttributes_var& ispINodeAttributes,      \
                                                     const QKTDialogObjContainer& iDialogObjContainer,      \
                                                     CATIDOMDocument_var* pspIDOMDocumentOnResponse) {      \
    QKTDebugUtil debug("QKTECommunicationServicesOnComm::" #Operation, 0);                                 \
    CATUnicodeString usRequest;                                                                             \
    Writer;                                                                                                 \
    QKT_CHECK_HR(StartSoapRequest(Action, usRequest, pspIDOMDocumentOnResponse, 0, NULL), "StartSoapRequest"); \
    QKT_RETURN_OK;                                                                                          \
  }

// The macro's first argument becomes the method name and the trace text, the second is the SOAP
// action, and the third is pasted in as the statement that fills usRequest. That statement uses
// the macro's own parameter and variable names, so renaming ispINodeAttributes,
// iDialogObjContainer or usRequest in the macro breaks every use below. Expand, MultiExpand and
// Execute write through GetRequestXmlString; CheckOut2 and UpdateItem call
// QKTXmlUtil::CreateRequestXml directly, with a function name that starts in lower case.
QKT_NODE_CONTAINER_REQUEST(Expand, "Expand",
                           QKT_CHECK_HR(GetRequestXmlString("Expand", ispINodeAttributes, iDialogObjContainer,
                                                            &usRequest),
                                        "GetRequestXmlString"))
QKT_NODE_CONTAINER_REQUEST(MultiExpand, "MultiExpand",
                           QKT_CHECK_HR(GetRequestXmlString("MultiExpand", ispINodeAttributes, iDialogObjContainer,
                                                            &usRequest),
                                        "GetRequestXmlString"))
QKT_NODE_CONTAINER_REQUEST(Execute, "Execute",
                           QKT_CHECK_HR(GetRequestXmlString("Execute", ispINodeAttributes, iDialogObjContainer,
                                                            &usRequest),
                                        "GetRequestXmlString"))
QKT_NODE_CONTAINER_REQUEST(CheckOut2, "CheckOut2",
                           QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml("checkOut2", ispINodeAttributes,
                                                                     iDialogObjContainer, &usRequest),
                                        "QKTXmlUtil::CreateRequestXml"))
QKT_NODE_CONTAINER_REQUEST(UpdateItem, "UpdateItem",
                           QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml("updateItem", ispINodeAttributes,
                                                                     iDialogObjContainer, &usRequest),
                                        "QKTXmlUtil::CreateRequestXml"))

#undef QKT_NODE_CONTAINER_REQUEST

HRESULT QKTECommunicationServicesOnComm::CreateItem(const QKTDialogObjContainer& iDialogObjContainer,
                                                    CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                                    const CATIProduct_var& ispIProduct) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CreateItem", 0);
  // A product's CATIA properties go with the request; the request is written whole before
  // anything is sent, so a property that cannot be read sends nothing.
  CATUnicodeString usRequest;
  // The node argument is an empty handler: the request's content comes from the container and the
  // product.
  QKT_CHECK_HR(QKTXmlUtil::CreateRequestXml("createItem", QKTINodeAttributes_var(), iDialogObjContainer, &usRequest,
                                            ispIProduct),
               "QKTXmlUtil::CreateRequestXml");
  QKT_CHECK_HR(StartSoapRequest("CreateItem", usRequest, pspIDOMDocumentOnResponse, 0, NULL), "StartSoapRequest");
  QKT_RETURN_OK;
}

// Common body of CheckIn, CheckOut, Promote and Delete. iAction names the SOAP call and iFunction
// the function inside the XML, for example "CheckIn" and "checkIn"; the two differ in case and
// must not be swapped. An empty list is not refused here: the request is opened, closed and sent
// without entries.
HRESULT QKTECommunicationServicesOnComm::SendNodeListRequest(const char* iAction, const char* iFunction,
                                                             const CATListValCATBaseUnknown_var& iNodes,
                                                             unsigned char ibWithRelations,
                                                             CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::SendNodeListRequest", 0);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::OpenXmlRequest(iFunction, &usRequest, ""), "QKTXmlUtil::OpenXmlRequest");
  // CATIA lists count from 1, so the last valid index is Size() itself.
  for (int i = 1; i <= iNodes.Size(); ++i) {
    // Building the handler asks the entry for the object interface and leaves it null when the
    // entry has none. Objects are tried first, and the continue below keeps an entry from being
    // written twice.
    QKTIPdmObjNode_var spIPdmObjNode(iNodes[i]);
    if (spIPdmObjNode != NULL_var) {
      QKT_CHECK_HR(spIPdmObjNode->ToXml(&usRequest, "", "", 1), "spIPdmObjNode->ToXml");
      continue;
    }
    // Without the flag, an entry that is no object is passed over without an error. A list of two
    // objects and one relation thus writes two entries for CheckIn and three for Delete.
    if (!ibWithRelations) continue;  // only objects go into this request
    QKTIPdmRelNode_var spIPdmRelNode(iNodes[i]);
    // With relations allowed, an entry that is neither object nor relation fails the whole
    // operation, and the valid entries before it are not sent either.
    QKT_CHECK_VAR(spIPdmRelNode);
    QKT_CHECK_HR(spIPdmRelNode->ToXml(&usRequest, "", "", 1), "spIPdmRelNode->ToXml");
  }
  // The request must be closed after the last entry and before sending, or the XML would be
  // incomplete.
  QKT_CHECK_HR(QKTXmlUtil::CloseXmlRequest(&usRequest), "QKTXmlUtil::CloseXmlRequest");
  QKT_CHECK_HR(StartSoapRequest(iAction, usRequest, pspIDOMDocumentOnResponse, 0, NULL), "StartSoapRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::CheckIn(const CATListValCATBaseUnknown_var& iNodes,
                                                 CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CheckIn", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  // The 0 restricts the request to objects; relations in iNodes are left out.
  QKT_CHECK_HR(SendNodeListRequest("CheckIn", "checkIn", iNodes, 0, pspIDOMDocumentOnResponse), "SendNodeListRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::CheckOut(const CATListValCATBaseUnknown_var& iNodes,
                                                  CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CheckOut", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  QKT_CHECK_HR(SendNodeListRequest("CheckOut", "checkOut", iNodes, 0, pspIDOMDocumentOnResponse),
               "SendNodeListRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::Promote(const CATListValCATBaseUnknown_var& PdmObjNodes,
                                                 CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Promote", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  // Promote requires at least one entry, a condition that CheckIn, CheckOut and Delete do not set.
  QKT_ASSERT(PdmObjNodes.Size() > 0);
  QKT_CHECK_HR(SendNodeListRequest("Promote", "promote", PdmObjNodes, 0, pspIDOMDocumentOnResponse),
               "SendNodeListRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::Delete(const CATListValCATBaseUnknown_var& iNodes,
                                                CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::Delete", 0);
  // The caller may pass NULL when it does not need the answer. This local handler then receives
  // it, so SendNodeListRequest still gets a valid pointer, and the document is released on return.
  CATIDOMDocument_var spOwnResponse;
  // The 1 lets relations into the request, so one call can delete objects and relations together,
  // in list order.
  QKT_CHECK_HR(SendNodeListRequest("Delete", "delete", iNodes, 1,
                                   pspIDOMDocumentOnResponse ? pspIDOMDocumentOnResponse : &spOwnResponse),
               "SendNodeListRequest");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::CreateRelation(const CATUnicodeString& iusRelationClass,
                                                        const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                                                        const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight,
                                                        const QKTDialogAttributeList& iRelationAttributes,
                                                        CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CreateRelation", 0);
  // The relation record throws on a missing object; the operation reports it instead.
  QKT_CHECK_VAR(ispIPdmObjNodeOnLeft);
  QKT_CHECK_VAR(ispIPdmObjNodeOnRight);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::OpenXmlRequest("createRelation", &usRequest, ""), "QKTXmlUtil::OpenXmlRequest");
  // Left and right have the same type, so the compiler would not notice if they were exchanged;
  // keep the order of the parameters.
  QKTCreateRelationInfo RelationInfo(iusRelationClass, ispIPdmObjNodeOnLeft, ispIPdmObjNodeOnRight,
                                     iRelationAttributes);
  // The record writes itself between the opening and the closing of the request, in the place
  // where SendNodeListRequest writes its nodes.
  QKT_CHECK_HR(RelationInfo.ToXml(&usRequest), "CreateRelationInfo.ToXml");
  QKT_CHECK_HR(QKTXmlUtil::CloseXmlRequest(&usRequest), "QKTXmlUtil::CloseXmlRequest");
  QKT_CHECK_HR(StartSoapRequest("CreateRelation", usRequest, pspIDOMDocumentOnResponse, 0, NULL), "StartSoapRequest");
  QKT_RETURN_OK;
}
