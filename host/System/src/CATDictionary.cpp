#include "CATDictionary.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "CATDictionaryInternal.h"
#include "CATHostThread.h"

#ifndef QKT_RESOURCES_DIR
#define QKT_RESOURCES_DIR "resources"
#endif

bool CATIsHostThread() {
  static const std::thread::id host = std::this_thread::get_id();
  return std::this_thread::get_id() == host;
}

namespace {

struct ExtensionEntry {
  CATMetaClass* extension;
  CATExtensionCreator creator;
};

struct LateType {
  std::string base;
  CATComponentFactory factory = nullptr;
  CATMetaClass* implementation = nullptr;     // the first implementation class of the late type
  std::map<GUID, ExtensionEntry> extensions;  // by interface IID
};

struct DicoLine {
  std::string entry, itf, library;
};

// A query: the text of a late type, by address, and an interface.
struct QueryKey {
  const char* lateType;
  GUID iid;
  bool operator==(const QueryKey& o) const { return lateType == o.lateType && iid == o.iid; }
};
struct QueryKeyHash {
  size_t operator()(const QueryKey& k) const noexcept {
    return std::hash<const void*>()(k.lateType) * 31u ^ CATGUIDHash()(k.iid);
  }
};

// All registrations of the process. Created on first use so that static initialisers of any
// library can register in any order.
struct Registry {
  std::unordered_map<GUID, CATMetaClass*, CATGUIDHash> interfacesById;
  std::map<std::string, CATMetaClass*> interfacesByName;
  std::map<std::string, LateType> lateTypes;
  std::map<std::string, CATCommandFactory> commands;
  bool dicoRead = false;
  // Interfaces that no extension answers for a late type, so that a query that failed once
  // (a DOM text node asked for an element, say) does not search the dictionary files again.
  // Any registration, library load or re-read of the dictionary files forgets them.
  std::unordered_map<std::string, std::vector<GUID>> misses;
  // Pairs (late type, interface) answered by a base's extension whose own dictionary line was
  // looked for already.
  std::unordered_map<std::string, std::vector<GUID>> ownChecked;
  std::vector<DicoLine> dico;
  std::set<std::string> loadedLibraries;
  std::set<std::string> failedLibraries;
  // While a library loads: its extensions do not replace those the program registered before.
  bool loadingLibrary = false;
  // The answer to every query asked since the last registration: the extension entry, or null
  // for none. Keyed by the address of the late type's text, so a query copies no text and
  // compares none. Only texts that live as long as the process key it: the late types of
  // registered classes, which stand in their metaclasses, and the texts of lateTypeNames, which
  // stand for the late type texts of components that keep their own (a component's text may go
  // with it, and another text may later lie at the same address).
  std::unordered_map<QueryKey, const ExtensionEntry*, QueryKeyHash> answers;
  std::unordered_set<const char*> lastingLateTypes;
  std::set<std::string, std::less<>> lateTypeNames;
  // The answers met last, in front of the map: one slot per (late type text, IID) by the two
  // addresses, so that a repeated query (the same interface constant asked of components of one
  // late type) costs two address hashes and one comparison of the IID's bytes. The IID is
  // compared by value: an IID at a reused address with other bytes misses. Only answers keyed
  // by lasting late type texts enter it.
  struct RecentAnswer {
    const char* lateType = nullptr;
    GUID iid{};
    const ExtensionEntry* entry = nullptr;
  };
  static const size_t kRecent = 256;
  RecentAnswer recent[kRecent];
  static size_t RecentSlot(const char* iLateType, const IID& iIID) {
    const uint64_t h = (reinterpret_cast<uintptr_t>(iLateType) ^ (reinterpret_cast<uintptr_t>(&iIID) * 31u)) *
                       0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 56) % kRecent;
  }

  // Every registration, library load and re-read of the dictionary files may change answers.
  void Forget() {
    misses.clear();
    ownChecked.clear();
    answers.clear();
    for (RecentAnswer& r : recent) r = RecentAnswer();
  }
  // The address under which the answers for the late type text are kept.
  const char* LastingLateType(const char* iLateType) {
    if (lastingLateTypes.count(iLateType)) return iLateType;
    auto it = lateTypeNames.find(iLateType);
    if (it == lateTypeNames.end()) it = lateTypeNames.insert(iLateType).first;
    return it->c_str();
  }

  static Registry& Get() {
    CATAssertHostThread();
    static Registry* r = new Registry;  // kept until exit: libraries may still be unloading
    return *r;
  }

