// The collection of the documents that the update of the PDM writes back (see the header).
#include "QKTPsnNodeForUpdateInfo.h"

#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTStringUtil.h"
#include "QKTTraceUtil.h"


// Gathers the changed documents of the current window into a list of update entries and later
// sorts those entries by how the PDM knows them. A drawing window gives at most one entry. A
// product window goes through its root, whose children are filtered and grouped so that instances
// sharing a reference share an entry, with the root's own entry appended last. The index from
// reference to entry holds positions in the list, so entries are only appended and the list, the
// index and the instances without a loaded reference are emptied together. The sorting, naming and
// printing methods read what the last collection left, so a collection has to run before them.
void QKTPsnNodeForUpdateInfo::Clear() {
  m_PsnNodesForUpdate.RemoveAll();
  m_CatPartInstanceNodesInVisMode.RemoveAll();
  m_EntryOfReference.clear();
}

// Success with an empty list means that there is nothing to write back. The old collection is
// dropped before the first step that can fail, so a failed call does not leave the entries of an
// earlier window behind. The cgr flag matters for product windows only.
HRESULT QKTPsnNodeForUpdateInfo::GetUpdateInformationAboutCurrentPsnWindow(unsigned char bRemoveCgrNodes) {
  QKTDebugUtil debug("QKTPsnNodeForUpdateInfo::GetUpdateInformationAboutCurrentPsnWindow", 0);
  Clear();

  CATFrmWindow* pFrmWindow = NULL;
  QKT_CHECK_HR(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
  CATUnicodeString usFileType;
  QKT_CHECK_HR(QKTFileUtil::GetFileType(pFrmWindow, &usFileType), "QKTFileUtil::GetFileType");
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);

  if (usFileType == usCATDRAWING) {
    // A drawing is one entry: new to the PDM, or known there and changed since.
    unsigned char bExistsInPdm = 0;
    QKT_CHECK_HR(QKTDocUtil::DocumentExistsInPdm(pFrmEditor, &bExistsInPdm), "QKTDocUtil::DocumentExistsInPdm");
    CATDocument* pDrwDoc = pFrmEditor->GetDocument();
    QKT_ASSERT(pDrwDoc != NULL);
    const CATUnicodeString usDrwPath = pDrwDoc->StorageName();
    // A drawing unknown to the PDM skips every test in this block and gets its entry at once, even
    // if it has not been changed.
    if (bExistsInPdm) {
      unsigned char bNeedsToBeSaved = 0;
      QKT_CHECK_HR(QKTDocUtil::DocumentNeedsToBeSavedInPdm(usDrwPath, &bNeedsToBeSaved, 0, 0),
                   "QKTDocUtil::DocumentNeedsToBeSavedInPdm");
      // A drawing whose item holds no file yet (the upload of its first update failed) is sent
      // again, changed or not; so is one whose relations to the documents it shows the PDM
      // refused when its file went there (the update then asks for the relations only).
      if (!bNeedsToBeSaved) {
        CATUnicodeString usFileName, usPdmFileObjInfo;
        QKTIPdmNode_var spIPdmNodeOnDrawing;
        // Starts at 1 so that a failed lookup does not count as a missing file. An unchanged
        // drawing without a PDM node then keeps bNeedsToBeSaved at 0 and yields no entry.
        unsigned char bHasFile = 1;
        // Each step feeds the next: the document gives the file name, the name gives the file
        // object info, and the info gives the PDM node. The last test is needed because the lookup
        // can succeed and still leave the node empty.
        if (SUCCEEDED(QKTFileUtil::GetFileName(pDrwDoc, &usFileName, NULL)) &&
            SUCCEEDED(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo)) &&
            SUCCEEDED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnDrawing, 0)) &&
            !!spIPdmNodeOnDrawing)
          QKT_CHECK_HR(QKTInfoUtil::PdmDocumentHasFile(spIPdmNodeOnDrawing, &bHasFile), "QKTInfoUtil::PdmDocumentHasFile");
        else
          CATError::CATCleanLastError();  // no file object of its own: nothing to tell
        bNeedsToBeSaved = bHasFile ? 0 : 1;
        // Pending relations are looked up by the node's PDM key, so the node must be tested first:
        // the failed lookup above also arrives here, with bHasFile still 1.
        if (!bNeedsToBeSaved && !!spIPdmNodeOnDrawing &&
            QKTGlobVarsUtil::DrawingRelationsPending(spIPdmNodeOnDrawing->GetPdmKey()))
          bNeedsToBeSaved = 1;
      }
      if (!bNeedsToBeSaved) QKT_RETURN_OK;
    }
    // The entry of a drawing carries a file path and no reference product, so it is not put into
    // m_EntryOfReference. The sorting later names it by its file.
    QKTPsnNodeForUpdate DrawingEntry;
    QKT_CHECK_HR(DrawingEntry.SetDocumentFilePath(usDrwPath), "PsnNodeForUpdate.SetDocumentFilePath");
    m_PsnNodesForUpdate.Append(DrawingEntry);
    QKT_RETURN_OK;
  }

  CATIProduct_var spIProductOnRoot;
  QKT_CHECK_HR(QKTDocUtil::GetRootProductFromEditor(pFrmEditor, &spIProductOnRoot), "QKTDocUtil::GetRootProductFromEditor");
  QKT_CHECK_HR(GetUpdateInformationAboutPsnRefNode(spIProductOnRoot, bRemoveCgrNodes),
               "GetUpdateInformationAboutPsnRefNode");
  QKT_RETURN_OK;
}

