// The product sub-structure a rep tree shows below a part rep node: the structure relation rep
// nodes leaving the part left to right and the object rep node below each, one level or the
// whole depth, and the unique PDM nodes behind them. Only rep nodes that exist are walked.
#include "QKTRepTreeUtil.h"

#include <string>
#include <unordered_set>

#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtilNodes.h"
#include "QKTTraceUtil.h"

namespace {

// The part type that has no sub-structure.
const char* const kComponentPartType = "Component";

// Appends the rep node unless a node of the same rep node key was appended before (Keys holds
// the keys of the list).
HRESULT AddByKey(const CATBaseUnknown_var& spNode, CATListValCATBaseUnknown_var* pList,
                 std::unordered_set<std::string>* pKeys) {
  // The handler constructor asks the object for its rep node interface, so an entry that is no rep
  // node gives a null handler and fails here instead of entering the list.
  QKTIRepNode_var spIRepNode(spNode);
  QKT_CHECK_VAR(spIRepNode);
  std::string key;
  QKT_CHECK_HR(qktreptree::KeyOf(spIRepNode, &key), "spINodeAttributes->GetKey");
  // The insert reports whether the key is new, so the first node of a key is kept and the list
  // stays in the order of first occurrence. For keys K1, K2, K1 the list gets two nodes.
  if (pKeys->insert(key).second) pList->Append(spNode);
  return S_OK;
}

// The whole-depth walk. Walked holds the object rep nodes already walked below, so that a rep
// tree that reaches a rep node twice is not walked twice (and never without end).
HRESULT CollectSubStructure(const QKTIRepNode_var& spIRepNode, CATListValCATBaseUnknown_var* pRelationRepNodes,
                            CATListValCATBaseUnknown_var* pObjectRepNodes, std::unordered_set<CATBaseUnknown*>* pWalked) {
  QKT_CHECK_VAR(spIRepNode);
  // Each level reads into lists of its own because GetAllDirectSubStructureNodes empties the lists
  // it is given; handing it the caller's lists would wipe out the levels collected so far.
  CATListValCATBaseUnknown_var Relations, Objects;
  QKT_CHECK_HR(QKTRepTreeUtil::GetAllDirectSubStructureNodes(spIRepNode, &Relations, &Objects),
               "QKTRepTreeUtil::GetAllDirectSubStructureNodes");
  // The whole level is appended before the walk goes deeper. If A has B and C, and B has D, the
  // object list reads B, C, D. Keys are compared within one level only, so an object below two
  // different parents is listed once for each of them.
  if (pRelationRepNodes) pRelationRepNodes->Append(Relations);
  if (pObjectRepNodes) pObjectRepNodes->Append(Objects);
  for (int i = 1; i <= Objects.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnObject(Objects[i]);
    QKT_CHECK_VAR(spIRepNodeOnObject);
    // The set holds implementation pointers, which are the same whichever interface handler leads
    // to the object. The insert comes before the recursion, so a path that leads back to this node
    // finds it marked and stops. The repeated node itself was already appended above; only its
    // sub-structure is left out.
    if (!pWalked->insert(spIRepNodeOnObject->GetImpl()).second) continue;
    QKT_CHECK_HR(CollectSubStructure(spIRepNodeOnObject, pRelationRepNodes, pObjectRepNodes, pWalked),
                 "CollectSubStructure");
  }
  return S_OK;
}

// The node itself, then the relation and object rep nodes of its whole sub-structure.
HRESULT NodeAndSubStructure(const QKTIRepNode_var& spIRepNode, CATListValCATBaseUnknown_var* pAll) {
  QKT_CHECK_VAR(spIRepNode);
  CATListValCATBaseUnknown_var Relations, Objects;
  QKT_CHECK_HR(QKTRepTreeUtil::GetAllSubStructureNodes(spIRepNode, &Relations, &Objects),
               "QKTRepTreeUtil::GetAllSubStructureNodes");
  // The start node goes in first, so the filters that take this list see it too. The list is not
  // emptied here; both callers pass a fresh one.
  pAll->Append(spIRepNode);
  pAll->Append(Relations);
  pAll->Append(Objects);
  return S_OK;
}

}  // namespace

