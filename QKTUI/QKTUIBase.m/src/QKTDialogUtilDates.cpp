// Dates of a form: the display form of a schema date format, the split of a typed date into
// its parts and the calendar check.
#include <vector>

#include "CATError.h"
#include "QKTDebugUtil.h"
#include "QKTDialogUtil.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaDateFormat.h"
#include "QKTSchemaDateValue.h"

namespace {

// A length or a date part: a number only when every character is a decimal digit, so "1a"
// is no 1 and a blank or a sign never passes.
bool ReadDigits(const CATUnicodeString& iusText, int* opNumber) {
  const std::string& s = iusText.StdString();
  // Nine digits are the limit because 999999999 still fits a 32-bit int, so the sum below cannot
  // overflow.
  if (s.empty() || s.size() > 9) return false;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *opNumber = n;
  // The target is written on success alone; after a refusal it keeps what the caller put there.
  return true;
}

// A length that is missing or no plain number counts as 0.
int LengthOf(QKTSchemaDateValue* pValue) {
  int iLength = 0;
  if (!ReadDigits(pValue->GetLength(), &iLength)) iLength = 0;
  return iLength;
}

// Shows a message of the dates at once, in place, naming the field and the date as typed.
void ShowDateMessage(CATError* pMessage, const CATUnicodeString& iusField, const CATUnicodeString& iusDate) {
  if (pMessage == NULL) return;
  // The parameters go in before the box is shown, because the text is put together from them.
  pMessage->SetNLSParameters(std::vector<CATUnicodeString>{iusField, iusDate});
  // The box is the whole report; its answer changes nothing.
  (void)QKTPromptUtil::PromptQktMessage(pMessage);
  // The message is released here, so a caller must not use the pointer it passed in afterwards.
  pMessage->Release();
}

// The month must be 1 to 12, since it indexes the table. ValidateDate makes sure of that before it
// calls.
int DaysInMonth(int iYear, int iMonth) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (iMonth == 2) {
    // By this rule 2024 and 2000 have a 29 February, while 1900 has none.
    const bool bLeap = (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0;
    return bLeap ? 29 : 28;
  }
  return kDays[iMonth - 1];
}

}  // namespace

// With year 4, month 2, day 2 and the separator "-", the display form is "YYYY-MM-DD" and the
// total length is 8 + 2 = 10.
HRESULT QKTDialogUtil::GetDateFormatLengthAndDisplay(const int* piValuesCount, QKTSchemaDateFormat* pSchemaDateFormat,
                                                     int& oiTotalLength, CATUnicodeString& ousDisplay) {
  QKTDebugUtil debug("QKTDialogUtil::GetDateFormatLengthAndDisplay", 0);
  QKT_ASSERT(pSchemaDateFormat);
  QKT_ASSERT(piValuesCount);
  const CATUnicodeString& usSeparator = pSchemaDateFormat->GetSeparator();
  CATUnicodeString usDisplay;
  int iSum = 0;
  for (int i = 1; i <= *piValuesCount; i++) {
    QKTSchemaDateValue* pSchemaDateValue = NULL;
    QKT_CHECK_HR(pSchemaDateFormat->GetValuePtr(i, &pSchemaDateValue), "pSchemaDateFormat->GetValuePtr");
    QKT_ASSERT(pSchemaDateValue != NULL);
    const int iLength = LengthOf(pSchemaDateValue);
    iSum += iLength;
    const CATUnicodeString& usName = pSchemaDateValue->GetName();
    const char* pLetter = usName == "year" ? "Y" : usName == "month" ? "M" : usName == "day" ? "D" : NULL;
    // A value of another name adds its length to the sum but shows no letters and no separator.
    if (pLetter == NULL) continue;
    for (int k = 0; k < iLength; k++) usDisplay += pLetter;
    if (i < *piValuesCount) usDisplay += usSeparator;
  }
  // Two separators are counted whatever the number of values, which fits a format of three.
  // GetDateEditorAttrValue turns other counts away before it calls.
  oiTotalLength = iSum + 2 * usSeparator.GetLengthInChar();
  ousDisplay = usDisplay;
  return S_OK;
}

