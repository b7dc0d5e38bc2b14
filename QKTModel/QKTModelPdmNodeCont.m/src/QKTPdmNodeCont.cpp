// The PDM graph component "QKTPdmNodeCont": construction, creation of nodes, lookups by key and
// by content, the registry of rep node containers, the default root node, cleanup, refreshing a
// node and creating a relation on the server.
#include "QKTEPdmNodeContOnPdmNodeCont.h"

#include <new>

#include "CATIDOMDocument.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaUtil.h"

namespace {
// The placeholder root node is created, looked up and removed by this one key, so
// CreateDefaultRootNode and RemoveDefaultRootNode must go on using the same text.
const char* const kDefaultRootNode = "DEFAULT_ROOT_NODE";
}

// The component itself carries no state and no operations. Callers reach the graph through
// QKTIPdmNodeCont, which the extension tied to this late type implements, and the extension holds
// the nodes and the registry.
class QKTPdmNodeCont : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(QKTPdmNodeCont, Implementation, CATBaseUnknown, CATNull)

CATImplementClass(QKTEPdmNodeContOnPdmNodeCont, DataExtension, CATBaseUnknown, QKTPdmNodeCont)
CATImplementTIE(QKTIPdmNodeCont, QKTEPdmNodeContOnPdmNodeCont)

QKTEPdmNodeContOnPdmNodeCont::QKTEPdmNodeContOnPdmNodeCont() : m_pSchema(NULL), m_bDefaultRootNodeCreated(FALSE) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::QKTEPdmNodeContOnPdmNodeCont", 0);
  // A constructor has no HRESULT to hand back, so a schema that cannot be read is only traced and
  // the graph is made all the same. m_pSchema starts as NULL, and code that uses it has to reckon
  // with a failed read here.
  if (FAILED(QKTSchemaUtil::GetCurrentSchemaPtr(&m_pSchema))) QKT_TRACE("QKTSchemaUtil::GetCurrentSchemaPtr FAILED");
}

// Only the registry's handles are let go. The rep node containers are not told to clean up from
// here: that is done by Cleanup, which has to run while the graph is still in use.
QKTEPdmNodeContOnPdmNodeCont::~QKTEPdmNodeContOnPdmNodeCont() { m_RepNodeContainers.RemoveAll(); }

// ---- Creation and lookups ----------------------------------------------------------------------

HRESULT QKTEPdmNodeContOnPdmNodeCont::CreatePdmNode(const char* iLateType, const CATUnicodeString& iusKey,
                                                    CATBaseUnknown_var* pspNode, const unsigned char& ibAddToContainer) {
  // The node base tells the nodes it lets go of by the graph's component.
  QKTNodeContainer::CATSetImpl(Component());
  // The caller's handle is written only after every step has succeeded, so a failure on the way
  // leaves *pspNode as it was.
  CATBaseUnknown* pNode = NULL;
  QKT_CHECK_HR(::CATInstantiateComponent(iLateType, IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)),
               "::CATInstantiateComponent");
  CATBaseUnknown_var spNode(pNode);
  // The instantiation hands over one reference and the handle has taken its own. Releasing the
  // first leaves the handle as the owner, so a return from any of the checks below frees the
  // half-made node.
  if (pNode) pNode->Release();
  QKTINodeAttributes_var spINodeAttributesOnNode(spNode);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  // Key and graph are set before the node is filed: a node that others can find in the container
  // has both. Filing it earlier would expose a node without a key or without its graph.
  QKT_CHECK_HR(spINodeAttributesOnNode->SetKey(iusKey), "spINodeAttributesOnNode->SetKey");
  QKTIPdmNodeCont_var spIPdmNodeContOnThis(Component());
  QKT_CHECK_VAR(spIPdmNodeContOnThis);
  QKTIPdmNode_var spIPdmNodeOnNewNode(spNode);
  QKT_CHECK_VAR(spIPdmNodeOnNewNode);
  QKT_CHECK_HR(spIPdmNodeOnNewNode->SetPdmNodeContainer(spIPdmNodeContOnThis), "spIPdmNodeOnNewNode->SetPdmNodeContainer");
  // Without the flag the node knows this graph but is not among its nodes. It then lives only as
  // long as the caller keeps a handle on it, until someone files it.
  if (ibAddToContainer) QKT_CHECK_HR(AppendNode(spNode), "AppendNode");
  *pspNode = spNode;
  QKT_RETURN_OK;
}

