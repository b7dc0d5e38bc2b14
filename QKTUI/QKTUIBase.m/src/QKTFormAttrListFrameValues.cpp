// The value operations of the form frame: writing by attribute name or for the whole form,
// reading back, and telling what the user changed against the saved copies.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFormAttrListFrame.h"
#include "QKTPromptUtil.h"
#include "QKTUserInterfaceUtil.h"

namespace {

// Gives a sorted copy, so that comparing two results with != ignores the order of the input.
// Duplicates are kept: b, a, a becomes a, a, b and so differs from a, b.
std::vector<std::string> Sorted(const CATListValCATUnicodeString& iList) {
  std::vector<std::string> v;
  v.reserve(iList.Size());
  for (const CATUnicodeString& us : iList) v.push_back(us.StdString());
  std::sort(v.begin(), v.end());
  return v;
}

// Joins names and values by position before sorting, so a value stays with its name when the order
// of the rows changes. If one list is shorter, the gap is filled with an empty string: names A, B
// with the single value 1 give (A, 1) and (B, "").
std::vector<std::pair<std::string, std::string>> SortedPairs(QKTDialogElementContainer& iField) {
  std::vector<std::pair<std::string, std::string>> v;
  CATListValCATUnicodeString& Names = iField.GetNameValueListNames();
  CATListValCATUnicodeString& Values = iField.GetNameValueListValues();
  for (int i = 1; i <= std::max(Names.Size(), Values.Size()); i++)
    v.emplace_back(i <= Names.Size() ? Names[i].StdString() : std::string(),
                   i <= Values.Size() ? Values[i].StdString() : std::string());
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// Field i against its saved copy: a single value exactly; a value set as a multiset (order does
// not count, repetitions do); a name-value list by its pairs. A field without saved copy counts
// as modified.
bool QKTFormAttrListFrame::IsModified(int i, bool) const {
  // The index i counts from 1, as the CATIA lists do. The saved copies are in a std::vector that
  // counts from 0, hence the i - 1 below.
  QKTDialogElementContainer* pField = m_ListOfDialogElements[i];
  const bool bHasKind = pField->IsSingleValue() || pField->IsValueSet() || pField->IsNameValueList();
  // This test comes before the one for a saved copy, so a field of none of the three kinds is
  // reported as unmodified even when nothing was saved for it.
  if (!bHasKind) return false;
  // Copies are matched to fields by position and not by name. With 3 saved copies, field 4 ends
  // here.
  if (i > static_cast<int>(m_ListOfOriginalDialogElements.size())) return true;
  QKTDialogElementContainer& Saved = *m_ListOfOriginalDialogElements[i - 1];
  if (pField->IsSingleValue()) return pField->GetValue() != Saved.GetValue();
  if (pField->IsValueSet()) return Sorted(pField->GetValueSet()) != Sorted(Saved.GetValueSet());
  return SortedPairs(*pField) != SortedPairs(Saved);
}

// Drops all earlier copies and makes a new one for each field in iList. IsModified pairs copy and
// field by position, so iList must have the same order as m_ListOfDialogElements; otherwise a
// field is compared with the copy of another one.
HRESULT QKTFormAttrListFrame::SaveOriginalDialogValues(const CATListPtrQKTDialogElementContainer& iList) {
  QKTDebugUtil debug("QKTFormAttrListFrame::SaveOriginalDialogValues", 0);
  m_ListOfOriginalDialogElements.clear();
  for (QKTDialogElementContainer* pField : iList) {
    QKT_ASSERT(pField != NULL);
    m_ListOfOriginalDialogElements.emplace_back(new QKTDialogElementContainer(*pField));
  }
  return S_OK;
}

// Renews the copies of the given fields only, so that they count as unmodified again while changes
// in the other fields are still noticed. A field that is not in the form is passed over and the
// result is still S_OK.
HRESULT QKTFormAttrListFrame::SaveOriginalDialogValuesOf(const CATListPtrQKTDialogElementContainer& iFields) {
  QKTDebugUtil debug("QKTFormAttrListFrame::SaveOriginalDialogValuesOf", 0);
  for (QKTDialogElementContainer* pField : iFields) {
    QKT_ASSERT(pField != NULL);
    for (int i = 1; i <= m_ListOfDialogElements.Size(); i++) {
      // Fields are matched by pointer, so a separate container with the same name does not match.
      if (m_ListOfDialogElements[i] != pField) continue;
      // Only an existing slot is replaced. A field beyond the saved copies gets none here and goes
      // on counting as modified.
      if (i <= static_cast<int>(m_ListOfOriginalDialogElements.size()))
        m_ListOfOriginalDialogElements[i - 1].reset(new QKTDialogElementContainer(*pField));
      break;
    }
  }
  return S_OK;
}

// Writes a whole value set to one field. An unknown name leaves hr at its initial E_FAIL, so the
// caller learns of it, unlike in SetDialogAttributeValues, which passes over unknown names. A
// CATError raised on the way is caught here and also ends as E_FAIL.
HRESULT QKTFormAttrListFrame::SetDialogAttributeValueSet(const CATUnicodeString& iusAttrName,
                                                         const CATListValCATUnicodeString& iValues) {
  QKTDebugUtil debug("QKTFormAttrListFrame::SetDialogAttributeValueSet", 0);
  HRESULT hr = E_FAIL;
  CATTry {
    QKTDialogElementContainer* pField = FindByName(iusAttrName);
    if (pField) {
      hr = pField->SetValueSet(iValues, 1);
      QKT_CHECK_HR_TRACE(hr, "m_ListOfDialogElements[j]->SetValueSet");
    } else {
      QKT_TRACE("QKTFormAttrListFrame::SetDialogAttributeValueSet -> did not find attribute \"" + iusAttrName + "\"");
    }
  }
  CATCatch(CATError, pError) {
    QKT_SHOW_FAILURE(pError);
    hr = E_FAIL;
  }
  CATEndTry;
  return hr;
}

// Writes AttrValues[i] to the field named AttrNames[i]. An unknown name is traced and skipped so
// that the remaining fields still get their values, which means that S_OK does not prove that
// every name was found.
HRESULT QKTFormAttrListFrame::SetDialogAttributeValues(const CATListValCATUnicodeString& AttrNames,
                                                       const CATListValCATUnicodeString& AttrValues) {
  QKTDebugUtil debug("QKTFormAttrListFrame::SetDialogAttributeValues", 0);
  // The loop runs over the names but also indexes the values, so both lists must have the same
  // length.
  QKT_ASSERT(AttrNames.Size() == AttrValues.Size());
  for (int i = 1; i <= AttrNames.Size(); i++) {
    QKTDialogElementContainer* pField = FindByName(AttrNames[i]);
    if (pField == NULL) {
      QKT_TRACE("QKTFormAttrListFrame::SetDialogAttributeValues -> did not find attribute \"" + AttrNames[i] + "\"");
      continue;
    }
    QKT_CHECK_HR_TRACE(pField->SetWidgetValueString(AttrValues[i]), "m_ListOfDialogElements[j]->SetWidgetValueString");
  }
  return S_OK;
}

// Makes iList the field list of the form and then passes it on to have its values set. The names
// are indexed after the assignment, so that the index is built from the new list. The saved copies
// are not renewed here; until SaveOriginalDialogValues is called, IsModified compares the new
// fields with the old copies by position.
HRESULT QKTFormAttrListFrame::SetDialogAttributeValues(const CATListPtrQKTDialogElementContainer& iList) {
  QKTDebugUtil debug("QKTFormAttrListFrame::SetDialogAttributeValues", 0);
  m_ListOfDialogElements = iList;
  IndexNames();
  QKT_CHECK_HR(QKTDialogUtil::SetAttributesValues(m_ListOfDialogElements), "QKTDialogUtil::SetAttributesValues");
  return S_OK;
}

// Repeats the last step of SetDialogAttributeValues for the fields already held; the list itself
// is not exchanged.
HRESULT QKTFormAttrListFrame::UpdateDialogAttributeValues() {
  QKTDebugUtil debug("QKTFormAttrListFrame::UpdateDialogAttributeValues", 0);
  QKT_CHECK_HR(QKTDialogUtil::SetAttributesValues(m_ListOfDialogElements), "QKTDialogUtil::SetAttributesValues");
  return S_OK;
}

// Fills two parallel lists: entry i of one belongs to entry i of the other. A NULL field is left
// out of both, which keeps them aligned. The values come straight from GetValue, without the
// GetAllAttributes call that the methods below make first.
HRESULT QKTFormAttrListFrame::GetDialogAttributeValues(CATListValCATUnicodeString* pAttrNames,
                                                       CATListValCATUnicodeString* pAttrValues) {
  QKTDebugUtil debug("QKTFormAttrListFrame::GetDialogAttributeValues", 0);
  QKT_ASSERT(pAttrNames != NULL);
  QKT_ASSERT(pAttrValues != NULL);
  pAttrNames->RemoveAll();
  pAttrValues->RemoveAll();
  for (QKTDialogElementContainer* pField : m_ListOfDialogElements) {
    if (pField == NULL) continue;
    pAttrNames->Append(pField->GetName());
    pAttrValues->Append(pField->GetValue());
  }
  return S_OK;
}

// Runs GetAllAttributes on the form's fields and then hands out those that are not display only.
// The result holds the form's own containers and not copies, so a change to one of them changes
// the form. The flag for required attributes is only passed through: the list is filled even if it
// reports a missing one.
HRESULT QKTFormAttrListFrame::GetAllDialogAttributes(CATListPtrQKTDialogElementContainer* pListOfDialogElements,
                                                     unsigned char* pbRequiredAttrsFilled,
                                                     CATUnicodeString* pusMissingAttrName) {
  QKTDebugUtil debug("QKTFormAttrListFrame::GetAllDialogAttributes", 0);
  QKT_ASSERT(pListOfDialogElements);
  pListOfDialogElements->RemoveAll();
  QKT_CHECK_HR(QKTDialogUtil::GetAllAttributes(&m_ListOfDialogElements, pbRequiredAttrsFilled, pusMissingAttrName),
               "QKTDialogUtil::GetAllAttributes");
  for (QKTDialogElementContainer* pAttribute : m_ListOfDialogElements) {
    QKT_ASSERT(pAttribute != NULL);
    if (pAttribute->GetDisplayOnly()) {
      QKT_TRACE("QKTFormAttrListFrame::GetAllDialogAttributes -> attribute \"" + pAttribute->GetName() +
                "\" is display only, not adding it.");
      continue;
    }
    pListOfDialogElements->Append(pAttribute);
  }
  return S_OK;
}

// Collects the fields that differ from their saved copies. If a required attribute is not filled,
// nothing is compared and the list stays empty with S_OK, so a caller needs the flag to tell this
// from a form without changes.
HRESULT QKTFormAttrListFrame::GetModifiedDialogElements(CATListPtrQKTDialogElementContainer* pListOfModifiedDialogElements,
                                                        unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTFormAttrListFrame::GetModifiedDialogElements", 0);
  QKT_ASSERT(pListOfModifiedDialogElements);
  pListOfModifiedDialogElements->RemoveAll();
  // A local flag, because the early return below depends on it even when the caller passes NULL
  // for pbRequiredAttrsFilled.
  unsigned char bFilled = 1;
  QKT_CHECK_HR(QKTDialogUtil::GetAllAttributes(&m_ListOfDialogElements, &bFilled, NULL),
               "QKTDialogUtil::GetAllAttributes");
  if (pbRequiredAttrsFilled) *pbRequiredAttrsFilled = bFilled;
  if (!bFilled) return S_OK;
  for (int i = 1; i <= m_ListOfDialogElements.Size(); i++) {
    QKTDialogElementContainer* pDialogElement = m_ListOfDialogElements[i];
    QKT_ASSERT(pDialogElement != NULL);
    if (IsModified(i, true)) pListOfModifiedDialogElements->Append(pDialogElement);
  }
  return S_OK;
}

// Answers the same question as GetModifiedDialogElements, but with yes or no. With a required
// attribute missing it returns S_OK and leaves *pbIsModified at 0 without comparing, so that 0
// means "unchanged" only together with a set *pbRequiredAttrsFilled.
HRESULT QKTFormAttrListFrame::DialogIsModified(unsigned char* pbIsModified, unsigned char* pbRequiredAttrsFilled) {
  QKTDebugUtil debug("QKTFormAttrListFrame::DialogIsModified", 0);
  QKT_ASSERT(pbIsModified && pbRequiredAttrsFilled);
  *pbIsModified = 0;
  *pbRequiredAttrsFilled = 1;
  QKT_CHECK_HR(QKTDialogUtil::GetAllAttributes(&m_ListOfDialogElements, pbRequiredAttrsFilled, NULL),
               "QKTDialogUtil::GetAllAttributes");
  if (!*pbRequiredAttrsFilled) return S_OK;
  for (int i = 1; i <= m_ListOfDialogElements.Size(); i++) {
    QKTDialogElementContainer* pDialogElement = m_ListOfDialogElements[i];
    QKT_ASSERT(pDialogElement != NULL);
    if (IsModified(i, false)) {
      *pbIsModified = 1;
      // One changed field settles the answer.
      break;
    }
  }
  return S_OK;
}
