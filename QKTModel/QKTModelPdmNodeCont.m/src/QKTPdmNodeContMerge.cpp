// Merging a server response into the PDM graph.
//
// A merge runs in two halves. The check reads the whole response and decides everything that
// can make it fail on the response's account: the single "function" element, the class and key
// of every object and relation (a class the schema does not define is judged by the relevant
// base class that the server names in "QktRelevantBaseClass", for objects and relations alike),
// the kind of every key against the graph and the rest of the response, the keys of the
// deletion lists, and the attributes of every element (each key's node is made aside and bound to
// its element there, and stamped with the action index the merge will take: an attribute no node
// can hold refuses the response). A response that fails the check changes nothing: not the graph,
// not the action index, not the session index. Only then does the merge take the new action index
// and change the graph: file the bound nodes (one node per key, in place of the node the graph
// held), let them supersede older nodes, tie the relations to their objects and remove what the
// response deletes.
//
// The response's elements are read from the DOM once: the check reads each into the compact tree
// its node will hold and judges it from there, and the node takes that tree. The check also keeps
// the node it found in the graph under each key, which the merge replaces without looking it up
// again (unless the graph changed in between).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATDOMDirectAccess.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTENodeAttributesOnNode.h"
#include "QKTEPdmNodeContOnPdmNodeCont.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "CATIProduct.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"
#include "QKTTraceUtil.h"
#include "QKTXmlTree.h"
#include "QKTXmlUtil.h"

// One element of the response that the merge reads into a node, and what the check found out
// about it.
struct QKTPdmMergeItem {
  CATIDOMElement_var spElement;  // the last element of this key in the response
  std::unique_ptr<QKTXmlTree> pTree;  // that element read, for the node to take
  CATUnicodeString usKey;
  QKTSchemaObject* pSchemaObject = NULL;      // objects: the definition the node is bound to
  QKTSchemaRelation* pSchemaRelation = NULL;  // relations: likewise
  // Whether the element's "QktInfo" list has a "QktSupersedes" entry: only such a node can take
  // the place of another one.
  bool bMaySupersede = true;
  // The node the graph held under the key when the response was checked, or null.
  CATBaseUnknown_var spNodeInGraph;
  // The fresh node of the key, made aside and bound to the element by the check; the merge files
  // it.
  CATBaseUnknown_var spBound;
};

struct QKTPdmMergePlan {
  std::vector<QKTPdmMergeItem> Objects;    // response order, one per key
  std::vector<QKTPdmMergeItem> Relations;  // likewise
  std::vector<CATUnicodeString> ObjectsToDelete;
  std::vector<CATUnicodeString> RelationsToDelete;
  // Whether the items' nodes in the graph are still those the check found: false once the graph
  // has changed in between (the default root node removed).
  bool bNodesInGraphHold = true;
  // The action index the merge takes (the one after the current one), stamped on the nodes as
  // they are bound.
  int iActionIndex = 0;
};

namespace {

const char* const kObject = "object";
const char* const kRelation = "relation";

// What the check reads of one element of the response: the element is read once, through the
// DOM's direct access, into the tree its node will hold (QKTXmlTree), and the check reads that:
// the "a" children, each with the value of its XML attribute "name" (empty without one) and its
// character data (the first text or CDATA child, empty without one), in order, and the "v"
// entries of its "QktInfo" list likewise (none unless exactly one "a" child is named "QktInfo").
// The texts are read in place and copied only for the names asked for.
class CheckedElement {
 public:
  HRESULT Read(const CATIDOMElement_var& ispElement) {
    m_Attrs.clear();
    m_Entries.clear();
    m_pTree.reset(new QKTXmlTree());
    QKT_CHECK_HR(m_pTree->Assign(ispElement), "QKTXmlTree::Assign");
    const QKTXmlTree& tree = *m_pTree;
    const QKTXmlTree::Id infoList = ReadPairs(tree, QKTXmlTree::kRoot, m_a, &m_Attrs);
    if (infoList != kNoInfoList) ReadPairs(tree, infoList, m_v, &m_Entries);
    QKT_RETURN_OK;
  }
  // The tree read, for the node; the element is not read from any more.
  std::unique_ptr<QKTXmlTree> TakeTree() {
    m_Attrs.clear();
    m_Entries.clear();
    return std::move(m_pTree);
  }
  // The value of the only "a" child of that name; the number of "a" children of that name.
  int FindAttribute(const std::string& iName, CATUnicodeString* pusValue) const {
    int n = 0;
    for (const Pair& a : m_Attrs)
      if (a.name == iName && ++n == 1) *pusValue = CATUnicodeString(std::string(a.value));
    return n;
  }
  // The value of the first entry named iEntry of the element's "QktInfo" list, or the empty text,
  // and whether the list has an entry named iPresent.
  void QktInfoEntry(const std::string& iEntry, CATUnicodeString* pusValue, const std::string& iPresent,
                    bool* pbPresent) const {
    *pusValue = "";
    *pbPresent = false;
    bool bValueFound = false;
    for (const Pair& e : m_Entries) {
      if (!bValueFound && e.name == iEntry) {
        *pusValue = CATUnicodeString(std::string(e.value));
        bValueFound = true;
      }
      if (e.name == iPresent) *pbPresent = true;
    }
  }