// Collects one level, class by class, over the structure relation classes of the PDM session.
// Either list may be NULL if the caller does not need it. The two lists are not parallel: if two
// relation rep nodes lead to the same object rep node, there are two relation entries and one
// object entry, so they must not be paired by index.
HRESULT QKTRepTreeUtil::GetAllDirectSubStructureNodes(const QKTIRepNode_var& spIRepNodeOnPart,
                                                      CATListValCATBaseUnknown_var* pRelationRepNodes,
                                                      CATListValCATBaseUnknown_var* pObjectRepNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetAllDirectSubStructureNodes", 0);
  QKT_CHECK_VAR(spIRepNodeOnPart);
  // Emptied before the part type is looked at, so a component returns with empty lists and not
  // with what the caller had in them.
  if (pRelationRepNodes) pRelationRepNodes->RemoveAll();
  if (pObjectRepNodes) pObjectRepNodes->RemoveAll();

  QKTIPdmNode_var spIPdmNodeOnPart;
  QKT_CHECK_HR(spIRepNodeOnPart->GetPdmNode(&spIPdmNodeOnPart, 1, NULL), "spIRepNodeOnPart->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNodeOnPart);
  CATUnicodeString usPartType;
  QKT_CHECK_HR(QKTInfoUtil::GetQktPartType(spIPdmNodeOnPart, &usPartType), "QKTInfoUtil::GetQktPartType");
  if (usPartType == kComponentPartType) QKT_RETURN_OK;  // a component has no sub-structure

  CATListValCATUnicodeString ClassNames;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetStructureRelationClassNames(&ClassNames),
               "QKTPdmSessionUtil::GetStructureRelationClassNames");

  // The key sets live outside the class loop, so a rep node that turns up under two relation
  // classes is still appended once. Relations and objects have separate sets, so a relation key
  // cannot suppress an object with the same key.
  std::unordered_set<std::string> RelationKeys, ObjectKeys;
  for (int c = 1; c <= ClassNames.Size(); ++c) {
    CATListValCATBaseUnknown_var Relations, Objects;
    // A class whose relation rep nodes cannot be read counts as empty at this level.
    if (FAILED(GetRelatedRightNodes(spIRepNodeOnPart, ClassNames[c], usLEFT_TO_RIGHT, &Relations, &Objects))) {
      QKT_TRACE("QKTRepTreeUtil::GetAllDirectSubStructureNodes -> GetRelatedRightNodes !");
      continue;
    }
    unsigned char bDuplicate = 0;
    CATUnicodeString usDuplicateInstanceName;
    // Runs before anything of this class is appended, so a class that cannot be checked adds
    // neither relations nor objects. The names are compared within one class; the same instance
    // name under two different classes is not reported here.
    if (FAILED(CheckForDuplicateInstanceName(Relations, &bDuplicate, &usDuplicateInstanceName))) {
      QKT_TRACE("QKTRepTreeUtil::GetAllDirectSubStructureNodes -> CheckForDuplicateInstanceName failed -> continuing !");
      continue;
    }
    // A repeated instance name ends the whole call with an error that names the part and the
    // instance. Rep nodes of classes handled earlier may already be in the caller's lists at that
    // point.
    if (bDuplicate) {
      CATUnicodeString usPartDisplayString;
      QKT_CHECK_HR(spIRepNodeOnPart->GetDisplayString(&usPartDisplayString), "spIRepNodeOnPart->GetDisplayString");
      CATError* pWarning = QKTMessageUtil::InstanceNameOccursMoreThanOnce(usPartDisplayString, usDuplicateInstanceName);
      QKT_ASSERT(pWarning != NULL);
      QKT_RETURN_ERROR(pWarning);
    }
    // The nodes are read and checked even when the caller passes no list; only the append depends
    // on it.
    for (int i = 1; i <= Relations.Size(); ++i)
      if (pRelationRepNodes) QKT_CHECK_HR(AddByKey(Relations[i], pRelationRepNodes, &RelationKeys), "SetAdd");
    for (int i = 1; i <= Objects.Size(); ++i)
      if (pObjectRepNodes) QKT_CHECK_HR(AddByKey(Objects[i], pObjectRepNodes, &ObjectKeys), "SetAdd");
  }
  QKT_RETURN_OK;
}

