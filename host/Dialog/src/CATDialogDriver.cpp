/*
 * Plays the user for dialogs without a screen: it answers message boxes, finds widgets by name and
 * performs gestures on them. A gesture looks its widget up through Target, which refuses a missing
 * or unusable one with a reason, then acts on the widget and ends the event, at which point
 * requested destructions take place. Message boxes take their answer from a queue filled
 * beforehand, or else their default, and each is recorded. The queue, the records, the mode and
 * the registered finders live in one state shared by the whole process.
 */
#include "CATDialogDriver.h"

#include <algorithm>
#include <deque>
#include <iostream>

#include "CATDialog.h"
#include "CATDlgCheckButton.h"
#include "CATDlgCombo.h"
#include "CATDlgDialog.h"
#include "CATDlgEditor.h"
#include "CATDlgMultiList.h"
#include "CATDlgPushButton.h"
#include "CATDlgRadioButton.h"
#include "CATDlgSelectorList.h"

namespace {

struct QueuedAnswer {
  int answer;
  CATUnicodeString boxId;  // empty: any box
};

// Reset clears only the answers, the boxes and the failure reports; the mode, the stream, the
// finders and the notice count outlast it.
struct DriverState {
  CATDialogDriver::Mode mode = CATDialogDriver::Default;
  std::deque<QueuedAnswer> answers;
  std::vector<CATDialogDriver::Box> boxes;
  std::vector<CATUnicodeString> failureReports;
  // Null stands for std::cout.
  std::ostream* out = nullptr;
  std::vector<CATDialogDriver::FieldFinder> finders;
  int notices = 0;  // NoticeScopes alive
};

DriverState& State() {
  // Made on first use, so a finder registered by a static initializer of another source finds it
  // ready.
  static DriverState s_state;
  return s_state;
}

const char* AnswerName(int iAnswer) {
  switch (iAnswer) {
    case CATDlgNfyAnswerOK: return "OK";
    case CATDlgNfyAnswerCancel: return "Cancel";
    case CATDlgNfyAnswerYes: return "Yes";
    case CATDlgNfyAnswerNo: return "No";
    case CATDlgNfyAnswerRetry: return "Retry";
    default: return "?";
  }
}

void PrintBox(std::ostream& oStream, const CATDialogDriver::Box& iBox) {
  oStream << "[Message box] " << iBox.title.StdString() << "\n"
          << iBox.message.StdString() << "\n"
          << "[Answer] " << AnswerName(iBox.answer) << (iBox.scripted ? "" : " (default)");
  // Set only when the first queued answer names another box; it shows why this box got its
  // default.
  if (!iBox.expected.IsNull())
    oStream << " (box " << iBox.id.StdString() << ", the answer waits for box " << iBox.expected.StdString() << ")";
  oStream << std::endl;
}

std::string Quote(const CATUnicodeString& iText) { return "\"" + iText.StdString() + "\""; }

// ---- Finding widgets ----------------------------------------------------------------------

std::vector<CATUnicodeString> SplitPath(const CATUnicodeString& iPath) {
  std::vector<CATUnicodeString> names;
  const std::string& path = iPath.StdString();
  size_t start = 0;
  // Gives at least one name, which FindWidget relies on when it takes the first. "a/b" gives a and
  // b; "a/" gives a and an empty name.
  for (;;) {
    const size_t end = path.find('/', start);
    names.emplace_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return names;
}

// Depth first, in creation order: the descendants of iFrom named names[iIndex], the last of
// which the filter accepts.
CATDialog* FindAlong(const CATDialog* iFrom, const std::vector<CATUnicodeString>& iNames, size_t iIndex,
                     CATDialogDriver::WidgetFilter iFilter) {
  for (int i = 0; i < iFrom->GetChildCount(); ++i) {
    CATDialog* pChild = iFrom->GetChild(i);
    // A named child that leads to no result does not end the search: the code below still looks
    // under it for the same name.
    if (iNames[iIndex] == pChild->GetName().CastToCharPtr()) {
      if (iIndex + 1 == iNames.size()) {
        if (!iFilter || iFilter(pChild)) return pChild;
      } else if (CATDialog* pFound = FindAlong(pChild, iNames, iIndex + 1, iFilter)) {
        return pFound;
      }
    }
    // The index stays the same here, so a path may leave out levels: Frame/Go finds Go in an inner
    // frame of Frame.
    if (CATDialog* pFound = FindAlong(pChild, iNames, iIndex, iFilter)) return pFound;
  }
  return nullptr;
}

bool IsEditable(const CATDialog* iWidget) {
  if (iWidget->IsAKindOf("CATDlgEditor")) return true;
  // A combo box without entry offers only its lines, so text cannot be typed into it; ChooseLine
  // serves it.
  return iWidget->IsAKindOf("CATDlgCombo") && static_cast<const CATDlgCombo*>(iWidget)->AllowsEntry();
}
bool IsCombo(const CATDialog* iWidget) { return iWidget->IsAKindOf("CATDlgCombo") != 0; }
bool IsList(const CATDialog* iWidget) {
  return iWidget->IsAKindOf("CATDlgSelectorList") || iWidget->IsAKindOf("CATDlgMultiList");
}
bool IsToggle(const CATDialog* iWidget) {
  return iWidget->IsAKindOf("CATDlgCheckButton") || iWidget->IsAKindOf("CATDlgRadioButton");
}
bool IsPushButton(const CATDialog* iWidget) { return iWidget->IsAKindOf("CATDlgPushButton") != 0; }

bool DriverFail(std::string* oError, const std::string& iMessage) {
  // The result is false whatever the message, so callers can return this call directly; a null
  // oError just drops the reason.
  if (oError) *oError = iMessage;
  return false;
}

// The widget for a gesture, or null with the reason.
CATDialog* Target(CATDlgDialog* iDialog, const CATUnicodeString& iField, CATDialogDriver::WidgetFilter iFilter,
                  const char* iWhat, std::string* oError) {
  if (!iDialog) {
    DriverFail(oError, "no dialog");
    return nullptr;
  }
  CATDialog* pWidget = CATDialogDriver::FindWidget(iDialog, iField, iFilter);
  if (!pWidget) {
    DriverFail(oError, std::string("no ") + iWhat + " " + Quote(iField) + " in dialog " +
                     Quote(CATUnicodeString(iDialog->GetName().CastToCharPtr())));
    return nullptr;
  }
  // IsUsable looks at the fathers as well, but the message says "disabled" only for the widget's
  // own state. A hidden widget, or an enabled one in a disabled frame, is reported as "not
  // usable".
  if (!pWidget->IsUsable()) {
    DriverFail(oError, std::string(iWhat) + " " + Quote(iField) + " is " +
                     (pWidget->GetSensitivity() == CATDlgDisable ? "disabled" : "not usable"));
    return nullptr;
  }
  return pWidget;
}

void PrintWidget(const CATDialog* iDialog, int iDepth, std::ostream& oStream) {
  oStream << std::string(static_cast<size_t>(iDepth) * 2, ' ') << iDialog->IsA() << " \""
          << iDialog->GetName().CastToCharPtr() << "\"";
  if (iDialog->HasGridConstraints()) {
    const CATDlgGridConstraints& grid = iDialog->GetGridConstraints();
    oStream << " cell " << grid.row << "," << grid.column;
    // The column span comes first, while the cell before it is printed as row, column.
    if (grid.columnSpan != 1 || grid.rowSpan != 1) oStream << " span " << grid.columnSpan << "," << grid.rowSpan;
  }
  // Back to decimal at once: the stream keeps its base, and the cells of the next widgets would
  // otherwise come out in hexadecimal.
  oStream << " style 0x" << std::hex << iDialog->GetStyle() << std::dec;
  oStream << (iDialog->GetSensitivity() == CATDlgDisable ? " disabled" : " enabled");
  oStream << (iDialog->GetVisibility() == CATDlgHide ? " hidden" : " shown");
  const CATUnicodeString content = iDialog->GetPrintedContent();
  if (!content.IsNull()) oStream << " " << content.StdString();
  oStream << "\n";
  for (int i = 0; i < iDialog->GetChildCount(); ++i) PrintWidget(iDialog->GetChild(i), iDepth + 1, oStream);
}

}  // namespace

void CATDialogDriver::SetMode(Mode iMode) { State().mode = iMode; }

CATDialogDriver::Mode CATDialogDriver::GetMode() { return State().mode; }

void CATDialogDriver::QueueAnswer(int iAnswerCode) { State().answers.push_back({iAnswerCode, CATUnicodeString()}); }

void CATDialogDriver::QueueAnswer(int iAnswerCode, const CATUnicodeString& iBoxId) {
  // An answer with a box id waits at the head of the queue until that box appears, and holds back
  // the answers queued behind it.
  State().answers.push_back({iAnswerCode, iBoxId});
}

int CATDialogDriver::GetQueuedAnswerCount() { return static_cast<int>(State().answers.size()); }

void CATDialogDriver::DropQueuedAnswers() { State().answers.clear(); }

const std::vector<CATDialogDriver::Box>& CATDialogDriver::GetShownBoxes() { return State().boxes; }

void CATDialogDriver::RecordFailureReport(const CATUnicodeString& iWhere) { State().failureReports.push_back(iWhere); }

const std::vector<CATUnicodeString>& CATDialogDriver::GetFailureReports() { return State().failureReports; }

// A count rather than a flag, so that scopes can nest: boxes are notices until the outermost scope
// ends.
CATDialogDriver::NoticeScope::NoticeScope() { ++State().notices; }

CATDialogDriver::NoticeScope::~NoticeScope() { --State().notices; }

std::vector<CATDialogDriver::Box> CATDialogDriver::GetUnexpectedBoxes() {
  std::vector<Box> unexpected;
  // A notice may take its default answer without being unexpected; so may no other box.
  for (const Box& box : State().boxes)
    if (!box.scripted && !box.notice) unexpected.push_back(box);
  return unexpected;
}

std::ostream* CATDialogDriver::SetOutputStream(std::ostream* iStream) {
  // The former stream is returned so that the caller can put it back.
  std::ostream* previous = State().out;
  State().out = iStream;
  return previous;
}

void CATDialogDriver::Reset() {
  // Runs first, so that boxes shown by end-of-event tasks are cleared with the others and do not
  // leak into the next run.
  CATCommand::ProcessEndOfEvent();
  State().answers.clear();
  State().boxes.clear();
  State().failureReports.clear();
}

// Dialogs whose destruction was requested go here, so a gesture must not touch its widget or
// dialog after this call.
void CATDialogDriver::EndEvent() { CATCommand::ProcessEndOfEvent(); }

CATUnicodeString CATDialogDriver::BoxId(const CATString& iName, const CATUnicodeString& iTitle) {
  const std::string& title = iTitle.StdString();
  size_t start = title.size();
  while (start > 0 && title[start - 1] >= '0' && title[start - 1] <= '9') --start;
  // The number must be the whole title or follow a space. "Error 1042" gives 1042; "Page2" has a
  // letter before the digit and "Error" has no digits, so both give the object name.
  if (start < title.size() && (start == 0 || title[start - 1] == ' ')) return CATUnicodeString(title.substr(start));
  return CATUnicodeString(iName.CastToCharPtr());
}

int CATDialogDriver::AnswerBox(const CATString& iName, CATDlgStyle iStyle, const CATUnicodeString& iTitle,
                               const CATUnicodeString& iMessage, int iDefaultAnswer) {
  DriverState& state = State();
  // Starts as an unscripted box with its default answer; a matching queued answer changes both
  // below.
  Box box{iName, iStyle, iTitle, iMessage, iDefaultAnswer, false, BoxId(iName, iTitle), CATUnicodeString(),
          state.notices > 0};
  if (!state.answers.empty()) {
    // Only the first answer is considered, which keeps the scripted order. With Yes for box 12
    // queued before a No for any box, box 7 gets its default and leaves both in place; box 12 then
    // takes Yes, and the box after it No.
    const QueuedAnswer& next = state.answers.front();
    if (next.boxId.IsNull() || next.boxId == box.id) {
      box.answer = next.answer;
      box.scripted = true;
      state.answers.pop_front();
    } else {
      box.expected = next.boxId;
    }
  }
  state.boxes.push_back(box);
  // Strict mode stays silent about scripted boxes and notices and reports the rest on the error
  // stream; the other modes print every box.
  if (state.mode == Strict) {
    if (!box.scripted && !box.notice) {
      std::cerr << "unexpected message box: ";
      PrintBox(std::cerr, box);
    }
  } else {
    PrintBox(state.out ? *state.out : std::cout, box);
  }
  return box.answer;
}

CATDlgDialog* CATDialogDriver::FindDialog(const CATUnicodeString& iName, std::string* oError) {
  const std::vector<CATDlgDialog*>& dialogs = CATDlgDialog::GetDialogs();
  bool hidden = false;
  // From the end of the list, so that among dialogs of the same name the one listed last wins.
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
    if (iName != (*it)->GetName().CastToCharPtr()) continue;
    if ((*it)->GetVisibility() == CATDlgShow && !(*it)->IsDestructionRequested()) return *it;
    // Also reached by a shown dialog that is waiting for its destruction; the message then says
    // that none is shown.
    hidden = true;
  }
  DriverFail(oError, "no dialog " + Quote(iName) + (hidden ? " is shown" : ""));
  return nullptr;
}