  void ReadDictionaryFiles() {
    if (dicoRead) return;
    dicoRead = true;
    std::vector<std::string> dirs;
    const char* env = std::getenv("CAT_DICTIONARY_PATH");
    if (env && *env) {
      std::stringstream ss(env);
      std::string d;
      while (std::getline(ss, d, ':'))
        if (!d.empty()) dirs.push_back(d);
    } else {
      dirs.push_back(CATGetResourcesPath() + "/dictionary");
    }
    for (const std::string& dir : dirs) {
      DIR* dp = opendir(dir.c_str());
      if (!dp) continue;
      std::vector<std::string> files;
      while (dirent* de = readdir(dp)) {
        std::string n = de->d_name;
        if (n.size() > 5 && n.compare(n.size() - 5, 5, ".dico") == 0) files.push_back(dir + "/" + n);
      }
      closedir(dp);
      std::sort(files.begin(), files.end());
      for (const std::string& f : files) {
        std::ifstream in(f);
        std::string line;
        while (std::getline(in, line)) {
          std::stringstream ls(line);
          DicoLine d;
          if (!(ls >> d.entry) || d.entry[0] == '#') continue;
          if (ls >> d.itf >> d.library) dico.push_back(d);
        }
      }
    }
  }
};

std::string LibraryFolder() {
  const char* env = std::getenv("CAT_LIBRARY_PATH");
  if (env && *env) return env;
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&CATLoadLibrary), &info) && info.dli_fname) {
    std::string p = info.dli_fname;
    size_t slash = p.rfind('/');
    if (slash != std::string::npos) return p.substr(0, slash);
  }
  return ".";
}

}  // namespace

std::string CATGetResourcesPath() {
  const char* env = std::getenv("CAT_RESOURCES_PATH");
  if (env && *env) return env;
  return QKT_RESOURCES_DIR;
}

bool CATLoadLibrary(const char* iLibraryName, std::string* oError) {
  Registry& r = Registry::Get();
  std::string name = iLibraryName ? iLibraryName : "";
  if (name.empty() || name.find('/') != std::string::npos) {
    if (oError) *oError = "invalid library name '" + name + "'";
    return false;
  }
  if (r.loadedLibraries.count(name)) return true;
  std::string path = LibraryFolder() + "/lib" + name + ".so";
  r.loadingLibrary = true;
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  r.loadingLibrary = false;
  if (!h) {
    const char* e = dlerror();
    if (oError) *oError = e ? e : ("cannot load " + path);
    r.failedLibraries.insert(name);
    return false;
  }
  r.loadedLibraries.insert(name);  // never unloaded: its registrations stay in use
  r.Forget();
  return true;
}

void* CATGetLibraryFunction(const char* iLibraryName, const char* iFunctionName, std::string* oError) {
  if (!iFunctionName || !*iFunctionName) {
    if (oError) *oError = "no function name";
    return nullptr;
  }
  if (!CATLoadLibrary(iLibraryName, oError)) return nullptr;
  // The library is loaded and stays: this only finds its handle (never closed, like the rest).
  const std::string path = LibraryFolder() + "/lib" + iLibraryName + ".so";
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!h) {
    if (oError) *oError = "library '" + std::string(iLibraryName) + "' is not loaded from " + path;
    return nullptr;
  }
  dlerror();
  void* pFunction = dlsym(h, iFunctionName);
  if (!pFunction && oError) *oError = "library '" + std::string(iLibraryName) + "' exports no '" + iFunctionName + "'";
  return pFunction;
}

bool CATLoadLibraryFor(const char* iEntry, const char* iInterface) {
  Registry& r = Registry::Get();
  r.ReadDictionaryFiles();
  for (const DicoLine& d : r.dico) {
    if (d.entry == iEntry && d.itf == iInterface) {
      if (r.loadedLibraries.count(d.library) || r.failedLibraries.count(d.library)) return false;
      return CATLoadLibrary(d.library.c_str());
    }
  }
  return false;
}

void CATResetDictionaryFiles() {
  Registry& r = Registry::Get();
  r.dicoRead = false;
  r.dico.clear();
  r.failedLibraries.clear();
  r.Forget();
}

void CATLoadAllDictionaryLibraries() {
  Registry& r = Registry::Get();
  r.ReadDictionaryFiles();
  std::vector<std::string> libs;
  for (const DicoLine& d : r.dico) libs.push_back(d.library);
  for (const std::string& l : libs) CATLoadLibrary(l.c_str());
}

