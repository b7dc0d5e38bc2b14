#include "QKTLoadManager.h"

#include "QKTLoadManagerNames.h"
#include "QKTLoadManagerLinks.h"
#include "QKTNodeBlockPool.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <iterator>
#include <unordered_set>
#include <vector>

#include "CATError.h"
#include "CATIProduct.h"
#include "CATLib.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTILinkToQkt.h"
#include "QKTInfoUtil.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessStateRegistration.h"
#include "QKTStringUtil.h"

// The texts first, then the index: the index goes first when the library unloads.
const CATUnicodeString usTRUE("true");
const CATUnicodeString usFALSE("false");
const CATUnicodeString usMAIN_CATIA_FILE_IS_MARKED("QktMainCatiaFileIsMarked");
const CATUnicodeString usIS_MAIN_CATIA_FILE("QktIsMainCatiaFile");
QKTLoadManager g_QKTLoadManager;

namespace {

void EmptyLoadManager() { g_QKTLoadManager.Init(); }
const QKTProcessStateRegistration s_LoadManagerRegistration(&EmptyLoadManager);

const char* const kLinkNames[] = {"PartNumberToPartLink", "PdmObjNameToFileLink", "PdmObjNameToPartLink",
                                  "PartNumberToFileLink"};
const char* const kUpdateNames[] = {"QKTLoadManager::UpdatePartNumberToPartLink",
                                    "QKTLoadManager::UpdatePdmObjNameToFileLink",
                                    "QKTLoadManager::UpdatePdmObjNameToPartLink",
                                    "QKTLoadManager::UpdatePartNumberToFileLink"};
const char* const kRemoveNames[] = {"QKTLoadManager::RemovePartNumberToPartLink",
                                    "QKTLoadManager::RemovePdmObjNameToFileLink",
                                    "QKTLoadManager::RemovePdmObjNameToPartLink",
                                    "QKTLoadManager::RemovePartNumberToFileLink"};
const char* const kMissingTexts[] = {" -> link for part number [", " -> link for PDM object name [",
                                     " -> link for PDM object name [", " -> link for part number ["};

const char* const kNonBomRefChildPartNumbers = "NonBomRefChildPartNumbers";
const char* const kChildInstanceInfos = "ChildInstanceInfos";
const char* const kChildInstanceNamesProcessed = "ChildInstanceNamesProcessed";
const char* const kProcessedAtLoad = "ProcessedAtLoad";
const char* const kIsDvzArchiveRoot = "IsDvzArchiveRoot";
const char* const kDvzArchiveFileName = "DvzArchiveFileName";

// List entries are joined with "|": "%" and "|" inside an entry are written as "%25" and "%7C".
std::string EncodeListEntry(const std::string& iEntry) {
  std::string out;
  out.reserve(iEntry.size());
  for (char c : iEntry) {
    if (c == '%')
      out += "%25";
    else if (c == '|')
      out += "%7C";
    else
      out += c;
  }
  return out;
}

std::string DecodeListEntry(const std::string& iEntry) {
  std::string out;
  out.reserve(iEntry.size());
  for (size_t i = 0; i < iEntry.size(); ++i) {
    if (iEntry[i] == '%' && i + 2 < iEntry.size()) {
      const std::string code = iEntry.substr(i + 1, 2);
      if (code == "25") {
        out += '%';
        i += 2;
        continue;
      }
      if (code == "7C" || code == "7c") {
        out += '|';
        i += 2;
        continue;
      }
    }
    out += iEntry[i];
  }
  return out;
}

// Deletes every entry of a table and empties it, without tracing: used when the index is torn
// down, possibly after the trace machinery of the library is gone.
void DeleteEntries(CATHashTabQKTHashTableAttribute& ioTable) {
  for (QKTHashTableAttribute* p = ioTable.Next(NULL); p;) {
    QKTHashTableAttribute* pNext = ioTable.Next(p);
    delete ioTable.Remove(p);
    p = pNext;
  }
  ioTable.RemoveAll();
}

}  // namespace

// The index's entry types have names of their own (not in the anonymous namespace): the
// index, a member of the manager's class, holds them.
class QKTLoadManagerKeyRefs;

// What the index keeps about one PDM key, found by one lookup of the key:
//   - everything that links to it: per kind (the four link kinds and the instance infos) the
//     links in the order they were added, all in one array tagged by kind. Each link knows its
//     position and kind: adding, removing and testing cost O(1) (amortised) and touch no text,
//     and a link leaving only writes its slot (among 10^5 links that slot is seldom in the
//     cache, and a store does not wait for it where a read would);
//   - its set in the "PDM key attributes" table (name/value pairs, the names numbered by the
//     index), and whether it has an entry in the "instance info to relation" table; each table
//     lists its sets or entries in the order they were made, which the record remembers;
//   - the lists of keys of roots being loaded that list it.
// The record goes when none of these is left.
//
// A removed link leaves a gap that is skipped when reading; gaps at the end go at once, and the
// array is closed up when the gaps outnumber the links three to one. Closing tells each moved
// link its new position, a write into every link: keeping gaps longer makes it rare (its work is
// a third of the removals before it), at the price of an array up to four times the links.
// (Aligned to 16 bytes: the index's table of records keeps their addresses in 44 bits.)
class alignas(16) QKTLoadManagerKeyRefs : public QKTPooled<QKTLoadManagerKeyRefs> {
 public:
  static const int kInstanceInfos = 4;
  static const int kNbKinds = 5;

  QKTLoadManagerKeyRefs(const CATUnicodeString& iKey, uint32_t iHash) : m_Key(iKey), m_Hash(iHash) {}
  QKTLoadManagerKeyRefs(const QKTLoadManagerKeyRefs&) = delete;
  QKTLoadManagerKeyRefs& operator=(const QKTLoadManagerKeyRefs&) = delete;
  // The links are not told: the index drops its back-references only together with the link
  // tables (or once they hold no link here).
  ~QKTLoadManagerKeyRefs() = default;

  // False when the link is here already.
  bool Add(int iKind, QKTLoadManagerLink* ipLink) {
    if (ipLink->m_pRefs == this) return false;
    if (ipLink->m_pRefs) ipLink->m_pRefs->Remove(ipLink);
    ipLink->m_pRefs = this;
    ipLink->m_Position = static_cast<uint32_t>(m_slots.size());
    ipLink->m_Kind = static_cast<unsigned char>(iKind);
    if (m_slots.empty()) m_slots.reserve(kFirstSlots);  // a key usually has a few links
    m_slots.push_back(Slot{ipLink, static_cast<unsigned char>(iKind)});
    ++m_live;
    ++m_liveOfKind[iKind];
    return true;
  }
  // False when the link is not here.
  bool Remove(QKTLoadManagerLink* ipLink) {
    if (ipLink->m_pRefs != this) return false;
    // Only written: the slot of a link among many is seldom in the cache, and a store does not
    // wait for it.
    --m_liveOfKind[ipLink->m_Kind];
    --m_live;
    m_slots[ipLink->m_Position].pLink = nullptr;
    ipLink->m_pRefs = nullptr;
    Tidy();
    return true;
  }
  // Takes every link of the kind out.
  void Clear(int iKind) {
    if (!m_liveOfKind[iKind]) return;
    for (Slot& s : m_slots) {
      if (!s.pLink || s.kind != iKind) continue;
      s.pLink->m_pRefs = nullptr;
      s.pLink = nullptr;
      --m_live;
    }
    m_liveOfKind[iKind] = 0;
    Tidy();
  }
  bool Empty() const { return m_live == 0; }
  bool Empty(int iKind) const { return m_liveOfKind[iKind] == 0; }
  // The link of the kind added last among those still there; null when the kind is empty.
  const QKTLoadManagerLink* Last(int iKind) const {
    for (size_t i = m_slots.size(); i > 0; --i)
      if (m_slots[i - 1].pLink && m_slots[i - 1].kind == iKind) return m_slots[i - 1].pLink;
    return nullptr;
  }
  std::vector<QKTLoadManagerLink*> Links(int iKind) const {
    std::vector<QKTLoadManagerLink*> out;
    out.reserve(m_liveOfKind[iKind]);
    for (const Slot& s : m_slots)
      if (s.pLink && s.kind == iKind) out.push_back(s.pLink);
    return out;
  }
  std::vector<CATUnicodeString> Values(int iKind) const {
    std::vector<CATUnicodeString> out;
    out.reserve(m_liveOfKind[iKind]);
    for (const Slot& s : m_slots)
      if (s.pLink && s.kind == iKind) out.push_back(s.pLink->GetKey());
    return out;
  }

  // Walking many keys (the keys of a root): the processor is asked for what removing the key's
  // links reads, in steps run ahead of the removals so that each finds its memory fetched:
  // step 0 the record, 1 its arrays, 2 its first links; iSlotOf(hash) the slot of its key's hash.
  static constexpr size_t kLinksFetched = 4;
  template <class F>
  void Prefetch(int iStep, F&& iSlotOf) const {
    if (iStep == 0) {
      for (size_t line = 0; line < sizeof(*this); line += 64)
        QKTPrefetch(reinterpret_cast<const char*>(this) + line);
    } else if (iStep == 1) {
      iSlotOf(m_Hash);
      if (!m_slots.empty()) QKTPrefetch(m_slots.data());
      if (!m_Pairs.empty()) QKTPrefetch(m_Pairs.data());
    } else {
      for (size_t i = 0; i < m_slots.size() && i < kLinksFetched; ++i)
        if (m_slots[i].pLink) QKTPrefetch(m_slots[i].pLink);
    }
  }
  // Calls iVisit(link) for the first links (as far as step 2 above fetches them).
  template <class F>
  void ForFirstLinks(F&& iVisit) const {
    for (size_t i = 0; i < m_slots.size() && i < kLinksFetched; ++i)
      if (m_slots[i].pLink) iVisit(m_slots[i].pLink);
  }

  // The key, for the index's table of keys.
  const CATUnicodeString& Key() const { return m_Key; }
  uint32_t Hash() const { return m_Hash; }
  bool HasText(const std::string& iText) const { return m_Key.StdString() == iText; }
  static void Delete(QKTLoadManagerKeyRefs* ipRefs) { delete ipRefs; }
  // Nothing is left to keep.
  bool Unused() const { return m_live == 0 && !m_HasSet && !m_HasInstanceList && m_RootList == kNotListed; }

