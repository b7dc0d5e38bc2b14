// The Query command: shows the session's query dialog, built on first use and remembered, so
// that a later Query command shows the same dialog with its forms and results. It ends at once.
#ifndef QKTQueryCmd_h
#define QKTQueryCmd_h

#include "QKTCmd.h"

class QKTQueryCmd : public QKTCmd {
 public:
  QKTQueryCmd();
  ~QKTQueryCmd() override;
  HRESULT Execute() override;
};

#endif
