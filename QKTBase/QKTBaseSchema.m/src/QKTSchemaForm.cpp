// Forms, frames, form elements, OKAY definitions, next-form references and blocks of
// attributes taken over from the preceding form.
#include "QKTSchemaForm.h"

#include <new>

#include "CATIDOMElement.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaFormAttr.h"
#include "QKTSchemaFormAttributesFromPreceedingForm.h"
#include "QKTSchemaFormElement.h"
#include "QKTSchemaFormFrame.h"
#include "QKTSchemaFormOKAY.h"
#include "QKTSchemaInvokeMethod.h"
#include "QKTSchemaNextForm.h"
#include "QKTSchemaXmlUtil.h"

namespace {

// Every element child of a form or frame becomes one form element, in document order.
HRESULT ReadFormElements(const CATIDOMElement_var& spIDOMElement,
                         std::vector<std::unique_ptr<QKTSchemaFormElement>>& oFormElements) {
  // Shared by forms and frames. A frame child reads its own children through this function again,
  // so the depth of the recursion follows the nesting of frames in the schema.
  CATListPtrQKTSchemaElementBase Parsed;
  HRESULT hr = QKTSchemaXmlUtil::GetAllChildren(spIDOMElement, &Parsed, QKTSchemaFormElement::CreateObject);
  oFormElements.clear();
  // Runs whatever hr says, so that elements made before a failure are owned by the list. The
  // caller then sees the error together with a partly filled list.
  QKTAdoptParsed(Parsed, oFormElements);
  return hr;
}

}  // namespace

// ---- QKTSchemaForm ----------------------------------------------------------------------------

QKTSchemaForm::QKTSchemaForm() {}
QKTSchemaForm::~QKTSchemaForm() {}

// The nothrow form reports lack of memory as a null result, which the parsing code receives in
// place of an object.
QKTSchemaElementBase* QKTSchemaForm::CreateObject() { return new (std::nothrow) QKTSchemaForm(); }

// Clearing the list destroys the form elements along with the frames, attributes and other
// children they own, so pointers fetched from this form earlier become invalid.
void QKTSchemaForm::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usInfo);
  m_ListOfFormElements.clear();
}

// The name is read and checked before the children, so a form that fails the check creates no form
// elements.
HRESULT QKTSchemaForm::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaForm::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_ASSERT(m_usName != "");
  // The info is optional; a failed read leaves it empty.
  if (FAILED(QKTGetSchemaElementAttribute(spIDOMElement, "info", &m_usInfo))) m_usInfo = "";
  // Descends through the whole form: each child becomes a QKTSchemaFormElement that reads its own
  // content. An error deep inside a nested frame therefore fails the read of the form too.
  QKT_CHECK_HR(ReadFormElements(spIDOMElement, m_ListOfFormElements), "GetAllChildren");
  QKT_RETURN_OK;
}

// Hands out a borrowed pointer; the form remains the owner.
HRESULT QKTSchemaForm::GetFormElementPtr(int Index, QKTSchemaFormElement** ppFormElement) const {
  QKTDebugUtil debug("QKTSchemaForm::GetFormElementPtr Index", 0);
  QKT_ASSERT(ppFormElement != NULL);
  *ppFormElement = NULL;
  // Index counts from 1. With four elements, 4 reads slot 3, while 5 fails the upper bound and 0
  // the lower one, with the output already null.
  QKT_ASSERT_INDEX(Index, GetFormElementCount(), "Index <= m_ListOfFormElements.Size()");
  *ppFormElement = m_ListOfFormElements[Index - 1].get();
  QKT_ASSERT(*ppFormElement != NULL);
  QKT_RETURN_OK;
}

// ---- QKTSchemaFormFrame -----------------------------------------------------------------------

QKTSchemaFormFrame::QKTSchemaFormFrame() {}
QKTSchemaFormFrame::~QKTSchemaFormFrame() {}

QKTSchemaElementBase* QKTSchemaFormFrame::CreateObject() { return new (std::nothrow) QKTSchemaFormFrame(); }

// Frees everything nested in the frame, including inner frames.
void QKTSchemaFormFrame::Empty() {
  QKTEmptySchemaText(m_usDisplayName);
  m_ListOfFormElements.clear();
}

