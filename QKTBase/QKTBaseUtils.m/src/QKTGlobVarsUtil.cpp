// Process-wide state of the add-in (see QKTGlobVarsUtil.h).
#include "QKTGlobVarsUtil.h"
#include "QKTPdmSessionUtil.h"

#include "CATSettingRepository.h"
#include "QKTEnvVarUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtilState.h"
#include "QKTHashTableStringAttribute.h"
#include "QKTHashTableUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIRepNode.h"
#include "QKTProcessStateRegistration.h"
#include "QKTSchemaUtil.h"

// Keeps one record of process-wide values: host level, language, PDM choice, options, counters and
// the nodes or keys that one operation leaves for a later one. Setters write into the record
// behind State() and getters copy out of it, so a getter sees what was stored last, whichever
// caller stored it. Some getters put a fallback in place of an unset text; others fetch their
// answer on first request from the settings repository, the environment or the schema and keep it
// beside a flag. ResetProcessState replaces the whole record and then resets the state held
// elsewhere.
const int iLENGTHOFBUTTONTEXT = 10;

namespace {

// The settings repository of the add-in's options.
const char* const kOptionsRepository = "QKTOptions";
// What an empty synchronize-context stack reports.
const char* const kNoSynchronizeContext = "none";
// Applied when the value is read, not when it is stored: the record itself stays empty until a
// setter runs, and GetLanguageDisplay, which reads the record directly, does not see this default.
const char* const kDefaultLanguageId = "EN";
const char* const kDefaultDateFormat = "QKT_Standard";

}  // namespace

// Hands out a reference to the same object on each call. ResetProcessState assigns a new value to
// that object, so the reference stays good across a reset, but a pointer to something a member
// owned, such as the table of update parameters, does not.
QKTGlobVarsUtil::ProcessState& QKTGlobVarsUtil::State() {
  // Made on first use, so that start-up code of the library that runs before this file's
  // statics are made finds it too.
  static ProcessState s_state;
  return s_state;
}

// ---------------------------------------------------------------------------------------------
// Host level
// ---------------------------------------------------------------------------------------------

void QKTGlobVarsUtil::SetCatiaInformation(int iVersion, int iRelease, int iServicePack, int iHotFix,
                                          const CATUnicodeString& iusBuildDate) {
  // The five values are stored one by one without a check; the two forms of GetCatiaInformation
  // report them as they were given here.
  State().s_Version = iVersion;
  State().s_Release = iRelease;
  State().s_ServicePack = iServicePack;
  State().s_HotFix = iHotFix;
  State().s_usBuildDate = iusBuildDate;
}

// Each out-parameter may be NULL and is then skipped, so a caller can ask for the release alone.
void QKTGlobVarsUtil::GetCatiaInformation(int* pVersion, int* pRelease, int* pServicePack, int* pHotFix,
                                          CATUnicodeString* pusBuildDate) {
  if (pVersion) *pVersion = State().s_Version;
  if (pRelease) *pRelease = State().s_Release;
  if (pServicePack) *pServicePack = State().s_ServicePack;
  if (pHotFix) *pHotFix = State().s_HotFix;
  if (pusBuildDate) *pusBuildDate = State().s_usBuildDate;
}

// Builds the short level text from version and release only: 5 and 30 give "V5R30". Service pack,
// hot fix and build date do not appear in it, so two hosts that differ only in these give the same
// text. A NULL argument is a silent no-op.
void QKTGlobVarsUtil::GetCatiaInformation(CATUnicodeString* pusCatiaLevel) {
  if (!pusCatiaLevel) return;
  CATUnicodeString usVersion, usRelease;
  usVersion.BuildFromNum(State().s_Version);
  usRelease.BuildFromNum(State().s_Release);
  *pusCatiaLevel = "V" + usVersion + "R" + usRelease;
}

// ---------------------------------------------------------------------------------------------
// Language, PDM system and customization
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::SetLanguageId(const CATUnicodeString& iusLanguageId) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetLanguageId", 0);
  State().s_usLanguageId = iusLanguageId;
  QKT_RETURN_OK;
}