void CATDialogDriver::AddFieldFinder(FieldFinder iFinder) {
  std::vector<FieldFinder>& finders = State().finders;
  // Null and repeated finders are ignored, so registering twice is harmless and one removal is
  // enough.
  if (iFinder && std::find(finders.begin(), finders.end(), iFinder) == finders.end()) finders.push_back(iFinder);
}

void CATDialogDriver::RemoveFieldFinder(FieldFinder iFinder) {
  std::vector<FieldFinder>& finders = State().finders;
  finders.erase(std::remove(finders.begin(), finders.end(), iFinder), finders.end());
}

CATDialog* CATDialogDriver::FindWidget(CATDialog* iDialog, const CATUnicodeString& iPath, WidgetFilter iFilter) {
  if (!iDialog || iPath.IsNull()) return nullptr;
  std::vector<CATUnicodeString> names = SplitPath(iPath);
  // The path is tried as given first, so a child bearing the dialog's own name is found before
  // that name is taken as a prefix.
  if (CATDialog* pFound = FindAlong(iDialog, names, 0, iFilter)) return pFound;
  // A path that is only the dialog's name is not shortened: FindAlong needs at least one name to
  // compare.
  if (names.size() > 1 && names.front() == iDialog->GetName().CastToCharPtr()) {
    names.erase(names.begin());
    if (CATDialog* pFound = FindAlong(iDialog, names, 0, iFilter)) return pFound;
  }
  // The last resort, in registration order; the finders get the whole path, with the dialog's name
  // still in front.
  for (FieldFinder finder : State().finders)
    if (CATDialog* pFound = finder(iDialog, iPath, iFilter)) return pFound;
  return nullptr;
}

