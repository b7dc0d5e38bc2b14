// Typed access to the "QktInfo" list of real PDM nodes: the flag parser, the rights, the text
// reads, the client marks, versions, file state and existence queries.
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QKTInfoUtil.h"
#include "QKTNodeAttributeClasses.h"
#include "QktInfoTestSupport.h"

namespace {

TEST(QktInfoFlagTest, OnlyTheTwoWordsInAnyCaseAreFlags) {
  struct Case {
    const char* value;
    HRESULT expected;
    unsigned char flag;
  };
  // The failing rows are near misses: a blank on either side, a cut word, a longer word. The whole
  // text has to match, without trimming.
  const Case cases[] = {{"true", S_OK, 1},   {"True", S_OK, 1},   {"TRUE", S_OK, 1},   {"tRuE", S_OK, 1},
                        {"false", S_OK, 0},  {"False", S_OK, 0},  {"FALSE", S_OK, 0},  {"", E_FAIL, 9},
                        {" true", E_FAIL, 9}, {"true ", E_FAIL, 9}, {"1", E_FAIL, 9},   {"yes", E_FAIL, 9},
                        {"truex", E_FAIL, 9}, {"fals", E_FAIL, 9}, {"t", E_FAIL, 9}};
  for (const Case& c : cases) {
    // 9 is neither flag value, so the rows that expect 9 prove that a rejected word leaves the
    // output untouched.
    unsigned char bFlag = 9;
    const HRESULT hr = QKTInfoUtil::ParseQktInfoFlag(c.value, &bFlag);
    // Only success or failure is compared; E_FAIL in the table stands for any failing code.
    EXPECT_EQ(SUCCEEDED(hr), SUCCEEDED(c.expected)) << "'" << c.value << "'";
    EXPECT_EQ(c.flag, bFlag) << "'" << c.value << "'";
  }
}

class QktInfoAccessTest : public QktInfoTest {};

// ---- Rights ----

typedef std::function<HRESULT(const QKTIPdmNode_var&, unsigned char*)> RightReader;

// Pairs a list entry with the function that reads it, so that the same tables run over each right.
struct RightOp {
  const char* entry;
  RightReader read;
};

// PdmObjectIsCheckOutAllowed can also take a third argument for the holder, so its bare name does
// not fit the two-argument RightReader. The lambda pins the call to two arguments.
std::vector<RightOp> RightOps() {
  return {{"QktIsEditAllowed", QKTInfoUtil::PdmObjectIsEditAllowed},
          {"QktIsCheckInAllowed", QKTInfoUtil::PdmObjectIsCheckInAllowed},
          {"QktIsCheckOutAllowed",
           [](const QKTIPdmNode_var& n, unsigned char* p) { return QKTInfoUtil::PdmObjectIsCheckOutAllowed(n, p); }},
          {"QktIsUpdateSubCmpRelsAllowed", QKTInfoUtil::PdmObjectIsUpdateSubCmpRelsAllowed}};
}

// Unlike ParseQktInfoFlag, which fails on an unknown word, a right with an unreadable value is a
// successful read with the answer 0. "garbage", "1" and " true" therefore give S_OK and no right.
TEST_F(QktInfoAccessTest, RightIsGrantedOnlyForTrueInAnyCase) {
  struct Case {
    const char* value;
    unsigned char granted;
  };
  const Case cases[] = {{"true", 1}, {"True", 1},  {"TRUE", 1},    {"false", 0}, {"False", 0},
                        {"FALSE", 0}, {"", 0},     {"garbage", 0}, {"1", 0},     {"yes", 0},
                        {" true", 0}};
  for (const RightOp& op : RightOps()) {
    for (const Case& c : cases) {
      QKTIPdmNode_var spNode = Obj({{op.entry, c.value}});
      unsigned char bRight = 9;
      const HRESULT hr = op.read(spNode, &bRight);
      EXPECT_EQ(S_OK, hr) << op.entry << "='" << c.value << "': " << AttachedMessage(hr);
      EXPECT_EQ(c.granted, bRight) << op.entry << "='" << c.value << "'";
    }
  }
}

// A missing entry is not a denied right: the call fails and the flag keeps its 7. A caller has to
// look at the HRESULT before using the flag.
TEST_F(QktInfoAccessTest, RightWithoutEntryOrListFailsAndLeavesTheFlag) {
  for (const RightOp& op : RightOps()) {
    for (bool withList : {true, false}) {
      QKTIPdmNode_var spNode = Obj({{"Other", "true"}}, withList);
      unsigned char bRight = 7;
      EXPECT_TRUE(FAILED(op.read(spNode, &bRight))) << op.entry << (withList ? "" : " (no list)");
      EXPECT_EQ(7, bRight) << op.entry;
    }
    // The entry is present and "true" here, so only the null output pointer can cause the failure.
    EXPECT_THAT(op.read(Obj({{op.entry, "true"}}), NULL), IsPreconditionFailure());
  }
}

TEST_F(QktInfoAccessTest, CheckOutHolderIsHandedOnWhateverTheFlag) {
  struct Case {
    TSTInfoEntries entries;
    unsigned char allowed;
    const char* holder;
  };
  // The holder is read independently of what the flag says: "maybe" counts as not allowed, yet "x"
  // is still handed on. An empty holder entry overwrites the caller's text, while an absent one
  // leaves it.
  const Case cases[] = {
      {{{"QktIsCheckOutAllowed", "false"}, {"QktIsCheckedOutBy", "anna & bob"}}, 0, "anna & bob"},
      {{{"QktIsCheckOutAllowed", "true"}, {"QktIsCheckedOutBy", ""}}, 1, ""},
      {{{"QktIsCheckOutAllowed", "true"}}, 1, "caller"},             // no holder entry: text kept
      {{{"QktIsCheckOutAllowed", "maybe"}, {"QktIsCheckedOutBy", "x"}}, 0, "x"},
  };
  for (const Case& c : cases) {
    QKTIPdmNode_var spNode = Obj(c.entries);
    unsigned char bAllowed = 9;
    CATUnicodeString usHolder("caller");
    EXPECT_EQ(S_OK, QKTInfoUtil::PdmObjectIsCheckOutAllowed(spNode, &bAllowed, &usHolder));
    EXPECT_EQ(c.allowed, bAllowed);
    EXPECT_STREQ(c.holder, usHolder.ConvertToChar());
    // The flag is reset so that the second call has to write it itself. A null holder pointer is
    // accepted and changes nothing about the flag.
    bAllowed = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::PdmObjectIsCheckOutAllowed(spNode, &bAllowed, NULL));
    EXPECT_EQ(c.allowed, bAllowed);
  }
  // A failed flag read reads no holder.
  CATUnicodeString usHolder("caller");
  unsigned char bAllowed = 9;
  // The holder entry exists but the flag entry does not, so an unchanged "caller" shows that the
  // function stopped at the failed flag.
  EXPECT_TRUE(FAILED(QKTInfoUtil::PdmObjectIsCheckOutAllowed(Obj({{"QktIsCheckedOutBy", "x"}}), &bAllowed, &usHolder)));
  EXPECT_STREQ("caller", usHolder.ConvertToChar());
  EXPECT_EQ(9, bAllowed);
}

