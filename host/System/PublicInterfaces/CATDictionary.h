// The host's dictionary: registered interfaces, late types with their extensions, component
// factories and command factories, and the dictionary files that name the library
// implementing each entry.
//
// Dictionary files are the *.dico files of the dictionary folders (the ":"-separated list in
// the environment variable "CAT_DICTIONARY_PATH", else the "dictionary" folder of the host's
// resources). Each line reads "<late type or command class> <interface> <library>", e.g.
//   QKTPdmNode QKTIPdmNode QKTModelLib
//   QKTComm CATICreateInstance QKTCommunicationLib
//   QKTLoginCmd CATCommand QKTUILib
// Blank lines and lines starting with '#' are ignored. A library is loaded from the folder of
// the host's own libraries ("CAT_LIBRARY_PATH" overrides it) as lib<library>.so.
#ifndef CATDictionary_h
#define CATDictionary_h

#include <string>
#include <vector>

#include "CATBaseUnknown.h"

typedef CATBaseUnknown* (*CATCommandFactory)(void* iArgument);

// Registers a command factory under the command's class name (static initialisers).
bool CATRegisterCommandFactory(const char* iCommandClass, CATCommandFactory iFactory);
// Forgets the factory registered or found under the name: the next lookup searches again.
void CATUnregisterCommandFactory(const char* iCommandClass);
// Forgets the extension registered for the interface on the extension's late type (a test's
// own registration, taken back when it ends): components made from then on no longer get it;
// those that have it keep it.
void CATUnregisterExtension(CATMetaClass* iExtension, CATMetaClass* iInterface);
// The factory of a command class: one registered under the name, else the function
// "fctCreate" + class name (extern "C") exported by the library that a dictionary line
// "<class> CATCommand <library>" names, which is loaded when needed. Null when there is none.
CATCommandFactory CATFindCommandFactory(const char* iCommandClass);
// Creates a command by class name through its factory, with the argument; null when no
// factory is known.
CATBaseUnknown* CATCreateCommandByName(const char* iCommandClass, void* iArgument = nullptr);

// The interface registered under a name or an IID ("CATBaseUnknown": its metaclass); null when
// unknown.
CATMetaClass* CATFindInterface(const char* iName);
CATMetaClass* CATFindInterface(const IID& iIID);
// The implementation class registered for a late type (the first one), or null.
CATMetaClass* CATFindImplementation(const char* iLateType);
// The base late type of a late type ("" when it has none or is unknown).
std::string CATGetBaseLateType(const char* iLateType);
// Loads the library that the dictionary files name for (iEntry, iInterface); false when no
// line names it or loading fails.
bool CATLoadLibraryFor(const char* iEntry, const char* iInterface);
// Loads a library of the host's library folder by name ("QKTModelLib"); false on failure. An
// extension the library registers for a late type and interface that already have one (the
// program's own, such as a test's double) does not replace it.
bool CATLoadLibrary(const char* iLibraryName, std::string* oError = nullptr);
// The function that a library of the host's library folder exports under that plain name,
// the library loaded by name as CATLoadLibrary does (a name with a path is refused); null, with
// the reason in oError, when the library cannot be loaded or does not export the name. Only
// that library is searched.
void* CATGetLibraryFunction(const char* iLibraryName, const char* iFunctionName, std::string* oError = nullptr);
// Loads every library that the dictionary files name.
void CATLoadAllDictionaryLibraries();
// Forgets the dictionary files read so far and the libraries that failed to load: the files
// are read again (from the folders the environment names then) on next use. Loaded libraries
// and their registrations stay.
void CATResetDictionaryFiles();

// The lines of the dictionary files, in file order.
struct CATDictionaryLine {
  std::string entry;
  std::string itf;
  std::string library;
};
std::vector<CATDictionaryLine> CATGetDictionaryLines();

// One line per registered interface ("interface <name> <IID>") and per late type
// ("latetype <name> [: <base>] <interface>=<extension> ..."), sorted.
std::vector<std::string> CATDumpDictionary();

// Folder of the host's resources: "CAT_RESOURCES_PATH" when set, else the build's default.
std::string CATGetResourcesPath();

#endif
