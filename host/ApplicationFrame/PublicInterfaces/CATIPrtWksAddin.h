// The add-ins of the Part Design workbench: the host asks every late type that the dictionary lists with
// this interface when it builds such a workbench.
#ifndef CATIPrtWksAddin_h
#define CATIPrtWksAddin_h

#include "CATIWorkbenchAddin.h"

CATDeclareHandler(CATIPrtWksAddin, CATIWorkbenchAddin)

class CATIPrtWksAddin : public CATIWorkbenchAddin {
  CATDeclareInterface
};

#endif
