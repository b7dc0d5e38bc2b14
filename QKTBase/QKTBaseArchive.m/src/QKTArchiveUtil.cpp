// The archive tests (is it an archive, its root, has it changed) and the save of an archive.
#include "QKTArchiveUtil.h"

#include "QKTArchiveNames.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTArchiveManager.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"

namespace {

// Takes over the list from GetAllChildren, so it is freed on every way out of the caller. The
// product must not be null. The result may be, which is why the loops test it first; its entries
// count from 1.
std::unique_ptr<CATListValCATBaseUnknown_var> AllChildren(const CATIProduct_var& spIProduct) {
  return std::unique_ptr<CATListValCATBaseUnknown_var>(spIProduct->GetAllChildren("CATIProduct"));
}

}  // namespace

// The call can succeed without finding the entry, so the found flag is tested along with the
// result. An entry that is found but empty counts as success here, and callers that need a real
// name test for that themselves.
HRESULT QKTArchiveContentFileName(const QKTIPdmNode_var& spIPdmNode, CATUnicodeString* pusName) {
  unsigned char bFound = 0;
  if (!spIPdmNode || FAILED(spIPdmNode->GetQktInfoAttr(kArchiveContentFileNameAttribute, pusName, 0, &bFound, 1)) ||
      !bFound) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKT: spPdmNode->GetQktInfoAttr failed");
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}

// A missing node or one without a class name is a valid question with the answer 0, not a failure.
// IsArchiveRoot relies on this when it passes an empty node. Failures are kept for a null output
// pointer and a class lookup that goes wrong.
HRESULT QKTArchiveUtil::IsArchiveNode(const QKTIPdmNode_var& spIPdmNode, unsigned char* pbIsArchiveNode) {
  QKTDebugUtil debug("QKTArchiveUtil::IsArchiveNode", 0);
  if (pbIsArchiveNode == NULL) QKT_RETURN_FAIL;
  *pbIsArchiveNode = 0;
  CATUnicodeString usClass;
  if (!spIPdmNode || FAILED(spIPdmNode->GetClassName(&usClass)) || usClass == "") {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  unsigned char bIs = 0;
  QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_ARCHIVE, usClass, &bIs),
               "QKTPdmSessionUtil::IsCatiaFileClass");
  *pbIsArchiveNode = bIs ? 1 : 0;
  QKT_RETURN_OK;
}

// Fails when the product has no PDM node, so success promises a node that isn't null. A caller for
// whom a product without a node is normal has to clean up the error, as IsArchiveRoot does.
HRESULT QKTArchiveUtil::GetPdmObjectForPsn(const CATIProduct_var& spIProduct, QKTIPdmNode_var* pspIPdmNodeOnCatiaFile) {
  QKTDebugUtil debug("QKTArchiveUtil::GetPdmObjectForPsn", 0);
  QKT_ASSERT(pspIPdmNodeOnCatiaFile != NULL);
  QKTILinkToQkt_var spILinkToQkt(spIProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bExists = 0;
  QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bExists, pspIPdmNodeOnCatiaFile),
               "QKTILinkToQkt::CatiaFilePdmNodeExists");
  if (!bExists || !*pspIPdmNodeOnCatiaFile) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// Unlike IsArchiveRoot, this passes on the failure when the product has no PDM node; the output is
// then 0.
HRESULT QKTArchiveUtil::IsPsnNodeArchiveNode(const CATIProduct_var& spIProduct, unsigned char* pbIsArchiveNode) {
  QKTDebugUtil debug("QKTArchiveUtil::IsPsnNodeArchiveNode", 0);
  if (pbIsArchiveNode == NULL) QKT_RETURN_FAIL;
  *pbIsArchiveNode = 0;
  QKTIPdmNode_var spNode;
  const HRESULT hr = GetPdmObjectForPsn(spIProduct, &spNode);
  if (FAILED(hr)) return hr;
  return IsArchiveNode(spNode, pbIsArchiveNode);
}

