// The schema's rules for special product-structure nodes (element
// "catiaNodeBehaviorDefinitions"); the first fitting rule wins.
#ifndef QKTCatiaNodeBehaviorDefinitions_h
#define QKTCatiaNodeBehaviorDefinitions_h

#include <memory>
#include <vector>

#include "QKTSchemaElementBase.h"

class QKTCatiaNodeBehavior;

class QKTCatiaNodeBehaviorDefinitions : public QKTSchemaElementBase {
 public:
  QKTCatiaNodeBehaviorDefinitions();
  QKTCatiaNodeBehaviorDefinitions(const QKTCatiaNodeBehaviorDefinitions&) = delete;
  QKTCatiaNodeBehaviorDefinitions& operator=(const QKTCatiaNodeBehaviorDefinitions&) = delete;
  ~QKTCatiaNodeBehaviorDefinitions() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  int GetCatiaNodeBehaviorCount() const { return static_cast<int>(m_ListOfCatiaNodeBehaviors.size()); }
  HRESULT GetCatiaNodeBehaviorPtr(int Index, QKTCatiaNodeBehavior** ppCatiaNodeBehavior) const;
  // All rules, one per line, below a heading.
  HRESULT ToString(CATUnicodeString* pusCatiaNodeBehaviorDefinitions) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  std::vector<std::unique_ptr<QKTCatiaNodeBehavior>> m_ListOfCatiaNodeBehaviors;
};

#endif
