// The parse operations of the schema element classes.
#include "QKTSchemaXmlUtil.h"

#include <memory>

#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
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
  // Owned locally until the read has succeeded, so each early return destroys the half-read
  // object. A null factory ends up as a null pointer and is caught by the next check.
  std::unique_ptr<QKTSchemaElementBase> pObject(iFactory ? iFactory() : NULL);
  QKT_ASSERT(pObject != NULL);
  HRESULT hr = pObject->InitFromElement(ispElement);
  QKT_CHECK_HR(hr, "pObject->InitFromElement");
  // Kept because pObject is empty once the list has taken the object, while the table step still
  // needs it.
  QKTSchemaElementBase* pRead = pObject.get();
  // With a list, ownership passes on before the table step, so a failed insert leaves the object
  // in the list. Without a list, pObject still owns it during the insert, and a failure destroys
  // it. Given neither list nor table, the object is read and then destroyed on return.
  if (ipList) ipList->Append(pObject.release());
  if (ipTable) {
    // The key is the name the object reports after reading itself, so the insert cannot be moved
    // ahead of InitFromElement.
    hr = QKTHashTableUtil::Insert(std::make_unique<QKTHashTableSchemaElementBasePtrAttribute>(pRead->GetName(), pRead),
                                  ipTable, 0, 1);
    QKT_CHECK_HR(hr, "QKTHashTableUtil::Insert");
    // Without a list the object is reached through the table only; the caller owns it there.
    pObject.release();
  }
  return S_OK;
}

// The elements of a node list as element handles, in the list's order.
HRESULT ElementsOf(const CATIDOMNodeList_var& iList, const char* iItemCall,
                   std::vector<CATIDOMElement_var>& oElements) {
  QKT_CHECK_VAR(iList);
  unsigned int count = 0;
  HRESULT hr = iList->GetLength(count);
  QKT_CHECK_HR(hr, "ListOfXmlNodes->GetLength");
  oElements.reserve(count);
  for (unsigned int i = 0; i < count; ++i) {
    CATIDOMNode_var spNode;
    hr = iList->Item(i, spNode);
    // iItemCall serves only as the text of this report, which lets the two callers be told apart.
    QKT_CHECK_HR(hr, iItemCall);
    // The assignment asks the node for its element interface; a node that is not an element gives
    // a null handle, and the next line rejects it.
    CATIDOMElement_var spIDOMElementOnSubElement = spNode;
    QKT_ASSERT(spIDOMElementOnSubElement != NULL_var);
    oElements.push_back(spIDOMElementOnSubElement);
  }
  return S_OK;
}

// Returned by reference for tags without an entry. It has to be an object that outlives the call,
// since Get cannot return a reference to a local.
const std::vector<CATIDOMElement_var> kNoElements;

}  // namespace

// A linear search, adequate for tag lists of a few dozen entries. The pointer leads into m_ByTag
// and holds only until entries are added or cleared, so Collect creates all of its entries before
// the first call. If a tag were listed twice, the first entry would receive all of its elements.
std::vector<CATIDOMElement_var>* QKTSchemaElementsByTag::Find(const std::string& iTag) {
  for (auto& entry : m_ByTag)
    if (entry.first == iTag) return &entry.second;
  return nullptr;
}

// Asks the DOM once for all tags and then sorts the result by tag name, instead of one walk per
// tag. Elements of the same tag keep the order of the node list. Each call replaces the earlier
// contents.
HRESULT QKTSchemaElementsByTag::Collect(const CATIDOMElement_var& ispParent, const std::vector<const char*>& iTags,
                                        unsigned char ibDirectChildrenOnly) {
  QKTDebugUtil debug("QKTSchemaElementsByTag::Collect", 0);
  m_ByTag.clear();
  QKT_CHECK_VAR(ispParent);
  CATBoolean bHasChildren = FALSE;
  HRESULT hr = ispParent->HasChildNodes(bHasChildren);
  QKT_CHECK_HR(hr, "spIDOMDocument->HasChildNodes");
  // No entries exist in this case, and Get then answers each tag with the shared empty list, just
  // as for a tag that was not found.
  if (!bHasChildren) return S_OK;
  CATListValCATUnicodeString Tags;
  m_ByTag.reserve(iTags.size());
  for (const char* tag : iTags) {
    Tags.Append(tag);
    m_ByTag.emplace_back(tag, std::vector<CATIDOMElement_var>());
  }
  CATIDOMNodeList_var ListOfXmlNodes;
  hr = ispParent->GetElementsByTagNames(Tags, ibDirectChildrenOnly ? TRUE : FALSE, ListOfXmlNodes);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetElementsByTagName");
  std::vector<CATIDOMElement_var> Found;
  hr = ElementsOf(ListOfXmlNodes, "ListOfXmlNodes->Item", Found);
  if (FAILED(hr)) return hr;
  for (const CATIDOMElement_var& spElement : Found) {
    CATUnicodeString usTag;
    hr = spElement->GetTagName(usTag);
    QKT_CHECK_HR(hr, "spIDOMElementOnDirectChild->GetNodeName");
    std::vector<CATIDOMElement_var>* pElements = Find(usTag.StdString());
    // An element whose tag has no entry is passed over without an error.
    if (pElements) pElements->push_back(spElement);
  }
  return S_OK;
}

// The reference stays valid until the next Collect or the end of this object. Callers test for an
// empty list, as there is no separate answer for a tag that was never collected.
const std::vector<CATIDOMElement_var>& QKTSchemaElementsByTag::Get(const CATUnicodeString& iusTag) const {
  for (const auto& entry : m_ByTag)
    if (entry.first == iusTag.StdString()) return entry.second;
  return kNoElements;
}

