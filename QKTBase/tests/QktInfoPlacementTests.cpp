// Placements, multi-quantity relations and instance names read from the "QktInfo" list of
// relation nodes.
#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATCollec.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTInfoUtil.h"
#include "QKTTraceUtil.h"
#include "QKTTrafoMatrix.h"
#include "TSTTexts.h"
#include "TraceDumpTestSupport.h"
#include "QktInfoTestSupport.h"

namespace {
namespace qkt_info_placement_tests {

// Checks how QKTInfoUtil reads placements, instance names and matrix indices from relation nodes,
// and how QKTTraceUtil prints them. The entries "CatiaMatrix11" to "CatiaMatrix44" become 12
// doubles: nine for the rotation, then the translation from the fourth row, without the fourth
// column. In a multi-quantity relation a matrix entry holds one item per instance, so names,
// indices and matrix values belong together by position. Placement and Join build entries, and the
// fixture turns them into a node and calls the reader. Trace checks in a test share one stream,
// which has to be cleared or searched before the next call writes to it.
std::vector<double> Vec(const double iMatrix[12]) { return std::vector<double>(iMatrix, iMatrix + 12); }

const std::vector<double> kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// The 16 entries of one placement: rotation by rows, column 4 as given, translation t.
TSTInfoEntries Placement(const std::vector<std::string>& iRotation, const std::vector<std::string>& iTranslation,
                         const std::string& iColumn4 = "0") {
  TSTInfoEntries entries;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Entry names count rows and columns from 1 while r and c count from 0: r = 3, c = 0 is
      // "CatiaMatrix41", the x translation.
      const std::string name = "CatiaMatrix" + std::to_string(r + 1) + std::to_string(c + 1);
      // Column 4 has to be tested first. It also catches r = 3, c = 3, for which iTranslation has
      // no item. Otherwise r = 1, c = 2 reads iRotation[5], the last value of the second row.
      std::string value = c == 3 ? iColumn4 : r == 3 ? iTranslation[c] : iRotation[r * 3 + c];
      entries.push_back({name, value});
    }
  }
  return entries;
}

