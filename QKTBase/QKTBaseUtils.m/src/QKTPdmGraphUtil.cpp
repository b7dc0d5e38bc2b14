// Graph update, classification, keys and instances, the version filter, relation ends and the
// part structure of the client copy of the PDM graph.
#include "QKTPdmGraphUtil.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTNodesToRetrieve.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaUtil.h"

namespace {

// IsDefaultRootNode recognises the node by this exact key, so the text must match the key the node
// carries in the graph.
const char* const kDefaultRootNodeKey = "DEFAULT_ROOT_NODE";

// Tests the ASCII digits alone and needs no locale, so a version text is split into the same runs
// on each machine.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the run that starts at i: digits or other characters.
size_t RunEnd(const std::string& iText, size_t i) {
  // Reads the character at i to fix the kind of run, so callers pass an i below the size. For
  // "12.3" the run from 0 ends at 2, the one from 2 ends at 3 and the last ends at 4.
  const bool bDigits = IsDigit(iText[i]);
  while (i < iText.size() && IsDigit(iText[i]) == bDigits) ++i;
  // The end is exclusive and lies at least one past a valid i, which guarantees that the loop in
  // CompareQktVersions advances.
  return i;
}

// Two digit runs by value without conversion: leading zeros off, then the longer is larger.
int CompareDigitRuns(const std::string& a, size_t aBegin, size_t aEnd, const std::string& b, size_t bBegin,
                     size_t bEnd) {
  while (aBegin < aEnd && a[aBegin] == '0') ++aBegin;
  while (bBegin < bEnd && b[bBegin] == '0') ++bBegin;
  // With the zeros gone, a longer run is a larger number: "007" against "12" leaves lengths 1 and
  // 2 and gives -1. No integer is built, so runs of any length compare without overflow.
  if (aEnd - aBegin != bEnd - bBegin) return aEnd - aBegin < bEnd - bBegin ? -1 : 1;
  // For equal lengths the character order of digits is their numeric order. Runs of zeros such as
  // "0" and "000" are both empty by now and compare as equal.
  const int c = a.compare(aBegin, aEnd - aBegin, b, bBegin, bEnd - bBegin);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// ---- Graph update ------------------------------------------------------------------------------

HRESULT QKTPdmGraphUtil::UpdatePdmGraph(const CATUnicodeString& usResponseFileName,
                                        CATListValCATBaseUnknown_var* pObjNodes,
                                        CATListValCATBaseUnknown_var* pRelNodes) {
  // This form takes the name of a response file, turns it into a full path and hands that to the
  // global node container; the other form hands over an already parsed document. Both pass the two
  // list pointers through unchanged.
  QKTDebugUtil debug("QKTPdmGraphUtil::UpdatePdmGraph", 0);
  CATUnicodeString usFullPath;
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usResponseFileName, &usFullPath), "QKTFileUtil::CreateExMapFilePath");
  // An empty path is stopped here, before the container is asked to read from it.
  QKT_ASSERT(usFullPath != "");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(usFullPath, pObjNodes, pRelNodes), "spIPdmNodeCont->UpdatePdmGraph");
  QKT_RETURN_OK;
}

// Works on the same global container as the file form, so nodes brought in by either form end up
// in one graph.
HRESULT QKTPdmGraphUtil::UpdatePdmGraph(const CATIDOMDocument_var& spIDOMDocumentOnResponse,
                                        CATListValCATBaseUnknown_var* pObjNodes,
                                        CATListValCATBaseUnknown_var* pRelNodes) {
  QKTDebugUtil debug("QKTPdmGraphUtil::UpdatePdmGraph", 0);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spIDOMDocumentOnResponse, pObjNodes, pRelNodes),
               "spIPdmNodeCont->UpdatePdmGraph");
  QKT_RETURN_OK;
}

// Stamps the node with the session's current action index through QKTInfoUtil::SetActionIndex.
// FilterForNewestActionIndex reads that index back through GetActionIndex to tell newer nodes from
// older ones.
HRESULT QKTPdmGraphUtil::SetCurrentActionIndex(QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug("QKTPdmGraphUtil::SetCurrentActionIndex", 0);
  int CurrentActionIndex = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetCurrentActionIndex(&CurrentActionIndex), "QKTGlobVarsUtil::GetCurrentActionIndex");
  QKT_CHECK_HR(QKTInfoUtil::SetActionIndex(CurrentActionIndex, pspIPdmNode), "QKTInfoUtil::SetActionIndex");
  QKT_RETURN_OK;
}

// Keeps the nodes that carry the highest action index in the list, in their old order. Indices 3,
// 5, 4, 5 leave the second and the fourth node. An empty list stays empty and succeeds.
HRESULT QKTPdmGraphUtil::FilterForNewestActionIndex(CATListValCATBaseUnknown_var* pListOfPdmNodesToBeFiltered) {
  QKTDebugUtil debug("QKTPdmGraphUtil::FilterForNewestActionIndex", 0);
  QKT_ASSERT(pListOfPdmNodesToBeFiltered != NULL);
  // All indices are read before the first removal, because the maximum is not known earlier. A
  // node whose index can't be read therefore fails the call with the list still complete.
  std::vector<int> Indices;
  // Zero is the lower bound of the maximum, so a node with a negative index can't survive the
  // filter, even when it is alone in the list.
  int Maximum = 0;
  for (int i = 1; i <= pListOfPdmNodesToBeFiltered->Size(); ++i) {
    QKTIPdmNode_var spIPdmNode((*pListOfPdmNodesToBeFiltered)[i]);
    QKT_CHECK_VAR(spIPdmNode);
    int ActionIndex = 0;
    QKT_CHECK_HR(QKTInfoUtil::GetActionIndex(spIPdmNode, &ActionIndex), "QKTInfoUtil::GetActionIndex");
    Indices.push_back(ActionIndex);
    if (ActionIndex > Maximum) Maximum = ActionIndex;
  }
  // Runs from the end because RemovePosition shifts the later entries down; going backwards keeps
  // the remaining list positions in step with Indices, which is zero-based while the list starts
  // at 1.
  for (int i = pListOfPdmNodesToBeFiltered->Size(); i >= 1; --i)
    if (Indices[i - 1] != Maximum) pListOfPdmNodesToBeFiltered->RemovePosition(i);
  QKT_RETURN_OK;
}

