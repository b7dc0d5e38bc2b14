// The script of the loopback PDM service: reading script files and choosing a rule.
#include <gtest/gtest.h>

#include "PdmScript.h"
#include "QKTTestSupport.h"

using pdmserver::FunctionNameOf;
using pdmserver::PdmRule;
using pdmserver::PdmScript;

// Between them the three rules cover return-file, session, function, contains, times, return,
// delay-ms, the attach keys and the fault keys. The files that the script names must exist before
// Load, as a missing one makes the whole script fail.
TEST(PdmScript, ReadsEveryKeyOfARule) {
  TempFolder folder;
  ASSERT_TRUE(WriteTextFile(folder.File("answer.xml"), "<function name=\"login\">\xC3\xA4</function>"));
  ASSERT_TRUE(WriteTextFile(folder.File("model.bin"), "bytes"));
  // The text also holds what the reader has to tolerate: a comment, indented keys, a blank line
  // and one header ending in CR LF. Doubled backslashes here reach the file as single ones, so the
  // escapes are left for the script reader to resolve.
  ASSERT_TRUE(WriteTextFile(folder.File("s.txt"),
                            "# a comment\n"
                            "[login]\n"
                            "  return-file = answer.xml\n"
                            "  session = S-1\n"
                            "\n"
                            "[download]\r\n"
                            "function = download\n"
                            "contains = KEY-7\n"
                            "times = 2\n"
                            "return = line one\\nline two \\\\ end\n"
                            "delay-ms = 25\n"
                            "attach-file = model.bin\n"
                            "attach-id = a1\n"
                            "attach-type = application/octet-stream\n"
                            "attach-options = ../../etc/passwd\n"
                            "attach-text = inline\n"
                            "[invoke]\n"
                            "fault = SESSION_TIMEOUT\n"
                            "fault-code = SOAP-ENV:Client\n"
                            "fault-detail = <x>why</x>\n"));
  PdmScript script;
  std::string error;
  ASSERT_TRUE(script.Load(folder.File("s.txt"), error)) << error;
  // Fatal on failure, since the rules are fetched by index below.
  ASSERT_EQ(script.Size(), 3u);

  const PdmRule& login = script.Rule(0);
  EXPECT_EQ(login.operation, "login");
  // The rule holds the content of answer.xml, not its name, with the two UTF-8 bytes unchanged.
  EXPECT_EQ(login.returnText, "<function name=\"login\">\xC3\xA4</function>");
  EXPECT_EQ(login.sessionId, "S-1");

  const PdmRule& download = script.Rule(1);
  EXPECT_EQ(download.function, "download");
  EXPECT_EQ(download.contains, "KEY-7");
  EXPECT_EQ(download.times, 2);
  // The file holds a backslash and an "n", then two backslashes; they become one line end and one
  // backslash.
  EXPECT_EQ(download.returnText, "line one\nline two \\ end");
  EXPECT_EQ(download.delayMs, 25);
  // attach-file and attach-text each begin an attachment, and attach-id or attach-options belongs
  // to the one begun last. Three keys follow attach-file here, yet only attach-text makes the
  // second attachment.
  ASSERT_EQ(download.attachments.size(), 2u);
  // A relative name is resolved against the script's own folder.
  EXPECT_EQ(download.attachments[0].file, folder.File("model.bin"));
  EXPECT_EQ(download.attachments[0].id, "a1");
  // Options are plain text: a value that looks like a path is kept as written, not resolved as the
  // file name above is.
  EXPECT_EQ(download.attachments[0].options, "../../etc/passwd");
  EXPECT_EQ(download.attachments[1].bytes, "inline");
  EXPECT_TRUE(download.faultString.empty());

  const PdmRule& invoke = script.Rule(2);
  EXPECT_EQ(invoke.faultString, "SESSION_TIMEOUT");
  EXPECT_EQ(invoke.faultCode, "SOAP-ENV:Client");
  EXPECT_EQ(invoke.faultDetail, "<x>why</x>");
  // Unset is distinct from empty: a rule with only a fault has no return text at all.
  EXPECT_FALSE(invoke.returnText.has_value());
}

