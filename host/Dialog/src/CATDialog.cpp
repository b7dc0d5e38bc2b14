/*
 * Builds the tree of dialog widgets and takes it down. The constructor links a dialog to its
 * father; Destroy marks it, destroys its children, unlinks it and only then releases its creation
 * reference. Requested destructions wait in one list shared by all dialogs, which an end-of-event
 * task empties, so a callback can ask for its own dialog to go and still return into it. A title
 * not set in code is looked up in message catalogs, under a key made from the names along the
 * father chain.
 */
#include "CATDialog.h"

#include <algorithm>

#include "CATMsgCatalog.h"
#include "CATNotification.h"

CATImplementClass(CATDialog, Implementation, CATCommand, CATNull)

namespace {

// Dialogs whose destruction was requested, in request order.
std::vector<CATDialog*>& PendingDestructions() {
  static std::vector<CATDialog*> s_pending;
  return s_pending;
}

void Forget(std::vector<CATDialog*>& ioList, CATDialog* iDialog) {
  ioList.erase(std::remove(ioList.begin(), ioList.end(), iDialog), ioList.end());
}

// Dialogs go at the end of each event, with the commands.
const bool s_endOfEventTask = (CATCommand::AddEndOfEventTask(&CATDialog::ProcessDelayedDestructions), true);

}  // namespace

CATDialog::CATDialog(CATDialog* iParent, const CATString& iObjectName, CATDlgStyle iStyle)
    : CATCommand(iParent, iObjectName),
      m_pFather(iParent),
      m_style(iStyle),
      m_bHasGrid(false),
      m_sensitivity(CATDlgEnable),
      m_visibility(CATDlgShow),
      m_bHasTitle(false),
      m_bDestructionRequested(false),
      m_bDestroyed(false) {
  // The father keeps a plain pointer, not a reference. New children go at the end, so GetChild
  // counts in creation order.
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

void CATDialog::SetGridConstraints(int iRow, int iColumn, int iColumnSpan, int iRowSpan,
                                   CATDlgJustification iJustification) {
  CATDlgGridConstraints grid;
  grid.row = iRow;
  grid.column = iColumn;
  grid.columnSpan = iColumnSpan;
  grid.rowSpan = iRowSpan;
  grid.justification = iJustification;
  SetGridConstraints(grid);
}

void CATDialog::SetGridConstraints(const CATDlgGridConstraints& iConstraints) {
  m_grid = iConstraints;
  m_bHasGrid = true;
}

void CATDialog::SetSensitivity(CATULong iState) { m_sensitivity = iState; }

void CATDialog::SetVisibility(CATULong iState) { m_visibility = iState; }

int CATDialog::IsUsable() const {
  // The fathers count too: an enabled button in a hidden frame is not usable.
  for (const CATDialog* pDialog = this; pDialog; pDialog = pDialog->m_pFather)
    if (pDialog->m_sensitivity == CATDlgDisable || pDialog->m_visibility == CATDlgHide) return 0;
  return 1;
}

void CATDialog::SetRectDimensions(int iX, int iY, int iDX, int iDY) {
  m_rect.x = iX;
  m_rect.y = iY;
  m_rect.dx = iDX;
  m_rect.dy = iDY;
}

void CATDialog::GetRectDimensions(CATDlgRect* oRect) const {
  if (oRect) *oRect = m_rect;
}

void CATDialog::SetTitle(const CATUnicodeString& iTitle) {
  m_usTitle = iTitle;
  // Even an empty title set here ends the catalog lookup in GetTitle; GetDisplayedTitle then falls
  // back to the object name.
  m_bHasTitle = true;
}

CATUnicodeString CATDialog::GetTitle() const {
  if (m_bHasTitle) return m_usTitle;
  // The key is the chain of names below the nearest dialog that names resource files.
  std::string key = "Title";
  // For a button Go in a frame Opt of a dialog that names the files, the key grows from Title to
  // Go.Title to Opt.Go.Title. The owner is asked before its own name is added, so its own title
  // has the plain key Title.
  for (const CATDialog* pOwner = this; pOwner; pOwner = pOwner->m_pFather) {
    if (!pOwner->GetResourceFilename(0).IsNull()) {
      for (int level = 0; level < 64; ++level) {
        const CATString file = pOwner->GetResourceFilename(level);
        if (file.IsNull()) break;
        CATUnicodeString text;
        if (CATMsgCatalog::BuildKnownMessage(file.CastToCharPtr(), key.c_str(), nullptr, 0, &text)) return text;
      }
      // Only the nearest owner is asked: when its files lack the key, the title is empty even if a
      // dialog further up names files too.
      break;
    }
    key = std::string(pOwner->GetName().CastToCharPtr()) + "." + key;
  }
  return CATUnicodeString();
}

CATUnicodeString CATDialog::GetDisplayedTitle() const {
  CATUnicodeString title = GetTitle();
  if (title.IsNull()) title = CATUnicodeString(GetName().CastToCharPtr());
  return title;
}

void CATDialog::RaiseNotification(CATNotification* iNotification) {
  if (!iNotification) return;
  // Held during the send, so that a receiver releasing it cannot delete it under SendNotification.
  iNotification->AddRef();
  SendNotification(this, iNotification);
  iNotification->Release();
}

CATString CATDialog::GetResourceFilename(int) const { return CATString(); }

CATUnicodeString CATDialog::GetPrintedContent() const { return CATUnicodeString(); }

void CATDialog::RequestDelayedDestruction() {
  // A destroyed dialog must not enter the list: Destroy returns at once for it without taking it
  // off, and the loop in ProcessDelayedDestructions would never end.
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
  // Set first, so that a nested Destroy of the same dialog does nothing and the creation reference
  // is released once.
  iDialog->m_bDestroyed = true;
  Forget(PendingDestructions(), iDialog);
  while (!iDialog->m_children.empty()) Destroy(iDialog->m_children.back());
  iDialog->DetachFromFather();
  // The creation reference; a handle held elsewhere keeps the (now detached) object alive.
  iDialog->Release();
}

void CATDialog::DetachFromFather() {
  if (!m_pFather) return;
  // Leaving the father's list is what ends the loops over m_children in Destroy and in the
  // destructor.
  Forget(m_pFather->m_children, this);
  m_pFather = nullptr;
  SetFather(nullptr);
}
