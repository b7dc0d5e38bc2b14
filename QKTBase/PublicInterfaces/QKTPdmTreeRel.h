// A relation followed in a PDM tree (element "pdmTreeRel"): a relation class and a direction,
// with the object patterns reached over it.
#ifndef QKTPdmTreeRel_h
#define QKTPdmTreeRel_h

#include <memory>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class QKTPdmTreeObj;
class CATListPtrQKTPdmTreeObj;

class QKTPdmTreeRel : public QKTSchemaElementBase {
 public:
  QKTPdmTreeRel();
  QKTPdmTreeRel(const QKTPdmTreeRel&) = delete;
  QKTPdmTreeRel& operator=(const QKTPdmTreeRel&) = delete;
  ~QKTPdmTreeRel() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;
  HRESULT ToXmlString(CATUnicodeString* pusXmlString) override;

  const CATUnicodeString& GetClass() const { return m_usClass; }
  const CATUnicodeString& GetDirection() const { return m_usDirection; }
  // The name the schema's relation class gives the relation in this direction; looked up on
  // first use and kept.
  HRESULT GetRelationship(CATUnicodeString* pusRelationship);

  int GetPdmTreeObjCount() const { return static_cast<int>(m_PdmTreeObjs.size()); }
  HRESULT GetPdmTreeObjPtr(int Index, QKTPdmTreeObj** ppPdmTreeObj) const;

  // Equal when class and direction are equal.
  int operator==(const QKTPdmTreeRel& iOther) const;
  int operator!=(const QKTPdmTreeRel& iOther) const;

  HRESULT GetAllPdmTreeObjPtrs(CATListPtrQKTPdmTreeObj* pPdmTreeObjs) const;
  // The distinct object class names of the object patterns, in order of first occurrence.
  HRESULT GetAllPdmTreeObjsClassNames(CATListValCATUnicodeString* pPdmTreeObjClassNames) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usClass;
  CATUnicodeString m_usDirection;
  CATUnicodeString m_usRelationship;
  std::vector<std::unique_ptr<QKTPdmTreeObj>> m_PdmTreeObjs;
};

CATLISTP_DECLARE(QKTPdmTreeRel)

#endif
