// What one rep node shows, the filters over lists of rep nodes and the resolution of a
// selected rep node into its object and relation rep nodes.
#include "QKTRepTreeUtil.h"

#include <string>
#include <unordered_set>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTRepTreeUtilNodes.h"

namespace {
using qktreptree::KeyOf;
using qktreptree::PdmNodeOf;
}  // namespace

// ---- What one rep node shows ---------------------------------------------------------------------

HRESULT QKTRepTreeUtil::RepresentsPdmPartNode(const QKTIRepNode_var& spIRepNode, unsigned char* pbRepresentsPdmPartNode,
                                              CATUnicodeString* pusPartNumber) {
  // A relation node gives 0 with a success code, so callers may ask this of any rep node in the
  // tree, not just of object rep nodes. The answer is set to 0 before the node is looked at, and
  // the part number text is only touched when the PDM node is an object.
  QKTDebugUtil debug("QKTRepTreeUtil::RepresentsPdmPartNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(pbRepresentsPdmPartNode != NULL);
  *pbRepresentsPdmPartNode = 0;
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(PdmNodeOf(spIRepNode, &spIPdmNode), "spIRepNode->GetPdmNode");
  // Constructing one handle from another queries the object for that interface. The handle comes
  // out null when the PDM node is not an object node, and that null is the test on the next line.
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  if (!spIPdmObjNode) QKT_RETURN_OK;  // a relation is no part
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, pbRepresentsPdmPartNode, pusPartNumber),
               "QKTPdmGraphUtil::IsPartNode");
  QKT_RETURN_OK;
}

// The counterpart of RepresentsPdmPartNode for relations: here an object node is the plain "no".
// Only a PDM node that is a relation node goes on to QKTPdmGraphUtil, which decides whether both
// ends are parts.
HRESULT QKTRepTreeUtil::RepresentsPdmPartPartRelationNode(const QKTIRepNode_var& spIRepNode,
                                                          unsigned char* pbRepresentsPdmPartPartRelationNode) {
  QKTDebugUtil debug("QKTRepTreeUtil::RepresentsPdmPartPartRelationNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(pbRepresentsPdmPartPartRelationNode != NULL);
  *pbRepresentsPdmPartPartRelationNode = 0;
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(PdmNodeOf(spIRepNode, &spIPdmNode), "spIRepNode->GetPdmNode");
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  if (!spIPdmRelNode) QKT_RETURN_OK;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsPartToPartRelationNode(spIPdmRelNode, pbRepresentsPdmPartPartRelationNode),
               "QKTPdmGraphUtil::IsPartToPartRelationNode");
  QKT_RETURN_OK;
}

// Answers whether the rep node shows a CATIA file and, on request, gives its file name and
// document type. Both text pointers may be NULL. They are written only when the answer is 1, so a
// caller must read the flag before using the texts. ParentCatDocObjIsInSession uses this to get
// the name of the parent's file.
HRESULT QKTRepTreeUtil::RepresentsCatiaFileNode(const QKTIRepNode_var& spIRepNode,
                                                unsigned char* pbRepresentsCatiaFileNode,
                                                CATUnicodeString* pusFileName, CATUnicodeString* pusCatiaDocType) {
  QKTDebugUtil debug("QKTRepTreeUtil::RepresentsCatiaFileNode", 0);
  QKT_ASSERT(pbRepresentsCatiaFileNode != NULL);
  *pbRepresentsCatiaFileNode = 0;
  QKT_CHECK_VAR(spIRepNode);
  unsigned char bRepresentsPdmObjNode = 0;
  // The rep node is asked first whether it stands for an object, so a relation leaves here as a
  // plain "no". After that a PDM node without the object interface is a contradiction, which is
  // why the handle below is checked and not just tested.
  QKT_CHECK_HR(spIRepNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode), "spIRepNode->RepresentsPdmObjNode");
  if (!bRepresentsPdmObjNode) QKT_RETURN_OK;
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(PdmNodeOf(spIRepNode, &spIPdmNode), "spIRepNode->GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  unsigned char bIsCatiaFileNode = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFileNode), "QKTPdmGraphUtil::IsCatiaFileNode");
  if (!bIsCatiaFileNode) QKT_RETURN_OK;
  *pbRepresentsCatiaFileNode = 1;
  // The file information is fetched only when at least one text is wanted, so a plain yes/no
  // question does not pay for the second call into the PDM graph.
  if (pusFileName != NULL || pusCatiaDocType != NULL)
    QKT_CHECK_HR(QKTPdmGraphUtil::GetCatiaFileNodeInformation(spIPdmObjNode, pusFileName, pusCatiaDocType, NULL, NULL,
                                                              NULL),
                 "QKTPdmGraphUtil::GetCatiaFileNodeInformation");
  QKT_RETURN_OK;
}

