// Test support for the trace dumps: the trace captured at level 1, compared with golden texts
// of QKTBase/tests/data/trace. With QKT_WRITE_GOLDEN set, a comparison writes the text it got
// instead (to make a new golden text, which is then read and checked by hand).
#ifndef TraceDumpTestSupport_h
#define TraceDumpTestSupport_h

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QKTDiagTestSupport.h"
#include "QKTTestSupport.h"

namespace qkt_trace_test {

inline std::string GoldenFile(const std::string& iName) {
  return std::string(QKT_SOURCE_DIR) + "/QKTBase/tests/data/trace/" + iName;
}

class TraceFixture : public qkt_diag_test::DiagFixture {
 protected:
  // Tracing at level 1 (or off) from now on, whatever the level read before; the capture
  // starts empty.
  void Trace(const char* iLevel) {
    QKTDebugUtil::ResetForTest();
    StartLevel(iLevel);
  }
  void ExpectGolden(const std::string& iName) {
    if (std::getenv("QKT_WRITE_GOLDEN")) {
      ASSERT_TRUE(WriteTextFile(GoldenFile(iName), Output()));
      return;
    }
    EXPECT_EQ(ReadTextFile(GoldenFile(iName)), Output()) << iName;
  }
};

}  // namespace qkt_trace_test

#endif
