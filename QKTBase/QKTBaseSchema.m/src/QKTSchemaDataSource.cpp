// Data sources and their values.
#include "QKTSchemaDataSource.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaInvokeMethod.h"
#include "QKTSchemaValue.h"
#include "QKTSchemaXmlUtil.h"

// ---- QKTSchemaValue ---------------------------------------------------------------------------

QKTSchemaValue::QKTSchemaValue() {}
QKTSchemaValue::~QKTSchemaValue() {}
// Serves as the factory for the recurring "value" children of a data source, whose adoption casts
// the result to this class.
QKTSchemaElementBase* QKTSchemaValue::CreateObject() { return new (std::nothrow) QKTSchemaValue(); }

void QKTSchemaValue::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usDisplayName);
  QKTEmptySchemaText(m_usValueName);
  QKTEmptySchemaText(m_usDisplayValue);
  QKTEmptySchemaText(m_usBooleanValue);
}

// All five attributes are kept as text. The boolean value is not interpreted here, so its spelling
// reaches the users of this object unchanged.
HRESULT QKTSchemaValue::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaValue::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "displayName", &m_usDisplayName),
               "spIDOMElement->GetAttribute displayName");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "valueName", &m_usValueName),
               "spIDOMElement->GetAttribute valueName");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "displayValue", &m_usDisplayValue),
               "spIDOMElement->GetAttribute displayValue");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "booleanValue", &m_usBooleanValue),
               "spIDOMElement->GetAttribute booleanValue");
  QKT_RETURN_OK;
}

// ---- QKTSchemaDataSource ----------------------------------------------------------------------

static bool IsPdmSessionType(const CATUnicodeString& iusType) {
  // InitFromElement and GetValuesCount both rely on this test, so a type that skips its children
  // during the read is also one that is loaded later. InitFromPdmSessionAttribute compares the
  // same two names itself; a new session type has to be added there as well.
  return iusType == "PdmSessionAttrSingleValue" || iusType == "PdmSessionAttrValueList";
}

QKTSchemaDataSource::QKTSchemaDataSource() {}
QKTSchemaDataSource::~QKTSchemaDataSource() {}
QKTSchemaElementBase* QKTSchemaDataSource::CreateObject() { return new (std::nothrow) QKTSchemaDataSource(); }

void QKTSchemaDataSource::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usType);
  QKTEmptySchemaText(m_usAdditionalValues);
  m_ListOfValues.clear();
}

// The data source keeps ownership. The result is null until a read of type "invokeMessage" has
// adopted an object, so callers have to test it.
QKTSchemaElementBase* QKTSchemaDataSource::GetInvokeMethodPtr() const { return m_pInvokeMethod.get(); }

// The type decides where values come from, so it is read before any child. "invokeMessage" parses
// one invokeMethod child, the two session types parse nothing yet, and every other type reads its
// "value" children at once.
HRESULT QKTSchemaDataSource::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaDataSource::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "type", &m_usType), "spIDOMElement->GetAttribute type");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "additionalValues", &m_usAdditionalValues),
               "spIDOMElement->GetAttribute additionalValues");

  if (m_usType == "invokeMessage") {
    QKTSchemaElementBase* pParsed = NULL;
    HRESULT hr =
        QKTSchemaXmlUtil::ParseElement(spIDOMElement, "invokeMethod", &pParsed, QKTSchemaInvokeMethod::CreateObject);
    // Adopted before the check so that an object made by a failing parse still has an owner.
    QKTAdoptParsed(pParsed, m_pInvokeMethod);
    QKT_CHECK_HR(hr, "ParseElement invokeMethod");
  } else if (!IsPdmSessionType(m_usType)) {
    // The session types get their values from the PDM session on first use.
    const unsigned char bAnyDepth = 0;
    CATListPtrQKTSchemaElementBase Parsed;
    HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spIDOMElement, "value", &Parsed, NULL,
                                                         QKTSchemaValue::CreateObject, bAnyDepth);
    // Values parsed before a failure move into the member list as well, so the list can be partly
    // filled when this method reports an error.
    QKTAdoptParsed(Parsed, m_ListOfValues);
    QKT_CHECK_HR(hr, "ParseRecurringElement value");
  }
  QKT_RETURN_OK;
}

// Not const, because the first call on a session type loads the list. An empty list is the only
// sign of "not loaded": once three values are held, later calls return 3 without asking the
// session, but a session list with no entries is requested again on each call.
int QKTSchemaDataSource::GetValuesCount() {
  QKTDebugUtil debug("QKTSchemaDataSource::GetValuesCount", 0);
  if (m_ListOfValues.empty() && IsPdmSessionType(m_usType)) {
    // The return type has no room for an HRESULT, so a failed load is thrown and caught within
    // this method. The error is traced and the caller sees 0, the same result as for a source
    // without values.
    CATTry {
      QKT_CHECK_HR_THROW(InitFromPdmSessionAttribute(), "InitFromPdmSessionAttribute");
    }
    CATCatch(CATError, pError) {
      QKT_TRACE("Error: QKTSchemaDataSource::GetValuesCount -> InitFromPdmSessionAttribute !");
      QKT_TRACE("<" + pError->GetNLSMessage() + ">");
      return 0;
    }
    CATEndTry
  }
  return static_cast<int>(m_ListOfValues.size());
}

HRESULT QKTSchemaDataSource::GetValuePtr(int Index, QKTSchemaValue** ppValue) {
  QKTDebugUtil debug("QKTSchemaDataSource::GetValuePtr Index", 0);
  QKT_ASSERT(ppValue != NULL);
  *ppValue = NULL;
  // Lets callers fetch a value without asking for the count first. For a type that is not a
  // session type an empty list makes this load fail, so the error comes from here and not from the
  // index check.
  if (m_ListOfValues.empty()) QKT_CHECK_HR(InitFromPdmSessionAttribute(), "InitFromPdmSessionAttribute");
  // With two values, Index 3 fails the upper bound, 0 passes it and fails the lower one, and 2
  // reads slot 1.
  QKT_ASSERT_INDEX(Index, static_cast<int>(m_ListOfValues.size()), "Index <= m_ListOfValues.Size()");
  *ppValue = m_ListOfValues[Index - 1].get();
  QKT_ASSERT(*ppValue != NULL);
  QKT_RETURN_OK;
}

// Destroys the values, so pointers handed out by GetValuePtr become invalid. A session type loads
// afresh on the next access; values read from the schema element come back only through
// InitFromElement.
HRESULT QKTSchemaDataSource::EmptyValuesList() {
  QKTDebugUtil debug("QKTSchemaDataSource::EmptyValuesList", 0);
  m_ListOfValues.clear();
  QKT_RETURN_OK;
}
