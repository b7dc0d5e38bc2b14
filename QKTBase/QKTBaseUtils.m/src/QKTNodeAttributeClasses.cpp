// Typed views over one attribute element of a node's XML (see QKTNodeAttributeClasses.h).
#include "QKTNodeAttributeClasses.h"

#include "CATDOMDirectAccess.h"
#include "CATIDOMNode.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTHashTableAttribute.h"
#include "QKTINodeAttributes.h"
#include "QKTXmlTree.h"
#include "QKTXmlUtil.h"

namespace {

// WriteXmlToString puts this line and a line break before the element when asked to, for a stored
// element as well as for a DOM element.
const char* const kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The names a view looks for in a store.
QKTXmlName StoreNameOfName() {
  // The id is kept in a function-local static, so it is made at the first call and not during
  // start-up, where the order of static objects across sources is not fixed.
  static const QKTXmlName s_Name = QKTXmlNameOf("name");
  return s_Name;
}
// The tag "v" marks the entries of simple lists and of name-value lists as well as the cells of
// tables.
QKTXmlName StoreNameOfValue() {
  static const QKTXmlName s_Name = QKTXmlNameOf("v");
  return s_Name;
}
// The attribute of a table cell that gives its row number as text, counted from 0.
QKTXmlName StoreNameOfRow() {
  static const QKTXmlName s_Name = QKTXmlNameOf("row");
  return s_Name;
}

// The view only points at characters held elsewhere, so the text is copied into a string before
// the result is made from it.
CATUnicodeString StoredText(std::string_view iText) { return CATUnicodeString(std::string(iText)); }

// The view starts out empty, so an element for which the tree sets no data gives an empty text.
CATUnicodeString StoredCharDataOf(const QKTXmlTree& iTree, QKTXmlTree::Id iElement) {
  std::string_view data;
  iTree.GetCharData(iElement, &data);
  return StoredText(data);
}

// The element of entry iIndex (1-based) of a list of element handles.
CATIDOMElement_var ElementAt(const CATListValCATBaseUnknown_var& iElements, int iIndex) {
  // The conversion asks the entry for the element interface and may give a null handle, which is
  // why callers test the result before they use it.
  return CATIDOMElement_var(iElements[iIndex]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// QKTNodeAttr
// ---------------------------------------------------------------------------------------------

QKTNodeAttr::QKTNodeAttr(CATIDOMElement_var* pspIDOMElement)
    : m_pStored(NULL), m_StoredId(0), m_bIsValid(0), m_Name(0), m_HashKey(0) {
  // A null pointer is accepted and leaves the element handle empty. A view starts out invalid; the
  // constructors of the derived classes look for the name and make it valid.
  if (pspIDOMElement != NULL) m_spIDOMElement = *pspIDOMElement;
}

// A view works either on an element of a stored tree or on a DOM element, and the methods decide
// by m_pStored. The tree is held by a plain pointer that the view does not free, so it has to
// outlive the view and all copies of it.
QKTNodeAttr::QKTNodeAttr(QKTStoredAttr iStored)
    : m_pStored(iStored.pTree), m_StoredId(iStored.id), m_bIsValid(0), m_Name(0), m_HashKey(0) {
  // A store without an element is no place.
  if (m_pStored && m_pStored->IsEmpty()) m_pStored = NULL;
}

// A copy refers to the same element as the original, so a value set through one is seen through
// the other.
QKTNodeAttr::QKTNodeAttr(const QKTNodeAttr& iOther) = default;

QKTNodeAttr& QKTNodeAttr::operator=(const QKTNodeAttr& iOther) = default;

QKTNodeAttr::~QKTNodeAttr() = default;

// Makes the view valid once the element has a usable "name". A constructor cannot return a
// failure, so a missing element or name just leaves m_bIsValid at 0, and the methods that read or
// write the attribute refuse to work then.
void QKTNodeAttr::ReadName() {
  if (m_pStored) {
    std::string_view name;
    if (!m_pStored->FindAttr(m_StoredId, StoreNameOfName(), &name)) return;
    if (!TakeName(std::string(name))) return;
    m_bIsValid = 1;
    return;
  }
  if (!m_spIDOMElement) return;
  CATUnicodeString usName;
  if (FAILED(m_spIDOMElement->GetAttribute("name", usName))) return;
  if (!TakeName(usName.StdString())) return;
  m_bIsValid = 1;
}

// Changes the text into the id and hash that comparisons use. An id of 0 stands for no name; the
// hash is then 0 too, and the caller must not mark the view as valid.
bool QKTNodeAttr::TakeName(const std::string& iName) {
  m_Name = QKTXmlNameOf(iName);
  m_HashKey = m_Name ? QKTXmlNameHash(m_Name) : 0;
  return m_Name != 0;
}

// Only the names are compared, never the values. An invalid view equals nothing, not even itself,
// so operator!= gives 1 for two invalid views.
int QKTNodeAttr::operator==(const QKTNodeAttr& iOther) const {
  if (!m_bIsValid || !iOther.m_bIsValid) return 0;
  // One name, one id.
  return (m_HashKey == iOther.m_HashKey && m_Name == iOther.m_Name) ? 1 : 0;
}

int QKTNodeAttr::operator!=(const QKTNodeAttr& iOther) const { return operator==(iOther) ? 0 : 1; }

HRESULT QKTNodeAttr::GetName(CATUnicodeString* pusName) const {
  QKTDebugUtil debug("QKTNodeAttr::GetName", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pusName != NULL);
  *pusName = CATUnicodeString(QKTXmlNameText(m_Name));
  QKT_RETURN_OK;
}

// Writes the element as XML text, from the stored tree or through the XML document builder. Both
// ways write into a local text first, so *pusXmlString keeps its old content when writing fails.
HRESULT QKTNodeAttr::WriteXmlToString(CATUnicodeString* pusXmlString, unsigned char bWithXmlDeclaration) const {
  QKTDebugUtil debug("QKTNodeAttr::WriteXmlToString", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pusXmlString != NULL);
  if (m_pStored) {
    // The element to write need not be the one at m_StoredId: QKTObjectAttr has its own StoredXml,
    // which leads to the tree of its object. That tree can be missing, hence the check that
    // follows.
    const QKTStoredAttr xml = StoredXml();
    QKT_CHECK_VAR(xml.pTree);
    CATUnicodeString usWritten;
    QKT_CHECK_HR(xml.pTree->Write(xml.id, &usWritten), "QKTXmlTree::Write");
    *pusXmlString = bWithXmlDeclaration ? CATUnicodeString(kXmlDeclaration) + "\n" + usWritten : usWritten;
    QKT_RETURN_OK;
  }
  CATIXMLDOMDocumentBuilder_var spIXMLDOMDocumentBuilder;
  HRESULT hr = ::CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C5_DOM, spIXMLDOMDocumentBuilder);
  QKT_CHECK_HR(hr, "::CreateCATIXMLDOMDocumentBuilder");
  QKT_ASSERT(spIXMLDOMDocumentBuilder != NULL_var);
  CATIDOMNode_var spIDOMNode(m_spIDOMElement);
  QKT_CHECK_VAR(spIDOMNode);
  CATListOfCATUnicodeString OptionNames;
  CATListOfCATUnicodeString OptionValues;
  CATUnicodeString usWritten;
  hr = spIXMLDOMDocumentBuilder->Write(spIDOMNode, usWritten, OptionNames, OptionValues);
  QKT_CHECK_HR(hr, "spIXMLDOMDocumentBuilder->Write");
  if (bWithXmlDeclaration)
    *pusXmlString = CATUnicodeString(kXmlDeclaration) + "\n" + usWritten;
  else
    *pusXmlString = usWritten;
  QKT_RETURN_OK;
}

// A DOM view hands out the very element it works on, so changes made to that element change the
// attribute. A stored view has no such element and lets the tree build one from its content.
HRESULT QKTNodeAttr::GetXmlElement(CATIDOMElement_var* pspIDOMElement) const {
  QKTDebugUtil debug("QKTNodeAttr::GetXmlElement", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pspIDOMElement != NULL);
  if (m_pStored) {
    const QKTStoredAttr xml = StoredXml();
    QKT_CHECK_VAR(xml.pTree);
    QKT_CHECK_HR(xml.pTree->Build(xml.id, pspIDOMElement), "QKTXmlTree::Build");
    QKT_RETURN_OK;
  }
  *pspIDOMElement = m_spIDOMElement;
  QKT_CHECK_VAR(*pspIDOMElement);
  QKT_RETURN_OK;
}

// The base class knows no kind of value and so gives an empty text for a valid view too; the trace
// marks the invalid one.
CATUnicodeString QKTNodeAttr::ToString() {
  if (!m_bIsValid) QKT_TRACE("QKTNodeAttr::ToString -> m_bIsValid == FALSE !");
  return CATUnicodeString();
}

// ---------------------------------------------------------------------------------------------
// QKTStringAttr
// ---------------------------------------------------------------------------------------------

QKTStringAttr::QKTStringAttr(CATIDOMElement_var* pspIDOMElement) : QKTNodeAttr(pspIDOMElement) { ReadName(); }

// The name is read here and not in the base constructor, because QKTObjectAttr shares that base
// but has its own way to the name.
QKTStringAttr::QKTStringAttr(QKTStoredAttr iStored) : QKTNodeAttr(iStored) { ReadName(); }

HRESULT QKTStringAttr::SetValue(const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTStringAttr::SetValue", 0);
  QKT_ASSERT(m_bIsValid);
  if (m_pStored) {
    // Only the text of the element changes; its name and its place in the tree stay as they are.
    m_pStored->SetCharData(m_StoredId, iusValue.StdString());
    QKT_RETURN_OK;
  }
  HRESULT hr = QKTXmlUtil::SetCharDataToXmlNode(iusValue, &m_spIDOMElement);
  QKT_CHECK_HR(hr, "QKTXmlUtil::SetCharDataToXmlNode");
  QKT_RETURN_OK;
}

HRESULT QKTStringAttr::GetValue(CATUnicodeString* pusValue) const {
  QKTDebugUtil debug("QKTStringAttr::GetValue", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pusValue != NULL);
  if (m_pStored) {
    *pusValue = StoredCharDataOf(*m_pStored, m_StoredId);
    QKT_RETURN_OK;
  }
  HRESULT hr = QKTXmlUtil::GetCharData(m_spIDOMElement, pusValue);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetCharData");
  QKT_RETURN_OK;
}

// Has no way to report a failure: an empty result can mean an empty value, an invalid view or a
// failed read, and only the trace tells them apart.
CATUnicodeString QKTStringAttr::ToString() {
  if (!m_bIsValid) {
    QKT_TRACE("QKTStringAttr::ToString -> m_bIsValid == FALSE !");
    return CATUnicodeString();
  }
  CATUnicodeString usValue;
  if (FAILED(GetValue(&usValue))) {
    QKT_TRACE("QKTStringAttr::ToString -> GetValue FAILED !");
    return CATUnicodeString();
  }
  return usValue;
}

// ---------------------------------------------------------------------------------------------
// QKTSimpleListAttr
// ---------------------------------------------------------------------------------------------

QKTSimpleListAttr::QKTSimpleListAttr(CATIDOMElement_var* pspIDOMElement) : QKTNodeAttr(pspIDOMElement) {
  ReadName();
}

QKTSimpleListAttr::QKTSimpleListAttr(QKTStoredAttr iStored) : QKTNodeAttr(iStored) { ReadName(); }

// Replaces the whole list: the old "v" children go first, then the new values are added in their
// order. An empty iValues therefore leaves an attribute without entries.
HRESULT QKTSimpleListAttr::SetValues(const CATListValCATUnicodeString& iValues) {
  QKTDebugUtil debug("QKTSimpleListAttr::SetValues", 0);
  QKT_ASSERT(m_bIsValid);
  if (m_pStored) {
    m_pStored->RemoveChildElements(m_StoredId, StoreNameOfValue());
    // A name of 0 and an empty view stand for no attribute, so these entries carry only their
    // text. SetNamesAndValues uses the same call with "name" to label its entries.
    for (int i = 1; i <= iValues.Size(); ++i)
      m_pStored->AppendTextElement(m_StoredId, StoreNameOfValue(), 0, std::string_view(), iValues[i].StdString());
    QKT_RETURN_OK;
  }
  HRESULT hr = QKTXmlUtil::RemoveElements(m_spIDOMElement, "v", "", "");
  QKT_CHECK_HR(hr, "QKTXmlUtil::RemoveElements");
  for (int i = 1; i <= iValues.Size(); ++i) {
    hr = QKTXmlUtil::AppendNewValueNode(iValues[i], i, &m_spIDOMElement);
    // A failure in the middle ends the method with the old entries already removed and only the
    // first new ones added.
    QKT_CHECK_HR(hr, "QKTXmlUtil::AppendNewValueNode");
  }
  QKT_RETURN_OK;
}

HRESULT QKTSimpleListAttr::GetValues(CATListValCATUnicodeString* pValues) const {
  QKTDebugUtil debug("QKTSimpleListAttr::GetValues", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pValues != NULL);
  if (m_pStored) {
    // The caller's list is emptied first, so the result replaces its content and does not add to
    // it.
    pValues->RemoveAll();
    for (const QKTXmlTree::Id value : m_pStored->ChildElements(m_StoredId, StoreNameOfValue()))
      pValues->Append(StoredCharDataOf(*m_pStored, value));
    QKT_RETURN_OK;
  }
  // The character data of the "v" children, read in place.
  HRESULT hr = ::CATDOMGetChildElementData(m_spIDOMElement, "v", "", NULL, pValues);
  QKT_CHECK_HR(hr, "::CATDOMGetChildElementData");
  QKT_RETURN_OK;
}

// Counts the "v" children, those with an empty text included, so the result is also the highest
// Index that SetValue and GetValue accept.
HRESULT QKTSimpleListAttr::GetSize(int* pSize) const {
  QKTDebugUtil debug("QKTSimpleListAttr::GetSize", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pSize != NULL);
  if (m_pStored) {
    *pSize = static_cast<int>(m_pStored->ChildElements(m_StoredId, StoreNameOfValue()).size());
    QKT_RETURN_OK;
  }
  CATListValCATBaseUnknown_var ValueNodes;
  HRESULT hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "", "", &ValueNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  *pSize = ValueNodes.Size();
  QKT_RETURN_OK;
}

// Overwrites one existing entry, counted from 1, and never makes the list longer: in a list of
// three, Index 4 is refused. To add entries, the whole list has to go through SetValues.
HRESULT QKTSimpleListAttr::SetValue(int Index, const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTSimpleListAttr::SetValue", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(Index >= 1);
  if (m_pStored) {
    const std::vector<QKTXmlTree::Id> Values = m_pStored->ChildElements(m_StoredId, StoreNameOfValue());
    QKT_ASSERT(Index <= static_cast<int>(Values.size()));
    // Index counts from 1 and the vector from 0, so Index 3 is Values[2].
    m_pStored->SetCharData(Values[static_cast<size_t>(Index - 1)], iusValue.StdString());
    QKT_RETURN_OK;
  }
  CATListValCATBaseUnknown_var ValueNodes;
  HRESULT hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "", "", &ValueNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  QKT_ASSERT(Index <= ValueNodes.Size());
  CATIDOMElement_var spIDOMElementOnNode = ElementAt(ValueNodes, Index);
  QKT_CHECK_VAR(spIDOMElementOnNode);
  hr = QKTXmlUtil::SetCharDataToXmlNode(iusValue, &spIDOMElementOnNode);
  QKT_CHECK_HR(hr, "QKTXmlUtil::SetCharDataToXmlNode");
  QKT_RETURN_OK;
}

// Each call collects all "v" children to pick one of them, so GetValues is the cheaper way to read
// a whole list.
HRESULT QKTSimpleListAttr::GetValue(int Index, CATUnicodeString* pusValue) const {
  QKTDebugUtil debug("QKTSimpleListAttr::GetValue", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pusValue != NULL);
  QKT_ASSERT(Index >= 1);
  if (m_pStored) {
    const std::vector<QKTXmlTree::Id> Values = m_pStored->ChildElements(m_StoredId, StoreNameOfValue());
    QKT_ASSERT(Index <= static_cast<int>(Values.size()));
    *pusValue = StoredCharDataOf(*m_pStored, Values[static_cast<size_t>(Index - 1)]);
    QKT_RETURN_OK;
  }
  CATListValCATBaseUnknown_var ValueNodes;
  HRESULT hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "", "", &ValueNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  QKT_ASSERT(Index <= ValueNodes.Size());
  CATIDOMElement_var spIDOMElementOnNode = ElementAt(ValueNodes, Index);
  QKT_CHECK_VAR(spIDOMElementOnNode);
  hr = QKTXmlUtil::GetCharData(spIDOMElementOnNode, pusValue);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetCharData");
  QKT_RETURN_OK;
}

CATUnicodeString QKTSimpleListAttr::ToString() {
  // An invalid list gives "<invalid>" here, where QKTNodeAttr and QKTStringAttr give an empty
  // text.
  if (!m_bIsValid) {
    QKT_TRACE("QKTSimpleListAttr::ToString -> m_bIsValid == FALSE !");
    return "<invalid>";
  }
  CATListValCATUnicodeString Values;
  if (FAILED(GetValues(&Values))) {
    QKT_TRACE("QKTSimpleListAttr::ToString -> GetValues FAILED !");
    return CATUnicodeString();
  }
  CATUnicodeString usText;
  for (int i = 1; i <= Values.Size(); ++i) {
    // A blank is put only before a value that has text, so empty entries do not widen the gap:
    // "A", "" and "B" give "A B". The test looks at the position and not at the text so far, so ""
    // and "B" give " B".
    if (i >= 2 && Values[i] != "") usText += " ";
    usText += Values[i];
  }
  return usText;
}

// ---------------------------------------------------------------------------------------------
// QKTNameValueListAttr
// ---------------------------------------------------------------------------------------------

QKTNameValueListAttr::QKTNameValueListAttr(CATIDOMElement_var* pspIDOMElement) : QKTNodeAttr(pspIDOMElement) {
  ReadName();
}

QKTNameValueListAttr::QKTNameValueListAttr(QKTStoredAttr iStored) : QKTNodeAttr(iStored) { ReadName(); }

HRESULT QKTNameValueListAttr::SetNamesAndValues(const CATListValCATUnicodeString& Names,
                                                const CATListValCATUnicodeString& Values) {
  QKTDebugUtil debug("QKTNameValueListAttr::SetNamesAndValues", 0);
  QKT_ASSERT(m_bIsValid);
  // Names and values belong together by position. The sizes are compared before the old entries
  // are removed, so a mismatch leaves the list as it was.
  QKT_ASSERT(Names.Size() == Values.Size());
  if (m_pStored) {
    m_pStored->RemoveChildElements(m_StoredId, StoreNameOfValue());
    // Names are not tested for duplicates. If one comes twice, both entries are written; reads by
    // name then take the first, and SetNvValue refuses that name.
    for (int i = 1; i <= Names.Size(); ++i)
      m_pStored->AppendTextElement(m_StoredId, StoreNameOfValue(), StoreNameOfName(), Names[i].StdString(),
                                   Values[i].StdString());
    QKT_RETURN_OK;
  }
  HRESULT hr = QKTXmlUtil::RemoveElements(m_spIDOMElement, "v", "", "");
  QKT_CHECK_HR(hr, "QKTXmlUtil::RemoveElements");
  for (int i = 1; i <= Names.Size(); ++i) {
    hr = QKTXmlUtil::AppendNewNameValueNode(Names[i], Values[i], i, &m_spIDOMElement);
    QKT_CHECK_HR(hr, "QKTXmlUtil::AppendNewNameValueNode");
  }
  QKT_RETURN_OK;
}

// Gives two lists of equal length in the order of the entries, where position n of both belongs to
// the same entry. Duplicate names are all kept.
HRESULT QKTNameValueListAttr::GetNamesAndValues(CATListValCATUnicodeString* pNames,
                                                CATListValCATUnicodeString* pValues) const {
  QKTDebugUtil debug("QKTNameValueListAttr::GetNamesAndValues", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pNames != NULL);
  QKT_ASSERT(pValues != NULL);
  if (m_pStored) {
    pNames->RemoveAll();
    pValues->RemoveAll();
    // Goes once over all children, so text between the elements and elements with other tags have
    // to be skipped here.
    const size_t nChildren = m_pStored->ChildCount(m_StoredId);
    for (size_t i = 0; i < nChildren; ++i) {
      const QKTXmlTree::Child child = m_pStored->ChildAt(m_StoredId, i);
      if (child.kind != QKTXmlTree::kElement || m_pStored->Tag(child.index) != StoreNameOfValue()) continue;
      // The view is made anew for each entry, so an entry without a "name" adds an empty name and
      // the two lists stay in step.
      std::string_view name;
      m_pStored->FindAttr(child.index, StoreNameOfName(), &name);
      pNames->Append(StoredText(name));
      pValues->Append(StoredCharDataOf(*m_pStored, child.index));
    }
    QKT_RETURN_OK;
  }
  // Entry names and values of the "v" children, read in place (this is the hot read of every
  // "QktInfo" of a response).
  HRESULT hr = ::CATDOMGetChildElementData(m_spIDOMElement, "v", "name", pNames, pValues);
  QKT_CHECK_HR(hr, "::CATDOMGetChildElementData");
  QKT_RETURN_OK;
}

// Asks whether a name exists without making its absence a failure, which is what GetNvValue does.
// An entry with an empty value counts as defined.
HRESULT QKTNameValueListAttr::NvValueIsDefined(const CATUnicodeString& iusName, unsigned char* pbIsDefined) const {
  QKTDebugUtil debug("QKTNameValueListAttr::NvValueIsDefined", 0);
  QKT_ASSERT(pbIsDefined != NULL);
  QKT_ASSERT(m_bIsValid);
  if (m_pStored) {
    *pbIsDefined =
        m_pStored->ChildElements(m_StoredId, StoreNameOfValue(), StoreNameOfName(), iusName.StdString()).empty() ? 0 : 1;
    QKT_RETURN_OK;
  }
  CATListValCATBaseUnknown_var NameValueNodes;
  HRESULT hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "name", iusName, &NameValueNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  *pbIsDefined = NameValueNodes.Size() >= 1 ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTNameValueListAttr::GetNvNames(CATListValCATUnicodeString* pNames) const {
  QKTDebugUtil debug("QKTNameValueListAttr::GetNvNames", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pNames != NULL);
  if (m_pStored) {
    pNames->RemoveAll();
    // Every entry adds one text, empty if it has no "name", so the positions match those of
    // GetNamesAndValues.
    for (const QKTXmlTree::Id entry : m_pStored->ChildElements(m_StoredId, StoreNameOfValue())) {
      std::string_view name;
      m_pStored->FindAttr(entry, StoreNameOfName(), &name);
      pNames->Append(StoredText(name));
    }
    QKT_RETURN_OK;
  }
  HRESULT hr = ::CATDOMGetChildElementData(m_spIDOMElement, "v", "name", pNames, NULL);
  QKT_CHECK_HR(hr, "::CATDOMGetChildElementData");
  QKT_RETURN_OK;
}

// Changes the value of the entry with this name or adds a new entry at need, so callers do not
// have to ask NvValueIsDefined first.
HRESULT QKTNameValueListAttr::SetNvValue(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTNameValueListAttr::SetNvValue", 0);
  QKT_ASSERT(m_bIsValid);
  if (m_pStored) {
    const std::vector<QKTXmlTree::Id> Entries =
        m_pStored->ChildElements(m_StoredId, StoreNameOfValue(), StoreNameOfName(), iusName.StdString());
    // With several entries of one name it would be open which one to change, so the call fails
    // before anything is written. Reads are more lenient and take the first.
    QKT_ASSERT(Entries.size() <= 1);
    if (Entries.size() == 1)
      m_pStored->SetCharData(Entries[0], iusValue.StdString());
    else
      m_pStored->AppendTextElement(m_StoredId, StoreNameOfValue(), StoreNameOfName(), iusName.StdString(),
                                   iusValue.StdString());
    QKT_RETURN_OK;
  }
  CATListValCATBaseUnknown_var NameValueNodes;
  HRESULT hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "name", iusName, &NameValueNodes);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  QKT_ASSERT(NameValueNodes.Size() <= 1);
  if (NameValueNodes.Size() == 1) {
    CATIDOMElement_var spIDOMElementOnNode = ElementAt(NameValueNodes, 1);
    QKT_CHECK_VAR(spIDOMElementOnNode);
    hr = QKTXmlUtil::SetCharDataToXmlNode(iusValue, &spIDOMElementOnNode);
    QKT_CHECK_HR(hr, "QKTXmlUtil::SetCharDataToXmlNode");
  } else {
    hr = QKTXmlUtil::AppendNewNameValueNode(iusName, iusValue, 0, &m_spIDOMElement);
    QKT_CHECK_HR(hr, "QKTXmlUtil::AppendNewNameValueNode");
  }
  QKT_RETURN_OK;
}

// Looks only at the DOM element. For a stored view, GetNvValue and GetNvEntryXmlAttrVal use
// GetStoredNvEntry in its place.
HRESULT QKTNameValueListAttr::GetNvEntryXmlElement(const CATUnicodeString& iusName,
                                                   CATIDOMElement_var* pspIDOMElementOnNvEntry) const {
  QKTDebugUtil debug("QKTNameValueListAttr::GetNvEntryXmlElement", 0);
  QKT_ASSERT(pspIDOMElementOnNvEntry != NULL);
  QKT_ASSERT(m_bIsValid);
  CATListValCATBaseUnknown_var NameValueNodes;
  HRESULT hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "name", iusName, &NameValueNodes);
  // Passed on as it is: the caller reports the lookup.
  if (FAILED(hr)) return hr;
  // No entry is a plain failure; several are only traced, and the first of them is used.
  if (NameValueNodes.Size() == 0) QKT_RETURN_FAIL;
  if (NameValueNodes.Size() > 1) {
    CATUnicodeString usCount;
    usCount.BuildFromNum(NameValueNodes.Size());
    QKT_TRACE("QKTNameValueListAttr::GetNvValue -> NameValueNodes.Size() == " + usCount);
  }
  *pspIDOMElementOnNvEntry = ElementAt(NameValueNodes, 1);
  QKT_CHECK_VAR(*pspIDOMElementOnNvEntry);
  QKT_RETURN_OK;
}

// The counterpart of GetNvEntryXmlElement for a stored tree, with the same rules: none fails,
// several are traced and the first is taken. It uses m_pStored without a test, so callers must
// have made sure that there is a tree. The entry it gives has a meaning only in that tree.
HRESULT QKTNameValueListAttr::GetStoredNvEntry(const CATUnicodeString& iusName, uint32_t* pEntry) const {
  const std::vector<QKTXmlTree::Id> Entries =
      m_pStored->ChildElements(m_StoredId, StoreNameOfValue(), StoreNameOfName(), iusName.StdString());
  if (Entries.empty()) QKT_RETURN_FAIL;
  if (Entries.size() > 1) {
    CATUnicodeString usCount;
    usCount.BuildFromNum(static_cast<int>(Entries.size()));
    QKT_TRACE("QKTNameValueListAttr::GetNvValue -> NameValueNodes.Size() == " + usCount);
  }
  *pEntry = Entries[0];
  QKT_RETURN_OK;
}

HRESULT QKTNameValueListAttr::GetNvValue(const CATUnicodeString& iusName, CATUnicodeString* pusValue) const {
  QKTDebugUtil debug("QKTNameValueListAttr::GetNvValue", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pusValue != NULL);
  if (m_pStored) {
    uint32_t entry = 0;
    const HRESULT hr = GetStoredNvEntry(iusName, &entry);
    // Returned without a report, as for a DOM element below; *pusValue is not touched then.
    if (FAILED(hr)) return hr;
    *pusValue = StoredCharDataOf(*m_pStored, entry);
    QKT_RETURN_OK;
  }
  CATIDOMElement_var spIDOMElementOnNvEntry;
  HRESULT hr = GetNvEntryXmlElement(iusName, &spIDOMElementOnNvEntry);
  // A missing entry is the caller's to report (NvValueIsDefined asks without a failure).
  if (FAILED(hr)) return hr;
  hr = QKTXmlUtil::GetCharData(spIDOMElementOnNvEntry, pusValue);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetCharData");
  QKT_RETURN_OK;
}

HRESULT QKTNameValueListAttr::GetNvEntryXmlAttrVal(const CATUnicodeString& iusName,
                                                   const CATUnicodeString& iusXmlAttrName,
                                                   CATUnicodeString* pusXmlAttrValue) const {
  QKTDebugUtil debug("QKTNameValueListAttr::GetNvEntryXmlAttrVal", 0);
  QKT_ASSERT(pusXmlAttrValue != NULL);
  QKT_ASSERT(m_bIsValid);
  if (m_pStored) {
    uint32_t entry = 0;
    // Here a missing entry goes through QKT_CHECK_HR, unlike in GetNvValue. An entry that is there
    // but lacks the XML attribute ends in a plain failure.
    QKT_CHECK_HR(GetStoredNvEntry(iusName, &entry), "GetNvEntryXmlElement");
    QKT_ASSERT(iusXmlAttrName != "");
    std::string_view value;
    if (!m_pStored->FindAttr(entry, std::string_view(iusXmlAttrName.StdString()), &value)) QKT_RETURN_FAIL;
    *pusXmlAttrValue = StoredText(value);
    QKT_RETURN_OK;
  }
  CATIDOMElement_var spIDOMElementOnNvEntry;
  HRESULT hr = GetNvEntryXmlElement(iusName, &spIDOMElementOnNvEntry);
  QKT_CHECK_HR(hr, "GetNvEntryXmlElement");
  unsigned char bHasAttribute = 0;
  // One call gives both the answer and the value; what it puts into pusXmlAttrValue counts only if
  // bHasAttribute is set.
  hr = QKTXmlUtil::XmlNodeHasAttribute(spIDOMElementOnNvEntry, iusXmlAttrName, &bHasAttribute, pusXmlAttrValue);
  QKT_CHECK_HR(hr, "QKTXmlUtil::XmlNodeHasAttribute");
  if (!bHasAttribute) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// QKTTableAttr
// ---------------------------------------------------------------------------------------------

QKTTableAttr::QKTTableAttr(CATIDOMElement_var* pspIDOMElement)
    : QKTNodeAttr(pspIDOMElement), m_NumberOfColumns(-1), m_NumberOfRows(-1) {
  ReadName();
}

// A count of -1 means not counted yet. Both counts are worked out at first use and then kept,
// which holds because the methods of this class change the texts of cells but never add or remove
// cells. Whoever changes the number of cells by another way needs a new view.
QKTTableAttr::QKTTableAttr(QKTStoredAttr iStored) : QKTNodeAttr(iStored), m_NumberOfColumns(-1), m_NumberOfRows(-1) {
  ReadName();
}

// A copy takes over the counts already worked out along with the element they belong to.
QKTTableAttr::QKTTableAttr(const QKTTableAttr& iOther) = default;

QKTTableAttr& QKTTableAttr::operator=(const QKTTableAttr& iOther) = default;

HRESULT QKTTableAttr::GetNumberOfColumns(int* pNumberOfColumns) {
  QKTDebugUtil debug("QKTTableAttr::GetNumberOfColumns", 0);
  QKT_ASSERT(pNumberOfColumns != NULL);
  QKT_ASSERT(m_bIsValid);
  // The first row sets the width: the columns are the cells whose "row" is "0". A count of 0 is a
  // valid result and is kept as well, which is why -1 and not 0 marks the open state.
  if (m_NumberOfColumns == -1 && m_pStored) {
    m_NumberOfColumns =
        static_cast<int>(m_pStored->ChildElements(m_StoredId, StoreNameOfValue(), StoreNameOfRow(), "0").size());
  } else if (m_NumberOfColumns == -1) {
    CATListValCATBaseUnknown_var Cells;
    HRESULT hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "row", "0", &Cells);
    QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
    m_NumberOfColumns = Cells.Size();
  }
  *pNumberOfColumns = m_NumberOfColumns;
  QKT_RETURN_OK;
}

HRESULT QKTTableAttr::GetNumberOfRows(int* pNumberOfRows) {
  QKTDebugUtil debug("QKTTableAttr::GetNumberOfRows", 0);
  QKT_ASSERT(pNumberOfRows != NULL);
  QKT_ASSERT(m_bIsValid);
  if (m_NumberOfRows == -1) {
    int NumberOfColumns = 0;
    HRESULT hr = GetNumberOfColumns(&NumberOfColumns);
    QKT_CHECK_HR(hr, "GetNumberOfColumns");
    // A table without cells in row 0 counts as having no rows; this also keeps the divisions below
    // from dividing by 0.
    if (NumberOfColumns == 0) {
      m_NumberOfRows = 0;
    } else if (m_pStored) {
      const int NumberOfCells = static_cast<int>(m_pStored->ChildElements(m_StoredId, StoreNameOfValue()).size());
      // The rows follow from the number of all cells: 12 cells with 4 in the first row give 3
      // rows. 13 cells leave a remainder of 1 and fail, and m_NumberOfRows stays at -1, so the
      // next call counts again.
      const int Remainder = NumberOfCells % NumberOfColumns;
      QKT_ASSERT(Remainder == 0);
      m_NumberOfRows = NumberOfCells / NumberOfColumns;
    } else {
      CATListValCATBaseUnknown_var Cells;
      hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "", "", &Cells);
      QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
      const int Remainder = Cells.Size() % NumberOfColumns;
      QKT_ASSERT(Remainder == 0);
      m_NumberOfRows = Cells.Size() / NumberOfColumns;
    }
  }
  *pNumberOfRows = m_NumberOfRows;
  QKT_RETURN_OK;
}

