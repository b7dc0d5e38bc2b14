/*
 * Gives PDM nodes their common behaviour: class name and description text, redraw and selection of
 * their rep nodes, access to "QktInfo" entries, and the XML that identifies them in requests. The
 * state kept here is small: the schema node, the container and a copy of the PDM key; the rest is
 * asked of the component through its interfaces when a method runs. The schema node and the
 * container have to be set before they are asked for, and only the default root node may go
 * without a schema node. Descriptions build on the schema node, redraw and selection on the list
 * from DoGetRepNodes, and the typed "QktInfo" getters on the text getter.
 */
#include "QKTPdmNodeState.h"

#include <cstdlib>

#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATHSO.h"
#include "CATMsgCatalog.h"
#include "CATPSO.h"
#include "QKTDebugUtil.h"
#include "QKTENodeAttributesOnNode.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableAttribute.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTINodeRelations.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTNodesToRetrieve.h"
#include "QKTPdmNodeNames.h"
#include "QKTSchemaAttributeRep.h"
#include "QKTSchemaDescription.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"

namespace {
// The relation that leads from a PDM node, on its left, to its rep nodes on the right.
const char* const kPdmToRep = "PdmToRep";
}  // namespace

// Tries the PDM node interface first and the rep node interface only if the first is not there.
// The result is null for a null node, for a node with neither interface, or when the cast finds no
// container member. The handles used for the search end with this call, so the caller's own
// reference must keep the node alive while it uses the returned pointer.
QKTNodeContainerMember* QKTFindContainerMember(const CATBaseUnknown* ipNode) {
  if (!ipNode) return nullptr;
  QKTIPdmNode_var spIPdmNode(const_cast<CATBaseUnknown*>(ipNode));
  // Every extension behind QKTIPdmNode in this library carries the shared state.
  if (!!spIPdmNode) return dynamic_cast<QKTNodeContainerMember*>(static_cast<QKTIPdmNode*>(spIPdmNode));
  // The rep node extension of this library refers to its rep node container the same way.
  QKTIRepNode_var spIRepNode(const_cast<CATBaseUnknown*>(ipNode));
  if (!!spIRepNode) return dynamic_cast<QKTNodeContainerMember*>(static_cast<QKTIRepNode*>(spIRepNode));
  return nullptr;
}

// Delivers no value on either path: a null output goes to the assertion helper with the caller's
// condition text, and a valid output still ends in plain failure.
HRESULT QKTPdmNodeNoQktAttr(const void* ipOut, const char* iCondition) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetQktAttr", 0);
  if (!ipOut) return QKTReturnAssertionFailed(iCondition, __LINE__, __FILE__);
  QKT_RETURN_FAIL;
}

// Both links start as null, which is how the getters later recognise that nothing has been set.
QKTPdmNodeState::QKTPdmNodeState() : m_pSchemaNode(NULL), m_pPdmNodeCont(NULL) {}
QKTPdmNodeState::~QKTPdmNodeState() = default;

void QKTPdmNodeState::LeaveContainer(const CATBaseUnknown* ipContainer) {
  // The link is cleared only if it still points to the container being left. If the node has
  // meanwhile been given to container B, a late call for container A leaves the link to B intact.
  if (m_pPdmNodeCont == ipContainer) m_pPdmNodeCont = NULL;
}

// Reads the key from the node's attributes at each call and not from m_PdmKey, which is a copy
// that may be older.
HRESULT QKTPdmNodeState::GetNodeKey(CATUnicodeString* pusKey) {
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  QKT_CHECK_HR(spINodeAttributesOnThis->GetKey(pusKey), "spINodeAttributesOnThis->GetKey");
  QKT_RETURN_OK;
}

// ---- Description and class --------------------------------------------------------------------

