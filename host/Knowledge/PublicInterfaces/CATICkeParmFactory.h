// Makes knowledge objects for a document; implemented on the root container of a stand-in
// document. The objects made belong to nothing until a CATIParmPublisher appends them.
#ifndef CATICkeParmFactory_h
#define CATICkeParmFactory_h

#include "CATBaseUnknown.h"
#include "CATICkeParm.h"
#include "CATIDesignTable.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATICkeParmFactory, CATBaseUnknown)

class CATICkeParmFactory : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // A text parameter; NULL_var for an empty name.
  virtual CATICkeParm_var CreateString(const CATUnicodeString& iName, const CATUnicodeString& iValue) = 0;
  // A design table reading its values from a sheet file; NULL_var for an empty name.
  virtual CATIDesignTable_var CreateDesignTable(const CATUnicodeString& iName, const CATUnicodeString& iSheetPath) = 0;
};

#endif
