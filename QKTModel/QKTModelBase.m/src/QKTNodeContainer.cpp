#include "QKTNodeContainer.h"
#include "QKTNodeContainerMember.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMNode.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTENodeAttributesOnNode.h"
#include "QKTHashTableAttribute.h"
#include "QKTINodeAttributes.h"
#include "QKTXmlTree.h"
#include "QKTINodeRelations.h"
#include "QKTNodeKey.h"
#include "QKTXmlUtil.h"

namespace {
const uint32_t kNone = UINT32_MAX;
}  // namespace

struct QKTNodeContainer::Entry {
  QKTNodeKeyRef key;                // the key the node is filed under
  CATBaseUnknown* pNode = nullptr;  // one reference held; null for a free entry
  uint32_t uiPrev = kNone;          // in its bucket
  uint32_t uiNext = kNone;          // in its bucket; for a free entry the next free one
};

// The entries by number, in chunks of 4096 that never move once full size: a container of many
// nodes costs one allocation per 4096 of them. The first chunk starts at 16 entries and grows to
// full size by moving its entries (nobody keeps an entry's address across the taking of
// another), so a container of few nodes stays small. A freed number is the first taken again;
// the chunks go at once when every entry is free.
class QKTNodeContainer::EntryTable {
 public:
  Entry& operator[](uint32_t iEntry) { return m_Chunks[iEntry >> kShift][iEntry & kMask]; }
  const Entry& operator[](uint32_t iEntry) const { return m_Chunks[iEntry >> kShift][iEntry & kMask]; }
  // An entry for the key and the node, which it takes a reference on.
  uint32_t Take(QKTNodeKeyRef&& ioKey, CATBaseUnknown* ipNode) {
    uint32_t uiEntry = m_uiFree;
    if (uiEntry != kNone) {
      m_uiFree = (*this)[uiEntry].uiNext;
    } else {
      if (m_uiMade == m_uiRoom) MakeRoom();
      uiEntry = m_uiMade++;
    }
    Entry& entry = (*this)[uiEntry];
    entry.key = std::move(ioKey);
    entry.pNode = ipNode;
    ipNode->AddRef();
    entry.uiPrev = entry.uiNext = kNone;
    return uiEntry;
  }
  // The entry lets go of its key and node; the caller is done with it (the node's last
  // reference may go here).
  void Free(uint32_t iEntry) {
    Entry& entry = (*this)[iEntry];
    CATBaseUnknown* pNode = entry.pNode;
    entry.key.Reset();
    entry.pNode = nullptr;
    entry.uiPrev = kNone;
    entry.uiNext = m_uiFree;
    m_uiFree = iEntry;
    if (pNode) pNode->Release();
  }
  // Every entry is free: the chunks go.
  void Clear() {
    std::vector<std::unique_ptr<Entry[]>>().swap(m_Chunks);
    m_uiFree = kNone;
    m_uiMade = m_uiRoom = 0;
  }

 private:
  static const unsigned kShift = 12;
  static const uint32_t kChunk = 1u << kShift;
  static const uint32_t kMask = kChunk - 1;
  static const uint32_t kFirstRoom = 16;
  void MakeRoom() {
    if (m_uiRoom >= kChunk) {
      m_Chunks.emplace_back(new Entry[kChunk]);
      m_uiRoom += kChunk;
      return;
    }
    const uint32_t uiRoom = m_uiRoom == 0 ? kFirstRoom : 2 * m_uiRoom;
    std::unique_ptr<Entry[]> pFirst(new Entry[uiRoom]);
    for (uint32_t i = 0; i < m_uiMade; ++i) pFirst[i] = std::move(m_Chunks[0][i]);
    if (m_Chunks.empty())
      m_Chunks.push_back(std::move(pFirst));
    else
      m_Chunks[0] = std::move(pFirst);
    m_uiRoom = uiRoom;
  }
  std::vector<std::unique_ptr<Entry[]>> m_Chunks;
  uint32_t m_uiFree = kNone;  // the first free entry
  uint32_t m_uiMade = 0;      // entries made, free or not
  uint32_t m_uiRoom = 0;      // entries the chunks hold
};

