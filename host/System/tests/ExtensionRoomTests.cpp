#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATDictionary.h"

// A late type whose component holds room for two of its three data extensions (all of one size):
// the first two made lie in the component, the third takes the heap. Each extension records its
// making and destruction; one of them may ask the component for another interface while it is
// destroyed.
namespace {
std::vector<std::string> g_RoomEvents;
bool g_RoomQueryWhileDestroyed = false;
}  // namespace

#define TST_ROOM_INTERFACE(Name, Last)                                                             \
  CATDeclareHandler(Name, CATBaseUnknown) class Name : public CATBaseUnknown {                    \
    CATDeclareInterface public : virtual const char* Letter() = 0;                                 \
  };                                                                                               \
  const IID IID_##Name = {0x52A0F3C1, 0x7E10, 0x4B2D, {0x9A, 0x31, 0x0C, 0x5E, 0x77, 0x12, 0x40, Last}}; \
  CATImplementInterface(Name, CATBaseUnknown)

TST_ROOM_INTERFACE(TSTIRoomA, 0x01)
TST_ROOM_INTERFACE(TSTIRoomB, 0x02)
TST_ROOM_INTERFACE(TSTIRoomC, 0x03)
TST_ROOM_INTERFACE(TSTIRoomLate, 0x04)
TST_ROOM_INTERFACE(TSTIRoomD, 0x05)
TST_ROOM_INTERFACE(TSTIRoomE, 0x06)
TST_ROOM_INTERFACE(TSTIRoomF, 0x07)

template <class Itf>
class TSTERoomBase : public Itf {
 public:
  explicit TSTERoomBase(const char* iLetter) : m_pLetter(iLetter) { g_RoomEvents.push_back(std::string("+") + iLetter); }
  ~TSTERoomBase() override {
    g_RoomEvents.push_back(std::string("-") + m_pLetter);
    // Made while the others go: it must still be destroyed with the component.
    if (g_RoomQueryWhileDestroyed && std::string(m_pLetter) == "B") TSTIRoomLate_var spLate(this->GetImpl());
  }
  const char* Letter() override { return m_pLetter; }

 private:
  const char* m_pLetter;
  double m_Payload[4] = {};  // the same size for every letter
};

#define TST_ROOM_EXTENSION(Ext, Itf, LetterText)                  \
  class Ext : public TSTERoomBase<Itf> {                          \
    CATDeclareClass public : Ext() : TSTERoomBase<Itf>(LetterText) {} \
  };                                                              \
  CATImplementClass(Ext, DataExtension, CATBaseUnknown, TSTRoomy) \
  CATImplementTIE(Itf, Ext)

class TSTERoomA;
class TSTERoomB;

// Room for two extensions, whatever their letters.
class TSTRoomy : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTRoomy();
  ~TSTRoomy() override { CATDestroyExtensions(); }
  bool Holds(const void* ipObject) const {
    const unsigned char* p = static_cast<const unsigned char*>(ipObject);
    return p >= reinterpret_cast<const unsigned char*>(this) && p < reinterpret_cast<const unsigned char*>(this + 1);
  }

 private:
  alignas(std::max_align_t) unsigned char m_Room[CATBaseUnknown::CATRoomBlock(sizeof(CATBaseUnknown::ExtensionSet)) +
                                                 2 * CATBaseUnknown::CATRoomBlock(sizeof(TSTERoomBase<TSTIRoomA>))];
};
CATImplementClass(TSTRoomy, Implementation, CATBaseUnknown, CATNull)
TSTRoomy::TSTRoomy() { CATSetExtensionRoom(m_Room, sizeof m_Room); }

TST_ROOM_EXTENSION(TSTERoomA, TSTIRoomA, "A")
TST_ROOM_EXTENSION(TSTERoomB, TSTIRoomB, "B")
TST_ROOM_EXTENSION(TSTERoomC, TSTIRoomC, "C")
TST_ROOM_EXTENSION(TSTERoomLate, TSTIRoomLate, "L")

namespace {
// The extension of a component for one letter A to F, asked through its interface.
CATBaseUnknown* TSTAskRoomy(const CATBaseUnknown_var& ispComponent, char iLetter) {
  switch (iLetter) {
    case 'A': return TSTIRoomA_var(ispComponent).GetPointer();
    case 'B': return TSTIRoomB_var(ispComponent).GetPointer();
    case 'C': return TSTIRoomC_var(ispComponent).GetPointer();
    case 'D': return TSTIRoomD_var(ispComponent).GetPointer();
    case 'E': return TSTIRoomE_var(ispComponent).GetPointer();
    default: return TSTIRoomF_var(ispComponent).GetPointer();
  }
}
// What the extension of one letter A to F answers through its own interface.
std::string TSTRoomLetter(const CATBaseUnknown_var& ispComponent, char iLetter) {
  switch (iLetter) {
    case 'A': return TSTIRoomA_var(ispComponent)->Letter();
    case 'B': return TSTIRoomB_var(ispComponent)->Letter();
    case 'C': return TSTIRoomC_var(ispComponent)->Letter();
    case 'D': return TSTIRoomD_var(ispComponent)->Letter();
    case 'E': return TSTIRoomE_var(ispComponent)->Letter();
    default: return TSTIRoomF_var(ispComponent)->Letter();
  }
}
}  // namespace

