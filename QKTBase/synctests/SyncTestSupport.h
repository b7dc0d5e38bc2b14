// The fixture of the synchronization records' tests: a schema (key attribute "id", class
// attribute "type", part classes), a PDM session in BOM or non-BOM mode, a PDM graph on the
// frame, stand-in documents whose products answer from TSTSyncProducts, and small helpers to
// parse what the records write.
#ifndef SyncTestSupport_h
#define SyncTestSupport_h

#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATSession.h"
#include "PdmGraphTestSupport.h"
#include "QKTDocUtil.h"
#include "QKTIPdmNode.h"
#include "QKTXmlUtil.h"
#include "TSTSyncProducts.h"

namespace synctest {

// The text with the markup characters as entities, for the attributes of stand-in documents.
inline std::string Escaped(const std::string& iText) {
  std::string out;
  for (char c : iText) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

class SyncTest : public graphtest::GraphTest {
 protected:
  void SetUp() override {
    graphtest::GraphTest::SetUp();
    TSTSyncProducts::Clear();
    NonBomSession();
  }
  void TearDown() override {
    TSTSyncProducts::Clear();
    m_Parsed.clear();
    // The session's documents leave it, and with them the editors made for them.
    (void)Delete_Session("test");  // always succeeds
    graphtest::GraphTest::TearDown();
  }
  void BomSession(const graphtest::Attrs& iMore = {}) {
    graphtest::Attrs a = {{"UseBomPartStructure", "true"},   {"CATProductType", "Assembly"},
                          {"CATPartType", "Model"},           {"CATDrawingType", "Drawing"},
                          {"DVZArchiveType", "Archive"},
                          {"CatiaDocStructRelType", "DocStruct"}, {"DefaultPdmPartClass", "Part"}};
    a.insert(a.end(), iMore.begin(), iMore.end());
    Session(a);
  }
  void NonBomSession(const graphtest::Attrs& iMore = {}) {
    graphtest::Attrs a = {{"UseBomPartStructure", "false"}, {"CATProductType", "Assembly"},
                          {"CATPartType", "Model"},          {"CATDrawingType", "Drawing"},
                          {"DVZArchiveType", "Archive"},     {"CatiaDocStructRelType", "DocStruct"}};
    a.insert(a.end(), iMore.begin(), iMore.end());
    Session(a);
  }
  // A PDM object or relation of the graph, findable by its key.
  CATBaseUnknown_var Obj(const std::string& iKey, const std::string& iClass,
                         const std::map<std::string, std::string>& iInfo = {}) {
    CATBaseUnknown_var sp = TSTGraphObj::Create(iKey, iClass, iInfo);
    Register(sp);
    return sp;
  }
  CATBaseUnknown_var Rel(const std::string& iKey, const std::string& iClass, const CATBaseUnknown_var& iLeft,
                         const CATBaseUnknown_var& iRight) {
    CATBaseUnknown_var sp = TSTGraphRel::Create(iKey, iClass);
    Link(iLeft, sp, iRight);
    Register(sp);
    return sp;
  }
  // Opens a stand-in document written from the text into the exchange map.
  CATDocument* Open(const std::string& iName, const std::string& iText) {
    const std::string path = m_ExMap + "/" + iName;
    EXPECT_TRUE(WriteTextFile(path, iText));
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument(path.c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  static CATIProduct_var Root(CATDocument* pDoc) {
    CATIProduct_var spRoot;
    if (pDoc) {
      EXPECT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
    }
    return spRoot;
  }
  // A part document with that part number; its root product.
  CATIProduct_var PartProduct(const std::string& iPartNumber, const std::string& iFile,
                              const std::string& iAttributes = "") {
    return Root(Open(iFile, "<Document type=\"CATPart\"><Product partNumber=\"" + Escaped(iPartNumber) + "\"" + iAttributes +
                                "/></Document>"));
  }
  static CATIProduct_var Child(const CATIProduct_var& spProduct, int iPos) {
    CATListValCATBaseUnknown_var* pChildren = spProduct->GetChildren();
    CATIProduct_var spChild;
    if (pChildren && iPos <= pChildren->Size()) spChild = (*pChildren)[iPos];
    delete pChildren;
    return spChild;
  }
  // Parses the text; the document stays alive with the fixture.
  CATIDOMDocument_var Parse(const std::string& iText) {
    CATUnicodeString usText(iText.c_str());
    CATIDOMDocument_var spDoc;
    const HRESULT hr = QKTXmlUtil::GetDomDocumentFromXmlString(&usText, &spDoc, 0);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr) << " in " << iText;
    m_Parsed.push_back(spDoc);
    return spDoc;
  }
  CATIDOMElement_var Element(const std::string& iText) {
    CATIDOMDocument_var spDoc = Parse(iText);
    CATIDOMElement_var spRoot;
    if (!!spDoc) spDoc->GetDocumentElement(spRoot);
    return spRoot;
  }
  // The only element of that tag in the text, and its attribute or text.
  CATIDOMElement_var Find(const std::string& iText, const std::string& iTag) {
    CATIDOMElement_var spFound;
    CATIDOMDocument_var spDoc = Parse(iText);
    if (!!spDoc) {
      EXPECT_EQ(QKTXmlUtil::GetSingleChildElement(spDoc, iTag.c_str(), &spFound, 0), S_OK) << iTag;
    }
    return spFound;
  }
  static std::string Attr(const CATIDOMElement_var& spElement, const std::string& iName) {
    CATUnicodeString usValue;
    if (!!spElement) spElement->GetAttribute(iName.c_str(), usValue);
    return usValue.StdString();
  }
  static std::string Text(const CATIDOMElement_var& spElement) {
    CATUnicodeString usValue;
    if (!!spElement) (void)QKTXmlUtil::GetCharData(spElement, &usValue);  // none gives ""
    return usValue.StdString();
  }
  // The text of the element "a" whose name is iName, among the direct children of iParent.
  static std::string Entry(const CATIDOMElement_var& spParent, const std::string& iName) {
    CATListValCATBaseUnknown_var Entries;
    if (!spParent || FAILED(QKTXmlUtil::GetElements(spParent, "a", "name", iName.c_str(), &Entries)) ||
        Entries.Size() != 1)
      return "<missing " + iName + ">";
    return Text(CATIDOMElement_var(Entries[1]));
  }

  std::vector<CATIDOMDocument_var> m_Parsed;
};

}  // namespace synctest

#endif
