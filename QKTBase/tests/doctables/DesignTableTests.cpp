// Design tables of stand-in documents against the PDM: the names of their sheet files, copies
// into a temporary exchange map, the collection of a product's design tables and their
// classification against PDM doubles and the session index.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATIDesignTable.h"
#include "CATIParmPublisher.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATSession.h"
#include "QKTDesignTable.h"
#include "QKTDesignTableUtil.h"
#include "QKTDocUtil.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIPdmNode.h"
#include "QKTLoadManager.h"
#include "PdmGraphTestSupport.h"
#include "TSTLoadManagerDoubles.h"
#include "TSTProductLinks.h"

namespace {

using graphtest::GraphTest;
using testing::ElementsAre;

// Holds two places for sheet files: the exchange map, reached through X(), and m_Outside for
// sheets that have not been copied there yet. The product links are shared static state, which is
// why they are cleared both before and after a test.
class DesignTableTest : public GraphTest {
 protected:
  // The base set-up must run first, since m_Dir is used here. mkdir fails on an existing
  // directory, so each test needs a fresh m_Dir.
  void SetUp() override {
    GraphTest::SetUp();
    TSTProductLinks::Clear();
    // The expectations below are built from these values: "TableDoc" is the part after the slash
    // in infos such as "Bolts/TableDoc", and "DesTab" is the relation type that ties a table
    // object to the CATIA file.
    Session({{"UseDesignTables", "true"},
             {"CatiaDesignTableRelType", "DesTab"},
             {"CATPartType", "Model"},
             {"CATProductType", "Assembly"},
             {"CATDesignTableType", "TableDoc"}});
    m_Outside = m_Dir + "/outside";
    ASSERT_EQ(mkdir(m_Outside.c_str(), 0700), 0);
  }
  void TearDown() override {
    (void)Delete_Session("test");  // always succeeds
    TSTProductLinks::Clear();
    GraphTest::TearDown();
  }

