// The PDM file data of updated documents, new minor objects, and the registration of new
// products and drawings as PDM items.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATDocument.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATILinkableObject.h"
#include "CATIMovable.h"
#include "CATIProduct.h"
#include "CATIVisProperties.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATMathTransformation.h"
#include "CATMsgCatalog.h"
#include "QKTAttributeValuesContainer.h"
#include "QKTCatiaProperties.h"
#include "QKTCommUtil.h"
#include "QKTChangeGate.h"
#include "QKTDebugUtil.h"
#include "QKTDialogElementContainer.h"
#include "QKTDialogObjContainer.h"
#include "QKTDocIdentity.h"
#include "QKTDocUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTINodeAttributes.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPdmMessage.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaAttribute.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTSyncUtil.h"
#include "QKTSynchronizePartManager.h"
#include "QKTTraceUtil.h"
#include "QKTUpdateUtil.h"
#include "QKTWarning.h"
#include "QKTXmlUtil.h"

HRESULT QKTUpdateUtil::UpdatePdmFileData(const CATListValQKTPsnNodeForUpdate& PsnNodeForUpdateList,
                                         const CATUnicodeString& usUpdateMode,
                                         const CATListValCATBaseUnknown_var* pAdditionalPdmNodes) {
  QKTDebugUtil debug("QKTUpdateUtil::UpdatePdmFileData", 0);
  CATListValCATBaseUnknown_var FileNodes, Products, BomPartNodes;
  CATListValCATUnicodeString FileRelations, ProductRelations;
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  for (int i = 1; i <= PsnNodeForUpdateList.Size(); ++i) {
    const QKTPsnNodeForUpdate& Entry = PsnNodeForUpdateList[i];
    CATUnicodeString usIndex;
    usIndex.BuildFromNum(i);
    CATIProduct_var spIProduct;
    if (FAILED(Entry.GetPsnNode(&spIProduct)) || spIProduct == NULL_var) {
      CATError::CATCleanLastError();  // a drawing entry has no product
      QKTIPdmNode_var spIPdmNodeOnFile;
      QKT_CHECK_HR(Entry.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnFile, NULL),
                   "PsnNodeForUpdateList[i].GetCorrespondingCatiaFilePdmNode");
      CATUnicodeString usPath, usFileName;
      QKT_CHECK_HR(Entry.GetDocumentFileInformation(&usPath, &usFileName),
                   "PsnNodeForUpdateList[i].GetDocumentFileInformation");
      QKT_TRACE("QKTUpdateUtil::UpdatePdmFileData -> i " + usIndex + ": processing CATDrawing node / '" + usFileName + "'");
      FileNodes.Append(CATBaseUnknown_var(spIPdmNodeOnFile));
      CATUnicodeString usRelations;
      QKT_CHECK_HR_TRACE(Entry.GetRelationsToBeCreated(&usRelations, NULL), "PsnNodeForUpdateList[i].GetRelationsToBeCreated");
      FileRelations.Append(usRelations);
      continue;
    }
    QKT_TRACE("QKTUpdateUtil::UpdatePdmFileData -> i " + usIndex + ": processing PSN node " + spIProduct->GetPartNumber());
    Products.Append(CATBaseUnknown_var(spIProduct));
    CATUnicodeString usRelations;
    QKT_CHECK_HR_TRACE(Entry.GetRelationsToBeCreated(&usRelations, NULL), "PsnNodeForUpdateList[i].GetRelationsToBeCreated");
    ProductRelations.Append(usRelations);
    if (bBom) {
      QKTILinkToQkt_var spILinkToQkt(spIProduct);
      QKT_CHECK_VAR(spILinkToQkt);
      unsigned char bExists = 0;
      QKTIPdmNode_var spIPdmNodeOnPart;
      const HRESULT hr = spILinkToQkt->ProdStrucPdmNodeExists(&bExists, &spIPdmNodeOnPart, NULL);
      QKT_CHECK_HR_TRACE(hr, "spILinkToQkt->ProdStrucPdmNodeExists");
      if (SUCCEEDED(hr) && bExists && spIPdmNodeOnPart != NULL_var) BomPartNodes.Append(CATBaseUnknown_var(spIPdmNodeOnPart));
    }
  }
  if (pAdditionalPdmNodes) {
    for (int i = 1; i <= pAdditionalPdmNodes->Size(); ++i) {
      QKTIPdmNode_var spIPdmNode((*pAdditionalPdmNodes)[i]);
      QKT_CHECK_VAR(spIPdmNode);
      FileNodes.Append(CATBaseUnknown_var(spIPdmNode));
    }
  }
  // Only the file data asked after the files' upload show the PDM holding the exchange map's
  // files (the caller hands in only entries whose upload the PDM answered): file data sent ahead
  // of the files record nothing, or a failed, cut or killed upload would leave unsent changes
  // recorded as the PDM's files.
  // The placements go out where the model differs from the lines the PDM holds now.
  if (bBom && BomPartNodes.Size() > 0 &&
      (usUpdateMode == "UpdateAfterFileUpload" || usUpdateMode == "UpdateBeforeFileUpload"))
    QKT_CHECK_HR(ReadPlacementsOfLines(BomPartNodes), "QKTUpdateUtil::ReadPlacementsOfLines");
  const unsigned char FileAttributes = usUpdateMode == "UpdateAfterFileUpload" ? QKTPdmGraphUtil::kFileDataOfUpload
                                                                               : QKTPdmGraphUtil::kFileDataDrawingsOnly;
  CATIDOMDocument_var spIDOMDocumentOnResponse;
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(&FileNodes, FileRelations, Products, ProductRelations, FileAttributes,
                                                  0, 0, &spIDOMDocumentOnResponse, usUpdateMode, &BomPartNodes),
               "QKTPdmGraphUtil::UpdatePdmFileData");
  // An answer with an error message did not store what the update sent: the update fails (the
  // PDM's message is already listed for the user).
  if (!!spIDOMDocumentOnResponse) {
    CATListValQKTPdmMessage Messages;
    QKT_CHECK_HR(QKTXmlUtil::GetMessagesFromPdm(spIDOMDocumentOnResponse, &Messages), "QKTXmlUtil::GetMessagesFromPdm");
    for (int m = 1; m <= Messages.Size(); ++m) {
      CATUnicodeString usMessage;
      QKTPdmMessageType Type = QKTPdmMessageType(0);
      (void)Messages[m].GetMessage(&usMessage, &Type);
      if (Type != QKTPdmMessageType(3)) continue;
      QKT_TRACE("QKTUpdateUtil::UpdatePdmFileData -> the PDM refused: " + usMessage);
      QKTError* pRefused = new (std::nothrow) QKTError("QKTUpdateUtil.FileDataRefused_1672", "QKTUserMessages");
      if (!pRefused) return QKTReturnAssertionFailed("pRefused != NULL", __LINE__, __FILE__);
      pRefused->SetCause(QKTMessage::kCauseFileDataRefused);
      QKT_RETURN_ERROR(pRefused);
    }
  }
  return S_OK;
}

namespace {

// What the open read of one action holds, per key of the nodes read: what the PDM said of the
// item (deleted; the node of a newer revision) and whether the file data were read (the graph
// holds them as the PDM answered).
struct ItemRead {
  bool deleted = false;
  QKTIPdmNode_var current;
};
// A line below a part as the PDM answered it: its key and class, its child's key and part
// number, whether the child has a CATIA document, and the entries that place its instances
// (kPlacementEntries, those the PDM gave; none when it gave not the first), and the names of
// the instances of a line of several ("CatiaInstanceNames", {a}{b}...; empty for one of one).
struct LineRead {
  std::string key, cls, child;
  CATUnicodeString childPartNumber, instanceNames;
  bool document = false;
  bool named = false;  // it names its instances: an update of a model made it, not a paste
  CATUnicodeString instanceName;  // the name of the instance of a line of one ("CatiaInstanceName")
  std::vector<std::pair<const char*, CATUnicodeString>> placement;
  std::vector<std::pair<CATUnicodeString, CATUnicodeString>> values;  // its plain values ("quantity" ...)
  CATUnicodeString changedBy;  // who changed it last, where the PDM tells ("QktLastUpdateBy")
};

// What places the instances of a line, the first entry first.
const char* const kPlacementEntries[] = {
    "CatiaMatrix11", "CatiaMatrix12", "CatiaMatrix13", "CatiaMatrix14", "CatiaMatrix21", "CatiaMatrix22",
    "CatiaMatrix23", "CatiaMatrix24", "CatiaMatrix31", "CatiaMatrix32", "CatiaMatrix33", "CatiaMatrix34",
    "CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43", "CatiaMatrix44", "CatiaMatrixIndices",
    "CatiaInstanceNames", "CatiaUnit"};
// The values of the CATIA product an update writes to its item, by the names of the item's
// "QktInfo" entries.
const char* const kCatiaValueNames[] = {"CatiaNomenclature", "CatiaDefinition", "CatiaDescriptionReference"};
// The names of the limits of the CATIA file's bounding box an update writes to its item, as the
// schema gives them; none when it has no box attributes.
std::vector<CATUnicodeString> BoundingBoxLimitNames() {
  std::vector<CATUnicodeString> Names;
  if (FAILED(QKTInfoUtil::GetBoundingBoxLimitNames(&Names))) {
    CATError::CATCleanLastError();  // no schema or no box in it: no box written
    Names.clear();
  }
  Names.erase(std::remove(Names.begin(), Names.end(), CATUnicodeString("")), Names.end());
  return Names;
}

struct ReadOnceState {
  std::unordered_map<std::string, ItemRead> items;
  // By key, of the items the open read asked for: the values of kCatiaValueNames and the
  // bounding box's limits the session held before the answer was merged (those the node had).
  std::unordered_map<std::string, std::vector<std::pair<CATUnicodeString, CATUnicodeString>>> catiaValuesRead;
  std::unordered_set<std::string> files;
  std::unordered_map<std::string, std::vector<LineRead>> lines;  // by the part's key
};

std::unique_ptr<ReadOnceState>& ReadOnceSlot() {
  static std::unique_ptr<ReadOnceState> s_State;
  return s_State;
}

// What the PDM holds of the items of the nodes (null handles and nodes of one key counted
// once), in few requests (QKTPdmGraphUtil::ReadCurrentRevisions): for each node by its position
// from 1, whether the PDM holds its item in no revision and the node of the revision it holds as
// current where that is another. The open read answers the nodes it read already and keeps what
// the others are answered.
HRESULT ReadItemsOnce(const CATListValCATBaseUnknown_var& iNodes, std::vector<ItemRead>* oReads) {
  oReads->assign(static_cast<size_t>(iNodes.Size()) + 1, ItemRead());
  ReadOnceState* pState = ReadOnceSlot().get();
  CATListValCATBaseUnknown_var ToRead;
  std::unordered_map<std::string, int> ToReadByKey;  // the position in ToRead of each key
  for (int i = 1; i <= iNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!spIPdmNode) continue;
    const std::string key = spIPdmNode->GetPdmKey().StdString();
    if (pState) {
      auto found = pState->items.find(key);
      if (found != pState->items.end()) continue;
    }
    if (ToReadByKey.emplace(key, ToRead.Size() + 1).second) ToRead.Append(iNodes[i]);
  }
  // What the session held of the values an update writes, before the answer is merged into the
  // graph: the read's later comparison of them with what the PDM holds now.
  // A box the node lacks was read as none: the PDM held none when the session last read the item,
  // so one it holds now was stored since.
  const std::vector<CATUnicodeString> BoxNames = pState && ToRead.Size() > 0 ? BoundingBoxLimitNames()
                                                                             : std::vector<CATUnicodeString>();
  for (int i = 1; pState && i <= ToRead.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(ToRead[i]);
    auto& Values = pState->catiaValuesRead[spIPdmNode->GetPdmKey().StdString()];
    Values.clear();
    for (const char* pName : kCatiaValueNames) {
      CATUnicodeString usValue;
      unsigned char bFound = 0;
      if (SUCCEEDED(spIPdmNode->GetQktInfoAttr(pName, &usValue, 0, &bFound, 1)) && bFound)
        Values.emplace_back(CATUnicodeString(pName), usValue);
      CATError::CATCleanLastError();  // no entry: nothing of it to compare
    }
    for (const CATUnicodeString& usName : BoxNames) {
      CATUnicodeString usValue;
      unsigned char bFound = 0;
      if (FAILED(spIPdmNode->GetQktInfoAttr(usName, &usValue, 0, &bFound, 1)) || !bFound) usValue = "";
      CATError::CATCleanLastError();  // no entry: no box read
      Values.emplace_back(usName, usValue);
    }
  }
  std::vector<bool> Deleted;
  CATListValCATBaseUnknown_var Current;
  if (ToRead.Size() > 0)
    QKT_CHECK_HR(QKTPdmGraphUtil::ReadCurrentRevisions(ToRead, &Deleted, &Current),
                 "QKTPdmGraphUtil::ReadCurrentRevisions");
  for (int i = 1; i <= iNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!spIPdmNode) continue;
    const std::string key = spIPdmNode->GetPdmKey().StdString();
    ItemRead& Read = (*oReads)[static_cast<size_t>(i)];
    auto read = ToReadByKey.find(key);
    if (read == ToReadByKey.end()) {
      Read = pState->items[key];  // read earlier in the open read
      continue;
    }
    Read.deleted = Deleted[static_cast<size_t>(read->second)];
    Read.current = QKTIPdmNode_var(Current[read->second]);
    if (pState) pState->items[key] = Read;
  }
  return S_OK;
}

