// A compact copy of one XML element (see QKTXmlTree.h).
#include "QKTXmlTree.h"

#include <mutex>
#include <unordered_set>

#include "CATDOMDirectAccess.h"
#include "CATIDOMCDATASection.h"
#include "CATIDOMNode.h"
#include "CATIDOMText.h"
#include "CATIXMLDOMDocumentBuilder.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"

QKTXmlTreeOwner::~QKTXmlTreeOwner() = default;

const std::string* QKTInternName(const std::string& iName) {
  // Never emptied: trees all over the process point into it. The names are those of the
  // server's schema and of the response format, a small set.
  static std::mutex s_Lock;
  static std::unordered_set<std::string>* s_pNames = new std::unordered_set<std::string>();
  std::lock_guard<std::mutex> lock(s_Lock);
  return &*s_pNames->insert(iName).first;
}

namespace {

// Builds the tree from the DOM reader's calls. The few names of a response are interned once
// per read through a small cache of its own.
class QKTXmlTreeDomReader : public CATDOMSubtreeReader {
 public:
  bool StartElement(const std::string& iName, size_t iAttributes, size_t iChildren) override {
    const std::string* pTag = Intern(iName);
    // Objects and relations written inside the element, outside its attributes, are nodes of
    // their own: copying them into every enclosing node would grow with the depth of the
    // response.
    if (!m_Open.empty() && m_InAttribute == 0 && (pTag == m_pObjectTag || pTag == m_pRelationTag)) return false;
    if (pTag == m_pAttributeTag) ++m_InAttribute;
    std::unique_ptr<QKTXmlTree> pElement(new QKTXmlTree());
    pElement->pTag = pTag;
    pElement->Attrs.reserve(iAttributes);
    pElement->Children.reserve(iChildren);
    QKTXmlTree* pRaw = pElement.get();
    if (m_Open.empty()) {
      m_pRoot = std::move(pElement);
    } else {
      QKTXmlTree::Child child;
      child.kind = QKTXmlTree::Child::kElement;
      child.pElement = std::move(pElement);
      m_Open.back()->Children.push_back(std::move(child));
    }
    m_Open.push_back(pRaw);
    return true;
  }
  void Attribute(const std::string& iName, const std::string& iValue) override {
    m_Open.back()->Attrs.push_back(QKTXmlTree::Attr{Intern(iName), iValue});
  }
  void Text(const std::string& iData, bool ibCData) override {
    QKTXmlTree::Child child;
    child.kind = ibCData ? QKTXmlTree::Child::kCData : QKTXmlTree::Child::kText;
    child.Text = iData;
    m_Open.back()->Children.push_back(std::move(child));
  }
  void EndElement() override {
    if (m_Open.back()->pTag == m_pAttributeTag) --m_InAttribute;
    m_Open.pop_back();
  }
  std::unique_ptr<QKTXmlTree> m_pRoot;

 private:
  const std::string* Intern(const std::string& iName) {
    for (const std::string* pKnown : m_Known)
      if (*pKnown == iName) return pKnown;
    const std::string* pName = QKTInternName(iName);
    if (m_Known.size() < 32) m_Known.push_back(pName);
    return pName;
  }
  std::vector<QKTXmlTree*> m_Open;
  std::vector<const std::string*> m_Known;
  const std::string* m_pAttributeTag = QKTInternName("a");
  const std::string* m_pObjectTag = QKTInternName("o");
  const std::string* m_pRelationTag = QKTInternName("r");
  int m_InAttribute = 0;  // open "a" elements
};

const QKTXmlTree* QKTXmlTreeOfEmbeddedNode(const CATBaseUnknown_var& ispNode) {
  QKTINodeAttributes_var spAttributes(ispNode);
  if (!spAttributes) return nullptr;
  const QKTXmlTreeOwner* pOwner = dynamic_cast<const QKTXmlTreeOwner*>(static_cast<QKTINodeAttributes*>(spAttributes));
  return pOwner ? pOwner->GetXmlTree() : nullptr;
}

}  // namespace

