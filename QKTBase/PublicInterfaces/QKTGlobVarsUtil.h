// Process-wide state of the add-in, in one state object of one class (there is no instance):
// what the host and the login established (host level, language, PDM system, customization
// and display name, use of the client file transceiver, debug flag), the user's options from
// the settings repository "QKTOptions", two environment switches read once, and the small
// pieces of operation state one command, dialog or progress task leaves for another.
// The same class reaches the session-wide services of the application frame (information
// list, PDM graph, rep-node clipboard) and keeps the record files of the exchange map.
//
// Every member starts at its load value and ResetProcessState() brings all of them back to it,
// by assigning a fresh state object.
// Used on the host's interactive thread only.
#ifndef QKTGlobVarsUtil_h
#define QKTGlobVarsUtil_h

#include <utility>
#include <vector>

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTPlaceToAdd.h"

class CATError;
class CATIDOMDocument_var;
class CATListValCATBaseUnknown_var;
class QKTIGlobal_var;
class QKTIPdmNodeCont_var;
class QKTIPdmNode_var;
class QKTIRepNodeCont_var;
class QKTIRepNode_var;
struct QKTRecordChange;

// Width of the button texts of the dialogs.
extern const int iLENGTHOFBUTTONTEXT;

class QKTGlobVarsUtil {
 public:
  // ---- Host level ----
  static void SetCatiaInformation(int iVersion, int iRelease, int iServicePack, int iHotFix,
                                  const CATUnicodeString& iusBuildDate);
  // Fills each out-parameter that is given.
  static void GetCatiaInformation(int* pVersion, int* pRelease, int* pServicePack, int* pHotFix,
                                  CATUnicodeString* pusBuildDate);
  // "V<version>R<release>", such as "V5R19"; nothing for a null pointer.
  static void GetCatiaInformation(CATUnicodeString* pusCatiaLevel);

  // ---- Language, PDM system and customization ----
  static HRESULT SetLanguageId(const CATUnicodeString& iusLanguageId);
  static HRESULT SetLanguageDisplay(const CATUnicodeString& iusLanguageDisplay);
  static HRESULT SetLanguageDateFormat(const CATUnicodeString& iusDateFormat);
  static HRESULT SetPdmSystem(const CATUnicodeString& iusPdmSystem);
  static HRESULT SetPdmCustomization(const CATUnicodeString& iusPdmCustomization);
  static HRESULT SetPdmDisplayName(const CATUnicodeString& iusPdmDisplayName);
  // The language id; "EN" while it is empty.
  static HRESULT GetLanguageId(CATUnicodeString* pusLanguageId);
  // The language display name; the stored language id (empty or not) while it is empty.
  static HRESULT GetLanguageDisplay(CATUnicodeString* pusLanguageDisplay);
  // The date format name; "QKT_Standard" while it is empty.
  static HRESULT GetLanguageDateFormat(CATUnicodeString* pusDateFormat);
  static HRESULT GetPdmSystem(CATUnicodeString* pusPdmSystem);
  static HRESULT GetPdmCustomization(CATUnicodeString* pusPdmCustomization);
  // The PDM display name; the customization while it is empty.
  static HRESULT GetPdmDisplayName(CATUnicodeString* pusPdmDisplayName);

  // ---- Synchronize-context stack (the end of the list is the top) ----
  static HRESULT PushSynchronizeContext(const CATUnicodeString& iusSynchronizeContext);
  // The top name; on an empty stack "none" is pushed first and stays.
  static HRESULT GetSynchronizeContext(CATUnicodeString* pusSynchronizeContext);
  // Removes the top name and returns it; fails ("Size > 0") on an empty stack. The out text is
  // required.
  static HRESULT PopSynchronizeContext(CATUnicodeString* pusSynchronizeContext);

