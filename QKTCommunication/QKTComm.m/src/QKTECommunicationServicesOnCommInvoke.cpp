// The operations that call the service's "invoke" directly: a dynamic invoke of a server method,
// new minor objects and context create. Their answers pass through files of the exchange map,
// this host process's own (named with its process id), so that another host process of the user
// on the exchange map neither overwrites nor removes an answer before its caller has read it.
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTMessageUtil.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTOutArg.h"
#include "QKTXmlUtil.h"

namespace {

const char* const kInvokeResponseStem = "QKTInvokeResponse";

// Writes the answer text as a file of the exchange map; its full path in *pusPath.
HRESULT WriteResponseToExMap(const CATUnicodeString& iusText, const CATUnicodeString& iusFileName,
                             CATUnicodeString* pusPath) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::WriteResponseToExMap", 0);
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(iusFileName, pusPath), "QKTFileUtil::CreateExMapFilePath");
  QKT_CHECK_HR(QKTFileUtil::WriteStringToFile(iusText, *pusPath), "QKTFileUtil::WriteToExMap");
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTECommunicationServicesOnComm::DoInvoke(QKTInvokeMethodContainer* pInvokeMethodContainer) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::DoInvoke", 0);
  QKT_ASSERT(pInvokeMethodContainer != NULL);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(QKTXmlUtil::CreateInvokeXml(*pInvokeMethodContainer, &usRequest), "QKTXmlUtil::CreateInvokeXml");
  if (m_DebugFlag) {
    QKT_CHECK_HR(WriteDebugCopy(MaskPasswords(usRequest), "QKTInvokeRequest.xml"), "QKTFileUtil::WriteToExMap");
  }

  CATUnicodeString usResponse, usFaultCode, usFaultString, usFaultDetail;
  int SoapRc = -1;
  QKT_CHECK_HR(CallInvoke("Invoke", usRequest, &usResponse, &usFaultCode, &usFaultString, &usFaultDetail, &SoapRc),
               "CallInvoke");
  if (SoapRc != 0) {
    QKT_CHECK_HR(HandleFaultString(usFaultString), "HandleFaultString");
    // The session has ended: the caller learns it as every other request tells it, instead of
    // going on as if the method had run.
    if (usFaultString == "SESSION_TIMEOUT") QKT_RETURN_ERROR(QKTMessageUtil::TimeoutInformation());
    QKT_RETURN_ERROR(QKTMessageUtil::InvokeError(pInvokeMethodContainer->GetClass(),
                                                 pInvokeMethodContainer->GetName(), usFaultCode, usFaultString,
                                                 usFaultDetail, 1));
  }

  QKT_CHECK_HR(QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usResponse),
               "QKTMessageUtil::AddMessagesFromPdmToInfoListDialog");
  const CATUnicodeString usResponseName = QKTFileUtil::ProcessFileName(kInvokeResponseStem, ".xml");
  CATUnicodeString usPath;
  QKT_CHECK_HR(WriteResponseToExMap(usResponse, usResponseName, &usPath), "WriteResponseToExMap");
  CATIDOMDocument_var spDocument;
  QKT_CHECK_HR(QKTXmlUtil::GetDomDocument(usPath, &spDocument), "QKTXmlUtil::GetDomDocument");

  // A malformed answer keeps its file for a look.
  CATIDOMElement_var spReturn;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spDocument, "return", &spReturn, 0),
               "QKTXmlUtil::GetSingleChildElement");
  CATUnicodeString usReturn;
  QKT_CHECK_HR(QKTXmlUtil::GetCharData(spReturn, &usReturn), "QKTXmlUtil::GetCharData");
  QKT_ASSERT(usReturn == "OKAY");
  CATIDOMElement_var spOutput;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spDocument, "output", &spOutput, 0),
               "QKTXmlUtil::GetSingleChildElement");
  CATIDOMNodeList_var spChildren;
  QKT_CHECK_HR(spOutput->GetChildNodes(spChildren), "spOutput->GetChildNodes");
  QKT_CHECK_VAR(spChildren);
  unsigned int SizeOfXmlChildNodeList = 0;
  QKT_CHECK_HR(spChildren->GetLength(SizeOfXmlChildNodeList), "spChildren->GetLength");
  if (SizeOfXmlChildNodeList == 0) {
    // The method has no result.
    RemoveExMapFileUnlessDebug(usPath);
    QKT_RETURN_OK;
  }
  if (SizeOfXmlChildNodeList > 1) QKT_ASSERT(SizeOfXmlChildNodeList == 0);
  CATIDOMNode_var spChild;
  QKT_CHECK_HR(spChildren->Item(0, spChild), "spChildren->Item");
  CATIDOMElement_var spIDOMElementOnOutput(spChild);
  QKT_CHECK_VAR(spIDOMElementOnOutput);

  QKTOutArg* pOutArg = pInvokeMethodContainer->GetOutArg();
  QKT_ASSERT(pOutArg != NULL);
  CATUnicodeString usType;
  QKT_CHECK_HR(QKTXmlUtil::GetNodeAttributeDataType(spIDOMElementOnOutput, &usType),
               "QKTXmlUtil::GetNodeAttributeDataType");
  pOutArg->SetType(usType);
  if (usType == "GenericString") {
    QKTStringAttr NewStringAttr(&spIDOMElementOnOutput);
    QKT_ASSERT(NewStringAttr.IsValid());
    CATUnicodeString usName, usValue;
    QKT_CHECK_HR(NewStringAttr.GetName(&usName), "NewStringAttr.GetName");
    QKT_CHECK_HR(NewStringAttr.GetValue(&usValue), "NewStringAttr.GetValue");
    pOutArg->SetName(usName);
    pOutArg->SetValue(usValue);
  } else if (usType == "GenericSimpleList") {
    QKTSimpleListAttr NewSimpleListAttr(&spIDOMElementOnOutput);
    QKT_ASSERT(NewSimpleListAttr.IsValid());
    CATUnicodeString usName;
    CATListValCATUnicodeString Values;
    QKT_CHECK_HR(NewSimpleListAttr.GetName(&usName), "NewSimpleListAttr.GetName");
    QKT_CHECK_HR(NewSimpleListAttr.GetValues(&Values), "NewSimpleListAttr.GetValues");
    pOutArg->SetName(usName);
    pOutArg->SetValueSet(Values);
  } else if (usType == "GenericObject" || usType == "GenericObjectList") {
    // The caller reads the result objects from the file, which therefore stays.
    pOutArg->SetFileForResultObjects(usResponseName);
    QKT_RETURN_OK;
  } else {
    QKT_TRACE("QKTECommunicationServicesOnComm::DoInvoke -> output type '" + usType + "' not supported !");
    RemoveExMapFileUnlessDebug(usPath);
    QKT_RETURN_FAIL;
  }
  RemoveExMapFileUnlessDebug(usPath);
  QKT_RETURN_OK;
}