TSTInfoEntries Join(TSTInfoEntries a, const TSTInfoEntries& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class QktInfoPlacementTest : public QktInfoTest {
 protected:
  // Compares the trace since the last comparison with a golden text (QKT_WRITE_GOLDEN set: writes
  // it instead), then starts the next one empty.
  void ExpectGolden(const std::string& iName) {
    // The text is taken before the stream is emptied, so the next comparison starts with its own
    // output even if this one fails.
    const std::string text = m_Trace.str();
    m_Trace.str("");
    if (std::getenv("QKT_WRITE_GOLDEN")) {
      ASSERT_TRUE(WriteTextFile(qkt_trace_test::GoldenFile(iName), text));
      return;
    }
    EXPECT_EQ(ReadTextFile(qkt_trace_test::GoldenFile(iName)), text) << iName;
  }
  std::vector<double> Single(const TSTInfoEntries& iEntries, HRESULT* pResult = nullptr) {
    // The 9s mark places that the reader did not write. Callers that pass pResult want to check
    // the result themselves; without it success is expected here.
    double matrix[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const HRESULT hr = QKTInfoUtil::GetCatiaMatrixFromPdm(Rel(iEntries), matrix);
    if (pResult) *pResult = hr;
    else EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    return Vec(matrix);
  }
};

// A quarter turn about z. Its transposed form differs, so swapped rows and columns would show up.
const std::vector<std::string> kRot = {"0", "-1", "0", "1", "0", "0", "0", "0", "1"};

TEST_F(QktInfoPlacementTest, SingleQuantityPlacementAndUnit) {
  struct Case {
    const char* unit;  // null: no entry
    std::vector<double> translation;
  };
  // A missing or empty unit, "0" and a text that is no number all leave the values as they are. A
  // real factor applies to the translation alone: 2.5 turns 10/20/30 into 25/50/75 and leaves the
  // rotation unchanged.
  const Case cases[] = {{nullptr, {10, 20, 30}}, {"1.0", {10, 20, 30}}, {"", {10, 20, 30}}, {"0", {10, 20, 30}},
                        {"mm", {10, 20, 30}},    {"1", {10, 20, 30}},   {"2.5", {25, 50, 75}}};
  for (const Case& c : cases) {
    TSTInfoEntries entries = Placement(kRot, {"10", "20", "30"});
    if (c.unit) entries.push_back({"CatiaUnit", c.unit});
    const std::vector<double> m = Single(entries);
    EXPECT_EQ(std::vector<double>({0, -1, 0, 1, 0, 0, 0, 0, 1, c.translation[0], c.translation[1], c.translation[2]}), m)
        << (c.unit ? c.unit : "<none>");
  }
}

TEST_F(QktInfoPlacementTest, UnitTraceLinesOnlyWhenItScales) {
  TraceOn();
  std::ostringstream& trace = m_Trace;
  Single(Join(Placement(kRot, {"10", "20", "30"}), {{"CatiaUnit", "1.0"}}));
  // Has to come before the second call, whose lines go into the same stream.
  EXPECT_EQ(std::string::npos, trace.str().find("CatiaUnit:["));
  Single(Join(Placement(kRot, {"10", "20", "30"}), {{"CatiaUnit", "2.5"}}));
  EXPECT_NE(std::string::npos,
            trace.str().find("QKTInfoUtil::GetCatiaMatrixFromPdm (single quantity) -> CatiaUnit:[2.5], old matrix "
                             "values:[10]/[20]/[30]"));
  EXPECT_NE(std::string::npos, trace.str().find("CatiaUnit:[2.5], new matrix values:[25]/[50]/[75]"));
}

TEST_F(QktInfoPlacementTest, NoPlacementIsTheIdentity) {
  EXPECT_EQ(kIdentity, Single({}));
  // An empty "CatiaMatrix11" alone means that there is no placement; the "5" in the next entry
  // does not reach the result.
  EXPECT_EQ(kIdentity, Single({{"CatiaMatrix11", ""}, {"CatiaMatrix12", "5"}}));
  // The unit still applies, to a zero translation.
  EXPECT_EQ(kIdentity, Single({{"CatiaUnit", "25.4"}}));
}

TEST_F(QktInfoPlacementTest, SingleQuantityFailuresKeepWhatWasRead) {
  TSTInfoEntries entries = Placement({"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {"10", "11", "12"});
  TSTInfoEntries missing32;
  for (const auto& e : entries)
    if (e.first != "CatiaMatrix32") missing32.push_back(e);
  HRESULT hr = S_OK;
  std::vector<double> m = Single(missing32, &hr);
  EXPECT_EQ("spIPdmNodeOnQktNode->GetQktInfoAttr", AttachedParameter(hr));
  // Reading goes row by row and writes at once: 7 from "CatiaMatrix31" is stored, and the places
  // from "CatiaMatrix32" on keep the preset 9.
  EXPECT_EQ(std::vector<double>({1, 2, 3, 4, 5, 6, 7, 9, 9, 9, 9, 9}), m);

  // An empty text counts as no placement in "CatiaMatrix11" but is a fault further on.
  // "CatiaMatrix22" is the fifth value, so just 1 to 4 arrive.
  for (const char* bad : {"abc", ""}) {
    TSTInfoEntries badEntries;
    for (const auto& e : entries) badEntries.push_back({e.first, e.first == "CatiaMatrix22" ? bad : e.second});
    m = Single(badEntries, &hr);
    EXPECT_THAT(hr, IsPlainFailure()) << bad;
    EXPECT_EQ(std::vector<double>({1, 2, 3, 4, 9, 9, 9, 9, 9, 9, 9, 9}), m);
  }
}

TEST_F(QktInfoPlacementTest, NumbersAreReadWithADecimalPointWhateverTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the text it returned.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  const char* comma = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_NUMERIC, name)) {
      comma = name;
      break;
    }
  }
  if (!comma) QKT_SKIP_OR_FAIL_IN_CI("no locale with a decimal comma is installed");
  TSTInfoEntries entries = Placement({"0.5", "0", "0", "0", "0.5", "0", "0", "0", "0.5"}, {"1.25", "2.5", "-3.75"});
  entries.push_back({"CatiaUnit", "2.5"});
  const std::vector<double> m = Single(entries);
  // A reader that followed the locale would stop at the point and take "1.25" as 1. The correct
  // values are 1.25 * 2.5 = 3.125, 2.5 * 2.5 = 6.25 and -3.75 * 2.5 = -9.375, all exact in binary,
  // so equality can be tested.
  EXPECT_EQ(std::vector<double>({0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5, 3.125, 6.25, -9.375}), m);
  HRESULT hr = S_OK;
  Single(Join(Placement(kRot, {"1", "2", "abc"}), {}), &hr);
  EXPECT_THAT(hr, IsPlainFailure());
  // Neither the successful nor the failed read may leave the process with another locale.
  EXPECT_STREQ(comma, std::setlocale(LC_NUMERIC, nullptr));
  // The locale belongs to the whole process, so later tests would otherwise run with the decimal
  // comma.
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(QktInfoPlacementTest, CompareWithinTheTolerance) {
  struct Case {
    double first;
    double second;
    unsigned char equal;
  };
  // A difference of 1e-7 still counts as equal and one of 2e-7 does not. Its sign does not matter,
  // and 5 against 5.00000005 differs by just 5e-8.
  const Case cases[] = {{0, 1e-7, 1}, {0, 2e-7, 0}, {0, -1e-7, 1}, {5, 5.00000005, 1}, {-3, -3.0000002, 0}};
  for (int position = 0; position < 12; position += 11) {
    for (const Case& c : cases) {
      double a[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
      double b[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
      a[position] = c.first;
      b[position] = c.second;
      unsigned char bEqual = 9;
      EXPECT_EQ(S_OK, QKTInfoUtil::CompareMatrixInfo(a, b, &bEqual));
      EXPECT_EQ(c.equal, bEqual) << c.first << " " << c.second;
    }
  }
  double a[12] = {0};
  EXPECT_THAT(QKTInfoUtil::CompareMatrixInfo(a, a, NULL), IsPreconditionFailure("pbEqual != NULL"));
}

// ---- Multi-quantity relations ----

TEST_F(QktInfoPlacementTest, MultiQuantityNamesAndIndices) {
  struct Case {
    TSTInfoEntries entries;
    unsigned char multi;
    std::vector<std::string> names;
    std::vector<std::string> origNames;
    std::vector<int> indices;
  };
  // A relation is multi-quantity when both "CatiaMatrixIndices" and "CatiaInstanceNames" exist,
  // even if the latter is empty. An empty item gets the name from "CatiaInstanceName" plus "#"
  // plus its index: "Bolt" and 2 give "Bolt#2", and without that entry index 7 gives "#7". The
  // number is the index, not the position: the second item of "{3}{4}" becomes "O#4". A missing
  // list of previous names yields a single empty text. The last two rows lack one of the entries
  // and leave the lists alone.
  const Case cases[] = {
      {{{"CatiaMatrixIndices", "{1}{2}"}, {"CatiaInstanceNames", "{Bolt.1}{}"}, {"CatiaInstanceName", "Bolt"}},
       1, {"Bolt.1", "Bolt#2"}, {""}, {1, 2}},
      {{{"CatiaMatrixIndices", "{7}"}, {"CatiaInstanceNames", ""}}, 1, {"#7"}, {""}, {7}},
      {{{"CatiaMatrixIndices", "{1}{2}"},
        {"CatiaInstanceNames", "{A.1}{A.2}"},
        {"OrigCatiaInstanceNames", "{}{Old.2}"},
        {"OrigCatiaInstanceName", "Old"}},
       1, {"A.1", "A.2"}, {"Old#1", "Old.2"}, {1, 2}},
      // An empty previous name of an unnamed instance stays empty.
      {{{"CatiaMatrixIndices", "{3}{4}"},
        {"CatiaInstanceNames", "{}{B}"},
        {"OrigCatiaInstanceNames", "{}{}"},
        {"OrigCatiaInstanceName", "O"}},
       1, {"#3", "B"}, {"", "O#4"}, {3, 4}},
      {{{"CatiaMatrixIndices", "{1}"}}, 0, {"kept"}, {"kept"}, {-5}},
      {{{"CatiaInstanceNames", "{A}"}}, 0, {"kept"}, {"kept"}, {-5}},
  };
  for (const Case& c : cases) {
    QKTIPdmRelNode_var spRel(Rel(c.entries));
    unsigned char bMulti = 9;
    CATListValCATUnicodeString Names, OrigNames;
    CATListOfInt Indices;
    Names.Append("kept");
    OrigNames.Append("kept");
    Indices.Append(-5);
    const HRESULT hr = QKTInfoUtil::IsMultiQuantityRelation(spRel, &bMulti, &Names, &OrigNames, &Indices);
    EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    EXPECT_EQ(c.multi, bMulti);
    // The lists are appended to.
    std::vector<std::string> names = TSTTexts(Names), origNames = TSTTexts(OrigNames);
    std::vector<int> indices;
    for (int i = 1; i <= Indices.Size(); ++i) indices.push_back(Indices[i]);
    EXPECT_EQ("kept", names[0]);
    // After a multi-quantity answer the seed item is skipped before comparing; otherwise the seed
    // has to be the whole list.
    EXPECT_EQ(c.names, c.multi ? std::vector<std::string>(names.begin() + 1, names.end()) : names);
    EXPECT_EQ(c.origNames, c.multi ? std::vector<std::string>(origNames.begin() + 1, origNames.end()) : origNames);
    EXPECT_EQ(c.indices, c.multi ? std::vector<int>(indices.begin() + 1, indices.end()) : indices);
  }
}

TEST_F(QktInfoPlacementTest, MultiQuantityDataFaults) {
  // One name too few: a plain failure, already flagged multi-quantity.
  unsigned char bMulti = 0;
  CATListValCATUnicodeString Names;
  QKTIPdmRelNode_var spRel(Rel({{"CatiaMatrixIndices", "{1}{2}"}, {"CatiaInstanceNames", "{A}"}}));
  EXPECT_THAT(QKTInfoUtil::IsMultiQuantityRelation(spRel, &bMulti, &Names), IsPlainFailure());
  // The flag is written before the names are counted against the indices, so it is 1 even though
  // the call failed.
  EXPECT_EQ(1, bMulti);
  // An index that is no integer fails instead of moving the later instances onto other indices.
  for (const char* indices : {"{A}{2}", "{1}{2x}", "{1}{}", "{1.5}{2}"}) {
    QKTIPdmRelNode_var spBad(Rel({{"CatiaMatrixIndices", indices}, {"CatiaInstanceNames", "{}{Nut.2}"}}));
    CATListOfInt Indices;
    EXPECT_THAT(QKTInfoUtil::IsMultiQuantityRelation(spBad, &bMulti, &Names, NULL, &Indices),
                IsPreconditionFailure("CatiaMatrixIndices item is an integer"))
        << indices;
    // "{1}{2x}" starts with a valid index, yet nothing is stored: one bad item keeps the whole
    // list from being filled.
    EXPECT_EQ(0, Indices.Size());
    unsigned char bEmpty = 9;
    EXPECT_TRUE(FAILED(QKTInfoUtil::RelationHasEmptyInstanceName(spBad, &bEmpty))) << indices;
  }
  // Without lists asked, only the presence of the two entries counts.
  EXPECT_EQ(S_OK, QKTInfoUtil::IsMultiQuantityRelation(spRel, &bMulti));
  // The same node failed above when the names were asked, because they have to be decoded for
  // that.
  EXPECT_EQ(1, bMulti);
  EXPECT_THAT(QKTInfoUtil::IsMultiQuantityRelation(QKTIPdmRelNode_var(Obj({})), &bMulti),
              FailsWithMessageId("NoInterfaceERR_1002"));
}

TEST_F(QktInfoPlacementTest, MatrixIndexTexts) {
  CATListValCATUnicodeString Indices;
  Indices.Append("stale");
  // This reader returns the raw texts: "x" passes here, while IsMultiQuantityRelation refuses such
  // an index.
  ASSERT_EQ(S_OK, QKTInfoUtil::GetMatrixIndexListFromPdm(Rel({{"CatiaMatrixIndices", "{3}{x}{5}"}}), &Indices));
  EXPECT_EQ((std::vector<std::string>{"3", "x", "5"}), TSTTexts(Indices));
  // A missing entry is no failure but gives one empty text, so the size of the list does not tell
  // whether indices exist.
  ASSERT_EQ(S_OK, QKTInfoUtil::GetMatrixIndexListFromPdm(Rel({}), &Indices));
  EXPECT_EQ((std::vector<std::string>{""}), TSTTexts(Indices));
}

// Two instances, Bolt.1 at x = 1 and Bolt#2 at x = 2 (its name from "CatiaInstanceName").
TSTInfoEntries TwoBolts() {
  // The first items form the identity, the second ones the rows 0 1 0, -1 0 0 and 0 0 1. Taking
  // the wrong item therefore shows in the rotation as well as in x.
  TSTInfoEntries entries = Placement({"{1}{0}", "{0}{1}", "{0}{0}", "{0}{-1}", "{1}{0}", "{0}{0}", "{0}{0}", "{0}{0}",
                                      "{1}{1}"},
                                     {"{1}{2}", "{0}{0}", "{0}{0}"}, "{0}{0}");
  entries.push_back({"CatiaMatrixIndices", "{1}{2}"});
  entries.push_back({"CatiaInstanceNames", "{Bolt.1}{}"});
  entries.push_back({"CatiaInstanceName", "Bolt"});
  return entries;
}

TEST_F(QktInfoPlacementTest, PlacementOfOneInstance) {
  struct Case {
    TSTInfoEntries entries;
    const char* instance;
    std::vector<double> matrix;
    int index;
  };
  // Names are compared with upper and lower case, and the decoded names count, so "Bolt#2" is
  // found although its item is empty. An unknown name such as "bolt#2" is no failure: it gives the
  // identity and index -1. The unit scales here too, 2 * 10 = 20. A relation with a single
  // placement ignores the name and gives -1 as index.
  const Case cases[] = {
      {TwoBolts(), "Bolt.1", {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0}, 1},
      {TwoBolts(), "Bolt#2", {0, 1, 0, -1, 0, 0, 0, 0, 1, 2, 0, 0}, 2},
      {TwoBolts(), "bolt#2", kIdentity, -1},
      {Join(TwoBolts(), {{"CatiaUnit", "10"}}), "Bolt#2", {0, 1, 0, -1, 0, 0, 0, 0, 1, 20, 0, 0}, 2},
      {Placement(kRot, {"4", "5", "6"}), "anything", {0, -1, 0, 1, 0, 0, 0, 0, 1, 4, 5, 6}, -1},
  };
  for (const Case& c : cases) {
    double matrix[12] = {0};
    int index = 99;
    const HRESULT hr = QKTInfoUtil::GetCatiaMatrixFromPdm(Rel(c.entries), CATUnicodeString(c.instance), matrix, &index);
    EXPECT_EQ(S_OK, hr) << c.instance << ": " << AttachedMessage(hr);
    EXPECT_EQ(c.matrix, Vec(matrix)) << c.instance;
    EXPECT_EQ(c.index, index) << c.instance;
  }
}

TEST_F(QktInfoPlacementTest, InstanceBeyondThePlacementsIsAFaultOfTheData) {
  // One placement for two names: A is at position 1 and fits, B at position 2 exceeds the list of
  // size 1.
  TSTInfoEntries entries = Placement(kRot, {"{1}", "{2}", "{3}"}, "{0}");
  entries.push_back({"CatiaMatrixIndices", "{1}{2}"});
  entries.push_back({"CatiaInstanceNames", "{A}{B}"});
  double matrix[12] = {0};
  EXPECT_EQ(S_OK, QKTInfoUtil::GetCatiaMatrixFromPdm(Rel(entries), CATUnicodeString("A"), matrix));
  EXPECT_THAT(QKTInfoUtil::GetCatiaMatrixFromPdm(Rel(entries), CATUnicodeString("B"), matrix),
              IsPreconditionFailure("Index <= TrafoMatrices.Size()"));
  // Lists of different lengths, and a missing entry, fail as well.
  TSTInfoEntries uneven = TwoBolts();
  // The number of items in "CatiaMatrix11" is the measure for the other entries. With 1 item
  // against 2 even "Bolt.1" fails, although its own item is there.
  for (auto& e : uneven)
    if (e.first == "CatiaMatrix23") e.second = "{0}";
  EXPECT_THAT(QKTInfoUtil::GetCatiaMatrixFromPdm(Rel(uneven), CATUnicodeString("Bolt.1"), matrix),
              IsPreconditionFailure("TrafoMatrix23Values.Size() == ListSizeTrafoMatrix11"));
  TSTInfoEntries missing;
  for (const auto& e : TwoBolts())
    if (e.first != "CatiaMatrix44") missing.push_back(e);
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetCatiaMatrixFromPdm(Rel(missing), CATUnicodeString("Bolt.1"), matrix)));
  EXPECT_THAT(QKTInfoUtil::GetCatiaMatrixFromPdm(Obj({}), CATUnicodeString("A"), matrix),
              FailsWithMessageId("NoInterfaceERR_1002"));
}

TEST_F(QktInfoPlacementTest, OnePlacementPerItemAppendedToTheList) {
  // A placement takes the items at one position from all entries. x is 1, 2 and 3, which
  // identifies the placements, and the 7 in z belongs to the third alone.
  TSTInfoEntries threeItems = Placement({"{1}{0}{1}", "{0}{1}{0}", "{0}{0}{0}", "{0}{-1}{0}", "{1}{0}{1}", "{0}{0}{0}",
                                          "{0}{0}{0}", "{0}{0}{0}", "{1}{1}{1}"},
                                         {"{1}{2}{3}", "{0}{0}{0}", "{0}{0}{7}"}, "{0}{0}{0}");
  // Uneven lengths and missing entries are found before the first placement is stored, so those
  // rows append nothing. Numbers are converted placement by placement: the "x" in the third item
  // of "CatiaMatrix42" leaves the first two appended.
  TSTInfoEntries uneven = threeItems, missing, notANumber = threeItems;
  for (auto& e : uneven)
    if (e.first == "CatiaMatrix23") e.second = "{0}{0}";
  for (const auto& e : threeItems)
    if (e.first != "CatiaMatrix44") missing.push_back(e);
  for (auto& e : notANumber)
    if (e.first == "CatiaMatrix42") e.second = "{0}{0}{x}";
  struct Row {
    const char* what;
    TSTInfoEntries entries;
    std::vector<double> translationsX;  // of the placements appended, in order
    const char* precondition;           // nullptr: success; "": some failure
  } rows[] = {
      {"three items in every entry", threeItems, {1, 2, 3}, nullptr},
      {"single numbers: one placement", Placement(kRot, {"4", "5", "6"}), {4}, nullptr},
      {"a list shorter than the first", uneven, {}, "TrafoMatrix23Values.Size() == ListSizeTrafoMatrix11"},
      {"a missing entry", missing, {}, ""},
      {"an item that is no number keeps the ones before it", notANumber, {1, 2}, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CATListValQKTTrafoMatrix TrafoMatrices;
    TrafoMatrices.Append(QKTTrafoMatrix());  // what the list held before
    const HRESULT hr = QKTInfoUtil::GetTrafoMatrixInformation(QKTIPdmRelNode_var(Rel(r.entries)), &TrafoMatrices);
    if (!r.precondition) {
      EXPECT_EQ(S_OK, hr) << AttachedMessage(hr);
    } else if (*r.precondition) {
      EXPECT_THAT(hr, IsPreconditionFailure(r.precondition));
    } else {
      EXPECT_TRUE(FAILED(hr));
    }
    std::vector<double> translationsX;
    // Item 1 is the one put in beforehand, so the appended placements start at 2; m[9] is the x
    // translation.
    for (int i = 2; i <= TrafoMatrices.Size(); ++i) {
      double m[12];
      ASSERT_EQ(S_OK, TrafoMatrices[i].GetCatiaMatrixValues(m));
      translationsX.push_back(m[9]);
    }
    EXPECT_EQ(r.translationsX, translationsX);
  }
  // The third placement of the three items, whole.
  CATListValQKTTrafoMatrix TrafoMatrices;
  ASSERT_EQ(S_OK, QKTInfoUtil::GetTrafoMatrixInformation(QKTIPdmRelNode_var(Rel(threeItems)), &TrafoMatrices));
  double m[12];
  ASSERT_EQ(S_OK, TrafoMatrices[3].GetCatiaMatrixValues(m));
  EXPECT_EQ(Vec(m), std::vector<double>({1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 7}));

  EXPECT_THAT(QKTInfoUtil::GetTrafoMatrixInformation(QKTIPdmRelNode_var(Obj({})), &TrafoMatrices),
              FailsWithMessageId("NoInterfaceERR_1002"));
  EXPECT_THAT(QKTInfoUtil::GetTrafoMatrixInformation(QKTIPdmRelNode_var(Rel(threeItems)), NULL),
              IsPreconditionFailure("pTrafoMatrices != NULL"));
}

// The trace of a list of placements and of a multi-quantity relation (golden texts).
TEST_F(QktInfoPlacementTest, TraceOfPlacementsAndOfAMultiQuantityRelation) {
  TraceOn();
  CATListValQKTTrafoMatrix TrafoMatrices;
  ASSERT_EQ(S_OK, QKTInfoUtil::GetTrafoMatrixInformation(QKTIPdmRelNode_var(Rel(TwoBolts())), &TrafoMatrices));
  QKTIPdmRelNode_var spMulti(Rel(TwoBolts()));
  CATUnicodeString usRelationAttr;
  ASSERT_EQ(S_OK, spMulti->GetRelationAttr(&usRelationAttr, NULL));  // the schema is read (and traced) now
  // Has to follow the call that reads the schema, or its trace would end up in the golden text.
  m_Trace.str("");
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintMatrixList(TrafoMatrices));
  ExpectGolden("matrixlist.txt");

  EXPECT_EQ(S_OK, QKTTraceUtil::PrintMultiQuantityRelationInfo(spMulti));
  QKTIPdmRelNode_var spSingle(Rel(Placement(kRot, {"4", "5", "6"})));
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintMultiQuantityRelationInfo(spSingle));
  ExpectGolden("multiquantityrelation.txt");

  // A multi-quantity relation whose placements cannot be read fails after its names.
  TSTInfoEntries missing;
  for (const auto& e : TwoBolts())
    if (e.first != "CatiaMatrix44") missing.push_back(e);
  EXPECT_TRUE(FAILED(QKTTraceUtil::PrintMultiQuantityRelationInfo(QKTIPdmRelNode_var(Rel(missing)))));
  EXPECT_NE(std::string::npos, m_Trace.str().find("1.[Bolt.1]")) << m_Trace.str();
  EXPECT_NE(std::string::npos, m_Trace.str().find("QKTInfoUtil::GetTrafoMatrixInformation : HRESULT FAILED"))
      << m_Trace.str();
  EXPECT_THAT(QKTTraceUtil::PrintMultiQuantityRelationInfo(QKTIPdmRelNode_var()),
              FailsWithMessageId("NoInterfaceERR_1002"));
  // Tracing off: nothing printed, the same answers.
  SetEnv("QKT_DEBUG", "OFF");
  // The switch is kept once read, so the changed variable takes effect after a reset and the next
  // QKTDebugUtil object.
  QKTDebugUtil::ResetForTest();
  { QKTDebugUtil first("QktInfoPlacementTest::TraceOff", 0); }  // reads the switch
  // Cleared after the switch object is gone, so whatever is found below comes from the two print
  // calls.
  m_Trace.str("");
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintMultiQuantityRelationInfo(spMulti));
  EXPECT_EQ(S_OK, QKTTraceUtil::PrintMatrixList(TrafoMatrices));
  EXPECT_EQ("", m_Trace.str());
}

