#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <string>
#include <vector>

#include "CATDictionary.h"
#include "TSTBuildPaths.h"
#include "CATHostThread.h"
#include "DictionaryTestTypes.h"
#include "QKTTestSupport.h"

const IID IID_TSTIDrive = {0x5A5A0001, 0x0BAD, 0x4CAB, {0x90, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}};
CATImplementInterface(TSTIDrive, CATBaseUnknown)

// Late types of the program whose TSTIDrive extensions live in libraries loaded on demand.
class TSTLateCar : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTLateCar, Implementation, CATBaseUnknown, CATNull)

class TSTLateTruck : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTLateTruck, Implementation, CATBaseUnknown, CATNull)

class TSTLateVan : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTLateVan, Implementation, CATBaseUnknown, CATNull)

// A late type whose TSTIDrive extension the test registers itself, after a query has missed.
class TSTLateScooter : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTLateScooter, Implementation, CATBaseUnknown, CATNull)

class TSTEDriveOnScooter : public TSTIDrive {
  CATDeclareClass
 public:
  int Wheels() override { return 2; }
};
CATImplementClass(TSTEDriveOnScooter, DataExtension, CATBaseUnknown, TSTLateScooter)

// A moped drives on two wheels; the racer derived from it has a TSTIDrive of its own that comes
// with a test library.
class TSTLateMoped : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTLateMoped, Implementation, CATBaseUnknown, CATNull)
class TSTEDriveOnMoped : public TSTIDrive {
  CATDeclareClass
 public:
  int Wheels() override { return 2; }
};
CATImplementClass(TSTEDriveOnMoped, DataExtension, CATBaseUnknown, TSTLateMoped)
CATImplementTIE(TSTIDrive, TSTEDriveOnMoped)
class TSTLateRacer : public TSTLateMoped {
  CATDeclareClass
};
CATImplementClass(TSTLateRacer, Implementation, TSTLateMoped, CATNull)

// A unicycle is a moped to the dictionary until it gets a TSTIDrive of its own, registered by the
// test after the moped's has answered for it.
class TSTLateUnicycle : public TSTLateMoped {
  CATDeclareClass
};
CATImplementClass(TSTLateUnicycle, Implementation, TSTLateMoped, CATNull)
class TSTEDriveOnUnicycle : public TSTIDrive {
  CATDeclareClass
 public:
  int Wheels() override { return 1; }
};
CATImplementClass(TSTEDriveOnUnicycle, DataExtension, CATBaseUnknown, TSTLateUnicycle)

namespace {

bool DictionaryHas(const std::string& iText) {
  for (const std::string& line : CATDumpDictionary())
    if (line.find(iText) != std::string::npos) return true;
  return false;
}

CATBaseUnknown_var Create(const char* iLateType) {
  CATBaseUnknown* raw = nullptr;
  if (FAILED(CATInstantiateComponent(iLateType, IID_CATBaseUnknown, reinterpret_cast<void**>(&raw))) || !raw)
    return CATBaseUnknown_var();
  CATBaseUnknown_var v(raw);
  raw->Release();
  return v;
}

// A dictionary folder and a library folder of their own: the test libraries are linked into
// the library folder, next to a sub-folder "libx" that a name with ".." could climb out of.
class Dictionary : public QKTHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.Ok());
    ASSERT_EQ(::mkdir((m_dir.File("dico")).c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((m_dir.File("lib")).c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((m_dir.File("lib/libx")).c_str(), 0755), 0);
    for (const char* lib : {"libTSTDictionaryModule.so", "libTSTRefusedModule.so"})
      ASSERT_EQ(::symlink((std::string(QKT_TEST_LIBRARY_DIR) + "/" + lib).c_str(), (m_dir.File("lib/")
          + lib).c_str()), 0);
    ASSERT_TRUE(WriteTextFile(m_dir.File("dico/test.dico"),
                              "# libraries of the dictionary tests\n"
                              "\n"
                              "TSTLateCar TSTIDrive TSTDictionaryModule\n"
                              "TSTLateRacer TSTIDrive TSTDictionaryModule\n"
                              "TSTLateBike CATICreateInstance TSTDictionaryModule\n"
                              "TSTHornCmd CATCommand TSTDictionaryModule\n"
                              "TSTBellCmd CATCommand TSTDictionaryModule\n"
                              "TSTGhostCmd CATCommand TSTDictionaryModule\n"
                              "TSTLateTruck TSTIDrive x/../libTSTRefusedModule\n"
                              "TSTLateVan TSTIDrive NoSuchTestLibrary\n"
                              "IncompleteLine TSTIDrive\n"));
    SetEnv("CAT_DICTIONARY_PATH", m_dir.Path() + "/missing:" + m_dir.File("dico"));
    SetEnv("CAT_LIBRARY_PATH", m_dir.File("lib"));
    CATResetDictionaryFiles();
  }
  void TearDown() override {
    RestoreEnvironment();
    CATResetDictionaryFiles();
  }

  TempFolder m_dir;
};