// Stricter than RepresentsCatiaFileNode about its input: a rep node whose PDM node is no object
// node counts as a failed check and not as a "no". Callers with mixed lists must sort out the
// relations first.
HRESULT QKTRepTreeUtil::RepresentsCatProductNode(const QKTIRepNode_var& spIRepNode,
                                                 unsigned char* pbRepresentsCatProductNode) {
  QKTDebugUtil debug("QKTRepTreeUtil::RepresentsCatProductNode", 0);
  QKT_ASSERT(pbRepresentsCatProductNode != NULL);
  QKT_CHECK_VAR(spIRepNode);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(PdmNodeOf(spIRepNode, &spIPdmNode), "spIRepNode->GetPdmNode");
  // A rep node of a relation is no answer here: the question is only asked of file objects.
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatProductNode(spIPdmObjNode, pbRepresentsCatProductNode),
               "QKTPdmGraphUtil::IsCatProductNode");
  QKT_RETURN_OK;
}

// Works in a chain: the parent object's rep node gives a CATIA file name, the name gives a path
// through CreateExMapFilePath, and the session is searched for a document at that path. The match
// therefore rests on the path, not on any link between the PDM node and the open document.
HRESULT QKTRepTreeUtil::ParentCatDocObjIsInSession(const QKTIRepNode_var& spIRepNode, unsigned char* pbIsInSession) {
  QKTDebugUtil debug("QKTRepTreeUtil::ParentCatDocObjIsInSession", 0);
  QKT_CHECK_VAR(spIRepNode);
  QKT_ASSERT(pbIsInSession != NULL);
  *pbIsInSession = 0;
  // From here on every failure or "no" means "not in session"; the failures are dropped on
  // purpose.
  QKTIRepNode_var spIRepNodeOnParentObject;
  // The rep node itself need not be a file; what counts is the parent object above it. A root
  // without such a parent ends here with 0 and a success code.
  if (FAILED(spIRepNode->GetParentObject(&spIRepNodeOnParentObject)) || !spIRepNodeOnParentObject) QKT_RETURN_OK;
  unsigned char bIsFile = 0;
  CATUnicodeString usFileName;
  // The order of the conditions matters: the call fills both the flag and the name, so they can
  // only be judged after it. The empty name is ruled out because no path could be built from it.
  // The document type is not needed, hence the NULL.
  if (FAILED(RepresentsCatiaFileNode(spIRepNodeOnParentObject, &bIsFile, &usFileName, NULL)) || !bIsFile ||
      usFileName == "")
    QKT_RETURN_OK;
  CATUnicodeString usExMapFilePath;
  if (FAILED(QKTFileUtil::CreateExMapFilePath(usFileName, &usExMapFilePath))) QKT_RETURN_OK;
  CATDocument* pDocument = NULL;
  // A success code alone does not prove a hit, so the pointer, which starts as NULL, must also
  // have been filled.
  if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(usExMapFilePath, pDocument)) && pDocument != NULL)
    *pbIsInSession = 1;
  QKT_RETURN_OK;
}

// ---- List filters ----------------------------------------------------------------------------------