// Decides node by node in a single backward pass, since no maximum over the list is needed. A
// failure in the middle therefore leaves the entries behind that position already filtered and
// those before it untouched.
HRESULT QKTPdmGraphUtil::FilterForDownloadedAttribute(CATListValCATBaseUnknown_var* pListOfPdmNodesToBeFiltered) {
  QKTDebugUtil debug("QKTPdmGraphUtil::FilterForDownloadedAttribute", 0);
  QKT_ASSERT(pListOfPdmNodesToBeFiltered != NULL);
  for (int i = pListOfPdmNodesToBeFiltered->Size(); i >= 1; --i) {
    QKTIPdmNode_var spIPdmNode((*pListOfPdmNodesToBeFiltered)[i]);
    QKT_CHECK_VAR(spIPdmNode);
    unsigned char bDownloaded = 0;
    // The attribute is read through the object interface, so the list is expected to hold object
    // nodes and not relation nodes.
    QKT_CHECK_HR(QKTInfoUtil::GetDownloadedAttribute(QKTIPdmObjNode_var(spIPdmNode), &bDownloaded),
                 "QKTInfoUtil::GetDownloadedAttribute");
    if (!bDownloaded) pListOfPdmNodesToBeFiltered->RemovePosition(i);
  }
  QKT_RETURN_OK;
}

// ---- Classification ----------------------------------------------------------------------------

unsigned char QKTPdmGraphUtil::IsStandardPart(const QKTIPdmNode_var& spIPdmNode) {
  // Has no error channel: a null node, a failed read, an attribute that was not found and a stored
  // 0 all give 0. The value counts only together with bFound.
  QKTDebugUtil debug("QKTPdmGraphUtil::IsStandardPart", 0);
  if (!spIPdmNode) return 0;
  unsigned char bValue = 0;
  unsigned char bFound = 0;
  const HRESULT hr = spIPdmNode->GetQktInfoAttr("QktIsStandardPart", &bValue, 0, &bFound, 1);
  return SUCCEEDED(hr) && bFound && bValue ? 1 : 0;
}

// Classifies by exact class name against the part classes of the schema. The part number and the
// sub-part flag are optional; for a node that is no part they are left as the caller passed them.
HRESULT QKTPdmGraphUtil::IsPartNode(const QKTIPdmObjNode_var& spIPdmObjNode, unsigned char* pbIsPartNode,
                                    CATUnicodeString* pusPartNumber, unsigned char* pbCanHaveSubParts) {
  QKTDebugUtil debug("QKTPdmGraphUtil::IsPartNode", 0);
  QKT_CHECK_VAR(spIPdmObjNode);
  QKT_ASSERT(pbIsPartNode != NULL);
  CATListValCATUnicodeString AllPartClasses;
  CATListValCATUnicodeString SubPartClasses;
  QKT_CHECK_HR(QKTSchemaUtil::GetPartClassNames(&AllPartClasses, &SubPartClasses, NULL),
               "QKTSchemaUtil::GetPartClassNames");
  CATUnicodeString usClass;
  QKT_CHECK_HR(spIPdmObjNode->GetClassAttr(&usClass, NULL), "spIPdmObjNode->GetClassAttr");
  // Locate gives the position counted from 1, or 0 when the class is not listed, so anything not
  // above 0 means no part.
  if (AllPartClasses.Locate(usClass) <= 0) {
    *pbIsPartNode = 0;
    QKT_RETURN_OK;
  }
  *pbIsPartNode = 1;
  if (pusPartNumber) {
    QKTIPdmNode_var spIPdmNodeOnPart(spIPdmObjNode);
    QKT_CHECK_VAR(spIPdmNodeOnPart);
    // Read only on request, so a caller who just wants the classification is not affected by a
    // part whose number can't be determined.
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnPart, pusPartNumber, 0, 1),
                 "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  }
  if (pbCanHaveSubParts) *pbCanHaveSubParts = SubPartClasses.Locate(usClass) > 0 ? 1 : 0;
  QKT_RETURN_OK;
}

// Asks the relation itself through IsA for each configured class, rather than comparing names as
// IsPartNode does, and stops at the first yes. With no configured classes the answer is 0.
HRESULT QKTPdmGraphUtil::IsPartToPartRelationNode(const QKTIPdmRelNode_var& spIPdmRelNode,
                                                  unsigned char* pbIsPartToPartRelationNode) {
  QKTDebugUtil debug("QKTPdmGraphUtil::IsPartToPartRelationNode", 0);
  QKT_CHECK_VAR(spIPdmRelNode);
  QKT_ASSERT(pbIsPartToPartRelationNode != NULL);
  CATListValCATUnicodeString ClassNames;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&ClassNames),
               "QKTPdmSessionUtil::GetPartToPartRelationClassNames");
  for (int i = 1; i <= ClassNames.Size(); ++i) {
    unsigned char bIsA = 0;
    // A failing IsA ends the call before the flag is written, so the flag means something only
    // when the call succeeded.
    QKT_CHECK_HR(spIPdmRelNode->IsA(ClassNames[i], &bIsA), "spIPdmRelNode->IsA");
    if (bIsA) {
      *pbIsPartToPartRelationNode = 1;
      QKT_RETURN_OK;
    }
  }
  *pbIsPartToPartRelationNode = 0;
  QKT_RETURN_OK;
}

