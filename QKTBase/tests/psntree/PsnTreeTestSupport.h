// Fixture of the product-structure tests: stand-in product files in a temporary exchange map,
// the doubles of the add-in's product views reset, products found by name, failure matchers
// for the internal errors by their texts, and a trace capture.
#ifndef PsnTreeTestSupport_h
#define PsnTreeTestSupport_h

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATSession.h"
#include "QktInfoTestSupport.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTProcessTest.h"
#include "TSTPsnDoubles.h"

// Stand-in files live in the exchange map of the "QktInfo" fixture, whose real PDM nodes the
// tests link to products through the doubles.
class PsnTreeTest : public QktInfoTest {
 protected:
  explicit PsnTreeTest(const std::string& iExtraSchemaSettings = "") : QktInfoTest(iExtraSchemaSettings) {
    // The PDM nodes' library may bring views of products of its own: it is loaded first, so
    // that the doubles registered after it are the ones asked.
    CATBaseUnknown* pNode = nullptr;
    if (SUCCEEDED(CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode))) &&
        pNode)
      pNode->Release();
    TSTPsnWorld::Reset();
  }
  ~PsnTreeTest() override {
    TSTPsnWorld::Reset();
    (void)Delete_Session("test");  // always succeeds
  }

  std::string File(const std::string& iName) const { return m_Folder.Path() + "/xmap/" + iName; }
  void Write(const std::string& iName, const std::string& iText) { ASSERT_TRUE(WriteTextFile(File(iName), iText)); }
  CATDocument* Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    HRESULT hr = CATDocumentServices::OpenDocument(File(iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  // The document of that file in the session, null when it is not loaded.
  CATDocument* Loaded(const std::string& iName) {
    CATSession* pSession = GetPtrSession();
    return pSession ? pSession->FindByStorageName(File(iName).c_str()) : nullptr;
  }
  static CATIProduct_var Root(CATDocument* pDoc);
  // The instance of that name anywhere below the product (host children, all levels).
  static CATIProduct_var Find(const CATIProduct_var& spTop, const std::string& iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> all(spTop->GetAllChildren());
    for (int i = 1; i <= all->Size(); ++i) {
      CATIProduct_var spChild((*all)[i]);
      CATUnicodeString usName;
      if (!!spChild && SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName.StdString() == iName) return spChild;
    }
    ADD_FAILURE() << "no instance " << iName;
    return CATIProduct_var();
  }
  std::string Trace() const { return m_Trace.str(); }

  // A PDM object whose "QktInfo" entries carry an XML attribute "direction" where one is given.
  QKTIPdmNode_var ObjWithDirections(const TSTInfoEntries& iEntries, const std::map<std::string, std::string>& iDirections) {
    std::string xml = "<o><a name=\"Key\">D" + std::to_string(m_Docs.size()) +
                      "</a><a name=\"Class\">Part</a><a name=\"QktInfo\" type=\"GenericNameValueList\">";
    for (const auto& entry : iEntries) {
      auto it = iDirections.find(entry.first);
      xml += "<v name=\"" + Escaped(entry.first) + "\"" +
             (it == iDirections.end() ? std::string() : " direction=\"" + Escaped(it->second) + "\"") + ">" +
             Escaped(entry.second) + "</v>";
    }
    xml += "</a></o>";
    CATBaseUnknown* pNode = nullptr;
    EXPECT_EQ(S_OK, CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode)));
    CATBaseUnknown_var spNode(pNode);
    if (pNode) pNode->Release();
    QKTINodeAttributes_var spAttrs(spNode);
    if (!spAttrs) {
      ADD_FAILURE() << "no node attributes";
      return QKTIPdmNode_var();
    }
    EXPECT_EQ(S_OK, spAttrs->SetKey(CATUnicodeString("D") + CATUnicodeString(std::to_string(m_Docs.size()))));
    CATUnicodeString usXml(xml);
    CATIDOMDocument_var spDoc;
    EXPECT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    CATIDOMElement_var spRoot;
    EXPECT_TRUE(SUCCEEDED(spDoc->GetDocumentElement(spRoot)));
    EXPECT_EQ(S_OK, spAttrs->SetXmlElement(spRoot));
    m_Docs.push_back(spDoc);
    return QKTIPdmNode_var(spNode);
  }
};

inline CATIProduct_var PsnTreeTest::Root(CATDocument* pDoc) {
  CATIProduct_var spRoot;
  if (pDoc) {
    EXPECT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
  }
  return spRoot;
}

#endif
