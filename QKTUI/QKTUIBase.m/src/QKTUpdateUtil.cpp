// The documents of the update in the exchange map: the saved documents and the files derived
// from drawings.
#include "QKTUpdateUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATIAlias.h"
#include "CATIDftDocumentServices.h"
#include "CATIDrawing.h"
#include "CATIProduct.h"
#include "CATIxPDMItem.h"
#include "CATLib.h"
#include "QKTArchiveUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTMessageUtil.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTUserInterfaceUtil.h"

CATLONG64 QKTUpdateUtil::FileModificationTime(const CATUnicodeString& iusPath) {
  CATLONG64 Time = -1;
  if (CATGetFileModificationTime(iusPath.ConvertToChar(), &Time) != CATLibSuccess) Time = -1;
  return Time;
}

namespace {

// The source's own file, kept under a free name beside it while a document is written back over
// its name, and put back over what was written: the file is again the very file it was (its
// bytes and its times), which the exchange map's record describes. Kept by a second link where
// the volume makes links, else by a rename (the name then is free for the moment of the write).
class KeptSourceFile {
 public:
  explicit KeptSourceFile(const CATUnicodeString& iusPath) : m_path(iusPath.StdString()) {}
  KeptSourceFile(const KeptSourceFile&) = delete;
  KeptSourceFile& operator=(const KeptSourceFile&) = delete;
  // Whatever was not put back is put back: the source's file is never left under the other name.
  ~KeptSourceFile() { (void)PutBack(); }

