// Access to the session-wide services of the application frame: the information list, the PDM
// graph and the rep-node clipboard (see QKTGlobVarsUtil.h). Nothing is kept here: every call
// looks the services up anew on the frame, and what it hands out belongs to the frame.
#include "CATApplicationFrame.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"

// Finds the QKTIGlobal service on the application frame and forwards requests to it. The other
// functions reach the frame through GetGlobalInterface, directly or by way of the container
// getters, so without a frame that offers QKTIGlobal their work fails with the result of that
// lookup. A copy and a later paste meet in the frame's clipboard: SetExtractedRepNodes fills it,
// GetExtractedRepNodes reads its root nodes back. Both finish in ListRepNodes, whose result
// becomes their own, so the listing is more than a trace.
HRESULT QKTGlobVarsUtil::GetGlobalInterface(QKTIGlobal_var* pspIGlobal) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetGlobalInterface", 0);
  QKT_ASSERT(pspIGlobal != NULL);
  CATApplicationFrame* pApplicationFrame = CATApplicationFrame::GetFrame();
  QKT_ASSERT(pApplicationFrame != NULL);
  // Building the smart pointer from the frame asks it for QKTIGlobal. A frame that does not
  // implement the interface leaves the pointer null, which is why it is checked before it is
  // handed out.
  QKTIGlobal_var spIGlobalOnApplicationFrame(pApplicationFrame);
  QKT_CHECK_VAR(spIGlobalOnApplicationFrame);
  *pspIGlobal = spIGlobalOnApplicationFrame;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Information list
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(CATError* pMessage) {
  // The result is held back so that the caller's reference is given up on failure as well as on
  // success. After this call the caller must not use the message unless it holds another
  // reference.
  const HRESULT hr = AddMessageToInfoListDialog(pMessage);
  if (pMessage) pMessage->Release();
  return hr;
}

HRESULT QKTGlobVarsUtil::AddMessageToInfoListDialog(CATError* pMessage) {
  QKTDebugUtil debug("QKTGlobVarsUtil::AddMessageToInfoListDialog", 0);
  // A null message counts as success. It is tested before the frame is looked up, so it succeeds
  // even where no QKTIGlobal can be had.
  if (pMessage == NULL) {
    QKT_TRACE("QKTGlobVarsUtil::AddMessageToInfoListDialog -> pMessage == NULL -> not adding message");
    QKT_RETURN_OK;
  }
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(GetGlobalInterface(&spIGlobal), "GetGlobalInterface");
  // The list copies the message's text; the message object is neither kept nor released.
  QKT_CHECK_HR(spIGlobal->AddMessageToInfoListDialog(pMessage), "spIGlobal->AddMessageToInfoListDialog");
  QKT_RETURN_OK;
}

