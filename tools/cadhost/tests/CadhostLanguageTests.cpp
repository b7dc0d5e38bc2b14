// The session-script language as one whole: the README's table of statements against the
// statements the shell knows, the product statements on a small product of the exchange map
// (with the add-in's libraries and the test's demo library loaded together), and the prompt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "QKTTestSupport.h"
#include "TSTBuildPaths.h"

namespace {

// The statements of the README's table: the first code span of each row of the table that
// follows the header "| statement | arguments | effect | what stops the script |".
std::set<std::string> ReadmeStatements(std::string* oError) {
  // A README that cannot be opened needs no check of its own: the first getline fails, the set
  // stays empty, and the caller gets the same error as for a README without the table.
  std::ifstream in(QKT_README_FILE);
  std::set<std::string> statements;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    // Leading spaces are cut so that an indented table is read too. A blank line gives npos, on
    // which substr would throw, so it becomes an empty row instead.
    const size_t bar = line.find_first_not_of(' ');
    const std::string row = bar == std::string::npos ? std::string() : line.substr(bar);
    if (row.rfind("| statement | arguments | effect | what stops the script |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    // The separator row has to be skipped before the next test, which would otherwise take it for
    // the end of the table and leave the set empty.
    if (row.rfind("|---", 0) == 0) continue;
    // The first row that does not open with a code span ends the reading, so later tables and text
    // of the README cannot add statements.
    if (row.rfind("| `", 0) != 0) break;
    // The name starts at offset 3, after the three characters of "| `". For "| `print tree` | ..."
    // the closing backtick is at 13, and substr(3, 10) gives "print tree".
    const size_t end = row.find('`', 3);
    statements.insert(row.substr(3, end - 3));
  }
  if (statements.empty() && oError) *oError = "no table of statements in " + std::string(QKT_README_FILE);
  return statements;
}

class CadhostLanguageTest : public QKTHostTest {
 protected:
  // GoogleTest builds a new fixture for each test, so tests do not see each other's files.
  // CadhostProductTest puts its libraries, dictionary and documents in this same folder.
  TempFolder m_dir;
};

TEST_F(CadhostLanguageTest, TheReadmeTableListsExactlyTheStatementsOfTheShell) {
  std::string error;
  const std::set<std::string> documented = ReadmeStatements(&error);
  ASSERT_FALSE(documented.empty()) << error;
  const TSTProgramRun run = TSTRunProgram(CADHOST_PATH, {"--statements"}, "", {}, m_dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::set<std::string> known;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the last word is cut off, because a statement's name may itself hold spaces, as "print
    // tree" does. A line without a space is passed over.
    const size_t counts = line.rfind(' ');
    if (counts != std::string::npos) known.insert(line.substr(0, counts));
  }
  // The two sets are compared in both directions with EXPECT, so one run names each missing and
  // each surplus statement instead of stopping at the first.
  for (const std::string& statement : known)
    EXPECT_TRUE(documented.count(statement)) << "the README's table lacks `" << statement << "`";
  for (const std::string& statement : documented)
    EXPECT_TRUE(known.count(statement)) << "the README's table names `" << statement << "`, which the shell does not know";
}

// The shell with the add-in's libraries and the test's demo library: one library folder that
// holds both (links), the add-in's dictionary and the test's.
class CadhostProductTest : public CadhostLanguageTest {
 protected:
  // A failed ASSERT in here keeps the test's body from running, so no script is tried on a
  // half-built folder.
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    namespace fs = std::filesystem;
    fs::create_directories(m_dir.File("lib"));
    fs::create_directories(m_dir.File("dico"));
    fs::create_directories(m_dir.File("xmap"));
    // The links keep the target path as it is given, so both folder macros must be absolute for
    // the links to resolve from lib/. A file name that occurs in both folders makes create_symlink
    // throw.
    for (const char* folder : {QKT_LIBRARY_DIR, QKT_TEST_LIBRARY_DIR})
      for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".so") fs::create_symlink(entry.path(), m_dir.File("lib/" + entry.path().filename().string()));
    ASSERT_TRUE(WriteTextFile(m_dir.File("dico/tst.dico"), "TSTScriptDialogs CATIScriptVerbs TSTScriptDialogs\n"));
    SetEnv("CAT_DICTIONARY_PATH", std::string(QKT_RESOURCES_FOLDER) + "/dictionary:" + m_dir.File("dico"));
    SetEnv("CAT_LIBRARY_PATH", m_dir.File("lib"));
    // The assembly starts with one instance at the identity placement: nine numbers for the axes,
    // then three zeros for the offset. The expected trees below repeat this part number,
    // nomenclature and position, so a change here has to be made there too.
    ASSERT_TRUE(WriteTextFile(m_dir.File("xmap/Asm.CATProduct"),
                              "<Document type=\"CATProduct\" format=\"1\">\n"
                              "  <Product partNumber=\"ASM\" nomenclature=\"Assembly\">\n"
                              "    <Instance name=\"Bolt.1\" partNumber=\"BOLT\" file=\"Bolt.CATPart\" show=\"1\"\n"
                              "              position=\"1 0 0 0 1 0 0 0 1 0 0 0\"/>\n"
                              "  </Product>\n"
                              "</Document>\n"));
    ASSERT_TRUE(WriteTextFile(m_dir.File("xmap/Bolt.CATPart"),
                              "<Document type=\"CATPart\" format=\"1\">\n  <Product partNumber=\"BOLT\"/>\n</Document>\n"));
    // Asm.CATProduct does not refer to this part; it is there for the scripts that add an
    // instance.
    ASSERT_TRUE(WriteTextFile(m_dir.File("xmap/Nut.CATPart"),
                              "<Document type=\"CATPart\" format=\"1\">\n  <Product partNumber=\"NUT\"/>\n</Document>\n"));
    // This document lies beside xmap, not in it. It exists and is built like the parts above, so
    // when "../x" is refused, a missing file is not the reason.
    ASSERT_TRUE(WriteTextFile(m_dir.File("x"), "<Document type=\"CATPart\" format=\"1\"><Product partNumber=\"X\"/></Document>\n"));
  }

