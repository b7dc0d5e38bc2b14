// Fixture of the product extension tests: a schema (part classes, CATIA node behaviours for
// part numbers that begin with "SKIP" and "IGN"), the PDM graph doubles of the application
// frame, and a small assembly of stand-in product files opened in the session:
//
//   Asm.CATProduct  ASM
//     Bolt.1    -> Bolt.CATPart   BOLT
//     Bolt.2    -> Bolt.CATPart   BOLT
//     Skip.1    -> Skip.CATProduct  SKIP-1  (SkipNode)   Nut.1 -> Nut.CATPart NUT
//     Ign.1     -> Ign.CATProduct   IGN-1   (IgnoreNode) Nut.1 -> Nut.CATPart NUT
//     Sub.1     -> Sub.CATProduct   SUB                  Nut.1, Nut.2 -> Nut.CATPart NUT
//     Comp.1    an embedded component COMP
//     Gone.1    -> Gone.CATPart (missing: a broken link)
#ifndef TSTProductFixture_h
#define TSTProductFixture_h

#include <map>
#include <memory>
#include <string>

#include "TSTPdmSession.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "PdmGraphTestSupport.h"
#include "QKTILinkToQkt.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"

namespace producttest {

inline std::string SchemaWithBehaviors(const char* iBehaviors) {
  std::string text = graphtest::BaseSchema();
  const std::string anchor = "<form name=\"Login\"/>";
  text.replace(text.find(anchor), anchor.size(), std::string(iBehaviors) + anchor);
  return text;
}

inline const char* DefaultBehaviors() {
  return "<catiaNodeBehaviorDefinitions>"
         "<catiaNodeBehavior catiaNodeType='CATProduct' partNumberPrefix='SKIP' behavior='SkipNode'/>"
         "<catiaNodeBehavior catiaNodeType='CATProduct' partNumberPrefix='IGN' behavior='IgnoreNode'/>"
         "</catiaNodeBehaviorDefinitions>";
}

class ProductTest : public schematest::SchemaFileTest {
 protected:
  // The behaviours the schema defines; a test fixture may override it before SetUp.
  virtual std::string Behaviors() const { return DefaultBehaviors(); }

  void SetUp() override {
    schematest::SchemaFileTest::SetUp();
    UseSchemaText(SchemaWithBehaviors(Behaviors().c_str()));
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Graph");
    QKTSchema* pSchema = NULL;
    const HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    m_spCont = TSTGraphCont::Create();
    TSTGlobalOnFrame::s_spPdmNodeCont = m_spCont;
    Write("Asm.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
          "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
          "<Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
          "<Instance name=\"Skip.1\" partNumber=\"SKIP-1\" file=\"Skip.CATProduct\"/>"
          "<Instance name=\"Ign.1\" partNumber=\"IGN-1\" file=\"Ign.CATProduct\"/>"
          "<Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
          "<Instance name=\"Comp.1\" partNumber=\"COMP\"><Product partNumber=\"COMP\"/></Instance>"
          "<Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>"
          "</Product></Document>");
    Write("Skip.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"SKIP-1\">"
          "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>");
    Write("Ign.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"IGN-1\">"
          "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>");
    Write("Sub.CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
          "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
          "<Instance name=\"Nut.2\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>");
    Write("Bolt.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>");
    Write("Nut.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>");
    m_Root = Open("Asm.CATProduct");
    ASSERT_TRUE(!!m_Root);
  }

  void TearDown() override {
    m_Root = NULL_var;
    (void)Delete_Session("test");  // always succeeds
    TSTGlobalOnFrame::s_spPdmNodeCont = NULL_var;
    TSTGraphClear();
    schematest::SchemaFileTest::TearDown();
  }