// Open addressing with linear probing over one table of (hash, entry number) slots, at most four
// fifths full: a lookup compares hashes in contiguous slots and stops at the first empty one
// (at that fill a lookup that finds nothing walks a few slots, one or two cache lines). A slot's
// home is its hash spread over all bits and scaled to the table, so a table may have any size
// and a reserved one fits its entries closely. A removal moves the slots after it back into the
// gap where their homes allow, so no removed marks are left behind.
class QKTNodeContainer::EntryIndex {
 public:
  template <class Match>
  uint32_t Find(uint32_t iHash, Match iMatch) const {
    if (m_nFull == 0) return kNone;
    for (size_t i = Home(iHash);; i = Next(i)) {
      const Slot& slot = m_Slots[i];
      if (slot.uiEntry == kNone) return kNone;
      if (slot.uiHash == iHash && iMatch(slot.uiEntry)) return slot.uiEntry;
    }
  }
  // Files the entry unless an entry that iMatch accepts is there: that one then, else none; one
  // walk of the slots for both.
  template <class Match>
  uint32_t FindOrInsert(uint32_t iHash, uint32_t iEntry, Match iMatch) {
    MakeRoomForOneMore();
    size_t i = Home(iHash);
    for (;; i = Next(i)) {
      const Slot& slot = m_Slots[i];
      if (slot.uiEntry == kNone) break;
      if (slot.uiHash == iHash && iMatch(slot.uiEntry)) return slot.uiEntry;
    }
    m_Slots[i] = Slot{iHash, iEntry};
    ++m_nFull;
    return kNone;
  }
  // The caller makes sure the entry is not there yet.
  void Insert(uint32_t iHash, uint32_t iEntry) {
    MakeRoomForOneMore();
    size_t i = Home(iHash);
    while (m_Slots[i].uiEntry != kNone) i = Next(i);
    m_Slots[i] = Slot{iHash, iEntry};
    ++m_nFull;
  }
  void Erase(uint32_t iHash, uint32_t iEntry) {
    if (m_nFull == 0) return;
    size_t i = Home(iHash);
    for (; m_Slots[i].uiEntry != iEntry; i = Next(i))
      if (m_Slots[i].uiEntry == kNone) return;
    // The slots of the run after the gap whose home is not between the gap and themselves move
    // back into it; the gap moves to where they were.
    for (size_t j = Next(i);; j = Next(j)) {
      const Slot& slot = m_Slots[j];
      if (slot.uiEntry == kNone) break;
      const size_t home = Home(slot.uiHash);
      const bool bStays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
      if (bStays) continue;
      m_Slots[i] = slot;
      i = j;
    }
    m_Slots[i] = Slot{0, kNone};
    --m_nFull;
  }
  // Room for iEntries entries in all without a rebuild.
  void Reserve(size_t iEntries) {
    if (SlotsFor(iEntries) > m_Slots.size()) Rebuild(SlotsFor(iEntries));
  }
  // No entry: the table goes.
  void Clear() {
    std::vector<Slot>().swap(m_Slots);
    m_nFull = 0;
  }

 private:
  struct Slot {
    uint32_t uiHash;
    uint32_t uiEntry;  // none: empty
  };
  static size_t SlotsFor(size_t iEntries) { return std::max<size_t>(16, iEntries + iEntries / 4 + 1); }
  // The key hash keeps its low byte for the buckets; the index spreads all its bits, then takes
  // the high ones scaled to the table's size.
  size_t Home(uint32_t iHash) const {
    return static_cast<size_t>((static_cast<uint64_t>(iHash * 2654435761u) * m_Slots.size()) >> 32);
  }
  size_t Next(size_t i) const { return i + 1 == m_Slots.size() ? 0 : i + 1; }
  void MakeRoomForOneMore() {
    if (SlotsFor(m_nFull + 1) > m_Slots.size()) Rebuild(SlotsFor(2 * (m_nFull + 1)));
  }
  void Rebuild(size_t iSlots) {
    std::vector<Slot> old(iSlots, Slot{0, kNone});
    old.swap(m_Slots);
    for (const Slot& slot : old) {
      if (slot.uiEntry == kNone) continue;
      size_t i = Home(slot.uiHash);
      while (m_Slots[i].uiEntry != kNone) i = Next(i);
      m_Slots[i] = slot;
    }
  }
  std::vector<Slot> m_Slots;
  size_t m_nFull = 0;
};

