// CATIA file nodes of the PDM graph and their file data: what a node says of its file, the
// session document of the file, the record of PDM time stamps, the update of file data from the
// server and the drawing attributes of drawings that differ from the PDM.
#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATIDOMDocument.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTDrawingUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTINode.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTStringUtil.h"
#include "QKTTraceUtil.h"

namespace {

// Links the CATIA file nodes of the PDM graph with the files in the exchange map, the documents
// open in the session and the record named here. An update runs from UpdatePdmFileData, which asks
// the server and gets an XML response, through one merge of that response into the graph, to
// UpdateCatiaFileAttrsOfMergedNodes. That walk redraws the merged nodes, records uploaded files
// through RecordFileHeldByPdm, refreshes open drawings and then writes the record file.
// CheckCatDrawingProperties works in the other direction: it compares the drawing in the current
// window with the PDM values and hands the differences to its caller.
const char* const kDownloadedFiles = "QKTDownloadedFiles.xml";

}  // namespace

// Each output is optional, and a null pointer skips the work behind it, so a caller pays only for
// what it asks. Name, document type and PDM date come from the PDM node, the local date from the
// file, and the loaded flag from a search of the session by the exchange map path.
HRESULT QKTPdmGraphUtil::GetCatiaFileNodeInformation(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                                     CATUnicodeString* pusFileName, CATUnicodeString* pusCatiaDocType,
                                                     CATUnicodeString* pusPdmLastModDate,
                                                     CATUnicodeString* pusLocalLastModDate,
                                                     unsigned char* pbLoadedInSession) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetCatiaFileNodeInformation", 0);
  QKTINodeAttributes_var spINodeAttributesOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
  // Required whichever outputs are asked for: a node without this interface is refused even if the
  // caller wants only the file name.
  QKT_CHECK_VAR(spINodeAttributesOnCatiaFileNode);
  QKTIPdmNode_var spIPdmNodeOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
  if (pusFileName) {
    QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnCatiaFileNode, pusFileName),
                 "QKTInfoUtil::GetCatiaFileNameFromPdm");
  }
  if (pusCatiaDocType) {
    QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
    // The document type is derived from the PDM class of the node, through the mapping in
    // QKTPdmSessionUtil, and not from the ending of the file name.
    CATUnicodeString usClassName;
    QKT_CHECK_HR(spIPdmNodeOnCatiaFileNode->GetClassName(&usClassName), "spIPdmNodeOnCatiaFileNode->GetClassName");
    QKT_CHECK_HR(QKTPdmSessionUtil::CatDocTypePdmToCat(usClassName, pusCatiaDocType, NULL),
                 "QKTPdmSessionUtil::CatDocTypePdmToCat");
  }
  if (pusPdmLastModDate) {
    QKT_CHECK_VAR(spIPdmNodeOnCatiaFileNode);
    QKT_CHECK_HR(QKTInfoUtil::GetLastModificationDateFromPdm(spIPdmNodeOnCatiaFileNode, pusPdmLastModDate),
                 "QKTInfoUtil::GetLastModificationDateFromPdm");
  }
  if (pusLocalLastModDate) {
    // The local date is read through QKTINode, not through the PDM interface used for the outputs
    // above, so this conversion has its own check.
    QKTINode_var spINodeOnCatiaFileNode(spIPdmObjNodeOnCatiaFileNode);
    QKT_CHECK_VAR(spINodeOnCatiaFileNode);
    QKT_CHECK_HR(QKTFileUtil::GetLastModificationFromCatiaFileQktNode(spINodeOnCatiaFileNode, pusLocalLastModDate),
                 "QKTFileUtil::GetLastModificationFromCatiaFileQktNode");
  }
  if (pbLoadedInSession) {
    CATUnicodeString usPath;
    QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spIPdmObjNodeOnCatiaFileNode, &usPath),
                 "QKTFileUtil::GetCatiaFileExMapPath");
    CATDocument* pDocument = NULL;
    // A failing search counts as "not loaded".
    *pbLoadedInSession = SUCCEEDED(QKTFileUtil::FindDocumentInSession(usPath, &pDocument)) && pDocument ? 1 : 0;
    // "Not loaded" is an ordinary answer here, so the error a failed search may have left is
    // cleared; otherwise later code that looks at the last error could take it for its own.
    if (!*pbLoadedInSession) CATError::CATCleanLastError();
  }
  QKT_RETURN_OK;
}