  void Write(const std::string& iName, const std::string& iXml) {
    ASSERT_TRUE(WriteTextFile(m_ExMap + "/" + iName, iXml));
  }
  CATIProduct_var Open(const std::string& iName) {
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument((m_ExMap + "/" + iName).c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    if (!pDoc) return CATIProduct_var();
    CATIDocRoots_var spRoots(pDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
    return pRoots && pRoots->Size() ? CATIProduct_var((*pRoots)[1]) : CATIProduct_var();
  }
  // The child of a product (its reference's instances) with that instance name.
  static CATIProduct_var Child(const CATIProduct_var& iParent, const std::string& iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> pChildren(iParent->GetChildren());
    for (int i = 1; pChildren && i <= pChildren->Size(); ++i) {
      CATIProduct_var spChild((*pChildren)[i]);
      CATUnicodeString usName;
      if (!!spChild && SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName.StdString() == iName) return spChild;
    }
    return CATIProduct_var();
  }
  CATIProduct_var Path(const std::string& iFirst, const std::string& iSecond = "") {
    CATIProduct_var spProduct = Child(m_Root, iFirst);
    return iSecond.empty() || !spProduct ? spProduct : Child(spProduct, iSecond);
  }
  static std::string Name(const CATBaseUnknown_var& iProduct) {
    CATIProduct_var spProduct(iProduct);
    if (!spProduct) return "<none>";
    CATUnicodeString usName;
    if (FAILED(spProduct->GetPrdInstanceName(usName))) return spProduct->GetPartNumber().StdString();
    return usName.StdString();
  }
  static std::string Names(const CATListValCATBaseUnknown_var& iList) {
    std::string text;
    for (int i = 1; i <= iList.Size(); ++i) text += (i > 1 ? " " : "") + Name(iList[i]);
    return text;
  }
  // Stores the string attributes as the session information of a login.
  void Session(const graphtest::Attrs& iAttrs) {
    CATIDOMDocument_var spDoc;
    ASSERT_TRUE(TSTSetPdmSessionAttributes(iAttrs, &spDoc));
    m_Docs.push_back(spDoc);
  }
  // A session with the file classes of the stand-in files, in BOM mode or not.
  void FileSession(bool iBom) {
    Session({{"UseBomPartStructure", iBom ? "true" : "false"},
             {"BomPartStructRelType", "PartStruct"},
             {"CatiaDocStructRelType", "DocStruct"},
             {"CATProductType", "Assembly"},
             {"CATPartType", "Model"},
             {"CATDrawingType", "Drawing"},
             {"CATCgrType", "CgrDoc"},
             {"DVZArchiveType", "Archive"}});
  }
  // A PDM part of the class with that CATIA part number, known to the session index and the graph.
  CATBaseUnknown_var KnownPart(const std::string& iKey, const std::string& iClass, const std::string& iPartNumber) {
    CATBaseUnknown_var spPart = TSTGraphObj::Create(iKey, iClass, {{"CatiaPartNumber", iPartNumber}});
    Register(spPart);
    const HRESULT hr = g_QKTLoadManager.AddPartPdmItem(QKTIPdmNode_var(spPart));
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return spPart;
  }
  // A CATIA file object of the product, known to the session index and the graph.
  CATBaseUnknown_var KnownFile(const std::string& iKey, const std::string& iClass, const CATIProduct_var& iProduct,
                               const std::string& iFileName, std::map<std::string, std::string> iInfo = {}) {
    const std::string base = iFileName.substr(0, iFileName.rfind('.'));
    iInfo["CatiaFileName"] = iFileName;
    iInfo["QktPdmFileObjInfo"] = base + "/" + iClass;
    iInfo["CatiaPartNumber"] = iProduct->GetPartNumber().StdString();
    CATBaseUnknown_var spFile = TSTGraphObj::Create(iKey, iClass, iInfo);
    Register(spFile);
    CATIProduct_var spProduct = iProduct;
    const HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(spFile), &spProduct, "", QKTIPdmNode_var());
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return spFile;
  }
  // A structure relation that places the instance, from the parent part to the child part.
  CATBaseUnknown_var KnownRelation(const std::string& iKey, const CATBaseUnknown_var& iParent,
                                   const CATBaseUnknown_var& iChild, const CATIProduct_var& iInstance,
                                   std::map<std::string, std::string> iInfo = {}) {
    CATUnicodeString usName;
    (void)iInstance->GetPrdInstanceName(usName);  // an instance always has a name
    if (!iInfo.count("CatiaInstanceName")) iInfo["CatiaInstanceName"] = usName.StdString();
    CATBaseUnknown_var spRel = TSTGraphRel::Create(iKey, "PartStruct", iInfo);
    Link(iParent, spRel, iChild);
    Register(spRel);
    const HRESULT hr = g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(spRel), iInstance);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return spRel;
  }
  // Makes the node findable by key in the PDM graph.
  void Register(const CATBaseUnknown_var& iNode) { TSTGraphContOf(m_spCont)->m_Nodes[TSTGraph(iNode).key] = iNode; }

  TSTFrameScope m_Frame;
  CATBaseUnknown_var m_spCont;
  std::vector<CATIDOMDocument_var> m_Docs;
  CATIProduct_var m_Root;
};

}  // namespace producttest

#endif
