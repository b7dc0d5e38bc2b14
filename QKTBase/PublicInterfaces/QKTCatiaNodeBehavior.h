// One rule that gives product-structure nodes of a type a special behaviour
// (element "catiaNodeBehavior").
#ifndef QKTCatiaNodeBehavior_h
#define QKTCatiaNodeBehavior_h

#include "QKTSchemaElementBase.h"

class QKTCatiaNodeBehavior : public QKTSchemaElementBase {
 public:
  QKTCatiaNodeBehavior();
  QKTCatiaNodeBehavior(const QKTCatiaNodeBehavior& iOther) = default;
  QKTCatiaNodeBehavior& operator=(const QKTCatiaNodeBehavior& iOther) = default;
  ~QKTCatiaNodeBehavior() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetCatiaNodeType() const { return m_usCatiaNodeType; }
  const CATUnicodeString& GetPartNumberPrefix() const { return m_usPartNumberPrefix; }
  const CATUnicodeString& GetBehavior() const { return m_usBehavior; }
  // The rule on one line, for the trace.
  HRESULT ToString(CATUnicodeString* pusCatiaNodeBehavior) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usCatiaNodeType;
  CATUnicodeString m_usPartNumberPrefix;
  CATUnicodeString m_usBehavior;
};

#endif
