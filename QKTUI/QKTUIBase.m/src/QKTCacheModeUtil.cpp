// The check of the host's cache mode before a command and after an update.
#include "QKTCacheModeUtil.h"

#include <unordered_set>

#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSettingRepository.h"
#include "QKTCmd.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTILinkToQkt.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSyncUtil.h"
#include "QKTUpdateUISeam.h"

namespace {

// Every command of the add-in passes the check before its Execute.
const bool kQKTCacheModeHookRegistered = (QKTCmd::SetPreExecuteHook(&QKTCacheModeUtil::PreExecuteCheck), true);

// Counts as on when ReadSetting returns 1 and the value read is exactly 1. A missing repository, a
// setting that cannot be read or another value such as 2 all give 0, so a doubtful setting
// switches the check off instead of failing the caller.
unsigned char QKTCacheModeIsOn() {
  CATSettingRepository* pRepository = CATSettingRepository::GetRepository("CATIAV5Cache", 0, 1, NULL);
  if (pRepository == NULL) return 0;
  int value = 0;
  if (pRepository->ReadSetting("CacheActivation", &value, 1) != 1) return 0;
  return value == 1 ? 1 : 0;
}

// The lists are parallel: entry i of each describes the same difference. ipCommand is the command
// that was about to run, or NULL when the check was not started by one.
HRESULT QKTCacheModeShowDialog(const CATListValCATUnicodeString& Names, const CATListValCATUnicodeString& CatiaValues,
                               const CATListValCATUnicodeString& PdmValues, const CATListValCATBaseUnknown_var& Products,
                               QKTCmd* ipCommand) {
  QKT_CHECK_HR(QKTUpdateUISeam::OpenCacheModePropertyDialog(Names, CatiaValues, PdmValues, Products, ipCommand),
               "QKTUpdateUISeam::OpenCacheModePropertyDialog");
  QKT_RETURN_OK;
}

}  // namespace

// Collects the differences of the product trees open in the current layout into four parallel
// lists, one entry per differing attribute. Documents that are neither CATProduct nor CATPart are
// passed over. When a root fails, the entries gathered before it stay in the lists, and
// PreExecuteCheck and CheckCatiaProperties both rely on that.
HRESULT QKTCacheModeUtil::CheckPsnTreeCatiaAttributes(CATListValCATUnicodeString* pRefCatiaAttrNames,
                                                      CATListValCATUnicodeString* pCurrentPsnNodeRefCatiaAttrValues,
                                                      CATListValCATUnicodeString* pQktNodeRefCatiaAttrValues,
                                                      CATListValCATBaseUnknown_var* pRefCatiaAttrPsnNodes) {
  QKTDebugUtil debug("QKTCacheModeUtil::CheckPsnTreeCatiaAttributes", 0);
  QKT_ASSERT(pRefCatiaAttrNames != NULL);
  QKT_ASSERT(pCurrentPsnNodeRefCatiaAttrValues != NULL);
  QKT_ASSERT(pQktNodeRefCatiaAttrValues != NULL);
  QKT_ASSERT(pRefCatiaAttrPsnNodes != NULL);
  // This return comes before the lists are emptied, so with the cache off they keep whatever the
  // caller passed in. The callers here hand over fresh lists and read an empty one as nothing to
  // show.
  if (!QKTCacheModeIsOn()) QKT_RETURN_OK;
  QKT_TRACE("QKTCacheModeUtil::CheckPsnTreeCatiaAttributes -> cache mode on");
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  CATListPtrCATFrmWindow Windows;
  // Without a current layout the window list stays empty, the loop does not run and the result is
  // success with empty lists.
  if (pLayout) Windows = pLayout->GetWindowList();
  pRefCatiaAttrNames->RemoveAll();
  pCurrentPsnNodeRefCatiaAttrValues->RemoveAll();
  pQktNodeRefCatiaAttrValues->RemoveAll();
  pRefCatiaAttrPsnNodes->RemoveAll();
  // A document shown in several windows is examined once: its differences are the same.
  std::unordered_set<CATDocument*> Visited;
  for (int i = 1; i <= Windows.Size(); ++i) {
    CATFrmWindow* pFrmWindow = Windows[i];
    if (pFrmWindow == NULL) {
      QKT_TRACE("QKTCacheModeUtil::CheckPsnTreeCatiaAttributes -> pFrmWindow == NULL !");
      continue;
    }
    CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
    if (pFrmEditor == NULL) {
      QKT_TRACE("QKTCacheModeUtil::CheckPsnTreeCatiaAttributes -> pFrmEditor == NULL !");
      continue;
    }
    CATDocument* pDocument = pFrmEditor->GetDocument();
    if (pDocument == NULL) continue;
    const CATUnicodeString usDocType = pDocument->GetType();
    if (usDocType != "CATProduct" && usDocType != "CATPart") continue;
    if (!Visited.insert(pDocument).second) continue;
    CATIProduct_var spIProductOnRoot;
    // A document without a root product is skipped and its error cleared, so that the other
    // windows are still examined and no stale error outlives a successful return.
    if (FAILED(QKTDocUtil::GetDocumentRootProduct(*pDocument, &spIProductOnRoot)) || spIProductOnRoot == NULL_var) {
      CATError::CATCleanLastError();
      QKT_TRACE("QKTCacheModeUtil::CheckPsnTreeCatiaAttributes -> QKTDocUtil::GetDocumentRootProduct !");
      continue;
    }
    // A failure arriving here concerns the root itself, because the recursion absorbs those of the
    // nodes below it.
    QKT_CHECK_HR(SetPdmInfoIfNecessary(&spIProductOnRoot, pRefCatiaAttrNames, pCurrentPsnNodeRefCatiaAttrValues,
                                       pQktNodeRefCatiaAttrValues, pRefCatiaAttrPsnNodes),
                 "SetPdmInfoIfNecessary");
  }
  QKT_RETURN_OK;
}