// Finds the open document by the exchange map path of the node's file. Unlike the loaded flag of
// GetCatiaFileNodeInformation, a document that is not open is a failure here, so a caller for whom
// that is normal has to handle the result itself, as UpdateCatiaFileAttrsOfMergedNodes does for
// drawings.
HRESULT QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode,
                                                      CATDocument** ppDocument) {
  QKTDebugUtil debug("QKTPdmGraphUtil::GetCatiaDocumentPtrInSession", 0);
  QKT_CHECK_VAR(spIPdmObjNodeOnCatiaFileNode);
  QKT_ASSERT(ppDocument != NULL);
  // The caller must pass a pointer already set to NULL. Together with the reset on the failure
  // path, this means that a pointer other than NULL after the call was found by this search.
  QKT_ASSERT(*ppDocument == NULL);
  CATUnicodeString usPath;
  QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(spIPdmObjNodeOnCatiaFileNode, &usPath),
               "QKTFileUtil::GetCatiaFileExMapPath");
  // A search that succeeds without a document is treated like one that fails, so success of this
  // method implies a usable pointer.
  if (FAILED(QKTFileUtil::FindDocumentInSession(usPath, ppDocument)) || *ppDocument == NULL) {
    CATError::CATCleanLastError();
    *ppDocument = NULL;
    QKT_RETURN_FAIL;
  }
  QKT_RETURN_OK;
}