// Object and relation nodes are made by the same CreatePdmNode and differ only in the late type
// name. Assigning the untyped handle to the interface handle queries the interface and gives null
// when the node does not answer it, hence the check after the assignment.
HRESULT QKTEPdmNodeContOnPdmNodeCont::CreatePdmObjNode(const CATUnicodeString& iusKey, QKTIPdmObjNode_var* pspIPdmObjNode,
                                                       const unsigned char& ibAddToContainer) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::CreatePdmObjNode", 0);
  QKT_ASSERT(pspIPdmObjNode != NULL);
  CATBaseUnknown_var spNode;
  QKT_CHECK_HR(CreatePdmNode("QKTPdmObjNode", iusKey, &spNode, ibAddToContainer), "CreatePdmNode");
  *pspIPdmObjNode = spNode;
  QKT_CHECK_VAR(*pspIPdmObjNode);
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::CreatePdmRelNode(const CATUnicodeString& iusKey, QKTIPdmRelNode_var* pspIPdmRelNode,
                                                       const unsigned char& ibAddToContainer) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::CreatePdmRelNode", 0);
  QKT_ASSERT(pspIPdmRelNode != NULL);
  CATBaseUnknown_var spNode;
  QKT_CHECK_HR(CreatePdmNode("QKTPdmRelNode", iusKey, &spNode, ibAddToContainer), "CreatePdmNode");
  *pspIPdmRelNode = spNode;
  QKT_CHECK_VAR(*pspIPdmRelNode);
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::GetPdmRootNodes(CATListValCATBaseUnknown_var* pListOfNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::GetPdmRootNodes", 0);
  QKT_ASSERT(pListOfNodes != NULL);
  // The nodes are gathered into a list of their own first, so the caller's list is emptied only
  // once the graph could be read. A failure later in the loop leaves in it the roots found up to
  // then. List positions count from 1.
  CATListValCATBaseUnknown_var AllNodes;
  QKT_CHECK_HR(GetAllNodes(&AllNodes), "GetAllNodes");
  pListOfNodes->RemoveAll();
  for (int i = 1; i <= AllNodes.Size(); ++i) {
    QKTIPdmObjNode_var spIPdmObjNodeOnNode(AllNodes[i]);
    if (!spIPdmObjNodeOnNode) continue;  // a relation
    unsigned char bIsRoot = FALSE;
    QKT_CHECK_HR(spIPdmObjNodeOnNode->IsPdmRootNode(&bIsRoot), "spIPdmObjNodeOnNode->IsPdmRootNode");
    if (bIsRoot) pListOfNodes->Append(AllNodes[i]);
  }
  QKT_RETURN_OK;
}

// Objects and relations come back mixed in one list of untyped handles. A caller that wants one
// kind queries the interface on each entry, as GetPdmRootNodes does.
HRESULT QKTEPdmNodeContOnPdmNodeCont::GetAllPdmNodes(CATListValCATBaseUnknown_var* pListOfNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::GetAllPdmNodes", 0);
  QKT_ASSERT(pListOfNodes != NULL);
  QKT_CHECK_HR(GetAllNodes(pListOfNodes), "GetAllNodes");
  QKT_RETURN_OK;
}

