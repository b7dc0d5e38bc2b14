// File names seen through the PDM session: the PDM class of a file's document type.
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTPdmSessionUtil.h"

HRESULT QKTFileUtil::GetPdmFileClass(const CATUnicodeString& usFileName, CATUnicodeString* pusPdmFileClass) {
  QKTDebugUtil debug("QKTFileUtil::GetPdmFileClass", 0);
  QKT_ASSERT(usFileName != "");
  QKT_ASSERT(pusPdmFileClass != NULL);
  CATUnicodeString usExtension;
  QKT_CHECK_HR(GetFileExtensionFromFileName(usFileName, &usExtension), "GetFileExtensionFromFileName");
  QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypeCatToPdm(usExtension, pusPdmFileClass, 0),
               "QKTPdmSessionUtil::CatDocTypeCatToPdm");
  QKT_RETURN_OK;
}