// The character data of the element's attribute "a" of that name; "" when it has none.
CATUnicodeString AttributeText(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusName) {
  CATIDOMElement_var spAttribute;
  CATUnicodeString usValue;
  if (iusName == "" || FAILED(QKTXmlUtil::GetSingleAttributeElement(ispElement, iusName, &spAttribute)) ||
      !spAttribute || FAILED(QKTXmlUtil::GetCharData(CATIDOMNode_var(spAttribute), &usValue)))
    usValue = "";
  CATError::CATCleanLastError();  // an element without it: the empty text
  return usValue;
}

// The entry of the element's "QktInfo" list of that name; false when it has none.
bool FindInfoText(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusName, CATUnicodeString* pusValue) {
  CATIDOMElement_var spInfo;
  CATListValCATBaseUnknown_var Entries;
  *pusValue = "";
  const bool bFound = SUCCEEDED(QKTXmlUtil::GetSingleAttributeElement(ispElement, "QktInfo", &spInfo)) && !!spInfo &&
                      SUCCEEDED(QKTXmlUtil::GetElements(spInfo, "v", "name", iusName, &Entries)) && Entries.Size() > 0 &&
                      SUCCEEDED(QKTXmlUtil::GetCharData(CATIDOMNode_var(Entries[1]), pusValue));
  if (!bFound) *pusValue = "";
  CATError::CATCleanLastError();  // no such entry: none
  return bFound;
}

// The entry of the element's "QktInfo" list of that name; "" when it has none.
CATUnicodeString InfoText(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusName) {
  CATUnicodeString usValue;
  (void)FindInfoText(ispElement, iusName, &usValue);
  return usValue;
}

// The elements of the tag anywhere in the answer.
HRESULT ElementsOf(const CATIDOMDocument_var& ispResponse, const char* iTag, std::vector<CATIDOMElement_var>* oElements) {
  oElements->clear();
  CATIDOMNodeList_var spList;
  QKT_CHECK_HR(ispResponse->GetElementsByTagName(iTag, spList), "ispResponse->GetElementsByTagName");
  unsigned int n = 0;
  if (!!spList) QKT_CHECK_HR(spList->GetLength(n), "spList->GetLength");
  for (unsigned int i = 0; i < n; i++) {
    CATIDOMNode_var spNode;
    QKT_CHECK_HR(spList->Item(i, spNode), "spList->Item");
    CATIDOMElement_var spElement(spNode);
    if (!!spElement) oElements->push_back(spElement);
  }
  QKT_RETURN_OK;
}

// What the PDM holds below the parts now: one request of their filtered models (the trees the
// schema gives their classes), read here and not merged into the graph, so that what the session
// knew of the lines stays as its loads left it. For each part by its key, the lines of which it
// is the left end (an empty list for a part without any), added to oLines.
HRESULT ReadLinesBelow(const CATListValCATBaseUnknown_var& iParts,
                       std::unordered_map<std::string, std::vector<LineRead>>* oLines) {
  QKTDialogObjContainer Container;
  QKT_CHECK_HR(Container.SetQktNodeList(iParts), "Container.SetQktNodeList");
  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(spICommunicationServices->GetFilteredModelsForPartSet(iParts, Container, &spResponse),
               "spICommunicationServices->GetFilteredModelsForPartSet");
  QKT_CHECK_VAR(spResponse);
  CATUnicodeString usKeyAttr, usClassAttr, usRelationAttr, usLeftAttr, usRightAttr;
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), "QKTSchemaUtil::GetKeyAttr");
  QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&usClassAttr), "QKTSchemaUtil::GetClassAttr");
  QKT_CHECK_HR(QKTSchemaUtil::GetRelationAttr(&usRelationAttr), "QKTSchemaUtil::GetRelationAttr");
  QKT_CHECK_HR(QKTSchemaUtil::GetLeftRelationshipAttr(&usLeftAttr), "QKTSchemaUtil::GetLeftRelationshipAttr");
  QKT_CHECK_HR(QKTSchemaUtil::GetRightRelationshipAttr(&usRightAttr), "QKTSchemaUtil::GetRightRelationshipAttr");
  for (int i = 1; i <= iParts.Size(); i++) (*oLines)[QKTIPdmNode_var(iParts[i])->GetPdmKey().StdString()];
  // The objects answered: the CATIA documents among them, and the part number of each.
  std::unordered_set<std::string> Documents;
  std::unordered_map<std::string, CATUnicodeString> PartNumbers;
  std::vector<CATIDOMElement_var> Elements;
  QKT_CHECK_HR(ElementsOf(spResponse, "o", &Elements), "ElementsOf");
  for (const CATIDOMElement_var& spElement : Elements) {
    const std::string key = AttributeText(spElement, usKeyAttr).StdString();
    if (key.empty()) continue;
    CATUnicodeString usDocType;
    if (SUCCEEDED(QKTPdmSessionUtil::CatDocTypePdmToCat(AttributeText(spElement, usClassAttr), &usDocType, NULL)))
      Documents.insert(key);
    CATError::CATCleanLastError();  // no CATIA file class: no document
    const CATUnicodeString usPartNumber = InfoText(spElement, "CatiaPartNumber");
    if (usPartNumber != "") PartNumbers[key] = usPartNumber;
  }
  // The relations answered, by their left ends; the items with a CATIA document.
  std::vector<std::pair<std::string, LineRead>> Lines;
  std::unordered_set<std::string> WithDocument;
  QKT_CHECK_HR(ElementsOf(spResponse, "r", &Elements), "ElementsOf");
  for (const CATIDOMElement_var& spElement : Elements) {
    LineRead Line;
    Line.key = AttributeText(spElement, usKeyAttr).StdString();
    Line.cls = AttributeText(spElement, usRelationAttr).StdString();
    if (Line.cls.empty()) Line.cls = AttributeText(spElement, usClassAttr).StdString();
    const std::string left = AttributeText(spElement, usLeftAttr).StdString();
    Line.child = AttributeText(spElement, usRightAttr).StdString();
    if (Line.key.empty() || left.empty() || Line.child.empty()) continue;
    CATUnicodeString usValue;
    if (FindInfoText(spElement, kPlacementEntries[0], &usValue))
      for (const char* pEntry : kPlacementEntries)
        if (FindInfoText(spElement, pEntry, &usValue)) Line.placement.emplace_back(pEntry, usValue);
    Line.named = FindInfoText(spElement, "CatiaInstanceNames", &Line.instanceNames) ||
                 FindInfoText(spElement, "CatiaInstanceName", &Line.instanceName);
    (void)FindInfoText(spElement, "QktLastUpdateBy", &Line.changedBy);  // not told: nobody named
    CATListValCATBaseUnknown_var Values;
    if (FAILED(QKTXmlUtil::GetElements(spElement, "a", "", "", &Values))) Values.RemoveAll();
    CATError::CATCleanLastError();  // no plain values read: none compared
    for (int v = 1; v <= Values.Size(); v++) {
      CATIDOMElement_var spValue(Values[v]);
      CATUnicodeString usName, usText;
      if (!spValue || FAILED(spValue->GetAttribute("name", usName)) || usName == "" || usName == "QktInfo" ||
          FAILED(QKTXmlUtil::GetCharData(CATIDOMNode_var(spValue), &usText))) {
        CATError::CATCleanLastError();  // no plain value
        continue;
      }
      Line.values.emplace_back(usName, usText);
    }
    if (Documents.count(Line.child)) WithDocument.insert(left);
    Lines.emplace_back(left, Line);
  }
  for (auto& [left, Line] : Lines) {
    auto part = oLines->find(left);
    if (part == oLines->end()) continue;  // a line further down the tree
    auto number = PartNumbers.find(Line.child);
    Line.childPartNumber = number != PartNumbers.end() ? number->second : CATUnicodeString(Line.child.c_str());
    Line.document = WithDocument.count(Line.child) > 0;
    part->second.push_back(Line);
  }
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTUpdateUtil::ReadLinesNow(const CATListValCATBaseUnknown_var& iLines, std::vector<LineNow>* oLines) {
  QKTDebugUtil debug("QKTUpdateUtil::ReadLinesNow", 0);
  QKT_ASSERT(oLines != NULL);
  oLines->assign(static_cast<size_t>(iLines.Size()) + 1, LineNow());
  // The left part of each line, each once: one request for all.
  CATListValCATBaseUnknown_var Parts;
  std::unordered_set<std::string> PartKeys;
  std::vector<std::string> LeftOf(static_cast<size_t>(iLines.Size()) + 1);
  for (int i = 1; i <= iLines.Size(); i++) {
    QKTIPdmRelNode_var spIPdmRelNode(iLines[i]);
    QKTIPdmObjNode_var spIPdmObjNodeOnLeft;
    if (!spIPdmRelNode || FAILED(spIPdmRelNode->GetLeftObject(&spIPdmObjNodeOnLeft)) || !spIPdmObjNodeOnLeft) {
      CATError::CATCleanLastError();  // no relation with a left end: nothing read of it
      continue;
    }
    const std::string key = QKTIPdmNode_var(spIPdmObjNodeOnLeft)->GetPdmKey().StdString();
    if (key.empty()) continue;
    LeftOf[static_cast<size_t>(i)] = key;
    if (PartKeys.insert(key).second) Parts.Append(CATBaseUnknown_var(spIPdmObjNodeOnLeft));
  }
  if (Parts.Size() == 0) QKT_RETURN_OK;
  std::unordered_map<std::string, std::vector<LineRead>> Read;
  QKT_CHECK_HR(ReadLinesBelow(Parts, &Read), "ReadLinesBelow");
  for (int i = 1; i <= iLines.Size(); i++) {
    auto part = Read.find(LeftOf[static_cast<size_t>(i)]);
    if (part == Read.end()) continue;
    const std::string key = QKTIPdmNode_var(iLines[i])->GetPdmKey().StdString();
    for (const LineRead& Line : part->second) {
      if (Line.key != key) continue;
      LineNow& Now = (*oLines)[static_cast<size_t>(i)];
      Now.held = true;
      Now.listed = Line.instanceNames != "";
      Now.instanceNames = Now.listed ? Line.instanceNames : Line.instanceName;
      Now.changedBy = Line.changedBy;
      Now.values = Line.values;
      for (const auto& [pEntry, usValue] : Line.placement) Now.placement.emplace_back(pEntry, usValue);
      break;
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdateUtil::ReadPlacementsOfLines(const CATListValCATBaseUnknown_var& iParts) {
  QKTDebugUtil debug("QKTUpdateUtil::ReadPlacementsOfLines", 0);
  if (!QKTPdmSessionUtil::UseBomPartStructure()) QKT_RETURN_OK;
  // Each part of the PDM once (a new one without key passed over), read now: a send before the
  // upload has changed what the PDM holds since an earlier read of the action. The open read
  // keeps what was answered.
  CATListValCATBaseUnknown_var Parts;
  std::unordered_set<std::string> PartKeys;
  for (int i = 1; i <= iParts.Size(); i++) {
    QKTIPdmObjNode_var spIPdmObjNode(iParts[i]);
    if (!spIPdmObjNode) continue;
    const CATUnicodeString usKey = QKTIPdmNode_var(spIPdmObjNode)->GetPdmKey();
    if (usKey == "" || !PartKeys.insert(usKey.StdString()).second) continue;
    Parts.Append(iParts[i]);
  }
  if (Parts.Size() == 0) QKT_RETURN_OK;
  std::unordered_map<std::string, std::vector<LineRead>> Read;
  QKT_CHECK_HR(ReadLinesBelow(Parts, &Read), "ReadLinesBelow");
  if (ReadOnceState* pState = ReadOnceSlot().get())
    for (const auto& [key, Lines] : Read) pState->lines[key] = Lines;
  CATListValCATUnicodeString StructureClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&StructureClasses),
               "QKTPdmSessionUtil::GetPartToPartRelationClassNames");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  for (const auto& [part, Lines] : Read)
    for (const LineRead& Line : Lines) {
      // A line the session's graph holds as a structure relation takes what the PDM gave of its
      // placement; a line without its first entry is left as the session holds it.
      if (Line.placement.empty()) continue;
      const CATUnicodeString usKey(Line.key.c_str());
      QKTIPdmNode_var spIPdmNodeInGraph;
      unsigned char bKnown = 0;
      if (FAILED(spIPdmNodeCont->GetPdmNodeByKey(usKey, &spIPdmNodeInGraph, &bKnown))) bKnown = 0;
      CATError::CATCleanLastError();  // not in the graph: a line the session does not know
      if (!bKnown || !QKTIPdmRelNode_var(spIPdmNodeInGraph)) continue;
      CATUnicodeString usClass;
      if (FAILED(spIPdmNodeInGraph->GetClassName(&usClass)) || StructureClasses.Locate(usClass) <= 0) {
        CATError::CATCleanLastError();  // no structure relation: no line
        continue;
      }
      for (const auto& [pEntry, usValue] : Line.placement) {
        CATUnicodeString usHeld;
        if (SUCCEEDED(spIPdmNodeInGraph->GetQktInfoAttr(pEntry, &usHeld, 0, NULL, 1)) && usHeld == usValue) continue;
        CATError::CATCleanLastError();  // not held yet: it is set
        QKT_TRACE("QKTUpdateUtil::ReadPlacementsOfLines -> " + usKey + " " + pEntry + ": the session held [" + usHeld +
                  "], the PDM holds [" + usValue + "]");
        QKT_CHECK_HR(spIPdmNodeInGraph->SetQktInfoAttr(pEntry, usValue), "spIPdmNodeInGraph->SetQktInfoAttr");
      }
    }
  QKT_RETURN_OK;
}

CATUnicodeString QKTUpdateUtil::RevisionOf(const QKTIPdmNode_var& ispIPdmNode) {
  CATUnicodeString usRevision, usAttr;
  if (!ispIPdmNode) return usRevision;
  if (SUCCEEDED(QKTInfoUtil::GetCatiaRevisionFromPdm(ispIPdmNode, &usRevision)) && usRevision != "") return usRevision;
  QKTINodeAttributes_var spINodeAttributes(ispIPdmNode);
  if (!spINodeAttributes ||
      FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_REVISION, &usAttr, 0)) ||
      usAttr == "" || FAILED(spINodeAttributes->GetStringAttributeValue(usAttr, &usRevision, 0, 0)))
    usRevision = "";
  CATError::CATCleanLastError();  // no revision known: the empty text
  return usRevision;
}

