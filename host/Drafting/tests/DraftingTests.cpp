#include <gtest/gtest.h>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATICkeParm.h"
#include "CATICkeParmFactory.h"
#include "CATIDftDocumentServices.h"
#include "CATIDrawing.h"
#include "CATIParmPublisher.h"
#include "CATInit.h"
#include "CATSession.h"
#include "QKTTestSupport.h"

namespace {

class DraftingTest : public QKTHostTest {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.Ok()); }
  void TearDown() override { (void)Delete_Session("test"); }  // always succeeds
  static CATIDrawing_var DrawingOf(CATDocument* iDoc) {
    CATIDftDocumentServices_var services(iDoc);
    CATIDrawing* drawing = nullptr;
    if (!services || FAILED(services->GetDrawing(IID_CATIDrawing, reinterpret_cast<void**>(&drawing)))) return NULL_var;
    CATIDrawing_var result(drawing);
    drawing->Release();
    return result;
  }
  TempFolder m_dir;
};

TEST_F(DraftingTest, SheetsAndTextParametersOfADrawingSurviveSaveAndOpen) {
  CATDocument* doc = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Drawing", doc), S_OK);
  CATIDrawing_var drawing = DrawingOf(doc);
  ASSERT_TRUE(!!drawing);
  EXPECT_EQ(drawing->GetSheetCount(), 1);
  CATIDftSheet_var sheet;
  ASSERT_EQ(drawing->AddSheet("Detail", sheet), S_OK);
  EXPECT_EQ(drawing->AddSheet("Detail", sheet), E_FAIL);
  EXPECT_EQ(drawing->AddSheet("", sheet), E_FAIL);

  // A text parameter made by the root container's factory and published through the root
  // container lands in the drawing.
  CATInit_var init(doc);
  CATBaseUnknown* container = init->GetRootContainer("CATIParmPublisher");
  ASSERT_NE(container, nullptr);
  CATIParmPublisher_var rootPublisher(container);
  CATICkeParmFactory_var factory(container);
  container->Release();
  CATICkeParm_var parm = factory->CreateString("Title", "Bolt & Nut");
  ASSERT_EQ(rootPublisher->Append(parm), S_OK);
  CATListValCATBaseUnknown_var parms;
  CATIParmPublisher_var(drawing)->GetAllChildren("CATICkeParm", parms);
  ASSERT_EQ(parms.Size(), 1);

  ASSERT_EQ(CATDocumentServices::SaveAs(*doc, m_dir.File("Bolt.CATDrawing").c_str()), S_OK);
  ASSERT_EQ(Delete_Session("test"), S_OK);
  ASSERT_EQ(CATDocumentServices::OpenDocument(m_dir.File("Bolt.CATDrawing").c_str(), doc), S_OK);
  drawing = DrawingOf(doc);
  ASSERT_TRUE(!!drawing);
  CATListValCATBaseUnknown_var sheets;
  ASSERT_EQ(drawing->GetSheets(sheets), S_OK);
  ASSERT_EQ(sheets.Size(), 2);
  EXPECT_EQ(CATIDftSheet_var(sheets[1])->GetName(), "Sheet.1");
  EXPECT_EQ(CATIDftSheet_var(sheets[2])->GetName(), "Detail");
  CATIParmPublisher_var(drawing)->GetAllChildren("CATICkeParm", parms);
  ASSERT_EQ(parms.Size(), 1);
  EXPECT_EQ(CATICkeParm_var(parms[1])->Name(), "Title");
  EXPECT_EQ(CATICkeParm_var(parms[1])->Show(), "Bolt & Nut");

  ASSERT_EQ(drawing->RemoveSheet(CATIDftSheet_var(sheets[2])), S_OK);
  EXPECT_EQ(drawing->RemoveSheet(CATIDftSheet_var(sheets[2])), E_FAIL);
  EXPECT_EQ(drawing->GetSheetCount(), 1);
}

TEST_F(DraftingTest, OnlyDrawingDocumentsHaveADrawing) {
  CATDocument* part = nullptr;
  ASSERT_EQ(CATDocumentServices::New("Part", part), S_OK);
  CATIDftDocumentServices_var services(part);
  ASSERT_TRUE(!!services);
  void* drawing = reinterpret_cast<void*>(1);
  EXPECT_EQ(services->GetDrawing(IID_CATIDrawing, &drawing), E_FAIL);
  EXPECT_EQ(drawing, nullptr);
}

}  // namespace