// Needs a reference product, not an instance. The children are added before the product itself, so
// documents below the root stand ahead of the root's entry in the list.
HRESULT QKTPsnNodeForUpdateInfo::GetUpdateInformationAboutPsnRefNode(const CATIProduct_var& ispIProductOnReference,
                                                                     unsigned char bRemoveCgrNodes) {
  QKTDebugUtil debug("QKTPsnNodeForUpdateInfo::GetUpdateInformationAboutPsnRefNode", 0);
  QKT_CHECK_VAR(ispIProductOnReference);
  const HRESULT IsReference = ispIProductOnReference->IsReference();
  // Compared with S_OK rather than tested with SUCCEEDED, because a "no" given as S_FALSE is a
  // success code too and would let an instance through.
  QKT_ASSERT(IsReference == S_OK);

  // A standard part that the user may not update is left out with all below it.
  unsigned char bIsStandardPartNode = 0;
  unsigned char bUpdatePossible = 1;
  QKT_CHECK_HR(QKTPsnTreeUtil::IsStandardPartNode(ispIProductOnReference, &bIsStandardPartNode, &bUpdatePossible),
               "QKTPsnTreeUtil::IsStandardPartNode");
  if (bIsStandardPartNode && !bUpdatePossible) {
    QKT_TRACE("QKTPsnNodeForUpdateInfo::AddPsnNodesToList -> update not possible because the root node " +
              QKTTraceUtil::GetNodeString(ispIProductOnReference, 0) + " is a standard part node.");
    QKT_RETURN_OK;
  }

  QKTIPsnNode_var spIPsnNodeReferenceNode(ispIProductOnReference);
  QKT_CHECK_VAR(spIPsnNodeReferenceNode);
  CATListValCATBaseUnknown_var Children;
  // Neither this method nor AddPsnNodesToList descends further, so the nodes returned here are the
  // full set that is examined below the root.
  QKT_CHECK_HR(spIPsnNodeReferenceNode->GetAllChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0, 0),
               "spIPsnNodeReferenceNode->GetAllChildren");

  // The cgr children are left out by the simple update; the list is rebuilt rather than shrunk
  // position by position, so the walk stays linear. Trace positions are those of the list as it
  // shrinks.
  CATListValCATBaseUnknown_var Kept(Children.Size());
  // Counts the cgr nodes dropped so far, to correct the traced position. With cgr nodes at 2 and 4
  // of the children, the first is traced as 2 and the second as 4 - 1 = 3, its place once the
  // first is gone.
  int iRemoved = 0;
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTIPsnNode_var spIPsnNodeOnChildInstance(Children[i]);
    QKT_CHECK_VAR(spIPsnNodeOnChildInstance);
    CATUnicodeString usNodeType;
    QKT_CHECK_HR(spIPsnNodeOnChildInstance->GetPsnNodeType(&usNodeType, NULL),
                 "spIPsnNodeOnChildInstance->GetPsnNodeType");
    if (usNodeType == usCGR) {
      const CATUnicodeString usWhere =
          "CGR node '" + QKTTraceUtil::GetNodeString(Children[i], 0) + "' on position " + QKTStringUtil::IntText(i - iRemoved) + ".";
      if (bRemoveCgrNodes) {
        QKT_TRACE("QKTPsnNodeForUpdateInfo::GetUpdateInformationAboutCurrentPsnWindow -> removing " + usWhere);
        ++iRemoved;
        continue;
      }
      // A kept cgr node gets no special treatment afterwards: it has to pass the same standard
      // part and change tests as the other children.
      QKT_TRACE("QKTPsnNodeForUpdateInfo::GetUpdateInformationAboutCurrentPsnWindow -> not removing " + usWhere);
    }
    Kept.Append(Children[i]);
  }
  QKT_CHECK_HR(AddPsnNodesToList(Kept), "AddPsnNodesToList");

  unsigned char bIsDirty = 0;
  unsigned char bDesignTablesDirty = 0;
  QKT_CHECK_HR(spIPsnNodeReferenceNode->DocumentIsDirty(&bIsDirty, &bDesignTablesDirty),
               "spIPsnNodeReferenceNode->DocumentIsDirty");
  // A changed design table is enough to make an entry, even when the document itself is unchanged.
  if (bIsDirty || bDesignTablesDirty) {
    QKTPsnNodeForUpdate PsnNodeForUpdate;
    QKT_CHECK_HR(PsnNodeForUpdate.SetReferenceNode(ispIProductOnReference), "PsnNodeForUpdate.SetReferenceNode");
    m_PsnNodesForUpdate.Append(PsnNodeForUpdate);
    // The position is read after the append, as the list counts from 1: the first entry makes
    // Size() 1 and is stored as 1. Taken before the append, it would point to the preceding entry.
    m_EntryOfReference.emplace(CATBaseUnknown_var(ispIProductOnReference), m_PsnNodesForUpdate.Size());
  }
  QKT_RETURN_OK;
}

