// The list-view settings of the PDM classes and their XML text.
#include "QKTListViewObject.h"

#include <string>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTProcessStateRegistration.h"
#include "QKTStringUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

// Names the objects added without a class name.
int s_iUnnamedObjectCounter = 0;

// Puts the numbering back to 0, so the generated names start over. Objects that already exist keep
// the names they were given.
void ResetUnnamedObjectCounter() { s_iUnnamedObjectCounter = 0; }
const QKTProcessStateRegistration s_UnnamedCounterRegistration(&ResetUnnamedObjectCounter);

// The writer puts these two names in the "type" attribute. FillFromXml does not read that
// attribute: it tells a list from a text by the number of "v" children.
const char* const kListType = "CATListOfCATUnicodeString";
const char* const kTextType = "CATUnicodeString";
// The DOM's node type number for an element.
const unsigned short kElementNodeType = 1;

// The element children of a node, in order (whitespace and comments are passed over).
HRESULT ElementChildren(const CATIDOMNode_var& spNode, std::vector<CATIDOMElement_var>* pChildren, const char* iText) {
  // Children are appended to pChildren without clearing it, so callers pass an empty vector.
  CATIDOMNodeList_var spChildren;
  QKT_CHECK_HR(spNode->GetChildNodes(spChildren), iText);
  QKT_CHECK_VAR(spChildren);
  unsigned int count = 0;
  QKT_CHECK_HR(spChildren->GetLength(count), "spIDOMNodeList->GetLength");
  for (unsigned int i = 0; i < count; ++i) {
    CATIDOMNode_var spChild;
    QKT_CHECK_HR(spChildren->Item(i, spChild), "spIDOMNodeList->Item");
    QKT_CHECK_VAR(spChild);
    unsigned short type = 0;
    QKT_CHECK_HR(spChild->GetNodeType(type), "spIDOMNode->GetNodeType");
    if (type == kElementNodeType) pChildren->push_back(CATIDOMElement_var(spChild));
  }
  QKT_RETURN_OK;
}

// The root element of a text whose root name cannot be an element's name.
const char* const kFixedRootName = "QKTListViewCollection";

