// The binding of the base library to the process's one communication component ("QKTComm").
//
// The component is created on the first request and then handed to every caller; a failed
// creation leaves nothing behind, so the next request tries again.
#ifndef QKTCommUtil_h
#define QKTCommUtil_h

#include "CATDataType.h"
#include "QKTICommunicationServices.h"

class QKTCommUtil {
 public:
  // A handle on the communication component; the out-parameter is required.
  static HRESULT GetCommComponent(QKTICommunicationServices_var* pspICommunicationServices);
  // Forgets the component (the next request creates it anew). Part of the process state
  // (QKTGlobVarsUtil::ResetProcessState).
  static void Reset();

  static QKTICommunicationServices_var s_spICommunicationServicesOnComm;
};

#endif
