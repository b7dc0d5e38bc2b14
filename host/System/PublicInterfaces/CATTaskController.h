// The task controller: runs progress tasks (CATIProgressTask) modally, on the calling thread.
//
// Schedule runs the task's PerformTask at once with a new progress display and returns its
// result; nothing of the task outlives the call. A PerformTask may schedule another task (the
// tasks nest), and a task may be scheduled again later, from a dialog callback say: it then
// runs again from the start of its PerformTask.
//
// Interruption: InterruptAfter(N) arms one interruption for the tasks scheduled from then on.
// The first interruptible task whose position reaches N units above its range's minimum is told
// so by IsInterrupted, which consumes the arm.
//
// Every change of a progress display goes to the progress listener (none by default); the host
// shell's listener prints the progress (CATProgressPrinter).
#ifndef CATTaskController_h
#define CATTaskController_h

#include "CATBaseUnknown.h"
#include "CATIProgressTaskUI.h"
#include "CATUnicodeString.h"

class CATIProgressTask;

// How a task may be interrupted: by the user (the first mode), or not at all.
enum CATTaskInterruptMode { CATTaskInterruptByUser = 0, CATTaskNotInterruptible = 1 };

// The progress display of one scheduled task: what the task set, read by the listener.
class CATTaskProgressUI : public CATIProgressTaskUI {
  CATDeclareClass
 public:
  CATTaskProgressUI();
  ~CATTaskProgressUI() override;

  HRESULT SetRange(double iMin, double iMax) override;
  HRESULT SetProgress(double iValue) override;
  HRESULT SetComment(const CATUnicodeString& iComment) override;
  HRESULT SetTitle(const CATUnicodeString& iTitle) override;
  HRESULT SetObject(const CATUnicodeString& iObject) override;
  HRESULT AddBytesMoved(CATLONG64 iBytes) override;
  HRESULT IsInterrupted(CATBoolean* oInterrupted) override;

  double GetMin() const { return m_min; }
  double GetMax() const { return m_max; }
  bool HasRange() const { return m_hasRange; }
  double GetProgress() const { return m_progress; }
  const CATUnicodeString& GetComment() const { return m_comment; }
  const CATUnicodeString& GetTitle() const { return m_title; }
  const CATUnicodeString& GetObject() const { return m_object; }
  bool MovesBytes() const { return m_movesBytes; }
  CATLONG64 GetBytesMoved() const { return m_bytes; }
  bool WasInterrupted() const { return m_interrupted; }
  // The task ended in failure without having been interrupted.
  bool HasFailed() const { return m_failed; }
  // How deep the task is nested (0: scheduled outside any task).
  int GetDepth() const { return m_depth; }

  // Used by the controller.
  void Prepare(const CATUnicodeString& iTitle, bool iInterruptible, int iDepth);
  void TaskFailed();

 private:
  void Changed();
  double m_min = 0, m_max = 0, m_progress = 0;
  bool m_hasRange = false;
  CATUnicodeString m_comment, m_title, m_object;
  bool m_movesBytes = false;
  CATLONG64 m_bytes = 0;
  bool m_interruptible = true;
  bool m_interrupted = false;
  bool m_failed = false;
  int m_depth = 0;
};

// Told of every progress display while its task runs.
class CATProgressListener {
 public:
  virtual ~CATProgressListener() = default;
  virtual void TaskStarted(const CATTaskProgressUI& iUI) {}
  virtual void TaskChanged(const CATTaskProgressUI& iUI) = 0;
  virtual void TaskEnded(const CATTaskProgressUI& iUI) = 0;
};

class CATTaskController : public CATBaseUnknown {
  CATDeclareClass
 public:
  CATTaskController();
  ~CATTaskController() override;

  // Runs iTask (iModal, iInBackground and the delay are accepted as a real controller takes
  // them; here every task runs at once, modally). The task is interruptible when
  // iInterruptible is TRUE and the mode is CATTaskInterruptByUser. Returns PerformTask's
  // result; E_INVALIDARG for a null task or a negative delay, E_FAIL (with an error) when tasks
  // nest deeper than the controller allows, which only a task that schedules itself reaches.
  HRESULT Schedule(CATIProgressTask* iTask, CATBoolean iModal, void* iUserData, CATBoolean iInterruptible,
                   CATBoolean iInBackground, double iDelay, CATTaskInterruptMode iInterruptMode);

  // Arms one interruption after iUnits units (see above); a negative count disarms it.
  static void InterruptAfter(int iUnits);
  // The units of the armed interruption, -1 when none is armed.
  static int GetArmedInterruption();
  // The listener of every progress display (not owned; null: none); returns the one before.
  static CATProgressListener* SetProgressListener(CATProgressListener* iListener);
  // How many tasks are running now (nested ones included).
  static int GetRunningTaskCount();
  // Forgets the armed interruption and the listener.
  static void Reset();
};

#endif
