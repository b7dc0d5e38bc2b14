// The message boxes shown since the dialog driver was last reset, one text per box in the order
// they were shown, for a test to compare in one EXPECT_EQ: their ids (the message number, else
// the box's name) or their titles. Nothing is taken away: a test that wants the next boxes alone
// resets the driver itself. For the test programs that link the host's dialogs.
#ifndef TSTShownBoxes_h
#define TSTShownBoxes_h

#include <string>
#include <vector>

#include "CATDialogDriver.h"

inline std::vector<std::string> TSTShownBoxIds() {
  std::vector<std::string> ids;
  for (const CATDialogDriver::Box& box : CATDialogDriver::GetShownBoxes()) ids.push_back(box.id.StdString());
  return ids;
}

inline std::vector<std::string> TSTShownBoxTitles() {
  std::vector<std::string> titles;
  for (const CATDialogDriver::Box& box : CATDialogDriver::GetShownBoxes()) titles.push_back(box.title.StdString());
  return titles;
}

#endif