TEST_F(Dictionary, QueryThatMissesLoadsTheLibraryAndSucceeds) {
  if (DictionaryHas("TSTIDrive=TSTEDriveOnCar")) GTEST_SKIP() << "the test library is already loaded";
  CATBaseUnknown_var car = Create("TSTLateCar");
  ASSERT_FALSE(!car);

  TSTIDrive_var drive(car);
  ASSERT_FALSE(!drive) << "the dictionary did not bring the extension";
  EXPECT_EQ(drive->Wheels(), 4);
  EXPECT_TRUE(DictionaryHas("TSTIDrive=TSTEDriveOnCar"));
  EXPECT_TRUE(drive == car);

  // The same library brought a late type and a command of its own.
  TSTIDrive_var bike(Create("TSTLateBike"));
  ASSERT_FALSE(!bike);
  EXPECT_EQ(bike->Wheels(), 2);
  CATBaseUnknown* horn = CATCreateCommandByName("TSTHornCmd");
  ASSERT_NE(horn, nullptr);
  EXPECT_STREQ(horn->IsA(), "TSTHornCmd");
  horn->Release();
}

// A command that the library does not register is found by its exported factory "fctCreate" +
// class, in the library the dictionary names for it, and gets the argument; a class that the
// library exports no factory for has none.
TEST_F(Dictionary, CommandFactoryIsFoundByItsExportedNameThroughTheDictionary) {
  int runs = 0;
  CATCommandFactory factory = CATFindCommandFactory("TSTBellCmd");
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(CATFindCommandFactory("TSTBellCmd"), factory);
  CATBaseUnknown* bell = CATCreateCommandByName("TSTBellCmd", &runs);
  ASSERT_NE(bell, nullptr);
  EXPECT_EQ(runs, 1);
  bell->Release();
  EXPECT_EQ(CATFindCommandFactory("TSTGhostCmd"), nullptr);
  // A factory registered over it (a test's double) and forgotten again: the exported one is
  // found once more.
  ASSERT_TRUE(CATRegisterCommandFactory("TSTBellCmd", [](void*) -> CATBaseUnknown* { return nullptr; }));
  EXPECT_NE(CATFindCommandFactory("TSTBellCmd"), factory);
  CATUnregisterCommandFactory("TSTBellCmd");
  EXPECT_EQ(CATFindCommandFactory("TSTBellCmd"), factory);
  CATRegisterCommandFactory("TSTGhostCmd", [](void*) -> CATBaseUnknown* { return nullptr; });
  CATUnregisterCommandFactory("TSTGhostCmd");
  EXPECT_EQ(CATFindCommandFactory("TSTGhostCmd"), nullptr);
  EXPECT_EQ(CATFindCommandFactory(""), nullptr);
  EXPECT_EQ(CATFindCommandFactory(nullptr), nullptr);
  const std::vector<CATDictionaryLine> lines = CATGetDictionaryLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const CATDictionaryLine& l) {
    return l.entry == "TSTBellCmd" && l.itf == "CATCommand" && l.library == "TSTDictionaryModule";
  }));
}

TEST_F(Dictionary, ADerivedLateTypesOwnExtensionWinsOverTheInheritedOne) {
  // The racer inherits the moped's extension, but the dictionary names a library with an
  // extension of its own: that library is loaded and its extension answers.
  TSTIDrive_var racer(Create("TSTLateRacer"));
  ASSERT_FALSE(!racer);
  EXPECT_EQ(racer->Wheels(), 3);
  TSTIDrive_var moped(Create("TSTLateMoped"));
  ASSERT_FALSE(!moped);
  EXPECT_EQ(moped->Wheels(), 2);
}

