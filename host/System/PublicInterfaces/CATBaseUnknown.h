// Reference-counted components, their extensions and interface handles.
//
// A component is an object of an implementation class; it has a late type (a name) that may
// inherit from another late type. Extensions attach interfaces to late types: the first query
// for an interface that an extension implements creates the extension object, which then lives
// as long as the component. Interfaces are abstract classes derived from CATBaseUnknown with a
// metaclass and an IID; a handle Itf_var asks the object for Itf whenever it is constructed or
// assigned from another object, and stays null when the object does not implement it.
//
// Extension room. A component made in large numbers (the nodes of a graph) may carry room for
// its extensions inside itself (CATExtensionRoom, handed over in its constructor with
// CATSetExtensionRoom): the set of its extensions and every data extension that fits are then
// placed in that room instead of one heap block each, so that a component and its extensions
// are one allocation and lie together in memory. Nothing else changes: an extension is still
// made on the first query for one of its interfaces, answers the same queries and is destroyed
// with the component, last made first; what does not fit takes the heap as before.
//
// Layout. Every component and every interface part of an extension is a CATBaseUnknown, and a
// graph holds several per node, so the object is kept to its virtual table pointer and one word:
//   - an extension's part: its component (not counted), marked by the low bit;
//   - a component whose extensions (if any) lie in its room, or that has none: its reference
//     count in the high bits and where its room lies (0: no room), marked by the third bit;
//   - a component whose extensions went to the heap: its list of extensions (no mark), which
//     keeps the reference count and where the room lies.
// A part never holds extensions of its own, nor a count: both are its component's.
#ifndef CATBaseUnknown_h
#define CATBaseUnknown_h

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "CATDataType.h"
#include "CATMetaClass.h"
#include "GUID.h"
#include "IUnknown.h"

class CATBaseUnknown;
typedef CATBaseUnknown* (*CATComponentFactory)();
typedef CATBaseUnknown* (*CATExtensionCreator)(CATBaseUnknown* iImpl);

class CATBaseUnknown : public IUnknown {
 public:
  CATBaseUnknown();
  CATBaseUnknown(const CATBaseUnknown& iOther);
  CATBaseUnknown& operator=(const CATBaseUnknown& iOther);
  virtual ~CATBaseUnknown();

  ULONG AddRef() override;
  ULONG Release() override;
  // The interface by IID: the component itself for IID_CATBaseUnknown, otherwise an extension
  // of the component's late type (or one of its bases). E_NOINTERFACE and a null pointer
  // when there is none.
  HRESULT QueryInterface(const IID& iIID, void** oPPV) override;

