// The inside of the stateful PDM service (PdmStatefulService.h), shared by the files that hold
// its rules, each found by its name:
//   PdmStatefulService.cpp  the whole request: the session check, the answer, undo and save
//   PdmLogins.cpp           logins, and the throttle of failed ones (PdmLoginThrottle.h)
//   PdmSessions.cpp         sessions, the session information and the settings users keep
//   PdmDates.cpp            languages, and dates read and written in each session's form
//   PdmNumbers.cpp          keys, item numbers and file names, and their uniqueness
//   PdmLocks.cpp            check-out and check-in, and what another user's lock refuses
//   PdmLifecycle.cpp        promote and revise
//   PdmStore.cpp            the file store: uploads, downloads, versions, files left unnamed
//   PdmItems.cpp            creates, updates and deletes of items and relations, file data
//   PdmStructure.cpp        the bill of material: instances, their names, placements, quantities
//   PdmTransactions.cpp     the synchronization transactions
//   PdmQueries.cpp          what the service answers about items: queries, expands, PDM trees
//   PdmValues.cpp           name-value pairs, attribute lists and list values of requests
// Only the service's own files include it.
#ifndef PdmStatefulImpl_h
#define PdmStatefulImpl_h

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "PdmLoginThrottle.h"
#include "PdmServer.h"
#include "PdmStatefulService.h"
#include "PdmXml.h"

namespace pdmserver {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace stateful {

// Hex text of a text's bytes (lower case).
std::string HexOf(const std::string& iText);
// The value of the first pair of the name; null when there is none.
const std::string* Find(const PdmPairs& iPairs, const std::string& iName);
// Sets the value of the first pair of the name, or adds one at the end.
inline void Set(PdmPairs& ioPairs, const std::string& iName, const std::string& iValue) { PdmSetPair(ioPairs, iName, iValue); }
// The "a" children of an element by name (the last of equal names wins).
PdmPairs AttributesOf(const xmlNode* iElement);
// The value of one "a" child of an element; none when it has no such child.
std::optional<std::string> AttributeOf(const xmlNode* iElement, const std::string& iName);
// The "a" elements anywhere below an element, by name.
void AllAttributes(const xmlNode* iElement, PdmPairs& oPairs);
// "a|b|c" split at its bars.
std::vector<std::string> SplitBar(const std::string& iText);
// A list value of "QktInfo": {a}{b}{c}; a text without braces is a list of one.
std::vector<std::string> SplitList(const std::string& iText);
// The items of a list as a request names instances in it (see PdmValues.cpp).
std::vector<std::string> RequestList(const std::string& iText);
std::string JoinList(const std::vector<std::string>& iParts);
// The time of a new file version, later than the one handed out before (PdmStore.cpp).
std::string NextVersionTime(long long& ioLast);
// Writes a file through a temporary file and a rename; oWhy (when given) says why it failed.
bool WriteSafely(const std::string& iPath, const std::string& iText, std::string* oWhy = nullptr);
// Syncs a folder, so that the names a rename or a create put into it are on the disk.
bool SyncFolder(const std::string& iFolder);
// The files of the store (DIR/files) that the saved state (DIR/state.xml) does not name, moved
// into the store's incoming folder, which a start empties: what a run killed between a file's
// rename into the store and the state's save left there. Nothing moves when the state cannot be
// read.
void MoveOutUnnamed(const std::string& iStateFile, const std::string& iStore);

}  // namespace stateful

struct PdmStatefulService::Impl {
  PdmStatefulOptions options;
  PdmDataset data;
  std::vector<PdmUser> users;  // never changed after Create: logins read them without the lock
  mutable std::mutex mutex;

  // Logins hash their passwords outside the lock above; the throttle decides which tries are
  // checked at all.
  PdmLoginThrottle loginThrottle;
  // The addresses each user logged in from, the one used least lately first, at most
  // kKnownAddressesPerUser; under their own lock, which a login takes without waiting for the
  // other requests. With a state folder they are kept there, which the next run over the folder
  // reads: a user's own workstation keeps its own checks of the throttle whatever others send.
  // kLoginsFile holds the list as it was last written whole, in that order; each address noted
  // since (a new one, or a known one used again that was not the user's last) is a record
  // appended to kLoginsAdded, read after the list, so that the order survives any end of a run.
  // Once those records are as many as the list holds (and at least kMinLoginsAdded), at the
  // start and at the end of a run, the list is written whole again and the records go: an
  // address costs its record, however long the list.
  // Both files are written under loginsFileMutex only, never with knownMutex held.
  static constexpr size_t kKnownAddressesPerUser = 16;
  static constexpr const char* kLoginsFile = "logins.xml";
  static constexpr const char* kLoginsAdded = "logins.added";
  static constexpr size_t kMinLoginsAdded = 1024;
  std::mutex knownMutex;
  std::map<std::string, std::vector<std::string>> knownAddresses;
  size_t knownCount = 0;   // under knownMutex: the addresses of all users together
  size_t addedCount = 0;   // under knownMutex: the records appended since the list was written whole
  std::mutex loginsFileMutex;
  int loginsAdded = -1;    // under loginsFileMutex: kLoginsAdded, open for appending
  // The index of each user in users, by name.
  std::unordered_map<std::string, size_t> userIndex;

