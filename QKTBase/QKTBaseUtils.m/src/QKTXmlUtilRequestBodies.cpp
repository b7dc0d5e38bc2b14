// Request bodies of the PDM functions (see QKTXmlUtil.h).
#include <string>
#include <utility>

#include "CATListOfCATBaseUnknown.h"
#include "CATIProduct.h"
#include "CATMathTransformation.h"
#include "QKTCatiaProperties.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTMessageUtil.h"
#include "QKTPartToFileInfo.h"
#include "QKTPartToFileUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

// Gives the request text room for iMore further bytes. A request of many objects then grows
// in one step once the size of its first object is known, instead of being copied into ever
// larger buffers, whose copies and fresh memory cost more per object the larger it gets.
void MakeRoom(CATUnicodeString* ioText, size_t iMore) {
  // This is a reference into ioText, not a copy, so it must not be read once ioText has been
  // assigned at the end.
  const std::string& text = ioText->StdString();
  // Spare room that suffices is left alone. With a capacity of 1000, a size of 400 and 500 more
  // bytes wanted, the 600 free bytes are enough and nothing is copied.
  if (text.capacity() - text.size() >= iMore) return;
  std::string grown;
  // Reserving before the assignment makes the copy go straight into the large buffer; the other
  // way round the text would be copied twice.
  grown.reserve(text.size() + iMore);
  grown = text;  // fits: keeps the room
  *ioText = CATUnicodeString(std::move(grown));
}

// The room for iCount - 1 further objects like the first, which took iFirstBytes, with a
// quarter more for objects that are larger than the first.
size_t RoomForMore(int iCount, size_t iFirstBytes) {
  // For 11 objects and a first one of 400 bytes this gives 10 * (400 + 100) = 5000. The test for
  // more than one also keeps a count of 0 from turning -1 into a huge unsigned size.
  return iCount > 1 ? static_cast<size_t>(iCount - 1) * (iFirstBytes + iFirstBytes / 4) : 0;
}

// The shapes a request body can take; functions with the same shape share a value. Empty is a
// known function that sends no body, while None marks a name that is not in the table, and the two
// must stay apart because None is refused.
enum class Body {
  Query,
  Count,
  Execute,
  Expand,
  CustomExpand,
  CheckIn,
  CheckOut,
  Download,
  Upload,
  UploadAndRegister,
  CreateItem,
  ContextCreateItem,
  Delete,
  MetaDataOfObject,
  MetaDataOfObjects,
  SetSessionConfig,
  UpdateItem,
  FilteredModels,
  Empty,
  None
};

// Compares the name with the table entries in turn and takes the first match. The comparison is
// exact, so "checkout" does not find "checkOut". A new function needs an entry here, and a case in
// CreateRequestXml if its shape is new.
Body BodyOf(const CATUnicodeString& usFunctionName) {
  static const struct {
    const char* name;
    Body body;
  } kBodies[] = {
      {"query", Body::Query},
      {"count", Body::Count},
      {"execute", Body::Execute},
      {"expand", Body::Expand},
      {"multiExpand", Body::Expand},
      {"customExpand", Body::CustomExpand},
      {"checkIn", Body::CheckIn},
      {"checkOut", Body::CheckOut},
      {"checkOut2", Body::CheckOut},
      {"download", Body::Download},
      {"upload", Body::Upload},
      {"uploadAndRegister", Body::UploadAndRegister},
      {"createItem", Body::CreateItem},
      {"createItemDP", Body::CreateItem},
      {"contextCreateItem", Body::ContextCreateItem},
      {"delete", Body::Delete},
      {"getMetaDataOfObject", Body::MetaDataOfObject},
      {"getMetaDataOfObjects", Body::MetaDataOfObjects},
      {"setQktSessionConfig", Body::SetSessionConfig},
      {"updateItem", Body::UpdateItem},
      {"getFilteredModelsForPartSet", Body::FilteredModels},
      {"getQktSessionInformation", Body::Empty},
      {"updatePdmFileData", Body::Empty},
      {"createNewMinorObjects", Body::Empty},
      {"createRelation", Body::Empty},
  };
  for (const auto& entry : kBodies)
    if (usFunctionName == entry.name) return entry.body;
  // Reached when no entry matched; CreateRequestXml turns this into a failure.
  return Body::None;
}

}  // namespace

