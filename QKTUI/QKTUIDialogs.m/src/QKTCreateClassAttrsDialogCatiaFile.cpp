// A new item of a CATIA-file class: its CATIA document made in the exchange map (from a template
// or empty), opened, and handed to the update of the PDM, which brings it into the PDM.
#include <cerrno>
#include <cstring>
#include <memory>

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
#include "QKTUserInterfaceUtil.h"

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

// The exchange-map file that the user agreed to replace by the new document, kept beside as
// "<name>.replaced" until the PDM took the new item. Put back in place of the new document (which
// leaves the session once opened) unless committed: on every way out before the update, and when
// the update ends without the PDM holding the new item (the update's run lets the object go
// then). Committed, it goes.
class ReplacedExMapFile {
 public:
  ReplacedExMapFile(const CATUnicodeString& iusFileName, const CATUnicodeString& iusKeptName,
                    const CATUnicodeString& iusKeptPath, const CATUnicodeString& iusExMapPath)
      : m_usFileName(iusFileName), m_usKeptName(iusKeptName), m_usKeptPath(iusKeptPath), m_usExMapPath(iusExMapPath) {}
  ~ReplacedExMapFile() {
    if (m_bSettled) return;
    // A run that failed after the PDM made the item (its file was sent as the PDM's): the new
    // document is the item's, the former file goes as on success.
    if (NewDocumentKnownToThePdm()) {
      Commit();
      return;
    }
    // Once the new document was open the user learns that the file is back; before, the
    // failure that stopped the create is what the user learns.
    PutBack(m_bNewDocumentOpen);
  }
  ReplacedExMapFile(const ReplacedExMapFile&) = delete;
  ReplacedExMapFile& operator=(const ReplacedExMapFile&) = delete;

  // The new document is open in the session under the file's path: a put-back removes it.
  void SetNewDocumentOpen() { m_bNewDocumentOpen = true; }

  // Whether the new document, open in the session, is known to the PDM (a drawing: never, as
  // far as this tells).
  bool NewDocumentKnownToThePdm() const {
    CATDocument* pNew = NULL;
    CATIProduct_var spIProductOnRoot;
    unsigned char bExist = 0;
    return m_bNewDocumentOpen && SUCCEEDED(QKTDocUtil::GetDocumentPtrInSession(m_usExMapPath, &pNew)) && pNew &&
           SUCCEEDED(QKTDocUtil::GetDocumentRootProduct(*pNew, &spIProductOnRoot)) && spIProductOnRoot != NULL_var &&
           SUCCEEDED(ClassAttrsKnownToThePdm(spIProductOnRoot, &bExist)) && bExist;
  }

  // The new document leaves the session and the former file comes back; with ibTell the user
  // learns that the file is back (the failure of the update is told by the update).
  void PutBack(bool ibTell) {
    if (m_bSettled) return;
    m_bSettled = true;
    CATDocument* pNew = NULL;
    if (m_bNewDocumentOpen && SUCCEEDED(QKTDocUtil::GetDocumentPtrInSession(m_usExMapPath, &pNew)) && pNew &&
        FAILED(QKTDocUtil::RemoveDocumentFromSession(pNew)))
      QKT_TRACE("ReplacedExMapFile::PutBack -> could not remove document '" + m_usExMapPath + "' from session");
    if (FAILED(QKTFileUtil::RenameFileInExMap(m_usKeptName, m_usFileName, TRUE))) {
      QKT_TRACE("ReplacedExMapFile::PutBack -> could not put back '" + m_usKeptName + "'");
      return;
    }
    if (ibTell) QKTUserInterfaceUtil::ListWarningAndShowAgain("QKTCreateClassAttrsDialog.ReplacedFileBack_2097", {m_usFileName});
  }

  // The PDM holds the new item: the former file goes. One that cannot be removed stays beside
  // and is named at the next replace.
  void Commit() {
    if (m_bSettled) return;
    m_bSettled = true;
    if (CATDeleteFile(m_usKeptPath.ConvertToChar()) != CATLibSuccess)
      QKT_TRACE("ReplacedExMapFile::Commit -> could not remove '" + m_usKeptName + "'");
  }

 private:
  const CATUnicodeString m_usFileName, m_usKeptName, m_usKeptPath, m_usExMapPath;
  bool m_bNewDocumentOpen = false;
  bool m_bSettled = false;
};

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
  std::shared_ptr<ReplacedExMapFile> spReplaced;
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
    spReplaced = std::make_shared<ReplacedExMapFile>(usFileName, usKeptName, usKeptPath, usExMapPath);
  }

  HRESULT hrCreate = S_OK;
  if (!bUseTemplate) {
    QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> creating a new file, not using CATIA file template");
    hrCreate = QKTDocUtil::CreateNewCatiaDocumentInExMap(Kind.documentType, usFileName, NULL, NULL, NULL);
  } else {
    QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> using CATIA file template");
    hrCreate = QKTFileUtil::CopyFile(usTemplatePath, usExMapPath);
  }
  // The former file comes back; the failure of the creation is what the user learns.
  if (FAILED(hrCreate) && spReplaced) spReplaced->PutBack(false);
  QKT_CHECK_HR(hrCreate, bUseTemplate ? "QKTFileUtil::CopyFile" : "QKTDocUtil::CreateNewCatiaDocumentInExMap");
  if (bUseTemplate) {
    CATSession* pSession = NULL;
    QKT_CHECK_HR(QKTDocUtil::GetSessionPtr(&pSession), "QKTDocUtil::GetSessionPtr");
  }

  // Until the PDM holds the new item, the former file stays beside: on every way out before that
  // (the new document cannot be opened, a PDM item answers to its number, the update fails or
  // is cancelled) the new document leaves the session and the former file comes back in its
  // place, so a refused create leaves the user's file as it was.
  CATDocument* pDocument = NULL;
  const HRESULT hrOpen = OpenNewCatiaFileItem(iCatiaFileClass, usExMapPath, usBaseName, &pDocument);
  if (FAILED(hrOpen)) {
    if (pDocument != NULL && FAILED(QKTDocUtil::RemoveDocumentFromSession(pDocument)))
      QKT_TRACE("QKTCreateClassAttrsDialog::PerformCreate -> could not remove document '" + usExMapPath +
                "' from session");
    if (spReplaced) spReplaced->PutBack(false);
    QKT_CHECK_HR(hrOpen, "OpenNewCatiaFileItem");
  }

  // The update of the PDM as the Update PDM command starts it; its run is held by the dialogs of
  // its steps (the update-parameters dialog), not by this dialog, which closes. The run alone
  // holds the former file: it goes once the update succeeded, and comes back when the run ends
  // without one (or is let go before it ends), as the run then lets it go unrun.
  QKTUpdateRunHandle spRun = QKTUpdateRun::Create();
  QKT_ASSERT(spRun != nullptr);
  if (spReplaced) {
    spReplaced->SetNewDocumentOpen();
    spRun->AddOnSuccess([spReplaced]() { spReplaced->Commit(); });
    spReplaced.reset();
  }
  const HRESULT hrStart = QKTStartUpdateRun(QKT_PDM_UPDATE_TYPE_NORMAL, spRun);
  if (FAILED(hrStart) && !spRun->IsEnded()) spRun->EndFailed();
  QKT_CHECK_HR(hrStart, "QKTStartUpdateRun");
  QKT_RETURN_OK;
}
