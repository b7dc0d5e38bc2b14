#include "CATBaseUnknown.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "CATDictionary.h"
#include "CATDictionaryInternal.h"

const IID IID_CATBaseUnknown = {0x0BC5E3B6, 0x0DA4, 0x0000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const CLSID CLSID_CATMetaClass = {0x0BC5E3B6, 0x0DA4, 0x0000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

const CATBaseUnknown_var NULL_var;

std::string CATGUIDToString(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

bool CATGUIDFromString(const char* iText, GUID* oGuid) {
  if (!iText || !oGuid) return false;
  std::string s(iText);
  if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
  if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  unsigned char bytes[16];
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '-') continue;
    int hi = hex(s[i]), lo = hex(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = static_cast<unsigned char>(hi * 16 + lo);
    ++i;
  }
  if (n != 16) return false;
  oGuid->Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  oGuid->Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  oGuid->Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) oGuid->Data4[i] = bytes[8 + i];
  return true;
}

// ---- CATMetaClass ----------------------------------------------------------------------------

static const GUID kNullGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

CATMetaClass::CATMetaClass(const GUID* iClassId, const char* iClassName, CATMetaClass* iBase,
                           CATMetaClass* /*iSecond*/, ENUMTypeOfClass iType, const char* iLateType)
    : m_id(iClassId ? *iClassId : kNullGuid),
      m_name(iClassName ? iClassName : ""),
      m_base(iBase),
      m_type(iType) {
  if (iLateType && *iLateType && std::strcmp(iLateType, "CATNull") != 0)
    m_lateType = iLateType;
  else if (iType == Implementation)
    m_lateType = m_name;
}

int CATMetaClass::IsAKindOf(const char* iName) const {
  if (!iName) return 0;
  for (const CATMetaClass* m = this; m; m = m->m_base)
    if (m->m_name == iName) return 1;
  return 0;
}

CATMetaClass* CATMetaClass::IsExtensionOf() const {
  switch (m_type) {
    case DataExtension:
    case CodeExtension:
    case TransientExtension:
    case CacheExtension:
      return m_lateType.empty() ? nullptr : CATFindImplementation(m_lateType.c_str());
    default:
      return nullptr;
  }
}

// ---- CATBaseUnknown --------------------------------------------------------------------------

CATBaseUnknown::CATBaseUnknown() : m_cRef(1) {}
CATBaseUnknown::CATBaseUnknown(const CATBaseUnknown&) : IUnknown(), m_cRef(1) {}
CATBaseUnknown& CATBaseUnknown::operator=(const CATBaseUnknown&) { return *this; }
CATBaseUnknown::~CATBaseUnknown() { DeleteExtensions(); }

void CATBaseUnknown::CATSetImpl(CATBaseUnknown* iImpl) {
  // A part holds no extensions: a set it held (never made for a part) would be lost.
  if (Extensions()) return;
  m_link = iImpl ? reinterpret_cast<uintptr_t>(iImpl) | kImplMark : 0;
}

ULONG CATBaseUnknown::AddRef() {
  if (m_link & kImplMark) return GetImpl()->AddRef();
  return ++m_cRef;
}

ULONG CATBaseUnknown::Release() {
  if (m_link & kImplMark) return GetImpl()->Release();
  if (m_cRef == 0) return 0;
  ULONG r = --m_cRef;
  if (r == 0) {
    // Extensions go first, while the component they extend is still whole.
    m_cRef = 1;  // guards against re-entry while extensions are destroyed
    DeleteExtensions();
    delete this;
  }
  return r;
}

void CATBaseUnknown::DeleteExtensions() {
  ExtensionSet* set = Extensions();
  if (!set) return;
  // The set leaves the component first: a query made while its extensions are destroyed finds
  // none of them and makes a set of its own, destroyed with the component.
  SetExtensions(nullptr);
  // Last created, first destroyed.
  if (set->pMore) {
    for (auto it = set->pMore->rbegin(); it != set->pMore->rend(); ++it) it->destroy(it->object);
    delete set->pMore;
    set->pMore = nullptr;
  }
  for (int i = set->inlineCount - 1; i >= 0; --i) set->inlineEntries[i].destroy(set->inlineEntries[i].object);
  if (set->inRoom)
    set->~ExtensionSet();
  else
    delete set;
}

// Decided where the component model is compiled, so that every library agrees.
bool CATExtensionRoomIsOn() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}