bool CATDialogDriver::TypeText(CATDlgDialog* iDialog, const CATUnicodeString& iField, const CATUnicodeString& iText,
                               std::string* oError) {
  CATDialog* pWidget = Target(iDialog, iField, &IsEditable, "editor", oError);
  if (!pWidget) return false;
  if (pWidget->IsAKindOf("CATDlgCombo")) {
    // A combo box takes the whole text in one step, unlike an editor, which gets it character by
    // character.
    static_cast<CATDlgCombo*>(pWidget)->TypeField(iText);
    EndEvent();
    return true;
  }
  CATDlgEditor* pEditor = static_cast<CATDlgEditor*>(pWidget);
  if (pEditor->IsReadOnly()) return DriverFail(oError, "editor " + Quote(iField) + " is read-only");
  // The editor is held by a reference while it is typed into: a callback may destroy it.
  pEditor->AddRef();
  const int length = iText.GetLengthInChar();
  // The first character replaces the old text as typing over a full selection does: "12" over
  // "abc" becomes Edit(0, 3, "1") and then Edit(1, 0, "2"). An empty text only deletes, and makes
  // no edit at all in an empty editor.
  if (pEditor->GetTextLength() > 0) pEditor->Edit(0, pEditor->GetTextLength(), iText.SubString(0, length > 0 ? 1 : 0));
  else if (length > 0) pEditor->Edit(0, 0, iText.SubString(0, 1));
  // Each character goes in behind those before it. The check comes before every edit, as any of
  // them may have led a callback to destroy the editor.
  for (int i = 1; i < length && !pEditor->IsDestroyed(); ++i) pEditor->Edit(i, 0, iText.SubString(i, 1));
  pEditor->Release();
  EndEvent();
  return true;
}