// Passes on the nodes that may be updated and have changed. A refused or unchanged node is skipped
// without ending the loop, while a failing query ends the whole collection.
HRESULT QKTPsnNodeForUpdateInfo::AddPsnNodesToList(const CATListValCATBaseUnknown_var& iPsnNodes) {
  QKTDebugUtil debug("QKTPsnNodeForUpdateInfo::AddPsnNodesToList", 0);
  for (int i = 1; i <= iPsnNodes.Size(); ++i) {
    CATIProduct_var spIProduct(iPsnNodes[i]);
    QKT_CHECK_VAR(spIProduct);
    unsigned char bIsStandardPartNode = 0;
    unsigned char bUpdatePossible = 1;
    QKT_CHECK_HR(QKTPsnTreeUtil::IsStandardPartNode(spIProduct, &bIsStandardPartNode, &bUpdatePossible),
                 "QKTPsnTreeUtil::IsStandardPartNode");
    if (bIsStandardPartNode && !bUpdatePossible) {
      QKT_TRACE("QKTPsnNodeForUpdateInfo::AddPsnNodesToList -> update not possible because the child node " +
                QKTTraceUtil::GetNodeString(iPsnNodes[i], 0) + " is a standard part node.");
      // Only this node is passed over. Unlike at the root, nodes below it that are in the list are
      // still judged on their own.
      continue;
    }
    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    unsigned char bIsDirty = 0;
    unsigned char bDesignTablesDirty = 0;
    QKT_CHECK_HR(spIPsnNode->DocumentIsDirty(&bIsDirty, &bDesignTablesDirty), "spIPsnNode->DocumentIsDirty");
    if (!bIsDirty && !bDesignTablesDirty) continue;
    QKT_CHECK_HR(AddPsnNodeToList(spIProduct), "AddPsnNodeToList");
  }
  QKT_RETURN_OK;
}

