#include "CATDialogDriver.h"

#include <deque>
#include <iostream>

#include "CATDialog.h"

namespace {

struct DriverState {
  CATDialogDriver::Mode mode = CATDialogDriver::Default;
  std::deque<int> answers;
  std::vector<CATDialogDriver::Box> boxes;
  std::ostream* out = nullptr;
};

DriverState& State() {
  static DriverState s_state;
  return s_state;
}

const char* AnswerName(int iAnswer) {
  switch (iAnswer) {
    case CATDlgNfyAnswerOK: return "OK";
    case CATDlgNfyAnswerCancel: return "Cancel";
    case CATDlgNfyAnswerYes: return "Yes";
    case CATDlgNfyAnswerNo: return "No";
    default: return "?";
  }
}

void PrintBox(std::ostream& oStream, const CATDialogDriver::Box& iBox) {
  oStream << "[Message box] " << iBox.title.StdString() << "\n"
          << iBox.message.StdString() << "\n"
          << "[Answer] " << AnswerName(iBox.answer) << (iBox.scripted ? "" : " (default)") << std::endl;
}

}  // namespace

void CATDialogDriver::SetMode(Mode iMode) { State().mode = iMode; }

CATDialogDriver::Mode CATDialogDriver::GetMode() { return State().mode; }

void CATDialogDriver::QueueAnswer(int iAnswerCode) { State().answers.push_back(iAnswerCode); }

int CATDialogDriver::GetQueuedAnswerCount() { return static_cast<int>(State().answers.size()); }

const std::vector<CATDialogDriver::Box>& CATDialogDriver::GetShownBoxes() { return State().boxes; }

std::vector<CATDialogDriver::Box> CATDialogDriver::GetUnexpectedBoxes() {
  std::vector<Box> unexpected;
  for (const Box& box : State().boxes)
    if (!box.scripted) unexpected.push_back(box);
  return unexpected;
}

std::ostream* CATDialogDriver::SetOutputStream(std::ostream* iStream) {
  std::ostream* previous = State().out;
  State().out = iStream;
  return previous;
}

void CATDialogDriver::Reset() {
  CATDialog::ProcessDelayedDestructions();
  State().answers.clear();
  State().boxes.clear();
}

void CATDialogDriver::EndEvent() { CATDialog::ProcessDelayedDestructions(); }

int CATDialogDriver::AnswerBox(const CATString& iName, CATDlgStyle iStyle, const CATUnicodeString& iTitle,
                               const CATUnicodeString& iMessage, int iDefaultAnswer) {
  DriverState& state = State();
  Box box{iName, iStyle, iTitle, iMessage, iDefaultAnswer, false};
  if (!state.answers.empty()) {
    box.answer = state.answers.front();
    box.scripted = true;
    state.answers.pop_front();
  }
  state.boxes.push_back(box);
  if (state.mode == Strict) {
    if (!box.scripted) {
      std::cerr << "unexpected message box: ";
      PrintBox(std::cerr, box);
    }
  } else {
    PrintBox(state.out ? *state.out : std::cout, box);
  }
  return box.answer;
}