// A key that is not in the graph is no failure: the call succeeds with the flag unset and a null
// handle, so callers must test the flag and not just the HRESULT. pbNodeFound is read here as well
// as filled, so it has to be a valid pointer.
HRESULT QKTEPdmNodeContOnPdmNodeCont::GetPdmNodeByKey(const CATUnicodeString& iusKey, QKTIPdmNode_var* pspIPdmNode,
                                                      unsigned char* pbNodeFound) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::GetPdmNodeByKey", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  *pspIPdmNode = NULL_var;
  CATBaseUnknown_var spNode;
  QKT_CHECK_HR(GetNodeByKey(iusKey, &spNode, pbNodeFound), "GetNodeByKey");
  if (*pbNodeFound) {
    *pspIPdmNode = spNode;
    QKT_CHECK_VAR(*pspIPdmNode);
  }
  QKT_RETURN_OK;
}

// ---- Queries by class and attribute values -----------------------------------------------------

HRESULT QKTEPdmNodeContOnPdmNodeCont::GetPdmNodes(const CATListValCATUnicodeString& iClasses,
                                                  const CATListValCATUnicodeString& PdmAttributeNames,
                                                  const CATListValCATUnicodeString& PdmAttributeValues,
                                                  CATListValCATBaseUnknown_var* pPdmNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::GetPdmNodes", 0);
  QKT_ASSERT(pPdmNodes != NULL);
  // Names and values belong together by position, and all pairs must hold at once. Names (A, B)
  // with values (1, 2) keep a node only when its A equals 1 and its B equals 2.
  QKT_ASSERT(PdmAttributeNames.Size() == PdmAttributeValues.Size());
  pPdmNodes->RemoveAll();
  CATListValCATBaseUnknown_var AllNodes;
  QKT_CHECK_HR(GetAllNodes(&AllNodes), "GetAllNodes");
  for (int i = 1; i <= AllNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(AllNodes[i]);
    QKT_CHECK_VAR(spIPdmNode);
    CATUnicodeString usClassName;
    QKT_CHECK_HR(spIPdmNode->GetClassName(&usClassName), "spIPdmNode->GetClassName");
    // Locate gives the position of the name, or 0 when it is not in the list. An empty class list
    // therefore matches no node, and a node of a derived class is found only if that class is
    // listed by its own name.
    if (!iClasses.Locate(usClassName)) continue;
    bool bMatches = true;
    if (PdmAttributeNames.Size() > 0) {
      QKTINodeAttributes_var spINodeAttributesOnPdmNode(AllNodes[i]);
      QKT_CHECK_VAR(spINodeAttributesOnPdmNode);
      // The first pair that does not hold ends the loop through bMatches. Without any pairs the
      // whole block is skipped and the class alone decides.
      for (int j = 1; bMatches && j <= PdmAttributeNames.Size(); ++j) {
        CATUnicodeString usValue;
        // A node without the attribute does not match; that is no failure of the query.
        const HRESULT hr = spINodeAttributesOnPdmNode->GetStringAttributeValue(PdmAttributeNames[j], &usValue, 0, 1);
        // The query goes on and can still succeed, so the error of this read must not stay behind
        // as the last error, where a later caller could report it as its own.
        if (FAILED(hr)) CATError::CATCleanLastError();
        bMatches = SUCCEEDED(hr) && usValue == PdmAttributeValues[j];
      }
    }
    if (bMatches) pPdmNodes->Append(AllNodes[i]);
  }
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::GetPdmNodes(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName,
                                                  const CATUnicodeString& iusAttrValue,
                                                  CATListValCATBaseUnknown_var* pPdmNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::GetPdmNodes", 0);
  QKT_ASSERT(pPdmNodes != NULL);
  CATListValCATUnicodeString Classes, Names, Values;
  Classes.Append(iusClass);
  // The attribute condition is optional. When it is left out both lists stay empty, still of equal
  // length as the list form asserts, and the class alone selects the nodes.
  if (iusAttrName != "") {
    Names.Append(iusAttrName);
    Values.Append(iusAttrValue);
  }
  QKT_CHECK_HR(GetPdmNodes(Classes, Names, Values, pPdmNodes), "GetPdmNodes");
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::GetPdmNode(const CATUnicodeString& iusClass, const CATUnicodeString& iusAttrName,
                                                 const CATUnicodeString& iusAttrValue, QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::GetPdmNode", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  CATListValCATBaseUnknown_var Found;
  QKT_CHECK_HR(GetPdmNodes(iusClass, iusAttrName, iusAttrValue, &Found), "GetPdmNodes");
  const int n = Found.Size();
  // Finding nothing is a failure here, unlike in GetPdmNodes, which succeeds with an empty list,
  // and in GetPdmNodeByKey, which reports it by its flag. The caller's handle is left as it was.
  if (n == 0) QKT_RETURN_FAIL;
  CATBaseUnknown_var spChosen = Found[1];
  if (n > 1) {
    // The filter edits the list it is given, so it gets a copy and the choice made from Found
    // stays valid. If Found holds N1, N2, N3 and the filter keeps N2 and N3, N2 is taken; if the
    // filter fails, N1 is.
    CATListValCATBaseUnknown_var Filtered(Found);
    // A node whose action index cannot be read makes the filter fail: the first node found is
    // taken then, as it is when the filter leaves nothing.
    if (SUCCEEDED(FilterPdmNodes(&Filtered)) && Filtered.Size() > 0) {
      if (Filtered.Size() > 1) {
        CATUnicodeString usCount;
        usCount.BuildFromNum(n);
        QKT_TRACE("WARNING: QKTEPdmNodeContOnPdmNodeCont::GetPdmNode -> GetPdmNodes returned " + usCount +
                  " nodes (after filtering)");
      }
      spChosen = Filtered[1];
    } else {
      // Falling back to the first node counts as success, so the error a failed filter leaves must
      // not outlive this call.
      CATError::CATCleanLastError();
    }
  }
  *pspIPdmNode = spChosen;
  QKT_CHECK_VAR(*pspIPdmNode);
  QKT_RETURN_OK;
}

// Works in place: nodes that do not belong to the newest action index are gone from the caller's
// list afterwards. A caller that still needs the full list has to pass a copy, as GetPdmNode does.
HRESULT QKTEPdmNodeContOnPdmNodeCont::FilterPdmNodes(CATListValCATBaseUnknown_var* pPdmNodes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::FilterPdmNodes", 0);
  QKT_ASSERT(pPdmNodes != NULL);
  QKT_CHECK_HR(QKTPdmGraphUtil::FilterForNewestActionIndex(pPdmNodes), "QKTPdmGraphUtil::FilterForNewestActionIndex");
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::GetPdmPartByPartNumber(const CATUnicodeString& usPartNumber,
                                                             QKTIPdmNode_var* pspIPdmNodeOnPart) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::GetPdmPartByPartNumber", 0);
  QKT_ASSERT(usPartNumber != "");
  QKT_ASSERT(pspIPdmNodeOnPart != NULL);
  CATUnicodeString usPartClass, usPartNumberAttr;
  // The class of parts and the attribute that holds the part number are taken from the PDM session
  // instead of being fixed here. The search itself follows the rules of GetPdmNode: no match is a
  // failure, and among several matches the newest action index is preferred.
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_PDM_PART_CLASS, &usPartClass, 1),
               "QKTPdmSessionUtil::GetPdmSessionStringAttrValue");
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_CATIA_PART_NUMBER,
                                                               &usPartNumberAttr, 1),
               "QKTPdmSessionUtil::GetPdmSessionStringAttrValue");
  QKT_CHECK_HR(GetPdmNode(usPartClass, usPartNumberAttr, usPartNumber, pspIPdmNodeOnPart), "GetPdmNode");
  QKT_RETURN_OK;
}

