// Child instances saved at load against the current ones; the path to the PDM part main node;
// the node-type command headers of a product.
#include <gmock/gmock.h>
#include <set>
#include <sstream>
#include <gtest/gtest.h>

#include "QKTPartInstanceInfo.h"
#include "TSTProductFixture.h"

using producttest::ProductTest;

namespace {
namespace psn_node_instance_tests {

QKTIPsnNode_var Psn(const CATIProduct_var& iProduct) { return QKTIPsnNode_var(iProduct); }

std::string Joined(const CATListValCATUnicodeString& iList) {
  std::string text;
  for (int i = 1; i <= iList.Size(); ++i) text += (i > 1 ? " " : "") + iList[i].StdString();
  return text;
}

std::set<std::string> Sorted(const CATListValCATUnicodeString& iList) {
  std::set<std::string> set;
  for (int i = 1; i <= iList.Size(); ++i) set.insert(iList[i].StdString());
  EXPECT_EQ(set.size(), size_t(iList.Size())) << "no info string is listed twice";
  return set;
}
std::set<std::string> Sorted(const std::string& iText) {
  std::set<std::string> set;
  std::istringstream in(iText);
  for (std::string word; in >> word;) set.insert(word);
  return set;
}

// The bolts and the sub-assembly were loaded from the PDM (parts and relations known); after
// the load the structure is changed in CATIA in one way per case.
TEST_F(ProductTest, ChildInstancesAddedRemovedRenamedAndChangedSinceTheLoad) {
  struct Case {
    const char* what;
    int change;  // 0 none, 1 add an instance, 2 remove Bolt.2, 3 rename Bolt.2, 4 Bolt.2's relation leads
                 // to another part number, 5 the broken child Gone.1 was loaded from a PDM relation,
                 // 6 compared in file mode, where Bolt.2's relation leads to another version than
                 // its file's, 7 so, the load having kept Bolt.2 as the PDM holds it, left out of
                 // the update
    const char* additional;
    const char* missing;
  } cases[] = {
      {"unchanged", 0, "", ""},
      // Its file did not come with the load: the child keeps the relation it was loaded from.
      {"not loaded, of a relation", 5, "", ""},
      {"added", 1, "ASM/BOLT.1", ""},
      {"removed", 2, "", "ASM/Bolt.2"},
      {"renamed", 3, "ASM/Bolt.9", "ASM/Bolt.2"},
      // The relation leads to another part number: it is refused, the part is found without it.
      {"part number changed", 4, "ASM/Bolt.2", "ASM/Bolt.2"},
      // No line found for a child in its place: it counts as replaced, unless the load kept it as
      // the PDM holds it, left out of the update (the PDM keeps its line, nothing is sent of it).
      {"no line in file mode", 6, "ASM/Bolt.2", "ASM/Bolt.2"},
      {"no line in file mode, left out of the update", 7, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed ASSERT ends this row only.
    [&] {
      g_QKTLoadManager.Init();
      TSTGraphContOf(m_spCont)->m_Nodes.clear();
      (void)Delete_Session("test");  // always succeeds
      m_Root = Open("Asm.CATProduct");
      FileSession(true);
      const CATBaseUnknown_var spRootPart = KnownPart("PA", "Part", "ASM");
      const CATBaseUnknown_var spBoltPart = KnownPart("PB", "Std", "BOLT");
      const CATBaseUnknown_var spSubPart = KnownPart("PS", "Part", "SUB");
      KnownRelation("R1", spRootPart, spBoltPart, Path("Bolt.1"));
      const CATBaseUnknown_var spR2 = KnownRelation("R2", spRootPart, spBoltPart, Path("Bolt.2"));
      KnownRelation("R3", spRootPart, spSubPart, Path("Sub.1"));
      if (c.change == 5) KnownRelation("R4", spRootPart, KnownPart("PG", "Part", "GONE"), Path("Gone.1"));
      ASSERT_EQ(Psn(m_Root)->SaveCurrentChildInstanceInfoStrings(), S_OK) << c.what;
      switch (c.change) {
        case 1: ASSERT_TRUE(!!m_Root->AddProduct(Path("Bolt.1")->GetReferenceProduct())); break;
        case 2: ASSERT_EQ(m_Root->RemoveProduct(Path("Bolt.2")), S_OK); break;
        case 3: ASSERT_EQ(Path("Bolt.2")->SetPrdInstanceName("Bolt.9"), S_OK); break;
        case 7: ASSERT_EQ(g_QKTLoadManager.SetIgnoreAtUpdateInst(Path("Bolt.2"), 1), S_OK); [[fallthrough]];
        case 6:
          FileSession(false);
          KnownFile("FB", "Model", Path("Bolt.1"), "Bolt.CATPart", {{"QktVersion", "2"}});
          TSTGraph(spR2).rightObject =
              TSTGraphObj::Create("PB1", "Std", {{"CatiaPartNumber", "BOLT"}, {"QktVersion", "1"}});
          break;
        case 4: {
          const CATBaseUnknown_var spOther = TSTGraphObj::Create("PO", "Std", {{"CatiaPartNumber", "OTHER"}});
          TSTGraph(spR2).rightObject = spOther;
          break;
        }
        default: break;
      }
      CATListValCATUnicodeString Additional, Missing;
      Additional.Append("stale");
      const HRESULT hr = Psn(m_Root)->CheckCurrentChildInstanceInfoLists(&Additional, &Missing, 0);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.what;
      // The skipped, ignored, embedded and broken children have no PDM relation: saved, present and
      // found without part, they appear in both lists every time (but a broken one the load took
      // from a relation).
      const std::string unknown = std::string("ASM/Skip.1 ASM/Ign.1 ASM/Comp.1") + (c.change == 5 ? "" : " ASM/Gone.1");
      EXPECT_EQ(Sorted(Additional), Sorted(unknown + (*c.additional ? std::string(" ") + c.additional : ""))) << c.what;
      EXPECT_EQ(Sorted(Missing), Sorted(unknown + (*c.missing ? std::string(" ") + c.missing : ""))) << c.what;
    }();
  }
}

TEST_F(ProductTest, SavingRecordsTheChildrenOfEveryProductBelow) {
  ASSERT_EQ(Psn(m_Root)->SaveCurrentChildInstanceInfoStrings(), S_OK);
  CATListValCATUnicodeString Infos;
  ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("ASM", &Infos), S_OK);
  EXPECT_EQ(Joined(Infos), "ASM/Bolt.1 ASM/Bolt.2 ASM/Skip.1 ASM/Ign.1 ASM/Sub.1 ASM/Comp.1 ASM/Gone.1");
  // The save went down into the sub-assemblies.
  ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("SUB", &Infos), S_OK);
  EXPECT_EQ(Joined(Infos), "SUB/Nut.1 SUB/Nut.2");
  // A part saves nothing and reports nothing.
  ASSERT_EQ(Psn(Path("Bolt.1"))->SaveCurrentChildInstanceInfoStrings(), S_OK);
  ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("BOLT", &Infos), S_OK);
  EXPECT_EQ(Infos.Size(), 0);
  CATListValCATUnicodeString Additional, Missing;
  ASSERT_EQ(Psn(Path("Bolt.1"))->CheckCurrentChildInstanceInfoLists(&Additional, &Missing, 0), S_OK);
  EXPECT_EQ(Additional.Size() + Missing.Size(), 0);
  EXPECT_THAT(Psn(m_Root)->CheckCurrentChildInstanceInfoLists(NULL, &Missing, 0),
              IsPreconditionFailure("pAdditionalPsnNodes != NULL"));
}