HRESULT QKTPdmNodeState::DoGetNodeDescriptionString(CATUnicodeString* pusNodeDescriptionString) {
  // The component's own QKTINode supplies this text; DoGetDescriptionString is the one that
  // composes a text from the schema.
  QKTINode_var spINodeOnThis(Component());
  QKT_CHECK_VAR(spINodeOnThis);
  QKT_CHECK_HR(spINodeOnThis->GetNodeDescriptionString(pusNodeDescriptionString),
               "spINodeOnThis->GetNodeDescriptionString");
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeState::DoGetPdmClass(CATUnicodeString* pusPdmClass) {
  QKTINode_var spINodeOnThis(Component());
  QKT_CHECK_VAR(spINodeOnThis);
  QKT_CHECK_HR(spINodeOnThis->GetPdmClass(pusPdmClass), "spINodeOnThis->GetPdmClass");
  QKT_RETURN_OK;
}

// Finds the class name in three steps: the root key, then the object interface, then the relation
// interface. It must not come to depend on the schema node, because DoGetSchemaNodePtr calls it to
// report that this very link is missing.
HRESULT QKTPdmNodeState::DoGetClassName(CATUnicodeString* pusClassName) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetClassName", 0);
  QKT_ASSERT(pusClassName != NULL);
  CATUnicodeString usKey;
  QKT_CHECK_HR(GetNodeKey(&usKey), "spINodeAttributesOnThis->GetKey");
  // The root test has to come before the interface queries: a root node that is neither object nor
  // relation would otherwise fail the assertion below. For the root, key and class name are the
  // same text.
  if (usKey == kPdmNodeDefaultRootNode) {
    *pusClassName = kPdmNodeDefaultRootNode;
    QKT_RETURN_OK;
  }
  QKTIPdmObjNode_var spIPdmObjNodeOnThis(Component());
  QKTIPdmRelNode_var spIPdmRelNodeOnThis(Component());
  QKT_ASSERT((spIPdmObjNodeOnThis != NULL_var) || (spIPdmRelNodeOnThis != NULL_var));
  // A component that answers to both interfaces is treated as an object.
  if (!!spIPdmObjNodeOnThis)
    QKT_CHECK_HR(spIPdmObjNodeOnThis->GetClassAttr(pusClassName, NULL), "spIPdmObjNodeOnThis->GetClassAttr");
  else
    QKT_CHECK_HR(spIPdmRelNodeOnThis->GetRelationAttr(pusClassName, NULL), "spIPdmRelNodeOnThis->GetRelationAttr");
  QKT_RETURN_OK;
}

// Built from the description attributes of the schema node, each read on the node itself or in
// the embedded object the schema names for it; an object node adds, in brackets, that a newer
// version exists and who has it checked out.
HRESULT QKTPdmNodeState::DoGetDescriptionString(CATUnicodeString* pusDescriptionString) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetDescriptionString", 0);
  QKT_ASSERT(pusDescriptionString != NULL);
  QKTSchemaNode* pSchemaNode = NULL;
  // Both tests are needed: for the default root node the lookup succeeds and still hands back
  // null, while for other nodes a missing schema node is a failure.
  if (FAILED(SchemaNodeOf(&pSchemaNode)) || pSchemaNode == NULL) {
    // No schema node: the class name, or at least the key, still names the node.
    CATUnicodeString usClassName;
    if (SUCCEEDED(DoGetClassName(&usClassName))) {
      *pusDescriptionString = usClassName;
      QKT_RETURN_OK;
    }
    QKT_CHECK_HR(GetNodeKey(pusDescriptionString), "spINodeAttributesOnThis->GetKey");
    QKT_RETURN_OK;
  }
  QKTSchemaDescription* pDescription = pSchemaNode->GetDescriptionPtr();
  // Without a description in the schema, the class name in the user's language is the whole text;
  // the state suffix is not added on this path.
  if (pDescription == NULL) {
    QKT_CHECK_HR(QKTSchemaUtil::GetNlsClassName(pSchemaNode, pusDescriptionString), "QKTSchemaUtil::GetNlsClassName");
    QKT_RETURN_OK;
  }
  QKTIPdmNode_var spIPdmNodeOnThis(Component());
  QKT_CHECK_VAR(spIPdmNodeOnThis);
  QKTINodeAttributes_var spINodeAttributes(Component());
  QKT_CHECK_VAR(spINodeAttributes);
  // The text is collected locally, so a failing step further down leaves the caller's string as it
  // was.
  CATUnicodeString usJoined;
  const int iCount = pDescription->GetDescAttrCount();
  // Description attributes are counted from 1, and the last index equals the count.
  for (int i = 1; i <= iCount; ++i) {
    QKTSchemaAttributeRep* pDescAttr = NULL;
    QKT_CHECK_HR(pDescription->GetDescAttrPtr(i, &pDescAttr), "pDescription->GetDescAttrPtr");
    QKT_ASSERT(pDescAttr != NULL);
    CATUnicodeString usValue;
    if (pDescAttr->GetEmbeddedObjAttr() == "") {
      // A missing attribute shows as an empty value.
      if (FAILED(spINodeAttributes->GetStringAttributeValue(pDescAttr->GetName(), &usValue, 1, 1))) usValue = "";
    } else if (FAILED(QKTSchemaUtil::GetEmbeddedDescriptionAttributeValue(spIPdmNodeOnThis, pDescAttr->GetName(),
                                                                         &usValue))) {
      // A missing embedded object or attribute shows as an empty value too.
      usValue = "";
    }
    // A limit that cannot be read is only traced, and zero or a negative number means no limit.
    // With a limit of 10, a value of 14 characters becomes its first 10 plus "...", so 13 in all,
    // while a value of exactly 10 stays whole.
    int iMax = -1;
    if (FAILED(QKTSchemaUtil::MaxDescAttrLength(&iMax)))
      QKT_TRACE("QKTEPdmNodeOnPdmNode::GetDescriptionString -> QKTSchemaUtil::MaxDescAttrLength !");
    if (iMax < 0) iMax = 0;
    if (iMax > 0 && usValue.GetLengthInChar() > iMax) usValue = usValue.SubString(0, iMax) + "...";
    usJoined += usValue;
    // The separator depends on the position and not on the value, so the values "A", "" and "B"
    // give "A, , B".
    if (i < iCount) usJoined += ", ";
  }
  // Reached with an empty text when the schema lists no description attributes or when the only
  // one has no value.
  if (usJoined == "")
    QKT_CHECK_HR(QKTSchemaUtil::GetNlsClassName(pSchemaNode, &usJoined), "QKTSchemaUtil::GetNlsClassName");
  QKTIPdmObjNode_var spIPdmObjNodeOnThis(Component());
  // Relation nodes end here without a suffix. For object nodes a failure in the suffix makes the
  // whole description fail.
  if (!!spIPdmObjNodeOnThis) {
    CATUnicodeString usSuffix;
    QKT_CHECK_HR(GetObjectStateSuffix(&usSuffix), "GetObjectStateSuffix");
    usJoined += usSuffix;
  }
  *pusDescriptionString = usJoined;
  QKT_RETURN_OK;
}

