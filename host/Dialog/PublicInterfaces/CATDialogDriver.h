// The driver of the headless dialogs: the script side of every box and dialog.
//
// Message boxes take their answers from a queue that the script (a test or the host shell)
// fills beforehand, and every box shown is recorded. A box that finds no scripted answer is
// an "unexpected message box":
//   - mode Strict (tests): it is recorded as unexpected (GetUnexpectedBoxes), reported on
//     standard error, and answered with its default answer; a test asserts that none occurred;
//   - mode Default (host shell): it takes its default answer and is printed to standard output.
#ifndef CATDialogDriver_h
#define CATDialogDriver_h

#include <iosfwd>
#include <vector>

#include "CATDlgUtility.h"
#include "CATString.h"
#include "CATUnicodeString.h"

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
    bool scripted;  // false: no scripted answer was waiting
  };

  static void SetMode(Mode iMode);
  static Mode GetMode();

  // Queues the answer code (CATDlgNfyAnswer*) for the next box that is shown.
  static void QueueAnswer(int iAnswerCode);
  static int GetQueuedAnswerCount();

  // Every box shown since the last reset, in order; the boxes that found no scripted answer.
  static const std::vector<Box>& GetShownBoxes();
  static std::vector<Box> GetUnexpectedBoxes();

  // Where boxes are printed in mode Default (null: standard output). Returns the previous one.
  static std::ostream* SetOutputStream(std::ostream* iStream);

  // Drops queued answers and the record of boxes, and destroys the dialogs whose delayed
  // destruction is pending. The mode is kept.
  static void Reset();
  // The end of the current event: delayed destructions run.
  static void EndEvent();

  // Used by CATDlgNotify::DisplayBlocked: records the box and returns its answer.
  static int AnswerBox(const CATString& iName, CATDlgStyle iStyle, const CATUnicodeString& iTitle,
                       const CATUnicodeString& iMessage, int iDefaultAnswer);
};

#endif
