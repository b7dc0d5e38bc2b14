// A rep node's place in its tree (root, default rep node, parent, nearest object ancestor), the
// title of the relationship a relation rep node shows, the lookups of the rep node and of its PDM
// node by key, the debug print, and preselection and highlighting in the PDM window's editor.
#include "CATFrmEditor.h"
#include "CATHSO.h"
#include "CATPSO.h"
#include "CATPathElement.h"
#include "CATFrmWindow.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTERepNodeOnRepNode.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodesToRetrieve.h"
#include "QKTRepNodeRelationNames.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTVisUtil.h"

namespace {
// IsRepDefaultNode knows the default rep node by this start of its key, so the code that builds
// such keys must use the same 22 characters.
const char* const kDefaultRepNodeKeyPrefix = "DEFAULT_ROOT_NODE-Rep-";
}  // namespace

HRESULT QKTERepNodeOnRepNode::IsRepRootNode(unsigned char* pbIsRepRootNode) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::IsRepRootNode", 0);
  QKT_ASSERT(pbIsRepRootNode != NULL);
  QKTIRepNode_var spIRepNodeOnParent;
  // Any failure to find exactly one parent makes the rep node a root: the answer, not an error.
  *pbIsRepRootNode = FAILED(GetParent(&spIRepNodeOnParent)) ? TRUE : FALSE;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::IsRepDefaultNode(unsigned char* pbIsRepDefaultNode) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::IsRepDefaultNode", 0);
  QKT_ASSERT(pbIsRepDefaultNode != NULL);
  *pbIsRepDefaultNode = FALSE;
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnThis->GetKey(&usKey), "spINodeAttributesOnThis->GetKey");
  const CATUnicodeString usPrefix(kDefaultRepNodeKeyPrefix);
  // The length is tested first so that SubString is not asked for more characters than the key
  // has. "DEFAULT_ROOT_NODE-Rep-1" has 23 characters against 22 in the prefix and goes on to the
  // comparison, while a key of 5 characters stops at the length.
  if (usKey.GetLengthInChar() >= usPrefix.GetLengthInChar() &&
      usKey.SubString(0, usPrefix.GetLengthInChar()) == usPrefix)
    *pbIsRepDefaultNode = TRUE;
  QKT_RETURN_OK;
}

// The parent is the left node of the rep-to-rep relation, with this rep node on the right. The
// output is nulled first and filled only when there is exactly one parent; with none or several it
// stays null and the call fails.
HRESULT QKTERepNodeOnRepNode::GetParent(QKTIRepNode_var* pspIRepNode) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetParent", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  *pspIRepNode = NULL_var;
  QKTINodeRelations_var spINodeRelationsOnThis(Component());
  QKT_CHECK_VAR(spINodeRelationsOnThis);
  CATListValCATBaseUnknown_var Parents;
  QKT_CHECK_HR(spINodeRelationsOnThis->GetLeftNodeList(kRepNodeRepToRep, &Parents, MOST_RECENTLY_UPDATED_NODES),
               "spINodeRelationsOnThis->GetLeftNodeList");
  // A root has no parent: a plain answer.
  if (Parents.Size() != 1) QKT_RETURN_FAIL;
  *pspIRepNode = Parents[1];
  QKT_CHECK_VAR(*pspIRepNode);
  QKT_RETURN_OK;
}