// Works depth first: the differences of this node are appended, then the function calls itself for
// each direct child with the same lists. It never empties them, since they already hold the
// results of earlier nodes and documents.
HRESULT QKTCacheModeUtil::SetPdmInfoIfNecessary(CATIProduct_var* pspIProductOnPsnNode,
                                                CATListValCATUnicodeString* pRefCatiaAttrNames,
                                                CATListValCATUnicodeString* pCurrentPsnNodeRefCatiaAttrValues,
                                                CATListValCATUnicodeString* pQktNodeRefCatiaAttrValues,
                                                CATListValCATBaseUnknown_var* pRefCatiaAttrPsnNodes) {
  QKTDebugUtil debug("QKTCacheModeUtil::SetPdmInfoIfNecessary", 0);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  QKT_ASSERT(pRefCatiaAttrNames != NULL);
  QKT_ASSERT(pCurrentPsnNodeRefCatiaAttrValues != NULL);
  QKT_ASSERT(pQktNodeRefCatiaAttrValues != NULL);
  QKT_ASSERT(pRefCatiaAttrPsnNodes != NULL);
  CATIProduct_var spIProductOnPsnNode(*pspIProductOnPsnNode);
  QKTILinkToQkt_var spILinkToQktOnPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);
  unsigned char bExists = 0;
  // The part structure mode decides which PDM counterpart the node must have: its product
  // structure node, or else the node of its CATIA file. A node lacking that one ends the descent,
  // even if PDM nodes exist further down.
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    QKT_CHECK_HR(spILinkToQktOnPsnNode->ProdStrucPdmNodeExists(&bExists, NULL, NULL),
                 "spILinkToQktOnPsnNode->ProdStrucPdmNodeExists");
  } else {
    QKT_CHECK_HR(spILinkToQktOnPsnNode->CatiaFilePdmNodeExists(&bExists, NULL),
                 "spILinkToQktOnPsnNode->CatiaFilePdmNodeExists");
  }
  if (!bExists) QKT_RETURN_OK;  // neither it nor its children
  // The results of this node are gathered apart and join the caller's lists after the size checks,
  // so a mismatch cannot leave the shared lists with unequal lengths.
  CATListValCATUnicodeString RefCatiaAttrNames, CurrentPsnNodeRefCatiaAttrValues, QktNodeRefCatiaAttrValues;
  CATListValCATBaseUnknown_var RefCatiaAttrPsnNodes;
  QKT_CHECK_HR(QKTSyncUtil::SetRefCatiaPropsFromPdm(QKTIRepNode_var(), &spIProductOnPsnNode, &RefCatiaAttrNames,
                                                    &CurrentPsnNodeRefCatiaAttrValues, &QktNodeRefCatiaAttrValues,
                                                    &RefCatiaAttrPsnNodes, 1),
               "QKTSyncUtil::SetRefCatiaPropsFromPdm");
  // The number of current values decides. Names returned without values add nothing and are not
  // held to the size checks.
  if (CurrentPsnNodeRefCatiaAttrValues.Size() > 0) {
    QKT_ASSERT(RefCatiaAttrNames.Size() == CurrentPsnNodeRefCatiaAttrValues.Size());
    QKT_ASSERT(CurrentPsnNodeRefCatiaAttrValues.Size() == QktNodeRefCatiaAttrValues.Size());
    for (int i = 1; i <= CurrentPsnNodeRefCatiaAttrValues.Size(); ++i) {
      pRefCatiaAttrNames->Append(RefCatiaAttrNames[i]);
      pCurrentPsnNodeRefCatiaAttrValues->Append(CurrentPsnNodeRefCatiaAttrValues[i]);
      pQktNodeRefCatiaAttrValues->Append(QktNodeRefCatiaAttrValues[i]);
      // The product list may be shorter than the others and is filled up with null handles. With
      // three differences and two products, the third entry gets a null handle, and index i still
      // means the same difference in all four lists.
      pRefCatiaAttrPsnNodes->Append(i <= RefCatiaAttrPsnNodes.Size() ? RefCatiaAttrPsnNodes[i] : CATBaseUnknown_var());
    }
  }
  QKTIPsnNode_var spIPsnNodeOnPsnNode(spIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnPsnNode);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIPsnNodeOnPsnNode->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0),
               "spIPsnNodeOnPsnNode->GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    CATIProduct_var spIProductOnChild(Children[i]);
    // A child that is no product counts as a failure of this node, not of the child, so it is not
    // absorbed by the handling below.
    QKT_CHECK_VAR(spIProductOnChild);
    const HRESULT hr = SetPdmInfoIfNecessary(&spIProductOnChild, pRefCatiaAttrNames, pCurrentPsnNodeRefCatiaAttrValues,
                                             pQktNodeRefCatiaAttrValues, pRefCatiaAttrPsnNodes);
    // What the child appended before it failed stays in the lists.
    if (FAILED(hr)) {
      CATError::CATCleanLastError();  // the siblings are examined all the same
      if (QKTDebugUtil::GetDebugStatus()) {
        CATUnicodeString usPosition, usInstanceName;
        usPosition.BuildFromNum(i);
        (void)spIProductOnChild->GetPrdInstanceName(usInstanceName);  // the trace only
        // The part number in this text is the parent's and the instance name is the child's; the
        // position counts from 1.
        QKTDebugUtil::OutputString("QKTCacheModeUtil::SetPdmInfoIfNecessary -> SetPdmInfoIfNecessary on child [" +
                                   usPosition + "], [" + spIProductOnPsnNode->GetPartNumber() + "]/[" + usInstanceName +
                                   "] !");
      }
    }
  }
  QKT_RETURN_OK;
}

