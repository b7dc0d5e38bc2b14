/*
 * Keeps the missing children in parallel lists, where one position describes one child.
 * AppendMissingChild adds an entry for a new key, or joins the instance names and matrix indices
 * to the entry that already has this key. GetMissingChild reads one entry by its position, and the
 * list getters copy out one column each. m_PositionByKey holds the position of each key and has to
 * stay in step with the lists, so all of them grow together.
 */
#include "QKTMissingChildren.h"

#include "QKTFailureChecks.h"

// A text that must not be empty, reported under the condition text the callers know.
#define QKT_ASSERT_TEXT(usText, conditionText)                                                   \
  do {                                                                                           \
    if ((usText).IsNull()) return QKTReturnAssertionFailed(conditionText, __LINE__, __FILE__); \
  } while (0)

// Positions run from 1 to Size(); any other fails and leaves the outputs untouched. The properties
// are handed out as a shared object, so a change made through opCatiaProperties changes the entry
// itself.
HRESULT QKTMissingChildren::GetMissingChild(int iIndex, CATUnicodeString* pusClass, CATUnicodeString* pusKey,
                                            CATUnicodeString* pusLeftRelationClass,
                                            CATUnicodeString* pusLeftRelationship, CATUnicodeString* pusRelationType,
                                            CATUnicodeString* pusInstanceName,
                                            std::shared_ptr<QKTCatiaProperties>& opCatiaProperties) const {
  QKTDebugUtil debug("QKTMissingChildren::GetMissingChild", 0);
  QKT_ASSERT(pusClass != NULL && pusKey != NULL && pusLeftRelationClass != NULL && pusLeftRelationship != NULL &&
             pusRelationType != NULL && pusInstanceName != NULL);
  if (iIndex < 1 || iIndex > Size()) QKT_RETURN_FAIL;
  *pusClass = m_Classes[iIndex];
  *pusKey = m_Keys[iIndex];
  *pusLeftRelationClass = m_LeftRelationClasses[iIndex];
  *pusLeftRelationship = m_LeftRelationships[iIndex];
  *pusRelationType = m_RelationTypes[iIndex];
  *pusInstanceName = m_InstanceNames[iIndex];
  // The CATIA lists count from 1 and the vector from 0, so position 1 is element 0.
  opCatiaProperties = m_CatiaProperties[static_cast<size_t>(iIndex - 1)];
  return S_OK;
}

