/*
 * Puts its own setlocale in front of the C library's and switches the numeric locale for the
 * lifetime of a guard object. Both parts share g_Changes: the interposed function raises it, and
 * the guard reports the difference from the value it saw at its start.
 */
#include "TSTLocale.h"

#include <dlfcn.h>
#include <locale.h>

namespace {

int g_Changes = 0;

using SetLocaleFunction = char* (*)(int, const char*);

SetLocaleFunction RealSetLocale() {
  // RTLD_NEXT skips this program's own definition; calling setlocale by name here would recurse.
  static const SetLocaleFunction s_pReal = reinterpret_cast<SetLocaleFunction>(dlsym(RTLD_NEXT, "setlocale"));
  return s_pReal;
}

}  // namespace

// Every setlocale of the test program comes here first: a call that names a locale is counted,
// then the C library does the work.
extern "C" char* setlocale(int iCategory, const char* iLocale) noexcept {
  if (iLocale) ++g_Changes;
  const SetLocaleFunction pReal = RealSetLocale();
  return pReal ? pReal(iCategory, iLocale) : nullptr;
}

TSTCommaLocale::TSTCommaLocale() {
  const char* pBefore = setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the returned text.
  m_ProcessBefore = pBefore ? pBefore : "C";
  if (!setlocale(LC_NUMERIC, Name())) return;
  m_Thread = newlocale(LC_NUMERIC_MASK, Name(), static_cast<locale_t>(0));
  if (m_Thread == static_cast<locale_t>(0)) {
    // The destructor does nothing while m_bOk is false, so the process locale must be put back
    // here.
    setlocale(LC_NUMERIC, m_ProcessBefore.c_str());
    return;
  }
  m_ThreadBefore = uselocale(m_Thread);
  // Taken after the guard's own switch, so that one is not counted.
  m_ChangesAtStart = g_Changes;
  m_bOk = true;
}

TSTCommaLocale::~TSTCommaLocale() {
  if (!m_bOk) return;
  // The thread must leave m_Thread before it is freed.
  uselocale(m_ThreadBefore);
  freelocale(m_Thread);
  setlocale(LC_NUMERIC, m_ProcessBefore.c_str());
}

int TSTCommaLocale::ProcessLocaleChanges() const { return g_Changes - m_ChangesAtStart; }

std::string TSTCommaLocale::ProcessNumericLocale() {
  const char* pName = setlocale(LC_NUMERIC, nullptr);
  return pName ? pName : "";
}

std::string TSTCommaLocale::ThreadDecimalPoint() { return localeconv()->decimal_point; }
