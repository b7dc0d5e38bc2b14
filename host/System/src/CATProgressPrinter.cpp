#include "CATProgressPrinter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CATMonotonicClock.h"

CATProgressPrinter::CATProgressPrinter(Writer iWriter, Clock iClock)
    : m_writer(std::move(iWriter)), m_clock(iClock ? iClock : &CATGetMonotonicMilliseconds) {}

CATProgressPrinter::Writer CATProgressPrinter::StandardError() {
  return [](const std::string& iLine) {
    std::fwrite(iLine.data(), 1, iLine.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  };
}

namespace {

// A position or a range as a whole number ("3", not "3.000000").
std::string WholeNumber(double iValue) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::floor(iValue + 0.5));
  return buffer;
}

}  // namespace

std::string CATProgressPrinter::FormatLine(const CATTaskProgressUI& iUI) {
  std::string line = "[" + iUI.GetTitle().StdString();
  if (!iUI.GetObject().StdString().empty()) line += " " + iUI.GetObject().StdString();
  line += "]";
  if (iUI.HasRange()) {
    // As a progress bar shows it: a position before the range's start (a task that set a new
    // range and not yet its position) or beyond its end shows at that end.
    const double position = std::min(std::max(iUI.GetProgress(), iUI.GetMin()), iUI.GetMax());
    line += " " + WholeNumber(position - iUI.GetMin()) + "/" + WholeNumber(iUI.GetMax() - iUI.GetMin());
  }
  if (!iUI.GetComment().StdString().empty()) line += " " + iUI.GetComment().StdString();
  if (iUI.MovesBytes()) line += " " + std::to_string(iUI.GetBytesMoved() / 1024) + " KB";
  if (iUI.WasInterrupted()) line += " interrupted";
  if (iUI.HasFailed()) line += " failed";
  return line;
}

CATProgressPrinter::Running* CATProgressPrinter::Find(const CATTaskProgressUI& iUI) {
  for (auto it = m_running.rbegin(); it != m_running.rend(); ++it)
    if (it->ui == &iUI) return &*it;
  return nullptr;
}

void CATProgressPrinter::TaskStarted(const CATTaskProgressUI& iUI) {
  // The first line of a run of tasks comes 100 ms after its start (or at its end): a quick task
  // prints its last line only.
  if (m_running.empty()) m_lastPrintMs = m_clock();
  m_running.push_back(Running{&iUI, false, false});
}

void CATProgressPrinter::TaskChanged(const CATTaskProgressUI& iUI) {
  Running* pRunning = Find(iUI);
  if (!pRunning) return;  // started before this printer listened
  const CATLONG64 now = m_clock();
  if (now - m_lastPrintMs < kIntervalMs) {
    pRunning->changed = true;  // folded: printed later or at the end
    return;
  }
  Print(iUI, now);
}

void CATProgressPrinter::TaskEnded(const CATTaskProgressUI& iUI) {
  Running* pRunning = Find(iUI);
  if (!pRunning) return;
  if (pRunning->changed || !pRunning->printed) Print(iUI, m_clock());
  for (auto it = m_running.begin(); it != m_running.end(); ++it)
    if (it->ui == &iUI) {
      m_running.erase(it);
      break;
    }
}

void CATProgressPrinter::Print(const CATTaskProgressUI& iUI, CATLONG64 iNow) {
  m_writer(FormatLine(iUI));
  m_lastPrintMs = iNow;
  if (Running* pRunning = Find(iUI)) {
    pRunning->changed = false;
    pRunning->printed = true;
  }
}
