// The SetSessionConfig command: opens the session-configuration dialog on the schema's
// session-configuration form and ends; the dialog lives on by itself.
#ifndef QKTSetSessionConfigCmd_h
#define QKTSetSessionConfigCmd_h

#include "QKTCmd.h"

class QKTSetSessionConfigCmd : public QKTCmd {
 public:
  QKTSetSessionConfigCmd();
  ~QKTSetSessionConfigCmd() override;
  HRESULT Execute() override;
};

#endif
