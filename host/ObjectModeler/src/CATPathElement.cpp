/*
 * Keeps an ordered list of objects, from the root to the current element, and holds one reference
 * on each entry. Both filling constructors go through AddChildElement, so null is skipped and the
 * references stay balanced with RemoveLastElement and the destructor.
 */
#include "CATPathElement.h"

CATImplementClass(CATPathElement, Implementation, CATBaseUnknown, CATNull)

CATPathElement::CATPathElement(CATBaseUnknown* iRoot) { AddChildElement(iRoot); }

CATPathElement::CATPathElement(const CATPathElement& iOther) : CATBaseUnknown() {
  for (CATBaseUnknown* p : iOther.m_elements) AddChildElement(p);
}

CATPathElement::~CATPathElement() {
  for (CATBaseUnknown* p : m_elements) p->Release();
}

void CATPathElement::AddChildElement(CATBaseUnknown* iChild) {
  if (!iChild) return;
  iChild->AddRef();
  m_elements.push_back(iChild);
}

void CATPathElement::RemoveLastElement() {
  if (m_elements.empty()) return;
  m_elements.back()->Release();
  m_elements.pop_back();
}

CATBaseUnknown* CATPathElement::operator[](int iIndex) const {
  if (iIndex < 0 || iIndex >= GetSize()) return nullptr;
  return m_elements[static_cast<size_t>(iIndex)];
}

CATBaseUnknown* CATPathElement::FindElement(const IID& iIID) const {
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    CATBaseUnknown* p = *it;
    void* pAnswer = nullptr;
    // The caller owns the reference that QueryInterface took and must release it, whereas
    // operator[] and CurrentElement hand out the path's pointer without adding one.
    if (SUCCEEDED(p->QueryInterface(iIID, &pAnswer)) && pAnswer) return static_cast<CATBaseUnknown*>(pAnswer);
  }
  return nullptr;
}

CATBaseUnknown* CATPathElement::CurrentElement() const { return m_elements.empty() ? nullptr : m_elements.back(); }