// ---- Text reads ----

typedef std::function<HRESULT(const QKTIPdmNode_var&, CATUnicodeString*)> TextReader;

// The entry is the key in the list; the name labels messages and also picks out the one reader
// with a different rule for missing values.
struct TextOp {
  const char* name;
  const char* entry;
  TextReader read;
};

// Each reader has to be callable with a node and a text pointer. The name "PartType" is compared
// as a string in the test below, so the two have to change together.
std::vector<TextOp> TextOps() {
  return {{"InstanceDescription", "CatiaDescriptionInstance", QKTInfoUtil::GetCatiaInstanceDescriptionFromPdm},
          {"Nomenclature", "CatiaNomenclature", QKTInfoUtil::GetCatiaNomenclatureFromPdm},
          {"Definition", "CatiaDefinition", QKTInfoUtil::GetCatiaDefinitionFromPdm},
          {"Revision", "CatiaRevision", QKTInfoUtil::GetCatiaRevisionFromPdm},
          {"FileName", "CatiaFileName", QKTInfoUtil::GetCatiaFileNameFromPdm},
          {"LastModificationDate", "QktLastUpdate", QKTInfoUtil::GetLastModificationDateFromPdm},
          {"PropertySet", "QktPropertySet", QKTInfoUtil::GetQktPropertySetInfo},
          {"Version", "QktVersion", QKTInfoUtil::GetQktVersion},
          {"IdentifierIndex", "QktIdentifierIndex", QKTInfoUtil::GetQktIdentifierIndexFromPdm},
          {"RelevantBaseClass", "QktRelevantBaseClass", QKTInfoUtil::GetRelevantBaseClassFromPdm},
          {"ReferenceDescription", "CatiaDescriptionReference", QKTInfoUtil::GetCatiaReferenceDescriptionFromPdm},
          {"PartType", "QktPartType", QKTInfoUtil::GetQktPartType}};
}

