// Failure checks: how a failure travels up a chain of operations, what it prints, and which
// error object arrives at the top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTDiagTestSupport.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTInformation.h"
#include "QKTWarning.h"
#include "TSTTexts.h"

using qkt_diag_test::DiagFixture;
using Lines = std::vector<std::string>;

namespace {

// Source lines of the checks below, recorded as the chain runs.
int g_leafCheckLine = 0;
int g_middleCheckLine = 0;

// Plays the failing operation at the bottom of the chain: 2 fails with iError attached, 0 fails
// with no error object, and the value 1 that the tests pass for success falls through to OK.
HRESULT Leaf(int iSeverity, CATError* iError) {
  QKTDebugUtil debug("Chain::Leaf", 0);
  if (iSeverity == 2) QKT_RETURN_ERROR(iError);
  if (iSeverity == 0) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT Middle(int iSeverity, CATError* iError) {
  QKTDebugUtil debug("Chain::Middle", 0);
  HRESULT rc = Leaf(iSeverity, iError);
  // Recorded before the check because a failing check leaves the function at once. The + 1 means
  // the check must stay on the very next line; anything put between the two makes the expected
  // line number wrong.
  g_leafCheckLine = __LINE__ + 1;
  QKT_CHECK_HR(rc, "Chain::Leaf");
  QKT_RETURN_OK;
}

HRESULT Top(int iSeverity, CATError* iError) {
  QKTDebugUtil debug("Chain::Top", 0);
  HRESULT rc = Middle(iSeverity, iError);
  // Shared with ThrowingGetter, so the variable holds the check line of whichever of the two ran
  // last.
  g_middleCheckLine = __LINE__ + 1;
  QKT_CHECK_HR(rc, "Chain::Middle");
  QKT_RETURN_OK;
}

// A value getter: its failures are thrown.
int ThrowingGetter(int iSeverity, CATError* iError) {
  QKTDebugUtil debug("Chain::ThrowingGetter", 0);
  HRESULT rc = Middle(iSeverity, iError);
  g_middleCheckLine = __LINE__ + 1;
  QKT_CHECK_HR_THROW(rc, "Chain::Middle");
  return 42;
}

// Tolerates the failure and goes on.
int TolerantCaller(int iSeverity, CATError* iError) {
  QKTDebugUtil debug("Chain::TolerantCaller", 0);
  HRESULT rc = Leaf(iSeverity, iError);
  g_leafCheckLine = __LINE__ + 1;
  QKT_CHECK_HR_TRACE(rc, "Chain::Leaf");
  return 7;
}

int g_checkLine = 0;

// The pointer is asserted before it is dereferenced. A null pointer leaves at that assertion,
// before g_checkLine is set, so that failure's line number is not recorded.
HRESULT UseHandle(const CATBaseUnknown_var* pspHandle) {
  QKTDebugUtil debug("Checks::UseHandle", 0);
  QKT_ASSERT(pspHandle != NULL);
  g_checkLine = __LINE__ + 1;
  QKT_CHECK_VAR(*pspHandle);
  QKT_RETURN_OK;
}

void UseHandleOrThrow(const CATBaseUnknown_var& spHandle) {
  QKTDebugUtil debug("Checks::UseHandleOrThrow", 0);
  g_checkLine = __LINE__ + 1;
  QKT_CHECK_VAR_THROW(spHandle);
}

// Branch 1 returns early; any other value runs into an assertion that cannot hold.
HRESULT Unreachable(int iBranch) {
  QKTDebugUtil debug("Checks::Unreachable", 0);
  if (iBranch == 1) QKT_RETURN_OK;
  g_checkLine = __LINE__ + 1;
  QKT_ASSERT(FALSE);
  QKT_RETURN_OK;
}

int CheckedIndexOrThrow(int iIndex) {
  QKTDebugUtil debug("Checks::CheckedIndexOrThrow", 0);
  g_checkLine = __LINE__ + 1;
  QKT_ASSERT_THROW(iIndex <= 3);
  return iIndex;
}

std::string LineText(int iLine) { return std::to_string(iLine); }

std::string FailureLine(const char* iText, const char* iMarker, int iLine) {
  return std::string(iText) + iMarker + __FILE__ + " : line " + LineText(iLine) + " )";
}

std::vector<std::string> Params(const CATError* iError) { return TSTTexts(iError->GetNLSParameters()); }

class FailureChecksTest : public DiagFixture {};

}  // namespace

TEST_F(FailureChecksTest, SuccessPassesThroughEveryCheck) {
  StartLevel("ON1");
  EXPECT_EQ(S_OK, Top(1, nullptr));
  EXPECT_EQ("", Output());
}

// The same pointer must arrive after two checks, in Middle and in Top. Nothing is printed although
// the level is ON1, at which an error is traced by both checks.
TEST_F(FailureChecksTest, WarningTravelsUpSilentlyAndUnchanged) {
  StartLevel("ON1");
  QKTWarning* pWarning = new QKTWarning("QKTMessageUtil.EnvVarNotDefined_1001", "QKTUserMessages");
  const HRESULT rc = Top(2, pWarning);
  EXPECT_TRUE(FAILED(rc));
  EXPECT_EQ(pWarning, CATError::CATGetLastError(rc));
  EXPECT_TRUE(pWarning->GetNLSParameters().empty()) << "no check adds parameters to a found error";
  EXPECT_EQ("", Output());
}

TEST_F(FailureChecksTest, InformationTravelsUpSilently) {
  StartLevel("ON3");
  QKTInformation* pInformation = new QKTInformation("QKTMessageUtil.Timeout_1005", "QKTUserMessages");
  const HRESULT rc = Top(2, pInformation);
  EXPECT_EQ(pInformation, CATError::CATGetLastError(rc));
  // Only the word FAILED is ruled out, so other lines printed at ON3 do not disturb the test.
  EXPECT_EQ(std::string::npos, Output().find("FAILED")) << Output();
}

TEST_F(FailureChecksTest, ErrorIsTracedAtEveryLevelAndArrivesUnchanged) {
  StartLevel("ON1");
  QKTError* pError = new QKTError("QKTMessageUtil.XmlElementMissing_1006", "QKTUserMessages");
  const HRESULT rc = Top(2, pError);
  EXPECT_EQ(pError, CATError::CATGetLastError(rc));
  // The lines appear from the inside out: Middle checks the result of Leaf first, then Top checks
  // the result of Middle.
  EXPECT_EQ((Lines{FailureLine("Chain::Leaf", " : HRESULT FAILED -> ERROR ( ", g_leafCheckLine),
                   FailureLine("Chain::Middle", " : HRESULT FAILED -> ERROR ( ", g_middleCheckLine)}),
            TraceLines());
}

TEST_F(FailureChecksTest, FailureWithoutErrorBecomesInternalErrorOfTheFirstCheck) {
  StartLevel("ON2");
  const HRESULT rc = Top(0, nullptr);
  ASSERT_TRUE(FAILED(rc));
  CATError* pError = CATError::CATGetLastError(rc);
  ASSERT_NE(nullptr, pError);
  EXPECT_STREQ("CATInternalError", pError->IsA());
  EXPECT_STREQ("HResultFailedERR_1001", pError->GetMsgId());
  EXPECT_STREQ("QKTDebugErrors", pError->GetMsgCatalog());
  EXPECT_EQ(1001u, pError->GetId());
  // The parameters name Leaf, not Middle: the check in Middle finds no error object and creates
  // one, and the check in Top finds that object and passes it on, adding only its own trace line.
  EXPECT_EQ((Lines{"Chain::Leaf", LineText(g_leafCheckLine), __FILE__}), Params(pError));
  EXPECT_EQ((Lines{FailureLine("Chain::Leaf", " : HRESULT FAILED -> ERROR ( ", g_leafCheckLine),
                   FailureLine("Chain::Middle", " : HRESULT FAILED -> ERROR ( ", g_middleCheckLine)}),
            TraceLines());
}

// The debug level decides only what is printed. The error and its parameters must be the same as
// with tracing on, since callers depend on them.
TEST_F(FailureChecksTest, ClosedGateCreatesTheSameErrorsAndPrintsNothing) {
  StartLevel(nullptr);
  const HRESULT rc = Top(0, nullptr);
  CATError* pError = CATError::CATGetLastError(rc);
  ASSERT_NE(nullptr, pError);
  EXPECT_STREQ("HResultFailedERR_1001", pError->GetMsgId());
  EXPECT_EQ((Lines{"Chain::Leaf", LineText(g_leafCheckLine), __FILE__}), Params(pError));
  EXPECT_EQ("", Output());
}

TEST_F(FailureChecksTest, ThrowingVariantThrowsTheAttachedError) {
  StartLevel("ON1");
  QKTError* pError = new QKTError("QKTMessageUtil.XmlElementMissing_1006", "QKTUserMessages");
  CATError* pCaught = nullptr;
  CATTry { ThrowingGetter(2, pError); }
  CATCatch(CATError, e) { pCaught = e; }
  CATEndTry
  EXPECT_EQ(pError, pCaught);
  // The source line is that of the throwing check in ThrowingGetter, not the place where the error
  // was created.
  EXPECT_EQ(g_middleCheckLine, pCaught->GetSourceLine());
  // One line comes from the check in Middle and one from the throwing check.
  EXPECT_EQ(2u, TraceLines().size());

  // A thrown warning prints no line; a failure without error is thrown as a new internal error.
  Clear();
  QKTWarning* pWarning = new QKTWarning("QKTMessageUtil.EnvVarNotDefined_1001", "QKTUserMessages");
  CATTry { ThrowingGetter(2, pWarning); }
  CATCatch(QKTWarning, e) { pCaught = e; }
  CATEndTry
  EXPECT_EQ(pWarning, pCaught);
  EXPECT_EQ("", Output());

  CATTry { ThrowingGetter(0, nullptr); }
  CATCatch(CATError, e) { pCaught = e; }
  CATEndTry
  EXPECT_STREQ("HResultFailedERR_1001", pCaught->GetMsgId());
  // The internal error was already created by the check in Middle, so the throwing check passes on
  // an error that names Leaf.
  EXPECT_EQ((Lines{"Chain::Leaf", LineText(g_leafCheckLine), __FILE__}), Params(pCaught));
}

// Returning 7 proves that the function continued after the failed call. This check prints the
// error's message text instead of the "HRESULT FAILED" line.
TEST_F(FailureChecksTest, TracingVariantPrintsTheMessageAndGoesOn) {
  StartLevel("ON1");
  EXPECT_EQ(7, TolerantCaller(0, nullptr));
  EXPECT_EQ((Lines{"Internal error: the call Chain::Leaf failed (file " + std::string(__FILE__) + ", line " +
                   LineText(g_leafCheckLine) + ")."}),
            TraceLines());

  Clear();
  // A warning, which the returning and throwing checks pass on silently, is printed here, with the
  // file and line of the check added behind its message.
  QKTWarning* pWarning = new QKTWarning("QKTMessageUtil.EnvVarNotDefined_1001", "QKTUserMessages");
  const CATUnicodeString name("QKT_SCHEMA_FILE");
  pWarning->SetNLSParameters(1, &name);
  EXPECT_EQ(7, TolerantCaller(2, pWarning));
  EXPECT_EQ((Lines{"The environment variable QKT_SCHEMA_FILE is not defined. File:[" + std::string(__FILE__) +
                   "], Line:[" + LineText(g_leafCheckLine) + "]"}),
            TraceLines());

  Clear();
  SetEnv("QKT_DEBUG", nullptr);
  // The level is read once, so changing the variable alone would have no effect. After the reset,
  // the scope in TolerantCaller reads it again, and the output is just "debug off" without the
  // failure message.
  QKTDebugUtil::ResetForTest();
  EXPECT_EQ(7, TolerantCaller(0, nullptr));
  EXPECT_EQ(Lines{"debug off"}, TraceLines());
}

TEST_F(FailureChecksTest, MissingInterfaceAlwaysCreatesANewError) {
  StartLevel("ON1");
  CATBaseUnknown_var spEmpty;
  const HRESULT rc = UseHandle(&spEmpty);
  ASSERT_TRUE(FAILED(rc));
  CATError* pError = CATError::CATGetLastError(rc);
  ASSERT_NE(nullptr, pError);
  EXPECT_STREQ("NoInterfaceERR_1002", pError->GetMsgId());
  EXPECT_EQ(1002u, pError->GetId());
  // The first parameter is the checked expression as written in UseHandle, including the asterisk;
  // UseHandleOrThrow, which checks a plain reference, yields "spHandle".
  EXPECT_EQ((Lines{"*pspHandle", LineText(g_checkLine), __FILE__}), Params(pError));
  EXPECT_EQ(Lines{FailureLine("*pspHandle", " == NULL_var -> ERROR ( ", g_checkLine)}, TraceLines());

  Clear();
  CATBaseUnknown_var spHeld(new CATBaseUnknown());
  spHeld->Release();  // the handle keeps the only reference
  EXPECT_EQ(S_OK, UseHandle(&spHeld));
  EXPECT_NO_THROW(UseHandleOrThrow(spHeld));
  EXPECT_EQ("", Output());

  CATError* pCaught = nullptr;
  CATTry { UseHandleOrThrow(spEmpty); }
  CATCatch(CATError, e) { pCaught = e; }
  CATEndTry
  ASSERT_NE(nullptr, pCaught);
  EXPECT_STREQ("NoInterfaceERR_1002", pCaught->GetMsgId());
  EXPECT_EQ((Lines{"spHandle", LineText(g_checkLine), __FILE__}), Params(pCaught));
}

TEST_F(FailureChecksTest, BrokenPreconditionCarriesTheConditionText) {
  StartLevel("ON1");
  HRESULT rc = UseHandle(nullptr);
  CATError* pError = CATError::CATGetLastError(rc);
  ASSERT_NE(nullptr, pError);
  EXPECT_STREQ("AssertionFailedERR_1003", pError->GetMsgId());
  EXPECT_EQ(1003u, pError->GetId());
  EXPECT_EQ("pspHandle != NULL", Params(pError)[0]);
  // Only the start of the line is compared, because UseHandle does not record where its pointer
  // assertion stands.
  ASSERT_EQ(1u, TraceLines().size());
  EXPECT_EQ(0u, TraceLines()[0].find("pspHandle != NULL : assertion FAILED -> ERROR ( "));

  Clear();
  rc = Unreachable(2);
  pError = CATError::CATGetLastError(rc);
  ASSERT_NE(nullptr, pError);
  EXPECT_EQ((Lines{"FALSE", LineText(g_checkLine), __FILE__}), Params(pError));
  EXPECT_EQ(Lines{FailureLine("FALSE", " : assertion FAILED -> ERROR ( ", g_checkLine)}, TraceLines());
  EXPECT_EQ(S_OK, Unreachable(1));

  CATError* pCaught = nullptr;
  // 3 is the largest index that passes the condition iIndex <= 3, and 4 is the first that throws.
  EXPECT_EQ(3, CheckedIndexOrThrow(3));
  CATTry { CheckedIndexOrThrow(4); }
  CATCatch(CATError, e) { pCaught = e; }
  CATEndTry
  ASSERT_NE(nullptr, pCaught);
  EXPECT_STREQ("AssertionFailedERR_1003", pCaught->GetMsgId());
  EXPECT_EQ((Lines{"iIndex <= 3", LineText(g_checkLine), __FILE__}), Params(pCaught));
}

TEST_F(FailureChecksTest, ResultMacrosGiveTheThreeSeverities) {
  // The result macros contain return statements, so each needs a function returning HRESULT; the
  // test body itself returns nothing.
  struct Results {
    static HRESULT Ok() { QKT_RETURN_OK; }
    static HRESULT Fail() { QKT_RETURN_FAIL; }
    static HRESULT Error(CATError* e) { QKT_RETURN_ERROR(e); }
  };
  EXPECT_TRUE(SUCCEEDED(Results::Ok()));
  const HRESULT fail = Results::Fail();
  EXPECT_TRUE(FAILED(fail));
  // A plain failure has no error object of its own. In the chain tests it gains one only when a
  // check examines it.
  EXPECT_EQ(nullptr, CATError::CATGetLastError(fail));
  QKTError* pError = new QKTError("QKTMessageUtil.XmlElementMissing_1006", "QKTUserMessages");
  const HRESULT error = Results::Error(pError);
  EXPECT_TRUE(FAILED(error));
  EXPECT_EQ(pError, CATError::CATGetLastError(error));
}
