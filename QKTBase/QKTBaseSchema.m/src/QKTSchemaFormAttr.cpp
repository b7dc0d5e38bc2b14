// Form attributes and the pointer chains that route a field's value into server methods.
#include "QKTSchemaFormAttr.h"

#include <new>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTSchema.h"
#include "QKTSchemaDataSourcePointer.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaInArgPointer.h"
#include "QKTSchemaInvokeMethodPointer.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaOKAYPointer.h"
#include "QKTSchemaXmlUtil.h"

// ---- QKTSchemaFormAttr ------------------------------------------------------------------------

struct QKTSchemaFormAttr::MethodPointers {
  // Both lists own their pointer objects. The struct is reached through m_pMethodPointers alone,
  // which stays null for a field without any pointer element, so readers of the lists must allow
  // for null.
  std::vector<std::unique_ptr<QKTSchemaDataSourcePointer>> m_ListOfDataSourcePointers;
  std::vector<std::unique_ptr<QKTSchemaOKAYPointer>> m_ListOfOKAYPointers;
};

// Both default links start null. They are set later by
// QKTSchemaManager::SetFormAttributeDefaultValues, so until that pass has run the getters below
// can answer with the field's own texts only.
QKTSchemaFormAttr::QKTSchemaFormAttr()
    : m_pDefaultAttrValues(NULL), m_pDefaultQktAttrValues(NULL), m_bIsInputForMethod(0) {}
// Defined here because MethodPointers is complete in this file; a smart pointer such as
// std::unique_ptr needs the complete type to delete it.
QKTSchemaFormAttr::~QKTSchemaFormAttr() {}

QKTSchemaElementBase* QKTSchemaFormAttr::CreateObject() { return new (std::nothrow) QKTSchemaFormAttr(); }

// Brings the form settings, the flag, the default links and the pointer lists back to an unread
// state. A setting added to the class needs its line here as well as its row in InitFromElement,
// or a second read could start from an old text.
void QKTSchemaFormAttr::Empty() {
  QKTSchemaAttribute::Empty();
  QKTEmptySchemaText(m_usWidgetType);
  QKTEmptySchemaText(m_usMode);
  QKTEmptySchemaText(m_usRequired);
  QKTEmptySchemaText(m_usVisibleLength);
  QKTEmptySchemaText(m_usAllowedLength);
  QKTEmptySchemaText(m_usEmbeddedObjAttr);
  QKTEmptySchemaText(m_usEmbeddedAttribute);
  QKTEmptySchemaText(m_usListViewRelevant);
  QKTEmptySchemaText(m_usSort);
  QKTEmptySchemaText(m_usDisplayOnly);
  QKTEmptySchemaText(m_usEntryAllowed);
  QKTEmptySchemaText(m_usDisplayNlsValue);
  m_bIsInputForMethod = 0;
  // The definitions are merely forgotten here, not deleted. After a re-read the default-value pass
  // has to run again, or display name and data source lose their fallback.
  m_pDefaultAttrValues = NULL;
  m_pDefaultQktAttrValues = NULL;
  // Frees both lists with their objects, so pointers handed out earlier by
  // GetSchemaDataSourcePointer and GetSchemaOKAYPointer dangle from here on.
  m_pMethodPointers.reset();
}