  // Only builds the path; the file has to be written separately.
  std::string X(const std::string& iName) const { return m_ExMap + "/" + iName; }
  // A stand-in part "BOLT" whose design tables read the given sheet files.
  CATDocument* Part(const std::vector<std::string>& iSheets, const std::string& iName = "Bolt.CATPart") {
    // The part number is BOLT whatever iName is, so parts opened under different file names all
    // lead to the same entry in FileNodes(). Tables are named T1, T2 and so on. The sheet text
    // goes into the XML as it stands, so a caller must escape & and quotes.
    std::string text = "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"><Relations>";
    int n = 0;
    for (const std::string& sheet : iSheets)
      text += "<DesignTable name=\"T" + std::to_string(++n) + "\" sheet=\"" + sheet + "\"/>";
    text += "</Relations></Product></Document>";
    return Open(X(iName), text);
  }
  // Writes the text and then loads it from disk. ASSERT macros only work in functions returning
  // void, so a failure here is recorded but the test goes on with whatever pDoc holds.
  CATDocument* Open(const std::string& iPath, const std::string& iText) {
    EXPECT_TRUE(WriteTextFile(iPath, iText));
    CATDocument* pDoc = nullptr;
    const HRESULT hr = CATDocumentServices::OpenDocument(iPath.c_str(), pDoc);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return pDoc;
  }
  // Dereferences the document, so it must not be null.
  static CATIProduct_var Root(CATDocument* pDoc) {
    CATIProduct_var spRoot;
    EXPECT_EQ(QKTDocUtil::GetDocumentRootProduct(*pDoc, &spRoot), S_OK);
    return spRoot;
  }
  // The two null arguments show that the info list and the found flag are optional. Tests that
  // expect the collection to fail call GetDesignTables directly, because this helper records a
  // failure.
  static CATListValQKTDesignTable Tables(CATDocument* pDoc) {
    CATListValQKTDesignTable tables;
    const HRESULT hr = QKTDesignTableUtil::GetDesignTables(Root(pDoc), &tables, nullptr, nullptr);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return tables;
  }
  // Positions in these lists start at 1. Passing true asks for the name with its extension.
  static std::vector<std::string> Names(const CATListValQKTDesignTable& iTables) {
    std::vector<std::string> names;
    for (int i = 1; i <= iTables.Size(); ++i) {
      CATUnicodeString usName;
      EXPECT_EQ(iTables[i].GetFileName(&usName, true), S_OK);
      names.push_back(usName.StdString());
    }
    return names;
  }
  // A design-table PDM object of the sheet file's name; registered in the PDM graph.
  CATBaseUnknown_var TableObject(const std::string& iKey, const std::string& iPdmObjName,
                                 const std::map<std::string, std::string>& iMore = {}) {
    std::map<std::string, std::string> info = {{"QktPdmFileObjInfo", iPdmObjName + "/TableDoc"},
                                                {"CatiaFileName", iPdmObjName + ".xls"}};
    // insert does not replace keys that are already there, so iMore can add entries but not change
    // the two above. To change one, assign to the info after creation.
    info.insert(iMore.begin(), iMore.end());
    CATBaseUnknown_var spObj = TSTGraphObj::Create(iKey, "TableDoc", info);
    // Index entries refer to a PDM object by its id. Making it equal to the key lets tests put the
    // key into the session index and get this object back.
    TSTGraph(spObj).strings["id"] = iKey;
    Register(spObj);
    return spObj;
  }
  // Marks the exchange-map file as unchanged since the last PDM update.
  static void RecordUnchanged(const std::string& iName, const std::string& iPath) {
    // Records the time the file has now, so the file must already be written and must not be
    // written again afterwards.
    CATUnicodeString usTime;
    ASSERT_EQ(QKTFileUtil::GetLastModificationFromFile(iPath.c_str(), &usTime), S_OK);
    ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation(iName.c_str(), "2020", usTime, usTime), S_OK);
  }
  // The recorded time "1" does not match the real time of the file, so the file counts as changed.
  static void RecordChanged(const std::string& iName) {
    ASSERT_EQ(QKTGlobVarsUtil::SetDownloadedFileInformation(iName.c_str(), "2020", "1", "1"), S_OK);
  }

  std::string m_Outside;
};

// Runs the classification once in the constructor and keeps every result list for the test to look
// at. Tables are paired by position with PDM objects for dirty and newlyRelated, but with
// relations for untouched. surplus holds relations without a table, and fresh has no partner list.
struct Classified {
  CATListValQKTDesignTable dirty, fresh, newlyRelated, untouched;
  CATListValCATBaseUnknown_var dirtyObjs, newlyRelatedObjs, surplus, untouchedRels;
  // Starts as a failure, so the result can only read as success once the call has returned it.
  HRESULT hr = E_FAIL;

  explicit Classified(const CATIProduct_var& spProduct) {
    hr = QKTDesignTableUtil::GetDesignTableInformation(spProduct, &dirty, &dirtyObjs, &fresh, &newlyRelated,
                                                       &newlyRelatedObjs, &surplus, &untouched, &untouchedRels, "test");
  }
};

std::vector<std::string> Keys(const CATListValCATBaseUnknown_var& iNodes) { return graphtest::Keys(iNodes); }

// ---- The record ---------------------------------------------------------------------------

