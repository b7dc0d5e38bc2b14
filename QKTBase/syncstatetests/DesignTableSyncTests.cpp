// The design tables of a CATIA file in a synchronization and the record of a referenced CATIA
// file: their entries by kind, their request elements, the server's records read back, and the
// design-table texts of the main node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTDesignTableMgrForSync.h"
#include "QKTIPdmRelNode.h"
#include "QKTMainPsnNodeForSync.h"
#include "QKTRefCatiaFileNodeForSync.h"
#include "SyncTestSupport.h"

namespace {

using synctest::SyncTest;
using testing::ElementsAre;

// Expected text of a manager whose four lists hold nothing. Each list is still written, in this
// order and with separate start and end tags, so the tests can compare it whole: reordering the
// lists or shortening an empty one to a single tag breaks every comparison with it.
const char* const kEmptyManager =
    "<designTableMgrForSync><designTableInfosForSync_New></designTableInfosForSync_New>"
    "<designTableInfosForSync_NewlyRelated></designTableInfosForSync_NewlyRelated>"
    "<designTableInfosForSync_Deleted></designTableInfosForSync_Deleted>"
    "<designTableInfosForSync_Untouched></designTableInfosForSync_Untouched></designTableMgrForSync>";

class DesignTableSyncTest : public SyncTest {
 protected:
  // Switches design tables on and names the relation class "DesTab" and the object class
  // "TableDoc". Call it before building entries: the expected class strings below are these two
  // values, and Build refuses to work in a session without design tables.
  void TablesSession() {
    NonBomSession({{"UseDesignTables", "true"}, {"CatiaDesignTableRelType", "DesTab"}, {"CATDesignTableType", "TableDoc"}});
  }
  // A part "BOLT" whose design tables read the sheets of the exchange map given.
  CATIProduct_var PartWithTables(const std::vector<std::string>& iSheets, const std::string& iFile = "Bolt.CATPart") {
    std::string text = "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"><Relations>";
    int n = 0;
    for (const std::string& sheet : iSheets) {
      // The sheet is put on disk first, because the document refers to it by its full path. The
      // check is EXPECT and not ASSERT, since a fatal gtest assertion cannot be used in a function
      // that returns a value; Xml below follows the same rule.
      EXPECT_TRUE(WriteTextFile(m_ExMap + "/" + sheet, "x"));
      // Tables are numbered from 1 in list order: {"Bolts.xls"} gives one table named "T1" whose
      // sheet is the path of Bolts.xls in the exchange map.
      text += "<DesignTable name=\"T" + std::to_string(++n) + "\" sheet=\"" + m_ExMap + "/" + sheet + "\"/>";
    }
    return Root(Open(iFile, text + "</Relations></Product></Document>"));
  }
  static std::string Xml(const QKTDesignTableMgrForSync& Mgr) {
    CATUnicodeString usXml;
    const HRESULT hr = Mgr.ToXml(&usXml);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return usXml.StdString();
  }
};

TEST_F(DesignTableSyncTest, WithoutDesignTablesTheManagerWritesItsFourEmptyLists) {
  QKTDesignTableMgrForSync Mgr;
  EXPECT_EQ(Xml(Mgr), kEmptyManager);
  // A session without design tables classifies nothing.
  CATIProduct_var spBolt = PartWithTables({"Bolts.xls"});
  ASSERT_EQ(Mgr.BuildFromPsnNode(spBolt), S_OK);
  EXPECT_EQ(Xml(Mgr), kEmptyManager);
}

TEST_F(DesignTableSyncTest, TheEntriesOfOneDesignTableByWhatThePdmHolds) {
  TablesSession();
  CATBaseUnknown_var spFile = Obj("F", "Model"), spTable = Obj("T1", "TableDoc");
  CATBaseUnknown_var spRel = Rel("R1", "DesTab", spFile, spTable);
  CATBaseUnknown_var spLoose = TSTGraphRel::Create("R2", "DesTab");  // no objects at its ends
  struct Case {
    std::string name;
    CATBaseUnknown_var node;
    bool ok;
    QKTPdmStatus obj, rel;
    std::string objKey, relKey;
  };
  // The node handed to Build may be absent, a table object or a relation. An object leaves the
  // relation entry NOT_IN_PDM; a relation fills both entries, its right end giving the object, so
  // R1 yields the keys "T1" and "R1". If that end is absent, Build fails and both entries become
  // INVALID rather than NOT_IN_PDM.
  const std::vector<Case> cases = {
      {"new", CATBaseUnknown_var(), true, QKT_PDM_STATUS_NOT_IN_PDM, QKT_PDM_STATUS_NOT_IN_PDM, "", ""},
      {"object not related", spTable, true, QKT_PDM_STATUS_EXISTING, QKT_PDM_STATUS_NOT_IN_PDM, "T1", ""},
      {"relation", spRel, true, QKT_PDM_STATUS_EXISTING, QKT_PDM_STATUS_EXISTING, "T1", "R1"},
      {"relation without right object", spLoose, false, QKT_PDM_STATUS_INVALID, QKT_PDM_STATUS_INVALID, "", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QKTDesignTableInfoForSync Info;
    // The design table is the same empty one in each case, so differences in the result come from
    // the node alone.
    const HRESULT hr = Info.Build(QKTDesignTable(), QKTIPdmNode_var(c.node));
    EXPECT_EQ(SUCCEEDED(hr), c.ok) << AttachedMessage(hr);
    EXPECT_EQ(Info.GetPdmObj().GetPdmStatus(), c.obj);
    EXPECT_EQ(Info.GetPdmRel().GetPdmStatus(), c.rel);
    CATUnicodeString usKey;
    // A key is asked for only where a node exists. Otherwise usKey stays empty and matches the
    // empty key expected for that case.
    if (Info.GetPdmObj().PdmNodeExists()) {
      EXPECT_EQ(Info.GetPdmObj().GetPdmNodeKey(&usKey), S_OK);
    }
    EXPECT_EQ(usKey.StdString(), c.objKey);
    // Without this reset the case "object not related" would still hold "T1" from the object and
    // fail against its empty relation key.
    usKey = "";
    if (Info.GetPdmRel().PdmNodeExists()) {
      EXPECT_EQ(Info.GetPdmRel().GetPdmNodeKey(&usKey), S_OK);
    }
    EXPECT_EQ(usKey.StdString(), c.relKey);
    // This includes the case "new", which has no node to take a class from.
    if (c.ok) {
      EXPECT_EQ(Info.GetPdmObj().GetPdmClassString().StdString(), "TableDoc");
      EXPECT_EQ(Info.GetPdmRel().GetPdmClassString().StdString(), "DesTab");
    }
  }
  // A deleted table's element: no design table, the relation before the object.
  QKTDesignTableInfoForSync Deleted;
  ASSERT_EQ(Deleted.Build(QKTDesignTable(), QKTIPdmNode_var(spRel)), S_OK);
  CATUnicodeString usXml;
  ASSERT_EQ(Deleted.ToXml(&usXml), S_OK);
  EXPECT_EQ(usXml.StdString(),
            "<designTableInfoForSync><catiaDesignTable pdmObjName=\"-\" fileName=\"-\"></catiaDesignTable>"
            "<designTablePdmRel pdmStatus=\"EXISTING\" pdmClass=\"DesTab\" pdmInfo=\"-\" ><pdmNode>"
            "<a name=\"type\">DesTab</a><a name=\"id\">R1</a><a name=\"Left\">F</a><a name=\"Right\">T1</a></pdmNode>"
            "</designTablePdmRel><designTablePdmObj pdmStatus=\"EXISTING\" pdmClass=\"TableDoc\" pdmInfo=\"-\" >"
            "<pdmNode><a name=\"type\">TableDoc</a><a name=\"id\">T1</a></pdmNode></designTablePdmObj>"
            "</designTableInfoForSync>");
  // An entry built from an empty design table does not equal even itself, so operator== cannot be
  // used to find such an entry again.
  EXPECT_FALSE(Deleted == Deleted);
  // Only in a session that uses design tables.
  NonBomSession();
  QKTDesignTableInfoForSync Off;
  // The same arguments succeeded as the case "new" above; only the session differs.
  EXPECT_THAT(Off.Build(QKTDesignTable(), NULL_var), IsPreconditionFailure("bUseDesignTables == TRUE"));
}

TEST_F(DesignTableSyncTest, AFilesTablesSortedAndWritten) {
  TablesSession();
  // The file in the PDM, related to the table "Gears" that the part no longer uses.
  CATBaseUnknown_var spFile = Obj("F", "Model", {{"QktPdmFileObjInfo", "Bolt/Model"}});
  CATBaseUnknown_var spGears = Obj("T-Gears", "TableDoc", {{"QktPdmFileObjInfo", "Gears/TableDoc"}});
  Rel("R-Gears", "DesTab", spFile, spGears);
  CATIProduct_var spBolt = PartWithTables({"Bolts.xls"});
  // Ties the part to its file in the PDM. This has to happen before BuildFromPsnNode, as the
  // "Gears" relation hangs on that file and not on the part's document.
  TSTSyncProducts::Part("BOLT").m_spFile = spFile;
  QKTDesignTableMgrForSync Mgr;
  HRESULT hr = Mgr.BuildFromPsnNode(spBolt);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // "Bolts.xls" is used by the part but has no relation in the PDM, so it counts as new; "Gears"
  // is related there but not used by the part, so it counts as deleted.
  EXPECT_EQ(Mgr.GetNew().Size(), 1);
  EXPECT_EQ(Mgr.GetDeleted().Size(), 1);
  const std::string xml = Xml(Mgr);
  CATIDOMElement_var spNew = Find(xml, "designTableInfosForSync_New");
  CATIDOMElement_var spTable;
  // The search starts at the list of new tables because entries in the deleted list carry a
  // catiaDesignTable element too.
  ASSERT_EQ(QKTXmlUtil::GetSingleChildElement(spNew, "catiaDesignTable", &spTable, 0), S_OK);
  EXPECT_EQ(Attr(spTable, "fileName"), "Bolts.xls");
  // The object name is the sheet's file name without its extension, not the table's name "T1" in
  // the part.
  EXPECT_EQ(Attr(spTable, "pdmObjName"), "Bolts");
  // The main node of the same part tells both in its texts.
  QKTMainPsnNodeForSync Main;
  ASSERT_EQ(Main.BuildFromMainPsnNode(spBolt, CATListValCATUnicodeString()), S_OK);
  unsigned char needs = 0;
  CATListValCATUnicodeString Actions;
  ASSERT_EQ(Main.NeedsPdmUpdate(1, &needs, &Actions, NULL, NULL), S_OK);
  EXPECT_EQ(needs, 1);
  ASSERT_EQ(Actions.Size(), 2);
  // CATIA lists count from 1. The text for new tables comes before the one for deleted tables, and
  // the plural wording stays even for a count of 1.
  EXPECT_EQ(Actions[1].StdString(), "1 new design tables exist.");
  EXPECT_EQ(Actions[2].StdString(), "1 design tables have been deleted.");
}

TEST_F(DesignTableSyncTest, TheServersRecordsReplaceTheFromPdmListOnly) {
  TablesSession();
  Obj("T1", "TableDoc");
  // R1 is a plain object without ends: the record names the table object itself, so it need not be
  // reached through the relation.
  Obj("R1", "DesTab");
  const std::string record =
      "<designTableInfoForSync><catiaDesignTable pdmObjName=\"ignored\"/>"
      "<designTablePdmRel pdmStatus=\"NEW_IN_TRANSACTION\"><pdmNode><a name=\"type\">DesTab</a><a name=\"id\">R1</a>"
      "</pdmNode></designTablePdmRel><designTablePdmObj pdmStatus=\"EXISTING\"><pdmNode><a name=\"type\">TableDoc</a>"
      "<a name=\"id\">T1</a></pdmNode></designTablePdmObj></designTableInfoForSync>";
  QKTDesignTableMgrForSync Mgr;
  // The list is found although the element x lies between it and the root, and the same record
  // given twice yields two entries.
  ASSERT_EQ(Mgr.UpdateFromXml(Element("<designTableMgrForSync><x><designTableInfosForSync_All>" + record + record +
                                      "</designTableInfosForSync_All></x></designTableMgrForSync>")),
            S_OK);
  ASSERT_EQ(Mgr.GetFromPdm().Size(), 2);
  EXPECT_EQ(Mgr.GetFromPdm()[1].GetPdmRel().GetPdmStatus(), QKT_PDM_STATUS_NEW_IN_TRANSACTION);
  EXPECT_EQ(Mgr.GetFromPdm()[1].GetPdmObj().GetPdmStatus(), QKT_PDM_STATUS_EXISTING);
  EXPECT_EQ(Xml(Mgr), kEmptyManager);  // never written back
  // An empty list is a valid answer and replaces the two earlier entries with none, whereas a
  // missing list element, tested next, is an error.
  ASSERT_EQ(Mgr.UpdateFromXml(Element("<designTableMgrForSync><designTableInfosForSync_All/></designTableMgrForSync>")),
            S_OK);
  EXPECT_EQ(Mgr.GetFromPdm().Size(), 0);
  EXPECT_THAT(Mgr.UpdateFromXml(Element("<designTableMgrForSync/>")), IsFailedCall("QKTXmlUtil::GetSingleChildElement"));
  EXPECT_THAT(Mgr.UpdateFromXml(Element("<designTableMgrForSync><designTableInfosForSync_All>"
                                        "<designTableInfoForSync/></designTableInfosForSync_All></designTableMgrForSync>")),
              IsFailedCall("QKTXmlUtil::GetSingleChildElement"));  // the record's own error passes up
}

TEST_F(DesignTableSyncTest, AReferencedFilesRecord) {
  CATIProduct_var spBolt = PartWithTables({});
  QKTPdmNodeForSync Entry("filePdmNodeForSync");
  ASSERT_EQ(Entry.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, "Model", "", NULL_var), S_OK);
  QKTRefCatiaFileNodeForSync Record;
  ASSERT_EQ(Record.Build(spBolt, Entry), S_OK);
  // The record writes the file entry under its own tag, whatever tag the entry passed to Build was
  // created with.
  EXPECT_EQ(Record.GetFilePdmNodeForSync().GetXmlTag().StdString(), "filePdmObj");
  CATUnicodeString usXml;
  HRESULT hr = Record.ToXml(&usXml);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string xml = usXml.StdString();
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the CATIA properties after it unchecked.
  EXPECT_EQ(xml.rfind("<refCatiaFileNodeForSync><psnNode modified=\"false\" ><catiaProperties>", 0), 0u) << xml;
  EXPECT_NE(xml.find("<filePdmObj pdmStatus=\"NOT_IN_PDM\" pdmClass=\"Model\" pdmInfo=\"-\" ></filePdmObj>" +
                     std::string(kEmptyManager) + "</refCatiaFileNodeForSync>"),
            std::string::npos)
      << xml;
  QKTIPdmNode_var spNode;
  // The file entry is NOT_IN_PDM and was given no node, so asking for one is an error and not an
  // empty result.
  EXPECT_THAT(Record.GetPdmNode(&spNode), IsNullHandleFailure("m_spIPdmNode"));

  // Read from a response: in a session without design tables only the file entry is read.
  Obj("F1", "Model");
  const std::string answer =
      "<refCatiaFileNodeForSync><filePdmObj pdmStatus=\"EXISTING\"><pdmNode><a name=\"type\">Model</a>"
      "<a name=\"id\">F1</a></pdmNode></filePdmObj><designTableMgrForSync/></refCatiaFileNodeForSync>";
  QKTRefCatiaFileNodeForSync Read, Other;
  ASSERT_EQ(Read.UpdateFromXml(Element(answer)), S_OK);
  ASSERT_EQ(Other.UpdateFromXml(Element(answer)), S_OK);
  ASSERT_EQ(Read.GetPdmNode(&spNode), S_OK);
  // Two records read separately from the same answer are equal, so equality does not depend on
  // sharing one instance.
  EXPECT_TRUE(Read == Other);
  EXPECT_TRUE(Read != Record);
  // ... with design tables the manager's element must be complete.
  TablesSession();
  EXPECT_THAT(Read.UpdateFromXml(Element(answer)), IsFailedCall("QKTXmlUtil::GetSingleChildElement"));
  // Without product it cannot be written; with the product of the record it replaces it can.
  usXml = "";
  EXPECT_THAT(Other.ToXml(&usXml), IsNullHandleFailure("spIProduct"));
  // The opening tag is appended before the product is checked, so after a failure the text holds a
  // fragment and the caller must discard it.
  EXPECT_EQ(usXml.StdString(), "<refCatiaFileNodeForSync>");
  Other.SetPsnNode(spBolt);
  usXml = "";
  hr = Other.ToXml(&usXml);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  // Setting the product leaves the file entry read from the answer as it was.
  EXPECT_EQ(Attr(Find(usXml.StdString(), "filePdmObj"), "pdmStatus"), "EXISTING");
}

}  // namespace
