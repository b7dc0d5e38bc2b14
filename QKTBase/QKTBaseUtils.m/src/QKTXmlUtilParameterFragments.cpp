// Parameter-container fragments of the requests (see QKTXmlUtil.h).
#include "CATListOfCATUnicodeString.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTDialogObjContainer.h"
#include "QKTEmbObjInfo.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmRelNode.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTPdmTree.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// Writes the request fragments whose content comes from a dialog container: a class, a custom
// expand tree, attributes of embedded objects, the sides of a relation and multi-quantity
// relations. The methods first fetch their data from the container and then write it to the
// caller's string. Where a node is involved, they call the node-based methods for its key and
// class. Those write to the same string while an outer element is still open, so the order of the
// calls decides the nesting.
HRESULT QKTXmlUtil::AddObjectClassToXml(const CATUnicodeString& usClassAttr,
                                        const QKTDialogObjContainer& DialogObjectContainer,
                                        CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddObjectClassToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  CATUnicodeString usClass;
  QKT_CHECK_HR(DialogObjectContainer.GetClass(&usClass), "DialogObjectContainer.GetClass");
  // The class is passed on as the container returned it, without the test for an empty value that
  // the node-based overload makes.
  QKTXmlWriter(*pusXmlRequest).AttrElement(usClassAttr, usClass);
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddCustomExpandPdmTreeToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                                CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddCustomExpandPdmTreeToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKTPdmTree* pCustomExpandPdmTree = NULL;
  QKT_CHECK_HR(DialogObjectContainer.GetCustomExpandPdmTreePtr(&pCustomExpandPdmTree),
               "DialogObjectContainer.GetCustomExpandPdmTreePtr");
  // A custom expand without a tree cannot be asked for.
  QKT_ASSERT(pCustomExpandPdmTree != NULL);
  CATUnicodeString usTreeXml;
  QKT_CHECK_HR(pCustomExpandPdmTree->ToXmlString(&usTreeXml), "pCustomExpandPdmTree->ToXmlString");
  // The tree has already turned itself into XML, so it goes in as a fragment and not as the text
  // of an element.
  QKTXmlWriter(*pusXmlRequest).Fragment(usTreeXml);
  QKT_RETURN_OK;
}

