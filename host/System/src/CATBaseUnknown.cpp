/*
 * Implements reference-counted components that find their extensions by interface, with their
 * class descriptions and identifier text. One word per object, m_link, has three forms: a marked
 * link to the component being extended, a count with an optional room offset, or a pointer to an
 * ExtensionList that then holds the count. QueryInterface answers two base identifiers itself and
 * leaves the rest to CATDictionaryInternal::CreateExtension. CATAddExtension records extensions in
 * the room laid out by CATSetExtensionRoom where it can, otherwise in the list, and the last
 * Release destroys them before the component.
 */
#include "CATBaseUnknown.h"

#include <algorithm>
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
  // The text takes 38 characters and a terminator, so 40 bytes hold it whole.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

// oGuid is written only after the whole text has passed, so a false return leaves it as it was.
bool CATGUIDFromString(const char* iText, GUID* oGuid) {
  if (!iText || !oGuid) return false;
  std::string s(iText);
  // Braces are dropped only as a pair; a single one leaves 37 characters, which the next test
  // rejects.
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
    // At the last character s[i + 1] is the string's terminator, which is not a hex digit, so an
    // unpaired digit fails here.
    int hi = hex(s[i]), lo = hex(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[n++] = static_cast<unsigned char>(hi * 16 + lo);
    ++i;
  }
  // Extra dashes inside a group can pass the loop with fewer than 16 bytes.
  if (n != 16) return false;
  // Bytes are joined most significant first whatever the machine's byte order: 68 70 CD CF becomes
  // 0x6870CDCF.
  oGuid->Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  oGuid->Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  oGuid->Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) oGuid->Data4[i] = bytes[8 + i];
  return true;
}

// ---- CATMetaClass ----------------------------------------------------------------------------

static const GUID kNullGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {
// The numbered classes of the process, by number (0: none); kept for its life.
std::vector<const CATMetaClass*>& NumberedClasses() {
  static auto* s_pClasses = new std::vector<const CATMetaClass*>(1, nullptr);
  return *s_pClasses;
}
}  // namespace

CATMetaClass::CATMetaClass(const GUID* iClassId, const char* iClassName, CATMetaClass* iBase,
                           CATMetaClass* /*iSecond*/, ENUMTypeOfClass iType, const char* iLateType)
    : m_id(iClassId ? *iClassId : kNullGuid),
      m_name(iClassName ? iClassName : ""),
      m_base(iBase),
      m_type(iType) {
  // "CATNull" counts as no late type. An Implementation then takes its own class name, while other
  // kinds keep an empty late type.
  if (iLateType && *iLateType && std::strcmp(iLateType, "CATNull") != 0)
    m_lateType = iLateType;
  else if (iType == Implementation)
    m_lateType = m_name;
  std::vector<const CATMetaClass*>& classes = NumberedClasses();
  // Slot 0 is already filled with null, so the first class gets number 1. The test keeps numbers
  // within 16 bits; classes created after that are not entered.
  if (classes.size() <= UINT16_MAX) {
    m_roomIndex = static_cast<uint16_t>(classes.size());
    classes.push_back(this);
  }
}

const CATMetaClass* CATMetaClass::CATOfRoomIndex(uint16_t iIndex) {
  const std::vector<const CATMetaClass*>& classes = NumberedClasses();
  return iIndex < classes.size() ? classes[iIndex] : nullptr;
}

int CATMetaClass::IsAKindOf(const char* iName) const {
  if (!iName) return 0;
  for (const CATMetaClass* m = this; m; m = m->m_base)
    if (m->m_name == iName) return 1;
  return 0;
}

// Leads from an extension class to the first implementation registered for its late type; null for
// other kinds, an empty late type or an unregistered one.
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

CATBaseUnknown::CATBaseUnknown() = default;
// The link is not copied: the count and the extensions it leads to belong to the source object
// alone. Assignment leaves the target's link alone for the same reason.
CATBaseUnknown::CATBaseUnknown(const CATBaseUnknown&) : IUnknown() {}
CATBaseUnknown& CATBaseUnknown::operator=(const CATBaseUnknown&) { return *this; }
CATBaseUnknown::~CATBaseUnknown() { DeleteExtensions(); }

