// The structure load: start node, work tree and filtered models, exchange-map backup, downloads,
// archives, the root document and the synchronization of the product structure with the tree.
#include "QKTLoadStructureCmd.h"

#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATIDocId.h"
#include "CATIProduct.h"
#include "CATLib.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "QKTArchiveUtil.h"
#include "QKTBaseConstants.h"
#include "QKTCftResultMessage.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTDocUtil.h"
#include "QKTDrawingUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTRepChildren.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The information for a start node whose PDM data gives no CATIA part number: the load records
// its links and names a new root document by it, so nothing is loaded.
CATError* NoCatiaPartNumberInformation(const CATUnicodeString& iusItem) {
  QKTInformation* pInformation =
      new (std::nothrow) QKTInformation("QKTLoadStructureCmd.NoCatiaPartNumber_1550", "QKTUserMessages");
  if (pInformation) pInformation->SetNLSParameters(std::vector<CATUnicodeString>{iusItem});
  return pInformation;
}

// The information for a session that names no relation class for the structure of the mode:
// the session attribute that is missing.
CATError* NoStructureRelationClassInformation() {
  QKTInformation* pInformation =
      new (std::nothrow) QKTInformation("QKTLoadStructureCmd.NoStructureRelationClass_1551", "QKTUserMessages");
  if (pInformation)
    pInformation->SetNLSParameters(std::vector<CATUnicodeString>{
        QKTPdmSessionUtil::UseBomPartStructure() ? "BomPartStructRelType" : "CatiaDocStructRelType"});
  return pInformation;
}

// The information for a load started on an item that is no CATIA document in a session without
// bill of material, whose structures are those of CATIA documents: the item.
CATError* StartNotACatiaDocumentInformation(const CATUnicodeString& iusItem) {
  QKTInformation* pInformation =
      new (std::nothrow) QKTInformation("QKTLoadStructureCmd.StartNotACatiaDocument_1553", "QKTUserMessages");
  if (pInformation) pInformation->SetNLSParameters(std::vector<CATUnicodeString>{iusItem});
  return pInformation;
}

// The information for a load started on an item that is no part (a CATIA document) in a session
// with bill of material, whose structures are those of parts: the item.
CATError* StartNotAPartInformation(const CATUnicodeString& iusItem) {
  QKTInformation* pInformation =
      new (std::nothrow) QKTInformation("QKTLoadStructureCmd.StartNotAPart_1555", "QKTUserMessages");
  if (pInformation) pInformation->SetNLSParameters(std::vector<CATUnicodeString>{iusItem});
  return pInformation;
}

// The error of a structure load that went on without the documents of the files it could not
// bring: the start item and the files, one a line.
CATError* LoadedWithoutFilesError(const CATUnicodeString& iusItem, const CATListValCATUnicodeString& iFileNames) {
  CATUnicodeString usFiles;
  for (int i = 1; i <= iFileNames.Size(); ++i) usFiles += (i > 1 ? "\n" : "") + iFileNames[i];
  QKTError* pError = new (std::nothrow) QKTError("QKTLoadStructureCmd.LoadedWithoutFiles_1797", "QKTUserMessages");
  if (pError) pError->SetNLSParameters(std::vector<CATUnicodeString>{iusItem, usFiles});
  return pError;
}

