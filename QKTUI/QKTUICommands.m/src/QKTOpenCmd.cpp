// The open command and its temporary form.
#include "QKTOpenCmd.h"

#include <new>
#include <vector>

#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATIProduct.h"
#include "QKTArchiveUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTDrawingUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTInfoUtil.h"
#include "QKTInformation.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnFrmWindow.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// The information for an open of an item that is no CATIA document: the item.
CATError* NotACatiaDocumentInformation(const CATUnicodeString& iusItem) {
  QKTInformation* pInformation = new (std::nothrow) QKTInformation("QKTOpenCmd.NotACatiaDocument_1554", "QKTUserMessages");
  if (pInformation) pInformation->SetNLSParameters(std::vector<CATUnicodeString>{iusItem});
  return pInformation;
}

}  // namespace

CATImplementClass(QKTOpenCmd, Implementation, CATCommand, CATNull)
CATImplementClass(QKTTempOpenCmd, Implementation, CATCommand, CATNull)

// A header passes nothing (the command opens the selection); the query dialog passes the rep
// node of its result line, which the command opens.
extern "C" CATBaseUnknown* fctCreateQKTOpenCmd(void* ipRepNode) {
  if (ipRepNode) return new (std::nothrow) QKTOpenCmd(CATBaseUnknown_var(static_cast<CATBaseUnknown*>(ipRepNode)), "QKTOpenCmd");
  return new (std::nothrow) QKTOpenCmd("QKTOpenCmd");
}

extern "C" CATBaseUnknown* fctCreateQKTTempOpenCmd(void* ipRepNode) {
  if (ipRepNode)
    return new (std::nothrow) QKTTempOpenCmd(CATBaseUnknown_var(static_cast<CATBaseUnknown*>(ipRepNode)), "QKTTempOpenCmd");
  return new (std::nothrow) QKTTempOpenCmd("QKTTempOpenCmd");
}

QKTOpenCmd::QKTOpenCmd(const char* iCommandName) : QKTLoadCmd(iCommandName) {
  QKTDebugUtil debug("QKTOpenCmd::QKTOpenCmd", 0);
  RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  if (FAILED(QKTUserInterfaceUtil::GetSelectedRepNode(&m_spIRepNodeOnSelectedStartNode))) {
    // Open asks again and reports what it finds then.
    CATError::CATCleanLastError();
    m_spIRepNodeOnSelectedStartNode = NULL_var;
    QKT_TRACE("QKTOpenCmd::QKTOpenCmd (1) -> QKTUserInterfaceUtil::GetSelectedRepNode !");
  }
}

QKTOpenCmd::QKTOpenCmd(const CATBaseUnknown_var& ispStartNode, const char* iCommandName)
    : QKTLoadCmd(iCommandName), m_spIRepNodeOnSelectedStartNode(ispStartNode) {
  QKTDebugUtil debug("QKTOpenCmd::QKTOpenCmd (2)", 0);
  RequestStatusChange(CATCommandMsgRequestExclusiveMode);
  if (!m_spIRepNodeOnSelectedStartNode) QKT_TRACE("QKTOpenCmd::QKTOpenCmd (2) -> m_spIRepNodeOnSelectedStartNode == NULL_var");
}

QKTOpenCmd::~QKTOpenCmd() {}

QKTTempOpenCmd::QKTTempOpenCmd(const char* iCommandName) : QKTOpenCmd(iCommandName) { SetUpTemporaryRun(); }

QKTTempOpenCmd::QKTTempOpenCmd(const CATBaseUnknown_var& ispStartNode, const char* iCommandName)
    : QKTOpenCmd(ispStartNode, iCommandName) {
  SetUpTemporaryRun();
}

QKTTempOpenCmd::~QKTTempOpenCmd() {}

HRESULT QKTOpenCmd::GetCatalogName(CATString* oCatalogName) {
  if (!oCatalogName) QKT_RETURN_FAIL;
  *oCatalogName = "QKTOpenCmd";
  return S_OK;
}

HRESULT QKTOpenCmd::GetIcon(CATString* oIconName) {
  if (!oIconName) QKT_RETURN_FAIL;
  *oIconName = "QKT_Ctx_Open";
  return S_OK;
}