ULONG CATBaseUnknown::AddRef() {
  const uintptr_t link = m_link;
  // An extension shares the lifetime of its component, so its references are counted there.
  if (link & kImplMark) return GetImpl()->AddRef();
  if (link & kCountMark) {
    m_link = link + (uintptr_t(1) << kCountShift);
    return static_cast<ULONG>(m_link >> kCountShift);
  }
  // With neither mark set, the word is a plain pointer to the list, and the count lives in the
  // list.
  return ++reinterpret_cast<ExtensionList*>(link)->cRef;
}

ULONG CATBaseUnknown::Release() {
  const uintptr_t link = m_link;
  if (link & kImplMark) return GetImpl()->Release();
  ULONG r = 0;
  if (link & kCountMark) {
    // A count already at zero stays there and destroys nothing, which also keeps the subtraction
    // from wrapping into the other bits.
    if ((link >> kCountShift) == 0) return 0;
    m_link = link - (uintptr_t(1) << kCountShift);
    r = static_cast<ULONG>(m_link >> kCountShift);
  } else {
    ExtensionList* list = reinterpret_cast<ExtensionList*>(link);
    if (list->cRef == 0) return 0;
    r = --list->cRef;
  }
  // With the count put back to 1, a paired AddRef and Release made by a dying extension goes 1, 2,
  // 1 and does not start a second destruction.
  if (r == 0) {
    // Extensions go first, while the component they extend is still whole.
    SetCount(1);  // guards against re-entry while extensions are destroyed
    DeleteExtensions();
    // The destructor calls DeleteExtensions again, which catches extensions created while the
    // first ones were going.
    delete this;
  }
  // The object may be gone by now, so the result comes from a local.
  return r;
}

namespace {
// Destroys the list's extensions, last created first, and the list.
void DestroyExtensionList(CATBaseUnknown::ExtensionList* ipList) {
  // pMore fills only after the inline entries are full, so its entries are the younger ones and go
  // first.
  if (ipList->pMore) {
    for (auto it = ipList->pMore->rbegin(); it != ipList->pMore->rend(); ++it) it->destroy(it->object);
    delete ipList->pMore;
    ipList->pMore = nullptr;
  }
  for (int i = ipList->inlineCount - 1; i >= 0; --i) ipList->inlineEntries[i].destroy(ipList->inlineEntries[i].object);
  delete ipList;
}

void AddToList(CATBaseUnknown::ExtensionList& ioList, const CATMetaClass* iMeta, void* iObject, void (*iDelete)(void*)) {
  if (ioList.inlineCount < CATBaseUnknown::ExtensionList::kInline) {
    ioList.inlineEntries[ioList.inlineCount++] = {iMeta, iObject, iDelete};
    return;
  }
  if (!ioList.pMore) ioList.pMore = new std::vector<CATBaseUnknown::ExtensionList::Entry>();
  ioList.pMore->push_back({iMeta, iObject, iDelete});
}

void* FindInList(const CATBaseUnknown::ExtensionList& iList, const CATMetaClass* iMeta) {
  for (int i = 0; i < iList.inlineCount; ++i)
    if (iList.inlineEntries[i].meta == iMeta) return iList.inlineEntries[i].object;
  if (iList.pMore)
    for (auto& e : *iList.pMore)
      if (e.meta == iMeta) return e.object;
  return nullptr;
}

unsigned char* RoomBlock(CATBaseUnknown::ExtensionSet* ipSet, unsigned iBlock) {
  return reinterpret_cast<unsigned char*>(ipSet) + iBlock * CATBaseUnknown::kRoomAlign;
}
}  // namespace

// Does nothing on an extension, whose link leads to its component and owns no list.
void CATBaseUnknown::DeleteExtensions() {
  if (m_link & kImplMark) return;
  // Both pointers are read before the link is reset, since the new word leads to neither.
  ExtensionList* list = List();
  ExtensionSet* set = RoomSet();
  if (!list && !set) return;
  // The extensions leave the component first (and its room with them): a query made while they
  // are destroyed finds none of them and makes a list of its own, destroyed with the component.
  m_link = CountWord(Count(), 0);
  if (list) {
    DestroyExtensionList(list);
    return;
  }
  // Last created, first destroyed.
  for (int i = set->count - 1; i >= 0; --i)
    CATMetaClass::CATOfRoomIndex(set->metaIndex[i])->m_roomDestroy(RoomBlock(set, set->offset[i]));
  // The set was built by placement new in memory supplied by the caller, so only its destructor
  // runs and nothing is freed.
  set->~ExtensionSet();
}