  static CATMetaClass* MetaObject();
  static const char* ClassName();
  static const GUID& ClassId();
  virtual CATMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* iClassName) const;

  // The component: the implementation behind an extension, the object itself otherwise.
  CATBaseUnknown* GetImpl() const {
    return (m_link & kImplMark) ? reinterpret_cast<CATBaseUnknown*>(m_link & ~kImplMark)
                                : const_cast<CATBaseUnknown*>(this);
  }
  // The late type of the component.
  virtual const char* GetLateType() const;
  ULONG GetRefCount() const { return GetImpl()->Count(); }

  // Used by the extension machinery only.
  // A part holds no extensions: extensions it held (never made for a part) would be lost.
  void CATSetImpl(CATBaseUnknown* iImpl) {
    if (!(m_link & kImplMark) && (!(m_link & kCountMark) || RoomAt())) return;
    m_link = iImpl ? reinterpret_cast<uintptr_t>(iImpl) | kImplMark : CountWord(1, 0);
  }
  void* CATFindExtension(const CATMetaClass* iMeta) const;
  void CATAddExtension(const CATMetaClass* iMeta, void* iObject, void (*iDelete)(void*));
  // Room for an object of that size in the component's extension room, or null when it has no
  // room (left); the object made there is destroyed in place, never deleted.
  void* CATTakeExtensionRoom(size_t iSize);

  // The extensions of one component in order of creation, when they are on the heap; the list
  // keeps the component's reference count and where its room lies (see the word below). A
  // component carries a few: they sit in the list itself, so finding one reads one block; more go
  // to an overflow vector made for the first of them.
  struct ExtensionList {
    struct Entry {
      const CATMetaClass* meta;
      void* object;
      void (*destroy)(void*);
    };
    static const int kInline = 3;
    Entry inlineEntries[kInline];
    std::vector<Entry>* pMore = nullptr;  // owned
    ULONG cRef = 0;
    uint16_t roomAt = 0;  // where the room lies, as in the word; 0: none
    unsigned char inlineCount = 0;
  };
  // The extensions of a component that holds an extension room, placed at the room's start, in
  // order of creation: each is an entry of 3 bytes (the number of its class,
  // CATMetaClass::CATRoomIndex, and its place in the room, in blocks of kRoomAlign from the
  // set). The first extension that cannot be an entry (no room left, not made in the room, no
  // slot left) moves the entries to an ExtensionList made then, which takes every later one; the
  // rest of the room stays available to extension objects. The room's blocks from roomNext to
  // roomEnd (counted from the set) are kept for extension objects.
  struct ExtensionSet {
    static const int kSlots = 4;
    uint16_t metaIndex[kSlots];
    uint8_t offset[kSlots];
    uint8_t roomNext = 0;
    uint8_t roomEnd = 0;
    uint8_t count = 0;
  };
  // Every block of an extension room is aligned for a pointer; an extension that needs more
  // takes the heap.
  static constexpr size_t kRoomAlign = alignof(void*);
  static constexpr size_t CATRoomBlock(size_t iSize) { return (iSize + kRoomAlign - 1) / kRoomAlign * kRoomAlign; }
  // The most bytes of a room that are used (the blocks of a room are counted in one byte).
  static constexpr size_t kRoomMaxBytes = 255 * kRoomAlign;

 protected:
  // Hands the component's extension room over (from the constructor of the implementation
  // class that holds it, before any query): the extension set is placed at its start.
  void CATSetExtensionRoom(void* iRoom, size_t iBytes);
  // Destroys the extensions now (from the destructor of a class that holds an extension room,
  // while the room is still there); the component's own destruction then finds none.
  void CATDestroyExtensions() { DeleteExtensions(); }

 private:
  // The marks of the word (m_link); every pointer it holds is aligned for a pointer.
  static const uintptr_t kImplMark = 1;
  static const uintptr_t kCountMark = 4;
  // With kCountMark: bits 3 to 15 say where the room lies (in blocks of kRoomAlign from the
  // component; 0: no room), the bits from kCountShift up hold the reference count.
  static const int kRoomShift = 3;
  static const uintptr_t kRoomBits = 0x1FFF;
  static const int kCountShift = 16;
  static uintptr_t CountWord(uintptr_t iCount, uintptr_t iRoomAt) {
    return (iCount << kCountShift) | (iRoomAt << kRoomShift) | kCountMark;
  }
  void DeleteExtensions();
  // The component's heap list of extensions (null when it has none, or for a part).
  ExtensionList* List() const {
    return (m_link & (kImplMark | kCountMark)) ? nullptr : reinterpret_cast<ExtensionList*>(m_link);
  }
  // Where the component's room lies (0: no room, or a part).
  uintptr_t RoomAt() const {
    if (m_link & kImplMark) return 0;
    if (m_link & kCountMark) return (m_link >> kRoomShift) & kRoomBits;
    return List()->roomAt;
  }
  // The set in the component's room while it holds the extensions (null otherwise).
  ExtensionSet* RoomSet() const {
    if ((m_link & (kImplMark | kCountMark)) != kCountMark) return nullptr;
    const uintptr_t roomAt = (m_link >> kRoomShift) & kRoomBits;
    return roomAt ? reinterpret_cast<ExtensionSet*>(reinterpret_cast<uintptr_t>(this) + roomAt * kRoomAlign)
                  : nullptr;
  }
  ULONG Count() const {
    if (const ExtensionList* list = List()) return list->cRef;
    return static_cast<ULONG>(m_link >> kCountShift);
  }
  void SetCount(ULONG iCount) {
    if (ExtensionList* list = List())
      list->cRef = iCount;
    else
      m_link = CountWord(iCount, (m_link >> kRoomShift) & kRoomBits);
  }
  // The entries of the room's set moved to a heap list, which takes the count and the room over.
  ExtensionList* MoveRoomSetToList();
  // See "Layout" above.
  uintptr_t m_link = CountWord(1, 0);
};

