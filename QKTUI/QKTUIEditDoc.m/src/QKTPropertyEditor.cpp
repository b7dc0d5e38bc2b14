// The property and update-item editors of the host's Edit Properties dialog, and their
// factories on the editor manager.
#include "QKTPropertyEditor.h"

#include "CATDictionary.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTPdmPropertiesMainFrame.h"
#include "QKTSchemaNode.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTVisUtil.h"

CATImplementClass(QKTPropertyEditor, Implementation, CATEditor, CATNull)
CATImplementClass(QKTUpdateItemEditor, Implementation, CATEditor, CATNull)

namespace {
// Makes the label for traces: "QKTPropertyEditor" and "BuildEditor" give
// "QKTPropertyEditor::BuildEditor".
CATUnicodeString EditorOperation(const char* iClassName, const char* iOperation) {
  return CATUnicodeString(iClassName) + "::" + iOperation;
}
}  // namespace

// Common part of both editors. ExtractFromSelection fills m_SelectedRepNodes and BuildEditor
// stores the page; BuildMainFrame needs both and does nothing until they are there. Commit and
// cancel then reach the frame through Pass. ibUpdateItem chooses the schema form and the tab
// title.
QKTPdmPropertiesEditorBase::QKTPdmPropertiesEditorBase(const char* iClassName, unsigned char ibUpdateItem)
    : m_pClassName(iClassName),
      m_bUpdateItem(ibUpdateItem),
      m_pPdmPropertiesMainFrame(nullptr),
      m_pEditorPage(nullptr) {}

QKTPdmPropertiesEditorBase::~QKTPdmPropertiesEditorBase() {
  // The frame belongs to the page.
  m_pPdmPropertiesMainFrame = nullptr;
  m_SelectedRepNodes.RemoveAll();
}

