// The records of the CATIA items of a synchronization: which PDM actions the main node and a
// child product need, with their texts, in BOM and non-BOM mode; what they write into a request
// (markup escaped once and parsing back); the drawing record; the create dialog's answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTAuxDrwNodeForSync.h"
#include "QKTChildPsnNodeForSync.h"
#include "QKTIPdmRelNode.h"
#include "QKTLoadManager.h"
#include "QKTMainPsnNodeForSync.h"
#include "SyncTestSupport.h"
#include "TSTTexts.h"

namespace {

using synctest::SyncTest;
using testing::ElementsAreArray;

// Tests build a record from a product, a relation, a file node or an editor, and then compare its
// action flags, texts and XML. What the PDM knows of a product is set per part number through
// TSTSyncProducts::Part.
class CatiaNodeRecordTest : public SyncTest {
 protected:
  // An assembly "TOP" (its root) with the instance "Bolt.1" of the part "BOLT".
  CATIProduct_var Assembly(const std::string& iTopPartNumber = "TOP", const std::string& iBoltPartNumber = "BOLT",
                           const std::string& iInstanceName = "Bolt.1") {
    // The part numbers and the instance name are escaped here, so tests can pass raw text
    // containing markup and compare it unchanged afterwards.
    const std::string bolt = "<Document type=\"CATPart\"><Product partNumber=\"" + synctest::Escaped(iBoltPartNumber) +
                             "\" nomenclature=\"Bolt &amp; nut\"/></Document>";
    // The part is opened before the assembly, whose instance refers to it by file name.
    Open("Bolt.CATPart", bolt);
    // The position holds twelve numbers, and the last three are the translation: 10.5, 0 and -2,
    // which come back as entries 41 to 43 of the matrix.
    return Root(Open("Top.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"" + synctest::Escaped(iTopPartNumber) +
                                           "\"><Instance name=\"" + synctest::Escaped(iInstanceName) + "\" partNumber=\"" +
                                           synctest::Escaped(iBoltPartNumber) + "\" file=\"Bolt.CATPart\" position=\"1 0 0 0 1 0 0 0 1 10.5 0 -2\"/>"
                                           "</Product></Document>"));
  }
};

// ---- The main record ---------------------------------------------------------------------------

TEST_F(CatiaNodeRecordTest, WhatTheMainNodeNeedsByModeAndState) {
  // One state of the main product and what the check must say about it. The fields up to ignored
  // describe the input, the rest the expected result.
  struct Row {
    std::string name;
    bool bom;
    // Handed to the check as its first argument. With false the file side is left out: a product
    // unknown to the PDM then asks for its part alone in BOM mode and for nothing in non-BOM mode.
    bool full;
    bool partExists;
    bool fileExists;
    // Whether the file's id is in the list of related files given to the build. That list, not the
    // file object, tells the record that file and part belong together.
    bool related;
    std::vector<std::string> added, missing;
    bool dirty;
    // A null pointer leaves the entry out. Upper-case TRUE counts as a yes, but a new version also
    // requires a changed document: the row with an unchanged one expects no action.
    const char* newVersion;  // the file node's QktCreateNewVersion, or none
    bool ignored;
    // Creation is the narrower flag. An object to be made sets needs and creation, while a missing
    // relation or a changed child sets needs alone.
    unsigned char needs, creation, ignoredFlag;
    std::vector<std::string> texts;
  };
  const std::string createPart = "CreatePdmObject (Std)";
  // Being ignored outranks the rest: that BOM row has no part, no file and an added child, yet
  // expects needs 0, creation 0 and no text. An unrelated file asks for an action in BOM mode but
  // not in non-BOM mode.
  const std::vector<Row> rows = {
      {"BOM, nothing in the PDM, full", true, true, false, false, false, {}, {}, false, nullptr, false, 1, 1, 0,
       {createPart, "CreatePdmFileObjectAndRelateToPart (Model)/(P&1)"}},
      {"BOM, nothing in the PDM, part side only", true, false, false, false, false, {}, {}, false, nullptr, false, 1, 1,
       0, {createPart}},
      {"BOM, part and related file exist", true, true, true, true, true, {}, {}, false, nullptr, false, 0, 0, 0, {}},
      {"BOM, file not related to the part", true, true, true, true, false, {}, {}, false, nullptr, false, 1, 0, 0,
       {"RelatePdmFileObjectToPart (File <of> P&1)"}},
      {"BOM, children added and removed", true, false, true, true, true, {"P&1/Bolt.2", "P&1/Bolt.3"}, {"P&1/Nut.1"},
       false, nullptr, false, 1, 0, 0,
       {"AddSubPartPdmRelation (P&1/Bolt.2)", "AddSubPartPdmRelation (P&1/Bolt.3)",
        "RemoveSubPartPdmRelation (P&1/Nut.1)"}},
      {"BOM, ignored at update", true, true, false, false, false, {"P&1/Bolt.2"}, {}, false, nullptr, true, 0, 0, 1, {}},
      {"non-BOM, nothing in the PDM, full", false, true, false, false, false, {}, {}, false, nullptr, false, 1, 1, 0,
       {"CreatePdmFileObject (Model)/(P&1)"}},
      {"non-BOM, without the file checks", false, false, false, false, false, {"P&1/Bolt.2"}, {}, true, "true", false, 0,
       0, 0, {}},
      {"non-BOM, children changed", false, true, true, true, true, {"P&1/Bolt.2"}, {"P&1/Nut.1"}, false, nullptr, false,
       1, 0, 0, {"AddSubStructurePdmRelation (P&1/Bolt.2)", "RemoveSubStructurePdmRelation (P&1/Nut.1)"}},
      {"non-BOM, changed document asking for a new version", false, true, true, true, true, {}, {}, true, "TRUE", false,
       1, 0, 0, {"CreateNewVersion of PdmFileObject (Model)/(P&1) (main/parent node)"}},
      {"non-BOM, changed document without new version", false, true, true, true, true, {}, {}, true, "false", false, 0,
       0, 0, {}},
      {"non-BOM, new version asked for an unchanged document", false, true, true, true, true, {}, {}, false, "TRUE",
       false, 0, 0, 0, {}},
      {"non-BOM, file not related: no text of its own", false, true, true, true, false, {}, {}, false, nullptr, false, 0,
       0, 0, {}},
      {"non-BOM, ignored at update", false, true, false, false, false, {}, {}, true, "TRUE", true, 0, 0, 1, {}}};
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.bom)
      BomSession();
    else
      NonBomSession();
    TSTSyncProducts::Clear();
    // The ampersand shows that the action texts are plain text for the user: they hold P&1 as it
    // is, not in its escaped form.
    const std::string pn = "P&1";
    // A new file name for each row, so that no row works on the document of an earlier one.
    CATIProduct_var spProduct = PartProduct(pn, "P" + std::to_string(++n) + ".CATPart");
    ASSERT_TRUE(!!spProduct);
    TSTSyncPart& part = TSTSyncProducts::Part(pn);
    part.m_PdmType = "Std";
    part.m_Added = r.added;
    part.m_Missing = r.missing;
    part.m_bDirty = r.dirty;
    // Numbered keys keep the objects of the rows apart. The same key serves as the file's id in
    // the list of related files.
    const std::string fileKey = "FILE" + std::to_string(n);
    std::map<std::string, std::string> info;
    if (r.newVersion) info["QktCreateNewVersion"] = r.newVersion;
    if (r.partExists) part.m_spPart = Obj("PART" + std::to_string(n), "Std");
    if (r.fileExists) {
      part.m_spFile = Obj(fileKey, "Model", info);
      // The text for relating a file names it by this description, again unescaped:
      // RelatePdmFileObjectToPart (File <of> P&1).
      TSTGraph(part.m_spFile).strings["description"] = "File <of> P&1";
    }
    CATListValCATUnicodeString Related;
    if (r.related) Related.Append(fileKey.c_str());
    if (r.ignored) {
      // The mark is kept by the global load manager and not by the record, so it outlives the row
      // and is taken back at its end.
      ASSERT_EQ(g_QKTLoadManager.SetIgnoreAtUpdateRef(spProduct, 1, 0), S_OK);
    }
    QKTMainPsnNodeForSync Main;
    HRESULT hr = Main.BuildFromMainPsnNode(spProduct, Related);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // The outputs are 0 or 1, so a flag the call forgot to write would still be 9 and fail the
    // comparison.
    unsigned char needs = 9, creation = 9, ignored = 9;
    CATListValCATUnicodeString Actions;
    Actions.Append("earlier");  // appended to, never emptied
    hr = Main.NeedsPdmUpdate(r.full ? 1 : 0, &needs, &Actions, &ignored, &creation);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(needs, r.needs);
    EXPECT_EQ(creation, r.creation);
    EXPECT_EQ(ignored, r.ignoredFlag);
    // The earlier entry must still come first, followed by the row's texts in exactly this order.
    std::vector<std::string> expected = {"earlier"};
    expected.insert(expected.end(), r.texts.begin(), r.texts.end());
    EXPECT_THAT(TSTTexts(Actions), ElementsAreArray(expected));
    // Without a list the flags come out the same.
    unsigned char needs2 = 9;
    ASSERT_EQ(Main.NeedsPdmUpdate(r.full ? 1 : 0, &needs2, NULL, NULL, NULL), S_OK);
    EXPECT_EQ(needs2, r.needs);
    if (r.ignored) {
      // Undoes the mark set above, so that the global load manager carries nothing over into later
      // rows or tests.
      ASSERT_EQ(g_QKTLoadManager.SetIgnoreAtUpdateRef(spProduct, 0, 0), S_OK);
    }
  }
}