// Groups instances by their reference. If three changed instances of one part come in, the first
// creates the entry and the other two are added to it, so the document is listed once with three
// instances.
HRESULT QKTPsnNodeForUpdateInfo::AddPsnNodeToList(const CATIProduct_var& spIProductOnInstance) {
  QKTDebugUtil debug("QKTPsnNodeForUpdateInfo::AddPsnNodeToList", 0);
  QKT_CHECK_VAR(spIProductOnInstance);

  CATIProduct_var spIProductOnReference;
  // This first request does not load anything, and its failure is an expected case handled below,
  // which is why the result is kept instead of checked.
  HRESULT hr = QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnInstance, &spIProductOnReference, 0, 0);
  QKT_TRACE("QKTPsnNodeForUpdateInfo::AddPsnNodeToList -> '" + QKTTraceUtil::GetNodeString(spIProductOnInstance, 0) + "' -> '" +
            QKTTraceUtil::GetNodeString(SUCCEEDED(hr) ? CATBaseUnknown_var(spIProductOnReference) : NULL_var, 0) + "'");
  if (FAILED(hr) || !spIProductOnReference) {
    // The reference is not loaded: a changed document is loaded to be written back; one that
    // stays unloaded (or is unchanged) is handed back apart.
    QKTIPsnNode_var spIPsnNodeOnInstance(spIProductOnInstance);
    QKT_CHECK_VAR(spIPsnNodeOnInstance);
    unsigned char bIsDirty = 0;
    // Asks for the document's state only, not for the design tables. A node that came here because
    // of a design table alone therefore counts as unchanged, is not loaded and goes to the
    // instances handed back apart.
    if (FAILED(spIPsnNodeOnInstance->DocumentIsDirty(&bIsDirty, NULL))) {
      QKT_TRACE("QKTPsnNodeForUpdateInfo::AddPsnNodeToList -> spIPsnNodeOnInstance->DocumentIsDirty !");
      // An unreadable state is treated as unchanged: no load is attempted, but the instance is
      // still reported.
      bIsDirty = 0;
    }
    // The order matters: the loading request runs only for a changed document. If loading fails,
    // the instance is set aside and the method succeeds, so one document that cannot be loaded
    // does not stop the others from being collected.
    if (!bIsDirty ||
        FAILED(QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnInstance, &spIProductOnReference, 1, 0)) ||
        !spIProductOnReference) {
      m_CatPartInstanceNodesInVisMode.Append(CATBaseUnknown_var(spIProductOnInstance));
      QKT_RETURN_OK;
    }
  }

  // The entry of that reference, found through the index.
  auto found = m_EntryOfReference.find(CATBaseUnknown_var(spIProductOnReference));
  // The key is the reference and not the instance, which is what brings different instances
  // together. The stored value is the 1-based position and can be used on the list directly.
  if (found != m_EntryOfReference.end()) {
    // A reference product given as instance is refused by the entry and simply not added.
    (void)m_PsnNodesForUpdate[found->second].AddInstanceNode(spIProductOnInstance);
    QKT_RETURN_OK;
  }

  QKTPsnNodeForUpdate PsnNodeForUpdate;
  QKT_CHECK_HR(PsnNodeForUpdate.SetReferenceNode(spIProductOnInstance), "PsnNodeForUpdate.SetReferenceNode");
  (void)PsnNodeForUpdate.AddInstanceNode(spIProductOnInstance);  // refused for a reference product, as above
  // The entry is completed first, then appended, then indexed. A failure in SetReferenceNode thus
  // leaves neither a half-filled entry in the list nor an index position without an entry.
  m_PsnNodesForUpdate.Append(PsnNodeForUpdate);
  m_EntryOfReference.emplace(CATBaseUnknown_var(spIProductOnReference), m_PsnNodesForUpdate.Size());
  QKT_RETURN_OK;
}