// " (" newest version ", " checked out by ")", each part only when it applies; empty when none
// does. Missing version or check-out information leaves its part out; missing edit rights fail.
HRESULT QKTPdmNodeState::GetObjectStateSuffix(CATUnicodeString* pusSuffix) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetDescriptionString", 0);
  QKT_ASSERT(pusSuffix != NULL);
  QKTIPdmNode_var spIPdmNodeOnThis(Component());
  QKT_CHECK_VAR(spIPdmNodeOnThis);

  CATUnicodeString usVersionPart;
  unsigned char bIsCurrent = 1;
  CATUnicodeString usLatestVersion;
  // The flag and the version text are looked at only after the call has succeeded; the order of
  // the two conditions ensures that.
  if (SUCCEEDED(QKTInfoUtil::GetPdmVersionInfo(spIPdmNodeOnThis, &bIsCurrent, NULL, NULL, &usLatestVersion)) &&
      !bIsCurrent)
    usVersionPart = CATMsgCatalog::BuildMessage("QKTUserMessages", "NewestVersion", NULL, 0, "") + ":" + usLatestVersion;

  CATUnicodeString usCheckedOutPart;
  unsigned char bEditAllowed = 0;
  QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsEditAllowed(spIPdmNodeOnThis, &bEditAllowed),
               "QKTInfoUtil::PdmObjectIsEditAllowed");
  // Who has the object checked out matters only when it cannot be edited. The part stays empty if
  // check-out is allowed or no user is named.
  if (!bEditAllowed) {
    unsigned char bCheckOutAllowed = 0;
    CATUnicodeString usUser;
    if (FAILED(QKTInfoUtil::PdmObjectIsCheckOutAllowed(spIPdmNodeOnThis, &bCheckOutAllowed, &usUser))) {
      QKT_TRACE("QKTEPdmNodeOnPdmNode::GetDescriptionString -> QKTInfoUtil::PdmObjectIsCheckOutAllowed !");
    } else if (!bCheckOutAllowed && usUser != "") {
      // The message is made for its text only.
      if (CATError* pMessage = QKTMessageUtil::ObjectIsCheckedOutByUser(usUser)) {
        // The text must be copied out before the Release on the next line, since the message may
        // not outlive it.
        usCheckedOutPart = pMessage->GetNLSMessage();
        pMessage->Release();
      }
    }
  }

  *pusSuffix = "";
  // With a version part V and a check-out part C the result is " (V, C)", with C alone " (C)", and
  // with neither it stays empty, without brackets. The leading blank belongs to the suffix, so the
  // caller appends it directly.
  if (usVersionPart == "" && usCheckedOutPart == "") QKT_RETURN_OK;
  *pusSuffix = " (" + usVersionPart;
  if (usVersionPart != "" && usCheckedOutPart != "") *pusSuffix += ", ";
  *pusSuffix += usCheckedOutPart + ")";
  QKT_RETURN_OK;
}

