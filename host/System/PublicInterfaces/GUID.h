// Interface and class identifiers.
#ifndef CAT_GUID_h
#define CAT_GUID_h

#include <cstdint>
#include <string>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;

// Compares member by member, stopping at the first difference; operator!= and IsEqualGUID both
// rest on this.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }
// Orders by Data1, Data2, Data3 and then the bytes of Data4 in turn. Equal values give false both
// ways, which std::map needs to use a GUID as a key, and which agrees with operator==.
inline bool operator<(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
  return false;
}

// Registry form "{6870CDCF-F1FA-4604-AD06-BFF137227FF0}" (upper case hex).
std::string CATGUIDToString(const GUID& iGuid);
// Parses the registry form, braces optional; false when the text is not a GUID.
bool CATGUIDFromString(const char* iText, GUID* oGuid);

struct CATGUIDHash {
  size_t operator()(const GUID& g) const noexcept {
    // The product is taken before the ^, in unsigned 64-bit arithmetic that wraps on overflow.
    // Data1 = 1 and Data2 = 2 give 1000003 ^ 2 = 1000001 after the first step.
    uint64_t h = g.Data1;
    h = h * 1000003u ^ g.Data2;
    h = h * 1000003u ^ g.Data3;
    for (int i = 0; i < 8; ++i) h = h * 131u ^ g.Data4[i];
    return static_cast<size_t>(h);
  }
};

extern const IID IID_CATBaseUnknown;
extern const IID IID_IUnknown;
extern const CLSID CLSID_CATMetaClass;

#endif
