#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "CATBaseUnknown.h"
#include "CATDictionary.h"
#include "CATListOfCATBaseUnknown.h"

// A test interface with two implementations of it on late types in an inheritance chain.
CATDeclareHandler(TSTIShape, CATBaseUnknown)
class TSTIShape : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual int Corners() = 0;
};
const IID IID_TSTIShape = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01}};
CATImplementInterface(TSTIShape, CATBaseUnknown)

CATDeclareHandler(TSTIColour, CATBaseUnknown)
class TSTIColour : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual int Red() = 0;
};
const IID IID_TSTIColour = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02}};
CATImplementInterface(TSTIColour, CATBaseUnknown)

static int g_liveShapes = 0;

class TSTShape : public CATBaseUnknown {
  CATDeclareClass
 public:
  TSTShape() { ++g_liveShapes; }
  ~TSTShape() override { --g_liveShapes; }
};
CATImplementClass(TSTShape, Implementation, CATBaseUnknown, CATNull)

class TSTSquare : public TSTShape {
  CATDeclareClass
};
CATImplementClass(TSTSquare, Implementation, TSTShape, CATNull)

static int g_liveExtensions = 0;
class TSTEShapeOnShape : public TSTIShape {
  CATDeclareClass
 public:
  TSTEShapeOnShape() { ++g_liveExtensions; }
  ~TSTEShapeOnShape() override { --g_liveExtensions; }
  int Corners() override { return std::string(GetImpl()->GetLateType()) == "TSTSquare" ? 4 : 0; }
};
CATImplementClass(TSTEShapeOnShape, DataExtension, CATBaseUnknown, TSTShape)
CATImplementTIE(TSTIShape, TSTEShapeOnShape)

TEST(Components, InterfaceNameAndIdBeforeAnyOtherUse) {
  EXPECT_STREQ(TSTIColour::ClassName(), "TSTIColour");
  EXPECT_EQ(TSTIColour::ClassId(), IID_TSTIColour);
  EXPECT_EQ(CATGUIDToString(IID_TSTIColour), "{11111111-2222-3333-4444-555555555502}");
  EXPECT_STREQ(TSTIColour::MetaObject()->GetFWname(), "External");
  EXPECT_EQ(CATFindInterface("TSTIShape"), TSTIShape::MetaObject());
  // Every component answers CATBaseUnknown: a root container is asked for by that name.
  EXPECT_EQ(CATFindInterface("CATBaseUnknown"), CATBaseUnknown::MetaObject());
}

TEST(Components, HandleCastFollowsLateTypeInheritanceAndIsNullWithoutInterface) {
  {
    CATBaseUnknown* raw = nullptr;
    ASSERT_EQ(CATInstantiateComponent("TSTSquare", IID_CATBaseUnknown, reinterpret_cast<void**>(&raw)), S_OK);
    CATBaseUnknown_var spSquare(raw);
    raw->Release();
    EXPECT_EQ(std::string(spSquare->GetLateType()), "TSTSquare");
    EXPECT_EQ(CATGetBaseLateType("TSTSquare"), "TSTShape");

    TSTIShape_var spShape(spSquare);
    ASSERT_FALSE(!spShape);
    EXPECT_EQ(spShape->Corners(), 4);
    TSTIColour_var spColour(spShape);
    EXPECT_TRUE(!spColour);
    EXPECT_TRUE(spColour == NULL_var);
    // Handles on different interfaces of one component are equal.
    EXPECT_TRUE(spShape == spSquare);
    // The data extension is created once per component.
    TSTIShape_var again(spSquare);
    EXPECT_EQ(again.GetPointer(), spShape.GetPointer());
    EXPECT_EQ(g_liveExtensions, 1);
  }
  EXPECT_EQ(g_liveShapes, 0);
  EXPECT_EQ(g_liveExtensions, 0);
}

TEST(Components, UnknownLateTypeCannotBeInstantiated) {
  void* p = reinterpret_cast<void*>(1);
  EXPECT_LT(CATInstantiateComponent("NoSuchType", IID_CATBaseUnknown, &p), 0);
  EXPECT_EQ(p, nullptr);
}

TEST(Components, GuidTextRoundTrip) {
  GUID g;
  ASSERT_TRUE(CATGUIDFromString("{24D78617-C6FD-4554-AD28-6F88205176DE}", &g));
  EXPECT_EQ(CATGUIDToString(g), "{24D78617-C6FD-4554-AD28-6F88205176DE}");
  EXPECT_FALSE(CATGUIDFromString("{24D78617-C6FD-4554-AD28-6F88205176D}", &g));
  EXPECT_FALSE(CATGUIDFromString("not a guid", &g));
}