// Goes from the node to its structure file name, joins that with the exchange map directory, and
// asks the archive manager for the FILENAME of the root in that file. It doesn't parse anything:
// the structure file must have been read under the same path beforehand.
HRESULT QKTArchiveUtil::GetRootFileName(const QKTIPdmNode_var& spIPdmNodeOnArchive, CATUnicodeString* pusRootFileName) {
  QKTDebugUtil debug("QKTArchiveUtil::GetRootFileName", 0);
  if (pusRootFileName == NULL) QKT_RETURN_FAIL;
  *pusRootFileName = "";
  CATUnicodeString usExMap, usContentName, usStructureFile;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  if (FAILED(QKTArchiveContentFileName(spIPdmNodeOnArchive, &usContentName)) || usContentName == "") QKT_RETURN_FAIL;
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMap, usContentName, &usStructureFile),
               "QKTFileUtil::JoinExternalFileName");
  *pusRootFileName = QKTArchiveManager::Get().GetRootAttribute(usStructureFile, kArchiveFileNameAttribute);
  // Covers a structure file that hasn't been read as well as a root without a file name.
  if (*pusRootFileName == "") QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// A product is the root if its PDM node is of the archive class and its reference file bears the
// name that the structure file gives to the root. The class alone isn't enough for the answer 1.
HRESULT QKTArchiveUtil::IsArchiveRoot(CATIProduct_var& spIProduct, unsigned char* pbIsArchiveRoot) {
  QKTDebugUtil debug("QKTArchiveUtil::IsArchiveRoot", 0);
  if (pbIsArchiveRoot == NULL) QKT_RETURN_FAIL;
  *pbIsArchiveRoot = 0;
  QKTIPdmNode_var spNode;
  // A product without a PDM node can't be an archive root, so the failure becomes an empty node,
  // for which IsArchiveNode answers 0.
  if (FAILED(GetPdmObjectForPsn(spIProduct, &spNode))) {
    CATError::CATCleanLastError();
    spNode = QKTIPdmNode_var();
  }
  unsigned char bArchive = 0;
  QKT_CHECK_HR(IsArchiveNode(spNode, &bArchive), "QKTArchiveUtil::IsArchiveNode");
  if (!bArchive) QKT_RETURN_OK;
  CATUnicodeString usRootFileName, usReferenceFileName;
  const HRESULT hrRoot = GetRootFileName(spNode, &usRootFileName);
  const HRESULT hrRef = QKTFileUtil::GetReferenceFileName(spIProduct, &usReferenceFileName);
  // Both results are already held in variables, so one clean serves for both lookups. If either
  // failed, the answer is 0 and the method still succeeds.
  CATError::CATCleanLastError();
  if (SUCCEEDED(hrRoot) && SUCCEEDED(hrRef) && usRootFileName != "" && usRootFileName == usReferenceFileName) {
    QKT_TRACE("found root: " + usRootFileName);
    *pbIsArchiveRoot = 1;
  }
  QKT_RETURN_OK;
}

// A product belongs to an archive if it or one of its ancestors is an archive root. For a part P
// under S under the root R, the tests run on P, S and R, and the result is content 1, root 0. For
// R itself both are 1. The root output may be null and speaks of the given product only.
HRESULT QKTArchiveUtil::IsArchiveContent(CATIProduct_var& spIProduct, unsigned char* pbIsArchiveContent,
                                         unsigned char* pbIsArchiveRoot) {
  QKTDebugUtil debug("QKTArchiveUtil::IsArchiveContent", 0);
  if (pbIsArchiveContent == NULL) QKT_RETURN_FAIL;
  if (pbIsArchiveRoot) *pbIsArchiveRoot = 0;
  *pbIsArchiveContent = 0;
  if (!spIProduct) QKT_RETURN_OK;
  unsigned char bRoot = 0;
  if (SUCCEEDED(IsArchiveRoot(spIProduct, &bRoot)) && bRoot) {
    *pbIsArchiveContent = 1;
    if (pbIsArchiveRoot) *pbIsArchiveRoot = 1;
    QKT_RETURN_OK;
  }
  CATError::CATCleanLastError();
  // Climbs until a father is missing, which marks the top of the tree, or until the nearest
  // archive root is found.
  for (CATIProduct_var spFather = spIProduct->GetFatherProduct(); !!spFather; spFather = spFather->GetFatherProduct()) {
    bRoot = 0;
    if (SUCCEEDED(IsArchiveRoot(spFather, &bRoot)) && bRoot) {
      *pbIsArchiveContent = 1;
      break;
    }
    // A failed test on one ancestor doesn't end the climb, and its error must not remain for the
    // caller to find.
    CATError::CATCleanLastError();
  }
  QKT_RETURN_OK;
}