HRESULT QKTOpenCmd::Execute() {
  QKTDebugUtil debug("QKTOpenCmd::Execute", 0);
  QKT_CHECK_HR(CheckTemporaryRun(), "CheckTemporaryRun");
  QKT_CHECK_HR(Open(), "Open");
  QKT_CHECK_HR_TRACE(QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(NULL),
                     "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
  RequestDelayedDestruction();
  QKT_RETURN_OK;
}

HRESULT QKTOpenCmd::Open() {
  QKTDebugUtil debug("QKTOpenCmd::Open", 0);
  if (!m_spIRepNodeOnSelectedStartNode)
    QKT_CHECK_HR(QKTUserInterfaceUtil::GetSelectedRepNode(&m_spIRepNodeOnSelectedStartNode),
                 "QKTUserInterfaceUtil::GetSelectedRepNode");
  QKT_CHECK_VAR(m_spIRepNodeOnSelectedStartNode);
  QKTIPdmNode_var spIPdmNode;
  unsigned char bFound = 0;
  QKT_CHECK_HR(m_spIRepNodeOnSelectedStartNode->GetPdmNode(&spIPdmNode, 0, &bFound),
               "m_spIRepNodeOnSelectedStartNode->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNode);
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  unsigned char bIsCatiaFileNode = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFileNode), "QKTPdmGraphUtil::IsCatiaFileNode");
  // Only a CATIA document has a file to open: for any other item (a part of the PDM) the user is
  // told so before anything in the exchange map is touched.
  if (!bIsCatiaFileNode) QKT_RETURN_ERROR(NotACatiaDocumentInformation(QKTTraceUtil::GetNodeString(spIPdmNode, 0)));
  QKTDocUtil::ForgetDocumentsKeptByUser();  // what another command's user kept is asked about anew
  if (!m_bAddTemp) {
    // The node becomes the graph's node as the PDM holds it now: a copy in the exchange map older
    // than a file someone saved in the PDM since the window was filled is not opened as the item's
    // document.
    CATListValCATBaseUnknown_var Nodes;
    Nodes.Append(spIPdmNode);
    QKT_CHECK_HR(ReadCurrentFileData(&Nodes), "ReadCurrentFileData");
    spIPdmNode = Nodes[1];
    const HRESULT hrIdentity = CheckFileIdentity(spIPdmNode);
    // Declined: nothing is opened, and that is no failure. A failure with its error (the other
    // version stays) ends the command with it.
    if (FAILED(hrIdentity) && CATError::CATGetLastError(hrIdentity) == NULL) QKT_RETURN_OK;
    QKT_CHECK_HR(hrIdentity, "CheckFileIdentity");
  }
  CATListValCATBaseUnknown_var KeepList;
  KeepList.Append(spIPdmNode);
  QKT_CHECK_HR(QKTFileUtil::AddPrefixToFilesInExMap(KeepList, m_bAddTemp ? m_usFilePrefix : ""),
               "QKTFileUtil::AddPrefixToFilesInExMap");
  HRESULT hrOpen = E_FAIL;
  CATTry { hrOpen = OpenCatiaFile(spIPdmNode); }
  CATCatch(CATError, pError) { hrOpen = CATError::GetReturn(2, pError, NULL, __FILE__, __LINE__); }
  CATEndTry;
  // A document the user kept when asked about it is asked about again by a later command.
  QKTDocUtil::ForgetDocumentsKeptByUser();
  // The set-aside files get their names back on every way out; a failure to do so wins.
  QKT_CHECK_HR(QKTFileUtil::RemovePrefixFromFilesInExMap(), "QKTFileUtil::RemovePrefixFromFilesInExMap");
  QKT_CHECK_HR(hrOpen, "OpenCatiaFile");
  QKT_RETURN_OK;
}