// Two conditions make a CATIA file node: its class maps to a CATIA document type, and a CATIA file
// name can be read from it. Failing either one returns success with the flag at 0, so callers must
// look at the flag and not just at the result.
HRESULT QKTPdmGraphUtil::IsCatiaFileNode(const QKTIPdmObjNode_var& spIPdmObjNode, unsigned char* pbIsCatiaFileNode,
                                         CATUnicodeString* pusCatiaFileName, QKTCatiaFileClass* pCatiaFileClass) {
  QKTDebugUtil debug("QKTPdmGraphUtil::IsCatiaFileNode", 0);
  QKT_ASSERT(pbIsCatiaFileNode != NULL);
  *pbIsCatiaFileNode = 0;
  QKTIPdmNode_var spIPdmNode(spIPdmObjNode);
  QKT_CHECK_VAR(spIPdmNode);
  CATUnicodeString usClassName;
  // A failure to read the class name is a real error, in contrast to the two lookups below,
  // because without the class nothing can be decided.
  QKT_CHECK_HR(spIPdmNode->GetClassName(&usClassName), "spIPdmNode->GetClassName");
  CATUnicodeString usDocType;
  // A class that is no CATIA file class of the session is an answer, not a failure.
  if (FAILED(QKTPdmSessionUtil::CatDocTypePdmToCat(usClassName, &usDocType, pCatiaFileClass))) QKT_RETURN_OK;
  CATUnicodeString usFileName;
  // A node without "CatiaFileName" is no CATIA file node.
  if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName))) QKT_RETURN_OK;
  *pbIsCatiaFileNode = 1;
  // The name is handed out after both conditions hold, so the caller's string stays unchanged for
  // other nodes. pCatiaFileClass, in contrast, goes straight into the class lookup and may be
  // filled although the flag ends at 0.
  if (pusCatiaFileName) *pusCatiaFileName = usFileName;
  QKT_RETURN_OK;
}

// Looks at the class alone and needs no file name, unlike IsCatiaFileNode, so a CATProduct node
// whose file name is not readable still counts.
HRESULT QKTPdmGraphUtil::IsCatProductNode(const QKTIPdmObjNode_var& spIPdmObjNode, unsigned char* pbIsCatProductNode) {
  QKTDebugUtil debug("QKTPdmGraphUtil::IsCatProductNode", 0);
  QKT_ASSERT(pbIsCatProductNode != NULL);
  *pbIsCatProductNode = 0;
  QKTIPdmNode_var spIPdmNode(spIPdmObjNode);
  QKT_CHECK_VAR(spIPdmNode);
  CATUnicodeString usClassName;
  QKT_CHECK_HR(spIPdmNode->GetClassName(&usClassName), "spIPdmNode->GetClassName");
  CATUnicodeString usFirstProductClass;
  // Only the first class name configured for CATProduct files is asked for and compared; the
  // outputs that are not needed are passed as NULL.
  QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATPRODUCT, &usFirstProductClass, NULL,
                                                        NULL, QKT_BOM_TYPE_NONBOM, NULL),
               "QKTPdmSessionUtil::GetCatiaFileClassInfo");
  *pbIsCatProductNode = usClassName == usFirstProductClass ? 1 : 0;
  QKT_RETURN_OK;
}

// The test is on the node's key and not on its class. The flag is written at the end, after the
// key was read, so a failure leaves it unchanged.
HRESULT QKTPdmGraphUtil::IsDefaultRootNode(const QKTIPdmNode_var& spIPdmNode, unsigned char* pbIsDefaultRootNode) {
  QKTDebugUtil debug("QKTPdmGraphUtil::IsDefaultRootNode", 0);
  QKT_ASSERT(pbIsDefaultRootNode != NULL);
  QKTINodeAttributes_var spINodeAttributes(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "spINodeAttributes->GetKey");
  *pbIsDefaultRootNode = usKey == kDefaultRootNodeKey ? 1 : 0;
  QKT_RETURN_OK;
}

namespace {
// Sets the flag of each of the names the class lists; iCount names of the fixed five count.
void MarkContextActions(const QKTSchemaNode* pSchemaNode, unsigned char* pFlags, int iCount) {
  // The order of these names is a contract: index n here is index n in the flag arrays and in pOut
  // of GetContextActionState. A new name has to be added at the same place in all of them.
  static const char* const kNames[5] = {"Properties", "CheckIn", "CheckOut", "Duplicate", "DuplicateDelete"};
  // The list is owned by the caller of GetContextActions, so the unique_ptr frees it on both ways
  // out. A null list means that the class marks no flag.
  std::unique_ptr<CATListValCATUnicodeString> pActions(pSchemaNode->GetContextActions());
  if (!pActions) return;
  for (int i = 1; i <= pActions->Size(); ++i)
    for (int n = 0; n < iCount; ++n)
      if ((*pActions)[i] == kNames[n]) pFlags[n] = 1;
}
}  // namespace

// Merges the context actions of up to three schema classes by OR: an action is on if the relation,
// the part or the file class lists it. Null nodes add nothing, so with three null nodes all
// requested flags become 0.
HRESULT QKTPdmGraphUtil::GetContextActionState(const QKTIPdmRelNode_var& spIPdmRelNodeOnPartRel,
                                               const QKTIPdmObjNode_var& spIPdmObjNodeOnPartObj,
                                               const QKTIPdmObjNode_var& spIPdmObjNodeOnFileObj,
                                               unsigned char* pbProperties, unsigned char* pbCheckIn,
                                               unsigned char* pbCheckOut, unsigned char* pbDuplicate,
                                               unsigned char* pbDuplicateDelete) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetContextActionState", 0);
  // Separate arrays per source, all starting at 0, because MarkContextActions sets flags and never
  // clears them.
  unsigned char RelFlags[5] = {0, 0, 0, 0, 0};
  unsigned char PartFlags[5] = {0, 0, 0, 0, 0};
  unsigned char FileFlags[5] = {0, 0, 0, 0, 0};
  if (!!spIPdmRelNodeOnPartRel) {
    QKTSchemaRelation* pPartRelSchemaRelation = NULL;
    QKT_CHECK_HR(spIPdmRelNodeOnPartRel->GetSchemaRelationPtr(&pPartRelSchemaRelation),
                 "spIPdmRelNodeOnPartRel->GetSchemaRelationPtr");
    QKT_ASSERT(pPartRelSchemaRelation != NULL);
    // The count 3 limits a relation to Properties, CheckIn and CheckOut. If its class lists
    // "Duplicate" as well, that entry is ignored.
    MarkContextActions(pPartRelSchemaRelation, RelFlags, 3);
  }
  if (!!spIPdmObjNodeOnPartObj) {
    QKTSchemaObject* pPartObjSchemaObject = NULL;
    QKT_CHECK_HR(spIPdmObjNodeOnPartObj->GetSchemaObjectPtr(&pPartObjSchemaObject),
                 "spIPdmObjNodeOnPartObj->GetSchemaObjectPtr");
    QKT_ASSERT(pPartObjSchemaObject != NULL);
    // Only the part class is asked for all five names, so Duplicate and DuplicateDelete can come
    // from nowhere else.
    MarkContextActions(pPartObjSchemaObject, PartFlags, 5);
  }
  if (!!spIPdmObjNodeOnFileObj) {
    QKTSchemaObject* pFileObjSchemaObject = NULL;
    QKT_CHECK_HR(spIPdmObjNodeOnFileObj->GetSchemaObjectPtr(&pFileObjSchemaObject),
                 "spIPdmObjNodeOnFileObj->GetSchemaObjectPtr");
    QKT_ASSERT(pFileObjSchemaObject != NULL);
    MarkContextActions(pFileObjSchemaObject, FileFlags, 3);
  }
  // Outputs are written after all three sources were read, so a failure changes none of them. A
  // null pointer means that the caller does not want that flag.
  unsigned char* const pOut[5] = {pbProperties, pbCheckIn, pbCheckOut, pbDuplicate, pbDuplicateDelete};
  for (int n = 0; n < 5; ++n)
    if (pOut[n]) *pOut[n] = (RelFlags[n] || PartFlags[n] || FileFlags[n]) ? 1 : 0;
  QKT_RETURN_OK;
}