 private:
  struct Pair {
    std::string_view name, value;
  };
  static constexpr QKTXmlTree::Id kNoInfoList = static_cast<QKTXmlTree::Id>(-1);
  // The child elements of the tag, each with its "name" and its character data, into oPairs;
  // the only one named "QktInfo", or kNoInfoList.
  QKTXmlTree::Id ReadPairs(const QKTXmlTree& iTree, QKTXmlTree::Id iElement, QKTXmlName iTag,
                           std::vector<Pair>* oPairs) const {
    QKTXmlTree::Id infoList = kNoInfoList;
    int nInfoLists = 0;
    const size_t nChildren = iTree.ChildCount(iElement);
    for (size_t i = 0; i < nChildren; ++i) {
      const QKTXmlTree::Child child = iTree.ChildAt(iElement, i);
      if (child.kind != QKTXmlTree::kElement || iTree.Tag(child.index) != iTag) continue;
      Pair pair;
      if (!iTree.FindAttr(child.index, m_name, &pair.name)) pair.name = std::string_view();
      iTree.GetCharData(child.index, &pair.value);
      if (pair.name == "QktInfo") {
        ++nInfoLists;
        infoList = child.index;
      }
      oPairs->push_back(pair);
    }
    return nInfoLists == 1 ? infoList : kNoInfoList;
  }

  const QKTXmlName m_a = QKTXmlNameOf("a"), m_v = QKTXmlNameOf("v"), m_name = QKTXmlNameOf("name");
  std::unique_ptr<QKTXmlTree> m_pTree;
  std::vector<Pair> m_Attrs, m_Entries;
};

// The schema definitions by class name, looked up once per name and merge.
class SchemaLookup {
 public:
  explicit SchemaLookup(QKTSchema* ipSchema) : m_pSchema(ipSchema) {}
  QKTSchemaObject* Object(const CATUnicodeString& iusName) { return Find(iusName).pObject; }
  QKTSchemaRelation* Relation(const CATUnicodeString& iusName) { return Find(iusName).pRelation; }
  bool Defined(const CATUnicodeString& iusName) {
    const Entry& e = Find(iusName);
    return e.pObject || e.pRelation;
  }

 private:
  struct Entry {
    QKTSchemaObject* pObject = NULL;
    QKTSchemaRelation* pRelation = NULL;
  };
  const Entry& Find(const CATUnicodeString& iusName) {
    auto it = m_Cache.find(iusName.StdString());
    if (it != m_Cache.end()) return it->second;
    Entry e;
    QKTSchemaNode* pNode = NULL;
    if (m_pSchema && iusName != "" && SUCCEEDED(m_pSchema->GetNodePtr(iusName, &pNode)) && pNode) {
      e.pObject = dynamic_cast<QKTSchemaObject*>(pNode);
      e.pRelation = dynamic_cast<QKTSchemaRelation*>(pNode);
    }
    // A name the schema does not know is an answer here, not an error.
    if (!pNode) CATError::CATCleanLastError();
    return m_Cache.emplace(iusName.StdString(), e).first->second;
  }
  QKTSchema* m_pSchema;
  std::unordered_map<std::string, Entry> m_Cache;
};

// The keys of the response's objects (kind 1) and relations (kind 2), each with the item it is
// filed with: open addressing with linear probing over a power-of-two table of (hash, kind,
// item) slots, at most half full. A key's text is compared with its item's key only where the
// hashes are equal.
class ResponseKeys {
 public:
  struct Slot {
    unsigned int uiHash = 0;
    int iKind = 0;  // 0: a free slot
    size_t iItem = 0;
  };
  // Room for iKeys keys in all.
  void Reserve(size_t iKeys) {
    size_t capacity = 16;
    while (capacity < 2 * iKeys + 2) capacity *= 2;
    if (capacity <= m_Slots.size()) return;
    std::vector<Slot> old(capacity);
    old.swap(m_Slots);
    for (const Slot& slot : old)
      if (slot.iKind) *FreeSlot(slot.uiHash) = slot;
  }
  // The slot of the key: the one it is filed in (kind not 0), else the free one where it goes.
  Slot& Find(const CATUnicodeString& iusKey, const QKTPdmMergePlan& iPlan) {
    unsigned int uiHash = 0;
    uiHash %= iusKey;
    if (m_Slots.empty()) Reserve(1);
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = Home(uiHash, mask);; i = (i + 1) & mask) {
      Slot& slot = m_Slots[i];
      if (!slot.iKind) {
        slot.uiHash = uiHash;
        return slot;
      }
      if (slot.uiHash == uiHash && (slot.iKind == 1 ? iPlan.Objects : iPlan.Relations)[slot.iItem].usKey == iusKey)
        return slot;
    }
  }
  // Files a key in the free slot Find gave for it; the table must have room (Reserve).
  void File(Slot& ioFree, int iKind, size_t iItem) {
    ioFree.iKind = iKind;
    ioFree.iItem = iItem;
  }

 private:
  static size_t Home(unsigned int iHash, size_t iMask) { return (iHash * 2654435761u) & iMask; }
  Slot* FreeSlot(unsigned int iHash) {
    const size_t mask = m_Slots.size() - 1;
    size_t i = Home(iHash, mask);
    while (m_Slots[i].iKind) i = (i + 1) & mask;
    return &m_Slots[i];
  }
  std::vector<Slot> m_Slots;
};

// The check of one response, building the plan of the merge.
class ResponseCheck {
 public:
  ResponseCheck(QKTNodeContainer& iGraph, QKTSchema* ipSchema, QKTPdmMergePlan& oPlan)
      : m_Graph(iGraph), m_Schema(ipSchema), m_Plan(oPlan) {}

