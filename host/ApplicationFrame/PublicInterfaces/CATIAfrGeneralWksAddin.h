// The add-ins of every workbench (general add-ins): the host asks every late type that the dictionary lists with
// this interface when it builds such a workbench.
#ifndef CATIAfrGeneralWksAddin_h
#define CATIAfrGeneralWksAddin_h

#include "CATIWorkbenchAddin.h"

CATDeclareHandler(CATIAfrGeneralWksAddin, CATIWorkbenchAddin)

class CATIAfrGeneralWksAddin : public CATIWorkbenchAddin {
  CATDeclareInterface
};

#endif
