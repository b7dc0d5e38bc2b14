// Commands that open PDM windows from the client's PDM graph, without a server request:
// QKTNewWindowCmd opens an empty PDM window; QKTOpenInNewWndCmd opens one whose roots are the
// rep nodes of PDM objects selected in a PDM window, with their expansion state.
#ifndef QKTPdmWindowCmds_h
#define QKTPdmWindowCmds_h

#include "QKTCmd.h"

class QKTNewWindowCmd : public QKTCmd {
 public:
  QKTNewWindowCmd();
  ~QKTNewWindowCmd() override;
  HRESULT Execute() override;
};

class QKTOpenInNewWndCmd : public QKTCmd {
 public:
  QKTOpenInNewWndCmd();
  ~QKTOpenInNewWndCmd() override;
  HRESULT Execute() override;
};

#endif