// Looks at most two levels up, on the rule that a relation rep node has an object rep node as its
// parent. For A (object) > R (relation) > B (object), a call on B sees R, steps over it and
// returns A; a call on R returns A at once.
HRESULT QKTERepNodeOnRepNode::GetParentObject(QKTIRepNode_var* pspIRepNodeOnParentObject) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetParentObject", 0);
  QKT_ASSERT(pspIRepNodeOnParentObject != NULL);
  *pspIRepNodeOnParentObject = NULL_var;
  QKTIRepNode_var spIRepNodeOnParent;
  // A root has no parent object: its plain answer is passed on unchanged.
  const HRESULT hrParent = GetParent(&spIRepNodeOnParent);
  if (FAILED(hrParent)) return hrParent;
  unsigned char bRepresentsPdmObjNode = FALSE;
  // A parent without a PDM node has no kind: the call fails, and the search ends here instead of
  // going on upwards.
  QKT_CHECK_HR(spIRepNodeOnParent->RepresentsPdmObjNode(&bRepresentsPdmObjNode),
               "spIRepNodeOnParent->RepresentsPdmObjNode");
  if (bRepresentsPdmObjNode) {
    *pspIRepNodeOnParentObject = spIRepNodeOnParent;
  } else {
    QKT_CHECK_HR(spIRepNodeOnParent->GetParent(pspIRepNodeOnParentObject), "spIRepNodeOnParent->GetParent");
  }
  // The flag is reused for a second question, so the first answer is cleared: RepresentsPdmObjNode
  // leaves it untouched when it finds no PDM node.
  bRepresentsPdmObjNode = FALSE;
  QKT_CHECK_HR((*pspIRepNodeOnParentObject)->RepresentsPdmObjNode(&bRepresentsPdmObjNode),
               "(*pspIRepNodeOnParentObject)->RepresentsPdmObjNode");
  // Two relation rep nodes in a row break the rule that the two-level search relies on, and show
  // up here.
  QKT_ASSERT(bRepresentsPdmObjNode);
  QKT_RETURN_OK;
}

// ---- The relationship a relation rep node shows --------------------------------------------------

CATUnicodeString QKTERepNodeOnRepNode::GetSchemaRelationshipDisplayName(QKTSchemaRelationship* pRelationship) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetSchemaRelationshipDisplayName", 0);
  if (pRelationship == NULL) return CATUnicodeString("Error");
  const CATUnicodeString& usDisplayName = pRelationship->GetDisplayName();
  // The display name is a key into the schema's message texts, not the title itself. The
  // relationship's own name stands in twice: when there is no display name, and when the lookup
  // below finds no text for it.
  if (usDisplayName.IsNull()) return pRelationship->GetName();
  const CATUnicodeString usTitle = QKTSchemaUtil::GetCurrentSchemaNlsString(usDisplayName);
  if (usTitle.IsNull()) return pRelationship->GetName();
  return usTitle;
}

// Works on the rep node passed in, not on this one, and that rep node must show a relation. A
// schema relation holds two relationships, one for each reading direction, and the direction in
// which the rep node displays the relation picks the title.
HRESULT QKTERepNodeOnRepNode::GetRelationshipName(const QKTIRepNode_var& ispIRepNode,
                                                  CATUnicodeString* pusRelationshipName) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetRelationshipName", 0);
  QKT_ASSERT(pusRelationshipName != NULL);
  const QKTIRepNode_var& spIRepNode = ispIRepNode;
  QKT_CHECK_VAR(spIRepNode);
  QKTNodeRelationInfo NodeRelationInfo;
  QKT_CHECK_HR(spIRepNode->GetSinglePdmRelationToBeDisplayed(&NodeRelationInfo),
               "spIRepNode->GetSinglePdmRelationToBeDisplayed");
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL), "spIRepNode->GetPdmNode");
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmRelNode);
  QKTSchemaRelation* pSchemaRelation = NULL;
  QKT_CHECK_HR(spIPdmRelNode->GetSchemaRelationPtr(&pSchemaRelation), "spIPdmRelNode->GetSchemaRelationPtr");
  QKT_ASSERT(pSchemaRelation != NULL);
  const CATUnicodeString usDirection = NodeRelationInfo.GetRelationDirection();
  // A direction that matches neither constant gives "RELATIONSHIP_UNDEFINED" and still succeeds,
  // so the result code alone does not tell whether a title was found.
  if (usDirection == kRepNodeLeftToRight) {
    QKTSchemaRelationship* pLeftToRightRelationship = pSchemaRelation->GetLeftToRightRelationshipPtr();
    QKT_ASSERT(pLeftToRightRelationship != NULL);
    *pusRelationshipName = GetSchemaRelationshipDisplayName(pLeftToRightRelationship);
  } else if (usDirection == kRepNodeRightToLeft) {
    QKTSchemaRelationship* pRightToLeftRelationship = pSchemaRelation->GetRightToLeftRelationshipPtr();
    QKT_ASSERT(pRightToLeftRelationship != NULL);
    *pusRelationshipName = GetSchemaRelationshipDisplayName(pRightToLeftRelationship);
  } else {
    *pusRelationshipName = "RELATIONSHIP_UNDEFINED";
  }
  QKT_RETURN_OK;
}