HRESULT QKTOpenCmd::OpenCatiaFile(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTOpenCmd::OpenCatiaFile", 0);
  QKTIPdmObjNode_var spIPdmObjNode(ispIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  unsigned char bIsCatiaFileNode = 0;
  QKTCatiaFileClass FileClass = QKT_CATIAFILECLASS_INVALID;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFileNode, NULL, &FileClass),
               "QKTPdmGraphUtil::IsCatiaFileNode");
  QKT_ASSERT(bIsCatiaFileNode);
  switch (FileClass) {
    case QKT_CATIAFILECLASS_CATPRODUCT:
    case QKT_CATIAFILECLASS_CATPART:
    case QKT_CATIAFILECLASS_ARCHIVE:
    case QKT_CATIAFILECLASS_CATDRAWING:
    case QKT_CATIAFILECLASS_CGR:
    case QKT_CATIAFILECLASS_DESIGNTABLE:
      break;
    default: {
      CATUnicodeString usClass;
      usClass.BuildFromNum(static_cast<int>(FileClass), "%d");
      QKT_TRACE("QKTOpenCmd::OpenCatiaFile -> CatiaFileClass value <" + usClass + "> is not valid !");
      QKT_RETURN_FAIL;
    }
  }
  QKT_CHECK_HR(DownloadFileToExMap(ispIPdmNode), "DownloadFileToExMap");
  // The exchange map holds a file under the item's name that is not its document, and the user
  // kept it: the information list says which and why, and nothing is opened as the item.
  if (m_ListOfFilesNotTheItems.Size() > 0) QKT_RETURN_OK;
  CATIEditor_var spIEditorOnNewDoc;
  QKTIPsnFrmWindow_var spIPsnFrmWindow;
  switch (FileClass) {
    case QKT_CATIAFILECLASS_CATPRODUCT:
    case QKT_CATIAFILECLASS_CATPART:
    case QKT_CATIAFILECLASS_ARCHIVE: {
      const unsigned char bArchive = FileClass == QKT_CATIAFILECLASS_ARCHIVE ? 1 : 0;
      QKT_CHECK_HR(OpenFileInExMap(ispIPdmNode, &spIEditorOnNewDoc, &spIPsnFrmWindow, bArchive), "OpenFileInExMap");
      CATIProduct_var spIProductOnRoot;
      QKT_CHECK_HR(QKTDocUtil::GetRootProductFromEditor(spIEditorOnNewDoc, &spIProductOnRoot),
                   "QKTDocUtil::GetRootProductFromEditor");
      QKT_CHECK_VAR(spIProductOnRoot);
      if (bArchive && !m_bAddTemp) {
        QKT_CHECK_HR(QKTSyncUtil::SetPdmInformationToPsnFileNode(&spIProductOnRoot), "QKTSyncUtil::SetPdmInformationToPsnFileNode");
      } else if (m_bAddTemp) {
        // A temporary copy, an archive's root included, is marked as such and left out of the
        // update of the PDM.
        QKT_CHECK_HR(spIProductOnRoot->SetPartNumber(m_usFilePrefix + spIProductOnRoot->GetPartNumber()),
                     "spIProductOnRoot->SetPartNumber");
        // A mark only: the update leaves the copy out also without it being recorded.
        (void)g_QKTLoadManager.SetIgnoreAtUpdateRef(spIProductOnRoot, 1, 0);
        CATError::CATCleanLastError();
      } else {
        QKT_CHECK_HR(QKTSyncUtil::SetPdmInformationToPsnFileNode(&spIProductOnRoot), "QKTSyncUtil::SetPdmInformationToPsnFileNode");
        if (QKTSchemaUtil::SetReadOnlyFlagIsSet())
          QKT_CHECK_HR(QKTSyncUtil::UpdateCatDocReadOnlyFlag(spIPdmObjNode, &spIProductOnRoot),
                       "QKTSyncUtil::UpdateCatDocReadOnlyFlag");
      }
      break;
    }
    case QKT_CATIAFILECLASS_CATDRAWING: {
      QKT_CHECK_HR(OpenFileInExMap(ispIPdmNode, &spIEditorOnNewDoc, &spIPsnFrmWindow, 0), "OpenFileInExMap");
      CATFrmEditor* pFrmEditor = !!spIEditorOnNewDoc ? spIEditorOnNewDoc->GetEditor() : NULL;
      if (!pFrmEditor) {
        QKT_TRACE("QKTOpenCmd::OpenCatiaFile -> no frame editor for the drawing");
        break;
      }
      // A temporary copy of a drawing: no reference product marks it, its file does.
      if (m_bAddTemp && pFrmEditor->GetDocument() != NULL)
        QKTDocUtil::NoteTemporaryLoadFile(pFrmEditor->GetDocument()->StorageName());
      QKT_CHECK_HR(QKTDrawingUtil::SetDrawingAttributesFromPdm(ispIPdmNode, pFrmEditor->GetDocument(),
                                                               QKT_DRW_ATTR_MODIF_CHANGE_EXISTING, NULL),
                   "QKTDrawingUtil::SetDrawingAttributesFromPdm");
      break;
    }
    case QKT_CATIAFILECLASS_CGR:
      QKT_CHECK_HR(OpenFileInExMap(ispIPdmNode, &spIEditorOnNewDoc, &spIPsnFrmWindow, 0), "OpenFileInExMap");
      break;
    default:  // a design table, the only other class let through above
      QKT_CHECK_HR(GiveDownloadedFileToExMapMsgToUser(ispIPdmNode), "GiveDownloadedFileToExMapMsgToUser");
      break;
  }
  QKT_RETURN_OK;
}