HRESULT QKTArchiveUtil::ValidateArchiveInCatia(const CATUnicodeString&, const QKTIPdmNode_var&, const CATIProduct_var&,
                                               unsigned char* pbFailed) {
  if (pbFailed == NULL) QKT_RETURN_FAIL;
  *pbFailed = 0;
  QKT_RETURN_OK;
}

// Entries that aren't PDM nodes or have no class name are skipped. The first archive that fails to
// unpack ends the loop with an error, while those before it stay unpacked.
HRESULT QKTArchiveUtil::ProcessArchivesBeforeOpen(CATListValCATBaseUnknown_var& Nodes) {
  QKTDebugUtil debug("QKTArchiveUtil::ProcessArchivesBeforeOpen", 0);
  for (int i = 1; i <= Nodes.Size(); ++i) {
    QKTIPdmNode_var spNode(Nodes[i]);
    if (!spNode) continue;
    CATUnicodeString usClass;
    if (FAILED(spNode->GetClassName(&usClass))) {
      CATError::CATCleanLastError();
      usClass = "";
    }
    if (usClass == "") continue;
    unsigned char bArchive = 0;
    QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_ARCHIVE, usClass, &bArchive),
                 "QKTPdmSessionUtil::IsCatiaFileClass");
    if (bArchive) QKT_CHECK_HR(UnpackArchive(spNode), "QKTArchiveUtil::UnpackArchive");
  }
  QKT_RETURN_OK;
}

