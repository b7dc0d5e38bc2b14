// The main frame of the PDM properties: its frames and the actions passed on to them.
#include "QKTPdmPropertiesMainFrame.h"

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmPropertiesFrame.h"
#include "QKTPdmSessionUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTUserInterfaceUtil.h"

QKTPdmPropertiesMainFrame::QKTPdmPropertiesMainFrame(CATDialog* iParent)
    : CATDlgFrame(iParent, "QKTPdmPropertiesMainFrame", 0x80000),
      m_pPdmObjFrame(nullptr),
      m_pPdmRelFrame(nullptr),
      m_pPartRelFrame(nullptr),
      m_pPartObjFrame(nullptr),
      m_pFileObjFrame(nullptr) {}

QKTPdmPropertiesMainFrame::~QKTPdmPropertiesMainFrame() {
  // The frames are children and go with this frame.
  m_pPdmObjFrame = m_pPdmRelFrame = m_pPartRelFrame = m_pPartObjFrame = m_pFileObjFrame = nullptr;
}

CATString QKTPdmPropertiesMainFrame::GetResourceFilename(int iLevel) const {
  if (iLevel <= 0) return "QKTPdmPropertiesMainFrame";
  return CATDlgFrame::GetResourceFilename(iLevel - 1);
}

HRESULT QKTPdmPropertiesMainFrame::Build(unsigned char& ibUpdateItem, const QKTIRepNode_var& ispIRepNode) {
  QKTDebugUtil debug("QKTPdmPropertiesMainFrame::Build (rep node)", 0);
  QKTIRepNode_var spIRepNodeOnObj, spIRepNodeOnRel;
  QKT_CHECK_HR(QKTRepTreeUtil::GetActualRepNodesFromSelectedNode(ispIRepNode, &spIRepNodeOnObj, &spIRepNodeOnRel, TRUE),
               "QKTRepTreeUtil::GetActualRepNodesFromSelectedNode");
  if (!!spIRepNodeOnObj) {
    m_pPdmObjFrame = new QKTPdmPropertiesFrame(this);
    m_pPdmObjFrame->SetGridConstraints(0, 0, 1, 1, 30);
    QKT_CHECK_HR(m_pPdmObjFrame->Build(ibUpdateItem, spIRepNodeOnObj), "m_pPdmObjFrame->Build");
  }
  if (!!spIRepNodeOnRel) {
    m_pPdmRelFrame = new QKTPdmPropertiesFrame(this);
    m_pPdmRelFrame->SetGridConstraints(0, 1, 1, 1, 30);
    QKT_CHECK_HR(m_pPdmRelFrame->Build(ibUpdateItem, spIRepNodeOnRel), "m_pPdmRelFrame->Build");
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesMainFrame::Build(unsigned char& ibUpdateItem, const CATIProduct_var& ispIProduct,
                                         const QKTIPdmRelNode_var& ispIPdmRelNodeOnPartRel,
                                         const QKTIPdmObjNode_var& ispIPdmObjNodeOnPartObj,
                                         const QKTIPdmObjNode_var& ispIPdmObjNodeOnFileObj) {
  QKTDebugUtil debug("QKTPdmPropertiesMainFrame::Build (product)", 0);
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  CATIProduct_var spIProduct(ispIProduct);
  QKTIPdmRelNode_var spIPdmRelNodeOnPartRel(ispIPdmRelNodeOnPartRel);
  QKTIPdmObjNode_var spIPdmObjNodeOnPartObj(ispIPdmObjNodeOnPartObj);
  QKTIPdmObjNode_var spIPdmObjNodeOnFileObj(ispIPdmObjNodeOnFileObj);

  m_pPartRelFrame = new QKTPdmPropertiesFrame(this);
  QKT_ASSERT(m_pPartRelFrame != NULL);
  m_pPartRelFrame->SetGridConstraints(0, 0, 1, 1, 30);
  int iKind = 1;
  QKT_CHECK_HR(m_pPartRelFrame->Build(ibUpdateItem, &spIPdmRelNodeOnPartRel, &spIProduct, iKind),
               "m_pPartRelFrame->Build");
  if (bBom) {
    m_pPartObjFrame = new QKTPdmPropertiesFrame(this);
    QKT_ASSERT(m_pPartObjFrame != NULL);
    m_pPartObjFrame->SetGridConstraints(0, 1, 1, 1, 30);
    iKind = 2;
    QKT_CHECK_HR(m_pPartObjFrame->Build(ibUpdateItem, &spIPdmObjNodeOnPartObj, &spIProduct, iKind),
                 "m_pPartObjFrame->Build");
  }
  m_pFileObjFrame = new QKTPdmPropertiesFrame(this);
  QKT_ASSERT(m_pFileObjFrame != NULL);
  m_pFileObjFrame->SetGridConstraints(0, bBom ? 2 : 1, 1, 1, 30);
  iKind = 3;
  QKT_CHECK_HR(m_pFileObjFrame->Build(ibUpdateItem, &spIPdmObjNodeOnFileObj, &spIProduct, iKind),
               "m_pFileObjFrame->Build");
  QKT_RETURN_OK;
}

int QKTPdmPropertiesMainFrame::GetFrameCount() const {
  int count = 0;
  while (GetFrame(count)) count++;
  return count;
}

QKTPdmPropertiesFrame* QKTPdmPropertiesMainFrame::GetFrame(int iIndex) const {
  QKTPdmPropertiesFrame* const frames[] = {m_pPdmObjFrame, m_pPdmRelFrame, m_pPartRelFrame, m_pPartObjFrame,
                                           m_pFileObjFrame};
  for (QKTPdmPropertiesFrame* pFrame : frames) {
    if (!pFrame) continue;
    if (iIndex-- == 0) return pFrame;
  }
  return nullptr;
}

unsigned char QKTPdmPropertiesMainFrame::SessionTimedOut() const {
  for (int i = 0; GetFrame(i); i++)
    if (GetFrame(i)->SessionTimedOut()) return TRUE;
  return FALSE;
}

unsigned char QKTPdmPropertiesMainFrame::Refused() const {
  for (int i = 0; GetFrame(i); i++)
    if (GetFrame(i)->Refused()) return TRUE;
  return FALSE;
}

HRESULT QKTPdmPropertiesMainFrame::Pass(Action iAction) {
  // Every frame built takes part, the three of a CATIA product included.
  struct FrameCall {
    QKTPdmPropertiesFrame* pFrame;
    const char* texts[3];
  };
  const FrameCall calls[] = {
      {m_pPdmObjFrame, {"m_pPdmObjFrame->OK", "m_pPdmObjFrame->Apply", "m_pPdmObjFrame->Cancel"}},
      {m_pPdmRelFrame, {"m_pPdmRelFrame->OK", "m_pPdmRelFrame->Apply", "m_pPdmRelFrame->Cancel"}},
      {m_pPartRelFrame, {"m_pPartRelFrame->OK", "m_pPartRelFrame->Apply", "m_pPartRelFrame->Cancel"}},
      {m_pPartObjFrame, {"m_pPartObjFrame->OK", "m_pPartObjFrame->Apply", "m_pPartObjFrame->Cancel"}},
      {m_pFileObjFrame, {"m_pFileObjFrame->OK", "m_pFileObjFrame->Apply", "m_pFileObjFrame->Cancel"}}};
  for (const FrameCall& call : calls) {
    if (!call.pFrame) continue;
    const HRESULT hr = iAction == ActionOK      ? call.pFrame->OK()
                       : iAction == ActionApply ? call.pFrame->Apply()
                                                : call.pFrame->Cancel();
    if (FAILED(hr)) {
      // A frame that met the session's end, or whose check refused and told the user, has
      // nothing more to say.
      if (call.pFrame->SessionTimedOut() || call.pFrame->Refused()) return hr;
      return QKTReturnFailedCall(hr, call.texts[iAction], __LINE__, __FILE__);
    }
  }
  const HRESULT hrList = QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL);
  if (FAILED(hrList)) {
    // The list's display never fails the action.
    CATError* pError = CATError::CATGetLastError(hrList);
    CATUnicodeString usLine;
    usLine.BuildFromNum(__LINE__);
    QKT_TRACE((pError ? pError->GetNLSMessage()
                      : CATUnicodeString("QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty failed")) +
              " File:[" + __FILE__ + "], Line:[" + usLine + "]");
    CATError::CATCleanLastError();
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmPropertiesMainFrame::OK() {
  QKTDebugUtil debug("QKTPdmPropertiesMainFrame::OK", 0);
  return Pass(ActionOK);
}

HRESULT QKTPdmPropertiesMainFrame::Apply() {
  QKTDebugUtil debug("QKTPdmPropertiesMainFrame::Apply", 0);
  return Pass(ActionApply);
}

HRESULT QKTPdmPropertiesMainFrame::Cancel() {
  QKTDebugUtil debug("QKTPdmPropertiesMainFrame::Cancel", 0);
  return Pass(ActionCancel);
}