// One load records each reference once, at its first meeting, however often it is used or saved;
// the next load records afresh.
TEST_F(ProductTest, AReferenceIsRecordedOncePerLoad) {
  ASSERT_TRUE(!!m_Root->AddProduct(Path("Sub.1")->GetReferenceProduct()));  // SUB used twice
  ASSERT_EQ(Psn(m_Root)->SaveCurrentChildInstanceInfoStrings(), S_OK);
  CATListValCATUnicodeString Infos;
  ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("SUB", &Infos), S_OK);
  EXPECT_EQ(Joined(Infos), "SUB/Nut.1 SUB/Nut.2");
  ASSERT_EQ(Path("Sub.1")->GetReferenceProduct()->RemoveProduct(Path("Sub.1", "Nut.2")), S_OK);
  ASSERT_EQ(Psn(m_Root)->SaveCurrentChildInstanceInfoStrings(), S_OK);
  ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("SUB", &Infos), S_OK);
  EXPECT_EQ(Joined(Infos), "SUB/Nut.1 SUB/Nut.2");  // the same load: kept
  ASSERT_EQ(g_QKTLoadManager.CleanTemporaryHashtables(), S_OK);
  ASSERT_EQ(Psn(m_Root)->SaveCurrentChildInstanceInfoStrings(), S_OK);
  ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("SUB", &Infos), S_OK);
  EXPECT_EQ(Joined(Infos), "SUB/Nut.1");
}