// ---- Keys and instances ------------------------------------------------------------------------

HRESULT QKTPdmGraphUtil::KeysAreEqual(const QKTIPdmNode_var& spIPdmNode1, const QKTIPdmNode_var& spIPdmNode2,
                                      unsigned char* pbKeysAreEqual) {
  QKTDebugUtil debug("QKTPdmGraphUtil::KeysAreEqual", 0);
  QKT_ASSERT(pbKeysAreEqual != NULL);
  QKTINodeAttributes_var spINodeAttributesOnNode1(spIPdmNode1);
  QKT_CHECK_VAR(spINodeAttributesOnNode1);
  CATUnicodeString usKey1;
  QKT_CHECK_HR(spINodeAttributesOnNode1->GetKey(&usKey1), "spINodeAttributesOnNode1->GetKey");
  QKTINodeAttributes_var spINodeAttributesOnNode2(spIPdmNode2);
  QKT_CHECK_VAR(spINodeAttributesOnNode2);
  CATUnicodeString usKey2;
  QKT_CHECK_HR(spINodeAttributesOnNode2->GetKey(&usKey2), "spINodeAttributesOnNode2->GetKey");
  *pbKeysAreEqual = usKey1 == usKey2 ? 1 : 0;
  QKT_RETURN_OK;
}

// Linear search by key, so a different node object with the same key counts as present. SetAdd
// builds on this to keep a list free of repeated keys.
HRESULT QKTPdmGraphUtil::CheckIfExistsInObjList(const QKTIPdmNode_var& spIPdmNode,
                                                const CATListValCATBaseUnknown_var& PdmNodes,
                                                unsigned char* pbExists) {
  QKTDebugUtil debug("QKTPdmGraphUtil::CheckIfExistsInObjList", 0);
  QKT_ASSERT(pbExists != NULL);
  *pbExists = 0;
  QKTINodeAttributes_var spINodeAttributesOnPdmNode(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnPdmNode->GetKey(&usKey), "spINodeAttributesOnPdmNode->GetKey");
  for (int i = 1; i <= PdmNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNodeOnObjList(PdmNodes[i]);
    // A null entry in front of the match fails the call; entries behind the match are not looked
    // at, because the search returns at the first hit.
    QKT_CHECK_VAR(spIPdmNodeOnObjList);
    QKTINodeAttributes_var spINodeAttributesOnPdmNodeOfList(spIPdmNodeOnObjList);
    QKT_CHECK_VAR(spINodeAttributesOnPdmNodeOfList);
    CATUnicodeString usListKey;
    QKT_CHECK_HR(spINodeAttributesOnPdmNodeOfList->GetKey(&usListKey), "spINodeAttributesOnPdmNodeOfList->GetKey");
    if (usListKey == usKey) {
      *pbExists = 1;
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmGraphUtil::GetKeyStrings(const CATListValCATBaseUnknown_var& Nodes,
                                       CATListValCATUnicodeString* pKeyStrings) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetKeyStrings", 0);
  QKT_ASSERT(pKeyStrings != NULL);
  // The output is cleared first and then filled in step with the input, so key i belongs to node i
  // and repeated keys are kept. After a failure it holds the keys of the nodes before the failing
  // one.
  pKeyStrings->RemoveAll();
  for (int i = 1; i <= Nodes.Size(); ++i) {
    QKTINodeAttributes_var spINodeAttributes(Nodes[i]);
    QKT_CHECK_VAR(spINodeAttributes);
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "spINodeAttributes->GetKey");
    pKeyStrings->Append(usKey);
  }
  QKT_RETURN_OK;
}

// Treats a node without representation nodes as a failure, so success means that the output is
// set. It is reset to null at the start, which keeps a caller from going on with an older value.
HRESULT QKTPdmGraphUtil::GetFirstRepNode(const QKTIPdmNode_var& spIPdmNode, QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetFirstRepNode", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  *pspIRepNode = NULL_var;
  QKT_CHECK_VAR(spIPdmNode);
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(spIPdmNode->GetRepNodes(&RepNodes, QKTIRepNodeCont_var()), "spIPdmNode->GetRepNodes");
  // Must come before the access to position 1, which does not exist in an empty list.
  QKT_ASSERT(RepNodes.Size() > 0);
  *pspIRepNode = RepNodes[1];
  // The assignment above asks the list entry for the representation interface, and an entry that
  // does not offer it gives null, which is caught here.
  QKT_CHECK_VAR(*pspIRepNode);
  QKT_RETURN_OK;
}

namespace {

// The part number of a structure relation's parent (its left object), and the relation as a
// PDM node: what both forms of GetInstanceAttributes start from.
HRESULT GetParentPartNumberOfRelation(const QKTIPdmRelNode_var& spIPdmRelNodeOnStructureRelation,
                                             CATUnicodeString* pusParentPartNumber,
                                             QKTIPdmNode_var* pspIPdmNodeOnStructureRelation) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetParentPartNumberOfRelation", 0);
  QKT_CHECK_VAR(spIPdmRelNodeOnStructureRelation);
  QKT_ASSERT(pusParentPartNumber != NULL);
  QKTIPdmObjNode_var spIPdmObjNodeOnLeft;
  // The parent sits on the left end of a structure relation and the child on the right, the same
  // direction that InstanceNameInUse and IsSubPartOfWalk rely on.
  QKT_CHECK_HR(spIPdmRelNodeOnStructureRelation->GetLeftObject(&spIPdmObjNodeOnLeft),
               "spIPdmRelNodeOnStructureRelation->GetLeftObject");
  QKTIPdmNode_var spIPdmNodeOnLeft(spIPdmObjNodeOnLeft);
  QKT_CHECK_VAR(spIPdmNodeOnLeft);
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnLeft, pusParentPartNumber, 0, 1),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");
  *pspIPdmNodeOnStructureRelation = spIPdmRelNodeOnStructureRelation;
  // The relation has to offer the general node interface too, because both callers read the
  // instance names through it.
  QKT_CHECK_VAR(*pspIPdmNodeOnStructureRelation);
  QKT_RETURN_OK;
}

}  // namespace

