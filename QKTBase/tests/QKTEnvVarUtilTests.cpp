/*
 * Checks how environment variables are read as text and compared, and what the caller gets when a
 * variable is undefined, the name is empty or the output pointer is null. Tests fix the debug
 * level through StartLevel first, then set the variable under test where they need one. Output
 * texts start as "stale", so a call that clears its output can be told from one that leaves it
 * alone. The captured trace shows which failures print a line.
 */
#include <gtest/gtest.h>

#include <string>

#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTDiagTestSupport.h"
#include "QKTEnvVarUtil.h"

using qkt_diag_test::DiagFixture;

namespace {

const char* const kVar = "QKT_TEST_ENVVAR_DIAG";

class EnvVarUtilTest : public DiagFixture {};

}  // namespace

// The output is emptied although the call fails, and the variable's name travels as the warning's
// only parameter.
TEST_F(EnvVarUtilTest, RequiredVariableNotDefinedFailsWithWarning) {
  StartLevel("ON1");
  ScopedEnv env(kVar, nullptr);
  CATUnicodeString value("stale");
  const HRESULT rc = QKTEnvVarUtil::GetEnvVarValue(kVar, &value);
  ASSERT_TRUE(FAILED(rc));
  EXPECT_EQ("", value);
  CATError* pWarning = CATError::CATGetLastError(rc);
  ASSERT_NE(nullptr, pWarning);
  EXPECT_EQ(1, pWarning->IsAKindOf("QKTWarning"));
  EXPECT_STREQ("QKTMessageUtil.EnvVarNotDefined_1001", pWarning->GetMsgId());
  ASSERT_EQ(1u, pWarning->GetNLSParameters().size());
  EXPECT_EQ(kVar, pWarning->GetNLSParameters()[0]);
  EXPECT_EQ("", Output()) << "the warning is neither shown nor traced here";
}

struct ValueCase {
  const char* value;  // null: not defined
  // Compared with the outcome of SUCCEEDED, so it holds 0 or 1 rather than a result code.
  HRESULT requiredOk;
  const char* expected;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << (c.value ? c.value : "<unset>"); }

class EnvVarValueTest : public EnvVarUtilTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(EnvVarValueTest, ValuesComeBackUnchanged) {
  const ValueCase& c = GetParam();
  StartLevel(nullptr);
  ScopedEnv env(kVar, c.value);

  CATUnicodeString required("stale"), optional("stale");
  EXPECT_EQ(c.requiredOk, SUCCEEDED(QKTEnvVarUtil::GetEnvVarValue(kVar, &required)));
  EXPECT_EQ(c.expected, required);
  // The optional form turns an undefined variable into a success with an empty text and no error
  // object, so only the required form can tell undefined from empty.
  const HRESULT rc = QKTEnvVarUtil::GetOptionalEnvVarValue(kVar, &optional);
  EXPECT_TRUE(SUCCEEDED(rc));
  EXPECT_EQ(nullptr, CATError::CATGetLastError(rc));
  EXPECT_EQ(c.expected, optional);
}

// Blanks, backslashes and UTF-8 bytes must survive as they are. The last literal is split before
// its final e, which would otherwise be read as part of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(Values, EnvVarValueTest,
                         ::testing::Values(ValueCase{nullptr, false, ""}, ValueCase{"", true, ""},
                                           ValueCase{"plain", true, "plain"},
                                           ValueCase{"  On Two  ", true, "  On Two  "},
                                           ValueCase{"C:\\pdm\\schema.xml", true, "C:\\pdm\\schema.xml"},
                                           ValueCase{"Gr\xC3\xBC\xC3\x9F" "e", true, "Gr\xC3\xBC\xC3\x9F" "e"}));

// An empty name counts as an empty value, which is why it equals "" but not "x".
TEST_F(EnvVarUtilTest, EmptyNameSucceedsWithoutLookup) {
  StartLevel(nullptr);
  CATUnicodeString value("stale");
  const HRESULT rc = QKTEnvVarUtil::GetEnvVarValue("", &value);
  EXPECT_TRUE(SUCCEEDED(rc));
  EXPECT_EQ("", value);
  EXPECT_EQ(1, QKTEnvVarUtil::EnvVarIsSetTo("", ""));
  EXPECT_EQ(0, QKTEnvVarUtil::EnvVarIsSetTo("", "x"));
}

struct IsSetToCase {
  const char* value;  // null: not defined
  const char* expected;
  unsigned char result;
};
void PrintTo(const IsSetToCase& c, std::ostream* os) {
  *os << (c.value ? c.value : "<unset>") << " vs " << c.expected;
}

class EnvVarIsSetToTest : public EnvVarUtilTest, public ::testing::WithParamInterface<IsSetToCase> {};

TEST_P(EnvVarIsSetToTest, ComparesExactly) {
  const IsSetToCase& c = GetParam();
  StartLevel("ON1");
  ScopedEnv env(kVar, c.value);
  EXPECT_EQ(c.result, QKTEnvVarUtil::EnvVarIsSetTo(kVar, c.expected));
  // Only a variable that is not defined traces the failed look-up.
  EXPECT_EQ(c.value ? "" : "QKTEnvVarUtil::GetEnvVarValue FAILED\n", Output());
}

// A variable defined as empty matches "", an undefined one does not: the failed look-up decides
// before any text is compared. Case and leading blanks count.
INSTANTIATE_TEST_SUITE_P(Cases, EnvVarIsSetToTest,
                         ::testing::Values(IsSetToCase{"ON", "ON", 1}, IsSetToCase{"on", "ON", 0},
                                           IsSetToCase{" ON", "ON", 0}, IsSetToCase{"", "", 1},
                                           IsSetToCase{nullptr, "", 0}, IsSetToCase{nullptr, "ON", 0}));

TEST_F(EnvVarUtilTest, NotDefinedIsSilentWithTheGateClosed) {
  StartLevel(nullptr);
  ScopedEnv env(kVar, nullptr);
  EXPECT_EQ(0, QKTEnvVarUtil::EnvVarIsSetTo(kVar, "ON"));
  EXPECT_EQ("", Output());
}

// Even the optional form, which forgives an undefined variable, fails when it has nowhere to write
// the value.
TEST_F(EnvVarUtilTest, MissingOutParameterIsABrokenPrecondition) {
  StartLevel(nullptr);
  HRESULT rc = QKTEnvVarUtil::GetEnvVarValue(kVar, nullptr);
  ASSERT_TRUE(FAILED(rc));
  ASSERT_NE(nullptr, CATError::CATGetLastError(rc));
  EXPECT_STREQ("AssertionFailedERR_1003", CATError::CATGetLastError(rc)->GetMsgId());
  rc = QKTEnvVarUtil::GetOptionalEnvVarValue(kVar, nullptr);
  ASSERT_TRUE(FAILED(rc));
  EXPECT_STREQ("AssertionFailedERR_1003", CATError::CATGetLastError(rc)->GetMsgId());
}
