// The design tables of products and drawings against the PDM.
#include "QKTDesignTableUtil.h"

#include "CATError.h"
#include "CATIDescendants.h"
#include "CATIDesignTable.h"
#include "CATIDrawing.h"
#include "CATIParmPublisher.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDesignTable.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTStringUtil.h"
#include "QKTTraceUtil.h"

namespace {

void PrintStrings(const CATListValCATUnicodeString& List) {
  // Tested up front, so the numbered texts are not built while tracing is off.
  if (!QKTDebugUtil::GetDebugStatus()) return;
  for (int i = 1; i <= List.Size(); ++i) QKTDebugUtil::OutputString(QKTStringUtil::IntText(i) + ". : " + List[i]);
}

void PrintNodes(const CATUnicodeString& usTitle, const CATListValCATBaseUnknown_var& Nodes) {
  if (!QKTDebugUtil::GetDebugStatus()) return;
  // An empty title drops the heading, for callers that have already printed a line of their own.
  if (usTitle != "") QKTDebugUtil::OutputString(usTitle + ":");
  for (int i = 1; i <= Nodes.Size(); ++i) QKTDebugUtil::OutputString(QKTStringUtil::IntText(i) + ". : " + QKTTraceUtil::GetNodeString(Nodes[i], 1));
}

CATUnicodeString NodeText(const CATBaseUnknown_var& spNode) { return QKTTraceUtil::GetNodeString(spNode, 1); }

}  // namespace

// ---- Collecting ----------------------------------------------------------------------------

HRESULT QKTDesignTableUtil::GetDesignTables(const CATIParmPublisher_var& spIParmPublisher,
                                            CATListValQKTDesignTable* pDesignTables, const bool& bDirectlyFromPublisher) {
  // Works in two steps: gather candidates from the publisher, then keep those with a sheet file
  // that exists on disk. The names of the kept tables, taken without extension, are unique in the
  // result, and the other overloads and the classification below build on that.
  QKTDebugUtil debug("QKTDesignTableUtil::GetDesignTables", 0);
  QKT_CHECK_VAR(spIParmPublisher);
  QKT_ASSERT(pDesignTables != NULL);
  // Emptied before the early exits, so a publisher without relation sets yields an empty list and
  // not the caller's old entries.
  pDesignTables->RemoveAll();

  CATListValCATBaseUnknown_var Candidates;
  if (bDirectlyFromPublisher) {
    // A part or drawing: every design table it publishes, wherever it sits below it.
    spIParmPublisher->GetAllChildren("CATIDesignTable", Candidates);
  } else {
    CATListValCATBaseUnknown_var RelationSets;
    spIParmPublisher->GetDirectChildren("CATICkeRelationSet", RelationSets);
    // Having no relation set is normal for a product without design tables, so this is success
    // with an empty list. The size is tested first because position 1 does not exist in an empty
    // list.
    if (RelationSets.Size() == 0 || !RelationSets[1]) QKT_RETURN_OK;
    // Only the first relation set holds the product's design tables.
    CATIDescendants_var spIDescendants(RelationSets[1]);
    if (!spIDescendants) QKT_RETURN_OK;
    QKT_CHECK_HR(spIDescendants->GetAllChildren("CATIDesignTable", Candidates), "spIDescendants->GetAllChildren");
  }

  const CATUnicodeString usPublisher = QKTTraceUtil::GetNodeString(spIParmPublisher, 0);
  for (int i = 1; i <= Candidates.Size(); ++i) {
    // Each candidate has its own try block. A table without a sheet or with an empty path is
    // skipped quietly; a path of "NONE" makes GetFilePath fail, which throws and drops just this
    // candidate. A file that does not exist, or a name used twice, is different: it ends the whole
    // call with an error for the user.
    CATTry {
      CATIDesignTable_var spIDesignTable(Candidates[i]);
      QKT_CHECK_VAR_THROW(spIDesignTable);
      CATICkeSheet_var spISheet;
      (void)spIDesignTable->GetSheet(spISheet);  // a table without a sheet leaves the handle null
      if (!spISheet || spISheet->FilePath() == "") continue;

      QKTDesignTable DesignTable(spIDesignTable);
      CATUnicodeString usFilePath;
      QKT_CHECK_HR_THROW(DesignTable.GetFilePath(&usFilePath), "DesignTable.GetFilePath");
      unsigned char bFileExists = 0;
      QKT_CHECK_HR_THROW(QKTFileUtil::FileExists(usFilePath, &bFileExists), "QKTFileUtil::FileExists");
      if (!bFileExists) {
        // Tables accepted before this one are already in the caller's list, so after an error the
        // list may be partly filled.
        QKT_RETURN_ERROR(QKTMessageUtil::DesignTableFileDoesNotExist(usPublisher, usFilePath));
      }
      CATUnicodeString usPdmObjName;
      QKT_CHECK_HR_THROW(DesignTable.GetFileName(&usPdmObjName, false), "DesignTable.GetFileName");
      for (int j = 1; j <= pDesignTables->Size(); ++j) {
        // Compared without extension, since this name goes into the PDM key: Screws.xls and
        // Screws.txt would both become "Screws" and could not be told apart there.
        CATUnicodeString usOtherPdmObjName;
        QKT_CHECK_HR_THROW((*pDesignTables)[j].GetFileName(&usOtherPdmObjName, false), "GetFileName");
        if (usOtherPdmObjName != usPdmObjName) continue;
        // The full names are fetched only for the message, so that the user sees which two files
        // collide.
        CATUnicodeString usFirstFileName, usSecondFileName;
        QKT_CHECK_HR_THROW((*pDesignTables)[j].GetFileName(&usFirstFileName, true), "GetFileName");
        QKT_CHECK_HR_THROW(DesignTable.GetFileName(&usSecondFileName, true), "DesignTable.GetFileName");
        QKT_RETURN_ERROR(
            QKTMessageUtil::DuplicateDesignTableError(usPublisher, usPdmObjName, usFirstFileName, usSecondFileName));
      }
      pDesignTables->Append(DesignTable);
    }
    CATCatch(CATError, pError) {
      // One candidate that cannot be read is dropped; the others are still collected.
      // The error pool owns the error.
      QKT_TRACE("QKTDesignTableUtil::GetDesignTables (i == " + QKTStringUtil::IntText(i) + "):[" + pError->GetNLSMessage() + "] !");
    }
    CATEndTry
  }
  QKT_RETURN_OK;
}