// This form delivers a single instance name. The parent's part number comes first, so it may
// already be filled when reading the name fails.
HRESULT QKTPdmGraphUtil::GetInstanceAttributes(const QKTIPdmRelNode_var& spIPdmRelNodeOnStructureRelation,
                                               CATUnicodeString* pusParentPartNumber,
                                               CATUnicodeString* pusInstanceName) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetInstanceAttributes", 0);
  QKT_ASSERT(pusInstanceName != NULL);
  QKTIPdmNode_var spIPdmNodeOnStructureRelation;
  QKT_CHECK_HR(GetParentPartNumberOfRelation(spIPdmRelNodeOnStructureRelation, pusParentPartNumber,
                                             &spIPdmNodeOnStructureRelation),
               "GetParentPartNumberOfRelation");
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaInstanceNameFromPdm(spIPdmNodeOnStructureRelation, pusInstanceName, 1),
               "QKTInfoUtil::GetCatiaInstanceNameFromPdm");
  QKT_RETURN_OK;
}

// This form delivers the list of instance names of the relation, for relations that stand for
// several instances; the parent's part number is found in the same way as above.
HRESULT QKTPdmGraphUtil::GetInstanceAttributes(const QKTIPdmRelNode_var& spIPdmRelNodeOnStructureRelation,
                                               CATUnicodeString* pusParentPartNumber,
                                               CATListValCATUnicodeString* pInstanceNames) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetInstanceAttributes", 0);
  QKT_ASSERT(pInstanceNames != NULL);
  QKTIPdmNode_var spIPdmNodeOnStructureRelation;
  QKT_CHECK_HR(GetParentPartNumberOfRelation(spIPdmRelNodeOnStructureRelation, pusParentPartNumber,
                                             &spIPdmNodeOnStructureRelation),
               "GetParentPartNumberOfRelation");
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spIPdmNodeOnStructureRelation, pInstanceNames),
               "QKTInfoUtil::GetCatiaInstanceNameListFromPdm");
  QKT_RETURN_OK;
}

// Looks for the name among the relations below the given part, class by class, and stops at the
// first relation that uses it. A part without such relations gives 0.
HRESULT QKTPdmGraphUtil::InstanceNameInUse(const QKTIPdmObjNode_var& spIPdmObjNodeOnPart,
                                           const CATUnicodeString& usInstanceName, unsigned char* pbInUse) {
  QKTDebugUtil debug("QKTPdmGraphUtil::InstanceNameInUse", 0);
  QKT_ASSERT(pbInUse != NULL);
  *pbInUse = 0;
  QKT_CHECK_VAR(spIPdmObjNodeOnPart);
  CATListValCATUnicodeString ClassNames;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetStructureRelationClassNames(&ClassNames),
               "QKTPdmSessionUtil::GetStructureRelationClassNames");
  const CATListValCATUnicodeString AllClasses;
  for (int c = 1; c <= ClassNames.Size(); ++c) {
    CATListValCATBaseUnknown_var RightObjects;
    CATListValCATBaseUnknown_var RightRelations;
    // Asks for the most recently updated nodes rather than ALL_NODES, so names on relations
    // outside that selection do not count as used. The names belong to the relations, which is why
    // the loop below walks RightRelations and not the objects.
    QKT_CHECK_HR(spIPdmObjNodeOnPart->GetRightNodes(ClassNames[c], &RightObjects, &RightRelations,
                                                    MOST_RECENTLY_UPDATED_NODES, 1, AllClasses, 0),
                 "spIPdmObjNodeOnPart->GetRightNodes");
    for (int i = 1; i <= RightRelations.Size(); ++i) {
      QKTIPdmNode_var spIPdmNodeOnPdmRelNode(RightRelations[i]);
      QKT_CHECK_VAR(spIPdmNodeOnPdmRelNode);
      unsigned char bUsed = 0;
      // The comparison is left to QKTInfoUtil because one relation can carry more than one
      // instance name.
      QKT_CHECK_HR(QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(spIPdmNodeOnPdmRelNode, usInstanceName, &bUsed),
                   "QKTInfoUtil::CatiaInstanceNameIsUsedInRelation");
      if (bUsed) {
        *pbInUse = 1;
        QKT_RETURN_OK;
      }
    }
  }
  QKT_RETURN_OK;
}