TEST(ExtensionRoom, ExtensionsMadeOnQueryLieInTheRoomUntilItIsFullAndGoLastMadeFirst) {
  struct Case {
    const char* order;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"ABC", {"+A", "+B", "+C", "-C", "-B", "-A"}},
      {"CAB", {"+C", "+A", "+B", "-B", "-A", "-C"}},
      {"B", {"+B", "-B"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    g_RoomEvents.clear();
    {
      CATBaseUnknown* pRaw = nullptr;
      ASSERT_EQ(CATInstantiateComponent("TSTRoomy", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRaw)), S_OK);
      CATBaseUnknown_var spRoomy(pRaw);
      pRaw->Release();
      const TSTRoomy* pRoomy = static_cast<const TSTRoomy*>(pRaw);
      EXPECT_TRUE(g_RoomEvents.empty());  // nothing made before it is asked for
      int made = 0;
      for (const char* p = c.order; *p; ++p, ++made) {
        CATBaseUnknown* pExt = TSTAskRoomy(spRoomy, *p);
        ASSERT_NE(pExt, nullptr);
        // The same extension on every query, answering for its own interface and its component.
        EXPECT_EQ(TSTAskRoomy(spRoomy, *p), pExt);
        EXPECT_EQ(pExt->GetImpl(), pRaw);
        EXPECT_EQ(TSTRoomLetter(spRoomy, *p), std::string(1, *p));
        // The first two lie in the component when rooms are in use; the third never does.
        const bool bExpectInRoom = CATExtensionRoomIsOn() && made < 2;
        EXPECT_EQ(pRoomy->Holds(pExt), bExpectInRoom);
      }
      // Queries count on the component.
      EXPECT_EQ(spRoomy->GetRefCount(), 1u);
    }
    EXPECT_EQ(g_RoomEvents, c.events);
  }
}

TEST(ExtensionRoom, ComponentDestroyedDirectlyOrWhileQueriedTakesEveryExtensionAlong) {
  struct Case {
    const char* name;
    bool bQueryWhileDestroyed;
    bool bDirect;  // destroyed by its owner instead of its last release
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"released", false, false, {"+A", "+B", "-B", "-A"}},
      {"released, a query while destroyed", true, false, {"+A", "+B", "-B", "+L", "-A", "-L"}},
      {"destroyed directly", false, true, {"+A", "+B", "-B", "-A"}},
      {"destroyed directly, a query while destroyed", true, true, {"+A", "+B", "-B", "+L", "-A", "-L"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_RoomEvents.clear();
    g_RoomQueryWhileDestroyed = c.bQueryWhileDestroyed;
    if (c.bDirect) {
      TSTRoomy roomy;
      const CATBaseUnknown_var spRoomy(&roomy);
      (void)TSTAskRoomy(spRoomy, 'A');
      (void)TSTAskRoomy(spRoomy, 'B');
    } else {
      CATBaseUnknown* pRaw = nullptr;
      ASSERT_EQ(CATInstantiateComponent("TSTRoomy", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRaw)), S_OK);
      (void)TSTAskRoomy(pRaw, 'A');
      (void)TSTAskRoomy(pRaw, 'B');
      pRaw->Release();
    }
    g_RoomQueryWhileDestroyed = false;
    EXPECT_EQ(g_RoomEvents, c.events);
  }
}