// Class, key, relation class and relationship must have a text and the properties must be given;
// relation type and instance name may be empty.
HRESULT QKTMissingChildren::AppendMissingChild(CATUnicodeString iusClass, CATUnicodeString iusKey,
                                               CATUnicodeString iusLeftRelationClass,
                                               CATUnicodeString iusLeftRelationship, CATUnicodeString iusRelationType,
                                               CATUnicodeString iusInstanceName,
                                               std::shared_ptr<QKTCatiaProperties> ipCatiaProperties) {
  QKTDebugUtil debug("QKTMissingChildren::AppendMissingChild", 0);
  QKT_ASSERT_TEXT(iusClass, "usMissingChildClass != NULL");
  QKT_ASSERT_TEXT(iusKey, "usMissingChildKey != NULL");
  QKT_ASSERT_TEXT(iusLeftRelationClass, "usMissingChildLeftRelationClass != NULL");
  QKT_ASSERT_TEXT(iusLeftRelationship, "usMissingChildLeftRelationship != NULL");
  if (ipCatiaProperties == nullptr) return QKTReturnAssertionFailed("pCatiaProperties != NULL", __LINE__, __FILE__);

  // The key alone decides whether a child is known. For a known key, the class, relation texts and
  // instance name passed in are not kept; those of the first call stay.
  const auto found = m_PositionByKey.find(iusKey.StdString());
  if (found == m_PositionByKey.end()) {
    // The position is taken before m_Keys grows: with two keys in the list, the new child gets
    // position 3.
    m_PositionByKey.emplace(iusKey.StdString(), m_Keys.Size() + 1);
    m_Classes.Append(iusClass);
    m_Keys.Append(iusKey);
    m_LeftRelationClasses.Append(iusLeftRelationClass);
    m_LeftRelationships.Append(iusLeftRelationship);
    m_RelationTypes.Append(iusRelationType);
    m_InstanceNames.Append(iusInstanceName);
    m_CatiaProperties.push_back(std::move(ipCatiaProperties));
    return S_OK;
  }

  // The same child once more (another instance of a multi-quantity relation): its instance
  // names and matrix indices join those of the entry.
  const std::shared_ptr<QKTCatiaProperties>& pCatiaPropertiesOld =
      m_CatiaProperties[static_cast<size_t>(found->second - 1)];
  if (pCatiaPropertiesOld == nullptr)
    return QKTReturnAssertionFailed("pCatiaPropertiesOld != NULL", __LINE__, __FILE__);
  // The new texts go behind the old ones with a blank between them: "A.1" and "A.2" become "A.1
  // A.2". Matrix indices are joined in the same order as the names, so both texts keep the same
  // sequence.
  CATUnicodeString usNew, usOld;
  QKT_CHECK_HR(ipCatiaProperties->GetCatiaInstanceNames(&usNew), "GetCatiaInstanceNames");
  QKT_CHECK_HR(pCatiaPropertiesOld->GetCatiaInstanceNames(&usOld), "GetCatiaInstanceNames");
  QKT_CHECK_HR(pCatiaPropertiesOld->SetCatiaInstanceNames(usOld + " " + usNew), "SetCatiaInstanceNames");
  // Both texts are emptied so that the index reads below do not start out with the instance names.
  usNew = usOld = "";
  QKT_CHECK_HR(ipCatiaProperties->GetCatiaMatrixIndices(&usNew), "GetCatiaMatrixIndices");
  QKT_CHECK_HR(pCatiaPropertiesOld->GetCatiaMatrixIndices(&usOld), "GetCatiaMatrixIndices");
  QKT_CHECK_HR(pCatiaPropertiesOld->SetCatiaMatrixIndices(usOld + " " + usNew), "SetCatiaMatrixIndices");
  return S_OK;
}

namespace {
// Replaces whatever the caller's list held before.
HRESULT CopyList(const CATListValCATUnicodeString& iMember, CATListValCATUnicodeString* pOut) {
  *pOut = iMember;
  return S_OK;
}
}  // namespace

// This and the following getters give one column each; entry n of every such list belongs to the
// same child as position n in GetMissingChild.
HRESULT QKTMissingChildren::GetMissingChildrenClassList(CATListValCATUnicodeString* pMissingChildrenClasses) const {
  QKT_ASSERT(pMissingChildrenClasses != NULL);
  return CopyList(m_Classes, pMissingChildrenClasses);
}

HRESULT QKTMissingChildren::GetMissingChildrenKeyList(CATListValCATUnicodeString* pMissingChildrenKeys) const {
  QKT_ASSERT(pMissingChildrenKeys != NULL);
  return CopyList(m_Keys, pMissingChildrenKeys);
}

HRESULT QKTMissingChildren::GetMissingChildrenLeftRelationClassList(
    CATListValCATUnicodeString* pMissingChildrenLeftRelationClasses) const {
  QKT_ASSERT(pMissingChildrenLeftRelationClasses != NULL);
  return CopyList(m_LeftRelationClasses, pMissingChildrenLeftRelationClasses);
}

HRESULT QKTMissingChildren::GetMissingChildrenLeftRelationshipList(
    CATListValCATUnicodeString* pMissingChildrenLeftRelationships) const {
  QKT_ASSERT(pMissingChildrenLeftRelationships != NULL);
  return CopyList(m_LeftRelationships, pMissingChildrenLeftRelationships);
}

HRESULT QKTMissingChildren::GetMissingChildrenRelationTypeList(
    CATListValCATUnicodeString* pMissingChildrenRelationTypes) const {
  QKT_ASSERT(pMissingChildrenRelationTypes != NULL);
  return CopyList(m_RelationTypes, pMissingChildrenRelationTypes);
}

HRESULT QKTMissingChildren::GetMissingChildrenInstanceNameList(
    CATListValCATUnicodeString* pMissingChildrenInstanceNames) const {
  QKT_ASSERT(pMissingChildrenInstanceNames != NULL);
  return CopyList(m_InstanceNames, pMissingChildrenInstanceNames);
}