// Works in two passes: the first collects which embedded attributes are wanted, the second writes
// one block for each object attribute that holds some. If the container lists Name and Phone under
// Owner and Code under Site, the result is an Owner block with two attributes and a Site block
// with one. The container only tells which attributes to write; their values are read from the
// embedded objects of the reference node.
HRESULT QKTXmlUtil::AddGenericObjectAttributesToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                                    const QKTINodeAttributes_var& spINodeAttributesOnRefObject,
                                                    CATUnicodeString usKeyAttribute, CATUnicodeString usClassAttribute,
                                                    CATUnicodeString usLeftRelationClassAttribute,
                                                    CATUnicodeString usLeftRelationshipAttribute,
                                                    CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddGenericObjectAttributesToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  // The key and class names are required, because they are written for each embedded object. The
  // two left relation names may be null.
  QKT_ASSERT(usKeyAttribute != "");
  QKT_ASSERT(usClassAttribute != "");
  QKT_CHECK_VAR(spINodeAttributesOnRefObject);
  CATListValCATUnicodeString AttributeNamesList;
  QKT_CHECK_HR(DialogObjectContainer.GetAttributeNamesList(&AttributeNamesList),
               "DialogObjectContainer.GetAttributeNameList");
  CATListPtrQKTAttributeValuesContainer AttributeValuesList;
  QKT_CHECK_HR(DialogObjectContainer.GetAttributeValuesList(&AttributeValuesList),
               "DialogObjectContainer.GetAttributeValuesList");
  // The names list serves only this check that both lists match in length. The loop below works
  // from the values list alone.
  QKT_ASSERT(AttributeNamesList.Size() == AttributeValuesList.Size());

  // Group the embedded attributes by the object attribute that holds them.
  QKTEmbObjInfoList EmbObjInfoList;
  for (int j = 1; j <= AttributeValuesList.Size(); ++j) {
    const QKTAttributeValuesContainer* pAttributeValuesContainer = AttributeValuesList[j];
    QKT_ASSERT(pAttributeValuesContainer != NULL);
    // Entries that do not hold a single attribute value are passed over and take no part in the
    // grouping.
    if (!pAttributeValuesContainer->IsSingleAttributeValue()) continue;
    CATUnicodeString usEmbObjAttr, usEmbAttr;
    QKT_CHECK_HR(pAttributeValuesContainer->GetEmbeddedInformation(&usEmbObjAttr, &usEmbAttr),
                 "pAttributeValuesContainer->GetEmbeddedInformation");
    // Without the name of a holding object attribute the entry is not embedded, so there is no
    // group to put it in.
    if (usEmbObjAttr.IsNull()) continue;
    QKT_CHECK_HR(EmbObjInfoList.AddInfo(usEmbObjAttr, usEmbAttr), "EmbObjInfoList.AddInfo");
  }
  CATListValQKTEmbObjInfo Infos;
  QKT_CHECK_HR(EmbObjInfoList.GetInfoList(&Infos), "EmbObjInfoList.GetInfoList");

  QKTXmlWriter xml(*pusXmlRequest);
  for (int i = 1; i <= Infos.Size(); ++i) {
    const CATUnicodeString usObjAttr = Infos[i].GetEmbObjName();
    unsigned char bDefined = 0;
    QKT_CHECK_HR(spINodeAttributesOnRefObject->AttributeIsDefined(usObjAttr, &bDefined),
                 "spINodeAttributesOnRefObject->AttributeIsDefined");
    // An attribute that the reference object does not define is skipped as a whole group, before
    // anything is written for it, so no empty block appears.
    if (!bDefined) continue;
    CATUnicodeString usDataType;
    // A type that cannot be read stays empty and the entry is skipped like any other type.
    (void)spINodeAttributesOnRefObject->GetAttributeDataType(usObjAttr, &usDataType);
    if (usDataType != "GenericObject") continue;

    // Both elements stay open while the calls below add to the same string through writers of
    // their own. That is what places the key, class and attribute elements inside the o element.
    xml.Start("a", {{"name", usObjAttr}, {"type", "GenericObject"}}).Start("o");
    QKTObjectAttr* pObjectAttr = NULL;
    QKT_CHECK_HR(spINodeAttributesOnRefObject->GetObjectAttributePtr(usObjAttr, &pObjectAttr),
                 "spINodeAttributesOnRefObject->GetObjectAttributePtr");
    QKT_CHECK_VAR(pObjectAttr);
    // The embedded object is asked for QKTINodeAttributes, so that the same node methods can write
    // its key and class as for any other node.
    QKTINodeAttributes_var spINodeAttributesOnEmbeddedObject(pObjectAttr->GetObject());
    QKT_CHECK_VAR(spINodeAttributesOnEmbeddedObject);
    QKT_CHECK_HR(AddKeyAttributeToXml(usKeyAttribute, spINodeAttributesOnEmbeddedObject, pusXmlRequest),
                 "AddKeyAttributeToXml");
    QKT_CHECK_HR(AddObjectClassToXml(usClassAttribute, spINodeAttributesOnEmbeddedObject, pusXmlRequest),
                 "AddObjectClassToXml");
    // The relation class name alone switches both elements on. If it is null, the relationship
    // name is ignored even when it is set. A name that is set but has no value on the embedded
    // object still adds no element.
    if (!usLeftRelationClassAttribute.IsNull()) {
      QKT_CHECK_HR(AddObjectClassToXml(usLeftRelationClassAttribute, spINodeAttributesOnEmbeddedObject, pusXmlRequest),
                   "AddObjectClassToXml");
      QKT_CHECK_HR(AddObjectClassToXml(usLeftRelationshipAttribute, spINodeAttributesOnEmbeddedObject, pusXmlRequest),
                   "AddObjectClassToXml");
    }
    const CATListValCATUnicodeString EmbAttrs = Infos[i].GetEmbObjAttrList();
    for (int k = 1; k <= EmbAttrs.Size(); ++k) {
      QKTStringAttr* pStringAttr = NULL;
      // An embedded object without that attribute contributes nothing for it.
      if (FAILED(spINodeAttributesOnEmbeddedObject->GetStringAttributePtr(EmbAttrs[k], &pStringAttr)) ||
          pStringAttr == NULL)
        continue;
      CATUnicodeString usAttrXml;
      // The attribute writes its own XML, name and type included, into a separate string that is
      // then inserted unchanged.
      QKT_CHECK_HR(pStringAttr->WriteXmlToString(&usAttrXml, 0), "pStringAttr->WriteXmlToString");
      xml.Fragment(usAttrXml);
    }
    // Closes in the reverse order of opening, once for each group that passed the checks above.
    xml.End("o").End("a");
  }
  QKT_RETURN_OK;
}

namespace {

// The four (schema name, value) pairs of a relation's sides, as the container hands them back.
struct RelationSides {
  // The index ties a name to its value, and it also sets the order in which the pairs are written.
  CATUnicodeString usNames[4];
  CATUnicodeString usValues[4];
};

// Shared by the two relation methods below, so both produce the same four-element layout. Values
// are not tested for null here.
void AppendRelationSides(const RelationSides& Sides, CATUnicodeString* pusXmlRequest) {
  QKTXmlWriter xml(*pusXmlRequest);
  for (int i = 0; i < 4; ++i) xml.AttrElement(Sides.usNames[i], Sides.usValues[i]);
}

}  // namespace

