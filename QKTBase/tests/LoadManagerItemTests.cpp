// The session index with PDM nodes of a session's schema and CATIA products: registering part,
// file and relation items, superseding and removing object nodes, and the flags of products.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "QKTDiagTestSupport.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTLoadManager.h"
#include "PdmGraphTestSupport.h"
#include "TSTInterfaceStubs.h"
#include "TSTLoadManagerDoubles.h"

// The link of a CATIA product to the PDM, as the product extensions give it: the part number
// of the product's reference; the part numbers handed to it are recorded per product.
class TSTLmLinkToQkt : public TSTStubLinkToQkt {
  CATDeclareClass
 public:
  static std::map<std::string, std::string> s_SetForLink;  // product's own part number -> given
  HRESULT SetCatiaPartNumberForLink(const CATUnicodeString& iusPartNumber) override {
    s_SetForLink[Product()->GetPartNumber().StdString()] = iusPartNumber.StdString();
    return S_OK;
  }
  HRESULT GetCatiaPartNumberForLink(CATUnicodeString* pusPartNumber, const unsigned char&) override {
    CATIProduct_var spRef = Product()->GetReferenceProduct();
    *pusPartNumber = (!!spRef ? spRef : Product())->GetPartNumber();
    return S_OK;
  }

 private:
  CATIProduct_var Product() { return CATIProduct_var(GetImpl()); }
};
std::map<std::string, std::string> TSTLmLinkToQkt::s_SetForLink;
CATImplementClass(TSTLmLinkToQkt, DataExtension, CATBaseUnknown, Product)
CATImplementTIE(QKTILinkToQkt, TSTLmLinkToQkt)

namespace {

typedef QKTLoadManagerTestAccess A;
using graphtest::GraphTest;

const char* const kAsm =
    "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
    " <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"Sub.CATProduct\"/>"
    "</Product></Document>";
const char* const kSub =
    "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
    " <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/></Product></Document>";
const char* const kBolt = "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>";

std::optional<std::string> Text(const char* iText = nullptr) {
  return iText ? std::optional<std::string>(iText) : std::nullopt;
}

class LoadManagerItemTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    BomSession();
    TSTLmLinkToQkt::s_SetForLink.clear();
    ASSERT_TRUE(WriteTextFile(m_Dir.File("Asm.CATProduct"), kAsm));
    ASSERT_TRUE(WriteTextFile(m_Dir.File("Sub.CATProduct"), kSub));
    ASSERT_TRUE(WriteTextFile(m_Dir.File("Bolt.CATPart"), kBolt));
    CATDocument* pDoc = nullptr;
    HRESULT hr = CATDocumentServices::OpenDocument(m_Dir.File("Asm.CATProduct").c_str(), pDoc);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    CATIDocRoots_var spRoots(pDoc);
    std::unique_ptr<CATListValCATBaseUnknown_var> roots(spRoots->GiveDocRoots());
    m_Root = (*roots)[1];
    std::unique_ptr<CATListValCATBaseUnknown_var> children(m_Root->GetChildren());
    m_Bolt1 = (*children)[1];
    m_Bolt2 = (*children)[2];
    m_Sub1 = (*children)[3];
    std::unique_ptr<CATListValCATBaseUnknown_var> subChildren(m_Sub1->GetReferenceProduct()->GetChildren());
    m_SubBolt1 = (*subChildren)[1];
    ASSERT_TRUE(!!m_Bolt1 && !!m_SubBolt1);
  }
  void TearDown() override {
    m_Root = m_Bolt1 = m_Bolt2 = m_Sub1 = m_SubBolt1 = CATIProduct_var();
    g_QKTLoadManager.Init();
    (void)Delete_Session("test");  // always succeeds
    GraphTest::TearDown();
  }
  // An object node whose key is also its key attribute "id", with the given "QktInfo".
  static CATBaseUnknown_var Obj(const std::string& iKey, const char* iClass, std::map<std::string, std::string> iInfo) {
    return TSTGraphObj::Create(iKey, iClass, iInfo);
  }
  static std::optional<std::string> LinkedKey(A::Kind iKind, const std::string& iText) {
    return A::LinkOf(g_QKTLoadManager, iKind, iText);
  }
  static std::string CatiaAttr(const char* iKey, const char* iName) {
    CATUnicodeString us;
    return SUCCEEDED(g_QKTLoadManager.GetCatiaAttr(iKey, iName, &us)) ? us.StdString() : "<none>";
  }

  TempFolder m_Dir;
  CATIProduct_var m_Root, m_Bolt1, m_Bolt2, m_Sub1, m_SubBolt1;
};

