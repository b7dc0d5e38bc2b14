// Object and relation classes of the configuration schema and their small element classes.
#include "QKTSchemaNode.h"

#include <new>

#include "CATIDOMElement.h"
#include "QKTContextAction.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTSchemaDefUtil.h"
#include "QKTSchemaDescription.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaXmlUtil.h"
#include "QKTStringUtil.h"
#include "QKTXmlUtil.h"

// ---- QKTContextAction -------------------------------------------------------------------------

QKTContextAction::QKTContextAction() : m_bDefaultAction(0) {}
QKTContextAction::~QKTContextAction() {}

// Factory handed to the XML reader as a function pointer. The nothrow form of new gives NULL
// instead of an exception when memory runs out, as in the other factories here.
QKTSchemaElementBase* QKTContextAction::CreateObject() { return new (std::nothrow) QKTContextAction(); }

// Brings the object back to its state after construction, so that an instance can be read again
// without leftovers.
void QKTContextAction::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usUsedIn);
  m_bDefaultAction = 0;
}

// Only the name is mandatory; the other two attributes have a fallback when they are empty.
HRESULT QKTContextAction::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTContextAction::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_ASSERT(m_usName != "");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "usedIn", &m_usUsedIn),
               "spIDOMElement->GetAttribute usedIn");
  // An action that was read therefore has a place of use, and an empty result of
  // ShowContextActionIn means that the action is unknown.
  if (m_usUsedIn == "") m_usUsedIn = "PdmWindow";
  CATUnicodeString usDefaultAction;
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "defaultAction", &usDefaultAction),
               "spIDOMElement->GetAttribute defaultAction");
  // Only the exact text "true" counts: "True", "1" and an empty value all give 0.
  m_bDefaultAction = (usDefaultAction == "true") ? 1 : 0;
  QKT_RETURN_OK;
}

// ---- QKTSchemaRelationship --------------------------------------------------------------------

QKTSchemaRelationship::QKTSchemaRelationship() {}
QKTSchemaRelationship::~QKTSchemaRelationship() {}

QKTSchemaElementBase* QKTSchemaRelationship::CreateObject() { return new (std::nothrow) QKTSchemaRelationship(); }

void QKTSchemaRelationship::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usDisplayName);
  QKTEmptySchemaText(m_usMultipleExpand);
}

// None of the three values is checked for content, so empty ones are accepted. multipleExpand
// stays text and is not turned into a flag here.
HRESULT QKTSchemaRelationship::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaRelationship::InitFromElement", 0);
  Empty();
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "displayName", &m_usDisplayName),
               "spIDOMElement->GetAttribute displayName");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "multipleExpand", &m_usMultipleExpand),
               "spIDOMElement->GetAttribute multipleExpand");
  QKT_RETURN_OK;
}

// ---- QKTSchemaNode ----------------------------------------------------------------------------

QKTSchemaNode::QKTSchemaNode() {}
QKTSchemaNode::~QKTSchemaNode() {}

QKTSchemaElementBase* QKTSchemaNode::CreateObject() { return new (std::nothrow) QKTSchemaNode(); }

// Destroys the owned context actions, forms and description, so pointers handed out earlier by
// GetFormPtr or GetFullContextActions become invalid.
void QKTSchemaNode::Empty() {
  QKTEmptySchemaText(m_usName);
  QKTEmptySchemaText(m_usDisplayName);
  QKTEmptySchemaText(m_usIcon);
  QKTEmptySchemaText(m_usPdmSettingFilter);
  QKTEmptySchemaText(m_usPdmSettingName);
  QKTEmptySchemaText(m_usPdmSettingValue);
  QKTEmptySchemaText(m_usTooltipAttribute);
  m_ListOfActions.RemoveAll();
  m_ListOfContextActions.clear();
  m_ListOfForms.clear();
  m_pDescription.reset();
}

