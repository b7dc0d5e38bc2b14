// The commands that open the dialogs of creating and registering PDM items: Create opens the
// create dialog (the creatable classes of the schema), context Create opens the class-attribute
// dialog for the class its header names, below the selected rep node. Register ends at once:
// the register dialog is opened by the update of the PDM for the document of its run.
// Each command ends itself once its dialog is shown; it keeps no pointer to the dialog.
#ifndef QKTCreateCmd_h
#define QKTCreateCmd_h

#include "QKTCmd.h"

class QKTExpDlgRelCtxCreateInfo;

class QKTCreateCmd : public QKTCmd {
 public:
  QKTCreateCmd();
  ~QKTCreateCmd() override;
  HRESULT Execute() override;
};

class QKTCtxCreateCmd : public QKTCmd {
 public:
  // The header that starts the command owns the argument; the command never frees it.
  explicit QKTCtxCreateCmd(QKTExpDlgRelCtxCreateInfo* ipArgument);
  ~QKTCtxCreateCmd() override;
  HRESULT Execute() override;

 private:
  QKTExpDlgRelCtxCreateInfo* m_pArgument;
};

class QKTRegisterCmd : public QKTCmd {
 public:
  QKTRegisterCmd();
  ~QKTRegisterCmd() override;
  HRESULT Execute() override;
};

#endif