// For callers that need a single tag: makes a collection of just that tag, at any depth, and
// passes it to the overload below. Where several tags are read from one parent, collecting them
// together saves walks.
HRESULT QKTSchemaXmlUtil::ParseElement(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTagName,
                                       QKTSchemaElementBase** pObjectToCreate, QKTSchemaElementFactory iFactory) {
  QKT_ASSERT(pObjectToCreate != NULL);
  *pObjectToCreate = NULL;
  QKTSchemaElementsByTag Collected;
  HRESULT hr = Collected.Collect(ispParent, {iusTagName.ConvertToChar()}, 0);
  if (FAILED(hr)) return hr;
  return ParseElement(ispParent, Collected, iusTagName, pObjectToCreate, iFactory);
}

// There are three outcomes. No element gives success and a null pointer, one element gives an
// object the caller then owns, and a repeated or unreadable element gives a failure with a null
// pointer. Success alone therefore does not mean there is an object.
HRESULT QKTSchemaXmlUtil::ParseElement(const CATIDOMElement_var& ispParent, const QKTSchemaElementsByTag& iCollected,
                                       const CATUnicodeString& iusTagName, QKTSchemaElementBase** pObjectToCreate,
                                       QKTSchemaElementFactory iFactory) {
  QKTDebugUtil debug("QKTSchemaXmlUtil::ParseElement", 0);
  QKT_ASSERT(pObjectToCreate != NULL);
  *pObjectToCreate = NULL;
  const std::vector<CATIDOMElement_var>& ListOfElements = iCollected.Get(iusTagName);
  if (ListOfElements.empty()) return S_OK;
  if (ListOfElements.size() > 1) {
    // The report only prints; the plain failure below is the answer.
    (void)QKTXmlUtil::OutputParsingError(ispParent, "More than one element of this type found");
    // Callers tell this answer from an error by the missing error object.
    QKT_RETURN_FAIL;
  }
  const CATIDOMElement_var& spIDOMSubElement = ListOfElements[0];

  std::unique_ptr<QKTSchemaElementBase> pObject(iFactory ? iFactory() : NULL);
  *pObjectToCreate = pObject.get();
  QKT_ASSERT(*pObjectToCreate != NULL);
  HRESULT hr = pObject->InitFromElement(spIDOMSubElement);
  // The pointer must be cleared before the check, which leaves the method on failure. Callers such
  // as ReadSingle put the pointer into an owning member before they look at the result, and would
  // otherwise own a destroyed object.
  if (FAILED(hr)) *pObjectToCreate = NULL;  // the object is destroyed on return
  QKT_CHECK_HR(hr, "*pObjectToCreate->InitFromElement");
  // From here on the caller is the owner.
  pObject.release();
  return S_OK;
}

HRESULT QKTSchemaXmlUtil::ParseRecurringElement(const CATIDOMElement_var& ispParent,
                                                const CATUnicodeString& usElementName,
                                                CATListPtrQKTSchemaElementBase* ipList,
                                                CATHashTabQKTHashTableAttribute* ipTable,
                                                QKTSchemaElementFactory iFactory,
                                                const unsigned char& ibDirectChildrenOnly) {
  QKT_ASSERT(usElementName != "");
  QKT_CHECK_VAR(ispParent);
  // Any depth, or (the PDM tree levels, which nest the same tags) the direct children only.
  QKTSchemaElementsByTag Collected;
  HRESULT hr = Collected.Collect(ispParent, {usElementName.ConvertToChar()}, ibDirectChildrenOnly);
  if (FAILED(hr)) return hr;
  return ParseRecurringElement(Collected, usElementName, ipList, ipTable, iFactory);
}

// Stops at the first element that fails; the objects read before it stay in the list and the
// table, and the caller has to deal with them. No element at all is a success that adds nothing.
HRESULT QKTSchemaXmlUtil::ParseRecurringElement(const QKTSchemaElementsByTag& iCollected,
                                                const CATUnicodeString& usElementName,
                                                CATListPtrQKTSchemaElementBase* ipList,
                                                CATHashTabQKTHashTableAttribute* ipTable,
                                                QKTSchemaElementFactory iFactory) {
  QKTDebugUtil debug("QKTSchemaXmlUtil::ParseRecurringElement", 0);
  QKT_ASSERT(usElementName != "");
  for (const CATIDOMElement_var& spElement : iCollected.Get(usElementName)) {
    HRESULT hr = ReadOne(spElement, iFactory, ipList, ipTable);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

// Makes one object per direct child element, whatever its tag, all with the same factory. Unlike
// ParseRecurringElement, which appends, it empties the list first.
HRESULT QKTSchemaXmlUtil::GetAllChildren(const CATIDOMElement_var& ispParent,
                                         CATListPtrQKTSchemaElementBase* pListObjects,
                                         QKTSchemaElementFactory iFactory) {
  QKTDebugUtil debug("QKTSchemaXmlUtil::GetAllChildren", 0);
  QKT_ASSERT(pListObjects != NULL);
  pListObjects->RemoveAll();
  QKT_CHECK_VAR(ispParent);
  // Only the element children: the DOM passes over text and comments without making nodes of them.
  CATIDOMNodeList_var AllDirectChildren;
  HRESULT hr = ispParent->GetChildElementsByTagName("*", AllDirectChildren);
  QKT_CHECK_HR(hr, "spIDOMDocument->GetChildNodes");
  std::vector<CATIDOMElement_var> Children;
  hr = ElementsOf(AllDirectChildren, "AllDirectChildren->Item", Children);
  if (FAILED(hr)) return hr;
  for (const CATIDOMElement_var& spElement : Children) {
    hr = ReadOne(spElement, iFactory, pListObjects, NULL);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