// ---- Instance names ----

TEST_F(QktInfoPlacementTest, InstanceNameListsAndTests) {
  struct Case {
    TSTInfoEntries entries;
    std::vector<std::string> names;
    const char* used;
    const char* unused;
    unsigned char defined;
    unsigned char emptyFirst;
  };
  // Names are compared whole and with case: neither "bolt.1" nor "Nut" is a match. In the last row
  // the empty item is decoded to "#1", so that name is used and "" is not. A single relation with
  // an empty name still lists one empty text, which counts as used but not as defined. The last
  // column is 0 in each row, also for the empty single name.
  const Case cases[] = {
      {{{"CatiaInstanceName", "Bolt.1"}}, {"Bolt.1"}, "Bolt.1", "bolt.1", 1, 0},
      {{{"CatiaInstanceName", ""}}, {""}, "", "x", 0, 0},
      {{{"CatiaMatrixIndices", "{1}{2}"}, {"CatiaInstanceNames", "{Nut.1}{Nut.2}"}}, {"Nut.1", "Nut.2"}, "Nut.2", "Nut", 1, 0},
      {{{"CatiaMatrixIndices", "{1}{2}"}, {"CatiaInstanceNames", "{}{Nut.2}"}}, {"#1", "Nut.2"}, "#1", "", 1, 0},
  };
  for (const Case& c : cases) {
    QKTIPdmNode_var spRel = Rel(c.entries);
    CATListValCATUnicodeString Names;
    Names.Append("stale");
    EXPECT_EQ(S_OK, QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spRel, &Names));
    EXPECT_EQ(c.names, TSTTexts(Names));
    unsigned char bUsed = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(spRel, c.used, &bUsed));
    EXPECT_EQ(1, bUsed) << c.used;
    EXPECT_EQ(S_OK, QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(spRel, c.unused, &bUsed));
    EXPECT_EQ(0, bUsed) << c.unused;
    unsigned char bDefined = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(spRel, &bDefined));
    EXPECT_EQ(c.defined, bDefined);
    unsigned char bEmpty = 9;
    EXPECT_EQ(S_OK, QKTInfoUtil::RelationHasEmptyInstanceName(QKTIPdmRelNode_var(spRel), &bEmpty));
    EXPECT_EQ(c.emptyFirst, bEmpty);
  }
  // Only relation nodes hold instance names.
  unsigned char bDefined = 9;
  EXPECT_THAT(QKTInfoUtil::CatiaInstanceNameFromPdmIsDefined(Obj({}), &bDefined), FailsWithMessageId("NoInterfaceERR_1002"));
}