// Sets one entry of the record, keyed by the PDM's file name: PDM date, time at download, local
// time and byte stamp. iHow decides where the stamp comes from: the sending for an upload, the
// caller's stamp for a file read back and compared, otherwise the file on disk as it is now. A
// missing name, date, stamp or file still returns success with *pbRecorded false, so callers that
// depend on the entry must look at that flag and not just at the result.
HRESULT QKTPdmGraphUtil::RecordFileHeldByPdm(const QKTIPdmNode_var& ispIPdmNodeOnFile, PdmHoldsFile iHow,
                                             const CATUnicodeString& iusPath, bool* pbRecorded,
                                             CATUnicodeString* pusLocalTime, CATUnicodeString* pusLocalBytes,
                                             const CATUnicodeString& iusBytesCompared) {
  QKTDebugUtil debug("QKTPdmGraphUtil::RecordFileHeldByPdm", 0);
  QKT_CHECK_VAR(ispIPdmNodeOnFile);
  QKT_ASSERT(pbRecorded != NULL);
  *pbRecorded = false;
  // Emptied before the first early return, and filled only after the entry is set, so a caller
  // never takes old text for the stamp of a file that was not recorded.
  if (pusLocalTime) *pusLocalTime = "";
  if (pusLocalBytes) *pusLocalBytes = "";
  CATUnicodeString usFileName, usPdmDate;
  // The order matters: the date is asked for only once a name is known, and both are needed
  // because the name is the key of the entry and the date its PDM side.
  if (FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(ispIPdmNodeOnFile, &usFileName)) || usFileName == "" ||
      FAILED(QKTInfoUtil::GetLastModificationDateFromPdm(ispIPdmNodeOnFile, &usPdmDate)) || usPdmDate == "") {
    CATError::CATCleanLastError();  // no file of the PDM's to name: nothing recorded
    QKT_TRACE("QKTPdmGraphUtil::RecordFileHeldByPdm -> " + QKTTraceUtil::GetNodeString(ispIPdmNodeOnFile, 1) +
              " names no file or PDM date: not recorded");
    QKT_RETURN_OK;
  }
  CATUnicodeString usPath = iusPath;
  // A path given by the caller wins; the exchange map path is only looked up as a fallback.
  if (usPath == "") QKT_CHECK_HR(QKTFileUtil::GetCatiaFileExMapPath(ispIPdmNodeOnFile, &usPath), "QKTFileUtil::GetCatiaFileExMapPath");
  CATUnicodeString usLocalTime, usLocalBytes;
  if (iHow == kPdmFileUploaded) {
    // The PDM holds the bytes that were sent: their stamp, taken as they went, is what is recorded.
    if (!QKTGlobVarsUtil::FindStampOfFileSent(usPath, &usLocalBytes) || usLocalBytes == "") {
      // The file is not stamped afresh in this case: it may have changed since the upload, and the
      // record would then claim that the PDM holds bytes it was never sent.
      QKT_TRACE("QKTPdmGraphUtil::RecordFileHeldByPdm -> [" + usPath + "] was not sent with a stamp: not recorded");
      unsigned char bExists = 0;
      // The warning needs a check that succeeded and found no file. If the file exists but has no
      // stamp of its sending, or if the check itself fails, the call ends with the trace alone.
      if (SUCCEEDED(QKTFileUtil::FileExists(usPath, &bExists)) && !bExists)
        QKT_CHECK_HR(QKTGlobVarsUtil::AddWarningToInfoListDialog(
                         "QKTPdmGraphUtil::RecordFileHeldByPdm failed because the file object does not contain a file!"),
                     "QKTGlobVarsUtil::AddWarningToInfoListDialog");
      CATError::CATCleanLastError();  // a file that cannot be looked at is not recorded either
      QKT_RETURN_OK;
    }
    // A stamp starts with the time, ended by the first blank. For a stamp "T1 B1" the blank is at
    // position 2 and SubString(0, 2) gives "T1". Without a blank, or with one at position 0, the
    // time stays empty and the entry is still set with the full stamp.
    const int blank = usLocalBytes.SearchSubString(" ");
    usLocalTime = blank > 0 ? usLocalBytes.SubString(0, blank) : CATUnicodeString();
    if (!QKTFileUtil::FileIsStampedBytes(usPath, usLocalBytes))
      QKT_TRACE("QKTPdmGraphUtil::RecordFileHeldByPdm -> [" + usPath + "] changed since it was sent: the record names "
                "the bytes sent, the file reads as changed");
  } else if (iHow == kPdmFileReadBack && iusBytesCompared != "") {
    // The stamp the caller compared is used instead of a new one, so the entry describes the bytes
    // that were compared even if the file has been written to since.
    usLocalBytes = iusBytesCompared;
    const int blank = usLocalBytes.SearchSubString(" ");
    usLocalTime = blank > 0 ? usLocalBytes.SubString(0, blank) : CATUnicodeString();
  } else if (FAILED(QKTFileUtil::GetBytesStampOfFile(usPath, &usLocalTime, &usLocalBytes))) {
    // Reached for a download, or for a read-back without a compared stamp, when the file cannot be
    // stamped. The user is warned, but the call succeeds so that one missing file does not end the
    // caller's work.
    CATError::CATCleanLastError();
    QKT_CHECK_HR(QKTGlobVarsUtil::AddWarningToInfoListDialog(
                     "QKTPdmGraphUtil::RecordFileHeldByPdm failed because the file object does not contain a file!"),
                 "QKTGlobVarsUtil::AddWarningToInfoListDialog");
    QKT_RETURN_OK;
  }
  // Depends on how the file came here. With a local time T1, a download passes T1 both as time at
  // download and as local time; a read-back does so only if the name has no entry yet; an upload
  // passes an empty time at download and T1 as local time.
  CATUnicodeString usAtDownload;
  if (iHow == kPdmFileDownloaded) {
    usAtDownload = usLocalTime;
  } else if (iHow == kPdmFileReadBack) {
    unsigned char bFound = 0;
    // Only the existence of an entry matters, hence the NULL outputs. The lookup must come before
    // SetDownloadedFileInformation below, which would create the very entry it asks about.
    QKT_CHECK_HR(QKTGlobVarsUtil::FindDownloadedFileInformation(usFileName, &bFound, NULL, NULL, NULL),
                 "QKTGlobVarsUtil::FindDownloadedFileInformation");
    if (!bFound) usAtDownload = usLocalTime;
  }
  QKT_CHECK_HR(QKTGlobVarsUtil::SetDownloadedFileInformation(usFileName, usPdmDate, usAtDownload, usLocalTime, usLocalBytes),
               "QKTGlobVarsUtil::SetDownloadedFileInformation");
  *pbRecorded = true;
  if (pusLocalTime) *pusLocalTime = usLocalTime;
  if (pusLocalBytes) *pusLocalBytes = usLocalBytes;
  QKT_RETURN_OK;
}

