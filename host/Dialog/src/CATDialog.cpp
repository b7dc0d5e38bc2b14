#include "CATDialog.h"

#include <algorithm>

CATImplementClass(CATDialog, Implementation, CATBaseUnknown, CATNull)

namespace {

// Dialogs whose destruction was requested, in request order.
std::vector<CATDialog*>& PendingDestructions() {
  static std::vector<CATDialog*> s_pending;
  return s_pending;
}

void Forget(std::vector<CATDialog*>& ioList, CATDialog* iDialog) {
  ioList.erase(std::remove(ioList.begin(), ioList.end(), iDialog), ioList.end());
}

}  // namespace

CATDialog::CATDialog(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : m_pFather(iParent),
      m_name(iObjectName),
      m_style(iStyle),
      m_bDestructionRequested(false),
      m_bDestroyed(false) {
  if (m_pFather) m_pFather->m_children.push_back(this);
}

CATDialog::~CATDialog() {
  // Also reached when the last reference goes without Destroy: leave no trace behind.
  m_bDestroyed = true;
  Forget(PendingDestructions(), this);
  while (!m_children.empty()) Destroy(m_children.back());
  DetachFromFather();
}

CATDialog* CATDialog::GetChild(int iIndex) const {
  if (iIndex < 0 || iIndex >= GetChildCount()) return nullptr;
  return m_children[static_cast<size_t>(iIndex)];
}

void CATDialog::RequestDelayedDestruction() {
  if (m_bDestroyed || m_bDestructionRequested) return;
  m_bDestructionRequested = true;
  PendingDestructions().push_back(this);
}

int CATDialog::ProcessDelayedDestructions() {
  int count = 0;
  std::vector<CATDialog*>& pending = PendingDestructions();
  // Destroying a dialog takes it and its children off the list, so always take the first.
  while (!pending.empty()) {
    Destroy(pending.front());
    ++count;
  }
  return count;
}

void CATDialog::Destroy(CATDialog* iDialog) {
  if (!iDialog || iDialog->m_bDestroyed) return;
  iDialog->m_bDestroyed = true;
  Forget(PendingDestructions(), iDialog);
  while (!iDialog->m_children.empty()) Destroy(iDialog->m_children.back());
  iDialog->DetachFromFather();
  // The creation reference; a handle held elsewhere keeps the (now detached) object alive.
  iDialog->Release();
}

void CATDialog::DetachFromFather() {
  if (!m_pFather) return;
  Forget(m_pFather->m_children, this);
  m_pFather = nullptr;
}