// The PDM key of a file node of the load (empty for a node without one).
std::string LoadNodeKey(const CATBaseUnknown_var& ispNode) {
  QKTIPdmNode_var spIPdmNode(ispNode);
  return !spIPdmNode ? std::string() : spIPdmNode->GetPdmKey().StdString();
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

QKTLoadStructureCmd::QKTLoadStructureCmd(const CATUnicodeString& iusCommandName)
    : QKTLoadCmd(iusCommandName.ConvertToChar()) {
  QKTDebugUtil debug("QKTLoadStructureCmd::QKTLoadStructureCmd", 0);
  RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  if (FAILED(QKTUserInterfaceUtil::GetSelectedRepNode(&m_spIRepNodeOnSelectedStartNode))) {
    // Execute asks again and reports what it finds then.
    CATError::CATCleanLastError();
    m_spIRepNodeOnSelectedStartNode = NULL_var;
    QKT_TRACE("QKTLoadStructureCmd::QKTLoadStructureCmd -> QKTUserInterfaceUtil::GetSelectedRepNode !");
  }
}

QKTLoadStructureCmd::QKTLoadStructureCmd(const CATUnicodeString& iusCommandName, const CATBaseUnknown_var& ispStartNode)
    : QKTLoadCmd(iusCommandName.ConvertToChar()), m_spIRepNodeOnSelectedStartNode(ispStartNode) {
  QKTDebugUtil debug("QKTLoadStructureCmd::QKTLoadStructureCmd (2)", 0);
  RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  if (!m_spIRepNodeOnSelectedStartNode)
    QKT_TRACE("QKTLoadStructureCmd::QKTLoadStructureCmd (2) -> m_spIRepNodeOnSelectedStartNode == NULL_var");
}

QKTLoadStructureCmd::~QKTLoadStructureCmd() {}

CATStatusChangeRC QKTLoadStructureCmd::Cancel(CATCommand*, CATNotification*) {
  // The load ends itself when it is through.
  return CATStatusChangeRCCompleted;
}

HRESULT QKTLoadStructureCmd::GetCatalogName(CATString* oCatalogName) {
  if (!oCatalogName) QKT_RETURN_FAIL;
  *oCatalogName = "QKTLoadStructureCmd";
  return S_OK;
}

HRESULT QKTLoadStructureCmd::GetIcon(CATString* oIconName) {
  if (!oIconName) QKT_RETURN_FAIL;
  *oIconName = "QKT_Ctx_LoadStructure";
  return S_OK;
}

// ---- Execute -----------------------------------------------------------------------------------

HRESULT QKTLoadStructureCmd::Execute() {
  QKTDebugUtil debug("QKTLoadStructureCmd::Execute", 0);
  QKT_CHECK_HR(CheckTemporaryRun(), "CheckTemporaryRun");
  if (!m_spIRepNodeOnSelectedStartNode)
    QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNode(&m_spIRepNodeOnSelectedStartNode),
                 "QKTUserInterfaceUtil::GetSelectedRepNode");
  QKT_CHECK_VAR(m_spIRepNodeOnSelectedStartNode);
  QKT_CHECK_HR(LoadStructure(), "LoadStructure");
  QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                     "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

// ---- LoadStructure -----------------------------------------------------------------------------

HRESULT QKTLoadStructureCmd::LoadStructure() {
  QKTDebugUtil debug("QKTLoadStructureCmd::LoadStructure", 0);
  if (!m_spIRepNodeOnSelectedStartNode)
    QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNode(&m_spIRepNodeOnSelectedStartNode),
                 "QKTUserInterfaceUtil::GetSelectedRepNode");
  QKT_CHECK_VAR(m_spIRepNodeOnSelectedStartNode);
  QKTIPdmNode_var spIPdmNodeOnStart;
  unsigned char bFound = 0;
  QKT_CHECK_HR(m_spIRepNodeOnSelectedStartNode->GetPdmNode(&spIPdmNodeOnStart, 0, &bFound),
               "m_spIRepNodeOnSelectedStartNode->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNodeOnStart);
  // The structure below the node is walked by the session's structure relation class: without
  // it there is nothing to load, and the user is told what the session lacks.
  CATListValCATUnicodeString StructureClasses;
  const HRESULT hrClasses = QKTPdmSessionUtil::GetStructureRelationClassNames(&StructureClasses);
  if (FAILED(hrClasses) || StructureClasses.Size() == 0) {
    QKT_CHECK_HR_TRACE(hrClasses, "QKTPdmSessionUtil::GetStructureRelationClassNames");
    CATError::CATCleanLastError();
    QKT_RETURN_ERROR(NoStructureRelationClassInformation());
  }
  // The load walks the structure of a part (bill of material) or, without bill of material, that
  // of a CATIA document: a start item of the other kind has no such structure, and nothing is
  // touched for it.
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    unsigned char bIsPartNode = 0;
    QKT_CHECK_HR(QKTPdmGraphUtil::IsPartNode(QKTIPdmObjNode_var(spIPdmNodeOnStart), &bIsPartNode),
                 "QKTPdmGraphUtil::IsPartNode");
    if (!bIsPartNode) QKT_RETURN_ERROR(StartNotAPartInformation(QKTTraceUtil::GetNodeString(spIPdmNodeOnStart, 0)));
  } else {
    unsigned char bIsCatiaFileNode = 0;
    QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(QKTIPdmObjNode_var(spIPdmNodeOnStart), &bIsCatiaFileNode),
                 "QKTPdmGraphUtil::IsCatiaFileNode");
    if (!bIsCatiaFileNode)
      QKT_RETURN_ERROR(StartNotACatiaDocumentInformation(QKTTraceUtil::GetNodeString(spIPdmNodeOnStart, 0)));
  }
  CATUnicodeString usRootPartNumber;
  const HRESULT hrPartNumber =
      QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmObjNode_var(spIPdmNodeOnStart), &usRootPartNumber, 0, 1);
  if (FAILED(hrPartNumber) || usRootPartNumber == "") {
    // The PDM data lacks what names the loaded documents: the user is told which item.
    QKT_CHECK_HR_TRACE(hrPartNumber, "QKTInfoUtil::GetCatiaPartNumberFromPdm");
    CATError::CATCleanLastError();
    QKT_RETURN_ERROR(NoCatiaPartNumberInformation(QKTTraceUtil::GetNodeString(spIPdmNodeOnStart, 0)));
  }
  QKT_CHECK_HR(QKTGlobVarsUtil::SetPartNumberBeingLoaded(usRootPartNumber), "QKTGlobVarsUtil::SetPartNumberBeingLoaded");

  HRESULT hrLoad = E_FAIL;
  QKTLoadManager::RemovedLinks RemovedLinks;
  bool bLinksRemoved = false;
  CATTry { hrLoad = LoadStructureSteps(spIPdmNodeOnStart, usRootPartNumber, &RemovedLinks, &bLinksRemoved); }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTLoadStructureCmd::LoadStructure -> caught exception: \"" + pError->GetNLSMessage() + "\" !");
    hrLoad = CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__);
  }
  CATEndTry;

  // The closing steps, on every way out: the set-aside files get their names back and the part
  // number being loaded is cleared; a failed load first gives the documents of the earlier load
  // their links back (listed under the root, still the part number being loaded), so that the
  // session knows them as before, their unsent changes included. A failure of any replaces the
  // load's result.
  HRESULT hrRestore = S_OK, hrReset = S_OK, hrLinks = S_OK;
  if (SUCCEEDED(hrLoad)) {
    hrReset = QKTGlobVarsUtil::SetPartNumberBeingLoaded("");
    hrRestore = QKTFileUtil::RemovePrefixFromFilesInExMap();
  } else {
    if (bLinksRemoved) {
      // Putting the links back forgets the failure values on its way: the load's error is
      // attached to its result again afterwards.
      CATError* pLoadError = CATError::CATGetLastError(hrLoad);
      hrLinks = g_QKTLoadManager.RestoreLinksForRootPartNumber(usRootPartNumber, RemovedLinks);
      if (pLoadError) hrLoad = CATError::GetReturn(2, pLoadError, NULL, __FILE__, __LINE__);
    }
    hrRestore = QKTFileUtil::RemovePrefixFromFilesInExMap();
    hrReset = QKTGlobVarsUtil::SetPartNumberBeingLoaded("");
  }
  QKT_CHECK_HR(hrLinks, "g_QKTLoadManager.RestoreLinksForRootPartNumber");
  QKT_CHECK_HR(hrRestore, "QKTFileUtil::RemovePrefixFromFilesInExMap");
  QKT_CHECK_HR(hrReset, "QKTGlobVarsUtil::SetPartNumberBeingLoaded");
  QKT_CHECK_HR(hrLoad, "LoadStructure");
  // The structure is loaded without the documents whose files did not come: the information
  // list, which names each file with its reason, says so, and not that all went well.
  const CATListValCATUnicodeString NotBrought = FilesNotBrought();
  if (NotBrought.Size() > 0)
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                     LoadedWithoutFilesError(QKTTraceUtil::GetNodeString(spIPdmNodeOnStart, 0), NotBrought)),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_RETURN_OK;
}