HRESULT QKTRepTreeUtil::FilterForLatestVersion(const CATListValCATBaseUnknown_var& ListToFilter,
                                               QKTIRepNode_var* pspIRepNode) {
  // One pass over the list keeps the best revision so far and the rep node it came from. With the
  // revisions 2, 10, 10 the second entry wins: 10 beats 2 by value, and the third entry is equal
  // and so does not replace it. The list must not be empty, since there would be no winner to
  // return.
  QKTDebugUtil debug("QKTRepTreeUtil::FilterForLatestVersion", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_ASSERT(ListToFilter.Size() > 0);
  CATUnicodeString usBestRevision;
  QKTIRepNode_var spIRepNodeOnWinner;
  // CATIA lists count from 1, so the loops here run from 1 up to and including Size().
  for (int i = 1; i <= ListToFilter.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnEntry(ListToFilter[i]);
    QKT_CHECK_VAR(spIRepNodeOnEntry);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnEntry, &spIPdmNode), "spIRepNodeOnEntry->GetPdmNode");
    CATUnicodeString usRevision;
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaRevisionFromPdm(spIPdmNode, &usRevision), "QKTInfoUtil::GetCatiaRevisionFromPdm");
    // Revisions compare as the PDM versions do: numbers by their value, other texts as texts.
    // Only a strictly newer revision replaces the winner, so the first of equals stays.
    if (QKTPdmGraphUtil::CompareQktVersions(usRevision, usBestRevision) > 0) {
      // Revision and rep node must change together; otherwise later entries would be compared with
      // a revision that does not belong to the winner.
      usBestRevision = usRevision;
      spIRepNodeOnWinner = spIRepNodeOnEntry;
    }
  }
  *pspIRepNode = spIRepNodeOnWinner;
  // The winner is still null when no entry compared as newer than the default-constructed text the
  // search began with. That case is reported as a failure, not as a success with a null result.
  QKT_CHECK_VAR(spIRepNodeOnWinner);
  QKT_RETURN_OK;
}

// Reduces the rep nodes to one per PDM node and puts the parts ahead of everything else, keeping
// the input order inside each group. For keys A, B, A, C, where B and C are parts, the PDM nodes
// come out as B, C, A and the rep nodes as entries 2, 4, 1. Entry i of one output list belongs to
// entry i of the other. pListOfRepNodes may be NULL.
HRESULT QKTRepTreeUtil::FilterForUniquePdmNodes(const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                                CATListValCATBaseUnknown_var* pListOfPdmNodes,
                                                CATListValCATBaseUnknown_var* pListOfRepNodes,
                                                const unsigned char& bOnlyNonProductFiles) {
  QKTDebugUtil debug("QKTRepTreeUtil::FilterForUniquePdmNodes", 0);
  QKT_ASSERT(pListOfPdmNodes != NULL);
  // The outputs are emptied before the input is read, so neither may be the same list as
  // ListOfRepNodes; the loop would then find nothing.
  pListOfPdmNodes->RemoveAll();
  if (pListOfRepNodes) pListOfRepNodes->RemoveAll();

  // Two groups (parts, others), each with its PDM nodes, their rep nodes and the keys kept.
  CATListValCATBaseUnknown_var PartPdmNodes, PartRepNodes, OtherPdmNodes, OtherRepNodes;
  // Hash sets keep the duplicate test cheap on long lists, where SetAdd would scan the whole list
  // for each entry.
  std::unordered_set<std::string> PartKeys, OtherKeys;
  for (int i = 1; i <= ListOfRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnEntry(ListOfRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnEntry);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(PdmNodeOf(spIRepNodeOnEntry, &spIPdmNode), "spIRepNodeOnEntry->GetPdmNode");

    // This test comes before the key is recorded, so a skipped entry leaves no trace in the key
    // sets. A failure to get the file name is a real failure, while a missing extension only drops
    // the entry. The extension is compared with usCATPRODUCT as exact text.
    if (bOnlyNonProductFiles) {
      CATUnicodeString usFileName;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName), "QKTInfoUtil::GetCatiaFileNameFromPdm");
      CATUnicodeString usExtension;
      // A name without "." has no extension: a plain failure that only means "skip".
      if (FAILED(QKTFileUtil::GetFileExtensionFromFileName(usFileName, &usExtension)) || usExtension == "" ||
          usExtension == usCATPRODUCT) {
        if (QKTDebugUtil::GetDebugStatus())
          QKTDebugUtil::OutputString("QKTRepTreeUtil::FilterForUniquePdmNodes -> skipping file [" + usFileName + "]");
        continue;
      }
    }

    // Stays 0 for a relation, which has no object interface, so relations land in the second group
    // together with the objects that are not parts.
    unsigned char bIsPart = 0;
    QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
    if (!!spIPdmObjNode)
      QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bIsPart), "QKTPdmGraphUtil::IsPartNode");

    std::string key;
    QKT_CHECK_HR(KeyOf(spIPdmNode, &key), "spIPdmNode->GetKey");
    std::unordered_set<std::string>& Keys = bIsPart ? PartKeys : OtherKeys;
    // insert() reports in "second" whether the key was new, so lookup and recording are one step.
    // Both lists of the group are appended to only after this point, which keeps them the same
    // length.
    if (!Keys.insert(key).second) continue;  // the first rep node of a PDM node wins
    (bIsPart ? PartPdmNodes : OtherPdmNodes).Append(spIPdmNode);
    (bIsPart ? PartRepNodes : OtherRepNodes).Append(spIRepNodeOnEntry);
  }

  // Appending a list to a list joins their elements. The rep nodes below must be joined in the
  // same order, parts and then others, or the pairing by index would break.
  pListOfPdmNodes->Append(PartPdmNodes);
  pListOfPdmNodes->Append(OtherPdmNodes);
  if (pListOfRepNodes) {
    pListOfRepNodes->Append(PartRepNodes);
    pListOfRepNodes->Append(OtherRepNodes);
  }
  QKT_RETURN_OK;
}

