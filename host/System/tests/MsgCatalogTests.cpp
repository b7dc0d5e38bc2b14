/*
 * Checks how texts are looked up by key in catalog files and filled with parameters. The fixture
 * writes a small message catalog into a temporary folder, points CAT_RESOURCES_PATH at it and
 * resets the loaded catalogs, so that a test starts from known files. Most tests then go through
 * Build, which wraps CATMsgCatalog::BuildMessage, and compare the text with the one expected.
 * Loaded catalogs are kept in memory, so a test that rewrites a file it has already used must call
 * Reset to see the change.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "CATDictionary.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "CATRscCatalog.h"
#include "QKTTestSupport.h"

namespace {

// Unclosed and NoQuote are malformed on purpose, and Err.Failed_1001 stands after them: finding it
// shows that reading resumes on the line after a bad entry. The literal is split before "e /p1"
// because a hex escape takes in all hex digits that follow, and "e" is one.
const char kCatalog[] =
    "// Catalog of the message catalog tests\n"
    "\n"
    "Plain = \"Hello\";\n"
    "   Spaced   =   \"With /p1 and /p2 and /p1 again\";\n"
    "Escapes = \"Say \\\"hi\\\"\\\\ back\\nsecond line\";\n"
    "Nine = \"/p9-/p1\";\n"
    "Gap = \"a/p3b\";\n"
    "Ten = \"/p10\";\n"
    "Slashes = \"a/b /p /px http://host/p\";\n"
    "Unicode = \"Gr\xC3\xBC\xC3\x9F" "e /p1\";\n"
    "WindowsLine = \"crlf\";\r\n"
    "Unclosed = \"no end\n"
    "NoQuote = bare;\n"
    "Err.Failed_1001 = \"Step /p1 failed\";\n";

// Resources of the test in a folder of their own ("CAT_RESOURCES_PATH"), read afresh.
class MsgCatalog : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_EQ(::mkdir((m_dir.File("msgcatalog")).c_str(), 0755), 0);
    ASSERT_TRUE(WriteTextFile(m_dir.File("msgcatalog/TSTCatalog.CATNls"), kCatalog));
    SetEnv("CAT_RESOURCES_PATH", m_dir.Path());
    // Comes last, since a catalog loaded by an earlier test would otherwise still answer under the
    // same name.
    CATMsgCatalog::Reset();
  }

  // A null iDefault makes a missing key come back as its own text, which the tests use to
  // recognise a miss.
  static CATUnicodeString Build(const char* iKey, const std::vector<const char*>& iParams = {},
                                const char* iDefault = nullptr, const char* iCatalog = "TSTCatalog") {
    std::vector<CATUnicodeString> params(iParams.begin(), iParams.end());
    return CATMsgCatalog::BuildMessage(iCatalog, iKey, params.data(), static_cast<int>(params.size()), iDefault);
  }

  TempFolder m_dir;
};

TEST_F(MsgCatalog, AByteOrderMarkDoesNotHideTheFirstKey) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("msgcatalog/TSTBom.CATNls"),
                            "\xEF\xBB\xBF" "First = \"one\";\nSecond = \"two \xEF\xBB\xBF\";\n"));
  ASSERT_TRUE(WriteTextFile(m_dir.File("msgcatalog/TSTBomComment.CATNls"),
                            "\xEF\xBB\xBF// comment\nFirst = \"one\";\n"));
  EXPECT_TRUE(CATMsgCatalog::HasKey("TSTBom", "First"));
  EXPECT_EQ(Build("First", {}, nullptr, "TSTBom").StdString(), "one");
  // Only a mark at the very start is skipped.
  EXPECT_EQ(Build("Second", {}, nullptr, "TSTBom").StdString(), "two \xEF\xBB\xBF");
  EXPECT_EQ(Build("First", {}, nullptr, "TSTBomComment").StdString(), "one");
}

// No Reset stands between the calls, so the path must be taken from the environment each time. An
// unset and an empty variable both give the built-in folder.
TEST_F(MsgCatalog, ResourcesPathFollowsTheEnvironment) {
  EXPECT_EQ(CATGetResourcesPath(), m_dir.Path());
  ScopedEnv unset("CAT_RESOURCES_PATH", nullptr);
  EXPECT_EQ(CATGetResourcesPath(), QKT_RESOURCES_DIR);
  ScopedEnv empty("CAT_RESOURCES_PATH", "");
  EXPECT_EQ(CATGetResourcesPath(), QKT_RESOURCES_DIR);
}

TEST_F(MsgCatalog, TextsWithEscapesAndPlaceholders) {
  // A placeholder is "/p" and exactly one digit: "/p10" with "X" is parameter 1 followed by a
  // literal 0, giving "X0". Without a digit, as in "/px" or a final "/p", the text stays as
  // written.
  struct Case {
    const char* key;
    std::vector<const char*> params;
    const char* expected;
  } cases[] = {
      {"Plain", {}, "Hello"},
      {"Plain", {"unused"}, "Hello"},
      {"Spaced", {"X", "Y"}, "With X and Y and X again"},
      {"Escapes", {}, "Say \"hi\"\\ back\nsecond line"},
      {"Nine", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9-1"},
      {"Gap", {"one"}, "ab"},  // a missing parameter leaves nothing
      {"Ten", {"X"}, "X0"},
      {"Slashes", {"X"}, "a/b /p /px http://host/p"},
      {"Unicode", {"\xE2\x82\xAC"}, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
      {"WindowsLine", {}, "crlf"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(CATMsgCatalog::HasKey("TSTCatalog", c.key)) << c.key;
    EXPECT_EQ(Build(c.key, c.params), c.expected) << c.key;
    // The same row goes through BuildKnownMessage, which reports success separately from the text
    // and must agree with BuildMessage.
    std::vector<CATUnicodeString> params(c.params.begin(), c.params.end());
    CATUnicodeString known;
    EXPECT_TRUE(CATMsgCatalog::BuildKnownMessage("TSTCatalog", c.key, params.data(), static_cast<int>(params.size()),
                                                 &known)) << c.key;
    EXPECT_EQ(known, c.expected) << c.key;
  }
  // Parameters are inserted as they are, never read as placeholders themselves.
  EXPECT_EQ(Build("Spaced", {"/p2", "Y"}), "With /p2 and Y and /p2 again");
}

TEST_F(MsgCatalog, MissingKeyOrCatalogFallsBack) {
  // "Plain " with its trailing space is a miss: blanks around a key are dropped in the file, not
  // in the key asked for.
  for (const char* key : {"Unclosed", "NoQuote", "NoSuchKey", "Plain "}) {
    EXPECT_FALSE(CATMsgCatalog::HasKey("TSTCatalog", key)) << key;
    EXPECT_EQ(Build(key), key);
    EXPECT_EQ(Build(key, {}, "default text"), "default text");
    // Preset so that a miss which cleared or overwrote the output would show.
    CATUnicodeString untouched("before");
    EXPECT_FALSE(CATMsgCatalog::BuildKnownMessage("TSTCatalog", key, nullptr, 0, &untouched)) << key;
    EXPECT_EQ(untouched, "before");
  }
  EXPECT_FALSE(CATMsgCatalog::HasKey("TSTNoSuchCatalog", "Plain"));
  EXPECT_EQ(Build("Plain", {}, nullptr, "TSTNoSuchCatalog"), "Plain");
  EXPECT_EQ(Build("Plain", {}, "fallback", "TSTNoSuchCatalog"), "fallback");
  // A catalog name is a plain name, never a path.
  EXPECT_EQ(Build("Plain", {}, nullptr, "../msgcatalog/TSTCatalog"), "Plain");
  EXPECT_FALSE(CATMsgCatalog::HasKey(nullptr, "Plain"));
  EXPECT_FALSE(CATMsgCatalog::HasKey("TSTCatalog", nullptr));
  EXPECT_EQ(CATMsgCatalog::BuildMessage(nullptr, "Plain"), "Plain");
}

TEST_F(MsgCatalog, ResetReadsTheCatalogsAgain) {
  // This first lookup loads the catalog; without it the rewritten file would be the first one read
  // and the next check would fail.
  EXPECT_EQ(Build("Plain"), "Hello");
  ASSERT_TRUE(WriteTextFile(m_dir.File("msgcatalog/TSTCatalog.CATNls"), "Plain = \"Changed\";\nAdded = \"New\";\n"));
  EXPECT_EQ(Build("Plain"), "Hello");  // still the loaded catalog
  EXPECT_FALSE(CATMsgCatalog::HasKey("TSTCatalog", "Added"));
  CATMsgCatalog::Reset();
  EXPECT_EQ(Build("Plain"), "Changed");
  EXPECT_TRUE(CATMsgCatalog::HasKey("TSTCatalog", "Added"));
}

TEST_F(MsgCatalog, ErrorMessageComesFromItsCatalog) {
  CATError* e = new CATError("Err.Failed_1001", "TSTCatalog");
  CATUnicodeString step("Login");
  e->SetNLSParameters(1, &step);
  // The id is the number that ends the key, after the underscore.
  EXPECT_EQ(e->GetId(), 1001u);
  EXPECT_EQ(e->GetNLSMessage(), "Step Login failed");
  e->Release();
}

}  // namespace

namespace {

// Resource catalogs sit beside the message catalogs, in files of their own.
TEST_F(MsgCatalog, ResourcesComeFromTheirOwnFileAndNeverAnswerTheKey) {
  ASSERT_TRUE(WriteTextFile(m_dir.File("msgcatalog/TSTCatalog.CATRsc"),
                            "Width = \"12\";\nZero = \"0\";\nNegative = \"-3\";\nWord = \"wide\";\n"
                            "Empty = \"\";\nIcon = \"I_/p1\";\n"));
  struct Row {
    const char* key;
    const char* text;  // BuildResource, no default
    int number;        // BuildIntResource, default 99
  };
  // The default 99 differs from every stored number, so "0" giving 0 shows that a stored zero is
  // not taken for a miss. Word and Empty exist but hold no number, so they yield the default too.
  const Row rows[] = {{"Width", "12", 12},  {"Zero", "0", 0},  {"Negative", "-3", -3},
                      {"Word", "wide", 99}, {"Empty", "", 99}, {"Plain", "", 99} /* a message, no resource */,
                      {"Missing", "", 99}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key);
    EXPECT_EQ(CATRscCatalog::BuildResource("TSTCatalog", r.key).StdString(), r.text);
    EXPECT_EQ(CATRscCatalog::BuildIntResource("TSTCatalog", r.key, 99), r.number);
  }
  const CATUnicodeString name("Open");
  EXPECT_EQ(CATRscCatalog::BuildResource("TSTCatalog", "Icon", &name, 1).StdString(), "I_Open");
  EXPECT_EQ(CATRscCatalog::BuildResource("TSTCatalog", "Missing", nullptr, 0, "dflt").StdString(), "dflt");
  EXPECT_EQ(CATRscCatalog::BuildResource(nullptr, "Width").StdString(), "");
  EXPECT_EQ(CATRscCatalog::BuildResource("../msgcatalog/TSTCatalog", "Width").StdString(), "");
  // The message catalog of the same name is not the resource catalog.
  EXPECT_EQ(Build("Width"), "Width");
  // Looking up Plain as a resource found nothing above, yet the message is still there: the two
  // kinds do not displace each other under a shared catalog name.
  EXPECT_EQ(Build("Plain"), "Hello");
}

}  // namespace