// Whether the text can stand as an element's name as it is: a letter or "_", then letters,
// digits, "_", "-" and "." (ASCII only, no ":", which would name a namespace).
bool IsPlainXmlName(const std::string& iName) {
  // An empty name is refused first, which also makes the access to iName[0] below valid.
  if (iName.empty()) return false;
  // Plain range comparisons keep the test independent of the locale, and the bytes of a non-ASCII
  // character fall outside every range.
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  // The first character has a stricter rule than the rest: "A2" passes, while "2A" stops here
  // although digits are accepted further on.
  if (!letter(iName[0])) return false;
  for (char c : iName)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

// ---- QKTListViewObject --------------------------------------------------------------------------

CATUnicodeString QKTListViewObject::GetValue(const CATUnicodeString& iusKey) const {
  // Keys and values are parallel lists with positions from 1, so a position of 0 means the key is
  // absent. The caller gets an empty string then, the same answer as for a key stored with an
  // empty value.
  const int pos = m_ListOfKeys.Locate(iusKey);
  return pos ? m_ListOfValues[pos] : CATUnicodeString();
}

// Reads the stored form of a list, in which each element stands in braces. For "{a}{b}" the first
// pass finds braces at 0 and 2 and takes "a", the second finds 3 and 5 and takes "b". Characters
// between two groups are passed over, and "{}" gives one empty element.
CATListValCATUnicodeString QKTListViewObject::GetValueAsList(const CATUnicodeString& iusKey) const {
  CATListValCATUnicodeString result;
  const CATUnicodeString usValue = GetValue(iusKey);
  const std::string& value = usValue.StdString();
  size_t open = value.find('{');
  while (open != std::string::npos && open < value.size()) {
    size_t close = value.find('}', open + 1);
    // An unclosed last group runs to the end of the text: "{a}{b" still gives "a" and "b".
    if (close == std::string::npos) close = value.size();
    result.Append(CATUnicodeString(value.substr(open + 1, close - open - 1)));
    if (close >= value.size()) break;
    open = value.find('{', close + 1);
  }
  // A text without any brace counts as a list of one element, so plain values can go through the
  // list methods too. An empty value gives an empty list.
  if (result.Size() == 0 && !value.empty()) result.Append(usValue);
  return result;
}

// The inverse of GetValueAsList. Nothing is escaped, so elements must not contain "}", which would
// end them early when read back. An empty list becomes an empty string, while a list holding one
// empty element becomes "{}".
CATUnicodeString QKTListViewObject::JoinList(const CATListValCATUnicodeString& iList) {
  std::string joined;
  for (const CATUnicodeString& element : iList) {
    joined += '{';
    joined += element.StdString();
    joined += '}';
  }
  return CATUnicodeString(std::move(joined));
}

// Replaces the value of a known key in place. A new key is appended to both lists together, which
// keeps their positions matched and each key unique.
void QKTListViewObject::SetValue(const CATUnicodeString& iusKey, const CATUnicodeString& iusValue) {
  const int pos = m_ListOfKeys.Locate(iusKey);
  if (pos) {
    m_ListOfValues[pos] = iusValue;
    return;
  }
  m_ListOfKeys.Append(iusKey);
  m_ListOfValues.Append(iusValue);
}

unsigned char QKTListViewObject::AppendValueToList(const CATUnicodeString& iusKey, const CATUnicodeString& iusElement) {
  // A plain value turns into list form here: appending "d" to "abc" stores "{abc}{d}". A missing
  // key starts from an empty list and is created by SetValue.
  CATListValCATUnicodeString list = GetValueAsList(iusKey);
  list.Append(iusElement);
  SetValue(iusKey, JoinList(list));
  return 1;
}

unsigned char QKTListViewObject::InsertValueInList(const CATUnicodeString& iusKey, const CATUnicodeString& iusElement,
                                                   int iPosition) {
  // iPosition names the element to insert after, counted from 1: with "{a}{b}", inserting "x" at 1
  // stores "{a}{x}{b}".
  CATListValCATUnicodeString list = GetValueAsList(iusKey);
  // A position outside the list appends, rather than failing the user's move.
  if (iPosition < 0 || iPosition > list.Size())
    list.Append(iusElement);
  else
    list.InsertAfter(iPosition, iusElement);
  SetValue(iusKey, JoinList(list));
  return 1;
}

unsigned char QKTListViewObject::RemoveValueFromList(const CATUnicodeString& iusKey, const CATUnicodeString& iusElement) {
  CATListValCATUnicodeString list = GetValueAsList(iusKey);
  list.RemoveValue(iusElement);
  // Removing the only element leaves the key in place with an empty value; the key itself is not
  // deleted.
  SetValue(iusKey, JoinList(list));
  return 1;
}

unsigned char QKTListViewObject::SwapValuesInList(const CATUnicodeString& iusKey, int iPosition, int iOtherPosition) {
  CATListValCATUnicodeString list = GetValueAsList(iusKey);
  // Both positions count from 1. If either is outside the list the order stays as it is, but the
  // value is still written back below, so a plain text gains its braces and a missing key is
  // created empty.
  if (iPosition >= 1 && iPosition <= list.Size() && iOtherPosition >= 1 && iOtherPosition <= list.Size())
    list.Swap(iPosition, iOtherPosition);
  SetValue(iusKey, JoinList(list));
  return 1;
}

void QKTListViewObject::GetAsXml(CATUnicodeString* pusXmlString) const {
  if (!pusXmlString) {
    QKTDebugUtil debug("QKTListViewObject::GetAsXml", 0);
    QKT_TRACE("QKTListViewObject::GetAsXml usXmlString == NULL");
    return;
  }
  // The collection passes the same string for each object between its own start and end tags, so
  // this text has to be added to what the string already holds.
  QKTXmlWriter writer(*pusXmlString);
  writer.Markup("<class name = \"").Text(m_usClassName).Markup("\">");
  // Taking the smaller count keeps both lists within their bounds.
  const int count = m_ListOfKeys.Size() < m_ListOfValues.Size() ? m_ListOfKeys.Size() : m_ListOfValues.Size();
  for (int i = 1; i <= count; ++i) {
    const CATUnicodeString& usValue = m_ListOfValues[i];
    // The stored text alone decides the form: a value starting with "{" is written as one "v"
    // element per list element, anything else, the empty value included, as a single "v".
    const bool bList = !usValue.StdString().empty() && usValue.StdString()[0] == '{';
    writer.Markup("<a name = \"").Text(m_ListOfKeys[i]).Markup("\" type = \"").Markup(bList ? kListType : kTextType).Markup("\">");
    if (bList) {
      for (const CATUnicodeString& usElement : GetValueAsList(m_ListOfKeys[i]))
        writer.Markup("<v>").Text(usElement).Markup("</v>");
    } else {
      writer.Markup("<v>").Text(usValue).Markup("</v>");
    }
    writer.Markup("</a>");
  }
  writer.Markup("</class>");
}

// ---- QKTListViewObjectCollection ----------------------------------------------------------------

QKTListViewObject* QKTListViewObjectCollection::AddNewObject(const CATUnicodeString& iusClassName) {
  // The collection owns the objects through unique pointers, so a returned pointer stays valid
  // when the vector grows and must not be deleted by the caller.
  std::unique_ptr<QKTListViewObject> pObject(new QKTListViewObject());
  if (iusClassName.IsNull()) {
    // The name is one character whose code is the counter's low seven bits: 65 gives "A", and 129
    // gives the same code as 1. Such names can therefore repeat, and m_bUnnamed, not the name,
    // marks the object as unnamed.
    pObject->m_usClassName = CATUnicodeString(std::string(1, static_cast<char>(s_iUnnamedObjectCounter & 0x7f)));
    pObject->m_bUnnamed = true;
    ++s_iUnnamedObjectCounter;
  } else {
    pObject->m_usClassName = iusClassName;
  }
  m_ListOfObjects.push_back(std::move(pObject));
  return m_ListOfObjects.back().get();
}

QKTListViewObject* QKTListViewObjectCollection::GetObjectAt(int iIndex) const {
  // Indexes run from 1 to GetObjectCount(), as in the string lists, and are shifted by one for the
  // vector.
  if (iIndex < 1 || iIndex > GetObjectCount()) return nullptr;
  return m_ListOfObjects[static_cast<size_t>(iIndex - 1)].get();
}

// Looks for the whole name first, then for the part before the first "/". An object carrying that
// first part takes precedence, so for "A/B" an object "A" is returned even if "A/B" exists too.
// The exact match is returned only when no object has the first part as its name.
QKTListViewObject* QKTListViewObjectCollection::GetObject(const CATUnicodeString& iusClassName) const {
  QKTDebugUtil debug("QKTListViewObjectCollection::GetObject", 0);
  QKTListViewObject* pFound = nullptr;
  for (const auto& pObject : m_ListOfObjects)
    if (pObject->m_usClassName == iusClassName) {
      pFound = pObject.get();
      break;
    }
  CATListValCATUnicodeString parts;
  if (FAILED(QKTStringUtil::ConvertStringToList(iusClassName, "/", &parts, CATUnicodeChar('/'), CATUnicodeChar()))) {
    QKT_TRACE(CATUnicodeString("QKTListViewObjectCollection::GetObject -> QKTStringUtil::ConvertStringToList ('") +
              iusClassName + "') !");
    return nullptr;
  }
  if (parts.Size() < 1) return nullptr;
  for (const auto& pObject : m_ListOfObjects)
    if (pObject->m_usClassName == parts[1]) return pObject.get();
  return pFound;
}

void QKTListViewObjectCollection::GetAsXml(const CATUnicodeString& iusRootName, CATUnicodeString* pusXmlString) const {
  if (!pusXmlString) {
    QKTDebugUtil debug("QKTListViewObjectCollection::GetAsXml", 0);
    QKT_TRACE("QKTListViewObjectCollection::GetAsXml usXusXmlString == NULL");
    return;
  }
  // The reader looks at the "class" elements only, so a root name that no element can carry (a
  // customization "Std 2", "2024" or "A&B") is replaced by a fixed one rather than written into
  // a text that would not parse.
  const std::string root = IsPlainXmlName(iusRootName.StdString()) ? iusRootName.StdString() : kFixedRootName;
  QKTXmlWriter writer(*pusXmlString);
  writer.Markup("<").Markup(root.c_str()).Markup(">");
  // Unnamed objects are left out, since their names come from a running counter and would mean
  // nothing to a later reader.
  for (const auto& pObject : m_ListOfObjects)
    if (!pObject->m_bUnnamed) pObject->GetAsXml(pusXmlString);
  writer.Markup("</").Markup(root.c_str()).Markup(">");
}

HRESULT QKTListViewObjectCollection::FillFromXml(const CATUnicodeString& iusXmlString) {
  QKTDebugUtil debug("QKTListViewObjectCollection::FillFromXml", 0);
  // The declaration must come first in an XML document, so the text passed in must not bring its
  // own. GetAsXml writes none.
  CATUnicodeString usText = CATUnicodeString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + iusXmlString;
  CATIDOMDocument_var spIDOMDocument;
  QKT_CHECK_HR(QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spIDOMDocument, 0), "QKTXmlUtil::GetDomDocument");
  QKT_CHECK_VAR(spIDOMDocument);
  CATIDOMNodeList_var spIDOMNodeList;
  // The search goes by tag name through the whole document, so the root element's name plays no
  // part in reading.
  QKT_CHECK_HR(spIDOMDocument->GetElementsByTagName("class", spIDOMNodeList), "spIDOMDocument->GetElementsByTagName");
  QKT_CHECK_VAR(spIDOMNodeList);
  unsigned int classCount = 0;
  QKT_CHECK_HR(spIDOMNodeList->GetLength(classCount), "spIDOMNodeList->GetLength");
  for (unsigned int c = 0; c < classCount; ++c) {
    CATIDOMNode_var spNode;
    QKT_CHECK_HR(spIDOMNodeList->Item(c, spNode), "spIDOMNodeList->Item");
    CATIDOMElement_var spIDOMElement(spNode);
    QKT_CHECK_VAR(spIDOMElement);
    CATUnicodeString usName;
    QKT_CHECK_HR(spIDOMElement->GetAttribute("name", usName), "spIDOMElement->GetAttribute");
    // Every "class" element adds an object, even when the collection already has one of that name.
    // Nothing is cleared or merged beforehand.
    QKTListViewObject* pListViewObject = AddNewObject(usName);
    QKT_ASSERT(pListViewObject);
    std::vector<CATIDOMElement_var> attributes;
    QKT_CHECK_HR(ElementChildren(CATIDOMNode_var(spIDOMElement), &attributes, "spIDOMElement->GetChildNodes"),
                 "spIDOMElement->GetChildNodes");
    for (const CATIDOMElement_var& spIDOMElementAttr : attributes) {
      QKT_CHECK_VAR(spIDOMElementAttr);
      CATUnicodeString usKey;
      QKT_CHECK_HR(spIDOMElementAttr->GetAttribute("name", usKey), "spIDOMElementAttr->GetAttribute");
      std::vector<CATIDOMElement_var> values;
      QKT_CHECK_HR(ElementChildren(CATIDOMNode_var(spIDOMElementAttr), &values, "spIDOMElementAttr->GetChildNodes"),
                   "spIDOMElementAttr->GetChildNodes");
      for (const CATIDOMElement_var& spIDOMElementVal : values) {
        QKT_CHECK_VAR(spIDOMElementVal);
        CATUnicodeString usData;
        QKT_CHECK_HR(QKTXmlUtil::GetCharData(CATIDOMNode_var(spIDOMElementVal), &usData), "GetCharData");
        // A single "v" is stored as plain text, so a list "{a}" comes back as "a", which
        // GetValueAsList still reads as one element. Several are collected one by one: "a" and "b"
        // give "{a}", then "{a}{b}". An entry without any "v" stores nothing, not even its key.
        if (values.size() == 1)
          pListViewObject->SetValue(usKey, usData);
        else
          pListViewObject->AppendValueToList(usKey, usData);
      }
    }
  }
  QKT_RETURN_OK;
}