// Runs through several tests and stops at the first that finds a change: non-CATIA files, the root
// and then the children modified in the session, files removed from or added to the structure, and
// last the stamps on disk. It answers 0 only when all of them pass. A missing PDM node or
// structure file name is a failure, not a change.
HRESULT QKTArchiveUtil::IsArchiveDirty(const CATIProduct_var& spIProductOnArchiveRoot, unsigned char* pbIsDirty) {
  QKTDebugUtil debug("QKTArchiveUtil::IsArchiveDirty", 0);
  QKT_CHECK_VAR(spIProductOnArchiveRoot);
  QKT_ASSERT(pbIsDirty != NULL);
  *pbIsDirty = 0;
  QKTILinkToQkt_var spILinkToQkt(spIProductOnArchiveRoot);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bExists = 0;
  QKTIPdmNode_var spArchiveNode;
  QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bExists, &spArchiveNode), "QKTILinkToQkt::CatiaFilePdmNodeExists");
  if (!bExists || !spArchiveNode) QKT_RETURN_FAIL;
  CATUnicodeString usExMap, usContentName, usStructureFile;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  if (FAILED(QKTArchiveContentFileName(spArchiveNode, &usContentName))) {
    QKT_TRACE("QKTArchiveUtil::IsArchiveDirty -> spIPdmNodeOnArchiveFileObj->GetQktInfoAttr did not succeed");
    QKT_RETURN_FAIL;
  }
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMap, usContentName, &usStructureFile),
               "QKTFileUtil::JoinExternalFileName");
  QKTArchiveManager& manager = QKTArchiveManager::Get();

  if (manager.GetNonCatiaChanged(usStructureFile)) {
    QKT_TRACE("Non Catia dirty");
    *pbIsDirty = 1;
    QKT_RETURN_OK;
  }

  CATUnicodeString usRootFileName, usRootPath;
  // Without a root name this one test is skipped and the later ones decide.
  if (FAILED(GetRootFileName(spArchiveNode, &usRootFileName))) CATError::CATCleanLastError();
  if (usRootFileName != "" && SUCCEEDED(QKTFileUtil::JoinExternalFileName(usExMap, usRootFileName, &usRootPath))) {
    unsigned char bModified = 0;
    if (SUCCEEDED(QKTDocUtil::DocumentIsModifiedInSession(usRootPath, &bModified)) && bModified) {
      QKT_TRACE("Root dirty");
      *pbIsDirty = 1;
      QKT_RETURN_OK;
    }
  }
  CATError::CATCleanLastError();

  // The documents of the structure as it stands in the session.
  std::vector<CATUnicodeString> presentPaths;
  // Paths serve to drop repeats and to look up stamps, names to compare with the structure file,
  // which records names.
  std::unordered_set<std::string> presentPathSet, presentNames;
  auto addPresent = [&](const CATUnicodeString& iusPath) {
    // Several instances can share one document. The insert reports whether the path is new, so
    // each document is listed once.
    if (iusPath == "" || !presentPathSet.insert(iusPath.StdString()).second) return;
    CATUnicodeString usName;
    (void)QKTFileUtil::GetFileNameFromPathString(iusPath, &usName);  // always succeeds with a name out
    presentPaths.push_back(iusPath);
    presentNames.insert(usName.StdString());
  };
  CATUnicodeString usPath;
  (void)GetProductFullPathAndType(spIProductOnArchiveRoot, &usPath, NULL);  // always succeeds with a path out
  addPresent(usPath);
  std::unique_ptr<CATListValCATBaseUnknown_var> all = AllChildren(spIProductOnArchiveRoot);
  // Modified documents are looked for while the list is built, so a hit saves the comparison with
  // the structure file and the reading of stamps.
  for (int i = 1; all && i <= all->Size(); ++i) {
    CATIProduct_var spChild((*all)[i]);
    if (!spChild) continue;
    usPath = "";
    (void)GetProductFullPathAndType(spChild, &usPath, NULL);  // always succeeds with a path out
    unsigned char bModified = 0;
    if (usPath != "" && SUCCEEDED(QKTDocUtil::DocumentIsModifiedInSession(usPath, &bModified)) && bModified) {
      QKT_TRACE("child dirty");
      *pbIsDirty = 1;
      QKT_RETURN_OK;
    }
    CATError::CATCleanLastError();
    addPresent(usPath);
  }

  // The documents the structure file names.
  CATListValCATUnicodeString recorded;
  // The parts come first and the root is appended, since the manager gives the two separately.
  manager.GetPartAttributes(usStructureFile, kArchiveFileNameAttribute, recorded);
  recorded.Append(manager.GetRootAttribute(usStructureFile, kArchiveFileNameAttribute));
  std::unordered_set<std::string> recordedNames;
  for (const CATUnicodeString& usName : recorded) {
    // A part without data or a missing root yields an empty name, which must not be taken for a
    // removed file.
    if (usName == "") continue;
    recordedNames.insert(usName.StdString());
    // The sets are compared in both directions. If A, B and R are recorded and A, C and R are
    // present, B is found here as removed; were B still there too, C would be found by the next
    // loop as added. If the structure file was never read, nothing is recorded, and the first
    // document present counts as added.
    if (!presentNames.count(usName.StdString())) {
      QKT_TRACE("removed File");
      *pbIsDirty = 1;
      QKT_RETURN_OK;
    }
  }
  for (const CATUnicodeString& usPresent : presentPaths) {
    CATUnicodeString usName;
    (void)QKTFileUtil::GetFileNameFromPathString(usPresent, &usName);  // always succeeds with a name out
    if (!recordedNames.count(usName.StdString())) {
      QKT_TRACE("added File");
      *pbIsDirty = 1;
      QKT_RETURN_OK;
    }
  }
  // By now the names agree, so only the contents can differ. A document counts as changed if it
  // was never stamped, if its file can't be read any more, or if its time or size is no longer the
  // recorded one.
  for (const CATUnicodeString& usPresent : presentPaths) {
    const CATUnicodeString usRecorded = QKTTimeStampManager::Get().GetTimeStamp(usPresent);
    CATUnicodeString usNow;
    if (FAILED(QKTTimeStampManager::ReadStamp(usPresent, &usNow)) || usRecorded == "" || usNow == "" ||
        usNow != usRecorded) {
      QKT_TRACE("timestamp check failed");
      *pbIsDirty = 1;
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_OK;
}

// Writes one document into the directory under its own file name. A document open in the session
// is saved from there, so that unsaved edits are included; otherwise the file is copied. The
// target path is set before the write, so it may hold a value even when the method fails, and it
// is meaningful only on success.
HRESULT QKTArchiveUtil::SaveToDir(const CATUnicodeString& usSourcePath, const CATUnicodeString& usTargetDir,
                                  CATUnicodeString& usTargetPath) {
  QKTDebugUtil debug("QKTArchiveUtil::SaveToDir", 0);
  CATUnicodeString usName;
  (void)QKTFileUtil::GetFileNameFromPathString(usSourcePath, &usName);  // always succeeds with a name out
  QKT_CHECK_HR(QKTFileUtil::MakePath(usTargetDir, usName, &usTargetPath), "QKTFileUtil::MakePath");
  QKT_TRACE("QKTArchiveUtil::SaveToDir -> usExmapFullPath:[" + usTargetPath + "]");
  bool bOk = false;
  CATDocument* pDocument = NULL;
  if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(usSourcePath, pDocument)) && pDocument) {
    CATUnicodeString usBefore, usAfter;
    // An empty stamp means that there is no target file yet.
    if (FAILED(QKTTimeStampManager::ReadStamp(usTargetPath, &usBefore))) usBefore = "";
    pDocument->SetReadOnly(FALSE);
    // The second, identical call runs only if the first one failed, which makes it a single retry.
    bOk = SUCCEEDED(CATDocumentServices::SaveAs(*pDocument, usTargetPath, "", FALSE)) ||
          SUCCEEDED(CATDocumentServices::SaveAs(*pDocument, usTargetPath, "", FALSE));
    if (bOk) {
      if (FAILED(QKTTimeStampManager::ReadStamp(usTargetPath, &usAfter))) usAfter = "";
      // SaveAs can report success without having written the target. If the stamp was 100.5:2048
      // before and is the same afterwards, or there is still no file, the source is copied
      // instead. With a new stamp such as 160.0:2100 the saved file stands.
      if (usAfter == "" || usAfter == usBefore) bOk = SUCCEEDED(QKTFileUtil::CopyFile(usSourcePath, usTargetPath));
    }
  } else {
    bOk = SUCCEEDED(QKTFileUtil::CopyFile(usSourcePath, usTargetPath));
  }
  // Even a good result can follow a failed first attempt or stamp read, so the last error is
  // cleaned in either case. It has to happen before the error for the caller is set below, or that
  // one would be lost.
  CATError::CATCleanLastError();
  if (!bOk) {
    QKT_TRACE("QKTArchiveUtil::SaveToDir -> could not save [" + usSourcePath + "] as [" + usTargetPath + "]");
    QKT_RETURN_ERROR(QKTMessageUtil::SaveToDirFailedError(usTargetDir));
  }
  // Taken after the last write, so that it describes the final file. IsArchiveDirty later compares
  // the file at this path with it.
  QKTTimeStampManager::Get().Update(usTargetPath);
  QKT_RETURN_OK;
}

