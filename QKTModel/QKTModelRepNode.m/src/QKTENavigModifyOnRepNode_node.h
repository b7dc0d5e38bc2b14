// The look of a rep node's tree node (CATINavigModify on "QKTRepNode_node", through the
// adapter CATNodeExtension): the icon of the PDM class, a colour code for the PDM state of the
// object (editable, locked, modified in the session, without a file) and the tooltip from the
// PDM attribute the schema names. The default root node keeps the host's look.
//
// Whether a CATIA file needs saving is asked of the file system; the answer is kept for the
// current action, so that drawing a tree does not read files once per node and redraw.
#ifndef QKTENavigModifyOnRepNode_node_h
#define QKTENavigModifyOnRepNode_node_h

#include "CATNodeExtension.h"
#include "CATUnicodeString.h"

class QKTIRepNode_var;

class QKTENavigModifyOnRepNode_node : public CATNodeExtension {
  CATDeclareClass

 public:
  QKTENavigModifyOnRepNode_node();
  ~QKTENavigModifyOnRepNode_node() override;
  QKTENavigModifyOnRepNode_node(const QKTENavigModifyOnRepNode_node&) = delete;
  QKTENavigModifyOnRepNode_node& operator=(const QKTENavigModifyOnRepNode_node&) = delete;

  void UpdateElem(CATNavigInstance* pInstance) override;
  int ModifyShortHelp(CATUnicodeString& ioShortHelp) override;

  HRESULT GetIconForNode(const QKTIRepNode_var& spIRepNode, CATUnicodeString* pusIconName);
  // Read-only: editing is not allowed. The second flag (optional): editing or check-out is.
  HRESULT PdmNodeIsReadOnly(const QKTIRepNode_var& spIRepNode, unsigned char* pbIsReadOnly,
                            unsigned char* pbIsEditOrCheckOutAllowed);
  // Whether the CATIA file the node shows needs to be saved into the PDM.
  HRESULT PdmNodeIsDirtyCatiaFileNode(const QKTIRepNode_var& spIRepNode, unsigned char* pbDirtyCatiaFile);
  HRESULT UpdateTooltipString(const QKTIRepNode_var& spIRepNode);

 private:
  // The modification test, answered from the cache while the action index and the rep node
  // are those of the last answer.
  HRESULT DirtyStateForCurrentAction(const QKTIRepNode_var& spIRepNode, unsigned char* pbDirtyCatiaFile);

  CATUnicodeString m_usTooltipString;
  bool m_bDirtyStateCached = false;
  int m_DirtyStateActionIndex = 0;
  const void* m_pDirtyStateRepNode = nullptr;  // identity only, never dereferenced
  unsigned char m_bCachedDirtyState = 0;
};

#endif
