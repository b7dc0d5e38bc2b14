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

// The entries of one kept record document by their "name": the first entry of each name in
// document order, as a scan of the document finds it. Built for one document; another document
// (read again, released) builds it anew.
struct QKTRecordIndex {
  CATIDOMDocument_var document;
  std::unordered_map<std::string, CATIDOMElement_var> entries;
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
  // The kept record documents of the exchange map (empty until first used)
  CATIDOMDocument_var s_spIDOMDocumentOnDownloadedFilesXml;
  CATIDOMDocument_var s_spIDOMDocumentOnUsedAttrValsXml;
  QKTRecordIndex s_DownloadedFilesIndex;
  QKTRecordIndex s_UsedAttrValsIndex;
  // The index of the kept record document of the file name (the downloaded files' or the used
  // attribute values').
  QKTRecordIndex& RecordIndexOf(const CATUnicodeString& usFileName) {
    return usFileName == "QKTDownloadedFiles.xml" ? s_DownloadedFilesIndex : s_UsedAttrValsIndex;
  }
  // Files downloaded while the record of downloaded files could not be written, each with the
  // name, PDM date and local times of its entry, until the record is written
  std::vector<std::vector<CATUnicodeString>> s_UnrecordedDownloadedFiles;
};

#endif