HRESULT QKTLoadStructureCmd::LoadStructureSteps(const QKTIPdmNode_var& ispIPdmNodeOnStart,
                                                const CATUnicodeString& iusRootPartNumber,
                                                QKTLoadManager::RemovedLinks* opRemoved, bool* obRemoved) {
  QKTDebugUtil debug("QKTLoadStructureCmd::LoadStructureSteps", 0);
  QKT_ASSERT(opRemoved != NULL && obRemoved != NULL);
  // What holds unsaved changes now is the user's work: the load keeps such a document unless the
  // user lets it go, and writes no PDM value into it. Forgotten on every way out.
  struct UnsavedDocumentsScope {
    ~UnsavedDocumentsScope() {
      QKTSyncUtil::ForgetDocumentsWithUnsavedChanges();
      QKTSyncUtil::ForgetFilesNotLoaded();
      QKTDocUtil::ForgetDocumentsKeptByUser();
    }
  } unsavedDocuments;
  QKT_CHECK_HR(QKTSyncUtil::RememberDocumentsWithUnsavedChanges(), "QKTSyncUtil::RememberDocumentsWithUnsavedChanges");
  QKTDocUtil::ForgetDocumentsKeptByUser();  // what another command's user kept is asked about anew
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  if (!bBom && !m_bAddTemp) {
    // Declined: nothing is loaded, and that is no failure. A failure with its error (the other
    // version stays) ends the load with it.
    const HRESULT hrIdentity = CheckFileIdentity(ispIPdmNodeOnStart);
    if (FAILED(hrIdentity) && CATError::CATGetLastError(hrIdentity) == NULL) QKT_RETURN_OK;
    QKT_CHECK_HR(hrIdentity, "CheckFileIdentity");
  } else if (!m_bAddTemp) {
    // Two revisions of a part share its part number and the name of its CATIA file: the session
    // holds one of them. Without this check the load would take the other revision's open
    // document for this one, and the structures that use that revision would show this one. The
    // start part and every part of its expanded structure are checked before anything changes.
    CATListValCATBaseUnknown_var Parts, Relations;
    QKT_CHECK_HR(QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes(m_spIRepNodeOnSelectedStartNode, &Parts, &Relations),
                 "QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes");
    Parts.InsertAt(1, ispIPdmNodeOnStart);
    for (int i = 1; i <= Parts.Size(); ++i) {
      QKTIPdmNode_var spIPdmNodeOnPart(Parts[i]);
      if (!spIPdmNodeOnPart) continue;
      CATUnicodeString usPartNumber = iusRootPartNumber;
      if (i > 1 && (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmObjNode_var(spIPdmNodeOnPart), &usPartNumber, 0, 1)) ||
                    usPartNumber == "")) {
        CATError::CATCleanLastError();  // a part without its number is reported by the load itself
        continue;
      }
      const HRESULT hrIdentity = CheckPartIdentity(spIPdmNodeOnPart, usPartNumber);
      if (FAILED(hrIdentity) && CATError::CATGetLastError(hrIdentity) == NULL) QKT_RETURN_OK;
      QKT_CHECK_HR(hrIdentity, "CheckPartIdentity");
    }
  }
  if (!m_bAddTemp) {
    QKT_CHECK_HR(g_QKTLoadManager.RemoveLinksForRootPartNumber(iusRootPartNumber, opRemoved),
                 "g_QKTLoadManager.RemoveLinksForRootPartNumber");
    *obRemoved = true;
  }

  QKTIRepNode_var spIRepNodeOnRoot = m_spIRepNodeOnSelectedStartNode;
  QKTIRepNodeCont_var spIRepNodeContOfWorkTree;
  // The work container leaves the PDM graph's listeners when the load is over, also when
  // a step fails, the filtered-models step included.
  struct WorkTreeCleanup {
    QKTIRepNodeCont_var& cont;
    ~WorkTreeCleanup() {
      if (!!cont) (void)cont->Cleanup();  // nothing the user could act on
    }
  } cleanup{spIRepNodeContOfWorkTree};

  if (bBom) {
    CATListValCATBaseUnknown_var PartNodes, RelNodes;
    QKT_CHECK_HR(QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes(m_spIRepNodeOnSelectedStartNode, &PartNodes, &RelNodes),
                 "QKTRepTreeUtil::GetAllExpandedSubStrucPdmNodes");
    const HRESULT hrFiltered = LoadAllObjectsToQKT(m_spIRepNodeOnSelectedStartNode, PartNodes, &spIRepNodeContOfWorkTree);
    if (FAILED(hrFiltered)) {
      // A cause the user can read is the report itself: an information (no box marked to open,
      // say), or a failure on this side (the request to the PDM that a full disk cannot take,
      // say), whose reason is the system's and not the PDM's. What the PDM refused, and what
      // the user could not read, is told as the files the PDM could not give.
      CATError* pCause = CATError::CATGetLastError(hrFiltered);
      if (pCause && !QKTUserInterfaceUtil::IsInternalError(pCause) && !QKTMessageUtil::IsPdmRefusal(pCause))
        QKT_CHECK_HR(hrFiltered, "LoadAllObjectsToQKT");
      // One report: the load fails with the message the user can act on; the cause is traced
      // and the server's own messages wait in the information list.
      QKT_CHECK_HR_TRACE(hrFiltered, "LoadAllObjectsToQKT");
      CATError::CATCleanLastError();
      QKT_RETURN_ERROR(QKTMessageUtil::CouldNotRetrieveCatiaFilesRelatedToPartsError());
    }
    QKT_CHECK_VAR(spIRepNodeContOfWorkTree);
    CATListValCATBaseUnknown_var ListOfRepRootNodes;
    QKT_CHECK_HR(spIRepNodeContOfWorkTree->GetRepRootNodes(&ListOfRepRootNodes, 0, 0), "spIRepNodeCont->GetRepRootNodes");
    QKT_ASSERT(ListOfRepRootNodes.Size() == 1);
    spIRepNodeOnRoot = ListOfRepRootNodes[1];
    QKT_CHECK_VAR(spIRepNodeOnRoot);
  }
  CATListValCATBaseUnknown_var LoadList;
  QKT_CHECK_HR(CollectLoadList(spIRepNodeOnRoot, &LoadList), "CollectLoadList");
  // Without bill of material the load's files are those of the PDM window, whose file data are
  // those of its last query or expand: someone may have saved a newer file in the PDM since (another
  // user, or this user on another workstation). The PDM is asked for the file data of all of them
  // at once (a read: the record of downloads stays), and what is downloaded is decided on what the
  // PDM holds now. With bill of material the filtered models above are that answer already.
  if (!bBom && !m_bAddTemp) QKT_CHECK_HR(ReadCurrentFileData(&LoadList), "ReadCurrentFileData");
  QKT_CHECK_HR(QKTFileUtil::AddPrefixToFilesInExMap(LoadList, m_bAddTemp ? m_usFilePrefix : ""),
               "QKTFileUtil::AddPrefixToFilesInExMap");
  QKT_CHECK_HR(DownloadAllNecessaryFiles(LoadList), "DownloadAllNecessaryFiles");
  QKT_CHECK_HR(SetAsideCopiesOfFailedFiles(LoadList), "SetAsideCopiesOfFailedFiles");
  if (!m_bAddTemp) QKT_CHECK_HR(NameFoldersInPlaceOfFiles(LoadList), "NameFoldersInPlaceOfFiles");
  if (!m_bAddTemp) QKT_CHECK_HR(QKTArchiveUtil::ProcessArchivesBeforeOpen(LoadList), "QKTArchiveUtil::ProcessArchivesBeforeOpen");

  CATIEditor_var spIEditorOnRoot;
  QKT_CHECK_HR(OpenRootDocument(spIRepNodeOnRoot, &spIEditorOnRoot), "OpenRootDocument");
  if (!spIEditorOnRoot) QKT_RETURN_OK;
  CATFrmEditor* pFrmEditorOnNewDoc = spIEditorOnRoot->GetEditor();
  QKT_ASSERT(pFrmEditorOnNewDoc != NULL);
  CATDocument* pNewDocument = pFrmEditorOnNewDoc->GetDocument();
  QKT_ASSERT(pNewDocument != NULL);
  CATUnicodeString usDocType;
  QKT_CHECK_HR(QKTFileUtil::GetFileType(pNewDocument, &usDocType), "QKTFileUtil::GetFileType");
  if (usDocType == "model") QKT_RETURN_OK;
  if (usDocType == usCATDRAWING) {
    // A drawing (the root of a load without bill of material) holds no product structure to
    // link: it is taken in as the open command takes it, its parameters set from the PDM and its
    // file known by its PDM item, so that an update finds it. A temporary copy stays unknown.
    if (m_bAddTemp) QKT_RETURN_OK;
    QKTIPdmNode_var spIPdmNodeOnRoot;
    unsigned char bRootFound = 0;
    QKT_CHECK_HR(spIRepNodeOnRoot->GetPdmNode(&spIPdmNodeOnRoot, 0, &bRootFound), "spIRepNodeOnRoot->GetPdmNode");
    QKT_CHECK_VAR(spIPdmNodeOnRoot);
    QKT_CHECK_HR(QKTDrawingUtil::SetDrawingAttributesFromPdm(spIPdmNodeOnRoot, pNewDocument, QKT_DRW_ATTR_MODIF_CHANGE_EXISTING, NULL),
                 "QKTDrawingUtil::SetDrawingAttributesFromPdm");
    CATIProduct_var spIProductOnNone;
    QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNodeOnRoot, &spIProductOnNone, "", QKTIPdmNode_var()),
                 "g_QKTLoadManager.AddCatiaFilePdmItem");
    QKT_RETURN_OK;
  }
  CATIProduct_var spIProductOnRootPsnNode;
  if (FAILED(QKTDocUtil::GetRootProductFromEditor(spIEditorOnRoot, &spIProductOnRootPsnNode))) {
    CATError::CATCleanLastError();
    QKT_RETURN_ERROR(QKTMessageUtil::CatiaDocumentCouldNotBeOpened(pNewDocument));
  }
  QKT_CHECK_VAR(spIProductOnRootPsnNode);
  QKT_CHECK_HR(LinkLoadedStructure(spIRepNodeOnRoot, spIProductOnRootPsnNode), "LinkLoadedStructure");
  QKT_RETURN_OK;
}

