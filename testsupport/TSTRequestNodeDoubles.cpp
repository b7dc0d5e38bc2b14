/*
 * Builds test nodes from XML strings and answers the node interfaces from them. Parsing leaves the
 * root element in the node's TSTReqNodeData. The extensions keep no data of their own: they reach
 * that data through GetImpl() and look the attribute up among the element's "a" elements at each
 * call, so a changed element shows at once. Getters that return a pointer create a view that the
 * node's m_Views keeps, so the caller must not delete it. Relation keys are the exception: they
 * are set beside the XML when the node is made.
 */
#include "TSTRequestNodeDoubles.h"

#include "CATListOfCATBaseUnknown.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// The last argument of a DataExtension names the class it extends. QKTIPdmObjNode is thus tied to
// object nodes and QKTIPdmRelNode to relation nodes, while QKTINodeAttributes and QKTIPdmNode have
// an extension on both.
CATImplementClass(TSTReqObjNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTReqRelNode, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(TSTENodeAttributesOnReqObj, DataExtension, CATBaseUnknown, TSTReqObjNode)
CATImplementTIE(QKTINodeAttributes, TSTENodeAttributesOnReqObj)
CATImplementClass(TSTENodeAttributesOnReqRel, DataExtension, CATBaseUnknown, TSTReqRelNode)
CATImplementTIE(QKTINodeAttributes, TSTENodeAttributesOnReqRel)
CATImplementClass(TSTEPdmObjNodeOnReqObj, DataExtension, CATBaseUnknown, TSTReqObjNode)
CATImplementTIE(QKTIPdmObjNode, TSTEPdmObjNodeOnReqObj)
CATImplementClass(TSTEPdmRelNodeOnReqRel, DataExtension, CATBaseUnknown, TSTReqRelNode)
CATImplementTIE(QKTIPdmRelNode, TSTEPdmRelNodeOnReqRel)
CATImplementClass(TSTEPdmNodeOnReqObj, DataExtension, CATBaseUnknown, TSTReqObjNode)
CATImplementTIE(QKTIPdmNode, TSTEPdmNodeOnReqObj)
CATImplementClass(TSTEPdmNodeOnReqRel, DataExtension, CATBaseUnknown, TSTReqRelNode)
CATImplementTIE(QKTIPdmNode, TSTEPdmNodeOnReqRel)

namespace {

template <class Node>
QKTINodeAttributes_var MakeNode(const std::string& iXml) {
  // XML that does not parse still gives a node, but one with a null element: lookups on it then
  // find nothing and ToXml returns E_FAIL.
  Node* pNode = new Node();
  CATUnicodeString usXml(iXml);
  if (FAILED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &pNode->m_spDocument, 0)) ||
      FAILED(pNode->m_spDocument->GetDocumentElement(pNode->m_spElement)))
    pNode->m_spElement = NULL_var;
  // The handle must take its reference before Release gives up the one from new; the other way
  // round the node would be destroyed here.
  QKTINodeAttributes_var spNode(pNode);
  pNode->Release();
  return spNode;
}

// The "a" child of that name, or null.
CATIDOMElement_var Attribute(const TSTReqNodeData& iData, const CATUnicodeString& iusName) {
  CATListValCATBaseUnknown_var Elements;
  if (!iData.m_spElement || FAILED(QKTXmlUtil::GetElements(iData.m_spElement, "a", "name", iusName, &Elements)) ||
      Elements.Size() == 0)
    return NULL_var;
  // These lists count from 1, so this is the first match; later elements with the same name are
  // ignored.
  return CATIDOMElement_var(Elements[1]);
}

// Fails for a missing attribute and leaves *pusValue as it was.
HRESULT ReadString(const TSTReqNodeData& iData, const CATUnicodeString& iusName, CATUnicodeString* pusValue) {
  if (pusValue == NULL) return E_FAIL;
  CATIDOMElement_var spA = Attribute(iData, iusName);
  if (!spA) return E_FAIL;
  return QKTXmlUtil::GetCharData(spA, pusValue);
}

