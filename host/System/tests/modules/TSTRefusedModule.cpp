// A library that the dictionary tests name only through refused library names: if it were ever
// loaded, the late type "TSTLateTruck" would answer TSTIDrive.
#include "DictionaryTestTypes.h"

class TSTEDriveOnTruck : public TSTIDrive {
  CATDeclareClass
 public:
  int Wheels() override { return 6; }
};
CATImplementClass(TSTEDriveOnTruck, DataExtension, CATBaseUnknown, TSTLateTruck)
CATImplementTIE(TSTIDrive, TSTEDriveOnTruck)