// Storing an empty text brings the fallback back, since GetLanguageDisplay looks at whether the
// stored text is empty and not at whether this setter ever ran.
HRESULT QKTGlobVarsUtil::SetLanguageDisplay(const CATUnicodeString& iusLanguageDisplay) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetLanguageDisplay", 0);
  State().s_usLanguageDisplay = iusLanguageDisplay;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetLanguageDateFormat(const CATUnicodeString& iusDateFormat) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetLanguageDateFormat", 0);
  State().s_usDateFormat = iusDateFormat;
  QKT_RETURN_OK;
}

// The system is one half of the key under which GetConfigurableCatiaNodeBehaviorState keeps its
// answer, so a different value here makes that method ask the schema again on its next call.
HRESULT QKTGlobVarsUtil::SetPdmSystem(const CATUnicodeString& iusPdmSystem) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmSystem", 0);
  State().s_usPdmSystem = iusPdmSystem;
  QKT_RETURN_OK;
}

// Besides being the other half of the key for the node behavior answer, this text serves as the
// display name for as long as no display name is set.
HRESULT QKTGlobVarsUtil::SetPdmCustomization(const CATUnicodeString& iusPdmCustomization) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmCustomization", 0);
  State().s_usPdmCustomization = iusPdmCustomization;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetPdmDisplayName(const CATUnicodeString& iusPdmDisplayName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmDisplayName", 0);
  State().s_usPdmDisplayName = iusPdmDisplayName;
  QKT_RETURN_OK;
}

// Reports "EN" while no language is stored, without writing it into the record.
HRESULT QKTGlobVarsUtil::GetLanguageId(CATUnicodeString* pusLanguageId) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetLanguageId", 0);
  QKT_ASSERT(pusLanguageId != NULL);
  *pusLanguageId = State().s_usLanguageId.IsNull() ? CATUnicodeString(kDefaultLanguageId) : State().s_usLanguageId;
  QKT_RETURN_OK;
}

// Falls back to the stored language id and not to the result of GetLanguageId: with the id "DE"
// and no display text it gives "DE", but with neither stored it gives an empty text, not "EN".
HRESULT QKTGlobVarsUtil::GetLanguageDisplay(CATUnicodeString* pusLanguageDisplay) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetLanguageDisplay", 0);
  QKT_ASSERT(pusLanguageDisplay != NULL);
  *pusLanguageDisplay = State().s_usLanguageDisplay.IsNull() ? State().s_usLanguageId : State().s_usLanguageDisplay;
  QKT_RETURN_OK;
}

// An empty stored format is replaced by the default on each read, so a format set later takes
// effect at once.
HRESULT QKTGlobVarsUtil::GetLanguageDateFormat(CATUnicodeString* pusDateFormat) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetLanguageDateFormat", 0);
  QKT_ASSERT(pusDateFormat != NULL);
  *pusDateFormat = State().s_usDateFormat.IsNull() ? CATUnicodeString(kDefaultDateFormat) : State().s_usDateFormat;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPdmSystem(CATUnicodeString* pusPdmSystem) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmSystem", 0);
  QKT_ASSERT(pusPdmSystem != NULL);
  *pusPdmSystem = State().s_usPdmSystem;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPdmCustomization(CATUnicodeString* pusPdmCustomization) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmCustomization", 0);
  QKT_ASSERT(pusPdmCustomization != NULL);
  *pusPdmCustomization = State().s_usPdmCustomization;
  QKT_RETURN_OK;
}