CATMetaClass* CATRegisterClass(const char* iClassName, ENUMTypeOfClass iKind, CATMetaClass* iBase,
                               const char* iLateType, CATComponentFactory iFactory) {
  CATMetaClass* meta = new CATMetaClass(nullptr, iClassName, iBase, nullptr, iKind, iLateType);
  Registry::Get().Forget();
  // The metaclass is never deleted: its late type text keys answers for the life of the process.
  Registry::Get().lastingLateTypes.insert(meta->GetLateType());
  if (iKind == Implementation) {
    LateType& lt = Registry::Get().lateTypes[meta->GetLateType()];
    // The base late type is the late type of the nearest base class that defines one.
    for (CATMetaClass* b = iBase; b; b = b->GetMetaObjectOfBaseClass()) {
      if (b->GetTypeOfClass() == Implementation && *b->GetLateType() &&
          std::strcmp(b->GetLateType(), "CATBaseUnknown") != 0) {
        lt.base = b->GetLateType();
        break;
      }
    }
    if (lt.base == meta->GetLateType()) lt.base.clear();
    if (iFactory) lt.factory = iFactory;
    if (!lt.implementation) lt.implementation = meta;
  }
  return meta;
}

CATMetaClass* CATFindImplementation(const char* iLateType) {
  if (!iLateType) return nullptr;
  const Registry& r = Registry::Get();
  const auto it = r.lateTypes.find(iLateType);
  return it == r.lateTypes.end() ? nullptr : it->second.implementation;
}

CATMetaClass* CATRegisterInterface(const IID& iIID, const char* iName, CATMetaClass* iBase) {
  CATMetaClass* meta = new CATMetaClass(&iIID, iName, iBase, nullptr, Interface);
  AddDictionary(iIID, CLSID_CATMetaClass, iName, "MetaObject", nullptr, meta, nullptr, nullptr, 1, 0, 2, nullptr);
  meta->SetFWname("External");
  return meta;
}

void AddDictionary(const GUID& iIID, const GUID&, const char* iName, const char*, void*, CATMetaClass* iMeta, void*,
                   void*, int, int, int, void*) {
  if (!iMeta) return;
  Registry& r = Registry::Get();
  // Two interfaces under one IID would make every query of either answer with the other's
  // object; that is a build fault, stopped as soon as the second library registers.
  const auto taken = r.interfacesById.find(iIID);
  if (taken != r.interfacesById.end() && taken->second != iMeta
      && std::strcmp(taken->second->GetClassName(), iMeta->GetClassName()) != 0) {
    std::fprintf(stderr, "CATDictionary: the IID of interface %s is already taken by %s\n", iMeta->GetClassName(),
                 taken->second->GetClassName());
    std::abort();
  }
  r.Forget();
  r.interfacesById[iIID] = iMeta;
  r.interfacesByName[iName ? iName : iMeta->GetClassName()] = iMeta;
}

CATFillDictionary::CATFillDictionary(const GUID& iIID, const GUID& iCLSID, CATMetaClass* iMeta, ...) {
  if (iMeta)
    AddDictionary(iIID, iCLSID, iMeta->GetClassName(), "MetaObject", nullptr, iMeta, nullptr, nullptr, 1, 0, 2,
                  nullptr);
}

bool CATRegisterExtension(CATMetaClass* iExtension, CATMetaClass* iInterface, CATExtensionCreator iCreator) {
  if (!iExtension || !iInterface || !iCreator) return false;
  Registry::Get().Forget();
  LateType& lt = Registry::Get().lateTypes[iExtension->GetLateType()];
  // A library the dictionary loads finds what the program had registered in place: the
  // program's own extension (a test's double) stays.
  if (Registry::Get().loadingLibrary && lt.extensions.count(iInterface->GetClassId())) return true;
  lt.extensions[iInterface->GetClassId()] = ExtensionEntry{iExtension, iCreator};
  return true;
}

void CATUnregisterExtension(CATMetaClass* iExtension, CATMetaClass* iInterface) {
  if (!iExtension || !iInterface) return;
  Registry& r = Registry::Get();
  auto it = r.lateTypes.find(iExtension->GetLateType());
  if (it == r.lateTypes.end()) return;
  r.Forget();
  it->second.extensions.erase(iInterface->GetClassId());
}

