/*
 * Builds command trees as intrusive linked lists: an access owns one reference on the access after
 * it, a container also one on its first child, while the back links m_previous and m_father own
 * nothing. Only the first child carries m_father, so later siblings reach their container by
 * walking back. SetNext and SetChild refuse loops through HasAbove, then use Unlink to take over
 * the reference that the access's former place held. Starters store a header id rather than a
 * header and look it up each time they are asked. The listing functions flatten a chain depth
 * first into rows, which CATCmdPrintRows turns into text.
 */
#include "CATCmdAccess.h"

#include "CATAfrCommandHeaderServices.h"
#include "CATCmdContainer.h"
#include "CATCmdSeparator.h"
#include "CATCmdStarter.h"
#include "CATCommandHeader.h"

CATImplementClass(CATCmdAccess, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(CATCmdStarter, Implementation, CATCmdAccess, CATNull)
CATImplementClass(CATCmdContainer, Implementation, CATCmdAccess, CATNull)
CATImplementClass(CATCmdSeparator, Implementation, CATCmdAccess, CATNull)

// ---- Accesses --------------------------------------------------------------------------------

CATCmdAccess::CATCmdAccess(const CATString& iName, int iPersistence) : m_name(iName), m_persistence(iPersistence) {}

CATCmdAccess::~CATCmdAccess() {
  // Normally nobody links an access that goes; a surplus Release must not leave a dangling link.
  if (m_previous && m_previous->m_next == this) m_previous->m_next = nullptr;
  if (m_father && m_father->m_child == this) m_father->m_child = nullptr;
  // The chain behind goes with this access. It is released one access at a time (not
  // recursively), so that a long chain cannot exhaust the stack; an access that somebody else
  // still holds keeps the rest of its chain.
  CATCmdAccess* next = m_next;
  m_next = nullptr;
  while (next) {
    next->m_previous = nullptr;
    CATCmdAccess* after = nullptr;
    // A count of 1 means that only this chain holds the access, so the Release below destroys it;
    // its m_next is taken off first, so that its own destructor finds no chain to walk. With A, B
    // and C behind this access and B held elsewhere, A goes, B survives still owning C, and the
    // loop ends because after stays null.
    if (next->GetRefCount() == 1) {
      after = next->m_next;
      next->m_next = nullptr;
    }
    next->Release();
    next = after;
  }
}

// Walks to the front of the chain, then to the container found there, and so on upwards; an access
// counts as above itself. Callers ask before linking iAccess behind or below this one, where a
// true answer means that it would end up behind or below itself.
bool CATCmdAccess::HasAbove(const CATCmdAccess* iAccess) const {
  if (!iAccess) return false;
  // An access with nothing behind or below it is above no other: the common case of appending
  // a new access needs no walk.
  const bool bLeaf = !iAccess->m_next && (iAccess->GetAccessKind() != ContainerKind ||
                                          !static_cast<const CATCmdContainer*>(iAccess)->m_child);
  if (bLeaf) return iAccess == this;
  for (const CATCmdAccess* p = this; p;) {
    if (p == iAccess) return true;
    if (p->m_previous) {
      p = p->m_previous;
    } else {
      p = p->m_father;
    }
  }
  return false;
}

// Cuts the link without a Release: the reference which that link owned passes to the caller, who
// must store it or release it. What follows this access stays attached to it, so a whole tail
// moves together.
void CATCmdAccess::Unlink() {
  if (m_previous) {
    m_previous->m_next = nullptr;
    m_previous = nullptr;
  } else if (m_father) {
    m_father->m_child = nullptr;
    m_father = nullptr;
  }
}

// Replaces the tail rather than inserting: the former next access is released, not hung behind
// iNext. No AddRef is made, so a free access brings its creator's reference with it. A refused
// loop gives no sign to the caller, and the reference then stays where it was.
void CATCmdAccess::SetNext(CATCmdAccess* iNext) {
  if (iNext == m_next) return;
  if (iNext && HasAbove(iNext)) return;  // would close a loop
  if (iNext) iNext->Unlink();            // its owning reference moves here
  // Unlink has to come before this: with this access, A and B in a row and iNext being B, B is cut
  // from A first, so the release of A at the end does not take B along.
  CATCmdAccess* old = m_next;
  if (old) old->m_previous = nullptr;
  m_next = iNext;
  if (iNext) iNext->m_previous = this;
  if (old) old->Release();
}

CATCmdContainer* CATCmdAccess::GetFatherContainer() const {
  const CATCmdAccess* p = this;
  while (p->m_previous) p = p->m_previous;
  return p->m_father;
}

CATCmdAccess* CATCmdAccess::GetLastOfChain() {
  CATCmdAccess* p = this;
  while (p->m_next) p = p->m_next;
  return p;
}

// ---- Starters, containers, separators --------------------------------------------------------

CATCmdStarter::CATCmdStarter(const CATString& iName, int iPersistence) : CATCmdAccess(iName, iPersistence) {}
CATCmdStarter::~CATCmdStarter() = default;

void CATCmdStarter::SetCommand(const CATString& iHeaderID, int iFlag) {
  m_headerID = iHeaderID;
  m_flag = iFlag;
}
void CATCmdStarter::SetCommand(const CATUnicodeString& iHeaderID, int iFlag) {
  SetCommand(CATString(iHeaderID.ConvertToChar()), iFlag);
}
void CATCmdStarter::SetCommand(const char* iHeaderID, int iFlag) { SetCommand(CATString(iHeaderID), iFlag); }

// The header is borrowed from the registry and no reference is taken. Null means an empty id or no
// live header of that id.
CATCommandHeader* CATCmdStarter::GetCommandHeader() const {
  CATCommandHeader* header = nullptr;
  if (m_headerID.IsNull() || !CATAfrGetCommandHeader(m_headerID, header)) return nullptr;
  return header;
}

bool CATCmdStarter::IsAvailable() const {
  CATCommandHeader* header = GetCommandHeader();
  return header && header->GetState() == CATFrmAvailable;
}

CATCmdContainer::CATCmdContainer(const CATString& iName, int iPersistence) : CATCmdAccess(iName, iPersistence) {}
CATCmdContainer::CATCmdContainer(const CATUnicodeString& iName, int iPersistence)
    : CATCmdAccess(CATString(iName.ConvertToChar()), iPersistence) {}
CATCmdContainer::CATCmdContainer(const char* iName, int iPersistence) : CATCmdAccess(CATString(iName), iPersistence) {}

// Lets the children go while this is still a container; the base destructor then drops the chain
// behind it.
CATCmdContainer::~CATCmdContainer() { SetChild(nullptr); }

void CATCmdContainer::SetChild(CATCmdAccess* iChild) {
  if (iChild == m_child) return;
  if (iChild && HasAbove(iChild)) return;  // would put the container into itself
  if (iChild) iChild->Unlink();            // its owning reference moves here
  CATCmdAccess* old = m_child;
  // A former child that somebody else holds outlives this link. If it kept m_father, a later
  // Unlink on it would clear m_child although another access sits there by then.
  if (old) old->m_father = nullptr;
  m_child = iChild;
  if (iChild) iChild->m_father = this;
  if (old) old->Release();
}

// Appends behind the last child, together with any tail iAccess brings. An access that is already
// in this chain stays where it is, since SetNext sees a loop.
void CATCmdContainer::AddChild(CATCmdAccess* iAccess) {
  if (!iAccess) return;
  if (!m_child) {
    SetChild(iAccess);
    return;
  }
  CATCmdAccess* last = m_child->GetLastOfChain();
  if (last != iAccess) last->SetNext(iAccess);
}

int CATCmdContainer::GetChildCount() const {
  int count = 0;
  for (const CATCmdAccess* p = m_child; p; p = p->GetNext()) ++count;
  return count;
}

CATCmdSeparator::CATCmdSeparator(const CATString& iName, int iPersistence) : CATCmdAccess(iName, iPersistence) {}
CATCmdSeparator::~CATCmdSeparator() = default;

// ---- Listing ---------------------------------------------------------------------------------

namespace {

// Siblings are walked in the loop and only containers recurse, so the call depth follows the
// nesting and not the length of a chain. A container's row comes before the rows of its children,
// which lie one level deeper.
void ListChain(const CATCmdAccess* iFirst, int iDepth, std::vector<CATCmdAccessRow>& ioRows) {
  for (const CATCmdAccess* p = iFirst; p; p = p->GetNext()) {
    CATCmdAccessRow row;
    row.depth = iDepth;
    row.name = p->GetAccessName().StdString();
    switch (p->GetAccessKind()) {
      case CATCmdAccess::StarterKind: {
        const CATCmdStarter* starter = static_cast<const CATCmdStarter*>(p);
        row.kind = "starter";
        row.headerID = starter->GetCommand().StdString();
        row.available = starter->IsAvailable();
        ioRows.push_back(row);
        break;
      }
      case CATCmdAccess::ContainerKind:
        row.kind = "container";
        ioRows.push_back(row);
        ListChain(static_cast<const CATCmdContainer*>(p)->GetChild(), iDepth + 1, ioRows);
        break;
      case CATCmdAccess::SeparatorKind:
        row.kind = "separator";
        ioRows.push_back(row);
        break;
    }
  }
}

}  // namespace

std::vector<CATCmdAccessRow> CATCmdListChain(const CATCmdAccess* iFirst) {
  std::vector<CATCmdAccessRow> rows;
  ListChain(iFirst, 0, rows);
  return rows;
}

std::vector<CATCmdAccessRow> CATCmdListContainer(const CATCmdContainer* iContainer) {
  return iContainer ? CATCmdListChain(iContainer->GetChild()) : std::vector<CATCmdAccessRow>();
}

std::string CATCmdPrintRows(const std::vector<CATCmdAccessRow>& iRows) {
  std::string text;
  for (const CATCmdAccessRow& row : iRows) {
    // Two blanks for each level: an available starter named Copy with header Copy at depth 1 gives
    // "  starter Copy Copy available".
    text += std::string(static_cast<size_t>(row.depth) * 2, ' ') + row.kind + " " + row.name;
    if (row.kind == "starter") text += " " + row.headerID + (row.available ? " available" : " unavailable");
    if (row.kind == "header") text += row.available ? " available" : " unavailable";
    text += "\n";
  }
  return text;
}