// The replacing save after an exchange: the product's own record follows its children now, the
// records below it stay, whether this load or an earlier one made them; a product below without
// a record gets one.
TEST_F(ProductTest, AReplacingSaveRewritesOnlyTheProductsOwnRecord) {
  struct Case {
    const char* what;
    bool laterLoad;  // the temporary flags emptied between the load and the exchange
  } cases[] = {{"the same load", false}, {"a later load", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    [&] {
      g_QKTLoadManager.Init();
      (void)Delete_Session("test");  // always succeeds
      m_Root = Open("Asm.CATProduct");
      ASSERT_EQ(Psn(m_Root)->SaveCurrentChildInstanceInfoStrings(), S_OK);
      ASSERT_EQ(m_Root->RemoveProduct(Path("Bolt.2")), S_OK);
      ASSERT_EQ(Path("Sub.1")->GetReferenceProduct()->RemoveProduct(Path("Sub.1", "Nut.2")), S_OK);
      Write("New.CATProduct",
            "<Document type=\"CATProduct\"><Product partNumber=\"NEW\">"
            "<Instance name=\"Nut.7\" partNumber=\"NUT\" file=\"Nut.CATPart\"/></Product></Document>");
      const CATIProduct_var spNew = Open("New.CATProduct");
      ASSERT_TRUE(!!spNew);
      ASSERT_TRUE(!!m_Root->AddProduct(spNew));
      if (c.laterLoad) {
        ASSERT_EQ(g_QKTLoadManager.CleanTemporaryHashtables(), S_OK);
      }

      ASSERT_EQ(Psn(m_Root)->ReplaceCurrentChildInstanceInfoStrings(), S_OK);
      CATListValCATUnicodeString Infos;
      ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("ASM", &Infos), S_OK);
      EXPECT_EQ(Joined(Infos), "ASM/Bolt.1 ASM/Skip.1 ASM/Ign.1 ASM/Sub.1 ASM/Comp.1 ASM/Gone.1 ASM/NEW.1");
      ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("SUB", &Infos), S_OK);
      EXPECT_EQ(Joined(Infos), "SUB/Nut.1 SUB/Nut.2");
      ASSERT_EQ(g_QKTLoadManager.GetChildInstanceInfosAtLoad("NEW", &Infos), S_OK);
      EXPECT_EQ(Joined(Infos), "NEW/Nut.7");
    }();
  }
}

TEST_F(ProductTest, NothingSavedMakesEveryChildAdditional) {
  CATListValCATUnicodeString Additional, Missing;
  ASSERT_EQ(Psn(Path("Sub.1"))->CheckCurrentChildInstanceInfoLists(&Additional, &Missing, 0), S_OK);
  EXPECT_EQ(Joined(Additional), "SUB/Nut.1 SUB/Nut.2");
  EXPECT_EQ(Missing.Size(), 0);
}

TEST_F(ProductTest, ThePathToThePdmPartMainNode) {
  FileSession(true);
  CATListValQKTPartInstanceInfo Path_;
  CATIProduct_var spMain;
  // No PDM part at or above: no main node.
  EXPECT_THAT(Psn(Path("Bolt.1"))->GetPathToRootPartInstanceInfo(&Path_, &spMain), IsPlainFailure());
  EXPECT_EQ(Path_.Size(), 0);
  // The top product is a part: one record, its part number and the instance name.
  KnownPart("PA", "Part", "ASM");
  ASSERT_EQ(Psn(Path("Bolt.1"))->GetPathToRootPartInstanceInfo(&Path_, &spMain), S_OK);
  EXPECT_EQ(spMain->GetPartNumber(), "ASM");
  EXPECT_EQ(Path_.Size(), 0);  // the main node is the top product itself
  // The bolt is a part of its own: it is its own main node, with its father's record.
  KnownPart("PB", "Std", "BOLT");
  ASSERT_EQ(Psn(Path("Bolt.1"))->GetPathToRootPartInstanceInfo(&Path_, &spMain), S_OK);
  ASSERT_EQ(Path_.Size(), 1);
  CATUnicodeString usPartNumber, usInstance;
  ASSERT_EQ(Path_[1].GetInstanceInfo(&usPartNumber, &usInstance), S_OK);
  EXPECT_EQ(usPartNumber, "ASM");
  EXPECT_EQ(usInstance, "Bolt.1");
  EXPECT_EQ(spMain->GetPartNumber(), "BOLT");
}

