// The name by which the host refers to a rep node (CATIAlias on "QKTRepNode"): "Default Node"
// for the default rep node, the rep node's display string otherwise. The host asks for it
// while it draws and names tree nodes, so it always answers a text.
#ifndef QKTEAliasOnRepNode_h
#define QKTEAliasOnRepNode_h

#include "CATIAlias.h"

class QKTEAliasOnRepNode : public CATIAlias {
  CATDeclareClass

 public:
  QKTEAliasOnRepNode();
  ~QKTEAliasOnRepNode() override;
  QKTEAliasOnRepNode(const QKTEAliasOnRepNode&) = delete;
  QKTEAliasOnRepNode& operator=(const QKTEAliasOnRepNode&) = delete;

  CATUnicodeString GetAlias() override;
  // A rep node's name follows its PDM node; renaming through the alias changes nothing.
  void SetAlias(const CATUnicodeString& iName) override;
};

#endif