  // ---- The key's set ----
  struct Pair {
    uint32_t name;  // the index's number of the name
    CATUnicodeString value;
  };
  // The value of the name in the set, or null.
  const CATUnicodeString* SetValueOf(uint32_t iName) const {
    for (const Pair& p : m_Pairs)
      if (p.name == iName) return &p.value;
    return nullptr;
  }
  // Sets the pair, which goes to the end of the set.
  void SetPair(uint32_t iName, const CATUnicodeString& iValue) {
    for (size_t i = 0; i < m_Pairs.size(); ++i) {
      if (m_Pairs[i].name != iName) continue;
      if (i + 1 == m_Pairs.size()) {
        m_Pairs[i].value = iValue;
        return;
      }
      m_Pairs.erase(m_Pairs.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    if (m_Pairs.empty()) m_Pairs.reserve(kFirstSlots);
    m_Pairs.push_back(Pair{iName, iValue});
  }
  void RemovePair(uint32_t iName) {
    for (size_t i = 0; i < m_Pairs.size(); ++i) {
      if (m_Pairs[i].name != iName) continue;
      m_Pairs.erase(m_Pairs.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
  bool m_HasSet = false;
  uint64_t m_SetOrder = 0;
  std::vector<Pair> m_Pairs;

  // ---- The key's entry in the "instance info to relation" table (its infos are the links of
  // kind kInstanceInfos) ----
  bool m_HasInstanceList = false;
  uint64_t m_InstanceListOrder = 0;
  // ---- The lists of keys linked while a root was loaded (the index's numbers) listing it ----
  static const uint32_t kNotListed = static_cast<uint32_t>(-1);
  bool ListedIn(uint32_t iList) const {
    return m_RootList == iList ||
           std::find(m_MoreRootLists.begin(), m_MoreRootLists.end(), iList) != m_MoreRootLists.end();
  }
  void ListIn(uint32_t iList) {
    if (m_RootList == kNotListed)
      m_RootList = iList;
    else
      m_MoreRootLists.push_back(iList);
  }
  void Unlist(uint32_t iList) {
    if (m_RootList == iList) {
      m_RootList = kNotListed;
      if (!m_MoreRootLists.empty()) {
        m_RootList = m_MoreRootLists.back();
        m_MoreRootLists.pop_back();
      }
      return;
    }
    auto it = std::find(m_MoreRootLists.begin(), m_MoreRootLists.end(), iList);
    if (it != m_MoreRootLists.end()) m_MoreRootLists.erase(it);
  }
  uint32_t m_RootList = kNotListed;  // the one list most keys are in
  std::vector<uint32_t> m_MoreRootLists;

 private:
  struct Slot {
    QKTLoadManagerLink* pLink;  // null for a gap
    unsigned char kind;
  };
  static constexpr size_t kGapsKept = 8;
  static constexpr size_t kGapsPerLink = 3;
  static constexpr size_t kFirstSlots = 2;

  void Tidy() {
    while (!m_slots.empty() && !m_slots.back().pLink) m_slots.pop_back();
    if (m_live == 0) {
      std::vector<Slot>().swap(m_slots);
      return;
    }
    if (m_slots.size() - m_live <= kGapsPerLink * m_live + kGapsKept) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
      if (!m_slots[i].pLink) continue;
      m_slots[kept] = m_slots[i];
      m_slots[kept].pLink->m_Position = static_cast<uint32_t>(kept);
      ++kept;
    }
    m_slots.resize(kept);
  }

  const CATUnicodeString m_Key;
  const uint32_t m_Hash;
  std::vector<Slot> m_slots;
  size_t m_live = 0;
  unsigned int m_liveOfKind[kNbKinds] = {0, 0, 0, 0, 0};
};

// A record of a file known by its full path: the hash of the file-name part, the PDM key and
// the path.
struct QKTLoadManagerFullPathInfo {
  unsigned int fileNameHash;
  CATUnicodeString pdmKey;
  CATUnicodeString fullPath;
};

struct QKTLoadManager::Index {
  // The instance infos collected for their parents' records while removals are open
  // (InstanceInfoRemovals), by parent part number, and how many removals are open.
  std::unordered_map<std::string, std::unordered_set<std::string>> collectedInfos;
  int openRemovals = 0;
  // The instance infos of the lines the PDM deleted on this session's request.
  std::unordered_set<std::string> deletedLines;
  // The record of every PDM key the index knows (their lookups are not counted in the
  // statistics of the keyed tables: they are no finds of the caller's).
  QKTLoadManagerTable<QKTLoadManagerKeyRefs> refs{false};
  // The four link kinds, then the instance infos (kInstanceLinks).
  QKTLoadManagerLinkTable links[kNbLinkKinds + 1];
  QKTIndexList<std::unique_ptr<QKTLoadManagerFullPathInfo>> fullPaths;
  // The keys linked while a root part number was being loaded, per root, each once, in the
  // order they were first linked; the lists in the order they were made, found by their root
  // (the one used last is tried first). A key's record stays while a list holds it.
  struct RootList {
    CATUnicodeString root;
    QKTIndexList<QKTLoadManagerKeyRefs*> keys;
  };
  QKTIndexList<RootList> rootLists;
  std::unordered_map<std::string, uint32_t> rootListNumbers;
  uint32_t lastRootList = 0;

  // The number of the root's list (made when missing with iMake), or kNotListed.
  uint32_t RootListNumber(const CATUnicodeString& iRoot, bool iMake) {
    if (lastRootList < rootLists.size() && rootLists[lastRootList].root == iRoot) return lastRootList;
    auto it = rootListNumbers.find(iRoot.StdString());
    if (it != rootListNumbers.end()) return lastRootList = it->second;
    if (!iMake) return QKTLoadManagerKeyRefs::kNotListed;
    rootLists.push_back(RootList{iRoot, {}});
    lastRootList = static_cast<uint32_t>(rootLists.size() - 1);
    rootListNumbers.emplace(iRoot.StdString(), lastRootList);
    return lastRootList;
  }

  // The names of the keys' sets: the link names first (their numbers are the link kinds), then
  // any other name set, in the order first met.
  std::vector<CATUnicodeString> names;
  static const uint32_t kNoName = static_cast<uint32_t>(-1);
  // Counts the sets and instance entries made, to list them in that order.
  uint64_t setsMade = 0;
  uint64_t instanceListsMade = 0;

  Index() {
    for (int k = 0; k < kNbLinkKinds; ++k) names.push_back(CATUnicodeString(kLinkNames[k]));
  }

  QKTLoadManagerKeyRefs* Find(const CATUnicodeString& iKey) { return refs.Find(iKey, false); }
  // The number of the name (kNoName for a name never set, unless iAdd).
  uint32_t NameNumber(const CATUnicodeString& iName, bool iAdd) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == iName) return static_cast<uint32_t>(i);
    if (!iAdd) return kNoName;
    names.push_back(iName);
    return static_cast<uint32_t>(names.size() - 1);
  }
  // The key's set, made when missing.
  void MakeSet(QKTLoadManagerKeyRefs& ioRefs) {
    if (ioRefs.m_HasSet) return;
    ioRefs.m_HasSet = true;
    ioRefs.m_SetOrder = ++setsMade;
  }
  // The records of the given kind in the order they were made (iSets: those with a set, else
  // those with an instance entry).
  std::vector<const QKTLoadManagerKeyRefs*> InOrder(bool iSets) const {
    std::vector<const QKTLoadManagerKeyRefs*> out;
    refs.ForEach([&](const QKTLoadManagerKeyRefs* p) {
      if (iSets ? p->m_HasSet : p->m_HasInstanceList) out.push_back(p);
    });
    std::sort(out.begin(), out.end(), [iSets](const QKTLoadManagerKeyRefs* a, const QKTLoadManagerKeyRefs* b) {
      return iSets ? a->m_SetOrder < b->m_SetOrder : a->m_InstanceListOrder < b->m_InstanceListOrder;
    });
    return out;
  }
  // The key's record, made when missing (the hash, when given, is the key's).
  QKTLoadManagerKeyRefs& Get(const CATUnicodeString& iKey) { return Get(iKey, QKTTextHash(iKey)); }
  QKTLoadManagerKeyRefs& Get(const CATUnicodeString& iKey, uint32_t hash) {
    QKTLoadManagerKeyRefs* pRefs = refs.Find(iKey, hash, false);
    if (!pRefs) {
      pRefs = new QKTLoadManagerKeyRefs(iKey, hash);
      refs.Add(pRefs);
    }
    return *pRefs;
  }
  void DropIfEmpty(const CATUnicodeString& iKey) {
    QKTLoadManagerKeyRefs* pRefs = Find(iKey);
    if (pRefs && pRefs->Unused()) refs.Remove(pRefs);
  }
  // Drops the record known to be the key's when nothing is left in it.
  void DropIfEmpty(const CATUnicodeString& iKey, QKTLoadManagerKeyRefs* ipRefs) {
    if (ipRefs->Unused()) refs.Remove(ipRefs);
  }
  // Walking a key's links (moved or removed one after the other): the processor is asked for the
  // link a few steps ahead, and for a removal for the table slot of a nearer one (read by then),
  // so that the waits for memory of several links overlap instead of adding up.
  static constexpr size_t kLinksAhead = 8;
  void PrefetchAhead(const std::vector<QKTLoadManagerLink*>& iLinks, size_t iAt, bool iSlotsToo) const {
    if (iAt + kLinksAhead < iLinks.size()) QKTPrefetch(iLinks[iAt + kLinksAhead]);
    if (iSlotsToo && iAt + kLinksAhead / 2 < iLinks.size()) {
      const QKTLoadManagerLink* pLink = iLinks[iAt + kLinksAhead / 2];
      links[pLink->m_Kind].Prefetch(pLink->Hash());
    }
  }
  // Runs the fetching steps of the records ahead of a walk over them (at iAt): the record 12
  // ahead, the arrays and key slot of the one 8 ahead, the links of the one 4 ahead and the
  // table slots of the links of the one 2 ahead.
  void PrefetchKeysAhead(const std::vector<QKTLoadManagerKeyRefs*>& iKeys, size_t iAt) const {
    const size_t n = iKeys.size();
    auto keySlot = [this](uint32_t iHash) { refs.Prefetch(iHash); };
    if (iAt + 12 < n) iKeys[iAt + 12]->Prefetch(0, keySlot);
    if (iAt + 8 < n) iKeys[iAt + 8]->Prefetch(1, keySlot);
    if (iAt + 4 < n) iKeys[iAt + 4]->Prefetch(2, keySlot);
    if (iAt + 2 < n)
      iKeys[iAt + 2]->ForFirstLinks([this](const QKTLoadManagerLink* p) { links[p->m_Kind].Prefetch(p->Hash()); });
  }
  // Deletes every link, key record and list of a root's keys.
  void ClearLinks() {
    for (QKTLoadManagerLinkTable& t : links) t.Clear();
    refs.Clear();
    rootLists.clear();
    rootListNumbers.clear();
    lastRootList = 0;
  }
};

#define QKT_LM_TABLE(T, E) T(&E::Hash, &E::Compare, 100)

QKTLoadManager::QKTLoadManager()
    : QKT_LM_TABLE(m_PersistentRefAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_PersistentInstAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_PersistentFileAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_TemporaryRefAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_TemporaryInstAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_TemporaryFileAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_CatiaAttrHashTable, QKTHashTableNvSetAttribute),
      m_pIndex(new Index()) {
  // The tables start empty: nothing to clear. The constructor runs while the library loads,
  // where no trace scope may be opened.
}

#undef QKT_LM_TABLE

QKTLoadManager::~QKTLoadManager() {
  CATHashTabQKTHashTableAttribute* tables[] = {
      &m_PersistentRefAttrHashTable, &m_PersistentInstAttrHashTable, &m_PersistentFileAttrHashTable,
      &m_TemporaryRefAttrHashTable,  &m_TemporaryInstAttrHashTable,  &m_TemporaryFileAttrHashTable,
      &m_CatiaAttrHashTable};
  for (CATHashTabQKTHashTableAttribute* t : tables) DeleteEntries(*t);
}

// ============================== Tables and lifecycle ==============================

void QKTLoadManager::Init() {
  QKTDebugUtil debug("QKTLoadManager::Init", 0);
  CATHashTabQKTHashTableAttribute* tables[] = {
      &m_PersistentRefAttrHashTable, &m_PersistentInstAttrHashTable, &m_PersistentFileAttrHashTable,
      &m_TemporaryRefAttrHashTable,  &m_TemporaryInstAttrHashTable,  &m_TemporaryFileAttrHashTable,
      &m_CatiaAttrHashTable};
  for (CATHashTabQKTHashTableAttribute* t : tables) (void)QKTHashTableUtil::RemoveAll(t, 1);  // fails only without a table
  m_pIndex->ClearLinks();
  m_pIndex->fullPaths.clear();
  m_pIndex->collectedInfos.clear();
}

HRESULT QKTLoadManager::CleanTemporaryHashtables() {
  QKTDebugUtil debug("QKTLoadManager::CleanTemporaryHashtables", 0);
  CATHashTabQKTHashTableAttribute* tables[] = {&m_TemporaryRefAttrHashTable, &m_TemporaryInstAttrHashTable,
                                               &m_TemporaryFileAttrHashTable};
  for (CATHashTabQKTHashTableAttribute* t : tables) QKT_CHECK_HR(QKTHashTableUtil::RemoveAll(t, 1), "QKTHashTableUtil::RemoveAll");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::CleanAllHashtables() {
  QKTDebugUtil debug("QKTLoadManager::CleanAllHashtables", 0);
  CATHashTabQKTHashTableAttribute* tables[] = {
      &m_PersistentRefAttrHashTable, &m_PersistentInstAttrHashTable, &m_PersistentFileAttrHashTable,
      &m_TemporaryRefAttrHashTable,  &m_TemporaryInstAttrHashTable,  &m_TemporaryFileAttrHashTable,
      &m_CatiaAttrHashTable};
  for (CATHashTabQKTHashTableAttribute* t : tables) QKT_CHECK_HR(QKTHashTableUtil::RemoveAll(t, 1), "QKTHashTableUtil::RemoveAll");
  // The links and their back-references go with the tables.
  m_pIndex->ClearLinks();
  m_pIndex->collectedInfos.clear();
  m_pIndex->deletedLines.clear();
  QKT_RETURN_OK;
}

// ============================== Links ==============================

QKTLoadManagerLinkTable& QKTLoadManager::LinkTable(int iTable) { return m_pIndex->links[iTable]; }

bool QKTLoadManager::LinkedKey(int iTable, const CATUnicodeString& iusText, CATUnicodeString* pusPdmKey) {
  const QKTLoadManagerLink* pLink = LinkTable(iTable).Find(iusText, false);
  if (pLink && pusPdmKey) *pusPdmKey = pLink->GetValue();
  return pLink != nullptr;
}

int QKTLoadManager::LinkCount(int iTable) { return LinkTable(iTable).Size(); }

namespace {

// The plain failure of a text without a link.
HRESULT NoLinkFailure() { QKT_RETURN_FAIL; }

}  // namespace

HRESULT QKTLoadManager::UpdatePartNumberToPartLink(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusPdmKey) {
  return UpdateLink(kPartNumberToPart, iusPartNumber, iusPdmKey);
}
HRESULT QKTLoadManager::UpdatePartNumberToFileLink(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusPdmKey) {
  return UpdateLink(kPartNumberToFile, iusPartNumber, iusPdmKey);
}
HRESULT QKTLoadManager::UpdatePdmObjNameToFileLink(const CATUnicodeString& iusPdmObjName, const CATUnicodeString& iusPdmKey) {
  return UpdateLink(kPdmObjNameToFile, iusPdmObjName, iusPdmKey);
}
HRESULT QKTLoadManager::UpdatePdmObjNameToPartLink(const CATUnicodeString& iusPdmObjName, const CATUnicodeString& iusPdmKey) {
  return UpdateLink(kPdmObjNameToPart, iusPdmObjName, iusPdmKey);
}
HRESULT QKTLoadManager::RemovePartNumberToPartLink(const CATUnicodeString& iusPartNumber, const unsigned char& ibTraceMissing) {
  return RemoveLink(kPartNumberToPart, iusPartNumber, ibTraceMissing);
}
HRESULT QKTLoadManager::RemovePartNumberToFileLink(const CATUnicodeString& iusPartNumber, const unsigned char& ibTraceMissing) {
  return RemoveLink(kPartNumberToFile, iusPartNumber, ibTraceMissing);
}
HRESULT QKTLoadManager::RemovePdmObjNameToFileLink(const CATUnicodeString& iusPdmObjName, const unsigned char& ibTraceMissing) {
  return RemoveLink(kPdmObjNameToFile, iusPdmObjName, ibTraceMissing);
}
HRESULT QKTLoadManager::RemovePdmObjNameToPartLink(const CATUnicodeString& iusPdmObjName, const unsigned char& ibTraceMissing) {
  return RemoveLink(kPdmObjNameToPart, iusPdmObjName, ibTraceMissing);
}

HRESULT QKTLoadManager::UpdateLink(LinkKind iKind, const CATUnicodeString& iusText, const CATUnicodeString& iusPdmKey) {
  QKTDebugUtil debug(kUpdateNames[iKind], 0);
  QKTLoadManagerLinkTable& table = LinkTable(iKind);
  // The text's slot and the key's are fetched together: in large tables each is a wait for
  // memory, and the two waits overlap.
  const uint32_t hash = QKTTextHash(iusText);
  const uint32_t keyHash = QKTTextHash(iusPdmKey);
  table.Prefetch(hash);
  m_pIndex->refs.Prefetch(keyHash);
  QKTLoadManagerLink* pLink = table.Find(iusText, hash, true);
  if (pLink) {
    // The text's current link loses its back-reference and takes the new key in place.
    QKT_CHECK_HR(DropBackReference(iKind, pLink), "QKTLoadManager::DropBackReference");
    pLink->SetValue(iusPdmKey);
  } else {
    CATError::CATCleanLastError();
    pLink = table.AddLink(iusText, hash, iusPdmKey);
  }
  QKT_CHECK_HR(AddBackReference(iKind, pLink, &iusText, &m_pIndex->Get(iusPdmKey, keyHash)),
               "QKTLoadManager::SetPdmKeyAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::AddBackReference(LinkKind iKind, QKTLoadManagerLink* ipLink, const CATUnicodeString* ipusText,
                                         QKTLoadManagerKeyRefs* iopRefs) {
  // The link among its key's links of this kind, and its text as the value shown under the link
  // name in the key's set.
  const CATUnicodeString& usPdmKey = ipLink->GetValue();
  QKTLoadManagerKeyRefs& refs = iopRefs ? *iopRefs : m_pIndex->Get(usPdmKey);
  refs.Add(iKind, ipLink);
  m_pIndex->MakeSet(refs);
  refs.SetPair(static_cast<uint32_t>(iKind), ipusText ? *ipusText : ipLink->GetKey());
  QKT_CHECK_HR(RecordKeyForPartNumberBeingLoaded(usPdmKey, &refs), "QKTGlobVarsUtil::GetPartNumberBeingLoaded");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::DropBackReference(LinkKind iKind, QKTLoadManagerLink* ipLink) {
  // A link whose key is empty is handled like any other: its back-reference is under "".
  QKTLoadManagerKeyRefs* pRefs = ipLink->m_pRefs;
  if (!pRefs) QKT_RETURN_OK;
  pRefs->Remove(ipLink);
  // The key's set shows the text linked last among those still linked.
  if (pRefs->m_HasSet) {
    const uint32_t name = static_cast<uint32_t>(iKind);
    const CATUnicodeString* pShown = pRefs->SetValueOf(name);
    if (pShown && ipLink->HasText(pShown->StdString())) {
      if (pRefs->Empty(iKind))
        pRefs->RemovePair(name);
      else
        pRefs->SetPair(name, pRefs->Last(iKind)->GetKey());
    }
  }
  CATError::CATCleanLastError();
  m_pIndex->DropIfEmpty(ipLink->GetValue(), pRefs);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemoveLink(LinkKind iKind, const CATUnicodeString& iusText, const unsigned char& ibTraceMissing) {
  QKTDebugUtil debug(kRemoveNames[iKind], 0);
  QKTLoadManagerLinkTable& table = LinkTable(iKind);
  QKTLoadManagerLink* pLink = table.Find(iusText);
  if (!pLink) {
    CATError::CATCleanLastError();
    if (ibTraceMissing)
      QKT_TRACE(CATUnicodeString(kRemoveNames[iKind]) + kMissingTexts[iKind] + iusText + "] not found, returning");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(DropBackReference(iKind, pLink), "QKTLoadManager::DropBackReference");
  table.Remove(pLink);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::UpdateInstanceInfoToRelLink(const CATUnicodeString& iusInstanceInfo,
                                                    const CATUnicodeString& iusPdmKey) {
  QKTDebugUtil debug("QKTLoadManager::UpdateInstanceInfoToRelLink", 0);
  QKT_TRACE("QKTLoadManager::UpdateInstanceInfoToRelLink -> usInstanceInfo:[" + iusInstanceInfo + "], usPdmKey:[" +
            iusPdmKey + "]");
  if (!m_pIndex->deletedLines.empty()) m_pIndex->deletedLines.erase(iusInstanceInfo.StdString());
  QKTLoadManagerLinkTable& table = LinkTable(kInstanceLinks);
  const uint32_t hash = QKTTextHash(iusInstanceInfo);
  const uint32_t keyHash = QKTTextHash(iusPdmKey);
  table.Prefetch(hash);
  m_pIndex->refs.Prefetch(keyHash);  // the key's slot, needed below
  QKTLoadManagerLink* pLink = table.Find(iusInstanceInfo, hash, true);
  if (pLink) return RelinkInstanceInfo(pLink, iusPdmKey, keyHash);
  CATError::CATCleanLastError();
  pLink = table.AddLink(iusInstanceInfo, hash, iusPdmKey);
  QKT_CHECK_HR(AddInstanceInfoToList(pLink, keyHash), "QKTLoadManager::AddPdmKeyValueToList");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RelinkInstanceInfo(QKTLoadManagerLink* ipLink, const CATUnicodeString& iusPdmKey,
                                           unsigned int iKeyHash) {
  // The info leaves the list of its current key and takes the new key in place. The new key's
  // record is looked up after leaving: leaving may drop the old key's record, which is the new
  // key's when the info is linked to the key it links to already.
  QKT_CHECK_HR(RemoveInstanceInfoFromList(ipLink), "QKTLoadManager::RemovePdmKeyValueFromList");
  ipLink->SetValue(iusPdmKey);
  QKT_CHECK_HR(AddInstanceInfoToList(ipLink, iKeyHash), "QKTLoadManager::AddPdmKeyValueToList");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::UnlinkInstanceInfo(QKTLoadManagerLink* ipLink) {
  QKT_CHECK_HR(RemoveInstanceInfoFromList(ipLink), "QKTLoadManager::RemovePdmKeyValueFromList");
  LinkTable(kInstanceLinks).Remove(ipLink);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemoveInstanceInfoToRelLink(const CATUnicodeString& iusInstanceInfo,
                                                    const unsigned char& ibTraceMissing) {
  QKTDebugUtil debug("QKTLoadManager::RemoveInstanceInfoToRelLink", 0);
  QKT_TRACE("QKTLoadManager::RemoveInstanceInfoToRelLink -> usInstanceInfo:[" + iusInstanceInfo + "]");
  QKTLoadManagerLink* pLink = LinkTable(kInstanceLinks).Find(iusInstanceInfo);
  if (!pLink) {
    if (ibTraceMissing)
      QKT_TRACE("QKTLoadManager::RemoveInstanceInfoToRelLink -> link for instance info [" + iusInstanceInfo +
                "] not found, returning");
    QKT_RETURN_OK;
  }
  return UnlinkInstanceInfo(pLink);
}

// The list of a relation key in the "instance info to relation" table holds no texts of its
// own: the key's back-references hold its instance info links in the order they joined, and
// the table keeps the order in which the keys got their first one.
HRESULT QKTLoadManager::AddInstanceInfoToList(QKTLoadManagerLink* ipLink, unsigned int iKeyHash) {
  QKTDebugUtil debug("QKTLoadManager::AddPdmKeyValueToList", 0);
  const CATUnicodeString& usKey = ipLink->GetValue();
  QKTLoadManagerKeyRefs& refs = m_pIndex->Get(usKey, iKeyHash);
  if (!refs.m_HasInstanceList) {
    QKT_TRACE("QKTLoadManager::AddPdmKeyValueToList -> no entry for key '" + usKey + "', making it.");
    refs.m_HasInstanceList = true;
    refs.m_InstanceListOrder = ++m_pIndex->instanceListsMade;
  }
  QKT_TRACE("QKTLoadManager::AddPdmKeyValueToList -> adding value '" + ipLink->GetKey() + "' to key '" + usKey + "'.");
  refs.Add(QKTLoadManagerKeyRefs::kInstanceInfos, ipLink);
  QKT_CHECK_HR(RecordKeyForPartNumberBeingLoaded(usKey, &refs), "QKTLoadManager::RecordKeyForPartNumberBeingLoaded");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemoveInstanceInfoFromList(QKTLoadManagerLink* ipLink) {
  QKTDebugUtil debug("QKTLoadManager::RemovePdmKeyValueFromList", 0);
  const CATUnicodeString& usKey = ipLink->GetValue();
  // The info's text is made only for the trace lines.
  QKTLoadManagerKeyRefs* pRefs = ipLink->m_pRefs ? ipLink->m_pRefs : m_pIndex->Find(usKey);
  if (!pRefs || !pRefs->m_HasInstanceList) {
    QKT_TRACE("QKTLoadManager::RemovePdmKeyValueFromList -> no entry found for key '" + usKey +
              "', can not remove value '" + ipLink->GetKey() + "' !");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTLoadManager::RemovePdmKeyValueFromList -> removing value '" + ipLink->GetKey() + "' from key '" +
            usKey + "'.");
  if (!pRefs->Remove(ipLink))
    QKT_TRACE("QKTHashTableStringListAttribute::RemoveValue -> value '" + ipLink->GetKey() + "' did not exist in list !");
  if (pRefs->Empty(QKTLoadManagerKeyRefs::kInstanceInfos)) {
    QKT_TRACE("QKTLoadManager::RemovePdmKeyValueFromList -> list is empty after removing value '" + ipLink->GetKey() +
              "' from key '" + usKey + "', removing entry for key.");
    pRefs->m_HasInstanceList = false;
  }
  m_pIndex->DropIfEmpty(usKey, pRefs);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetInstanceInfosOfKey(const CATUnicodeString& iusPdmKey, CATListValCATUnicodeString* pInfos) {
  QKT_ASSERT(pInfos != NULL);
  pInfos->RemoveAll();
  const QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmKey);
  if (!pRefs || !pRefs->m_HasInstanceList) QKT_RETURN_FAIL;
  for (const CATUnicodeString& usInfo : pRefs->Values(QKTLoadManagerKeyRefs::kInstanceInfos)) pInfos->Append(usInfo);
  QKT_RETURN_OK;
}

// ============================== Lines deleted in the PDM ==============================

void QKTLoadManager::NoteLinesDeletedInPdm(const CATUnicodeString& iusRelationKey) {
  QKTDebugUtil debug("QKTLoadManager::NoteLinesDeletedInPdm", 0);
  CATListValCATUnicodeString Infos;
  if (iusRelationKey.IsNull() || FAILED(GetInstanceInfosOfKey(iusRelationKey, &Infos))) {
    CATError::CATCleanLastError();  // no instance stands for the key: nothing to note
    return;
  }
  for (int i = 1; i <= Infos.Size(); ++i) {
    QKT_TRACE("QKTLoadManager::NoteLinesDeletedInPdm -> [" + Infos[i] + "] of [" + iusRelationKey + "]");
    m_pIndex->deletedLines.insert(Infos[i].StdString());
  }
}

bool QKTLoadManager::IsLineDeletedInPdm(const CATUnicodeString& iusInstanceInfo) const {
  return m_pIndex->deletedLines.count(iusInstanceInfo.StdString()) > 0;
}

void QKTLoadManager::ForgetLinesDeletedInPdm(const CATUnicodeString& iusParentPartNumber,
                                             const CATListValCATUnicodeString& iCurrentInfos) {
  std::unordered_set<std::string>& lines = m_pIndex->deletedLines;
  if (lines.empty()) return;
  std::unordered_set<std::string> current;
  for (int i = 1; i <= iCurrentInfos.Size(); ++i) current.insert(iCurrentInfos[i].StdString());
  const std::string prefix = iusParentPartNumber.StdString() + "/";
  for (auto it = lines.begin(); it != lines.end();)
    it = it->compare(0, prefix.size(), prefix) == 0 && !current.count(*it) ? lines.erase(it) : std::next(it);
}

// ============================== Keys of a load ==============================

HRESULT QKTLoadManager::RecordKeyForPartNumberBeingLoaded(const CATUnicodeString& iusPdmKey,
                                                          QKTLoadManagerKeyRefs* iopRefs) {
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPartNumberBeingLoaded(&usPartNumber), "QKTGlobVarsUtil::GetPartNumberBeingLoaded");
  if (usPartNumber.IsNull()) QKT_RETURN_OK;
  const uint32_t list = m_pIndex->RootListNumber(usPartNumber, true);
  // Listed once: the key's record knows the lists it is in.
  QKTLoadManagerKeyRefs& refs = iopRefs ? *iopRefs : m_pIndex->Get(iusPdmKey);
  if (refs.ListedIn(list)) QKT_RETURN_OK;
  m_pIndex->rootLists[list].keys.push_back(&refs);
  refs.ListIn(list);
  QKT_RETURN_OK;
}

bool QKTLoadManager::RootListKeys(const CATUnicodeString& iusRootPartNumber, CATListValCATUnicodeString* pKeys) {
  const uint32_t list = m_pIndex->RootListNumber(iusRootPartNumber, false);
  if (list == QKTLoadManagerKeyRefs::kNotListed) return false;
  for (const QKTLoadManagerKeyRefs* pRefs : m_pIndex->rootLists[list].keys) pKeys->Append(pRefs->Key());
  return true;
}

// ============================== Lookups ==============================

HRESULT QKTLoadManager::CheckPdmObjNameToFileLink(const CATUnicodeString& iusPdmObjName, unsigned char* pbLinkExists,
                                                  unsigned char* pbNodeExists, QKTIPdmNode_var* pspIPdmNode) {
  return CheckPdmObjNameLink(kPdmObjNameToFile, "QKTLoadManager::CheckPdmObjNameToFileLink", iusPdmObjName,
                             pbLinkExists, pbNodeExists, pspIPdmNode);
}

HRESULT QKTLoadManager::CheckPdmObjNameToPartLink(const CATUnicodeString& iusPdmObjName, unsigned char* pbLinkExists,
                                                  unsigned char* pbNodeExists, QKTIPdmNode_var* pspIPdmNode) {
  return CheckPdmObjNameLink(kPdmObjNameToPart, "QKTLoadManager::CheckPdmObjNameToPartLink", iusPdmObjName,
                             pbLinkExists, pbNodeExists, pspIPdmNode);
}

HRESULT QKTLoadManager::CheckPdmObjNameLink(LinkKind iKind, const char* iOperation, const CATUnicodeString& iusPdmObjName,
                                            unsigned char* pbLinkExists, unsigned char* pbNodeExists,
                                            QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug(iOperation, 0);
  QKT_ASSERT(!iusPdmObjName.IsNull());
  const QKTLoadManagerLink* pLink = LinkTable(iKind).Find(iusPdmObjName);
  if (!pLink) {
    CATError::CATCleanLastError();
    if (pbLinkExists) *pbLinkExists = 0;
    QKT_RETURN_OK;
  }
  if (pbLinkExists) *pbLinkExists = 1;
  if (!pbNodeExists && !pspIPdmNode) QKT_RETURN_OK;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKTIPdmNode_var spIPdmNode;
  unsigned char bExists = 0;
  HRESULT hr = spIPdmNodeCont->GetPdmNodeByKey(pLink->GetValue(), &spIPdmNode, &bExists);
  QKT_CHECK_HR(hr, "QKTIPdmNodeCont::GetPdmNodeByKey");
  if (pbNodeExists) *pbNodeExists = bExists;
  if (pspIPdmNode) *pspIPdmNode = bExists ? spIPdmNode : QKTIPdmNode_var();
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPdmPartForPartNumber(const CATUnicodeString& iusPartNumber, QKTIPdmNode_var* pspIPdmNode) {
  return GetPdmNodeForPartNumber(kPartNumberToPart, iusPartNumber, pspIPdmNode);
}

HRESULT QKTLoadManager::GetPdmFileForPartNumber(const CATUnicodeString& iusPartNumber, QKTIPdmNode_var* pspIPdmNode) {
  return GetPdmNodeForPartNumber(kPartNumberToFile, iusPartNumber, pspIPdmNode);
}

HRESULT QKTLoadManager::GetPdmNodeForPartNumber(LinkKind iKind, const CATUnicodeString& iusPartNumber,
                                                QKTIPdmNode_var* pspIPdmNode) {
  QKTDebugUtil debug(iKind == kPartNumberToPart ? "QKTLoadManager::GetPdmPartForPartNumber"
                                                : "QKTLoadManager::GetPdmFileForPartNumber",
                     0);
  QKT_ASSERT(!iusPartNumber.IsNull());
  QKT_ASSERT(pspIPdmNode != NULL);
  const QKTLoadManagerLink* pLink = LinkTable(iKind).Find(iusPartNumber);
  QKT_CHECK_HR(pLink ? S_OK : NoLinkFailure(), "QKTHashTableUtil::Find");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  unsigned char bExists = 0;
  HRESULT hr = spIPdmNodeCont->GetPdmNodeByKey(pLink->GetValue(), pspIPdmNode, &bExists);
  QKT_CHECK_HR(hr, "QKTIPdmNodeCont::GetPdmNodeByKey");
  QKT_ASSERT(bExists);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPdmRelationForInstance(const CATUnicodeString& iusInstanceInfo,
                                                  QKTIPdmRelNode_var* pspIPdmRelNode) {
  QKTDebugUtil debug("QKTLoadManager::GetPdmRelationForInstance", 0);
  QKT_ASSERT(!iusInstanceInfo.IsNull());
  QKT_ASSERT(pspIPdmRelNode != NULL);
  const QKTLoadManagerLink* pLink = LinkTable(kInstanceLinks).Find(iusInstanceInfo);
  QKT_CHECK_HR(pLink ? S_OK : NoLinkFailure(), "QKTHashTableUtil::Find");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKTIPdmNode_var spIPdmNode;
  unsigned char bExists = 0;
  HRESULT hr = spIPdmNodeCont->GetPdmNodeByKey(pLink->GetValue(), &spIPdmNode, &bExists);
  QKT_CHECK_HR(hr, "QKTIPdmNodeCont::GetPdmNodeByKey");
  QKT_ASSERT(bExists);
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmRelNode);
  *pspIPdmRelNode = spIPdmRelNode;
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPdmRelationForInstance(const CATUnicodeString& iusParentPartNumber,
                                                  const CATUnicodeString& iusInstanceName,
                                                  QKTIPdmRelNode_var* pspIPdmRelNode) {
  QKTDebugUtil debug("QKTLoadManager::GetPdmRelationForInstance", 0);
  QKT_ASSERT(!iusParentPartNumber.IsNull());
  QKT_ASSERT(!iusInstanceName.IsNull());
  QKT_ASSERT(pspIPdmRelNode != NULL);
  // The instance info built in one piece (no temporary texts).
  const std::string& parent = iusParentPartNumber.StdString();
  const std::string& name = iusInstanceName.StdString();
  std::string info;
  info.reserve(parent.size() + 1 + name.size());
  info.append(parent).append(1, '/').append(name);
  return GetPdmRelationForInstance(CATUnicodeString(std::move(info)), pspIPdmRelNode);
}

HRESULT QKTLoadManager::GetPdmFileForPdmObjName(const CATUnicodeString& iusPdmObjName, QKTIPdmNode_var* pspIPdmNode,
                                                const unsigned char& ibTrace) {
  return GetPdmNodeForPdmObjName(kPdmObjNameToFile, "QKTLoadManager::GetPdmFileForPdmObjName", iusPdmObjName,
                                 pspIPdmNode, ibTrace);
}

HRESULT QKTLoadManager::GetPdmPartForPdmObjName(const CATUnicodeString& iusPdmObjName, QKTIPdmNode_var* pspIPdmNode,
                                                const unsigned char& ibTrace) {
  return GetPdmNodeForPdmObjName(kPdmObjNameToPart, "QKTLoadManager::GetPdmPartForPdmObjName", iusPdmObjName,
                                 pspIPdmNode, ibTrace);
}

HRESULT QKTLoadManager::GetPdmNodeForPdmObjName(LinkKind iKind, const char* iOperation,
                                                const CATUnicodeString& iusPdmObjName, QKTIPdmNode_var* pspIPdmNode,
                                                const unsigned char& ibTrace) {
  QKTDebugUtil debug(iOperation, 0);
  QKT_ASSERT(!iusPdmObjName.IsNull());
  QKT_ASSERT(pspIPdmNode != NULL);
  const char* pCheck = iKind == kPdmObjNameToFile ? "QKTLoadManager::CheckPdmObjNameToFileLink"
                                                  : "QKTLoadManager::CheckPdmObjNameToPartLink";
  unsigned char bLinkExists = 0, bNodeExists = 0;
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(CheckPdmObjNameLink(iKind, pCheck, iusPdmObjName, &bLinkExists, &bNodeExists, &spIPdmNode), pCheck);
  if (!bLinkExists) {
    // The output stays as the caller gave it.
    if (ibTrace) QKT_TRACE(CATUnicodeString(iOperation) + " -> no entry for '" + iusPdmObjName + "'");
    QKT_RETURN_FAIL;
  }
  *pspIPdmNode = spIPdmNode;
  if (!bNodeExists) {
    if (ibTrace) QKT_TRACE(CATUnicodeString(iOperation) + " -> no PDM node for '" + iusPdmObjName + "'");
    QKT_RETURN_FAIL;
  }
  QKT_CHECK_VAR(*pspIPdmNode);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPdmItemForFullPath(const CATUnicodeString& iusFullPath, QKTIPdmNode_var& ospIPdmNode) {
  QKTDebugUtil debug("QKTLoadManager::GetPdmItemForFullPath", 0);
  ospIPdmNode = QKTIPdmNode_var();
  if (iusFullPath.IsNull()) QKT_RETURN_FAIL;
  // Buffers as long as the path itself: no path is cut short.
  const std::string& path = iusFullPath.StdString();
  std::vector<char> directory(path.size() + 2), fileName(path.size() + 2);
  if (CATSplitPath(path.c_str(), directory.data(), directory.size(), fileName.data(), fileName.size()) != CATLibSuccess)
    QKT_RETURN_FAIL;
  unsigned int hash = 0;
  hash %= CATUnicodeString(fileName.data());
  for (const std::unique_ptr<QKTLoadManagerFullPathInfo>& pInfo : m_pIndex->fullPaths) {
    if (!pInfo || pInfo->fileNameHash != hash) continue;
    unsigned char bSame = 0;
    if (FAILED(QKTFileUtil::CompareFullPath(pInfo->fullPath, iusFullPath, &bSame)) || !bSame) {
      CATError::CATCleanLastError();
      continue;
    }
    QKTIPdmNodeCont_var spIPdmNodeCont;
    if (FAILED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont)) || !spIPdmNodeCont) {
      CATError::CATCleanLastError();
      return S_OK;
    }
    unsigned char bExists = 0;
    if (FAILED(spIPdmNodeCont->GetPdmNodeByKey(pInfo->pdmKey, &ospIPdmNode, &bExists)) || !bExists) {
      CATError::CATCleanLastError();
      ospIPdmNode = QKTIPdmNode_var();
      QKT_RETURN_FAIL;
    }
    return S_OK;
  }
  return S_OK;
}

// ============================== Replacing and removing ==============================

bool QKTLoadManager::HasChildInstanceInfosRecord(const CATUnicodeString& iusPartNumber) {
  static const CATUnicodeString* const s_pName = new CATUnicodeString(kChildInstanceInfos);
  QKTHashTableAttribute* pSet = NULL;
  if (FAILED(QKTHashTableUtil::Find(iusPartNumber, &m_PersistentRefAttrHashTable, &pSet, 1))) return false;
  QKTHashTableAttribute* pPair = NULL;
  return SUCCEEDED(QKTHashTableUtil::Find(*s_pName, &static_cast<QKTHashTableNvSetAttribute*>(pSet)->GetNvSetTable(),
                                          &pPair, 1));
}

void QKTLoadManager::RemoveFromParentChildInstanceInfos(const CATUnicodeString& iusInstanceInfo) {
  // The parent part number is the text before one of the "/" of the instance info; part numbers
  // and instance names may hold "/" themselves, so every cut is tried, and the info leaves the
  // record of each candidate parent that lists it.
  const std::string& info = iusInstanceInfo.StdString();
  for (size_t cut = info.find('/'); cut != std::string::npos; cut = info.find('/', cut + 1)) {
    const CATUnicodeString usParent(info.substr(0, cut));
    if (usParent.IsNull()) continue;
    if (!QKTDebugUtil::GetDebugStatus() && !HasChildInstanceInfosRecord(usParent)) {
      // Nothing to read (and, tracing off, nothing to trace): the record's reading would fail
      // and be forgotten.
      CATError::CATCleanLastError();
      continue;
    }
    if (m_pIndex->openRemovals > 0) {
      // Taken out with the others of the parent when the removals close.
      if (HasChildInstanceInfosRecord(usParent)) m_pIndex->collectedInfos[usParent.StdString()].insert(info);
      CATError::CATCleanLastError();
      continue;
    }
    CATListValCATUnicodeString infos;
    if (FAILED(GetChildInstanceInfosAtLoad(usParent, &infos))) {
      CATError::CATCleanLastError();
      continue;
    }
    const int pos = infos.Locate(iusInstanceInfo);
    if (pos <= 0) continue;
    QKT_TRACE("QKTLoadManager::RemoveAllLinksToPdmKey -> found [" + iusInstanceInfo + "] in [" + usParent +
              "]'s child instance info list");
    infos.RemovePosition(pos);
    QKT_CHECK_HR_TRACE(SetChildInstanceInfosAtLoad(usParent, infos), "QKTLoadManager::SetChildInstanceInfosAtLoad");
  }
}

void QKTLoadManager::TakeOutCollectedInstanceInfos(const CATUnicodeString* ipusPartNumber) {
  std::unordered_map<std::string, std::unordered_set<std::string>>& collected = m_pIndex->collectedInfos;
  if (collected.empty()) return;
  std::unordered_map<std::string, std::unordered_set<std::string>> taken;
  if (!ipusPartNumber) {
    taken.swap(collected);
  } else {
    const auto found = collected.find(ipusPartNumber->StdString());
    if (found == collected.end()) return;
    taken.insert(collected.extract(found));
  }
  const int open = m_pIndex->openRemovals;
  m_pIndex->openRemovals = 0;  // the record is read and set as it is
  for (const auto& [parent, infos] : taken) {
    QKTDebugUtil debug("QKTLoadManager::TakeOutCollectedInstanceInfos", 0);
    const CATUnicodeString usParent(parent.c_str());
    CATListValCATUnicodeString listed, kept;
    if (FAILED(GetChildInstanceInfosAtLoad(usParent, &listed))) {
      CATError::CATCleanLastError();
      continue;
    }
    for (int i = 1; i <= listed.Size(); ++i)
      if (infos.count(listed[i].StdString()) == 0) kept.Append(listed[i]);
    if (kept.Size() == listed.Size()) continue;
    QKT_TRACE("QKTLoadManager::RemoveAllLinksToPdmKey -> took the removed instance infos out of [" + usParent +
              "]'s child instance info list");
    if (FAILED(SetChildInstanceInfosAtLoad(usParent, kept))) {
      QKT_TRACE("QKTLoadManager::TakeOutCollectedInstanceInfos -> SetChildInstanceInfosAtLoad !");
      CATError::CATCleanLastError();
    }
  }
  m_pIndex->openRemovals = open;
}

QKTLoadManager::InstanceInfoRemovals::InstanceInfoRemovals(QKTLoadManager& ioManager) : m_Manager(ioManager) {
  ++m_Manager.m_pIndex->openRemovals;
}

QKTLoadManager::InstanceInfoRemovals::~InstanceInfoRemovals() {
  if (--m_Manager.m_pIndex->openRemovals == 0) m_Manager.TakeOutCollectedInstanceInfos(nullptr);
}

HRESULT QKTLoadManager::RemoveAllLinksToPdmKey(const CATUnicodeString& iusPdmNodeKey,
                                               const CATUnicodeString& iusSupersedingPdmNodeKey) {
  QKTDebugUtil debug("QKTLoadManager::RemoveAllLinksToPdmKey", 0);
  QKT_ASSERT(!iusPdmNodeKey.IsNull());
  QKT_TRACE("QKTLoadManager::RemoveAllLinksToPdmKey -> usPdmNodeKey:[" + iusPdmNodeKey + "], usSupersedingPdmNodeKey:[" +
            iusSupersedingPdmNodeKey + "]");
  const bool bMove = !iusSupersedingPdmNodeKey.IsNull();
  if (bMove && iusSupersedingPdmNodeKey == iusPdmNodeKey) QKT_RETURN_OK;  // every link points there already

  // The key's links, taken before the updates and removals below change its back-references;
  // a link moved or removed is the only one these touch, so the others stay valid. Nothing
  // below can fail once the arguments are checked, so the call moves or removes all links or,
  // on a broken argument, none.
  // The instance info links stay valid as well: each step below moves or deletes only its own.
  std::vector<QKTLoadManagerLink*> links[kNbLinkKinds + 1];
  if (QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmNodeKey))
    for (int k = 0; k <= kNbLinkKinds; ++k) links[k] = pRefs->Links(k);
  // The superseding key's record, looked up once, at the first link that moves (it holds links
  // from then on, so it stays).
  QKTLoadManagerKeyRefs* pNewRefs = nullptr;
  for (int k = 0; k < kNbLinkKinds; ++k) {
    const LinkKind kind = static_cast<LinkKind>(k);
    const std::vector<QKTLoadManagerLink*>& kindLinks = links[k];
    for (size_t i = 0; i < kindLinks.size(); ++i) {
      m_pIndex->PrefetchAhead(kindLinks, i, !bMove);
      QKTLoadManagerLink* pLink = kindLinks[i];
      QKT_TRACE("[" + iusPdmNodeKey + "] -> processing [" + kLinkNames[k] + "] of [" + pLink->GetKey() + "]");
      QKTDebugUtil debugStep(bMove ? kUpdateNames[k] : kRemoveNames[k], 0);
      QKT_CHECK_HR(DropBackReference(kind, pLink), "QKTLoadManager::DropBackReference");
      if (bMove) {
        pLink->SetValue(iusSupersedingPdmNodeKey);
        if (!pNewRefs) pNewRefs = &m_pIndex->Get(iusSupersedingPdmNodeKey);
        QKT_CHECK_HR(AddBackReference(kind, pLink, NULL, pNewRefs), kUpdateNames[k]);
      } else {
        LinkTable(kind).Remove(pLink);
      }
    }
  }
  if (!bMove) QKT_CHECK_HR(RemovePdmKeyAttrNvSetPtr(iusPdmNodeKey), "QKTLoadManager::RemovePdmKeyAttrNvSetPtr");

  QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmNodeKey);
  if (!pRefs || !pRefs->m_HasInstanceList) {
    QKT_TRACE("QKTLoadManager::RemoveAllLinksToPdmKey -> no entry found for key '" + iusPdmNodeKey + "', returning.");
    m_pIndex->DropIfEmpty(iusPdmNodeKey);
    QKT_RETURN_OK;
  }
  // The key's whole list goes at once; each instance info then leaves (or changes) its link,
  // known already: no text is looked up again.
  pRefs->m_HasInstanceList = false;
  pRefs->Clear(QKTLoadManagerKeyRefs::kInstanceInfos);
  m_pIndex->DropIfEmpty(iusPdmNodeKey, pRefs);
  const std::vector<QKTLoadManagerLink*>& infoLinks = links[kNbLinkKinds];
  const uint32_t supersedingHash = bMove ? QKTTextHash(iusSupersedingPdmNodeKey) : 0;
  for (size_t i = 0; i < infoLinks.size(); ++i) {
    m_pIndex->PrefetchAhead(infoLinks, i, !bMove);
    QKTLoadManagerLink* pLink = infoLinks[i];
    if (bMove) {
      QKTDebugUtil debugStep("QKTLoadManager::UpdateInstanceInfoToRelLink", 0);
      QKT_TRACE("QKTLoadManager::UpdateInstanceInfoToRelLink -> usInstanceInfo:[" + pLink->GetKey() +
                "], usPdmKey:[" + iusSupersedingPdmNodeKey + "]");
      QKT_CHECK_HR(RelinkInstanceInfo(pLink, iusSupersedingPdmNodeKey, supersedingHash),
                   "QKTLoadManager::UpdateInstanceInfoToRelLink");
    } else {
      const CATUnicodeString usInfo = pLink->GetKey();  // the link goes below
      {
        QKTDebugUtil debugStep("QKTLoadManager::RemoveInstanceInfoToRelLink", 0);
        QKT_TRACE("QKTLoadManager::RemoveInstanceInfoToRelLink -> usInstanceInfo:[" + usInfo + "]");
        QKT_CHECK_HR(UnlinkInstanceInfo(pLink), "QKTLoadManager::RemoveInstanceInfoToRelLink");
      }
      RemoveFromParentChildInstanceInfos(usInfo);
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::ReplacePdmItem(const QKTIPdmNode_var& ispIPdmNode, const CATUnicodeString& iusSupersededPdmNodeKey,
                                       const CATIProduct_var& ispProduct) {
  QKTDebugUtil debug("QKTLoadManager::ReplacePdmItem", 0);
  QKT_CHECK_VAR(ispIPdmNode);
  QKTINodeAttributes_var spINodeAttributes(ispIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usNewKey;
  QKT_CHECK_HR(spINodeAttributes->GetKey(&usNewKey), "QKTINodeAttributes::GetKey");
  QKT_ASSERT(!iusSupersededPdmNodeKey.IsNull());

  // Everything that may refuse is asked before the first link moves: the call changes all or
  // nothing.
  QKTIPdmObjNode_var spIPdmObjNode(ispIPdmNode);
  unsigned char bIsPart = 0, bIsCatiaFile = 0;
  CATUnicodeString usPartNumber;
  CATListValCATUnicodeString catiaAttrNames, catiaAttrValues;
  QKTILinkToQkt_var spILinkToQkt;
  if (!!spIPdmObjNode) {
    // A part without a part number, or a failed test, counts as no part.
    if (FAILED(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bIsPart, &usPartNumber)) || usPartNumber.IsNull()) {
      CATError::CATCleanLastError();
      bIsPart = 0;
    }
    if (FAILED(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFile))) {
      CATError::CATCleanLastError();
      bIsCatiaFile = 0;
    }
    if (bIsCatiaFile) {
      // The superseded file node is still in the graph: its CATIA attributes go to the new one.
      QKTIPdmNodeCont_var spIPdmNodeCont;
      QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                   "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
      QKT_CHECK_VAR(spIPdmNodeCont);
      QKTIPdmNode_var spIPdmNodeOld;
      unsigned char bFound = 0;
      QKT_CHECK_HR(spIPdmNodeCont->GetPdmNodeByKey(iusSupersededPdmNodeKey, &spIPdmNodeOld, &bFound),
                   "QKTIPdmNodeCont::GetPdmNodeByKey");
      QKT_ASSERT(bFound && !!spIPdmNodeOld);
      QKTINodeAttributes_var spINodeAttributesOld(spIPdmNodeOld);
      QKT_CHECK_VAR(spINodeAttributesOld);
      QKT_CHECK_HR(spINodeAttributesOld->GetCatiaAttributes(&catiaAttrNames, &catiaAttrValues),
                   "QKTINodeAttributes::GetCatiaAttributes");
      if (!!ispProduct) {
        spILinkToQkt = ispProduct;
        QKT_CHECK_VAR(spILinkToQkt);
      }
    }
  }

  QKT_CHECK_HR(RemoveAllLinksToPdmKey(iusSupersededPdmNodeKey, usNewKey), "QKTLoadManager::RemoveAllLinksToPdmKey");
  if (bIsPart)
    QKT_CHECK_HR(UpdatePartNumberToPartLink(usPartNumber, usNewKey), "QKTLoadManager::UpdatePartNumberToPartLink");
  if (!bIsCatiaFile) QKT_RETURN_OK;
  QKT_CHECK_HR(spINodeAttributes->SetCatiaAttributes(catiaAttrNames, catiaAttrValues),
               "QKTINodeAttributes::SetCatiaAttributes");
  CATUnicodeString usFilePartNumber;
  if (FAILED(spINodeAttributes->GetCatiaAttribute("CatiaPartNumber", &usFilePartNumber))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTLoadManager::ReplacePdmItem -> CATIA file node '" + usNewKey +
              "' does not have the QKT info attribute 'CatiaPartNumber'.");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(UpdatePartNumberToFileLink(usFilePartNumber, usNewKey), "QKTLoadManager::UpdatePartNumberToFileLink");
  if (!!spILinkToQkt)
    QKT_CHECK_HR(spILinkToQkt->SetCatiaPartNumberForLink(usFilePartNumber), "QKTILinkToQkt::SetCatiaPartNumberForLink");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemoveLinksForRootPartNumber(const CATUnicodeString& iusRootPartNumber,
                                                    RemovedLinks* opRemoved) {
  QKTDebugUtil debug("QKTLoadManager::RemoveLinksForRootPartNumber", 0);
  if (opRemoved) *opRemoved = RemovedLinks();
  const uint32_t list = m_pIndex->RootListNumber(iusRootPartNumber, false);
  if (list == QKTLoadManagerKeyRefs::kNotListed) QKT_RETURN_OK;
  // The keys listed now; the records stay while listed, so their keys can be handed on as they
  // are. Position texts only for the trace.
  const std::vector<QKTLoadManagerKeyRefs*> keys = m_pIndex->rootLists[list].keys;
  if (opRemoved) KeepWhatIsRemoved(keys, opRemoved);
  auto position = [](size_t i) {
    CATUnicodeString usPosition;
    usPosition.BuildFromNum(static_cast<int>(i + 1));
    return usPosition;
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    m_pIndex->PrefetchKeysAhead(keys, i);
    const CATUnicodeString& usKey = keys[i]->Key();
    if (IsDrawingKeptOnReload(*keys[i], list)) {
      QKT_TRACE("QKTLoadManager::RemoveLinksForRootPartNumber -> i:" + position(i) + ", [" + usKey +
                "] a drawing another loaded root brought as well, or open: its links stay");
      continue;
    }
    if (FAILED(RemoveAllLinksToPdmKey(usKey, CATUnicodeString()))) {
      CATError::CATCleanLastError();
      QKT_TRACE("QKTLoadManager::RemoveLinksForRootPartNumber -> i:" + position(i) + ", RemoveAllLinksToPdmKey !");
    } else {
      QKT_TRACE("QKTLoadManager::RemoveLinksForRootPartNumber -> i:" + position(i) + ", removed link to [" + usKey + "]");
    }
  }
  // The removals may have listed keys again (a load running): the list is emptied after them.
  std::vector<QKTLoadManagerKeyRefs*> listed;
  listed.swap(m_pIndex->rootLists[list].keys);
  for (QKTLoadManagerKeyRefs* pRefs : listed) {
    pRefs->Unlist(list);
    m_pIndex->DropIfEmpty(pRefs->Key(), pRefs);
  }
  QKT_RETURN_OK;
}

bool QKTLoadManager::IsDrawingKeptOnReload(const QKTLoadManagerKeyRefs& iRefs, uint32_t iList) const {
  // A drawing of several models comes with the load of each of them, and its identity is none of
  // theirs: a load of this root again (another revision of one of its models, which the drawing
  // may not show) must not make the session forget the PDM's drawing while the load of another
  // root still lists it, or while its document is still in the session (the user's, to update).
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKTIPdmNode_var spIPdmNode;
  unsigned char bFound = 0, bIsCatiaFile = 0;
  QKTCatiaFileClass FileClass = QKT_CATIAFILECLASS_CATPART;
  const bool bDrawing = SUCCEEDED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont)) && !!spIPdmNodeCont &&
                        SUCCEEDED(spIPdmNodeCont->GetPdmNodeByKey(iRefs.Key(), &spIPdmNode, &bFound)) && bFound &&
                        !!spIPdmNode &&
                        SUCCEEDED(QKTPdmGraphUtil::IsCatiaFileNode(QKTIPdmObjNode_var(spIPdmNode), &bIsCatiaFile, NULL,
                                                                   &FileClass)) &&
                        bIsCatiaFile && FileClass == QKT_CATIAFILECLASS_CATDRAWING;
  CATError::CATCleanLastError();  // a key that cannot be told a drawing's is removed as every other
  if (!bDrawing) return false;
  if (iRefs.m_RootList != iList || !iRefs.m_MoreRootLists.empty()) return true;
  CATDocument* pDocument = NULL;
  const bool bOpen = SUCCEEDED(QKTPdmGraphUtil::GetCatiaDocumentPtrInSession(QKTIPdmObjNode_var(spIPdmNode), &pDocument)) &&
                     pDocument != NULL;
  CATError::CATCleanLastError();  // not found: not in the session
  return bOpen;
}

void QKTLoadManager::KeepWhatIsRemoved(const std::vector<QKTLoadManagerKeyRefs*>& iKeys, RemovedLinks* opRemoved) {
  // What the removal below changes: the keys' links and sets, and the "ChildInstanceInfos"
  // records of the parents of their instance infos (each parent once, as it is now).
  std::unordered_map<std::string, bool> parentsSeen;
  opRemoved->keys.reserve(iKeys.size());
  for (const QKTLoadManagerKeyRefs* pRefs : iKeys) {
    RemovedKey removed;
    removed.key = pRefs->Key();
    for (int k = 0; k <= kNbLinkKinds; ++k)
      for (const CATUnicodeString& usText : pRefs->Values(k)) removed.links.emplace_back(k, usText);
    removed.hasSet = pRefs->m_HasSet;
    for (const QKTLoadManagerKeyRefs::Pair& pair : pRefs->m_Pairs)
      removed.setPairs.emplace_back(m_pIndex->names[pair.name], pair.value);
    for (const CATUnicodeString& usInfo : pRefs->Values(QKTLoadManagerKeyRefs::kInstanceInfos)) {
      const std::string& info = usInfo.StdString();
      for (size_t cut = info.find('/'); cut != std::string::npos; cut = info.find('/', cut + 1)) {
        const std::string parent = info.substr(0, cut);
        if (parent.empty() || !parentsSeen.emplace(parent, true).second) continue;
        CATUnicodeString usRecord;
        if (FAILED(GetNvSetValue(&m_PersistentRefAttrHashTable, CATUnicodeString(parent), kChildInstanceInfos, &usRecord))) {
          CATError::CATCleanLastError();  // no record: nothing the removal changes
          continue;
        }
        opRemoved->childInstanceInfos.emplace_back(CATUnicodeString(parent), usRecord);
      }
    }
    opRemoved->keys.push_back(std::move(removed));
  }
}

HRESULT QKTLoadManager::RestoreLinksForRootPartNumber(const CATUnicodeString& iusRootPartNumber,
                                                      const RemovedLinks& iRemoved) {
  QKTDebugUtil debug("QKTLoadManager::RestoreLinksForRootPartNumber", 0);
  QKT_ASSERT(!iusRootPartNumber.IsNull());
  // What the failed load linked under the root is not what the session knew: it goes first.
  QKT_CHECK_HR(RemoveLinksForRootPartNumber(iusRootPartNumber), "QKTLoadManager::RemoveLinksForRootPartNumber");
  const uint32_t list = m_pIndex->RootListNumber(iusRootPartNumber, true);
  for (const RemovedKey& removed : iRemoved.keys) {
    for (const std::pair<int, CATUnicodeString>& link : removed.links) {
      if (link.first == kInstanceLinks)
        QKT_CHECK_HR(UpdateInstanceInfoToRelLink(link.second, removed.key), "QKTLoadManager::UpdateInstanceInfoToRelLink");
      else
        QKT_CHECK_HR(UpdateLink(static_cast<LinkKind>(link.first), link.second, removed.key), kUpdateNames[link.first]);
    }
    // The key's set as it was (relinking showed the texts linked last, which it held already),
    // and the key in the root's list again.
    QKTLoadManagerKeyRefs& refs = m_pIndex->Get(removed.key);
    if (removed.hasSet) {
      m_pIndex->MakeSet(refs);
      refs.m_Pairs.clear();
      for (const std::pair<CATUnicodeString, CATUnicodeString>& pair : removed.setPairs)
        refs.SetPair(m_pIndex->NameNumber(pair.first, true), pair.second);
    }
    if (!refs.ListedIn(list)) {
      m_pIndex->rootLists[list].keys.push_back(&refs);
      refs.ListIn(list);
    }
  }
  for (const std::pair<CATUnicodeString, CATUnicodeString>& record : iRemoved.childInstanceInfos)
    QKT_CHECK_HR(SetPsnNodeRefAttr(record.first, kChildInstanceInfos, record.second, 1), "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemovePdmNodeData(const QKTIPdmNode_var& ispIPdmNode) {
  QKTDebugUtil debug("QKTLoadManager::RemovePdmNodeData", 0);
  QKT_CHECK_VAR(ispIPdmNode);
  QKTINodeAttributes_var spINodeAttributes(ispIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributes->GetKey(&usKey), "QKTINodeAttributes::GetKey");
  // From here on every failure is traced and the next step follows.
  if (usKey.IsNull()) {
    QKT_TRACE("QKTLoadManager::RemovePdmNodeData -> node without key, no link to remove");
  } else {
    QKT_CHECK_HR_TRACE(RemoveAllLinksToPdmKey(usKey, CATUnicodeString()), "QKTLoadManager::RemoveAllLinksToPdmKey");
    CATError::CATCleanLastError();
  }
  QKTIPdmObjNode_var spIPdmObjNode(ispIPdmNode);
  if (!spIPdmObjNode) QKT_RETURN_OK;

  // The reference flags of the node's CATIA part number go back to "nothing recorded".
  unsigned char bIsCatiaFile = 0;
  const HRESULT hrFile = QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFile);
  if (FAILED(hrFile)) {
    QKT_CHECK_HR_TRACE(hrFile, "QKTPdmGraphUtil::IsCatiaFileNode");
    CATError::CATCleanLastError();
    bIsCatiaFile = 0;
  }
  CATUnicodeString usPartNumber;
  if (FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(ispIPdmNode, &usPartNumber, 0, bIsCatiaFile))) {
    CATError::CATCleanLastError();
    usPartNumber = CATUnicodeString();
  }
  if (usPartNumber.IsNull()) QKT_RETURN_OK;
  struct Reset {
    const char* name;
    CATUnicodeString value;
    unsigned char persistent;
    bool fileOnly;
  };
  const Reset resets[] = {{kIsDvzArchiveRoot, usFALSE, 1, true},  {kDvzArchiveFileName, CATUnicodeString(), 1, true},
                          {kIsAuxFile, usFALSE, 1, false},         {kIgnoreAtUpdateRef, usFALSE, 1, false},
                          {kPdmNodeType, CATUnicodeString(), 1, false}, {kPdmNodeTypeWithoutBom, CATUnicodeString(), 1, false},
                          {kCreatedAtLoad, usFALSE, 0, false}};
  for (const Reset& r : resets) {
    if (r.fileOnly && !bIsCatiaFile) continue;
    const HRESULT hrSet = SetPsnNodeRefAttr(usPartNumber, r.name, r.value, r.persistent);
    if (FAILED(hrSet)) {
      QKT_CHECK_HR_TRACE(hrSet, "QKTLoadManager::SetPsnNodeRefAttr");
      CATError::CATCleanLastError();
    }
  }
  QKT_RETURN_OK;
}

// ============================== Records of a load ==============================

namespace {

CATUnicodeString JoinListRecord(const CATListValCATUnicodeString& iList) {
  std::string out;
  for (int i = 1; i <= iList.Size(); ++i) {
    if (i > 1) out += '|';
    out += EncodeListEntry(iList[i].StdString());
  }
  return CATUnicodeString(out);
}

}  // namespace

HRESULT QKTLoadManager::SetNonBomRefChildPartNumbersAtLoad(const CATUnicodeString& iusPartNumber,
                                                           const CATListValCATUnicodeString& iPartNumbers) {
  QKTDebugUtil debug("QKTLoadManager::SetNonBomRefChildPartNumbersAtLoad", 0);
  QKT_CHECK_HR(SetPsnNodeRefAttr(iusPartNumber, kNonBomRefChildPartNumbers, JoinListRecord(iPartNumbers), 1),
               "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetNonBomRefChildPartNumbersAtLoad(const CATUnicodeString& iusPartNumber,
                                                           CATListValCATUnicodeString* pPartNumbers) {
  return GetListRecord("QKTLoadManager::GetNonBomRefChildPartNumbersAtLoad", iusPartNumber, kNonBomRefChildPartNumbers,
                       pPartNumbers);
}

HRESULT QKTLoadManager::SetChildInstanceInfosAtLoad(const CATUnicodeString& iusPartNumber,
                                                    const CATListValCATUnicodeString& iInstanceInfos) {
  QKTDebugUtil debug("QKTLoadManager::SetChildInstanceInfosAtLoad", 0);
  // The list set replaces the record: what was collected for it is no longer in it.
  if (m_pIndex->openRemovals > 0) m_pIndex->collectedInfos.erase(iusPartNumber.StdString());
  const CATUnicodeString usJoined = JoinListRecord(iInstanceInfos);
  QKT_CHECK_HR(SetPsnNodeRefAttr(iusPartNumber, kChildInstanceInfos, usJoined, 1), "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_CHECK_HR(SetPsnNodeRefAttr(iusPartNumber, kChildInstanceNamesProcessed, usTRUE, 0),
               "QKTLoadManager::SetPsnNodeRefAttr");
  CATUnicodeString usCount;
  usCount.BuildFromNum(iInstanceInfos.Size());
  QKT_TRACE("QKTLoadManager::SetChildInstanceInfosAtLoad -> '" + usJoined + "' (" + usCount + ")");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetChildInstanceInfosAtLoad(const CATUnicodeString& iusPartNumber,
                                                    CATListValCATUnicodeString* pInstanceInfos) {
  // Read as the removals leave it.
  TakeOutCollectedInstanceInfos(&iusPartNumber);
  return GetListRecord("QKTLoadManager::GetChildInstanceInfosAtLoad", iusPartNumber, kChildInstanceInfos,
                       pInstanceInfos);
}

HRESULT QKTLoadManager::GetListRecord(const char* iOperation, const CATUnicodeString& iusPartNumber,
                                      const CATUnicodeString& iusAttrName, CATListValCATUnicodeString* pList) {
  QKTDebugUtil debug(iOperation, 0);
  QKT_ASSERT(pList != NULL);
  CATUnicodeString usValue;
  if (FAILED(GetNvSetValue(&m_PersistentRefAttrHashTable, iusPartNumber, iusAttrName, &usValue))) {
    CATError::CATCleanLastError();
    pList->RemoveAll();
    QKT_RETURN_OK;
  }
  if (!usValue.IsNull()) {
    CATListValCATUnicodeString pieces;
    QKT_CHECK_HR(QKTStringUtil::ConvertStringToList(usValue, "|", &pieces), "QKTStringUtil::ConvertStringToList");
    pList->RemoveAll();
    for (int i = 1; i <= pieces.Size(); ++i) pList->Append(CATUnicodeString(DecodeListEntry(pieces[i].StdString())));
  }
  if (iusAttrName == kChildInstanceInfos) {
    CATUnicodeString usCount;
    usCount.BuildFromNum(pList->Size());
    QKT_TRACE("QKTLoadManager::GetChildInstanceInfosAtLoad -> '" + usValue + "' (" + usCount + ")");
  }
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::ChildInstanceNamesAreProcessed(const CATUnicodeString& iusPartNumber, unsigned char* pbProcessed) {
  QKTDebugUtil debug("QKTLoadManager::ChildInstanceNamesAreProcessed", 0);
  QKT_ASSERT(pbProcessed != NULL);
  // Read where SetChildInstanceInfosAtLoad writes it: a reference met again in the same load
  // (a second instance of it, say) keeps the record of its first meeting. The next load starts
  // without the flags.
  CATUnicodeString usValue;
  if (FAILED(GetNvSetValue(&m_TemporaryRefAttrHashTable, iusPartNumber, kChildInstanceNamesProcessed, &usValue))) {
    CATError::CATCleanLastError();
    *pbProcessed = 0;
    QKT_RETURN_OK;
  }
  *pbProcessed = usValue == usTRUE ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::ChildInstanceInfosAreRecorded(const CATUnicodeString& iusPartNumber, unsigned char* pbRecorded) {
  QKTDebugUtil debug("QKTLoadManager::ChildInstanceInfosAreRecorded", 0);
  QKT_ASSERT(pbRecorded != NULL);
  CATUnicodeString usValue;
  *pbRecorded = SUCCEEDED(GetNvSetValue(&m_PersistentRefAttrHashTable, iusPartNumber, kChildInstanceInfos, &usValue));
  if (!*pbRecorded) CATError::CATCleanLastError();
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetPartNumberIsProcessed(const CATUnicodeString& iusPartNumber, const unsigned char& ibProcessed) {
  QKTDebugUtil debug("QKTLoadManager::SetPartNumberIsProcessed", 0);
  QKT_CHECK_HR(SetPsnNodeRefAttr(iusPartNumber, kProcessedAtLoad, QKTLoadManagerFlagText(ibProcessed), 0),
               "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPartNumberIsProcessed(const CATUnicodeString& iusPartNumber,
                                                 unsigned char* pbPartNumberIsProcessed) {
  QKTDebugUtil debug("QKTLoadManager::GetPartNumberIsProcessed", 0);
  QKT_ASSERT(pbPartNumberIsProcessed != NULL);
  CATUnicodeString usValue;
  if (FAILED(GetNvSetValue(&m_TemporaryRefAttrHashTable, iusPartNumber, kProcessedAtLoad, &usValue))) {
    CATError::CATCleanLastError();
    *pbPartNumberIsProcessed = 0;
    QKT_RETURN_OK;
  }
  *pbPartNumberIsProcessed = usValue == usTRUE ? 1 : 0;
  QKT_RETURN_OK;
}

// ============================== Attribute sets ==============================

HRESULT QKTLoadManager::GetOrCreateNvSet(CATHashTabQKTHashTableNvSetAttribute* pHashTable, const CATUnicodeString& iusKey,
                                         QKTHashTableNvSetAttribute** ppNvSet) {
  QKTHashTableAttribute* pFound = NULL;
  if (SUCCEEDED(QKTHashTableUtil::Find(iusKey, pHashTable, &pFound, 1))) {
    *ppNvSet = static_cast<QKTHashTableNvSetAttribute*>(pFound);
    QKT_RETURN_OK;
  }
  CATError::CATCleanLastError();
  auto pNew = std::make_unique<QKTHashTableNvSetAttribute>(iusKey);
  QKTHashTableNvSetAttribute* pStored = pNew.get();
  QKT_CHECK_HR(QKTHashTableUtil::Insert(std::move(pNew), pHashTable, 1, 1), "QKTHashTableUtil::Insert");
  *ppNvSet = pStored;
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetNvSetValue(CATHashTabQKTHashTableNvSetAttribute* pHashTable, const CATUnicodeString& iusKey,
                                      const CATUnicodeString& iusAttrName, const CATUnicodeString& iusAttrValue) {
  QKTHashTableNvSetAttribute* pSet = NULL;
  QKT_CHECK_HR(GetOrCreateNvSet(pHashTable, iusKey, &pSet), "QKTHashTableUtil::Insert");
  QKT_CHECK_HR(pSet->SetValue(iusAttrName, iusAttrValue), "QKTHashTableNvSetAttribute::SetValue");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetNvSetValue(const CATHashTabQKTHashTableNvSetAttribute* pHashTable,
                                      const CATUnicodeString& iusKey, const CATUnicodeString& iusAttrName,
                                      CATUnicodeString* pusAttrValue) {
  QKT_ASSERT(pusAttrValue != NULL);
  QKTHashTableAttribute* pFound = NULL;
  QKT_CHECK_HR(QKTHashTableUtil::Find(iusKey, pHashTable, &pFound, 1), "QKTHashTableUtil::Find");
  QKT_CHECK_HR(static_cast<QKTHashTableNvSetAttribute*>(pFound)->GetValue(iusAttrName, pusAttrValue),
               "QKTHashTableNvSetAttribute::GetValue");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetPsnNodeRefAttr(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusAttrName,
                                          const CATUnicodeString& iusAttrValue, const unsigned char& ibPersistent) {
  QKTDebugUtil debug("QKTLoadManager::SetPsnNodeRefAttr", 0);
  return SetNvSetValue(ibPersistent ? &m_PersistentRefAttrHashTable : &m_TemporaryRefAttrHashTable, iusPartNumber,
                       iusAttrName, iusAttrValue);
}

HRESULT QKTLoadManager::GetPsnNodeRefAttr(const CATUnicodeString& iusPartNumber, const CATUnicodeString& iusAttrName,
                                          CATUnicodeString* pusAttrValue, const unsigned char& ibPersistent) {
  QKTDebugUtil debug("QKTLoadManager::GetPsnNodeRefAttr", 0);
  return GetNvSetValue(ibPersistent ? &m_PersistentRefAttrHashTable : &m_TemporaryRefAttrHashTable, iusPartNumber,
                       iusAttrName, pusAttrValue);
}

HRESULT QKTLoadManager::SetFileNameAttr(const CATUnicodeString& iusFileName, const CATUnicodeString& iusAttrName,
                                        const CATUnicodeString& iusAttrValue, const unsigned char& ibPersistent) {
  QKTDebugUtil debug("QKTLoadManager::SetFileNameAttr", 0);
  return SetNvSetValue(ibPersistent ? &m_PersistentFileAttrHashTable : &m_TemporaryFileAttrHashTable, iusFileName,
                       iusAttrName, iusAttrValue);
}

HRESULT QKTLoadManager::GetFileNameAttr(const CATUnicodeString& iusFileName, const CATUnicodeString& iusAttrName,
                                        CATUnicodeString* pusAttrValue, const unsigned char& ibPersistent) {
  QKTDebugUtil debug("QKTLoadManager::GetFileNameAttr", 0);
  return GetNvSetValue(ibPersistent ? &m_PersistentFileAttrHashTable : &m_TemporaryFileAttrHashTable, iusFileName,
                       iusAttrName, pusAttrValue);
}

HRESULT QKTLoadManager::SetCatiaAttr(const CATUnicodeString& iusNodeKey, const CATUnicodeString& iusAttrName,
                                     const CATUnicodeString& iusAttrValue) {
  QKTDebugUtil debug("QKTLoadManager::SetCatiaAttr", 0);
  QKTHashTableNvSetAttribute* pSet = NULL;
  QKT_CHECK_HR(GetCatiaAttributesNvSetPtr(iusNodeKey, &pSet), "QKTLoadManager::GetCatiaAttributesNvSetPtr");
  QKT_CHECK_HR(pSet->SetValue(iusAttrName, iusAttrValue), "QKTHashTableNvSetAttribute::SetValue");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetCatiaAttr(const CATUnicodeString& iusNodeKey, const CATUnicodeString& iusAttrName,
                                     CATUnicodeString* pusAttrValue) {
  QKTDebugUtil debug("QKTLoadManager::GetCatiaAttr", 0);
  return GetNvSetValue(&m_CatiaAttrHashTable, iusNodeKey, iusAttrName, pusAttrValue);
}

HRESULT QKTLoadManager::GetCatiaAttributesNvSetPtr(const CATUnicodeString& iusNodeKey,
                                                   QKTHashTableNvSetAttribute** ppCatiaAttributesNvSet) {
  QKTDebugUtil debug("QKTLoadManager::GetCatiaAttributesNvSetPtr", 0);
  QKT_ASSERT(ppCatiaAttributesNvSet != NULL);
  QKT_CHECK_HR(GetOrCreateNvSet(&m_CatiaAttrHashTable, iusNodeKey, ppCatiaAttributesNvSet), "QKTHashTableUtil::Insert");
  QKT_ASSERT(*ppCatiaAttributesNvSet != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetPdmKeyAttr(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusAttrName,
                                      const CATUnicodeString& iusAttrValue, QKTLoadManagerKeyRefs* iopRefs) {
  QKTDebugUtil debug("QKTLoadManager::SetPdmKeyAttr", 0);
  QKTLoadManagerKeyRefs& refs = iopRefs ? *iopRefs : m_pIndex->Get(iusPdmKey);
  m_pIndex->MakeSet(refs);
  QKT_ASSERT(!iusAttrName.IsNull());
  refs.SetPair(m_pIndex->NameNumber(iusAttrName, true), iusAttrValue);
  QKT_CHECK_HR(RecordKeyForPartNumberBeingLoaded(iusPdmKey, &refs), "QKTGlobVarsUtil::GetPartNumberBeingLoaded");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemovePdmKeyAttr(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTLoadManager::RemovePdmKeyAttr", 0);
  QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmKey);
  if (!pRefs || !pRefs->m_HasSet) {
    QKT_TRACE("QKTLoadManager::RemovePdmKeyAttr -> QKTHashTableUtil::Find [" + iusPdmKey + "] !");
    QKT_RETURN_OK;
  }
  QKT_ASSERT(!iusAttrName.IsNull());
  const uint32_t name = m_pIndex->NameNumber(iusAttrName, false);
  if (name != Index::kNoName) pRefs->RemovePair(name);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemovePdmKeyAttrNvSetPtr(const CATUnicodeString& iusPdmKey) {
  QKTDebugUtil debug("QKTLoadManager::RemovePdmKeyAttrNvSetPtr", 0);
  QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmKey);
  if (!pRefs || !pRefs->m_HasSet) {
    QKT_TRACE("QKTHashTableUtil::Remove -> did not find attribute with key [" + iusPdmKey + "], returning !");
    QKT_RETURN_OK;
  }
  pRefs->m_HasSet = false;
  std::vector<QKTLoadManagerKeyRefs::Pair>().swap(pRefs->m_Pairs);
  m_pIndex->DropIfEmpty(iusPdmKey, pRefs);
  QKT_RETURN_OK;
}

bool QKTLoadManager::PdmKeySetValue(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusAttrName,
                                    CATUnicodeString* pusAttrValue) {
  const QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmKey);
  if (!pRefs || !pRefs->m_HasSet) return false;
  if (iusAttrName.IsNull()) return true;  // only whether the key has a set
  const uint32_t name = m_pIndex->NameNumber(iusAttrName, false);
  const CATUnicodeString* pValue = name == Index::kNoName ? nullptr : pRefs->SetValueOf(name);
  if (!pValue) return false;
  if (pusAttrValue) *pusAttrValue = *pValue;
  return true;
}

// ============================== Per-reference flags ==============================

HRESULT QKTLoadManager::SetCatiaFileIsDvzArchiveRoot(const CATUnicodeString& iusPartNumber, const unsigned char& ibIsRoot,
                                                     const CATUnicodeString& iusArchiveFileName) {
  QKTDebugUtil debug("QKTLoadManager::SetCatiaFileIsDvzArchiveRoot", 0);
  QKT_CHECK_HR(SetPsnNodeRefAttr(iusPartNumber, kIsDvzArchiveRoot, QKTLoadManagerFlagText(ibIsRoot), 1),
               "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_CHECK_HR(SetPsnNodeRefAttr(iusPartNumber, kDvzArchiveFileName, iusArchiveFileName, 1),
               "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_TRACE("QKTLoadManager::SetCatiaFileIsDvzArchiveRoot -> [" + iusPartNumber + "] -> " +
            (ibIsRoot ? "TRUE" : "FALSE") + " , [" + iusArchiveFileName + "]");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetCatiaFileIsDvzArchiveRoot(const CATUnicodeString& iusPartNumber,
                                                     unsigned char* pbPsnReferenceIsDvzArchiveRoot,
                                                     CATUnicodeString* pusArchiveFileName) {
  QKTDebugUtil debug("QKTLoadManager::GetCatiaFileIsDvzArchiveRoot", 0);
  QKT_ASSERT(pbPsnReferenceIsDvzArchiveRoot != NULL);
  CATUnicodeString usValue;
  if (FAILED(GetPsnNodeRefAttr(iusPartNumber, kIsDvzArchiveRoot, &usValue, 1))) {
    CATError::CATCleanLastError();
    *pbPsnReferenceIsDvzArchiveRoot = 0;
    QKT_RETURN_OK;
  }
  if (usValue != usTRUE) {
    *pbPsnReferenceIsDvzArchiveRoot = 0;
    QKT_RETURN_OK;
  }
  *pbPsnReferenceIsDvzArchiveRoot = 1;
  if (pusArchiveFileName)
    QKT_CHECK_HR(GetPsnNodeRefAttr(iusPartNumber, kDvzArchiveFileName, pusArchiveFileName, 1),
                 "QKTLoadManager::GetPsnNodeRefAttr");
  QKT_RETURN_OK;
}

// ============================== Trace dump ==============================

namespace {

void PrintLinkTable(const QKTLoadManagerLinkTable& iTable) {
  CATUnicodeString usLine;
  for (const QKTLoadManagerLink* p : iTable.InOrder()) {
    if (!usLine.IsNull()) usLine += ", ";
    usLine += "[" + p->GetKey() + "]->[" + p->GetValue() + "]";
  }
  QKTDebugUtil::OutputString(usLine);
}

void PrintPairs(const CATHashTabQKTHashTableStringAttribute& iTable) {
  CATUnicodeString usLine;
  for (QKTHashTableStringAttribute* p = iTable.Next(NULL); p; p = iTable.Next(p)) {
    if (!usLine.IsNull()) usLine += ", ";
    usLine += "[" + p->GetKey() + "]->[" + p->GetValue() + "]";
  }
  QKTDebugUtil::OutputString(usLine);
}


void PrintSetTable(const CATHashTabQKTHashTableNvSetAttribute& iTable) {
  QKTDebugUtil::OutputString("");
  for (QKTHashTableNvSetAttribute* p = iTable.Next(NULL); p; p = iTable.Next(p)) {
    QKTDebugUtil::OutputString("Name-Value-Set [" + p->GetKey() + "]:");
    PrintPairs(p->GetNvSetTable());
    QKTDebugUtil::OutputString("");
  }
}

}  // namespace

HRESULT QKTLoadManager::PrintAttributes() {
  QKTDebugUtil debug("QKTLoadManager::PrintAttributes", 0);
  if (!QKTDebugUtil::GetDebugStatus()) QKT_RETURN_OK;
  const CATUnicodeString usTitle("QKTLoadManager::PrintAttributes -> ");
  QKTDebugUtil::OutputString("");
  QKTDebugUtil::OutputString("CURRENT LOAD MANAGER CONTENT BEGIN");
  QKTDebugUtil::OutputString(usTitle + "part number to part PDM keys:");
  PrintLinkTable(LinkTable(kPartNumberToPart));
  QKTDebugUtil::OutputString(usTitle + "instance info to relation PDM keys:");
  PrintLinkTable(LinkTable(kInstanceLinks));
  QKTDebugUtil::OutputString(usTitle + "file name to file PDM keys:");
  PrintLinkTable(LinkTable(kPdmObjNameToFile));
  QKTDebugUtil::OutputString(usTitle + "file name to part PDM keys:");
  PrintLinkTable(LinkTable(kPdmObjNameToPart));
  QKTDebugUtil::OutputString(usTitle + "part number to file PDM keys:");
  PrintLinkTable(LinkTable(kPartNumberToFile));
  QKTDebugUtil::OutputString(usTitle + "persistent reference attributes:");
  PrintSetTable(m_PersistentRefAttrHashTable);
  QKTDebugUtil::OutputString(usTitle + "persistent instance attributes:");
  PrintSetTable(m_PersistentInstAttrHashTable);
  QKTDebugUtil::OutputString(usTitle + "persistent file attributes:");
  PrintSetTable(m_PersistentFileAttrHashTable);
  QKTDebugUtil::OutputString(usTitle + "temporary reference attributes:");
  PrintSetTable(m_TemporaryRefAttrHashTable);
  QKTDebugUtil::OutputString(usTitle + "temporary instance attributes:");
  PrintSetTable(m_TemporaryInstAttrHashTable);
  QKTDebugUtil::OutputString(usTitle + "temporary file attributes:");
  PrintSetTable(m_TemporaryFileAttrHashTable);
  QKTDebugUtil::OutputString(usTitle + "CATIA attributes:");
  PrintSetTable(m_CatiaAttrHashTable);
  QKTDebugUtil::OutputString(usTitle + "PDM key attributes:");
  QKTDebugUtil::OutputString("");
  for (const QKTLoadManagerKeyRefs* pRefs : m_pIndex->InOrder(true)) {
    QKTDebugUtil::OutputString("Name-Value-Set [" + pRefs->Key() + "]:");
    CATUnicodeString usLine;
    for (const QKTLoadManagerKeyRefs::Pair& pair : pRefs->m_Pairs) {
      if (!usLine.IsNull()) usLine += ", ";
      usLine += "[" + m_pIndex->names[pair.name] + "]->[" + pair.value + "]";
    }
    QKTDebugUtil::OutputString(usLine);
    QKTDebugUtil::OutputString("");
  }
  QKTDebugUtil::OutputString(usTitle + "Instance info to relation attributes:");
  {
    CATUnicodeString usLine;
    for (const QKTLoadManagerKeyRefs* pRefs : m_pIndex->InOrder(false)) {
      if (!usLine.IsNull()) usLine += ", ";
      CATUnicodeString usValues;
      const std::vector<CATUnicodeString> infos = pRefs->Values(QKTLoadManagerKeyRefs::kInstanceInfos);
      for (size_t i = 0; i < infos.size(); ++i) usValues += (i > 0 ? " " : "") + infos[i];
      usLine += "[" + pRefs->Key() + "]->[" + usValues + "]";
    }
    QKTDebugUtil::OutputString(usLine);
  }
  QKTDebugUtil::OutputString(usTitle + "Links set for part number:");
  {
    CATUnicodeString usLine;
    for (const Index::RootList& list : m_pIndex->rootLists) {
      if (!usLine.IsNull()) usLine += ", ";
      CATUnicodeString usValues;
      for (size_t i = 0; i < list.keys.size(); ++i) usValues += (i > 0 ? " " : "") + list.keys[i]->Key();
      usLine += "[" + list.root + "]->[" + usValues + "]";
    }
    QKTDebugUtil::OutputString(usLine);
  }
  (void)QKTHashTableUtil::PrintFindStatistics();  // always succeeds
  QKTDebugUtil::OutputString("CURRENT LOAD MANAGER CONTENT END");
  QKTDebugUtil::OutputString("");
  QKT_RETURN_OK;
}