  struct Session {
    std::string user;
    Clock::time_point last;
    std::string language;  // the login's
  };
  std::map<std::string, Session> sessions;
  // The sessions by their last use, the idlest first, all of them and each user's: a request
  // ends those that expired, and a login counts the user's and finds the user's idlest, without
  // walking all of them.
  using SessionsByUse = std::set<std::pair<Clock::time_point, std::string>>;
  SessionsByUse sessionsByUse;
  std::unordered_map<std::string, SessionsByUse> userSessions;
  // The session settings each user set (setQktSessionConfig), by user: they outlast the user's
  // sessions.
  std::map<std::string, PdmPairs> settings;

  // What a synchronization is of: a user's product of a part number, with the drawings the
  // request names (by file name). A drawing takes its model's part number: its synchronization
  // is one of its own beside the model's.
  struct SyncSubject {
    std::string user, partNumber;
    std::set<std::string> drawings;
    bool operator<(const SyncSubject& iOther) const {
      return std::tie(user, partNumber, drawings) < std::tie(iOther.user, iOther.partNumber, iOther.drawings);
    }
    // How a message names the synchronization of it.
    std::string Name() const;
  };

  // One synchronization transaction of a subject.
  struct Transaction {
    std::map<std::string, std::string> created;  // "part:PN", "file:PN", "rel:PN" -> key
    std::vector<PdmItem> items;                  // created, not yet in the state
    std::vector<PdmRelation> relations;
    std::map<std::string, PdmPairs> dialogAnswers;  // part number -> values
    std::string waitingFor;                         // part number whose dialog is asked
    // The numbers the PDM gave new parts (a dialog's item number) and the number the request
    // named each part with before: the client takes the PDM's number at once, so a later round
    // names the part, its file and its place in the structure by the new one.
    std::map<std::string, std::string> renamed;
    PdmItem* Pending(const std::string& iKey) {
      for (PdmItem& item : items)
        if (item.key == iKey) return &item;
      return nullptr;
    }
  };
  std::map<SyncSubject, Transaction> transactions;
  // The last synchronization of a subject that took effect: what it changed (keys), for the
  // answer to a cancel that comes after it.
  std::map<SyncSubject, std::string> carriedOut;

  std::string store;     // file store: uploaded versions
  std::string incoming;  // uploads as they arrive
  bool ownStore = false;
  long long serial = 0;      // relation keys, file names
  long long lastStamp = 0;   // the last file version's time, in milliseconds

  // The request in hand.
  struct Call {
    const PdmReceivedRequest* request = nullptr;
    std::string user, function;
    xmlNode* fn = nullptr;  // the "function" element
    std::string body;       // inside the answer's "function" element
    std::string returnText;
    bool hasReturn = false;
    std::vector<std::pair<std::string, std::string>> messages;  // type, text
    std::vector<PdmAttachment> attachments;
    std::string fault;
    bool changed = false;
    // The date form of the request's session: dates are read from it and answered in it; the
    // state keeps the stored form.
    std::string dateForm = kPdmStoredDateForm;
    std::vector<std::string> kept;     // files the request moved into the store
    std::vector<std::string> dropped;  // files it took out of the state
    void Message(const char* iType, const std::string& iText) { messages.emplace_back(iType, iText); }
    bool Refuse(const std::string& iText) {
      messages.emplace_back("ERROR", iText);
      return false;
    }
  };

  const PdmNames& N() const { return data.rules.names; }
  PdmState& S() { return data.state; }

  // ---- PdmSessions.cpp
  // The class of CATIA drawings and the relation from a CATIA document to a drawing of it, as
  // the session information tells the client.
  std::string DrawingClass() const { return SessionValue("CATDrawingType"); }
  std::string DrawingRelation() const { return SessionValue("CatiaDocToDrwRelType"); }
  std::string SessionValue(const std::string& iName) const;
  bool IsDrawing(const PdmItem& iItem) const;
  void OpenSession(const std::string& iId, Session iSession);
  void TouchSession(std::map<std::string, Session>::iterator iSession);
  void EndSession(std::map<std::string, Session>::iterator iSession);
  void ExpireSessions();
  std::string NewSessionId();
  std::string SessionObjectOf(const std::string& iUser) const;
  std::string SettingsRefused(const PdmPairs& iValues) const;
  bool SessionInformation(Call& c);

