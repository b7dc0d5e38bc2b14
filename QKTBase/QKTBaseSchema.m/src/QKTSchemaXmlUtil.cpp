// The parse operations of the schema element classes.
#include "QKTSchemaXmlUtil.h"

#include <memory>

#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"
#include "QKTHashTableSchemaElementBasePtrAttribute.h"
#include "QKTHashTableUtil.h"
#include "QKTXmlUtil.h"

namespace {

// Creates an object with the factory and lets it read the element; the object goes to the
// list and the table only when it has read itself.
HRESULT ReadOne(const CATIDOMElement_var& ispElement, QKTSchemaElementFactory iFactory,
                CATListPtrQKTSchemaElementBase* ipList, CATHashTabQKTHashTableAttribute* ipTable) {
  std::unique_ptr<QKTSchemaElementBase> pObject(iFactory ? iFactory() : NULL);
  QKT_ASSERT(pObject != NULL);
  HRESULT hr = pObject->InitFromElement(ispElement);
  QKT_CHECK_HR(hr, "pObject->InitFromElement");
  QKTSchemaElementBase* pRead = pObject.get();
  if (ipList) ipList->Append(pObject.release());
  if (ipTable) {
    hr = QKTHashTableUtil::Insert(std::make_unique<QKTHashTableSchemaElementBasePtrAttribute>(pRead->GetName(), pRead),
                                  ipTable, 0, 1);
    QKT_CHECK_HR(hr, "QKTHashTableUtil::Insert");
    // Without a list the object is reached through the table only; the caller owns it there.
    pObject.release();
  }
  return S_OK;
}

// The elements with the tag at any depth below the parent (the parent itself excluded), in
// document order.
HRESULT GetDescendantElements(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTagName,
                              CATListValCATBaseUnknown_var* opElements) {
  CATIDOMNodeList_var ListOfXmlNodes;
  HRESULT hr = ispParent->GetElementsByTagName(iusTagName, ListOfXmlNodes);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetElementsByTagName");
  QKT_CHECK_VAR(ListOfXmlNodes);
  unsigned int count = 0;
  hr = ListOfXmlNodes->GetLength(count);
  QKT_CHECK_HR(hr, "ListOfXmlNodes->GetLength");
  for (unsigned int i = 0; i < count; ++i) {
    CATIDOMNode_var spNode;
    hr = ListOfXmlNodes->Item(i, spNode);
    QKT_CHECK_HR(hr, "ListOfXmlNodes->Item");
    CATIDOMElement_var spIDOMSubElement = spNode;
    QKT_ASSERT(spIDOMSubElement != NULL_var);
    opElements->Append(spIDOMSubElement);
  }
  return S_OK;
}

}  // namespace

HRESULT QKTSchemaXmlUtil::ParseElement(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTagName,
                                       QKTSchemaElementBase** pObjectToCreate, QKTSchemaElementFactory iFactory) {
  QKTDebugUtil debug("QKTSchemaXmlUtil::ParseElement", 0);
  QKT_ASSERT(pObjectToCreate != NULL);
  *pObjectToCreate = NULL;
  QKT_CHECK_VAR(ispParent);
  CATListValCATBaseUnknown_var ListOfElements;
  HRESULT hr = GetDescendantElements(ispParent, iusTagName, &ListOfElements);
  if (FAILED(hr)) return hr;
  if (ListOfElements.Size() == 0) return S_OK;
  if (ListOfElements.Size() > 1) {
    QKTXmlUtil::OutputParsingError(ispParent, "More than one element of this type found");
    QKT_RETURN_FAIL;  // no error object: the reader wraps it with its call text
  }
  CATIDOMElement_var spIDOMSubElement = ListOfElements[1];

  std::unique_ptr<QKTSchemaElementBase> pObject(iFactory ? iFactory() : NULL);
  *pObjectToCreate = pObject.get();
  QKT_ASSERT(*pObjectToCreate != NULL);
  hr = pObject->InitFromElement(spIDOMSubElement);
  if (FAILED(hr)) *pObjectToCreate = NULL;  // the object is destroyed on return
  QKT_CHECK_HR(hr, "*pObjectToCreate->InitFromElement");
  pObject.release();
  return S_OK;
}

HRESULT QKTSchemaXmlUtil::ParseRecurringElement(const CATIDOMElement_var& ispParent,
                                                const CATUnicodeString& usElementName,
                                                CATListPtrQKTSchemaElementBase* ipList,
                                                CATHashTabQKTHashTableAttribute* ipTable,
                                                QKTSchemaElementFactory iFactory,
                                                const unsigned char& ibDirectChildrenOnly) {
  QKTDebugUtil debug("QKTSchemaXmlUtil::ParseRecurringElement", 0);
  QKT_ASSERT(usElementName != "");
  QKT_CHECK_VAR(ispParent);
  // Any depth, or (the PDM tree levels, which nest the same tags) the direct children only.
  CATListValCATBaseUnknown_var ListOfElements;
  HRESULT hr = ibDirectChildrenOnly ? QKTXmlUtil::GetElements(ispParent, usElementName, "", "", &ListOfElements)
                                    : GetDescendantElements(ispParent, usElementName, &ListOfElements);
  if (FAILED(hr)) return hr;
  for (int i = 1; i <= ListOfElements.Size(); ++i) {
    hr = ReadOne(ListOfElements[i], iFactory, ipList, ipTable);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT QKTSchemaXmlUtil::GetAllChildren(const CATIDOMElement_var& ispParent,
                                         CATListPtrQKTSchemaElementBase* pListObjects,
                                         QKTSchemaElementFactory iFactory) {
  QKTDebugUtil debug("QKTSchemaXmlUtil::GetAllChildren", 0);
  QKT_ASSERT(pListObjects != NULL);
  pListObjects->RemoveAll();
  QKT_CHECK_VAR(ispParent);
  CATIDOMNodeList_var AllDirectChildren;
  HRESULT hr = ispParent->GetChildNodes(AllDirectChildren);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetChildNodes");
  QKT_CHECK_VAR(AllDirectChildren);
  unsigned int count = 0;
  hr = AllDirectChildren->GetLength(count);
  QKT_CHECK_HR(hr, "ListOfXmlNodes->GetLength");
  for (unsigned int i = 0; i < count; ++i) {
    CATIDOMNode_var spIDOMSubElement;
    hr = AllDirectChildren->Item(i, spIDOMSubElement);
    QKT_CHECK_HR(hr, "AllDirectChildren->Item");
    QKT_ASSERT(spIDOMSubElement != NULL_var);
    unsigned short type = 0;
    hr = spIDOMSubElement->GetNodeType(type);
    QKT_CHECK_HR(hr, "spIDOMSubElement->GetNodeType");
    if (type != CATIDOMNode::ELEMENT_NODE) continue;
    CATIDOMElement_var spElement = spIDOMSubElement;
    hr = ReadOne(spElement, iFactory, pListObjects, NULL);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