// The fallback is the customization name as it is stored now; it follows a later
// SetPdmCustomization until a display name of its own is set. With neither stored the result is
// empty.
HRESULT QKTGlobVarsUtil::GetPdmDisplayName(CATUnicodeString* pusPdmDisplayName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmDisplayName", 0);
  QKT_ASSERT(pusPdmDisplayName != NULL);
  *pusPdmDisplayName = State().s_usPdmDisplayName.IsNull() ? State().s_usPdmCustomization : State().s_usPdmDisplayName;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Synchronize-context stack
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::PushSynchronizeContext(const CATUnicodeString& iusSynchronizeContext) {
  QKTDebugUtil debug("QKTGlobVarsUtil::PushSynchronizeContext", 0);
  // Contexts nest: the newest is appended at the end, where GetSynchronizeContext and
  // PopSynchronizeContext look for it. The same text may be pushed twice and then needs two pops.
  State().s_SynchronizeContextStack.Append(iusSynchronizeContext);
  QKT_RETURN_OK;
}

// Reports the newest context and leaves it on the stack.
HRESULT QKTGlobVarsUtil::GetSynchronizeContext(CATUnicodeString* pusSynchronizeContext) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetSynchronizeContext", 0);
  QKT_ASSERT(pusSynchronizeContext != NULL);
  // Reading an empty stack changes it: the marker "none" is appended and stays as the bottom
  // entry. A pop that follows takes the marker off and reports "none", where a pop on the
  // untouched stack would have met the assertion on its size.
  if (State().s_SynchronizeContextStack.Size() == 0) State().s_SynchronizeContextStack.Append(kNoSynchronizeContext);
  *pusSynchronizeContext = State().s_SynchronizeContextStack[State().s_SynchronizeContextStack.Size()];
  QKT_RETURN_OK;
}