HRESULT QKTOpenCmd::DownloadFileToExMap(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTOpenCmd::DownloadFileToExMap", 0);
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(ispIPdmNode);
  if (m_bAddTemp) {
    m_ListOfFilesToDownload.Append(ispIPdmNode);
  } else {
    // A file that would land on another PDM file's in the exchange map is named in the
    // information list, and there is nothing to open.
    QKT_CHECK_HR(RemoveUnsafeFileNames(&Nodes), "RemoveUnsafeFileNames");
    if (Nodes.Size() == 0) QKT_RETURN_ERROR(QKTMessageUtil::FileDownloadError(FilesNotBrought()));
    QKT_CHECK_HR(QKTFileUtil::CollectAllFilesWhereDownloadNecessary(Nodes, &m_ListOfFilesToDownload,
                                                                    &m_ListOfFilesNotTheItems),
                 "QKTFileUtil::CollectAllFilesWhereDownloadNecessary");
  }
  const int toDownload = m_ListOfFilesToDownload.Size();
  QKT_CHECK_HR(DownloadFilesToExchangeMap(), "DownloadFilesToExchangeMap");
  // Nothing is opened, and the run ends with the one report of the files not downloaded (shown
  // where the command's end shows it: its box, or the information list when that holds the
  // server's messages), never as an internal error.
  if (m_ListOfNotDownloadedFiles.Size() > 0) QKT_RETURN_ERROR(NotDownloadedFilesError());
  // A name refused as a path was named in the information list, and there is nothing to open.
  if (m_ListOfDownloadedFiles.Size() == 0 && toDownload > 0) QKT_RETURN_FAIL;
  unsigned char bRecordExists = 0;
  CATUnicodeString usDirectory = m_usAddTempDir;
  QKT_CHECK_HR(QKTFileUtil::FileExistsInExMap("QKTDownloadedFiles.xml", &bRecordExists, NULL,
                                              m_bAddTemp && m_usAddTempDir != "" ? &usDirectory : NULL),
               "QKTFileUtil::FileExistsInExMap");
  if (!(toDownload == 0 && bRecordExists) || QKTGlobVarsUtil::HasUnrecordedDownloadedFiles())
    QKT_CHECK_HR(WriteDownloadResult(), "WriteDownloadResult");
  QKT_RETURN_OK;
}

HRESULT QKTOpenCmd::GetCatiaFileDownloadPath(const QKTINodeAttributes_var& ispINodeAttributes, CATUnicodeString* pusPath) {
  QKTDebugUtil debug("QKTOpenCmd::GetCatiaFileDownloadPath", 0);
  QKT_ASSERT(pusPath != NULL);
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(ispINodeAttributes, &usFileName), "QKTFileUtil::GetFileName");
  // The server's name is checked on its own; the prefix (letters, digits, "_", "-") keeps it plain.
  QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(usFileName), "QKTFileUtil::CheckExternalFileName");
  if (m_bAddTemp) usFileName = m_usFilePrefix + usFileName;
  CATUnicodeString usExMapPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, pusPath), "QKTFileUtil::MakePath");
  QKT_RETURN_OK;
}