TEST_F(QktInfoPlacementTest, MissingInstanceNamesFail) {
  QKTIPdmNode_var spRel = Rel({{"Other", "x"}});
  CATListValCATUnicodeString Names;
  Names.Append("stale");
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetCatiaInstanceNameListFromPdm(spRel, &Names)));
  // The list is emptied although the call fails, whereas the flag and the single name further down
  // keep their old values.
  EXPECT_EQ(0, Names.Size());
  unsigned char bUsed = 9;
  EXPECT_TRUE(FAILED(QKTInfoUtil::CatiaInstanceNameIsUsedInRelation(spRel, "x", &bUsed)));
  EXPECT_EQ(9, bUsed);
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetOrigCatiaInstanceNameListFromPdm(spRel, &Names)));
  EXPECT_EQ(0, Names.Size());
  CATUnicodeString usName("keep");
  EXPECT_TRUE(FAILED(QKTInfoUtil::GetCatiaInstanceNameFromPdm(spRel, &usName, 0)));
  EXPECT_STREQ("keep", usName.ConvertToChar());
}

TEST_F(QktInfoPlacementTest, PreviousInstanceName) {
  QKTIPdmNode_var spRel = Rel({{"CatiaInstanceName", "New.1"}});
  EXPECT_THAT(QKTInfoUtil::SetOrigCatiaInstanceNameFromPdm(spRel, ""), IsPreconditionFailure("usInstanceName != \"\""));
  EXPECT_EQ("<missing>", Entry(spRel, "OrigCatiaInstanceName"));
  ASSERT_EQ(S_OK, QKTInfoUtil::SetOrigCatiaInstanceNameFromPdm(spRel, "Old.1"));
  CATUnicodeString usName;
  ASSERT_EQ(S_OK, QKTInfoUtil::GetOrigCatiaInstanceNameFromPdm(spRel, &usName));
  EXPECT_STREQ("Old.1", usName.ConvertToChar());
  CATListValCATUnicodeString Names;
  ASSERT_EQ(S_OK, QKTInfoUtil::GetOrigCatiaInstanceNameListFromPdm(spRel, &Names));
  EXPECT_EQ((std::vector<std::string>{"Old.1"}), TSTTexts(Names));
  // A multi-quantity relation gives its decoded previous names.
  QKTIPdmNode_var spMulti = Rel({{"CatiaMatrixIndices", "{1}{2}"},
                                 {"CatiaInstanceNames", "{A}{B}"},
                                 {"OrigCatiaInstanceNames", "{}{OldB}"},
                                 {"OrigCatiaInstanceName", "OldA"}});
  ASSERT_EQ(S_OK, QKTInfoUtil::GetOrigCatiaInstanceNameListFromPdm(spMulti, &Names));
  // The empty first item is built from "OrigCatiaInstanceName" and index 1, in the same way as the
  // current names.
  EXPECT_EQ((std::vector<std::string>{"OldA#1", "OldB"}), TSTTexts(Names));
}

}  // namespace qkt_info_placement_tests
}  // namespace
