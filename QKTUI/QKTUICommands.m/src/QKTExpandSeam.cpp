// The result-list hook of the expand and the creator of an expand on an explicit start node.
#include "QKTExpandSeam.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTExpandCmd.h"
#include "QKTFailureChecks.h"

namespace {
// Holds the one hook as a function-local static, null until set. It is returned by reference so
// that SetResultListHook can assign through it.
QKTExpandResultListHook& ResultListHook() {
  static QKTExpandResultListHook s_Hook = nullptr;
  return s_Hook;
}
}  // namespace

// Returns the replaced hook so that a caller can put it back later; passing null removes the hook.
QKTExpandResultListHook QKTExpandSeam::SetResultListHook(QKTExpandResultListHook iHook) {
  QKTExpandResultListHook previous = ResultListHook();
  ResultListHook() = iHook;
  return previous;
}

QKTExpandResultListHook QKTExpandSeam::GetResultListHook() { return ResultListHook(); }

HRESULT QKTExpandSeam::ShowResultList(const CATUnicodeString& iusClassName,
                                      const CATListValCATBaseUnknown_var& iObjectRepNodes,
                                      const CATUnicodeString& iusTitle) {
  QKTDebugUtil debug("QKTExpandSeam::ShowResultList", 0);
  QKTExpandResultListHook hook = ResultListHook();
  // A hook must be set before a list is shown: without one the call fails with E_FAIL.
  if (!hook) return QKTReturnFailedCall(E_FAIL, "QKTExpandSeam result-list hook (not filled)", __LINE__, __FILE__);
  QKT_CHECK_HR(hook(iusClassName, iObjectRepNodes, iusTitle), "QKTExpandSeam result-list hook");
  QKT_RETURN_OK;
}

// Gives null for a null start node or a failed allocation. The new command copies iExpandInfo and
// asks for the exclusive mode at once.
QKTExpandCmd* QKTExpandSeam::CreateExpandCmd(const QKTExpDlgRelExpandInfo& iExpandInfo,
                                             const QKTIRepNode_var& ispStartRepNode) {
  if (!ispStartRepNode) return nullptr;
  return new (std::nothrow) QKTExpandCmd(iExpandInfo, ispStartRepNode, 1);
}
