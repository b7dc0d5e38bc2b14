/*
 * Holds what is known about one attribute's value: a single text, a list of values, a list of
 * names, and a pair of texts for embedded information. Separate flags say which form applies.
 * Storing data never sets a flag, and setting a flag neither checks the data nor clears the other
 * flags, so the code that fills the container must keep them in step. Getters copy into the
 * caller's variable and fail on a null pointer.
 */
#include "QKTAttributeValuesContainer.h"

#include "QKTFailureChecks.h"

QKTAttributeValuesContainer::QKTAttributeValuesContainer()
    : m_bIsSingle(0), m_bIsBoolean(0), m_bIsValueSet(0), m_bIsNameValueSet(0) {}

// Members release themselves, so nothing is freed by hand.
QKTAttributeValuesContainer::~QKTAttributeValuesContainer() = default;

HRESULT QKTAttributeValuesContainer::SetAttributeValue(const CATUnicodeString& iusValue) {
  m_usValue = iusValue;
  return S_OK;
}

HRESULT QKTAttributeValuesContainer::GetAttributeValue(CATUnicodeString* pusValue) const {
  if (!pusValue) QKT_RETURN_FAIL;
  *pusValue = m_usValue;
  return S_OK;
}

HRESULT QKTAttributeValuesContainer::SetAttributeValueSet(const CATListValCATUnicodeString& iValueSet) {
  m_ValueSet = iValueSet;
  return S_OK;
}

HRESULT QKTAttributeValuesContainer::GetAttributeValueSet(CATListValCATUnicodeString* pValueSet) const {
  if (!pValueSet) QKT_RETURN_FAIL;
  *pValueSet = m_ValueSet;
  return S_OK;
}

HRESULT QKTAttributeValuesContainer::SetAttributeNameSet(const CATListValCATUnicodeString& iNameSet) {
  m_NameSet = iNameSet;
  return S_OK;
}

HRESULT QKTAttributeValuesContainer::GetAttributeNameSet(CATListValCATUnicodeString* pNameSet) const {
  if (!pNameSet) QKT_RETURN_FAIL;
  *pNameSet = m_NameSet;
  return S_OK;
}

// Any nonzero input is stored as 1, so 4 reads back as 1. Both flags are replaced together.
void QKTAttributeValuesContainer::SetIsSingleAttributeValue(unsigned char ibIsSingle, unsigned char ibIsBoolean) {
  m_bIsSingle = ibIsSingle ? 1 : 0;
  m_bIsBoolean = ibIsBoolean ? 1 : 0;
}

// The boolean flag is an optional extra: pass null when only the single-value answer is needed.
unsigned char QKTAttributeValuesContainer::IsSingleAttributeValue(unsigned char* pbIsBoolean) const {
  if (pbIsBoolean) *pbIsBoolean = m_bIsBoolean;
  return m_bIsSingle;
}

void QKTAttributeValuesContainer::SetIsAttributeValueSet(unsigned char ibIsValueSet) {
  m_bIsValueSet = ibIsValueSet ? 1 : 0;
}

unsigned char QKTAttributeValuesContainer::IsAttributeValueSet() const { return m_bIsValueSet; }

void QKTAttributeValuesContainer::SetIsAttributeNameValueSet(unsigned char ibIsNameValueSet) {
  m_bIsNameValueSet = ibIsNameValueSet ? 1 : 0;
}

unsigned char QKTAttributeValuesContainer::IsAttributeNameValueSet() const { return m_bIsNameValueSet; }

HRESULT QKTAttributeValuesContainer::SetEmbeddedInformation(const CATUnicodeString& iusEmbeddedObjAttr,
                                                            const CATUnicodeString& iusEmbeddedAttribute) {
  m_usEmbeddedObjAttr = iusEmbeddedObjAttr;
  m_usEmbeddedAttribute = iusEmbeddedAttribute;
  return S_OK;
}

HRESULT QKTAttributeValuesContainer::GetEmbeddedInformation(CATUnicodeString* pusEmbeddedObjAttr,
                                                            CATUnicodeString* pusEmbeddedAttribute) const {
  // Both targets are checked before either is written, so a failed call changes neither.
  if (!pusEmbeddedObjAttr || !pusEmbeddedAttribute) QKT_RETURN_FAIL;
  *pusEmbeddedObjAttr = m_usEmbeddedObjAttr;
  *pusEmbeddedAttribute = m_usEmbeddedAttribute;
  return S_OK;
}

unsigned char QKTAttributeValuesContainer::HasEmbeddedAttribute() const {
  // The object attribute text alone decides; the second text is not looked at.
  return m_usEmbeddedObjAttr.IsNull() ? 0 : 1;
}