// Writes the PDM's attribute values into the drawing document, which must be open in the session.
// A closed drawing gives a failure, which UpdateCatiaFileAttrsOfMergedNodes clears and passes
// over.
HRESULT QKTPdmGraphUtil::UpdateCatDrawingProperties(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatDrw) {
  QKTDebugUtil debug("QKTPdmGraphUtil::UpdateCatDrawingProperties", 1);
  QKT_CHECK_VAR(spIPdmObjNodeOnCatDrw);
  CATDocument* pDocument = NULL;
  if (FAILED(GetCatiaDocumentPtrInSession(spIPdmObjNodeOnCatDrw, &pDocument))) {
    QKT_TRACE("QKTPdmGraphUtil::UpdateCatDrawingProperties -> GetCatiaDocumentPtrInSession !");
    QKT_RETURN_FAIL;
  }
  QKTIPdmNode_var spIPdmNodeOnCatDrw(spIPdmObjNodeOnCatDrw);
  QKT_CHECK_VAR(spIPdmNodeOnCatDrw);
  QKT_CHECK_HR(QKTDrawingUtil::SetDrawingAttributesFromPdm(spIPdmNodeOnCatDrw, pDocument,
                                                           QKT_DRW_ATTR_MODIF_CHANGE_EXISTING, NULL),
               "QKTDrawingUtil::SetDrawingAttributesFromPdm");
  QKT_RETURN_OK;
}

// Takes a response that has not been merged yet: it merges it and passes the resulting nodes on. A
// caller that has merged the response itself must use UpdateCatiaFileAttrsOfMergedNodes, or the
// response would be merged twice.
HRESULT QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm(const CATIDOMDocument_var& spIDOMDocumentOnResponse,
                                                     unsigned char ibUpdateFileAttributes, unsigned char ibReport) {
  QKTDebugUtil debug("QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm", 0);
  CATListValCATBaseUnknown_var ObjNodes, RelNodes;
  QKT_CHECK_HR(UpdatePdmGraph(spIDOMDocumentOnResponse, &ObjNodes, &RelNodes), "UpdatePdmGraph");
  QKT_CHECK_HR(UpdateCatiaFileAttrsOfMergedNodes(ObjNodes, RelNodes, ibUpdateFileAttributes, ibReport),
               "UpdateCatiaFileAttrsOfMergedNodes");
  QKT_RETURN_OK;
}

