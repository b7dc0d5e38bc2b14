// Dynamic actions, server methods and their arguments.
#include "QKTSchemaInvokeMethod.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTSchema.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaDynamicAction.h"
#include "QKTSchemaInArg.h"
#include "QKTSchemaOutArg.h"
#include "QKTSchemaUtil.h"
#include "QKTSchemaXmlUtil.h"

// ---- QKTSchemaDynamicAction -------------------------------------------------------------------

QKTSchemaDynamicAction::QKTSchemaDynamicAction() {}
QKTSchemaDynamicAction::~QKTSchemaDynamicAction() {}
// Gives null instead of throwing when memory runs out, so the parser calling it through the
// function pointer has to expect null.
QKTSchemaElementBase* QKTSchemaDynamicAction::CreateObject() { return new (std::nothrow) QKTSchemaDynamicAction(); }

void QKTSchemaDynamicAction::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usDisplayName);
}

// Both texts are taken over unchecked; a missing display name is not reported here. Empty() comes
// first so that a failure halfway leaves no text from an earlier read.
HRESULT QKTSchemaDynamicAction::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaDynamicAction::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "displayName", &m_usDisplayName),
               "spIDOMElement->GetAttribute");
  QKT_RETURN_OK;
}

// ---- QKTSchemaOutArg --------------------------------------------------------------------------

QKTSchemaOutArg::QKTSchemaOutArg() {}
QKTSchemaOutArg::~QKTSchemaOutArg() {}
QKTSchemaElementBase* QKTSchemaOutArg::CreateObject() { return new (std::nothrow) QKTSchemaOutArg(); }

void QKTSchemaOutArg::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usType);
}

// Reads name and type as plain text. The type is not compared with any known list, unlike in
// QKTSchemaInArg, where it decides what else is read.
HRESULT QKTSchemaOutArg::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaOutArg::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "type", &m_usType), "spIDOMElement->GetAttribute");
  QKT_RETURN_OK;
}

// ---- QKTSchemaInArg ---------------------------------------------------------------------------

QKTSchemaInArg::QKTSchemaInArg() : m_bHasValue(0), m_pDataSource(NULL) {}
QKTSchemaInArg::~QKTSchemaInArg() {}
QKTSchemaElementBase* QKTSchemaInArg::CreateObject() { return new (std::nothrow) QKTSchemaInArg(); }

// Besides the texts this clears the flag and the link to the data source. The data source object
// belongs elsewhere and is not deleted.
void QKTSchemaInArg::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usType);
  QKTEmptySchemaText(m_usValue);
  QKTEmptySchemaText(m_usDataSource);
  m_bHasValue = 0;
  m_pDataSource = NULL;
}

// The type decides where the argument's value comes from. A GenericString with a value uses that
// text; without one it needs a data source, as does a GenericSimpleList.
HRESULT QKTSchemaInArg::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaInArg::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "type", &m_usType), "spIDOMElement->GetAttribute");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "value", &m_usValue), "spIDOMElement->GetAttribute");
  if (m_usType == "GenericString") {
    // A literal value wins: with value "A1" the flag is set and the dataSource attribute is not
    // even read, so m_pDataSource stays null.
    if (m_usValue != "") {
      m_bHasValue = 1;
      QKT_RETURN_OK;
    }
    QKT_CHECK_HR(ResolveDataSource(spIDOMElement), "ResolveDataSource");
  } else if (m_usType == "GenericSimpleList") {
    // A list needs its data source even if a value is given, and m_bHasValue stays 0 for it.
    QKT_CHECK_HR(ResolveDataSource(spIDOMElement), "ResolveDataSource");
  }
  // Any other type carries name, type and value only.
  QKT_RETURN_OK;
}

