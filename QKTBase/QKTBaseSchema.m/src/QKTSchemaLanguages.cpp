// Installed languages and date formats of a schema.
#include "QKTSchemaLanguages.h"

#include "CATIDOMElement.h"
#include "QKTFailureChecks.h"
#include "QKTSchemaDateFormat.h"
#include "QKTSchemaDateValue.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaLanguageItem.h"
#include "QKTSchemaXmlUtil.h"

// ---- installedLanguages -----------------------------------------------------------------------

QKTSchemaLanguages::QKTSchemaLanguages() = default;
QKTSchemaLanguages::~QKTSchemaLanguages() = default;

// Plain new reports exhausted memory by an exception and does not return null.
QKTSchemaElementBase* QKTSchemaLanguages::CreateObject() { return new QKTSchemaLanguages(); }

// The list holds plain pointers to objects that m_Owned deletes. It is emptied first, so it does
// not refer to deleted items at any moment.
void QKTSchemaLanguages::Empty() {
  QKTEmptySchemaText(m_usVisibleLength);
  m_ListOfLanguageItems.RemoveAll();
  m_Owned.DeleteAll();
}

// Reads the visible length, which must be present, and then the language items below the element.
HRESULT QKTSchemaLanguages::InitFromElement(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSchemaLanguages::InitFromElement", 0);
  Empty();
  HRESULT hr = QKTGetSchemaElementAttribute(ispElement, "visibleLength", &m_usVisibleLength);
  QKT_CHECK_HR(hr, "GetAttribute visibleLength");
  QKT_ASSERT(m_usVisibleLength != "");
  hr = QKTSchemaXmlUtil::ParseRecurringElement(ispElement, "language", &m_ListOfLanguageItems, NULL,
                                               QKTSchemaLanguageItem::CreateObject, 0);
  // m_Owned takes over the duty to delete, while the list goes on serving GetLanguageItemPtr by
  // position. This comes before the check, so items parsed ahead of a failure are owned as well.
  m_Owned.AdoptFrom(m_ListOfLanguageItems);
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseRecurringElement");
  QKT_RETURN_OK;
}

// The item returned still belongs to this object and is gone after the next Empty() or
// InitFromElement().
HRESULT QKTSchemaLanguages::GetLanguageItemPtr(int Index, QKTSchemaLanguageItem** ppLanguageItem) {
  QKTDebugUtil debug("QKTSchemaLanguages::GetLanguageItemPtr", 0);
  QKT_ASSERT(ppLanguageItem != NULL);
  *ppLanguageItem = NULL;
  // This list counts from 1 itself, so Index is used below without subtracting 1, unlike the
  // vectors used for method arguments. With two languages, 1 and 2 are valid.
  QKT_ASSERT((Index > 0) && (Index <= m_ListOfLanguageItems.Size()));
  *ppLanguageItem = static_cast<QKTSchemaLanguageItem*>(m_ListOfLanguageItems[Index]);
  QKT_ASSERT(*ppLanguageItem != NULL);
  QKT_RETURN_OK;
}

// ---- language ---------------------------------------------------------------------------------

QKTSchemaLanguageItem::QKTSchemaLanguageItem() = default;
QKTSchemaLanguageItem::~QKTSchemaLanguageItem() = default;

QKTSchemaElementBase* QKTSchemaLanguageItem::CreateObject() { return new QKTSchemaLanguageItem(); }

void QKTSchemaLanguageItem::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usDisplayName);
  QKTEmptySchemaText(m_usDateFormat);
}

