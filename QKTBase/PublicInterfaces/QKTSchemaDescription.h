// The attributes that make up the description text of a class's nodes (element "description").
#ifndef QKTSchemaDescription_h
#define QKTSchemaDescription_h

#include <memory>
#include <vector>

#include "QKTSchemaElementBase.h"

// Owns a list of QKTSchemaAttributeRep objects that InitFromElement fills and callers walk with
// GetDescAttrCount and GetDescAttrPtr.
class QKTSchemaAttributeRep;

class QKTSchemaDescription : public QKTSchemaElementBase {
 public:
  QKTSchemaDescription();
  QKTSchemaDescription(const QKTSchemaDescription&) = delete;
  QKTSchemaDescription& operator=(const QKTSchemaDescription&) = delete;
  ~QKTSchemaDescription() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  int GetDescAttrCount() const { return static_cast<int>(m_ListOfDescAttributes.size()); }
  // The list keeps ownership of the object handed out, so callers must not delete it.
  HRESULT GetDescAttrPtr(int Index, QKTSchemaAttributeRep** ppDescAttr) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  // The element type is incomplete here, so the destructor must be defined where
  // QKTSchemaAttributeRep is complete.
  std::vector<std::unique_ptr<QKTSchemaAttributeRep>> m_ListOfDescAttributes;
};

#endif
