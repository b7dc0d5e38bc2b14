// Element "boundingBoxAttributes" of a schema: the names of the six PDM attributes that carry
// an item's bounding box. After reading, either all six names are set or none.
#ifndef QKTBoundingBoxAttributes_h
#define QKTBoundingBoxAttributes_h

#include "QKTSchemaElementBase.h"

class QKTBoundingBoxAttributes : public QKTSchemaElementBase {
 public:
  QKTBoundingBoxAttributes();
  QKTBoundingBoxAttributes(const QKTBoundingBoxAttributes&) = default;
  QKTBoundingBoxAttributes& operator=(const QKTBoundingBoxAttributes&) = default;
  ~QKTBoundingBoxAttributes() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetXMinAttr() const { return m_usXMinAttr; }
  const CATUnicodeString& GetXMaxAttr() const { return m_usXMaxAttr; }
  const CATUnicodeString& GetYMinAttr() const { return m_usYMinAttr; }
  const CATUnicodeString& GetYMaxAttr() const { return m_usYMaxAttr; }
  const CATUnicodeString& GetZMinAttr() const { return m_usZMinAttr; }
  const CATUnicodeString& GetZMaxAttr() const { return m_usZMaxAttr; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usXMinAttr;
  CATUnicodeString m_usXMaxAttr;
  CATUnicodeString m_usYMinAttr;
  CATUnicodeString m_usYMaxAttr;
  CATUnicodeString m_usZMinAttr;
  CATUnicodeString m_usZMaxAttr;
};

#endif