  // ---- Client file transceiver ----
  static HRESULT SetClientFileTransceiverUse(const unsigned char& ibUseCft);
  static HRESULT GetClientFileTransceiverUse(unsigned char* pbUseCft);
  static HRESULT SetClientFileTransceiverMode(const CATUnicodeString& iusCftMode);
  static HRESULT GetClientFileTransceiverMode(CATUnicodeString* pusCftMode);

  // ---- Where new node relations go (QKT_ADD_AT_END unless an expand runs) ----
  static HRESULT SetAddNewNodeRelationsAt(const QKTPlaceToAdd& iPlaceToAdd);
  static HRESULT GetAddNewNodeRelationsAt(QKTPlaceToAdd* pPlaceToAdd);

  // ---- Options of "QKTOptions" (read once per process; see the source) ----
  // Store the option and mark it read: the getter then answers it without the repository.
  static HRESULT SetShowRelations(const unsigned char& ibShowRelations);
  static HRESULT SetShowCATDrawings(const unsigned char& ibShowCATDrawings);
  // Store the value only: until its getter has read the repository once, the repository wins.
  static HRESULT SetHideShowEnabled(const unsigned char& ibEnabled);
  static HRESULT SetActivateDeactivateEnabled(const unsigned char& ibEnabled);
  static HRESULT GetShowRelations(unsigned char* pbShowRelations);           // key "UseShowRelations"
  static HRESULT GetShowCATDrawings(unsigned char* pbShowCATDrawings);       // key "UseShowCATDrawings"
  static HRESULT GetHideShowEnabled(unsigned char* pbEnabled);               // key "UseHideShow"
  static HRESULT GetActivateDeactivateEnabled(unsigned char* pbEnabled);     // key "UseActivateDeactivate"

  // ---- Flags of commands and of the update of the PDM ----
  static HRESULT SetWritePsnNodeStdProps(const unsigned char& ibWritePsnNodeStdProps);
  static HRESULT GetWritePsnNodeStdProps(unsigned char* pbWritePsnNodeStdProps);
  static HRESULT SetReOpenAfterUpdateFlag(const unsigned char& ibReOpenAfterUpdate);
  static HRESULT GetReOpenAfterUpdateFlag(unsigned char* pbReOpenAfterUpdate);
  static HRESULT SetPerformPostUpdateActions(const unsigned char& ibPerformPostUpdateActions);
  static HRESULT GetPerformPostUpdateActions(unsigned char* pbPerformPostUpdateActions);

  // ---- Debug flag and level as the login found them ----
  static HRESULT SetDebugFlagStatus(unsigned char ibDebugStatus, int iDebugTraceLevel);
  // The flag is required, the level optional.
  static HRESULT GetDebugFlagStatus(unsigned char* pbDebugStatus, int* pDebugTraceLevel);

  // ---- Computed or read once ----
  // Whether the schema of the PDM system and customization now chosen defines CATIA node
  // behaviours; decided once for each such schema.
  static HRESULT GetConfigurableCatiaNodeBehaviorState(unsigned char* pbConfigurableCatiaNodeBehaviorIsOn);
  // "QKT_USE_RV8" and "QKT_REPLACE_WRONG_PRD_AUTO": 1 when the value is "ON" in any case.
  // GetReplaceWrongPrdAuto requires its out-parameter.
  static HRESULT GetUseRV8(unsigned char* pbUseRV8);
  static HRESULT GetReplaceWrongPrdAuto(unsigned char* pbReplaceWrongPrdAuto);

  // ---- Counters ----
  // Adds 1 to the action index (the stamp of the nodes the current action touches).
  static HRESULT IncActionIndex();
  static HRESULT GetCurrentActionIndex(int* pCurrentActionIndex);
  // The next add-temp prefix number: 1, 2, 3 ... in the life of the process.
  static int GetNewAddTempPrefixNumber();