TEST_F(QktInfoAccessTest, TextReadsGiveTheValueAndTellMissingFromEmpty) {
  for (const TextOp& op : TextOps()) {
    const bool isPartType = std::string(op.name) == "PartType";
    // Present: the text as it stands (the reference description of one element included).
    CATUnicodeString usValue("before");
    // "Other" stands first, so the lookup has to go by name and not by position. The markup
    // characters come back as they are, neither escaped nor decoded.
    HRESULT hr = op.read(Obj({{"Other", "x"}, {op.entry, "A & <B> \"c\""}}), &usValue);
    EXPECT_EQ(S_OK, hr) << op.name << ": " << AttachedMessage(hr);
    EXPECT_STREQ("A & <B> \"c\"", usValue.ConvertToChar()) << op.name;
    // Present and empty: the empty text.
    usValue = "before";
    EXPECT_EQ(S_OK, op.read(Obj({{op.entry, ""}}), &usValue)) << op.name;
    EXPECT_STREQ("", usValue.ConvertToChar()) << op.name;
    // Missing, and no list at all: a failure that leaves the text, except for the part type,
    // which is simply empty.
    for (bool withList : {true, false}) {
      // Set again in each pass, because the part type reader empties the text and the other
      // readers must be seen to leave it alone.
      usValue = "before";
      hr = op.read(Obj({{"Other", "x"}}, withList), &usValue);
      if (isPartType) {
        EXPECT_EQ(S_OK, hr);
        EXPECT_STREQ("", usValue.ConvertToChar());
      } else {
        EXPECT_TRUE(FAILED(hr)) << op.name;
        EXPECT_STREQ("before", usValue.ConvertToChar()) << op.name;
      }
    }
    // The entry is there, so the failure comes from the null text pointer. This holds for the part
    // type too, although it tolerates a missing entry.
    EXPECT_THAT(op.read(Obj({{op.entry, "v"}}), NULL), IsPreconditionFailure()) << op.name;
  }
}

TEST_F(QktInfoAccessTest, FileNameAndDateReportANullNodeFirst) {
  // Both arguments are null, so the message id tells which check runs first: the node is tested
  // before the output pointer.
  EXPECT_THAT(QKTInfoUtil::GetCatiaFileNameFromPdm(NULL_var, NULL), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTInfoUtil::GetLastModificationDateFromPdm(NULL_var, NULL), FailsWithMessageId("NoInterfaceERR_1002"));
  CATUnicodeString usType("x");
  // The part type treats a null node like a missing entry: success with an empty text.
  EXPECT_EQ(S_OK, QKTInfoUtil::GetQktPartType(NULL_var, &usType));
  EXPECT_STREQ("", usType.ConvertToChar());
}

TEST_F(QktInfoAccessTest, ReferenceDescriptionListBecomesLines) {
  struct Case {
    const char* value;
    const char* lines;
  };
  // Each pair of braces gives one line, joined by a newline with none at the end. In "  {a}{}  "
  // the outer blanks vanish but the empty element still counts, so the result is "a", a newline
  // and an empty second line. Text without braces is returned unchanged.
  const Case cases[] = {{"{first}{second}{third}", "first\nsecond\nthird"},
                        {"{a}{b}", "a\nb"},
                        {"  {a}{}  ", "a\n"},
                        {"no braces", "no braces"},
                        {"", ""}};
  for (const Case& c : cases) {
    CATUnicodeString usLines("before");
    EXPECT_EQ(S_OK, QKTInfoUtil::GetCatiaReferenceDescriptionFromPdm(Obj({{"CatiaDescriptionReference", c.value}}),
                                                                    &usLines));
    EXPECT_STREQ(c.lines, usLines.ConvertToChar()) << c.value;
  }
}

