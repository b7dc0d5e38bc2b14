// The About command: opens a new About box each time it is started, logged in or not.
#ifndef QKTAboutCmd_h
#define QKTAboutCmd_h

#include "QKTCmd.h"

class QKTAboutCmd : public QKTCmd {
 public:
  QKTAboutCmd();
  ~QKTAboutCmd() override;

  HRESULT Execute() override;
};

#endif
