// Dates and languages of the stateful PDM service: a session writes and reads the dates of the
// date attributes in the form of its login's language, and the PDM stores one form (YYYY-MM-DD)
// whatever the language that sent them.
#include <cctype>

#include "PdmStatefulImpl.h"

namespace pdmserver {

using namespace stateful;

// The one form dates are kept in. ReadDates turns a session's values into it before they are
// stored, and ShownValue turns them back on the way out; PdmWriteDate relies on its fixed places
// for year, month and day.
const char* const kPdmStoredDateForm = "YYYY-MM-DD";

namespace {

// The places of the year, month and day in a date form; false when it has not each once, or
// has a letter or digit besides them.
bool DateFields(const std::string& iForm, size_t& oYear, size_t& oMonth, size_t& oDay) {
  oYear = iForm.find("YYYY");
  oMonth = iForm.find("MM");
  oDay = iForm.find("DD");
  if (oYear == std::string::npos || oMonth == std::string::npos || oDay == std::string::npos) return false;
  // Searching again from one place further also finds overlapping repeats, so "YYYYY" or "MMM" is
  // refused as well as a field named twice.
  if (iForm.find("YYYY", oYear + 1) != std::string::npos || iForm.find("MM", oMonth + 1) != std::string::npos ||
      iForm.find("DD", oDay + 1) != std::string::npos)
    return false;
  for (size_t i = 0; i < iForm.size(); ++i) {
    const bool field = (i >= oYear && i < oYear + 4) || (i >= oMonth && i < oMonth + 2) || (i >= oDay && i < oDay + 2);
    if (!field && std::isalnum(static_cast<unsigned char>(iForm[i]))) return false;
  }
  return true;
}

// Reads iCount digits from iAt. The caller must make sure that the text reaches that far; on false
// oValue holds only the digits read so far.
bool Digits(const std::string& iText, size_t iAt, size_t iCount, int& oValue) {
  oValue = 0;
  for (size_t i = iAt; i < iAt + iCount; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(iText[i]))) return false;
    oValue = oValue * 10 + (iText[i] - '0');
  }
  return true;
}

// iMonth must be 1 to 12, since it indexes the table. February has 29 days in 2000 and 2024, but
// 28 in 1900.
int DaysOfMonth(int iYear, int iMonth) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0;
  return iMonth == 2 && leap ? 29 : kDays[iMonth - 1];
}

}  // namespace

bool PdmDateFormOk(const std::string& iForm) {
  size_t year, month, day;
  return DateFields(iForm, year, month, day);
}

// The text must match the form place by place, which is why equal lengths are required first: the
// places found in the form then index the text safely. With "DD.MM.YYYY", "24.12.2023" has its day
// at 0, month at 3 and year at 6 and gives "2023-12-24". oStored is left alone on failure.
bool PdmReadDate(const std::string& iText, const std::string& iForm, std::string& oStored) {
  size_t yearAt, monthAt, dayAt;
  if (!DateFields(iForm, yearAt, monthAt, dayAt) || iText.size() != iForm.size()) return false;
  for (size_t i = 0; i < iForm.size(); ++i) {
    const bool field =
        (i >= yearAt && i < yearAt + 4) || (i >= monthAt && i < monthAt + 2) || (i >= dayAt && i < dayAt + 2);
    if (!field && iText[i] != iForm[i]) return false;
  }
  int year, month, day;
  if (!Digits(iText, yearAt, 4, year) || !Digits(iText, monthAt, 2, month) || !Digits(iText, dayAt, 2, day)) return false;
  // The month is checked before DaysOfMonth is called with it.
  if (month < 1 || month > 12 || day < 1 || day > DaysOfMonth(year, month)) return false;
  oStored = iText.substr(yearAt, 4) + "-" + iText.substr(monthAt, 2) + "-" + iText.substr(dayAt, 2);
  return true;
}

// A value that is no valid stored date, an empty one included, comes back unchanged, as it does
// when iForm is unusable.
std::string PdmWriteDate(const std::string& iStored, const std::string& iForm) {
  std::string stored;
  size_t yearAt, monthAt, dayAt;
  if (!PdmReadDate(iStored, kPdmStoredDateForm, stored) || !DateFields(iForm, yearAt, monthAt, dayAt)) return iStored;
  std::string text = iForm;
  // Each field is replaced by as many characters as it had, so the places found in the form stay
  // right for the next replacement.
  text.replace(yearAt, 4, iStored.substr(0, 4));
  text.replace(monthAt, 2, iStored.substr(5, 2));
  text.replace(dayAt, 2, iStored.substr(8, 2));
  return text;
}

std::vector<std::string> PdmStatefulService::Impl::Languages() const {
  std::vector<std::string> names;
  for (const auto& [name, form] : data.rules.languages) names.push_back(name);
  // A PDM whose rules name no language has the one of its session information.
  const std::string own = SessionValue("QktLanguage");
  if (names.empty() && !own.empty()) names.push_back(own);
  return names;
}

std::string PdmStatefulService::Impl::DateFormOf(const std::string& iLanguage) const {
  for (const auto& [name, form] : data.rules.languages)
    if (name == iLanguage) return form;
  // A language the rules do not name reads and writes the stored form.
  return kPdmStoredDateForm;
}

// Converts in place and stops at the first bad date, with earlier values already converted; the
// callers refuse the request then and drop their list.
bool PdmStatefulService::Impl::ReadDates(PdmPairs& ioValues, const std::string& iForm, std::string& oWhy) const {
  for (auto& [name, value] : ioValues) {
    // An empty value passes, so a date can be left blank or cleared.
    if (value.empty() || !data.rules.dateAttributes.count(name)) continue;
    std::string stored;
    if (!PdmReadDate(value, iForm, stored)) {
      oWhy = "The date \"" + value + "\" of \"" + name + "\" is no date written " + iForm + ".";
      return false;
    }
    value = stored;
  }
  return true;
}

std::string PdmStatefulService::Impl::ShownValue(const std::string& iName, const std::string& iValue,
                                                 const std::string& iForm) const {
  if (iForm == kPdmStoredDateForm || !data.rules.dateAttributes.count(iName)) return iValue;
  return PdmWriteDate(iValue, iForm);
}

void PdmStatefulService::Impl::AttributeOut(PdmXmlOut& out, const std::string& iName, const std::string& iValue,
                                            const std::string& iForm) const {
  // Values that are no dates go out directly, without the string copy ShownValue would return.
  if (data.rules.dateAttributes.empty() || !data.rules.dateAttributes.count(iName)) out.A(iName, iValue);
  else out.A(iName, ShownValue(iName, iValue, iForm));
}

}  // namespace pdmserver