bool CATDialogDriver::ChooseLine(CATDlgDialog* iDialog, const CATUnicodeString& iField, const CATUnicodeString& iLine,
                                 std::string* oError) {
  CATDialog* pWidget = Target(iDialog, iField, &IsCombo, "combo box", oError);
  if (!pWidget) return false;
  CATDlgCombo* pCombo = static_cast<CATDlgCombo*>(pWidget);
  for (int row = 0; row < pCombo->GetLineCount(); ++row) {
    CATUnicodeString text;
    pCombo->GetLine(text, row);
    // The first line with this text is chosen; a later line with the same text cannot be reached
    // from here.
    if (text == iLine) {
      pCombo->Choose(row);
      EndEvent();
      return true;
    }
  }
  return DriverFail(oError, "no line " + Quote(iLine) + " in combo box " + Quote(iField));
}

bool CATDialogDriver::SelectRows(CATDlgDialog* iDialog, const CATUnicodeString& iField,
                                 const std::vector<CATUnicodeString>& iRows, std::string* oError) {
  CATDialog* pWidget = Target(iDialog, iField, &IsList, "list", oError);
  if (!pWidget) return false;
  CATDlgSelectorList* pSelector =
      pWidget->IsAKindOf("CATDlgSelectorList") ? static_cast<CATDlgSelectorList*>(pWidget) : nullptr;
  // The IsList filter lets only two classes through, so a widget that is not a selector list must
  // be a multi-column list. Exactly one of the two pointers is set from here on.
  CATDlgMultiList* pMulti = pSelector ? nullptr : static_cast<CATDlgMultiList*>(pWidget);
  const int count = pSelector ? pSelector->GetLineCount() : pMulti->GetLineCount();
  std::vector<int> rows;
  for (const CATUnicodeString& wanted : iRows) {
    int found = -1;
    for (int row = 0; row < count && found < 0; ++row) {
      CATUnicodeString text;
      if (pSelector) {
        pSelector->GetLine(text, row);
        if (text == wanted) found = row;
      } else {
        pMulti->GetColumnItem(0, text, row);
        // A row of a multi-column list can be named by its first column alone or by its whole row
        // text; the first row that fits either way wins.
        if (text == wanted || pMulti->GetRowText(row) == wanted) found = row;
      }
    }
    // Every row is looked up before any is selected, so an unknown row leaves the selection as it
    // was.
    if (found < 0) return DriverFail(oError, "no row " + Quote(wanted) + " in list " + Quote(iField));
    rows.push_back(found);
  }
  // The rows are known to exist, so a selector list can refuse them only because it takes a single
  // row and got several.
  const int done = pSelector ? pSelector->SelectRows(rows) : pMulti->SelectRows(rows);
  if (!done) return DriverFail(oError, "list " + Quote(iField) + " takes one row at most");
  EndEvent();
  return true;
}

