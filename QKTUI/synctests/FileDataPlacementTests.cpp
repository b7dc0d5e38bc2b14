// The "updatePdmFileData" request of an assembly whose instances are linked to their PDM
// relations through the session index: a moved instance of a relation of its own goes with its
// new placement, an instance that stayed goes without, and the moved instance of a relation of
// several instances goes as one entry of that relation with its instance name and matrix index.
// Compared with golden files (QKT_WRITE_GOLDEN=1 writes them).
#include <cstdlib>
#include <memory>
#include <string>

#include "CATIMovable.h"
#include "TSTBuildPaths.h"
#include "CATMathTransformation.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIPdmRelNode.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTSchemaManager.h"
#include "QKTUpdateUtil.h"
#include "SyncTestFixture.h"
#include "TSTGraphResponses.h"
#include "TSTLoopbackLogin.h"

namespace {

using synctest::SyncTest;

// The path lies under the source folder, so a run with QKT_WRITE_GOLDEN set changes the very file
// that later runs compare with.
std::string PlacementGolden(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTUI/synctests/golden/" + iName + ".xml";
}

// Row by row, three columns to a row, with the translation in row 4. PdmPlacement pairs names and
// values by position, so the order here must match the order of its values.
const char* const kPlacementMatrixNames[12] = {"CatiaMatrix11", "CatiaMatrix12", "CatiaMatrix13", "CatiaMatrix21",
                                               "CatiaMatrix22", "CatiaMatrix23", "CatiaMatrix31", "CatiaMatrix32",
                                               "CatiaMatrix33", "CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43"};

// The placement the PDM keeps for a relation of one instance: no rotation, moved by (x, 0, 0).
std::string PdmPlacement(const std::string& iX) {
  // iX stands at index 9, which is CatiaMatrix41. PdmPlacement("10") therefore gives an identity
  // rotation and the translation (10, 0, 0).
  const std::string values[12] = {"1", "0", "0", "0", "1", "0", "0", "0", "1", iX, "0", "0"};
  std::string text;
  for (int i = 0; i < 12; ++i) text += tst::V(kPlacementMatrixNames[i], values[i]);
  return text;
}

// The placement lists the PDM keeps for a relation of two instances: no rotation, moved by
// (x1, 0, 0) and (x2, 0, 0).
std::string PdmMultiPlacement(const std::string& iX1, const std::string& iX2) {
  std::string text;
  // Each of the sixteen cells holds one braced value per instance, in the order of the relation's
  // instance names. With "30" and "40", CatiaMatrix11 becomes {1}{1}, CatiaMatrix12 {0}{0},
  // CatiaMatrix41 {30}{40} and CatiaMatrix44 {1}{1}. Unlike the single placement, the fourth
  // column is written too.
  for (int row = 1; row <= 4; ++row) {
    for (int column = 1; column <= 4; ++column) {
      std::string a = row == column ? "1" : "0", b = a;
      // The comma joins both assignments under the one condition, so the two instances differ in
      // this cell only.
      if (row == 4 && column == 1) a = iX1, b = iX2;
      text += tst::V("CatiaMatrix" + std::to_string(row) + std::to_string(column), "{" + a + "}{" + b + "}");
    }
  }
  return text;
}

// A relation of the response with the classes of both ends.
std::string Relation(const std::string& iKey, const std::string& iClass, const std::string& iLeft,
                     const std::string& iLeftClass, const std::string& iRight, const std::string& iRightClass,
                     const std::string& iInfo) {
  return "<r>" + tst::A("Key", iKey) + tst::A("Class", iClass) + tst::A("Left", iLeft) + tst::A("Right", iRight) +
         tst::A("Class1", iLeftClass) + tst::A("Class2", iRightClass) + tst::Info(iInfo) + "</r>";
}

// The position lists nine rotation numbers and then the translation, the same order as
// kPlacementMatrixNames, so iX here and iX in PdmPlacement can be compared directly. The part
// number and file are fixed, so the test has to write Pin.CATPart itself.
std::string InstanceAt(const std::string& iName, const std::string& iX) {
  return "<Instance name=\"" + iName + "\" partNumber=\"PIN\" file=\"Pin.CATPart\" position=\"1 0 0 0 1 0 0 0 1 " + iX +
         " 0 0\"/>";
}

class FileDataPlacementTest : public SyncTest {
 protected:
  void SetUp() override {
    // The server has to run before the schema is written, because the schema text below takes its
    // port.
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    SyncTest::SetUp();
    // The file structure's relation between assemblies and models besides the schema's part structure.
    std::string schema = synctest::SyncSchema();
    const std::string login = "<form name=\"Login\"/>";
    // The relation goes in just before the login form, which is put back after it. The search
    // result is used unchecked: a schema without that exact form text would make replace throw
    // std::out_of_range.
    schema.replace(schema.find(login), login.size(),
                   "<relation name=\"DocStruct\" displayName=\"DS\" icon=\"ds.bmp\" createAllowed=\"true\" "
                   "expandAllowed=\"true\"><description><descAttribute name=\"Key\"/></description>"
                   "<leftToRightRelationship name=\"contains\"/><rightToLeftRelationship name=\"in\"/>"
                   "<leftObject name=\"Assembly\"/><rightObject name=\"Model\"/></relation>" + login);
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), tst::PointSchemaAt(schema, m_Server.Port(), false)));
    // Emptied after the new schema.xml is written and before the login, so that a schema loaded
    // earlier does not stand in for it.
    GlobalSchemaManager.Empty();
    SetEnv("QKT_TEST_SOAP_CLIENT", QKT_SOAPCLIENT_PROGRAM);
    const HRESULT hrLogin = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en");
    ASSERT_EQ(hrLogin, S_OK) << AttachedMessage(hrLogin);
    ASSERT_TRUE(TSTLogInAtLoopback(m_Server));
  }
  void TearDown() override {
    m_Server.Stop();
    SyncTest::TearDown();
  }
  CATIProduct_var InstanceNamed(const CATIProduct_var& spRoot, const std::string& iName) {
    std::unique_ptr<CATListValCATBaseUnknown_var> children(spRoot->GetChildren());
    // CATIA lists count from 1. The list from GetChildren belongs to the caller, hence the
    // unique_ptr, and a null list simply skips the loop.
    for (int i = 1; children && i <= children->Size(); ++i) {
      CATIProduct_var spChild((*children)[i]);
      CATUnicodeString usName;
      if (!!spChild && SUCCEEDED(spChild->GetPrdInstanceName(usName)) && usName.StdString() == iName) return spChild;
    }
    // ASSERT macros need a void function, so a missing instance is recorded as a failure and a
    // null handle goes back to the caller.
    ADD_FAILURE() << "no instance " << iName;
    return CATIProduct_var();
  }
  // Calling this twice with one key ties two instances to the same relation, as the test does for
  // R3. A failed ASSERT leaves only this helper; the test itself runs on.
  void LinkRelation(const std::string& iKey, const CATIProduct_var& ispInstance) {
    QKTIPdmRelNode_var spRelation(Pdm(iKey));
    ASSERT_TRUE(!!spRelation) << iKey;
    const HRESULT hr = g_QKTLoadManager.AddStructurePdmRelation(spRelation, ispInstance);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
  }
  pdmserver::PdmServer m_Server;
};

