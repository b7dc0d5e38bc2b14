/*
 * Checks the knowledge interfaces on a small part document written to a temporary folder and
 * opened anew for each test. The tests reach parameters, design tables and the relation set
 * through publishers, change some of them, and look at what comes back. Where a change has to
 * last, the fixture saves the document, deletes the session and opens the file again, so the later
 * checks read what was stored. Lists are 1-based, and the expected positions follow the order of
 * the objects in the document text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATICkeParm.h"
#include "CATICkeParmFactory.h"
#include "CATICkeRelationSet.h"
#include "CATIDesignTable.h"
#include "CATIDescendants.h"
#include "CATIParmPublisher.h"
#include "CATInit.h"
#include "CATOmbObject.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {

// The three tables cover the three states of a sheet: a relative path, "NONE" and no attribute at
// all. The tests count on two parameters and three tables in this order, so an addition here
// changes their numbers.
const char* const kPart =
    "<Document type=\"CATPart\"><Product partNumber=\"BOLT\">"
    " <Parameter name=\"Length\" type=\"Real\" value=\"40\"/>"
    " <Parameter name=\"Label\" type=\"String\" value=\"M8\"/>"
    " <Relations>"
    "  <DesignTable name=\"Bolts\" sheet=\"tables/Bolts.xls\"/>"
    "  <DesignTable name=\"Empty\" sheet=\"NONE\"/>"
    "  <DesignTable name=\"Nameless\"/>"
    " </Relations>"
    "</Product></Document>";

class KnowledgeTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.CATPart"), kPart));
    HRESULT hr = CATDocumentServices::OpenDocument(m_dir.File("Bolt.CATPart").c_str(), m_doc);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    // A plain pointer into the open document; it is good only as long as the session that holds
    // the document.
    m_product = m_doc->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product);
    ASSERT_NE(m_product, nullptr);
  }
  void TearDown() override { (void)Delete_Session("test"); }  // always succeeds

  // Saving must come before the session is deleted, or the changes are lost. Handles and lists
  // taken earlier belong to the old document, so a test has to fetch them again, as is done here
  // for m_doc and m_product.
  void Reopen() {
    ASSERT_EQ(CATDocumentServices::Save(*m_doc), S_OK);
    ASSERT_EQ(Delete_Session("test"), S_OK);
    ASSERT_EQ(CATDocumentServices::OpenDocument(m_dir.File("Bolt.CATPart").c_str(), m_doc), S_OK);
    m_product = m_doc->GetRootObject()->GetFirstChildOfKind(CATOmbKinds::Product);
  }
  CATListValCATBaseUnknown_var All(CATOmbObject* iObject, const char* iInterface) {
    CATListValCATBaseUnknown_var list;
    CATIParmPublisher_var publisher(iObject);
    // EXPECT and the test below stand in for ASSERT, which cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(!!publisher);
    if (!!publisher) publisher->GetAllChildren(iInterface, list);
    return list;
  }

  TempFolder m_dir;
  CATDocument* m_doc = nullptr;
  CATOmbObject* m_product = nullptr;
};

TEST_F(KnowledgeTest, ParametersAreReadTypedAndWritten) {
  CATListValCATBaseUnknown_var parms = All(m_product, "CATICkeParm");
  ASSERT_EQ(parms.Size(), 2);
  CATICkeParm_var length(parms[1]), label(parms[2]);
  EXPECT_EQ(length->Name(), "Length");
  EXPECT_EQ(length->Type(), "Real");
  EXPECT_EQ(length->Show(), "40");
  // "forty" is no number, so the "Real" parameter refuses it; "42.5" on the next line passes.
  EXPECT_EQ(length->Valuate("forty"), E_INVALIDARG);
  EXPECT_EQ(length->Valuate("42.5"), S_OK);
  // These characters have a meaning in the markup of the file, so the text comes back whole only
  // if saving and reading treat them as data.
  EXPECT_EQ(label->Valuate("M8 <fine> & \"long\""), S_OK);
  label->SetHidden(CATCke::True);
  // Changes made through the interfaces must mark the document as changed.
  EXPECT_TRUE(m_doc->IsDirty());
  Reopen();

  parms = All(m_product, "CATICkeParm");
  ASSERT_EQ(parms.Size(), 2);
  EXPECT_EQ(CATICkeParm_var(parms[1])->Show(), "42.5");
  EXPECT_EQ(CATICkeParm_var(parms[2])->Show(), "M8 <fine> & \"long\"");
  EXPECT_EQ(CATICkeParm_var(parms[2])->IsHidden(), CATCke::True);
}

TEST_F(KnowledgeTest, NewStringParametersArePublishedWhereAppended) {
  CATInit_var init(m_doc);
  CATBaseUnknown* container = init->GetRootContainer("CATICkeParmFactory");
  ASSERT_NE(container, nullptr);
  CATICkeParmFactory_var factory(container);
  // The handle above keeps its own reference, so the one from GetRootContainer is given back.
  container->Release();
  ASSERT_TRUE(!!factory);
  // The factory makes no parameter without a name.
  EXPECT_TRUE(!factory->CreateString("", "x"));
  CATICkeParm_var parm = factory->CreateString("Drawing\\Title", "Bolt");
  ASSERT_TRUE(!!parm);
  EXPECT_EQ(parm->Type(), "String");
  CATIParmPublisher_var publisher(m_product);
  ASSERT_EQ(publisher->Append(parm), S_OK);
  EXPECT_EQ(publisher->Append(parm), E_FAIL);  // it belongs to the product now
  Reopen();
  CATListValCATBaseUnknown_var parms = All(m_product, "CATICkeParm");
  // Two parameters from the file and the appended one. The new one comes last, since the relation
  // set before it holds no parameters.
  ASSERT_EQ(parms.Size(), 3);
  EXPECT_EQ(CATICkeParm_var(parms[3])->Name(), "Drawing\\Title");
  // The earlier publisher belongs to the document before Reopen, so a new one is made from the new
  // m_product.
  CATIParmPublisher_var again(m_product);
  ASSERT_EQ(again->RemoveChild(parms[3]), S_OK);
  EXPECT_EQ(All(m_product, "CATICkeParm").Size(), 2);
}

TEST_F(KnowledgeTest, DesignTablesAndTheirChangeableSheetPath) {
  CATOmbObject* relations = m_product->GetFirstChildOfKind(CATOmbKinds::Relations);
  ASSERT_NE(relations, nullptr);
  CATListValCATBaseUnknown_var tables = All(relations, "CATIDesignTable");
  // The tables without a file count too.
  ASSERT_EQ(tables.Size(), 3);
  CATIDesignTable_var bolts(tables[1]), empty(tables[2]), nameless(tables[3]);
  EXPECT_EQ(bolts->Name(), "Bolts");

  CATICkeSheet_var sheet;
  ASSERT_EQ(bolts->GetSheet(sheet), S_OK);
  ASSERT_TRUE(!!sheet);
  EXPECT_EQ(sheet->FilePath(), m_dir.File("tables/Bolts.xls").c_str());  // relative to the document
  ASSERT_EQ(empty->GetSheet(sheet), S_OK);
  EXPECT_EQ(sheet->FilePath(), "NONE");
  // The handle still holds the sheet of the table before, so the next line shows that a failed
  // GetSheet clears it.
  EXPECT_EQ(nameless->GetSheet(sheet), E_FAIL);
  EXPECT_TRUE(!sheet);

  ASSERT_EQ(bolts->GetSheet(sheet), S_OK);
  EXPECT_FALSE(sheet->SetFilePath(""));
  EXPECT_TRUE(sheet->SetFilePath("/xmap/Bolts.xls"));
  Reopen();
  // Asked from the product this time: the tables lie one level deeper, inside the relation set.
  tables = All(m_product, "CATIDesignTable");
  ASSERT_EQ(tables.Size(), 3);
  ASSERT_EQ(CATIDesignTable_var(tables[1])->GetSheet(sheet), S_OK);
  // An absolute path comes back as it was set, not joined to the document's folder.
  EXPECT_EQ(sheet->FilePath(), "/xmap/Bolts.xls");

  // A new design table goes into the relation set.
  CATBaseUnknown* container = nullptr;
  CATInit_var init(m_doc);
  container = init->GetRootContainer("CATICkeParmFactory");
  ASSERT_NE(container, nullptr);
  CATICkeParmFactory_var factory(container);
  container->Release();
  CATIDesignTable_var nuts = factory->CreateDesignTable("Nuts", "Nuts.xls");
  ASSERT_TRUE(!!nuts);
  ASSERT_EQ(CATIParmPublisher_var(m_product->GetFirstChildOfKind(CATOmbKinds::Relations))->Append(nuts), S_OK);
  // Three tables from the file and the new one.
  EXPECT_EQ(All(m_product, "CATIDesignTable").Size(), 4);
}

TEST_F(KnowledgeTest, RelationSetIsFoundBelowItsProduct) {
  CATListValCATBaseUnknown_var sets;
  CATIParmPublisher_var(m_product)->GetDirectChildren("CATICkeRelationSet", sets);
  // Only direct children are asked, and the parameters beside the relation set do not answer this
  // interface.
  ASSERT_EQ(sets.Size(), 1);
  CATICkeRelationSet_var set(sets[1]);
  ASSERT_TRUE(!!set);
  EXPECT_EQ(set->GetDesignTableCount(), 3);
  CATListValCATBaseUnknown_var tables;
  // A second way to the same three tables, which must agree with the count above.
  ASSERT_EQ(CATIDescendants_var(sets[1])->GetAllChildren("CATIDesignTable", tables), S_OK);
  EXPECT_EQ(tables.Size(), 3);
  // The product itself is no relation set.
  EXPECT_TRUE(!CATICkeRelationSet_var(m_product));
}

}  // namespace
