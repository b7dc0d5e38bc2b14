// Element access of QKTXmlUtil: character data, direct child elements, single elements,
// attributes of child elements and the report of an element that failed to parse.
#include "CATDOMDirectAccess.h"
#include "CATIDOMAttr.h"
#include "CATIDOMCharacterData.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNamedNodeMap.h"
#include "CATIDOMNodeList.h"
#include "CATIDOMText.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTXmlUtil.h"

namespace {

// Visits the nodes of the list in order. iVisit(node, bGoOn) returns a result; a failure, or
// bGoOn cleared, ends the visit with that result.
template <class Visit>
HRESULT ForEachListNode(const CATIDOMNodeList_var& spIDOMNodeList, Visit iVisit) {
  // A null list is a failure here, while a list of length 0 skips the loop and succeeds.
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int length = 0;
  // The length is read once, before the first visit. DOM node lists may be live, so a visitor must
  // not add or remove matching nodes, or the later indexes no longer fit the list.
  HRESULT hr = spIDOMNodeList->GetLength(length);
  QKT_CHECK_HR(hr, "spIDOMNodeList->GetLength");
  for (unsigned int i = 0; i < length; ++i) {
    CATIDOMNode_var spIDOMListNode;
    hr = spIDOMNodeList->Item(i, spIDOMListNode);
    QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
    // Set afresh for each node, so a visitor touches it only when it wants to stop.
    bool bGoOn = true;
    hr = iVisit(spIDOMListNode, bGoOn);
    // A visitor that stops early hands back its own success, which looks the same as a visit that
    // ran to the end. Callers that search keep what they found in a captured variable.
    if (FAILED(hr) || !bGoOn) return hr;
  }
  return S_OK;
}

// Visits the direct children of the node in document order (see ForEachListNode).
template <class Visit>
HRESULT ForEachChildNode(const CATIDOMNode_var& spIDOMNode, Visit iVisit) {
  CATIDOMNodeList_var spIDOMNodeList;
  // The node is used without a check, so the caller has to test it first, as GetCharacterChildNode
  // does.
  HRESULT hr = spIDOMNode->GetChildNodes(spIDOMNodeList);
  QKT_CHECK_HR(hr, "spIDOMNode->GetChildNodes");
  return ForEachListNode(spIDOMNodeList, [&](const CATIDOMNode_var& spIDOMChild, bool& bGoOn) -> HRESULT {
    QKT_CHECK_VAR(spIDOMChild);
    return iVisit(spIDOMChild, bGoOn);
  });
}

// The same over the direct child elements whose tag is usTagName. Other nodes (the text between
// the elements, comments) and elements with other tags are passed over by the DOM itself, which
// compares the names before it hands out any node.
template <class Visit>
HRESULT ForEachChildElement(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName, Visit iVisit) {
  CATIDOMNodeList_var spIDOMNodeList;
  HRESULT hr = spIDOMElement->GetChildElementsByTagName(usTagName, spIDOMNodeList);
  QKT_CHECK_HR(hr, "spIDOMElement->GetChildElementsByTagName");
  return ForEachListNode(spIDOMNodeList, [&](const CATIDOMNode_var& spIDOMChild, bool& bGoOn) -> HRESULT {
    // The list hands out plain nodes; the visitor expects the element interface, and a node
    // without it ends the visit as a failure.
    CATIDOMElement_var spIDOMElementOnChild(spIDOMChild);
    QKT_CHECK_VAR(spIDOMElementOnChild);
    return iVisit(spIDOMElementOnChild, bGoOn);
  });
}

}  // namespace