// Works on nodes that are already merged, in three steps: the objects, the record file, the
// relations. ibReport adds the nodes to the global list of updated nodes. ibUpdateFileAttributes
// at 0 leaves drawings and record entries alone, other values refresh open drawings, and
// kFileDataOfUpload also records the files as held by the PDM.
HRESULT QKTPdmGraphUtil::UpdateCatiaFileAttrsOfMergedNodes(const CATListValCATBaseUnknown_var& ObjNodes,
                                                           const CATListValCATBaseUnknown_var& RelNodes,
                                                           unsigned char ibUpdateFileAttributes,
                                                           unsigned char ibReport) {
  QKTDebugUtil debug("QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm", 0);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_VAR(spIGlobal);
  // CATIA lists count from 1, so the loop runs up to and including Size().
  for (int i = 1; i <= ObjNodes.Size(); ++i) {
    QKTIPdmNode_var spIPdmNode(ObjNodes[i]);
    QKT_CHECK_VAR(spIPdmNode);
    if (ibReport) QKT_CHECK_HR(spIGlobal->AddUpdatedPdmNodeInfo(spIPdmNode), "spIGlobal->AddUpdatedPdmNodeInfo");
    QKT_CHECK_HR(spIPdmNode->RedrawRepNodes(0), "spIPdmNode->RedrawRepNodes");
    QKTIPdmObjNode_var spIPdmObjNode(ObjNodes[i]);
    // Placed after the report and the redraw, which apply to objects of every kind; only the file
    // work below needs an object node and the flag.
    if (!ibUpdateFileAttributes || !spIPdmObjNode) continue;
    unsigned char bIsCatiaFile = 0;
    QKTCatiaFileClass FileClass = QKT_CATIAFILECLASS_INVALID;
    QKT_CHECK_HR(IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFile, NULL, &FileClass), "IsCatiaFileNode");
    if (!bIsCatiaFile) {
      QKT_TRACE("QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm -> not a CATIA file node -> continuing");
      continue;
    }
    // Only the answer after the upload of these very files shows that the PDM holds them: file
    // data sent ahead of the files leave the record as it is.
    if (ibUpdateFileAttributes == kFileDataOfUpload) {
      bool bRecorded = false;
      // bRecorded is not evaluated: a file without a stamp of its sending is left out of the
      // record, and the update goes on with the next node.
      QKT_CHECK_HR(RecordFileHeldByPdm(spIPdmNode, kPdmFileUploaded, "", &bRecorded, NULL), "RecordFileHeldByPdm");
    }
    if (FileClass == QKT_CATIAFILECLASS_CATDRAWING && FAILED(UpdateCatDrawingProperties(spIPdmObjNode))) {
      // A drawing that is not open, or that cannot take the values, does not stop the update.
      CATError::CATCleanLastError();
      QKT_TRACE("QKTPdmGraphUtil::UpdateCatiaFileAttrsFromPdm -> UpdateCatDrawingProperties");
    }
  }
  // The record reaches the disk whatever the flags, but a record that holds nothing and has no
  // file yet stays unwritten: a refresh before a temporary download (whose files are never
  // recorded) would otherwise leave an empty record in the exchange map.
  CATListValCATUnicodeString RecordedNames;
  // Only the names are fetched, as their number is enough to tell whether the record holds
  // anything.
  QKT_CHECK_HR(QKTGlobVarsUtil::GetDownloadedFileInformation(&RecordedNames, NULL, NULL, NULL),
               "QKTGlobVarsUtil::GetDownloadedFileInformation");
  unsigned char bRecordExists = 0;
  // The disk is consulted only for an empty record. With 2 names the file is written at once; with
  // 0 names and an existing file it is written too, so that old entries do not survive on disk;
  // with 0 names and no file nothing is written.
  if (RecordedNames.Size() == 0)
    QKT_CHECK_HR(QKTFileUtil::FileExistsInExMap(kDownloadedFiles, &bRecordExists), "QKTFileUtil::FileExistsInExMap");
  if (RecordedNames.Size() > 0 || bRecordExists)
    QKT_CHECK_HR(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile(kDownloadedFiles),
                 "QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile");
  if (ibReport) {
    // Relations are only reported. They have no file data to update and are not redrawn here, so
    // without ibReport the list goes unused.
    for (int i = 1; i <= RelNodes.Size(); ++i) {
      QKTIPdmNode_var spIPdmNode(RelNodes[i]);
      QKT_CHECK_VAR(spIPdmNode);
      QKT_CHECK_HR(spIGlobal->AddUpdatedPdmNodeInfo(spIPdmNode), "spIGlobal->AddUpdatedPdmNodeInfo");
    }
  }
  QKT_RETURN_OK;
}