// Saves the document of one product and adds the path of the saved file, not of the source, to the
// list that goes into the archive.
HRESULT QKTArchiveUtil::CopySingleArchiveFileToXmap(const CATIProduct_var& spIProduct, const CATUnicodeString& usTargetDir,
                                                    CATListValCATUnicodeString* pFiles) {
  QKTDebugUtil debug("QKTArchiveUtil::CopySingleArchiveFileToXmap", 0);
  if (!spIProduct || pFiles == NULL) QKT_RETURN_FAIL;
  // Saved as a whole document, in the design work mode.
  QKTPsnTreeUtil::SetDesignWorkMode(spIProduct);
  CATUnicodeString usPath;
  // A product without a path has no file to save, and a path that is already in the list needs no
  // second save. Both count as done, so the loop of the caller carries on with the next product.
  if (FAILED(GetProductFullPathAndType(spIProduct, &usPath, NULL)) || usPath == "" || pFiles->Locate(usPath) > 0) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  CATUnicodeString usTarget;
  QKT_CHECK_HR(SaveToDir(usPath, usTargetDir, usTarget), "SaveToDir");
  pFiles->Append(usTarget);
  QKT_RETURN_OK;
}

// Starts with an empty list, saves the children and then the root, so an entry added for the root
// comes last. The first failure ends the run; files saved until then stay in the directory.
HRESULT QKTArchiveUtil::CopyArchiveFilesToXmap(const CATIProduct_var& spIProductOnRoot, const CATUnicodeString& usTargetDir,
                                               CATListValCATUnicodeString* pFiles) {
  QKTDebugUtil debug("QKTArchiveUtil::CopyArchiveFilesToXmap", 0);
  if (!spIProductOnRoot || pFiles == NULL) {
    QKT_TRACE("QKT: AttachArchive: Selected is NULL");
    QKT_RETURN_FAIL;
  }
  QKTPsnTreeUtil::SetDesignWorkMode(spIProductOnRoot);
  pFiles->RemoveAll();
  std::unique_ptr<CATListValCATBaseUnknown_var> all = AllChildren(spIProductOnRoot);
  for (int i = 1; all && i <= all->Size(); ++i) {
    CATIProduct_var spChild((*all)[i]);
    if (!spChild) continue;
    QKT_CHECK_HR(CopySingleArchiveFileToXmap(spChild, usTargetDir, pFiles), "CopySingleArchiveFileToXmap");
  }
  QKT_CHECK_HR(CopySingleArchiveFileToXmap(spIProductOnRoot, usTargetDir, pFiles), "CopySingleArchiveFileToXmap");
  QKT_RETURN_OK;
}