HRESULT QKTLoadStructureCmd::CollectLoadList(const QKTIRepNode_var& ispIRepNodeOnRoot,
                                             CATListValCATBaseUnknown_var* pLoadList) {
  QKTDebugUtil debug("QKTLoadStructureCmd::CollectLoadList", 0);
  QKT_ASSERT(pLoadList != NULL);
  CATListValCATBaseUnknown_var FileRepNodes;
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    QKT_CHECK_HR(QKTRepTreeUtil::GetAllCatiaFileNodesOfTree(ispIRepNodeOnRoot, &FileRepNodes),
                 "QKTRepTreeUtil::GetAllCatiaFileNodesOfTree");
  } else {
    CATListValCATBaseUnknown_var ObjRepNodes, RelRepNodes;
    QKT_CHECK_HR(QKTRepTreeUtil::GetAllExpandedSubStrucRepNodes(m_spIRepNodeOnSelectedStartNode, &ObjRepNodes, &RelRepNodes),
                 "QKTRepTreeUtil::GetAllExpandedSubStrucRepNodes");
    for (int i = 1; i <= ObjRepNodes.Size(); ++i) {
      QKTIRepNode_var spIRepNode(ObjRepNodes[i]);
      QKT_CHECK_VAR(spIRepNode);
      unsigned char bIsFile = 0;
      QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNode, &bIsFile), "QKTRepTreeUtil::RepresentsCatiaFileNode");
      if (bIsFile) QKT_CHECK_HR(QKTRepTreeUtil::SetAdd(spIRepNode, &FileRepNodes, 0), "QKTRepTreeUtil::SetAdd");
    }
  }
  unsigned char bUseDesignTables = 0;
  CATUnicodeString usDesignTableRelClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDesignTableInformation(&bUseDesignTables, &usDesignTableRelClass),
               "QKTPdmSessionUtil::GetDesignTableInformation");
  if (bUseDesignTables) {
    CATListValCATBaseUnknown_var DesignTableRepNodes;
    for (int i = 1; i <= FileRepNodes.Size(); ++i) {
      CATListValCATBaseUnknown_var Rels, Objs;
      QKT_CHECK_HR(QKTRepTreeUtil::GetRelatedRightNodes(QKTIRepNode_var(FileRepNodes[i]), usDesignTableRelClass,
                                                        usLEFT_TO_RIGHT, &Rels, &Objs),
                   "QKTRepTreeUtil::GetRelatedRightNodes");
      for (int j = 1; j <= Objs.Size(); ++j)
        QKT_CHECK_HR(QKTRepTreeUtil::SetAdd(QKTIRepNode_var(Objs[j]), &DesignTableRepNodes, 0), "QKTRepTreeUtil::SetAdd");
    }
    FileRepNodes.Append(DesignTableRepNodes);
  }
  QKT_CHECK_HR(QKTRepTreeUtil::FilterForUniquePdmNodes(FileRepNodes, pLoadList, NULL, m_bAddTemp),
               "QKTRepTreeUtil::FilterForUniquePdmNodes");
  QKT_RETURN_OK;
}

