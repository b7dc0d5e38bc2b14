// The contextual menu of a rep node in a PDM window: the host's default entries followed by the
// PDM entries of the rep node. The PDM entries are rebuilt each time the host asks for the menu,
// from the node's current class, version and rights, and the PDM command headers are made
// available or unavailable for the node shown.
#ifndef QKTEContextualMenuOnRepNode_h
#define QKTEContextualMenuOnRepNode_h

#include "CATExtIContextualMenu.h"

class QKTEContextualMenuOnRepNode : public CATExtIContextualMenu {
  CATDeclareClass
 public:
  QKTEContextualMenuOnRepNode();
  ~QKTEContextualMenuOnRepNode() override;
  QKTEContextualMenuOnRepNode(const QKTEContextualMenuOnRepNode&) = delete;
  QKTEContextualMenuOnRepNode& operator=(const QKTEContextualMenuOnRepNode&) = delete;

  HRESULT GetContextualMenu(CATCmdContainer** oppMenu) override;

 private:
  // Empties the menu to its default entries and links the rep node's PDM entries behind the
  // last of them; a rep node whose entries cannot be built keeps the default entries only.
  void RebuildMenu();
  // Sets the availability of the PDM context headers for this rep node.
  HRESULT UpdateHeaderAvailability();
};

#endif
