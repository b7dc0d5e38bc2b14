// The placement matrix between the PDM's sixteen texts and the host's twelve coefficients.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CATListOfCATUnicodeString.h"
#include "CATMathTransformation.h"
#include "QKTDebugUtil.h"
#include "QKTDiagTestSupport.h"
#include "QKTTestSupport.h"
#include "QKTTrafoMatrix.h"
#include "TSTLocale.h"
#include "TSTTexts.h"

namespace {
namespace trafo_matrix_tests {

using Texts = std::vector<std::string>;

// The sixteen texts go row by row, so t needs at least sixteen entries: the indexing below doesn't
// check. The result is returned unasserted because some tests expect a refusal.
HRESULT SetTexts(QKTTrafoMatrix& ioMatrix, const Texts& t) {
  std::vector<CATUnicodeString> u(t.begin(), t.end());
  return ioMatrix.SetPdmMatrixValues(u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8], u[9], u[10], u[11], u[12],
                                     u[13], u[14], u[15]);
}

// Reads the texts back in the order SetTexts takes them: text 3 is the fourth column of the first
// row, text 12 the first column of the fourth.
Texts GetTexts(const QKTTrafoMatrix& iMatrix) {
  CATUnicodeString u[16];
  EXPECT_EQ(S_OK, iMatrix.GetPdmMatrixValues(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &u[6], &u[7], &u[8], &u[9],
                                             &u[10], &u[11], &u[12], &u[13], &u[14], &u[15]));
  return TSTTexts(u);
}

std::vector<double> Values(const QKTTrafoMatrix& iMatrix) {
  double v[12];
  // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
  // void.
  EXPECT_EQ(S_OK, iMatrix.GetCatiaMatrixValues(v));
  return std::vector<double>(v, v + 12);
}

// iValues must hold twelve numbers, because only its bare pointer is passed on. Host value i
// belongs to text 4 * (i / 3) + i % 3; value 9, the first of the translation, is therefore text
// 12.
QKTTrafoMatrix FromValues(const std::vector<double>& iValues) {
  QKTTrafoMatrix m;
  EXPECT_EQ(S_OK, m.SetCatiaMatrixValues(iValues.data()));
  return m;
}

class TrafoMatrixTest : public QKTHostTest {};

TEST_F(TrafoMatrixTest, HostValuesBecomeSixteenTexts) {
  struct Row {
    const char* what;
    std::vector<double> values;
    Texts texts;
  } rows[] = {
      {"identity",
       {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
       {"1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "1"}},
      {"thirds and halves, translation in the fourth row",
       {1.0 / 3, 0.5, -2, 0, 1, 0, 0, 0, 1, 100.25, -0.125, 12345678901234567.0},
       {"0.3333333333333333", "0.5", "-2", "0", "0", "1", "0", "0", "0", "0", "1", "0", "100.25", "-0.125",
        "1.234567890123457e+16", "1"}},
  };
  for (const Row& r : rows) {
    const QKTTrafoMatrix m = FromValues(r.values);
    // Texts carry at most sixteen significant digits, which is why 12345678901234567 is expected
    // as 1.234567890123457e+16. The fourth column is filled in as 0, 0, 0, 1.
    EXPECT_EQ(r.texts, GetTexts(m)) << r.what;
    // The numbers are compared exactly, so producing the rounded texts must not round the stored
    // values.
    EXPECT_EQ(r.values, Values(m)) << r.what;
  }
}

TEST_F(TrafoMatrixTest, TextsBecomeHostValuesInTheirPlaces) {
  QKTTrafoMatrix m;
  // Element rc carries the number r.c, so every value shows where it came from; the fourth
  // column is not a number and is kept as given.
  Texts t;
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) t.push_back(c == 4 ? "col4-" + std::to_string(r) : std::to_string(r) + "." + std::to_string(c));
  // Succeeds although "col4-1" is no number, which shows that the fourth column isn't converted.
  ASSERT_EQ(S_OK, SetTexts(m, t));
  EXPECT_EQ(std::vector<double>({1.1, 1.2, 1.3, 2.1, 2.2, 2.3, 3.1, 3.2, 3.3, 4.1, 4.2, 4.3}), Values(m));
  EXPECT_EQ(t, GetTexts(m));
  // Exponent notation and signs are read.
  ASSERT_EQ(S_OK, SetTexts(m, {"-1e-3", "2E2", "+0.5", "x", "0", "1", "0", "", "0", "0", "1", "", "7", "8", "9", ""}));
  EXPECT_EQ(std::vector<double>({-1e-3, 200, 0.5, 0, 1, 0, 0, 0, 1, 7, 8, 9}), Values(m));
}

// All sixteen texts are kept before conversion starts, and the numbers are then converted in order
// until one fails. A failed call therefore leaves new texts beside partly old numbers.
TEST_F(TrafoMatrixTest, ABadTextStopsAtItsIndexAndKeepsTheTexts) {
  const Texts good = {"1", "2", "3", "0", "4", "5", "6", "0", "7", "8", "9", "0", "10", "11", "12", "1"};
  struct Row {
    int element;  // position in the sixteen texts
    const char* text;
    const char* condition;
    int index;  // first value that keeps its previous number
  } rows[] = {
      {0, "", "m_usMatrix11Value.ConvertToNum(&m_MatrixValues[0], \"%le\") == 1", 0},
      {9, "", "m_usMatrix32Value.ConvertToNum(&m_MatrixValues[7], \"%le\") == 1", 7},
      {14, "abc", "m_usMatrix43Value.ConvertToNum(&m_MatrixValues[11], \"%le\") == 1", 11},
  };
  for (const Row& r : rows) {
    // The good texts give 1 to 12, so -1 marks a number that the failed call didn't reach.
    QKTTrafoMatrix m = FromValues({-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
    Texts bad = good;
    bad[r.element] = r.text;
    EXPECT_THAT(SetTexts(m, bad), IsPreconditionFailure(r.condition));
    EXPECT_EQ(bad, GetTexts(m));
    const std::vector<double> v = Values(m);
    // With text 9 empty, values 0 to 6 have become 1 to 7, while values 7 to 11 are still -1.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(i < r.index ? i + 1 : -1, v[i]) << r.condition << " index " << i;
  }
}

// Under a locale with a decimal comma the texts carry a decimal point both ways, and the
// process's locale is neither changed nor switched on the way.
TEST_F(TrafoMatrixTest, TextsAlwaysUseADecimalPointAndTheLocaleIsKept) {
  TSTCommaLocale comma;
  if (!comma.Ok()) QKT_SKIP_OR_FAIL_IN_CI("the locale de_DE.UTF-8 is not installed");
  const QKTTrafoMatrix m = FromValues({0.5, 0, 0, 0, 1, 0, 0, 0, 1, 1.25, 0, 0});
  EXPECT_EQ("0.5", GetTexts(m)[0]);
  EXPECT_EQ("1.25", GetTexts(m)[12]);
  QKTTrafoMatrix n;
  // 0.5 and 1.25 are exact in binary and short in decimal, so the round trip can be compared for
  // strict equality.
  ASSERT_EQ(S_OK, SetTexts(n, GetTexts(m)));
  EXPECT_TRUE(n == m);
  // The failing conversion runs before the locale checks so that they cover the early return too.
  EXPECT_THAT(SetTexts(n, {"1", "2", "3", "0", "4", "oops", "6", "0", "7", "8", "9", "0", "10", "11", "12", "1"}),
              IsPreconditionFailure());
  // Counts changes along the way; comparing the locale name at the end would miss a switch that
  // had been restored.
  EXPECT_EQ(0, comma.ProcessLocaleChanges());
  EXPECT_EQ(TSTCommaLocale::Name(), TSTCommaLocale::ProcessNumericLocale());
  EXPECT_EQ(",", TSTCommaLocale::ThreadDecimalPoint());
}

TEST_F(TrafoMatrixTest, EqualityComparesTheValuesOnly) {
  const std::vector<double> base = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};
  QKTTrafoMatrix a = FromValues(base);
  QKTTrafoMatrix b;
  // Differs from a in its texts alone: "1.0" instead of "1", and 9 throughout the fourth column.
  ASSERT_EQ(S_OK, SetTexts(b, {"1.0", "0", "0", "9", "0", "1", "0", "9", "0", "0", "1", "9", "5", "6", "7", "9"}));
  EXPECT_NE(GetTexts(a), GetTexts(b));
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  for (int i = 0; i < 12; ++i) {
    std::vector<double> changed = base;
    // Changing one value at a time proves that all twelve take part, and so small a step that no
    // tolerance is applied.
    changed[i] += 1e-9;
    const QKTTrafoMatrix c = FromValues(changed);
    EXPECT_TRUE(a != c) << i;
    EXPECT_FALSE(a == c) << i;
  }
  std::vector<double> withNan = base;
  withNan[4] = std::numeric_limits<double>::quiet_NaN();
  const QKTTrafoMatrix n = FromValues(withNan);
  // NaN is unequal to itself, so equality can't take a shortcut for the same object or compare raw
  // bytes.
  EXPECT_FALSE(n == n);
  EXPECT_TRUE(n != n);
  // Value lists search with this equality.
  CATListValQKTTrafoMatrix list;
  // A non-matching first entry makes the search move on; the expected 2 shows that positions count
  // from one.
  list.Append(FromValues({2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}));
  list.Append(b);
  EXPECT_EQ(2, list.Locate(a));
}

TEST_F(TrafoMatrixTest, CopiesAreIndependentAndTextsRoundTripToANeighbour) {
  QKTTrafoMatrix a = FromValues({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  QKTTrafoMatrix copy(a);
  QKTTrafoMatrix assigned;
  assigned = a;
  // Overwriting the source after both copies were made would expose any shared numbers or texts.
  ASSERT_EQ(S_OK, SetTexts(a, Texts(16, "0")));
  EXPECT_EQ(std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), Values(copy));
  EXPECT_EQ("12", GetTexts(assigned)[14]);
  EXPECT_TRUE(copy == assigned);

  // 0.1 + 0.2 needs seventeen digits: sixteen read back a neighbouring double.
  const QKTTrafoMatrix precise = FromValues({0.1 + 0.2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  // The sum is 0.30000000000000004, which sixteen digits shorten to 0.3, the double just below it.
  EXPECT_EQ("0.3", GetTexts(precise)[0]);
  QKTTrafoMatrix back;
  ASSERT_EQ(S_OK, SetTexts(back, GetTexts(precise)));
  EXPECT_TRUE(back != precise);
  EXPECT_EQ(0.3, Values(back)[0]);
}

TEST_F(TrafoMatrixTest, HostTransformationsTravelThroughTheTexts) {
  // A composed host placement (rotation about z after a translation) goes to texts and back.
  const double rot[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};
  const double move[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30};
  // The right-hand factor applies first: the offset (10, 20, 30) is then rotated to (-20, 10, 30),
  // the fourth row expected below.
  const CATMathTransformation placed = CATMathTransformation(rot) * CATMathTransformation(move);
  double coef[12];
  placed.GetCoef(coef);
  QKTTrafoMatrix m;
  ASSERT_EQ(S_OK, m.SetCatiaMatrixValues(coef));
  EXPECT_EQ(Texts({"0", "-1", "0", "0", "1", "0", "0", "0", "0", "0", "1", "0", "-20", "10", "30", "1"}), GetTexts(m));
  QKTTrafoMatrix back;
  ASSERT_EQ(S_OK, SetTexts(back, GetTexts(m)));
  double out[12];
  ASSERT_EQ(S_OK, back.GetCatiaMatrixValues(out));
  EXPECT_EQ(placed, CATMathTransformation(out));
}

TEST_F(TrafoMatrixTest, NullArgumentsAreRefused) {
  QKTTrafoMatrix m = FromValues({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_THAT(m.SetCatiaMatrixValues(nullptr), IsPreconditionFailure("ipMatrixValues != NULL"));
  EXPECT_THAT(m.GetCatiaMatrixValues(nullptr), IsPreconditionFailure("opMatrixValues != NULL"));
  CATUnicodeString u[16];
  u[0] = "untouched";
  // Only the pointer for text 11 is null. The first text staying untouched shows that the pointers
  // are checked before anything is written.
  EXPECT_THAT(m.GetPdmMatrixValues(&u[0], &u[1], &u[2], &u[3], &u[4], &u[5], &u[6], &u[7], &u[8], &u[9], &u[10],
                                   nullptr, &u[12], &u[13], &u[14], &u[15]),
              IsPreconditionFailure("pusMatrix34Value != NULL"));
  EXPECT_EQ("untouched", u[0].StdString());
  // The refused null set must not have disturbed the stored numbers.
  EXPECT_EQ(std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), Values(m));
}

class TrafoMatrixTraceTest : public qkt_diag_test::DiagFixture {};

TEST_F(TrafoMatrixTraceTest, PrintShowsTextsAndValuesRowByRow) {
  const QKTTrafoMatrix m = FromValues({1, 0, 0, 0, 1, 0, 0, 0, 1, 2.5, 0, -1});
  QKTDebugUtil::ResetForTest();
  StartLevel("ON");
  EXPECT_EQ(S_OK, m.Print());
  const std::string text = Output();
  EXPECT_NE(std::string::npos, text.find("Matrix String Values:")) << text;
  EXPECT_NE(std::string::npos, text.find("[1] [0] [0] [0]")) << text;
  EXPECT_NE(std::string::npos, text.find("[2.5] [0] [-1] [1]")) << text;
  EXPECT_NE(std::string::npos, text.find("Matrix Float Values:")) << text;
  // The line break matters: the text row continues with a fourth column after [-1], so only the
  // three-column number row can match.
  EXPECT_NE(std::string::npos, text.find("[2.5] [0] [-1]\n")) << text;
  // Without this, the first Print's output would still be found by the check for silence below.
  Clear();
  QKTDebugUtil::ResetForTest();
  StartLevel(nullptr);
  // Print reports success even when tracing is not started at a level and nothing is written.
  EXPECT_EQ(S_OK, m.Print());
  EXPECT_EQ(std::string::npos, Output().find("Matrix")) << Output();
}

}  // namespace trafo_matrix_tests
}  // namespace
