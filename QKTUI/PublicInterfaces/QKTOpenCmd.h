// Opening the CATIA file of one PDM file node in a new CATIA window.
//
// QKTOpenCmd downloads the file into the exchange map when the local copy is missing or
// outdated (the download decision of the exchange map), opens it and binds the document to its
// PDM node in the session index; another PDM version of the file already in the session is
// opened only when the user says yes. While it opens, the other CATIA files of the exchange map
// are set aside. A design table is downloaded, not opened.
//
// QKTTempOpenCmd always downloads a fresh copy under the numbered prefix (through its staging
// folder), opens that copy, gives a product the prefixed part number and marks it so that the
// update of the PDM leaves it out. The plain copy in the exchange map stays as it is.
#ifndef QKTOpenCmd_h
#define QKTOpenCmd_h

#include "CATIEditor.h"
#include "CATString.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTLoadCmd.h"

class CATIProgressTaskUI;
class QKTINodeAttributes_var;
class QKTIPsnFrmWindow_var;

class QKTOpenCmd : public QKTLoadCmd {
  CATDeclareClass
 public:
  explicit QKTOpenCmd(const char* iCommandName);
  QKTOpenCmd(const CATBaseUnknown_var& ispStartNode, const char* iCommandName);
  ~QKTOpenCmd() override;

  HRESULT Execute() override;
  virtual HRESULT PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void* iUserData);
  virtual HRESULT GetCatalogName(CATString* oCatalogName);
  virtual HRESULT GetIcon(CATString* oIconName);

  HRESULT Open();
  HRESULT OpenCatiaFile(const QKTIPdmNode_var& ispIPdmNode);
  HRESULT DownloadFileToExMap(const QKTIPdmNode_var& ispIPdmNode);
  HRESULT DownloadFilesToExchangeMap();
  HRESULT OpenFileInExMap(const QKTIPdmNode_var& ispIPdmNode, CATIEditor_var* pspIEditorOnNewDoc,
                          QKTIPsnFrmWindow_var* pspIPsnFrmWindow, const unsigned char& ibArchive);
  HRESULT GetCatiaFileDownloadPath(const QKTINodeAttributes_var& ispINodeAttributes, CATUnicodeString* pusPath);
  HRESULT GiveDownloadedFileToExMapMsgToUser(const CATBaseUnknown_var& ispNode);

 protected:
  QKTIRepNode_var m_spIRepNodeOnSelectedStartNode;
};

class QKTTempOpenCmd : public QKTOpenCmd {
  CATDeclareClass
 public:
  explicit QKTTempOpenCmd(const char* iCommandName);
  QKTTempOpenCmd(const CATBaseUnknown_var& ispStartNode, const char* iCommandName);
  ~QKTTempOpenCmd() override;
};

#endif
