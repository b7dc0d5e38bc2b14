// The duplicate command: a CATIA part, product or drawing loaded from the PDM gets a new
// identity and goes through an update run that makes it a new PDM item; the source is recorded
// for the run (and deleted after it when asked).
//
// A part's or product's copy takes the first free name "<name>-DUPLICATE.<type>",
// "<name>-DUPLICATE-2.<type>", ...: one that neither the exchange map nor the PDM holds (the PDM
// holds file names unique), so that a model can be duplicated again; its part number takes the
// same ending. A drawing's copy is always "<name>-DUPLICATE.CATDrawing": a duplicate of the
// drawing that stopped is found by that name and completed.
//
// Every check runs before anything changes. The changes (the new part number, the product's
// own file "<name>-DUPLICATE....<type>" beside the source's, which the instances of the product then
// use, the drawing's copy of that name, which its window then shows, the father's dirty mark, the
// source record, the drawing's post-update flag) are made just before the run starts and handed
// to the run as its take-backs: a run that cannot start or ends without a successful update takes
// them back, so that no stray "-DUPLICATE" document and no stale record stay behind to take later
// edits or drive a later deletion of the source. The source's file is never written while the
// duplicate lives: it still belongs to the source's PDM item.
#include <algorithm>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "CATLib.h"

#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATIDOMDocument.h"
#include "CATIPersistent.h"
#include "CATIProduct.h"
#include "CATMsgCatalog.h"
#include "QKTActionCmds.h"
#include "QKTBaseConstants.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTICommunicationServices.h"
#include "QKTILinkToQkt.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPromptUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTStringUtil.h"
#include "QKTUpdateRun.h"
#include "QKTUpdateUtil.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTWarning.h"

namespace {

const char* const kDuplicateSuffix = "-DUPLICATE";

// Shows a user message in one box and releases it.
HRESULT ShowDuplicateMessage(CATError* ipError) {
  QKT_ASSERT(ipError != NULL);
  const HRESULT hr = QKTPromptUtil::PromptQktMessage(ipError);
  ipError->Release();
  QKT_CHECK_HR(hr, "QKTPromptUtil::PromptQktMessage");
  QKT_RETURN_OK;
}

// The items the PDM made for a duplicate whose update stopped and that it did not delete when
// the run was taken back: the source's part number, the duplicate's part number, the items.
struct KeptDuplicate {
  CATUnicodeString usSource, usNumber;
  CATListValCATBaseUnknown_var Made;
};
std::vector<KeptDuplicate>& KeptDuplicates() {
  // Never destroyed: the items must not be released at the process's exit, after the PDM graph
  // that holds them is gone. A reset of the process state forgets them.
  static std::vector<KeptDuplicate>* const kept = new std::vector<KeptDuplicate>;
  return *kept;
}
void ForgetKeptDuplicates() { KeptDuplicates().clear(); }
const QKTProcessStateRegistration s_KeptDuplicatesRegistration(&ForgetKeptDuplicates);

bool DeleteMadeItemsFromPdm(const CATListValCATBaseUnknown_var& iNodes);

// Asks the PDM again to delete what it kept of earlier duplicates; each one it deletes now is
// told in the information list. False when it still keeps items of a duplicate of iusSource:
// a new duplicate of that source would then be a second one in the PDM.
bool DeleteKeptDuplicates(const CATUnicodeString& iusSource, CATUnicodeString* opusKeptNumber) {
  bool bSourceFree = true;
  std::vector<KeptDuplicate>& kept = KeptDuplicates();
  for (auto it = kept.begin(); it != kept.end();) {
    if (!DeleteMadeItemsFromPdm(it->Made)) {
      if (it->usSource == iusSource && bSourceFree) {
        bSourceFree = false;
        *opusKeptNumber = it->usNumber;
      }
      ++it;
      continue;
    }
    QKTWarning* pTold = new QKTWarning("QKTDuplicateCmd.KeptDuplicateDeleted_1721", "QKTUserMessages");
    pTold->SetNLSParameters(std::vector<CATUnicodeString>{it->usNumber, it->usSource});
    QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pTold),
                       "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    it = kept.erase(it);
  }
  return bSourceFree;
}

// Takes the source record back to empty.
void ForgetDuplicateSource() {
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(QKTIPdmNode_var(), QKTIPdmNode_var(), 0),
                     "QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate");
}