TEST_F(LoadManagerItemTest, APartIsLinkedByItsPartNumberUnderItsSchemaKey) {
  struct Case {
    const char* key;  // "" : no key value
    const char* cls;
    const char* partNumber;  // nullptr: none
    HRESULT hr;
    bool linked;
  } cases[] = {
      {"K1", "Part", "PN1", S_OK, true},      // a part
      {"", "Part", "PN2", S_OK, false},       // no key value: nothing, before the class is asked
      {"K3", "Model", "PN3", E_FAIL, false},  // no part class
      {"K4", "Part", nullptr, E_FAIL, false}, // a part without part number
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> info;
    if (c.partNumber) info["CatiaPartNumber"] = c.partNumber;
    const HRESULT hr = g_QKTLoadManager.AddPartPdmItem(QKTIPdmNode_var(Obj(c.key, c.cls, info)));
    EXPECT_EQ(hr, c.hr) << c.cls << c.key;
    if (c.partNumber) {
      EXPECT_EQ(LinkedKey(A::PartNumberToPart, c.partNumber), c.linked ? Text(c.key) : Text()) << c.key;
    }
  }
  EXPECT_EQ(g_QKTLoadManager.AddPartPdmItem(QKTIPdmNode_var(TSTGraphRel::Create("R", "PartStruct"))), E_FAIL);
}

TEST_F(LoadManagerItemTest, ACatiaFileIsLinkedByObjectInfoAndTheChosenPartNumber) {
  struct Case {
    bool product;
    const char* given;
    const char* nodePartNumber;  // nullptr: none
    bool partNode;
    const char* chosen;  // part number linked to the file, nullptr: none
  } cases[] = {
      {true, "GIVEN", "PNX", false, "GIVEN"},  // the caller's number wins
      {true, "", "PNX", false, "PNX"},         // else the node's
      {true, "", nullptr, true, "BOLT"},       // else the product's; the part node is not used
      {false, "", "PNX", true, nullptr},       // no product: the file info goes to the part
      {false, "", "PNX", false, nullptr},      // neither: only the file info link
  };
  int n = 0;
  for (const Case& c : cases) {
    g_QKTLoadManager.Init();
    TSTLmLinkToQkt::s_SetForLink.clear();
    const std::string key = "F" + std::to_string(++n);
    std::map<std::string, std::string> info{{"CatiaFileName", "Bolt.CATPart"}, {"QktPdmFileObjInfo", "Bolt/Doc"}};
    if (c.nodePartNumber) info["CatiaPartNumber"] = c.nodePartNumber;
    const CATBaseUnknown_var spFile = Obj(key, "Model", info);
    const CATBaseUnknown_var spPart = Obj("P", "Part", {{"CatiaPartNumber", "PP"}});
    CATIProduct_var spProduct = c.product ? m_Bolt1 : CATIProduct_var();
    const HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(spFile), &spProduct, c.given,
                                                            c.partNode ? QKTIPdmNode_var(spPart) : QKTIPdmNode_var());
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << key;
    EXPECT_EQ(LinkedKey(A::PdmObjNameToFile, "Bolt/Doc"), Text(key.c_str())) << key;
    EXPECT_EQ(LinkedKey(A::PdmObjNameToPart, "Bolt/Doc"), !c.product && c.partNode ? Text("P") : Text()) << key;
    if (c.chosen) {
      EXPECT_EQ(LinkedKey(A::PartNumberToFile, c.chosen), Text(key.c_str())) << key;
      EXPECT_EQ(CatiaAttr(key.c_str(), "CatiaPartNumber"), c.chosen) << key;
      EXPECT_EQ(TSTLmLinkToQkt::s_SetForLink["BOLT"], c.chosen) << key;
    } else {
      EXPECT_TRUE(TSTLmLinkToQkt::s_SetForLink.empty()) << key;
      EXPECT_EQ(CatiaAttr(key.c_str(), "CatiaPartNumber"), "<none>") << key;
    }
  }
  // A part node is no CATIA file.
  CATIProduct_var spNone;
  EXPECT_THAT(g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(Obj("P", "Part", {})), &spNone, "",
                                                   QKTIPdmNode_var()),
              IsPreconditionFailure());
}

