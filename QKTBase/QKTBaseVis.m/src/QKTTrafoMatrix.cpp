/*
 * Holds one transformation in two forms side by side: the sixteen texts of a 4x4 matrix and twelve
 * numbers, which leave out the fourth column. One setter takes the texts and parses the numbers
 * from them; the other takes the numbers and formats the texts, filling in the fourth column
 * itself. The getters hand out either form without converting, so they rely on a setter having run
 * before. Comparison looks at the numbers alone.
 */
#include "QKTTrafoMatrix.h"

#include <cmath>
#include <string>

#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

namespace {
// The host's number texts never depend on the process locale: always a decimal point.
CATUnicodeString FormatValue(double iValue) {
  // Up to 16 significant digits are written and trailing zeros dropped, so 1.0 becomes "1" and 0.1
  // becomes "0.1". Very large or small values get an exponent, which the "%le" used for parsing
  // reads as well.
  CATUnicodeString usText;
  usText.BuildFromNum(iValue, "%.16g");
  return usText.Strip(CATUnicodeString::CATStripModeBoth);
}
}  // namespace

QKTTrafoMatrix::QKTTrafoMatrix() {
  // A new object is all zeros, not the identity, and its sixteen texts are still empty. The two
  // forms match only once a setter has succeeded.
  for (double& d : m_MatrixValues) d = 0;
}

QKTTrafoMatrix::QKTTrafoMatrix(const QKTTrafoMatrix& iOther) = default;

QKTTrafoMatrix& QKTTrafoMatrix::operator=(const QKTTrafoMatrix& iOther) = default;

QKTTrafoMatrix::~QKTTrafoMatrix() = default;

// Keeps the texts exactly as given, so GetPdmMatrixValues returns the caller's own spelling, for
// example "1.0" and not "1". The numbers are then parsed from the stored copies.
HRESULT QKTTrafoMatrix::SetPdmMatrixValues(
    const CATUnicodeString& iusMatrix11Value, const CATUnicodeString& iusMatrix12Value,
    const CATUnicodeString& iusMatrix13Value, const CATUnicodeString& iusMatrix14Value,
    const CATUnicodeString& iusMatrix21Value, const CATUnicodeString& iusMatrix22Value,
    const CATUnicodeString& iusMatrix23Value, const CATUnicodeString& iusMatrix24Value,
    const CATUnicodeString& iusMatrix31Value, const CATUnicodeString& iusMatrix32Value,
    const CATUnicodeString& iusMatrix33Value, const CATUnicodeString& iusMatrix34Value,
    const CATUnicodeString& iusMatrix41Value, const CATUnicodeString& iusMatrix42Value,
    const CATUnicodeString& iusMatrix43Value, const CATUnicodeString& iusMatrix44Value) {
  QKTDebugUtil debug("QKTTrafoMatrix::SetPdmMatrixValues", 0);
  // The texts are stored before the first conversion. If one of the conversions fails, the new
  // texts are already in place and so are the numbers parsed before it, so the object should not
  // be used after a failure.
  m_usMatrix11Value = iusMatrix11Value;
  m_usMatrix12Value = iusMatrix12Value;
  m_usMatrix13Value = iusMatrix13Value;
  m_usMatrix14Value = iusMatrix14Value;
  m_usMatrix21Value = iusMatrix21Value;
  m_usMatrix22Value = iusMatrix22Value;
  m_usMatrix23Value = iusMatrix23Value;
  m_usMatrix24Value = iusMatrix24Value;
  m_usMatrix31Value = iusMatrix31Value;
  m_usMatrix32Value = iusMatrix32Value;
  m_usMatrix33Value = iusMatrix33Value;
  m_usMatrix34Value = iusMatrix34Value;
  m_usMatrix41Value = iusMatrix41Value;
  m_usMatrix42Value = iusMatrix42Value;
  m_usMatrix43Value = iusMatrix43Value;
  m_usMatrix44Value = iusMatrix44Value;

  // Each conversion is its own precondition, so that a failure names the element and its index.
  QKT_ASSERT(m_usMatrix11Value.ConvertToNum(&m_MatrixValues[0], "%le") == 1);
  QKT_ASSERT(m_usMatrix12Value.ConvertToNum(&m_MatrixValues[1], "%le") == 1);
  QKT_ASSERT(m_usMatrix13Value.ConvertToNum(&m_MatrixValues[2], "%le") == 1);
  // The second row starts at index 3 because the fourth column has no number: element 14 is kept
  // as text but neither parsed nor checked, and the same holds for 24, 34 and 44. In general, row
  // r and column c go to index (r - 1) * 3 + c - 1, so element 42 lands at 3 * 3 + 1 = 10.
  QKT_ASSERT(m_usMatrix21Value.ConvertToNum(&m_MatrixValues[3], "%le") == 1);
  QKT_ASSERT(m_usMatrix22Value.ConvertToNum(&m_MatrixValues[4], "%le") == 1);
  QKT_ASSERT(m_usMatrix23Value.ConvertToNum(&m_MatrixValues[5], "%le") == 1);
  QKT_ASSERT(m_usMatrix31Value.ConvertToNum(&m_MatrixValues[6], "%le") == 1);
  QKT_ASSERT(m_usMatrix32Value.ConvertToNum(&m_MatrixValues[7], "%le") == 1);
  QKT_ASSERT(m_usMatrix33Value.ConvertToNum(&m_MatrixValues[8], "%le") == 1);
  QKT_ASSERT(m_usMatrix41Value.ConvertToNum(&m_MatrixValues[9], "%le") == 1);
  QKT_ASSERT(m_usMatrix42Value.ConvertToNum(&m_MatrixValues[10], "%le") == 1);
  QKT_ASSERT(m_usMatrix43Value.ConvertToNum(&m_MatrixValues[11], "%le") == 1);
  QKT_RETURN_OK;
}