// Takes the newest context off and reports it. After pushes of "A" and "B" the size is 2, entry 2
// gives "B", and "A" is the current context again.
HRESULT QKTGlobVarsUtil::PopSynchronizeContext(CATUnicodeString* pusSynchronizeContext) {
  QKTDebugUtil debug("QKTGlobVarsUtil::PopSynchronizeContext", 0);
  QKT_ASSERT(pusSynchronizeContext != NULL);
  const int Size = State().s_SynchronizeContextStack.Size();
  // A pop needs a push, or a read that placed the marker, before it. Positions in this list count
  // from 1, so the size is also the position of the last entry and 0 is no position at all.
  QKT_ASSERT(Size > 0);
  *pusSynchronizeContext = State().s_SynchronizeContextStack[Size];
  // Removed only after the text has been assigned to the caller's string, since the entry is gone
  // from here on.
  State().s_SynchronizeContextStack.RemovePosition(Size);
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Client file transceiver, place of new relations, flags
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::SetClientFileTransceiverUse(const unsigned char& ibUseCft) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetClientFileTransceiverUse", 0);
  // The byte is kept as given and not reduced to 0 or 1, so a caller that stores 2 reads 2 back;
  // readers should test for non-zero and not compare with 1.
  State().s_bUseCft = ibUseCft;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetClientFileTransceiverUse(unsigned char* pbUseCft) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetClientFileTransceiverUse", 0);
  QKT_ASSERT(pbUseCft != NULL);
  *pbUseCft = State().s_bUseCft;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetClientFileTransceiverMode(const CATUnicodeString& iusCftMode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetClientFileTransceiverMode", 0);
  State().s_usCftMode = iusCftMode;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetClientFileTransceiverMode(CATUnicodeString* pusCftMode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetClientFileTransceiverMode", 0);
  QKT_ASSERT(pusCftMode != NULL);
  *pusCftMode = State().s_usCftMode;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetAddNewNodeRelationsAt(const QKTPlaceToAdd& iPlaceToAdd) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetAddNewNodeRelationsAt", 0);
  State().s_AddNewNodeRelationsAt = iPlaceToAdd;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetAddNewNodeRelationsAt(QKTPlaceToAdd* pPlaceToAdd) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetAddNewNodeRelationsAt", 0);
  QKT_ASSERT(pPlaceToAdd != NULL);
  *pPlaceToAdd = State().s_AddNewNodeRelationsAt;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetWritePsnNodeStdProps(const unsigned char& ibWritePsnNodeStdProps) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetWritePsnNodeStdProps", 0);
  State().s_bWritePsnNodeStdProps = ibWritePsnNodeStdProps;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetWritePsnNodeStdProps(unsigned char* pbWritePsnNodeStdProps) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetWritePsnNodeStdProps", 0);
  QKT_ASSERT(pbWritePsnNodeStdProps != NULL);
  *pbWritePsnNodeStdProps = State().s_bWritePsnNodeStdProps;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetReOpenAfterUpdateFlag(const unsigned char& ibReOpenAfterUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetReOpenAfterUpdateFlag", 0);
  State().s_bReOpenAfterUpdate = ibReOpenAfterUpdate;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetReOpenAfterUpdateFlag(unsigned char* pbReOpenAfterUpdate) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetReOpenAfterUpdateFlag", 0);
  QKT_ASSERT(pbReOpenAfterUpdate != NULL);
  *pbReOpenAfterUpdate = State().s_bReOpenAfterUpdate;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetPerformPostUpdateActions(const unsigned char& ibPerformPostUpdateActions) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPerformPostUpdateActions", 0);
  State().s_bPerformPostUpdateActions = ibPerformPostUpdateActions;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPerformPostUpdateActions(unsigned char* pbPerformPostUpdateActions) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPerformPostUpdateActions", 0);
  QKT_ASSERT(pbPerformPostUpdateActions != NULL);
  *pbPerformPostUpdateActions = State().s_bPerformPostUpdateActions;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetDebugFlagStatus(unsigned char ibDebugStatus, int iDebugTraceLevel) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetDebugFlagStatus", 0);
  State().s_bDebugStatus = ibDebugStatus;
  State().s_DebugTraceLevel = iDebugTraceLevel;
  QKT_RETURN_OK;
}

// The status is required but the trace level is optional: NULL for the second argument leaves the
// level out.
HRESULT QKTGlobVarsUtil::GetDebugFlagStatus(unsigned char* pbDebugStatus, int* pDebugTraceLevel) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetDebugFlagStatus", 0);
  QKT_ASSERT(pbDebugStatus != NULL);
  *pbDebugStatus = State().s_bDebugStatus;
  if (pDebugTraceLevel) *pDebugTraceLevel = State().s_DebugTraceLevel;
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
  // The value and the flag must belong to the same option, since the flag alone decides whether
  // the value can be used. Once it is set the repository is not asked again, so a change made
  // there later is not seen through this record.
  if (!*ioRead) {
    unsigned char bOption = 1;
    // The option starts as 1 and only a complete read can change it, so a missing repository or
    // key leaves the feature on. That default is then kept like a value that was read.
    CATSettingRepository* pRepository = CATSettingRepository::GetRepository(kOptionsRepository, 0, 1, NULL);
    if (pRepository && pRepository->IsPresent(iKey, "int") > 0) {
      int value = 0;
      // The count must be 1 because one int was asked for. A stored 5 becomes 1 and a stored 0
      // stays 0; with another count the content of value is ignored.
      if (pRepository->ReadSetting(iKey, &value, 1) == 1) bOption = value != 0 ? 1 : 0;
    }
    *ioValue = bOption;
    *ioRead = 1;
  }
  *oOption = *ioValue;
  QKT_RETURN_OK;
}

// Setting the value also marks it as read, so GetShowRelations reports the caller's choice and
// ReadOption no longer goes to the repository for it. Without the flag the first read would
// replace the choice with the repository's value.
HRESULT QKTGlobVarsUtil::SetShowRelations(const unsigned char& ibShowRelations) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetShowRelations", 0);
  State().s_bShowRelations = ibShowRelations;
  State().s_bShowRelationsInitialized = 1;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetShowCATDrawings(const unsigned char& ibShowCATDrawings) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetShowCATDrawings", 0);
  State().s_bShowCATDrawings = ibShowCATDrawings;
  // Marks the value as settled, as for the relations: a choice made before the first read must not
  // be overwritten by that read.
  State().s_bShowCATDrawingsInitialized = 1;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetHideShowEnabled(const unsigned char& ibEnabled) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetHideShowEnabled", 0);
  State().s_bHideShow = ibEnabled;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::SetActivateDeactivateEnabled(const unsigned char& ibEnabled) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetActivateDeactivateEnabled", 0);
  State().s_bActivateDeactivate = ibEnabled;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetShowRelations(unsigned char* pbShowRelations) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetShowRelations", 0);
  QKT_ASSERT(pbShowRelations != NULL);
  // The key, the value and its flag have to name the same option; a mixed-up pair would mark one
  // option as read while filling another.
  return ReadOption("UseShowRelations", &State().s_bShowRelations, &State().s_bShowRelationsInitialized, pbShowRelations);
}

HRESULT QKTGlobVarsUtil::GetShowCATDrawings(unsigned char* pbShowCATDrawings) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetShowCATDrawings", 0);
  QKT_ASSERT(pbShowCATDrawings != NULL);
  return ReadOption("UseShowCATDrawings", &State().s_bShowCATDrawings, &State().s_bShowCATDrawingsInitialized, pbShowCATDrawings);
}