// Follows the two entries of one record through the build and the create dialog's changes.
TEST_F(CatiaNodeRecordTest, MainRecordEntriesAfterTheBuild) {
  BomSession();
  CATIProduct_var spProduct = PartProduct("P1", "P1.CATPart");
  TSTSyncPart& part = TSTSyncProducts::Part("P1");
  part.m_PdmType = "Std";
  part.m_spFile = Obj("F1", "Model");
  QKTMainPsnNodeForSync Main;
  QKTPdmNodeForSync *pPart = nullptr, *pFile = nullptr;
  // Fetched before the build and used to the end of the test, so the record has to update its
  // entries in place instead of replacing them.
  ASSERT_EQ(Main.GetPdmNodesForSync(&pPart, &pFile), S_OK);
  // A new record in BOM mode: a part to create of the schema's first part class.
  EXPECT_EQ(pPart->GetPdmStatus(), QKT_PDM_STATUS_NOT_IN_PDM);
  EXPECT_EQ(pPart->GetPdmClassString().StdString(), "Part");
  // The list of related files is empty, which is why the existing file is reported below as not
  // related to the part.
  ASSERT_EQ(Main.BuildFromMainPsnNode(spProduct, CATListValCATUnicodeString()), S_OK);
  EXPECT_EQ(pPart->GetPdmClassString().StdString(), "Std");
  EXPECT_EQ(pFile->GetPdmStatus(), QKT_PDM_STATUS_EXISTING);
  EXPECT_EQ(pFile->GetPdmInfoString().StdString(), "NOT_RELATED_TO_PART");
  // The create dialog's part: an existing one, then a class again (the node is dropped).
  QKTIPdmNode_var spChosen(Obj("CHOSEN", "Odd"));
  // Status and class both come from the chosen node: the entry turns to existing and its class
  // from Std to Odd.
  ASSERT_EQ(Main.UpdatePartPdmNodeStatus(spChosen), S_OK);
  EXPECT_EQ(pPart->GetPdmStatus(), QKT_PDM_STATUS_EXISTING);
  EXPECT_EQ(pPart->GetPdmClassString().StdString(), "Odd");
  ASSERT_EQ(Main.SetCorrespondingPartPdmClassName("Std"), S_OK);
  EXPECT_EQ(pPart->PdmNodeExists(), 0);
  // An empty class name is refused as a broken precondition.
  EXPECT_THAT(Main.SetCorrespondingPartPdmClassName(""), IsPreconditionFailure());
  CATUnicodeString usClass;
  // Asks for the default that belongs to the product's file type, which is read back through the
  // getter below.
  ASSERT_EQ(Main.SetCorrespondingPartPdmClassNameToDefault(), S_OK);
  ASSERT_EQ(Main.GetCorrespondingPartPdmClassName(&usClass), S_OK);
  EXPECT_EQ(usClass.StdString(), "Std");  // a CATPart's default: the first class without sub-parts
  EXPECT_THAT(Main.BuildFromMainPsnNode(CATIProduct_var(), CATListValCATUnicodeString()),
              IsNullHandleFailure("spIProductOnMainPsnNode"));
}