// ---- Work tree and filtered models ------------------------------------------------------------

HRESULT QKTLoadStructureCmd::LoadAllObjectsToQKT(const QKTIRepNode_var& ispIRepNodeOnStartNode,
                                                 const CATListValCATBaseUnknown_var& iPartNodes,
                                                 QKTIRepNodeCont_var* pspIRepNodeContOfNewWindow) {
  QKTDebugUtil debug("QKTLoadStructureCmd::LoadAllObjectsToQKT", 0);
  QKT_ASSERT(pspIRepNodeContOfNewWindow != NULL);
  CATListValCATUnicodeString RelClassNames;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetPartToPartRelationClassNames(&RelClassNames),
               "QKTPdmSessionUtil::GetPartToPartRelationClassNames");
  CATListValQKTNodeRelationInfo Relations;
  for (int i = 1; i <= RelClassNames.Size(); ++i) Relations.Append(QKTNodeRelationInfo(RelClassNames[i], usLEFT_TO_RIGHT));
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR(QKTDocUtil::CreateRepNodeContainer(&spIRepNodeCont), "QKTDocUtil::CreateRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  // From here on the container is the caller's, also when a later step fails.
  *pspIRepNodeContOfNewWindow = spIRepNodeCont;
  QKT_CHECK_HR(QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont(ispIRepNodeOnStartNode, &spIRepNodeCont, Relations),
               "QKTRepTreeUtil::CopyRepTreeInfoToRepNodeCont");
  CATListValCATBaseUnknown_var ListOfRepRootNodes;
  QKT_CHECK_HR(spIRepNodeCont->GetRepRootNodes(&ListOfRepRootNodes, 0, 0), "spIRepNodeCont->GetRepRootNodes");
  QKT_ASSERT(ListOfRepRootNodes.Size() == 1);
  QKTIRepNode_var spIRepNodeOnRootQktNode(ListOfRepRootNodes[1]);
  QKT_CHECK_VAR(spIRepNodeOnRootQktNode);
  QKT_CHECK_HR(FilterPartsForLoad(spIRepNodeOnRootQktNode), "FilterPartsForLoad");

  unsigned char bDownloadStandardParts = 0;
  CATUnicodeString usStandardPartDir;
  QKT_CHECK_HR(QKTSchemaUtil::GetStandardPartFileInfo(&bDownloadStandardParts, &usStandardPartDir),
               "QKTSchemaUtil::GetStandardPartFileInfo");
  CATListValCATBaseUnknown_var RequestParts;
  if (bDownloadStandardParts) {
    RequestParts = iPartNodes;
  } else {
    for (int i = iPartNodes.Size(); i >= 1; --i) {
      QKTIPdmObjNode_var spIPdmObjNodeOnCurrentPart(iPartNodes[i]);
      QKT_CHECK_VAR(spIPdmObjNodeOnCurrentPart);
      const unsigned char bStandard = QKTPdmGraphUtil::IsStandardPart(QKTIPdmNode_var(spIPdmObjNodeOnCurrentPart));
      QKT_TRACE("QKTLoadStructureCmd::LoadAllObjectsToQKT -> (index " + QKTStringUtil::IntText(i) +
                "): " + QKTTraceUtil::GetNodeString(iPartNodes[i], 0) +
                (bStandard ? " is a standard part, not loading files from PDM." : " is not a standard part, loading files from PDM."));
      if (!bStandard) RequestParts.Append(iPartNodes[i]);
    }
  }
  if (RequestParts.Size() == 0) QKT_RETURN_OK;

  QKTDialogObjContainer DialogObjectContainer;
  QKT_CHECK_HR(DialogObjectContainer.SetQktNodeList(RequestParts), "DialogObjectContainer.SetQktNodeList");
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  CATIDOMDocument_var spIDOMDocumentOnResponse;
  QKT_CHECK_HR(spICommunicationServicesOnComm->GetFilteredModelsForPartSet(RequestParts, DialogObjectContainer,
                                                                           &spIDOMDocumentOnResponse),
               "spICommunicationServicesOnComm->GetFilteredModelsForPartSet");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spIDOMDocumentOnResponse, NULL, NULL), "spIPdmNodeCont->UpdatePdmGraph");
  QKT_CHECK_HR(QKTRepTreeUtil::SetCurrentActionIndexToPdmNode(&spIRepNodeOnRootQktNode, ALL_REP_CHILDREN),
               "QKTRepTreeUtil::SetCurrentActionIndexToPdmNode");
  QKT_CHECK_HR(spIRepNodeCont->UpdateRepTreeAfterGetFilteredModels(&spIRepNodeOnRootQktNode),
               "spIRepNodeCont->UpdateRepTreeAfterGetFilteredModels");
  QKT_RETURN_OK;
}

