// The base fixture of the add-in's tests: QKTHostTest (the host's state and the environment)
// plus the add-in's process state. For the test programs that link QKTBaseLib.
#ifndef QKTProcessTest_h
#define QKTProcessTest_h

#include <sstream>

#include "CATDialogDriver.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTLoadManager.h"
#include "QKTSchemaManager.h"
#include "QKTTestSupport.h"

// Every test starts and ends with the whole process state reset: the add-in's state (every
// library's part, QKTGlobVarsUtil::ResetProcessState), the dialog driver's queued answers and
// recorded boxes, and the rest of the host's state (QKTHostTest). The environment is restored
// before the reset at the end, so the reset does not trace at the level a test chose.
class QKTProcessTest : public QKTHostTest {
 protected:
  QKTProcessTest() { ResetProcessState(); }
  ~QKTProcessTest() override {
    RestoreEnvironment();
    ResetProcessState();
  }

  static void ResetProcessState() {
    // The reset opens trace scopes; what they print is no part of any test.
    std::ostringstream discarded;
    std::ostream* pPrevious = QKTDebugUtil::SetOutputStream(&discarded);
    QKTGlobVarsUtil::ResetProcessState();
    CATDialogDriver::Reset();
    ResetHostState();
    QKTDebugUtil::SetOutputStream(pPrevious);
  }
};

#endif