// Finds the cell of a column and a row, both counted from 0, with the column given first.
HRESULT QKTTableAttr::GetDomElement(int Column, int Row, CATIDOMElement_var* pspIDOMElement) {
  QKTDebugUtil debug("QKTTableAttr::GetDomElement", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pspIDOMElement != NULL);
  HRESULT hr = CheckCellPosition(Column, Row);
  QKT_CHECK_HR(hr, "CheckCellPosition");
  CATUnicodeString usRow;
  usRow.BuildFromNum(Row);
  const int StringLength = usRow.GetLengthInChar();
  QKT_ASSERT(StringLength > 0);
  CATListValCATBaseUnknown_var CellsOfRow;
  // The cells are picked by their "row" attribute and not by a position worked out from row and
  // width, so the order of the rows among each other does not matter. Within a row, the order of
  // the cells decides the column.
  hr = QKTXmlUtil::GetElements(m_spIDOMElement, "v", "row", usRow, &CellsOfRow);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetElements");
  // A row with fewer cells than the first one has no cell in this column.
  QKT_ASSERT(Column < CellsOfRow.Size());
  *pspIDOMElement = ElementAt(CellsOfRow, Column + 1);
  QKT_CHECK_VAR(*pspIDOMElement);
  QKT_RETURN_OK;
}

