// Parts grouped by their filtered-models PDM tree, and the request fragment "partToFileInfo".
#include "QKTPartToFileInfo.h"

#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIRepNode.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPartToFileUtil.h"
#include "QKTPdmTree.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlWriter.h"

// ---- One group ----------------------------------------------------------------------------------

QKTPartToFilePdmTreeInfo::QKTPartToFilePdmTreeInfo(const CATUnicodeString& iusPdmTreeName)
    : m_usPdmTreeName(iusPdmTreeName), m_pPdmTree(NULL) {}

// The group deletes nothing here: the tree was only looked up by name through QKTSchemaUtil, so
// the pointer is just cleared.
QKTPartToFilePdmTreeInfo::~QKTPartToFilePdmTreeInfo() { m_pPdmTree = NULL; }

HRESULT QKTPartToFilePdmTreeInfo::GetPdmTreeName(CATUnicodeString* pusPdmTreeName) const {
  QKTDebugUtil debug("QKTPartToFilePdmTreeInfo::GetPdmTreeName", 0);
  QKT_ASSERT(pusPdmTreeName != NULL);
  *pusPdmTreeName = m_usPdmTreeName;
  QKT_RETURN_OK;
}

// Looks the tree up by name on the first call and keeps the pointer for later calls. The caller's
// pointer must be NULL on entry, so a variable used for an earlier tree has to be reset first.
HRESULT QKTPartToFilePdmTreeInfo::GetPdmTreePtr(QKTPdmTree** ppPdmTree) {
  QKTDebugUtil debug("QKTPartToFilePdmTreeInfo::GetPdmTreePtr", 0);
  QKT_ASSERT(ppPdmTree != NULL);
  QKT_ASSERT(*ppPdmTree == NULL);
  if (!m_pPdmTree) {
    // The lookup fills a local, and the member is set only once the result has been checked. After
    // a failed lookup m_pPdmTree is still NULL and the next call tries again.
    QKTPdmTree* pPdmTree = NULL;
    QKT_CHECK_HR(QKTSchemaUtil::GetPdmTreePtr(m_usPdmTreeName, &pPdmTree), "QKTSchemaUtil::GetPdmTreePtr");
    m_pPdmTree = pPdmTree;
  }
  *ppPdmTree = m_pPdmTree;
  QKT_ASSERT((*ppPdmTree) != NULL);
  QKT_RETURN_OK;
}

// A null handle is refused, so ToXmlString can count on real objects in the list. Duplicates are
// not filtered: a part appended twice is written twice.
HRESULT QKTPartToFilePdmTreeInfo::AppendPdmObjNode(const QKTIPdmObjNode_var& spIPdmObjNode) {
  QKTDebugUtil debug("QKTPartToFilePdmTreeInfo::AppendPdmObjNode", 0);
  QKT_CHECK_VAR(spIPdmObjNode);
  m_PdmObjNodes.Append(spIPdmObjNode);
  QKT_RETURN_OK;
}

HRESULT QKTPartToFilePdmTreeInfo::GetPdmObjNodes(CATListValCATBaseUnknown_var* pPdmObjNodes) const {
  QKTDebugUtil debug("QKTPartToFilePdmTreeInfo::GetPdmObjNodes", 0);
  QKT_ASSERT(pPdmObjNodes != NULL);
  *pPdmObjNodes = m_PdmObjNodes;
  QKT_RETURN_OK;
}

// Rep nodes have a list of their own, which ToXmlString does not write; they are read back through
// GetRepNodes.
HRESULT QKTPartToFilePdmTreeInfo::AppendRepNode(const QKTIRepNode_var& spIRepNode) {
  QKTDebugUtil debug("QKTPartToFilePdmTreeInfo::AppendRepNode", 0);
  QKT_CHECK_VAR(spIRepNode);
  m_RepNodes.Append(spIRepNode);
  QKT_RETURN_OK;
}