TEST_F(DesignTableTest, SheetFileNamesXmlAndText) {
  ASSERT_TRUE(WriteTextFile(X("Bolts.xls"), "b"));
  ASSERT_TRUE(WriteTextFile(X("a.b.xls"), "a"));
  ASSERT_TRUE(WriteTextFile(X("R&D \"x\".xls"), "r"));
  // The file names on disk hold the plain characters, while the document is XML and needs them
  // escaped. After parsing both are the same name.
  CATListValQKTDesignTable tables = Tables(Part({X("Bolts.xls"), X("a.b.xls"), X("R&amp;D &quot;x&quot;.xls")}));
  ASSERT_EQ(tables.Size(), 3);

  // The PDM object name is the file name without its last extension only: "a.b.xls" gives "a.b",
  // not "a".
  struct Row {
    const char* fileName;
    const char* pdmObjName;
    const char* xml;
  } rows[] = {
      {"Bolts.xls", "Bolts", "<catiaDesignTable pdmObjName=\"Bolts\" fileName=\"Bolts.xls\"></catiaDesignTable>"},
      {"a.b.xls", "a.b", "<catiaDesignTable pdmObjName=\"a.b\" fileName=\"a.b.xls\"></catiaDesignTable>"},
      // Names from the file system are escaped once by the writer.
      {"R&D \"x\".xls", "R&D \"x\"",
       "<catiaDesignTable pdmObjName=\"R&amp;D &quot;x&quot;\" fileName=\"R&amp;D &quot;x&quot;.xls\">"
       "</catiaDesignTable>"},
  };
  for (int i = 0; i < 3; ++i) {
    // The list counts from 1, the rows from 0.
    const QKTDesignTable& table = tables[i + 1];
    SCOPED_TRACE(rows[i].fileName);
    // The XML text starts with content of its own because ToXml appends to the string instead of
    // replacing it.
    CATUnicodeString usPath, usName, usObjName, usInfo, usXml("<x/>");
    EXPECT_EQ(table.GetFilePath(&usPath), S_OK);
    EXPECT_EQ(usPath, X(rows[i].fileName).c_str());
    EXPECT_EQ(table.GetFileName(&usName, true), S_OK);
    EXPECT_EQ(usName, rows[i].fileName);
    EXPECT_EQ(table.GetFileName(&usObjName, false), S_OK);
    EXPECT_EQ(usObjName, rows[i].pdmObjName);
    EXPECT_EQ(table.GetPdmFileObjInfo(&usInfo), S_OK);
    // Object name, slash and the session's CATDesignTableType. The same text is the key under
    // which the session index finds the PDM object.
    EXPECT_EQ(usInfo, std::string(rows[i].pdmObjName) + "/TableDoc");
    EXPECT_EQ(table.ToXml(&usXml), S_OK);
    EXPECT_EQ(usXml, std::string("<x/>") + rows[i].xml);
    EXPECT_EQ(table.ToString(), std::string("Design Table: '") + rows[i].pdmObjName + "' / '" + rows[i].fileName + "'");
  }
}