  // Whether the file is kept (false: there is none, or it could not be kept; nothing changed).
  bool Keep() {
    struct stat st;
    if (::lstat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    for (int n = 1; n <= 100; ++n) {
      const std::string kept = m_path + ".duplicate-takeback-" + std::to_string(n);
      if (::link(m_path.c_str(), kept.c_str()) == 0) {
        m_kept = kept;
        return true;
      }
      if (errno == EEXIST) continue;
      if (!QKTFileUtil::RenameNoReplace(CATUnicodeString(m_path.c_str()), CATUnicodeString(kept.c_str()))) {
        if (errno == EEXIST) continue;
        return false;
      }
      m_kept = kept;
      return true;
    }
    return false;
  }

  // Puts the kept file back over its name (true), or there was nothing kept.
  bool PutBack() {
    if (m_kept.empty()) return true;
    if (::rename(m_kept.c_str(), m_path.c_str()) != 0) {
      QKT_TRACE(CATUnicodeString("KeptSourceFile::PutBack -> '") + m_path.c_str() + "' stays as '" + m_kept.c_str() +
                "'");
      return false;
    }
    // A rename between two links of one file leaves both: the second link goes.
    (void)::unlink(m_kept.c_str());  // gone already is fine
    m_kept.clear();
    return true;
  }

 private:
  std::string m_path, m_kept;
};

}  // namespace

bool QKTUpdateUtil::SaveBackAsDuplicateSource(CATDocument* ipDocument, const CATUnicodeString& iusSourceFileName,
                                              CATLONG64 iSourceTime) {
  QKTDebugUtil debug("QKTUpdateUtil::SaveBackAsDuplicateSource", 0);
  if (!ipDocument) return false;
  const CATUnicodeString usDuplicatePath = ipDocument->StorageName();
  // A file another program wrote over the copy since the duplicate saved it is that program's:
  // it stays where it is.
  const bool bCopyReplaced = ipDocument->FileChangedOnDisk();
  // The duplicate wrote only its own file: the source's file is still the one the document was
  // loaded from, unless another program changed it since (its time moved), and it stays that
  // file. The document is written back under its name only to be the document of that name.
  CATUnicodeString usSourcePath;
  if (FAILED(QKTFileUtil::CreateExMapFilePath(iusSourceFileName, &usSourcePath))) {
    CATError::CATCleanLastError();  // the save below reports the name
    usSourcePath = "";
  }
  const bool bSourceAsBefore = usSourcePath != "" && iSourceTime >= 0 && FileModificationTime(usSourcePath) == iSourceTime;
  KeptSourceFile Kept(usSourcePath);
  const bool bKept = usSourcePath != "" && Kept.Keep();
  if (FAILED(QKTDocUtil::SaveCatDocInExMapAs(ipDocument, iusSourceFileName, "", "", NULL, 0))) {
    QKT_TRACE("QKTUpdateUtil::SaveBackAsDuplicateSource -> '" + iusSourceFileName + "' could not be written again");
    CATError::CATCleanLastError();  // the caller tells the user what the document shows
    return false;
  }
  if (bKept && Kept.PutBack() && bSourceAsBefore) {
    // The document is its file again, as it was before the duplicate: the host learns that the
    // file on disk is the document's (no change of another program to ask about at its save).
    CATIxPDMItem_var spIxPDMItem(ipDocument);
    CATxPDMSessionServices::ItemRefresh Mode = CATxPDMSessionServices::ItemRefreshFromDisk;
    if (!spIxPDMItem || FAILED(CATxPDMSessionServices::RefreshItemInformation(spIxPDMItem, Mode))) {
      QKT_TRACE("QKTUpdateUtil::SaveBackAsDuplicateSource -> '" + iusSourceFileName + "' not refreshed from disk");
      CATError::CATCleanLastError();  // the document then counts as changed on disk: its save asks
    }
  }
  ipDocument->SetDirty(FALSE);
  if (usDuplicatePath == ipDocument->StorageName()) return true;
  if (bCopyReplaced) {
    CATUnicodeString usCopyName;
    if (FAILED(QKTFileUtil::GetFileNameFromPathString(usDuplicatePath, &usCopyName))) usCopyName = usDuplicatePath;
    CATError::CATCleanLastError();  // the path names the file all the same
    QKTUserInterfaceUtil::ListWarningAndShowAgain("QKTUpdateUtil.ReplacedCopyLeft_1901", {usCopyName});
    return true;
  }
  (void)CATDeleteFile(usDuplicatePath.ConvertToChar());  // gone already is fine
  return true;
}

void QKTUpdateUtil::TakeBackDuplicatedDrawing(const CATUnicodeString& iusCopyPath, const CATUnicodeString& iusSourceFileName,
                                              CATLONG64 iSourceTime,
                                              const std::function<void(CATDocument*)>& iBeforeSave) {
  QKTDebugUtil debug("QKTUpdateUtil::TakeBackDuplicatedDrawing", 0);
  CATDocument* pDocument = NULL;
  if (FAILED(QKTDocUtil::GetDocumentPtrInSession(iusCopyPath, &pDocument)) || !pDocument ||
      pDocument->StorageName() != iusCopyPath) {
    CATError::CATCleanLastError();  // no longer open: only the copy's file is left to go
    (void)CATDeleteFile(iusCopyPath.ConvertToChar());  // gone already is fine
    return;
  }
  if (iBeforeSave) iBeforeSave(pDocument);
  if (SaveBackAsDuplicateSource(pDocument, iusSourceFileName, iSourceTime)) return;
  CATUnicodeString usCopyName;
  if (FAILED(QKTFileUtil::GetFileNameFromPathString(iusCopyPath, &usCopyName))) usCopyName = iusCopyPath;
  CATError::CATCleanLastError();  // the path names the copy all the same
  QKTUserInterfaceUtil::ListWarningAndShowAgain("QKTDuplicateCmd.DrawingLeftOnCopy_1830", {iusSourceFileName, usCopyName});
}

HRESULT QKTUpdateUtil::SaveFileInExMap(const QKTPsnNodeForUpdate& iPsnNodeForUpdate) {
  QKTDebugUtil debug("QKTUpdateUtil::SaveFileInExMap", 0);
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
  QKT_CHECK_HR(iPsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL),
               "PsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode");
  QKTIPdmObjNode_var spIPdmObjNodeOnCatiaFileNode(spIPdmNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spIPdmObjNodeOnCatiaFileNode);
  unsigned char bIsArchive = FALSE;
  if (SUCCEEDED(QKTArchiveUtil::IsArchiveNode(spIPdmNodeOnCatiaFileNode, &bIsArchive)) && bIsArchive) {
    QKT_TRACE("Save Archive");
    QKT_CHECK_HR(QKTArchiveUtil::SaveAndPackArchive(iPsnNodeForUpdate), "QKTArchiveUtil::SaveAndPackArchive");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(SaveCorrespondingPsnDocument(iPsnNodeForUpdate), "SaveCorrespondingPsnDocument");
  QKT_RETURN_OK;
}

HRESULT QKTUpdateUtil::SaveCorrespondingPsnDocument(const QKTPsnNodeForUpdate& iPsnNodeForUpdate) {
  QKTDebugUtil debug("QKTUpdateUtil::SaveCorrespondingPsnDocument", 0);
  CATDocument* pDocument = NULL;
  CATUnicodeString usPsnNodeFilePath;
  CATIProduct_var spIProductOnReference;
  if (SUCCEEDED(iPsnNodeForUpdate.GetReferenceNode(&spIProductOnReference)) && !!spIProductOnReference) {
    const CATUnicodeString usPsnPartNumber = spIProductOnReference->GetPartNumber();
    if (usPsnPartNumber == "") return QKTReturnAssertionFailed("usPsnPartNumber != \"\"", __LINE__, __FILE__);
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usPsnPartNumber, &usPsnNodeFilePath), "QKTFileUtil::CreateExMapFilePath");
    QKT_CHECK_HR(QKTDocUtil::DvzGetDocForProduct(spIProductOnReference, usPsnPartNumber, &pDocument),
                 "QKTDocUtil::DvzGetDocForProduct");
    QKT_ASSERT(pDocument != NULL);
    if (usPsnNodeFilePath == "") return QKTReturnAssertionFailed("usPsnNodeFilePath != \"\"", __LINE__, __FILE__);
  } else {
    QKT_CHECK_HR(iPsnNodeForUpdate.GetDocumentFileInformation(&usPsnNodeFilePath, NULL),
                 "PsnNodeForUpdate.GetDocumentFileInformation");
    if (usPsnNodeFilePath == "") return QKTReturnAssertionFailed("usPsnNodeFilePath != \"\"", __LINE__, __FILE__);
    QKT_CHECK_HR(QKTDocUtil::GetDocumentPtrInSession(usPsnNodeFilePath, &pDocument),
                 "QKTDocUtil::GetDocumentPtrInSession");
    QKT_ASSERT(pDocument != NULL);
  }

  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode;
  QKT_CHECK_HR(iPsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode(&spIPdmNodeOnCatiaFileNode, NULL),
               "PsnNodeForUpdate.GetCorrespondingCatiaFilePdmNode");
  QKTIPdmObjNode_var spIPdmObjNodeOnCatiaFileNode(spIPdmNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spIPdmObjNodeOnCatiaFileNode);

  CATUnicodeString usTargetFileName;
  CATUnicodeString usNodeExMapPath;
  if (SUCCEEDED(QKTFileUtil::GetCatiaFileExMapPath(spIPdmObjNodeOnCatiaFileNode, &usNodeExMapPath)) &&
      usNodeExMapPath != usPsnNodeFilePath) {
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnCatiaFileNode, &usTargetFileName),
                 "QKTInfoUtil::GetCatiaFileNameFromPdm");
  }
  if (usTargetFileName == "") {
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usPsnNodeFilePath, &usTargetFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
    // A product's path is its bare part number: its file takes the document's type as extension.
    if (!!spIProductOnReference) {
      CATUnicodeString usDocType;
      QKT_CHECK_HR(QKTFileUtil::GetFileType(pDocument, &usDocType), "QKTFileUtil::GetFileType");
      usTargetFileName = usTargetFileName + "." + usDocType;
    }
  }
  // A name from the PDM becomes a file of the exchange map: the one check of outside names.
  QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(usTargetFileName), "QKTFileUtil::CheckExternalFileName");

  // A failed save has already put its one could-not-be-saved line into the information list.
  QKT_CHECK_HR(QKTDocUtil::SaveCatDocInExMapAs(pDocument, usTargetFileName, "", "", NULL, FALSE),
               "QKTDocUtil::SaveCatDocInExMapAs");
  QKT_RETURN_OK;
}

