// The part that a drawing belongs to, through the links of the session index.
#include "CATIEditor.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPdmNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"

HRESULT QKTLoadManager::GetPartFromDrwNode(const CATIEditor_var& ispIEditorOnDrawing, QKTIPdmNode_var* pspIPdmNodeOnPart) {
  QKTDebugUtil debug("QKTLoadManager::GetPartFromDrwNode", 0);
  QKT_CHECK_VAR(ispIEditorOnDrawing);
  QKT_ASSERT(pspIPdmNodeOnPart != NULL);
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(ispIEditorOnDrawing, &usFileName), "QKTFileUtil::GetFileName");
  CATUnicodeString usPdmFileObjInfo;
  QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo), "QKTInfoUtil::GetPdmFileObjInfo");
  QKT_CHECK_HR(GetPdmPartForPdmObjName(usPdmFileObjInfo, pspIPdmNodeOnPart, 0), "QKTLoadManager::GetPdmPartForPdmObjName");
  QKT_RETURN_OK;
}
