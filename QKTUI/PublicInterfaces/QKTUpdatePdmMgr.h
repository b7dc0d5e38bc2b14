// The update of the PDM from the CATIA session.
#ifndef QKTUpdatePdmMgr_h
#define QKTUpdatePdmMgr_h

#include "CATBaseUnknown.h"
#include "QKTIPdmNode.h"

class QKTUpdatePdmMgr {
 public:
  // Whether a PDM object is used as a part in a structure: it has a left neighbour through a
  // part-to-part relation class of the session (or one derived from it). FALSE for a relation
  // node and in a session without BOM part structure.
  static HRESULT CheckIfNodeIsUsedInStructure(const QKTIPdmNode_var& spIPdmNodeOnSourcePartObj,
                                              unsigned char* pbIsUsed);
};

#endif