namespace {

CATUnicodeString DerivedDotsToUnderscores(const CATUnicodeString& iusText) {
  std::string text(iusText.ConvertToChar(), static_cast<size_t>(iusText.GetLengthInByte()));
  for (char& c : text)
    if (c == '.') c = '_';
  return CATUnicodeString(text);
}

// Makes the sheet the drawing's current sheet.
HRESULT SetCurrentSheet(const CATIDrawing_var& ispIDrawing, const CATBaseUnknown_var& ispSheet) {
  const CATIDftSheet_var spSheet(ispSheet);
  const HRESULT hr = !ispIDrawing || !spSheet ? E_FAIL : ispIDrawing->SetCurrentSheet(spSheet);
  if (FAILED(hr)) return QKTReturnFailedCall(hr, "CATIDrawing::SetCurrentSheet", __LINE__, __FILE__);
  return S_OK;
}

CATUnicodeString DerivedNumber(int iNumber) {
  CATUnicodeString usNumber;
  usNumber.BuildFromNum(iNumber);
  return usNumber;
}

// Appends the name after the one check of names that become files of the exchange map.
HRESULT DerivedAppendChecked(const CATUnicodeString& iusName, CATListValCATUnicodeString* pNames) {
  if (!pNames) return S_OK;
  QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(iusName), "QKTFileUtil::CheckExternalFileName");
  pNames->Append(iusName);
  return S_OK;
}

}  // namespace