// Walks the sub-structure to its full depth through CollectSubStructure. Unlike
// GetAllDirectSubStructureNodes it does not empty the lists, so the result is added behind what
// the caller already holds.
HRESULT QKTRepTreeUtil::GetAllSubStructureNodes(const QKTIRepNode_var& spIRepNode,
                                                CATListValCATBaseUnknown_var* pRelationRepNodes,
                                                CATListValCATBaseUnknown_var* pObjectRepNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetAllSubStructureNodes", 0);
  QKT_CHECK_VAR(spIRepNode);
  std::unordered_set<CATBaseUnknown*> Walked;
  // The start node counts as walked from the beginning, so a structure that leads back to it does
  // not walk it a second time.
  Walked.insert(spIRepNode->GetImpl());
  QKT_CHECK_HR(CollectSubStructure(spIRepNode, pRelationRepNodes, pObjectRepNodes, &Walked), "CollectSubStructure");
  QKT_RETURN_OK;
}

// Gives the unique PDM nodes behind the start node and its whole sub-structure. The object list
// comes before the relation list here, the reverse of GetAllSubStructureNodes; both have the same
// type, so the compiler will not notice a swap.
HRESULT QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes(const QKTIRepNode_var& spIRepNode,
                                                       CATListValCATBaseUnknown_var* pSubStrucPdmObjNodes,
                                                       CATListValCATBaseUnknown_var* pSubStrucPdmRelNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes", 0);
  QKT_ASSERT(pSubStrucPdmObjNodes != NULL);
  QKT_ASSERT(pSubStrucPdmRelNodes != NULL);
  CATListValCATBaseUnknown_var All;
  QKT_CHECK_HR(NodeAndSubStructure(spIRepNode, &All), "GetAllSubStructureNodes");
  // The filter has two PDM node outputs followed by two rep node outputs. Here the rep node
  // outputs are left NULL; GetAllExpandedSubStrucRepNodes fills the other pair from the same kind
  // of list.
  QKT_CHECK_HR(FilterForUniquePdmNodes2(All, pSubStrucPdmObjNodes, pSubStrucPdmRelNodes, NULL, NULL),
               "FilterForUniquePdmNodes2");
  QKT_RETURN_OK;
}

// The rep node counterpart of GetAllExpandedSubStrucPdmNodes: same walk, same filter by PDM node,
// but the results are rep nodes. Both lists are required, again objects first.
HRESULT QKTRepTreeUtil::GetAllExpandedSubStrucRepNodes(const QKTIRepNode_var& spIRepNode,
                                                       CATListValCATBaseUnknown_var* pSubStrucRepObjNodes,
                                                       CATListValCATBaseUnknown_var* pSubStrucRepRelNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetAllExpandedSubStrucRepNodes", 0);
  QKT_ASSERT(pSubStrucRepObjNodes != NULL);
  QKT_ASSERT(pSubStrucRepRelNodes != NULL);
  CATListValCATBaseUnknown_var All;
  QKT_CHECK_HR(NodeAndSubStructure(spIRepNode, &All), "GetAllSubStructureNodes");
  QKT_CHECK_HR(FilterForUniquePdmNodes2(All, NULL, NULL, pSubStrucRepObjNodes, pSubStrucRepRelNodes),
               "FilterForUniquePdmNodes2");
  QKT_RETURN_OK;
}

