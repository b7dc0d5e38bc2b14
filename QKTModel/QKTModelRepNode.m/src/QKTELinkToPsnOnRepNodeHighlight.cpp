// Whether products correspond to a rep node, and their highlighting in a CATIA window.
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATHSO.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATPathElement.h"
#include "QKTDebugUtil.h"
#include "QKTELinkToPsnOnRepNode.h"
#include "QKTFailureChecks.h"
#include "QKTIRepNode.h"
#include "QKTPartInstanceInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTVisUtil.h"

namespace {
CATUnicodeString HighlightNum(int iValue) {
  CATUnicodeString usText;
  usText.BuildFromNum(iValue);
  return usText;
}
}  // namespace

// Chooses the search by the structure in use and gathers the products in a local list, which is
// handed over only once it is known to hold something. The answer is set to 0 before anything
// else, so each early successful return means that nothing corresponds.
HRESULT QKTELinkToPsnOnRepNode::CorrespondingPsnNodesExist(unsigned char* pbExist,
                                                           CATListValCATBaseUnknown_var* pCorrespondingPsnNodes,
                                                           CATFrmWindow** ppFrmWindow) {
  QKTDebugUtil debug("QKTELinkToPsnOnRepNode::CorrespondingPsnNodesExist", 0);
  QKT_ASSERT(pbExist != NULL);
  *pbExist = 0;
  CATListValCATBaseUnknown_var Found;
  CATIProduct_var spIProductOnStart;
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    CATListValQKTPartInstanceInfo Path;
    CATUnicodeString usFileName;
    // Having no suitable document loaded is an everyday state of the session, so it is answered
    // with "none" instead of an error.
    if (FAILED(GetMostAppropriatePsnDocumentInSession(&spIProductOnStart, &Path, &usFileName))) QKT_RETURN_OK;
    const int startIndex = 1;
    if (FAILED(GetTargetPsnNodes(spIProductOnStart, Path, startIndex, &Found, usFileName))) QKT_RETURN_OK;
  } else {
    QKTIRepNode_var spIRepNodeOnThis(this);
    QKT_CHECK_VAR(spIRepNodeOnThis);
    QKTIRepNode_var spIRepNodeWalked = spIRepNodeOnThis;
    CATListValCATUnicodeString InstanceNames, PartNumbers;
    if (FAILED(QKTVisUtil::GetPathToRootInstanceNames(spIRepNodeWalked, &InstanceNames, &PartNumbers,
                                                      &spIProductOnStart)) ||
        !spIProductOnStart)
      QKT_RETURN_OK;
    // The walk is given the last index of the list, whereas the BOM search above starts at 1.
    if (FAILED(QKTVisUtil::GetTargetChildFileNodes(spIProductOnStart, InstanceNames, PartNumbers, InstanceNames.Size(),
                                                   &Found)))
      QKT_RETURN_OK;
  }
  if (Found.Size() == 0) QKT_RETURN_OK;
  *pbExist = 1;
  if (pCorrespondingPsnNodes) *pCorrespondingPsnNodes = Found;
  // A window the caller already holds is kept, so the pointer must be set to NULL before the call
  // to receive one.
  if (ppFrmWindow && *ppFrmWindow == NULL) {
    CATListPtrCATFrmWindow Windows;
    if (SUCCEEDED(QKTVisUtil::GetPsnWindowsForHighlight(spIProductOnStart->GetPartNumber(), &Windows))) {
      // Skips empty entries and stops at the first real window. When there is none the pointer
      // stays NULL, and the products still count as found.
      for (int i = 1; i <= Windows.Size() && *ppFrmWindow == NULL; ++i) *ppFrmWindow = Windows[i];
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTELinkToPsnOnRepNode::CorrespondingPsnNodeExists(unsigned char* pbExists,
                                                           CATIProduct_var* pspIProductOnCorrespondingPsnNode) {
  QKTDebugUtil debug("QKTELinkToPsnOnRepNode::CorrespondingPsnNodeExists", 0);
  QKT_ASSERT(pbExists != NULL);
  CATListValCATBaseUnknown_var Found;
  unsigned char bExist = 0;
  // Passes NULL for the window, which spares the search for one.
  QKT_CHECK_HR(CorrespondingPsnNodesExist(&bExist, &Found, NULL), "CorrespondingPsnNodesExist");
  if (!bExist || Found.Size() == 0) {
    *pbExists = 0;
    QKT_RETURN_OK;
  }
  *pbExists = 1;
  if (Found.Size() > 1)
    QKT_TRACE("QKTELinkToPsnOnRepNode::CorrespondingPsnNodeExists -> " + HighlightNum(Found.Size()) +
              " corresponding PSN nodes exist");
  // The first product in search order is handed out; with several matches the others appear only
  // as a number in the trace.
  if (pspIProductOnCorrespondingPsnNode) {
    *pspIProductOnCorrespondingPsnNode = Found[1];
    QKT_CHECK_VAR(*pspIProductOnCorrespondingPsnNode);
  }
  QKT_RETURN_OK;
}

// Needs at least one corresponding product and fails otherwise, unlike the two queries above. The
// window is brought to the front first, and problems with it do not stop the highlighting, which
// works on the editor of the products and not on the window.
HRESULT QKTELinkToPsnOnRepNode::HighlightPsnNodes(unsigned char bEmptyFirst, const unsigned char& bMakeCurrent,
                                                  CATFrmWindow** ppFrmWindowWhereHighlighted) {
  QKTDebugUtil debug("QKTELinkToPsnOnRepNode::HighlightPsnNodes", 0);
  CATListValCATBaseUnknown_var Found;
  // Has to start as NULL, because CorrespondingPsnNodesExist fills the pointer only then.
  CATFrmWindow* pFrmWindowWhereHighlighted = NULL;
  unsigned char bExist = 0;
  QKT_CHECK_HR(CorrespondingPsnNodesExist(&bExist, &Found, &pFrmWindowWhereHighlighted), "CorrespondingPsnNodesExist");
  QKT_ASSERT(bExist);
  if (bMakeCurrent) {
    if (pFrmWindowWhereHighlighted) {
      CATFrmLayout* pFrmLayout = CATFrmLayout::GetCurrentLayout();
      QKT_ASSERT(pFrmLayout != NULL);
      CATTry {
        // The layout refuses a window it does not hold; the highlight goes on regardless.
        (void)pFrmLayout->SetCurrentWindow(pFrmWindowWhereHighlighted);
      }
      CATCatch(CATError, pError) {
        QKT_TRACE("QKTELinkToPsnOnRepNode::HighlightPsnNodes -> " + pError->GetNLSMessage());
      }
      CATEndTry;
    } else {
      QKT_TRACE("QKTELinkToPsnOnRepNode::HighlightPsnNodes -> pFrmWindowWhereHighlighted == NULL !");
    }
  }
  CATFrmEditor* pFrmEditor = NULL;
  for (int i = 1; i <= Found.Size(); ++i) {
    CATIProduct_var spIProductOnPsnNode(Found[i]);
    QKT_CHECK_VAR(spIProductOnPsnNode);
    // The editor is taken from the first product and reused for the rest, so that all path
    // elements go into one highlighted set.
    if (i == 1)
      QKT_CHECK_HR(QKTPsnTreeUtil::GetFrmEditorPtrFromPsnNode(spIProductOnPsnNode, &pFrmEditor),
                   "QKTPsnTreeUtil::GetFrmEditorPtrFromPsnNode");
    CATPathElement* pPathElementOnPsnNode = NULL;
    QKT_CHECK_HR(QKTVisUtil::GetPathElementPtrFromNode(CATBaseUnknown_var(spIProductOnPsnNode), pFrmEditor,
                                                       &pPathElementOnPsnNode),
                 "QKTVisUtil::GetPathElementPtrFromNode");
    QKT_ASSERT(pPathElementOnPsnNode != NULL);
    CATHSO* pHSO = pFrmEditor->GetHSO();
    // The assertion below leaves the method, so the path element has to be released before it.
    if (pHSO == NULL) pPathElementOnPsnNode->Release();
    QKT_ASSERT(pHSO != NULL);
    // Emptied in the first round only, since a later round would wipe out the elements just added.
    // By this point the editor and the first path element exist, so a failure before it leaves the
    // old highlight in place.
    if (i == 1 && bEmptyFirst) pHSO->Empty();
    pHSO->AddElement(pPathElementOnPsnNode);
    // Ends this method's own reference in every round, after the set has been given the element.
    pPathElementOnPsnNode->Release();
  }
  if (ppFrmWindowWhereHighlighted) {
    *ppFrmWindowWhereHighlighted = pFrmWindowWhereHighlighted;
    if (!pFrmWindowWhereHighlighted)
      QKT_TRACE("QKTELinkToPsnOnRepNode::HighlightPsnNodes -> *ppFrmWindowWhereHighlighted == NULL !");
  }
  QKT_RETURN_OK;
}
