// The login command: records the host's level and the session's debug state, then opens the
// PDM chooser when the schema file offers a choice (several schemas, or one schema with several
// languages), else stores the single schema's system and language and opens the login dialog.
#ifndef QKTLoginCmd_h
#define QKTLoginCmd_h

#include "QKTCmd.h"

class QKTLoginCmd : public QKTCmd {
 public:
  QKTLoginCmd();
  ~QKTLoginCmd() override;
  HRESULT Execute() override;
};

#endif
