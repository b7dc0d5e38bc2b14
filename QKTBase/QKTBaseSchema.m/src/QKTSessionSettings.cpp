// Session settings and bounding-box attribute names of a schema.
#include "QKTSessionSettings.h"

#include "CATIDOMElement.h"
#include "QKTBoundingBoxAttributes.h"
#include "QKTFailureChecks.h"
#include "QKTPasswordEncryption.h"
#include "QKTQueryMode.h"
#include "QKTRelationDisplayMode.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaXmlUtil.h"
#include "QKTXmlUtil.h"

namespace {

// The three mode elements keep the attribute "name" and nothing else.
HRESULT ReadNameOnly(const CATIDOMElement_var& ispElement, CATUnicodeString& oName) {
  HRESULT hr = QKTGetSchemaElementAttribute(ispElement, "name", &oName);
  QKT_CHECK_HR(hr, "spIDOMElement->GetAttribute name");
  QKT_RETURN_OK;
}

// Reads one optional child element below the settings into an owned member.
template <class T>
HRESULT ReadChild(const CATIDOMElement_var& ispElement, const char* iTag, std::unique_ptr<T>& oMember,
                  QKTSchemaElementFactory iFactory) {
  // Stays null when the element is missing or cannot be read. The member is replaced either way,
  // so an object from an earlier read does not survive. The cast requires that the factory creates
  // a T.
  QKTSchemaElementBase* pChild = nullptr;
  HRESULT hr = QKTSchemaXmlUtil::ParseElement(ispElement, iTag, &pChild, iFactory);
  oMember.reset(static_cast<T*>(pChild));
  // Returned as it is; the caller does the check and the report.
  return hr;
}

}  // namespace

// ---- The three mode elements ----------------------------------------------------------------