// Runs FilterForUniquePdmNodes and then splits its paired result into objects and relations. Each
// of the four outputs may be NULL when the caller does not need it. The order carries over, so
// parts stand at the front of the object lists, and an object list matches its rep node list index
// by index.
HRESULT QKTRepTreeUtil::FilterForUniquePdmNodes2(const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                                 CATListValCATBaseUnknown_var* pObjNodes,
                                                 CATListValCATBaseUnknown_var* pRelNodes,
                                                 CATListValCATBaseUnknown_var* pObjRepNodes,
                                                 CATListValCATBaseUnknown_var* pRelRepNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::FilterForUniquePdmNodes2", 0);
  if (pObjNodes) pObjNodes->RemoveAll();
  if (pRelNodes) pRelNodes->RemoveAll();
  if (pObjRepNodes) pObjRepNodes->RemoveAll();
  if (pRelRepNodes) pRelRepNodes->RemoveAll();

  CATListValCATBaseUnknown_var PdmNodes, RepNodes;
  // The last argument 0 switches off the file filter, so CATProduct files and nodes without any
  // file name are kept here.
  QKT_CHECK_HR(FilterForUniquePdmNodes(ListOfRepNodes, &PdmNodes, &RepNodes, 0), "FilterForUniquePdmNodes");
  // The loop below reads both lists with one index, which is only valid while they are equally
  // long.
  QKT_ASSERT(PdmNodes.Size() == RepNodes.Size());
  for (int i = 1; i <= PdmNodes.Size(); ++i) {
    QKTIPdmObjNode_var spIPdmObjNode(PdmNodes[i]);
    if (!!spIPdmObjNode) {
      if (pObjNodes) pObjNodes->Append(PdmNodes[i]);
      if (pObjRepNodes) pObjRepNodes->Append(RepNodes[i]);
      continue;
    }
    QKTIPdmRelNode_var spIPdmRelNode(PdmNodes[i]);
    // A PDM node is expected to be either an object or a relation; one that is neither is reported
    // here and not silently left out of the result.
    QKT_CHECK_VAR(spIPdmRelNode);
    if (pRelNodes) pRelNodes->Append(PdmNodes[i]);
    if (pRelRepNodes) pRelRepNodes->Append(RepNodes[i]);
  }
  QKT_RETURN_OK;
}

