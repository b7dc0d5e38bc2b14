// The PDM window document (late type "QKTDoc"): its editor, its initialisation (the clipboard
// format of rep nodes, the default root node of the PDM graph and the document's root rep node
// container), its persistence (never dirty; saving is refused with a message and writes
// nothing) and its alias.
#include "CATApplicationFrame.h"
#include "CATDictionary.h"
#include "CATDlgUtility.h"
#include "CATDocument.h"
#include "CATFormat.h"
#include "CATFrmEditor.h"
#include "CATIDocAlias.h"
#include "CATIEditor.h"
#include "CATIPersistent.h"
#include "CATInit.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIRepNodeCont.h"
#include "QKTPromptUtil.h"

namespace {
CATDocument* DocumentOf(const CATBaseUnknown* iExtension) { return dynamic_cast<CATDocument*>(iExtension->GetImpl()); }
}  // namespace

// ---- Editor ----------------------------------------------------------------------------------

class QKTEEditorOnDoc : public CATIEditor {
  CATDeclareClass
 public:
  // The host keeps one editor per document of the session and ends it with the document: the
  // extension asks for it each time instead of keeping a pointer that could outlive it.
  CATFrmEditor* GetEditor() override {
    QKTDebugUtil debug("QKTEEditorOnDoc::GetEditor", 0);
    return CATFrmEditor::GetEditorOf(DocumentOf(this));
  }
};
CATImplementClass(QKTEEditorOnDoc, DataExtension, CATBaseUnknown, QKTDoc)
CATImplementTIE(CATIEditor, QKTEEditorOnDoc)

// ---- Initialisation --------------------------------------------------------------------------

class QKTEInitOnDoc : public CATInit {
  CATDeclareClass
 public:
  QKTEInitOnDoc() : m_pRootContainer(NULL) {}
  ~QKTEInitOnDoc() override {
    if (m_pRootContainer) m_pRootContainer->Release();
    m_pRootContainer = NULL;
  }

  void Init(CATBoolean) override {
    QKTDebugUtil debug("QKTEInitOnDoc::Init", 0);
    // Rep nodes and their containers go to the clipboard in this format.
    SpecBindNativeFormat("QKTRepNode");
    const HRESULT hr = BuildContent();
    if (FAILED(hr)) {
      QKT_TRACE("QKTEInitOnDoc::Init FAILED");
      CATError::CATCleanLastError();  // the document stays, without what failed
    }
  }

  CATBaseUnknown* GetRootContainer(const char* iInterfaceName) override {
    QKTDebugUtil debug("QKTEInitOnDoc::GetRootContainer", 0);
    if (!m_pRootContainer || !iInterfaceName) return NULL;
    CATMetaClass* pInterface = CATFindInterface(iInterfaceName);
    if (!pInterface) return NULL;
    void* pAnswer = NULL;
    if (FAILED(m_pRootContainer->QueryInterface(pInterface->GetClassId(), &pAnswer))) return NULL;
    return static_cast<CATBaseUnknown*>(pAnswer);
  }

 private:
  // The placeholder root node of the PDM graph (made only when absent) and the document's own
  // rep node container with its default root rep node. A second initialisation makes no
  // second container.
  HRESULT BuildContent() {
    QKTIPdmNodeCont_var spIPdmNodeCont;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                 "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
    QKT_CHECK_VAR(spIPdmNodeCont);
    QKT_CHECK_HR(spIPdmNodeCont->CreateDefaultRootNode(), "spIPdmNodeCont->CreateDefaultRootNode");
    if (m_pRootContainer) QKT_RETURN_OK;
    QKT_CHECK_HR(::CATInstantiateComponent("QKTRepNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&m_pRootContainer)),
                 "::CATInstantiateComponent");
    QKTIRepNodeCont_var spIRepNodeCont(m_pRootContainer);
    QKT_CHECK_VAR(spIRepNodeCont);
    QKT_CHECK_HR(spIRepNodeCont->CreateDefaultRootNode(), "spIRepNodeCont->CreateDefaultRootNode");
    QKT_RETURN_OK;
  }

  CATBaseUnknown* m_pRootContainer;  // one reference, from creation to the extension's end
};
CATImplementClass(QKTEInitOnDoc, DataExtension, CATBaseUnknown, QKTDoc)
CATImplementTIE(CATInit, QKTEInitOnDoc)

// ---- Persistence -----------------------------------------------------------------------------

class QKTEPersistentOnDoc : public CATIPersistent {
  CATDeclareClass
 public:
  CATBoolean Dirty() override { return FALSE; }
  HRESULT Save() override {
    QKTDebugUtil debug("QKTEPersistentOnDoc::Save", 0);
    return RefuseSaving();
  }
  HRESULT SaveAs(const char* iStoragePrintableName, CATBoolean iBecameCurrent) override {
    QKTDebugUtil debug("QKTEPersistentOnDoc::SaveAs", 0);
    QKT_TRACE(CATUnicodeString("QKTEPersistentOnDoc::SaveAs -> iStoragePrintableName:") +
              (iStoragePrintableName ? iStoragePrintableName : "") + ", iBecameCurrent:[" +
              (iBecameCurrent ? "TRUE" : "FALSE") + "]");
    return RefuseSaving();
  }
  // The document's content is what Init builds; its file holds nothing to read.
  HRESULT Load(const char* iStoragePrintableName, CATBoolean iReadOnly) override {
    QKTDebugUtil debug("QKTEPersistentOnDoc::Load", 0);
    QKT_TRACE(CATUnicodeString("QKTEPersistentOnDoc::Load -> iStoragePrintableName:") +
              (iStoragePrintableName ? iStoragePrintableName : "") + ", iReadOnly:[" + (iReadOnly ? "TRUE" : "FALSE") +
              "]");
    return S_OK;
  }

 private:
  // Tells the user that PDM window documents are not saved; nothing is written, and the
  // result (S_FALSE) says so to a caller that looks.
  static HRESULT RefuseSaving() {
    const CATUnicodeString usEmpty;
    const CATUnicodeString usMessage =
        CATMsgCatalog::BuildMessage("QKTUserPrompts", "SavingQKTDocumentsNotYetImplemented", &usEmpty, 1, "");
    const CATUnicodeString usTitle =
        CATMsgCatalog::BuildMessage("QKTUserPrompts", "SavingQKTDocumentsNotYetImplementedTitle", &usEmpty, 1, "");
    // An information box: its answer means nothing.
    (void)QKTPromptUtil::ShowMessageBox("", CATDlgNfyInformation | CATDlgWndModal, usMessage, usTitle);
    return S_FALSE;
  }
};
CATImplementClass(QKTEPersistentOnDoc, DataExtension, CATBaseUnknown, QKTDoc)
CATImplementTIE(CATIPersistent, QKTEPersistentOnDoc)

// ---- Alias -------------------------------------------------------------------------------------

class QKTEDocAliasOnDocument : public CATIDocAlias {
  CATDeclareClass
 public:
  CATUnicodeString GiveDocSuffix() override {
    QKTDebugUtil debug("QKTEDocAliasOnDocument::GiveDocSuffix", 0);
    return "QKTDoc";
  }
};
CATImplementClass(QKTEDocAliasOnDocument, DataExtension, CATBaseUnknown, QKTDoc)
CATImplementTIE(CATIDocAlias, QKTEDocAliasOnDocument)
