// A command container: a sub-menu (or a whole menu) holding a chain of accesses, its children.
#ifndef CATCmdContainer_h
#define CATCmdContainer_h

#include "CATCmdAccess.h"
#include "CATUnicodeString.h"

class CATCmdContainer : public CATCmdAccess {
  CATDeclareClass
 public:
  explicit CATCmdContainer(const CATString& iName, int iPersistence = CATCmdAccess::Persistent);
  explicit CATCmdContainer(const CATUnicodeString& iName, int iPersistence = CATCmdAccess::Persistent);
  explicit CATCmdContainer(const char* iName, int iPersistence = CATCmdAccess::Persistent);
  ~CATCmdContainer() override;
  AccessKind GetAccessKind() const override { return ContainerKind; }

  // Makes iChild the first child (null empties the container); the former children are
  // released. Refused when iChild is this container or one that holds it.
  void SetChild(CATCmdAccess* iChild);
  CATCmdAccess* GetChild() const { return m_child; }
  // Links iAccess behind the last child (or as first child); refused like SetChild.
  void AddChild(CATCmdAccess* iAccess);
  // The number of children (the chain's length, not counting sub-chains).
  int GetChildCount() const;

 private:
  friend class CATCmdAccess;
  CATCmdAccess* m_child = nullptr;  // owned
};

#endif