void CATBaseUnknown::CATSetExtensionRoom(void* iRoom, size_t iBytes) {
  const size_t setBytes = CATRoomBlock(sizeof(ExtensionSet));
  if (!CATExtensionRoomIsOn() || m_link || !iRoom || iBytes < setBytes || iBytes > UINT16_MAX ||
      reinterpret_cast<uintptr_t>(iRoom) % alignof(ExtensionSet) != 0)
    return;
  ExtensionSet* set = new (iRoom) ExtensionSet();
  set->inRoom = true;
  set->roomNext = static_cast<uint16_t>(setBytes);
  set->roomEnd = static_cast<uint16_t>(iBytes);
  SetExtensions(set);
}

void* CATBaseUnknown::CATTakeExtensionRoom(size_t iSize) {
  ExtensionSet* set = Extensions();
  if (!set || !set->inRoom) return nullptr;
  const size_t bytes = CATRoomBlock(iSize);
  if (static_cast<size_t>(set->roomEnd - set->roomNext) < bytes) return nullptr;
  void* block = reinterpret_cast<unsigned char*>(set) + set->roomNext;
  set->roomNext = static_cast<uint16_t>(set->roomNext + bytes);
  return block;
}

void* CATBaseUnknown::CATFindExtension(const CATMetaClass* iMeta) const {
  const ExtensionSet* set = Extensions();
  if (!set) return nullptr;
  for (int i = 0; i < set->inlineCount; ++i)
    if (set->inlineEntries[i].meta == iMeta) return set->inlineEntries[i].object;
  if (set->pMore)
    for (auto& e : *set->pMore)
      if (e.meta == iMeta) return e.object;
  return nullptr;
}

void CATBaseUnknown::CATAddExtension(const CATMetaClass* iMeta, void* iObject, void (*iDelete)(void*)) {
  // An extension's part keeps nothing of its own: what is added to it goes to its component.
  if (m_link & kImplMark) {
    GetImpl()->CATAddExtension(iMeta, iObject, iDelete);
    return;
  }
  if (!m_link) SetExtensions(new ExtensionSet());
  ExtensionSet& set = *Extensions();
  if (set.inlineCount < ExtensionSet::kInline) {
    set.inlineEntries[set.inlineCount++] = {iMeta, iObject, iDelete};
    return;
  }
  if (!set.pMore) set.pMore = new std::vector<ExtensionSet::Entry>();
  set.pMore->push_back({iMeta, iObject, iDelete});
}

HRESULT CATBaseUnknown::QueryInterface(const IID& iIID, void** oPPV) {
  if (!oPPV) return E_POINTER;
  *oPPV = nullptr;
  if (m_link & kImplMark) return GetImpl()->QueryInterface(iIID, oPPV);
  if (iIID == IID_CATBaseUnknown || iIID == IID_IUnknown) {
    AddRef();
    *oPPV = this;
    return S_OK;
  }
  CATBaseUnknown* ext = CATDictionaryInternal::CreateExtension(this, GetLateType(), iIID);
  if (!ext) return E_NOINTERFACE;
  *oPPV = ext;
  return S_OK;
}

CATMetaClass* CATBaseUnknown::MetaObject() {
  static CATMetaClass* s_meta = new CATMetaClass(&IID_CATBaseUnknown, "CATBaseUnknown", nullptr, nullptr, Implementation);
  return s_meta;
}
const char* CATBaseUnknown::ClassName() { return "CATBaseUnknown"; }
const GUID& CATBaseUnknown::ClassId() { return IID_CATBaseUnknown; }
CATMetaClass* CATBaseUnknown::GetMetaObject() const { return MetaObject(); }
const char* CATBaseUnknown::IsA() const { return GetMetaObject()->IsA(); }
int CATBaseUnknown::IsAKindOf(const char* iName) const { return GetMetaObject()->IsAKindOf(iName); }

const char* CATBaseUnknown::GetLateType() const {
  if (m_link & kImplMark) return GetImpl()->GetLateType();
  // The late type of the nearest class that defines one.
  for (const CATMetaClass* m = GetMetaObject(); m; m = m->GetMetaObjectOfBaseClass())
    if (m->GetTypeOfClass() == Implementation && *m->GetLateType()) return m->GetLateType();
  return "CATBaseUnknown";
}

// ---- Handles ---------------------------------------------------------------------------------

void CATBaseUnknown_var::CastTo(IUnknown* iP, const IID& iIID) {
  CATBaseUnknown* found = nullptr;
  if (iP) {
    void* pv = nullptr;
    if (SUCCEEDED(iP->QueryInterface(iIID, &pv)) && pv) found = static_cast<CATBaseUnknown*>(pv);
  }
  Adopt(found);
}