// ---- Registry of rep node containers -----------------------------------------------------------

HRESULT QKTEPdmNodeContOnPdmNodeCont::AddRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::AddRepNodeContainer", 0);
  QKT_ASSERT(pspBaseUnknownOnRepNodeCont != NULL);
  const CATBaseUnknown_var spBaseUnknownOnRepNodeCont(*pspBaseUnknownOnRepNodeCont);
  QKT_CHECK_VAR(spBaseUnknownOnRepNodeCont);
  // There is no check for an entry that exists already. A container added twice is updated twice
  // by UpdateAllRepNodeContainers and needs two removals. The handle in the list also keeps the
  // container alive until its entry is taken out.
  m_RepNodeContainers.Append(spBaseUnknownOnRepNodeCont);
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::RemoveRepNodeContainer(CATBaseUnknown_var* pspBaseUnknownOnRepNodeCont) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RemoveRepNodeContainer", 0);
  QKT_ASSERT(pspBaseUnknownOnRepNodeCont != NULL);
  const CATBaseUnknown_var spBaseUnknownOnRepNodeCont(*pspBaseUnknownOnRepNodeCont);
  QKT_CHECK_VAR(spBaseUnknownOnRepNodeCont);
  // The implementation pointers are compared, so a container is recognised whichever of its
  // interfaces the handle was obtained through. At most one entry goes per call, and a container
  // that is not registered is no failure; CheckRepNodeContainers relies on that.
  for (int i = 1; i <= m_RepNodeContainers.Size(); ++i)
    if (m_RepNodeContainers[i].Impl() == spBaseUnknownOnRepNodeCont.Impl()) {
      m_RepNodeContainers.RemovePosition(i);
      break;
    }
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::UpdateAllRepNodeContainers(const unsigned char& ibUpdateFlag) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::UpdateAllRepNodeContainers", 0);
  // A container may unregister itself while it updates: walk a copy.
  const CATListValCATBaseUnknown_var Containers(m_RepNodeContainers);
  // The handles in the copy keep each container alive through its own update, even if it
  // unregisters itself meanwhile. The first failure ends the walk, so the containers after it are
  // not updated.
  for (int i = 1; i <= Containers.Size(); ++i) {
    QKTIRepNodeCont_var spIRepNodeCont(Containers[i]);
    QKT_CHECK_VAR(spIRepNodeCont);
    QKTNodeRelationInfo NoRelations;
    QKT_CHECK_HR(spIRepNodeCont->UpdateAllRepTrees(TRUE, FALSE, NoRelations, NULL, NULL, ibUpdateFlag),
                 "spIRepNodeCont->UpdateAllRepTrees");
  }
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::CheckRepNodeContainers() {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::CheckRepNodeContainers", 0);
  QKT_TRACE("");
  // Walking from the end means that taking out entry i moves only entries already visited. With
  // five entries, if the cleanup of the fifth takes the fourth and third along, the size is 2:
  // positions 4 and 3 are skipped and the walk goes on at 2.
  for (int i = m_RepNodeContainers.Size(); i >= 1; --i) {
    if (i > m_RepNodeContainers.Size()) continue;  // a cleanup took more than its own entry
    // A handle of its own is needed because Cleanup may take the entry out of the list. After
    // that, position i may hold another container or none, and without this handle the container
    // could be destroyed in the middle of its own cleanup.
    const CATBaseUnknown_var spBaseUnknownOnRepNodeCont(m_RepNodeContainers[i]);
    QKTIRepNodeCont_var spIRepNodeCont(spBaseUnknownOnRepNodeCont);
    QKT_CHECK_VAR(spIRepNodeCont);
    unsigned char bWindowSet = FALSE;
    QKT_CHECK_HR(spIRepNodeCont->QktFrmWindowPtrIsSet(&bWindowSet), "spIRepNodeCont->QktFrmWindowPtrIsSet");
    CATUnicodeString usIndex;
    usIndex.BuildFromNum(i);
    if (bWindowSet) {
      QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::CheckRepNodeContainers -> i:" + usIndex + ", TRUE");
      continue;
    }
    QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::CheckRepNodeContainers -> i:" + usIndex + ", FALSE, removing");
    QKT_CHECK_HR(spIRepNodeCont->Cleanup(), "spIRepNodeCont->Cleanup");
    CATBaseUnknown_var spHandle(spBaseUnknownOnRepNodeCont);
    // If the container's cleanup has unregistered it already, this finds no entry and still
    // succeeds.
    QKT_CHECK_HR(RemoveRepNodeContainer(&spHandle), "RemoveRepNodeContainer");
  }
  QKT_TRACE("");
  QKT_RETURN_OK;
}

