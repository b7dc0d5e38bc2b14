// Brings the PDM window in front up to date with the server: one updatePdmFileData request for
// every PDM node the window shows (each once), merged into the PDM graph and the download
// record; the window's trees are rebuilt and the user is told.
#ifndef QKTRefreshCmd_h
#define QKTRefreshCmd_h

#include "CATString.h"
#include "QKTCmd.h"

class CATIProgressTaskUI;

class QKTRefreshCmd : public QKTCmd {
  CATDeclareClass
 public:
  QKTRefreshCmd();
  ~QKTRefreshCmd() override;
  HRESULT Execute() override;
  // The command's answer as a progress task; it is never scheduled.
  virtual HRESULT PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void* iUserData);
  virtual HRESULT GetCatalogName(CATString* oCatalogName);
  virtual HRESULT GetIcon(CATString* oIconName);
};

#endif
