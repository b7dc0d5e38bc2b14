/*
 * Runs text scripts that drive dialogs, one statement per line. Each line is split into words,
 * matched against a shared table of verbs and handed to the verb's function, which works through
 * CATDialogDriver. A run context carries state from one statement to the next: the current
 * dialog's name and the last printout, so `in` comes before the statements that act on a dialog
 * and a printing verb before `expect`. Other code can add verbs to the table. A failing statement
 * yields false and a reason, which the run loop writes to the transcript with the line number.
 */
#include "CATDlgScriptRunner.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "CATDialogDriver.h"
#include "CATDlgDialog.h"

namespace {

using Verb = CATDlgScriptRunner::Verb;
using Context = CATDlgScriptRunner::Context;
using Arguments = std::vector<CATUnicodeString>;

// The counts cover the words after the verb's name. A negative maxArguments means no upper limit,
// as `select` uses with -1.
struct VerbEntry {
  int minArguments;
  int maxArguments;
  Verb verb;
};

// Returns false in every case, so a caller can set the reason and fail in one return statement. A
// null oError just drops the reason.
bool ScriptFail(std::string* oError, const std::string& iMessage) {
  if (oError) *oError = iMessage;
  return false;
}

std::string Quote(const std::string& iText) { return "\"" + iText + "\""; }

// ---- The runner's own verbs ---------------------------------------------------------------

bool VerbIn(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  // Looked up before it is stored, so a failed `in` leaves the previous current dialog in place.
  if (!CATDialogDriver::FindDialog(iArgs[0], oError)) return false;
  ioContext.SetCurrentDialog(iArgs[0]);
  return true;
}

bool VerbSet(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
  // When there is no current dialog, && stops here and oError keeps the reason that
  // GetCurrentDialog gave. The other dialog verbs rely on the same order.
  return pDialog && CATDialogDriver::TypeText(pDialog, iArgs[0], iArgs[1], oError);
}

bool VerbChoose(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
  return pDialog && CATDialogDriver::ChooseLine(pDialog, iArgs[0], iArgs[1], oError);
}

bool VerbSelect(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
  // The first argument is passed on its own and the rest as the rows. The table demands at least
  // one argument, which keeps begin() + 1 valid; `select LIST` alone passes an empty row list.
  return pDialog && CATDialogDriver::SelectRows(pDialog, iArgs[0], Arguments(iArgs.begin() + 1, iArgs.end()), oError);
}

bool VerbActivate(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
  return pDialog && CATDialogDriver::Activate(pDialog, iArgs[0], oError);
}

bool VerbPress(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
  return pDialog && CATDialogDriver::Press(pDialog, iArgs[0], oError);
}

// Makes the functions for `ok`, `apply` and `cancel`. The button is captured by value because the
// function lives on in the verb table after this call returns.
Verb DialogButtonVerb(int iButton) {
  return [iButton](Context& ioContext, const Arguments&, std::string* oError) {
    CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
    return pDialog && CATDialogDriver::PressDialogButton(pDialog, iButton, oError);
  };
}

bool VerbClose(Context& ioContext, const Arguments&, std::string* oError) {
  CATDlgDialog* pDialog = ioContext.GetCurrentDialog(oError);
  return pDialog && CATDialogDriver::Close(pDialog, oError);
}

// Only queues the answer and needs no current dialog. The statement has to stand before the one
// that opens the box.
bool VerbAnswer(Context&, const Arguments& iArgs, std::string* oError) {
  static const std::map<std::string, int> kAnswers = {{"yes", CATDlgNfyAnswerYes},
                                                      {"no", CATDlgNfyAnswerNo},
                                                      {"ok", CATDlgNfyAnswerOK},
                                                      {"cancel", CATDlgNfyAnswerCancel},
                                                      {"retry", CATDlgNfyAnswerRetry}};
  auto found = kAnswers.find(iArgs[1].StdString());
  if (found == kAnswers.end())
    return ScriptFail(oError, "unknown answer " + Quote(iArgs[1].StdString()) + " (yes, no, ok, cancel or retry)");
  if (iArgs[0].IsNull()) return ScriptFail(oError, "an answer needs the id of its box");
  CATDialogDriver::QueueAnswer(found->second, iArgs[0]);
  return true;
}

bool VerbPrintDialog(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  CATDlgDialog* pDialog =
      iArgs.empty() ? ioContext.GetCurrentDialog(oError) : CATDialogDriver::FindDialog(iArgs[0], oError);
  if (!pDialog) return false;
  // Printed into a buffer first, so that the transcript and the text kept for `expect` are the
  // same.
  std::ostringstream printout;
  CATDialogDriver::Print(pDialog, printout);
  ioContext.Out() << printout.str();
  ioContext.SetLastPrintout(printout.str());
  return true;
}

// A file that a statement names: a plain name in the script's folder.
bool IsPlainFileName(const std::string& iName) {
  // "." and ".." contain no separator and would pass the loop below, yet they name folders.
  if (iName.empty() || iName == "." || iName == "..") return false;
  for (char c : iName)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

// A final newline adds no line: "a\nb\n" and "a\nb" both give two lines, so `expect` ignores that
// difference. A carriage return stays part of its line and does count.
std::vector<std::string> SplitLines(const std::string& iText) {
  std::vector<std::string> lines;
  std::istringstream in(iText);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool VerbExpect(Context& ioContext, const Arguments& iArgs, std::string* oError) {
  const std::string name = iArgs[0].StdString();
  if (!IsPlainFileName(name)) return ScriptFail(oError, Quote(name) + " is not a plain file name of the script's folder");
  // Without this test an empty expected file would match although no verb had printed.
  if (ioContext.GetLastPrintout().empty()) return ScriptFail(oError, "nothing has been printed");
  std::ifstream in(ioContext.GetScriptFolder() + "/" + name, std::ios::binary);
  if (!in) return ScriptFail(oError, "cannot read " + Quote(name));
  std::stringstream content;
  content << in.rdbuf();
  const std::vector<std::string> expected = SplitLines(content.str());
  // The comparison takes the whole last printout, not everything printed so far; each printing
  // verb replaces it.
  const std::vector<std::string> actual = SplitLines(ioContext.GetLastPrintout());
  // The first line where they part, shown from each side ("(none)" past the end of one).
  size_t k = 0;
  while (k < expected.size() && k < actual.size() && expected[k] == actual[k]) ++k;
  if (k == expected.size() && k == actual.size()) return true;
  ioContext.Out() << "--- " << name << " line " << k + 1 << ": " << (k < expected.size() ? expected[k] : "(none)")
                  << "\n+++ printout line " << k + 1 << ": " << (k < actual.size() ? actual[k] : "(none)") << "\n";
  return ScriptFail(oError, "the printout differs from " + Quote(name));
}

// The table is built on the first call, so static objects in other source files can register verbs
// during start-up, whatever order they are initialized in.
std::map<std::string, VerbEntry>& Verbs() {
  static std::map<std::string, VerbEntry> s_verbs = {
      {"in", {1, 1, &VerbIn}},
      {"set", {2, 2, &VerbSet}},
      {"choose", {2, 2, &VerbChoose}},
      {"select", {1, -1, &VerbSelect}},
      {"activate", {1, 1, &VerbActivate}},
      {"press", {1, 1, &VerbPress}},
      {"ok", {0, 0, DialogButtonVerb(CATDlgDialog::OK)}},
      {"apply", {0, 0, DialogButtonVerb(CATDlgDialog::Apply)}},
      {"cancel", {0, 0, DialogButtonVerb(CATDlgDialog::Cancel)}},
      {"close", {0, 0, &VerbClose}},
      {"answer", {2, 2, &VerbAnswer}},
      {"print dialog", {0, 1, &VerbPrintDialog}},
      {"expect", {1, 1, &VerbExpect}},
  };
  return s_verbs;
}

// ---- The run ------------------------------------------------------------------------------

class RunContext : public Context {
 public:
  RunContext(std::ostream& oOut, const std::string& iFolder, bool iStrict)
      : m_out(oOut), m_folder(iFolder), m_strict(iStrict) {}

  // Looks the dialog up by name on every call instead of keeping a pointer, which could dangle
  // once a statement has closed the dialog.
  CATDlgDialog* GetCurrentDialog(std::string* oError) override {
    if (m_dialog.IsNull()) {
      ScriptFail(oError, "no dialog: name one with `in DIALOG` first");
      return nullptr;
    }
    return CATDialogDriver::FindDialog(m_dialog, oError);
  }
  void SetCurrentDialog(const CATUnicodeString& iName) override { m_dialog = iName; }
  std::ostream& Out() override { return m_out; }
  void SetLastPrintout(const std::string& iText) override { m_printout = iText; }
  const std::string& GetLastPrintout() const override { return m_printout; }
  const std::string& GetScriptFolder() const override { return m_folder; }
  bool IsStrict() const override { return m_strict; }

 private:
  // A reference, so the stream must outlive the context; RunStream keeps its context as a local
  // for this reason.
  std::ostream& m_out;
  std::string m_folder;
  bool m_strict;
  // Null until the first `in` succeeds, which is how GetCurrentDialog tells that no dialog was
  // named.
  CATUnicodeString m_dialog;
  std::string m_printout;
};

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// Carries out one statement; false with the reason.
bool RunStatement(RunContext& ioContext, const std::vector<std::string>& iWords, std::string* oError) {
  std::map<std::string, VerbEntry>& verbs = Verbs();
  const std::string& verb = iWords[0];
  // Index of the first argument word: 1 after a one-word verb, 2 after a two-word verb.
  size_t first = 1;
  auto found = verbs.end();
  if (iWords.size() > 1) {
    // The two-word name is tried first and wins over a one-word verb. `print dialog Foo` finds
    // "print dialog" and leaves one argument, Foo.
    found = verbs.find(verb + " " + iWords[1]);
    if (found != verbs.end()) first = 2;
  }
  if (found == verbs.end()) found = verbs.find(verb);
  if (found == verbs.end()) {
    // A verb of two words: name its kinds.
    std::string kinds;
    // The compared prefix includes the space, so "print" collects "dialog" and any other kind
    // registered under it, while "pri" collects nothing and is reported as unknown.
    for (const auto& entry : verbs)
      if (entry.first.compare(0, verb.size() + 1, verb + " ") == 0)
        kinds += (kinds.empty() ? "" : ", ") + entry.first.substr(verb.size() + 1);
    if (kinds.empty()) return ScriptFail(oError, "unknown verb " + Quote(verb));
    if (iWords.size() < 2) return ScriptFail(oError, "missing argument: " + verb + " " + kinds);
    return ScriptFail(oError, "unknown statement " + Quote(verb + " " + iWords[1]) + " (" + verb + " " + kinds + ")");
  }
  const std::string name = found->first;
  const VerbEntry entry = found->second;  // the verb may register or remove verbs
  // Cannot wrap below zero: first is 2 only when there are at least two words.
  const int count = static_cast<int>(iWords.size() - first);
  if (count < entry.minArguments) return ScriptFail(oError, "missing argument: " + name + " takes " +
                                                          std::to_string(entry.minArguments) + (entry.maxArguments == entry.minArguments ? "" : " or more"));
  if (entry.maxArguments >= 0 && count > entry.maxArguments)
    return ScriptFail(oError, "too many arguments: " + name + " takes at most " + std::to_string(entry.maxArguments));
  Arguments arguments;
  for (size_t i = first; i < iWords.size(); ++i) arguments.emplace_back(iWords[i]);
  return entry.verb(ioContext, arguments, oError);
}

}  // namespace

// An existing name is replaced, built-in verbs included; an empty name or empty function is
// ignored silently. RunStatement joins two words with one space, so a two-word name must be
// registered with exactly one.
void CATDlgScriptRunner::RegisterVerb(const std::string& iName, int iMinArguments, int iMaxArguments, Verb iVerb) {
  if (iName.empty() || !iVerb) return;
  Verbs()[iName] = VerbEntry{iMinArguments, iMaxArguments, std::move(iVerb)};
}

void CATDlgScriptRunner::UnregisterVerb(const std::string& iName) { Verbs().erase(iName); }

bool CATDlgScriptRunner::IsVerbRegistered(const std::string& iName) { return Verbs().count(iName) != 0; }

// The map keeps its keys sorted, so the list comes out in order of name.
std::vector<CATDlgScriptRunner::VerbInfo> CATDlgScriptRunner::GetVerbs() {
  std::vector<VerbInfo> verbs;
  for (const auto& entry : Verbs()) verbs.push_back(VerbInfo{entry.first, entry.second.minArguments, entry.second.maxArguments});
  return verbs;
}

// A blank or comment line succeeds with no words, which RunStream tests for. On failure oWords is
// left untouched, since the words are swapped in only at the end.
bool CATDlgScriptRunner::SplitStatement(const std::string& iLine, std::vector<std::string>* oWords,
                                        std::string* oError) {
  std::vector<std::string> words;
  size_t i = 0;
  const size_t n = iLine.size();
  while (i < n) {
    if (iLine[i] == ' ' || iLine[i] == '\t' || iLine[i] == '\r') {
      ++i;
      continue;
    }
    // Reached only where a word would start, so `a#b` and `"#1"` keep their number sign.
    if (iLine[i] == '#') break;  // a comment
    std::string word;
    bool quoted = false;
    while (i < n) {
      const char c = iLine[i];
      if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
      // Quotes toggle inside a word rather than delimit it: `a"b c"d` becomes the one word `ab
      // cd`, and `""` gives an empty word that still counts as an argument.
      if (c == '"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      // A backslash escapes only a quote or another backslash, and only between quotes. Elsewhere
      // it is an ordinary character, so `C:\temp` stays as written.
      if (quoted && c == '\\' && i + 1 < n && (iLine[i + 1] == '"' || iLine[i + 1] == '\\')) {
        word += iLine[i + 1];
        i += 2;
        continue;
      }
      // Variables are expanded inside quotes as well. The value is appended without being scanned
      // again, so its spaces, quotes and dollar signs stay literal: with DIR set to `my parts`,
      // `$DIR/a` is the single word `my parts/a`.
      if (c == '$') {
        if (i + 1 < n && iLine[i + 1] == '$') {
          word += '$';
          i += 2;
          continue;
        }
        // The longest run of name characters is taken, so `$DIR2` reads DIR2, not DIR. A digit
        // right after the sign starts no name, and `$5` fails as a lone $.
        size_t end = i + 1;
        if (end < n && IsNameStart(iLine[end]))
          while (end < n && IsNameChar(iLine[end])) ++end;
        const std::string variable = iLine.substr(i + 1, end - i - 1);
        if (variable.empty()) return ScriptFail(oError, "a lone $ (write $$ for a dollar sign)");
        const char* value = std::getenv(variable.c_str());
        if (!value) return ScriptFail(oError, "$" + variable + " is not set");
        word += value;
        i = end;
        continue;
      }
      word += c;
      ++i;
    }
    // A quoted text cannot run on to the next line, because each line is split by itself.
    if (quoted) return ScriptFail(oError, "a quote is not closed");
    words.push_back(word);
  }
  if (oWords) oWords->swap(words);
  return true;
}

int CATDlgScriptRunner::Run(const std::string& iText, const std::string& iFolder, bool iStrict,
                            std::ostream& oTranscript) {
  std::istringstream in(iText);
  return RunStream(in, iFolder, iStrict, oTranscript, nullptr);
}

// Returns 0 when no statement failed and 1 otherwise, even if later groups succeed with iGoOn. The
// driver's mode and output stream are global to the run: they are saved here and put back after
// the loop, so the loop is left by break, not by return.
int CATDlgScriptRunner::RunStream(std::istream& iIn, const std::string& iFolder, bool iStrict, std::ostream& oTranscript,
                                  std::ostream* oPrompt, bool iGoOn) {
  const CATDialogDriver::Mode previousMode = CATDialogDriver::GetMode();
  std::ostream* pPreviousOut = CATDialogDriver::SetOutputStream(&oTranscript);
  CATDialogDriver::SetMode(CATDialogDriver::Default);
  RunContext context(oTranscript, iFolder.empty() ? std::string(".") : iFolder, iStrict);
  int result = 0;
  std::string line;
  bool skipping = false;  // after a failure with iGoOn: up to the next comment line
  // The count goes up for blank, comment and skipped lines too, so the number in a failure message
  // is the line's place in the script.
  for (int number = 1;; ++number) {
    // What ran so far is out before the next line is awaited (a reader at a prompt or a pipe).
    oTranscript.flush();
    if (oPrompt) *oPrompt << "cadhost> " << std::flush;
    if (!std::getline(iIn, line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (skipping) {
      // The comment line that ends the skipping is then handled like any other: it is echoed,
      // splits into no words and drops the queued answers.
      if (line[line.find_first_not_of(" \t")] != '#') {
        oTranscript << "> " << line << "\nskipped\n";
        continue;
      }
      skipping = false;
    }
    oTranscript << "> " << line << "\n";
    std::vector<std::string> words;
    std::string error;
    bool done = SplitStatement(line, &words, &error);
    if (done && words.empty()) {
      // A comment. Going on after failures, it also ends a group of statements: the answers
      // that no box of the group took are dropped, so that none answers a box of a later group.
      if (iGoOn) CATDialogDriver::DropQueuedAnswers();
      continue;
    }
    // Sizes before the statement, so that the strict checks below judge only the boxes and reports
    // it added.
    const size_t boxesBefore = CATDialogDriver::GetShownBoxes().size();
    const size_t reportsBefore = CATDialogDriver::GetFailureReports().size();
    if (done) done = RunStatement(context, words, &error);
    // Checked only after success, so a statement that failed by itself keeps its own reason.
    if (done && iStrict) {
      const std::vector<CATDialogDriver::Box>& boxes = CATDialogDriver::GetShownBoxes();
      for (size_t b = boxesBefore; b < boxes.size() && done; ++b) {
        // Boxes marked scripted or notice pass; the first other one fails the statement, even
        // though its verb succeeded.
        if (boxes[b].scripted || boxes[b].notice) continue;
        error = "unexpected message box " + Quote(boxes[b].id.StdString());
        if (!boxes[b].expected.IsNull()) error += " (the answer waits for box " + Quote(boxes[b].expected.StdString()) + ")";
        done = false;
      }
      // A failure the add-in reported otherwise (its information list) ends the script too.
      const std::vector<CATUnicodeString>& reports = CATDialogDriver::GetFailureReports();
      if (done && reports.size() > reportsBefore) {
        error = "the statement ended in a failure shown in the " + reports[reportsBefore].StdString();
        done = false;
      }
    }
    if (!done) {
      oTranscript << "line " << number << ": " << error << "\n";
      result = 1;
      if (!iGoOn) break;
      skipping = true;
    }
  }
  oTranscript.flush();
  // Answers still waiting are dropped so that they cannot answer a box after this run.
  CATDialogDriver::DropQueuedAnswers();
  CATDialogDriver::SetMode(previousMode);
  CATDialogDriver::SetOutputStream(pPreviousOut);
  return result;
}

int CATDlgScriptRunner::RunFile(const std::string& iPath, bool iStrict, std::ostream& oTranscript) {
  // Only a regular file is a script: a folder reads as nothing, and a device or a pipe may never
  // end (/dev/zero). Either is a wrong argument, refused before anything runs.
  struct stat info;
  std::ifstream in;
  // stat follows symbolic links, so a link to a regular file is accepted.
  if (::stat(iPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) in.open(iPath, std::ios::binary);
  std::stringstream text;
  if (in.is_open()) text << in.rdbuf();
  // An empty file is not an error: copying nothing sets the fail bit of text, not the bad bit of
  // in, so it runs as a script without statements and gives 0. The 2 below sets an unreadable
  // script apart from a failed statement.
  if (!in.is_open() || in.bad()) {
    oTranscript << "cannot read the script " << Quote(iPath) << ": not a readable regular file\n";
    return 2;
  }
  const size_t slash = iPath.rfind('/');
  // `scripts/a.txt` gives "scripts" and `a.txt` gives ".". For `/a.txt` the slash is at 0 and
  // substr would return an empty string, which RunStream would turn into "." instead of the root.
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : iPath.substr(0, slash));
  return Run(text.str(), folder, iStrict, oTranscript);
}
