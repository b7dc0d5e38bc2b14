// An object pattern of a PDM tree (element "pdmTreeObj"): the object classes reached, their
// part-to-file infos and the relations followed further.
#ifndef QKTPdmTreeObj_h
#define QKTPdmTreeObj_h

#include <memory>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class QKTPdmTreeRel;
class QKTPdmTreeObjPartToFileInfo;
class CATListPtrQKTPdmTreeRel;
class CATListValQKTNodeRelationInfo;

class QKTPdmTreeObj : public QKTSchemaElementBase {
 public:
  QKTPdmTreeObj();
  QKTPdmTreeObj(const QKTPdmTreeObj&) = delete;
  QKTPdmTreeObj& operator=(const QKTPdmTreeObj&) = delete;
  ~QKTPdmTreeObj() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;
  HRESULT ToXmlString(CATUnicodeString* pusXmlString) override;

  const CATUnicodeString& GetClassString() const { return m_usClassString; }
  // The class text split at "|", on first use; the list stays owned by the object pattern.
  HRESULT GetClassNameListPtr(CATListValCATUnicodeString** ppClassNames);

  int GetPdmTreeObjPartToFileInfoCount() const { return static_cast<int>(m_PdmTreeObjPartToFileInfos.size()); }
  int GetPdmTreeRelCount() const { return static_cast<int>(m_PdmTreeRels.size()); }
  HRESULT GetPdmTreeObjPartToFileInfoPtr(int Index, QKTPdmTreeObjPartToFileInfo** ppPdmTreeObjPartToFileInfo) const;
  HRESULT GetPdmTreeRelPtr(int Index, QKTPdmTreeRel** ppPdmTreeRel) const;

  // Equal when the class texts are equal.
  int operator==(const QKTPdmTreeObj& iOther) const;
  int operator!=(const QKTPdmTreeObj& iOther) const;

  // The directly nested relations, one level only.
  HRESULT GetAllPdmTreeRelPtrs(CATListPtrQKTPdmTreeRel* pPdmTreeRels) const;
  // The distinct (class, direction) pairs of the directly nested relations.
  HRESULT GetAllPdmTreeRels(CATListValQKTNodeRelationInfo* pNodeRelationInfoList) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  CATListValCATUnicodeString m_ClassNames;
  CATUnicodeString m_usClassString;
  std::vector<std::unique_ptr<QKTPdmTreeObjPartToFileInfo>> m_PdmTreeObjPartToFileInfos;
  std::vector<std::unique_ptr<QKTPdmTreeRel>> m_PdmTreeRels;
};

CATLISTP_DECLARE(QKTPdmTreeObj)

#endif