// Each body below appends to the request between head and tail. A schema name that a body needs
// and the schema leaves empty ends the request: as a plain failure where the server would only
// miss an element, as a failed precondition where the request cannot mean anything without it.
#define QKT_NEEDS_NAME(usName) \
  do {                         \
    if ((usName).IsNull()) QKT_RETURN_FAIL; \
  } while (0)

// Forwards with a null product, so that the CATIA properties of a new item come from the
// container.
HRESULT QKTXmlUtil::CreateRequestXml(const CATUnicodeString& usFunctionName,
                                     const QKTINodeAttributes_var& spINodeAttributes,
                                     const QKTDialogObjContainer& DialogObjectContainer,
                                     CATUnicodeString* pusXmlRequest) {
  return CreateRequestXml(usFunctionName, spINodeAttributes, DialogObjectContainer, pusXmlRequest, CATIProduct_var());
}

// Finds the body shape for the function name, reads the attribute names from the schema, then
// writes head, body and tail in that order. A failure after the head has been written returns at
// once and leaves an unfinished text in pusXmlRequest, so the text may be used only when the
// result is a success.
HRESULT QKTXmlUtil::CreateRequestXml(const CATUnicodeString& usFunctionName,
                                     const QKTINodeAttributes_var& spINodeAttributes,
                                     const QKTDialogObjContainer& DialogObjectContainer,
                                     CATUnicodeString* pusXmlRequest, const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTXmlUtil::CreateRequestXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_ASSERT(usFunctionName != "");
  // The name is resolved before anything is appended, so an unknown function leaves the caller's
  // text as it was.
  const Body body = BodyOf(usFunctionName);
  if (body == Body::None) {
    // Callers name only functions of the table; another name is a fault of the caller and must
    // not reach the server as a request.
    const std::string condition = "usFunctionName is a request function (\"" + usFunctionName.StdString() + "\")";
    return QKTReturnAssertionFailed(condition.c_str(), __LINE__, __FILE__);
  }
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  // The four names are read once, without a check here, because the bodies need different ones. A
  // schema without relation names can still serve a download, for instance.
  const CATUnicodeString usKA = pSchema->GetKeyAttr();
  const CATUnicodeString usCA = pSchema->GetClassAttr();
  const CATUnicodeString usRA = pSchema->GetRelationAttr();
  const CATUnicodeString usSA = pSchema->GetRelationshipAttr();

  // A count is sent under the function name "query"; what tells the two apart is the onlyCount
  // attribute on the object element below.
  QKT_CHECK_HR(OpenXmlRequest(body == Body::Count ? CATUnicodeString("query") : usFunctionName, pusXmlRequest, ""),
               "QKTXmlUtil::OpenXmlRequest");
  // This writer and the Add... helpers append to the same text, so the order of the calls is the
  // order of the elements. A helper called between Start and End puts its output inside that
  // element.
  QKTXmlWriter xml(*pusXmlRequest);
  const QKTINodeAttributes_var& spNode = spINodeAttributes;

  switch (body) {
    case Body::Query:
    case Body::Count:
    case Body::SetSessionConfig: {
      QKT_ASSERT(usCA != "");
      if (body == Body::Count)
        xml.Start("o", {{"onlyCount", "true"}});
      else
        xml.Start("o");
      // The session configuration has a fixed class name, whereas a query or count takes its class
      // from the container.
      if (body == Body::SetSessionConfig)
        xml.AttrElement(usCA, "QKTCatPrd");
      else
        QKT_CHECK_HR(AddObjectClassToXml(usCA, DialogObjectContainer, pusXmlRequest), "AddObjectClassToXml");
      QKT_CHECK_HR(DialogObjectContainer.ToXml(pusXmlRequest, 1), "DialogObjectContainer.ToXml");
      xml.End("o");
      break;
    }
    case Body::Execute:
    case Body::Download:
    case Body::Upload:
    case Body::Expand:
    case Body::CheckIn:
    case Body::CheckOut:
    case Body::Delete: {
      QKT_NEEDS_NAME(usKA);
      QKT_NEEDS_NAME(usCA);
      // Of the functions that share this branch, expand alone writes a relation object, so the
      // others must not fail over missing relation names.
      if (body == Body::Expand) {
        QKT_NEEDS_NAME(usRA);
        QKT_NEEDS_NAME(usSA);
      }
      // Key and class come first for all seven shapes, then whatever the particular one adds.
      // Download and execute add nothing, so their object consists of key and class.
      xml.Start("o");
      QKT_CHECK_HR(AddKeyAttributeToXml(usKA, spNode, pusXmlRequest), "AddKeyAttributeToXml");
      QKT_CHECK_HR(AddObjectClassToXml(usCA, spNode, pusXmlRequest), "AddObjectClassToXml");
      if (body == Body::Upload) QKT_CHECK_HR(AddFileNameToXml(spNode, pusXmlRequest), "AddFileNameToXml");
      if (body == Body::Expand)
        QKT_CHECK_HR(AddRelationObjectToXml(usRA, usSA, DialogObjectContainer, pusXmlRequest),
                     "AddRelationObjectToXml");
      if (body == Body::CheckOut) QKT_CHECK_HR(AddQktInfoToXml(spNode, pusXmlRequest), "AddQktInfoToXml");
      // Both shapes carry the container's values; for a check-out they follow the QKT info written
      // just before.
      if (body == Body::CheckIn || body == Body::CheckOut)
        QKT_CHECK_HR(DialogObjectContainer.ToXml(pusXmlRequest, 0), "DialogObjectContainer.ToXml");
      if (body == Body::Delete) QKT_CHECK_HR(AddNodeTypeToXml(spNode, pusXmlRequest), "AddNodeTypeToXml");
      xml.End("o");
      break;
    }
    case Body::CustomExpand: {
      QKT_ASSERT(usKA != "");
      QKT_ASSERT(usCA != "");
      xml.Start("o");
      QKT_CHECK_HR(AddKeyAttributeToXml(usKA, spNode, pusXmlRequest), "AddKeyAttributeToXml");
      QKT_CHECK_HR(AddObjectClassToXml(usCA, spNode, pusXmlRequest), "AddObjectClassToXml");
      xml.End("o");
      // Written after the object has been closed, so the tree stands beside the object within the
      // function element and not inside it.
      QKT_CHECK_HR(AddCustomExpandPdmTreeToXml(DialogObjectContainer, pusXmlRequest), "AddCustomExpandPdmTreeToXml");
      break;
    }
    case Body::UploadAndRegister: {
      QKT_NEEDS_NAME(usCA);
      xml.Start("o");
      // The class comes from the container, not from the node: this branch does not use spNode at
      // all.
      QKT_CHECK_HR(AddObjectClassToXml(usCA, DialogObjectContainer, pusXmlRequest), "AddObjectClassToXml");
      CATListValCATUnicodeString AttributeNames;
      QKT_CHECK_HR(DialogObjectContainer.GetAttributeNamesList(&AttributeNames),
                   "DialogObjectContainer.GetAttributeNamesList");
      // A container without attribute names is valid here; its values are then left out rather
      // than written as an empty block.
      if (AttributeNames.Size() > 0)
        QKT_CHECK_HR(DialogObjectContainer.ToXml(pusXmlRequest, 1), "DialogObjectContainer.ToXml");
      CATListValQKTCatiaProperties PropertySets;
      QKT_CHECK_HR(DialogObjectContainer.GetCatiaPropertiesList(&PropertySets),
                   "DialogObjectContainer.GetCatiaPropertiesList");
      // Properties are written for exactly one set. With none or with several the request goes out
      // without them, unlike the item creation below, which takes the first of several. CATIA
      // lists count from 1, so [1] is the first set.
      if (PropertySets.Size() == 1) QKT_CHECK_HR(PropertySets[1].ToXml(pusXmlRequest), "CatiaProperties.ToXml");
      xml.End("o");
      break;
    }
    case Body::CreateItem:
    case Body::ContextCreateItem: {
      // The key name is needed for the parent alone, so a plain createItem works with a schema
      // that has no key attribute.
      if (body == Body::ContextCreateItem) QKT_NEEDS_NAME(usKA);
      QKT_NEEDS_NAME(usCA);
      xml.Start("o");
      // The node describes the parent and the container the new item. The separate element keeps
      // the parent's key and class from being read as those of the item, whose own class follows
      // after it.
      if (body == Body::ContextCreateItem) {
        xml.Start("parentObject");
        QKT_CHECK_HR(AddKeyAttributeToXml(usKA, spNode, pusXmlRequest), "AddKeyAttributeToXml");
        QKT_CHECK_HR(AddObjectClassToXml(usCA, spNode, pusXmlRequest), "AddObjectClassToXml");
        xml.End("parentObject");
      }
      QKT_CHECK_HR(AddObjectClassToXml(usCA, DialogObjectContainer, pusXmlRequest), "AddObjectClassToXml");
      QKT_CHECK_HR(DialogObjectContainer.ToXml(pusXmlRequest, 1), "DialogObjectContainer.ToXml");
      // A product's own properties; without one the properties of the container's first set.
      if (spIProduct != NULL_var) {
        // A property that cannot be read fails the request with the product named: the item
        // would otherwise be created without it.
        if (FAILED(CatiaPropertiesToXml(spIProduct, pusXmlRequest, "")))
          QKT_RETURN_ERROR(QKTMessageUtil::CreateItemWithProductError(spIProduct->GetPartNumber()));
        // The object is closed and the branch left here, so that the container's property sets are
        // not written on top of those of the product.
        xml.End("o");
        break;
      }
      CATListValQKTCatiaProperties PropertySets;
      QKT_CHECK_HR(DialogObjectContainer.GetCatiaPropertiesList(&PropertySets),
                   "DialogObjectContainer.GetCatiaPropertiesList");
      // No set at all is a valid case: the item is then requested with the container's values and
      // no CATIA properties.
      if (PropertySets.Size() > 0) {
        // Several sets are not an error. The extra ones are dropped, and this is mentioned in the
        // debug output when that is switched on.
        if (PropertySets.Size() > 1 && QKTDebugUtil::GetDebugStatus()) {
          CATUnicodeString usCount;
          usCount.BuildFromNum(PropertySets.Size());
          QKTDebugUtil::OutputString("QKTXmlUtil::CreateRequestXml -> CatiaPropertiesList.Size() == " + usCount +
                                     " -> only taking first object in list !");
        }
        QKT_CHECK_HR(PropertySets[1].ToXml(pusXmlRequest), "CatiaProperties.ToXml");
      }
      xml.End("o");
      break;
    }
    case Body::MetaDataOfObject: {
      QKT_NEEDS_NAME(usKA);
      QKT_NEEDS_NAME(usCA);
      QKT_CHECK_HR(AddMetaDataObjectToXml(spNode, usKA, usCA, pusXmlRequest), "AddMetaDataObjectToXml");
      break;
    }
    case Body::MetaDataOfObjects: {
      CATListValCATBaseUnknown_var Nodes, RelationNodes;
      QKT_CHECK_HR(DialogObjectContainer.GetQktNodeList(&Nodes), "DialogObjectContainer.GetQktNodeList");
      QKT_CHECK_HR(DialogObjectContainer.GetQktRelationNodeList(&RelationNodes),
                   "DialogObjectContainer.GetQktRelationNodeList");
      // The nodes with their class under CA, then the relation nodes with theirs under RA; a
      // list that is not empty needs both names.
      auto AddEntries = [&](const CATListValCATBaseUnknown_var& Entries,
                            const CATUnicodeString& usClassName) -> HRESULT {
        // The names are checked only when there is something to write, so a schema without a
        // relation attribute does not stop a request that holds no relation nodes.
        if (Entries.Size() > 0) {
          QKT_NEEDS_NAME(usKA);
          QKT_NEEDS_NAME(usClassName);
        }
        for (int i = 1; i <= Entries.Size(); ++i) {
          // The list holds plain base objects. Assigning one to this handle asks it for the
          // interface and gives a null handle if it has none, in which case the whole request
          // fails instead of skipping the entry.
          QKTINodeAttributes_var spINodeAttributesOnEntry(Entries[i]);
          QKT_CHECK_VAR(spINodeAttributesOnEntry);
          QKT_CHECK_HR(AddMetaDataObjectToXml(spINodeAttributesOnEntry, usKA, usClassName, pusXmlRequest),
                       "AddMetaDataObjectToXml");
        }
        return S_OK;
      };
      // The checking macros inside the lambda return from the lambda alone. Its result therefore
      // has to be carried out by hand, or the method would go on and close a request that lacks
      // objects.
      HRESULT hrEntries = AddEntries(Nodes, usCA);
      if (SUCCEEDED(hrEntries)) hrEntries = AddEntries(RelationNodes, usRA);
      if (FAILED(hrEntries)) return hrEntries;
      break;
    }
    case Body::UpdateItem: {
      QKT_ASSERT(usKA != "");
      QKT_ASSERT(usCA != "");
      QKT_CHECK_VAR(spNode);
      // The node's own element carries its node type (and a relation's ends): the inner XML
      // holds only what the node does not write itself.
      CATUnicodeString usExtra;
      // Both stay empty for a node that is not a relation node, and are handed on in that state to
      // the generic attributes below.
      CATUnicodeString usLeftRelationClassAttr, usLeftRelationshipAttr;
      QKTIPdmRelNode_var spIPdmRelNode(spNode);
      // Whether the node supports the relation interface decides two things: the extra elements
      // here, and further down which of the two ToXml methods writes the node.
      if (!!spIPdmRelNode) {
        QKT_CHECK_HR(AddLeftRelationClassAttrToXml(spIPdmRelNode, &usExtra), "AddLeftRelationClassAttrToXml");
        QKT_CHECK_HR(AddLeftRelationshipAttrToXml(spIPdmRelNode, &usExtra), "AddLeftRelationshipAttrToXml");
        // Of the two outputs of each getter the second is kept; the first goes into a variable
        // that is not read.
        CATUnicodeString usIgnored;
        QKT_CHECK_HR(spIPdmRelNode->GetLeftRelationClassAttr(&usIgnored, &usLeftRelationClassAttr),
                     "spIPdmRelNode->GetLeftRelationClassAttr");
        QKT_CHECK_HR(spIPdmRelNode->GetLeftRelationshipAttr(&usIgnored, &usLeftRelationshipAttr),
                     "spIPdmRelNode->GetLeftRelationshipAttr");
      }
      QKT_CHECK_HR(AddGenericObjectAttributesToXml(DialogObjectContainer, spNode, usKA, usCA, usLeftRelationClassAttr,
                                                   usLeftRelationshipAttr, &usExtra),
                   "AddGenericObjectAttributesToXml");
      // The container's values come last in the inner XML, after the relation parts and the
      // generic attributes. All of it must be complete before the node is written, since the node
      // receives it as one argument.
      QKT_CHECK_HR(DialogObjectContainer.ToXml(&usExtra, 1), "DialogObjectContainer.ToXml");
      if (!!spIPdmRelNode) {
        QKT_CHECK_HR(spIPdmRelNode->ToXml(pusXmlRequest, usExtra, "", 1), "spIPdmRelNode->ToXml");
      } else {
        QKTIPdmObjNode_var spIPdmObjNode(spNode);
        // A node that is neither a relation node nor an object node cannot write itself, so the
        // request ends here.
        QKT_CHECK_VAR(spIPdmObjNode);
        QKT_CHECK_HR(spIPdmObjNode->ToXml(pusXmlRequest, usExtra, "", 1), "spIPdmObjNode->ToXml");
      }
      break;
    }
    case Body::FilteredModels: {
      // The parts of the container grouped by the PDM tree along which their CATIA files are
      // found; the fragment escapes the tree names itself.
      CATListValCATBaseUnknown_var PartNodes;
      QKT_CHECK_HR(DialogObjectContainer.GetQktNodeList(&PartNodes), "DialogObjectContainer.GetQktNodeList");
      QKTPartToFileInfo PartToFileInfo;
      QKT_CHECK_HR(QKTPartToFileUtil::GetPartToFileInfo(PartNodes, &PartToFileInfo),
                   "QKTPartToFileUtil::GetPartToFileInfo");
      // The fragment is built in a string of its own, so a failure while building it adds nothing
      // to the request text.
      CATUnicodeString usPartToFileXml;
      QKT_CHECK_HR(PartToFileInfo.ToXmlString(&usPartToFileXml), "PartToFileInfo.ToXmlString");
      xml.Fragment(usPartToFileXml);
      break;
    }
    // An empty body leaves the function element without children. None has already been refused
    // above and is listed so that the switch names all values.
    case Body::Empty:
    case Body::None:
      break;
  }
  // The successful branches meet here, so none of them may close the request itself.
  QKT_CHECK_HR(CloseXmlRequest(pusXmlRequest), "QKTXmlUtil::CloseXmlRequest");
  QKT_RETURN_OK;
}