// A product the session knows only by its CATIA file object takes the file's class as its type.
// With a bill of material its part, not linked, is still made new of a part class (the PDM would
// take a part of the file's class for the file object and relate that to itself); without one the
// file's class is what the product stands for.
TEST_F(CatiaNodeRecordTest, TheMainPartToMakeIsOfAPartClassWithABillOfMaterial) {
  struct Row {
    bool bom;
    const char* partClass;
  } rows[] = {{true, "Std"}, {false, "Model"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bom ? "BOM" : "non-BOM");
    if (r.bom)
      BomSession();
    else
      NonBomSession();
    TSTSyncProducts::Clear();
    CATIProduct_var spProduct = PartProduct("P1", "P1.CATPart");
    TSTSyncPart& part = TSTSyncProducts::Part("P1");
    // The product type equals the class of the file object, which is the situation described
    // above. In BOM mode it must not become the class of the part.
    part.m_PdmType = "Model";
    part.m_spFile = Obj("F1", "Model");
    QKTMainPsnNodeForSync Main;
    ASSERT_EQ(Main.BuildFromMainPsnNode(spProduct, CATListValCATUnicodeString()), S_OK);
    QKTPdmNodeForSync *pPart = nullptr, *pFile = nullptr;
    // Both entries are read because they have to differ in BOM mode: the part is still to be made,
    // as Std, while the file exists as Model. In non-BOM mode both show Model.
    ASSERT_EQ(Main.GetPdmNodesForSync(&pPart, &pFile), S_OK);
    EXPECT_EQ(pPart->GetPdmStatus(), QKT_PDM_STATUS_NOT_IN_PDM);
    EXPECT_EQ(pPart->GetPdmClassString().StdString(), r.partClass);
    EXPECT_EQ(pFile->GetPdmStatus(), QKT_PDM_STATUS_EXISTING);
    EXPECT_EQ(pFile->GetPdmClassString().StdString(), "Model");
  }
}

TEST_F(CatiaNodeRecordTest, ARecordWithoutProductNamesTheGroupsPartNumberInItsCreationTexts) {
  BomSession();
  QKTMainPsnNodeForSync Main;  // a drawing group's main record
  // The record has no product to ask for a part number, so the creation text takes this one:
  // (Drawing)/(DRW-1).
  Main.SetGroupPartNumber("DRW-1");
  QKTPdmNodeForSync *pPart = nullptr, *pFile = nullptr;
  ASSERT_EQ(Main.GetPdmNodesForSync(&pPart, &pFile), S_OK);
  // The file entry is set by hand because nothing is built here. The part entry keeps the state of
  // a new record, to be made of class Part, so the check lists two creations, the part first.
  ASSERT_EQ(pFile->SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, "Drawing", "", NULL_var), S_OK);
  unsigned char needs = 0, creation = 0;
  CATListValCATUnicodeString Actions;
  ASSERT_EQ(Main.NeedsPdmUpdate(1, &needs, &Actions, NULL, &creation), S_OK);
  EXPECT_THAT(TSTTexts(Actions), ElementsAreArray({"CreatePdmObject (Part)",
                                                "CreatePdmFileObjectAndRelateToPart (Drawing)/(DRW-1)"}));
  // Its element: isBom "true", no product, the part entry only.
  CATUnicodeString usXml;
  // The file entry is also waiting to be created, yet the element below does not show it.
  ASSERT_EQ(Main.ToXml(&usXml), S_OK);
  EXPECT_EQ(usXml.StdString(),
            "<mainPsnNodeForSync isBom=\"true\"  >"
            "<partPdmNodeForSync pdmStatus=\"NOT_IN_PDM\" pdmClass=\"Part\" pdmInfo=\"-\" ></partPdmNodeForSync>"
            "</mainPsnNodeForSync>");
}

TEST_F(CatiaNodeRecordTest, TheMainElementCarriesTheProductsPropertiesEscapedOnce) {
  NonBomSession();
  // Holds the characters that XML reserves in text and attributes, and one letter that takes two
  // bytes in UTF-8. Reading it back unchanged shows that it was escaped once on the way out.
  const std::string pn = "A&B <\"\xC3\xBC\">";
  // The document's parser turns the attribute into the text x &amp; y, which looks escaped
  // already. The request must escape it once more, so that parsing gives back that text and not x
  // & y.
  CATIProduct_var spProduct = PartProduct(pn, "Odd.CATPart", " nomenclature=\"x &amp;amp; y\"");
  TSTSyncProducts::Part(pn).m_Bom = QKT_BOM_TYPE_NONBOM;
  // Comes out as the modified attribute of the psnNode element.
  TSTSyncProducts::Part(pn).m_bDirty = true;
  QKTMainPsnNodeForSync Main;
  ASSERT_EQ(Main.BuildFromMainPsnNode(spProduct, CATListValCATUnicodeString()), S_OK);
  // This fragment is markup already. Escaping it again would turn its tags into text, so it is
  // inserted as it stands.
  ASSERT_EQ(Main.SetDialogXmlString("<dialogFromUser><a name=\"n\">v &amp; w</a></dialogFromUser>"), S_OK);
  CATUnicodeString usXml;
  const HRESULT hr = Main.ToXml(&usXml);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string xml = usXml.StdString();
  // A search from the end that is limited to position 0 tests whether the text starts so. It fixes
  // the dialog's answers as the first child of the element.
  EXPECT_EQ(xml.rfind("<mainPsnNodeForSync isBom=\"false\"  ><dialogFromUser>", 0), 0u) << xml;
  CATIDOMElement_var spPsnNode = Find(xml, "psnNode");
  EXPECT_EQ(Attr(spPsnNode, "modified"), "true");
  CATIDOMElement_var spProps = Find(xml, "catiaProperties");
  EXPECT_EQ(Entry(spProps, "CatiaPartNumber"), pn);
  EXPECT_EQ(Entry(spProps, "CatiaNomenclature"), "x &amp; y");
  EXPECT_EQ(Entry(spProps, "CatiaFileName"), "Odd.CATPart");
  EXPECT_EQ(Entry(Find(xml, "dialogFromUser"), "n"), "v & w");  // the dialog's answers go in as they were given
  EXPECT_EQ(Attr(Find(xml, "filePdmNodeForSync"), "pdmStatus"), "NOT_IN_PDM");
}