  // ---- PdmDates.cpp
  // The languages the PDM has.
  std::vector<std::string> Languages() const;
  std::string DateFormOf(const std::string& iLanguage) const;
  // Dates of the values as the session writes them (in iForm), to the stored form; false with
  // the reason for one that is no date of that form.
  bool ReadDates(PdmPairs& ioValues, const std::string& iForm, std::string& oWhy) const;
  // A value of the attribute as a session of the date form reads it.
  std::string ShownValue(const std::string& iName, const std::string& iValue, const std::string& iForm) const;
  // An "a" element of the attribute's value as a session of the date form reads it.
  void AttributeOut(PdmXmlOut& out, const std::string& iName, const std::string& iValue, const std::string& iForm) const;

  // ---- PdmLogins.cpp
  PdmRule Login(const PdmReceivedRequest& iRequest);  // takes the lock itself
  void NoteAddress(const std::string& iUser, const std::string& iAddress);  // takes knownMutex
  bool ReadKnownAddresses(std::string& oError);  // at Create
  // Reads one file of the addresses (the list or the records added to it) into knownAddresses.
  bool ReadLogins(const std::string& iPath, const std::string& iText, std::string& oError);
  // Writes the list whole and drops the records added; under loginsFileMutex.
  bool CompactLogins(std::string* oWhy = nullptr);

  // ---- PdmNumbers.cpp
  bool Taken(const std::string& iKey) const;
  std::string NewItemKey(const std::string& iClass);
  std::string FirstRevision(const std::string& iKey) const;
  const PdmItem* HolderOf(const std::string& iClass, const std::string& iAttr, const std::string& iValue,
                          const std::string& iSelf = std::string()) const;
  std::string Clash(const PdmItem& iItem, const std::string& iSelf = std::string(),
                    const std::vector<PdmItem>* iBeside = nullptr) const;
  std::string ClashOfNew(const std::string& iClass, const PdmPairs& iValues,
                         const std::vector<PdmItem>* iBeside = nullptr) const;
  std::string NewRelationKey();
  PdmItem NewItem(const std::string& iClass, const PdmPairs& iValues, const std::string& iUser);
  bool NextItemNumber(Call& c, const std::string& iMethodClass);

  // ---- PdmQueries.cpp
  class ClassLists;
  struct TreeRelation;
  // The levels of the PDM trees of one request, each read when first walked.
  using TreeLevels = std::unordered_map<const xmlNode*, std::vector<TreeRelation>>;
  bool Related(const std::string& iClass, const std::string& iLeft, const std::string& iRight);
  // An item as the user reads it, its dates in the form given.
  void WriteItem(PdmXmlOut& out, const PdmItem& iItem, const std::string& iUser, const std::string& iDateForm) const;
  void WriteRelation(PdmXmlOut& out, const PdmRelation& iRelation, const std::string& iDateForm,
                     const PdmPairs& iExtraInfo = {}) const;
  static void InfoList(PdmXmlOut& out, const PdmPairs& iInfo);
  std::string KeyOf(const xmlNode* iObject) const;
  bool Items(Call& c, std::vector<const PdmItem*>& oItems);
  void Item(Call& c, const std::string& iKey);
  bool Query(Call& c);
  void Expand(Call& c, const std::string& iRoot, const std::string& iRelation, bool iAllLevels, bool iUsedIn);
  bool ExpandFunction(Call& c);
  static std::vector<TreeRelation>& LevelOf(const xmlNode* iTreeLevel, TreeLevels& ioLevels);
  void WalkTree(Call& c, const std::string& iKey, const xmlNode* iTreeLevel, std::unordered_set<std::string>& ioSeen,
                TreeLevels& ioLevels, int iDepth);
  bool CustomExpand(Call& c);
  bool FilteredModels(Call& c);
  bool Execute(Call& c);
  bool MetaData(Call& c);
  bool Objects(Call& c);
  bool DynamicInvoke(Call& c);

  // ---- PdmLocks.cpp
  bool NotLockedByOther(Call& c, const PdmItem& iItem);
  bool Holder(Call& c, const PdmItem& iItem);
  std::vector<const PdmItem*> FilesOf(const PdmItem& iPart) const;
  bool CheckOut(Call& c);
  bool CheckIn(Call& c);

