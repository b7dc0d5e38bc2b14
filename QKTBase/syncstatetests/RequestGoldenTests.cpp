// The "synchronizePart" request of whole groups, built from the session, against golden files
// of QKTBase/syncstatetests/data. With QKT_WRITE_GOLDEN set a comparison writes the text it got
// instead (to make a new golden file, which is then read and checked by hand).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CATListOfCATUnicodeString.h"
#include "QKTLoadManager.h"
#include "QKTSynchronizePartState.h"
#include "SyncTestSupport.h"

namespace {

using synctest::SyncTest;

std::string GoldenFile(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTBase/syncstatetests/data/" + iName;
}

class RequestGoldenTest : public SyncTest {
 protected:
  std::string Request(const QKTSynchronizePartState& State) {
    CATUnicodeString usXml;
    const HRESULT hr = State.ToXml(&usXml);
    EXPECT_EQ(hr, S_OK) << AttachedMessage(hr);
    return usXml.StdString();
  }
  void ExpectGolden(const std::string& iName, const std::string& iText) {
    if (std::getenv("QKT_WRITE_GOLDEN")) {
      ASSERT_TRUE(WriteTextFile(GoldenFile(iName), iText));
      return;
    }
    EXPECT_EQ(ReadTextFile(GoldenFile(iName)), iText) << iName;
  }
  // A product with one instance of a part; the texts go into the documents escaped.
  CATIProduct_var Group(const std::string& iTop, const std::string& iChild, const std::string& iInstance,
                        const std::string& iChildFile) {
    TSTSyncProducts::Part(iTop).m_Type = "CATProduct";
    Open(iChildFile, "<Document type=\"CATPart\"><Product partNumber=\"" + synctest::Escaped(iChild) +
                         "\"/></Document>");
    return Root(Open("Group.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"" +
                                             synctest::Escaped(iTop) + "\"><Instance name=\"" +
                                             synctest::Escaped(iInstance) + "\" partNumber=\"" +
                                             synctest::Escaped(iChild) + "\" file=\"" + iChildFile +
                                             "\"/></Product></Document>"));
  }
};

TEST_F(RequestGoldenTest, NonBomGroupWithAnInstance) {
  NonBomSession();
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(Group("TOP", "A", "A.1", "A.CATPart"), NULL_var), S_OK);
  ExpectGolden("request_nonbom_instance.xml", Request(State));
}

TEST_F(RequestGoldenTest, BomGroupWithAnAuxiliaryChild) {
  BomSession();
  TSTSyncProducts::Part("TOP").m_Bom = QKT_BOM_TYPE_BOM;
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(Group("TOP", "AUX", "AUX.1", "AUX.CATPart"), NULL_var), S_OK);
  ExpectGolden("request_bom_auxiliary.xml", Request(State));
}

// A non-BOM child recorded at the load and gone now travels as a record without product; a gone
// part number without a file node in the session index is passed over.
TEST_F(RequestGoldenTest, BomGroupWithAnAuxiliaryAndARemovedChild) {
  BomSession();
  TSTSyncProducts::Part("TOP").m_Bom = QKT_BOM_TYPE_BOM;
  CATIProduct_var spTop = Group("TOP", "AUX", "AUX.1", "AUX.CATPart");
  CATBaseUnknown_var spGoneFile = Obj("FGONE", "Model", {{"CatiaPartNumber", "GONE"}, {"CatiaFileName", "GONE.CATPart"}, {"QktPdmFileObjInfo", "Model|FGONE"}});
  // The removed child's document was loaded with its file node; it is no longer below TOP.
  CATIProduct_var spGone = PartProduct("GONE", "GONE.CATPart");
  HRESULT hr = g_QKTLoadManager.AddCatiaFilePdmItem(QKTIPdmNode_var(spGoneFile), &spGone, "GONE", NULL_var);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATListValCATUnicodeString AtLoad;
  AtLoad.Append("AUX");
  AtLoad.Append("GONE");
  AtLoad.Append("UNKNOWN");
  hr = g_QKTLoadManager.SetNonBomRefChildPartNumbersAtLoad("TOP", AtLoad);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  QKTIPdmNode_var spFound;
  hr = g_QKTLoadManager.GetPdmFileForPartNumber("GONE", &spFound);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATListValCATUnicodeString Recorded;
  ASSERT_EQ(g_QKTLoadManager.GetNonBomRefChildPartNumbersAtLoad("TOP", &Recorded), S_OK);
  ASSERT_EQ(Recorded.Size(), 3);
  QKTSynchronizePartState State;
  hr = State.BuildStructure(spTop, NULL_var);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  CATListPtrQKTCatiaNodeForSync* pAux = NULL;
  ASSERT_EQ(State.GetAuxPsnNodesForSyncPtr(&pAux), S_OK);
  ASSERT_EQ(pAux->Size(), 2);
  EXPECT_TRUE(!!(*pAux)[1]->GetPsnNode());
  EXPECT_FALSE(!!(*pAux)[2]->GetPsnNode());  // the removed child
  ExpectGolden("request_bom_removed.xml", Request(State));
}