// The node's element as "<tag>" (with the extra start-tag text after a blank), every string
// attribute, the inner XML, the node type, "</tag>".
HRESULT WriteNode(const TSTReqNodeData& iData, const char* iTag, const char* iType, const CATUnicodeString& iusInner,
                  const CATUnicodeString& iusOpeningTagText, CATUnicodeString* pusXml) {
  if (pusXml == NULL || !iData.m_spElement) return E_FAIL;
  QKTXmlWriter xml(*pusXml);
  // With extra text the start tag is put together piece by piece; End(iTag) below closes either
  // form.
  if (iusOpeningTagText.IsNull())
    xml.Start(iTag);
  else
    xml.Markup("<").Markup(iTag).Markup(" ").Fragment(iusOpeningTagText).Markup(">");
  CATListValCATBaseUnknown_var Elements;
  if (FAILED(QKTXmlUtil::GetElements(iData.m_spElement, "a", "", "", &Elements))) return E_FAIL;
  for (int i = 1; i <= Elements.Size(); ++i) {
    CATIDOMElement_var spA(Elements[i]);
    CATUnicodeString usName, usType, usValue;
    spA->GetAttribute("name", usName);
    spA->GetAttribute("type", usType);
    // An element without a type counts as a string, the rule GetAttributeDataType and HandOutView
    // follow too. Lists, objects and other types are left out; a caller that wants them written
    // passes them in iusInner.
    if (!usType.IsNull() && usType != "GenericString") continue;
    // usValue is new in each round, so a failed read cannot write the value of the attribute
    // before it.
    QKTXmlUtil::GetCharData(spA, &usValue);
    xml.AttrElement(usName, usValue);
  }
  xml.Fragment(iusInner).AttrElement("NodeType", iType).End(iTag);
  return S_OK;
}

}  // namespace

QKTINodeAttributes_var TSTMakeObjNode(const std::string& iXml) { return MakeNode<TSTReqObjNode>(iXml); }

QKTINodeAttributes_var TSTMakeRelNode(const std::string& iXml, const std::string& iLeftKey,
                                      const std::string& iRightKey) {
  QKTINodeAttributes_var spNode = MakeNode<TSTReqRelNode>(iXml);
  // The node data is reached through the interface handle, as the keys have no place in
  // QKTINodeAttributes.
  TSTReqNodeData* pData = TSTNodeData(spNode);
  pData->m_usLeftKey = iLeftKey;
  pData->m_usRightKey = iRightKey;
  return spNode;
}

// Impl() leads from an interface handle to the object behind it; the result is null when that
// object is no request node.
TSTReqNodeData* TSTNodeData(const CATBaseUnknown_var& iNode) { return dynamic_cast<TSTReqNodeData*>(iNode.Impl()); }

TSTReqNodeData* TSTReqNodeAttributes::Data() const { return dynamic_cast<TSTReqNodeData*>(GetImpl()); }

HRESULT TSTReqNodeAttributes::GetKey(CATUnicodeString* pusKey) {
  CATUnicodeString usKeyAttr;
  // The schema names the key attribute, so this fails without that name even if the XML holds a
  // key.
  if (FAILED(QKTSchemaUtil::GetKeyAttr(&usKeyAttr))) return E_FAIL;
  return ReadString(*Data(), usKeyAttr, pusKey);
}

HRESULT TSTReqNodeAttributes::AttributeIsDefined(const CATUnicodeString& iusAttrName, unsigned char* pbDefined) {
  // A missing attribute is an answer here (S_OK with 0), not a failure as in the getters.
  if (pbDefined == NULL) return E_FAIL;
  *pbDefined = !!Attribute(*Data(), iusAttrName) ? 1 : 0;
  return S_OK;
}

HRESULT TSTReqNodeAttributes::GetAttributeDataType(const CATUnicodeString& iusAttrName, CATUnicodeString* pusDataType) {
  CATIDOMElement_var spA = Attribute(*Data(), iusAttrName);
  if (!spA || pusDataType == NULL) return E_FAIL;
  CATUnicodeString usType;
  spA->GetAttribute("type", usType);
  *pusDataType = usType.IsNull() ? CATUnicodeString("GenericString") : usType;
  return S_OK;
}