// Finds the first part-to-part relation whose parent part number and instance name both match. The
// order of the list decides when several would fit.
HRESULT QKTPdmGraphUtil::GetFittingPartToPartRelationFromList(const CATListValCATBaseUnknown_var& PdmRelNodes,
                                                              const CATUnicodeString& usParentPartNumber,
                                                              const CATUnicodeString& usInstanceName,
                                                              QKTIPdmRelNode_var* pspIPdmRelNodeOnPartToPartRelation) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetFittingPartToPartRelationFromList", 0);
  QKT_ASSERT(pspIPdmRelNodeOnPartToPartRelation != NULL);
  for (int i = 1; i <= PdmRelNodes.Size(); ++i) {
    QKTIPdmRelNode_var spIPdmRelNode(PdmRelNodes[i]);
    QKT_CHECK_VAR(spIPdmRelNode);
    unsigned char bIsPartToPart = 0;
    QKT_CHECK_HR(IsPartToPartRelationNode(spIPdmRelNode, &bIsPartToPart), "IsPartToPartRelationNode");
    // Relations of other kinds are passed over before their instance attributes are read, so a
    // mixed list is allowed and such a relation can't fail the search for lack of these
    // attributes.
    if (!bIsPartToPart) continue;
    CATUnicodeString usPartNumber;
    CATUnicodeString usName;
    QKT_CHECK_HR(GetInstanceAttributes(spIPdmRelNode, &usPartNumber, &usName), "GetInstanceAttributes");
    if (usPartNumber == usParentPartNumber && usName == usInstanceName) {
      *pspIPdmRelNodeOnPartToPartRelation = spIPdmRelNode;
      QKT_RETURN_OK;
    }
  }
  // No match is reported as a failure, and the output keeps the value the caller gave it.
  QKT_RETURN_FAIL;
}

// ---- Versions ------------------------------------------------------------------------------------

int QKTPdmGraphUtil::CompareQktVersions(const CATUnicodeString& usVersion1, const CATUnicodeString& usVersion2) {
  const std::string v1 = usVersion1.StdString();
  const std::string v2 = usVersion2.StdString();
  size_t i1 = 0, i2 = 0;
  while (i1 < v1.size() && i2 < v2.size()) {
    const size_t e1 = RunEnd(v1, i1);
    const size_t e2 = RunEnd(v2, i2);
    const bool bDigits1 = IsDigit(v1[i1]);
    const bool bDigits2 = IsDigit(v2[i2]);
    int c = 0;
    if (bDigits1 != bDigits2) {
      // A digit run sorts before any other run at the same place, so "2" is lower than "A",
      // whatever the number is.
      c = bDigits1 ? -1 : 1;
    } else if (bDigits1) {
      c = CompareDigitRuns(v1, i1, e1, v2, i2, e2);
    } else {
      // Other characters are compared by their code, so upper and lower case differ.
      const int t = v1.compare(i1, e1 - i1, v2, i2, e2 - i2);
      c = t < 0 ? -1 : (t > 0 ? 1 : 0);
    }
    if (c != 0) return c;
    // Both sides move to their own run ends, since equal numbers can have different lengths, as in
    // "01" and "1".
    i1 = e1;
    i2 = e2;
  }
  // All common runs were equal, so the text with something left is the higher one: "1.2.1" is
  // above "1.2", and an empty version is below any other. Zero can also mean texts that differ in
  // leading zeros alone.
  if (i1 < v1.size()) return 1;
  if (i2 < v2.size()) return -1;
  return 0;
}

// Groups the file nodes by the text from GetPdmFileObjInfo and keeps those with the highest
// version of their group. Versions 1, 2, 2 in one group lose the first node and keep both others,
// as ties are not broken. If given, the relation list is cut at the same positions.
HRESULT QKTPdmGraphUtil::FilterForNewestQktVersion(CATListValCATBaseUnknown_var* pListOfPdmObjNodesToBeFiltered,
                                                   CATListValCATBaseUnknown_var* pListOfCorrespondingPdmRelNodes) {
  QKTDebugUtil debug("QKTPdmGraphUtil::FilterForNewestQktVersion", 0);
  QKT_ASSERT(pListOfPdmObjNodesToBeFiltered != NULL);
  CATUnicodeString usSeed;
  // The session's initial version seeds the maximum of each group; if it is absent or empty, "0"
  // is used. A version below the seed is removed even if it is the highest of its group.
  if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_INITIAL_QKT_VERSION_FILE, &usSeed,
                                                               0)) ||
      usSeed == "")
    usSeed = "0";
  // Both lists are tied by position alone, so different sizes are refused before anything is
  // removed.
  if (pListOfCorrespondingPdmRelNodes)
    QKT_ASSERT(pListOfCorrespondingPdmRelNodes->Size() == pListOfPdmObjNodesToBeFiltered->Size());

  // Per position its group and version; per group (looked up by its text) its highest version.
  const int n = pListOfPdmObjNodesToBeFiltered->Size();
  std::vector<size_t> PositionGroups;
  std::vector<CATUnicodeString> PositionVersions;
  std::unordered_map<std::string, size_t> GroupIndex;
  std::vector<CATUnicodeString> GroupHighest;
  for (int i = 1; i <= n; ++i) {
    QKTIPdmNode_var spIPdmNode((*pListOfPdmObjNodesToBeFiltered)[i]);
    QKT_CHECK_VAR(spIPdmNode);
    QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
    QKT_CHECK_VAR(spIPdmObjNode);
    unsigned char bIsCatiaFileNode = 0;
    const HRESULT hrFile = IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFileNode);
    // A node that is no CATIA file is only traced here; it still takes part in the grouping below
    // and can still be removed or kept.
    if (FAILED(hrFile) || !bIsCatiaFileNode)
      QKT_TRACE("QKTPdmGraphUtil::FilterForNewestQktVersion -> FAILED(hr) || (!bIsCatiaFileNode) !");
    CATUnicodeString usGroup;
    QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(spIPdmNode, &usGroup, NULL), "QKTInfoUtil::GetPdmFileObjInfo");
    // The size of GroupHighest is the index the next new group will get. For a known group emplace
    // changes nothing and returns the existing index, so the push below must happen exactly when
    // an insert took place.
    auto Inserted = GroupIndex.emplace(usGroup.StdString(), GroupHighest.size());
    if (Inserted.second) GroupHighest.push_back(usSeed);
    const size_t g = Inserted.first->second;
    CATUnicodeString usVersion;
    QKT_CHECK_HR(QKTInfoUtil::GetQktVersion(spIPdmNode, &usVersion), "QKTInfoUtil::GetQktVersion");
    // Uses the same comparison as the removal loop; two different orders could remove the very
    // node that set the maximum.
    if (CompareQktVersions(usVersion, GroupHighest[g]) > 0) GroupHighest[g] = usVersion;
    PositionGroups.push_back(g);
    PositionVersions.push_back(usVersion);
  }
  // Removal starts after all versions were read, because a later node can raise the maximum of an
  // earlier one. Going backwards keeps position i valid for both lists and for the vectors.
  for (int i = n; i >= 1; --i) {
    if (CompareQktVersions(PositionVersions[i - 1], GroupHighest[PositionGroups[i - 1]]) < 0) {
      pListOfPdmObjNodesToBeFiltered->RemovePosition(i);
      if (pListOfCorrespondingPdmRelNodes) pListOfCorrespondingPdmRelNodes->RemovePosition(i);
    }
  }
  QKT_RETURN_OK;
}

