// Response readers of QKTXmlUtil: the messages the PDM sends along with a response, the
// function element, its single object, the result objects of a method call, the "return" text,
// and the result file of the client file transceiver.
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTCftResultMessage.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTPdmMessage.h"
#include "QKTXmlUtil.h"

// Takes the parts of an XML answer out of its DOM tree and hands them to the caller as messages,
// elements or text. The readers build on each other: the single object is looked up below the
// single function element, which is looked up from the document root, and the return text of a
// file is read by parsing the file and passing the document to the other overload. Missing PDM
// messages count as a normal answer, whereas a missing or repeated function, object or messages
// element is a failure. CATIA lists are counted from 1 here and DOM node lists from 0.
HRESULT QKTXmlUtil::GetMessagesFromPdm(const CATIDOMDocument_var& spIDOMDocument,
                                       CATListValQKTPdmMessage* pMessagesFromPdm) {
  QKTDebugUtil debug("QKTXmlUtil::GetMessagesFromPdm", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  QKT_ASSERT(pMessagesFromPdm != NULL);
  // No "pdmMessages", or more than one of them, means no messages.
  CATIDOMElement_var spIDOMElementOnPdmMessages;
  // With 0 the search is not limited to direct children. The only element directly below a
  // document is its root, so a limited search would miss messages that lie deeper.
  const unsigned char bOnlyDirectChildren = 0;
  if (FAILED(GetSingleChildElement(spIDOMDocument, "pdmMessages", &spIDOMElementOnPdmMessages, bOnlyDirectChildren)))
    QKT_RETURN_OK;
  HRESULT hr = GetPdmMessagesFromXml(spIDOMElementOnPdmMessages, pMessagesFromPdm);
  QKT_CHECK_HR(hr, "GetPdmMessagesFromXml");
  QKT_RETURN_OK;
}

// Appends one entry for each message that has text, in the order in which the elements are listed.
// The caller's list is not emptied first, so messages from several responses can be collected in
// it.
HRESULT QKTXmlUtil::GetPdmMessagesFromXml(const CATIDOMElement_var& spIDOMElementOnPdmMessages,
                                          CATListValQKTPdmMessage* pMessagesFromPdm) {
  QKTDebugUtil debug("QKTXmlUtil::GetPdmMessagesFromXml", 0);
  QKT_CHECK_VAR(spIDOMElementOnPdmMessages);
  QKT_ASSERT(pMessagesFromPdm != NULL);
  CATListValCATBaseUnknown_var Elements;
  HRESULT hr = GetElements(spIDOMElementOnPdmMessages, "pdmMessage", "", "", &Elements);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  for (int i = 1; i <= Elements.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnPdmMessage(Elements[i]);
    QKT_CHECK_VAR(spIDOMElementOnPdmMessage);
    CATUnicodeString usMessage;
    hr = GetCharData(spIDOMElementOnPdmMessage, &usMessage);
    // A message without readable text is passed over and does not fail the response. Of three
    // messages with an empty second one, the first and third are delivered.
    if (FAILED(hr) || usMessage == "") {
      QKT_TRACE("QKTXmlUtil::GetPdmMessagesFromXml -> empty message string from PDM");
      continue;
    }
    CATUnicodeString usType;
    hr = spIDOMElementOnPdmMessage->GetAttribute("type", usType);
    // Unlike missing text, a failed read of the type ends the method; messages appended up to then
    // stay in the list.
    QKT_CHECK_HR(hr, "spIDOMElementOnPdmMessage->GetAttribute");
    pMessagesFromPdm->Append(QKTPdmMessage(usMessage, usType));
  }
  QKT_RETURN_OK;
}

// Looks up the function element from the document root and insists on exactly one. The output
// handle is set as the last step, so on failure it keeps its former value.
HRESULT QKTXmlUtil::GetSingleFunctionXmlNode(const CATIDOMDocument_var& spIDOMDocument,
                                             CATIDOMElement_var* pspIDOMElementOnFunctionNode) {
  QKTDebugUtil debug("QKTXmlUtil::GetSingleFunctionXmlNode", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  QKT_ASSERT(pspIDOMElementOnFunctionNode != NULL);
  CATIDOMElement_var spIDOMElementOnDocumentRoot;
  HRESULT hr = spIDOMDocument->GetDocumentElement(spIDOMElementOnDocumentRoot);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetDocumentElement");
  QKT_ASSERT(spIDOMElementOnDocumentRoot != NULL_var);
  CATListValCATBaseUnknown_var ListOfXmlFunctionNodes;
  hr = GetElements(spIDOMElementOnDocumentRoot, "function", "", "", &ListOfXmlFunctionNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  // None and several are refused alike. This also makes the access to entry 1 valid, which an
  // empty list would not allow.
  QKT_ASSERT(ListOfXmlFunctionNodes.Size() == 1);
  CATIDOMElement_var spIDOMElementOnFunctionNode(ListOfXmlFunctionNodes[1]);
  QKT_CHECK_VAR(spIDOMElementOnFunctionNode);
  *pspIDOMElementOnFunctionNode = spIDOMElementOnFunctionNode;
  QKT_RETURN_OK;
}

// Goes through GetSingleFunctionXmlNode, so its conditions apply here as well: one function
// element, and for that element exactly one object.
HRESULT QKTXmlUtil::GetSingleObjectXmlNode(const CATIDOMDocument_var& spIDOMDocument,
                                           CATIDOMElement_var* pspIDOMElementOnObject) {
  QKTDebugUtil debug("QKTXmlUtil::GetSingleObjectXmlNode", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  QKT_ASSERT(pspIDOMElementOnObject != NULL);
  CATIDOMElement_var spIDOMElementOnFunctionNode;
  HRESULT hr = GetSingleFunctionXmlNode(spIDOMDocument, &spIDOMElementOnFunctionNode);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetSingleFunctionXmlNode");
  CATListValCATBaseUnknown_var ListOfObjectNodes;
  hr = GetElements(spIDOMElementOnFunctionNode, "o", "", "", &ListOfObjectNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  // A response with several result objects fails here; this reader is meant for functions that
  // answer with a single one.
  QKT_ASSERT(ListOfObjectNodes.Size() == 1);
  CATIDOMElement_var spIDOMElementOnObject(ListOfObjectNodes[1]);
  QKT_CHECK_VAR(spIDOMElementOnObject);
  *pspIDOMElementOnObject = spIDOMElementOnObject;
  QKT_RETURN_OK;
}

// Flattens the results: the child nodes of all output arguments go into one list, in document
// order. Two outputs with 2 and 3 objects give 5 entries, and the list does not tell which output
// an entry came from.
HRESULT QKTXmlUtil::GetOutArgObjectsOfInvokeFunction(const CATIDOMElement_var& spIDOMElementOnFunctionNode,
                                                     CATListValCATBaseUnknown_var* pspINodeList) {
  QKTDebugUtil debug("QKTXmlUtil::GetOutArgObjectsOfInvokeFunction", 0);
  QKT_ASSERT(pspINodeList != NULL);
  QKT_CHECK_VAR(spIDOMElementOnFunctionNode);
  // Entries from an earlier call are dropped. After a failure further down, the list may hold the
  // objects of the outputs read so far.
  pspINodeList->RemoveAll();
  CATListValCATBaseUnknown_var ListOfOutputNodes;
  HRESULT hr = GetElements(spIDOMElementOnFunctionNode, "output", "", "", &ListOfOutputNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  const CATUnicodeString usArgument = "argument";
  for (int i = 1; i <= ListOfOutputNodes.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnOutput(ListOfOutputNodes[i]);
    QKT_CHECK_VAR(spIDOMElementOnOutput);
    // The output is written compactly: its "argument" is its only child node.
    CATIDOMNodeList_var spIDOMOutputChildren;
    hr = spIDOMElementOnOutput->GetChildNodes(spIDOMOutputChildren);
    QKT_CHECK_HR(hr, "spIDOMElementOnOutput->GetChildNodes");
    QKT_CHECK_VAR(spIDOMOutputChildren);
    unsigned int NumberChildren = 0;
    hr = spIDOMOutputChildren->GetLength(NumberChildren);
    QKT_CHECK_HR(hr, "spIDOMOutputChildren->GetLength");
    // The count covers all nodes, including text. An indented output would have three children, a
    // line break on either side of the argument, and would be refused.
    QKT_ASSERT(NumberChildren == 1);
    CATIDOMNode_var spIDOMOutarg;
    hr = spIDOMOutputChildren->Item(0, spIDOMOutarg);
    QKT_CHECK_HR(hr, "spIDOMOutputChildren->Item");
    QKT_CHECK_VAR(spIDOMOutarg);
    CATIDOMElement_var spIDOMElementOnOutarg(spIDOMOutarg);
    CATUnicodeString usOutargTagName;
    // The only child may be something other than an element, such as text. The handle is then null
    // and the name stays empty, so the comparison below fails before the handle is used.
    if (!!spIDOMElementOnOutarg) {
      hr = spIDOMElementOnOutarg->GetTagName(usOutargTagName);
      QKT_CHECK_HR(hr, "spIDOMElementOnOutarg->GetTagName");
    }
    QKT_ASSERT(usOutargTagName == usArgument);
    CATIDOMNodeList_var spIDOMArgumentChildren;
    hr = spIDOMElementOnOutarg->GetChildNodes(spIDOMArgumentChildren);
    QKT_CHECK_HR(hr, "spIDOMElementOnOutarg->GetChildNodes");
    QKT_CHECK_VAR(spIDOMArgumentChildren);
    unsigned int NumberObjects = 0;
    // An argument without children is valid and adds nothing to the result.
    hr = spIDOMArgumentChildren->GetLength(NumberObjects);
    QKT_CHECK_HR(hr, "spIDOMArgumentChildren->GetLength");
    for (unsigned int j = 0; j < NumberObjects; ++j) {
      CATIDOMNode_var spIDOMObject;
      hr = spIDOMArgumentChildren->Item(j, spIDOMObject);
      QKT_CHECK_HR(hr, "spIDOMArgumentChildren->Item");
      QKT_CHECK_VAR(spIDOMObject);
      // The child is added without asking for its type, so text between the objects would be
      // listed too. Callers have to convert an entry to an element and check the handle before
      // using it.
      pspINodeList->Append(spIDOMObject);
    }
  }
  QKT_RETURN_OK;
}

// Searches from the document root, not from the function element, so it also serves answers that
// have no function element. A failed lookup is passed on to the caller.
HRESULT QKTXmlUtil::GetPdmResponseReturnString(const CATIDOMDocument_var& spIDOMDocument, CATUnicodeString* pusReturn) {
  QKTDebugUtil debug("QKTXmlUtil::GetPdmResponseReturnString", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  QKT_ASSERT(pusReturn != NULL);
  CATIDOMElement_var spIDOMElementOnDocumentRoot;
  HRESULT hr = spIDOMDocument->GetDocumentElement(spIDOMElementOnDocumentRoot);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetDocumentElement");
  QKT_CHECK_VAR(spIDOMElementOnDocumentRoot);
  hr = GetElementCharData(spIDOMElementOnDocumentRoot, "return", pusReturn);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElementCharData");
  QKT_RETURN_OK;
}

// Takes the name of a file in the exchange map rather than a parsed document. The name is first
// turned into a path, since the parser needs one, and the rest is left to the overload above.
HRESULT QKTXmlUtil::GetPdmResponseReturnString(const CATUnicodeString& usFileName, CATUnicodeString* pusReturn) {
  QKTDebugUtil debug("QKTXmlUtil::GetPdmResponseReturnString", 0);
  QKT_ASSERT(usFileName != "");
  QKT_ASSERT(pusReturn != NULL);
  CATUnicodeString usFilePath;
  HRESULT hr = QKTFileUtil::CreateExMapFilePath(usFileName, &usFilePath);
  QKT_CHECK_HR(hr, "QKTFileUtil::CreateExMapFilePath");
  CATIDOMDocument_var spIDOMDocument;
  hr = GetDomDocument(usFilePath, &spIDOMDocument);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetDomDocument");
  hr = GetPdmResponseReturnString(spIDOMDocument, pusReturn);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetPdmResponseReturnString");
  QKT_RETURN_OK;
}

// Reads the result file into one record per message element. The records are appended without
// emptying the list, and a failure midway leaves those already added, so the list is complete only
// when the result is a success.
HRESULT QKTXmlUtil::ReadCftResponse(const CATUnicodeString& usFileName,
                                    CATListValQKTCftResultMessage* pCftResultMessages,
                                    const CATUnicodeString* pusDirPath) {
  QKTDebugUtil debug("QKTXmlUtil::ReadCftResponse", 0);
  QKT_ASSERT(usFileName != "");
  QKT_ASSERT(pCftResultMessages != NULL);
  CATIDOMDocument_var spIDOMDocument;
  // The optional directory is passed on as it is; a null pointer is not rejected here.
  HRESULT hr = GetDocumentInExchangeMap(usFileName, &spIDOMDocument, pusDirPath);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetDocumentInExchangeMap");
  CATIDOMElement_var spIDOMElementOnDocumentRoot;
  hr = spIDOMDocument->GetDocumentElement(spIDOMElementOnDocumentRoot);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetDocumentElement");
  QKT_CHECK_VAR(spIDOMElementOnDocumentRoot);
  CATListValCATBaseUnknown_var ListOfMessagesNodes;
  hr = GetElements(spIDOMElementOnDocumentRoot, "messages", "", "", &ListOfMessagesNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  // Exactly one messages element is required, but it may be empty: the loop then does not run and
  // the method succeeds without records.
  QKT_ASSERT(ListOfMessagesNodes.Size() == 1);
  CATIDOMElement_var spIDOMElementOnMessages(ListOfMessagesNodes[1]);
  QKT_CHECK_VAR(spIDOMElementOnMessages);
  CATListValCATBaseUnknown_var ListOfMessageNodes;
  hr = GetElements(spIDOMElementOnMessages, "message", "", "", &ListOfMessageNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  for (int i = 1; i <= ListOfMessageNodes.Size(); ++i) {
    CATIDOMElement_var spIDOMElementOnMessage(ListOfMessageNodes[i]);
    QKT_CHECK_VAR(spIDOMElementOnMessage);
    // A new record in each turn, so no value of the previous message can remain in it.
    QKTCftResultMessage CftResultMessage;
    // The four attributes are read straight into the record. It is appended only after all four
    // reads have succeeded, so a half-filled record does not reach the caller.
    hr = spIDOMElementOnMessage->GetAttribute("id", CftResultMessage.m_usId);
    QKT_CHECK_HR(hr, "spIDOMElementOnMessage->GetAttribute");
    hr = spIDOMElementOnMessage->GetAttribute("fileName", CftResultMessage.m_usFileName);
    QKT_CHECK_HR(hr, "spIDOMElementOnMessage->GetAttribute");
    hr = spIDOMElementOnMessage->GetAttribute("result", CftResultMessage.m_usResult);
    QKT_CHECK_HR(hr, "spIDOMElementOnMessage->GetAttribute");
    hr = spIDOMElementOnMessage->GetAttribute("message", CftResultMessage.m_usMessage);
    QKT_CHECK_HR(hr, "spIDOMElementOnMessage->GetAttribute");
    // The status is asked first so that the long text is not put together when debug output is
    // off.
    if (QKTDebugUtil::GetDebugStatus()) {
      CATUnicodeString usCounter;
      usCounter.BuildFromNum(i);
      QKTDebugUtil::OutputString("QKTXmlUtil::ReadCftResponse " + usCounter + ". -> CftResultMessage:[" +
                                 CftResultMessage.m_usId + "]/[" + CftResultMessage.m_usFileName + "]/[" +
                                 CftResultMessage.m_usResult + "]/[" + CftResultMessage.m_usMessage + "]");
    }
    pCftResultMessages->Append(CftResultMessage);
  }
  QKT_RETURN_OK;
}