// ---- Cleanup and the default root node ---------------------------------------------------------

HRESULT QKTEPdmNodeContOnPdmNodeCont::Cleanup() {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::Cleanup", 0);
  // The rep node containers go before the PDM nodes, so that no container that shows parts of the
  // graph is still registered when the nodes are taken away.
  for (int i = m_RepNodeContainers.Size(); i >= 1; --i) {
    if (i > m_RepNodeContainers.Size()) continue;  // a cleanup took more than its own entry
    CATUnicodeString usIndex;
    usIndex.BuildFromNum(i);
    QKT_TRACE("cleaning up rep node container [" + usIndex + "]");
    QKTIRepNodeCont_var spIRepNodeCont(m_RepNodeContainers[i]);
    QKT_CHECK_VAR(spIRepNodeCont);
    QKT_CHECK_HR(spIRepNodeCont->Cleanup(), "spIRepNodeCont->Cleanup");
  }
  // Clears the entries of containers that did not unregister themselves during their cleanup.
  m_RepNodeContainers.RemoveAll();
  // The nodes are walked in a list apart from the container, so taking one out does not disturb
  // the walk, and each node stays alive until the list is gone.
  CATListValCATBaseUnknown_var AllNodes;
  QKT_CHECK_HR(GetAllNodes(&AllNodes), "GetAllNodes");
  for (int i = AllNodes.Size(); i >= 1; --i) {
    QKTIPdmNode_var spIPdmNode(AllNodes[i]);
    QKT_CHECK_VAR(spIPdmNode);
    CATBaseUnknown_var spNode(AllNodes[i]);
    // A node whose relations or element cannot be taken away still leaves: logout must leave an
    // empty graph for the next login.
    if (FAILED(RemoveNodeFromContainer(&spNode, NULL))) {
      CATError::CATCleanLastError();
      QKT_CHECK_HR(DropNode(spNode), "DropNode");
    }
  }
  // The next login starts without a placeholder root node, and so does its first merge.
  m_bDefaultRootNodeCreated = FALSE;
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::CreateDefaultRootNode() {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::CreateDefaultRootNode", 0);
  // One placeholder at most: every PDM window shows the same one.
  if (!NodeExists(kDefaultRootNode)) {
    QKTIPdmObjNode_var spIPdmObjNode;
    // The handle is not used afterwards: the node is filed in the graph, which keeps it and lets
    // the next call find it through NodeExists.
    QKT_CHECK_HR(CreatePdmObjNode(kDefaultRootNode, &spIPdmObjNode, TRUE), "CreatePdmObjNode");
  }
  // Set also when the node was there already, so after a success the flag is true whichever window
  // asked first.
  m_bDefaultRootNodeCreated = TRUE;
  QKT_RETURN_OK;
}

HRESULT QKTEPdmNodeContOnPdmNodeCont::RemoveDefaultRootNode() {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RemoveDefaultRootNode", 0);
  // The first flag is FALSE so that the node itself leaves the graph and not just the rep nodes
  // that show it. The created flag is reset only after the removal succeeded.
  QKT_CHECK_HR(RemovePdmNodeFromContainer(kDefaultRootNode, FALSE, TRUE), "RemovePdmNodeFromContainer");
  m_bDefaultRootNodeCreated = FALSE;
  QKT_RETURN_OK;
}

// ---- Refresh and relation creation ------------------------------------------------------------

HRESULT QKTEPdmNodeContOnPdmNodeCont::RefreshPdmNode(QKTIPdmNode_var* pspIPdmNodeOnOldNode,
                                                     QKTIPdmNode_var* pspIPdmNodeOnNewNode) {
  // Swaps a handle that may point to a superseded node for the node the graph now files under the
  // same key. Nothing is asked of the server. A key the graph no longer knows is an assertion
  // failure here, so the caller must be sure that the node was not removed.
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RefreshPdmNode", 0);
  QKT_ASSERT(pspIPdmNodeOnOldNode != NULL);
  QKT_CHECK_VAR(*pspIPdmNodeOnOldNode);
  QKT_ASSERT(pspIPdmNodeOnNewNode != NULL);
  QKTINodeAttributes_var spINodeAttributesOnOldPdmNode(*pspIPdmNodeOnOldNode);
  QKT_CHECK_VAR(spINodeAttributesOnOldPdmNode);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnOldPdmNode->GetKey(&usKey), "spINodeAttributesOnOldPdmNode->GetKey");
  // GetPdmNodeByKey sets its output to null before it looks. With a local handle in between, the
  // caller's new handle keeps its value when the lookup fails.
  QKTIPdmNode_var spFound;
  unsigned char bNodeExists = FALSE;
  QKT_CHECK_HR(GetPdmNodeByKey(usKey, &spFound, &bNodeExists), "GetPdmNodeByKey");
  QKT_ASSERT(bNodeExists);
  *pspIPdmNodeOnNewNode = spFound;
  QKT_CHECK_VAR(*pspIPdmNodeOnNewNode);
  QKT_RETURN_OK;
}

