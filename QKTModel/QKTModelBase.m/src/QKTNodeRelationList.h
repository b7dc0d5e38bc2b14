// One named relation on one side of one node: the related nodes in order, each at most once.
//
// The nodes lie in one array of counted handles, in order; the handles move (no reference-count
// traffic) when the array grows or closes up. Most relations hold one node or a few: their
// membership is a walk of the array, and a removal closes the array up at once. A relation that
// grows past a few nodes keeps an identity index beside the array (component -> slot), and a
// removal there only empties its slot: the array is closed up, and the index rebuilt, once the
// empty slots outnumber the nodes, so adding, testing and removing a node cost the same
// (amortized) whatever the length of the relation. Adding at the front shifts the array.
#ifndef QKTNodeRelationList_h
#define QKTNodeRelationList_h

#include <unordered_map>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTNodeBlockPool.h"

class QKTNodeRelationList : public QKTPooled<QKTNodeRelationList> {
 public:
  QKTNodeRelationList(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispFirstNode);
  // A list of that name holding, in order, the nodes ioFrom held: ioFrom is left empty.
  QKTNodeRelationList(const CATUnicodeString& iusRelationName, QKTNodeRelationList& ioFrom);
  virtual ~QKTNodeRelationList();
  // Holds counted handles and slots into its own array: not copied.
  QKTNodeRelationList(const QKTNodeRelationList&) = delete;
  QKTNodeRelationList& operator=(const QKTNodeRelationList&) = delete;

  // Failure without an error object when the node is already there.
  HRESULT AddValueAtBeginning(const CATBaseUnknown_var& ispNode);
  HRESULT AddValueAtEnd(const CATBaseUnknown_var& ispNode);
  // Failure without an error object when the node is not there.
  HRESULT RemoveValue(const CATBaseUnknown_var& ispNode);
  unsigned char ValueExists(const CATBaseUnknown_var& ispNode) const;
  const CATUnicodeString& GetRelationName() const { return m_usRelationName; }
  unsigned int GetNameHash() const { return m_uiNameHash; }
  CATListValCATBaseUnknown_var GetNodeList() const;
  // Calls iVisit(node) for each node, in order; the list must not change meanwhile.
  template <class Visit>
  void ForEachNode(Visit iVisit) const {
    for (const Slot& slot : m_Slots)
      if (!slot.bEmpty) iVisit(slot.spNode);
  }
  int Size() const { return static_cast<int>(m_Slots.size() - m_nEmpty); }

 private:
  // A node of the relation, or an empty slot left by a removal from an indexed relation (a
  // relation may hold a null handle, so emptiness is marked apart).
  struct Slot {
    CATBaseUnknown_var spNode;
    bool bEmpty = false;
    explicit Slot(const CATBaseUnknown_var& ispNode) : spNode(ispNode) {}
  };
  static const size_t kNone = static_cast<size_t>(-1);
  // The slot of the node's component (handles are equal when they reach the same component),
  // or kNone.
  size_t Find(const CATBaseUnknown* ipImpl) const;
  // Files the node just put in slot iSlot; the index is built once the relation outgrows the walk.
  void Indexed(size_t iSlot);
  // Drops the empty slots, keeping the order, and files the nodes anew.
  void CloseUp();
  void Reindex();

  CATUnicodeString m_usRelationName;
  unsigned int m_uiNameHash;
  std::vector<Slot> m_Slots;
  size_t m_nEmpty = 0;  // empty slots in m_Slots (only while indexed)
  static const size_t kIndexFrom = 8;
  // The slot of each node's component; kept once the relation has grown past kIndexFrom nodes,
  // empty before.
  std::unordered_map<const CATBaseUnknown*, size_t> m_Index;
};

#endif