HRESULT QKTGlobVarsUtil::GetHideShowEnabled(unsigned char* pbEnabled) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetHideShowEnabled", 0);
  QKT_ASSERT(pbEnabled != NULL);
  return ReadOption("UseHideShow", &State().s_bHideShow, &State().s_bHideShowInitialized, pbEnabled);
}

HRESULT QKTGlobVarsUtil::GetActivateDeactivateEnabled(unsigned char* pbEnabled) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetActivateDeactivateEnabled", 0);
  QKT_ASSERT(pbEnabled != NULL);
  return ReadOption("UseActivateDeactivate", &State().s_bActivateDeactivate, &State().s_bActivateDeactivateInitialized, pbEnabled);
}

// ---------------------------------------------------------------------------------------------
// Computed or read once
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState(unsigned char* pbConfigurableCatiaNodeBehaviorIsOn) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetConfigurableCatiaNodeBehaviorState", 0);
  QKT_ASSERT(pbConfigurableCatiaNodeBehaviorIsOn != NULL);
  // The answer belongs to the schema of the PDM system and customization chosen for the login: a
  // later login to another customization decides anew, a login to the same one keeps it.
  const CATUnicodeString usSchema = State().s_usPdmSystem + "\n" + State().s_usPdmCustomization;
  // Asked anew on the first call or when system or customization has changed. The line break keeps
  // the two names apart in the key: "AB" with "C" and "A" with "BC" would otherwise both read
  // "ABC" and share one answer.
  if (!State().s_bConfigurableCatiaNodeBehaviorIsOnInitialized ||
      State().s_usConfigurableCatiaNodeBehaviorSchema != usSchema) {
    // No definitions, or no current schema yet (which the schema utility has reported): off.
    QKTCatiaNodeBehaviorDefinitions* pDefinitions = NULL;
    // Only the result code counts here: success means that the schema has definitions. The pointer
    // itself is not used or kept.
    const HRESULT hr = QKTSchemaUtil::GetCatiaNodeBehaviorDefinitionsPtr(&pDefinitions);
    State().s_bConfigurableCatiaNodeBehaviorIsOn = SUCCEEDED(hr) ? 1 : 0;
    State().s_bConfigurableCatiaNodeBehaviorIsOnInitialized = 1;
    // The key is stored along with the answer, for a failure as much as for a success. An "off"
    // therefore also holds until system or customization changes.
    State().s_usConfigurableCatiaNodeBehaviorSchema = usSchema;
  }
  *pbConfigurableCatiaNodeBehaviorIsOn = State().s_bConfigurableCatiaNodeBehaviorIsOn;
  QKT_RETURN_OK;
}

// A switch is read from the environment once: 1 when the value in upper case is exactly "ON".
void QKTGlobVarsUtil::ReadSwitch(const char* iName, unsigned char* ioValue, unsigned char* ioRead) {
  // The first reading wins for as long as this record lives; a variable changed in the environment
  // afterwards has no effect on the switch.
  if (*ioRead) return;
  CATUnicodeString usValue;
  // Fails only without its out-parameter, which is given; an unset variable reads as empty.
  (void)QKTEnvVarUtil::GetOptionalEnvVarValue(iName, &usValue);
  // Makes the test independent of case: "on" and "On" both become "ON" and switch it on, while
  // "1", "TRUE" or an empty value leave it off.
  usValue.ToUpper();
  *ioValue = usValue == "ON" ? 1 : 0;
  *ioRead = 1;
}

