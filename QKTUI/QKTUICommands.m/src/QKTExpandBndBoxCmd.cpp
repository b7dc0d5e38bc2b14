// Bounding boxes of a part structure, placed in the current window's interactive set.
#include "QKTExpandBndBoxCmd.h"

#include <new>

#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATIAlias.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNodeList.h"
#include "CATISO.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIBndBox.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "QKTNodeAttributeClasses.h"
#include "QKTUserInterfaceUtil.h"

// Draws the bounding boxes of the selected part structure into the current window's interactive
// set. Execute collects the expanded nodes below the selection, requests their models from the
// server and feeds the response to the box manager, which must be filled and linked before the
// tree walk starts. The walk descends through alternating part and relation nodes, carrying the
// accumulated placement down by value. At each part it looks up the boxes by key and class, places
// them and adds them to the window. The manager is the state shared between the loading and the
// walk.
extern "C" CATBaseUnknown* fctCreateQKTExpandBndBoxCmd(void*) {
  QKTExpandBndBoxCmd* pCmd = new (std::nothrow) QKTExpandBndBoxCmd();
  if (pCmd) pCmd->RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  return pCmd;
}

namespace {
const unsigned char kBndBoxRemoveInvalidWindows = 0;
const unsigned char kBndBoxEmptyInfoList = 1;

// Every element of the tag below the document's root, in document order.
template <class F>
HRESULT ForEachResponseElement(const CATIDOMDocument_var& spDocument, const char* iTag, F iVisit) {
  // A missing document or root is a failure, whereas a root without matching elements is a success
  // with no visits: n then stays 0 and the loop is skipped.
  CATIDOMElement_var spRoot;
  if (!spDocument || FAILED(spDocument->GetDocumentElement(spRoot)) || !spRoot) QKT_RETURN_FAIL;
  CATIDOMNodeList_var spList;
  QKT_CHECK_HR(spRoot->GetElementsByTagName(iTag, spList), "GetElementsByTagName");
  unsigned int n = 0;
  if (!!spList) QKT_CHECK_HR(spList->GetLength(n), "GetLength");
  for (unsigned int i = 0; i < n; ++i) {
    CATIDOMNode_var spNode;
    QKT_CHECK_HR(spList->Item(i, spNode), "Item");
    // The visitor's outcome is not looked at, so a visitor has to deal with its own failures; only
    // a failing list access ends the loop early.
    iVisit(CATIDOMElement_var(spNode));
  }
  QKT_RETURN_OK;
}
}  // namespace

// The manager is allocated without throwing, so the pointer may be null after construction;
// Execute and ProcessPartNode assert it before use.
QKTExpandBndBoxCmd::QKTExpandBndBoxCmd()
    : QKTCmd("QKTExpandBndBoxCmd", kBndBoxRemoveInvalidWindows, kBndBoxEmptyInfoList),
      m_pPartBndBoxManager(new (std::nothrow) QKTPartBndBoxManager()) {}

QKTExpandBndBoxCmd::~QKTExpandBndBoxCmd() {}

// Transposes the 3x3 part and keeps the offset in entries 9 to 11. For example, {0,1,0, -1,0,0,
// 0,0,1, 10,0,0} becomes {0,-1,0, 1,0,0, 0,0,1, 10,0,0}: entry 1 is taken from entry 3 and entry 3
// from entry 1. Without the swap a rotation would turn the opposite way, while pure translations
// would look right.
CATMathTransformation QKTExpandBndBoxCmd::PlacementFromPdmMatrix(const double iMatrix[12]) {
  double coef[12];
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) coef[3 * row + column] = iMatrix[3 * column + row];
  for (int i = 9; i < 12; ++i) coef[i] = iMatrix[i];
  return CATMathTransformation(coef);
}

// The minimum corner is transformed as a point and takes the offset; the three edges are vectors
// and take only the rotation. A box from (1,2,3) to (4,6,8) under a shift of (10,0,0) gets origin
// (11,2,3) and edges (3,0,0), (0,4,0) and (0,0,5). The edges follow the part's own axes, so a
// rotated part gets a rotated box, not one realigned to the window's axes.
void QKTExpandBndBoxCmd::PlaceBox(const QKTPartBndBox& iBox, const CATMathTransformation& iTransformation,
                                  CATMathPoint* oOrigin, CATMathVector* oVector1, CATMathVector* oVector2,
                                  CATMathVector* oVector3) {
  *oOrigin = iTransformation * CATMathPoint(iBox.MinX, iBox.MinY, iBox.MinZ);
  *oVector1 = iTransformation * CATMathVector(iBox.MaxX - iBox.MinX, 0.0, 0.0);
  *oVector2 = iTransformation * CATMathVector(0.0, iBox.MaxY - iBox.MinY, 0.0);
  *oVector3 = iTransformation * CATMathVector(0.0, 0.0, iBox.MaxZ - iBox.MinZ);
}