// Finds the first direct child that is a text or CDATA node. With the children comment, text "x",
// element, CDATA "y", the node of "x" is returned and "y" is not looked at; text inside the child
// element does not count either. When there is no such child the result is a plain failure and the
// output stays as it was; GetCharData and SetCharDataToXmlNode both take that failure as "no text
// here".
HRESULT QKTXmlUtil::GetCharacterChildNode(const CATIDOMNode_var& spIDOMNode,
                                          CATIDOMCharacterData_var* pspIDOMCharacterData) {
  QKTDebugUtil debug("QKTXmlUtil::GetCharacterChildNode", 0);
  QKT_CHECK_VAR(spIDOMNode);
  QKT_ASSERT(pspIDOMCharacterData != NULL);
  bool bFound = false;
  HRESULT hr = ForEachChildNode(spIDOMNode, [&](const CATIDOMNode_var& spIDOMChild, bool& bGoOn) -> HRESULT {
    unsigned short type = 0;
    HRESULT hrType = spIDOMChild->GetNodeType(type);
    QKT_CHECK_HR(hrType, "spIDOMChild->GetNodeType");
    // Success with bGoOn still set means "not this one, go on to the next child".
    if (type != CATIDOMNode::TEXT_NODE && type != CATIDOMNode::CDATA_SECTION_NODE) return S_OK;
    *pspIDOMCharacterData = spIDOMChild;
    QKT_CHECK_VAR(*pspIDOMCharacterData);
    bFound = true;
    bGoOn = false;
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  // A successful visit only says that the children could be read; bFound says whether one of them
  // matched.
  if (!bFound) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// Reads the text of a node in two stages: first through the direct DOM access, and if that refuses
// the node, through GetCharacterChildNode and the character data interface. A null node gives an
// empty string and success, so callers need no test of their own before the call.
HRESULT QKTXmlUtil::GetCharData(const CATIDOMNode_var& spIDOMNode, CATUnicodeString* pusCharData) {
  QKTDebugUtil debug("QKTXmlUtil::GetCharData", 0);
  QKT_ASSERT(pusCharData != NULL);
  // No node, or no text child, simply means no character data.
  if (!spIDOMNode) {
    *pusCharData = "";
    QKT_RETURN_OK;
  }
  // Read in place: the children passed over need no components of their own.
  CATUnicodeString usCharData;
  // The call wants this flag, but it is not examined afterwards: callers of GetCharData are not
  // told whether a text child was missing or merely empty.
  CATBoolean bFound = FALSE;
  if (SUCCEEDED(::CATDOMGetCharacterData(spIDOMNode, usCharData, bFound))) {
    *pusCharData = usCharData;
    QKT_RETURN_OK;
  }
  // Refused only for a node of another DOM implementation: read it through its interfaces.
  CATIDOMCharacterData_var spIDOMCharacterData;
  // A failure here is not passed on, because a node without a text child is an ordinary case for
  // this method. A failure to read the data of a child that was found is passed on.
  if (SUCCEEDED(GetCharacterChildNode(spIDOMNode, &spIDOMCharacterData))) {
    HRESULT hr = spIDOMCharacterData->GetData(usCharData);
    QKT_CHECK_HR(hr, "spIDOMCharacterData->GetData");
  }
  *pusCharData = usCharData;
  QKT_RETURN_OK;
}

// Collects the direct children of the element that match the tag and the attribute name and value.
// The entries are held as base objects in a list that counts from 1, so callers convert each one
// to the interface they need: RemoveElements to a node, GetSingleAttributeElement to an element.
// Both pass a fresh list. The tag name must not be empty.
HRESULT QKTXmlUtil::GetElements(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                const CATUnicodeString& usAttrName, const CATUnicodeString& usAttrValue,
                                CATListValCATBaseUnknown_var* pElements) {
  QKTDebugUtil debug("QKTXmlUtil::GetElements", 0);
  QKT_ASSERT(pElements != NULL);
  QKT_ASSERT(usTagName != "");
  QKT_CHECK_VAR(spIDOMElement);
  // The children are selected in place; only the elements taken get components.
  HRESULT hr = ::CATDOMGetChildElements(spIDOMElement, usTagName, usAttrName, usAttrValue, *pElements);
  QKT_CHECK_HR(hr, "::CATDOMGetChildElements");
  QKT_RETURN_OK;
}

// Finds one element of a document by tag, in one of two ways. With bOnlyDirectChildren set, just
// the document element is compared; otherwise the whole tree is searched and the tag must occur
// exactly once. For a document whose root is "root" with a single "item" below it, asking for
// "item" fails with the flag and succeeds without it. The output is written only on success.
HRESULT QKTXmlUtil::GetSingleChildElement(const CATIDOMDocument_var& spIDOMDocument, const CATUnicodeString& usTagName,
                                          CATIDOMElement_var* pspIDOMElement,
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
    // A document may still have no root element; that counts as not found.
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
  // No match fails without a trace line, while several matches are traced with their number. The
  // returned failure is the same plain one, so a caller cannot tell the two cases apart.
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

// Gathers one attribute from all direct children with the given tag, in document order, after
// emptying the list. Children without the attribute are passed over, so a list position is not a
// child position: three children with the values "1", none and "3" give a list of two entries, "1"
// and "3". No matching child gives an empty list and success.
HRESULT QKTXmlUtil::GetRecurringChildElementAttrValues(const CATIDOMElement_var& spIDOMElement,
                                                       const CATUnicodeString& usChildTagName,
                                                       const CATUnicodeString& usAttrName,
                                                       CATListValCATUnicodeString* pListAttrValues) {
  QKTDebugUtil debug("QKTXmlUtil::GetRecurringChildElementAttrValues", 0);
  QKT_CHECK_VAR(spIDOMElement);
  QKT_ASSERT(pListAttrValues != NULL);
  pListAttrValues->RemoveAll();
  HRESULT hr =
      ForEachChildElement(spIDOMElement, usChildTagName, [&](const CATIDOMElement_var& spIDOMChild, bool&) -> HRESULT {
        // The presence is asked for separately because the DOM's GetAttribute gives an empty
        // string for a missing attribute. An attribute that is present but empty is thus still
        // added to the list.
        CATBoolean bHasAttribute = FALSE;
        HRESULT hrAttr = spIDOMChild->HasAttribute(usAttrName, bHasAttribute);
        QKT_CHECK_HR(hrAttr, "spIDOMElementOnChild->HasAttribute");
        if (!bHasAttribute) return S_OK;
        CATUnicodeString usValue;
        hrAttr = spIDOMChild->GetAttribute(usAttrName, usValue);
        QKT_CHECK_HR(hrAttr, "spIDOMElementOnChild->GetAttribute");
        pListAttrValues->Append(usValue);
        return S_OK;
      });
  if (FAILED(hr)) return hr;
  QKT_RETURN_OK;
}

// Picks the first direct child with the tag and leaves the rest to the overload that takes the
// child. Later children with the same tag are not consulted, even when the first lacks the
// attribute and the second has it. If no child matches, a null child is passed on, and the
// overload decides by bRequired whether that is an error.
HRESULT QKTXmlUtil::GetChildElementAttrValue(const CATIDOMElement_var& spIDOMElement,
                                             const CATUnicodeString& usChildTagName,
                                             const CATUnicodeString& usChildAttrName,
                                             CATUnicodeString* pusChildAttrValue, unsigned char bRequired) {
  QKTDebugUtil debug("QKTXmlUtil::GetChildElementAttrValue", 0);
  QKT_CHECK_VAR(spIDOMElement);
  QKT_ASSERT(usChildTagName != "");
  QKT_ASSERT(pusChildAttrValue != NULL);
  CATIDOMElement_var spIDOMChild;
  HRESULT hr = ForEachChildElement(spIDOMElement, usChildTagName,
                                   [&](const CATIDOMElement_var& spIDOMFound, bool& bGoOn) -> HRESULT {
                                     spIDOMChild = spIDOMFound;
                                     bGoOn = false;
                                     return S_OK;
                                   });
  if (FAILED(hr)) return hr;
  return GetChildElementAttrValue(spIDOMElement, spIDOMChild, usChildTagName, usChildAttrName, pusChildAttrValue,
                                  bRequired);
}

// Reads an attribute of a child the caller has already looked up; the child may be null, the
// parent may not. When the child or the attribute is missing and bRequired is 0, the call succeeds
// and leaves the output string untouched. A caller can therefore preset a default: a string set to
// "0" beforehand is still "0" after an optional attribute was not found. With bRequired set,
// either gap is traced and returned as an error naming what is missing.
HRESULT QKTXmlUtil::GetChildElementAttrValue(const CATIDOMElement_var& spIDOMElement,
                                             const CATIDOMElement_var& spIDOMChild,
                                             const CATUnicodeString& usChildTagName,
                                             const CATUnicodeString& usChildAttrName,
                                             CATUnicodeString* pusChildAttrValue, unsigned char bRequired) {
  QKTDebugUtil debug("QKTXmlUtil::GetChildElementAttrValue", 0);
  QKT_CHECK_VAR(spIDOMElement);
  QKT_ASSERT(usChildTagName != "");
  QKT_ASSERT(pusChildAttrValue != NULL);
  if (!spIDOMChild) {
    if (!bRequired) QKT_RETURN_OK;
    (void)OutputParsingError(spIDOMElement, "Child element not found");  // a trace line only
    QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(usChildTagName));
  }
  CATBoolean bHasAttribute = FALSE;
  HRESULT hr = spIDOMChild->HasAttribute(usChildAttrName, bHasAttribute);
  // The name is traced before the check below returns, since the text of that check does not
  // include it.
  if (FAILED(hr)) QKT_TRACE("usChildAttrName:" + usChildAttrName);
  QKT_CHECK_HR(hr, "spIDOMElementOnChild->HasAttribute");
  if (!bHasAttribute) {
    if (!bRequired) QKT_RETURN_OK;
    (void)OutputParsingError(spIDOMChild, "Required attribute not found");  // a trace line only
    // The message is the one used for a missing child, here filled with the attribute's name.
    QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(usChildAttrName));
  }
  hr = spIDOMChild->GetAttribute(usChildAttrName, *pusChildAttrValue);
  QKT_CHECK_HR(hr, "spIDOMElementOnChild->GetAttribute");
  QKT_RETURN_OK;
}

// Describes where an element sits in its tree, with one line per element from the root down to the
// element itself. It calls itself for the parent before adding its own line, which puts the
// ancestors first. The text is appended to the string and not cleared, because the recursion
// shares that string; an outside caller should start with an empty one.
HRESULT QKTXmlUtil::GetElementPath(const CATIDOMElement_var& spIDOMElement, CATUnicodeString* pusPath) {
  QKTDebugUtil debug("QKTXmlUtil::GetElementPath", 0);
  QKT_ASSERT(pusPath != NULL);
  QKT_CHECK_VAR(spIDOMElement);
  // The ancestors' lines first; a parent chain that cannot be read leaves only this line.
  CATIDOMNode_var spIDOMParent;
  HRESULT hr = spIDOMElement->GetParentNode(spIDOMParent);
  QKT_CHECK_HR(hr, "spIDOMElement->GetParentNode");
  CATIDOMElement_var spIDOMParentElement(spIDOMParent);
  // The recursion ends at the root element, whose parent is the document: that is no element, so
  // the conversion above gives null. The result of the call is not examined, so a failure higher
  // up does not keep this element's line from being written.
  if (!!spIDOMParentElement) GetElementPath(spIDOMParentElement, pusPath);

  CATUnicodeString usNodeName;
  hr = spIDOMElement->GetNodeName(usNodeName);
  QKT_CHECK_HR(hr, "spIDOMElement->GetNodeName");
  // The line is put together in a local string and appended in one go at the end, so a failure
  // while the attributes are read leaves no half line in the path.
  CATUnicodeString usLine = "<" + usNodeName;
  CATIDOMNamedNodeMap_var spIDOMAttributes;
  hr = spIDOMElement->GetAttributes(spIDOMAttributes);
  QKT_CHECK_HR(hr, "spIDOMElement->GetAttributes");
  unsigned int count = 0;
  // A null attribute map is taken as no attributes: the count stays 0 and the loop is skipped.
  if (!!spIDOMAttributes) {
    hr = spIDOMAttributes->GetLength(count);
    QKT_CHECK_HR(hr, "spIDOMAttributes->GetLength");
  }
  for (unsigned int i = 0; i < count; ++i) {
    CATIDOMNode_var spIDOMNode;
    hr = spIDOMAttributes->Item(i, spIDOMNode);
    QKT_CHECK_HR(hr, "spIDOMAttributes->Item");
    CATIDOMAttr_var spIDOMAttr(spIDOMNode);
    QKT_CHECK_VAR(spIDOMAttr);
    CATUnicodeString usName;
    CATUnicodeString usValue;
    hr = spIDOMAttr->GetName(usName);
    QKT_CHECK_HR(hr, "spIDOMAttr->GetName");
    hr = spIDOMAttr->GetValue(usValue);
    QKT_CHECK_HR(hr, "spIDOMAttr->GetValue");
    // Values go in without quotes or escaping, so the line is meant for reading and cannot be
    // parsed again as XML.
    usLine += " " + usName + "=" + usValue;
  }
  usLine += "> \n";
  *pusPath += usLine;
  QKT_RETURN_OK;
}

// Prints a block with the reason and the element's path to the debug output. The path is built
// before the debug status is asked for, so a failure to build it is returned even when tracing is
// off. The callers in these methods ignore the result and return an error of their own.
HRESULT QKTXmlUtil::OutputParsingError(const CATIDOMElement_var& spIDOMElement, CATUnicodeString usReason) {
  QKTDebugUtil debug("QKTXmlUtil::OutputParsingError", 0);
  CATUnicodeString usPath;
  HRESULT hr = GetElementPath(spIDOMElement, &usPath);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElementPath");
  if (!QKTDebugUtil::GetDebugStatus()) QKT_RETURN_OK;
  const CATUnicodeString usStars = "********************************* ";
  const CATUnicodeString lines[] = {" ",      usStars, "Element parsing failed. ", usStars, "Reason: ",
                                    usReason, " ",     "Path to failed element:",  usPath,  " "};
  for (const CATUnicodeString& usLine : lines) QKTDebugUtil::OutputString(usLine);
  QKT_RETURN_OK;
}

// Removes the direct children that GetElements selects by tag and attribute. They are all
// collected before the first one is removed, so the removals cannot disturb the selection. No
// match is a success. A failed removal ends the loop at once, and the children removed before it
// stay removed.
HRESULT QKTXmlUtil::RemoveElements(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                   const CATUnicodeString& usAttrName, const CATUnicodeString& usAttrValue) {
  QKTDebugUtil debug("QKTXmlUtil::RemoveElements", 0);
  CATListValCATBaseUnknown_var Elements;
  // GetElements also makes the null check on the element, which is used below without another one.
  // It selects direct children, and those are what RemoveChild accepts.
  HRESULT hr = GetElements(spIDOMElement, usTagName, usAttrName, usAttrValue, &Elements);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  for (int i = 1; i <= Elements.Size(); ++i) {
    CATIDOMNode_var spIDOMNodeOnChild(Elements[i]);
    QKT_CHECK_VAR(spIDOMNodeOnChild);
    hr = spIDOMElement->RemoveChild(spIDOMNodeOnChild);
    QKT_CHECK_HR(hr, "spIDOMElement->RemoveChild");
  }
  QKT_RETURN_OK;
}

// Finds the one element with the tag below the given element. The DOM call lists matches at any
// depth; the flag decides how they are counted. Take a direct child "part" and a second "part"
// deeper down: without the flag the two matches are a failure, with it the deeper one is left out
// and the direct child is returned. None or several that count are a plain failure, and the output
// is then not written.
HRESULT QKTXmlUtil::GetSingleChildElement(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                          CATIDOMElement_var* pspIDOMElementOnChildNode,
                                          const unsigned char& bOnlyDirectChildren) {
  QKTDebugUtil debug("QKTXmlUtil::GetSingleChildElement", 0);
  QKT_CHECK_VAR(spIDOMElement);
  QKT_ASSERT(usTagName != "");
  QKT_ASSERT(pspIDOMElementOnChildNode != NULL);
  CATIDOMNodeList_var spIDOMNodeList;
  HRESULT hr = spIDOMElement->GetElementsByTagName(usTagName, spIDOMNodeList);
  QKT_CHECK_HR(hr, "spIDOMElement->GetElementsByTagName");
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int length = 0;
  hr = spIDOMNodeList->GetLength(length);
  QKT_CHECK_HR(hr, "spIDOMNodeList->GetLength");
  // This test serves both ways of counting, since without any match below the element there is no
  // direct child with the tag either.
  if (length == 0) QKT_RETURN_FAIL;
  CATIDOMNode_var spIDOMNodeFound;
  if (!bOnlyDirectChildren) {
    if (length > 1) {
      CATUnicodeString usCount;
      usCount.BuildFromNum(static_cast<int>(length));
      QKT_TRACE("QKTXmlUtil::GetSingleChildElement (all children) -> usTagName:'" + usTagName + "' occurs " + usCount +
                " times, which is more than once !");
      QKT_RETURN_FAIL;
    }
    hr = spIDOMNodeList->Item(0, spIDOMNodeFound);
    QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
  } else {
    // Only candidates whose parent is this very element count.
    const CATBaseUnknown_var spSelf(spIDOMElement);
    for (unsigned int i = 0; i < length; ++i) {
      CATIDOMNode_var spIDOMCandidate;
      hr = spIDOMNodeList->Item(i, spIDOMCandidate);
      QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
      QKT_CHECK_VAR(spIDOMCandidate);
      CATIDOMNode_var spIDOMParent;
      hr = spIDOMCandidate->GetParentNode(spIDOMParent);
      QKT_CHECK_HR(hr, "spIDOMCandidate->GetParentNode");
      QKT_CHECK_VAR(spIDOMParent);
      // Both sides are compared as base objects, because the parent comes as a node and the
      // element as an element interface.
      if (CATBaseUnknown_var(spIDOMParent) != spSelf) continue;
      // The loop does not stop at the first hit; it runs on so that a second direct child is
      // noticed and refused.
      if (!!spIDOMNodeFound) {
        QKT_TRACE("QKTXmlUtil::GetSingleChildElement (only direct children) -> usTagName:'" + usTagName +
                  "' occurs more than once !");
        QKT_RETURN_FAIL;
      }
      spIDOMNodeFound = spIDOMCandidate;
    }
    if (!spIDOMNodeFound) QKT_RETURN_FAIL;
  }
  CATIDOMElement_var spIDOMElementFound(spIDOMNodeFound);
  QKT_CHECK_VAR(spIDOMElementFound);
  *pspIDOMElementOnChildNode = spIDOMElementFound;
  QKT_RETURN_OK;
}

// Gives the value of the type attribute, or "GenericString" when the element has none. The default
// covers only a missing attribute: one that is present but empty comes back as an empty string.
HRESULT QKTXmlUtil::GetNodeAttributeDataType(const CATIDOMElement_var& spIDOMElement, CATUnicodeString* pusDataType) {
  QKTDebugUtil debug("QKTXmlUtil::GetNodeAttributeDataType", 0);
  QKT_CHECK_VAR(spIDOMElement);
  QKT_ASSERT(pusDataType != NULL);
  CATBoolean bHasType = FALSE;
  HRESULT hr = spIDOMElement->HasAttribute("type", bHasType);
  QKT_CHECK_HR(hr, "spIDOMElement->HasAttribute");
  if (!bHasType) {
    *pusDataType = "GenericString";
    QKT_RETURN_OK;
  }
  hr = spIDOMElement->GetAttribute("type", *pusDataType);
  QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute");
  QKT_RETURN_OK;
}

// Tells whether the attribute is there and, if a string is passed, its value too. Pass NULL when
// the presence alone matters. If the attribute is missing, the call still succeeds, the flag is 0
// and the value string keeps its old content, so look at the flag before the string.
HRESULT QKTXmlUtil::XmlNodeHasAttribute(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usXmlAttrName,
                                        unsigned char* pbHasAttribute, CATUnicodeString* pusXmlAttrValue) {
  QKTDebugUtil debug("QKTXmlUtil::XmlNodeHasAttribute", 0);
  QKT_CHECK_VAR(spIDOMElement);
  QKT_ASSERT(usXmlAttrName != "");
  QKT_ASSERT(pbHasAttribute != NULL);
  CATBoolean bHasAttribute = FALSE;
  HRESULT hr = spIDOMElement->HasAttribute(usXmlAttrName, bHasAttribute);
  QKT_CHECK_HR(hr, "spIDOMElement->HasAttribute");
  *pbHasAttribute = bHasAttribute ? 1 : 0;
  if (bHasAttribute && pusXmlAttrValue != NULL) {
    hr = spIDOMElement->GetAttribute(usXmlAttrName, *pusXmlAttrValue);
    QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute");
  }
  QKT_RETURN_OK;
}

// Collects the text of all elements with the tag, at any depth below the given one, after emptying
// the list. Elements without text add no entry, so the list may be shorter than the number of
// elements: texts "x", empty and "y" give two entries. The text of each comes from GetCharData, so
// it does not include that of nested elements.
HRESULT QKTXmlUtil::GetRecurringElementCharData(const CATIDOMElement_var& spIDOMElement,
                                                const CATUnicodeString& usTagName,
                                                CATListValCATUnicodeString* pCharDataList) {
  QKTDebugUtil debug("QKTXmlUtil::GetRecurringElementCharData", 0);
  QKT_ASSERT(pCharDataList != NULL);
  QKT_ASSERT(usTagName != "");
  QKT_CHECK_VAR(spIDOMElement);
  pCharDataList->RemoveAll();
  CATIDOMNodeList_var spIDOMNodeList;
  HRESULT hr = spIDOMElement->GetElementsByTagName(usTagName, spIDOMNodeList);
  QKT_CHECK_HR(hr, "spIDOMElement->GetElementsByTagName");
  hr = ForEachListNode(spIDOMNodeList, [&](const CATIDOMNode_var& spIDOMNode, bool&) -> HRESULT {
    QKT_CHECK_VAR(spIDOMNode);
    CATUnicodeString usCharData;
    QKT_CHECK_HR(GetCharData(spIDOMNode, &usCharData), "QKTXmlUtil::GetCharData");
    if (usCharData != "") pCharDataList->Append(usCharData);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  QKT_RETURN_OK;
}

// Gives the text of the element with the tag, searched at any depth. None at all is a success with
// an empty string, so the result does not tell a missing element from an empty one; more than one
// is a failure. The output is emptied first and does not keep an earlier value in either case.
HRESULT QKTXmlUtil::GetElementCharData(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& usTagName,
                                       CATUnicodeString* pusCharData) {
  QKTDebugUtil debug("QKTXmlUtil::GetElementCharData", 0);
  QKT_ASSERT(pusCharData != NULL);
  QKT_CHECK_VAR(spIDOMElement);
  *pusCharData = "";
  CATIDOMNodeList_var spIDOMNodeList;
  HRESULT hr = spIDOMElement->GetElementsByTagName(usTagName, spIDOMNodeList);
  QKT_CHECK_HR(hr, "spIDOMElement->GetElementsByTagName");
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int length = 0;
  hr = spIDOMNodeList->GetLength(length);
  QKT_CHECK_HR(hr, "spIDOMNodeList->GetLength");
  if (length == 0) QKT_RETURN_OK;
  if (length > 1) {
    // The report only prints; the plain failure below is the answer.
    (void)OutputParsingError(spIDOMElement, "More than one element of this type found");
    QKT_RETURN_FAIL;
  }
  CATIDOMNode_var spIDOMNode;
  hr = spIDOMNodeList->Item(0, spIDOMNode);
  QKT_CHECK_HR(hr, "spIDOMNodeList->Item");
  QKT_CHECK_VAR(spIDOMNode);
  hr = GetCharData(spIDOMNode, pusCharData);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetCharData");
  QKT_RETURN_OK;
}

// Finds the direct child with the tag "a" whose name attribute equals usAttrName. Exactly one must
// match: none and several are both traced and returned as a plain failure, with the output left
// alone.
HRESULT QKTXmlUtil::GetSingleAttributeElement(const CATIDOMElement_var& spIDOMElement,
                                              const CATUnicodeString& usAttrName,
                                              CATIDOMElement_var* pspIDOMElementOnAttribute) {
  QKTDebugUtil debug("QKTXmlUtil::GetSingleAttributeElement", 0);
  QKT_CHECK_VAR(spIDOMElement);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(pspIDOMElementOnAttribute != NULL);
  CATListValCATBaseUnknown_var Elements;
  HRESULT hr = GetElements(spIDOMElement, "a", "name", usAttrName, &Elements);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  if (Elements.Size() != 1) {
    QKT_TRACE(Elements.Size() == 0 ? "WARNING: QKTXmlUtil::GetElements returned no attribute"
                                   : "WARNING: QKTXmlUtil::GetElements returned more than one attribute");
    QKT_TRACE("         with name " + usAttrName);
    QKT_RETURN_FAIL;
  }
  CATIDOMElement_var spIDOMElementOnAttribute(Elements[1]);
  QKT_CHECK_VAR(spIDOMElementOnAttribute);
  *pspIDOMElementOnAttribute = spIDOMElementOnAttribute;
  QKT_RETURN_OK;
}

// Replaces the data of the first text or CDATA child, or appends a new text node when
// GetCharacterChildNode finds none. Other children stay as they are, including further text nodes,
// so an element with the text "x", a child element and the text "y" keeps its "y". An existing
// CDATA node is reused and not turned into a text node.
HRESULT QKTXmlUtil::SetCharDataToXmlNode(const CATUnicodeString& usCharData, CATIDOMElement_var* pspIDOMElement) {
  QKTDebugUtil debug("QKTXmlUtil::SetCharDataToXmlNode", 0);
  QKT_ASSERT(pspIDOMElement != NULL);
  CATIDOMElement_var& spIDOMElement = *pspIDOMElement;
  QKT_CHECK_VAR(spIDOMElement);
  CATIDOMCharacterData_var spIDOMCharacterData;
  if (SUCCEEDED(GetCharacterChildNode(spIDOMElement, &spIDOMCharacterData))) {
    HRESULT hr = spIDOMCharacterData->SetData(usCharData);
    QKT_CHECK_HR(hr, "spIDOMCharacterData->SetData");
    QKT_RETURN_OK;
  }
  CATIDOMDocument_var spIDOMDocument;
  // A DOM node belongs to the document that created it and cannot be appended in another, so the
  // text node has to come from the element's own document.
  HRESULT hr = spIDOMElement->GetOwnerDocument(spIDOMDocument);
  QKT_CHECK_HR(hr, "spIDOMElement->GetOwnerDocument");
  QKT_CHECK_VAR(spIDOMDocument);
  CATIDOMText_var spIDOMText;
  hr = spIDOMDocument->CreateTextNode(usCharData, spIDOMText);
  QKT_CHECK_HR(hr, "spIDOMDocument->CreateTextNode");
  QKT_CHECK_VAR(spIDOMText);
  hr = spIDOMElement->AppendChild(spIDOMText);
  QKT_CHECK_HR(hr, "spIDOMElement->AppendChild");
  QKT_RETURN_OK;
}

// Creates an element with optional text as the last child of the parent and hands it back. The
// output pointer must be null on entry. An empty usCharData makes an element without a text node,
// not one with an empty text node.
HRESULT QKTXmlUtil::CreateChildNode(const CATUnicodeString& usTagName, const CATUnicodeString& usCharData,
                                    CATIDOMElement_var* pspIDOMElementOnParent,
                                    CATIDOMElement_var* pspIDOMElementOnChild) {
  QKTDebugUtil debug("QKTXmlUtil::CreateChildNode", 0);
  QKT_ASSERT(pspIDOMElementOnParent != NULL);
  QKT_ASSERT(pspIDOMElementOnChild != NULL);
  QKT_CHECK_VAR(*pspIDOMElementOnParent);
  QKT_ASSERT(*pspIDOMElementOnChild == NULL_var);
  CATIDOMDocument_var spIDOMDocument;
  HRESULT hr = (*pspIDOMElementOnParent)->GetOwnerDocument(spIDOMDocument);
  QKT_CHECK_HR(hr, "spIDOMElementOnParent->GetOwnerDocument");
  QKT_CHECK_VAR(spIDOMDocument);
  CATIDOMElement_var spIDOMElementOnNewChild;
  hr = spIDOMDocument->CreateElement(usTagName, spIDOMElementOnNewChild);
  QKT_CHECK_HR(hr, "spIDOMDocument->CreateElement");
  QKT_CHECK_VAR(spIDOMElementOnNewChild);
  if (usCharData != "") {
    // The text is set while the new element is still detached, so a failure here leaves the parent
    // unchanged.
    hr = SetCharDataToXmlNode(usCharData, &spIDOMElementOnNewChild);
    QKT_CHECK_HR(hr, "QKTXmlUtil::SetCharDataToXmlNode");
  }
  hr = (*pspIDOMElementOnParent)->AppendChild(spIDOMElementOnNewChild);
  QKT_CHECK_HR(hr, "spIDOMElementOnParent->AppendChild");
  *pspIDOMElementOnChild = spIDOMElementOnNewChild;
  QKT_RETURN_OK;
}

// Appends a "v" element holding the value after the parent's existing children; the position
// argument has no influence. The checks on the parent are left to CreateChildNode, and the new
// element is not handed back.
HRESULT QKTXmlUtil::AppendNewValueNode(const CATUnicodeString& usValue, int /*iPosition*/,
                                       CATIDOMElement_var* pspIDOMElementOnParent) {
  QKTDebugUtil debug("QKTXmlUtil::AppendNewValueNode", 0);
  CATIDOMElement_var spIDOMElementOnValue;
  HRESULT hr = CreateChildNode("v", usValue, pspIDOMElementOnParent, &spIDOMElementOnValue);
  QKT_CHECK_HR(hr, "QKTXmlUtil::CreateChildNode");
  QKT_RETURN_OK;
}

// Appends a "v" element that carries the name as an attribute and the value as its text. It does
// this with one direct DOM call where AppendNewValueNode goes through CreateChildNode, so the
// parent has to be checked here. The position argument has no influence.
HRESULT QKTXmlUtil::AppendNewNameValueNode(const CATUnicodeString& usName, const CATUnicodeString& usValue,
                                           int /*iPosition*/, CATIDOMElement_var* pspIDOMElementOnParent) {
  QKTDebugUtil debug("QKTXmlUtil::AppendNewNameValueNode", 0);
  QKT_ASSERT(pspIDOMElementOnParent != NULL);
  QKT_CHECK_VAR(*pspIDOMElementOnParent);
  // Made in place: no component for the entry, its attribute or its text.
  QKT_CHECK_HR(CATDOMAppendTextElement(*pspIDOMElementOnParent, "v", "name", usName, usValue), "CATDOMAppendTextElement");
  QKT_RETURN_OK;
}
