// Mark and unmark the selected bounding boxes: every selected box (found along the selected
// element's path) gets the mark, and the interactive set builds its representation again in the
// colour of the mark. Other selected objects are passed over; the commands report nothing.
#ifndef QKTMarkBndBoxCmd_h
#define QKTMarkBndBoxCmd_h

#include "QKTCmd.h"

class QKTSetBndBoxMarkCmd : public QKTCmd {
 public:
  QKTSetBndBoxMarkCmd(const char* iCommandName, unsigned char ibMark);
  ~QKTSetBndBoxMarkCmd() override;
  HRESULT Execute() override;

 private:
  unsigned char m_bMark;
};

class QKTMarkBndBoxCmd : public QKTSetBndBoxMarkCmd {
 public:
  QKTMarkBndBoxCmd();
};

class QKTUnMarkBndBoxCmd : public QKTSetBndBoxMarkCmd {
 public:
  QKTUnMarkBndBoxCmd();
};

#endif