// Tests a position against the width and the number of rows of the whole table. Rows of 3, 2 and 4
// cells make 9 / 3 = 3 rows and pass, although row 1 has no column 2; GetDomElement and
// GetStoredCell therefore also test the length of the row they found.
HRESULT QKTTableAttr::CheckCellPosition(int Column, int Row) {
  int NumberOfColumns = 0;
  HRESULT hr = GetNumberOfColumns(&NumberOfColumns);
  QKT_CHECK_HR(hr, "GetNumberOfColumns");
  QKT_ASSERT(Column >= 0);
  // In an empty table the width is 0, so every position is refused here.
  QKT_ASSERT(Column < NumberOfColumns);
  int NumberOfRows = 0;
  hr = GetNumberOfRows(&NumberOfRows);
  QKT_CHECK_HR(hr, "GetNumberOfRows");
  QKT_ASSERT(Row >= 0);
  QKT_ASSERT(Row < NumberOfRows);
  QKT_RETURN_OK;
}

// The counterpart of GetDomElement for a stored tree; it needs m_pStored to be set. Column is used
// directly as the index, since this vector counts from 0, while the CATIA list in GetDomElement
// needs Column + 1.
HRESULT QKTTableAttr::GetStoredCell(int Column, int Row, uint32_t* pCell) {
  QKTDebugUtil debug("QKTTableAttr::GetStoredCell", 0);
  QKT_CHECK_HR(CheckCellPosition(Column, Row), "CheckCellPosition");
  CATUnicodeString usRow;
  usRow.BuildFromNum(Row);
  const std::vector<QKTXmlTree::Id> CellsOfRow =
      m_pStored->ChildElements(m_StoredId, StoreNameOfValue(), StoreNameOfRow(), usRow.StdString());
  // A row with fewer cells than the first one has no cell in this column.
  QKT_ASSERT(Column < static_cast<int>(CellsOfRow.size()));
  *pCell = CellsOfRow[static_cast<size_t>(Column)];
  QKT_RETURN_OK;
}

