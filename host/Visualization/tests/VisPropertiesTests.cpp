// The adapters of the visualization properties and model events, as an object that takes them
// unchanged (the bounding box of the add-in does) uses them: the show state kept by the adapter,
// and a model notification that makes the visualization manager build the object's
// representation anew.
#include <gtest/gtest.h>

#include "CATExtIModelEvents.h"
#include "CATExtIVisProperties.h"
#include "CATI3DGeoVisu.h"
#include "CATModify.h"
#include "CATRep.h"
#include "CATVisManager.h"

// An object with a cuboid representation whose colour counts the builds.
class TSTVisObj : public CATBaseUnknown {
  CATDeclareClass
 public:
  int builds = 0;
};
CATImplementClass(TSTVisObj, Implementation, CATBaseUnknown, CATNull)

class TSTVisObjGeo : public CATI3DGeoVisu {
  CATDeclareClass
 public:
  CATRep* BuildRep() override {
    TSTVisObj* self = static_cast<TSTVisObj*>(GetImpl());
    auto* pRep = new CAT3DCuboidRep(CATMathPointf(), CATMathVectorf(1, 0, 0), CATMathVectorf(0, 1, 0),
                                    CATMathVectorf(0, 0, 1), 2);
    pRep->SetColor(++self->builds);
    return pRep;
  }
};
CATImplementClass(TSTVisObjGeo, DataExtension, CATBaseUnknown, TSTVisObj)
CATImplementTIE(CATI3DGeoVisu, TSTVisObjGeo)

class TSTVisObjProperties : public CATExtIVisProperties {
  CATDeclareClass
};
CATImplementClass(TSTVisObjProperties, DataExtension, CATBaseUnknown, TSTVisObj)
CATImplementTIE(CATIVisProperties, TSTVisObjProperties)

class TSTVisObjEvents : public CATExtIModelEvents {
  CATDeclareClass
};
CATImplementClass(TSTVisObjEvents, DataExtension, CATBaseUnknown, TSTVisObj)
CATImplementTIE(CATIModelEvents, TSTVisObjEvents)

namespace {

class VisPropertiesTest : public ::testing::Test {
 protected:
  VisPropertiesTest() : m_obj(new TSTVisObj()) { m_obj->Release(); }  // the handle keeps it
  ~VisPropertiesTest() override { CATVisManager::Reset(); }
  CATBaseUnknown_var m_obj;
};

// The adapter keeps the show state of the object as a whole; other properties and geometry types
// are not kept.
TEST_F(VisPropertiesTest, TheAdapterKeepsTheShowState) {
  CATIVisProperties_var spProperties(m_obj);
  ASSERT_FALSE(!spProperties);
  struct Row {
    const char* name;
    CATVisPropertyType type;
    CATVisGeomType geom;
    CATShowAttribut written;
    HRESULT setResult;
    CATShowAttribut read;  // the show state afterwards
  };
  const Row rows[] = {
      {"hidden", CATVPShow, CATVPGlobalType, CATNoShowAttr, S_OK, CATNoShowAttr},
      {"the colour is not kept", CATVPColor, CATVPGlobalType, CATShowAttr, E_FAIL, CATNoShowAttr},
      {"edges are not kept", CATVPShow, CATVPEdge, CATShowAttr, E_FAIL, CATNoShowAttr},
      {"shown again", CATVPShow, CATVPGlobalType, CATShowAttr, S_OK, CATShowAttr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CATVisPropertiesValues values;
    values.SetShowAttr(row.written);
    EXPECT_EQ(spProperties->SetPropertiesAtt(values, row.type, row.geom), row.setResult);
    CATVisPropertiesValues read;
    read.SetShowAttr(row.read == CATShowAttr ? CATNoShowAttr : CATShowAttr);  // the opposite, to see the read
    EXPECT_EQ(spProperties->GetPropertiesAtt(read, CATVPShow, CATVPGlobalType), S_OK);
    CATShowAttribut show = CATShowAttr;
    read.GetShowAttr(show);
    EXPECT_EQ(show, row.read);
  }
  CATVisPropertiesValues values;
  EXPECT_EQ(values.SetShowAttr(static_cast<CATShowAttribut>(5)), E_INVALIDARG);
  CATVisGeomType global = CATVPGlobalType, edge = CATVPEdge;
  EXPECT_EQ(spProperties->IsGeomTypeDefined(global), S_OK);
  EXPECT_EQ(spProperties->IsGeomTypeDefined(edge), S_FALSE);
}

// A model notification through the adapter drops the representation: the next request builds it
// anew (a change of the object shows). Without a notification the built one is kept.
TEST_F(VisPropertiesTest, AModelEventRebuildsTheRepresentation) {
  CATVisManager* pManager = CATVisManager::GetVisManager();
  ASSERT_NE(pManager->GetRep(m_obj), nullptr);
  EXPECT_EQ(pManager->GetRep(m_obj)->GetColor(), 1);  // kept
  CATIModelEvents_var spEvents(m_obj);
  ASSERT_FALSE(!spEvents);
  CATVisPropertiesValues values;
  CATModifyVisProperties notification(m_obj, nullptr, CATVPGlobalType, CATVPShow, values);
  spEvents->Dispatch(notification);
  EXPECT_EQ(pManager->GetRep(m_obj)->GetColor(), 2);
  EXPECT_EQ(dynamic_cast<CATExtIModelEvents*>(static_cast<CATIModelEvents*>(spEvents))->GetDispatchCount(), 1);
}

}  // namespace
