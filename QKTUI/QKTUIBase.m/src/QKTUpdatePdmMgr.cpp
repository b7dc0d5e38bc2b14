// The update manager of a step of an update run: construction, its lists and the progress task's
// catalog and icon.
#include "QKTUpdatePdmMgr.h"

#include "CATIProgressTask.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTTraceUtil.h"

// The TIE exposes the class through CATIProgressTask, whose callers reach GetCatalogName and
// GetIcon that way.
CATImplementClass(QKTUpdatePdmMgr, Implementation, CATBaseUnknown, CATNull)
CATImplementProgressTaskTIE(QKTUpdatePdmMgr)

QKTUpdatePdmMgr::QKTUpdatePdmMgr(const QKTUpdatePdmArgument* pArgument, const CATBaseUnknown_var& iProduct,
                                 CATBoolean ibShowUpdateParamsDialog, QKTUpdateRun* ipRun)
    : m_bShowUpdateParamsDialog(ibShowUpdateParamsDialog), m_spIProductOnUpdateRoot(iProduct), m_pRun(ipRun) {
  QKTDebugUtil debug("QKTUpdatePdmMgr::QKTUpdatePdmMgr", 0);
  // The initializer list has already stored the dialog flag, the product and the run; without an
  // argument the synchronization is not consulted.
  if (!pArgument) {
    QKT_TRACE("QKTUpdatePdmMgr::QKTUpdatePdmMgr -> pArgument == NULL");
    return;
  }
  m_PdmUpdateType = pArgument->m_UpdateType;
  const std::shared_ptr<QKTUpdateRunSynchronization> spSync =
      m_pRun ? m_pRun->GetSynchronization() : std::shared_ptr<QKTUpdateRunSynchronization>();
  // With no run, or a run without a synchronization, the caller's dialog flag and product stay as
  // passed.
  if (!spSync) return;
  // A step that continues a synchronization never shows the update-parameters dialog.
  m_bShowUpdateParamsDialog = FALSE;
  // A product passed by the caller wins; the synchronization's root only fills a missing one.
  if (!m_spIProductOnUpdateRoot) {
    CATBaseUnknown_var spRoot;
    // A constructor has no HRESULT to return, so a failure is only traced and the root can still
    // be null afterwards.
    if (FAILED(spSync->GetPsnRootNode(&spRoot)) || !spRoot)
      QKT_TRACE("QKTUpdatePdmMgr::QKTUpdatePdmMgr -> m_spIProductOnUpdateRoot == NULL_var");
    m_spIProductOnUpdateRoot = spRoot;
  }
  QKT_TRACE("QKTUpdatePdmMgr::QKTUpdatePdmMgr -> m_spIProductOnUpdateRoot:" +
            QKTTraceUtil::GetNodeString(m_spIProductOnUpdateRoot, FALSE));
}

QKTUpdatePdmMgr::~QKTUpdatePdmMgr() { QKT_TRACE("QKTUpdatePdmMgr::~QKTUpdatePdmMgr"); }

HRESULT QKTUpdatePdmMgr::GetCatalogName(CATString* opCatalogName) {
  if (!opCatalogName) QKT_RETURN_FAIL;
  *opCatalogName = "QKTUpdatePdmMgr";
  QKT_RETURN_OK;
}

HRESULT QKTUpdatePdmMgr::GetIcon(CATString* opIconName) {
  if (!opIconName) QKT_RETURN_FAIL;
  *opIconName = "QKT_Tlb_Update";
  QKT_RETURN_OK;
}

namespace {

// Shared by the three getters below. Num counts from 1: with three entries, 1 to 3 succeed, while
// 0 and 4 fail. The checks come before the list access, so a failure leaves *pEntry unchanged. The
// check texts come from the caller so that the reported assertion names its own parameter and
// list.
HRESULT MgrGetListEntry(const CATListValQKTPsnNodeForUpdate& iList, int& Num, QKTPsnNodeForUpdate* pEntry,
                 const char* iPointerCheck, const char* iSizeCheck) {
  if (!pEntry) return QKTReturnAssertionFailed(iPointerCheck, __LINE__, __FILE__);
  if (!(Num > 0)) return QKTReturnAssertionFailed("Num > 0", __LINE__, __FILE__);
  if (!(Num <= iList.Size())) return QKTReturnAssertionFailed(iSizeCheck, __LINE__, __FILE__);
  *pEntry = iList[Num];
  QKT_RETURN_OK;
}

}  // namespace

// Num is passed by reference but not changed, so a caller that walks the list must advance it
// itself.
HRESULT QKTUpdatePdmMgr::GetWritablePsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pWritablePsnNodeForUpdate) {
  return MgrGetListEntry(m_WritablePsnNodesForUpdate, Num, pWritablePsnNodeForUpdate, "pWritablePsnNodeForUpdate != NULL",
                  "Num <= m_WritablePsnNodesForUpdate.Size()");
}

HRESULT QKTUpdatePdmMgr::GetReadOnlyPsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pReadOnlyPsnNodeForUpdate) {
  return MgrGetListEntry(m_ReadOnlyPsnNodesForUpdate, Num, pReadOnlyPsnNodeForUpdate, "pReadOnlyPsnNodeForUpdate != NULL",
                  "Num <= m_ReadOnlyPsnNodesForUpdate.Size()");
}

// The entries called new here are those of m_IsolatedPsnNodesForUpdate.
HRESULT QKTUpdatePdmMgr::GetNewPsnNodeForUpdate(int& Num, QKTPsnNodeForUpdate* pNewPsnNodeForUpdate) {
  return MgrGetListEntry(m_IsolatedPsnNodesForUpdate, Num, pNewPsnNodeForUpdate, "pNewPsnNodeForUpdate != NULL",
                  "Num <= m_IsolatedPsnNodesForUpdate.Size()");
}