HRESULT TSTReqNodeAttributes::GetStringAttributeValue(const CATUnicodeString& iusAttrName,
                                                      CATUnicodeString* pusAttrValue, unsigned char, unsigned char) {
  // The type is not checked: a list attribute gives its character data here, whereas
  // GetStringAttributePtr refuses it.
  return ReadString(*Data(), iusAttrName, pusAttrValue);
}

HRESULT TSTReqNodeAttributes::SetXmlElement(const CATIDOMElement_var& ispIDOMElement) {
  // The element is replaced before the check, so a null one returns E_FAIL and also leaves the
  // node without an element.
  Data()->m_spElement = ispIDOMElement;
  return !ispIDOMElement ? E_FAIL : S_OK;
}

namespace {

// A view of type View over the "a" child of that name, kept by the node.
template <class View>
HRESULT HandOutView(TSTReqNodeData& ioData, const CATUnicodeString& iusName, const char* iType, View** ppView) {
  // The caller's pointer must be null on entry; one that is already set is refused rather than
  // overwritten.
  if (ppView == NULL || *ppView != NULL) return E_FAIL;
  CATIDOMElement_var spA = Attribute(ioData, iusName);
  if (!spA) return E_FAIL;
  CATUnicodeString usType;
  spA->GetAttribute("type", usType);
  // With no type given, a request for "GenericString" passes and one for "GenericNameValueList"
  // fails.
  if (usType != iType && !(usType.IsNull() && CATUnicodeString(iType) == "GenericString")) return E_FAIL;
  auto pView = std::make_unique<View>(&spA);
  *ppView = pView.get();
  // Moving the owner does not move the view, so the pointer handed out stays good as m_Views
  // grows. Each call adds another view, even for the same attribute.
  ioData.m_Views.push_back(std::move(pView));
  return S_OK;
}

}  // namespace

HRESULT TSTReqNodeAttributes::GetStringAttributePtr(const CATUnicodeString& iusAttrName, QKTStringAttr** ppStringAttr) {
  return HandOutView(*Data(), iusAttrName, "GenericString", ppStringAttr);
}

HRESULT TSTReqNodeAttributes::GetNameValueListAttributePtr(const CATUnicodeString& iusAttrName,
                                                           QKTNameValueListAttr** ppNameValueListAttr) {
  return HandOutView(*Data(), iusAttrName, "GenericNameValueList", ppNameValueListAttr);
}

HRESULT TSTReqNodeAttributes::GetObjectAttributePtr(const CATUnicodeString& iusAttrName, QKTObjectAttr** ppObjectAttr) {
  if (ppObjectAttr == NULL || *ppObjectAttr != NULL) return E_FAIL;
  CATIDOMElement_var spA = Attribute(*Data(), iusAttrName);
  if (!spA) return E_FAIL;
  CATListValCATBaseUnknown_var Objects;
  // Exactly one "o" element is required; none or several fail.
  if (FAILED(QKTXmlUtil::GetElements(spA, "o", "", "", &Objects)) || Objects.Size() != 1) return E_FAIL;
  CATIDOMElement_var spO(Objects[1]);
  // The embedded object is a node of its own over the "o" element.
  TSTReqObjNode* pObject = new TSTReqObjNode();
  // As in MakeNode, the handle holds the node before Release. No element is set on it here: the
  // view gets both the "o" element and the node.
  CATBaseUnknown_var spObject(pObject);
  pObject->Release();
  auto pView = std::make_unique<QKTObjectAttr>(&spO, &spObject);
  // An invalid view is destroyed on return, with *ppObjectAttr still null.
  if (!pView->IsValid()) return E_FAIL;
  *ppObjectAttr = pView.get();
  Data()->m_Views.push_back(std::move(pView));
  return S_OK;
}

