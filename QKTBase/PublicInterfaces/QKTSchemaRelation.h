// A relation class of the configuration schema (element "relation").
#ifndef QKTSchemaRelation_h
#define QKTSchemaRelation_h

#include "QKTSchemaNode.h"

// Extends the common node part with what a link between two object classes needs: permission
// texts, the object names for each end and one relationship per reading direction. The names are
// read by index, up to the count for the same end.
class QKTSchemaRelationship;

class QKTSchemaRelation : public QKTSchemaNode {
 public:
  // Not copyable, because the base class deletes its copy operations and both relationships are
  // held by unique_ptr.
  QKTSchemaRelation();
  ~QKTSchemaRelation() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetCreateAllowed() const { return m_usCreateAllowed; }
  const CATUnicodeString& GetExpandAllowed() const { return m_usExpandAllowed; }
  const CATUnicodeString& GetInfo() const { return m_usInfo; }
  // Null when no relationship is held for this direction; otherwise the object stays owned by this
  // class, so callers must not delete it.
  QKTSchemaRelationship* GetLeftToRightRelationshipPtr() const { return m_pLeftToRightRelationship.get(); }
  QKTSchemaRelationship* GetRightToLeftRelationshipPtr() const { return m_pRightToLeftRelationship.get(); }
  int GetLeftObjectNamesCount() const { return m_ListOfLeftObjectNames.Size(); }
  int GetRightObjectNamesCount() const { return m_ListOfRightObjectNames.Size(); }
  HRESULT GetLeftObjectName(int Index, CATUnicodeString* pusObjectName) const;
  HRESULT GetRightObjectName(int Index, CATUnicodeString* pusObjectName) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usCreateAllowed;
  CATUnicodeString m_usExpandAllowed;
  CATUnicodeString m_usInfo;
  std::unique_ptr<QKTSchemaRelationship> m_pLeftToRightRelationship;
  std::unique_ptr<QKTSchemaRelationship> m_pRightToLeftRelationship;
  CATListValCATUnicodeString m_ListOfLeftObjectNames;
  CATListValCATUnicodeString m_ListOfRightObjectNames;
};

#endif
