// One named relation on one side of one node: the related nodes in order, each at most once.
// Most relations hold one node or a few: their membership is a walk of the list. A relation
// that grows past a few nodes keeps an identity index beside the ordered list, so adding,
// testing and removing a node cost the same whatever the length of the relation.
#ifndef QKTNodeRelationList_h
#define QKTNodeRelationList_h

#include <list>
#include <unordered_map>

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATUnicodeString.h"
#include "QKTNodeBlockPool.h"

class QKTNodeRelationList : public QKTPooled<QKTNodeRelationList> {
 public:
  QKTNodeRelationList(const CATUnicodeString& iusRelationName, const CATBaseUnknown_var& ispFirstNode);
  virtual ~QKTNodeRelationList();
  // Holds counted handles and iterators into its own list: not copied.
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
  int Size() const { return static_cast<int>(m_Nodes.size()); }

 private:
  CATUnicodeString m_usRelationName;
  unsigned int m_uiNameHash;
  typedef std::list<CATBaseUnknown_var>::iterator Position;
  // The place of the node's component in the list, or the end.
  Position Find(const CATBaseUnknown* ipImpl);
  void Indexed(Position iPosition);

  std::list<CATBaseUnknown_var> m_Nodes;
  // The component of each node (handles are equal when they reach the same component); kept
  // once the relation has grown past kIndexFrom nodes, empty before.
  static const size_t kIndexFrom = 8;
  std::unordered_map<const CATBaseUnknown*, Position> m_Index;
};

#endif
