// Trace scope of every operation, the process-wide debug level and the print gate.
//
// Every operation opens a scope named after itself as its first statement:
//   QKTDebugUtil debug("QKTClass::Method", 0);
// The first scope of the process reads "QKT_DEBUG" and fixes the level:
//   "ON"/"ON1" -> 1, "ON2" -> 2, "ON3" -> 3 (gate open), "ONT" -> T (-1, call profiling,
//   gate closed), anything else -> 0 (gate closed).
// Trace and failure lines of the whole system are printed only while GetDebugStatus() is 1.
// With the gate closed a scope costs two tests of statics and allocates nothing.
#ifndef QKTDebugUtil_h
#define QKTDebugUtil_h

#include <iosfwd>

class CATUnicodeString;

class QKTDebugUtil {
 public:
  // iName must outlive the scope (callers pass string literals); iAlways traces the scope at
  // levels 1 and 2 even when it is short.
  QKTDebugUtil(const char* iName, unsigned char iAlways);
  QKTDebugUtil(const QKTDebugUtil& iOther) = default;
  QKTDebugUtil& operator=(const QKTDebugUtil& iOther) = default;
  virtual ~QKTDebugUtil();

  // The print gate: 1 while trace lines are printed (levels 1, 2, 3 and super-debug mode).
  static unsigned char GetDebugStatus() { return s_bGlobalDebugStatus; }
  // The level: 0 (not read yet or off), 1, 2, 3, or -1 for T (call profiling).
  static int GetDebugTraceLevel() { return s_GlobalTraceLevel; }
  // Switches super-debug mode on (1) or off (0); the text is not used.
  static void SetSuperDebugMode(const CATUnicodeString& iText, const unsigned char& iSwitch);
  static unsigned char GetSuperDebugMode() { return s_bSuperDebugMode; }
  // Prints the text as one line when the gate is open.
  static void OutputString(const CATUnicodeString& iText);
  // Prints the text without a line end when the gate is open: a line printed in pieces, ended
  // by the next OutputString (an empty one ends it alone).
  static void OutputText(const CATUnicodeString& iText);

  // At level T, adds iUnits to the call profile's row of iName as if it were that many calls:
  // the work done inside one call (the entries a walk visits) shows in the table beside the
  // calls, so a walk repeated per entry shows as growing faster than what it walks. Costs one
  // test of a static at the other levels.
  static void CountWork(const char* iName, unsigned int iUnits) {
    if (s_GlobalTraceLevel == kLevelT && iUnits > 0) AddWorkToProfile(iName, iUnits);
  }
  // Whether the call profile counts work (level T): a container that counts its walks only
  // then asks to be told of them.
  static bool CountsWork() { return s_GlobalTraceLevel == kLevelT; }

  // ---- Process state and test support ----
  // Back to the state before the first scope of the process: the level is read again by the
  // next scope; super-debug mode, the level-3 depth and the call profiler are dropped. The last
  // step of QKTGlobVarsUtil::ResetProcessState; a test calls it alone to make the next scope
  // read a changed "QKT_DEBUG". Never called with a scope open.
  static void ResetForTest();
  // Where trace lines go (null: standard output). Returns the previous stream.
  static std::ostream* SetOutputStream(std::ostream* iStream);
  // Millisecond clocks (null: the real ones): the processor clock timing scopes at levels
  // 1 to 3, and the performance counter of the call profiler at level T.
  typedef long long (*MillisecondClock)();
  static void SetClocksForTest(MillisecondClock iProcessorClock, MillisecondClock iPerformanceCounter);

 private:
  friend class QKTCallProfiler;
  // One line to the trace stream, whatever the gate. Lines written inside traced scopes are
  // flushed when the outermost of them ends (or when the stream's buffer is full); a line
  // written outside any is flushed at once, unless the writer holds it for a FlushOutput of
  // its own after a block of lines (iHold).
  static void WriteLine(const char* iText, bool iHold = false);
  static void FlushOutput();
  static constexpr int kLevelT = -1;
  static void AddWorkToProfile(const char* iName, unsigned int iUnits);
  static long long ProcessorClockMs();
  static long long PerformanceCounterMs();
  void Open();
  void Close();
  static void ReadDebugLevel();

  const char* m_pName;
  unsigned char m_bAlways;
  int m_StartTicks;
  // Level the scope was opened at (0: nothing to do when it closes), so that opening and
  // closing stay balanced if super-debug mode changes the level in between.
  signed char m_OpenLevel;

  static unsigned char s_bInitialized;
  static unsigned char s_bGlobalDebugStatus;
  static int s_GlobalTraceLevel;
  static unsigned char s_bSuperDebugMode;
  static unsigned char s_bOrigDebugStatus;
  static int s_OrigTraceLevel;
  static int s_GlobalIndentLevel;
  static int s_OpenTracedScopes;  // scopes of levels 1 to 3 that will write when they end
  static CATUnicodeString s_usGlobalIndentLevel;
};

inline QKTDebugUtil::QKTDebugUtil(const char* iName, unsigned char iAlways)
    : m_pName(iName), m_bAlways(iAlways), m_StartTicks(0), m_OpenLevel(0) {
  if (!s_bInitialized) ReadDebugLevel();
  if (s_GlobalTraceLevel != 0) Open();
}

inline QKTDebugUtil::~QKTDebugUtil() {
  if (m_OpenLevel != 0) Close();
}

#endif