HRESULT QKTPartToFilePdmTreeInfo::GetRepNodes(CATListValCATBaseUnknown_var* pRepNodes) const {
  QKTDebugUtil debug("QKTPartToFilePdmTreeInfo::GetRepNodes", 0);
  QKT_ASSERT(pRepNodes != NULL);
  *pRepNodes = m_RepNodes;
  QKT_RETURN_OK;
}

// Writes one element holding the PDM objects first and then the tree itself. The method cannot be
// const, because GetPdmTreePtr may store the tree pointer on the way.
HRESULT QKTPartToFilePdmTreeInfo::ToXmlString(CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTPartToFilePdmTreeInfo::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  // The text grows in a local and is handed over at the very end, so a failure halfway leaves the
  // caller's string as it was.
  CATUnicodeString usXml;
  QKTXmlWriter xml(usXml);
  // The tree name is a value like any other: escaped once, so that a name holding "&" or a
  // double quote leaves the request well formed.
  xml.Start("partToFilePdmTreeInfo", {{"pdmTreeName", m_usPdmTreeName}});
  // Just two attributes, the key and the class, are requested for every object.
  CATListValCATUnicodeString AttributeNames;
  CATUnicodeString usKeyAttr;
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), "QKTSchemaUtil::GetKeyAttr");
  CATUnicodeString usClassAttr;
  QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&usClassAttr), "QKTSchemaUtil::GetClassAttr");
  AttributeNames.Append(usKeyAttr);
  AttributeNames.Append(usClassAttr);
  // These lists count from 1, so the loop runs up to and including Size().
  for (int i = 1; i <= m_PdmObjNodes.Size(); ++i) {
    QKTINodeAttributes_var spINodeAttributes(m_PdmObjNodes[i]);
    QKT_CHECK_VAR(spINodeAttributes);
    CATUnicodeString usObjXml;
    QKT_CHECK_HR(spINodeAttributes->ToXmlString(AttributeNames, &usObjXml, "", "", "o"),
                 "spINodeAttributes->ToXmlString");
    xml.Fragment(usObjXml);
  }
  QKTPdmTree* pPdmTree = NULL;
  QKT_CHECK_HR(GetPdmTreePtr(&pPdmTree), "GetPdmTreePtr");
  CATUnicodeString usTreeXml;
  QKT_CHECK_HR(pPdmTree->ToXmlString(&usTreeXml), "pPdmTree->ToXmlString");
  xml.Fragment(usTreeXml).End("partToFilePdmTreeInfo");
  *pusXmlString = usXml;
  QKT_RETURN_OK;
}

// Groups are equal when their tree names are, whatever nodes they hold: "T1" with two parts equals
// "T1" with none.
int QKTPartToFilePdmTreeInfo::operator==(const QKTPartToFilePdmTreeInfo& iOther) const {
  return m_usPdmTreeName == iOther.m_usPdmTreeName ? 1 : 0;
}

int QKTPartToFilePdmTreeInfo::operator!=(const QKTPartToFilePdmTreeInfo& iOther) const {
  return operator==(iOther) ? 0 : 1;
}

// ---- All groups -----------------------------------------------------------------------------------

QKTPartToFileInfo::QKTPartToFileInfo() {}

QKTPartToFileInfo::~QKTPartToFileInfo() {}

namespace {
// The text naming a part in a message: its description, or a placeholder.
CATUnicodeString NodeText(const QKTIPdmObjNode_var& spIPdmObjNode) {
  QKTINode_var spINode(spIPdmObjNode);
  CATUnicodeString usText;
  // The null test comes first, so the description is not asked of an empty handle. On failure the
  // placeholder replaces whatever the call may have left in usText.
  if (!spINode || FAILED(spINode->GetNodeDescriptionString(&usText))) usText = "<?QKT-Node?>";
  return usText;
}
}  // namespace

