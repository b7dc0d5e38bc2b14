// Base of the node containers (the PDM graph and the rep node containers). Nodes sit in 256
// buckets chosen by the low byte of their key hash, each bucket in order of appending; walking
// all nodes goes bucket 0 to 255, each from first to last. Beside the buckets an index by key
// and one by node answer lookups and removals without walking a bucket: each is one contiguous
// table of (hash, entry) slots, so a lookup compares hashes in place and reads one entry.
// A node's entry (key, hash, node, its neighbours in its bucket) lives in blocks of entries
// that the container allocates many at a time; a removed entry's place is taken by the next
// one, and the blocks go when the container holds no node any more.
//
// The container holds one reference on each node. Derived containers create a node, set its key
// and call AppendNode; the base adds no node by itself. When the container goes, the relations
// of its nodes are removed first, so related nodes do not keep each other alive.
#ifndef QKTNodeContainer_h
#define QKTNodeContainer_h

#include <memory>
#include <string>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATIDOMElement.h"
#include "CATUnicodeString.h"

class QKTNodeContainer : public CATBaseUnknown {
 public:
  QKTNodeContainer();
  ~QKTNodeContainer() override;
  QKTNodeContainer(const QKTNodeContainer&) = delete;
  QKTNodeContainer& operator=(const QKTNodeContainer&) = delete;

  // The node of exactly this key: the flag set and the handle filled; otherwise the flag cleared
  // and the handle left as it was.
  virtual HRESULT GetNodeByKey(const CATUnicodeString& iusKey, CATBaseUnknown_var* pspBaseUnknownOnNode,
                               unsigned char* pbNodeFound);
  // Removes the node's relations (handing them to the second node when one is given), takes it
  // out of its bucket and its XML element out of its parent. Also succeeds for a node that is
  // not in the container.
  virtual HRESULT RemoveNodeFromContainer(CATBaseUnknown_var* pspBaseUnknownOnNode,
                                          CATBaseUnknown_var* pspBaseUnknownOnNodeToTransferRelationsTo);
  // Failure without an error object when no node has the key.
  virtual HRESULT RemoveNodeFromContainer(const CATUnicodeString& iusKey);
  virtual unsigned char NodeExists(const CATUnicodeString& iusKey);
  // The root element "root" of the container's own document, created on the first call.
  virtual HRESULT GetXmlDocumentRootElement(CATIDOMElement_var* pspIDOMElement);

  // Every node, bucket 0 to 255, each bucket from first to last.
  HRESULT GetAllNodes(CATListValCATBaseUnknown_var* pNodes) const;

 protected:
  // Appends the node at the end of the bucket of its key (read once from QKTINodeAttributes).
  // A key already held is refused with an assertion.
  HRESULT AppendNode(const CATBaseUnknown_var& ispNode);
  // Room in the indexes for iMore nodes beyond those held, made at once (for a caller that is
  // about to append many).
  void ReserveNodes(size_t iMore);
  // Takes the node out of its bucket and the indexes, and nothing else: for a node whose
  // relations or element could not be removed. Succeeds for a node that is not filed.
  HRESULT DropNode(const CATBaseUnknown_var& ispNode);
  // RemoveNodeFromContainer(old, new) then AppendNode(new), for a new node of the old one's key
  // that is not filed yet, in one step: the key keeps its entry, which moves to the end of its
  // bucket and holds the new node.
  HRESULT ReplaceNode(const CATBaseUnknown_var& ispOldNode, const CATBaseUnknown_var& ispNewNode);

 private:
  struct Entry {
    unsigned int uiHash;
    std::string key;
    CATBaseUnknown_var spNode;
    Entry* pPrev;  // in its bucket
    Entry* pNext;
  };
  struct Bucket {
    Entry* pFirst = nullptr;
    Entry* pLast = nullptr;
  };
  static void Link(Bucket& ioBucket, Entry* ipEntry);  // at the end
  static void Unlink(Bucket& ioBucket, Entry* ipEntry);

  class EntryIndex;
  class EntryPool;
  Entry* FindEntry(const CATUnicodeString& iusKey) const;
  Entry* FindEntryOfNode(const CATBaseUnknown* ipNode) const;
  // One node fewer is held.
  void NodeLeft();
  // The node's element leaves the tree it stands in.
  static HRESULT TakeElementOutOfItsTree(const CATBaseUnknown_var& ispNode);

  Bucket m_NodeLists[256];
  std::unique_ptr<EntryPool> m_pPool;
  std::unique_ptr<EntryIndex> m_pByKey;
  std::unique_ptr<EntryIndex> m_pByNode;
  size_t m_nNodes = 0;
  CATIDOMElement_var m_spIDOMElementOnXmlDocumentRoot;
};

#endif