// Reads in three steps: the base attribute, the form's text settings, then the pointer elements
// that make the field an input for a method. The base must come first, because the Empty() it
// triggers would wipe anything read before it.
HRESULT QKTSchemaFormAttr::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaFormAttr::InitFromElement", 0);
  // The attribute's own reading starts with Empty(), which empties the form settings too.
  QKT_CHECK_HR(QKTSchemaAttribute::InitFromElement(spIDOMElement), "QKTSchemaAttribute::InitFromElement");

  // Ties an XML attribute name to the member that receives it and to the text reported when the
  // read fails. m_pValue points into this object, so the loop below fills the members directly.
  struct FormSetting {
    const CATUnicodeString& m_Name;
    CATUnicodeString* m_pValue;
    const char* m_CallText;
  };
  const FormSetting Settings[] = {
      {QKT_SCHEMA_NAME("displayName"), &m_usDisplayName, "spIDOMElement->GetAttribute displayName"},
      {QKT_SCHEMA_NAME("widgetType"), &m_usWidgetType, "spIDOMElement->GetAttribute widgetType"},
      {QKT_SCHEMA_NAME("mode"), &m_usMode, "spIDOMElement->GetAttribute mode"},
      {QKT_SCHEMA_NAME("required"), &m_usRequired, "spIDOMElement->GetAttribute required"},
      {QKT_SCHEMA_NAME("visibleLength"), &m_usVisibleLength, "spIDOMElement->GetAttribute visibleLength"},
      {QKT_SCHEMA_NAME("allowedLength"), &m_usAllowedLength, "spIDOMElement->GetAttribute allowedLength"},
      {QKT_SCHEMA_NAME("embeddedObjAttr"), &m_usEmbeddedObjAttr, "spIDOMElement->GetAttribute embeddedObjAttr"},
      {QKT_SCHEMA_NAME("embeddedAttribute"), &m_usEmbeddedAttribute, "spIDOMElement->GetAttribute embeddedAttribute"},
      {QKT_SCHEMA_NAME("listViewRelevant"), &m_usListViewRelevant, "spIDOMElement->GetAttribute listViewRelevant"},
      {QKT_SCHEMA_NAME("sort"), &m_usSort, "spIDOMElement->GetAttribute sort"},
      {QKT_SCHEMA_NAME("displayOnly"), &m_usDisplayOnly, "spIDOMElement->GetAttribute displayOnly"},
      {QKT_SCHEMA_NAME("entryAllowed"), &m_usEntryAllowed, "spIDOMElement->GetAttribute entryAllowed"},
      {QKT_SCHEMA_NAME("displayNlsValue"), &m_usDisplayNlsValue, "spIDOMElement->GetAttribute displayNlsValue"},
  };
  // Texts are stored as they stand, without a check of their content; a length such as "abc" is
  // noticed no earlier than GetVisibleAndAllowedLength, which then falls back to the schema's
  // limit.
  for (const FormSetting& Setting : Settings)
    QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, Setting.m_Name, Setting.m_pValue), Setting.m_CallText);

  m_bIsInputForMethod = 0;
  // Both kinds of pointers at any depth, found in one walk.
  const unsigned char bAnyDepth = 0;
  // Holds the elements found, grouped by tag, so the two parse calls below take theirs from here
  // without walking the document again.
  QKTSchemaElementsByTag Pointers;
  HRESULT hr = Pointers.Collect(spIDOMElement, {"dataSourcepointer", "OKAYpointer"}, bAnyDepth);
  if (FAILED(hr)) return hr;
  m_pMethodPointers.reset();
  // With neither kind present, m_pMethodPointers stays null and the flag stays 0. Both count
  // methods then return 0.
  if (Pointers.Get(QKT_SCHEMA_NAME("dataSourcepointer")).empty() && Pointers.Get(QKT_SCHEMA_NAME("OKAYpointer")).empty())
    QKT_RETURN_OK;
  m_pMethodPointers.reset(new (std::nothrow) MethodPointers());
  QKT_ASSERT(m_pMethodPointers != NULL);
  CATListPtrQKTSchemaElementBase Parsed;
  hr = QKTSchemaXmlUtil::ParseRecurringElement(Pointers, "dataSourcepointer", &Parsed, NULL,
                                               QKTSchemaDataSourcePointer::CreateObject);
  // Ownership is taken before hr is tested, so objects parsed ahead of a failing element still get
  // an owner instead of leaking.
  QKTAdoptParsed(Parsed, m_pMethodPointers->m_ListOfDataSourcePointers);
  QKT_CHECK_HR(hr, "ParseRecurringElement QKTSchemaDataSourcePointer");
  // The flag follows the objects actually adopted, not the tags found. One pointer of either kind
  // is enough to set it.
  if (!m_pMethodPointers->m_ListOfDataSourcePointers.empty()) m_bIsInputForMethod = 1;

  hr = QKTSchemaXmlUtil::ParseRecurringElement(Pointers, "OKAYpointer", &Parsed, NULL,
      QKTSchemaOKAYPointer::CreateObject);
  // Adopted ahead of the check for the same reason as the data source pointers.
  QKTAdoptParsed(Parsed, m_pMethodPointers->m_ListOfOKAYPointers);
  QKT_CHECK_HR(hr, "ParseRecurringElement QKTSchemaOKAYPointer");
  if (!m_pMethodPointers->m_ListOfOKAYPointers.empty()) m_bIsInputForMethod = 1;
  QKT_RETURN_OK;
}

