#include "QKTSystemUtil.h"

#include <string>
#include <vector>

#include "CATError.h"
#include "CATProcess.h"
#include "QKTFailureChecks.h"
#include "QKTMessageUtil.h"

namespace {

// What is kept of a program's standard error for its reason: its last 4 KiB, which end with
// the last line the program wrote.
const size_t kErrorOutputKeptBytes = 4096;

// The last line of the text that holds more than blanks, without its line end.
std::string LastLine(const std::string& iText) {
  const size_t end = iText.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  const size_t newline = iText.find_last_of('\n', end);
  const size_t start = newline == std::string::npos ? 0 : newline + 1;
  return iText.substr(start, end + 1 - start);
}

}  // namespace

HRESULT QKTSystemUtil::SplitCommandLine(const CATUnicodeString& iCommandLine, CATListValCATUnicodeString* pWords) {
  QKTDebugUtil debug("QKTSystemUtil::SplitCommandLine", 0);
  QKT_ASSERT(pWords != NULL);
  std::vector<std::string> words;
  std::string error;
  if (FAILED(CATSplitCommandLine(iCommandLine.StdString(), &words, &error))) {
    QKT_TRACE("QKTSystemUtil::SplitCommandLine -> " + CATUnicodeString(error) + ": [" + iCommandLine + "]");
    QKT_RETURN_ERROR(QKTMessageUtil::CommandLineUnreadableError(iCommandLine, CATUnicodeString(error)));
  }
  pWords->RemoveAll();
  for (const std::string& w : words) pWords->Append(CATUnicodeString(w));
  QKT_RETURN_OK;
}

HRESULT QKTSystemUtil::SystemCall(const CATUnicodeString& iCommandLine, unsigned int* pExitCode,
                                  const unsigned char& iNewConsole, const int& iTimeLimitSeconds) {
  QKTDebugUtil debug("QKTSystemUtil::SystemCall", 0);
  QKT_ASSERT(pExitCode != NULL);
  CATUnicodeString usCommandLine(iCommandLine);
  usCommandLine.ReplaceSubString("\n", "");
  CATListValCATUnicodeString arguments;
  if (FAILED(SplitCommandLine(usCommandLine, &arguments)) || arguments.Size() == 0) {
    CATError::CATCleanLastError();  // the reason goes to the trace; the user is told no program started
    QKT_TRACE("QKTSystemUtil::SystemCall -> no program in the command line [" + usCommandLine + "]");
    QKT_RETURN_ERROR(QKTMessageUtil::ProcessCreationFailed());
  }
  HRESULT hr = SystemCall(arguments, pExitCode, iNewConsole, iTimeLimitSeconds);
  // The result is handed on unchanged: a plain failure stays plain, an error stays attached.
  return hr;
}

HRESULT QKTSystemUtil::SystemCall(const CATListValCATUnicodeString& iArguments, unsigned int* pExitCode,
                                  const unsigned char& iNewConsole, const int& iTimeLimitSeconds,
                                  CATUnicodeString* opusLastErrorLine, const CATUnicodeString* ipusInput,
                                  int iInheritedDescriptor) {
  QKTDebugUtil debug("QKTSystemUtil::SystemCall", 0);
  QKT_ASSERT(pExitCode != NULL);
  if (iArguments.Size() == 0 || iArguments[1].IsNull()) {
    QKT_TRACE("QKTSystemUtil::SystemCall -> no program given");
    QKT_RETURN_ERROR(QKTMessageUtil::ProcessCreationFailed());
  }
  const int timeLimitSeconds = iTimeLimitSeconds > 0 ? iTimeLimitSeconds : DefaultTimeLimitSeconds;

  CATProcessRequest request;
  for (int i = 1; i <= iArguments.Size(); ++i) request.arguments.push_back(iArguments[i].StdString());
  // Without a console of its own the program's output is not shown: it goes nowhere, or, when
  // the caller wants the reason a program may give there, a little of it is kept.
  request.discardOutput = iNewConsole ? false : true;
  if (opusLastErrorLine && !iNewConsole) {
    request.discardOutput = false;
    request.captureOutput = true;
    request.captureLimitBytes = kErrorOutputKeptBytes;
    request.captureKeepsEnd = true;
  }
  request.timeLimitMs = static_cast<long long>(timeLimitSeconds) * 1000LL;
  if (ipusInput) {
    request.handOverInput = true;
    request.handOverText = ipusInput->StdString();
  }
  request.inheritedDescriptor = iInheritedDescriptor;
  CATProcessResult result;
  // The outcome, a program that could not be started included, is result.status, read below.
  (void)CATRunProcess(request, &result);

  if (opusLastErrorLine) *opusLastErrorLine = CATUnicodeString(LastLine(result.stderrText));
  switch (result.status) {
    case CATProcessExited:
      *pExitCode = static_cast<unsigned int>(result.exitCode);
      if (result.exitCode == 0) QKT_RETURN_OK;
      QKT_RETURN_FAIL;
    case CATProcessSignalled:
      *pExitCode = 128u + static_cast<unsigned int>(result.signal);
      QKT_TRACE("QKTSystemUtil::SystemCall -> " + CATUnicodeString(result.error));
      QKT_RETURN_FAIL;
    case CATProcessTimedOut: {
      QKT_TRACE("QKTSystemUtil::SystemCall -> " + CATUnicodeString(result.error));
      CATUnicodeString usSeconds;
      usSeconds.BuildFromNum(timeLimitSeconds);
      QKT_RETURN_ERROR(QKTMessageUtil::ProcessTimeLimitReachedError(iArguments[1], usSeconds));
    }
    default:
      QKT_TRACE("QKTSystemUtil::SystemCall -> " + CATUnicodeString(result.error));
      QKT_RETURN_ERROR(QKTMessageUtil::ProcessCreationFailed());
  }
}