TEST_F(DesignTableTest, SheetWithoutExtensionOrFileAndEmptyRecord) {
  ASSERT_TRUE(WriteTextFile(X("Bolts"), "b"));
  CATDocument* pBolt = Part({X("Bolts")});
  // The collection drops a sheet file without extension: it names no PDM object.
  EXPECT_EQ(Tables(pBolt).Size(), 0);
  CATListValCATBaseUnknown_var boltTables;
  // Since the collection leaves this table out, it is fetched straight from the relations, so that
  // the record's own handling of such a name can be tested.
  CATIParmPublisher_var(Root(pBolt))->GetAllChildren("CATIDesignTable", boltTables);
  CATListValQKTDesignTable tables;
  tables.Append(QKTDesignTable(CATIDesignTable_var(boltTables[1])));
  CATUnicodeString usName, usInfo, usXml;
  // The call fails because there is no extension to cut off, yet the output still receives the
  // whole name. Callers have to look at the result code and not at the text.
  EXPECT_TRUE(FAILED(tables[1].GetFileName(&usName, false)));
  EXPECT_EQ(usName, "Bolts");
  EXPECT_TRUE(FAILED(tables[1].GetPdmFileObjInfo(&usInfo)));
  // Without a PDM object name no XML is produced, and the string stays as it was instead of
  // getting half an element.
  EXPECT_TRUE(FAILED(tables[1].ToXml(&usXml)));
  EXPECT_EQ(usXml, "");
  EXPECT_EQ(tables[1].ToString(), "Design Table: 'Bolts' / ''");

  // A sheet without a file: "NONE" is handed out with a failure that carries no error.
  CATDocument* pDoc = Part({"NONE"}, "Nut.CATPart");
  CATListValCATBaseUnknown_var candidates;
  CATIParmPublisher_var(Root(pDoc))->GetAllChildren("CATIDesignTable", candidates);
  ASSERT_EQ(candidates.Size(), 1);
  QKTDesignTable none{CATIDesignTable_var(candidates[1])};
  CATUnicodeString usPath;
  EXPECT_THAT(none.GetFilePath(&usPath), IsPlainFailure());
  EXPECT_EQ(usPath, "NONE");
  // With no sheet file there is nothing to copy, so this is a failure and not a silent success.
  EXPECT_TRUE(FAILED(none.CopyToExMap()));

  QKTDesignTable empty;
  // An empty record is not equal to anything, not even to itself. Code that searches a list by
  // comparison will therefore never find one.
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(empty == empty, 0);
  EXPECT_EQ(empty != empty, 1);
  // Reset because ToXml appends.
  usXml = "";
  // Writing an empty record succeeds, with "-" in place of both names, whereas a record with an
  // unusable file name fails.
  EXPECT_EQ(empty.ToXml(&usXml), S_OK);
  EXPECT_EQ(usXml, "<catiaDesignTable pdmObjName=\"-\" fileName=\"-\"></catiaDesignTable>");
  EXPECT_EQ(empty.ToString(), "Design Table: '-' / '-'");
  EXPECT_TRUE(FAILED(empty.SetCatiaDesignTableObject(CATIDesignTable_var())));

  // Records on one design table are equal, on two tables of one sheet file not.
  QKTDesignTable same{CATIDesignTable_var(candidates[1])};
  EXPECT_EQ(none == same, 1);
  EXPECT_EQ(none != same, 0);
  CATListValCATBaseUnknown_var more;
  // A second document with its own table. Both sheets read "NONE", so only a comparison of the
  // table objects can tell the records apart.
  CATIParmPublisher_var(Root(Part({"NONE"}, "Other.CATPart")))->GetAllChildren("CATIDesignTable", more);
  EXPECT_EQ(none == QKTDesignTable(CATIDesignTable_var(more[1])), 0);
}

TEST_F(DesignTableTest, CopyToExMapPointsTheSheetAtTheCopyOnce) {
  const std::string outside = m_Outside + "/Bolts.xls";
  ASSERT_TRUE(WriteTextFile(outside, "rows"));
  // The collection accepts a sheet that lies outside the exchange map; moving it there is left to
  // CopyToExMap.
  CATListValQKTDesignTable tables = Tables(Part({outside}));
  ASSERT_EQ(tables.Size(), 1);
  ASSERT_EQ(tables[1].CopyToExMap(), S_OK);
  EXPECT_EQ(ReadTextFile(X("Bolts.xls")), "rows");
  CATUnicodeString usPath;
  // Copying also changes the design table itself: its sheet now names the copy, and later calls on
  // the record use the new path.
  ASSERT_EQ(tables[1].GetFilePath(&usPath), S_OK);
  EXPECT_EQ(usPath, X("Bolts.xls").c_str());
  // Already in the exchange map: nothing is copied again.
  ASSERT_TRUE(WriteTextFile(outside, "changed"));
  // The source has new content by now, so a second copy would show as "changed" in the exchange
  // map.
  ASSERT_EQ(tables[1].CopyToExMap(), S_OK);
  EXPECT_EQ(ReadTextFile(X("Bolts.xls")), "rows");

  // A missing source fails and leaves the sheet as it was.
  ASSERT_TRUE(WriteTextFile(m_Outside + "/Nuts.xls", "n"));
  CATListValQKTDesignTable nuts = Tables(Part({m_Outside + "/Nuts.xls"}, "Nut.CATPart"));
  // The file is removed only after the collection, which refuses a table whose sheet file is
  // missing.
  ASSERT_EQ(unlink((m_Outside + "/Nuts.xls").c_str()), 0);
  EXPECT_TRUE(FAILED(nuts[1].CopyToExMap()));
  // The path must still be the old one: a sheet pointed at a copy that was never made would lose
  // its source.
  ASSERT_EQ(nuts[1].GetFilePath(&usPath), S_OK);
  EXPECT_EQ(usPath, (m_Outside + "/Nuts.xls").c_str());
}

