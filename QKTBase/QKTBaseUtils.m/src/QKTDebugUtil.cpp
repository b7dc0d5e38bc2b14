/*
 * Prints begin and end lines for traced scopes with the time they took, at a level read from the
 * QKT_DEBUG environment variable. The level, the indent depth and the number of open scopes are
 * static and shared by all scopes. Open stores the level in the scope and Close works from that
 * stored level, so a change of level in between does not upset the depth. Super debug mode raises
 * the level to 3 and later restores the saved one, whereas at level T the calls go to the call
 * profiler instead. Output is held while traced scopes are open and flushed when the last one
 * closes.
 */
#include "QKTDebugUtil.h"

#include <chrono>
#include <ctime>
#include <iostream>

#include "CATAfrCommandHeaderServices.h"
#include "CATCommandHeader.h"
#include "CATUnicodeString.h"
#include "QKTCallProfiler.h"
#include "QKTEnvVarUtil.h"

unsigned char QKTDebugUtil::s_bInitialized = 0;
unsigned char QKTDebugUtil::s_bGlobalDebugStatus = 0;
int QKTDebugUtil::s_GlobalTraceLevel = 0;
unsigned char QKTDebugUtil::s_bSuperDebugMode = 0;
unsigned char QKTDebugUtil::s_bOrigDebugStatus = 0;
int QKTDebugUtil::s_OrigTraceLevel = 0;
// Starts at -1 because Open increments it before printing: the outermost level-3 scope shows depth
// 0, the next one inside it 1.
int QKTDebugUtil::s_GlobalIndentLevel = -1;
int QKTDebugUtil::s_OpenTracedScopes = 0;
CATUnicodeString QKTDebugUtil::s_usGlobalIndentLevel;