// Asks the PDM to delete the items it made for a duplicate whose update stopped, so that a retry
// makes them once and not a second time; the PDM's answer takes them out of the graph and the
// PDM windows. True when it took every one of them out; a PDM that refuses (the user may not
// delete them) or cannot be reached keeps them, and the caller says so.
bool DeleteMadeItemsFromPdm(const CATListValCATBaseUnknown_var& iNodes) {
  CATListValCATUnicodeString Keys;
  for (int i = 1; i <= iNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!!spIPdmNode) Keys.Append(spIPdmNode->GetPdmKey());
  }
  QKTICommunicationServices_var spICommunicationServices;
  CATIDOMDocument_var spResponse;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  HRESULT hr = QKTCommUtil::GetCommComponent(&spICommunicationServices);
  if (SUCCEEDED(hr) && !spICommunicationServices) hr = E_FAIL;
  // Through the change gate, as every delete: items changed in the PDM since are kept.
  bool bSent = false;
  if (SUCCEEDED(hr))
    hr = QKTChangeGate::Send(
        QKTChangeGate::Delete, iNodes, [&]() { return spICommunicationServices->Delete(iNodes, &spResponse); }, &bSent);
  if (SUCCEEDED(hr) && !bSent) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont);
  if (SUCCEEDED(hr) && !spIPdmNodeCont) hr = E_FAIL;
  if (SUCCEEDED(hr)) hr = spIPdmNodeCont->UpdatePdmGraph(spResponse, NULL, NULL);
  bool bGone = SUCCEEDED(hr) && Keys.Size() > 0;
  for (int i = 1; bGone && i <= Keys.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = 1;
    if (FAILED(spIPdmNodeCont->GetPdmNodeByKey(Keys[i], &spIPdmNode, &bFound)) || bFound) bGone = false;
  }
  if (SUCCEEDED(hr)) {
    QKT_CHECK_HR_TRACE(spIPdmNodeCont->UpdateAllRepNodeContainers(1), "spIPdmNodeCont->UpdateAllRepNodeContainers");
    QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::UpdateAllQktWindows(1, 0, ""), "QKTUserInterfaceUtil::UpdateAllQktWindows");
  } else {
    QKT_TRACE("QKTDuplicateCmd -> the PDM did not delete the duplicate's items");
  }
  CATError::CATCleanLastError();  // the caller tells the user what the PDM keeps
  return bGone;
}

// An instance of the duplicated reference, with the reference that holds it.
struct DuplicateInstance {
  CATIProduct_var spFather, spInstance;
  CATBoolean bFatherWasDirty = FALSE;
};

// The instances of a reference in the structures of the session: the one that holds the product
// and those of the product windows; each reference is walked once from the tops.
HRESULT CollectInstancesOf(const CATIProduct_var& ispIProduct, const CATIProduct_var& ispIReference,
                           std::vector<DuplicateInstance>* pInstances) {
  QKT_ASSERT(pInstances != NULL);
  CATIProduct_var spTop = ispIProduct;
  for (CATIProduct_var spFather = spTop->GetFatherProduct(); !!spFather; spFather = spFather->GetFatherProduct())
    spTop = spFather;
  std::vector<CATIProduct_var> Pending{spTop->GetReferenceProduct()};
  CATListPtrCATFrmWindow Windows;
  QKT_CHECK_HR(QKTUserInterfaceUtil::GetCurrentWindowList(&Windows, "CATProduct"),
               "QKTUserInterfaceUtil::GetCurrentWindowList");
  for (int i = 1; i <= Windows.Size(); ++i) {
    CATIProduct_var spRoot;
    if (Windows[i] && SUCCEEDED(QKTDocUtil::GetRootProductFromEditor(Windows[i]->GetEditor(), &spRoot)) && !!spRoot)
      Pending.push_back(spRoot);
    CATError::CATCleanLastError();  // a window without a product has no instances
  }
  std::set<CATBaseUnknown*> Visited;
  while (!Pending.empty()) {
    CATIProduct_var spReference = Pending.back();
    Pending.pop_back();
    if (!spReference || !Visited.insert(CATBaseUnknown_var(spReference).operator->()).second) continue;
    CATDocument* pDocument = NULL;
    if (FAILED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spReference, &pDocument, 1, 0))) CATError::CATCleanLastError();
    std::unique_ptr<CATListValCATBaseUnknown_var> Children(spReference->GetChildren());
    for (int i = 1; Children && i <= Children->Size(); ++i) {
      CATIProduct_var spChild((*Children)[i]);
      if (!spChild) continue;
      CATIProduct_var spChildReference = spChild->GetReferenceProduct();
      if (!spChildReference) continue;  // not loaded
      if (CATBaseUnknown_var(spChildReference) == CATBaseUnknown_var(ispIReference))
        pInstances->push_back({spReference, spChild, pDocument ? pDocument->IsDirty() : FALSE});
      else
        Pending.push_back(spChildReference);
    }
  }
  QKT_RETURN_OK;
}