  // ---- State handed between operations ----
  static void SetPdmPartNodeKeys(const CATListValCATUnicodeString& iPdmKeyList);
  static HRESULT GetPdmPartNodeKeys(CATListValCATUnicodeString* pPdmKeyList);
  static void SetExpandSourceRepNode(const QKTIRepNode_var& ispIRepNode);
  static QKTIRepNode_var GetExpandSourceRepNode();
  static HRESULT SetPartNumberBeingLoaded(const CATUnicodeString& iusPartNumber);
  static HRESULT GetPartNumberBeingLoaded(CATUnicodeString* pusPartNumber);
  static HRESULT SetSourcePdmNodesForDuplicate(const QKTIPdmNode_var& ispIPdmNodeOnSourcePart,
                                               const QKTIPdmNode_var& ispIPdmNodeOnSourceFile,
                                               unsigned char ibDuplicateDelete);
  static HRESULT SetTargetPartPdmNodeForDuplicate(const QKTIPdmNode_var& ispIPdmNodeOnTargetPart);
  // Fills each out-parameter that is given.
  static HRESULT GetPdmNodesForDuplicate(QKTIPdmNode_var* pspIPdmNodeOnSourcePart,
                                         QKTIPdmNode_var* pspIPdmNodeOnSourceFile,
                                         QKTIPdmNode_var* pspIPdmNodeOnTargetPart, unsigned char* pbDuplicateDelete);
  static HRESULT SetClipboardPdmNode(const QKTIPdmNode_var& ispIPdmNode);
  static HRESULT GetClipboardPdmNode(QKTIPdmNode_var* pspIPdmNode);
  // The drawings (by the key of their PDM file object) whose file reached the PDM while the PDM
  // refused to relate them to the documents they show: the next update of such a drawing asks
  // for the relations again, changed or not.
  static void SetDrawingRelationsPending(const CATUnicodeString& iusDrawingKey, bool ibPending);
  static bool DrawingRelationsPending(const CATUnicodeString& iusDrawingKey);

  // ---- Update parameters ("Versioning", "WorkspaceName", "FolderName") ----
  static HRESULT SetUpdateParameter(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue);
  static HRESULT RemoveUpdateParameter(const CATUnicodeString& usAttrName);
  // The value; failure without an error object and the empty text when it is not set.
  static HRESULT GetUpdateParameter(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                                    const unsigned char& ibReport);
  static unsigned char UpdateParameterIsSet(const CATUnicodeString& usAttrName);