HRESULT QKTDesignTableUtil::GetDesignTables(const CATIProduct_var& spIProductOnReference,
                                            CATListValQKTDesignTable* pDesignTables,
                                            CATListValCATUnicodeString* pPdmFileObjInfos,
                                            unsigned char* pbReferenceFound) {
  QKTDebugUtil debug("QKTDesignTableUtil::GetDesignTables", 0);
  QKT_CHECK_VAR(spIProductOnReference);
  // The reference at hand, loaded only when the product's document is dirty; none is no failure.
  CATIProduct_var spIProductOnRef;
  if (FAILED(QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnReference, &spIProductOnRef, 0, 1)) || !spIProductOnRef) {
    // A missing reference is an expected outcome, reported by the flag and not by the result, so
    // the error left by the lookup is cleared.
    CATError::CATCleanLastError();
    // On this path neither output list is touched, not even emptied. A caller that reuses lists
    // has to look at the flag before reading them.
    if (pbReferenceFound) *pbReferenceFound = 0;
    QKT_RETURN_OK;
  }
  if (pbReferenceFound) *pbReferenceFound = 1;
  QKTIPsnNode_var spIPsnNode(spIProductOnRef);
  QKT_CHECK_VAR(spIPsnNode);
  CATUnicodeString usPsnNodeType;
  QKT_CHECK_HR(spIPsnNode->GetPsnNodeType(&usPsnNodeType, NULL), "spIPsnNode->GetPsnNodeType");
  // A product document keeps its design tables in its relation set, a part directly.
  const bool bDirectlyFromPublisher = !(usPsnNodeType == usCATPRODUCT);
  CATIParmPublisher_var spIParmPublisher(spIProductOnRef);
  QKT_CHECK_VAR(spIParmPublisher);
  QKT_CHECK_HR(GetDesignTables(spIParmPublisher, pDesignTables, bDirectlyFromPublisher), "GetDesignTables");
  // The keys are appended in the order of the tables, so position i in both lists belongs
  // together; GetDesignTableInformation needs this to remove matched pairs. One table without a
  // key, for example because the session has no PDM class for it, fails the whole call.
  if (pPdmFileObjInfos) {
    pPdmFileObjInfos->RemoveAll();
    for (int i = 1; i <= pDesignTables->Size(); ++i) {
      CATUnicodeString usInfo;
      QKT_CHECK_HR((*pDesignTables)[i].GetPdmFileObjInfo(&usInfo), "GetPdmFileObjInfo");
      pPdmFileObjInfos->Append(usInfo);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTDesignTableUtil::GetDesignTables(const CATIDrawing_var& spIDrawing, CATListValQKTDesignTable* pDesignTables) {
  QKTDebugUtil debug("QKTDesignTableUtil::GetDesignTables", 0);
  QKT_CHECK_VAR(spIDrawing);
  // The drawing itself is the publisher, so there is no search for a reference and all published
  // design tables are taken directly.
  CATIParmPublisher_var spIParmPublisher(spIDrawing);
  QKT_CHECK_VAR(spIParmPublisher);
  QKT_CHECK_HR(GetDesignTables(spIParmPublisher, pDesignTables, true), "GetDesignTables");
  QKT_RETURN_OK;
}

// ---- The PDM side --------------------------------------------------------------------------

HRESULT QKTDesignTableUtil::GetRelatedDesignTablePdmObjs(const QKTIPdmNode_var& spIPdmNodeOnCatiaFileNode,
                                                         CATListValCATBaseUnknown_var* pDesignTablePdmObjs) {
  QKTDebugUtil debug("QKTDesignTableUtil::GetRelatedDesignTablePdmObjs", 0);
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  QKT_ASSERT(pDesignTablePdmObjs != NULL);
  // Emptied before the session is asked, so a failure further down does not leave old objects in
  // the caller's list.
  pDesignTablePdmObjs->RemoveAll();
  unsigned char bUseDesignTables = 0;
  CATUnicodeString usRelType;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDesignTableInformation(&bUseDesignTables, &usRelType),
               "QKTPdmSessionUtil::GetDesignTableInformation");
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  CATListValCATBaseUnknown_var RelNodes;
  // The relation nodes arrive in a parallel list, but only the related objects are handed on to
  // the caller.
  QKT_CHECK_HR(spIPdmObjNode->GetRightNodes(usRelType, pDesignTablePdmObjs, &RelNodes, MOST_RECENTLY_UPDATED_NODES, 1,
                                            CATListValCATUnicodeString(), 0),
               "spIPdmObjNode->GetRightNodes");
  QKT_RETURN_OK;
}

HRESULT QKTDesignTableUtil::CheckForDesignTablePdmObjects(
    const CATListValQKTDesignTable& NewDesignTablesOfPsnNode,
    const CATListValCATUnicodeString& CorrespondingDesignTableFileNamesWithoutSuffix,
    CATListValQKTDesignTable* pNewDesignTables, CATListValQKTDesignTable* pNewlyRelatedDesignTables,
    CATListValCATBaseUnknown_var* pNewlyRelatedPdmDesignTablePdmObjNodes) {
  // Splits tables that have no relation yet: those whose key leads to a PDM object in the load
  // manager are newly related, the others are new. The two input lists must match by position,
  // because the key at i is looked up for the table at i.
  QKTDebugUtil debug("QKTDesignTableUtil::CheckForDesignTablePdmObjects", 0);
  QKT_ASSERT(NewDesignTablesOfPsnNode.Size() == CorrespondingDesignTableFileNamesWithoutSuffix.Size());
  for (int i = 1; i <= NewDesignTablesOfPsnNode.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode;
    if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(CorrespondingDesignTableFileNamesWithoutSuffix[i], &spIPdmNode,
                                                        0)) ||
        !spIPdmNode) {
      // Finding no object is how a new table is recognised, so the error of the failed lookup must
      // not linger.
      CATError::CATCleanLastError();
      if (pNewDesignTables) pNewDesignTables->Append(NewDesignTablesOfPsnNode[i]);
      continue;
    }
    // The two lists are filled only as a pair, which keeps them parallel. If one of them is not
    // wanted, a table that was found is left out of the result altogether.
    if (pNewlyRelatedDesignTables && pNewlyRelatedPdmDesignTablePdmObjNodes) {
      pNewlyRelatedDesignTables->Append(NewDesignTablesOfPsnNode[i]);
      pNewlyRelatedPdmDesignTablePdmObjNodes->Append(spIPdmNode);
    }
  }
  QKT_RETURN_OK;
}