TEST_F(ProductTest, NodeTypeCommandHeadersOfNewProducts) {
  FileSession(true);
  struct Case {
    const char* path;
    const char* ids;
  } cases[] = {
      // Aras: the part classes with sub-parts for a sub-assembly, those without for a part; the
      // derived type is the active one.
      {"Sub.1", "QKTPdmNodeType_Aras_Graph_Part_Active"},
      {"Bolt.1", "QKTPdmNodeType_Aras_Graph_Std_Active"},
      {"Gone.1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << (&c - &cases[0]));
    // A failed ASSERT ends this row only.
    [&] {
      CATListValCATUnicodeString Ids;
      const HRESULT hr = Psn(Path(c.path))->GetPdmNodeTypeCommandHeaderIds(&Ids);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr) << c.path;
      EXPECT_EQ(Joined(Ids), c.ids) << c.path;
    }();
  }
  // A product the PDM knows offers nothing; ids follow what the list held.
  KnownPart("PS", "Part", "SUB");
  CATListValCATUnicodeString Ids;
  Ids.Append("kept");
  ASSERT_EQ(Psn(Path("Sub.1"))->GetPdmNodeTypeCommandHeaderIds(&Ids), S_OK);
  EXPECT_EQ(Joined(Ids), "kept");
}

// The second PDM system ("Matrix") offers its own table: a new CATProduct is a CATProduct (file
// mode) or one of the part classes with sub-parts (BOM mode), either with the archive while none
// of its children is known to the PDM; a new CATPart is one of all part classes or a CATPart.
// Below a part whose class may not have sub-parts, the part classes are not offered: a product
// there is an archive of that part. The active entry is the type the product has now.
TEST_F(ProductTest, NodeTypeCommandHeadersOfNewProductsInTheSecondPdmSystem) {
  ResetState();
  std::string schema = producttest::SchemaWithBehaviors(producttest::DefaultBehaviors());
  const size_t at = schema.find("system=\"Aras\"");
  ASSERT_NE(at, std::string::npos);
  schema.replace(at, 13, "system=\"Matrix\"");
  UseSchemaText(schema);
  QKTGlobVarsUtil::SetPdmSystem("Matrix");
  QKTGlobVarsUtil::SetPdmCustomization("Graph");
  struct Case {
    const char* what;
    bool bom;
    const char* fatherClass;  // the class of the PDM part of ASM; none: ASM is not in the PDM
    bool nutsKnown;           // the children of SUB are parts of the PDM
    const char* path;
    const char* ids;          // without the common beginning "QKTPdmNodeType_Matrix_Graph_"
  } cases[] = {
      {"file mode, a product", false, nullptr, false, "Sub.1", "CATProduct_Active DVZArchive_NotActive"},
      {"file mode, a part", false, nullptr, false, "Bolt.1", "CATPart_Active"},
      {"BOM, a product", true, nullptr, false, "Sub.1", "Part_Active DVZArchive_NotActive"},
      {"BOM, a part", true, nullptr, false, "Bolt.1", "Part_NotActive Std_Active Odd_NotActive CATPart_NotActive"},
      {"BOM, a product whose children the PDM knows", true, nullptr, true, "Sub.1", "Part_Active"},
      {"BOM, a product below a part without sub-parts", true, "Std", false, "Sub.1", "DVZArchive_Active"},
      {"BOM, a part below a part without sub-parts", true, "Std", false, "Bolt.1", "CATPart_NotActive"},
      {"BOM, a product below a part with sub-parts", true, "Part", false, "Sub.1", "Part_Active DVZArchive_NotActive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed ASSERT ends this row only.
    [&] {
      g_QKTLoadManager.Init();
      TSTGraphContOf(m_spCont)->m_Nodes.clear();
      FileSession(c.bom);
      if (c.fatherClass) KnownPart("PA", c.fatherClass, "ASM");
      if (c.nutsKnown) KnownPart("PN", "Std", "NUT");
      CATListValCATUnicodeString Ids;
      const HRESULT hr = Psn(Path(c.path))->GetPdmNodeTypeCommandHeaderIds(&Ids);
      ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
      std::string expected;
      std::istringstream in(c.ids);
      for (std::string id; in >> id;) expected += (expected.empty() ? "" : " ") + ("QKTPdmNodeType_Matrix_Graph_" + id);
      EXPECT_EQ(Joined(Ids), expected);
    }();
  }
}

}  // namespace psn_node_instance_tests
}  // namespace
