// Types shared by the dictionary tests and the test libraries they load.
#ifndef DictionaryTestTypes_h
#define DictionaryTestTypes_h

#include "CATBaseUnknown.h"

// An interface that the test libraries implement on late types of the test program.
CATDeclareHandler(TSTIDrive, CATBaseUnknown)
class TSTIDrive : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual int Wheels() = 0;
};

#endif
