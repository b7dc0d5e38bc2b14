// The PDM children that a CATIA product lacks: child relations the PDM still holds while the
// product no longer has the instance. The synchronization of sub-parts fills one list per
// product; the writer of the "synchronizeSubParts" request turns each entry into a relation to
// delete. Per entry: class, key, left relation class, left relationship, relation type
// ("single" or "multi"), instance name and CATIA property set. Entries are numbered from 1 and
// only appended; no two have the same key: an append with a key already held merges the new
// instance names and matrix indices into the entry's property set.
//
// Ownership: the property sets are shared with whoever filled the list (and with copies of the
// list); a merge changes the shared set, as every holder sees. Nothing is freed by hand.
#ifndef QKTMissingChildren_h
#define QKTMissingChildren_h

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTCatiaProperties.h"

class QKTMissingChildren {
 public:
  QKTMissingChildren() = default;
  QKTMissingChildren(const QKTMissingChildren& iOther) = default;
  QKTMissingChildren& operator=(const QKTMissingChildren& iOther) = default;
  ~QKTMissingChildren() = default;

  int Size() const { return m_Classes.Size(); }

  // Entry iIndex (1 to Size()) into the outputs, the property set shared; an index outside
  // 1 to Size() is a failure without an error object and changes no output.
  HRESULT GetMissingChild(int iIndex, CATUnicodeString* pusClass, CATUnicodeString* pusKey,
                          CATUnicodeString* pusLeftRelationClass, CATUnicodeString* pusLeftRelationship,
                          CATUnicodeString* pusRelationType, CATUnicodeString* pusInstanceName,
                          std::shared_ptr<QKTCatiaProperties>& opCatiaProperties) const;

  // A new entry, or, for a key already held, the new "CatiaInstanceNames" and
  // "CatiaMatrixIndices" appended (after one blank) to those of the entry's property set, which
  // keeps its other texts; a set without these entries stays unchanged. Class, key, left
  // relation class and left relationship must not be empty; the property set must be given.
  HRESULT AppendMissingChild(CATUnicodeString iusClass, CATUnicodeString iusKey, CATUnicodeString iusLeftRelationClass,
                             CATUnicodeString iusLeftRelationship, CATUnicodeString iusRelationType,
                             CATUnicodeString iusInstanceName, std::shared_ptr<QKTCatiaProperties> ipCatiaProperties);

  // Each out list is emptied and receives the member list.
  HRESULT GetMissingChildrenClassList(CATListValCATUnicodeString* pMissingChildrenClasses) const;
  HRESULT GetMissingChildrenKeyList(CATListValCATUnicodeString* pMissingChildrenKeys) const;
  HRESULT GetMissingChildrenLeftRelationClassList(CATListValCATUnicodeString* pMissingChildrenLeftRelationClasses) const;
  HRESULT GetMissingChildrenLeftRelationshipList(CATListValCATUnicodeString* pMissingChildrenLeftRelationships) const;
  HRESULT GetMissingChildrenRelationTypeList(CATListValCATUnicodeString* pMissingChildrenRelationTypes) const;
  HRESULT GetMissingChildrenInstanceNameList(CATListValCATUnicodeString* pMissingChildrenInstanceNames) const;

 private:
  CATListValCATUnicodeString m_Classes;
  CATListValCATUnicodeString m_Keys;
  CATListValCATUnicodeString m_LeftRelationClasses;
  CATListValCATUnicodeString m_LeftRelationships;
  CATListValCATUnicodeString m_RelationTypes;
  CATListValCATUnicodeString m_InstanceNames;
  std::vector<std::shared_ptr<QKTCatiaProperties>> m_CatiaProperties;
  // Key -> its entry's position (1-based), so that an append finds the entry of its key without
  // reading every key before it.
  std::unordered_map<std::string, int> m_PositionByKey;
};

#endif