// The fragment is placed unescaped in the request, so a broken one would break the whole document.
// It is therefore checked when it is set.
TEST_F(CatiaNodeRecordTest, OnlyAWellFormedFragmentIsTakenAsTheDialogsAnswers) {
  QKTChildPsnNodeForSync Child("auxPsnNodeForSync");
  ASSERT_EQ(Child.SetDialogXmlString("<d><a name=\"x\">1</a></d>"), S_OK);
  // The second text would balance if it were merely pasted between an opening and a closing d, so
  // the fragment must be well formed on its own. A declaration or document type is refused even
  // though the rest of the text is complete.
  const std::vector<std::string> refused = {"<d>", "</d><d>", "a & b", "<?xml version=\"1.0\"?><d/>",
                                            "<!DOCTYPE d [<!ENTITY e \"x\">]><d>&e;</d>", "<d>&unknown;</d>"};
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(FAILED(Child.SetDialogXmlString(text.c_str())));
    // A refused text leaves the answers set before in place.
    EXPECT_EQ(Child.GetDialogXmlString().StdString(), "<d><a name=\"x\">1</a></d>");
  }
  // An empty text is accepted and removes the answers.
  ASSERT_EQ(Child.SetDialogXmlString(""), S_OK);
  EXPECT_EQ(Child.GetDialogXmlString().StdString(), "");
}

// ---- Child product records ---------------------------------------------------------------------

TEST_F(CatiaNodeRecordTest, WhatAChildNeedsByModeAndState) {
  // One state of a child and the expected actions. The fields before needs are input, and not
  // every one matters for each kind.
  struct Row {
    std::string name;
    bool bom;
    // Chooses the build: from a product in the session, from a relation whose instance is gone, or
    // from a file node whose reference child is gone.
    std::string kind;  // "product", "removed relation", "removed file"
    bool fileExists;
    // Puts the file's id into the list of related files. As for the main node, a missing relation
    // to the part counts in BOM mode.
    bool related;
    bool relExists;
    // Set for an instance whose relation exists but has to be moved.
    bool move;
    bool ignored;
    unsigned char needs, creation;
    std::vector<std::string> texts;
  };
  // Needs and texts do not have to go together: a relation to be moved sets needs to 1 without
  // adding a text. An existing file without a relation in non-BOM mode expects 0, so the flag does
  // not announce that relation.
  const std::vector<Row> rows = {
      {"non-BOM, no file object", false, "product", false, false, false, false, false, 1, 1,
       {"CreatePdmFileObjectAndRelateToParentFileObject (Model)/(BOLT)"}},
      {"BOM, no file object", true, "product", false, false, false, false, false, 1, 1,
       {"CreatePdmFileObjectAndRelateToPart (Model)/(BOLT)"}},
      {"BOM, file not related to the part", true, "product", true, false, false, false, false, 1, 0,
       {"RelatePdmFileObjectToPart (CF)"}},
      {"BOM, file related", true, "product", true, true, false, false, false, 0, 0, {}},
      {"non-BOM, relation to be moved", false, "product", true, true, true, true, false, 1, 0, {}},
      {"non-BOM, relation in place", false, "product", true, true, true, false, false, 0, 0, {}},
      {"non-BOM, file but no relation yet", false, "product", true, false, false, false, false, 0, 0, {}},
      {"non-BOM, ignored instance", false, "product", false, false, false, false, true, 0, 0, {}},
      {"non-BOM, instance removed", false, "removed relation", true, false, false, false, false, 1, 0,
       {"RemovePdmFileObjectFromParentFileObject (CF)"}},
      {"BOM, reference child gone", true, "removed file", true, false, false, false, false, 1, 0,
       {"RemovePdmFileObjectFromPart (CF)"}}};
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.bom)
      BomSession();
    else
      NonBomSession();
    TSTSyncProducts::Clear();
    ++n;
    CATIProduct_var spTop = Assembly();
    // The instance below the root, not the root itself, because the relation to a parent belongs
    // to an instance.
    CATIProduct_var spBolt = Child(spTop, 1);
    ASSERT_TRUE(!!spBolt);
    CATBaseUnknown_var spParentFile = Obj("PF" + std::to_string(n), "Assembly", {{"CatiaPartNumber", "TOP"}});
    // The check reads the part number from the file object, so an existing file needs this entry.
    // Without it the check fails, as a test below shows.
    CATBaseUnknown_var spFile = Obj("CF", "Model", {{"CatiaPartNumber", "BOLT"}});
    TSTSyncPart& bolt = TSTSyncProducts::Part("BOLT");
    if (r.fileExists) bolt.m_spFile = spFile;
    // The parent's file is the left end of the relation and the child's file the right end.
    if (r.relExists) bolt.m_spFileStrucRel = Rel("REL" + std::to_string(n), "DocStruct", spParentFile, spFile);
    bolt.m_bMove = r.move;
    CATListValCATUnicodeString Related;
    if (r.related) Related.Append("CF");
    if (r.ignored) {
      // Here one instance is marked, not the reference as for the main node. The mark again sits
      // in the global load manager and is cleared at the end of the row.
      ASSERT_EQ(g_QKTLoadManager.SetIgnoreAtUpdateInst(spBolt, 1), S_OK);
    }
    QKTChildPsnNodeForSync Record("auxPsnNodeForSync");
    HRESULT hr = S_OK;
    // The two builds for removed children take no product and no list of related files. That they
    // were removed follows from the way the record was built.
    if (r.kind == "product") {
      hr = Record.BuildFromChildPsnNode(spBolt, Related);
    } else if (r.kind == "removed relation") {
      hr = Record.BuildFromQktFileStrucRel(
          QKTIPdmRelNode_var(Rel("GONE" + std::to_string(n), "DocStruct", spParentFile, spFile)));
    } else {
      hr = Record.BuildFromAuxQktFileNode(QKTIPdmNode_var(spFile));
    }
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    unsigned char needs = 9, creation = 9;
    CATListValCATUnicodeString Actions;
    hr = Record.NeedsPdmUpdate(&needs, &Actions, &creation);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(needs, r.needs);
    EXPECT_EQ(creation, r.creation);
    // The list starts empty, so it must hold exactly the row's texts. The file appears as CF, its
    // id, since no description was set.
    EXPECT_THAT(TSTTexts(Actions), ElementsAreArray(r.texts));
    if (r.ignored) {
      ASSERT_EQ(g_QKTLoadManager.SetIgnoreAtUpdateInst(spBolt, 0), S_OK);
    }
  }
}