// Name, display name and date format are all mandatory. Each is tested right after its read, so
// the first one missing ends the reading and those after it stay empty.
HRESULT QKTSchemaLanguageItem::InitFromElement(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSchemaLanguageItem::InitFromElement", 0);
  Empty();
  HRESULT hr = QKTGetSchemaElementAttribute(ispElement, "name", &m_usName);
  QKT_CHECK_HR(hr, "GetAttribute name");
  QKT_ASSERT(m_usName != "");
  hr = QKTGetSchemaElementAttribute(ispElement, "displayName", &m_usDisplayName);
  QKT_CHECK_HR(hr, "GetAttribute displayName");
  QKT_ASSERT(m_usDisplayName != "");
  hr = QKTGetSchemaElementAttribute(ispElement, "dateFormat", &m_usDateFormat);
  QKT_CHECK_HR(hr, "GetAttribute dateFormat");
  // The format is kept as text; whether a date format of that name exists is not checked here.
  QKT_ASSERT(m_usDateFormat != "");
  QKT_RETURN_OK;
}

// ---- dateFormat -------------------------------------------------------------------------------

QKTSchemaDateFormat::QKTSchemaDateFormat() = default;
QKTSchemaDateFormat::~QKTSchemaDateFormat() = default;

QKTSchemaElementBase* QKTSchemaDateFormat::CreateObject() { return new QKTSchemaDateFormat(); }

// Same order as in QKTSchemaLanguages: the list lets go of its pointers before m_Owned deletes the
// objects.
void QKTSchemaDateFormat::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usSeparator);
  m_ListOfValues.RemoveAll();
  m_Owned.DeleteAll();
}

// Reads name and separator and then the date values below the element. Neither text is tested for
// being empty, in contrast to the language items.
HRESULT QKTSchemaDateFormat::InitFromElement(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSchemaDateFormat::InitFromElement", 0);
  Empty();
  HRESULT hr = QKTGetSchemaElementAttribute(ispElement, "name", &m_usName);
  QKT_CHECK_HR(hr, "GetAttribute name");
  hr = QKTGetSchemaElementAttribute(ispElement, "separator", &m_usSeparator);
  QKT_CHECK_HR(hr, "GetAttribute separator");
  hr = QKTSchemaXmlUtil::ParseRecurringElement(ispElement, "dateValue", &m_ListOfValues, NULL,
                                               QKTSchemaDateValue::CreateObject, 0);
  // Gives the values an owner before hr is judged; the list keeps its pointers for GetValuePtr.
  m_Owned.AdoptFrom(m_ListOfValues);
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseRecurringElement");
  QKT_RETURN_OK;
}

// Lends out one part of the date format by its position, which starts at 1; ownership stays with
// the format.
HRESULT QKTSchemaDateFormat::GetValuePtr(int Index, QKTSchemaDateValue** ppValue) {
  QKTDebugUtil debug("QKTSchemaDateFormat::GetValuePtr", 0);
  QKT_ASSERT(ppValue != NULL);
  *ppValue = NULL;
  // Position 0 and positions past the end are refused before the list is touched, and *ppValue is
  // then already NULL.
  QKT_ASSERT((Index > 0) && (Index <= m_ListOfValues.Size()));
  *ppValue = static_cast<QKTSchemaDateValue*>(m_ListOfValues[Index]);
  QKT_ASSERT(*ppValue != NULL);
  QKT_RETURN_OK;
}

// ---- dateValue --------------------------------------------------------------------------------

QKTSchemaDateValue::QKTSchemaDateValue() = default;
QKTSchemaDateValue::~QKTSchemaDateValue() = default;

QKTSchemaElementBase* QKTSchemaDateValue::CreateObject() { return new QKTSchemaDateValue(); }

void QKTSchemaDateValue::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usLength);
}

// The length is stored as text and not converted, so a text that is no number passes here and is
// left to whoever uses it.
HRESULT QKTSchemaDateValue::InitFromElement(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSchemaDateValue::InitFromElement", 0);
  Empty();
  HRESULT hr = QKTGetSchemaElementAttribute(ispElement, "name", &m_usName);
  QKT_CHECK_HR(hr, "GetAttribute name");
  hr = QKTGetSchemaElementAttribute(ispElement, "length", &m_usLength);
  QKT_CHECK_HR(hr, "GetAttribute length");
  QKT_RETURN_OK;
}
