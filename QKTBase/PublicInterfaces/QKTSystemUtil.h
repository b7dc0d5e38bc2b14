// Running external programs synchronously.
//
// A program is started with an argument vector, never through a shell. A command line given
// as one text (configured in the environment or the schema) is split into words once: blanks
// separate words, double or single quotes keep blanks inside one word. File names and other
// data are passed as separate arguments with the list form, so that no character of theirs is
// ever interpreted.
//
// Every run waits for its program, at most for the time limit (default one hour); a program
// still running then is stopped and the run fails with a clear error.
#ifndef QKTSystemUtil_h
#define QKTSystemUtil_h

#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTSystemUtil {
 public:
  // The default time limit of a run, in seconds.
  static constexpr int DefaultTimeLimitSeconds = 3600;

  // Runs the command line (line feeds removed, then split into words) and waits for it. Exit
  // code 0: S_OK. Another exit code: the plain failure code (no error object), the exit code in
  // *pExitCode (128 + the signal number for a program ended by a signal). A program that cannot
  // be started: the information ProcessCreationFailed, *pExitCode unchanged. A program past the
  // time limit: the error ProcessTimeLimitReached, *pExitCode unchanged. With iNewConsole the
  // program writes to this process's console; without, its output is not shown.
  // iTimeLimitSeconds 0 or less means DefaultTimeLimitSeconds.
  static HRESULT SystemCall(const CATUnicodeString& iCommandLine, unsigned int* pExitCode,
                            const unsigned char& iNewConsole, const int& iTimeLimitSeconds = 0);
  // Runs the program iArguments[1] with the arguments iArguments[2..n], each passed unchanged;
  // results as above. With opusLastErrorLine (and no console of its own), the last line the
  // program wrote to its standard error comes back there (empty when it wrote none): a program
  // that could not leave its result gives its reason that way. With ipusInput, the program's
  // standard input is a pipe of its own that carries that text and then its end (otherwise it
  // reads nothing): a text, such as a password, that must reach the program without ever being
  // stored on disk or having a name another process could open. A program that takes a file
  // name reads it as "/dev/fd/0". With iInheritedDescriptor (not negative), the program keeps
  // that descriptor of this process open under its number while it runs (a lock it holds for
  // this process, say).
  static HRESULT SystemCall(const CATListValCATUnicodeString& iArguments, unsigned int* pExitCode,
                            const unsigned char& iNewConsole, const int& iTimeLimitSeconds = 0,
                            CATUnicodeString* opusLastErrorLine = NULL,
                            const CATUnicodeString* ipusInput = NULL, int iInheritedDescriptor = -1);
  // What the command line of an external program carries in the places of the credentials (the
  // password, the login XML) that it reads as a credentials file: the file is its standard input,
  // the pipe that carries the text handed over to it (here, or to a program that is not waited
  // for: CATStartProcess's hand-over).
  static constexpr const char* kCredentialsFromInput = "@/dev/fd/0";
  // Splits a configured command line into its words (see above); an unclosed quote fails.
  static HRESULT SplitCommandLine(const CATUnicodeString& iCommandLine, CATListValCATUnicodeString* pWords);
};

#endif
