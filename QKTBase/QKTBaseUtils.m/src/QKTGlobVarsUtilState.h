// The process state of QKTGlobVarsUtil: one object holding every member with its load value.
// The members keep the names they are known by (s_ for the process-wide values). Resetting
// the process state assigns a fresh object, so a member added here is reset with the others.
#ifndef QKTGlobVarsUtilState_h
#define QKTGlobVarsUtilState_h

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableStringAttribute.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTOwnedHashTable.h"
#include "QKTPlaceToAdd.h"

// The update-parameter table, deleted with every entry it holds.
typedef QKTOwnedHashTable<CATHashTabQKTHashTableStringAttribute, QKTHashTableStringAttribute>
    QKTUpdateParameterTable;

inline QKTUpdateParameterTable QKTNewUpdateParameterTable() {
  return QKTUpdateParameterTable(new CATHashTabQKTHashTableStringAttribute(
      QKTHashTableStringAttribute::Hash, QKTHashTableStringAttribute::Compare, 100));
}

// The entries of one kept record document by their "name": every entry of each name in document
// order, as a scan of the document finds them (the first is the one lookups answer). Built for
// one document; another document (read again, released) builds it anew.
struct QKTRecordIndex {
  CATIDOMDocument_var document;
  std::unordered_map<std::string, std::vector<CATIDOMElement_var>> entries;
};

// A change this process made to a record document and has not written yet: a file's entry set
// (name and the three values, an empty value leaving its attribute) or removed, or a value used
// for an attribute (name and value). Another host process of the user may write the same record
// file meanwhile: the changes are made again on the record as its file holds it whenever the
// file is read again, so that a write never puts back what the other process changed.
struct QKTRecordChange {
  enum Kind { kSetFile, kRemoveFile, kUseValue };
  Kind kind = kSetFile;
  CATUnicodeString name;
  CATUnicodeString values[4];
};

// The file a kept record document was read from or written to, as it stood then; another
// stamp of the same file means another process wrote it since. The same stamp does not prove
// the contrary (a file system reuses the inode number of a file replaced by a rename, and a
// write of the same size within its time resolution keeps size and time): it only spares a
// lookup the read of the file, and the write under the lock compares the content.
struct QKTRecordFileStamp {
  bool exists = false;
  unsigned long long device = 0, inode = 0, size = 0;
  long long seconds = 0, nanoseconds = 0;
  bool operator==(const QKTRecordFileStamp& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size && seconds == o.seconds &&
           nanoseconds == o.nanoseconds;
  }
};

// One record file of the exchange map as this process keeps it: the document (empty until first
// used), its index, the path, stamp and content digest of the file it was read from (the digest
// empty when unknown), and the changes not written.
struct QKTKeptRecord {
  CATIDOMDocument_var document;
  QKTRecordIndex index;
  std::string path;
  QKTRecordFileStamp stamp;
  std::string digest;
  std::vector<QKTRecordChange> changes;
};

struct QKTGlobVarsUtil::ProcessState {
  // Host level
  int s_Version = 0;
  int s_Release = 0;
  int s_ServicePack = 0;
  int s_HotFix = 0;
  CATUnicodeString s_usBuildDate;
  // Language, PDM system and customization
  CATUnicodeString s_usLanguageId;
  CATUnicodeString s_usLanguageDisplay;
  CATUnicodeString s_usDateFormat;
  CATUnicodeString s_usPdmSystem;
  CATUnicodeString s_usPdmCustomization;
  CATUnicodeString s_usPdmDisplayName;
  CATListValCATUnicodeString s_SynchronizeContextStack;
  // Client file transceiver, place of new relations
  unsigned char s_bUseCft = 0;
  CATUnicodeString s_usCftMode;
  QKTPlaceToAdd s_AddNewNodeRelationsAt = QKT_ADD_AT_END;
  // Options of "QKTOptions" (1 until read or set)
  unsigned char s_bShowRelations = 1;
  unsigned char s_bShowRelationsInitialized = 0;
  unsigned char s_bShowCATDrawings = 1;
  unsigned char s_bShowCATDrawingsInitialized = 0;
  unsigned char s_bHideShow = 1;
  unsigned char s_bHideShowInitialized = 0;
  unsigned char s_bActivateDeactivate = 1;
  unsigned char s_bActivateDeactivateInitialized = 0;
  // Flags of commands and of the update of the PDM, debug flag as the login found it
  unsigned char s_bWritePsnNodeStdProps = 0;
  unsigned char s_bDebugStatus = 0;
  int s_DebugTraceLevel = 0;
  unsigned char s_bReOpenAfterUpdate = 0;
  unsigned char s_bConfigurableCatiaNodeBehaviorIsOn = 0;
  unsigned char s_bConfigurableCatiaNodeBehaviorIsOnInitialized = 0;
  // The PDM system and customization (joined by a line break) the answer above was decided for.
  CATUnicodeString s_usConfigurableCatiaNodeBehaviorSchema;
  // Counters
  int s_CurrentActionIndex = 0;
  int s_AddTempPrefixNumber = 0;
  // State handed between operations
  CATListValCATUnicodeString s_PdmPartNodeKeys;
  QKTIRepNode_var s_spIRepNodeOnExpandSource;
  CATUnicodeString s_usPartNumberBeingLoaded;
  QKTUpdateParameterTable m_UpdateParameterStringHashTable = QKTNewUpdateParameterTable();
  QKTIPdmNode_var s_spIPdmNodeOnSourcePartForDuplicate;
  QKTIPdmNode_var s_spIPdmNodeOnSourceFileForDuplicate;
  unsigned char s_bDuplicateDelete = 0;
  QKTIPdmNode_var s_spIPdmNodeOnTargetPartForDuplicate;
  unsigned char s_bPerformPostUpdateActions = 0;
  // Environment switches, read once
  unsigned char s_bUseRV8 = 0;
  unsigned char s_bUseRV8Initialized = 0;
  unsigned char s_bReplaceWrongPrdAuto = 0;
  unsigned char s_bReplaceWrongPrdAutoInitialized = 0;
  QKTIPdmNode_var s_spClipboardIPdmNode;
  std::set<std::string> s_DrawingsWithRelationsPending;
  // The kept record files of the exchange map
  QKTKeptRecord s_DownloadedFilesRecord;
  QKTKeptRecord s_UsedAttrValsRecord;
  // The kept record of the file name (the downloaded files' or the used attribute values').
  QKTKeptRecord& RecordOf(const CATUnicodeString& usFileName) {
    return usFileName == "QKTDownloadedFiles.xml" ? s_DownloadedFilesRecord : s_UsedAttrValsRecord;
  }
  // Files downloaded while the record of downloaded files could not be written, each with the
  // name, PDM date and local times of its entry, until the record is written
  std::vector<std::vector<CATUnicodeString>> s_UnrecordedDownloadedFiles;
  // The bytes stamps of the files the last upload sent, by their paths.
  std::unordered_map<std::string, CATUnicodeString> s_StampsOfFilesSent;
  // The files whose entry in the record of downloaded files another host process moved to
  // another PDM date while this process's session held the file's document, loaded from the
  // version of the date before: by the file's name, that date and the document's identifier.
  std::unordered_map<std::string, std::pair<CATUnicodeString, CATUnicodeString>> s_SessionCopyDates;
};

#endif