void QKTNodeContainer::Link(Bucket& ioBucket, uint32_t iEntry) {
  Entry& entry = (*m_pEntries)[iEntry];
  entry.uiPrev = ioBucket.uiLast;
  entry.uiNext = kNone;
  if (ioBucket.uiLast != kNone)
    (*m_pEntries)[ioBucket.uiLast].uiNext = iEntry;
  else
    ioBucket.uiFirst = iEntry;
  ioBucket.uiLast = iEntry;
}

void QKTNodeContainer::Unlink(Bucket& ioBucket, uint32_t iEntry) {
  Entry& entry = (*m_pEntries)[iEntry];
  (entry.uiPrev != kNone ? (*m_pEntries)[entry.uiPrev].uiNext : ioBucket.uiFirst) = entry.uiNext;
  (entry.uiNext != kNone ? (*m_pEntries)[entry.uiNext].uiPrev : ioBucket.uiLast) = entry.uiPrev;
  entry.uiPrev = entry.uiNext = kNone;
}

QKTNodeContainer::Bucket& QKTNodeContainer::BucketOf(uint32_t iEntry) {
  return m_NodeLists[(*m_pEntries)[iEntry].key.Hash() & 0xFF];
}

void QKTNodeContainer::LetGo(uint32_t iEntry, unsigned int iNodeHash) {
  Unlink(BucketOf(iEntry), iEntry);
  m_pByKey->Erase((*m_pEntries)[iEntry].key.Hash(), iEntry);
  m_pByNode->Erase(iNodeHash, iEntry);
  m_pEntries->Free(iEntry);
  // An emptied container gives its chunks and tables back.
  if (--m_nNodes > 0) return;
  m_pByKey->Clear();
  m_pByNode->Clear();
  m_pEntries->Clear();
}

void QKTNodeContainer::ReserveNodes(size_t iMore) {
  m_pByKey->Reserve(m_nNodes + iMore);
  m_pByNode->Reserve(m_nNodes + iMore);
}

namespace {
unsigned int KeyHash(const CATUnicodeString& iusKey) {
  unsigned int uiHash = 0;
  uiHash %= iusKey;
  return uiHash;
}
unsigned int NodeHash(const CATBaseUnknown* ipNode) {
  const unsigned long long v = reinterpret_cast<unsigned long long>(ipNode) >> 4;
  return static_cast<unsigned int>(v ^ (v >> 32));
}
}  // namespace

uint32_t QKTNodeContainer::FindEntry(const CATUnicodeString& iusKey) const {
  // An empty container answers without a look at its tables (the first merge into it asks for
  // every key of the response).
  if (m_nNodes == 0) return kNone;
  const std::string& key = iusKey.StdString();
  const EntryTable& entries = *m_pEntries;
  return m_pByKey->Find(KeyHash(iusKey),
                        [&key, &entries](uint32_t iEntry) { return entries[iEntry].key.Text().StdString() == key; });
}

uint32_t QKTNodeContainer::FindEntryOfNode(const CATBaseUnknown* ipNode) const {
  const EntryTable& entries = *m_pEntries;
  return m_pByNode->Find(NodeHash(ipNode),
                         [ipNode, &entries](uint32_t iEntry) { return entries[iEntry].pNode->GetImpl() == ipNode; });
}

QKTNodeContainer::QKTNodeContainer()
    : m_pEntries(new EntryTable), m_pByKey(new EntryIndex), m_pByNode(new EntryIndex) {
  CATIDOMElement_var spRoot;
  if (FAILED(QKTNodeContainer::GetXmlDocumentRootElement(&spRoot))) QKT_TRACE("GetXmlDocumentRootElement FAILED");
}

