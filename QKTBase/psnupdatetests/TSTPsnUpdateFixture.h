// Fixture of the update entry and collection tests: a temporary exchange map with the PDM
// classes of the CATIA document types in the session information, stand-in documents opened in
// the host session, and the table of the product extension doubles emptied for each test.
#ifndef TSTPsnUpdateFixture_h
#define TSTPsnUpdateFixture_h

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "FileTestSupport.h"
#include "QKTDocUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessTest.h"
#include "QKTXmlUtil.h"
#include "TSTPsnUpdateDoubles.h"
#include "TSTTexts.h"

class TSTPsnUpdateTest : public QKTProcessTest {
 protected:
  void SetUp() override {
    TSTPsnWorld::Reset();
    StoreSessionClasses();
  }
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    TSTPsnWorld::Reset();
  }

  // Session information with the PDM classes of the CATIA document types.
  void StoreSessionClasses() {
    CATUnicodeString usXml(
        "<response><function name=\"getQktSessionInformation\"><o>"
        "<a name=\"CATPartType\">PartDoc</a><a name=\"CATProductType\">ProductDoc</a>"
        "<a name=\"CATDrawingType\">DrawingDoc</a><a name=\"CATCgrType\">CgrDoc</a>"
        "<a name=\"UseBomPartStructure\">false</a>"
        "</o></function></response>");
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, &spDoc, 0)));
    m_Docs.push_back(spDoc);
    CATIDOMElement_var spObject;
    ASSERT_TRUE(SUCCEEDED(QKTXmlUtil::GetSingleObjectXmlNode(spDoc, &spObject)));
    const HRESULT hr = QKTPdmSessionUtil::SetPdmSessionInfoNode(spObject);
    ASSERT_EQ(S_OK, hr) << AttachedMessage(hr);
  }

  void Write(const std::string& iName, const std::string& iText) {
    ASSERT_TRUE(WriteTextFile(m_xmap.File(iName), iText));
  }
  CATDocument* Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument(m_xmap.File(iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  static CATIProduct_var Root(CATDocument* pDoc) {
    CATIProduct_var spRoot;
    EXPECT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
    return spRoot;
  }
  static CATIProduct_var Child(const CATIProduct_var& spParent, const char* iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> children(spParent->GetChildren());
    for (int i = 1; i <= children->Size(); ++i) {
      CATIProduct_var spChild((*children)[i]);
      CATUnicodeString usName;
      if (SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName == iName) return spChild;
    }
    ADD_FAILURE() << "no child " << iName;
    return CATIProduct_var();
  }
  // A CATIA-file PDM node for the part number, editable or not.
  static QKTIPdmNode_var GiveFile(const std::string& iPartNumber, const char* iEditAllowed,
                                  const std::string& iFileName = "") {
    std::map<std::string, std::string> info;
    if (iEditAllowed) info["QktIsEditAllowed"] = iEditAllowed;
    if (!iFileName.empty()) info["CatiaFileName"] = iFileName;
    QKTIPdmNode_var spNode = TSTPsnFileNode::Create("File of " + iPartNumber, info);
    TSTPsnWorld::Part(iPartNumber).m_spFile = spNode;
    return spNode;
  }
  qkt_file_test::ExchangeMap m_xmap;
  std::vector<CATIDOMDocument_var> m_Docs;
};

#endif
