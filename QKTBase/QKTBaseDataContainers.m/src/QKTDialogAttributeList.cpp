/*
 * Holds the attributes of a dialog as two parallel lists, names and value containers, and writes
 * them as XML. SetList must bring both lists together, since entry i of one belongs to entry i of
 * the other; ToXml then walks them in step and picks the form of an element from the kind of its
 * container. The function for stripping values is shared with QKTDialogObjContainer, so single
 * values are trimmed alike in both writers.
 */
#include "QKTDialogAttributeList.h"

#include "QKTDataContainerXml.h"
#include "QKTFailureChecks.h"
#include "QKTXmlWriter.h"

namespace {
const CATUnicodeString usGenericBoolean("GenericBoolean");
const CATUnicodeString usGenericSimpleList("GenericSimpleList");
const CATUnicodeString usGenericNameValueList("GenericNameValueList");
}  // namespace

// Returns a new string and leaves the input as it is. The name plays no part in the result; it
// serves the trace line, so a caller can pass it without effect on the XML.
CATUnicodeString QKTStripAttributeValue(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) {
  CATUnicodeString stripped = iusValue.Strip(CATUnicodeString::CATStripModeBoth);
  if (QKTDebugUtil::GetDebugStatus() && stripped != iusValue) {
    QKTDebugUtil::OutputString(CATUnicodeString("QKTXmlUtil::AddDialogAttributesToXml -> stripped attribute \"") +
                               iusName + "\": [" + iusValue + "] -> [" + stripped + "]");
  }
  return stripped;
}

// The sizes are compared before anything is assigned, so a refused call leaves the earlier lists
// in place. The value list holds pointers: the containers themselves are not copied and must stay
// alive as long as ToXml may be called.
HRESULT QKTDialogAttributeList::SetList(const CATListValCATUnicodeString& iAttributeNames,
                                        const CATListPtrQKTAttributeValuesContainer& iAttributeValues) {
  if (iAttributeNames.Size() != iAttributeValues.Size()) QKT_RETURN_FAIL;
  m_AttributeNames = iAttributeNames;
  m_AttributeValues = iAttributeValues;
  return S_OK;
}

// Both out-pointers are tested before the first write, so a failed call changes neither list. The
// caller receives pointers to the same containers, not copies of them.
HRESULT QKTDialogAttributeList::GetList(CATListValCATUnicodeString* pAttributeNames,
                                        CATListPtrQKTAttributeValuesContainer* pAttributeValues) const {
  if (!pAttributeNames || !pAttributeValues) QKT_RETURN_FAIL;
  *pAttributeNames = m_AttributeNames;
  *pAttributeValues = m_AttributeValues;
  return S_OK;
}

unsigned char QKTDialogAttributeList::ContainsAttributes() const { return m_AttributeNames.Size() > 0 ? 1 : 0; }

HRESULT QKTDialogAttributeList::ToXml(CATUnicodeString* pusXmlString, unsigned char ibWrap) const {
  QKTDebugUtil debug("QKTDialogAttributeList::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);
  const CATListValCATUnicodeString& AttributeNamesList = m_AttributeNames;
  const CATListPtrQKTAttributeValuesContainer& AttributeValuesList = m_AttributeValues;
  const int ListSize = AttributeNamesList.Size();
  // The loop below uses one index for both lists, so equal sizes are a precondition.
  QKT_ASSERT(ListSize == AttributeValuesList.Size());

  QKTXmlWriter xml(*pusXmlString);
  // An empty list writes no enclosing element even when wrapping is asked for;
  // QKTDialogObjContainer::ToXml differs here and writes it regardless.
  const bool wrap = ibWrap && ListSize > 0;
  if (wrap) xml.Start("d");
  for (int i = 1; i <= ListSize; ++i) {
    const CATUnicodeString& name = AttributeNamesList[i];
    const QKTAttributeValuesContainer* pAttributeValuesContainer = AttributeValuesList[i];
    QKT_ASSERT(pAttributeValuesContainer != NULL);

    // Reset for every entry, so that a boolean attribute cannot pass its type on to the next one.
    unsigned char isBoolean = 0;
    if (pAttributeValuesContainer->IsSingleAttributeValue(&isBoolean)) {
      CATUnicodeString value;
      // Cannot fail: the out-pointer is given.
      (void)pAttributeValuesContainer->GetAttributeValue(&value);
      value = QKTStripAttributeValue(name, value);
      if (pAttributeValuesContainer->HasEmbeddedAttribute()) {
        CATUnicodeString embeddedObjAttr, embeddedAttribute;
        // Cannot fail: both out-pointers are given.
        (void)pAttributeValuesContainer->GetEmbeddedInformation(&embeddedObjAttr, &embeddedAttribute);
        if (isBoolean)
          xml.Element("a",
                      {{"name", name},
                       {"type", usGenericBoolean},
                       {"embeddedObjAttr", embeddedObjAttr},
                       {"embeddedAttribute", embeddedAttribute}},
                      value);
        else
          xml.Element("a", {{"name", name}, {"embeddedObjAttr", embeddedObjAttr}, {"embeddedAttribute", embeddedAttribute}},
                      value);
      } else if (isBoolean) {
        xml.Element("a", {{"name", name}, {"type", usGenericBoolean}}, value);
      } else {
        xml.Element("a", {{"name", name}}, value);
      }
    } else if (pAttributeValuesContainer->IsAttributeValueSet()) {
      CATListValCATUnicodeString values;
      (void)pAttributeValuesContainer->GetAttributeValueSet(&values);  // cannot fail: the out-pointer is given
      xml.Start("a", {{"name", name}, {"type", usGenericSimpleList}});
      // These values go out as they are held; the stripping applies to single values. An empty set
      // still gives the enclosing element, with nothing inside.
      for (const CATUnicodeString& value : values) xml.Element("v", {}, value);
      xml.End("a");
    } else if (pAttributeValuesContainer->IsAttributeNameValueSet()) {
      CATListValCATUnicodeString names, values;
      (void)pAttributeValuesContainer->GetAttributeNameSet(&names);     // cannot fail: the out-pointer is given
      (void)pAttributeValuesContainer->GetAttributeValueSet(&values);  // cannot fail: the out-pointer is given
      xml.Start("a", {{"name", name}, {"type", usGenericNameValueList}});
      // A value set shorter than the name set gives the names without a value an empty one.
      static const CATUnicodeString usEmpty;
      // The names lead: with names A, B and values x, y, z two elements are written and z is left
      // out.
      for (int j = 1; j <= names.Size(); ++j)
        xml.Element("v", {{"name", names[j]}}, j <= values.Size() ? values[j] : usEmpty);
      xml.End("a");
    }
    // A container of none of the three kinds contributes nothing.
  }
  if (wrap) xml.End("d");
  QKT_RETURN_OK;
}
