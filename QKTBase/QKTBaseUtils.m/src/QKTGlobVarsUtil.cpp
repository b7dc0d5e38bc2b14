// Process-wide state of the add-in (see QKTGlobVarsUtil.h).
#include "QKTGlobVarsUtil.h"

#include "CATSettingRepository.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTSchemaUtil.h"

const int iLENGTHOFBUTTONTEXT = 10;

namespace {

// The settings repository of the add-in's options.
const char* const kOptionsRepository = "QKTOptions";
// What an empty synchronize-context stack reports.
const char* const kNoSynchronizeContext = "none";
const char* const kDefaultLanguageId = "EN";
const char* const kDefaultDateFormat = "QKT_Standard";

}  // namespace

int QKTGlobVarsUtil::s_Version = 0;
int QKTGlobVarsUtil::s_Release = 0;
int QKTGlobVarsUtil::s_ServicePack = 0;
int QKTGlobVarsUtil::s_HotFix = 0;
CATUnicodeString QKTGlobVarsUtil::s_usBuildDate;
CATUnicodeString QKTGlobVarsUtil::s_usLanguageId;
CATUnicodeString QKTGlobVarsUtil::s_usLanguageDisplay;
CATUnicodeString QKTGlobVarsUtil::s_usDateFormat;
CATUnicodeString QKTGlobVarsUtil::s_usPdmSystem;
CATUnicodeString QKTGlobVarsUtil::s_usPdmCustomization;
CATUnicodeString QKTGlobVarsUtil::s_usPdmDisplayName;
CATListValCATUnicodeString QKTGlobVarsUtil::s_SynchronizeContextStack;
unsigned char QKTGlobVarsUtil::s_bUseCft = 0;
CATUnicodeString QKTGlobVarsUtil::s_usCftMode;
QKTPlaceToAdd QKTGlobVarsUtil::s_AddNewNodeRelationsAt = QKT_ADD_AT_END;
unsigned char QKTGlobVarsUtil::s_bShowRelations = 1;
unsigned char QKTGlobVarsUtil::s_bShowRelationsInitialized = 0;
unsigned char QKTGlobVarsUtil::s_bShowCATDrawings = 1;
unsigned char QKTGlobVarsUtil::s_bShowCATDrawingsInitialized = 0;
unsigned char QKTGlobVarsUtil::s_bHideShow = 1;
unsigned char QKTGlobVarsUtil::s_bHideShowInitialized = 0;
unsigned char QKTGlobVarsUtil::s_bActivateDeactivate = 1;
unsigned char QKTGlobVarsUtil::s_bActivateDeactivateInitialized = 0;
unsigned char QKTGlobVarsUtil::s_bWritePsnNodeStdProps = 0;
unsigned char QKTGlobVarsUtil::s_bDebugStatus = 0;
int QKTGlobVarsUtil::s_DebugTraceLevel = 0;
unsigned char QKTGlobVarsUtil::s_bReOpenAfterUpdate = 0;
unsigned char QKTGlobVarsUtil::s_bConfigurableCatiaNodeBehaviorIsOn = 0;
unsigned char QKTGlobVarsUtil::s_bConfigurableCatiaNodeBehaviorIsOnInitialized = 0;
int QKTGlobVarsUtil::s_CurrentActionIndex = 0;
int QKTGlobVarsUtil::s_AddTempPrefixNumber = 0;
CATListValCATUnicodeString QKTGlobVarsUtil::s_PdmPartNodeKeys;
QKTIRepNode_var QKTGlobVarsUtil::s_spIRepNodeOnExpandSource;
CATUnicodeString QKTGlobVarsUtil::s_usPartNumberBeingLoaded;
CATHashTabQKTHashTableStringAttribute QKTGlobVarsUtil::m_UpdateParameterStringHashTable(
    QKTHashTableStringAttribute::Hash, QKTHashTableStringAttribute::Compare, 100);
