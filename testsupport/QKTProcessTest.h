// The base fixture of the add-in's tests: QKTHostTest (the host's state and the environment)
// plus the add-in's process state. For the test programs that link QKTBaseLib.
#ifndef QKTProcessTest_h
#define QKTProcessTest_h

#include <sstream>

#include "CATApplicationFrame.h"
#include "CATDialogDriver.h"
#include "CATError.h"
#include "CATFrmLayout.h"
#include "CATSession.h"
#include "CATVisManager.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoadManager.h"
#include "QKTSchemaManager.h"
#include "QKTTestSupport.h"

// Every test starts and ends with the whole process state reset: the add-in's state (every
// library's part, QKTGlobVarsUtil::ResetProcessState), the dialog driver's queued answers and
// recorded boxes, the rest of the host's state (QKTHostTest), and the host's session as the
// host shell ends it (EndHostSession). The environment is restored before the reset at the end,
// so the reset does not trace at the level a test chose.
class QKTProcessTest : public QKTHostTest {
 protected:
  QKTProcessTest() { ResetWholeProcess(); }
  ~QKTProcessTest() override {
    RestoreEnvironment();
    ResetWholeProcess();
  }

  // The process state a test may also reset in its course (a new login, a fixture's next row):
  // the host's session, windows and frame stay.
  static void ResetProcessState() {
    // The reset opens trace scopes; what they print is no part of any test.
    std::ostringstream discarded;
    std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&discarded);
    QKTGlobVarsUtil::ResetProcessState();
    CATDialogDriver::Reset();
    ResetHostState();
    QKTDebugUtil::SetOutputStream(pPrevious);
  }

 private:
  // What a test left of the host's session goes as the host shell ends it: the windows with the
  // layout, the frame (whose teardown finds the add-in's state reset already), then the
  // documents with the session and the representations built for them. The dialog driver
  // answers boxes in its default mode again. A test that opens a document, a window or the
  // frame needs no teardown of its own for them.
  static void EndHostSession() {
    std::ostringstream discarded;
    std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&discarded);
    CATFrmLayout::DeleteLayout();
    CATApplicationFrame::DeleteFrame();
    (void)Delete_Session("test");  // always succeeds
    CATVisManager::Reset();
    CATDialogDriver::SetMode(CATDialogDriver::Default);
    CATDialogDriver::Reset();  // the dialogs whose destruction the teardown requested
    CATError::CATCleanLastError();
    QKTDebugUtil::SetOutputStream(pPrevious);
  }
  static void ResetWholeProcess() {
    ResetProcessState();
    EndHostSession();
  }
};

#endif
