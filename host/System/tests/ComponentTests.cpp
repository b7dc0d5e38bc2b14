#include <gtest/gtest.h>

#include "CATBaseUnknown.h"
#include "CATDictionary.h"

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
