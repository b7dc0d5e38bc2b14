// The links of a part or drawing to other documents, as CATIA file nodes of the PDM graph.
//
// The host lists, among the links of a document, also the child documents of a document it
// links to, as if the document linked to them itself. FixMmlApiError takes those entries out
// again; SimulateMmlApiError adds them to a link list, to reproduce that listing in tests.
#include "QKTDocUtil.h"

#include "CATDocument.h"
#include "CATError.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTCatiaAPI.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPdmNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"

HRESULT QKTDocUtil::GetCatiaLinks(CATDocument* pDoc, CATListValCATBaseUnknown_var* pPdmFileNodes,
                                  CATListValCATUnicodeString* pLinkTypes) {
  QKTDebugUtil debug("QKTDocUtil::GetCatiaLinks", 0);
  QKT_ASSERT(pDoc != NULL);
  QKT_ASSERT(pPdmFileNodes != NULL);
  pPdmFileNodes->RemoveAll();
  if (pLinkTypes != NULL) pLinkTypes->RemoveAll();

  CATUnicodeString usDocType;
  QKT_CHECK_HR(GetDocumentType(pDoc, &usDocType), "QKTDocUtil::GetDocumentType");
  const bool bPart = usDocType == usCATPART;
  if (!bPart && usDocType != usCATDRAWING) QKT_RETURN_OK;

  CATListValCATUnicodeString Types, Paths;
  const QKTCatiaAPI CatiaAPI;  // for this call only
  QKT_CHECK_HR(CatiaAPI.GetAllPointedTypeAndPath(pDoc, &Types, &Paths), "QKTCatiaAPI::GetAllPointedTypeAndPath");
  QKT_CHECK_HR(FilterDocLinks(usDocType, &Types, &Paths), "QKTDocUtil::FilterDocLinks");
  if (FAILED(FixMmlApiError(&Types, &Paths))) {
    QKT_TRACE("QKTDocUtil::GetCatiaLinks -> the link list could not be repaired -> going on with it as it is");
    CATError::CATCleanLastError();
  }

  for (int i = 1; i <= Paths.Size(); ++i) {
    if (Paths[i] == "") continue;
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(Paths[i], &usFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
    if (usFileName == "") continue;
    CATUnicodeString usExtension;
    if (FAILED(QKTFileUtil::GetFileExtensionFromFileName(usFileName, &usExtension)) || usExtension == "") {
      CATError::CATCleanLastError();
      continue;
    }
    const bool bAccepted = usExtension == usCATPART || (!bPart && usExtension == usCATPRODUCT);
    if (!bAccepted) continue;
    CATUnicodeString usPdmFileObjInfo;
    QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo), "QKTInfoUtil::GetPdmFileObjInfo");
    QKTIPdmNode_var spIPdmNodeOnFile;
    if (FAILED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnFile, 0)) ||
        !spIPdmNodeOnFile) {
      CATError::CATCleanLastError();
      continue;
    }
    pPdmFileNodes->Append(spIPdmNodeOnFile);
    if (pLinkTypes != NULL) pLinkTypes->Append(Types[i]);
  }
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::FixMmlApiError(CATListValCATUnicodeString* pListOfTypes, CATListValCATUnicodeString* pListOfPaths) {
  QKTDebugUtil debug("QKTDocUtil::FixMmlApiError", 0);
  QKT_ASSERT(pListOfTypes != NULL);
  QKT_ASSERT(pListOfPaths != NULL);
  QKT_ASSERT(pListOfTypes->Size() == pListOfPaths->Size());
  if (pListOfPaths->Size() < 2) QKT_RETURN_OK;

  CATListValCATUnicodeString LinkNames;
  for (int i = 1; i <= pListOfPaths->Size(); ++i) {
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString((*pListOfPaths)[i], &usFileName),
                 "QKTFileUtil::GetFileNameFromPathString");
    LinkNames.Append(usFileName);
  }
  // Every child document of a linked document takes away one occurrence of its name.
  CATListValCATUnicodeString Remaining = LinkNames;
  for (int j = 1; j <= pListOfPaths->Size(); ++j) {
    CATListValCATUnicodeString ChildFileNames;
    QKT_CHECK_HR(GetAllChildDocFileNames((*pListOfPaths)[j], &ChildFileNames), "QKTDocUtil::GetAllChildDocFileNames");
    for (int k = 1; k <= ChildFileNames.Size(); ++k) {
      const int position = Remaining.Locate(ChildFileNames[k]);
      if (position > 0) Remaining.RemovePosition(position);
    }
  }
  // Nothing is removed before every lookup above has succeeded.
  for (int i = 1; i <= LinkNames.Size();) {
    if (Remaining.Locate(LinkNames[i]) > 0 || (*pListOfTypes)[i] != "Downstream") {
      ++i;
      continue;
    }
    QKT_TRACE("QKTDocUtil::FixMmlApiError -> removing the link to '" + LinkNames[i] +
              "': a child document of another linked document");
    LinkNames.RemovePosition(i);
    pListOfTypes->RemovePosition(i);
    pListOfPaths->RemovePosition(i);
  }
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::SimulateMmlApiError(CATListValCATUnicodeString* pListOfTypes,
                                        CATListValCATUnicodeString* pListOfPaths) {
  QKTDebugUtil debug("QKTDocUtil::SimulateMmlApiError", 0);
  QKT_ASSERT(pListOfTypes != NULL);
  QKT_ASSERT(pListOfPaths != NULL);
  if (pListOfPaths->Size() == 0) QKT_RETURN_OK;
  const CATUnicodeString usFirstPath = (*pListOfPaths)[1];
  CATListValCATUnicodeString ChildFileNames;
  QKT_CHECK_HR(GetAllChildDocFileNames(usFirstPath, &ChildFileNames), "QKTDocUtil::GetAllChildDocFileNames");
  if (ChildFileNames.Size() == 0) QKT_RETURN_OK;
  // The lists go in pairs: without a first type there is nothing to give the new entries.
  QKT_ASSERT(pListOfTypes->Size() >= 1);
  const CATUnicodeString usFirstType = (*pListOfTypes)[1];
  CATUnicodeString usDirPath;
  QKT_CHECK_HR(QKTFileUtil::GetDirPathFromPathString(usFirstPath, &usDirPath), "QKTFileUtil::GetDirPathFromPathString");
  for (int i = 1; i <= ChildFileNames.Size(); ++i) {
    CATUnicodeString usPath;
    QKT_CHECK_HR(QKTFileUtil::MakePath(usDirPath, ChildFileNames[i], &usPath), "QKTFileUtil::MakePath");
    pListOfTypes->Append(usFirstType);
    pListOfPaths->Append(usPath);
  }
  QKT_RETURN_OK;
}
