// The call profiler of debug level T, driven through the trace scopes with a fake counter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTDiagTestSupport.h"
#include "QKTFailureChecks.h"

using qkt_diag_test::DiagFixture;
using qkt_diag_test::FakeNowMs;
using Lines = std::vector<std::string>;

namespace {

const char* const kHeader = "   Calls  |   Time   | No Child | Method  ";
const char* const kRule = " ---------+----------+----------+----------------------------------------";

// A scope that lasts iMs of the fake counter.
void Call(const char* iName, long long iMs) {
  QKTDebugUtil scope(iName, 0);
  FakeNowMs() += iMs;
}

class ProfilerTest : public DiagFixture {
 protected:
  void StartT(const char* iSort = nullptr) {
    SetSort(iSort);
    StartLevel("ONT");
  }
  // The method names of the table's rows, in order.
  std::vector<std::string> RowNames() const {
    std::vector<std::string> names;
    for (const std::string& line : TraceLines()) {
      if (line.size() < 35 || line.compare(0, 3, "   ") != 0 || line[8] == ' ') continue;
      names.push_back(line.substr(34));
    }
    return names;
  }
};

}  // namespace

TEST_F(ProfilerTest, CalleesAreMergedWithCallersAndNoChildTime) {
  StartT();
  EXPECT_EQ(0, QKTDebugUtil::GetDebugStatus());
  {
    QKTDebugUtil a("A", 0);
    FakeNowMs() += 10;
    Call("B", 20);
    FakeNowMs() += 10;
    Call("B", 5);
    FakeNowMs() += 55;
    QKT_TRACE("the gate is closed at level T");
  }
  EXPECT_EQ((Lines{"", kHeader, kRule, "        1 |      100 |       75 | A",
                   "        2 |       25 |       25 | B", "          |          |          |  (     2) A"}),
            TraceLines());
}

// Work counted inside a call shows as calls of its own row, under the call that did it, and
// adds up over the calls; outside level T it prints nothing.
TEST_F(ProfilerTest, WorkInsideACallIsCountedAsCallsOfItsOwnRow) {
  StartT();
  {
    QKTDebugUtil a("A", 0);
    FakeNowMs() += 10;
    QKTDebugUtil::CountWork("entries visited", 40);
    QKTDebugUtil::CountWork("entries visited", 2);
    QKTDebugUtil::CountWork("entries visited", 0);
  }
  EXPECT_EQ((Lines{"", kHeader, kRule, "        1 |       10 |       10 | A",
                   "       42 |        0 |        0 | entries visited", "          |          |          |  (    42) A"}),
            TraceLines());
  StartLevel("ON3");
  { QKTDebugUtil::CountWork("entries visited", 40); }
  EXPECT_EQ(Lines{}, TraceLines());
}

TEST_F(ProfilerTest, FailureLinesAreNotPrintedAtLevelT) {
  StartT();
  struct Local {
    static HRESULT Fails() {
      QKTDebugUtil debug("Local::Fails", 0);
      QKT_ASSERT(FALSE);
      QKT_RETURN_OK;
    }
  };
  EXPECT_TRUE(FAILED(Local::Fails()));
  EXPECT_EQ((Lines{"", kHeader, kRule, "        1 |        0 |        0 | Local::Fails"}), TraceLines());
}

TEST_F(ProfilerTest, DirectRecursionCountsCallsButOnlyTheOutermostTime) {
  StartT();
  {
    QKTDebugUtil a1("A", 0);
    FakeNowMs() += 10;
    {
      QKTDebugUtil a2("A", 0);
      FakeNowMs() += 10;
      Call("A", 10);
      FakeNowMs() += 30;
    }
    FakeNowMs() += 40;
  }
  EXPECT_EQ((Lines{"", kHeader, kRule, "        3 |      100 |      100 | A",
                   "          |          |          |  (     2) A"}),
            TraceLines());
}