bool CATDialogDriver::Activate(CATDlgDialog* iDialog, const CATUnicodeString& iField, std::string* oError) {
  CATDialog* pWidget = Target(iDialog, iField, &IsToggle, "check or radio button", oError);
  if (!pWidget) return false;
  // The IsToggle filter accepts check and radio buttons only, which is what makes the cast in the
  // other branch valid.
  if (pWidget->IsAKindOf("CATDlgCheckButton"))
    static_cast<CATDlgCheckButton*>(pWidget)->Activate();
  else
    static_cast<CATDlgRadioButton*>(pWidget)->Activate();
  EndEvent();
  return true;
}

bool CATDialogDriver::Press(CATDlgDialog* iDialog, const CATUnicodeString& iButton, std::string* oError) {
  CATDialog* pWidget = Target(iDialog, iButton, &IsPushButton, "button", oError);
  if (!pWidget) return false;
  static_cast<CATDlgPushButton*>(pWidget)->Press();
  EndEvent();
  return true;
}

bool CATDialogDriver::PressDialogButton(CATDlgDialog* iDialog, int iButton, std::string* oError) {
  // Indexed by the button value, so the names must stay in the order of CATDlgDialog::Button.
  static const char* const kNames[] = {"OK", "Apply", "Cancel", "Close"};
  if (!iDialog) return DriverFail(oError, "no dialog");
  // Checked before the value is cast or used as an index into kNames.
  if (iButton < CATDlgDialog::OK || iButton > CATDlgDialog::Close) return DriverFail(oError, "no such dialog button");
  const std::string dialogName = Quote(CATUnicodeString(iDialog->GetName().CastToCharPtr()));
  if (!iDialog->HasButton(static_cast<CATDlgDialog::Button>(iButton)))
    return DriverFail(oError, "dialog " + dialogName + " has no " + kNames[iButton] + " button");
  if (!iDialog->IsUsable()) return DriverFail(oError, "dialog " + dialogName + " is not usable");
  // A dialog button has a sensitivity of its own, which IsUsable on the dialog does not cover.
  if (iDialog->GetButtonSensitivity(static_cast<CATDlgDialog::Button>(iButton)) == CATDlgDisable)
    return DriverFail(oError, "the " + std::string(kNames[iButton]) + " button of dialog " + dialogName + " is insensitive");
  iDialog->PressButton(static_cast<CATDlgDialog::Button>(iButton));
  EndEvent();
  return true;
}

bool CATDialogDriver::Close(CATDlgDialog* iDialog, std::string* oError) {
  if (!iDialog) return DriverFail(oError, "no dialog");
  // Goes through the button when there is one, so an insensitive Close button makes this fail too;
  // a dialog without one is closed by CloseWindow.
  if (iDialog->HasButton(CATDlgDialog::Close)) return PressDialogButton(iDialog, CATDlgDialog::Close, oError);
  iDialog->CloseWindow();
  EndEvent();
  return true;
}

void CATDialogDriver::Print(const CATDialog* iDialog, std::ostream& oStream) {
  // A null dialog prints nothing.
  if (iDialog) PrintWidget(iDialog, 0, oStream);
}
