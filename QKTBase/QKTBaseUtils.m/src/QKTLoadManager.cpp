#include "QKTLoadManager.h"

#include "QKTLoadManagerNames.h"

#include <cstdint>
#include <string>
#include <unordered_map>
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
// The link names as texts, made once: they name a value in a key's set at every link change.
const CATUnicodeString& LinkNameText(int iKind) {
  static const CATUnicodeString* const s_texts = new CATUnicodeString[4]{
      CATUnicodeString(kLinkNames[0]), CATUnicodeString(kLinkNames[1]), CATUnicodeString(kLinkNames[2]),
      CATUnicodeString(kLinkNames[3])};
  return s_texts[iKind];
}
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

// A link of a text (part number, object info, instance info) to a PDM key: the entry of a link
// table, which also knows where its back-reference stands among the texts linked to its key.
// Removing or moving the link then takes the back-reference out without searching for the
// text, and the text itself is held once, by the entry.
class QKTLoadManagerLink : public QKTHashTableStringAttribute {
 public:
  QKTLoadManagerLink(const CATUnicodeString& iText, const CATUnicodeString& iPdmKey)
      : QKTHashTableStringAttribute(iText, iPdmKey) {}
  QKTLoadManagerLink(const QKTLoadManagerLink&) = delete;
  QKTLoadManagerLink& operator=(const QKTLoadManagerLink&) = delete;

  QKTLoadManagerKeyRefs* m_pRefs = nullptr;  // the key's back-references holding this link, if any
  uint32_t m_Position = 0;                   // its position there
};

// Everything that links to one PDM key: per kind (the four link kinds and the instance infos)
// the links in the order they were added, all in one array tagged by kind. Each link knows its
// position: adding, removing and testing cost O(1) (amortised) and touch no text.
//
// A removed link leaves a gap that is skipped when reading; gaps at the end go at once, and the
// array is closed up (telling each moved link its new position) when the gaps outnumber the
// links, so that the closing is paid for by the removals before it.
class QKTLoadManagerKeyRefs {
 public:
  static const int kInstanceInfos = 4;
  static const int kNbKinds = 5;

  QKTLoadManagerKeyRefs() = default;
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
    m_slots.push_back(Slot{ipLink, static_cast<unsigned char>(iKind)});
    ++m_live;
    ++m_liveOfKind[iKind];
    return true;
  }
  // False when the link is not here.
  bool Remove(QKTLoadManagerLink* ipLink) {
    if (ipLink->m_pRefs != this) return false;
    Slot& s = m_slots[ipLink->m_Position];
    --m_liveOfKind[s.kind];
    --m_live;
    s.pLink = nullptr;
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
  // The text of the kind added last among those still there (the kind must not be empty).
  const CATUnicodeString& Last(int iKind) const {
    for (size_t i = m_slots.size(); i > 0; --i)
      if (m_slots[i - 1].pLink && m_slots[i - 1].kind == iKind) return m_slots[i - 1].pLink->GetKey();
    static const CATUnicodeString s_none;
    return s_none;
  }
  std::vector<CATUnicodeString> Values(int iKind) const {
    std::vector<CATUnicodeString> out;
    out.reserve(m_liveOfKind[iKind]);
    for (const Slot& s : m_slots)
      if (s.pLink && s.kind == iKind) out.push_back(s.pLink->GetKey());
    return out;
  }

  // The key's set in the "PDM key attributes" table, once found (null when not known): the
  // index forgets it whenever that set is deleted.
  QKTHashTableNvSetAttribute* m_pKeySet = nullptr;
  // The list of keys of a root being loaded that lists this key, and the index's count of
  // emptied lists when it was listed: while both hold, the key is listed there.
  const void* m_pRootList = nullptr;
  uint64_t m_RootListsEmptied = 0;

 private:
  struct Slot {
    QKTLoadManagerLink* pLink;  // null for a gap
    unsigned char kind;
  };
  static constexpr size_t kGapsKept = 8;

  void Tidy() {
    while (!m_slots.empty() && !m_slots.back().pLink) m_slots.pop_back();
    if (m_live == 0) {
      std::vector<Slot>().swap(m_slots);
      return;
    }
    if (m_slots.size() - m_live <= m_live + kGapsKept) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
      if (!m_slots[i].pLink) continue;
      m_slots[kept] = m_slots[i];
      m_slots[kept].pLink->m_Position = static_cast<uint32_t>(kept);
      ++kept;
    }
    m_slots.resize(kept);
  }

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
  std::unordered_map<std::string, QKTLoadManagerKeyRefs> refs;                                // by PDM key
  std::vector<std::unique_ptr<QKTLoadManagerFullPathInfo>> fullPaths;
  // Counts the times lists of keys of a root being loaded were emptied or deleted.
  uint64_t rootListsEmptied = 1;

  QKTLoadManagerKeyRefs* Find(const CATUnicodeString& iKey) {
    auto it = refs.find(iKey.StdString());
    return it == refs.end() ? nullptr : &it->second;
  }
  void DropIfEmpty(const CATUnicodeString& iKey) {
    auto it = refs.find(iKey.StdString());
    if (it != refs.end() && it->second.Empty()) refs.erase(it);
  }
  // Drops the back-references of the key known to be empty now (the records given are the
  // key's).
  void DropIfEmpty(const CATUnicodeString& iKey, QKTLoadManagerKeyRefs* ipRefs) {
    if (ipRefs->Empty()) refs.erase(iKey.StdString());
  }
};