// ---- Relation ends, sub-parts, sets ----------------------------------------------------------------

HRESULT QKTPdmGraphUtil::GetCorrespondingObjNodesByPdmKey(const QKTIPdmNode_var& spIPdmNodeOnRelation,
                                                          QKTIPdmNode_var* pspIPdmNodeOnLeftObj,
                                                          QKTIPdmNode_var* pspIPdmNodeOnRightObj) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetCorrespondingObjNodesByPdmKey", 0);
  QKT_CHECK_VAR(spIPdmNodeOnRelation);
  QKT_ASSERT(pspIPdmNodeOnLeftObj != NULL);
  QKT_ASSERT(pspIPdmNodeOnRightObj != NULL);
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnRelation);
  QKT_CHECK_VAR(spIPdmRelNode);

  // The names of the two key attributes come from the schema, so they are not fixed in this code.
  CATUnicodeString usLeftKeyAttr;
  QKT_CHECK_HR(QKTSchemaUtil::GetLeftRelationshipAttr(&usLeftKeyAttr), "QKTSchemaUtil::GetLeftRelationshipAttr");
  CATUnicodeString usRightKeyAttr;
  QKT_CHECK_HR(QKTSchemaUtil::GetRightRelationshipAttr(&usRightKeyAttr), "QKTSchemaUtil::GetRightRelationshipAttr");
  QKTINodeAttributes_var spINodeAttributesOnRelNode(spIPdmNodeOnRelation);
  QKT_CHECK_VAR(spINodeAttributesOnRelNode);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);

  // Left is handled first, then right. A missing left end does not stop the loop, so the right end
  // is still looked up and delivered before the call fails at the end.
  for (int iLeft = 1; iLeft >= 0; --iLeft) {
    CATUnicodeString usKey;
    QKT_CHECK_HR(spINodeAttributesOnRelNode->GetStringAttributeValue(iLeft ? usLeftKeyAttr : usRightKeyAttr, &usKey, 0,
                                                                     1),
                 "spINodeAttributesOnRelNode->GetStringAttributeValue");
    // An empty key can't name a node, so it is reported as a failed assertion instead of being
    // looked up; the text tells which end was affected.
    if (usKey == "")
      return QKTReturnAssertionFailed(iLeft ? "usLeftKey != \"\"" : "usRightKey != \"\"", __LINE__, __FILE__);
    QKTIPdmNode_var spIPdmNodeOnEnd;
    unsigned char bFound = 0;
    QKT_CHECK_HR(spIPdmNodeCont->GetPdmNodeByKey(usKey, &spIPdmNodeOnEnd, &bFound), "spIPdmNodeCont->GetPdmNodeByKey");
    if (!bFound || !spIPdmNodeOnEnd) {
      CATUnicodeString usRelationClass;
      QKT_CHECK_HR(spIPdmRelNode->GetRelationAttr(&usRelationClass, NULL), "spIPdmRelNode->GetRelationAttr");
      QKT_TRACE(CATUnicodeString("QKTPdmGraphUtil::GetCorrespondingObjNodesByPdmKey -> ") +
                (iLeft ? "left" : "right") + " node of relation [" + usKey + "] (class:[" + usRelationClass +
                "]) does not exist");
      spIPdmNodeOnEnd = NULL_var;
      // A missing right end fails at once: the left output is set by then, while the right one
      // keeps the caller's value.
      if (!iLeft) QKT_RETURN_FAIL;
    }
    if (iLeft)
      *pspIPdmNodeOnLeftObj = spIPdmNodeOnEnd;
    else
      *pspIPdmNodeOnRightObj = spIPdmNodeOnEnd;
  }
  // Reports the missing left end that was put off in the loop. With the left output null and the
  // right one set, the caller can still use the end that exists.
  if (!*pspIPdmNodeOnLeftObj) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

namespace {
// Keys of the parts on the current path of the walk and of the parts already walked.
struct SubPartWalk {
  // A parent found in here is also a descendant of itself, which means a cycle.
  std::unordered_set<std::string> m_OnPath;
  // Parts whose ancestors were all searched without a hit, so meeting them again can be skipped.
  std::unordered_set<std::string> m_Done;
};
}  // namespace