// An archive among the auxiliary children; the group's file uses a design table the PDM does
// not have yet and is related in the PDM to one it no longer uses.
TEST_F(RequestGoldenTest, BomGroupWithAnArchiveChildAndANewAndADeletedDesignTable) {
  BomSession({{"UseDesignTables", "true"}, {"CatiaDesignTableRelType", "DesTab"}, {"CATDesignTableType", "TableDoc"}});
  TSTSyncProducts::Part("TOP").m_Bom = QKT_BOM_TYPE_BOM;
  TSTSyncProducts::Part("TOP").m_Type = "CATProduct";
  TSTSyncProducts::Part("ARC").m_Type = "DVZArchive";
  CATBaseUnknown_var spTopFile = Obj("FTOP", "Assembly", {{"QktPdmFileObjInfo", "Group/Assembly"}});
  CATBaseUnknown_var spGears = Obj("T-Gears", "TableDoc", {{"QktPdmFileObjInfo", "Gears/TableDoc"}});
  Rel("R-Gears", "DesTab", spTopFile, spGears);
  TSTSyncProducts::Part("TOP").m_spFile = spTopFile;
  ASSERT_TRUE(WriteTextFile(m_ExMap + "/Bolts.xls", "x"));
  // The archive's node type comes from the product doubles.
  Open("Archive.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"ARC\"/></Document>");
  CATIProduct_var spTop = Root(Open(
      "Group.CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"TOP\"><Instance name=\"ARC.1\" "
                          "partNumber=\"ARC\" file=\"Archive.CATPart\"/><Relations><DesignTable name=\"T1\" sheet=\"" +
                              m_ExMap + "/Bolts.xls\"/></Relations></Product></Document>"));
  QKTSynchronizePartState State;
  const HRESULT hr = State.BuildStructure(spTop, NULL_var);
  ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  const std::string request = Request(State);
  ExpectGolden("request_bom_archive_designtables.xml", request);
  EXPECT_NE(request.find("Bolts.xls"), std::string::npos);
  EXPECT_NE(request.find("R-Gears"), std::string::npos);
  EXPECT_NE(request.find("<a name=\"CatiaPartNumber\">ARC</a>"), std::string::npos);
}

TEST_F(RequestGoldenTest, DrawingGroup) {
  BomSession();
  CATDocument* pDrawing = Open("Sheet 7.CATDrawing", "<Document type=\"CATDrawing\"/>");
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(NULL_var, CATIEditor_var(pDrawing)), S_OK);
  ExpectGolden("request_drawing.xml", Request(State));
}

TEST_F(RequestGoldenTest, CancelledTransaction) {
  NonBomSession();
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(Group("TOP", "A", "A.1", "A.CATPart"), NULL_var), S_OK);
  ASSERT_EQ(State.CancelTransaction(), S_OK);
  const std::string request = Request(State);
  EXPECT_NE(request.find("TRANSACTION_CANCELLED"), std::string::npos);
  ExpectGolden("request_cancelled.xml", request);
}

// Markup characters and non-ASCII text in part numbers, instance names and dialog answers are
// escaped once and parse back to the same text.
TEST_F(RequestGoldenTest, MarkupAndNonAsciiAreEscapedOnce) {
  NonBomSession();
  const std::string top = "T&<\"op\xC3\xBC", child = "C'h&amp;", instance = "I<1>&\"\xE2\x82\xAC";
  QKTSynchronizePartState State;
  ASSERT_EQ(State.BuildStructure(Group(top, child, instance, "Child.CATPart"), NULL_var), S_OK);
  CATListValCATUnicodeString Names, Values;
  Names.Append("Desc&ription");
  Values.Append("a<b & \"c\" \xC3\xA4");
  ASSERT_EQ(State.SetDialogFromUserAttributes(Names, Values), S_OK);
  const std::string request = Request(State);
  ExpectGolden("request_escaped.xml", request);
  CATIDOMElement_var spPartNumber = Find(request, "partNumber");
  EXPECT_EQ(Text(spPartNumber), top);
  EXPECT_NE(request.find("C'h&amp;amp;"), std::string::npos) << request;  // an entity text stays text
  EXPECT_EQ(request.find("&amp;amp;amp;"), std::string::npos) << request;
  EXPECT_EQ(Attr(Find(request, "function"), "name"), "synchronizePart");
}

}  // namespace
