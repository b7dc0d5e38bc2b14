// Test support for the trace scope, the failure checks and the environment: a fixture that
// selects a debug level, captures the trace lines and controls the clocks.
#ifndef QKTDiagTestSupport_h
#define QKTDiagTestSupport_h

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "QKTDebugUtil.h"
#include "QKTProcessTest.h"

namespace qkt_diag_test {

// Both fake clocks read this value (milliseconds).
inline long long& FakeNowMs() {
  static long long s_now = 0;
  return s_now;
}
inline long long FakeClock() { return FakeNowMs(); }

// Every test starts from a process whose level is not read yet (QKTProcessTest), with the
// trace captured and the clocks under the test's control.
class DiagFixture : public QKTProcessTest {
 protected:
  void SetUp() override {
    m_previous = QKTDebugUtil::SetOutputStream(&m_out);
    FakeNowMs() = 1000;
    QKTDebugUtil::SetClocksForTest(&FakeClock, &FakeClock);
  }
  void TearDown() override {
    QKTDebugUtil::SetClocksForTest(nullptr, nullptr);
    QKTDebugUtil::SetOutputStream(m_previous);
  }

  // Sets "QKT_DEBUG" (null: unset) and opens the first scope, so the level is read now.
  void StartLevel(const char* iValue) {
    SetEnv("QKT_DEBUG", iValue);
    { QKTDebugUtil first("DiagFixture::StartLevel", 0); }
    Clear();
  }
  void SetSort(const char* iValue) { SetEnv("QKT_PERFORMANCE_SORT", iValue); }

  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines;
    std::istringstream in(m_out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string Output() const { return m_out.str(); }
  void Clear() { m_out.str(""); }

 private:
  std::ostringstream m_out;
  std::ostream* m_previous = nullptr;
};

}  // namespace qkt_diag_test

#endif