namespace {

// Null stands for std::cout; the functions that write or flush make that choice on each call.
std::ostream* s_pOutputStream = nullptr;

long long RealProcessorClockMs() {
  return static_cast<long long>(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

long long RealPerformanceCounterMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

QKTDebugUtil::MillisecondClock s_pProcessorClock = &RealProcessorClockMs;
QKTDebugUtil::MillisecondClock s_pPerformanceCounter = &RealPerformanceCounterMs;

// Makes the super-debug "on" header unavailable and the "off" header available (iOn), or the
// reverse. A header that is not there is skipped.
void SwitchSuperDebugHeaders(bool iOn) {
  CATCommandHeader* pOnHeader = nullptr;
  CATCommandHeader* pOffHeader = nullptr;
  CATAfrGetCommandHeader("QKTSuperDebugOnCmdHdr", pOnHeader);
  CATAfrGetCommandHeader("QKTSuperDebugOffCmdHdr", pOffHeader);
  if (iOn) {
    if (pOnHeader) pOnHeader->BecomeUnavailable();
    if (pOffHeader) pOffHeader->BecomeAvailable();
  } else {
    if (pOnHeader) pOnHeader->BecomeAvailable();
    if (pOffHeader) pOffHeader->BecomeUnavailable();
  }
}

}  // namespace

void QKTDebugUtil::ReadDebugLevel() {
  // Marked first: the look-up below opens a scope of its own.
  s_bInitialized = 1;

  CATUnicodeString usValue;
  // Unset, the variable gives a warning, dropped: tracing is simply off.
  (void)QKTEnvVarUtil::GetEnvVarValue("QKT_DEBUG", &usValue);  // unset: empty value
  usValue = usValue.Strip();

  const char* pLine = "debug off";
  // The comparison is exact, so "on" or "ON4" ends in the last branch and leaves tracing off. "ON"
  // means the same as "ON1".
  if (usValue == "ON" || usValue == "ON1") {
    s_GlobalTraceLevel = 1;
    pLine = "debug on (level 1)";
  } else if (usValue == "ON2") {
    s_GlobalTraceLevel = 2;
    pLine = "debug on (level 2)";
  } else if (usValue == "ON3") {
    s_GlobalTraceLevel = 3;
    pLine = "debug on (level 3)";
  } else if (usValue == "ONT") {
    s_GlobalTraceLevel = kLevelT;
    pLine = "debug on (level T)";
  } else {
    s_GlobalTraceLevel = 0;
  }
  s_bGlobalDebugStatus = (s_GlobalTraceLevel > 0) ? 1 : 0;
  // Written directly, since OutputString is silent while the status is 0 and would swallow the
  // "debug off" line.
  WriteLine(pLine);
}

void QKTDebugUtil::Open() {
  const int level = s_GlobalTraceLevel;
  // Tested ahead of the debug status, so profiling does not depend on that status.
  if (level == kLevelT) {
    m_OpenLevel = kLevelT;
    QKTCallProfiler::StartCall(m_pName);
    return;
  }
  if (!s_bGlobalDebugStatus) return;
  // Level 1 without the always flag neither records nor prints anything.
  if (level <= 1 && !m_bAlways) return;

  m_OpenLevel = static_cast<signed char>(level);
  // Raised before the begin line is written, so WriteLine already sees an open scope and leaves
  // the flush to the last Close.
  ++s_OpenTracedScopes;
  m_StartTicks = static_cast<int>(ProcessorClockMs());
  if (level == 3) {
    ++s_GlobalIndentLevel;
    s_usGlobalIndentLevel.BuildFromNum(s_GlobalIndentLevel);
    OutputString(s_usGlobalIndentLevel + "\t|" + CATUnicodeString(s_GlobalIndentLevel, CATUnicodeChar(' ')) +
                 m_pName + " begin");
  } else if (m_bAlways) {
    OutputString(CATUnicodeString(m_pName) + " begin");
  }
}

void QKTDebugUtil::Close() {
  const int level = m_OpenLevel;
  m_OpenLevel = 0;
  if (level == kLevelT) {
    QKTCallProfiler::EndCall(m_pName);
    return;
  }
  // The scope closes by the level it was opened at, so the level-3 depth stays balanced.
  if (s_bGlobalDebugStatus) {
    const float seconds = static_cast<float>(static_cast<int>(ProcessorClockMs()) - m_StartTicks) / 1000.0f;
    // Below level 3, a scope without the always flag is reported only if it was slow: 99 ms prints
    // nothing, 250 ms prints "end: 0.25 sec.". Exactly 100 ms still qualifies, because 0.1f
    // widened to double lies slightly above 0.1.
    if (level == 3 || m_bAlways || static_cast<double>(seconds) >= 0.1) {
      CATUnicodeString usSeconds;
      usSeconds.BuildFromNum(static_cast<double>(seconds), "%g");
      if (level == 3) {
        s_usGlobalIndentLevel.BuildFromNum(s_GlobalIndentLevel);
        OutputString(s_usGlobalIndentLevel + "\t|" + CATUnicodeString(s_GlobalIndentLevel, CATUnicodeChar(' ')) +
                     m_pName + " end: " + usSeconds + " sec.");
      } else {
        OutputString(CATUnicodeString(m_pName) + " end: " + usSeconds + " sec.");
      }
    }
  }
  // Stands outside the status test: Open raised the depth, so it must come down even if tracing
  // was switched off in the meantime.
  if (level == 3) --s_GlobalIndentLevel;
  // The counter can already be 0 if ResetForTest ran while scopes were open; the test keeps it
  // from going negative.
  if (s_OpenTracedScopes > 0 && --s_OpenTracedScopes == 0) FlushOutput();
}

void QKTDebugUtil::SetSuperDebugMode(const CATUnicodeString& iText, const unsigned char& iSwitch) {
  if (!s_bInitialized) ReadDebugLevel();

  if (s_GlobalTraceLevel == kLevelT) {
    // The profiler sums the whole series of commands into one table, printed when the mode
    // is switched off.
    if (iSwitch) {
      QKTCallProfiler::StartCall("SuperDebug");
      SwitchSuperDebugHeaders(true);
    } else {
      SwitchSuperDebugHeaders(false);
      QKTCallProfiler::EndCall("SuperDebug");
    }
    return;
  }

  if (iSwitch) {
    // A repeated switch-on must not save again, or the originals would be replaced by the
    // super-debug values 1 and 3 and switching off would no longer restore them. Starting from
    // level 2, the saved pair is 1 and 2.
    if (s_bSuperDebugMode) return;
    s_bOrigDebugStatus = s_bGlobalDebugStatus;
    s_OrigTraceLevel = s_GlobalTraceLevel;
    s_bSuperDebugMode = 1;
    s_bGlobalDebugStatus = 1;
    s_GlobalTraceLevel = 3;
    SwitchSuperDebugHeaders(true);
  } else {
    if (!s_bSuperDebugMode) return;
    s_bGlobalDebugStatus = s_bOrigDebugStatus;
    s_GlobalTraceLevel = s_OrigTraceLevel;
    s_bSuperDebugMode = 0;
    s_bOrigDebugStatus = 0;
    s_OrigTraceLevel = 0;
    SwitchSuperDebugHeaders(false);
  }
}

void QKTDebugUtil::OutputString(const CATUnicodeString& iText) {
  if (!s_bGlobalDebugStatus) return;
  WriteLine(iText.ConvertToChar());
}

void QKTDebugUtil::OutputText(const CATUnicodeString& iText) {
  if (!s_bGlobalDebugStatus) return;
  std::ostream& os = s_pOutputStream ? *s_pOutputStream : std::cout;
  os << iText.ConvertToChar();
}

void QKTDebugUtil::WriteLine(const char* iText, bool iHold) {
  std::ostream& os = s_pOutputStream ? *s_pOutputStream : std::cout;
  os << iText << '\n';
  // Flushes at once only outside traced scopes, which spares a flush per line inside them. With
  // iHold the line stays buffered in either case.
  if (s_OpenTracedScopes == 0 && !iHold) os.flush();
}

void QKTDebugUtil::FlushOutput() {
  std::ostream& os = s_pOutputStream ? *s_pOutputStream : std::cout;
  os.flush();
}

long long QKTDebugUtil::ProcessorClockMs() { return s_pProcessorClock(); }

long long QKTDebugUtil::PerformanceCounterMs() { return s_pPerformanceCounter(); }

void QKTDebugUtil::AddWorkToProfile(const char* iName, unsigned int iUnits) { QKTCallProfiler::AddWork(iName, iUnits); }

// Leaves the output stream and the clocks as they are; those go back to their defaults by passing
// null to their own setters.
void QKTDebugUtil::ResetForTest() {
  s_bInitialized = 0;
  s_bGlobalDebugStatus = 0;
  s_GlobalTraceLevel = 0;
  s_bSuperDebugMode = 0;
  s_bOrigDebugStatus = 0;
  s_OrigTraceLevel = 0;
  s_GlobalIndentLevel = -1;
  FlushOutput();
  s_OpenTracedScopes = 0;
  s_usGlobalIndentLevel = "";
  QKTCallProfiler::Reset();
}

std::ostream* QKTDebugUtil::SetOutputStream(std::ostream* iStream) {
  FlushOutput();  // what went to the previous stream is not held back
  std::ostream* pPrevious = s_pOutputStream;
  s_pOutputStream = iStream;
  return pPrevious;
}

void QKTDebugUtil::SetClocksForTest(MillisecondClock iProcessorClock, MillisecondClock iPerformanceCounter) {
  s_pProcessorClock = iProcessorClock ? iProcessorClock : &RealProcessorClockMs;
  s_pPerformanceCounter = iPerformanceCounter ? iPerformanceCounter : &RealPerformanceCounterMs;
}