// Called by QKTSchemaFormElement with the very element it is reading, not with a child of it. The
// frame's children then become form elements in turn, which is how frames within frames are built.
HRESULT QKTSchemaFormFrame::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaFormFrame::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "displayName", &m_usDisplayName),
               "spIDOMElement->GetAttribute displayName");
  QKT_ASSERT(m_usDisplayName != "");
  QKT_CHECK_HR(ReadFormElements(spIDOMElement, m_ListOfFormElements), "GetAllChildren");
  QKT_RETURN_OK;
}

// Works like the accessor of the form: positions start at 1, and the frame keeps ownership of the
// element returned.
HRESULT QKTSchemaFormFrame::GetFormElementPtr(int Index, QKTSchemaFormElement** ppFormElement) const {
  QKTDebugUtil debug("QKTSchemaFormFrame::GetFormElementPtr Index", 0);
  QKT_ASSERT(ppFormElement != NULL);
  *ppFormElement = NULL;
  QKT_ASSERT_INDEX(Index, GetFormElementCount(), "Index <= m_ListOfFormElements.Size()");
  *ppFormElement = m_ListOfFormElements[Index - 1].get();
  QKT_ASSERT(*ppFormElement != NULL);
  QKT_RETURN_OK;
}

// ---- QKTSchemaFormElement ---------------------------------------------------------------------

QKTSchemaFormElement::QKTSchemaFormElement()
    : m_bIsFrame(0), m_bIsAttribute(0), m_bIsQktAttribute(0), m_bIsOKAY(0), m_bIsFromPreceedingForm(0) {}
QKTSchemaFormElement::~QKTSchemaFormElement() {}

QKTSchemaElementBase* QKTSchemaFormElement::CreateObject() { return new (std::nothrow) QKTSchemaFormElement(); }

// Flags and child objects are cleared together because the getters trust the flags. A flag left at
// 1 beside a child that has been reset would give a null pointer for a kind the element claims to
// have.
void QKTSchemaFormElement::Empty() {
  m_bIsFrame = 0;
  m_bIsAttribute = 0;
  m_bIsQktAttribute = 0;
  m_bIsOKAY = 0;
  m_bIsFromPreceedingForm = 0;
  m_pSchemaFormFrame.reset();
  m_pSchemaFormAttr.reset();
  m_pSchemaFormOKAY.reset();
  m_pSchemaFrmPrcdngForm.reset();
}

// Chooses the child class by tag name, and the child then reads the same DOM element. At most one
// kind flag and one child pointer are set after a read.
HRESULT QKTSchemaFormElement::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaFormElement::InitFromElement", 0);
  Empty();
  // The handle is used directly for the tag name below, so a null one has to be stopped here. Most
  // other readers leave this to QKTGetSchemaElementAttribute.
  QKT_CHECK_VAR(spIDOMElement);
  CATUnicodeString usTagName;
  QKT_CHECK_HR(spIDOMElement->GetTagName(usTagName), "spIDOMElement->GetTagName");

  // The child is kept before it reads itself; its kind flag is set only when the read succeeds.
  if (usTagName == "frame") {
    m_pSchemaFormFrame.reset(new (std::nothrow) QKTSchemaFormFrame());
    QKT_ASSERT(m_pSchemaFormFrame != NULL);
    // If this read fails, the frame object exists but m_bIsFrame is still 0, so GetFrameElement
    // returns null and the half-read frame is not handed out.
    QKT_CHECK_HR(m_pSchemaFormFrame->InitFromElement(spIDOMElement), "m_pSchemaFormFrame->InitFromElement");
    m_bIsFrame = 1;
  } else if (usTagName == "formAttribute" || usTagName == "qktFormAttribute") {
    // Both attribute tags use the same class. The flag set afterwards is the only record in this
    // object of which tag it was, so the tag is compared a second time below.
    m_pSchemaFormAttr.reset(new (std::nothrow) QKTSchemaFormAttr());
    QKT_ASSERT(m_pSchemaFormAttr != NULL);
    QKT_CHECK_HR(m_pSchemaFormAttr->InitFromElement(spIDOMElement), "m_pSchemaFormAttr->InitFromElement");
    if (usTagName == "formAttribute")
      m_bIsAttribute = 1;
    else
      m_bIsQktAttribute = 1;
  } else if (usTagName == "OKAY") {
    m_pSchemaFormOKAY.reset(new (std::nothrow) QKTSchemaFormOKAY());
    QKT_ASSERT(m_pSchemaFormOKAY != NULL);
    QKT_CHECK_HR(m_pSchemaFormOKAY->InitFromElement(spIDOMElement), "m_pSchemaFormOKAY->InitFromElement");
    // Set last, as for the other kinds, so that GetOKAYElement shows the object only after a
    // complete read.
    m_bIsOKAY = 1;
  } else if (usTagName == "AttributesFromPreceedingForm") {
    m_pSchemaFrmPrcdngForm.reset(new (std::nothrow) QKTSchemaFormAttributesFromPreceedingForm());
    QKT_ASSERT(m_pSchemaFrmPrcdngForm != NULL);
    QKT_CHECK_HR(m_pSchemaFrmPrcdngForm->InitFromElement(spIDOMElement), "m_pSchemaFrmPrcdngForm->InitFromElement");
    m_bIsFromPreceedingForm = 1;
  }
  // Any other element stays a form element of no kind.
  QKT_RETURN_OK;
}

