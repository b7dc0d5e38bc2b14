// The session script language of the host shell and its runner.
//
// A script has one statement a line: a verb and its arguments, separated by blanks. An argument
// with blanks is written in double quotes ("Form Attribute List"; \" and \\ inside quotes stand
// for a quote and a backslash; "" is the empty text). A "#" that starts a word outside quotes
// starts a comment that runs to the end of the line; an empty line does nothing. "$NAME" in an
// argument is the value of the environment variable NAME (letters, digits and "_", not starting
// with a digit); a variable that is not set fails the statement; "$$" is a dollar sign.
//
// The runner writes the transcript: each statement as written ("> " and the line, never a
// variable's value), then whatever it prints (printouts, message boxes answered by default).
// A statement that cannot be carried out writes "line N: " and the reason and stops the script
// (result 1). Message boxes: `answer` queues the answer for the next box of that id; a box that
// finds no waiting answer, or finds one for another id, takes its default answer and is printed;
// in strict mode it also stops the script after the statement that raised it.
//
// Verbs are registered by name, a few by the runner itself and the rest by the libraries that
// provide them (a library registers its verbs when it is loaded); a statement whose verb is not
// registered is an unknown statement. A verb of two words ("print dialog") takes its second
// word from the statement's first argument.
#ifndef CATDlgScriptRunner_h
#define CATDlgScriptRunner_h

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "CATUnicodeString.h"

class CATDlgDialog;

class CATDlgScriptRunner {
 public:
  // What a verb works with while the script runs.
  class Context {
   public:
    // The dialog that the last `in` named, found again (it may have gone); null, with the
    // reason in oError, when there is none.
    virtual CATDlgDialog* GetCurrentDialog(std::string* oError) = 0;
    virtual void SetCurrentDialog(const CATUnicodeString& iName) = 0;
    // The transcript.
    virtual std::ostream& Out() = 0;
    // The last printout, which `expect` compares with a file.
    virtual void SetLastPrintout(const std::string& iText) = 0;
    virtual const std::string& GetLastPrintout() const = 0;
    // The folder of the script (files named by statements are read there).
    virtual const std::string& GetScriptFolder() const = 0;
    virtual bool IsStrict() const = 0;

   protected:
    ~Context() = default;
  };

  // A verb: carries out the statement with its arguments (variables expanded); false, with the
  // reason in oError, when it cannot.
  typedef std::function<bool(Context& ioContext, const std::vector<CATUnicodeString>& iArguments,
                             std::string* oError)>
      Verb;

  // Registers the verb (one word, or two words for a verb under a printout kind such as
  // "print dialog") with the numbers of arguments it takes (iMaxArguments -1: no limit), the
  // arguments after a two-word verb's second word. A later registration of the name replaces
  // the earlier one.
  static void RegisterVerb(const std::string& iName, int iMinArguments, int iMaxArguments, Verb iVerb);
  static void UnregisterVerb(const std::string& iName);
  static bool IsVerbRegistered(const std::string& iName);
  // The registered verbs, sorted by name, each with the numbers of arguments it takes
  // (iMaxArguments -1: no limit).
  struct VerbInfo {
    std::string name;
    int minArguments;
    int maxArguments;
  };
  static std::vector<VerbInfo> GetVerbs();

  // Runs the script text; iFolder is the script's folder. Returns 0 when every statement was
  // carried out, 1 when one was not. Boxes are printed into the transcript while it runs; the
  // driver's mode and output are as before afterwards, and the answers that no box took are
  // dropped.
  static int Run(const std::string& iText, const std::string& iFolder, bool iStrict, std::ostream& oTranscript);
  // Runs the statements of the stream as they come, one line after the other, as Run does;
  // with oPrompt, "cadhost> " is written there before each line is read (an interactive prompt).
  // With iGoOn, a statement that cannot be carried out does not stop the run: its line is
  // written as Run writes it, the statements after it up to the next comment line are skipped
  // (written as "skipped"), and the run goes on from that comment; the result is 1 then. A
  // comment line then also drops the answers that no box took since the comment before it.
  static int RunStream(std::istream& iIn, const std::string& iFolder, bool iStrict, std::ostream& oTranscript,
                       std::ostream* oPrompt, bool iGoOn = false);
  // Runs the script file; a path that is not a readable regular file is a wrong argument
  // (2 and a message, nothing run).
  static int RunFile(const std::string& iPath, bool iStrict, std::ostream& oTranscript);

  // Splits a statement into words and expands the variables; false, with the reason, for an
  // unterminated quote or a variable that is not set. Exposed for the tests of the grammar.
  static bool SplitStatement(const std::string& iLine, std::vector<std::string>* oWords, std::string* oError);
};

#endif