TEST_F(CatiaNodeRecordTest, AChildsFileObjectWithoutPartNumberFailsTheCheck) {
  CATIProduct_var spBolt = Child(Assembly(), 1);
  TSTSyncProducts::Part("BOLT").m_spFile = Obj("CF", "Model");
  QKTChildPsnNodeForSync Record("auxPsnNodeForSync");
  // The build does not need the part number and succeeds. The missing entry shows when the check
  // asks for it, and the error names the call that failed.
  ASSERT_EQ(Record.BuildFromChildPsnNode(spBolt, CATListValCATUnicodeString()), S_OK);
  unsigned char needs = 0;
  EXPECT_THAT(Record.NeedsPdmUpdate(&needs, NULL, NULL), IsFailedCall("QKTInfoUtil::GetCatiaPartNumberFromPdm"));
}

TEST_F(CatiaNodeRecordTest, ARemovedChildsElement) {
  CATBaseUnknown_var spParentFile = Obj("PF", "Assembly");
  CATBaseUnknown_var spFile = Obj("CF", "Model", {{"CatiaPartNumber", "BOLT"}});
  QKTChildPsnNodeForSync Record("auxPsnNodeForSync");
  // With no product behind the record, the relation supplies everything: its right end becomes the
  // file entry, which still exists, and the relation itself is marked for deletion. The CATIA
  // properties are all written as DELETED.
  ASSERT_EQ(Record.BuildFromQktFileStrucRel(QKTIPdmRelNode_var(Rel("R1", "DocStruct", spParentFile, spFile))), S_OK);
  CATUnicodeString usXml;
  ASSERT_EQ(Record.ToXml(&usXml), S_OK);
  // Compared as a whole string, so the order of the elements, the attributes and even the blank
  // before a closing bracket are fixed.
  EXPECT_EQ(usXml.StdString(),
            "<auxPsnNodeForSync><psnNode><catiaProperties><a name=\"CatiaPartNumber\">DELETED</a>"
            "<a name=\"CatiaNomenclature\">DELETED</a><a name=\"CatiaDefinition\">DELETED</a>"
            "<a name=\"CatiaDescriptionReference\">DELETED</a><a name=\"CatiaRevision\">DELETED</a>"
            "<a name=\"CatiaFileName\">DELETED</a></catiaProperties></psnNode>"
            "<psnInstanceInformation><catiaProperties><a name=\"CatiaInstanceName\">DELETED</a>"
            "<a name=\"CatiaUnit\">DELETED</a></catiaProperties></psnInstanceInformation>"
            "<filePdmNodeForSync pdmStatus=\"EXISTING\" pdmClass=\"-\" pdmInfo=\"-\" ><pdmNode>"
            "<a name=\"type\">Model</a><a name=\"id\">CF</a></pdmNode></filePdmNodeForSync>"
            "<structRelPdmNodeForSync pdmStatus=\"TO_BE_DELETED\" pdmClass=\"-\" pdmInfo=\"-\" ><pdmNode>"
            "<a name=\"type\">DocStruct</a><a name=\"id\">R1</a><a name=\"Left\">PF</a><a name=\"Right\">CF</a>"
            "</pdmNode></structRelPdmNodeForSync></auxPsnNodeForSync>");
  // Preset so that a failing call can be seen to leave its output alone.
  CATUnicodeString usValue = "unchanged";
  EXPECT_THAT(Record.GetIdentifyingCatiaAttributeValue(&usValue), IsPlainFailure());
  EXPECT_EQ(usValue.StdString(), "unchanged");
  // A record without an identifying value is not equal even to itself, so it cannot be found again
  // in a list by comparison.
  EXPECT_FALSE(Record == Record);
}

TEST_F(CatiaNodeRecordTest, AnInstancesElementEscapesItsTextsOnceAndCarriesItsPlacement) {
  NonBomSession();
  // Quotes and angle brackets in the part number and a two-byte letter in the instance name pass
  // through attributes on the way in and element text on the way out.
  const std::string pn = "B&1 \"<x>\"", inst = "Bolt <1> & \xC3\xA9";
  CATIProduct_var spTop = Assembly("TOP", pn, inst);
  CATIProduct_var spBolt = Child(spTop, 1);
  ASSERT_TRUE(!!spBolt);
  // The tag given here names the record's outer element.
  QKTChildPsnNodeForSync Record("bomChildPsnNodeForSync");
  HRESULT hr = Record.BuildFromChildPsnNode(spBolt, CATListValCATUnicodeString());
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATUnicodeString usXml;
  hr = Record.ToXml(&usXml);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string xml = usXml.StdString();
  CATIDOMElement_var spRoot = Element(xml);
  CATListValCATBaseUnknown_var Props;
  CATIDOMElement_var spPsn = Find(xml, "psnNode");
  CATIDOMElement_var spPsnProps;
  // The element catiaProperties occurs below psnNode and again below psnInstanceInformation. Each
  // is therefore fetched from its own parent, as a search over the whole text could not tell them
  // apart.
  ASSERT_EQ(QKTXmlUtil::GetSingleChildElement(spPsn, "catiaProperties", &spPsnProps, 1), S_OK);
  EXPECT_EQ(Entry(spPsnProps, "CatiaPartNumber"), pn);
  EXPECT_EQ(Entry(spPsnProps, "CatiaNomenclature"), "Bolt & nut");
  EXPECT_EQ(Entry(spPsnProps, "CatiaFileName"), "Bolt.CATPart");
  CATIDOMElement_var spInst = Find(xml, "psnInstanceInformation"), spInstProps;
  ASSERT_EQ(QKTXmlUtil::GetSingleChildElement(spInst, "catiaProperties", &spInstProps, 1), S_OK);
  EXPECT_EQ(Entry(spInstProps, "CatiaInstanceName"), inst);
  EXPECT_EQ(Entry(spInstProps, "CatiaUnit"), "1.0");
  CATIDOMElement_var spMatrix = Find(xml, "catiaMatrix");
  // Row 4 of the matrix is the translation, so entry 41 is the tenth number of the position in
  // Assembly and entry 43 the twelfth.
  EXPECT_EQ(Entry(spMatrix, "CatiaMatrix41"), "10.5");
  EXPECT_EQ(Entry(spMatrix, "CatiaMatrix43"), "-2");
  CATUnicodeString usValue;
  // For a product record the identifying value is the raw part number, without escaping.
  ASSERT_EQ(Record.GetIdentifyingCatiaAttributeValue(&usValue), S_OK);
  EXPECT_EQ(usValue.StdString(), pn);
  // The root of the assembly is a reference: no instance information.
  QKTChildPsnNodeForSync Reference("auxPsnNodeForSync");
  ASSERT_EQ(Reference.BuildFromChildPsnNode(spTop, CATListValCATUnicodeString()), S_OK);
  // Emptied first, so that the search below sees the text of the second record alone.
  usXml = "";
  ASSERT_EQ(Reference.ToXml(&usXml), S_OK);
  EXPECT_EQ(usXml.StdString().find("psnInstanceInformation"), std::string::npos);
  // The two records stand for different part numbers, the bolt's and TOP.
  EXPECT_TRUE(Record != Reference);
}

