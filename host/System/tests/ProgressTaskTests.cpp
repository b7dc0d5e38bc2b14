// Progress tasks: the task controller runs them modally and returns their result, nests them,
// runs a task again when it is scheduled again, and interrupts one that `interrupt-after`
// armed; the progress printer folds the changes of 100 ms and always shows the last state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATCommand.h"
#include "CATError.h"
#include "CATIProgressTask.h"
#include "CATIProgressTaskUI.h"
#include "CATProgressPrinter.h"
#include "CATTaskController.h"
#include "QKTTestSupport.h"

namespace {
CATLONG64 s_now = 0;
CATLONG64 SteppedClock() { return s_now; }
}  // namespace

// The tasks are classes of the dictionary (no anonymous namespace): their TIEs are exported.

// Moves N files of 16 KB, each taking iStepMs on the stepped clock; stops when interrupted.
// Optionally schedules an inner task before its first file.
class TSTFileTask : public CATBaseUnknown {
  CATDeclareClass
 public:
  int files = 0;
  CATLONG64 stepMs = 0;
  CATTaskInterruptMode mode = CATTaskInterruptByUser;
  TSTFileTask* inner = nullptr;
  HRESULT innerResult = S_OK;
  bool fail = false;  // the task ends in failure (plain E_FAIL), interrupted or not
  int done = 0;  // files moved over all runs: a second run goes on from here
  int runs = 0;
  int depthSeen = -1;

  HRESULT Run() {
    CATTaskController controller;
    CATIProgressTask_var hTask(this);
    return controller.Schedule(hTask, TRUE, nullptr, TRUE, FALSE, 0.0, mode);
  }

  HRESULT PerformTask(CATIProgressTaskUI* iUI, void* iUserData) {
    ++runs;
    depthSeen = CATTaskController::GetRunningTaskCount();
    iUI->SetTitle(inner ? "update" : "load");
    iUI->SetObject(inner ? "B-200" : "A-100");
    iUI->SetRange(0, files);
    if (inner) innerResult = inner->Run();
    while (done < files) {
      ++done;
      s_now += stepMs;
      iUI->SetComment(CATUnicodeString(("P-" + std::to_string(done) + ".CATPart").c_str()));
      iUI->SetProgress(done);
      iUI->AddBytesMoved(16 * 1024);
      CATBoolean interrupted = FALSE;
      iUI->IsInterrupted(&interrupted);
      if (interrupted) return fail ? E_FAIL : S_FALSE;
    }
    return fail ? E_FAIL : S_OK;
  }
  HRESULT GetCatalogName(CATString* oName) {
    *oName = "TSTFileTask";
    return S_OK;
  }
  HRESULT GetIcon(CATString* oName) {
    *oName = "TST_Icon";
    return S_OK;
  }
};
CATImplementClass(TSTFileTask, Implementation, CATBaseUnknown, CATNull)
CATImplementProgressTaskTIE(TSTFileTask)

// A task that schedules itself again from its PerformTask, without end.
class TSTEndlessTask : public CATBaseUnknown {
  CATDeclareClass
 public:
  HRESULT PerformTask(CATIProgressTaskUI*, void*) {
    CATTaskController controller;
    CATIProgressTask_var hTask(this);
    return controller.Schedule(hTask, TRUE, nullptr, TRUE, FALSE, 0.0, CATTaskInterruptByUser);
  }
  HRESULT GetCatalogName(CATString* oName) { return E_FAIL; }
  HRESULT GetIcon(CATString*) { return E_FAIL; }
};
CATImplementClass(TSTEndlessTask, Implementation, CATBaseUnknown, CATNull)
CATImplementProgressTaskTIE(TSTEndlessTask)

namespace {

class ProgressTaskTest : public QKTHostTest {
 protected:
  ProgressTaskTest() : m_printer([this](const std::string& iLine) { m_lines.push_back(iLine); }, &SteppedClock) {
    s_now = 1000;
    CATTaskController::SetProgressListener(&m_printer);
  }
  ~ProgressTaskTest() override { CATTaskController::Reset(); }