namespace {

// Whether the entry's document is one a temporary load opened (its drawing, which no reference
// product marks).
bool IsOfTemporaryLoad(const QKTPsnNodeForUpdate& iPsnNodeForUpdate) {
  CATUnicodeString usPath;
  // An entry whose path cannot be read counts as not temporarily loaded, so it stays in the normal
  // sorting instead of disappearing from it. The error is cleared because the caller gets only a
  // plain false.
  if (FAILED(iPsnNodeForUpdate.GetDocumentFileInformation(&usPath, NULL))) {
    CATError::CATCleanLastError();
    return false;
  }
  return QKTDocUtil::IsTemporaryLoadFile(usPath);
}

}  // namespace

// Names the entries that GetPsnNodeUpdateInformation passes over. Both use the same test, so a
// temporarily loaded document is reported here and not among the writable, read-only or isolated
// ones.
HRESULT QKTPsnNodeForUpdateInfo::GetTemporaryLoadDocNames(CATListValCATUnicodeString* pDocNames) const {
  QKTDebugUtil debug("QKTPsnNodeForUpdateInfo::GetTemporaryLoadDocNames", 0);
  QKT_ASSERT(pDocNames != NULL);
  pDocNames->RemoveAll();
  for (int i = 1; i <= m_PsnNodesForUpdate.Size(); ++i) {
    if (!IsOfTemporaryLoad(m_PsnNodesForUpdate[i])) continue;
    CATUnicodeString usName;
    QKT_CHECK_HR(m_PsnNodesForUpdate[i].GetDocumentFileInformation(NULL, &usName),
                 "QKTPsnNodeForUpdate::GetDocumentFileInformation");
    // Locate gives 0 when the name is absent. Names are compared without their path, so two
    // documents of the same file name in different folders give one name.
    if (!pDocNames->Locate(usName)) pDocNames->Append(usName);
  }
  QKT_RETURN_OK;
}