// Decided where the component model is compiled, so that every library agrees.
bool CATExtensionRoomIsOn() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}

// Lays an ExtensionSet at the start of iRoom and leaves the remaining blocks for extension
// objects. When a condition fails it returns silently and the component works with the list alone.
// It has to run while the link is still in its count form and has no room yet.
void CATBaseUnknown::CATSetExtensionRoom(void* iRoom, size_t iBytes) {
  const size_t setBytes = CATRoomBlock(sizeof(ExtensionSet));
  const uintptr_t here = reinterpret_cast<uintptr_t>(this), room = reinterpret_cast<uintptr_t>(iRoom);
  // The room lies after the component's start, within reach of the word's 13 bits.
  if (!CATExtensionRoomIsOn() || !(m_link & kCountMark) || RoomAt() || !iRoom || iBytes < setBytes ||
      room <= here || (room - here) % kRoomAlign != 0 || (room - here) / kRoomAlign > kRoomBits)
    return;
  ExtensionSet* set = new (iRoom) ExtensionSet();
  // Positions are counted in blocks of kRoomAlign from the start of the room. Free space begins
  // after the set's own blocks, so the first object cannot overwrite it.
  set->roomNext = static_cast<uint8_t>(setBytes / kRoomAlign);
  // The size is capped before it is narrowed to 8 bits; leftover bytes smaller than a block go
  // unused.
  set->roomEnd = static_cast<uint8_t>(std::min(iBytes, kRoomMaxBytes) / kRoomAlign);
  m_link = CountWord(Count(), (room - here) / kRoomAlign);
}

// Hands out blocks by moving roomNext forward; null means there is no room or too little of it
// left. This only reserves memory: the object built there becomes known through CATAddExtension.
void* CATBaseUnknown::CATTakeExtensionRoom(size_t iSize) {
  const uintptr_t roomAt = RoomAt();
  if (!roomAt) return nullptr;
  ExtensionSet* set = reinterpret_cast<ExtensionSet*>(reinterpret_cast<uintptr_t>(this) + roomAt * kRoomAlign);
  const size_t blocks = CATRoomBlock(iSize) / kRoomAlign;
  if (static_cast<size_t>(set->roomEnd - set->roomNext) < blocks) return nullptr;
  void* block = RoomBlock(set, set->roomNext);
  set->roomNext = static_cast<uint8_t>(set->roomNext + blocks);
  return block;
}

// Returns the object recorded for exactly this metaclass, or null. Called on an extension it gives
// null instead of asking the component.
void* CATBaseUnknown::CATFindExtension(const CATMetaClass* iMeta) const {
  // Read on every query: the word is decoded once.
  const uintptr_t link = m_link;
  if (!(link & (kImplMark | kCountMark))) return FindInList(*reinterpret_cast<const ExtensionList*>(link), iMeta);
  const uintptr_t roomAt = (link >> kRoomShift) & kRoomBits;
  if ((link & kImplMark) || !roomAt) return nullptr;
  // Room entries are kept by class number, so a class without one cannot be among them.
  const uint16_t index = iMeta ? iMeta->CATRoomIndex() : 0;
  if (!index) return nullptr;
  unsigned char* room = reinterpret_cast<unsigned char*>(reinterpret_cast<uintptr_t>(this) + roomAt * kRoomAlign);
  const ExtensionSet& set = *reinterpret_cast<const ExtensionSet*>(room);
  for (int i = 0, n = set.count; i < n; ++i)
    if (set.metaIndex[i] == index) return room + set.offset[i] * kRoomAlign;
  return nullptr;
}

