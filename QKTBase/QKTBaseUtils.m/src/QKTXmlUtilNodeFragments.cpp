// Node fragments of the requests (see QKTXmlUtil.h).
#include "CATListOfCATUnicodeString.h"
#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

// The element of one string attribute of the node; nothing when its value is empty.
HRESULT AddStringAttributeToXml(const CATUnicodeString& usAttrName, const QKTINodeAttributes_var& spINodeAttributesOnRefObject,
                                CATUnicodeString* pusXmlRequest) {
  // The pointer is asserted before the node is read, because the value is written straight into
  // the caller's string.
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_CHECK_VAR(spINodeAttributesOnRefObject);
  CATUnicodeString usValue;
  const HRESULT hr = spINodeAttributesOnRefObject->GetStringAttributeValue(usAttrName, &usValue, 0, 1);
  // A node without the attribute, or with an empty one, leaves the element out: the request
  // simply does not carry it, and a failed read that left no value is no failure.
  if (usValue.IsNull()) return S_OK;
  // This point is reached only with a value in hand. A failure code here therefore means that the
  // read reported an error although it left a value, and that does count as a failure.
  QKT_CHECK_HR(hr, "spINodeAttributesOnRefObject->GetStringAttributeValue");
  QKTXmlWriter(*pusXmlRequest).AttrElement(usAttrName, usValue);
  return S_OK;
}

}  // namespace

// The attribute name serves both to look up the value and to name the element. A node with an
// empty key adds no element and still returns success, so a caller that depends on the key cannot
// tell from the result whether it was written.
HRESULT QKTXmlUtil::AddKeyAttributeToXml(const CATUnicodeString& usAttrName,
                                         const QKTINodeAttributes_var& spINodeAttributes,
                                         CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddKeyAttributeToXml", 0);
  QKT_CHECK_HR(AddStringAttributeToXml(usAttrName, spINodeAttributes, pusXmlRequest), "AddStringAttributeToXml");
  QKT_RETURN_OK;
}

// This takes the same path as the key method and works for whatever string attribute it is given.
// AddGenericObjectAttributesToXml relies on that to write the left relation class and relationship
// attributes too. The overload with a QKTDialogObjContainer takes its value from the dialog data
// and does not test for an empty one.
HRESULT QKTXmlUtil::AddObjectClassToXml(const CATUnicodeString& usAttrName,
                                        const QKTINodeAttributes_var& spINodeAttributes,
                                        CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddObjectClassToXml", 0);
  QKT_CHECK_HR(AddStringAttributeToXml(usAttrName, spINodeAttributes, pusXmlRequest), "AddStringAttributeToXml");
  QKT_RETURN_OK;
}

// The kind of node is found by asking for its interfaces, first object and then relation, and not
// by reading an attribute. A node that supports both would be written as an object.
HRESULT QKTXmlUtil::AddNodeTypeToXml(const QKTINodeAttributes_var& spINodeAttributesOnNode,
                                     CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddNodeTypeToXml", 0);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKTIPdmObjNode_var spIPdmObjNode(spINodeAttributesOnNode);
  if (!!spIPdmObjNode) {
    // An object needs no more than its type, so the method ends here and the Left and Right
    // elements are written for relations alone.
    QKTXmlWriter(*pusXmlRequest).AttrElement("NodeType", "OBJECT");
    QKT_RETURN_OK;
  }
  QKTIPdmRelNode_var spIPdmRelNode(spINodeAttributesOnNode);
  // A node that is not an object has to be a relation. Anything else stops here, before an element
  // has been added.
  QKT_CHECK_VAR(spIPdmRelNode);
  CATUnicodeString usLeftKey, usRightKey;
  // Both keys are fetched before the first element is written, so a failed read leaves the request
  // as it was. With the keys "K1" and "K2" the request gains Left with K1, Right with K2 and then
  // NodeType with RELATION.
  QKT_CHECK_HR(spIPdmRelNode->GetObjectKeys(&usLeftKey, &usRightKey), "spIPdmRelNode->GetObjectKeys");
  QKTXmlWriter(*pusXmlRequest)
      .AttrElement("Left", usLeftKey)
      .AttrElement("Right", usRightKey)
      .AttrElement("NodeType", "RELATION");
  QKT_RETURN_OK;
}

