#include "QKTNodeContainer.h"
#include "QKTNodeContainerMember.h"

#include <algorithm>
#include <new>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMNode.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"
#include "QKTINodeAttributes.h"
#include "QKTXmlTree.h"
#include "QKTINodeRelations.h"
#include "QKTNodeBlockPool.h"
#include "QKTXmlUtil.h"

// Open addressing with linear probing over a power-of-two table, at most half full (removed
// slots counted): a lookup reads contiguous slots and stops at the first empty one.
class QKTNodeContainer::EntryIndex {
 public:
  template <class Match>
  Entry* Find(unsigned int iHash, Match iMatch) const {
    if (m_Slots.empty()) return nullptr;
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = Home(iHash, mask);; i = (i + 1) & mask) {
      const Slot& slot = m_Slots[i];
      if (!slot.pEntry) return nullptr;
      if (slot.pEntry != Removed() && slot.uiHash == iHash && iMatch(slot.pEntry)) return slot.pEntry;
    }
  }
  // Files the entry unless an entry that iMatch accepts is there: that one then, else null; one
  // walk of the slots for both.
  template <class Match>
  Entry* FindOrInsert(unsigned int iHash, Entry* ipEntry, Match iMatch) {
    if ((m_Used + 1) * 2 > m_Slots.size()) Rebuild();
    const size_t mask = m_Slots.size() - 1;
    size_t free = m_Slots.size();  // the first removed slot met
    size_t i = Home(iHash, mask);
    for (;; i = (i + 1) & mask) {
      const Slot& slot = m_Slots[i];
      if (!slot.pEntry) break;
      if (slot.pEntry == Removed()) {
        if (free == m_Slots.size()) free = i;
      } else if (slot.uiHash == iHash && iMatch(slot.pEntry)) {
        return slot.pEntry;
      }
    }
    if (free == m_Slots.size()) {
      free = i;
      ++m_Used;
    }
    m_Slots[free] = Slot{iHash, ipEntry};
    ++m_Full;
    return nullptr;
  }
  // No entry: every slot free again, the removed ones too; the table keeps its size.
  void Clear() {
    std::fill(m_Slots.begin(), m_Slots.end(), Slot{0, nullptr});
    m_Used = m_Full = 0;
  }
  // Room for iEntries entries in all without a rebuild.
  void Reserve(size_t iEntries) {
    if (2 * (iEntries + 1) > m_Slots.size()) Rebuild(2 * (iEntries + 1));
  }
  // The caller makes sure the entry is not there yet.
  void Insert(unsigned int iHash, Entry* ipEntry) {
    if ((m_Used + 1) * 2 > m_Slots.size()) Rebuild();
    const size_t mask = m_Slots.size() - 1;
    size_t i = Home(iHash, mask);
    while (m_Slots[i].pEntry && m_Slots[i].pEntry != Removed()) i = (i + 1) & mask;
    if (!m_Slots[i].pEntry) ++m_Used;
    m_Slots[i] = Slot{iHash, ipEntry};
    ++m_Full;
  }
  void Erase(unsigned int iHash, const Entry* ipEntry) {
    if (m_Slots.empty()) return;
    const size_t mask = m_Slots.size() - 1;
    for (size_t i = Home(iHash, mask); m_Slots[i].pEntry; i = (i + 1) & mask) {
      if (m_Slots[i].pEntry == ipEntry) {
        m_Slots[i].pEntry = Removed();
        --m_Full;
        return;
      }
    }
  }

 private:
  struct Slot {
    unsigned int uiHash;
    Entry* pEntry;
  };
  static Entry* Removed() { return reinterpret_cast<Entry*>(&s_RemovedMark); }
  // The key hash keeps its low byte for the buckets; the index spreads all its bits.
  static size_t Home(unsigned int iHash, size_t iMask) { return (iHash * 2654435761u) & iMask; }
  // A table of at least iLeast slots and room for twice the entries it holds, the removed
  // slots left out.
  void Rebuild(size_t iLeast = 0) {
    size_t capacity = 16;
    while (capacity < 4 * (m_Full + 1) || capacity < iLeast) capacity *= 2;
    std::vector<Slot> old(capacity, Slot{0, nullptr});
    old.swap(m_Slots);
    m_Used = m_Full = 0;
    for (const Slot& slot : old)
      if (slot.pEntry && slot.pEntry != Removed()) Insert(slot.uiHash, slot.pEntry);
  }
  static char s_RemovedMark;
  std::vector<Slot> m_Slots;
  size_t m_Used = 0;  // full and removed slots
  size_t m_Full = 0;
};
char QKTNodeContainer::EntryIndex::s_RemovedMark = 0;

