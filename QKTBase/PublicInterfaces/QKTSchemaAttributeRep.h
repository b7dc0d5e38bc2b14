// One attribute of a class's description text (element "descAttribute").
#ifndef QKTSchemaAttributeRep_h
#define QKTSchemaAttributeRep_h

#include "QKTSchemaElementBase.h"

// Carries two strings beside the inherited name; InitFromElement fills them from one DOM element,
// and the const getters then read them.
class QKTSchemaAttributeRep : public QKTSchemaElementBase {
 public:
  QKTSchemaAttributeRep();
  QKTSchemaAttributeRep(const QKTSchemaAttributeRep& iOther) = default;
  QKTSchemaAttributeRep& operator=(const QKTSchemaAttributeRep& iOther) = default;
  ~QKTSchemaAttributeRep() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  // Returns a reference into this object, so a caller that needs the text after the object is gone
  // must copy it.
  const CATUnicodeString& GetEmbeddedObjAttr() const { return m_usEmbeddedObjAttr; }
  const CATUnicodeString& GetEmbeddedAttr() const { return m_usEmbeddedAttribute; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usEmbeddedObjAttr;
  CATUnicodeString m_usEmbeddedAttribute;
};

#endif