// Gives one text per rep node in the same order, duplicates included, so that position i in the
// result can be traced back to entry i of the list.
HRESULT QKTRepTreeUtil::GetDisplayStrings(const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                          CATListValCATUnicodeString* pDisplayStrings) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetDisplayStrings", 0);
  QKT_ASSERT(pDisplayStrings != NULL);
  pDisplayStrings->RemoveAll();
  for (int i = 1; i <= ListOfRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnEntry(ListOfRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnEntry);
    CATUnicodeString usDisplayString;
    QKT_CHECK_HR(spIRepNodeOnEntry->GetDisplayString(&usDisplayString), "spIRepNodeOnEntry->GetDisplayString");
    pDisplayStrings->Append(usDisplayString);
  }
  QKT_RETURN_OK;
}

// Keeps the rep nodes whose PDM node class is one of ClassNames. The names must match exactly, and
// the order and any duplicates of the input are kept. With an empty ClassNames nothing matches, so
// no rep node gets through.
HRESULT QKTRepTreeUtil::FilterRepNodesByClass(const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                              const CATListValCATUnicodeString& ClassNames,
                                              CATListValCATBaseUnknown_var* pFilteredRepNodes) {
  QKTDebugUtil debug("QKTRepTreeUtil::FilterRepNodesByClass", 0);
  QKT_ASSERT(pFilteredRepNodes != NULL);
  std::unordered_set<std::string> Classes;
  // The names are turned into std::string because the standard hash set can hash that type
  // directly; the lookup below has to convert in the same way.
  for (int i = 1; i <= ClassNames.Size(); ++i) Classes.insert(ClassNames[i].StdString());
  for (int i = 1; i <= ListOfRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnEntry(ListOfRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnEntry);
    CATUnicodeString usClassName;
    QKT_CHECK_HR(spIRepNodeOnEntry->GetPdmNodeClassName(&usClassName), "spIRepNodeOnEntry->GetPdmNodeClassName");
    if (Classes.count(usClassName.StdString())) pFilteredRepNodes->Append(ListOfRepNodes[i]);
  }
  QKT_RETURN_OK;
}

// Compares the keys of the rep nodes themselves, read through QKTINodeAttributes. Two rep nodes
// that show the same PDM node at different places can therefore count as different here, while
// CheckIfExistsInObjListByPdmNodeKey treats them as the same.
HRESULT QKTRepTreeUtil::CheckIfExistsInObjList(const QKTIRepNode_var& spIRepNode,
                                               const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                               unsigned char* pbExists) {
  QKTDebugUtil debug("QKTRepTreeUtil::CheckIfExistsInObjList", 0);
  QKT_ASSERT(pbExists != NULL);
  *pbExists = 0;
  QKTINodeAttributes_var spINodeAttributesOnRepNode(spIRepNode);
  QKT_CHECK_VAR(spINodeAttributesOnRepNode);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnRepNode->GetKey(&usKey), "spINodeAttributesOnRepNode->GetKey");
  for (int i = 1; i <= ListOfRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnEntry(ListOfRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnEntry);
    QKTINodeAttributes_var spINodeAttributesOnEntry(spIRepNodeOnEntry);
    QKT_CHECK_VAR(spINodeAttributesOnEntry);
    CATUnicodeString usEntryKey;
    QKT_CHECK_HR(spINodeAttributesOnEntry->GetKey(&usEntryKey), "spINodeAttributesOnEntry->GetKey");
    if (usEntryKey == usKey) {
      *pbExists = 1;
      // The search ends at the first match, so entries behind it are not checked, not even for
      // being valid rep nodes.
      break;
    }
  }
  QKT_RETURN_OK;
}

// Compares the keys of the PDM nodes behind the rep nodes, so the answer is 1 as soon as another
// rep node in the list shows the same PDM node. An empty list gives 0.
HRESULT QKTRepTreeUtil::CheckIfExistsInObjListByPdmNodeKey(const QKTIRepNode_var& spIRepNode,
                                                           const CATListValCATBaseUnknown_var& ListOfRepNodes,
                                                           unsigned char* pbExists) {
  QKTDebugUtil debug("QKTRepTreeUtil::CheckIfExistsInObjListByPdmNodeKey", 0);
  QKT_ASSERT(pbExists != NULL);
  *pbExists = 0;
  QKT_CHECK_VAR(spIRepNode);
  CATUnicodeString usPdmNodeKey;
  QKT_CHECK_HR(spIRepNode->GetPdmNodeKey(&usPdmNodeKey), "spIRepNode->GetPdmNodeKey");
  for (int i = 1; i <= ListOfRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnEntry(ListOfRepNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnEntry);
    CATUnicodeString usEntryPdmNodeKey;
    QKT_CHECK_HR(spIRepNodeOnEntry->GetPdmNodeKey(&usEntryPdmNodeKey), "spIRepNodeOnEntry->GetPdmNodeKey");
    if (usEntryPdmNodeKey == usPdmNodeKey) {
      *pbExists = 1;
      break;
    }
  }
  QKT_RETURN_OK;
}