// The duplicate gives the reference itself a new number and a file of its own, so every
// instance of it becomes the duplicate, not only the one picked. When there are others, the
// question names them all (by the reference that holds them and the product windows that show
// it) before anything changes or is sent; true to go on (Yes, or no other instance).
bool EveryInstanceAgreed(const CATIProduct_var& ispIPicked, const CATIProduct_var& ispIReference,
                         const std::vector<DuplicateInstance>& iInstances) {
  const CATBaseUnknown_var spPicked(ispIPicked);
  bool bOthers = false;
  for (const DuplicateInstance& Instance : iInstances)
    if (!(CATBaseUnknown_var(Instance.spInstance) == spPicked)) bOthers = true;
  if (!bOthers) return true;
  // The references each product window shows, to name the windows of each holder.
  std::vector<std::pair<CATUnicodeString, std::set<CATBaseUnknown*>>> Shown;
  CATListPtrCATFrmWindow Windows;
  if (FAILED(QKTUserInterfaceUtil::GetCurrentWindowList(&Windows, "CATProduct"))) Windows.RemoveAll();
  for (int w = 1; w <= Windows.Size(); ++w) {
    CATIProduct_var spRoot;
    if (!Windows[w] || FAILED(QKTDocUtil::GetRootProductFromEditor(Windows[w]->GetEditor(), &spRoot)) || !spRoot)
      continue;
    std::set<CATBaseUnknown*> References;
    std::vector<CATIProduct_var> Pending{spRoot->GetReferenceProduct()};
    while (!Pending.empty()) {
      CATIProduct_var spReference = Pending.back();
      Pending.pop_back();
      if (!spReference || !References.insert(CATBaseUnknown_var(spReference).operator->()).second) continue;
      std::unique_ptr<CATListValCATBaseUnknown_var> Children(spReference->GetChildren());
      for (int i = 1; Children && i <= Children->Size(); ++i) {
        CATIProduct_var spChild((*Children)[i]);
        if (!!spChild) Pending.push_back(spChild->GetReferenceProduct());
      }
    }
    Shown.emplace_back(Windows[w]->GetBaseName(), std::move(References));
  }
  CATError::CATCleanLastError();  // a window without a product shows no instance
  // One group per holder, in the order met: "P-301.1, P-301.2 of "A-200" (window ...)".
  std::vector<std::pair<CATBaseUnknown*, CATUnicodeString>> Groups;
  for (const DuplicateInstance& Instance : iInstances) {
    CATUnicodeString usName;
    if (FAILED(CATIProduct_var(Instance.spInstance)->GetPrdInstanceName(usName))) usName = "?";
    CATBaseUnknown* pFather = CATBaseUnknown_var(Instance.spFather).operator->();
    auto group = std::find_if(Groups.begin(), Groups.end(), [&](const auto& g) { return g.first == pFather; });
    if (group == Groups.end()) {
      Groups.emplace_back(pFather, usName);
    } else {
      group->second += ", " + usName;
    }
  }
  CATUnicodeString usInstances;
  for (const auto& [pFather, usNames] : Groups) {
    CATUnicodeString usWindows;
    for (const auto& [usWindow, References] : Shown)
      if (References.count(pFather)) usWindows += (usWindows == "" ? "\"" : ", \"") + usWindow + "\"";
    const DuplicateInstance* pHeld = nullptr;
    for (const DuplicateInstance& Instance : iInstances)
      if (CATBaseUnknown_var(Instance.spFather).operator->() == pFather) pHeld = &Instance;
    CATUnicodeString usGroup = usNames + " of \"" + CATIProduct_var(pHeld->spFather)->GetPartNumber() + "\"";
    if (usWindows != "") usGroup += " (shown in " + usWindows + ")";
    usInstances += (usInstances == "" ? "" : "; ") + usGroup;
  }
  CATError::CATCleanLastError();
  CATUnicodeString usParams[2] = {ispIReference->GetPartNumber(), usInstances};
  const CATUnicodeString usMessage = CATMsgCatalog::BuildMessage(
      "QKTUserMessages", "QKTDuplicateCmd.EveryInstanceBecomesTheDuplicate_2401", usParams, 2, "");
  return QKTPromptUtil::ConfirmBoxYesNo("", usMessage, "") ? true : false;
}

// The failure of a duplicate whose copy could not be saved in the exchange map: the information
// list names the file and the reason, this that nothing was duplicated.
HRESULT DuplicateNotSaved(const CATUnicodeString& iusSource, const CATUnicodeString& iusCopy, int iLine) {
  CATError::CATCleanLastError();  // the save's failure without a message of its own
  QKTError* pNotSaved = new (std::nothrow) QKTError("QKTDuplicateCmd.DuplicateNotSaved_1790", "QKTUserMessages");
  if (!pNotSaved) return QKTReturnAssertionFailed("pNotSaved != NULL", iLine, __FILE__);
  pNotSaved->SetNLSParameters(std::vector<CATUnicodeString>{iusSource, iusCopy});
  return CATError::GetReturn(2, pNotSaved, NULL, __FILE__, iLine);
}