// Whether components place their extensions in their rooms: not under AddressSanitizer, where
// every extension keeps a checked heap block of its own.
bool CATExtensionRoomIsOn();

// The room a component holds for its extension set and the data extensions Exts: one block
// each, aligned for a pointer.
template <class... Exts>
struct CATExtensionRoom {
  static constexpr size_t kBytes =
      CATBaseUnknown::CATRoomBlock(sizeof(CATBaseUnknown::ExtensionSet)) + (CATBaseUnknown::CATRoomBlock(sizeof(Exts)) + ... + 0);
  alignas(CATBaseUnknown::kRoomAlign) unsigned char bytes[kBytes];
};

// ---- Handles -------------------------------------------------------------------------------

class CATBaseUnknown_var {
 public:
  CATBaseUnknown_var() : m_p(nullptr) {}
  CATBaseUnknown_var(CATBaseUnknown* iP) : m_p(iP) { if (m_p) m_p->AddRef(); }
  CATBaseUnknown_var(const CATBaseUnknown_var& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
  CATBaseUnknown_var(CATBaseUnknown_var&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  virtual ~CATBaseUnknown_var() { if (m_p) m_p->Release(); }
  CATBaseUnknown_var& operator=(const CATBaseUnknown_var& o) { Set(o.m_p); return *this; }
  // Takes o's reference over (o is left null): no reference-count traffic when lists shift or
  // grow.
  CATBaseUnknown_var& operator=(CATBaseUnknown_var&& o) noexcept { Take(o); return *this; }
  CATBaseUnknown_var& operator=(CATBaseUnknown* iP) { Set(iP); return *this; }

  CATBaseUnknown* operator->() const { return m_p; }
  operator CATBaseUnknown*() const { return m_p; }
  bool operator!() const { return m_p == nullptr; }
  bool IsNull() const { return m_p == nullptr; }
  // Handles are equal when they hold the same component, whatever the interface.
  friend bool operator==(const CATBaseUnknown_var& a, const CATBaseUnknown_var& b) { return a.Impl() == b.Impl(); }
  friend bool operator!=(const CATBaseUnknown_var& a, const CATBaseUnknown_var& b) { return a.Impl() != b.Impl(); }
  CATBaseUnknown* Impl() const { return m_p ? m_p->GetImpl() : nullptr; }
  CATBaseUnknown* GetPointer() const { return m_p; }

 protected:
  // Holds iP's answer to the interface iIID (null when it has none).
  void CastTo(IUnknown* iP, const IID& iIID);
  void Set(CATBaseUnknown* iP) {
    if (iP) iP->AddRef();
    if (m_p) m_p->Release();
    m_p = iP;
  }
  // Takes over a pointer that already carries a reference.
  void Adopt(CATBaseUnknown* iP) {
    if (m_p) m_p->Release();
    m_p = iP;
  }
  // Takes over the reference of o, which is left null. The old object is released last, when
  // this handle holds its new value already (its destruction may look at this handle).
  void Take(CATBaseUnknown_var& o) noexcept {
    if (&o == this) return;
    CATBaseUnknown* pOld = m_p;
    m_p = o.m_p;
    o.m_p = nullptr;
    if (pOld) pOld->Release();
  }
  CATBaseUnknown* m_p;
};

extern const CATBaseUnknown_var NULL_var;

namespace std {
template <>
struct hash<CATBaseUnknown_var> {
  size_t operator()(const CATBaseUnknown_var& v) const noexcept { return hash<const void*>()(v.Impl()); }
};
}  // namespace std

// Handle class Itf_var for interface Itf (derived from the handle of its base Base).
#define CATDeclareHandler(Itf, Base)                                                       \
  class Itf;                                                                                \
  extern const IID IID_##Itf;                                                               \
  class Itf##_var : public Base##_var {                                                     \
   public:                                                                                  \
    Itf##_var() {}                                                                          \
    Itf##_var(Itf* iP) { Set(reinterpret_cast<CATBaseUnknown*>(iP)); }                      \
    Itf##_var(CATBaseUnknown* iP) { __CastTo(iP); }                                         \
    Itf##_var(const CATBaseUnknown_var& o) { __CastTo(o.GetPointer()); }                    \
    Itf##_var(const Itf##_var& o) : Base##_var() { Set(o.m_p); }                            \
    Itf##_var(Itf##_var&& o) noexcept { m_p = o.m_p; o.m_p = nullptr; }                     \
    Itf##_var& operator=(const Itf##_var& o) { Set(o.m_p); return *this; }                  \
    Itf##_var& operator=(Itf##_var&& o) noexcept { Take(o); return *this; }                  \
    Itf##_var& operator=(const CATBaseUnknown_var& o) { __CastTo(o.GetPointer()); return *this; } \
    Itf##_var& operator=(CATBaseUnknown* iP) { __CastTo(iP); return *this; }                \
    Itf##_var& operator=(Itf* iP) { Set(reinterpret_cast<CATBaseUnknown*>(iP)); return *this; } \
    Itf* operator->() const { return reinterpret_cast<Itf*>(m_p); }                         \
    operator Itf*() const { return reinterpret_cast<Itf*>(m_p); }                           \
                                                                                            \
   private:                                                                                 \
    void __CastTo(IUnknown* iP) { CastTo(iP, IID_##Itf); }                                  \
  };

// ---- Class declarations ---------------------------------------------------------------------

#define CATDeclareClass                                  \
 public:                                                 \
  static CATMetaClass* MetaObject();                     \
  static const char* ClassName();                        \
  static const GUID& ClassId();                          \
  CATMetaClass* GetMetaObject() const override;          \
  const char* IsA() const override;                      \
  int IsAKindOf(const char* iClassName) const override;

// Registers a class of the given kind (Implementation, DataExtension, CodeExtension) with its
// base class and late type (CATNull: an implementation defines a late type of its own name).
#define CATImplementClass(Class, Kind, Base, LateType)                                       \
  CATMetaClass* Class::MetaObject() {                                                        \
    static CATMetaClass* s_meta =                                                            \
        CATRegisterClass(#Class, Kind, Base::MetaObject(), #LateType, CATMakeFactory<Class>()); \
    return s_meta;                                                                           \
  }                                                                                          \
  const char* Class::ClassName() { return #Class; }                                          \
  const GUID& Class::ClassId() { return MetaObject()->GetClassId(); }                        \
  CATMetaClass* Class::GetMetaObject() const { return MetaObject(); }                       \
  const char* Class::IsA() const { return #Class; }                                          \
  int Class::IsAKindOf(const char* iName) const { return MetaObject()->IsAKindOf(iName); }   \
  static CATMetaClass* const CATClassRegistration_##Class = Class::MetaObject();

// Makes Ext the implementation of interface Itf on the late type Ext extends.
#define CATImplementTIE(Itf, Ext)                                                            \
  static const bool CATTIERegistration_##Itf##_##Ext = CATRegisterExtension(                 \
      Ext::MetaObject(), Itf::MetaObject(),                                                  \
      [](CATBaseUnknown* iImpl) -> CATBaseUnknown* { return CATCreateExtension<Ext, Itf>(iImpl); });
#define TIE_IMPLEMENT(Itf, Ext) CATImplementTIE(Itf, Ext)

// Declares an interface class body (inside the class) and defines its metaclass, identifier
// and registration (in one source file).
#define CATDeclareInterface                 \
 public:                                    \
  static CATMetaClass* meta_object;         \
  static CATMetaClass* MetaObject();        \
  static const char* ClassName();           \
  static const GUID& ClassId();

#define CATImplementInterface(Itf, Base)                                                    \
  CATMetaClass* Itf::meta_object = nullptr;                                                 \
  CATMetaClass* Itf::MetaObject() {                                                         \
    if (!meta_object) meta_object = CATRegisterInterface(IID_##Itf, #Itf, Base::MetaObject()); \
    return meta_object;                                                                     \
  }                                                                                         \
  const GUID& Itf::ClassId() { return MetaObject()->GetClassId(); }                         \
  const char* Itf::ClassName() { return MetaObject()->GetClassName(); }                     \
  static CATFillDictionary CATFillDictionary_##Itf(IID_##Itf, CLSID_CATMetaClass, Itf::MetaObject());

// ---- Registration entry points (CATDictionary.cpp) -------------------------------------------

CATMetaClass* CATRegisterClass(const char* iClassName, ENUMTypeOfClass iKind, CATMetaClass* iBase,
                               const char* iLateType, CATComponentFactory iFactory);
CATMetaClass* CATRegisterInterface(const IID& iIID, const char* iName, CATMetaClass* iBase);
bool CATRegisterExtension(CATMetaClass* iExtension, CATMetaClass* iInterface, CATExtensionCreator iCreator);

// Enters an interface's metaclass into the dictionary.
class CATFillDictionary {
 public:
  CATFillDictionary(const GUID& iIID, const GUID& iCLSID, CATMetaClass* iMeta, ...);
};
void AddDictionary(const GUID& iIID, const GUID& iCLSID, const char* iName, const char* iEntry,
                   void* iFct, CATMetaClass* iMeta, void* iA, void* iB, int iC, int iD, int iE, void* iF);

template <typename Class>
CATComponentFactory CATMakeFactory() {
  // A class with several interface bases (one extension for several interfaces) has no single
  // CATBaseUnknown to hand out and is only created as an extension.
  if constexpr (std::is_default_constructible<Class>::value && !std::is_abstract<Class>::value &&
                std::is_convertible<Class*, CATBaseUnknown*>::value) {
    return []() -> CATBaseUnknown* { return new Class(); };
  } else {
    return nullptr;
  }
}

// Destroys an extension object made in a component's room (one function per class, whichever
// interface made the object).
template <typename Ext>
void CATDestroyInRoom(void* ipObject) {
  static_cast<Ext*>(ipObject)->~Ext();
}

// The extension object of class Ext on component iImpl, created on first use and kept with the
// component; returns its Itf part, which already carries one reference.
template <typename Ext, typename Itf>
CATBaseUnknown* CATCreateExtension(CATBaseUnknown* iImpl) {
  const CATMetaClass* meta = Ext::MetaObject();
  Ext* ext = static_cast<Ext*>(iImpl->CATFindExtension(meta));
  if (!ext) {
    if (void* room = alignof(Ext) <= CATBaseUnknown::kRoomAlign ? iImpl->CATTakeExtensionRoom(sizeof(Ext)) : nullptr) {
      ext = ::new (room) Ext();
      iImpl->CATAddExtension(meta, ext, &CATDestroyInRoom<Ext>);
    } else {
      ext = new Ext();
      iImpl->CATAddExtension(meta, ext, [](void* p) { delete static_cast<Ext*>(p); });
    }
  }
  Itf* itf = ext;
  CATBaseUnknown* part = itf;
  part->CATSetImpl(iImpl);
  iImpl->AddRef();
  return part;
}

// Creates a component of a late type and asks it for an interface. The library that
// implements the late type is loaded through the dictionary files when needed.
HRESULT CATInstantiateComponent(const char* iLateType, const IID& iIID, void** oPPV);

#endif
