// A library that the dictionary tests load through a dictionary file: it brings the TSTIDrive
// extension of the late type "TSTLateCar", the late type "TSTLateBike" with its own extension,
// and the command "TSTHornCmd".
#include "CATDictionary.h"
#include "DictionaryTestTypes.h"

class TSTEDriveOnCar : public TSTIDrive {
  CATDeclareClass
 public:
  int Wheels() override { return 4; }
};
CATImplementClass(TSTEDriveOnCar, DataExtension, CATBaseUnknown, TSTLateCar)
CATImplementTIE(TSTIDrive, TSTEDriveOnCar)

// The derived late type "TSTLateRacer" of the test program gets an extension of its own here.
class TSTEDriveOnRacer : public TSTIDrive {
  CATDeclareClass
 public:
  int Wheels() override { return 3; }
};
CATImplementClass(TSTEDriveOnRacer, DataExtension, CATBaseUnknown, TSTLateRacer)
CATImplementTIE(TSTIDrive, TSTEDriveOnRacer)

class TSTLateBike : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTLateBike, Implementation, CATBaseUnknown, CATNull)

class TSTEDriveOnBike : public TSTIDrive {
  CATDeclareClass
 public:
  int Wheels() override { return 2; }
};
CATImplementClass(TSTEDriveOnBike, DataExtension, CATBaseUnknown, TSTLateBike)
CATImplementTIE(TSTIDrive, TSTEDriveOnBike)

class TSTHornCmd : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTHornCmd, Implementation, CATBaseUnknown, CATNull)

static const bool s_hornRegistered =
    CATRegisterCommandFactory("TSTHornCmd", [](void*) -> CATBaseUnknown* { return new TSTHornCmd; });

// A command the library does not register: the host finds its factory by its exported name.
extern "C" CATBaseUnknown* fctCreateTSTBellCmd(void* iArgument) {
  TSTHornCmd* pCommand = new TSTHornCmd;
  // The argument counts how often the factory ran.
  if (iArgument) ++*static_cast<int*>(iArgument);
  return pCommand;
}
