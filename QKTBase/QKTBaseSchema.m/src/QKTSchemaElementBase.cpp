// Base of the schema element classes and the owner of the objects the parse operations create.
#include "QKTSchemaElementBase.h"

#include "CATIDOMElement.h"
#include "QKTSchemaDefUtil.h"

#include <utility>

// Supplies the defaults that schema element classes override, the shared attribute read, and an
// owner for parsed objects. Copying an element carries over just its name. The owner tracks
// adopted pointers in a set beside its owning list, and both must change together.
QKTSchemaElementBase::QKTSchemaElementBase() = default;

QKTSchemaElementBase::QKTSchemaElementBase(const QKTSchemaElementBase& iOther) : m_usName(iOther.m_usName) {}

QKTSchemaElementBase& QKTSchemaElementBase::operator=(const QKTSchemaElementBase& iOther) {
  m_usName = iOther.m_usName;
  return *this;
}

QKTSchemaElementBase::~QKTSchemaElementBase() = default;

HRESULT QKTSchemaElementBase::ToXmlString(CATUnicodeString* /*opusXml*/) { return S_OK; }

QKTSchemaElementBase* QKTSchemaElementBase::CreateObject() { return nullptr; }

void QKTSchemaOwnedElements::Adopt(QKTSchemaElementBase* ipElement) {
  // Null is ignored, and a pointer already held is refused, since owning it twice would delete it
  // twice.
  if (!ipElement || !m_Held.insert(ipElement).second) return;
  m_Owned.emplace_back(ipElement);
}

void QKTSchemaOwnedElements::AdoptFrom(const CATListPtrQKTSchemaElementBase& iList, int iFrom) {
  // A start below 1 is raised to 1, the first list position.
  for (int i = iFrom < 1 ? 1 : iFrom; i <= iList.Size(); ++i) Adopt(iList[i]);
}

void QKTSchemaOwnedElements::DeleteAll() {
  m_Held.clear();
  m_Owned.clear();
}

HRESULT QKTGetSchemaElementAttribute(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusName,
                                     CATUnicodeString* opusValue) {
  QKT_ASSERT(opusValue != NULL);
  QKT_CHECK_VAR(ispElement);
  // The output is written only after a successful read.
  CATUnicodeString usValue;
  HRESULT hr = ispElement->GetAttribute(iusName, usValue);
  QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute");
  *opusValue = std::move(usValue);
  return S_OK;
}
