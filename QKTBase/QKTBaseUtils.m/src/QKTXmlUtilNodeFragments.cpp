// Node fragments of the requests (see QKTXmlUtil.h).
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

// The element of one string attribute of the node; nothing when its value is empty.
HRESULT AddStringAttributeToXml(const CATUnicodeString& usAttrName, const QKTINodeAttributes_var& spINodeAttributesOnRefObject,
                                CATUnicodeString* pusXmlRequest) {
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_CHECK_VAR(spINodeAttributesOnRefObject);
  CATUnicodeString usValue;
  const HRESULT hr = spINodeAttributesOnRefObject->GetStringAttributeValue(usAttrName, &usValue, 0, 1);
  // A node without the attribute, or with an empty one, leaves the element out: the request
  // simply does not carry it, and a failed read that left no value is no failure.
  if (usValue.IsNull()) return S_OK;
  QKT_CHECK_HR(hr, "spINodeAttributesOnRefObject->GetStringAttributeValue");
  QKTXmlWriter(*pusXmlRequest).AttrElement(usAttrName, usValue);
  return S_OK;
}

}  // namespace

HRESULT QKTXmlUtil::AddKeyAttributeToXml(const CATUnicodeString& usAttrName,
                                         const QKTINodeAttributes_var& spINodeAttributes,
                                         CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddKeyAttributeToXml", 0);
  QKT_CHECK_HR(AddStringAttributeToXml(usAttrName, spINodeAttributes, pusXmlRequest), "AddStringAttributeToXml");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddObjectClassToXml(const CATUnicodeString& usAttrName,
                                        const QKTINodeAttributes_var& spINodeAttributes,
                                        CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddObjectClassToXml", 0);
  QKT_CHECK_HR(AddStringAttributeToXml(usAttrName, spINodeAttributes, pusXmlRequest), "AddStringAttributeToXml");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddNodeTypeToXml(const QKTINodeAttributes_var& spINodeAttributesOnNode,
                                     CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddNodeTypeToXml", 0);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKTIPdmObjNode_var spIPdmObjNode(spINodeAttributesOnNode);
  if (!!spIPdmObjNode) {
    QKTXmlWriter(*pusXmlRequest).AttrElement("NodeType", "OBJECT");
    QKT_RETURN_OK;
  }
  QKTIPdmRelNode_var spIPdmRelNode(spINodeAttributesOnNode);
  QKT_CHECK_VAR(spIPdmRelNode);
  CATUnicodeString usLeftKey, usRightKey;
  QKT_CHECK_HR(spIPdmRelNode->GetObjectKeys(&usLeftKey, &usRightKey), "spIPdmRelNode->GetObjectKeys");
  QKTXmlWriter(*pusXmlRequest)
      .AttrElement("Left", usLeftKey)
      .AttrElement("Right", usRightKey)
      .AttrElement("NodeType", "RELATION");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddLeftRelationClassAttrToXml(const QKTIPdmRelNode_var& spIPdmRelNode,
                                                  CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddLeftRelationClassAttrToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_CHECK_VAR(spIPdmRelNode);
  CATUnicodeString usValue, usName;
  QKT_CHECK_HR(spIPdmRelNode->GetLeftRelationClassAttr(&usValue, &usName), "spIPdmRelNode->GetLeftRelationClassAttr");
  if (!usValue.IsNull()) QKTXmlWriter(*pusXmlRequest).AttrElement(usName, usValue);
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddLeftRelationshipAttrToXml(const QKTIPdmRelNode_var& spIPdmRelNode,
                                                 CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddLeftRelationshipAttrToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_CHECK_VAR(spIPdmRelNode);
  CATUnicodeString usValue, usName;
  QKT_CHECK_HR(spIPdmRelNode->GetLeftRelationshipAttr(&usValue, &usName), "spIPdmRelNode->GetLeftRelationshipAttr");
  if (!usValue.IsNull()) QKTXmlWriter(*pusXmlRequest).AttrElement(usName, usValue);
  QKT_RETURN_OK;
}