// Reads the part that object and relation classes share; both call it before reading their own
// parts. A failure returns at once and leaves what was read so far in place.
HRESULT QKTSchemaNode::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaNode::InitFromElement", 0);
  Empty();

  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "name", &m_usName), "spIDOMElement->GetAttribute name");
  // Name, display name and icon are mandatory: an attribute that can be read but is empty fails as
  // well.
  QKT_ASSERT(m_usName != "");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "displayName", &m_usDisplayName),
               "spIDOMElement->GetAttribute displayName");
  QKT_ASSERT(m_usDisplayName != "");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "icon", &m_usIcon), "spIDOMElement->GetAttribute icon");
  QKT_ASSERT(m_usIcon != "");

  // The filter is optional; a failed read of it leaves the class unfiltered.
  if (SUCCEEDED(QKTGetSchemaElementAttribute(spIDOMElement, "pdmSettingFilter", &m_usPdmSettingFilter)) &&
      m_usPdmSettingFilter != "") {
    CATListValCATUnicodeString FilterParts;
    const CATUnicodeChar ucNone(0);
    QKT_CHECK_HR(QKTStringUtil::ConvertStringToList(m_usPdmSettingFilter, "=", &FilterParts, ucNone, ucNone),
                 "QKTStringUtil::ConvertStringToList");
    // A filter "State=Released" gives the name "State" and the value "Released". Text without
    // exactly two parts, such as "State" alone, leaves both empty, while the raw filter text is
    // still kept.
    if (FilterParts.Size() == 2) {
      m_usPdmSettingName = FilterParts[1];
      m_usPdmSettingValue = FilterParts[2];
    }
  }

  // Plain actions are kept as names only, unlike context actions, which become objects with
  // further attributes.
  QKT_CHECK_HR(QKTXmlUtil::GetRecurringChildElementAttrValues(spIDOMElement, "action", "name", &m_ListOfActions),
               "QKTXmlUtil::GetRecurringChildElementAttrValues action");

  // The three kinds of elements below the class at any depth, found in one walk.
  const unsigned char bAnyDepth = 0;
  // Holds the found elements by tag name, so the three reads below share one search of the subtree
  // instead of each searching again.
  QKTSchemaElementsByTag Elements;
  HRESULT hr = Elements.Collect(spIDOMElement, {"contextAction", "form", "description"}, bAnyDepth);
  if (FAILED(hr)) return hr;
  // Passes raw pointers from the reader to the owning members and is used for the context actions
  // first, then for the forms.
  CATListPtrQKTSchemaElementBase Parsed;
  hr = QKTSchemaXmlUtil::ParseRecurringElement(Elements, "contextAction", &Parsed, NULL,
      QKTContextAction::CreateObject);
  // Ownership is taken before the result is checked. Elements read ahead of a failing one would
  // otherwise be left without an owner when the check returns. The forms and the description
  // follow the same order.
  QKTAdoptParsed(Parsed, m_ListOfContextActions);
  QKT_CHECK_HR(hr, "ParseRecurringElement contextAction");

  hr = QKTSchemaXmlUtil::ParseRecurringElement(Elements, "form", &Parsed, NULL, QKTSchemaForm::CreateObject);
  QKTAdoptParsed(Parsed, m_ListOfForms);
  QKT_CHECK_HR(hr, "ParseRecurringElement form");

  // Starts as NULL so that the adoption below has a defined value even if the read fails before it
  // creates an object.
  QKTSchemaElementBase* pDescription = NULL;
  hr = QKTSchemaXmlUtil::ParseElement(spIDOMElement, Elements, "description", &pDescription,
                                      QKTSchemaDescription::CreateObject);
  QKTAdoptParsed(pDescription, m_pDescription);
  QKT_CHECK_HR(hr, "ParseElement description");

  QKT_CHECK_HR(
      QKTXmlUtil::GetChildElementAttrValue(spIDOMElement, "tooltipAttribute", "name", &m_usTooltipAttribute, 0),
      "QKTXmlUtil::GetChildElementAttrValue tooltipAttribute");
  QKT_RETURN_OK;
}

// Locate gives the position counted from 1, or 0 when the name is absent, so the comparison with 0
// is the membership test.
unsigned char QKTSchemaNode::IsAction(const CATUnicodeString& iusActionName) const {
  return m_ListOfActions.Locate(iusActionName) > 0 ? 1 : 0;
}

// Builds a new list at each call, and the caller must delete it. Without context actions the list
// is empty, not NULL.
CATListValCATUnicodeString* QKTSchemaNode::GetContextActions() const {
  CATListValCATUnicodeString* pNames = new CATListValCATUnicodeString();
  for (const auto& pContextAction : m_ListOfContextActions) pNames->Append(pContextAction->GetName());
  return pNames;
}

