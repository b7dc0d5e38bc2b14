// The rep node as a node of the host's navigation tree (CATINavigateObject on "QKTRepNode"):
// its label and its children. With relations shown the host tree is the rep tree; with
// relations hidden every relation level is folded away and an object rep node is labelled with
// the text of the relation above it and its own.
#ifndef QKTENavigateObjectOnRepNode_h
#define QKTENavigateObjectOnRepNode_h

#include "CATINavigateObject.h"

class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;

class QKTENavigateObjectOnRepNode : public CATINavigateObject {
  CATDeclareClass

 public:
  QKTENavigateObjectOnRepNode();
  ~QKTENavigateObjectOnRepNode() override;
  QKTENavigateObjectOnRepNode(const QKTENavigateObjectOnRepNode&) = delete;
  QKTENavigateObjectOnRepNode& operator=(const QKTENavigateObjectOnRepNode&) = delete;

  // A new list with exactly one label, owned by the caller; NULL when the label failed.
  CATListValCATUnicodeString* GetIdentificators() override;
  // A new list of the child rep nodes in display order, owned by the caller; NULL when there
  // is nothing to show or the children could not be determined. Never an empty list.
  CATListValCATBaseUnknown_var* GetChildren() override;
};

#endif
