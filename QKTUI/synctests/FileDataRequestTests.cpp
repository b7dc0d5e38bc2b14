// The PDM file data of updated products linked to their PDM file nodes through the session
// index, as the "updatePdmFileData" request the service receives, in file and BOM mode: an
// assembly and a part placed twice in it, one instance moved (one record with both instances):
// each file node goes once, whatever the number of its instances. Compared with golden files
// (QKT_WRITE_GOLDEN=1 writes them).
#include <cstdlib>
#include <memory>
#include <string>

#include "CATIMovable.h"
#include "TSTBuildPaths.h"
#include "CATMathTransformation.h"
#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnNodeForUpdate.h"
#include "QKTSchemaManager.h"
#include "QKTUpdateUtil.h"
#include "SyncServiceFixture.h"
#include "TSTGraphResponses.h"
#include "TSTLoopbackLogin.h"

namespace {

using synctest::SyncTest;

std::string Golden(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTUI/synctests/golden/" + iName + ".xml";
}

// Adds nothing to the service fixture; the class only gives these tests a suite name of their own.
class FileDataRequestTest : public synctest::SyncServiceTest {
 protected:
};

TEST_F(FileDataRequestTest, LinkedProductsAsTheServiceReceivesThem) {
  for (const bool bom : {false, true}) {
    SCOPED_TRACE(bom ? "BOM mode" : "file mode");
    Session(bom);
    // The suffix goes into file names, part numbers and PDM keys alike, so the two rounds share
    // none of them.
    const std::string r = bom ? "B" : "F";
    Write("Washer" + r + ".CATPart", "<Document type=\"CATPart\"><Product partNumber=\"WASHER" + r + "\"/></Document>");
    // W.1 has no position, while W.2 is moved by (10, 0, -2) without rotation. Both name the same
    // part file.
    Write("Frame" + r + ".CATProduct",
          "<Document type=\"CATProduct\"><Product partNumber=\"FRAME" + r + "\">"
          "<Instance name=\"W.1\" partNumber=\"WASHER" + r + "\" file=\"Washer" + r + ".CATPart\"/>"
          "<Instance name=\"W.2\" partNumber=\"WASHER" + r + "\" file=\"Washer" + r +
              ".CATPart\" position=\"1 0 0 0 1 0 0 0 1 10 0 -2\"/>"
          "</Product></Document>");
    CATIProduct_var spFrame = Open("Frame" + r + ".CATProduct");
    ASSERT_TRUE(!!spFrame);
    CATIProduct_var spWasher = Find(spFrame, "WASHER" + r);
    ASSERT_TRUE(!!spWasher);
    Merge(tst::O("F-FRAME" + r, "Assembly",
                 tst::V("CatiaFileName", "Frame" + r + ".CATProduct") + tst::V("CatiaPartNumber", "FRAME" + r) +
                     tst::V("QktPdmFileObjInfo", "Frame" + r + "/Assembly")) +
          tst::O("F-WASHER" + r, "Model",
                 tst::V("CatiaFileName", "Washer" + r + ".CATPart") + tst::V("CatiaPartNumber", "WASHER" + r) +
                     tst::V("QktPdmFileObjInfo", "Washer" + r + "/Model")));
    // Both file items are linked with a null part node, in BOM mode as well; no part items or
    // relations are merged here.
    ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-FRAME" + r), &spFrame, ("FRAME" + r).c_str(),
                                                         QKTIPdmNode_var()));
    ASSERT_EQ(S_OK, g_QKTLoadManager.AddCatiaFilePdmItem(Pdm("F-WASHER" + r), &spWasher, ("WASHER" + r).c_str(),
                                                         QKTIPdmNode_var()));
    // One record for the assembly, one for the part with both of its instances.
    CATListValQKTPsnNodeForUpdate Records;
    // Each record needs its reference product first. Frame stays without instances, while Washer
    // collects W.1 and W.2 below, so two records stand for three products in the tree.
    QKTPsnNodeForUpdate Frame, Washer;
    ASSERT_EQ(S_OK, Frame.SetReferenceNode(spFrame));
    ASSERT_EQ(S_OK, Washer.SetReferenceNode(spWasher));
    std::unique_ptr<CATListValCATBaseUnknown_var> pInstances(spFrame->GetChildren());
    // Guards the loop against a null list and makes sure that the washer's record really gets two
    // instances.
    ASSERT_TRUE(pInstances && pInstances->Size() == 2);
    for (int i = 1; i <= pInstances->Size(); ++i) ASSERT_EQ(S_OK, Washer.AddInstanceNode(CATIProduct_var((*pInstances)[i])));
    Records.Append(Frame);
    Records.Append(Washer);

    m_Server.SetScript(pdmserver::PdmScript());
    // One answer for each operation name the call may arrive under; the function name is the same
    // in both rules.
    for (const char* operation : {"invoke", "updatePdmFileData"}) {
      pdmserver::PdmRule rule;
      rule.operation = operation;
      rule.function = "updatePdmFileData";
      rule.returnText = "<response><function name=\"updatePdmFileData\"></function></response>";
      m_Server.AddRule(rule);
    }
    // Drops everything received during the setup, so the search below sees only what this update
    // sends.
    m_Server.ClearReceived();
    const HRESULT hr = QKTUpdateUtil::UpdatePdmFileData(Records, "UpdateAfterFileUpload", nullptr);
    ASSERT_EQ(hr, S_OK) << AttachedMessage(hr);
    std::string request;
    // Only messages of the invoke operation whose request part mentions the function are taken,
    // and the last such one wins. A message without a request part is treated as empty and passed
    // over.
    for (const auto& received : m_Server.Received())
      if (received.operation == "invoke" && received.Part("request").value_or("").find("updatePdmFileData") != std::string::npos)
        request = received.Part("request").value_or("");
    // Must come before the golden file is written, otherwise an empty request could become the
    // expected text.
    ASSERT_NE(request, "");
    const std::string golden = std::string("updatePdmFileData-") + (bom ? "bom" : "file");
    // A run that writes the file compares the request with its own output, so only a run without
    // the variable tests anything here.
    if (std::getenv("QKT_WRITE_GOLDEN")) WriteTextFile(Golden(golden), request);
    EXPECT_EQ(request, ReadTextFile(Golden(golden)));
    // An empty list asks nothing.
    m_Server.ClearReceived();
    // The list of received messages was cleared once more just above; without that, the request of
    // the first update would still be in it and the check for emptiness would fail. The empty list
    // counts as success, not as an error.
    EXPECT_EQ(S_OK, QKTUpdateUtil::UpdatePdmFileData(CATListValQKTPsnNodeForUpdate(), "UpdateAfterFileUpload", nullptr));
    EXPECT_TRUE(m_Server.Received().empty());
  }
}

}  // namespace