HRESULT QKTGlobVarsUtil::GetUseRV8(unsigned char* pbUseRV8) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetUseRV8", 0);
  QKT_ASSERT(pbUseRV8 != NULL);
  // After this call the stored value is settled, whether the variable was set or not, so it can be
  // copied without a further test.
  ReadSwitch("QKT_USE_RV8", &State().s_bUseRV8, &State().s_bUseRV8Initialized);
  *pbUseRV8 = State().s_bUseRV8;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetReplaceWrongPrdAuto(unsigned char* pbReplaceWrongPrdAuto) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetReplaceWrongPrdAuto", 0);
  QKT_ASSERT(pbReplaceWrongPrdAuto != NULL);
  ReadSwitch("QKT_REPLACE_WRONG_PRD_AUTO", &State().s_bReplaceWrongPrdAuto, &State().s_bReplaceWrongPrdAutoInitialized);
  *pbReplaceWrongPrdAuto = State().s_bReplaceWrongPrdAuto;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::IncActionIndex() {
  QKTDebugUtil debug("QKTGlobVarsUtil::IncActionIndex", 0);
  // The index only moves forward in this method; values read before and after it with
  // GetCurrentActionIndex differ by one for each call made between them.
  ++State().s_CurrentActionIndex;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetCurrentActionIndex(int* pCurrentActionIndex) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetCurrentActionIndex", 0);
  QKT_ASSERT(pCurrentActionIndex != NULL);
  *pCurrentActionIndex = State().s_CurrentActionIndex;
  QKT_RETURN_OK;
}

// Counts up first and returns the new value, so each call yields a number one higher than the call
// before, until ResetProcessState replaces the record. The number counts as used even if the
// caller drops it.
int QKTGlobVarsUtil::GetNewAddTempPrefixNumber() {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetNewAddTempPrefixNumber", 0);
  return ++State().s_AddTempPrefixNumber;
}

// ---------------------------------------------------------------------------------------------
// State handed between operations
// ---------------------------------------------------------------------------------------------

void QKTGlobVarsUtil::SetPdmPartNodeKeys(const CATListValCATUnicodeString& iPdmKeyList) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPdmPartNodeKeys", 0);
  // Replaces the earlier list as a whole; keys of a former operation are not merged with the new
  // ones.
  State().s_PdmPartNodeKeys = iPdmKeyList;
}

// Reading does not empty the list, so a second caller gets the same keys until the next
// SetPdmPartNodeKeys.
HRESULT QKTGlobVarsUtil::GetPdmPartNodeKeys(CATListValCATUnicodeString* pPdmKeyList) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmPartNodeKeys", 0);
  QKT_ASSERT(pPdmKeyList != NULL);
  *pPdmKeyList = State().s_PdmPartNodeKeys;
  QKT_RETURN_OK;
}

// The handle holds a reference to the node, which therefore stays alive until another handle is
// stored or the record is reset. Storing an empty handle lets it go.
void QKTGlobVarsUtil::SetExpandSourceRepNode(const QKTIRepNode_var& ispIRepNode) {
  State().s_spIRepNodeOnExpandSource = ispIRepNode;
}

QKTIRepNode_var QKTGlobVarsUtil::GetExpandSourceRepNode() { return State().s_spIRepNodeOnExpandSource; }

// The text stays after the load has ended unless a caller stores another; an empty text stands for
// no part.
HRESULT QKTGlobVarsUtil::SetPartNumberBeingLoaded(const CATUnicodeString& iusPartNumber) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetPartNumberBeingLoaded", 0);
  State().s_usPartNumberBeingLoaded = iusPartNumber;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetPartNumberBeingLoaded(CATUnicodeString* pusPartNumber) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPartNumberBeingLoaded", 0);
  QKT_ASSERT(pusPartNumber != NULL);
  *pusPartNumber = State().s_usPartNumberBeingLoaded;
  QKT_RETURN_OK;
}