TEST_F(LoadManagerItemTest, AStructureRelationLinksTheInstanceInfosItPlaces) {
  const CATBaseUnknown_var spRel = TSTGraphRel::Create("R1", "PartStruct", {{"CatiaInstanceName", "Nut.7"}});
  // With an instance: the instance's father and name, whatever the relation says.
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(spRel), m_SubBolt1));
  EXPECT_EQ(A::InstanceLinkOf(g_QKTLoadManager, "SUB/Bolt.1"), Text("R1"));
  // Without one: the relation's left part and instance name.
  const CATBaseUnknown_var spLeft = Obj("L", "Part", {{"CatiaPartNumber", "ASM"}});
  Link(spLeft, spRel, Obj("Rt", "Part", {{"CatiaPartNumber", "NUT"}}));
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(spRel), CATIProduct_var()));
  EXPECT_EQ(A::InstanceLinkOf(g_QKTLoadManager, "ASM/Nut.7"), Text("R1"));
  // No key value: nothing written.
  const CATBaseUnknown_var spNoKey = TSTGraphRel::Create("R2", "PartStruct");
  TSTGraph(spNoKey).strings.erase("id");
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(spNoKey), m_Bolt2));
  EXPECT_EQ(A::InstanceLinkOf(g_QKTLoadManager, "ASM/Bolt.2"), Text());
  // A reference product places nothing.
  EXPECT_THAT(g_QKTLoadManager.AddStructurePdmRelation(QKTIPdmRelNode_var(spRel), m_Root), IsPreconditionFailure());
}

TEST_F(LoadManagerItemTest, SupersedingACatiaFileMovesItsLinksAttributesAndProductLink) {
  const CATBaseUnknown_var spOld = Obj("F1", "Model", {{"CatiaFileName", "Bolt.CATPart"}, {"QktPdmFileObjInfo", "Bolt/Doc"}});
  Register(spOld);
  CATIProduct_var spProduct = m_Bolt1;
  ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(spOld), &spProduct, "PNF", QKTIPdmNode_var()));
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetCatiaAttr("F1", "Colour", "red"));
  TSTLmLinkToQkt::s_SetForLink.clear();

  // The superseded node must be in the graph: refused before any link moves.
  const CATBaseUnknown_var spNew = Obj("F2", "Model", {{"CatiaFileName", "Bolt.CATPart"}});
  TSTGraphContOf(m_spCont)->m_Nodes.clear();
  EXPECT_TRUE(FAILED(g_QKTLoadManager.ReplacePdmItem(QKTIPdmNode_var(spNew), "F1", m_Bolt1)));
  EXPECT_EQ(LinkedKey(A::PdmObjNameToFile, "Bolt/Doc"), Text("F1"));

  Register(spOld);
  ASSERT_EQ(S_OK, g_QKTLoadManager.ReplacePdmItem(QKTIPdmNode_var(spNew), "F1", m_Bolt1));
  EXPECT_EQ(LinkedKey(A::PdmObjNameToFile, "Bolt/Doc"), Text("F2"));
  EXPECT_EQ(LinkedKey(A::PartNumberToFile, "PNF"), Text("F2"));
  EXPECT_EQ(CatiaAttr("F2", "Colour"), "red");
  EXPECT_EQ(CatiaAttr("F2", "CatiaPartNumber"), "PNF");
  EXPECT_EQ(TSTLmLinkToQkt::s_SetForLink["BOLT"], "PNF");

  // A superseding part relinks its own part number.
  const CATBaseUnknown_var spPart = Obj("P2", "Part", {{"CatiaPartNumber", "PN-NEW"}});
  ASSERT_EQ(S_OK, g_QKTLoadManager.ReplacePdmItem(QKTIPdmNode_var(spPart), "P1", CATIProduct_var()));
  EXPECT_EQ(LinkedKey(A::PartNumberToPart, "PN-NEW"), Text("P2"));
}

