// One group of child rep nodes: the relation (name and direction) they hang under and the child
// rep nodes in the order they were appended. The clean-up of a rep node's children works group
// by group; a group hands its children out whole or split by how recently their PDM nodes were
// stamped by a merge (the process-wide action index).
#ifndef QKTChildRepNodeInfo_h
#define QKTChildRepNodeInfo_h

#include "CATCollec.h"
#include "CATListOfCATBaseUnknown.h"
#include "QKTNodeRelationInfo.h"

class QKTIRepNode_var;

class QKTChildRepNodeInfo {
 public:
  QKTChildRepNodeInfo();
  explicit QKTChildRepNodeInfo(const QKTNodeRelationInfo& iNodeRelationInfo);
  QKTChildRepNodeInfo(const QKTChildRepNodeInfo& iOther);
  QKTChildRepNodeInfo& operator=(const QKTChildRepNodeInfo& iOther);
  virtual ~QKTChildRepNodeInfo();

  // 1 when the relations are equal and the child lists hold the same rep nodes in the same order.
  int operator==(const QKTChildRepNodeInfo& iOther) const;
  int operator!=(const QKTChildRepNodeInfo& iOther) const;

  HRESULT SetNodeRelationInfo(const QKTNodeRelationInfo& iNodeRelationInfo);
  const QKTNodeRelationInfo& GetNodeRelationInfo() const { return m_NodeRelationInfo; }
  HRESULT AppendChildRepNode(const QKTIRepNode_var& ispIRepNode);
  unsigned char HasChildRepNodes() const;
  // The children, replacing what the list held.
  HRESULT GetChildRepNodes(CATListValCATBaseUnknown_var* pChildNodes) const;
  // The children split by age, each list emptied first and keeping the group's order: a child
  // whose PDM node carries the current action index or the one before it (or a higher one) is
  // most recently updated, any other is older.
  HRESULT GetChildRepNodes(CATListValCATBaseUnknown_var* pMostRecentlyUpdatedChildNodes,
                           CATListValCATBaseUnknown_var* pOlderChildNodes) const;

 private:
  QKTNodeRelationInfo m_NodeRelationInfo;
  CATListValCATBaseUnknown_var m_ChildRepNodes;
};

CATLISTV_DECLARE(QKTChildRepNodeInfo)

#endif
