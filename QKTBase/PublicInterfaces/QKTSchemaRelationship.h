// A relation class seen from one of its ends (elements "leftToRightRelationship" and
// "rightToLeftRelationship").
#ifndef QKTSchemaRelationship_h
#define QKTSchemaRelationship_h

#include "QKTSchemaElementBase.h"

// Describes one reading direction of a relation with two texts. QKTSchemaRelation owns up to two
// of these, and the direction follows from which of its members holds the object, since this class
// adds no field for it.
class QKTSchemaRelationship : public QKTSchemaElementBase {
 public:
  QKTSchemaRelationship();
  QKTSchemaRelationship(const QKTSchemaRelationship& iOther) = default;
  QKTSchemaRelationship& operator=(const QKTSchemaRelationship& iOther) = default;
  ~QKTSchemaRelationship() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetDisplayName() const { return m_usDisplayName; }
  // Handed out as text rather than as a flag, so the caller has to interpret it.
  const CATUnicodeString& GetMultipleExpand() const { return m_usMultipleExpand; }

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usDisplayName;
  CATUnicodeString m_usMultipleExpand;
};

#endif