// Sends the invoke request (a debug copy first when the session keeps them); a fault becomes
// its user message; the PDM messages of the answer go to the information list and the answer
// into that file of the exchange map.
HRESULT QKTECommunicationServicesOnComm::InvokeAndWriteResponse(const char* iAction, const CATUnicodeString& iusRequest,
                                                                const char* iRequestCopyName,
                                                                const CATUnicodeString& iusResponseFileName,
                                                                CATUnicodeString* pusResponsePath) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::InvokeAndWriteResponse", 0);
  if (m_DebugFlag)
    QKT_CHECK_HR(WriteDebugCopy(MaskPasswords(iusRequest), iRequestCopyName), "QKTFileUtil::WriteToExMap");
  CATUnicodeString usResponse, usFaultCode, usFaultString, usFaultDetail;
  int SoapRc = -1;
  QKT_CHECK_HR(
      CallInvoke(iAction, iusRequest, &usResponse, &usFaultCode, &usFaultString, &usFaultDetail, &SoapRc),
      "CallInvoke");
  if (SoapRc != 0) return HandleSoapError(usFaultCode, usFaultString, usFaultDetail);
  QKT_CHECK_HR(QKTMessageUtil::AddMessagesFromPdmToInfoListDialog(&usResponse),
               "QKTMessageUtil::AddMessagesFromPdmToInfoListDialog");
  QKT_CHECK_HR(WriteResponseToExMap(usResponse, iusResponseFileName, pusResponsePath), "WriteResponseToExMap");
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::CreateNewMinorObjects(const CATListValCATBaseUnknown_var& iPdmObjFileNodes,
                                                               CATIDOMDocument_var* pspIDOMDocumentOnResponse) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::CreateNewMinorObjects", 0);
  QKT_ASSERT(pspIDOMDocumentOnResponse != NULL);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(WriteObjectListRequest("createNewMinorObjects", iPdmObjFileNodes, "", 1, &usRequest),
               "WriteObjectListRequest");
  const CATUnicodeString usResponseName = QKTFileUtil::ProcessFileName("QKTCreateNewMinorObjectsResponse", ".xml");
  CATUnicodeString usPath;
  HRESULT hr = InvokeAndWriteResponse("CreateNewMinorObjects", usRequest, "QKTCreateNewMinorObjectsRequest.xml",
                                      usResponseName, &usPath);
  if (FAILED(hr)) return hr;  // the fault's user message or the failed step, as it came
  QKT_CHECK_HR(QKTXmlUtil::GetDocumentInExchangeMap(usResponseName, pspIDOMDocumentOnResponse, NULL),
               "QKTXmlUtil::GetDocumentInExchangeMap");
  RemoveExMapFileUnlessDebug(usPath);
  QKT_RETURN_OK;
}

HRESULT QKTECommunicationServicesOnComm::ContextCreateItem(const QKTINodeAttributes_var& ispINodeAttributes,
                                                           const QKTDialogObjContainer& iDialogObjContainer) {
  QKTDebugUtil debug("QKTECommunicationServicesOnComm::ContextCreateItem", 0);
  CATUnicodeString usRequest;
  QKT_CHECK_HR(
      QKTXmlUtil::CreateRequestXml("contextCreateItem", ispINodeAttributes, iDialogObjContainer, &usRequest),
      "QKTXmlUtil::CreateRequestXml");
  // The caller merges the answer from this process's file and removes it.
  CATUnicodeString usPath;
  HRESULT hr = InvokeAndWriteResponse("ContextCreateItem", usRequest, "QKTContextCreateItemRequest.xml",
                                      QKTFileUtil::ContextCreateItemResponseFileName(), &usPath);
  if (FAILED(hr)) return hr;  // the fault's user message or the failed step, as it came
  QKT_RETURN_OK;
}