// Moves the records from the room to a heap list, in order of creation. The objects themselves
// stay where they are in the room, so pointers to them remain good.
CATBaseUnknown::ExtensionList* CATBaseUnknown::MoveRoomSetToList() {
  ExtensionSet* set = RoomSet();
  ExtensionList* list = new ExtensionList();
  // The word is about to become a pointer, so the count and the room offset it carried must move
  // into the list first.
  list->cRef = Count();
  list->roomAt = static_cast<uint16_t>(RoomAt());
  if (set) {
    for (int i = 0; i < set->count; ++i) {
      const CATMetaClass* meta = CATMetaClass::CATOfRoomIndex(set->metaIndex[i]);
      AddToList(*list, meta, RoomBlock(set, set->offset[i]), meta->m_roomDestroy);
    }
    // The list now owns these entries; emptying the set keeps them from being found or destroyed
    // through it as well.
    set->count = 0;
  }
  m_link = reinterpret_cast<uintptr_t>(list);
  return list;
}

void CATBaseUnknown::CATAddExtension(const CATMetaClass* iMeta, void* iObject, void (*iDelete)(void*)) {
  // An extension's part keeps nothing of its own: what is added to it goes to its component.
  if (m_link & kImplMark) {
    GetImpl()->CATAddExtension(iMeta, iObject, iDelete);
    return;
  }
  if (ExtensionSet* set = RoomSet()) {
    unsigned char* room = reinterpret_cast<unsigned char*>(set);
    unsigned char* object = static_cast<unsigned char*>(iObject);
    CATMetaClass* meta = const_cast<CATMetaClass*>(iMeta);
    // An entry of the room: an object made in it, of a numbered class whose objects in rooms are
    // all destroyed the same way, while a slot is left (the order of creation stays the order of
    // the entries).
    const bool bInRoom = object >= room && object < RoomBlock(set, set->roomEnd) &&
                         (object - room) % kRoomAlign == 0;
    if (set->count < ExtensionSet::kSlots && bInRoom && meta && meta->CATRoomIndex() &&
        (!meta->m_roomDestroy || meta->m_roomDestroy == iDelete)) {
      // The set stores no destroy function per entry; DeleteExtensions takes it from the
      // metaclass. The first object of a class fixes it, and one with a different function goes to
      // the list.
      meta->m_roomDestroy = iDelete;
      set->metaIndex[set->count] = meta->CATRoomIndex();
      set->offset[set->count] = static_cast<uint8_t>((object - room) / kRoomAlign);
      ++set->count;
      return;
    }
  }
  // One extension that does not fit the room moves all entries to the list, so a single sequence
  // keeps the order of creation.
  ExtensionList* list = List();
  if (!list) list = MoveRoomSetToList();
  AddToList(*list, iMeta, iObject, iDelete);
}

HRESULT CATBaseUnknown::QueryInterface(const IID& iIID, void** oPPV) {
  if (!oPPV) return E_POINTER;
  *oPPV = nullptr;
  // Every extension passes the query to its component, so asking any of them for IUnknown yields
  // the same pointer.
  if (m_link & kImplMark) return GetImpl()->QueryInterface(iIID, oPPV);
  if (iIID == IID_CATBaseUnknown || iIID == IID_IUnknown) {
    AddRef();
    *oPPV = this;
    return S_OK;
  }
  // Unlike the branch above there is no AddRef here: the pointer from CreateExtension goes to the
  // caller as it came.
  CATBaseUnknown* ext = CATDictionaryInternal::CreateExtension(this, GetLateType(), iIID);
  if (!ext) return E_NOINTERFACE;
  *oPPV = ext;
  return S_OK;
}

// Built directly and not through CATRegisterClass, so it gets no late type entry in the
// dictionary; CATFindInterface answers its name specially.
CATMetaClass* CATBaseUnknown::MetaObject() {
  static CATMetaClass* s_meta = new CATMetaClass(&IID_CATBaseUnknown, "CATBaseUnknown", nullptr, nullptr, Implementation);
  return s_meta;
}
const char* CATBaseUnknown::ClassName() { return "CATBaseUnknown"; }
const GUID& CATBaseUnknown::ClassId() { return IID_CATBaseUnknown; }
CATMetaClass* CATBaseUnknown::GetMetaObject() const { return MetaObject(); }
const char* CATBaseUnknown::IsA() const { return GetMetaObject()->IsA(); }
int CATBaseUnknown::IsAKindOf(const char* iName) const { return GetMetaObject()->IsAKindOf(iName); }

// An extension reports its component's late type, so extensions are looked up for the component as
// a whole.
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
  // A null iP and a failed query both arrive here as null; the reference from a successful query
  // is not released here.
  Adopt(found);
}
