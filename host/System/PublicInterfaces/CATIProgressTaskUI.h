// The progress display that the task controller hands to a progress task while it runs.
//
// The task sets its range once, then before each unit of work the comment (what it is doing,
// e.g. the file it moves) and the position; a task that moves files adds the bytes it moved.
// Between two units it asks IsInterrupted and stops when the answer is TRUE. Every change is
// passed on to the controller's progress listener (the host shell prints it).
#ifndef CATIProgressTaskUI_h
#define CATIProgressTaskUI_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

extern const IID IID_CATIProgressTaskUI;

class CATIProgressTaskUI : public CATBaseUnknown {
  CATDeclareInterface;

 public:
  // The range of the position; the maximum must not lie below the minimum (E_INVALIDARG).
  virtual HRESULT SetRange(double iMin, double iMax) = 0;
  // The position inside the range (a value outside it is kept as it is).
  virtual HRESULT SetProgress(double iValue) = 0;
  virtual HRESULT SetComment(const CATUnicodeString& iComment) = 0;
  // The title of the task ("load") and the object it works on ("A-100"); the title starts as
  // the task's catalog name.
  virtual HRESULT SetTitle(const CATUnicodeString& iTitle) = 0;
  virtual HRESULT SetObject(const CATUnicodeString& iObject) = 0;
  // Adds bytes that the task moved (a negative count is E_INVALIDARG); from the first call on
  // the progress shows the kilobytes moved so far.
  virtual HRESULT AddBytesMoved(CATLONG64 iBytes) = 0;
  // TRUE once the user (the script's `interrupt-after N`) interrupted the task; it stays TRUE.
  // A task scheduled as not interruptible is never interrupted.
  virtual HRESULT IsInterrupted(CATBoolean* oInterrupted) = 0;
};

CATDeclareHandler(CATIProgressTaskUI, CATBaseUnknown);

#endif