// Sorts the collected entries into writable, read-only and isolated ones. The four node lists are
// required, the three name lists may be NULL. After success, a name list that was given runs
// parallel to its node list: name i belongs to node i.
HRESULT QKTPsnNodeForUpdateInfo::GetPsnNodeUpdateInformation(CATListValQKTPsnNodeForUpdate* pWritablePsnNodes,
                                                             CATListValQKTPsnNodeForUpdate* pReadOnlyPsnNodes,
                                                             CATListValQKTPsnNodeForUpdate* pIsolatedPsnNodes,
                                                             CATListValCATBaseUnknown_var* pCatPartInstanceNodesInVisMode,
                                                             CATListValCATUnicodeString* pWritableDocNames,
                                                             CATListValCATUnicodeString* pReadOnlyDocNames,
                                                             CATListValCATUnicodeString* pIsolatedDocNames) {
  QKTDebugUtil debug("QKTPsnNodeForUpdateInfo::GetPsnNodeUpdateInformation", 0);
  QKT_ASSERT(pWritablePsnNodes != NULL);
  QKT_ASSERT(pReadOnlyPsnNodes != NULL);
  QKT_ASSERT(pIsolatedPsnNodes != NULL);
  QKT_ASSERT(pCatPartInstanceNodesInVisMode != NULL);
  pWritablePsnNodes->RemoveAll();
  pReadOnlyPsnNodes->RemoveAll();
  pIsolatedPsnNodes->RemoveAll();
  pCatPartInstanceNodesInVisMode->RemoveAll();
  if (pWritableDocNames) pWritableDocNames->RemoveAll();
  if (pReadOnlyDocNames) pReadOnlyDocNames->RemoveAll();
  if (pIsolatedDocNames) pIsolatedDocNames->RemoveAll();

  for (int i = 1; i <= m_PsnNodesForUpdate.Size(); ++i) {
    QKTPsnNodeForUpdate& PsnNodeForUpdate = m_PsnNodesForUpdate[i];
    if (IsOfTemporaryLoad(PsnNodeForUpdate)) continue;  // GetTemporaryLoadDocNames names it
    QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
    unsigned char bReadOnly = 0;
    // A failure here is an answer and not an error: it marks the entry as isolated. The read-only
    // flag is looked at only when the lookup succeeded.
    if (FAILED(PsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, &bReadOnly))) {
      // No CATIA-file PDM node: new to the PDM, unless the reference is to be left alone.
      CATIProduct_var spIProductOnReference;
      // The result is kept because it decides twice: whether the ignore setting can be asked for,
      // and whether the name comes from the reference or from the document's file.
      const HRESULT hrReference = PsnNodeForUpdate.GetReferenceNode(&spIProductOnReference);
      if (SUCCEEDED(hrReference)) {
        unsigned char bIgnoreAtUpdate = 0;
        // If the setting cannot be read, the entry is treated as not ignored and ends up isolated.
        // An ignored entry appears in none of the lists, and its name is left out as well.
        if (SUCCEEDED(g_QKTLoadManager.GetIgnoreAtUpdateRef(spIProductOnReference, &bIgnoreAtUpdate, 0)) &&
            bIgnoreAtUpdate)
          continue;
      }
      pIsolatedPsnNodes->Append(PsnNodeForUpdate);
      if (pIsolatedDocNames) {
        // The placeholder remains when there is neither a reference nor a usable file name.
        // Something is appended in every such case, which keeps the names in step with the nodes.
        CATUnicodeString usName = "<reference node not found>";
        if (SUCCEEDED(hrReference)) {
          QKT_CHECK_HR(QKTFileUtil::GetFileName(spIProductOnReference, &usName), "QKTFileUtil::GetFileName");
        } else {
          // A drawing has no reference product: it is named by its document's file.
          CATUnicodeString usFileName;
          if (SUCCEEDED(PsnNodeForUpdate.GetDocumentFileInformation(NULL, &usFileName)) && usFileName != "")
            usName = usFileName;
          CATError::CATCleanLastError();  // the missing reference is answered by the file name
        }
        pIsolatedDocNames->Append(usName);
      }
    } else if (bReadOnly) {
      pReadOnlyPsnNodes->Append(PsnNodeForUpdate);
      if (pReadOnlyDocNames) pReadOnlyDocNames->Append(PsnNodeForUpdate.ToString(0));
    } else {
      pWritablePsnNodes->Append(PsnNodeForUpdate);
      if (pWritableDocNames) pWritableDocNames->Append(PsnNodeForUpdate.ToString(0));
    }
  }
  *pCatPartInstanceNodesInVisMode = m_CatPartInstanceNodesInVisMode;
  QKT_RETURN_OK;
}

// Writes the collection to the trace without changing its lists. The numbers shown for the entries
// are the same 1-based positions that m_EntryOfReference stores, so the trace can be compared with
// the index.
HRESULT QKTPsnNodeForUpdateInfo::Print() {
  QKTDebugUtil debug("QKTPsnNodeForUpdateInfo::Print", 0);
  QKT_TRACE("QKTPsnNodeForUpdateInfo::Print ->");
  QKT_TRACE("-> PSN nodes for update:");
  for (int i = 1; i <= m_PsnNodesForUpdate.Size(); ++i) {
    QKT_TRACE("   i:[" + QKTStringUtil::IntText(i) + "]");
    QKT_CHECK_HR(m_PsnNodesForUpdate[i].Print(), "PsnNodeForUpdate.Print");
  }
  QKT_TRACE("-> CATPart instance nodes in visualization mode:");
  for (int i = 1; i <= m_CatPartInstanceNodesInVisMode.Size(); ++i)
    QKT_TRACE(QKTStringUtil::IntText(i) + ". PSN Node: " + QKTTraceUtil::GetNodeString(m_CatPartInstanceNodesInVisMode[i], 0));
  QKT_RETURN_OK;
}