// ---- Classification ------------------------------------------------------------------------

HRESULT QKTDesignTableUtil::GetDesignTableInformation(
    const CATIProduct_var& spIProduct, CATListValQKTDesignTable* pDirtyDesignTables,
    CATListValCATBaseUnknown_var* pDirtyDesignTablesPdmObjNodes, CATListValQKTDesignTable* pNewDesignTables,
    CATListValQKTDesignTable* pNewlyRelatedDesignTables, CATListValCATBaseUnknown_var* pNewlyRelatedPdmDesignTablePdmObjNodes,
    CATListValCATBaseUnknown_var* pSurplusDesignTablePdmRelNodes, CATListValQKTDesignTable* pUntouchedDesignTables,
    CATListValCATBaseUnknown_var* pUntouchedDesignTablePdmRelNodes, const CATUnicodeString& usCallerName) {
  // Compares the design tables used in the CATIA document with those related to its PDM file node.
  // If the document uses A, B and C while the file node is related to A and D, then A becomes
  // dirty or untouched, the relation to D is surplus, and B and C are looked up by key: known to
  // the load manager means newly related, otherwise new. The output lists are optional, but some
  // go in pairs.
  QKTDebugUtil debug("QKTDesignTableUtil::GetDesignTableInformation", 0);
  QKT_CHECK_VAR(spIProduct);
  // Paired lists are read by common position, so a caller must ask for both or for neither. The
  // six checks cover both directions of the three pairs, and the code at the end relies on them
  // when it tests only one pointer of each pair.
  if (pDirtyDesignTables) QKT_ASSERT(pDirtyDesignTablesPdmObjNodes != NULL);
  if (pDirtyDesignTablesPdmObjNodes) QKT_ASSERT(pDirtyDesignTables != NULL);
  if (pNewlyRelatedDesignTables) QKT_ASSERT(pNewlyRelatedPdmDesignTablePdmObjNodes != NULL);
  if (pNewlyRelatedPdmDesignTablePdmObjNodes) QKT_ASSERT(pNewlyRelatedDesignTables != NULL);
  if (pUntouchedDesignTables) QKT_ASSERT(pUntouchedDesignTablePdmRelNodes != NULL);
  if (pUntouchedDesignTablePdmRelNodes) QKT_ASSERT(pUntouchedDesignTables != NULL);
  // Emptied before the early exits below, so a session without design tables or a product without
  // a reference gives empty lists along with the success code.
  if (pDirtyDesignTables) pDirtyDesignTables->RemoveAll();
  if (pDirtyDesignTablesPdmObjNodes) pDirtyDesignTablesPdmObjNodes->RemoveAll();
  if (pNewDesignTables) pNewDesignTables->RemoveAll();
  if (pNewlyRelatedDesignTables) pNewlyRelatedDesignTables->RemoveAll();
  if (pNewlyRelatedPdmDesignTablePdmObjNodes) pNewlyRelatedPdmDesignTablePdmObjNodes->RemoveAll();
  if (pSurplusDesignTablePdmRelNodes) pSurplusDesignTablePdmRelNodes->RemoveAll();
  if (pUntouchedDesignTables) pUntouchedDesignTables->RemoveAll();
  if (pUntouchedDesignTablePdmRelNodes) pUntouchedDesignTablePdmRelNodes->RemoveAll();

  unsigned char bUseDesignTables = 0;
  CATUnicodeString usRelType;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDesignTableInformation(&bUseDesignTables, &usRelType),
               "QKTPdmSessionUtil::GetDesignTableInformation");
  if (!bUseDesignTables) QKT_RETURN_OK;

  CATListValQKTDesignTable DesignTables;
  CATListValCATUnicodeString Infos;
  unsigned char bReferenceFound = 0;
  QKT_CHECK_HR(GetDesignTables(spIProduct, &DesignTables, &Infos, &bReferenceFound), "GetDesignTables");
  // Without a reference the local lists were never filled, so there is nothing to classify; this
  // is no failure.
  if (!bReferenceFound) QKT_RETURN_OK;
  if (QKTDebugUtil::GetDebugStatus()) {
    QKTDebugUtil::OutputString("");
    QKTDebugUtil::OutputString("QKTDesignTableUtil::GetDesignTableInformation -> '" + usCallerName + "': " +
                               NodeText(spIProduct) + " uses design tables:");
    PrintStrings(Infos);
  }

  // Every design table lands in exactly one of the lists dirty, new, newly related, untouched.
  CATListValQKTDesignTable Dirty, New, NewlyRelated, Untouched;
  CATListValCATBaseUnknown_var DirtyObjs, NewlyRelatedObjs, Surplus, UntouchedRels;

  QKTILinkToQkt_var spILinkToQkt(spIProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bFileNodeExists = 0;
  QKTIPdmNode_var spIPdmNodeOnFile;
  QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bFileNodeExists, &spIPdmNodeOnFile),
               "spILinkToQkt->CatiaFilePdmNodeExists");
  // Without a PDM file node there are no relations to compare with. The whole block is skipped,
  // and every table then ends up as new or newly related.
  if (bFileNodeExists) {
    QKTIPdmObjNode_var spIPdmObjNodeOnFile(spIPdmNodeOnFile);
    QKT_CHECK_VAR(spIPdmObjNodeOnFile);
    CATListValCATBaseUnknown_var Rels, Objs;
    QKT_CHECK_HR(spIPdmObjNodeOnFile->GetRightNodes(usRelType, &Objs, &Rels, MOST_RECENTLY_UPDATED_NODES, 1,
                                                    CATListValCATUnicodeString(), 0),
                 "spIPdmObjNodeOnFile->GetRightNodes");
    if (QKTDebugUtil::GetDebugStatus()) {
      QKTDebugUtil::OutputString("-> " + NodeText(spIPdmNodeOnFile) + " is related to design table PDM objects");
      PrintNodes("", Objs);
    }
    // The loop takes the relation for position i from the other list, so both must have the same
    // length.
    QKT_ASSERT(Rels.Size() == Objs.Size());
    for (int i = 1; i <= Objs.Size(); ++i) {
      QKTIPdmNode_var spIPdmNodeOnObj(Objs[i]);
      QKT_CHECK_VAR(spIPdmNodeOnObj);
      CATUnicodeString usObjInfo;
      QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(spIPdmNodeOnObj, &usObjInfo, NULL), "QKTInfoUtil::GetPdmFileObjInfo");
      // Position 0 means that the PDM still holds a relation to a table the document no longer
      // uses. The relation is recorded, not the object, as the relation is what is surplus.
      const int p = Infos.Locate(usObjInfo);
      if (p == 0) {
        Surplus.Append(Rels[i]);
        continue;
      }
      // Copied before the entry is removed, because the table is still needed for the file check
      // and for the result.
      QKTDesignTable DesignTable = DesignTables[p];
      // Removed at the same position in both lists, so they stay parallel. What remains after the
      // loop is exactly the tables without a relation, the input for
      // CheckForDesignTablePdmObjects. A second related object with the same key finds no entry
      // any more and counts as surplus.
      DesignTables.RemovePosition(p);
      Infos.RemovePosition(p);
      unsigned char bHasFile = 1;
      QKT_CHECK_HR(QKTInfoUtil::PdmDocumentHasFile(spIPdmNodeOnObj, &bHasFile), "QKTInfoUtil::PdmDocumentHasFile");
      // Starts as 1, so a PDM object that has no file yet always counts as dirty. Only when a file
      // exists can the document check set it to 0.
      unsigned char bNeedsToBeSaved = 1;
      if (bHasFile) {
        CATUnicodeString usFilePath;
        QKT_CHECK_HR(DesignTable.GetFilePath(&usFilePath), "DesignTable.GetFilePath");
        QKT_CHECK_HR(QKTDocUtil::DocumentNeedsToBeSavedInPdm(usFilePath, &bNeedsToBeSaved, 1, 1),
                     "QKTDocUtil::DocumentNeedsToBeSavedInPdm");
      }
      // The companion lists differ in kind: a dirty table is paired with its PDM object, an
      // untouched one with the relation node that leads to it.
      if (bNeedsToBeSaved) {
        Dirty.Append(DesignTable);
        DirtyObjs.Append(Objs[i]);
      } else {
        Untouched.Append(DesignTable);
        UntouchedRels.Append(Rels[i]);
      }
    }
  }
  // Runs after the loop on purpose: called earlier, it would also see the related tables and
  // report them as newly related.
  QKT_CHECK_HR(CheckForDesignTablePdmObjects(DesignTables, Infos, &New, &NewlyRelated, &NewlyRelatedObjs),
               "CheckForDesignTablePdmObjects");
  QKT_ASSERT(Dirty.Size() == DirtyObjs.Size());
  QKT_ASSERT(NewlyRelated.Size() == NewlyRelatedObjs.Size());
  QKT_ASSERT(Untouched.Size() == UntouchedRels.Size());

  // Tested once for the whole block, so the node texts, which take a lookup each, are not built
  // while tracing is off.
  if (QKTDebugUtil::GetDebugStatus()) {
    for (int i = 1; i <= Dirty.Size(); ++i)
      QKTDebugUtil::OutputString("dirty: " + QKTStringUtil::IntText(i) + ". : " + Dirty[i].ToString() + " / " + NodeText(DirtyObjs[i]) + " .");
    for (int i = 1; i <= New.Size(); ++i) QKTDebugUtil::OutputString("new: " + QKTStringUtil::IntText(i) + ". : " + New[i].ToString() + " .");
    for (int i = 1; i <= NewlyRelated.Size(); ++i)
      QKTDebugUtil::OutputString("newly related: " + QKTStringUtil::IntText(i) + ". : " + NewlyRelated[i].ToString() + " / " +
                                 NodeText(NewlyRelatedObjs[i]) + " .");
    for (int i = 1; i <= Surplus.Size(); ++i)
      QKTDebugUtil::OutputString("surplus: " + QKTStringUtil::IntText(i) + ". : " + NodeText(Surplus[i]) + " .");
    for (int i = 1; i <= Untouched.Size(); ++i)
      QKTDebugUtil::OutputString("untouched: " + QKTStringUtil::IntText(i) + ". : " + Untouched[i].ToString() + " / " +
                                 NodeText(UntouchedRels[i]) + " .");
    QKTDebugUtil::OutputString("");
  }

  // The results are collected in local lists and handed over only here, so a failure on the way
  // leaves the caller with empty lists and not with a partial classification.
  if (pDirtyDesignTables) {
    pDirtyDesignTables->Append(Dirty);
    pDirtyDesignTablesPdmObjNodes->Append(DirtyObjs);
  }
  if (pNewDesignTables) pNewDesignTables->Append(New);
  if (pNewlyRelatedDesignTables) {
    pNewlyRelatedDesignTables->Append(NewlyRelated);
    pNewlyRelatedPdmDesignTablePdmObjNodes->Append(NewlyRelatedObjs);
  }
  if (pSurplusDesignTablePdmRelNodes) pSurplusDesignTablePdmRelNodes->Append(Surplus);
  if (pUntouchedDesignTables) {
    pUntouchedDesignTables->Append(Untouched);
    pUntouchedDesignTablePdmRelNodes->Append(UntouchedRels);
  }
  QKT_RETURN_OK;
}