HRESULT QKTXmlTree::Read(const CATIDOMElement_var& ispElement, std::unique_ptr<QKTXmlTree>* pTree) {
  QKT_ASSERT(pTree != NULL);
  QKT_CHECK_VAR(ispElement);
  QKTXmlTreeDomReader reader;
  QKT_CHECK_HR(::CATDOMReadSubtree(ispElement, reader), "::CATDOMReadSubtree");
  QKT_CHECK_VAR(reader.m_pRoot.get());
  *pTree = std::move(reader.m_pRoot);
  QKT_RETURN_OK;
}

const std::string* QKTXmlTree::FindAttr(const std::string* ipName) const {
  for (const Attr& attr : Attrs)
    if (attr.pName == ipName) return &attr.Value;
  return nullptr;
}

void QKTXmlTree::SetAttr(const std::string* ipName, const std::string& iValue) {
  for (Attr& attr : Attrs)
    if (attr.pName == ipName) {
      attr.Value = iValue;
      return;
    }
  Attrs.push_back(Attr{ipName, iValue});
}

bool QKTXmlTree::GetCharData(std::string* pData) const {
  for (const Child& child : Children)
    if (child.kind == Child::kText || child.kind == Child::kCData) {
      *pData = child.Text;
      return true;
    }
  pData->clear();
  return false;
}

void QKTXmlTree::SetCharData(const std::string& iData) {
  for (Child& child : Children)
    if (child.kind == Child::kText || child.kind == Child::kCData) {
      child.Text = iData;
      return;
    }
  Child child;
  child.kind = Child::kText;
  child.Text = iData;
  Children.push_back(std::move(child));
}

bool QKTXmlTree::Matches(const Child& iChild, const std::string* ipTag, const std::string* ipAttrName,
                         const std::string& iAttrValue) {
  if (iChild.kind != Child::kElement || iChild.pElement->pTag != ipTag) return false;
  if (!ipAttrName) return true;
  const std::string* pValue = iChild.pElement->FindAttr(ipAttrName);
  return pValue && (iAttrValue.empty() || *pValue == iAttrValue);
}

std::vector<QKTXmlTree*> QKTXmlTree::ChildElements(const std::string* ipTag, const std::string* ipAttrName,
                                                   const std::string& iAttrValue) const {
  std::vector<QKTXmlTree*> found;
  for (const Child& child : Children)
    if (Matches(child, ipTag, ipAttrName, iAttrValue)) found.push_back(child.pElement.get());
  return found;
}

void QKTXmlTree::RemoveChildElements(const std::string* ipTag) {
  std::vector<Child> kept;
  kept.reserve(Children.size());
  for (Child& child : Children)
    if (!Matches(child, ipTag, nullptr, std::string())) kept.push_back(std::move(child));
  Children.swap(kept);
}

QKTXmlTree* QKTXmlTree::AppendTextElement(const std::string* ipTag, const std::string* ipAttrName,
                                          const std::string& iAttrValue, const std::string& iText) {
  Child child;
  child.kind = Child::kElement;
  child.pElement.reset(new QKTXmlTree());
  QKTXmlTree* pElement = child.pElement.get();
  pElement->pTag = ipTag;
  if (ipAttrName) pElement->Attrs.push_back(Attr{ipAttrName, iAttrValue});
  if (!iText.empty()) {
    Child text;
    text.kind = Child::kText;
    text.Text = iText;
    pElement->Children.push_back(std::move(text));
  }
  Children.push_back(std::move(child));
  return pElement;
}

void QKTXmlTree::Descendants(const std::string* ipTag, std::vector<const QKTXmlTree*>* pFound) const {
  for (const Child& child : Children) {
    if (child.kind != Child::kElement) continue;
    if (child.pElement->pTag == ipTag) pFound->push_back(child.pElement.get());
    child.pElement->Descendants(ipTag, pFound);
  }
}