// The name must match exactly. Only the presence of the action is reported; its default flag and
// place of use play no part.
unsigned char QKTSchemaNode::ShowContextAction(CATUnicodeString iusContextActionName) const {
  for (const auto& pContextAction : m_ListOfContextActions)
    if (pContextAction->GetName() == iusContextActionName) return 1;
  return 0;
}

// With several actions of the same name the first one decides. An unknown name gives an empty
// string.
CATUnicodeString QKTSchemaNode::ShowContextActionIn(CATUnicodeString iusContextActionName) const {
  for (const auto& pContextAction : m_ListOfContextActions)
    if (pContextAction->GetName() == iusContextActionName) return pContextAction->GetUsedIn();
  return CATUnicodeString();
}

// Clears the caller's list and fills it with borrowed pointers. The caller must not delete them,
// and they last only until this object is emptied, read again or destroyed.
HRESULT QKTSchemaNode::GetFullContextActions(CATListPtrQKTSchemaElementBase* pContextActions) const {
  QKT_ASSERT(pContextActions != NULL);
  pContextActions->RemoveAll();
  for (const auto& pContextAction : m_ListOfContextActions) pContextActions->Append(pContextAction.get());
  QKT_RETURN_OK;
}

// Both outputs are empty if there is no filter or if its text did not split into a name and a
// value.
HRESULT QKTSchemaNode::GetPdmSettingFilter(CATUnicodeString* pusPdmSettingName,
                                           CATUnicodeString* pusPdmSettingValue) const {
  QKTDebugUtil debug("QKTSchemaNode::GetPdmSettingFilter", 0);
  QKT_ASSERT(pusPdmSettingName != NULL);
  QKT_ASSERT(pusPdmSettingValue != NULL);
  *pusPdmSettingName = m_usPdmSettingName;
  *pusPdmSettingValue = m_usPdmSettingValue;
  QKT_RETURN_OK;
}

// Index counts from 1 while the vector counts from 0, so index 1 is element 0 and the last valid
// index equals GetFormCount().
HRESULT QKTSchemaNode::GetFormPtr(int Index, QKTSchemaForm** ppForm) const {
  QKTDebugUtil debug("QKTSchemaNode::GetFormPtr Index", 0);
  QKT_ASSERT(ppForm != NULL);
  *ppForm = NULL;
  QKT_ASSERT_TEXT((Index > 0) && (Index <= GetFormCount()), "(Index > 0) && (Index <= m_ListOfForms.Size())");
  *ppForm = m_ListOfForms[Index - 1].get();
  QKT_ASSERT(*ppForm != NULL);
  QKT_RETURN_OK;
}

// Returns the first form with exactly this name, still owned by this object. If none fits, the
// output is NULL and the error carries the requested name.
HRESULT QKTSchemaNode::GetFormPtr(const CATUnicodeString& iusFormName, QKTSchemaForm** ppForm) const {
  QKTDebugUtil debug("QKTSchemaNode::GetFormPtr", 0);
  QKT_ASSERT(ppForm != NULL);
  *ppForm = NULL;
  for (const auto& pForm : m_ListOfForms) {
    if (pForm && pForm->GetName() == iusFormName) {
      *ppForm = pForm.get();
      QKT_RETURN_OK;
    }
  }
  QKT_TRACE("QKTSchemaNode::GetFormPtr -> No form with name \"" + iusFormName + "\".");
  QKT_RETURN_ERROR(QKTMessageUtil::XmlElementMissingError(iusFormName));
}

// ---- QKTSchemaRelation ------------------------------------------------------------------------

QKTSchemaRelation::QKTSchemaRelation() {}
QKTSchemaRelation::~QKTSchemaRelation() {}

QKTSchemaElementBase* QKTSchemaRelation::CreateObject() { return new (std::nothrow) QKTSchemaRelation(); }

// Resets the shared part as well as the relation's own, including both relationship objects, so
// nothing of a former reading is left.
void QKTSchemaRelation::Empty() {
  QKTSchemaNode::Empty();
  QKTEmptySchemaText(m_usCreateAllowed);
  QKTEmptySchemaText(m_usExpandAllowed);
  QKTEmptySchemaText(m_usInfo);
  m_pLeftToRightRelationship.reset();
  m_pRightToLeftRelationship.reset();
  m_ListOfLeftObjectNames.RemoveAll();
  m_ListOfRightObjectNames.RemoveAll();
}