// Climbs from the sub-part through its left relations until an object with the super part's key
// appears. The start itself is not compared, so a part without a cycle is not its own sub-part.
// The relation classes are fetched once and shared by the whole climb.
HRESULT QKTPdmGraphUtil::IsSubPartOf(const QKTIPdmNode_var& spIPdmNodeOnSubPart,
                                     const QKTIPdmNode_var& spIPdmNodeOnSuperPart, unsigned char* pbIsSubPart) {
  QKTDebugUtil debug("QKTPdmGraphUtil::IsSubPartOf", 0);
  QKT_CHECK_VAR(spIPdmNodeOnSubPart);
  QKT_CHECK_VAR(spIPdmNodeOnSuperPart);
  QKT_ASSERT(pbIsSubPart != NULL);
  *pbIsSubPart = 0;
  CATListValCATUnicodeString RelationClasses;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&RelationClasses),
               "QKTPdmSessionUtil::GetPartToPartRelationClassNames");
  // One state per question: m_Done records misses for this super part and would give wrong answers
  // for another one.
  SubPartWalk Walk;
  QKT_CHECK_HR(IsSubPartOfWalk(spIPdmNodeOnSubPart, spIPdmNodeOnSuperPart, RelationClasses, &Walk, pbIsSubPart),
               "IsSubPartOf");
  QKT_RETURN_OK;
}

HRESULT QKTPdmGraphUtil::IsSubPartOfWalk(const QKTIPdmNode_var& spIPdmNodeOnSubPart,
                                         const QKTIPdmNode_var& spIPdmNodeOnSuperPart,
                                         const CATListValCATUnicodeString& RelationClasses, void* pWalkState,
                                         unsigned char* pbIsSubPart) {
  QKTDebugUtil debug("QKTPdmGraphUtil::IsSubPartOf", 0);
  // The state travels as void*, and the cast is not checked at run time, so whoever calls this
  // must pass a SubPartWalk.
  SubPartWalk& Walk = *static_cast<SubPartWalk*>(pWalkState);
  QKTIPdmObjNode_var spIPdmObjNodeOnSubPart(spIPdmNodeOnSubPart);
  QKT_CHECK_VAR(spIPdmObjNodeOnSubPart);
  QKTINodeAttributes_var spINodeAttributesOnSubPart(spIPdmNodeOnSubPart);
  QKT_CHECK_VAR(spINodeAttributesOnSubPart);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnSubPart->GetKey(&usKey), "spINodeAttributesOnSubPart->GetKey");
  const std::string key = usKey.StdString();
  // Entered before the parents are visited, so that a part directly above itself is noticed as
  // well.
  Walk.m_OnPath.insert(key);

  for (int c = 1; c <= RelationClasses.Size(); ++c) {
    CATListValCATBaseUnknown_var LeftObjects;
    CATListValCATBaseUnknown_var LeftRelations;
    CATListValCATUnicodeString AllClasses;
    // ALL_NODES takes in the relations of all updates and not just the latest, so older parents
    // count in the answer too.
    QKT_CHECK_HR(spIPdmObjNodeOnSubPart->GetLeftNodes(RelationClasses[c], &LeftObjects, &LeftRelations, ALL_NODES, 1,
                                                      AllClasses, 0),
                 "spIPdmObjNodeOnSubPart->GetLeftNodes");
    for (int i = 1; i <= LeftObjects.Size(); ++i) {
      QKTIPdmNode_var spIPdmNodeOnLeftObj(LeftObjects[i]);
      QKT_CHECK_VAR(spIPdmNodeOnLeftObj);
      unsigned char bEqual = 0;
      // The match is tested before the cycle check, so a super part that closes a ring still gives
      // a yes: with A above B and B above A, asking whether A lies below A returns 1.
      QKT_CHECK_HR(KeysAreEqual(spIPdmNodeOnLeftObj, spIPdmNodeOnSuperPart, &bEqual), "KeysAreEqual");
      if (bEqual) {
        *pbIsSubPart = 1;
        QKT_RETURN_OK;
      }
      QKTINodeAttributes_var spINodeAttributesOnLeftObj(spIPdmNodeOnLeftObj);
      QKT_CHECK_VAR(spINodeAttributesOnLeftObj);
      CATUnicodeString usLeftKey;
      QKT_CHECK_HR(spINodeAttributesOnLeftObj->GetKey(&usLeftKey), "spINodeAttributesOnLeftObj->GetKey");
      const std::string leftKey = usLeftKey.StdString();
      // Without this check a ring that does not contain the super part would recurse without end.
      // It becomes an error carrying the key, since neither yes nor no was established.
      if (Walk.m_OnPath.count(leftKey)) {
        QKT_TRACE("QKTPdmGraphUtil::IsSubPartOf -> the part structure holds a cycle through [" + usLeftKey + "]");
        QKT_RETURN_ERROR(QKTMessageUtil::PartStructureCycleError(usLeftKey));
      }
      // Skipping loses nothing, as a hit would have ended the walk. If D lies below B and C, and
      // both lie below A, then A is climbed through B and skipped when reached through C.
      if (Walk.m_Done.count(leftKey)) continue;  // a shared ancestor already walked
      QKT_CHECK_HR(IsSubPartOfWalk(spIPdmNodeOnLeftObj, spIPdmNodeOnSuperPart, RelationClasses, pWalkState, pbIsSubPart),
                   "IsSubPartOf");
      // A hit goes up through all levels at once. The key stays in m_OnPath then, which does not
      // matter because IsSubPartOf drops the state afterwards.
      if (*pbIsSubPart) QKT_RETURN_OK;
    }
  }
  // The key moves from one set to the other once all parents are searched. If it stayed on the
  // path, the second way to a shared ancestor would be taken for a cycle.
  Walk.m_OnPath.erase(key);
  Walk.m_Done.insert(key);
  QKT_RETURN_OK;
}

// Appends the node unless one with the same key is already there, so the first node of a key stays
// and the order of arrival is kept. Each call searches the whole list in the worst case, which
// adds up for long lists.
HRESULT QKTPdmGraphUtil::SetAdd(const QKTIPdmNode_var& spIPdmNode, CATListValCATBaseUnknown_var* pPdmNodeList) {
  QKTDebugUtil debug("QKTPdmGraphUtil::SetAdd", 0);
  QKT_ASSERT(pPdmNodeList != NULL);
  unsigned char bExists = 0;
  QKT_CHECK_HR(CheckIfExistsInObjList(spIPdmNode, *pPdmNodeList, &bExists), "CheckIfExistsInObjList");
  if (!bExists) pPdmNodeList->Append(spIPdmNode);
  QKT_RETURN_OK;
}