// ---- Rep nodes --------------------------------------------------------------------------------

HRESULT QKTPdmNodeState::DoGetRepNodes(CATListValCATBaseUnknown_var* pListOfRepNodes,
                                       const QKTIRepNodeCont_var& ispIRepNodeCont) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetRepNodes", 0);
  QKT_ASSERT(pListOfRepNodes != NULL);
  // Emptied first so that entries from an earlier use of the caller's list do not mix with the
  // result.
  pListOfRepNodes->RemoveAll();
  QKTINodeRelations_var spINodeRelationsOnThis(Component());
  QKT_CHECK_VAR(spINodeRelationsOnThis);
  // A null container means no filter: the relation's list goes to the caller as it is. Redraw,
  // preselect and highlight all use it this way.
  if (!ispIRepNodeCont) {
    QKT_CHECK_HR(spINodeRelationsOnThis->GetRightNodeList(kPdmToRep, pListOfRepNodes, ALL_NODES),
                 "spINodeRelationsOnThis->GetRightNodeList");
    QKT_RETURN_OK;
  }
  // The filter reads from a list of its own and appends only matches to the caller's list, in
  // relation order. If a rep node fails on the way, the caller's list may already hold the earlier
  // matches, so it should be used only on success.
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(spINodeRelationsOnThis->GetRightNodeList(kPdmToRep, &RepNodes, ALL_NODES),
               "spINodeRelationsOnThis->GetRightNodeList");
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIRepNodeCont_var spIRepNodeCont;
    QKT_CHECK_HR(spIRepNode->GetRepNodeContainer(&spIRepNodeCont), "spIRepNode->GetRepNodeContainer");
    if (spIRepNodeCont == ispIRepNodeCont) pListOfRepNodes->Append(RepNodes[i]);
  }
  QKT_RETURN_OK;
}

// Stops at the first rep node that fails; those before it have been redrawn, those after it have
// not.
HRESULT QKTPdmNodeState::DoRedrawRepNodes(const unsigned char& ibRedrawAllChildren) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::RedrawRepNodes", 0);
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(DoGetRepNodes(&RepNodes, NULL_var), "GetRepNodes");
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKT_CHECK_HR(spIRepNode->Redraw(ibRedrawAllChildren), "spIRepNode->Redraw");
  }
  QKT_RETURN_OK;
}

// The rep nodes shown in a window have their editor's preselected (or highlighted) set emptied
// once, before any of them is added, so that rep nodes of one node in one window end up
// selected together. Rep nodes in no window are left to the second pass, where they do nothing.
HRESULT QKTPdmNodeState::EmptySelectionSetsOfWindows(const CATListValCATBaseUnknown_var& iRepNodes,
                                                    unsigned char ibHighlighted) {
  for (int i = 1; i <= iRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(iRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    unsigned char bInWindow = 0;
    QKT_CHECK_HR(spIRepNode->FrmWindowPtrExists(&bInWindow), "spIRepNode->FrmWindowPtrExists");
    // The editor is requested only for rep nodes in a window, because a missing editor counts as a
    // failure below.
    if (!bInWindow) continue;
    CATFrmEditor* pFrmEditor = NULL;
    QKT_CHECK_HR(spIRepNode->GetFrmEditorPtr(&pFrmEditor), "spIRepNode->GetFrmEditorPtr");
    QKT_CHECK_VAR(pFrmEditor);
    if (ibHighlighted) {
      CATHSO* pHSO = pFrmEditor->GetHSO();
      QKT_ASSERT(pHSO != NULL);
      // Rep nodes in the same editor share one set, so the second of them finds it empty and the
      // size test spares another Empty call.
      if (pHSO->GetSize() > 0) pHSO->Empty();
    } else {
      CATPSO* pPSO = pFrmEditor->GetPSO();
      QKT_ASSERT(pPSO != NULL);
      if (pPSO->GetSize() > 0) pPSO->Empty();
    }
  }
  QKT_RETURN_OK;
}

// Works in two full passes over the same list. With two rep nodes in one window, emptying and
// adding in a single loop would drop the first when the second is reached.
HRESULT QKTPdmNodeState::DoPreselectRepNodes() {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::PreselectRepNodes", 0);
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(DoGetRepNodes(&RepNodes, NULL_var), "GetRepNodes");
  // A node without rep nodes succeeds here and leaves the present preselection alone.
  if (RepNodes.Size() == 0) QKT_RETURN_OK;
  QKT_CHECK_HR(EmptySelectionSetsOfWindows(RepNodes, 0), "EmptySelectionSetsOfWindows");
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKT_CHECK_HR(spIRepNode->Preselect(FALSE), "spIRepNode->Preselect");
  }
  QKT_RETURN_OK;
}