  // ---- Session-wide services of the application frame ----
  // QKTIGlobal of the frame, looked up anew at every call.
  static HRESULT GetGlobalInterface(QKTIGlobal_var* pspIGlobal);
  // Hands the message's text to the information list; a null message is skipped.
  static HRESULT AddMessageToInfoListDialog(CATError* pMessage);
  // The same, then releases the message (the list keeps a copy of its text).
  static HRESULT AddMessageToInfoListDialogAndRelease(CATError* pMessage);
  static HRESULT AddInformationToInfoListDialog(const CATUnicodeString& iusInformation);
  static HRESULT AddWarningToInfoListDialog(const CATUnicodeString& iusWarning);
  static HRESULT AddErrorToInfoListDialog(const CATUnicodeString& iusError);
  static HRESULT DeleteGlobalInfoListDialog();
  static HRESULT GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont);
  static HRESULT GetRepNodeClipboard(QKTIRepNodeCont_var* pspIRepNodeContOnClipboard);
  // The graph's node with the key of the old node.
  static HRESULT RefreshPdmNode(QKTIPdmNode_var* pspIPdmNodeOnOldNode, QKTIPdmNode_var* pspIPdmNodeOnNewNode);
  // Copy: the clipboard's content becomes new rep nodes for the PDM nodes of the given ones.
  static HRESULT SetExtractedRepNodes(const CATListValCATBaseUnknown_var& iRepNodes);
  // Paste: appends the clipboard's root rep nodes that represent a PDM node.
  static HRESULT GetExtractedRepNodes(CATListValCATBaseUnknown_var* pExtractedRepNodes);

  // ---- Record files of the exchange map ----
  // "QKTDownloadedFiles.xml" (one element "file" per downloaded CATIA file) and
  // "QKTUsedAttrVals.xml" (one element "attribute" per form attribute, its last ten values).
  // Each file is read into a document kept for the life of the process (a new empty document
  // with root "root" when the file is missing); lookups and changes work on that document; only
  // WritePersistentXmlDocumentInformationToFile writes it (safely) to disk. Another host process
  // of the user may share the exchange map: a file it wrote is read again at the next use, and
  // this process's changes not yet written are made again on what it holds.
  //
  // Writes "QKTDownloadedFiles.xml" or "QKTUsedAttrVals.xml" in the exchange map: under a lock
  // of the exchange map, the record as its file holds it now with this process's changes made
  // on it, so that what another process wrote since this one read the file stays.
  static HRESULT WritePersistentXmlDocumentInformationToFile(const CATUnicodeString& usFileName);
  // Appends one value per recorded file to each list given (a list may be null): names, PDM
  // last-modification dates, local times at download, local times at the last PDM update.
  static HRESULT GetDownloadedFileInformation(CATListValCATUnicodeString* pFileNames,
                                              CATListValCATUnicodeString* pLastModificationDates,
                                              CATListValCATUnicodeString* pLocalTimeStampsAtDownload,
                                              CATListValCATUnicodeString* pLocalTimeStampsAtLastPdmUpdate);
  // The values of the file's entry in the record of downloaded files, as GetDownloadedFileInformation
  // lists them at the entry's first position (the first entry when the record holds the name
  // twice): *pbFound 0 and the values empty when it holds none. Found through the record's index,
  // kept true to the record by its writers, so the cost does not grow with the record. A null
  // pointer leaves its value unread.
  static HRESULT FindDownloadedFileInformation(const CATUnicodeString& usFileName, unsigned char* pbFound,
                                               CATUnicodeString* pusLastModificationDate,
                                               CATUnicodeString* pusLocalTimeStampAtDownload,
                                               CATUnicodeString* pusLocalTimeStampAtLastPdmUpdate,
                                               CATUnicodeString* pusLocalBytesAtLastPdmUpdate = NULL);
  // The PDM date of the file version the session's open document of the file was loaded from,
  // where that is not the date the record of downloaded files holds now: another host process
  // of the user on the exchange map recorded a newer version of the file (its upload, its
  // download) while this process's document stayed as it was loaded. False where the record's
  // date is the document's (this process recorded the file itself since, or no other host moved
  // its entry while the document was open).
  static bool FindDateOfSessionCopy(const CATUnicodeString& usFileName, CATUnicodeString* pusPdmDate);
  // Forgets that date: a load brought what the PDM holds now into the open document.
  static void ForgetDateOfSessionCopy(const CATUnicodeString& usFileName);
  // Sets the record of the file (created when missing); an empty value leaves its attribute.
  // Within the add-in only QKTPdmGraphUtil::RecordFileHeldByPdm calls it: a record's stamp moves
  // only with an answer that shows the PDM holds that very file. The bytes stamp
  // (QKTFileUtil::GetBytesStampOfFile: time, size, digest) goes with the time at the last PDM
  // update; earlier versions, which read and write the time alone, keep it.
  static HRESULT SetDownloadedFileInformation(const CATUnicodeString& usFileName,
                                              const CATUnicodeString& usLastModificationDate,
                                              const CATUnicodeString& usLocalTimeStampAtDownload,
                                              const CATUnicodeString& usLocalTimeStampAtLastPdmUpdate,
                                              const CATUnicodeString& usLocalBytesAtLastPdmUpdate = CATUnicodeString());
  // Keeps the entry of a file downloaded while "QKTDownloadedFiles.xml" could not be written
  // (values as for SetDownloadedFileInformation): until a write of that record succeeds, the
  // entry is set again in the record each time it is read from its file, so that the file stays
  // known as the PDM's copy, not taken for local work, and goes into the record with its next
  // write. Kept for the life of the process state.
  static HRESULT KeepUnrecordedDownloadedFile(const CATUnicodeString& usFileName,
                                              const CATUnicodeString& usLastModificationDate,
                                              const CATUnicodeString& usLocalTimeStampAtDownload,
                                              const CATUnicodeString& usLocalTimeStampAtLastPdmUpdate,
                                              const CATUnicodeString& usLocalBytesAtLastPdmUpdate = CATUnicodeString());
  // The bytes stamps (QKTFileUtil::GetBytesStampOfFile) of the files an upload sends, by their
  // paths, taken as the upload starts; they replace those of the upload before. The answer after
  // the upload records a file by the stamp of the bytes sent (QKTPdmGraphUtil::RecordFileHeldByPdm),
  // never by the file's stamp when the answer comes. A file sent without stamp is not found.
  static void SetStampsOfFilesSent(const std::vector<std::pair<CATUnicodeString, CATUnicodeString>>& iStamps);
  static bool FindStampOfFileSent(const CATUnicodeString& usPath, CATUnicodeString* pusBytes);
  // Whether entries kept so wait for the record to be written.
  static unsigned char HasUnrecordedDownloadedFiles();
  // Removes every record of the file (none: nothing changes), as when its PDM file object was
  // deleted: the file is no longer one exchanged with the PDM.
  static HRESULT RemoveDownloadedFileInformation(const CATUnicodeString& usFileName);
  // The recently used values of the attribute, newest first ("@@@" stands for an empty value).
  static HRESULT GetUsedAttrValueList(const CATUnicodeString& usAttrName, CATListValCATUnicodeString* pListOfAttrValues);
  // Makes the value the newest recently used value of the attribute (at most ten are kept).
  static HRESULT AddToUsedAttrValInformation(const CATUnicodeString& usAttrName, const CATUnicodeString& usAttrValue);
  // Drops both kept record documents without writing them; the next use reads the files again.
  // For the unload of the library and for tests.
  static void ReleasePersistentXmlDocuments();

  // ---- Process state ----
  // Brings the whole process state of the add-in back to its load value: every member of this
  // class (texts and lists empty, handles released, flags, counters and options as after the
  // load, options and switches read again on next use, the update parameters deleted, the
  // record documents dropped unwritten), the PDM session, then every part that a library has
  // registered (QKTProcessStateRegistration.h) in the order of registration, and last the
  // trace level (read again by the next scope). The host's own state is not the add-in's.
  static void ResetProcessState();

 private:
  // Every member of the process state, with its load value as default member initialiser
  // (QKTGlobVarsUtilState.h); ResetProcessState assigns a fresh one.
  struct ProcessState;
  static ProcessState& State();

 private:
  // The kept document of the record file, read (again) when this process holds none or another
  // process wrote the file since it was read, with this process's unwritten changes made on it.
  static HRESULT GetPersistentDomDocument(const CATUnicodeString& usFileName, CATIDOMDocument_var* pspIDOMDocument);
  // Makes the change on the kept document of the record file and keeps it until the record is
  // written.
  static HRESULT ChangeRecord(const CATUnicodeString& usFileName, const QKTRecordChange& iChange);

  // The shared read of the four options of "QKTOptions".
  static HRESULT ReadOption(const char* iKey, unsigned char* ioValue, unsigned char* ioRead, unsigned char* oOption);
  // The shared read of the two environment switches.
  static void ReadSwitch(const char* iName, unsigned char* ioValue, unsigned char* ioRead);
  // Prints the numbered display texts of rep nodes under a title (the clipboard listings).
  static HRESULT ListRepNodes(const char* iTitle, const CATListValCATBaseUnknown_var& iRepNodes);
};

#endif
