// Two commands of the rep-node context menu that change how far a rep tree is unfolded:
// QKTCustomExpandCmd unfolds the selected PDM object along a PDM tree of the schema in one
// "customExpand" request; QKTDeExpandCmd folds the selected rep nodes back without a request.
#ifndef QKTCustomExpandCmd_h
#define QKTCustomExpandCmd_h

#include "QKTCmd.h"
#include "QKTICommunicationServices.h"
#include "QKTIRepNode.h"

class QKTPdmTree;

class QKTCustomExpandCmd : public QKTCmd {
 public:
  // The PDM tree belongs to the schema.
  explicit QKTCustomExpandCmd(QKTPdmTree* ipPdmTree);
  ~QKTCustomExpandCmd() override;
  HRESULT Execute() override;
  HRESULT CustomExpand();

 private:
  QKTIRepNode_var m_spIRepNodeOnSelectedNode;
  QKTICommunicationServices_var m_spICommunicationServices;
  QKTPdmTree* m_pPdmTree;
};

class QKTDeExpandCmd : public QKTCmd {
 public:
  QKTDeExpandCmd();
  ~QKTDeExpandCmd() override;
  HRESULT Execute() override;
  HRESULT DeExpand();
};

#endif
