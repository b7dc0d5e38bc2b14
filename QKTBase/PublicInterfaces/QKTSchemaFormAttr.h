// One field of a form (elements "formAttribute" and "qktFormAttribute"): the attribute
// definition with the form's widget settings, links to the schema's attribute definitions that
// supply defaults, and the pointer chains that route the field's value into server methods.
#ifndef QKTSchemaFormAttr_h
#define QKTSchemaFormAttr_h

#include <memory>
#include <vector>

#include "QKTSchemaAttribute.h"

class QKTSchemaDataSourcePointer;
class QKTSchemaOKAYPointer;

class QKTSchemaFormAttr : public QKTSchemaAttribute {
 public:
  QKTSchemaFormAttr();
  QKTSchemaFormAttr(const QKTSchemaFormAttr&) = delete;
  QKTSchemaFormAttr& operator=(const QKTSchemaFormAttr&) = delete;
  ~QKTSchemaFormAttr() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetWidgetType() const { return m_usWidgetType; }
  const CATUnicodeString& GetMode() const { return m_usMode; }
  const CATUnicodeString& GetEmbeddedObjAttr() const { return m_usEmbeddedObjAttr; }
  const CATUnicodeString& GetEmbeddedAttr() const { return m_usEmbeddedAttribute; }
  const CATUnicodeString& GetListViewRelevant() const { return m_usListViewRelevant; }
  const CATUnicodeString& GetSort() const { return m_usSort; }
  const CATUnicodeString& GetEntryAllowed() const { return m_usEntryAllowed; }
  const CATUnicodeString& GetDisplayNlsValue() const { return m_usDisplayNlsValue; }
  unsigned char IsRequired() const;
  unsigned char IsDisplayOnly() const;

  // The effective field lengths, limited by the current schema's settings. Both out-parameters
  // are required; they keep the caller's values when the current schema cannot be had.
  void GetVisibleAndAllowedLength(int* piVisibleLength, int* piAllowedLength) const;

  // With fallbacks to the default attribute definitions.
  const CATUnicodeString& GetDisplayName() const override;
  const CATUnicodeString& GetDataSourceName() const override;
  virtual unsigned char IsInputForMethod();

  int GetSchemaDataSourcePointerCount() const;
  HRESULT GetSchemaDataSourcePointer(int Index, QKTSchemaDataSourcePointer** ppPointer) const;
  int GetSchemaOKAYPointerCount() const;
  HRESULT GetSchemaOKAYPointer(int Index, QKTSchemaOKAYPointer** ppPointer) const;

  // The schema's "attribute" / "qktAttribute" definition of the same name (not owned).
  void SetDefaultAttrValuesPtr(QKTSchemaAttribute* ipDefaultAttr) { m_pDefaultAttrValues = ipDefaultAttr; }
  void SetDefaultQktAttrValuesPtr(QKTSchemaAttribute* ipDefaultQktAttr) { m_pDefaultQktAttrValues = ipDefaultQktAttr; }
  QKTSchemaAttribute* GetDefaultAttrValuesPtr() const { return m_pDefaultAttrValues; }
  QKTSchemaAttribute* GetDefaultQktAttrValuesPtr() const { return m_pDefaultQktAttrValues; }

  static QKTSchemaElementBase* CreateObject();

 private:
  struct MethodPointers;

  const CATUnicodeString& OwnDataSourceName() const;

  CATUnicodeString m_usWidgetType;
  CATUnicodeString m_usMode;
  CATUnicodeString m_usRequired;
  CATUnicodeString m_usVisibleLength;
  CATUnicodeString m_usAllowedLength;
  CATUnicodeString m_usEmbeddedObjAttr;
  CATUnicodeString m_usEmbeddedAttribute;
  CATUnicodeString m_usListViewRelevant;
  CATUnicodeString m_usSort;
  CATUnicodeString m_usDisplayOnly;
  CATUnicodeString m_usEntryAllowed;
  CATUnicodeString m_usDisplayNlsValue;
  QKTSchemaAttribute* m_pDefaultAttrValues;
  QKTSchemaAttribute* m_pDefaultQktAttrValues;
  unsigned char m_bIsInputForMethod;
  // The data source and OKAY pointers, made only for a field that has any: most fields have
  // none, and keeping the lists out of line keeps the field small enough for the allocator's
  // fast small-object path (a schema holds many fields).
  std::unique_ptr<MethodPointers> m_pMethodPointers;
};

#endif
