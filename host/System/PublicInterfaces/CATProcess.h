// Running external programs.
//
// A program is started with an argument vector, never through a shell: each argument reaches
// the program exactly as given, blanks, quotes and semicolons included. The program is found
// through PATH unless its name holds a "/". The run always has a time limit; a program that has
// not ended when it is reached is killed together with the processes it started (it runs in a
// process group of its own), and the run reports it.
#ifndef CATProcess_h
#define CATProcess_h

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "CATDataType.h"

struct CATProcessRequest {
  // Program name first, then its arguments.
  std::vector<std::string> arguments;
  // Folder the program starts in; empty: the current folder of this process.
  std::string workingFolder;
  // Capture standard output and standard error; otherwise the program writes to ours, or
  // nowhere (/dev/null) with discardOutput.
  bool captureOutput = false;
  bool discardOutput = false;
  // Most bytes kept of each captured stream (CATProcessDefaultCaptureLimit when zero). What the
  // program writes past it is read and dropped, so that the program is never blocked.
  size_t captureLimitBytes = 0;
  // Keep the last bytes of each captured stream up to the limit instead of its first ones: what
  // a program says last (its reason for failing, say) is kept however much it wrote before.
  bool captureKeepsEnd = false;
  // Time limit in milliseconds; zero or less is taken as the default limit, more than
  // CATProcessMaxTimeLimitMs as that.
  long long timeLimitMs = 0;
  // When not negative: no file the program (or a program it starts) writes may grow beyond
  // this many bytes (the system's file-size limit); a write past it fails, and the program is
  // ended by SIGXFSZ unless it handles that signal.
  long long fileSizeLimitBytes = -1;
  // With handOverInput: the program's standard input is a pipe of its own, which carries
  // handOverText and then its end (otherwise the program reads /dev/null). The pipe has no name
  // anywhere, so no other process can open it, take its place or find the text on disk; the
  // program reads it as standard input or, where it takes a file name, as "/dev/fd/0". Text
  // the program does not read is dropped when it ends.
  bool handOverInput = false;
  std::string handOverText;
  // When not negative: a descriptor of this process that the program inherits under the same
  // number (this process opens its descriptors close-on-exec), so that what it holds, a lock
  // say, is held as long as the program or a program it starts keeps it open.
  int inheritedDescriptor = -1;
};

enum CATProcessStatus {
  CATProcessExited = 0,      // the program ended by itself; exitCode holds its exit status
  CATProcessNotStarted = 1,  // the program could not be started (not found, not executable ...)
  CATProcessTimedOut = 2,    // the time limit was reached; the program was killed
  CATProcessSignalled = 3,   // the program was ended by a signal; signal holds it
  CATProcessFailed = 4       // waiting for the program failed
};

struct CATProcessResult {
  CATProcessStatus status = CATProcessNotStarted;
  int exitCode = -1;
  int signal = 0;
  std::string stdoutText;  // with captureOutput
  std::string stderrText;  // with captureOutput
  bool stdoutTruncated = false;  // the program wrote more than the capture limit
  bool stderrTruncated = false;
  std::string error;       // why the run did not end normally; empty when it did
};

// The default time limit of a run: one hour.
const long long CATProcessDefaultTimeLimitMs = 3600LL * 1000LL;
// The longest time limit: 30 days (a longer one would overflow the clock's arithmetic).
const long long CATProcessMaxTimeLimitMs = 30LL * 24LL * 3600LL * 1000LL;
// The default capture limit of each output stream: 4 MiB.
const size_t CATProcessDefaultCaptureLimit = 4u * 1024u * 1024u;

// Runs the program and waits until it ends or the time limit is reached. S_OK when the program
// ran and ended by itself (whatever its exit status); E_FAIL otherwise, with oResult->error
// telling why. E_INVALIDARG for a missing result or an empty argument vector.
HRESULT CATRunProcess(const CATProcessRequest& iRequest, CATProcessResult* oResult);

// Splits a configured command line into words: blanks and tabs separate words; a part in
// double quotes or in single quotes belongs to one word with its blanks (an empty pair of
// quotes is an empty word); inside double quotes \" stands for a quote and \\ for a backslash;
// every other backslash is kept as it is (so Windows paths survive). E_FAIL with oError set for
// an unclosed quote.
HRESULT CATSplitCommandLine(const std::string& iLine, std::vector<std::string>* oWords, std::string* oError = nullptr);

// ---- The environment of started programs ----------------------------------------------------
//
// A started program inherits this process's environment, except the variables withheld as
// secrets: CATWithholdFromProgramEnvironment withholds every variable whose value is iValue at
// the time of the call (a password this process was given through its environment) from every
// program started afterwards, by CATRunProcess and CATStartProcess, for the rest of the process.
// An empty value withholds nothing. CATResetWithheldProgramEnvironment forgets them (tests).
void CATWithholdFromProgramEnvironment(const std::string& iValue);
void CATResetWithheldProgramEnvironment();
// The environment a program started now gets: pointers into this process's environment, ending
// with a null pointer, valid until the environment changes.
std::vector<char*> CATProgramEnvironment();

// ---- Programs started without waiting -------------------------------------------------------
//
// CATStartProcess starts the program (argument vector, no shell, found through PATH unless its
// name holds a "/", standard input from /dev/null unless a text is handed over, a process group
// of its own) and returns at once with its process id. The host reaps every such child when it
// ends: at the end of each event, and whenever CATReapStartedProcesses or CATWaitStartedProcess
// is called; iOnEnd (when given) then runs once with the process's result (exited with its
// status, or signalled), so that whatever was made for the program (files) can be removed. A
// program that cannot be started gives E_FAIL, oError telling why, and no callback. With
// ipHandOverText, the program's standard input is a pipe of its own that holds that text and
// then its end, as with CATProcessRequest::handOverInput (read as its input or as the file
// "/dev/fd/0"); the text is in the pipe before the program starts, so nothing of it waits in
// this process for the program to read it, and a text longer than a pipe can hold fails the
// start.

typedef std::function<void(const CATProcessResult& iResult)> CATProcessEndCallback;

HRESULT CATStartProcess(const std::vector<std::string>& iArguments, CATProcessEndCallback iOnEnd, int* oPid,
                        std::string* oError = nullptr, const std::string* ipHandOverText = nullptr);
// Reaps the started programs that have ended and runs their callbacks; their number.
int CATReapStartedProcesses();
// Waits at most iTimeLimitMs for the started program to end and reaps it; true when it ended.
bool CATWaitStartedProcess(int iPid, long long iTimeLimitMs);
// The started programs not reaped yet.
int CATGetStartedProcessCount();

#endif