// An object added to a room component by hand (as the SAX forwarders are, with a deleter of its
// own) stands among the extensions in the order they were made: it is found, the extensions
// made after it still answer, and everything goes last made first.
TEST(ExtensionRoom, AnObjectAddedByHandKeepsItsPlaceInTheOrder) {
  struct Case {
    const char* order;  // letters are extensions asked for, '*' the object added by hand
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"*AB", {"+*", "+A", "+B", "-B", "-A", "-*"}},
      {"A*B", {"+A", "+*", "+B", "-B", "-*", "-A"}},
      {"AB*C", {"+A", "+B", "+*", "+C", "-C", "-*", "-B", "-A"}},
  };
  static const CATMetaClass s_HandKey(nullptr, "TSTRoomHandKey", nullptr, nullptr, DataExtension);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    g_RoomEvents.clear();
    {
      CATBaseUnknown* pRaw = nullptr;
      ASSERT_EQ(CATInstantiateComponent("TSTRoomy", IID_CATBaseUnknown, reinterpret_cast<void**>(&pRaw)), S_OK);
      CATBaseUnknown_var spRoomy(pRaw);
      pRaw->Release();
      std::string* pByHand = nullptr;
      for (const char* p = c.order; *p; ++p) {
        if (*p != '*') {
          ASSERT_NE(TSTAskRoomy(spRoomy, *p), nullptr);
          continue;
        }
        pByHand = new std::string("*");
        g_RoomEvents.push_back("+*");
        pRaw->CATAddExtension(&s_HandKey, pByHand, [](void* ipObject) {
          g_RoomEvents.push_back("-" + *static_cast<std::string*>(ipObject));
          delete static_cast<std::string*>(ipObject);
        });
      }
      EXPECT_EQ(pRaw->CATFindExtension(&s_HandKey), pByHand);
      for (const char* p = c.order; *p; ++p) {
        if (*p != '*') {
          EXPECT_EQ(TSTAskRoomy(spRoomy, *p)->GetImpl(), pRaw);
        }
      }
    }
    EXPECT_EQ(g_RoomEvents, c.events);
  }
}

// ---- Reference counts in every state of a component's extensions ------------------------------

namespace {
int g_RoomyCountsAlive = 0;
}  // namespace

// A late type without room whose one extension takes the heap, and one whose room holds five
// extensions (one more than the room's set has entries for) of its six.
class TSTRoomless : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTRoomless() { ++g_RoomyCountsAlive; }
  ~TSTRoomless() override { --g_RoomyCountsAlive; }
};
CATImplementClass(TSTRoomless, Implementation, CATBaseUnknown, CATNull)

class TSTERoomlessA : public TSTERoomBase<TSTIRoomA> {
  CATDeclareClass public : TSTERoomlessA() : TSTERoomBase<TSTIRoomA>("a") {}
};
CATImplementClass(TSTERoomlessA, DataExtension, CATBaseUnknown, TSTRoomless)
CATImplementTIE(TSTIRoomA, TSTERoomlessA)


class TSTRoomyWide : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTRoomyWide() {
    ++g_RoomyCountsAlive;
    CATSetExtensionRoom(m_Room, sizeof m_Room);
  }
  ~TSTRoomyWide() override {
    CATDestroyExtensions();
    --g_RoomyCountsAlive;
  }
  bool Holds(const void* ipObject) const {
    const unsigned char* p = static_cast<const unsigned char*>(ipObject);
    return p >= m_Room && p < m_Room + sizeof m_Room;
  }

 private:
  alignas(std::max_align_t) unsigned char m_Room[CATBaseUnknown::CATRoomBlock(sizeof(CATBaseUnknown::ExtensionSet)) +
                                                 5 * CATBaseUnknown::CATRoomBlock(sizeof(TSTERoomBase<TSTIRoomA>))];
};
CATImplementClass(TSTRoomyWide, Implementation, CATBaseUnknown, CATNull)

#define TST_WIDE_ROOM_EXTENSION(Ext, Itf, LetterText)             \
  class Ext : public TSTERoomBase<Itf> {                          \
    CATDeclareClass public : Ext() : TSTERoomBase<Itf>(LetterText) {} \
  };                                                              \
  CATImplementClass(Ext, DataExtension, CATBaseUnknown, TSTRoomyWide) \
  CATImplementTIE(Itf, Ext)

TST_WIDE_ROOM_EXTENSION(TSTEWideA, TSTIRoomA, "A")
TST_WIDE_ROOM_EXTENSION(TSTEWideB, TSTIRoomB, "B")
TST_WIDE_ROOM_EXTENSION(TSTEWideC, TSTIRoomC, "C")
TST_WIDE_ROOM_EXTENSION(TSTEWideD, TSTIRoomD, "D")
TST_WIDE_ROOM_EXTENSION(TSTEWideE, TSTIRoomE, "E")
TST_WIDE_ROOM_EXTENSION(TSTEWideF, TSTIRoomF, "F")

namespace {
CATBaseUnknown* TSTMakeComponent(const char* iLateType) {
  CATBaseUnknown* pRaw = nullptr;
  if (FAILED(CATInstantiateComponent(iLateType, IID_CATBaseUnknown, reinterpret_cast<void**>(&pRaw)))) return nullptr;
  return pRaw;
}
}  // namespace