  // Each call overwrites session.qkts and starts a new process, so no open window or unsaved edit
  // carries over to the next script. The write is checked with EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  TSTProgramRun RunScript(const std::string& iScript) {
    EXPECT_TRUE(WriteTextFile(m_dir.File("session.qkts"), iScript));
    return TSTRunProgram(CADHOST_PATH, {"--script", m_dir.File("session.qkts"), "--strict"}, "",
                         {"QKT_XMAP=" + m_dir.File("xmap"), "QKT_SCHEMA_FILE=" + std::string(QKT_DEMO_FOLDER) + "/schema.xml"},
                         m_dir.Path());
  }
};

TEST_F(CadhostProductTest, ProductStatementsEditThroughTheHostsInterfaces) {
  const std::string open = "tst-open-document " + m_dir.File("xmap/Asm.CATProduct") + "\n";
  const std::string before =
      "ASM (Asm.CATProduct)\n"
      "  nomenclature \"Assembly\"\n"
      "  Bolt.1 [BOLT] (Bolt.CATPart)\n"
      "    position 1 0 0 0 1 0 0 0 1 0 0 0\n";
  struct Row {
    const char* name;
    std::string script;
    int exitCode;
    std::string tail;  // how the transcript ends
  };
  // The place of "dirty" shows which document an edit belongs to: adding or moving an instance
  // marks Asm.CATProduct, while setting a property on Bolt.1 marks Bolt.CATPart. The new instance
  // is named NUT.1 after the part number, not after the file Nut.CATPart. Of the two properties
  // set, "revision" is printed under its own name and "Material" as a "property" line.
  const Row rows[] = {
      {"the tree as opened", open + "print tree details\n", 0, "> print tree details\n" + before},
      {"an instance added: named by the host, the document dirty", open + "product add-instance . Nut.CATPart\nprint tree details\n",
       0,
       "> print tree details\n"
       "ASM (Asm.CATProduct) dirty\n"
       "  nomenclature \"Assembly\"\n"
       "  Bolt.1 [BOLT] (Bolt.CATPart)\n"
       "    position 1 0 0 0 1 0 0 0 1 0 0 0\n"
       "  NUT.1 [NUT] (Nut.CATPart)\n"
       "    position 1 0 0 0 1 0 0 0 1 0 0 0\n"},
      {"a user-defined and a standard property", open +
       "product set-property Bolt.1 Material \"Steel 8.8\"\nproduct set-property Bolt.1 revision B\nprint tree details\n",
       0,
       "> print tree details\n"
       "ASM (Asm.CATProduct)\n"
       "  nomenclature \"Assembly\"\n"
       "  Bolt.1 [BOLT] (Bolt.CATPart) dirty\n"
       "    revision \"B\"\n"
       "    property \"Material\" \"Steel 8.8\"\n"
       "    position 1 0 0 0 1 0 0 0 1 0 0 0\n"},
      {"a placement moved", open + "product move Bolt.1 0 -1 0 1 0 0 0 0 1 10.5 0 -2\nprint tree details\n", 0,
       "> print tree details\n"
       "ASM (Asm.CATProduct) dirty\n"
       "  nomenclature \"Assembly\"\n"
       "  Bolt.1 [BOLT] (Bolt.CATPart)\n"
       "    position 0 -1 0 1 0 0 0 0 1 10.5 0 -2\n"},
      {"a path not found", open + "product set-property Nut.1 Material Steel\n", 1,
       "line 2: no product \"Nut.1\": no instance \"Nut.1\"\n"},
      {"a placement that is not numbers", open + "product move Bolt.1 1 0 0 0 1 0 0 0 1 1,5 0 0\n", 1,
       "line 2: product move takes twelve numbers, not \"1,5\"\n"},
      {"the root cannot move", open + "product move . 1 0 0 0 1 0 0 0 1 0 0 0\n", 1,
       "line 2: the product \".\" is no instance: it cannot move\n"},
      {"a file outside the exchange map", open + "product add-instance . ../x\n", 1, "line 2: \"../x\": "},
      {"a file not in the exchange map", open + "product add-instance . Gone.CATPart\n", 1,
       "line 2: cannot open \"Gone.CATPart\" of the exchange map\n"},
      {"no product window", "product add-instance . Nut.CATPart\n", 1,
       "line 1: no product window: no window is open\n"},
      {"print tree takes only details", open + "print tree all\n", 1,
       "line 2: print tree takes `details` or nothing, not \"all\"\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const TSTProgramRun run = RunScript(r.script);
    EXPECT_EQ(run.exitCode, r.exitCode) << run.output;
    // A good script ends with the print, and its tail begins with the echoed statement, so
    // EndsWith pins the whole printed tree. A bad script is matched by substring, since the tail
    // for "../x" stops before the reason.
    if (r.exitCode == 0)
      EXPECT_THAT(run.output, ::testing::EndsWith(r.tail));
    else
      EXPECT_THAT(run.output, ::testing::HasSubstr(r.tail));
  }
  // Nothing was saved: the statements change the session's documents only.
  EXPECT_EQ(ReadTextFile(m_dir.File("xmap/Asm.CATProduct")).find("NUT"), std::string::npos);
}

// Each statement that the other tables of the shell's tests leave out, with a line that works
// and one that does not: the end of the transcript, and for the bad line its number and reason.
TEST_F(CadhostProductTest, EachStatementWithAGoodAndABadLine) {
  // The response is copied into the test's folder so that the scripts can name it simply as
  // a-100.xml.
  ASSERT_TRUE(WriteTextFile(m_dir.File("a-100.xml"), ReadTextFile(std::string(QKT_DEMO_FOLDER) + "/a-100.xml")));
  const std::string pdmWindow = "show-response a-100.xml new\n";
  struct Row {
    const char* statement;
    std::string script;
    int exitCode;
    std::string tail;
  };
  const Row rows[] = {
      {"show-response", pdmWindow + "print window\n", 0,
       "> print window\nwindow \"A-100, Gearbox\" document \"1.QKTDoc\" current visible background 0.90 0.93 0.96\n"
       "A-100, Gearbox\n"},
      {"show-response", "show-response missing.xml\n", 1, "line 1: "},
      {"pick", pdmWindow + "pick \"A-100, Gearbox\"\nprint window\n", 0, "A-100, Gearbox *\n"},
      {"pick", pdmWindow + "pick \"A-100, Nothing\"\n", 1, "line 2: no node \"A-100, Nothing\""},
      {"print window", "print window\n", 1, "line 1: "},
      {"switch-window", pdmWindow + "switch-window \"A-100, Gearbox\"\n", 0, "> switch-window \"A-100, Gearbox\"\n"},
      {"switch-window", pdmWindow + "switch-window Elsewhere\n", 1, "line 2: no window is titled \"Elsewhere\"\n"},
      {"close-window", pdmWindow + "close-window \"A-100, Gearbox\"\nprint window\n", 1, "line 3: "},
      {"close-window", pdmWindow + "close-window Elsewhere\n", 1, "line 2: no window is titled \"Elsewhere\"\n"},
      {"print infolist", "print infolist\n", 0, "> print infolist\ninfolist: none\n"},
      {"print infolist", "print infolist all\n", 1, "line 1: "},
      {"print graph", pdmWindow + "print graph\n", 0, "o A-100 (Assembly)"},
      {"print graph", "print graph now\n", 1, "line 1: too many arguments: print graph takes at most 0\n"},
      {"print exmap", "print exmap\n", 0, "> print exmap\nexmap\n"},
      {"print exmap", "print exmap now\n", 1, "line 1: too many arguments: print exmap takes at most 0\n"},
      {"form", "form Part Query\nprint dialog\n", 0, "CATDlgEditor \"item_number\""},
      {"form", "form Nothing Query\n", 1, "line 1: "},
      {"command", "command QKTGenWksAboutCmdHdr\n", 0, "> command QKTGenWksAboutCmdHdr\n"},
      {"command", "command NoSuchHdr\n", 1, "line 1: "},
      {"copy", "copy\n", 1, "line 1: no current window\n"},
      {"delete", "delete\n", 1, "line 1: no current window\n"},
      {"paste", "paste\n", 1, "line 1: no current window\n"},
      {"context", "context list row\n", 1, "line 1: no dialog: name one with `in DIALOG` first\n"},
      {"menu", "menu SubMenuId/Expand\n", 1, "line 1: "},
      {"options", "options NoSuchEditor\n", 1, "line 1: "},
  };
  for (const Row& r : rows) {
    // Statement names repeat among the rows, so the trace needs the script as well to tell which
    // row failed.
    SCOPED_TRACE(std::string(r.statement) + ": " + r.script);
    const TSTProgramRun run = RunScript(r.script);
    EXPECT_EQ(run.exitCode, r.exitCode) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr(r.tail));
    // A bad line ends the transcript with its number and reason.
    if (r.exitCode == 1) {
      EXPECT_THAT(run.output, ::testing::ContainsRegex("\n" + std::string(r.tail).substr(0, 7) + "[^\n]+\n$"));
    }
  }
}

TEST_F(CadhostLanguageTest, WithoutOptionsTheShellReadsStatementsFromItsInput) {
  // The third argument is the text fed to the shell's standard input, which it reads when no
  // --script is given.
  const TSTProgramRun good = TSTRunProgram(CADHOST_PATH, {}, "print headers\n", {}, m_dir.Path());
  EXPECT_EQ(good.exitCode, 0) << good.output;
  EXPECT_THAT(good.output, ::testing::HasSubstr("> print headers\nheader QKTGenWksLoginCmdHdr available\n"));
  // The comment counts as a line: "# a comment" is 1, "print headers" 2 and "frobnicate" 3. The
  // last "print headers" would show in the transcript if --strict did not stop at the bad line,
  // and EndsWith below would then fail.
  const TSTProgramRun bad = TSTRunProgram(CADHOST_PATH, {"--strict"}, "# a comment\nprint headers\nfrobnicate\nprint headers\n", {},
                                          m_dir.Path());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_THAT(bad.output, ::testing::EndsWith("> frobnicate\nline 3: unknown verb \"frobnicate\"\n"));
}

}  // namespace