// Splits the text at the separator, matches the parts with the format's values by position and
// passes the numbers to ValidateDate. A failure result means that the text does not fit the
// format; a date that fits but is not in the calendar returns S_OK with *pbValid set to 0.
HRESULT QKTDialogUtil::CheckDate(const int* piValuesCount, QKTSchemaDateFormat* pSchemaDateFormat,
                                 const CATUnicodeString& iusDate, const int* piTotalLength,
                                 const CATUnicodeString& iusSeparator, unsigned char* pbValid,
                                 const CATUnicodeString& iusField) {
  QKTDebugUtil debug("QKTDialogUtil::CheckDate", 0);
  QKT_ASSERT(pSchemaDateFormat);
  QKT_ASSERT(piValuesCount && piTotalLength && pbValid);
  // The parts in text order; a text of more than three parts does not fit.
  CATUnicodeString Parts[3];
  int iParts = 0;
  const int iSepLength = iusSeparator.GetLengthInChar();
  int iStart = 0;
  while (true) {
    // An empty separator would be no place to split at, so the whole text is then one part.
    const int iFound = iSepLength > 0 ? iusDate.SearchSubString(iusSeparator, iStart) : -1;
    const int iEnd = iFound < 0 ? iusDate.GetLengthInChar() : iFound;
    // Three parts are already stored when a fourth turns up: "1-2-3-4" is refused here, before
    // anything is written past the array.
    if (iParts == 3) QKT_RETURN_FAIL;
    Parts[iParts++] = iusDate.SubString(iStart, iEnd - iStart);
    if (iFound < 0) break;
    iStart = iFound + iSepLength;
  }
  // A part the format does not name stays 0, which ValidateDate refuses.
  int iYear = 0, iMonth = 0, iDay = 0;
  for (int k = 1; k <= *piValuesCount && k <= 3; k++) {
    QKTSchemaDateValue* pSchemaDateValue = NULL;
    QKT_CHECK_HR(pSchemaDateFormat->GetValuePtr(k, &pSchemaDateValue), "pSchemaDateFormat->GetValuePtr");
    QKT_ASSERT(pSchemaDateValue != NULL);
    const CATUnicodeString& usName = pSchemaDateValue->GetName();
    int* pTarget = usName == "year" ? &iYear : usName == "month" ? &iMonth : usName == "day" ? &iDay : NULL;
    if (pTarget == NULL) continue;
    const CATUnicodeString& usPart = Parts[k - 1];
    // The length has to match exactly: with a year of length 4, "24" is refused. A part missing
    // from the text is empty and fails here too if the format gives it a length.
    if (usPart.GetLengthInChar() != LengthOf(pSchemaDateValue)) {
      QKT_TRACE("ERROR - length not correct");
      QKT_RETURN_FAIL;
    }
    if (!ReadDigits(usPart, pTarget)) {
      QKT_TRACE(pTarget == &iYear ? "ERROR - year not number"
                                  : pTarget == &iMonth ? "ERROR - Month not number" : "ERROR - Day not number");
      QKT_RETURN_FAIL;
    }
  }
  return ValidateDate(&iYear, &iMonth, &iDay, pbValid, iusField, iusDate);
}

// Checks the month, then the year, then the day, and shows a message for the first that is wrong.
// *pbValid is cleared on a wrong date but not set on a good one, so the caller must set it to 1
// beforehand.
HRESULT QKTDialogUtil::ValidateDate(const int* piYear, const int* piMonth, const int* piDay, unsigned char* pbValid,
                                    const CATUnicodeString& iusField, const CATUnicodeString& iusDate) {
  QKTDebugUtil debug("QKTDialogUtil::ValidateDate", 0);
  QKT_ASSERT(piYear && piMonth && piDay && pbValid);
  // The month has to be tested first, because DaysInMonth in the last test reads its table with
  // it.
  if (*piMonth < 1 || *piMonth > 12) {
    QKT_TRACE("ERROR - no valid month");
    ShowDateMessage(QKTMessageUtil::MonthNotValid(), iusField, iusDate);
    *pbValid = 0;
  } else if (*piYear < 1) {
    QKT_TRACE("ERROR - no valid year");
    ShowDateMessage(QKTMessageUtil::YearNotValid(), iusField, iusDate);
    *pbValid = 0;
  } else if (*piDay < 1 || *piDay > DaysInMonth(*piYear, *piMonth)) {
    QKT_TRACE("ERROR - no valid day");
    ShowDateMessage(QKTMessageUtil::DayNotValid(), iusField, iusDate);
    *pbValid = 0;
  }
  // A wrong date is no failure of the method; it is told by *pbValid and has already been shown to
  // the user.
  return S_OK;
}