// The ending of a model's duplicate names: "-DUPLICATE", else "-DUPLICATE-2", "-DUPLICATE-3" ...,
// the first whose copy "<stem><ending>.<type>" is free: no file of the exchange map, and no file
// the PDM holds in the class of the source's file. A PDM that cannot tell fails the duplicate
// with its reason; so does a name no ending frees.
HRESULT FreeDuplicateEnding(const CATUnicodeString& iusStem, const CATUnicodeString& iusType,
                            const CATUnicodeString& iusFileClass, CATUnicodeString* opusEnding) {
  QKTDebugUtil debug("QKTDuplicateCmd::FreeDuplicateEnding", 0);
  const int kMostEndings = 1000;
  for (int n = 1; n <= kMostEndings; ++n) {
    const CATUnicodeString usEnding = n == 1 ? CATUnicodeString(kDuplicateSuffix)
                                             : CATUnicodeString(kDuplicateSuffix) + "-" + QKTStringUtil::IntText(n);
    const CATUnicodeString usName = iusStem + usEnding + "." + iusType;
    unsigned char bInExMap = 0;
    QKT_CHECK_HR(QKTFileUtil::FileExistsInExMap(usName, &bInExMap), "QKTFileUtil::FileExistsInExMap");
    if (bInExMap) continue;
    int Count = 0;
    bool bAsked = false;
    QKT_CHECK_HR(QKTUpdateUtil::CountPdmFilesNamed(iusFileClass, usName, &Count, &bAsked),
                 "QKTUpdateUtil::CountPdmFilesNamed");
    if (Count > 0) continue;
    *opusEnding = usEnding;
    QKT_RETURN_OK;
  }
  QKTError* pNoName = new (std::nothrow) QKTError("QKTDuplicateCmd.NoFreeDuplicateName_1940", "QKTUserMessages");
  if (pNoName)
    pNoName->SetNLSParameters(std::vector<CATUnicodeString>{iusStem + "." + iusType, QKTStringUtil::IntText(kMostEndings)});
  QKT_RETURN_ERROR(pNoName);
}

// Whether a failed save of the copy has no message a user can read: the information list tells
// what happened.
bool SaveFailureToldInList(HRESULT iHr) {
  const CATError* pError = CATError::CATGetLastError(iHr);
  return pError == NULL || QKTUserInterfaceUtil::IsInternalError(pError);
}

}  // namespace

extern "C" CATBaseUnknown* fctCreateQKTDuplicateCmd(void* ipArgument) {
  return new (std::nothrow) QKTDuplicateCmd(static_cast<const unsigned char*>(ipArgument));
}

// The information list is emptied as for other commands: what the duplicate's update lists (its
// outcome) must not stand beside what an earlier command left there.
QKTDuplicateCmd::QKTDuplicateCmd(const unsigned char* ipbDelete) : QKTCmd("QKTDuplicateCmd", 0, 1), m_bDelete(0) {
  RequestStatusChange(CATCommandMsgRequestExclusiveMode, NULL);
  if (ipbDelete)
    m_bDelete = *ipbDelete ? 1 : 0;
  else
    QKT_TRACE("QKTDuplicateCmd::QKTDuplicateCmd -> pArgument == NULL !");
}

QKTDuplicateCmd::~QKTDuplicateCmd() {}

