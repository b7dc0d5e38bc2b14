// A new item of a CATIA-file class: its CATIA document made in the exchange map (from a template
// or empty), opened, and handed to the update of the PDM, which brings it into the PDM.
#include <cerrno>
#include <cstring>

#include "CATDocument.h"
#include "CATFrmEditor.h"
#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATLib.h"
#include "CATError.h"
#include "QKTCreateClassAttrsDialog.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTFormAttrListCont.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTUpdateRun.h"

namespace {

struct ClassAttrsCatiaFileKind {
  const char* templateInfo;  // the QktInfo string of the template field
  const char* extension;
  const char* documentType;
};

ClassAttrsCatiaFileKind ClassAttrsKindOfCatiaFile(int iCatiaFileClass) {
  if (iCatiaFileClass == QKT_CATIAFILECLASS_CATPRODUCT) return {"CatPrdTemplateListAttr", ".CATProduct", "Product"};
  if (iCatiaFileClass == QKT_CATIAFILECLASS_CATDRAWING) return {"CatDrwTemplateListAttr", ".CATDrawing", "Drawing"};
  return {"CatPrtTemplateListAttr", ".CATPart", "Part"};
}

// Whether the document's root product corresponds to PDM nodes already.
HRESULT ClassAttrsKnownToThePdm(const CATIProduct_var& spIProductOnRoot, unsigned char* pbExist) {
  QKTILinkToQkt_var spILinkToQkt = spIProductOnRoot;
  QKT_CHECK_VAR(spILinkToQkt);
  // Asked for no node the link answers "none": the part and file nodes are asked for, so that the
  // flag says whether the PDM knows the product.
  QKTIPdmRelNode_var spIPdmRelNodeOnPartRel;
  QKTIPdmObjNode_var spIPdmObjNodeOnPartObj, spIPdmObjNodeOnFileObj;
  QKT_CHECK_HR(spILinkToQkt->CorrespondingPdmNodesExist(pbExist, &spIPdmRelNodeOnPartRel, &spIPdmObjNodeOnPartObj,
                                                         &spIPdmObjNodeOnFileObj),
               "spILinkToQkt->CorrespondingPdmNodesExist");
  QKT_RETURN_OK;
}

// Opens the new file in a new window, marks its document modified and, for a part or product,
// gives its root product the base name as part number; refused when the PDM knows that product
// already. The document opened is handed back also on failure, for the caller to remove.
HRESULT OpenNewCatiaFileItem(int iCatiaFileClass, const CATUnicodeString& iusExMapPath,
                             const CATUnicodeString& iusBaseName, CATDocument** opDocument) {
  *opDocument = NULL;
  CATIEditor_var spIEditor;
  QKT_CHECK_HR(QKTDocUtil::OpenDocumentInNewWindow(iusExMapPath, &spIEditor, NULL, FALSE),
               "QKTDocUtil::OpenDocumentInNewWindow");
  QKT_CHECK_VAR(spIEditor);
  CATFrmEditor* pFrmEditor = spIEditor->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL && pFrmEditor->GetDocument() != NULL);
  CATDocument* pDocument = pFrmEditor->GetDocument();
  *opDocument = pDocument;
  pDocument->SetDirty(TRUE);
  if (iCatiaFileClass == QKT_CATIAFILECLASS_CATDRAWING) QKT_RETURN_OK;
  CATIProduct_var spIProductOnRoot;
  QKT_CHECK_HR(QKTDocUtil::GetRootProductFromEditor(spIEditor, &spIProductOnRoot), "QKTDocUtil::GetRootProductFromEditor");
  QKT_CHECK_VAR(spIProductOnRoot);
  QKT_CHECK_HR(spIProductOnRoot->SetPartNumber(iusBaseName), "spIProductOnRoot->SetPartNumber");
  unsigned char bExist = 0;
  QKT_CHECK_HR(ClassAttrsKnownToThePdm(spIProductOnRoot, &bExist), "ClassAttrsKnownToThePdm");
  if (bExist) QKT_RETURN_ERROR(QKTMessageUtil::ObjectAlreadyExistsInPdm(iusBaseName));
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTCreateClassAttrsDialog::CreateCatiaFileItem(int iCatiaFileClass) {
  QKTDebugUtil debug("QKTCreateClassAttrsDialog::CreateCatiaFileItem", 0);
  QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> is CATPart, CATProduct, CATDrawing class -> starting template creation");
  QKT_ASSERT(m_pFormAttrListCont != NULL);
  const ClassAttrsCatiaFileKind Kind = ClassAttrsKindOfCatiaFile(iCatiaFileClass);

  // Template and base names come from the form: each goes through the one checked join, so a
  // name with a folder part, ".." or an absolute path is refused before anything is written.
  CATUnicodeString usTemplateDir, usTemplateName;
  QKT_CHECK_HR(QKTSchemaUtil::GetTemplateCatiaFilePath(&usTemplateDir), "QKTSchemaUtil::GetTemplateCatiaFilePath");
  if (FAILED(m_pFormAttrListCont->GetQktAttrInfoDialogElementValue(Kind.templateInfo, &usTemplateName)))
    usTemplateName = "";  // no template field: no template
  const bool bUseTemplate = !usTemplateDir.IsNull() && !usTemplateName.IsNull();
  CATUnicodeString usBaseName;
  if (FAILED(m_pFormAttrListCont->GetSpecialDialogElementValue(QKTSpecialAttrFileName, &usBaseName)) ||
      usBaseName.IsNull())
    usBaseName = "New";
  CATUnicodeString usFileName = usBaseName;
  usFileName.Append(Kind.extension);
  CATUnicodeString usExMapDir, usExMapPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapDir), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapDir, usFileName, &usExMapPath),
               "QKTFileUtil::JoinExternalFileName");
  CATUnicodeString usTemplatePath;
  if (bUseTemplate)
    QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usTemplateDir, usTemplateName, &usTemplatePath),
                 "QKTFileUtil::JoinExternalFileName");

  // A document of that path already open and known to the PDM.
  CATDocument* pOpen = NULL;
  CATIProduct_var spIProductOnOpenRoot;
  if (SUCCEEDED(QKTDocUtil::GetDocumentPtrInSession(usExMapPath, &pOpen)) && pOpen &&
      SUCCEEDED(QKTDocUtil::GetDocumentRootProduct(*pOpen, &spIProductOnOpenRoot)) && spIProductOnOpenRoot != NULL_var) {
    unsigned char bExist = 0;
    QKT_CHECK_HR(ClassAttrsKnownToThePdm(spIProductOnOpenRoot, &bExist), "ClassAttrsKnownToThePdm");
    if (bExist) QKT_RETURN_ERROR(QKTMessageUtil::ObjectAlreadyExistsInPdm(usBaseName));
  }

  // A missing template is reported before the user is asked anything.
  if (bUseTemplate) {
    unsigned char bTemplateExists = 0;
    QKT_CHECK_HR(QKTFileUtil::FileExists(usTemplatePath, &bTemplateExists), "QKTFileUtil::FileExists");
    if (!bTemplateExists) QKT_RETURN_ERROR(QKTMessageUtil::TemplateFileNotFoundError(usTemplatePath));
  }
  // A file of that name in the exchange map may hold someone's work: replaced only on a yes.
  unsigned char bTargetExists = 0;
  QKT_CHECK_HR(QKTFileUtil::FileExists(usExMapPath, &bTargetExists), "QKTFileUtil::FileExists");
  // On a yes the former file is kept beside as "<name>.replaced" until the new one is there. A
  // file already kept under that name (one whose removal failed before) is never replaced: the
  // user learns of it before being asked anything.
  const CATUnicodeString usKeptName = usFileName + ".replaced";
  CATUnicodeString usKeptPath;
  if (bTargetExists) {
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usKeptName, &usKeptPath), "QKTFileUtil::CreateExMapFilePath");
    unsigned char bKeptExists = 0;
    QKT_CHECK_HR(QKTFileUtil::FileExists(usKeptPath, &bKeptExists), "QKTFileUtil::FileExists");
    if (bKeptExists)
      QKT_RETURN_ERROR(QKTMessageUtil::FileOperationError("Setting the file aside as", usKeptPath, std::strerror(EEXIST)));
    if (QKTPromptUtil::PromptMessage("ReplaceExMapFileMessage", QKT_PROMPT_STYLE_YES_NO, "ReplaceExMapFileTitle",
                                     usFileName) != QKT_PROMPT_RESULT_YES) {
      QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> '" + usFileName + "' kept in the exchange map");
      QKT_RETURN_FAIL;
    }
    QKT_CHECK_HR(QKTFileUtil::RenameFileInExMap(usFileName, usKeptName, FALSE), "QKTFileUtil::RenameFileInExMap");
  }

  HRESULT hrCreate = S_OK;
  if (!bUseTemplate) {
    QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> creating a new file, not using CATIA file template");
    hrCreate = QKTDocUtil::CreateNewCatiaDocumentInExMap(Kind.documentType, usFileName, NULL, NULL, NULL);
  } else {
    QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> using CATIA file template");
    hrCreate = QKTFileUtil::CopyFile(usTemplatePath, usExMapPath);
  }
  if (FAILED(hrCreate) && bTargetExists) {
    // The former file comes back; the failure of the creation is what the user learns.
    QKT_CHECK_HR_TRACE(QKTFileUtil::RenameFileInExMap(usKeptName, usFileName, TRUE), "QKTFileUtil::RenameFileInExMap");
  }
  QKT_CHECK_HR(hrCreate, bUseTemplate ? "QKTFileUtil::CopyFile" : "QKTDocUtil::CreateNewCatiaDocumentInExMap");
  if (bUseTemplate) {
    CATSession* pSession = NULL;
    QKT_CHECK_HR(QKTDocUtil::GetSessionPtr(&pSession), "QKTDocUtil::GetSessionPtr");
  }

  // Until the new document is open and no PDM item answers to its number, the former file stays
  // beside: on every way out before that, the new document leaves the session and the former file
  // comes back in its place, so a refused create leaves the user's file as it was.
  CATDocument* pDocument = NULL;
  const HRESULT hrOpen = OpenNewCatiaFileItem(iCatiaFileClass, usExMapPath, usBaseName, &pDocument);
  if (FAILED(hrOpen)) {
    if (pDocument != NULL && FAILED(QKTDocUtil::RemoveDocumentFromSession(pDocument)))
      QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> could not remove document '" + usExMapPath +
                "' from session");
    if (bTargetExists)
      QKT_CHECK_HR_TRACE(QKTFileUtil::RenameFileInExMap(usKeptName, usFileName, TRUE), "QKTFileUtil::RenameFileInExMap");
    QKT_CHECK_HR(hrOpen, "OpenNewCatiaFileItem");
  }
  if (bTargetExists) {
    // The new document is open in its place: the former file, which the user chose to replace,
    // goes. One that cannot be removed stays beside and is named at the next replace.
    if (CATDeleteFile(usKeptPath.ConvertToChar()) != CATLibSuccess) {
      QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> could not remove '" + usKeptName + "'");
    }
  }

  // The update of the PDM as the Update PDM command starts it; its run is held by the dialogs of
  // its steps (the update-parameters dialog), not by this dialog, which closes.
  QKT_CHECK_HR(QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_NORMAL, QKTUpdateRunHandle()), "QKTStartUpdateRun");
  QKT_RETURN_OK;
}