#define QKT_LM_TABLE(T, E) T(&E::Hash, &E::Compare, 100)

QKTLoadManager::QKTLoadManager()
    : QKT_LM_TABLE(m_PartNumberToPartLinkHashTable, QKTHashTableStringAttribute),
      QKT_LM_TABLE(m_InstanceInfoToRelLinkHashTable, QKTHashTableStringAttribute),
      QKT_LM_TABLE(m_PdmObjNameToFileLinkHashTable, QKTHashTableStringAttribute),
      QKT_LM_TABLE(m_PdmObjNameToPartLinkHashTable, QKTHashTableStringAttribute),
      QKT_LM_TABLE(m_PartNumberToFileLinkHashTable, QKTHashTableStringAttribute),
      QKT_LM_TABLE(m_PersistentRefAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_PersistentInstAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_PersistentFileAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_TemporaryRefAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_TemporaryInstAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_TemporaryFileAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_CatiaAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_PdmKeyAttrHashTable, QKTHashTableNvSetAttribute),
      QKT_LM_TABLE(m_PdmKeyToInstanceInfosHashTable, QKTHashTableStringListAttribute),
      QKT_LM_TABLE(m_LinksSetForPartNumberHashTable, QKTHashTableStringListAttribute),
      m_pIndex(new Index()) {
  // The tables start empty: nothing to clear. The constructor runs while the library loads,
  // where no trace scope may be opened.
}

#undef QKT_LM_TABLE

QKTLoadManager::~QKTLoadManager() {
  CATHashTabQKTHashTableAttribute* tables[] = {
      &m_PartNumberToPartLinkHashTable, &m_InstanceInfoToRelLinkHashTable, &m_PdmObjNameToFileLinkHashTable,
      &m_PdmObjNameToPartLinkHashTable, &m_PartNumberToFileLinkHashTable,  &m_PersistentRefAttrHashTable,
      &m_PersistentInstAttrHashTable,   &m_PersistentFileAttrHashTable,    &m_TemporaryRefAttrHashTable,
      &m_TemporaryInstAttrHashTable,    &m_TemporaryFileAttrHashTable,     &m_CatiaAttrHashTable,
      &m_PdmKeyAttrHashTable,           &m_PdmKeyToInstanceInfosHashTable, &m_LinksSetForPartNumberHashTable};
  for (CATHashTabQKTHashTableAttribute* t : tables) DeleteEntries(*t);
}

// ============================== Tables and lifecycle ==============================

void QKTLoadManager::Init() {
  QKTDebugUtil debug("QKTLoadManager::Init", 0);
  CATHashTabQKTHashTableAttribute* tables[] = {
      &m_PartNumberToPartLinkHashTable, &m_InstanceInfoToRelLinkHashTable, &m_PdmObjNameToFileLinkHashTable,
      &m_PdmObjNameToPartLinkHashTable, &m_PartNumberToFileLinkHashTable,  &m_PersistentRefAttrHashTable,
      &m_PersistentInstAttrHashTable,   &m_PersistentFileAttrHashTable,    &m_TemporaryRefAttrHashTable,
      &m_TemporaryInstAttrHashTable,    &m_TemporaryFileAttrHashTable,     &m_CatiaAttrHashTable,
      &m_PdmKeyAttrHashTable,           &m_PdmKeyToInstanceInfosHashTable, &m_LinksSetForPartNumberHashTable};
  for (CATHashTabQKTHashTableAttribute* t : tables) (void)QKTHashTableUtil::RemoveAll(t, 1);  // fails only without a table
  m_pIndex->refs.clear();
  ++m_pIndex->rootListsEmptied;
  m_pIndex->fullPaths.clear();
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
      &m_PartNumberToPartLinkHashTable, &m_InstanceInfoToRelLinkHashTable, &m_PdmObjNameToFileLinkHashTable,
      &m_PdmObjNameToPartLinkHashTable, &m_PartNumberToFileLinkHashTable,  &m_PersistentRefAttrHashTable,
      &m_PersistentInstAttrHashTable,   &m_PersistentFileAttrHashTable,    &m_TemporaryRefAttrHashTable,
      &m_TemporaryInstAttrHashTable,    &m_TemporaryFileAttrHashTable,     &m_CatiaAttrHashTable,
      &m_PdmKeyAttrHashTable,           &m_PdmKeyToInstanceInfosHashTable, &m_LinksSetForPartNumberHashTable};
  for (CATHashTabQKTHashTableAttribute* t : tables) QKT_CHECK_HR(QKTHashTableUtil::RemoveAll(t, 1), "QKTHashTableUtil::RemoveAll");
  // The back-references go with the tables they stand beside.
  m_pIndex->refs.clear();
  ++m_pIndex->rootListsEmptied;
  QKT_RETURN_OK;
}

