// Attribute definitions, description attributes and class descriptions.
#include "QKTSchemaAttribute.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTSchemaAttributeRep.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaDescription.h"
#include "QKTSchemaXmlUtil.h"

// ---- QKTSchemaAttribute -----------------------------------------------------------------------

QKTSchemaAttribute::QKTSchemaAttribute() : m_bIsFileName(0), m_bIsPartNumber(0), m_bAutoName(0), m_bIsDerived(0) {}
QKTSchemaAttribute::~QKTSchemaAttribute() {}

// The schema parser calls this through a function pointer and later casts the result back to this
// class, so it must create exactly this type. The nothrow form yields null instead of an exception
// when memory runs out.
QKTSchemaElementBase* QKTSchemaAttribute::CreateObject() { return new (std::nothrow) QKTSchemaAttribute(); }

// Puts the object back to its newly constructed state. InitFromElement depends on this: when a
// read stops halfway, the fields not yet reached hold these defaults and not values from an
// earlier element.
void QKTSchemaAttribute::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usDisplayName);
  QKTEmptySchemaText(m_usDataSource);
  QKTEmptySchemaText(m_usQktDataSource);
  QKTEmptySchemaText(m_usQktAttrInfo);
  m_bIsFileName = 0;
  m_bIsPartNumber = 0;
  m_bAutoName = 0;
  m_bIsDerived = 0;
}

// A flag attribute is set when its value is "true" in any mix of capital and small letters.
static HRESULT ReadFlag(const CATIDOMElement_var& spIDOMElement, const CATUnicodeString& iName,
                        unsigned char* opFlag) {
  // The comparison works on a lower-cased local copy, so "TRUE" and "True" both give 1, while
  // "yes" or "1" gives 0. A missing attribute reads as empty text and therefore also gives 0.
  CATUnicodeString usValue;
  HRESULT hr = QKTGetSchemaElementAttribute(spIDOMElement, iName, &usValue);
  // Leaves before opFlag is written, so the caller's flag keeps the 0 that Empty put there.
  if (FAILED(hr)) return hr;
  usValue.ToLower();
  *opFlag = (usValue == "true") ? 1 : 0;
  return S_OK;
}

// Reads the text attributes first and the four flags last, stopping at the first failure. After a
// failure the object is partly filled and should not be used until another read succeeds.
HRESULT QKTSchemaAttribute::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaAttribute::InitFromElement", 0);
  Empty();
  // Each QKT_SCHEMA_NAME expansion has its own static text, so the name is converted once and
  // reused for every attribute element. The argument must be a fixed literal, because a value that
  // varied between calls would stay at its first one.
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, QKT_SCHEMA_NAME("name"), &m_usName),
      "spIDOMElement->GetAttribute name");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, QKT_SCHEMA_NAME("displayName"), &m_usDisplayName),
               "spIDOMElement->GetAttribute displayName");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, QKT_SCHEMA_NAME("dataSource"), &m_usDataSource),
               "spIDOMElement->GetAttribute dataSource");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, QKT_SCHEMA_NAME("qktDataSource"), &m_usQktDataSource),
               "spIDOMElement->GetAttribute qktDataSource");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, QKT_SCHEMA_NAME("qktAttrInfo"), &m_usQktAttrInfo),
               "spIDOMElement->GetAttribute qktAttrInfo");
  QKT_CHECK_HR(ReadFlag(spIDOMElement, QKT_SCHEMA_NAME("isFileName"), &m_bIsFileName),
      "spIDOMElement->GetAttribute isFileName");
  QKT_CHECK_HR(ReadFlag(spIDOMElement, QKT_SCHEMA_NAME("isPartNumber"), &m_bIsPartNumber),
      "spIDOMElement->GetAttribute isPartNumber");
  QKT_CHECK_HR(ReadFlag(spIDOMElement, QKT_SCHEMA_NAME("autoName"), &m_bAutoName),
      "spIDOMElement->GetAttribute autoName");
  QKT_CHECK_HR(ReadFlag(spIDOMElement, QKT_SCHEMA_NAME("isDerived"), &m_bIsDerived),
      "spIDOMElement->GetAttribute isDerived");
  QKT_RETURN_OK;
}

