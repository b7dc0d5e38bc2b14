// A named pattern of a PDM structure (element "pdmTree"): the relations followed from a PDM
// object, the object classes reached over them and, at each reached object pattern, which
// related objects are a part's CATIA files.
#ifndef QKTPdmTree_h
#define QKTPdmTree_h

#include <memory>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class QKTPdmTreeRel;
class QKTPdmTreeObj;
class QKTPdmTreeObjPartToFileInfo;
class CATListPtrQKTPdmTreeRel;
class CATListPtrQKTPdmTreeObjPartToFileInfo;
class CATListValQKTNodeRelationInfo;

class QKTPdmTree : public QKTSchemaElementBase {
 public:
  QKTPdmTree();
  // A tree owns its relations; copies would share them.
  QKTPdmTree(const QKTPdmTree&) = delete;
  QKTPdmTree& operator=(const QKTPdmTree&) = delete;
  ~QKTPdmTree() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;
  HRESULT ToXmlString(CATUnicodeString* pusXmlString) override;
  // One-line picture of the tree, built on first use and kept.
  virtual HRESULT ToAsciiString(CATUnicodeString* pusAsciiString);

  const CATUnicodeString& GetDisplayName() const { return m_usDisplayName; }
  int GetPdmTreeRelCount() const { return static_cast<int>(m_PdmTreeRels.size()); }
  HRESULT GetPdmTreeRelPtr(int Index, QKTPdmTreeRel** ppPdmTreeRel) const;

  // Trees are equal when their names are equal.
  int operator==(const QKTPdmTree& iOther) const;
  int operator!=(const QKTPdmTree& iOther) const;

  // The top-level relations, or every relation of the tree in depth-first pre-order.
  HRESULT GetAllPdmTreeRelPtrs(CATListPtrQKTPdmTreeRel* pPdmTreeRels, const unsigned char& ibAllLevels);
  // The distinct (class, direction) pairs of those relations, in order of first occurrence.
  HRESULT GetAllPdmTreeRels(CATListValQKTNodeRelationInfo* pNodeRelationInfoList, const unsigned char& ibAllLevels);

  // The file class of the part class's main CATIA file.
  HRESULT GetMainCatiaFileClassForPartClass(const CATUnicodeString& iusPartClass, CATUnicodeString* pusCatiaFileClass);
  // The file classes of the part class's auxiliary CATIA files.
  HRESULT GetAuxCatiaFileClassesForPartClass(const CATUnicodeString& usPartClass,
                                             CATListValCATUnicodeString& oAuxCatiaFileClasses);

  static QKTSchemaElementBase* CreateObject();

 protected:
  HRESULT RecursiveGetRelPtrs(QKTPdmTreeRel* pPdmTreeRel, CATListPtrQKTPdmTreeRel* pTreeRelObjs);
  HRESULT RecursiveGetRelPtrs(QKTPdmTreeObj* pPdmTreeObj, CATListPtrQKTPdmTreeRel* pTreeRelObjs);
  HRESULT AddUnique(QKTPdmTreeRel* pPdmTreeRel, CATListPtrQKTPdmTreeRel* pPdmTreeRelList);

  HRESULT GetPartToFileInfoObjPtrsForPartClass(const CATUnicodeString& iusPartClass,
                                               CATListPtrQKTPdmTreeObjPartToFileInfo* pPartToFileInfoObjs);
  HRESULT GetAllPartToFileInfoObjPtrs(CATListPtrQKTPdmTreeObjPartToFileInfo* pPartToFileInfoObjs);
  HRESULT RecursiveGetPartToFileInfoPtrs(QKTPdmTreeRel* pPdmTreeRel,
                                         std::vector<QKTPdmTreeObjPartToFileInfo*>* pPartToFileInfoObjs);
  HRESULT RecursiveGetPartToFileInfoPtrs(QKTPdmTreeObj* pPdmTreeObj,
                                         std::vector<QKTPdmTreeObjPartToFileInfo*>* pPartToFileInfoObjs);

 private:
  HRESULT RelToAsciiString(QKTPdmTreeRel* pPdmTreeRel, CATUnicodeString* pAsciiString);
  HRESULT ObjToAsciiString(QKTPdmTreeObj* pPdmTreeObj, CATUnicodeString* pAsciiString);

  CATUnicodeString m_usDisplayName;
  CATUnicodeString m_usAsciiString;
  std::vector<std::unique_ptr<QKTPdmTreeRel>> m_PdmTreeRels;
  std::vector<QKTPdmTreeObjPartToFileInfo*> m_PartToFileInfoObjs;  // owned by the object patterns
  unsigned char m_bPartToFileInfoObjsFilled;
};

#endif
