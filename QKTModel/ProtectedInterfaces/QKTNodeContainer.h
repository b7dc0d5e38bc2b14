// Base of the node containers (the PDM graph and the rep node containers). Nodes sit in 256
// buckets chosen by the low byte of their key hash, each bucket in order of appending; walking
// all nodes goes bucket 0 to 255, each from first to last. Beside the buckets an index by key
// and one by node answer lookups and removals without walking a bucket.
//
// A filed node has an entry: the node's key (the key block the node itself holds, see
// QKTNodeKey.h, so the text is not copied), the node, and its neighbours in its bucket. Entries
// are numbered and lie in chunks that never move; a bucket links its entries by number, and a
// freed number is taken again first. Each index is one contiguous table of 8-byte slots (the
// hash and an entry number), filled up to four fifths: a lookup compares hashes in place and
// reads an entry only when the hash agrees. When the container holds no node any more, its
// chunks and tables go.
//
// The container holds one reference on each node. Derived containers create a node, set its key
// and call AppendNode; the base adds no node by itself. When the container goes, the relations
// of its nodes are removed first, so related nodes do not keep each other alive.
#ifndef QKTNodeContainer_h
#define QKTNodeContainer_h

#include <cstdint>
#include <memory>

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
  struct Entry;
  class EntryTable;
  class EntryIndex;
  // A bucket's first and last entry (numbers; none when empty).
  struct Bucket {
    uint32_t uiFirst = UINT32_MAX;
    uint32_t uiLast = UINT32_MAX;
  };
  void Link(Bucket& ioBucket, uint32_t iEntry);  // at the end
  void Unlink(Bucket& ioBucket, uint32_t iEntry);
  Bucket& BucketOf(uint32_t iEntry);
  // The entry of the key or of the node, or none (UINT32_MAX).
  uint32_t FindEntry(const CATUnicodeString& iusKey) const;
  uint32_t FindEntryOfNode(const CATBaseUnknown* ipNode) const;
  // Takes the entry out of its bucket and the indexes and frees it; one node fewer is held.
  void LetGo(uint32_t iEntry, unsigned int iNodeHash);
  // The node's element leaves the tree it stands in.
  static HRESULT TakeElementOutOfItsTree(const CATBaseUnknown_var& ispNode);

  Bucket m_NodeLists[256];
  std::unique_ptr<EntryTable> m_pEntries;
  std::unique_ptr<EntryIndex> m_pByKey;
  std::unique_ptr<EntryIndex> m_pByNode;
  size_t m_nNodes = 0;
  CATIDOMElement_var m_spIDOMElementOnXmlDocumentRoot;
};

#endif
