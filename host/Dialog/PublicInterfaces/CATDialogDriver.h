// The driver of the headless dialogs: the script side of every box and dialog.
//
// Message boxes take their answers from a queue that the script (a test or the host shell)
// fills beforehand, and every box shown is recorded. An answer can be meant for a box of one
// id: the box's message number (the number that ends its title, as in "Error 1041"), or its
// name when its title ends in no number. A box that finds no scripted answer, or finds one
// meant for another id (which then stays queued), is an "unexpected message box":
//   - mode Strict (tests): it is recorded as unexpected (GetUnexpectedBoxes), reported on
//     standard error, and answered with its default answer; a test asserts that none occurred;
//   - mode Default (host shell): it takes its default answer and is printed to the output.
// A notice (a box shown while a NoticeScope lives: the add-in telling the user of what the user
// did, such as an interrupted load) is shown, answered and printed like any box, but it is never
// unexpected: it needs no scripted answer.
//
// Dialogs and widgets. The driver finds a shown dialog by name and a widget of it by name
// path ("Frame/field": each name found among the descendants of the one before, depth first
// in creation order; the dialog's own name may start the path), or through the field finders
// that libraries register (a form field by attribute name). The user's gestures (typing into
// an editor, choosing a combo line, selecting list rows, clicking check and radio buttons,
// pressing buttons, the dialog's buttons and its close box) run the callbacks synchronously
// and end the event. A gesture on a widget that cannot take it (insensitive, hidden, another
// kind, a line that is not there) does nothing and fails with a message.
#ifndef CATDialogDriver_h
#define CATDialogDriver_h

#include <iosfwd>
#include <string>
#include <vector>

#include "CATDlgUtility.h"
#include "CATString.h"
#include "CATUnicodeString.h"

class CATDialog;
class CATDlgDialog;

class CATDialogDriver {
 public:
  enum Mode { Default = 0, Strict = 1 };

  // What a box showed and how it was answered.
  struct Box {
    CATString name;
    CATDlgStyle style;
    CATUnicodeString title;
    CATUnicodeString message;
    int answer;
    bool scripted;              // false: no scripted answer was waiting for it
    CATUnicodeString id;        // its message number, else its name
    CATUnicodeString expected;  // the id the waiting answer was meant for, when it was another
    bool notice;                // shown as a notice: never unexpected
  };

  // While it lives, the boxes shown are notices.
  class NoticeScope {
   public:
    NoticeScope();
    ~NoticeScope();
    NoticeScope(const NoticeScope&) = delete;
    NoticeScope& operator=(const NoticeScope&) = delete;
  };

  static void SetMode(Mode iMode);
  static Mode GetMode();

  // Queues the answer code (CATDlgNfyAnswer*) for the next box that is shown; with an id, only
  // a box of that id takes it.
  static void QueueAnswer(int iAnswerCode);
  static void QueueAnswer(int iAnswerCode, const CATUnicodeString& iBoxId);
  static int GetQueuedAnswerCount();
  static void DropQueuedAnswers();

  // Every box shown since the last reset, in order; the boxes that found no scripted answer
  // (notices apart).
  static const std::vector<Box>& GetShownBoxes();
  static std::vector<Box> GetUnexpectedBoxes();

  // A failure reported in another way than a box (the add-in's information list shown as the
  // end of a failed command): recorded, so that a strict script stops on it as on a box.
  static void RecordFailureReport(const CATUnicodeString& iWhere);
  // Every such report since the last reset, in order.
  static const std::vector<CATUnicodeString>& GetFailureReports();

  // Where boxes are printed in mode Default (null: standard output). Returns the previous one.
  static std::ostream* SetOutputStream(std::ostream* iStream);

  // Drops queued answers and the record of boxes, and destroys the dialogs whose delayed
  // destruction is pending. The mode and the field finders are kept.
  static void Reset();
  // The end of the current event: delayed destructions run.
  static void EndEvent();

  // Used by CATDlgNotify::DisplayBlocked: records the box and returns its answer.
  static int AnswerBox(const CATString& iName, CATDlgStyle iStyle, const CATUnicodeString& iTitle,
                       const CATUnicodeString& iMessage, int iDefaultAnswer);
  // The id of a box with this name and title.
  static CATUnicodeString BoxId(const CATString& iName, const CATUnicodeString& iTitle);

  // ---- Dialogs and widgets ----------------------------------------------------------------

  // The shown dialog of that name (the latest created of several); null, with the reason in
  // oError, when there is none.
  static CATDlgDialog* FindDialog(const CATUnicodeString& iName, std::string* oError = nullptr);

  // Tells whether a widget takes a gesture (an editor for typing, and so on).
  typedef bool (*WidgetFilter)(const CATDialog* iWidget);
  // A library's way to find a field of a dialog by another name (such as a form field by its
  // attribute name); null when it knows none.
  typedef CATDialog* (*FieldFinder)(CATDialog* iDialog, const CATUnicodeString& iName, WidgetFilter iFilter);
  static void AddFieldFinder(FieldFinder iFinder);
  static void RemoveFieldFinder(FieldFinder iFinder);

  // The widget of the dialog at the name path that the filter accepts (null filter: any);
  // null when there is none.
  static CATDialog* FindWidget(CATDialog* iDialog, const CATUnicodeString& iPath, WidgetFilter iFilter = nullptr);

  // The gestures. Each returns true when done; false, with the reason in oError, when nothing
  // was done.
  // Types the text into an editor (or the field of a combo with entry), change by change: the
  // text there is selected and replaced by the first character, then each further character
  // is typed at the end (an empty text deletes what is there).
  static bool TypeText(CATDlgDialog* iDialog, const CATUnicodeString& iField, const CATUnicodeString& iText,
                       std::string* oError);
  // Chooses the combo line with that text.
  static bool ChooseLine(CATDlgDialog* iDialog, const CATUnicodeString& iField, const CATUnicodeString& iLine,
                         std::string* oError);
  // Selects exactly the list rows with these texts (a multi-column list's row text is its
  // items joined by " | "; its first item also names it).
  static bool SelectRows(CATDlgDialog* iDialog, const CATUnicodeString& iField,
                         const std::vector<CATUnicodeString>& iRows, std::string* oError);
  // Clicks a check button (toggles it) or a radio button (switches it on).
  static bool Activate(CATDlgDialog* iDialog, const CATUnicodeString& iField, std::string* oError);
  // Presses a push button.
  static bool Press(CATDlgDialog* iDialog, const CATUnicodeString& iButton, std::string* oError);
  // Presses the dialog's OK, Apply, Cancel or Close button (CATDlgDialog::Button).
  static bool PressDialogButton(CATDlgDialog* iDialog, int iButton, std::string* oError);
  // Closes the dialog: its Close button when it has one, else its close box.
  static bool Close(CATDlgDialog* iDialog, std::string* oError);

  // Writes the dialog as text: one line per widget, indented by two blanks per level: class,
  // quoted name, grid cell ("cell ROW,COLUMN", "span COLUMNS,ROWS" when not one by one), style,
  // enabled or disabled, shown or hidden, and the widget's content. Passwords show "****".
  static void Print(const CATDialog* iDialog, std::ostream& oStream);
};

#endif