// Asking for the wrong kind is not an error: the call succeeds with a null pointer. Callers must
// test the pointer as well as the result.
HRESULT QKTSchemaFormElement::GetFrameElement(QKTSchemaFormFrame** ppFrame) const {
  QKT_ASSERT(ppFrame != NULL);
  *ppFrame = m_bIsFrame ? m_pSchemaFormFrame.get() : NULL;
  QKT_RETURN_OK;
}

// Serves both attribute tags. A caller that needs to tell "formAttribute" from "qktFormAttribute"
// has to look at the flags.
HRESULT QKTSchemaFormElement::GetAttributeElement(QKTSchemaFormAttr** ppFormAttr) const {
  QKT_ASSERT(ppFormAttr != NULL);
  *ppFormAttr = (m_bIsAttribute || m_bIsQktAttribute) ? m_pSchemaFormAttr.get() : NULL;
  QKT_RETURN_OK;
}

HRESULT QKTSchemaFormElement::GetOKAYElement(QKTSchemaFormOKAY** ppOKAY) const {
  QKT_ASSERT(ppOKAY != NULL);
  *ppOKAY = m_bIsOKAY ? m_pSchemaFormOKAY.get() : NULL;
  QKT_RETURN_OK;
}

// Like the other getters, this lends the object and keeps ownership, so the pointer ends with the
// next Empty or read of this element.
HRESULT QKTSchemaFormElement::GetFromPreceedingFormElement(
    QKTSchemaFormAttributesFromPreceedingForm** ppFromPreceedingForm) const {
  QKT_ASSERT(ppFromPreceedingForm != NULL);
  *ppFromPreceedingForm = m_bIsFromPreceedingForm ? m_pSchemaFrmPrcdngForm.get() : NULL;
  QKT_RETURN_OK;
}

// ---- QKTSchemaFormOKAY ------------------------------------------------------------------------

QKTSchemaFormOKAY::QKTSchemaFormOKAY() {}
QKTSchemaFormOKAY::~QKTSchemaFormOKAY() {}

QKTSchemaElementBase* QKTSchemaFormOKAY::CreateObject() { return new (std::nothrow) QKTSchemaFormOKAY(); }

void QKTSchemaFormOKAY::Empty() {
  m_pInvokeMethod.reset();
  m_pNextForm.reset();
}