// ---- Downloads ---------------------------------------------------------------------------------

HRESULT QKTLoadStructureCmd::DownloadAllNecessaryFiles(const CATListValCATBaseUnknown_var& iFileNodes) {
  QKTDebugUtil debug("QKTLoadStructureCmd::DownloadAllNecessaryFiles", 0);
  // A name from the server that is no plain file name is never looked up or downloaded: it is a
  // could-not-download entry, and the load goes on with the others.
  CATListValCATBaseUnknown_var SafeFileNodes = iFileNodes;
  QKT_CHECK_HR(RemoveUnsafeFileNames(&SafeFileNodes), "RemoveUnsafeFileNames");
  if (m_bAddTemp) {
    m_ListOfFilesToDownload.Append(SafeFileNodes);
  } else {
    QKT_CHECK_HR(QKTFileUtil::CollectAllFilesWhereDownloadNecessary(SafeFileNodes, &m_ListOfFilesToDownload,
                                                                    &m_ListOfFilesNotTheItems),
                 "QKTFileUtil::CollectAllFilesWhereDownloadNecessary");
  }
  const int toDownload = m_ListOfFilesToDownload.Size();
  if (toDownload > 0) {
    const HRESULT hrDownload = DownloadFilesToExchangeMap();
    if (FAILED(hrDownload)) {
      // What arrived before the stop is recorded all the same: the next load then knows these
      // files for the PDM's copies they are, not for local changes.
      if (m_ListOfDownloadedFiles.Size() > 0) QKT_CHECK_HR_TRACE(WriteDownloadResult(), "WriteDownloadResult");
      QKT_CHECK_HR(hrDownload, "DownloadFilesToExchangeMap");
    }
    // Each with its reason in the information list, which the load shows when it ends: its one
    // report. The load goes on with what arrived.
    QKT_CHECK_HR(ListNotDownloadedFiles(), "ListNotDownloadedFiles");
  }
  unsigned char bRecordExists = 0;
  CATUnicodeString usDirectory = m_usAddTempDir;
  QKT_CHECK_HR(QKTFileUtil::FileExistsInExMap("QKTDownloadedFiles.xml", &bRecordExists, NULL,
                                              m_bAddTemp && m_usAddTempDir != "" ? &usDirectory : NULL),
               "QKTFileUtil::FileExistsInExMap");
  if (toDownload == 0 && bRecordExists && !QKTGlobVarsUtil::HasUnrecordedDownloadedFiles()) QKT_RETURN_OK;
  QKT_CHECK_HR(WriteDownloadResult(), "WriteDownloadResult");
  QKT_RETURN_OK;
}