// ============================== Links ==============================

CATHashTabQKTHashTableStringAttribute& QKTLoadManager::LinkTable(LinkKind iKind) {
  switch (iKind) {
    case kPartNumberToPart:
      return m_PartNumberToPartLinkHashTable;
    case kPdmObjNameToFile:
      return m_PdmObjNameToFileLinkHashTable;
    case kPdmObjNameToPart:
      return m_PdmObjNameToPartLinkHashTable;
    case kPartNumberToFile:
    default:
      return m_PartNumberToFileLinkHashTable;
  }
}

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
  CATHashTabQKTHashTableStringAttribute& table = LinkTable(iKind);
  QKTLoadManagerLink* pLink = NULL;
  QKTHashTableAttribute* pFound = NULL;
  if (SUCCEEDED(QKTHashTableUtil::Find(iusText, &table, &pFound, 1))) {
    // The text's current link loses its back-reference and takes the new key in place.
    pLink = static_cast<QKTLoadManagerLink*>(pFound);
    QKT_CHECK_HR(DropBackReference(iKind, pLink), "QKTLoadManager::DropBackReference");
    pLink->SetValue(iusPdmKey);
  } else {
    CATError::CATCleanLastError();
    auto pNew = std::make_unique<QKTLoadManagerLink>(iusText, iusPdmKey);
    pLink = pNew.get();
    QKT_CHECK_HR(QKTHashTableUtil::Insert(std::move(pNew), &table, 1, 0), "QKTHashTableUtil::Insert");
  }
  // The back-reference: the link among the key's links of this kind, and its text as the value
  // shown under the link name in the key's set.
  QKTLoadManagerKeyRefs& refs = m_pIndex->refs[iusPdmKey.StdString()];
  refs.Add(iKind, pLink);
  QKT_CHECK_HR(SetPdmKeyAttr(iusPdmKey, LinkNameText(iKind), iusText, &refs), "QKTLoadManager::SetPdmKeyAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::DropBackReference(LinkKind iKind, QKTLoadManagerLink* ipLink) {
  // A link whose key is empty is handled like any other: its back-reference is under "".
  QKTLoadManagerKeyRefs* pRefs = ipLink->m_pRefs;
  if (!pRefs) QKT_RETURN_OK;
  pRefs->Remove(ipLink);
  const CATUnicodeString& usOldKey = ipLink->GetValue();
  // The key's set shows the text linked last among those still linked.
  QKTHashTableNvSetAttribute* pSet = pRefs->m_pKeySet;
  if (!pSet) {
    QKTHashTableAttribute* pSetEntry = NULL;
    if (SUCCEEDED(QKTHashTableUtil::Find(usOldKey, &m_PdmKeyAttrHashTable, &pSetEntry, 1)))
      pSet = pRefs->m_pKeySet = static_cast<QKTHashTableNvSetAttribute*>(pSetEntry);
  }
  if (pSet) {
    CATUnicodeString usShown;
    if (SUCCEEDED(pSet->GetValue(LinkNameText(iKind), &usShown)) && usShown == ipLink->GetKey()) {
      if (pRefs->Empty(iKind))
        QKT_CHECK_HR(RemovePdmKeyAttr(usOldKey, LinkNameText(iKind)), "QKTLoadManager::RemovePdmKeyAttr");
      else
        QKT_CHECK_HR(pSet->SetValue(LinkNameText(iKind), pRefs->Last(iKind)), "QKTHashTableNvSetAttribute::SetValue");
    }
  }
  CATError::CATCleanLastError();
  m_pIndex->DropIfEmpty(usOldKey, pRefs);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemoveLink(LinkKind iKind, const CATUnicodeString& iusText, const unsigned char& ibTraceMissing) {
  QKTDebugUtil debug(kRemoveNames[iKind], 0);
  CATHashTabQKTHashTableStringAttribute& table = LinkTable(iKind);
  QKTHashTableAttribute* pFound = NULL;
  if (FAILED(QKTHashTableUtil::Find(iusText, &table, &pFound, 1))) {
    CATError::CATCleanLastError();
    if (ibTraceMissing)
      QKT_TRACE(CATUnicodeString(kRemoveNames[iKind]) + kMissingTexts[iKind] + iusText + "] not found, returning");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(DropBackReference(iKind, static_cast<QKTLoadManagerLink*>(pFound)), "QKTLoadManager::DropBackReference");
  QKT_CHECK_HR_TRACE(QKTHashTableUtil::Remove(pFound, &table, 1), "QKTHashTableUtil::Remove");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::UpdateInstanceInfoToRelLink(const CATUnicodeString& iusInstanceInfo,
                                                    const CATUnicodeString& iusPdmKey) {
  QKTDebugUtil debug("QKTLoadManager::UpdateInstanceInfoToRelLink", 0);
  QKT_TRACE("QKTLoadManager::UpdateInstanceInfoToRelLink -> usInstanceInfo:[" + iusInstanceInfo + "], usPdmKey:[" +
            iusPdmKey + "]");
  QKTLoadManagerLink* pLink = NULL;
  QKTHashTableAttribute* pFound = NULL;
  if (SUCCEEDED(QKTHashTableUtil::Find(iusInstanceInfo, &m_InstanceInfoToRelLinkHashTable, &pFound, 1))) {
    // The info leaves the list of its current key and takes the new key in place.
    pLink = static_cast<QKTLoadManagerLink*>(pFound);
    QKT_CHECK_HR(RemoveInstanceInfoFromList(pLink), "QKTLoadManager::RemovePdmKeyValueFromList");
    pLink->SetValue(iusPdmKey);
  } else {
    CATError::CATCleanLastError();
    auto pNew = std::make_unique<QKTLoadManagerLink>(iusInstanceInfo, iusPdmKey);
    pLink = pNew.get();
    QKT_CHECK_HR(QKTHashTableUtil::Insert(std::move(pNew), &m_InstanceInfoToRelLinkHashTable, 1, 0),
                 "QKTHashTableUtil::Insert");
  }
  QKT_CHECK_HR(AddInstanceInfoToList(pLink), "QKTLoadManager::AddPdmKeyValueToList");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemoveInstanceInfoToRelLink(const CATUnicodeString& iusInstanceInfo,
                                                    const unsigned char& ibTraceMissing) {
  QKTDebugUtil debug("QKTLoadManager::RemoveInstanceInfoToRelLink", 0);
  QKT_TRACE("QKTLoadManager::RemoveInstanceInfoToRelLink -> usInstanceInfo:[" + iusInstanceInfo + "]");
  QKTHashTableAttribute* pFound = NULL;
  if (FAILED(QKTHashTableUtil::Find(iusInstanceInfo, &m_InstanceInfoToRelLinkHashTable, &pFound, 1))) {
    if (ibTraceMissing)
      QKT_TRACE("QKTLoadManager::RemoveInstanceInfoToRelLink -> link for instance info [" + iusInstanceInfo +
                "] not found, returning");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(RemoveInstanceInfoFromList(static_cast<QKTLoadManagerLink*>(pFound)),
               "QKTLoadManager::RemovePdmKeyValueFromList");
  QKT_CHECK_HR_TRACE(QKTHashTableUtil::Remove(pFound, &m_InstanceInfoToRelLinkHashTable, 1), "QKTHashTableUtil::Remove");
  QKT_RETURN_OK;
}

// The list of a relation key in the "instance info to relation" table holds no texts of its
// own: the key's back-references hold its instance info links in the order they joined, and
// the table keeps the order in which the keys got their first one.
HRESULT QKTLoadManager::AddInstanceInfoToList(QKTLoadManagerLink* ipLink) {
  QKTDebugUtil debug("QKTLoadManager::AddPdmKeyValueToList", 0);
  const CATUnicodeString& usKey = ipLink->GetValue();
  QKTHashTableStringListAttribute* pList = NULL;
  QKT_CHECK_HR(GetPdmKeyStringListAttrPtr(usKey, &m_PdmKeyToInstanceInfosHashTable, &pList, 1),
               "QKTLoadManager::GetPdmKeyStringListAttrPtr");
  QKT_TRACE("QKTLoadManager::AddPdmKeyValueToList -> adding value '" + ipLink->GetKey() + "' to key '" + usKey + "'.");
  QKTLoadManagerKeyRefs& refs = m_pIndex->refs[usKey.StdString()];
  refs.Add(QKTLoadManagerKeyRefs::kInstanceInfos, ipLink);
  QKT_CHECK_HR(RecordKeyForPartNumberBeingLoaded(usKey, &refs), "QKTLoadManager::RecordKeyForPartNumberBeingLoaded");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemoveInstanceInfoFromList(QKTLoadManagerLink* ipLink) {
  QKTDebugUtil debug("QKTLoadManager::RemovePdmKeyValueFromList", 0);
  const CATUnicodeString& usKey = ipLink->GetValue();
  const CATUnicodeString& usInfo = ipLink->GetKey();
  QKTHashTableStringListAttribute* pList = NULL;
  if (FAILED(GetPdmKeyStringListAttrPtr(usKey, &m_PdmKeyToInstanceInfosHashTable, &pList, 0))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTLoadManager::RemovePdmKeyValueFromList -> no entry found for key '" + usKey +
              "', can not remove value '" + usInfo + "' !");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTLoadManager::RemovePdmKeyValueFromList -> removing value '" + usInfo + "' from key '" + usKey + "'.");
  QKTLoadManagerKeyRefs* pRefs = ipLink->m_pRefs ? ipLink->m_pRefs : m_pIndex->Find(usKey);
  if (!pRefs || !pRefs->Remove(ipLink))
    QKT_TRACE("QKTHashTableStringListAttribute::RemoveValue -> value '" + usInfo + "' did not exist in list !");
  const bool bNoneLeft = !pRefs || pRefs->Empty(QKTLoadManagerKeyRefs::kInstanceInfos);
  if (pRefs) m_pIndex->DropIfEmpty(usKey, pRefs);
  if (bNoneLeft) {
    QKT_TRACE("QKTLoadManager::RemovePdmKeyValueFromList -> list is empty after removing value '" + usInfo +
              "' from key '" + usKey + "', removing entry for key.");
    (void)QKTHashTableUtil::Remove(usKey, &m_PdmKeyToInstanceInfosHashTable, 1, 1);  // never fails with a table
  }
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetInstanceInfosOfKey(const CATUnicodeString& iusPdmKey, CATListValCATUnicodeString* pInfos) {
  QKT_ASSERT(pInfos != NULL);
  pInfos->RemoveAll();
  QKTHashTableAttribute* pFound = NULL;
  if (FAILED(QKTHashTableUtil::Find(iusPdmKey, &m_PdmKeyToInstanceInfosHashTable, &pFound, 0))) QKT_RETURN_FAIL;
  if (QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmKey))
    for (const CATUnicodeString& usInfo : pRefs->Values(QKTLoadManagerKeyRefs::kInstanceInfos)) pInfos->Append(usInfo);
  QKT_RETURN_OK;
}

// ============================== String lists per PDM key ==============================

HRESULT QKTLoadManager::GetPdmKeyStringListAttrPtr(const CATUnicodeString& iusKey,
                                                   CATHashTabQKTHashTableStringListAttribute* pHashTable,
                                                   QKTHashTableStringListAttribute** ppStringListAttr,
                                                   unsigned char ibCreate) {
  QKTDebugUtil debug("QKTLoadManager::GetPdmKeyStringListAttrPtr", 0);
  QKT_ASSERT(pHashTable != NULL);
  QKT_ASSERT(ppStringListAttr != NULL);
  QKT_TRACE("QKTLoadManager::GetPdmKeyStringListAttrPtr -> trying to find string list attribute for key '" + iusKey +
            "':");
  QKTHashTableAttribute* pFound = NULL;
  if (SUCCEEDED(QKTHashTableUtil::Find(iusKey, pHashTable, &pFound, 1))) {
    *ppStringListAttr = static_cast<QKTHashTableStringListAttribute*>(pFound);
    QKT_RETURN_OK;
  }
  if (!ibCreate) {
    QKT_TRACE("QKTLoadManager::GetPdmKeyStringListAttrPtr -> string list attribute for key '" + iusKey +
              "' does not exist, returning.");
    QKT_RETURN_FAIL;
  }
  QKT_TRACE("QKTLoadManager::GetPdmKeyStringListAttrPtr -> string list attribute for key '" + iusKey +
            "' does not exist, creating it.");
  CATError::CATCleanLastError();
  auto pNew = std::make_unique<QKTHashTableStringListAttribute>(iusKey);
  QKTHashTableStringListAttribute* pStored = pNew.get();
  QKT_CHECK_HR(QKTHashTableUtil::Insert(std::move(pNew), pHashTable, 1, 1), "QKTHashTableUtil::Insert");
  *ppStringListAttr = pStored;
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RecordKeyForPartNumberBeingLoaded(const CATUnicodeString& iusPdmKey,
                                                          QKTLoadManagerKeyRefs* iopRefs) {
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPartNumberBeingLoaded(&usPartNumber), "QKTGlobVarsUtil::GetPartNumberBeingLoaded");
  if (usPartNumber.IsNull()) QKT_RETURN_OK;
  QKTHashTableStringListAttribute* pList = NULL;
  QKTHashTableAttribute* pFound = NULL;
  if (SUCCEEDED(QKTHashTableUtil::Find(usPartNumber, &m_LinksSetForPartNumberHashTable, &pFound, 1))) {
    pList = static_cast<QKTHashTableStringListAttribute*>(pFound);
  } else {
    CATError::CATCleanLastError();
    auto pNew = std::make_unique<QKTHashTableStringListAttribute>(usPartNumber);
    pList = pNew.get();
    QKT_CHECK_HR(QKTHashTableUtil::Insert(std::move(pNew), &m_LinksSetForPartNumberHashTable, 1, 1),
                 "QKTHashTableUtil::Insert");
  }
  // Listed once (the list is a set: the test costs O(1)). The key's back-references remember the
  // list they were listed in, until any such list is emptied: a key linked again in the same
  // load is not looked for in the list.
  if (iopRefs && iopRefs->m_pRootList == pList && iopRefs->m_RootListsEmptied == m_pIndex->rootListsEmptied)
    QKT_RETURN_OK;
  pList->AppendValue(iusPdmKey);
  if (iopRefs) {
    iopRefs->m_pRootList = pList;
    iopRefs->m_RootListsEmptied = m_pIndex->rootListsEmptied;
  }
  QKT_RETURN_OK;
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
  QKTHashTableAttribute* pFound = NULL;
  if (FAILED(QKTHashTableUtil::Find(iusPdmObjName, &LinkTable(iKind), &pFound, 1))) {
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
  HRESULT hr = spIPdmNodeCont->GetPdmNodeByKey(static_cast<QKTHashTableStringAttribute*>(pFound)->GetValue(),
                                               &spIPdmNode, &bExists);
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
  QKTHashTableAttribute* pFound = NULL;
  QKT_CHECK_HR(QKTHashTableUtil::Find(iusPartNumber, &LinkTable(iKind), &pFound, 1), "QKTHashTableUtil::Find");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  unsigned char bExists = 0;
  HRESULT hr = spIPdmNodeCont->GetPdmNodeByKey(static_cast<QKTHashTableStringAttribute*>(pFound)->GetValue(),
                                               pspIPdmNode, &bExists);
  QKT_CHECK_HR(hr, "QKTIPdmNodeCont::GetPdmNodeByKey");
  QKT_ASSERT(bExists);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPdmRelationForInstance(const CATUnicodeString& iusInstanceInfo,
                                                  QKTIPdmRelNode_var* pspIPdmRelNode) {
  QKTDebugUtil debug("QKTLoadManager::GetPdmRelationForInstance", 0);
  QKT_ASSERT(!iusInstanceInfo.IsNull());
  QKT_ASSERT(pspIPdmRelNode != NULL);
  QKTHashTableAttribute* pFound = NULL;
  QKT_CHECK_HR(QKTHashTableUtil::Find(iusInstanceInfo, &m_InstanceInfoToRelLinkHashTable, &pFound, 1),
               "QKTHashTableUtil::Find");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKTIPdmNode_var spIPdmNode;
  unsigned char bExists = 0;
  HRESULT hr = spIPdmNodeCont->GetPdmNodeByKey(static_cast<QKTHashTableStringAttribute*>(pFound)->GetValue(),
                                               &spIPdmNode, &bExists);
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
  return GetPdmRelationForInstance(iusParentPartNumber + "/" + iusInstanceName, pspIPdmRelNode);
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

void QKTLoadManager::RemoveFromParentChildInstanceInfos(const CATUnicodeString& iusInstanceInfo) {
  // The parent part number is the text before one of the "/" of the instance info; part numbers
  // and instance names may hold "/" themselves, so every cut is tried, and the info leaves the
  // record of each candidate parent that lists it.
  const std::string& info = iusInstanceInfo.StdString();
  for (size_t cut = info.find('/'); cut != std::string::npos; cut = info.find('/', cut + 1)) {
    const CATUnicodeString usParent(info.substr(0, cut));
    if (usParent.IsNull()) continue;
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

HRESULT QKTLoadManager::RemoveAllLinksToPdmKey(const CATUnicodeString& iusPdmNodeKey,
                                               const CATUnicodeString& iusSupersedingPdmNodeKey) {
  QKTDebugUtil debug("QKTLoadManager::RemoveAllLinksToPdmKey", 0);
  QKT_ASSERT(!iusPdmNodeKey.IsNull());
  QKT_TRACE("QKTLoadManager::RemoveAllLinksToPdmKey -> usPdmNodeKey:[" + iusPdmNodeKey + "], usSupersedingPdmNodeKey:[" +
            iusSupersedingPdmNodeKey + "]");
  const bool bMove = !iusSupersedingPdmNodeKey.IsNull();
  if (bMove && iusSupersedingPdmNodeKey == iusPdmNodeKey) QKT_RETURN_OK;  // every link points there already

  // Copies of the key's texts: the updates and removals below change the originals. Nothing
  // below can fail once the arguments are checked, so the call moves or removes all links or,
  // on a broken argument, none.
  std::vector<CATUnicodeString> texts[kNbLinkKinds];
  std::vector<CATUnicodeString> instanceInfos;
  if (QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmNodeKey)) {
    for (int k = 0; k < kNbLinkKinds; ++k) texts[k] = pRefs->Values(k);
    instanceInfos = pRefs->Values(QKTLoadManagerKeyRefs::kInstanceInfos);
  }
  for (int k = 0; k < kNbLinkKinds; ++k) {
    for (const CATUnicodeString& usText : texts[k]) {
      QKT_TRACE("[" + iusPdmNodeKey + "] -> processing [" + kLinkNames[k] + "] of [" + usText + "]");
      if (bMove)
        QKT_CHECK_HR(UpdateLink(static_cast<LinkKind>(k), usText, iusSupersedingPdmNodeKey), kUpdateNames[k]);
      else
        QKT_CHECK_HR(RemoveLink(static_cast<LinkKind>(k), usText, 1), kRemoveNames[k]);
    }
  }
  if (!bMove) QKT_CHECK_HR(RemovePdmKeyAttrNvSetPtr(iusPdmNodeKey), "QKTLoadManager::RemovePdmKeyAttrNvSetPtr");

  QKTHashTableStringListAttribute* pList = NULL;
  if (FAILED(GetPdmKeyStringListAttrPtr(iusPdmNodeKey, &m_PdmKeyToInstanceInfosHashTable, &pList, 0))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTLoadManager::RemoveAllLinksToPdmKey -> no entry found for key '" + iusPdmNodeKey + "', returning.");
    m_pIndex->DropIfEmpty(iusPdmNodeKey);
    QKT_RETURN_OK;
  }
  // The key's whole list goes at once; each instance info then leaves (or changes) its link.
  (void)QKTHashTableUtil::Remove(iusPdmNodeKey, &m_PdmKeyToInstanceInfosHashTable, 1, 0);  // never fails with a table
  if (QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmNodeKey)) pRefs->Clear(QKTLoadManagerKeyRefs::kInstanceInfos);
  m_pIndex->DropIfEmpty(iusPdmNodeKey);
  for (const CATUnicodeString& usInfo : instanceInfos) {
    if (bMove) {
      QKT_CHECK_HR(UpdateInstanceInfoToRelLink(usInfo, iusSupersedingPdmNodeKey),
                   "QKTLoadManager::UpdateInstanceInfoToRelLink");
    } else {
      QKT_CHECK_HR(RemoveInstanceInfoToRelLink(usInfo, 1), "QKTLoadManager::RemoveInstanceInfoToRelLink");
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

HRESULT QKTLoadManager::RemoveLinksForRootPartNumber(const CATUnicodeString& iusRootPartNumber) {
  QKTDebugUtil debug("QKTLoadManager::RemoveLinksForRootPartNumber", 0);
  QKTHashTableAttribute* pFound = NULL;
  if (FAILED(QKTHashTableUtil::Find(iusRootPartNumber, &m_LinksSetForPartNumberHashTable, &pFound, 1))) {
    CATError::CATCleanLastError();
    QKT_RETURN_OK;
  }
  QKTHashTableStringListAttribute* pList = static_cast<QKTHashTableStringListAttribute*>(pFound);
  const CATListValCATUnicodeString keys = pList->GetValues();
  for (int i = 1; i <= keys.Size(); ++i) {
    CATUnicodeString usPosition;
    usPosition.BuildFromNum(i);
    if (FAILED(RemoveAllLinksToPdmKey(keys[i], CATUnicodeString()))) {
      CATError::CATCleanLastError();
      QKT_TRACE("QKTLoadManager::RemoveLinksForRootPartNumber -> i:" + usPosition + ", RemoveAllLinksToPdmKey !");
    } else {
      QKT_TRACE("QKTLoadManager::RemoveLinksForRootPartNumber -> i:" + usPosition + ", removed link to [" + keys[i] + "]");
    }
  }
  // The removals may have listed keys again (a load running): the list is emptied after them.
  pList->RemoveAllValues();
  ++m_pIndex->rootListsEmptied;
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
                          {kPdmNodeType, CATUnicodeString(), 1, false}, {kCreatedAtLoad, usFALSE, 0, false}};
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
  QKTHashTableNvSetAttribute* pSet = iopRefs ? iopRefs->m_pKeySet : NULL;
  if (!pSet) {
    QKT_CHECK_HR(GetPdmKeyAttrNvSetPtr(iusPdmKey, &pSet), "QKTLoadManager::GetPdmKeyAttrNvSetPtr");
    if (iopRefs) iopRefs->m_pKeySet = pSet;
  }
  QKT_CHECK_HR(pSet->SetValue(iusAttrName, iusAttrValue), "QKTHashTableNvSetAttribute::SetValue");
  QKT_CHECK_HR(RecordKeyForPartNumberBeingLoaded(iusPdmKey, iopRefs), "QKTGlobVarsUtil::GetPartNumberBeingLoaded");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemovePdmKeyAttr(const CATUnicodeString& iusPdmKey, const CATUnicodeString& iusAttrName) {
  QKTDebugUtil debug("QKTLoadManager::RemovePdmKeyAttr", 0);
  QKTHashTableAttribute* pFound = NULL;
  if (FAILED(QKTHashTableUtil::Find(iusPdmKey, &m_PdmKeyAttrHashTable, &pFound, 1))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTLoadManager::RemovePdmKeyAttr -> QKTHashTableUtil::Find [" + iusPdmKey + "] !");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(static_cast<QKTHashTableNvSetAttribute*>(pFound)->RemoveValue(iusAttrName),
               "QKTHashTableNvSetAttribute::RemoveValue");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPdmKeyAttrNvSetPtr(const CATUnicodeString& iusPdmKey,
                                              QKTHashTableNvSetAttribute** ppPdmKeyAttributesNvSet) {
  QKTDebugUtil debug("QKTLoadManager::GetPdmKeyAttrNvSetPtr", 0);
  QKT_ASSERT(ppPdmKeyAttributesNvSet != NULL);
  QKT_CHECK_HR(GetOrCreateNvSet(&m_PdmKeyAttrHashTable, iusPdmKey, ppPdmKeyAttributesNvSet), "QKTHashTableUtil::Insert");
  QKT_ASSERT(*ppPdmKeyAttributesNvSet != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::RemovePdmKeyAttrNvSetPtr(const CATUnicodeString& iusPdmKey) {
  QKTDebugUtil debug("QKTLoadManager::RemovePdmKeyAttrNvSetPtr", 0);
  if (QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(iusPdmKey)) pRefs->m_pKeySet = NULL;
  if (FAILED(QKTHashTableUtil::Remove(iusPdmKey, &m_PdmKeyAttrHashTable, 1, 1))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTLoadManager::RemovePdmKeyAttrNvSetPtr -> QKTHashTableUtil::Remove [" + iusPdmKey + "] !");
  }
  QKT_RETURN_OK;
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

void PrintLinkTable(const CATHashTabQKTHashTableStringAttribute& iTable) {
  CATUnicodeString usLine;
  for (QKTHashTableStringAttribute* p = iTable.Next(NULL); p; p = iTable.Next(p)) {
    if (!usLine.IsNull()) usLine += ", ";
    usLine += "[" + p->GetKey() + "]->[" + p->GetValue() + "]";
  }
  QKTDebugUtil::OutputString(usLine);
}

void PrintListTable(const CATHashTabQKTHashTableStringListAttribute& iTable) {
  CATUnicodeString usLine;
  for (QKTHashTableStringListAttribute* p = iTable.Next(NULL); p; p = iTable.Next(p)) {
    if (!usLine.IsNull()) usLine += ", ";
    CATUnicodeString usValues;
    const CATListValCATUnicodeString values = p->GetValues();
    for (int i = 1; i <= values.Size(); ++i) usValues += (i > 1 ? " " : "") + values[i];
    usLine += "[" + p->GetKey() + "]->[" + usValues + "]";
  }
  QKTDebugUtil::OutputString(usLine);
}

void PrintSetTable(const CATHashTabQKTHashTableNvSetAttribute& iTable) {
  QKTDebugUtil::OutputString("");
  for (QKTHashTableNvSetAttribute* p = iTable.Next(NULL); p; p = iTable.Next(p)) {
    QKTDebugUtil::OutputString("Name-Value-Set [" + p->GetKey() + "]:");
    PrintLinkTable(p->GetNvSetTable());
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
  PrintLinkTable(m_PartNumberToPartLinkHashTable);
  QKTDebugUtil::OutputString(usTitle + "instance info to relation PDM keys:");
  PrintLinkTable(m_InstanceInfoToRelLinkHashTable);
  QKTDebugUtil::OutputString(usTitle + "file name to file PDM keys:");
  PrintLinkTable(m_PdmObjNameToFileLinkHashTable);
  QKTDebugUtil::OutputString(usTitle + "file name to part PDM keys:");
  PrintLinkTable(m_PdmObjNameToPartLinkHashTable);
  QKTDebugUtil::OutputString(usTitle + "part number to file PDM keys:");
  PrintLinkTable(m_PartNumberToFileLinkHashTable);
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
  PrintSetTable(m_PdmKeyAttrHashTable);
  QKTDebugUtil::OutputString(usTitle + "Instance info to relation attributes:");
  {
    CATUnicodeString usLine;
    for (QKTHashTableStringListAttribute* p = m_PdmKeyToInstanceInfosHashTable.Next(NULL); p;
         p = m_PdmKeyToInstanceInfosHashTable.Next(p)) {
      if (!usLine.IsNull()) usLine += ", ";
      CATUnicodeString usValues;
      if (QKTLoadManagerKeyRefs* pRefs = m_pIndex->Find(p->GetKey())) {
        const std::vector<CATUnicodeString> infos = pRefs->Values(QKTLoadManagerKeyRefs::kInstanceInfos);
        for (size_t i = 0; i < infos.size(); ++i) usValues += (i > 0 ? " " : "") + infos[i];
      }
      usLine += "[" + p->GetKey() + "]->[" + usValues + "]";
    }
    QKTDebugUtil::OutputString(usLine);
  }
  QKTDebugUtil::OutputString(usTitle + "Links set for part number:");
  PrintListTable(m_LinksSetForPartNumberHashTable);
  (void)QKTHashTableUtil::PrintFindStatistics();  // always succeeds
  QKTDebugUtil::OutputString("CURRENT LOAD MANAGER CONTENT END");
  QKTDebugUtil::OutputString("");
  QKT_RETURN_OK;
}
