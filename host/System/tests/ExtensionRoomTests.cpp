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
// The extension of the component for one letter, asked through its interface.
CATBaseUnknown* TSTAskRoomy(const CATBaseUnknown_var& ispRoomy, char iLetter) {
  switch (iLetter) {
    case 'A': return TSTIRoomA_var(ispRoomy).GetPointer();
    case 'B': return TSTIRoomB_var(ispRoomy).GetPointer();
    default: return TSTIRoomC_var(ispRoomy).GetPointer();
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
        const std::string letter(1, *p);
        const std::string answered = *p == 'A'   ? TSTIRoomA_var(spRoomy)->Letter()
                                     : *p == 'B' ? TSTIRoomB_var(spRoomy)->Letter()
                                                 : TSTIRoomC_var(spRoomy)->Letter();
        EXPECT_EQ(answered, letter);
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