TEST_F(LoadManagerItemTest, RemovingAnObjectNodeResetsTheFlagsOfItsPartNumber) {
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetPsnReferenceIsAuxFile(m_Bolt1, 1));
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetIgnoreAtUpdateRef(m_Bolt1, 1, 0));
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetPdmNodeType(m_Bolt1, "Model", 0));
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(m_Bolt1, 1, "a.dvz"));
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetCreatedAtLoad(m_Bolt2->GetReferenceProduct(), 1));

  const CATBaseUnknown_var spFile = Obj("F1", "Model", {{"CatiaFileName", "Bolt.CATPart"}, {"CatiaPartNumber", "BOLT"}});
  ASSERT_EQ(S_OK, g_QKTLoadManager.RemovePdmNodeData(QKTIPdmNode_var(spFile)));
  unsigned char b = 9;
  CATUnicodeString us("x");
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetPsnReferenceIsAuxFile(m_Bolt2, &b));
  EXPECT_EQ(b, 0);
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetIgnoreAtUpdateRef(m_Bolt2, &b, 0));
  EXPECT_EQ(b, 0);
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetPdmNodeType(m_Bolt2, &us, 0));
  EXPECT_EQ(us, "");
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetCatiaFileIsDvzArchiveRoot(m_Bolt2, &b, &us));
  EXPECT_EQ(b, 0);
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetCreatedAtLoad(m_Bolt1->GetReferenceProduct(), &b));
  EXPECT_EQ(b, 0);
}

TEST_F(LoadManagerItemTest, ReferenceFlagsAreSharedByInstancesAndInstanceFlagsAreNot) {
  // Reference flags: set through one instance, read through the other and the reference.
  const CATIProduct_var spBoltRef = m_Bolt1->GetReferenceProduct();
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetIgnoreAtUpdateRef(m_Bolt1, 1, 0));
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetPdmNodeType(m_Bolt1, "Std", 0));
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(m_Bolt1, 1, ""));
  for (const CATIProduct_var& sp : {m_Bolt2, m_SubBolt1, spBoltRef}) {
    unsigned char b = 9;
    CATUnicodeString us("x");
    ASSERT_EQ(S_OK, g_QKTLoadManager.GetIgnoreAtUpdateRef(sp, &b, 0));
    EXPECT_EQ(b, 1);
    ASSERT_EQ(S_OK, g_QKTLoadManager.GetPdmNodeType(sp, &us, 0));
    EXPECT_EQ(us, "Std");
    ASSERT_EQ(S_OK, g_QKTLoadManager.GetCatiaFileIsDvzArchiveRoot(sp, &b, &us));
    EXPECT_EQ(b, 1);
    EXPECT_EQ(us, "");
  }
  // Never recorded: the auxiliary flag is a plain failure that keeps the caller's value.
  unsigned char bAux = 7;
  EXPECT_THAT(g_QKTLoadManager.GetPsnReferenceIsAuxFile(m_Sub1, &bAux), IsPlainFailure());
  EXPECT_EQ(bAux, 7);

  // Instance flags: Bolt.1 under ASM and Bolt.1 under SUB are two instances.
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetIgnoreAtUpdateInst(m_Bolt1, 1));
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetIgnoreAtUpdateInst(m_Root, 1));  // a reference: nothing stored
  struct Case {
    CATIProduct_var product;
    unsigned char ignored;
  } cases[] = {{m_Bolt1, 1}, {m_SubBolt1, 0}, {m_Bolt2, 0}, {m_Root, 0}};
  for (const Case& c : cases) {
    unsigned char b = 9;
    ASSERT_EQ(S_OK, g_QKTLoadManager.GetIgnoreAtUpdateInst(c.product, &b));
    EXPECT_EQ(b, c.ignored) << c.product->GetPartNumber().StdString();
  }

  // Created at load lasts until the load ends; the persistent flags stay.
  ASSERT_EQ(S_OK, g_QKTLoadManager.SetCreatedAtLoad(spBoltRef, 1));
  unsigned char bCreated = 0;
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetCreatedAtLoad(m_Bolt2, &bCreated));
  EXPECT_EQ(bCreated, 1);
  ASSERT_EQ(S_OK, g_QKTLoadManager.CleanTemporaryHashtables());
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetCreatedAtLoad(m_Bolt2, &bCreated));
  EXPECT_EQ(bCreated, 0);
  unsigned char bIgnore = 0;
  ASSERT_EQ(S_OK, g_QKTLoadManager.GetIgnoreAtUpdateInst(m_Bolt1, &bIgnore));
  EXPECT_EQ(bIgnore, 1);
  EXPECT_THAT(g_QKTLoadManager.SetCreatedAtLoad(CATIProduct_var(), 1), FailsWithMessageId("NoInterfaceERR_1002"));
}

}  // namespace
