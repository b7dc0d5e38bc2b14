// The CATIA file of a PDM file node: its names and dates and its document in the session.
#include "CATDocument.h"
#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTPdmGraphUtil.h"

HRESULT QKTPdmGraphUtil::GetCatiaFileNodeInformation(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                                     CATUnicodeString* pusFileName, CATUnicodeString* pusCatiaDocType,
                                                     CATUnicodeString* pusPdmModDate,
                                                     CATUnicodeString* pusLocalModDate,
                                                     unsigned char* pbLoadedInSession) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetCatiaFileNodeInformation", 0);
  QKTINodeAttributes_var spINodeAttributesOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
  QKT_CHECK_VAR(spINodeAttributesOnCatiaFileNode);
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
  if (pusFileName != NULL) {
    QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnCatiaFileNode, pusFileName),
                 "QKTInfoUtil::GetCatiaFileNameFromPdm");
  }
  if (pusCatiaDocType != NULL) {
    QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
    CATUnicodeString usClassName;
    QKT_CHECK_HR(spIPdmNodeOnCatiaFileNode->GetClassName(&usClassName), "spIPdmNodeOnCatiaFileNode->GetClassName");
    QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypePdmToCat(usClassName, pusCatiaDocType, NULL),
                 "QKTPdmSessionUtil::CatDocTypePdmToCat");
  }
  if (pusPdmModDate != NULL) {
    QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
    QKT_CHECK_HR(QKTInfoUtil::GetLastModificationDateFromPdm(spIPdmNodeOnCatiaFileNode, pusPdmModDate),
                 "QKTInfoUtil::GetLastModificationDateFromPdm");
  }
  if (pusLocalModDate != NULL) {
    QKTINode_var spINodeOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
    QKT_CHECK_VAR(spINodeOnCatiaFileNode);
    QKT_CHECK_HR(QKTFileUtil::GetLastModificationFromCatiaFileQktNode(spINodeOnCatiaFileNode, pusLocalModDate),
                 "QKTFileUtil::GetLastModificationFromCatiaFileQktNode");
  }
  if (pbLoadedInSession != NULL) {
    CATUnicodeString usPath;
    QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spIPdmObjNodeOnCatiaFileNode, &usPath),
                 "QKTFileUtil::GetCatiaFileExMapPath");
    CATDocument* pDocument = NULL;
    if (FAILED(QKTFileUtil::FindDocumentInSession(usPath, &pDocument))) {
      CATError::CATCleanLastError();  // a failed search counts as not loaded
      pDocument = NULL;
    }
    *pbLoadedInSession = pDocument != NULL ? 1 : 0;
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                                      CATDocument** ppDocument) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetCatiaDocumentPtrInSession", 0);
  QKT_CHECK_VAR(spIPdmObjNodeOnCatiaFileNode);
  QKT_ASSERT(ppDocument != NULL);
  QKT_ASSERT(*ppDocument == NULL);
  CATUnicodeString usPath;
  QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spIPdmObjNodeOnCatiaFileNode, &usPath),
               "QKTFileUtil::GetCatiaFileExMapPath");
  if (FAILED(QKTFileUtil::FindDocumentInSession(usPath, ppDocument)) || *ppDocument == NULL) {
    CATError::CATCleanLastError();
    *ppDocument = NULL;
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}
