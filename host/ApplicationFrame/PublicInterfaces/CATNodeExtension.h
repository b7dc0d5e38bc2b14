// The adapter for CATINavigModify: a data extension of a tree-node late type ("<type>_node")
// derives from it and replaces what it needs. The adapter's own operations change nothing.
#ifndef CATNodeExtension_h
#define CATNodeExtension_h

#include "CATINavigModify.h"

class CATNodeExtension : public CATINavigModify {
  CATDeclareClass
 public:
  CATNodeExtension();
  ~CATNodeExtension() override;
  void UpdateElem(CATNavigInstance* iInstance) override;
  int ModifyShortHelp(CATUnicodeString& ioShortHelp) override;
};

#endif