TEST_F(FileDataPlacementTest, MovedInstancesGoWithTheirRelationsAndPlacements) {
  for (const bool bom : {false, true}) {
    SCOPED_TRACE(bom ? "BOM mode" : "file mode");
    Session(bom);
    // The suffix keeps the rack's file, its part number and the PDM keys of the two rounds apart,
    // for example RACKF and RACKB. The pin's file and part number are the same in both.
    const std::string r = bom ? "B" : "F";
    Write("Pin.CATPart", "<Document type=\"CATPart\"><Product partNumber=\"PIN\"/></Document>");
    // P.1 moved from x 10 to 15, P.2 stayed at 20, P.3 and P.4 one relation, P.4 moved to 45.
    Write("Rack" + r + ".CATProduct", "<Document type=\"CATProduct\"><Product partNumber=\"RACK" + r + "\">" +
                                          InstanceAt("P.1", "15") + InstanceAt("P.2", "20") + InstanceAt("P.3", "30") +
                                          InstanceAt("P.4", "45") + "</Product></Document>");
    CATIProduct_var spRack = Open("Rack" + r + ".CATProduct");
    ASSERT_TRUE(!!spRack);
    // In a file structure the relations join the file items, in a BOM structure the part items.
    const std::string rel = bom ? "PartStruct" : "DocStruct";
    // In file mode R1-F joins F-RACKF to F-PINF; in BOM mode R1-B joins P-RACKB to P-PINB.
    const std::string left = bom ? "P-RACK" + r : "F-RACK" + r, right = bom ? "P-PIN" + r : "F-PIN" + r;
    const std::string leftClass = bom ? "Part" : "Assembly", rightClass = bom ? "Part" : "Model";
    // The PDM side holds the old placements: 10 for P.1 against 15 in the file, 20 for P.2 in
    // both, and {30}{40} for P.3 and P.4 against 30 and 45. The file items are merged in both
    // modes, the part items only in BOM mode, where the relations refer to them.
    Merge(tst::O("F-RACK" + r, "Assembly",
                 tst::V("CatiaFileName", "Rack" + r + ".CATProduct") + tst::V("CatiaPartNumber", "RACK" + r) +
                     tst::V("QktPdmFileObjInfo", "Rack" + r + "/Assembly")) +
          tst::O("F-PIN" + r, "Model",
                 tst::V("CatiaFileName", "Pin.CATPart") + tst::V("CatiaPartNumber", "PIN") +
                     tst::V("QktPdmFileObjInfo", "Pin/Model")) +
          (bom ? tst::O("P-RACK" + r, "Part", tst::V("CatiaPartNumber", "RACK" + r)) +
                     tst::O("P-PIN" + r, "Part", tst::V("CatiaPartNumber", "PIN"))
               : std::string()) +
          Relation("R1-" + r, rel, left, leftClass, right, rightClass,
                   tst::V("CatiaInstanceName", "P.1") + PdmPlacement("10")) +
          Relation("R2-" + r, rel, left, leftClass, right, rightClass,
                   tst::V("CatiaInstanceName", "P.2") + PdmPlacement("20")) +
          Relation("R3-" + r, rel, left, leftClass, right, rightClass,
                   tst::V("CatiaInstanceNames", "{P.3}{P.4}") + tst::V("CatiaMatrixIndices", "{1}{2}") +
                       PdmMultiPlacement("30", "40")));
    CATIProduct_var spPin = Find(spRack, "PIN");
    ASSERT_TRUE(!!spPin);
    // The last argument is the part item of the BOM structure; in file mode there is none and a
    // null handle is passed.
    ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-RACK" + r), &spRack, ("RACK" + r).c_str(),
                                                         bom ? Pdm("P-RACK" + r) : QKTIPdmNode_var()));
    ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-PIN" + r), &spPin, "PIN",
                                                         bom ? Pdm("P-PIN" + r) : QKTIPdmNode_var()));
    // Both the merged relations and the opened instances must exist by now, since each link looks
    // up one of each. P.3 and P.4 share R3, which makes it the relation of several instances.
    LinkRelation("R1-" + r, InstanceNamed(spRack, "P.1"));
    LinkRelation("R2-" + r, InstanceNamed(spRack, "P.2"));
    LinkRelation("R3-" + r, InstanceNamed(spRack, "P.3"));
    LinkRelation("R3-" + r, InstanceNamed(spRack, "P.4"));

    // The only record is the rack with its reference product. No record is made for the pin and no
    // instance is added, so the placements in the request have to be found from the assembly.
    CATListValQKTPsnNodeForUpdate Records;
    QKTPsnNodeForUpdate Rack;
    ASSERT_EQ(S_OK, Rack.SetReferenceNode(spRack));
    Records.Append(Rack);
    m_Server.SetScript(pdmserver::PdmScript());
    // The same answer is set for both operation names, so the call is answered under either one.
    for (const char* operation : {"invoke", "updatePdmFileData"}) {
      pdmserver::PdmRule rule;
      rule.operation = operation;
      rule.function = "updatePdmFileData";
      rule.returnText = "<response><function name=\"updatePdmFileData\"></function></response>";
      m_Server.AddRule(rule);
    }
    // Clearing just before the call leaves only its own requests to search below.
    m_Server.ClearReceived();
    const HRESULT hr = QKTUpdateUtil::UpdatePdmFileData(Records, "UpdateBeforeFileUpload", nullptr);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    std::string request;
    // The function name is read from the request part, and a message without that part counts as
    // empty text. If several match, the last one is kept.
    for (const auto& received : m_Server.Received())
      if (pdmserver::FunctionNameOf(received.Part("request").value_or("")) == "updatePdmFileData")
        request = received.Part("request").value_or("");
    // This stops the test before the golden file is written, so a missing request can never be
    // stored as the expected one.
    ASSERT_NE(request, "");
    const std::string golden = std::string("updatePdmFileData-placements-") + (bom ? "bom" : "file");
    // With the variable set, the comparison below reads back what was just written, so such a run
    // does not check the request against earlier output.
    if (std::getenv("QKT_WRITE_GOLDEN")) WriteTextFile(PlacementGolden(golden), request);
    EXPECT_EQ(request, ReadTextFile(PlacementGolden(golden)));
    (void)Delete_Session("test");  // the next round opens its files anew
  }
}

}  // namespace