HRESULT QKTLoadStructureCmd::SetAsideCopiesOfFailedFiles(const CATListValCATBaseUnknown_var& iLoadList) {
  QKTDebugUtil debug("QKTLoadStructureCmd::SetAsideCopiesOfFailedFiles", 0);
  // A file whose download failed is not loaded from a copy the exchange map holds under its name:
  // that copy is another version, or local work the user agreed to replace. Nor is a file kept
  // that is not the item's document. Such a file is set aside with the other files and gets its
  // name back when the load ends; the load goes on without it. Files are told apart by their PDM
  // keys: the nodes asked anew before a transceiver download may have been replaced in the graph
  // meanwhile.
  std::unordered_set<std::string> Failed;
  for (int i = 1; i <= m_ListOfFilesToDownload.Size(); ++i) Failed.insert(LoadNodeKey(m_ListOfFilesToDownload[i]));
  for (int i = 1; i <= m_ListOfDownloadedFiles.Size(); ++i) Failed.erase(LoadNodeKey(m_ListOfDownloadedFiles[i]));
  for (int i = 1; i <= m_ListOfFilesNotTheItems.Size(); ++i) Failed.insert(LoadNodeKey(m_ListOfFilesNotTheItems[i]));
  // Their documents are not loaded, nor those of names refused as paths: the synchronization
  // leaves their instances as they are rather than offering the missing file or announcing it
  // refreshed.
  QKTSyncUtil::RememberFilesNotLoaded(FilesNotBrought());
  if (Failed.empty()) QKT_RETURN_OK;
  CATListValCATBaseUnknown_var Kept;
  for (int i = 1; i <= iLoadList.Size(); ++i)
    if (!Failed.count(LoadNodeKey(iLoadList[i]))) Kept.Append(iLoadList[i]);
  QKT_CHECK_HR(QKTFileUtil::AddPrefixToFilesInExMap(Kept, m_bAddTemp ? m_usFilePrefix : ""),
               "QKTFileUtil::AddPrefixToFilesInExMap");
  QKT_RETURN_OK;
}

HRESULT QKTLoadStructureCmd::NameFoldersInPlaceOfFiles(const CATListValCATBaseUnknown_var& iLoadList) {
  QKTDebugUtil debug("QKTLoadStructureCmd::NameFoldersInPlaceOfFiles", 0);
  // The files the load tried to download are named already, with their reasons.
  std::unordered_set<std::string> Tried;
  for (int i = 1; i <= m_ListOfFilesToDownload.Size(); ++i) Tried.insert(LoadNodeKey(m_ListOfFilesToDownload[i]));
  CATUnicodeString usExMapPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  CATListValCATUnicodeString Folders;
  for (int i = 1; i <= iLoadList.Size(); ++i) {
    if (Tried.count(LoadNodeKey(iLoadList[i]))) continue;
    QKTIPdmNode_var spIPdmNode(iLoadList[i]);
    CATUnicodeString usFileName, usPath;
    if (!spIPdmNode || FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNode, &usFileName)) || usFileName == "" ||
        FAILED(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usPath))) {
      CATError::CATCleanLastError();  // no file of its own to be in the way
      continue;
    }
    CATDirectory Directory;
    if (CATOpenDirectory(usPath.ConvertToChar(), &Directory) != CATLibSuccess) continue;
    (void)CATCloseDirectory(&Directory);  // only opened to tell a folder
    if (Folders.Locate(usFileName)) continue;
    Folders.Append(usFileName);
    QKTError* pError = new (std::nothrow) QKTError("QKTLoadStructureCmd.FolderInPlaceOfFile_1799", "QKTUserMessages");
    if (pError) pError->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, usPath});
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pError),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
  QKTSyncUtil::RememberFilesNotLoaded(Folders);
  QKT_RETURN_OK;
}