HRESULT QKTXmlTree::Build(const CATIDOMDocument_var& ispDocument, CATIDOMElement_var* pspElement) const {
  QKT_ASSERT(pspElement != NULL);
  QKT_CHECK_VAR(ispDocument);
  QKT_CHECK_VAR(pTag);
  CATIDOMElement_var spElement;
  QKT_CHECK_HR(ispDocument->CreateElement(CATUnicodeString(*pTag), spElement), "CreateElement");
  QKT_CHECK_VAR(spElement);
  for (const Attr& attr : Attrs)
    QKT_CHECK_HR(spElement->SetAttribute(CATUnicodeString(*attr.pName), CATUnicodeString(attr.Value)), "SetAttribute");
  for (const Child& child : Children) {
    CATIDOMNode_var spChild;
    switch (child.kind) {
      case Child::kText: {
        CATIDOMText_var spText;
        QKT_CHECK_HR(ispDocument->CreateTextNode(CATUnicodeString(child.Text), spText), "CreateTextNode");
        spChild = spText;
        break;
      }
      case Child::kCData: {
        CATIDOMCDATASection_var spSection;
        QKT_CHECK_HR(ispDocument->CreateCDATASection(CATUnicodeString(child.Text), spSection), "CreateCDATASection");
        spChild = spSection;
        break;
      }
      case Child::kElement: {
        CATIDOMElement_var spChildElement;
        QKT_CHECK_HR(child.pElement->Build(ispDocument, &spChildElement), "Build");
        spChild = spChildElement;
        break;
      }
      case Child::kEmbedded: {
        const QKTXmlTree* pEmbedded = QKTXmlTreeOfEmbeddedNode(child.spEmbedded);
        QKT_CHECK_VAR(pEmbedded);
        CATIDOMElement_var spChildElement;
        QKT_CHECK_HR(pEmbedded->Build(ispDocument, &spChildElement), "Build");
        spChild = spChildElement;
        break;
      }
    }
    QKT_CHECK_VAR(spChild);
    QKT_CHECK_HR(spElement->AppendChild(spChild), "AppendChild");
  }
  *pspElement = spElement;
  QKT_RETURN_OK;
}

HRESULT QKTXmlTree::Build(CATIDOMElement_var* pspElement) const {
  CATIXMLDOMDocumentBuilder_var spBuilder;
  QKT_CHECK_HR(::CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C5_DOM, spBuilder), "::CreateCATIXMLDOMDocumentBuilder");
  QKT_CHECK_VAR(spBuilder);
  CATIDOMDocument_var spDocument;
  QKT_CHECK_HR(spBuilder->CreateDocument(spDocument), "CreateDocument");
  QKT_CHECK_HR(Build(spDocument, pspElement), "Build");
  QKT_RETURN_OK;
}

HRESULT QKTXmlTree::Write(CATUnicodeString* pusXml) const {
  QKT_ASSERT(pusXml != NULL);
  CATIXMLDOMDocumentBuilder_var spBuilder;
  QKT_CHECK_HR(::CreateCATIXMLDOMDocumentBuilder(CLSID_XML4C5_DOM, spBuilder), "::CreateCATIXMLDOMDocumentBuilder");
  QKT_CHECK_VAR(spBuilder);
  CATIDOMDocument_var spDocument;
  QKT_CHECK_HR(spBuilder->CreateDocument(spDocument), "CreateDocument");
  CATIDOMElement_var spElement;
  QKT_CHECK_HR(Build(spDocument, &spElement), "Build");
  CATIDOMNode_var spNode(spElement);
  CATListOfCATUnicodeString OptionNames, OptionValues;
  QKT_CHECK_HR(spBuilder->Write(spNode, *pusXml, OptionNames, OptionValues), "spBuilder->Write");
  QKT_RETURN_OK;
}