// Just the text "true" counts; a missing setting or a text such as "yes" gives 0.
unsigned char QKTSchemaFormAttr::IsRequired() const { return m_usRequired == "true" ? 1 : 0; }
unsigned char QKTSchemaFormAttr::IsDisplayOnly() const { return m_usDisplayOnly == "true" ? 1 : 0; }
// Valid after InitFromElement; before that, and after Empty(), it is 0.
unsigned char QKTSchemaFormAttr::IsInputForMethod() { return m_bIsInputForMethod; }

// Falls back in a fixed order: the field's own text, the schema attribute's definition, then the
// QKT attribute's definition.
const CATUnicodeString& QKTSchemaFormAttr::GetDisplayName() const {
  if (m_usDisplayName != "") return m_usDisplayName;
  // The first link that is set decides, even if its display name is empty; the QKT definition is
  // not asked as well.
  if (m_pDefaultAttrValues) return m_pDefaultAttrValues->GetDisplayName();
  if (m_pDefaultQktAttrValues) return m_pDefaultQktAttrValues->GetDisplayName();
  // Without any link the empty member itself is returned, so the reference stays valid as long as
  // this object does.
  return m_usDisplayName;
}

// The qualified call reaches the base version and so skips the fallback in GetDataSourceName. It
// tells what the field states itself, and calling the unqualified name here would recurse without
// end.
const CATUnicodeString& QKTSchemaFormAttr::OwnDataSourceName() const { return QKTSchemaAttribute::GetDataSourceName(); }

// Uses the same order of fallback as GetDisplayName, starting from the field's own data source
// name.
const CATUnicodeString& QKTSchemaFormAttr::GetDataSourceName() const {
  const CATUnicodeString& usOwn = OwnDataSourceName();
  if (usOwn == "") {
    if (m_pDefaultAttrValues) return m_pDefaultAttrValues->GetDataSourceName();
    if (m_pDefaultQktAttrValues) return m_pDefaultQktAttrValues->GetDataSourceName();
  }
  return usOwn;
}

// Takes the field's own lengths where they are numbers within the schema's limits, otherwise the
// limits, which are 15 if unreadable. With limits 40 and 256, own lengths "20" and "300" give 20
// and 256. An allowed length of 0 is replaced by the larger of the schema's allowed length and the
// field's own visible length: with a schema limit of 32, own visible "60" and own allowed "0", the
// allowed result is 60.
void QKTSchemaFormAttr::GetVisibleAndAllowedLength(int* piVisibleLength, int* piAllowedLength) const {
  QKTDebugUtil debug("QKTSchemaFormAttr::GetVisibleAndAllowedLength", 0);
  // The results are written at the very end of the block, so an error thrown before that leaves
  // both of the caller's variables untouched.
  CATTry {
    QKT_ASSERT_THROW(piVisibleLength != NULL);
    QKT_ASSERT_THROW(piAllowedLength != NULL);
    // The limits of the current PDM system and customization, not of the schema that holds
    // this form attribute.
    QKTSchema* pSchema = GlobalSchemaManager.GetCurrentSchemaPtr();
    QKT_ASSERT_THROW(pSchema != NULL);

    int SchemaVisible = 15;
    if (pSchema->GetSystemVisibleLength().ConvertToNum(&SchemaVisible, "%i") != 1) SchemaVisible = 15;
    int SchemaAllowed = 15;
    if (pSchema->GetSystemAllowedLength().ConvertToNum(&SchemaAllowed, "%i") != 1) SchemaAllowed = 15;
    int OwnVisible = 0;
    const bool bOwnVisible = m_usVisibleLength.ConvertToNum(&OwnVisible, "%i") == 1;
    if (!bOwnVisible) OwnVisible = 0;
    int OwnAllowed = 0;
    const bool bOwnAllowed = m_usAllowedLength.ConvertToNum(&OwnAllowed, "%i") == 1;
    if (!bOwnAllowed) OwnAllowed = 0;

    int Visible = (bOwnVisible && OwnVisible <= SchemaVisible) ? OwnVisible : SchemaVisible;
    int Allowed = (bOwnAllowed && OwnAllowed <= SchemaAllowed) ? OwnAllowed : SchemaAllowed;
    if (Allowed == 0) Allowed = (SchemaAllowed > OwnVisible) ? SchemaAllowed : OwnVisible;
    *piVisibleLength = Visible;
    *piAllowedLength = Allowed;
  }
  // The error is traced and goes no further. As the method returns nothing, a caller that must
  // notice a failure has to preset its variables and look whether they changed.
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTSchemaFormAttr::GetVisibleAndAllowedLength -> '" + pError->GetNLSMessage() + "' !");
  }
  CATEndTry
}