HRESULT QKTLoadStructureCmd::ProcessDownloadResult(const CATListValQKTCftResultMessage& iResults) {
  QKTDebugUtil debug("QKTLoadStructureCmd::ProcessDownloadResult", 0);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  CATListValCATUnicodeString FileNames, Messages;
  for (int i = 1; i <= iResults.Size(); ++i) {
    const QKTCftResultMessage& Result = iResults[i];
    if (Result.m_usResult == "OK") {
      QKTIPdmNode_var spIPdmNode;
      unsigned char bNodeExists = 0;
      QKT_CHECK_HR(spIPdmNodeCont->GetPdmNodeByKey(Result.m_usId, &spIPdmNode, &bNodeExists),
                   "spIPdmNodeCont->GetPdmNodeByKey");
      if (bNodeExists && !!spIPdmNode) {
        m_ListOfDownloadedFiles.Append(spIPdmNode);
        continue;
      }
      // An id the PDM data does not hold: nothing of it is loaded, the user is told.
      FileNames.Append(Result.m_usFileName);
      Messages.Append("the transceiver reported an item that is not part of the load (" + Result.m_usId + ")");
      continue;
    }
    FileNames.Append(Result.m_usFileName);
    Messages.Append(Result.m_usMessage);
  }
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_VAR(spIGlobal);
  QKT_CHECK_HR(spIGlobal->AddCouldNotDownloadFilesInfo(FileNames, Messages), "spIGlobal->AddCouldNotDownloadFilesInfo");
  QKT_RETURN_OK;
}

// ---- File names CATIA chose --------------------------------------------------------------------

HRESULT QKTLoadStructureCmd::CheckIfFileNameHasBeenChangedByCATIA(const CATIProduct_var& ispIProductOnPsnNodeReference,
                                                                  unsigned char* pbHasBeenChanged) {
  QKTDebugUtil debug("QKTLoadStructureCmd::CheckIfFileNameHasBeenChangedByCATIA", 0);
  QKT_ASSERT(pbHasBeenChanged != NULL);
  QKT_ASSERT(ispIProductOnPsnNodeReference != NULL_var);
  *pbHasBeenChanged = 0;
  CATDocument* pDocument = NULL;
  if (FAILED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(ispIProductOnPsnNodeReference, &pDocument, 0, 0)) || !pDocument) {
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  const CATUnicodeString usStorageName = pDocument->StorageName();
  QKT_ASSERT(usStorageName != "");
  CATUnicodeString usFileName, usBaseName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usStorageName, &usFileName), "QKTFileUtil::GetFileNameFromPathString");
  QKT_CHECK_HR(QKTFileUtil::GetFileNameWithoutExtension(usFileName, &usBaseName),
               "QKTFileUtil::GetFileNameWithoutExtension");
  const CATUnicodeString usPsnNodePartNumber = ispIProductOnPsnNodeReference->GetPartNumber();
  QKT_ASSERT(usPsnNodePartNumber != "");
  QKT_TRACE("Storage name: " + usStorageName);
  QKT_TRACE("File name: " + usBaseName);
  QKT_TRACE("Part number: " + usPsnNodePartNumber);
  CATUnicodeString usLowerPartNumber = usPsnNodePartNumber, usLowerBaseName = usBaseName;
  usLowerPartNumber.ToLower();
  usLowerBaseName.ToLower();
  if (usLowerPartNumber == usLowerBaseName) QKT_RETURN_OK;
  const bool bPrefix = usBaseName.SearchSubString(usPsnNodePartNumber) == 0;
  if (!bPrefix) *pbHasBeenChanged = 1;
  QKT_TRACE("QKTLoadStructureCmd::CheckIfFileNameHasBeenChangedByCATIA -> part number:'" + usPsnNodePartNumber +
            "', file name:'" + usBaseName +
            (bPrefix ? "' -> is prefix -> has not been changed" : "' -> is not prefix -> has been changed"));
  QKT_RETURN_OK;
}

HRESULT QKTLoadStructureCmd::AddMessageInvalidFileNameHasBeenChangedToInfoListDialog(
    const CATIProduct_var& ispIProductOnPsnNodeReference) {
  QKTDebugUtil debug("QKTLoadStructureCmd::AddMessageInvalidFileNameHasBeenChangedToInfoListDialog", 0);
  QKT_ASSERT(ispIProductOnPsnNodeReference != NULL_var);
  CATDocument* pDocument = NULL;
  if (FAILED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(ispIProductOnPsnNodeReference, &pDocument, 0, 0)) || !pDocument) {
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  const CATUnicodeString usStorageName = pDocument->StorageName();
  QKT_ASSERT(usStorageName != "");
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usStorageName, &usFileName), "QKTFileUtil::GetFileNameFromPathString");
  const CATUnicodeString usPsnNodePartNumber = ispIProductOnPsnNodeReference->GetPartNumber();
  QKT_ASSERT(usPsnNodePartNumber != "");
  CATIDocId* pDocId = NULL;
  QKT_CHECK_HR(pDocument->GetDocId(&pDocId), "pDocument->GetDocId");
  QKT_ASSERT(pDocId != NULL);
  CATUnicodeString usType;
  const HRESULT hrType = pDocId->GetType(usType);
  pDocId->Release();
  QKT_CHECK_HR(hrType, "pDocId->GetType");
  QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(
                   QKTMessageUtil::InvalidFileNameHasBeenChanged(usPsnNodePartNumber + "." + usType, usFileName)),
               "QKTGlobVarsUtil::AddMessageToInfoListDialog");
  QKT_RETURN_OK;
}
