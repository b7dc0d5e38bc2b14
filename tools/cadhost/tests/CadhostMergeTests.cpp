// cadhost --merge: responses merged into an empty PDM graph under a schema file and the graph
// printed as an indented text; a refused response prints its user message, leaves the graph as
// it was and ends with a non-zero exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATLib.h"
#include "TSTBuildPaths.h"
#include "CATProcess.h"
#include "QKTTestSupport.h"
#include "TSTGraphResponses.h"

namespace {

const char* const kSchema = tst::GraphSchema();

std::string Obj(const std::string& iKey, const std::string& iClass, const std::string& iInfo = "") {
  return tst::O(iKey, iClass, iInfo);
}
std::string Rel(const std::string& iKey, const std::string& iLeft, const std::string& iRight) {
  return tst::R(iKey, "BOM", iLeft, iRight);
}
using tst::Resp;

const char* const kFirstGraph =
    "o ASM (Assembly) #1\n"
    "  r R1 (BOM) #1\n"
    "    o BOLT (Part) #1\n"
    "  r R2 (BOM) #1\n"
    "    o NUT (Part) #1\n";

class CadhostMergeTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_TRUE(CATCreateDirectory(m_dir.File("xmap").c_str()) == CATLibSuccess);
    SetEnv("QKT_XMAP", m_dir.File("xmap"));
    ASSERT_TRUE(WriteTextFile(m_dir.File("schema.xml"), kSchema));
    ASSERT_TRUE(WriteTextFile(m_dir.File("first.xml"), Resp(Obj("ASM", "Assembly") + Obj("BOLT", "Part") +
                                                            Obj("NUT", "Part") + Rel("R1", "ASM", "BOLT") +
                                                            Rel("R2", "ASM", "NUT"))));
  }
  CATProcessResult Merge(const std::vector<std::string>& iResponses) {
    CATProcessRequest request;
    request.arguments = {CADHOST_PATH, "--merge"};
    for (const std::string& r : iResponses) request.arguments.push_back(m_dir.File(r));
    request.arguments.push_back("--schema");
    request.arguments.push_back(m_dir.File("schema.xml"));
    request.captureOutput = true;
    request.timeLimitMs = 60000;
    CATProcessResult result;
    EXPECT_EQ(CATRunProcess(request, &result), S_OK) << result.error;
    return result;
  }
  TempFolder m_dir;
};

TEST_F(CadhostMergeTest, PrintsTheMergedGraph) {
  CATProcessResult result = Merge({"first.xml"});
  EXPECT_EQ(0, result.exitCode) << result.stderrText;
  EXPECT_EQ(kFirstGraph, result.stdoutText);  // the graph alone: no line of a trace nobody asked for
  // Asked for, the trace announces its level first.
  SetEnv("QKT_DEBUG", "ON");
  result = Merge({"first.xml"});
  EXPECT_EQ(0, result.exitCode) << result.stderrText;
  EXPECT_THAT(result.stdoutText, ::testing::StartsWith("debug on (level 1)\n"));
  SetEnv("QKT_DEBUG", nullptr);

  // A second response: a superseding part, a new relation, a deleted part with its relation.
  ASSERT_TRUE(WriteTextFile(m_dir.File("second.xml"),
                            Resp(Obj("BOLT2", "Part", "<v name=\"QktSupersedes\">BOLT</v>") + Obj("PIN", "Part") +
                                     Rel("R3", "ASM", "PIN"),
                                 "<objectToDelete>NUT</objectToDelete>")));
  result = Merge({"first.xml", "second.xml"});
  EXPECT_EQ(0, result.exitCode) << result.stderrText;
  EXPECT_EQ("o ASM (Assembly) #1\n"
            "  r R1 (BOM) #1\n"
            "    o BOLT2 (Part) #2\n"
            "  r R3 (BOM) #2\n"
            "    o PIN (Part) #2\n",
            result.stdoutText);
}

TEST_F(CadhostMergeTest, ARefusedResponsePrintsItsMessageAndLeavesTheGraph) {
  struct Row {
    const char* name;
    std::string response;
    const char* message;
  };
  const std::vector<Row> rows = {
      {"kind", Resp(Rel("BOLT", "ASM", "NUT")), "sends \"BOLT\" as relation, but it is object"},
      {"functions", "<response/>", "holds 0 \"function\" elements instead of one"},
      {"key", Resp(Obj("PIN", "Part") + Obj("", "Part")), "with an empty Key"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(WriteTextFile(m_dir.File("bad.xml"), row.response));
    CATProcessResult result = Merge({"first.xml", "bad.xml"});
    EXPECT_EQ(1, result.exitCode);
    const std::string refused = "The response " + m_dir.File("bad.xml") + " was refused: ";
    ASSERT_EQ(0u, result.stdoutText.find(refused)) << result.stdoutText;
    EXPECT_THAT(result.stdoutText, ::testing::HasSubstr(row.message));
    EXPECT_THAT(result.stdoutText, ::testing::HasSubstr("nothing of it was taken into the PDM data.\n"));
    // What follows the message is the graph exactly as the first response left it.
    const size_t end = result.stdoutText.find('\n');
    EXPECT_EQ(kFirstGraph, result.stdoutText.substr(end + 1));
  }
  // A file that is no XML at all.
  ASSERT_TRUE(WriteTextFile(m_dir.File("bad.xml"), "<response><function"));
  EXPECT_EQ(1, Merge({"bad.xml"}).exitCode);
}

}  // namespace
