// The editing side of the PDM window document ("QKTDoc"): its default window is a navigation
// window rooted at the document's first root rep node and bound, as a PDM window, to the
// document's rep node container; when the document's editor becomes active the host's
// selection sets are emptied.
#include "CATCSO.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATI3DCompass.h"
#include "CATIDocumentEdit.h"
#include "CATISO.h"
#include "CATInit.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATPSO.h"
#include "CATPathElement.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTPromptUtil.h"
#include "QKTUserInterfaceUtil.h"

class QKTEDocumentEditOnDoc : public CATIDocumentEdit {
  CATDeclareClass
 public:
  QKTEDocumentEditOnDoc();
  ~QKTEDocumentEditOnDoc() override;
  QKTEDocumentEditOnDoc(const QKTEDocumentEditOnDoc&) = delete;
  QKTEDocumentEditOnDoc& operator=(const QKTEDocumentEditOnDoc&) = delete;

  void Activate() override;
  void Deactivate() override;
  CATFrmWindow* CreateDefaultWindow(CATFrmEditor* pEditor) override;
  int MemoryDraw() override;
  CATPathElement GetActiveObject() override;

 private:
  // The document's root rep node container, bound on first use (the extension is made while
  // the host builds the document, before its initialisation made the container).
  HRESULT BindContainer();

  QKTIRepNodeCont_var m_spIRepNodeCont;
};

CATImplementClass(QKTEDocumentEditOnDoc, DataExtension, CATBaseUnknown, QKTDoc)
CATImplementTIE(CATIDocumentEdit, QKTEDocumentEditOnDoc)

QKTEDocumentEditOnDoc::QKTEDocumentEditOnDoc() {
  QKTDebugUtil debug("QKTEDocumentEditOnDoc::QKTEDocumentEditOnDoc", 0);
}

QKTEDocumentEditOnDoc::~QKTEDocumentEditOnDoc() {
  QKTDebugUtil debug("QKTEDocumentEditOnDoc::~QKTEDocumentEditOnDoc", 0);
  m_spIRepNodeCont = NULL_var;
}

HRESULT QKTEDocumentEditOnDoc::BindContainer() {
  QKTDebugUtil debug("QKTEDocumentEditOnDoc::BindContainer", 0);
  if (!!m_spIRepNodeCont) QKT_RETURN_OK;
  CATInit_var spInitOnDoc(this);
  QKT_CHECK_VAR(spInitOnDoc);
  CATBaseUnknown* pContainer = spInitOnDoc->GetRootContainer("CATBaseUnknown");
  QKT_ASSERT(pContainer != NULL);
  m_spIRepNodeCont = pContainer;
  pContainer->Release();  // the handle holds it
  QKT_CHECK_VAR(m_spIRepNodeCont);
  QKT_RETURN_OK;
}

void QKTEDocumentEditOnDoc::Activate() {
  QKTDebugUtil debug("QKTEDocumentEditOnDoc::Activate", 0);
  CATTry {
    CATFrmWindow* pCurrentWindow = NULL;
    QKT_CHECK_HR_THROW(QKTDocUtil::GetCurrentFrmWindowPtr(&pCurrentWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
    QKTIQktFrmWindow_var spIQktFrmWindowOnCurrentWindow(pCurrentWindow);
    QKT_CHECK_VAR_THROW(spIQktFrmWindowOnCurrentWindow);
    if (CATFrmEditor* pEditor = CATFrmEditor::GetCurrentEditor()) {
      if (CATCSO* pCSO = pEditor->GetCSO()) pCSO->Empty();
      // Bounding boxes live in the interactive set: with their support on they stay.
      const bool bBoundingBoxSupport = QKTEnvVarUtil::EnvVarIsSetTo("QKT_BNDBOX_SUPPORT", "ON") ? true : false;
      if (bBoundingBoxSupport) {
        QKT_TRACE("BNDBOX Support on, Interactive set not cleared");
      } else if (CATISO* pISO = pEditor->GetISO()) {
        pISO->Empty();
      }
      if (CATPSO* pPSO = pEditor->GetPSO()) pPSO->Empty();
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

void QKTEDocumentEditOnDoc::Deactivate() { QKTDebugUtil debug("QKTEDocumentEditOnDoc::Deactivate", 0); }

int QKTEDocumentEditOnDoc::MemoryDraw() {
  QKTDebugUtil debug("QKTEDocumentEditOnDoc::MemoryDraw", 0);
  return 0;
}

CATPathElement QKTEDocumentEditOnDoc::GetActiveObject() {
  QKTDebugUtil debug("QKTEDocumentEditOnDoc::GetActiveObject", 0);
  QKT_CHECK_HR_THROW(BindContainer(), "BindContainer");
  CATListValCATBaseUnknown_var RootNodes;
  QKT_CHECK_HR_THROW(m_spIRepNodeCont->GetRepRootNodes(&RootNodes, FALSE, FALSE), "m_spIRepNodeCont->GetRepRootNodes");
  // The path of the first root alone, however often it is asked for.
  if (RootNodes.Size() == 0) return CATPathElement();
  return CATPathElement(RootNodes[1]);
}

CATFrmWindow* QKTEDocumentEditOnDoc::CreateDefaultWindow(CATFrmEditor* pEditor) {
  QKTDebugUtil debug("QKTEDocumentEditOnDoc::CreateDefaultWindow", 0);
  CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow = NULL;
  CATTry {
    QKT_ASSERT_THROW(pEditor != NULL);
    QKT_ASSERT_THROW(0 != GetActiveObject().GetSize());
    CATBaseUnknown* pRootObject = GetActiveObject()[0];
    pFrmNavigGraphicWindow = new CATFrmNavigGraphicWindow("CATFrmNavigGraphicWindow", pRootObject, pEditor, 0, 0, -1);
    CATI3DCompass_var spI3DCompass(pEditor->GetCompass(0));
    QKT_CHECK_VAR_THROW(spI3DCompass);
    QKT_CHECK_HR_THROW(spI3DCompass->Hide(), "spI3DCompass->Hide");
    QKT_ASSERT_THROW(pFrmNavigGraphicWindow != NULL);
    CATFrmLayout* pCurrentLayout = CATFrmLayout::GetCurrentLayout();
    QKT_ASSERT_THROW(pCurrentLayout != NULL);
    (void)pCurrentLayout->SetCurrentWindow(pFrmNavigGraphicWindow);  // the new window is in the layout
    QKTIQktFrmWindow_var spIQktFrmWindowOnNewlyCreatedWindow(pFrmNavigGraphicWindow);
    if (!!spIQktFrmWindowOnNewlyCreatedWindow) {
      QKT_CHECK_HR_THROW(spIQktFrmWindowOnNewlyCreatedWindow->SetNecessaryData(pFrmNavigGraphicWindow, &m_spIRepNodeCont),
                         "spIQktFrmWindowOnNewlyCreatedWindow->SetNecessaryData");
      QKT_CHECK_HR_THROW(spIQktFrmWindowOnNewlyCreatedWindow->Initialize(),
                         "spIQktFrmWindowOnNewlyCreatedWindow->Initialize");
    } else {
      QKT_TRACE("QKTEDocumentEditOnDoc::CreateDefaultWindow -> spIQktFrmWindowOnNewlyCreatedWindow == NULL_var");
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
  return pFrmNavigGraphicWindow;
}
