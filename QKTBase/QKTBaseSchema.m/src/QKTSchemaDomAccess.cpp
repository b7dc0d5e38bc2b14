// DOM access used while the schema file is read.
#include "QKTSchemaDomAccess.h"

#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"

namespace {

// The element's path from the root, as "/root/child/..." of tag names.
CATUnicodeString ElementPath(const CATIDOMElement_var& ispElement) {
  // Climbs from the element to the root and puts each tag in front of the text so far. For c
  // inside b inside a, the path grows from "/c" to "/b/c" to "/a/b/c".
  CATUnicodeString usPath;
  CATIDOMNode_var spNode = ispElement;
  while (!!spNode) {
    unsigned short type = 0;
    // The parent of the root element is the document node, which is not an element, so the climb
    // ends there.
    if (FAILED(spNode->GetNodeType(type)) || type != CATIDOMNode::ELEMENT_NODE) break;
    CATUnicodeString usName;
    spNode->GetNodeName(usName);
    usPath = "/" + usName + usPath;
    CATIDOMNode_var spParent;
    // If the parent can't be read, the part of the path found so far is returned, which is enough
    // for a trace message.
    if (FAILED(spNode->GetParentNode(spParent))) break;
    spNode = spParent;
  }
  return usPath;
}

// Visits the direct child elements of ispParent tagged iusTag (every element when empty), in
// document order, until iVisit returns false.
template <class Visit>
HRESULT ForEachChildElement(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTag, Visit iVisit) {
  // A null parent is an error, whereas a parent without matching children is a success with no
  // visits.
  QKT_CHECK_VAR(ispParent);
  CATIDOMNodeList_var spChildren;
  HRESULT hr = ispParent->GetChildNodes(spChildren);
  QKT_CHECK_HR(hr, "spIDOMElement->GetChildNodes");
  QKT_CHECK_VAR(spChildren);
  unsigned int count = 0;
  hr = spChildren->GetLength(count);
  QKT_CHECK_HR(hr, "ListOfXmlNodes->GetLength");
  // DOM node lists count from 0, unlike the CATIA lists used elsewhere here, which count from 1.
  // The length is read once, so a visitor must not add or remove children of this parent.
  for (unsigned int i = 0; i < count; ++i) {
    CATIDOMNode_var spChild;
    hr = spChildren->Item(i, spChild);
    QKT_CHECK_HR(hr, "ListOfXmlNodes->Item");
    if (!spChild) continue;
    unsigned short type = 0;
    hr = spChild->GetNodeType(type);
    QKT_CHECK_HR(hr, "spIDOMNode->GetNodeType");
    // Line breaks, indentation and comments between tags are also child nodes in a DOM; they are
    // passed over here.
    if (type != CATIDOMNode::ELEMENT_NODE) continue;
    CATUnicodeString usName;
    hr = spChild->GetNodeName(usName);
    QKT_CHECK_HR(hr, "spIDOMNode->GetNodeName");
    if (!iusTag.IsNull() && usName != iusTag) continue;
    CATIDOMElement_var spElement = spChild;
    // Stopping early still returns S_OK. A visitor that meets an error must save it in a captured
    // variable, as GetRecurringChildElementAttrValues does with hrItem.
    if (!iVisit(spElement)) break;
  }
  return S_OK;
}

}  // namespace

HRESULT QKTSchemaDomAccess::GetAttribute(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusName,
                                         CATUnicodeString* opusValue) {
  QKT_ASSERT(opusValue != NULL);
  QKT_CHECK_VAR(ispElement);
  // Read into a local first, so the caller's text stays unchanged if the DOM call fails.
  CATUnicodeString usValue;
  HRESULT hr = ispElement->GetAttribute(iusName, usValue);
  QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute");
  *opusValue = usValue;
  return S_OK;
}

// Only the first child with the tag is examined. If it lacks the attribute, a later sibling that
// has it is not tried.
HRESULT QKTSchemaDomAccess::GetChildElementAttrValue(const CATIDOMElement_var& ispParent,
                                                     const CATUnicodeString& iusChildTag,
                                                     const CATUnicodeString& iusAttrName, CATUnicodeString* opusValue,
                                                     unsigned char ibRequired) {
  QKTDebugUtil debug("QKTXmlUtil::GetChildElementAttrValue", 0);
  QKT_ASSERT(opusValue != NULL);
  CATIDOMElement_var spChild;
  HRESULT hr = GetFirstChildElement(ispParent, iusChildTag, spChild);
  QKT_CHECK_HR(hr, "GetFirstChildElement");
  if (!spChild) {
    if (!ibRequired) return S_OK;
    // There is no child to point at, so the report shows the parent's path. For a missing
    // attribute the child exists and its own path is shown.
    OutputParsingError(ispParent, "Child element not found");
    QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusChildTag));
  }
  CATBoolean bHas = FALSE;
  // Presence is asked for separately because GetAttribute gives empty text for a missing
  // attribute, which would look the same as an attribute that is present but empty.
  hr = spChild->HasAttribute(iusAttrName, bHas);
  QKT_CHECK_HR(hr, "spIDOMElement->HasAttribute");
  if (!bHas) {
    if (!ibRequired) return S_OK;
    OutputParsingError(spChild, "Required attribute not found");
    QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusAttrName));
  }
  hr = spChild->GetAttribute(iusAttrName, *opusValue);
  QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute");
  return S_OK;
}