HRESULT QKTDuplicateCmd::EndCommand() {
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

HRESULT QKTDuplicateCmd::Execute() {
  QKTDebugUtil debug("QKTDuplicateCmd::Execute", 0);
  CATIProduct_var spIProduct;
  if (SUCCEEDED(QKTUserInterfaceUtil::GetSelectedPsnNode(&spIProduct)) && !!spIProduct)
    return DuplicateProduct(spIProduct);
  CATError::CATCleanLastError();

  CATFrmWindow* pFrmWindow = NULL;
  QKT_CHECK_HR(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
  QKT_ASSERT(pFrmWindow != NULL);
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  spIProduct = NULL_var;
  // A window without a root product (a drawing) is not a failure here.
  if (SUCCEEDED(QKTDocUtil::GetRootProductFromEditor(pFrmEditor, &spIProduct)) && !!spIProduct)
    return DuplicateProduct(spIProduct);
  CATError::CATCleanLastError();

  CATDocument* pDocument = pFrmEditor->GetDocument();
  QKT_ASSERT(pDocument != NULL);
  // The document's type: the one of its storage (the host gives every document one late type).
  CATUnicodeString usFileName, usType;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(pDocument, &usFileName, &usType), "QKTFileUtil::GetFileName");
  if (usType == "CATDrawing") return DuplicateDrawing(pDocument);
  QKT_TRACE("QKTDuplicateCmd::Execute -> object for type '" + usType + "' not supported");
  QKT_CHECK_HR(ShowDuplicateMessage(QKTMessageUtil::IgnoredInvalidNodeWarning(usFileName, usType)), "ShowDuplicateMessage");
  return EndCommand();
}

HRESULT QKTDuplicateCmd::DuplicateProduct(const CATIProduct_var& ispIProduct) {
  QKTDebugUtil debug("QKTDuplicateCmd::DuplicateProduct", 0);
  // ---- Checks: nothing changes before all of them have passed ----
  QKTILinkToQkt_var spILinkToQktOnSelectedNode(ispIProduct);
  QKT_CHECK_VAR(spILinkToQktOnSelectedNode);
  unsigned char bExist = 0;
  QKTIPdmObjNode_var spIPdmObjNodeOnPart, spIPdmObjNodeOnFile;
  QKT_CHECK_HR(spILinkToQktOnSelectedNode->CorrespondingPdmNodesExist(&bExist, NULL, &spIPdmObjNodeOnPart,
                                                                      &spIPdmObjNodeOnFile),
               "spILinkToQktOnSelectedNode->CorrespondingPdmNodesExist");
  if (!bExist) {
    QKT_CHECK_HR(ShowDuplicateMessage(QKTMessageUtil::NoDuplicateNotLoadedFromPdmInformation(ispIProduct)),
                 "ShowDuplicateMessage");
    return EndCommand();
  }
  if (!spIPdmObjNodeOnFile) {
    QKT_CHECK_HR(ShowDuplicateMessage(QKTMessageUtil::NoDuplicateFileNotExistingInPdmInformation(ispIProduct)),
                 "ShowDuplicateMessage");
    return EndCommand();
  }
  CATIProduct_var spIProductOnReference;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetReferencePsnNode(ispIProduct, &spIProductOnReference, 1, 0),
               "QKTPsnTreeUtil::GetReferencePsnNode");
  QKTIPsnNode_var spIPsnNodeOnProduct(spIProductOnReference);
  QKT_CHECK_VAR(spIPsnNodeOnProduct);
  unsigned char bDirty = 0;
  QKT_CHECK_HR(spIPsnNodeOnProduct->DocumentIsDirty(&bDirty, NULL), "spIPsnNodeOnProduct->DocumentIsDirty");
  if (bDirty) {
    QKT_CHECK_HR(ShowDuplicateMessage(QKTMessageUtil::NoDuplicateFileIsDirtyInformation(ispIProduct)),
                 "ShowDuplicateMessage");
    return EndCommand();
  }
  QKTIPsnNode_var spIPsnNodeOnReference(spIProductOnReference);
  QKT_CHECK_VAR(spIPsnNodeOnReference);
  CATUnicodeString usPsnNodeType;
  QKT_CHECK_HR(spIPsnNodeOnReference->GetPsnNodeType(&usPsnNodeType, NULL), "spIPsnNodeOnReference->GetPsnNodeType");
  QKT_ASSERT((usPsnNodeType == usCATPART) || (usPsnNodeType == usCATPRODUCT));
  // The father's reference document and whether it was dirty, to take the mark back.
  const CATIProduct_var spIProductOnFather = ispIProduct->GetFatherProduct();
  CATDocument* pFatherDocument = NULL;
  if (!!spIProductOnFather)
    QKT_CHECK_HR(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnFather, &pFatherDocument, 1, 0),
                 "QKTPsnTreeUtil::GetDocumentPtrFromPsnNode");
  const CATBoolean bFatherWasDirty = pFatherDocument ? pFatherDocument->IsDirty() : FALSE;

  // The reference's document and the file the duplicate gets: the source's file stays the
  // source's (it still belongs to the source's PDM item), the duplicate is saved beside it.
  CATDocument* pReferenceDocument = NULL;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnReference, &pReferenceDocument, 1, 0),
               "QKTPsnTreeUtil::GetDocumentPtrFromPsnNode");
  QKT_ASSERT(pReferenceDocument != NULL);
  CATUnicodeString usOldFileName, usDocType, usOldStem;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(pReferenceDocument, &usOldFileName, &usDocType), "QKTFileUtil::GetFileName");
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usOldFileName, &usOldStem),
               "QKTFileUtil::GetFileNameWithoutExtension");
  // The source file's time: the exchange map's record compares it to tell a changed file.
  const CATLONG64 OldModificationTime = QKTUpdateUtil::FileModificationTime(pReferenceDocument->StorageName());
  // The instances of the reference in the structure: they use the duplicate's file from now on.
  std::vector<DuplicateInstance> Instances;
  QKT_CHECK_HR(CollectInstancesOf(ispIProduct, spIProductOnReference, &Instances), "CollectInstancesOf");
  // Every instance that will become the duplicate is named, and the user may stop here.
  if (!EveryInstanceAgreed(ispIProduct, spIProductOnReference, Instances)) return EndCommand();
  // What the PDM kept of an earlier duplicate of this source goes first: a retry makes the
  // duplicate once.
  CATUnicodeString usKeptNumber;
  if (!DeleteKeptDuplicates(spIProductOnReference->GetPartNumber(), &usKeptNumber)) {
    QKTError* pKept = new QKTError("QKTDuplicateCmd.KeptDuplicateStays_1722", "QKTUserMessages");
    pKept->SetNLSParameters(std::vector<CATUnicodeString>{usKeptNumber, spIProductOnReference->GetPartNumber()});
    QKT_CHECK_HR(ShowDuplicateMessage(pKept), "ShowDuplicateMessage");
    return EndCommand();
  }
  // The copy's name, once what the PDM kept of an earlier duplicate is gone: a retry takes the
  // name that one had.
  CATUnicodeString usFileClass, usEnding;
  QKT_CHECK_HR(spIPdmObjNodeOnFile->GetClassName(&usFileClass), "spIPdmObjNodeOnFile->GetClassName");
  QKT_CHECK_HR(FreeDuplicateEnding(usOldStem, usDocType, usFileClass, &usEnding), "FreeDuplicateEnding");
  const CATUnicodeString usNewFileName = usOldStem + usEnding + "." + usDocType;

  // ---- Changes, taken back by the run when it ends without a successful update ----
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKT_ASSERT(spRun != nullptr);
  const CATUnicodeString usOldPartNumber = spIProductOnReference->GetPartNumber();
  auto spSaved = std::make_shared<CATUnicodeString>();  // the duplicate's file, once it is written
  spRun->AddTakeBack([spIProductOnReference, usOldPartNumber, usOldFileName, OldModificationTime, spSaved, Instances,
                      spIProductOnFather, bFatherWasDirty, spIPdmObjNodeOnPart, spIPdmObjNodeOnFile]() {
    CATIProduct_var spReference(spIProductOnReference);
    // The session index forgets the PDM items the update made for the duplicate (found by the
    // number the product carries now); the source's items stay linked.
    const CATUnicodeString usDuplicateNumber = spReference->GetPartNumber();
    QKTIPdmNode_var spMadePart, spMadeFile;
    if (FAILED(g_QKTLoadManager.GetPdmPartForPartNumber(usDuplicateNumber, &spMadePart))) spMadePart = NULL_var;
    if (FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(usDuplicateNumber, &spMadeFile))) spMadeFile = NULL_var;
    CATError::CATCleanLastError();
    const bool bPartMade =
        !!spMadePart && !(CATBaseUnknown_var(spMadePart) == CATBaseUnknown_var(spIPdmObjNodeOnPart));
    const bool bFileMade =
        !!spMadeFile && !(CATBaseUnknown_var(spMadeFile) == CATBaseUnknown_var(spIPdmObjNodeOnFile));
    if (bPartMade)
      QKT_CHECK_HR_TRACE(g_QKTLoadManager.RemovePdmNodeData(spMadePart), "QKTLoadManager::RemovePdmNodeData");
    if (bFileMade)
      QKT_CHECK_HR_TRACE(g_QKTLoadManager.RemovePdmNodeData(spMadeFile), "QKTLoadManager::RemovePdmNodeData");
    if (bPartMade) {
      // What the PDM made before the update stopped goes again, so that a retry does not make
      // the duplicate twice; what the PDM keeps, the user learns of.
      CATListValCATBaseUnknown_var Made;
      Made.Append(CATBaseUnknown_var(spMadePart));
      if (bFileMade) Made.Append(CATBaseUnknown_var(spMadeFile));
      const bool bDeleted = DeleteMadeItemsFromPdm(Made);
      // Kept items are asked for again before the next duplicate of this session.
      if (!bDeleted) KeptDuplicates().push_back(KeptDuplicate{usOldPartNumber, usDuplicateNumber, Made});
      QKTWarning* pTold = new QKTWarning(bDeleted ? "QKTDuplicateCmd.DuplicateDeletedInPdm_1690"
                                                  : "QKTDuplicateCmd.DuplicateKeptInPdm_1631",
                                         "QKTUserMessages");
      pTold->SetNLSParameters(std::vector<CATUnicodeString>{usDuplicateNumber, usOldPartNumber});
      QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pTold),
                         "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
    }
    QKT_CHECK_HR_TRACE(spReference->SetPartNumber(usOldPartNumber), "CATIProduct::SetPartNumber");
    // Whatever the update linked to the reference (the duplicate's PDM items) goes with it.
    QKTILinkToQkt_var spILinkToQkt(spReference);
    if (!!spILinkToQkt)
      QKT_CHECK_HR_TRACE(spILinkToQkt->SetCatiaPartNumberForLink(usOldPartNumber),
                         "QKTILinkToQkt::SetCatiaPartNumberForLink");
    CATDocument* pDocument = NULL;
    if (FAILED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spReference, &pDocument, 1, 0)) || !pDocument) {
      CATError::CATCleanLastError();
      return;
    }
    if (!spSaved->IsNull()) {
      // Back to the source's file, the instances with it (traced when it fails: the instances
      // then keep the copy).
      (void)QKTUpdateUtil::SaveBackAsDuplicateSource(pDocument, usOldFileName, OldModificationTime);
      for (const DuplicateInstance& Instance : Instances) {
        CATIProduct_var spFather(Instance.spFather), spInstance(Instance.spInstance);
        QKT_CHECK_HR_TRACE(QKTPsnTreeUtil::ReplaceProduct(spFather, pDocument->StorageName(), &spInstance),
                           "QKTPsnTreeUtil::ReplaceProduct");
      }
    }
    // The reference's document had no unsaved changes before the rename (checked above).
    pDocument->SetDirty(FALSE);
    for (const DuplicateInstance& Instance : Instances) {
      CATDocument* pFatherDocument = NULL;
      if (SUCCEEDED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(Instance.spFather, &pFatherDocument, 1, 0)) &&
          pFatherDocument)
        pFatherDocument->SetDirty(Instance.bFatherWasDirty);
    }
    CATDocument* pFatherDocument = NULL;
    if (!!spIProductOnFather && SUCCEEDED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(spIProductOnFather,
                                                                                  &pFatherDocument, 1, 0)) &&
        pFatherDocument)
      pFatherDocument->SetDirty(bFatherWasDirty);
    CATError::CATCleanLastError();
    ForgetDuplicateSource();
  });
  const char* pCall = "CATIProduct::SetPartNumber";
  bool bCopyNotSaved = false;  // the failure is the copy's save, which the information list tells
  HRESULT hr = spIProductOnReference->SetPartNumber(usOldPartNumber + usEnding);
  if (SUCCEEDED(hr)) {
    pCall = "QKTDocUtil::SaveCatDocInExMapAsNewFile";
    hr = QKTDocUtil::SaveCatDocInExMapAsNewFile(pReferenceDocument, usNewFileName);
    if (SUCCEEDED(hr)) *spSaved = pReferenceDocument->StorageName();
    bCopyNotSaved = FAILED(hr) && SaveFailureToldInList(hr);
  }
  for (size_t i = 0; SUCCEEDED(hr) && i < Instances.size(); ++i) {
    pCall = "QKTPsnTreeUtil::ReplaceProduct";
    CATIProduct_var spFather(Instances[i].spFather), spInstance(Instances[i].spInstance);
    hr = QKTPsnTreeUtil::ReplaceProduct(spFather, *spSaved, &spInstance);
  }
  if (SUCCEEDED(hr) && !!spIProductOnFather) {
    pCall = "QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument";
    CATIProduct_var spFather(spIProductOnFather);
    hr = QKTPsnTreeUtil::SetDirtyFlagToReferenceDocument(1, &spFather, 0);
  }
  if (SUCCEEDED(hr)) {
    pCall = "QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate";
    hr = QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(QKTIPdmNode_var(spIPdmObjNodeOnPart),
                                                        QKTIPdmNode_var(spIPdmObjNodeOnFile), m_bDelete);
  }
  if (FAILED(hr)) {
    spRun->EndFailed();
    if (bCopyNotSaved) return DuplicateNotSaved(usOldFileName, usNewFileName, __LINE__);
    return QKTReturnFailedCall(hr, pCall, __LINE__, __FILE__);
  }
  // The synchronizing update on the reference, without the update parameters dialog.
  hr = QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_ADVANCED, spRun, CATBaseUnknown_var(spIProductOnReference), FALSE, FALSE);
  if (FAILED(hr)) {
    if (!spRun->IsEnded()) spRun->EndFailed();
    return QKTReturnFailedCall(hr, "pUpdatePdmMgr->Execute", __LINE__, __FILE__);
  }
  return EndCommand();
}