// ---- Lookups by key ------------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::GetRepNodeByKey(QKTIRepNode_var* pspIRepNode, unsigned char* pbNodeExists) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetRepNodeByKey", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_ASSERT(pbNodeExists != NULL);
  QKT_CHECK_VAR(m_spIRepNodeCont);
  const QKTIRepNodeCont_var spIRepNodeCont(m_spIRepNodeCont);
  // The rep node searches the container under its own key. A hit shows that the key is registered
  // there, not that it leads to this very object.
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnThis->GetKey(&usKey), "spINodeAttributesOnThis->GetKey");
  QKT_CHECK_HR(spIRepNodeCont->GetRepNodeByKey(usKey, pspIRepNode, pbNodeExists), "spIRepNodeCont->GetRepNodeByKey");
  QKT_RETURN_OK;
}

// Despite its name, the stored key serves more than debugging: GetPdmNode falls back on this
// lookup. Callers must test two things, the result for whether a search took place and
// pbNodeExists for whether it found a node.
HRESULT QKTERepNodeOnRepNode::GetPdmNodeByKey(QKTIPdmNode_var* pspIPdmNode, unsigned char* pbNodeExists) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetPdmNodeByKey", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  QKT_ASSERT(pbNodeExists != NULL);
  // Nothing stored: nothing to look up, a plain answer.
  if (m_usPdmNodeKeyForDebug.IsNull()) QKT_RETURN_FAIL;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
               "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->GetPdmNodeByKey(m_usPdmNodeKeyForDebug, pspIPdmNode, pbNodeExists),
               "spIPdmNodeCont->GetPdmNodeByKey");
  QKT_RETURN_OK;
}

// ---- Debug print ---------------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::PrintDebugInfo() {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::PrintDebugInfo", 0);
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnThis->GetKey(&usKey), "spINodeAttributesOnThis->GetKey");
  QKT_TRACE("");
  QKT_TRACE(CATUnicodeString("Debug Info for Rep Node:[") + usKey + "]");
  unsigned char bIsRepDefaultNode = FALSE;
  QKT_CHECK_HR(IsRepDefaultNode(&bIsRepDefaultNode), "IsRepDefaultNode");
  // The default rep node stands for no PDM node, so the lists and searches below are left out for
  // it.
  if (bIsRepDefaultNode) {
    QKT_TRACE("Is default rep node");
    QKT_RETURN_OK;
  }
  QKT_TRACE("Attributes:");
  // The two lists are read in parallel, name i beside value i, so whoever appends to one must
  // append to the other. With 3 names and 2 values the loop would read past the end of the second.
  QKT_ASSERT(m_DebugAttrNames.Size() == m_DebugAttrValues.Size());
  for (int i = 1; i <= m_DebugAttrNames.Size(); ++i) {
    CATUnicodeString usIndex;
    usIndex.BuildFromNum(i);
    QKT_TRACE(usIndex + ": \t" + m_DebugAttrNames[i] + ":" + m_DebugAttrValues[i]);
  }
  QKT_TRACE("Debug Info Strings:");
  for (int i = 1; i <= m_DebugInfoStrings.Size(); ++i) {
    CATUnicodeString usIndex;
    usIndex.BuildFromNum(i);
    QKT_TRACE(usIndex + ": " + m_DebugInfoStrings[i]);
  }
  QKTIRepNode_var spIRepNodeFound;
  unsigned char bRepNodeFound = FALSE;
  QKT_CHECK_HR(GetRepNodeByKey(&spIRepNodeFound, &bRepNodeFound), "GetRepNodeByKey");
  QKT_TRACE(bRepNodeFound ? "Searching Rep Node in Rep Container: found"
                          : "Searching Rep Node in Rep Container: NOT found");
  QKTIPdmNode_var spIPdmNodeFound;
  unsigned char bPdmNodeFound = FALSE;
  QKT_CHECK_HR(GetPdmNodeByKey(&spIPdmNodeFound, &bPdmNodeFound), "GetPdmNodeByKey");
  QKT_TRACE(bPdmNodeFound ? "Searching PDM Node in PDM Container: found"
                          : "Searching PDM Node in PDM Container: NOT found");
  QKT_TRACE("");
  QKT_RETURN_OK;
}

