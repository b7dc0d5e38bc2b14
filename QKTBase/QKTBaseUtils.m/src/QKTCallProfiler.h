// Call profiler of debug level T: measures every trace scope's wall-clock time, merges the
// finished calls by operation name and prints a table of them each time no call is left in
// progress. Reached only through QKTDebugUtil.
#ifndef QKTCallProfiler_h
#define QKTCallProfiler_h

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CATString.h"

// One call in progress, or the sum of the finished calls of one name.
class QKTCallProfileEntry {
 public:
  QKTCallProfileEntry(const char* iName, double iStart);

  struct Caller {
    CATString name;
    int count;
    int hash;
  };

  CATString m_Name;
  double m_Start;
  double m_Time;         // 0 for a recursive call; summed over merged calls
  double m_Total;        // whether recursive or not; summed
  double m_NoChildTime;  // outside finished callees; while open: minus their totals
  int m_Calls;
  int m_NameHash;
  std::vector<Caller> m_Callers;  // in the order first recorded
};

class QKTCallProfiler {
 public:
  static void StartCall(const char* iName);
  // Ends the innermost open call of iName; prints the table when no call is left open.
  static void EndCall(const char* iName);
  // Adds iUnits calls of iName without time, called from the innermost open call; printed with
  // the next table.
  static void AddWork(const char* iName, unsigned int iUnits);
  // Drops the profiler with its entries; the next call creates it anew (sort code read again).
  static void Reset();

  // h = h * 65599 + c over the bytes as signed 8-bit values, wrapping in 32 bits.
  static int NameHash(const char* iName);
  // The sort code 0..7 for a value of "QKT_PERFORMANCE_SORT" (null: not set).
  static int SortCodeFor(const char* iValue);

  QKTCallProfiler(const QKTCallProfiler&) = delete;
  QKTCallProfiler& operator=(const QKTCallProfiler&) = delete;
  ~QKTCallProfiler();

 private:
  QKTCallProfiler();
  static QKTCallProfiler& Get();
  void Start(const char* iName);
  void End(const char* iName);
  // Merges a finished call (or work) into the finished entry of its name.
  void Merge(std::unique_ptr<QKTCallProfileEntry> pEntry);
  void PrintTable();

  int m_SortCode;
  int m_OpenCount;
  std::vector<std::unique_ptr<QKTCallProfileEntry>> m_OpenStack;  // innermost last
  std::vector<std::unique_ptr<QKTCallProfileEntry>> m_Finished;   // one per name
  // The entry of m_Finished of each name, for merging a finished call in one look-up.
  std::unordered_map<std::string, QKTCallProfileEntry*> m_FinishedByName;
};

#endif
