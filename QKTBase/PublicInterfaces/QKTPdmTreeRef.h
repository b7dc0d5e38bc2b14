// A reference of an object class to a PDM tree by name (element "pdmTreeRef").
#ifndef QKTPdmTreeRef_h
#define QKTPdmTreeRef_h

#include "QKTSchemaElementBase.h"

class QKTPdmTree;

class QKTPdmTreeRef : public QKTSchemaElementBase {
 public:
  QKTPdmTreeRef();
  QKTPdmTreeRef(const QKTPdmTreeRef& iOther) = default;
  QKTPdmTreeRef& operator=(const QKTPdmTreeRef& iOther) = default;
  ~QKTPdmTreeRef() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;
  HRESULT ToXmlString(CATUnicodeString* pusXmlString) override;

  CATUnicodeString& GetPartType() { return m_usPartType; }
  // The referenced tree of the current schema, looked up on first use and kept.
  HRESULT GetPdmTreePtr(QKTPdmTree** ppPdmTree);

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usPartType;
  QKTPdmTree* m_pPdmTree;  // owned by the schema
};

#endif
