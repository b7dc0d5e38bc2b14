// Brings one product of a CATIA window in line with the PDM: a product without part number is
// replaced by the CATIA file of its PDM file node from the exchange map (nothing is downloaded),
// then the PDM values of the reference and user-defined properties are written into it. The
// product is switched to the design work mode first, where its automation answers.
#ifndef QKTForceLoadCmd_h
#define QKTForceLoadCmd_h

#include "QKTCmd.h"

class QKTForceLoadCmd : public QKTCmd {
 public:
  QKTForceLoadCmd();
  ~QKTForceLoadCmd() override;
  HRESULT Execute() override;
};

#endif