// Reads "dataSource" and looks it up in the data sources read so far (the schema being read).
HRESULT QKTSchemaInArg::ResolveDataSource(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaInArg::ResolveDataSource", 0);
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "dataSource", &m_usDataSource),
               "spIDOMElement->GetAttribute");
  // By now the argument has no other origin for its value, so an empty name cannot be accepted.
  QKT_ASSERT(m_usDataSource != "");
  QKTSchema* pSchema = NULL;
  // The lookup goes to the current schema, so that must already be set while the XML is being
  // read, and the data sources must have been read before the methods that use them.
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  // Only the outcome counts: a data source not (yet) in the table leaves the pointer null.
  QKTSchemaDataSource* pDataSource = NULL;
  (void)pSchema->GetDataSourcePtr(m_usDataSource, &pDataSource);
  // Assigned through a local variable, so the member is either null or a data source found in the
  // table.
  m_pDataSource = pDataSource;
  // An unknown name surfaces here, while reading, rather than later when the method is to be
  // called.
  QKT_ASSERT(m_pDataSource != NULL);
  QKT_RETURN_OK;
}

// ---- QKTSchemaInvokeMethod --------------------------------------------------------------------

QKTSchemaInvokeMethod::QKTSchemaInvokeMethod() {}
QKTSchemaInvokeMethod::~QKTSchemaInvokeMethod() {}
QKTSchemaElementBase* QKTSchemaInvokeMethod::CreateObject() { return new (std::nothrow) QKTSchemaInvokeMethod(); }

// Releases the arguments, so pointers handed out by GetInArgPtr and GetOutArgPtr become invalid.
void QKTSchemaInvokeMethod::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usClass);
  m_ListOfInArgs.clear();
  m_pOutArg.reset();
}

// Reads name and class, then collects both kinds of argument elements in one walk and parses them
// from that collection: any number of input arguments, then the single output argument.
HRESULT QKTSchemaInvokeMethod::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaInvokeMethod::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "class", &m_usClass), "spIDOMElement->GetAttribute");

  const unsigned char bAnyDepth = 0;
  QKTSchemaElementsByTag Arguments;
  HRESULT hr = Arguments.Collect(spIDOMElement, {"inArg", "outArg"}, bAnyDepth);
  // Returned directly, before anything has been parsed that would need an owner.
  if (FAILED(hr)) return hr;
  CATListPtrQKTSchemaElementBase Parsed;
  hr = QKTSchemaXmlUtil::ParseRecurringElement(Arguments, "inArg", &Parsed, NULL, QKTSchemaInArg::CreateObject);
  // Adoption keeps the order of parsing and comes before the check, so arguments read ahead of a
  // failing one are freed with this object.
  QKTAdoptParsed(Parsed, m_ListOfInArgs);
  QKT_CHECK_HR(hr, "ParseRecurringElement inArg");

  QKTSchemaElementBase* pParsed = NULL;
  hr = QKTSchemaXmlUtil::ParseElement(spIDOMElement, Arguments, "outArg", &pParsed, QKTSchemaOutArg::CreateObject);
  // As with the input arguments, the object gets its owner before hr is judged.
  QKTAdoptParsed(pParsed, m_pOutArg);
  QKT_CHECK_HR(hr, "ParseElement outArg");
  QKT_RETURN_OK;
}

// Hands out a pointer that the method keeps owning. Index counts from 1, while the vector below
// counts from 0.
HRESULT QKTSchemaInvokeMethod::GetInArgPtr(int Index, QKTSchemaInArg** ppInArg) const {
  QKTDebugUtil debug("QKTSchemaInvokeMethod::GetInArgPtr Index", 0);
  QKT_ASSERT(ppInArg != NULL);
  *ppInArg = NULL;
  // Must stay ahead of the vector access, which does no range check itself. With three arguments,
  // 1 to 3 are accepted.
  QKT_ASSERT_INDEX(Index, GetInArgsCount(), "Index <= m_ListOfInArgs.Size()");
  *ppInArg = m_ListOfInArgs[Index - 1].get();
  QKT_ASSERT(*ppInArg != NULL);
  QKT_RETURN_OK;
}

// Null when no output argument was adopted, so callers must test the result; there is no HRESULT
// to tell them.
QKTSchemaElementBase* QKTSchemaInvokeMethod::GetOutArgPtr() const { return m_pOutArg.get(); }