// ---- Session index -------------------------------------------------------------------------

HRESULT QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr(const QKTIPdmNode_var& spIPdmNodeOnCatiaFileNode) {
  // Makes the design tables related to a file node known to the load manager under their name and
  // class key. CheckForDesignTablePdmObjects queries the same load manager by such a key, so what
  // is registered here affects whether a table counts as new or newly related.
  QKTDebugUtil debug("QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr", 0);
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
  CATListValCATBaseUnknown_var Objs;
  QKT_CHECK_HR(GetRelatedDesignTablePdmObjs(spIPdmNodeOnCatiaFileNode, &Objs), "GetRelatedDesignTablePdmObjs");
  for (int i = 1; i <= Objs.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(Objs[i]);
    QKT_CHECK_VAR(spIPdmNode);
    CATUnicodeString usInfo;
    QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(spIPdmNode, &usInfo, NULL), "QKTInfoUtil::GetPdmFileObjInfo");
    unsigned char bLinkExists = 0;
    QKT_CHECK_HR(g_QKTLoadManager.CheckPdmObjNameToFileLink(usInfo, &bLinkExists, NULL, NULL),
                 "g_QKTLoadManager.CheckPdmObjNameToFileLink");
    // An entry that is already there is left alone, so calling this repeatedly for the same file
    // node does not add it again.
    if (bLinkExists) {
      QKT_TRACE("QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr -> session index entry for design table [" +
                usInfo + "] is already set");
      continue;
    }
    QKT_TRACE("QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr -> session index entry for design table [" + usInfo +
              "] is not set yet, setting it");
    QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNode, NULL, "", QKTIPdmNode_var()),
                 "g_QKTLoadManager.AddCatiaFilePdmItem");
  }
  QKT_RETURN_OK;
}