TEST_F(DesignTableTest, CorrespondingPdmObjectComesFromTheSessionIndex) {
  ASSERT_TRUE(WriteTextFile(X("Bolts.xls"), "b"));
  CATListValQKTDesignTable tables = Tables(Part({X("Bolts.xls")}));
  QKTIPdmNode_var spNode;
  // Without an index entry the lookup fails without an attached error, so "not known in this
  // session" can be told from a real error.
  EXPECT_THAT(tables[1].GetCorrespondingPdmObject(&spNode), IsPlainFailure());
  CATBaseUnknown_var spObj = TableObject("T1", "Bolts");
  // Links the info text "Bolts/TableDoc" to the id "T1". The record builds the same text from its
  // file name and the session's table type, and the id leads to the registered object.
  ASSERT_EQ(QKTLoadManagerTestAccess::Update(g_QKTLoadManager, QKTLoadManagerTestAccess::PdmObjNameToFile,
                                             "Bolts/TableDoc", "T1"),
            S_OK);
  ASSERT_EQ(tables[1].GetCorrespondingPdmObject(&spNode), S_OK);
  EXPECT_TRUE(spNode == spObj);
}

// ---- Collecting ---------------------------------------------------------------------------

TEST_F(DesignTableTest, CollectionRefusesMissingAndCollidingSheetFiles) {
  for (const char* name : {"Bolts.xls", "Bolts.txt", "Nuts.xls"}) ASSERT_TRUE(WriteTextFile(X(name), "x"));
  // Empty and "NONE" sheets are passed over.
  EXPECT_THAT(Names(Tables(Part({X("Nuts.xls"), "", "NONE", X("Bolts.xls")}))), ElementsAre("Nuts.xls", "Bolts.xls"));

  CATListValQKTDesignTable tables;
  // Bolts.xls and Bolts.txt both shorten to the PDM object name "Bolts" and would claim the same
  // object. The clash is found although another table stands between them.
  HRESULT hr = QKTDesignTableUtil::GetDesignTables(Root(Part({X("Bolts.xls"), X("Nuts.xls"), X("Bolts.txt")}, "B.CATPart")),
                                                   &tables, nullptr, nullptr);
  ASSERT_THAT(hr, FailsWithMessageId("QKTMessageUtil.DuplicateDesignTable_1123"));
  // The order of the parameters is fixed by the message: the shared object name, the earlier file,
  // the later file, then the part number.
  EXPECT_THAT(CATError::CATGetLastError(hr)->GetNLSParameters(),
              ElementsAre(CATUnicodeString("Bolts"), CATUnicodeString("Bolts.xls"), CATUnicodeString("Bolts.txt"),
                          CATUnicodeString("BOLT")));

  // Gone.xls was never written. One missing file fails the whole collection, even though Nuts.xls
  // exists.
  hr = QKTDesignTableUtil::GetDesignTables(Root(Part({X("Nuts.xls"), X("Gone.xls")}, "C.CATPart")), &tables, nullptr,
                                           nullptr);
  ASSERT_THAT(hr, FailsWithMessageId("QKTMessageUtil.DesignTableFileDoesNotExist_1124"));
  // Here the part number comes first, followed by the full path instead of the bare file name.
  EXPECT_THAT(CATError::CATGetLastError(hr)->GetNLSParameters(),
              ElementsAre(CATUnicodeString("BOLT"), CATUnicodeString(X("Gone.xls").c_str())));
}