// Writes one complete object element for one node. The caller picks the class attribute name,
// which lets the same code serve object nodes and relation nodes.
HRESULT QKTXmlUtil::AddMetaDataObjectToXml(const QKTINodeAttributes_var& spINodeAttributes,
                                           const CATUnicodeString& usKeyAttr, const CATUnicodeString& usClassAttr,
                                           CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddMetaDataObjectToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKTXmlWriter xml(*pusXmlRequest);
  xml.Start("o");
  QKT_CHECK_HR(AddKeyAttributeToXml(usKeyAttr, spINodeAttributes, pusXmlRequest), "AddKeyAttributeToXml");
  QKT_CHECK_HR(AddObjectClassToXml(usClassAttr, spINodeAttributes, pusXmlRequest), "AddObjectClassToXml");
  QKTIPdmRelNode_var spIPdmRelNode(spINodeAttributes);
  // A node without the relation interface is an ordinary case and not an error; it simply gets no
  // left-relation elements.
  if (!!spIPdmRelNode) {
    QKT_CHECK_HR(AddLeftRelationClassAttrToXml(spIPdmRelNode, pusXmlRequest), "AddLeftRelationClassAttrToXml");
    QKT_CHECK_HR(AddLeftRelationshipAttrToXml(spIPdmRelNode, pusXmlRequest), "AddLeftRelationshipAttrToXml");
  }
  QKT_CHECK_HR(AddQktInfoToXml(spINodeAttributes, pusXmlRequest), "AddQktInfoToXml");
  xml.End("o");
  QKT_RETURN_OK;
}

