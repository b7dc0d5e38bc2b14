// An object class of the configuration schema (element "object").
#ifndef QKTSchemaObject_h
#define QKTSchemaObject_h

#include "QKTSchemaNode.h"

class QKTPdmTree;
class QKTPdmTreeRef;
class QKTIPdmObjNode_var;

class QKTSchemaObject : public QKTSchemaNode {
 public:
  QKTSchemaObject();
  ~QKTSchemaObject() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  int GetCustomExpandPdmTreeCount() const { return static_cast<int>(m_CustomExpandPdmTrees.size()); }
  HRESULT GetCustomExpandPdmTreePtr(int Index, QKTPdmTree** ppCustomExpandPdmTree);
  int GetFilteredModelsForPartPdmTreeCount() const {
    return static_cast<int>(m_pFilteredModelsForPartPdmTrees.size());
  }
  HRESULT GetFilteredModelsForPartPdmTreePtr(int Index, QKTPdmTree** ppFilteredModelsForPartPdmTree);
  // The tree whose reference's part type fits the part node; the first tree for a null node.
  HRESULT GetFilteredModelsForPartPdmTreePtr(QKTPdmTree** ppFilteredModelsForPartPdmTree,
                                             const QKTIPdmObjNode_var& ispPdmObjNode);

  static QKTSchemaElementBase* CreateObject();

 private:
  std::vector<std::unique_ptr<QKTPdmTreeRef>> m_CustomExpandPdmTreeRefs;
  std::vector<QKTPdmTree*> m_CustomExpandPdmTrees;  // owned by the schema
  std::vector<std::unique_ptr<QKTPdmTreeRef>> m_FilteredModelsForPartPdmTreeRefs;
  std::vector<QKTPdmTree*> m_pFilteredModelsForPartPdmTrees;  // owned by the schema
};

// Object classes pointed to, owned by the schema.
CATLISTP_DECLARE(QKTSchemaObject)

#endif
