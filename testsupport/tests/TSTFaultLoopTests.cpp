// The fault loop finds what an operation does wrong when a guarded call fails: a changed
// visible state, a file left behind, a failure without a readable error, a failure that
// happens without any injected fault, an operation that never runs through; and it passes an
// operation that undoes its work.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CATError.h"
#include "CATLib.h"
#include "QKTTestSupport.h"
#include "TSTFaultLoop.h"

namespace {

// Attaches an internal error with the text as its only parameter, so that the failure carries
// something to read, unlike the bare E_FAIL one of the rows returns.
HRESULT Fail(const char* iText) {
  CATError* pError = new CATInternalError("TSTFileFailed", "TSTCatalog");
  const CATUnicodeString usText(iText);
  pError->SetNLSParameters(1, &usText);
  return CATError::GetReturn(2, pError, nullptr, __FILE__, __LINE__);
}

// Gives each test a temporary folder and builds loops that use it both as the visible state and as
// the watched folder.
class FaultLoop : public QKTHostTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }
  bool Write(const char* iName, const char* iText) const {
    return CATWriteFileSafely(m_dir.File(iName).c_str(), iText, std::char_traits<char>::length(iText)) ==
           CATLibSuccess;
  }
  // Joins names and contents, so that a new file and a changed text both alter the string: a
  // folder holding only "one" with the text "1" gives "one=1;".
  std::string Contents() const {
    std::string state;
    for (const std::string& name : TSTListFolderTree(m_dir.Path()))
      state += name + "=" + ReadTextFile(m_dir.File(name)) + ";";
    return state;
  }
  // Findings of one loop run, as the failure texts it reported.
  std::string FindingsOf(const TSTFaultLoop& iLoop, TSTFaultLoopResult* oResult = nullptr) {
    ::testing::TestPartResultArray findings;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &findings);
      // The reporter catches what the loop reports on this thread, so an expected finding does not
      // fail the surrounding test. It is gone again when the block ends.
      const TSTFaultLoopResult result = TSTRunFaultLoop(iLoop);
      if (oResult) *oResult = result;
    }
    std::string text;
    for (int i = 0; i < findings.size(); ++i) text += findings.GetTestPartResult(i).message() + std::string("\n");
    return text;
  }
  // The lambdas capture the fixture, so the loop must not outlive the test that built it.
  TSTFaultLoop Loop(std::function<HRESULT()> iOperation) {
    TSTFaultLoop loop;
    // Clears the two names the operations write; the results are ignored because either file may
    // be absent.
    loop.prepare = [this] {
      CATDeleteFile(m_dir.File("one").c_str());
      CATDeleteFile(m_dir.File("two").c_str());
    };
    loop.operation = std::move(iOperation);
    loop.visibleState = [this] { return Contents(); };
    loop.watchedFolders = {m_dir.Path()};
    return loop;
  }
  TempFolder m_dir;
};

TEST_F(FaultLoop, PassesAnOperationThatUndoesItsWork) {
  TSTFaultLoopResult result;
  const std::string findings = FindingsOf(Loop([this] {
                                            if (!Write("one", "1")) return Fail("one");
                                            // If this write fails, "one" already exists and has to
                                            // go, or the state would read "one=1;" instead of
                                            // empty.
                                            if (!Write("two", "2")) {
                                              (void)CATDeleteFile(m_dir.File("one").c_str());
                                              return Fail("two");
                                            }
                                            return S_OK;
                                          }),
                                          &result);
  EXPECT_EQ(findings, "");
  EXPECT_TRUE(result.succeeded);
  // The unbroken run makes one guarded call for each Write; the deletion is reached only after a
  // failed second write.
  EXPECT_EQ(result.guardedCalls, 2);
  EXPECT_EQ(result.faultPoints, (std::vector<CATFaultPoint>{CATFaultWriteFile, CATFaultWriteFile}));
}

TEST_F(FaultLoop, ReportsEachKindOfFault) {
  struct Row {
    const char* name;
    std::function<HRESULT()> operation;
    const char* finding;
  };
  // Each row breaks one rule on purpose. In the first, a failed second write leaves "one" behind;
  // in the fourth, the operation fails without making any guarded call.
  const Row rows[] = {
      {"keeps the first file of two",
       [this] { return Write("one", "1") && Write("two", "2") ? S_OK : Fail("write"); },
       "the visible state changed"},
      {"leaves its temporary file",
       [this] {
         if (!WriteTextFile(m_dir.File("one.part"), "1")) return Fail("part");
         return CATRenameFile(m_dir.File("one.part").c_str(), m_dir.File("one").c_str()) == CATLibSuccess
                    ? S_OK
                    : Fail("rename");
       },
       "left behind in"},
      {"fails without an error", [this] { return Write("one", "1") ? S_OK : E_FAIL; }, "no error a user can read"},
      {"fails without a fault", [] { return Fail("always"); }, "fails without an injected failure"},
      {"never runs through",
       [this] {
         // The results are dropped, so a failed write does not stop the operation, and its five
         // writes outnumber the three faults allowed below.
         for (int i = 0; i < 5; ++i) (void)Write("one", "1");
         return S_OK;
       },
       "still meets guarded calls after 3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TSTFaultLoop loop = Loop(row.operation);
    // Three is enough for the row with two writes to run through, but not for the one with five.
    loop.maxFaults = 3;
    // A substring search, because a row may raise further findings beside the one it names.
    EXPECT_NE(FindingsOf(loop).find(row.finding), std::string::npos);
  }
}

}  // namespace