// The extensions of a component fill its room's set, then the room, then the heap: every one
// is found again, answers for its component, and they all go last made first.
TEST(ExtensionRoom, ExtensionsBeyondTheRoomsSetStayFoundAndGoInOrder) {
  struct Case {
    const char* order;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"ABCDEF", {"+A", "+B", "+C", "+D", "+E", "+F", "-F", "-E", "-D", "-C", "-B", "-A"}},
      {"FEDCBA", {"+F", "+E", "+D", "+C", "+B", "+A", "-A", "-B", "-C", "-D", "-E", "-F"}},
      {"CADE", {"+C", "+A", "+D", "+E", "-E", "-D", "-A", "-C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    g_RoomEvents.clear();
    {
      CATBaseUnknown* pRaw = TSTMakeComponent("TSTRoomyWide");
      ASSERT_NE(pRaw, nullptr);
      CATBaseUnknown_var spWide(pRaw);
      pRaw->Release();
      const TSTRoomyWide* pWide = static_cast<const TSTRoomyWide*>(pRaw);
      std::vector<CATBaseUnknown*> made;
      for (const char* p = c.order; *p; ++p) {
        CATBaseUnknown* pExt = TSTAskRoomy(spWide, *p);
        ASSERT_NE(pExt, nullptr);
        // The first five made lie in the room when rooms are in use, the sixth never does.
        EXPECT_EQ(pWide->Holds(pExt), CATExtensionRoomIsOn() && made.size() < 5);
        made.push_back(pExt);
      }
      // Asked again once all are made: the same objects, answering for their own interfaces.
      for (size_t i = 0; i < made.size(); ++i) {
        const char letter = c.order[i];
        EXPECT_EQ(TSTAskRoomy(spWide, letter), made[i]);
        EXPECT_EQ(made[i]->GetImpl(), pRaw);
        EXPECT_EQ(TSTRoomLetter(spWide, letter), std::string(1, letter));
      }
      EXPECT_EQ(spWide->GetRefCount(), 1u);
    }
    EXPECT_EQ(g_RoomEvents, c.events);
    EXPECT_EQ(g_RoomyCountsAlive, 0);
  }
}

// A component counts its references whether it has no extension, extensions in its room, in its
// room and on the heap, or on the heap only; a reference taken through an extension's part is
// the component's; counts go far past what a small field would hold; the component goes with its
// last reference, and not before.
TEST(ExtensionRoom, ReferencesCountOnTheComponentWhereverItsExtensionsLie) {
  struct Case {
    const char* lateType;
    const char* asked;  // letters asked for, in order
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"TSTRoomless", "", {}},
      {"TSTRoomless", "A", {"+a", "-a"}},
      {"TSTRoomyWide", "", {}},
      {"TSTRoomyWide", "AB", {"+A", "+B", "-B", "-A"}},
      {"TSTRoomyWide", "ABCDE", {"+A", "+B", "+C", "+D", "+E", "-E", "-D", "-C", "-B", "-A"}},
      {"TSTRoomyWide", "ABCDEF", {"+A", "+B", "+C", "+D", "+E", "+F", "-F", "-E", "-D", "-C", "-B", "-A"}},
  };
  const ULONG kMany = 70000;  // beyond 16 bits
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lateType) + " " + c.asked);
    g_RoomEvents.clear();
    CATBaseUnknown* pRaw = TSTMakeComponent(c.lateType);
    ASSERT_NE(pRaw, nullptr);
    EXPECT_EQ(g_RoomyCountsAlive, 1);
    std::vector<CATBaseUnknown*> parts;
    for (const char* p = c.asked; *p; ++p) {
      CATBaseUnknown* pPart = TSTAskRoomy(pRaw, *p);
      ASSERT_NE(pPart, nullptr);
      pPart->AddRef();  // kept past the handle that asked
      parts.push_back(pPart);
    }
    const ULONG held = 1 + static_cast<ULONG>(parts.size());
    EXPECT_EQ(pRaw->GetRefCount(), held);
    for (ULONG i = 0; i < kMany; ++i) {
      CATBaseUnknown* pThrough = parts.empty() || i % 2 ? pRaw : parts[i % parts.size()];
      pThrough->AddRef();
    }
    EXPECT_EQ(pRaw->GetRefCount(), held + kMany);
    for (CATBaseUnknown* pPart : parts) EXPECT_EQ(pPart->GetRefCount(), held + kMany);
    for (ULONG i = 0; i < kMany; ++i) {
      CATBaseUnknown* pThrough = parts.empty() || i % 3 ? pRaw : parts[i % parts.size()];
      EXPECT_EQ(pThrough->Release(), held + kMany - i - 1) << i;
      if (HasFailure()) break;
    }
    EXPECT_EQ(pRaw->GetRefCount(), held);
    for (CATBaseUnknown* pPart : parts) pPart->Release();
    EXPECT_EQ(g_RoomyCountsAlive, 1);
    EXPECT_EQ(pRaw->GetRefCount(), 1u);
    EXPECT_EQ(pRaw->Release(), 0u);
    EXPECT_EQ(g_RoomyCountsAlive, 0);
    EXPECT_EQ(g_RoomEvents, c.events);
  }
}