// Both child tags are collected in one step, and the two ParseElement calls below share that
// result. The tag names in the list must match those passed to the calls.
HRESULT QKTSchemaFormOKAY::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaFormOKAY::InitFromElement", 0);
  Empty();
  QKTSchemaElementsByTag Elements;
  HRESULT hr = Elements.Collect(spIDOMElement, {"invokeMethod", "nextForm"}, 0);
  if (FAILED(hr)) return hr;
  QKTSchemaElementBase* pParsed = NULL;
  hr = QKTSchemaXmlUtil::ParseElement(spIDOMElement, Elements, "invokeMethod", &pParsed,
                                      QKTSchemaInvokeMethod::CreateObject);
  // Whatever was parsed gets its owner before the error check, so a failure can't leak it.
  QKTAdoptParsed(pParsed, m_pInvokeMethod);
  QKT_CHECK_HR(hr, "ParseElement invokeMethod");
  // The first object now belongs to m_pInvokeMethod. Without this reset, a parse that leaves
  // pParsed untouched would hand the same pointer to m_pNextForm, and it would be deleted twice.
  pParsed = NULL;
  hr = QKTSchemaXmlUtil::ParseElement(spIDOMElement, Elements, "nextForm", &pParsed, QKTSchemaNextForm::CreateObject);
  QKTAdoptParsed(pParsed, m_pNextForm);
  QKT_CHECK_HR(hr, "ParseElement nextForm");
  QKT_RETURN_OK;
}

// ---- QKTSchemaNextForm ------------------------------------------------------------------------

QKTSchemaNextForm::QKTSchemaNextForm() {}
QKTSchemaNextForm::~QKTSchemaNextForm() {}

QKTSchemaElementBase* QKTSchemaNextForm::CreateObject() { return new (std::nothrow) QKTSchemaNextForm(); }

void QKTSchemaNextForm::Empty() { m_usNameOfNextForm = ""; }

// Stores the next form as a name only. Whether such a form exists is not checked here, so a wrong
// name does not fail the read.
HRESULT QKTSchemaNextForm::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaNextForm::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usNameOfNextForm),
               "spIDOMElement->GetAttribute name");
  QKT_RETURN_OK;
}

// ---- QKTSchemaFormAttributesFromPreceedingForm ------------------------------------------------

QKTSchemaFormAttributesFromPreceedingForm::QKTSchemaFormAttributesFromPreceedingForm() {}
QKTSchemaFormAttributesFromPreceedingForm::~QKTSchemaFormAttributesFromPreceedingForm() {}

QKTSchemaElementBase* QKTSchemaFormAttributesFromPreceedingForm::CreateObject() {
  return new (std::nothrow) QKTSchemaFormAttributesFromPreceedingForm();
}

void QKTSchemaFormAttributesFromPreceedingForm::Empty() { m_ListOfFormAttributes.clear(); }

// Asks for "formAttribute" children only, so a "qktFormAttribute" inside this block is not
// requested from the parser.
HRESULT QKTSchemaFormAttributesFromPreceedingForm::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaFormAttributesFromPreceedingForm::InitFromElement", 0);
  Empty();
  const unsigned char bAnyDepth = 0;
  CATListPtrQKTSchemaElementBase Parsed;
  HRESULT hr = QKTSchemaXmlUtil::ParseRecurringElement(spIDOMElement, "formAttribute", &Parsed, NULL,
                                                       QKTSchemaFormAttr::CreateObject, bAnyDepth);
  // Takes ownership before the check, for the same reason as in the other readers: attributes
  // parsed ahead of a failure must be freed with this object.
  QKTAdoptParsed(Parsed, m_ListOfFormAttributes);
  QKT_CHECK_HR(hr, "ParseRecurringElement QKTSchemaFormAttr");
  QKT_RETURN_OK;
}

// On failure the caller's pointer is left as it was, unlike the form and frame accessors, which
// set it to null first. Callers must check the result before using the pointer.
HRESULT QKTSchemaFormAttributesFromPreceedingForm::GetFormAttributePtr(int Index, QKTSchemaFormAttr** ppFormAttr) const {
  QKTDebugUtil debug("QKTSchemaFormAttributesFromPreceedingForm::GetFormAttributePtr", 0);
  // Misuse and positions outside the list are plain failures: callers walk by count.
  if (ppFormAttr == NULL || Index < 1 || Index > GetFormAttributeCount()) QKT_RETURN_FAIL;
  // Index was checked above to lie between 1 and the count, so Index - 1 is a valid slot: for two
  // attributes, 1 and 2 map to slots 0 and 1.
  QKTSchemaFormAttr* pFormAttr = m_ListOfFormAttributes[Index - 1].get();
  if (pFormAttr == NULL) QKT_RETURN_FAIL;
  *ppFormAttr = pFormAttr;
  QKT_RETURN_OK;
}