// Looks for an instance name that occurs twice in the given relation rep nodes. The name output is
// written only when a duplicate is found, so the flag must be read first. A relation rep node
// without a readable PDM node fails the call, which GetAllDirectSubStructureNodes answers by
// skipping the class.
HRESULT QKTRepTreeUtil::CheckForDuplicateInstanceName(const CATListValCATBaseUnknown_var& PartToPartRelRepNodes,
                                                      unsigned char* pbDuplicateInstanceNameExists,
                                                      CATUnicodeString* pusDuplicateInstanceName) {
  QKTDebugUtil debug("QKTRepTreeUtil::CheckForDuplicateInstanceName", 0);
  QKT_ASSERT(pbDuplicateInstanceNameExists != NULL);
  QKT_ASSERT(pusDuplicateInstanceName != NULL);
  *pbDuplicateInstanceNameExists = 0;
  // The first name seen again, in list order, is the one reported.
  std::unordered_set<std::string> Seen;
  for (int i = 1; i <= PartToPartRelRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnRelation(PartToPartRelRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnRelation);
    QKTIPdmNode_var spIPdmNodeOnRelation;
    QKT_CHECK_HR(spIRepNodeOnRelation->GetPdmNode(&spIPdmNodeOnRelation, 1, NULL), "spIRepNodeOnRelation->GetPdmNode");
    QKT_CHECK_VAR(spIPdmNodeOnRelation);
    CATListValCATUnicodeString InstanceNames;
    // A relation whose names cannot be read takes no part in the comparison; it neither fails the
    // call nor counts as a duplicate.
    if (FAILED(QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spIPdmNodeOnRelation, &InstanceNames))) {
      // The node string is built only while debugging is on.
      if (QKTDebugUtil::GetDebugStatus())
        QKTDebugUtil::OutputString("QKTRepTreeUtil::CheckForDuplicateInstanceName -> "
                                   "QKTInfoUtil::GetCatiaInstanceNameListFromPdm (" +
                                   QKTTraceUtil::GetNodeString(spIPdmNodeOnRelation, 0) + ") !");
      continue;
    }
    for (int n = 1; n <= InstanceNames.Size(); ++n) {
      // One relation can carry several names, and all relations share the set. With the names X.1
      // on the first relation and X.2, X.1 on the second, X.1 is reported. A name repeated within
      // a single relation counts as well.
      if (Seen.insert(InstanceNames[n].StdString()).second) continue;
      if (!*pbDuplicateInstanceNameExists) {
        *pbDuplicateInstanceNameExists = 1;
        *pusDuplicateInstanceName = InstanceNames[n];
      }
    }
  }
  QKT_RETURN_OK;
}

// ---- What an expand read -----------------------------------------------------------------------

namespace {

// The rep node attribute that holds the note for one relation.
const char* const kReadByExpand = "QktReadByExpand ";
// Builds the attribute name from prefix, relation name and direction, so the two directions of one
// relation have separate notes. Relation R with direction D gives "QktReadByExpand R D".
// MarkReadByExpand and WasReadByExpand both use it, and CopyReadByExpand relies on the prefix
// standing first.
CATUnicodeString ReadByExpandAttribute(const QKTNodeRelationInfo& Relation) {
  return kReadByExpand + Relation.GetRelationName() + " " + Relation.GetRelationDirection();
}

}  // namespace