// The replace flag is used up here: it decides only whether the sets are emptied, and Highlight
// receives FALSE whatever its value. Only the flag for relation children is passed on.
HRESULT QKTPdmNodeState::DoHighlightRepNodes(const unsigned char& ibHighlightFlag,
                                             const unsigned char& ibHighlightRelationChildren) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::HighlightRepNodes", 0);
  CATListValCATBaseUnknown_var RepNodes;
  QKT_CHECK_HR(DoGetRepNodes(&RepNodes, NULL_var), "GetRepNodes");
  if (RepNodes.Size() == 0) QKT_RETURN_OK;
  // Replacing the highlight empties the windows' sets first; otherwise the rep nodes are added.
  if (ibHighlightFlag)
    QKT_CHECK_HR(EmptySelectionSetsOfWindows(RepNodes, 1), "EmptySelectionSetsOfWindows");
  for (int i = 1; i <= RepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(RepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKT_CHECK_HR(spIRepNode->Highlight(FALSE, ibHighlightRelationChildren), "spIRepNode->Highlight");
  }
  QKT_RETURN_OK;
}

// ---- "QktInfo" entries ------------------------------------------------------------------------

// The node's "QktInfo" list for one call: read and written in place in the node's store without
// keeping a view per node; a node of another attributes implementation, or one without the list
// (the error), goes through the interface.
HRESULT QKTPdmNodeState::QktInfoList(const QKTINodeAttributes_var& ispAttributes,
                                     std::optional<QKTNameValueListAttr>* pForCall, QKTNameValueListAttr** ppQktInfo) {
  // Built once and shared by all calls, so the name is not constructed anew at each access.
  static const CATUnicodeString s_usQktInfo("QktInfo");
  QKTENodeAttributesOnNode* pStore =
      dynamic_cast<QKTENodeAttributesOnNode*>(static_cast<QKTINodeAttributes*>(ispAttributes));
  // The list may rest on *pForCall, so the callers keep that object in their own scope and use the
  // list pointer only while it lives. A null from the store is no error yet; the interface call
  // below then decides the result.
  if (pStore && (*ppQktInfo = pStore->NameValueListForUse(s_usQktInfo, pForCall)) != NULL) return S_OK;
  return ispAttributes->GetNameValueListAttributePtr(s_usQktInfo, ppQktInfo);
}

HRESULT QKTPdmNodeState::DoSetQktInfoAttr(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::SetQktInfoAttr", 0);
  QKT_ASSERT(usAttrName != "");
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  std::optional<QKTNameValueListAttr> QktInfoForCall;
  QKTNameValueListAttr* pQktInfo = NULL;
  QKT_CHECK_HR(QktInfoList(spINodeAttributesOnThis, &QktInfoForCall, &pQktInfo),
               "spINodeAttributesOnThis->GetNameValueListAttributePtr");
  // The list is the node's own and is changed in place, so no step to write it back follows.
  QKT_CHECK_HR(pQktInfo->SetNvValue(usAttrName, iusAttrValue), "pQktInfo->SetNvValue");
  QKT_RETURN_OK;
}