HRESULT QKTOpenCmd::OpenFileInExMap(const QKTIPdmNode_var& ispIPdmNode, CATIEditor_var* pspIEditorOnNewDoc,
                                    QKTIPsnFrmWindow_var* pspIPsnFrmWindow, const unsigned char& ibArchive) {
  QKTDebugUtil debug("QKTOpenCmd::OpenFileInExMap", 0);
  QKT_ASSERT(pspIEditorOnNewDoc != NULL);
  CATUnicodeString usPath;
  if (ibArchive && m_bAddTemp) {
    // The prefixed copy of the archive is unpacked into the command's own staging folder, made
    // afresh for this run: the plain archive and the files unpacked from it earlier stay as they
    // are, and the copy's documents find each other by their names there. The folder keeps the
    // copy after the command (it removes only the files it staged itself).
    QKT_ASSERT(m_usAddTempDir != "");
    QKTINodeAttributes_var spINodeAttributes(ispIPdmNode);
    QKT_CHECK_VAR(spINodeAttributes);
    CATUnicodeString usArchivePath, usRootFileName;
    QKT_CHECK_HR(GetCatiaFileDownloadPath(spINodeAttributes, &usArchivePath), "GetCatiaFileDownloadPath");
    // The unpacked files stay in the folder, also a member named like a file the command
    // staged there before (the transceiver's list, say).
    CATListValCATUnicodeString MemberNames;
    const HRESULT hrUnpack =
        QKTArchiveUtil::UnpackArchiveCopy(ispIPdmNode, usArchivePath, m_usAddTempDir, &usRootFileName, &MemberNames);
    KeepInStagingFolder(MemberNames);
    QKT_CHECK_HR(hrUnpack, "QKTArchiveUtil::UnpackArchiveCopy");
    if (usRootFileName != "") {
      QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(m_usAddTempDir, usRootFileName, &usPath), "QKTFileUtil::MakePath");
      unsigned char bExists = 0;
      if (FAILED(QKTFileUtil::FileExists(usPath, &bExists)) || !bExists) {
        CATError::CATCleanLastError();
        QKT_TRACE("RootFile not found");
        QKT_RETURN_FAIL;
      }
    }
  } else if (ibArchive) {
    CATListValCATBaseUnknown_var Nodes;
    Nodes.Append(ispIPdmNode);
    QKT_CHECK_HR(QKTArchiveUtil::ProcessArchivesBeforeOpen(Nodes), "QKTArchiveUtil::ProcessArchivesBeforeOpen");
    CATUnicodeString usRootFileName;
    if (FAILED(QKTArchiveUtil::GetRootFileName(ispIPdmNode, &usRootFileName))) {
      CATError::CATCleanLastError();
      usRootFileName = "";
    }
    if (usRootFileName != "") {
      CATUnicodeString usExMapPath;
      QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
      // The root file's name comes from the archive: the one check of outside names.
      QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, usRootFileName, &usPath), "QKTFileUtil::MakePath");
      unsigned char bExists = 0;
      if (FAILED(QKTFileUtil::FileExists(usPath, &bExists)) || !bExists) {
        CATError::CATCleanLastError();
        QKT_TRACE("RootFile not found");
        QKT_RETURN_FAIL;
      }
    }
    CATUnicodeString usFileName, usPartNumber;
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(ispIPdmNode, &usFileName), "QKTInfoUtil::GetCatiaFileNameFromPdm");
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(QKTIPdmObjNode_var(ispIPdmNode), &usPartNumber, 0, 1),
                 "QKTInfoUtil::GetCatiaPartNumberFromPdm");
    QKT_CHECK_HR(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(usPartNumber, 1, usFileName),
                 "g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot");
  } else {
    QKTINodeAttributes_var spINodeAttributes(ispIPdmNode);
    QKT_CHECK_VAR(spINodeAttributes);
    QKT_CHECK_HR(GetCatiaFileDownloadPath(spINodeAttributes, &usPath), "GetCatiaFileDownloadPath");
  }
  unsigned char bReadOnly = 0;
  if (QKTSchemaUtil::SetReadOnlyFlagIsSet()) {
    unsigned char bEditAllowed = 1, bFound = 0;
    QKT_CHECK_HR(ispIPdmNode->GetQktInfoAttr("QktIsEditAllowed", &bEditAllowed, 0, &bFound, 0),
                 "spIPdmNode->GetQktInfoAttr");
    bReadOnly = bEditAllowed ? 0 : 1;
  }
  QKT_CHECK_HR(QKTDocUtil::OpenDocumentInNewWindow(usPath, pspIEditorOnNewDoc, pspIPsnFrmWindow, bReadOnly),
               "QKTDocUtil::OpenDocumentInNewWindow");
  QKT_CHECK_VAR(*pspIEditorOnNewDoc);
  CATIProduct_var spIProductOnRoot;
  if (FAILED(QKTDocUtil::GetRootProductFromEditor(*pspIEditorOnNewDoc, &spIProductOnRoot))) {
    CATError::CATCleanLastError();
    spIProductOnRoot = NULL_var;
    QKT_TRACE("QKTOpenCmd::OpenFileInExMap -> no root product, probably a CATDrawing");
  }
  QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(ispIPdmNode, &spIProductOnRoot, "", QKTIPdmNode_var()),
               "g_QKTLoadManager.AddCatiaFilePdmItem");
  QKT_RETURN_OK;
}

HRESULT QKTOpenCmd::GiveDownloadedFileToExMapMsgToUser(const CATBaseUnknown_var& ispNode) {
  QKTDebugUtil debug("QKTOpenCmd::GiveDownloadedFileToExMapMsgToUser", 0);
  // Where the file is: under the prefix in a temporary run.
  QKTINodeAttributes_var spINodeAttributes(ispNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usPath;
  QKT_CHECK_HR(GetCatiaFileDownloadPath(spINodeAttributes, &usPath), "QKTFileUtil::GetCatiaFileExMapPath");
  QKT_CHECK_HR(QKTGlobVarsUtil::AddInformationToInfoListDialog("Downloaded file \"" + QKTTraceUtil::GetNodeString(ispNode, 0) +
                                                               "\" to \"" + usPath + "\"."),
               "QKTGlobVarsUtil::AddInformationToInfoListDialog");
  QKT_RETURN_OK;
}