// Stores the source half of a duplicate: part, file and the delete flag change together. The
// target is not touched, so a target left from an earlier duplicate stays until
// SetTargetPartPdmNodeForDuplicate replaces it.
HRESULT QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate(const QKTIPdmNode_var& ispIPdmNodeOnSourcePart,
                                                       const QKTIPdmNode_var& ispIPdmNodeOnSourceFile,
                                                       unsigned char ibDuplicateDelete) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetSourcePdmNodesForDuplicate", 0);
  State().s_spIPdmNodeOnSourcePartForDuplicate = ispIPdmNodeOnSourcePart;
  State().s_spIPdmNodeOnSourceFileForDuplicate = ispIPdmNodeOnSourceFile;
  State().s_bDuplicateDelete = ibDuplicateDelete;
  QKT_RETURN_OK;
}

// Completes what SetSourcePdmNodesForDuplicate began; it is a call of its own, so the target can
// be stored at a later moment than the source.
HRESULT QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate(const QKTIPdmNode_var& ispIPdmNodeOnTargetPart) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetTargetPartPdmNodeForDuplicate", 0);
  State().s_spIPdmNodeOnTargetPartForDuplicate = ispIPdmNodeOnTargetPart;
  QKT_RETURN_OK;
}

// Gives back whichever parts the caller asks for; a NULL argument is skipped. It succeeds even
// when nothing has been stored, so a caller must test the handles themselves before using them.
// Nothing is cleared by the read.
HRESULT QKTGlobVarsUtil::GetPdmNodesForDuplicate(QKTIPdmNode_var* pspIPdmNodeOnSourcePart,
                                                 QKTIPdmNode_var* pspIPdmNodeOnSourceFile,
                                                 QKTIPdmNode_var* pspIPdmNodeOnTargetPart,
                                                 unsigned char* pbDuplicateDelete) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetPdmNodesForDuplicate", 0);
  if (pspIPdmNodeOnSourcePart) *pspIPdmNodeOnSourcePart = State().s_spIPdmNodeOnSourcePartForDuplicate;
  if (pspIPdmNodeOnSourceFile) *pspIPdmNodeOnSourceFile = State().s_spIPdmNodeOnSourceFileForDuplicate;
  if (pspIPdmNodeOnTargetPart) *pspIPdmNodeOnTargetPart = State().s_spIPdmNodeOnTargetPartForDuplicate;
  if (pbDuplicateDelete) *pbDuplicateDelete = State().s_bDuplicateDelete;
  QKT_RETURN_OK;
}

void QKTGlobVarsUtil::SetDrawingRelationsPending(const CATUnicodeString& iusDrawingKey, bool ibPending) {
  // Drawings are told apart by this key alone, so the same drawing must be given with the same
  // spelling here and in DrawingRelationsPending.
  const std::string key = iusDrawingKey.StdString();
  // This is a mark and not a counter: after two calls with true, a single call with false clears
  // the drawing. Clearing one that was not marked does nothing.
  if (ibPending)
    State().s_DrawingsWithRelationsPending.insert(key);
  else
    State().s_DrawingsWithRelationsPending.erase(key);
}

// A drawing that was never marked is reported as not pending.
bool QKTGlobVarsUtil::DrawingRelationsPending(const CATUnicodeString& iusDrawingKey) {
  return State().s_DrawingsWithRelationsPending.count(iusDrawingKey.StdString()) > 0;
}

// Replaces the node held before and keeps a reference to the new one until the next call or a
// reset. An empty handle clears the clipboard entry.
HRESULT QKTGlobVarsUtil::SetClipboardPdmNode(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetClipboardPdmNode", 0);
  State().s_spClipboardIPdmNode = ispIPdmNode;
  QKT_RETURN_OK;
}