// ---- Client marks ----

TEST_F(QktInfoAccessTest, ActionIndexRoundTripAndBadValues) {
  // The node starts without the entry, so the first set has to create it and the second, with -12,
  // has to replace it.
  QKTIPdmNode_var spNode = Obj({});
  EXPECT_EQ(S_OK, QKTInfoUtil::SetActionIndex(7, &spNode));
  // The index is stored as decimal text in the list, which is why reading it back can fail on a
  // bad value.
  EXPECT_EQ("7", Entry(spNode, "QktActionIndex"));
  int index = 0;
  EXPECT_EQ(S_OK, QKTInfoUtil::GetActionIndex(spNode, &index));
  EXPECT_EQ(7, index);
  EXPECT_EQ(S_OK, QKTInfoUtil::SetActionIndex(-12, &spNode));
  EXPECT_EQ(S_OK, QKTInfoUtil::GetActionIndex(spNode, &index));
  EXPECT_EQ(-12, index);

  // Text that holds no number is an error and not index 0; the caller's 5 stays.
  for (const char* bad : {"abc", "", " "}) {
    index = 5;
    EXPECT_THAT(QKTInfoUtil::GetActionIndex(Obj({{"QktActionIndex", bad}}), &index), IsPreconditionFailure("rc != 0"))
        << "'" << bad << "'";
    EXPECT_EQ(5, index);
  }
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetActionIndex(Obj({}), &index)));
  QKTIPdmNode_var spNull;
  // Two separate checks: a valid pointer to a null node reports the missing interface, a null
  // pointer fails the precondition.
  EXPECT_THAT(QKTInfoUtil::SetActionIndex(1, &spNull), FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTInfoUtil::SetActionIndex(1, NULL), IsPreconditionFailure("pspIPdmNodeOnQktNode != NULL"));
}

TEST_F(QktInfoAccessTest, DownloadedFlag) {
  struct Case {
    TSTInfoEntries entries;
    bool withList;
    HRESULT expected;
    unsigned char downloaded;
  };
  // No entry and no list both mean "not downloaded" and succeed with 0. An entry that is present
  // but holds neither word, the empty text included, is a failure that leaves the 9 in place. This
  // is stricter than the rights, where a bad word simply reads as 0.
  const Case cases[] = {{{}, true, S_OK, 0},
                        {{}, false, S_OK, 0},
                        {{{"QktDownloaded", "true"}}, true, S_OK, 1},
                        {{{"QktDownloaded", "True"}}, true, S_OK, 1},
                        {{{"QktDownloaded", "false"}}, true, S_OK, 0},
                        {{{"QktDownloaded", ""}}, true, E_FAIL, 9},
                        {{{"QktDownloaded", "yes"}}, true, E_FAIL, 9}};
  for (const Case& c : cases) {
    // The download functions take the object node interface, so the node from Obj is converted
    // first.
    QKTIPdmObjNode_var spNode(Obj(c.entries, c.withList));
    unsigned char bDownloaded = 9;
    const HRESULT hr = QKTInfoUtil::GetDownloadedAttribute(spNode, &bDownloaded);
    if (SUCCEEDED(c.expected)) {
      EXPECT_EQ(S_OK, hr);
    } else {
      EXPECT_THAT(hr, IsPreconditionFailure("(usDownloaded == \"true\") || (usDownloaded == \"false\")"));
    }
    EXPECT_EQ(c.downloaded, bDownloaded);
  }
  QKTIPdmObjNode_var spFile(Obj({}));
  // Both passes use the same node, so the second one also shows that "true" is replaced by
  // "false".
  for (unsigned char b : {1, 0}) {
    EXPECT_EQ(S_OK, QKTInfoUtil::SetDownloadedAttribute(b, &spFile));
    // The flag is written as a lower-case word, one of the two forms the reader accepts.
    EXPECT_EQ(b ? "true" : "false", Entry(QKTIPdmNode_var(spFile), "QktDownloaded"));
    unsigned char bDownloaded = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::GetDownloadedAttribute(spFile, &bDownloaded));
    EXPECT_EQ(b, bDownloaded);
  }
  QKTIPdmObjNode_var spNull;
  EXPECT_THAT(QKTInfoUtil::SetDownloadedAttribute(1, &spNull), FailsWithMessageId("NoInterfaceERR_1002"));
}

