// A source of values for form fields, method arguments and attribute display (elements
// "dataSource" and "qktDataSource"): fixed values, a server method, or a PDM session attribute.
#ifndef QKTSchemaDataSource_h
#define QKTSchemaDataSource_h

#include <memory>
#include <vector>

#include "QKTSchemaElementBase.h"

class QKTSchemaValue;
class QKTSchemaInvokeMethod;

class QKTSchemaDataSource : public QKTSchemaElementBase {
 public:
  QKTSchemaDataSource();
  QKTSchemaDataSource(const QKTSchemaDataSource&) = delete;
  QKTSchemaDataSource& operator=(const QKTSchemaDataSource&) = delete;
  ~QKTSchemaDataSource() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  CATUnicodeString& GetType() { return m_usType; }
  CATUnicodeString& GetAdditionalValuesString() { return m_usAdditionalValues; }
  // The method of an "invokeMessage" source (a QKTSchemaInvokeMethod), or null.
  QKTSchemaElementBase* GetInvokeMethodPtr() const;

  // The number of values; a PDM-session source is filled from the session first (0 when that
  // fails).
  int GetValuesCount();
  // The Index-th value (1-based); an empty source is filled from the session first.
  HRESULT GetValuePtr(int Index, QKTSchemaValue** ppValue);
  HRESULT EmptyValuesList();

  static QKTSchemaElementBase* CreateObject();

 private:
  HRESULT InitFromPdmSessionAttribute();

  CATUnicodeString m_usType;
  CATUnicodeString m_usAdditionalValues;
  std::vector<std::unique_ptr<QKTSchemaValue>> m_ListOfValues;
  std::unique_ptr<QKTSchemaInvokeMethod> m_pInvokeMethod;
};

#endif
