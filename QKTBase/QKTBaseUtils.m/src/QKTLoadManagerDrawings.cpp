// The part that a drawing belongs to, through the links of the session index.
#include "CATError.h"
#include "CATIEditor.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"

namespace {
// The one part of the documents the drawing shows, by the part numbers of their file objects in
// the session index; NULL_var when they have none or each a part of its own.
QKTIPdmNode_var PartOfShownDocuments(QKTLoadManager& ioIndex, const CATIEditor_var& ispIEditorOnDrawing) {
  CATDocument* pDrawing = NULL;
  CATListValCATBaseUnknown_var FileNodes;
  if (FAILED(QKTDocUtil::GetDocumentPtr(ispIEditorOnDrawing, &pDrawing)) || pDrawing == NULL ||
      FAILED(QKTDocUtil::GetCatiaLinks(pDrawing, &FileNodes, NULL))) {
    CATError::CATCleanLastError();  // no document or links: no part either
    return NULL_var;
  }
  QKTIPdmNode_var spIPdmNodeOnFound;
  CATUnicodeString usFoundKey;
  for (int i = 1; i <= FileNodes.Size(); ++i) {
    CATUnicodeString usPartNumber, usKey;
    QKTIPdmNode_var spIPdmNodeOnPart;
    if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmNode_var(FileNodes[i]), &usPartNumber, 0, 0)) ||
        usPartNumber.IsNull() || FAILED(ioIndex.GetPdmPartForPartNumber(usPartNumber, &spIPdmNodeOnPart)) ||
        !spIPdmNodeOnPart) {
      CATError::CATCleanLastError();  // a document without a part in the index tells nothing
      continue;
    }
    QKTINodeAttributes_var spINodeAttributesOnPart(spIPdmNodeOnPart);
    if (!spINodeAttributesOnPart || FAILED(spINodeAttributesOnPart->GetKey(&usKey))) {
      CATError::CATCleanLastError();
      continue;
    }
    if (!!spIPdmNodeOnFound && usKey != usFoundKey) return NULL_var;
    spIPdmNodeOnFound = spIPdmNodeOnPart;
    usFoundKey = usKey;
  }
  return spIPdmNodeOnFound;
}
}  // namespace

HRESULT QKTLoadManager::GetPartFromDrwNode(const CATIEditor_var& ispIEditorOnDrawing, QKTIPdmNode_var* pspIPdmNodeOnPart) {
  QKTDebugUtil debug("QKTLoadManager::GetPartFromDrwNode", 0);
  QKT_CHECK_VAR(ispIEditorOnDrawing);
  QKT_ASSERT(pspIPdmNodeOnPart != NULL);
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(ispIEditorOnDrawing, &usFileName), "QKTFileUtil::GetFileName");
  CATUnicodeString usPdmFileObjInfo;
  QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo), "QKTInfoUtil::GetPdmFileObjInfo");
  const HRESULT hrOwn = GetPdmPartForPdmObjName(usPdmFileObjInfo, pspIPdmNodeOnPart, 0);
  if (SUCCEEDED(hrOwn) && !!*pspIPdmNodeOnPart) QKT_RETURN_OK;
  // A drawing that has not reached the PDM yet has no file object of its own: it belongs to
  // the part of the document it shows, so that its first update does not make a part for it.
  // A duplicate's drawing is the exception: it gets a new part of its own.
  QKTIPdmNode_var spIPdmNodeOnSourcePart, spIPdmNodeOnSourceFile, spIPdmNodeOnShown;
  (void)QKTGlobVarsUtil::GetPdmNodesForDuplicate(&spIPdmNodeOnSourcePart, &spIPdmNodeOnSourceFile, NULL,
                                                 NULL);  // always succeeds
  if (!spIPdmNodeOnSourcePart && !spIPdmNodeOnSourceFile)
    spIPdmNodeOnShown = PartOfShownDocuments(*this, ispIEditorOnDrawing);
  if (!!spIPdmNodeOnShown) {
    *pspIPdmNodeOnPart = spIPdmNodeOnShown;
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(FAILED(hrOwn) ? hrOwn : E_FAIL, "QKTLoadManager::GetPdmPartForPdmObjName");
  QKT_RETURN_OK;
}