// ---- Versions and files ----

TEST_F(QktInfoAccessTest, VersionState) {
  struct Case {
    TSTInfoEntries entries;
    unsigned char current;
    const char* latest;
  };
  // A version is current when the latest version is missing, empty or exactly the same text. The
  // comparison respects case: "b" against "B" gives 0. With "B" against "C" the result is 0 and
  // "C" is reported as the latest.
  const Case cases[] = {{{{"QktHasVersion", "B"}}, 1, ""},
                        {{{"QktHasVersion", "B"}, {"QktHasLatestVersion", ""}}, 1, ""},
                        {{{"QktHasVersion", "B"}, {"QktHasLatestVersion", "B"}}, 1, "B"},
                        {{{"QktHasVersion", "B"}, {"QktHasLatestVersion", "C"}}, 0, "C"},
                        {{{"QktHasVersion", "b"}, {"QktHasLatestVersion", "B"}}, 0, "B"}};
  for (const Case& c : cases) {
    TSTInfoEntries entries = c.entries;
    entries.push_back({"QktHasFileVersion", "3"});
    unsigned char bCurrent = 9;
    // usLatest starts as "x", so the rows without a latest version prove that the output is
    // actively emptied.
    CATUnicodeString usVersion, usLatest("x"), usFile;
    // The finalized pointer is optional; null is accepted here and the other outputs are still
    // filled.
    EXPECT_EQ(S_OK, QKTInfoUtil::GetPdmVersionInfo(Obj(entries), &bCurrent, NULL, &usVersion, &usLatest, &usFile));
    EXPECT_EQ(c.current, bCurrent);
    EXPECT_STREQ(c.latest, usLatest.ConvertToChar());
    EXPECT_STREQ("3", usFile.ConvertToChar());
  }
  // Without "QktHasVersion" nothing is set.
  unsigned char bCurrent = 9;
  CATUnicodeString usVersion("keep");
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetPdmVersionInfo(Obj({{"QktHasLatestVersion", "C"}}), &bCurrent, NULL, &usVersion)));
  EXPECT_EQ(9, bCurrent);
  EXPECT_STREQ("keep", usVersion.ConvertToChar());
  // The list is empty too, but the reported condition names the pointer, so the arguments are
  // checked before the lookup.
  EXPECT_THAT(QKTInfoUtil::GetPdmVersionInfo(Obj({}), NULL), IsPreconditionFailure("pbIsCurrent != NULL"));
}

TEST_F(QktInfoAccessTest, FinalizedFlagIsWrittenOnlyForAFlag) {
  struct Case {
    const char* value;  // null: no entry
    unsigned char finalized;
  };
  // A missing or unreadable finalized flag does not fail the call, and the output keeps its old
  // value. A caller has to initialise the flag to tell "not finalized" from "not known".
  const Case cases[] = {{"TRUE", 1}, {"true", 1}, {"False", 0}, {"", 9}, {"done", 9}, {nullptr, 9}};
  for (const Case& c : cases) {
    TSTInfoEntries entries = {{"QktHasVersion", "A"}};
    if (c.value) entries.push_back({"QktIsFinalized", c.value});
    unsigned char bCurrent = 0, bFinalized = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::GetPdmVersionInfo(Obj(entries), &bCurrent, &bFinalized));
    EXPECT_EQ(c.finalized, bFinalized) << (c.value ? c.value : "<missing>");
  }
}

TEST_F(QktInfoAccessTest, DocumentHasItsFileUnlessTheFlagSaysFalse) {
  struct Case {
    const char* value;  // null: no entry
    bool withList;
    unsigned char hasFile;
  };
  // The default is the reverse of the rights: only the word false, in any case, says that there is
  // no file. An empty text, "no", a missing entry and a missing list all give 1.
  const Case cases[] = {{"false", true, 0}, {"False", true, 0}, {"FALSE", true, 0}, {"true", true, 1},
                        {"", true, 1},      {"no", true, 1},    {nullptr, true, 1}, {nullptr, false, 1}};
  for (const Case& c : cases) {
    TSTInfoEntries entries;
    if (c.value) entries.push_back({"QktHasFile", c.value});
    unsigned char bHasFile = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::PdmDocumentHasFile(Obj(entries, c.withList), &bHasFile));
    EXPECT_EQ(c.hasFile, bHasFile) << (c.value ? c.value : "<missing>");
  }
  unsigned char bHasFile = 0;
  // The lenient default covers missing data only; a null node is still an error.
  EXPECT_THAT(QKTInfoUtil::PdmDocumentHasFile(NULL_var, &bHasFile), FailsWithMessageId("NoInterfaceERR_1002"));
}