// Overwrites the text of an existing cell; a position outside the table fails and does not make
// the table grow.
HRESULT QKTTableAttr::SetValue(int Column, int Row, const CATUnicodeString& iusValue) {
  QKTDebugUtil debug("QKTTableAttr::SetValue", 0);
  QKT_ASSERT(m_bIsValid);
  if (m_pStored) {
    uint32_t cell = 0;
    // The stored way reports its failure under the same step name as the DOM way, so a report
    // looks alike for both.
    QKT_CHECK_HR(GetStoredCell(Column, Row, &cell), "GetDomElement");
    m_pStored->SetCharData(cell, iusValue.StdString());
    QKT_RETURN_OK;
  }
  CATIDOMElement_var spIDOMElementOnCell;
  HRESULT hr = GetDomElement(Column, Row, &spIDOMElementOnCell);
  QKT_CHECK_HR(hr, "GetDomElement");
  hr = QKTXmlUtil::SetCharDataToXmlNode(iusValue, &spIDOMElementOnCell);
  QKT_CHECK_HR(hr, "QKTXmlUtil::SetCharDataToXmlNode");
  QKT_RETURN_OK;
}

// Not const like the getters of the list classes, because finding the cell may work out and keep
// the two counts.
HRESULT QKTTableAttr::GetValue(int Column, int Row, CATUnicodeString* pusValue) {
  QKTDebugUtil debug("QKTTableAttr::GetValue", 0);
  QKT_ASSERT(m_bIsValid);
  QKT_ASSERT(pusValue != NULL);
  if (m_pStored) {
    uint32_t cell = 0;
    QKT_CHECK_HR(GetStoredCell(Column, Row, &cell), "GetDomElement");
    *pusValue = StoredCharDataOf(*m_pStored, cell);
    QKT_RETURN_OK;
  }
  CATIDOMElement_var spIDOMElementOnCell;
  HRESULT hr = GetDomElement(Column, Row, &spIDOMElementOnCell);
  QKT_CHECK_HR(hr, "GetDomElement");
  hr = QKTXmlUtil::GetCharData(spIDOMElementOnCell, pusValue);
  QKT_CHECK_HR(hr, "QKTXmlUtil::GetCharData");
  QKT_RETURN_OK;
}