// Treats the list as a set: the rep node is appended only if no entry has its key, and an existing
// entry is not replaced. bByPdmNodeKey picks which key counts. A list stays free of duplicates
// only if all additions use the same choice. Each call scans the list, so adding 100 different
// nodes one by one takes 0 + 1 + ... + 99 = 4950 comparisons.
HRESULT QKTRepTreeUtil::SetAdd(const QKTIRepNode_var& spIRepNode, CATListValCATBaseUnknown_var* pRepNodeList,
                               const unsigned char& bByPdmNodeKey) {
  QKTDebugUtil debug("QKTRepTreeUtil::SetAdd", 0);
  QKT_ASSERT(pRepNodeList != NULL);
  unsigned char bExists = 0;
  if (bByPdmNodeKey)
    QKT_CHECK_HR(CheckIfExistsInObjListByPdmNodeKey(spIRepNode, *pRepNodeList, &bExists),
                 "CheckIfExistsInObjListByPdmNodeKey");
  else
    QKT_CHECK_HR(CheckIfExistsInObjList(spIRepNode, *pRepNodeList, &bExists), "CheckIfExistsInObjList");
  if (!bExists) pRepNodeList->Append(spIRepNode);
  QKT_RETURN_OK;
}

// ---- Selected-node resolution ----------------------------------------------------------------------

HRESULT QKTRepTreeUtil::GetActualRepNodesFromSelectedNode(const QKTIRepNode_var& spIRepNodeOnSelectedNode,
                                                          QKTIRepNode_var* pspIRepNodeOnPdmObjNode,
                                                          QKTIRepNode_var* pspIRepNodeOnPdmRelNode,
                                                          const unsigned char& bWithRelation) {
  // Splits a selection into an object rep node and a relation rep node. A selected relation gives
  // only the relation. A selected object gives itself, and its parent as the relation only if
  // relations are hidden, a parent exists and bWithRelation is set. Example: P below A, relations
  // hidden and bWithRelation 1, gives P as the object and A as the relation.
  QKTDebugUtil debug("QKTRepTreeUtil::GetActualRepNodesFromSelectedNode", 0);
  QKT_CHECK_VAR(spIRepNodeOnSelectedNode);
  QKT_ASSERT(pspIRepNodeOnPdmObjNode != NULL);
  QKT_ASSERT(pspIRepNodeOnPdmRelNode != NULL);

  unsigned char bRepresentsPdmRelNode = 0;
  QKT_CHECK_HR(spIRepNodeOnSelectedNode->RepresentsPdmRelNode(&bRepresentsPdmRelNode, NULL),
               "spIRepNodeOnSelectedNode->RepresentsPdmRelNode");
  // Tested before the display setting is read, so a selected relation is returned as such whatever
  // that setting and bWithRelation say.
  if (bRepresentsPdmRelNode) {
    *pspIRepNodeOnPdmObjNode = NULL_var;
    *pspIRepNodeOnPdmRelNode = spIRepNodeOnSelectedNode;
    QKT_RETURN_OK;
  }

  unsigned char bShowRelations = 1;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetShowRelations(&bShowRelations), "QKTGlobVarsUtil::GetShowRelations");
  *pspIRepNodeOnPdmObjNode = spIRepNodeOnSelectedNode;
  // With relations shown, a relation has a line of its own that the user can select. The object is
  // then returned alone, even if bWithRelation is set.
  if (bShowRelations) {
    *pspIRepNodeOnPdmRelNode = NULL_var;
    QKT_RETURN_OK;
  }
  // Relations hidden: the relation of an object rep node is folded into its line, so the
  // parent above it stands for that relation. A root rep node has none (the failure of
  // GetParent only says so).
  QKTIRepNode_var spIRepNodeOnParent;
  if (FAILED(spIRepNodeOnSelectedNode->GetParent(&spIRepNodeOnParent)) || !spIRepNodeOnParent) {
    *pspIRepNodeOnPdmRelNode = NULL_var;
    QKT_RETURN_OK;
  }
  if (bWithRelation) *pspIRepNodeOnPdmRelNode = spIRepNodeOnParent;
  QKT_RETURN_OK;
}