TEST_F(DesignTableTest, ProductDocumentKeepsItsTablesInItsFirstRelationSet) {
  for (const char* name : {"Bolts.xls", "Nuts.xls"}) ASSERT_TRUE(WriteTextFile(X(name), "x"));
  // Both sheet files exist, so the table in the second relation set is not left out for lack of a
  // file but because of where it stands.
  CATDocument* pDoc = Open(X("Asm.CATProduct"),
                           "<Document type=\"CATProduct\"><Product partNumber=\"ASM\">"
                           "<Relations><DesignTable name=\"A\" sheet=\"" + X("Bolts.xls") + "\"/></Relations>"
                           "<Relations><DesignTable name=\"B\" sheet=\"" + X("Nuts.xls") + "\"/></Relations>"
                           "</Product></Document>");
  CATListValQKTDesignTable tables;
  // The infos are filled along with the tables, one "name/type" text for each table that was
  // taken.
  CATListValCATUnicodeString infos;
  unsigned char bFound = 0;
  ASSERT_EQ(QKTDesignTableUtil::GetDesignTables(Root(pDoc), &tables, &infos, &bFound), S_OK);
  EXPECT_EQ(bFound, 1);
  EXPECT_THAT(Names(tables), ElementsAre("Bolts.xls"));
  EXPECT_THAT(infos.Vector(), ElementsAre(CATUnicodeString("Bolts/TableDoc")));
}

// ---- Classification -----------------------------------------------------------------------

TEST_F(DesignTableTest, PartWhoseFileIsUnknownToThePdmHasOnlyNewTables) {
  for (const char* name : {"Bolts.xls", "Nuts.xls"}) ASSERT_TRUE(WriteTextFile(X(name), "x"));
  // No entry for "BOLT" is put into FileNodes(), so there is no CATIA file whose relations could
  // be compared, and both tables count as new.
  Classified c(Root(Part({X("Bolts.xls"), X("Nuts.xls")})));
  ASSERT_EQ(c.hr, S_OK) << AttachedMessage(c.hr);
  EXPECT_THAT(Names(c.fresh), ElementsAre("Bolts.xls", "Nuts.xls"));
  // Sizes are not negative, so a sum of 0 means that each of these lists is empty.
  EXPECT_EQ(c.dirty.Size() + c.newlyRelated.Size() + c.untouched.Size() + c.surplus.Size(), 0);

  // Without design tables in the session every list stays empty.
  Session({{"UseDesignTables", "false"}, {"CatiaDesignTableRelType", "DesTab"}, {"CATDesignTableType", "TableDoc"}});
  // Bolts.xls still exists and would be listed as new, as above, if design tables were switched
  // on.
  Classified off(Root(Part({X("Bolts.xls")}, "Off.CATPart")));
  ASSERT_EQ(off.hr, S_OK);
  EXPECT_EQ(off.fresh.Size(), 0);
}