// Notes on a rep node that an expand has read the given relation, and with iWholeDepth also on the
// object rep nodes reached below through that relation.
HRESULT QKTRepTreeUtil::MarkReadByExpand(const QKTIRepNode_var& spIRepNode, const QKTNodeRelationInfo& Relation,
                                         unsigned char iWholeDepth) {
  QKTDebugUtil debug("QKTRepTreeUtil::MarkReadByExpand", 0);
  QKT_CHECK_VAR(spIRepNode);
  unsigned char bObject = 0;
  QKT_CHECK_HR(spIRepNode->RepresentsPdmObjNode(&bObject), "spIRepNode->RepresentsPdmObjNode");
  // Notes are kept on object rep nodes only. Any other rep node is passed over without failure,
  // which also ends the recursion there.
  if (!bObject) QKT_RETURN_OK;
  QKTINodeAttributes_var spINodeAttributes(spIRepNode);
  QKT_CHECK_VAR(spINodeAttributes);
  const CATUnicodeString usAttribute = ReadByExpandAttribute(Relation);
  unsigned char bNoted = 0;
  QKT_CHECK_HR(spINodeAttributes->AttributeIsDefined(usAttribute, &bNoted), "AttributeIsDefined");
  // The presence of the attribute is the note; its value is not looked at by WasReadByExpand. A
  // node already noted is still walked below, since an earlier note may come from an expand of one
  // level.
  if (!bNoted) QKT_CHECK_HR(spINodeAttributes->AddStringAttributeValue(usAttribute, "1"), "AddStringAttributeValue");
  if (!iWholeDepth) QKT_RETURN_OK;
  // Below it: the object rep node under each relation rep node of the expand's relation.
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIRepNode->GetDirectChildren(&Children), "spIRepNode->GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnRelation(Children[i]);
    QKT_CHECK_VAR(spIRepNodeOnRelation);
    unsigned char bRelation = 0;
    QKT_CHECK_HR(spIRepNodeOnRelation->RepresentsPdmRelNode(&bRelation, NULL), "RepresentsPdmRelNode");
    if (!bRelation) continue;
    QKTNodeRelationInfo Shown;
    QKT_CHECK_HR(spIRepNodeOnRelation->GetSinglePdmRelationToBeDisplayed(&Shown), "GetSinglePdmRelationToBeDisplayed");
    // Name and direction of an expand are followed strictly: what hangs below another relation was
    // not read by this expand and gets no note.
    if (Shown != Relation) continue;
    CATListValCATBaseUnknown_var Below;
    QKT_CHECK_HR(spIRepNodeOnRelation->GetDirectChildren(&Below), "spIRepNodeOnRelation->GetDirectChildren");
    for (int j = 1; j <= Below.Size(); ++j)
      QKT_CHECK_HR(MarkReadByExpand(QKTIRepNode_var(Below[j]), Relation, 1), "MarkReadByExpand");
  }
  QKT_RETURN_OK;
}

// Tells whether MarkReadByExpand left a note for this relation on the rep node itself; a note on a
// parent does not count.
HRESULT QKTRepTreeUtil::WasReadByExpand(const QKTIRepNode_var& spIRepNode, const QKTNodeRelationInfo& Relation,
                                        unsigned char* pbRead) {
  QKT_ASSERT(pbRead != NULL);
  *pbRead = 0;
  // A rep node without attributes holds no notes.
  QKTINodeAttributes_var spINodeAttributes(spIRepNode);
  if (!spINodeAttributes) QKT_RETURN_OK;
  QKT_CHECK_HR(spINodeAttributes->AttributeIsDefined(ReadByExpandAttribute(Relation), pbRead), "AttributeIsDefined");
  QKT_RETURN_OK;
}

// Adds the notes of one rep node to another. Notes the target already has stay, and attributes
// other than notes are not copied.
HRESULT QKTRepTreeUtil::CopyReadByExpand(const QKTIRepNode_var& spIRepNodeOnSource,
                                         const QKTIRepNode_var& spIRepNodeOnTarget) {
  QKTDebugUtil debug("QKTRepTreeUtil::CopyReadByExpand", 0);
  // A rep node without attributes holds no notes.
  QKTINodeAttributes_var spINodeAttributesOnSource(spIRepNodeOnSource);
  if (!spINodeAttributesOnSource) QKT_RETURN_OK;
  CATListValCATUnicodeString Names;
  QKT_CHECK_HR(spINodeAttributesOnSource->GetStringAttributeNames(&Names), "GetStringAttributeNames");
  const std::string prefix = kReadByExpand;
  for (int i = 1; i <= Names.Size(); ++i) {
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix; a name that merely contains it further on is skipped.
    if (Names[i].StdString().rfind(prefix, 0) != 0) continue;
    // The target is asked for its attributes only once a note is found, so a source without notes
    // succeeds with any target.
    QKTINodeAttributes_var spINodeAttributesOnTarget(spIRepNodeOnTarget);
    QKT_CHECK_VAR(spINodeAttributesOnTarget);
    unsigned char bNoted = 0;
    QKT_CHECK_HR(spINodeAttributesOnTarget->AttributeIsDefined(Names[i], &bNoted), "AttributeIsDefined");
    if (!bNoted) QKT_CHECK_HR(spINodeAttributesOnTarget->AddStringAttributeValue(Names[i], "1"), "AddStringAttributeValue");
  }
  QKT_RETURN_OK;
}