HRESULT QKTDuplicateCmd::DuplicateDrawing(CATDocument* ipDocument) {
  QKTDebugUtil debug("QKTDuplicateCmd::DuplicateDrawing", 0);
  QKT_ASSERT(ipDocument != NULL);
  // ---- Checks ----
  CATFrmWindow* pFrmWindow = NULL;
  QKT_CHECK_HR(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
  QKTIPdmObjNode_var spIPdmObjNodeOnPart, spIPdmObjNodeOnFile;
  HRESULT hr = QKTUserInterfaceUtil::GetCorrespondingPdmNodes(pFrmWindow, &spIPdmObjNodeOnPart, &spIPdmObjNodeOnFile);
  if (FAILED(hr) && CATError::CATGetLastError(hr) != NULL)
    return QKTReturnFailedCall(hr, "QKTUserInterfaceUtil::GetCorrespondingPdmNodes", __LINE__, __FILE__);
  if (FAILED(hr) || !spIPdmObjNodeOnFile) {
    QKT_CHECK_HR(ShowDuplicateMessage(QKTMessageUtil::NoDuplicateNotLoadedFromPdmInformation(ipDocument)),
                 "ShowDuplicateMessage");
    return EndCommand();
  }
  CATIPersistent_var spIPersistentOnDocument(ipDocument);
  QKT_CHECK_VAR(spIPersistentOnDocument);
  if (spIPersistentOnDocument->Dirty()) {
    QKT_CHECK_HR(ShowDuplicateMessage(QKTMessageUtil::NoDuplicateFileIsDirtyInformation(ipDocument)),
                 "ShowDuplicateMessage");
    return EndCommand();
  }
  CATUnicodeString usFileName, usStem;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(ipDocument, &usFileName), "QKTFileUtil::GetFileName");
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usStem), "QKTFileUtil::GetFileNameWithoutExtension");
  const CATUnicodeString usNewFileName = usStem + kDuplicateSuffix + ".CATDrawing";
  // The PDM file node of the old file, found before anything is saved under the new name.
  CATUnicodeString usPdmFileObjInfo;
  QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo), "QKTInfoUtil::GetPdmFileObjInfo");
  QKTIPdmNode_var spIPdmNodeOnSourceFile;
  if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnSourceFile, 0)) ||
      !spIPdmNodeOnSourceFile) {
    QKT_TRACE("QKTDuplicateCmd::Execute -> no PDM object for CATDrawing '" + usPdmFileObjInfo + "'");
    CATError::CATCleanLastError();
    return EndCommand();
  }

  // ---- Changes ----
  // The source file's time: the exchange map's record compares it to tell a changed file.
  const CATLONG64 SourceTime = QKTUpdateUtil::FileModificationTime(ipDocument->StorageName());
  hr = QKTDocUtil::SaveCatDocInExMapAsNewFile(ipDocument, usNewFileName);
  if (FAILED(hr) && SaveFailureToldInList(hr)) return DuplicateNotSaved(usFileName, usNewFileName, __LINE__);
  QKT_CHECK_HR(hr, "QKTDocUtil::SaveCatDocInExMapAsNewFile");
  const CATUnicodeString usCopyPath = ipDocument->StorageName();
  unsigned char bPerformPostUpdateActions = 1;
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::GetPerformPostUpdateActions(&bPerformPostUpdateActions),
                     "QKTGlobVarsUtil::GetPerformPostUpdateActions");
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKT_ASSERT(spRun != nullptr);
  const unsigned char bDelete = m_bDelete;
  spRun->AddTakeBack([bPerformPostUpdateActions, bDelete, usFileName, usNewFileName, usCopyPath, SourceTime,
                      spIPdmNodeOnSourceFile]() {
    QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::SetPerformPostUpdateActions(bPerformPostUpdateActions),
                       "QKTGlobVarsUtil::SetPerformPostUpdateActions");
    ForgetDuplicateSource();
    // An update that stopped after the PDM made the duplicate's drawing item leaves that item
    // there: the user learns of it; the next duplicate of the drawing in this session finds it
    // (by the copy's file name) and completes it rather than making a second one.
    CATUnicodeString usCopyObjInfo;
    QKTIPdmNode_var spMadeDrawing;
    if (SUCCEEDED(QKTInfoUtil::GetPdmFileObjInfo(usNewFileName, &usCopyObjInfo)) &&
        SUCCEEDED(g_QKTLoadManager.GetPdmFileForPdmObjName(usCopyObjInfo, &spMadeDrawing, 0)) && !!spMadeDrawing &&
        !(CATBaseUnknown_var(spMadeDrawing) == CATBaseUnknown_var(spIPdmNodeOnSourceFile))) {
      QKTWarning* pKept = new (std::nothrow) QKTWarning("QKTDuplicateCmd.DrawingDuplicateKeptInPdm_1831", "QKTUserMessages");
      if (pKept) {
        pKept->SetNLSParameters(std::vector<CATUnicodeString>{usNewFileName, usFileName});
        QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pKept),
                           "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
      }
    }
    CATError::CATCleanLastError();  // no item made for the copy: nothing to tell
    // The window goes back to the source's drawing, which the PDM holds as its file; the copy,
    // which the PDM holds no file of, goes.
    QKTUpdateUtil::TakeBackDuplicatedDrawing(usCopyPath, usFileName, SourceTime);
    if (!bDelete) return;
    // The source drawing is deleted after a successful update only: the user learns that it
    // stays, in the list of the update's end (shown again when it is up already).
    QKTUserInterfaceUtil::ListWarningAndShowAgain("QKTDuplicateCmd.DrawingSourceKept_1736", {usFileName, usNewFileName});
  });
  // The post-update actions follow the duplicate's update for a delete only: they delete the
  // source drawing.
  hr = QKTGlobVarsUtil::SetPerformPostUpdateActions(m_bDelete ? 1 : 0);
  if (SUCCEEDED(hr)) hr = QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(QKTIPdmNode_var(), spIPdmNodeOnSourceFile, m_bDelete);
  if (FAILED(hr)) {
    spRun->EndFailed();
    return QKTReturnFailedCall(hr, "QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate", __LINE__, __FILE__);
  }
  hr = QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_ADVANCED, spRun, NULL_var, FALSE, TRUE);
  if (FAILED(hr)) {
    if (!spRun->IsEnded()) spRun->EndFailed();
    return QKTReturnFailedCall(hr, "pUpdatePdmMgr->Execute", __LINE__, __FILE__);
  }
  return EndCommand();
}