HRESULT QKTGlobVarsUtil::GetClipboardPdmNode(QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetClipboardPdmNode", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  *pspIPdmNode = State().s_spClipboardIPdmNode;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// Update parameters
// ---------------------------------------------------------------------------------------------

HRESULT QKTGlobVarsUtil::SetUpdateParameter(const CATUnicodeString& usAttrName, const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTGlobVarsUtil::SetUpdateParameter", 0);
  // The name is the key of the table and must not be empty; the value may be, and such an entry
  // still counts as set.
  QKT_ASSERT(usAttrName != "");
  // An entry of the same name is taken out and deleted; the new one takes its place.
  const HRESULT hr = QKTHashTableUtil::Insert(std::make_unique<QKTHashTableStringAttribute>(usAttrName, iusAttrValue),
                                              State().m_UpdateParameterStringHashTable.get(), 1, 0);
  QKT_CHECK_HR(hr, "QKTHashTableUtil::Insert");
  QKT_RETURN_OK;
}

// Succeeds whether or not the name was set, so callers can clean up without asking
// UpdateParameterIsSet first.
HRESULT QKTGlobVarsUtil::RemoveUpdateParameter(const CATUnicodeString& usAttrName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::RemoveUpdateParameter", 0);
  QKT_ASSERT(usAttrName != "");
  // A name that is not set is no failure (the table utility traces it).
  (void)QKTHashTableUtil::Remove(usAttrName, State().m_UpdateParameterStringHashTable.get(), 1, 1);
  QKT_RETURN_OK;
}

// Tells a missing parameter from an empty one by its result: an entry holding an empty text
// succeeds, a missing one fails, and both leave the caller's string empty. ibReport decides only
// whether a miss is traced, not what is returned.
HRESULT QKTGlobVarsUtil::GetUpdateParameter(const CATUnicodeString& usAttrName, CATUnicodeString* pusAttrValue,
                                            const unsigned char& ibReport) {
  QKTDebugUtil debug("QKTGlobVarsUtil::GetUpdateParameter", 0);
  QKT_ASSERT(usAttrName != "");
  QKT_ASSERT(pusAttrValue != NULL);
  QKTHashTableAttribute* pFound = NULL;
  const HRESULT hr = QKTHashTableUtil::Find(usAttrName, State().m_UpdateParameterStringHashTable.get(), &pFound, 1);
  // Both tests are needed before the cast, which is unchecked and relies on the table holding
  // string attributes only; SetUpdateParameter inserts nothing else. Another kind of entry in this
  // table would break it.
  if (SUCCEEDED(hr) && pFound) {
    *pusAttrValue = static_cast<QKTHashTableStringAttribute*>(pFound)->GetValue();
    QKT_RETURN_OK;
  }
  if (ibReport) QKT_TRACE("QKTGlobVarsUtil::GetUpdateParameter -> usAttrName [" + usAttrName + "] is not set !");
  *pusAttrValue = CATUnicodeString();
  QKT_RETURN_FAIL;
}

// Tells whether an entry exists without looking at its value, so a parameter set to an empty text
// gives 1.
unsigned char QKTGlobVarsUtil::UpdateParameterIsSet(const CATUnicodeString& usAttrName) {
  QKTDebugUtil debug("QKTGlobVarsUtil::UpdateParameterIsSet", 0);
  // An empty name is answered with 0 here, whereas the other methods for update parameters assert
  // a name.
  if (usAttrName.IsNull()) return 0;
  QKTHashTableAttribute* pFound = NULL;
  const HRESULT hr = QKTHashTableUtil::Find(usAttrName, State().m_UpdateParameterStringHashTable.get(), &pFound, 1);
  return SUCCEEDED(hr) && pFound ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Process state
// ---------------------------------------------------------------------------------------------

void QKTGlobVarsUtil::ResetProcessState() {
  {
    QKTDebugUtil debug("QKTGlobVarsUtil::ResetProcessState", 0);
    // The update parameters are deleted with the old table, the handles and the record
    // documents released unwritten.
    State() = ProcessState();
    // Assigning the new record reaches only what lies in State(). The PDM session and the
    // registered process state are reset by calls of their own, after the record is already fresh.
    QKTPdmSessionUtil::ResetSessionState();
    QKTProcessStateRegistration::ResetAll();
  }
  // The trace state last, once the scope above has closed: no scope is open across it.
  QKTDebugUtil::ResetForTest();
}
