// Two commands that change client-side state only and send nothing to the PDM server.
//
// Copy attributes keeps one PDM node as the session's clipboard node: the node of its target
// rep node, else of the one selected node (of a PDM window its PDM node, of a CATIA window the
// PDM object of its CATIA file). The class-attribute dialog later fills its form from it. With
// no or several nodes selected it stores nothing and ends without a message.
//
// Set PDM node type gives the selected CATIA product the PDM node type its header names; the
// product keeps it in the session index.
#ifndef QKTCopyAttributesCmd_h
#define QKTCopyAttributesCmd_h

#include "CATUnicodeString.h"
#include "QKTCmd.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"

class QKTCopyAttributesCmd : public QKTCmd {
 public:
  // A null rep node: the command takes the current selection.
  explicit QKTCopyAttributesCmd(const CATBaseUnknown_var& ispRepNode = NULL_var);
  ~QKTCopyAttributesCmd() override;
  HRESULT Execute() override;
  HRESULT CopyAttributes(const QKTIPdmNode_var& ispIPdmNode);

 private:
  QKTIRepNode_var m_spIRepNode;
};

class QKTSetPdmNodeTypeCmd : public QKTCmd {
 public:
  // A null type leaves the type name empty, which the product refuses.
  explicit QKTSetPdmNodeTypeCmd(const CATUnicodeString* ipusPdmNodeType);
  ~QKTSetPdmNodeTypeCmd() override;
  HRESULT Execute() override;

  const CATUnicodeString& GetPdmNodeType() const { return m_usPdmNodeType; }

 private:
  CATUnicodeString m_usPdmNodeType;
};

#endif
