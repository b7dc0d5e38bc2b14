// The numeric locale with a decimal comma, for the tests of number texts.
//
// TSTCommaLocale sets "de_DE.UTF-8" as the numeric locale of the process (setlocale) and of the
// calling thread (uselocale) while it lives; the former ones come back at its end. Meanwhile it
// counts the calls that change the process's locale (setlocale with a locale name, made by any
// library of the test program), so that a test can tell that code under test left the
// process-wide locale alone even when it set it back afterwards. Ok() is false, and nothing is
// changed, when the locale is not installed.
#ifndef TSTLocale_h
#define TSTLocale_h

#include <clocale>
#include <string>

class TSTCommaLocale {
 public:
  TSTCommaLocale();
  ~TSTCommaLocale();
  TSTCommaLocale(const TSTCommaLocale&) = delete;
  TSTCommaLocale& operator=(const TSTCommaLocale&) = delete;

  bool Ok() const { return m_bOk; }
  static const char* Name() { return "de_DE.UTF-8"; }
  // Calls that changed the process's locale since this object set it.
  int ProcessLocaleChanges() const;
  // The process's numeric locale as setlocale names it now.
  static std::string ProcessNumericLocale();
  // The decimal point of the calling thread's locale now.
  static std::string ThreadDecimalPoint();

 private:
  bool m_bOk = false;
  std::string m_ProcessBefore;
  locale_t m_Thread = static_cast<locale_t>(0);
  locale_t m_ThreadBefore = static_cast<locale_t>(0);
  int m_ChangesAtStart = 0;
};

#endif