// The other two getters build on this one. An entry counts as found if it is defined and has text,
// or if it is empty and ibEmptyCountsAsFound is set. What a missing entry means depends on
// pbFound: with it the call succeeds and reports 0, without it the call fails.
HRESULT QKTPdmNodeState::DoGetQktInfoAttr(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                                          const unsigned char& ibReportMissing, unsigned char* pbFound,
                                          const unsigned char& ibEmptyCountsAsFound) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetQktInfoAttr", 0);
  QKT_ASSERT(usAttrName != "");
  // The value may be left out: a caller then asks only whether the entry is defined.
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  std::optional<QKTNameValueListAttr> QktInfoForCall;
  QKTNameValueListAttr* pQktInfo = NULL;
  QKT_CHECK_HR(QktInfoList(spINodeAttributesOnThis, &QktInfoForCall, &pQktInfo),
               "spINodeAttributesOnThis->GetNameValueListAttributePtr");
  unsigned char bDefined = 0;
  QKT_CHECK_HR(pQktInfo->NvValueIsDefined(usAttrName, &bDefined), "pQktInfo->NvValueIsDefined");
  CATUnicodeString usValue;
  if (bDefined) QKT_CHECK_HR(pQktInfo->GetNvValue(usAttrName, &usValue), "pQktInfo->GetNvValue");
  // An entry defined as "" is handled like a missing one when ibEmptyCountsAsFound is 0, and as
  // found with an empty value when it is 1.
  if (bDefined && (usValue != "" || ibEmptyCountsAsFound)) {
    if (pusAttrValue) *pusAttrValue = usValue;
    if (pbFound) *pbFound = 1;
    QKT_RETURN_OK;
  }
  // A caller that passes pbFound expects that the entry may be missing, so nothing is traced here,
  // even with ibReportMissing set.
  if (pbFound) {
    if (pusAttrValue) *pusAttrValue = "";
    *pbFound = 0;
    QKT_RETURN_OK;
  }
  if (ibReportMissing) (void)PrintAttributeDoesNotExistError(usAttrName);  // a trace only
  QKT_RETURN_FAIL;
}

// Reads the entry as text and then parses it. pbFound is set by the text step, so it can be 1
// although the call fails because the text is not a flag; *pbAttrValue is written only after a
// successful parse.
HRESULT QKTPdmNodeState::DoGetQktInfoAttr(const CATUnicodeString& usAttrName, unsigned char* pbAttrValue,
                                          const unsigned char& ibReportMissing, unsigned char* pbFound,
                                          const unsigned char& ibEmptyCountsAsFound) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetQktInfoAttr", 0);
  QKT_ASSERT(pbAttrValue != NULL);
  QKT_ASSERT(usAttrName != "");
  CATUnicodeString usValue;
  QKT_CHECK_HR(DoGetQktInfoAttr(usAttrName, &usValue, ibReportMissing, pbFound, ibEmptyCountsAsFound),
               "GetQktInfoAttr");
  // Every flag of the list is read by the one parser of "QktInfo" flags.
  unsigned char bFlag = 0;
  // A failed parse is handled by hand so that the trace can show both the entry's name and the
  // text it held.
  if (SUCCEEDED(QKTInfoUtil::ParseQktInfoFlag(usValue, &bFlag))) {
    *pbAttrValue = bFlag;
    QKT_RETURN_OK;
  }
  if (ibReportMissing)
    QKT_TRACE("QKTEPdmNodeOnPdmNode::GetQktInfoAttr -> expected boolean value (\"true\" or \"false\", for \"" +
              usAttrName + "\" got \"" + usValue + "\" !");
  QKT_RETURN_FAIL;
}

HRESULT QKTPdmNodeState::DoGetQktInfoAttr(const CATUnicodeString& usAttrName, CATListValCATUnicodeString* pAttrValues,
                                          const unsigned char& ibReportMissing, unsigned char* pbFound,
                                          const unsigned char& ibEmptyCountsAsFound) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetQktInfoAttr", 0);
  QKT_ASSERT(pAttrValues != NULL);
  CATUnicodeString usValue;
  // With pbFound given, a missing entry comes back as success with empty text, and that text goes
  // through the list conversion like any other.
  QKT_CHECK_HR(DoGetQktInfoAttr(usAttrName, &usValue, ibReportMissing, pbFound, ibEmptyCountsAsFound),
               "GetQktInfoAttr");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoListAttrString(usValue, pAttrValues),
               "QKTStringUtil::ConvertQktInfoListAttrString");
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeState::DoGetQktInfoAttrXmlAttrVal(const CATUnicodeString& iusEntryName,
                                                    const CATUnicodeString& iusXmlAttrName,
                                                    CATUnicodeString* pusXmlAttrValue) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetQktInfoAttrXmlAttrVal", 0);
  QKT_ASSERT(pusXmlAttrValue != NULL);
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  std::optional<QKTNameValueListAttr> QktInfoForCall;
  QKTNameValueListAttr* pQktInfo = NULL;
  QKT_CHECK_HR(QktInfoList(spINodeAttributesOnThis, &QktInfoForCall, &pQktInfo),
               "spINodeAttributesOnThis->GetNameValueListAttributePtr");
  unsigned char bDefined = 0;
  QKT_CHECK_HR(pQktInfo->NvValueIsDefined(iusEntryName, &bDefined), "pQktInfo->NvValueIsDefined");
  // Here a missing entry is a failure and leaves the output unwritten, while an entry that merely
  // lacks the XML attribute succeeds with empty text.
  if (!bDefined) QKT_RETURN_FAIL;
  CATUnicodeString usValue;
  // An entry without the XML attribute answers the empty text.
  if (FAILED(pQktInfo->GetNvEntryXmlAttrVal(iusEntryName, iusXmlAttrName, &usValue))) usValue = "";
  *pusXmlAttrValue = usValue;
  QKT_RETURN_OK;
}