const CATUnicodeString& QKTSchemaAttribute::GetDisplayName() const { return m_usDisplayName; }

// Returns a reference to one of two members, not a copy. It is valid only while this object lives,
// and its text changes when the object is emptied or read again.
const CATUnicodeString& QKTSchemaAttribute::GetDataSourceName() const {
  return m_usDataSource != "" ? m_usDataSource : m_usQktDataSource;
}

// ---- QKTSchemaAttributeRep --------------------------------------------------------------------

QKTSchemaAttributeRep::QKTSchemaAttributeRep() {}
QKTSchemaAttributeRep::~QKTSchemaAttributeRep() {}

QKTSchemaElementBase* QKTSchemaAttributeRep::CreateObject() { return new (std::nothrow) QKTSchemaAttributeRep(); }

void QKTSchemaAttributeRep::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usEmbeddedObjAttr);
  QKTEmptySchemaText(m_usEmbeddedAttribute);
}

// Reads in a fixed order: the name with its check, then the two embedded texts. Both of those are
// passed on as read, without a check of their content.
HRESULT QKTSchemaAttributeRep::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaAttributeRep::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  // Checked before the other attributes are read, so when it fails those two are still as Empty
  // left them.
  QKT_ASSERT(m_usName != "");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "embeddedObjAttr", &m_usEmbeddedObjAttr),
               "spIDOMElement->GetAttribute embeddedObjAttr");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "embeddedAttribute", &m_usEmbeddedAttribute),
               "spIDOMElement->GetAttribute embeddedAttribute");
  QKT_RETURN_OK;
}

// ---- QKTSchemaDescription ---------------------------------------------------------------------

QKTSchemaDescription::QKTSchemaDescription() {}
QKTSchemaDescription::~QKTSchemaDescription() {}

QKTSchemaElementBase* QKTSchemaDescription::CreateObject() { return new (std::nothrow) QKTSchemaDescription(); }

void QKTSchemaDescription::Empty() { m_ListOfDescAttributes.clear(); }

HRESULT QKTSchemaDescription::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaDescription::InitFromElement", 0);
  Empty();
  const unsigned char bAnyDepth = 0;
  CATListPtrQKTSchemaElementBase Parsed;
  // Parsed receives plain pointers to the new objects and does not own them in a typed way. The
  // factory given here must match the element type of m_ListOfDescAttributes, because the adoption
  // below uses an unchecked static_cast.
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spIDOMElement, "descAttribute", &Parsed, NULL,
                                                       QKTSchemaAttributeRep::CreateObject, bAnyDepth);
  // Ownership is taken before hr is checked. If parsing fails after two objects were made, those
  // two still land in the member list and are freed with it; checking first would leak them.
  QKTAdoptParsed(Parsed, m_ListOfDescAttributes);
  QKT_CHECK_HR(hr, "ParseRecurringElement descAttribute");
  QKT_RETURN_OK;
}

// The caller gets a borrowed pointer. It dangles once this description is emptied, read again or
// destroyed.
HRESULT QKTSchemaDescription::GetDescAttrPtr(int Index, QKTSchemaAttributeRep** ppDescAttr) const {
  QKTDebugUtil debug("QKTSchemaDescription::GetDescAttrPtr", 0);
  QKT_ASSERT(ppDescAttr != NULL);
  *ppDescAttr = NULL;
  // Positions start at 1 while the vector starts at 0. With three attributes, Index 3 reads slot
  // 2, and 0 or 4 fails here with the output already set to null.
  QKT_ASSERT_TEXT((Index > 0) && (Index <= GetDescAttrCount()), "FALSE");
  *ppDescAttr = m_ListOfDescAttributes[Index - 1].get();
  QKT_ASSERT(*ppDescAttr != NULL);
  QKT_RETURN_OK;
}