  HRESULT Run(const CATIDOMDocument_var& ispIDOMDocument) {
    QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::CheckResponse", 0);
    QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&m_usClassAttr), "QKTSchemaUtil::GetClassAttr");
    QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&m_usKeyAttr), "QKTSchemaUtil::GetKeyAttr");
    QKT_CHECK_HR(QKTSchemaUtil::GetRelationAttr(&m_usRelationAttr), "QKTSchemaUtil::GetRelationAttr");
    QKT_ASSERT(m_usClassAttr != "");
    QKT_ASSERT(m_usKeyAttr != "");
    m_ClassAttr = m_usClassAttr.StdString();
    m_KeyAttr = m_usKeyAttr.StdString();
    m_RelationAttr = m_usRelationAttr.StdString();

    CATIDOMElement_var spIDOMElementOnDocumentRoot;
    QKT_CHECK_HR(ispIDOMDocument->GetDocumentElement(spIDOMElementOnDocumentRoot), "spIDOMDocument->GetDocumentElement");
    QKT_ASSERT(spIDOMElementOnDocumentRoot != NULL_var);
    CATListValCATBaseUnknown_var Functions;
    QKT_CHECK_HR(CATDOMGetChildElements(spIDOMElementOnDocumentRoot, "function", "", "", Functions),
                 "QKTXmlUtil::GetElements");
    if (Functions.Size() != 1) QKT_RETURN_ERROR(QKTMessageUtil::ResponseFunctionCountError(Functions.Size()));
    CATIDOMElement_var spIDOMElementOnFunctionNode(Functions[1]);
    QKT_CHECK_VAR(spIDOMElementOnFunctionNode);
    CATUnicodeString usFunctionName;
    // A function without a name reads as an empty name.
    if (FAILED(spIDOMElementOnFunctionNode->GetAttribute("name", usFunctionName))) {
      CATError::CATCleanLastError();
      usFunctionName = "";
    }
    CATListValCATBaseUnknown_var ObjectElements;
    if (usFunctionName == "dynamicInvoke")
      QKT_CHECK_HR(QKTXmlUtil::GetOutArgObjectsOfInvokeFunction(spIDOMElementOnFunctionNode, &ObjectElements),
                   "QKTXmlUtil::GetOutArgObjectsOfInvokeFunction");
    else
      QKT_CHECK_HR(CATDOMGetChildElements(spIDOMElementOnFunctionNode, "o", "", "", ObjectElements),
                   "QKTXmlUtil::GetElements");
    QKT_CHECK_HR(ReadCandidates(ObjectElements, true), "ReadPdmNodesOfType object");

    // The relations and the deletion lists, at any depth, in one walk of the document.
    CATListValCATBaseUnknown_var RelationElements, ObjectDeletions, RelationDeletions;
    QKT_CHECK_HR(ElementsAnywhere(spIDOMElementOnDocumentRoot, &RelationElements, &ObjectDeletions, &RelationDeletions),
                 "spIDOMDocument->GetElementsByTagName");
    QKT_CHECK_HR(ReadCandidates(RelationElements, false), "ReadPdmNodesOfType relation");
    QKT_CHECK_HR(ReadDeletions(ObjectDeletions, "objectToDelete", true, &m_Plan.ObjectsToDelete), "objectToDelete");
    QKT_CHECK_HR(ReadDeletions(RelationDeletions, "relationToDelete", false, &m_Plan.RelationsToDelete),
                 "relationToDelete");
    QKT_RETURN_OK;
  }

 private:
  // Every "r", "objectToDelete" and "relationToDelete" element of the document, the document
  // element included, each kind in document order.
  static HRESULT ElementsAnywhere(const CATIDOMElement_var& ispRoot, CATListValCATBaseUnknown_var* pRelations,
                                  CATListValCATBaseUnknown_var* pObjectDeletions,
                                  CATListValCATBaseUnknown_var* pRelationDeletions) {
    auto sort = [&](const CATIDOMElement_var& ispElement) -> HRESULT {
      CATUnicodeString usTag;
      QKT_CHECK_HR(ispElement->GetTagName(usTag), "spIDOMElement->GetTagName");
      if (usTag == "r")
        pRelations->Append(ispElement);
      else if (usTag == "objectToDelete")
        pObjectDeletions->Append(ispElement);
      else if (usTag == "relationToDelete")
        pRelationDeletions->Append(ispElement);
      QKT_RETURN_OK;
    };
    QKT_CHECK_HR(sort(ispRoot), "GetTagName");
    CATListValCATUnicodeString Tags;
    Tags.Append("r");
    Tags.Append("objectToDelete");
    Tags.Append("relationToDelete");
    CATIDOMNodeList_var spIDOMNodeList;
    QKT_CHECK_HR(ispRoot->GetElementsByTagNames(Tags, FALSE, spIDOMNodeList), "spIDOMDocument->GetElementsByTagName");
    unsigned int uiLength = 0;
    if (!!spIDOMNodeList) QKT_CHECK_HR(spIDOMNodeList->GetLength(uiLength), "spIDOMNodeList->GetLength");
    for (unsigned int i = 0; i < uiLength; ++i) {
      CATIDOMNode_var spIDOMNode;
      QKT_CHECK_HR(spIDOMNodeList->Item(i, spIDOMNode), "spIDOMNodeList->Item");
      CATIDOMElement_var spIDOMElement(spIDOMNode);
      QKT_CHECK_VAR(spIDOMElement);
      QKT_CHECK_HR(sort(spIDOMElement), "GetTagName");
    }
    QKT_RETURN_OK;
  }

  // The kind a key has in the graph: 0 none, 1 object, 2 relation; the node in pspNode when given.
  int KindInGraph(const CATUnicodeString& iusKey, CATBaseUnknown_var* pspNode = nullptr) {
    CATBaseUnknown_var spNode;
    unsigned char bFound = FALSE;
    if (FAILED(m_Graph.GetNodeByKey(iusKey, &spNode, &bFound)) || !bFound) return 0;
    const int iKind = QKTIPdmObjNode_var(spNode) != NULL_var ? 1 : 2;
    if (pspNode) *pspNode = std::move(spNode);
    return iKind;
  }

  HRESULT ReadCandidates(const CATListValCATBaseUnknown_var& iElements, bool ibObjects) {
    const char* usXmlType = ibObjects ? "o" : "r";
    const int iOwnKind = ibObjects ? 1 : 2;
    std::vector<QKTPdmMergeItem>& Items = ibObjects ? m_Plan.Objects : m_Plan.Relations;
    Items.reserve(Items.size() + static_cast<size_t>(iElements.Size()));
    m_Keys.Reserve(m_Plan.Objects.size() + m_Plan.Relations.size() + static_cast<size_t>(iElements.Size()));
    CheckedElement& Attrs = m_Reader;
    for (int i = 1; i <= iElements.Size(); ++i) {
      CATIDOMElement_var spIDOMElement(iElements[i]);
      QKT_CHECK_VAR(spIDOMElement);
      QKT_CHECK_HR(Attrs.Read(spIDOMElement), "CATDOMReadSubtree");
      CATUnicodeString usClass;
      if (Attrs.FindAttribute(m_ClassAttr, &usClass) != 1) continue;  // not a PDM node of the schema's form
      if (usClass == "") QKT_RETURN_ERROR(QKTMessageUtil::ResponseEmptyValueError(usXmlType, m_usClassAttr));
      CATUnicodeString usBaseClass;
      bool bMaySupersede = true;
      Attrs.QktInfoEntry(m_RelevantBaseClass, &usBaseClass, m_Supersedes, &bMaySupersede);
      if (!m_Schema.Defined(usClass)) {
        QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::ReadPdmNodesOfType -> using relevant base class [" + usBaseClass +
                  "] instead of actual class [" + usClass + "]");
        if (usBaseClass == "" || !m_Schema.Defined(usBaseClass)) {
          CATUnicodeString usIndex;
          usIndex.BuildFromNum(i);
          QKT_TRACE(CATUnicodeString("QKTEPdmNodeContOnPdmNodeCont::ReadPdmNodesOfType(") + usXmlType + ") i:" +
                    usIndex + " -> class [" + usClass + "] is not defined in QKTSchema, ignoring node.");
          continue;
        }
      }
      CATUnicodeString usKey;
      const int nKeys = Attrs.FindAttribute(m_KeyAttr, &usKey);
      if (nKeys != 1) {
        QKT_TRACE(nKeys == 0 ? "WARNING: QKTXmlUtil::GetElements returned no attribute"
                             : "WARNING: QKTXmlUtil::GetElements returned more than one attribute");
        QKT_TRACE("         with name " + m_usKeyAttr);
        continue;
      }
      if (usKey == "") QKT_RETURN_ERROR(QKTMessageUtil::ResponseEmptyValueError(usXmlType, m_usKeyAttr));

      // The kind of a key is fixed: by the graph and by the rest of this response. The key is
      // filed at once: a check that fails below fails the whole response.
      CATBaseUnknown_var spNodeInGraph;
      const int iKind = KindInGraph(usKey, &spNodeInGraph);
      ResponseKeys::Slot& Filed = m_Keys.Find(usKey, m_Plan);
      const bool bFiledBefore = Filed.iKind != 0;
      if (!bFiledBefore) m_Keys.File(Filed, iOwnKind, Items.size());
      const bool bOtherKindInResponse = bFiledBefore && Filed.iKind != iOwnKind;
      if ((iKind != 0 && iKind != iOwnKind) || bOtherKindInResponse)
        QKT_RETURN_ERROR(QKTMessageUtil::ResponseKindMismatchError(usKey, ibObjects ? kObject : kRelation,
                                                                   ibObjects ? kRelation : kObject));

      // The definition the node will be bound to, by the class the node reports.
      QKTPdmMergeItem Item;
      Item.spElement = spIDOMElement;
      Item.usKey = usKey;
      Item.bMaySupersede = bMaySupersede;
      Item.spNodeInGraph = std::move(spNodeInGraph);
      if (ibObjects) {
        const CATUnicodeString& usBindClass = usBaseClass != "" ? usBaseClass : usClass;
        Item.pSchemaObject = m_Schema.Object(usBindClass);
        if (!Item.pSchemaObject) QKT_RETURN_ERROR(QKTMessageUtil::ResponseClassNotDefinedError(usBindClass, usKey));
      } else {
        CATUnicodeString usRelationClass;
        if (Attrs.FindAttribute(m_RelationAttr, &usRelationClass) != 1 || usRelationClass == "")
          QKT_RETURN_ERROR(QKTMessageUtil::ResponseRelationWithoutClassError(usKey, m_usRelationAttr));
        Item.pSchemaRelation = m_Schema.Relation(usRelationClass);
        if (!Item.pSchemaRelation && usBaseClass != "") Item.pSchemaRelation = m_Schema.Relation(usBaseClass);
        if (!Item.pSchemaRelation)
          QKT_RETURN_ERROR(QKTMessageUtil::ResponseClassNotDefinedError(usRelationClass, usKey));
      }
      Item.pTree = Attrs.TakeTree();
      // The same key again: one node, carrying the last element sent for it.
      if (bFiledBefore)
        Items[Filed.iItem] = std::move(Item);
      else
        Items.push_back(std::move(Item));
    }
    QKT_RETURN_OK;
  }

  HRESULT ReadDeletions(const CATListValCATBaseUnknown_var& Elements, const char* iTag, bool ibObjects,
                        std::vector<CATUnicodeString>* pKeys) {
    for (int i = 1; i <= Elements.Size(); ++i) {
      CATUnicodeString usKey;
      QKT_CHECK_HR(QKTXmlUtil::GetCharData(CATIDOMNode_var(Elements[i]), &usKey), "QKTXmlUtil::GetCharData");
      if (usKey == "") QKT_RETURN_ERROR(QKTMessageUtil::ResponseEmptyValueError(iTag, "key"));
      const int iKind = KindInGraph(usKey);
      const ResponseKeys::Slot& Filed = m_Keys.Find(usKey, m_Plan);
      const bool bOtherKindInResponse = Filed.iKind != 0 && Filed.iKind != (ibObjects ? 1 : 2);
      if ((iKind != 0 && iKind != (ibObjects ? 1 : 2)) || bOtherKindInResponse)
        QKT_RETURN_ERROR(QKTMessageUtil::ResponseKindMismatchError(usKey, ibObjects ? kObject : kRelation,
                                                                   ibObjects ? kRelation : kObject));
      pKeys->push_back(usKey);
    }
    QKT_RETURN_OK;
  }

  QKTNodeContainer& m_Graph;
  SchemaLookup m_Schema;
  QKTPdmMergePlan& m_Plan;
  CATUnicodeString m_usClassAttr, m_usKeyAttr, m_usRelationAttr;
  // The same as UTF-8 texts, as the elements read are compared with them.
  std::string m_ClassAttr, m_KeyAttr, m_RelationAttr;
  ResponseKeys m_Keys;
  // Read for every element in turn, kept from one to the next.
  const std::string m_RelevantBaseClass = "QktRelevantBaseClass";
  const std::string m_Supersedes = "QktSupersedes";
  CheckedElement m_Reader;
};

}  // namespace