// The relation node supplies the attribute name along with the value, so the caller needs no
// schema lookup for it. The getter hands back the value first and the name second, while
// AttrElement takes the name first; keep the two orders apart when editing.
HRESULT QKTXmlUtil::AddLeftRelationClassAttrToXml(const QKTIPdmRelNode_var& spIPdmRelNode,
                                                  CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddLeftRelationClassAttrToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_CHECK_VAR(spIPdmRelNode);
  CATUnicodeString usValue, usName;
  QKT_CHECK_HR(spIPdmRelNode->GetLeftRelationClassAttr(&usValue, &usName), "spIPdmRelNode->GetLeftRelationClassAttr");
  // As with the string attributes of a node, a null value leaves the element out and the method
  // still succeeds.
  if (!usValue.IsNull()) QKTXmlWriter(*pusXmlRequest).AttrElement(usName, usValue);
  QKT_RETURN_OK;
}

// Works like AddLeftRelationClassAttrToXml, but for the relationship attribute. The two are
// separate so that a request can carry either element without the other.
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

HRESULT QKTXmlUtil::AddFileNameToXml(const QKTINodeAttributes_var& spINodeAttributesOnNode,
                                     CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddFileNameToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  // The CATIA file name of a PDM file node is its "QktInfo" entry "CatiaFileName".
  QKTIPdmNode_var spIPdmNode(spINodeAttributesOnNode);
  // The file name lookup works on QKTIPdmNode, so the node must support that interface as well as
  // QKTINodeAttributes.
  QKT_CHECK_VAR(spIPdmNode);
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName), "QKTFileUtil::GetFileName");
  // The element name is fixed here and does not come from the schema. The name found is passed on
  // without a test for null, unlike the optional attributes above.
  QKTXmlWriter(*pusXmlRequest).AttrElement("QktUploadFileName", usFileName);
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddQktInfoToXml(const QKTINodeAttributes_var& spINodeAttributesOnQktNode,
                                    CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddQktInfoToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_CHECK_VAR(spINodeAttributesOnQktNode);
  QKTNameValueListAttr* pNameValueListAttr = NULL;
  // The call hands out a pointer to the list attribute. It is only read here and not released.
  QKT_CHECK_HR(spINodeAttributesOnQktNode->GetNameValueListAttributePtr("QktInfo", &pNameValueListAttr),
               "spINodeAttributesOnQktNode->GetNameValueListAttributePtr");
  QKT_CHECK_VAR(pNameValueListAttr);
  CATUnicodeString usName;
  QKT_CHECK_HR(pNameValueListAttr->GetName(&usName), "pNameValueListAttr->GetName");
  // Names and values are read together, entry by entry: one pass over the list, and an entry
  // name that occurs twice keeps each entry's own value.
  CATListValCATUnicodeString Names, Values;
  QKT_CHECK_HR(pNameValueListAttr->GetNamesAndValues(&Names, &Values), "pNameValueListAttr->GetNames");
  // The loop below runs to the size of Names but also indexes Values, so lists of different length
  // would pair entries wrongly or read past the end.
  QKT_ASSERT(Names.Size() == Values.Size());
  QKTXmlWriter xml(*pusXmlRequest);
  // The name comes from the attribute itself. Each entry then becomes a v element with the entry
  // name as its XML attribute and the value as its text; an empty list gives an element without
  // entries.
  xml.Start("a", {{"name", usName}, {"type", "GenericNameValueList"}});
  for (int i = 1; i <= Names.Size(); ++i) xml.Element("v", {{"name", Names[i]}}, Values[i]);
  xml.End("a");
  QKT_RETURN_OK;
}

// The caller passes the names of the relation and relationship attributes, while the container
// supplies the values for them.
HRESULT QKTXmlUtil::AddRelationObjectToXml(const CATUnicodeString& usRelationAttr,
                                           const CATUnicodeString& usRelationshipAttr,
                                           const QKTDialogObjContainer& DialogObjectContainer,
                                           CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddRelationObjectToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKTXmlWriter xml(*pusXmlRequest);
  xml.Start("r");
  CATUnicodeString usRelationClass, usRelationship, usExpectedObjectClass, usAdditionalInfo;
  QKT_CHECK_HR(DialogObjectContainer.GetExpandRelationInformation(&usRelationClass, &usRelationship,
                                                                  &usExpectedObjectClass, &usAdditionalInfo),
               "DialogObjectContainer.GetExpandRelationInformation");
  // The first two element names vary with what the caller passes, the last two are fixed. All four
  // go inside the r element opened above, so End must come last.
  xml.AttrElement(usRelationAttr, usRelationClass)
      .AttrElement(usRelationshipAttr, usRelationship)
      .AttrElement("ExpectedObjectClass", usExpectedObjectClass)
      .AttrElement("AdditionalInfo", usAdditionalInfo)
      .End("r");
  QKT_RETURN_OK;
}