namespace {
// Reads the relations of the class from the left object that the PDM holds now (into the graph)
// and fails with the user's message when one of them leads to the right object.
HRESULT RefusePairRelatedInPdm(const CATUnicodeString& iusRelationClass, const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                               const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::RefusePairRelatedInPdm", 0);
  QKTIPdmNode_var spIPdmNodeOnLeft(ispIPdmObjNodeOnLeft), spIPdmNodeOnRight(ispIPdmObjNodeOnRight);
  QKT_CHECK_VAR(spIPdmNodeOnLeft);
  QKT_CHECK_VAR(spIPdmNodeOnRight);
  CATListValCATBaseUnknown_var Held;
  // Only relations that start at the left object are read, so the direction counts: an existing
  // relation from right to left does not refuse the new one. What the read brings stays in the
  // graph even when the pair is refused.
  QKT_CHECK_HR(QKTRepTreeUtil::ReadPdmRelationsFrom(iusRelationClass, spIPdmNodeOnLeft, &Held),
               "QKTRepTreeUtil::ReadPdmRelationsFrom");
  for (int i = 1; i <= Held.Size(); i++) {
    // The read expands along the class only: each relation it brings is one of the class.
    QKTIPdmRelNode_var spIPdmRelNode(Held[i]);
    if (!spIPdmRelNode) continue;
    QKTIPdmObjNode_var spIPdmObjNodeOnRight;
    if (FAILED(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight)) || !spIPdmObjNodeOnRight) {
      CATError::CATCleanLastError();  // a relation without its right object names nobody
      continue;
    }
    // The PDM keys are compared and not the handles, so two node objects with the same key count
    // as the same object. The key is returned by reference from a temporary handle, which lives
    // until the end of this condition; do not keep the reference beyond it.
    if (QKTIPdmNode_var(spIPdmObjNodeOnRight)->GetPdmKey() != spIPdmNodeOnRight->GetPdmKey()) continue;
    CATError* pRelated = QKTRepTreeUtil::PairAlreadyRelatedError(spIPdmNodeOnLeft, spIPdmNodeOnRight, iusRelationClass);
    if (!pRelated) return QKTReturnAssertionFailed("pRelated != NULL", __LINE__, __FILE__);
    QKT_RETURN_ERROR(pRelated);
  }
  QKT_RETURN_OK;
}
}  // namespace