#define QKT_NAME_ONLY_ELEMENT(Class)                                           \
  Class::Class() = default;                                                    \
  Class::~Class() = default;                                                   \
  QKTSchemaElementBase* Class::CreateObject() { return new Class(); }          \
  void Class::Empty() { m_usName = ""; }                                       \
  HRESULT Class::InitFromElement(const CATIDOMElement_var& ispElement) {       \
    QKTDebugUtil debug(#Class "::InitFromElement", 0);                         \
    Empty();                                                                   \
    return ReadNameOnly(ispElement, m_usName);                          \
  }

// Each line defines the constructor, destructor, factory, Empty and InitFromElement of one class,
// whose header must declare them along with m_usName. The class name also goes into the debug
// text, giving "QKTQueryMode::InitFromElement". A mode element that needs a second attribute can
// no longer use the macro as it stands.
QKT_NAME_ONLY_ELEMENT(QKTQueryMode)
QKT_NAME_ONLY_ELEMENT(QKTRelationDisplayMode)
QKT_NAME_ONLY_ELEMENT(QKTPasswordEncryption)

// ---- Session settings -------------------------------------------------------------------------

QKTSessionSettings::QKTSessionSettings() = default;
// Defined here, where the headers of the three mode classes are included, because destroying the
// owned members needs their complete types.
QKTSessionSettings::~QKTSessionSettings() = default;

QKTSchemaElementBase* QKTSessionSettings::CreateObject() { return new QKTSessionSettings(); }

// Destroys the three mode objects, so pointers handed out by the getters below are invalid
// afterwards.
void QKTSessionSettings::Empty() {
  m_pQueryMode.reset();
  m_pRelationDisplayMode.reset();
  m_pPasswordEncryption.reset();
}

// ReadChild replaces its member even when the element is missing, so a repeated read does not keep
// an old mode object for an element that is gone. A missing mode element is no error at this
// point; for two of the three it only shows in the getter.
HRESULT QKTSessionSettings::InitFromElement(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTSessionSettings::InitFromElement", 0);
  HRESULT hr = ReadChild(ispElement, "queryMode", m_pQueryMode, QKTQueryMode::CreateObject);
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseElement");
  hr = ReadChild(ispElement, "relationDisplayMode", m_pRelationDisplayMode, QKTRelationDisplayMode::CreateObject);
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseElement");
  hr = ReadChild(ispElement, "passwordEncryption", m_pPasswordEncryption, QKTPasswordEncryption::CreateObject);
  QKT_CHECK_HR(hr, "QKTSchemaXmlUtil::ParseElement");
  QKT_RETURN_OK;
}

// Hands out a borrowed pointer: the settings keep ownership, and it holds until Empty, another
// read or destruction. The query mode has to be present when it is asked for.
HRESULT QKTSessionSettings::GetQueryModePtr(QKTQueryMode** ppQueryMode) {
  QKTDebugUtil debug("QKTSessionSettings::GetQueryModePtr", 0);
  QKT_ASSERT(ppQueryMode != NULL);
  QKT_ASSERT(m_pQueryMode != NULL);
  *ppQueryMode = m_pQueryMode.get();
  QKT_RETURN_OK;
}

// Follows the same rules as GetQueryModePtr: the mode must have been read, and the caller must not
// delete it.
HRESULT QKTSessionSettings::GetRelationDisplayModePtr(QKTRelationDisplayMode** ppRelationDisplayMode) {
  QKTDebugUtil debug("QKTSessionSettings::GetRelationDisplayModePtr", 0);
  QKT_ASSERT(ppRelationDisplayMode != NULL);
  QKT_ASSERT(m_pRelationDisplayMode != NULL);
  *ppRelationDisplayMode = m_pRelationDisplayMode.get();
  QKT_RETURN_OK;
}

// Unlike the two getters above, this one treats a missing element as a normal answer: the result
// is success with a null pointer, so callers must test the pointer.
HRESULT QKTSessionSettings::GetPasswordEncryptionPtr(QKTPasswordEncryption** ppPasswordEncryption) {
  QKTDebugUtil debug("QKTSessionSettings::GetPasswordEncryptionPtr", 0);
  QKT_ASSERT(ppPasswordEncryption != NULL);
  *ppPasswordEncryption = m_pPasswordEncryption.get();
  QKT_RETURN_OK;
}

// ---- Bounding-box attribute names -------------------------------------------------------------

QKTBoundingBoxAttributes::QKTBoundingBoxAttributes() = default;
QKTBoundingBoxAttributes::~QKTBoundingBoxAttributes() = default;

QKTSchemaElementBase* QKTBoundingBoxAttributes::CreateObject() { return new QKTBoundingBoxAttributes(); }

void QKTBoundingBoxAttributes::Empty() {
  QKTEmptySchemaText(m_usXMinAttr);
  QKTEmptySchemaText(m_usXMaxAttr);
  QKTEmptySchemaText(m_usYMinAttr);
  QKTEmptySchemaText(m_usYMaxAttr);
  QKTEmptySchemaText(m_usZMinAttr);
  QKTEmptySchemaText(m_usZMaxAttr);
}

// Reads the six names through a table of tag and member, then keeps them only as a complete set.
// The names are asked for as optional, so an incomplete element does not fail the schema read; it
// just leaves no names.
HRESULT QKTBoundingBoxAttributes::InitFromElement(const CATIDOMElement_var& ispElement) {
  QKTDebugUtil debug("QKTBoundingBoxAttributes::InitFromElement", 0);
  struct Field {
    const char* tag;
    CATUnicodeString* value;
  };
  const Field fields[] = {{"boundingBoxXMinAttr", &m_usXMinAttr}, {"boundingBoxXMaxAttr", &m_usXMaxAttr},
                          {"boundingBoxYMinAttr", &m_usYMinAttr}, {"boundingBoxYMaxAttr", &m_usYMaxAttr},
                          {"boundingBoxZMinAttr", &m_usZMinAttr}, {"boundingBoxZMaxAttr", &m_usZMaxAttr}};
  for (const Field& f : fields) {
    HRESULT hr = QKTXmlUtil::GetChildElementAttrValue(ispElement, f.tag, "name", f.value, 0);
    QKT_CHECK_HR(hr, "QKTXmlUtil::GetChildElementAttrValue");
  }
  // All six names or none.
  for (const Field& f : fields) {
    // If five names are given and boundingBoxZMaxAttr is missing, all six end up empty and the
    // result is still success. Nothing is left to test after Empty, hence the break.
    if (f.value->IsNull()) {
      Empty();
      break;
    }
  }
  QKT_RETURN_OK;
}