// The entries of one container, in blocks of its own pool: they lie together, and the pool's
// chunks go back when the container's last entry goes (under AddressSanitizer each entry is a
// heap object of its own, as the pools' blocks are).
class QKTNodeContainer::EntryPool {
 public:
  Entry* Make(unsigned int iHash, std::string&& ioKey, const CATBaseUnknown_var& ispNode) {
    void* pPlace = QKT_NODE_BLOCK_POOL_ON ? m_Blocks.Allocate() : ::operator new(sizeof(Entry));
    return new (pPlace) Entry{iHash, std::move(ioKey), ispNode, nullptr, nullptr};
  }
  void Free(Entry* ipEntry) {
    ipEntry->~Entry();
    if (QKT_NODE_BLOCK_POOL_ON)
      m_Blocks.Free(ipEntry);
    else
      ::operator delete(ipEntry);
  }

 private:
  QKTNodeBlockPool m_Blocks{sizeof(Entry), alignof(Entry)};
};

void QKTNodeContainer::Link(Bucket& ioBucket, Entry* ipEntry) {
  ipEntry->pPrev = ioBucket.pLast;
  ipEntry->pNext = nullptr;
  if (ioBucket.pLast)
    ioBucket.pLast->pNext = ipEntry;
  else
    ioBucket.pFirst = ipEntry;
  ioBucket.pLast = ipEntry;
}

void QKTNodeContainer::Unlink(Bucket& ioBucket, Entry* ipEntry) {
  (ipEntry->pPrev ? ipEntry->pPrev->pNext : ioBucket.pFirst) = ipEntry->pNext;
  (ipEntry->pNext ? ipEntry->pNext->pPrev : ioBucket.pLast) = ipEntry->pPrev;
  ipEntry->pPrev = ipEntry->pNext = nullptr;
}

