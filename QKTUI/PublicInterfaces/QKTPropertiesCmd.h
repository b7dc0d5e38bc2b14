// The Properties command opens the PDM properties dialog for the selected node (view only); the
// UpdateItem command opens it in update-item mode for its rep node (the query dialog's result
// list passes one, as the argument of fctCreateQKTUpdateItemCmd or to the constructor) or else
// for the selected node. Both end at once.
#ifndef QKTPropertiesCmd_h
#define QKTPropertiesCmd_h

#include "QKTCmd.h"
#include "QKTIRepNode.h"

class QKTPropertiesCmd : public QKTCmd {
 public:
  QKTPropertiesCmd();
  ~QKTPropertiesCmd() override;
  HRESULT Execute() override;
};

class QKTUpdateItemCmd : public QKTCmd {
 public:
  QKTUpdateItemCmd();
  explicit QKTUpdateItemCmd(const QKTIRepNode_var& ispIRepNode);
  ~QKTUpdateItemCmd() override;
  HRESULT Execute() override;

 private:
  QKTIRepNode_var m_spIRepNode;
};

#endif
