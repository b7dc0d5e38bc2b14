// Form attributes whose values are taken over from the preceding form (element
// "AttributesFromPreceedingForm").
#ifndef QKTSchemaFormAttributesFromPreceedingForm_h
#define QKTSchemaFormAttributesFromPreceedingForm_h

#include <memory>
#include <vector>

#include "QKTSchemaElementBase.h"

class QKTSchemaFormAttr;

class QKTSchemaFormAttributesFromPreceedingForm : public QKTSchemaElementBase {
 public:
  QKTSchemaFormAttributesFromPreceedingForm();
  QKTSchemaFormAttributesFromPreceedingForm(const QKTSchemaFormAttributesFromPreceedingForm&) = delete;
  QKTSchemaFormAttributesFromPreceedingForm& operator=(const QKTSchemaFormAttributesFromPreceedingForm&) = delete;
  ~QKTSchemaFormAttributesFromPreceedingForm() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  int GetFormAttributeCount() const { return static_cast<int>(m_ListOfFormAttributes.size()); }
  // E_FAIL without error object for an index outside 1..count or an empty entry.
  HRESULT GetFormAttributePtr(int Index, QKTSchemaFormAttr** ppFormAttr) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  std::vector<std::unique_ptr<QKTSchemaFormAttr>> m_ListOfFormAttributes;
};

#endif