// Covers each outcome in one part. A table related to the CATIA file is untouched or dirty, a
// relation without a table is surplus, a table known only to the session index is newly related,
// and the rest are new.
TEST_F(DesignTableTest, RelatedTablesAreUntouchedDirtyOrSurplusAndLoadedOnesNewlyRelated) {
  const std::string outsideBolts = m_Outside + "/Bolts.xls";
  for (const std::string& path : {X("Bolts.xls"), X("Nuts.xls"), X("Pins.xls"), X("Rings.xls"), X("Caps.xls"),
                                  X("Keys.xls"), outsideBolts})
    ASSERT_TRUE(WriteTextFile(path, "x"));
  // Has to follow the loop that writes the files, since it reads their modification times.
  RecordUnchanged("Bolts.xls", X("Bolts.xls"));
  RecordChanged("Nuts.xls");
  RecordUnchanged("Rings.xls", X("Rings.xls"));

  // The part's CATIA file in the PDM, related to Bolts, Nuts, Rings (without a file) and Gears
  // (no longer used); Pins and Caps loaded but not related; Keys unknown.
  CATBaseUnknown_var spFile = TSTGraphObj::Create("F", "Model", {{"QktPdmFileObjInfo", "Bolt/Model"}});
  Register(spFile);
  // The classification gets from the product to its CATIA file through the part number, which
  // Part() sets to BOLT.
  TSTProductLinks::FileNodes()["BOLT"] = spFile;
  std::map<std::string, CATBaseUnknown_var> rels;
  for (const char* name : {"Bolts", "Nuts", "Rings", "Gears"}) {
    CATBaseUnknown_var spObj = TableObject(std::string("T-") + name, name);
    // Rings.xls is recorded as unchanged, but its PDM object has no file. That alone makes the
    // table dirty, because there is nothing in the PDM that the local file could match.
    if (std::string(name) == "Rings") TSTGraph(spObj).info["QktHasFile"] = "false";
    rels[name] = TSTGraphRel::Create(std::string("R-") + name, "DesTab");
    // Gears gets an object and a relation like the others, but no sheet of the part uses it, so
    // its relation ends up in surplus.
    Link(spFile, rels[name], spObj);
  }
  CATBaseUnknown_var spPins = TableObject("T-Pins", "Pins"), spCaps = TableObject("T-Caps", "Caps");
  typedef QKTLoadManagerTestAccess A;
  // Pins and Caps have PDM objects that the session index knows, but no relation from the CATIA
  // file. Only the relation is missing, so they must not be treated as new.
  ASSERT_EQ(A::Update(g_QKTLoadManager, A::PdmObjNameToFile, "Pins/TableDoc", "T-Pins"), S_OK);
  ASSERT_EQ(A::Update(g_QKTLoadManager, A::PdmObjNameToFile, "Caps/TableDoc", "T-Caps"), S_OK);

  // The sheets are deliberately mixed with respect to their outcome. Each result list keeps their
  // order: Nuts before Rings, Pins before Caps.
  CATDocument* pDoc = Part({X("Bolts.xls"), X("Nuts.xls"), X("Pins.xls"), X("Rings.xls"), X("Caps.xls"), X("Keys.xls")});
  Classified c(Root(pDoc));
  ASSERT_EQ(c.hr, S_OK) << AttachedMessage(c.hr);
  EXPECT_THAT(Names(c.untouched), ElementsAre("Bolts.xls"));
  EXPECT_THAT(Keys(c.untouchedRels), ElementsAre("R-Bolts"));
  EXPECT_THAT(Names(c.dirty), ElementsAre("Nuts.xls", "Rings.xls"));
  // Position by position these belong to the dirty tables: T-Nuts to Nuts.xls, T-Rings to
  // Rings.xls.
  EXPECT_THAT(Keys(c.dirtyObjs), ElementsAre("T-Nuts", "T-Rings"));
  EXPECT_THAT(Keys(c.surplus), ElementsAre("R-Gears"));
  EXPECT_THAT(Names(c.newlyRelated), ElementsAre("Pins.xls", "Caps.xls"));
  EXPECT_THAT(Keys(c.newlyRelatedObjs), ElementsAre("T-Pins", "T-Caps"));
  EXPECT_THAT(Names(c.fresh), ElementsAre("Keys.xls"));

  // A sheet that lies outside the exchange map is dirty even when the PDM holds it unchanged.
  Classified moved(Root(Part({outsideBolts}, "Moved.CATPart")));
  ASSERT_EQ(moved.hr, S_OK) << AttachedMessage(moved.hr);
  // Bolts.xls was untouched above with the same relation and the same record. The only difference
  // is the path of the sheet.
  EXPECT_THAT(Names(moved.dirty), ElementsAre("Bolts.xls"));
  // This part uses only Bolts, so the relations to Nuts, Rings and Gears are left over. R-Bolts is
  // not among them, as a dirty table still keeps its relation.
  EXPECT_THAT(Keys(moved.surplus), ElementsAre("R-Nuts", "R-Rings", "R-Gears"));
}