// Only the reading of the key can fail here. The caller ignores the result, so trouble with the
// trace does not change its own answer.
HRESULT QKTPdmNodeState::PrintAttributeDoesNotExistError(const CATUnicodeString& usAttrName) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::PrintAttributeDoesNotExistError", 0);
  CATUnicodeString usKey;
  QKT_CHECK_HR(GetNodeKey(&usKey), "spINodeAttributesOnThis->GetKey");
  QKT_TRACE("QKTEPdmNodeOnPdmNode::PrintAttributeDoesNotExistError -> QKT Info attribute '" + usAttrName +
            "' not found on node '" + usKey + "' !");
  QKT_RETURN_OK;
}

// ---- Schema node, container, action ------------------------------------------------------------

HRESULT QKTPdmNodeState::DoSetSchemaNodePtr(QKTSchemaNode* pSchemaNode) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::SetSchemaNodePtr", 0);
  // Null is refused, so a link once set can be replaced through this method but not cleared.
  QKT_ASSERT(pSchemaNode != NULL);
  m_pSchemaNode = pSchemaNode;
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeState::SchemaNodeOf(QKTSchemaNode** ppSchemaNode) { return DoGetSchemaNodePtr(ppSchemaNode); }

// Succeeds with null for the default root node, so callers must test the pointer as well as the
// result. For other nodes a missing link is a failure.
HRESULT QKTPdmNodeState::DoGetSchemaNodePtr(QKTSchemaNode** ppSchemaNode) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetSchemaNodePtr", 0);
  QKT_ASSERT(ppSchemaNode != NULL);
  CATUnicodeString usKey;
  QKT_CHECK_HR(GetNodeKey(&usKey), "spINodeAttributesOnThis->GetKey");
  if (usKey != kPdmNodeDefaultRootNode && m_pSchemaNode == NULL) {
    // Class and key are traced before the assertion fails, because the assertion alone would not
    // tell which node lacks its schema node.
    CATUnicodeString usClassName;
    QKT_CHECK_HR(DoGetClassName(&usClassName), "GetClassName");
    QKT_TRACE("QKTEPdmNodeOnPdmNode::GetSchemaNodePtr Class:[" + usClassName + "], Key:[" + usKey +
              "] -> m_pSchemaNode == NULL");
    QKT_ASSERT(m_pSchemaNode != NULL);
  }
  *ppSchemaNode = m_pSchemaNode;
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeState::DoSetPdmNodeContainer(const QKTIPdmNodeCont_var& ispIPdmNodeCont) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::SetPdmNodeContainer", 0);
  const QKTIPdmNodeCont_var& spIPdmNodeCont = ispIPdmNodeCont;
  QKT_CHECK_VAR(spIPdmNodeCont);
  // The address of the container's implementation is kept, and LeaveContainer compares with it, so
  // that method needs the same address to clear the link.
  m_pPdmNodeCont = spIPdmNodeCont.Impl();
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeState::DoGetPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetPdmNodeContainer", 0);
  QKT_ASSERT(pspIPdmNodeCont != NULL);
  // A new handle is made from the stored pointer at each call. If no container was set, or it has
  // been left, the handle is null and the call fails without touching the output.
  QKTIPdmNodeCont_var m_spIPdmNodeCont(m_pPdmNodeCont);
  QKT_CHECK_VAR(m_spIPdmNodeCont);
  *pspIPdmNodeCont = m_spIPdmNodeCont;
  QKT_RETURN_OK;
}