QKTIPdmNode_var QKTGlobVarsUtil::s_spIPdmNodeOnSourcePartForDuplicate;
QKTIPdmNode_var QKTGlobVarsUtil::s_spIPdmNodeOnSourceFileForDuplicate;
unsigned char QKTGlobVarsUtil::s_bDuplicateDelete = 0;
QKTIPdmNode_var QKTGlobVarsUtil::s_spIPdmNodeOnTargetPartForDuplicate;
unsigned char QKTGlobVarsUtil::s_bPerformPostUpdateActions = 0;
unsigned char QKTGlobVarsUtil::s_bUseRV8 = 0;
unsigned char QKTGlobVarsUtil::s_bUseRV8Initialized = 0;
unsigned char QKTGlobVarsUtil::s_bReplaceWrongPrdAuto = 0;
unsigned char QKTGlobVarsUtil::s_bReplaceWrongPrdAutoInitialized = 0;
QKTIPdmNode_var QKTGlobVarsUtil::s_spClipboardIPdmNode;

namespace {

// Deletes the update parameters when the library unloads (the table owns its entries). Runs
// after every trace scope may be gone, so it works on the table directly.
void DeleteEntries(CATHashTabQKTHashTableStringAttribute& ioTable) {
  while (QKTHashTableStringAttribute* pEntry = ioTable.Next(NULL)) {
    ioTable.Remove(pEntry);
    delete pEntry;
  }
}

}  // namespace

// Defined after the table, so it ends before the table.
struct QKTUpdateParameterTableOwner {
  ~QKTUpdateParameterTableOwner() { DeleteEntries(QKTGlobVarsUtil::m_UpdateParameterStringHashTable); }
};
static QKTUpdateParameterTableOwner s_UpdateParameterTableOwner;

// ---------------------------------------------------------------------------------------------
// Host level
// ---------------------------------------------------------------------------------------------

void QKTGlobVarsUtil::SetCatiaInformation(int iVersion, int iRelease, int iServicePack, int iHotFix,
                                          const CATUnicodeString& iusBuildDate) {
  s_Version = iVersion;
  s_Release = iRelease;
  s_ServicePack = iServicePack;
  s_HotFix = iHotFix;
  s_usBuildDate = iusBuildDate;
}

void QKTGlobVarsUtil::GetCatiaInformation(int* pVersion, int* pRelease, int* pServicePack, int* pHotFix,
                                          CATUnicodeString* pusBuildDate) {
  if (pVersion) *pVersion = s_Version;
  if (pRelease) *pRelease = s_Release;
  if (pServicePack) *pServicePack = s_ServicePack;
  if (pHotFix) *pHotFix = s_HotFix;
  if (pusBuildDate) *pusBuildDate = s_usBuildDate;
}

void QKTGlobVarsUtil::GetCatiaInformation(CATUnicodeString* pusCatiaLevel) {
  if (!pusCatiaLevel) return;
  CATUnicodeString usVersion, usRelease;
  usVersion.BuildFromNum(s_Version);
  usRelease.BuildFromNum(s_Release);
  *pusCatiaLevel = "V" + usVersion + "R" + usRelease;
}

