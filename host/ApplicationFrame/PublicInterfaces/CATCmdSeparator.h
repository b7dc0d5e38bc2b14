// A separator between groups of entries of a menu.
#ifndef CATCmdSeparator_h
#define CATCmdSeparator_h

#include "CATCmdAccess.h"

class CATCmdSeparator : public CATCmdAccess {
  CATDeclareClass
 public:
  explicit CATCmdSeparator(const CATString& iName = "NULL", int iPersistence = CATCmdAccess::Persistent);
  ~CATCmdSeparator() override;
  AccessKind GetAccessKind() const override { return SeparatorKind; }
};

#endif