TEST(PdmScript, BadScriptsSayWhereAndWhyAndChangeNothing) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"return = x\n", "line 1: \"return\" before the first [operation]"},
      {"[login]\n[frobnicate]\n", "line 2: \"frobnicate\" is no operation of the service"},
      {"[login\n", "line 1: a rule starts with [operation]"},
      {"[login]\nreturn x\n", "line 2: expected key = value"},
      {"[login]\ncolour = red\n", "line 2: unknown key \"colour\""},
      {"[login]\nreturn = a\\qb\n", "line 2: bad escape"},
      {"[login]\nreturn = trailing\\\n", "line 2: bad escape"},
      {"[login]\ndelay-ms = 600001\n", "line 2: delay-ms must be a number"},
      {"[login]\ndelay-ms = -1\n", "line 2: delay-ms must be a number"},
      {"[login]\ntimes = 3x\n", "line 2: times must be a number"},
      {"[login]\ntimes = 99999999999999999999\n", "line 2: times must be a number"},
      {"[login]\nattach-id = a\n", "line 2: attach-id before attach-text or attach-file"},
      {"[login]\nattach-file = no-such-file\n", "line 2: \"/nonexistent/no-such-file\" is not a readable file"},
      {"[login]\nreturn-file = missing.xml\n", "line 2: cannot read \"/nonexistent/missing.xml\""},
      {"[login]\nfault =\n", "line 2: fault needs the fault string"},
  };
  // Each script starts with one rule of its own. In "[login]\n[frobnicate]\n" the first header is
  // good, so a parser that added rules while reading would leave two; the size must stay 1.
  for (const Case& c : cases) {
    PdmScript script;
    script.Add(PdmRule{});
    std::string error;
    // The second argument is the folder for relative names, which is why the messages name
    // "/nonexistent/missing.xml".
    EXPECT_FALSE(script.Parse(c.text, "/nonexistent", error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    EXPECT_EQ(script.Size(), 1u) << c.text;
  }
  PdmScript script;
  std::string error;
  EXPECT_FALSE(script.Load("/nonexistent/script.txt", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

TEST(PdmScript, TheMostSpecificRuleAnswersAndUsedUpRulesStepAside) {
  // With times left at 0 a rule is not used up: "any" answers twice below.
  auto rule = [](const char* function, const char* contains, const char* text, int times = 0) {
    PdmRule r;
    r.operation = "query";
    r.function = function;
    r.contains = contains;
    r.returnText = text;
    r.times = times;
    return r;
  };
  // The general rules come first, so taking the first match would answer "any" every time. Of two
  // equally specific rules the earlier wins, so "both, second" is not expected anywhere.
  PdmScript script;
  script.Add(rule("", "", "any"));
  script.Add(rule("", "KEY-7", "key"));
  script.Add(rule("count", "", "function"));
  script.Add(rule("count", "KEY-7", "both"));
  script.Add(rule("count", "KEY-7", "both, second"));
  script.Add(rule("expand", "", "once", 1));

  // Find itself counts a use, so the order of the calls below matters. The text can be
  // dereferenced because each rule here sets it.
  auto answer = [&](const char* op, const char* function, std::vector<std::string> parts) -> std::string {
    const PdmRule* r = script.Find(op, function, parts);
    return r ? *r->returnText : "(none)";
  };
  EXPECT_EQ(answer("query", "query", {"sys", "<a>KEY-1</a>"}), "any");
  EXPECT_EQ(answer("query", "query", {"sys", "<a>KEY-7</a>"}), "key");
  EXPECT_EQ(answer("query", "count", {"sys", "<a>KEY-1</a>"}), "function");
  // The key may stand in any part of the request: here it is the first, above it was the second.
  EXPECT_EQ(answer("query", "count", {"KEY-7", "x"}), "both");
  EXPECT_EQ(answer("query", "expand", {"x"}), "once");
  // The same call as before: the rule with times = 1 is spent, so the general one answers.
  EXPECT_EQ(answer("query", "expand", {"x"}), "any");
  // A rule with neither function nor key still needs its operation to match; "expand" was only a
  // function name above.
  EXPECT_EQ(answer("expand", "", {}), "(none)");
}

// An empty result stands both for a function without a name and for text that is not well-formed.
// The functionList element and the filename attribute are near misses that a plain text search
// would take for the real ones.
TEST(PdmScript, FunctionNameOfARequest) {
  struct Case {
    const char* request;
    const char* name;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<request customization=\"x\">\n<function name=\"query\" information=\"-\"><o/>"
       "</function></request>",
       "query"},
      {"<request><function information=\"-\" name='count'/></request>", "count"},
      // Blanks and line ends around "=" are XML: the function is the one the service carries out.
      {"<request><functionList name=\"no\"/><function\n  name = \"expand\"/></request>", "expand"},
      {"<request><function filename=\"a\" name\t=\n'login'/></request>", "login"},
      {"<request><function information=\"-\"/></request>", ""},
      // What is no XML document names no function: the service does not carry it out.
      {"<request><function name=\"query\">", ""},
      {"<function name=\"unterminated", ""},
      {"no markup at all", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FunctionNameOf(c.request), c.name) << c.request;
}