// Does the whole save in a fixed order: settle the names, save the documents, settle the non-CATIA
// files, write the structure file, pack, mark the root, and read the structure file back. Each
// step uses what the earlier ones left in the directory, and a failure stops the rest without
// undoing what is already written.
HRESULT QKTArchiveUtil::SaveAndPackArchive(const CATIProduct_var& spIProductOnArchiveRoot,
                                           const QKTIPdmNode_var& spIPdmNodeOnArchive) {
  QKTDebugUtil debug("QKTArchiveUtil::SaveAndPackArchive", 0);
  QKT_CHECK_VAR(spIProductOnArchiveRoot);
  QKTILinkToQkt_var spILinkToQkt(spIProductOnArchiveRoot);
  QKT_CHECK_VAR(spILinkToQkt);
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(spILinkToQkt->GetCatiaPartNumberForLink(&usPartNumber, 0), "QKTILinkToQkt::GetCatiaPartNumberForLink");
  // The archive name, and for a new archive the structure file name too, are built from the part
  // number, so it can't be empty.
  QKT_ASSERT(usPartNumber != "");

  CATUnicodeString usExMap, usContentName, usRootFileName;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMap), "QKTSchemaUtil::GetExMapPath");
  // Without a node this is a new archive, and part number P100 gives the structure file P100.xml.
  // With a node, the name stored there is kept, even if the part number has changed since.
  if (!spIPdmNodeOnArchive) {
    usContentName = usPartNumber + ".xml";
    QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductOnArchiveRoot, &usRootFileName),
                 "QKTFileUtil::GetReferenceFileName");
  } else {
    if (FAILED(QKTArchiveContentFileName(spIPdmNodeOnArchive, &usContentName))) {
      QKT_TRACE("QKT: spIPdmNode->GetQktInfoAttr failed");
      QKT_RETURN_FAIL;
    }
    // The root name is found only if the structure file has been read. If it can't be had that
    // way, the file name of the product itself takes its place.
    if (FAILED(GetRootFileName(spIPdmNodeOnArchive, &usRootFileName))) {
      CATError::CATCleanLastError();
      QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProductOnArchiveRoot, &usRootFileName),
                   "QKTFileUtil::GetReferenceFileName");
    }
  }
  // Part numbers and the node's entry come from outside: both go through the checked join.
  CATUnicodeString usStructureFile, usArchivePath;
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMap, usContentName, &usStructureFile),
               "QKTFileUtil::JoinExternalFileName");
  QKT_TRACE("QKT: usRootFullPath: " + usExMap + "/" + usRootFileName);
  QKT_TRACE("QKT: usStructureFullPath: " + usStructureFile);

  CATListValCATUnicodeString files;
  // Comes first because packing needs the list of saved files, and because it brings the documents
  // into the directory for which the structure file is then written.
  QKT_CHECK_HR(CopyArchiveFilesToXmap(spIProductOnArchiveRoot, usExMap, &files), "QKTArchiveUtil::CopyArchiveFilesToXmap");
  // Missing non-CATIA files are settled before the structure file is written, so that one the
  // user leaves out is no longer named in it.
  CATListValCATUnicodeString nonCatia;
  QKT_CHECK_HR(CollectNonCatiaFiles(usStructureFile, &nonCatia), "QKTArchiveUtil::CollectNonCatiaFiles");
  QKT_CHECK_HR(WriteStructureFile(spIProductOnArchiveRoot, usStructureFile, usExMap), "QKTArchiveUtil::WriteStructureFile");
  // Always follows the current part number: P100 gives P100.DVZArchive.
  const CATUnicodeString usArchiveName = usPartNumber + ".DVZArchive";
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMap, usArchiveName, &usArchivePath),
               "QKTFileUtil::JoinExternalFileName");
  QKT_CHECK_HR(PackArchive(usArchivePath, usStructureFile, files), "QKTArchiveUtil::PackArchive");
  // Only after packing has succeeded, so that the load manager isn't told of an archive that
  // couldn't be made.
  QKT_CHECK_HR(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(usPartNumber, 1, usArchiveName),
               "QKTLoadManager::SetCatiaFileIsDvzArchiveRoot");
  (void)QKTArchiveManager::Get().Read(usStructureFile);  // just written by us; a failure shows in the next test
  // Has to follow the read above, which puts a new record in place of the old one; stamps set on
  // the old record would be lost with it.
  QKT_CHECK_HR(QKTArchiveManager::Get().SetTimeStampForNonCatiaFiles(usStructureFile),
               "QKTArchiveManager::SetTimeStampForNonCatiaFiles");
  QKT_RETURN_OK;
}