QKTUpdateUtil::PdmReadOnce::PdmReadOnce() {
  if (ReadOnceSlot()) return;  // the read of the action that opened the first one goes on
  ReadOnceSlot().reset(new (std::nothrow) ReadOnceState());
  m_bOpened = !!ReadOnceSlot();
}

QKTUpdateUtil::PdmReadOnce::~PdmReadOnce() {
  if (m_bOpened) ReadOnceSlot().reset();
}

void QKTUpdateUtil::PdmReadOnce::ReadLinesAgain() {
  if (ReadOnceState* pState = ReadOnceSlot().get()) pState->lines.clear();
}

HRESULT QKTUpdateUtil::ReadPdmChanges(const CATListValCATBaseUnknown_var& iNodes, std::vector<PdmChangeFound>* oChanges,
                                      PdmRead iRead) {
  QKTDebugUtil debug("QKTUpdateUtil::ReadPdmChanges", 0);
  QKT_ASSERT(oChanges != NULL);
  oChanges->clear();
  // The current revision of each node's item first: a copy of a superseded revision is told so,
  // whatever its file.
  std::vector<bool> Told(static_cast<size_t>(iNodes.Size()) + 1, false);
  std::vector<ItemRead> Items;
  if (iRead != PdmReadFiles) QKT_CHECK_HR(ReadItemsOnce(iNodes, &Items), "ReadItemsOnce");
  std::unordered_set<std::string> Keys;  // each node told once
  for (int i = 1; iRead != PdmReadFiles && i <= iNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!spIPdmNode || !Keys.insert(spIPdmNode->GetPdmKey().StdString()).second) continue;
    const bool bDeleted = Items[static_cast<size_t>(i)].deleted;
    const QKTIPdmNode_var spIPdmNodeOnCurrent = Items[static_cast<size_t>(i)].current;
    if (!bDeleted && !spIPdmNodeOnCurrent) continue;
    PdmChangeFound Found;
    Found.position = i;
    Found.change = bDeleted ? PdmItemDeleted : PdmNewerRevision;
    if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &Found.fileName)) || Found.fileName == "") {
      CATError::CATCleanLastError();  // a part: named by its text
      Found.fileName = QKTTraceUtil::GetNodeString(CATBaseUnknown_var(spIPdmNode), 0);
    }
    if (!!spIPdmNodeOnCurrent) Found.revision = QKTUpdateUtil::RevisionOf(spIPdmNodeOnCurrent);
    Found.ownRevision = QKTUpdateUtil::RevisionOf(spIPdmNode);
    oChanges->push_back(Found);
    Told[static_cast<size_t>(i)] = true;
  }
  if (iRead == PdmReadItems) QKT_RETURN_OK;
  CATListValCATUnicodeString RecordedNames, RecordedDates;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetDownloadedFileInformation(&RecordedNames, &RecordedDates, NULL, NULL),
               "QKTGlobVarsUtil::GetDownloadedFileInformation");
  // The nodes to compare, each with its position, file name and the PDM date of its download;
  // those the open read has not read yet are asked.
  ReadOnceState* pState = ReadOnceSlot().get();
  CATListValCATBaseUnknown_var Asked, ToRead;
  std::vector<int> AskedPositions;
  CATListValCATUnicodeString AskedNames, AskedDates;
  std::unordered_set<std::string> ToReadKeys;
  for (int i = 1; i <= iNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!spIPdmNode || Told[static_cast<size_t>(i)]) continue;
    unsigned char bHasFile = FALSE;
    CATUnicodeString usFileName;
    if (FAILED(QKTInfoUtil::PdmDocumentHasFile(spIPdmNode, &bHasFile)) || !bHasFile ||
        FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName)) || usFileName == "") {
      CATError::CATCleanLastError();  // no file in the PDM (a new one) or none named: nothing to compare
      continue;
    }
    const int Recorded = RecordedNames.Locate(usFileName);
    if (Recorded <= 0 || Recorded > RecordedDates.Size() || RecordedDates[Recorded] == "") continue;
    Asked.Append(iNodes[i]);
    AskedPositions.push_back(i);
    AskedNames.Append(usFileName);
    // The date of the version the session's document came from: the record's, unless another
    // host of the user recorded a newer version of the file while the document was open here.
    CATUnicodeString usCopyDate;
    AskedDates.Append(QKTGlobVarsUtil::FindDateOfSessionCopy(usFileName, &usCopyDate) ? usCopyDate
                                                                                      : RecordedDates[Recorded]);
    const std::string key = spIPdmNode->GetPdmKey().StdString();
    if ((!pState || pState->files.count(key) == 0) && ToReadKeys.insert(key).second) ToRead.Append(iNodes[i]);
  }
  std::vector<PdmChangeFound> FileChanges;
  if (Asked.Size() > 0) {
    // A read of the file data: the record of the downloads is not touched (the first flag).
    CATListValCATBaseUnknown_var Merged = ToRead;
    if (ToRead.Size() > 0)
      QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmFileData(&Merged, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                                      CATListValCATUnicodeString(), 0, 0, 1, NULL, "", NULL),
                   "QKTPdmGraphUtil::UpdatePdmFileData");
    if (pState)
      for (const std::string& key : ToReadKeys) pState->files.insert(key);
    std::unordered_map<std::string, int> MergedByKey;
    for (int m = 1; m <= Merged.Size(); m++) {
      QKTIPdmNode_var spIPdmNode(Merged[m]);
      if (!spIPdmNode) continue;
      MergedByKey.emplace(spIPdmNode->GetPdmKey().StdString(), m);
    }
    QKTIPdmNodeCont_var spIPdmNodeCont;
    if (ToRead.Size() < Asked.Size()) {
      QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
      QKT_CHECK_VAR(spIPdmNodeCont);
    }
    for (int a = 1; a <= Asked.Size(); a++) {
      QKTIPdmNode_var spIPdmNode(Asked[a]);
      const CATUnicodeString usKey = spIPdmNode->GetPdmKey();
      auto found = MergedByKey.find(usKey.StdString());
      if (found != MergedByKey.end()) {
        spIPdmNode = Merged[found->second];  // the graph's node as the PDM holds it now
      } else if (!!spIPdmNodeCont) {
        // Read earlier in the open read: the graph's node of the key holds that answer.
        QKTIPdmNode_var spIPdmNodeRead;
        unsigned char bFound = 0;
        if (SUCCEEDED(spIPdmNodeCont->GetPdmNodeByKey(usKey, &spIPdmNodeRead, &bFound)) && bFound && !!spIPdmNodeRead)
          spIPdmNode = spIPdmNodeRead;
        CATError::CATCleanLastError();  // not in the graph any more: the node handed in
      }
      CATUnicodeString usPdmDate;
      if (FAILED(QKTInfoUtil::GetLastModificationDateFromPdm(spIPdmNode, &usPdmDate)) || usPdmDate == "") {
        CATError::CATCleanLastError();  // the PDM gives no date: nothing to compare
        continue;
      }
      if (usPdmDate == AskedDates[a]) continue;
      PdmChangeFound Found;
      Found.position = AskedPositions[static_cast<size_t>(a - 1)];
      Found.fileName = AskedNames[a];
      // The PDM's dates are of one form (ISO 8601): an earlier one is an older version, which
      // the PDM holds again since the newest one, the copy's, was deleted.
      if (QKTFileUtil::IsEarlierPdmDate(usPdmDate, AskedDates[a])) {
        Found.change = PdmFileVersionDeleted;
      } else {
        Found.change = PdmNewerFile;
        QKT_CHECK_HR(QKTInfoUtil::GetLastUpdateUserFromPdm(spIPdmNode, &Found.savedBy),
                     "QKTInfoUtil::GetLastUpdateUserFromPdm");
      }
      QKT_TRACE("QKTUpdateUtil::ReadPdmChanges -> '" + AskedNames[a] + "' downloaded as of " + AskedDates[a] +
                ", the PDM holds the file of " + usPdmDate);
      FileChanges.push_back(Found);
    }
  }
  // In the order of the nodes.
  std::vector<PdmChangeFound> All;
  size_t r = 0, f = 0;
  while (r < oChanges->size() || f < FileChanges.size()) {
    if (f >= FileChanges.size() || (r < oChanges->size() && (*oChanges)[r].position < FileChanges[f].position))
      All.push_back((*oChanges)[r++]);
    else
      All.push_back(FileChanges[f++]);
  }
  oChanges->swap(All);
  QKT_RETURN_OK;
}