// Sorts the parts into groups, one per tree name, in the order the names first turn up. Parts A,
// B, C with trees T1, T2, T1 give T1 with A and C, then T2 with B. Existing groups are not
// cleared, so a second call adds to them.
HRESULT QKTPartToFileInfo::SetPartNodes(const CATListValCATBaseUnknown_var& PartNodes) {
  QKTDebugUtil debug("QKTPartToFileInfo::SetPartNodes", 0);
  // An empty list is a success without new groups; the test on PartNodes[1] below needs at least
  // one element.
  if (PartNodes.Size() == 0) QKT_RETURN_OK;
  QKTIPdmObjNode_var spIPdmObjNodeForTest(PartNodes[1]);
  // The first element decides the kind for the whole list. A later element that lacks the chosen
  // interface ends the call with an error.
  const bool bPdmNodes = !!spIPdmObjNodeForTest;
  if (bPdmNodes) {
    QKT_TRACE("QKTPartToFileInfo::SetPartNodes -> PDM nodes");
  } else {
    QKTIRepNode_var spIRepNodeForTest(PartNodes[1]);
    QKT_CHECK_VAR(spIRepNodeForTest);
    QKT_TRACE("QKTPartToFileInfo::SetPartNodes -> rep nodes");
  }
  for (int i = 1; i <= PartNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode;
    QKTIPdmObjNode_var spIPdmObjNode;
    if (bPdmNodes) {
      spIPdmObjNode = PartNodes[i];
      QKT_CHECK_VAR(spIPdmObjNode);
    } else {
      spIRepNode = PartNodes[i];
      QKT_CHECK_VAR(spIRepNode);
      QKTIPdmNode_var spIPdmNode;
      // For a rep node the tree is found through its PDM node, but the rep node itself is what the
      // group stores.
      QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNode->GetPdmNode");
      spIPdmObjNode = spIPdmNode;
      QKT_CHECK_VAR(spIPdmObjNode);
    }
    // A part without a tree is skipped with a warning and the remaining parts are still handled,
    // so the call can succeed with fewer parts grouped than were passed in.
    QKTPdmTree* pPdmTree = NULL;
    if (FAILED(QKTSchemaUtil::GetFilteredModelsForPartInfoForPartNode(spIPdmObjNode, &pPdmTree)) || !pPdmTree) {
      QKT_TRACE("QKTPartToFileInfo::SetPartNodes -> QKTSchemaUtil::GetFilteredModelsForPartInfoForPartNode -> "
                "continuing !");
      // The warning only informs the user; a list that cannot take it changes nothing here. The
      // list copies its text, so the warning is released here.
      CATError* pWarning = QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartWarning(NodeText(spIPdmObjNode));
      (void)QKTGlobVarsUtil::AddMessageToInfoListDialog(pWarning);
      if (pWarning) pWarning->Release();
      continue;
    }
    const CATUnicodeString& usTreeName = pPdmTree->GetName();
    // Index 0 means that no group has this name yet, which is free to use because list positions
    // start at 1. The loop stops at the first match.
    int Index = 0;
    for (int g = 1; g <= m_PartToFilePdmTreeInfos.Size() && !Index; ++g) {
      CATUnicodeString usName;
      QKT_CHECK_HR(m_PartToFilePdmTreeInfos[g].GetPdmTreeName(&usName), "GetPdmTreeName");
      if (usName == usTreeName) Index = g;
    }
    if (Index) {
      // The branches have no braces, so QKT_CHECK_HR must expand to a single statement for the
      // else to bind.
      if (bPdmNodes)
        QKT_CHECK_HR(m_PartToFilePdmTreeInfos[Index].AppendPdmObjNode(spIPdmObjNode),
                     "m_PartToFilePdmTreeInfos[Index].AppendPdmObjNode");
      else
        QKT_CHECK_HR(m_PartToFilePdmTreeInfos[Index].AppendRepNode(spIRepNode),
                     "m_PartToFilePdmTreeInfos[Index].AppendRepNode");
    } else {
      // The new group receives its node before it joins the list, so a failed append leaves no
      // empty group behind.
      QKTPartToFilePdmTreeInfo PdmTreeInfo(usTreeName);
      if (bPdmNodes)
        QKT_CHECK_HR(PdmTreeInfo.AppendPdmObjNode(spIPdmObjNode), "PdmTreeInfo.AppendPdmObjNode");
      else
        QKT_CHECK_HR(PdmTreeInfo.AppendRepNode(spIRepNode), "PdmTreeInfo.AppendRepNode");
      m_PartToFilePdmTreeInfos.Append(PdmTreeInfo);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTPartToFileInfo::GetPartToFilePdmTreeInfoList(CATListValQKTPartToFilePdmTreeInfo* pPdmTreeInfos) const {
  QKTDebugUtil debug("QKTPartToFileInfo::GetPartToFilePdmTreeInfoList", 0);
  QKT_ASSERT(pPdmTreeInfos != NULL);
  *pPdmTreeInfos = m_PartToFilePdmTreeInfos;
  QKT_RETURN_OK;
}

// Writes the groups in list order; without groups the element is still written, with nothing
// inside. One failing group fails the whole text, and the caller's string stays unchanged.
HRESULT QKTPartToFileInfo::ToXmlString(CATUnicodeString* pusXmlString) {
  QKTDebugUtil debug("QKTPartToFileInfo::ToXmlString", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATUnicodeString usXml;
  QKTXmlWriter xml(usXml);
  xml.Start("partToFileInfo");
  for (int i = 1; i <= m_PartToFilePdmTreeInfos.Size(); ++i) {
    CATUnicodeString usGroupXml;
    QKT_CHECK_HR(m_PartToFilePdmTreeInfos[i].ToXmlString(&usGroupXml), "m_PartToFilePdmTreeInfos[i].ToXmlString");
    xml.Fragment(usGroupXml);
  }
  xml.End("partToFileInfo");
  *pusXmlString = usXml;
  QKT_RETURN_OK;
}

// ---- Entry points -----------------------------------------------------------------------------------

HRESULT QKTPartToFileUtil::GetPartToFileInfo(const CATListValCATBaseUnknown_var& PartNodes,
                                             QKTPartToFileInfo* pPartToFileInfo) {
  QKTDebugUtil debug("QKTPartToFileUtil::GetPartToFileInfo", 0);
  QKT_ASSERT(pPartToFileInfo != NULL);
  QKT_CHECK_HR(pPartToFileInfo->SetPartNodes(PartNodes), "pPartToFileInfo->SetPartNodes");
  QKT_RETURN_OK;
}

// Collects the relations of each tree the parts belong to, asking once per group rather than once
// per part. Results are added to the caller's list as the loop runs, so a failure at a later tree
// leaves the earlier pairs in it.
HRESULT QKTPartToFileUtil::GetAllPartToFileRelations(const CATListValCATBaseUnknown_var& PartNodes,
                                                     CATListValQKTNodeRelationInfo* pPartToFileRelations) {
  QKTDebugUtil debug("QKTPartToFileUtil::GetAllPartToFileRelations", 0);
  QKT_ASSERT(pPartToFileRelations != NULL);
  QKTPartToFileInfo PartToFileInfo;
  QKT_CHECK_HR(GetPartToFileInfo(PartNodes, &PartToFileInfo), "GetPartToFileInfo");
  CATListValQKTPartToFilePdmTreeInfo PdmTreeInfos;
  QKT_CHECK_HR(PartToFileInfo.GetPartToFilePdmTreeInfoList(&PdmTreeInfos),
               "PartToFileInfo.GetPartToFilePdmTreeInfoList");
  for (int i = 1; i <= PdmTreeInfos.Size(); ++i) {
    QKTPdmTree* pPdmTree = NULL;
    QKT_CHECK_HR(PdmTreeInfos[i].GetPdmTreePtr(&pPdmTree), "PdmTreeInfo.GetPdmTreePtr");
    CATListValQKTNodeRelationInfo Pairs;
    QKT_CHECK_HR(pPdmTree->GetAllPdmTreeRels(&Pairs, 1), "pPdmTree->GetAllPdmTreeRels");
    pPartToFileRelations->Append(Pairs);
  }
  // Different trees may yield the same pair: p, q from one and q, r from the next become p, q, r.
  // This covers the whole list, including entries the caller had in it before.
  pPartToFileRelations->RemoveDuplicates();
  QKT_RETURN_OK;
}