// Finds the product and the PDM node for an update entry and leaves the work to the other
// overload. If the lookup succeeds without giving a node, that overload treats the archive as new.
HRESULT QKTArchiveUtil::SaveAndPackArchive(const QKTPsnNodeForUpdate& PsnNodeForUpdate) {
  QKTDebugUtil debug("QKTArchiveUtil::SaveAndPackArchive", 0);
  CATListValCATBaseUnknown_var instances;
  QKT_CHECK_HR(PsnNodeForUpdate.GetInstanceNodeList(&instances), "QKTPsnNodeForUpdate::GetInstanceNodeList");
  CATIProduct_var spIProduct;
  // A single instance is used directly. With none or several, no one instance stands for the
  // entry, so the reference product is taken.
  if (instances.Size() == 1) {
    spIProduct = instances[1];
  } else {
    QKT_CHECK_HR(PsnNodeForUpdate.GetReferenceNode(&spIProduct), "QKTPsnNodeForUpdate::GetReferenceNode");
  }
  QKT_CHECK_VAR(spIProduct);
  QKTIPdmNode_var spIPdmNodeOnArchive;
  QKT_CHECK_HR(PsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnArchive, NULL),
               "QKTPsnNodeForUpdate::GetCorrespondingCatiaFilePdmNode");
  QKT_CHECK_HR(SaveAndPackArchive(spIProduct, spIPdmNodeOnArchive), "QKTArchiveUtil::SaveAndPackArchive");
  QKT_RETURN_OK;
}
