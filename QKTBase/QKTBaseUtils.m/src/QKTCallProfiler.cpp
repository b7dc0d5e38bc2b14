/*
 * Times nested calls and prints the sums per name. Starting a call pushes an entry on the open
 * stack; ending it takes the entry off, works out its times and merges it with the finished
 * entries. The table is printed and the finished entries are dropped when the open count is zero
 * after an end. The static functions share one profiler, made on first use.
 */
#include "QKTCallProfiler.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "CATGetEnv.h"
#include "QKTDebugUtil.h"

namespace {

// A static inside the function is built on the first call, so start-up objects of other source
// files can already use it.
std::unique_ptr<QKTCallProfiler>& Instance() {
  static std::unique_ptr<QKTCallProfiler> s_pProfiler;
  return s_pProfiler;
}

int Compare(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Order of the finished entries by sort code: negative when a comes first.
int CompareEntries(int iSortCode, const QKTCallProfileEntry& a, const QKTCallProfileEntry& b) {
  // Even codes sort upwards, odd ones downwards by swapping a and b, and ties go on to the next
  // column. Code 3 puts the most calls first and, for equal calls, the longer time first.
  int c = 0;
  switch (iSortCode) {
    case 0: return a.m_Name.Compare(b.m_Name);
    case 1: return b.m_Name.Compare(a.m_Name);
    case 2:
      c = Compare(a.m_Calls, b.m_Calls);
      return c ? c : Compare(a.m_Time, b.m_Time);
    case 3:
      c = Compare(b.m_Calls, a.m_Calls);
      return c ? c : Compare(b.m_Time, a.m_Time);
    case 4:
      c = Compare(a.m_Time, b.m_Time);
      return c ? c : Compare(a.m_Calls, b.m_Calls);
    case 5:
      c = Compare(b.m_Time, a.m_Time);
      return c ? c : Compare(b.m_Calls, a.m_Calls);
    case 6:
      c = Compare(a.m_NoChildTime, b.m_NoChildTime);
      if (!c) c = Compare(a.m_Time, b.m_Time);
      return c ? c : Compare(a.m_Calls, b.m_Calls);
    default:
      c = Compare(b.m_NoChildTime, a.m_NoChildTime);
      if (!c) c = Compare(b.m_Time, a.m_Time);
      return c ? c : Compare(b.m_Calls, a.m_Calls);
  }
}

// The hash is compared first because it is cheap; the name still decides, as different names can
// share a hash.
bool SameName(const QKTCallProfileEntry& e, int iHash, const CATString& iName) {
  return e.m_NameHash == iHash && e.m_Name == iName;
}

}  // namespace

QKTCallProfileEntry::QKTCallProfileEntry(const char* iName, double iStart)
    : m_Name(iName), m_Start(iStart), m_Time(0), m_Total(0), m_NoChildTime(0), m_Calls(1),
      m_NameHash(QKTCallProfiler::NameHash(iName)) {}

QKTCallProfiler::QKTCallProfiler() : m_SortCode(7), m_OpenCount(0) {
  // When the variable is not set the pointer stays null, code 7 remains and free does nothing.
  char* pValue = nullptr;
  if (CATGetEnvValue("QKT_PERFORMANCE_SORT", &pValue) == CATLibSuccess) m_SortCode = SortCodeFor(pValue);
  std::free(pValue);
}

QKTCallProfiler::~QKTCallProfiler() = default;

QKTCallProfiler& QKTCallProfiler::Get() {
  std::unique_ptr<QKTCallProfiler>& p = Instance();
  if (!p) p.reset(new QKTCallProfiler());  // the constructor is private
  return *p;
}

void QKTCallProfiler::Reset() { Instance().reset(); }

void QKTCallProfiler::StartCall(const char* iName) { Get().Start(iName); }

void QKTCallProfiler::EndCall(const char* iName) { Get().End(iName); }

int QKTCallProfiler::NameHash(const char* iName) {
  // Unsigned arithmetic makes the overflow wrap as defined. For "ab" the result is 97 * 65599 + 98
  // = 6363201; null gives 0 like an empty name.
  uint32_t h = 0;
  for (const char* p = iName ? iName : ""; *p; ++p)
    h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return static_cast<int>(h);
}

int QKTCallProfiler::SortCodeFor(const char* iValue) {
  // The position in this table is the sort code, so the order must match CompareEntries: "TR"
  // gives 5, and an unknown text gives 7.
  static const char* const kCodes[] = {"m", "mr", "c", "cr", "t", "tr", "tn", "tnr"};
  if (!iValue) return 7;
  for (int i = 0; i < 8; ++i)
    if (strcasecmp(iValue, kCodes[i]) == 0) return i;
  return 7;
}

void QKTCallProfiler::Start(const char* iName) {
  const double now = static_cast<double>(QKTDebugUtil::PerformanceCounterMs());
  auto pEntry = std::make_unique<QKTCallProfileEntry>(iName, now);
  if (!m_OpenStack.empty()) {
    // The innermost open call is the caller, so this must be read before the new entry is pushed.
    const QKTCallProfileEntry& caller = *m_OpenStack.back();
    pEntry->m_Callers.push_back({caller.m_Name, 1, caller.m_NameHash});
  }
  m_OpenStack.push_back(std::move(pEntry));
  // The count follows the size of the open stack; each push and pop has to adjust it, since it
  // decides when the table is printed.
  ++m_OpenCount;
}

void QKTCallProfiler::End(const char* iName) {
  const char* name = iName ? iName : "";

  // Take entries off from the innermost until the call of that name.
  std::vector<std::unique_ptr<QKTCallProfileEntry>> abandoned;  // innermost first
  std::unique_ptr<QKTCallProfileEntry> pEntry;
  // With A, B and C open, ending A sets C and B aside and then finds A. Ending an unknown D
  // empties the stack, and the branch below rebuilds it.
  while (!m_OpenStack.empty()) {
    std::unique_ptr<QKTCallProfileEntry> p = std::move(m_OpenStack.back());
    m_OpenStack.pop_back();
    --m_OpenCount;
    if (p->m_Name == name) {
      pEntry = std::move(p);
      break;
    }
    abandoned.push_back(std::move(p));
  }

  if (!pEntry) {
    // No call of that name is open: everything goes back as it was.
    for (auto it = abandoned.rbegin(); it != abandoned.rend(); ++it) {
      // The abandoned calls were collected innermost first, so walking them backwards puts the
      // outermost on the stack first.
      m_OpenStack.push_back(std::move(*it));
      ++m_OpenCount;
    }
  } else {
    const double now = static_cast<double>(QKTDebugUtil::PerformanceCounterMs());
    const double elapsed = now - pEntry->m_Start;
    pEntry->m_Start = 0;
    pEntry->m_Time = elapsed;
    pEntry->m_Total += elapsed;
    // Until now this field held only the negative times of finished callees. With callees of 30
    // and 20 and 100 elapsed, it goes from -50 to 50.
    pEntry->m_NoChildTime += elapsed;
    // Calls whose end never came are dropped; the callees that did finish inside them count
    // as callees of this call.
    for (const std::unique_ptr<QKTCallProfileEntry>& p : abandoned) pEntry->m_NoChildTime += p->m_NoChildTime;

    // A call inside another open call of the same name (up to three levels deeper) adds to
    // the calls but not to the time.
    const size_t depth = m_OpenStack.size();
    // With A, B, C open a further A finds itself at the third step and its time becomes 0. With A,
    // B, C, D open the outer A is out of reach and the time counts.
    for (size_t i = 1; i <= 3 && i <= depth; ++i) {
      if (SameName(*m_OpenStack[depth - i], pEntry->m_NameHash, pEntry->m_Name)) {
        pEntry->m_Time = 0;
        break;
      }
    }
    // The caller loses the full elapsed time even if m_Time was just set to 0, because that time
    // was still spent outside its own code.
    if (depth > 0) m_OpenStack.back()->m_NoChildTime -= elapsed;

    Merge(std::move(pEntry));
  }

  if (m_OpenCount == 0) PrintTable();
}

void QKTCallProfiler::Merge(std::unique_ptr<QKTCallProfileEntry> pEntry) {
  auto known = m_FinishedByName.find(pEntry->m_Name.StdString());
  if (known == m_FinishedByName.end()) {
    // The map borrows a pointer to an entry m_Finished owns. Growing or sorting that vector moves
    // only the owning pointers, so the address stays valid. The pointer must be taken before the
    // next line moves it away.
    m_FinishedByName.emplace(pEntry->m_Name.StdString(), pEntry.get());
    m_Finished.push_back(std::move(pEntry));
    return;
  }
  QKTCallProfileEntry* pMerged = known->second;
  pMerged->m_Time += pEntry->m_Time;
  pMerged->m_Total += pEntry->m_Total;
  pMerged->m_NoChildTime += pEntry->m_NoChildTime;
  pMerged->m_Calls += pEntry->m_Calls;
  for (const QKTCallProfileEntry::Caller& c : pEntry->m_Callers) {
    auto caller = std::find_if(pMerged->m_Callers.begin(), pMerged->m_Callers.end(),
                               [&c](const QKTCallProfileEntry::Caller& k) { return k.hash == c.hash && k.name == c.name; });
    if (caller != pMerged->m_Callers.end())
      caller->count += c.count;
    else
      pMerged->m_Callers.push_back(c);
  }
}

void QKTCallProfiler::AddWork(const char* iName, unsigned int iUnits) {
  QKTCallProfiler& profiler = Get();
  auto pEntry = std::make_unique<QKTCallProfileEntry>(iName, 0);
  // Work of 5 units counts as 5 calls here and as 5 in the caller's line, while its times stay 0.
  pEntry->m_Calls = static_cast<int>(iUnits);
  if (!profiler.m_OpenStack.empty()) {
    const QKTCallProfileEntry& caller = *profiler.m_OpenStack.back();
    pEntry->m_Callers.push_back({caller.m_Name, static_cast<int>(iUnits), caller.m_NameHash});
  }
  profiler.Merge(std::move(pEntry));
}

// The table's lines are flushed together at its end.
void QKTCallProfiler::PrintTable() {
  const int code = m_SortCode;
  std::sort(m_Finished.begin(), m_Finished.end(),
            [code](const std::unique_ptr<QKTCallProfileEntry>& a, const std::unique_ptr<QKTCallProfileEntry>& b) {
              return CompareEntries(code, *a, *b) < 0;
            });

  QKTDebugUtil::WriteLine("", true);
  QKTDebugUtil::WriteLine("   Calls  |   Time   | No Child | Method  ", true);
  QKTDebugUtil::WriteLine(" ---------+----------+----------+----------------------------------------", true);
  for (const std::unique_ptr<QKTCallProfileEntry>& p : m_Finished) {
    // The fixed part needs at most 11 + 20 + 20 characters for the numbers, 9 for the separators
    // and one for the end mark, 61 in all, so 64 plus the name is enough.
    std::string row(64 + p->m_Name.StdString().size(), '\0');
    const int n = std::snprintf(&row[0], row.size(), "%9d | %8lld | %8lld | %s", p->m_Calls,
                                static_cast<long long>(p->m_Time), static_cast<long long>(p->m_NoChildTime),
                                p->m_Name.CastToCharPtr());
    // The returned length leaves out the end mark, so this cuts the unused zeros; a failed format
    // gives an empty line.
    row.resize(n > 0 ? static_cast<size_t>(n) : 0);
    QKTDebugUtil::WriteLine(row.c_str(), true);
    for (const QKTCallProfileEntry::Caller& c : p->m_Callers) {
      std::string line(64 + c.name.StdString().size(), '\0');
      const int m = std::snprintf(&line[0], line.size(), "%9s | %8s | %8s |  (%6d) %s", "", "", "", c.count,
                                  c.name.CastToCharPtr());
      line.resize(m > 0 ? static_cast<size_t>(m) : 0);
      QKTDebugUtil::WriteLine(line.c_str(), true);
    }
  }
  // Both must be cleared together, as the map points into the entries freed here. Each table
  // therefore covers only what finished since the last one.
  m_Finished.clear();
  m_FinishedByName.clear();
  QKTDebugUtil::FlushOutput();
}