// ---- The merge --------------------------------------------------------------------------------

HRESULT QKTEPdmNodeContOnPdmNodeCont::UpdatePdmGraph(const CATIDOMDocument_var& ispIDOMDocumentOnResponse,
                                                     CATListValCATBaseUnknown_var* pObjNodesRead,
                                                     CATListValCATBaseUnknown_var* pRelNodesRead) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::UpdatePdmGraph", 0);
  QKTPdmMergePlan Plan;
  if (!!ispIDOMDocumentOnResponse) {
    QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&m_pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
    ResponseCheck Check(*this, m_pSchema, Plan);
    QKT_CHECK_HR(Check.Run(ispIDOMDocumentOnResponse), "ReadPdmNodes");
    QKT_CHECK_HR(BindMergePlan(Plan), "BindMergePlan");
  }
  QKT_CHECK_HR(QKTGlobVarsUtil::IncActionIndex(), "QKTGlobVarsUtil::IncActionIndex");
  int iActionIndex = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetCurrentActionIndex(&iActionIndex), "QKTGlobVarsUtil::GetCurrentActionIndex");
  QKT_ASSERT(iActionIndex == Plan.iActionIndex || !ispIDOMDocumentOnResponse);
  if (m_bDefaultRootNodeCreated) {
    QKT_CHECK_HR(RemoveDefaultRootNode(), "RemoveDefaultRootNode");
    Plan.bNodesInGraphHold = false;
  }
  if (!ispIDOMDocumentOnResponse) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var Objs, Rels;
  QKT_CHECK_HR(ApplyMergePlan(Plan, &Objs, &Rels), "ApplyMergePlan");
  if (pObjNodesRead) *pObjNodesRead = Objs;
  if (pRelNodesRead) *pRelNodesRead = Rels;
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::UpdatePdmGraph(const CATUnicodeString& iusFilePath,
                                                     CATListValCATBaseUnknown_var* pObjNodesRead,
                                                     CATListValCATBaseUnknown_var* pRelNodesRead) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::UpdatePdmGraph", 0);
  CATIDOMDocument_var spIDOMDocument;
  if (iusFilePath != "") QKT_CHECK_HR(QKTXmlUtil::GetDomDocument(iusFilePath, &spIDOMDocument), "GetDomDocument");
  QKT_CHECK_HR(UpdatePdmGraph(spIDOMDocument, pObjNodesRead, pRelNodesRead), "UpdatePdmGraph");
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::BindMergePlan(QKTPdmMergePlan& ioPlan) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::BindMergePlan", 0);
  // Each node is made ready while it is at hand: its attributes, its key, its schema definition
  // and the action index of the merge. Nothing of it reaches the graph before the merge files it.
  QKT_CHECK_HR(QKTGlobVarsUtil::GetCurrentActionIndex(&ioPlan.iActionIndex), "QKTGlobVarsUtil::GetCurrentActionIndex");
  ++ioPlan.iActionIndex;
  int iCounted = 0;
  for (int iKind = 0; iKind < 2; ++iKind) {
    for (QKTPdmMergeItem& Item : iKind == 0 ? ioPlan.Objects : ioPlan.Relations) {
      CATBaseUnknown_var spNode;
      QKT_CHECK_HR(CreatePdmNode(iKind == 0 ? "QKTPdmObjNode" : "QKTPdmRelNode", Item.usKey, &spNode, FALSE),
                   iKind == 0 ? "CreatePdmObjNode" : "CreatePdmRelNode");
      QKTINodeAttributes_var spINodeAttributesOnQktNode(spNode);
      QKT_CHECK_VAR(spINodeAttributesOnQktNode);
      // The node takes the tree the check read its element into; a node of another make reads
      // the element itself.
      QKTENodeAttributesOnNode* pAttributes =
          dynamic_cast<QKTENodeAttributesOnNode*>(static_cast<QKTINodeAttributes*>(spINodeAttributesOnQktNode));
      const HRESULT hrBound = pAttributes && Item.pTree ? pAttributes->SetXmlTree(*Item.pTree)
                                                        : spINodeAttributesOnQktNode->SetXmlElement(Item.spElement);
      Item.pTree.reset();
      if (FAILED(hrBound)) {
        // The node's own refusal names no key: the response's refusal does. The node made
        // aside goes with its handle.
        const CATUnicodeString usAttr = pAttributes ? pAttributes->FirstUntakenAttributeName() : CATUnicodeString();
        CATError::CATCleanLastError();
        QKT_RETURN_ERROR(QKTMessageUtil::ResponseAttributeRefusedError(Item.usKey, usAttr));
      }
      QKTIPdmNode_var spIPdmNodeOnNode(spNode);
      QKT_CHECK_VAR(spIPdmNodeOnNode);
      QKT_CHECK_HR(spIPdmNodeOnNode->SetPdmKey(), "spIPdmNodeOnNode->SetPdmKey");
      if (iKind == 0) {
        QKT_CHECK_HR(spIPdmNodeOnNode->SetSchemaNodePtr(Item.pSchemaObject), "UpdateNodeSchemaPtr");
        QKT_CHECK_HR(QKTIPdmObjNode_var(spNode)->SetSchemaObjectPtr(Item.pSchemaObject), "UpdateNodeSchemaPtr");
      } else {
        QKT_CHECK_HR(spIPdmNodeOnNode->SetSchemaNodePtr(Item.pSchemaRelation), "UpdateNodeSchemaPtr");
        QKT_CHECK_HR(QKTIPdmRelNode_var(spNode)->SetSchemaRelationPtr(Item.pSchemaRelation), "UpdateNodeSchemaPtr");
      }
      ++iCounted;  // over the objects, then the relations
      if (FAILED(QKTInfoUtil::SetActionIndex(ioPlan.iActionIndex, &spIPdmNodeOnNode))) {
        CATUnicodeString usIndex;
        usIndex.BuildFromNum(iCounted);
        QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::UpdatePdmGraph -> i:" + usIndex + ": QKTInfoUtil::SetActionIndex !");
        CATError::CATCleanLastError();
      }
      Item.spBound = spNode;
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::ApplyMergePlan(QKTPdmMergePlan& ioPlan, CATListValCATBaseUnknown_var* pObjNodes,
                                                     CATListValCATBaseUnknown_var* pRelNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::ReadPdmNodes", 0);
  // Read: one node per key, the one the check bound (and stamped with this merge's action index)
  // in place of a node the graph already holds. The indexes of the graph take their room for the
  // new keys at once.
  ReserveNodes(ioPlan.Objects.size() + ioPlan.Relations.size());
  std::vector<unsigned char> ObjsMaySupersede, RelsMaySupersede;
  for (int iKind = 0; iKind < 2; ++iKind) {
    std::vector<QKTPdmMergeItem>& Items = iKind == 0 ? ioPlan.Objects : ioPlan.Relations;
    CATListValCATBaseUnknown_var* pNodes = iKind == 0 ? pObjNodes : pRelNodes;
    std::vector<unsigned char>& MaySupersede = iKind == 0 ? ObjsMaySupersede : RelsMaySupersede;
    MaySupersede.assign(static_cast<size_t>(pNodes->Size()), 1);
    MaySupersede.reserve(MaySupersede.size() + Items.size());
    for (QKTPdmMergeItem& Item : Items) {
      MaySupersede.push_back(Item.bMaySupersede ? 1 : 0);
      // The node of the key in the graph, as the check found it while the graph has not changed
      // since; the item lets go of it here, so that a replaced node goes when it is replaced.
      CATBaseUnknown_var spOldNode(Item.spNodeInGraph);
      Item.spNodeInGraph = NULL_var;
      unsigned char bFound = !!spOldNode;
      if (!ioPlan.bNodesInGraphHold) QKT_CHECK_HR(GetNodeByKey(Item.usKey, &spOldNode, &bFound), "GetNodeByKey");
      // The node the check bound takes the old node's place (and its node relations), or is
      // filed new.
      CATBaseUnknown_var spNode(Item.spBound);
      Item.spBound = NULL_var;
      QKT_CHECK_VAR(spNode);
      if (bFound)
        QKT_CHECK_HR(ReplaceNode(spOldNode, spNode), "ReplaceNode");
      else
        QKT_CHECK_HR(AppendNode(spNode), "AppendNode");
      pNodes->Append(spNode);
    }
  }

  QKT_CHECK_HR(ReplaceNodesIfNecessary(*pObjNodes, ObjsMaySupersede), "ReplaceNodesIfNecessary");
  QKT_CHECK_HR(ReplaceNodesIfNecessary(*pRelNodes, RelsMaySupersede), "ReplaceNodesIfNecessary");
  QKT_CHECK_HR(UpdateNodeRelations(pRelNodes), "UpdateNodeRelations");

  // Deletions: objects first (they take their relations along), then relations. A deleted node
  // leaves the session index too.
  for (int iKind = 0; iKind < 2; ++iKind) {
    const std::vector<CATUnicodeString>& Keys = iKind == 0 ? ioPlan.ObjectsToDelete : ioPlan.RelationsToDelete;
    for (size_t k = 0; k < Keys.size(); ++k) {
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(static_cast<int>(k));
      CATBaseUnknown_var spNode;
      unsigned char bFound = FALSE;
      QKT_CHECK_HR(GetNodeByKey(Keys[k], &spNode, &bFound), "GetNodeByKey");
      if (!bFound) {
        QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::RemoveNodesToBeDeleted -> i:" + usIndex + ": PDM node to be deleted with key [" +
                  Keys[k] + "] was not found, ignoring it");
        continue;
      }
      QKTIPdmNode_var spIPdmNodeToBeDeleted(spNode);
      QKT_CHECK_VAR(spIPdmNodeToBeDeleted);
      // The PDM says it deleted the line: the instances that stood for it are no new lines of
      // their parent, which an update would send again.
      if (iKind == 1) g_QKTLoadManager.NoteLinesDeletedInPdm(Keys[k]);
      QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::RemoveNodesToBeDeleted -> i:" + usIndex + ": removing PDM node [" +
                QKTTraceUtil::GetNodeString(spNode, FALSE) + "] from PDM graph");
      const HRESULT hr = RemoveNodeFromPdmGraph(&spIPdmNodeToBeDeleted, FALSE, FALSE, TRUE, NULL);
      // A deleted object that cannot be removed is reported in the trace and the others go on;
      // a deleted relation that cannot be removed ends the merge.
      if (FAILED(hr) && iKind == 0) {
        QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::RemoveNodesToBeDeleted -> i:" + usIndex + ": " +
                  QKTTraceUtil::GetNodeString(spNode, FALSE) + ": RemovePdmNodeFromContainer !");
        CATError::CATCleanLastError();
        continue;
      }
      QKT_CHECK_HR(hr, "RemovePdmNodeFromContainer");
    }
  }
  QKT_RETURN_OK;
}

// ---- Replacing, superseding and relinking ----------------------------------------------------

HRESULT QKTEPdmNodeContOnPdmNodeCont::ReplaceNodesIfNecessary(const CATListValCATBaseUnknown_var& ListOfNodes,
                                                              const std::vector<unsigned char>& iMaySupersede) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::ReplaceNodesIfNecessary", 0);
  QKT_ASSERT(iMaySupersede.size() == static_cast<size_t>(ListOfNodes.Size()));
  const CATUnicodeString usPrefix("QKTEPdmNodeContOnPdmNodeCont::ReplaceNodesIfNecessary -> i:");
  for (int i = 1; i <= ListOfNodes.Size(); ++i) {
    if (!iMaySupersede[static_cast<size_t>(i - 1)]) continue;
    QKTIPdmNode_var spIPdmNode(ListOfNodes[i]);
    QKT_CHECK_VAR(spIPdmNode);
    CATUnicodeString usSupersedes;
    unsigned char bFound = FALSE;
    if (FAILED(spIPdmNode->GetQktInfoAttr("QktSupersedes", &usSupersedes, FALSE, &bFound, TRUE))) {
      CATError::CATCleanLastError();
      continue;
    }
    if (!bFound || usSupersedes == "") continue;
    CATUnicodeString usIndex;
    usIndex.BuildFromNum(i);
    QKT_TRACE(usPrefix + usIndex + " -> checking whether superseding node is necessary:");
    // The server states the node's own key in "QktKey": a node does not supersede the item it is.
    CATUnicodeString usQktKey;
    unsigned char bKeyFound = FALSE;
    if (FAILED(spIPdmNode->GetQktInfoAttr("QktKey", &usQktKey, FALSE, &bKeyFound, TRUE))) {
      CATError::CATCleanLastError();  // no such entry: the keys are not known to be equal
      bKeyFound = FALSE;
    }
    if (bKeyFound && usQktKey != "" && usQktKey == usSupersedes) {
      QKT_TRACE(usPrefix + usIndex + " -> keys are equal, not superseding node");
      continue;
    }
    QKT_TRACE(usPrefix + usIndex + " -> superseding node");
    QKTIPdmNode_var spSuperseded;
    unsigned char bExists = FALSE;
    QKT_CHECK_HR(GetPdmNodeByKey(usSupersedes, &spSuperseded, &bExists), "GetPdmNodeByKey");
    if (!bExists) {
      QKT_TRACE(usPrefix + usIndex + ": node superseded by " + QKTTraceUtil::GetNodeString(spIPdmNode, FALSE) +
                " not found, continuing !");
      continue;
    }
    // The node found under that key may be the node itself, whatever its "QktKey" says: it
    // cannot take its own place.
    if (spSuperseded == spIPdmNode) {
      QKT_TRACE(usPrefix + usIndex + " -> the node supersedes itself, not superseding node");
      continue;
    }
    QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::ReplaceNodesIfNecessary -> replacing object " +
              QKTTraceUtil::GetNodeString(spSuperseded, FALSE) + " with " + QKTTraceUtil::GetNodeString(spIPdmNode, FALSE));
    // The session index reads the superseded node from the graph: it goes first.
    QKT_CHECK_HR(g_QKTLoadManager.ReplacePdmItem(spIPdmNode, usSupersedes, CATIProduct_var()), "g_QKTLoadManager.ReplacePdmItem");
    CATBaseUnknown_var spOld(spSuperseded), spNew(spIPdmNode);
    QKT_CHECK_HR(RemoveNodeFromContainer(&spOld, &spNew), "RemoveNodeFromContainer");
  }
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::UpdateNodeRelations(QKTIPdmRelNode_var* pspIPdmRelNodeOnNode) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::UpdateNodeRelations", 0);
  QKT_ASSERT(pspIPdmRelNodeOnNode != NULL);
  QKT_CHECK_VAR(*pspIPdmRelNodeOnNode);
  return TieRelation(*pspIPdmRelNodeOnNode, nullptr);
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::TieRelation(const QKTIPdmRelNode_var& ispRel, const RelationAttrNames* ipNames) {
  // The objects are looked up in this graph by the keys the relation carries.
  QKTINodeAttributes_var spAttrs(ispRel);
  CATUnicodeString usLeftKey, usRightKey;
  CATBaseUnknown_var spLeft, spRight;
  unsigned char bLeft = FALSE, bRight = FALSE;
  const bool bKeysRead =
      ipNames ? !!spAttrs && SUCCEEDED(spAttrs->GetStringAttributeValue(ipNames->left, &usLeftKey, 0, 1)) &&
                    SUCCEEDED(spAttrs->GetStringAttributeValue(ipNames->right, &usRightKey, 0, 1))
              : SUCCEEDED(ispRel->GetLeftRelationshipAttr(&usLeftKey, NULL)) &&
                    SUCCEEDED(ispRel->GetRightRelationshipAttr(&usRightKey, NULL));
  if (bKeysRead) {
    QKT_CHECK_HR(GetNodeByKey(usLeftKey, &spLeft, &bLeft), "GetNodeByKey");
    QKT_CHECK_HR(GetNodeByKey(usRightKey, &spRight, &bRight), "GetNodeByKey");
  }
  QKTIPdmObjNode_var spLeftObj(spLeft), spRightObj(spRight);
  if (!bKeysRead || !bLeft || !bRight || !spLeftObj || !spRightObj) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::UpdateNodeRelations -> QKTPdmGraphUtil::GetCorrespondingObjNodesByPdmKey "
              "not successful, returning !");
    QKT_RETURN_FAIL;
  }
  // The relation keeps its objects as its node relation named after its class: the class is
  // read once for both ends.
  CATUnicodeString usRelationClass;
  if (ipNames)
    QKT_CHECK_HR(spAttrs->GetStringAttributeValue(ipNames->relation, &usRelationClass, 0, 1), "GetRelationAttr");
  else
    QKT_CHECK_HR(ispRel->GetRelationAttr(&usRelationClass, NULL), "GetRelationAttr");
  QKTINodeRelations_var spINodeRelationsOnRel(ispRel);
  QKT_CHECK_VAR(spINodeRelationsOnRel);
  CATListValCATBaseUnknown_var Ends;
  Ends.Append(spLeftObj);
  QKT_CHECK_HR(spINodeRelationsOnRel->SetLeftNodeList(usRelationClass, Ends), "SetLeftObject");
  Ends[1] = spRightObj;
  QKT_CHECK_HR(spINodeRelationsOnRel->SetRightNodeList(usRelationClass, Ends), "SetRightObject");
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::UpdateNodeRelations(CATListValCATBaseUnknown_var* pListOfNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::UpdateNodeRelations", 0);
  QKT_ASSERT(pListOfNodes);
  // The relations are tied in the order of the list, so each object keeps its relations in the
  // order of the response. A relation that cannot be tied to its two objects leaves the graph
  // and the result; the result is closed up once, at the end, in its order.
  std::vector<CATBaseUnknown_var>& Nodes = pListOfNodes->Vector();
  std::vector<unsigned char> Dropped(Nodes.size(), 0);
  bool bAnyDropped = false;
  const auto CloseUp = [&]() {
    if (!bAnyDropped) return;
    size_t kept = 0;
    for (size_t i = 0; i < Nodes.size(); ++i)
      if (!Dropped[i]) {
        if (kept != i) Nodes[kept] = Nodes[i];
        ++kept;
      }
    Nodes.resize(kept);
  };
  // The names of a relation's ends and class, read once for all relations: each relation then
  // reads its three values from its attributes as its own getters would. Without them, each
  // relation goes through its getters.
  RelationAttrNames names;
  const bool bNamesRead = SUCCEEDED(QKTSchemaUtil::GetLeftRelationshipAttr(&names.left)) &&
                          SUCCEEDED(QKTSchemaUtil::GetRightRelationshipAttr(&names.right)) &&
                          SUCCEEDED(QKTSchemaUtil::GetRelationAttr(&names.relation));
  if (!bNamesRead) CATError::CATCleanLastError();
  for (size_t i = 0; i < Nodes.size(); ++i) {
    QKTIPdmRelNode_var spIPdmRelNode(Nodes[i]);
    if (!spIPdmRelNode) continue;  // an object stays
    if (SUCCEEDED(TieRelation(spIPdmRelNode, bNamesRead ? &names : nullptr))) continue;
    CATError::CATCleanLastError();
    QKTIPdmNode_var spIPdmNode(spIPdmRelNode);
    const HRESULT hr = !spIPdmNode ? E_FAIL : RemovePdmNodeFromContainer(&spIPdmNode, FALSE, FALSE);
    if (FAILED(hr)) {
      CloseUp();
      QKT_CHECK_VAR(spIPdmNode);
      QKT_CHECK_HR(hr, "RemovePdmNodeFromContainer");
    }
    Dropped[i] = 1;
    bAnyDropped = true;
  }
  CloseUp();
  QKT_RETURN_OK;
}
