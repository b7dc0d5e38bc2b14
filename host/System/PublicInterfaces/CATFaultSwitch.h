// The countdown fault switch of the host's guarded calls: the file writes, renames, copies and
// deletes, the program runs, and the SOAP send and receive that the communication component
// routes through it. Armed with N, the N-th guarded call from then on fails the way the real
// call fails (errno set, so its error text reads like a real one); every other call runs as
// usual. Off (the default), a guarded call pays one test of a flag.
//
// For tests that walk an operation through every failure it can meet, and for stories of a full
// disk (CATFaultFillDisk). The switch counts and fails
// only the calls of the thread that armed it (the operation under test); a service that a test
// runs on a thread of its own in the same process passes untouched.
#ifndef CATFaultSwitch_h
#define CATFaultSwitch_h

#include <atomic>

enum CATFaultPoint {
  CATFaultWriteFile,    // CATWriteFileSafely
  CATFaultRenameFile,   // CATRenameFile
  CATFaultCopyFile,     // CATFCopy
  CATFaultDeleteFile,   // CATDeleteFile
  CATFaultRunProcess,   // CATRunProcess
  CATFaultSoapSend,     // a SOAP request's bytes going out
  CATFaultSoapReceive   // a SOAP answer's bytes coming in
};

// The name of a point, for messages ("write", "rename", "copy", "delete", "process",
// "soap-send", "soap-receive").
const char* CATFaultPointName(CATFaultPoint iPoint);

// Arms the switch: the iNth guarded call from now (1: the next one) fails with errno iErrno, or
// with the point's usual reason when iErrno is 0 (ENOSPC for a write or a copy, EACCES for a
// rename or a delete, EAGAIN for a program start, ECONNRESET for SOAP). iNth <= 0 disarms.
void CATFaultArm(int iNth, int iErrno = 0);
// Fills the disk: from now until CATFaultDisarm every guarded write and copy of the calling thread
// fails with ENOSPC, as on a disk without a byte free; renames, deletes, program starts and SOAP
// run as usual, as they do on a full disk. CATFaultFired tells whether a write or copy failed.
void CATFaultFillDisk();
// Arms the switch to act instead of failing: just before the iNth guarded call from now,
// iAction(iData) runs on the calling thread (another program acting at that moment, say one
// that writes a file where the call is about to write), and the call then runs as usual.
// CATFaultFired tells whether the action ran.
void CATFaultActBefore(int iNth, void (*iAction)(void*), void* iData);
// Disarms the switch and forgets what it counted.
void CATFaultDisarm();
// Whether the armed failure has happened since the last CATFaultArm.
bool CATFaultFired();
// The point where it happened (meaningful when CATFaultFired).
CATFaultPoint CATFaultFiredPoint();
// Guarded calls seen since the last CATFaultArm.
int CATFaultCallsSeen();

// For the guarded calls: true when this call must fail, with errno set to the reason.
namespace CATFaultSwitchDetail {
extern std::atomic<bool> g_Armed;
bool Trip(CATFaultPoint iPoint);
}  // namespace CATFaultSwitchDetail
inline bool CATFaultTrip(CATFaultPoint iPoint) {
  return CATFaultSwitchDetail::g_Armed.load(std::memory_order_relaxed) && CATFaultSwitchDetail::Trip(iPoint);
}

// Arms the switch for a scope and disarms it at the end, whatever way the scope is left.
class CATFaultScope {
 public:
  explicit CATFaultScope(int iNth, int iErrno = 0) { CATFaultArm(iNth, iErrno); }
  ~CATFaultScope() { CATFaultDisarm(); }
  CATFaultScope(const CATFaultScope&) = delete;
  CATFaultScope& operator=(const CATFaultScope&) = delete;
};

#endif