void QKTNodeContainer::NodeLeft() {
  // An emptied container starts its indexes afresh: lookups no longer walk the slots its
  // removals left.
  if (--m_nNodes > 0) return;
  m_pByKey->Clear();
  m_pByNode->Clear();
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

QKTNodeContainer::Entry* QKTNodeContainer::FindEntry(const CATUnicodeString& iusKey) const {
  // An empty container answers without a look at its tables (the first merge into it asks for
  // every key of the response).
  if (m_nNodes == 0) return nullptr;
  const std::string& key = iusKey.StdString();
  return m_pByKey->Find(KeyHash(iusKey), [&key](const Entry* ipEntry) { return ipEntry->key == key; });
}

QKTNodeContainer::Entry* QKTNodeContainer::FindEntryOfNode(const CATBaseUnknown* ipNode) const {
  return m_pByNode->Find(NodeHash(ipNode), [ipNode](const Entry* ipEntry) { return ipEntry->spNode.Impl() == ipNode; });
}

QKTNodeContainer::QKTNodeContainer() : m_pPool(new EntryPool), m_pByKey(new EntryIndex), m_pByNode(new EntryIndex) {
  CATIDOMElement_var spRoot;
  if (FAILED(QKTNodeContainer::GetXmlDocumentRootElement(&spRoot))) QKT_TRACE("GetXmlDocumentRootElement FAILED");
}

QKTNodeContainer::~QKTNodeContainer() {
  // Relations hold counted handles both ways; dropping them here keeps the nodes of a container
  // from outliving it through each other.
  for (Bucket& bucket : m_NodeLists)
    for (Entry* pEntry = bucket.pFirst; pEntry; pEntry = pEntry->pNext) {
      QKTINodeRelations_var spINodeRelations(pEntry->spNode);
      // Nothing can be reported from a destructor: a node whose relations fail keeps them.
      if (!!spINodeRelations) (void)spINodeRelations->RemoveAllRels(NULL);
      // A node that outlives the container must not refer to it any more.
      if (QKTNodeContainerMember* pMember = QKTFindContainerMember(pEntry->spNode)) pMember->LeaveContainer(GetImpl());
    }
  // The entries let go of their nodes, bucket by bucket.
  for (Bucket& bucket : m_NodeLists)
    while (Entry* pEntry = bucket.pFirst) {
      Unlink(bucket, pEntry);
      m_pPool->Free(pEntry);
    }
}

HRESULT QKTNodeContainer::AppendNode(const CATBaseUnknown_var& ispNode) {
  QKTDebugUtil debug("QKTNodeContainer::AppendNode", 0);
  QKTINodeAttributes_var spINodeAttributesOnNode(ispNode);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  CATUnicodeString usKey;
  QKT_CHECK_HR(spINodeAttributesOnNode->GetKey(&usKey), "spINodeAttributesOnNode->GetKey");
  const unsigned int uiHash = spINodeAttributesOnNode->GetKeyHash();
  // The entry is made first and filed by key in the same walk that looks for the key.
  Entry* pEntry = m_pPool->Make(uiHash, std::string(usKey.StdString()), ispNode);
  const std::string& key = pEntry->key;
  const bool bKeyIsNew =
      m_pByKey->FindOrInsert(uiHash, pEntry, [&key](const Entry* ipEntry) { return ipEntry->key == key; }) == nullptr;
  if (!bKeyIsNew) m_pPool->Free(pEntry);
  QKT_ASSERT(bKeyIsNew);
  Link(m_NodeLists[uiHash & 0xFF], pEntry);
  m_pByNode->Insert(NodeHash(ispNode.Impl()), pEntry);
  ++m_nNodes;
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::ReplaceNode(const CATBaseUnknown_var& ispOldNode, const CATBaseUnknown_var& ispNewNode) {
  QKTDebugUtil debug("QKTNodeContainer::ReplaceNode", 0);
  QKT_CHECK_VAR(ispOldNode);
  QKT_CHECK_VAR(ispNewNode);
  Entry* pEntry = FindEntryOfNode(ispOldNode.Impl());
  QKTINodeAttributes_var spINodeAttributesOnNewNode(ispNewNode);
  QKT_CHECK_VAR(spINodeAttributesOnNewNode);
  CATUnicodeString usNewKey;
  QKT_CHECK_HR(spINodeAttributesOnNewNode->GetKey(&usNewKey), "spINodeAttributesOnNewNode->GetKey");
  if (!pEntry || pEntry->key != usNewKey.StdString() || FindEntryOfNode(ispNewNode.Impl())) {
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
  m_pByNode->Erase(NodeHash(spOldNode.Impl()), pEntry);
  Bucket& bucket = m_NodeLists[pEntry->uiHash & 0xFF];
  Unlink(bucket, pEntry);
  Link(bucket, pEntry);
  pEntry->spNode = ispNewNode;
  m_pByNode->Insert(NodeHash(ispNewNode.Impl()), pEntry);
  if (QKTNodeContainerMember* pMember = QKTFindContainerMember(spOldNode)) pMember->LeaveContainer(GetImpl());
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::TakeElementOutOfItsTree(const CATBaseUnknown_var& ispNode) {
  QKTINodeAttributes_var spINodeAttributesOnNode(ispNode);
  QKT_CHECK_VAR(spINodeAttributesOnNode);
  // A node that keeps its element as a tree stands in no document; only an element it handed
  // out may have been placed in one.
  CATIDOMElement_var spIDOMElement;
  const QKTXmlTreeOwner* pTreeOwner =
      dynamic_cast<const QKTXmlTreeOwner*>(static_cast<QKTINodeAttributes*>(spINodeAttributesOnNode));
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
  if (const Entry* pEntry = FindEntry(iusKey)) {
    *pspBaseUnknownOnNode = pEntry->spNode;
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
  Entry* pEntry = FindEntryOfNode(spNode.Impl());
  if (!pEntry) QKT_RETURN_OK;
  QKT_CHECK_HR(TakeElementOutOfItsTree(spNode), "TakeElementOutOfItsTree");
  m_pByKey->Erase(pEntry->uiHash, pEntry);
  m_pByNode->Erase(uiNodeHash, pEntry);
  Unlink(m_NodeLists[pEntry->uiHash & 0xFF], pEntry);
  m_pPool->Free(pEntry);
  NodeLeft();
  if (QKTNodeContainerMember* pMember = QKTFindContainerMember(spNode)) pMember->LeaveContainer(GetImpl());
  QKT_RETURN_OK;
}

HRESULT QKTNodeContainer::DropNode(const CATBaseUnknown_var& ispNode) {
  QKT_CHECK_VAR(ispNode);
  const unsigned int uiNodeHash = NodeHash(ispNode.Impl());
  Entry* pEntry = FindEntryOfNode(ispNode.Impl());
  if (!pEntry) QKT_RETURN_OK;
  m_pByKey->Erase(pEntry->uiHash, pEntry);
  m_pByNode->Erase(uiNodeHash, pEntry);
  Unlink(m_NodeLists[pEntry->uiHash & 0xFF], pEntry);
  m_pPool->Free(pEntry);
  NodeLeft();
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
  for (const Bucket& bucket : m_NodeLists)
    for (const Entry* pEntry = bucket.pFirst; pEntry; pEntry = pEntry->pNext) pNodes->Append(pEntry->spNode);
  QKT_RETURN_OK;
}
