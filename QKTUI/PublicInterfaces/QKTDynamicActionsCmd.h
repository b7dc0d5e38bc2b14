// Opens the dynamic actions dialog of the current schema and ends; the dialog lives on until
// the user closes it.
#ifndef QKTDynamicActionsCmd_h
#define QKTDynamicActionsCmd_h

#include "QKTCmd.h"

class QKTDynamicActionsCmd : public QKTCmd {
 public:
  QKTDynamicActionsCmd();
  ~QKTDynamicActionsCmd() override;
  HRESULT Execute() override;
};

#endif