HRESULT QKTXmlUtil::AddCreateRelationInfoToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                               CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddCreateRelationInfoToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  RelationSides Sides;
  // The getter takes name and value addresses in turn, pair by pair. Swapping two of them would
  // still compile, since all are string pointers, but would write a value as an element name.
  QKT_CHECK_HR(DialogObjectContainer.GetCreateRelationInfo(&Sides.usNames[0], &Sides.usValues[0], &Sides.usNames[1],
                                                           &Sides.usValues[1], &Sides.usNames[2], &Sides.usValues[2],
                                                           &Sides.usNames[3], &Sides.usValues[3]),
               "DialogObjectContainer.GetCreateRelationInfo");
  AppendRelationSides(Sides, pusXmlRequest);
  QKT_RETURN_OK;
}

// Differs from AddCreateRelationInfoToXml only in the getter that fills the pairs. They are
// fetched in full before any is written, so a failed getter adds nothing to the request.
HRESULT QKTXmlUtil::AddRelatePartToFileInfoToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                                 CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddRelatePartToFileInfoToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  RelationSides Sides;
  QKT_CHECK_HR(DialogObjectContainer.GetRelatePartToFileInfo(&Sides.usNames[0], &Sides.usValues[0], &Sides.usNames[1],
                                                             &Sides.usValues[1], &Sides.usNames[2], &Sides.usValues[2],
                                                             &Sides.usNames[3], &Sides.usValues[3]),
               "DialogObjectContainer.GetRelatePartToFileInfo");
  AppendRelationSides(Sides, pusXmlRequest);
  QKT_RETURN_OK;
}

// Writes one o element for each relation in the container's list. An empty list adds nothing and
// counts as success.
HRESULT QKTXmlUtil::AddUpdateMultiQuantityRelationToXml(const QKTDialogObjContainer& DialogObjectContainer,
                                                        CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddUpdateMultiQuantityRelationToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  CATListValQKTPartToPartRelInstanceInfo MultiQtyRelInfo;
  QKT_CHECK_HR(DialogObjectContainer.GetMultiQuantityRelationInfo(&MultiQtyRelInfo),
               "DialogObjectContainer.GetMultiQuantityRelationInfo");
  QKT_TRACE("QKTXmlUtil::AddUpdateMultiQuantityRelationToXml -> printing MultiQtyRelInfo");
  CATUnicodeString usKeyAttr, usClassAttr;
  // The attribute names are the same for all the relations, so they are read once before the loop.
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), "QKTSchemaUtil::GetKeyAttr");
  QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&usClassAttr), "QKTSchemaUtil::GetClassAttr");
  QKTXmlWriter xml(*pusXmlRequest);
  for (int i = 1; i <= MultiQtyRelInfo.Size(); ++i) {
    QKTIPdmRelNode_var spIPdmRelNode;
    QKT_CHECK_HR(MultiQtyRelInfo[i].GetPartToPartPdmRelation(&spIPdmRelNode),
                 "MultiQtyRelInfo[i].GetPartToPartPdmRelation");
    // The relation is needed in two forms: as QKTINodeAttributes for the key and class, and as
    // QKTIPdmRelNode for the left relation attributes.
    QKTINodeAttributes_var spINodeAttributesOnPartToPartRelation(spIPdmRelNode);
    QKT_CHECK_VAR(spINodeAttributesOnPartToPartRelation);
    xml.Start("o");
    QKT_CHECK_HR(AddKeyAttributeToXml(usKeyAttr, spINodeAttributesOnPartToPartRelation, pusXmlRequest),
                 "AddKeyAttributeToXml");
    QKT_CHECK_HR(AddObjectClassToXml(usClassAttr, spINodeAttributesOnPartToPartRelation, pusXmlRequest),
                 "AddObjectClassToXml");
    QKT_CHECK_HR(AddLeftRelationClassAttrToXml(spIPdmRelNode, pusXmlRequest), "AddLeftRelationClassAttrToXml");
    QKT_CHECK_HR(AddLeftRelationshipAttrToXml(spIPdmRelNode, pusXmlRequest), "AddLeftRelationshipAttrToXml");
    // The instance information adds its own XML directly to the request, so the call must stay
    // between Start and End to remain with its relation.
    QKT_CHECK_HR(MultiQtyRelInfo[i].ToXml(pusXmlRequest, 0), "MultiQtyRelInfo[i].ToXml");
    xml.End("o");
  }
  QKT_RETURN_OK;
}