HRESULT QKTUpdateUtil::CatiaValuesChangedInPdm(const QKTIPdmNode_var& ispIPdmNode, std::vector<CatiaValueChanged>* oChanged) {
  QKTDebugUtil debug("QKTUpdateUtil::CatiaValuesChangedInPdm", 0);
  QKT_ASSERT(oChanged != NULL);
  oChanged->clear();
  ReadOnceState* pState = ReadOnceSlot().get();
  if (!pState || !ispIPdmNode) QKT_RETURN_OK;
  const CATUnicodeString usKey = ispIPdmNode->GetPdmKey();
  const auto read = pState->catiaValuesRead.find(usKey.StdString());
  const auto item = pState->items.find(usKey.StdString());
  // Not asked in the open read (or no value of it read), or its item deleted or superseded there:
  // that change is told.
  if (read == pState->catiaValuesRead.end() || read->second.empty() || item == pState->items.end() ||
      item->second.deleted || !!item->second.current)
    QKT_RETURN_OK;
  // The graph's node of the key holds the item as the PDM answered it.
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKTIPdmNode_var spIPdmNodeNow;
  unsigned char bFound = 0;
  if (FAILED(spIPdmNodeCont->GetPdmNodeByKey(usKey, &spIPdmNodeNow, &bFound)) || !bFound || !spIPdmNodeNow) {
    CATError::CATCleanLastError();  // not in the graph: nothing answered of it
    QKT_RETURN_OK;
  }
  // What the session read is what its product last took from the item; a read since that merged
  // newer values into the graph (an expand, the refresh of a window) left the product as it was.
  // Without such a record, the values the graph held before the open read.
  std::vector<std::pair<CATUnicodeString, CATUnicodeString>> Tied;
  (void)QKTSyncUtil::GetValuesTiedToItem(usKey, &Tied);  // none recorded: none taken
  const std::vector<CATUnicodeString> BoxNames = BoundingBoxLimitNames();
  for (const auto& [usName, usRead] : read->second) {
    CATUnicodeString usLoaded = usRead;
    for (const auto& [usTiedName, usTiedValue] : Tied)
      if (usTiedName == usName) usLoaded = usTiedValue;
    CATUnicodeString usNow;
    unsigned char bHas = 0;
    if (FAILED(spIPdmNodeNow->GetQktInfoAttr(usName, &usNow, 0, &bHas, 1)) || !bHas) {
      CATError::CATCleanLastError();  // the answer says nothing of it: nothing to compare
      continue;
    }
    if (usNow == usLoaded) continue;
    QKT_TRACE("QKTUpdateUtil::CatiaValuesChangedInPdm -> " + usKey + " " + usName + ": the session read [" + usLoaded +
              "], the PDM holds [" + usNow + "]");
    const bool bBox = std::find(BoxNames.begin(), BoxNames.end(), usName) != BoxNames.end();
    oChanged->push_back({usName, usLoaded, usNow, bBox});
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdateUtil::GetChildrenLoadedFromPdm(const CATIProduct_var& ispIProduct, CATListValCATBaseUnknown_var* oFileNodes,
                                                CATListValCATUnicodeString* oInstanceNames) {
  QKTDebugUtil debug("QKTUpdateUtil::GetChildrenLoadedFromPdm", 0);
  QKT_ASSERT(oFileNodes != NULL && oInstanceNames != NULL);
  oFileNodes->RemoveAll();
  oInstanceNames->RemoveAll();
  const CATIProduct_var spIProductOnReference = !ispIProduct ? NULL_var : ispIProduct->GetReferenceProduct();
  if (!spIProductOnReference) QKT_RETURN_OK;
  std::unique_ptr<CATListValCATBaseUnknown_var> Children(spIProductOnReference->GetChildren());
  std::unordered_map<std::string, int> ByPartNumber;
  for (int i = 1; Children && i <= Children->Size(); i++) {
    CATIProduct_var spIProductOnChild((*Children)[i]);
    if (!spIProductOnChild) continue;
    const CATUnicodeString usPartNumber = spIProductOnChild->GetPartNumber();
    CATUnicodeString usInstanceName;
    if (FAILED(spIProductOnChild->GetPrdInstanceName(usInstanceName))) usInstanceName = "";
    auto known = ByPartNumber.find(usPartNumber.StdString());
    if (known != ByPartNumber.end()) {
      (*oInstanceNames)[known->second] += ", " + usInstanceName;
      continue;
    }
    QKTIPdmNode_var spIPdmNodeOnFile;
    if (usPartNumber == "" || FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(usPartNumber, &spIPdmNodeOnFile)) ||
        !spIPdmNodeOnFile) {
      CATError::CATCleanLastError();  // a part new to the PDM, or not known from it: nothing to read
      continue;
    }
    oFileNodes->Append(CATBaseUnknown_var(spIPdmNodeOnFile));
    oInstanceNames->Append(usInstanceName);
    ByPartNumber.emplace(usPartNumber.StdString(), oFileNodes->Size());
  }
  CATError::CATCleanLastError();
  QKT_RETURN_OK;
}

HRESULT QKTUpdateUtil::ReadChildrenDeletedInPdm(const CATIProduct_var& ispIProduct, CATListValCATUnicodeString* oFileNames,
                                                CATListValCATUnicodeString* oInstanceNames) {
  QKTDebugUtil debug("QKTUpdateUtil::ReadChildrenDeletedInPdm", 0);
  QKT_ASSERT(oFileNames != NULL && oInstanceNames != NULL);
  oFileNames->RemoveAll();
  oInstanceNames->RemoveAll();
  CATListValCATBaseUnknown_var FileNodes;
  CATListValCATUnicodeString Instances;
  QKT_CHECK_HR(GetChildrenLoadedFromPdm(ispIProduct, &FileNodes, &Instances), "GetChildrenLoadedFromPdm");
  // Only whether the PDM holds the part at all: an older revision of a part stays where it is used.
  std::vector<ItemRead> Items;
  QKT_CHECK_HR(ReadItemsOnce(FileNodes, &Items), "ReadItemsOnce");
  for (int i = 1; i <= FileNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNodeOnFile(FileNodes[i]);
    if (!Items[static_cast<size_t>(i)].deleted) continue;
    CATUnicodeString usFileName;
    if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFile, &usFileName)) || usFileName == "") {
      CATError::CATCleanLastError();  // named by its text
      usFileName = QKTTraceUtil::GetNodeString(CATBaseUnknown_var(spIPdmNodeOnFile), 0);
    }
    oFileNames->Append(usFileName);
    oInstanceNames->Append(Instances[i]);
  }
  QKT_RETURN_OK;
}