// A component that counts the references taken and given back through it.
class TSTCounted : public CATBaseUnknown {
 public:
  ULONG AddRef() override {
    ++m_adds;
    return CATBaseUnknown::AddRef();
  }
  ULONG Release() override {
    ++m_releases;
    return CATBaseUnknown::Release();
  }
  static int m_adds, m_releases;
};
int TSTCounted::m_adds = 0;
int TSTCounted::m_releases = 0;

// Moving a handle hands its reference over: the source is null, the count unchanged, and lists
// that shift or grow move their handles without touching the counts.
TEST(Handles, MovesHandTheReferenceOverWithoutCounting) {
  TSTCounted* pRaw = new TSTCounted;
  CATBaseUnknown_var a(pRaw);
  pRaw->Release();
  TSTCounted::m_adds = TSTCounted::m_releases = 0;

  CATBaseUnknown_var b(std::move(a));
  EXPECT_TRUE(!a);
  CATBaseUnknown_var c;
  c = std::move(b);
  EXPECT_TRUE(!b);
  EXPECT_EQ(c.GetPointer(), pRaw);
  CATBaseUnknown_var& self = c;
  c = std::move(self);
  EXPECT_EQ(c.GetPointer(), pRaw);
  EXPECT_EQ(TSTCounted::m_adds, 0);
  EXPECT_EQ(TSTCounted::m_releases, 0);
  EXPECT_EQ(pRaw->GetRefCount(), 1u);

  // Moving onto a handle that holds another component gives that one's reference back.
  TSTCounted* pOther = new TSTCounted;
  CATBaseUnknown_var d(pOther);
  pOther->Release();
  TSTCounted::m_adds = TSTCounted::m_releases = 0;
  d = std::move(c);
  EXPECT_EQ(d.GetPointer(), pRaw);
  EXPECT_EQ(TSTCounted::m_releases, 1);  // pOther's last reference: it is gone
  EXPECT_EQ(TSTCounted::m_adds, 0);

  CATListValCATBaseUnknown_var list;
  for (int i = 0; i < 5; ++i) list.Append(d);
  EXPECT_EQ(pRaw->GetRefCount(), 6u);
  TSTCounted::m_adds = TSTCounted::m_releases = 0;
  list.RemovePosition(1);
  list.InsertAt(1, CATBaseUnknown_var(pRaw));  // one reference taken by the new handle
  for (int i = 0; i < 40; ++i) list.Append(CATBaseUnknown_var());  // the vector grows
  EXPECT_EQ(TSTCounted::m_adds, 1);
  EXPECT_EQ(TSTCounted::m_releases, 1);
  EXPECT_EQ(pRaw->GetRefCount(), 6u);
}

// The same for an interface handle.
TEST(Handles, InterfaceHandleMovesKeepTheInterface) {
  CATBaseUnknown* raw = nullptr;
  ASSERT_EQ(CATInstantiateComponent("TSTSquare", IID_CATBaseUnknown, reinterpret_cast<void**>(&raw)), S_OK);
  CATBaseUnknown_var spSquare(raw);
  raw->Release();
  TSTIShape_var a(spSquare);
  ASSERT_FALSE(!a);
  const ULONG before = spSquare->GetRefCount();
  TSTIShape_var b;
  b = std::move(a);
  EXPECT_TRUE(!a);
  ASSERT_FALSE(!b);
  EXPECT_EQ(b->Corners(), 4);
  EXPECT_EQ(spSquare->GetRefCount(), before);
}

// A component whose late type text is its own (it goes with the component) is answered by the
// text, not by where it lies: components made and dropped one after the other, whose texts
// may lie at the same address, each get the answer of their own late type.
class TSTNamedComponent : public CATBaseUnknown {
 public:
  explicit TSTNamedComponent(const std::string& iLateType) : m_lateType(iLateType) {}
  const char* GetLateType() const override { return m_lateType.c_str(); }

 private:
  std::string m_lateType;
};

TEST(Components, ComponentsWithTheirOwnLateTypeTextAreAnsweredByTheText) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    const bool bSquare = i % 3 != 0;
    TSTNamedComponent* pRaw = new TSTNamedComponent(bSquare ? "TSTSquare" : "TSTNoShape");
    CATBaseUnknown_var sp(pRaw);
    pRaw->Release();
    TSTIShape_var spShape(sp);
    EXPECT_EQ(!spShape, !bSquare);
    if (!!spShape) {
      EXPECT_EQ(spShape->Corners(), 4);
    }
  }
  EXPECT_EQ(g_liveExtensions, 0);
}