// A missing MethodPointers counts as an empty list, which lets callers loop from 1 to the count
// without a null check.
int QKTSchemaFormAttr::GetSchemaDataSourcePointerCount() const {
  return m_pMethodPointers ? static_cast<int>(m_pMethodPointers->m_ListOfDataSourcePointers.size()) : 0;
}

int QKTSchemaFormAttr::GetSchemaOKAYPointerCount() const {
  return m_pMethodPointers ? static_cast<int>(m_pMethodPointers->m_ListOfOKAYPointers.size()) : 0;
}

// Positions start at 1, so Index 1 reads element 0 of the vector. The object stays owned by this
// attribute and must not be deleted by the caller.
HRESULT QKTSchemaFormAttr::GetSchemaDataSourcePointer(int Index, QKTSchemaDataSourcePointer** ppPointer) const {
  QKTDebugUtil debug("QKTSchemaFormAttr::GetSchemaDataSourcePointer", 0);
  // Misuse and positions outside the list are plain failures: callers walk by count.
  if (ppPointer == NULL) QKT_RETURN_FAIL;
  *ppPointer = NULL;
  // This also guards the access below against a null m_pMethodPointers, since the count is then 0
  // and no Index passes. With two pointers, 1 and 2 pass while 0 and 3 fail.
  if (Index < 1 || Index > GetSchemaDataSourcePointerCount()) QKT_RETURN_FAIL;
  *ppPointer = m_pMethodPointers->m_ListOfDataSourcePointers[Index - 1].get();
  if (*ppPointer == NULL) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// Positions and ownership work as in GetSchemaDataSourcePointer, but on the OKAY list, which is
// counted separately.
HRESULT QKTSchemaFormAttr::GetSchemaOKAYPointer(int Index, QKTSchemaOKAYPointer** ppPointer) const {
  QKTDebugUtil debug("QKTSchemaFormAttr::GetSchemaOKAYPointer", 0);
  // The same plain failures as GetSchemaDataSourcePointer.
  if (ppPointer == NULL) QKT_RETURN_FAIL;
  *ppPointer = NULL;
  // The range test has to precede the access, because m_pMethodPointers may be null when the count
  // is 0.
  if (Index < 1 || Index > GetSchemaOKAYPointerCount()) QKT_RETURN_FAIL;
  *ppPointer = m_pMethodPointers->m_ListOfOKAYPointers[Index - 1].get();
  if (*ppPointer == NULL) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// ---- Pointer classes --------------------------------------------------------------------------

namespace {

// Reads the one optional invoke-method pointer below a pointer element.
HRESULT ReadInvokeMethodPointer(const CATIDOMElement_var& spIDOMElement,
                                std::unique_ptr<QKTSchemaInvokeMethodPointer>& oPointer) {
  QKTSchemaElementBase* pParsed = NULL;
  HRESULT hr = QKTSchemaXmlUtil::ParseElement(spIDOMElement, "invokeMethodpointer", &pParsed,
                                              QKTSchemaInvokeMethodPointer::CreateObject);
  // The parsed object is handed to oPointer whatever hr says; the caller judges hr afterwards,
  // when nothing is left without an owner.
  QKTAdoptParsed(pParsed, oPointer);
  return hr;
}

}  // namespace

QKTSchemaInArgPointer::QKTSchemaInArgPointer() {}
QKTSchemaInArgPointer::~QKTSchemaInArgPointer() {}
QKTSchemaElementBase* QKTSchemaInArgPointer::CreateObject() { return new (std::nothrow) QKTSchemaInArgPointer(); }
void QKTSchemaInArgPointer::Empty() { m_usName = ""; }

// The innermost link of the chain: a data source or OKAY pointer holds an invoke-method pointer,
// which holds this one. It carries a name and has no children to read.
HRESULT QKTSchemaInArgPointer::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaInArgPointer::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_RETURN_OK;
}

QKTSchemaInvokeMethodPointer::QKTSchemaInvokeMethodPointer() {}
QKTSchemaInvokeMethodPointer::~QKTSchemaInvokeMethodPointer() {}
QKTSchemaElementBase* QKTSchemaInvokeMethodPointer::CreateObject() {
  return new (std::nothrow) QKTSchemaInvokeMethodPointer();
}
// Releases the argument pointer below it too, so a re-read of an element without one does not keep
// the old one.
void QKTSchemaInvokeMethodPointer::Empty() {
  QKTEmptySchemaText(m_usName);
  m_pInArgPointer.reset();
}

// Reads the method's name, then the argument pointer below it. The name is stored unchecked, so an
// empty one is not reported here.
HRESULT QKTSchemaInvokeMethodPointer::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaInvokeMethodPointer::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKTSchemaElementBase* pParsed = NULL;
  HRESULT hr =
      QKTSchemaXmlUtil::ParseElement(spIDOMElement, "inArgpointer", &pParsed, QKTSchemaInArgPointer::CreateObject);
  // Adoption before the check keeps a partly read argument pointer owned when hr reports a
  // failure.
  QKTAdoptParsed(pParsed, m_pInArgPointer);
  QKT_CHECK_HR(hr, "ParseElement QKTSchemaInvokeMethodPointer");
  QKT_RETURN_OK;
}