// ---------------------------------------------------------------------------------------------
// QKTObjectAttr
// ---------------------------------------------------------------------------------------------

QKTObjectAttr::QKTObjectAttr(CATIDOMElement_var* pspIDOMElementOnObject, CATBaseUnknown_var* pspObject)
    : QKTNodeAttr(pspIDOMElementOnObject) {
  // Each early return below leaves m_bIsValid at 0, so the view becomes valid only if the name was
  // found and the object has taken its element.
  if (!m_spIDOMElement) return;
  // The attribute's name is that of the "a" element around the object element.
  CATIDOMNode_var spIDOMParentNode;
  if (FAILED(m_spIDOMElement->GetParentNode(spIDOMParentNode))) return;
  CATIDOMElement_var spIDOMParentElement(spIDOMParentNode);
  if (!spIDOMParentElement) return;
  CATUnicodeString usName;
  if (FAILED(spIDOMParentElement->GetAttribute("name", usName))) return;
  if (!TakeName(usName.StdString())) return;
  if (pspObject != NULL) m_spObject = *pspObject;
  QKTINodeAttributes_var spINodeAttributes(m_spObject);
  // An object that does not offer QKTINodeAttributes, or no object at all, leaves the view
  // invalid.
  if (!spINodeAttributes) return;
  // The node takes the object element as its own and builds its attributes from it.
  if (FAILED(spINodeAttributes->SetXmlElement(m_spIDOMElement))) return;
  m_bIsValid = 1;
}