HRESULT TSTEPdmObjNodeOnReqObj::ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                                      const CATUnicodeString& iusOpeningTagText, const unsigned char&) {
  return WriteNode(*dynamic_cast<TSTReqNodeData*>(GetImpl()), "o", "OBJECT", iusInnerXml, iusOpeningTagText,
                   pusXmlString);
}

HRESULT TSTEPdmRelNodeOnReqRel::GetObjectKeys(CATUnicodeString* pusLeftObjKey, CATUnicodeString* pusRightObjKey) {
  const TSTReqNodeData& data = *dynamic_cast<TSTReqNodeData*>(GetImpl());
  // Both keys come from TSTMakeRelNode, not from the XML; if either is null, neither output is
  // written.
  if (data.m_usLeftKey.IsNull() || data.m_usRightKey.IsNull()) return E_FAIL;
  *pusLeftObjKey = data.m_usLeftKey;
  *pusRightObjKey = data.m_usRightKey;
  return S_OK;
}

HRESULT TSTEPdmRelNodeOnReqRel::GetLeftRelationClassAttr(CATUnicodeString* pusAttrValue,
                                                         CATUnicodeString* pusAttrName) {
  CATUnicodeString usName;
  if (FAILED(QKTSchemaUtil::GetLeftRelationClassAttribute(&usName))) return E_FAIL;
  // The name is given even when the relation lacks the attribute, since the read below does not
  // affect the result.
  if (pusAttrName != NULL) *pusAttrName = usName;
  // A relation without the attribute has an empty value.
  ReadString(*dynamic_cast<TSTReqNodeData*>(GetImpl()), usName, pusAttrValue);
  return S_OK;
}

HRESULT TSTEPdmRelNodeOnReqRel::GetLeftRelationshipAttr(CATUnicodeString* pusAttrValue,
                                                        CATUnicodeString* pusAttrName) {
  CATUnicodeString usName;
  if (FAILED(QKTSchemaUtil::GetLeftRelationshipAttr(&usName))) return E_FAIL;
  if (pusAttrName != NULL) *pusAttrName = usName;
  // ReadString refuses a null pusAttrValue and its result is dropped, so a caller may ask for the
  // name alone.
  ReadString(*dynamic_cast<TSTReqNodeData*>(GetImpl()), usName, pusAttrValue);
  return S_OK;
}

HRESULT TSTEPdmRelNodeOnReqRel::ToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                                      const CATUnicodeString& iusOpeningTagText, const unsigned char&) {
  return WriteNode(*dynamic_cast<TSTReqNodeData*>(GetImpl()), "r", "RELATION", iusInnerXml, iusOpeningTagText,
                   pusXmlString);
}

HRESULT TSTReqPdmNode::GetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                                      const unsigned char& /*ibReportMissing*/, unsigned char* pbFound,
                                      const unsigned char& ibEmptyCountsAsFound) {
  QKTINodeAttributes_var spAttributes(GetImpl());
  // Must start as NULL, or HandOutView refuses it.
  QKTNameValueListAttr* pList = NULL;
  // A node without a "QktInfo" list fails even when pbFound is given; only a name missing from the
  // list is reported through pbFound.
  if (!spAttributes || FAILED(spAttributes->GetNameValueListAttributePtr("QktInfo", &pList)) || !pList) return E_FAIL;
  unsigned char bDefined = 0;
  CATUnicodeString usValue;
  // An empty value with ibEmptyCountsAsFound 0 is treated like a missing name: with pbFound the
  // caller gets S_OK, 0 and an empty string, without it E_FAIL.
  if (SUCCEEDED(pList->NvValueIsDefined(usAttrName, &bDefined)) && bDefined &&
      SUCCEEDED(pList->GetNvValue(usAttrName, &usValue)) && (usValue != "" || ibEmptyCountsAsFound)) {
    *pusAttrValue = usValue;
    if (pbFound) *pbFound = 1;
    return S_OK;
  }
  if (!pbFound) return E_FAIL;
  *pbFound = 0;
  *pusAttrValue = "";
  return S_OK;
}