QKTSchemaDataSourcePointer::QKTSchemaDataSourcePointer() {}
QKTSchemaDataSourcePointer::~QKTSchemaDataSourcePointer() {}
QKTSchemaElementBase* QKTSchemaDataSourcePointer::CreateObject() {
  return new (std::nothrow) QKTSchemaDataSourcePointer();
}
// Resetting the method pointer frees the rest of the chain with it, down to the argument pointer.
void QKTSchemaDataSourcePointer::Empty() {
  QKTEmptySchemaText(m_usName);
  m_pInvokeMethodPointer.reset();
}

// Reads the name of the data source pointer and then, through ReadInvokeMethodPointer, the method
// and argument below it.
HRESULT QKTSchemaDataSourcePointer::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaDataSourcePointer::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_CHECK_HR(ReadInvokeMethodPointer(spIDOMElement, m_pInvokeMethodPointer),
               "ParseElement QKTSchemaInvokeMethodPointer");
  QKT_RETURN_OK;
}

QKTSchemaOKAYPointer::QKTSchemaOKAYPointer() {}
QKTSchemaOKAYPointer::~QKTSchemaOKAYPointer() {}
QKTSchemaElementBase* QKTSchemaOKAYPointer::CreateObject() { return new (std::nothrow) QKTSchemaOKAYPointer(); }
void QKTSchemaOKAYPointer::Empty() { m_pInvokeMethodPointer.reset(); }

// Unlike a data source pointer this one has no name of its own; all it reads is the method pointer
// below it. Empty() runs first so that a pointer from an earlier read cannot survive.
HRESULT QKTSchemaOKAYPointer::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaOKAYPointer::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(ReadInvokeMethodPointer(spIDOMElement, m_pInvokeMethodPointer),
               "ParseElement QKTSchemaInvokeMethodPointer");
  QKT_RETURN_OK;
}