  std::vector<std::string> m_lines;
  CATProgressPrinter m_printer;
};

// The lines of one task of 16 KB files under the stepped clock: changes inside 100 ms are folded,
// the last state is always printed, an armed interruption stops an interruptible task.
TEST_F(ProgressTaskTest, LinesUnderASteppedClock) {
  struct Row {
    const char* name;
    int files;
    CATLONG64 stepMs;
    int interruptAfter;
    CATTaskInterruptMode mode;
    HRESULT result;
    std::vector<std::string> lines;
    int armedAfter;
    bool fail = false;
  };
  const Row rows[] = {
      {"folded inside 100 ms, last line always", 12, 40, -1, CATTaskInterruptByUser, S_OK,
       {"[load A-100] 2/12 P-3.CATPart 32 KB", "[load A-100] 5/12 P-6.CATPart 80 KB",
        "[load A-100] 8/12 P-9.CATPart 128 KB", "[load A-100] 11/12 P-12.CATPart 176 KB",
        "[load A-100] 12/12 P-12.CATPart 192 KB"},
       -1},
      {"a quick task prints its last line only", 2, 10, -1, CATTaskInterruptByUser, S_OK,
       {"[load A-100] 2/2 P-2.CATPart 32 KB"}, -1},
      {"every change 100 ms apart is printed", 2, 100, -1, CATTaskInterruptByUser, S_OK,
       {"[load A-100] 0/2 P-1.CATPart", "[load A-100] 1/2 P-2.CATPart 16 KB", "[load A-100] 2/2 P-2.CATPart 32 KB"},
       -1},
      {"interrupted at 3/12", 12, 40, 3, CATTaskInterruptByUser, S_FALSE,
       {"[load A-100] 2/12 P-3.CATPart 32 KB", "[load A-100] 3/12 P-3.CATPart 48 KB interrupted"}, -1},
      {"interrupt-after 0 stops at the first check", 5, 10, 0, CATTaskInterruptByUser, S_FALSE,
       {"[load A-100] 1/5 P-1.CATPart 16 KB interrupted"}, -1},
      {"a task that is not interruptible runs on; the arm stays", 3, 10, 1, CATTaskNotInterruptible, S_OK,
       {"[load A-100] 3/3 P-3.CATPart 48 KB"}, 1},
      {"no files: the range alone", 0, 10, -1, CATTaskInterruptByUser, S_OK, {"[load A-100] 0/0"}, -1},
      {"a task that fails says so in its last line", 2, 10, -1, CATTaskInterruptByUser, E_FAIL,
       {"[load A-100] 2/2 P-2.CATPart 32 KB failed"}, -1, true},
      {"a task that fails on its interruption was interrupted", 12, 40, 3, CATTaskInterruptByUser, E_FAIL,
       {"[load A-100] 2/12 P-3.CATPart 32 KB", "[load A-100] 3/12 P-3.CATPart 48 KB interrupted"}, -1, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_lines.clear();
    CATTaskController::InterruptAfter(row.interruptAfter);
    TSTFileTask* pTask = new TSTFileTask();
    pTask->files = row.files;
    pTask->stepMs = row.stepMs;
    pTask->mode = row.mode;
    pTask->fail = row.fail;
    EXPECT_EQ(pTask->Run(), row.result);
    EXPECT_EQ(m_lines, row.lines);
    EXPECT_EQ(CATTaskController::GetArmedInterruption(), row.armedAfter);
    EXPECT_EQ(CATTaskController::GetRunningTaskCount(), 0);
    pTask->Release();
  }
}

// A task scheduled inside another runs nested, to its end, before the outer task goes on; each
// prints its own last line. An interruption armed before goes to the first task that reaches it.
TEST_F(ProgressTaskTest, NestedTasks) {
  TSTFileTask* pInner = new TSTFileTask();
  pInner->files = 3;
  pInner->stepMs = 10;
  TSTFileTask* pOuter = new TSTFileTask();
  pOuter->files = 2;
  pOuter->stepMs = 10;
  pOuter->inner = pInner;
  CATTaskController::InterruptAfter(2);
  EXPECT_EQ(pOuter->Run(), S_OK);
  EXPECT_EQ(pOuter->innerResult, S_FALSE);
  EXPECT_EQ(pOuter->depthSeen, 1);
  EXPECT_EQ(pInner->depthSeen, 2);
  const std::vector<std::string> expected = {"[load A-100] 2/3 P-2.CATPart 32 KB interrupted",
                                             "[update B-200] 2/2 P-2.CATPart 32 KB"};
  EXPECT_EQ(m_lines, expected);
  pOuter->Release();
  pInner->Release();
}

// A task that ended waiting (interrupted here) and is scheduled again runs PerformTask again and
// goes on from where it stood; the second run has a fresh display, not interrupted.
TEST_F(ProgressTaskTest, ScheduledAgainRunsAgain) {
  TSTFileTask* pTask = new TSTFileTask();
  pTask->files = 4;
  CATTaskController::InterruptAfter(2);
  EXPECT_EQ(pTask->Run(), S_FALSE);
  EXPECT_EQ(pTask->done, 2);
  EXPECT_EQ(pTask->Run(), S_OK);
  EXPECT_EQ(pTask->runs, 2);
  EXPECT_EQ(pTask->done, 4);
  const std::vector<std::string> expected = {"[load A-100] 2/4 P-2.CATPart 32 KB interrupted",
                                             "[load A-100] 4/4 P-4.CATPart 32 KB"};
  EXPECT_EQ(m_lines, expected);
  pTask->Release();
}

// What the controller refuses: no task, a negative delay, and a task that schedules itself
// without end (a clear error, not a stack overflow). Each leaves nothing running.
TEST_F(ProgressTaskTest, RefusedSchedules) {
  CATTaskController controller;
  EXPECT_EQ(controller.Schedule(nullptr, TRUE, nullptr, TRUE, FALSE, 0.0, CATTaskInterruptByUser), E_INVALIDARG);
  TSTFileTask* pTask = new TSTFileTask();
  CATIProgressTask_var hTask(pTask);
  ASSERT_FALSE(hTask.IsNull());
  EXPECT_EQ(controller.Schedule(hTask, TRUE, nullptr, TRUE, FALSE, -1.0, CATTaskInterruptByUser), E_INVALIDARG);
  EXPECT_EQ(pTask->runs, 0);
  TSTEndlessTask* pEndless = new TSTEndlessTask();
  CATIProgressTask_var hEndless(pEndless);
  const HRESULT rc = controller.Schedule(hEndless, TRUE, nullptr, TRUE, FALSE, 0.0, CATTaskInterruptByUser);
  EXPECT_TRUE(FAILED(rc));
  EXPECT_EQ(AttachedMessageId(rc), "CATTaskController.TaskNestingTooDeep_1001");
  EXPECT_EQ(AttachedMessage(rc), "Progress tasks are nested more than 64 deep: a task keeps scheduling itself.");
  EXPECT_EQ(CATTaskController::GetRunningTaskCount(), 0);
  pTask->Release();
  pEndless->Release();
}

// A position outside the range, as a task has it while it sets a new range before the position,
// is shown at the range's nearer end: a line never reads "-1/5".
TEST_F(ProgressTaskTest, APositionOutsideTheRangeIsShownAtItsEnd) {
  CATTaskProgressUI* pUI = new CATTaskProgressUI();
  pUI->SetTitle("update");
  pUI->SetRange(1, 6);
  EXPECT_EQ(CATProgressPrinter::FormatLine(*pUI), "[update] 0/5");
  pUI->SetProgress(9);
  EXPECT_EQ(CATProgressPrinter::FormatLine(*pUI), "[update] 5/5");
  pUI->SetProgress(3);
  EXPECT_EQ(CATProgressPrinter::FormatLine(*pUI), "[update] 2/5");
  pUI->Release();
}

// The display refuses values that would print nonsense.
TEST_F(ProgressTaskTest, DisplayRefusesBadValues) {
  CATTaskProgressUI* pUI = new CATTaskProgressUI();
  EXPECT_EQ(pUI->SetRange(5, 1), E_INVALIDARG);
  EXPECT_EQ(pUI->AddBytesMoved(-1), E_INVALIDARG);
  EXPECT_EQ(pUI->IsInterrupted(nullptr), E_POINTER);
  EXPECT_FALSE(pUI->HasRange());
  EXPECT_FALSE(pUI->MovesBytes());
  pUI->Release();
}

}  // namespace