QKTNodeContainer::~QKTNodeContainer() {
  EntryTable& entries = *m_pEntries;
  // Relations hold counted handles both ways; dropping them here keeps the nodes of a container
  // from outliving it through each other.
  for (Bucket& bucket : m_NodeLists)
    for (uint32_t i = bucket.uiFirst; i != kNone; i = entries[i].uiNext) {
      CATBaseUnknown_var spNode(entries[i].pNode);
      QKTINodeRelations_var spINodeRelations(spNode);
      // Nothing can be reported from a destructor: a node whose relations fail keeps them.
      if (!!spINodeRelations) (void)spINodeRelations->RemoveAllRels(NULL);
      // A node that outlives the container must not refer to it any more.
      if (QKTNodeContainerMember* pMember = QKTFindContainerMember(spNode)) pMember->LeaveContainer(GetImpl());
    }
  // The entries let go of their nodes, bucket by bucket.
  for (Bucket& bucket : m_NodeLists)
    while (bucket.uiFirst != kNone) {
      const uint32_t i = bucket.uiFirst;
      Unlink(bucket, i);
      entries.Free(i);
    }
}

HRESULT QKTNodeContainer::AppendNode(const CATBaseUnknown_var& ispNode) {
  QKTDebugUtil debug("QKTNodeContainer::AppendNode", 0);
  QKTINodeAttributes_var spINodeAttributesOnNode(ispNode);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  // The entry holds the node's own key block (read once, not copied).
  QKTNodeKeyRef key;
  QKT_CHECK_HR(QKTNodeKeyOf(spINodeAttributesOnNode, &key), "QKTNodeKeyOf");
  const unsigned int uiHash = key.Hash();
  // The entry is made first and filed by key in the same walk that looks for the key.
  const uint32_t uiEntry = m_pEntries->Take(std::move(key), ispNode.GetPointer());
  const EntryTable& entries = *m_pEntries;
  const std::string& text = entries[uiEntry].key.Text().StdString();
  const bool bKeyIsNew = m_pByKey->FindOrInsert(uiHash, uiEntry, [&text, &entries](uint32_t iEntry) {
    return entries[iEntry].key.Text().StdString() == text;
  }) == kNone;
  if (!bKeyIsNew) m_pEntries->Free(uiEntry);
  QKT_ASSERT(bKeyIsNew);
  Link(m_NodeLists[uiHash & 0xFF], uiEntry);
  m_pByNode->Insert(NodeHash(ispNode.Impl()), uiEntry);
  ++m_nNodes;
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::ReplaceNode(const CATBaseUnknown_var& ispOldNode, const CATBaseUnknown_var& ispNewNode) {
  QKTDebugUtil debug("QKTNodeContainer::ReplaceNode", 0);
  QKT_CHECK_VAR(ispOldNode);
  QKT_CHECK_VAR(ispNewNode);
  const uint32_t uiEntry = FindEntryOfNode(ispOldNode.Impl());
  QKTINodeAttributes_var spINodeAttributesOnNewNode(ispNewNode);
  QKT_CHECK_VAR(spINodeAttributesOnNewNode);
  QKTNodeKeyRef newKey;
  QKT_CHECK_HR(QKTNodeKeyOf(spINodeAttributesOnNewNode, &newKey), "QKTNodeKeyOf");
  if (uiEntry == kNone || (*m_pEntries)[uiEntry].key.Text() != newKey.Text() ||
      FindEntryOfNode(ispNewNode.Impl()) != kNone) {
    // Not the case this step is for: the two steps it stands for.
    CATBaseUnknown_var spOld(ispOldNode), spNew(ispNewNode);
    QKT_CHECK_HR(RemoveNodeFromContainer(&spOld, &spNew), "RemoveNodeFromContainer");
    QKT_CHECK_HR(AppendNode(ispNewNode), "AppendNode");
    QKT_RETURN_OK;
  }
  // Holds the old node until the end, whatever becomes of the entry.
  const CATBaseUnknown_var spOldNode(ispOldNode);
  QKTINodeRelations_var spINodeRelationsOnOldNode(spOldNode), spINodeRelationsOnNewNode(ispNewNode);
  QKT_CHECK_VAR(spINodeRelationsOnOldNode);
  QKT_CHECK_VAR(spINodeRelationsOnNewNode);
  QKT_CHECK_HR(spINodeRelationsOnOldNode->RemoveAllRels(&spINodeRelationsOnNewNode), "QKTINodeRelations::RemoveAllRels");
  QKT_CHECK_HR(TakeElementOutOfItsTree(spOldNode), "TakeElementOutOfItsTree");
  m_pByNode->Erase(NodeHash(spOldNode.Impl()), uiEntry);
  Bucket& bucket = BucketOf(uiEntry);
  Unlink(bucket, uiEntry);
  Link(bucket, uiEntry);
  Entry& entry = (*m_pEntries)[uiEntry];
  // The entry takes the new node's key block when it is the same key (the old node's block may
  // then go with the old node); a key of another hash stays as it was filed.
  if (newKey.Hash() == entry.key.Hash()) entry.key = std::move(newKey);
  CATBaseUnknown* pOld = entry.pNode;
  entry.pNode = ispNewNode.GetPointer();
  entry.pNode->AddRef();
  pOld->Release();  // spOldNode still holds it
  m_pByNode->Insert(NodeHash(ispNewNode.Impl()), uiEntry);
  if (QKTNodeContainerMember* pMember = QKTFindContainerMember(spOldNode)) pMember->LeaveContainer(GetImpl());
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::TakeElementOutOfItsTree(const CATBaseUnknown_var& ispNode) {
  QKTINodeAttributes_var spINodeAttributesOnNode(ispNode);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  // A node that keeps its element as a tree stands in no document; only an element it handed
  // out may have been placed in one.
  CATIDOMElement_var spIDOMElement;
  const QKTENodeAttributesOnNode* pTreeOwner =
      dynamic_cast<const QKTENodeAttributesOnNode*>(static_cast<QKTINodeAttributes*>(spINodeAttributesOnNode));
  if (pTreeOwner)
    spIDOMElement = pTreeOwner->GetHandedOutXmlElement();
  else
    QKT_CHECK_HR(spINodeAttributesOnNode->GetXmlElement(&spIDOMElement), "spINodeAttributesOnNode->GetXmlElement");
  if (!!spIDOMElement) {
    CATIDOMNode_var spIDOMNode(spIDOMElement);
    QKT_CHECK_VAR(spIDOMNode);
    CATIDOMNode_var spIDOMNodeOnParent;
    QKT_CHECK_HR(spIDOMNode->GetParentNode(spIDOMNodeOnParent), "spIDOMNode->GetParentNode");
    if (!!spIDOMNodeOnParent)
      QKT_CHECK_HR(spIDOMNodeOnParent->RemoveChild(spIDOMNode), "spIDOMNodeOnParent->RemoveChild");
  }
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::GetNodeByKey(const CATUnicodeString& iusKey, CATBaseUnknown_var* pspBaseUnknownOnNode,
                                       unsigned char* pbNodeFound) {
  QKT_ASSERT(pspBaseUnknownOnNode != NULL);
  QKT_ASSERT(pbNodeFound != NULL);
  *pbNodeFound = FALSE;
  const uint32_t uiEntry = FindEntry(iusKey);
  if (uiEntry != kNone) {
    *pspBaseUnknownOnNode = (*m_pEntries)[uiEntry].pNode;
    *pbNodeFound = TRUE;
  }
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::RemoveNodeFromContainer(CATBaseUnknown_var* pspBaseUnknownOnNode,
                                                  CATBaseUnknown_var* pspBaseUnknownOnNodeToTransferRelationsTo) {
  QKTDebugUtil debug("QKTNodeContainer::RemoveNodeFromContainer", 0);
  QKT_ASSERT(pspBaseUnknownOnNode != NULL);
  QKT_CHECK_VAR(*pspBaseUnknownOnNode);
  // Holds the node until the end, whatever the caller's handle is.
  const CATBaseUnknown_var spNode(*pspBaseUnknownOnNode);
  QKTINodeRelations_var spINodeRelationsOnNode(spNode);
  QKT_CHECK_VAR(spINodeRelationsOnNode);
  if (pspBaseUnknownOnNodeToTransferRelationsTo) {
    QKT_CHECK_VAR(*pspBaseUnknownOnNodeToTransferRelationsTo);
    QKTINodeRelations_var spINodeRelationsOnNodeToTransferRelationsTo(*pspBaseUnknownOnNodeToTransferRelationsTo);
    QKT_CHECK_VAR(spINodeRelationsOnNodeToTransferRelationsTo);
    QKT_CHECK_HR(spINodeRelationsOnNode->RemoveAllRels(&spINodeRelationsOnNodeToTransferRelationsTo),
                 "QKTINodeRelations::RemoveAllRels");
  } else {
    QKT_CHECK_HR(spINodeRelationsOnNode->RemoveAllRels(NULL), "QKTINodeRelations::RemoveAllRels");
  }
  QKTINodeAttributes_var spINodeAttributesOnNode(spNode);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  const unsigned int uiNodeHash = NodeHash(spNode.Impl());
  const uint32_t uiEntry = FindEntryOfNode(spNode.Impl());
  if (uiEntry == kNone) QKT_RETURN_OK;
  QKT_CHECK_HR(TakeElementOutOfItsTree(spNode), "TakeElementOutOfItsTree");
  LetGo(uiEntry, uiNodeHash);
  if (QKTNodeContainerMember* pMember = QKTFindContainerMember(spNode)) pMember->LeaveContainer(GetImpl());
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::DropNode(const CATBaseUnknown_var& ispNode) {
  QKT_CHECK_VAR(ispNode);
  const unsigned int uiNodeHash = NodeHash(ispNode.Impl());
  const uint32_t uiEntry = FindEntryOfNode(ispNode.Impl());
  if (uiEntry == kNone) QKT_RETURN_OK;
  LetGo(uiEntry, uiNodeHash);
  if (QKTNodeContainerMember* pMember = QKTFindContainerMember(ispNode)) pMember->LeaveContainer(GetImpl());
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::RemoveNodeFromContainer(const CATUnicodeString& iusKey) {
  QKTDebugUtil debug("QKTNodeContainer::RemoveNodeFromContainer", 0);
  CATBaseUnknown_var spNode;
  unsigned char bFound = FALSE;
  QKT_CHECK_HR(GetNodeByKey(iusKey, &spNode, &bFound), "GetNodeByKey");
  if (!bFound) QKT_RETURN_FAIL;
  QKT_CHECK_HR(RemoveNodeFromContainer(&spNode, NULL), "RemoveNodeFromContainer");
  QKT_RETURN_OK;
}

unsigned char QKTNodeContainer::NodeExists(const CATUnicodeString& iusKey) {
  CATBaseUnknown_var spNode;
  unsigned char bFound = FALSE;
  if (FAILED(GetNodeByKey(iusKey, &spNode, &bFound))) return FALSE;
  return bFound;
}

HRESULT QKTNodeContainer::GetXmlDocumentRootElement(CATIDOMElement_var* pspIDOMElement) {
  QKTDebugUtil debug("QKTNodeContainer::GetXmlDocumentRootElement", 0);
  QKT_ASSERT(pspIDOMElement != NULL);
  if (!m_spIDOMElementOnXmlDocumentRoot) {
    CATIDOMDocument_var spIDOMDocumentOnDefaultXmlDoc;
    QKT_CHECK_HR(QKTXmlUtil::CreateEmptyDOMDocument("root", &spIDOMDocumentOnDefaultXmlDoc),
                 "QKTXmlUtil::CreateEmptyDOMDocument");
    QKT_CHECK_HR(spIDOMDocumentOnDefaultXmlDoc->GetDocumentElement(m_spIDOMElementOnXmlDocumentRoot),
                 "spIDOMDocumentOnDefaultXmlDoc->GetDocumentElement");
    QKT_CHECK_VAR(m_spIDOMElementOnXmlDocumentRoot);
  }
  *pspIDOMElement = m_spIDOMElementOnXmlDocumentRoot;
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::GetAllNodes(CATListValCATBaseUnknown_var* pNodes) const {
  QKT_ASSERT(pNodes != NULL);
  pNodes->RemoveAll();
  pNodes->Vector().reserve(m_nNodes);
  QKTDebugUtil::CountWork("work: structure nodes visited", m_nNodes);
  for (const Bucket& bucket : m_NodeLists)
    for (uint32_t i = bucket.uiFirst; i != kNone; i = (*m_pEntries)[i].uiNext) pNodes->Append((*m_pEntries)[i].pNode);
  QKT_RETURN_OK;
}
