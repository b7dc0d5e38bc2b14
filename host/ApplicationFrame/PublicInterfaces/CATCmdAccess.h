// Command accesses: the plain linked objects that menus, sub-menus and toolbars are made of.
// A starter starts the command of a command header (named by the header's id), a container
// holds a sub-chain of accesses (a sub-menu), a separator sets groups apart.
//
// Accesses are reference counted. Linking passes ownership: an access owns its next access
// (SetNext) and a container owns its first child (SetChild); the creator's reference moves into
// the link, so a chain goes with its head or its container. An access is in at most one place:
// linking it elsewhere takes it out of its old place first. A link that would close a loop
// (an access behind itself, a container into its own sub-chain) is refused.
#ifndef CATCmdAccess_h
#define CATCmdAccess_h

#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATString.h"

class CATCmdContainer;

class CATCmdAccess : public CATBaseUnknown {
  CATDeclareClass
 public:
  // The persistence value an access is created with (kept, not interpreted).
  enum Persistence { NotPersistent = 0, Persistent = 1 };
  enum AccessKind { StarterKind = 1, ContainerKind = 2, SeparatorKind = 3 };

  CATCmdAccess(const CATCmdAccess&) = delete;
  CATCmdAccess& operator=(const CATCmdAccess&) = delete;
  ~CATCmdAccess() override;

  const CATString& GetAccessName() const { return m_name; }
  int GetPersistence() const { return m_persistence; }
  virtual AccessKind GetAccessKind() const = 0;

  // Links iNext behind this access (null unlinks the current next). The access that was behind
  // this one before is released with the rest of its chain. Refused (nothing changes) when
  // iNext is this access or one it hangs behind.
  void SetNext(CATCmdAccess* iNext);
  CATCmdAccess* GetNext() const { return m_next; }
  // The access this one is linked behind, null for a first child or a free access.
  CATCmdAccess* GetPrevious() const { return m_previous; }
  // The container whose chain holds this access (walking back to the first child), or null.
  CATCmdContainer* GetFatherContainer() const;
  // The last access of the chain that starts here.
  CATCmdAccess* GetLastOfChain();

  // Takes this access out of its place (previous access or container) with the chain behind
  // it; the caller receives the reference the place held. Nothing for a free access.
  void Unlink();

 protected:
  CATCmdAccess(const CATString& iName, int iPersistence);

 private:
  friend class CATCmdContainer;
  // Is iAccess this one, or one that this one hangs behind or under?
  bool HasAbove(const CATCmdAccess* iAccess) const;
  CATString m_name;
  int m_persistence;
  CATCmdAccess* m_next = nullptr;      // owned
  CATCmdAccess* m_previous = nullptr;  // not owned
  CATCmdContainer* m_father = nullptr;  // set on a first child only; not owned
};

// One row of a listed menu: depth (0 for the listed chain, 1 inside its sub-menus ...), kind
// ("starter", "container", "separator"), access name, header id of a starter ("" otherwise)
// and whether a starter's header exists and is available (false otherwise).
struct CATCmdAccessRow {
  int depth = 0;
  std::string kind;
  std::string name;
  std::string headerID;
  bool available = false;
  bool operator==(const CATCmdAccessRow& o) const {
    return depth == o.depth && kind == o.kind && name == o.name && headerID == o.headerID && available == o.available;
  }
};

// The chain from iFirst along its next links, a container followed by its sub-chain (one
// level deeper). Empty for a null access.
std::vector<CATCmdAccessRow> CATCmdListChain(const CATCmdAccess* iFirst);
// The sub-chain of a container (its children at depth 0). Empty for a null container.
std::vector<CATCmdAccessRow> CATCmdListContainer(const CATCmdContainer* iContainer);
// Rows as text, one line each: two spaces per depth, kind, name, then for starters the header
// id and "available"/"unavailable" (a header that does not exist reads "unavailable"); rows of
// kind "header" (a listing of headers, name the header id) their availability.
std::string CATCmdPrintRows(const std::vector<CATCmdAccessRow>& iRows);

#endif