  // ---- PdmLifecycle.cpp
  std::string NextState(const PdmItem& iItem) const;
  bool Promote(Call& c);
  static std::string NextRevision(const std::string& iRevision);
  PdmItem NextRevisionOf(const PdmItem& iOld, const std::string& iUser);
  bool Revise(Call& c);

  // ---- PdmStore.cpp
  std::string NewStorePath(const std::string& iKey, std::error_code& oError);
  bool PlaceInStore(const std::string& iTarget, const std::function<bool(const std::string&)>& iMake);
  static bool RenameIntoStore(const std::string& iFrom, const std::string& iTarget);
  std::string CopyIntoStore(Call& c, const std::string& iPath, const std::string& iKey);
  std::set<std::string> PendingFiles() const;
  void RemoveUnnamedFiles(std::set<std::string> ioPaths);
  // At a request's start: the files it may leave unnamed so far; at its end, those of them
  // and of what the request (when there is one) noted that nothing names any longer leave the
  // store.
  std::set<std::string> WatchStore() const;
  void TidyStore(std::set<std::string> iWatched, const Call* iCall = nullptr);
  static void DropFile(Call& c, const std::string& iPath);
  static void DropFilesOf(Call& c, const PdmItem& iItem);
  bool DeleteNewestFile(Call& c);
  bool Download(Call& c);
  std::string Keep(Call& c, const PdmReceivedRequest::Data& iData, const std::string& iKey);
  static bool WantsNewVersion(const xmlNode* iObject);
  bool Upload(Call& c);

  // ---- PdmItems.cpp
  bool CreateItem(Call& c);
  bool UpdateItem(Call& c);
  bool CreateRelation(Call& c);
  bool Delete(Call& c);
  bool UpdateFileData(Call& c);

  // ---- PdmStructure.cpp
  static bool PlacementUpdate(const PdmRelation& iRelation, xmlNode* iElement, PdmPairs& oInfo, std::string& oWhy);
  std::set<std::string> InstanceNamesBelow(const std::string& iPart, const std::set<std::string>& iLeaving) const;
  static std::string FreeName(const std::string& iWanted, const std::string& iPartNumber, std::set<std::string>& ioUsed,
                              std::map<std::string, long long>& ioNext);
  static bool PerInstance(const std::string& iValue);
  static bool IsIndex(const std::string& iText);
  static bool HoldsSeveral(const PdmRelation& iRelation);
  static void CountInstances(PdmRelation& ioRelation);
  static bool InstanceListsFit(const PdmPairs& iValues, size_t iInstances, std::string& oWhy);
  static bool RemoveInstances(PdmRelation& ioRelation, const std::vector<std::string>& iNames,
                              const std::vector<std::string>& iIndices, std::set<std::string>& ioFreed, std::string& oWhy);
  static bool AddInstances(PdmRelation& ioRelation, const PdmPairs& iNew, const std::vector<std::string>& iNames,
                           std::string& oWhy);
  bool SynchronizeSubParts(Call& c);

  // ---- PdmTransactions.cpp
  void SyncRecordOut(PdmXmlOut& out, const char* iTag, const std::string& iStatus, const std::string& iClass,
                     const std::string& iKey);
  bool SynchronizePart(Call& c);
  // The steps of a round, in their order; a step that returns false ends the round with the
  // status it set (a failure, or a dialog the user is asked for).
  struct SyncRound;
  void CancelSynchronization(SyncRound& sync);
  bool ReadSyncEntries(SyncRound& sync, xmlNode* iMain);
  bool TakeDialogAnswers(SyncRound& sync);
  bool CheckSyncRecords(SyncRound& sync);
  bool MakeSyncItems(SyncRound& sync);
  bool MakeSyncDrawings(SyncRound& sync);
  void AnswerSyncRecords(SyncRound& sync);
  bool CheckSyncCommit(SyncRound& sync);
  void CommitSynchronization(SyncRound& sync);
  bool FinishSynchronization(SyncRound& sync, const std::string& iStatus);
  bool FailSynchronization(SyncRound& sync, const std::string& iWhy);

  // ---- PdmStatefulService.cpp: the whole request
  static bool MayChange(const std::string& f);
  bool Dispatch(Call& c);
  PdmRule Answer(const PdmReceivedRequest& iRequest);
  // Under the lock; without it (iLocked false) only the answer to a request of no open session.
  PdmRule AnswerRequest(const PdmReceivedRequest& iRequest, Call& c, bool iLocked = true);
  bool Save(std::string* oWhy = nullptr);
};

}  // namespace pdmserver

#endif
