// Brings the PDM window in front up to date with the server: every expanded object of the window
// is expanded once more (one level, along each relation it shows), so that the window and the
// PDM graph show the relations the PDM holds now; then one updatePdmFileData request for every
// PDM node the window shows (each once), merged into the PDM graph and the download record; the
// window's trees are rebuilt. The user is told that the window was refreshed, or, where the PDM
// refused an object's expand or the file data, the information list names what was not.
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