// ---------------------------------------------------------------------------------------------
// Language, PDM system and customization
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::SetLanguageId(const CATUnicodeString& iusLanguageId) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetLanguageId", 0);
  s_usLanguageId = iusLanguageId;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetLanguageDisplay(const CATUnicodeString& iusLanguageDisplay) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetLanguageDisplay", 0);
  s_usLanguageDisplay = iusLanguageDisplay;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetLanguageDateFormat(const CATUnicodeString& iusDateFormat) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetLanguageDateFormat", 0);
  s_usDateFormat = iusDateFormat;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetPdmSystem(const CATUnicodeString& iusPdmSystem) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmSystem", 0);
  s_usPdmSystem = iusPdmSystem;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetPdmCustomization(const CATUnicodeString& iusPdmCustomization) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmCustomization", 0);
  s_usPdmCustomization = iusPdmCustomization;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetPdmDisplayName(const CATUnicodeString& iusPdmDisplayName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmDisplayName", 0);
  s_usPdmDisplayName = iusPdmDisplayName;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetLanguageId(CATUnicodeString* pusLanguageId) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetLanguageId", 0);
  QKT_ASSERT(pusLanguageId != NULL);
  *pusLanguageId = s_usLanguageId.IsNull() ? CATUnicodeString(kDefaultLanguageId) : s_usLanguageId;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetLanguageDisplay(CATUnicodeString* pusLanguageDisplay) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetLanguageDisplay", 0);
  QKT_ASSERT(pusLanguageDisplay != NULL);
  *pusLanguageDisplay = s_usLanguageDisplay.IsNull() ? s_usLanguageId : s_usLanguageDisplay;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetLanguageDateFormat(CATUnicodeString* pusDateFormat) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetLanguageDateFormat", 0);
  QKT_ASSERT(pusDateFormat != NULL);
  *pusDateFormat = s_usDateFormat.IsNull() ? CATUnicodeString(kDefaultDateFormat) : s_usDateFormat;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPdmSystem(CATUnicodeString* pusPdmSystem) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmSystem", 0);
  QKT_ASSERT(pusPdmSystem != NULL);
  *pusPdmSystem = s_usPdmSystem;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPdmCustomization(CATUnicodeString* pusPdmCustomization) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmCustomization", 0);
  QKT_ASSERT(pusPdmCustomization != NULL);
  *pusPdmCustomization = s_usPdmCustomization;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPdmDisplayName(CATUnicodeString* pusPdmDisplayName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmDisplayName", 0);
  QKT_ASSERT(pusPdmDisplayName != NULL);
  *pusPdmDisplayName = s_usPdmDisplayName.IsNull() ? s_usPdmCustomization : s_usPdmDisplayName;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Synchronize-context stack
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::PushSynchronizeContext(const CATUnicodeString& iusSynchronizeContext) {
  QKTDebugUtil debug("QKTGlobVarsUtil::PushSynchronizeContext", 0);
  s_SynchronizeContextStack.Append(iusSynchronizeContext);
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetSynchronizeContext(CATUnicodeString* pusSynchronizeContext) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetSynchronizeContext", 0);
  QKT_ASSERT(pusSynchronizeContext != NULL);
  if (s_SynchronizeContextStack.Size() == 0) s_SynchronizeContextStack.Append(kNoSynchronizeContext);
  *pusSynchronizeContext = s_SynchronizeContextStack[s_SynchronizeContextStack.Size()];
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::PopSynchronizeContext(CATUnicodeString* pusSynchronizeContext) {
  QKTDebugUtil debug("QKTGlobVarsUtil::PopSynchronizeContext", 0);
  QKT_ASSERT(pusSynchronizeContext != NULL);
  const int Size = s_SynchronizeContextStack.Size();
  QKT_ASSERT(Size > 0);
  *pusSynchronizeContext = s_SynchronizeContextStack[Size];
  s_SynchronizeContextStack.RemovePosition(Size);
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Client file transceiver, place of new relations, flags
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::SetClientFileTransceiverUse(const unsigned char& ibUseCft) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetClientFileTransceiverUse", 0);
  s_bUseCft = ibUseCft;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetClientFileTransceiverUse(unsigned char* pbUseCft) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetClientFileTransceiverUse", 0);
  QKT_ASSERT(pbUseCft != NULL);
  *pbUseCft = s_bUseCft;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetClientFileTransceiverMode(const CATUnicodeString& iusCftMode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetClientFileTransceiverMode", 0);
  s_usCftMode = iusCftMode;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetClientFileTransceiverMode(CATUnicodeString* pusCftMode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetClientFileTransceiverMode", 0);
  QKT_ASSERT(pusCftMode != NULL);
  *pusCftMode = s_usCftMode;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetAddNewNodeRelationsAt(const QKTPlaceToAdd& iPlaceToAdd) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetAddNewNodeRelationsAt", 0);
  s_AddNewNodeRelationsAt = iPlaceToAdd;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetAddNewNodeRelationsAt(QKTPlaceToAdd* pPlaceToAdd) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetAddNewNodeRelationsAt", 0);
  QKT_ASSERT(pPlaceToAdd != NULL);
  *pPlaceToAdd = s_AddNewNodeRelationsAt;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetWritePsnNodeStdProps(const unsigned char& ibWritePsnNodeStdProps) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetWritePsnNodeStdProps", 0);
  s_bWritePsnNodeStdProps = ibWritePsnNodeStdProps;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetWritePsnNodeStdProps(unsigned char* pbWritePsnNodeStdProps) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetWritePsnNodeStdProps", 0);
  QKT_ASSERT(pbWritePsnNodeStdProps != NULL);
  *pbWritePsnNodeStdProps = s_bWritePsnNodeStdProps;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetReOpenAfterUpdateFlag(const unsigned char& ibReOpenAfterUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetReOpenAfterUpdateFlag", 0);
  s_bReOpenAfterUpdate = ibReOpenAfterUpdate;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetReOpenAfterUpdateFlag(unsigned char* pbReOpenAfterUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetReOpenAfterUpdateFlag", 0);
  QKT_ASSERT(pbReOpenAfterUpdate != NULL);
  *pbReOpenAfterUpdate = s_bReOpenAfterUpdate;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetPerformPostUpdateActions(const unsigned char& ibPerformPostUpdateActions) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPerformPostUpdateActions", 0);
  s_bPerformPostUpdateActions = ibPerformPostUpdateActions;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPerformPostUpdateActions(unsigned char* pbPerformPostUpdateActions) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPerformPostUpdateActions", 0);
  QKT_ASSERT(pbPerformPostUpdateActions != NULL);
  *pbPerformPostUpdateActions = s_bPerformPostUpdateActions;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetDebugFlagStatus(unsigned char ibDebugStatus, int iDebugTraceLevel) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetDebugFlagStatus", 0);
  s_bDebugStatus = ibDebugStatus;
  s_DebugTraceLevel = iDebugTraceLevel;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetDebugFlagStatus(unsigned char* pbDebugStatus, int* pDebugTraceLevel) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetDebugFlagStatus", 0);
  QKT_ASSERT(pbDebugStatus != NULL);
  *pbDebugStatus = s_bDebugStatus;
  if (pDebugTraceLevel) *pDebugTraceLevel = s_DebugTraceLevel;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Options of "QKTOptions"
// ---------------------------------------------------------------------------------------------

// An option is read from the repository once: present as an int and read as exactly one value,
// it is 1 for any non-zero int and 0 for zero; in every other case (no repository, key absent,
// another read count) it is 1. The value and its read flag are then kept for the process.
HRESULT QKTGlobVarsUtil::ReadOption(const char* iKey, unsigned char* ioValue, unsigned char* ioRead,
                                    unsigned char* oOption) {
  if (!*ioRead) {
    unsigned char bOption = 1;
    CATSettingRepository* pRepository = CATSettingRepository::GetRepository(kOptionsRepository, 0, 1, NULL);
    if (pRepository && pRepository->IsPresent(iKey, "int") > 0) {
      int value = 0;
      if (pRepository->ReadSetting(iKey, &value, 1) == 1) bOption = value != 0 ? 1 : 0;
    }
    *ioValue = bOption;
    *ioRead = 1;
  }
  *oOption = *ioValue;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetShowRelations(const unsigned char& ibShowRelations) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetShowRelations", 0);
  s_bShowRelations = ibShowRelations;
  s_bShowRelationsInitialized = 1;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetShowCATDrawings(const unsigned char& ibShowCATDrawings) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetShowCATDrawings", 0);
  s_bShowCATDrawings = ibShowCATDrawings;
  s_bShowCATDrawingsInitialized = 1;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetHideShowEnabled(const unsigned char& ibEnabled) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetHideShowEnabled", 0);
  s_bHideShow = ibEnabled;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetActivateDeactivateEnabled(const unsigned char& ibEnabled) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetActivateDeactivateEnabled", 0);
  s_bActivateDeactivate = ibEnabled;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetShowRelations(unsigned char* pbShowRelations) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetShowRelations", 0);
  QKT_ASSERT(pbShowRelations != NULL);
  return ReadOption("UseShowRelations", &s_bShowRelations, &s_bShowRelationsInitialized, pbShowRelations);
}

HRESULT QKTGlobVarsUtil::GetShowCATDrawings(unsigned char* pbShowCATDrawings) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetShowCATDrawings", 0);
  QKT_ASSERT(pbShowCATDrawings != NULL);
  return ReadOption("UseShowCATDrawings", &s_bShowCATDrawings, &s_bShowCATDrawingsInitialized, pbShowCATDrawings);
}

HRESULT QKTGlobVarsUtil::GetHideShowEnabled(unsigned char* pbEnabled) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetHideShowEnabled", 0);
  QKT_ASSERT(pbEnabled != NULL);
  return ReadOption("UseHideShow", &s_bHideShow, &s_bHideShowInitialized, pbEnabled);
}

HRESULT QKTGlobVarsUtil::GetActivateDeactivateEnabled(unsigned char* pbEnabled) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetActivateDeactivateEnabled", 0);
  QKT_ASSERT(pbEnabled != NULL);
  return ReadOption("UseActivateDeactivate", &s_bActivateDeactivate, &s_bActivateDeactivateInitialized, pbEnabled);
}

// ---------------------------------------------------------------------------------------------
// Computed or read once
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState(unsigned char* pbConfigurableCatiaNodeBehaviorIsOn) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState", 0);
  QKT_ASSERT(pbConfigurableCatiaNodeBehaviorIsOn != NULL);
  if (!s_bConfigurableCatiaNodeBehaviorIsOnInitialized) {
    // No definitions, or no current schema yet (which the schema utility has reported): off.
    QKTCatiaNodeBehaviorDefinitions* pDefinitions = NULL;
    const HRESULT hr = QKTSchemaUtil::GetCatiaNodeBehaviorDefinitionsPtr(&pDefinitions);
    s_bConfigurableCatiaNodeBehaviorIsOn = SUCCEEDED(hr) ? 1 : 0;
    s_bConfigurableCatiaNodeBehaviorIsOnInitialized = 1;
  }
  *pbConfigurableCatiaNodeBehaviorIsOn = s_bConfigurableCatiaNodeBehaviorIsOn;
  QKT_RETURN_OK;
}

// A switch is read from the environment once: 1 when the value in upper case is exactly "ON".
void QKTGlobVarsUtil::ReadSwitch(const char* iName, unsigned char* ioValue, unsigned char* ioRead) {
  if (*ioRead) return;
  CATUnicodeString usValue;
  QKTEnvVarUtil::GetOptionalEnvVarValue(iName, &usValue);
  usValue.ToUpper();
  *ioValue = usValue == "ON" ? 1 : 0;
  *ioRead = 1;
}

HRESULT QKTGlobVarsUtil::GetUseRV8(unsigned char* pbUseRV8) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetUseRV8", 0);
  QKT_ASSERT(pbUseRV8 != NULL);
  ReadSwitch("QKT_USE_RV8", &s_bUseRV8, &s_bUseRV8Initialized);
  *pbUseRV8 = s_bUseRV8;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetReplaceWrongPrdAuto(unsigned char* pbReplaceWrongPrdAuto) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetReplaceWrongPrdAuto", 0);
  QKT_ASSERT(pbReplaceWrongPrdAuto != NULL);
  ReadSwitch("QKT_REPLACE_WRONG_PRD_AUTO", &s_bReplaceWrongPrdAuto, &s_bReplaceWrongPrdAutoInitialized);
  *pbReplaceWrongPrdAuto = s_bReplaceWrongPrdAuto;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::IncActionIndex() {
  QKTDebugUtil debug("QKTGlobVarsUtil::IncActionIndex", 0);
  ++s_CurrentActionIndex;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetCurrentActionIndex(int* pCurrentActionIndex) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetCurrentActionIndex", 0);
  QKT_ASSERT(pCurrentActionIndex != NULL);
  *pCurrentActionIndex = s_CurrentActionIndex;
  QKT_RETURN_OK;
}

int QKTGlobVarsUtil::GetNewAddTempPrefixNumber() {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetNewAddTempPrefixNumber", 0);
  return ++s_AddTempPrefixNumber;
}

// ---------------------------------------------------------------------------------------------
// State handed between operations
// ---------------------------------------------------------------------------------------------

void QKTGlobVarsUtil::SetPdmPartNodeKeys(const CATListValCATUnicodeString& iPdmKeyList) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmPartNodeKeys", 0);
  s_PdmPartNodeKeys = iPdmKeyList;
}

HRESULT QKTGlobVarsUtil::GetPdmPartNodeKeys(CATListValCATUnicodeString* pPdmKeyList) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmPartNodeKeys", 0);
  QKT_ASSERT(pPdmKeyList != NULL);
  *pPdmKeyList = s_PdmPartNodeKeys;
  QKT_RETURN_OK;
}

void QKTGlobVarsUtil::SetExpandSourceRepNode(const QKTIRepNode_var& ispIRepNode) {
  s_spIRepNodeOnExpandSource = ispIRepNode;
}

QKTIRepNode_var QKTGlobVarsUtil::GetExpandSourceRepNode() { return s_spIRepNodeOnExpandSource; }

HRESULT QKTGlobVarsUtil::SetPartNumberBeingLoaded(const CATUnicodeString& iusPartNumber) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPartNumberBeingLoaded", 0);
  s_usPartNumberBeingLoaded = iusPartNumber;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPartNumberBeingLoaded(CATUnicodeString* pusPartNumber) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPartNumberBeingLoaded", 0);
  QKT_ASSERT(pusPartNumber != NULL);
  *pusPartNumber = s_usPartNumberBeingLoaded;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(const QKTIPdmNode_var& ispIPdmNodeOnSourcePart,
                                                       const QKTIPdmNode_var& ispIPdmNodeOnSourceFile,
                                                       unsigned char ibDuplicateDelete) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate", 0);
  s_spIPdmNodeOnSourcePartForDuplicate = ispIPdmNodeOnSourcePart;
  s_spIPdmNodeOnSourceFileForDuplicate = ispIPdmNodeOnSourceFile;
  s_bDuplicateDelete = ibDuplicateDelete;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(const QKTIPdmNode_var& ispIPdmNodeOnTargetPart) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate", 0);
  s_spIPdmNodeOnTargetPartForDuplicate = ispIPdmNodeOnTargetPart;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPdmNodesForDuplicate(QKTIPdmNode_var* pspIPdmNodeOnSourcePart,
                                                 QKTIPdmNode_var* pspIPdmNodeOnSourceFile,
                                                 QKTIPdmNode_var* pspIPdmNodeOnTargetPart,
                                                 unsigned char* pbDuplicateDelete) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmNodesForDuplicate", 0);
  if (pspIPdmNodeOnSourcePart) *pspIPdmNodeOnSourcePart = s_spIPdmNodeOnSourcePartForDuplicate;
  if (pspIPdmNodeOnSourceFile) *pspIPdmNodeOnSourceFile = s_spIPdmNodeOnSourceFileForDuplicate;
  if (pspIPdmNodeOnTargetPart) *pspIPdmNodeOnTargetPart = s_spIPdmNodeOnTargetPartForDuplicate;
  if (pbDuplicateDelete) *pbDuplicateDelete = s_bDuplicateDelete;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetClipboardPdmNode(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetClipboardPdmNode", 0);
  s_spClipboardIPdmNode = ispIPdmNode;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetClipboardPdmNode(QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetClipboardPdmNode", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  *pspIPdmNode = s_spClipboardIPdmNode;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Update parameters
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::SetUpdateParameter(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetUpdateParameter", 0);
  QKT_ASSERT(usAttrName != "");
  QKTHashTableStringAttribute* pEntry = new QKTHashTableStringAttribute(usAttrName, iusAttrValue);
  // An entry of the same name is taken out and deleted; the new one takes its place.
  const HRESULT hr = QKTHashTableUtil::Insert(pEntry, &m_UpdateParameterStringHashTable, 1, 0);
  if (FAILED(hr)) delete pEntry;
  QKT_CHECK_HR(hr, "QKTHashTableUtil::Insert");
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::RemoveUpdateParameter(const CATUnicodeString& usAttrName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::RemoveUpdateParameter", 0);
  QKT_ASSERT(usAttrName != "");
  // A name that is not set is no failure (the table utility traces it).
  QKTHashTableUtil::Remove(usAttrName, &m_UpdateParameterStringHashTable, 1, 1);
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetUpdateParameter(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                                            const unsigned char& ibReport) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetUpdateParameter", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(pusAttrValue != NULL);
  QKTHashTableAttribute* pFound = NULL;
  const HRESULT hr = QKTHashTableUtil::Find(usAttrName, &m_UpdateParameterStringHashTable, &pFound, 1);
  if (SUCCEEDED(hr) && pFound) {
    *pusAttrValue = static_cast<QKTHashTableStringAttribute*>(pFound)->GetValue();
    QKT_RETURN_OK;
  }
  if (ibReport) QKT_TRACE("QKTGlobVarsUtil::GetUpdateParameter -> usAttrName [" + usAttrName + "] is not set !");
  *pusAttrValue = CATUnicodeString();
  QKT_RETURN_FAIL;
}

unsigned char QKTGlobVarsUtil::UpdateParameterIsSet(const CATUnicodeString& usAttrName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::UpdateParameterIsSet", 0);
  if (usAttrName.IsNull()) return 0;
  QKTHashTableAttribute* pFound = NULL;
  const HRESULT hr = QKTHashTableUtil::Find(usAttrName, &m_UpdateParameterStringHashTable, &pFound, 1);
  return SUCCEEDED(hr) && pFound ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Process state
// ---------------------------------------------------------------------------------------------

void QKTGlobVarsUtil::ResetProcessState() {
  QKTDebugUtil debug("QKTGlobVarsUtil::ResetProcessState", 0);
  s_Version = s_Release = s_ServicePack = s_HotFix = 0;
  s_usBuildDate = CATUnicodeString();
  s_usLanguageId = CATUnicodeString();
  s_usLanguageDisplay = CATUnicodeString();
  s_usDateFormat = CATUnicodeString();
  s_usPdmSystem = CATUnicodeString();
  s_usPdmCustomization = CATUnicodeString();
  s_usPdmDisplayName = CATUnicodeString();
  s_SynchronizeContextStack.RemoveAll();
  s_bUseCft = 0;
  s_usCftMode = CATUnicodeString();
  s_AddNewNodeRelationsAt = QKT_ADD_AT_END;
  s_bShowRelations = s_bShowCATDrawings = s_bHideShow = s_bActivateDeactivate = 1;
  s_bShowRelationsInitialized = s_bShowCATDrawingsInitialized = 0;
  s_bHideShowInitialized = s_bActivateDeactivateInitialized = 0;
  s_bWritePsnNodeStdProps = 0;
  s_bDebugStatus = 0;
  s_DebugTraceLevel = 0;
  s_bReOpenAfterUpdate = 0;
  s_bConfigurableCatiaNodeBehaviorIsOn = s_bConfigurableCatiaNodeBehaviorIsOnInitialized = 0;
  s_CurrentActionIndex = 0;
  s_AddTempPrefixNumber = 0;
  s_PdmPartNodeKeys.RemoveAll();
  s_spIRepNodeOnExpandSource = QKTIRepNode_var();
  s_usPartNumberBeingLoaded = CATUnicodeString();
  DeleteEntries(m_UpdateParameterStringHashTable);
  s_spIPdmNodeOnSourcePartForDuplicate = QKTIPdmNode_var();
  s_spIPdmNodeOnSourceFileForDuplicate = QKTIPdmNode_var();
  s_bDuplicateDelete = 0;
  s_spIPdmNodeOnTargetPartForDuplicate = QKTIPdmNode_var();
  s_bPerformPostUpdateActions = 0;
  s_bUseRV8 = s_bUseRV8Initialized = 0;
  s_bReplaceWrongPrdAuto = s_bReplaceWrongPrdAutoInitialized = 0;
  s_spClipboardIPdmNode = QKTIPdmNode_var();
  ReleasePersistentXmlDocuments();
}