// The object is kept before the last tests of the constructors, so it can be there although the
// view is invalid.
CATBaseUnknown_var QKTObjectAttr::GetObject() const { return m_spObject; }

QKTObjectAttr::QKTObjectAttr(QKTStoredAttr iStored, CATBaseUnknown_var* pspObject) : QKTNodeAttr(iStored) {
  // Here m_StoredId is the element that carries the "name" itself, so there is no step to a parent
  // as in the DOM constructor.
  if (!m_pStored) return;
  std::string_view name;
  if (!m_pStored->FindAttr(m_StoredId, StoreNameOfName(), &name)) return;
  if (!TakeName(std::string(name))) return;
  if (pspObject != NULL) m_spObject = *pspObject;
  // The object has taken its element already; it must keep it as a tree for the view to write it.
  if (!StoredXml().pTree) return;
  m_bIsValid = 1;
}

// Gives the tree of the object in place of the one that holds the attribute, so the view writes
// what the object holds now. The result has a null tree if there is no object, or if it keeps no
// tree; callers have to test for that.
QKTStoredAttr QKTObjectAttr::StoredXml() const {
  QKTINodeAttributes_var spINodeAttributes(m_spObject);
  if (!spINodeAttributes) return QKTStoredAttr{NULL};
  // The cast goes from the interface to the side that owns the tree and gives null for an
  // implementation that is no such owner. The tree stays with the object; only a pointer to it is
  // passed on.
  const QKTXmlTreeOwner* pOwner =
      dynamic_cast<const QKTXmlTreeOwner*>(static_cast<QKTINodeAttributes*>(spINodeAttributes));
  // The object's own tree: its root is the object element.
  return QKTStoredAttr{pOwner ? const_cast<QKTXmlTree*>(pOwner->GetXmlTree()) : NULL};
}