namespace {

// The lines the PDM holds now below the part of each product of iProducts (oProductParts: the
// part's PDM node, a null handle where the product has none to read), by the part's key; those
// the open read has not read yet are asked, each once.
HRESULT ReadLinesOfProducts(const CATListValCATBaseUnknown_var& iProducts, CATListValCATBaseUnknown_var* oProductParts,
                            std::unordered_map<std::string, std::vector<LineRead>>* oRead) {
  QKTDebugUtil debug("ReadLinesOfProducts", 0);
  CATListValCATBaseUnknown_var& ProductParts = *oProductParts;
  std::unordered_map<std::string, std::vector<LineRead>>& Read = *oRead;
  ReadOnceState* pState = ReadOnceSlot().get();
  CATListValCATBaseUnknown_var ToRead;
  for (int i = 1; i <= iProducts.Size(); i++) {
    CATIProduct_var spIProduct(iProducts[i]);
    QKTIPdmNode_var spIPdmNodeOnPart;
    QKTPdmTree* pPdmTree = NULL;
    if (!spIProduct || FAILED(g_QKTLoadManager.GetPdmPartForPartNumber(spIProduct->GetPartNumber(), &spIPdmNodeOnPart)) ||
        !spIPdmNodeOnPart ||
        FAILED(QKTSchemaUtil::GetFilteredModelsForPartInfoForPartNode(QKTIPdmObjNode_var(spIPdmNodeOnPart), &pPdmTree)) ||
        !pPdmTree) {
      CATError::CATCleanLastError();  // a part new to the PDM, or one the schema gives no tree: nothing to read
      ProductParts.Append(CATBaseUnknown_var());
      continue;
    }
    ProductParts.Append(CATBaseUnknown_var(spIPdmNodeOnPart));
    const std::string key = spIPdmNodeOnPart->GetPdmKey().StdString();
    if (pState && pState->lines.count(key)) {
      Read[key] = pState->lines[key];
    } else if (Read.emplace(key, std::vector<LineRead>()).second) {
      ToRead.Append(CATBaseUnknown_var(spIPdmNodeOnPart));
    }
  }
  if (ToRead.Size() > 0) {
    QKT_CHECK_HR(ReadLinesBelow(ToRead, &Read), "ReadLinesBelow");
    if (pState)
      for (int i = 1; i <= ToRead.Size(); i++) {
        const std::string key = QKTIPdmNode_var(ToRead[i])->GetPdmKey().StdString();
        pState->lines[key] = Read[key];
      }
  }
  QKT_RETURN_OK;
}

// Of the products of iProducts with the parts and lines read for them, the instances that stand
// for a line of a structure relation the session knows and the PDM no longer holds (see
// QKTUpdateUtil::ReadLinesAddedInPdm).
HRESULT LinesDeletedBelow(const CATListValCATBaseUnknown_var& iProducts, const CATListValCATBaseUnknown_var& ProductParts,
                          const std::unordered_map<std::string, std::vector<LineRead>>& Read,
                          const CATListValCATUnicodeString& StructureClasses,
                          std::vector<QKTUpdateUtil::LinesDeletedInPdm>* oGone) {
  QKTDebugUtil debug("LinesDeletedBelow", 0);
  for (int i = 1; i <= iProducts.Size(); i++) {
    QKTIPdmNode_var spIPdmNodeOnPart(ProductParts[i]);
    if (!spIPdmNodeOnPart) continue;
    // A part whose answer holds no relation at all, not even the one to its own file, was not
    // answered: nothing to compare.
    const auto read = Read.find(spIPdmNodeOnPart->GetPdmKey().StdString());
    if (read == Read.end() || read->second.empty()) continue;
    std::unordered_set<std::string> Held;
    for (const LineRead& Line : read->second) Held.insert(Line.key);
    CATIProduct_var spIProduct(iProducts[i]);
    const CATUnicodeString usPartNumber = spIProduct->GetPartNumber();
    const CATIProduct_var spIProductOnReference = spIProduct->GetReferenceProduct();
    std::unique_ptr<CATListValCATBaseUnknown_var> pAll(!spIProductOnReference ? NULL : spIProductOnReference->GetChildren());
    QKTUpdateUtil::LinesDeletedInPdm Gone;
    Gone.position = i;
    for (int c = 1; pAll && c <= pAll->Size(); c++) {
      CATIProduct_var spIProductOnChild((*pAll)[c]);
      CATUnicodeString usName;
      QKTIPdmRelNode_var spIPdmRelNode;
      unsigned char bIgnored = 0;
      if (!spIProductOnChild || FAILED(spIProductOnChild->GetPrdInstanceName(usName)) || usName == "" ||
          FAILED(g_QKTLoadManager.GetPdmRelationForInstance(usPartNumber + "/" + usName, &spIPdmRelNode)) ||
          !spIPdmRelNode || g_QKTLoadManager.IsLineDeletedInPdm(usPartNumber + "/" + usName) ||
          (SUCCEEDED(g_QKTLoadManager.GetIgnoreAtUpdateInst(spIProductOnChild, &bIgnored)) && bIgnored)) {
        // an instance of no line the session knows, one whose deletion this session made (told
        // as such), or one the update leaves out
        CATError::CATCleanLastError();
        continue;
      }
      CATUnicodeString usClass;
      if (FAILED(QKTIPdmNode_var(spIPdmRelNode)->GetClassName(&usClass)) || StructureClasses.Locate(usClass) <= 0) {
        CATError::CATCleanLastError();  // no structure relation: no line
        continue;
      }
      if (Held.count(QKTIPdmNode_var(spIPdmRelNode)->GetPdmKey().StdString())) continue;
      Gone.instanceNames += (Gone.instanceNames == "" ? "" : ", ") + usName;
    }
    if (Gone.instanceNames != "") oGone->push_back(Gone);
  }
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTUpdateUtil::ReadLinesAddedInPdm(const CATListValCATBaseUnknown_var& iProducts,
                                           std::vector<LineAddedInPdm>* oLines, std::vector<LinesDeletedInPdm>* oGone) {
  QKTDebugUtil debug("QKTUpdateUtil::ReadLinesAddedInPdm", 0);
  QKT_ASSERT(oLines != NULL);
  oLines->clear();
  if (oGone) oGone->clear();
  if (!QKTPdmSessionUtil::UseBomPartStructure()) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var ProductParts;
  std::unordered_map<std::string, std::vector<LineRead>> Read;
  QKT_CHECK_HR(ReadLinesOfProducts(iProducts, &ProductParts, &Read), "ReadLinesOfProducts");
  if (Read.empty()) QKT_RETURN_OK;  // no part of the PDM below the products: nothing to compare
  CATListValCATUnicodeString StructureClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&StructureClasses),
               "QKTPdmSessionUtil::GetPartToPartRelationClassNames");
  if (oGone) QKT_CHECK_HR(LinesDeletedBelow(iProducts, ProductParts, Read, StructureClasses, oGone), "LinesDeletedBelow");
  for (int i = 1; i <= iProducts.Size(); i++) {
    QKTIPdmNode_var spIPdmNodeOnPart(ProductParts[i]);
    if (!spIPdmNodeOnPart) continue;
    const std::vector<LineRead>& Lines = Read[spIPdmNodeOnPart->GetPdmKey().StdString()];
    if (Lines.empty()) continue;
    // The lines the session knows below the product: those its instances stand for, as they were
    // recorded at the load (an instance the user removed since included) and as they are now. A
    // relation the session read later (a PDM window expanded again) is not among them: the model
    // does not show it either. The part numbers of the instances that stand for no known line.
    CATIProduct_var spIProduct(iProducts[i]);
    const CATUnicodeString usPartNumber = spIProduct->GetPartNumber();
    // The names of the instances the session knows of each known line, by the line's key.
    std::unordered_set<std::string> Known, Unlinked;
    // The instances that stand for no known line, by their part number: name and translation.
    struct Placed {
      std::string name;
      double t[3] = {0, 0, 0};
      bool placed = false;
    };
    std::unordered_map<std::string, std::vector<Placed>> UnlinkedInstances;
    std::unordered_map<std::string, std::unordered_set<std::string>> KnownNames;
    const auto Link = [&](const CATUnicodeString& iusInstanceInfo) {
      QKTIPdmRelNode_var spIPdmRelNode;
      const bool bLinked =
          SUCCEEDED(g_QKTLoadManager.GetPdmRelationForInstance(iusInstanceInfo, &spIPdmRelNode)) && !!spIPdmRelNode;
      CATError::CATCleanLastError();  // an instance of no line the session knows
      if (bLinked) {
        const std::string key = QKTIPdmNode_var(spIPdmRelNode)->GetPdmKey().StdString();
        Known.insert(key);
        // The info is the product's part number, "/" and the instance's name.
        const std::string& info = iusInstanceInfo.StdString();
        const size_t from = usPartNumber.StdString().size() + 1;
        if (info.size() > from) KnownNames[key].insert(info.substr(from));
      }
      return bLinked;
    };
    CATListValCATUnicodeString AtLoad;
    if (FAILED(g_QKTLoadManager.GetChildInstanceInfosAtLoad(usPartNumber, &AtLoad))) AtLoad.RemoveAll();
    CATError::CATCleanLastError();  // nothing recorded: the instances there are now tell
    for (int a = 1; a <= AtLoad.Size(); a++) Link(AtLoad[a]);
    unsigned char bRecorded = 0;
    if (FAILED(g_QKTLoadManager.ChildInstanceInfosAreRecorded(usPartNumber, &bRecorded))) bRecorded = 0;
    CATError::CATCleanLastError();  // nothing recorded: every instance there is now may show a line
    std::unordered_set<std::string> Recorded;
    for (int a = 1; a <= AtLoad.Size(); a++) Recorded.insert(AtLoad[a].StdString());
    const CATIProduct_var spIProductOnReference = spIProduct->GetReferenceProduct();
    std::unique_ptr<CATListValCATBaseUnknown_var> pAll(!spIProductOnReference ? NULL : spIProductOnReference->GetChildren());
    for (int c = 1; pAll && c <= pAll->Size(); c++) {
      CATIProduct_var spIProductOnChild((*pAll)[c]);
      if (!spIProductOnChild) continue;
      CATUnicodeString usName;
      if (FAILED(spIProductOnChild->GetPrdInstanceName(usName))) usName = "";
      CATError::CATCleanLastError();  // an instance without a name stands for no line
      if (usName == "" || !Link(usPartNumber + "/" + usName)) {
        Placed Instance;
        Instance.name = usName.StdString();
        CATIMovable_var spIMovable(spIProductOnChild);
        CATMathTransformation Position;
        int iMode = 0;
        if (!!spIMovable && SUCCEEDED(spIMovable->GetPosition(Position, CATIMovable_var(), iMode, TRUE))) {
          double coef[12];
          Position.GetCoef(coef, 12);
          for (int k = 0; k < 3; ++k) Instance.t[k] = coef[9 + k];
          Instance.placed = true;
        }
        // A hidden instance shows nothing (a load hides those the PDM's lines lacked then).
        CATIVisProperties_var spIVisProperties(spIProductOnChild);
        CATVisPropertiesValues Values;
        CATShowAttribut Show = CATShowAttr;
        const bool bHidden =
            !!spIVisProperties && SUCCEEDED(spIVisProperties->GetPropertiesAtt(Values, CATVPShow, CATVPGlobalType, 0, 0)) &&
            SUCCEEDED(Values.GetShowAttr(Show)) && Show != CATShowAttr;
        if (bHidden) Instance.placed = false;
        CATError::CATCleanLastError();  // not placed: it shows no named line
        // One the user added since the record was made is new to the synchronization too, which
        // gives it a line of its own: it shows no line another session made, pasted or made by an
        // update. A hidden one shows no pasted line either.
        if (!bRecorded || Recorded.count((usPartNumber + "/" + usName).StdString())) {
          if (!bHidden) Unlinked.insert(spIProductOnChild->GetPartNumber().StdString());
          UnlinkedInstances[spIProductOnChild->GetPartNumber().StdString()].push_back(Instance);
        }
      }
    }
    // Whether the model shows a new line that names its instances by instances that stand for no
    // known line: each instance the line names is one of the model's of that name, placed where
    // the line places it (the line of a lost answer of this session's own update, a line of the
    // structure left unloaded). Names alone cannot tell: the host names every new instance of a
    // part the same way in every session.
    const auto ShownByUnlinked = [&](const LineRead& iLine) {
      const auto found = UnlinkedInstances.find(iLine.childPartNumber.StdString());
      if (found == UnlinkedInstances.end()) return false;
      const auto Items = [](const CATUnicodeString& iusText) {
        std::vector<std::string> out;
        const std::string text = iusText.StdString();
        if (text.empty() || text[0] != '{') return std::vector<std::string>{text};
        for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
          out.push_back(text.substr(at + 1, text.find('}', at) - at - 1));
        return out;
      };
      const std::vector<std::string> names = Items(iLine.instanceNames != "" ? iLine.instanceNames : iLine.instanceName);
      std::vector<std::vector<std::string>> t(3);
      double unit = 1.0;
      for (const auto& [pEntry, usValue] : iLine.placement) {
        const std::string entry = pEntry;
        if (entry == "CatiaMatrix41") t[0] = Items(usValue);
        if (entry == "CatiaMatrix42") t[1] = Items(usValue);
        if (entry == "CatiaMatrix43") t[2] = Items(usValue);
        if (entry == "CatiaUnit" && usValue.ConvertToNum(&unit) != 1) unit = 1.0;
      }
      for (size_t n = 0; n < names.size(); ++n) {
        bool bShown = false;
        for (const Placed& Instance : found->second) {
          if (Instance.name != names[n] || !Instance.placed) continue;
          bShown = true;
          for (int k = 0; k < 3 && bShown; ++k) {
            double value = 0;
            if (n >= t[k].size() || CATUnicodeString(t[k][n].c_str()).ConvertToNum(&value) != 1) {
              bShown = false;
              break;
            }
            value *= unit;
            bShown = std::fabs(value - Instance.t[k]) <= 1e-6 * (1.0 + std::fabs(value));
          }
          if (bShown) break;
        }
        if (!bShown) return false;
      }
      return !names.empty();
    };
    // The children of the lines of a structure relation the session does not know (another
    // session added them since) that the model could show, and does not: a shown instance that
    // stands for no known line and that the record of the children lists may show a new line
    // pasted in the PDM, which names no instance; one the user added since the record was made
    // shows none (the synchronization gives it a line of its own, and the pasted line would stay
    // beside it), nor does a hidden one. A new line that names its instances is shown only where
    // the model holds them by name and placement (instances of the PDM's model the session
    // recorded, a structure left unloaded): another session's update made it, and an instance this
    // user added here under the same name (the host gives it in every session) is not the other
    // session's instance.
    std::set<std::string> Children;
    for (const LineRead& Line : Lines)
      if (Line.document && StructureClasses.Locate(CATUnicodeString(Line.cls.c_str())) > 0 && !Known.count(Line.key) &&
          !(Line.named ? ShownByUnlinked(Line) : Unlinked.count(Line.childPartNumber.StdString()) > 0))
        Children.insert(Line.childPartNumber.StdString());
    for (const std::string& child : Children) {
      LineAddedInPdm Added;
      Added.position = i;
      Added.childPartNumber = CATUnicodeString(child.c_str());
      oLines->push_back(Added);
    }
    // The instances the PDM names now in a line the session knows, which no instance of the
    // product stood for at the load nor stands for now (another session added them to the line
    // since): an instance this session added in the model stands for none and does not show one
    // of them. Sent, the model would drop them from the line.
    for (const LineRead& Line : Lines) {
      if (!Line.document || Line.instanceNames == "" || !Known.count(Line.key) ||
          StructureClasses.Locate(CATUnicodeString(Line.cls.c_str())) <= 0)
        continue;
      CATListValCATUnicodeString Names;
      QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(Line.instanceNames, &Names),
                   "QKTStringUtil::ConvertQktInfoListAttrString");
      const std::unordered_set<std::string>& Shown = KnownNames[Line.key];
      LineAddedInPdm Added;
      Added.position = i;
      Added.childPartNumber = Line.childPartNumber;
      for (int n = 1; n <= Names.Size(); n++)
        if (Names[n] != "" && !Shown.count(Names[n].StdString()))
          Added.instanceNames += (Added.instanceNames == "" ? "" : ", ") + Names[n];
      if (Added.instanceNames != "") oLines->push_back(Added);
    }
  }
  QKT_RETURN_OK;
}