// The reverse of SetPdmMatrixValues: the numbers are given and the texts derived. The array must
// hold at least twelve values, which cannot be checked here.
HRESULT QKTTrafoMatrix::SetCatiaMatrixValues(const double* ipMatrixValues) {
  QKTDebugUtil debug("QKTTrafoMatrix::SetCatiaMatrixValues", 0);
  QKT_ASSERT(ipMatrixValues != NULL);
  for (int i = 0; i < 12; ++i) m_MatrixValues[i] = ipMatrixValues[i];

  CATListValCATUnicodeString MatrixValueList;
  // "next" runs through the twelve numbers while the list receives sixteen texts. The second row
  // takes the numbers 3, 4 and 5 and then a fixed "0"; the last row takes 9, 10 and 11 and then a
  // fixed "1".
  int next = 0;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 3; ++col) MatrixValueList.Append(FormatValue(m_MatrixValues[next++]));
    MatrixValueList.Append(FormatValue(row == 3 ? 1.0 : 0.0));
  }
  QKT_ASSERT(MatrixValueList.Size() == 16);
  // The pointers stand row by row, in the same order as the list was filled; changing one order
  // without the other would put values into the wrong elements.
  CATUnicodeString* members[16] = {&m_usMatrix11Value, &m_usMatrix12Value, &m_usMatrix13Value, &m_usMatrix14Value,
                                   &m_usMatrix21Value, &m_usMatrix22Value, &m_usMatrix23Value, &m_usMatrix24Value,
                                   &m_usMatrix31Value, &m_usMatrix32Value, &m_usMatrix33Value, &m_usMatrix34Value,
                                   &m_usMatrix41Value, &m_usMatrix42Value, &m_usMatrix43Value, &m_usMatrix44Value};
  // The array counts from 0 and the list from 1. So members[4], element 21, gets entry 5, which is
  // the text of number 3.
  for (int i = 0; i < 16; ++i) *members[i] = MatrixValueList[i + 1];
  QKT_RETURN_OK;
}