CATMetaClass* CATFindInterface(const char* iName) {
  // Every component answers CATBaseUnknown itself.
  if (iName && std::string(iName) == "CATBaseUnknown") return CATBaseUnknown::MetaObject();
  Registry& r = Registry::Get();
  auto it = r.interfacesByName.find(iName ? iName : "");
  return it == r.interfacesByName.end() ? nullptr : it->second;
}

CATMetaClass* CATFindInterface(const IID& iIID) {
  Registry& r = Registry::Get();
  auto it = r.interfacesById.find(iIID);
  return it == r.interfacesById.end() ? nullptr : it->second;
}

std::string CATGetBaseLateType(const char* iLateType) {
  Registry& r = Registry::Get();
  auto it = r.lateTypes.find(iLateType ? iLateType : "");
  return it == r.lateTypes.end() ? std::string() : it->second.base;
}

namespace CATDictionaryInternal {

static const ExtensionEntry* FindExtension(const std::string& lateType, const IID& iid) {
  Registry& r = Registry::Get();
  std::string lt = lateType;
  for (int depth = 0; !lt.empty() && depth < 64; ++depth) {
    auto it = r.lateTypes.find(lt);
    if (it == r.lateTypes.end()) return nullptr;
    auto e = it->second.extensions.find(iid);
    if (e != it->second.extensions.end()) return &e->second;
    lt = it->second.base;
  }
  return nullptr;
}

// The extension entry for the pair, loading the library that the dictionary files name for it
// when needed; null when there is none.
static const ExtensionEntry* ResolveExtension(const std::string& lateType, const IID& iIID) {
  Registry& r = Registry::Get();
  auto known = r.misses.find(lateType);
  if (known != r.misses.end() && std::find(known->second.begin(), known->second.end(), iIID) != known->second.end())
    return nullptr;
  const ExtensionEntry* e = FindExtension(lateType, iIID);
  // An extension inherited from a base late type answers only when the dictionary names no
  // library of its own for this late type and interface: a derived late type's own extension
  // (in a library not loaded yet) wins. Each pair is looked up in the dictionary once.
  if (e && !lateType.empty()) {
    auto own = r.lateTypes.find(lateType);
    const bool bOwn = own != r.lateTypes.end() && own->second.extensions.count(iIID) > 0;
    std::vector<GUID>& checked = r.ownChecked[lateType];
    if (!bOwn && std::find(checked.begin(), checked.end(), iIID) == checked.end()) {
      checked.push_back(iIID);
      CATMetaClass* itf = CATFindInterface(iIID);
      if (itf && CATLoadLibraryFor(lateType.c_str(), itf->GetClassName())) e = FindExtension(lateType, iIID);
    }
  }
  if (!e) {
    // Not registered yet: the dictionary may name a library that implements it, for this
    // late type or one of its bases.
    auto miss = [&]() -> const ExtensionEntry* {
      r.misses[lateType].push_back(iIID);
      return nullptr;
    };
    CATMetaClass* itf = CATFindInterface(iIID);
    if (!itf) return miss();
    bool loaded = false;
    for (std::string lt = lateType; !lt.empty(); lt = CATGetBaseLateType(lt.c_str()))
      if (CATLoadLibraryFor(lt.c_str(), itf->GetClassName())) loaded = true;
    if (!loaded) return miss();
    e = FindExtension(lateType, iIID);
    if (!e) return miss();
  }
  return e;
}

CATBaseUnknown* CreateExtension(CATBaseUnknown* iImpl, const char* iLateType, const IID& iIID) {
  Registry& r = Registry::Get();
  const char* lateType = iLateType ? iLateType : "";
  // A late type text in a recent slot is a lasting one: no other text can lie at its address.
  Registry::RecentAnswer& slot = r.recent[Registry::RecentSlot(lateType, iIID)];
  if (slot.lateType == lateType && slot.iid == iIID) return slot.entry ? slot.entry->creator(iImpl) : nullptr;
  auto known = r.answers.find(QueryKey{lateType, iIID});
  if (known == r.answers.end()) {
    lateType = r.LastingLateType(lateType);
    known = r.answers.find(QueryKey{lateType, iIID});
  }
  if (known != r.answers.end()) {
    // Filed under the text asked with only when that text is the lasting one.
    if (lateType == (iLateType ? iLateType : "")) slot = Registry::RecentAnswer{lateType, iIID, known->second};
    return known->second ? known->second->creator(iImpl) : nullptr;
  }
  // Resolving may load libraries, whose registrations empty the answers: the answer is kept
  // once they are done.
  const ExtensionEntry* e = ResolveExtension(lateType, iIID);
  r.answers[QueryKey{lateType, iIID}] = e;
  return e ? e->creator(iImpl) : nullptr;
}

}  // namespace CATDictionaryInternal

