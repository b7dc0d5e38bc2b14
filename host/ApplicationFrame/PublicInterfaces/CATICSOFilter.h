// Which host commands may run on the current selection and which selected objects a command
// may use; asked of the selected objects.
#ifndef CATICSOFilter_h
#define CATICSOFilter_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"

class CATCSO;

CATDeclareHandler(CATICSOFilter, CATBaseUnknown)

class CATICSOFilter : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // Appends to *oppAvailable the selected objects the command may use (the list is not
  // emptied first). Either pointer may be null.
  virtual HRESULT AvailableElements(const char* iCommandName, CATCSO* iCSO,
                                    CATListValCATBaseUnknown_var** oppAvailable) = 0;
  // S_OK: the command may run on the selection; S_FALSE: it may not.
  virtual HRESULT CommandIsAvailable(const char* iCommandName, CATCSO* iCSO) = 0;
};

// The host's question for a command on a selection: every selected object (the last object of
// each path element) that answers CATICSOFilter is asked; S_FALSE as soon as one refuses or
// fails, S_OK otherwise (also for objects without a filter). S_FALSE for a null selection.
HRESULT CATCSOCommandIsAvailable(const char* iCommandName, CATCSO* iCSO);

#endif