TEST_F(CatiaNodeRecordTest, ReadingAChildsAnswer) {
  CATIProduct_var spBolt = Child(Assembly(), 1);
  CATBaseUnknown_var spFile = Obj("CF", "Model");
  // The answer names objects by type and id, so the file and the relation must exist under CF and
  // R1 before the record reads it.
  CATBaseUnknown_var spRel = Rel("R1", "DocStruct", Obj("PF", "Assembly"), spFile);
  QKTChildPsnNodeForSync Record("auxPsnNodeForSync");
  ASSERT_EQ(Record.BuildFromChildPsnNode(spBolt, CATListValCATUnicodeString()), S_OK);
  QKTPdmNodeForSync *pFile = nullptr, *pRel = nullptr;
  // The part argument may be null. The two pointers lead into the record, so each later answer
  // shows through them without fetching them again.
  ASSERT_EQ(Record.GetPdmNodesForSync(NULL, &pFile, &pRel), S_OK);
  // The answer uses the tag auxFilePdmNodeForSync, whereas the record writes its file entry as
  // filePdmNodeForSync.
  const std::string file =
      "<auxFilePdmNodeForSync pdmStatus=\"NEW_IN_TRANSACTION\"><pdmNode><a name=\"type\">Model</a><a name=\"id\">CF</a>"
      "</pdmNode></auxFilePdmNodeForSync>";
  // Without the relation only the file entry changes.
  ASSERT_EQ(Record.UpdateFromXml(Element("<auxPsnNodeForSync>" + file + "</auxPsnNodeForSync>")), S_OK);
  EXPECT_EQ(pFile->GetPdmStatus(), QKT_PDM_STATUS_NEW_IN_TRANSACTION);
  // An answer without a relation is accepted and leaves that entry as the build made it.
  EXPECT_EQ(pRel->GetPdmStatus(), QKT_PDM_STATUS_NOT_IN_PDM);
  ASSERT_EQ(Record.UpdateFromXml(Element("<auxPsnNodeForSync>" + file +
                                         "<structRelPdmNodeForSync pdmStatus=\"EXISTING\"><pdmNode>"
                                         "<a name=\"type\">DocStruct</a><a name=\"id\">R1</a></pdmNode>"
                                         "</structRelPdmNodeForSync></auxPsnNodeForSync>")),
            S_OK);
  EXPECT_EQ(pRel->GetPdmStatus(), QKT_PDM_STATUS_EXISTING);
  EXPECT_TRUE(pRel->PdmNodeExists());
  // An answer without the file entry is the user's error naming the file, not an internal one.
  EXPECT_THAT(Record.UpdateFromXml(Element("<auxPsnNodeForSync/>")),
              FailsWithMessageId("QKTChildPsnNodeForSync.AnswerWithoutFileRecord_2720"));
}

// ---- The drawing record and the base's types ---------------------------------------------------

