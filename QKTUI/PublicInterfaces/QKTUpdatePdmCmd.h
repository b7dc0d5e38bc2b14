// The Update PDM and Synchronize commands: each starts a step of an update run with the update
// type of its argument record (1 from the Update PDM header, 3 from the Synchronize header; a
// record that names a run continues it) and ends. A command made without a record starts
// nothing and ends with success. The run lives on after the command: its dialogs and progress
// task hold it.
#ifndef QKTUpdatePdmCmd_h
#define QKTUpdatePdmCmd_h

#include "QKTCmd.h"
#include "QKTUpdateRun.h"

class QKTUpdatePdmCmd : public QKTCmd {
 public:
  // The record is read here and not kept.
  explicit QKTUpdatePdmCmd(const QKTUpdatePdmArgument* ipArgument);
  ~QKTUpdatePdmCmd() override;
  HRESULT Execute() override;

  bool HasArgument() const { return m_bHasArgument; }
  int GetUpdateType() const { return m_iUpdateType; }

 private:
  bool m_bHasArgument;
  int m_iUpdateType;
  QKTUpdateRunHandle m_spRun;
};

#endif
