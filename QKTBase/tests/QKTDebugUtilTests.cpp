/*
 * Checks what QKTDebugUtil prints for each setting of "QKT_DEBUG" and how super-debug mode
 * overrides that setting for a while. A test picks a level, opens scopes as local objects whose
 * constructor and destructor give the begin and end lines, moves a fake millisecond counter by
 * hand, and compares the captured lines exactly. Level, gate, mode and output stream are static
 * state shared by all scopes, so the level has to be set before the first scope opens and a
 * replaced stream has to be put back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "CATAfrCommandHeaderServices.h"
#include "CATCommandHeader.h"
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTDiagTestSupport.h"
#include "QKTFailureChecks.h"

using qkt_diag_test::DiagFixture;
using qkt_diag_test::FakeNowMs;
using Lines = std::vector<std::string>;

// ---- Levels -------------------------------------------------------------------------------

struct LevelCase {
  const char* value;  // null: "QKT_DEBUG" not set
  // Level T is reported as -1, the others by their number.
  int level;
  // Whether plain trace lines pass. It is closed at level T although debugging is on, since that
  // level prints a call table instead.
  unsigned char gate;
  const char* line;
};
// GoogleTest uses this to show a failing parameter. The null case needs its own text because
// streaming a null char pointer is undefined.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << (c.value ? c.value : "<unset>"); }

class DebugLevelTest : public DiagFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(DebugLevelTest, FirstScopeReadsLevelOnceAndPrintsItsLine) {
  const LevelCase& c = GetParam();
  ScopedEnv env("QKT_DEBUG", c.value);

  EXPECT_EQ(0, QKTDebugUtil::GetDebugStatus());
  EXPECT_EQ(0, QKTDebugUtil::GetDebugTraceLevel());
  { QKTDebugUtil first("Test::First", 0); }
  // Fatal on purpose: the next line indexes the first element.
  ASSERT_FALSE(TraceLines().empty());
  EXPECT_EQ(c.line, TraceLines()[0]);
  EXPECT_EQ(c.level, QKTDebugUtil::GetDebugTraceLevel());
  EXPECT_EQ(c.gate, QKTDebugUtil::GetDebugStatus());

  // Later scopes never read again, even when the variable changes.
  Clear();
  // Picks a value that would change the level if it were read again: a case at level 3 gets "OFF",
  // all the others "ON3".
  SetEnv("QKT_DEBUG", c.level == 3 ? "OFF" : "ON3");
  { QKTDebugUtil second("Test::Second", 0); }
  // Searches for the word alone instead of expecting no output, because the second scope may
  // rightly print: at level 3 its begin and end lines, at level T a table.
  EXPECT_EQ(std::string::npos, Output().find("debug")) << Output();
  EXPECT_EQ(c.level, QKTDebugUtil::GetDebugTraceLevel());
}

// Blanks around the value are ignored but not blanks inside it, and case counts: "  ON2  " gives
// level 2, while "ON 2" and "on2" give 0. "ON" means level 1, and an unknown number such as "ON4"
// turns debugging off.
INSTANTIATE_TEST_SUITE_P(
    Values, DebugLevelTest,
    ::testing::Values(LevelCase{"ON", 1, 1, "debug on (level 1)"}, LevelCase{"ON1", 1, 1, "debug on (level 1)"},
                      LevelCase{"ON2", 2, 1, "debug on (level 2)"}, LevelCase{"ON3", 3, 1, "debug on (level 3)"},
                      LevelCase{"ONT", -1, 0, "debug on (level T)"},
                      LevelCase{"  ON2  ", 2, 1, "debug on (level 2)"}, LevelCase{"on2", 0, 0, "debug off"},
                      LevelCase{"On", 0, 0, "debug off"}, LevelCase{"ont", 0, 0, "debug off"},
                      LevelCase{"ON4", 0, 0, "debug off"}, LevelCase{"ON 2", 0, 0, "debug off"},
                      LevelCase{"", 0, 0, "debug off"}, LevelCase{nullptr, 0, 0, "debug off"}));

TEST_F(DiagFixture, LevelZeroPrintsOnlyDebugOff) {
  // The variable is set directly instead of through StartLevel, after which the line naming the
  // level is no longer in the captured output; here that line is the expected result.
  ScopedEnv env("QKT_DEBUG", nullptr);
  {
    QKTDebugUtil a("Test::A", 1);
    QKTDebugUtil b("Test::B", 0);
    FakeNowMs() += 5000;
    QKTDebugUtil::OutputString("not shown");
    QKT_TRACE("not shown either");
  }
  EXPECT_EQ(Lines{"debug off"}, TraceLines());
}

TEST_F(DiagFixture, LevelOneTracesOnlyScopesWithTheAlwaysFlag) {
  StartLevel("ON");
  {
    // The inner scope prints nothing at this level, but its time still belongs to the outer one:
    // 2000 + 500 ms give 2.5 sec.
    QKTDebugUtil longRunning("Test::LongRunning", 1);
    { QKTDebugUtil ordinary("Test::Ordinary", 0); FakeNowMs() += 2000; }
    FakeNowMs() += 500;
  }
  EXPECT_EQ((Lines{"Test::LongRunning begin", "Test::LongRunning end: 2.5 sec."}), TraceLines());
}

struct ThresholdCase {
  long long elapsedMs;
  unsigned char always;
  Lines expected;
};
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.elapsedMs << " ms, always " << int(c.always); }

class LevelTwoThresholdTest : public DiagFixture, public ::testing::WithParamInterface<ThresholdCase> {};

// A begin line is due before the duration is known, so at level 2 just the flagged scopes have
// one. Without the flag a scope of 100 ms gets an end line and one of 99 ms leaves no line at all.
TEST_P(LevelTwoThresholdTest, EndLineFromATenthOfASecondOrWithAlwaysFlag) {
  const ThresholdCase& c = GetParam();
  StartLevel("ON2");
  {
    QKTDebugUtil scope("Test::Scope", c.always);
    FakeNowMs() += c.elapsedMs;
  }
  EXPECT_EQ(c.expected, TraceLines());
}

INSTANTIATE_TEST_SUITE_P(
    Durations, LevelTwoThresholdTest,
    ::testing::Values(ThresholdCase{100, 0, {"Test::Scope end: 0.1 sec."}}, ThresholdCase{99, 0, {}},
                      ThresholdCase{0, 0, {}}, ThresholdCase{1234, 0, {"Test::Scope end: 1.234 sec."}},
                      ThresholdCase{0, 1, {"Test::Scope begin", "Test::Scope end: 0 sec."}},
                      ThresholdCase{99, 1, {"Test::Scope begin", "Test::Scope end: 0.099 sec."}}));

// A scope line starts with the depth, a tab and a bar, then one blank per depth; trace text such
// as "inside C" gets no prefix. Times include nested scopes: C has 20 ms, B 20 + 30 = 50 ms, and A
// the same 50 ms. D starts at depth 0 again because A has closed.
TEST_F(DiagFixture, LevelThreeIndentsNestedScopesByDepth) {
  StartLevel("ON3");
  {
    QKTDebugUtil a("Test::A", 0);
    {
      QKTDebugUtil b("Test::B", 1);
      {
        QKTDebugUtil c("Test::C", 0);
        QKT_TRACE("inside C");
        FakeNowMs() += 20;
      }
      FakeNowMs() += 30;
    }
  }
  { QKTDebugUtil d("Test::D", 0); }
  EXPECT_EQ((Lines{"0\t|Test::A begin", "1\t| Test::B begin", "2\t|  Test::C begin", "inside C",
                   "2\t|  Test::C end: 0.02 sec.", "1\t| Test::B end: 0.05 sec.", "0\t|Test::A end: 0.05 sec.",
                   "0\t|Test::D begin", "0\t|Test::D end: 0 sec."}),
            TraceLines());
}

// The lines of nested scopes reach the stream unchanged and in order, flushed once when the
// outermost scope ends (a failure line among them included); a line outside any scope is
// flushed at once.
TEST_F(DiagFixture, TraceIsFlushedWhenTheOutermostScopeEnds) {
  struct CountingBuffer : std::stringbuf {
    int flushes = 0;
    // A flush of the stream arrives here as a call of sync, which makes the flushes countable.
    int sync() override {
      ++flushes;
      return std::stringbuf::sync();
    }
  } buffer;
  std::ostream stream(&buffer);
  StartLevel("ON3");
  std::ostream* previous = QKTDebugUtil::SetOutputStream(&stream);
  struct Local {
    // The failing check needs a function of its own, since it leaves the enclosing function with a
    // failed HRESULT and a test body returns void.
    static HRESULT Fails() {
      QKTDebugUtil debug("Test::Fails", 0);
      QKT_ASSERT(1 == 2);
      QKT_RETURN_OK;
    }
  };
  {
    QKTDebugUtil outer("Test::Outer", 0);
    {
      QKTDebugUtil inner("Test::Inner", 0);
      QKT_TRACE("inside");
      EXPECT_TRUE(FAILED(Local::Fails()));
    }
    // Two nested scopes have ended and a failure has been reported by now, yet the outermost scope
    // is still open.
    EXPECT_EQ(0, buffer.flushes);
  }
  EXPECT_EQ(1, buffer.flushes);
  const std::string text = buffer.str();
  const size_t inside = text.find("1\t| Test::Inner begin\ninside\n2\t|  Test::Fails begin\n");
  const size_t failure = text.find("1 == 2");
  const size_t outerEnd = text.find("0\t|Test::Outer end");
  EXPECT_TRUE(inside != std::string::npos && inside < failure && failure < outerEnd && outerEnd != std::string::npos)
      << text;
  QKT_TRACE("outside");
  EXPECT_EQ(2, buffer.flushes);
  // Stream and buffer are locals, so the trace must let go of them before the test returns.
  QKTDebugUtil::SetOutputStream(previous);
}

TEST_F(DiagFixture, GateControlsOutputStringAndTrace) {
  StartLevel("ON2");
  QKTDebugUtil::OutputString("line one");
  QKT_TRACE(CATUnicodeString("line ") + "two");
  EXPECT_EQ((Lines{"line one", "line two"}), TraceLines());
}

// ---- Super-debug mode ---------------------------------------------------------------------

class SuperDebugTest : public DiagFixture {
 protected:
  void SetUp() override {
    DiagFixture::SetUp();
    m_on = std::make_unique<CATCommandHeader>("QKTSuperDebugOnCmdHdr");
    // The switch is not handed the headers, so they must exist before it is called. This one
    // starts unavailable, as there is no mode to end yet.
    m_off = std::make_unique<CATCommandHeader>("QKTSuperDebugOffCmdHdr", CATFrmUnavailable);
  }
  // The headers go before the base fixture is torn down, in reverse of the set-up.
  void TearDown() override {
    m_on.reset();
    m_off.reset();
    DiagFixture::TearDown();
  }
  void Switch(unsigned char iOn) { QKTDebugUtil::SetSuperDebugMode(CATUnicodeString("unused"), iOn); }
  void ExpectState(int iLevel, unsigned char iGate, unsigned char iMode) {
    EXPECT_EQ(iLevel, QKTDebugUtil::GetDebugTraceLevel());
    EXPECT_EQ(iGate, QKTDebugUtil::GetDebugStatus());
    EXPECT_EQ(iMode, QKTDebugUtil::GetSuperDebugMode());
  }
  void ExpectHeaders(CATFrmState iOnHeader, CATFrmState iOffHeader) {
    EXPECT_EQ(iOnHeader, m_on->GetState());
    EXPECT_EQ(iOffHeader, m_off->GetState());
  }
  std::unique_ptr<CATCommandHeader> m_on, m_off;
};

TEST_F(SuperDebugTest, AtLevelZeroOpensTheGateAtLevelThreeAndRestores) {
  StartLevel(nullptr);
  ExpectState(0, 0, 0);
  Switch(1);
  ExpectState(3, 1, 1);
  ExpectHeaders(CATFrmUnavailable, CATFrmAvailable);
  { QKTDebugUtil scope("Test::Traced", 0); }
  EXPECT_EQ((Lines{"0\t|Test::Traced begin", "0\t|Test::Traced end: 0 sec."}), TraceLines());

  Switch(0);
  ExpectState(0, 0, 0);
  ExpectHeaders(CATFrmAvailable, CATFrmUnavailable);
  // Drops the lines of the traced scope, so that the empty output below speaks for the silent
  // scope alone.
  Clear();
  { QKTDebugUtil scope("Test::Silent", 0); }
  EXPECT_EQ("", Output());
}

TEST_F(SuperDebugTest, TwiceOnOnceOffRestoresTheFirstSavedState) {
  StartLevel("ON1");
  Switch(1);
  // The second call must not save the raised state over the first one. If it did, switching off
  // would return to level 3 instead of 1.
  Switch(1);
  ExpectState(3, 1, 1);
  Switch(0);
  ExpectState(1, 1, 0);
  ExpectHeaders(CATFrmAvailable, CATFrmUnavailable);
}

TEST_F(SuperDebugTest, OffWithoutOnChangesNothingNotEvenHeaders) {
  StartLevel("ON2");
  // Headers in a state the switch would never leave them in: any touch shows.
  m_on->BecomeUnavailable();
  m_off->BecomeAvailable();
  Switch(0);
  ExpectState(2, 1, 0);
  ExpectHeaders(CATFrmUnavailable, CATFrmAvailable);
}

TEST_F(SuperDebugTest, MissingHeadersAreSkipped) {
  m_on.reset();
  m_off.reset();
  StartLevel("ON2");
  Switch(1);
  ExpectState(3, 1, 1);
  Switch(0);
  ExpectState(2, 1, 0);
}

// The outer scope opened at level 0 without a begin line, so it must neither print an end line nor
// lower the depth when it closes at level 3. The next scope shows this by starting at depth 0.
TEST_F(SuperDebugTest, ScopeOpenedBeforeTheSwitchClosesBalanced) {
  StartLevel(nullptr);
  {
    QKTDebugUtil outer("Test::OpenedAtLevelZero", 0);
    Switch(1);
  }
  { QKTDebugUtil next("Test::Next", 0); }
  EXPECT_EQ((Lines{"0\t|Test::Next begin", "0\t|Test::Next end: 0 sec."}), TraceLines());
}

TEST_F(SuperDebugTest, AtLevelTSwitchesHeadersAndDefersTheTable) {
  StartLevel("ONT");
  Switch(1);
  // At level T the mode itself still reads 0 and the gate stays closed; the headers are what tells
  // that the switch took effect.
  ExpectState(-1, 0, 0);
  ExpectHeaders(CATFrmUnavailable, CATFrmAvailable);
  { QKTDebugUtil a("Test::CommandA", 0); FakeNowMs() += 7; }
  { QKTDebugUtil b("Test::CommandB", 0); FakeNowMs() += 3; }
  EXPECT_EQ("", Output()) << "the table waits for super-debug mode to end";
  // Time outside both commands counts for the SuperDebug row alone: 7 + 3 + 2 = 12 ms in total, of
  // which 2 are its own.
  FakeNowMs() += 2;
  Switch(0);
  ExpectState(-1, 0, 0);
  ExpectHeaders(CATFrmAvailable, CATFrmUnavailable);
  EXPECT_EQ((Lines{"", "   Calls  |   Time   | No Child | Method  ",
                   " ---------+----------+----------+----------------------------------------",
                   "        1 |        7 |        7 | Test::CommandA",
                   "          |          |          |  (     1) SuperDebug",
                   "        1 |        3 |        3 | Test::CommandB",
                   "          |          |          |  (     1) SuperDebug",
                   "        1 |       12 |        2 | SuperDebug"}),
            TraceLines());
}

// With no call open, the switch still prints the frame of the table: an empty line, the header and
// the rule, without rows.
TEST_F(SuperDebugTest, OffAtLevelTWithoutOnPrintsAnEmptyTable) {
  StartLevel("ONT");
  Switch(0);
  EXPECT_EQ((Lines{"", "   Calls  |   Time   | No Child | Method  ",
                   " ---------+----------+----------+----------------------------------------"}),
            TraceLines());
}