// Fills oExtract and m_SelectedRepNodes in step, so the same position in both means the same
// element. Of three selected elements with a null second one, both lists end up with two entries,
// for elements 1 and 3. An empty or null selection leaves both empty.
void QKTPdmPropertiesEditorBase::ExtractFromSelection(CATListValCATBaseUnknown_var& oExtract,
                                                      const CATListValCATBaseUnknown_var* iSelection) {
  QKTDebugUtil debug("QKTPdmPropertiesEditorBase::ExtractFromSelection", 0);
  CATTry {
    oExtract.RemoveAll();
    m_SelectedRepNodes.RemoveAll();
    if (!iSelection || iSelection->Size() == 0) return;
    for (int i = 1; i <= iSelection->Size(); i++) {
      CATBaseUnknown_var spBaseUnknownOnSelectedElement = (*iSelection)[i];
      CATUnicodeString usPosition;
      usPosition.BuildFromNum(i);
      if (!spBaseUnknownOnSelectedElement) {
        QKT_TRACE(EditorOperation(m_pClassName, "ExtractFromSelection -> i:") + usPosition +
                  ", spBaseUnknownOnSelectedElement == NULL_var");
        continue;
      }
      QKTIRepNode_var spIRepNode;
      // An element without a rep node is left out and the others still count. The error is cleared
      // so that a later look at the last error does not find this one.
      if (FAILED(QKTVisUtil::GetQktRepNodeFromPathElementObj(spBaseUnknownOnSelectedElement, &spIRepNode)) ||
          !spIRepNode) {
        CATError::CATCleanLastError();
        QKT_TRACE(EditorOperation(m_pClassName, "ExtractFromSelection -> i:") + usPosition +
                  ", QKTVisUtil::GetQktRepNodeFromPathElementObj !");
        continue;
      }
      m_SelectedRepNodes.Append(CATBaseUnknown_var(spIRepNode));
      oExtract.Append(spBaseUnknownOnSelectedElement);
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

// Works from the first kept rep node alone: its PDM node leads to the schema node, and that to the
// form. If a link is missing, the error is cleared and no frame is added to the page.
void QKTPdmPropertiesEditorBase::BuildMainFrame(const char* iOperation) {
  const CATUnicodeString usOperation = EditorOperation(m_pClassName, iOperation);
  if (m_SelectedRepNodes.Size() == 0 || !m_pEditorPage) return;  // nothing kept: an empty tab
  QKTIRepNode_var spIRepNode(m_SelectedRepNodes[1]);
  if (!spIRepNode) return;
  QKTIPdmNode_var spIPdmNode;
  if (FAILED(spIRepNode->GetPdmNode(&spIPdmNode, 1, NULL)) || !spIPdmNode) {
    CATError::CATCleanLastError();
    QKT_TRACE(usOperation + " -> GetPdmNode failed !");
    return;
  }
  QKTSchemaNode* pSchemaNode = NULL;
  if (FAILED(spIPdmNode->GetSchemaNodePtr(&pSchemaNode)) || !pSchemaNode) {
    CATError::CATCleanLastError();
    QKT_TRACE(usOperation + " -> GetSchemaNodePtr failed !");
    return;
  }
  QKTSchemaForm* pSchemaForm = NULL;
  // The form is looked up just to learn whether there is one, as pSchemaForm is not used again;
  // Build gets the flag and the rep node. A missing form leaves the tab without a frame and writes
  // no trace.
  if (FAILED(pSchemaNode->GetFormPtr(m_bUpdateItem ? "UpdateItem" : "Properties", &pSchemaForm)) || !pSchemaForm) {
    CATError::CATCleanLastError();
    m_pPdmPropertiesMainFrame = nullptr;
    return;
  }
  m_pPdmPropertiesMainFrame = new QKTPdmPropertiesMainFrame(m_pEditorPage);
  // Build is given a local copy, so m_bUpdateItem keeps its value whatever Build does with its
  // argument.
  unsigned char bUpdateItem = m_bUpdateItem;
  if (FAILED(m_pPdmPropertiesMainFrame->Build(bUpdateItem, spIRepNode))) {
    CATError::CATCleanLastError();
    QKT_TRACE(usOperation + " -> m_pPdmPropertiesMainFrame->Build !");
    // The frame is a child of the page, so it is asked to go later instead of being deleted here.
    // The pointer is cleared at once so that Pass cannot reach a frame on its way out.
    m_pPdmPropertiesMainFrame->RequestDelayedDestruction();
    m_pPdmPropertiesMainFrame = nullptr;
    return;
  }
  // With two or more kept nodes the frame, built for the first, is hidden. Pass skips a hidden
  // frame, so OK on a multiple selection does not apply the first node's values.
  if (m_SelectedRepNodes.Size() > 1) m_pPdmPropertiesMainFrame->SetVisibility(CATDlgHide);
}

void QKTPdmPropertiesEditorBase::BuildEditor(CATDialog* iEditorPage) {
  QKTDebugUtil debug("QKTPdmPropertiesEditorBase::BuildEditor", 0);
  // Kept because SetPropertyValue builds a new frame on the same page later.
  m_pEditorPage = iEditorPage;
  if (!m_pEditorPage) {
    // Reported, never thrown into the host's dialog: it cannot catch.
    QKT_CHECK_HR_TRACE(QKTReturnAssertionFailed("m_pEditorPage != NULL", __LINE__, __FILE__), "BuildEditor");
    CATError::CATCleanLastError();
    return;
  }
  BuildMainFrame("BuildEditor");
}

// Both arguments are ignored: the old frame is dropped and a new one is built from
// m_SelectedRepNodes. To show other nodes, ExtractFromSelection has to run first. Values typed
// into the old frame and not applied are lost.
void QKTPdmPropertiesEditorBase::SetPropertyValue(CATListValCATBaseUnknown_var&, ModeReadWrite) {
  QKTDebugUtil debug("QKTPdmPropertiesEditorBase::SetPropertyValue", 0);
  if (m_pPdmPropertiesMainFrame) {
    m_pPdmPropertiesMainFrame->RequestDelayedDestruction();
    m_pPdmPropertiesMainFrame = nullptr;
  }
  BuildMainFrame("SetPropertyValue");
}

// Common path of commit and cancel: a nonzero ibCommit calls Apply, zero calls Cancel. Without a
// visible frame there is nothing to do.
void QKTPdmPropertiesEditorBase::Pass(unsigned char ibCommit) {
  if (!m_pPdmPropertiesMainFrame || m_pPdmPropertiesMainFrame->GetVisibility() == CATDlgHide) return;
  CATTry {
    const HRESULT hr = ibCommit ? m_pPdmPropertiesMainFrame->Apply() : m_pPdmPropertiesMainFrame->Cancel();
    // A check of the form refused and told the user; the frame keeps the user's values.
    if (FAILED(hr) && m_pPdmPropertiesMainFrame->Refused()) {
      // The user has already been told, so the error is cleared and the method returns before the
      // throwing check, which would show a second message.
      CATError::CATCleanLastError();
      return;
    }
    // A failure the frame left is shown (a user message in one box, an internal error only in
    // the trace); the frame keeps the user's values.
    QKT_CHECK_HR_THROW(hr, ibCommit ? "m_pPdmPropertiesMainFrame->Apply" : "m_pPdmPropertiesMainFrame->Cancel");
  }
  // The callers return void, so a failure ends here.
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

void QKTPdmPropertiesEditorBase::CommitModification(CATListValCATBaseUnknown_var&) {
  QKTDebugUtil debug("QKTPdmPropertiesEditorBase::CommitModification", 0);
  Pass(TRUE);
}

void QKTPdmPropertiesEditorBase::CancelModification(CATListValCATBaseUnknown_var&) {
  QKTDebugUtil debug("QKTPdmPropertiesEditorBase::CancelModification", 0);
  Pass(FALSE);
}

void QKTPdmPropertiesEditorBase::CloseWindowFromEditor() {}

CATUnicodeString QKTPdmPropertiesEditorBase::GetEditorTitle() {
  return CATMsgCatalog::BuildMessage(
      "QKTPdmPropertiesDialog",
      m_bUpdateItem ? "QKTPdmPropertiesDialog.UpdateItemTitle" : "QKTPdmPropertiesDialog.PropertiesTitle", NULL, 0, "");
}

void QKTPdmPropertiesEditorBase::SetEditorSize(int& oSize) { oSize = 1; }

// The two editors differ only in the name used for traces and in the flag: FALSE takes the
// "Properties" form and title, TRUE those for "UpdateItem".
QKTPropertyEditor::QKTPropertyEditor() : QKTPdmPropertiesEditorBase("QKTPropertyEditor", FALSE) {}
QKTPropertyEditor::~QKTPropertyEditor() {}
QKTUpdateItemEditor::QKTUpdateItemEditor() : QKTPdmPropertiesEditorBase("QKTUpdateItemEditor", TRUE) {}
QKTUpdateItemEditor::~QKTUpdateItemEditor() {}

// ---- The factories ------------------------------------------------------------------------------

const IID IID_QKTIPropertyEditorFactory = {0x7A3F13BA, 0xE644, 0x4035, {0x8B, 0x49, 0xF0, 0xFB, 0xC8, 0x65, 0x1F, 0xB3}};
// Each editor has a factory interface of its own, so both factories can extend the one
// CATEditorManager without answering for the same interface.
CATImplementInterface(QKTIPropertyEditorFactory, CATIGenericFactory)
const IID IID_QKTIUpdateItemEditorFactory = {0xF9D09170, 0x56D1, 0x4359, {0x88, 0xFD, 0x23, 0x47, 0x81, 0x15, 0xAD, 0x47}};
CATImplementInterface(QKTIUpdateItemEditorFactory, CATIGenericFactory)

namespace {
// Creates the editor and answers its interface of that name (null when it has none: the
// editor goes with its last reference).
template <typename Editor>
CATBaseUnknown* CreatePdmPropertiesEditor(const CATString& iInterfaceName) {
  Editor* pEditor = new Editor();
  CATBaseUnknown* pItf = CATAfrQueryInterfaceByName(pEditor, iInterfaceName);
  // Must follow the query. The new editor starts with one reference and a found interface adds a
  // second, so this leaves the one the caller has to release. Released earlier, the editor would
  // be gone before the query.
  pEditor->Release();
  return pItf;
}
}  // namespace

class QKTPropertyEditorFactory : public QKTIPropertyEditorFactory {
  CATDeclareClass
 public:
  // The name here is that of the editor class, matched exactly, whereas Create below takes the
  // name of the interface wanted on the new editor.
  int IsAFactoryOf(const CATString& iName) override { return iName == "QKTPropertyEditor" ? 1 : 0; }
  CATBaseUnknown* Create(const CATString& iInterfaceName) override {
    return CreatePdmPropertiesEditor<QKTPropertyEditor>(iInterfaceName);
  }
};
// Attaches the factory to CATEditorManager as a code extension, and the TIE makes it answer
// QKTIPropertyEditorFactory there. Without the pair, a query on the manager would not find it.
CATImplementClass(QKTPropertyEditorFactory, CodeExtension, CATBaseUnknown, CATEditorManager)
CATImplementTIE(QKTIPropertyEditorFactory, QKTPropertyEditorFactory)

class QKTUpdateItemEditorFactory : public QKTIUpdateItemEditorFactory {
  CATDeclareClass
 public:
  // Answers for the update-item editor alone, so the two factories never claim the same name.
  int IsAFactoryOf(const CATString& iName) override { return iName == "QKTUpdateItemEditor" ? 1 : 0; }
  CATBaseUnknown* Create(const CATString& iInterfaceName) override {
    return CreatePdmPropertiesEditor<QKTUpdateItemEditor>(iInterfaceName);
  }
};
CATImplementClass(QKTUpdateItemEditorFactory, CodeExtension, CATBaseUnknown, CATEditorManager)
CATImplementTIE(QKTIUpdateItemEditorFactory, QKTUpdateItemEditorFactory)
