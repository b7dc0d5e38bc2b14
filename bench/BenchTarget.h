// The last lines of a benchmark: one per target, "target NAME: RATIO (goal <= GOAL) ok" or
// "... MISS", the ratio measured against a baseline of the same run.
//
// A target that compares sizes is timed in alternation: each alternation times the smaller
// size and the larger one right after it, and gives one ratio; the target is the median of the
// alternations' ratios, printed with their spread on a line of its own before the target line
// ("alternations NAME: median M of N, lowest L, highest H"), so that one slow moment of a
// shared machine, which falls on one alternation, does not decide it.
#ifndef BenchTarget_h
#define BenchTarget_h

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

inline void Target(const char* iName, double iRatio, double iGoal) {
  std::printf("target %s: %.3f (goal <= %g) %s\n", iName, iRatio, iGoal, iRatio <= iGoal ? "ok" : "MISS");
}

// A figure printed beside the targets without a goal.
inline void InfoLine(const char* iName, double iRatio) { std::printf("info %s: %.3f\n", iName, iRatio); }

// The ratios of the alternations of one comparison of sizes.
class BenchAlternations {
 public:
  // One alternation: the cost (per unit of work) of the smaller size and of the larger one.
  void Add(double iSmall, double iLarge) { m_Ratios.push_back(iSmall > 0 ? iLarge / iSmall : 1e30); }
  size_t Count() const { return m_Ratios.size(); }
  double Median() const {
    if (m_Ratios.empty()) return 1e30;
    std::vector<double> sorted = Sorted();
    const size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double Lowest() const { return m_Ratios.empty() ? 1e30 : Sorted().front(); }
  double Highest() const { return m_Ratios.empty() ? 1e30 : Sorted().back(); }
  // "alternations NAME: median M of N, lowest L, highest H".
  void Print(const std::string& iName) const {
    std::printf("alternations %s: median %.3f of %zu, lowest %.3f, highest %.3f\n", iName.c_str(), Median(), Count(),
                Lowest(), Highest());
  }

 private:
  std::vector<double> Sorted() const {
    std::vector<double> sorted = m_Ratios;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
  }
  std::vector<double> m_Ratios;
};

// The spread of the alternations, then the target line of their median.
inline void Target(const char* iName, const BenchAlternations& iAlternations, double iGoal) {
  iAlternations.Print(iName);
  Target(iName, iAlternations.Median(), iGoal);
}

// Several comparisons under one target (fan-outs, operations, column counts), each with its
// label: the spread of each, then the target line of the worst median.
inline void Target(const char* iName, const std::vector<std::pair<std::string, BenchAlternations>>& iSeries,
                   double iGoal) {
  double worst = 0;
  for (const auto& series : iSeries) {
    series.second.Print(std::string(iName) + " (" + series.first + ")");
    worst = std::max(worst, series.second.Median());
  }
  Target(iName, worst, iGoal);
}

#endif