// Compares the action index stored on the node with the current one: a stored "7" gives 1 while
// action 7 is current and 0 once action 8 is.
HRESULT QKTPdmNodeState::DoIsAffectedByCurrentAction(unsigned char* pbIsAffected) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::IsAffectedByCurrentAction", 0);
  QKT_ASSERT(pbIsAffected != NULL);
  int iCurrent = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetCurrentActionIndex(&iCurrent), "QKTGlobVarsUtil::GetCurrentActionIndex");
  CATUnicodeString usIndex;
  // A missing entry is traced and makes the call fail. An empty one counts as found and is left to
  // the number conversion.
  QKT_CHECK_HR(DoGetQktInfoAttr("QktActionIndex", &usIndex, 1, NULL, 1), "GetQktInfoAttr");
  int iNode = 0;
  const HRESULT rc = usIndex.ConvertToNum(&iNode, "%d") ? S_OK : E_FAIL;
  // Text that is no number is a failure and is not reported as "not affected".
  QKT_ASSERT(rc == S_OK);
  *pbIsAffected = iNode == iCurrent ? 1 : 0;
  QKT_RETURN_OK;
}

// ---- PDM key and request XML ---------------------------------------------------------------------

HRESULT QKTPdmNodeState::DoSetPdmKey() {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::SetPdmKey", 0);
  CATUnicodeString usKeyAttr;
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), "QKTSchemaUtil::GetKeyAttr");
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  CATUnicodeString usPdmKey;
  QKT_CHECK_HR(spINodeAttributesOnThis->GetStringAttributeValue(usKeyAttr, &usPdmKey, 0, 1),
               "spINodeAttributesOnThis->GetStringAttributeValue");
  // A copy of the text at this moment: the node's key block when it holds the same text (a block
  // never changes), else a block of its own.
  const QKTENodeAttributesOnNode* pAttributes =
      dynamic_cast<const QKTENodeAttributesOnNode*>(static_cast<QKTINodeAttributes*>(spINodeAttributesOnThis));
  // The held key is tested for presence before its text is read. The texts are compared because
  // the schema's key attribute need not match the key held by the node: if both are "K1" the block
  // is shared, if the attribute says "K2" a new block is made.
  if (pAttributes && pAttributes->HeldKey() && pAttributes->HeldKey().Text() == usPdmKey)
    m_PdmKey = pAttributes->HeldKey();
  else
    m_PdmKey = QKTNodeKey::Make(usPdmKey);
  return S_OK;
}

// Lists class and key for every node, in this order, and four more names for a relation, which is
// identified by its two ends as well: two names for an object, six for a relation.
HRESULT QKTPdmNodeState::GetIdentifyingAttributes(CATListValCATUnicodeString* pAttrList) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::GetIdentifyingAttributes", 0);
  QKT_ASSERT(pAttrList != NULL);
  pAttrList->RemoveAll();
  CATUnicodeString usName;
  QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&usName), "QKTSchemaUtil::GetClassAttr");
  // The list stores values, so usName can be used again for the next name.
  pAttrList->Append(usName);
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usName), "QKTSchemaUtil::GetKeyAttr");
  pAttrList->Append(usName);
  QKTIPdmRelNode_var spIPdmRelNodeOnThis(Component());
  if (!!spIPdmRelNodeOnThis) {
    for (const char* pName : {"Left", "Right", "Class1", "Class2"}) pAttrList->Append(pName);
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmNodeState::PdmNodeToXml(CATUnicodeString* pusXmlString, const CATUnicodeString& iusInnerXml,
                                      const CATUnicodeString& iusOpeningTagText, const CATUnicodeString& iusTagName) {
  QKTDebugUtil debug("QKTEPdmNodeOnPdmNode::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);
  CATListValCATUnicodeString Names;
  QKT_CHECK_HR(GetIdentifyingAttributes(&Names), "GetIdentifyingAttributes");
  QKTINodeAttributes_var spINodeAttributesOnThis(Component());
  QKT_CHECK_VAR(spINodeAttributesOnThis);
  // Only the identifying names are handed over, which keeps the node's other attributes out of the
  // selection. The inner XML, opening tag text and tag name are passed on unchanged.
  QKT_CHECK_HR(spINodeAttributesOnThis->ToXmlString(Names, pusXmlString, iusInnerXml, iusOpeningTagText, iusTagName),
               "spINodeAttributesOnThis->ToXmlString");
  QKT_RETURN_OK;
}
