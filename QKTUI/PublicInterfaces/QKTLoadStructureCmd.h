// Loading the PDM structure below a rep node of a PDM window into CATIA.
//
// QKTLoadStructureCmd is the abstract base of the structure loads; Execute takes the start rep
// node (the selected one when none was given) and runs LoadStructure:
//   1. the root part number is fixed as the part number being loaded;
//   2. outside BOM mode (and not for a temporary load) the identity of the root file is checked;
//   3. in BOM mode a window-less work copy of the tree is pruned by FilterPartsForLoad and filled
//      with the parts' CATIA files by one filtered-model request;
//   4. the other CATIA files of the exchange map are set aside ("QKTBACKUP_"), the files that
//      need it are downloaded in a progress task and recorded, archives unpacked;
//   5. the root document is opened (or created) and the product structure is synchronized with
//      the tree and recorded in the session index;
//   6. on every way out the set-aside files get their names back and the part number being
//      loaded is cleared.
// A temporary load (QKTAddTempCmd) loads its files under a numbered prefix beside the plain
// copies, marks what it loaded "IgnoreAtUpdateRef" and records nothing.
//
// The commands answer CATIProgressTask through a binding registered per class; PerformTask runs
// the downloads. A cancel request of the host leaves the command running to its end.
#ifndef QKTLoadStructureCmd_h
#define QKTLoadStructureCmd_h

#include "CATIEditor.h"
#include "CATIProduct.h"
#include "CATString.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTLoadCmd.h"
#include "QKTLoadManager.h"

class CATIProgressTaskUI;
class CATListValQKTCftResultMessage;

class QKTLoadStructureCmd : public QKTLoadCmd {
 public:
  explicit QKTLoadStructureCmd(const CATUnicodeString& iusCommandName);
  QKTLoadStructureCmd(const CATUnicodeString& iusCommandName, const CATBaseUnknown_var& ispStartNode);
  ~QKTLoadStructureCmd() override;

  CATStatusChangeRC Cancel(CATCommand* iFromClient, CATNotification* iEvtDat) override;
  HRESULT Execute() override;

  // The progress task: the downloads of m_ListOfFilesToDownload.
  virtual HRESULT PerformTask(CATIProgressTaskUI* pIProgressTaskUI, void* iUserData);
  virtual HRESULT GetCatalogName(CATString* oCatalogName);
  virtual HRESULT GetIcon(CATString* oIconName);
  // May remove parts from the work tree below its root before the filtered models are asked.
  virtual HRESULT FilterPartsForLoad(const QKTIRepNode_var& ispIRepNodeOnRoot) = 0;

  HRESULT LoadStructure();
  HRESULT LoadAllObjectsToQKT(const QKTIRepNode_var& ispIRepNodeOnStartNode, const CATListValCATBaseUnknown_var& iPartNodes,
                              QKTIRepNodeCont_var* pspIRepNodeContOfNewWindow);
  HRESULT DownloadAllNecessaryFiles(const CATListValCATBaseUnknown_var& iFileNodes);
  // After the downloads: the exchange-map copies of the files of the load list whose download
  // failed are set aside like the files outside the load, so that no other version is loaded in
  // their place.
  HRESULT SetAsideCopiesOfFailedFiles(const CATListValCATBaseUnknown_var& iLoadList);
  // After the downloads: a file of the load list kept from the exchange map whose place holds a
  // folder cannot be loaded. Each is named in the information list (error 1799) and its instances
  // are left as they are, like those of the files not downloaded.
  HRESULT NameFoldersInPlaceOfFiles(const CATListValCATBaseUnknown_var& iLoadList);
  HRESULT DownloadFilesToExchangeMap();
  HRESULT ProcessDownloadResult(const CATListValQKTCftResultMessage& iResults);

  // Whether CATIA gave the product's document a name that neither is its part number (ignoring
  // case) nor begins with it.
  static HRESULT CheckIfFileNameHasBeenChangedByCATIA(const CATIProduct_var& ispIProductOnPsnNodeReference,
                                                      unsigned char* pbHasBeenChanged);
  static HRESULT AddMessageInvalidFileNameHasBeenChangedToInfoListDialog(const CATIProduct_var& ispIProductOnPsnNodeReference);

  // The root document of the load (root editor left null when there is none to open).
  HRESULT OpenRootDocument(const QKTIRepNode_var& ispIRepNodeOnRoot, CATIEditor_var* pspIEditorOnRoot);
  // Synchronizes the product structure below the root product with the tree and records it.
  HRESULT LinkLoadedStructure(const QKTIRepNode_var& ispIRepNodeOnRoot, const CATIProduct_var& ispIProductOnRoot);

  const QKTIRepNode_var& GetStartNode() const { return m_spIRepNodeOnSelectedStartNode; }
  const CATUnicodeString& GetSynchronizeContext() const { return m_usSynchronizeContext; }

 protected:
  CATUnicodeString m_usSynchronizeContext;
  QKTIRepNode_var m_spIRepNodeOnSelectedStartNode;

 private:
  // The load's steps. The session index links of the root's earlier load are removed on the way:
  // what was removed is kept in opRemoved, and obRemoved tells whether that happened, so that a
  // load that fails afterwards puts them back.
  HRESULT LoadStructureSteps(const QKTIPdmNode_var& ispIPdmNodeOnStart, const CATUnicodeString& iusRootPartNumber,
                             QKTLoadManager::RemovedLinks* opRemoved, bool* obRemoved);
  HRESULT CollectLoadList(const QKTIRepNode_var& ispIRepNodeOnRoot, CATListValCATBaseUnknown_var* pLoadList);
};

// Loads the whole structure below the rep node; keeps every part.
class QKTLoadAllStructureCmd : public QKTLoadStructureCmd {
  CATDeclareClass
 public:
  explicit QKTLoadAllStructureCmd(const char* iCommandName);
  QKTLoadAllStructureCmd(const CATBaseUnknown_var& ispStartNode, const char* iCommandName);
  ~QKTLoadAllStructureCmd() override;
  HRESULT FilterPartsForLoad(const QKTIRepNode_var& ispIRepNodeOnRoot) override;
};

// The same structure as a temporary addition: files under the prefix <add-temp prefix><n>_,
// fetched through the staging folder <exchange map>/<add-temp prefix><n>.
class QKTAddTempCmd : public QKTLoadAllStructureCmd {
  CATDeclareClass
 public:
  explicit QKTAddTempCmd(const char* iCommandName);
  QKTAddTempCmd(const CATBaseUnknown_var& ispStartNode, const char* iCommandName);
  ~QKTAddTempCmd() override;
};

#endif