HRESULT QKTUpdateUtil::GetDerived2DFileNames(const CATUnicodeString& iusDrawingName, const CATUnicodeString& iusRevision,
                                             const CATListValCATUnicodeString& iSheetAliases,
                                             CATListValCATUnicodeString* pCgmFileNames,
                                             CATListValCATUnicodeString* pPdfFileNames,
                                             CATListValCATUnicodeString* pHostPdfFileNames) {
  QKTDebugUtil debug("QKTUpdateUtil::GetDerived2DFileNames", 0);
  const int Count = iSheetAliases.Size();
  if (Count == 1) {
    const CATUnicodeString usBase = iusDrawingName + "-" + iusRevision;
    QKT_CHECK_HR(DerivedAppendChecked(usBase + ".cgm", pCgmFileNames), "DerivedAppendChecked");
    QKT_CHECK_HR(DerivedAppendChecked(usBase + ".pdf", pPdfFileNames), "DerivedAppendChecked");
    QKT_CHECK_HR(DerivedAppendChecked(iusDrawingName + "_" + DerivedDotsToUnderscores(iSheetAliases[1]) + ".pdf",
                                      pHostPdfFileNames),
                 "DerivedAppendChecked");
    QKT_RETURN_OK;
  }
  for (int k = 1; k <= Count; k++) {
    const CATUnicodeString usBase = iusDrawingName + "-" + iusRevision + "-" + DerivedNumber(k);
    QKT_CHECK_HR(DerivedAppendChecked(usBase + ".cgm", pCgmFileNames), "DerivedAppendChecked");
    QKT_CHECK_HR(DerivedAppendChecked(usBase + ".pdf", pPdfFileNames), "DerivedAppendChecked");
    QKT_CHECK_HR(DerivedAppendChecked(iusDrawingName + "_" + DerivedDotsToUnderscores(iSheetAliases[k]) + ".pdf",
                                      pHostPdfFileNames),
                 "DerivedAppendChecked");
  }
  QKT_RETURN_OK;
}

