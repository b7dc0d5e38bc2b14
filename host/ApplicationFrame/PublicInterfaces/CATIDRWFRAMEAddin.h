// The add-ins of the Drafting workbench: the host asks every late type that the dictionary lists with
// this interface when it builds such a workbench.
#ifndef CATIDRWFRAMEAddin_h
#define CATIDRWFRAMEAddin_h

#include "CATIWorkbenchAddin.h"

CATDeclareHandler(CATIDRWFRAMEAddin, CATIWorkbenchAddin)

class CATIDRWFRAMEAddin : public CATIWorkbenchAddin {
  CATDeclareInterface
};

#endif
