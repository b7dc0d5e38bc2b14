// The bounding-box object "QKTBndBox" as the host meets it: its context menu with the Mark and
// UnMark entries, its empty list of property editors, its representation's colour, its creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CATCmdContainer.h"
#include "CATCmdStarter.h"
#include "CATI3DGeoVisu.h"
#include "CATICreateInstance.h"
#include "CATIContextualMenu.h"
#include "CATIModelEvents.h"
#include "CATIRootProperties.h"
#include "CATISelectShow.h"
#include "CATIVisProperties.h"
#include "CATRep.h"
#include "QKTIBndBox.h"
#include "QKTProcessTest.h"

namespace {

QKTIBndBox_var NewBox() {
  QKTIBndBox* pBox = nullptr;
  EXPECT_EQ(CATInstantiateComponent("QKTBndBox", IID_QKTIBndBox, reinterpret_cast<void**>(&pBox)), S_OK);
  QKTIBndBox_var spBox(pBox);
  if (pBox) pBox->Release();
  return spBox;
}

// The menu as "kind name [header]" lines in chain order, starting at the container's child.
std::vector<std::string> MenuLines(CATCmdContainer* pMenu) {
  std::vector<std::string> lines;
  for (CATCmdAccess* p = pMenu->GetChild(); p; p = p->GetNext()) {
    std::string line = p->GetAccessName().CastToCharPtr();
    if (CATCmdStarter* pStarter = dynamic_cast<CATCmdStarter*>(p))
      line = "starter " + line + " " + pStarter->GetCommand().CastToCharPtr();
    else
      line = "access " + line;
    lines.push_back(line);
  }
  return lines;
}

class BndBoxObject : public QKTProcessTest {};

TEST_F(BndBoxObject, ContextMenuOffersMarkAndUnMarkMarkedOrNot) {
  const std::vector<std::string> expected = {"access NULL",
                                             "starter QKTMarkBndBoxSubMenuStr QKTPdmWksCtxMarkBndBoxCmdHdr",
                                             "starter QKTUnMarkBndBoxSubMenuStr QKTPdmWksCtxUnMarkBndBoxCmdHdr"};
  for (unsigned char bMarked : {0, 1}) {
    SCOPED_TRACE(bMarked ? "marked" : "not marked");
    QKTIBndBox_var spBox = NewBox();
    ASSERT_FALSE(!spBox);
    EXPECT_EQ(spBox->SetMarked(bMarked), S_OK);
    CATIContextualMenu_var spMenu(spBox);
    ASSERT_FALSE(!spMenu);
    // Built anew on every request.
    for (int request = 1; request <= 2; ++request) {
      CATCmdContainer* pMenu = nullptr;
      ASSERT_EQ(spMenu->GetContextualMenu(&pMenu), S_OK);
      ASSERT_NE(pMenu, nullptr);
      EXPECT_EQ(std::string(pMenu->GetAccessName().CastToCharPtr()), "QKTContextMenu");
      EXPECT_EQ(MenuLines(pMenu), expected);
    }
  }
}

TEST_F(BndBoxObject, NoPropertyEditorAndANewBoxOnRequest) {
  QKTIBndBox_var spBox = NewBox();
  CATIRootProperties_var spProperties(spBox);
  ASSERT_FALSE(!spProperties);
  EXPECT_EQ(spProperties->GetListOfEditors().Size(), 0);
  CATICreateInstance_var spCreate(spBox);
  ASSERT_FALSE(!spCreate);
  void* pMade = nullptr;
  ASSERT_EQ(spCreate->CreateInstance(&pMade), S_OK);
  CATBaseUnknown* pObject = static_cast<CATBaseUnknown*>(pMade);
  QKTIBndBox_var spMadeBox(pObject);
  EXPECT_FALSE(!spMadeBox);
  pObject->Release();
}

TEST_F(BndBoxObject, RepresentationColourFollowsTheMark) {
  QKTIBndBox_var spBox = NewBox();
  CATI3DGeoVisu_var spVisu(spBox);
  ASSERT_FALSE(!spVisu);
  for (unsigned char bMarked : {1, 0, 1}) {
    SCOPED_TRACE(static_cast<int>(bMarked));
    EXPECT_EQ(spBox->SetMarked(bMarked), S_OK);
    CATRep* pRep = spVisu->BuildRep();
    ASSERT_NE(pRep, nullptr);
    EXPECT_EQ(pRep->GetColor(), bMarked ? 245 : 244);
    pRep->Destroy();
  }
}

// Shown, hidden and selected alone: select-and-show hands out no elements and fails; the model
// events and the visual properties are the host's own.
TEST_F(BndBoxObject, SelectShowHandsOutNothing) {
  QKTIBndBox_var spBox = NewBox();
  CATISelectShow_var spSelectShow(spBox);
  ASSERT_FALSE(!spSelectShow);
  CATBaseUnknown** pElements = reinterpret_cast<CATBaseUnknown**>(&spSelectShow);  // any non-null start
  int count = 7;
  EXPECT_EQ(spSelectShow->GetElementsToShow(nullptr, &pElements, &count), E_FAIL);
  EXPECT_EQ(pElements, nullptr);
  EXPECT_EQ(count, 0);
  CATBoolean bShowable = FALSE, bSelectable = FALSE;
  EXPECT_EQ(spSelectShow->IsShowable(&bShowable), S_OK);
  EXPECT_EQ(spSelectShow->IsSelectable(&bSelectable), S_OK);
  EXPECT_TRUE(bShowable && bSelectable);
  EXPECT_FALSE(!CATIModelEvents_var(spBox));
  EXPECT_FALSE(!CATIVisProperties_var(spBox));
}

}  // namespace
