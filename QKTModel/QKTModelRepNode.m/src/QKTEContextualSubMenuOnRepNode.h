// The contextual sub-menu of a rep node: it adds no sub-menu; when the host asks for it, just
// before showing the rep node's contextual menu, every rep node of the same PDM node is
// preselected in all PDM windows.
#ifndef QKTEContextualSubMenuOnRepNode_h
#define QKTEContextualSubMenuOnRepNode_h

#include "CATIContextualSubMenu.h"

class QKTEContextualSubMenuOnRepNode : public CATIContextualSubMenu {
  CATDeclareClass
 public:
  QKTEContextualSubMenuOnRepNode();
  ~QKTEContextualSubMenuOnRepNode() override;
  QKTEContextualSubMenuOnRepNode(const QKTEContextualSubMenuOnRepNode&) = delete;
  QKTEContextualSubMenuOnRepNode& operator=(const QKTEContextualSubMenuOnRepNode&) = delete;

  // Always null.
  CATCmdContainer* GetContextualSubMenu() override;
};

#endif