HRESULT CATInstantiateComponent(const char* iLateType, const IID& iIID, void** oPPV) {
  if (!oPPV) return E_POINTER;
  *oPPV = nullptr;
  if (!iLateType) return E_INVALIDARG;
  Registry& r = Registry::Get();
  auto find = [&]() -> CATComponentFactory {
    auto it = r.lateTypes.find(iLateType);
    return it == r.lateTypes.end() ? nullptr : it->second.factory;
  };
  CATComponentFactory f = find();
  if (!f && CATLoadLibraryFor(iLateType, "CATICreateInstance")) f = find();
  if (!f) return E_FAIL;
  CATBaseUnknown* obj = f();
  if (!obj) return E_OUTOFMEMORY;
  HRESULT hr = obj->QueryInterface(iIID, oPPV);
  obj->Release();
  return hr;
}

bool CATRegisterCommandFactory(const char* iCommandClass, CATCommandFactory iFactory) {
  if (!iCommandClass || !iFactory) return false;
  Registry::Get().commands[iCommandClass] = iFactory;
  return true;
}

void CATUnregisterCommandFactory(const char* iCommandClass) {
  if (iCommandClass) Registry::Get().commands.erase(iCommandClass);
}

CATCommandFactory CATFindCommandFactory(const char* iCommandClass) {
  if (!iCommandClass || !*iCommandClass) return nullptr;
  Registry& r = Registry::Get();
  auto it = r.commands.find(iCommandClass);
  if (it != r.commands.end()) return it->second;
  r.ReadDictionaryFiles();
  const DicoLine* pLine = nullptr;
  for (const DicoLine& d : r.dico)
    if (d.entry == iCommandClass && d.itf == "CATCommand") {
      pLine = &d;
      break;
    }
  if (!pLine) return nullptr;
  const std::string library = pLine->library;
  if (!r.loadedLibraries.count(library) && (r.failedLibraries.count(library) || !CATLoadLibrary(library.c_str())))
    return nullptr;
  // Loading may have registered the factory; otherwise the library exports it by name.
  it = r.commands.find(iCommandClass);
  if (it != r.commands.end()) return it->second;
  const std::string symbol = std::string("fctCreate") + iCommandClass;
  void* pSymbol = dlsym(RTLD_DEFAULT, symbol.c_str());
  if (!pSymbol) return nullptr;
  CATCommandFactory factory = reinterpret_cast<CATCommandFactory>(pSymbol);
  r.commands[iCommandClass] = factory;
  return factory;
}

CATBaseUnknown* CATCreateCommandByName(const char* iCommandClass, void* iArgument) {
  CATCommandFactory factory = CATFindCommandFactory(iCommandClass);
  return factory ? factory(iArgument) : nullptr;
}

std::vector<CATDictionaryLine> CATGetDictionaryLines() {
  Registry& r = Registry::Get();
  r.ReadDictionaryFiles();
  std::vector<CATDictionaryLine> lines;
  for (const DicoLine& d : r.dico) lines.push_back(CATDictionaryLine{d.entry, d.itf, d.library});
  return lines;
}

std::vector<std::string> CATDumpDictionary() {
  Registry& r = Registry::Get();
  std::vector<std::string> lines;
  for (auto& i : r.interfacesByName)
    lines.push_back("interface " + i.first + " " + CATGUIDToString(i.second->GetClassId()));
  for (auto& lt : r.lateTypes) {
    std::string line = "latetype " + lt.first;
    if (!lt.second.base.empty()) line += " : " + lt.second.base;
    std::vector<std::string> exts;
    for (auto& e : lt.second.extensions) {
      CATMetaClass* itf = CATFindInterface(e.first);
      exts.push_back(std::string(itf ? itf->GetClassName() : CATGUIDToString(e.first).c_str()) + "=" +
                     e.second.extension->GetClassName());
    }
    std::sort(exts.begin(), exts.end());
    for (auto& e : exts) line += " " + e;
    lines.push_back(line);
  }
  for (auto& c : r.commands) lines.push_back("command " + c.first);
  std::sort(lines.begin(), lines.end());
  return lines;
}