std::vector<QKTUpdateUtil::AddedBelowProduct> QKTUpdateUtil::TellLinesAddedInPdm(
    const std::vector<LineAddedInPdm>& iLines) {
  std::vector<AddedBelowProduct> Told;
  for (const LineAddedInPdm& Added : iLines) {
    if (Told.empty() || Told.back().position != Added.position) {
      Told.emplace_back();
      Told.back().position = Added.position;
    }
    AddedBelowProduct& Product = Told.back();
    if (Added.instanceNames == "")
      Product.children += (Product.children == "" ? "\"" : ", \"") + Added.childPartNumber + "\"";
    else
      Product.instances +=
          (Product.instances == "" ? "" : "; ") + Added.instanceNames + " of \"" + Added.childPartNumber + "\"";
  }
  return Told;
}

CATError* QKTUpdateUtil::PdmChangeMessage(PdmChangeReader iReader, const PdmChangeFound& iChange) {
  // The message of each change for each reader: the check-out's a warning, the others errors.
  static const char* const kIds[3][4] = {
      {"QKTListActionCmd.NewerPdmFile_1741", "QKTListActionCmd.PdmFileVersionDeleted_1910",
       "QKTListActionCmd.NewerRevisionNotCheckedOut_1913", "QKTUpdateUtil.DeletedInPdm_1918"},
      {"QKTUpdatePdmMgr.NewerPdmFileNotSent_1740", "QKTUpdatePdmMgr.PdmFileVersionDeletedNotSent_1911",
       "QKTUpdatePdmMgr.NewerRevisionNotSent_1914", "QKTUpdateUtil.DeletedInPdm_1918"},
      {"QKTSynchronizePartManager.NewerPdmFileStructure_1742",
       "QKTSynchronizePartManager.PdmFileVersionDeletedStructure_1912",
       "QKTSynchronizePartManager.NewerRevisionStructure_1915", "QKTUpdateUtil.DeletedInPdm_1918"}};
  const char* const pId = kIds[iReader][iChange.change];
  std::vector<CATUnicodeString> Params{iChange.fileName};
  if (iChange.change == PdmNewerFile) Params.push_back(QKTFileUtil::NewerPdmFileSavedByText(iChange.savedBy));
  if (iChange.change == PdmNewerRevision) {
    Params.push_back(iChange.revision);
    Params.push_back(iChange.ownRevision);
  }
  // The check-out leaves a target of a superseded revision out: an error as the update's.
  if (iReader == PdmChangeAtCheckOut && iChange.change != PdmNewerRevision && iChange.change != PdmItemDeleted) {
    QKTWarning* pWarning = new (std::nothrow) QKTWarning(pId, "QKTUserMessages");
    if (pWarning) pWarning->SetNLSParameters(Params);
    return pWarning;
  }
  QKTError* pError = new (std::nothrow) QKTError(pId, "QKTUserMessages");
  if (pError) pError->SetNLSParameters(Params);
  return pError;
}

HRESULT QKTUpdateUtil::CreateNewMinorObjects(const CATListValCATBaseUnknown_var* pCatiaFilePdmNodes) {
  QKTDebugUtil debug("QKTUpdateUtil::CreateNewMinorObjects", 0);
  QKT_ASSERT(pCatiaFilePdmNodes != NULL);
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  CATIDOMDocument_var spIDOMDocumentOnResponse;
  QKT_CHECK_HR(spICommunicationServicesOnComm->CreateNewMinorObjects(*pCatiaFilePdmNodes, &spIDOMDocumentOnResponse),
               "spICommunicationServicesOnComm->CreateNewMinorObjects");
  // Made ahead of the upload: no file is the PDM's yet.
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(spIDOMDocumentOnResponse,
                                                            QKTPdmGraphUtil::kFileDataDrawingsOnly, 1),
               "QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm");
  return S_OK;
}

HRESULT QKTUpdateUtil::GetPsnNodeInformation(const CATIProduct_var& spIProduct, CATUnicodeString* pusPdmClass,
                                             QKTCatiaProperties* pCatiaProperties) {
  QKTDebugUtil debug("QKTUpdateUtil::GetPsnNodeInformation", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pusPdmClass != NULL);
  QKT_ASSERT(pCatiaProperties != NULL);
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  CATUnicodeString usPdmNodeType;
  QKT_CHECK_HR(spIPsnNode->GetPdmNodeType(&usPdmNodeType, NULL, NULL), "spIPsnNode->GetPdmNodeType");
  unsigned char bIsArchive = 0;
  QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_ARCHIVE, usPdmNodeType, &bIsArchive),
               "QKTPdmSessionUtil::IsCatiaFileClass");
  const CATUnicodeString usPartNumber = spIProduct->GetPartNumber();
  // The part number becomes a file name of the exchange map: an empty one is refused here,
  // before the server is asked.
  QKT_ASSERT(usPartNumber != "");
  if (bIsArchive) {
    *pusPdmClass = usPdmNodeType;
    QKT_CHECK_HR(pCatiaProperties->AppendCatiaProperty("CatiaPartNumber", usPartNumber), "AppendCatiaProperty");
    QKT_CHECK_HR(pCatiaProperties->AppendCatiaProperty("CatiaFileName", usPartNumber + ".DVZArchive"),
                 "AppendCatiaProperty");
    QKT_CHECK_HR(pCatiaProperties->AppendCatiaProperty("CatiaArchiveRootPartNumber", usPartNumber), "AppendCatiaProperty");
    QKT_CHECK_HR(pCatiaProperties->AppendCatiaProperty("CatiaArchiveContentFileName", usPartNumber + ".xml"),
                 "AppendCatiaProperty");
    QKT_RETURN_OK;
  }
  CATUnicodeString usFileName, usDocType;
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProduct, &usFileName, &usDocType), "QKTFileUtil::GetReferenceFileName");
  QKTBomType BomType = QKT_BOM_TYPE_INVALID;
  QKT_CHECK_HR(spIPsnNode->GetPdmBomInfo(&BomType), "spIPsnNode->GetPdmBomInfo");
  QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypeCatToPdm(usDocType, pusPdmClass, BomType == QKT_BOM_TYPE_BOM ? 1 : 0),
               "QKTPdmSessionUtil::CatDocTypeCatToPdm");
  if (BomType == QKT_BOM_TYPE_BOM) {
    CATUnicodeString usNodeType;
    QKT_CHECK_HR(spIPsnNode->GetPsnNodeType(&usNodeType, NULL), "spIPsnNode->GetPsnNodeType");
    usFileName = usPartNumber + "." + usNodeType;
  }
  QKT_CHECK_HR(pCatiaProperties->AppendCatiaProperty("CatiaFileName", usFileName), "AppendCatiaProperty");
  QKT_CHECK_HR(pCatiaProperties->AppendCatiaProperty("CatiaPartNumber", usPartNumber), "AppendCatiaProperty");
  QKT_RETURN_OK;
}

