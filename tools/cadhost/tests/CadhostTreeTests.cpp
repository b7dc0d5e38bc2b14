/*
 * Runs the cadhost program as a child process with --tree on small documents written to a
 * temporary folder, and compares its printed tree and exit code with what is expected. The fixture
 * writes one assembly with its parts before each test, and a test adds the extra files it needs.
 * The tests then go through one helper that starts the program and hands back its result, so each
 * test judges the exit code and text itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "CATLib.h"
#include "TSTBuildPaths.h"
#include "CATProcess.h"
#include "QKTTestSupport.h"

using ::testing::HasSubstr;

namespace {

// Only a failure to run the process is reported here; a non-zero exit code comes back as a normal
// result, which the bad-file cases depend on. EXPECT is used because gtest's ASSERT macros cannot
// return from a function that has a value to return.
CATProcessResult RunCadhost(const std::vector<std::string>& iArguments) {
  CATProcessRequest request;
  // The program's own path goes first, ahead of the caller's arguments.
  request.arguments.push_back(CADHOST_PATH);
  request.arguments.insert(request.arguments.end(), iArguments.begin(), iArguments.end());
  request.captureOutput = true;
  request.timeLimitMs = 60000;
  CATProcessResult result;
  EXPECT_EQ(CATRunProcess(request, &result), S_OK) << result.error;
  return result;
}

class CadhostTreeTest : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    // One instance for each way a line can print: shown, hidden by show="0", a sub-assembly,
    // embedded without a file, and Gone.CATPart, which is never written.
    ASSERT_TRUE(WriteTextFile(
        m_dir.File("Asm.CATProduct"),
        "<?xml version=\"1.0\"?>\n<Document type=\"CATProduct\" format=\"1\">\n"
        "  <Product partNumber=\"ASM\">\n"
        "    <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>\n"
        "    <Instance name=\"Bolt.2\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" show=\"0\"/>\n"
        "    <Instance name=\"Sub.1\" partNumber=\"SUB\" file=\"sub/Sub.CATProduct\"/>\n"
        "    <Instance name=\"Comp.1\" partNumber=\"COMP\">\n"
        "      <Product partNumber=\"COMP\"/>\n"
        "    </Instance>\n"
        "    <Instance name=\"Gone.1\" partNumber=\"GONE\" file=\"Gone.CATPart\"/>\n"
        "  </Product>\n"
        "</Document>\n"));
    ASSERT_TRUE(WriteTextFile(m_dir.File("Bolt.CATPart"),
                              "<Document type=\"CATPart\"><Product partNumber=\"BOLT\"/></Document>"));
    ASSERT_TRUE(CATCreateDirectory(m_dir.File("sub").c_str()) == CATLibSuccess);
    // Nut.CATPart is named without a folder and lies in sub, so it is found only if references
    // resolve against the document that names them, not against the root assembly.
    ASSERT_TRUE(WriteTextFile(m_dir.File("sub/Sub.CATProduct"),
                              "<Document type=\"CATProduct\"><Product partNumber=\"SUB\">"
                              "<Instance name=\"Nut.1\" partNumber=\"NUT\" file=\"Nut.CATPart\"/>"
                              "</Product></Document>"));
    ASSERT_TRUE(WriteTextFile(m_dir.File("sub/Nut.CATPart"),
                              "<Document type=\"CATPart\"><Product partNumber=\"NUT\"/></Document>"));
  }
  TempFolder m_dir;
};

TEST_F(CadhostTreeTest, PrintsTheProductStructureAsAnIndentedTree) {
  const std::string before = ReadTextFile(m_dir.File("Asm.CATProduct"));
  CATProcessResult result = RunCadhost({"--tree", m_dir.File("Asm.CATProduct")});
  EXPECT_EQ(result.exitCode, 0) << result.stderrText;
  // Each level indents by two spaces, so Nut.1 below Sub.1 has four. File names print without
  // their folder, and a missing part leaves the exit code at 0.
  EXPECT_EQ(result.stdoutText,
            "ASM (Asm.CATProduct)\n"
            "  Bolt.1 [BOLT] (Bolt.CATPart)\n"
            "  Bolt.2 [BOLT] (Bolt.CATPart) hidden\n"
            "  Sub.1 [SUB] (Sub.CATProduct)\n"
            "    Nut.1 [NUT] (Nut.CATPart)\n"
            "  Comp.1 [COMP] embedded\n"
            "  Gone.1 [GONE] not loaded\n");
  // Printing changes nothing on disk.
  EXPECT_EQ(ReadTextFile(m_dir.File("Asm.CATProduct")), before);
}

TEST_F(CadhostTreeTest, APartPrintsItsRootAlone) {
  CATProcessResult result = RunCadhost({"--tree", m_dir.File("Bolt.CATPart")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.stdoutText, "BOLT (Bolt.CATPart)\n");
}

TEST_F(CadhostTreeTest, AStructureThatContainsItselfIsMarkedAndNotEntered) {
  // Bolt.1 follows the self-reference to show that the siblings after a cycle are still printed.
  ASSERT_TRUE(WriteTextFile(m_dir.File("Loop.CATProduct"),
                            "<Document type=\"CATProduct\"><Product partNumber=\"LOOP\">"
                            "<Instance name=\"Self.1\" partNumber=\"LOOP\" file=\"Loop.CATProduct\"/>"
                            "<Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\"/>"
                            "</Product></Document>"));
  CATProcessResult result = RunCadhost({"--tree", m_dir.File("Loop.CATProduct")});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.stdoutText,
            "LOOP (Loop.CATProduct)\n"
            "  Self.1 [LOOP] (Loop.CATProduct) (cycle)\n"
            "  Bolt.1 [BOLT] (Bolt.CATPart)\n");
}

TEST_F(CadhostTreeTest, BadFilesEndWithAMessageAndExitCodeOne) {
  // The text breaks off inside a tag, while the drawing below is well-formed but has no Product
  // element.
  ASSERT_TRUE(WriteTextFile(m_dir.File("Bad.CATProduct"), "<Document type=\"CATProduct\"><Product"));
  ASSERT_TRUE(WriteTextFile(m_dir.File("Empty.CATDrawing"), "<Document type=\"CATDrawing\"/>"));
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {{"Bad.CATProduct", "not well-formed"},
               {"Missing.CATProduct", "cannot be opened"},
               {"Empty.CATDrawing", "holds no product structure"}};
  for (const Case& c : cases) {
    CATProcessResult result = RunCadhost({"--tree", m_dir.File(c.file)});
    EXPECT_EQ(result.status, CATProcessExited) << c.file;
    EXPECT_EQ(result.exitCode, 1) << c.file;
    // The message is looked for on standard output, not on the error stream.
    EXPECT_THAT(result.stdoutText, HasSubstr(c.text)) << c.file;
  }
  // A missing file argument is a usage error with code 2, distinct from code 1 for a file that
  // cannot be used.
  CATProcessResult usage = RunCadhost({"--tree"});
  EXPECT_EQ(usage.exitCode, 2);
}

}  // namespace