HRESULT QKTSchemaDomAccess::CountChildElements(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTag,
                                               int* opCount) {
  QKT_ASSERT(opCount != NULL);
  int count = 0;
  // The visitor keeps returning true so that the walk covers all children. The count stays local
  // until the walk has succeeded, so a failure leaves the caller's number unchanged.
  HRESULT hr = ForEachChildElement(ispParent, iusTag, [&count](const CATIDOMElement_var&) {
    ++count;
    return true;
  });
  QKT_CHECK_HR(hr, "ForEachChildElement");
  *opCount = count;
  return S_OK;
}

HRESULT QKTSchemaDomAccess::GetFirstChildElement(const CATIDOMElement_var& ispParent, const CATUnicodeString& iusTag,
                                                 CATIDOMElement_var& ospChild) {
  // Cleared first, so both a failure and a missing child leave a null handle. The caller must not
  // pass the same handle as parent and result, because the parent would be cleared before it is
  // read.
  ospChild = CATIDOMElement_var();
  CATIDOMElement_var spFound;
  HRESULT hr = ForEachChildElement(ispParent, iusTag, [&spFound](const CATIDOMElement_var& spElement) {
    spFound = spElement;
    // Ends the walk at the first match, which makes the result the earliest one in document order.
    return false;
  });
  QKT_CHECK_HR(hr, "ForEachChildElement");
  ospChild = spFound;
  return S_OK;
}

HRESULT QKTSchemaDomAccess::GetRecurringChildElementAttrValues(const CATIDOMElement_var& ispElement,
                                                               const CATUnicodeString& iusItemTag,
                                                               const CATUnicodeString& iusAttrName,
                                                               CATListValCATUnicodeString* opValues) {
  QKTDebugUtil debug("QKTXmlUtil::GetRecurringChildElementAttrValues", 0);
  QKT_ASSERT(opValues != NULL);
  opValues->RemoveAll();
  // Carries an attribute error out of the visitor, whose bool result can only stop the walk.
  HRESULT hrItem = S_OK;
  HRESULT hr = ForEachChildElement(ispElement, iusItemTag, [&](const CATIDOMElement_var& spItem) {
    CATBoolean bHas = FALSE;
    hrItem = spItem->HasAttribute(iusAttrName, bHas);
    if (FAILED(hrItem)) return false;
    // Children without the attribute add no entry, so list positions are not child positions. If
    // the second of three items lacks it, the list has two entries and the third item's value is
    // at position 2.
    if (!bHas) return true;
    CATUnicodeString usValue;
    hrItem = spItem->GetAttribute(iusAttrName, usValue);
    if (FAILED(hrItem)) return false;
    opValues->Append(usValue);
    return true;
  });
  QKT_CHECK_HR(hr, "ForEachChildElement");
  // Needed as well as the check above, since the walk reports success when the visitor stopped it
  // because of an error. Values appended before that error remain in the list.
  QKT_CHECK_HR(hrItem, "spIDOMElement->GetAttribute");
  return S_OK;
}

HRESULT QKTSchemaDomAccess::OutputParsingError(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusReason) {
  // Tested first so that the path is not built when tracing is off. The result is S_OK either way,
  // so reporting does not replace the error the caller is about to return.
  if (!QKTDebugUtil::GetDebugStatus()) return S_OK;
  const char* stars = "********************************* ";
  QKTDebugUtil::OutputString(" ");
  QKTDebugUtil::OutputString(stars);
  QKTDebugUtil::OutputString("Element parsing failed. ");
  QKTDebugUtil::OutputString(stars);
  QKTDebugUtil::OutputString("Reason: ");
  QKTDebugUtil::OutputString(iusReason);
  QKTDebugUtil::OutputString(" ");
  QKTDebugUtil::OutputString("Path to failed element:");
  QKTDebugUtil::OutputString(ElementPath(ispElement));
  QKTDebugUtil::OutputString(" ");
  return S_OK;
}
