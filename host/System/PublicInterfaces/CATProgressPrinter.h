// Prints the progress of running tasks, one line at a time, e.g.
//   [load A-100] 3/12 P-300.CATPart 48 KB
// (title and object, position/range, comment, kilobytes moved so far when the task moves files;
// a position outside the range shows at the range's nearer end).
// A change is printed when the last line printed (or the start of the outermost task) is at least
// 100 ms old; a change inside those
// 100 ms is only noted (nothing is formatted), and when the task ends its last state is printed
// unless its last line shows it already. The last line of an interrupted task ends with
// " interrupted", that of a task that failed otherwise with " failed". The clock can be replaced
// (tests step it).
#ifndef CATProgressPrinter_h
#define CATProgressPrinter_h

#include <functional>
#include <string>
#include <vector>

#include "CATDataType.h"
#include "CATTaskController.h"

class CATProgressPrinter : public CATProgressListener {
 public:
  typedef std::function<void(const std::string& iLine)> Writer;  // one line, without newline
  typedef CATLONG64 (*Clock)();

  explicit CATProgressPrinter(Writer iWriter, Clock iClock = nullptr);
  // Prints to standard error.
  static Writer StandardError();
  // The line that shows the display's state.
  static std::string FormatLine(const CATTaskProgressUI& iUI);

  void TaskStarted(const CATTaskProgressUI& iUI) override;
  void TaskChanged(const CATTaskProgressUI& iUI) override;
  void TaskEnded(const CATTaskProgressUI& iUI) override;

  static const CATLONG64 kIntervalMs = 100;

 private:
  void Print(const CATTaskProgressUI& iUI, CATLONG64 iNow);
  Writer m_writer;
  Clock m_clock;
  CATLONG64 m_lastPrintMs = 0;
  // The running displays (nested tasks: innermost last): changed since their last line, and
  // whether they printed one.
  struct Running {
    const CATTaskProgressUI* ui;
    bool changed;
    bool printed;
  };
  Running* Find(const CATTaskProgressUI& iUI);
  std::vector<Running> m_running;
};

#endif