// ---- Existence ----

TEST_F(QktInfoAccessTest, ExistenceQueriesWithTheirEmptyRule) {
  typedef std::function<HRESULT(const QKTIPdmNode_var&, unsigned char*)> Query;
  struct Case {
    const char* entry;
    Query query;
    unsigned char emptyIsDefined;
  };
  // The last column is the answer for an entry that is present but empty. An empty part number or
  // revision counts as not defined, whereas the descriptive texts count as defined even when
  // empty.
  const Case cases[] = {
      {"CatiaPartNumber", QKTInfoUtil::CatiaPartNumberFromPdmIsDefined, 0},
      {"CatiaRevision", QKTInfoUtil::CatiaRevisionFromPdmIsDefined, 0},
      {"CatiaNomenclature", QKTInfoUtil::CatiaNomenclatureFromPdmIsDefined, 1},
      {"CatiaDefinition", QKTInfoUtil::CatiaDefinitionFromPdmIsDefined, 1},
      {"CatiaDescriptionReference", QKTInfoUtil::CatiaReferenceDescriptionFromPdmIsDefined, 1},
      {"CatiaDescriptionInstance", QKTInfoUtil::CatiaInstanceDescriptionFromPdmIsDefined, 1}};
  for (const Case& c : cases) {
    unsigned char bDefined = 9;
    EXPECT_EQ(S_OK, c.query(Obj({{c.entry, "v"}}), &bDefined));
    EXPECT_EQ(1, bDefined) << c.entry;
    EXPECT_EQ(S_OK, c.query(Obj({{c.entry, ""}}), &bDefined));
    EXPECT_EQ(c.emptyIsDefined, bDefined) << c.entry << " empty";
    EXPECT_EQ(S_OK, c.query(Obj({{"Other", "v"}}), &bDefined));
    EXPECT_EQ(0, bDefined) << c.entry << " missing";
    // A missing entry is a valid answer of 0, but a missing list is a failure.
    EXPECT_TRUE(FAILED(c.query(Obj({}, false), &bDefined))) << c.entry << " without list";
  }
}

TEST_F(QktInfoAccessTest, AttributeIsDefinedChecksItsName) {
  unsigned char bDefined = 9;
  EXPECT_THAT(QKTInfoUtil::QktInfoAttributeIsDefined(Obj({}), "", &bDefined, 1), IsPreconditionFailure("usAttrName != \"\""));
  // With 1 as the last argument, an entry with an empty text counts as defined.
  EXPECT_EQ(S_OK, QKTInfoUtil::QktInfoAttributeIsDefined(Obj({{"A", ""}}), "A", &bDefined, 1));
  EXPECT_EQ(1, bDefined);
  EXPECT_EQ(S_OK, QKTInfoUtil::QktInfoAttributeIsDefined(Obj({{"A", ""}}), "B", &bDefined, 1));
  EXPECT_EQ(0, bDefined);
}

TEST_F(QktInfoAccessTest, ListPointerIsTheNodesOwnList) {
  QKTIPdmNode_var spNode = Obj({{"A", "1"}});
  // Has to start as null, since a pointer that is already set is refused.
  QKTNameValueListAttr* pList = NULL;
  ASSERT_EQ(S_OK, QKTInfoUtil::GetQktInfoNvListPtr(spNode, &pList));
  ASSERT_NE(nullptr, pList);
  // Written through the pointer and read back through the node: a copy of the list would not show
  // "B".
  ASSERT_EQ(S_OK, pList->SetNvValue("B", "2"));
  EXPECT_EQ("2", Entry(spNode, "B"));
  // A pointer that is already set is refused by the node.
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetQktInfoNvListPtr(spNode, &pList)));
  EXPECT_THAT(QKTInfoUtil::GetQktInfoNvListPtr(spNode, NULL), IsPreconditionFailure("ppQktInfoNvList != NULL"));
}

}  // namespace