HRESULT QKTSchemaRelation::InitFromElement(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTSchemaRelation::InitFromElement", 0);
  Empty();
  // The shared part comes first because its reading begins by emptying the object; relation data
  // read before it could be lost.
  QKT_CHECK_HR(QKTSchemaNode::InitFromElement(spIDOMElement), "QKTSchemaNode::InitFromElement");

  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "createAllowed", &m_usCreateAllowed),
               "spIDOMElement->GetAttribute createAllowed");
  // createAllowed and expandAllowed must be present with some text, which is stored without
  // checking its wording. The info text may be empty.
  QKT_ASSERT(m_usCreateAllowed != "");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "expandAllowed", &m_usExpandAllowed),
               "spIDOMElement->GetAttribute expandAllowed");
  QKT_ASSERT(m_usExpandAllowed != "");
  QKT_CHECK_HR(QKTGetSchemaElementAttribute(spIDOMElement, "info", &m_usInfo), "spIDOMElement->GetAttribute info");

  QKTSchemaElementsByTag Relationships;
  // The last argument 0 has the same meaning as bAnyDepth in the shared part: the two relationship
  // elements are found at any depth below the relation.
  HRESULT hr = Relationships.Collect(spIDOMElement, {"leftToRightRelationship", "rightToLeftRelationship"}, 0);
  if (FAILED(hr)) return hr;
  QKTSchemaElementBase* pRelationship = NULL;
  hr = QKTSchemaXmlUtil::ParseElement(spIDOMElement, Relationships, "leftToRightRelationship", &pRelationship,
                                      QKTSchemaRelationship::CreateObject);
  QKTAdoptParsed(pRelationship, m_pLeftToRightRelationship);
  QKT_CHECK_HR(hr, "ParseElement leftToRightRelationship");
  // Cleared before reuse. If the second read failed without setting the pointer, the first
  // relationship could otherwise be adopted by both members and be deleted twice.
  pRelationship = NULL;
  hr = QKTSchemaXmlUtil::ParseElement(spIDOMElement, Relationships, "rightToLeftRelationship", &pRelationship,
                                      QKTSchemaRelationship::CreateObject);
  QKTAdoptParsed(pRelationship, m_pRightToLeftRelationship);
  QKT_CHECK_HR(hr, "ParseElement rightToLeftRelationship");

  // Only the names of the objects on each side are stored; they are not looked up as object
  // classes here.
  QKT_CHECK_HR(
      QKTXmlUtil::GetRecurringChildElementAttrValues(spIDOMElement, "leftObject", "name", &m_ListOfLeftObjectNames),
      "QKTXmlUtil::GetRecurringChildElementAttrValues leftObject");
  QKT_CHECK_HR(
      QKTXmlUtil::GetRecurringChildElementAttrValues(spIDOMElement, "rightObject", "name", &m_ListOfRightObjectNames),
      "QKTXmlUtil::GetRecurringChildElementAttrValues rightObject");
  QKT_RETURN_OK;
}

// The name list counts from 1 itself, so Index is used unchanged, unlike in GetFormPtr, which
// reads a vector. The range check must precede the access.
HRESULT QKTSchemaRelation::GetLeftObjectName(int Index, CATUnicodeString* pusObjectName) const {
  QKTDebugUtil debug("QKTSchemaRelation::GetLeftObjectName", 0);
  QKT_ASSERT((Index > 0) && (Index <= m_ListOfLeftObjectNames.Size()));
  QKT_ASSERT(pusObjectName != NULL);
  *pusObjectName = m_ListOfLeftObjectNames[Index];
  QKT_RETURN_OK;
}

// Counterpart for the right side, with its own count: the two lists can differ in length, so an
// index valid on the left need not be valid here.
HRESULT QKTSchemaRelation::GetRightObjectName(int Index, CATUnicodeString* pusObjectName) const {
  QKTDebugUtil debug("QKTSchemaRelation::GetRightObjectName", 0);
  QKT_ASSERT((Index > 0) && (Index <= m_ListOfRightObjectNames.Size()));
  QKT_ASSERT(pusObjectName != NULL);
  *pusObjectName = m_ListOfRightObjectNames[Index];
  QKT_RETURN_OK;
}