// Resolves the selected nodes one after another into a flat list. Nothing is filtered for
// duplicates: with relations hidden and bWithRelation set, selecting P and Q below A gives P, A,
// Q, A. Callers that need each node once can pass the result through one of the unique filters.
HRESULT QKTRepTreeUtil::GetActualRepNodesFromSelectedNodes(const CATListValCATBaseUnknown_var& SelectedNodes,
                                                           CATListValCATBaseUnknown_var* pActualRepNodes,
                                                           const unsigned char& bWithRelation) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetActualRepNodesFromSelectedNodes", 0);
  QKT_ASSERT(pActualRepNodes != NULL);
  // Emptied before the selection is read, so SelectedNodes must be a different list.
  pActualRepNodes->RemoveAll();
  for (int i = 1; i <= SelectedNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnSelectedNode(SelectedNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnSelectedNode);
    // Declared inside the loop so that both handles start out null for each selected node, and
    // nothing from the node before can be appended again.
    QKTIRepNode_var spIRepNodeOnPdmObjNode, spIRepNodeOnPdmRelNode;
    QKT_CHECK_HR(GetActualRepNodesFromSelectedNode(spIRepNodeOnSelectedNode, &spIRepNodeOnPdmObjNode,
                                                   &spIRepNodeOnPdmRelNode, bWithRelation),
                 "GetActualRepNodesFromSelectedNode");
    // Either handle may be null, so a selected node adds one or two entries; the object always
    // comes before its relation.
    if (!!spIRepNodeOnPdmObjNode) pActualRepNodes->Append(spIRepNodeOnPdmObjNode);
    if (!!spIRepNodeOnPdmRelNode) pActualRepNodes->Append(spIRepNodeOnPdmRelNode);
  }
  QKT_RETURN_OK;
}

// Reduces the pair from GetActualRepNodesFromSelectedNode to a single rep node, with the relation
// taking precedence. With relations hidden and bWithRelation set, the result for a selected object
// below a parent is therefore that parent and not the selected node itself.
HRESULT QKTRepTreeUtil::GetActualRepNodeFromSelectedNode(const QKTIRepNode_var& spIRepNodeOnSelectedNode,
                                                         QKTIRepNode_var* pspIRepNodeOnActualNode,
                                                         const unsigned char& bWithRelation) {
  QKTDebugUtil debug("QKTRepTreeUtil::GetActualRepNodeFromSelectedNode", 0);
  QKT_CHECK_VAR(spIRepNodeOnSelectedNode);
  QKT_ASSERT(pspIRepNodeOnActualNode != NULL);
  QKTIRepNode_var spIRepNodeOnPdmObjNode, spIRepNodeOnPdmRelNode;
  QKT_CHECK_HR(GetActualRepNodesFromSelectedNode(spIRepNodeOnSelectedNode, &spIRepNodeOnPdmObjNode,
                                                 &spIRepNodeOnPdmRelNode, bWithRelation),
               "GetActualRepNodesFromSelectedNode");
  // Each path through the resolution sets at least one of the two, so the choice below cannot end
  // in a null result.
  QKT_ASSERT((spIRepNodeOnPdmObjNode != NULL_var) || (spIRepNodeOnPdmRelNode != NULL_var));
  *pspIRepNodeOnActualNode = !!spIRepNodeOnPdmRelNode ? spIRepNodeOnPdmRelNode : spIRepNodeOnPdmObjNode;
  QKT_RETURN_OK;
}