TEST_F(CatiaNodeRecordTest, ADrawingRecord) {
  BomSession();
  // The blank and the ampersand in the name show where escaping applies: the element holds &amp;
  // while the identifying value and the action text keep the plain character.
  CATDocument* pDrawing = Open("Sheet &1.CATDrawing", "<Document type=\"CATDrawing\"/>");
  ASSERT_NE(pDrawing, nullptr);
  CATIEditor_var spEditor(pDrawing);
  QKTAuxDrwNodeForSync Record;
  // A drawing is built from its editor, and its file class comes from the schema without any
  // product: Drawing, to be created.
  ASSERT_EQ(Record.BuildFromCatDrw(spEditor), S_OK);
  QKTPdmNodeForSync* pFile = nullptr;
  ASSERT_EQ(Record.GetPdmNodesForSync(NULL, &pFile, NULL), S_OK);
  EXPECT_EQ(pFile->GetPdmStatus(), QKT_PDM_STATUS_NOT_IN_PDM);
  EXPECT_EQ(pFile->GetPdmClassString().StdString(), "Drawing");
  CATUnicodeString usClass;
  // The class is also available by itself and must agree with the one in the file entry.
  ASSERT_EQ(Record.GetCatiaFilePdmClassName(&usClass), S_OK);
  EXPECT_EQ(usClass.StdString(), "Drawing");
  CATUnicodeString usXml;
  ASSERT_EQ(Record.ToXml(&usXml), S_OK);
  EXPECT_EQ(usXml.StdString(),
            "<auxDrwNodeForSync><drwNode><catiaProperties><a name=\"CatiaFileName\">Sheet &amp;1.CATDrawing</a>"
            "</catiaProperties></drwNode><filePdmNodeForSync pdmStatus=\"NOT_IN_PDM\" pdmClass=\"Drawing\" "
            "pdmInfo=\"-\" ></filePdmNodeForSync></auxDrwNodeForSync>");
  CATUnicodeString usName;
  ASSERT_EQ(Record.GetIdentifyingCatiaAttributeValue(&usName), S_OK);
  EXPECT_EQ(usName.StdString(), "Sheet &1.CATDrawing");
  // A drawing whose file object the session index does not know is new to the PDM: the
  // synchronization makes its item.
  unsigned char needs = 9, isNew = 9;
  CATListValCATUnicodeString Actions;
  ASSERT_EQ(Record.NeedsPdmUpdate(&needs, &Actions, &isNew), S_OK);
  EXPECT_EQ(needs, 1);
  EXPECT_EQ(isNew, 1);
  ASSERT_EQ(Actions.Size(), 1);
  EXPECT_EQ(Actions[1].StdString(), "CreatePdmDrawingObjectAndRelateToPart (Drawing)/(Sheet &1.CATDrawing)");
  // A second record of the same editor has the same file name as its identifying value and
  // therefore compares equal.
  QKTAuxDrwNodeForSync Same;
  ASSERT_EQ(Same.BuildFromCatDrw(spEditor), S_OK);
  EXPECT_TRUE(Record == Same);
  // Without editor: "DELETED", never matched, never equal.
  QKTAuxDrwNodeForSync Empty;
  // Cleared so that the text found below can come from the empty record alone.
  usXml = "";
  ASSERT_EQ(Empty.ToXml(&usXml), S_OK);
  EXPECT_NE(usXml.StdString().find(">DELETED<"), std::string::npos);
  EXPECT_THAT(Empty.GetIdentifyingCatiaAttributeValue(&usName), IsPlainFailure());
  EXPECT_FALSE(Empty == Empty);
}

TEST_F(CatiaNodeRecordTest, AHostileFileNameFromTheServerIsRefusedBeforeTheDrawingIsSaved) {
  BomSession();
  CATDocument* pDrawing = Open("Sheet.CATDrawing", "<Document type=\"CATDrawing\"/>");
  ASSERT_NE(pDrawing, nullptr);
  QKTAuxDrwNodeForSync Record;
  ASSERT_EQ(Record.BuildFromCatDrw(CATIEditor_var(pDrawing)), S_OK);
  // One name climbs out of the directory, one is absolute and one leads into a subdirectory. A
  // file name from the PDM has to be a plain name without a path.
  const std::vector<std::string> names = {"../outside.CATDrawing", "/tmp/abs.CATDrawing", "a/b.CATDrawing"};
  int n = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string key = "D" + std::to_string(++n);
    // The answer carries just the type and id. The name reaches the record through the PDM object,
    // so that is where it is planted.
    Obj(key, "Drawing", {{"CatiaFileName", name}});
    const HRESULT hr = Record.UpdateFromXml(Element(
        "<auxDrwNodeForSync><auxFilePdmNodeForSync pdmStatus=\"EXISTING\"><pdmNode><a name=\"type\">Drawing</a>"
        "<a name=\"id\">" + key + "</a></pdmNode></auxFilePdmNodeForSync></auxDrwNodeForSync>"));
    EXPECT_THAT(hr, FailsWithMessageId("QKTMessageUtil.UnsafeFileName_1150"));
    // Not dirty means that the refusal came before the document was changed.
    EXPECT_FALSE(pDrawing->IsDirty());
  }
  // The same name changes only the file entry.
  Obj("SAME", "Drawing", {{"CatiaFileName", "Sheet.CATDrawing"}});
  ASSERT_EQ(Record.UpdateFromXml(Element(
                "<auxDrwNodeForSync><auxFilePdmNodeForSync pdmStatus=\"EXISTING\"><pdmNode><a name=\"type\">Drawing</a>"
                "<a name=\"id\">SAME</a></pdmNode></auxFilePdmNodeForSync></auxDrwNodeForSync>")),
            S_OK);
  EXPECT_FALSE(pDrawing->IsDirty());
  // A drawing object the server does not have: no node, so the reading fails.
  QKTAuxDrwNodeForSync Fresh;
  ASSERT_EQ(Fresh.BuildFromCatDrw(CATIEditor_var(pDrawing)), S_OK);
  EXPECT_THAT(Fresh.UpdateFromXml(Element("<auxDrwNodeForSync><auxFilePdmNodeForSync pdmStatus=\"NOT_IN_PDM\"/>"
                                           "</auxDrwNodeForSync>")),
              IsNullHandleFailure("m_spIPdmNode"));
}

// Covers how a record finds the class of its CATIA file and the tags under which it writes itself.
TEST_F(CatiaNodeRecordTest, FileTypesOfTheRecords) {
  CATIProduct_var spProduct = PartProduct("ARC", "Arc.CATPart");
  TSTSyncProducts::Part("ARC").m_Type = "DVZArchive";
  QKTChildPsnNodeForSync Record("auxPsnNodeForSync");
  // The build accepts a product that is neither part nor assembly. The refusal comes when the file
  // class is asked for.
  ASSERT_EQ(Record.BuildFromChildPsnNode(spProduct, CATListValCATUnicodeString()), S_OK);
  CATUnicodeString usClass;
  EXPECT_THAT(Record.GetCatiaFilePdmClassName(&usClass),
              IsPreconditionFailure("(*pusCatiaFileType == usCATPRODUCT) || (*pusCatiaFileType == usCATPART)"));
  // The type is changed after the build and the same record now answers Assembly, so the type is
  // read at each call and not kept from the build.
  TSTSyncProducts::Part("ARC").m_Type = "CATProduct";
  ASSERT_EQ(Record.GetCatiaFilePdmClassName(&usClass), S_OK);
  EXPECT_EQ(usClass.StdString(), "Assembly");
  // Neither product nor editor: a drawing's type.
  QKTMainPsnNodeForSync Main;
  ASSERT_EQ(Main.GetCatiaFilePdmClassName(&usClass), S_OK);
  EXPECT_EQ(usClass.StdString(), "Drawing");
  EXPECT_EQ(Main.GetCatiaNodeXmlTag().StdString(), "");
  EXPECT_EQ(Record.GetCatiaNodeXmlTag().StdString(), "psnNode");
  EXPECT_EQ(Record.GetIdentifyingCatiaAttributeXmlTag().StdString(), "CatiaPartNumber");
}

}  // namespace

