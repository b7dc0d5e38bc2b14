// One value of a data source (element "value").
#ifndef QKTSchemaValue_h
#define QKTSchemaValue_h

#include "QKTSchemaElementBase.h"

// Keeps four texts of its own beside the name held in the base class; the setters store them
// unchecked and the getters hand out copies, so changing a returned text leaves the object as it
// was.
class QKTSchemaValue : public QKTSchemaElementBase {
 public:
  QKTSchemaValue();
  // Copies member by member, base part included; a raw owning pointer added here later would end
  // up shared between copies.
  QKTSchemaValue(const QKTSchemaValue& iOther) = default;
  QKTSchemaValue& operator=(const QKTSchemaValue& iOther) = default;
  ~QKTSchemaValue() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString GetDisplayName() const { return m_usDisplayName; }
  CATUnicodeString GetValueName() const { return m_usValueName; }
  CATUnicodeString GetDisplayValue() const { return m_usDisplayValue; }
  CATUnicodeString GetBooleanValue() const { return m_usBooleanValue; }
  // Writes the base class's m_usName, not one of the four texts below.
  void SetName(const CATUnicodeString& iusName) { m_usName = iusName; }
  void SetDisplayName(const CATUnicodeString& ius) { m_usDisplayName = ius; }
  void SetValueName(const CATUnicodeString& ius) { m_usValueName = ius; }
  void SetDisplayValue(const CATUnicodeString& ius) { m_usDisplayValue = ius; }
  void SetBooleanValue(const CATUnicodeString& ius) { m_usBooleanValue = ius; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usDisplayName;
  CATUnicodeString m_usValueName;
  CATUnicodeString m_usDisplayValue;
  // Kept as text, with no conversion to a flag here, so callers must interpret it themselves.
  CATUnicodeString m_usBooleanValue;
};

#endif