// Unlike a null message, an empty text is not filtered out here; it goes to the service as it is.
// The same holds for warnings and errors below.
HRESULT QKTGlobVarsUtil::AddInformationToInfoListDialog(const CATUnicodeString& iusInformation) {
  QKTDebugUtil debug("QKTGlobVarsUtil::AddInformationToInfoListDialog", 0);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(GetGlobalInterface(&spIGlobal), "GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->AddInformationToInfoListDialog(iusInformation), "spIGlobal->AddInformationToInfoListDialog");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::AddWarningToInfoListDialog(const CATUnicodeString& iusWarning) {
  QKTDebugUtil debug("QKTGlobVarsUtil::AddWarningToInfoListDialog", 0);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(GetGlobalInterface(&spIGlobal), "GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->AddWarningToInfoListDialog(iusWarning), "spIGlobal->AddWarningToInfoListDialog");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::AddErrorToInfoListDialog(const CATUnicodeString& iusError) {
  QKTDebugUtil debug("QKTGlobVarsUtil::AddErrorToInfoListDialog", 0);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(GetGlobalInterface(&spIGlobal), "GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->AddErrorToInfoListDialog(iusError), "spIGlobal->AddErrorToInfoListDialog");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::DeleteGlobalInfoListDialog() {
  QKTDebugUtil debug("QKTGlobVarsUtil::DeleteGlobalInfoListDialog", 0);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(GetGlobalInterface(&spIGlobal), "GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->DeleteInfoListDialog(), "spIGlobal->DeleteInfoListDialog");
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// PDM graph and clipboard
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetGlobalPdmNodeContainer", 0);
  QKT_ASSERT(pspIPdmNodeCont != NULL);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(GetGlobalInterface(&spIGlobal), "GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->GetGlobalPdmNodeContainer(pspIPdmNodeCont), "spIGlobal->GetGlobalPdmNodeContainer");
  QKT_RETURN_OK;
}

// The caller gets the frame's own container to work on, so what it changes there is what the next
// user of the clipboard finds.
HRESULT QKTGlobVarsUtil::GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetRepNodeClipboard", 0);
  QKT_ASSERT(pspIRepNodeContOnClipboard != NULL);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(GetGlobalInterface(&spIGlobal), "GetGlobalInterface");
  QKT_CHECK_HR(spIGlobal->GetRepNodeClipboard(pspIRepNodeContOnClipboard), "spIGlobal->GetRepNodeClipboard");
  QKT_RETURN_OK;
}

// Only the container is looked up here. Both node pointers go on to it unread, so the container
// decides what they must hold and what comes back in them.
HRESULT QKTGlobVarsUtil::RefreshPdmNode(QKTIPdmNode_var* pspIPdmNodeOnOldNode, QKTIPdmNode_var* pspIPdmNodeOnNewNode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::RefreshPdmNode", 0);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(GetGlobalPdmNodeContainer(&spIPdmNodeCont), "GetGlobalPdmNodeContainer");
  QKT_CHECK_HR(spIPdmNodeCont->RefreshPdmNode(pspIPdmNodeOnOldNode, pspIPdmNodeOnNewNode),
               "spIPdmNodeCont->RefreshPdmNode");
  QKT_RETURN_OK;
}

// The display texts are fetched whether tracing is on or not, so a rep node without one fails
// the copy or the paste in every case.
HRESULT QKTGlobVarsUtil::ListRepNodes(const char* iTitle, const CATListValCATBaseUnknown_var& iRepNodes) {
  QKT_TRACE("");
  QKT_TRACE(iTitle);
  // These lists count from 1 to Size(). An empty list skips the loop, traces just the title and
  // succeeds.
  for (int i = 1; i <= iRepNodes.Size(); ++i) {
    // An element that does not offer QKTIRepNode gives a null pointer here, and the check below
    // ends the listing with a failure.
    QKTIRepNode_var spIRepNode(iRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    CATUnicodeString usDisplayString;
    QKT_CHECK_HR(spIRepNode->GetDisplayString(&usDisplayString), "spIRepNode->GetDisplayString");
    CATUnicodeString usNumber;
    // For the third node with the display text "Bolt" the traced line is "3.:", a tab and "Bolt".
    usNumber.BuildFromNum(i);
    QKT_TRACE(usNumber + ".:\t" + usDisplayString);
  }
  QKT_TRACE("");
  QKT_TRACE("");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetExtractedRepNodes(const CATListValCATBaseUnknown_var& iRepNodes) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetExtractedRepNodes", 0);
  QKTIRepNodeCont_var spIRepNodeContOnClipboard;
  QKT_CHECK_HR(GetRepNodeClipboard(&spIRepNodeContOnClipboard), "GetRepNodeClipboard");
  // The clipboard is emptied and gets one new root rep node per PDM node of the given rep nodes.
  QKT_CHECK_HR(spIRepNodeContOnClipboard->AddAsRepRootNodes(iRepNodes, 1, 1, NULL, NULL),
               "spIRepNodeContOnClipboard->AddAsRepRootNodes");
  // The roots are read back from the clipboard instead of listing iRepNodes, because the clipboard
  // holds new nodes of its own.
  CATListValCATBaseUnknown_var RootRepNodes;
  QKT_CHECK_HR(spIRepNodeContOnClipboard->GetRepRootNodes(&RootRepNodes, 0, 0),
               "spIRepNodeContOnClipboard->GetRepRootNodes");
  // The clipboard is already filled at this point, so a failure from the listing does not mean
  // that its old content is still there.
  return ListRepNodes("Copy: Clipboard Content:", RootRepNodes);
}

HRESULT QKTGlobVarsUtil::GetExtractedRepNodes(CATListValCATBaseUnknown_var* pExtractedRepNodes) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetExtractedRepNodes", 0);
  QKT_ASSERT(pExtractedRepNodes != NULL);
  QKTIRepNodeCont_var spIRepNodeContOnClipboard;
  QKT_CHECK_HR(GetRepNodeClipboard(&spIRepNodeContOnClipboard), "GetRepNodeClipboard");
  CATListValCATBaseUnknown_var RootRepNodes;
  QKT_CHECK_HR(spIRepNodeContOnClipboard->GetRepRootNodes(&RootRepNodes, 0, 0),
               "spIRepNodeContOnClipboard->GetRepRootNodes");
  // The caller's list is not emptied: the clipboard's nodes go after what it holds.
  for (int i = 1; i <= RootRepNodes.Size(); ++i) {
    // The pointer is needed to ask for the PDM node. A root without QKTIRepNode ends the paste
    // with a failure, and the nodes appended before it stay in the caller's list.
    QKTIRepNode_var spIRepNode(RootRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIPdmNode_var spIPdmNode;
    // A root whose PDM node cannot be had is traced and left out without failing the paste: of
    // three roots with the second unresolved, two are appended. The PDM node pointer is declared
    // inside the loop, so a node found for an earlier root cannot pass this test for a later one.
    if (SUCCEEDED(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL)) && spIPdmNode != NULL_var)
      pExtractedRepNodes->Append(RootRepNodes[i]);
    else
      QKT_TRACE("QKTGlobVarsUtil::GetExtractedRepNodes -> spIRepNode->GetPdmNode !");
  }
  // This lists the caller's whole list, including what it held before: two earlier entries and
  // three pasted ones are numbered 1 to 5. An earlier entry that is no rep node or has no display
  // text therefore fails the call, although the clipboard's nodes have already been appended.
  return ListRepNodes("Paste: Clipboard Content:", *pExtractedRepNodes);
}