TEST_F(Dictionary, LibraryNameWithSlashIsRefused) {
  // Without the refusal, "x/../libTSTRefusedModule" would reach a real library of the folder.
  ASSERT_EQ(::access((m_dir.File("lib/libx/../libTSTRefusedModule.so")).c_str(), F_OK), 0);
  for (const char* name : {"x/../libTSTRefusedModule", "/abs/TSTRefusedModule", "", "a/b"}) {
    std::string error;
    EXPECT_FALSE(CATLoadLibrary(name, &error)) << name;
    EXPECT_NE(error.find("invalid library name"), std::string::npos) << error;
  }
  EXPECT_FALSE(CATLoadLibrary(nullptr));

  CATBaseUnknown_var truck = Create("TSTLateTruck");
  ASSERT_FALSE(!truck);
  TSTIDrive_var drive(truck);
  EXPECT_TRUE(!drive);
  EXPECT_FALSE(DictionaryHas("TSTEDriveOnTruck"));
}

TEST_F(Dictionary, MissingLibraryOrEntryGivesNoInterface) {
  CATBaseUnknown_var van = Create("TSTLateVan");
  ASSERT_FALSE(!van);
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(van->QueryInterface(IID_TSTIDrive, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  std::string error;
  EXPECT_FALSE(CATLoadLibrary("NoSuchTestLibrary", &error));
  EXPECT_FALSE(error.empty());

  EXPECT_FALSE(CATLoadLibraryFor("IncompleteLine", "TSTIDrive"));
  EXPECT_FALSE(CATLoadLibraryFor("NotInTheDictionary", "TSTIDrive"));
  EXPECT_EQ(CATCreateCommandByName("TSTNoSuchCmd"), nullptr);
  EXPECT_FALSE(Create("TSTNoSuchLateType"));
}

// Takes back the test's registration of an extension when the test ends, so that the test finds
// the dictionary without it when it runs again in the same process.
class RegisteredForTheTest {
 public:
  RegisteredForTheTest(CATMetaClass* iExtension, CATMetaClass* iInterface)
      : m_extension(iExtension), m_interface(iInterface) {}
  ~RegisteredForTheTest() { CATUnregisterExtension(m_extension, m_interface); }
  RegisteredForTheTest(const RegisteredForTheTest&) = delete;
  RegisteredForTheTest& operator=(const RegisteredForTheTest&) = delete;

 private:
  CATMetaClass* m_extension;
  CATMetaClass* m_interface;
};

// A query that missed is not searched again, but a registration made after the miss answers
// the next query.
TEST_F(Dictionary, AQueryThatMissedIsAnsweredOnceAnExtensionIsRegistered) {
  CATBaseUnknown_var scooter = Create("TSTLateScooter");
  ASSERT_FALSE(!scooter);
  EXPECT_TRUE(!TSTIDrive_var(scooter));
  EXPECT_TRUE(!TSTIDrive_var(scooter));
  const RegisteredForTheTest registered(TSTEDriveOnScooter::MetaObject(), TSTIDrive::MetaObject());
  ASSERT_TRUE(CATRegisterExtension(TSTEDriveOnScooter::MetaObject(), TSTIDrive::MetaObject(),
                                   [](CATBaseUnknown* iImpl) -> CATBaseUnknown* {
                                     return CATCreateExtension<TSTEDriveOnScooter, TSTIDrive>(iImpl);
                                   }));
  TSTIDrive_var scooterDrive(scooter);
  ASSERT_FALSE(!scooterDrive);
  EXPECT_EQ(scooterDrive->Wheels(), 2);
}

// An answer kept for a late type and an interface is never served once a registration may
// change it: the unicycle, answered by the moped's extension, is answered by its own as soon as
// that is registered. The interface asked by a copy of its IID gets the same answers.
TEST_F(Dictionary, AKeptAnswerIsDroppedWhenAnExtensionIsRegistered) {
  const IID copyOfDrive = IID_TSTIDrive;
  auto wheels = [](const CATBaseUnknown_var& ipVehicle, const IID& iIID) {
    void* pv = nullptr;
    if (FAILED(ipVehicle->QueryInterface(iIID, &pv)) || !pv) return -1;
    TSTIDrive* pDrive = static_cast<TSTIDrive*>(pv);
    const int n = pDrive->Wheels();
    pDrive->Release();
    return n;
  };
  const CATBaseUnknown_var spUnicycle = Create("TSTLateUnicycle");
  ASSERT_FALSE(!spUnicycle);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(wheels(spUnicycle, IID_TSTIDrive), 2);
    EXPECT_EQ(wheels(spUnicycle, copyOfDrive), 2);
  }
  const RegisteredForTheTest registered(TSTEDriveOnUnicycle::MetaObject(), TSTIDrive::MetaObject());
  ASSERT_TRUE(CATRegisterExtension(TSTEDriveOnUnicycle::MetaObject(), TSTIDrive::MetaObject(),
                                   [](CATBaseUnknown* iImpl) -> CATBaseUnknown* {
                                     return CATCreateExtension<TSTEDriveOnUnicycle, TSTIDrive>(iImpl);
                                   }));
  // A new unicycle: the one above keeps the extension it was given.
  const CATBaseUnknown_var spNewUnicycle = Create("TSTLateUnicycle");
  ASSERT_FALSE(!spNewUnicycle);
  EXPECT_EQ(wheels(spNewUnicycle, copyOfDrive), 1);
  EXPECT_EQ(wheels(spNewUnicycle, IID_TSTIDrive), 1);
  EXPECT_EQ(TSTIDrive_var(spNewUnicycle)->Wheels(), 1);
  EXPECT_EQ(TSTIDrive_var(Create("TSTLateMoped"))->Wheels(), 2);
}

// An extension names the implementation class of the late type it extends; an implementation
// (and an interface) extends nothing.
TEST(MetaClass, ExtensionKnowsTheImplementationItExtends) {
  EXPECT_EQ(TSTEDriveOnScooter::MetaObject()->IsExtensionOf(), TSTLateScooter::MetaObject());
  EXPECT_EQ(TSTLateScooter::MetaObject()->IsExtensionOf(), nullptr);
  EXPECT_EQ(TSTIDrive::MetaObject()->IsExtensionOf(), nullptr);
  EXPECT_EQ(CATFindImplementation("TSTLateScooter"), TSTLateScooter::MetaObject());
  EXPECT_EQ(CATFindImplementation("NoSuchLateType"), nullptr);
  EXPECT_EQ(CATFindImplementation(nullptr), nullptr);
}

// The host and the add-in run on one thread: the one that first used the dictionary.
TEST(HostThread, OnlyTheFirstThreadIsTheHostThread) {
  EXPECT_NE(CATFindInterface("TSTIDrive"), nullptr);  // the dictionary is in use here
  EXPECT_TRUE(CATIsHostThread());
  bool other = true;
  std::thread([&other] { other = CATIsHostThread(); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(CATIsHostThread());
}

#ifndef NDEBUG
// Debug builds stop at a use of the dictionary from another thread.
TEST(HostThreadDeathTest, DictionaryUseFromAnotherThreadStopsDebugBuilds) {
  EXPECT_DEATH(std::thread([] { CATFindInterface("TSTIDrive"); }).join(), "one thread");
}
#endif

}  // namespace

// A second interface registered under an IID that another interface already has stops the
// process at once: queries of either would otherwise answer with the other's objects.
TEST(DictionaryDeathTest, ASecondInterfaceUnderATakenIidStopsTheProcess) {
  EXPECT_DEATH(CATRegisterInterface(IID_TSTIDrive, "TSTIOtherDrive", CATBaseUnknown::MetaObject()),
               "IID of interface TSTIOtherDrive is already taken by TSTIDrive");
}

// An export is looked up in the one library named, loaded from the host's library folder by
// plain name; a path in the name is refused as for CATLoadLibrary.
TEST_F(Dictionary, LibraryFunctionIsFoundByPlainLibraryName) {
  std::string error;
  void* pBell = CATGetLibraryFunction("TSTDictionaryModule", "fctCreateTSTBellCmd", &error);
  ASSERT_NE(pBell, nullptr) << error;
  EXPECT_EQ(reinterpret_cast<void*>(CATFindCommandFactory("TSTBellCmd")), pBell);

  struct Row {
    const char* library;
    const char* function;
    const char* reason;
  };
  const Row rows[] = {
      {"TSTDictionaryModule", "fctCreateNoSuchCmd", "exports no 'fctCreateNoSuchCmd'"},
      {"TSTDictionaryModule", "", "no function name"},
      {"x/../TSTDictionaryModule", "fctCreateTSTBellCmd", "invalid library name"},
      {"NoSuchTestLibrary", "fctCreateTSTBellCmd", "NoSuchTestLibrary"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.library) + " " + row.function);
    std::string reason;
    EXPECT_EQ(CATGetLibraryFunction(row.library, row.function, &reason), nullptr);
    EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
  }
}
