// The include-edge check on a small library folder of two modules, "Utils.m" and "Msgs.m",
// where the messages include the utilities (the one listed edge).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "IncludeEdges.h"
#include "QKTTestSupport.h"

namespace {

const char* const kList = "# accepted\nMsgs.m -> Utils.m\n";

// The base tree under a fresh folder.
void MakeTree(const TempFolder& iRoot) {
  ASSERT_TRUE(iRoot.Ok());
  // Parents stand before their children, since mkdir makes one level at a time.
  for (const char* dir : {"/Lib", "/Lib/PublicInterfaces", "/Lib/Utils.m", "/Lib/Utils.m/src", "/Lib/Msgs.m",
                          "/Lib/Msgs.m/src"})
    ASSERT_EQ(::mkdir((iRoot.Path() + dir).c_str(), 0700), 0) << dir;
  const std::pair<const char*, const char*> files[] = {
      {"Lib/PublicInterfaces/Util.h", "#include <string>\n"},
      {"Lib/PublicInterfaces/Msg.h", "#include \"Util.h\"\n"},
      {"Lib/Utils.m/src/Util.cpp", "#include \"Util.h\"\n#include \"UtilPrivate.h\"\n"},
      {"Lib/Utils.m/src/UtilPrivate.h", "\n"},
      {"Lib/Msgs.m/src/Msg.cpp", "#include \"Msg.h\"\n\n#include \"Util.h\"\n"}};
  for (const auto& file : files) ASSERT_TRUE(WriteTextFile(iRoot.File(file.first), file.second)) << file.first;
}

// Writes the list and checks the tree against it; the report goes to oReport.
int Check(const TempFolder& iRoot, const std::string& iList, bool iWrite, std::string* oReport) {
  // The list lies beside Lib and is written anew on each call. With iWrite the check then replaces
  // this same file, which a test can read afterwards.
  WriteTextFile(iRoot.File("edges.txt"), iList);
  std::ostringstream out;
  const int rc = layercheck::CheckIncludeEdges(iRoot.File("Lib"), iRoot.File("edges.txt"), iWrite, out);
  *oReport = out.str();
  return rc;
}

// A path in files that the base tree already has replaces that file, another one adds to the tree.
// The texts are searched for as parts of the report, so they need not hold the path of the
// temporary folder.
struct Case {
  const char* name;
  std::vector<std::pair<const char*, const char*>> files;  // written over the base tree
  std::string list;
  int rc;
  std::vector<std::string> expected;  // in the report
  std::vector<std::string> absent;    // not in the report
};

TEST(IncludeEdgesTest, TheTreeIsComparedWithTheList) {
  // The line numbers in the expected texts follow from the planted contents: Msg.h is the third
  // line of the changed Util.cpp, hence ":3:".
  const std::vector<Case> cases = {
      {"the tree as listed", {}, kList, 0, {}, {"new include edge", "no module owns"}},
      {"a planted edge: the utilities include a message header",
       {{"Lib/Utils.m/src/Util.cpp", "#include \"Util.h\"\n#include \"UtilPrivate.h\"\n#include \"Msg.h\"\n"}},
       kList,
       1,
       {"Lib/Utils.m/src/Util.cpp:3: new include edge Utils.m -> Msgs.m (Msg.h)"},
       {}},
      {"a planted edge in a library header",
       {{"Lib/PublicInterfaces/Util.h", "#include <string>\n#include \"Msg.h\"\n"}},
       kList,
       1,
       {"Lib/PublicInterfaces/Util.h:2: new include edge Utils.m -> Msgs.m (Msg.h)"},
       {}},
      {"a private header of the other module, along a listed edge",
       {{"Lib/Msgs.m/src/Msg.cpp", "#include \"Msg.h\"\n#include \"UtilPrivate.h\"\n"}},
       kList,
       0,
       {},
       {"new include edge"}},
      {"a header that no source names", {{"Lib/PublicInterfaces/Orphan.h", "\n"}}, kList, 1,
       {"Orphan.h: no module owns this header"}, {}},
      {"the same header named in the list",
       {{"Lib/PublicInterfaces/Orphan.h", "#include \"Msg.h\"\n"}},
       std::string(kList) + "owner Orphan.h Msgs.m\n",
       0,
       {},
       {"no module owns", "new include edge"}},
      {"a listed edge the tree no longer has", {}, std::string(kList) + "Utils.m -> Msgs.m\n", 0,
       {"the edge Utils.m -> Msgs.m is no longer in the tree"}, {}},
      {"the edge missing from the list", {}, "# nothing accepted\n", 1,
       {"Lib/Msgs.m/src/Msg.cpp:3: new include edge Msgs.m -> Utils.m (Util.h)",
        "Lib/PublicInterfaces/Msg.h:1: new include edge Msgs.m -> Utils.m (Util.h)"},
       {}},
      {"a line of the list that means nothing", {}, std::string(kList) + "Msgs.m Utils.m\n", 2,
       {"edges.txt:3: not an edge"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree for each case, since a file planted by one would change the result of the next.
    TempFolder root;
    MakeTree(root);
    for (const auto& file : c.files) EXPECT_TRUE(WriteTextFile(root.File(file.first), file.second)) << file.first;
    std::string report;
    EXPECT_EQ(Check(root, c.list, false, &report), c.rc) << report;
    for (const std::string& text : c.expected) EXPECT_NE(report.find(text), std::string::npos) << text << "\n" << report;
    for (const std::string& text : c.absent) EXPECT_EQ(report.find(text), std::string::npos) << text << "\n" << report;
  }
}

// The list handed in holds no edge, so the one in the written file must come from the tree.
// Orphan.h has no source of its name, so without its owner line the rewrite would return 1.
TEST(IncludeEdgesTest, AListWrittenFromTheTreeAcceptsIt) {
  TempFolder root;
  MakeTree(root);
  ASSERT_TRUE(WriteTextFile(root.File("Lib/PublicInterfaces/Orphan.h"), "\n"));
  std::string report;
  EXPECT_EQ(Check(root, "owner Orphan.h Utils.m\n", true, &report), 0) << report;
  const std::string written = ReadTextFile(root.File("edges.txt"));
  // The newlines on both sides make sure that a whole line is matched.
  EXPECT_NE(written.find("\nMsgs.m -> Utils.m\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\nowner Orphan.h Utils.m\n"), std::string::npos) << written;
  std::ostringstream out;
  // Called directly, because Check would first overwrite the written list with one of its own.
  EXPECT_EQ(layercheck::CheckIncludeEdges(root.File("Lib"), root.File("edges.txt"), false, out), 0) << out.str();
}

TEST(IncludeEdgesTest, AMissingFolderOrListIsReported) {
  TempFolder root;
  MakeTree(root);
  std::ostringstream out;
  // No edges.txt exists in this test. The folder is tested before the list is opened, so the
  // report speaks of the folder.
  EXPECT_EQ(layercheck::CheckIncludeEdges(root.File("NoSuchLib"), root.File("edges.txt"), false, out), 2);
  EXPECT_NE(out.str().find("NoSuchLib: not a folder"), std::string::npos) << out.str();
  std::ostringstream out2;
  EXPECT_EQ(layercheck::CheckIncludeEdges(root.File("Lib"), root.File("none.txt"), false, out2), 2);
  EXPECT_NE(out2.str().find("none.txt: cannot read the list"), std::string::npos) << out2.str();
}

}  // namespace