TEST_F(DesignTableTest, ListsComeInPairs) {
  ASSERT_TRUE(WriteTextFile(X("Bolts.xls"), "x"));
  CATIProduct_var spRoot = Root(Part({X("Bolts.xls")}));
  CATListValQKTDesignTable tables;
  CATListValCATBaseUnknown_var nodes;
  // A list of dirty tables without the list of their PDM objects would be of no use to a caller
  // who has to update them, so the call is refused and the missing parameter named.
  EXPECT_THAT(QKTDesignTableUtil::GetDesignTableInformation(spRoot, &tables, nullptr, nullptr, nullptr, nullptr,
                                                            nullptr, nullptr, nullptr, "test"),
              IsPreconditionFailure("pDirtyDesignTablesPdmObjNodes != NULL"));
  // The check works in the other direction too: untouched relations cannot be asked for without
  // their tables.
  EXPECT_THAT(QKTDesignTableUtil::GetDesignTableInformation(spRoot, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                            nullptr, &nodes, "test"),
              IsPreconditionFailure("pUntouchedDesignTables != NULL"));
  // Only the new list asked for.
  EXPECT_EQ(QKTDesignTableUtil::GetDesignTableInformation(spRoot, nullptr, nullptr, &tables, nullptr, nullptr, nullptr,
                                                          nullptr, nullptr, "test"),
            S_OK);
  // New tables have no PDM object yet, so their list needs no partner and may be requested alone.
  EXPECT_EQ(tables.Size(), 1);
}

TEST_F(DesignTableTest, RelatedTableObjectsAreLinkedInTheSessionIndexOnce) {
  CATBaseUnknown_var spFile = TSTGraphObj::Create("F", "Model", {{"QktPdmFileObjInfo", "Bolt/Model"}});
  Register(spFile);
  CATBaseUnknown_var spBolts = TableObject("T-Bolts", "Bolts"), spNuts = TableObject("T-Nuts", "Nuts");
  Link(spFile, TSTGraphRel::Create("R1", "DesTab"), spBolts);
  Link(spFile, TSTGraphRel::Create("R2", "DesTab"), spNuts);
  // The object is of type TableDoc like the others, but it hangs on a relation of another type. It
  // must stay out of the index, so the relation type decides.
  Link(spFile, TSTGraphRel::Create("R3", "Other"), TableObject("T-Other", "Other"));
  typedef QKTLoadManagerTestAccess A;
  // An entry for Nuts exists before the call. It must win over the related T-Nuts, since a link
  // already made in the session is not replaced.
  ASSERT_EQ(A::Update(g_QKTLoadManager, A::PdmObjNameToFile, "Nuts/TableDoc", "T-Earlier"), S_OK);

  HRESULT hr = QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr(spFile);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // Bolts had no entry, so it is linked to the related object; the key is the object's info text
  // and the value its id.
  EXPECT_EQ(A::LinkOf(g_QKTLoadManager, A::PdmObjNameToFile, "Bolts/TableDoc"), "T-Bolts");
  EXPECT_EQ(A::LinkOf(g_QKTLoadManager, A::PdmObjNameToFile, "Nuts/TableDoc"), "T-Earlier");
  EXPECT_FALSE(A::LinkOf(g_QKTLoadManager, A::PdmObjNameToFile, "Other/TableDoc").has_value());

  // Without design tables in the session nothing is related.
  g_QKTLoadManager.Init();
  Session({{"UseDesignTables", "false"}, {"CATDesignTableType", "TableDoc"}});
  ASSERT_EQ(QKTDesignTableUtil::AddRelatedDesTabPdmObjsToLoadMgr(spFile), S_OK);
  // spFile still has its DesTab relations, so an empty index shows that the session setting
  // stopped the call, which nevertheless reports success.
  EXPECT_EQ(A::LinkCount(g_QKTLoadManager, A::PdmObjNameToFile), 0);
}

}  // namespace
