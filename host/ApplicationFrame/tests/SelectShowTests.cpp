// The adapter of CATISelectShow: an object derived from it can be shown, hidden and selected, and
// answers the elements shown with it itself.
#include <gtest/gtest.h>

#include "CATExtISelectShow.h"

class TSTShowObj : public CATBaseUnknown {
  CATDeclareClass
};
CATImplementClass(TSTShowObj, Implementation, CATBaseUnknown, CATNull)

// Shows nothing with the object (as the add-in's bounding box answers).
class TSTShowObjSelectShow : public CATExtISelectShow {
  CATDeclareClass
 public:
  HRESULT GetElementsToShow(CATPathElement*, CATBaseUnknown*** oElements, int* oCount) override {
    *oElements = nullptr;
    *oCount = 0;
    return E_FAIL;
  }
};
CATImplementClass(TSTShowObjSelectShow, DataExtension, CATBaseUnknown, TSTShowObj)
CATImplementTIE(CATISelectShow, TSTShowObjSelectShow)

TEST(SelectShow, TheAdapterAnswersShowableAndSelectable) {
  CATBaseUnknown* pObj = new TSTShowObj();
  CATISelectShow_var spSelectShow(pObj);
  pObj->Release();
  ASSERT_FALSE(!spSelectShow);
  CATBoolean showable = FALSE, selectable = FALSE;
  EXPECT_EQ(spSelectShow->IsShowable(&showable), S_OK);
  EXPECT_EQ(spSelectShow->IsSelectable(&selectable), S_OK);
  EXPECT_TRUE(showable);
  EXPECT_TRUE(selectable);
  EXPECT_EQ(spSelectShow->IsShowable(nullptr), E_POINTER);
  EXPECT_EQ(spSelectShow->IsSelectable(nullptr), E_POINTER);
  CATBaseUnknown** elements = reinterpret_cast<CATBaseUnknown**>(&pObj);  // not null before
  int count = 7;
  EXPECT_EQ(spSelectShow->GetElementsToShow(nullptr, &elements, &count), E_FAIL);
  EXPECT_EQ(elements, nullptr);
  EXPECT_EQ(count, 0);
}