TEST_F(ProfilerTest, RecursionIsRecognisedUpToThreeLevelsDeep) {
  StartT("m");
  {
    QKTDebugUtil a("A", 0);
    QKTDebugUtil b("B", 0);
    QKTDebugUtil c("C", 0);
    Call("A", 4);  // A is three entries beneath: recursive, no time of its own
  }
  {
    QKTDebugUtil x("X", 0);
    QKTDebugUtil b("B", 0);
    QKTDebugUtil c("C", 0);
    QKTDebugUtil d("D", 0);
    Call("X", 6);  // X is four entries beneath: its time counts again
  }
  const Lines lines = TraceLines();
  auto row = [&lines](const std::string& name) {
    for (const std::string& l : lines)
      if (l.size() > 34 && l.substr(34) == name && l[8] != ' ') return l;
    return std::string();
  };
  // Tables are printed after each outermost call; the last A row is the first table's.
  EXPECT_NE(std::string::npos, Output().find("        2 |        4 |        4 | A\n"));
  EXPECT_EQ("        2 |       12 |        6 | X", row("X"));
}

TEST_F(ProfilerTest, EndOfANameNotOpenLeavesTheCallsOpen) {
  StartT();
  {
    QKTDebugUtil a("A", 0);
    QKTDebugUtil b("B", 0);
    FakeNowMs() += 3;
    // Ends "SuperDebug", which is not open: nothing changes, nothing is printed.
    QKTDebugUtil::SetSuperDebugMode(CATUnicodeString(), 0);
    EXPECT_EQ("", Output());
  }
  EXPECT_EQ((Lines{"", kHeader, kRule, "        1 |        3 |        3 | B",
                   "          |          |          |  (     1) A", "        1 |        3 |        0 | A"}),
            TraceLines());
}

TEST_F(ProfilerTest, CallsLeftOpenAboveAnEndingCallAreDropped) {
  StartT();
  auto a = std::make_unique<QKTDebugUtil>("A", 0);
  FakeNowMs() += 2;
  auto lost = std::make_unique<QKTDebugUtil>("Lost", 0);
  Call("Inner", 5);
  FakeNowMs() += 3;
  a.reset();  // A ends while "Lost" is still open
  // Inner's time counts as a callee of A, whose own time is the rest.
  EXPECT_EQ((Lines{"", kHeader, kRule, "        1 |       10 |        5 | A", "        1 |        5 |        5 | Inner",
                   "          |          |          |  (     1) Lost"}),
            TraceLines());
  Clear();
  lost.reset();  // no longer open: the empty stack prints an empty table
  EXPECT_EQ((Lines{"", kHeader, kRule}), TraceLines());
}

struct SortCase {
  const char* value;
  std::vector<std::string> order;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << (c.value ? c.value : "<unset>"); }

class ProfilerSortTest : public ProfilerTest, public ::testing::WithParamInterface<SortCase> {};

// Root (1 call, 100 ms, 14 without callees) calls Alpha 3 x 10 ms, Beta 50 ms, Gamma 2 x 3 ms.
TEST_P(ProfilerSortTest, TableIsSortedByTheSortCode) {
  StartT(GetParam().value);
  {
    QKTDebugUtil root("Root", 0);
    Call("Alpha", 10);
    Call("Beta", 50);
    Call("Alpha", 10);
    Call("Gamma", 3);
    Call("Alpha", 10);
    Call("Gamma", 3);
    FakeNowMs() += 14;
  }
  EXPECT_EQ(GetParam().order, RowNames()) << Output();
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ProfilerSortTest,
    ::testing::Values(SortCase{"m", {"Alpha", "Beta", "Gamma", "Root"}},
                      SortCase{"MR", {"Root", "Gamma", "Beta", "Alpha"}},
                      SortCase{"c", {"Beta", "Root", "Gamma", "Alpha"}},
                      SortCase{"cr", {"Alpha", "Gamma", "Root", "Beta"}},
                      SortCase{"t", {"Gamma", "Alpha", "Beta", "Root"}},
                      SortCase{"TR", {"Root", "Beta", "Alpha", "Gamma"}},
                      SortCase{"Tn", {"Gamma", "Root", "Alpha", "Beta"}},
                      SortCase{"tnr", {"Beta", "Alpha", "Root", "Gamma"}},
                      SortCase{"x", {"Beta", "Alpha", "Root", "Gamma"}},
                      SortCase{"", {"Beta", "Alpha", "Root", "Gamma"}},
                      SortCase{nullptr, {"Beta", "Alpha", "Root", "Gamma"}}));