HRESULT QKTExpandBndBoxCmd::Execute() {
  QKTDebugUtil debug("QKTExpandBndBoxCmd::Execute", 0);
  QKT_ASSERT(m_pPartBndBoxManager);
  QKTIRepNode_var spIRepNodeOnSelectedNode;
  if (FAILED(QKTUserInterfaceUtil::GetSelectedRepNode(&spIRepNodeOnSelectedNode)) || !spIRepNodeOnSelectedNode) {
    QKT_TRACE("QKTUserInterfaceUtil::GetSelectedRepNode failed");
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  CATListValCATBaseUnknown_var ObjNodes, RelNodes;
  QKT_CHECK_HR(QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes(spIRepNodeOnSelectedNode, &ObjNodes, &RelNodes),
               "QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes");
  QKTDialogObjContainer DialogObjContainer;
  // The object nodes go into the container as well as into the request's first argument. The
  // relation nodes are not sent; relations are read back from the response's "r" elements.
  QKT_CHECK_HR(DialogObjContainer.SetQktNodeList(ObjNodes), "SetQktNodeList");
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  CATIDOMDocument_var spIDOMDocumentResponse;
  QKT_CHECK_HR(spICommunicationServicesOnComm->GetFilteredModelsForPartSet(ObjNodes, DialogObjContainer,
                                                                          &spIDOMDocumentResponse),
               "QKTICommunicationServices::GetFilteredModelsForPartSet");
  // A plain pointer for the lambdas to capture; the member keeps ownership.
  QKTPartBndBoxManager* pManager = m_pPartBndBoxManager.get();
  // An element the manager does not accept is left out; the others still count.
  QKT_CHECK_HR(ForEachResponseElement(spIDOMDocumentResponse, "o",
                                      [pManager](const CATIDOMElement_var& spElement) {
                                        if (FAILED(pManager->AddPdmObject(spElement))) CATError::CATCleanLastError();
                                      }),
               "AddPdmObject");
  QKT_CHECK_HR(ForEachResponseElement(spIDOMDocumentResponse, "r",
                                      [pManager](const CATIDOMElement_var& spElement) {
                                        if (FAILED(pManager->AddPdmRelation(spElement))) CATError::CATCleanLastError();
                                      }),
               "AddPdmRelation");
  // Linking waits until both passes are through, so it does not matter in which order objects and
  // relations stand in the response.
  QKT_CHECK_HR(pManager->LinkRelations(), "LinkRelations");

  // Everything the walk depends on is fetched before the interactive set is emptied, so a failure
  // here leaves the boxes of an earlier run on display. An empty class list counts as a failure
  // too, since the walk would then skip every node of that kind.
  CATListValCATUnicodeString RelationClasses, PartClasses;
  CATFrmWindow* pFrmWindow = NULL;
  if (FAILED(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&RelationClasses)) ||
      FAILED(QKTSchemaUtil::GetPartClassNames(&PartClasses)) || FAILED(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow)) ||
      RelationClasses.Size() == 0 || PartClasses.Size() == 0 || !pFrmWindow) {
    QKT_TRACE("QKTPdmSessionUtil::GetPartToPartRelationClassNames failed");
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  // The boxes of an earlier run, and any other temporary object of the window, go.
  if (CATFrmEditor* pEditor = pFrmWindow->GetEditor())
    if (CATISO* pISO = pEditor->GetISO()) pISO->Empty();
  // A failure below one node only stops the walk there; the boxes placed so far are shown.
  if (FAILED(ProcessPartStructure(NULL_var, CATMathTransformation(), spIRepNodeOnSelectedNode, RelationClasses,
                                  PartClasses, pFrmWindow)))
    CATError::CATCleanLastError();
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

// Walks the tree depth first. A part node yields a new placement for its children; a relation node
// hands its own on unchanged, because its matrix is applied at the part below it, and applying it
// here too would count it twice. With relations shifting by (10,0,0) and, one level down, (0,5,0),
// the first part sits at (10,0,0) and its child at (10,5,0). The selected node starts with no
// parent and the identity, so the boxes are relative to the selection, not to the assembly above
// it.
HRESULT QKTExpandBndBoxCmd::ProcessPartStructure(const QKTIRepNode_var& spParentRepNode,
                                                 CATMathTransformation iTransformation, const QKTIRepNode_var& spRepNode,
                                                 const CATListValCATUnicodeString& iRelationClasses,
                                                 const CATListValCATUnicodeString& iPartClasses,
                                                 CATFrmWindow* pFrmWindow) {
  QKTDebugUtil debug("QKTExpandBndBoxCmd::ProcessPartStructure", 0);
  if (!spRepNode) QKT_RETURN_FAIL;
  if (QKTDebugUtil::GetDebugStatus()) {
    CATUnicodeString usDisplay;
    (void)spRepNode->GetDisplayString(&usDisplay);  // only for the trace
    QKT_TRACE("Processing: [" + usDisplay + "]");
  }
  QKTIPdmNode_var spPdmNode;
  if (FAILED(spRepNode->GetPdmNode(&spPdmNode, 0, NULL)) || !spPdmNode) {
    QKT_TRACE("spRepNode->GetPdmNode failed");
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  CATUnicodeString usClassName;
  QKT_CHECK_HR(spPdmNode->GetClassName(&usClassName), "GetClassName");
  QKT_TRACE("Class: [" + usClassName + "]");
  CATMathTransformation ChildTransformation = iTransformation;
  if (!!QKTIPdmObjNode_var(spPdmNode)) {
    QKT_TRACE("Object Node");
    // Locate gives a position counted from 1, and 0 when the name is not listed. A node of another
    // class is skipped together with its whole subtree, and this counts as success.
    if (iPartClasses.Locate(usClassName) <= 0) {
      QKT_TRACE("no part class, skipping ...");
      QKT_RETURN_OK;
    }
    QKTIPdmNode_var spParentPdmNode;
    // If the parent's node cannot be read, the part is handled as if it had no parent and keeps
    // the placement handed down, with no relation matrix applied.
    if (!!spParentRepNode && FAILED(spParentRepNode->GetPdmNode(&spParentPdmNode, 0, NULL))) {
      spParentPdmNode = NULL_var;
      CATError::CATCleanLastError();
    }
    // A failure here returns before the children are visited, as they would have no valid
    // placement to build on.
    if (FAILED(ProcessPartNode(spParentPdmNode, spPdmNode, spRepNode, iTransformation, &ChildTransformation,
                               pFrmWindow))) {
      QKT_TRACE("ProcessPartNode failed");
      CATError::CATCleanLastError();
      QKT_RETURN_FAIL;
    }
  } else if (!!QKTIPdmRelNode_var(spPdmNode)) {
    QKT_TRACE("Relation Node");
    if (iRelationClasses.Locate(usClassName) <= 0) {
      QKT_TRACE("no part part relation, skipping ...");
      QKT_RETURN_OK;
    }
  } else {
    QKT_TRACE("Wrong Node Type");
    QKT_RETURN_FAIL;
  }
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spRepNode->GetDirectChildren(&Children), "GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    // A failure below one child stops the walk there only.
    if (FAILED(ProcessPartStructure(spRepNode, ChildTransformation, QKTIRepNode_var(Children[i]), iRelationClasses,
                                    iPartClasses, pFrmWindow)))
      CATError::CATCleanLastError();
  }
  QKT_RETURN_OK;
}

// Computes the part's placement, hands it back for the children and adds one box object per box
// found. The placement is set before the loop, so a part with an empty box list still positions
// its children correctly.
HRESULT QKTExpandBndBoxCmd::ProcessPartNode(const QKTIPdmNode_var& spParentPdmNode, const QKTIPdmNode_var& spObjPdmNode,
                                            const QKTIRepNode_var& spRepNode,
                                            const CATMathTransformation& iTransformation,
                                            CATMathTransformation* pOutTransformation, CATFrmWindow* pFrmWindow) {
  QKTDebugUtil debug("QKTExpandBndBoxCmd::ProcessPartNode", 0);
  QKT_ASSERT(m_pPartBndBoxManager);
  QKT_ASSERT(pOutTransformation != NULL);
  QKTIPdmObjNode_var spObjNode(spObjPdmNode);
  if (!spObjNode) {
    QKT_TRACE("(spObjNode == NULL_var)");
    QKT_RETURN_FAIL;
  }
  QKTINodeAttributes_var spINodeAttributes(spObjPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  // Key and class together identify the part in the manager; if either attribute is missing, the
  // node fails and its branch is not walked.
  QKTStringAttr* pKeyAttr = NULL;
  QKTStringAttr* pClassAttr = NULL;
  if (FAILED(spINodeAttributes->GetStringAttributePtr(pSchema->GetKeyAttr(), &pKeyAttr)) || !pKeyAttr ||
      FAILED(spINodeAttributes->GetStringAttributePtr(pSchema->GetClassAttr(), &pClassAttr)) || !pClassAttr) {
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  CATUnicodeString usKey, usClass;
  QKT_CHECK_HR(pKeyAttr->GetValue(&usKey), "QKTStringAttr::GetValue");
  QKT_CHECK_HR(pClassAttr->GetValue(&usClass), "QKTStringAttr::GetValue");
  // The pointers refer to boxes held elsewhere; nothing here frees or changes them.
  std::vector<const QKTPartBndBox*> Boxes;
  QKT_CHECK_HR(m_pPartBndBoxManager->GetBndBoxesOfPart(usKey, usClass, &Boxes), "GetBndBoxesOfPart");
  *pOutTransformation = iTransformation;
  // Only a part below a relation gets a matrix of its own. It stands to the right of the inherited
  // placement because it is relative to the parent: under a parent turned 90 degrees about z, an
  // offset of (10,0,0) lands at (0,10,0), while the reverse order would leave it at (10,0,0).
  if (!!QKTIPdmRelNode_var(spParentPdmNode)) {
    double matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaMatrixFromPdm(spParentPdmNode, matrix), "QKTInfoUtil::GetCatiaMatrixFromPdm");
    *pOutTransformation = iTransformation * PlacementFromPdmMatrix(matrix);
  }
  // Built once per occurrence in the tree, so all boxes of this part carry the same identifier.
  CATUnicodeString usIdentifier;
  QKT_CHECK_HR(QKTInfoUtil::GetBndBoxIdentifierFromRepNode(spParentPdmNode, spObjPdmNode, spRepNode, usIdentifier),
               "QKTInfoUtil::GetBndBoxIdentifierFromRepNode");
  for (const QKTPartBndBox* pBox : Boxes) {
    QKTIBndBox* pIBndBox = NULL;
    QKT_CHECK_HR(::CATInstantiateComponent("QKTBndBox", IID_QKTIBndBox, reinterpret_cast<void**>(&pIBndBox)),
                 "::CATInstantiateComponent");
    // The smart pointer takes its own reference first; the Release then drops the one that came
    // with the instantiation. In the reverse order the box would be destroyed before it was held.
    QKTIBndBox_var spIBndBox(pIBndBox);
    pIBndBox->Release();
    QKT_CHECK_VAR(spIBndBox);
    QKT_TRACE("Set RepNodeId [" + usIdentifier + "]");
    (void)spIBndBox->SetRepNodeId(usIdentifier);  // plain setters of the box: they cannot fail
    CATMathPoint Origin;
    CATMathVector Vector1, Vector2, Vector3;
    PlaceBox(*pBox, *pOutTransformation, &Origin, &Vector1, &Vector2, &Vector3);
    (void)spIBndBox->SetOrigin(Origin);
    (void)spIBndBox->SetVector1(Vector1);
    (void)spIBndBox->SetVector2(Vector2);
    (void)spIBndBox->SetVector3(Vector3);
    // The alias is optional: without the interface or a display text the box is still added, only
    // unnamed.
    CATIAlias_var spIAlias(spIBndBox);
    if (!!spIAlias && !!spRepNode) {
      CATUnicodeString usDisplay;
      if (SUCCEEDED(spRepNode->GetDisplayString(&usDisplay))) spIAlias->SetAlias(usDisplay);
      CATError::CATCleanLastError();
    }
    // With no window, editor or interactive set the box is only traced, not shown, and the part
    // still succeeds. The trace text gives the condition that did not hold.
    CATFrmEditor* pEditor = pFrmWindow ? pFrmWindow->GetEditor() : NULL;
    CATISO* pISO = pEditor ? pEditor->GetISO() : NULL;
    if (!pFrmWindow) QKT_TRACE("(pFrmWindow != NULL)");
    else if (!pEditor) QKT_TRACE("(pEditor != NULL)");
    else if (!pISO) QKT_TRACE("(NULL != pISO)");
    else pISO->AddElement(spIBndBox);
  }
  QKT_RETURN_OK;
}
