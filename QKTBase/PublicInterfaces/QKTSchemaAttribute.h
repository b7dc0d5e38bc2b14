// An attribute definition of the configuration schema (elements "attribute" and
// "qktAttribute"); also the base of the form attribute.
#ifndef QKTSchemaAttribute_h
#define QKTSchemaAttribute_h

#include "QKTSchemaElementBase.h"

class QKTSchemaAttribute : public QKTSchemaElementBase {
 public:
  QKTSchemaAttribute();
  QKTSchemaAttribute(const QKTSchemaAttribute& iOther) = default;
  QKTSchemaAttribute& operator=(const QKTSchemaAttribute& iOther) = default;
  ~QKTSchemaAttribute() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  virtual const CATUnicodeString& GetDisplayName() const;
  // "dataSource" when it is not empty, else "qktDataSource".
  virtual const CATUnicodeString& GetDataSourceName() const;

  const CATUnicodeString& GetQktAttrInfoString() const { return m_usQktAttrInfo; }
  unsigned char GetIsFileName() const { return m_bIsFileName; }
  unsigned char GetIsPartNumber() const { return m_bIsPartNumber; }
  unsigned char GetAutoName() const { return m_bAutoName; }
  unsigned char GetIsDerived() const { return m_bIsDerived; }

  static QKTSchemaElementBase* CreateObject();

 protected:
  CATUnicodeString m_usDisplayName;
  CATUnicodeString m_usDataSource;
  CATUnicodeString m_usQktDataSource;
  CATUnicodeString m_usQktAttrInfo;
  unsigned char m_bIsFileName;
  unsigned char m_bIsPartNumber;
  unsigned char m_bAutoName;
  unsigned char m_bIsDerived;
};

#endif