// Sends the file and PSN nodes to the server and brings the response into the graph. With
// ibReplaceList the caller's list is overwritten by the objects of the merge; without it, the
// nodes are merged and updated but not handed back.
HRESULT QKTPdmGraphUtil::UpdatePdmFileData(CATListValCATBaseUnknown_var* pCatiaFilePdmNodes,
                                           const CATListValCATUnicodeString& CatiaFilePdmNodeLinkTexts,
                                           const CATListValCATBaseUnknown_var& PsnNodes,
                                           const CATListValCATUnicodeString& PsnNodeLinkTexts,
                                           unsigned char ibUpdateFileAttributes, unsigned char ibReport,
                                           unsigned char ibReplaceList, CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                           const CATUnicodeString& usInformation,
                                           const CATListValCATBaseUnknown_var* pPartPdmNodes) {
  QKTDebugUtil debug("QKTPdmGraphUtil::UpdatePdmFileData", 0);
  QKT_ASSERT(pCatiaFilePdmNodes != NULL);
  // Part nodes do not count: a call with pPartPdmNodes alone sends nothing. This return is a
  // success that leaves the response pointer untouched, so callers must be ready for a response
  // that was not set.
  if (pCatiaFilePdmNodes->Size() == 0 && PsnNodes.Size() == 0) {
    QKT_TRACE("QKTPdmGraphUtil::UpdatePdmFileData -> no PDM or PSN nodes to update, returning.");
    QKT_RETURN_OK;
  }
  QKTICommunicationServices_var spICommunicationServicesOnComm;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServicesOnComm), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServicesOnComm);
  CATIDOMDocument_var spIDOMDocumentOnResponse;
  // Stands in for a missing list of part nodes, so the service gets a valid pointer in either
  // case. It has to be declared outside the call to outlive it.
  const CATListValCATBaseUnknown_var NoPartNodes;
  QKT_CHECK_HR(spICommunicationServicesOnComm->UpdatePdmFileData(pCatiaFilePdmNodes, CatiaFilePdmNodeLinkTexts, PsnNodes,
                                                                  PsnNodeLinkTexts, &spIDOMDocumentOnResponse,
                                                                  usInformation,
                                                                  pPartPdmNodes ? pPartPdmNodes : &NoPartNodes),
               "spICommunicationServicesOnComm->UpdatePdmFileData");
  if (ibReplaceList) {
    // One merge: a second merge of the same response would stamp a further action index and
    // could replace the nodes handed back to the caller by new ones.
    QKTIPdmNodeCont_var spIPdmNodeCont;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
    QKT_CHECK_VAR(spIPdmNodeCont);
    CATListValCATBaseUnknown_var ObjNodes, RelNodes;
    // The merge makes its own list, and nothing here ties its count or order to the nodes sent. A
    // caller must not match the replaced list with its former one by position.
    QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spIDOMDocumentOnResponse, &ObjNodes, &RelNodes),
                 "spIPdmNodeCont->UpdatePdmGraph");
    *pCatiaFilePdmNodes = ObjNodes;
    QKT_TRACE("QKTPdmGraphUtil::UpdatePdmFileData -> updated " + QKTStringUtil::IntText(ObjNodes.Size()) + " objects in the PDM graph.");
    QKT_CHECK_HR(UpdateCatiaFileAttrsOfMergedNodes(ObjNodes, RelNodes, ibUpdateFileAttributes, ibReport),
                 "UpdateCatiaFileAttrsFromPdm");
  } else {
    QKT_CHECK_HR(UpdateCatiaFileAttrsFromPdm(spIDOMDocumentOnResponse, ibUpdateFileAttributes, ibReport),
                 "UpdateCatiaFileAttrsFromPdm");
  }
  // Handed out last, when graph, drawings and record are up to date, so a caller reading the
  // response finds the graph already matching it.
  if (pspIDOMDocumentOnResponse) {
    *pspIDOMDocumentOnResponse = spIDOMDocumentOnResponse;
    QKT_CHECK_VAR(*pspIDOMDocumentOnResponse);
  }
  QKT_RETURN_OK;
}

// Short form for file nodes alone. The three numbers stand for: update file attributes, do not
// report, do not replace the list. The caller's nodes therefore stay in the list, and the merge
// takes place in UpdateCatiaFileAttrsFromPdm.
HRESULT QKTPdmGraphUtil::UpdatePdmFileData(CATListValCATBaseUnknown_var* pCatiaFilePdmNodes,
                                           CATIDOMDocument_var* pspIDOMDocumentOnResponse,
                                           const CATUnicodeString& usInformation) {
  QKTDebugUtil debug("QKTPdmGraphUtil::UpdatePdmFileData", 0);
  QKT_CHECK_HR(UpdatePdmFileData(pCatiaFilePdmNodes, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                 CATListValCATUnicodeString(), 1, 0, 0, pspIDOMDocumentOnResponse, usInformation, NULL),
               "UpdatePdmFileData");
  QKT_RETURN_OK;
}

