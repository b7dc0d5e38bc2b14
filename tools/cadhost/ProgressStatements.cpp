// `interrupt-after N`: the next interruptible task that reaches N units of work is interrupted
// (the user's Cancel of the progress dialog). The progress of every task goes to standard error,
// at most a line every 100 ms and always the last state of a task.
#include "ProgressStatements.h"

#include <memory>
#include <string>
#include <vector>

#include "CATDlgScriptRunner.h"
#include "CATProgressPrinter.h"
#include "CATTaskController.h"

namespace {

std::unique_ptr<CATProgressPrinter>& ShellPrinter() {
  static std::unique_ptr<CATProgressPrinter> s_printer;
  return s_printer;
}

bool VerbInterruptAfter(CATDlgScriptRunner::Context&, const std::vector<CATUnicodeString>& iArgs,
                        std::string* oError) {
  const std::string text = iArgs[0].ConvertToChar();
  int units = 0;
  bool ok = !text.empty() && text.size() <= 9;
  for (char c : text) ok = ok && c >= '0' && c <= '9';
  if (ok) units = std::stoi(text);
  if (!ok) {
    *oError = "interrupt-after takes a number of units (0 or more), not '" + text + "'";
    return false;
  }
  CATTaskController::InterruptAfter(units);
  return true;
}

}  // namespace

void RegisterProgressStatements() {
  CATDlgScriptRunner::RegisterVerb("interrupt-after", 1, 1, &VerbInterruptAfter);
  ShellPrinter() = std::make_unique<CATProgressPrinter>(CATProgressPrinter::StandardError());
  CATTaskController::SetProgressListener(ShellPrinter().get());
}

void EndShellProgress() {
  CATTaskController::SetProgressListener(nullptr);
  ShellPrinter().reset();
}
