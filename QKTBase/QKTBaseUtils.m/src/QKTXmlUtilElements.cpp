// Element access of QKTXmlUtil: character data, direct child elements and single elements.
#include "CATIDOMCharacterData.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTXmlUtil.h"

HRESULT QKTXmlUtil::GetCharacterChildNode(const CATIDOMNode_var& spIDOMNode,
                                          CATIDOMCharacterData_var* pspIDOMCharacterData) {
  QKTDebugUtil debug("QKTXmlUtil::GetCharacterChildNode", 0);
  QKT_CHECK_VAR(spIDOMNode);
  QKT_ASSERT(pspIDOMCharacterData != NULL);
  CATIDOMNodeList_var spIDOMNodeList;
  HRESULT hr = spIDOMNode->GetChildNodes(spIDOMNodeList);
  QKT_CHECK_HR(hr, "spIDOMNode->GetChildNodes");
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int length = 0;
  hr = spIDOMNodeList->GetLength(length);
  QKT_CHECK_HR(hr, "spIDOMNodeList->GetLength");
  for (unsigned int i = 0; i < length; ++i) {
    CATIDOMNode_var spIDOMChild;
    hr = spIDOMNodeList->Item(i, spIDOMChild);
    QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
    QKT_CHECK_VAR(spIDOMChild);
    unsigned short type = 0;
    hr = spIDOMChild->GetNodeType(type);
    QKT_CHECK_HR(hr, "spIDOMChild->GetNodeType");
    if (type == CATIDOMNode::TEXT_NODE || type == CATIDOMNode::CDATA_SECTION_NODE) {
      *pspIDOMCharacterData = spIDOMChild;
      QKT_CHECK_VAR(*pspIDOMCharacterData);
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_FAIL;
}

HRESULT QKTXmlUtil::GetCharData(const CATIDOMNode_var& spIDOMNode, CATUnicodeString* pusCharData) {
  QKTDebugUtil debug("QKTXmlUtil::GetCharData", 0);
  QKT_ASSERT(pusCharData != NULL);
  CATUnicodeString usCharData;
  CATIDOMCharacterData_var spIDOMCharacterData;
  // No text child (or no node at all) simply means no character data.
  if (!!spIDOMNode && SUCCEEDED(GetCharacterChildNode(spIDOMNode, &spIDOMCharacterData))) {
    HRESULT hr = spIDOMCharacterData->GetData(usCharData);
    QKT_CHECK_HR(hr, "spIDOMCharacterData->GetData");
  }
  *pusCharData = usCharData;
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::GetElements(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                const CATUnicodeString& usAttrName, const CATUnicodeString& usAttrValue,
                                CATListValCATBaseUnknown_var* pElements) {
  QKTDebugUtil debug("QKTXmlUtil::GetElements", 0);
  QKT_ASSERT(pElements != NULL);
  QKT_ASSERT(usTagName != "");
  QKT_CHECK_VAR(spIDOMElement);
  pElements->RemoveAll();
  CATIDOMNodeList_var spIDOMNodeList;
  HRESULT hr = spIDOMElement->GetChildNodes(spIDOMNodeList);
  QKT_CHECK_HR(hr, "spIDOMElement->GetChildNodes");
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int length = 0;
  hr = spIDOMNodeList->GetLength(length);
  QKT_CHECK_HR(hr, "spIDOMNodeList->GetLength");
  for (unsigned int i = 0; i < length; ++i) {
    CATIDOMNode_var spIDOMChild;
    hr = spIDOMNodeList->Item(i, spIDOMChild);
    QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
    // Text between the elements (the indentation of a response) is not an element.
    CATIDOMElement_var spIDOMElementOnChild(spIDOMChild);
    if (!spIDOMElementOnChild) continue;
    CATUnicodeString usChildTagName;
    hr = spIDOMElementOnChild->GetTagName(usChildTagName);
    QKT_CHECK_HR(hr, "spIDOMElementOnChild->GetTagName");
    if (usChildTagName != usTagName) continue;
    if (usAttrName != "") {
      CATBoolean bHasAttribute = FALSE;
      hr = spIDOMElementOnChild->HasAttribute(usAttrName, bHasAttribute);
      QKT_CHECK_HR(hr, "spIDOMElementOnChild->HasAttribute");
      if (!bHasAttribute) continue;
      if (usAttrValue != "") {
        CATUnicodeString usValue;
        hr = spIDOMElementOnChild->GetAttribute(usAttrName, usValue);
        QKT_CHECK_HR(hr, "spIDOMElementOnChild->GetAttribute");
        if (usValue != usAttrValue) continue;
      }
    }
    pElements->Append(spIDOMElementOnChild);
  }
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::GetSingleChildElement(const CATIDOMDocument_var& spIDOMDocument,
                                          const CATUnicodeString& usTagName, CATIDOMElement_var* pspIDOMElement,
                                          const unsigned char& bOnlyDirectChildren) {
  QKTDebugUtil debug("QKTXmlUtil::GetSingleChildElement", 0);
  QKT_CHECK_VAR(spIDOMDocument);
  QKT_ASSERT(usTagName != "");
  QKT_ASSERT(pspIDOMElement != NULL);
  if (bOnlyDirectChildren) {
    // The only direct child of a document that is an element is its document element.
    CATIDOMElement_var spIDOMRoot;
    HRESULT hr = spIDOMDocument->GetDocumentElement(spIDOMRoot);
    QKT_CHECK_HR(hr, "spIDOMDocument->GetDocumentElement");
    if (!spIDOMRoot) QKT_RETURN_FAIL;
    CATUnicodeString usRootTagName;
    hr = spIDOMRoot->GetTagName(usRootTagName);
    QKT_CHECK_HR(hr, "spIDOMRoot->GetTagName");
    if (usRootTagName != usTagName) QKT_RETURN_FAIL;
    *pspIDOMElement = spIDOMRoot;
    QKT_RETURN_OK;
  }
  CATIDOMNodeList_var spIDOMNodeList;
  HRESULT hr = spIDOMDocument->GetElementsByTagName(usTagName, spIDOMNodeList);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetElementsByTagName");
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int length = 0;
  hr = spIDOMNodeList->GetLength(length);
  QKT_CHECK_HR(hr, "spIDOMNodeList->GetLength");
  if (length == 0) QKT_RETURN_FAIL;
  if (length > 1) {
    CATUnicodeString usCount;
    usCount.BuildFromNum(static_cast<int>(length));
    QKT_TRACE("QKTXmlUtil::GetSingleChildElement (all children) -> usTagName:'" + usTagName + "' occurs " + usCount +
              " times, which is more than once !");
    QKT_RETURN_FAIL;
  }
  CATIDOMNode_var spIDOMNode;
  hr = spIDOMNodeList->Item(0, spIDOMNode);
  QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
  CATIDOMElement_var spIDOMElement(spIDOMNode);
  QKT_CHECK_VAR(spIDOMElement);
  *pspIDOMElement = spIDOMElement;
  QKT_RETURN_OK;
}