// A best-effort check that returns S_OK whatever happens. If the tree check fails, the differences
// found until then are still shown, and a dialog that cannot be opened is merely traced.
HRESULT QKTCacheModeUtil::CheckCatiaProperties() {
  QKTDebugUtil debug("QKTCacheModeUtil::CheckCatiaProperties", 0);
  CATListValCATUnicodeString Names, CatiaValues, PdmValues;
  CATListValCATBaseUnknown_var Products;
  if (FAILED(CheckPsnTreeCatiaAttributes(&Names, &CatiaValues, &PdmValues, &Products))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTCacheModeUtil::CheckCatiaProperties ---> CheckPsnTreeCatiaAttributes failed");
  }
  if (Names.Size() > 0) QKT_CHECK_HR_TRACE(QKTCacheModeShowDialog(Names, CatiaValues, PdmValues, Products, NULL), "ShowDialog");
  // Clears what a failed dialog may have left, so that S_OK is not returned with an error still
  // pending.
  CATError::CATCleanLastError();
  return S_OK;
}

// Takes the differences from QKTSyncUtil instead of walking the windows, and does not ask for the
// cache mode itself. Unlike CheckCatiaProperties, it passes failures on to its caller.
HRESULT QKTCacheModeUtil::CheckCatiaPropertiesAfterSync() {
  QKTDebugUtil debug("QKTCacheModeUtil::CheckCatiaPropertiesAfterSync", 0);
  CATListValCATUnicodeString Names, CatiaValues, PdmValues;
  CATListValCATBaseUnknown_var Products;
  QKT_CHECK_HR(QKTSyncUtil::GetRefCatiaAttrInformation(&Names, &CatiaValues, &PdmValues, &Products, 1),
               "QKTSyncUtil::GetRefCatiaAttrInformation");
  if (Names.Size() > 0)
    QKT_CHECK_HR(QKTCacheModeShowDialog(Names, CatiaValues, PdmValues, Products, NULL), "QKTCacheModeShowDialog");
  QKT_RETURN_OK;
}

// Runs before the Execute of a command, as the hook registered above. obDiverted becomes 1 once
// the dialog has been opened with the command; a failed check alone does not divert it.
HRESULT QKTCacheModeUtil::PreExecuteCheck(QKTCmd* iCmd, unsigned char* obDiverted) {
  QKTDebugUtil debug("QKTCacheModeUtil::PreExecuteCheck", 0);
  QKT_ASSERT(obDiverted != NULL);
  *obDiverted = 0;
  CATListValCATUnicodeString Names, CatiaValues, PdmValues;
  CATListValCATBaseUnknown_var Products;
  // A check that stops half way still hands over what it found.
  const HRESULT hrCheck = CheckPsnTreeCatiaAttributes(&Names, &CatiaValues, &PdmValues, &Products);
  if (FAILED(hrCheck)) QKT_CHECK_HR_TRACE(hrCheck, "CheckPsnTreeCatiaAttributes");
  CATError::CATCleanLastError();
  // Reached with no names when the cache is off, when nothing differs, or when the check failed
  // before finding anything. In each case obDiverted stays 0.
  if (Names.Size() == 0) QKT_RETURN_OK;
  // The flag is set after this call, so a dialog that fails to open is reported as a failure with
  // obDiverted still 0.
  QKT_CHECK_HR(QKTCacheModeShowDialog(Names, CatiaValues, PdmValues, Products, iCmd), "QKTCacheModeShowDialog");
  *obDiverted = 1;
  QKT_RETURN_OK;
}