// ---- Editor, preselection and highlighting -------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::GetFrmEditorPtr(CATFrmEditor** ppFrmEditor) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetFrmEditorPtr", 0);
  QKT_ASSERT(ppFrmEditor != NULL);
  // The caller must pass a pointer already set to NULL. It is written only on success, so NULL
  // after the call means that no editor was found.
  QKT_ASSERT(*ppFrmEditor == NULL);
  // No window, or a window that shows no editor any more: nothing to work on, a plain answer.
  if (m_pFrmWindow == NULL) QKT_RETURN_FAIL;
  // The editor is asked from the window on each call and not kept, since a window can lose its
  // editor while the rep node lives on.
  CATFrmEditor* pFrmEditor = m_pFrmWindow->GetEditor();
  if (pFrmEditor == NULL) QKT_RETURN_FAIL;
  *ppFrmEditor = pFrmEditor;
  QKT_RETURN_OK;
}

// ---- Preselected and highlighted sets of the editor -------------------------------------------

HRESULT QKTERepNodeOnRepNode::EmptyPSO() {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::EmptyPSO", 0);
  CATFrmEditor* pFrmEditor = NULL;
  // Without an editor there is no preselection to empty, so the job counts as done.
  if (FAILED(GetFrmEditorPtr(&pFrmEditor))) QKT_RETURN_OK;
  CATPSO* pPSO = pFrmEditor->GetPSO();
  QKT_ASSERT(pPSO != NULL);
  pPSO->Empty();
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeOnRepNode::Preselect(const unsigned char& ibEmptyPreselectionFirst) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::Preselect", 0);
  // Emptying comes before the path element is built, so if building it fails the old preselection
  // is already gone. EmptyPSO looks up the editor itself and succeeds without one.
  if (ibEmptyPreselectionFirst) QKT_CHECK_HR(EmptyPSO(), "EmptyPSO");
  CATFrmEditor* pFrmEditor = NULL;
  if (FAILED(GetFrmEditorPtr(&pFrmEditor))) QKT_RETURN_OK;
  QKTIRepNode_var spIRepNodeOnThis(Component());
  QKT_CHECK_VAR(spIRepNodeOnThis);
  CATPathElement* pPathElementOnThisNode = NULL;
  QKT_CHECK_HR(QKTVisUtil::GetPathElementPtrFromNode(spIRepNodeOnThis, pFrmEditor, &pPathElementOnThisNode),
               "QKTVisUtil::GetPathElementFromNode");
  QKT_ASSERT(pPathElementOnThisNode != NULL);
  // The path element comes with a reference; the set takes one of its own.
  CATBaseUnknown_var spPathElement(pPathElementOnThisNode);
  // The release must come after spPathElement has taken its reference; the other way round the
  // count could reach zero and the handler would be built on a destroyed object.
  pPathElementOnThisNode->Release();
  CATPSO* pPSO = pFrmEditor->GetPSO();
  QKT_ASSERT(pPSO != NULL);
  pPSO->AddElement(spPathElement);
  QKT_RETURN_OK;
}

// The editor is that of *pspIRepNode, so the highlighting appears in that rep node's window, which
// need not be the window of this one.
HRESULT QKTERepNodeOnRepNode::Highlight(QKTIRepNode_var* pspIRepNode, const unsigned char& ibEmptyHighlightedSetFirst) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::Highlight", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_CHECK_VAR(*pspIRepNode);
  CATFrmEditor* pFrmEditor = NULL;
  if (FAILED((*pspIRepNode)->GetFrmEditorPtr(&pFrmEditor))) QKT_RETURN_OK;
  CATPathElement* pPathElementOnRepNode = NULL;
  QKT_CHECK_HR(QKTVisUtil::GetPathElementPtrFromNode(*pspIRepNode, pFrmEditor, &pPathElementOnRepNode),
               "QKTVisUtil::GetPathElementFromNode");
  QKT_ASSERT(pPathElementOnRepNode != NULL);
  CATBaseUnknown_var spPathElement(pPathElementOnRepNode);
  pPathElementOnRepNode->Release();
  CATHSO* pHSO = pFrmEditor->GetHSO();
  QKT_ASSERT(pHSO != NULL);
  // Unlike in Preselect, the set is emptied only once the path element exists, so a failed lookup
  // leaves the old highlighting in place.
  if (ibEmptyHighlightedSetFirst) pHSO->Empty();
  pHSO->AddElement(spPathElement);
  QKT_RETURN_OK;
}