HRESULT QKTTrafoMatrix::GetPdmMatrixValues(
    CATUnicodeString* pusMatrix11Value, CATUnicodeString* pusMatrix12Value, CATUnicodeString* pusMatrix13Value,
    CATUnicodeString* pusMatrix14Value, CATUnicodeString* pusMatrix21Value, CATUnicodeString* pusMatrix22Value,
    CATUnicodeString* pusMatrix23Value, CATUnicodeString* pusMatrix24Value, CATUnicodeString* pusMatrix31Value,
    CATUnicodeString* pusMatrix32Value, CATUnicodeString* pusMatrix33Value, CATUnicodeString* pusMatrix34Value,
    CATUnicodeString* pusMatrix41Value, CATUnicodeString* pusMatrix42Value, CATUnicodeString* pusMatrix43Value,
    CATUnicodeString* pusMatrix44Value) const {
  QKTDebugUtil debug("QKTTrafoMatrix::GetPdmMatrixValues", 0);
  // All sixteen targets are checked before the first is written, so a missing one leaves the
  // caller's strings untouched.
  QKT_ASSERT(pusMatrix11Value != NULL);
  QKT_ASSERT(pusMatrix12Value != NULL);
  QKT_ASSERT(pusMatrix13Value != NULL);
  QKT_ASSERT(pusMatrix14Value != NULL);
  QKT_ASSERT(pusMatrix21Value != NULL);
  QKT_ASSERT(pusMatrix22Value != NULL);
  QKT_ASSERT(pusMatrix23Value != NULL);
  QKT_ASSERT(pusMatrix24Value != NULL);
  QKT_ASSERT(pusMatrix31Value != NULL);
  QKT_ASSERT(pusMatrix32Value != NULL);
  QKT_ASSERT(pusMatrix33Value != NULL);
  QKT_ASSERT(pusMatrix34Value != NULL);
  QKT_ASSERT(pusMatrix41Value != NULL);
  QKT_ASSERT(pusMatrix42Value != NULL);
  QKT_ASSERT(pusMatrix43Value != NULL);
  QKT_ASSERT(pusMatrix44Value != NULL);
  *pusMatrix11Value = m_usMatrix11Value;
  *pusMatrix12Value = m_usMatrix12Value;
  *pusMatrix13Value = m_usMatrix13Value;
  *pusMatrix14Value = m_usMatrix14Value;
  *pusMatrix21Value = m_usMatrix21Value;
  *pusMatrix22Value = m_usMatrix22Value;
  *pusMatrix23Value = m_usMatrix23Value;
  *pusMatrix24Value = m_usMatrix24Value;
  *pusMatrix31Value = m_usMatrix31Value;
  *pusMatrix32Value = m_usMatrix32Value;
  *pusMatrix33Value = m_usMatrix33Value;
  *pusMatrix34Value = m_usMatrix34Value;
  *pusMatrix41Value = m_usMatrix41Value;
  *pusMatrix42Value = m_usMatrix42Value;
  *pusMatrix43Value = m_usMatrix43Value;
  *pusMatrix44Value = m_usMatrix44Value;
  QKT_RETURN_OK;
}

// The caller provides room for twelve values. Before a setter has run they are all zero.
HRESULT QKTTrafoMatrix::GetCatiaMatrixValues(double* opMatrixValues) const {
  QKTDebugUtil debug("QKTTrafoMatrix::GetCatiaMatrixValues", 0);
  QKT_ASSERT(opMatrixValues != NULL);
  for (int i = 0; i < 12; ++i) opMatrixValues[i] = m_MatrixValues[i];
  QKT_RETURN_OK;
}

// The comparison is exact, with no tolerance, and ignores the texts: matrices read from "1" and
// "1.0" are equal, while a difference in the last bit makes them unequal. A NaN equals nothing, so
// a matrix that contains one is not even equal to itself.
int QKTTrafoMatrix::operator==(const QKTTrafoMatrix& iOther) const {
  for (int i = 0; i < 12; ++i)
    if (!(m_MatrixValues[i] == iOther.m_MatrixValues[i])) return 0;
  return 1;
}

int QKTTrafoMatrix::operator!=(const QKTTrafoMatrix& iOther) const { return *this == iOther ? 0 : 1; }

HRESULT QKTTrafoMatrix::Print() const {
  QKTDebugUtil debug("QKTTrafoMatrix::Print", 0);
  // Leaves before any text is built, so the call costs little when debugging is off.
  if (!QKTDebugUtil::GetDebugStatus()) QKT_RETURN_OK;
  const CATUnicodeString* rows[4][4] = {
      {&m_usMatrix11Value, &m_usMatrix12Value, &m_usMatrix13Value, &m_usMatrix14Value},
      {&m_usMatrix21Value, &m_usMatrix22Value, &m_usMatrix23Value, &m_usMatrix24Value},
      {&m_usMatrix31Value, &m_usMatrix32Value, &m_usMatrix33Value, &m_usMatrix34Value},
      {&m_usMatrix41Value, &m_usMatrix42Value, &m_usMatrix43Value, &m_usMatrix44Value}};
  QKTDebugUtil::OutputString("Matrix String Values:");
  for (const auto& row : rows)
    QKTDebugUtil::OutputString("[" + *row[0] + "] [" + *row[1] + "] [" + *row[2] + "] [" + *row[3] + "]");
  QKTDebugUtil::OutputString("Matrix Float Values:");
  for (int row = 0; row < 4; ++row) {
    CATUnicodeString usLine;
    // The numbers print in three columns and the texts above in four, as the fourth column exists
    // as text alone. Row 2 and column 1, counted from 0, read index 7, which is element 32.
    for (int col = 0; col < 3; ++col) {
      if (col) usLine.Append(" ");
      usLine.Append("[" + FormatValue(m_MatrixValues[row * 3 + col]) + "]");
    }
    QKTDebugUtil::OutputString(usLine);
  }
  QKTDebugUtil::OutputString("");
  QKT_RETURN_OK;
}