// The relation is not put into the graph directly. The request goes through the change gate to the
// server, and the relation node comes into being when UpdatePdmGraph merges the response, so the
// graph shows what the PDM made.
HRESULT QKTEPdmNodeContOnPdmNodeCont::CreateRelationInPdmGraph(const CATUnicodeString& iusRelationClass,
                                                               const QKTIPdmObjNode_var& ispIPdmObjNodeOnLeft,
                                                               const QKTIPdmObjNode_var& ispIPdmObjNodeOnRight,
                                                               const QKTDialogAttributeList& iRelationAttributes) {
  QKTDebugUtil debug("QKTEPdmNodeContOnPdmNodeCont::CreateRelationInPdmGraph", 0);
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  CATIDOMDocument_var spIDOMDocumentOnResponse;
  // Through the change gate: the structure of a parent that changed in the PDM since it was loaded
  // gets no new relation, nor is a child used that the PDM deleted or of which it holds a newer
  // revision; the information list says why, and the paste fails with nothing made.
  CATListValCATBaseUnknown_var Items, Named;
  // The gate is given the two ends in different roles: the left object is the item whose structure
  // changes, the right one is only named by the operation.
  Items.Append(CATBaseUnknown_var(ispIPdmObjNodeOnLeft));
  Named.Append(CATBaseUnknown_var(ispIPdmObjNodeOnRight));
  bool bSent = false;
  // The pair is checked inside the function given to the gate, right before the request, to keep
  // the time between check and creation short. The function captures locals by reference and the
  // response is read as soon as Send returns, so it has to run within Send.
  QKT_CHECK_HR(QKTChangeGate::Send(
                   QKTChangeGate::AddRelation, Items,
                   [&]() -> HRESULT {
                     // The parent's relations of the class as the PDM holds them now: a pair it
                     // relates already (another user's paste, or one this window did not show)
                     // gets no second relation.
                     QKT_CHECK_HR(RefusePairRelatedInPdm(iusRelationClass, ispIPdmObjNodeOnLeft, ispIPdmObjNodeOnRight),
                                  "RefusePairRelatedInPdm");
                     return spICommunicationServicesOnComm->CreateRelation(iusRelationClass, ispIPdmObjNodeOnLeft,
                                                                           ispIPdmObjNodeOnRight, iRelationAttributes,
                                                                           &spIDOMDocumentOnResponse);
                   },
                   &bSent, &Named),
               "spICommunicationServicesOnComm->CreateRelation");
  // The gate can return success without having sent anything. That has to become a failure here,
  // since otherwise the merge below would start on a response that was never filled.
  if (!bSent) {
    QKTError* pNotSent = new (std::nothrow) QKTError("QKTChangeGate.NotSent_2076", "QKTUserMessages");
    if (!pNotSent) return QKTReturnAssertionFailed("pNotSent != NULL", __LINE__, __FILE__);
    QKT_RETURN_ERROR(pNotSent);
  }
  CATListValCATBaseUnknown_var Objs, Rels;
  // At this point the server has carried out the request. If the merge fails, the caller gets an
  // error although the PDM holds the relation, so the error does not mean that the request can
  // simply be repeated.
  QKT_CHECK_HR(UpdatePdmGraph(spIDOMDocumentOnResponse, &Objs, &Rels), "UpdatePdmGraph");
  CATUnicodeString usObjs, usRels;
  usObjs.BuildFromNum(Objs.Size());
  usRels.BuildFromNum(Rels.Size());
  // The lists of nodes read serve only this trace: a response with two objects and one relation
  // gives "(2) / (1)".
  QKT_TRACE("QKTEPdmNodeContOnPdmNodeCont::CreateRelationInPdmGraph -> (" + usObjs + ") / (" + usRels + ")");
  QKT_RETURN_OK;
}