namespace {

// The CATIA file item of a merged createItem answer, found by its class: an answer may also carry
// the part of a BOM item, and in any order. The information that no item was created when the
// answer holds no object (the message names the class by its display name, which it looks up in
// the schema itself); a readable error naming the document when objects came back but none of a
// CATIA file class: the document stays unlinked rather than being tied to the part.
HRESULT QKTUpdateUtilNewItemOf(const CATListValCATBaseUnknown_var& NewObjectNodes, const CATUnicodeString& usPdmClass,
                               const CATUnicodeString& usDocName, QKTIPdmObjNode_var* pspIPdmObjNode) {
  if (NewObjectNodes.Size() < 1) {
    CATError* pMessage = QKTMessageUtil::CouldNotCreatePdmObject(usPdmClass);
    if (!pMessage) return QKTReturnAssertionFailed("NewObjectNodes.Size() > 0", __LINE__, __FILE__);
    QKT_RETURN_ERROR(pMessage);
  }
  CATListValCATUnicodeString CatiaFileClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetAllCatiaFileClasses(&CatiaFileClasses), "QKTPdmSessionUtil::GetAllCatiaFileClasses");
  for (int i = 1; i <= NewObjectNodes.Size(); i++) {
    QKTIPdmObjNode_var spIPdmObjNode(NewObjectNodes[i]);
    QKTIPdmNode_var spIPdmNode(NewObjectNodes[i]);
    if (!spIPdmObjNode || !spIPdmNode) continue;
    CATUnicodeString usClassName;
    QKT_CHECK_HR(spIPdmNode->GetClassName(&usClassName), "spIPdmNode->GetClassName");
    if (CatiaFileClasses.Locate(usClassName) > 0) {
      *pspIPdmObjNode = spIPdmObjNode;
      QKT_RETURN_OK;
    }
  }
  CATUnicodeString usCount;
  usCount.BuildFromNum(NewObjectNodes.Size());
  QKT_TRACE("QKTUpdateUtil -> the createItem answer for '" + usDocName + "' holds " + usCount +
            " object(s), none of a CATIA file class");
  QKTError* pNoFileItem = new (std::nothrow) QKTError("QKTUpdateUtil.NoCatiaFileItemInAnswer_1570", "QKTUserMessages");
  if (!pNoFileItem) return QKTReturnAssertionFailed("pNoFileItem != NULL", __LINE__, __FILE__);
  pNoFileItem->SetNLSParameters(1, &usDocName);
  QKT_RETURN_ERROR(pNoFileItem);
}

// Read before write of a register: another user may have registered the number since the
// document was made. Asks the PDM for the items of the register's class holding the number;
// an error naming the number and the item the PDM holds when it holds one, so that nothing is
// sent and the document stays as it is. An empty number (the PDM numbers the item) or one the
// query would read as a pattern asks nothing; a failed query returns its own reason.
HRESULT QKTUpdateUtilNumberIsFree(const CATUnicodeString& usPdmClass, const CATUnicodeString& usNumber,
                                  const CATUnicodeString& usDocName) {
  if (usNumber == "" || usNumber.SearchSubString("*") >= 0 || usNumber.SearchSubString("?") >= 0) return S_OK;
  CATUnicodeString usNumberAttr;
  if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER, &usNumberAttr,
                                                            0)) ||
      usNumberAttr == "") {
    CATError::CATCleanLastError();  // the session names no number attribute: nothing to ask by
    return S_OK;
  }
  CATIDOMDocument_var spResponse;
  QKT_CHECK_HR(QKTPdmGraphUtil::QueryByStringAttribute(usPdmClass, usNumberAttr, usNumber, true, &spResponse),
               "QKTPdmGraphUtil::QueryByStringAttribute");
  CATUnicodeString usReturn;
  int Count = 0;
  if (FAILED(QKTXmlUtil::GetPdmResponseReturnString(spResponse, &usReturn)) || usReturn == "NO_OBJECTS_FOUND" ||
      usReturn.ConvertToNum(&Count) != 1 || Count <= 0) {
    CATError::CATCleanLastError();  // no item of the number: the PDM has the last word on the create
    return S_OK;
  }
  QKT_TRACE("QKTUpdateUtil -> the PDM holds " + usPdmClass + " " + usNumber + " already: '" + usDocName +
            "' is not registered");
  QKTError* pTaken = new (std::nothrow) QKTError("QKTUpdateUtil.NumberRegisteredMeanwhile_2098", "QKTUserMessages");
  if (!pTaken) return QKTReturnAssertionFailed("pTaken != NULL", __LINE__, __FILE__);
  pTaken->SetNLSParameters(std::vector<CATUnicodeString>{usDocName, usNumber, usPdmClass});
  QKT_RETURN_ERROR(pTaken);
}

// The number the part is registered under, the form's where it gives one, against the other
// documents of the session: an error naming both documents and the number when another one
// carries it, so that nothing is sent.
HRESULT QKTUpdateUtilNumberOfNoOtherDocument(const CATListValCATUnicodeString& iAttributeNamesFromDialog,
                                             const CATListPtrQKTAttributeValuesContainer& iAttributeValuesFromDialog,
                                             const CATUnicodeString& iusNumber, CATDocument* ipDocument) {
  CATUnicodeString usNumber = iusNumber, usNumberAttr;
  if (SUCCEEDED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER, &usNumberAttr,
                                                               0)) &&
      usNumberAttr != "") {
    const int pos = iAttributeNamesFromDialog.Locate(usNumberAttr);
    CATUnicodeString usTyped;
    if (pos > 0 && iAttributeValuesFromDialog[pos] && SUCCEEDED(iAttributeValuesFromDialog[pos]->GetAttributeValue(&usTyped)) &&
        usTyped != "")
      usNumber = usTyped;
  }
  CATError::CATCleanLastError();  // no number in the form: the part's own is registered
  const CATUnicodeString usOther = QKTDocIdentity::OtherDocumentCarrying(usNumber, ipDocument);
  if (usOther == "") return S_OK;
  CATUnicodeString usFileName;
  if (ipDocument == NULL || FAILED(QKTFileUtil::GetFileNameFromPathString(ipDocument->StorageName(), &usFileName)) ||
      usFileName == "") {
    CATError::CATCleanLastError();
    usFileName = iusNumber;
  }
  QKT_TRACE("QKTUpdateUtil -> '" + usFileName + "' would take the number " + usNumber + " of '" + usOther +
            "': not registered");
  QKTError* pTaken = new (std::nothrow) QKTError("QKTUpdateUtil.NumberOfAnotherDocument_2121", "QKTUserMessages");
  if (!pTaken) return QKTReturnAssertionFailed("pTaken != NULL", __LINE__, __FILE__);
  pTaken->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, usNumber, usOther});
  QKT_RETURN_ERROR(pTaken);
}

}  // namespace

HRESULT QKTUpdateUtil::RegisterNewPsnNode(const CATIProduct_var& spIProductOnNewPsnNode,
                                          const CATListValCATUnicodeString& AttributeNamesFromDialog,
                                          const CATListPtrQKTAttributeValuesContainer& AttributeValuesFromDialog,
                                          const CATListPtrQKTDialogElementContainer& DialogElements,
                                          QKTIPdmObjNode_var* pspIPdmObjNodeOnNewItem,
                                          unsigned char* pbCreateItemFailed) {
  QKTDebugUtil debug("QKTUpdateUtil::RegisterNewPsnNode", 0);
  (void)DialogElements;  // part of the form's call, carries nothing the registration reads
  QKT_CHECK_VAR(spIProductOnNewPsnNode);
  QKT_ASSERT((AttributeNamesFromDialog.Size()) == (AttributeValuesFromDialog.Size()));
  if (pbCreateItemFailed) *pbCreateItemFailed = 0;
  CATIProduct_var spIProductOnReference;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnNewPsnNode, &spIProductOnReference, 1, 0),
               "QKTPsnTreeUtil::GetReferencePsnNode");
  {
    // The product's own shape representation is loaded, where it has one.
    CATILinkableObject_var spILinkableObjectOnRep;
    int repType = 0;
    CATIProduct_var spIProduct(spIProductOnNewPsnNode);
    if (SUCCEEDED(spIProduct->IsAssociatedToShape("Default", &repType, 1)) && repType == 1) {
      repType = 0;
      QKT_CHECK_HR(spIProduct->GetShapeRep(spILinkableObjectOnRep, "Default", &repType, 1, 1),
                   "spIProductOnNewPsnNode->GetShapeRep");
    }
  }
  CATUnicodeString usPdmClass;
  QKTCatiaProperties CatiaProperties;
  QKT_CHECK_HR(GetPsnNodeInformation(spIProductOnNewPsnNode, &usPdmClass, &CatiaProperties), "GetPsnNodeInformation");
  QKTIPsnNode_var spIPsnNodeOnNewPsnNode(spIProductOnNewPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnNewPsnNode);
  CATDocument* pReferenceDocument = NULL;
  QKT_CHECK_HR(spIPsnNodeOnNewPsnNode->GetReferenceDocumentPtr(&pReferenceDocument, 1),
               "spIPsnNodeOnNewPsnNode->GetReferenceDocumentPtr");
  // Names the document in a message: the file name sent, else the part number.
  CATUnicodeString usDocName = spIProductOnNewPsnNode->GetPartNumber();
  QKT_CHECK_HR(CatiaProperties.GetFirstValue("CatiaFileName", &usDocName), "CatiaProperties.GetFirstValue");
  QKTDialogObjContainer DialogObjectContainer;
  QKT_CHECK_HR(DialogObjectContainer.SetClass(usPdmClass), "DialogObjectContainer.SetClass");
  CATListValQKTCatiaProperties PropertySets;
  PropertySets.Append(CatiaProperties);
  QKT_CHECK_HR(DialogObjectContainer.SetCatiaPropertiesList(PropertySets), "DialogObjectContainer.SetCatiaPropertiesList");
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  QKT_CHECK_HR(DialogObjectContainer.SetAttributeNamesList(AttributeNamesFromDialog),
               "DialogObjectContainer.SetAttributeNamesList");
  QKT_CHECK_HR(DialogObjectContainer.SetAttributeValuesList(AttributeValuesFromDialog),
               "DialogObjectContainer.SetAttributeValuesList");
  CATUnicodeString usNumber;
  QKT_CHECK_HR(CatiaProperties.GetFirstValue("CatiaPartNumber", &usNumber), "CatiaProperties.GetFirstValue");
  // One part number is one item: a number the form gives the part (else the one it carries)
  // that another document of the session carries would fold the two documents into one item.
  const HRESULT hrOwn = QKTUpdateUtilNumberOfNoOtherDocument(AttributeNamesFromDialog, AttributeValuesFromDialog, usNumber,
                                                             pReferenceDocument);
  if (FAILED(hrOwn)) {
    if (pbCreateItemFailed) *pbCreateItemFailed = 1;  // nothing was sent: the item was not made
    return hrOwn;
  }
  const HRESULT hrFree = QKTUpdateUtilNumberIsFree(usPdmClass, usNumber, usDocName);
  if (FAILED(hrFree)) {
    if (pbCreateItemFailed) *pbCreateItemFailed = 1;  // nothing was sent: the item was not made
    return hrFree;
  }
  CATIDOMDocument_var spIDOMDocumentOnResponse;
  // The number was read: no item of the class holds it.
  QKTChangeGate::ReadMade read({"createItem"});
  if (FAILED(spICommunicationServicesOnComm->CreateItem(DialogObjectContainer, &spIDOMDocumentOnResponse,
                                                        spIProductOnNewPsnNode))) {
    if (pbCreateItemFailed) *pbCreateItemFailed = 1;
    QKT_RETURN_ERROR(QKTMessageUtil::UpdatePdmCouldNotBeCompletedError());
  }
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var NewObjectNodes, NewRelationNodes;
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spIDOMDocumentOnResponse, &NewObjectNodes, &NewRelationNodes),
               "spIPdmNodeCont->UpdatePdmGraph");
  QKTIPdmObjNode_var spIPdmObjNodeOnCatiaFileNode;
  QKT_CHECK_HR(QKTUpdateUtilNewItemOf(NewObjectNodes, usPdmClass, usDocName, &spIPdmObjNodeOnCatiaFileNode), "NewObjectNodes");
  QKT_CHECK_VAR(spIPdmObjNodeOnCatiaFileNode);
  if (pspIPdmObjNodeOnNewItem) *pspIPdmObjNodeOnNewItem = spIPdmObjNodeOnCatiaFileNode;
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  QKT_CHECK_HR(QKTPsnTreeUtil::SetPdmPropertiesToPsnNode(spIPdmNodeOnCatiaFileNode, &spIProductOnReference),
               "QKTPsnTreeUtil::SetPdmPropertiesToPsnNode");
  const CATUnicodeString usPsnNodePartNumber = spIProductOnReference->GetPartNumber();
  unsigned char bHasChanged = 0;
  CATUnicodeString usOrigPartNumber, usCurrentPartNumber;
  QKT_CHECK_HR(QKTInfoUtil::CatiaPartNumberHasChanged(spIPdmNodeOnCatiaFileNode, &bHasChanged, &usOrigPartNumber,
                                                      &usCurrentPartNumber),
               "QKTInfoUtil::CatiaPartNumberHasChanged");
  if (bHasChanged) {
    QKT_TRACE("QKTUpdateUtil::RegisterNewPsnNode -> bHasChanged:true, [" + usOrigPartNumber + "] -> [" +
              usCurrentPartNumber + "]");
    if (usPsnNodePartNumber != usOrigPartNumber)
      QKT_TRACE("QKTUpdateUtil::RegisterNewPsnNode -> usPsnNodePartNumber != usOrigPartNumber !");
    spIProductOnReference->SetPartNumber(usCurrentPartNumber);
  }
  QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnCatiaFileNode, &spIProductOnReference,
                                                   spIProductOnReference->GetPartNumber(), QKTIPdmNode_var()),
               "g_QKTLoadManager.AddCatiaFilePdmItem");
  // The design tables of the window follow the new item; only where design tables are in use.
  unsigned char bUseDesignTables = 0;
  CATUnicodeString usDesignTableRelType;
  if (SUCCEEDED(QKTPdmSessionUtil::GetDesignTableInformation(&bUseDesignTables, &usDesignTableRelType)) &&
      bUseDesignTables) {
    QKT_TRACE("QKTUpdateUtil::RegisterNewPsnNode -> trying to synchronize design tables");
    QKTSynchronizePartManager* pManager = new QKTSynchronizePartManager();
    HRESULT hr = pManager->StartProcessing();
    CATBoolean bAllTransactionsSuccessful = 0;
    if (SUCCEEDED(hr)) hr = pManager->GetProcessingResult(&bAllTransactionsSuccessful);
    pManager->Release();
    if (FAILED(hr) || !bAllTransactionsSuccessful)
      QKT_TRACE("QKTUpdateUtil::RegisterNewPsnNode -> could not synchronize design tables");
  }
  CATError::CATCleanLastError();  // what the design tables left is not the caller's
  return S_OK;
}