namespace {

// Adds answers of the PDM for the main node to the fixture above. The objects they name have to be
// created with Obj first.
class MainAnswerTest : public CatiaNodeRecordTest {
 protected:
  // The part entry of an answer. It holds the object's type and id but no part number, which the
  // record must read from the object.
  static std::string PartAnswer(const std::string& iKey) {
    return "<partPdmNodeForSync pdmStatus=\"EXISTING\"><pdmNode><a name=\"type\">Part</a><a name=\"id\">" + iKey +
           "</a></pdmNode></partPdmNodeForSync>";
  }
};

TEST_F(MainAnswerTest, ThePdmsPartNumberRenamesTheProductAndTheFileToUpload) {
  BomSession();
  // The upload text goes in and comes out through the same argument, hence its value before and
  // after the call.
  struct Case {
    std::string name;
    std::string pdmPartNumber;
    std::string upload;
    std::string productAfter, uploadAfter;
  };
  // The upload text follows the rename when it equals the old part number: P1 becomes P&2 with the
  // product. OTHER is a different text and stays, although the product is renamed in that case
  // too.
  const std::vector<Case> cases = {{"another part number", "P&2", "P1", "P&2", "P&2"},
                                   {"another part number, another upload", "P&2", "OTHER", "P&2", "OTHER"},
                                   {"the same part number", "P1", "P1", "P1", "P1"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All the cases use P1, so the links recorded for it must be dropped before the next case
    // counts them.
    TSTSyncProducts::Clear();
    CATIProduct_var spProduct = PartProduct("P1", "M" + std::to_string(++n) + ".CATPart");
    QKTMainPsnNodeForSync Main;
    ASSERT_EQ(Main.BuildFromMainPsnNode(spProduct, CATListValCATUnicodeString()), S_OK);
    const std::string key = "PART" + std::to_string(n);
    // The number the PDM holds for the part. When it differs from the product's, it wins.
    Obj(key, "Part", {{"CatiaPartNumber", c.pdmPartNumber}});
    CATUnicodeString usUpload = c.upload.c_str();
    const HRESULT hr =
        Main.UpdateFromXml(Element("<mainPsnNodeForSync>" + PartAnswer(key) + "</mainPsnNodeForSync>"), &usUpload);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    EXPECT_EQ(spProduct->GetPartNumber().StdString(), c.productAfter);
    EXPECT_EQ(usUpload.StdString(), c.uploadAfter);
    // The link took the PDM's part number (recorded under the product's number of that moment).
    const std::vector<std::string>& links = TSTSyncProducts::Part("P1").m_LinkPartNumbers;
    // With an equal part number no link number may be recorded at all. Otherwise exactly one is
    // expected, so a repeated linking would fail here.
    EXPECT_EQ(links, c.pdmPartNumber == "P1" ? std::vector<std::string>{} : std::vector<std::string>{c.pdmPartNumber});
  }
}

// In BOM mode the answer must name the part, and that part must have a CATIA part number. In
// non-BOM mode an answer may even be empty.
TEST_F(MainAnswerTest, WhatTheAnswerMustHoldByMode) {
  Obj("PART", "Part", {{"CatiaPartNumber", "P1"}});
  // Without any entries, so the record cannot find a part number on it.
  Obj("NOPN", "Part");
  Obj("FILE", "Model");
  // The status differs from that of a built record, which makes it visible whether the file entry
  // was read.
  const std::string file =
      "<mainFilePdmNodeForSync pdmStatus=\"NEW_IN_TRANSACTION\"><pdmNode><a name=\"type\">Model</a>"
      "<a name=\"id\">FILE</a></pdmNode></mainFilePdmNodeForSync>";
  struct Case {
    std::string name;
    bool bom;
    std::string body;
    bool ok;
    // The expected status of the file entry, checked for failing answers too.
    QKTPdmStatus file;
  };
  // Both failing rows contain a valid file entry and still expect NOT_IN_PDM, so a part that
  // cannot be used ends the reading before the file is taken over. Two file entries are not an
  // error: neither is taken and the call succeeds.
  const std::vector<Case> cases = {
      {"BOM, part and file", true, PartAnswer("PART") + file, true, QKT_PDM_STATUS_NEW_IN_TRANSACTION},
      {"BOM, no part", true, file, false, QKT_PDM_STATUS_NOT_IN_PDM},
      {"BOM, part without CATIA part number", true, PartAnswer("NOPN") + file, false, QKT_PDM_STATUS_NOT_IN_PDM},
      {"BOM, two file entries: left as they were", true, PartAnswer("PART") + file + file, true,
       QKT_PDM_STATUS_NOT_IN_PDM},
      {"non-BOM, no part", false, file, true, QKT_PDM_STATUS_NEW_IN_TRANSACTION},
      {"non-BOM, nothing", false, "", true, QKT_PDM_STATUS_NOT_IN_PDM}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bom)
      BomSession();
    else
      NonBomSession();
    TSTSyncProducts::Clear();
    // A new document for each case, so the product starts without anything an earlier answer left
    // behind.
    CATIProduct_var spProduct = PartProduct("P1", "W" + std::to_string(++n) + ".CATPart");
    QKTMainPsnNodeForSync Main;
    ASSERT_EQ(Main.BuildFromMainPsnNode(spProduct, CATListValCATUnicodeString()), S_OK);
    CATUnicodeString usUpload;
    const HRESULT hr = Main.UpdateFromXml(Element("<mainPsnNodeForSync>" + c.body + "</mainPsnNodeForSync>"), &usUpload);
    // The cases fix success or failure, not a particular error code. The attached message is
    // printed when the outcome is not the expected one.
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << AttachedMessage(hr);
    QKTPdmNodeForSync* pFile = nullptr;
    ASSERT_EQ(Main.GetPdmNodesForSync(NULL, &pFile), S_OK);
    EXPECT_EQ(pFile->GetPdmStatus(), c.file);
  }
}

}  // namespace