// Compares the drawing of the current window with the PDM's values for the node. Success does not
// mean that the two agree: the method also succeeds, with the info untouched, when the window
// shows another document. On a difference the info receives the drawing's values, not the PDM's.
HRESULT QKTPdmGraphUtil::CheckCatDrawingProperties(const QKTIPdmObjNode_var& spIPdmObjNodeOnFileObj,
                                                   QKTChangedCatiaPropertiesInfo* pChangedDrwPropertiesInfo) {
  QKTDebugUtil debug("QKTPdmGraphUtil::CheckCatDrawingProperties", 1);
  QKT_CHECK_VAR(spIPdmObjNodeOnFileObj);
  QKT_ASSERT(pChangedDrwPropertiesInfo != NULL);
  QKTIPdmNode_var spIPdmNodeOnFileObj(spIPdmObjNodeOnFileObj);
  QKT_CHECK_VAR(spIPdmNodeOnFileObj);
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFileObj, &usFileName),
               "QKTInfoUtil::GetCatiaFileNameFromPdm");
  // The document is taken from the active window and not searched for by the node's path, so the
  // caller must have a window with an editor and a document in front.
  CATFrmWindow* pFrmWindow = NULL;
  QKT_CHECK_HR(QKTDocUtil::GetCurrentFrmWindowPtr(&pFrmWindow), "QKTDocUtil::GetCurrentFrmWindowPtr");
  QKT_ASSERT(pFrmWindow != NULL);
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  CATDocument* pDrwDoc = pFrmEditor->GetDocument();
  QKT_ASSERT(pDrwDoc != NULL);
  const CATUnicodeString usDocStorageName = pDrwDoc->StorageName();
  QKT_TRACE("QKTPdmGraphUtil::CheckCatDrawingProperties -> usDocStorageName:'" + usDocStorageName + "'");
  CATUnicodeString usDocFileName;
  // The storage name is cut down to the file name, since that is what the PDM name is compared
  // with below.
  QKT_CHECK_HR(QKTFileUtil::GetFileNameFromPathString(usDocStorageName, &usDocFileName),
               "QKTFileUtil::GetFileNameFromPathString");
  if (usDocFileName != usFileName) {
    QKT_TRACE("QKTPdmGraphUtil::CheckCatDrawingProperties -> '" + usDocStorageName + "' != '" + usFileName +
              "', returning");
    QKT_RETURN_OK;
  }
  CATListValCATUnicodeString Names, PdmValues;
  // Names and PdmValues belong together by index. The same Names are then asked of the drawing, so
  // index i means the same attribute in Names, PdmValues, the drawing's values and Found.
  QKT_CHECK_HR(QKTInfoUtil::GetDrawingAttrsFromPdm(spIPdmNodeOnFileObj, &Names, &PdmValues),
               "QKTInfoUtil::GetDrawingAttrsFromPdm");
  CATListValCATUnicodeString DrwAttrValueListFromCatDrw;
  CATRawCollint Found;
  QKT_CHECK_HR(QKTDrawingUtil::GetParameterFromDrawing(pDrwDoc, Names, &DrwAttrValueListFromCatDrw, &Found),
               "QKTDrawingUtil::GetParameterFromDrawing");
  const CATListValCATUnicodeString& DrwAttrValueListFromPdm = PdmValues;
  // The loop below uses one index for both lists, so lists of different length must not get past
  // this point.
  QKT_ASSERT(DrwAttrValueListFromCatDrw.Size() == DrwAttrValueListFromPdm.Size());
  CATListValCATUnicodeString ChangedDrwAttrNameList, ChangedDrwAttrValueList;
  for (int i = 1; i <= DrwAttrValueListFromCatDrw.Size(); ++i) {
    // An attribute not found in the drawing is no change. With names A, B, C, Found 1, 0, 1,
    // drawing values x, empty, z and PDM values x, y, w, only C is reported, with the value z: A
    // is equal and B is not found.
    if (Found[i] == 1 && DrwAttrValueListFromCatDrw[i] != DrwAttrValueListFromPdm[i]) {
      ChangedDrwAttrNameList.Append(Names[i]);
      ChangedDrwAttrValueList.Append(DrwAttrValueListFromCatDrw[i]);
    }
  }
  QKT_ASSERT(ChangedDrwAttrNameList.Size() == ChangedDrwAttrValueList.Size());
  // Without differences the info gets neither node nor properties; the node is set only once there
  // is something to report.
  if (ChangedDrwAttrNameList.Size() == 0) QKT_RETURN_OK;
  QKT_CHECK_HR(pChangedDrwPropertiesInfo->SetPdmProdStrucNode(spIPdmNodeOnFileObj),
               "pChangedDrwPropertiesInfo->SetPdmProdStrucNode");
  // Names and values go out as two texts built from lists in the same order, so the first name
  // belongs to the first value. Whoever changes one list must change the other alike, or readers
  // will pair names with wrong values.
  CATUnicodeString usNames, usValues;
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoStringList(ChangedDrwAttrNameList, &usNames),
               "QKTStringUtil::ConvertQktInfoStringList");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoStringList(ChangedDrwAttrValueList, &usValues),
               "QKTStringUtil::ConvertQktInfoStringList");
  QKT_CHECK_HR(pChangedDrwPropertiesInfo->AppendChangedCatiaProperty("CatiaDrwAttrNames", usNames),
               "pChangedDrwPropertiesInfo->AppendChangedCatiaProperty");
  QKT_CHECK_HR(pChangedDrwPropertiesInfo->AppendChangedCatiaProperty("CatiaDrwAttrValues", usValues),
               "pChangedDrwPropertiesInfo->AppendChangedCatiaProperty");
  QKT_RETURN_OK;
}