// ---- Printing ------------------------------------------------------------------------------

HRESULT QKTDesignTableUtil::PrintDesignTableList(const CATListValQKTDesignTable& DesignTables) {
  // Joins the file names into one line, each followed by a blank; an empty list gives an empty
  // line. The names are fetched even while tracing is off, so a table whose file name cannot be
  // read makes the call fail in either case.
  QKTDebugUtil debug("QKTDesignTableUtil::PrintDesignTableList", 0);
  CATUnicodeString usLine;
  for (int i = 1; i <= DesignTables.Size(); ++i) {
    CATUnicodeString usFileName;
    QKT_CHECK_HR(DesignTables[i].GetFileName(&usFileName, true), "GetFileName");
    usLine += usFileName + " ";
  }
  QKT_TRACE(usLine);
  QKT_RETURN_OK;
}

HRESULT QKTDesignTableUtil::PrintDesignTableInformation(const CATIProduct_var& spIProduct) {
  QKTDebugUtil debug("QKTDesignTableUtil::PrintDesignTableInformation", 0);
  QKT_CHECK_VAR(spIProduct);
  CATListValQKTDesignTable Dirty, New, NewlyRelated, Untouched;
  CATListValCATBaseUnknown_var DirtyObjs, NewlyRelatedObjs, Surplus, UntouchedRels;
  // Asks for all lists, so the output shows the complete classification. The relations of the
  // untouched tables are requested only because that list must come with its partner; they are not
  // printed.
  QKT_CHECK_HR(GetDesignTableInformation(spIProduct, &Dirty, &DirtyObjs, &New, &NewlyRelated, &NewlyRelatedObjs, &Surplus,
                                         &Untouched, &UntouchedRels, "PrintDesignTableInformation"),
               "GetDesignTableInformation");
  QKT_TRACE("DirtyDesignTables: ");
  QKT_CHECK_HR(PrintDesignTableList(Dirty), "PrintDesignTableList");
  PrintNodes("DirtyDesignTablesPdmObjNodes", DirtyObjs);
  QKT_TRACE("NewDesignTables: ");
  QKT_CHECK_HR(PrintDesignTableList(New), "PrintDesignTableList");
  QKT_TRACE("NewlyRelatedDesignTables: ");
  QKT_CHECK_HR(PrintDesignTableList(NewlyRelated), "PrintDesignTableList");
  PrintNodes("NewlyRelatedPdmDesignTablePdmObjNodes", NewlyRelatedObjs);
  // Surplus entries have only relation nodes to print, since the document has no design table for
  // them.
  PrintNodes("SurplusDesignTableQktRepRelNodes", Surplus);
  QKT_TRACE("UntouchedDesignTables: ");
  QKT_CHECK_HR(PrintDesignTableList(Untouched), "PrintDesignTableList");
  QKT_RETURN_OK;
}