// Writes the part that identifies a node and neither opens nor closes the object element. The
// caller does that, so it can add properties or a matrix to the same object afterwards.
HRESULT QKTXmlUtil::AddKeyClassAndLeftRelationToXml(const QKTINodeAttributes_var& spINodeAttributes,
                                                    const CATUnicodeString& usKeyAttr,
                                                    const CATUnicodeString& usClassAttr,
                                                    CATUnicodeString* pusXmlRequest) {
  QKT_CHECK_HR(AddKeyAttributeToXml(usKeyAttr, spINodeAttributes, pusXmlRequest), "AddKeyAttributeToXml");
  QKT_CHECK_HR(AddObjectClassToXml(usClassAttr, spINodeAttributes, pusXmlRequest), "AddObjectClassToXml");
  QKTIPdmRelNode_var spIPdmRelNode(spINodeAttributes);
  if (!!spIPdmRelNode) {
    QKT_CHECK_HR(AddLeftRelationClassAttrToXml(spIPdmRelNode, pusXmlRequest), "AddLeftRelationClassAttrToXml");
    QKT_CHECK_HR(AddLeftRelationshipAttrToXml(spIPdmRelNode, pusXmlRequest), "AddLeftRelationshipAttrToXml");
  }
  return S_OK;
}

// Puts three groups into one function element: the changed properties, the nodes with their
// placements, and the multi-quantity relations. Empty lists are valid and contribute no objects.
// As in CreateRequestXml, a failure leaves the text unfinished.
HRESULT QKTXmlUtil::CreateUpdateRequestXml(const CATUnicodeString& usFunctionName,
                                           const CATListValQKTChangedCatiaPropertiesInfo& ChangedProperties,
                                           const QKTDialogObjContainer& DialogObjectContainer,
                                           CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::CreateUpdateRequestXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_ASSERT(usFunctionName != "");
  QKT_CHECK_HR(OpenXmlRequest(usFunctionName, pusXmlRequest, ""), "QKTXmlUtil::OpenXmlRequest");
  CATUnicodeString usKA, usCA;
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKA), "QKTSchemaUtil::GetKeyAttr");
  QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&usCA), "QKTSchemaUtil::GetClassAttr");
  QKT_NEEDS_NAME(usKA);
  QKT_NEEDS_NAME(usCA);
  QKTXmlWriter xml(*pusXmlRequest);

  // The changed CATIA properties of each product-structure node.
  for (int i = 1; i <= ChangedProperties.Size(); ++i) {
    // The size before the object is noted so that its full length, tags included, is known after
    // the first turn. If the text grows from 200 to 600 bytes, the object took 400.
    const size_t before = pusXmlRequest->StdString().size();
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(ChangedProperties[i].GetPdmProdStrucNode(&spIPdmNode), "ChangedProperties[i].GetPdmProdStrucNode");
    QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
    QKT_CHECK_VAR(spINodeAttributes);
    xml.Start("o");
    QKT_CHECK_HR(AddKeyClassAndLeftRelationToXml(spINodeAttributes, usKA, usCA, pusXmlRequest),
                 "AddKeyClassAndLeftRelationToXml");
    CATListValCATUnicodeString Names, Values;
    QKT_CHECK_HR(ChangedProperties[i].GetChangedCatiaProperties(&Names, &Values),
                 "ChangedProperties[i].GetChangedCatiaProperties");
    // The two lists are read with the same index, so a difference in length would pair names with
    // the wrong values or run past the end of one list.
    QKT_ASSERT(Names.Size() == Values.Size());
    // Created anew in each turn; a shared one would carry the properties of earlier nodes into
    // later objects.
    QKTCatiaProperties Properties;
    for (int j = 1; j <= Names.Size(); ++j) Properties.AppendCatiaProperty(Names[j], Values[j]);
    QKT_CHECK_HR(Properties.ToXml(pusXmlRequest), "CatiaProperties.ToXml");
    xml.End("o");
    // Done once, after the first object, because only then is there a size to estimate from. Later
    // objects may turn out larger than planned, as the string can still grow by itself.
    if (i == 1)
      MakeRoom(pusXmlRequest, RoomForMore(ChangedProperties.Size(), pusXmlRequest->StdString().size() - before));
  }

  // The placements of the nodes; written only when every node has its placement.
  CATListValCATBaseUnknown_var Nodes;
  QKT_CHECK_HR(DialogObjectContainer.GetQktNodeList(&Nodes), "DialogObjectContainer.GetQktNodeList");
  CATListValCATMathTransformation Trafos;
  QKT_CHECK_HR(DialogObjectContainer.GetTrafoList(&Trafos), "DialogObjectContainer.GetTrafoList");
  // A transformation belongs to the node with the same index, which holds only when the lists are
  // equally long. With 5 nodes and 4 transformations it is unknown which node lacks one, so all
  // five are written without a matrix.
  const bool bWithPlacements = Trafos.Size() == Nodes.Size();
  // The unit is the same for all nodes, so one set is filled before the loop and written
  // repeatedly.
  QKTCatiaProperties Unit;
  (void)Unit.AppendCatiaProperty("CatiaUnit", "1.0");  // appending to a list always succeeds
  for (int i = 1; i <= Nodes.Size(); ++i) {
    const size_t before = pusXmlRequest->StdString().size();
    QKTINodeAttributes_var spINodeAttributes(Nodes[i]);
    QKT_CHECK_VAR(spINodeAttributes);
    xml.Start("o");
    QKT_CHECK_HR(AddKeyClassAndLeftRelationToXml(spINodeAttributes, usKA, usCA, pusXmlRequest),
                 "AddKeyClassAndLeftRelationToXml");
    if (bWithPlacements) QKT_CHECK_HR(AddCatiaMatrixToXml(Trafos[i], pusXmlRequest), "QKTXmlUtil::AddCatiaMatrixToXml");
    QKT_CHECK_HR(Unit.ToXml(pusXmlRequest), "CatiaProperties.ToXml");
    xml.End("o");
    // The room is estimated again for this loop, since a node with a matrix differs in size from
    // an object with changed properties.
    if (i == 1) MakeRoom(pusXmlRequest, RoomForMore(Nodes.Size(), pusXmlRequest->StdString().size() - before));
  }

  // Comes after the node objects and before the tail, so that its output still lies within the
  // function element.
  QKT_CHECK_HR(AddUpdateMultiQuantityRelationToXml(DialogObjectContainer, pusXmlRequest),
               "QKTXmlUtil::AddUpdateMultiQuantityRelationToXml");
  QKT_CHECK_HR(CloseXmlRequest(pusXmlRequest), "QKTXmlUtil::CloseXmlRequest");
  QKT_RETURN_OK;
}