HRESULT QKTUpdateUtil::RegisterNewCatDrawing(const CATListValCATUnicodeString& AttributeNamesFromDialog,
                                             const CATListPtrQKTAttributeValuesContainer& AttributeValuesFromDialog,
                                             const CATListPtrQKTDialogElementContainer& DialogElements,
                                             CATDocument* pDrwDoc) {
  QKTDebugUtil debug("QKTUpdateUtil::RegisterNewCatDrawing", 0);
  (void)DialogElements;  // part of the form's call, carries nothing the registration reads
  QKT_ASSERT(pDrwDoc != NULL);
  // The name the PDM gives the item is compared with the file name without extension: a file
  // name without one is refused before the server is asked.
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(pDrwDoc, &usFileName), "QKTFileUtil::GetFileName");
  CATUnicodeString usFormerName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usFormerName),
               "QKTFileUtil::GetFileNameWithoutExtension");
  QKTDialogObjContainer DialogObjectContainer;
  QKT_CHECK_HR(DialogObjectContainer.SetAttributeNamesList(AttributeNamesFromDialog),
               "DialogObjectContainer.SetAttributeNamesList");
  QKT_CHECK_HR(DialogObjectContainer.SetAttributeValuesList(AttributeValuesFromDialog),
               "DialogObjectContainer.SetAttributeValuesList");
  CATUnicodeString usPdmClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATDRAWING, &usPdmClass, NULL, NULL,
                                                        QKT_BOM_TYPE_NONBOM, NULL),
               "QKTPdmSessionUtil::GetCatiaFileClassInfo");
  QKT_CHECK_HR(DialogObjectContainer.SetClass(usPdmClass), "DialogObjectContainer.SetClass");
  QKTCatiaProperties Properties;
  QKT_CHECK_HR(Properties.AppendCatiaProperty("CatiaFileName", usFileName), "AppendCatiaProperty");
  CATListValQKTCatiaProperties PropertySets;
  PropertySets.Append(Properties);
  QKT_CHECK_HR(DialogObjectContainer.SetCatiaPropertiesList(PropertySets), "DialogObjectContainer.SetCatiaPropertiesList");
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  // A number the form gives the drawing is read before it is sent; without one the PDM numbers it.
  CATUnicodeString usNumberAttr, usNumber;
  if (SUCCEEDED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER, &usNumberAttr,
                                                               0)) &&
      usNumberAttr != "") {
    const int pos = AttributeNamesFromDialog.Locate(usNumberAttr);
    if (pos > 0 && AttributeValuesFromDialog[pos] && FAILED(AttributeValuesFromDialog[pos]->GetAttributeValue(&usNumber)))
      usNumber = "";
  }
  CATError::CATCleanLastError();  // no number to read: nothing to ask
  QKT_CHECK_HR(QKTUpdateUtilNumberIsFree(usPdmClass, usNumber, usFileName), "QKTUpdateUtilNumberIsFree");
  CATIDOMDocument_var spIDOMDocumentOnResponse;
  QKTChangeGate::ReadMade read({"createItem"});  // the number was read: no item of the class holds it
  QKT_CHECK_HR(spICommunicationServicesOnComm->CreateItem(DialogObjectContainer, &spIDOMDocumentOnResponse,
                                                          CATIProduct_var()),
               "spICommunicationServicesOnComm->CreateItem");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATBaseUnknown_var NewObjectNodes, NewRelationNodes;
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spIDOMDocumentOnResponse, &NewObjectNodes, &NewRelationNodes),
               "spIPdmNodeCont->UpdatePdmGraph");
  QKTIPdmObjNode_var spIPdmNodeOnNewCatDrwNode;
  QKT_CHECK_HR(QKTUpdateUtilNewItemOf(NewObjectNodes, usPdmClass, usFileName, &spIPdmNodeOnNewCatDrwNode), "NewObjectNodes");
  QKT_CHECK_VAR(spIPdmNodeOnNewCatDrwNode);
  unsigned char bIsCatiaFileNode = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmNodeOnNewCatDrwNode, &bIsCatiaFileNode),
               "QKTPdmGraphUtil::IsCatiaFileNode");
  QKT_ASSERT(bIsCatiaFileNode);
  QKTIPdmNode_var spIPdmNode(spIPdmNodeOnNewCatDrwNode);
  QKT_CHECK_VAR(spIPdmNode);
  CATUnicodeString usPdmFileObjInfo, usPdmObjName;
  QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(spIPdmNode, &usPdmFileObjInfo, &usPdmObjName),
               "QKTInfoUtil::GetPdmFileObjInfo");
  if (usPdmObjName != usFormerName) {
    // The PDM's name becomes a file name of the exchange map through the checked join of the save.
    QKT_CHECK_HR(QKTDocUtil::SaveCatDocInExMapAs(pDrwDoc, usPdmObjName, "", "", NULL, 0),
                 "QKTDocUtil::SaveCatDocInExMapAs");
    pDrwDoc->SetDirty(TRUE);
    CATUnicodeString usNewFileName;
    QKT_CHECK_HR(QKTFileUtil::GetFileName(pDrwDoc, &usNewFileName), "QKTFileUtil::GetFileName");
    QKT_TRACE("QKTUpdateUtil::RegisterNewCatDrawing -> '" + usPdmObjName + "' != '" + usFormerName + "' -> saved as '" +
              usNewFileName + "'.");
  }
  QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNode, NULL, "", QKTIPdmNode_var()),
               "g_QKTLoadManager.AddCatiaFilePdmItem");
  return S_OK;
}

HRESULT QKTUpdateUtil::CountPdmFilesNamed(const CATUnicodeString& iusClass, const CATUnicodeString& iusFileName,
                                          int* opCount, bool* obAsked) {
  QKTDebugUtil debug("QKTUpdateUtil::CountPdmFilesNamed", 0);
  QKT_ASSERT(opCount != NULL && obAsked != NULL);
  *opCount = 0;
  *obAsked = false;
  CATUnicodeString usFileNameAttr;
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  for (int i = 1; i <= pSchema->GetAttributeCount() && usFileNameAttr == ""; i++) {
    QKTSchemaAttribute* pAttribute = NULL;
    if (SUCCEEDED(pSchema->GetAttributePtr(i, &pAttribute)) && pAttribute && pAttribute->GetIsFileName())
      usFileNameAttr = pAttribute->GetName();
  }
  CATError::CATCleanLastError();  // an attribute that cannot be read names no file
  if (usFileNameAttr == "") QKT_RETURN_OK;
  // From here on the PDM is asked: a failure is its answer's (or that none came), not the schema's.
  *obAsked = true;
  CATIDOMDocument_var spResponse;
  CATUnicodeString usCount;
  QKT_CHECK_HR(QKTPdmGraphUtil::QueryByStringAttribute(iusClass, usFileNameAttr, iusFileName, true, &spResponse),
               "QKTPdmGraphUtil::QueryByStringAttribute");
  QKT_CHECK_HR(QKTXmlUtil::GetPdmResponseReturnString(spResponse, &usCount), "QKTXmlUtil::GetPdmResponseReturnString");
  int Count = 0;
  if (usCount.ConvertToNum(&Count) != 1 || Count < 0) {
    QKT_TRACE("QKTUpdateUtil::CountPdmFilesNamed -> the count '" + usCount + "' is no number");
    QKT_RETURN_ERROR(QKTMessageUtil::XmlResponseError("", "the PDM's count of the files named \"" + iusFileName +
                                                              "\" is no number: \"" + usCount + "\"", "", 0));
  }
  *opCount = Count;
  QKT_RETURN_OK;
}