HRESULT QKTUpdateUtil::SaveDerived2DFilesInExMap(CATDocument* pDrwDoc, const CATUnicodeString& iusRevision,
                                                 CATListValCATUnicodeString* pDerivedCgmFileNames,
                                                 CATListValCATUnicodeString* pDerivedCgmFilePaths,
                                                 CATListValCATUnicodeString* pDerivedPdfFileNames,
                                                 CATListValCATUnicodeString* pDerivedPdfFilePaths) {
  QKTDebugUtil debug("QKTUpdateUtil::SaveDerived2DFilesInExMap", 0);
  QKT_ASSERT(pDrwDoc != NULL);
  if (pDerivedCgmFileNames) {
    QKT_ASSERT(pDerivedCgmFilePaths != NULL);
    pDerivedCgmFileNames->RemoveAll();
    pDerivedCgmFilePaths->RemoveAll();
  }
  if (pDerivedPdfFileNames) {
    QKT_ASSERT(pDerivedPdfFilePaths != NULL);
    pDerivedPdfFileNames->RemoveAll();
    pDerivedPdfFilePaths->RemoveAll();
  }
  CATIDftDocumentServices_var spIDftDocServices(pDrwDoc);
  QKT_CHECK_VAR(spIDftDocServices);
  CATIDrawing* pIDrawing = NULL;
  QKT_CHECK_HR(spIDftDocServices->GetDrawing(IID_CATIDrawing, reinterpret_cast<void**>(&pIDrawing)),
               "pIDftDocServices->QueryInterface(IID_CATIDrawing)");
  QKT_ASSERT(pIDrawing != NULL);
  CATIDrawing_var spIDrawing(pIDrawing);
  pIDrawing->Release();
  QKT_CHECK_VAR(spIDrawing);
  CATListValCATBaseUnknown_var SheetList;
  QKT_CHECK_HR(spIDrawing->GetSheets(SheetList), "spIDrawing->GetSheets");
  CATUnicodeString usCount;
  usCount.BuildFromNum(SheetList.Size());
  QKT_TRACE("QKTUpdateUtil::SaveDerived2DFilesInExMap -> SheetList.Size() == " + usCount);
  CATUnicodeString usFileName, usDrawingName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(pDrwDoc, &usFileName, NULL), "QKTFileUtil::GetFileName");
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usDrawingName),
               "QKTFileUtil::GetFileNameWithoutExtension");

  CATListValCATUnicodeString Aliases;
  for (int k = 1; k <= SheetList.Size(); k++) {
    CATIAlias_var spIAliasOnSheet(SheetList[k]);
    CATIDftSheet_var spISheet(SheetList[k]);
    if (!!spIAliasOnSheet)
      Aliases.Append(spIAliasOnSheet->GetAlias());
    else if (!!spISheet)
      Aliases.Append(spISheet->GetName());
    else
      return QKTReturnNoInterface("spIAliasOnSheet", __LINE__, __FILE__);
  }
  CATListValCATUnicodeString CgmNames, PdfNames, HostPdfNames;
  QKT_CHECK_HR(GetDerived2DFileNames(usDrawingName, iusRevision, Aliases, &CgmNames, &PdfNames, &HostPdfNames),
               "QKTUpdateUtil::GetDerived2DFileNames");

  // One export; its file listed only when it wrote it.
  auto Export = [&](const CATUnicodeString& iusFormat, const CATUnicodeString& iusSuffix,
                    const CATUnicodeString& iusName, CATListValCATUnicodeString* pNames,
                    CATListValCATUnicodeString* pPaths) -> HRESULT {
    CATUnicodeString usSaved;
    if (FAILED(QKTDocUtil::SaveCatDocInExMapAs(pDrwDoc, "", iusFormat, iusSuffix, &usSaved, FALSE))) {
      QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
          QKTMessageUtil::CreationOfDerived2DFileFailedWarning(usFileName, iusFormat));
      return S_FALSE;
    }
    if (!pNames) return S_OK;
    CATUnicodeString usPath;
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(iusName, &usPath), "QKTFileUtil::CreateExMapFilePath");
    pNames->Append(iusName);
    pPaths->Append(usPath);
    return S_OK;
  };

  const int Count = SheetList.Size();
  if (Count == 1) {
    const CATUnicodeString usSuffix = "-" + iusRevision;
    if (pDerivedCgmFileNames)
      QKT_CHECK_HR(Export("cgm", usSuffix, CgmNames[1], pDerivedCgmFileNames, pDerivedCgmFilePaths), "Export cgm");
    if (pDerivedPdfFileNames)
      QKT_CHECK_HR(Export("pdf", usSuffix, PdfNames[1], pDerivedPdfFileNames, pDerivedPdfFilePaths), "Export pdf");
  } else {
    // The user's current sheet comes back after the exports.
    const CATBaseUnknown_var spUsersSheet = spIDrawing->GetCurrentSheet();
    struct SheetBack {
      const CATIDrawing_var& spDrawing;
      const CATBaseUnknown_var& spSheet;
      ~SheetBack() {
        if (!!spSheet) (void)SetCurrentSheet(spDrawing, spSheet);
      }
    } sheetBack{spIDrawing, spUsersSheet};
    for (int k = 1; k <= Count; k++) {
      CATUnicodeString usNumber;
      usNumber.BuildFromNum(k);
      if (pDerivedCgmFileNames) {
        // Each sheet is exported as the drawing's current sheet; a drawing that cannot switch
        // its current sheet gets no further CGM files rather than the same sheet under every name.
        QKT_CHECK_HR(SetCurrentSheet(spIDrawing, SheetList[k]), "CATIDrawing::SetCurrentSheet");
        QKT_CHECK_HR(Export("cgm", "-" + iusRevision + "-" + usNumber, CgmNames[k], pDerivedCgmFileNames,
                            pDerivedCgmFilePaths),
                     "Export cgm");
      }
    }
    if (pDerivedPdfFileNames && Count > 1 && Export("pdf", "", "", NULL, NULL) == S_OK) {
      for (int m = 1; m <= Count; m++) {
        unsigned char bWritten = FALSE;
        QKTFileUtil::FileExistsInExMap(HostPdfNames[m], &bWritten, NULL);  // not written: not sent
        if (!bWritten) {
          QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
              QKTMessageUtil::CreationOfDerived2DFileFailedWarning(usFileName, "pdf"));
          continue;
        }
        QKT_TRACE("QKTUpdateUtil::SaveDerived2DFilesInExMap -> renaming [" + HostPdfNames[m] + "] to [" + PdfNames[m] +
                  "]");
        QKT_CHECK_HR(QKTFileUtil::RenameFileInExMap(HostPdfNames[m], PdfNames[m], TRUE),
                     "QKTFileUtil::RenameFileInExMap");
        CATUnicodeString usPath;
        QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(PdfNames[m], &usPath), "QKTFileUtil::CreateExMapFilePath");
        pDerivedPdfFileNames->Append(PdfNames[m]);
        pDerivedPdfFilePaths->Append(usPath);
      }
    }
  }
  QKT_RETURN_OK;
}
